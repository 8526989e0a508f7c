#pragma once
// Helpers for the text tests: font files built in memory from the embedded
// and installed fonts (renamed faces, collections), and temporary folders.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "foundation/fonts.h"

namespace qz::text::test {

using Bytes = std::vector<unsigned char>;

struct SfntTable {
  std::uint32_t tag = 0;
  Bytes bytes;
};

inline std::uint32_t Tag(const char* text) {
  return (static_cast<std::uint32_t>(static_cast<unsigned char>(text[0])) << 24) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(text[1])) << 16) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(text[2])) << 8) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(text[3]));
}

inline void Put16(Bytes& out, std::uint32_t value) {
  out.push_back(static_cast<unsigned char>(value >> 8));
  out.push_back(static_cast<unsigned char>(value));
}
inline void Put32(Bytes& out, std::uint32_t value) {
  Put16(out, value >> 16);
  Put16(out, value & 0xFFFF);
}
inline void Set32(Bytes& out, std::size_t at, std::uint32_t value) {
  out[at] = static_cast<unsigned char>(value >> 24);
  out[at + 1] = static_cast<unsigned char>(value >> 16);
  out[at + 2] = static_cast<unsigned char>(value >> 8);
  out[at + 3] = static_cast<unsigned char>(value);
}

// Every table of face `index` of a font file, as FreeType reads them.
inline std::vector<SfntTable> ReadTables(std::span<const unsigned char> file, int index = 0) {
  std::vector<SfntTable> tables;
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return tables;
  FT_Face face = nullptr;
  if (FT_New_Memory_Face(library, file.data(), static_cast<FT_Long>(file.size()), index, &face) == 0) {
    FT_ULong count = 0;
    FT_Sfnt_Table_Info(face, 0, nullptr, &count);
    for (FT_UInt i = 0; i < count; ++i) {
      FT_ULong tag = 0;
      FT_ULong length = 0;
      if (FT_Sfnt_Table_Info(face, i, &tag, &length) != 0) continue;
      SfntTable table{static_cast<std::uint32_t>(tag), Bytes(length)};
      if (length > 0) FT_Load_Sfnt_Table(face, tag, 0, table.bytes.data(), &length);
      tables.push_back(std::move(table));
    }
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);
  return tables;
}

// A 'name' table of Windows Unicode English (United States) records.
inline Bytes NameTable(const std::vector<std::pair<std::uint16_t, std::u16string>>& records) {
  Bytes out;
  Put16(out, 0);
  Put16(out, static_cast<std::uint32_t>(records.size()));
  Put16(out, static_cast<std::uint32_t>(6 + 12 * records.size()));
  Bytes strings;
  for (const auto& [id, text] : records) {
    Put16(out, 3);       // Windows
    Put16(out, 1);       // Unicode BMP
    Put16(out, 0x0409);  // English (United States)
    Put16(out, id);
    Put16(out, static_cast<std::uint32_t>(text.size() * 2));
    Put16(out, static_cast<std::uint32_t>(strings.size()));
    for (char16_t unit : text) Put16(strings, unit);
  }
  out.insert(out.end(), strings.begin(), strings.end());
  return out;
}

// A 'cmap' table mapping each character to its glyph (format 4, Windows
// Unicode BMP); `map` sorted by character.
inline Bytes CmapTable(const std::vector<std::pair<char16_t, std::uint16_t>>& map) {
  const auto segments = static_cast<std::uint32_t>(map.size() + 1);
  std::uint32_t selector = 0;
  while ((2u << selector) <= segments) ++selector;
  Bytes sub;
  Put16(sub, 4);
  Put16(sub, 16 + 8 * segments);
  Put16(sub, 0);
  Put16(sub, segments * 2);
  Put16(sub, (1u << selector) * 2);
  Put16(sub, selector);
  Put16(sub, segments * 2 - (1u << selector) * 2);
  for (const auto& entry : map) Put16(sub, entry.first);
  Put16(sub, 0xFFFF);
  Put16(sub, 0);
  for (const auto& entry : map) Put16(sub, entry.first);
  Put16(sub, 0xFFFF);
  for (const auto& entry : map) Put16(sub, static_cast<std::uint16_t>(entry.second - entry.first));
  Put16(sub, 1);
  for (std::uint32_t i = 0; i < segments; ++i) Put16(sub, 0);
  Bytes out;
  Put16(out, 0);
  Put16(out, 1);
  Put16(out, 3);
  Put16(out, 1);
  Put32(out, 12);
  out.insert(out.end(), sub.begin(), sub.end());
  return out;
}

// The tables with the table `tag` replaced (or left out when `bytes` is empty).
inline std::vector<SfntTable> WithTable(std::vector<SfntTable> tables, const char* tag, Bytes bytes) {
  std::vector<SfntTable> out;
  for (SfntTable& table : tables) {
    if (table.tag != Tag(tag)) out.push_back(std::move(table));
  }
  if (!bytes.empty()) out.push_back(SfntTable{Tag(tag), std::move(bytes)});
  return out;
}

// The tables with the 'name' table replaced (or left out when `name` is empty).
inline std::vector<SfntTable> WithName(std::vector<SfntTable> tables, Bytes name) {
  std::vector<SfntTable> out;
  for (SfntTable& table : tables) {
    if (table.tag != Tag("name")) out.push_back(std::move(table));
  }
  if (!name.empty()) out.push_back(SfntTable{Tag("name"), std::move(name)});
  return out;
}

// One font file holding `faces` (a collection when there are several).
inline Bytes BuildFontFile(const std::vector<std::vector<SfntTable>>& faces) {
  const bool collection = faces.size() > 1;
  Bytes out;
  std::vector<std::size_t> directoryAt;
  if (collection) {
    Put32(out, Tag("ttcf"));
    Put32(out, 0x00010000);
    Put32(out, static_cast<std::uint32_t>(faces.size()));
    for (std::size_t i = 0; i < faces.size(); ++i) Put32(out, 0);
  }
  // Directories first, then every table, offsets patched in as they land.
  std::vector<std::vector<std::size_t>> recordAt(faces.size());
  for (std::size_t f = 0; f < faces.size(); ++f) {
    if (collection) Set32(out, 12 + 4 * f, static_cast<std::uint32_t>(out.size()));
    bool cff = false;
    for (const SfntTable& table : faces[f]) cff = cff || table.tag == Tag("CFF ");
    Put32(out, cff ? Tag("OTTO") : 0x00010000);
    const auto count = static_cast<std::uint32_t>(faces[f].size());
    std::uint32_t selector = 0;
    while ((2u << selector) <= count) ++selector;
    Put16(out, count);
    Put16(out, (1u << selector) * 16);
    Put16(out, selector);
    Put16(out, count * 16 - (1u << selector) * 16);
    for (const SfntTable& table : faces[f]) {
      recordAt[f].push_back(out.size());
      Put32(out, table.tag);
      Put32(out, 0);
      Put32(out, 0);
      Put32(out, static_cast<std::uint32_t>(table.bytes.size()));
    }
  }
  for (std::size_t f = 0; f < faces.size(); ++f) {
    for (std::size_t t = 0; t < faces[f].size(); ++t) {
      while (out.size() % 4) out.push_back(0);
      Set32(out, recordAt[f][t] + 8, static_cast<std::uint32_t>(out.size()));
      out.insert(out.end(), faces[f][t].bytes.begin(), faces[f][t].bytes.end());
    }
  }
  while (out.size() % 4) out.push_back(0);
  return out;
}

inline Bytes ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void WriteFile(const std::filesystem::path& path, std::span<const unsigned char> bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline Bytes EmbeddedFile(int id) {
  std::span<const unsigned char> data = platform::EmbeddedFontResource(id);
  return Bytes(data.begin(), data.end());
}

// A fresh folder under the test temp folder, removed with the object.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::path(testing::TempDir()) / "qz-text-XXXXXX").string();
    if (char* made = mkdtemp(pattern.data())) path_ = made;
  }
  ~TempFolder() {
    std::error_code error;
    if (!path_.empty()) std::filesystem::remove_all(path_, error);
  }
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace qz::text::test
