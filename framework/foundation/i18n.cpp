#include "foundation/i18n.h"

#include <unicode/uchar.h>
#include <unicode/uloc.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "foundation/check.h"
#include "foundation/text_units.h"

namespace qz::i18n {
namespace {

constexpr LanguageInfo kLanguages[] = {
    {u"auto", u"System Default", u"System Default"},
    {u"en", u"English", u"English"},
    {u"zh", u"Chinese", u"\u4E2D\u6587"},
    {u"fr", u"French", u"Fran\u00E7ais"},
    {u"ru", u"Russian", u"\u0420\u0443\u0441\u0441\u043A\u0438\u0439"},
    {u"de", u"German", u"Deutsch"},
    {u"ja", u"Japanese", u"\u65E5\u672C\u8A9E"},
    {u"ko", u"Korean", u"\uD55C\uAD6D\uC5B4"},
    {u"it", u"Italian", u"Italiano"},
    {u"pl", u"Polish", u"Polski"},
    {u"nl", u"Dutch", u"Nederlands"},
    {u"sv", u"Swedish", u"Svenska"},
};

constexpr std::u16string_view kAuto = u"auto";
constexpr std::u16string_view kEnglish = u"en";
// The UI thread re-reads the system language once every this many + 1 calls.
constexpr int kPollInterval = 4096;

// One immutable snapshot of the language state. Readers on any thread take a
// reference-counted pointer to it; writers publish a changed copy. Providers
// are shared, not copied, so a call running on an old snapshot keeps its
// provider alive until it returns.
struct State {
  std::u16string requested{kAuto};
  bool autoLanguage = true;
  std::u16string system{kEnglish};
  std::shared_ptr<const SystemLanguageProvider> systemProvider;
  std::shared_ptr<const TranslationProvider> translationProvider;
  std::thread::id uiThread;
  bool uiRegistered = false;

  const std::u16string& Effective() const { return autoLanguage ? system : requested; }
};

struct Published {
  std::mutex mutex;  // guards only the pointer copy
  std::shared_ptr<const State> state = std::make_shared<const State>();
  // Serialises read-modify-publish. Never held while a provider or a
  // listener runs.
  std::mutex writer;
};

Published& Shared() {
  static Published* published = new Published();  // lives for the process
  return *published;
}

std::shared_ptr<const State> Load() {
  Published& p = Shared();
  std::lock_guard lock(p.mutex);
  return p.state;
}

template <class Change>
void Update(Change&& change) {
  Published& p = Shared();
  std::lock_guard writer(p.writer);
  auto next = std::make_shared<State>(*Load());
  change(*next);
  std::shared_ptr<const State> old;
  {
    std::lock_guard lock(p.mutex);
    old = std::exchange(p.state, std::move(next));
  }
  // `old` is released here, outside the pointer lock.
}

struct Listeners {
  std::mutex mutex;  // the list is the UI thread's; the lock only keeps misuse defined
  std::vector<std::pair<int, LanguageListener>> entries;
  int nextId = 1;
};

Listeners& ListenerList() {
  static Listeners* listeners = new Listeners();
  return *listeners;
}

std::atomic<std::uint64_t> g_revision{1};

// Set by the first RegisterUiThread. From then on the changing calls belong
// to UI threads; before it (tools, tests of other layers) nothing is checked.
std::atomic<bool> g_uiThreadRegistered{false};

void AssertChangingThread() {
  QZ_ASSERT(!g_uiThreadRegistered.load(std::memory_order_relaxed) || qz::IsUiThread(),
            "the language, the translation provider and the listeners change on a UI thread");
}

thread_local int t_countdown = 0;

void NotifyLanguageChanged() {
  g_revision.fetch_add(1);
  std::vector<std::pair<int, LanguageListener>> copy;
  {
    Listeners& list = ListenerList();
    std::lock_guard lock(list.mutex);
    copy = list.entries;
  }
  for (const auto& entry : copy) {
    if (entry.second) entry.second();
  }
}

// Re-reads the system language through the provider; true when it changed.
bool RefreshSystemLanguage() {
  const std::shared_ptr<const SystemLanguageProvider> provider = Load()->systemProvider;
  std::u16string code;
  if (provider && *provider) code = (*provider)();
  code = code.empty() ? std::u16string(kEnglish) : NormalizeLanguageCode(std::move(code));
  bool changed = false;
  Update([&](State& state) {
    if (state.system != code) {
      state.system = code;
      changed = true;
    }
  });
  return changed;
}

bool IsUiThread(const State& state) { return state.uiRegistered && state.uiThread == std::this_thread::get_id(); }

// The snapshot a reader works on, after the periodic system-language poll
// (which only the UI thread performs; other threads just reset their count).
std::shared_ptr<const State> PollSnapshot() {
  std::shared_ptr<const State> state = Load();
  if (!state->autoLanguage) return state;
  if (t_countdown > 0) {
    --t_countdown;
    return state;
  }
  t_countdown = kPollInterval;
  if (IsUiThread(*state)) {
    if (RefreshSystemLanguage()) NotifyLanguageChanged();
    state = Load();
  }
  return state;
}

bool IsWordChar(char16_t c) { return IsWordCharacter(c); }

std::u16string Decimal(std::uint64_t value) {
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::u16string(buffer, result.ptr);
}

// --- locale from the environment ---------------------------------------------

std::string EnvValue(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

// The POSIX locale that governs messages: first non-empty of LC_ALL,
// LC_MESSAGES, LANG.
std::string MessagesLocale() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    std::string value = EnvValue(name);
    if (!value.empty()) return value;
  }
  return {};
}

// "de_DE.UTF-8@euro" -> "de_DE"; the codeset and modifier are dropped.
std::string_view LocaleBase(std::string_view posix) { return posix.substr(0, posix.find_first_of(".@")); }

bool IsCLocale(std::string_view posix) {
  const std::string_view base = LocaleBase(posix);
  return base.empty() || base == "C" || base == "POSIX";
}

// A POSIX locale name as a tag ("de_DE.UTF-8" -> "de-DE"); "C" and "POSIX"
// are English. Empty when the text is not a plausible locale name.
std::string LocaleTag(std::string_view posix) {
  if (IsCLocale(posix)) return std::string(kEnglish.begin(), kEnglish.end());
  std::string tag(LocaleBase(posix));
  if (tag.size() > 84) return {};
  const auto isAsciiAlpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  if (!isAsciiAlpha(tag.front())) return {};
  for (char& c : tag) {
    if (c == '_') c = '-';
    if (!(isAsciiAlpha(c) || (c >= '0' && c <= '9') || c == '-')) return {};
  }
  return tag;
}

std::u16string WidenAscii(std::string_view text) { return std::u16string(text.begin(), text.end()); }

// An ICU locale id for a tag, or empty.
std::string IcuLocaleId(const std::string& tag) {
  char id[ULOC_FULLNAME_CAPACITY] = {};
  int32_t parsed = 0;
  UErrorCode status = U_ZERO_ERROR;
  const int32_t length = uloc_forLanguageTag(tag.c_str(), id, sizeof id, &parsed, &status);
  if (U_FAILURE(status) || status == U_STRING_NOT_TERMINATED_WARNING || parsed != static_cast<int32_t>(tag.size()) ||
      length <= 0) {
    return {};
  }
  return std::string(id, static_cast<std::size_t>(length));
}

bool EqualsAsciiIgnoringCase(std::u16string_view wide, std::string_view ascii) {
  if (wide.size() != ascii.size()) return false;
  for (std::size_t i = 0; i < wide.size(); ++i) {
    if (u_tolower(wide[i]) != u_tolower(static_cast<unsigned char>(ascii[i]))) return false;
  }
  return true;
}

// True when ICU has a name for the language in the display locale (an
// unknown language comes back as its own code).
bool KnowsLanguage(const std::string& id, const std::string& language, const char* display) {
  UChar buffer[256];
  UErrorCode status = U_ZERO_ERROR;
  const int32_t length = uloc_getDisplayLanguage(id.c_str(), display, buffer, 256, &status);
  if (U_FAILURE(status) || length <= 0 || length >= 256) return false;
  return !EqualsAsciiIgnoringCase(std::u16string_view(buffer, static_cast<std::size_t>(length)), language);
}

}  // namespace

std::span<const LanguageInfo> Languages() { return kLanguages; }

bool IsSupportedLanguage(std::u16string_view code) {
  return std::any_of(std::begin(kLanguages), std::end(kLanguages),
                     [&](const LanguageInfo& info) { return code == info.code; });
}

std::u16string RequestedLanguage() { return Load()->requested; }

std::u16string CurrentLanguage() { return PollSnapshot()->Effective(); }

void SetLanguage(std::u16string code) {
  AssertChangingThread();
  code = NormalizeLanguageCode(std::move(code));
  if (code.empty()) code = kAuto;
  const std::shared_ptr<const State> before = Load();
  if (code == before->requested) return;
  const std::u16string previousEffective = before->Effective();
  const bool isAuto = code == kAuto;
  Update([&](State& state) {
    state.requested = code;
    state.autoLanguage = isAuto;
  });
  if (isAuto) {
    t_countdown = kPollInterval;
    RefreshSystemLanguage();
  }
  if (Load()->Effective() != previousEffective) NotifyLanguageChanged();
}

void RegisterUiThread(SystemLanguageProvider provider) {
  qz::MarkUiThread();
  g_uiThreadRegistered.store(true, std::memory_order_relaxed);
  auto shared = provider ? std::make_shared<const SystemLanguageProvider>(std::move(provider)) : nullptr;
  Update([&](State& state) {
    state.systemProvider = std::move(shared);
    state.uiThread = std::this_thread::get_id();
    state.uiRegistered = true;
  });
  t_countdown = kPollInterval;
  if (RefreshSystemLanguage() && Load()->autoLanguage) NotifyLanguageChanged();
}

void SetTranslationProvider(TranslationProvider provider) {
  AssertChangingThread();
  auto shared = provider ? std::make_shared<const TranslationProvider>(std::move(provider)) : nullptr;
  Update([&](State& state) { state.translationProvider = std::move(shared); });
  NotifyLanguageChanged();
}

int AddLanguageListener(LanguageListener callback) {
  AssertChangingThread();
  if (!callback) return 0;
  Listeners& list = ListenerList();
  std::lock_guard lock(list.mutex);
  const int id = list.nextId++;
  list.entries.emplace_back(id, std::move(callback));
  return id;
}

void RemoveLanguageListener(int id) {
  AssertChangingThread();
  if (id == 0) return;
  Listeners& list = ListenerList();
  std::lock_guard lock(list.mutex);
  const auto it =
      std::find_if(list.entries.begin(), list.entries.end(), [&](const auto& entry) { return entry.first == id; });
  if (it != list.entries.end()) list.entries.erase(it);
}

std::uint64_t LanguageRevision() { return g_revision.load(); }

std::u16string Translate(std::u16string_view text) {
  if (text.empty()) return {};
  // One snapshot for the whole call: the language and the provider belong
  // together even while the UI thread changes them.
  const std::shared_ptr<const State> state = PollSnapshot();
  if (state->Effective() == kEnglish) return std::u16string(text);

  std::u16string_view label = text;
  std::u16string_view tail;
  if (const std::size_t tab = text.find(u'\t'); tab != std::u16string_view::npos) {
    label = text.substr(0, tab);
    tail = text.substr(tab);
  }
  const bool mnemonic = !label.empty() && label.front() == u'&';
  if (mnemonic) label.remove_prefix(1);

  std::u16string_view core = label;
  std::u16string_view suffix;
  const std::size_t count = label.size() >= 3 ? label.find(u"  (") : std::u16string_view::npos;
  if (count != std::u16string_view::npos && count + 3 < label.size() && u_isdigit(label[count + 3])) {
    core = label.substr(0, count);
    suffix = label.substr(count);
  } else if (label.size() >= 2 && label[label.size() - 2] == u' ' &&
             (label.back() == u'\u25B2' || label.back() == u'\u25BC')) {
    core = label.substr(0, label.size() - 2);
    suffix = label.substr(label.size() - 2);
  }

  std::u16string result;
  if (mnemonic) result += u'&';
  if (state->translationProvider && *state->translationProvider) {
    result += (*state->translationProvider)(core);
  } else {
    result += core;
  }
  result += suffix;
  result += tail;
  return result;
}

std::u16string TranslateFormat(std::u16string_view format, std::span<const std::u16string_view> args) {
  const std::u16string translated = Translate(format);
  const std::size_t argc = args.size();
  std::u16string out;
  out.reserve(translated.size());
  std::size_t i = 0;
  while (i < translated.size()) {
    const char16_t c = translated[i];
    if (c == u'{') {
      std::size_t j = i + 1;
      std::size_t index = 0;
      bool anyDigit = false;
      // The index stops growing at argc, so a long digit run cannot overflow
      // and stays out of range.
      for (; j < translated.size() && translated[j] >= u'0' && translated[j] <= u'9'; ++j) {
        anyDigit = true;
        if (index < argc) index = std::min<std::size_t>(index * 10 + (translated[j] - u'0'), argc);
      }
      if (anyDigit && j < translated.size() && translated[j] == u'}' && index < argc) {
        out += args[index];
        i = j + 1;
        continue;
      }
    }
    out += c;
    ++i;
  }
  return out;
}

std::u16string TranslateFormat(std::u16string_view format, std::initializer_list<std::u16string_view> args) {
  return TranslateFormat(format, std::span<const std::u16string_view>(args.begin(), args.size()));
}

std::u16string TranslatePlural(std::uint64_t count, std::u16string_view singular, std::u16string_view plural) {
  const std::u16string number = Decimal(count);
  return TranslateFormat(count == 1 ? singular : plural, {std::u16string_view(number)});
}

std::u16string TranslateKeepingTerms(std::u16string_view text, std::span<const std::u16string_view> terms) {
  if (text.empty()) return {};
  std::u16string templ;
  std::vector<std::u16string_view> matched;  // distinct, in order of first appearance
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t best = terms.size();
    for (std::size_t k = 0; k < terms.size(); ++k) {
      const std::u16string_view term = terms[k];
      if (term.empty() || term.size() > text.size() - pos) continue;
      if (text.compare(pos, term.size(), term) != 0) continue;
      if (IsWordChar(term.front()) && pos > 0 && IsWordChar(text[pos - 1])) continue;
      const std::size_t after = pos + term.size();
      if (IsWordChar(term.back()) && after < text.size() && IsWordChar(text[after])) continue;
      if (best == terms.size() || term.size() > terms[best].size()) best = k;
    }
    if (best == terms.size()) {
      templ += text[pos++];
      continue;
    }
    const std::u16string_view term = terms[best];
    auto it = std::find(matched.begin(), matched.end(), term);
    const std::size_t index = static_cast<std::size_t>(it - matched.begin());
    if (it == matched.end()) matched.push_back(term);
    templ += u'{';
    templ += Decimal(index);
    templ += u'}';
    pos += term.size();
  }
  if (matched.empty()) return Translate(text);
  return TranslateFormat(templ, matched);
}

std::u16string TranslateKeepingTerms(std::u16string_view text, std::initializer_list<std::u16string_view> terms) {
  return TranslateKeepingTerms(text, std::span<const std::u16string_view>(terms.begin(), terms.size()));
}

std::u16string LanguageDisplayName(std::u16string_view code) {
  if (code.empty()) return {};
  const std::u16string unchanged(code);
  std::string tag;
  for (char16_t c : code) {
    if (c == 0 || c > 0x7E) return unchanged;
    tag.push_back(c == u'_' ? '-' : static_cast<char>(c));
  }
  if (tag.size() > 84) return unchanged;
  const std::string id = IcuLocaleId(tag);
  if (id.empty()) return unchanged;
  char language[ULOC_LANG_CAPACITY] = {};
  UErrorCode status = U_ZERO_ERROR;
  const int32_t languageLength = uloc_getLanguage(id.c_str(), language, sizeof language, &status);
  if (U_FAILURE(status) || languageLength <= 0 || languageLength >= ULOC_LANG_CAPACITY) {
    return unchanged;
  }

  // Named in the user's locale, else in English.
  std::string display = IcuLocaleId(std::string(LocaleTag(MessagesLocale())));
  if (display.empty() || !KnowsLanguage(id, language, display.c_str())) display = "en";
  if (!KnowsLanguage(id, language, display.c_str())) return unchanged;

  UChar buffer[256];
  status = U_ZERO_ERROR;
  const int32_t length = uloc_getDisplayName(id.c_str(), display.c_str(), buffer, 256, &status);
  if (U_FAILURE(status) || length <= 0 || length >= 256) return unchanged;
  return std::u16string(buffer, static_cast<std::size_t>(length));
}

std::u16string SystemLanguageCode() {
  const std::string locale = MessagesLocale();
  std::string tag = LocaleTag(locale);
  // As gettext does: LANGUAGE's first entry names the UI language, unless
  // the locale is C (which turns translation off).
  if (!IsCLocale(locale)) {
    const std::string languages = EnvValue("LANGUAGE");
    std::size_t start = 0;
    while (start <= languages.size()) {
      const std::size_t colon = std::min(languages.find(':', start), languages.size());
      const std::string_view entry(languages.data() + start, colon - start);
      if (!entry.empty()) {
        const std::string fromLanguage = LocaleTag(entry);
        if (!fromLanguage.empty()) tag = fromLanguage;
        break;
      }
      start = colon + 1;
    }
  }
  std::u16string code = NormalizeLanguageCode(WidenAscii(tag));
  code = code.substr(0, code.find_first_of(u"-_"));
  return code.empty() ? std::u16string(kEnglish) : code;
}

std::u16string UserLocaleName() { return WidenAscii(LocaleTag(MessagesLocale())); }

std::u16string NormalizeLanguageCode(std::u16string code) {
  for (char16_t& c : code) c = static_cast<char16_t>(u_tolower(c));
  return code;
}

}  // namespace qz::i18n
