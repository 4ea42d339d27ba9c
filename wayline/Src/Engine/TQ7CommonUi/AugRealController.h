// The common UI's owner of the map views on the screen: it makes the map
// services, gives each its rectangle, and switches between the map alone,
// the AR view with a map strip (split view in landscape) and the full-screen
// AR view. One instance per process; everything runs on the timer thread.
#pragma once
#include <vector>

#include <ScreenApi.h>
#include <ServicesManager.h>

#include "Engine/Graphics/NavInstructions/TopLevelScreenServices.h"
#include "Engine/TQ7CommonUi/mvc/menu/MenuRefresh.h"
#include "jni/OpenGLContextDecorator.h"
#include "Engine/TQ7CommonUi/AugRealListener.h"
#include "Platform/Imaging/Vector.h"

class CTQ7CommonUiAugRealController : public tq7Api::IMapServiceListener,
                                      public tq7Api::IScreen::IScreenPropertiesListener,
                                      public tq7Api::ITQ7CommonUiNavigation::IOperationStatusListener,
                                      public tq7Api::ITQ7CommonUiNavigation::IGuidanceEventListener,
                                      public tq7Api::IProgressListener,
                                      public tq7Alloc {
 public:
  struct TViewState {
    int32 mode = 0;         // 0 map, 1 AR with map, 2 full-screen AR
    int32 followState = 0;  // 1 following, 2 not
    int32 orientation = 1;  // 1 portrait, 2 landscape
    bool operator==(const TViewState& o) const {
      return mode == o.mode && followState == o.followState && orientation == o.orientation;
    }
  };

  typedef std::vector<ITQ7AugRealListener*> ListenerSet;

  class MapServiceData : public tq7Alloc {
   public:
    MapServiceData(tq7Api::IMapService* service, TQ7::OpenGLContextDecorator* area, tq7Api::IScreen* screen)
        : mapService(service), renderingArea(area), screen(screen) {}
    ~MapServiceData() { delete renderingArea; }
    void UpdateScreen(tq7Api::IScreen* screen, const tq7Api::TScreenRect& rect, const ListenerSet& listeners);

    tq7Api::IMapService* mapService;
    TQ7::OpenGLContextDecorator* renderingArea;
    tq7Api::IScreen* screen;
    int32 pendingARAction = 0;  // 0 none, 1 start, 2 stop
    bool pendingARFading = true;
    bool redrawMark = false;
    bool pendingAttach = false;
    // The buildings layer's still, zooming and moving zoom limits as they
    // were before AR mode hid the layer; given back when AR mode stops.
    bool buildingLimitsSaved = false;
    int32 buildingLimits[3] = {-1, -1, -1};
  };

  static CTQ7CommonUiAugRealController* GetInstance();
  static void DestroyInstance();
  static bool HasInstance();

  ~CTQ7CommonUiAugRealController() override;

  // Map-service listener: a redraw request goes to the screen.
  void OnRedrawRequested(tq7Api::IMapService* service) override;

  virtual bool StartARMode(tq7Api::IMapService* ms, bool fading);
  virtual bool StopARMode(tq7Api::IMapService* ms, bool fading);
  virtual bool IsARModeOn(tq7Api::IMapService* ms);
  virtual bool IsFollowMeModeEnabled();
  virtual bool IsSplitView();
  virtual void GetViewportWidths(int32* main, int32* second);

  void OnBackgroundViewVisibilityChanged() override;
  void OnPopoverGridViewVisibilityChanged() override;
  void OnScreenOrientationChanged() override;
  void OnScreenSizeChanged() override;
  void OnDirectRenderingStatusChanged() override;
  void OnOperationStatusChanged() override;
  // A guidance start or stop, a calculation's end or a failed run: the
  // follow state is read again as for a status change.
  void OnGuidanceEvent() override { OnOperationStatusChanged(); }
  void NotifyStart(bool) override {}
  void NotifyProgress(int32) override {}
  void NotifyStatusChanged() override {}
  void NotifyComplete(int32, const tq7Api::IString*) override {}

  void SetScreen(tq7Api::IScreen* screen);
  // The host's screen the map services are laid out on (null until the
  // deferred layout after SetScreen has run).
  tq7Api::IScreen* GetScreen() const { return m_screen; }
  void AddListener(ITQ7AugRealListener* listener);
  void RemoveListener(ITQ7AugRealListener* listener);
  void SetStatusUpdatesSuspended(bool on) { m_statusUpdatesSuspended = on; }
  bool AreStatusUpdatesSuspended() const { return m_statusUpdatesSuspended; }

  tq7Api::IMapService* GetMapService() const { return m_mainMapService; }
  int32 GetMapServiceCount() const { return int32(m_mapServices.size()); }
  tq7Api::IMapService* GetMapServiceAt(int32 i) const;
  tq7Api::TScreenRect GetViewportRect(int32 i);
  int32 GetViewportWidth(tq7Api::IMapService* ms);
  // The top-left corner of a map service's viewport on the screen.
  void GetViewportOrigin(tq7Api::IMapService* ms, int32& x, int32& y);
  int32 GetViewportHeight(tq7Api::IMapService* ms);
  vec2i GetScreenSize();

  void UpdateScreen(tq7Api::IScreen* screen);
  // The map services' screen layout applied again on the screen held (a
  // tool bar over the map came).
  void RefreshScreen() { UpdateScreen(m_screen); }
  void CreateMapService(const tq7Api::TScreenRect rect);
  void ShowTwoMapServices();
  void ShowOneMapService(bool isFollowMeModeEnabled, bool fading, bool restartCamera);
  void DetachAllRenderingAreas();
  void ResetAllRenderingAreas();
  void SetRedrawMark(tq7Api::IMapService* ms, bool on);

  bool IsAnyMapServiceInARMode();
  bool IsInARView() const { return m_current.mode == 1 || m_current.mode == 2; }
  bool IsCameraViewOnTheRight() const { return !m_cameraOnTheLeft; }
  void ToggleARMode();
  void SetFollowState(int32 state);
  void ExitARMode();
  void RestoreARMode();
  bool IsARToggleAvailable();
  int32 GetARToggleIconId() const;
  void HideMainMapInfoBubbles();
  void StopFollowingMainMap();

  const TViewState& GetViewState() const { return m_current; }
  const TViewState& GetPreviousViewState() const { return m_previous; }
  int32 GetSavedMode() const { return m_savedMode; }
  const MapServiceData* GetRecord(int32 i) const { return i >= 0 && i < GetMapServiceCount() ? m_mapServices[i] : nullptr; }

 private:
  CTQ7CommonUiAugRealController() {}
  static CTQ7CommonUiAugRealController*& Instance();

  MapServiceData* Find(tq7Api::IMapService* ms) const;
  // The rendering area's rectangle of a known service; asserts and gives zeros otherwise.
  tq7Api::TScreenRect ViewportOf(tq7Api::IMapService* ms);
  tq7Api::TScreenRect SplitRect(bool main);
  tq7Api::TScreenRect FullRect();
  void Layout(MapServiceData* record, const tq7Api::TScreenRect& rect);
  void ChangeViewState(const TViewState& next);
  void ApplyViewState(const TViewState& o, const TViewState& n);
  void SwitchARLayout(const TViewState& o, const TViewState& n);
  void RefreshMenu();
  bool ShowBuildings();
  void HandToService(tq7Api::IMapService* ms);
  tq7Api::ITQ7CommonUiNavigation* Navigation();

  tq7Api::IScreen* m_screen = nullptr;
  TViewState m_current;
  TViewState m_previous;
  int32 m_savedMode = -1;
  ListenerSet m_listeners;
  std::vector<MapServiceData*> m_mapServices;
  tq7Api::IMapService* m_mainMapService = nullptr;
  bool m_statusUpdatesSuspended = false;
  bool m_cameraOnTheLeft = false;
};
