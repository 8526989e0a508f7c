#include <charconv>
#include <cmath>
#include <limits>

#include "foundation/json_internal.h"
#include "foundation/utf.h"

namespace qz::platform {

using json_detail::AllocateBlock;
using json_detail::ArrayBlockBytes;
using json_detail::FreeBlock;
using json_detail::ObjectBlockBytes;
using json_detail::ReallocateBlock;
using json_detail::StringBlockBytes;

namespace {

const Json& SharedNull() {
  static const Json value;
  return value;
}
const Json& SharedEmptyArray() {
  static const Json value = Json::Array();
  return value;
}
const Json& SharedEmptyObject() {
  static const Json value = Json::Object();
  return value;
}

// Halves away from zero, in double arithmetic (so 0.49999999999999994 gives 1).
double RoundHalfAway(double d) noexcept { return std::trunc(d >= 0 ? d + 0.5 : d - 0.5); }

}  // namespace

// ---------------------------------------------------------------- making

Json::Json(float v) noexcept {
  Clear();
  kind_ = Kind::Double;
  if (!std::isfinite(v)) {
    d_ = v;
    return;
  }
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  double d = v;
  std::from_chars(buf, r.ptr, d);
  d_ = d;
}

Json::Json(const char* utf8) {
  Clear();
  kind_ = Kind::String;
  if (utf8) AssignString(utf8, std::strlen(utf8));
}

Json::Json(std::string utf8) {
  Clear();
  kind_ = Kind::String;
  AssignString(utf8.data(), utf8.size());
}

Json::Json(std::string_view utf8) {
  Clear();
  kind_ = Kind::String;
  AssignString(utf8.data(), utf8.size());
}

Json::Json(std::u16string_view wide) {
  Clear();
  kind_ = Kind::String;
  // Short texts (most names and words) convert on the stack, without the
  // temporary string.
  if (wide.size() <= 32) {
    char buffer[32 * 3];
    std::size_t n = 0;
    for (std::size_t i = 0; i < wide.size(); ++i) {
      std::uint32_t c = wide[i];
      if (c >= 0xD800 && c <= 0xDFFF) {
        AssignString(nullptr, 0);
        const std::string utf8 = qz::WideToUtf8(wide);  // pairs and repairs: the one converter decides
        AssignString(utf8.data(), utf8.size());
        return;
      }
      if (c < 0x80) {
        buffer[n++] = static_cast<char>(c);
      } else if (c < 0x800) {
        buffer[n++] = static_cast<char>(0xC0 | (c >> 6));
        buffer[n++] = static_cast<char>(0x80 | (c & 0x3F));
      } else {
        buffer[n++] = static_cast<char>(0xE0 | (c >> 12));
        buffer[n++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        buffer[n++] = static_cast<char>(0x80 | (c & 0x3F));
      }
    }
    AssignString(buffer, n);
    return;
  }
  const std::string utf8 = qz::WideToUtf8(wide);
  AssignString(utf8.data(), utf8.size());
}

Json::Json(std::vector<Json> elements) {
  Clear();
  kind_ = Kind::Array;
  if (elements.empty()) return;
  auto* rep = static_cast<JsonArrayRep*>(AllocateBlock(ArrayBlockBytes(elements.size())));
  rep->size = elements.size();
  rep->capacity = elements.size();
  Json* items = rep->items();
  for (std::size_t i = 0; i < elements.size(); ++i) new (&items[i]) Json(std::move(elements[i]));
  arr_ = rep;
}

Json::Json(std::map<std::string, Json> members) {
  Clear();
  kind_ = Kind::Object;
  if (members.empty()) return;
  auto* rep = static_cast<JsonObjectRep*>(AllocateBlock(ObjectBlockBytes(members.size())));
  rep->size = 0;
  rep->capacity = members.size();
  JsonMember* items = rep->items();
  // std::map orders std::string keys with char_traits<char>::compare, which
  // is the unsigned byte order the object keeps.
  for (auto& [key, value] : members) {
    JsonMember* m = new (&items[rep->size]) JsonMember();
    m->key_ = Json(key);
    m->value_ = std::move(value);
    ++rep->size;
  }
  obj_ = rep;
}

Json Json::Object() noexcept {
  Json v;
  v.kind_ = Kind::Object;
  return v;
}

Json Json::Array() noexcept {
  Json v;
  v.kind_ = Kind::Array;
  return v;
}

void Json::AssignString(const char* data, std::size_t size) {
  if (size <= kInlineMax) {
    // Unused inline bytes stay zero: key comparison relies on it.
    std::memset(inline_, 0, kInlineMax);
    if (size) std::memcpy(inline_, data, size);
    inlineLen_ = static_cast<std::uint8_t>(size);
    return;
  }
  auto* rep = static_cast<JsonStringRep*>(AllocateBlock(StringBlockBytes(size)));
  rep->size = size;
  std::memcpy(rep->data, data, size);
  rep->data[size] = '\0';
  str_ = rep;
  inlineLen_ = kLongMark;
}

// ---------------------------------------------------------------- lifetime

void Json::Release() noexcept {
  switch (kind_) {
    case Kind::String:
      if (inlineLen_ == kLongMark) FreeBlock(str_, StringBlockBytes(str_->size));
      break;
    case Kind::Array:
      if (arr_) {
        Json* items = arr_->items();
        for (std::size_t i = 0, n = arr_->size; i < n; ++i)
          if (items[i].kind_ >= Kind::String) items[i].Release();
        FreeBlock(arr_, ArrayBlockBytes(arr_->capacity));
      }
      break;
    case Kind::Object:
      if (obj_) {
        JsonMember* items = obj_->items();
        for (std::size_t i = 0, n = obj_->size; i < n; ++i) {
          if (items[i].key_.inlineLen_ == kLongMark)
            FreeBlock(items[i].key_.str_, StringBlockBytes(items[i].key_.str_->size));
          if (items[i].value_.kind_ >= Kind::String) items[i].value_.Release();
        }
        FreeBlock(obj_, ObjectBlockBytes(obj_->capacity));
      }
      break;
    default:
      break;
  }
}

void Json::CopyFrom(const Json& other) {
  switch (other.kind_) {
    case Kind::String:
      if (other.inlineLen_ == kLongMark) {
        kind_ = Kind::String;
        AssignString(other.str_->data, other.str_->size);
      } else {
        std::memcpy(static_cast<void*>(this), &other, sizeof(Json));
      }
      break;
    case Kind::Array: {
      kind_ = Kind::Array;
      if (!other.arr_ || other.arr_->size == 0) break;
      const std::size_t n = other.arr_->size;
      auto* rep = static_cast<JsonArrayRep*>(AllocateBlock(ArrayBlockBytes(n)));
      rep->size = 0;
      rep->capacity = n;
      arr_ = rep;  // owned now: a throwing element copy leaves a releasable value
      const Json* src = other.arr_->items();
      Json* dst = rep->items();
      for (std::size_t i = 0; i < n; ++i) {
        new (&dst[i]) Json(src[i]);
        rep->size = i + 1;
      }
      break;
    }
    case Kind::Object: {
      kind_ = Kind::Object;
      if (!other.obj_ || other.obj_->size == 0) break;
      const std::size_t n = other.obj_->size;
      auto* rep = static_cast<JsonObjectRep*>(AllocateBlock(ObjectBlockBytes(n)));
      rep->size = 0;
      rep->capacity = n;
      obj_ = rep;
      const JsonMember* src = other.obj_->items();
      JsonMember* dst = rep->items();
      for (std::size_t i = 0; i < n; ++i) {
        new (&dst[i]) JsonMember(src[i]);
        rep->size = i + 1;
      }
      break;
    }
    default:
      std::memcpy(static_cast<void*>(this), &other, sizeof(Json));
      break;
  }
}

Json::Json(const Json& other) {
  Clear();
  CopyFrom(other);
}

Json::Json(Json&& other) noexcept {
  std::memcpy(static_cast<void*>(this), &other, sizeof(Json));
  if (other.kind_ >= Kind::String) {
    const Kind k = other.kind_;
    other.Clear();
    other.kind_ = k;
  }
}

Json& Json::operator=(const Json& other) {
  if (this != &other) {
    Json copy(other);
    *this = std::move(copy);
  }
  return *this;
}

Json& Json::operator=(Json&& other) noexcept {
  if (this != &other) {
    // Moving a value into one of its own descendants must not free the
    // source first: take the source's bytes before releasing ours.
    Json taken(std::move(other));
    if (kind_ >= Kind::String) Release();
    std::memcpy(static_cast<void*>(this), &taken, sizeof(Json));
    taken.Clear();
  }
  return *this;
}

// ---------------------------------------------------------------- reading

bool Json::IsInteger(const Json* v) noexcept { return v && (v->kind_ == Kind::Int64 || v->kind_ == Kind::UInt64); }

bool Json::IsNumber(const Json* v) noexcept {
  return v && (v->kind_ == Kind::Int64 || v->kind_ == Kind::UInt64 || v->kind_ == Kind::Double);
}

std::string_view Json::LongView(const Json* v) noexcept { return {v->str_->data, v->str_->size}; }

namespace {

// Byte order of two keys; the first eight bytes decide most comparisons
// without a call.
inline int CompareKeyBytes(std::string_view a, std::string_view b) noexcept {
  if (a.size() >= 8 && b.size() >= 8) {
    std::uint64_t x, y;
    std::memcpy(&x, a.data(), 8);
    std::memcpy(&y, b.data(), 8);
    if (x != y) return __builtin_bswap64(x) < __builtin_bswap64(y) ? -1 : 1;
  }
  return a.compare(b);
}

// Member keys against one search key, with no call and no data-dependent
// branch for the short keys that readers and writers use in hot loops.
//
// A key of up to 14 bytes is compared as the two big-endian words of its
// zero-padded bytes, then by length: that order is the byte order. A short
// member key is read from its inline bytes (unused ones are zero, see
// AssignString; the length and kind bytes are masked off); a long one (15
// bytes or more) from the first 16 bytes of its block (its text and NUL),
// which order it correctly against any short key: where the padded words are
// equal, the short key is a prefix and so below. A long search key compares
// the general way.
class SearchKey {
 public:
  explicit SearchKey(std::string_view key) noexcept : key_(key), short_(key.size() <= kInlineBytes) {
    if (!short_) return;
    char padded[16] = {};
    if (!key.empty()) std::memcpy(padded, key.data(), key.size());
    std::memcpy(&k0_, padded, 8);
    std::memcpy(&k1_, padded + 8, 8);
    k0_ = __builtin_bswap64(k0_);
    k1_ = __builtin_bswap64(k1_);
    length_ = static_cast<std::uint8_t>(key.size());
  }

  // The member's key sorts before the search key.
  bool Below(const JsonMember& member) const noexcept {
    if (!short_) return CompareKeyBytes(member.Key(), key_) < 0;
    // The member's key value is the first 16 bytes of the member.
    const unsigned char* raw = reinterpret_cast<const unsigned char*>(&member);
    const std::uint8_t length = raw[kLengthByte];
    const bool isLong = length == kLongLength;
    std::uintptr_t block;
    std::memcpy(&block, raw, sizeof block);
    const std::uintptr_t text = isLong ? block + offsetof(JsonStringRep, data) : reinterpret_cast<std::uintptr_t>(raw);
    std::uint64_t a0, a1;
    std::memcpy(&a0, reinterpret_cast<const unsigned char*>(text), 8);
    std::memcpy(&a1, reinterpret_cast<const unsigned char*>(text) + 8, 8);
    a0 = __builtin_bswap64(a0);
    a1 = __builtin_bswap64(a1) & (isLong ? ~std::uint64_t{0} : ~std::uint64_t{0xFFFF});
    return (a0 < k0_) | ((a0 == k0_) & ((a1 < k1_) | ((a1 == k1_) & (length < length_))));
  }

 private:
  static constexpr std::size_t kInlineBytes = 14;    // Json::kInlineMax
  static constexpr std::uint8_t kLongLength = 0xFF;  // Json::kLongMark
  static constexpr std::size_t kLengthByte = 14;     // where a string value keeps its inline length
  std::string_view key_;
  bool short_;
  std::uint64_t k0_ = 0;
  std::uint64_t k1_ = 0;
  std::uint8_t length_ = 0;
};

// Index of the first member whose key is not below the search key.
std::size_t LowerBound(const JsonMember* items, std::size_t n, const SearchKey& key) noexcept {
  if (n == 0) return 0;
  std::size_t base = 0;
  std::size_t length = n;
  while (length > 1) {
    const std::size_t half = length / 2;
    base = key.Below(items[base + half]) ? base + half : base;
    length -= half;
  }
  return base + static_cast<std::size_t>(key.Below(items[base]));
}

std::size_t LowerBound(const JsonMember* items, std::size_t n, std::string_view key) noexcept {
  return LowerBound(items, n, SearchKey(key));
}

}  // namespace

const Json* Json::Member(const Json* v, std::string_view key) noexcept {
  if (!v || v->kind_ != Kind::Object || !v->obj_) return &SharedNull();
  const JsonMember* items = v->obj_->items();
  const std::size_t n = v->obj_->size;
  const std::size_t i = LowerBound(items, n, key);
  if (i < n && items[i].Key() == key) return &items[i].value_;
  return &SharedNull();
}

Json* Json::FindMutable(Json* v, std::string_view key) noexcept {
  if (!v || v->kind_ != Kind::Object || !v->obj_) return nullptr;
  JsonMember* items = v->obj_->items();
  const std::size_t n = v->obj_->size;
  const std::size_t i = LowerBound(items, n, key);
  if (i < n && items[i].Key() == key) return &items[i].value_;
  return nullptr;
}

const Json* Json::At(const Json* v, std::uint64_t index) noexcept {
  if (!v || v->kind_ != Kind::Array || !v->arr_ || index >= v->arr_->size) return &SharedNull();
  return &v->arr_->items()[index];
}

bool Json::Contains(const Json* v, std::string_view key) noexcept { return Member(v, key) != &SharedNull(); }

std::size_t Json::Size(const Json* v) noexcept {
  if (!v) return 0;
  if (v->kind_ == Kind::Array) return v->arr_ ? v->arr_->size : 0;
  if (v->kind_ == Kind::Object) return v->obj_ ? v->obj_->size : 0;
  return 0;
}

const Json* Json::ArrayOrEmpty(const Json* v) noexcept {
  return (v && v->kind_ == Kind::Array) ? v : &SharedEmptyArray();
}

const Json* Json::ObjectOrEmpty(const Json* v) noexcept {
  return (v && v->kind_ == Kind::Object) ? v : &SharedEmptyObject();
}

std::span<const Json> Json::Elements(const Json* v) noexcept {
  if (!v || v->kind_ != Kind::Array || !v->arr_) return {};
  return {v->arr_->items(), v->arr_->size};
}

std::span<Json> Json::Elements(Json* v) noexcept {
  if (!v || v->kind_ != Kind::Array || !v->arr_) return {};
  return {v->arr_->items(), v->arr_->size};
}

std::span<const JsonMember> Json::Members(const Json* v) noexcept {
  if (!v || v->kind_ != Kind::Object || !v->obj_) return {};
  return {v->obj_->items(), v->obj_->size};
}

std::span<JsonMember> Json::Members(Json* v) noexcept {
  if (!v || v->kind_ != Kind::Object || !v->obj_) return {};
  return {v->obj_->items(), v->obj_->size};
}

bool Json::BoolOr(const Json* v, bool fallback) noexcept {
  if (!v) return fallback;
  switch (v->kind_) {
    case Kind::Bool:
      return v->b_;
    case Kind::Int64:
      return v->i_ != 0;
    case Kind::UInt64:
      return v->u_ != 0;
    default:
      return fallback;
  }
}

std::int64_t Json::Int64Or(const Json* v, std::int64_t fallback) noexcept {
  if (!v) return fallback;
  switch (v->kind_) {
    case Kind::Bool:
      return v->b_ ? 1 : 0;
    case Kind::Int64:
      return v->i_;
    case Kind::UInt64:
      return v->u_ <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
                 ? static_cast<std::int64_t>(v->u_)
                 : fallback;
    case Kind::Double: {
      if (std::isnan(v->d_)) return fallback;
      const double r = RoundHalfAway(v->d_);
      if (r >= -9223372036854775808.0 && r < 9223372036854775808.0) return static_cast<std::int64_t>(r);
      return fallback;
    }
    default:
      return fallback;
  }
}

std::uint64_t Json::UInt64Or(const Json* v, std::uint64_t fallback) noexcept {
  if (!v) return fallback;
  switch (v->kind_) {
    case Kind::Bool:
      return v->b_ ? 1 : 0;
    case Kind::Int64:
      return v->i_ >= 0 ? static_cast<std::uint64_t>(v->i_) : fallback;
    case Kind::UInt64:
      return v->u_;
    case Kind::Double: {
      const double d = v->d_;
      if (std::isnan(d) || d < 0 || !(d < 18446744073709551616.0)) return fallback;
      const double r = RoundHalfAway(d);
      if (!(r < 18446744073709551616.0)) return fallback;
      return static_cast<std::uint64_t>(r);
    }
    default:
      return fallback;
  }
}

double Json::DoubleOr(const Json* v, double fallback) noexcept {
  if (!v) return fallback;
  switch (v->kind_) {
    case Kind::Bool:
      return v->b_ ? 1.0 : 0.0;
    case Kind::Int64:
      return static_cast<double>(v->i_);
    case Kind::UInt64:
      return static_cast<double>(v->u_);
    case Kind::Double:
      return v->d_;
    default:
      return fallback;
  }
}

std::string Json::StringOr(const Json* v, std::string fallback) {
  if (!v || v->kind_ != Kind::String) return fallback;
  return std::string(StringView(v));
}

std::u16string Json::WideStringOr(const Json* v, std::u16string fallback) {
  if (!v || v->kind_ != Kind::String) return fallback;
  return qz::Utf8ToWide(StringView(v));
}

// ---------------------------------------------------------------- building

void Json::BecomeObject() noexcept {
  if (kind_ == Kind::Object) return;
  if (kind_ >= Kind::String) Release();
  Clear();
  kind_ = Kind::Object;
}

void Json::BecomeArray() noexcept {
  if (kind_ == Kind::Array) return;
  if (kind_ >= Kind::String) Release();
  Clear();
  kind_ = Kind::Array;
}

Json& Json::Set(std::string_view key, Json member) {
  BecomeObject();
  if (obj_) {
    // A key that lives inside this object's own block would move while the
    // members shift: take a copy first.
    const char* block = reinterpret_cast<const char*>(obj_);
    if (key.data() >= block && key.data() < block + ObjectBlockBytes(obj_->capacity)) {
      const std::string copy(key);
      return Set(std::string_view(copy), std::move(member));
    }
  }
  std::size_t n = obj_ ? obj_->size : 0;
  std::size_t i = n;
  // Appending in key order (what builders and the reader usually do) skips
  // the search.
  const SearchKey search(key);
  if (n == 0 || search.Below(obj_->items()[n - 1])) {
    i = n;
  } else {
    i = LowerBound(obj_->items(), n, search);
    if (i < n && obj_->items()[i].Key() == key) {
      obj_->items()[i].value_ = std::move(member);
      return *this;
    }
  }
  if (!obj_ || n == obj_->capacity) {
    const std::size_t cap = n < 8 ? 8 : n + n / 2;
    auto* rep = static_cast<JsonObjectRep*>(
        ReallocateBlock(obj_, obj_ ? ObjectBlockBytes(obj_->capacity) : 0, ObjectBlockBytes(cap)));
    if (!obj_) rep->size = 0;
    rep->capacity = cap;
    obj_ = rep;
  }
  JsonMember* items = obj_->items();
  if (i < n) std::memmove(static_cast<void*>(items + i + 1), items + i, (n - i) * sizeof(JsonMember));
  std::memset(static_cast<void*>(items + i), 0, sizeof(JsonMember));
  items[i].key_.kind_ = Kind::String;
  items[i].key_.AssignString(key.data(), key.size());
  new (&items[i].value_) Json(std::move(member));
  obj_->size = n + 1;
  return *this;
}

Json& Json::PushBack(Json element) {
  BecomeArray();
  const std::size_t n = arr_ ? arr_->size : 0;
  if (!arr_ || n == arr_->capacity) {
    const std::size_t cap = n < 8 ? 8 : n + n / 2;
    auto* rep = static_cast<JsonArrayRep*>(
        ReallocateBlock(arr_, arr_ ? ArrayBlockBytes(arr_->capacity) : 0, ArrayBlockBytes(cap)));
    if (!arr_) rep->size = 0;
    rep->capacity = cap;
    arr_ = rep;
  }
  new (&arr_->items()[n]) Json(std::move(element));
  arr_->size = n + 1;
  return *this;
}

// ---------------------------------------------------------------- equality

bool operator==(const Json& a, const Json& b) noexcept {
  if (a.kind_ != b.kind_) return false;
  switch (a.kind_) {
    case Json::Kind::Null:
      return true;
    case Json::Kind::Bool:
      return a.b_ == b.b_;
    case Json::Kind::Int64:
      return a.i_ == b.i_;
    case Json::Kind::UInt64:
      return a.u_ == b.u_;
    case Json::Kind::Double:
      return a.d_ == b.d_;
    case Json::Kind::String:
      return Json::StringView(&a) == Json::StringView(&b);
    case Json::Kind::Array: {
      auto x = Json::Elements(&a);
      auto y = Json::Elements(&b);
      if (x.size() != y.size()) return false;
      for (std::size_t i = 0; i < x.size(); ++i)
        if (!(x[i] == y[i])) return false;
      return true;
    }
    case Json::Kind::Object: {
      auto x = Json::Members(&a);
      auto y = Json::Members(&b);
      if (x.size() != y.size()) return false;
      for (std::size_t i = 0; i < x.size(); ++i)
        if (x[i].Key() != y[i].Key() || !(x[i].Value() == y[i].Value())) return false;
      return true;
    }
  }
  return false;
}

}  // namespace qz::platform
