// The compass screen element: an optional background and a needle turned by
// the camera's heading, made from icons and drawn into screen element 4.
#pragma once
#include "Engine/Graphics/OpenGLStatus.h"
#include <IconApi.h>
#include "Platform/Imaging/Offscreen.h"
#include "Platform/TQ7Types.h"
#include "Platform/TQ7MemMgr.h"

class CRenderer;
class CSceneMgr;

class CCompassRenderer : public IOpenGLStatus, public tq7Alloc {
 public:
  enum : uint32 { kBackgroundIcon = 24006, kNeedleIcon = 24007, kNeedleOnlyIcon = 6001, kElement = 4 };
  explicit CCompassRenderer(CRenderer* renderer) : m_pRenderer(renderer) {}
  ~CCompassRenderer() override;
  void OnContextReset() override;

  // Chooses the default icons: a needle alone, or a background and a needle.
  bool Init(bool needleOnly);
  // Replaces the icons given (null keeps that one); textures are made again
  // when one changed.
  void SetIcons(const tq7Api::IIcon* background, const tq7Api::IIcon* needle);
  // Makes sure the textures exist (false when an icon gives no image).
  bool LoadTextures(CSceneMgr* scene);
  void Render(CSceneMgr* scene);

  // The icon side requested for a rectangle side: the nearest power of two
  // on a logarithmic scale (0 for sides below one pixel).
  static int32 IconSide(int32 side);
  uint32 GetBackgroundTexture() const { return m_background; }
  uint32 GetNeedleTexture() const { return m_needle; }
  const tq7Api::IIcon* GetBackgroundIcon() const { return m_pBackgroundIcon; }
  const tq7Api::IIcon* GetNeedleIcon() const { return m_pNeedleIcon; }

 private:
  bool FetchImage(CSceneMgr* scene, const tq7Api::IIcon* icon, int32 w, int32 h, tq7POffscreen& out);
  CRenderer* m_pRenderer;
  tq7POffscreen m_backgroundImage, m_needleImage;
  tq7Api::IIcon* m_pBackgroundIcon = nullptr;
  tq7Api::IIcon* m_pNeedleIcon = nullptr;
  uint32 m_background = 0xFFFFFFFFu;
  uint32 m_needle = 0xFFFFFFFFu;
  bool m_needleOnly = false;
};

// The base size of screen elements: the power of two nearest to 64 for
// application 48, to 50 otherwise (64 either way).
int32 GetScreenElementBaseSize(uint32 appVariant);
// The renderer's horizontal scale; 1.25 for application 48 when it is above 1.
float GetScreenElementScale(const CRenderer& renderer, uint32 appVariant);
