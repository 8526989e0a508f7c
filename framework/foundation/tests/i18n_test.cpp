#include "foundation/i18n.h"

#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "foundation/check.h"
#include "foundation/utf.h"
#include "testing/test_support.h"

namespace qz::i18n {
namespace {

std::string Narrow(std::u16string_view s) { return WideToUtf8(s); }

// Starts every test from the initial state: English system, no provider,
// "auto".
class I18nTest : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }
  void TearDown() override {
    for (const int id : listeners_) RemoveLanguageListener(id);
    Reset();
  }

  static void Reset() {
    RegisterUiThread({});
    SetTranslationProvider({});
    SetLanguage(u"auto");
  }

  // A provider that brackets the text and records what it was asked.
  void InstallBracketingProvider() {
    SetTranslationProvider([this](std::u16string_view text) {
      asked_.emplace_back(text);
      return u"[" + std::u16string(text) + u"]";
    });
  }

  int Listen(LanguageListener callback) {
    const int id = AddLanguageListener(std::move(callback));
    listeners_.push_back(id);
    return id;
  }

  std::vector<std::u16string> asked_;
  std::vector<int> listeners_;
};

TEST_F(I18nTest, LanguageTable) {
  const auto table = Languages();
  ASSERT_EQ(table.size(), 12u);
  std::vector<std::string> codes;
  for (const LanguageInfo& info : table) codes.push_back(Narrow(info.code));
  EXPECT_EQ(codes,
            (std::vector<std::string>{"auto", "en", "zh", "fr", "ru", "de", "ja", "ko", "it", "pl", "nl", "sv"}));
  EXPECT_EQ(Narrow(table[3].nativeName),
            "Fran\xC3\xA7"
            "ais");
  EXPECT_EQ(Narrow(table[0].englishName), "System Default");
  for (const char16_t* code : {u"auto", u"de", u"sv"}) EXPECT_TRUE(IsSupportedLanguage(code));
  for (const char16_t* code : {u"DE", u"", u"xx", u"de-DE"}) EXPECT_FALSE(IsSupportedLanguage(code));
}

TEST_F(I18nTest, EnglishTextsComeBackUnchanged) {
  InstallBracketingProvider();
  for (const char16_t* text : {u"&Open\tCtrl+O", u"Clips  (12)", u"Name \u25B2", u"A & B", u"x"}) {
    EXPECT_EQ(Translate(text), text);
  }
  EXPECT_TRUE(asked_.empty());
  EXPECT_EQ(Translate(u""), u"");
}

TEST_F(I18nTest, DecorationsStayOutOfTheLookup) {
  InstallBracketingProvider();
  SetLanguage(u"de");
  struct Case {
    const char16_t* text;
    const char16_t* lookedUp;
    const char16_t* result;
  };
  const Case cases[] = {
      {u"&Open\tCtrl+O", u"Open", u"&[Open]\tCtrl+O"},
      {u"Clips  (12)", u"Clips", u"[Clips]  (12)"},
      {u"&Media  (3)\tF2", u"Media", u"&[Media]  (3)\tF2"},
      {u"Name \u25B2", u"Name", u"[Name] \u25B2"},
      {u"Name \u25BC", u"Name", u"[Name] \u25BC"},
      {u"Clips  (new)", u"Clips  (new)", u"[Clips  (new)]"},
      {u"Clips  (", u"Clips  (", u"[Clips  (]"},
      {u"Save && Close", u"Save && Close", u"[Save && Close]"},
      {u"A&B", u"A&B", u"[A&B]"},
      {u"Name\u25B2", u"Name\u25B2", u"[Name\u25B2]"},
      {u"\tCtrl+O", u"", u"[]\tCtrl+O"},
  };
  for (const Case& c : cases) {
    asked_.clear();
    EXPECT_EQ(Narrow(Translate(c.text)), Narrow(c.result));
    ASSERT_EQ(asked_.size(), 1u);
    EXPECT_EQ(Narrow(asked_[0]), Narrow(c.lookedUp));
  }
  SetTranslationProvider({});
  EXPECT_EQ(Translate(u"&Open\tCtrl+O"), u"&Open\tCtrl+O");
}

TEST_F(I18nTest, FormatFillsOnlyValidPlaceholders) {
  struct Case {
    const char16_t* format;
    std::vector<std::u16string_view> args;
    const char16_t* result;
  };
  const Case cases[] = {
      {u"{0} and {1}", {u"x"}, u"x and {1}"},
      {u"{0} and {1}", {u"x", u"y"}, u"x and y"},
      {u"{01}", {u"x", u"y"}, u"y"},
      {u"end {", {u"x"}, u"end {"},
      {u"{}", {u"x"}, u"{}"},
      {u"{0", {u"x"}, u"{0"},
      {u"{{0}}", {u"x"}, u"{x}"},
      {u"{0}{0}", {u"x"}, u"xx"},
      {u"{99999999999999999999999999}", {u"x"}, u"{99999999999999999999999999}"},
      {u"{0}", {}, u"{0}"},
      {u"{ 0}", {u"x"}, u"{ 0}"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Narrow(TranslateFormat(c.format, c.args)), Narrow(c.result)) << Narrow(c.format);
  }
  SetTranslationProvider([](std::u16string_view text) {
    return text == u"Adjust {0}" ? std::u16string(u"{0} anpassen") : std::u16string(text);
  });
  SetLanguage(u"de");
  EXPECT_EQ(TranslateFormat(u"Adjust {0}", {u"Opacity"}), u"Opacity anpassen");
}

TEST_F(I18nTest, PluralChoosesByCount) {
  EXPECT_EQ(TranslatePlural(0, u"{0} clip", u"{0} clips"), u"0 clips");
  EXPECT_EQ(TranslatePlural(1, u"{0} clip", u"{0} clips"), u"1 clip");
  EXPECT_EQ(TranslatePlural(2, u"{0} clip", u"{0} clips"), u"2 clips");
  EXPECT_EQ(TranslatePlural(18446744073709551615ull, u"{0} clip", u"{0} clips"), u"18446744073709551615 clips");
}

TEST_F(I18nTest, KeepingTermsTranslatesAroundWholeWordTerms) {
  InstallBracketingProvider();
  SetLanguage(u"de");
  struct Case {
    const char16_t* text;
    std::vector<std::u16string_view> terms;
    const char16_t* lookedUp;
    const char16_t* result;
  };
  const Case cases[] = {
      {u"Rename Clip A to Clips", {u"Clip", u"Clip A"}, u"Rename {0} to Clips", u"[Rename Clip A to Clips]"},
      {u"Clip and Clip A and Clip", {u"Clip", u"Clip A"}, u"{0} and {1} and {0}", u"[Clip and Clip A and Clip]"},
      {u"A then B", {u"B", u"A"}, u"{0} then {1}", u"[A then B]"},
      {u"x(1)y", {u"(1)"}, u"x{0}y", u"[x(1)y]"},
      {u"my_Clip", {u"Clip"}, u"my_Clip", u"[my_Clip]"},
      {u"Clip2", {u"Clip", u""}, u"Clip2", u"[Clip2]"},
      {u"Delete Clip?", {u"Clip", u"Delete Clip? and more"}, u"Delete {0}?", u"[Delete Clip?]"},
  };
  for (const Case& c : cases) {
    asked_.clear();
    EXPECT_EQ(Narrow(TranslateKeepingTerms(c.text, c.terms)), Narrow(c.result)) << Narrow(c.text);
    ASSERT_EQ(asked_.size(), 1u);
    EXPECT_EQ(Narrow(asked_[0]), Narrow(c.lookedUp));
  }
  EXPECT_EQ(TranslateKeepingTerms(u"", {u"Clip"}), u"");

  // The translation moves the placeholders; the terms come back verbatim.
  SetTranslationProvider([](std::u16string_view text) {
    return text == u"Rename {0} to {1}" ? std::u16string(u"{1} statt {0}") : std::u16string(text);
  });
  EXPECT_EQ(TranslateKeepingTerms(u"Rename Clip A to Clip B", {u"Clip A", u"Clip B"}), u"Clip B statt Clip A");
}

TEST_F(I18nTest, SetLanguageNormalisesAndNotifiesOnEffectiveChange) {
  int calls = 0;
  Listen([&] { ++calls; });
  const std::uint64_t revision = LanguageRevision();

  SetLanguage(u"DE");
  EXPECT_EQ(RequestedLanguage(), u"de");
  EXPECT_EQ(CurrentLanguage(), u"de");
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(LanguageRevision(), revision + 1);

  SetLanguage(u"de");
  EXPECT_EQ(calls, 1);

  SetLanguage(u"");  // "auto": the system's English
  EXPECT_EQ(RequestedLanguage(), u"auto");
  EXPECT_EQ(CurrentLanguage(), u"en");
  EXPECT_EQ(calls, 2);

  SetLanguage(u"en");  // requested changes, effective does not
  EXPECT_EQ(RequestedLanguage(), u"en");
  EXPECT_EQ(calls, 2);

  SetLanguage(u"xx-YY");  // not in the table: stored as it is
  EXPECT_EQ(CurrentLanguage(), u"xx-yy");
  EXPECT_EQ(calls, 3);

  SetTranslationProvider({});  // always notifies
  EXPECT_EQ(calls, 4);
  EXPECT_EQ(LanguageRevision(), revision + 4);
}

TEST_F(I18nTest, ListenersRunOnASnapshotInRegistrationOrder) {
  EXPECT_EQ(AddLanguageListener({}), 0);
  std::vector<int> order;
  int second = 0;
  int added = 0;
  const int first = Listen([&] {
    order.push_back(1);
    RemoveLanguageListener(second);
    if (added == 0) added = Listen([&] { order.push_back(3); });
  });
  second = Listen([&] { order.push_back(2); });
  EXPECT_GT(first, 0);
  EXPECT_GT(second, first);

  SetTranslationProvider({});
  // The removed listener still ran in that pass; the added one did not.
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  order.clear();
  SetTranslationProvider({});
  EXPECT_EQ(order, (std::vector<int>{1, 3}));

  RemoveLanguageListener(0);
  RemoveLanguageListener(987654);
  order.clear();
  SetTranslationProvider({});
  EXPECT_EQ(order, (std::vector<int>{1, 3}));
  EXPECT_GT(Listen([] {}), added);  // ids are never reused
}

TEST_F(I18nTest, SystemLanguageIsPolledOnlyOnTheUiThread) {
  auto answer = std::make_shared<std::atomic<int>>(0);  // 0 "DE", 1 "fr"
  auto offThreadCalls = std::make_shared<std::atomic<int>>(0);
  const std::thread::id ui = std::this_thread::get_id();
  int calls = 0;
  Listen([&] { ++calls; });

  RegisterUiThread([answer, offThreadCalls, ui]() -> std::u16string {
    if (std::this_thread::get_id() != ui) ++*offThreadCalls;
    return answer->load() == 0 ? u"DE" : u"fr";
  });
  EXPECT_EQ(CurrentLanguage(), u"de");
  EXPECT_EQ(calls, 1);

  answer->store(1);
  std::thread worker([] {
    for (int i = 0; i < 10000; ++i) ASSERT_EQ(CurrentLanguage(), u"de");
  });
  worker.join();
  EXPECT_EQ(*offThreadCalls, 0);

  int polls = 0;
  while (CurrentLanguage() == u"de" && polls < 5000) ++polls;
  EXPECT_EQ(CurrentLanguage(), u"fr");
  EXPECT_GT(polls, 0);
  EXPECT_EQ(calls, 2);

  // An explicit language is not polled.
  answer->store(0);
  SetLanguage(u"it");
  for (int i = 0; i < 5000; ++i) ASSERT_EQ(CurrentLanguage(), u"it");
}

// Workers translate while the UI thread switches language and provider.
// Every answer must come from one consistent state, and a provider that is
// replaced must stay alive for the calls still running on it.
TEST_F(I18nTest, TranslateFromWorkersWhileLanguageAndProviderChange) {
  std::atomic<bool> done{false};
  std::atomic<int> bad{0};
  std::atomic<long> translations{0};

  auto worker = [&] {
    while (!done.load()) {
      const std::u16string result = Translate(u"&Open\tCtrl+O");
      // English: unchanged. Otherwise "&", the provider's tag, ":Open", tab.
      const bool english = result == u"&Open\tCtrl+O";
      const bool translated =
          result.size() > 14 && result.rfind(u"&P", 0) == 0 && result.find(u":Open\tCtrl+O") != std::u16string::npos;
      if (!english && !translated) bad.fetch_add(1);
      const std::u16string language = CurrentLanguage();
      if (language != u"en" && language != u"de" && language != u"fr") bad.fetch_add(1);
      const std::u16string formatted = TranslateFormat(u"{0} x", {u"n"});
      const bool formattedOk = formatted == u"n x" ||
                               (formatted.size() == 6 && formatted.rfind(u"P", 0) == 0 && formatted.find(u":n x") == 2);
      if (!formattedOk) bad.fetch_add(1);
      translations.fetch_add(1);
    }
  };
  std::vector<std::thread> workers;
  for (int i = 0; i < 4; ++i) workers.emplace_back(worker);

  const char16_t* const languages[] = {u"de", u"fr", u"en", u"auto"};
  for (int round = 0; round < 400; ++round) {
    // Each provider owns heap state that dies when it is replaced.
    auto tag = std::make_shared<const std::u16string>(u"P" + std::u16string(1, u'0' + round % 10));
    SetTranslationProvider([tag](std::u16string_view text) { return *tag + u":" + std::u16string(text); });
    SetLanguage(languages[round % 4]);
    if (round % 50 == 0) SetTranslationProvider({});
  }
  // Let the workers run on the final state too.
  while (translations.load() < 1000) std::this_thread::yield();
  done.store(true);
  for (std::thread& t : workers) t.join();
  EXPECT_EQ(bad.load(), 0);
}

#if QZ_CHECKS
TEST_F(I18nTest, ChangesFromAThreadThatIsNotAUiThreadStop) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // RegisterUiThread (in the set-up) marked this thread; a worker is not marked.
  EXPECT_TRUE(qz::IsUiThread());
  const auto elsewhere = [](auto change) { std::thread(change).join(); };
  EXPECT_DEATH(elsewhere([] { SetLanguage(u"de"); }), "change on a UI thread");
  EXPECT_DEATH(elsewhere([] { SetTranslationProvider({}); }), "change on a UI thread");
  EXPECT_DEATH(elsewhere([] { static_cast<void>(AddLanguageListener([] {})); }), "change on a UI thread");
  EXPECT_DEATH(elsewhere([] { RemoveLanguageListener(1); }), "change on a UI thread");
  // Readers may run anywhere.
  std::u16string seen;
  std::thread([&] { seen = CurrentLanguage(); }).join();
  EXPECT_EQ(seen, u"en");
}
#endif

// --- the user's locale from the environment ----------------------------------

class I18nEnvironmentTest : public ::testing::Test {
 protected:
  static constexpr const char* kNames[] = {"LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE"};

  void SetUp() override {
    for (const char* name : kNames) saved_.emplace_back(name);
  }
  void TearDown() override { saved_.clear(); }
  // Values in the order LC_ALL, LC_MESSAGES, LANG, LANGUAGE; null unsets.
  static void SetLocale(const char* lcAll, const char* lcMessages, const char* lang, const char* language) {
    const char* values[] = {lcAll, lcMessages, lang, language};
    for (std::size_t i = 0; i < std::size(kNames); ++i) qz::test::SetEnv(kNames[i], values[i]);
  }

  std::deque<qz::test::ScopedEnv> saved_;
};

TEST_F(I18nEnvironmentTest, LocaleAndLanguageFromTheEnvironment) {
  struct Case {
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    const char* language;
    const char* code;
    const char* locale;
  };
  const Case cases[] = {
      {nullptr, nullptr, "de_DE.UTF-8@euro", nullptr, "de", "de-DE"},
      {"fr_CA.UTF-8", nullptr, "de_DE.UTF-8", nullptr, "fr", "fr-CA"},
      {"", "ja_JP.UTF-8", "de_DE.UTF-8", nullptr, "ja", "ja-JP"},
      {nullptr, nullptr, "sv", nullptr, "sv", "sv"},
      {nullptr, nullptr, "C", nullptr, "en", "en"},
      {nullptr, nullptr, "POSIX", nullptr, "en", "en"},
      {nullptr, nullptr, "C.UTF-8", nullptr, "en", "en"},
      {nullptr, nullptr, nullptr, nullptr, "en", "en"},
      {nullptr, nullptr, "de_DE.UTF-8", "sv:en", "sv", "de-DE"},
      {nullptr, nullptr, "en_US.UTF-8", ":pt_BR:de", "pt", "en-US"},
      {nullptr, nullptr, "C", "sv", "en", "en"},  // as gettext: C turns LANGUAGE off
      {nullptr, nullptr, "de/../x", nullptr, "en", ""},
      {nullptr, nullptr, "de_DE.UTF-8", "!!", "de", "de-DE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << (c.lcAll ? c.lcAll : "-") << " " << (c.lcMessages ? c.lcMessages : "-") << " "
                                      << (c.lang ? c.lang : "-") << " " << (c.language ? c.language : "-"));
    SetLocale(c.lcAll, c.lcMessages, c.lang, c.language);
    EXPECT_EQ(Narrow(SystemLanguageCode()), c.code);
    EXPECT_EQ(Narrow(UserLocaleName()), c.locale);
  }
}

TEST_F(I18nEnvironmentTest, DisplayNamesInTheUsersLocale) {
  SetLocale(nullptr, nullptr, "en_US.UTF-8", nullptr);
  struct Case {
    const char16_t* code;
    const char* name;
  };
  const Case cases[] = {
      {u"de-DE", "German (Germany)"},
      {u"de_DE", "German (Germany)"},
      {u"de", "German"},
      {u"zh-Hans-CN", "Chinese (Simplified, China)"},
      {u"zz", "zz"},
      {u"xx-YY", "xx-YY"},
      {u"!!", "!!"},
      {u"d\u00E9", "d\xC3\xA9"},
      {u"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Narrow(LanguageDisplayName(c.code)), c.name);

  SetLocale(nullptr, nullptr, "de_DE.UTF-8", nullptr);
  EXPECT_EQ(Narrow(LanguageDisplayName(u"fr")), "Franz\xC3\xB6sisch");
  SetLocale(nullptr, nullptr, "C", nullptr);
  EXPECT_EQ(Narrow(LanguageDisplayName(u"fr")), "French");
}

TEST_F(I18nEnvironmentTest, NormalizeLowerCases) {
  EXPECT_EQ(NormalizeLanguageCode(u"DE-at"), u"de-at");
  EXPECT_EQ(NormalizeLanguageCode(u"\u00C9N"), u"\u00E9n");
  EXPECT_EQ(NormalizeLanguageCode(u""), u"");
}

}  // namespace
}  // namespace qz::i18n
