// Value field fuzz target: any text, as pasted or typed, committed to a
// numeric field and to a timecode field at 24/1 and 30000/1001 (as
// timecode and as frame numbers) either is refused or leaves a value inside
// the field's range.
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>

#include "controls/numeric_field.h"
#include "controls/timecode_field.h"
#include "foundation/utf.h"

namespace {

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

void Check(bool condition) {
  if (!condition) std::abort();
}

void FuzzNumeric(std::u16string_view text, std::uint8_t mode) {
  auto field = qz::ui::NumericField::Create();
  // Ranges from the defaults to the ends of the double range.
  if (mode & 1) field->SetRange(-1e308, 1e308);
  if (mode & 2) field->SetQuantum(0.25);
  if (mode & 4) field->SetDecimals(6);
  field->BeginEdit();
  field->Editor()->SetText(std::u16string(text));
  (void)field->EndEdit(true, false);
  const double value = field->Value();
  Check(value >= field->Minimum() && value <= field->Maximum());
  Check(!field->FormatValue().empty());
}

void FuzzTimecode(std::u16string_view text, qz::Rational rate, std::uint8_t mode) {
  auto field = qz::ui::TimecodeField::Create();
  field->SetFrameRate(rate);
  if (mode & 1) field->SetRange(kMin, kMax);
  if (mode & 2) field->SetRange(-1'000'000'000'000, 1'000'000'000'000'000);
  if (mode & 4) field->SetValue(mode & 1 ? kMax : kMin, false);
  field->SetShowFrames((mode & 8) != 0);
  field->SetAllowsEmpty((mode & 16) != 0);
  (void)field->CommitText(text, true);
  if (field->HasValue()) Check(field->Value() >= field->Minimum() && field->Value() <= field->Maximum());
  (void)field->DisplayText();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > 4096) return 0;
  const std::uint8_t mode = data[0];
  const std::u16string text = qz::Utf8ToWide(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
  FuzzNumeric(text, mode);
  FuzzTimecode(text, qz::Rational{24, 1}, mode);
  FuzzTimecode(text, qz::Rational{30000, 1001}, mode);
  return 0;
}
