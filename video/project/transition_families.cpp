#include "project/transition_families.h"

#include <iterator>
#include <optional>
#include <span>

#include "project/parameter_lookup.h"
#include "project/transition_package_table.h"
#include "project/transition_types.h"

namespace pn::project {

namespace {

using package_table::Deg;
using package_table::Num;
using package_table::PackageSpec;
using package_table::ParamSpec;
using package_table::Pct;

// Parameters after "Intensity". The programs read them by position.
constexpr ParamSpec kKineticFamily[] = {Num(u"Variant", 0, 0, 5, 1), Pct(u"Amount", 100, 0, 300),
                                        Deg(u"Direction", 0, 0, 360), Num(u"Easing", 1, 0, 5, 1),
                                        Pct(u"Motion Blur", 30, 0, 100)};
constexpr ParamSpec kSpatialFamily[] = {Num(u"Variant", 0, 0, 2, 1),   Pct(u"Perspective", 100, 0, 200),
                                        Pct(u"Shading", 100, 0, 200),  Pct(u"Travel", 100, 0, 200),
                                        Pct(u"Softness", 100, 0, 200), Pct(u"Center X", 50, 0, 100),
                                        Pct(u"Center Y", 50, 0, 100)};

// Kinetic first: lookups compare in this order.
constexpr PackageSpec kFamilies[] = {
    {"builtinKinetic", u"Kinetic", u"Kinetic", 0, 0, u"Two-input renderer for existing kinetic transitions.",
     kKineticFamily},
    {"builtinSpatial", u"Spatial", u"3D", 0, 0, u"Two-input renderer for existing spatial transitions.",
     kSpatialFamily},
};

const std::vector<TransitionPackage>& FamilyPackages() {
  static const std::vector<TransitionPackage> families = [] {
    std::vector<TransitionPackage> list;
    list.reserve(std::size(kFamilies));
    for (const PackageSpec& spec : kFamilies) list.push_back(package_table::MakePackage(spec));
    return list;
  }();
  return families;
}

// Kinetic types read these by name after Intensity and Variant.
constexpr std::u16string_view kKineticReads[] = {u"Amount", u"Direction", u"Easing", u"Motion Blur"};

// 3D types: the transition's parameter read for each slot after Intensity
// and Variant, and the value used when the transition lacks it.
struct SpatialRead {
  std::u16string_view name;
  double fallback;
};

constexpr SpatialRead kSpatialReads[] = {
    {u"Perspective", 100},                                              // "Refraction" for Sphere Reveal
    {u"Shading", 100},     {u"Travel", 100},  {u"Edge Softness", 100},  // fills the package's "Softness"
    {u"Center X", 50},     {u"Center Y", 50},
};

struct Override {
  std::u16string_view name;
  double value;
};

constexpr Override kDissolveOverrides[] = {{u"Curve", 0}, {u"Dip", 0}};
constexpr Override kOpticalOverrides[] = {{u"Curve", 2}, {u"Dip", 0}};
constexpr Override kWipeLeftOverrides[] = {{u"Shape", 0}, {u"Angle", 180}, {u"Softness", 2}, {u"Border", 0}};
constexpr Override kWipeRightOverrides[] = {{u"Shape", 0}, {u"Angle", 0}, {u"Softness", 2}, {u"Border", 0}};

// Wipes with a transition read these from it instead.
constexpr std::u16string_view kWipeReads[] = {u"Angle", u"Softness", u"Border", u"Border Color"};

struct CatalogueMapping {
  TransitionType type;
  std::string_view package;
  std::span<const Override> overrides;
  bool readsWipe;
};

constexpr CatalogueMapping kCatalogueMappings[] = {
    {0, "dissolve", kDissolveOverrides, false},  // Dissolve
    {3, "dissolve", kOpticalOverrides, false},   // Optical Dissolve
    {4, "wipe", kWipeLeftOverrides, true},       // Wipe Left
    {5, "wipe", kWipeRightOverrides, true},      // Wipe Right
    {18, "panelSpread", {}, false},              // Comic Panel Flip
};

bool Contains(std::span<const std::u16string_view> list, std::u16string_view name) {
  for (std::u16string_view entry : list) {
    if (entry == name) return true;
  }
  return false;
}

PackageParameterValues Start(const TransitionPackage* package) {
  PackageParameterValues result;
  result.package = package;
  result.values.reserve(package->parameters.size());
  return result;
}

PackageParameterValues MapKinetic(TransitionType type, const Transition* transition, std::int64_t time) {
  std::optional<Transition> standIn;
  if (transition == nullptr) transition = &standIn.emplace(MakeTransition(type, 0));
  PackageParameterValues result = Start(FindTransitionPackageOrFamily("builtinKinetic"));
  result.values.push_back(100.0f);
  result.values.push_back(static_cast<float>(KineticTransitionIndex(type)));
  for (std::u16string_view name : kKineticReads) {
    result.values.push_back(static_cast<float>(TransitionParameterValueAt(*transition, name, time)));
  }
  return result;
}

PackageParameterValues MapSpatial(TransitionType type, const Transition* transition, std::int64_t time) {
  std::optional<Transition> standIn;
  if (transition == nullptr) transition = &standIn.emplace(MakeTransition(type, 0));
  PackageParameterValues result = Start(FindTransitionPackageOrFamily("builtinSpatial"));
  result.values.push_back(100.0f);
  result.values.push_back(static_cast<float>(type - 6));
  for (const SpatialRead& read : kSpatialReads) {
    std::u16string_view name = read.name;
    if (type == 7 && name == u"Perspective") name = u"Refraction";
    const EffectParameter* p = FindParameter(*transition, name);
    const double value = p != nullptr ? p->value.Evaluate(time) : read.fallback;
    result.values.push_back(static_cast<float>(value));
  }
  return result;
}

PackageParameterValues MapToCatalogue(const CatalogueMapping& mapping, const Transition* transition,
                                      std::int64_t time) {
  const TransitionPackage* package = FindTransitionPackage(mapping.package);
  if (package == nullptr) return {};
  PackageParameterValues result = Start(package);
  const bool readWipe = mapping.readsWipe && transition != nullptr;
  for (const EffectParameter& parameter : package->parameters) {
    double value = parameter.defaultValue;
    if (readWipe && Contains(kWipeReads, parameter.name)) {
      value = TransitionParameterValueAt(*transition, parameter.name, time);
    } else {
      for (const Override& o : mapping.overrides) {
        if (o.name == parameter.name) {
          value = o.value;
          break;
        }
      }
    }
    result.values.push_back(static_cast<float>(value));
  }
  return result;
}

}  // namespace

const TransitionPackage* FindTransitionPackageOrFamily(std::string_view id) {
  if (!id.empty()) {
    if (const TransitionPackage* package = FindTransitionPackage(id)) return package;
  }
  for (const TransitionPackage& family : FamilyPackages()) {
    if (family.id == id) return &family;
  }
  return nullptr;
}

PackageParameterValues MapLegacyTransition(TransitionType type, const Transition* transition, std::int64_t time) {
  if (IsKineticTransition(type)) return MapKinetic(type, transition, time);
  if (type >= 6 && type <= 8) return MapSpatial(type, transition, time);
  for (const CatalogueMapping& mapping : kCatalogueMappings) {
    if (mapping.type == type) return MapToCatalogue(mapping, transition, time);
  }
  return {};
}

}  // namespace pn::project
