/*
 * Entry points of the plug-in: a class object for the GIF manager, functions that start the banner
 * or background window on its own thread and return its handle, and a check that reports why a GIF
 * would not play. The window and check functions catch every exception themselves.
 */
#include "background/include/back_ground_exports.h"

#include <cwchar>
#include <new>
#include <string>

#include "background/player/gif_decoder.h"
#include "background/plugin/c_gif_manager.h"
#include "background/windows/background_thread.h"
#include "background/windows/banner_thread.h"
#include "background/windows/window_hand_over.h"
#include "platform/text/wide_text.h"

namespace zel {

extern "C" {

int32_t Init() { return 0; }

int32_t Release() { return 0; }

HRESULT GetClassObject(IUnknown** out, const wchar_t* class_id) {
  // Fails, writing nothing, on a null out pointer, one already holding an object, or a class id
  // other than the GIF player's.
  if (!out || *out || !class_id || std::wcscmp(class_id, kGifPlayerClassId) != 0) return E_FAIL;
  auto* manager = new (std::nothrow) CGifManager();
  if (!manager) {
    *out = nullptr;
    return E_FAIL;
  }
  *out = manager;
  // Counts the reference handed to the caller through *out.
  manager->AddRef();
  return S_OK;
}

}  // extern "C"

// Nothing may leave an export: a thread that cannot be started, or no memory for the copies, gives no window.
WindowHandle GetGifPlayerHwnd(std::vector<AdvInfoParas> adverts, WindowHandle parent) {
  try {
    return StartWindowThread([adverts = std::move(adverts), parent](const std::shared_ptr<HandOverSlot>& out) mutable {
      BannerThreadMain(std::move(adverts), parent, out);
    });
  } catch (...) {
    return nullptr;
  }
}

WindowHandle GetBackGroundHwnd(const char* gif_path, const char* text) {
  try {
    // Both texts are copied before the thread starts; a null pointer becomes an empty string.
    return StartWindowThread([gif_path = std::string(gif_path ? gif_path : ""),
                              text = std::string(text ? text : "")](const std::shared_ptr<HandOverSlot>& out) {
      BackgroundThreadMain(gif_path, text, out);
    });
  } catch (...) {
    return nullptr;
  }
}

std::string WhyGifWouldNotPlay(const char* gif_path) {
  try {
    std::unique_ptr<GifDecoder> decoder;
    std::string reason;
    // Only the reason that Open fills in is kept; the decoder and Open's result are dropped.
    GifDecoder::Open(Utf8ToWide(gif_path ? gif_path : ""), decoder, &reason);
    return reason;
  } catch (...) {
    // A throw while converting the path or opening the file ends as this fixed reason.
    return "unreadable";
  }
}

}  // namespace zel
