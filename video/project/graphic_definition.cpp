#include "video/project/graphic_definition.h"

#include <string_view>
#include <unordered_set>

namespace pn::project {
namespace {

bool Refuse(std::string* message, std::string_view text) {
  if (message) *message = std::string(text);
  return false;
}

const GraphicParameterDefinition* FindParameter(const GraphicDefinition& definition, const std::string& id) {
  for (const GraphicParameterDefinition& parameter : definition.parameters) {
    if (parameter.id == id) return &parameter;
  }
  return nullptr;
}

}  // namespace

bool GraphicDefinition::Validate(std::string* message) const {
  if (id == 0) return Refuse(message, "A Graphic definition has no project id.");
  if (canvasWidth < 1 || canvasWidth > kMaxGraphicCanvasSide || canvasHeight < 1 ||
      canvasHeight > kMaxGraphicCanvasSide) {
    return Refuse(message, "A Graphic definition has an invalid canvas size.");
  }
  std::unordered_set<std::string_view> nodeIds;
  for (const GraphicLayer& node : nodes) {
    if (node.id.empty() || !nodeIds.insert(node.id).second)
      return Refuse(message, "A Graphic definition has a node without a unique id.");
  }
  std::unordered_set<std::string_view> parameterIds;
  for (const GraphicParameterDefinition& parameter : parameters) {
    if (parameter.id.empty() || !parameterIds.insert(parameter.id).second)
      return Refuse(message, "A Graphic definition has a parameter without a unique id.");
  }
  return true;
}

bool ValidateGraphicInstance(const GraphicDefinition& definition, const GraphicInstance& instance,
                             std::string* message) {
  if (instance.definitionId != definition.id)
    return Refuse(message, "A Graphic clip names a different graphic definition.");
  for (const auto& [parameterId, value] : instance.overrides) {
    const GraphicParameterDefinition* parameter = FindParameter(definition, parameterId);
    if (!parameter) return Refuse(message, "A Graphic clip overrides a parameter its graphic does not have.");
    if (value.type != parameter->type) return Refuse(message, "A Graphic clip override has the wrong type.");
  }
  return true;
}

}  // namespace pn::project
