#include <cstdlib>

#include "platform/window/display_backend.h"
#include "platform/window/thread_queue.h"

namespace zel {

namespace {

constexpr Rect kHeadlessScreen{0, 0, 1920, 1080};

std::mutex pointer_mutex;

// Windows live in memory only: their surfaces are what tests read.
class HeadlessBackend final : public DisplayBackend {
 public:
  HeadlessBackend(bool interactive, bool stands_in) : interactive_(interactive), stands_in_(stands_in) {}

  bool Interactive() const override { return interactive_; }
  bool StandsInForFailedDisplay() const override { return stands_in_; }
  int EventDescriptor() const override { return -1; }
  bool TranslateEvents(ThreadQueue&, bool) override { return false; }
  void CreateNativeWindow(WindowRecord&) override {}
  void DestroyNativeWindow(WindowRecord&) override {}
  void ApplyState(WindowRecord&, const WindowState&) override {}
  SurfacePtr CreateSurface(Size size) override { return CreateBitmap(size.width, size.height); }
  void Present(WindowRecord&, const Rect&) override {}
  void WaitForPresent(WindowRecord&) override {}
  void Disconnect() override {}

  Point CursorPos() override {
    std::unique_lock<std::mutex> lock;
    return HeadlessPointerState(lock).position;
  }

  bool CursorOver(WindowRecord& record) override {
    const Rect place = record.Snapshot().rect;
    const Point cursor = CursorPos();
    return cursor.x >= place.left && cursor.x <= place.right && cursor.y >= place.top && cursor.y <= place.bottom;
  }

  bool LeftButtonDown() override {
    std::unique_lock<std::mutex> lock;
    return HeadlessPointerState(lock).button_down;
  }

  Rect ScreenRect() override { return kHeadlessScreen; }

 private:
  bool interactive_;
  bool stands_in_;
};

}  // namespace

HeadlessPointer& HeadlessPointerState(std::unique_lock<std::mutex>& lock) {
  static HeadlessPointer pointer;
  lock = std::unique_lock(pointer_mutex);
  return pointer;
}

std::unique_ptr<DisplayBackend> CreateHeadlessBackend(bool interactive, bool stands_in) {
  return std::make_unique<HeadlessBackend>(interactive, stands_in);
}

}  // namespace zel
