#include "foundation/fonts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "foundation/utf.h"

namespace qz::platform {
namespace {

TEST(EmbeddedFontsTest, CarriesEachPackagedFamilyOnceInAddOrder) {
  // JetBrains Mono's ExtraBold face names its own legacy family; it must still
  // join the JetBrains Mono family. unscii is not packaged, so it is absent.
  std::vector<std::u16string> expected = {u"Inter", u"Urbanist", u"Silkscreen", u"JetBrains Mono"};
  EXPECT_EQ(EmbeddedFontFamilies(), expected);
  ASSERT_NE(EmbeddedFontCollection(), nullptr);
  EXPECT_EQ(FontCollectionFamilyNames(EmbeddedFontCollection().get()), expected);
}

TEST(EmbeddedFontsTest, ResourcesAreTheFontFilesKeyedById) {
  struct Case {
    int id;
    const char* magic;  // first four bytes; null when the resource is absent
  };
  const Case cases[] = {
      {301, "OTTO"},
      {302, "OTTO"},
      {303, "wOF2"},
      {304, "wOF2"},
      {307, "\x00\x01\x00\x00"},
      {308, "\x00\x01\x00\x00"},
      {309, "wOF2"},
      {310, "wOF2"},
      {305, nullptr},
      {306, nullptr},
      {300, nullptr},
      {311, nullptr},
      {-301, nullptr},
  };
  for (const Case& c : cases) {
    std::span<const unsigned char> data = EmbeddedFontResource(c.id);
    if (!c.magic) {
      EXPECT_TRUE(data.empty()) << c.id;
      continue;
    }
    ASSERT_GT(data.size(), 4u) << c.id;
    EXPECT_EQ(std::memcmp(data.data(), c.magic, 4), 0) << c.id;
  }
}

TEST(EmbeddedFontsTest, StyleMaskPerFamily) {
  struct Case {
    std::u16string_view family;
    int mask;
  };
  const Case cases[] = {
      {u"Inter", kFaceRegular | kFaceBold},
      {u"INTER", kFaceRegular | kFaceBold},  // family lookup ignores case
      {u"Urbanist", kFaceRegular | kFaceBold},
      {u"Silkscreen", kFaceRegular | kFaceBold},
      {u"JetBrains Mono", kFaceRegular | kFaceBold},  // ExtraBold (800) counts as bold
      {u"JetBrains Mono ExtraBold", 0},
      {u"unscii", 0},
      {u"Satoshi", 0},  // aliases are resolved by callers, not here
      {u"Arial", 0},
      {u"", 0},
  };
  auto collection = EmbeddedFontCollection();
  for (const Case& c : cases) {
    EXPECT_EQ(FontFamilyStyles(c.family, collection.get()), c.mask) << WideToUtf8(c.family);
  }
  EXPECT_EQ(FontFamilyStyles(u"Inter", nullptr), 0);
}

TEST(EmbeddedFontsTest, CoversTextWalksCodePoints) {
  struct Case {
    std::u16string_view family;
    std::u16string_view text;
    bool covered;
    char32_t missing;
  };
  const Case cases[] = {
      {u"Inter", u"Hello, world", true, 0},
      {u"Inter", u"\u03A9 \u20AC", true, 0},
      {u"Inter", u"", true, 0},
      {u"Silkscreen", u"\t\r\n\t", true, 0},  // line breaks and tabs are skipped
      {u"Silkscreen", u"ab\u4E2Dc", false, 0x4E2D},
      {u"Inter", u"a\U0001F600", false, 0x1F600},  // the pair is one code point
      {u"Inter", u"a\xD800z", false, 0xD800},      // a lone surrogate is tested as is
      {u"Inter", u"a\xDC00", false, 0xDC00},
      {u"Satoshi", u"abc", true, 0},          // old name of Urbanist
      {u"satoshi", u"\u03A9", false, 0x3A9},  // Urbanist lacks Greek
      {u"inter", u"\u03A9", true, 0},
      {u"Arial", u"abc", false, 0},
      {u"", u"abc", false, 0},
      {u"unscii", u"abc", false, 0},
  };
  for (const Case& c : cases) {
    char32_t missing = 0x1234;
    EXPECT_EQ(EmbeddedFontCoversText(c.family, c.text, &missing), c.covered)
        << WideToUtf8(c.family) << " " << WideToUtf8(c.text);
    EXPECT_EQ(missing, c.missing) << WideToUtf8(c.family);
  }
  EXPECT_FALSE(EmbeddedFontCoversText(u"Inter", u"\u4E2D"));  // no output asked
}

class EmbeddedFontsBuildTest : public ::testing::Test {
 protected:
  // A lookup over the real resources with some ids taken away or replaced.
  static FontResourceLookup Without(std::set<int> missing) {
    return [missing](int id) -> std::span<const unsigned char> {
      if (missing.count(id)) return {};
      return EmbeddedFontResource(id);
    };
  }
};

TEST_F(EmbeddedFontsBuildTest, InterFacesAreRequiredOthersOptional) {
  struct Case {
    std::set<int> missing;
    std::vector<std::u16string> families;  // empty: no collection at all
  };
  const Case cases[] = {
      {{301}, {}},
      {{302}, {}},
      {{301, 302}, {}},
      {{303, 304, 307, 308, 309, 310}, {u"Inter"}},
      {{309, 310}, {u"Inter", u"Silkscreen", u"JetBrains Mono"}},
      {{310}, {u"Inter", u"Urbanist", u"Silkscreen", u"JetBrains Mono"}},
  };
  for (const Case& c : cases) {
    EmbeddedFonts fonts = BuildEmbeddedFonts(Without(c.missing));
    EXPECT_EQ(fonts.families, c.families);
    EXPECT_EQ(fonts.collection == nullptr, c.families.empty());
    EXPECT_EQ(FontCollectionFamilyNames(fonts.collection.get()), c.families);
  }
  // Without Urbanist's bold face the family keeps only its regular face.
  EmbeddedFonts fonts = BuildEmbeddedFonts(Without({310}));
  EXPECT_EQ(FontFamilyStyles(u"Urbanist", fonts.collection.get()), kFaceRegular);
}

TEST_F(EmbeddedFontsBuildTest, UnreadableRequiredFontGivesNoCollection) {
  static const unsigned char kJunk[] = "this is not a font file at all";
  EmbeddedFonts fonts = BuildEmbeddedFonts([](int id) -> std::span<const unsigned char> {
    if (id == 302) return {kJunk, sizeof kJunk};
    return EmbeddedFontResource(id);
  });
  EXPECT_EQ(fonts.collection, nullptr);
  EXPECT_TRUE(fonts.families.empty());
  EXPECT_EQ(BuildEmbeddedFonts(nullptr).collection, nullptr);
}

TEST_F(EmbeddedFontsBuildTest, RenamedFaceResourcesJoinUnderGivenNames) {
  // Stand in Inter's regular file for the unscii resources: they are added
  // under the names given for them, the bold one as a simulation.
  EmbeddedFonts fonts = BuildEmbeddedFonts([](int id) -> std::span<const unsigned char> {
    if (id == 305 || id == 306) return EmbeddedFontResource(301);
    return EmbeddedFontResource(id);
  });
  ASSERT_NE(fonts.collection, nullptr);
  std::vector<std::u16string> expected = {u"Inter", u"Urbanist", u"Silkscreen", u"unscii", u"JetBrains Mono"};
  EXPECT_EQ(fonts.families, expected);
  EXPECT_EQ(FontFamilyStyles(u"unscii", fonts.collection.get()), kFaceRegular);
  std::vector<std::u16string> fullNames;
  for (const FontFace& face : fonts.collection->Faces()) {
    if (face.family == u"unscii") fullNames.push_back(face.fullName);
  }
  EXPECT_EQ(fullNames, (std::vector<std::u16string>{u"unscii-16", u"unscii-16 Bold"}));
}

TEST(FontCollectionTest, StyleMaskClassifiesWeightAndSlant) {
  struct Case {
    int weight;
    int style;
    bool simulated;
    int mask;
  };
  const Case cases[] = {
      {400, kFontStyleNormal, false, kFaceRegular},    {599, kFontStyleNormal, false, kFaceRegular},
      {600, kFontStyleNormal, false, kFaceBold},       {100, kFontStyleItalic, false, kFaceItalic},
      {400, kFontStyleOblique, false, kFaceItalic},    {600, kFontStyleOblique, false, kFaceBoldItalic},
      {900, kFontStyleItalic, false, kFaceBoldItalic}, {700, kFontStyleNormal, true, 0},
  };
  std::span<const unsigned char> data = EmbeddedFontResource(301);
  for (const Case& c : cases) {
    FontCollectionBuilder builder;
    FontFaceProperties properties;
    properties.family = u"Probe";
    properties.weight = c.weight;
    properties.style = c.style;
    ASSERT_TRUE(builder.AddFaceWithProperties(data.data(), data.size(), 0, c.simulated, properties));
    auto collection = builder.Build();
    EXPECT_EQ(FontFamilyStyles(u"probe", collection.get()), c.mask) << c.weight << " " << c.style << " " << c.simulated;
  }
}

TEST(FontCollectionTest, BuilderRejectsWhatItCannotRead) {
  static const unsigned char kJunk[] = {1, 2, 3, 4, 5, 6, 7, 8};
  std::span<const unsigned char> inter = EmbeddedFontResource(301);
  FontFaceProperties named;
  named.family = u"Named";
  FontCollectionBuilder builder;
  EXPECT_FALSE(builder.AddFontFile(kJunk, sizeof kJunk));
  EXPECT_FALSE(builder.AddFontFile(nullptr, 0));
  EXPECT_FALSE(builder.AddFontFile(inter.data(), 0));
  EXPECT_FALSE(builder.AddFaceWithProperties(inter.data(), inter.size(), 1, false, named));
  EXPECT_FALSE(builder.AddFaceWithProperties(inter.data(), inter.size(), -1, false, named));
  EXPECT_FALSE(builder.AddFaceWithProperties(inter.data(), inter.size(), 0, false, {}));
  EXPECT_TRUE(builder.Empty());
  EXPECT_EQ(builder.Build(), nullptr);
}

TEST(FontCollectionTest, MatchFacePicksNearestFace) {
  auto collection = EmbeddedFontCollection();
  ASSERT_NE(collection, nullptr);
  struct Case {
    std::u16string_view family;
    int weight;
    int style;
    int expectedWeight;  // 0: no face
  };
  const Case cases[] = {
      {u"JetBrains Mono", 400, kFontStyleNormal, 400}, {u"JetBrains Mono", 800, kFontStyleNormal, 800},
      {u"JetBrains Mono", 700, kFontStyleNormal, 800}, {u"jetbrains mono", 300, kFontStyleItalic, 400},
      {u"Inter", 650, kFontStyleNormal, 700},          {u"Nothing", 400, kFontStyleNormal, 0},
  };
  for (const Case& c : cases) {
    const FontFace* face = collection->MatchFace(c.family, c.weight, 5, c.style);
    if (c.expectedWeight == 0) {
      EXPECT_EQ(face, nullptr);
      continue;
    }
    ASSERT_NE(face, nullptr) << WideToUtf8(c.family);
    EXPECT_EQ(face->weight, c.expectedWeight) << WideToUtf8(c.family) << " " << c.weight;
  }
}

}  // namespace
}  // namespace qz::platform
