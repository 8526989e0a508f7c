// JSON text writer: compact or indented UTF-8 text, members in key order,
// into one string or handed out in pieces.
#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>

#include "foundation/json_build.h"
#include "foundation/json_internal.h"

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

// Room every scalar may use without asking again: the longest number is 24
// bytes; short strings are copied as one 16-byte block.
constexpr std::size_t kSlack = 64;

}  // namespace

class JsonWriter {
 public:
  explicit JsonWriter(int indent) : indent_(indent > 0 ? static_cast<std::size_t>(indent) : 0) {
    out_.resize(256);
    p_ = out_.data();
    end_ = p_ + out_.size();
  }
  // Compact text handed to `sink` whenever about `pieceBytes` have gathered.
  JsonWriter(const JsonTextSink& sink, std::size_t pieceBytes)
      : indent_(0), sink_(&sink), window_(std::max<std::size_t>(pieceBytes, 256) + kSlack) {
    out_.resize(window_);
    p_ = out_.data();
    end_ = p_ + out_.size();
  }

  std::string Finish() {
    if (indent_) {
      Reserve(1);
      *p_++ = '\n';
    }
    out_.resize(static_cast<std::size_t>(p_ - out_.data()));
    return std::move(out_);
  }

  // Whether a number that is not finite was written (as 0).
  bool notFinite() const { return notFinite_; }

  // Empties a value without releasing its blocks (the arena takes them back).
  static void Forget(Json& value) noexcept { value.Clear(); }

  // Hands out what is left; false when the sink stopped the writing.
  bool FinishPieces() {
    Flush();
    return !stopped_;
  }

  void Write(const Json& v, std::size_t depth) {
    using Kind = Json::Kind;
    Reserve(kSlack);
    switch (v.kind_) {
      case Kind::Null:
        Put("null", 4);
        break;
      case Kind::Bool:
        if (v.b_)
          Put("true", 4);
        else
          Put("false", 5);
        break;
      case Kind::Int64:
        p_ = std::to_chars(p_, p_ + 24, v.i_).ptr;
        break;
      case Kind::UInt64:
        p_ = std::to_chars(p_, p_ + 24, v.u_).ptr;
        break;
      case Kind::Double:
        // Shortest text that reads back as the same double; not-finite
        // values have no JSON form and are written as 0 (and counted).
        if (std::isfinite(v.d_)) {
          p_ = std::to_chars(p_, p_ + 32, v.d_).ptr;
        } else {
          *p_++ = '0';
          notFinite_ = true;
        }
        break;
      case Kind::String:
        WriteString(v);
        break;
      case Kind::Array: {
        if (!v.arr_ || v.arr_->size == 0) {
          Put("[]", 2);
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
        Close(']');
        break;
      }
      case Kind::Object: {
        if (!v.obj_ || v.obj_->size == 0) {
          Put("{}", 2);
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
          WriteString(members[i].key_);
          Reserve(2);  // a long key may have used up the room
          if (indent_)
            Put(": ", 2);
          else
            *p_++ = ':';
          Write(members[i].value_, depth + 1);
        }
        NewLine(depth);
        Close('}');
        break;
      }
    }
  }

 private:
  void Reserve(std::size_t n) {
    if (static_cast<std::size_t>(end_ - p_) < n) MakeRoom(n);
  }
  // Kept out of line so that the check above stays small wherever it is
  // inlined.
  [[gnu::noinline]] void MakeRoom(std::size_t n) {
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

  void Flush() {
    const std::size_t used = static_cast<std::size_t>(p_ - out_.data());
    if (used && !stopped_ && !(*sink_)(std::string_view(out_.data(), used))) stopped_ = true;
    p_ = out_.data();
  }

  // Callers have reserved room.
  void Put(const char* s, std::size_t n) {
    std::memcpy(p_, s, n);
    p_ += n;
  }
  void Comma() {
    Reserve(1);
    *p_++ = ',';
  }
  void Close(char c) {
    Reserve(1);
    *p_++ = c;
  }
  void NewLine(std::size_t depth) {
    if (!indent_) return;
    const std::size_t spaces = indent_ * depth;
    Reserve(spaces + 1);
    *p_ = '\n';
    std::memset(p_ + 1, ' ', spaces);
    p_ += spaces + 1;
  }

  // `s` is a string value; kSlack bytes are reserved.
  void WriteString(const Json& s) {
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

  void WriteEscaped(std::string_view s) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    std::size_t n = s.size();
    Reserve(n + 2);
    *p_++ = '"';
    while (n) {
      const std::size_t k = FindEscape(p, n);
      if (k) {
        Reserve(k);
        Put(reinterpret_cast<const char*>(p), k);
      }
      if (k == n) break;
      Reserve(6);
      const unsigned char c = p[k];
      switch (c) {
        case '"':
          Put("\\\"", 2);
          break;
        case '\\':
          Put("\\\\", 2);
          break;
        case '\b':
          Put("\\b", 2);
          break;
        case '\t':
          Put("\\t", 2);
          break;
        case '\n':
          Put("\\n", 2);
          break;
        case '\f':
          Put("\\f", 2);
          break;
        case '\r':
          Put("\\r", 2);
          break;
        default: {
          static const char kHex[] = "0123456789abcdef";
          const char esc[6] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 15]};
          Put(esc, 6);
          break;
        }
      }
      p += k + 1;
      n -= k + 1;
    }
    Reserve(1);
    *p_++ = '"';
  }

  std::string out_;
  char* p_;
  char* end_;
  std::size_t indent_;
  const JsonTextSink* sink_ = nullptr;
  std::size_t window_ = 0;  // the usual buffer size when writing pieces
  // The sink refused a piece: the walk goes on (a failure is rare) but no
  // further piece is handed out.
  bool stopped_ = false;
  bool notFinite_ = false;
};

std::string Json::ToString(const Json& value, int indent) {
  JsonWriter writer(indent);
  writer.Write(value, 0);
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
  if (!sink) return false;
  JsonWriter writer(sink, pieceBytes);
  writer.Write(value, 0);
  notFinite = writer.notFinite();
  return writer.FinishPieces();
}

}  // namespace qz::platform
