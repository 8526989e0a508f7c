#include "docking/layout_document.h"

#include "foundation/utf.h"

namespace qz::ui::dock {
namespace {

using platform::Json;

constexpr double kDefaultRatio = 0.5;

DockNodePtr ReadSplit(const Json* value) {
  auto first = ReadDockNode(Json::Member(value, "first"));
  auto second = ReadDockNode(Json::Member(value, "second"));
  const bool vertical = Json::StringView(Json::Member(value, "orientation")) == "vertical";
  // DoubleOr counts integers and booleans as numbers; other kinds give 0.5.
  const auto ratio = static_cast<float>(Json::DoubleOr(Json::Member(value, "ratio"), kDefaultRatio));
  return MakeSplitNode(vertical, ratio, std::move(first), std::move(second));
}

DockNodePtr ReadTabs(const Json* value) {
  std::vector<std::u16string> panels;
  for (const Json& element : Json::Elements(Json::Member(value, "panels"))) {
    const std::string_view id = Json::StringView(&element);
    if (element.IsString() && !id.empty()) panels.push_back(Utf8ToWide(id));
  }
  if (panels.empty()) return nullptr;
  const std::int64_t active = Json::Int64Or(Json::Member(value, "active"), 0);
  // Only the low 32 bits count, as in the field the value came from.
  const auto active32 = static_cast<std::int32_t>(static_cast<std::uint32_t>(active));
  return MakeTabsNode(std::move(panels), active32);
}

}  // namespace

Json WriteDockNode(const DockNode* node) {
  Json doc = Json::Object();
  if (!node) return doc;
  if (node->IsTabs()) {
    doc.Set("kind", "tabs");
    Json panels = Json::Array();
    for (const auto& id : node->panels) panels.PushBack(Json(std::u16string_view(id)));
    doc.Set("panels", std::move(panels));
    doc.Set("active", static_cast<std::int64_t>(node->active));
    return doc;
  }
  doc.Set("kind", "split");
  doc.Set("orientation", node->vertical ? "vertical" : "horizontal");
  doc.Set("ratio", static_cast<double>(node->ratio));
  if (node->first) doc.Set("first", WriteDockNode(node->first.get()));
  if (node->second) doc.Set("second", WriteDockNode(node->second.get()));
  return doc;
}

DockNodePtr ReadDockNode(const Json* value) {
  if (!value || !value->IsObject()) return nullptr;
  const std::string_view kind = Json::StringView(Json::Member(value, "kind"));
  if (kind == "split") return ReadSplit(value);
  if (kind == "tabs") return ReadTabs(value);
  return nullptr;
}

}  // namespace qz::ui::dock
