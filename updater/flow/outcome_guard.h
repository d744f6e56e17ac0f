// Keeps the process from ending while a worker carries an upgrade to its end: from the click on "立即升级" until the
// outcome is recorded and the client started again, and while a worker records any other outcome. The end of the
// display waits for it, then lets no worker begin recording. Any thread.
#pragma once

namespace zel {

class OutcomeGuard {
 public:
  // A worker is about to carry an outcome to its end (or the click hands one to a worker); false once the process
  // is ending, when nothing more may be begun. Each true is followed by one Leave().
  [[nodiscard]] static bool Enter();
  static void Leave();
  // Waits until no worker is inside, then lets none enter: the process may end then without cutting an outcome
  // short. The waiting is bounded by the workers' own bounds (retries, the stop of the client).
  static void WaitAndClose();
};

}  // namespace zel
