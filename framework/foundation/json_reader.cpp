// Strict JSON text reader: UTF-8 in, Json out, first error with its byte offset.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "foundation/hash.h"
#include "foundation/json_internal.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qz::platform {

using json_detail::AllocateBlock;
using json_detail::ArrayBlockBytes;
using json_detail::ObjectBlockBytes;

namespace {

constexpr std::size_t kMaxDepth = 100;
constexpr std::size_t kCancelStride = 4096;
constexpr std::size_t kRunLength = 4096;
constexpr std::uint64_t kMaxStringCapacity = (std::uint64_t{1} << 63) - 1;

inline bool IsSpace(unsigned char c) noexcept { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
inline bool IsDigit(unsigned char c) noexcept { return c >= '0' && c <= '9'; }

// The value of eight ASCII digits (or zero bytes, read as 0) in a
// little-endian word, first character most significant.
inline std::uint64_t EightDigitsValue(std::uint64_t v) noexcept {
  v = (v & 0x0F0F0F0F0F0F0F0Full) * 2561 >> 8;
  v = (v & 0x00FF00FF00FF00FFull) * 6553601 >> 16;
  return (v & 0x0000FFFF0000FFFFull) * 42949672960001ull >> 32;
}

// The number of ASCII digits (0-8) at the start of a little-endian word.
// Bytes after the first non-digit may be anything.
inline std::size_t LeadingDigitCount(std::uint64_t w) noexcept {
  const std::uint64_t x = (w & 0xF0F0F0F0F0F0F0F0ull) | (((w + 0x0606060606060606ull) & 0xF0F0F0F0F0F0F0F0ull) >> 4);
  const std::uint64_t y = x ^ 0x3333333333333333ull;  // zero bytes are digits
  const std::uint64_t nonZero = (((y & 0x7F7F7F7F7F7F7F7Full) + 0x7F7F7F7F7F7F7F7Full) | y) & 0x8080808080808080ull;
  return nonZero ? static_cast<std::size_t>(__builtin_ctzll(nonZero)) >> 3 : 8;
}

// Appends the digits at p[pos...] to `mantissa` while it holds fewer than
// 19 of them (so it cannot overflow); returns how many it took.
inline std::size_t TakeDigits(const char* p, std::size_t n, std::size_t pos, std::uint64_t& mantissa,
                              int& digits) noexcept {
  static constexpr std::uint64_t kScale[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
  const std::size_t first = pos;
  while (digits < 19 && n - pos >= 8) {
    std::uint64_t w;
    std::memcpy(&w, p + pos, 8);
    std::size_t k = LeadingDigitCount(w);
    const std::size_t room = static_cast<std::size_t>(19 - digits);
    if (k > room) k = room;
    if (k == 0) return pos - first;
    // The k digits become the low end of an eight-digit number with zeros
    // (value 0) in front.
    mantissa = mantissa * kScale[k] + EightDigitsValue(w << (8 * (8 - k)));
    digits += static_cast<int>(k);
    pos += k;
    if (k < 8) return pos - first;
  }
  while (digits < 19 && pos < n && IsDigit(static_cast<unsigned char>(p[pos]))) {
    mantissa = mantissa * 10 + static_cast<std::uint64_t>(p[pos] - '0');
    ++digits;
    ++pos;
  }
  return pos - first;
}

#if (defined(__x86_64__) || defined(__i386__)) && __LDBL_MANT_DIG__ == 64
#define QZ_JSON_EXTENDED_FAST_PATH 1
// mantissa x 10^exponent10 correctly rounded to a double, for a mantissa of
// up to 64 bits and |exponent10| <= 27, through the 64-bit significand of
// the x87 long double: the mantissa and the power of ten (5^27 < 2^64) are
// exact there, so one operation rounds once to 64 bits. Rounding that again
// to 53 bits gives the correctly rounded double unless the first rounding
// landed exactly on a halfway point between two doubles (low 11 bits
// 10000000000); false then, and the caller converts the text exactly.
// Whether long double arithmetic really carries 64 significant bits here
// (an emulator such as valgrind computes it with 53); checked once at run time.
bool ExtendedPrecisionAvailable() noexcept {
  static const bool available = [] {
    volatile long double one = 1.0L;
    volatile long double tiny = 0x1p-63L;
    return one + tiny != one;
  }();
  return available;
}

inline bool ExtendedToDouble(std::uint64_t mantissa, std::int64_t exponent10, double& out) noexcept {
  if (!ExtendedPrecisionAvailable()) return false;
  static constexpr long double kPow10[] = {1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,  1e7L,  1e8L,  1e9L,
                                           1e10L, 1e11L, 1e12L, 1e13L, 1e14L, 1e15L, 1e16L, 1e17L, 1e18L, 1e19L,
                                           1e20L, 1e21L, 1e22L, 1e23L, 1e24L, 1e25L, 1e26L, 1e27L};
  long double r = static_cast<long double>(mantissa);
  r = exponent10 < 0 ? r / kPow10[-exponent10] : r * kPow10[exponent10];
  std::uint64_t significand;
  std::memcpy(&significand, &r, sizeof significand);
  if ((significand & 0x7FF) == 0x400) return false;
  out = static_cast<double>(r);
  return true;
}
#else
#define QZ_JSON_EXTENDED_FAST_PATH 0
#endif

inline int HexValue(unsigned char c) noexcept {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Offset of the first quotation mark or backslash in [p, p + n), or n.
inline std::size_t FindQuoteOrBackslash(const char* p, std::size_t n) noexcept {
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i slash = _mm_set1_epi8('\\');
  for (; i + 16 <= n; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    const int mask = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, slash)));
    if (mask) return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
  }
#endif
  for (; i < n; ++i)
    if (p[i] == '"' || p[i] == '\\') return i;
  return n;
}

void AppendUtf8(std::string& out, std::uint32_t c) {
  char buf[4];
  std::size_t len;
  if (c < 0x80) {
    buf[0] = static_cast<char>(c);
    len = 1;
  } else if (c < 0x800) {
    buf[0] = static_cast<char>(0xC0 | (c >> 6));
    buf[1] = static_cast<char>(0x80 | (c & 0x3F));
    len = 2;
  } else if (c < 0x10000) {
    buf[0] = static_cast<char>(0xE0 | (c >> 12));
    buf[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    buf[2] = static_cast<char>(0x80 | (c & 0x3F));
    len = 3;
  } else {
    buf[0] = static_cast<char>(0xF0 | (c >> 18));
    buf[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    buf[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    buf[3] = static_cast<char>(0x80 | (c & 0x3F));
    len = 4;
  }
  out.append(buf, len);
}

// A growable stack of trivially relocatable values (Json, JsonMember): they
// hold no pointer into themselves, so growth is a realloc.
template <class T>
class RelocStack {
 public:
  RelocStack() = default;
  RelocStack(const RelocStack&) = delete;
  RelocStack& operator=(const RelocStack&) = delete;
  ~RelocStack() {
    for (std::size_t i = 0; i < size_; ++i) data_[i].~T();
    std::free(data_);
  }
  std::size_t size() const noexcept { return size_; }
  T* at(std::size_t i) noexcept { return data_ + i; }
  // Takes the bytes of `value` and leaves it empty.
  void PushTake(T& value) {
    if (size_ == cap_) Grow();
    std::memcpy(static_cast<void*>(data_ + size_), &value, sizeof(T));
    std::memset(static_cast<void*>(&value), 0, sizeof(T));
    ++size_;
  }
  // A new null entry on top.
  T* PushNull() {
    if (size_ == cap_) Grow();
    T* slot = data_ + size_++;
    std::memset(static_cast<void*>(slot), 0, sizeof(T));
    return slot;
  }
  // Forgets the top entries after their bytes were moved elsewhere.
  void DropMoved(std::size_t newSize) noexcept { size_ = newSize; }
  void DestroyFrom(std::size_t newSize) noexcept {
    for (std::size_t i = newSize; i < size_; ++i) data_[i].~T();
    size_ = newSize;
  }
  // Empties the stack and gives back a buffer grown beyond `maxKept` entries.
  void Reset(std::size_t maxKept) noexcept {
    DestroyFrom(0);
    if (cap_ > maxKept) {
      std::free(data_);
      data_ = nullptr;
      cap_ = 0;
    }
  }

 private:
  void Grow() {
    const std::size_t cap = cap_ < 64 ? 64 : cap_ * 2;
    void* grown = std::realloc(static_cast<void*>(data_), cap * sizeof(T));
    if (!grown) throw std::bad_alloc();
    data_ = static_cast<T*>(grown);
    cap_ = cap;
  }
  T* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t cap_ = 0;
};

// Working stacks of a read, kept per thread between reads so a steady stream
// of documents does not grow them again each time.
// The key order of a small object: its keys (a short key as its 16 stored
// bytes, a long one as a copy) and the permutation that sorts them. Documents
// repeat one layout in every element of a list, so a hit replaces a sort by
// a comparison of the keys.
constexpr std::size_t kLayoutMaxMembers = 32;
constexpr std::size_t kLayoutSlots = 64;
struct ObjectLayout {
  std::uint8_t count = 0;
  std::uint8_t order[kLayoutMaxMembers];
  std::uint64_t keys[kLayoutMaxMembers][2];  // all zero for a long key (a short one has its kind byte)
  std::string longKeys[kLayoutMaxMembers];
};

struct ReaderScratch {
  RelocStack<Json> values;
  RelocStack<JsonMember> members;
  std::string text;
  ObjectLayout layouts[kLayoutSlots];
  bool busy = false;
};

}  // namespace

class JsonReader {
 public:
  JsonReader(std::string_view text, const Json::CancelFn& cancel, const Json::AdmitFn& admit, bool rejectDup,
             ReaderScratch& scratch)
      : p_(text.data()),
        n_(text.size()),
        cancel_(cancel ? &cancel : nullptr),
        admit_(admit ? &admit : nullptr),
        rejectDup_(rejectDup),
        values_(scratch.values),
        members_(scratch.members),
        scratch_(scratch.text),
        layouts_(scratch.layouts) {
    if (!cancel_) nextCheck_ = SIZE_MAX;
  }

  bool Run(Json& out) {
    if (Canceled()) return false;
    if (!SkipSpace()) return false;
    if (!ReadValue(0, out)) return false;
    if (!SkipSpace()) return false;
    if (pos_ != n_) return Fail("trailing content");
    return true;
  }

  const char* message() const noexcept { return message_; }
  ErrorCode errorCode() const noexcept { return code_; }
  std::size_t errorOffset() const noexcept { return errorPos_; }

 private:
  using Kind = Json::Kind;

  // Keeps the first failure: its sentence, its code and where it happened.
  bool Fail(const char* message, ErrorCode code = ErrorCode::Malformed) {
    if (!message_) {
      message_ = message;
      code_ = code;
      errorPos_ = pos_;
    }
    return false;
  }

  // True when the read must stop. The callback runs at most once per 4096
  // bytes of progress; once it said stop, every later check says so too.
  bool Canceled() {
    if (canceled_) return true;
    if (pos_ < nextCheck_) return false;
    nextCheck_ = pos_ + kCancelStride;
    if ((*cancel_)()) {
      canceled_ = true;
      nextCheck_ = 0;
      Fail("canceled", ErrorCode::Canceled);
      return true;
    }
    return false;
  }

  bool Admit(std::uint64_t bytes) {
    if ((*admit_)(bytes)) return true;
    return Fail("storage admission refused", ErrorCode::TooLarge);
  }

  // False only when canceled. The cancellation check runs at most once per
  // 4096 bytes, so the common short run of indentation is one vector test.
  bool SkipSpace() {
    if (pos_ < n_ && !IsSpace(static_cast<unsigned char>(p_[pos_]))) [[likely]]
      return !canceled_;
    return SkipSpaceRun();
  }

  [[gnu::noinline]] bool SkipSpaceRun() {
    for (;;) {
      if (pos_ >= n_ || !IsSpace(static_cast<unsigned char>(p_[pos_]))) return !canceled_;
      if (pos_ >= nextCheck_ && Canceled()) return false;
      std::size_t limit = nextCheck_ < n_ ? nextCheck_ : n_;
      if (limit <= pos_) limit = pos_ + 1;
#if defined(__SSE2__)
      while (pos_ + 16 <= limit) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p_ + pos_));
        const __m128i ws =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(' ')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\n'))),
                         _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\r')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\t'))));
        const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(ws)) ^ 0xFFFFu;
        if (mask) {
          pos_ += static_cast<std::size_t>(__builtin_ctz(mask));
          return !canceled_;
        }
        pos_ += 16;
      }
#endif
      while (pos_ < limit && IsSpace(static_cast<unsigned char>(p_[pos_]))) ++pos_;
    }
  }

  bool ReadValue(std::size_t depth, Json& out) {
    if (Canceled()) return false;
    if (depth > kMaxDepth) return Fail("nesting too deep", ErrorCode::TooLarge);
    if (pos_ >= n_) return Fail("unexpected end of input");
    switch (p_[pos_]) {
      case '"':
        return ReadString(out);
      case '[':
        return ReadArray(depth, out);
      case '{':
        return ReadObject(depth, out);
      case 'n':
        return ReadLiteral("null", 4, "expected null", out, Kind::Null, false);
      case 't':
        return ReadLiteral("true", 4, "expected true", out, Kind::Bool, true);
      case 'f':
        return ReadLiteral("false", 5, "expected false", out, Kind::Bool, false);
      default:
        return ReadNumber(out);
    }
  }

  bool ReadLiteral(const char* word, std::size_t len, const char* message, Json& out, Kind kind, bool value) {
    if (n_ - pos_ < len || std::memcmp(p_ + pos_, word, len) != 0) return Fail(message);
    pos_ += len;
    out.kind_ = kind;
    out.b_ = value;
    return true;
  }

  // ------------------------------------------------------------ arrays

  bool ReadArray(std::size_t depth, Json& out) {
    ++pos_;
    if (!SkipSpace()) return false;
    if (pos_ < n_ && p_[pos_] == ']') {
      ++pos_;
      out.kind_ = Kind::Array;
      return true;
    }
    if (Canceled()) return false;
    const std::size_t mark = values_.size();
    std::uint64_t capacity = 0;  // of the buffer the admission steps account for
    for (;;) {
      if (!SkipSpace()) return Abandon(mark);
      if (!ReadElement(depth + 1)) return Abandon(mark);
      if (admit_ && !AdmitElement(values_.size() - 1 - mark, capacity)) return Abandon(mark);
      if (!SkipSpace()) return Abandon(mark);
      if (pos_ >= n_) {
        Fail("unterminated array");
        return Abandon(mark);
      }
      const char c = p_[pos_];
      if (c == ',') {
        ++pos_;
        if (Canceled()) return Abandon(mark);
        continue;
      }
      if (c == ']') {
        ++pos_;
        break;
      }
      Fail("expected , or ] in array");
      return Abandon(mark);
    }
    const std::size_t count = values_.size() - mark;
    auto* rep = static_cast<JsonArrayRep*>(AllocateBlock(ArrayBlockBytes(count)));
    rep->size = count;
    rep->capacity = count;
    std::memcpy(static_cast<void*>(rep->items()), values_.at(mark), count * sizeof(Json));
    values_.DropMoved(mark);
    out.kind_ = Kind::Array;
    out.arr_ = rep;
    return true;
  }

  // Reads one array element onto the value stack. Numbers and strings are
  // read straight into their slot (they cannot grow the stack meanwhile);
  // containers go through a local value.
  bool ReadElement(std::size_t depth) {
    if (depth <= kMaxDepth && pos_ < n_ && pos_ < nextCheck_) {
      const char c = p_[pos_];
      if (c == '"') return ReadString(*values_.PushNull());
      if (c == '-' || (c >= '0' && c <= '9')) return ReadNumber(*values_.PushNull());
    }
    Json element;
    if (!ReadValue(depth, element)) return false;
    values_.PushTake(element);
    return true;
  }

  // An object member's value: strings and numbers directly, the rest through
  // the general dispatch.
  bool ReadMemberValue(std::size_t depth, Json& out) {
    if (depth <= kMaxDepth && pos_ < n_ && pos_ < nextCheck_) {
      const char c = p_[pos_];
      if (c == '"') return ReadString(out);
      if (c == '-' || (c >= '0' && c <= '9')) return ReadNumber(out);
    }
    return ReadValue(depth, out);
  }

  // Admission for the element just appended as number `count` (from 0): the
  // buffer growth it may cause, then the element itself.
  bool AdmitElement(std::uint64_t count, std::uint64_t& capacity) {
    if (count == capacity) {
      const std::uint64_t grown = count + count / 2;
      const std::uint64_t next = grown > count + 1 ? grown : count + 1;
      if (next > UINT64_MAX / 72) return Fail("storage request too large", ErrorCode::TooLarge);
      if (!Admit(next * 72)) return false;
      capacity = next;
    }
    return Admit(32);
  }

  bool Abandon(std::size_t mark) {
    values_.DestroyFrom(mark);
    return false;
  }

  // ------------------------------------------------------------ objects

  bool ReadObject(std::size_t depth, Json& out) {
    ++pos_;
    if (admit_ && !Admit(64)) return false;
    if (!SkipSpace()) return false;
    if (pos_ < n_ && p_[pos_] == '}') {
      ++pos_;
      out.kind_ = Kind::Object;
      return true;
    }
    if (Canceled()) return false;
    const std::size_t mark = members_.size();
    std::optional<std::unordered_set<std::string>> seen;
    if (rejectDup_) seen.emplace();
    for (;;) {
      if (!SkipSpace()) return AbandonMembers(mark);
      if (pos_ >= n_ || p_[pos_] != '"') {
        Fail("expected a quoted key");
        return AbandonMembers(mark);
      }
      JsonMember member;
      if (!ReadString(member.key_)) return AbandonMembers(mark);
      if (seen && !seen->emplace(Json::StringView(&member.key_)).second) {
        Fail("duplicate object key");
        return AbandonMembers(mark);
      }
      if (!SkipSpace()) return AbandonMembers(mark);
      if (pos_ >= n_ || p_[pos_] != ':') {
        Fail("expected : after key");
        return AbandonMembers(mark);
      }
      ++pos_;
      if (!SkipSpace()) return AbandonMembers(mark);
      if (!ReadMemberValue(depth + 1, member.value_)) return AbandonMembers(mark);
      if (admit_ && !Admit(136)) return AbandonMembers(mark);
      members_.PushTake(member);
      if (!SkipSpace()) return AbandonMembers(mark);
      if (pos_ >= n_) {
        Fail("unterminated object");
        return AbandonMembers(mark);
      }
      const char c = p_[pos_];
      if (c == ',') {
        ++pos_;
        if (Canceled()) return AbandonMembers(mark);
        continue;
      }
      if (c == '}') {
        ++pos_;
        break;
      }
      Fail("expected , or } in object");
      return AbandonMembers(mark);
    }
    std::size_t count = members_.size() - mark;
    JsonMember* m = members_.at(mark);
    if (!SortByKnownLayout(m, count)) count = SortAndDeduplicate(m, count);
    auto* rep = static_cast<JsonObjectRep*>(AllocateBlock(ObjectBlockBytes(count)));
    rep->size = count;
    rep->capacity = count;
    std::memcpy(static_cast<void*>(rep->items()), m, count * sizeof(JsonMember));
    members_.DropMoved(mark);
    out.kind_ = Kind::Object;
    out.obj_ = rep;
    return true;
  }

  bool AbandonMembers(std::size_t mark) {
    members_.DestroyFrom(mark);
    return false;
  }

  // Byte order of two keys. Short keys live inline, zero-padded, so two of
  // them compare as two big-endian words and then by length.
  static int KeyCompare(const JsonMember& x, const JsonMember& y) noexcept {
    const Json& a = x.key_;
    const Json& b = y.key_;
    if (a.inlineLen_ != Json::kLongMark && b.inlineLen_ != Json::kLongMark) {
      std::uint64_t a0, a1, b0, b1;
      std::memcpy(&a0, a.inline_, 8);
      std::memcpy(&b0, b.inline_, 8);
      if (a0 != b0) return __builtin_bswap64(a0) < __builtin_bswap64(b0) ? -1 : 1;
      std::memcpy(&a1, a.inline_ + 8, 8);
      std::memcpy(&b1, b.inline_ + 8, 8);
      a1 = __builtin_bswap64(a1) & ~std::uint64_t{0xFFFF};
      b1 = __builtin_bswap64(b1) & ~std::uint64_t{0xFFFF};
      if (a1 != b1) return a1 < b1 ? -1 : 1;
      return a.inlineLen_ == b.inlineLen_ ? 0 : (a.inlineLen_ < b.inlineLen_ ? -1 : 1);
    }
    const int c = x.Key().compare(y.Key());
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
  }

  // Sorts a small object of distinct keys through the layout cache. False
  // when the object does not qualify (it is then sorted the general way).
  bool SortByKnownLayout(JsonMember* m, std::size_t n) {
    if (n < 2 || n > kLayoutMaxMembers) return false;
    std::uint64_t keys[kLayoutMaxMembers][2];
    std::uint64_t h = n;
    bool sorted = true;
    for (std::size_t i = 0; i < n; ++i) {
      const Json& key = m[i].key_;
      if (key.inlineLen_ != Json::kLongMark) {
        std::memcpy(keys[i], &key, 16);
        h = Fnv1a64Step(h, keys[i][0]);
      } else {
        keys[i][0] = keys[i][1] = 0;
        std::uint64_t head;
        std::memcpy(&head, key.str_->data, 8);
        h = Fnv1a64Step(h, head ^ key.str_->size);
      }
      if (i && sorted && KeyCompare(m[i - 1], m[i]) >= 0) sorted = false;
    }
    if (sorted) return true;
    ObjectLayout& slot = layouts_[(h ^ (h >> 29)) % kLayoutSlots];
    bool hit = slot.count == n;
    for (std::size_t i = 0; hit && i < n; ++i) {
      hit = slot.keys[i][0] == keys[i][0] && slot.keys[i][1] == keys[i][1] &&
            (keys[i][1] != 0 || slot.longKeys[i] == m[i].Key());
    }
    if (!hit) {
      std::uint8_t order[kLayoutMaxMembers];
      for (std::size_t i = 0; i < n; ++i) order[i] = static_cast<std::uint8_t>(i);
      for (std::size_t i = 1; i < n; ++i) {  // insertion sort of the indexes
        const std::uint8_t current = order[i];
        std::size_t j = i;
        while (j > 0 && KeyCompare(m[order[j - 1]], m[current]) > 0) {
          order[j] = order[j - 1];
          --j;
        }
        order[j] = current;
      }
      for (std::size_t i = 1; i < n; ++i)
        if (KeyCompare(m[order[i - 1]], m[order[i]]) == 0) return false;  // duplicates: the general way
      slot.count = static_cast<std::uint8_t>(n);
      std::memcpy(slot.order, order, n);
      std::memcpy(slot.keys, keys, n * sizeof keys[0]);
      for (std::size_t i = 0; i < n; ++i) {
        if (keys[i][1] == 0)
          slot.longKeys[i].assign(m[i].Key());
        else
          slot.longKeys[i].clear();
      }
    }
    alignas(JsonMember) unsigned char sortedBytes[kLayoutMaxMembers * sizeof(JsonMember)];
    for (std::size_t i = 0; i < n; ++i)
      std::memcpy(sortedBytes + i * sizeof(JsonMember), static_cast<const void*>(m + slot.order[i]),
                  sizeof(JsonMember));
    std::memcpy(static_cast<void*>(m), sortedBytes, n * sizeof(JsonMember));
    return true;
  }

  // Sorts members by key bytes, keeping the text order among equal keys, then
  // keeps only the last of each run of equal keys. Returns the new count.
  static std::size_t SortAndDeduplicate(JsonMember* m, std::size_t n) {
    bool sorted = true;
    for (std::size_t i = 1; i < n; ++i) {
      if (KeyCompare(m[i - 1], m[i]) >= 0) {
        sorted = false;
        break;
      }
    }
    if (sorted) return n;
    if (n > 32) {
      // Sort an index, then relocate the members once by their bytes.
      std::vector<std::size_t> order(n);
      for (std::size_t i = 0; i < n; ++i) order[i] = i;
      std::stable_sort(order.begin(), order.end(),
                       [m](std::size_t a, std::size_t b) { return KeyCompare(m[a], m[b]) < 0; });
      std::vector<unsigned char> bytes(n * sizeof(JsonMember));
      for (std::size_t i = 0; i < n; ++i)
        std::memcpy(bytes.data() + i * sizeof(JsonMember), static_cast<void*>(m + order[i]), sizeof(JsonMember));
      std::memcpy(static_cast<void*>(m), bytes.data(), bytes.size());
    }
    // Stable insertion sort by relocation for small objects (a no-op after
    // the index sort above).
    alignas(JsonMember) unsigned char tmp[sizeof(JsonMember)];
    for (std::size_t i = 1; i < n; ++i) {
      if (KeyCompare(m[i - 1], m[i]) <= 0) continue;
      std::size_t lo = 0;
      std::size_t hi = i;
      while (lo < hi) {  // first position whose key is above m[i]'s
        const std::size_t mid = lo + (hi - lo) / 2;
        if (KeyCompare(m[mid], m[i]) <= 0)
          lo = mid + 1;
        else
          hi = mid;
      }
      std::memcpy(tmp, static_cast<void*>(m + i), sizeof(JsonMember));
      std::memmove(static_cast<void*>(m + lo + 1), m + lo, (i - lo) * sizeof(JsonMember));
      std::memcpy(static_cast<void*>(m + lo), tmp, sizeof(JsonMember));
    }
    std::size_t out = 0;
    for (std::size_t i = 0; i < n; ++i) {
      if (i + 1 < n && KeyCompare(m[i], m[i + 1]) == 0) {
        m[i].~JsonMember();  // an earlier duplicate: the last one wins
        continue;
      }
      if (out != i) std::memcpy(static_cast<void*>(m + out), m + i, sizeof(JsonMember));
      ++out;
    }
    return out;
  }

  // ------------------------------------------------------------ strings

  // Admission for a string that grows by `more` bytes (simulating a buffer
  // that grows by half, starting with 15 bytes of room).
  bool GrowString(std::uint64_t size, std::uint64_t more, std::uint64_t& capacity) {
    if (more > kMaxStringCapacity - size) return Fail("string too large", ErrorCode::TooLarge);
    if (size + more <= capacity) return true;
    std::uint64_t half = capacity / 2;
    if (half > kMaxStringCapacity - capacity) half = kMaxStringCapacity - capacity;
    std::uint64_t next = capacity + half;
    if (next < size + more) next = size + more;
    if (!Admit(next + 1)) return false;
    capacity = next;
    return true;
  }

  bool ReadString(Json& out) {
    ++pos_;
    const std::size_t start = pos_;
    std::uint64_t capacity = 15;
    // Fast path: no escape before the closing quotation mark.
    for (;;) {
      if (canceled_ || Canceled()) return false;
      if (pos_ >= n_) return Fail("unterminated string");
      const std::size_t run = n_ - pos_ < kRunLength ? n_ - pos_ : kRunLength;
      const std::size_t k = FindQuoteOrBackslash(p_ + pos_, run);
      if (admit_ && k && !GrowString(pos_ - start, k, capacity)) return false;
      pos_ += k;
      if (k == run) continue;
      if (p_[pos_] == '"') {
        out.kind_ = Kind::String;
        out.AssignString(p_ + start, pos_ - start);
        ++pos_;
        return true;
      }
      break;  // a backslash
    }
    std::string& s = scratch_;
    s.assign(p_ + start, pos_ - start);
    for (;;) {
      // p_[pos_] is a backslash here.
      if (pos_ + 1 >= n_) {
        pos_ = n_;
        return Fail("unterminated escape");
      }
      const char e = p_[pos_ + 1];
      pos_ += 2;
      char simple = 0;
      switch (e) {
        case '"':
          simple = '"';
          break;
        case '\\':
          simple = '\\';
          break;
        case '/':
          simple = '/';
          break;
        case 'b':
          simple = '\b';
          break;
        case 'f':
          simple = '\f';
          break;
        case 'n':
          simple = '\n';
          break;
        case 'r':
          simple = '\r';
          break;
        case 't':
          simple = '\t';
          break;
        case 'u':
          break;
        default:
          return Fail("unknown escape");
      }
      if (e != 'u') {
        if (admit_ && !GrowString(s.size(), 1, capacity)) return false;
        s.push_back(simple);
      } else {
        std::uint32_t unit;
        if (!ReadHex4(unit)) return false;
        std::uint32_t cp = unit;
        if (unit >= 0xD800 && unit <= 0xDBFF) {
          if (n_ - pos_ >= 2 && p_[pos_] == '\\' && p_[pos_ + 1] == 'u') {
            pos_ += 2;
            std::uint32_t low;
            if (!ReadHex4(low)) return false;
            cp = (low >= 0xDC00 && low <= 0xDFFF) ? 0x10000 + (unit - 0xD800) * 0x400 + (low - 0xDC00) : 0xFFFD;
          } else {
            cp = 0xFFFD;
          }
        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
          cp = 0xFFFD;
        }
        if (admit_ && !GrowString(s.size(), 4, capacity)) return false;
        AppendUtf8(s, cp);
      }
      // Copy the next run up to a quotation mark or backslash.
      for (;;) {
        if (canceled_ || Canceled()) return false;
        if (pos_ >= n_) return Fail("unterminated string");
        const std::size_t run = n_ - pos_ < kRunLength ? n_ - pos_ : kRunLength;
        const std::size_t k = FindQuoteOrBackslash(p_ + pos_, run);
        if (k) {
          if (admit_ && !GrowString(s.size(), k, capacity)) return false;
          s.append(p_ + pos_, k);
        }
        pos_ += k;
        if (k == run) continue;
        break;
      }
      if (p_[pos_] == '"') {
        ++pos_;
        out.kind_ = Kind::String;
        out.AssignString(s.data(), s.size());
        return true;
      }
    }
  }

  bool ReadHex4(std::uint32_t& unit) {
    // pos_ is just after the u.
    if (n_ - pos_ < 4) return Fail("bad \\u escape");
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
      const int h = HexValue(static_cast<unsigned char>(p_[pos_ + i]));
      if (h < 0) return Fail("bad \\u escape");
      v = (v << 4) | static_cast<std::uint32_t>(h);
    }
    pos_ += 4;
    unit = v;
    return true;
  }

  // ------------------------------------------------------------ numbers

  bool ReadNumber(Json& out) {
    // Locals, not members: stores through the char pointer would otherwise
    // force the position back to memory at every byte.
    const char* const p = p_;
    const std::size_t n = n_;
    const std::size_t start = pos_;
    std::size_t pos = pos_;
    auto fail = [&](const char* message) {
      pos_ = pos;
      return Fail(message);
    };
    bool negative = false;
    if (p[pos] == '-') {
      negative = true;
      ++pos;
    }
    if (pos >= n) return fail("invalid number");
    // `mantissa` keeps the first 19 significant digits (they always fit in
    // 64 bits); `exponent10` scales it; `exact` says no non-zero digit fell
    // outside it. An integer of 20 digits is finished in `magnitude`.
    std::uint64_t mantissa = 0;
    int digits = 0;
    std::int64_t exponent10 = 0;
    bool exact = true;
    bool overflow = false;
    std::uint64_t magnitude = 0;
    unsigned char c = static_cast<unsigned char>(p[pos]);
    if (c == '0') {
      ++pos;
      if (pos < n && IsDigit(static_cast<unsigned char>(p[pos]))) return fail("invalid number");
    } else if (c >= '1' && c <= '9') {
      pos += TakeDigits(p, n, pos, mantissa, digits);
      magnitude = mantissa;
      if (pos < n && IsDigit(c = static_cast<unsigned char>(p[pos]))) {
        // Twenty digits or more: only 20 can still be an unsigned integer.
        const std::uint64_t d = c - '0';
        if (magnitude > (UINT64_MAX - d) / 10)
          overflow = true;
        else
          magnitude = magnitude * 10 + d;
        do {
          if (p[pos] != '0') exact = false;
          ++exponent10;
          ++pos;
        } while (pos < n && IsDigit(static_cast<unsigned char>(p[pos])));
        if (exponent10 > 1) overflow = true;
      }
    } else {
      return fail("invalid number");
    }
    bool isDouble = false;
    if (pos < n && p[pos] == '.') {
      isDouble = true;
      ++pos;
      if (pos >= n || !IsDigit(static_cast<unsigned char>(p[pos]))) return fail("invalid number");
      if (mantissa == 0) {
        // Leading zeros of the fraction only move the exponent.
        while (pos < n && p[pos] == '0') {
          --exponent10;
          ++pos;
        }
      }
      const std::size_t taken = TakeDigits(p, n, pos, mantissa, digits);
      pos += taken;
      exponent10 -= static_cast<std::int64_t>(taken);
      while (pos < n && IsDigit(c = static_cast<unsigned char>(p[pos]))) {
        if (c != '0') exact = false;
        ++pos;
      }
    }
    if (pos < n && (p[pos] == 'e' || p[pos] == 'E')) {
      isDouble = true;
      ++pos;
      bool negativeExponent = false;
      if (pos < n && (p[pos] == '+' || p[pos] == '-')) negativeExponent = p[pos++] == '-';
      if (pos >= n || !IsDigit(static_cast<unsigned char>(p[pos]))) return fail("invalid number");
      std::int64_t e = 0;
      while (pos < n && IsDigit(c = static_cast<unsigned char>(p[pos]))) {
        if (e < 1000000) e = e * 10 + (c - '0');
        ++pos;
      }
      exponent10 += negativeExponent ? -e : e;
    }
    pos_ = pos;
    if (canceled_ || (pos_ >= nextCheck_ && Canceled())) return false;
    if (!isDouble && !overflow) {
      if (!negative) {
        if (magnitude <= static_cast<std::uint64_t>(INT64_MAX)) {
          out.kind_ = Kind::Int64;
          out.i_ = static_cast<std::int64_t>(magnitude);
        } else {
          out.kind_ = Kind::UInt64;
          out.u_ = magnitude;
        }
        return true;
      }
      if (magnitude <= (std::uint64_t{1} << 63)) {
        out.kind_ = Kind::Int64;
        out.i_ = static_cast<std::int64_t>(std::uint64_t{0} - magnitude);
        return true;
      }
    }
    const std::size_t length = pos - start;
    if (admit_) {
      if (length + 1 > kMaxStringCapacity) return Fail("storage request too large", ErrorCode::TooLarge);
      if (!Admit(2 * static_cast<std::uint64_t>(length) + 2)) return false;
    }
    double value;
    if (exact && mantissa == 0) {
      value = negative ? -0.0 : 0.0;
    } else if (exact && mantissa <= (std::uint64_t{1} << 53) && exponent10 >= -22 && exponent10 <= 22) {
      // Both operands are exact doubles, so one IEEE operation rounds the
      // result correctly.
      static constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                          1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
      value = static_cast<double>(mantissa);
      value = exponent10 < 0 ? value / kPow10[-exponent10] : value * kPow10[exponent10];
      if (negative) value = -value;
#if QZ_JSON_EXTENDED_FAST_PATH
    } else if (exact && exponent10 >= -27 && exponent10 <= 27 && ExtendedToDouble(mantissa, exponent10, value)) {
      if (negative) value = -value;
#endif
    } else {
      value = 0;
      const auto result = std::from_chars(p + start, p + pos, value);
      if (result.ec != std::errc() || !std::isfinite(value) || value == 0) return Fail("number out of range");
    }
    out.kind_ = Kind::Double;
    out.d_ = value;
    return true;
  }

  const char* p_;
  std::size_t n_;
  std::size_t pos_ = 0;
  std::size_t nextCheck_ = 0;
  bool canceled_ = false;
  const Json::CancelFn* cancel_;
  const Json::AdmitFn* admit_;
  bool rejectDup_;
  const char* message_ = nullptr;
  ErrorCode code_ = ErrorCode::Malformed;
  std::size_t errorPos_ = 0;
  RelocStack<Json>& values_;
  RelocStack<JsonMember>& members_;
  std::string& scratch_;
  ObjectLayout* layouts_;
};

Status Json::Parse(std::string_view text, Json* out, const CancelFn& cancel, const AdmitFn& admit,
                   bool rejectDuplicateKeys) {
  if (!out) return Error{ErrorCode::InvalidArgument, "no output value", 0};
  if (text.size() >= 3 && static_cast<unsigned char>(text[0]) == 0xEF && static_cast<unsigned char>(text[1]) == 0xBB &&
      static_cast<unsigned char>(text[2]) == 0xBF)
    text.remove_prefix(3);
  thread_local ReaderScratch threadScratch;
  ReaderScratch localScratch;
  // A callback that parses again on this thread gets stacks of its own.
  ReaderScratch& scratch = threadScratch.busy ? localScratch : threadScratch;
  scratch.busy = true;
  Json value;
  bool ok;
  const char* message;
  ErrorCode code;
  std::size_t offset;
  try {
    JsonReader reader(text, cancel, admit, rejectDuplicateKeys, scratch);
    ok = reader.Run(value);
    message = reader.message();
    code = reader.errorCode();
    offset = reader.errorOffset();
  } catch (const std::bad_alloc&) {
    ok = false;
    message = "out of memory";
    code = ErrorCode::TooLarge;
    offset = 0;
  }
  scratch.values.Reset(std::size_t{1} << 16);
  scratch.members.Reset(std::size_t{1} << 15);
  if (scratch.text.capacity() > (std::size_t{1} << 20)) std::string().swap(scratch.text);
  scratch.busy = false;
  if (!ok) {
    char tail[40];
    std::snprintf(tail, sizeof tail, " at byte %zu", offset);
    std::string sentence = message ? message : "invalid JSON";
    sentence += tail;
    return Error{message ? code : ErrorCode::Malformed, std::move(sentence), 0};
  }
  *out = std::move(value);
  return Ok();
}

Status Json::Parse(std::string_view text, Json* out, std::string* error) {
  Status parsed = Parse(text, out);
  if (!parsed && error) error->assign(parsed.message());
  return parsed;
}

}  // namespace qz::platform
