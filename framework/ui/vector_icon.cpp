#include "ui/vector_icon.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace qz::ui {

namespace {

bool IsWhite(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsWhite(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsWhite(text.back())) text.remove_suffix(1);
  return text;
}

void SkipSeparators(std::string_view text, std::size_t& cursor) {
  while (cursor < text.size() && (IsWhite(text[cursor]) || text[cursor] == ',')) ++cursor;
}

// (a, b, c, d, e, f) as m11, m12, m21, m22, dx, dy; `left` applies after
// `right` to a point.
Matrix3x2 Multiply(const Matrix3x2& left, const Matrix3x2& right) {
  return {left.m11 * right.m11 + left.m21 * right.m12,         left.m12 * right.m11 + left.m22 * right.m12,
          left.m11 * right.m21 + left.m21 * right.m22,         left.m12 * right.m21 + left.m22 * right.m22,
          left.m11 * right.dx + left.m21 * right.dy + left.dx, left.m12 * right.dx + left.m22 * right.dy + left.dy};
}

constexpr float kPi = 3.1415927f;

float AttributeNumber(std::string_view tag, std::string_view name, float fallback) {
  const std::string_view value = FindAttribute(tag, name);
  std::size_t cursor = 0;
  float number = fallback;
  if (!ScanNumber(value, cursor, number)) return fallback;
  return number;
}

// Builds the geometry of a shape element; false for names that are no shape.
bool BuildShape(std::string_view name, std::string_view tag, PathBuilder& builder, bool& neverFilled) {
  neverFilled = false;
  if (name == "path") {
    ParsePathData(FindAttribute(tag, "d"), builder);
  } else if (name == "circle") {
    const float r = AttributeNumber(tag, "r", 0.0f);
    const float cy = AttributeNumber(tag, "cy", 0.0f);
    const float cx = AttributeNumber(tag, "cx", 0.0f);
    builder.AddEllipse(cx, cy, r, r);
  } else if (name == "ellipse") {
    const float ry = AttributeNumber(tag, "ry", 0.0f);
    const float rx = AttributeNumber(tag, "rx", 0.0f);
    const float cy = AttributeNumber(tag, "cy", 0.0f);
    const float cx = AttributeNumber(tag, "cx", 0.0f);
    builder.AddEllipse(cx, cy, rx, ry);
  } else if (name == "rect") {
    float rx = AttributeNumber(tag, "rx", -1.0f);
    float ry = AttributeNumber(tag, "ry", -1.0f);
    const float height = AttributeNumber(tag, "height", 0.0f);
    const float width = AttributeNumber(tag, "width", 0.0f);
    const float y = AttributeNumber(tag, "y", 0.0f);
    const float x = AttributeNumber(tag, "x", 0.0f);
    if (rx < 0.0f) rx = std::max(0.0f, ry);
    if (ry < 0.0f) ry = rx;
    builder.AddRect(x, y, width, height, rx, ry);
  } else if (name == "line") {
    const float y1 = AttributeNumber(tag, "y1", 0.0f);
    const float x1 = AttributeNumber(tag, "x1", 0.0f);
    const float y2 = AttributeNumber(tag, "y2", 0.0f);
    const float x2 = AttributeNumber(tag, "x2", 0.0f);
    builder.MoveTo(x1, y1);
    builder.LineTo(x2, y2);
    neverFilled = true;
  } else if (name == "polygon") {
    ParsePointList(FindAttribute(tag, "points"), true, builder);
  } else if (name == "polyline") {
    ParsePointList(FindAttribute(tag, "points"), false, builder);
  } else {
    return false;
  }
  return true;
}

}  // namespace

bool ScanNumber(std::string_view text, std::size_t& cursor, float& value) {
  SkipSeparators(text, cursor);
  if (cursor >= text.size()) return false;
  std::size_t i = cursor;
  if (text[i] == '+' || text[i] == '-') ++i;
  bool digits = false, point = false;
  for (; i < text.size(); ++i) {
    if (IsDigit(text[i])) {
      digits = true;
    } else if (text[i] == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (!digits) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    if (j < text.size() && IsDigit(text[j])) {
      while (j < text.size() && IsDigit(text[j])) ++j;
      i = j;
    }
  }
  // from_chars takes no leading '+'; it reads exactly the accepted bytes.
  std::size_t start = cursor;
  if (text[start] == '+') ++start;
  float parsed = 0.0f;
  const auto result = std::from_chars(text.data() + start, text.data() + i, parsed);
  if (result.ec == std::errc::result_out_of_range) {
    // Too large or too small for a float: the nearest representable value.
    const bool negative = text[cursor] == '-';
    bool hugeExponent = false;
    for (std::size_t k = start; k < i; ++k) {
      if (text[k] == 'e' || text[k] == 'E') hugeExponent = k + 1 < i && text[k + 1] != '-';
    }
    parsed = hugeExponent ? (negative ? -3.4028235e38f : 3.4028235e38f) : (negative ? -0.0f : 0.0f);
  } else if (result.ec != std::errc()) {
    return false;
  }
  value = parsed;
  cursor = i;
  return true;
}

std::string_view FindAttribute(std::string_view tag, std::string_view name) {
  if (name.empty()) return {};
  std::size_t from = 0;
  for (;;) {
    const std::size_t at = tag.find(name, from);
    if (at == std::string_view::npos) return {};
    from = at + 1;
    if (at == 0 || !IsWhite(tag[at - 1])) continue;
    std::size_t i = at + name.size();
    while (i < tag.size() && (tag[i] == ' ' || tag[i] == '\t')) ++i;
    if (i >= tag.size() || tag[i] != '=') continue;
    ++i;
    while (i < tag.size() && (tag[i] == ' ' || tag[i] == '\t')) ++i;
    if (i >= tag.size() || (tag[i] != '"' && tag[i] != '\'')) continue;
    const char quote = tag[i];
    const std::size_t end = tag.find(quote, i + 1);
    if (end == std::string_view::npos) return {};
    return tag.substr(i + 1, end - i - 1);
  }
}

void ApplyPaintProperty(std::string_view name, std::string_view value, IconPaintState& state) {
  name = Trim(name);
  value = Trim(value);
  const auto off = [](std::string_view v) { return v == "none" || v == "transparent"; };
  std::size_t cursor = 0;
  float number = 0.0f;
  if (name == "fill") {
    state.fill = !off(value);
  } else if (name == "stroke") {
    state.stroke = !off(value);
  } else if (name == "fill-rule") {
    state.evenOdd = value == "evenodd";
  } else if (name == "stroke-width") {
    if (ScanNumber(value, cursor, number)) state.strokeWidth = number;
  } else if (name == "fill-opacity") {
    if (ScanNumber(value, cursor, number) && number <= 0.0f) state.fill = false;
  } else if (name == "stroke-opacity") {
    if (ScanNumber(value, cursor, number) && number <= 0.0f) state.stroke = false;
  }
}

void ApplyPresentation(std::string_view tag, IconPaintState& state) {
  for (std::string_view name : {"fill", "fill-rule", "stroke", "stroke-width", "fill-opacity", "stroke-opacity"}) {
    const std::string_view value = FindAttribute(tag, name);
    if (!value.empty()) ApplyPaintProperty(name, value, state);
  }
  std::string_view style = FindAttribute(tag, "style");
  while (!style.empty()) {
    const std::size_t end = style.find(';');
    const std::string_view declaration = style.substr(0, end);
    const std::size_t colon = declaration.find(':');
    if (!declaration.empty() && colon != std::string_view::npos) {
      ApplyPaintProperty(declaration.substr(0, colon), declaration.substr(colon + 1), state);
    }
    if (end == std::string_view::npos) break;
    style.remove_prefix(end + 1);
  }
  const std::string_view transform = FindAttribute(tag, "transform");
  if (!transform.empty()) state.matrix = Multiply(state.matrix, ParseTransformList(transform));
}

Matrix3x2 ParseTransformList(std::string_view value) {
  Matrix3x2 result;
  std::size_t i = 0;
  while (i < value.size() && !IsLetter(value[i])) ++i;
  for (;;) {
    const std::size_t nameStart = i;
    while (i < value.size() && IsLetter(value[i])) ++i;
    const std::string_view name = value.substr(nameStart, i - nameStart);
    const std::size_t open = value.find('(', i);
    const std::size_t close = value.find(')', i);
    if (name.empty() || open == std::string_view::npos || close == std::string_view::npos || close < open) break;
    const std::string_view arguments = value.substr(open + 1, close - open - 1);
    float n[6] = {};
    int count = 0;
    std::size_t cursor = 0;
    while (count < 6 && ScanNumber(arguments, cursor, n[count])) ++count;
    Matrix3x2 t;
    if (name == "matrix" && count == 6) {
      t = {n[0], n[1], n[2], n[3], n[4], n[5]};
    } else if (name == "translate" && count >= 1) {
      t.dx = n[0];
      t.dy = count >= 2 ? n[1] : 0.0f;
    } else if (name == "scale" && count >= 1) {
      t.m11 = n[0];
      t.m22 = count >= 2 ? n[1] : n[0];
    } else if (name == "rotate" && count >= 1) {
      const float angle = n[0] * kPi / 180.0f;
      const float c = std::cos(angle), s = std::sin(angle);
      t = {c, s, -s, c, 0.0f, 0.0f};
      if (count >= 3) {
        t.dx = n[1] - n[1] * c + n[2] * s;
        t.dy = n[2] - n[1] * s - n[2] * c;
      }
    } else if (name == "skewX" && count >= 1) {
      t.m21 = std::tan(n[0] * kPi / 180.0f);
    } else if (name == "skewY" && count >= 1) {
      t.m12 = std::tan(n[0] * kPi / 180.0f);
    }
    result = Multiply(result, t);
    i = close + 1;
    if (i >= value.size()) break;
    while (i < value.size() && !IsLetter(value[i])) ++i;
  }
  return result;
}

void ParsePointList(std::string_view value, bool closed, PathBuilder& builder) {
  std::size_t cursor = 0;
  float x = 0.0f, y = 0.0f;
  if (!ScanNumber(value, cursor, x)) return;
  bool first = true;
  for (;;) {
    if (!ScanNumber(value, cursor, y)) {
      if (first) return;
      break;
    }
    if (first) {
      builder.MoveTo(x, y);
      first = false;
    } else {
      builder.LineTo(x, y);
    }
    if (!ScanNumber(value, cursor, x)) break;
  }
  if (closed) builder.Close();
}

float VectorAngle(float ux, float uy, float vx, float vy) {
  const float g = std::sqrt((ux * ux + uy * uy) * (vx * vx + vy * vy));
  if (g == 0.0f) return 0.0f;
  float angle = std::acos(std::clamp((ux * vx + uy * vy) / g, -1.0f, 1.0f));
  if (ux * vy - uy * vx < 0.0f) angle = -angle;
  return angle;
}

void AppendArc(PathBuilder& builder, float x1, float y1, float rx, float ry, float rotationDegrees, bool largeArc,
               bool sweep, float x2, float y2) {
  if (x1 == x2 && y1 == y2) return;
  rx = std::fabs(rx);
  ry = std::fabs(ry);
  if (rx == 0.0f || ry == 0.0f) {
    builder.LineTo(x2, y2);
    return;
  }
  const float phi = rotationDegrees * kPi / 180.0f;
  const float cosPhi = std::cos(phi), sinPhi = std::sin(phi);
  const float dx2 = (x1 - x2) / 2.0f, dy2 = (y1 - y2) / 2.0f;
  const float x1p = cosPhi * dx2 + sinPhi * dy2;
  const float y1p = -sinPhi * dx2 + cosPhi * dy2;
  const float lambda = x1p * x1p / (rx * rx) + y1p * y1p / (ry * ry);
  if (lambda > 1.0f) {
    rx *= std::sqrt(lambda);
    ry *= std::sqrt(lambda);
  }
  const float v = ry * ry * x1p * x1p;
  const float w = rx * rx * y1p * y1p;
  float k = v + w > 0.0f ? std::sqrt(std::max(0.0f, rx * rx * ry * ry - w - v) / (v + w)) : 0.0f;
  if (largeArc == sweep) k = -k;
  const float cxp = k * rx * y1p / ry;
  const float cyp = -k * ry * x1p / rx;
  const float cx = cosPhi * cxp - sinPhi * cyp + (x1 + x2) / 2.0f;
  const float cy = sinPhi * cxp + cosPhi * cyp + (y1 + y2) / 2.0f;
  const float theta1 = VectorAngle(1.0f, 0.0f, (x1p - cxp) / rx, (y1p - cyp) / ry);
  float delta = VectorAngle((x1p - cxp) / rx, (y1p - cyp) / ry, (-x1p - cxp) / rx, (-y1p - cyp) / ry);
  if (sweep && delta < 0.0f) delta += 6.2831855f;
  if (!sweep && delta > 0.0f) delta -= 6.2831855f;
  const int g = static_cast<int>(std::ceil(std::fabs(delta) / 1.5707964f - 0.0001f));
  const int n = std::max(1, g);
  const float step = delta / static_cast<float>(n);
  const float h = 1.3333334f * std::tan(step / 4.0f);
  const auto point = [&](float t) {
    return Point{cx + rx * std::cos(t) * cosPhi - ry * std::sin(t) * sinPhi,
                 cy + rx * std::cos(t) * sinPhi + ry * std::sin(t) * cosPhi};
  };
  const auto derivative = [&](float t) {
    return Point{-rx * std::sin(t) * cosPhi - ry * std::cos(t) * sinPhi,
                 -rx * std::sin(t) * sinPhi + ry * std::cos(t) * cosPhi};
  };
  for (int i = 0; i < n; ++i) {
    const float t0 = theta1 + step * static_cast<float>(i);
    const float t1 = t0 + step;
    const Point p0 = point(t0), d0 = derivative(t0), d1 = derivative(t1);
    Point p1 = point(t1);
    if (i == n - 1) p1 = {x2, y2};
    builder.CubicTo(p0.x + h * d0.x, p0.y + h * d0.y, p1.x - h * d1.x, p1.y - h * d1.y, p1.x, p1.y);
  }
}

void ParsePathData(std::string_view value, PathBuilder& builder) {
  float x = 0.0f, y = 0.0f, sx = 0.0f, sy = 0.0f, qx = 0.0f, qy = 0.0f;
  char previous = 0;  // upper-case letter of the previous command; 0 none
  char command = 0;   // as written, for the implicit repetition
  bool open = false;
  std::size_t cursor = 0;
  for (;;) {
    SkipSeparators(value, cursor);
    if (cursor >= value.size()) return;
    if (IsLetter(value[cursor])) {
      command = value[cursor++];
    } else {
      if (command == 0 || previous == 'Z') return;
      if (command == 'M') command = 'L';
      if (command == 'm') command = 'l';
    }
    const bool relative = command >= 'a' && command <= 'z';
    const char upper = relative ? static_cast<char>(command - 'a' + 'A') : command;
    if (upper == 'Z') {
      if (open) builder.Close();
      open = false;
      x = sx;
      y = sy;
      previous = 'Z';
      continue;
    }
    int count;
    switch (upper) {
      case 'A':
        count = 7;
        break;
      case 'C':
        count = 6;
        break;
      case 'H':
      case 'V':
        count = 1;
        break;
      case 'L':
      case 'M':
      case 'T':
        count = 2;
        break;
      case 'Q':
      case 'S':
        count = 4;
        break;
      default:
        return;
    }
    float p[7] = {};
    for (int i = 0; i < count; ++i) {
      if (upper == 'A' && (i == 3 || i == 4)) {
        SkipSeparators(value, cursor);
        if (cursor >= value.size() || (value[cursor] != '0' && value[cursor] != '1')) return;
        p[i] = value[cursor++] == '1' ? 1.0f : 0.0f;
      } else if (!ScanNumber(value, cursor, p[i])) {
        return;
      }
    }
    const float ox = relative ? x : 0.0f, oy = relative ? y : 0.0f;
    switch (upper) {
      case 'M':
        x = p[0] + ox;
        y = p[1] + oy;
        builder.MoveTo(x, y);
        sx = x;
        sy = y;
        open = true;
        break;
      case 'L':
        x = p[0] + ox;
        y = p[1] + oy;
        builder.LineTo(x, y);
        break;
      case 'H':
        x = p[0] + ox;
        builder.LineTo(x, y);
        break;
      case 'V':
        y = p[0] + oy;
        builder.LineTo(x, y);
        break;
      case 'C':
        builder.CubicTo(p[0] + ox, p[1] + oy, p[2] + ox, p[3] + oy, p[4] + ox, p[5] + oy);
        qx = p[2] + ox;
        qy = p[3] + oy;
        x = p[4] + ox;
        y = p[5] + oy;
        break;
      case 'S': {
        const bool reflect = previous == 'C' || previous == 'S';
        const float c1x = reflect ? 2.0f * x - qx : x, c1y = reflect ? 2.0f * y - qy : y;
        builder.CubicTo(c1x, c1y, p[0] + ox, p[1] + oy, p[2] + ox, p[3] + oy);
        qx = p[0] + ox;
        qy = p[1] + oy;
        x = p[2] + ox;
        y = p[3] + oy;
        break;
      }
      case 'Q':
      case 'T': {
        float cx1, cy1, ex, ey;
        if (upper == 'Q') {
          cx1 = p[0] + ox;
          cy1 = p[1] + oy;
          ex = p[2] + ox;
          ey = p[3] + oy;
        } else {
          const bool reflect = previous == 'Q' || previous == 'T';
          cx1 = reflect ? 2.0f * x - qx : x;
          cy1 = reflect ? 2.0f * y - qy : y;
          ex = p[0] + ox;
          ey = p[1] + oy;
        }
        const float f = 0.6666667f;
        builder.CubicTo(x + f * (cx1 - x), y + f * (cy1 - y), ex + f * (cx1 - ex), ey + f * (cy1 - ey), ex, ey);
        qx = cx1;
        qy = cy1;
        x = ex;
        y = ey;
        break;
      }
      case 'A': {
        const float ex = p[5] + ox, ey = p[6] + oy;
        AppendArc(builder, x, y, p[0], p[1], p[2], p[3] != 0.0f, p[4] != 0.0f, ex, ey);
        x = ex;
        y = ey;
        break;
      }
    }
    previous = upper;
  }
}

bool ParseVectorIcon(std::string_view document, VectorIcon& out) {
  out = VectorIcon{};
  std::vector<IconPaintState> states;
  bool rootSeen = false;
  std::size_t p = 0;
  for (;;) {
    const std::size_t lt = document.find('<', p);
    if (lt == std::string_view::npos) break;
    if (document.substr(lt, 4) == "<!--") {
      const std::size_t end = document.find("-->", lt + 4);
      if (end == std::string_view::npos) break;
      p = end + 3;
      continue;
    }
    const std::size_t gt = document.find('>', lt + 1);
    if (gt == std::string_view::npos) break;
    std::string_view tag = document.substr(lt + 1, gt - lt - 1);
    p = gt + 1;
    if (tag.empty() || tag.front() == '!' || tag.front() == '?') continue;
    if (tag.front() == '/') {
      const std::string_view name = Trim(tag.substr(1));
      if ((name == "g" || name == "svg" || name == "a") && states.size() >= 2) states.pop_back();
      continue;
    }
    bool selfClosing = false;
    if (tag.back() == '/') {
      selfClosing = true;
      tag.remove_suffix(1);
    }
    std::size_t nameEnd = 0;
    while (nameEnd < tag.size() && !IsWhite(tag[nameEnd])) ++nameEnd;
    const std::string_view name = tag.substr(0, nameEnd);
    if (!rootSeen) {
      if (name != "svg") continue;
      const std::string_view viewBox = FindAttribute(tag, "viewBox");
      if (!viewBox.empty()) {
        float box[4];
        std::size_t cursor = 0;
        int scanned = 0;
        while (scanned < 4 && ScanNumber(viewBox, cursor, box[scanned])) ++scanned;
        if (scanned == 4 && box[2] > 0.0f && box[3] > 0.0f) {
          out.viewX = box[0];
          out.viewY = box[1];
          out.viewWidth = box[2];
          out.viewHeight = box[3];
        }
      } else {
        const float width = AttributeNumber(tag, "width", 24.0f);
        const float height = AttributeNumber(tag, "height", 24.0f);
        if (width > 0.0f && height > 0.0f) {
          out.viewWidth = width;
          out.viewHeight = height;
        }
      }
      IconPaintState root;
      ApplyPresentation(tag, root);
      root.matrix = Matrix3x2{};  // a transform on the root is ignored
      states.push_back(root);
      rootSeen = true;
      continue;
    }
    if (states.empty()) states.push_back(IconPaintState{});
    if (name == "g" || name == "a" || name == "svg") {
      IconPaintState state = states.back();
      ApplyPresentation(tag, state);
      if (!selfClosing) states.push_back(state);
      continue;
    }
    if (name == "defs" || name == "clipPath" || name == "mask" || name == "symbol") {
      if (selfClosing) continue;
      // Skip to the matching end; nested elements of the same name count.
      const std::string closing = "</" + std::string(name);
      const std::string opening = "<" + std::string(name);
      std::size_t at = p;
      int depth = 1;
      bool found = false;
      while (depth > 0) {
        const std::size_t nextClose = document.find(closing, at);
        if (nextClose == std::string_view::npos) break;
        std::size_t nextOpen = document.find(opening, at);
        while (nextOpen != std::string_view::npos && nextOpen < nextClose) {
          const std::size_t after = nextOpen + opening.size();
          const bool nameEnds =
              after < document.size() && (IsWhite(document[after]) || document[after] == '>' || document[after] == '/');
          const std::size_t openEnd = document.find('>', after);
          const bool selfClosed = openEnd != std::string_view::npos && openEnd > after && document[openEnd - 1] == '/';
          if (nameEnds && !selfClosed) ++depth;
          nextOpen = document.find(opening, after);
        }
        --depth;
        at = nextClose + closing.size();
        if (depth == 0) found = true;
      }
      if (!found) return rootSeen;
      const std::size_t end = document.find('>', at);
      if (end == std::string_view::npos) return rootSeen;
      p = end + 1;
      continue;
    }
    IconPaintState state = states.back();
    ApplyPresentation(tag, state);
    if (!state.fill && !state.stroke) continue;
    VectorIconShape shape;
    PathBuilder builder(&shape.path, state.matrix);
    bool neverFilled = false;
    if (!BuildShape(name, tag, builder, neverFilled)) continue;
    if (shape.path.verbs.empty()) continue;
    const Matrix3x2& m = state.matrix;
    shape.strokeWidth = state.stroke ? state.strokeWidth * std::sqrt(std::fabs(m.m11 * m.m22 - m.m12 * m.m21)) : 0.0f;
    shape.fill = state.fill && !neverFilled;
    shape.evenOdd = state.evenOdd;
    if (!shape.fill && !(shape.strokeWidth > 0.0f)) continue;
    out.shapes.push_back(std::move(shape));
  }
  return rootSeen;
}

}  // namespace qz::ui
