// The update itself, from the second look at the server's list to the client running again: the download of the
// changed files, the user's answer, the stop of the client, the replacement, the installation record, and the
// outcome recorded with the client started again. The window observes it and hands it the user's choice; the
// start-up's verify stage calls its two steps before any window exists. Made through std::make_shared by the
// program's main, on the thread that then runs the window, and handed to the window; its download and upgrade
// workers (one at a time) keep it alive while they run.
//
// Its steps keep the names that the log's records carry ("[Updater::Download@", "[Updater::Upgrade@"): readers of
// the log find each step by them.
#pragma once

#include <memory>
#include <string>

#include "platform/clock/env.h"
#include "platform/lock/named_lock.h"
#include "updater/common/status.h"
#include "updater/download/downloader.h"

namespace zel {

class Updater : public std::enable_shared_from_this<Updater> {
 public:
  // What the window learns of the update. Called on the workers' threads (and for a failure at the button on the
  // window's), in the order things happen; the window hands each to its own thread.
  class Observer {
   public:
    enum class Phase { kDownload, kUpgrade };

    virtual ~Observer() = default;
    // (done, total) bytes of the download's archives, then of the replacement's files.
    virtual void OnProgress(Phase phase, double done, double total) = 0;
    // The changed files are in "Update/": the user's answer is wanted.
    virtual void OnReady() = 0;
    // Nothing more happens: the outcome is recorded and the client started where it should be, or there was
    // nothing newer. The window may go.
    virtual void OnEnded() = 0;
  };

  // What the user's "立即升级" led to.
  enum class Answer {
    // The process is ending: nothing may begin any more.
    kIgnored,
    // Nothing to do, nothing recorded (another update program runs, the lists are equal, "Update/" is gone).
    kClose,
    // The upgrade worker runs; OnEnded() follows once its outcome is recorded.
    kUpgrading,
    // The lists could not be compared: the failure is recorded and OnEnded() posted already.
    kEnded,
  };

  // The verify stage, on the main thread before any window: rolls back a replacement that an earlier run left
  // unfinished, within FileUpgrade::kRecoveryBudget (FileUpgrade::recover).
  static Status RecoverUnfinished(Env& env = Env::Default());
  // The verify stage's look at the server's list: whether it is newer than the installation's
  // (Downloader::checkVersionUpdate).
  static StatusOr<bool> CheckVersionUpdate();
  // Whether "Update/" is still there: another program may remove it while the confirmation page waits, and then
  // there is nothing to ask about nor to upgrade.
  static bool UpdateFolderExists();
  // For the end of the process (its display went): waits until no worker carries an outcome to its end, then lets
  // none begin; the waiting is bounded by the workers' own bounds.
  static void WaitForOutcomes();

  // `instanceLock` is the installation's lock that start-up took; it outlives the update and its workers.
  Updater(std::wstring processName, std::wstring mainProcessName, NamedLock& instanceLock, Env& env = Env::Default());

  // Starts the download worker, once, with `observer` hearing of everything from then on: the server's list is
  // fetched again and the changed files downloaded; it ends with OnReady(), or with OnEnded() once a failure (or a
  // release that changes no file) is recorded.
  void Start(std::shared_ptr<Observer> observer);
  // The user's "立即升级", on the window's thread after OnReady().
  Answer UpgradeButtonClick();

 private:
  // The download worker.
  void Download();
  // The upgrade worker: stops the client, replaces the files and ends with Finish(); then lets the process end.
  void Upgrade();
  // Records the outcome, starts the client again unless the installation holds neither release whole or another
  // update program holds it now, and ends with OnEnded().
  void Finish(bool ok, bool wholeRelease);
  // Starts the client, unless one already runs from the program folder (it could not be stopped) or the
  // installation is not `wholeRelease`.
  void StartClient(bool wholeRelease);

  const std::wstring process_name_;
  const std::wstring main_process_name_;
  NamedLock& instance_lock_;
  std::shared_ptr<Observer> observer_;
  Env& env_;
  // The download worker's; the upgrade worker takes its update list and digests.
  Downloader downloader_;
  NamedLock silent_updater_lock_;
};

}  // namespace zel
