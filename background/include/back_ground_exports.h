// The banner plug-in's exports, as its host declares them: the plug-in functions under their plain names and the
// two window functions under their C++ names, since they take standard-library types. The host's thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "background/adv_info_paras.h"
#include "platform/com/unknown.h"
#include "platform/window/window_messages.h"

namespace zel {

// Compared as text, exactly.
inline constexpr wchar_t kGifPlayerClassId[] = L"{gifplayer}";

extern "C" {

// Both do nothing; always 0.
int32_t Init();
int32_t Release();

// Creates the class object (an IGifManager holding one reference for the caller). E_FAIL for a null `out`, an
// `out` that already holds an object, a missing or different class identifier, or no memory.
HRESULT GetClassObject(IUnknown** out, const wchar_t* class_id);

}  // extern "C"

// Each starts a thread that makes and owns one window and returns once the window is ready: the banner (hidden;
// the host shows and places it) rotating `adverts`, owned by `parent`; or the background window (visible from the
// start) playing the GIF at `gif_path`. Null when no window came of it. Both texts are UTF-8; null reads as empty.
WindowHandle GetGifPlayerHwnd(std::vector<AdvInfoParas> adverts, WindowHandle parent);
WindowHandle GetBackGroundHwnd(const char* gif_path, const char* text);

// Why the GIF at `gif_path` (UTF-8) would not play, by the rule the windows' players follow: "missing",
// "unreadable", "not a regular file", "not a GIF", "too large", "truncated" or "damaged"; empty when it would. It
// reads no more than the file's header and block sizes.
std::string WhyGifWouldNotPlay(const char* gif_path);

// The exported names of the two window functions and of the check, for a host that looks them up at run time.
inline constexpr char kGetGifPlayerHwndSymbol[] =
    "_ZN3zel16GetGifPlayerHwndESt6vectorINS_12AdvInfoParasESaIS1_EEPNS_15WindowHandleTagE";
inline constexpr char kGetBackGroundHwndSymbol[] = "_ZN3zel17GetBackGroundHwndEPKcS1_";
inline constexpr char kWhyGifWouldNotPlaySymbol[] = "_ZN3zel18WhyGifWouldNotPlayB5cxx11EPKc";

}  // namespace zel
