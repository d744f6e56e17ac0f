// Test aids for windows: choosing the display, driving the headless display's mouse, waiting until a
// thread's loop has nothing left to do and reading what a window drew. Tests only; any thread.
#pragma once

#include <cairo.h>

#include <chrono>
#include <string>

#include "platform/graphics/drawing.h"
#include "platform/graphics/geometry.h"
#include "platform/window/cursor.h"
#include "platform/window/message_loop.h"
#include "platform/window/window_messages.h"

namespace zel {

// The display that threads use when they make their first window from now on: the headless one,
// or the X11 display of that name (":5"). Without a call, DISPLAY decides.
void UseHeadlessDisplayForTesting();
void UseX11DisplayForTesting(const std::string& display_name);

// Headless display: the pointer moves to `screen_point` (and may press or release the left button
// there), and the window under it gets the messages a real display would give: WM_MOUSEMOVE,
// WM_LBUTTONDOWN, WM_LBUTTONUP, WM_MOUSELEAVE, or the moves of a window drag. While the button is
// down, the window it was pressed on gets the mouse messages. Messages are posted to the window's
// thread; disabled windows get none. A press meant to start a window drag (WM_NCLBUTTONDOWN) needs
// WaitUntilIdle before the release, as the drag starts only while the button is still down.
enum class MouseAction { kMove, kPress, kRelease };
void SimulateMouse(MouseAction action, Point screen_point);

// Headless display: moves the pointer without any message.
void SetCursorPosForTesting(Point screen_point);

// Blocks until `thread` waits in GetMessage with nothing posted, to paint or due; false at the timeout.
bool WaitUntilIdle(ThreadId thread, std::chrono::milliseconds timeout);

// The pointer shape set for the window (SetCursor or its class), kArrow when it is gone.
CursorShape WindowCursorForTesting(WindowHandle window);

// A copy of the window's pixels (null when it is gone), and the same written as a PNG file. Safe from
// any thread while the owner is idle (WaitUntilIdle) or from the owner thread.
SurfacePtr CopyWindowPixels(WindowHandle window);
bool SaveWindowPng(WindowHandle window, const std::wstring& path);

// Replaces the window's surface as a lost display would (the old one is finished) and invalidates it.
// Owner thread only.
bool DiscardWindowSurfaceForTesting(WindowHandle window);

}  // namespace zel
