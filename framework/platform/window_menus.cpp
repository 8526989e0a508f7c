#include "platform/window_menus.h"

#include <unicode/uchar.h>

#include "foundation/i18n.h"
#include "foundation/shortcut.h"
#include "foundation/text_units.h"

namespace qz::ui {

namespace {

// The code point that starts at `i` (a lone surrogate stands for itself);
// `i` moves past it.
char32_t NextCodePoint(std::u16string_view text, std::size_t& i) {
  const char16_t first = text[i++];
  if (first >= 0xD800 && first <= 0xDBFF && i < text.size()) {
    const char16_t second = text[i];
    if (second >= 0xDC00 && second <= 0xDFFF) {
      ++i;
      return 0x10000 + ((static_cast<char32_t>(first) - 0xD800) << 10) + (static_cast<char32_t>(second) - 0xDC00);
    }
  }
  return first;
}

bool SameColor(const Color& a, const Color& b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

bool SameItem(const MenuItem& a, const MenuItem& b, bool full) {
  if (a.id != b.id || a.label != b.label || a.checked != b.checked || a.enabled != b.enabled ||
      a.translate != b.translate) {
    return false;
  }
  if (full) {
    if (a.selectedSwatch != b.selectedSwatch || a.swatches.size() != b.swatches.size()) return false;
    for (std::size_t i = 0; i < a.swatches.size(); ++i) {
      if (!SameColor(a.swatches[i], b.swatches[i])) return false;
    }
  }
  if (a.children.size() != b.children.size()) return false;
  for (std::size_t i = 0; i < a.children.size(); ++i) {
    if (!SameItem(a.children[i], b.children[i], full)) return false;
  }
  return true;
}

bool SameLists(const std::vector<MenuItem>& a, const std::vector<MenuItem>& b, bool full) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (!SameItem(a[i], b[i], full)) return false;
  }
  return true;
}

}  // namespace

bool IsMenuSeparator(const MenuItem& item) {
  return item.id == 0 && item.label.empty() && item.children.empty() && item.swatches.empty();
}

bool IsMenuSelectable(const MenuItem& item) { return !IsMenuSeparator(item) && item.enabled; }

std::u16string MenuItemText(const MenuItem& item) { return item.translate ? i18n::Translate(item.label) : item.label; }

std::u16string MenuDisplayLabel(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c == u'\t') break;
    if (c == u'&') {
      // "&&" shows one "&"; a single one is the mnemonic marker.
      if (i + 1 < text.size() && text[i + 1] == u'&') {
        out.push_back(u'&');
        ++i;
      }
      continue;
    }
    out.push_back(c);
  }
  return out;
}

char32_t MenuMnemonic(std::u16string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != u'&') continue;
    if (i + 1 >= text.size()) return 0;
    if (text[i + 1] == u'&') {
      ++i;  // the pair is skipped as a unit
      continue;
    }
    std::size_t next = i + 1;
    return MenuLowerCase(NextCodePoint(text, next));
  }
  return 0;
}

char32_t MenuTitleMnemonic(std::u16string_view text) {
  if (const char32_t marked = MenuMnemonic(text)) return marked;
  const std::u16string shown = MenuDisplayLabel(text);
  for (std::size_t i = 0; i < shown.size();) {
    const char32_t c = NextCodePoint(shown, i);
    if (u_isalnum(static_cast<UChar32>(c))) return MenuLowerCase(c);
  }
  return 0;
}

std::u16string MenuShortcutText(std::u16string_view text) {
  const std::size_t tab = text.find(u'\t');
  if (tab == std::u16string_view::npos) return {};
  return Shortcut::ToPlatformText(text.substr(tab + 1), 0);  // the "Ctrl"/"Alt" style
}

char32_t MenuLowerCase(char32_t character) { return LowerCaseCharacter(character); }

bool MenuItemsEqual(const std::vector<MenuItem>& a, const std::vector<MenuItem>& b) { return SameLists(a, b, false); }

bool MenuItemsArePlain(const std::vector<MenuItem>& items) {
  for (const MenuItem& item : items) {
    if (!item.swatches.empty() || !MenuItemsArePlain(item.children)) return false;
  }
  return true;
}

bool SameMenuItems(const std::vector<MenuItem>& a, const std::vector<MenuItem>& b) { return SameLists(a, b, true); }

bool SameMenuSpecs(const std::vector<MenuSpec>& a, const std::vector<MenuSpec>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].title != b[i].title || !SameMenuItems(a[i].items, b[i].items)) return false;
  }
  return true;
}

}  // namespace qz::ui
