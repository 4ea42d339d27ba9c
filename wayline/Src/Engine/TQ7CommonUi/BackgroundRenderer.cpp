/*
 * Builds the background of a bubble as a list of textured pieces, then draws them through the
 * panel drawer. BubblePieces only computes icons, rectangles and texture sizes, while
 * DrawBubbleBackground fetches and draws each piece in list order, so later pieces land on top of
 * earlier ones. A status background skips the list and is one texture stretched over its
 * rectangle.
 */
#include "Engine/TQ7CommonUi/BackgroundRenderer.h"

#include <cfloat>
#include <cstdlib>

#include "Engine/TQ7CommonUi/NavLayoutMetrics.h"
#include "Engine/TQ7CommonUi/NavPanelDrawer.h"

namespace {

// Piece icons by row place: one-row bubble, first of several, later rows.
struct TPlaceIcons {
  int32 leftSegment, leftSelected, leftOther, segment, midSelected, midOther, rightSelected, rightOther;
};
const TPlaceIcons kPlaces[3] = {
    {22215, 22224, 22197, 22216, 22206, 22198, 22212, 22205},
    {22217, 22242, 22239, 22216, 22206, 22198, 22210, 22203},
    {22220, 22207, 22199, 22221, 22208, 22200, 22209, 22201},
};

const float kNoRotation[2] = {FLT_MAX, FLT_MAX};

}  // namespace

BackgroundRenderer::TSizes BackgroundRenderer::Sizes(double s) {
  return TSizes{NavLayoutMetrics::RoundHalfAway(s * 6), NavLayoutMetrics::RoundHalfAway(s * 20),
                NavLayoutMetrics::RoundHalfAway(s * 17)};
}

std::vector<BackgroundRenderer::TPiece> BackgroundRenderer::BubblePieces(const recti& R, const recti& I,
                                                                         const std::vector<TRow>& rows, int32 sel,
                                                                         int32 anchorX, bool noTail, double scale) {
  std::vector<TPiece> out;
  const int32 n = int32(rows.size());
  // An empty list makes DrawBubbleBackground draw nothing and still return true.
  if (n == 0 || !rows[0].present) return out;
  const TSizes z = Sizes(scale);
  const int32 width = std::abs(R.right - R.left), height = std::abs(R.bottom - R.top);
  const int32 rowH = height / n;
  // A selection outside the rows, such as -1, leaves each row and the tail in their unselected
  // icons.
  const bool valid = sel >= 0 && sel < n;
  int32 xi = 0;
  for (int32 i = 0; i < n; ++i) {
    // A single row uses entry 0; three rows use entries 1, 2, 2.
    const TPlaceIcons& k = kPlaces[n == 1 ? 0 : i == 0 ? 1 : 2];
    const bool selected = valid && sel == i;
    const bool segment = rows[i].HasIconSegment();
    const int32 y0 = R.top + i * rowH, y1 = y0 + rowH;
    // The icon segment takes precedence over selection for the left cap. Caps and middles request
    // a texture of the whole bubble's height although their rectangle is one row high; the segment
    // requests the row height.
    out.push_back(TPiece{segment ? k.leftSegment : selected ? k.leftSelected : k.leftOther,
                         recti(R.left, y0, R.left + z.cap, y1), z.cap, height, false, 0});
    int32 x = R.left + z.cap;
    int32 sw = 0;
    if (segment) {
      sw = I.right;
      out.push_back(TPiece{k.segment, recti(x, y0, x + sw, y1), sw, rowH, false, 0});
      x += sw;
      xi = x;
    }
    // The middle takes what the caps and segment leave: width 300, caps of 6 and a segment of 40
    // give 248.
    const int32 mw = width - 2 * z.cap - sw;
    out.push_back(TPiece{selected ? k.midSelected : k.midOther, recti(x, y0, x + mw, y1), mw, height, false, 0});
    out.push_back(TPiece{selected ? k.rightSelected : k.rightOther, recti(x + mw, y0, x + mw + z.cap, y1), z.cap,
                         height, false, 0});
  }
  if (noTail) return out;
  const bool lastSelected = valid && sel == n - 1;
  // Adding the full width to the left edge keeps odd widths exact: anchor 100 and width 21 give 90
  // to 111.
  const int32 tl = anchorX - z.tailW / 2, tr = tl + z.tailW;
  out.push_back(TPiece{lastSelected ? 22211 : 22204, recti(tl, R.bottom - 1, tr, R.bottom + z.tailH), z.tailW,
                       z.tailH, false, 0});
  const int32 base = lastSelected ? 22243 : 22228;
  out.push_back(TPiece{base, recti(tl, R.bottom - 3, tr, R.bottom - 1), z.tailW, 2, false, 0});
  // In a one-row bubble xi is the segment's right edge, so the tinted strip covers just the part
  // of the tail base under the segment. A tail from 40 to 60 with xi at 50 is tinted from 40 to
  // 50. It must follow the plain base to show over it.
  if (n == 1 && xi >= 1 && tl < xi) {
    const int32 right = tr < xi ? tr : xi;
    out.push_back(TPiece{base, recti(tl, R.bottom - 3, right, R.bottom), z.tailW, 2, true, kSegmentHighlight});
  }
  return out;
}

bool BackgroundRenderer::DrawBubbleBackground(CNavPanelDrawer& drawer, const recti& R, const recti& I,
                                              const std::vector<TRow>& rows, int32 sel, int32 anchorX, bool noTail,
                                              double scale) {
  for (const TPiece& p : BubblePieces(R, I, rows, sel, anchorX, noTail, scale)) {
    const uint32 tex = drawer.GetPlainTexture(uint32(p.icon), p.texW, p.texH, false);
    // (A failed piece does not stop the others.)
    if (p.tinted)
      drawer.DrawTintedTexture(tex, p.rect, 255, kNoRotation, nullptr, &p.colour);
    else
      drawer.DrawTexture(tex, p.rect, 255);
  }
  return true;
}

bool BackgroundRenderer::DrawStatusBackground(CNavPanelDrawer& drawer, const recti& r, bool darkened) {
  drawer.DrawTexture(drawer.GetPlainTexture(kStatusIcon, std::abs(r.right - r.left), std::abs(r.bottom - r.top),
                                            darkened),
                     r, 255);
  return true;
}
