// An Xvfb X server started for one test on a display number that Xvfb picks itself (-displayfd), and
// stopped when the object goes. With screenshots (xwd, convert) and synthetic mouse input (XTest).
// For tests; one thread.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/graphics/drawing.h"
#include "platform/graphics/geometry.h"

typedef struct _XDisplay Display;

namespace zel {

class XvfbServer {
 public:
  // Starts a server with one screen of that size and 24-bit colour; ok() tells whether it runs.
  explicit XvfbServer(Size screen = Size{1024, 768});
  ~XvfbServer();
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;

  bool ok() const { return display_ != nullptr; }
  // ":N".
  const std::string& display_name() const { return display_name_; }
  // The server's process, for benchmarks that count its CPU time.
  pid_t pid() const { return pid_; }
  // Ends the server as a display that goes away would end, once the test's own connection to it is closed, and
  // waits (10 s at most) until it is gone.
  void Stop();

  // The whole screen as a PNG file; false on failure.
  bool Screenshot(const std::string& png_path) const;
  // The whole screen, read from such a file; null on failure.
  SurfacePtr Capture(const std::string& png_path) const;
  // Takes screenshots until `ready` holds for one (20 s at most); the last one taken.
  SurfacePtr CaptureWhen(const std::string& png_path, const std::function<bool(cairo_surface_t*)>& ready) const;

  // Pointer moves, presses and releases of the left button, as a user would.
  void MovePointer(Point screen);
  void PressButton();
  void ReleaseButton();
  void Click(Point screen);

  // Asks every top-level window that takes the window manager's close (WM_DELETE_WINDOW) to close, as the
  // title bar's close button does.
  void CloseWindows();

  // Counts the top-level windows that get mapped (shown) from now on; WindowsMapped() reads the count.
  void WatchWindowMaps();
  int WindowsMapped();
  // After WatchWindowMaps: the window manager's close (WM_DELETE_WINDOW) to the next top-level window that is
  // created, the moment it is; false when none is within 20 s.
  bool CloseNextCreatedWindow();

  // Takes every client slot of the server but `left`, with connections of the test's own (kept until Stop); false
  // when the server never refused one.
  bool TakeClientSlots(int left);

 private:
  pid_t pid_ = -1;
  std::string display_name_;
  Display* display_ = nullptr;
  int windows_mapped_ = 0;
  std::vector<Display*> slot_takers_;
};

}  // namespace zel
