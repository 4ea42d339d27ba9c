// A map service of the public interface that draws nothing: every drawing,
// camera and follow operation does nothing and reports success. Tests derive
// from it and answer what they look at.
#pragma once
#include <MapServiceApi.h>

namespace wayline_test {

class IdleMapService : public tq7Api::IMapService {
 public:
  int32 AttachRenderingArea(tq7Api::IOpenGLContext*, int32) override { return 0; }
  void DetachRenderingArea() override {}
  void ResetRenderingArea() override {}
  int32 StartRendering(bool, tq7Api::IProgressListener*) override { return 0; }
  void StopRendering() override {}
  bool IsRendering() override { return true; }
  void Release() override {}
  bool SetAugmentedRealityMode(bool on, bool) override { return ar = on, true; }
  bool IsAugmentedRealityMode() override { return ar; }
  void SetCamera(tq7Api::ICamera*) override {}
  void ShowCurrentPosition(bool, tq7Api::IProgressListener*, int32) override {}
  void UnlockPosition() override {}
  bool IsPositionLocked() const override { return false; }
  tq7Api::IMapServicePreferences* GetPreferences() override { return nullptr; }
  bool ar = false;
};

}  // namespace wayline_test
