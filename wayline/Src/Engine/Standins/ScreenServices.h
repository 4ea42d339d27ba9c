// Stand-ins of what the augmented-reality controller is handed by its
// neighbours: the Java bridge's screen and rendering area, the common UI's
// navigation layout, the top-level screen controller and the main menu. The
// map service's own interface is MapServiceApi.h.
// Each of those subsystems replaces its part of this file with its own header.
#pragma once
#include "MapServiceApi.h"
#include "OpenGLContext.h"
#include <RouteApi.h>
#include <ServicesManager.h>
#include <TQ7CommonUiSettings.h>
#include <CameraApi.h>
#include "Engine/UI/ServiceProxies.h"
#include <BitmapApi.h>
#include <IconApi.h>
#include "Platform/Periphery/ApiString.h"
#include "Engine/TQ7CommonUi/ITQ7CommonUiNavigation.h"
#include "Engine/TQ7CommonUi/NavLayout.h"
#include "Engine/TQ7CommonUi/mvc/menu/MenuRefresh.h"
#include "Platform/Internet/ProgressListener.h"
#include "Platform/DString.h"
#include "Platform/Imaging/Vector.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Types.h"

namespace tq7Api {

// A GL context the screen made for one area; it knows its rectangle.
class IScreenGLContext : public IOpenGLContext {
 public:
  virtual TScreenRect GetRect() = 0;
};

class IMapService;

class IScreen {
 public:
  class IScreenPropertiesListener {
   public:
    virtual ~IScreenPropertiesListener() {}
    virtual void OnScreenOrientationChanged() = 0;
    virtual void OnScreenSizeChanged() = 0;
    virtual void OnDirectRenderingStatusChanged() = 0;
    virtual void OnBackgroundViewVisibilityChanged() = 0;
    virtual void OnPopoverGridViewVisibilityChanged() = 0;
  };
  virtual ~IScreen() {}
  // 1 portrait, 2 landscape.
  virtual int32 GetOrientation() = 0;
  virtual void GetSize(int32* width, int32* height) = 0;
  virtual ICamera* GetCamera() = 0;
  virtual bool IsStarted() = 0;
  virtual bool IsBackgroundViewVisible() = 0;
  virtual bool IsPopoverGridViewVisible() = 0;
  virtual void StartCamera(IProgressListener* listener) = 0;
  virtual void StopCamera() = 0;
  virtual void RestartCamera(IProgressListener* listener) = 0;
  virtual IScreenGLContext* CreateGLContext(const TScreenRect& rect) = 0;
  virtual void ReleaseGLContext(IScreenGLContext* context) = 0;
  virtual void SetPropertiesListener(IScreenPropertiesListener* listener) = 0;
  virtual void RemovePropertiesListener(IScreenPropertiesListener* listener) = 0;
  // False while the GL surface is not usable.
  virtual bool IsRenderingActive() = 0;
  virtual void RequestRender(IMapService* service) = 0;
  // Whether the host asked for rendering (false without one), and the map's
  // content changed (the host hears of it).
  virtual bool IsRenderingRequested() { return false; }
  virtual void NotifyMapContentChanged() {}
};

// The rendering area handed to a map service: the screen's GL context for
// one rectangle; the context goes back to the screen with the area.
class OpenGLContextDecorator : public IOpenGLContext, public tq7Alloc {
 public:
  OpenGLContextDecorator(IScreen* screen, IScreenGLContext* context, bool secondary)
      : m_screen(screen), m_context(context), m_secondary(secondary) {
    if (context) m_rect = context->GetRect();
  }
  ~OpenGLContextDecorator() override { SetContext(nullptr, nullptr); }
  // Replaces the context (the old one goes back to its screen).
  void SetContext(IScreen* screen, IScreenGLContext* context) {
    if (m_context && m_screen) m_screen->ReleaseGLContext(m_context);
    m_screen = screen;
    m_context = context;
    m_rect = context ? context->GetRect() : TScreenRect();
  }
  IScreen* GetScreen() const { return m_screen; }
  IScreenGLContext* GetContext() const { return m_context; }
  const TScreenRect& GetRect() const { return m_rect; }
  bool IsSecondary() const { return m_secondary; }
  // True for a secondary area, and once for every area after RequestRedrawAll.
  bool NeedsRedraw() {
    if (m_secondary) return true;
    if (m_redrawSeen != RedrawGeneration()) {
      m_redrawSeen = RedrawGeneration();
      return true;
    }
    return false;
  }
  static void RequestRedrawAll() { ++RedrawGeneration(); }

  // The area of the screen rectangle the context was made for.
  const int* GetDrawingArea() override {
    m_area[0] = m_rect.x, m_area[1] = m_rect.y, m_area[2] = m_rect.width, m_area[3] = m_rect.height;
    return m_area;
  }
  int32 GetColorFormat() override { return m_context ? m_context->GetColorFormat() : 2; }
  bool Create(int32 options) override { return m_context && m_context->Create(options); }
  bool IsCreated() override { return m_context && m_context->IsCreated(); }
  bool MakeCurrent() override { return m_context && m_context->MakeCurrent(); }
  void SwapBuffers() override {
    if (m_context) m_context->SwapBuffers();
  }
  int32 GetReadBackState(int32 query) override { return m_context ? m_context->GetReadBackState(query) : 0; }
  void SetReadBackState(int32 state) override {
    if (m_context) m_context->SetReadBackState(state);
  }

 private:
  static uint32& RedrawGeneration() {
    static uint32 generation = 0;
    return generation;
  }
  IScreen* m_screen;
  IScreenGLContext* m_context;
  TScreenRect m_rect;
  int32 m_area[4] = {0, 0, 0, 0};
  bool m_secondary;
  uint32 m_redrawSeen = RedrawGeneration();
};

}  // namespace tq7Api

namespace mvc {

// The alerts screens' controller, while one exists: told when the device
// enters or leaves the area of an alert (by the alert's id).
class AlertController {
 public:
  virtual ~AlertController() {}
  static AlertController*& Instance() {
    static AlertController* instance = nullptr;
    return instance;
  }
  static void onEnterAlertArea(const tq7PWString& id) {
    if (Instance()) Instance()->EnterAlertArea(id);
  }
  static void onExitAlertArea(const tq7PWString& id) {
    if (Instance()) Instance()->ExitAlertArea(id);
  }

 protected:
  virtual void EnterAlertArea(const tq7PWString& id) = 0;
  virtual void ExitAlertArea(const tq7PWString& id) = 0;
};

}  // namespace mvc

// The top-level screen controller's services that the AR controller calls.
class ITopLevelScreenServices {
 public:
  virtual ~ITopLevelScreenServices() {}
  virtual tq7Api::ITQ7CommonUiNavigation* GetNavigation() = 0;
  virtual CTQ7NavLayoutMgr* GetNavLayout() = 0;
  virtual tq7Api::ITQ7CommonUiSettings* GetCommonUiSettings() = 0;
  virtual void ClearMainMapService() = 0;
  // Whether a user-interface preferences object exists, and its camera-side
  // answer (1 = camera view on the right).
  virtual bool HasUiPreferences() = 0;
  virtual int32 GetCameraSide() = 0;
  virtual bool IsFollowFlagSet() = 0;
  virtual void RefreshMapServiceDisplay() = 0;
  virtual void Relayout() = 0;
  virtual void UpdateInstructionLayout() = 0;
  virtual void CloseInfoBubbles() = 0;
  virtual void RelayoutInstructions(tq7Api::IMapService* service) = 0;
  virtual void SetViewVisibility(bool background, bool popoverGrid) = 0;
  virtual void RedrawAllMapServices() = 0;
  virtual void ScheduleNavDisplayRefresh() = 0;
  static ITopLevelScreenServices*& Instance() {
    static ITopLevelScreenServices* instance = nullptr;
    return instance;
  }
};
