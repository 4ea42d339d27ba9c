// Zoom, move and camera actions that run for as long as a button is held:
// each start sets a bit of the engine's held-action set, which the engine
// applies once per frame through the map controller until a stop clears it.
// A stop that arrives while the controller is in the middle of a step waits
// (a countdown of two further stops, or a start of another mode) so that the
// step is not cut. Also the scale animation's rule and the motion defaults.
#pragma once
#include "Platform/TQ7Types.h"

// Bits of the held-action set.
enum THeldActionBits : uint32 {
  eHA_Move2 = 1,
  eHA_Move3 = 2,
  eHA_Move0 = 4,
  eHA_Move1 = 8,
  eHA_ZoomIn = 16,
  eHA_ZoomOut = 32,
  eHA_Camera0 = 64,  // camera modes 0 to 7: 64 << mode
  eHA_AllMoves = 1 | 2 | 4 | 8,
  eHA_AllCameras = 0xFF << 6,
  eHA_GestureZoom = 16384,
};

// What the held actions need of the map controller and the scene.
class IHeldActionHost {
 public:
  virtual ~IHeldActionHost() {}
  virtual bool IsAnimating() = 0;
  virtual void StopAnimation() = 0;
  virtual bool AtZoomInLimit() = 0;
  virtual bool AtZoomOutLimit() = 0;
  // The controller's current step (a zoom, move or turn step) is done.
  virtual bool IsStepFinished() = 0;
  virtual float GetAltitude() = 0;
  virtual float GetAltitudeThreshold() = 0;
  virtual float GetTilt() = 0;
  virtual float GetMinTilt() = 0;
  virtual void SetTiltSetup(float tilt) = 0;
  // The nine values of the controller's motion parameter record.
  virtual void SetMotionParameters(const double values[9]) = 0;
  // Gesture zoom: restarts the scene's zoom chronometer and records the
  // touch points.
  virtual void BeginGestureZoom() = 0;
  // Layer visibility for the camera altitude and the extension resources'
  // visibility.
  virtual void UpdateVisibility() = 0;
  virtual bool HasMapAndRenderer() = 0;
  virtual void RequestFullRedraw() = 0;
  // Applying the set: the steps themselves.
  virtual void ViewMove(int32 mode) = 0;
  virtual void ZoomStep(bool in) = 0;
  virtual void CameraStep(int32 mode) = 0;
  virtual void RequestRedraw() = 0;
};

class CHeldMapActions {
 public:
  struct TGroup {
    bool active = false;
    int32 countdown = 0;  // 0, 2 or 1: stops still to come during a step
    int32 mode = 0;
  };
  static const double kMotionDefaults[9];

  CHeldMapActions(IHeldActionHost* host, uint32* bits) : m_pHost(host), m_pBits(bits) {}

  void StartZoom(int32 mode);
  void StopZoom();
  void StartMove(int32 mode);
  void StopMove();
  void StartCamera(int32 mode);
  void StopCamera();

  const TGroup& Zoom() const { return m_zoom; }
  const TGroup& Move() const { return m_move; }
  const TGroup& Camera() const { return m_camera; }

  // The engine's frame: applies every set bit once (view ready, controller
  // not animating); true when something was applied.
  static bool Apply(uint32 bits, bool viewReady, IHeldActionHost& host, CHeldMapActions* actions);

 private:
  void Set(uint32 bit) { *m_pBits |= bit; }
  void Clear(uint32 bit) { *m_pBits &= ~bit; }
  // Steps 1-2 of a stop: false when it waits for the current step.
  bool StopMayFinish(TGroup& g, bool gesture);
  void FinishStop(TGroup& g);

  IHeldActionHost* m_pHost;
  uint32* m_pBits;
  TGroup m_zoom, m_move, m_camera;
};

// The scale animation of the map controller over the logarithm of the
// scale: v(t) = from + (to - from) (1 - (1 - t)^k).
class CScaleAnimator {
 public:
  static constexpr double kMinScale = 4.539993e-5;
  static constexpr double kMaxScale = 485165184.0;
  // max(750, 1500 |ln a - ln b|^0.85) ms, both scales clamped first.
  static double Duration(double target, double current);

  // Animates from the current scale to the target from time now (ms).
  void Request(double target, double current, double now);
  bool IsRunning(double now) const { return m_running && now < m_t0 + m_duration; }
  // The log scale at now.
  double Value(double now) const;
  double Slope(double now) const;  // per millisecond
  double GetExponent() const { return m_k; }
  double GetDuration() const { return m_duration; }
  double GetTo() const { return m_to; }
  double GetFrom() const { return m_from; }

 private:
  bool m_running = false;
  double m_from = 0, m_to = 0, m_t0 = 0, m_duration = 0, m_k = 5;
};
