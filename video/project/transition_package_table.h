#pragma once
// The built-in transition packages as constant data, and the step that turns
// one row into a TransitionPackage. Used by the catalogue
// (transition_packages.cpp) and the family packages
// (transition_families.cpp); nothing else needs it.
#include <cstdint>
#include <span>
#include <string_view>

#include "project/transition_packages.h"

namespace pn::project::package_table {

enum class Unit : std::uint8_t { None, Percent, Degrees };

// One parameter descriptor after the leading "Intensity".
struct ParamSpec {
  std::u16string_view name;
  double defaultValue = 0;  // for a choice, the index
  double minimum = 0;
  double maximum = 0;
  Unit unit = Unit::None;
  double step = 0.4;
  bool choice = false;
  std::span<const std::u16string_view> choices{};
  std::uint64_t visibleFor = 0;
  bool selectsVisibility = false;
};

// Unit-less number; step 0.4 unless given.
constexpr ParamSpec Num(std::u16string_view name, double defaultValue, double minimum, double maximum,
                        double step = 0.4) {
  return {name, defaultValue, minimum, maximum, Unit::None, step};
}
// Percent; step 0.4.
constexpr ParamSpec Pct(std::u16string_view name, double defaultValue, double minimum, double maximum) {
  return {name, defaultValue, minimum, maximum, Unit::Percent, 0.4};
}
// Degrees; step 0.5 unless given.
constexpr ParamSpec Deg(std::u16string_view name, double defaultValue, double minimum, double maximum,
                        double step = 0.5) {
  return {name, defaultValue, minimum, maximum, Unit::Degrees, step};
}
constexpr ParamSpec Choice(std::u16string_view name, std::span<const std::u16string_view> names, int defaultIndex) {
  ParamSpec p{name, static_cast<double>(defaultIndex)};
  p.choice = true;
  p.choices = names;
  return p;
}
constexpr ParamSpec Masked(ParamSpec p, std::uint64_t visibleFor) {
  p.visibleFor = visibleFor;
  return p;
}
constexpr ParamSpec Selector(ParamSpec p) {
  p.selectsVisibility = true;
  return p;
}

struct PackageSpec {
  std::string_view id;
  std::u16string_view name;
  std::u16string_view category;
  std::int64_t preferredMilliseconds;  // 0 = none
  std::uint32_t flags;
  std::u16string_view description;
  // Parameters after "Intensity": the head, then the tail. Template groups
  // share a head and differ in the tail.
  std::span<const ParamSpec> head;
  std::span<const ParamSpec> tail{};
  double fraction = 0.5;
};

// The built-in packages in catalogue order.
std::span<const PackageSpec> BuiltinPackages();

EffectParameter MakeParameter(const ParamSpec& spec);
// "Intensity" 100 followed by the row's parameters; version 1.
TransitionPackage MakePackage(const PackageSpec& spec);

}  // namespace pn::project::package_table
