// The host's screen as the common UI sees it: its size and orientation, the
// camera behind the augmented-reality view, whether rendering is on, and the
// GL contexts it makes for rectangles of the screen.
#pragma once
#include <cstdint>

#include "CameraApi.h"
#include "MapServiceApi.h"
#include "OpenGLContext.h"
#include "ProgressListener.h"

namespace tq7Api {

// A GL context the screen made for one area; it knows its rectangle.
class IScreenGLContext : public IOpenGLContext {
 public:
  virtual TScreenRect GetRect() = 0;
  // Whether the host shares the context with another view.
  virtual bool IsSharing() { return false; }
  // Ends the frame drawn into the context.
  virtual bool DoneCurrent() {
    SwapBuffers();
    return true;
  }
};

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
  virtual int32_t GetOrientation() = 0;
  virtual void GetSize(int32_t* width, int32_t* height) = 0;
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

}  // namespace tq7Api
