#include "gpu/laid_text_cache.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ui/render/display_list.h"

namespace qz::ui::render {
namespace {

// A layout that records what it was asked and lays every unit out as one
// glyph 10 units apart. Text starting with '!' fails.
struct CountingLayout {
  int calls = 0;
  std::u16string lastText;
  bool lastBold = false;
  bool lastItalic = false;

  TextLayoutFunction Function() {
    return [this](std::u16string_view text, float size, std::uint16_t, bool bold, bool italic, LaidTextData& out) {
      ++calls;
      lastText.assign(text);
      lastBold = bold;
      lastItalic = italic;
      if (!text.empty() && text[0] == u'!') return false;
      out.runs.push_back(LaidGlyphRun{nullptr, size, 0, static_cast<std::uint32_t>(text.size())});
      for (std::size_t i = 0; i < text.size(); ++i) {
        out.glyphs.push_back(LaidGlyph{10.0f * static_cast<float>(i), size, static_cast<std::uint16_t>(text[i])});
      }
      out.width = 10.0f * static_cast<float>(text.size());
      out.height = size * 1.25f;
      return true;
    };
  }
};

TEST(LaidTextCacheTest, OneLayoutPerDistinctRun) {
  CountingLayout layout;
  LaidTextCache cache(layout.Function());
  const LaidTextData* first = cache.Find(u"Hello", 14.0f, 0, 0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->glyphs.size(), 5u);
  EXPECT_EQ(first->width, 50.0f);
  EXPECT_EQ(cache.Find(u"Hello", 14.0f, 0, 0), first);  // same frame: a hit
  EXPECT_EQ(layout.calls, 1);

  // Ellipsis and alignment bits do not change the layout: the same entry.
  EXPECT_EQ(cache.Find(u"Hello", 14.0f, 0, TextRunFlags(false, false, true, 2, 1)), first);
  EXPECT_EQ(layout.calls, 1);

  // Size, role, bold and italic do.
  struct Case {
    float size;
    std::uint16_t role;
    std::uint16_t flags;
    bool bold;
    bool italic;
  } cases[] = {{14.5f, 0, 0, false, false},
               {14.0f, 1, 0, false, false},
               {14.0f, 0, kTextBold, true, false},
               {14.0f, 0, kTextItalic, false, true}};
  int expectedCalls = 1;
  for (const Case& c : cases) {
    EXPECT_NE(cache.Find(u"Hello", c.size, c.role, c.flags), nullptr);
    EXPECT_EQ(layout.calls, ++expectedCalls) << c.size << " " << c.role << " " << c.flags;
    EXPECT_EQ(layout.lastBold, c.bold);
    EXPECT_EQ(layout.lastItalic, c.italic);
  }
  EXPECT_EQ(cache.Size(), 5u);
  EXPECT_EQ(cache.MissCount(), 5u);
}

TEST(LaidTextCacheTest, EmptyRunsAndBadSizesAnswerNothing) {
  CountingLayout layout;
  LaidTextCache cache(layout.Function());
  EXPECT_EQ(cache.Find(u"", 14.0f, 0, 0), nullptr);
  EXPECT_EQ(cache.Find(u"x", 0.0f, 0, 0), nullptr);
  EXPECT_EQ(cache.Find(u"x", -3.0f, 0, 0), nullptr);
  EXPECT_EQ(cache.Find(u"x", NAN, 0, 0), nullptr);
  EXPECT_EQ(layout.calls, 0);

  DisplayList list;
  list.AddTextRun({0, 0, 100, 20}, 0xFFFFFFFFu, u"abc", 12.0f, 0, 0);
  TextRun run = list.TextRuns()[0];
  ASSERT_NE(cache.Find(list, run), nullptr);
  EXPECT_EQ(layout.lastText, u"abc");
  run.firstChar = 2;
  run.length = 5;  // reaches past the characters
  EXPECT_EQ(cache.Find(list, run), nullptr);
  run.length = 0;
  EXPECT_EQ(cache.Find(list, run), nullptr);
  EXPECT_EQ(layout.calls, 1);
}

TEST(LaidTextCacheTest, AFailedLayoutStaysCachedUntilEvicted) {
  CountingLayout layout;
  LaidTextCache cache(layout.Function());
  EXPECT_EQ(cache.Find(u"!broken", 12.0f, 0, 0), nullptr);
  EXPECT_EQ(cache.Find(u"!broken", 12.0f, 0, 0), nullptr);
  EXPECT_EQ(layout.calls, 1);
  // A layout that throws counts as failed and is cached too.
  LaidTextCache throwing([](std::u16string_view, float, std::uint16_t, bool, bool, LaidTextData&) -> bool {
    throw std::runtime_error("no font");
  });
  EXPECT_EQ(throwing.Find(u"x", 12.0f, 0, 0), nullptr);
  EXPECT_EQ(throwing.MissCount(), 1u);
  EXPECT_EQ(throwing.Find(u"x", 12.0f, 0, 0), nullptr);
  EXPECT_EQ(throwing.MissCount(), 1u);
}

TEST(LaidTextCacheTest, AThemeChangeLaysEverythingOutAgain) {
  CountingLayout layout;
  LaidTextCache cache(layout.Function());
  cache.Reset(7);
  ASSERT_NE(cache.Find(u"Menu", 12.0f, 0, 0), nullptr);
  cache.BeginFrame(7);
  EXPECT_NE(cache.Find(u"Menu", 12.0f, 0, 0), nullptr);
  EXPECT_EQ(layout.calls, 1);
  cache.BeginFrame(8);
  EXPECT_EQ(cache.Size(), 0u);
  EXPECT_NE(cache.Find(u"Menu", 12.0f, 0, 0), nullptr);
  EXPECT_EQ(layout.calls, 2);
}

TEST(LaidTextCacheTest, TrimsIdleEntriesAboveTheLimitAndClearsAboveTheHardLimit) {
  CountingLayout layout;
  LaidTextCache cache(layout.Function());
  cache.Reset(1);
  const auto text = [](int i) { return u"run " + std::u16string(1, static_cast<char16_t>(0x4E00 + i)); };
  // 9000 entries laid out in frame 1; then 400 frames pass in which only the
  // first ten are used.
  // Only the cache's bookkeeping is looked at: the runs themselves are not.
  const auto use = [&](int i, float size) { static_cast<void>(cache.Find(text(i), size, 0, 0)); };
  for (int i = 0; i < 9000; ++i) use(i, 12.0f);
  for (int frame = 0; frame < 400; ++frame) {
    cache.BeginFrame(1);
    if (frame < 300) {
      EXPECT_EQ(cache.Size(), 9000u);  // not idle long enough yet
    }
    for (int i = 0; i < 10; ++i) use(i, 12.0f);
  }
  EXPECT_EQ(cache.Size(), 10u);
  EXPECT_EQ(layout.calls, 9000);
  for (int i = 0; i < 10; ++i) use(i, 12.0f);
  EXPECT_EQ(layout.calls, 9000);

  // Above 16384 entries used in the same frame, everything goes.
  for (int i = 0; i < 16400; ++i) use(i, 13.0f);
  EXPECT_GT(cache.Size(), LaidTextCache::kClearAbove);
  cache.BeginFrame(1);
  EXPECT_EQ(cache.Size(), 0u);
}

TEST(LaidTextCacheTest, RunKeysFollowTheTextSizeRoleAndStyle) {
  const std::uint64_t base = LaidTextCache::RunKey(u"abc", 12.0f, 0, 0);
  EXPECT_EQ(LaidTextCache::RunKey(u"abc", 12.0f, 0, kTextEllipsis), base);
  EXPECT_NE(LaidTextCache::RunKey(u"abd", 12.0f, 0, 0), base);
  EXPECT_NE(LaidTextCache::RunKey(u"abc", 12.5f, 0, 0), base);
  EXPECT_NE(LaidTextCache::RunKey(u"abc", 12.0f, 2, 0), base);
  EXPECT_NE(LaidTextCache::RunKey(u"abc", 12.0f, 0, kTextBold), base);
  // The first steps by hand: FNV-1a over the units from the given basis.
  std::uint64_t h = 0x14650fb0739d0383ull;
  h = (h ^ u'a') * 0x100000001b3ull;
  EXPECT_NE(LaidTextCache::RunKey(u"a", 1.0f, 0, 0), h);  // the salted fields follow
  h = (h ^ (0x3F800000ull + (1ull << 32))) * 0x100000001b3ull;
  h = (h ^ (0ull + (2ull << 32))) * 0x100000001b3ull;
  h = (h ^ (0ull + (3ull << 32))) * 0x100000001b3ull;
  h = (h ^ 1ull) * 0x100000001b3ull;
  EXPECT_EQ(LaidTextCache::RunKey(u"a", 1.0f, 0, 0), h);
}

}  // namespace
}  // namespace qz::ui::render
