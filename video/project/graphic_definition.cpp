#include "project/graphic_definition.h"

// The checks (Validate, ValidateAuthoring, ValidateBinding,
// ValidateGraphicInstance) live in graphic_validation.cpp; the document
// reading in graphic_definition_reader.cpp.

namespace pn::project {

const GraphicParameterDefinition* GraphicDefinition::FindParameter(std::string_view id) const {
  for (const GraphicParameterDefinition& parameter : parameters) {
    if (parameter.id == id) return &parameter;
  }
  return nullptr;
}

bool IsDefaultAuthoringState(const GraphicAuthoringState& state) { return state == GraphicAuthoringState(); }

}  // namespace pn::project
