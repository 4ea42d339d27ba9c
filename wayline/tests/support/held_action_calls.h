// The map controller and scene of held map actions: records what they are
// asked ("stop animation", "zoom in", "move N", ...) and answers the
// altitudes, tilts and limits a test sets.
#pragma once
#include <string>
#include <vector>

#include "Engine/MapRes/HeldMapActions.h"

namespace wayline_test {

// The answers are plain fields that no call changes: a zoom step leaves altitude and the limits as
// they were, so a test moves them itself between steps. Commands land in calls in the order made;
// tilt setup and motion parameters keep only their latest values and leave no entry there.
struct HeldActionCalls : IHeldActionHost {
  bool animating = false, zoomInLimit = false, zoomOutLimit = false, stepFinished = true, mapAndRenderer = true;
  float altitude = 1000, threshold = 50000, tilt = 45, minTilt = 10;
  std::vector<std::string> calls;
  std::vector<double> motion;
  // Stays -1 until SetTiltSetup is called; GetTilt goes on answering tilt, not this.
  float tiltSetup = -1;

  bool IsAnimating() override { return animating; }
  // Leaves animating as it is, so IsAnimating still answers true afterwards until the test clears
  // it.
  void StopAnimation() override { calls.push_back("stop animation"); }
  bool AtZoomInLimit() override { return zoomInLimit; }
  bool AtZoomOutLimit() override { return zoomOutLimit; }
  bool IsStepFinished() override { return stepFinished; }
  float GetAltitude() override { return altitude; }
  float GetAltitudeThreshold() override { return threshold; }
  float GetTilt() override { return tilt; }
  float GetMinTilt() override { return minTilt; }
  void SetTiltSetup(float t) override { tiltSetup = t; }
  // Copies the nine values, replacing the earlier ones; an empty motion means none were set.
  void SetMotionParameters(const double v[9]) override { motion.assign(v, v + 9); }
  void BeginGestureZoom() override { calls.push_back("gesture"); }
  void UpdateVisibility() override { calls.push_back("visibility"); }
  bool HasMapAndRenderer() override { return mapAndRenderer; }
  void RequestFullRedraw() override { calls.push_back("full redraw"); }
  void ViewMove(int32 m) override { calls.push_back("move " + std::to_string(m)); }
  void ZoomStep(bool in) override { calls.push_back(in ? "zoom in" : "zoom out"); }
  void CameraStep(int32 m) override { calls.push_back("camera " + std::to_string(m)); }
  void RequestRedraw() override { calls.push_back("redraw"); }
};

}  // namespace wayline_test
