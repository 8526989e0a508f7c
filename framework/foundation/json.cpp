#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <limits>
#include <mutex>
#include <new>

#include "foundation/check.h"
#include "foundation/json_internal.h"
#include "foundation/json_writer.h"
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
  d_ = JsonFloatAsDouble(v);
}

double JsonFloatAsDouble(float v) noexcept {
  if (!std::isfinite(v)) return v;
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  double d = v;
  std::from_chars(buf, r.ptr, d);
  return d;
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
  if (wide.size() <= 32 && !json_detail::HasSurrogate(wide)) {
    char buffer[32 * 3];
    AssignString(buffer, json_detail::BmpToUtf8(wide, buffer));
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
      other.Order();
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

// ---- The unordered tail of an object.
//
// Members [size - unordered, size) are the tail: appended by Set as they
// came, unchecked, so a key may occur there more than once and also in the
// ordered head; the latest set of a key is the one that counts. Merging
// sorts the tail, keeps the latest member of each key (replacing the head's
// value where the head has the key) and merges the two. Set merges once the
// tail is as long as the head, so the ordered part at least doubles between
// merges and building costs O(n log n) in any order; a read merges whatever
// tail is left before it looks.

// A member set out of order is shifted into place while this few members
// follow it; a longer shift would make building quadratic.
constexpr std::size_t kMaxShift = 32;

bool KeyBelow(const JsonMember& a, const JsonMember& b) noexcept { return CompareKeyBytes(a.Key(), b.Key()) < 0; }

// Moves the member's bytes to `to` (a value never points into itself).
void Relocate(JsonMember* from, JsonMember* to) noexcept {
  if (from != to) std::memcpy(static_cast<void*>(to), static_cast<const void*>(from), sizeof(JsonMember));
}

// The first 16 bytes of a member's key, zero-padded, as two big-endian
// words: where they differ they order two keys as their bytes do. A short
// key is read from its inline bytes (the length and kind bytes masked off),
// a long one from its block, which holds at least 16 bytes (text and NUL).
struct KeyPrefix {
  std::uint64_t high;
  std::uint64_t low;
};

KeyPrefix PrefixOf(const JsonMember& member) noexcept {
  const auto* raw = reinterpret_cast<const unsigned char*>(&member);
  const bool isLong = raw[14] == 0xFF;  // the key's inline length byte holds Json::kLongMark
  const unsigned char* text = raw;
  if (isLong) {
    std::uintptr_t block;
    std::memcpy(&block, raw, sizeof block);
    text = reinterpret_cast<const unsigned char*>(block + offsetof(JsonStringRep, data));
  }
  std::uint64_t high, low;
  std::memcpy(&high, text, 8);
  std::memcpy(&low, text + 8, 8);
  low = __builtin_bswap64(low) & (isLong ? ~std::uint64_t{0} : ~std::uint64_t{0xFFFF});
  return {__builtin_bswap64(high), low};
}

// Keeps the latest of each key among `count` members in key order (equal
// keys together, the latest set last), moving its value over the head's
// member of that key where the head has one; the others are destroyed.
// Answers how many are kept, packed at the front.
std::size_t KeepLatest(JsonMember* sorted, std::size_t count, JsonMember* head, std::size_t headSize) noexcept {
  std::size_t kept = 0;
  std::size_t h = headSize ? LowerBound(head, headSize, sorted[0].Key()) : 0;
  for (std::size_t t = 0; t < count; ++t) {
    const std::string_view key = sorted[t].Key();
    const bool superseded = t + 1 < count && sorted[t + 1].Key() == key;
    if (!superseded) {
      while (h < headSize && KeyBelow(head[h], sorted[t])) ++h;
      if (h < headSize && head[h].Key() == key) {
        head[h].Value() = std::move(sorted[t].Value());
      } else {
        Relocate(&sorted[t], &sorted[kept++]);
        continue;
      }
    }
    sorted[t].~JsonMember();
  }
  return kept;
}

// One tail member in the sort: its key prefix and where it was set.
struct TailSlot {
  KeyPrefix prefix;
  std::size_t index;
};

// Orders the `size` members of which the last `unordered` are the tail and
// answers how many members are left.
std::size_t MergeTail(JsonMember* items, std::size_t size, std::size_t unordered) noexcept {
  const std::size_t head = size - unordered;
  JsonMember* tail = items + head;
  // The tail is sorted as slots and gathered into a buffer, then merged back
  // from the end: members move as bytes. Without memory for the buffer the
  // standard stable sort and merge work in place instead (moves of members
  // never throw), so this cannot fail.
  void* buffer = ::operator new(unordered*(sizeof(JsonMember) + sizeof(TailSlot)), std::nothrow);
  if (!buffer) {
    std::stable_sort(tail, tail + unordered, KeyBelow);
    const std::size_t kept = KeepLatest(tail, unordered, items, head);
    if (head != 0 && kept != 0 && !KeyBelow(items[head - 1], tail[0])) {
      std::inplace_merge(items, tail, tail + kept, KeyBelow);
    }
    return head + kept;
  }
  auto* sorted = static_cast<JsonMember*>(buffer);
  auto* slots = reinterpret_cast<TailSlot*>(sorted + unordered);
  for (std::size_t t = 0; t < unordered; ++t) slots[t] = TailSlot{PrefixOf(tail[t]), t};
  std::sort(slots, slots + unordered, [tail](const TailSlot& a, const TailSlot& b) {
    if (a.prefix.high != b.prefix.high) return a.prefix.high < b.prefix.high;
    if (a.prefix.low != b.prefix.low) return a.prefix.low < b.prefix.low;
    const int order = CompareKeyBytes(tail[a.index].Key(), tail[b.index].Key());
    return order != 0 ? order < 0 : a.index < b.index;  // equal keys stay in the order they were set
  });
  for (std::size_t t = 0; t < unordered; ++t) Relocate(&tail[slots[t].index], &sorted[t]);
  const std::size_t kept = KeepLatest(sorted, unordered, items, head);
  // Backwards, so that no head member is overwritten before it moved.
  std::size_t h = head;
  std::size_t t = kept;
  for (std::size_t out = head + kept; t > 0; --out) {
    if (h > 0 && KeyBelow(sorted[t - 1], items[h - 1])) {
      Relocate(&items[--h], &items[out - 1]);
    } else {
      Relocate(&sorted[--t], &items[out - 1]);
    }
  }
  ::operator delete(buffer);
  return head + kept;
}

// Serialises the readers that find one object's tail unmerged; objects share
// a few locks by address.
std::mutex gOrderLocks[16];

std::atomic_ref<std::uint32_t> UnorderedCount(std::uint32_t& count) noexcept {
  return std::atomic_ref<std::uint32_t>(count);
}

}  // namespace

void Json::Order() const noexcept {
  if (kind_ == Kind::Object && UnorderedCount(unordered_).load(std::memory_order_acquire) != 0) OrderSlow();
}

void Json::OrderSlow() const noexcept {
  std::lock_guard<std::mutex> lock(gOrderLocks[(reinterpret_cast<std::uintptr_t>(this) >> 4) % std::size(gOrderLocks)]);
  const std::uint32_t unordered = UnorderedCount(unordered_).load(std::memory_order_relaxed);
  if (unordered == 0) return;  // another reader merged it
  obj_->size = MergeTail(obj_->items(), obj_->size, unordered);
  UnorderedCount(unordered_).store(0, std::memory_order_release);
}

const Json* Json::Member(const Json* v, std::string_view key) noexcept {
  if (!v || v->kind_ != Kind::Object || !v->obj_) return &SharedNull();
  v->Order();
  const JsonMember* items = v->obj_->items();
  const std::size_t n = v->obj_->size;
  const std::size_t i = LowerBound(items, n, key);
  if (i < n && items[i].Key() == key) return &items[i].value_;
  return &SharedNull();
}

Json* Json::FindMutable(Json* v, std::string_view key) noexcept {
  if (!v || v->kind_ != Kind::Object || !v->obj_) return nullptr;
  v->Order();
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
  if (v->kind_ != Kind::Object || !v->obj_) return 0;
  v->Order();  // the tail may hold a key more than once
  return v->obj_->size;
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
  v->Order();
  return {v->obj_->items(), v->obj_->size};
}

std::span<JsonMember> Json::Members(Json* v) noexcept {
  if (!v || v->kind_ != Kind::Object || !v->obj_) return {};
  v->Order();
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
  const std::size_t n = obj_ ? obj_->size : 0;
  std::size_t unordered = UnorderedCount(unordered_).load(std::memory_order_relaxed);
  std::size_t i = n;  // where the new member goes
  if (unordered != 0) {
    ++unordered;  // joins the tail unchecked
  } else if (n != 0) {
    // Appending in key order (what builders and the reader usually do) skips
    // the search.
    const SearchKey search(key);
    if (!search.Below(obj_->items()[n - 1])) {
      i = LowerBound(obj_->items(), n, search);
      if (obj_->items()[i].Key() == key) {
        obj_->items()[i].value_ = std::move(member);
        return *this;
      }
      if (n - i > kMaxShift) {
        i = n;  // too far in: the new member starts a tail
        unordered = 1;
      }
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
  if (unordered != 0 && unordered >= n + 1 - unordered) {
    obj_->size = MergeTail(items, n + 1, unordered);
    unordered = 0;
  }
  QZ_ASSERT(unordered <= std::numeric_limits<std::uint32_t>::max(), "a tail merges long before it is this long");
  UnorderedCount(unordered_).store(static_cast<std::uint32_t>(unordered), std::memory_order_relaxed);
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
  QZ_UNREACHABLE();  // a value only ever holds one of the kinds above
}

}  // namespace qz::platform
