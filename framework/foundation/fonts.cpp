#include "foundation/fonts.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_IDS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <unordered_set>

#include "foundation/font_families.h"
#include "foundation/utf.h"
#include "qz_embedded_fonts.h"

namespace qz::platform {

// ---- FontFace and FontCollection --------------------------------------------

bool FontFace::MapsCodePoint(char32_t codePoint) const {
  auto it = std::upper_bound(
      coverage.begin(), coverage.end(), codePoint,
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

bool FontCollection::HasFamily(std::u16string_view family) const {
  return ContainsFamilyIgnoreCase(families_, family);
}

const FontFace* FontCollection::MatchFace(std::u16string_view family, int weight, int stretch,
                                          int style) const {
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
    long score = std::labs(static_cast<long>(face.stretch) - stretch) * 100000L +
                 styleCost * 10000L + std::labs(static_cast<long>(face.weight) - weight) * 2 +
                 (face.boldSimulation ? 1 : 0);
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
  bool utf16 =
      name.platform_id == TT_PLATFORM_MICROSOFT || name.platform_id == TT_PLATFORM_APPLE_UNICODE;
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

bool FontCollectionBuilder::AddFaceWithProperties(const unsigned char* data, std::size_t size,
                                                  int faceIndex, bool boldSimulation,
                                                  const FontFaceProperties& properties,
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

std::shared_ptr<const FontCollection> EmbeddedFontCollection() {
  return EmbeddedFontsInstance().collection;
}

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

bool EmbeddedFontCoversText(std::u16string_view family, std::u16string_view text,
                            char32_t* missing) {
  if (missing) *missing = 0;
  const FontCollection* collection = EmbeddedFontsInstance().collection.get();
  if (!collection || family.empty()) return false;
  std::u16string canonical = CanonicalFontFamily(family);
  const FontFace* face = collection->MatchFace(canonical, 400, 5, kFontStyleNormal);
  if (!face) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t cp = text[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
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
      for (int n = 0; FcPatternGetString(set->fonts[i], FC_FAMILY, n, &name) == FcResultMatch;
           ++n) {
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

void BuildCustomFontCollection(const std::vector<std::filesystem::path>& paths) {
  CustomFontState& state = CustomFontStateInstance();
  state.collection.reset();
  state.families.clear();
  if (paths.empty()) return;
  // Reading faces from the files is still to come: until then a non-empty
  // list leaves no custom collection either.
}

std::vector<std::u16string> CustomFontFamilies() {
  std::lock_guard<std::mutex> guard(FontLock());
  return CustomFontStateInstance().families;
}

}  // namespace qz::platform
