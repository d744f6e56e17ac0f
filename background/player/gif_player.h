// Plays one animated GIF in a window: frames decoded one at a time, composed by delay and disposal method, drawn
// with a close button. Created, used and destroyed on the thread that owns the window.
#pragma once

#include <cairo.h>

#include <memory>
#include <optional>
#include <string>

#include "background/adv_info_paras.h"
#include "background/player/gif_decoder.h"
#include "background/player/gif_player_host.h"
#include "background/player/gif_result.h"
#include "background/player/gif_text_format.h"
#include "platform/graphics/drawing.h"

namespace zel {

// Straight (not premultiplied) colour, each part from 0 to 1.
struct RgbaColor {
  double red = 0;
  double green = 0;
  double blue = 0;
  double alpha = 0;
};

class CGifPlayer {
 public:
  // The window timer that drives the animation.
  static constexpr unsigned kAnimationTimer = 1;
  // The animation timer never runs faster: a frame shown shorter than this is shown this long.
  static constexpr unsigned kMinimumDelayMs = 20;
  // How long each frame shows in a file where no frame asks for a delay.
  static constexpr unsigned kUndelayedFileDelayMs = 100;
  // Side of the close button's square at the top right of the window.
  static constexpr int kCloseSize = 16;
  // The close button's image, under the host program's folder.
  static constexpr wchar_t kCloseImage[] = L"res/common/circle_close.png";

  explicit CGifPlayer(GifPlayerHost* host = nullptr);
  ~CGifPlayer();
  CGifPlayer(const CGifPlayer&) = delete;
  CGifPlayer& operator=(const CGifPlayer&) = delete;

  // Loads `path` and starts playing it: its first frame is composed at once, the frames after it at the animation
  // timer's ticks. The window takes the GIF's display size, scaled down (aspect kept) when it would not fit the
  // work area.
  GifResult LoadGif(const std::wstring& path);
  // Composes frames up to the next one that has a delay and arms the animation timer with that delay, unless the
  // loop count has run out; in a file where no frame has a delay, one frame a tick. Called at each tick of the
  // animation timer.
  GifResult AdvanceAnimation();
  // Arms the animation timer again for the frame shown now, unless the animation has ended: for a player whose
  // window starts showing it while another player's timer ran.
  void ResumeAnimation();
  // Draws the composition and the close button into the window; recreates lost drawing surfaces.
  GifResult Render();
  // (Re)creates the window's drawing surface and a fresh composition.
  GifResult CreateDeviceResources();
  // Gives the drawing surface a new size (the window's client area changed).
  GifResult ResizeTarget(PixelSize size);
  // The part of the window's client area that drawing the composition would change since the last call: what the
  // frames composed since then touched, stretched as Render draws it. Empty when nothing changed.
  Rect TakeChangedArea();

  AdvInfoParas GetAdvert() const { return advert_; }
  void SetAdvert(AdvInfoParas advert) { advert_ = std::move(advert); }
  const std::wstring& text() const { return text_; }
  void SetText(std::wstring text) { text_ = std::move(text); }
  // Null until the drawing resources exist.
  const GifTextFormat* text_format() const { return text_format_.get(); }

  const std::wstring& file_path() const { return file_path_; }
  // The GIF's logical screen with the frames composed so far; null before a GIF is loaded.
  cairo_surface_t* composition() const { return composition_.get(); }
  unsigned frame_count() const { return frame_count_; }
  unsigned next_frame() const { return next_frame_; }
  unsigned loop_number() const { return loop_number_; }
  PixelSize display_size() const { return display_size_; }

 private:
  void ReadGlobalMetadata();
  std::optional<RgbaColor> ReadBackgroundColor() const;
  // Decodes frame `index` into the frame surface and describes it in `info`.
  GifResult ReadFrame(unsigned index, GifFrameInfo& info);
  GifResult DisposeCurrentFrame();
  // Draws the frame read last, described by `info`, over the composition.
  GifResult OverlayNextFrame(const GifFrameInfo& info);
  GifResult ComposeNextFrame();
  // Whether the frame composed last goes together with the next one.
  bool ComposedWithNextFrame() const;
  GifResult StartFromFirstFrame();
  // The outer size of the window, which fits the work area.
  PixelSize WindowSize() const;
  void ArmAnimationTimer();
  GifResult RecreateTarget();
  GifResult ReplaceTarget(PixelSize size);
  void LoadCloseImage();
  void NoteChanged(const Rect& area);
  // The frame drawn last, on the logical screen.
  Rect FrameArea() const;

  GifPlayerHost* host_;
  SurfacePtr target_;       // what the window shows
  SurfacePtr composition_;  // the logical screen
  SurfacePtr frame_;        // the frame decoded last
  SurfacePtr close_image_;  // loaded at the first draw that finds it
  SurfacePtr saved_;        // composition kept for "restore to previous"
  RgbaColor background_;
  std::unique_ptr<GifTextFormat> text_format_;
  std::unique_ptr<GifDecoder> decoder_;
  std::wstring file_path_;
  unsigned next_frame_ = 0;
  uint16_t loop_total_ = 0;
  unsigned loop_number_ = 0;
  bool has_loop_count_ = false;
  unsigned frame_count_ = 0;
  unsigned disposal_ = 0;  // of the frame drawn last: 0 undefined, 1 none, 2 background, 3 previous
  unsigned delay_ms_ = 0;  // of the frame drawn last
  PixelSize logical_size_;
  PixelSize display_size_;
  double frame_left_ = 0;
  double frame_top_ = 0;
  double frame_width_ = 0;
  double frame_height_ = 0;
  Rect changed_;  // of the composition, since TakeChangedArea
  std::wstring text_;
  AdvInfoParas advert_;
};

}  // namespace zel
