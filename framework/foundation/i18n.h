#pragma once
// The UI language and translated texts.
//
// Every user-visible text is written in English and passed through Translate
// on its way to the screen. The process-wide state (requested language, the
// operating system's language, the two providers) is published as one
// immutable snapshot: Translate, CurrentLanguage and the other readers may be
// called from any thread and always see one consistent state. The changing
// calls (RegisterUiThread, SetLanguage, SetTranslationProvider) and the
// listener list belong to the UI thread; listeners run synchronously on the
// thread that made the change. RegisterUiThread marks its thread as a UI
// thread (qz::MarkUiThread); once it has run, the other changing calls check
// that they run on a marked thread.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace qz::i18n {

struct LanguageInfo {
  const char16_t* code;
  const char16_t* englishName;
  const char16_t* nativeName;
};

// Answers the operating system's UI language (a code such as "de").
using SystemLanguageProvider = std::function<std::u16string()>;
// Maps an English text (without decorations) to the effective language. May
// be called from any thread, also after it has been replaced (a call that
// started on the old snapshot finishes with it).
using TranslationProvider = std::function<std::u16string(std::u16string_view)>;
using LanguageListener = std::function<void()>;

// "auto" first, then the supported languages; lives for the process.
std::span<const LanguageInfo> Languages();
// Exact, case-sensitive match of a table code ("auto" counts).
bool IsSupportedLanguage(std::u16string_view code);

// The requested code ("auto" or a language code). Returned by value: the
// state may be replaced by the UI thread while another thread holds it.
std::u16string RequestedLanguage();
// The effective language: the requested code, or the system's under "auto".
// Returned by value for the same reason. On the UI thread every 4097th call
// re-reads the system language (and may notify listeners).
std::u16string CurrentLanguage();

// Lower-cased; empty means "auto". Notifies when the effective language
// changes.
void SetLanguage(std::u16string code);
// Records the calling thread as the UI thread, installs the provider and
// reads the system language.
void RegisterUiThread(SystemLanguageProvider provider);
// Installs the provider (empty: none) and notifies unconditionally.
void SetTranslationProvider(TranslationProvider provider);

// Returns the listener's id (from 1, never reused), or 0 for an empty
// callback. UI thread only.
[[nodiscard]] int AddLanguageListener(LanguageListener callback);
// 0 or an unknown id does nothing. A listener removed during a notification
// is still called in that pass.
void RemoveLanguageListener(int id);
// Starts at 1; raised before every notification. Readable from any thread.
std::uint64_t LanguageRevision();

// Keeps the mnemonic "&", a tab and everything after it, a count suffix
// ("  (12)") and a sort arrow (" \u25B2") out of the looked-up text.
std::u16string Translate(std::u16string_view text);
// Translates the format, then replaces "{k}" by argument k. A placeholder
// without its argument stays as literal text.
std::u16string TranslateFormat(std::u16string_view format, std::span<const std::u16string_view> args);
std::u16string TranslateFormat(std::u16string_view format, std::initializer_list<std::u16string_view> args);
// The singular text only for a count of exactly 1; the count fills "{0}".
std::u16string TranslatePlural(std::uint64_t count, std::u16string_view singular, std::u16string_view plural);
// Translates the text with the given terms (names) left untouched: whole
// words only, the longest term wins where several match.
std::u16string TranslateKeepingTerms(std::u16string_view text, std::span<const std::u16string_view> terms);
std::u16string TranslateKeepingTerms(std::u16string_view text, std::initializer_list<std::u16string_view> terms);

// The system's name of a language or locale code ("de-DE" -> "German
// (Germany)"), in the user's locale; the input unchanged when no name is
// known; empty for empty input.
std::u16string LanguageDisplayName(std::u16string_view code);
// Language part of the user's locale, lower-case ("de"); "en" when unknown.
std::u16string SystemLanguageCode();
// The user's locale as a tag ("de-DE"); empty when the environment names
// none that can be read.
std::u16string UserLocaleName();
// The code lower-cased.
std::u16string NormalizeLanguageCode(std::u16string code);

}  // namespace qz::i18n
