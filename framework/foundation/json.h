#pragma once
// qz::platform::Json: the framework's one in-memory JSON value.
//
// A plain value (deep copy, no sharing). Readers never fail: an absent member,
// a wrong kind or an out-of-range number gives the caller's fallback or one of
// the shared immutable empty values, so lookups chain without checks.
//
// Layout: 16 bytes. Short strings (up to 14 bytes) live inline; longer
// strings, arrays and objects own one heap block each. The value holds no
// pointer into itself, so blocks move elements with memcpy. Object members
// are read in key-byte order from one contiguous block, and lookups are binary
// searches. Set appends in key order in amortised O(1); a member set out of
// order near the end is shifted into place; one further in starts a tail that
// later sets join as they come. The tail is sorted and merged in when it is
// as long as the ordered part, so building in any order costs O(n log n).
//
// The first read of an object that still has a tail merges it (reads are
// logically const: readers on several threads do it once, under a lock, and
// every pointer a read hands out points into the merged block). After that,
// reads change nothing until the next write.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "foundation/result.h"

namespace qz::platform {

class JsonMember;
struct JsonStringRep;
struct JsonArrayRep;
struct JsonObjectRep;

class Json {
 public:
  enum class Kind : std::uint8_t {
    Null = 0,
    Bool = 1,
    Int64 = 2,
    UInt64 = 3,
    Double = 4,
    String = 5,
    Array = 6,
    Object = 7,
  };

  using CancelFn = std::function<bool()>;              // true means stop
  using AdmitFn = std::function<bool(std::uint64_t)>;  // false means refuse

  // --- making values -------------------------------------------------------
  Json() noexcept { Clear(); }
  Json(std::nullptr_t) noexcept { Clear(); }
  Json(bool v) noexcept {
    Clear();
    kind_ = Kind::Bool;
    b_ = v;
  }
  template <class T>
  requires(std::is_integral_v<T>&& std::is_signed_v<T>) Json(T v)
  noexcept {
    Clear();
    kind_ = Kind::Int64;
    i_ = static_cast<std::int64_t>(v);
  }
  template <class T>
  requires(std::is_integral_v<T>&& std::is_unsigned_v<T> && !std::is_same_v<T, bool>) Json(T v)
  noexcept {
    Clear();
    kind_ = Kind::UInt64;
    u_ = static_cast<std::uint64_t>(v);
  }
  Json(double v) noexcept {
    Clear();
    kind_ = Kind::Double;
    d_ = v;
  }
  // A float is stored as the double nearest to its shortest decimal form, so
  // 0.7529412f is written back as 0.7529412 and not 0.7529411911964417.
  Json(float v) noexcept;
  Json(const char* utf8);
  Json(std::string utf8);
  Json(std::string_view utf8);
  Json(std::u16string_view wide);
  Json(const char16_t* wide) : Json(std::u16string_view(wide)) {}
  Json(std::vector<Json> elements);
  Json(std::map<std::string, Json> members);

  static Json Object() noexcept;
  static Json Array() noexcept;

  Json(const Json& other);
  Json(Json&& other) noexcept;
  Json& operator=(const Json& other);
  Json& operator=(Json&& other) noexcept;
  ~Json() {
    if (kind_ >= Kind::String) Release();
  }

  Kind kind() const noexcept { return kind_; }
  bool IsNull() const noexcept { return kind_ == Kind::Null; }
  bool IsBool() const noexcept { return kind_ == Kind::Bool; }
  bool IsString() const noexcept { return kind_ == Kind::String; }
  bool IsArray() const noexcept { return kind_ == Kind::Array; }
  bool IsObject() const noexcept { return kind_ == Kind::Object; }
  // Signed or unsigned integer kinds.
  static bool IsInteger(const Json* value) noexcept;
  // Integer or double kinds.
  static bool IsNumber(const Json* value) noexcept;

  // --- reading (null pointers behave like a value of a refused kind) ------
  static const Json* Member(const Json* value, std::string_view key) noexcept;
  static const Json* At(const Json* value, std::uint64_t index) noexcept;
  static bool Contains(const Json* value, std::string_view key) noexcept;
  static std::size_t Size(const Json* value) noexcept;
  static const Json* ArrayOrEmpty(const Json* value) noexcept;
  static const Json* ObjectOrEmpty(const Json* value) noexcept;
  static bool BoolOr(const Json* value, bool fallback) noexcept;
  static std::int64_t Int64Or(const Json* value, std::int64_t fallback) noexcept;
  static std::uint64_t UInt64Or(const Json* value, std::uint64_t fallback) noexcept;
  static double DoubleOr(const Json* value, double fallback) noexcept;
  static std::string StringOr(const Json* value, std::string fallback);
  static std::u16string WideStringOr(const Json* value, std::u16string fallback);

  // The string bytes when the value is a string, else empty. The view lives
  // as long as the value is not modified.
  static std::string_view StringView(const Json* value) noexcept {
    if (!value || value->kind_ != Kind::String) return {};
    if (value->inlineLen_ == kLongMark) return LongView(value);
    return {value->inline_, value->inlineLen_};
  }
  // Elements of an array (empty for other kinds), in order.
  static std::span<const Json> Elements(const Json* value) noexcept;
  static std::span<Json> Elements(Json* value) noexcept;
  // Members of an object (empty for other kinds), in key order.
  static std::span<const JsonMember> Members(const Json* value) noexcept;
  static std::span<JsonMember> Members(Json* value) noexcept;
  // The member's value for in-place edits; null when absent or not an object.
  static Json* FindMutable(Json* value, std::string_view key) noexcept;

  // --- building (the value is coerced into the container first) -----------
  // The key's bytes are copied; an existing member keeps its place.
  Json& Set(std::string_view key, Json member);
  Json& PushBack(Json element);
  static Json& Set(Json& value, std::string_view key, Json member) { return value.Set(key, std::move(member)); }
  static Json& PushBack(Json& value, Json element) { return value.PushBack(std::move(element)); }

  // --- text ------------------------------------------------------------------
  // Strict UTF-8 JSON text to a value. On failure `out` is untouched and the
  // error's message is the reader's sentence and " at byte N"; its code is
  // Canceled when `cancel` stopped the read, TooLarge for the depth and
  // storage limits (and when memory ran out), Malformed otherwise.
  [[nodiscard]] static Status Parse(std::string_view text, Json* out, const CancelFn& cancel, const AdmitFn& admit,
                                    bool rejectDuplicateKeys);
  [[nodiscard]] static Status Parse(std::string_view text, Json* out) {
    return Parse(text, out, CancelFn(), AdmitFn(), false);
  }
  // The same, also copying a failure's message into `error` (may be null;
  // left as it was on success).
  [[nodiscard]] static Status Parse(std::string_view text, Json* out, std::string* error);
  // Compact text for indent <= 0; otherwise one item per line, ending in LF.
  static std::string ToString(const Json& value, int indent = 0);

  // --- files -------------------------------------------------------------------
  // Saves the text (ToString with `indent`) through WriteFileWithBackup,
  // keeping the previous file as its ".bak".
  [[nodiscard]] static Status WriteFile(const std::filesystem::path& path, const Json& value, int indent);
  // Reads the file whole (ReadWholeFile: at most `sizeLimit` bytes, its
  // codes and sentences) and parses it. On failure `out` is untouched.
  [[nodiscard]] static Status ReadFile(const std::filesystem::path& path, Json* out, const CancelFn& cancel,
                                       std::uint64_t sizeLimit);

  // Deep structural equality (number kinds must match exactly).
  friend bool operator==(const Json& a, const Json& b) noexcept;

 private:
  friend class JsonMember;
  friend class JsonReader;
  friend class JsonWriter;
  static constexpr std::uint8_t kInlineMax = 14;
  static constexpr std::uint8_t kLongMark = 0xFF;

  void Clear() noexcept { std::memset(static_cast<void*>(this), 0, sizeof(Json)); }
  static std::string_view LongView(const Json* value) noexcept;
  void Release() noexcept;
  void CopyFrom(const Json& other);
  void AssignString(const char* data, std::size_t size);
  void BecomeObject() noexcept;
  void BecomeArray() noexcept;
  // Merges an object's unordered tail, if it has one (any read, any thread).
  void Order() const noexcept;
  void OrderSlow() const noexcept;

  // Bytes 0-13 hold a short string inline; byte 14 its length (or kLongMark
  // when `str_` points to a heap string); byte 15 the kind.
  union {
    struct {
      union {
        bool b_;
        std::int64_t i_;
        std::uint64_t u_;
        double d_;
        JsonStringRep* str_;
        JsonArrayRep* arr_;
        JsonObjectRep* obj_;
      };
      // Objects only: the number of members at the end of the block not yet
      // merged into key order. Reads may clear it (see the top of this file),
      // so it is mutable and read and written atomically.
      mutable std::uint32_t unordered_;
      char pad_[2];
      std::uint8_t inlineLen_;
      Kind kind_;
    };
    char inline_[kInlineMax];
  };
};

static_assert(sizeof(Json) == 16);

// One object member: a key (UTF-8 bytes) and its value. Supports structured
// bindings: `for (const auto& [key, value] : Json::Members(&doc))`.
class JsonMember {
 public:
  std::string_view Key() const noexcept { return Json::StringView(&key_); }
  const Json& Value() const noexcept { return value_; }
  Json& Value() noexcept { return value_; }

  template <std::size_t I>
  decltype(auto) get() const noexcept {
    if constexpr (I == 0)
      return Key();
    else
      return (value_);
  }
  template <std::size_t I>
  decltype(auto) get() noexcept {
    if constexpr (I == 0)
      return Key();
    else
      return (value_);
  }

 private:
  friend class Json;
  friend class JsonReader;
  friend class JsonWriter;
  Json key_;  // always a string
  Json value_;
};

}  // namespace qz::platform

template <>
struct std::tuple_size<qz::platform::JsonMember> : std::integral_constant<std::size_t, 2> {};
template <>
struct std::tuple_element<0, qz::platform::JsonMember> {
  using type = std::string_view;
};
template <>
struct std::tuple_element<1, qz::platform::JsonMember> {
  using type = qz::platform::Json;
};
template <>
struct std::tuple_size<const qz::platform::JsonMember> : std::integral_constant<std::size_t, 2> {};
template <>
struct std::tuple_element<0, const qz::platform::JsonMember> {
  using type = std::string_view;
};
template <>
struct std::tuple_element<1, const qz::platform::JsonMember> {
  using type = const qz::platform::Json;
};
