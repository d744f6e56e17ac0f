// Standard output for a program whose reader may stop reading or go away: a closed output is a failed write, not a
// signal that kills the process, and a write waits for a reader that takes nothing only until the program is asked
// to end (user_end.h). Any thread; the caller keeps writes from running at once.
#pragma once

#include <string>
#include <string_view>

namespace zel {

struct OutputWrite {
  enum class Outcome {
    kWritten,
    // The output failed (its reader closed it, the disk is full): `cause` is the system's text.
    kFailed,
    // The program was asked to end while the reader took nothing; part of the text may have gone out.
    kGivenUp,
  };
  Outcome outcome = Outcome::kWritten;
  std::string cause;
};

// From now on, for the whole process, writing to a pipe or socket whose reader has gone fails with its cause
// instead of ending the process.
void KeepRunningWhenOutputCloses();

// Writes `text` whole to standard output, waiting for the reader as long as it takes unless an end request (an
// interrupt, a termination request or RequestEnd, once an EndRequestWatch has taken them) came: then it writes
// only what the reader takes at once.
OutputWrite WriteStandardOutput(std::string_view text);

}  // namespace zel
