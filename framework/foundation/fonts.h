#pragma once
// Font collections: the fonts compiled into the program (the embedded
// collection), the collection built from font files that the application or
// a document brings along (the custom collection), and the families installed
// on the system. A collection is an immutable list of faces whose bytes stay
// in memory; the text layout service opens them with its own FreeType
// library, so a collection can be shared by any number of threads.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// FreeType's face handle, declared here so that this header stays free of
// FreeType's own headers (the same declaration as in freetype.h).
typedef struct FT_FaceRec_* FT_Face;

namespace qz::platform {

// Face style mask bits.
inline constexpr int kFaceRegular = 1;
inline constexpr int kFaceItalic = 2;
inline constexpr int kFaceBold = 4;
inline constexpr int kFaceBoldItalic = 8;

// Style of a face: 0 normal, 1 oblique, 2 italic.
inline constexpr int kFontStyleNormal = 0;
inline constexpr int kFontStyleOblique = 1;
inline constexpr int kFontStyleItalic = 2;

// One face of a collection. `data` points into memory that lives as long as
// `keepAlive` (or the process, for embedded fonts).
struct FontFace {
  std::u16string family;    // weight-stretch-style family name
  std::u16string fullName;  // e.g. "Inter Bold"
  std::u16string faceName;  // e.g. "Bold"
  int weight = 400;         // 1..1000
  int stretch = 5;          // 1..9
  int style = kFontStyleNormal;
  bool boldSimulation = false;  // drawn emboldened from a lighter face
  const unsigned char* data = nullptr;
  std::size_t size = 0;
  int faceIndex = 0;  // index inside a font collection file
  std::shared_ptr<const void> keepAlive;
  // Mapped code points as sorted, disjoint, inclusive ranges.
  std::vector<std::pair<char32_t, char32_t>> coverage;

  bool HasSimulation() const { return boldSimulation; }
  // True when the face's character map gives a glyph for `codePoint`.
  bool MapsCodePoint(char32_t codePoint) const;
};

class FontCollection {
 public:
  explicit FontCollection(std::vector<FontFace> faces);

  const std::vector<FontFace>& Faces() const { return faces_; }
  // Family names in the order their first face was added.
  const std::vector<std::u16string>& Families() const { return families_; }
  // True when a family of this name exists (case-insensitive).
  bool HasFamily(std::u16string_view family) const;
  // The face of `family` closest to the asked weight, stretch and style, or
  // null when the family is not in the collection.
  const FontFace* MatchFace(std::u16string_view family, int weight, int stretch, int style) const;

 private:
  std::vector<FontFace> faces_;
  std::vector<std::u16string> families_;
};

// Properties given explicitly to a face whose own name tables are not used.
struct FontFaceProperties {
  std::u16string family;
  std::u16string fullName;
  std::u16string faceName;
  int weight = 400;
  int stretch = 5;
  int style = kFontStyleNormal;
};

// Collects faces from font data in memory. Not thread-safe; use one builder
// per thread. Each Add reads the font once (names, metrics, character map)
// with FreeType, which reads TrueType, OpenType/CFF, collections, WOFF and
// WOFF2.
class FontCollectionBuilder {
 public:
  FontCollectionBuilder();
  ~FontCollectionBuilder();
  FontCollectionBuilder(const FontCollectionBuilder&) = delete;
  FontCollectionBuilder& operator=(const FontCollectionBuilder&) = delete;

  // Adds every face of a font file, described by its own name tables.
  // False when no face could be read (nothing is added then).
  bool AddFontFile(const unsigned char* data, std::size_t size, std::shared_ptr<const void> keepAlive = {});
  // Adds face `faceIndex` of a font file under the given properties,
  // optionally with bold simulation. False when the face cannot be read.
  bool AddFaceWithProperties(const unsigned char* data, std::size_t size, int faceIndex, bool boldSimulation,
                             const FontFaceProperties& properties, std::shared_ptr<const void> keepAlive = {});
  bool Empty() const { return faces_.empty(); }
  // The collection of every face added so far (null when none was).
  std::shared_ptr<const FontCollection> Build();

 private:
  struct Library;
  std::unique_ptr<Library> library_;
  std::vector<FontFace> faces_;
};

// ---- Embedded collection --------------------------------------------------

// The process's embedded fonts: built on first use, never destroyed.
struct EmbeddedFonts {
  std::shared_ptr<const FontCollection> collection;  // null: none could be built
  std::vector<std::u16string> families;              // collection order
};

// Finds an embedded resource by id; an empty span means it is not there.
using FontResourceLookup = std::function<std::span<const unsigned char>(int id)>;

// The font resource compiled into the program under `id` (301..310), or an
// empty span when the build left it out.
std::span<const unsigned char> EmbeddedFontResource(int id);

// Builds the record from the resources `lookup` finds: 301 and 302 (Inter)
// are required, every other face only adds its family. Used once by
// EmbeddedFontsInstance; callable on its own for other resource sets.
EmbeddedFonts BuildEmbeddedFonts(const FontResourceLookup& lookup);

// The process-wide record (thread-safe one-time initialisation).
const EmbeddedFonts& EmbeddedFontsInstance();
// The embedded collection, or null when it could not be built.
std::shared_ptr<const FontCollection> EmbeddedFontCollection();
// Copy of the embedded family list.
std::vector<std::u16string> EmbeddedFontFamilies();

// Family names of a collection; empty for null.
std::vector<std::u16string> FontCollectionFamilyNames(const FontCollection* collection);
// Face style mask of a family (faces with a simulation do not count): 1 when
// weight < 600 and normal, 2 when < 600 and slanted, 4 when >= 600 and normal,
// 8 when >= 600 and slanted. 0 when the collection is null or lacks the family.
int FontFamilyStyles(std::u16string_view family, const FontCollection* collection);
// True when the embedded family (old names resolved to current families) can
// draw every character of `text`; tab, line feed and carriage return are
// skipped and an empty text is covered. On false, `missing` (when given) gets
// the first code point without a glyph, or 0 when the family is unknown.
bool EmbeddedFontCoversText(std::u16string_view family, std::u16string_view text, char32_t* missing = nullptr);

// ---- Installed families -----------------------------------------------------

// Family names of the fonts installed on the system, each once, in
// fontconfig's order; the font configuration is first brought up to date.
// Empty on failure.
std::vector<std::u16string> SystemFontFamilies();

// ---- Custom collection ------------------------------------------------------

// The one lock guarding the custom collection, the family caches and the font
// file lists. Never held while calling out of the font code.
std::mutex& FontLock();

// The custom collection and its families. Guarded by FontLock().
struct CustomFontState {
  std::shared_ptr<const FontCollection> collection;  // null: none
  std::vector<std::u16string> families;
};
// The process-wide custom state; the caller holds FontLock().
CustomFontState& CustomFontStateInstance();
// Replaces the custom collection with one built from `paths`; the caller
// holds FontLock(). Each OpenType/TrueType file (also WOFF, WOFF2 and
// collections) adds every face under its typographic family name (else its
// legacy family name) and full name; a file whose faces name no family at
// all is added whole under its own names. Folders, unreadable, oversized and
// unsupported files are skipped quietly. An empty list, or one where nothing
// could be added, leaves no custom collection.
void BuildCustomFontCollection(const std::vector<std::filesystem::path>& paths);
// Copy of the custom family list (takes FontLock()).
std::vector<std::u16string> CustomFontFamilies();

// Informational strings of a face, numbered as the font pickers ask for them;
// each reads one record of the face's name table.
enum class FontInfoString {
  Win32FamilyNames = 11,              // name id 1
  Win32SubfamilyNames = 12,           // name id 2
  TypographicFamilyNames = 13,        // name id 16
  TypographicSubfamilyNames = 14,     // name id 17
  FullName = 16,                      // name id 4
  PostScriptName = 17,                // name id 6
  WeightStretchStyleFamilyName = 19,  // name id 21
};
// The English (United States) entry of that string, else its first entry;
// empty for a null face, a face without name table or without the string.
// The caller owns `face` on its thread.
std::u16string FontFaceInformationalString(FT_Face face, FontInfoString id);

// Face style mask (kFace* bits) of a family, looked up in the embedded, then
// the custom, then the installed fonts, stopping at the first that answers
// non-zero; the name is first made canonical. 0 when no one has the family.
// Any thread; takes FontLock() only for the custom step.
int FontFamilyFaces(std::u16string_view family);

// ---- Vertical metric snapping -----------------------------------------------
// Small text keeps crisp when the important horizontal lines of a face
// (baseline, x-height, cap height, descender, ascender and the round
// overshoots of 'o' and 'O') sit on whole pixels: the rasterisers map the y
// of every outline point through a piecewise-linear map built from them.

// Lines of a face in design units, y up from the baseline.
struct FaceVerticalMetrics {
  float unitsPerEm = 1000.0f;
  float baselineUndershoot = 0.0f;  // bottom of 'o' when below the baseline (never positive)
  float xHeight = 0.0f;
  float lowerRoundTop = 0.0f;  // top of 'o', at least the x-height
  float capHeight = 0.0f;
  float upperRoundTop = 0.0f;  // top of 'O', at least the cap height
  float descender = 0.0f;      // bottom of 'p' when below the baseline
  float ascender = 0.0f;       // top of 'd'; 0 without 'd'
  bool snappingEnabled = false;
};

// Up to eight (source, target) pairs in pixels, y up; sources strictly
// increase, targets never decrease. count 0 is the identity.
struct VerticalSnapMap {
  int count = 0;
  float source[8] = {};
  float target[8] = {};

  // Below the first and above the last source y moves by that point's shift;
  // between two sources it is interpolated linearly.
  float Apply(float y) const;
};

// A face the programs carry, recognised by name and weight. The renderer
// factor scales the size-dependent adjustment the text coverage renderer
// gives text below 20 px; pixel fonts never snap.
struct KnownFontFace {
  std::u16string_view postScriptName;
  std::u16string_view family;
  std::uint16_t weight = 0;
  float rendererFactor = 1.0f;
  bool snappingAllowed = true;
};

// The lines of `face` (null: the defaults, snapping off). Snapping is enabled
// only when the face has 'x', 'H', 'o' and 'O', 0 < x-height < cap height, and
// the face is not a known face that forbids it. Loads glyphs into the face's
// slot: the caller owns `face` on its thread.
FaceVerticalMetrics MeasureFaceVerticalMetrics(FT_Face face);
// The snapping map for an em size of `pixelSize` pixels: the identity unless
// snapping is enabled, 0 < pixelSize <= 48 and the snapped x-height is at
// least one pixel.
VerticalSnapMap BuildVerticalSnapMap(const FaceVerticalMetrics& metrics, float pixelSize);
// The known-face row of `face` (null face or not known: null).
const KnownFontFace* FindKnownFontFace(FT_Face face);
// The table lookup behind FindKnownFontFace: a row with this PostScript name
// (ignoring case) and exactly this weight; else the row of this family
// (ignoring case) whose weight is nearest, the earlier row on ties; else null.
const KnownFontFace* LookupKnownFontFace(std::u16string_view postScriptName, std::u16string_view family, int weight);

}  // namespace qz::platform
