/*
 * Keeps every window in a process-wide table of records, handles and z-order behind one mutex, and
 * builds the window API on each owner thread's ThreadQueue and display backend. A change from any
 * thread goes into the record under the record's own mutex. RequestSync then either applies it at
 * once on the owner thread or posts a task there. SyncWindow replaces the surface on a size
 * change, hands the state to the backend and sends WM_SIZE. Painting, surfaces and destruction go
 * through FindOwnWindow, which refuses windows of other threads.
 */
#include <algorithm>
#include <atomic>
#include <unordered_map>

#include "platform/window/display_backend.h"
#include "platform/window/message_loop.h"
#include "platform/window/thread_queue.h"
#include "platform/window/window.h"
#include "platform/window/window_record.h"

namespace zel {

namespace {

// Pixels of a new window, as the classic window colour.
constexpr Color kNewWindowColor{1, 1, 1, 1};

// Frame sizes used only by AdjustWindowRect.
constexpr int kThickFrame = 8;
constexpr int kCaption = 23;
constexpr int kMenuBar = 20;

// This mutex guards the whole table; each record's state has a mutex of its own.
struct WindowTable {
  std::mutex mutex;
  std::unordered_map<WindowHandle, std::shared_ptr<WindowRecord>> windows;
  std::vector<WindowHandle> z_order;  // top-most first
  // Handles are this counter cast to a pointer and start at 1, so null never names a window; they
  // are never reused.
  uintptr_t next_handle = 1;
  std::unordered_map<std::wstring, WindowClass> classes;
};

WindowTable& Table() {
  // Never freed, like the queue table.
  static auto* table = new WindowTable;
  return *table;
}

// Negative sizes become zero, and a fresh surface is filled with the new-window colour. Null when
// the backend makes no surface.
SurfacePtr NewSurface(DisplayBackend& backend, const Rect& rect) {
  SurfacePtr surface = backend.CreateSurface(Size{std::max(rect.Width(), 0), std::max(rect.Height(), 0)});
  if (!surface) return nullptr;
  ContextPtr context(cairo_create(surface.get()));
  Clear(context.get(), kNewWindowColor);
  return surface;
}

}  // namespace

// With keep_pixels, the old pixels are copied to the top-left of the new surface, clipped to the
// old size, and the rest stays white. The old surface is finished even when no new one was made,
// so contexts on it report CAIRO_STATUS_SURFACE_FINISHED.
void ReplaceWindowSurface(WindowRecord& record, const Rect& rect, bool keep_pixels) {
  SurfacePtr surface = NewSurface(record.queue->Backend(), rect);
  if (record.surface) {
    if (surface && keep_pixels) {
      ContextPtr context(cairo_create(surface.get()));
      cairo_rectangle(context.get(), 0, 0, cairo_image_surface_get_width(record.surface.get()),
                      cairo_image_surface_get_height(record.surface.get()));
      cairo_clip(context.get());
      cairo_set_source_surface(context.get(), record.surface.get(), 0, 0);
      cairo_set_operator(context.get(), CAIRO_OPERATOR_SOURCE);
      cairo_paint(context.get());
    }
    cairo_surface_finish(record.surface.get());
  }
  // Null when creation failed; BeginPaint and EndPaint then do nothing.
  record.surface = std::move(surface);
}

namespace {

void InvalidateAll(WindowState& state) {
  state.invalid = true;
  state.invalid_area = kWholeWindow;
}

void Validate(WindowState& state) {
  state.invalid = false;
  state.invalid_area = Rect{};
}

void Invalidate(WindowRecord& record) {
  std::lock_guard lock(record.mutex);
  InvalidateAll(record.state);
}

// The change runs under the record's mutex, and the sync runs after it is released, because
// SyncWindow locks the record again (Invalidate) and calls the procedure.
template <typename Change>
bool ChangeState(WindowHandle window, Change change) {
  auto record = FindWindow(window);
  if (!record) return false;
  {
    std::lock_guard lock(record->mutex);
    change(record->state);
  }
  RequestSync(record);
  return true;
}

}  // namespace

// A null handle gives null without locking the table. The shared pointer keeps the record usable
// after it leaves the table.
std::shared_ptr<WindowRecord> FindWindow(WindowHandle window) {
  if (!window) return nullptr;
  std::lock_guard lock(Table().mutex);
  auto found = Table().windows.find(window);
  return found == Table().windows.end() ? nullptr : found->second;
}

// Null unless the calling thread has a queue and that queue owns the window.
std::shared_ptr<WindowRecord> FindOwnWindow(WindowHandle window) {
  auto record = FindWindow(window);
  ThreadQueue* own = CurrentQueueIfAny();
  if (!record || !own || record->queue.get() != own) return nullptr;
  return record;
}

WindowHandle AddWindowRecord(std::shared_ptr<WindowRecord> record) {
  std::lock_guard lock(Table().mutex);
  auto handle = reinterpret_cast<WindowHandle>(Table().next_handle++);
  record->handle = handle;
  Table().windows[handle] = std::move(record);
  // New windows enter at the back; CreateWindow then moves them with BringToFront.
  Table().z_order.push_back(handle);
  return handle;
}

void RemoveWindowRecord(WindowHandle window) {
  std::lock_guard lock(Table().mutex);
  Table().windows.erase(window);
  std::erase(Table().z_order, window);
}

// A topmost window goes to the very front; a normal one goes in front of the first normal window,
// behind every topmost one. Bringing N2 forward in [T1, N1, N2] gives [T1, N2, N1]. Record mutexes
// are taken here inside the table's, so the table must not be locked while a record's mutex is
// held.
void BringToFront(WindowHandle window) {
  std::lock_guard lock(Table().mutex);
  auto& order = Table().z_order;
  auto found = Table().windows.find(window);
  if (found == Table().windows.end()) return;
  bool topmost = found->second->Snapshot().topmost;
  std::erase(order, window);
  auto first_normal = std::find_if(order.begin(), order.end(),
                                   [](WindowHandle other) { return !Table().windows.at(other)->Snapshot().topmost; });
  order.insert(topmost ? order.begin() : first_normal, window);
}

// Returns the first window in z-order that is visible, not minimised and contains the point.
WindowHandle WindowAtPoint(Point screen) {
  std::lock_guard lock(Table().mutex);
  for (WindowHandle window : Table().z_order) {
    WindowState state = Table().windows.at(window)->Snapshot();
    if (state.visible && !state.minimized && state.rect.Contains(screen)) return window;
  }
  return nullptr;
}

// Owner thread only. A missing surface counts as size -1 and so forces a resize, which makes the
// surface again. On a resize, the new surface keeps the old pixels and the backend gets the state.
// The whole window is then invalidated, and only after that is WM_SIZE sent with the new size.
void SyncWindow(WindowRecord& record) {
  WindowState state = record.Snapshot();
  int width = record.surface ? cairo_image_surface_get_width(record.surface.get()) : -1;
  int height = record.surface ? cairo_image_surface_get_height(record.surface.get()) : -1;
  bool resized = width != state.rect.Width() || height != state.rect.Height();
  if (resized) ReplaceWindowSurface(record, state.rect, true);
  record.queue->Backend().ApplyState(record, state);
  if (resized) {
    Invalidate(record);
    record.procedure(record.handle, WM_SIZE, 0, MakeLParam(state.rect.Width(), state.rect.Height()));
  }
}

// On the owner thread the sync is immediate. From another thread, a posted task looks the window
// up again, so a window destroyed meanwhile is skipped. A false from PostTask is ignored.
void RequestSync(const std::shared_ptr<WindowRecord>& record) {
  if (record->queue.get() == CurrentQueueIfAny()) {
    SyncWindow(*record);
    return;
  }
  WindowHandle window = record->handle;
  record->queue->PostTask([window] {
    if (auto own = FindOwnWindow(window)) SyncWindow(*own);
  });
}

// WM_DESTROY comes first, while the window still resolves. Then the table entry, the queue's
// bookkeeping (windows_, timers, drag) and the native window go. Last, the surface is finished, so
// contexts still on it fail.
void RemoveWindow(WindowHandle window, bool notify) {
  auto record = FindOwnWindow(window);
  if (!record) return;
  if (notify) record->procedure(window, WM_DESTROY, 0, 0);
  RemoveWindowRecord(window);
  record->queue->RemoveWindow(window);
  record->queue->Backend().DestroyNativeWindow(*record);
  if (record->surface) cairo_surface_finish(record->surface.get());
  record->surface.reset();
}

bool RegisterWindowClass(const WindowClass& window_class) {
  if (!window_class.procedure || window_class.name.empty()) return false;
  std::lock_guard lock(Table().mutex);
  // emplace keeps the first class of a name; registering it again returns false.
  return Table().classes.emplace(window_class.name, window_class).second;
}

WindowHandle CreateWindow(const std::wstring& class_name, const std::wstring& title, uint32_t style, uint32_t ex_style,
                          const Rect& rect, WindowHandle owner) {
  auto record = std::make_shared<WindowRecord>();
  {
    std::lock_guard lock(Table().mutex);
    auto found = Table().classes.find(class_name);
    // An unknown class gives null before any queue or display is opened.
    if (found == Table().classes.end()) return nullptr;
    record->procedure = found->second.procedure;
    record->state.cursor = found->second.cursor;
  }
  ThreadQueue& queue = CurrentQueue();
  // A backend that stands in for a display that failed to open gives no windows unless the program
  // allowed headless ones.
  if (queue.Backend().StandsInForFailedDisplay() && !HeadlessWindowsAllowedWithoutDisplay()) return nullptr;
  // The record holds an owning pointer to this thread's queue, taken from the table.
  record->queue = FindQueue(queue.id());
  record->screen = queue.Backend().ScreenRect();
  record->class_name = class_name;
  record->title = title;
  record->style = style;
  record->ex_style = ex_style;
  record->owner = owner;
  // An inverted rectangle collapses to zero size at its left-top: {10, 10, 5, 20} becomes {10, 10,
  // 10, 20}.
  record->state.rect = Rect{rect.left, rect.top, std::max(rect.right, rect.left), std::max(rect.bottom, rect.top)};
  record->state.visible = (style & WS_VISIBLE) != 0;
  record->state.topmost = (ex_style & WS_EX_TOPMOST) != 0;
  record->state.activate = (ex_style & WS_EX_NOACTIVATE) == 0;
  record->surface = NewSurface(queue.Backend(), record->state.rect);
  // A failure here leaves nothing registered.
  if (!record->surface) return nullptr;

  // Registration, z-order, queue and native window all come before WM_SIZE, so the procedure
  // already sees a complete window.
  WindowHandle window = AddWindowRecord(record);
  BringToFront(window);
  queue.AddWindow(window);
  queue.Backend().CreateNativeWindow(*record);
  queue.Backend().ApplyState(*record, record->Snapshot());
  record->procedure(window, WM_SIZE, 0, MakeLParam(record->state.rect.Width(), record->state.rect.Height()));
  return window;
}

bool DestroyWindow(WindowHandle window) {
  if (!FindOwnWindow(window)) return false;
  RemoveWindow(window, true);
  return true;
}

LResult DefWindowProc(WindowHandle window, uint32_t message, WParam wparam, LParam) {
  switch (message) {
    case WM_PAINT:
      if (auto record = FindOwnWindow(window)) {
        std::lock_guard lock(record->mutex);
        Validate(record->state);
      }
      break;
    case WM_CLOSE:
      DestroyWindow(window);
      break;
    case WM_NCLBUTTONDOWN:
      if (auto record = FindOwnWindow(window); record && wparam == HTCAPTION) {
        DisplayBackend& backend = record->queue->Backend();
        // A press already released by the time it is handled starts no drag.
        if (!backend.LeftButtonDown()) break;
        Point cursor = backend.CursorPos();
        Rect rect = record->Snapshot().rect;
        // The offset of the pointer within the window; TranslateMouse keeps it while the window
        // follows the pointer.
        record->queue->StartDrag(window, Point{cursor.x - rect.left, cursor.y - rect.top});
      }
      break;
    default:
      break;
  }
  return 0;
}

void AbandonThreadWindows(ThreadId thread) {
  auto queue = FindQueue(thread);
  // Only another thread's queue is abandoned; a call for one's own thread does nothing.
  if (queue && queue.get() != CurrentQueueIfAny()) queue->Abandon();
}

bool IsWindow(WindowHandle window) { return FindWindow(window) != nullptr; }

bool IsWindowInteractive(WindowHandle window) {
  auto record = FindOwnWindow(window);
  return record && record->queue->Backend().Interactive();
}

ThreadId WindowThread(WindowHandle window) {
  auto record = FindWindow(window);
  return record ? record->queue->id() : 0;
}

void SetWindowUserData(WindowHandle window, void* data) {
  if (auto record = FindWindow(window)) {
    std::lock_guard lock(record->mutex);
    record->state.user_data = data;
  }
}

void* GetWindowUserData(WindowHandle window) {
  auto record = FindWindow(window);
  return record ? record->Snapshot().user_data : nullptr;
}

bool ShowWindow(WindowHandle window, ShowCommand command) {
  auto record = FindWindow(window);
  if (!record) return false;
  {
    std::lock_guard lock(record->mutex);
    WindowState& state = record->state;
    bool was_shown = state.visible && !state.minimized;
    switch (command) {
      case ShowCommand::kHide:
        state.visible = false;
        break;
      case ShowCommand::kShow:
      case ShowCommand::kShowNoActivate:
        state.visible = true;
        // kShowNoActivate, and kShow on a WS_EX_NOACTIVATE window, show without activation.
        state.activate = command == ShowCommand::kShow && (record->ex_style & WS_EX_NOACTIVATE) == 0;
        break;
      case ShowCommand::kMinimize:
        state.visible = true;
        state.minimized = true;
        break;
      case ShowCommand::kRestore:
        state.visible = true;
        state.minimized = false;
        break;
    }
    // Becoming shown from hidden or minimised invalidates everything, so the window gets WM_PAINT.
    if (!was_shown && state.visible && !state.minimized) InvalidateAll(state);
  }
  // Every command but kHide raises the window, kMinimize included.
  if (command != ShowCommand::kHide) BringToFront(window);
  RequestSync(record);
  return true;
}

bool IsWindowVisible(WindowHandle window) {
  auto record = FindWindow(window);
  if (!record) return false;
  WindowState state = record->Snapshot();
  return state.visible && !state.minimized;
}

bool MoveWindow(WindowHandle window, const Rect& rect) {
  Rect placed{rect.left, rect.top, std::max(rect.right, rect.left), std::max(rect.bottom, rect.top)};
  return ChangeState(window, [&](WindowState& state) { state.rect = placed; });
}

bool SetWindowTopmost(WindowHandle window, bool topmost) {
  // Raising after the flag changes puts the window at the front of its new group.
  if (!ChangeState(window, [&](WindowState& state) { state.topmost = topmost; })) return false;
  BringToFront(window);
  return true;
}

Rect GetWindowRect(WindowHandle window) {
  auto record = FindWindow(window);
  return record ? record->Snapshot().rect : Rect{};
}

Rect GetClientRect(WindowHandle window) {
  Rect rect = GetWindowRect(window);
  return Rect{0, 0, rect.Width(), rect.Height()};
}

Rect GetScreenRect() { return CurrentQueue().Backend().ScreenRect(); }

Rect GetWindowScreenRect(WindowHandle window) {
  auto record = FindWindow(window);
  return record ? record->screen : Rect{};
}

// A client rectangle {0, 0, 100, 50} with WS_THICKFRAME and WS_CAPTION gives {-8, -31, 108, 58}.
Rect AdjustWindowRect(const Rect& client, uint32_t style, bool has_menu) {
  Rect rect = client;
  if (style & WS_THICKFRAME) {
    rect.left -= kThickFrame;
    rect.top -= kThickFrame;
    rect.right += kThickFrame;
    rect.bottom += kThickFrame;
  }
  // WS_CAPTION spans two bits, and both must be set.
  if ((style & WS_CAPTION) == WS_CAPTION) rect.top -= kCaption;
  if (has_menu) rect.top -= kMenuBar;
  return rect;
}

bool InvalidateWindow(WindowHandle window) { return InvalidateWindowRect(window, kWholeWindow); }

bool InvalidateWindowRect(WindowHandle window, const Rect& area) {
  auto record = FindWindow(window);
  if (!record) return false;
  // An empty area changes nothing but still reports success.
  if (area.IsEmpty()) return true;
  {
    std::lock_guard lock(record->mutex);
    WindowState& state = record->state;
    // Parts marked before a paint merge into their bounding rectangle.
    state.invalid_area = state.invalid ? Bounds(state.invalid_area, area) : area;
    state.invalid = true;
  }
  // From another thread, only the owner is woken so that its GetMessage finds the paint; no sync
  // is needed.
  if (record->queue.get() != CurrentQueueIfAny()) record->queue->Wake();
  return true;
}

cairo_t* BeginPaint(WindowHandle window) {
  auto record = FindOwnWindow(window);
  if (!record || !record->surface) return nullptr;
  {
    std::lock_guard lock(record->mutex);
    // Painting outside WM_PAINT shows everything, as it always did.
    record->paint_area = record->state.invalid ? record->state.invalid_area : kWholeWindow;
    // Validated before drawing, so an invalidation during the paint brings another WM_PAINT.
    Validate(record->state);
  }
  // The display may still be reading the pixels it was last given.
  record->queue->Backend().WaitForPresent(*record);
  return cairo_create(record->surface.get());
}

void EndPaint(WindowHandle window, cairo_t* context) {
  if (context) cairo_destroy(context);
  auto record = FindOwnWindow(window);
  if (!record || !record->surface) return;
  // Flushing makes cairo's drawing land in the image data before the backend reads it.
  cairo_surface_flush(record->surface.get());
  record->queue->Backend().Present(*record, record->paint_area);
}

cairo_surface_t* WindowSurface(WindowHandle window) {
  auto record = FindOwnWindow(window);
  if (!record) return nullptr;
  // Waits as BeginPaint does, since the caller may draw straight onto the surface.
  if (record->surface) record->queue->Backend().WaitForPresent(*record);
  return record->surface.get();
}

bool SetLayeredWindowAttributes(WindowHandle window, std::optional<uint32_t> color_key, std::optional<uint8_t> alpha) {
  auto record = FindWindow(window);
  if (!record || (record->ex_style & WS_EX_LAYERED) == 0) return false;
  return ChangeState(window, [&](WindowState& state) {
    // Only the low 24 bits, the 0xRRGGBB part, are kept.
    state.color_key = color_key ? std::optional<uint32_t>(*color_key & 0xFFFFFF) : std::nullopt;
    state.alpha = alpha;
    // Invalidated so the next paint shows the window with its new attributes.
    InvalidateAll(state);
  });
}

}  // namespace zel
