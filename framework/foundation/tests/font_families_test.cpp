#include "foundation/font_families.h"

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "foundation/fonts.h"
#include "foundation/utf.h"
#include "testing/test_support.h"

namespace qz::platform {
namespace {

namespace fs = std::filesystem;

using namespace qz::test;

// fontconfig keeps its configuration until FcFini; release it when the tests
// end so leak checkers see only our own allocations.
class FontconfigRelease : public ::testing::Environment {
 public:
  void TearDown() override { FcFini(); }
};
const auto* const kFontconfigRelease = ::testing::AddGlobalTestEnvironment(new FontconfigRelease);

TEST(FontFamilyListsTest, CanonicalFamilyMapsOldNames) {
  struct Case {
    std::u16string_view given;
    std::u16string_view family;
  };
  const Case cases[] = {
      {u"SATOSHI", u"Urbanist"},
      {u"satoshi", u"Urbanist"},
      {u"Satoshi Bold", u"Satoshi Bold"},
      {u" Satoshi", u" Satoshi"},
      {u"pxplus ibm vga 8x16", u"unscii"},
      {u"Perfect DOS VGA 437 Win", u"unscii"},
      {u"UNSCII", u"unscii"},
      {u"urbanist", u"Urbanist"},
      {u"Inter", u"Inter"},
      {u"inter", u"inter"},
      {u"", u""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CanonicalFontFamily(c.given), c.family) << WideToUtf8(c.given);
  }
}

TEST(FontFamilyListsTest, IgnoreCaseComparisons) {
  struct Case {
    std::u16string a;
    std::u16string b;
    bool equal;
    bool less;  // a before b
  };
  const Case cases[] = {
      {u"Inter", u"INTER", true, false},
      {u"\u00C9cole", u"\u00E9COLE", true, false},  // beyond ASCII
      {u"\u03A3igma", u"\u03C3IGMA", true, false},
      {u"ab", u"abc", false, true},  // equal common part: shorter first
      {u"abc", u"ab", false, false},
      {u"ABC", u"abd", false, true},
      {u"b", u"A", false, false},
      {u"Z", u"a", false, false},  // folded 'z' sorts after 'a'
      {u"", u"", true, false},
      {u"", u"a", false, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FamilyEqualIgnoreCase(c.a, c.b), c.equal) << WideToUtf8(c.a) << "|" << WideToUtf8(c.b);
    EXPECT_EQ(FamilyLessIgnoreCase(c.a, c.b), c.less) << WideToUtf8(c.a) << "|" << WideToUtf8(c.b);
  }
  std::vector<std::u16string> names = {u"Inter", u"Urbanist"};
  EXPECT_TRUE(ContainsFamilyIgnoreCase(names, u"urbanist"));
  EXPECT_FALSE(ContainsFamilyIgnoreCase(names, u"Urbanis"));
  EXPECT_FALSE(ContainsFamilyIgnoreCase({}, u""));
}

TEST(FontFamilyListsTest, AppFamiliesAreSortedEmbeddedFamilies) {
  std::vector<std::u16string> expected = {u"Inter", u"JetBrains Mono", u"Silkscreen", u"Urbanist"};
  EXPECT_EQ(AppFontFamilies(), expected);
  struct Case {
    std::u16string_view family;
    bool app;
  };
  const Case cases[] = {
      {u"Inter", true},
      {u"jetbrains mono", true},
      {u"Satoshi", true},
      {u"SATOSHI", true},
      {u"Urbanist", true},
      {u"Satoshi Bold", false},
      {u"unscii", false},  // not packaged
      {u"PxPlus IBM VGA 8x16", false},
      {u"", false},
      {u"Arial", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsAppFontFamily(c.family), c.app) << WideToUtf8(c.family);
  }
  EXPECT_TRUE(IsFontFamilyAvailable(u"Satoshi"));
  EXPECT_FALSE(IsFontFamilyAvailable(u""));
}

// Points fontconfig at a private font folder for the length of a test.
class InstalledFontFamiliesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(root_.empty());
    fs::create_directories(root_ / "fonts");
    fs::create_directories(root_ / "cache");
    std::ofstream(root_ / "fonts.conf")
        << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
        << "<fontconfig>\n  <dir>" << (root_ / "fonts").string() << "</dir>\n"
        << "  <cachedir>" << (root_ / "cache").string() << "</cachedir>\n</fontconfig>\n";
    fontconfigFile_.emplace("FONTCONFIG_FILE", (root_ / "fonts.conf").c_str());
    Reload();
  }

  void TearDown() override {
    fontconfigFile_.reset();
    Reload();
  }

  static void Reload() {
    FcInitReinitialize();
    InvalidateInstalledFontFamilies();
  }

  // Installs embedded resource `id` as a font file of the private folder.
  void Install(int id) {
    std::span<const unsigned char> data = EmbeddedFontResource(id);
    ASSERT_FALSE(data.empty());
    WriteFileBytes(root_ / "fonts" / ("font" + std::to_string(id)),
                   std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
  }

  TempFolder folder_{"qz-fontconfig"};
  const fs::path root_ = folder_.path();
  std::optional<ScopedEnv> fontconfigFile_;
};

TEST_F(InstalledFontFamiliesTest, ListsInstalledFamiliesAndAppOnlyRest) {
  Install(301);
  Install(302);
  Install(308);  // JetBrains Mono ExtraBold only
  Reload();
  std::vector<std::u16string> installed = {u"Inter", u"JetBrains Mono"};
  EXPECT_EQ(InstalledFontFamilies(), installed);
  EXPECT_EQ(AppOnlyFontFamilies(), (std::vector<std::u16string>{u"Silkscreen", u"Urbanist"}));
  EXPECT_TRUE(IsFontFamilyAvailable(u"jetbrains mono"));
  EXPECT_TRUE(IsFontFamilyAvailable(u"Silkscreen"));  // carried, not installed
  EXPECT_FALSE(IsFontFamilyAvailable(u"Nothing Installed"));
}

TEST_F(InstalledFontFamiliesTest, InvalidationPicksUpNewlyInstalledFonts) {
  Install(301);
  Reload();
  EXPECT_EQ(InstalledFontFamilies(), (std::vector<std::u16string>{u"Inter"}));
  for (int id : {303, 307, 309}) Install(id);
  FcInitReinitialize();  // the font configuration sees them now
  // The list is cached until the revision moves.
  EXPECT_EQ(InstalledFontFamilies(), (std::vector<std::u16string>{u"Inter"}));
  std::uint64_t before = InstalledFontFamiliesRevision();
  InvalidateInstalledFontFamilies();
  EXPECT_GT(InstalledFontFamiliesRevision(), before);
  std::vector<std::u16string> all = {u"Inter", u"JetBrains Mono", u"Silkscreen", u"Urbanist"};
  EXPECT_EQ(InstalledFontFamilies(), all);
  EXPECT_TRUE(AppOnlyFontFamilies().empty());
}

TEST_F(InstalledFontFamiliesTest, EmptyFolderListsNothing) {
  EXPECT_TRUE(InstalledFontFamilies().empty());
  EXPECT_EQ(AppOnlyFontFamilies(), AppFontFamilies());
}

// The file lists are process-wide; each test leaves them empty.
class FontFileListsTest : public ::testing::Test {
 protected:
  void TearDown() override {
    SetApplicationFontFiles({});
    SetDocumentFontFiles({});
  }
};

TEST_F(FontFileListsTest, RebuildsOnlyWhenTheNormalisedListChanges) {
  using Paths = std::vector<fs::path>;
  struct Step {
    Paths files;
    bool rebuilds;
  };
  Paths many;
  for (int i = 0; i < 66; ++i) many.push_back("/fonts/f" + std::to_string(i) + ".ttf");
  Paths first64(many.begin(), many.begin() + 64);
  Paths first65(many.begin(), many.begin() + 65);
  const Step steps[] = {
      {{}, false},  // already empty
      {{"/fonts/a.ttf", "/fonts//a.ttf", "/fonts/./a.ttf", "", "/fonts/b.ttf"}, true},
      {{"/fonts/a.ttf", "/fonts/b.ttf"}, false},  // same after normalising
      {{"/fonts/sub/../a.ttf", "/fonts/b.ttf", "/fonts/b.ttf"}, false},
      {{"/fonts/b.ttf", "/fonts/a.ttf"}, true},                  // order counts
      {{"/fonts/b.ttf", "/fonts/a.ttf", "/fonts/A.ttf"}, true},  // case is not folded
      {first65, true},
      {first64, false},  // the 65th path was dropped
      {many, false},
      {{}, true},
  };
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    std::uint64_t before = CustomFontFamiliesRevision();
    SetApplicationFontFiles(steps[i].files);
    EXPECT_EQ(CustomFontFamiliesRevision() - before, steps[i].rebuilds ? 1u : 0u) << "step " << i;
  }
}

TEST_F(FontFileListsTest, DocumentListIsKeptApart) {
  std::uint64_t start = CustomFontFamiliesRevision();
  SetApplicationFontFiles({"/fonts/a.ttf"});
  SetDocumentFontFiles({"/fonts/a.ttf"});  // a different list, even if merged away
  SetDocumentFontFiles({"/fonts//a.ttf"});
  EXPECT_EQ(CustomFontFamiliesRevision() - start, 2u);
}

TEST_F(FontFileListsTest, CustomCollectionQueriesWithoutFiles) {
  EXPECT_FALSE(IsCustomFontFamily(u""));
  EXPECT_FALSE(IsCustomFontFamily(u"Inter"));
  EXPECT_EQ(CustomFontCollection(), nullptr);
  EXPECT_TRUE(CustomFontFamilies().empty());
  int calls = 0;
  WithCustomFontCollection([&](const FontCollection* collection) {
    ++calls;
    EXPECT_EQ(collection, nullptr);
  });
  EXPECT_EQ(calls, 1);
  WithCustomFontCollection(nullptr);  // nothing to call
}

}  // namespace
}  // namespace qz::platform
