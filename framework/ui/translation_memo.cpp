#include "ui/translation_memo.h"

#include "foundation/i18n.h"

namespace qz::ui {

namespace {

// Emptied when full, so that texts that change every frame cannot grow it.
constexpr std::size_t kTranslationMemoLimit = 4096;

}  // namespace

std::u16string_view TranslationMemo::Translated(std::u16string_view text) {
  // Asking for the language also keeps the periodic system-language poll
  // going, one step per text, as a Translate call would.
  if (i18n::CurrentLanguage() == u"en") return text;
  // Every change of language or translation provider raises the revision.
  const std::uint64_t revision = i18n::LanguageRevision();
  if (revision != revision_ || translations_.size() >= kTranslationMemoLimit) {
    translations_.clear();
    revision_ = revision;
  }
  auto found = translations_.find(text);
  if (found == translations_.end()) found = translations_.emplace(std::u16string(text), i18n::Translate(text)).first;
  return found->second;
}

}  // namespace qz::ui
