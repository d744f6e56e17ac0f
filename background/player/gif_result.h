// Results of the GIF player's steps: 0 on success, a negative code on failure. Any thread.
#pragma once

#include <cstdint>

namespace zel {

enum class GifResult : int32_t {
  kOk = 0,
  kFileNotReadable = -1,  // missing or unreadable file
  kBadImage = -2,         // not a GIF, malformed or truncated, or a frame that does not decode
  kTooLarge = -3,         // logical screen or frame beyond what the player composes
  kNoWindow = -4,         // no window, or it has no client area
  kNoTarget = -5,         // the window gave no surface to draw into
  kNoSavedFrame = -6,     // "restore to previous" without a saved composition
  kBadDisposal = -7,      // a reserved disposal method
  kOutOfMemory = -8,
  kDrawFailed = -9,
};

}  // namespace zel
