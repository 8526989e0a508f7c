// The Look effect's parameter table and its default parameter list.
#include "project/look_effect.h"

#include "project/effect_catalog.h"
#include "project/effect_parameters.h"

namespace pn::project {

const std::array<LookParameterRow, kLookParameterCount>& LookParameterTable() {
  // name, section, slot, default, minimum, maximum, step, percent, degrees, toggle, hue, time-varying
  // (the comment after each row is its index). The table is in display
  // order, not sorted by section; slots 88..90 and 92..95 belong to no row.
  static constexpr std::array<LookParameterRow, kLookParameterCount> kRows{{
      {u"Basic", 0, 0, 1, 0, 1, 0.01, false, false, true, false, false},                      // 0
      {u"Exposure", 0, 1, 0, -5, 5, 0.01, false, false, false, false, false},                 // 1
      {u"Temperature", 0, 2, 0, -100, 100, 0.3, false, false, false, false, false},           // 2
      {u"Tint", 0, 3, 0, -100, 100, 0.3, false, false, false, false, false},                  // 3
      {u"Saturation", 0, 4, 100, 0, 300, 0.4, true, false, false, false, false},              // 4
      {u"Vibrance", 0, 5, 0, -100, 100, 0.3, false, false, false, false, false},              // 5
      {u"Tone", 1, 6, 1, 0, 1, 0.01, false, false, true, false, false},                       // 6
      {u"Contrast", 1, 7, 0, -100, 100, 0.3, false, false, false, false, false},              // 7
      {u"Pivot", 1, 8, 43.5, 5, 95, 0.2, true, false, false, false, false},                   // 8
      {u"Fade", 1, 9, 0, 0, 100, 0.3, true, false, false, false, false},                      // 9
      {u"Shadows", 1, 10, 0, -100, 100, 0.3, false, false, false, false, false},              // 10
      {u"Highlights", 1, 11, 0, -100, 100, 0.3, false, false, false, false, false},           // 11
      {u"Shoulder Start", 1, 12, 45, 10, 100, 0.3, true, false, false, false, false},         // 12
      {u"Shoulder", 1, 13, 0, 0, 100, 0.3, true, false, false, false, false},                 // 13
      {u"Wheels", 2, 14, 1, 0, 1, 0.01, false, false, true, false, false},                    // 14
      {u"Shadow Hue", 2, 15, 210, 0, 360, 0.5, false, true, false, false, false},             // 15
      {u"Shadow Strength", 2, 16, 0, 0, 100, 0.3, true, false, false, false, false},          // 16
      {u"Shadow Luma", 2, 17, 0, -100, 100, 0.3, false, false, false, false, false},          // 17
      {u"Midtone Hue", 2, 18, 210, 0, 360, 0.5, false, true, false, false, false},            // 18
      {u"Midtone Strength", 2, 19, 0, 0, 100, 0.3, true, false, false, false, false},         // 19
      {u"Midtone Luma", 2, 20, 0, -100, 100, 0.3, false, false, false, false, false},         // 20
      {u"Highlight Hue", 2, 21, 40, 0, 360, 0.5, false, true, false, false, false},           // 21
      {u"Highlight Strength", 2, 22, 0, 0, 100, 0.3, true, false, false, false, false},       // 22
      {u"Highlight Luma", 2, 23, 0, -100, 100, 0.3, false, false, false, false, false},       // 23
      {u"Color", 3, 24, 1, 0, 1, 0.01, false, false, true, false, false},                     // 24
      {u"Hue Shift", 3, 25, 0, -180, 180, 0.4, false, true, false, false, false},             // 25
      {u"Skin Protect", 3, 26, 0, 0, 100, 0.3, true, false, false, false, false},             // 26
      {u"Split Shadow Hue", 3, 27, 210, 0, 360, 0.5, false, true, false, true, false},        // 27
      {u"Split Shadow", 3, 28, 0, 0, 100, 0.3, true, false, false, false, false},             // 28
      {u"Split Highlight Hue", 3, 29, 45, 0, 360, 0.5, false, true, false, true, false},      // 29
      {u"Split Highlight", 3, 30, 0, 0, 100, 0.3, true, false, false, false, false},          // 30
      {u"Split Balance", 3, 31, 0, -100, 100, 0.3, false, false, false, false, false},        // 31
      {u"Gradient", 4, 32, 1, 0, 1, 0.01, false, false, true, false, false},                  // 32
      {u"Gradient Top Hue", 4, 33, 210, 0, 360, 0.5, false, true, false, true, false},        // 33
      {u"Gradient Top", 4, 34, 0, 0, 100, 0.3, true, false, false, false, false},             // 34
      {u"Gradient Bottom Hue", 4, 35, 30, 0, 360, 0.5, false, true, false, true, false},      // 35
      {u"Gradient Bottom", 4, 36, 0, 0, 100, 0.3, true, false, false, false, false},          // 36
      {u"Gradient Center", 4, 37, 0, -100, 100, 0.3, false, false, false, false, false},      // 37
      {u"Gradient Softness", 4, 38, 50, 0, 100, 0.3, true, false, false, false, false},       // 38
      {u"Mono", 5, 39, 1, 0, 1, 0.01, false, false, true, false, false},                      // 39
      {u"Monochrome", 5, 40, 0, 0, 100, 0.3, true, false, false, false, false},               // 40
      {u"Red Weight", 5, 41, 30, 0, 200, 0.3, true, false, false, false, false},              // 41
      {u"Green Weight", 5, 42, 59, 0, 200, 0.3, true, false, false, false, false},            // 42
      {u"Blue Weight", 5, 43, 11, 0, 200, 0.3, true, false, false, false, false},             // 43
      {u"Film", 6, 44, 1, 0, 1, 0.01, false, false, true, false, false},                      // 44
      {u"Film Curve", 6, 45, 0, 0, 100, 0.3, true, false, false, false, false},               // 45
      {u"Cross Process", 6, 46, 0, 0, 100, 0.3, true, false, false, false, false},            // 46
      {u"Bleach Bypass", 6, 47, 0, 0, 100, 0.3, true, false, false, false, false},            // 47
      {u"Lens", 7, 48, 1, 0, 1, 0.01, false, false, true, false, false},                      // 48
      {u"Aberration Red", 7, 49, 0, -100, 100, 0.3, false, false, false, false, false},       // 49
      {u"Aberration Blue", 7, 50, 0, -100, 100, 0.3, false, false, false, false, false},      // 50
      {u"Diffusion", 7, 51, 0, 0, 100, 0.3, true, false, false, false, false},                // 51
      {u"Diffusion Size", 7, 52, 50, 0, 100, 0.3, true, false, false, false, false},          // 52
      {u"Diffusion Threshold", 7, 53, 0, 0, 100, 0.3, true, false, false, false, false},      // 53
      {u"Clarity", 7, 54, 0, -100, 100, 0.3, false, false, false, false, false},              // 54
      {u"Halation", 9, 55, 1, 0, 1, 0.01, false, false, true, false, false},                  // 55
      {u"Halation Amount", 9, 56, 0, 0, 100, 0.3, true, false, false, false, false},          // 56
      {u"Halation Size", 9, 57, 50, 0, 100, 0.3, true, false, false, false, false},           // 57
      {u"Halation Threshold", 9, 58, 70, 0, 100, 0.3, true, false, false, false, false},      // 58
      {u"Vignette", 11, 59, 1, 0, 1, 0.01, false, false, true, false, false},                 // 59
      {u"Vignette Amount", 11, 60, 0, -100, 100, 0.3, false, false, false, false, false},     // 60
      {u"Vignette Size", 11, 61, 60, 0, 100, 0.3, true, false, false, false, false},          // 61
      {u"Vignette Softness", 11, 62, 50, 0, 100, 0.3, true, false, false, false, false},      // 62
      {u"Vignette Roundness", 11, 63, 0, -100, 100, 0.3, false, false, false, false, false},  // 63
      {u"Vignette Highlights", 11, 64, 0, 0, 100, 0.3, true, false, false, false, false},     // 64
      {u"Grain", 12, 65, 1, 0, 1, 0.01, false, false, true, false, false},                    // 65
      {u"Grain Amount", 12, 66, 0, 0, 100, 0.3, true, false, false, false, false},            // 66
      {u"Grain Size", 12, 67, 50, 0, 100, 0.3, true, false, false, false, false},             // 67
      {u"Grain Shadows", 12, 68, 60, 0, 100, 0.3, true, false, false, false, false},          // 68
      {u"Grain Midtones", 12, 69, 100, 0, 100, 0.3, true, false, false, false, false},        // 69
      {u"Grain Highlights", 12, 70, 40, 0, 100, 0.3, true, false, false, false, false},       // 70
      {u"Grain Chroma", 12, 71, 20, 0, 100, 0.3, true, false, false, false, false},           // 71
      {u"Age", 13, 72, 1, 0, 1, 0.01, false, false, true, false, false},                      // 72
      {u"Flicker", 13, 73, 0, 0, 100, 0.3, true, false, false, false, true},                  // 73
      {u"Gate Weave", 13, 74, 0, 0, 100, 0.3, true, false, false, false, true},               // 74
      {u"Intensity", 15, 75, 100, 0, 100, 0.4, true, false, false, false, false},             // 75
      {u"Creative", 14, 76, 1, 0, 1, 0.01, false, false, true, false, false},                 // 76
      {u"Pixel Size", 14, 77, 0, 0, 128, 0.25, false, false, false, false, false},            // 77
      {u"Posterize", 14, 78, 0, 0, 100, 0.3, true, false, false, false, false},               // 78
      {u"Dither", 14, 79, 0, 0, 100, 0.3, true, false, false, false, false},                  // 79
      {u"Halftone", 14, 80, 0, 0, 100, 0.3, true, false, false, false, false},                // 80
      {u"Ink", 14, 81, 0, 0, 100, 0.3, true, false, false, false, false},                     // 81
      {u"Scan Lines", 14, 82, 0, 0, 100, 0.3, true, false, false, false, false},              // 82
      {u"Solarize", 14, 83, 0, 0, 100, 0.3, true, false, false, false, false},                // 83
      {u"Thermal", 14, 84, 0, 0, 100, 0.3, true, false, false, false, false},                 // 84
      {u"Palette Hue", 14, 85, 0, 0, 360, 0.5, false, true, false, true, false},              // 85
      {u"Palette Spread", 14, 86, 50, 0, 100, 0.3, true, false, false, false, false},         // 86
      {u"Plastic", 14, 87, 0, 0, 100, 0.3, true, false, false, false, false},                 // 87
      {u"Soften", 7, 96, 0, 0, 100, 0.3, true, false, false, false, false},                   // 88
      {u"Soften Radius", 7, 97, 50, 0, 100, 0.3, true, false, false, false, false},           // 89
      {u"Soften Detail", 7, 98, 45, 0, 100, 0.3, true, false, false, false, false},           // 90
      {u"Soften Skin", 7, 99, 70, 0, 100, 0.3, true, false, false, false, false},             // 91
      {u"Squeeze", 7, 100, 0, -100, 100, 0.3, true, false, false, false, false},              // 92
      {u"Distortion", 7, 101, 0, -100, 100, 0.3, true, false, false, false, false},           // 93
      {u"Dust", 13, 102, 0, 0, 100, 0.3, true, false, false, false, false},                   // 94
      {u"Scratches", 13, 103, 0, 0, 100, 0.3, true, false, false, false, false},              // 95
      {u"Age Seed", 13, 104, 0, 0, 999, 1, false, false, false, false, false},                // 96
      {u"Bloom", 9, 105, 0, 0, 100, 0.3, true, false, false, false, false},                   // 97
      {u"Bloom Size", 9, 106, 55, 0, 100, 0.3, true, false, false, false, false},             // 98
      {u"Bloom Threshold", 9, 107, 32, 0, 100, 0.3, true, false, false, false, false},        // 99
      {u"Bloom Tint", 9, 108, 40, 0, 360, 0.5, false, true, false, true, false},              // 100
      {u"Bloom Color", 9, 109, 0, 0, 100, 0.3, true, false, false, false, false},             // 101
      {u"Streaks", 10, 110, 1, 0, 1, 0.01, false, false, true, false, false},                 // 102
      {u"Streak Amount", 10, 111, 0, 0, 100, 0.3, true, false, false, false, false},          // 103
      {u"Streak Length", 10, 112, 45, 0, 100, 0.3, true, false, false, false, false},         // 104
      {u"Streak Angle", 10, 113, 0, -180, 180, 0.4, false, true, false, false, false},        // 105
      {u"Streak Threshold", 10, 114, 62, 0, 100, 0.3, true, false, false, false, false},      // 106
      {u"Streak Tint", 10, 115, 205, 0, 360, 0.5, false, true, false, true, false},           // 107
      {u"Streak Arms", 10, 116, 1, 1, 4, 0.02, false, false, false, false, false},            // 108
      {u"Focus", 8, 117, 1, 0, 1, 0.01, false, false, true, false, false},                    // 109
      {u"Focus Amount", 8, 118, 0, 0, 100, 0.3, true, false, false, false, false},            // 110
      {u"Focus Position", 8, 119, 50, 0, 100, 0.3, true, false, false, false, false},         // 111
      {u"Focus Width", 8, 120, 35, 0, 100, 0.3, true, false, false, false, false},            // 112
      {u"Focus Angle", 8, 121, 0, -180, 180, 0.4, false, true, false, false, false},          // 113
      {u"Isolate Hue", 3, 122, 0, 0, 360, 0.5, false, true, false, true, false},              // 114
      {u"Isolate Range", 3, 123, 0, 0, 100, 0.3, true, false, false, false, false},           // 115
      {u"Print Grain", 12, 91, 0, 0, 100, 0.3, true, false, false, false, false},             // 116
      {u"Print Contrast", 6, 124, 0, -100, 100, 0.3, false, false, false, false, false},      // 117
      {u"Color Density", 6, 125, 0, -100, 100, 0.3, false, false, false, false, false},       // 118
      {u"Print Tone", 6, 126, 0, -100, 100, 0.3, false, false, false, false, false},          // 119
      {u"Soften Falloff", 7, 127, 0, 0, 100, 0.3, true, false, false, false, false},          // 120
  }};
  return kRows;
}

const LookParameterRow* FindLookParameterRow(std::u16string_view name) {
  for (const LookParameterRow& row : LookParameterTable()) {
    if (row.name == name) return &row;
  }
  return nullptr;
}

std::vector<EffectParameter> LookEffectParameters() {
  std::vector<EffectParameter> list;
  list.reserve(kLookParameterCount);
  for (const LookParameterRow& row : LookParameterTable()) {
    EffectParameter p = MakeNumberParameter(std::u16string(row.name), row.defaultValue, row.minimum, row.maximum,
                                            row.step, row.percent, row.degrees);
    p.toggle = row.toggle;
    p.hue = row.hue;
    list.push_back(std::move(p));
  }
  return list;
}

}  // namespace pn::project
