#include "ui/cursor.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <memory>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "foundation/color.h"
#include "ui/element.h"
#include "ui/render/path.h"
#include "ui/render/renderer.h"
#include "ui/window.h"

namespace qz::ui {
namespace {

// ---- Icon sources: 24 by 24 line art, stroked in white (the layer colour
// replaces it), round caps and joins. DrawIcon copies the same text into the
// display list for the painted pointer.
#define QZ_CURSOR_ICON(body)                                                                          \
  "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\" fill=\"none\" stroke=\"#ffffff\" " \
  "stroke-width=\"2\" stroke-linecap=\"round\" stroke-linejoin=\"round\">" body "</svg>"

constexpr const char kPointerArrowIcon[] = QZ_CURSOR_ICON("<path d=\"M4.037 4.688L20.1 11.3L13.9 13.4L11.5 19.9Z\"/>");
constexpr const char kHandIcon[] = QZ_CURSOR_ICON(
    "<path d=\"M6 14V4a2 2 0 0 1 4 0v6\"/><path d=\"M10 10V9a2 2 0 0 1 4 0v2\"/>"
    "<path d=\"M14 11a2 2 0 0 1 4 0v1\"/>"
    "<path d=\"M18 12a2 2 0 0 1 4 0v2a8 8 0 0 1-8 8h-2c-2.5 0-4-1-5.5-2.5l-3.4-3.4a2 2 0 0 1 2.8-2.8L6 14\"/>");
constexpr const char kTextIcon[] =
    QZ_CURSOR_ICON("<path d=\"M5 7V5h14v2\"/><path d=\"M12 5v14\"/><path d=\"M9 19h6\"/>");
constexpr const char kHorizontalArrowsIcon[] =
    QZ_CURSOR_ICON("<path d=\"M3 12h18\"/><path d=\"M6 9l-3 3 3 3\"/><path d=\"M18 9l3 3-3 3\"/>");
constexpr const char kVerticalArrowsIcon[] =
    QZ_CURSOR_ICON("<path d=\"M12 3v18\"/><path d=\"M9 6l3-3 3 3\"/><path d=\"M9 18l3 3 3-3\"/>");
constexpr const char kDiagonalFallingIcon[] =
    QZ_CURSOR_ICON("<path d=\"M5 5l14 14\"/><path d=\"M5 11V5h6\"/><path d=\"M19 13v6h-6\"/>");
constexpr const char kDiagonalRisingIcon[] =
    QZ_CURSOR_ICON("<path d=\"M5 19L19 5\"/><path d=\"M13 5h6v6\"/><path d=\"M11 19H5v-6\"/>");
constexpr const char kChevronRightIcon[] = QZ_CURSOR_ICON("<path d=\"M9 6l6 6-6 6\"/>");
constexpr const char kChevronLeftIcon[] = QZ_CURSOR_ICON("<path d=\"M15 6l-6 6 6 6\"/>");
constexpr const char kDoubleChevronRightIcon[] =
    QZ_CURSOR_ICON("<path d=\"M6 7l5 5-5 5\"/><path d=\"M13 7l5 5-5 5\"/>");
constexpr const char kDoubleChevronLeftIcon[] =
    QZ_CURSOR_ICON("<path d=\"M18 7l-5 5 5 5\"/><path d=\"M11 7l-5 5 5 5\"/>");
constexpr const char kSwapArrowsIcon[] =
    QZ_CURSOR_ICON("<path d=\"M20 8H4\"/><path d=\"M8 4L4 8l4 4\"/><path d=\"M4 16h16\"/><path d=\"M16 12l4 4-4 4\"/>");
constexpr const char kChevronsInwardIcon[] = QZ_CURSOR_ICON("<path d=\"M4 7l5 5-5 5\"/><path d=\"M20 7l-5 5 5 5\"/>");
constexpr const char kChevronsOutwardIcon[] = QZ_CURSOR_ICON("<path d=\"M9 7l-5 5 5 5\"/><path d=\"M15 7l5 5-5 5\"/>");
constexpr const char kGaugeIcon[] =
    QZ_CURSOR_ICON("<path d=\"M12 14l4-4\"/><path d=\"M3.34 19a10 10 0 1 1 17.32 0\"/>");
constexpr const char kScissorsIcon[] = QZ_CURSOR_ICON(
    "<circle cx=\"6\" cy=\"6\" r=\"3\"/><circle cx=\"6\" cy=\"18\" r=\"3\"/><path d=\"M8.12 8.12L12 12\"/>"
    "<path d=\"M20 4L8.12 15.88\"/><path d=\"M14.8 14.8L20 20\"/>");
constexpr const char kRowsChevronRightIcon[] = QZ_CURSOR_ICON(
    "<rect x=\"9\" y=\"5\" width=\"13\" height=\"5\" rx=\"2\"/><rect x=\"9\" y=\"14\" width=\"13\" height=\"5\" "
    "rx=\"2\"/><path d=\"M1 8l3 4-3 4\"/>");
constexpr const char kRowsChevronLeftIcon[] = QZ_CURSOR_ICON(
    "<rect x=\"2\" y=\"5\" width=\"13\" height=\"5\" rx=\"2\"/><rect x=\"2\" y=\"14\" width=\"13\" height=\"5\" "
    "rx=\"2\"/><path d=\"M23 8l-3 4 3 4\"/>");
constexpr const char kPenToolIcon[] = QZ_CURSOR_ICON(
    "<path d=\"M2 2l7.6 7.6\"/><circle cx=\"11\" cy=\"11\" r=\"2\"/><path d=\"M18 13l-1.5-7L2 2l4 14.5 7 1.5\"/>"
    "<path d=\"M13 18l5-5 3 3-5 5z\"/>");
constexpr const char kPlusIcon[] = QZ_CURSOR_ICON("<path d=\"M5 12h14\"/><path d=\"M12 5v14\"/>");
constexpr const char kGrabbingHandIcon[] = QZ_CURSOR_ICON(
    "<path d=\"M8 12V8.5a2 2 0 0 1 4 0V11\"/><path d=\"M12 10V7.5a2 2 0 0 1 4 0v3\"/>"
    "<path d=\"M16 9.5a2 2 0 0 1 4 0V15a6 6 0 0 1-6 6h-2a6 6 0 0 1-6-6v-2a1 1 0 0 1 2 0v1\"/>");
constexpr const char kZoomInIcon[] = QZ_CURSOR_ICON(
    "<circle cx=\"10\" cy=\"10\" r=\"7\"/><path d=\"M21 21l-6-6\"/><path d=\"M10 7v6\"/><path d=\"M7 10h6\"/>");
constexpr const char kZoomOutIcon[] =
    QZ_CURSOR_ICON("<circle cx=\"10\" cy=\"10\" r=\"7\"/><path d=\"M21 21l-6-6\"/><path d=\"M7 10h6\"/>");
constexpr const char kCrosshairIcon[] = QZ_CURSOR_ICON(
    "<circle cx=\"12\" cy=\"12\" r=\"10\"/><path d=\"M22 12h-4\"/><path d=\"M6 12H2\"/><path d=\"M12 6V2\"/>"
    "<path d=\"M12 22v-4\"/>");
constexpr const char kEyedropperIcon[] = QZ_CURSOR_ICON(
    "<path d=\"M10 7l7 7\"/><path d=\"M11.5 8.5L3 17v4h4l8.5-8.5\"/><path d=\"M3 21l-2 2\"/>"
    "<path d=\"M12.5 9.5L16 6a1.5 1.5 0 0 1 2 2l-3.5 3.5\"/>");
constexpr const char kMoveIcon[] = QZ_CURSOR_ICON(
    "<path d=\"M12 2v20\"/><path d=\"M2 12h20\"/><path d=\"M9 5l3-3 3 3\"/><path d=\"M9 19l3 3 3-3\"/>"
    "<path d=\"M5 9l-3 3 3 3\"/><path d=\"M19 9l3 3-3 3\"/>");
constexpr const char kNotAllowedIcon[] =
    QZ_CURSOR_ICON("<circle cx=\"12\" cy=\"12\" r=\"10\"/><path d=\"M4.9 4.9l14.2 14.2\"/>");

#undef QZ_CURSOR_ICON

constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
constexpr std::uint32_t kLabelRed = 0xFFE5484Du;
constexpr std::uint32_t kAmber = 0xFFF5C518u;
// The outline under every picture, as straight floats.
constexpr float kOutlineR = 0.0627451f;
constexpr float kOutlineG = 0.0627451f;
constexpr float kOutlineB = 0.07058824f;

constexpr CursorLayer StandardLayer(const char* icon, std::uint32_t color) { return {icon, 3, 3, 26, 26, color}; }

CursorPicture OneLayer(CursorLayer layer, float hotspotX = 16.0f, float hotspotY = 16.0f) {
  CursorPicture picture;
  picture.layers[0] = layer;
  picture.layerCount = 1;
  picture.hotspotX = hotspotX;
  picture.hotspotY = hotspotY;
  return picture;
}

// ---- A reader for the small SVG subset the icons use: path (every command,
// arcs included), line, polyline, polygon, circle, ellipse and rect, with
// fill, fill-rule, stroke and stroke-width inherited through svg and g.

struct IconShape {
  VectorPath path;
  bool filled = false;
  bool evenOdd = false;
  float strokeWidth = 0.0f;  // 0: not stroked
};

struct ParsedIcon {
  bool ok = false;
  float viewX = 0.0f;
  float viewY = 0.0f;
  float viewWidth = 24.0f;
  float viewHeight = 24.0f;
  std::vector<IconShape> shapes;
};

struct Attribute {
  std::string_view name;
  std::string_view value;
};

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool IsNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
         c == ':' || c == '.';
}

// Numbers and flags of attribute values and path data, separated by blanks
// and commas.
class NumberReader {
 public:
  explicit NumberReader(std::string_view text) : text_(text) {}

  void Skip() {
    while (pos_ < text_.size() && (IsSpace(text_[pos_]) || text_[pos_] == ',')) ++pos_;
  }
  bool AtEnd() {
    Skip();
    return pos_ >= text_.size();
  }
  bool AtNumber() {
    Skip();
    if (pos_ >= text_.size()) return false;
    const char c = text_[pos_];
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.';
  }
  char Peek() const { return pos_ < text_.size() ? text_[pos_] : '\0'; }
  void Advance() { ++pos_; }

  bool Number(float& out) {
    Skip();
    std::size_t start = pos_;
    if (start < text_.size() && text_[start] == '+') ++start;
    float value = 0.0f;
    const auto [end, error] = std::from_chars(text_.data() + start, text_.data() + text_.size(), value);
    if (error != std::errc() || !std::isfinite(value)) return false;
    pos_ = static_cast<std::size_t>(end - text_.data());
    out = value;
    return true;
  }
  // An arc flag: one '0' or '1', which may touch the next number.
  bool Flag(bool& out) {
    Skip();
    if (pos_ >= text_.size() || (text_[pos_] != '0' && text_[pos_] != '1')) return false;
    out = text_[pos_++] == '1';
    return true;
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

// Appends the arc from `from` to `to` as cubic curves (the endpoint
// parameterisation of SVG arcs).
void AppendArc(PathBuilder& builder, Point from, float rx, float ry, float rotationDegrees, bool largeArc, bool sweep,
               Point to) {
  if (from == to) return;
  rx = std::fabs(rx);
  ry = std::fabs(ry);
  if (rx == 0.0f || ry == 0.0f) {
    builder.LineTo(to.x, to.y);
    return;
  }
  const double phi = static_cast<double>(rotationDegrees) * 3.14159265358979323846 / 180.0;
  const double cosPhi = std::cos(phi), sinPhi = std::sin(phi);
  const double hx = (static_cast<double>(from.x) - to.x) / 2, hy = (static_cast<double>(from.y) - to.y) / 2;
  const double x1 = cosPhi * hx + sinPhi * hy, y1 = -sinPhi * hx + cosPhi * hy;
  double rxd = rx, ryd = ry;
  const double lambda = (x1 * x1) / (rxd * rxd) + (y1 * y1) / (ryd * ryd);
  if (lambda > 1) {
    rxd *= std::sqrt(lambda);
    ryd *= std::sqrt(lambda);
  }
  const double num = rxd * rxd * ryd * ryd - rxd * rxd * y1 * y1 - ryd * ryd * x1 * x1;
  const double den = rxd * rxd * y1 * y1 + ryd * ryd * x1 * x1;
  double coef = den > 0 ? std::sqrt(std::max(0.0, num / den)) : 0.0;
  if (largeArc == sweep) coef = -coef;
  const double cxp = coef * rxd * y1 / ryd, cyp = -coef * ryd * x1 / rxd;
  const double cx = cosPhi * cxp - sinPhi * cyp + (static_cast<double>(from.x) + to.x) / 2;
  const double cy = sinPhi * cxp + cosPhi * cyp + (static_cast<double>(from.y) + to.y) / 2;
  const double startAngle = std::atan2((y1 - cyp) / ryd, (x1 - cxp) / rxd);
  double delta = std::atan2((-y1 - cyp) / ryd, (-x1 - cxp) / rxd) - startAngle;
  constexpr double kTwoPi = 2 * 3.14159265358979323846;
  if (sweep && delta < 0) delta += kTwoPi;
  if (!sweep && delta > 0) delta -= kTwoPi;

  const int pieces = std::clamp(static_cast<int>(std::ceil(std::fabs(delta) / (kTwoPi / 4) - 1e-9)), 1, 4);
  const double step = delta / pieces;
  const double t = 4.0 / 3.0 * std::tan(step / 4);
  auto map = [&](double ux, double uy) {
    return Point{static_cast<float>(cx + rxd * cosPhi * ux - ryd * sinPhi * uy),
                 static_cast<float>(cy + rxd * sinPhi * ux + ryd * cosPhi * uy)};
  };
  double a = startAngle;
  for (int i = 0; i < pieces; ++i) {
    const double b = a + step;
    const double ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b);
    const Point c1 = map(ca - t * sa, sa + t * ca);
    const Point c2 = map(cb + t * sb, sb - t * cb);
    const Point end = i + 1 == pieces ? to : map(cb, sb);
    builder.CubicTo(c1.x, c1.y, c2.x, c2.y, end.x, end.y);
    a = b;
  }
}

// Path data into `path`; false on any malformed command or number.
bool ParsePathData(std::string_view data, VectorPath& path) {
  NumberReader reader(data);
  PathBuilder builder(&path);
  Point current, subpathStart, lastControl;
  char command = 0;
  char previous = 0;  // the previous command, upper case
  bool first = true;
  while (!reader.AtEnd()) {
    const char c = reader.Peek();
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
      command = c;
      reader.Advance();
    } else if (command == 0 || command == 'Z' || command == 'z') {
      return false;  // numbers without a command
    }
    const bool relative = command >= 'a' && command <= 'z';
    const char upper = relative ? static_cast<char>(command - 'a' + 'A') : command;
    if (first && upper != 'M') return false;
    first = false;
    const Point base = relative ? current : Point{};
    float v[7] = {};
    auto numbers = [&](int count) {
      for (int i = 0; i < count; ++i) {
        if (!reader.Number(v[i])) return false;
      }
      return true;
    };
    switch (upper) {
      case 'M':
        if (!numbers(2)) return false;
        current = subpathStart = {base.x + v[0], base.y + v[1]};
        builder.MoveTo(current.x, current.y);
        command = relative ? 'l' : 'L';  // further pairs are lines
        break;
      case 'L':
        if (!numbers(2)) return false;
        current = {base.x + v[0], base.y + v[1]};
        builder.LineTo(current.x, current.y);
        break;
      case 'H':
        if (!numbers(1)) return false;
        current.x = base.x + v[0];
        builder.LineTo(current.x, current.y);
        break;
      case 'V':
        if (!numbers(1)) return false;
        current.y = (relative ? current.y : 0.0f) + v[0];
        builder.LineTo(current.x, current.y);
        break;
      case 'C':
      case 'S': {
        Point c1;
        if (upper == 'C') {
          if (!numbers(6)) return false;
          c1 = {base.x + v[0], base.y + v[1]};
        } else {
          if (!numbers(4)) return false;
          c1 = (previous == 'C' || previous == 'S')
                   ? Point{2 * current.x - lastControl.x, 2 * current.y - lastControl.y}
                   : current;
          v[4] = v[2], v[5] = v[3], v[2] = v[0], v[3] = v[1];
        }
        const Point c2{base.x + v[2], base.y + v[3]};
        const Point end{base.x + v[4], base.y + v[5]};
        builder.CubicTo(c1.x, c1.y, c2.x, c2.y, end.x, end.y);
        lastControl = c2;
        current = end;
        break;
      }
      case 'Q':
      case 'T': {
        Point q, end;
        if (upper == 'Q') {
          if (!numbers(4)) return false;
          q = {base.x + v[0], base.y + v[1]};
          end = {base.x + v[2], base.y + v[3]};
        } else {
          if (!numbers(2)) return false;
          q = (previous == 'Q' || previous == 'T') ? Point{2 * current.x - lastControl.x, 2 * current.y - lastControl.y}
                                                   : current;
          end = {base.x + v[0], base.y + v[1]};
        }
        const Point c1{current.x + 2.0f / 3.0f * (q.x - current.x), current.y + 2.0f / 3.0f * (q.y - current.y)};
        const Point c2{end.x + 2.0f / 3.0f * (q.x - end.x), end.y + 2.0f / 3.0f * (q.y - end.y)};
        builder.CubicTo(c1.x, c1.y, c2.x, c2.y, end.x, end.y);
        lastControl = q;
        current = end;
        break;
      }
      case 'A': {
        bool large = false, sweep = false;
        if (!numbers(3) || !reader.Flag(large) || !reader.Flag(sweep) || !reader.Number(v[3]) || !reader.Number(v[4])) {
          return false;
        }
        const Point end{base.x + v[3], base.y + v[4]};
        AppendArc(builder, current, v[0], v[1], v[2], large, sweep, end);
        current = end;
        break;
      }
      case 'Z':
        builder.Close();
        current = subpathStart;
        break;
      default:
        return false;
    }
    previous = upper;
  }
  return !first;
}

bool ParseNumberList(std::string_view text, std::vector<float>& out) {
  NumberReader reader(text);
  out.clear();
  while (!reader.AtEnd()) {
    float value = 0.0f;
    if (!reader.Number(value)) return false;
    out.push_back(value);
  }
  return true;
}

bool ParseOne(std::string_view text, float& out) {
  NumberReader reader(text);
  float value = 0.0f;
  if (!reader.Number(value) || !reader.AtEnd()) return false;
  out = value;
  return true;
}

struct ShapeStyle {
  bool filled = true;  // the initial values of SVG
  bool evenOdd = false;
  bool stroked = false;
  float strokeWidth = 1.0f;
};

std::string_view Find(const std::vector<Attribute>& attributes, std::string_view name) {
  for (const Attribute& a : attributes) {
    if (a.name == name) return a.value;
  }
  return {};
}

bool Has(const std::vector<Attribute>& attributes, std::string_view name) {
  for (const Attribute& a : attributes) {
    if (a.name == name) return true;
  }
  return false;
}

void ApplyStyle(const std::vector<Attribute>& attributes, ShapeStyle& style) {
  if (Has(attributes, "fill")) style.filled = Find(attributes, "fill") != "none";
  if (Has(attributes, "fill-rule")) style.evenOdd = Find(attributes, "fill-rule") == "evenodd";
  if (Has(attributes, "stroke")) style.stroked = Find(attributes, "stroke") != "none";
  float width = 0.0f;
  if (ParseOne(Find(attributes, "stroke-width"), width) && width >= 0.0f) style.strokeWidth = width;
}

// One element's geometry; false when it is malformed.
bool BuildShape(std::string_view name, const std::vector<Attribute>& attributes, VectorPath& path) {
  PathBuilder builder(&path);
  auto number = [&](std::string_view attribute, float fallback) {
    float value = fallback;
    if (Has(attributes, attribute) && !ParseOne(Find(attributes, attribute), value)) return fallback;
    return value;
  };
  if (name == "path") return ParsePathData(Find(attributes, "d"), path);
  if (name == "line") {
    builder.MoveTo(number("x1", 0), number("y1", 0));
    builder.LineTo(number("x2", 0), number("y2", 0));
    return true;
  }
  if (name == "polyline" || name == "polygon") {
    std::vector<float> points;
    if (!ParseNumberList(Find(attributes, "points"), points) || points.size() % 2 != 0) return false;
    for (std::size_t i = 0; i + 1 < points.size(); i += 2) {
      if (i == 0) {
        builder.MoveTo(points[i], points[i + 1]);
      } else {
        builder.LineTo(points[i], points[i + 1]);
      }
    }
    if (name == "polygon" && !points.empty()) builder.Close();
    return true;
  }
  if (name == "circle") {
    const float r = number("r", 0);
    builder.AddEllipse(number("cx", 0), number("cy", 0), r, r);
    return true;
  }
  if (name == "ellipse") {
    builder.AddEllipse(number("cx", 0), number("cy", 0), number("rx", 0), number("ry", 0));
    return true;
  }
  if (name == "rect") {
    float rx = number("rx", -1), ry = number("ry", -1);
    if (rx < 0) rx = ry;
    if (ry < 0) ry = rx;
    builder.AddRect(number("x", 0), number("y", 0), number("width", 0), number("height", 0), std::max(rx, 0.0f),
                    std::max(ry, 0.0f));
    return true;
  }
  return true;  // an element that draws nothing
}

ParsedIcon ParseIcon(std::string_view text) {
  ParsedIcon icon;
  std::vector<ShapeStyle> styles{ShapeStyle{}};
  std::vector<Attribute> attributes;
  bool sawRoot = false;
  std::size_t i = 0;
  while ((i = text.find('<', i)) != std::string_view::npos) {
    ++i;
    if (text.substr(i, 3) == "!--") {
      const std::size_t end = text.find("-->", i);
      if (end == std::string_view::npos) return {};
      i = end + 3;
      continue;
    }
    if (i < text.size() && (text[i] == '?' || text[i] == '!')) {
      const std::size_t end = text.find('>', i);
      if (end == std::string_view::npos) return {};
      i = end + 1;
      continue;
    }
    const bool closing = i < text.size() && text[i] == '/';
    if (closing) ++i;
    const std::size_t nameStart = i;
    while (i < text.size() && IsNameChar(text[i])) ++i;
    const std::string_view name = text.substr(nameStart, i - nameStart);
    if (name.empty()) return {};

    attributes.clear();
    bool selfClosing = false;
    for (;;) {
      while (i < text.size() && IsSpace(text[i])) ++i;
      if (i >= text.size()) return {};
      if (text[i] == '>') {
        ++i;
        break;
      }
      if (text[i] == '/' && i + 1 < text.size() && text[i + 1] == '>') {
        selfClosing = true;
        i += 2;
        break;
      }
      const std::size_t attributeStart = i;
      while (i < text.size() && IsNameChar(text[i])) ++i;
      const std::string_view attributeName = text.substr(attributeStart, i - attributeStart);
      while (i < text.size() && IsSpace(text[i])) ++i;
      if (attributeName.empty() || i >= text.size() || text[i] != '=') return {};
      ++i;
      while (i < text.size() && IsSpace(text[i])) ++i;
      if (i >= text.size() || (text[i] != '"' && text[i] != '\'')) return {};
      const char quote = text[i++];
      const std::size_t end = text.find(quote, i);
      if (end == std::string_view::npos) return {};
      attributes.push_back({attributeName, text.substr(i, end - i)});
      i = end + 1;
    }

    if (closing) {
      if (name == "g" && styles.size() > 1) styles.pop_back();
      continue;
    }
    ShapeStyle style = styles.back();
    ApplyStyle(attributes, style);
    if (name == "svg") {
      if (Has(attributes, "viewBox")) {
        std::vector<float> box;
        if (!ParseNumberList(Find(attributes, "viewBox"), box) || box.size() != 4 || !(box[2] > 0) || !(box[3] > 0)) {
          return {};
        }
        icon.viewX = box[0], icon.viewY = box[1], icon.viewWidth = box[2], icon.viewHeight = box[3];
      }
      styles.back() = style;
      sawRoot = true;
      continue;
    }
    if (name == "g") {
      if (!selfClosing) styles.push_back(style);
      continue;
    }
    IconShape shape;
    if (!BuildShape(name, attributes, shape.path)) return {};
    shape.filled = style.filled;
    shape.evenOdd = style.evenOdd;
    shape.strokeWidth = style.stroked ? style.strokeWidth : 0.0f;
    if (!shape.path.verbs.empty() && (shape.filled || shape.strokeWidth > 0.0f))
      icon.shapes.push_back(std::move(shape));
  }
  icon.ok = sawRoot;
  return icon;
}

// Parses are kept for the life of the process, keyed by the address of the
// icon text (static text only); a failed parse is kept too and never
// retried. Entries are never removed, so the returned pointer stays valid.
const ParsedIcon* CachedIcon(const char* source) {
  static std::mutex mutex;
  static std::unordered_map<const char*, ParsedIcon> cache;
  std::lock_guard<std::mutex> lock(mutex);
  auto it = cache.find(source);
  if (it == cache.end()) it = cache.emplace(source, ParseIcon(std::string_view(source))).first;
  return &it->second;
}

// ---- The analytic rasteriser.

struct Run {
  std::uint32_t first = 0;
  std::uint32_t count = 0;
  int mode = 0;  // 0 stroke, 1 non-zero fill, 2 even-odd fill
  float halfWidth = 0.0f;
  // Bounds of the run's segments, to skip pixels it cannot reach.
  float minX = 0.0f, minY = 0.0f, maxX = 0.0f, maxY = 0.0f;
};

struct LayerRecord {
  std::uint32_t firstRun = 0;
  std::uint32_t runCount = 0;
  std::uint32_t color = 0;
};

float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

// Area of the unit pixel row right of x, integrated (see FillCoverage).
float AreaIntegral(float x) {
  const float c = Clamp01(x);
  return std::min(x, 0.0f) + c - c * c / 2.0f;
}

float SegmentDistance(const PathEdge& s, float px, float py) {
  const float dx = s.x1 - s.x0, dy = s.y1 - s.y0;
  const float lengthSquared = dx * dx + dy * dy;
  float ex = px - s.x0, ey = py - s.y0;
  if (lengthSquared > 1e-12f) {
    const float t = Clamp01((ex * dx + ey * dy) / lengthSquared);
    ex = px - (s.x0 + t * dx);
    ey = py - (s.y0 + t * dy);
  }
  return std::sqrt(ex * ex + ey * ey);
}

// Signed area of pixel (px, py) covered right of the run's edges.
float FillWinding(const PathEdge* segments, std::uint32_t count, float px, float py) {
  float w = 0.0f;
  for (std::uint32_t i = 0; i < count; ++i) {
    const PathEdge& s = segments[i];
    const float ya = std::max(py, std::min(s.y0, s.y1));
    const float yb = std::min(py + 1.0f, std::max(s.y0, s.y1));
    if (ya >= yb) continue;
    const float slope = (s.x1 - s.x0) / (s.y1 - s.y0);
    const float xa = s.x0 + (ya - s.y0) * slope - px;
    const float xb = s.x0 + (yb - s.y0) * slope - px;
    const float xl = std::min(xa, xb), xr = std::max(xa, xb);
    const float h = yb - ya;
    float a;
    if (xr - xl < 1.0f / 4096.0f) {
      a = h * Clamp01(1.0f - (xa + xb) / 2.0f);
    } else {
      a = h * (AreaIntegral(xr) - AreaIntegral(xl)) / (xr - xl);
    }
    w += s.y1 >= s.y0 ? a : -a;
  }
  return w;
}

std::uint32_t ToByte(float v) { return static_cast<std::uint32_t>(std::floor(Clamp01(v) * 255.0f + 0.5f)); }

void ComposeLayer(const LayerRecord& layer, const std::vector<Run>& runs, const std::vector<PathEdge>& segments,
                  int side, std::vector<std::uint32_t>& pixels) {
  const float ca = static_cast<float>((layer.color >> 24) & 0xFF) / 255.0f;
  const float cr = static_cast<float>((layer.color >> 16) & 0xFF) / 255.0f * ca;
  const float cg = static_cast<float>((layer.color >> 8) & 0xFF) / 255.0f * ca;
  const float cb = static_cast<float>(layer.color & 0xFF) / 255.0f * ca;
  for (int y = 0; y < side; ++y) {
    const float py = static_cast<float>(y), centreY = py + 0.5f;
    for (int x = 0; x < side; ++x) {
      const float px = static_cast<float>(x), centreX = px + 0.5f;
      float shapeClear = 1.0f, outlineClear = 1.0f;
      for (std::uint32_t r = layer.firstRun; r < layer.firstRun + layer.runCount; ++r) {
        const Run& run = runs[r];
        const PathEdge* first = segments.data() + run.first;
        if (run.mode == 0) {
          const float h = run.halfWidth, reach = 2.0f * h + 0.5f;
          if (centreX < run.minX - reach || centreX > run.maxX + reach || centreY < run.minY - reach ||
              centreY > run.maxY + reach) {
            continue;  // farther than the outline reaches: no effect
          }
          float d = SegmentDistance(first[0], centreX, centreY);
          for (std::uint32_t i = 1; i < run.count; ++i) d = std::min(d, SegmentDistance(first[i], centreX, centreY));
          shapeClear *= 1.0f - Clamp01(h + 0.5f - d);
          outlineClear *= 1.0f - Clamp01(2.0f * h - d + 0.5f);
        } else {
          if (run.maxY <= py || run.minY >= py + 1.0f) continue;  // no edge crosses this row
          const float w = std::fabs(FillWinding(first, run.count, px, py));
          float k;
          if (run.mode == 1) {
            k = std::min(w, 1.0f);
          } else {
            const float m = std::nearbyint(w / 2.0f);  // ties to even
            k = std::fabs(w - 2.0f * m);
          }
          shapeClear *= 1.0f - k;
          outlineClear *= 1.0f - k;
        }
      }
      const float a = 1.0f - shapeClear, b = 1.0f - outlineClear;
      if (a <= 0.0f && b <= 0.0f) continue;  // transparent source: the target stays
      const float under = b * (1.0f - ca * a);
      const float sr = cr * a + kOutlineR * under, sg = cg * a + kOutlineG * under;
      const float sb = cb * a + kOutlineB * under, sa = ca * a + under;
      std::uint32_t& word = pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(side) + x];
      const float keep = 1.0f - sa;
      const float dr = static_cast<float>((word >> 16) & 0xFF) / 255.0f;
      const float dg = static_cast<float>((word >> 8) & 0xFF) / 255.0f;
      const float db = static_cast<float>(word & 0xFF) / 255.0f;
      const float da = static_cast<float>((word >> 24) & 0xFF) / 255.0f;
      word = (ToByte(sa + da * keep) << 24) | (ToByte(sr + dr * keep) << 16) | (ToByte(sg + dg * keep) << 8) |
             ToByte(sb + db * keep);
    }
  }
}

void AddRun(std::vector<Run>& runs, const std::vector<PathEdge>& segments, std::size_t first, int mode,
            float halfWidth) {
  if (segments.size() == first) return;
  Run run;
  run.first = static_cast<std::uint32_t>(first);
  run.count = static_cast<std::uint32_t>(segments.size() - first);
  run.mode = mode;
  run.halfWidth = halfWidth;
  run.minX = run.maxX = segments[first].x0;
  run.minY = run.maxY = segments[first].y0;
  for (std::size_t i = first; i < segments.size(); ++i) {
    const PathEdge& s = segments[i];
    run.minX = std::min({run.minX, s.x0, s.x1});
    run.maxX = std::max({run.maxX, s.x0, s.x1});
    run.minY = std::min({run.minY, s.y0, s.y1});
    run.maxY = std::max({run.maxY, s.y0, s.y1});
  }
  runs.push_back(run);
}

bool IsFinite(Point p) { return std::isfinite(p.x) && std::isfinite(p.y); }

int RoundHalfAway(float v) { return static_cast<int>(std::lround(v)); }

}  // namespace

bool IsSystemCursorKind(int kind) {
  return (kind >= kCursorArrow && kind <= kCursorResizeDiagonalRising) || kind == kCursorCrosshair;
}

CursorPicture CursorPictureFor(int kind) {
  switch (kind) {
    case kCursorArrow:
      return OneLayer({kPointerArrowIcon, 0, 0, 32, 32, kWhite}, 5.382667f, 6.250667f);
    case kCursorHand:
      return OneLayer({kHandIcon, 0, 0, 32, 32, kWhite}, 10.666667f, 2.666667f);
    case kCursorTextBeam:
      return OneLayer(StandardLayer(kTextIcon, kWhite));
    case kCursorResizeHorizontal:
      return OneLayer(StandardLayer(kHorizontalArrowsIcon, kWhite));
    case kCursorResizeVertical:
      return OneLayer(StandardLayer(kVerticalArrowsIcon, kWhite));
    case kCursorResizeDiagonalFalling:
      return OneLayer(StandardLayer(kDiagonalFallingIcon, kWhite));
    case kCursorResizeDiagonalRising:
      return OneLayer(StandardLayer(kDiagonalRisingIcon, kWhite));
    case kCursorChevronRight:
      return OneLayer(StandardLayer(kChevronRightIcon, kLabelRed));
    case kCursorChevronLeft:
      return OneLayer(StandardLayer(kChevronLeftIcon, kLabelRed));
    case kCursorDoubleChevronRight:
      return OneLayer(StandardLayer(kDoubleChevronRightIcon, kAmber));
    case kCursorDoubleChevronLeft:
      return OneLayer(StandardLayer(kDoubleChevronLeftIcon, kAmber));
    case kCursorSwap:
      return OneLayer(StandardLayer(kSwapArrowsIcon, kWhite));
    case kCursorChevronsInward:
      return OneLayer(StandardLayer(kChevronsInwardIcon, kWhite));
    case kCursorChevronsOutward:
      return OneLayer(StandardLayer(kChevronsOutwardIcon, kWhite));
    case kCursorGauge:
      return OneLayer(StandardLayer(kGaugeIcon, kWhite));
    case kCursorScissors:
      return OneLayer(StandardLayer(kScissorsIcon, kWhite));
    case kCursorRowsRight:
      return OneLayer(StandardLayer(kRowsChevronRightIcon, kWhite), 7, 16);
    case kCursorRowsLeft:
      return OneLayer(StandardLayer(kRowsChevronLeftIcon, kWhite), 25, 16);
    case kCursorPen:
      return OneLayer(StandardLayer(kPenToolIcon, kWhite), 5, 5);
    case kCursorPenPlus: {
      CursorPicture picture = OneLayer({kPenToolIcon, 2, 2, 24, 24, kWhite}, 5, 5);
      picture.layers[1] = {kPlusIcon, 19, 19, 11, 11, kWhite};
      picture.layerCount = 2;
      return picture;
    }
    case kCursorOpenHand:
      return OneLayer(StandardLayer(kHandIcon, kWhite));
    case kCursorGrabbing:
      return OneLayer(StandardLayer(kGrabbingHandIcon, kWhite));
    case kCursorZoomIn:
      return OneLayer(StandardLayer(kZoomInIcon, kWhite), 14, 14);
    case kCursorZoomOut:
      return OneLayer(StandardLayer(kZoomOutIcon, kWhite), 14, 14);
    case kCursorCrosshair:
      return OneLayer(StandardLayer(kCrosshairIcon, kWhite));
    case kCursorEyedropper:
      return OneLayer(StandardLayer(kEyedropperIcon, kWhite), 4, 28);
    case kCursorMove:
      return OneLayer(StandardLayer(kMoveIcon, kWhite));
    case kCursorNotAllowed:
      return OneLayer(StandardLayer(kNotAllowedIcon, kLabelRed));
    default:
      return {};
  }
}

bool RenderCursorPicture(const CursorPicture& picture, int side, std::vector<std::uint32_t>& pixels) {
  pixels.clear();
  if (side <= 0 || side > 1024) return false;
  const int layerCount = std::clamp(picture.layerCount, 0, static_cast<std::int32_t>(picture.layers.size()));
  if (layerCount == 0 || !picture.layers[0].iconSource) return false;

  std::vector<PathEdge> segments;
  std::vector<Run> runs;
  std::vector<LayerRecord> records;
  const float c = static_cast<float>(side) / 32.0f;
  for (int l = 0; l < layerCount; ++l) {
    const CursorLayer& layer = picture.layers[static_cast<std::size_t>(l)];
    if (!layer.iconSource) continue;
    const ParsedIcon* icon = CachedIcon(layer.iconSource);
    if (!icon->ok) continue;
    // Centre the view box in a 24-unit square, then that square in the
    // layer's box, keeping the aspect both times.
    const float vx = icon->viewX, vy = icon->viewY, vw = icon->viewWidth, vh = icon->viewHeight;
    const float b = std::min(24.0f / std::max(vw, 0.001f), 24.0f / std::max(vh, 0.001f));
    const float bx = c * layer.x, by = c * layer.y, bw = c * layer.width, bh = c * layer.height;
    const float f = std::min(bw, bh) / 24.0f;
    const float s = b * f;
    const float ox = ((24.0f - b * vw) / 2.0f - b * vx) * f + bx + (bw - 24.0f * f) / 2.0f;
    const float oy = ((24.0f - b * vh) / 2.0f - b * vy) * f + by + (bh - 24.0f * f) / 2.0f;
    if (!std::isfinite(s) || !std::isfinite(ox) || !std::isfinite(oy)) continue;

    const std::size_t firstRun = runs.size();
    for (const IconShape& shape : icon->shapes) {
      if (shape.filled) {
        const std::size_t first = segments.size();
        shape.path.Flatten(s, ox, oy, 0.05f, true, segments);
        AddRun(runs, segments, first, shape.evenOdd ? 2 : 1, 0.0f);
      }
      if (shape.strokeWidth > 0.0f) {
        const std::size_t first = segments.size();
        shape.path.Flatten(s, ox, oy, 0.05f, false, segments);
        AddRun(runs, segments, first, 0, shape.strokeWidth * s / 2.0f);
      }
    }
    if (runs.size() > firstRun) {
      records.push_back(
          {static_cast<std::uint32_t>(firstRun), static_cast<std::uint32_t>(runs.size() - firstRun), layer.color});
    }
  }
  if (records.empty()) return false;

  pixels.assign(static_cast<std::size_t>(side) * static_cast<std::size_t>(side), 0u);
  for (const LayerRecord& record : records) ComposeLayer(record, runs, segments, side, pixels);
  return true;
}

CursorImage BuildCursorImage(int kind, float scale) {
  if (IsSystemCursorKind(kind)) return {};
  const CursorPicture picture = CursorPictureFor(kind);
  if (picture.layerCount <= 0 || !picture.layers[0].iconSource) return {};
  if (!std::isfinite(scale)) scale = 1.0f;
  scale = std::clamp(scale, 0.5f, 4.0f);
  const int side = std::max(RoundHalfAway(scale * 32.0f), 16);

  CursorImage image;
  if (!RenderCursorPicture(picture, side, image.pixels)) return {};
  image.width = image.height = side;
  image.hotspotX = std::clamp(RoundHalfAway(scale * picture.hotspotX), 0, side - 1);
  image.hotspotY = std::clamp(RoundHalfAway(scale * picture.hotspotY), 0, side - 1);
  return image;
}

void DrawCursor(Renderer& renderer, int kind, Point position, float size) {
  if (!IsFinite(position)) return;
  if (kind == kCursorDefault || kind == kCursorHidden || kind == 30) return;
  CursorPicture picture = CursorPictureFor(kind);
  if (picture.layerCount <= 0 || !picture.layers[0].iconSource) picture = CursorPictureFor(kCursorArrow);
  const int layerCount = std::clamp(picture.layerCount, 0, static_cast<std::int32_t>(picture.layers.size()));
  if (layerCount == 0) return;

  const float side = std::isfinite(size) ? std::clamp(size, 16.0f, 1024.0f) : 16.0f;
  const float s = side / 32.0f;
  const float g = std::max(2.0f * s, 2.0f);
  const float ox = position.x - s * picture.hotspotX;
  const float oy = position.y - s * picture.hotspotY;

  static constexpr float kOffsets[8][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}, {-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
  const Color outline{kOutlineR, kOutlineG, kOutlineB, 1.0f};
  for (const auto& offset : kOffsets) {
    for (int l = 0; l < layerCount; ++l) {
      const CursorLayer& layer = picture.layers[static_cast<std::size_t>(l)];
      renderer.DrawIcon(
          layer.iconSource,
          {ox + s * layer.x + offset[0] * g, oy + s * layer.y + offset[1] * g, s * layer.width, s * layer.height},
          outline);
    }
  }
  for (int l = 0; l < layerCount; ++l) {
    const CursorLayer& layer = picture.layers[static_cast<std::size_t>(l)];
    std::uint32_t alpha = (layer.color >> 24) & 0xFF;
    if (alpha == 0) alpha = 255;
    const Color color{static_cast<float>((layer.color >> 16) & 0xFF) / 255.0f,
                      static_cast<float>((layer.color >> 8) & 0xFF) / 255.0f,
                      static_cast<float>(layer.color & 0xFF) / 255.0f, static_cast<float>(alpha) / 255.0f};
    renderer.DrawIcon(layer.iconSource, {ox + s * layer.x, oy + s * layer.y, s * layer.width, s * layer.height}, color);
  }
}

int ResolveCursorKind(Element* element, Point point, std::uint32_t modifiers) {
  std::shared_ptr<Element> keep;  // the element answering, kept alive while it runs
  while (element) {
    keep = element->weak_from_this().lock();
    const int kind = element->CursorAtWithModifiers(point, modifiers);
    if (kind != kCursorDefault) return kind;
    element = element->parent;
  }
  return kCursorArrow;
}

// ---- The window's pointer state and painted pointer (declared in window.h).

void Window::SetPointerState(Point position, bool inside, std::uint32_t modifiers) {
  constexpr float kLimit = 1e6f;  // far outside any window, still exact enough
  if (!std::isnan(position.x)) pointerPosition.x = std::clamp(position.x, -kLimit, kLimit);
  if (!std::isnan(position.y)) pointerPosition.y = std::clamp(position.y, -kLimit, kLimit);
  pointerInside = inside;
  pointerModifiers = modifiers;
}

int Window::CursorKindUnderPointer() {
  const std::shared_ptr<Element> root = Content();  // hit testing runs element code
  Element* element = captureElement;
  if (!element && root) element = root->HitTest(pointerPosition);
  return ResolveCursorKind(element, pointerPosition, pointerModifiers);
}

void Window::PaintPointerOverlays() {
  dragSession.PaintGhost(renderer);
  if (largePointer && pointerInside) DrawCursor(renderer, CursorKindUnderPointer(), pointerPosition, 48.0f);
}

}  // namespace qz::ui
