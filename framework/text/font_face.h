#pragma once
// A font face as the text layout service shapes with it and the glyph
// rasterisers draw from it: the face's bytes (always a plain OpenType or
// TrueType file in memory; WOFF and WOFF2 are decoded once), its index, the
// simulations applied to it (emboldening, slanting), its design metrics and
// a HarfBuzz font for shaping.
//
// Ownership and threads: faces are made by the face store (ResolveFontFace,
// FallbackFontFace) and live until the process ends, so a `const FontFace*`
// (and the `const void*` face handle of laid-out glyph runs, see Handle) may
// be kept and passed to any thread. A face never changes after it is made;
// its HarfBuzz font is immutable and safe to shape with on any thread.
// FreeType faces are not thread-safe: ThreadFtFace gives each calling thread
// its own FT_Face, opened from the same bytes with that thread's own
// FT_Library, which the thread alone uses and which is closed when the thread
// ends.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "foundation/fonts.h"

struct hb_font_t;

namespace qz::text {

// Emboldening grows outlines and advances by this fraction of the em size
// (FreeType's own emboldening strength).
inline constexpr float kSyntheticBoldFraction = 1.0f / 24.0f;
// Slanting shears outlines by x += kSyntheticObliqueShear * y.
inline constexpr float kSyntheticObliqueShear = 0.2126f;

class FontFace {
 public:
  struct Source;  // the bytes and their owner; defined by the store
  FontFace(std::shared_ptr<const Source> source, int faceIndex, bool syntheticBold, bool syntheticOblique);
  ~FontFace();
  FontFace(const FontFace&) = delete;
  FontFace& operator=(const FontFace&) = delete;

  // False when neither HarfBuzz nor FreeType could read the face; the store
  // never hands out such a face.
  bool Valid() const { return hbFont_ != nullptr && unitsPerEm_ > 0; }

  // The handle laid-out glyph runs carry (LaidGlyphRun::fontFace), and back.
  const void* Handle() const { return this; }
  static const FontFace* FromHandle(const void* handle) { return static_cast<const FontFace*>(handle); }

  const std::u16string& Family() const { return family_; }
  const std::u16string& PostScriptName() const { return postScriptName_; }
  int Weight() const { return weight_; }     // 1..1000, of the face itself
  bool Slanted() const { return slanted_; }  // italic or oblique by design
  bool SyntheticBold() const { return syntheticBold_; }
  bool SyntheticOblique() const { return syntheticOblique_; }

  // Bytes of a plain OpenType/TrueType file (or collection) and the face's
  // index in it, as FT_New_Memory_Face takes them.
  const unsigned char* Data() const;
  std::size_t Size() const;
  int FaceIndex() const { return faceIndex_; }

  // Design metrics (font units, y up): HarfBuzz's choice of the typographic
  // or the horizontal-header values.
  int UnitsPerEm() const { return unitsPerEm_; }
  float Ascent(float emSize) const { return ascent_ * emSize / static_cast<float>(unitsPerEm_); }
  float Descent(float emSize) const { return descent_ * emSize / static_cast<float>(unitsPerEm_); }
  float LineGap(float emSize) const { return lineGap_ * emSize / static_cast<float>(unitsPerEm_); }

  // True when the character map gives a glyph for `codePoint`.
  bool MapsCodePoint(char32_t codePoint) const;

  // The lines the vertical snapping map is built from, measured once.
  const platform::FaceVerticalMetrics& VerticalMetrics() const { return verticalMetrics_; }
  // The known-face row of the programs' own fonts, or null.
  const platform::KnownFontFace* KnownFace() const { return knownFace_; }
  // The known face's renderer factor; 1 for other faces.
  float RendererFactor() const { return knownFace_ ? knownFace_->rendererFactor : 1.0f; }

  // This thread's FreeType face for these bytes (null when it cannot be
  // opened). Owned by the calling thread: use it on this thread only, set
  // its size as needed, never close it.
  FT_Face ThreadFtFace() const;
  // Loads `glyph` into the slot of `ftFace` (this face's ThreadFtFace, its
  // size already set) with FreeType's `loadFlags`, then applies the face's
  // simulations to the outline and metrics. False when FreeType fails.
  [[nodiscard]] bool LoadGlyph(FT_Face ftFace, std::uint32_t glyph, std::int32_t loadFlags) const;

  // Shaping font at the design-unit scale. Immutable; any thread.
  hb_font_t* HarfBuzzFont() const { return hbFont_; }

 private:
  std::shared_ptr<const Source> source_;
  int faceIndex_ = 0;
  bool syntheticBold_ = false;
  bool syntheticOblique_ = false;
  hb_font_t* hbFont_ = nullptr;
  std::u16string family_;
  std::u16string postScriptName_;
  int weight_ = 400;
  bool slanted_ = false;
  int unitsPerEm_ = 0;
  float ascent_ = 0.0f;
  float descent_ = 0.0f;
  float lineGap_ = 0.0f;
  platform::FaceVerticalMetrics verticalMetrics_;
  const platform::KnownFontFace* knownFace_ = nullptr;
};

// The face for a family and style: the embedded fonts first, then the custom
// collection, then the installed fonts; the name is made canonical first.
// Bold asks for weight 700, else 400; a face lighter than 600 is then
// emboldened, an upright face slanted for italic. Null when no collection
// has the family. Cached until the custom or installed fonts change. Any
// thread.
const FontFace* ResolveFontFace(std::u16string_view family, bool bold, bool italic);

// A face that maps `codePoint`, for text the primary face cannot show: the
// installed fonts in fontconfig's order of preference for the primary
// family and style, then the embedded fonts. Null when no font maps it.
// Cached per code point and style. Any thread.
const FontFace* FallbackFontFace(char32_t codePoint, const FontFace& primary, bool bold, bool italic);

}  // namespace qz::text
