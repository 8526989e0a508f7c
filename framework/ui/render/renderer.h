#pragma once
// The paint context of one window. Elements paint through it; nothing is
// drawn immediately: every call appends one command (or a few) to the
// display list of the frame being recorded. Outside a frame there is no list
// and drawing records nothing (its counter still counts).
//
// UI thread only. The renderer keeps its own transform and opacity stacks
// and hands the display list absolute values (the composed matrix, the
// product of the opacities).
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "foundation/color.h"
#include "foundation/hash.h"
#include "ui/geometry.h"
#include "ui/render/display_list.h"
#include "ui/render/graphics_device_provider.h"
#include "ui/render/render_backend.h"
#include "ui/render/text_cache.h"
#include "ui/text_measurer.h"
#include "ui/translation_memo.h"

namespace qz::ui {

// Per-operation drawing counters, counted while statistics are enabled.
struct DrawCounters {
  std::uint64_t rects = 0;
  std::uint64_t rounded = 0;
  std::uint64_t lines = 0;
  std::uint64_t dashedLines = 0;
  std::uint64_t images = 0;
  std::uint64_t icons = 0;
  std::uint64_t text = 0;
  std::uint64_t clips = 0;
  std::uint64_t transforms = 0;
  std::uint64_t circles = 0;
  std::uint64_t polygons = 0;
  std::uint64_t patterns = 0;
  // Dashed lines that run horizontally, and their summed length; kept beside
  // the twelve counters above and not part of the total.
  std::uint64_t horizontalDashedLines = 0;
  double horizontalDashedLength = 0.0;

  std::uint64_t Total() const {
    return rects + rounded + lines + dashedLines + images + icons + text + clips + transforms + circles + polygons +
           patterns;
  }
};

// Text counters, kept whether or not statistics are enabled.
struct TextCounters {
  std::uint64_t draws = 0;       // DrawText calls with a text and a box
  std::uint64_t characters = 0;  // their UTF-8 byte lengths
  std::uint64_t paragraphs = 0;  // DrawParagraph calls with a text and a box
  std::uint64_t measures = 0;    // MeasureText calls with a text
  std::uint64_t layoutHits = 0;  // paragraph layout cache
  std::uint64_t layoutMisses = 0;
  std::uint64_t measureHits = 0;  // measurement cache
  std::uint64_t trimLookups = 0;  // elision cache (ElideText)
  std::uint64_t trimHits = 0;
};

// A resolved font of a text role: the style handed to the text measurer,
// the height of one line ("Mg") and, for the monospace role, the average
// advance of a digit (else 0).
struct TextFormat {
  TextStyle style;
  float lineHeight = 0.0f;
  float digitWidth = 0.0f;
};

// One paragraph broken into lines for a box width.
struct ParagraphLayout {
  std::vector<TextLine> lines;
  float height = 0.0f;
};

// True for a polygon of at least three points that never turns both ways
// (collinear points count as convex).
bool IsConvexPolygon(const Point* points, std::size_t count);

// One entry of an audio level summary: the lowest and highest sample value
// and the RMS level, nominally in -1..1.
struct WaveformSample {
  float min = 0.0f;
  float max = 0.0f;
  float rms = 0.0f;
};

// One drawn column of a waveform: its x and width in layout units and its
// levels (min in -1..0, max and rms in 0..1 once summarised).
struct WaveformColumn {
  float x = 0.0f;
  float width = 0.0f;
  float min = 0.0f;
  float max = 0.0f;
  float rms = 0.0f;
};

// The levels of the fractional sample range [from, to) of `samples`: the
// extremes over the samples it touches when it spans at least one sample,
// else the linear interpolation at its middle. Clamped to min -1..0, max and
// rms 0..1; zeros for no samples.
WaveformSample SummarizeSamples(const WaveformSample* samples, std::size_t count, float from, float to);

// ==== Device, frames, images and pictures: types and process settings ====

// A presented frame read back for the window (EndFrame).
struct FrameCapture {
  bool hasPixels = false;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  // The pixel buffer holds at least width x height x 4 bytes.
  bool valid = false;
  // B, G, R, A (premultiplied), rows top to bottom.
  std::vector<std::uint8_t> pixels;
};

// A caller-owned bitmap drawn by DrawPicture, filled in again each frame.
struct Picture {
  const void* pixels = nullptr;  // 32-bit B, G, R, A, rows tightly packed, top row first
  std::int32_t width = 0;
  std::int32_t height = 0;
  // Content version: the same key and version upload nothing.
  std::uint64_t version = 0;
  const void* key = nullptr;  // any stable address that stands for the content
  // The part to draw, in pixels; width or height 0 draws the whole picture.
  Rect source;
  float opacity = 1.0f;
  std::int32_t premultiplied = 0;  // 1: the pixels are already premultiplied
  std::uint32_t sampling = 0;      // 1: nearest pixel, else linear
  // Repeat the picture at its device-pixel size over the destination
  // instead of stretching it; one tile has its top-left corner at
  // `tileOrigin` (DIPs).
  bool tiled = false;
  Point tileOrigin;
};

// Bitmaps compiled into the program, by integer id: the application
// installs a loader that finds and decodes one into premultiplied B, G, R, A
// pixels (false when there is none). Without a loader no resource exists.
using ResourceImageLoader = std::function<bool(std::int32_t resourceId, std::int32_t* width, std::int32_t* height,
                                               std::vector<std::uint8_t>* pixels)>;
void SetResourceImageLoader(ResourceImageLoader loader);

// How long a frame may wait for a device shared through a provider, in
// microseconds (default 2,000; below 1 means 0: only try). Read by each
// Renderer when it is constructed. Any thread.
void SetSubmissionWaitBudget(std::int64_t microseconds);
std::int64_t SubmissionWaitBudget();

// Text cost timing: on exactly when QZI_TEXT_COST_TIMING is set to a value
// of at most 7 characters whose first character is '1'. Read from the
// environment once, the first time it is asked (any thread).
bool TextCostTimingEnabled();
bool TextCostTimingValue(const char* value);

// Adds the nanoseconds of the steady clock between its construction and the
// end of its scope to `*total`; with a null total it does nothing at all.
class ScopedCostTimer {
 public:
  explicit ScopedCostTimer(std::uint64_t* total) : total_(total) {
    if (total_) start_ = std::chrono::steady_clock::now();
  }
  ~ScopedCostTimer() {
    if (total_) {
      const auto elapsed = std::chrono::steady_clock::now() - start_;
      *total_ += static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count());
    }
  }
  ScopedCostTimer(const ScopedCostTimer&) = delete;
  ScopedCostTimer& operator=(const ScopedCostTimer&) = delete;

 private:
  std::uint64_t* total_;
  std::chrono::steady_clock::time_point start_;
};

// Results of WritePixels, in the HRESULT form the test drivers read.
inline constexpr std::int32_t kPixelsWritten = 0;
inline constexpr std::int32_t kPixelsWriteFailed = static_cast<std::int32_t>(0x80004005u);
// 0x8007xxxx with the errno in the low half.
std::int32_t PixelWriteErrorFromErrno(int error);

// ==== End of the device, frame and image types ====

class Renderer {
 public:
  Renderer();

  // ---- Frame recording. BeginRecording resets the transform and opacity
  // stacks and the clip depth and records into `list` (which the caller has
  // cleared); null records nothing. EndRecording pops every clip still open,
  // counting each as an imbalance, and detaches the list.
  void BeginRecording(render::DisplayList* list);
  void EndRecording();
  render::DisplayList* CurrentList() const { return list_; }

  void SetStatisticsEnabled(bool enabled) { statisticsEnabled_ = enabled; }
  bool StatisticsEnabled() const { return statisticsEnabled_; }
  // When set (the default), texts not marked raw go through the translation
  // lookup before they are drawn.
  void SetTranslateTexts(bool translate) { translateTexts_ = translate; }
  bool TranslateTexts() const { return translateTexts_; }

  // ---- Shapes. Rectangles are in the current transform's space.
  void FillRect(const Rect& rect, const Color& color);
  void StrokeRect(const Rect& rect, const Color& color, float lineWidth);
  void FillRoundedRect(const Rect& rect, float radius, const Color& color);
  void StrokeRoundedRect(const Rect& rect, float radius, const Color& color, float lineWidth);
  void DrawLine(Point from, Point to, const Color& color, float lineWidth);
  void FillCircle(Point centre, float radius, const Color& color);
  // A convex polygon of three or more points as fan triangles; a concave
  // one draws nothing and counts as a dropped draw of the list.
  void FillPolygon(const Point* points, std::size_t count, const Color& color);
  // The background colour, then pattern `pattern` (4, 5 and 6 are in use;
  // the back end gives them their look) over it. `scale` is the UI scale or
  // 1; not above 0 counts as 1.
  void FillPattern(const Rect& rect, int pattern, const Color& patternColor, const Color& background, float scale);
  // `svg` is a NUL-terminated SVG document in UTF-8, copied into the list;
  // drawn into the square `rect` in one colour.
  void DrawIcon(const char* svg, const Rect& rect, const Color& color);

  // ---- Shapes built from several commands.
  // A dash is dashFactor x width long and the gap equals it; `phase` (in
  // line widths) moves the pattern backwards along the line. Cap style 1 is
  // round, anything else butt. At most 512 dashes.
  void DrawDashedLine(Point from, Point to, const Color& color, float width, float dashFactor, float phase,
                      int capStyle);
  // The four edges clockwise from the top-left corner with butt caps; the
  // pattern runs on around the corners.
  void StrokeDashedRect(const Rect& rect, const Color& color, float width, float dashFactor, float phase);
  // The rectangle except the inside of a convex polygon. Without a usable
  // polygon (fewer than three points, no area inside the rectangle) the
  // whole rectangle is filled; a concave one also counts as a dropped draw.
  void FillOutsidePolygon(const Rect& rect, const Point* points, std::size_t count, const Color& color);
  // The part of the rectangle inside a convex polygon; the whole rectangle
  // for fewer than three points, and, counted as a dropped draw, for a
  // concave polygon.
  void FillRectInPolygon(const Rect& rect, const Point* points, std::size_t count, const Color& color);
  // One column per layout unit of `rect`, each summarising its share of the
  // samples, drawn with DrawWaveformColumns. Reuses the renderer's column
  // storage.
  void DrawWaveform(const Rect& rect, const WaveformSample* samples, std::size_t count, const Color& color);
  // Per column of positive width: a peak bar from max to min at alpha 0.4
  // and an RMS bar at alpha 0.9 around the vertical middle of `rect`, each
  // at least one device pixel high and one device pixel wider than the
  // column. Only the colour's red, green and blue are used.
  void DrawWaveformColumns(const Rect& rect, const WaveformColumn* columns, std::size_t count, const Color& color);

  // Device pixels per layout unit: DPI / 96, at least 1 (SetDpi sets it).
  float DpiScale() const { return dpiScale_; }

  // ==== Text (renderer_text.cpp) ====
  // Text goes through this thread's text measurer (CurrentTextMeasurer);
  // without one nothing is drawn or measured. Families: 0 interface, 1
  // monospace, 2+ registered (font_family_registry.h). A size of 0 or less
  // is the theme's size for the family (monospace size for family 1).
  // Alignments: 0 leading or top, 1 centre, 2 trailing or bottom. Texts are
  // translated unless `raw` (or verbatim) is set or translation is off.
  // Results are cached per text, size in tenths, style and theme revision,
  // 2,048 entries a cache, oldest first out.

  // One single-line run into `box`. With `ellipsis` the text is shortened
  // by ElideText to the box width.
  void DrawText(std::u16string_view text, const Rect& box, const Color& color, float size, bool bold,
                int horizontalAlignment, int verticalAlignment, bool ellipsis, std::uint16_t family, bool italic,
                bool raw);
  // Word-wraps the text to the box width and records one run per line that
  // has visible characters, until a line starts below the box, clipped to
  // the box (a last line that overflows it by at most one line height stays
  // whole).
  void DrawParagraph(std::u16string_view text, const Rect& box, const Color& color, float size, bool bold,
                     int horizontalAlignment, std::uint16_t family, bool raw);
  // Width (including trailing white space) and height; a maximum width below
  // 100,000 wraps at it, a larger one measures one line. (0, 0) for an
  // empty text or a failed measurement.
  Size MeasureText(std::u16string_view text, float size, bool bold, float maxWidth, std::uint16_t family, bool italic,
                   bool raw);
  // The resolved font of a role (cached); null when it cannot be measured.
  const TextFormat* GetTextFormat(float size, bool bold, std::uint16_t family, bool italic);
  // Line height of the regular monospace font at `size`; 0 without one.
  float MonospaceLineHeight(float size);
  // The untranslated text on one line: cluster stops, total width and the
  // width of "…". False without a measurer, for an empty text or when it
  // cannot be measured.
  [[nodiscard]] bool MeasureClusterStops(std::u16string_view text, float size, bool bold, std::uint16_t family,
                                         bool italic, ClusterStops& out);
  // Shortens one line of text to `maxWidth` with a trailing "…": keeps the
  // clusters that fit before the ellipsis, less trailing spaces and tabs
  // ("…" alone when none fits). False (and `out` untouched) when the text
  // fits within maxWidth + 0.5, is empty, holds a line feed, maxWidth is not
  // above 0 or it cannot be measured. The text is not translated.
  [[nodiscard]] bool ElideText(std::u16string_view text, float maxWidth, float size, bool bold, std::uint16_t family,
                               bool italic, std::u16string& out);
  // The (translated, unless verbatim) text, elided to `maxWidth` when it
  // does not fit.
  std::u16string ElidedText(std::u16string_view text, float maxWidth, float size, bool bold, std::uint16_t family,
                            bool italic, bool verbatim);
  // Short numbers (at most 64 units of digits, space, "+-./:") are drawn a
  // character at a time in cells of the character's width, so a changing
  // value reuses the measurements of its characters; any other text is one
  // DrawText with the ellipsis on.
  void DrawTabularText(std::u16string_view text, const Rect& rect, const Color& color, float size, bool bold,
                       int horizontalAlignment, int verticalAlignment, std::uint16_t family, bool italic);
  std::uint64_t MeasureCacheEntries() const { return measureCache_.Size(); }
  std::uint64_t ParagraphCacheEntries() const { return paragraphCache_.Size(); }
  std::uint64_t ElisionCacheEntries() const { return elisionCache_.Size(); }
  // ==== End of text ====

  // ---- State. Every push is matched by its pop; surplus pops are ignored
  // (a surplus PopClip counts an imbalance).
  // `transformed`: under a rotating transform, clip to the turned rectangle
  // rather than its bounding box.
  void PushClip(const Rect& rect, bool transformed = false);
  void PopClip();
  // Multiplies the opacity in force by `factor`.
  void PushOpacity(float factor);
  void PopOpacity();
  // Applies `matrix` to what follows, before the transform in force.
  void PushTransform(const Matrix3x2& matrix);
  void PushTranslation(float dx, float dy);
  void PopTransform();

  const Matrix3x2& CurrentTransform() const { return transforms_.back(); }
  float CurrentOpacity() const { return opacities_.back(); }
  std::uint64_t ClipDepth() const { return clipDepth_; }
  // PopClip calls at depth 0 plus clips left open at the end of a frame.
  std::uint64_t ClipImbalance() const { return clipImbalance_; }
  const DrawCounters& Counters() const { return counters_; }
  const TextCounters& GetTextCounters() const { return textCounters_; }

 private:
  // The text in the UI language. Valid until the next call.
  std::u16string_view Translated(std::u16string_view text);

  render::DisplayList* list_ = nullptr;
  bool statisticsEnabled_ = false;
  bool translateTexts_ = true;
  std::vector<Matrix3x2> transforms_;
  std::vector<float> opacities_;
  std::uint64_t clipDepth_ = 0;
  std::uint64_t clipImbalance_ = 0;
  DrawCounters counters_;
  TextCounters textCounters_;
  // Translations of the texts drawn lately: redrawing a label neither looks
  // it up again nor allocates.
  TranslationMemo translations_;
  // ==== Text state (renderer_text.cpp) ====
  // The style of a role at a size: a size of 0 or less becomes the theme's.
  TextStyle ResolveTextStyle(float size, bool bold, std::uint16_t family, bool italic) const;
  struct TextFormatKey {
    std::int32_t sizeTenths = 0;
    bool bold = false;
    bool italic = false;
    std::uint16_t family = 0;
    bool operator==(const TextFormatKey&) const = default;
  };
  struct TextFormatKeyHash {
    std::size_t operator()(const TextFormatKey& key) const {
      return (static_cast<std::size_t>(static_cast<std::uint32_t>(key.sizeTenths)) << 20) ^
             (static_cast<std::size_t>(key.family) << 2) ^ (key.bold ? 1u : 0u) ^ (key.italic ? 2u : 0u);
    }
  };
  // Formats of the theme revision `textFormatsRevision_` (emptied when it moves).
  std::unordered_map<TextFormatKey, TextFormat, TextFormatKeyHash> textFormats_;
  std::uint64_t textFormatsRevision_ = 0;
  render::FifoTextCache<ParagraphLayout> paragraphCache_;
  render::FifoTextCache<Size> measureCache_;
  render::FifoTextCache<ClusterStops> elisionCache_;
  // Reused across calls so that drawing text allocates only while it grows.
  std::u16string trimmedBuffer_;
  ClusterStops clusterScratch_;
  // ==== End of text state ====
  // Scratch of the multi-command shapes, kept so that redrawing them
  // allocates nothing once they have grown.
  std::vector<WaveformColumn> waveformColumns_;
  std::vector<Point> polygonScratch_;
  std::vector<Point> polygonScratchOther_;
  float dpiScale_ = 1.0f;

  // ==== Device, frames, images and pictures (renderer_frame.cpp,
  // renderer_images.cpp, renderer_pictures.cpp) ====
 public:
  // Calls Shutdown; no drawing afterwards.
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // ---- Device and back end. The window hands over its device provider (or
  // none) before Initialize. Initialize (re)creates the back end for X11
  // window `nativeWindow`, or, for 0, an offscreen target of the current
  // size (Resize); it starts with Shutdown. Shutdown releases the back end,
  // the device, the lists and every table and cache; any number of times.
  void SetDeviceProvider(GraphicsDeviceProvider* provider) { provider_ = provider; }
  GraphicsDeviceProvider* DeviceProvider() const { return provider_; }
  [[nodiscard]] bool Initialize(unsigned long nativeWindow);
  void Shutdown();
  // A back end exists and is ready (device present and not lost).
  bool IsReady() const;
  bool HasBackend() const { return backendLive_; }
  // The device came from the provider / was made for this Renderer.
  bool UsesSharedDevice() const { return sharedDevice_; }
  bool UsesOwnDevice() const { return ownDevice_; }

  // ---- One frame: BeginFrame (false: do not paint), optionally
  // PushTransform, either ReuseSavedFrame or Clear and paint, optionally
  // SaveFrame, overlays, PopTransform, EndFrame.
  [[nodiscard]] bool BeginFrame();
  // The frame's clear colour when nothing was recorded yet, else a rectangle
  // over the whole target in window coordinates.
  void Clear(const Color& color);
  // Keeps a copy of the frame's commands (and pins the textures it draws).
  [[nodiscard]] bool SaveFrame();
  // A saved frame of the current size exists.
  bool CanReuseSavedFrame() const;
  [[nodiscard]] bool ReuseSavedFrame();
  void DiscardSavedFrame();
  // Draws and presents the frame. With `capturePath` the frame is also
  // written there as a PNG; with `capture` its pixels are read back into it.
  // False when the frame was not presented (or the capture failed): a
  // failed frame is never presented, captured or reported as drawn.
  [[nodiscard]] bool EndFrame(const std::filesystem::path* capturePath, FrameCapture* capture);

  // Back-buffer size in pixels (each at least 1); waits for the end of the
  // frame when the shared device is busy.
  void Resize(std::uint32_t width, std::uint32_t height);
  std::uint32_t Width() const { return width_; }
  std::uint32_t Height() const { return height_; }
  // DPI at least 96; drops what depends on it.
  void SetDpi(float dpi);
  float Dpi() const { return dpi_; }
  // Handed to the back end at initialisation and each frame (capped at 4).
  void SetSyncInterval(std::uint32_t interval) { syncInterval_ = interval; }

  // ---- Device loss. CheckDeviceLost records a lost device's reason;
  // MarkDeviceLost is a test hook (false without a back end). A lost own
  // device is brought back by BeginFrame, at most every 0.5 s.
  bool CheckDeviceLost();
  [[nodiscard]] bool MarkDeviceLost();
  // The recorded device error, 0 while the device is usable.
  std::uint32_t DeviceError() const { return deviceError_; }
  // With `check` the back end re-reads the system's subpixel text setting;
  // true when it changed.
  bool RefreshTextSmoothing(bool check);
  // What the window shows may not be the last frame any more (it was
  // exposed): the next frame is drawn whole.
  void InvalidateContent();

  // ---- The device's exclusive-use gate. AcquireDevice (once per frame)
  // takes it for the frame; AcquireDeviceTimed is for other work of the UI
  // thread and is ended with ReleaseDevice.
  [[nodiscard]] bool AcquireDevice();
  [[nodiscard]] bool AcquireDeviceTimed(std::int64_t timeoutMicroseconds);
  void ReleaseDevice();

  // ---- Read-back of the last presented frame (B, G, R, A, top row first).
  [[nodiscard]] bool ReadPixels(std::vector<std::uint8_t>* pixels, std::uint32_t* width, std::uint32_t* height);
  // Writes those width x height x 4 bytes to the open file descriptor `fd`:
  // kPixelsWritten, kPixelsWriteFailed (bad descriptor, no pixels) or
  // PixelWriteErrorFromErrno.
  [[nodiscard]] std::int32_t WritePixels(int fd);
  render::VideoMemoryStatus QueryVideoMemory();

  // ---- Render statistics (0 without a back end).
  double GpuSubmitP50Ms() const;
  double GpuSubmitP99Ms() const;
  double GpuBatchP99Ms() const;
  double GpuUploadP99Ms() const;
  double GpuPresentP99Ms() const;
  std::uint64_t GpuAtlasUploads() const;
  std::uint64_t GpuFramesPresented() const;
  std::uint64_t GpuFramesDropped() const;
  std::uint64_t GpuFramesPacedOut() const { return GpuFramesDropped(); }
  std::uint64_t GpuFramesRefused() const;
  std::uint64_t GpuCommandsDeferred() const;
  std::uint64_t GpuCommandsUnsupported() const;
  // Frames the back end drew only where they changed, and the pixels the
  // last frame drew.
  std::uint64_t GpuFramesPartial() const;
  std::uint64_t GpuPixelsDrawnLastFrame() const;
  std::uint64_t GpuRecoveries() const { return recoveries_; }
  std::uint64_t DeviceBusyFrames() const { return deviceBusyFrames_; }
  std::uint64_t SubmissionWaits() const { return submissionWaits_; }
  std::uint64_t SubmissionWaitMicros() const { return submissionWaitMicros_; }
  // GPU milliseconds of the last frame; 0 when it was not presented.
  double LastGpuMs() const { return lastGpuMs_; }

  // ---- Text cost timing: the switch copied at construction and the two
  // totals (steady-clock nanoseconds) the text operations add to.
  bool TextCostTiming() const { return textCostTiming_; }
  std::uint64_t TextDrawTimeNs() const { return textDrawTimeNs_; }
  std::uint64_t ParagraphTimeNs() const { return paragraphTimeNs_; }

  // ---- Images. Every drawing operation counts one image draw while
  // statistics are enabled and records nothing outside a frame.
  // Uploads B, G, R, A pixels (premultiplied when the flag is 1) and
  // answers the image's id, 0 on failure.
  [[nodiscard]] std::uint32_t CreateImage(const void* pixels, std::int32_t width, std::int32_t height,
                                          std::int32_t premultiplied);
  // `source` in pixels; no positive size draws the whole image. Sampling 1
  // is nearest-pixel.
  void DrawImage(std::uint32_t imageId, const Rect& rect, const Rect& source = {}, float opacity = 1.0f,
                 std::uint32_t sampling = 0);
  // (0, 0) for an id without an image.
  Size ImageSize(std::uint32_t imageId) const;
  void ReleaseImage(std::uint32_t imageId);
  void DrawResourceImage(std::int32_t resourceId, const Rect& rect, float opacity);
  // (0, 0) when the resource cannot be loaded.
  Size ResourceImageSize(std::int32_t resourceId);
  void DrawPicture(const Picture& picture, const Rect& rect);
  // A texture of the device, `width` x `height` pixels, turned by 0 to 3
  // quarter turns about the rectangle's centre. False when it cannot be
  // drawn (another device, format or size).
  [[nodiscard]] bool DrawTexture(const std::shared_ptr<GraphicsTexture>& texture, std::int32_t width,
                                 std::int32_t height, const Rect& rect, float opacity, int quarterTurns);
  // The `source` part (pixels) of the texture into `rect` under `transform`,
  // clipped to `clip`.
  [[nodiscard]] bool DrawTextureClipped(const std::shared_ptr<GraphicsTexture>& texture, std::int32_t width,
                                        std::int32_t height, const Rect& source, const Rect& rect,
                                        const Matrix3x2& transform, const Rect& clip, float opacity);
  // A columns x rows grid of values in 0..1 (row-major), colour-mapped once
  // per version and cached per `owner`.
  void DrawHeatMap(const Rect& rect, const float* values, std::int32_t columns, std::int32_t rows,
                   std::uint64_t version, const void* owner);
  // The whole buffer (straight alpha) stretched into `rect`.
  void DrawPixels(const void* pixels, std::int32_t width, std::int32_t height, std::uint64_t version, const void* key,
                  const Rect& rect, float opacity);
  // One bar per DIP column of the magnitudes `values` around the strip's
  // middle over `background`; a playhead at `playhead` (0..1 of the width).
  void DrawWaveformStrip(const Rect& rect, const float* values, std::size_t count, const Color& barColor,
                         const Color& backgroundColor, float playhead);

  // ---- For tests.
  std::size_t TextureCacheEntries() const { return textureCache_.size(); }
  bool TextureCached(const GraphicsTexture* texture) const { return textureCache_.count(texture) != 0; }
  bool TexturePinned(const GraphicsTexture* texture) const;
  // Replaces the steady clock of the gate timing and the recovery pacing.
  void SetClockForTesting(std::function<std::chrono::steady_clock::time_point()> clock) { clock_ = std::move(clock); }

 private:
  struct ImageEntry {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t slot = -1;
  };
  struct ResourceImage {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint8_t> pixels;
  };
  struct TextureEntry {
    std::shared_ptr<GraphicsTexture> texture;  // held while the entry has a slot
    std::int32_t slot = -1;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint64_t lastUse = 0;  // back-end frame number
    bool pinned = false;        // a saved frame draws it
  };
  struct HeatMapEntry {
    std::uint64_t version = 0;
    std::int32_t columns = 0;
    std::int32_t rows = 0;
    std::vector<std::uint8_t> pixels;
  };

  render::RenderBackend* LiveBackend() const { return backendLive_ ? backend_.get() : nullptr; }
  std::chrono::steady_clock::time_point Now() const { return clock_ ? clock_() : std::chrono::steady_clock::now(); }
  void RecordRemovalReason();
  void ClearDpiDependentCaches();
  [[nodiscard]] bool PlaceTexture(const std::shared_ptr<GraphicsTexture>& texture, std::int32_t width,
                                  std::int32_t height, const Rect& rect, float opacity, const Rect* source,
                                  int quarterTurns);
  void TrimTextureCache();
  const ResourceImage* LoadResourceImage(std::int32_t resourceId);
  void DrawTiledPicture(const Picture& picture, const Rect& rect);
  bool SizeFitsDevice(std::int64_t width, std::int64_t height) const;

  GraphicsDeviceProvider* provider_ = nullptr;
  // The back end, made for its device by the installed factory. It also
  // stands for the device: after a failed Initialize it holds the device
  // without being live.
  std::unique_ptr<render::RenderBackend> backend_;
  bool backendLive_ = false;
  bool sharedDevice_ = false;
  bool ownDevice_ = false;
  bool deviceHeld_ = false;
  bool initialized_ = false;  // Initialize was called: recovery knows the window
  unsigned long window_ = 0;
  render::DisplayList* frameList_ = nullptr;
  Color frameClear_;
  bool frameHasClear_ = false;
  std::shared_ptr<render::DisplayList> savedList_;
  Color savedClear_;
  bool savedHasClear_ = false;
  std::uint32_t savedWidth_ = 0;
  std::uint32_t savedHeight_ = 0;
  std::uint32_t width_ = 1;
  std::uint32_t height_ = 1;
  float dpi_ = 96.0f;
  std::uint32_t syncInterval_ = 1;
  bool resizePending_ = false;
  std::uint32_t deviceError_ = 0;
  std::chrono::steady_clock::time_point nextRecovery_{};
  std::uint64_t recoveries_ = 0;
  std::int64_t submissionBudget_ = SubmissionWaitBudget();
  std::uint32_t submissionBackoff_ = 0;
  std::uint64_t deviceBusyFrames_ = 0;
  std::uint64_t submissionWaits_ = 0;
  std::uint64_t submissionWaitMicros_ = 0;
  double lastGpuMs_ = 0.0;
  std::function<std::chrono::steady_clock::time_point()> clock_;

  bool textCostTiming_ = TextCostTimingEnabled();
  std::uint64_t textDrawTimeNs_ = 0;
  std::uint64_t paragraphTimeNs_ = 0;

  std::unordered_map<std::uint32_t, ImageEntry, FieldHasher<std::uint32_t>> images_;
  std::uint32_t nextImageId_ = 1;
  std::unordered_map<std::int32_t, ResourceImage, FieldHasher<std::int32_t>> resourceImages_;
  std::unordered_map<const GraphicsTexture*, TextureEntry, FieldHasher<const GraphicsTexture*>> textureCache_;
  std::unordered_map<const void*, HeatMapEntry, FieldHasher<const void*>> heatMaps_;
  // ==== End of device, frames, images and pictures ====
};

}  // namespace qz::ui
