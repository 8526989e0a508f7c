// The custom font collection built from font files, the faces of families
// (foundation/fonts.h), and custom families in the text layout service.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "font_test_support.h"
#include "foundation/font_families.h"
#include "foundation/fonts.h"
#include "text/font_face.h"
#include "text/text_layout.h"
#include "ui/render/font_family_registry.h"

namespace qz::platform {
namespace {

using text::test::BuildFontFile;
using text::test::Bytes;
using text::test::EmbeddedFile;
using text::test::NameTable;
using text::test::ReadTables;
using text::test::WithName;

// Names by OpenType name id.
std::vector<std::pair<std::uint16_t, std::u16string>> Names(std::u16string family, std::u16string full,
                                                            std::u16string postScript) {
  return {{1, std::move(family)}, {2, u"Regular"}, {4, std::move(full)}, {6, std::move(postScript)}};
}

class CustomFontCollectionTest : public ::testing::Test {
 protected:
  void TearDown() override {
    SetApplicationFontFiles({});
    SetDocumentFontFiles({});
  }

  std::filesystem::path Write(const char* name, const Bytes& bytes) {
    const std::filesystem::path path = folder.Path() / name;
    text::test::WriteFile(path, bytes);
    return path;
  }

  // Copies of the custom faces: (family, full name, face index).
  std::vector<std::tuple<std::u16string, std::u16string, int>> Faces() {
    std::vector<std::tuple<std::u16string, std::u16string, int>> faces;
    WithCustomFontCollection([&](const FontCollection* collection) {
      if (!collection) return;
      for (const FontFace& face : collection->Faces()) faces.emplace_back(face.family, face.fullName, face.faceIndex);
    });
    return faces;
  }

  text::test::TempFolder folder;
};

TEST_F(CustomFontCollectionTest, EveryFaceOfACollectionFileIsAddedUnderItsOwnNames) {
  const Bytes file = BuildFontFile({
      WithName(ReadTables(EmbeddedFile(301)), NameTable(Names(u"Qz Alpha", u"Qz Alpha Regular", u"QzAlpha"))),
      WithName(ReadTables(EmbeddedFile(307)), NameTable(Names(u"Qz Beta", u"Qz Beta Book", u"QzBeta"))),
      WithName(ReadTables(EmbeddedFile(302)),
               NameTable({{1, u"Legacy Gamma"}, {16, u"Qz Gamma"}, {4, u"Qz Gamma Bold"}, {6, u"QzGamma-Bold"}})),
  });
  SetApplicationFontFiles({Write("three.ttc", file)});
  const std::vector<std::tuple<std::u16string, std::u16string, int>> expected = {
      {u"Qz Alpha", u"Qz Alpha Regular", 0},
      {u"Qz Beta", u"Qz Beta Book", 1},
      {u"Qz Gamma", u"Qz Gamma Bold", 2},  // the typographic family wins
  };
  EXPECT_EQ(Faces(), expected);
  EXPECT_EQ(CustomFontFamilies(), (std::vector<std::u16string>{u"Qz Alpha", u"Qz Beta", u"Qz Gamma"}));
  EXPECT_TRUE(IsCustomFontFamily(u"Qz Beta"));
  // Weight and slant come from the face itself.
  EXPECT_EQ(FontFamilyFaces(u"Qz Gamma"), kFaceBold);
  EXPECT_EQ(FontFamilyFaces(u"Qz Alpha"), kFaceRegular);
}

TEST_F(CustomFontCollectionTest, FoldersTextAndMissingFilesAreSkipped) {
  const std::filesystem::path text = Write("notes.ttf", Bytes{'n', 'o', 't', ' ', 'a', ' ', 'f', 'o', 'n', 't'});
  std::filesystem::create_directory(folder.Path() / "fonts.ttf");
  SetApplicationFontFiles({text, folder.Path() / "fonts.ttf", folder.Path() / "missing.otf"});
  EXPECT_TRUE(CustomFontFamilies().empty());
  EXPECT_EQ(CustomFontCollection(), nullptr);

  // A real file among them still counts, and so do WOFF2 files.
  SetDocumentFontFiles({folder.Path() / "missing.otf", Write("pixel.woff2", EmbeddedFile(303))});
  EXPECT_EQ(CustomFontFamilies(), (std::vector<std::u16string>{u"Silkscreen"}));
}

TEST_F(CustomFontCollectionTest, FacesWithoutFamilyNamesGiveNoFamily) {
  // The file is handed over whole to describe itself; with no family name
  // anywhere (FreeType finds none either) its faces cannot be filed, and the
  // next file is read as usual.
  const Bytes unnamed = BuildFontFile({
      WithName(ReadTables(EmbeddedFile(307)), NameTable({{6, u"NoFamily-Regular"}})),
      WithName(ReadTables(EmbeddedFile(307)), NameTable({{6, u"NoFamily-Other"}})),
  });
  const Bytes named =
      BuildFontFile({WithName(ReadTables(EmbeddedFile(307)), NameTable(Names(u"Qz Named", u"Qz Named", u"QzNamed")))});
  SetApplicationFontFiles({Write("unnamed.ttc", unnamed), Write("named.ttf", named)});
  EXPECT_EQ(Faces().size(), 1u);
  EXPECT_EQ(CustomFontFamilies(), (std::vector<std::u16string>{u"Qz Named"}));
}

TEST_F(CustomFontCollectionTest, CustomFamiliesAreLaidOutInTheirOwnFaces) {
  const Bytes renamed = BuildFontFile(
      {WithName(ReadTables(EmbeddedFile(307)), NameTable(Names(u"Qz Custom Mono", u"Qz Custom Mono", u"QzMono")))});
  SetDocumentFontFiles({Write("mono.ttf", renamed)});
  const text::FontFace* face = text::ResolveFontFace(u"Qz Custom Mono", false, false);
  ASSERT_NE(face, nullptr);
  EXPECT_EQ(face->Family(), u"Qz Custom Mono");
  text::TextLayoutService service;
  const std::uint16_t id = ui::RegisterFontFamily(u"Qz Custom Mono");
  EXPECT_EQ(service.PrimaryFace(ui::TextStyle{12, id, false, false}), face);
  EXPECT_EQ(service.PrimaryFace(ui::TextStyle{12, id, true, false})->SyntheticBold(),
            true);  // no bold face: emboldened

  // Once the file is gone from the lists, the family is no longer there.
  SetDocumentFontFiles({});
  EXPECT_EQ(text::ResolveFontFace(u"Qz Custom Mono", false, false), nullptr);
  EXPECT_EQ(service.PrimaryFace(ui::TextStyle{12, id, false, false})->Family(), u"Inter");
}

TEST(FontFamilyFacesTest, EmbeddedFamiliesAnswerFirst) {
  // Inter is installed with many more faces; the carried Regular and Bold answer.
  EXPECT_EQ(FontFamilyFaces(u"Inter"), kFaceRegular | kFaceBold);
  EXPECT_EQ(FontFamilyFaces(u"inter"), kFaceRegular | kFaceBold);
  EXPECT_EQ(FontFamilyFaces(u"Satoshi"), kFaceRegular | kFaceBold);  // an old name of Urbanist
  EXPECT_EQ(FontFamilyFaces(u""), 0);
  EXPECT_EQ(FontFamilyFaces(u"No Such Family Qz"), 0);
  ASSERT_TRUE(IsFontFamilyAvailable(u"DejaVu Sans")) << "DejaVu Sans is not installed (scripts/setup installs "
                                                        "fonts-dejavu-core)";
  EXPECT_EQ(FontFamilyFaces(u"DejaVu Sans") & (kFaceRegular | kFaceBold), kFaceRegular | kFaceBold);
}

TEST(FontFaceInformationalStringTest, ReadsTheEnglishRecordOfEachString) {
  const Bytes font = BuildFontFile({WithName(ReadTables(EmbeddedFile(301)), NameTable({{1, u"Win Family"},
                                                                                       {2, u"Regular"},
                                                                                       {4, u"Full Name"},
                                                                                       {6, u"Post-Script"},
                                                                                       {16, u"Typo Family"},
                                                                                       {21, u"Wws Family"}}))});
  FT_Library library = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  FT_Face face = nullptr;
  ASSERT_EQ(FT_New_Memory_Face(library, font.data(), static_cast<FT_Long>(font.size()), 0, &face), 0);
  struct Case {
    FontInfoString id;
    const char16_t* text;
  };
  const Case cases[] = {
      {FontInfoString::Win32FamilyNames, u"Win Family"},
      {FontInfoString::Win32SubfamilyNames, u"Regular"},
      {FontInfoString::FullName, u"Full Name"},
      {FontInfoString::PostScriptName, u"Post-Script"},
      {FontInfoString::TypographicFamilyNames, u"Typo Family"},
      {FontInfoString::WeightStretchStyleFamilyName, u"Wws Family"},
      {FontInfoString::TypographicSubfamilyNames, u""},  // not in the face
  };
  for (const Case& c : cases) EXPECT_EQ(FontFaceInformationalString(face, c.id), c.text) << int(c.id);
  EXPECT_EQ(FontFaceInformationalString(nullptr, FontInfoString::FullName), u"");
  FT_Done_Face(face);
  FT_Done_FreeType(library);
}

}  // namespace
}  // namespace qz::platform
