// The scene's view of the landmarks (every question passed to the scene's
// own) with icons measured as 20-pixel squares around a screen point a
// fifth of the map position, none when the test makes them undrawable; it
// counts the measurements and answers the view kind the test sets.
#pragma once
#include "Engine/Landmarks/LandmarkRes.h"

namespace wayline_test {

class MeasuredDisplay : public ILandmarkDisplayHost {
 public:
  explicit MeasuredDisplay(ILandmarkDisplayHost& scene) : m_scene(scene) {}
  tq7Api::ILandmarkStoreManager* GetStoreManager() override { return m_scene.GetStoreManager(); }
  tq7Api::ILandmarkStoresSelection* GetDisplaySelection() override { return m_scene.GetDisplaySelection(); }
  int32 GetDisplayMode(int32 storeId) override { return m_scene.GetDisplayMode(storeId); }
  bool HasMapController() override { return m_scene.HasMapController(); }
  bool IsRectVisible(const recti& r) override { return m_scene.IsRectVisible(r); }
  bool IsAboveAltitudeThreshold() override { return m_scene.IsAboveAltitudeThreshold(); }
  bool IsLandmarkLayerVisible() override { return m_scene.IsLandmarkLayerVisible(); }
  bool MeasureIcon(const CLandmarkItem& item, rectf& out) override {
    ++measured;
    if (!drawable) return false;
    const float x = float(item.GetPosition()->x % 100000) / 5.0f, y = float(item.GetPosition()->y % 100000) / 5.0f;
    out = rectf(x - 10, y - 10, x + 10, y + 10);
    return true;
  }
  int32 GetViewKind() override { return viewKind; }
  bool drawable = true;
  int32 viewKind = 0;
  int32 measured = 0;

 private:
  ILandmarkDisplayHost& m_scene;
};

}  // namespace wayline_test
