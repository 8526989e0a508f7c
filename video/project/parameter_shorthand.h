#pragma once
// Short forms of the parameter builders, for the catalog files that spell out
// long default lists row by row. Internal to video/project: include it from
// .cpp files only and bring in the names a file uses with using-declarations.
#include <string>
#include <utility>
#include <vector>

#include "project/effect_parameters.h"

namespace pn::project::shorthand {

// A plain number, shown without a unit.
inline EffectParameter Number(std::u16string name, double value, double minimum, double maximum, double step) {
  return MakeNumberParameter(std::move(name), value, minimum, maximum, step, false, false);
}

// A number shown as a percent; most of them run 0..100 in steps of 0.4.
inline EffectParameter Percent(std::u16string name, double value, double minimum = 0, double maximum = 100,
                               double step = 0.4) {
  return MakeNumberParameter(std::move(name), value, minimum, maximum, step, true, false);
}

// A number shown as an angle; most of them run 0..360 in steps of 0.5.
inline EffectParameter Degrees(std::u16string name, double value, double minimum = 0, double maximum = 360,
                               double step = 0.5) {
  return MakeNumberParameter(std::move(name), value, minimum, maximum, step, false, true);
}

// A number shown with `unit`; a logarithmic one adjusts by ratio.
inline EffectParameter Unit(std::u16string name, double value, double minimum, double maximum, double step,
                            std::u16string unit, bool logarithmic = false) {
  return MakeUnitParameter(std::move(name), value, minimum, maximum, step, std::move(unit), logarithmic);
}

inline EffectParameter Toggle(std::u16string name, bool on) { return MakeToggleParameter(std::move(name), on); }

inline EffectParameter Choice(std::u16string name, const std::vector<std::u16string>& choices, int index) {
  return MakeChoiceParameter(std::move(name), choices, index);
}

// The choice whose value decides which parameters the inspector shows.
inline EffectParameter Selector(std::u16string name, const std::vector<std::u16string>& choices, int index) {
  EffectParameter p = MakeChoiceParameter(std::move(name), choices, index);
  p.selectsVisibility = true;
  return p;
}

inline EffectParameter Mix() { return MakeMixParameter(); }

}  // namespace pn::project::shorthand
