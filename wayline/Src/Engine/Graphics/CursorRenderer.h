// The map cursor: a black cross-hair at the scene's cursor position, or the
// icon set through the map service drawn on a 100 x 100 square there.
#pragma once
#include "Engine/Graphics/OpenGLStatus.h"
#include <IconApi.h>
#include "Platform/Imaging/Vector.h"
#include "Platform/TQ7Types.h"
#include "Platform/TQ7MemMgr.h"

class CRenderer;
class CSceneMgr;

class CCursorRenderer : public IOpenGLStatus, public tq7Alloc {
 public:
  enum { kPoints = 32, kIconHalf = 50 };
  // appVariant: the application id the services manager was made with (48
  // starts with the cursor hidden).
  CCursorRenderer(CRenderer* renderer, uint32 appVariant);
  ~CCursorRenderer() override;
  void OnContextReset() override { m_texture = 0xFFFFFFFFu; }

  // Rebuilds the cross-hair for the display's horizontal and vertical scale.
  void SetScale(float hScale, float vScale);
  void SetShown(bool shown) { m_shown = shown; }
  bool IsShown() const { return m_shown; }
  // Holds a copy of icon (none: the cross-hair again); size is the icon's
  // (width, height) in pixels. Sizes below 1 are refused (false).
  bool SetIcon(const tq7Api::IIcon* icon, const int32 size[2]);
  // The cross-hair's bounds moved to the scene's cursor position.
  void GetScreenRect(const CSceneMgr* scene, recti& out) const;
  // Draws the cursor (always true).
  bool Render(CSceneMgr* scene);
  // The texture of icon, made when the icon or its size changed.
  uint32 GetIconTexture(const tq7Api::IIcon* icon);
  void DrawIcon(const tq7Api::IIcon* icon, const int32 corners[8]);

  const vec2i& GetPoint(int32 i) const { return m_points[i]; }
  const recti& GetBounds() const { return m_bounds; }
  uint32 GetTexture() const { return m_texture; }
  int32 GetTextureWidth() const { return m_textureSize[0]; }
  int32 GetTextureHeight() const { return m_textureSize[1]; }

 private:
  CRenderer* m_pRenderer;
  vec2i m_points[kPoints];
  recti m_bounds{0, 0, 0, 0};
  bool m_shown;
  tq7Api::IIcon* m_pIcon = nullptr;
  uint32 m_texture = 0xFFFFFFFFu;
  uint32 m_textureIcon = 0xFFFFFFFFu;
  int32 m_iconSize[2] = {64, 64};
  int32 m_textureSize[2] = {64, 64};
  CSceneMgr* m_pScene = nullptr;
};
