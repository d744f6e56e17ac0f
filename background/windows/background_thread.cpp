#include "background/windows/background_thread.h"

#include <optional>

#include "background/windows/gif_window.h"
#include "platform/text/wide_text.h"
#include "platform/window/window.h"

namespace zel {

namespace {

constexpr wchar_t kBackgroundClass[] = L"ZelBackGround";
constexpr uint8_t kOpaque = 255;

}  // namespace

void BackgroundThreadMain(const std::string& gif_path, const std::string& text,
                          const std::shared_ptr<HandOverSlot>& out) {
  RegisterWindowClass(WindowClass{kBackgroundClass, GifWindowProc, CursorShape::kArrow});
  WindowHandle window = CreateWindow(kBackgroundClass, kBackgroundClass,
                                     WS_POPUP | WS_VISIBLE | WS_DISABLED | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                                     WS_EX_NOACTIVATE | WS_EX_LAYERED, Rect{}, nullptr);
  if (!window) {
    PublishWindow(*out, nullptr);
    return;
  }

  GifWindowData data(window);
  data.players.push_back(std::make_unique<CGifPlayer>(&data.host));
  SetWindowUserData(window, &data);
  // Opaque, without a colour key: the player fills only black around the picture, so a white key would cut
  // nothing but the GIF's own white pixels out, and the screen below would show through them.
  SetLayeredWindowAttributes(window, std::nullopt, kOpaque);
  CGifPlayer& player = *data.players.front();
  // A GIF that cannot be played still leaves the window to the host.
  player.LoadGif(Utf8ToWide(gif_path));
  player.SetText(Utf8ToWide(text));
  if (PublishWindow(*out, window)) RunMessageLoop();
  SetWindowUserData(window, nullptr);
}

}  // namespace zel
