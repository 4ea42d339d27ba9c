// The screen controller's scene side for pictures drawn on the current GL
// context: a label manager at the given dpi and a navigation service, the
// map service a test names as the drawn one, no icon textures, a fixed
// clock (1000 ms). Text batches begun are counted; one ends on the font
// manager of the renderer given (none: nothing to flush). With
// blendOnContext, the blending bit of the render states (0x100) is set on
// the context; with numberedStrings, the UI string of id reads "T<id>"
// (otherwise there is none).
#pragma once
#include <GLES2/gl2.h>

#include <string>

#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/Graphics/Renderer.h"

namespace wayline_test {

class GLNavScene : public INavInstructionsScene {
 public:
  explicit GLNavScene(double dpi, CRenderer* const* renderer = nullptr) : m_dpi(dpi), m_renderer(renderer) {}
  double GetDpi() override { return m_dpi; }
  bool HasLabelManager() override { return true; }
  tq7PWString GetUIString(int32 id) override {
    return numberedStrings ? tq7PWString(("T" + std::to_string(id)).c_str()) : tq7PWString();
  }
  int32 GetUnitSystem() override { return 0; }
  void EnableRenderStates(uint32 s) override {
    if (blendOnContext && (s & 0x100)) glEnable(GL_BLEND);
  }
  void DisableRenderStates(uint32 s) override {
    if (blendOnContext && (s & 0x100)) glDisable(GL_BLEND);
  }
  void BeginTextBatch() override { ++batches; }
  void EndTextBatch() override {
    CRenderer* r = m_renderer ? *m_renderer : nullptr;
    if (r && r->GetFontManager()) r->GetFontManager()->EndTextBatch();
  }
  uint32 GetIconTextureId(int32, int32, int32) override { return 0; }
  tq7Api::IMapService* GetDrawnMapService() override { return drawn; }
  bool HasNavigationService() override { return true; }
  int32 GetCurrentRouteType() override { return 0; }
  int32 GetAudioState() override { return 0; }
  int64 NowMs() override { return 1000; }
  tq7PWString GetManufacturer() override { return tq7PWString(); }
  bool IsApplicationControllerActive() override { return false; }
  void CreateMenuController(int32) override {}
  bool IsWorldMapShown() override { return worldMap; }

  tq7Api::IMapService* drawn = nullptr;
  int32 batches = 0;
  bool worldMap = false;
  bool blendOnContext = false;
  bool numberedStrings = false;

 private:
  double m_dpi;
  CRenderer* const* m_renderer;
};

}  // namespace wayline_test
