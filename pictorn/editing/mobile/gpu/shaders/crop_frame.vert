// The crop frame quad over the whole surface; the second coordinate pair is
// the surface pixel position (origin bottom-left).
attribute vec2 a_Position;
attribute vec2 a_ScreenCoordinates;

varying vec2 v_ScreenCoordinates;

void main() {
  gl_Position = vec4(a_Position, 0.0, 1.0);
  v_ScreenCoordinates = a_ScreenCoordinates;
}
