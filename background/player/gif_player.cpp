/*
 * Plays an animated GIF into a window through a `GifPlayerHost`, which supplies the window's
 * sizes, drawing surface, timer and repaints. LoadGif opens a GifDecoder, derives the display
 * size, loop count and background from the screen data, sizes the window and composes frame 0.
 * Each later tick of `kAnimationTimer` goes to AdvanceAnimation: it reads the next frame, applies
 * the shown frame's disposal to `composition_` (logical-screen size), overlays the new frame and
 * collects the changed area in `changed_`. Render stretches `composition_` into the client area
 * beside a close button. `next_frame_`, `disposal_`, `saved_` and `loop_number_` carry the
 * animation from one tick to the next.
 */
#include "background/player/gif_player.h"

#include <algorithm>

#include "background/player/pixel_drawing.h"
#include "platform/app/program_folder.h"
#include "platform/text/wide_text.h"

namespace zel {

namespace {

// The GIF disposal methods; a value above 3 reaches the default case of DisposeCurrentFrame and
// gives kBadDisposal.
enum Disposal : unsigned { kUndefined = 0, kKeep = 1, kRestoreBackground = 2, kRestorePrevious = 3 };

// The system's default metrics (96 DPI) of an overlapped window with caption, system menu, sizing frame,
// minimise and maximise boxes and a menu bar: the window keeps the outer size such a window would need for the
// GIF's display size.
constexpr int kSizingFrame = 8;
constexpr int kCaptionHeight = 23;
constexpr int kMenuBarHeight = 20;

// Where the composition goes in the client area: below the close button's row, left of its column.
Rect PictureArea(PixelSize client) {
  // With a client of 400 × 300 the picture spans x 0 to 400 − kCloseSize and y kCloseSize to 300;
  // the close button takes the top-right square of side kCloseSize.
  return Rect{0, CGifPlayer::kCloseSize, client.width - CGifPlayer::kCloseSize, client.height};
}

PixelSize OverlappedWindowSize(PixelSize client) {
  // For a 320 × 240 client: 320 + 16 = 336 wide, 240 + 23 + 20 + 16 = 299 high.
  return {client.width + 2 * kSizingFrame, client.height + kCaptionHeight + kMenuBarHeight + 2 * kSizingFrame};
}

// `display` scaled down, aspect kept, until the window around it fits `work_area`.
PixelSize FitDisplay(PixelSize display, PixelSize work_area) {
  // Example: display 2000 × 1000 in a 1920 × 1080 work area gives outer 2016 × 1059, too wide; the
  // frame alone is 16 × 59, so scale = min(1904 / 2000, 1021 / 1000) = 0.952 and the result is
  // 1904 × 952, whose window is 1920 × 1011.
  const PixelSize outer = OverlappedWindowSize(display);
  if (outer.width <= work_area.width && outer.height <= work_area.height) return display;
  // An empty display is returned as it is, which also keeps the divisions below from dividing by
  // zero.
  if (display.width <= 0 || display.height <= 0) return display;
  const PixelSize frame = OverlappedWindowSize(PixelSize{});
  const double scale = std::min(static_cast<double>(work_area.width - frame.width) / display.width,
                                static_cast<double>(work_area.height - frame.height) / display.height);
  // A work area smaller than the frame gives a negative scale; each side then stays at 1.
  return {std::max(1, static_cast<int>(display.width * scale)), std::max(1, static_cast<int>(display.height * scale))};
}

SurfacePtr NewImage(PixelSize size) {
  return SurfacePtr(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size.width, size.height));
}

// Any cairo error other than these two becomes kDrawFailed.
GifResult ResultOf(cairo_status_t status) {
  switch (status) {
    case CAIRO_STATUS_SUCCESS:
      return GifResult::kOk;
    case CAIRO_STATUS_NO_MEMORY:
      return GifResult::kOutOfMemory;
    case CAIRO_STATUS_INVALID_SIZE:
      return GifResult::kTooLarge;
    default:
      return GifResult::kDrawFailed;
  }
}

GifResult SurfaceResult(cairo_surface_t* surface) {
  return surface ? ResultOf(cairo_surface_status(surface)) : GifResult::kNoTarget;
}

// Ends drawing with `cr` and reports how it went.
GifResult Finish(cairo_t* cr) {
  GifResult result = ResultOf(cairo_status(cr));
  cairo_destroy(cr);
  return result;
}

// SOURCE replaces the pixels, alpha included, instead of blending over them; save and restore keep
// the caller's operator, while a clip set before the call still limits the paint.
void Fill(cairo_t* cr, const RgbaColor& color) {
  cairo_save(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_rgba(cr, color.red, color.green, color.blue, color.alpha);
  cairo_paint(cr);
  cairo_restore(cr);
}

}  // namespace

CGifPlayer::CGifPlayer(GifPlayerHost* host) : host_(host) {}

CGifPlayer::~CGifPlayer() = default;

// Loop state and the saved surface are reset before opening, so a failed open leaves no decoder
// and nothing from the previous file; the target and composition are replaced later in
// CreateDeviceResources.
GifResult CGifPlayer::LoadGif(const std::wstring& path) {
  file_path_ = path;
  next_frame_ = 0;
  disposal_ = kKeep;
  loop_number_ = 0;
  has_loop_count_ = false;
  saved_.reset();
  decoder_.reset();
  GifResult result = GifDecoder::Open(path, decoder_);
  if (result != GifResult::kOk) return result;
  ReadGlobalMetadata();
  // The host is checked only here because ReadGlobalMetadata needs none; WindowSize and everything
  // after it use `host_`.
  if (!host_) return GifResult::kNoWindow;
  host_->ResizeWindow(WindowSize());
  return StartFromFirstFrame();
}

PixelSize CGifPlayer::WindowSize() const {
  return OverlappedWindowSize(FitDisplay(display_size_, host_->WorkAreaSize()));
}

// Only the first frame before the window is shown: frames without delay that follow it are composed at the first
// tick, however many there are.
GifResult CGifPlayer::StartFromFirstFrame() {
  GifResult result = CreateDeviceResources();
  if (result == GifResult::kOk && frame_count_ > 0) {
    // The old timer is stopped before composing; the timer is armed only when frame 0 composed,
    // but the window is invalidated either way.
    host_->KillTimer(kAnimationTimer);
    result = ComposeNextFrame();
    if (result == GifResult::kOk) ArmAnimationTimer();
    host_->Invalidate();
  }
  return result;
}

void CGifPlayer::ReadGlobalMetadata() {
  const GifScreen& screen = decoder_->screen();
  frame_count_ = decoder_->frame_count();
  background_ = ReadBackgroundColor().value_or(RgbaColor());
  logical_size_ = {screen.width, screen.height};
  display_size_ = logical_size_;
  // The ratio is (aspect + 15) / 64: byte 113 gives 2, so a 200-pixel-high screen shows 100 high;
  // byte 17 gives 0.5 and halves the width; byte 49 gives 1 and changes nothing.
  if (screen.pixel_aspect != 0) {
    const float ratio = (screen.pixel_aspect + 15.f) / 64.f;
    if (ratio > 1) {
      display_size_.height = static_cast<int>(static_cast<float>(logical_size_.height) / ratio);
    } else {
      display_size_.width = static_cast<int>(static_cast<float>(logical_size_.width) * ratio);
    }
  }
  loop_total_ = 0;
  if (screen.loop_extension) {
    const std::vector<uint8_t>& data = *screen.loop_extension;
    // Sub-block of size > 0 with id 1, then the count in little-endian order.
    if (data.size() >= 4 && data[0] != 0 && data[1] == 1) loop_total_ = static_cast<uint16_t>(data[2] | data[3] << 8);
  }
  has_loop_count_ = loop_total_ != 0;
}

std::optional<RgbaColor> CGifPlayer::ReadBackgroundColor() const {
  const GifScreen& screen = decoder_->screen();
  // No global table, or an index past it, yields nullopt, and ReadGlobalMetadata then uses a
  // default RgbaColor.
  if (!screen.has_global_colors || screen.background_index >= screen.global_colors.size()) return std::nullopt;
  const GifColor& color = screen.global_colors[screen.background_index];
  return RgbaColor{color.red / 255.0, color.green / 255.0, color.blue / 255.0, 1.0};
}

GifResult CGifPlayer::ReplaceTarget(PixelSize size) {
  SurfacePtr target(host_->CreateTargetSurface(size));
  GifResult result = SurfaceResult(target.get());
  // On failure the previous target stays in place.
  if (result == GifResult::kOk) target_ = std::move(target);
  return result;
}

GifResult CGifPlayer::CreateDeviceResources() {
  if (!host_) return GifResult::kNoWindow;
  std::optional<PixelSize> client = host_->ClientSize();
  if (!client) return GifResult::kNoWindow;
  GifResult result = ReplaceTarget(*client);
  if (result != GifResult::kOk) return result;
  composition_ = NewImage(logical_size_);
  result = SurfaceResult(composition_.get());
  if (result != GifResult::kOk) {
    composition_.reset();
    return result;
  }
  // The whole logical screen counts as changed so that the first repaint covers all of it.
  NoteChanged(Rect{0, 0, logical_size_.width, logical_size_.height});
  // Made once and kept across later targets.
  if (!text_format_) text_format_ = std::make_unique<GifTextFormat>();
  return GifResult::kOk;
}

GifResult CGifPlayer::ResizeTarget(PixelSize size) {
  if (!target_ || !host_) return GifResult::kNoTarget;
  return ReplaceTarget(size);
}

void CGifPlayer::NoteChanged(const Rect& area) { changed_ = Bounds(changed_, area); }

Rect CGifPlayer::FrameArea() const {
  const int left = static_cast<int>(frame_left_);
  const int top = static_cast<int>(frame_top_);
  return Rect{left, top, left + static_cast<int>(frame_width_), top + static_cast<int>(frame_height_)};
}

Rect CGifPlayer::TakeChangedArea() {
  // `changed_` is cleared even when no client size is known, so that area is not reported later.
  const Rect changed = Intersection(changed_, Rect{0, 0, logical_size_.width, logical_size_.height});
  changed_ = Rect{};
  std::optional<PixelSize> client = host_ ? host_->ClientSize() : std::nullopt;
  if (changed.IsEmpty() || !client) return Rect{};
  return StretchedArea(Size{logical_size_.width, logical_size_.height}, changed, PictureArea(*client));
}

GifResult CGifPlayer::ReadFrame(unsigned index, GifFrameInfo& info) {
  if (!decoder_) return GifResult::kBadImage;
  GifResult result = decoder_->SeekFrame(index, info);
  if (result != GifResult::kOk) return result;
  // Only what lies on the logical screen is kept.
  const PixelSize size{std::clamp(logical_size_.width - info.left, 0, int{info.width}),
                       std::clamp(logical_size_.height - info.top, 0, int{info.height})};
  // The frame surface is reused while its size matches, so frames of one size allocate nothing.
  if (!frame_ || cairo_image_surface_get_width(frame_.get()) != size.width ||
      cairo_image_surface_get_height(frame_.get()) != size.height) {
    frame_ = NewImage(size);
    result = SurfaceResult(frame_.get());
    if (result != GifResult::kOk) {
      frame_.reset();
      return result;
    }
  }
  // Flushing before writing straight into the surface's memory and marking it dirty afterwards
  // keeps cairo's view of the pixels in step with what DecodePixels wrote.
  cairo_surface_flush(frame_.get());
  result = decoder_->DecodePixels(cairo_image_surface_get_data(frame_.get()),
                                  cairo_image_surface_get_stride(frame_.get()), size.width, size.height);
  cairo_surface_mark_dirty(frame_.get());
  return result;
}

GifResult CGifPlayer::DisposeCurrentFrame() {
  // `disposal_` belongs to the frame still shown; it is applied just before the next frame is
  // drawn over it.
  switch (disposal_) {
    case kUndefined:
    case kKeep:
      return GifResult::kOk;
    case kRestoreBackground: {
      cairo_t* cr = cairo_create(composition_.get());
      // Only the shown frame's rectangle is refilled with the background.
      cairo_rectangle(cr, frame_left_, frame_top_, frame_width_, frame_height_);
      cairo_clip(cr);
      Fill(cr, background_);
      NoteChanged(FrameArea());
      return Finish(cr);
    }
    case kRestorePrevious: {
      if (!saved_) return GifResult::kNoSavedFrame;
      cairo_t* cr = cairo_create(composition_.get());
      cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
      cairo_set_source_surface(cr, saved_.get(), 0, 0);
      cairo_paint(cr);
      NoteChanged(Rect{0, 0, logical_size_.width, logical_size_.height});
      return Finish(cr);
    }
    default:
      return GifResult::kBadDisposal;
  }
}

GifResult CGifPlayer::OverlayNextFrame(const GifFrameInfo& info) {
  frame_left_ = info.left;
  frame_top_ = info.top;
  frame_width_ = info.width;
  frame_height_ = info.height;
  // Delays are in hundredths of a second: 5 becomes 50 ms; a frame without a control extension
  // gets 0 ms and kUndefined, which DisposeCurrentFrame treats as keep.
  delay_ms_ = info.delay_centiseconds.value_or(0) * 10u;
  disposal_ = info.disposal.value_or(kUndefined);
  GifResult result = GifResult::kOk;
  // A new loop starts on the background, and that is what a first frame that restores the previous one restores.
  if (next_frame_ == 0) {
    cairo_t* clear = cairo_create(composition_.get());
    Fill(clear, background_);
    NoteChanged(Rect{0, 0, logical_size_.width, logical_size_.height});
    result = Finish(clear);
    if (result != GifResult::kOk) return result;
    // `loop_number_` counts loop starts, so during the first loop it is 1.
    ++loop_number_;
  }
  // The composition is copied before this frame is drawn so that its disposal can bring it back;
  // `saved_` is allocated once per file at the logical size.
  if (disposal_ == kRestorePrevious) {
    if (!saved_) {
      saved_ = NewImage(logical_size_);
      result = SurfaceResult(saved_.get());
      if (result != GifResult::kOk) {
        saved_.reset();
        return result;
      }
    }
    cairo_t* copy = cairo_create(saved_.get());
    cairo_set_operator(copy, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(copy, composition_.get(), 0, 0);
    cairo_paint(copy);
    result = Finish(copy);
    if (result != GifResult::kOk) return result;
  }
  const Point at{static_cast<int>(frame_left_), static_cast<int>(frame_top_)};
  if (!OverlayFrame(frame_.get(), composition_.get(), at)) return GifResult::kDrawFailed;
  NoteChanged(FrameArea());
  // At the last frame this wraps to 0, which makes the next compose start a new loop on the
  // background.
  next_frame_ = (next_frame_ + 1) % frame_count_;
  return GifResult::kOk;
}

// The next frame is read before the one shown is disposed of: a frame that cannot be read leaves the last good picture.
GifResult CGifPlayer::ComposeNextFrame() {
  GifFrameInfo next;
  GifResult result = ReadFrame(next_frame_, next);
  if (result == GifResult::kOk) result = DisposeCurrentFrame();
  return result == GifResult::kOk ? OverlayNextFrame(next) : result;
}

// A file without any delay would otherwise compose its whole loop at every tick.
bool CGifPlayer::ComposedWithNextFrame() const {
  // Composing stops at the wrap to frame 0, so each loop start passes through ArmAnimationTimer
  // and its loop count.
  return delay_ms_ == 0 && next_frame_ != 0 && decoder_ && decoder_->any_frame_delayed();
}

GifResult CGifPlayer::AdvanceAnimation() {
  if (!host_ || !target_ || !composition_) return GifResult::kOk;
  host_->KillTimer(kAnimationTimer);
  GifResult result = ComposeNextFrame();
  while (result == GifResult::kOk && ComposedWithNextFrame()) result = ComposeNextFrame();
  // A frame that failed would fail again at every tick: the animation stays where it is.
  if (result != GifResult::kOk) return result;
  ArmAnimationTimer();
  return GifResult::kOk;
}

void CGifPlayer::ResumeAnimation() {
  if (!host_ || !target_ || !composition_) return;
  host_->KillTimer(kAnimationTimer);
  ArmAnimationTimer();
}

void CGifPlayer::ArmAnimationTimer() {
  // With a count of 2, loops 1 to 3 play; when the third wraps to frame 0, `loop_number_` is 3 = 2
  // + 1 and no timer is set, so the file plays count + 1 times. One frame never needs a timer.
  const bool loops_done = has_loop_count_ && next_frame_ == 0 && loop_number_ == loop_total_ + 1u;
  if (loops_done || frame_count_ <= 1) return;
  const bool undelayed_file = decoder_ && !decoder_->any_frame_delayed();
  // A file with no delay anywhere ticks at kUndelayedFileDelayMs; otherwise a frame's delay is
  // raised to at least kMinimumDelayMs.
  host_->SetTimer(kAnimationTimer, undelayed_file ? kUndelayedFileDelayMs : std::max(delay_ms_, kMinimumDelayMs));
}

void CGifPlayer::LoadCloseImage() {
  const std::string path = WideToUtf8(ProgramFolder() + kCloseImage);
  SurfacePtr image(cairo_image_surface_create_from_png(path.c_str()));
  // On failure cairo returns an error surface, which SurfacePtr releases; `close_image_` stays
  // null and the next Render tries again.
  if (cairo_surface_status(image.get()) == CAIRO_STATUS_SUCCESS) close_image_ = std::move(image);
}

GifResult CGifPlayer::Render() {
  if (!host_ || !target_ || !composition_) return GifResult::kOk;
  const bool had_close_image = close_image_ != nullptr;
  // The image is looked for before the occlusion check, so it may be ready by the first visible
  // repaint.
  if (!had_close_image) LoadCloseImage();
  if (host_->IsOccluded()) return GifResult::kOk;
  std::optional<PixelSize> client = host_->ClientSize();
  if (!client) return GifResult::kNoWindow;
  // The composition and the close button each over black, and black around them.
  const int width = client->width;
  const int height = client->height;
  const Rect picture = PictureArea(*client);
  const Rect close_button{width - kCloseSize, 0, width, kCloseSize};
  cairo_surface_t* target = target_.get();
  // The four areas are drawn in order and the first failure stops the rest: the strip left of the
  // button, the column right of the picture, the picture and the button.
  const bool drawn =
      FillBlack(target, Rect{0, 0, close_button.left, close_button.bottom}) &&
      FillBlack(target, Rect{picture.right, picture.top, width, height}) &&
      StretchOverBlack(composition_.get(), target, picture) &&
      (close_image_ ? StretchOverBlack(close_image_.get(), target, close_button) : FillBlack(target, close_button));
  // The window took its surface back (its display went away, for example).
  if (!drawn) return RecreateTarget();
  // The window may show only what the frames changed: the button that just appeared must be shown too.
  if (!had_close_image && close_image_) host_->Invalidate();
  return GifResult::kOk;
}

GifResult CGifPlayer::RecreateTarget() {
  // The decoder is kept; starting again at frame 0 makes SeekFrame restart the file, since that
  // frame lies behind.
  target_.reset();
  composition_.reset();
  saved_.reset();
  next_frame_ = 0;
  disposal_ = kKeep;
  loop_number_ = 0;
  return StartFromFirstFrame();
}

}  // namespace zel
