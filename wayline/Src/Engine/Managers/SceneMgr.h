// The scene manager and the engine object as the renderer sees them: the GL
// context, device DPI, the view's fade and opacity, the background colour,
// the map service state, the camera and the label manager, and the overlay
// pass of each frame. Drawing of the scene itself is the scene's own.
#pragma once
#include "OpenGLContext.h"
#include "Engine/Camera/3DCamera.h"
#include "Platform/Imaging/Vector.h"

class CRenderer;

// Camera picture source of the augmented-reality view.
class CAugRealSource {
 public:
  virtual ~CAugRealSource() {}
  virtual bool HasPicture() = 0;
};

struct CAugReal {
  CAugRealSource* m_pSource = nullptr;
};

// The map service values the renderer reads.
struct CMapService {
  bool m_augRealState = false;
  int32 m_orientation = 0;  // 0 to 3
  int32 m_tilesInViewStatus = 0;
  virtual ~CMapService() {}
  virtual int32 GetTilesInViewStatus(bool /*flag*/) { return m_tilesInViewStatus; }
};

// What the engine keeps of one map view when it draws several with one
// renderer: the renderer's view fields and the view's own camera matrices.
struct TEngineViewState {
  recti viewRect;
  int32 viewportSize[2] = {0, 0};
  int32 viewport[4] = {0, 0, 0, 0};
  int32 physicalSize[2] = {0, 0};
  float screenMatrix[16] = {0};
  C3DCamera* pCamera = nullptr;
  int32 penWidth = 0;
  uint8 color[4] = {0, 0, 0, 0};
  uint8 appliedColor[4] = {0, 0, 0, 0};
  uint8 appliedStale = 0;
  int32 fontRecord[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  float projection[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  float modelView[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  float alternate[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

// The label manager's receivers of the screen set-up.
struct CLabelMgr {
  TEngineViewState* m_pView = nullptr;
  recti m_viewRect;
  float m_sizes[2] = {0, 0};
  int32 m_iconLayout[4] = {0, 0, 0, 0};
  void SetViewRect(const recti& r) { m_viewRect = r; }
  void SetScreenParams(float a, float b, int32 c, int32 d, int32 e, int32 f) {
    m_sizes[0] = a; m_sizes[1] = b;
    m_iconLayout[0] = c; m_iconLayout[1] = d; m_iconLayout[2] = e; m_iconLayout[3] = f;
  }
};

class CSceneMgr {
 public:
  virtual ~CSceneMgr() {}
  // The scene of one frame (between BeginFrame and EndFrame).
  virtual void DrawScene() {}
  // The end-of-frame layer, drawn in screen mode.
  virtual void DrawOverlays(bool /*screenshot*/) {}
  // The 3-D city models drop their loaded tiles (context loss).
  virtual void ResetCityModels() {}
  // Moves the view centre into the view rectangle (always: even when it lies
  // inside already).
  virtual void KeepCentreInView(int32 /*always*/) {}
  // Colour of layer 9 of the area group (0xAABBGGRR) in effect now.
  virtual uint32 GetBackgroundColor() { return m_backgroundColor; }

  tq7Api::IOpenGLContext* m_pContext = nullptr;
  int32 m_dpiX = 160, m_dpiY = 160;
  float m_fade = 0.f;
  uint8 m_opacity = 255;
  bool m_worldMapFlag = false;
  bool m_overlayTest = false;
  uint32 m_backgroundColor = 0xFF000000u;
  CAugReal m_augReal;
  CMapService* m_pMapService = nullptr;
  C3DCamera* m_pCamera = nullptr;
  CLabelMgr* m_pLabelMgr = nullptr;
};
