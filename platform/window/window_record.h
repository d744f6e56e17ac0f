// Inside the window layer: what is known about one window, and the process-wide table of windows.
// Fields under `mutex` may be read and written from any thread; the others belong to the owner thread.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/drawing.h"
#include "platform/graphics/geometry.h"
#include "platform/window/cursor.h"
#include "platform/window/window.h"

namespace zel {

class ThreadQueue;

// What a display keeps for one window of its own.
struct NativeWindow {
  virtual ~NativeWindow() = default;
};

// Larger than any client area: what stands for all of it, whatever its size.
inline constexpr Rect kWholeWindow{0, 0, 1 << 30, 1 << 30};

struct WindowState {
  Rect rect;
  bool visible = false;
  bool minimized = false;
  bool topmost = false;
  bool activate = false;  // take the focus the next time the window is shown
  bool invalid = true;
  // The part of the client area to show at the next paint, while invalid; kWholeWindow for all of it.
  Rect invalid_area = kWholeWindow;
  CursorShape cursor = CursorShape::kArrow;
  std::optional<uint32_t> color_key;
  std::optional<uint8_t> alpha;
  void* user_data = nullptr;
};

struct WindowRecord {
  WindowHandle handle = nullptr;
  std::shared_ptr<ThreadQueue> queue;
  WindowProcedure procedure = nullptr;
  std::wstring class_name;
  std::wstring title;
  uint32_t style = 0;
  uint32_t ex_style = 0;
  WindowHandle owner = nullptr;
  // The screen of the window's display.
  Rect screen;

  std::mutex mutex;
  WindowState state;
  // The display's own identifier of the window (X11 window id), 0 headless.
  std::atomic<unsigned long> display_id{0};

  // Owner thread only.
  SurfacePtr surface;
  std::unique_ptr<NativeWindow> native;
  // What BeginPaint found invalid: what EndPaint shows.
  Rect paint_area;

  bool IsDisabled() const { return (style & WS_DISABLED) != 0; }
  WindowState Snapshot() {
    std::lock_guard lock(mutex);
    return state;
  }
};

std::shared_ptr<WindowRecord> FindWindow(WindowHandle window);
// The window when it belongs to the calling thread.
std::shared_ptr<WindowRecord> FindOwnWindow(WindowHandle window);
WindowHandle AddWindowRecord(std::shared_ptr<WindowRecord> record);
void RemoveWindowRecord(WindowHandle window);
// Top-most first: topmost windows, then the others, each in the order last shown or created.
void BringToFront(WindowHandle window);
// The visible window at a screen point, top-most first; null when none.
WindowHandle WindowAtPoint(Point screen);

// Owner thread: brings the display, the surface and the procedure up to date with the state (a new
// size makes a new surface and sends WM_SIZE).
void SyncWindow(WindowRecord& record);
// Owner thread: a new surface of the rectangle's size, white or with the old pixels where both
// overlap; the old one is finished, so that a context still drawing on it notices.
void ReplaceWindowSurface(WindowRecord& record, const Rect& rect, bool keep_pixels);
// Any thread: SyncWindow now on the owner thread, else posted to it.
void RequestSync(const std::shared_ptr<WindowRecord>& record);
// Owner thread: removes the window; `notify` sends WM_DESTROY first.
void RemoveWindow(WindowHandle window, bool notify);

}  // namespace zel
