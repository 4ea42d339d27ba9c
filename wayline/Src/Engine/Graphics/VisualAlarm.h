// Screen overlays of the map view drawn through the GL renderer: the
// speed-alarm sign the map service shows and the version watermark.
#pragma once
#include "Engine/Graphics/OpenGLStatus.h"
#include "Platform/DString.h"
#include "Platform/TQ7Platform.h"
#include "Platform/TQ7Types.h"

class CRenderer;
class CSceneMgr;

// The speed-alarm sign: a tinted plate, the sign icon and the speed written
// on it, at the position the map service keeps for it.
class CVisualAlarm : public IOpenGLStatus, public tq7Alloc {
 public:
  enum : uint32 { kPlateIcon = 24089, kSignIcon = 20105, kIconSide = 128 };
  CVisualAlarm(CSceneMgr* scene, CRenderer* renderer) : m_pScene(scene), m_pRenderer(renderer) {}
  void OnContextReset() override;
  // Draws the sign while the map service shows the alarm.
  void RenderSpeedAlarmH();
  // Clears the alarm the current map service shows.
  void Reset();
  // The plate texture (icon 24089 with black turned white), made on first use.
  uint32 GetAlarmBackgroundTextureID(CRenderer* renderer);
  // A texture of the icon at width x height; 0xFFFFFFFF when it gives no image.
  uint32 LoadIconTexture(CRenderer* renderer, uint32 iconId, int32 width, int32 height);
  uint32 GetBackgroundTexture() const { return m_background; }
  uint32 GetSignTexture() const { return m_sign; }

 private:
  CSceneMgr* m_pScene;
  CRenderer* m_pRenderer;
  uint32 m_background = 0xFFFFFFFFu;
  uint32 m_sign = 0xFFFFFFFFu;
};

// The version line drawn faintly at the top centre of the screen in builds
// whose version record enables it (the engine's record, as configured, does
// not: Render then only leaves the texture states off).
class CWatermarkText : public IOpenGLStatus, public tq7Alloc {
 public:
  // appVariant: the application id the services manager was made with.
  CWatermarkText(CSceneMgr* scene, CRenderer* renderer, uint32 appVariant)
      : m_pScene(scene), m_pRenderer(renderer), m_appVariant(appVariant) {}
  void OnContextReset() override;
  // False when nothing was drawn.
  bool Render();
  // (Re)builds the text texture for the current surface.
  bool GenerateTexture();
  uint32 GetTexture() const { return m_texture; }
  int32 GetTextWidth() const { return m_textWidth; }
  int32 GetTextHeight() const { return m_textHeight; }
  float GetUExtent() const { return m_u; }
  float GetVExtent() const { return m_v; }
  // The text and its origin in the last generated image.
  const tq7PWString& GetText() const { return m_text; }
  int32 GetOriginX() const { return m_origin[0]; }
  int32 GetOriginY() const { return m_origin[1]; }

 private:
  CSceneMgr* m_pScene;
  CRenderer* m_pRenderer;
  uint32 m_appVariant;
  const TVersionInfo m_version{};
  uint32 m_texture = 0xFFFFFFFFu;
  int32 m_textWidth = 0, m_textHeight = 0;
  float m_u = 1.f, m_v = 1.f;
  int32 m_surface[2] = {0, 0};
  tq7PWString m_text;
  int32 m_origin[2] = {0, 0};
};
