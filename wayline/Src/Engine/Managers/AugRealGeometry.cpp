/*
 * Turns a camera frame, a viewport and a detected point into the numbers the augmented-reality
 * view draws with. The crop comes first: FrameToScreen and FieldOfView both take it and read it as
 * left, top, right and bottom edges. ProjectionAngles splits the view angles around a screen point
 * and caps the parts. These functions keep no state; TPointGlide alone remembers the shown point
 * between calls.
 */
#include "Engine/Managers/AugRealGeometry.h"

#include <algorithm>
#include <cmath>

#include "Platform/Logger.h"

namespace augreal {

namespace {

const double kDegrees = 180.0 / 3.14159265358979323846;
const float kMaxAngle = 85.0f;

bool Turned(const tq7Api::TCameraFrameInfo& frame) { return frame.rotation == 90 || frame.rotation == 270; }

// Caps the pair at 85 degrees each, the first one first.
void LimitPair(float total, float& first, float& second) {
  // A total of 100 split into 90 and 10 becomes 85 and 15, so the sum is kept. Above 170 both
  // parts stay at 85 and the sum shrinks.
  if (first > kMaxAngle) {
    first = second = kMaxAngle;
    if (total <= 170.0f) second = total - kMaxAngle;
  } else if (second > kMaxAngle) {
    first = second = kMaxAngle;
    if (total <= 170.0f) first = total - kMaxAngle;
  }
}

}  // namespace

int32 RoundNearest(float v) { return int32(v > 0 ? v + 0.5f : v - 0.5f); }

recti ComputeCropRectangle(const tq7Api::TCameraFrameInfo& frame, int32 w, int32 h, bool cropping, const vec2i& p) {
  const int32 fw = frame.width, fh = frame.height;
  if (!cropping) return recti(0, 0, fw, fh);
  const int32 dw = Turned(frame) ? h : w, dh = Turned(frame) ? w : h;
  if (dw == 0 || dh == 0) {
    TQ7_LOG(TQ7_LOG_ERROR, "GetSourceRect(): invalid destRect size!");
    // Nothing to scale to: the whole frame rather than an undefined crop.
    return recti(0, 0, fw, fh);
  }
  // The smaller ratio gives the largest crop of the viewport's shape that fits: a 1280 x 720 frame
  // for a 1000 x 1000 viewport scales by 0.72 to 720 x 720, from 280 to 1000 across.
  const float scale = std::min(float(fw) / float(dw), float(fh) / float(dh));
  const float cw = float(dw) * scale, ch = float(dh) * scale;
  const int32 hw = RoundNearest(cw / 2), hh = RoundNearest(ch / 2);
  vec2i centre(RoundNearest(float(fw) * 0.5f), RoundNearest(float(fh) * 0.5f));
  if (!IsNoPoint(p)) {
    centre.x = std::min(std::max(p.x, hw), fw - hw);
    centre.y = std::min(std::max(p.y, hh), fh - hh);
  }
  const int32 left = centre.x - hw, top = centre.y - hh;
  return recti(left, top, std::min(left + RoundNearest(cw), fw), std::min(top + RoundNearest(ch), fh));
}

vec2i FrameToScreen(const tq7Api::TCameraFrameInfo& frame, int32 w, int32 h, const recti& crop, int32 x, int32 y) {
  const int32 a = Turned(frame) ? h : w, b = Turned(frame) ? w : h;
  const int32 cw = crop.right - crop.left, ch = crop.bottom - crop.top;
  if (cw <= 0 || ch <= 0) return vec2i(a / 2, b / 2);
  const int32 sx = RoundNearest(float(a) / float(cw) * float(x - crop.left));
  const int32 sy = RoundNearest(float(b) / float(ch) * float(y - crop.top));
  // sx and sy run along the frame's own axes and are turned onto the screen here. At 90 degrees on
  // a 720 x 1280 screen, sx 1280 and sy 0 land at (720, 1280).
  switch (frame.rotation) {
    case 90:
      return vec2i(b - sy, sx);
    case 180:
      return vec2i(a - sx, b - sy);
    case 270:
      return vec2i(sy, a - sx);
    default:
      return vec2i(sx, sy);
  }
}

float FieldOfView(const tq7Api::TCameraFrameInfo& frame, bool automatic, float setAngle, const recti& crop) {
  float fov = setAngle;
  if (automatic) {
    const bool plausible = frame.horizontalAngle >= 20 && frame.horizontalAngle <= 90 && frame.verticalAngle >= 20 &&
                           frame.verticalAngle <= 90;
    fov = plausible ? frame.horizontalAngle : 52.0f;
  }
  const int32 cw = crop.right - crop.left, ch = crop.bottom - crop.top;
  if (frame.width == 0 || frame.height == 0 || cw == 0 || ch == 0) return 0;
  // The horizontal angle spans the frame's width, and tangents of half angles scale with length:
  // 60 degrees at a ratio of 0.5625 narrow to about 36.
  const double ratio = double(Turned(frame) ? cw : ch) / double(frame.width);
  if (std::fabs(ratio - 1.0) > 0.001) fov = float(2.0 * std::atan(ratio * std::tan(fov / kDegrees / 2.0)) * kDegrees);
  return fov;
}

void SplitAngle(float total, float f, float& before, float& after) {
  const double q = 1.0 - f;
  // The parts keep tan(before) / tan(after) at f / (1 - f), which gives a quadratic: 60 degrees at
  // f 0.25 split into about 17.2 and 42.8. Near 90 the tangent has no usable value, so the limit
  // formula below takes over.
  if (std::fabs(total - 90.0f) > 0.001f) {
    const double t = std::tan(total / kDegrees);
    const double s = t < 0 ? -1.0 : 1.0;
    const double d = s * std::sqrt(1.0 + 4.0 * f * q * t * t) - 1.0;
    // Each branch divides by whichever of f and q is at least 0.5, so f at 0 or 1 causes no
    // division by zero.
    if (f < 0.5f) {
      before = float(std::atan(d / (2.0 * q * t)) * kDegrees);
      after = total - before;
    } else {
      after = float(std::atan(d / (2.0 * f * t)) * kDegrees);
      before = total - after;
    }
    return;
  }
  if (f < 0.5f) {
    before = float(std::atan(std::sqrt(f / float(q))) * kDegrees);
    after = total - before;
  } else {
    after = float(std::atan(std::sqrt(float(q) / f)) * kDegrees);
    before = total - after;
  }
}

void ProjectionAngles(float vertical, float horizontal, int32 sx, int32 sy, int32 w, int32 h, float angles[4]) {
  const float fy = h ? std::min(std::max(float(sy) / float(h), 0.0f), 1.0f) : 0.5f;
  const float fx = w ? std::min(std::max(float(sx) / float(w), 0.0f), 1.0f) : 0.5f;
  float top, bottom, left, right;
  SplitAngle(vertical, fy, top, bottom);
  SplitAngle(horizontal, fx, left, right);
  LimitPair(vertical, top, bottom);
  LimitPair(horizontal, left, right);
  angles[0] = -left;
  angles[1] = -top;
  angles[2] = right;
  angles[3] = bottom;
}

bool TPointGlide::Move(const vec2i& p, const vec2i& frameCentre, uint64 nowMs) {
  if (!initialised) {
    start = current = frameCentre;
    target = p;
    endTime = nowMs + kGlideMs;
    initialised = true;
    return true;
  }
  // A new target restarts the clock from the point shown now, so the glide bends without a jump.
  if (p != target) {
    start = current;
    target = p;
    endTime = nowMs + kGlideMs;
    return false;
  }
  if (current == target) return false;
  // Past the end time the signed difference is negative and pins the point to the target. With
  // 1,500 ms left, 100 gliding to 400 shows 250.
  const int32 r = int32(uint32(endTime - nowMs));
  const float f = r < 0 ? 0.0f : float(r) / float(kGlideMs);
  current = vec2i(int32(float(target.x) + f * float(start.x - target.x)),
                  int32(float(target.y) + f * float(start.y - target.y)));
  return true;
}

}  // namespace augreal
