// The eye of a map view. Positions are integers in camera units (map units
// x 32: the eye can sit anywhere on the globe without float precision loss),
// the orientation is a quaternion (tilt about x, then heading about the
// vertical y axis) with derived axis rows and Euler angles, the projection is
// perspective with four half-angles or orthographic. World axes: x east,
// y up, z north. Converts between map units, camera units and pixels; the
// screen projection rows are precomputed once per update.
#pragma once
#include <cmath>
#include <cstring>

#include "Engine/Camera/ViewFrustum.h"
#include "Platform/Imaging/Matrix.h"
#include "Platform/Imaging/Vector.h"
#include "Platform/TQ7MemMgr.h"

class C3DCamera : public tq7Alloc {
 public:
  enum TAxe { eAxeX = 0, eAxeY = 1, eAxeZ = 2 };
  // Flag word bits.
  enum {
    kChangedX = 1u << 0, kChangedHeight = 1u << 1, kChangedZ = 1u << 2, kMovedAlongVector = 1u << 3,
    kRotatedX = 1u << 4, kRotatedY = 1u << 5, kRotatedZ = 1u << 6, kOrientationSet = 1u << 7,
    kProjectionChanged = 1u << 11, kChangeBits = 0xFFFu, kUpdated = 1u << 17, kWrapX = 1u << 18
  };
  static const int32 kHalfWorld = 576000000;

  C3DCamera();
  ~C3DCamera();
  C3DCamera(const C3DCamera&) = delete;
  C3DCamera& operator=(const C3DCamera&) = delete;

  bool Init();
  void SetPerspective(float up, float down, float left, float right, float nearDist, float farDist);
  void SetOrthographic(const rectf& rect, float nearDist, float farDist);
  void SetFlatMode() { m_flatMode = 1; }
  void Set3DMode() { m_flatMode = 0; }
  bool IsFlatMode() const { return m_flatMode != 0; }

  // Limits: map units (x, height, z minimum then maximum) and degrees (about
  // x, y, z minimum then maximum; a range of exactly 720 is no limit).
  void SetPositionLimits(const float* limits) { std::memcpy(m_posLimits, limits, sizeof m_posLimits); }
  void SetAngleLimits(const float* limits) { std::memcpy(m_angleLimits, limits, sizeof m_angleLimits); }
  void SetScreenSize(int32 w, int32 h) { m_width = w; m_height = h; }
  int32 GetScreenWidth() const { return m_width; }
  int32 GetScreenHeight() const { return m_height; }

  // Moving and turning.
  void SetPosition(float x, float height, float z);
  void SetPositionS(int32 x, int32 height, int32 z, const vec3* pendingOffset, bool clamp);
  void MoveAlongAxis(float distance, TAxe axis);
  void MoveAlongVector(float distance, const vec3& direction);
  void Rotate(float angle, TAxe axis);
  void SetOrientation(const vec4& q);
  void Update();

  // Queries.
  const vec3i& GetPosition() const { return m_position; }
  vec3 GetPositionF() const;
  void GetPositionD(double* out) const;
  float GetAltitude() const { return float(m_position.y) / 32.f; }
  float GetHeightAboveGround() const;
  const vec3* GetAxis(TAxe axis) const { return &m_axes[axis]; }
  void GetGroundForward(vec3& out) const;
  const vec4& GetOrientation() const { return m_orientation; }
  float GetAngleDegrees(TAxe axis) const { return m_angles[axis]; }
  float GetAngle(TAxe axis) const { return m_anglesRad[axis]; }
  float GetTiltAngle() const { return m_angles[eAxeX]; }
  bool IsNorthUp() const;
  float GetPixelSize(bool tiltCorrection) const;
  float GetPixelSizeAt(float distance, bool tiltCorrection) const;
  float GetCachedPixelSize() const { return m_pixelSize; }
  float GetScaledPixelSize() const { return m_scaledPixelSize; }
  static float ComputeLongitudeScale(const double& latitudeDegrees, float height, bool round);
  float GetLongitudeScale() const { return m_lonScale; }
  float GetInverseLongitudeScale() const { return m_invLonScale; }
  void ScaleLongitude(vec2i& out, const vec2i& in) const;
  float ComputeBearing(const vec2i& a, const vec2i& b) const;
  int32 GetGroundDistance(const vec2i& p) const;
  float GetDepth(const vec3& mapPoint) const;
  float GetDepth(const vec3i& mapPoint) const;
  int32 GetDepthS(const vec3i& cameraPoint) const;
  uint32 GetFlags() const { return m_flags; }
  void SetFlags(uint32 flags) { m_flags = flags; }
  // The angle limit (degrees) about an axis: the maximum or the minimum.
  float GetAngleLimit(TAxe axis, bool maximum) const { return m_angleLimits[axis + (maximum ? 3 : 0)]; }
  // Position limit i (x, height, z minimum, then the maxima).
  float GetPositionLimit(int32 i) const { return m_posLimits[i]; }
  uint32 GetLastChangeMask() const { return m_lastChange; }
  uint32 GetPendingBits() const { return m_flags & kChangeBits; }
  CViewFrustum* GetFrustum() const { return m_frustum; }
  CViewFrustum* GetSecondaryFrustum() const { return m_frustum2; }
  const mat4& GetProjection() const { return m_projection; }
  const mat4& GetViewMatrix() const { return m_view; }
  const mat4& GetUniformViewMatrix() const { return m_uniformView; }
  const mat4& GetViewProjection() const { return m_viewProjection; }
  const int32* GetFixedScales() const { return m_fixedScales; }
  float GetSoftwareScale() const { return m_swScale; }
  int32 GetHalfWorldWidth() const { return m_halfWorldWidth; }
  void SetWrap(bool on) { m_flags = on ? (m_flags | kWrapX) : (m_flags & ~kWrapX); }
  void SetFarFactor(float f) { m_farFactor = f; }
  float GetFarFactor() const { return m_farFactor; }
  // The renderer's display scale (multiplies pixel margins) and the scene's
  // terrain display: set by their owners.
  void SetDisplayScale(float s) { m_displayScale = s; }
  void SetTerrain(bool on) { m_terrain = on; }
  // Software rendering: the inverse of the services manager's hardware
  // setting when the camera was made (hardware without a services manager).
  bool IsSoftwareRendering() const { return m_software; }

  // Transforms.
  bool TransformToScreen(const vec2i& mapPoint, vec2i& out) const;
  // Camera-unit ground points: a few multiplications and one division with
  // the rows precomputed by Update.
  bool TransformToScreenS(const vec2i& cameraPoint, vec2& out) const {
    return ProjectGround(float(int64(cameraPoint.x) - m_position.x), float(int64(cameraPoint.y) - m_position.z), out);
  }
  bool TransformToScreenS(const vec2i& cameraPoint, vec2i& out) const {
    vec2 f;
    if (!TransformToScreenS(cameraPoint, f)) return false;
    out = vec2i(int32(f.x + std::copysign(0.5f, f.x)), int32(f.y + std::copysign(0.5f, f.y)));
    return true;
  }
  bool TransformToScreen3D(const vec3i& mapPoint, vec2i& out) const;
  bool TransformToScreen3DS(const vec3i& cameraPoint, vec2& out) const;
  void ProjectWithMatrix(const vec3& p, const mat4& m, vec2i& out) const;
  // The same ground projection for callers that pass camera-unit (x, z)
  // pairs as arrays: rounded half away from zero, or unrounded.
  bool ProjectToScreenF(const int32 point[2], float out[2]) const {
    vec2 s;
    const bool ok = TransformToScreenS(vec2i(point[0], point[1]), s);
    out[0] = s.x;
    out[1] = s.y;
    return ok;
  }
  bool ProjectToScreen(const int32 point[2], int32 out[2]) const {
    float f[2];
    if (!ProjectToScreenF(point, f)) return false;
    for (int i = 0; i < 2; ++i) out[i] = int32(f[i] > 0 ? f[i] + 0.5f : f[i] - 0.5f);
    return true;
  }
  bool TransformToWorld(const vec2& screen, vec3& out, float groundHeight) const;
  bool TransformToWorld(const vec2& screen, vec2i& out, float groundHeight) const;
  bool TransformToWorldS(const vec2& screen, vec3i& out, float groundHeight) const;
  bool TransformToWorldS(const vec2& screen, vec2i& out, float groundHeight) const;
  // The ground point (map units) under a screen pixel.
  bool TransformToWorld(const vec2i& screen, vec2i& world) const {
    return TransformToWorld(vec2(float(screen.x), float(screen.y)), world, 0.f);
  }
  // Points for the renderer relative to the eye. inCameraUnits: the input is
  // already x 32; relative: the eye's x and z are subtracted.
  void ToCameraRelative(const vec2* in, int32 count, vec3* out, bool inCameraUnits, bool relative) const;
  void ToCameraRelative(const vec3* in, int32 count, vec3* out, bool inCameraUnits, bool relative) const;
  void ToCameraRelative(const vec3i* in, int32 count, vec3* out, bool inCameraUnits, bool relative) const;
  void ToCameraRelative(double& x, double& z) const;

  // What the renderer reads until it takes the camera's own relative
  // geometry: the grid offset and origin of its camera-unit space, its world
  // wrap and the wide-line factors, plus the converted point arrays it asks
  // for.
  void ConvertPoints(const void* points, int32 n, bool int32Points, bool twoD, uint32 flags, float* out) const;
  void SetPhysicalSize(int32 w, int32 h) { m_physical = vec2i(w, h); }
  vec2i m_gridOffset;
  vec2 m_origin;
  bool m_wraps = false;
  // How far east or west of the eye (camera units) a shape's first point
  // lies before the wrapping world shows it one world width away: half the
  // world (180 degrees).
  int32 m_wrapThreshold = 576000000;
  bool m_scaleOn = false;
  float m_scale = 1.f;
  float m_widthScale = 1.f;
  float m_aspect = 1.f;
  vec2i m_physical;

  // What the scene reads of the camera: its mode (1 flat, 0 3-D), its width
  // scale, whether it looks straight down (tilt within 0.001 degrees of
  // 90), its scale factors and surface pass arguments.
  int32 GetMode() const { return m_flatMode != 0 ? 1 : 0; }
  // The width scale of wide lines.
  float GetWidthScale() const { return m_widthScale; }
  bool IsStraightDown() const { return std::fabs(GetTiltAngle() - 90.0f) <= 0.001f; }
  float horizontalScale = 1.0f;
  float mapScale = 1.0f;
  float surfaceA = 0.0f, surfaceB = 0.0f;

 private:
  void RecordPosition() { m_prevPosition = m_position; }
  void RecordOrientation() { m_prevOrientation = m_orientation; }
  void ClampPosition(int64& x, int64& h, int64& z) const;
  void DeriveAxesAndAngles();
  void RebuildOrientation();
  void ApplyPosition(int64 x, int64 h, int64 z, bool clamp);
  void UpdateClipPlanes();
  void UpdateLongitudeScale();
  void KeepNearPlaneAboveGround();
  void RebuildProjection();
  // Offsets from the eye (camera units) are small enough for single precision.
  bool ProjectRelative(float dx, float dy, float dz, vec2& out) const {
    const float w = dx * m_row3[0] + dy * m_row3[1] + dz * m_row3[2] + m_row3[3];
    if (w == 0) return false;
    const float inv = 1 / w;
    out.x = m_halfW - (dx * m_row0[0] + dy * m_row0[1] + dz * m_row0[2] + m_row0[3]) * inv;
    out.y = (dx * m_row1[0] + dy * m_row1[1] + dz * m_row1[2] + m_row1[3]) * inv + m_kHalfH;
    return true;
  }
  // ProjectRelative at height 0: the height terms (0 times a finite row
  // value) only add a zero, so they are left out.
  bool ProjectGround(float dx, float dz, vec2& out) const {
    const float w = dx * m_row3[0] + dz * m_row3[2] + m_row3[3];
    if (w == 0) return false;
    const float inv = 1 / w;
    out.x = m_halfW - (dx * m_row0[0] + dz * m_row0[2] + m_row0[3]) * inv;
    out.y = (dx * m_row1[0] + dz * m_row1[2] + m_row1[3]) * inv + m_kHalfH;
    return true;
  }
  bool ScreenRay(const vec2& screen, vec3d& direction) const;

  mat4 m_projection, m_view, m_uniformView, m_viewProjection;
  float m_scaleVector[4];
  vec3i m_position;
  vec4 m_orientation;
  vec3 m_axes[3];
  float m_angles[3];
  float m_anglesRad[3];
  float m_lonScale, m_invLonScale;
  uint32 m_flags, m_lastChange;
  int32 m_width, m_height;
  CViewFrustum* m_frustum;
  CViewFrustum* m_frustum2;
  vec3i m_prevPosition;
  vec4 m_prevOrientation;
  float m_posLimits[6];
  float m_angleLimits[6];
  float m_swScale, m_invSwScale;
  int32 m_flatMode;
  float m_pixelSize, m_scaledPixelSize;
  int32 m_fixedScales[4];
  // Screen rows: k, first row x w/2, second row x h/2, fourth row, w/2, k h/2.
  float m_rowK, m_row0[4], m_row1[4], m_row3[4], m_halfW, m_kHalfH;
  float m_farFactor;
  int32 m_halfWorldWidth;
  vec3 m_pendingOffset;
  bool m_software;
  mutable float m_cachedHeightAboveGround, m_cachedEyeDistance;
  float m_displayScale;
  bool m_terrain;
};
