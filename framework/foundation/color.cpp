#include "foundation/color.h"

#include <unicode/uchar.h>

#include "foundation/i18n.h"

namespace qz {
namespace {

struct ColorLabel {
  unsigned char r, g, b, a;
  std::u16string_view name;
};

constexpr ColorLabel kColorLabels[] = {
    {0x00, 0x00, 0x00, 0x00, u"None"},   {0xE5, 0x48, 0x4D, 0xFF, u"Red"},    {0xF7, 0x6B, 0x15, 0xFF, u"Orange"},
    {0xFF, 0xC5, 0x3D, 0xFF, u"Yellow"}, {0x46, 0xA7, 0x58, 0xFF, u"Green"},  {0x00, 0xA2, 0xC7, 0xFF, u"Teal"},
    {0x3E, 0x63, 0xDD, 0xFF, u"Blue"},   {0x8E, 0x4E, 0xC6, 0xFF, u"Purple"}, {0xD6, 0x40, 0x9F, 0xFF, u"Magenta"},
    {0x8D, 0x8D, 0x8D, 0xFF, u"Gray"},
};

constexpr int kColorLabelCount = static_cast<int>(sizeof kColorLabels / sizeof kColorLabels[0]);

int HexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

float FromByte(int byte) { return static_cast<float>(byte / 255.0); }

int ToByte(float channel) {
  double v = channel;
  if (!(v < 1.0)) v = 1.0;  // also NaN
  if (!(v > 0.0)) v = 0.0;
  return static_cast<int>(v * 255.0 + 0.5);
}

const ColorLabel& LabelAt(int index) { return kColorLabels[index >= 0 && index < kColorLabelCount ? index : 0]; }

}  // namespace

bool Color::ParseHex(std::u16string_view text, Color& out) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && u_isspace(text[begin])) ++begin;
  while (end > begin && u_isspace(text[end - 1])) --end;
  std::u16string_view digits = text.substr(begin, end - begin);
  if (digits.empty()) return false;
  if (digits.front() == u'#') digits.remove_prefix(1);
  const std::size_t n = digits.size();
  if (n != 3 && n != 4 && n != 6 && n != 8) return false;
  int values[8] = {};
  for (std::size_t i = 0; i < n; ++i) {
    values[i] = HexDigit(digits[i]);
    if (values[i] < 0) return false;
  }
  int bytes[4] = {0, 0, 0, 255};
  if (n <= 4) {
    for (std::size_t i = 0; i < n; ++i) bytes[i] = values[i] * 17;
  } else {
    for (std::size_t i = 0; i < n / 2; ++i) bytes[i] = values[2 * i] * 16 + values[2 * i + 1];
  }
  out = Color{FromByte(bytes[0]), FromByte(bytes[1]), FromByte(bytes[2]), FromByte(bytes[3])};
  return true;
}

std::u16string Color::ToHex(const Color& color) {
  static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
  const int bytes[4] = {ToByte(color.r), ToByte(color.g), ToByte(color.b), ToByte(color.a)};
  const int count = color.a >= 1.0f ? 3 : 4;
  std::u16string text(1, u'#');
  for (int i = 0; i < count; ++i) {
    text += kDigits[bytes[i] >> 4];
    text += kDigits[bytes[i] & 0xF];
  }
  return text;
}

Color ColorLabelColor(int index) {
  const ColorLabel& label = LabelAt(index);
  return Color{FromByte(label.r), FromByte(label.g), FromByte(label.b), FromByte(label.a)};
}

std::u16string ColorLabelName(int index) { return i18n::Translate(LabelAt(index).name); }

}  // namespace qz
