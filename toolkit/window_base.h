// A skinned window: built from a layout file of the skin archive, drawn by the toolkit, with a hook
// for messages and a close with a close code. Derive from it, create it with new and call Create;
// the toolkit deletes the object once its window is destroyed (OnFinalMessage). UI thread: the
// thread that calls Create owns the window.
//
// Layout file (<theme>/<skin folder>/<skin file>):
//   <Window size="630,350" caption="0,0,0,250">
//     <VBox bkcolor="white"> ... </VBox>
//   </Window>
// size: width and height, used when Create gets an empty rectangle. caption: "left,top,right,bottom";
// the drag area spans from left to (width - right) and from top to bottom: a press there that is not
// on a button moves the window. The window holds one root control; elements are VBox, HBox, TabBox,
// Control, Label, Button and Progress with the attributes their headers list. Images are files of
// the skin folder ("images/bg.png"), else of the theme.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/graphics/geometry.h"
#include "platform/window/window_messages.h"
#include "toolkit/control.h"
#include "toolkit/weak_callback.h"

namespace zel::ui {

class WindowBase : public SupportsWeakCallback {
 public:
  WindowBase();
  virtual ~WindowBase();
  WindowBase(const WindowBase&) = delete;
  WindowBase& operator=(const WindowBase&) = delete;

  // Creates the window of class GetWindowClassName(), builds its controls from the skin, lays them
  // out and calls InitWindow. `style` and `ex_style` go to the window (layered adds WS_EX_LAYERED);
  // the toolkit draws the whole window itself. An empty `rect` takes the layout's size at (0, 0).
  // Null when the class, the skin file or its XML fails.
  WindowHandle Create(WindowHandle parent, const std::wstring& window_name, uint32_t style, uint32_t ex_style,
                      bool layered = true, const Rect& rect = {});
  WindowHandle GetHWND() const { return window_; }

  // Centres the window on the screen.
  void CenterWindow();
  // Shows (activating it when take_focus) or hides the window.
  void ShowWindow(bool show = true, bool take_focus = true);
  // Posts WM_CLOSE with the close code: OnClose runs, the window is destroyed, OnFinalMessage follows.
  void Close(int close_code = 0);

  Control* GetRoot() const { return root_.get(); }
  // The control of that name; null when none.
  Control* FindControl(const std::wstring& name) const;
  // The caption (drag) area in client coordinates.
  Rect GetCaptionRect() const;

  // An image named in the layout: the file of the skin folder, else of the theme; decoded once.
  // Null when missing or not a PNG. Used by the controls.
  cairo_surface_t* GetImage(const std::wstring& file) const;
  // Repaints the window; used by the controls.
  void Invalidate();

 protected:
  virtual std::wstring GetSkinFolder() = 0;
  virtual std::wstring GetSkinFile() = 0;
  virtual std::wstring GetWindowClassName() const = 0;

  // After the controls are built, before Create returns.
  virtual void InitWindow() {}
  // Sees every message of the window first; set `handled` to skip the toolkit's own handling and
  // answer with the returned value.
  virtual LResult HandleMessage(uint32_t message, WParam wparam, LParam lparam, bool& handled);
  // WM_CLOSE, before the toolkit destroys the window.
  virtual void OnClose(int close_code);
  // After the window is destroyed; deletes this object.
  virtual void OnFinalMessage(WindowHandle window);

 private:
  static LResult WindowProc(WindowHandle window, uint32_t message, WParam wparam, LParam lparam);
  LResult OnMessage(uint32_t message, WParam wparam, LParam lparam);
  void OnMouseMove(Point point);
  void OnLeftButtonDown(Point point, LParam lparam);
  void OnLeftButtonUp(Point point);
  void SetHotControl(Control* control);

  WindowHandle window_ = nullptr;
  std::unique_ptr<Control> root_;
  Size layout_size_;
  Rect caption_;
  std::wstring skin_folder_;
  Control* hot_control_ = nullptr;
  Control* pressed_control_ = nullptr;
};

// Destroys the calling thread's toolkit windows that are still open (Shutdown does this).
void DestroyToolkitWindows();

}  // namespace zel::ui
