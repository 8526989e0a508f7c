#include "project/parameter_lookup.h"

#include <utility>

#include "project/effect_types.h"
#include "project/transition_types.h"

namespace pn::project {

namespace {

struct Alias {
  std::u16string_view requested;
  std::u16string_view current;
};

// Names older projects and agent text may still use.
constexpr Alias kAliases[] = {
    {u"Blurriness", u"Radius"},
    {u"Repeat Edge Pixels", u"Extend Edges"},
    {u"Spill Suppression", u"Despill"},
    {u"Edge Feather", u"Softness"},
};

std::u16string_view AliasOf(std::u16string_view name) {
  for (const Alias& alias : kAliases)
    if (alias.requested == name) return alias.current;
  return {};
}

template <typename Parameters>
auto FindByName(Parameters& params, std::u16string_view name) -> decltype(&params.front()) {
  const std::u16string_view alias = AliasOf(name);
  for (auto& p : params) {
    if (p.name == name || (!alias.empty() && p.name == alias)) return &p;
  }
  return nullptr;
}

// Parses "<id>/<rest>" where id is decimal and at least 1.
bool SplitStopId(std::u16string_view text, std::uint64_t& id, std::u16string_view& rest) {
  const std::size_t slash = text.find(u'/');
  if (slash == std::u16string_view::npos || slash == 0) return false;
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < slash; ++i) {
    const char16_t c = text[i];
    if (c < u'0' || c > u'9') return false;
    const std::uint64_t digit = static_cast<std::uint64_t>(c - u'0');
    if (value > (UINT64_MAX - digit) / 10) return false;  // no stop has such an id
    value = value * 10 + digit;
  }
  if (value == 0) return false;
  id = value;
  rest = text.substr(slash + 1);
  return true;
}

template <typename Ramp>
auto CurveOf(Ramp& gradient, std::u16string_view path) -> decltype(&gradient.angle) {
  if (path == u"Angle") return &gradient.angle;
  if (path == u"Scale") return &gradient.scale;
  if (path == u"Center X") return &gradient.centerX;
  if (path == u"Center Y") return &gradient.centerY;
  if (path == u"Aspect") return &gradient.aspect;

  constexpr std::u16string_view kColorStop = u"Color Stop ";
  constexpr std::u16string_view kOpacityStop = u"Opacity Stop ";
  std::uint64_t id = 0;
  std::u16string_view part;
  if (path.starts_with(kColorStop)) {
    if (!SplitStopId(path.substr(kColorStop.size()), id, part)) return nullptr;
    for (auto& stop : gradient.colorStops) {
      if (stop.id != id) continue;
      if (part == u"Offset") return &stop.offset;
      if (part == u"Red") return &stop.red;
      if (part == u"Green") return &stop.green;
      if (part == u"Blue") return &stop.blue;
      if (part == u"Midpoint") return &stop.midpoint;
      return nullptr;
    }
    return nullptr;
  }
  if (path.starts_with(kOpacityStop)) {
    if (!SplitStopId(path.substr(kOpacityStop.size()), id, part)) return nullptr;
    for (auto& stop : gradient.opacityStops) {
      if (stop.id != id) continue;
      if (part == u"Offset") return &stop.offset;
      if (part == u"Opacity") return &stop.alpha;
      if (part == u"Midpoint") return &stop.midpoint;
      return nullptr;
    }
    return nullptr;
  }
  return nullptr;
}

template <typename EffectRecord>
auto CurveByPath(EffectRecord& effect, std::u16string_view path) -> decltype(&effect.params.front().value) {
  auto* whole = FindByName(effect.params, path);
  const std::size_t slash = path.find(u'/');
  if (whole == nullptr && slash != std::u16string_view::npos) {
    auto* group = FindByName(effect.params, path.substr(0, slash));
    if (group == nullptr || group->kind != kParameterGradient) return nullptr;
    return CurveOf(group->gradient, path.substr(slash + 1));
  }
  if (whole == nullptr) return nullptr;
  if (whole->kind != kParameterNumber && whole->kind != kParameterChoice) return nullptr;
  return &whole->value;
}

template <typename Parameters>
auto FindExact(Parameters& params, std::u16string_view name) -> decltype(&params.front()) {
  for (auto& p : params)
    if (p.name == name) return &p;
  return nullptr;
}

}  // namespace

const EffectParameter* FindParameter(const Effect& effect, std::u16string_view name) {
  return FindByName(effect.params, name);
}

EffectParameter* FindParameter(Effect& effect, std::u16string_view name) { return FindByName(effect.params, name); }

double ParameterValueAt(const Effect& effect, std::u16string_view name, std::int64_t time) {
  const EffectParameter* p = FindParameter(effect, name);
  return p != nullptr ? p->value.Evaluate(time) : 0.0;
}

const qz::Curve* FindParameterByPath(const Effect& effect, std::u16string_view path) {
  return CurveByPath(effect, path);
}

qz::Curve* FindParameterByPath(Effect& effect, std::u16string_view path) { return CurveByPath(effect, path); }

const qz::Curve* GradientCurveByPath(const qz::color::GradientRamp& gradient, std::u16string_view path) {
  return CurveOf(gradient, path);
}

qz::Curve* GradientCurveByPath(qz::color::GradientRamp& gradient, std::u16string_view path) {
  return CurveOf(gradient, path);
}

const EffectParameter* FindParameter(const Transition& transition, std::u16string_view name) {
  return FindExact(transition.params, name);
}

EffectParameter* FindParameter(Transition& transition, std::u16string_view name) {
  return FindExact(transition.params, name);
}

double TransitionParameterValueAt(const Transition& transition, std::u16string_view name, std::int64_t time) {
  if (const EffectParameter* p = FindParameter(transition, name)) return p->value.Evaluate(time);
  // Stored before the parameter existed: render with the catalog default.
  const std::vector<EffectParameter> defaults = TransitionParametersFor(transition.type, transition.package);
  if (const EffectParameter* p = FindExact(defaults, name)) return p->defaultValue;
  return 0.0;
}

std::size_t InsertEffectByCategory(std::vector<Effect>& effects, Effect&& effect) {
  // Taken out first: `effect` may be an element of `effects` itself.
  Effect moved = std::move(effect);
  effect.params.clear();
  effect.denoiseProfile.reset();

  const EffectProcessingCategory category = EffectCategoryOf(moved.type);
  std::size_t position = effects.size();
  for (std::size_t i = 0; i < effects.size(); ++i) {
    if (EffectCategoryOf(effects[i].type) > category) {
      position = i;
      break;
    }
  }
  effects.insert(effects.begin() + static_cast<std::ptrdiff_t>(position), std::move(moved));
  return position;
}

}  // namespace pn::project

namespace pn::project {

const EffectParameter* Effect::FindParameter(std::u16string_view name) const {
  return pn::project::FindParameter(*this, name);
}
EffectParameter* Effect::FindParameter(std::u16string_view name) { return pn::project::FindParameter(*this, name); }
double Effect::ParameterValueAt(std::u16string_view name, std::int64_t time) const {
  return pn::project::ParameterValueAt(*this, name, time);
}
const qz::Curve* Effect::FindParameterByPath(std::u16string_view path) const {
  return pn::project::FindParameterByPath(*this, path);
}
qz::Curve* Effect::FindParameterByPath(std::u16string_view path) {
  return pn::project::FindParameterByPath(*this, path);
}
const EffectParameter* Transition::FindParameter(std::u16string_view name) const {
  return pn::project::FindParameter(*this, name);
}
EffectParameter* Transition::FindParameter(std::u16string_view name) { return pn::project::FindParameter(*this, name); }

}  // namespace pn::project
