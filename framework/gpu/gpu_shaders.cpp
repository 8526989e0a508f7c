#include "gpu/gpu_shaders.h"

namespace qz::ui::render {

namespace {

#define QZ_SHADER_HEADER                                                                               \
  "struct Instance { vec4 geometry; vec4 clipRect; vec4 secondary; uint color; uint shape; float a;\n" \
  "  float b; uint matrixIndex; uint colorMatrix; uint clipMatrix; uint reserved; };\n"                \
  "layout(std430, binding = 0) readonly buffer Instances { Instance instances[]; };\n"                 \
  "struct Mat { float m[6]; float pad0; float pad1; };\n"                                              \
  "layout(std430, binding = 1) readonly buffer Matrices { Mat matrices[]; };\n"                        \
  "layout(std140, binding = 0) uniform Frame { vec4 viewport; uint pad2; float scale;\n"               \
  "  uint pad0; uint pad1; };\n"

// The vertex stage of every program. Instances are drawn as indexed
// triangles, four vertices each (the corners of a strip, cut into the two
// triangles a strip makes, in its order), not as instances of one quad: a
// software rasteriser shades vertices in wide batches but runs its whole
// vertex pipeline once per instance. A draw starts at any instance by its
// first index alone, without a uniform to change between draws.
// QZ_CLAMP_TO_CLIP (solid rectangles, axis-aligned) stops the quad at the
// clip instead of testing each pixel: the clip's edges are snapped to whole
// pixels first, which keeps exactly the pixel centres the test would keep.
const char* const kMainVertexBody = R"(
flat out vec4 vColor;
out vec2 vLocal;
flat out vec2 vHalf;
flat out vec4 vClip;
flat out vec3 vParams;
out vec2 vUv;
out vec2 vRotated;

vec2 Apply(uint index, vec2 p) {
  Mat m = matrices[index];
  return vec2(m.m[0] * p.x + m.m[2] * p.y + m.m[4], m.m[1] * p.x + m.m[3] * p.y + m.m[5]);
}

void main() {
  Instance inst = instances[uint(gl_VertexID) >> 2];
  int vid = gl_VertexID & 3;
  vec2 corner = vec2(float(vid & 1), float((vid >> 1) & 1));
  vec2 s = corner * 2.0 - 1.0;
  float e = 1.0 / max(scale, 0.000001);
  vec4 G = inst.geometry;
  vec4 S = inst.secondary;
  vec2 q;
  vUv = S.xy + corner * (S.zw - S.xy);
  if (inst.shape == 3u) {
    vec2 a = G.xy, b = G.zw;
    vec2 seg = b - a;
    float len2 = dot(seg, seg);
    vec2 d = len2 <= 1e-12 ? vec2(1.0, 0.0) : seg / sqrt(len2);
    float L = sqrt(len2) * 0.5;
    float w = max(inst.b, 1.0) * 0.5;
    q = (a + b) * 0.5 + d * s.x * (L + e) + vec2(-d.y, d.x) * s.y * (w + e);
    vLocal = s * vec2(L + e, w + e) * scale;
    vHalf = vec2(L, w) * scale;
    vParams = vec3(0.0, 0.0, 3.0);
  } else if (inst.shape == 6u) {
    if (vid == 0) { q = G.xy; vLocal = vec2(1.0, 0.0); }
    else if (vid == 1) { q = G.zw; vLocal = vec2(0.0, 1.0); }
    else { q = S.xy; vLocal = vec2(0.0, 0.0); }
    vHalf = vec2(1.0);
    vParams = vec3(S.z, 0.0, 6.0);
  } else {
    float g = 0.0;
    if (inst.shape == 1u || inst.shape == 2u) g = (inst.b > 0.0 ? inst.b * 0.5 : 0.0) + e;
    q = G.xy + G.zw * corner + s * g;
    vLocal = ((corner - 0.5) * G.zw + s * g) * scale;
    vHalf = G.zw * scale * 0.5;
    if (inst.shape == 5u) vParams = vec3(float(inst.colorMatrix), inst.b, 5.0);
    else if (inst.shape == 7u) vParams = vec3(inst.a * scale, inst.b, 7.0);
    else vParams = vec3(inst.a * scale, inst.b * scale, float(inst.shape));
  }
  vec2 layout_ = Apply(inst.matrixIndex, q);
  vec2 dev = layout_ * scale;
#ifdef QZ_CLAMP_TO_CLIP
  vec4 clipPixels = ceil(inst.clipRect * scale - 0.5);
  dev = clamp(dev, clipPixels.xy, max(clipPixels.xy, clipPixels.zw));
#endif
  gl_Position = vec4(dev.x * viewport.x - 1.0, -(dev.y * viewport.y - 1.0), 0.0, 1.0);
  vRotated = inst.clipMatrix != 0u ? Apply(inst.clipMatrix, layout_) : vec2(0.0);
  uint c = inst.color;
  vColor = vec4(float((c >> 16) & 255u), float((c >> 8) & 255u), float(c & 255u), float((c >> 24) & 255u)) / 255.0;
#ifdef QZ_CLAMP_TO_CLIP
  vColor = vec4(vColor.rgb * vColor.a, vColor.a);
#endif
  vClip = inst.clipRect * scale;
}
)";

const char* const kFragmentCommon = R"(
layout(origin_upper_left) in vec4 gl_FragCoord;
flat in vec4 vColor;
in vec2 vLocal;
flat in vec2 vHalf;
flat in vec4 vClip;
flat in vec3 vParams;
in vec2 vUv;
in vec2 vRotated;
layout(binding = 2) uniform sampler2D atlas;
layout(binding = 3) uniform sampler2D image;
layout(std430, binding = 4) readonly buffer ColorMatrices { float colorMatrices[]; };

float TextCorrection(float c, float luminance) {
  float c1 = clamp(c + 0.5 * c * (1.0 - c), 0.0, 1.0);
  float lo = 1.0 - pow(1.0 - c1, 0.5555556);
  return lo + luminance * (pow(c1, 0.5555556) - lo);
}
vec3 ToLinear(vec3 x) {
  return mix(pow((x + 0.055) / 1.055, vec3(2.4)), x / 12.92, lessThanEqual(x, vec3(0.04045)));
}
vec3 ToSrgb(vec3 x) {
  return mix(1.055 * pow(x, vec3(1.0 / 2.4)) - 0.055, 12.92 * x, lessThanEqual(x, vec3(0.0031308)));
}

// Coverage of everything but text glyphs; -1 asks the caller to discard.
float ShapeCoverage(int code, out vec4 imageColor) {
  vec2 P = gl_FragCoord.xy;
  float a = vParams.x, b = vParams.y;
  imageColor = vec4(0.0);
  if (code == 7) {
    float cell = max(1.0, floor(a + 0.5));
    uvec2 uv = uvec2(floor(P / cell));
    uint mu = uv.x % 8u, mv = uv.y % 8u;
    int n = int(floor(b + 0.5));
    bool draw = false;
    if (n == 0) draw = ((mu + mv) & 1u) == 0u;
    else if (n == 1) draw = (uv.x & 1u) == 0u && (uv.y & 1u) == 0u;
    else if (n == 2) draw = !((uv.x & 1u) == 0u && (uv.y & 1u) == 0u);
    else if (n == 3) draw = (uv.y & 1u) == 0u;
    else if (n == 4) draw = mu == ((0x15F872u >> (3u * mv)) & 7u);
    else if (n == 5) draw = mu == ((0x2F2F05u >> (3u * mv)) & 7u);
    else if (n == 6) draw = mu == 0u && mv == 0u;
    if (!draw) return -1.0;
    return 1.0;  // pattern cells are plain rectangles
  }
  if (code == 5) {
    int options = int(floor(b + 0.5));
    bool linearFlag = (options & 1) != 0;
    vec2 size = vec2(textureSize(image, 0));
    vec4 texel;
    if ((options & 2) != 0) {
      vec2 t = clamp(floor(size * vUv), vec2(0.0), size - 1.0);
      texel = textureLod(image, (t + 0.5) / size, 0.0);
    } else {
      vec2 dx = dFdxCoarse(vUv), dy = dFdyCoarse(vUv);
      float m = max(length(dx * size), length(dy * size));
      int n = m <= 1.25 ? 1 : int(clamp(ceil(m / 2.0), 2.0, 4.0));
      texel = vec4(0.0);
      for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
          texel += textureLod(image, vUv + ((float(i) + 0.5) / float(n) - 0.5) * dx +
                                         ((float(j) + 0.5) / float(n) - 0.5) * dy, 0.0);
      texel /= float(n * n);
    }
    uint matrixIndex = uint(a + 0.5);
    if (matrixIndex != 0u || linearFlag) {
      vec3 c = texel.a > 0.0001 ? texel.rgb / texel.a : texel.rgb;
      if (!linearFlag) c = ToLinear(c);
      float alpha = texel.a;
      if (matrixIndex != 0u) {
        uint base = matrixIndex * 20u;
        vec4 r0 = vec4(colorMatrices[base + 0u], colorMatrices[base + 1u], colorMatrices[base + 2u], colorMatrices[base + 3u]);
        vec4 r1 = vec4(colorMatrices[base + 4u], colorMatrices[base + 5u], colorMatrices[base + 6u], colorMatrices[base + 7u]);
        vec4 r2 = vec4(colorMatrices[base + 8u], colorMatrices[base + 9u], colorMatrices[base + 10u], colorMatrices[base + 11u]);
        vec4 r3 = vec4(colorMatrices[base + 12u], colorMatrices[base + 13u], colorMatrices[base + 14u], colorMatrices[base + 15u]);
        vec4 r4 = vec4(colorMatrices[base + 16u], colorMatrices[base + 17u], colorMatrices[base + 18u], colorMatrices[base + 19u]);
        vec4 o = c.r * r0 + c.g * r1 + c.b * r2 + alpha * r3 + r4;
        c = o.rgb;
        alpha = clamp(o.a, 0.0, 1.0);
      }
      c = ToSrgb(max(c, vec3(0.0)));
      texel = vec4(c * alpha, alpha);
    }
    imageColor = vec4(vColor.rgb * vColor.a, vColor.a) * texel;
    return imageColor.a <= 0.0 ? -1.0 : 1.0;
  }
  if (code == 6) {
    vec3 w = vec3(vLocal.x, vLocal.y, 1.0 - vLocal.x - vLocal.y);
    uint f = uint(a + 0.5);
    float d = 1.0;
    if ((f & 1u) != 0u) d = min(d, w.x);
    if ((f & 2u) != 0u) d = min(d, w.y);
    if ((f & 4u) != 0u) d = min(d, w.z);
    float fw = max(abs(dFdx(d)) + abs(dFdy(d)), 0.00001);
    float t = clamp((d + fw) / (2.0 * fw), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
  }
  if (code == 3) {
    vec2 fw = max(abs(dFdx(vLocal)) + abs(dFdy(vLocal)), vec2(0.00001));
    return clamp(0.5 - (abs(vLocal.x) - vHalf.x) / fw.x, 0.0, 1.0) *
           clamp(0.5 - (abs(vLocal.y) - vHalf.y) / fw.y, 0.0, 1.0);
  }
  if (code == 4) {
    return texture(atlas, vUv).r;  // icons and bitmaps; text handled by the caller
  }
  if (code == 1 || code == 2) {
    float r = code == 2 ? min(vHalf.x, vHalf.y) : min(min(vHalf.x, vHalf.y), a);
    vec2 q = abs(vLocal) - (vHalf - r);
    float d = length(max(q, vec2(0.0))) + min(max(q.x, q.y), 0.0) - r;
    if (b > 0.0) d = abs(d) - b * 0.5;
    float g = max(length(vec2(dFdx(d), dFdy(d))), 0.00001);
    return clamp(0.5 - d / g, 0.0, 1.0);
  }
  if (b > 0.0) {
    float e = min(vHalf.x - abs(vLocal.x), vHalf.y - abs(vLocal.y));
    float fw = max(abs(dFdx(e)) + abs(dFdy(e)), 0.00001);
    return clamp(0.5 - (e - b) / fw, 0.0, 1.0);
  }
  return 1.0;
}

bool Clipped() {
  vec2 P = gl_FragCoord.xy;
  return P.x < vClip.x || P.y < vClip.y || P.x >= vClip.z || P.y >= vClip.w || abs(vRotated.x) >= 1.0 ||
         abs(vRotated.y) >= 1.0;
}
)";

const char* const kMainFragmentBody = R"(
layout(location = 0) out vec4 outColor;
void main() {
  if (Clipped()) discard;
  int code = QZ_SHAPE_CODE;
  float k;
  vec4 imageColor;
  if (code == 4 && vParams.x > 0.25) {
    float c = texture(atlas, vUv).r;
    k = TextCorrection(c, dot(vColor.rgb, vec3(0.299, 0.587, 0.114)));
  } else {
    k = ShapeCoverage(code, imageColor);
    if (code == 5) {
      if (k < 0.0) discard;
      outColor = imageColor;
      return;
    }
  }
  if (k <= 0.0) discard;
  outColor = vec4(vColor.rgb * vColor.a * k, vColor.a * k);
}
)";

const char* const kSubpixelFragmentBody = R"(
layout(location = 0, index = 0) out vec4 outColor;
layout(location = 0, index = 1) out vec4 outBlend;
void main() {
  if (Clipped()) discard;
  int code = QZ_SHAPE_CODE;
  if (code == 4 && vParams.x > 0.25) {
    float step = dFdx(vUv.x) / 3.0;
    float luminance = dot(vColor.rgb, vec3(0.299, 0.587, 0.114));
    vec3 k = vec3(TextCorrection(texture(atlas, vec2(vUv.x - step, vUv.y)).r, luminance),
                  TextCorrection(texture(atlas, vUv).r, luminance),
                  TextCorrection(texture(atlas, vec2(vUv.x + step, vUv.y)).r, luminance)) * vColor.a;
    if (k.r <= 0.0 && k.g <= 0.0 && k.b <= 0.0) discard;
    float mean = (k.r + k.g + k.b) / 3.0;
    outColor = vec4(vColor.rgb * k, mean);
    outBlend = vec4(k, mean);
    return;
  }
  vec4 imageColor;
  float k = ShapeCoverage(code, imageColor);
  if (code == 5) {
    if (k < 0.0) discard;
    outColor = imageColor;
    outBlend = vec4(imageColor.a);
    return;
  }
  if (k <= 0.0) discard;
  outColor = vec4(vColor.rgb * vColor.a * k, vColor.a * k);
  outBlend = vec4(vColor.a * k);
}
)";

// Opaque solid rectangles: what the general program computes for them
// (coverage 1, premultiplied colour) without its work, drawn with blending
// off, which gives the same bytes as blending an opaque colour over. The
// colour is premultiplied in the vertex stage and copied here unchanged:
// Mesa's llvmpipe runs such shaders on window surfaces through a shortcut
// (its linear rasteriser) that read a product of the varying's channels
// wrongly (alpha taken from red).
const char* const kSolidFragmentBody = R"(
flat in vec4 vColor;
layout(location = 0) out vec4 outColor;
void main() { outColor = vColor; }
)";

// The shape code a program draws: a constant folds every other shape's
// branch away; the general program reads it per instance.
std::string ShapeDefine(int shape) {
  return shape == kAnyShape ? std::string("#define QZ_SHAPE_CODE int(floor(vParams.z + 0.5))\n")
                            : "#define QZ_SHAPE_CODE " + std::to_string(shape) + "\n";
}

}  // namespace

std::string MainVertexShader(bool clampToClip) {
  return std::string("#version 450 core\n") + (clampToClip ? "#define QZ_CLAMP_TO_CLIP\n" : "") + QZ_SHADER_HEADER +
         kMainVertexBody;
}

std::string MainFragmentShader(int shape) {
  return "#version 450 core\n" + ShapeDefine(shape) + kFragmentCommon + kMainFragmentBody;
}

std::string SubpixelFragmentShader(int shape) {
  return "#version 450 core\n" + ShapeDefine(shape) + kFragmentCommon + kSubpixelFragmentBody;
}

std::string SolidFragmentShader() { return std::string("#version 450 core\n") + kSolidFragmentBody; }

const std::string kLayerVertexShader = R"(#version 450 core
void main() {
  float x = (gl_VertexID & 1) != 0 ? 1.0 : -1.0;
  float y = (gl_VertexID & 2) != 0 ? -1.0 : 1.0;
  gl_Position = vec4(x, y, 0.0, 1.0);
}
)";

const std::string kLayerFragmentShader = R"(#version 450 core
layout(binding = 0) uniform sampler2D layerTexture;
layout(binding = 1) uniform sampler2D backdrop;
layout(std140, binding = 1) uniform Layer { float opacity; uint mode; uint pad0; uint pad1; };
layout(location = 0) out vec4 outColor;
void main() {
  // Both targets are stored the GL way up, like the back buffer: the
  // unflipped pixel position addresses all three alike.
  ivec2 P = ivec2(gl_FragCoord.xy);
  vec4 L = texelFetch(layerTexture, P, 0);
  if (mode == 0u || L.a <= 0.0) {
    outColor = L * opacity;
    return;
  }
  vec4 B = texelFetch(backdrop, P, 0);
  vec3 l = clamp(L.rgb / L.a, 0.0, 1.0);
  vec3 beta = B.a > 0.0 ? clamp(B.rgb / B.a, 0.0, 1.0) : vec3(0.0);
  vec3 mixed;
  if (mode == 1u) mixed = l * beta;
  else if (mode == 2u) mixed = l + beta - l * beta;
  else mixed = mix(2.0 * l * beta, 1.0 - 2.0 * (1.0 - l) * (1.0 - beta), greaterThanEqual(beta, vec3(0.5)));
  vec3 color = l + B.a * (mixed - l);
  float alpha = L.a * opacity;
  outColor = vec4(color * alpha, alpha);
}
)";

}  // namespace qz::ui::render
