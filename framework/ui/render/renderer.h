#pragma once
// The paint context of one window. Elements paint through it; nothing is
// drawn immediately: every call appends one command (or a few) to the
// display list of the frame being recorded. Outside a frame there is no list
// and drawing records nothing (its counter still counts).
//
// UI thread only. The renderer keeps its own transform and opacity stacks
// and hands the display list absolute values (the composed matrix, the
// product of the opacities).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "foundation/color.h"
#include "ui/geometry.h"
#include "ui/render/display_list.h"
#include "ui/text_measurer.h"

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

  // Device pixels per layout unit, at least 1 (not a number counts as 1).
  void SetDpiScale(float scale) { dpiScale_ = scale >= 1.0f && scale < 1e6f ? scale : 1.0f; }
  float DpiScale() const { return dpiScale_; }

  // ---- Text, through this thread's text measurer (CurrentTextMeasurer);
  // without one no text is drawn. One single-line run into `box`. Alignments: 0 leading or top,
  // 1 centre, 2 trailing or bottom. A size of 0 or less is the theme's size
  // for the family (monospace size for family 1). With `ellipsis` the text is
  // shortened with a trailing "…" to fit the box width. `raw` texts are
  // never translated.
  void DrawText(std::u16string_view text, const Rect& box, const Color& color, float size, bool bold,
                int horizontalAlignment, int verticalAlignment, bool ellipsis, std::uint16_t family, bool italic,
                bool raw);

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
  bool ElideToWidth(TextMeasurer& measurer, std::u16string_view text, float maxWidth, const TextStyle& font);
  // The text in the UI language. Valid until the next call.
  std::u16string_view Translated(std::u16string_view text);

  // Hashes keys and views alike, so that lookups need no key string.
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::u16string_view text) const { return std::hash<std::u16string_view>{}(text); }
  };

  render::DisplayList* list_ = nullptr;
  bool statisticsEnabled_ = false;
  bool translateTexts_ = true;
  std::vector<Matrix3x2> transforms_;
  std::vector<float> opacities_;
  std::uint64_t clipDepth_ = 0;
  std::uint64_t clipImbalance_ = 0;
  DrawCounters counters_;
  TextCounters textCounters_;
  // Translations of the texts drawn lately, for the language revision
  // they were made in: redrawing a label neither looks it up again nor
  // allocates. Emptied when the revision changes or the map is full.
  std::unordered_map<std::u16string, std::u16string, TextHash, std::equal_to<>> translations_;
  std::uint64_t translationsRevision_ = 0;
  // Reused across calls so that drawing text allocates only while it grows.
  std::u16string trimmedBuffer_;
  ClusterStops clusters_;
  // Scratch of the multi-command shapes, kept so that redrawing them
  // allocates nothing once they have grown.
  std::vector<WaveformColumn> waveformColumns_;
  std::vector<Point> polygonScratch_;
  std::vector<Point> polygonScratchOther_;
  float dpiScale_ = 1.0f;
};

}  // namespace qz::ui
