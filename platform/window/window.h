// Windows: classes with a window procedure, creation, user data, showing, placing, painting and
// layered attributes. A window belongs to the thread that creates it: its procedure runs there, and
// creation, destruction, timers and painting are for that thread only. Getters, user data,
// PostMessage, InvalidateWindow, ShowWindow, MoveWindow, SetWindowTopmost, SetCursor and
// SetLayeredWindowAttributes work from any thread: the state changes at once, and what the display
// and the procedure must see (WM_SIZE, a new surface) follows on the owner's thread, in order with
// what is posted there. Functions returning bool give false when the window is gone.
//
// Two displays stand behind one interface: an X11 display (Xlib, one connection per window thread)
// when the environment names one in DISPLAY, else a headless one that keeps everything in memory
// (window_testing.h drives it). A display that DISPLAY names and that cannot be opened (no server there, or one that
// refuses the connection) gives no window, never a silent headless one. Windows have no decorations from the window
// manager: a window's rectangle is its client area on the screen. Each window keeps its pixels in an image surface that
// the program draws into (WindowSurface, BeginPaint) and that EndPaint shows on the display.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <optional>
#include <string>

#include "platform/graphics/geometry.h"
#include "platform/window/cursor.h"
#include "platform/window/message_loop.h"
#include "platform/window/window_messages.h"

namespace zel {

// Styles: the classic bit values. Effective here: WS_VISIBLE (shown at creation), WS_DISABLED (gets
// no mouse input). The frame styles only matter to AdjustWindowRect; the others are accepted.
inline constexpr uint32_t WS_POPUP = 0x80000000;
inline constexpr uint32_t WS_VISIBLE = 0x10000000;
inline constexpr uint32_t WS_DISABLED = 0x08000000;
inline constexpr uint32_t WS_CLIPSIBLINGS = 0x04000000;
inline constexpr uint32_t WS_CLIPCHILDREN = 0x02000000;
inline constexpr uint32_t WS_CAPTION = 0x00C00000;
inline constexpr uint32_t WS_SYSMENU = 0x00080000;
inline constexpr uint32_t WS_THICKFRAME = 0x00040000;
inline constexpr uint32_t WS_MINIMIZEBOX = 0x00020000;
inline constexpr uint32_t WS_MAXIMIZEBOX = 0x00010000;
// Extended styles. WS_EX_TOPMOST: above normal windows; WS_EX_LAYERED: allows
// SetLayeredWindowAttributes; WS_EX_NOACTIVATE: showing never takes the keyboard focus.
inline constexpr uint32_t WS_EX_TOPMOST = 0x00000008;
inline constexpr uint32_t WS_EX_LAYERED = 0x00080000;
inline constexpr uint32_t WS_EX_NOACTIVATE = 0x08000000;

using WindowProcedure = LResult (*)(WindowHandle window, uint32_t message, WParam wparam, LParam lparam);

struct WindowClass {
  std::wstring name;
  WindowProcedure procedure = nullptr;
  CursorShape cursor = CursorShape::kArrow;  // the pointer over the window until SetCursor changes it
};

// Registers a class for the whole process; false when the name is taken or the procedure is null.
bool RegisterWindowClass(const WindowClass& window_class);

// Creates a window of a registered class owned by the calling thread, at `rect` in screen
// coordinates (an empty rectangle is allowed). Its pixels start opaque white. WM_SIZE is sent before
// it returns. `owner` (may be null) keeps the window above it on a display. Null on failure, also when the
// display named for the thread's windows cannot be opened (DisplayFailure says why).
WindowHandle CreateWindow(const std::wstring& class_name, const std::wstring& title, uint32_t style, uint32_t ex_style,
                          const Rect& rect, WindowHandle owner);

// Why the display named for windows could not be opened, as the last thread that tried found it ("display :5
// cannot be opened: no X server there: Connection refused"); empty when no thread failed so. Any thread.
std::string DisplayFailure();

// For a program whose window can do without a display (it asks the user nothing before it checks
// IsWindowInteractive): a thread whose named display cannot be opened then makes its windows on a headless display
// that is not interactive. Meant for a program's start, before its first window.
void AllowHeadlessWindowsWithoutDisplay(bool allowed);

// Sends WM_DESTROY, then removes the window, its timers and what is queued for it. Owner thread only.
// Windows still open when their thread ends are removed without messages.
bool DestroyWindow(WindowHandle window);

// Default handling: WM_PAINT validates; WM_CLOSE destroys; WM_NCLBUTTONDOWN with HTCAPTION moves
// the window with the mouse until the left button is released (nothing when the button is already up
// when it is handled); anything else does nothing. Returns 0.
LResult DefWindowProc(WindowHandle window, uint32_t message, WParam wparam, LParam lparam);

// For a thread that was ended without its clean-up (by a fault handler): its windows are hidden and
// removed, they leave the display, and its queue takes nothing more. The thread must never run its own
// code again. Any other thread.
void AbandonThreadWindows(ThreadId thread);

// True while the window exists.
bool IsWindow(WindowHandle window);
// Whether someone can see and click the window: on an X11 display, or on the headless display that tests
// chose and drive. False on the headless display taken when no X11 display could be opened, and when the
// window is gone. Owner thread only.
bool IsWindowInteractive(WindowHandle window);
// The thread that owns the window; 0 when it is gone.
ThreadId WindowThread(WindowHandle window);

// A value kept for the program with the window; null until set.
void SetWindowUserData(WindowHandle window, void* data);
void* GetWindowUserData(WindowHandle window);

enum class ShowCommand {
  kHide,
  kShow,            // shows and activates (takes the keyboard focus unless WS_EX_NOACTIVATE)
  kShowNoActivate,  // shows without taking the focus
  kMinimize,
  kRestore,  // undoes a minimise and shows
};
bool ShowWindow(WindowHandle window, ShowCommand command);
// Shown and not minimised.
bool IsWindowVisible(WindowHandle window);

// Places the window at `rect` (screen coordinates). A new size replaces the window's surface (see
// WindowSurface), sends WM_SIZE and invalidates the window.
bool MoveWindow(WindowHandle window, const Rect& rect);
bool SetWindowTopmost(WindowHandle window, bool topmost);

// The window's rectangle on the screen, and the same size at (0, 0); empty when the window is gone.
Rect GetWindowRect(WindowHandle window);
Rect GetClientRect(WindowHandle window);
// The whole screen (headless: 1920 x 1080 at (0, 0)).
Rect GetScreenRect();
// The whole screen of the display that the window is on, as its thread found it when it made the window; empty when
// the window is gone. Any thread: the caller needs no display of its own.
Rect GetWindowScreenRect(WindowHandle window);

// Grows a client rectangle by the frame that `style` (WS_CAPTION, WS_THICKFRAME) and a menu bar add
// on the classic desktop at 96 DPI: thick frame 8 pixels on each side, caption 23, menu bar 20.
Rect AdjustWindowRect(const Rect& client, uint32_t style, bool has_menu);

// Marks the whole window for repainting: a visible window then gets WM_PAINT.
bool InvalidateWindow(WindowHandle window);
// Marks a part of the client area for repainting (nothing when it is empty); the parts marked until the
// next paint are shown together.
bool InvalidateWindowRect(WindowHandle window, const Rect& area);

// Painting, owner thread only. BeginPaint validates the window and returns a new cairo context on its
// surface (null when the window is gone); EndPaint destroys that context (it may be null) and shows
// on the display the part of the surface that was invalid (all of it when BeginPaint found nothing
// invalid). Pixels outside that part must be left as they are or invalidated.
cairo_t* BeginPaint(WindowHandle window);
void EndPaint(WindowHandle window, cairo_t* context);

// The window's pixels: a premultiplied ARGB32 image surface of the client size, owned by the window.
// Owner thread only; null when the window is gone. When the surface is replaced (new size), the old
// one is finished, so a context still drawing on it reports CAIRO_STATUS_SURFACE_FINISHED: the sign
// that the drawing target must be made again.
cairo_surface_t* WindowSurface(WindowHandle window);

// Colour key (0xRRGGBB): pixels of exactly that colour are not shown and let the mouse through (X11:
// the shape extension; without it the colour is shown as it is). Alpha: constant opacity of the
// whole window, 255 opaque. Either may be left out. False unless the window has WS_EX_LAYERED.
bool SetLayeredWindowAttributes(WindowHandle window, std::optional<uint32_t> color_key, std::optional<uint8_t> alpha);

}  // namespace zel
