// JSON text writer: compact or indented UTF-8 text, into one string or
// handed out in pieces, from a Json tree (members in key order) or emitted
// value by value (json_writer.h).
#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdint>

#include "foundation/json_build.h"
#include "foundation/json_internal.h"
#include "foundation/json_writer.h"
#include "foundation/utf.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qz::platform {

namespace {

#if defined(__SSE2__)
// Bit i set when byte i must be escaped in a JSON string (quotation mark,
// backslash, control byte below 0x20).
inline unsigned EscapeMask(__m128i v) noexcept {
  const __m128i bias = _mm_set1_epi8(static_cast<char>(0x80));
  const __m128i limit = _mm_set1_epi8(static_cast<char>(0x20 ^ 0x80));
  // Unsigned v < 0x20 as a signed compare of the biased bytes.
  const __m128i control = _mm_cmplt_epi8(_mm_xor_si128(v, bias), limit);
  const __m128i special = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('"')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\\')));
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(control, special)));
}
#endif

// Offset of the first byte in [p, p + n) that must be escaped, or n.
inline std::size_t FindEscape(const unsigned char* p, std::size_t n) noexcept {
  std::size_t i = 0;
#if defined(__SSE2__)
  for (; i + 16 <= n; i += 16) {
    const unsigned mask = EscapeMask(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)));
    if (mask) return i + static_cast<std::size_t>(__builtin_ctz(mask));
  }
#endif
  for (; i < n; ++i)
    if (p[i] < 0x20 || p[i] == '"' || p[i] == '\\') return i;
  return n;
}

#if defined(__SSE2__)
// Whether the 16 bytes from `p` lie in one page, so that loading them all
// cannot fault even where the text is shorter.
inline bool SixteenInOnePage(const char* p) noexcept {
  return (reinterpret_cast<std::uintptr_t>(p) & 4095) <= 4096 - 16;
}

// The 16 bytes from `p`; those past the caller's text are ignored by it.
// The read may pass the end of the text's object (within its page), which
// the address sanitizer would report.
[[gnu::no_sanitize_address]] inline __m128i LoadSixteen(const char* p) noexcept {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
#endif

// Room every scalar may use without asking again: the longest number is 24
// bytes; short strings are copied as one 16-byte block.
constexpr std::size_t kSlack = 64;

}  // namespace

JsonWriter::JsonWriter(int indent) : indent_(indent > 0 ? static_cast<std::size_t>(indent) : 0) {
  out_.resize(256);
  p_ = out_.data();
  end_ = p_ + out_.size();
}

JsonWriter::JsonWriter(const JsonTextSink& sink, std::size_t pieceBytes)
    : indent_(0), sink_(&sink), window_(std::max<std::size_t>(pieceBytes, 256) + kSlack) {
  out_.resize(window_);
  p_ = out_.data();
  end_ = p_ + out_.size();
}

std::string JsonWriter::Finish() {
  if (indent_) Put("\n", 1);
  out_.resize(static_cast<std::size_t>(p_ - out_.data()));
  return std::move(out_);
}

bool JsonWriter::FinishPieces() {
  Flush();
  return !stopped_;
}

void JsonWriter::Key(std::string_view key) {
  if (!indent_) {
    // The common case in one step: a compact key.
    Reserve(key.size() + 4 + 16);
    if (hasItems_) *p_++ = ',';
    hasItems_ = true;
    afterKey_ = true;
    WriteEscaped(key);
    *p_++ = ':';
    return;
  }
  if (hasItems_) Comma();
  hasItems_ = true;
  NewLine(depth_);
  WriteEscaped(key);
  if (indent_)
    Put(": ", 2);
  else
    Put(":", 1);
  afterKey_ = true;
}

void JsonWriter::Open(char c) {
  Put(&c, 1);
  outerHasItems_.push_back(static_cast<char>(hasItems_));
  hasItems_ = false;
  ++depth_;
}

void JsonWriter::Close(char c) {
  --depth_;
  if (hasItems_) NewLine(depth_);
  Put(&c, 1);
  hasItems_ = outerHasItems_.back() != 0;
  outerHasItems_.pop_back();
}

void JsonWriter::Int(std::int64_t value) {
  BeforeValue();
  Reserve(24);
  p_ = std::to_chars(p_, p_ + 24, value).ptr;
}

void JsonWriter::UInt(std::uint64_t value) {
  BeforeValue();
  Reserve(24);
  p_ = std::to_chars(p_, p_ + 24, value).ptr;
}

void JsonWriter::Double(double value) {
  BeforeValue();
  Reserve(32);
  // Shortest text that reads back as the same double; not-finite values
  // have no JSON form and are written as 0.
  if (std::isfinite(value)) {
    p_ = std::to_chars(p_, p_ + 32, value).ptr;
  } else {
    finite_ = false;
    *p_++ = '0';
  }
}

void JsonWriter::String(std::string_view utf8) {
  BeforeValue();
  WriteEscaped(utf8);
}

void JsonWriter::String(std::u16string_view wide) {
  BeforeValue();
  // Texts without surrogates (nearly all) convert here, short ones on the
  // stack.
  if (json_detail::HasSurrogate(wide)) {
    WriteEscaped(qz::WideToUtf8(wide));
  } else if (wide.size() <= 64) {
    char buffer[64 * 3];
    WriteEscaped(std::string_view(buffer, json_detail::BmpToUtf8(wide, buffer)));
  } else {
    std::string utf8(wide.size() * 3, '\0');
    utf8.resize(json_detail::BmpToUtf8(wide, utf8.data()));
    WriteEscaped(utf8);
  }
}

void JsonWriter::Value(const Json& value) {
  BeforeValue();
  Write(value, depth_);
}

void JsonWriter::Write(const Json& v, std::size_t depth) {
  using Kind = Json::Kind;
  Reserve(kSlack);
  switch (v.kind_) {
    case Kind::Null:
      PutReserved("null", 4);
      break;
    case Kind::Bool:
      if (v.b_)
        PutReserved("true", 4);
      else
        PutReserved("false", 5);
      break;
    case Kind::Int64:
      p_ = std::to_chars(p_, p_ + 24, v.i_).ptr;
      break;
    case Kind::UInt64:
      p_ = std::to_chars(p_, p_ + 24, v.u_).ptr;
      break;
    case Kind::Double:
      if (std::isfinite(v.d_)) {
        p_ = std::to_chars(p_, p_ + 32, v.d_).ptr;
      } else {
        finite_ = false;
        *p_++ = '0';
      }
      break;
    case Kind::String:
      WriteJsonString(v);
      break;
    case Kind::Array: {
      if (!v.arr_ || v.arr_->size == 0) {
        PutReserved("[]", 2);
        break;
      }
      *p_++ = '[';
      const Json* items = v.arr_->items();
      for (std::size_t i = 0, n = v.arr_->size; i < n; ++i) {
        if (i) Comma();
        NewLine(depth + 1);
        Write(items[i], depth + 1);
      }
      NewLine(depth);
      Put("]", 1);
      break;
    }
    case Kind::Object: {
      if (!v.obj_ || v.obj_->size == 0) {
        PutReserved("{}", 2);
        break;
      }
      *p_++ = '{';
      // Members set out of key order are merged first (as any read does).
      if (std::atomic_ref<std::uint32_t>(v.unordered_).load(std::memory_order_acquire) != 0) v.Order();
      const JsonMember* members = v.obj_->items();
      for (std::size_t i = 0, n = v.obj_->size; i < n; ++i) {
        if (i) Comma();
        NewLine(depth + 1);
        Reserve(kSlack);
        WriteJsonString(members[i].key_);
        Reserve(2);  // a long key may have used up the room
        if (indent_)
          PutReserved(": ", 2);
        else
          *p_++ = ':';
        Write(members[i].value_, depth + 1);
      }
      NewLine(depth);
      Put("}", 1);
      break;
    }
  }
}

void JsonWriter::MakeRoom(std::size_t n) {
  // Everything written so far is whole: hand it out and start again. A
  // long item widens the buffer for itself only; the pieces after it are
  // cut at the usual size again.
  if (sink_) {
    Flush();
    const std::size_t room = std::max(window_, n);
    if (out_.size() < room) out_.resize(room);
    p_ = out_.data();
    end_ = p_ + room;
    return;
  }
  const std::size_t used = static_cast<std::size_t>(p_ - out_.data());
  std::size_t size = out_.size() * 2;
  if (size < used + n) size = used + n;
  out_.resize(size);
  p_ = out_.data() + used;
  end_ = out_.data() + out_.size();
}

void JsonWriter::Flush() {
  const std::size_t used = static_cast<std::size_t>(p_ - out_.data());
  if (used && !stopped_ && !(*sink_)(std::string_view(out_.data(), used))) stopped_ = true;
  p_ = out_.data();
}

void JsonWriter::IndentLine(std::size_t depth) {
  const std::size_t spaces = indent_ * depth;
  Reserve(spaces + 1);
  *p_ = '\n';
  std::memset(p_ + 1, ' ', spaces);
  p_ += spaces + 1;
}

// `s` is a string value; kSlack bytes are reserved.
void JsonWriter::WriteJsonString(const Json& s) {
#if defined(__SSE2__)
  if (s.inlineLen_ != Json::kLongMark) {
    // A short string is its 16-byte value: check and copy it in one step.
    const std::size_t n = s.inlineLen_;
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&s));
    if ((EscapeMask(bytes) & ((1u << n) - 1)) == 0) {
      *p_ = '"';
      _mm_storeu_si128(reinterpret_cast<__m128i*>(p_ + 1), bytes);
      p_[n + 1] = '"';
      p_ += n + 2;
      return;
    }
  }
#endif
  WriteEscaped(Json::StringView(&s));
}

void JsonWriter::WriteEscaped(std::string_view s) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  std::size_t n = s.size();
#if defined(__SSE2__)
  // Most keys and words are short: checked and copied as one 16-byte block.
  if (n <= 16 && SixteenInOnePage(s.data())) {
    const __m128i bytes = LoadSixteen(s.data());
    const unsigned inText = n == 16 ? 0xFFFFu : (1u << n) - 1;
    if ((EscapeMask(bytes) & inText) == 0) {
      Reserve(16 + 2);
      *p_ = '"';
      _mm_storeu_si128(reinterpret_cast<__m128i*>(p_ + 1), bytes);
      p_[n + 1] = '"';
      p_ += n + 2;
      return;
    }
  }
#endif
  std::size_t k = FindEscape(p, n);
  Reserve(n + 2);
  *p_++ = '"';
  if (k == n) {
    PutReserved(s.data(), n);
    *p_++ = '"';
    return;
  }
  while (n) {
    if (!k) k = FindEscape(p, n);
    if (k) {
      Reserve(k);
      PutReserved(reinterpret_cast<const char*>(p), k);
    }
    if (k == n) break;
    Reserve(6);
    const unsigned char c = p[k];
    switch (c) {
      case '"':
        PutReserved("\\\"", 2);
        break;
      case '\\':
        PutReserved("\\\\", 2);
        break;
      case '\b':
        PutReserved("\\b", 2);
        break;
      case '\t':
        PutReserved("\\t", 2);
        break;
      case '\n':
        PutReserved("\\n", 2);
        break;
      case '\f':
        PutReserved("\\f", 2);
        break;
      case '\r':
        PutReserved("\\r", 2);
        break;
      default: {
        static const char kHex[] = "0123456789abcdef";
        const char esc[6] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 15]};
        PutReserved(esc, 6);
        break;
      }
    }
    p += k + 1;
    n -= k + 1;
    k = 0;
  }
  Put("\"", 1);
}

void JsonWriter::Forget(Json& value) noexcept { value.Clear(); }

std::string Json::ToString(const Json& value, int indent) {
  JsonWriter writer(indent);
  writer.Value(value);
  return writer.Finish();
}

void JsonBuildArena::Recycle(Json& value) noexcept {
  JsonWriter::Forget(value);
  json_detail::ResetArena(state_);
}

bool WriteJsonText(const Json& value, const JsonTextSink& sink, std::size_t pieceBytes) {
  bool notFinite = false;
  return WriteJsonText(value, sink, pieceBytes, notFinite);
}

bool WriteJsonText(const Json& value, const JsonTextSink& sink, std::size_t pieceBytes, bool& notFinite) {
  notFinite = false;
  if (!sink) return false;
  JsonWriter writer(sink, pieceBytes);
  writer.Value(value);
  const bool written = writer.FinishPieces();
  notFinite = !writer.NumbersFinite();
  return written;
}

}  // namespace qz::platform
