// Window message numbers, message parameters and the message record that queues carry. Any thread.
// The numbers are the classic window-system ones, so private messages keep their values (WM_APP + n).
#pragma once

#include <cstdint>

namespace zel {

// A window handle: an identifier, never dereferenced; null means no window. A handle whose window is
// gone stays invalid (IsWindow false) and is never reused.
using WindowHandle = struct WindowHandleTag*;

using WParam = uintptr_t;
using LParam = intptr_t;
using LResult = intptr_t;

// Sent (synchronously) by DestroyWindow before the window goes away.
inline constexpr uint32_t WM_DESTROY = 0x0002;
// Sent when the client size changed; lParam = MakeLParam(width, height).
inline constexpr uint32_t WM_SIZE = 0x0005;
// Generated while a visible window is invalid and nothing was posted; BeginPaint validates it.
inline constexpr uint32_t WM_PAINT = 0x000F;
// Posted when the user or the toolkit asks the window to close; DefWindowProc destroys it.
inline constexpr uint32_t WM_CLOSE = 0x0010;
// Ends a thread's message loop; wParam is the exit code.
inline constexpr uint32_t WM_QUIT = 0x0012;
// wParam = the timer identifier given to SetTimer.
inline constexpr uint32_t WM_TIMER = 0x0113;
// Non-client press; with wParam HTCAPTION, DefWindowProc moves the window with the mouse until the
// button is released (the moves and the release go to the move, not to the window).
inline constexpr uint32_t WM_NCLBUTTONDOWN = 0x00A1;
// Mouse messages: lParam = MakeLParam(x, y) in client coordinates, wParam = MK_LBUTTON while held.
inline constexpr uint32_t WM_MOUSEMOVE = 0x0200;
inline constexpr uint32_t WM_LBUTTONDOWN = 0x0201;
inline constexpr uint32_t WM_LBUTTONUP = 0x0202;
// Posted when the pointer leaves the window.
inline constexpr uint32_t WM_MOUSELEAVE = 0x02A3;
// First number free for a program's private messages.
inline constexpr uint32_t WM_APP = 0x8000;

inline constexpr WParam HTCAPTION = 2;
inline constexpr WParam MK_LBUTTON = 0x0001;

struct Message {
  WindowHandle window = nullptr;  // null for a thread message such as WM_QUIT
  uint32_t message = 0;
  WParam wparam = 0;
  LParam lparam = 0;
};

// Packs two signed 16-bit values (x low, y high) as mouse and size messages carry them.
inline constexpr LParam MakeLParam(int low, int high) {
  return static_cast<LParam>((static_cast<uint32_t>(static_cast<uint16_t>(high)) << 16) | static_cast<uint16_t>(low));
}
// The low and high words as signed 16-bit values (a point left of or above the window is negative).
inline constexpr int LParamX(LParam lparam) { return static_cast<int16_t>(lparam & 0xFFFF); }
inline constexpr int LParamY(LParam lparam) { return static_cast<int16_t>((lparam >> 16) & 0xFFFF); }

}  // namespace zel
