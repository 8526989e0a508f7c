#pragma once
// Field tables: a record of the project document described once. Each row
// names a member of the document object (its key), the record's member it
// holds, its kind, the value an absent member reads as, when the writer
// leaves it out and how a read value is bounded. One table drives the
// record's writer (WriteFields, to text or to a tree), the plain part of its
// reader (ReadFields) and its key names; the members whose rules are more
// than that (payloads, nested objects, words, cross-checks) are rows of kind
// Special or written ByCode, handled by code beside the table.
//
// Rows are in ascending byte order of their keys, as the document object
// keeps its members: the text writer emits them in that order (checked at
// compile time by KeysAscending). Pure functions; any thread.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/json.h"
#include "project/document_values.h"

namespace pn::project {

enum class FieldKind : std::uint8_t {
  Bool,
  Int32,  // 32-bit members keep the low 32 bits of the document's integer
  Int64,
  UInt64,
  Id,  // an id: refused when negative or above kMaxProjectId
  Double,
  Float,  // written as Json(float) writes it
  Text,   // UTF-8
  WideText,
  Special,  // written and read by the code beside the table
};

enum class Written : std::uint8_t {
  Always,
  UnlessDefault,  // left out when it equals the value an absent member reads as
  WhenPositive,   // numbers: left out unless above 0
  ByCode,         // read by the table, written by the code beside it
};

enum class Clamp : std::uint8_t {
  None,
  NonNegative,  // a negative integer reads as 0
  Range,        // an integer reads clamped to lowest..highest
  Saturating,   // Int64: a number beyond the 64-bit range reads as its nearest bound
};

template <class R>
struct Field {
  std::string_view key;
  FieldKind kind = FieldKind::Special;
  Written written = Written::Always;
  Clamp clamp = Clamp::None;
  // The member, in the pointer of its kind.
  bool R::*boolean = nullptr;
  std::int32_t R::*int32 = nullptr;
  std::int64_t R::*int64 = nullptr;
  std::uint64_t R::*uint64 = nullptr;  // UInt64 and Id
  double R::*number = nullptr;
  float R::*single = nullptr;
  std::string R::*text = nullptr;
  std::u16string R::*wideText = nullptr;
  // What an absent member reads as (flags: not 0 is true; Double rows take
  // numberFallback).
  std::int64_t fallback = 0;
  double numberFallback = 0;
  std::u16string_view wideFallback = {};
  // Range: the bounds.
  std::int64_t lowest = 0, highest = 0;
  // Id: the noun of the messages ("clip", "clip group").
  std::string_view noun = {};
  // Special and ByCode: which code handles it (the record's own numbering).
  int special = 0;
};

// --- rows ----------------------------------------------------------------------
template <class R>
constexpr Field<R> BoolField(std::string_view key, bool R::*member, bool fallback = false,
                             Written written = Written::Always) {
  Field<R> f{key, FieldKind::Bool, written};
  f.boolean = member;
  f.fallback = fallback;
  return f;
}
template <class R>
constexpr Field<R> Int32Field(std::string_view key, std::int32_t R::*member, Written written = Written::Always) {
  Field<R> f{key, FieldKind::Int32, written};
  f.int32 = member;
  return f;
}
// A 32-bit integer read clamped to lowest..highest.
template <class R>
constexpr Field<R> Int32Field(std::string_view key, std::int32_t R::*member, std::int64_t fallback, std::int64_t lowest,
                              std::int64_t highest) {
  Field<R> f{key, FieldKind::Int32, Written::Always, Clamp::Range};
  f.int32 = member;
  f.fallback = fallback;
  f.lowest = lowest;
  f.highest = highest;
  return f;
}
template <class R>
constexpr Field<R> Int64Field(std::string_view key, std::int64_t R::*member, std::int64_t fallback) {
  Field<R> f{key, FieldKind::Int64};
  f.int64 = member;
  f.fallback = fallback;
  return f;
}
template <class R>
constexpr Field<R> Int64Field(std::string_view key, std::int64_t R::*member, Written written = Written::Always,
                              Clamp clamp = Clamp::None) {
  Field<R> f{key, FieldKind::Int64, written, clamp};
  f.int64 = member;
  return f;
}
template <class R>
constexpr Field<R> UInt64Field(std::string_view key, std::uint64_t R::*member, Written written = Written::Always) {
  Field<R> f{key, FieldKind::UInt64, written};
  f.uint64 = member;
  return f;
}
template <class R>
constexpr Field<R> IdField(std::string_view key, std::uint64_t R::*member, std::string_view noun,
                           Written written = Written::Always) {
  Field<R> f{key, FieldKind::Id, written};
  f.uint64 = member;
  f.noun = noun;
  return f;
}
template <class R>
constexpr Field<R> DoubleField(std::string_view key, double R::*member, double fallback = 0) {
  Field<R> f{key, FieldKind::Double};
  f.number = member;
  f.numberFallback = fallback;
  return f;
}
template <class R>
constexpr Field<R> FloatField(std::string_view key, float R::*member) {
  Field<R> f{key, FieldKind::Float};
  f.single = member;
  return f;
}
template <class R>
constexpr Field<R> TextField(std::string_view key, std::string R::*member, Written written = Written::Always) {
  Field<R> f{key, FieldKind::Text, written};
  f.text = member;
  return f;
}
template <class R>
constexpr Field<R> WideTextField(std::string_view key, std::u16string R::*member, Written written = Written::Always,
                                 std::u16string_view fallback = {}) {
  Field<R> f{key, FieldKind::WideText, written};
  f.wideText = member;
  f.wideFallback = fallback;
  return f;
}
template <class R>
constexpr Field<R> SpecialField(std::string_view key, int special) {
  Field<R> f{key, FieldKind::Special};
  f.special = special;
  return f;
}
// A plain row whose writing is decided by the code beside the table.
template <class R>
constexpr Field<R> WrittenByCode(Field<R> f, int special) {
  f.written = Written::ByCode;
  f.special = special;
  return f;
}

template <class R, std::size_t N>
constexpr bool KeysAscending(const std::array<Field<R>, N>& fields) {
  for (std::size_t i = 1; i < N; ++i)
    if (!(fields[i - 1].key < fields[i].key)) return false;
  return true;
}

// --- writing ---------------------------------------------------------------------
// The members of `record` in table order into the open object of `out` (a
// qz::platform::JsonWriter or JsonTreeWriter). `code(field)` writes a
// Special row and decides a ByCode one (writing its key and value or
// nothing).
template <class Out, class R, std::size_t N, class Code>
void WriteFields(Out& out, const R& record, const std::array<Field<R>, N>& fields, Code&& code) {
  for (const Field<R>& f : fields) {
    if (f.kind == FieldKind::Special || f.written == Written::ByCode) {
      code(f);
      continue;
    }
    switch (f.kind) {
      case FieldKind::Bool: {
        const bool v = record.*f.boolean;
        if (f.written == Written::UnlessDefault && v == (f.fallback != 0)) break;
        out.Key(f.key);
        out.Bool(v);
        break;
      }
      case FieldKind::Int32: {
        const std::int32_t v = record.*f.int32;
        if ((f.written == Written::UnlessDefault && v == f.fallback) || (f.written == Written::WhenPositive && v <= 0))
          break;
        out.Key(f.key);
        out.Int(v);
        break;
      }
      case FieldKind::Int64: {
        const std::int64_t v = record.*f.int64;
        if ((f.written == Written::UnlessDefault && v == f.fallback) || (f.written == Written::WhenPositive && v <= 0))
          break;
        out.Key(f.key);
        out.Int(v);
        break;
      }
      case FieldKind::UInt64:
      case FieldKind::Id: {
        const std::uint64_t v = record.*f.uint64;
        if (f.written != Written::Always && v == 0) break;
        out.Key(f.key);
        out.UInt(v);
        break;
      }
      case FieldKind::Double:
        out.Key(f.key);
        out.Double(record.*f.number);
        break;
      case FieldKind::Float:
        out.Key(f.key);
        out.Float(record.*f.single);
        break;
      case FieldKind::Text: {
        const std::string& v = record.*f.text;
        if (f.written == Written::UnlessDefault && v.empty()) break;
        out.Key(f.key);
        out.String(std::string_view(v));
        break;
      }
      case FieldKind::WideText: {
        const std::u16string& v = record.*f.wideText;
        if (f.written == Written::UnlessDefault && v.empty()) break;
        out.Key(f.key);
        out.String(std::u16string_view(v));
        break;
      }
      case FieldKind::Special:
        break;
    }
  }
}

// --- reading -----------------------------------------------------------------------
// Reads every row but the Special ones from `object` into `record`, in table
// order. Only an Id row can fail (its sentence goes to `error`); rows before
// it are already read then. A Float that is no finite 32-bit float reads
// as 0.
template <class R, std::size_t N>
[[nodiscard]] bool ReadFields(const qz::platform::Json* object, R& record, const std::array<Field<R>, N>& fields,
                              std::string* error) {
  using qz::platform::Json;
  for (const Field<R>& f : fields) {
    if (f.kind == FieldKind::Special) continue;
    const Json* v = Json::Member(object, f.key);
    switch (f.kind) {
      case FieldKind::Bool:
        record.*f.boolean = Json::BoolOr(v, f.fallback != 0);
        break;
      case FieldKind::Int32: {
        std::int64_t value = Json::Int64Or(v, f.fallback);
        if (f.clamp == Clamp::Range) value = value < f.lowest ? f.lowest : (value > f.highest ? f.highest : value);
        record.*f.int32 = static_cast<std::int32_t>(value);
        break;
      }
      case FieldKind::Int64: {
        const std::int64_t value =
            f.clamp == Clamp::Saturating ? SaturatingInt64Or(v, f.fallback) : Json::Int64Or(v, f.fallback);
        record.*f.int64 = f.clamp == Clamp::NonNegative && value < 0 ? 0 : value;
        break;
      }
      case FieldKind::UInt64:
        record.*f.uint64 = Json::UInt64Or(v, static_cast<std::uint64_t>(f.fallback));
        break;
      case FieldKind::Id:
        if (!ReadId(v, f.noun, &(record.*f.uint64), error)) return false;
        break;
      case FieldKind::Double:
        record.*f.number = Json::DoubleOr(v, f.numberFallback);
        break;
      case FieldKind::Float:
        record.*f.single = ReadFloat(v);
        break;
      case FieldKind::Text:
        record.*f.text = Json::StringOr(v, {});
        break;
      case FieldKind::WideText:
        record.*f.wideText = Json::WideStringOr(v, std::u16string(f.wideFallback));
        break;
      case FieldKind::Special:
        break;
    }
  }
  return true;
}

}  // namespace pn::project
