// Default parameter lists of the analog effects (13..17, 124, 173, 175), the
// Stylize effects (19..30) and Analog Finish (172).
#include "project/analog_effects.h"

#include "project/effect_catalog.h"
#include "project/effect_parameters.h"
#include "project/parameter_shorthand.h"

namespace pn::project {

namespace {

// Most analog controls: a percent number stepped by 0.4.
using shorthand::Percent;

struct AnalogFamilyRow {
  double amount;
  std::u16string_view names[3];
  double defaults[3];
  double speed;
};

// Types 13..17: "Amount", three controls of their own, "Speed", "Mix".
constexpr AnalogFamilyRow kAnalogFamily[] = {
    {70, {u"Tracking", u"Softness", u"Noise"}, {45, 40, 30}, 100},  // 13 VHS
    {65, {u"Grain", u"Flicker", u"Specks"}, {50, 35, 30}, 80},      // 14 Old Film
    {70, {u"Scale", u"Drift", u"Heat"}, {50, 40, 55}, 30},          // 15 Film Burn
    {80, {u"Glow", u"Grain", u"Vignette"}, {50, 40, 70}, 50},       // 16 Night Scope
    {75, {u"Fringe", u"Vignette", u"Punch"}, {50, 65, 45}, 0},      // 17 Toy Camera
};

std::vector<EffectParameter> AnalogFamilyParameters(const AnalogFamilyRow& row) {
  std::vector<EffectParameter> list;
  list.reserve(6);
  list.push_back(Percent(u"Amount", row.amount));
  for (int i = 0; i < 3; ++i) list.push_back(Percent(std::u16string(row.names[i]), row.defaults[i]));
  list.push_back(Percent(u"Speed", row.speed, 0, 400));
  list.push_back(MakeMixParameter());
  return list;
}

std::vector<EffectParameter> StylizeParameters(const StylizeDefaultsRow& row) {
  return {
      MakeNumberParameter(u"Intensity", row.intensity, 0, 200, 0.4, true, false),
      MakeNumberParameter(u"Scale", row.scale, 1, 200, 0.4, true, false),
      MakeNumberParameter(u"Speed", row.speed, -200, 200, 0.4, true, false),
      MakeNumberParameter(u"Chaos", row.chaos, 0, 100, 0.3, true, false),
      MakeHueParameter(u"Hue", row.hue),
      MakeMixParameter(),
  };
}

std::vector<EffectParameter> AnalogTvParameters() {
  EffectParameter system = MakeChoiceParameter(u"System", {u"NTSC", u"PAL", u"SECAM"}, 0);
  system.selectsVisibility = true;
  return {
      std::move(system),
      Percent(u"Signal", 100),
      Percent(u"Snow", 0),
      Percent(u"Chroma Bleed", 25),
      Percent(u"Dot Crawl", 20),
      Percent(u"Scanlines", 35),
      Percent(u"Interlace", 0),
      Percent(u"Sync Tear", 0),
      Percent(u"Vertical Roll", 0, -100, 100),
      Percent(u"Ghosting", 15),
      Percent(u"Tracking", 0),
      Percent(u"Color Drift", 10),
      Percent(u"Geometry", 12),
      Percent(u"Bloom", 20),
      Percent(u"Vignette", 25),
      MakeMixParameter(),
  };
}

std::vector<EffectParameter> ReceiverParameters() {
  return {
      Percent(u"Signal", 100),
      Percent(u"Vertical Hold", 0, -100, 100),
      Percent(u"Horizontal Hold", 0, -100, 100),
      Percent(u"Lock Speed", 50),
      Percent(u"Black Level", 0),
      Percent(u"Ghost", 0, -100, 100),
      MakeUnitParameter(u"Ghost Delay", 2, 0.2, 12, 0.05, u"us", false),
      Percent(u"Hum", 0),
      MakeToggleParameter(u"Caption Data", true),
      MakeUnitParameter(u"Head Switch", 0, 0, 8, 0.02, u"us", false),
      MakeUnitParameter(u"Jitter", 0, 0, 3, 0.01, u"us", false),
      Percent(u"Crinkle", 0),
      Percent(u"Head Clog", 0),
      Percent(u"Tracking", 0),
      MakeUnitParameter(u"Search", 1, 1, 9, 0.05, u"x", false),
      Percent(u"Dropouts", 0),
      MakeToggleParameter(u"Dropout Fix", true),
      MakeMixParameter(),
  };
}

std::vector<EffectParameter> PictureTubeParameters() {
  return {
      Percent(u"Curve", 0), Percent(u"Scanlines", 0), Percent(u"Glow", 0),
      Percent(u"Mask", 0),  Percent(u"Flicker", 0),   Percent(u"Fringe", 0),
      Percent(u"Tint", 0),  Percent(u"Vignette", 0),  MakeMixParameter(),
  };
}

constexpr std::int32_t kAnalogFinishMixId = 94;

std::vector<EffectParameter> AnalogFinishParameters() {
  std::vector<EffectParameter> list;
  list.reserve(kAnalogFinishRowCount);
  for (const AnalogFinishRow& row : AnalogFinishTable()) {
    std::vector<std::u16string> choices = AnalogFinishChoices(row.id);
    if (!choices.empty()) {
      list.push_back(MakeChoiceParameter(std::u16string(row.name), choices, static_cast<int>(row.defaultValue)));
    } else {
      list.push_back(MakeNumberParameter(std::u16string(row.name), row.defaultValue, row.minimum, row.maximum, row.step,
                                         row.id == kAnalogFinishMixId, false));
    }
  }
  return list;
}

}  // namespace

const std::array<StylizeDefaultsRow, kStylizeEffectCount>& StylizeDefaults() {
  // Intensity, Scale, Speed, Chaos, Hue.
  static constexpr std::array<StylizeDefaultsRow, kStylizeEffectCount> kRows{{
      {100, 40, 0, 20, 210},   // 19 Cel Shade
      {100, 46, 24, 26, 265},  // 20 Ink Bleed
      {90, 52, 16, 55, 32},    // 21 Paint Drip
      {85, 44, 0, 12, 140},    // 22 CRT Scanlines
      {100, 120, 0, 8, 190},   // 23 Pixel Grid
      {90, 44, 40, 45, 300},   // 24 Signal Tear
      {100, 58, 12, 30, 320},  // 25 Neon Edge
      {95, 72, 30, 45, 275},   // 26 Plasma Bloom
      {95, 66, 26, 40, 20},    // 27 Prism Spin
      {100, 46, 0, 15, 15},    // 28 Thermal Scan
      {90, 52, 34, 24, 45},    // 29 Heat Shimmer
      {90, 70, 28, 35, 195},   // 30 X-Ray Pulse
  }};
  return kRows;
}

const std::array<AnalogFinishRow, kAnalogFinishRowCount>& AnalogFinishTable() {
  // name, id, group, default, minimum, maximum, step.
  static constexpr std::array<AnalogFinishRow, kAnalogFinishRowCount> kRows{{
      {u"Process", 0, kAnalogFinishResponse, 0, 0, 2, 1},
      {u"Response", 1, kAnalogFinishResponse, 3, 0, 3, 1},
      {u"Tone", 2, kAnalogFinishResponse, 0, 0, 5, 1},
      {u"Input Encoding", 3, kAnalogFinishResponse, 0, 0, 6, 1},
      {u"Exposure", 4, kAnalogFinishColor, 0, -6, 6, 0.01},
      {u"Warmth", 5, kAnalogFinishColor, 0, -100, 100, 0.5},
      {u"Tint", 6, kAnalogFinishColor, 0, -100, 100, 0.5},
      {u"Contrast", 7, kAnalogFinishColor, 1, 0, 2, 0.01},
      {u"Saturation", 8, kAnalogFinishColor, 1, 0, 2, 0.01},
      {u"Lift", 9, kAnalogFinishColor, 0, -0.25, 0.25, 0.002},
      {u"Gamma", 10, kAnalogFinishColor, 1, 0.25, 2, 0.01},
      {u"Output Brightness", 11, kAnalogFinishColor, 1, 0, 2, 0.01},
      {u"Texture", 12, kAnalogFinishTexture, 1, 0, 3, 1},
      {u"Grain", 13, kAnalogFinishTexture, 1, 0, 3, 0.01},
      {u"Halation", 14, kAnalogFinishTexture, 1, 0, 1, 0.01},
      {u"Halation Radius", 15, kAnalogFinishTexture, 1, 0, 2, 0.01},
      {u"Grain Color", 16, kAnalogFinishTexture, 1, 0, 2, 0.01},
      {u"Grain Softness", 17, kAnalogFinishTexture, 0, -1, 1, 0.01},
      {u"Grain Roughness", 18, kAnalogFinishTexture, 0, -1, 1, 0.01},
      {u"Flicker", 19, kAnalogFinishTexture, 0, 0, 1, 0.01},
      {u"Dust", 20, kAnalogFinishTexture, 0, 0, 1, 0.01},
      {u"Gate Weave", 21, kAnalogFinishTexture, 0, 0, 1, 0.01},
      {u"Texture Seed", 22, kAnalogFinishTexture, 0, 0, 65535, 1},
      {u"Mix", kAnalogFinishMixId, kAnalogFinishTop, 100, 0, 100, 0.5},
  }};
  return kRows;
}

std::vector<std::u16string> AnalogFinishChoices(std::int32_t id) {
  switch (id) {
    case 0:
      return {u"Soft Color", u"Vivid Color", u"Monochrome"};
    case 1:
      return {u"Daylight Soft", u"Warm Interior", u"Daylight Rich", u"Low Light"};
    case 2:
      return {u"Balanced", u"Amber", u"Blue Shadow", u"Washed", u"Muted Chrome", u"Color Shift"};
    case 3:
      return {u"Project Managed",
              u"Rec.709",
              u"sRGB",
              u"ARRI LogC3 / Wide Gamut 3",
              u"ARRI LogC4 / Wide Gamut 4",
              u"Sony S-Log3 / S-Gamut3.Cine",
              u"Linear Rec.709"};
    case 12:
      return {u"Off", u"Fine", u"Medium", u"Coarse"};
    default:
      return {};
  }
}

std::vector<EffectParameter> AnalogStylizeEffectParameters(EffectType type) {
  if (type >= 13 && type <= 17) return AnalogFamilyParameters(kAnalogFamily[type - 13]);
  if (type >= kFirstStylizeEffectType &&
      type < kFirstStylizeEffectType + static_cast<EffectType>(kStylizeEffectCount)) {
    return StylizeParameters(StylizeDefaults()[static_cast<std::size_t>(type - kFirstStylizeEffectType)]);
  }
  switch (type) {
    case 124:
      return AnalogTvParameters();
    case kAnalogFinishEffectType:
      return AnalogFinishParameters();
    case 173:
      return ReceiverParameters();
    case 175:
      return PictureTubeParameters();
    default:
      return {};
  }
}

}  // namespace pn::project
