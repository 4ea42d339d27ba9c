// Small neighbours of the top-level screen controller: a screen of one map
// service of a fixed viewport, a navigation control that neither guides
// nor simulates, and a navigation layout of no display.
#pragma once
#include <cstdio>
#include <string>

#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "support/display_style_writer.h"
#include "support/idle_map_service.h"

namespace wayline_test {

class OneMapServices : public INavMapServices {
 public:
  OneMapServices(tq7Api::IMapService* ms, int32 width, int32 height) : m_ms(ms), m_width(width), m_height(height) {}
  tq7Api::IMapService* GetMainMapService() override { return m_ms; }
  int32 GetMapServiceCount() override { return 1; }
  tq7Api::IMapService* GetMapServiceAt(int32) override { return m_ms; }
  int32 GetViewportWidth(tq7Api::IMapService*) override { return m_width; }
  int32 GetViewportHeight(tq7Api::IMapService*) override { return m_height; }
  bool IsSplitView() override { return false; }
  bool IsARModeOn(tq7Api::IMapService*) override { return false; }
  bool IsAnyMapServiceInARMode() override { return false; }
  void SetRedrawMark(tq7Api::IMapService*, bool) override {}
  void AddListener(ITQ7AugRealListener*) override {}
  void RemoveListener(ITQ7AugRealListener*) override {}

 private:
  tq7Api::IMapService* m_ms;
  int32 m_width, m_height;
};

class IdleNavigation : public tq7Api::ITQ7CommonUiNavigation {
 public:
  void AddOperationStatusListener(IOperationStatusListener*) override {}
  void RemoveOperationStatusListener(IOperationStatusListener*) override {}
  int32 GetOperationStatus() override { return 2; }
  int32 IsGuidanceRunning(bool) override { return 0; }
};

// A navigation layout of no display: the base layout's answers, and its
// activity as a test sets it (inactive at first).
class IdleNavLayout : public CTQ7NavLayoutMgr {
 public:
  void SetDisplayMode(int32) override {}
  bool IsARToggleBlocked() override { return false; }
  bool IsActive() override { return active; }
  bool active = false;
};

// The four neighbours every controller test wires; the others stay unset.
inline TNavInstructionsServices Neighbours(INavInstructionsScene* scene, INavMapServices* mapServices,
                                           tq7Api::ITQ7CommonUiNavigation* navigation, CTQ7NavLayoutMgr* layout) {
  TNavInstructionsServices s;
  s.scene = scene;
  s.mapServices = mapServices;
  s.navigation = navigation;
  s.navLayout = layout;
  return s;
}

}  // namespace wayline_test
