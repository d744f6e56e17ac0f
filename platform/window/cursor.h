// The mouse pointer: where it is on the screen and which shape it has over a window. Any thread.
#pragma once

#include "platform/graphics/geometry.h"
#include "platform/window/window_messages.h"

namespace zel {

enum class CursorShape { kArrow, kSizeAll, kHand };

// The pointer position in screen coordinates (headless: where the tests put it; (0, 0) at first).
Point GetCursorPos();

// Sets the pointer shape shown while the pointer is over `window`.
bool SetCursor(WindowHandle window, CursorShape shape);

}  // namespace zel
