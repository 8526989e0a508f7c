#pragma once
// JSON text written as it goes, without a tree: JsonWriter emits values
// one by one (objects, arrays, keys, scalars, whole Json values) and gives
// the same bytes Json::ToString (or WriteJsonText) would give for the tree
// holding them, because that writer is this one walking a tree. JsonTreeWriter
// takes the same calls and builds the tree instead, so a writer of a record
// templated on its output serves both.
//
// A Json object keeps its members in ascending byte order of their keys; an
// emitted object is written in the order of its Key calls, so a caller that
// wants the tree's bytes calls Key in that order. Neither writer checks it:
// the tests of each record compare the two outputs.
//
// One thread per writer. Not copyable.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/json.h"
#include "foundation/json_build.h"

namespace qz::platform {

// The double Json(float) stores: the one nearest the float's shortest text
// (a value that is not finite stays as it is).
double JsonFloatAsDouble(float value) noexcept;

class JsonWriter {
 public:
  // Into one string; compact for indent <= 0, otherwise one item per line
  // and a final LF (as Json::ToString).
  explicit JsonWriter(int indent = 0);
  // Compact text handed to `sink` whenever about `pieceBytes` have gathered
  // (as WriteJsonText).
  JsonWriter(const JsonTextSink& sink, std::size_t pieceBytes);
  JsonWriter(const JsonWriter&) = delete;
  JsonWriter& operator=(const JsonWriter&) = delete;

  void BeginObject() {
    BeforeValue();
    Open('{');
  }
  void EndObject() { Close('}'); }
  void BeginArray() {
    BeforeValue();
    Open('[');
  }
  void EndArray() { Close(']'); }
  // The key of the next value in the open object.
  void Key(std::string_view key);

  void Null() {
    BeforeValue();
    Put("null", 4);
  }
  void Bool(bool value) {
    BeforeValue();
    if (value)
      Put("true", 4);
    else
      Put("false", 5);
  }
  void Int(std::int64_t value);
  void UInt(std::uint64_t value);
  // Shortest text that reads back as the same double; a value that is not
  // finite has no JSON form: it is written 0 (as the tree writer does) and
  // NumbersFinite() turns false.
  void Double(double value);
  // As Json(float) stores it: the double nearest the float's shortest text.
  void Float(float value) { Double(JsonFloatAsDouble(value)); }
  void String(std::string_view utf8);
  void String(std::u16string_view wide);
  // A whole value, as Json::ToString writes it.
  void Value(const Json& value);

  // Key and value in one call.
  template <class T>
  void Member(std::string_view key, const T& value) {
    Key(key);
    Scalar(value);
  }

  // False once a number that is not finite was written.
  bool NumbersFinite() const noexcept { return finite_; }

  // The text (string form only).
  std::string Finish();
  // Hands out what is left (piece form only); false when the sink stopped
  // the writing.
  [[nodiscard]] bool FinishPieces();

 private:
  friend class JsonBuildArena;
  // Empties a value without releasing its blocks (an arena takes them back).
  static void Forget(Json& value) noexcept;

  void Scalar(bool v) { Bool(v); }
  void Scalar(std::int32_t v) { Int(v); }
  void Scalar(std::int64_t v) { Int(v); }
  void Scalar(std::uint32_t v) { UInt(v); }
  void Scalar(std::uint64_t v) { UInt(v); }
  void Scalar(double v) { Double(v); }
  void Scalar(float v) { Float(v); }
  void Scalar(std::string_view v) { String(v); }
  void Scalar(const std::string& v) { String(std::string_view(v)); }
  void Scalar(std::u16string_view v) { String(v); }
  void Scalar(const std::u16string& v) { String(std::u16string_view(v)); }
  void Scalar(const char* v) { String(std::string_view(v)); }
  void Scalar(const Json& v) { Value(v); }

  // Before any value: the comma and line break its container puts before it
  // (a key has put them already).
  void BeforeValue() {
    if (afterKey_) {
      afterKey_ = false;
      return;
    }
    if (depth_ == 0) return;
    if (hasItems_) Comma();
    hasItems_ = true;
    NewLine(depth_);
  }
  void Open(char c);
  void Close(char c);

  void Reserve(std::size_t n) {
    if (static_cast<std::size_t>(end_ - p_) < n) MakeRoom(n);
  }
  [[gnu::noinline]] void MakeRoom(std::size_t n);
  void Flush();
  // Callers that have not reserved room.
  void Put(const char* s, std::size_t n) {
    Reserve(n);
    PutReserved(s, n);
  }
  void PutReserved(const char* s, std::size_t n) {
    __builtin_memcpy(p_, s, n);
    p_ += n;
  }
  void Comma() {
    Reserve(1);
    *p_++ = ',';
  }
  void NewLine(std::size_t depth) {
    if (indent_) IndentLine(depth);
  }
  void IndentLine(std::size_t depth);
  // The tree walk; room for kSlack bytes is reserved before each item.
  void Write(const Json& v, std::size_t depth);
  void WriteJsonString(const Json& s);
  void WriteEscaped(std::string_view s);

  std::string out_;
  char* p_;
  char* end_;
  std::size_t indent_;
  const JsonTextSink* sink_ = nullptr;
  std::size_t window_ = 0;  // the usual buffer size when writing pieces
  // The sink refused a piece: writing goes on (a failure is rare) but no
  // further piece is handed out.
  bool stopped_ = false;
  bool finite_ = true;
  // The emitting state: the open containers' depth, whether the innermost
  // has an item yet (the outer ones' flags are on the stack), and whether a
  // key waits for its value.
  std::size_t depth_ = 0;
  bool hasItems_ = false;
  bool afterKey_ = false;
  std::string outerHasItems_;  // one byte (0 or 1) per outer container
};

// The same calls building a Json value.
class JsonTreeWriter {
 public:
  JsonTreeWriter() = default;
  JsonTreeWriter(const JsonTreeWriter&) = delete;
  JsonTreeWriter& operator=(const JsonTreeWriter&) = delete;

  void BeginObject() { open_.push_back(&(Slot() = Json::Object())); }
  void EndObject() { open_.pop_back(); }
  void BeginArray() { open_.push_back(&(Slot() = Json::Array())); }
  void EndArray() { open_.pop_back(); }
  // The key's bytes are copied at once.
  void Key(std::string_view key) {
    Json& object = *open_.back();
    object.Set(key, Json());
    // Keys emitted in order are appended: the new member is the last one.
    const std::span<JsonMember> members = Json::Members(&object);
    keySlot_ = members.back().Key() == key ? &members.back().Value() : Json::FindMutable(&object, key);
  }
  void Null() { Slot() = Json(); }
  void Bool(bool value) { Slot() = Json(value); }
  void Int(std::int64_t value) { Slot() = Json(value); }
  void UInt(std::uint64_t value) { Slot() = Json(value); }
  void Double(double value) { Slot() = Json(value); }
  void Float(float value) { Slot() = Json(value); }
  void String(std::string_view utf8) { Slot() = Json(utf8); }
  void String(std::u16string_view wide) { Slot() = Json(wide); }
  void Value(const Json& value) { Slot() = value; }
  void Value(Json&& value) { Slot() = std::move(value); }
  template <class T>
  void Member(std::string_view key, T&& value) {
    Key(key);
    Slot() = Json(std::forward<T>(value));
  }

  // The value built (null when nothing was).
  Json Take() { return std::move(root_); }

 private:
  // Where the next value goes: the root, the end of the open array, or the
  // member the last key made.
  Json& Slot() {
    if (open_.empty()) return root_;
    if (open_.back()->IsArray()) return Json::Elements(&open_.back()->PushBack(Json())).back();
    Json* slot = keySlot_;
    keySlot_ = nullptr;
    return *slot;
  }

  Json root_;
  std::vector<Json*> open_;
  Json* keySlot_ = nullptr;
};

}  // namespace qz::platform
