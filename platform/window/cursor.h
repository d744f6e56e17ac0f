// The mouse pointer: whether it is over a window and which shape it has there. Any thread.
#pragma once

#include "platform/window/window_messages.h"

namespace zel {

enum class CursorShape { kArrow, kSizeAll, kHand };

// Whether the pointer is over `window`, its right and bottom edges included. On X11 the window's own pointer events
// tell (inside from entering it until leaving it), so asking costs no round trip to the server. The window's thread.
bool IsCursorOverWindow(WindowHandle window);

// Sets the pointer shape shown while the pointer is over `window`.
bool SetCursor(WindowHandle window, CursorShape shape);

}  // namespace zel
