// The edited colours of the photo: colour and light table, pop blend, look
// and vignette, in the order of the result render.
precision highp float;

uniform sampler2D u_TextureUnit;
uniform sampler2D u_ColorLightTextureUnit;
uniform sampler2D u_PopTextureUnit;
uniform sampler2D u_TextureLookupTable;
uniform float u_MaxFacePopBlendStrength;
uniform float u_PopStrength;
uniform float u_LooksCount;
uniform float u_LookIndex;
uniform float u_LookIntensity;
uniform mat2 u_TextureTransform;
uniform mat2 u_TexturePrerotation;
uniform float u_TextureAspectRatio;
uniform float u_VignetteBlend;
uniform float u_VignetteScale;
uniform float u_VignetteCenterX;
uniform float u_VignetteCenterY;
uniform int u_VignetteSliderStrengthZero;

varying vec2 v_FrameCoordinates;

// Lattice position of a colour in a 17-entry table: level / 16 of 0 .. 255.
vec3 LatticePosition(vec3 colour) { return floor(colour * 255.0 + 0.5) / 16.0; }

// Trilinear lookup in a 17 x 289 table (red along the columns, green within
// a block of 17 rows, blue across the blocks) whose columns start at
// `column0` of a texture `columns` texels wide.
vec3 TableLookup(sampler2D table, vec3 p, float column0, float columns) {
  float blue = min(floor(p.b), 15.0);
  float fb = p.b - blue;
  float u = (column0 + p.r + 0.5) / columns;
  vec3 low = texture2D(table, vec2(u, (p.g + 17.0 * blue + 0.5) / 289.0)).rgb;
  vec3 high = texture2D(table, vec2(u, (p.g + 17.0 * (blue + 1.0) + 0.5) / 289.0)).rgb;
  return mix(low, high, fb);
}

void main() {
  // Frame coordinates to the unturned, unstraightened texture.
  vec2 d = u_TexturePrerotation * (v_FrameCoordinates - 0.5);
  vec2 aspect = vec2(1.0, u_TextureAspectRatio);
  vec2 tc = 0.5 + aspect * (u_TextureTransform * (d / aspect));
  vec3 colour = texture2D(u_TextureUnit, tc).rgb;

  colour = TableLookup(u_ColorLightTextureUnit, LatticePosition(colour), 0.0, 17.0);

  if (u_PopStrength > 0.0) {
    vec4 pop = texture2D(u_PopTextureUnit, tc);
    float k = min(pop.a * (u_PopStrength - u_MaxFacePopBlendStrength) + u_MaxFacePopBlendStrength, u_PopStrength);
    colour = clamp(colour + k * (pop.rgb - 128.0 / 255.0), 0.0, 1.0);
  }

  float look = clamp(floor(u_LookIndex + 0.5), 0.0, u_LooksCount - 1.0);
  if (look > 0.5) {
    vec3 p = LatticePosition(colour);
    float columns = 34.0 * u_LooksCount;
    vec3 first = TableLookup(u_TextureLookupTable, p, 34.0 * look, columns);
    vec3 second = TableLookup(u_TextureLookupTable, p, 34.0 * look + 17.0, columns);
    vec3 base = colour;
    if (look > 12.5) base = vec3(dot(colour, vec3(0.3, 0.59, 0.11)));
    if (u_LookIntensity < 0.5) {
      colour = mix(base, first, floor(u_LookIntensity * 2.0 * 255.0) / 255.0);
    } else {
      colour = mix(first, second, floor((u_LookIntensity * 2.0 - 1.0) * 255.0) / 255.0);
    }
  }

  if (u_VignetteSliderStrengthZero == 0) {
    vec2 offset = (tc - vec2(u_VignetteCenterX, u_VignetteCenterY)) * vec2(1.0, 1.0 / u_TextureAspectRatio);
    float rho = length(offset) / u_VignetteScale;
    float v = clamp(1.0 + (1.0 - rho) / u_VignetteBlend, 0.0, 1.0);
    float s = v * v * (3.0 - 2.0 * v);
    float m = floor(s * s * 255.0 + 0.5) / 255.0;
    float y = dot(colour, vec3(0.299, 0.587, 0.114));
    float cb = dot(colour, vec3(-0.168736, -0.331264, 0.5));
    float cr = dot(colour, vec3(0.5, -0.418688, -0.081312));
    float chroma = 0.3 + 0.7 * m;
    y *= m;
    cb *= chroma;
    cr *= chroma;
    colour = clamp(vec3(y + 1.402 * cr, y - 0.344136 * cb - 0.714136 * cr, y + 1.772 * cb), 0.0, 1.0);
  }
  gl_FragColor = vec4(colour, 1.0);
}
