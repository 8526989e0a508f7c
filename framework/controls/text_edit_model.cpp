#include "controls/text_edit_model.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "foundation/text_units.h"
#include "ui/clipboard.h"
#include "ui/steady_clock.h"

namespace qz::ui {

namespace {

bool IsSpaceOrTab(char16_t unit) { return unit == u' ' || unit == u'\t'; }
bool IsWordUnit(char16_t unit) { return IsWordCharacter(unit); }

std::int32_t ToIndex(std::size_t position) {
  return static_cast<std::int32_t>(std::min<std::size_t>(position, TextEditModel::kMaxLength));
}

// Pasted text loses its carriage returns, and on a single line its line
// feeds too.
std::u16string CleanPastedText(std::u16string text, TextEditKind kind) {
  const auto dropped = [kind](char16_t unit) {
    return unit == u'\r' || (kind == TextEditKind::SingleLine && unit == u'\n');
  };
  text.erase(std::remove_if(text.begin(), text.end(), dropped), text.end());
  return text;
}

}  // namespace

TextEditModel::TextEditModel(TextEditKind kind) : kind_(kind) {}

TextEditModel::~TextEditModel() = default;

bool TextEditModel::CanUndo() const { return historyHooks.canStep ? historyHooks.canStep(false) : !undo_.empty(); }

bool TextEditModel::CanRedo() const { return historyHooks.canStep ? historyHooks.canStep(true) : !redo_.empty(); }

// ---- Positions

std::size_t TextEditModel::Clamp(std::int64_t position) const {
  if (position <= 0) return 0;
  return std::min(static_cast<std::size_t>(position), text_.size());
}

std::size_t TextEditModel::NextCodePoint(std::size_t position) const { return NextCodePointIndex(text_, position); }

std::size_t TextEditModel::PreviousCodePoint(std::size_t position) const {
  return PreviousCodePointIndex(text_, position);
}

std::size_t TextEditModel::NextWordBoundary(std::size_t position) const {
  const std::size_t n = text_.size();
  std::size_t p = std::min(position, n);
  if (kind_ == TextEditKind::MultiLine) {
    while (p < n && !IsWordUnit(text_[p])) ++p;
    while (p < n && IsWordUnit(text_[p])) ++p;
    return p;
  }
  if (p == n) return p;
  if (IsWordUnit(text_[p])) {
    while (p < n && IsWordUnit(text_[p])) ++p;
  } else if (text_[p] != u'\n') {
    ++p;
  }
  while (p < n && IsSpaceOrTab(text_[p])) ++p;
  return p;
}

std::size_t TextEditModel::PreviousWordBoundary(std::size_t position) const {
  std::size_t p = std::min(position, text_.size());
  if (kind_ == TextEditKind::MultiLine) {
    while (p > 0 && !IsWordUnit(text_[p - 1])) --p;
    while (p > 0 && IsWordUnit(text_[p - 1])) --p;
    return p;
  }
  while (p > 0 && IsSpaceOrTab(text_[p - 1])) --p;
  if (p == 0) return 0;
  if (IsWordUnit(text_[p - 1])) {
    while (p > 0 && IsWordUnit(text_[p - 1])) --p;
    return p;
  }
  if (text_[p - 1] == u'\n') return p;
  return p - 1;
}

// ---- Building blocks

void TextEditModel::Restore(Snapshot snapshot) {
  text_ = std::move(snapshot.text);
  caret_ = std::min(snapshot.caret, text_.size());
  anchor_ = std::min(snapshot.anchor, text_.size());
}

void TextEditModel::Erase(std::size_t start, std::size_t end) {
  start = std::min(start, text_.size());
  end = std::clamp(end, start, text_.size());
  text_.erase(start, end - start);
  caret_ = anchor_ = start;
}

bool TextEditModel::EraseSelection() {
  if (!HasSelectedText()) return false;
  Erase(SelectionStart(), SelectionEnd());
  return true;
}

bool TextEditModel::InsertAtCaret(std::u16string_view insert) {
  EraseSelection();
  const std::size_t room = kMaxLength - std::min(text_.size(), kMaxLength);
  if (insert.size() > room) insert = insert.substr(0, room);
  text_.insert(caret_, insert);
  caret_ += insert.size();
  anchor_ = caret_;
  return !insert.empty();
}

void TextEditModel::ClearComposition() {
  composition_.clear();
  targetStart_ = targetEnd_ = caret_;
  compositionSelectionStart_ = compositionSelectionLength_ = 0;
}

// ---- Commands

void TextEditModel::ResetText(std::u16string text) {
  if (text.size() > kMaxLength) text.resize(kMaxLength);
  text_ = std::move(text);
  caret_ = anchor_ = text_.size();
  ClearComposition();
  undo_.clear();
  redo_.clear();
  lastEditMs_ = 0;
}

void TextEditModel::RecordUndo(bool merge) {
  const std::uint64_t now = SteadyMilliseconds();
  // Time 0 means a caret move came last: never merge across it.
  const bool recent = lastEditMs_ != 0 && now >= lastEditMs_ && now - lastEditMs_ < kMergeWindowMs;
  if (historyHooks.record) {
    lastEditMs_ = now;
    historyHooks.record(merge && recent);
    return;
  }
  lastEditMs_ = now;
  if (merge && recent && !undo_.empty()) return;
  undo_.push_back(Current());
  if (undo_.size() > kHistoryLimit) undo_.pop_front();
  redo_.clear();
}

bool TextEditModel::DeleteSelection() {
  if (readOnly || !HasSelectedText()) return false;
  RecordUndo(false);
  EraseSelection();
  TextEdited();
  return true;
}

bool TextEditModel::Copy() const {
  if (!HasSelectedText()) return false;
  return WriteClipboardText(std::u16string_view(text_).substr(SelectionStart(), SelectionEnd() - SelectionStart()));
}

bool TextEditModel::Cut() {
  if (readOnly || !Copy()) return false;
  return DeleteSelection();
}

bool TextEditModel::Paste() {
  if (readOnly) return false;
  std::optional<std::u16string> pasted = ReadClipboardText();
  if (!pasted) return false;
  const std::u16string cleaned = CleanPastedText(std::move(*pasted), kind_);
  RecordUndo(false);
  InsertAtCaret(cleaned);
  TextEdited();
  return true;
}

bool TextEditModel::Undo() {
  if (readOnly) return false;
  if (historyHooks.step) {
    historyHooks.step(false);
    return true;
  }
  if (undo_.empty()) return false;
  redo_.push_back(Current());
  Snapshot snapshot = std::move(undo_.back());
  undo_.pop_back();
  Restore(std::move(snapshot));
  ClearComposition();
  lastEditMs_ = 0;
  TextEdited();
  return true;
}

bool TextEditModel::Redo() {
  if (readOnly) return false;
  if (historyHooks.step) {
    historyHooks.step(true);
    return true;
  }
  if (redo_.empty()) return false;
  undo_.push_back(Current());
  Snapshot snapshot = std::move(redo_.back());
  redo_.pop_back();
  Restore(std::move(snapshot));
  ClearComposition();
  lastEditMs_ = 0;
  TextEdited();
  return true;
}

void TextEditModel::SelectAll() {
  anchor_ = 0;
  caret_ = text_.size();
  lastEditMs_ = 0;
  Selected();
}

bool TextEditModel::TypeCharacter(char16_t unit) {
  if (unit < 0x20 || unit == 0x7F || readOnly) return false;
  RecordUndo(true);
  InsertAtCaret(std::u16string_view(&unit, 1));
  TextEdited();
  return true;
}

bool TextEditModel::InsertText(std::u16string_view text, bool merge) {
  if (readOnly) return false;
  RecordUndo(merge);
  InsertAtCaret(text);
  TextEdited();
  return true;
}

bool TextEditModel::DeleteBackward(bool word) {
  if (readOnly) return false;
  if (word && HasSelectedText()) return DeleteSelection();
  if (!HasSelectedText()) {
    const std::size_t from = word ? PreviousWordBoundary(caret_) : PreviousCodePoint(caret_);
    if (from == caret_) return false;
    RecordUndo(true);
    Erase(from, caret_);
  } else {
    RecordUndo(true);
    EraseSelection();
  }
  TextEdited();
  return true;
}

bool TextEditModel::DeleteForward(bool word) {
  if (readOnly) return false;
  if (word && HasSelectedText()) return DeleteSelection();
  if (!HasSelectedText()) {
    const std::size_t to = word ? NextWordBoundary(caret_) : NextCodePoint(caret_);
    if (to == caret_) return false;
    RecordUndo(true);
    Erase(caret_, to);
  } else {
    RecordUndo(true);
    EraseSelection();
  }
  TextEdited();
  return true;
}

void TextEditModel::MoveCaret(std::size_t position, bool extend) {
  caret_ = std::min(position, text_.size());
  if (!extend) anchor_ = caret_;
  lastEditMs_ = 0;
  Selected();
}

// ---- The context menu

namespace {
enum EditMenuCommand { kMenuUndo = 1, kMenuRedo, kMenuCut, kMenuCopy, kMenuPaste, kMenuDelete, kMenuSelectAll };

MenuItem EditEntry(int id, std::u16string label, bool enabled) {
  MenuItem item(id, std::move(label), {}, false);
  item.enabled = enabled;
  return item;
}
}  // namespace

std::vector<MenuItem> TextEditModel::EditMenuItems(bool editable, bool undoEnabled) const {
  const bool selected = HasSelectedText();
  const bool wholeSelected = anchor_ == 0 && caret_ == text_.size();
  std::vector<MenuItem> items;
  items.push_back(EditEntry(kMenuUndo, u"Undo", editable && undoEnabled));
  items.push_back(EditEntry(kMenuRedo, u"Redo", editable && CanRedo()));
  items.emplace_back();
  items.push_back(EditEntry(kMenuCut, u"Cut", editable && selected));
  items.push_back(EditEntry(kMenuCopy, u"Copy", selected));
  items.push_back(EditEntry(kMenuPaste, u"Paste", editable && ReadClipboardText().has_value()));
  items.push_back(EditEntry(kMenuDelete, u"Delete", editable && selected));
  items.emplace_back();
  items.push_back(EditEntry(kMenuSelectAll, u"Select All", !text_.empty() && !wholeSelected));
  return items;
}

void TextEditModel::RunEditMenuCommand(int id) {
  switch (id) {
    case kMenuUndo:
      (void)MenuUndo();
      break;
    case kMenuRedo:
      (void)Redo();
      break;
    case kMenuCut:
      (void)Cut();
      break;
    case kMenuCopy:
      (void)Copy();
      break;
    case kMenuPaste:
      (void)Paste();
      break;
    case kMenuDelete:
      (void)DeleteSelection();
      break;
    case kMenuSelectAll:
      SelectAll();
      break;
    default:
      break;
  }
}

// ---- TextInputClient

void TextEditModel::SetComposition(std::u16string_view text, std::int32_t selectionStart, std::int32_t selectionLength,
                                   std::int32_t replaceStart, std::int32_t replaceLength) {
  if (readOnly || !AcceptsEdits()) return;
  if (replaceStart != -1) {
    targetStart_ = Clamp(replaceStart);
    targetEnd_ =
        targetStart_ + std::min(text_.size() - targetStart_, static_cast<std::size_t>(std::max(replaceLength, 0)));
  } else if (!IsComposing()) {
    targetStart_ = SelectionStart();
    targetEnd_ = SelectionEnd();
  }
  composition_.assign(text.substr(0, kMaxLength));
  const std::size_t length = composition_.size();
  compositionSelectionStart_ = std::min(static_cast<std::size_t>(std::max(selectionStart, 0)), length);
  compositionSelectionLength_ =
      std::min(length - compositionSelectionStart_, static_cast<std::size_t>(std::max(selectionLength, 0)));
  CompositionChanged();
}

void TextEditModel::CommitText(std::u16string_view text) {
  if (readOnly || !AcceptsEdits()) {
    // A multi-line control drops what the input method could not commit.
    if (kind_ == TextEditKind::MultiLine) CancelComposition();
    return;
  }
  const bool composing = IsComposing();
  RecordUndo(!composing);
  if (composing) {
    const std::size_t start = std::min(targetStart_, text_.size());
    const std::size_t end = std::clamp(targetEnd_, start, text_.size());
    composition_.clear();
    anchor_ = caret_ = start;
    text_.erase(start, end - start);
  }
  InsertAtCaret(text);
  targetStart_ = targetEnd_ = caret_;
  compositionSelectionStart_ = compositionSelectionLength_ = 0;
  TextEdited();
}

void TextEditModel::CancelComposition() {
  if (!IsComposing()) return;
  ClearComposition();
  CompositionChanged();
}

void TextEditModel::ReplaceRange(std::int32_t start, std::int32_t length, std::u16string_view text) {
  if (readOnly || !AcceptsEdits()) return;
  RecordUndo(false);
  composition_.clear();
  const std::size_t from = Clamp(start);
  const std::size_t count = std::min(text_.size() - from, static_cast<std::size_t>(std::max(length, 0)));
  anchor_ = from;
  caret_ = from + count;
  InsertAtCaret(text);
  targetStart_ = targetEnd_ = caret_;
  compositionSelectionStart_ = compositionSelectionLength_ = 0;
  TextEdited();
}

std::u16string TextEditModel::DisplayText() const {
  if (!IsComposing()) return text_;
  const std::size_t start = std::min(targetStart_, text_.size());
  const std::size_t end = std::clamp(targetEnd_, start, text_.size());
  std::u16string shown;
  shown.reserve(text_.size() - (end - start) + composition_.size());
  shown.append(text_, 0, start).append(composition_).append(text_, end, std::u16string::npos);
  return shown;
}

std::size_t TextEditModel::DisplayLength() const {
  if (!IsComposing()) return text_.size();
  const std::size_t start = std::min(targetStart_, text_.size());
  const std::size_t end = std::clamp(targetEnd_, start, text_.size());
  return text_.size() - (end - start) + composition_.size();
}

TextInterval TextEditModel::DisplaySelection() const {
  if (IsComposing()) {
    const std::size_t start = std::min(targetStart_, text_.size()) + compositionSelectionStart_;
    return {ToIndex(start), ToIndex(start + compositionSelectionLength_)};
  }
  return {ToIndex(SelectionStart()), ToIndex(SelectionEnd())};
}

TextSelection TextEditModel::Selection() const { return {ToIndex(anchor_), ToIndex(caret_)}; }

void TextEditModel::SetSelection(std::int32_t anchor, std::int32_t caret) {
  anchor_ = Clamp(anchor);
  caret_ = Clamp(caret);
  lastEditMs_ = 0;
  Selected();
}

TextRange TextEditModel::CompositionSpan() const {
  if (!IsComposing()) return {-1, 0};
  return {ToIndex(targetStart_), ToIndex(composition_.size())};
}

TextRange TextEditModel::CompositionTarget() const {
  return {ToIndex(targetStart_), ToIndex(targetEnd_ - std::min(targetStart_, targetEnd_))};
}

}  // namespace qz::ui
