// The easter-egg sprite quad.
attribute vec2 a_Position;
attribute vec2 a_EasterEggTextureCoordinates;

varying vec2 v_TextureCoordinates;

void main() {
  gl_Position = vec4(a_Position, 0.0, 1.0);
  v_TextureCoordinates = a_EasterEggTextureCoordinates;
}
