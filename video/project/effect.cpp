#include "project/effect.h"

namespace pn::project {

bool operator==(const EffectParameter& a, const EffectParameter& b) {
  const bool sameAnimation = a.animation == b.animation || (a.animation && b.animation && *a.animation == *b.animation);
  return a.name == b.name && a.kind == b.kind && a.value == b.value && a.minimum == b.minimum &&
         a.maximum == b.maximum && a.defaultValue == b.defaultValue && a.visibleFor == b.visibleFor &&
         a.selectsVisibility == b.selectsVisibility && a.step == b.step && a.percent == b.percent &&
         a.degrees == b.degrees && a.toggle == b.toggle && a.unit == b.unit && a.logarithmic == b.logarithmic &&
         a.hue == b.hue && a.choices == b.choices && a.gradient == b.gradient && a.reference == b.reference &&
         a.referenceScope == b.referenceScope && a.text == b.text && sameAnimation;
}

}  // namespace pn::project
