// One frame of the easter-egg sprite sheet: eight frames side by side.
precision mediump float;

uniform sampler2D u_EasterEggTextureUnit;
uniform float u_EasterEggFrameIndex;

varying vec2 v_TextureCoordinates;

const float kFrames = 8.0;

void main() {
  float frame = mod(floor(u_EasterEggFrameIndex), kFrames);
  vec4 c = texture2D(u_EasterEggTextureUnit, vec2((frame + v_TextureCoordinates.x) / kFrames, v_TextureCoordinates.y));
  gl_FragColor = vec4(c.rgb * c.a, c.a);
}
