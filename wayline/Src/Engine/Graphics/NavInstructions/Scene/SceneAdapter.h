// The scene side of the top-level screen controller over the engine's scene
// manager: density and icons from its label manager, UI strings from its
// string resources, render states and the text batch from its renderer,
// the distance unit from the settings, the clock of the timers and the
// device maker from the properties. Connecting it makes the scene call the
// controller in every frame and tick.
#pragma once
#include "Engine/Graphics/NavInstructions/NavInstructionsServices.h"
#include "Engine/TQ7CommonUi/mvc/ControllerLauncher.h"
#include "Platform/TQ7MemMgr.h"

class CSceneMgr;
class CNavInstructionsRenderer;

class CNavInstructionsSceneAdapter : public INavInstructionsScene, public tq7Alloc {
 public:
  explicit CNavInstructionsSceneAdapter(CSceneMgr& scene) : m_scene(scene) {}
  ~CNavInstructionsSceneAdapter() override;
  // The scene draws the controller's layer after each map frame and ticks
  // it; Disconnect (or the adapter's end) undoes that.
  void Connect(CNavInstructionsRenderer* controller);
  void Disconnect();
  // Lets go of the controller without touching the scene (which may be gone).
  void Forget() { m_controller = nullptr; }

  double GetDpi() override;
  bool HasLabelManager() override;
  tq7PWString GetUIString(int32 id) override;
  int32 GetUnitSystem() override;
  void EnableRenderStates(uint32 states) override;
  void DisableRenderStates(uint32 states) override;
  void BeginTextBatch() override;
  void EndTextBatch() override;
  uint32 GetIconTextureId(int32 icon, int32 width, int32 height) override;
  // The public interface's face of the map service the scene draws: its
  // current one.
  tq7Api::IMapService* GetDrawnMapService() override;
  bool HasNavigationService() override;
  // The type the route the scene follows reports (0 without one).
  int32 GetCurrentRouteType() override;
  // The state of the platform audio object (1 while text can be spoken).
  int32 GetAudioState() override;
  int64 NowMs() override;
  tq7PWString GetManufacturer() override;
  // Whether the UI models' application controller exists (the top-level
  // controller makes it while it is constructed).
  bool IsApplicationControllerActive() override;
  // The menus by feature id and the other screens by screen id, opened
  // through the controller launcher.
  void CreateMenuController(int32 screen) override { mvc::ControllerLauncher::Instance().OpenFeature(screen); }
  void LaunchScreen(int32 screen, int32 x, int32 y) override;
  bool IsWorldMapShown() override;
  // Beyond the map controller's horizon line of type 6 (a flat view has no
  // horizon).
  bool IsPlaceBeyondHorizon(double latitude, double longitude) override;
  // The horizon line of the scene's sky while its view shows one.
  int32 GetSkyHeight() override;

 private:
  CSceneMgr& m_scene;
  CNavInstructionsRenderer* m_controller = nullptr;
};
