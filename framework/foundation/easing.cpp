#include "foundation/easing.h"

#include <cmath>

namespace qz::ui {

double ApplyEasing(double x, int easing) {
  if (!(x > 0)) x = 0;  // NaN too
  if (x > 1) x = 1;
  switch (easing) {
    case 0: return x;
    case 2: return 1 - (1 - x) * (1 - x) * (1 - x);
    case 3: return x * x * x;
    case 4: return x * x * (2.70158 * x - 1.70158);
    case 5: {
      const double t = x - 1;
      return 1 + 2.70158 * t * t * t + 1.70158 * t * t;
    }
    default: return x * x * (3 - 2 * x);
  }
}

std::u16string_view EasingName(int easing) {
  switch (easing) {
    case 0: return u"Linear";
    case 2: return u"Ease Out";
    case 3: return u"Ease In";
    case 4: return u"Anticipate";
    case 5: return u"Overshoot";
    default: return u"Smooth";
  }
}

}  // namespace qz::ui
