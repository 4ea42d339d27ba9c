// The crop frame: dimmed outside the crop, border, corner marks, rule of
// thirds and, for a square crop, the banner above it.
precision highp float;

uniform sampler2D u_BannerTextureUnit;
uniform vec2 u_ScreenCenter;
uniform mat2 u_ScreenRotation;
uniform float u_BorderWidth;
uniform float u_CornerSize;
uniform float u_CornerWidth;
uniform float u_RuleOfThirdsWidth;
uniform float u_RuleOfThirdsOpacity;
uniform int u_RuleOfThirdsCount;
uniform int u_FixedAspectRatio;
uniform vec2 u_LeftTopCorner;
uniform vec2 u_RightBottomCorner;
uniform vec4 u_FixedAspectRatioColor;
uniform vec2 u_BannerSize;
uniform float u_BannerOpacity;

varying vec2 v_ScreenCoordinates;

// Premultiplied colour `c` at opacity `a` over `under`.
vec4 Over(vec4 under, vec3 c, float a) { return vec4(c * a, a) + under * (1.0 - a); }

void main() {
  vec2 p = u_ScreenRotation * (v_ScreenCoordinates - u_ScreenCenter) + u_ScreenCenter;
  float left = u_LeftTopCorner.x, right = u_RightBottomCorner.x;
  float top = u_LeftTopCorner.y, bottom = u_RightBottomCorner.y;
  vec4 colour = vec4(0.0);
  bool inside = p.x >= left && p.x <= right && p.y <= top && p.y >= bottom;
  if (!inside) colour = Over(colour, vec3(0.0), 0.5);
  vec3 line = u_FixedAspectRatio == 1 ? u_FixedAspectRatioColor.rgb : vec3(1.0);
  // Border, just outside the crop.
  bool nearX = p.x >= left - u_BorderWidth && p.x <= right + u_BorderWidth;
  bool nearY = p.y >= bottom - u_BorderWidth && p.y <= top + u_BorderWidth;
  if (nearX && nearY && !inside) colour = Over(colour, line, 1.0);
  // Corner marks.
  float cw = u_CornerWidth + u_BorderWidth;
  bool atLeft = p.x >= left - cw && p.x < left + u_CornerSize;
  bool atRight = p.x <= right + cw && p.x > right - u_CornerSize;
  bool atTop = p.y <= top + cw && p.y > top - u_CornerSize;
  bool atBottom = p.y >= bottom - cw && p.y < bottom + u_CornerSize;
  bool onEdgeX = p.x < left || p.x > right;
  bool onEdgeY = p.y > top || p.y < bottom;
  if ((atLeft || atRight) && (atTop || atBottom) && (onEdgeX || onEdgeY)) colour = Over(colour, vec3(1.0), 1.0);
  // Rule of thirds.
  if (inside && u_RuleOfThirdsCount > 1) {
    float n = float(u_RuleOfThirdsCount);
    for (int i = 1; i < 8; ++i) {
      if (i >= u_RuleOfThirdsCount) break;
      float gx = left + (right - left) * float(i) / n;
      float gy = bottom + (top - bottom) * float(i) / n;
      if (abs(p.x - gx) < u_RuleOfThirdsWidth * 0.5 + 0.5 || abs(p.y - gy) < u_RuleOfThirdsWidth * 0.5 + 0.5) {
        colour = Over(colour, vec3(1.0), u_RuleOfThirdsOpacity);
      }
    }
  }
  // COMPATIBILITY MODE REMOVE START
  // Banner, centred above the crop.
  if (u_BannerOpacity > 0.0) {
    vec2 b0 = vec2((left + right - u_BannerSize.x) * 0.5, top + u_BorderWidth);
    vec2 t = (p - b0) / u_BannerSize;
    if (t.x >= 0.0 && t.x <= 1.0 && t.y >= 0.0 && t.y <= 1.0) {
      vec4 banner = texture2D(u_BannerTextureUnit, vec2(t.x, 1.0 - t.y));
      colour = Over(colour, banner.rgb, banner.a * u_BannerOpacity);
    }
  }
  // COMPATIBILITY MODE REMOVE END
  gl_FragColor = colour;
}
