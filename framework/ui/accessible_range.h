#pragma once
// The range value that a control reports to assistive technology and
// accepts from it (sliders, seek bars, scrub bars). The accessibility
// bridge finds it on an element by dynamic_cast. UI thread only.
#include "ui/element.h"

namespace qz::ui {

inline constexpr int kAccessibleRoleSlider = 6;

struct AccessibleRange {
  double value = 0.0;
  double minimum = 0.0;
  double maximum = 0.0;
  double smallChange = 0.0;
  double largeChange = 0.0;
  bool readOnly = false;
};

class AccessibleRangeProvider {
 public:
  virtual ~AccessibleRangeProvider() = default;
  virtual int AccessibleRole() const = 0;
  virtual AccessibleRange RangeInfo() const = 0;
  virtual bool CanSetRangeValue() const = 0;
  // False for a value that is not finite and when the control cannot be
  // acted on; the control then changes nothing.
  [[nodiscard]] virtual bool SetRangeValue(double value) = 0;
};

// Whether assistive technology may act on `element`: it is visible and
// enabled with all its ancestors, and when a modal scope is open in its
// tree it lies inside the topmost one.
bool IsAccessiblyActionable(const Element& element);

}  // namespace qz::ui
