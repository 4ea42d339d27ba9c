// The photo quad: placed in the image's screen rectangle, turned by the
// vertex transform and enlarged by the crop zoom (crop tool open), zoomed
// about the zoom centre and moved by the margins.
attribute vec2 a_Position;
attribute vec2 a_TextureCoordinates;

uniform mat2 u_VertexTransform;
uniform float u_VertexScale;
uniform float u_CropZoomScale;
uniform vec2 u_SurfaceOffset;
uniform float u_SurfaceAspectRatio;
uniform float u_VertexAspectRatioX;
uniform float u_VertexAspectRatioY;
uniform float u_ZoomScale;
uniform vec2 u_ZoomCenter;

varying vec2 v_FrameCoordinates;

void main() {
  // Units of half the surface width on both axes.
  vec2 extent = u_VertexScale * vec2(1.0 / u_VertexAspectRatioX, 1.0 / u_VertexAspectRatioY);
  vec2 q = a_Position * u_VertexScale * vec2(1.0, 1.0 / (u_VertexAspectRatioX * u_VertexAspectRatioY));
  q = u_VertexTransform * q * u_CropZoomScale;
  vec2 centre;
  if (u_ZoomScale == 1.0) {
    centre = 2.0 * extent * vec2(0.5 - u_ZoomCenter.x, u_ZoomCenter.y - 0.5);
  } else {
    centre = 2.0 * extent * (1.0 - u_ZoomScale) * vec2(u_ZoomCenter.x - 0.5, 0.5 - u_ZoomCenter.y);
  }
  vec2 p = (q * u_ZoomScale + centre) * vec2(1.0, u_SurfaceAspectRatio) + u_SurfaceOffset;
  gl_Position = vec4(p, 0.0, 1.0);
  v_FrameCoordinates = a_TextureCoordinates;
}
