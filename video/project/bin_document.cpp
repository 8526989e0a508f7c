// The bin object of the project document, with its freeform board and saved
// layouts: the field tables, the writers and the readers.
#include <array>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "project/bin.h"
#include "project/document_values.h"
#include "project/field_table.h"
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

enum BinCode { kBinChildBins, kBinItems, kBinLayouts, kBinIconOrder, kBinMedia, kBinSequences };

constexpr std::array<Field<Bin>, 11> kBinFields = {
    WideTextField(bin_keys::kActiveFreeformLayout, &Bin::activeFreeformLayout),
    SpecialField<Bin>(bin_keys::kChildBinIds, kBinChildBins),
    SpecialField<Bin>(bin_keys::kFreeformItems, kBinItems),
    SpecialField<Bin>(bin_keys::kFreeformLayouts, kBinLayouts),
    SpecialField<Bin>(bin_keys::kIconOrder, kBinIconOrder),
    IdField(bin_keys::kId, &Bin::id, "bin"),
    BoolField(bin_keys::kManualIconOrder, &Bin::manualIconOrder),
    SpecialField<Bin>(bin_keys::kMediaIds, kBinMedia),
    WideTextField(bin_keys::kName, &Bin::name),
    IdField(bin_keys::kParentId, &Bin::parentId, "bin parent"),
    SpecialField<Bin>(bin_keys::kSequenceIds, kBinSequences),
};
static_assert(KeysAscending(kBinFields));

enum LayoutCode { kLayoutItems };

constexpr std::array<Field<FreeformLayout>, 2> kLayoutFields = {
    SpecialField<FreeformLayout>(bin_keys::kLayoutItems, kLayoutItems),
    WideTextField(bin_keys::kLayoutName, &FreeformLayout::name),
};
static_assert(KeysAscending(kLayoutFields));

// The table writes a tile; its reader is code, as every member has its own
// rule (see ReadFreeformItem).
enum ItemCode { kItemSize };

constexpr std::array<Field<FreeformItem>, 4> kItemFields = {
    UInt64Field(bin_keys::kItemId, &FreeformItem::itemId),
    SpecialField<FreeformItem>(bin_keys::kSize, kItemSize),
    Int32Field(bin_keys::kX, &FreeformItem::x),
    Int32Field(bin_keys::kY, &FreeformItem::y),
};
static_assert(KeysAscending(kItemFields));

template <class Out>
void WriteIds(Out& out, std::string_view key, const std::vector<std::uint64_t>& ids) {
  out.Key(key);
  out.BeginArray();
  for (std::uint64_t id : ids) out.UInt(id);
  out.EndArray();
}

template <class Out>
void WriteItems(Out& out, std::string_view key, const std::vector<FreeformItem>& items) {
  out.Key(key);
  out.BeginArray();
  for (const FreeformItem& item : items) WriteFreeformItem(out, item);
  out.EndArray();
}

template <class Out>
void WriteLayout(Out& out, const FreeformLayout& layout) {
  out.BeginObject();
  WriteFields(out, layout, kLayoutFields,
              [&](const Field<FreeformLayout>& f) { WriteItems(out, f.key, layout.items); });
  out.EndObject();
}

}  // namespace

template <class Out>
void WriteFreeformItem(Out& out, const FreeformItem& item) {
  out.BeginObject();
  WriteFields(out, item, kItemFields, [&](const Field<FreeformItem>& f) {
    out.Member(f.key, WordFor(kFreeformItemSizeWords, static_cast<std::int64_t>(item.size), kFreeformItemSizeFallback));
  });
  out.EndObject();
}

template <class Out>
void WriteBin(Out& out, const Bin& bin) {
  out.BeginObject();
  WriteFields(out, bin, kBinFields, [&](const Field<Bin>& f) {
    switch (f.special) {
      case kBinChildBins:
        WriteIds(out, f.key, bin.childBinIds);
        break;
      case kBinItems:
        WriteItems(out, f.key, bin.freeformItems);
        break;
      case kBinLayouts:
        out.Key(f.key);
        out.BeginArray();
        for (const FreeformLayout& layout : bin.freeformLayouts) WriteLayout(out, layout);
        out.EndArray();
        break;
      case kBinIconOrder:
        WriteIds(out, f.key, bin.iconOrder);
        break;
      case kBinMedia:
        WriteIds(out, f.key, bin.mediaIds);
        break;
      case kBinSequences:
        WriteIds(out, f.key, bin.sequenceIds);
        break;
    }
  });
  out.EndObject();
}

Json WriteBinJson(const Bin& bin) {
  return BuildJson([&](auto& out) { WriteBin(out, bin); });
}

Json WriteFreeformItemJson(const FreeformItem& item) {
  return BuildJson([&](auto& out) { WriteFreeformItem(out, item); });
}

template void WriteBin(qz::platform::JsonWriter&, const Bin&);
template void WriteBin(qz::platform::JsonTreeWriter&, const Bin&);
template void WriteFreeformItem(qz::platform::JsonWriter&, const FreeformItem&);
template void WriteFreeformItem(qz::platform::JsonTreeWriter&, const FreeformItem&);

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
  // The plain members (the id again, which cannot fail now).
  if (!ReadFields(value, bin, kBinFields, error)) return false;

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
      if (!ReadFields(&element, layout, kLayoutFields, error)) return false;
      if (!ReadItems(items, &layout.items, error)) return false;
      bin.freeformLayouts.push_back(std::move(layout));
    }
  }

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
