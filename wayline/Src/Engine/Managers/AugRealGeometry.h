// The geometry of the augmented-reality view: which part of a camera frame
// fills the viewport, where a frame point lands on the screen, the map
// camera's field of view for that crop, the off-centre split of the view
// angles that puts the map's vanishing point on the road's, and the glide of
// the shown point towards each new detection.
#pragma once
#include <CameraApi.h>
#include "Platform/Imaging/Vector.h"
#include "Platform/TQ7Types.h"

namespace augreal {

// Add 0.5 (subtract 0.5 for values not above 0) and truncate toward zero.
int32 RoundNearest(float v);

// A point of (0x7FFFFFFF, 0x7FFFFFFF) means none.
inline vec2i NoPoint() { return vec2i(0x7FFFFFFF, 0x7FFFFFFF); }
inline bool IsNoPoint(const vec2i& p) { return p.x == 0x7FFFFFFF && p.y == 0x7FFFFFFF; }

// The part of the frame (left, top, right, bottom) that fills a viewport of
// w x h around p (the frame centre for none); the whole frame without cropping.
recti ComputeCropRectangle(const tq7Api::TCameraFrameInfo& frame, int32 w, int32 h, bool cropping, const vec2i& p);

// A frame point on a w x h screen showing the crop (left, top, width, height).
vec2i FrameToScreen(const tq7Api::TCameraFrameInfo& frame, int32 w, int32 h, const recti& crop, int32 x, int32 y);

// The vertical field of view in degrees for the crop (left, top, width,
// height): the frame's horizontal angle (automatic, when both of its angles
// lie in [20, 90], else 52) or the set angle, narrowed to the crop; 0 without sizes.
float FieldOfView(const tq7Api::TCameraFrameInfo& frame, bool automatic, float setAngle, const recti& crop);

// Splits the view angle `total` (degrees) into the parts before and after a
// point at the fraction f of the view.
void SplitAngle(float total, float f, float& before, float& after);

// The four view angles (-left, -top, right, bottom) that put the screen point
// (sx, sy) of a w x h viewport where the map's vanishing point lies, for the
// frustum's vertical and horizontal angles; each at most 85.
void ProjectionAngles(float vertical, float horizontal, int32 sx, int32 sy, int32 w, int32 h, float angles[4]);

// The shown point, gliding in 3,000 ms to each new detection.
struct TPointGlide {
  static const uint32 kGlideMs = 3000;
  // True with the point to apply in `current`; false when this call only
  // noted a new target (or nothing changed).
  bool Move(const vec2i& p, const vec2i& frameCentre, uint64 nowMs);
  void Clear() { initialised = false; }

  bool initialised = false;
  vec2i target, start, current;
  uint64 endTime = 1;
};

}  // namespace augreal
