// The lane picture of a junction: the lanes side by side with their arrows
// (recommended ones in a strong colour) and separators, composed of pieces
// of the icon database, tinted and scaled to the bitmap.
#pragma once
#include "Icon/IconHandles.h"
#include "Platform/Imaging/Offscreen.h"
#include "Platform/Imaging/TextureAtlas.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/stl/vector.h"
#include "SearchSys/inc/Routing/PathArrays.h"

class CLaneIcon : public tq7Api::IIconBase, public tq7Alloc {
 public:
  enum : uint32 { kIdentifier = 0xFF000004u, kKind = 0xFFFFFFFEu };
  enum : uint32 { kGrayDay = 0xFFAFAFAFu, kGrayNight = 0xFF7D7D7Du, kArrowDay = 0xFF000000u, kArrowNight = 0xFFFFFFFFu };
  enum : uint32 { kSpecialLane = 4132, kEmptyLane = 4131, kMultiBase = 24257 };

  // Layout of one lane in piece pixels.
  struct TLaneLayout {
    int32 base = 0, left = 0, right = 0;
    int32 arrowMode = 0;  // 2, 3 or 4 in a lane with several directions
    uint32 piece = 0;     // special or empty lane: its piece; one-arrow table: the arrow
    bool plain = false;   // special or without directions
  };
  // One piece as it is drawn: its number, left edge in bitmap pixels and colour.
  struct TPieceDraw {
    uint32 id;
    float x;
    uint32 colour;
  };

  CLaneIcon();
  ~CLaneIcon() override {}

  uint32 GetKind() const override { return kKind; }
  uint32 GetId() const override { return kIdentifier; }
  // From another lane icon: its lanes, icon service and lanes signature.
  void CopyFrom(const tq7Api::IIcon& other) override;
  // 0, -11 without lanes or icon service, -15 without 32-bit pixel memory,
  // -1 when a piece is missing (what was drawn stays).
  int32 Render(tq7Api::IBitmap& bitmap, bool force) override;
  // The aspect: (total width, 24), or (width / 24, 1) for a multiple of 24.
  tq7Api::TSize GetSize() const override;
  tq7Api::IIcon* Clone() const override;
  CLaneIcon* GetLaneIcon() override { return this; }
  bool IsValid() const { return m_pLanes && m_pLanes->m_arrItems.size() > 0; }
  bool IsEqual(const CLaneIcon& other) const { return m_lanesSignature == other.m_lanesSignature; }

  void SetLanes(const CLaneDetailsRecord* lanes) { m_pLanes = lanes; }
  const CLaneDetailsRecord* GetLanes() const { return m_pLanes; }
  void SetIconService(tq7Api::Icon::Service* service) { m_pService = service; }
  void SetLanesSignature(uint64 signature) { m_lanesSignature = signature; }
  uint64 GetLanesSignature() const { return m_lanesSignature; }
  // The picture at the rectangle's size in a new texture of the host (sides
  // rounded up to powers of two); the texture id, or -1. The caller owns it.
  int32 MakeTexture(ITextureAtlasHost& host, const tq7Api::TRect& rect);
  tq7Api::TSize GetTextureSize() const { return m_textureSize; }
  const float* GetTextureScale() const { return m_textureScale; }

  // Piece tables (0 where there is no piece; unknown values are asserted).
  static uint32 SeparatorPiece(int32 type);
  static uint32 SingleArrowPiece(int32 kind, bool someLaneHasSeveral);
  static uint32 ArrowPiece(int32 kind, int32 arrowMode);

  // Layout of lane i; false when a piece's size is unknown.
  bool MeasureLane(uint32 i, TLaneLayout& out) const;
  // The total width in piece pixels; false when a piece's size is unknown.
  bool MeasureWidth(int32& total) const;
  // The pieces drawn for a bitmap width (the order in which they are drawn);
  // false when a piece's size is unknown or the lanes have no width.
  bool Plan(int32 bitmapWidth, bool night, tq7std::vector<TPieceDraw>& out) const;

 private:
  bool SomeLaneHasSeveral() const;
  static bool IsSpecial(const CLaneItemRecord& lane);
  int32 PieceWidth(uint32 id) const;

  const CLaneDetailsRecord* m_pLanes = nullptr;
  tq7Api::Icon::Service* m_pService = nullptr;
  uint64 m_lanesSignature = 0;
  tq7POffscreen m_texturePixels;
  tq7Api::TSize m_textureSize{0, 0};
  float m_textureScale[2] = {1.0f, 1.0f};
};
