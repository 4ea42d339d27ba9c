// The junction picture of a turn: prepared pieces of the icon database
// (arms, ring, marks, style pieces and the route arrow) composed around the
// junction centre, tinted with four colours of the map style, scaled to fill
// the target square, optionally kept as a texture.
#pragma once
#include "Engine/Navigation/AbstractGeometry.h"
#include "Icon/IconHandles.h"
#include "Platform/Imaging/TextureAtlas.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/stl/vector.h"

class CTurnAGIcon : public tq7Api::IIconBase, public tq7Alloc {
 public:
  enum : uint32 { kIdentifier = 0xFF000004u, kKind = 0xFFFFFFFEu };
  enum { eModeOutline = 0, eModeFill = 1, eModeArrow = 2, eModeMark = 3, eModeStyle = 4 };
  enum : uint32 { kRingOutline = 28050, kRingFill = 28049, kMark = 28135 };

  CTurnAGIcon();
  ~CTurnAGIcon() override;
  CTurnAGIcon(const CTurnAGIcon&) = delete;
  CTurnAGIcon& operator=(const CTurnAGIcon&) = delete;

  uint32 GetKind() const override { return kKind; }
  uint32 GetId() const override { return kIdentifier; }
  // From another junction icon: classifies its geometry, takes its icon
  // service and cache signature.
  void CopyFrom(const tq7Api::IIcon& other) override;
  // 0, -5 when nothing changed (a texture exists), -11 without geometry or
  // icon service, -15 for template 0 or a bitmap without 32-bit pixels, or
  // the icon service's failure of a piece.
  int32 Render(tq7Api::IBitmap& bitmap, bool force) override;
  tq7Api::TSize GetSize() const override { return m_textureSize; }
  tq7Api::IIcon* Clone() const override;
  CTurnAGIcon* GetAGIcon() override { return this; }
  bool IsValid() const { return m_pGeometry != nullptr; }
  bool IsEqual(const CTurnAGIcon& other) const {
    return m_signature[0] == other.m_signature[0] && m_signature[1] == other.m_signature[1];
  }

  // Binds and classifies the geometry (not owned).
  void SetGeometry(const CAbstractGeometry* geometry);
  void SetIconService(tq7Api::Icon::Service* service) { m_pService = service; }
  // Requested picture size; 0 takes the bitmap's.
  void SetIconSize(int32 width, int32 height) { m_iconSize = tq7Api::TSize{width, height}; }
  const CAbstractGeometry* GetGeometry() const { return m_pGeometry; }
  int32 GetTemplate() const { return m_template; }
  uint16 GetArmMask() const { return m_armMask; }
  uint16 GetMarkedMask() const { return m_markedMask; }
  int32 GetStyle() const { return m_style; }
  const uint32* GetTargetColours() const { return m_target; }
  bool IsNarrowArms() const { return m_narrow; }
  bool IsAlternateArrows() const { return m_alternate; }

  // The picture as a texture of the host for the rectangle's smaller side;
  // the texture id (the old one when nothing changed), or -1.
  int32 MakeTexture(ITextureAtlasHost& host, const tq7Api::TRect& rect);
  int32 GetTexture() const { return m_texture; }
  const float* GetTextureScale() const { return m_textureScale; }
  // The GL context went away: texture and cache signature forgotten.
  int32 ResetGLResources();

  // Piece numbers (0 where there is none).
  static uint32 JunctionArmIconNumber(int32 d, int32 v, bool narrow);
  static uint32 JunctionArrowIconNumber(int32 t, bool styled, bool alternate);

  // One pixel of a piece (s) onto the canvas (d), both 0xAARRGGBB.
  struct TColours {
    uint32 key[4];
    uint32 target[4];
    bool recolour;
  };
  static uint32 CompositePixel(int32 mode, uint32 s, uint32 d, const TColours& colours);

 private:
  struct TPass;
  int32 Compose(TPass& pass) const;
  int32 Place(TPass& pass, uint32 id, float hx, float hy, int32 mode) const;
  void ChooseColours();

  const CAbstractGeometry* m_pGeometry = nullptr;
  tq7Api::Icon::Service* m_pService = nullptr;
  ITextureAtlasHost* m_pHost = nullptr;
  uint32 m_signature[2] = {0, 0};
  tq7Api::TSize m_textureSize{0, 0};
  tq7Api::TSize m_iconSize{0, 0};
  float m_textureScale[2] = {1.0f, 1.0f};
  int32 m_texture = -1;
  int32 m_template = -1;
  uint16 m_armMask = 0, m_markedMask = 0;
  int32 m_style = 0;
  bool m_recolour = false;
  uint32 m_target[4] = {0, 0, 0, 0};
  uint32 m_key[4] = {0xFFFFFFFFu, 0xFF996600u, 0xFF7F5B00u, 0xFFFFFFFFu};
  bool m_narrow = false, m_alternate = false;
  bool m_styled = false;
};
