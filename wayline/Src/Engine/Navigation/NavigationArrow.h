// The vehicle arrow on the map: a textured sprite lying on the map at the
// current position and turned to the heading, with an accuracy circle and a
// direction cone around it.
#pragma once
#include "Engine/Graphics/OpenGLStatus.h"
#include "Platform/DString.h"
#include "Platform/Imaging/Vector.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Time.h"
#include "Platform/TQ7Types.h"

class CRenderer;
class tq7POffscreen;
struct TFollowCar;
struct TFollowCarCamera;
struct TFollowCarState;
struct TFollowCarTurn;
namespace tq7Api {
class IIcon;
}

// What the arrow reads of the view, the map service and the scene. The
// navigation system gives one over its scene; tests give a linear view.
class INavigationArrowView {
 public:
  virtual ~INavigationArrowView() {}
  virtual bool HasController() = 0;
  // Screen size in pixels and the controller's reference screen point.
  virtual void GetScreenSize(int32* width, int32* height) = 0;
  virtual vec2i GetReferencePoint() = 0;
  // The map point (render units) under a screen point; false off the map.
  virtual bool Unproject(const vec2i& screen, vec2d* out) = 0;
  // The camera's 2D flag, tilt (degrees), altitude below the controller's
  // threshold, its two horizontal scale values and its scale value.
  virtual bool Is2D() = 0;
  virtual float GetTilt() = 0;
  virtual bool IsBelowAltitudeThreshold() = 0;
  virtual float GetFirstScale() = 0;
  virtual float GetSecondScale() = 0;
  virtual float GetScaleValue() = 0;
  virtual bool IsTopView() = 0;
  virtual bool IsRectVisible(const recti& mapRect) = 0;
  // The map service: view mode (-1 without one), augmented reality, the
  // anchor fractions of a moving arrow.
  virtual int32 GetViewMode() = 0;
  virtual bool IsAugmentedReality() = 0;
  virtual void GetAnchor(float* f, float* g) = 0;
  // The navigation service and system.
  virtual bool IsGuidanceOrRouteActive() = 0;
  virtual bool HasRouteActivity() = 0;
  virtual bool IsFollowingRoute() = 0;
  virtual float GetSpeedKmh() = 0;
  virtual uint32 GetProductCode() = 0;
  // Icons, colours and redraws of the scene. Colours are RGBA words (red in
  // the low byte).
  virtual bool GetIconImage(uint32 iconId, int32 width, int32 height, tq7POffscreen& out) = 0;
  virtual uint32 GetLayerColor(int32 layer) = 0;
  virtual uint8 GetSceneAlpha() = 0;
  virtual void RequestRedraw() = 0;
  // The augmented-reality view exists and is ready; guidance runs.
  virtual bool IsAugmentedRealityReady() { return false; }
  virtual bool IsGuidanceRunning() { return false; }
};

// What the following car of the arrow reads each frame: the follow-car
// point, the next manoeuvre and the camera values; false when there is
// nothing to show.
class IFollowCarSource {
 public:
  virtual ~IFollowCarSource() {}
  virtual bool GetFollowCar(TFollowCar* info, TFollowCarTurn* turn, TFollowCarCamera* camera) = 0;
};

// The vehicle of the augmented-reality view, to which the arrow hands its
// drawing there (the following car model).
class IArrowFollowCar {
 public:
  virtual ~IArrowFollowCar() {}
  // Places the model for this frame; nextTurn is the next manoeuvre's
  // position (map units).
  virtual void Update(const vec2i& nextTurn) = 0;
  virtual void Render(CRenderer& renderer) = 0;
  // The model is loaded and the screen point lies in its screen rectangle
  // (left and top inclusive).
  virtual bool HitTest(int32 x, int32 y) const {
    (void)x, (void)y;
    return false;
  }
  // The car's model is loaded (the arrow then reports its own kind).
  virtual bool IsModelLoaded() const = 0;
  // The GL context was lost: the car's own textures went with it.
  virtual void OnContextReset() {}
  // The model archive to show (the view's car model); a new one is loaded
  // before the car's next update.
  virtual void SetModelPath(const tq7PWString& path) { (void)path; }
  // The car's follow state (follow-car values, the turn it indicates, its
  // lights), kept with a map view's record while another view is current.
  virtual void SaveState(TFollowCarState* out) const { (void)out; }
  virtual void RestoreState(const TFollowCarState& state) { (void)state; }
};

// A texture made from an icon: the icon drawn at its content size into the
// corner of a cleared image of the texture size, made again only when the
// icon changes.
class CIconTexture {
 public:
  static constexpr uint32 kNone = 0xFFFFFFFFu;
  // A new content size takes effect at the next Get (the GL texture is
  // made again then).
  void SetContentSize(int32 width, int32 height);
  uint32 Get(CRenderer* renderer, INavigationArrowView* view, uint32 iconId);
  void Release(CRenderer* renderer);
  void Forget() { m_id = kNone; }
  int32 GetContentWidth() const { return m_content[0]; }
  int32 GetContentHeight() const { return m_content[1]; }
  float GetUsedU() const { return float(m_content[0]) / float(m_size[0]); }
  float GetUsedV() const { return float(m_content[1]) / float(m_size[1]); }
  uint32 GetId() const { return m_id; }

 private:
  uint32 m_id = kNone;
  uint32 m_source = kNone;
  int32 m_content[2] = {64, 64};
  int32 m_size[2] = {64, 64};
  bool m_stale = false;
};

class CNavigationArrow : public IOpenGLStatus, public tq7Alloc {
 public:
  static constexpr int32 kNone = 2147483647;
  static constexpr int32 kCircleVertices = 10, kConeVertices = 65;
  static constexpr uint32 kAnimationMs = 900;

  CNavigationArrow();
  ~CNavigationArrow() override;
  CNavigationArrow(const CNavigationArrow&) = delete;
  CNavigationArrow& operator=(const CNavigationArrow&) = delete;
  void OnContextReset() override;

  void SetView(INavigationArrowView* view) { m_pView = view; }
  // The following car of the augmented-reality view (owned; null until
  // LateInit makes it).
  IArrowFollowCar* GetFollowCar() const { return m_pFollowCar; }
  // Makes the following car (once), which reads its values from the
  // source; false, logged, when it cannot be made.
  bool LateInit(IFollowCarSource* source);
  // Keeps clones of the eight position textures (the earlier ones are
  // released).
  void SetGpsTexture(const tq7Api::IIcon* const icons[8]);
  // position in map units, heading in radians (2147483647 keeps the
  // heading), accuracy in metres, cone angle in degrees.
  void SetPosition(const vec2d& position, double heading, double accuracy, double coneDegrees, bool mode, float speed);
  // (2147483647, 2147483647) hides the arrow.
  void SetMapPosition(int32 x, int32 y);
  void SetNextTurnPosition(int32 x, int32 y) { m_nextTurn = vec2i(x, y); }
  // What a map view keeps of the arrow beside its map position: the next
  // turn and the following car's follow state (car may be null when the
  // view has none yet: the car then starts afresh).
  void SaveState(vec2i* nextTurn, TFollowCarState* car) const;
  void RestoreState(const vec2i& nextTurn, const TFollowCarState* car);
  // The sprite's size set by the application (its offset): accepted only
  // within half the screen each way (0 up to the integer half); false
  // otherwise, nothing kept.
  bool SetOffset(const vec2i& offset) { return SetCustomSize(offset.x, offset.y); }
  bool SetCustomSize(int32 width, int32 height);
  // The set size (false: none, the default applies) and its removal.
  bool GetCustomSize(int32* width, int32* height) const {
    *width = m_custom[0];
    *height = m_custom[1];
    return m_hasCustom;
  }
  void ClearCustomSize() { m_hasCustom = false; }
  // The sprite placed again for the view as it is now (its size follows the
  // zoom and the set size); nothing while the arrow has no position.
  void UpdateQuad() {
    if (m_position.x != kNone && m_position.y != kNone) BuildQuad();
  }
  // The set size, or the default: 100 x 100 for application 48, else both
  // round(2 x 0.08485 x the smaller screen side).
  vec2i GetOffset() {
    vec2i out;
    GetSize(&out.x, &out.y);
    return out;
  }
  // The arrow's kind: its own kind (kModelArrowKind, fixed) while the
  // following car's model is loaded, else 2.
  static constexpr int32 kModelArrowKind = 0;
  int32 GetArrowKind() const { return m_pFollowCar && m_pFollowCar->IsModelLoaded() ? kModelArrowKind : 2; }
  const tq7Api::IIcon* GetGpsTexture(int32 i) const { return i >= 0 && i < 8 ? m_icons[i] : nullptr; }
  void Prepare(int32 positionState, bool cone);
  // Draws through the GL renderer (the textures are kept in it; release
  // them with ReleaseTextures before the renderer goes).
  void Draw(CRenderer& renderer);
  void ReleaseTextures(CRenderer& renderer);
  bool GetHeading(double* out) const;
  void GetSize(int32* width, int32* height);
  void SetEnabled(bool arrow, bool circle) {
    m_arrowEnabled = arrow;
    m_circleEnabled = circle;
  }
  bool IsArrowEnabled() const { return m_arrowEnabled; }
  bool IsCircleEnabled() const { return m_circleEnabled; }
  void SetDisplayMode(int32 mode) { m_displayMode = mode; }

  // State of the arrow.
  const vec2i& GetMapPosition() const { return m_position; }
  const vec2d& GetRenderPosition() const { return m_render; }
  const vec2i& GetNextTurnPosition() const { return m_nextTurn; }
  bool IsVisible() const { return m_visible; }
  double GetConeHalfAngle() const { return m_coneHalf; }
  const vec2i* GetQuad() const { return m_quad; }
  double GetRadius() const { return m_radius; }
  double GetPixelRadius() const { return m_r0; }
  const CIconTexture& GetArrowTexture() const { return m_arrowTexture; }
  // The accuracy shown now (advances the animation), the circle's radii.
  double GetShownAccuracy();
  bool IsAnimating() const { return m_animating; }
  double GetAccuracyTarget() const { return m_target; }
  int32 GetCircleRx() const { return m_rx; }
  int32 GetCircleRy() const { return m_ry; }
  int32 GetCircleCount() const { return m_circleCount; }
  int32 GetConeCount() const { return m_coneCount; }
  const vec2i* GetCircle() const { return m_circle; }
  const vec2i* GetCone() const { return m_cone; }
  // The icon the sprite uses (icon id, or the position texture index when
  // the eight textures are set: kTextureIndexBase + index).
  static constexpr uint32 kTextureIndexBase = 0x40000000u;
  uint32 ChooseTexture();
  void GetMapRect(recti& out);

 private:
  void BuildQuad();
  void UpdateAccuracy(double value);
  void BuildCircle();
  void BuildCone();
  void DrawSprite(CRenderer& r);
  void DrawCircle(CRenderer& r);
  void DrawCone(CRenderer& r);
  bool ShowsCircle();
  bool IsMoving();

  INavigationArrowView* m_pView = nullptr;
  IArrowFollowCar* m_pFollowCar = nullptr;
  // The augmented-reality view is ready for the following car.
  bool CarShown() const;
  bool m_visible = false;
  int32 m_state = 0;
  vec2i m_position{kNone, kNone};
  vec2d m_render{double(kNone), double(kNone)};
  vec2i m_renderInt{kNone, kNone};
  vec2i m_nextTurn{kNone, kNone};
  double m_heading = 0.0;
  bool m_headingSet = false;
  double m_coneHalf = 5.0 * 0.017453292519943295;
  bool m_mode = false;
  float m_speed = 0.0f;
  vec2i m_quad[5];
  double m_radius = 0.0, m_r0 = 0.0;
  vec2i m_circle[kCircleVertices];
  float m_circleUV[kCircleVertices * 2];
  int32 m_circleCount = 0;
  vec2i m_cone[kConeVertices];
  int32 m_coneCount = 0;
  CIconTexture m_arrowTexture, m_circleTexture;
  // Accuracy animation.
  tq7PChronometer m_clock;
  double m_start = 0.0, m_target = -1.0, m_shown = 0.0;
  bool m_animating = false, m_hasAccuracy = false;
  int32 m_rx = 0, m_ry = 0;
  bool m_arrowEnabled = true, m_circleEnabled = true;
  int32 m_displayMode = 1;
  int32 m_custom[2] = {0, 0};
  bool m_hasCustom = false;
  tq7Api::IIcon* m_icons[8] = {};
};
