// ZelHost's exit codes, each named once here; host/README.md lists them for the user and the usage text
// (host_options.h) repeats them. Constants; any thread.
#pragma once

namespace zel {

// The plug-in handed out its class object, every request was answered and every window asked for was made.
inline constexpr int kSuccessExitCode = 0;
// A usage, profile, CA file or loading failure: nothing was sent.
inline constexpr int kSetupFailedExitCode = 1;
// GetClassObject handed out no class object.
inline constexpr int kNoClassObjectExitCode = 2;
// A window function gave no window.
inline constexpr int kNoWindowExitCode = 3;
// A request or a named query was not answered within the wait or before an interrupt (a failed exchange is answered:
// its window hears of it).
inline constexpr int kNotAnsweredExitCode = 4;
// The X display of the windows went away.
inline constexpr int kDisplayLostExitCode = 5;
// Standard output did not take everything the host printed: it failed, or the host was interrupted while its reader
// took nothing.
inline constexpr int kOutputLostExitCode = 6;
// A thread that the host needs could not start.
inline constexpr int kThreadNotStartedExitCode = 7;

}  // namespace zel
