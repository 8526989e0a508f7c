#pragma once
// Tables behind the analog, stylize and Analog Finish parameter lists
// (AnalogStylizeEffectParameters, effect_catalog.h builds the lists):
//
//   const std::array<StylizeDefaultsRow, kStylizeEffectCount>& StylizeDefaults();   // index = type - 19
//   const std::array<AnalogFinishRow, kAnalogFinishRowCount>& AnalogFinishTable(); // list order
//   std::vector<std::u16string> AnalogFinishChoices(std::int32_t id);
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "project/effect.h"

namespace pn::project {

inline constexpr EffectType kAnalogFinishEffectType = 172;
inline constexpr EffectType kFirstStylizeEffectType = 19;
inline constexpr std::size_t kStylizeEffectCount = 12;  // types 19..30
inline constexpr std::size_t kAnalogFinishRowCount = 24;

// The five defaults that set one Stylize effect apart from the others.
struct StylizeDefaultsRow {
  double intensity = 0;
  double scale = 0;
  double speed = 0;
  double chaos = 0;
  double hue = 0;
};

const std::array<StylizeDefaultsRow, kStylizeEffectCount>& StylizeDefaults();

// Inspector sections of the Analog Finish rows.
enum AnalogFinishGroup : std::int32_t {
  kAnalogFinishResponse = 0,
  kAnalogFinishColor = 1,
  kAnalogFinishTexture = 2,
  kAnalogFinishTop = 3,  // "Mix", shown above the sections
};

struct AnalogFinishRow {
  std::u16string_view name;  // the parameter's name, its persistent key
  std::int32_t id = 0;       // the parameter's identity to the Analog Finish renderer
  std::int32_t group = 0;    // AnalogFinishGroup
  double defaultValue = 0;
  double minimum = 0;
  double maximum = 0;
  double step = 0;
};

const std::array<AnalogFinishRow, kAnalogFinishRowCount>& AnalogFinishTable();

// The choice names of the Analog Finish row with this id (0 "Process",
// 1 "Response", 2 "Tone", 3 "Input Encoding", 12 "Texture"); empty for the
// rows that are plain numbers.
std::vector<std::u16string> AnalogFinishChoices(std::int32_t id);

}  // namespace pn::project
