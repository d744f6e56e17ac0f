/*
 * Runs skinned windows. Create reads the layout from the skin archive, builds the control tree and
 * creates the native window, whose procedure reaches the object through the window's user data.
 * Painting and sizing go to the root control, and mouse messages track a hot and a pressed control
 * for hover and click. A process-wide list of open windows lets DestroyToolkitWindows close the
 * calling thread's ones. WM_DESTROY removes the entry and ends with OnFinalMessage, which deletes
 * the object.
 */
#include "toolkit/window_base.h"

#include <algorithm>
#include <vector>

#include "platform/window/window.h"
#include "toolkit/layout_builder.h"
#include "toolkit/skin_archive.h"
#include "toolkit/toolkit.h"

namespace zel::ui {

namespace {

// The window being created: its procedure gets WM_SIZE before CreateWindow returns the handle.
thread_local WindowBase* creating = nullptr;

// Toolkit windows still open, for Shutdown.
std::vector<WindowBase*>& OpenWindows() {
  static std::vector<WindowBase*> windows;
  return windows;
}

Point PointOf(LParam lparam) { return Point{LParamX(lparam), LParamY(lparam)}; }

}  // namespace

WindowBase::WindowBase() = default;

WindowBase::~WindowBase() {
  // When the window is still alive because the object was deleted before WM_DESTROY, its user data
  // is cleared first so the procedure no longer reaches this object during the destroy.
  std::erase(OpenWindows(), this);
  if (window_) {
    SetWindowUserData(window_, nullptr);
    DestroyWindow(window_);
  }
}

WindowHandle WindowBase::Create(WindowHandle parent, const std::wstring& window_name, uint32_t style, uint32_t ex_style,
                                bool layered, const Rect& rect) {
  skin_folder_ = GetSkinFolder();
  std::string xml;
  if (!ReadSkinFile(ThemePath(skin_folder_ + L"/" + GetSkinFile()), xml)) return nullptr;
  Layout layout = BuildLayout(xml);
  if (!layout.root) return nullptr;
  root_ = std::move(layout.root);
  layout_size_ = layout.size;
  caption_ = layout.caption;
  root_->SetWindow(this);

  std::wstring class_name = GetWindowClassName();
  RegisterWindowClass(WindowClass{class_name, &WindowBase::WindowProc});
  Rect place = rect.IsEmpty() ? Rect{0, 0, layout_size_.width, layout_size_.height} : rect;
  // Set around CreateWindow so that messages sent before it returns, such as WM_SIZE, can attach
  // this object to the new handle.
  creating = this;
  WindowHandle window =
      CreateWindow(class_name, window_name, style, ex_style | (layered ? WS_EX_LAYERED : 0), place, parent);
  creating = nullptr;
  if (!window) return nullptr;
  window_ = window;
  OpenWindows().push_back(this);
  root_->SetPos(GetClientRect(window_));
  InitWindow();
  return window_;
}

void WindowBase::CenterWindow() {
  Rect screen = GetScreenRect();
  Rect rect = GetWindowRect(window_);
  // A 1920 by 1080 screen at the origin and a 630 by 350 window give left 645 and top 365.
  int left = screen.left + (screen.Width() - rect.Width()) / 2;
  int top = screen.top + (screen.Height() - rect.Height()) / 2;
  MoveWindow(window_, Rect{left, top, left + rect.Width(), top + rect.Height()});
}

void WindowBase::ShowWindow(bool show, bool take_focus) {
  zel::ShowWindow(window_, !show ? ShowCommand::kHide : take_focus ? ShowCommand::kShow : ShowCommand::kShowNoActivate);
}

void WindowBase::Close(int close_code) { PostMessage(window_, WM_CLOSE, static_cast<WParam>(close_code), 0); }

Control* WindowBase::FindControl(const std::wstring& name) const { return root_ ? root_->FindControl(name) : nullptr; }

Rect WindowBase::GetCaptionRect() const {
  Rect client = GetClientRect(window_);
  // caption_.right is a distance from the right edge: caption 0,0,0,250 in a 630-wide client gives
  // {0, 0, 630, 250}.
  return Rect{caption_.left, caption_.top, client.right - caption_.right, caption_.bottom};
}

cairo_surface_t* WindowBase::GetImage(const std::wstring& file) const {
  // The skin folder's file is tried first, then the theme's; both lookups go through the shared
  // image cache.
  if (cairo_surface_t* own = GetSkinImage(ThemePath(skin_folder_ + L"/" + file))) return own;
  return GetSkinImage(ThemePath(file));
}

void WindowBase::Invalidate() {
  if (window_) InvalidateWindow(window_);
}

LResult WindowBase::HandleMessage(uint32_t, WParam, LParam, bool& handled) {
  handled = false;
  return 0;
}

void WindowBase::OnClose(int) {}

void WindowBase::OnFinalMessage(WindowHandle) { delete this; }

LResult WindowBase::WindowProc(WindowHandle window, uint32_t message, WParam wparam, LParam lparam) {
  auto* self = static_cast<WindowBase*>(GetWindowUserData(window));
  // No user data yet means the window is still inside CreateWindow, so the object being created is
  // bound here.
  if (!self && creating) {
    self = creating;
    self->window_ = window;
    SetWindowUserData(window, self);
  }
  // Messages for a window with no object, or arriving after WM_DESTROY cleared it, get default
  // handling.
  if (!self) return DefWindowProc(window, message, wparam, lparam);
  return self->OnMessage(message, wparam, lparam);
}

LResult WindowBase::OnMessage(uint32_t message, WParam wparam, LParam lparam) {
  bool handled = false;
  LResult result = HandleMessage(message, wparam, lparam, handled);
  if (handled) return result;
  switch (message) {
    case WM_PAINT: {
      cairo_t* context = BeginPaint(window_);
      if (context && root_) root_->Paint(context);
      EndPaint(window_, context);
      return 0;
    }
    case WM_SIZE:
      if (root_) root_->SetPos(Rect{0, 0, LParamX(lparam), LParamY(lparam)});
      Invalidate();
      return 0;
    case WM_MOUSEMOVE:
      OnMouseMove(PointOf(lparam));
      return 0;
    case WM_MOUSELEAVE:
      SetHotControl(nullptr);
      return 0;
    case WM_LBUTTONDOWN:
      OnLeftButtonDown(PointOf(lparam), lparam);
      return 0;
    case WM_LBUTTONUP:
      OnLeftButtonUp(PointOf(lparam));
      return 0;
    case WM_CLOSE:
      OnClose(static_cast<int>(wparam));
      DestroyWindow(window_);
      return 0;
    case WM_DESTROY: {
      WindowHandle window = window_;
      std::erase(OpenWindows(), this);
      SetWindowUserData(window, nullptr);
      // window_ is cleared before OnFinalMessage so that the destructor it triggers does not
      // destroy the window again. The control pointers are dropped too.
      window_ = nullptr;
      hot_control_ = pressed_control_ = nullptr;
      OnFinalMessage(window);
      return 0;
    }
    default:
      return DefWindowProc(window_, message, wparam, lparam);
  }
}

void WindowBase::OnMouseMove(Point point) {
  Control* control = root_ ? root_->FindControlAt(point) : nullptr;
  SetHotControl(control && control->IsClickable() ? control : nullptr);
}

void WindowBase::OnLeftButtonDown(Point point, LParam lparam) {
  Control* control = root_ ? root_->FindControlAt(point) : nullptr;
  if (control && control->IsClickable()) {
    pressed_control_ = control;
    return;
  }
  Rect caption = GetCaptionRect();
  if (point.x >= caption.left && point.x < caption.right && point.y >= caption.top && point.y < caption.bottom) {
    // A press that hits no clickable control but lies inside the caption area is passed on as a
    // caption press, which moves the window.
    DefWindowProc(window_, WM_NCLBUTTONDOWN, HTCAPTION, lparam);
  }
}

void WindowBase::OnLeftButtonUp(Point point) {
  Control* pressed = std::exchange(pressed_control_, nullptr);
  // The click fires only when the release lands inside the pressed, still visible control. The
  // pressed control is cleared either way.
  if (pressed && pressed->IsVisible() && pressed->GetPos().Contains(point)) pressed->OnClick();
}

void WindowBase::SetHotControl(Control* control) {
  if (control == hot_control_) return;
  if (hot_control_) hot_control_->OnMouseLeave();
  hot_control_ = control;
  if (hot_control_) hot_control_->OnMouseEnter();
}

void DestroyToolkitWindows() {
  ThreadId own = CurrentThreadId();
  // Copied because each WM_DESTROY erases its window from the list while the loop runs.
  std::vector<WindowBase*> windows = OpenWindows();
  for (WindowBase* window : windows) {
    if (WindowThread(window->GetHWND()) == own) DestroyWindow(window->GetHWND());
  }
}

}  // namespace zel::ui
