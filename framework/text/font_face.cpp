#include "text/font_face.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include <hb.h>
#include <sys/mman.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "foundation/file_io.h"
#include "foundation/font_families.h"
#include "foundation/utf.h"

namespace qz::text {

struct FontFace::Source {
  const unsigned char* data = nullptr;
  std::size_t size = 0;
  std::shared_ptr<const void> owner;  // keeps `data` alive; null for static bytes
};

namespace {

// Files mapped from disk; a larger one is no font.
constexpr std::size_t kMaxMappedFontBytes = std::size_t{1} << 30;
// Bounds of the per-style caches; exceeding one empties it.
constexpr std::size_t kMaxResolvedEntries = 4096;
constexpr std::size_t kMaxFallbackEntries = 65536;
constexpr std::size_t kRecentFallbacks = 8;

// One FreeType library for reading faces while they are made; every use is
// under its lock.
struct CreationLibrary {
  std::mutex mutex;
  FT_Library ft = nullptr;
  CreationLibrary() {
    if (FT_Init_FreeType(&ft) != 0) ft = nullptr;
  }
};
CreationLibrary& Creation() {
  static CreationLibrary* library = new CreationLibrary;  // used until exit, never closed
  return *library;
}

// The FreeType faces of one thread, closed when the thread ends.
struct ThreadFaces {
  FT_Library ft = nullptr;
  std::unordered_map<const FontFace*, FT_Face> faces;
  ThreadFaces() {
    if (FT_Init_FreeType(&ft) != 0) ft = nullptr;
  }
  ~ThreadFaces() {
    for (auto& entry : faces) {
      if (entry.second) FT_Done_Face(entry.second);
    }
    if (ft) FT_Done_FreeType(ft);
  }
};

bool IsWoff(const unsigned char* data, std::size_t size) {
  return size >= 4 && (std::memcmp(data, "wOFF", 4) == 0 || std::memcmp(data, "wOF2", 4) == 0);
}

void PutU16(std::vector<unsigned char>& out, std::size_t at, std::uint32_t value) {
  out[at] = static_cast<unsigned char>(value >> 8);
  out[at + 1] = static_cast<unsigned char>(value);
}
void PutU32(std::vector<unsigned char>& out, std::size_t at, std::uint32_t value) {
  PutU16(out, at, value >> 16);
  PutU16(out, at + 2, value & 0xFFFF);
}

// A plain OpenType file holding every table of `face`, as FreeType decoded it
// (WOFF and WOFF2 are compressed forms of such a file). Null on failure.
std::shared_ptr<std::vector<unsigned char>> RebuildSfnt(FT_Face face) {
  FT_ULong tableCount = 0;
  if (FT_Sfnt_Table_Info(face, 0, nullptr, &tableCount) != 0 || tableCount == 0 || tableCount > 1024) return nullptr;
  struct Table {
    FT_ULong tag = 0;
    std::vector<unsigned char> bytes;
  };
  std::vector<Table> tables;
  for (FT_UInt i = 0; i < tableCount; ++i) {
    Table table;
    FT_ULong length = 0;
    if (FT_Sfnt_Table_Info(face, i, &table.tag, &length) != 0) continue;
    table.bytes.resize(length);
    if (length > 0 && FT_Load_Sfnt_Table(face, table.tag, 0, table.bytes.data(), &length) != 0) continue;
    tables.push_back(std::move(table));
  }
  if (tables.empty()) return nullptr;
  std::sort(tables.begin(), tables.end(), [](const Table& a, const Table& b) { return a.tag < b.tag; });
  const bool cff =
      std::any_of(tables.begin(), tables.end(), [](const Table& t) { return t.tag == TTAG_CFF || t.tag == TTAG_CFF2; });
  const std::uint32_t count = static_cast<std::uint32_t>(tables.size());
  std::uint32_t selector = 0;
  while ((2u << selector) <= count) ++selector;
  const std::uint32_t searchRange = (1u << selector) * 16;

  std::size_t total = 12 + 16 * static_cast<std::size_t>(count);
  for (const Table& table : tables) total += (table.bytes.size() + 3) & ~std::size_t{3};
  auto out = std::make_shared<std::vector<unsigned char>>(total, 0);
  PutU32(*out, 0, cff ? 0x4F54544Fu : 0x00010000u);  // 'OTTO' or 1.0
  PutU16(*out, 4, count);
  PutU16(*out, 6, searchRange);
  PutU16(*out, 8, selector);
  PutU16(*out, 10, count * 16 - searchRange);
  std::size_t offset = 12 + 16 * static_cast<std::size_t>(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    const Table& table = tables[i];
    std::copy(table.bytes.begin(), table.bytes.end(), out->begin() + static_cast<std::ptrdiff_t>(offset));
    std::uint32_t sum = 0;
    for (std::size_t at = 0; at < table.bytes.size(); at += 4) {
      std::uint32_t word = 0;
      for (std::size_t k = 0; k < 4; ++k) {
        word = (word << 8) | (at + k < table.bytes.size() ? table.bytes[at + k] : 0);
      }
      sum += word;
    }
    const std::size_t record = 12 + 16 * static_cast<std::size_t>(i);
    PutU32(*out, record, static_cast<std::uint32_t>(table.tag));
    PutU32(*out, record + 4, sum);
    PutU32(*out, record + 8, static_cast<std::uint32_t>(offset));
    PutU32(*out, record + 12, static_cast<std::uint32_t>(table.bytes.size()));
    offset += (table.bytes.size() + 3) & ~std::size_t{3};
  }
  return out;
}

// The face's own family: weight-stretch-style, typographic, legacy name.
std::u16string FamilyOf(FT_Face face) {
  std::u16string family =
      platform::FontFaceInformationalString(face, platform::FontInfoString::WeightStretchStyleFamilyName);
  if (family.empty()) {
    family = platform::FontFaceInformationalString(face, platform::FontInfoString::TypographicFamilyNames);
  }
  if (family.empty()) family = platform::FontFaceInformationalString(face, platform::FontInfoString::Win32FamilyNames);
  if (family.empty() && face->family_name) family = Utf8ToWide(face->family_name);
  return family;
}

// ---- The store -------------------------------------------------------------------

struct FaceRequest {
  std::shared_ptr<const FontFace::Source> source;  // plain OpenType bytes
  const void* key = nullptr;                       // identity of the original bytes
  int faceIndex = 0;
  int weight = 400;
  bool slanted = false;
  bool boldSimulation = false;  // the collection asks for emboldening
};

struct ResolveKey {
  std::u16string family;
  bool bold = false;
  bool italic = false;
  bool operator<(const ResolveKey& other) const {
    return std::tie(family, bold, italic) < std::tie(other.family, other.bold, other.italic);
  }
};

struct Store {
  std::mutex mutex;
  // Every face ever made, by (bytes, index, emboldened, slanted); never removed.
  std::map<std::tuple<const void*, int, bool, bool>, std::unique_ptr<FontFace>> faces;
  // Decoded or mapped bytes, by the identity of their origin and face index.
  std::map<std::pair<const void*, int>, std::pair<std::shared_ptr<const FontFace::Source>, int>> sources;
  std::unordered_map<std::string, std::shared_ptr<const FontFace::Source>> files;
  // Answers for the current font revisions.
  std::uint64_t customRevision = 0;
  std::uint64_t installedRevision = 0;
  std::map<ResolveKey, const FontFace*> resolved;
  std::unordered_map<std::uint64_t, const FontFace*> fallbacks;
  std::vector<std::tuple<const FontFace*, bool, bool>> recentFallbacks;  // most recent first
};

Store& TheStore() {
  static Store* store = new Store;  // faces are handed out until exit: never destroyed
  return *store;
}

// Drops the answers of older font revisions; the caller holds the store lock.
void CheckRevisionsLocked(Store& store, std::uint64_t custom, std::uint64_t installed) {
  if (store.customRevision == custom && store.installedRevision == installed) return;
  store.customRevision = custom;
  store.installedRevision = installed;
  store.resolved.clear();
  store.fallbacks.clear();
  store.recentFallbacks.clear();
}

// Plain OpenType bytes for face `index` of `data`; the caller holds the store
// lock. WOFF and WOFF2 faces are decoded once, into a file of their own.
std::pair<std::shared_ptr<const FontFace::Source>, int> SourceLocked(Store& store, const unsigned char* data,
                                                                     std::size_t size, int index,
                                                                     std::shared_ptr<const void> owner) {
  auto key = std::make_pair(static_cast<const void*>(data), IsWoff(data, size) ? index : -1);
  auto found = store.sources.find(key);
  if (found != store.sources.end()) return found->second;
  std::pair<std::shared_ptr<const FontFace::Source>, int> result{nullptr, index};
  if (!IsWoff(data, size)) {
    auto source = std::make_shared<FontFace::Source>();
    source->data = data;
    source->size = size;
    source->owner = std::move(owner);
    result.first = std::move(source);
  } else {
    CreationLibrary& library = Creation();
    std::lock_guard<std::mutex> guard(library.mutex);
    FT_Face face = nullptr;
    if (library.ft && FT_New_Memory_Face(library.ft, data, static_cast<FT_Long>(size), index, &face) == 0) {
      if (std::shared_ptr<std::vector<unsigned char>> plain = RebuildSfnt(face)) {
        auto source = std::make_shared<FontFace::Source>();
        source->data = plain->data();
        source->size = plain->size();
        source->owner = std::move(plain);
        result = {std::move(source), 0};
      }
      FT_Done_Face(face);
    }
  }
  store.sources.emplace(key, result);
  return result;
}

// A font file of the system, mapped read-only; the caller holds the store lock.
std::shared_ptr<const FontFace::Source> MappedFileLocked(Store& store, const std::string& path) {
  auto found = store.files.find(path);
  if (found != store.files.end()) return found->second;
  std::shared_ptr<const FontFace::Source> result;
  if (const auto file = platform::OpenFileForReading(path);
      file && file->size > 0 && file->size <= kMaxMappedFontBytes) {
    const std::size_t size = static_cast<std::size_t>(file->size);
    void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, file->fd.get(), 0);
    if (mapped != MAP_FAILED) {
      auto source = std::make_shared<FontFace::Source>();
      source->data = static_cast<const unsigned char*>(mapped);
      source->size = size;
      source->owner =
          std::shared_ptr<const void>(mapped, [size](const void* p) { ::munmap(const_cast<void*>(p), size); });
      result = std::move(source);
    }
  }
  store.files.emplace(path, result);
  return result;
}

// The face for a request and the asked style; the caller holds the store lock.
const FontFace* FaceLocked(Store& store, const FaceRequest& request, bool bold, bool italic) {
  if (!request.source) return nullptr;
  const bool embolden = request.boldSimulation || (bold && request.weight < 600);
  const bool slant = italic && !request.slanted;
  auto key = std::make_tuple(request.key, request.faceIndex, embolden, slant);
  auto found = store.faces.find(key);
  if (found != store.faces.end()) return found->second->Valid() ? found->second.get() : nullptr;
  auto face = std::make_unique<FontFace>(request.source, request.faceIndex, embolden, slant);
  const FontFace* result = face->Valid() ? face.get() : nullptr;
  store.faces.emplace(key, std::move(face));
  return result;
}

// A request for a face of an embedded or custom collection.
FaceRequest RequestFromCollection(Store& store, const platform::FontFace& face) {
  FaceRequest request;
  auto source = SourceLocked(store, face.data, face.size, face.faceIndex, face.keepAlive);
  request.source = std::move(source.first);
  request.key = request.source ? request.source.get() : nullptr;
  request.faceIndex = source.second;
  request.weight = face.weight;
  request.slanted = face.style != platform::kFontStyleNormal;
  request.boldSimulation = face.HasSimulation();
  return request;
}

// A request for a font fontconfig chose; the caller holds the store lock.
FaceRequest RequestFromPattern(Store& store, FcPattern* font) {
  FaceRequest request;
  FcChar8* file = nullptr;
  if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch || !file) return request;
  int index = 0;
  FcPatternGetInteger(font, FC_INDEX, 0, &index);
  std::shared_ptr<const FontFace::Source> mapped = MappedFileLocked(store, reinterpret_cast<const char*>(file));
  if (!mapped) return request;
  auto source = SourceLocked(store, mapped->data, mapped->size, index, mapped);
  request.source = std::move(source.first);
  request.key = request.source ? request.source.get() : nullptr;
  request.faceIndex = source.second;
  double weight = FC_WEIGHT_REGULAR;
  if (FcPatternGetDouble(font, FC_WEIGHT, 0, &weight) != FcResultMatch) {
    int whole = FC_WEIGHT_REGULAR;
    if (FcPatternGetInteger(font, FC_WEIGHT, 0, &whole) == FcResultMatch) weight = whole;
  }
  request.weight = static_cast<int>(FcWeightToOpenTypeDouble(weight));
  int slant = FC_SLANT_ROMAN;
  FcPatternGetInteger(font, FC_SLANT, 0, &slant);
  request.slanted = slant != FC_SLANT_ROMAN;
  return request;
}

FcPattern* StylePattern(std::u16string_view family, bool bold, bool italic) {
  FcPattern* pattern = FcPatternCreate();
  if (!pattern) return nullptr;
  const std::string name = WideToUtf8(family);
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
  FcPatternAddDouble(pattern, FC_WEIGHT, FcWeightFromOpenTypeDouble(bold ? 700.0 : 400.0));
  FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  return pattern;
}

// The installed face of exactly this family (fontconfig substitutes another
// family for an unknown name: that is no answer here).
FaceRequest SystemFaceLocked(Store& store, std::u16string_view family, bool bold, bool italic) {
  FaceRequest request;
  FcPattern* pattern = StylePattern(family, bold, italic);
  if (!pattern) return request;
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (!match) return request;
  bool sameFamily = false;
  FcChar8* name = nullptr;
  for (int n = 0; !sameFamily && FcPatternGetString(match, FC_FAMILY, n, &name) == FcResultMatch; ++n) {
    sameFamily = name && platform::FamilyEqualIgnoreCase(Utf8ToWide(reinterpret_cast<const char*>(name)), family);
  }
  if (sameFamily) request = RequestFromPattern(store, match);
  FcPatternDestroy(match);
  return request;
}

}  // namespace

// ---- FontFace ------------------------------------------------------------------------

FontFace::FontFace(std::shared_ptr<const Source> source, int faceIndex, bool syntheticBold, bool syntheticOblique)
    : source_(std::move(source)),
      faceIndex_(faceIndex),
      syntheticBold_(syntheticBold),
      syntheticOblique_(syntheticOblique) {
  if (!source_ || !source_->data || source_->size == 0 || source_->size > kMaxMappedFontBytes) return;
  {
    CreationLibrary& library = Creation();
    std::lock_guard<std::mutex> guard(library.mutex);
    FT_Face face = nullptr;
    if (!library.ft ||
        FT_New_Memory_Face(library.ft, source_->data, static_cast<FT_Long>(source_->size), faceIndex_, &face) != 0) {
      return;
    }
    family_ = FamilyOf(face);
    postScriptName_ = platform::FontFaceInformationalString(face, platform::FontInfoString::PostScriptName);
    if (postScriptName_.empty()) {
      if (const char* name = FT_Get_Postscript_Name(face)) postScriptName_ = Utf8ToWide(name);
    }
    weight_ = (face->style_flags & FT_STYLE_FLAG_BOLD) ? 700 : 400;
    slanted_ = (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    if (os2 && os2->version != 0xFFFF) {
      if (os2->usWeightClass >= 1 && os2->usWeightClass <= 1000) weight_ = os2->usWeightClass;
      if (os2->fsSelection & ((1u << 0) | (1u << 9))) slanted_ = true;
    }
    verticalMetrics_ = platform::MeasureFaceVerticalMetrics(face);
    knownFace_ = platform::FindKnownFontFace(face);
    FT_Done_Face(face);
  }
  hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(source_->data),
                                   static_cast<unsigned int>(source_->size), HB_MEMORY_MODE_READONLY, nullptr, nullptr);
  hb_face_t* face = hb_face_create(blob, static_cast<unsigned int>(faceIndex_ & 0xFFFF));
  hb_blob_destroy(blob);
  unitsPerEm_ = static_cast<int>(hb_face_get_upem(face));
  hb_font_t* font = hb_font_create(face);
  hb_face_destroy(face);
  // A variable font's named instance is numbered from 1 in the index's high half.
  if ((faceIndex_ >> 16) > 0) hb_font_set_var_named_instance(font, static_cast<unsigned int>((faceIndex_ >> 16) - 1));
  hb_font_set_scale(font, unitsPerEm_, unitsPerEm_);
  hb_font_make_immutable(font);
  hb_font_extents_t extents{};
  hb_font_get_h_extents(font, &extents);
  ascent_ = static_cast<float>(extents.ascender);
  descent_ = static_cast<float>(-extents.descender);
  lineGap_ = static_cast<float>(std::max<hb_position_t>(extents.line_gap, 0));
  if (unitsPerEm_ <= 0 || hb_font_get_empty() == font) {
    hb_font_destroy(font);
    unitsPerEm_ = 0;
    return;
  }
  hbFont_ = font;
}

FontFace::~FontFace() {
  if (hbFont_) hb_font_destroy(hbFont_);
}

const unsigned char* FontFace::Data() const { return source_ ? source_->data : nullptr; }
std::size_t FontFace::Size() const { return source_ ? source_->size : 0; }

bool FontFace::MapsCodePoint(char32_t codePoint) const {
  hb_codepoint_t glyph = 0;
  return hbFont_ && hb_font_get_nominal_glyph(hbFont_, codePoint, &glyph) && glyph != 0;
}

FT_Face FontFace::ThreadFtFace() const {
  thread_local ThreadFaces faces;
  auto found = faces.faces.find(this);
  if (found != faces.faces.end()) return found->second;
  FT_Face face = nullptr;
  if (!faces.ft || !Data() ||
      FT_New_Memory_Face(faces.ft, Data(), static_cast<FT_Long>(Size()), faceIndex_, &face) != 0) {
    face = nullptr;
  }
  faces.faces.emplace(this, face);
  return face;
}

bool FontFace::LoadGlyph(FT_Face ftFace, std::uint32_t glyph, std::int32_t loadFlags) const {
  if (!ftFace || FT_Load_Glyph(ftFace, glyph, loadFlags) != 0) return false;
  if (syntheticOblique_) FT_GlyphSlot_Oblique(ftFace->glyph);
  if (syntheticBold_) FT_GlyphSlot_Embolden(ftFace->glyph);
  return true;
}

// ---- Resolution ------------------------------------------------------------------------

const FontFace* ResolveFontFace(std::u16string_view family, bool bold, bool italic) {
  if (family.empty()) return nullptr;
  const std::u16string canonical = platform::CanonicalFontFamily(family);
  const std::uint64_t custom = platform::CustomFontFamiliesRevision();
  const std::uint64_t installed = platform::InstalledFontFamiliesRevision();
  Store& store = TheStore();
  ResolveKey key{canonical, bold, italic};
  {
    std::lock_guard<std::mutex> guard(store.mutex);
    CheckRevisionsLocked(store, custom, installed);
    auto found = store.resolved.find(key);
    if (found != store.resolved.end()) return found->second;
  }

  const int weight = bold ? 700 : 400;
  const int style = italic ? platform::kFontStyleItalic : platform::kFontStyleNormal;
  // Copies of the chosen collection face, taken without the store lock (the
  // custom collection is read under the font lock).
  std::optional<platform::FontFace> chosen;
  if (auto embedded = platform::EmbeddedFontCollection()) {
    if (const platform::FontFace* face = embedded->MatchFace(canonical, weight, 5, style)) chosen = *face;
  }
  if (!chosen) {
    platform::WithCustomFontCollection([&](const platform::FontCollection* collection) {
      if (!collection) return;
      if (const platform::FontFace* face = collection->MatchFace(canonical, weight, 5, style)) chosen = *face;
    });
  }

  std::lock_guard<std::mutex> guard(store.mutex);
  CheckRevisionsLocked(store, custom, installed);
  FaceRequest request =
      chosen ? RequestFromCollection(store, *chosen) : SystemFaceLocked(store, canonical, bold, italic);
  const FontFace* face = FaceLocked(store, request, bold, italic);
  if (store.resolved.size() >= kMaxResolvedEntries) store.resolved.clear();
  store.resolved.emplace(std::move(key), face);
  return face;
}

const FontFace* FallbackFontFace(char32_t codePoint, const FontFace& primary, bool bold, bool italic) {
  const std::uint64_t custom = platform::CustomFontFamiliesRevision();
  const std::uint64_t installed = platform::InstalledFontFamiliesRevision();
  const std::uint64_t key = (static_cast<std::uint64_t>(codePoint) << 2) | (bold ? 1u : 0u) | (italic ? 2u : 0u);
  Store& store = TheStore();
  std::lock_guard<std::mutex> guard(store.mutex);
  CheckRevisionsLocked(store, custom, installed);
  auto found = store.fallbacks.find(key);
  if (found != store.fallbacks.end()) return found->second;

  const FontFace* result = nullptr;
  // A face that served this style lately most likely serves its neighbours
  // (the rest of a CJK or Arabic text) too.
  for (const auto& [face, faceBold, faceItalic] : store.recentFallbacks) {
    if (faceBold == bold && faceItalic == italic && face->MapsCodePoint(codePoint)) {
      result = face;
      break;
    }
  }
  if (!result) {
    if (FcPattern* pattern = StylePattern(primary.Family(), bold, italic)) {
      if (FcCharSet* characters = FcCharSetCreate()) {
        FcCharSetAddChar(characters, codePoint);
        FcPatternAddCharSet(pattern, FC_CHARSET, characters);
        FcCharSetDestroy(characters);
      }
      FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
      FcDefaultSubstitute(pattern);
      FcResult status = FcResultNoMatch;
      if (FcFontSet* set = FcFontSort(nullptr, pattern, FcTrue, nullptr, &status)) {
        for (int i = 0; i < set->nfont && !result; ++i) {
          FcCharSet* fontCharacters = nullptr;
          if (FcPatternGetCharSet(set->fonts[i], FC_CHARSET, 0, &fontCharacters) != FcResultMatch ||
              !FcCharSetHasChar(fontCharacters, codePoint)) {
            continue;
          }
          const FontFace* face = FaceLocked(store, RequestFromPattern(store, set->fonts[i]), bold, italic);
          if (face && face != &primary && face->MapsCodePoint(codePoint)) result = face;
        }
        FcFontSetDestroy(set);
      }
      FcPatternDestroy(pattern);
    }
  }
  if (!result) {
    if (auto embedded = platform::EmbeddedFontCollection()) {
      const platform::FontFace* best = nullptr;
      for (const platform::FontFace& face : embedded->Faces()) {
        if (!face.MapsCodePoint(codePoint)) continue;
        if (!best || std::abs(face.weight - (bold ? 700 : 400)) < std::abs(best->weight - (bold ? 700 : 400))) {
          best = &face;
        }
      }
      if (best) {
        const FontFace* face = FaceLocked(store, RequestFromCollection(store, *best), bold, italic);
        if (face != &primary) result = face;
      }
    }
  }
  if (result) {
    auto& recent = store.recentFallbacks;
    auto entry = std::make_tuple(result, bold, italic);
    recent.erase(std::remove(recent.begin(), recent.end(), entry), recent.end());
    recent.insert(recent.begin(), entry);
    if (recent.size() > kRecentFallbacks) recent.pop_back();
  }
  if (store.fallbacks.size() >= kMaxFallbackEntries) store.fallbacks.clear();
  store.fallbacks.emplace(key, result);
  return result;
}

}  // namespace qz::text
