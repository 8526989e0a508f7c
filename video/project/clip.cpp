#include "project/clip.h"

#include <cmath>

#include "project/effect_parameters.h"

namespace pn::project {

std::int32_t ParseBlendMode(std::u16string_view name) {
  for (std::int32_t mode = kBlendNormal; mode <= kBlendSubtract; ++mode) {
    if (BlendModeDisplayName(mode) == name) return mode;
  }
  return kBlendNormal;
}

double Clip::ChannelLevel(std::size_t channel) const {
  return channel < channelLevels.size() ? channelLevels[channel] : 1.0;
}

void Clip::SetChannelLevel(std::size_t channel, double level) {
  if (channel >= kMaxChannelLevels || !std::isfinite(level)) return;
  level = level < 0 ? 0 : (level > 1 ? 1 : level);
  if (channelLevels.size() <= channel) channelLevels.resize(channel + 1, 1.0);
  channelLevels[channel] = level;
  while (!channelLevels.empty() && channelLevels.back() == 1.0) channelLevels.pop_back();
}

}  // namespace pn::project
