// Reading a bin object of the project document, with its freeform board and
// saved layouts. The writer is in bin.cpp; both use bin_keys.
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "project/bin.h"
#include "project/document_values.h"
#include "project/project.h"

namespace pn::project {
namespace {

using qz::platform::Json;

constexpr std::string_view kExpectedBin = "Expected a bin object.";
constexpr std::string_view kInvalidBinId = "A bin has an invalid id.";
constexpr std::string_view kReferencesNotArrays = "Bin references must be arrays.";
constexpr std::string_view kInvalidReference = "A bin contains an invalid reference.";
constexpr std::string_view kItemsNotArray = "Freeform items must be an array.";
constexpr std::string_view kLayoutsNotArray = "Freeform layouts must be an array.";
constexpr std::string_view kInvalidLayout = "A Freeform layout is invalid.";
constexpr std::string_view kExpectedItem = "Expected a Freeform item object.";
constexpr std::string_view kInvalidItem = "A Freeform item contains invalid metadata.";

// An array of non-zero ids.
bool ReadReferences(const Json* value, std::vector<std::uint64_t>* out, std::string* error) {
  if (!value || !value->IsArray()) return ReportDocumentError(error, kReferencesNotArrays);
  std::vector<std::uint64_t> ids;
  ids.reserve(Json::Size(value));
  for (const Json& element : Json::Elements(value)) {
    std::uint64_t id = 0;
    if (!ReadId(&element, "bin reference", &id, error)) return false;
    if (id == 0) return ReportDocumentError(error, kInvalidReference);
    ids.push_back(id);
  }
  *out = std::move(ids);
  return true;
}

// Every element read with ReadFreeformItem, stopping at the first failure.
bool ReadItems(const Json* value, std::vector<FreeformItem>* out, std::string* error) {
  std::vector<FreeformItem> items;
  items.reserve(Json::Size(value));
  for (const Json& element : Json::Elements(value)) {
    FreeformItem item;
    if (!ReadFreeformItem(&element, &item, error)) return false;
    items.push_back(item);
  }
  *out = std::move(items);
  return true;
}

bool WithinInt32(std::int64_t value) {
  return value >= std::numeric_limits<std::int32_t>::min() && value <= std::numeric_limits<std::int32_t>::max();
}

}  // namespace

bool ReadFreeformItem(const Json* value, FreeformItem* out, std::string* error) {
  namespace keys = bin_keys;
  if (!value || !value->IsObject() || !out) return ReportDocumentError(error, kExpectedItem);
  // Not read as an id and not noted in the counter: only 0 is refused, and a
  // negative number keeps its bits. Whether the tile names a child of the bin
  // is the project check's business.
  const std::int64_t itemId = Json::Int64Or(Json::Member(value, keys::kItemId), 0);
  const std::int64_t x = Json::Int64Or(Json::Member(value, keys::kX), 0);
  const std::int64_t y = Json::Int64Or(Json::Member(value, keys::kY), 0);
  if (itemId == 0 || !WithinInt32(x) || !WithinInt32(y)) return ReportDocumentError(error, kInvalidItem);
  const Json* sizeValue = Json::Member(value, keys::kSize);
  const std::string_view sizeWord = sizeValue && sizeValue->IsString()
                                        ? Json::StringView(sizeValue)
                                        : kFreeformItemSizeWords[kFreeformItemSizeFallback];
  const std::optional<std::int32_t> size = ValueOfWord(kFreeformItemSizeWords, sizeWord);
  if (!size) return ReportDocumentError(error, kInvalidItem);
  FreeformItem item;
  item.itemId = static_cast<std::uint64_t>(itemId);
  item.x = static_cast<std::int32_t>(x);
  item.y = static_cast<std::int32_t>(y);
  item.size = static_cast<FreeformItemSize>(*size);
  *out = item;
  return true;
}

bool ReadBin(const Json* value, Bin* out, Project& project, std::string* error) {
  namespace keys = bin_keys;
  if (!value || !value->IsObject() || !out) return ReportDocumentError(error, kExpectedBin);
  Bin bin;
  if (!ReadId(Json::Member(value, keys::kId), "bin", &bin.id, error)) return false;
  if (bin.id == 0) return ReportDocumentError(error, kInvalidBinId);
  bin.name = Json::WideStringOr(Json::Member(value, keys::kName), {});
  if (!ReadId(Json::Member(value, keys::kParentId), "bin parent", &bin.parentId, error)) return false;

  if (!ReadReferences(Json::Member(value, keys::kMediaIds), &bin.mediaIds, error)) return false;
  if (!ReadReferences(Json::Member(value, keys::kSequenceIds), &bin.sequenceIds, error)) return false;
  if (!ReadReferences(Json::Member(value, keys::kChildBinIds), &bin.childBinIds, error)) return false;
  // Json::Member answers a null value for an absent key: presence is asked
  // separately.
  if (Json::Contains(value, keys::kIconOrder)) {
    if (!ReadReferences(Json::Member(value, keys::kIconOrder), &bin.iconOrder, error)) return false;
  } else {
    bin.ResetIconOrder();
  }
  bin.manualIconOrder = Json::BoolOr(Json::Member(value, keys::kManualIconOrder), false);

  if (Json::Contains(value, keys::kFreeformItems)) {
    const Json* items = Json::Member(value, keys::kFreeformItems);
    if (!items->IsArray()) return ReportDocumentError(error, kItemsNotArray);
    if (!ReadItems(items, &bin.freeformItems, error)) return false;
  }
  if (Json::Contains(value, keys::kFreeformLayouts)) {
    const Json* layouts = Json::Member(value, keys::kFreeformLayouts);
    if (!layouts->IsArray()) return ReportDocumentError(error, kLayoutsNotArray);
    bin.freeformLayouts.reserve(Json::Size(layouts));
    for (const Json& element : Json::Elements(layouts)) {
      const Json* items = Json::Member(&element, keys::kLayoutItems);
      if (!items || !items->IsArray()) return ReportDocumentError(error, kInvalidLayout);
      FreeformLayout layout;
      layout.name = Json::WideStringOr(Json::Member(&element, keys::kLayoutName), {});
      if (!ReadItems(items, &layout.items, error)) return false;
      bin.freeformLayouts.push_back(std::move(layout));
    }
  }
  bin.activeFreeformLayout = Json::WideStringOr(Json::Member(value, keys::kActiveFreeformLayout), {});

  // Noted only once the whole bin has read.
  project.RaiseIdCounter(bin.id);
  project.RaiseIdCounter(bin.parentId);
  for (const std::vector<std::uint64_t>* ids : {&bin.mediaIds, &bin.sequenceIds, &bin.childBinIds, &bin.iconOrder}) {
    for (std::uint64_t id : *ids) project.RaiseIdCounter(id);
  }
  *out = std::move(bin);
  return true;
}

}  // namespace pn::project
