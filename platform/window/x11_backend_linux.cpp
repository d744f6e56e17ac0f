#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/socket.h>

#include <bit>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/text/wide_text.h"
#include "platform/window/display_backend.h"
#include "platform/window/thread_queue.h"

// After the layer's own headers: X.h defines CursorShape as a macro, which would break the enum.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/shape.h>
#include <cairo-xlib.h>
#undef CursorShape

namespace zel {

namespace {

// Set when a request of this thread's connection failed; the thread that reads the error runs the handler.
thread_local bool x_request_failed = false;

// The layer never wants a failed request (a window that an owner thread already removed, ...) to end
// the process, which is what Xlib's default handler does.
int IgnoreXError(Display*, XErrorEvent*) {
  x_request_failed = true;
  return 0;
}

// Memory segments whose surfaces are gone, for the connection to let go of: a surface may outlive the
// window and be released anywhere on the owner thread.
struct ReleasedSegments {
  std::mutex mutex;
  std::vector<ShmSeg> segments;
};

// A window surface's pixels in memory shared with the X server: showing them sends no pixels through
// the connection.
struct SharedPixels {
  XShmSegmentInfo segment{};
  XImage* image = nullptr;
  std::shared_ptr<ReleasedSegments> released;
};

const cairo_user_data_key_t kSharedPixelsKey{};

void ReleaseSharedPixels(void* data) {
  auto* pixels = static_cast<SharedPixels*>(data);
  shmdt(pixels->segment.shmaddr);
  XFree(pixels->image);
  {
    std::lock_guard lock(pixels->released->mutex);
    pixels->released->segments.push_back(pixels->segment.shmseg);
  }
  delete pixels;
}

// Whether any of `count` pixels has the key colour; in groups of eight, which the compiler turns into vector code.
bool HasKeyPixel(const uint32_t* pixels, int count, uint32_t key) {
  unsigned keyed = 0;
  int x = 0;
  for (; x + 8 <= count; x += 8) {
    unsigned group = 0;
    for (int i = 0; i < 8; ++i) group |= (pixels[x + i] & 0xFFFFFF) == key;
    keyed |= group;
  }
  for (; x < count; ++x) keyed |= (pixels[x] & 0xFFFFFF) == key;
  return keyed != 0;
}

// Mask bits of byte `byte` of a row `width` pixels wide when every pixel is shown.
unsigned char AllShown(int byte, int width) {
  const int count = std::min(8, width - byte * 8);
  return static_cast<unsigned char>((1u << count) - 1);
}

SharedPixels* SharedPixelsOf(cairo_surface_t* surface) {
  return static_cast<SharedPixels*>(cairo_surface_get_user_data(surface, &kSharedPixelsKey));
}

// Held while a connection sets up its extensions and while one closes. libXext keeps one generic-event record for
// the whole process and makes it, without a lock, when any connection first sets up an extension: connections that
// did so at the same moment each made one, and the per-display records entered in the one that was lost were freed
// twice, or never, when their connections closed (Xlib's thread support does not cover it). Closing takes those
// records out of the lists the others read.
std::mutex& ExtensionRecords() {
  static auto* mutex = new std::mutex;
  return *mutex;
}

// Xlib calls it on the thread whose request or read found the connection broken; Xlib's own handler would call
// exit() there while the other threads still run.
int OnLostConnection(Display* display) { DisplayLost(DisplayString(display)); }

void PrepareXlib() {
  static std::once_flag once;
  std::call_once(once, [] {
    XInitThreads();
    XSetErrorHandler(IgnoreXError);
    XSetIOErrorHandler(OnLostConnection);
  });
}

struct X11Window final : NativeWindow {
  ::Window id = 0;
  cairo_surface_t* surface = nullptr;  // Xlib surface of the window
  GC gc = nullptr;                     // for shared-memory images
  unsigned long last_shared_put = 0;   // request number of the last one; 0 when the server has read it
  WindowState applied;
  bool created = false;
  // Last shape mask in X bitmap layout, for that size and colour key; empty when unshaped.
  std::vector<unsigned char> mask;
  Size mask_size;
  uint32_t mask_key = 0;
};

X11Window& Native(WindowRecord& record) { return static_cast<X11Window&>(*record.native); }

// Motif window-manager hints: no decorations, the toolkit and the banner draw their own.
struct MotifHints {
  unsigned long flags;
  unsigned long functions;
  unsigned long decorations;
  long input_mode;
  unsigned long status;
};

class X11Backend final : public DisplayBackend {
 public:
  explicit X11Backend(Display* display) : display_(display) {
    screen_ = DefaultScreen(display_);
    root_ = RootWindow(display_, screen_);
    SetUpExtensions();
    wm_protocols_ = XInternAtom(display_, "WM_PROTOCOLS", False);
    wm_delete_ = XInternAtom(display_, "WM_DELETE_WINDOW", False);
    net_wm_name_ = XInternAtom(display_, "_NET_WM_NAME", False);
    utf8_string_ = XInternAtom(display_, "UTF8_STRING", False);
    net_wm_state_ = XInternAtom(display_, "_NET_WM_STATE", False);
    net_wm_state_above_ = XInternAtom(display_, "_NET_WM_STATE_ABOVE", False);
    net_active_window_ = XInternAtom(display_, "_NET_ACTIVE_WINDOW", False);
    net_wm_opacity_ = XInternAtom(display_, "_NET_WM_WINDOW_OPACITY", False);
    motif_hints_ = XInternAtom(display_, "_MOTIF_WM_HINTS", False);
    cursors_[static_cast<int>(CursorShape::kArrow)] = XCreateFontCursor(display_, XC_left_ptr);
    cursors_[static_cast<int>(CursorShape::kSizeAll)] = XCreateFontCursor(display_, XC_fleur);
    cursors_[static_cast<int>(CursorShape::kHand)] = XCreateFontCursor(display_, XC_hand2);
  }

  ~X11Backend() override {
    for (Cursor cursor : cursors_) XFreeCursor(display_, cursor);
    std::lock_guard lock(ExtensionRecords());
    XCloseDisplay(display_);
  }

  int EventDescriptor() const override { return ConnectionNumber(display_); }

  bool TranslateEvents(ThreadQueue& queue, bool readable) override {
    // Every request is flushed where it is made: a flush here would also try a read each time.
    int queued = XEventsQueued(display_, readable ? QueuedAfterReading : QueuedAlready);
    bool posted = false;
    while (queued > 0) {
      for (; queued > 0; --queued) {
        XEvent event;
        XNextEvent(display_, &event);
        posted |= Translate(queue, event);
      }
      queued = XEventsQueued(display_, QueuedAlready);
    }
    return posted;
  }

  void CreateNativeWindow(WindowRecord& record) override {
    auto native = std::make_unique<X11Window>();
    const Rect& rect = record.state.rect;
    XSetWindowAttributes attributes{};
    attributes.background_pixel = WhitePixel(display_, screen_);
    attributes.event_mask = ExposureMask | StructureNotifyMask | ButtonPressMask | ButtonReleaseMask |
                            PointerMotionMask | EnterWindowMask | LeaveWindowMask;
    native->id =
        XCreateWindow(display_, root_, rect.left, rect.top, std::max(rect.Width(), 1), std::max(rect.Height(), 1), 0,
                      CopyFromParent, InputOutput, CopyFromParent, CWBackPixel | CWEventMask, &attributes);

    XSetWMProtocols(display_, native->id, &wm_delete_, 1);
    std::string title = WideToUtf8(record.title);
    XStoreName(display_, native->id, title.c_str());
    XChangeProperty(display_, native->id, net_wm_name_, utf8_string_, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title.data()), static_cast<int>(title.size()));
    std::string class_name = WideToUtf8(record.class_name);
    XClassHint class_hint{class_name.data(), class_name.data()};
    XSetClassHint(display_, native->id, &class_hint);
    XWMHints wm_hints{};
    wm_hints.flags = InputHint;
    wm_hints.input = (record.ex_style & WS_EX_NOACTIVATE) ? False : True;
    XSetWMHints(display_, native->id, &wm_hints);
    MotifHints motif{2, 0, 0, 0, 0};
    XChangeProperty(display_, native->id, motif_hints_, motif_hints_, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&motif), 5);
    if (auto owner = FindWindow(record.owner); owner && owner->display_id) {
      XSetTransientForHint(display_, native->id, owner->display_id);
    }

    native->surface = cairo_xlib_surface_create(display_, native->id, DefaultVisual(display_, screen_),
                                                std::max(rect.Width(), 1), std::max(rect.Height(), 1));
    native->applied.rect = rect;
    windows_[native->id] = record.handle;
    record.display_id = native->id;
    record.native = std::move(native);
  }

  void DestroyNativeWindow(WindowRecord& record) override {
    if (!record.native) return;
    X11Window& native = Native(record);
    cairo_surface_destroy(native.surface);
    if (native.gc) XFreeGC(display_, native.gc);
    windows_.erase(native.id);
    if (pointer_window_ == native.id) pointer_window_ = 0;
    XDestroyWindow(display_, native.id);
    XFlush(display_);
    record.native.reset();
  }

  void ApplyState(WindowRecord& record, const WindowState& state) override {
    X11Window& native = Native(record);
    WindowState& applied = native.applied;
    bool first = !native.created;
    native.created = true;

    if (first || state.rect != applied.rect) {
      XSizeHints size_hints{};
      size_hints.flags = USPosition | PPosition | PMinSize | PMaxSize;
      size_hints.x = state.rect.left;
      size_hints.y = state.rect.top;
      size_hints.min_width = size_hints.max_width = std::max(state.rect.Width(), 1);
      size_hints.min_height = size_hints.max_height = std::max(state.rect.Height(), 1);
      XSetWMNormalHints(display_, native.id, &size_hints);
      XMoveResizeWindow(display_, native.id, state.rect.left, state.rect.top, std::max(state.rect.Width(), 1),
                        std::max(state.rect.Height(), 1));
      cairo_xlib_surface_set_size(native.surface, std::max(state.rect.Width(), 1), std::max(state.rect.Height(), 1));
    }
    if (first || state.topmost != applied.topmost) SetAbove(native, state.topmost);
    if (first || state.cursor != applied.cursor) {
      XDefineCursor(display_, native.id, cursors_[static_cast<int>(state.cursor)]);
    }
    if (first || state.alpha != applied.alpha) SetOpacity(native, state.alpha);
    if (state.color_key != applied.color_key && !state.color_key) ClearShape(native);

    bool shown = state.visible && !state.minimized;
    bool was_shown = !first && applied.visible && !applied.minimized;
    if (shown && !was_shown) {
      XMapRaised(display_, native.id);
      if (state.activate) Activate(native);
    } else if (!state.visible && (first || applied.visible)) {
      if (!first) XWithdrawWindow(display_, native.id, screen_);
    } else if (state.visible && state.minimized && !applied.minimized) {
      XIconifyWindow(display_, native.id, screen_);
    }
    applied = state;
    XFlush(display_);
  }

  SurfacePtr CreateSurface(Size size) override {
    DetachReleasedSegments();
    if (SurfacePtr shared = CreateSharedSurface(size)) return shared;
    return CreateBitmap(size.width, size.height);
  }

  void Present(WindowRecord& record, const Rect& area) override {
    if (!record.native || !record.surface) return;
    X11Window& native = Native(record);
    cairo_surface_t* pixels = record.surface.get();
    const Rect shown =
        Intersection(area, Rect{0, 0, cairo_image_surface_get_width(pixels), cairo_image_surface_get_height(pixels)});
    if (shown.IsEmpty()) return;
    if (SharedPixels* shared = SharedPixelsOf(pixels)) {
      if (!native.gc) native.gc = XCreateGC(display_, native.id, 0, nullptr);
      // The completion event tells that the server has read the pixels, without a round trip.
      XShmPutImage(display_, native.id, native.gc, shared->image, shown.left, shown.top, shown.left, shown.top,
                   static_cast<unsigned>(shown.Width()), static_cast<unsigned>(shown.Height()), True);
      native.last_shared_put = NextRequest(display_) - 1;
    } else {
      cairo_t* context = cairo_create(native.surface);
      cairo_rectangle(context, shown.left, shown.top, shown.Width(), shown.Height());
      cairo_clip(context);
      cairo_set_source_surface(context, pixels, 0, 0);
      cairo_set_operator(context, CAIRO_OPERATOR_SOURCE);
      cairo_paint(context);
      cairo_destroy(context);
      cairo_surface_flush(native.surface);
    }
    if (auto key = record.Snapshot().color_key) ApplyColorKey(native, pixels, *key, shown);
    XFlush(display_);
  }

  void WaitForPresent(WindowRecord& record) override {
    if (!record.native) return;
    X11Window& native = Native(record);
    if (native.last_shared_put == 0) return;
    // The server answers requests in order: the put's completion event, or any answer to a later request, tells
    // that it has read the pixels; only when none has come yet is it asked.
    if (LastKnownRequestProcessed(display_) < native.last_shared_put) XEventsQueued(display_, QueuedAfterReading);
    if (LastKnownRequestProcessed(display_) < native.last_shared_put) XSync(display_, False);
    native.last_shared_put = 0;
  }

  // Shuts the connection without Xlib, which the ended owner may have left locked: the server then
  // destroys every window of this connection.
  void Disconnect() override { shutdown(ConnectionNumber(display_), SHUT_RDWR); }

  Point CursorPos() override {
    ::Window root, child;
    int root_x = 0, root_y = 0, x, y;
    unsigned int mask;
    XQueryPointer(display_, root_, &root, &child, &root_x, &root_y, &x, &y, &mask);
    return Point{root_x, root_y};
  }

  bool CursorOver(WindowRecord& record) override { return record.native && Native(record).id == pointer_window_; }

  bool LeftButtonDown() override { return button_down_; }

  Rect ScreenRect() override { return Rect{0, 0, DisplayWidth(display_, screen_), DisplayHeight(display_, screen_)}; }
  bool Interactive() const override { return true; }

 private:
  // Every extension the connection will use is set up here, so that no other call adds records for it later.
  void SetUpExtensions() {
    std::lock_guard lock(ExtensionRecords());
    int event_base, error_base;
    has_shape_ = XShapeQueryExtension(display_, &event_base, &error_base);
    int shm_major, shm_minor;
    Bool shared_pixmaps;
    has_shm_ = XShmQueryVersion(display_, &shm_major, &shm_minor, &shared_pixmaps) && ConnectionIsLocal();
  }

  bool Translate(ThreadQueue& queue, const XEvent& event) {
    auto found = windows_.find(event.xany.window);
    if (found == windows_.end()) return false;
    WindowHandle window = found->second;
    auto record = FindOwnWindow(window);
    if (!record) return false;
    switch (event.type) {
      case Expose:
        if (event.xexpose.count == 0) Present(*record, kWholeWindow);
        return false;
      case ConfigureNotify:
        TrackPlace(*record);
        return false;
      case ButtonPress:
      case ButtonRelease: {
        if (event.xbutton.button != Button1) return false;
        button_down_ = event.type == ButtonPress;
        if (record->IsDisabled()) return false;
        MouseEventKind kind = button_down_ ? MouseEventKind::kPress : MouseEventKind::kRelease;
        return queue.PostMouse(MouseEvent{window, kind, Point{event.xbutton.x_root, event.xbutton.y_root},
                                          Point{event.xbutton.x, event.xbutton.y}, button_down_});
      }
      case MotionNotify:
        if (record->IsDisabled()) return false;
        return queue.PostMouse(MouseEvent{window, MouseEventKind::kMove,
                                          Point{event.xmotion.x_root, event.xmotion.y_root},
                                          Point{event.xmotion.x, event.xmotion.y}, button_down_});
      case EnterNotify:
        if (event.xcrossing.mode != NotifyGrab) pointer_window_ = event.xany.window;
        return false;
      case LeaveNotify:
        if (event.xcrossing.mode != NotifyGrab && pointer_window_ == event.xany.window) pointer_window_ = 0;
        if (event.xcrossing.mode == NotifyGrab || record->IsDisabled()) return false;
        return queue.PostMouse(MouseEvent{window, MouseEventKind::kLeave,
                                          Point{event.xcrossing.x_root, event.xcrossing.y_root}, std::nullopt,
                                          button_down_});
      case ClientMessage:
        if (event.xclient.message_type == wm_protocols_ && static_cast<Atom>(event.xclient.data.l[0]) == wm_delete_) {
          return queue.PostMessage(Message{window, WM_CLOSE, 0, 0});
        }
        return false;
      default:
        return false;
    }
  }

  // A window manager may put the window elsewhere than asked: the state follows the display.
  void TrackPlace(WindowRecord& record) {
    X11Window& native = Native(record);
    ::Window child;
    int x = 0, y = 0;
    XTranslateCoordinates(display_, native.id, root_, 0, 0, &x, &y, &child);
    std::lock_guard lock(record.mutex);
    Rect& rect = record.state.rect;
    // A place that another thread asked for since the last sync is still to be applied: where the server put the
    // window before must not undo it.
    if (rect != native.applied.rect) return;
    if (rect.left == x && rect.top == y) return;
    rect = Rect{x, y, x + rect.Width(), y + rect.Height()};
    native.applied.rect = rect;
  }

  void SendStateMessage(X11Window& native, Atom message_type, long first, long second) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = native.id;
    event.xclient.message_type = message_type;
    event.xclient.format = 32;
    event.xclient.data.l[0] = first;
    event.xclient.data.l[1] = second;
    XSendEvent(display_, root_, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
  }

  void SetAbove(X11Window& native, bool above) {
    if (native.applied.visible) {
      SendStateMessage(native, net_wm_state_, above ? 1 : 0, static_cast<long>(net_wm_state_above_));
    } else if (above) {
      XChangeProperty(display_, native.id, net_wm_state_, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<unsigned char*>(&net_wm_state_above_), 1);
    } else {
      XDeleteProperty(display_, native.id, net_wm_state_);
    }
    if (above) XRaiseWindow(display_, native.id);
  }

  void Activate(X11Window& native) {
    // Source indication 1: a normal application.
    SendStateMessage(native, net_active_window_, 1, CurrentTime);
  }

  void SetOpacity(X11Window& native, std::optional<uint8_t> alpha) {
    if (!alpha || *alpha == 255) {
      XDeleteProperty(display_, native.id, net_wm_opacity_);
      return;
    }
    unsigned long opacity = static_cast<unsigned long>(*alpha) * 0xFFFFFFFFul / 255;
    XChangeProperty(display_, native.id, net_wm_opacity_, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&opacity), 1);
  }

  void ClearShape(X11Window& native) {
    if (!has_shape_ || native.mask.empty()) return;
    XShapeCombineMask(display_, native.id, ShapeBounding, 0, 0, None, ShapeSet);
    native.mask.clear();
  }

  // Pixels of the key colour are cut out of the window's shape, so they show what lies below and let
  // the mouse through. Only `area` changed since the mask was made; the server gets a new shape only
  // when the mask changed.
  void ApplyColorKey(X11Window& native, cairo_surface_t* pixels, uint32_t key, Rect area) {
    if (!has_shape_) return;
    const Size size{cairo_image_surface_get_width(pixels), cairo_image_surface_get_height(pixels)};
    const int stride = cairo_image_surface_get_stride(pixels);
    const unsigned char* data = cairo_image_surface_get_data(pixels);
    const int row_bytes = (size.width + 7) / 8;
    const bool fresh = native.mask.empty() || native.mask_size != size || native.mask_key != key;
    if (fresh) {
      native.mask.assign(static_cast<size_t>(row_bytes) * size.height, 0);
      native.mask_size = size;
      native.mask_key = key;
      area = Rect{0, 0, size.width, size.height};
    }
    bool changed = fresh;
    // Whole bytes of the mask: eight pixels each, the first in the lowest bit.
    const int first_byte = area.left / 8;
    const int end_byte = (area.right + 7) / 8;
    for (int y = area.top; y < area.bottom; ++y) {
      const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
      unsigned char* bits = native.mask.data() + static_cast<size_t>(y) * row_bytes;
      // Most rows of a picture have no pixel of the key and had none: nothing to look at bit by bit.
      bool unchanged = !fresh && !HasKeyPixel(row + area.left, area.Width(), key);
      for (int byte = first_byte; unchanged && byte < end_byte; ++byte)
        unchanged = bits[byte] == AllShown(byte, size.width);
      if (unchanged) continue;
      for (int byte = first_byte; byte < end_byte; ++byte) {
        const int first = byte * 8;
        const int count = std::min(8, size.width - first);
        unsigned shown = 0;
        for (int i = 0; i < count; ++i) shown |= static_cast<unsigned>((row[first + i] & 0xFFFFFF) != key) << i;
        changed |= bits[byte] != shown;
        bits[byte] = static_cast<unsigned char>(shown);
      }
    }
    if (!changed) return;
    Pixmap bitmap = XCreateBitmapFromData(display_, native.id, reinterpret_cast<const char*>(native.mask.data()),
                                          static_cast<unsigned>(size.width), static_cast<unsigned>(size.height));
    XShapeCombineMask(display_, native.id, ShapeBounding, 0, 0, bitmap, ShapeSet);
    XFreePixmap(display_, bitmap);
  }

  // Shared memory works only with a server on this machine; a remote one would take the request and
  // fail to attach.
  bool ConnectionIsLocal() const {
    const char* name = DisplayString(display_);
    return name && (name[0] == ':' || std::strncmp(name, "unix:", 5) == 0);
  }

  // Pixels the server reads straight from memory; null when the server or the visual cannot take them.
  SurfacePtr CreateSharedSurface(Size size) {
    if (!has_shm_ || size.width <= 0 || size.height <= 0 || std::endian::native != std::endian::little) {
      return nullptr;
    }
    Visual* visual = DefaultVisual(display_, screen_);
    if (visual->red_mask != 0xFF0000 || visual->green_mask != 0xFF00 || visual->blue_mask != 0xFF) return nullptr;
    auto shared = std::make_unique<SharedPixels>();
    shared->released = released_;
    shared->image =
        XShmCreateImage(display_, visual, static_cast<unsigned>(DefaultDepth(display_, screen_)), ZPixmap, nullptr,
                        &shared->segment, static_cast<unsigned>(size.width), static_cast<unsigned>(size.height));
    if (!shared->image) return nullptr;
    XImage* image = shared->image;
    if (image->bits_per_pixel != 32 || image->byte_order != LSBFirst ||
        image->bytes_per_line != cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, size.width)) {
      XFree(image);
      return nullptr;
    }
    XShmSegmentInfo& segment = shared->segment;
    segment.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(image->bytes_per_line) * size.height, IPC_CREAT | 0600);
    if (segment.shmid < 0) {
      XFree(image);
      return nullptr;
    }
    segment.shmaddr = image->data = static_cast<char*>(shmat(segment.shmid, nullptr, 0));
    segment.readOnly = True;
    x_request_failed = false;
    bool attached = false;
    if (segment.shmaddr != reinterpret_cast<char*>(-1) && XShmAttach(display_, &segment)) {
      XSync(display_, False);
      attached = !x_request_failed;
    }
    // The segment goes once both sides let go of it.
    shmctl(segment.shmid, IPC_RMID, nullptr);
    if (!attached) {
      if (segment.shmaddr != reinterpret_cast<char*>(-1)) shmdt(segment.shmaddr);
      XFree(image);
      has_shm_ = false;
      return nullptr;
    }
    SurfacePtr surface(cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(segment.shmaddr),
                                                           CAIRO_FORMAT_ARGB32, size.width, size.height,
                                                           image->bytes_per_line));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_set_user_data(surface.get(), &kSharedPixelsKey, shared.get(), ReleaseSharedPixels) !=
            CAIRO_STATUS_SUCCESS) {
      XShmDetach(display_, &segment);
      shmdt(segment.shmaddr);
      XFree(image);
      return nullptr;
    }
    shared.release();
    return surface;
  }

  void DetachReleasedSegments() {
    std::vector<ShmSeg> segments;
    {
      std::lock_guard lock(released_->mutex);
      segments.swap(released_->segments);
    }
    for (ShmSeg id : segments) {
      XShmSegmentInfo segment{};
      segment.shmseg = id;
      XShmDetach(display_, &segment);
    }
  }

  Display* display_;
  int screen_;
  ::Window root_;
  bool has_shape_ = false;
  bool has_shm_ = false;
  std::shared_ptr<ReleasedSegments> released_ = std::make_shared<ReleasedSegments>();
  bool button_down_ = false;
  ::Window pointer_window_ = 0;  // the window the pointer entered last and has not left
  Atom wm_protocols_, wm_delete_, net_wm_name_, utf8_string_, net_wm_state_, net_wm_state_above_, net_active_window_,
      net_wm_opacity_, motif_hints_;
  Cursor cursors_[3];
  std::unordered_map<::Window, WindowHandle> windows_;
};

}  // namespace

std::unique_ptr<DisplayBackend> CreateX11Backend(const std::string& display_name) {
  PrepareXlib();
  Display* display = XOpenDisplay(display_name.c_str());
  if (!display) return nullptr;
  return std::make_unique<X11Backend>(display);
}

}  // namespace zel
