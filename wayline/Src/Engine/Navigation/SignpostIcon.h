// The signpost picture: a framed board in the signpost's colours with rows
// of elements (route numbers, exit signs, pictograms, direction texts), the
// text size chosen to fill the board, drawn with the engine's font renderer
// and pictures of the icon database. Configured for lanes instead, it draws
// a junction's lanes as one row of lane arrows (the lane icon's pieces) at
// the height of its rectangle.
#pragma once
#include <vector>

#include "Engine/Navigation/InstructionDetails.h"
#include "Engine/Navigation/LaneIcon.h"
#include "Engine/Navigation/RoadShields.h"
#include "Icon/IconHandles.h"
#include "Platform/Imaging/Offscreen.h"
#include "Platform/Imaging/TextureAtlas.h"
#include "Platform/TQ7MemMgr.h"

class tq7PFontRenderer;

class CSignpostIcon : public tq7Api::IIconBase, public tq7Alloc {
 public:
  enum : uint32 { kIdentifier = 0xFF000004u, kKind = 0xFFFFFFFEu };
  enum : uint32 { kEmptyBoard = 16043, kExitPicture = 10083, kDefaultPictogram = 8010 };
  enum : uint32 { kPanelWhite = 0xFFFFFFFFu, kPanelGrey = 0xFFCCCCCCu, kBlack = 0xFF000000u };
  // Country indexes with their own rules.
  enum : int8 { kChina = 44, kGermany = 82, kItaly = 106 };

  // One laid-out row.
  struct TRow {
    std::vector<uint32> items;  // indexes of the shown items, in item order
    // exit signs left out because they would pass the row's right edge
    std::vector<uint32> leftOut;
    int32 shields = 0, pictograms = 0, exits = 0, texts = 0;
    bool markedTexts = false, markedShield = false;
    int32 width = 0;   // elements and their spacing
    int32 height = 0;  // without the margins
    int32 margin = 0;  // above and below
    int32 gap = 0;     // below the row
    int32 textBox = 0;
    int32 ascent = 0;
    int32 Graphics() const { return shields + pictograms + exits; }
    bool IsLeftOut(uint32 item) const {
      for (uint32 i : leftOut)
        if (i == item) return true;
      return false;
    }
  };

  CSignpostIcon();
  ~CSignpostIcon() override;

  uint32 GetKind() const override { return kKind; }
  uint32 GetId() const override { return kIdentifier; }
  // Takes the other icon's signpost, icon service and cache signature.
  void CopyFrom(const tq7Api::IIcon& other) override;
  // 0; -11 without signpost, icon service or font renderer; -5 when the
  // signpost is unchanged while a texture exists (unless forced); -15 when
  // no row could be drawn or the bitmap has no 32-bit pixels; -36 when a
  // picture cannot be drawn (the board stays partly drawn).
  int32 Render(tq7Api::IBitmap& bitmap, bool force) override;
  tq7Api::TSize GetSize() const override { return m_textureSize; }
  tq7Api::IIcon* Clone() const override;
  CSignpostIcon* GetSignpostIcon() override { return this; }
  // Context lost: no texture, cache signature all ones; 1.
  int32 ResetGLResources();
  bool IsValid() const { return m_pLanes ? m_pLanes->m_arrItems.size() > 0 : m_pSignpost != nullptr; }
  bool IsEqual(const CSignpostIcon& other) const {
    return m_cache[0] == other.m_cache[0] && m_cache[1] == other.m_cache[1];
  }

  void SetDetails(CSignpostDetails* signpost) { m_pSignpost = signpost; }
  // The lanes picture: the lanes (not owned; null: the signpost board again)
  // with the signature that tells them apart. Its texture is laid out for
  // the rectangle's height, as wide as the lanes' aspect asks and at most
  // the rectangle's width.
  void SetLanes(const CLaneDetailsRecord* lanes, uint64 signature);
  bool IsLanesPicture() const { return m_pLanes != nullptr; }
  void SetIconService(tq7Api::Icon::Service* service) { m_pService = service; }
  // The scene's font renderer and screen dots per inch (read at every rendering).
  void SetFonts(tq7PFontRenderer* fonts, uint32 dpi) {
    m_pFonts = fonts;
    m_dpi = dpi;
  }
  // Heights in pixels (0 = default) and the maximum rows (2 or 3).
  void SetTextHeights(uint32 mainHeight, uint32 smallHeight, uint8 maximumRows);
  // Without frame the frame size is 0; else a positive size, or the default.
  void SetFrame(uint32 size, bool rounded, bool noFrame);
  tq7Api::TSize GetLaidOutSize() const { return m_laidOutSize; }
  uint64 GetSignature() const {
    return m_pLanes ? m_lanesSignature : m_pSignpost ? m_pSignpost->GetSignature() : 0;
  }
  // The board in a texture of the host laid out for the rectangle (height
  // kept, width the laid-out width within the rectangle); the texture id, or
  // -1. The icon owns the texture.
  int32 MakeTexture(ITextureAtlasHost& host, const tq7Api::TRect& rect);
  int32 GetTexture() const { return m_texture; }
  // The part of the texture the picture covers (its width and height over
  // the texture's sides).
  const float* GetTextureScale() const { return m_textureScale; }

  const std::vector<TRow>& GetRows() const { return m_rows; }
  uint32 GetTextHeight() const { return m_textHeight; }
  const tq7PWString& GetTextForm() const { return m_textForm; }
  int32 GetMeasuredWidth() const { return m_measuredWidth; }

  // A route number on its country's shield at the current text height: the
  // lines of the number, the shield picture and the number's colour
  // (0xAARRGGBB), the shield's size and the centre of the number on it.
  struct TShield {
    tq7PWString first, second;
    road_shields::TShieldStyle style;
    uint32 textColour = 0xFF000000u;
    int32 width = 0, height = 0;
    int32 centreX = 0, centreY = 0;
    int32 lineHeight = 0, ascent = 0;
  };
  bool MeasureShield(const CSignpostItem& item, TShield& shield) const;
  // For each colour byte in turn the most frequent value among the opaque
  // pixels of a piece (bytes red, green, blue, alpha) that match the bytes
  // already chosen, as 0xAARRGGBB; 0 without an opaque pixel.
  static uint32 DominantColour(const tq7POffscreen& picture);

  // The picture of a pictogram's value B.
  static uint32 PictogramPicture(int32 valueB);
  // One, two, three elements of a row without texts: left edges in
  // [left, right) for elements of the widths; more elements (or texts)
  // follow one another from left with the spacing.
  static void ElementX(const int32* widths, int32 count, int32 left, int32 right, bool withTexts, int32 spacing,
                       int32* xs);

 private:
  int32 MakeLanesTexture(ITextureAtlasHost& host, int32 w, int32 h);
  // The texture made last replaced by id (the old one deleted).
  void KeepTexture(ITextureAtlasHost& host, uint32 id);
  int32 Mm(float millimetres) const;   // round(d × mm / 25.4) + 2
  int32 Pad() const;                   // round(d × 0.5 / 25.4) + 2
  int32 Inset() const;
  bool TextExtent(const tq7PWString& text, uint32 height, int32& width, int32& ascent, int32& descent) const;
  int32 TextWidth(const tq7PWString& text, uint32 height) const;
  // The exit sign's text height that fits the square of a row height, or 0.
  uint32 ExitTextHeight(const tq7PWString& text, int32 rowHeight) const;
  int32 ElementWidth(const CSignpostItem& item, int32 rowHeight) const;
  void GroupRows();
  void MergeRows(size_t first);
  // Heights, margins and gaps at the current text height; the total.
  int32 MeasureRows(int32 spare);
  // Widths of the rows' elements and their spacing within the inner board's
  // width; an exit sign that would pass the row's right edge is left out.
  void MeasureWidths(int32 innerWidth);
  int32 TextFormWidth() const;
  void Layout(int32 width, int32 height);
  int32 DrawBoard(tq7POffscreen& board, int32 width, int32 height);
  int32 DrawRow(tq7POffscreen& board, const TRow& row, int32 top, int32 left, int32 right);
  // Fills the rectangle, clipped to the board; with a radius its corners are
  // rounded.
  void FillRect(tq7POffscreen& board, int32 x0, int32 y0, int32 x1, int32 y1, uint32 argb, int32 radius = 0) const;
  int32 DrawPicture(tq7POffscreen& board, uint32 id, int32 x, int32 y, int32 w, int32 h) const;
  int32 DrawShield(tq7POffscreen& board, const TShield& shield, int32 x, int32 y) const;
  int32 DrawText(tq7POffscreen& board, tq7PWString text, uint32 height, int32 x, int32 baseline, int32 room,
                 uint32 colour) const;

  CSignpostDetails* m_pSignpost = nullptr;
  tq7Api::Icon::Service* m_pService = nullptr;
  tq7PFontRenderer* m_pFonts = nullptr;
  uint32 m_cache[2] = {0, 0};
  tq7Api::TSize m_textureSize{0, 0}, m_iconSize{0, 0}, m_laidOutSize{0, 0};
  float m_textureScale[2] = {1.0f, 1.0f};
  int32 m_texture = -1;
  ITextureAtlasHost* m_pHost = nullptr;
  uint32 m_mainHeight = 0, m_smallHeight = 0, m_textHeight = 0, m_dpi = 96, m_frame = 0;
  uint32 m_setMain = 0, m_setSmall = 0, m_setFrame = 0;
  int32 m_measuredWidth = 0;
  std::vector<TRow> m_rows;
  tq7PWString m_textForm;
  bool m_rounded = false;
  uint8 m_maxRows = 3;
  uint32 m_frameColour = 0xFFFFFFFFu;
  bool m_noFrame = false;
  bool m_layoutChanged = false;
  tq7POffscreen m_board;
  // The lanes picture's lanes and the row of lane arrows drawn from them.
  const CLaneDetailsRecord* m_pLanes = nullptr;
  uint64 m_lanesSignature = 0;
  CLaneIcon m_laneRow;
  // What the lanes texture shows: the lanes' signature, its size, night.
  uint64 m_lanesDrawn = 0;
  tq7Api::TSize m_lanesDrawnSize{0, 0};
  bool m_lanesDrawnNight = false;
};
