// Inside the window layer: the display behind a thread's windows, headless or X11. Owner thread only
// (one backend, and on X11 one connection, per thread).
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/graphics/geometry.h"
#include "platform/window/window_record.h"

namespace zel {

class ThreadQueue;

class DisplayBackend {
 public:
  virtual ~DisplayBackend() = default;

  // A descriptor that becomes readable when display events arrive; -1 when there is none.
  virtual int EventDescriptor() const = 0;
  // Posts what the pending display events mean to `queue`; true when it posted anything. Reads the descriptor only
  // when `readable` (poll said so); else takes only the events already read with other answers.
  virtual bool TranslateEvents(ThreadQueue& queue, bool readable) = 0;

  virtual void CreateNativeWindow(WindowRecord& record) = 0;
  virtual void DestroyNativeWindow(WindowRecord& record) = 0;
  // Shows, hides, places and decorates the native window as the state says.
  virtual void ApplyState(WindowRecord& record, const WindowState& state) = 0;
  // A premultiplied ARGB32 image surface of that size for a window's pixels; null on failure.
  virtual SurfacePtr CreateSurface(Size size) = 0;
  // Shows `area` (client coordinates, clipped to the surface) of the window's surface on the display.
  virtual void Present(WindowRecord& record, const Rect& area) = 0;
  // Returns once the display no longer reads the window's surface, so that it may be drawn on.
  virtual void WaitForPresent(WindowRecord& record) = 0;

  // Called from another thread once the owner thread is gone for good: the native windows leave the
  // display without the owner's help.
  virtual void Disconnect() = 0;

  // Whether input reaches the windows: a user's display, or the headless one when tests drive it.
  virtual bool Interactive() const = 0;
  // Whether this is the headless display that stands for a named one that could not be opened (DisplayFailure says
  // why).
  virtual bool StandsInForFailedDisplay() const { return false; }

  virtual Point CursorPos() = 0;
  // Whether the pointer is over the window, its right and bottom edges included (X11: inside it).
  virtual bool CursorOver(WindowRecord& record) = 0;
  virtual bool LeftButtonDown() = 0;
  virtual Rect ScreenRect() = 0;
};

// The display that a thread opens with its first window: the one chosen for tests, else X11 when
// DISPLAY names one, else headless. An X11 display that cannot be opened gives a headless one that stands in
// for it (StandsInForFailedDisplay), on which windows are made only when the program allows it; only a headless display
// that tests chose is interactive.
std::unique_ptr<DisplayBackend> OpenDisplayBackend();
// Tests choose: nothing (DISPLAY decides), "" (headless) or an X11 display name.
void ChooseDisplay(std::optional<std::string> display_name);
// Whether the program makes windows on the headless display that stands for one that cannot be opened.
bool HeadlessWindowsAllowedWithoutDisplay();

// `stands_in`: for a named display that could not be opened.
std::unique_ptr<DisplayBackend> CreateHeadlessBackend(bool interactive, bool stands_in = false);
// The connection to a display broke, seen on the calling thread: the process ends as the program chose
// (display_lost.h).
[[noreturn]] void DisplayLost(const std::string& display_name);
// Null when the display cannot be opened.
std::unique_ptr<DisplayBackend> CreateX11Backend(const std::string& display_name);
// Why Xlib could not open the display: no server listens there (the system's reason), or one refused the connection.
std::string WhyX11DisplayCannotOpen(const std::string& display_name);

// The headless display's pointer, shared by every thread.
struct HeadlessPointer {
  Point position;
  bool button_down = false;
  WindowHandle pressed_window = nullptr;
  WindowHandle hover_window = nullptr;
};
HeadlessPointer& HeadlessPointerState(std::unique_lock<std::mutex>& lock);

}  // namespace zel
