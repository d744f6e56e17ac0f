/*
 * Implements the test aids on top of the window layer. Both display choices go through
 * ChooseDisplay. SimulateMouse keeps the headless pointer's position, pressed window and hover
 * window, picks the window that gets each event, and posts the event to that window's thread
 * queue. Pixel reads copy the record's surface into a new bitmap with cairo.
 */
#include "platform/window/display_backend.h"
#include "platform/window/thread_queue.h"
#include "platform/window/window_record.h"
#include "platform/window/window_testing.h"

namespace zel {

namespace {

// Drops the event when the window is gone or disabled; no client point is passed, only the screen
// point.
void PostMouse(WindowHandle window, MouseEventKind kind, Point screen, bool button_down) {
  auto record = FindWindow(window);
  if (!record || record->IsDisabled()) return;
  record->queue->PostMouse(MouseEvent{window, kind, screen, std::nullopt, button_down});
}

}  // namespace

void UseHeadlessDisplayForTesting() { ChooseDisplay(std::string()); }

void UseX11DisplayForTesting(const std::string& display_name) { ChooseDisplay(display_name); }

void SimulateMouse(MouseAction action, Point screen_point) {
  // HeadlessPointerState locks this lock, which then guards the pointer state until the function
  // returns.
  std::unique_lock<std::mutex> lock;
  HeadlessPointer& pointer = HeadlessPointerState(lock);
  pointer.position = screen_point;
  WindowHandle under = WindowAtPoint(screen_point);
  // While the button is down, the pressed window keeps getting the events; if it was destroyed,
  // the window under the point gets them instead.
  bool grabbed = pointer.button_down && IsWindow(pointer.pressed_window);
  WindowHandle target = grabbed ? pointer.pressed_window : under;
  switch (action) {
    case MouseAction::kMove:
      // A leave is posted only outside a grab. For example, moving from window A onto window B
      // posts kLeave to A, then kMove to B.
      if (pointer.hover_window && pointer.hover_window != target && !grabbed) {
        PostMouse(pointer.hover_window, MouseEventKind::kLeave, screen_point, false);
      }
      if (!grabbed) pointer.hover_window = target;
      PostMouse(target, MouseEventKind::kMove, screen_point, pointer.button_down);
      break;
    case MouseAction::kPress:
      pointer.button_down = true;
      pointer.pressed_window = target;
      PostMouse(target, MouseEventKind::kPress, screen_point, true);
      break;
    case MouseAction::kRelease:
      pointer.button_down = false;
      pointer.pressed_window = nullptr;
      PostMouse(target, MouseEventKind::kRelease, screen_point, false);
      // The next move tells whether the pointer left: a drag may have moved the window along.
      pointer.hover_window = target;
      break;
  }
}

void SetCursorPosForTesting(Point screen_point) {
  std::unique_lock<std::mutex> lock;
  HeadlessPointerState(lock).position = screen_point;
}

bool WaitUntilIdle(ThreadId thread, std::chrono::milliseconds timeout) {
  auto queue = FindQueue(thread);
  return queue && queue->WaitUntilIdle(timeout);
}

CursorShape WindowCursorForTesting(WindowHandle window) {
  auto record = FindWindow(window);
  return record ? record->Snapshot().cursor : CursorShape::kArrow;
}

SurfacePtr CopyWindowPixels(WindowHandle window) {
  auto record = FindWindow(window);
  // Null also for a window that has no surface yet.
  if (!record || !record->surface) return nullptr;
  cairo_surface_t* source = record->surface.get();
  SurfacePtr copy = CreateBitmap(cairo_image_surface_get_width(source), cairo_image_surface_get_height(source));
  if (!copy) return nullptr;
  ContextPtr context(cairo_create(copy.get()));
  cairo_set_source_surface(context.get(), source, 0, 0);
  // SOURCE copies the pixels and their alpha unchanged instead of blending them onto the new
  // bitmap.
  cairo_set_operator(context.get(), CAIRO_OPERATOR_SOURCE);
  cairo_paint(context.get());
  cairo_surface_flush(copy.get());
  return copy;
}

bool SaveWindowPng(WindowHandle window, const std::wstring& path) {
  SurfacePtr pixels = CopyWindowPixels(window);
  return pixels && SavePng(pixels.get(), path);
}

bool DiscardWindowSurfaceForTesting(WindowHandle window) {
  auto record = FindOwnWindow(window);
  if (!record) return false;
  // The new surface has the window's current size and no old pixels; the invalidation makes the
  // next paint redraw it.
  ReplaceWindowSurface(*record, record->Snapshot().rect, false);
  InvalidateWindow(window);
  return true;
}

}  // namespace zel
