// The preview's geometry: the image's screen rectangle, zooming, the shader
// values of every transform update, and the quarter-turn animation.
#include <GLES2/gl2.h>

#include <cmath>

#include "editing/mobile/edit_processor.h"
#include "editing/mobile/editlist/magic_rectangle.h"
#include "editing/mobile/gpu/renderer_state.h"
#include "editing/mobile/image_straighten_and_crop_util.h"
#include "editing/mobile/log_message.h"

namespace orvane_editing_mobile {

using gpu::RendererState;
using gpu::State;

namespace {

// Turns the pipeline parameters and the shared renderer state into screen geometry and shader
// input. GetImageScreenRect is the base: the zoom, crop and animation helpers measure the picture
// through it, and Swapped decides which image side counts as the width. UpdateShaderTransforms
// reads the parameters held in State(), writes shader values and vertex arrays back there, uploads
// the arrays, and refreshes the colour table last. For a quarter-turn animation, the end
// parameters come first, then the two smooth factors, then one call per frame with a progress
// value t.
constexpr double kPiDouble = 3.14159265358979323846;

// The tolerance is absolute, so it suits fractions, zooms and ratios near 1; as a pixel test it
// accepts next to nothing but equality.
bool ApproxEqual(float a, float b) { return std::fabs(a - b) < 0.001f; }

// Quarter turns of the preview: trunc(angle / (pi/2) + 0.5) in double; only
// 1 and 3 show the image sideways.
bool Swapped(float rotate_angle) {
  // The angle has to lie within one non-negative turn, since -1 or 5 quarter turns do not pass the
  // mask test below. For 1.5708 the sum is 1.5, which truncates to 1, so the sides are swapped;
  // 3.1416 gives 2 and they are not.
  const int q = static_cast<int>(static_cast<double>(rotate_angle) / (kPiDouble / 2.0) + 0.5);
  return (q & ~2) == 1;
}

// Edges are fractions of the turned image, with top smaller than bottom.
struct Shown {
  float left, top, right, bottom;
};

// With applyCrop the crop alone fills the preview. Without it the whole image is laid out, and the
// crop is a frame placed inside it.
Shown ShownCrop(const PipelineParams& p) {
  if (p.applyCrop) return {p.cropLeft, p.cropTop, p.cropRight, p.cropBottom};
  return {0.0f, 0.0f, 1.0f, 1.0f};
}

// The transposed form flips the sign of both sines, which equals rotating by -angle.
void Rotation(float angle, float m[4], bool transposed) {
  const float c = std::cos(angle), s = std::sin(angle);
  m[0] = c;
  m[1] = transposed ? s : -s;
  m[2] = transposed ? -s : s;
  m[3] = c;
}

}  // namespace

// A fixed margin of 0 still overrides the parameter; a negative style value is what lets the
// parameter through.
float GPURenderer::EffectiveMargin(const float& margin) {
  const int32_t fixed = State().style.fixedMargin;
  return fixed >= 0 ? static_cast<float>(fixed) : margin;
}

float GPURenderer::GetAvailableAspectRatio(const PipelineParams& p) {
  const RendererState& s = State();
  const float w = static_cast<float>(s.surfaceWidth), h = static_cast<float>(s.surfaceHeight);
  float height = h - EffectiveMargin(p.marginTop) - EffectiveMargin(p.marginBottom);
  // Margins that use up the whole surface height would otherwise make the divisor zero or
  // negative.
  if (height <= 1.0f) height = 1.0f;
  return (w - EffectiveMargin(p.marginLeft) - EffectiveMargin(p.marginRight)) / height;
}

// Fits the shown part between the margins, then applies the zoom. On a 1000x2000 surface without
// margins, a 400x300 image has aspect 1.33 against 0.5 available, so it becomes 1000 wide and 750
// high, with y = 625 at zoom 1 and centre 0.5. Without an image all four outputs are zeroed and
// the result is false.
bool GPURenderer::GetImageScreenRect(const PipelineParams& p, float* x, float* y, float* width, float* height) {
  const RendererState& s = State();
  if (s.imageWidth == 0 || s.imageHeight == 0) {
    *x = *y = *width = *height = 0.0f;
    PICTORN_LOG_ERROR << "GPURenderer: Cannot get image screen rect for null texture.";
    return false;
  }
  const bool swapped = Swapped(p.rotateAngle);
  const float tw = static_cast<float>(swapped ? s.imageHeight : s.imageWidth);
  const float th = static_cast<float>(swapped ? s.imageWidth : s.imageHeight);
  const Shown c = ShownCrop(p);
  const float cw = tw * (c.right - c.left), ch = th * (c.bottom - c.top);
  const float W = static_cast<float>(s.surfaceWidth), H = static_cast<float>(s.surfaceHeight);
  const float ml = EffectiveMargin(p.marginLeft), mt = EffectiveMargin(p.marginTop);
  const float mr = EffectiveMargin(p.marginRight), mb = EffectiveMargin(p.marginBottom);
  float wd, hd;
  // The shown part is relatively wider than the free area, so width is the limit and height
  // follows; otherwise it is the reverse.
  if (GetAvailableAspectRatio(p) < cw / ch) {
    wd = W - (ml + mr);
    hd = ch * (wd / cw);
  } else {
    hd = H - (mt + mb);
    wd = cw * (hd / ch);
  }
  const float z = p.zoomScale;
  float x0, y0;
  // The zoom centre has two meanings. At exactly 1 it is the image point placed mid-surface,
  // because the other formula would cancel it out through (1 - z). At other zooms it is the point
  // that stays put while the picture scales: with z = 2, centre 0.5 and wd = W = 1000, x0 is -500
  // and the width 2000. Code that sets zoomCenterX or zoomCenterY must follow the same split.
  if (z == 1.0f) {
    x0 = W / 2.0f - wd * p.zoomCenterX;
    y0 = H / 2.0f - hd * p.zoomCenterY;
  } else {
    x0 = (W - wd) / 2.0f + (1.0f - z) * wd * p.zoomCenterX;
    y0 = (H - hd) / 2.0f + (1.0f - z) * hd * p.zoomCenterY;
  }
  *x = x0 + (ml - mr) / 2.0f;
  *y = y0 + (mt - mb) / 2.0f;
  *width = z * wd;
  *height = z * hd;
  return true;
}

// Tells whether the given rectangle, enlarged to fit, meets the side margins first. It takes its
// own edges rather than the crop in p, and a tie counts as width.
bool GPURenderer::IsCropWidthConstrained(const PipelineParams& p, float left, float top, float right, float bottom) {
  const RendererState& s = State();
  const bool swapped = Swapped(p.rotateAngle);
  const float tw = static_cast<float>(swapped ? s.imageHeight : s.imageWidth);
  const float th = static_cast<float>(swapped ? s.imageWidth : s.imageHeight);
  return GetAvailableAspectRatio(p) <= tw * (right - left) / (th * (bottom - top));
}

// Limits the zoom centre so that a picture larger than the free area leaves no gap, and a smaller
// one stays inside it. The width and height passed in are the zoomed size from GetImageScreenRect.
void GPURenderer::ComputeZoomCenter(const PipelineParams& p, int32_t surface_width, int32_t surface_height, float width,
                                    float height, float* center_x, float* center_y) {
  const float z = p.zoomScale;
  // Both bounds below divide by 1 - z, so zoom 1 has to leave first.
  if (z == 1.0f) {
    *center_x = p.zoomCenterX;
    *center_y = p.zoomCenterY;
    return;
  }
  const float avail_w = static_cast<float>(surface_width) - (EffectiveMargin(p.marginLeft) + EffectiveMargin(p.marginRight));
  const float avail_h = static_cast<float>(surface_height) - (EffectiveMargin(p.marginTop) + EffectiveMargin(p.marginBottom));
  // The zoom cancels out of width / height. From rho come sx and sy, the free area measured in
  // unzoomed picture sizes; the limiting axis gets 1.
  const float rho = (width / height) / GetAvailableAspectRatio(p);
  const float sx = rho <= 1.0f ? 1.0f / rho : 1.0f;
  const float sy = rho < 1.0f ? 1.0f : rho;
  auto axis = [z](float avail, float size, float centre, float scale) {
    // The bounds are the centres at which a picture edge touches the edge of the free area. With z
    // = 3 and scale = 2, low is 0.25 and high is 0.75, so a centre of 0.1 moves to 0.25.
    const float low = (0.5f - 0.5f * scale) / (1.0f - z);
    const float high = (z - (0.5f * scale + 0.5f)) / (z - 1.0f);
    // When the picture is smaller than the free area, low exceeds high for zooms above 1, which is
    // why the last return swaps their roles. At equal size the two bounds meet at 0.5.
    if (avail < size) return std::min(std::max(centre, low), high);
    if (avail == size) return 0.5f;
    return std::max(std::min(centre, low), high);
  };
  *center_x = axis(avail_w, width, p.zoomCenterX, sx);
  *center_y = axis(avail_h, height, p.zoomCenterY, sy);
}

// Leaves p as it is and writes the outputs only on success, so the caller has to store the limited
// centre itself.
bool GPURenderer::ZoomCenterForMove(const PipelineParams& p, float* center_x, float* center_y) {
  float x, y, w, h;
  if (!GetImageScreenRect(p, &x, &y, &w, &h)) {
    PICTORN_LOG_ERROR << "GPURenderer: GetImageScreenRect failed in ZoomCenterForMove";
    return false;
  }
  ComputeZoomCenter(p, State().surfaceWidth, State().surfaceHeight, w, h, center_x, center_y);
  return true;
}

// Sets the zoom and centre so that the rectangle, given in image fractions, fills the free area
// and sits in its middle. On failure *p is unchanged.
bool GPURenderer::ZoomToFitRect(float left, float top, float right, float bottom, PipelineParams* p) {
  float x, y, w, h;
  if (!GetImageScreenRect(*p, &x, &y, &w, &h)) {
    PICTORN_LOG_ERROR << "GPURenderer: GetImageScreenRect failed in ZoomToFitRect";
    return false;
  }
  // This also catches a current zoom of 0, which would break the divisions by zoomScale below.
  if (ApproxEqual(w, 0.0f) || ApproxEqual(h, 0.0f)) {
    PICTORN_LOG_ERROR << "GPURenderer: Cannot ZoomToFitRect on zero-sized screen.";
    return false;
  }
  const RendererState& s = State();
  const float W = static_cast<float>(s.surfaceWidth), H = static_cast<float>(s.surfaceHeight);
  float zoom;
  if (IsCropWidthConstrained(*p, left, top, right, bottom)) {
    // Dividing w by the current zoom gives the unzoomed width, so the old zoom has no effect on
    // the result. With 1000 pixels free, an unzoomed width of 1000 and a rectangle from 0.25 to
    // 0.75, the zoom is 2.
    zoom = ((W - EffectiveMargin(p->marginLeft) - EffectiveMargin(p->marginRight)) / (w / p->zoomScale)) / (right - left);
  } else {
    zoom = ((H - EffectiveMargin(p->marginTop) - EffectiveMargin(p->marginBottom)) / (h / p->zoomScale)) / (bottom - top);
  }
  p->zoomScale = zoom;
  const float cx = (left + right) / 2.0f, cy = (top + bottom) / 2.0f;
  // Snapping to exactly 1 matters because GetImageScreenRect compares with ==, and the formula
  // below would divide by nearly zero.
  if (ApproxEqual(zoom, 1.0f)) {
    p->zoomScale = 1.0f;
    p->zoomCenterX = cx;
    p->zoomCenterY = cy;
  } else {
    // Solves (1 - zoom) * centre + zoom * cx = 0.5 for the centre. A rectangle from 0 to 0.5 at
    // zoom 2 has cx = 0.25 and yields centre 0, so the left edge stays fixed.
    p->zoomCenterX = cx - (0.5f - cx) / (zoom - 1.0f);
    p->zoomCenterY = cy - (0.5f - cy) / (zoom - 1.0f);
  }
  return true;
}

// Needs a current GL context. A false result does not undo earlier steps: values and quads already
// written to the state remain.
bool GPURenderer::UpdateShaderTransforms(EditProcessor* processor) {
  RendererState& s = State();
  const PipelineParams& p = s.params;
  gpu::ShaderValues& v = s.values;
  const float W = static_cast<float>(s.surfaceWidth), H = static_cast<float>(s.surfaceHeight);
  const float A = s.textureAspect;
  const bool swapped = Swapped(p.rotateAngle);
  const bool view = p.applyCrop;
  const float ml = EffectiveMargin(p.marginLeft), mt = EffectiveMargin(p.marginTop);
  const float mr = EffectiveMargin(p.marginRight), mb = EffectiveMargin(p.marginBottom);

  // 1. Easter-egg quad.
  if (p.easterEggShow) {
    // Sizes are in half-surface widths. With size 100 on a 1000x2000 surface, e is 0.1 and the
    // quad comes out 50 pixels wide and 100 high.
    const float e = static_cast<float>(s.style.easterEggSize) / W;
    const float corners[4][2] = {{-e / 2, -e}, {-e / 2, e}, {e / 2, -e}, {e / 2, e}};
    const float c = std::cos(p.easterEggAngle), sn = std::sin(p.easterEggAngle);
    for (int i = 0; i < 4; ++i) {
      const float x = corners[i][0], y = corners[i][1];
      float rx = x * c - y * sn, ry = y * c + x * sn;
      // The aspect correction has to follow the rotation; applied before it, a turned quad would
      // be skewed.
      ry *= W / H;
      // Maps a 0..1 position with y pointing down to GL's -1..1 with y pointing up. Only the
      // position half of each vertex is written; the texture coordinates keep their initial
      // values.
      s.eggQuad[4 * i] = rx + 2.0f * p.easterEggX - 1.0f;
      s.eggQuad[4 * i + 1] = ry + 1.0f - 2.0f * p.easterEggY;
    }
    if (s.eggBuffer != 0) {
      glBindBuffer(GL_ARRAY_BUFFER, s.eggBuffer);
      glBufferSubData(GL_ARRAY_BUFFER, 0, sizeof(s.eggQuad), s.eggQuad);
    }
  }

  // 2. Straighten scale and vertex scale.
  const float tw = static_cast<float>(swapped ? s.imageHeight : s.imageWidth);
  const float th = static_cast<float>(swapped ? s.imageWidth : s.imageHeight);
  const float S = ScaleForRotation(static_cast<float>(s.imageWidth), static_cast<float>(s.imageHeight),
                                   p.straightenAngle);
  const Shown shown = ShownCrop(p);
  const float c = (tw * (shown.right - shown.left)) / (th * (shown.bottom - shown.top));
  const float a = GetAvailableAspectRatio(p);
  if (a > c) {
    // With the crop applied, the scale is the photo's share of the surface width. For c = 0.25 on
    // a 1000x2000 surface without margins it is 0.25 / 0.5 = 0.5, so 500 pixels wide at full
    // height. Without it, the quad itself is turned later, so the base depends on swapped.
    const float base = view ? c : (swapped ? 1.0f : A);
    v.vertexScale = base / (W / H) * (H - (mt + mb)) / H;
  } else {
    const float base = view ? 1.0f : (swapped ? A : 1.0f);
    v.vertexScale = base * (W - (ml + mr)) / W;
  }

  // 3. Mode values.
  float alpha, beta, k, gamma;
  if (view) {
    // Here the quad stays upright and both rotations go into the texture coordinates, with S
    // applied through k. The other branch turns the quad and passes S as cropZoomScale, so exactly
    // one of the two carries the scale.
    alpha = 0.0f;
    beta = -p.straightenAngle;
    k = S;
    gamma = -p.rotateAngle;
    v.cropZoomScale = 1.0f;
  } else {
    float x, y, w, h;
    if (!GetImageScreenRect(p, &x, &y, &w, &h)) {
      PICTORN_LOG_ERROR << "GPURenderer: GetImageScreenRect failed in" << " UpdateShaderTransforms";
      return false;
    }
    const float left = x + w * p.cropLeft, right = x + w * p.cropRight;
    const float top = y + h * p.cropTop, bottom = y + h * p.cropBottom;
    if (s.style.aspectRatioSupportEnabled) {
      v.fixedAspect = !ApproxEqual(s.forcedAspectRatio, 0.0f);
    } else {
      // Without aspect ratio support, the flag means the crop is square in pixels: on a 400x300
      // image, a crop 0.75 wide and 1 high is 300x300.
      v.fixedAspect = ApproxEqual(p.cropRight - p.cropLeft, (p.cropBottom - p.cropTop) * th / tw) &&
                      ApproxEqual(s.forcedAspectRatio, 0.0f);
    }
    v.bannerOpacity = v.fixedAspect ? p.bannerOpacity : 0.0f;
    const float fs = s.style.frameScale;
    v.frameWidth = std::floor(W * fs);
    v.frameHeight = std::floor(H * fs);
    const float screen[4][2] = {{0, 0}, {0, v.frameHeight}, {v.frameWidth, 0}, {v.frameWidth, v.frameHeight}};
    for (int i = 0; i < 4; ++i) {
      s.cropQuad[4 * i + 2] = screen[i][0];
      s.cropQuad[4 * i + 3] = screen[i][1];
    }
    v.leftTop[0] = std::round(left * fs);
    // The screen rectangle counts y downwards while the frame coordinates count upwards, hence the
    // subtraction. Rounding puts the corners on whole pixels.
    v.leftTop[1] = std::round(v.frameHeight - top * fs);
    v.rightBottom[0] = std::round(right * fs);
    v.rightBottom[1] = std::round(v.frameHeight - bottom * fs);
    v.cropZoomScale = S;
    const float cs = std::cos(p.cropAngle), sn = std::sin(p.cropAngle);
    v.screenRotation[0] = cs;
    v.screenRotation[1] = sn;
    v.screenRotation[2] = -sn;
    v.screenRotation[3] = cs;
    const int limit = static_cast<int>((right - left) + static_cast<float>(s.style.borderWidth) * fs);
    // A banner wider than the frame shrinks in proportion: 400x100 with a limit of 200 becomes
    // 200x50. The second test prevents a division by zero when there is no banner and the limit is
    // negative.
    if (s.bannerWidth > limit && s.bannerWidth > 0) {
      v.bannerSize[0] = static_cast<float>(limit);
      v.bannerSize[1] = static_cast<float>(limit * s.bannerHeight / s.bannerWidth);
    } else {
      v.bannerSize[0] = static_cast<float>(s.bannerWidth);
      v.bannerSize[1] = static_cast<float>(s.bannerHeight);
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    alpha = p.rotateAngle + p.straightenAngle;
    beta = 0.0f;
    k = 1.0f;
    gamma = 0.0f;
  }
  // 4. Crop-frame quad.
  if (s.cropBuffer != 0) {
    glBindBuffer(GL_ARRAY_BUFFER, s.cropBuffer);
    glBufferSubData(GL_ARRAY_BUFFER, 0, sizeof(s.cropQuad), s.cropQuad);
  }
  // 5. Vertex aspect ratios.
  if (!view) {
    v.vertexAspectX = swapped ? A : 1.0f;
    v.vertexAspectY = swapped ? 1.0f : A;
  } else {
    v.vertexAspectX = 1.0f;
    v.vertexAspectY = c;
  }
  // 6. Photo quad texture coordinates.
  const float uv_view[4][2] = {{p.cropLeft, p.cropBottom}, {p.cropLeft, p.cropTop}, {p.cropRight, p.cropBottom},
                               {p.cropRight, p.cropTop}};
  const float uv_crop[4][2] = {{0, 1}, {0, 0}, {1, 1}, {1, 0}};
  for (int i = 0; i < 4; ++i) {
    s.photoQuad[4 * i + 2] = view ? uv_view[i][0] : uv_crop[i][0];
    s.photoQuad[4 * i + 3] = view ? uv_view[i][1] : uv_crop[i][1];
  }
  // 7. Matrices.
  Rotation(alpha, v.vertexTransform, false);
  Rotation(beta, v.textureTransform, true);
  // Dividing by S samples a smaller part of the texture when S is above 1, which magnifies the
  // picture.
  for (float& m : v.textureTransform) m /= k;
  Rotation(gamma, v.texturePrerotation, true);
  // 8. Vignette.
  {
    // The vignette centre is a fraction of the crop: 0.5 in a crop from 0.2 to 0.6 gives 0.4 of
    // the image.
    const float cx = p.vignetteCenterX * p.cropRight + (1.0f - p.vignetteCenterX) * p.cropLeft;
    const float cy = p.vignetteCenterY * p.cropBottom + (1.0f - p.vignetteCenterY) * p.cropTop;
    float dx = (cx - 0.5f) / S, dy = (cy - 0.5f) / S;
    // Brings dy to the same unit as dx, the width of the turned image, so that the rotation below
    // does not distort. Afterwards the one coordinate still in the wrong unit is converted back to
    // a fraction of the unturned texture.
    dy = swapped ? dy * A : dy / A;
    const float theta = p.rotateAngle + p.straightenAngle;
    float X = std::sin(theta) * dy + std::cos(theta) * dx;
    float Y = std::cos(theta) * dy - std::sin(theta) * dx;
    if (swapped) {
      X = X / A;
    } else {
      Y = Y * A;
    }
    v.vignetteCenterX = X + 0.5f;
    v.vignetteCenterY = Y + 0.5f;
    // The sign of the strength is ignored here. Strength 0 gives t = 0.75 and strength 1 about
    // 0.26, so a stronger vignette has a smaller radius.
    const float t = (std::exp(-4.0f * std::fabs(p.vignetteStrength)) + 0.5f) * 0.5f;
    const float R = std::max(t, 0.0001f);
    v.vignetteBlend = static_cast<float>(((std::exp(5.0 * t - 3.0) + 1.25) / std::sqrt(2.0)) / R);
    float dw = p.cropRight - p.cropLeft, dh = p.cropBottom - p.cropTop;
    if (swapped) {
      dw = dw / A;
    } else {
      dh = dh / A;
    }
    // Half the crop's diagonal in units of the unturned image width, times the radius. A full crop
    // of a square image at strength 0 and S = 1 gives about 0.53.
    v.vignetteScale = (0.5f * std::sqrt(dh * dh + dw * dw)) * R / S;
  }
  // 9. Photo quad.
  if (s.photoBuffer != 0) {
    glBindBuffer(GL_ARRAY_BUFFER, s.photoBuffer);
    glBufferSubData(GL_ARRAY_BUFFER, 0, sizeof(s.photoQuad), s.photoQuad);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
  }
  // 10. Colour/light table.
  if (s.photoProgram == 0) return true;
  // The table depends on the two strengths alone, so moving or zooming the picture does not
  // rebuild it. A null processor is therefore accepted as long as the stored table still matches.
  if (s.colorLight && s.colorLightColor == p.colorStrength && s.colorLightLight == p.lightStrength) return true;
  if (!s.processorInitialized) return true;
  if (!processor || !processor->GetColorLightLUTs(p.colorStrength, p.lightStrength, &s.colorLight) || !s.colorLight) {
    PICTORN_LOG_ERROR << "GPURenderer: failed to GetColorLightLUTs.";
    return false;
  }
  if (!gpu::UploadTexture(s.colorLight->buffer.host, s.colorLight->buffer.extent[0], s.colorLight->buffer.extent[1],
                          &s.colorLightTexture, GL_TEXTURE3)) {
    PICTORN_LOG_ERROR << "GPURenderer: failed to set color light LUT texture.";
    return false;
  }
  s.colorLightColor = p.colorStrength;
  s.colorLightLight = p.lightStrength;
  return true;
}

// If the angle does not change, *end is not written, so the caller must have filled it beforehand.
bool GPURenderer::ComputeEndPipelineParamsForResetRotateAnimation(const PipelineParams& start, float rotate_angle,
                                                                  bool clockwise, PipelineParams* end) {
  if (rotate_angle == start.rotateAngle) return true;
  *end = start;
  end->rotateAngle = rotate_angle;
  const float l = start.cropLeft, t = start.cropTop, r = start.cropRight, b = start.cropBottom;
  if (clockwise) {
    // Each point (x, y) moves to (1 - y, x), so the crop 0.1, 0.2, 0.5, 0.6 becomes 0.4, 0.1, 0.8,
    // 0.5. The direction comes from the flag alone and is not checked against the angles.
    end->cropLeft = 1.0f - b, end->cropTop = l, end->cropRight = 1.0f - t, end->cropBottom = r;
  } else {
    end->cropLeft = t, end->cropTop = 1.0f - r, end->cropRight = b, end->cropBottom = 1.0f - l;
  }
  // This has to come after the new rotateAngle is set, since the fit depends on which sides are
  // swapped.
  if (!ZoomToFitRect(end->cropLeft, end->cropTop, end->cropRight, end->cropBottom, end)) {
    PICTORN_LOG_ERROR << "GPURenderer: ZoomToFitRect failed in " << "ComputeEndPipelineParamsForResetRotateAnimation";
    return false;
  }
  return true;
}

// Splits the height ratio between end and start into one factor for each part of the animation,
// with fa * fb equal to the ratio.
bool GPURenderer::ComputeSmoothFactorForResetRotateAnimation(const PipelineParams& start, const PipelineParams& end,
                                                             float* fa, float* fb) {
  if (end.rotateAngle == start.rotateAngle) {
    *fa = *fb = 1.0f;
    return true;
  }
  float x, y, w, h0, h1;
  if (!GetImageScreenRect(start, &x, &y, &w, &h0)) {
    PICTORN_LOG_ERROR << "GPURenderer: Cannot compute starting rectangle";
    return false;
  }
  if (!GetImageScreenRect(end, &x, &y, &w, &h1)) {
    PICTORN_LOG_ERROR << "GPURenderer: Cannot compute ending rectangle";
    return false;
  }
  // v is the share of the turn that passes before the straighten angle reaches -45 degrees. A
  // straighten angle of 0 gives 0.5, so a ratio of 4 splits into 2 and 2.
  const float v = static_cast<float>((static_cast<double>(start.straightenAngle) + kPiDouble / 4) / (kPiDouble / 2));
  const float r = h1 / h0;
  *fa = std::pow(r, v);
  *fb = std::pow(r, 1.0f - v);
  return true;
}

// Writes only the angles, the zoom scale and the crop, so out must already hold the remaining
// parameters. It must not alias start or end, which are still read after out is written.
bool GPURenderer::ComputeRotationAnimationPipelineParams(const PipelineParams& start, const PipelineParams& end,
                                                         float t, float fa, float fb, PipelineParams* out) {
  const double phi_d = static_cast<double>(start.straightenAngle) - static_cast<double>(t) * kPiDouble / 2;
  const float phi = static_cast<float>(phi_d);
  const PipelineParams* reference;
  // The straighten angle carries the motion until -45 degrees, then the end rotation takes over
  // and a quarter turn is added back. Starting from 0, t = 0.25 gives -22.5 degrees and t = 0.75
  // gives +22.5. The picture turns without a jump if the end rotation lies a quarter turn below
  // the start, whole turns aside.
  if (phi_d >= -kPiDouble / 4) {
    const float v = static_cast<float>((static_cast<double>(start.straightenAngle) + kPiDouble / 4) / (kPiDouble / 2));
    out->straightenAngle = phi;
    out->rotateAngle = start.rotateAngle;
    // Linear from the start zoom at t = 0 to fa times it at t = v; with zoom 1, fa = 2 and v =
    // 0.5, t = 0.25 gives 1.5.
    float zoom = start.zoomScale + (fa - 1.0f) * start.zoomScale * (t / v);
    out->zoomScale = zoom <= 0.0f ? 0.0f : zoom;
    out->cropAngle = static_cast<float>(-static_cast<double>(t) * kPiDouble / 2);
    reference = &start;
  } else {
    const float u = static_cast<float>((kPiDouble / 4 - static_cast<double>(start.straightenAngle)) / (kPiDouble / 2));
    out->straightenAngle = static_cast<float>(phi_d + kPiDouble / 2);
    out->rotateAngle = end.rotateAngle;
    // Linear from the end zoom divided by fb at the switch to the end zoom at t = 1.
    float zoom = (1.0f - 1.0f / fb) * end.zoomScale * (t - (1.0f - u)) / u + end.zoomScale / fb;
    out->zoomScale = zoom <= 0.0f ? 0.0f : zoom;
    out->cropAngle = static_cast<float>(kPiDouble / 2 - static_cast<double>(t) * kPiDouble / 2);
    reference = &end;
  }
  int w = 0, h = 0;
  GetTextureSize(&w, &h);
  float l = reference->cropLeft, tp = reference->cropTop, r = reference->cropRight, b = reference->cropBottom;
  if (w > 0 && h > 0) FollowCrop(reference->rotateAngle, reference->straightenAngle, out->straightenAngle, w, h, &l, &tp, &r, &b);
  out->cropLeft = l;
  out->cropTop = tp;
  out->cropRight = r;
  out->cropBottom = b;
  if (w > 0 && h > 0) {
    const float fw = static_cast<float>(w), fh = static_cast<float>(h);
    // Offsets the change in straighten scale relative to the reference. At t = 0 and t = 1 the
    // angles agree, the quotient is 1, and the zoom lands on the start or end value.
    out->zoomScale = out->zoomScale * ScaleForRotation(fw, fh, reference->straightenAngle) /
                     ScaleForRotation(fw, fh, out->straightenAngle);
  }
  return true;
}

}  // namespace orvane_editing_mobile
