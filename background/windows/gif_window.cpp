#include "background/windows/gif_window.h"

#include <mutex>
#include <set>
#include <string>

#include "platform/window/cursor.h"
#include "platform/window/window.h"

namespace zel {

namespace {

// Impression keys already reported, for the life of the process and for every banner.
class ReportedImpressions {
 public:
  // True the first time a key is seen.
  bool Add(const std::wstring& key) {
    std::lock_guard lock(mutex_);
    return keys_.insert(key).second;
  }

 private:
  std::mutex mutex_;
  std::set<std::wstring> keys_;
};

ReportedImpressions& Impressions() {
  static auto* impressions = new ReportedImpressions;
  return *impressions;
}

// The callback gets a copy of the record, so the host may keep it.
void InvokeAdvertCallback(const CGifPlayer& player, AdvertEvent event) {
  AdvInfoParas advert = player.GetAdvert();
  if (advert.callback) advert.callback(advert, event);
}

void Rotate(WindowHandle window, GifWindowData& data) {
  const CGifPlayer& leaving = *data.players[data.current];
  if (Impressions().Add(leaving.GetAdvert().impression_key)) InvokeAdvertCallback(leaving, kAdvertImpression);
  data.current = (data.current + 1) % data.players.size();
  // The advert now current shows at once and animates on its own timing, also when the one before had stopped
  // its timer (a single frame, or its loops played out).
  data.players[data.current]->ResumeAnimation();
  InvalidateWindow(window);
}

}  // namespace

bool IsOnCloseButton(WindowHandle window, LParam lparam) {
  const Rect client = GetClientRect(window);
  const int x = LParamX(lparam);
  const int y = LParamY(lparam);
  return x >= client.right - CGifPlayer::kCloseSize && x <= client.right && y >= client.top &&
         y <= client.top + CGifPlayer::kCloseSize;
}

bool IsOutsideClickArea(WindowHandle window, LParam lparam) {
  const Rect client = GetClientRect(window);
  const int width = client.Width();
  const int height = client.Height();
  const int x = LParamX(lparam);
  const int y = LParamY(lparam);
  const bool inside = x >= client.left + width / 4 && x <= client.right - width / 4 && y >= client.top + height / 3 &&
                      y <= client.bottom - height / 4;
  return !inside;
}

LResult GifWindowProc(WindowHandle window, uint32_t message, WParam wparam, LParam lparam) {
  auto* data = static_cast<GifWindowData*>(GetWindowUserData(window));
  if (!data || data->players.empty()) return 1;
  // The thread's one window is gone: nothing is left for the thread to run for.
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  if (data->closed) {
    // A closed banner that the host shows again would otherwise be asked to paint without end; closed from outside
    // too, it goes.
    if (message == WM_PAINT || message == WM_CLOSE) DefWindowProc(window, message, wparam, lparam);
    return 1;
  }
  CGifPlayer& current = *data->players[data->current];
  switch (message) {
    case WM_SIZE:
      for (auto& player : data->players) player->ResizeTarget(PixelSize{LParamX(lparam), LParamY(lparam)});
      break;
    case WM_PAINT: {
      cairo_t* context = BeginPaint(window);
      current.Render();
      EndPaint(window, context);
      break;
    }
    case WM_TIMER:
      // Animation and rotation wait while the pointer rests on the window.
      if (IsCursorOverWindow(window)) break;
      if (wparam == kRotationTimer) {
        Rotate(window, *data);
      } else if (wparam == CGifPlayer::kAnimationTimer) {
        current.AdvanceAnimation();
        // Only what the frames changed: the display then has that much less to take and to cut out.
        InvalidateWindowRect(window, current.TakeChangedArea());
      }
      break;
    case WM_MOUSEMOVE:
      if (IsOnCloseButton(window, lparam)) {
        SetCursor(window, CursorShape::kArrow);
      } else if (IsOutsideClickArea(window, lparam)) {
        SetCursor(window, CursorShape::kSizeAll);
      } else {
        SetCursor(window, CursorShape::kHand);
      }
      return 1;
    case WM_LBUTTONDOWN:
      if (IsOnCloseButton(window, lparam)) break;
      if (IsOutsideClickArea(window, lparam)) {
        PostMessage(window, WM_NCLBUTTONDOWN, HTCAPTION, lparam);
      } else {
        InvokeAdvertCallback(current, kAdvertClicked);
      }
      break;
    case WM_LBUTTONUP:
      if (IsOnCloseButton(window, lparam)) {
        data->closed = true;
        ShowWindow(window, ShowCommand::kHide);
        InvokeAdvertCallback(current, kAdvertClosed);
      }
      break;
    case WM_CLOSE:
      // A close from outside (a window manager's close button) is the close square's, and then the window goes (the
      // default handling destroys it).
      data->closed = true;
      ShowWindow(window, ShowCommand::kHide);
      InvokeAdvertCallback(current, kAdvertClosed);
      break;
    default:
      break;
  }
  return DefWindowProc(window, message, wparam, lparam);
}

}  // namespace zel
