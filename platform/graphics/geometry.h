// Points, sizes and rectangles in whole pixels, shared by windows and drawing. Any thread.
#pragma once

namespace zel {

struct Point {
  int x = 0;
  int y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
  int width = 0;
  int height = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

// Edges as the window system gives them: right and bottom lie one past the last pixel.
struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool IsEmpty() const { return right <= left || bottom <= top; }
  // Half-open: the right and bottom edges are outside.
  bool Contains(Point point) const { return point.x >= left && point.x < right && point.y >= top && point.y < bottom; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace zel
