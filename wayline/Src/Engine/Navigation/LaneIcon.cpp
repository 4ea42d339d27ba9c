/*
 * Builds the lane picture in three stages: lanes are measured in the pixels of their icon pieces,
 * laid out as a list of scaled draws, and then drawn and tinted in that order. Measuring and
 * planning choose pieces by the same rules and must stay in step, since the total width found by
 * the first sets the scale of the second. The lane record is only pointed to, never owned, so it
 * has to outlive the icon and any copies. Texture creation runs the same rendering into a memory
 * image and uploads it.
 */
#include "Engine/Navigation/LaneIcon.h"

#include <cmath>

#include "Engine/Navigation/GuidancePieces.h"
#include "Engine/Navigation/MapServiceStyle.h"
#include "Icon/IconService.h"
#include "Platform/System.h"

namespace {

// Indexed by separator type minus one, as type 0 means no separator.
const uint32 kSeparators[13] = {4085, 4090, 4095, 4099, 4103, 4108, 4113, 4117, 4121, 4123, 4125, 4127, 4129};
// The second row serves pictures in which some lane has several directions; the rows differ for
// kinds 0 to 8 and agree from 9 on.
const uint32 kSingleArrows[2][14] = {
    {4083, 4086, 4091, 4096, 4100, 4104, 4109, 4114, 4118, 4124, 4122, 4126, 4128, 4130},
    {4084, 4087, 4092, 4097, 4101, 4105, 4110, 4115, 4119, 4124, 4122, 4126, 4128, 4130},
};
// Arrows in a lane with several directions, kinds 0..8 for arrow modes 2, 3
// and 4; kinds 9..13 as in the one-arrow tables.
const uint32 kMultiArrows[9][3] = {
    {4084, 4084, 4084}, {4088, 4089, 4089}, {4093, 4094, 4094}, {4098, 4098, 4133}, {4102, 4102, 4134},
    {4106, 4107, 4107}, {4111, 4112, 4112}, {4116, 4116, 4135}, {4120, 4120, 4136},
};

bool LeansRight(int32 kind) { return kind >= 1 && kind <= 4; }
bool IsCurved(int32 kind) { return kind == 3 || kind == 4 || kind == 7 || kind == 8; }

}  // namespace

CLaneIcon::CLaneIcon() : m_pService(tq7Api::Icon::InstalledService()) {}

// An icon of another sort yields no lane icon and leaves this one unchanged. The lane record is
// shared, not duplicated, and texture data is not taken over.
void CLaneIcon::CopyFrom(const tq7Api::IIcon& other) {
  CLaneIcon* lane = tq7Api::IIconBase::ToLaneIcon(&other);
  if (!lane) return;
  m_pLanes = lane->m_pLanes;
  m_pService = lane->m_pService;
  m_lanesSignature = lane->m_lanesSignature;
}

// The caller owns the new object, which points to the same lane record and starts without a
// texture.
tq7Api::IIcon* CLaneIcon::Clone() const {
  CLaneIcon* copy = new CLaneIcon();
  if (!copy) return nullptr;
  copy->m_pLanes = m_pLanes;
  copy->m_pService = m_pService;
  copy->m_lanesSignature = m_lanesSignature;
  return copy;
}

uint32 CLaneIcon::SeparatorPiece(int32 type) {
  if (type == 0) return 0;
  if (type < 0 || type > 13) {
    TQ7_ASSERT_TEXT(false, "false");
    return 0;
  }
  return kSeparators[type - 1];
}

uint32 CLaneIcon::SingleArrowPiece(int32 kind, bool someLaneHasSeveral) {
  if (kind < 0 || kind > 13) {
    TQ7_ASSERT_TEXT(false, "false");
    return 0;
  }
  return kSingleArrows[someLaneHasSeveral ? 1 : 0][kind];
}

// Kind 3 in mode 4 gives 4133, while kinds from 9 on have one piece whatever the mode.
uint32 CLaneIcon::ArrowPiece(int32 kind, int32 arrowMode) {
  if (kind < 0 || kind > 13 || arrowMode < 2 || arrowMode > 4) {
    TQ7_ASSERT_TEXT(false, "false");
    return 0;
  }
  if (kind >= 9) return kSingleArrows[0][kind];
  return kMultiArrows[kind][arrowMode - 2];
}

bool CLaneIcon::IsSpecial(const CLaneItemRecord& lane) {
  for (uint32 i = 0; i < lane.m_arrAttributes.size(); ++i)
    if (lane.m_arrAttributes[i] == 3) return true;
  return false;
}

bool CLaneIcon::SomeLaneHasSeveral() const {
  for (uint32 i = 0; i < m_pLanes->m_arrItems.size(); ++i)
    if (m_pLanes->m_arrItems[i].m_arrDirections.size() > 1) return true;
  return false;
}

// Returns -1 for piece 0, a missing service or an unknown size, so callers test for a negative
// width.
int32 CLaneIcon::PieceWidth(uint32 id) const {
  tq7Api::TSize size;
  if (id == 0 || !m_pService || !guidance_pieces::PieceSize(*m_pService, id, size)) return -1;
  return size.width;
}

// Width is split into a base and what arrows add to its left and right; their sum is the lane's
// width. With a base of 20, a straight arrow (kind 0) 24 wide adds 2 on each side, and a
// right-leaning one 30 wide raises the right side to 10: 32 in all.
bool CLaneIcon::MeasureLane(uint32 i, TLaneLayout& out) const {
  out = TLaneLayout();
  if (!m_pLanes || i >= m_pLanes->m_arrItems.size()) return false;
  const CLaneItemRecord& lane = m_pLanes->m_arrItems[i];
  const uint32 count = lane.m_arrDirections.size();
  if (IsSpecial(lane) || count == 0) {
    out.plain = true;
    out.piece = IsSpecial(lane) ? kSpecialLane : kEmptyLane;
    // A plain lane puts its whole width in the right part, leaving base and left at 0, so the same
    // sum holds for it.
    out.right = PieceWidth(out.piece);
    return out.right >= 0;
  }
  const bool several = SomeLaneHasSeveral();
  if (!several) {
    out.piece = SingleArrowPiece(lane.m_arrDirections[0].m_eType, false);
    out.right = PieceWidth(out.piece);
    return out.right >= 0;
  }
  out.base = PieceWidth(kMultiBase);
  if (out.base < 0) return false;
  int32 curved = 0;
  for (uint32 k = 0; k < count; ++k)
    if (IsCurved(lane.m_arrDirections[k].m_eType)) ++curved;
  // The mode depends on how many curved arrows share the lane: none gives 2, one gives 3, more
  // give 4.
  out.arrowMode = curved == 0 ? 2 : curved == 1 ? 3 : 4;
  for (uint32 k = 0; k < count; ++k) {
    const int32 kind = lane.m_arrDirections[k].m_eType;
    // A lane with one arrow still takes the second row of the one-arrow table here, to match its
    // neighbours with several.
    const uint32 piece = count == 1 ? SingleArrowPiece(kind, true) : ArrowPiece(kind, out.arrowMode);
    const int32 w = PieceWidth(piece);
    if (w < 0) return false;
    // This is negative for an arrow narrower than the base; the sides start at 0 and only grow, so
    // such an arrow adds nothing.
    const int32 e = w - out.base;
    if (kind == 0) {
      if (out.left < e / 2) out.left = e / 2;
      if (out.right < e / 2) out.right = e / 2;
    } else if (LeansRight(kind)) {
      if (out.right < e) out.right = e;
    } else if (out.left < e) {
      out.left = e;
    }
  }
  return true;
}

// Three lanes 30 wide without separators give 30 + 32 + 32 = 94, as each lane after the first
// brings a gap of 2. A separator adds its width and 6 for its margins.
bool CLaneIcon::MeasureWidth(int32& total) const {
  total = 0;
  if (!m_pLanes) return false;
  for (uint32 i = 0; i < m_pLanes->m_arrItems.size(); ++i) {
    TLaneLayout l;
    if (!MeasureLane(i, l)) return false;
    total += l.base + l.left + l.right;
    if (i > 0) total += 2;
    const uint32 separator = SeparatorPiece(m_pLanes->m_arrItems[i].m_nKind);
    if (separator) {
      const int32 w = PieceWidth(separator);
      if (w < 0) return false;
      total += w + 6;
    }
  }
  return true;
}

// Success of MeasureWidth means each piece has a known size, so widths are not checked again
// below. A total of 94 in a bitmap 95 wide gives a scale of exactly 1.
bool CLaneIcon::Plan(int32 bitmapWidth, bool night, tq7std::vector<TPieceDraw>& out) const {
  out.clear();
  int32 total = 0;
  // Pieces without width would divide by zero: no picture.
  if (!MeasureWidth(total) || total <= 0) return false;
  const float s = float(bitmapWidth - 1) / float(total);
  const uint32 gray = night ? kGrayNight : kGrayDay, strong = night ? kArrowNight : kArrowDay;
  const bool several = SomeLaneHasSeveral();
  float x = 0;
  auto separator = [&](const CLaneItemRecord& lane) -> bool {
    const uint32 piece = SeparatorPiece(lane.m_nKind);
    if (!piece) return true;
    // The margins of 2 before and 4 after are the 6 that MeasureWidth adds.
    x += 2 * s;
    if (!out.push_back(TPieceDraw{piece, x, gray})) return false;
    x += std::round(s * float(PieceWidth(piece))) + 4 * s;
    return true;
  };
  for (uint32 i = 0; i < m_pLanes->m_arrItems.size(); ++i) {
    const CLaneItemRecord& lane = m_pLanes->m_arrItems[i];
    // Traffic side 0 puts the separator to the left of its lane, side 1 to the right.
    if (m_pLanes->m_nTrafficSide == 0 && !separator(lane)) return false;
    TLaneLayout l;
    if (!MeasureLane(i, l)) return false;
    float advance = 0;
    if (l.plain) {
      if (!out.push_back(TPieceDraw{l.piece, x, gray})) return false;
      advance = std::round(s * float(l.right));
    } else if (several) {
      // The base piece only sets the lane's width; the arrows alone are drawn.
      const uint32 count = lane.m_arrDirections.size();
      // Arrows not followed go first and followed ones second, so recommended arrows end up on top
      // where they overlap.
      for (int round = 0; round < 2; ++round) {
        for (uint32 k = 0; k < count; ++k) {
          const CLaneDirectionRecord& d = lane.m_arrDirections[k];
          if (d.m_bFollowed != (round == 1)) continue;
          const uint32 piece = count == 1 ? SingleArrowPiece(d.m_eType, true) : ArrowPiece(d.m_eType, l.arrowMode);
          const int32 w = PieceWidth(piece);
          // Straight arrows are centred on the base, right-leaning ones start at its left edge and
          // the others end at its right edge. With base 20 and left 10, a left-leaning arrow 30
          // wide starts at 10 - 30 + 20 = 0.
          const int32 o = d.m_eType == 0 ? l.left - (w - l.base) / 2
                          : LeansRight(d.m_eType) ? l.left
                                                  : l.left - w + l.base;
          if (!out.push_back(TPieceDraw{piece, x + s * float(o), d.m_bFollowed ? strong : gray})) return false;
        }
      }
      advance = s * float(l.left + l.right + l.base);
    } else {
      const bool recommended = lane.m_arrDirections[0].m_bFollowed;
      if (!out.push_back(TPieceDraw{l.piece, x, recommended ? strong : gray})) return false;
      advance = std::round(s * float(l.right));
    }
    x += 2 * s + advance;
    if (m_pLanes->m_nTrafficSide == 1 && !separator(lane)) return false;
  }
  return true;
}

// The bitmap is cleared before planning, so a failed plan leaves it empty rather than with its old
// content.
int32 CLaneIcon::Render(tq7Api::IBitmap& bitmap, bool force) {
  (void)force;
  if (!m_pLanes || !m_pService) return -11;
  guidance_pieces::TBitmap32 target(bitmap);
  if (!target.IsValid()) return -15;
  target.ClearTransparentWhite();
  tq7std::vector<TPieceDraw> plan;
  if (!Plan(target.Width(), CurrentMapServiceStyle().night, plan)) return -1;
  int32 total = 0;
  // The result needs no check, because Plan has already succeeded with a total above 0; the scale
  // must equal the one used there.
  MeasureWidth(total);
  const float s = float(target.Width() - 1) / float(total);
  for (uint32 i = 0; i < plan.size(); ++i) {
    const int32 w = int32(std::round(s * float(PieceWidth(plan[i].id))));
    // At a small scale a narrow piece can round to no width; it is skipped without failing the
    // picture.
    if (w <= 0) continue;
    tq7POffscreen piece;
    if (guidance_pieces::DrawPiece(*m_pService, plan[i].id, w, target.Height(), piece) != 0) return -1;
    piece.Colorize(plan[i].colour);
    target.Over(piece, int32(std::round(plan[i].x)), 0);
  }
  return 0;
}

// A total of 94 gives 94 by 24, and 96 gives 4 by 1. If measuring fails, the width is 0.
tq7Api::TSize CLaneIcon::GetSize() const {
  int32 total = 0;
  if (!MeasureWidth(total)) total = 0;
  if (total > 0 && total % 24 == 0) return tq7Api::TSize{total / 24, 1};
  return tq7Api::TSize{total, 24};
}

int32 CLaneIcon::MakeTexture(ITextureAtlasHost& host, const tq7Api::TRect& rect) {
  const int32 w = rect.right - rect.left, h = rect.bottom - rect.top;
  if (w <= 0 || h <= 0) return -1;
  const int32 tw = guidance_pieces::TextureSide(w), th = guidance_pieces::TextureSide(h);
  if (!m_texturePixels.Create(tw, th, 32, tq7POffscreen::clrTypeBGR, 4)) return -1;
  guidance_pieces::TImageBitmap whole(m_texturePixels, tw, th);
  // Render clears only the part it draws into, so the margin up to the texture's full sides has to
  // be cleared here.
  guidance_pieces::TBitmap32(whole).ClearTransparentWhite();
  guidance_pieces::TImageBitmap view(m_texturePixels, w < tw ? w : tw, h < th ? h : th);
  if (Render(view, true) != 0) return -1;
  ITextureAtlasHost::TTextureParam param;
  param.width = tw;
  param.height = th;
  const uint32 id = guidance_pieces::LoadPictureTexture(host, param, m_texturePixels);
  if (id == 0xFFFFFFFFu) return -1;
  // Size and scale change only after a successful upload. The scale is the used share of each
  // side: a picture of 100 by 50 in a texture of 128 by 64 gives 0.78125 for both.
  m_textureSize = tq7Api::TSize{tw, th};
  m_textureScale[0] = float(w) / float(tw);
  m_textureScale[1] = float(h) / float(th);
  return int32(id);
}
