#include "project/transition_packages.h"

#include "foundation/hash.h"
#include "foundation/ticks.h"
#include "project/effect_parameters.h"
#include "project/transition_package_table.h"
#include "project/transition_types.h"

namespace pn::project {

namespace package_table {

EffectParameter MakeParameter(const ParamSpec& spec) {
  if (spec.choice) {
    std::vector<std::u16string> names(spec.choices.begin(), spec.choices.end());
    EffectParameter p =
        MakePackageChoice(std::u16string(spec.name), std::move(names), static_cast<int>(spec.defaultValue));
    p.visibleFor = spec.visibleFor;
    p.selectsVisibility = spec.selectsVisibility;
    return p;
  }
  EffectParameter p = MakeNumberParameter(std::u16string(spec.name), spec.defaultValue, spec.minimum, spec.maximum,
                                          spec.step, spec.unit == Unit::Percent, spec.unit == Unit::Degrees);
  p.visibleFor = spec.visibleFor;
  p.selectsVisibility = spec.selectsVisibility;
  return p;
}

TransitionPackage MakePackage(const PackageSpec& spec) {
  TransitionPackage package;
  package.id = std::string(spec.id);
  package.version = 1;
  package.name = std::u16string(spec.name);
  package.category = std::u16string(spec.category);
  package.description = std::u16string(spec.description);
  package.flags = spec.flags;
  // Every preferred length is a whole number of milliseconds, so this is
  // exact.
  package.preferredDuration = spec.preferredMilliseconds * (qz::kTicksPerSecond / 1000);
  package.fraction = spec.fraction;
  package.parameters.reserve(1 + spec.head.size() + spec.tail.size());
  package.parameters.push_back(MakeIntensityParameter(100));
  for (const ParamSpec& p : spec.head) package.parameters.push_back(MakeParameter(p));
  for (const ParamSpec& p : spec.tail) package.parameters.push_back(MakeParameter(p));
  return package;
}

}  // namespace package_table

namespace {

constexpr std::uint64_t kSplitMixIncrement = 0x9e3779b97f4a7c15ull;

// The SplitMix64 output function.
std::uint64_t Mix(std::uint64_t z) {
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  return z ^ (z >> 31);
}

}  // namespace

EffectParameter MakePackageChoice(std::u16string name, std::vector<std::u16string> choices, int defaultIndex) {
  EffectParameter p;
  p.name = std::move(name);
  p.kind = kParameterChoice;
  p.minimum = 0;
  p.maximum = choices.empty() ? 0 : static_cast<double>(choices.size() - 1);
  p.step = 0.05;
  p.defaultValue = defaultIndex;
  p.value.baseValue = defaultIndex;
  p.choices = std::move(choices);
  return p;
}

EffectParameter MakeIntensityParameter(double defaultValue) {
  return MakeNumberParameter(u"Intensity", defaultValue, 0, 200, 0.4, true, false);
}

std::vector<TransitionPackage> BuildTransitionPackages() {
  const auto specs = package_table::BuiltinPackages();
  std::vector<TransitionPackage> packages;
  packages.reserve(specs.size());
  for (const package_table::PackageSpec& spec : specs) packages.push_back(package_table::MakePackage(spec));
  return packages;
}

const std::vector<TransitionPackage>& TransitionPackages() {
  static const std::vector<TransitionPackage> packages = BuildTransitionPackages();
  return packages;
}

const TransitionPackage* FindTransitionPackage(std::string_view id) {
  if (id.empty()) return nullptr;
  for (const TransitionPackage& package : TransitionPackages()) {
    if (package.id == id) return &package;
  }
  return nullptr;
}

std::vector<EffectParameter> DefaultPackageParameters(std::string_view id) {
  const TransitionPackage* package = FindTransitionPackage(id);
  if (package == nullptr) return {};
  return package->parameters;
}

std::u16string_view TransitionDisplayName(TransitionType type, std::string_view packageId) {
  if (type == kSmartTransition) {
    if (const TransitionPackage* package = FindTransitionPackage(packageId)) return package->name;
  }
  return TransitionTypeName(type);
}

std::uint64_t TransitionPackageSeed(std::string_view packageId, std::uint64_t transitionId, std::int64_t cutPoint) {
  // Unsigned arithmetic wraps modulo 2^64 as the derivation requires.
  const std::uint64_t h = qz::Fnv1a64(packageId);
  const std::uint64_t s1 = Mix(transitionId + kSplitMixIncrement);
  const std::uint64_t s2 = Mix((s1 ^ h) + kSplitMixIncrement);
  return Mix((s2 ^ static_cast<std::uint64_t>(cutPoint)) + kSplitMixIncrement);
}

}  // namespace pn::project
