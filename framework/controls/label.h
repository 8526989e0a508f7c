#pragma once
// Passive text and lines: a label (one line, or wrapped to its width), and a
// separator line. Neither takes input. UI thread only.
#include <string>

#include "ui/element.h"

namespace qz::ui {

class Label : public Element {
 public:
  explicit Label(std::u16string text);

  Size MeasureContent(const SizeConstraints& constraints) override;
  void Paint(Renderer& renderer) override;

  // A label of fixed width that does not wrap only repaints; any other
  // measures again.
  void SetText(std::u16string value);
  void SetWrap(bool value);
  void SetUntranslated(bool value);
  // Single-line numbers drawn in per-character cells, so that a changing
  // value does not jitter. Repaints.
  void SetTabularDigits(bool value);

  const std::u16string& Text() const { return text; }
  // The colour the text is drawn in: the foreground (token, own colour,
  // else primary text), or primary text when it is too faint on the
  // contrast background.
  Color TextColor() const;

  std::u16string text;
  bool wrap = false;
  bool untranslated = false;
  bool tabularDigits = false;
};

// A divider line: 0 horizontal, any other orientation vertical. Its length
// is a theme metric when the length token is set, else the bounded maximum
// of the constraints, else 100.
class Separator : public Element {
 public:
  explicit Separator(int orientation);

  Size MeasureContent(const SizeConstraints& constraints) override;
  void Paint(Renderer& renderer) override;

  int orientation = 0;
  std::int32_t lengthToken = -1;
};

}  // namespace qz::ui
