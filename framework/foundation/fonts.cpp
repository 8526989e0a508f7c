#include "foundation/fonts.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_IDS_H
#include FT_TRUETYPE_TABLES_H

#include <unicode/uchar.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <unordered_set>

#include "foundation/file_io.h"
#include "foundation/font_families.h"
#include "foundation/utf.h"
#include "qz_embedded_fonts.h"

namespace qz::platform {

// ---- FontFace and FontCollection --------------------------------------------

bool FontFace::MapsCodePoint(char32_t codePoint) const {
  auto it = std::upper_bound(coverage.begin(), coverage.end(), codePoint,
                             [](char32_t cp, const std::pair<char32_t, char32_t>& range) { return cp < range.first; });
  if (it == coverage.begin()) return false;
  --it;
  return codePoint <= it->second;
}

FontCollection::FontCollection(std::vector<FontFace> faces) : faces_(std::move(faces)) {
  for (const FontFace& face : faces_) {
    if (face.family.empty()) continue;
    // Names that differ only in case form one family, as a family lookup
    // cannot tell them apart.
    if (!ContainsFamilyIgnoreCase(families_, face.family)) families_.push_back(face.family);
  }
}

bool FontCollection::HasFamily(std::u16string_view family) const { return ContainsFamilyIgnoreCase(families_, family); }

const FontFace* FontCollection::MatchFace(std::u16string_view family, int weight, int stretch, int style) const {
  const FontFace* best = nullptr;
  long bestScore = 0;
  for (const FontFace& face : faces_) {
    if (!FamilyEqualIgnoreCase(face.family, family)) continue;
    // Stretch matters most, then slant, then weight; a real face beats a
    // simulated one of the same properties.
    long styleCost = 0;
    if (face.style != style) {
      bool bothSlanted = face.style != kFontStyleNormal && style != kFontStyleNormal;
      styleCost = bothSlanted ? 1 : 2;
    }
    long score = std::labs(static_cast<long>(face.stretch) - stretch) * 100000L + styleCost * 10000L +
                 std::labs(static_cast<long>(face.weight) - weight) * 2 + (face.boldSimulation ? 1 : 0);
    if (!best || score < bestScore) {
      best = &face;
      bestScore = score;
    }
  }
  return best;
}

// ---- Reading faces with FreeType ----------------------------------------------

struct FontCollectionBuilder::Library {
  FT_Library ft = nullptr;
  Library() {
    if (FT_Init_FreeType(&ft) != 0) ft = nullptr;
  }
  ~Library() {
    if (ft) FT_Done_FreeType(ft);
  }
};

namespace {

struct FaceCloser {
  void operator()(FT_Face face) const { FT_Done_Face(face); }
};
using FacePtr = std::unique_ptr<std::remove_pointer_t<FT_Face>, FaceCloser>;

FacePtr OpenFace(FT_Library ft, const unsigned char* data, std::size_t size, long index) {
  if (!ft || !data || size == 0) return nullptr;
  if (size > static_cast<std::size_t>(std::numeric_limits<FT_Long>::max())) return nullptr;
  FT_Face face = nullptr;
  if (FT_New_Memory_Face(ft, data, static_cast<FT_Long>(size), index, &face) != 0) return nullptr;
  return FacePtr(face);
}

std::u16string DecodeName(const FT_SfntName& name) {
  std::u16string out;
  bool utf16 = name.platform_id == TT_PLATFORM_MICROSOFT || name.platform_id == TT_PLATFORM_APPLE_UNICODE;
  if (utf16) {
    out.reserve(name.string_len / 2);
    for (FT_UInt i = 0; i + 1 < name.string_len; i += 2) {
      out.push_back(static_cast<char16_t>((name.string[i] << 8) | name.string[i + 1]));
    }
  } else {
    // Macintosh Roman: its ASCII half is all that family names use in practice.
    for (FT_UInt i = 0; i < name.string_len; ++i) {
      unsigned char c = name.string[i];
      out.push_back(c < 0x80 ? static_cast<char16_t>(c) : u'\uFFFD');
    }
  }
  return out;
}

// The name with id `nameId`: the English (United States) Windows name when
// present, otherwise the first readable one, preferring Windows, then Unicode,
// then Macintosh names.
std::u16string ReadName(FT_Face face, FT_UShort nameId) {
  FT_UInt count = FT_Get_Sfnt_Name_Count(face);
  std::u16string byPlatform[3];
  for (FT_UInt i = 0; i < count; ++i) {
    FT_SfntName name;
    if (FT_Get_Sfnt_Name(face, i, &name) != 0 || name.name_id != nameId) continue;
    int rank;
    if (name.platform_id == TT_PLATFORM_MICROSOFT) {
      rank = 0;
    } else if (name.platform_id == TT_PLATFORM_APPLE_UNICODE) {
      rank = 1;
    } else if (name.platform_id == TT_PLATFORM_MACINTOSH && name.encoding_id == TT_MAC_ID_ROMAN) {
      rank = 2;
    } else {
      continue;
    }
    std::u16string text = DecodeName(name);
    if (text.empty()) continue;
    if (rank == 0 && name.language_id == TT_MS_LANGID_ENGLISH_UNITED_STATES) return text;
    if (byPlatform[rank].empty()) byPlatform[rank] = std::move(text);
  }
  for (auto& text : byPlatform) {
    if (!text.empty()) return text;
  }
  return {};
}

// FreeType's own family and style names (ASCII in practice).
std::u16string NarrowToWide(const char* text) { return text ? Utf8ToWide(text) : std::u16string(); }

std::vector<std::pair<char32_t, char32_t>> ReadCoverage(FT_Face face) {
  std::vector<std::pair<char32_t, char32_t>> ranges;
  if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0) return ranges;
  FT_UInt glyph = 0;
  FT_ULong cp = FT_Get_First_Char(face, &glyph);
  while (glyph != 0) {
    char32_t c = static_cast<char32_t>(cp);
    if (!ranges.empty() && ranges.back().second + 1 == c) {
      ranges.back().second = c;
    } else if (ranges.empty() || ranges.back().second < c) {
      ranges.emplace_back(c, c);
    }
    cp = FT_Get_Next_Char(face, cp, &glyph);
  }
  return ranges;
}

// Reads a face's own description: weight-stretch-style family (falling back
// to the typographic, then the legacy family), face and full names, weight,
// stretch and slant.
std::optional<FontFace> DescribeFace(FT_Face face) {
  FontFace out;
  if (FT_IS_SFNT(face)) {
    out.family = ReadName(face, TT_NAME_ID_WWS_FAMILY);
    if (out.family.empty()) out.family = ReadName(face, TT_NAME_ID_TYPOGRAPHIC_FAMILY);
    if (out.family.empty()) out.family = ReadName(face, TT_NAME_ID_FONT_FAMILY);
    out.faceName = ReadName(face, TT_NAME_ID_WWS_SUBFAMILY);
    if (out.faceName.empty()) out.faceName = ReadName(face, TT_NAME_ID_TYPOGRAPHIC_SUBFAMILY);
    if (out.faceName.empty()) out.faceName = ReadName(face, TT_NAME_ID_FONT_SUBFAMILY);
    out.fullName = ReadName(face, TT_NAME_ID_FULL_NAME);
  }
  if (out.family.empty()) out.family = NarrowToWide(face->family_name);
  if (out.faceName.empty()) out.faceName = NarrowToWide(face->style_name);
  if (out.family.empty()) return std::nullopt;
  if (out.fullName.empty()) {
    out.fullName = out.family;
    if (!out.faceName.empty() && out.faceName != u"Regular") out.fullName += u" " + out.faceName;
  }

  bool bold = (face->style_flags & FT_STYLE_FLAG_BOLD) != 0;
  bool italic = (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
  out.weight = bold ? 700 : 400;
  out.style = italic ? kFontStyleItalic : kFontStyleNormal;
  auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  if (os2 && os2->version != 0xFFFF) {
    if (os2->usWeightClass >= 1 && os2->usWeightClass <= 1000) out.weight = os2->usWeightClass;
    if (os2->usWidthClass >= 1 && os2->usWidthClass <= 9) out.stretch = os2->usWidthClass;
    if (os2->fsSelection & (1u << 0)) {
      out.style = kFontStyleItalic;
    } else if (os2->fsSelection & (1u << 9)) {
      out.style = kFontStyleOblique;
    }
  }
  out.coverage = ReadCoverage(face);
  return out;
}

}  // namespace

FontCollectionBuilder::FontCollectionBuilder() : library_(std::make_unique<Library>()) {}
FontCollectionBuilder::~FontCollectionBuilder() = default;

bool FontCollectionBuilder::AddFontFile(const unsigned char* data, std::size_t size,
                                        std::shared_ptr<const void> keepAlive) {
  FacePtr first = OpenFace(library_->ft, data, size, 0);
  if (!first) return false;
  long count = std::clamp<long>(first->num_faces, 1, 1024);
  std::vector<FontFace> added;
  for (long index = 0; index < count; ++index) {
    FacePtr face = index == 0 ? std::move(first) : OpenFace(library_->ft, data, size, index);
    if (!face) continue;
    std::optional<FontFace> described = DescribeFace(face.get());
    if (!described) continue;
    described->data = data;
    described->size = size;
    described->faceIndex = static_cast<int>(index);
    described->keepAlive = keepAlive;
    added.push_back(std::move(*described));
  }
  if (added.empty()) return false;
  for (FontFace& face : added) faces_.push_back(std::move(face));
  return true;
}

bool FontCollectionBuilder::AddFaceWithProperties(const unsigned char* data, std::size_t size, int faceIndex,
                                                  bool boldSimulation, const FontFaceProperties& properties,
                                                  std::shared_ptr<const void> keepAlive) {
  if (faceIndex < 0 || properties.family.empty()) return false;
  FacePtr face = OpenFace(library_->ft, data, size, faceIndex);
  if (!face) return false;
  FontFace out;
  out.family = properties.family;
  out.fullName = properties.fullName;
  out.faceName = properties.faceName;
  out.weight = properties.weight;
  out.stretch = properties.stretch;
  out.style = properties.style;
  out.boldSimulation = boldSimulation;
  out.data = data;
  out.size = size;
  out.faceIndex = faceIndex;
  out.keepAlive = std::move(keepAlive);
  out.coverage = ReadCoverage(face.get());
  faces_.push_back(std::move(out));
  return true;
}

std::shared_ptr<const FontCollection> FontCollectionBuilder::Build() {
  if (faces_.empty()) return nullptr;
  return std::make_shared<const FontCollection>(faces_);
}

// ---- Embedded collection --------------------------------------------------------

std::span<const unsigned char> EmbeddedFontResource(int id) {
  char key[16];
  auto [end, ec] = std::to_chars(key, key + sizeof key - 1, id);
  if (ec != std::errc()) return {};
  *end = '\0';
  for (uint64_t i = 0; i < qz_embedded_fonts_file_count; ++i) {
    const qz_embedded_file& file = qz_embedded_fonts_files[i];
    if (std::strcmp(file.key, key) == 0 && file.size > 0) {
      return {file.data, static_cast<std::size_t>(file.size)};
    }
  }
  return {};
}

EmbeddedFonts BuildEmbeddedFonts(const FontResourceLookup& lookup) {
  EmbeddedFonts fonts;
  if (!lookup) return fonts;
  FontCollectionBuilder builder;
  auto addWhole = [&](int id) {
    std::span<const unsigned char> data = lookup(id);
    return !data.empty() && builder.AddFontFile(data.data(), data.size());
  };
  // Inter is the UI face: without both of its faces there is no collection.
  if (!addWhole(301) || !addWhole(302)) return fonts;

  for (int id : {309, 310, 303, 304, 305, 306, 307, 308}) {
    if (id == 305 || id == 306) {
      // The unscii file names its face "16"; register it under the names
      // the rest of the program uses, the bold face as a simulation.
      std::span<const unsigned char> data = lookup(id);
      if (data.empty()) continue;
      bool bold = id == 306;
      FontFaceProperties properties;
      properties.family = u"unscii";
      properties.fullName = bold ? u"unscii-16 Bold" : u"unscii-16";
      properties.faceName = bold ? u"Bold" : u"Regular";
      properties.weight = bold ? 700 : 400;
      properties.stretch = 5;
      properties.style = kFontStyleNormal;
      builder.AddFaceWithProperties(data.data(), data.size(), 0, bold, properties);
    } else {
      addWhole(id);
    }
  }
  fonts.collection = builder.Build();
  fonts.families = FontCollectionFamilyNames(fonts.collection.get());
  return fonts;
}

const EmbeddedFonts& EmbeddedFontsInstance() {
  static const EmbeddedFonts fonts = BuildEmbeddedFonts(&EmbeddedFontResource);
  return fonts;
}

std::shared_ptr<const FontCollection> EmbeddedFontCollection() { return EmbeddedFontsInstance().collection; }

std::vector<std::u16string> EmbeddedFontFamilies() { return EmbeddedFontsInstance().families; }

std::vector<std::u16string> FontCollectionFamilyNames(const FontCollection* collection) {
  if (!collection) return {};
  return collection->Families();
}

int FontFamilyStyles(std::u16string_view family, const FontCollection* collection) {
  if (!collection) return 0;
  int mask = 0;
  for (const FontFace& face : collection->Faces()) {
    if (face.HasSimulation() || !FamilyEqualIgnoreCase(face.family, family)) continue;
    bool bold = face.weight >= 600;
    bool slanted = face.style != kFontStyleNormal;
    mask |= bold ? (slanted ? kFaceBoldItalic : kFaceBold) : (slanted ? kFaceItalic : kFaceRegular);
  }
  return mask;
}

bool EmbeddedFontCoversText(std::u16string_view family, std::u16string_view text, char32_t* missing) {
  if (missing) *missing = 0;
  const FontCollection* collection = EmbeddedFontsInstance().collection.get();
  if (!collection || family.empty()) return false;
  std::u16string canonical = CanonicalFontFamily(family);
  const FontFace* face = collection->MatchFace(canonical, 400, 5, kFontStyleNormal);
  if (!face) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t cp = text[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    }
    if (cp == u'\t' || cp == u'\n' || cp == u'\r') continue;
    if (!face->MapsCodePoint(cp)) {
      if (missing) *missing = cp;
      return false;
    }
  }
  return true;
}

// ---- Installed families ---------------------------------------------------------

std::vector<std::u16string> SystemFontFamilies() {
  std::vector<std::u16string> families;
  // Picks up fonts installed or removed since the configuration was loaded
  // (the check stats the configuration files and font folders).
  if (!FcConfigUptoDate(nullptr)) FcInitReinitialize();
  FcPattern* pattern = FcPatternCreate();
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_FAMILYLANG, nullptr);
  FcFontSet* set = (pattern && objects) ? FcFontList(nullptr, pattern, objects) : nullptr;
  if (set) {
    std::unordered_set<std::u16string> seen;
    for (int i = 0; i < set->nfont; ++i) {
      // A face lists its family in several languages and forms; take the
      // English one, else the first.
      FcChar8* chosen = nullptr;
      FcChar8* name = nullptr;
      for (int n = 0; FcPatternGetString(set->fonts[i], FC_FAMILY, n, &name) == FcResultMatch; ++n) {
        if (!chosen) chosen = name;
        FcChar8* lang = nullptr;
        if (FcPatternGetString(set->fonts[i], FC_FAMILYLANG, n, &lang) == FcResultMatch && lang &&
            std::strncmp(reinterpret_cast<const char*>(lang), "en", 2) == 0) {
          chosen = name;
          break;
        }
      }
      if (!chosen || !*chosen) continue;
      std::u16string family = Utf8ToWide(reinterpret_cast<const char*>(chosen));
      if (seen.insert(family).second) families.push_back(std::move(family));
    }
    FcFontSetDestroy(set);
  }
  if (objects) FcObjectSetDestroy(objects);
  if (pattern) FcPatternDestroy(pattern);
  return families;
}

// ---- Custom collection ----------------------------------------------------------

std::mutex& FontLock() {
  static std::mutex lock;
  return lock;
}

CustomFontState& CustomFontStateInstance() {
  static CustomFontState state;
  return state;
}

namespace {

// Larger files are not fonts a user means to bring along; reading them under
// the font lock would stall every text user.
constexpr std::uint64_t kMaxFontFileBytes = std::uint64_t{256} << 20;

// The whole file, or null for anything but a readable, non-empty regular
// file of a plausible size.
std::shared_ptr<const std::string> ReadFontFile(const std::filesystem::path& path) {
  Result<std::string> bytes = ReadWholeFile(path, kMaxFontFileBytes);
  if (!bytes || bytes->empty()) return nullptr;
  return std::make_shared<const std::string>(std::move(*bytes));
}

struct LibraryHolder {
  FT_Library ft = nullptr;
  LibraryHolder() {
    if (FT_Init_FreeType(&ft) != 0) ft = nullptr;
  }
  ~LibraryHolder() {
    if (ft) FT_Done_FreeType(ft);
  }
  LibraryHolder(const LibraryHolder&) = delete;
  LibraryHolder& operator=(const LibraryHolder&) = delete;
};

FT_UShort NameIdOf(FontInfoString id) {
  switch (id) {
    case FontInfoString::Win32FamilyNames:
      return TT_NAME_ID_FONT_FAMILY;
    case FontInfoString::Win32SubfamilyNames:
      return TT_NAME_ID_FONT_SUBFAMILY;
    case FontInfoString::TypographicFamilyNames:
      return TT_NAME_ID_TYPOGRAPHIC_FAMILY;
    case FontInfoString::TypographicSubfamilyNames:
      return TT_NAME_ID_TYPOGRAPHIC_SUBFAMILY;
    case FontInfoString::FullName:
      return TT_NAME_ID_FULL_NAME;
    case FontInfoString::PostScriptName:
      return TT_NAME_ID_PS_NAME;
    case FontInfoString::WeightStretchStyleFamilyName:
      return TT_NAME_ID_WWS_FAMILY;
  }
  return 0xFFFF;
}

// Adds the faces of one font file; false when nothing was added.
bool AddCustomFontFile(FT_Library ft, FontCollectionBuilder& builder, const std::shared_ptr<const std::string>& bytes) {
  const auto* data = reinterpret_cast<const unsigned char*>(bytes->data());
  const std::size_t size = bytes->size();
  FacePtr first = OpenFace(ft, data, size, 0);
  // Only OpenType and TrueType (WOFF and WOFF2 decode to them): bitmap and
  // Type 1 formats are not supported font files here.
  if (!first || !FT_IS_SFNT(first.get()) || first->num_faces <= 0) return false;
  const long count = std::min<long>(first->num_faces, 1024);
  bool added = false;
  for (long index = 0; index < count; ++index) {
    FacePtr face = index == 0 ? std::move(first) : OpenFace(ft, data, size, index);
    if (!face) continue;
    std::u16string family = ReadName(face.get(), TT_NAME_ID_TYPOGRAPHIC_FAMILY);
    if (family.empty()) family = ReadName(face.get(), TT_NAME_ID_FONT_FAMILY);
    if (family.empty()) {
      // Nothing to file the face under: let the file describe itself, once.
      return builder.AddFontFile(data, size, bytes) || added;
    }
    std::optional<FontFace> described = DescribeFace(face.get());
    FontFaceProperties properties;
    properties.family = family;
    properties.fullName = ReadName(face.get(), TT_NAME_ID_FULL_NAME);
    if (properties.fullName.empty()) properties.fullName = family;
    if (described) {
      properties.faceName = described->faceName;
      properties.weight = described->weight;
      properties.stretch = described->stretch;
      properties.style = described->style;
    }
    if (builder.AddFaceWithProperties(data, size, static_cast<int>(index), false, properties, bytes)) added = true;
  }
  return added;
}

// Style mask of an installed family, from fontconfig's list of its faces.
int SystemFamilyStyles(std::u16string_view family) {
  std::string name = WideToUtf8(family);
  FcPattern* pattern = FcPatternCreate();
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_WEIGHT, FC_SLANT, FC_VARIABLE, nullptr);
  int mask = 0;
  if (pattern && objects && FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()))) {
    if (FcFontSet* set = FcFontList(nullptr, pattern, objects)) {
      for (int i = 0; i < set->nfont; ++i) {
        FcBool variable = FcFalse;
        if (FcPatternGetBool(set->fonts[i], FC_VARIABLE, 0, &variable) == FcResultMatch && variable) continue;
        double weight = 0.0;
        int slant = FC_SLANT_ROMAN;
        // A variable face lists a weight range: its named instances answer.
        if (FcPatternGetDouble(set->fonts[i], FC_WEIGHT, 0, &weight) != FcResultMatch) {
          int whole = 0;
          if (FcPatternGetInteger(set->fonts[i], FC_WEIGHT, 0, &whole) != FcResultMatch) continue;
          weight = whole;
        }
        FcPatternGetInteger(set->fonts[i], FC_SLANT, 0, &slant);
        bool bold = FcWeightToOpenTypeDouble(weight) >= 600.0;
        bool slanted = slant != FC_SLANT_ROMAN;
        mask |= bold ? (slanted ? kFaceBoldItalic : kFaceBold) : (slanted ? kFaceItalic : kFaceRegular);
      }
      FcFontSetDestroy(set);
    }
  }
  if (objects) FcObjectSetDestroy(objects);
  if (pattern) FcPatternDestroy(pattern);
  return mask;
}

}  // namespace

void BuildCustomFontCollection(const std::vector<std::filesystem::path>& paths) {
  CustomFontState& state = CustomFontStateInstance();
  state.collection.reset();
  state.families.clear();
  if (paths.empty()) return;
  LibraryHolder library;
  if (!library.ft) return;
  FontCollectionBuilder builder;
  for (const std::filesystem::path& path : paths) {
    std::shared_ptr<const std::string> bytes = ReadFontFile(path);
    if (bytes) AddCustomFontFile(library.ft, builder, bytes);
  }
  state.collection = builder.Build();
  state.families = FontCollectionFamilyNames(state.collection.get());
}

std::vector<std::u16string> CustomFontFamilies() {
  std::lock_guard<std::mutex> guard(FontLock());
  return CustomFontStateInstance().families;
}

std::u16string FontFaceInformationalString(FT_Face face, FontInfoString id) {
  if (!face || !FT_IS_SFNT(face)) return {};
  FT_UShort nameId = NameIdOf(id);
  if (nameId == 0xFFFF) return {};
  return ReadName(face, nameId);
}

int FontFamilyFaces(std::u16string_view family) {
  if (family.empty()) return 0;
  const std::u16string canonical = CanonicalFontFamily(family);
  int mask = FontFamilyStyles(canonical, EmbeddedFontsInstance().collection.get());
  if (mask != 0) return mask;
  WithCustomFontCollection([&](const FontCollection* collection) { mask = FontFamilyStyles(canonical, collection); });
  if (mask != 0) return mask;
  return SystemFamilyStyles(canonical);
}

// ---- Vertical metric snapping ---------------------------------------------------

namespace {

constexpr KnownFontFace kKnownFaces[] = {
    {u"Inter-Regular", u"Inter", 400, 0.925f, true},
    {u"Inter-Bold", u"Inter", 700, 0.45f, true},
    {u"JetBrainsMono-Regular", u"JetBrains Mono", 400, 0.918f, true},
    {u"JetBrainsMono-ExtraBold", u"JetBrains Mono", 800, 0.45f, true},
    {u"Silkscreen-Regular", u"Silkscreen", 400, 0.561f, false},
    {u"Silkscreen-Bold", u"Silkscreen", 700, 0.45f, false},
    {u"Urbanist-Regular", u"Urbanist", 400, 1.138f, true},
    {u"Urbanist-Bold", u"Urbanist", 700, 0.561f, true},
    {u"unscii-16", u"unscii", 0, 0.561f, false},
};

// Same length and equal units after simple lower-casing.
bool EqualLowered(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i] && u_tolower(a[i]) != u_tolower(b[i])) return false;
  }
  return true;
}

struct GlyphExtent {
  bool present = false;
  float top = 0.0f;
  float bottom = 0.0f;
};

// The glyph box of `character` in design units (y up).
GlyphExtent DesignExtent(FT_Face face, char32_t character) {
  GlyphExtent extent;
  FT_UInt glyph = FT_Get_Char_Index(face, character);
  if (glyph == 0) return extent;
  extent.present = true;
  if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) return extent;
  const FT_Glyph_Metrics& metrics = face->glyph->metrics;
  extent.top = static_cast<float>(metrics.horiBearingY);
  extent.bottom = static_cast<float>(metrics.horiBearingY - metrics.height);
  return extent;
}

int FaceWeight(FT_Face face) {
  auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  if (os2 && os2->version != 0xFFFF && os2->usWeightClass >= 1 && os2->usWeightClass <= 1000) {
    return os2->usWeightClass;
  }
  return (face->style_flags & FT_STYLE_FLAG_BOLD) ? 700 : 400;
}

// The family the face files itself under: its weight-stretch-style family,
// else its typographic family, else its legacy family.
std::u16string FaceFamilyName(FT_Face face) {
  std::u16string family;
  if (FT_IS_SFNT(face)) {
    family = ReadName(face, TT_NAME_ID_WWS_FAMILY);
    if (family.empty()) family = ReadName(face, TT_NAME_ID_TYPOGRAPHIC_FAMILY);
    if (family.empty()) family = ReadName(face, TT_NAME_ID_FONT_FAMILY);
  }
  if (family.empty()) family = NarrowToWide(face->family_name);
  return family;
}

float RoundHalfAway(float value) { return std::round(value); }

}  // namespace

float VerticalSnapMap::Apply(float y) const {
  if (count <= 0) return y;
  const int n = std::min(count, 8);
  if (y <= source[0]) return y - source[0] + target[0];
  if (y >= source[n - 1]) return y - source[n - 1] + target[n - 1];
  for (int i = 0; i + 1 < n; ++i) {
    if (y >= source[i] && y < source[i + 1]) {
      return target[i] + (y - source[i]) / (source[i + 1] - source[i]) * (target[i + 1] - target[i]);
    }
  }
  return y;
}

FaceVerticalMetrics MeasureFaceVerticalMetrics(FT_Face face) {
  FaceVerticalMetrics metrics;
  if (!face) return metrics;
  if (face->units_per_EM != 0) metrics.unitsPerEm = static_cast<float>(face->units_per_EM);
  float fontXHeight = 0.0f;
  float fontCapHeight = 0.0f;
  auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  if (os2 && os2->version != 0xFFFF && os2->version >= 2) {
    fontXHeight = static_cast<float>(os2->sxHeight);
    fontCapHeight = static_cast<float>(os2->sCapHeight);
  }
  const GlyphExtent x = DesignExtent(face, U'x');
  const GlyphExtent h = DesignExtent(face, U'H');
  const GlyphExtent o = DesignExtent(face, U'o');
  const GlyphExtent bigO = DesignExtent(face, U'O');
  const GlyphExtent p = DesignExtent(face, U'p');
  const GlyphExtent d = DesignExtent(face, U'd');

  metrics.xHeight = fontXHeight != 0.0f ? fontXHeight : (x.present ? x.top : 0.0f);
  metrics.capHeight = fontCapHeight != 0.0f ? fontCapHeight : (h.present ? h.top : 0.0f);
  if (x.present && h.present && o.present && bigO.present) {
    metrics.xHeight = x.top;
    metrics.baselineUndershoot = std::min(o.bottom, 0.0f);
    metrics.capHeight = h.top;
    metrics.lowerRoundTop = std::max(o.top, metrics.xHeight);
    metrics.upperRoundTop = std::max(bigO.top, metrics.capHeight);
    metrics.descender = p.present ? std::min(p.bottom, 0.0f) : 0.0f;
    metrics.ascender = d.present ? d.top : 0.0f;
    metrics.snappingEnabled = metrics.xHeight > 0.0f && metrics.xHeight < metrics.capHeight;
  }
  const KnownFontFace* known = FindKnownFontFace(face);
  if (known && !known->snappingAllowed) metrics.snappingEnabled = false;
  return metrics;
}

VerticalSnapMap BuildVerticalSnapMap(const FaceVerticalMetrics& metrics, float size) {
  VerticalSnapMap map;
  if (!metrics.snappingEnabled || !(size > 0.0f) || size > 48.0f) return map;
  const float s = size / metrics.unitsPerEm;
  const float xHeight = s * metrics.xHeight;
  const float snappedX = size < 20.0f ? std::floor(xHeight + 0.62f) : std::floor(xHeight + 0.5f);
  if (snappedX < 1.0f) return map;
  const float capHeight = s * metrics.capHeight;
  const float snappedCap = std::max(std::floor(capHeight + 0.5f), snappedX + 1.0f);

  auto add = [&map](float source, float target) {
    if (map.count >= 8) return;
    if (map.count > 0 && !(source > map.source[map.count - 1] + 0.001f)) return;
    map.source[map.count] = source;
    map.target[map.count] = map.count == 0 ? target : std::max(target, map.target[map.count - 1]);
    ++map.count;
  };
  const float descender = s * metrics.descender;
  if (descender < -0.5f) add(descender, RoundHalfAway(descender));
  const float undershoot = s * metrics.baselineUndershoot;
  if (undershoot < -0.001f) add(undershoot, undershoot > -0.6f ? 0.0f : RoundHalfAway(undershoot));
  add(0.0f, 0.0f);
  add(xHeight, snappedX);
  const float lowerRound = s * metrics.lowerRoundTop;
  if (lowerRound > xHeight + 0.001f && lowerRound < capHeight) {
    add(lowerRound, lowerRound - xHeight < 0.6f ? snappedX : snappedX + RoundHalfAway(lowerRound - xHeight));
  }
  add(capHeight, snappedCap);
  const float upperRound = s * metrics.upperRoundTop;
  if (upperRound > capHeight + 0.001f) {
    add(upperRound, upperRound - capHeight < 0.6f ? snappedCap : snappedCap + RoundHalfAway(upperRound - capHeight));
  }
  const float ascender = s * metrics.ascender;
  if (ascender > std::max(capHeight, upperRound) + 0.5f) add(ascender, RoundHalfAway(ascender));
  return map;
}

const KnownFontFace* LookupKnownFontFace(std::u16string_view postScriptName, std::u16string_view family, int weight) {
  if (!postScriptName.empty()) {
    for (const KnownFontFace& row : kKnownFaces) {
      if (row.weight == weight && EqualLowered(row.postScriptName, postScriptName)) return &row;
    }
  }
  const KnownFontFace* best = nullptr;
  int bestDistance = 0;
  for (const KnownFontFace& row : kKnownFaces) {
    if (!EqualLowered(row.family, family)) continue;
    int distance = std::abs(static_cast<int>(row.weight) - weight);
    if (!best || distance < bestDistance) {
      best = &row;
      bestDistance = distance;
    }
  }
  return best;
}

const KnownFontFace* FindKnownFontFace(FT_Face face) {
  if (!face) return nullptr;
  const std::u16string family = FaceFamilyName(face);
  std::u16string postScriptName;
  if (FT_IS_SFNT(face)) postScriptName = ReadName(face, TT_NAME_ID_PS_NAME);
  if (postScriptName.empty()) postScriptName = NarrowToWide(FT_Get_Postscript_Name(face));
  const int weight = FaceWeight(face);
  if (const KnownFontFace* row = LookupKnownFontFace(postScriptName, family, weight)) return row;
  std::u16string typographic = FontFaceInformationalString(face, FontInfoString::TypographicFamilyNames);
  if (typographic.empty()) return nullptr;
  return LookupKnownFontFace(postScriptName, typographic, weight);
}

}  // namespace qz::platform
