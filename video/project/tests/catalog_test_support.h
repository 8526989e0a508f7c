#pragma once

// Helpers shared by the project catalog tests: parameter names as plain text
// for failure messages, and lookups of a parameter by name in a list or an
// effect.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "project/effect.h"
#include "project/parameter_lookup.h"

namespace pn::project::test {

// For failure messages only: the catalog names are ASCII.
inline std::string Narrow(std::u16string_view text) { return std::string(text.begin(), text.end()); }

// The names of `list`, in order.
inline std::vector<std::u16string> Names(const std::vector<EffectParameter>& list) {
  std::vector<std::u16string> names;
  for (const EffectParameter& p : list) names.push_back(p.name);
  return names;
}

// The first parameter of `list` named `name`, or null.
inline const EffectParameter* Find(const std::vector<EffectParameter>& list, std::u16string_view name) {
  for (const EffectParameter& p : list) {
    if (p.name == name) return &p;
  }
  return nullptr;
}

// The first parameter of `list` named `name`; a missing one fails the test
// and reads as a default parameter.
inline const EffectParameter& Get(const std::vector<EffectParameter>& list, std::u16string_view name) {
  for (const EffectParameter& p : list) {
    if (p.name == name) return p;
  }
  ADD_FAILURE() << "no parameter " << Narrow(name);
  static const EffectParameter kNone;
  return kNone;
}
// From a list that is about to go away: a copy, so a reference bound to the
// result stays valid.
inline EffectParameter Get(std::vector<EffectParameter>&& list, std::u16string_view name) {
  return Get(static_cast<const std::vector<EffectParameter>&>(list), name);
}

// The parameter of `e` that the name lookup finds (aliases included); a
// missing one fails the test and reads as a default parameter.
inline const EffectParameter& Param(const Effect& e, std::u16string_view name) {
  const EffectParameter* p = FindParameter(e, name);
  EXPECT_NE(p, nullptr) << Narrow(name);
  static const EffectParameter missing;
  return p != nullptr ? *p : missing;
}

}  // namespace pn::project::test
