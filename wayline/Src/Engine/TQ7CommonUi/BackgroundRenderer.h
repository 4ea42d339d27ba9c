// Backgrounds made of icon pieces: the status text's background and the
// segmented background of an information bubble, one row of pieces per
// bubble item (left cap, an optional icon segment, middle, right cap) and a
// tail under the bubble pointing at its anchor. Piece sizes follow the
// layout scale of the navigation screen (NavLayoutMetrics::LayoutScale).
#pragma once
#include <vector>

#include "Engine/UI/Bubble.h"
#include "Platform/Imaging/Vector.h"
#include "Platform/TQ7Types.h"

class CNavPanelDrawer;

class BackgroundRenderer {
 public:
  // What the background reads of one bubble row.
  struct TRow {
    bool present = false;        // the row has an item
    bool hasSecondIcon = false;  // the item carries a second (action) icon
    int32 mainIcon = -1;         // its main icon, -1 for none
    static TRow Of(const CBubbleItem* item) {
      TRow r;
      if (item) r.present = true, r.hasSecondIcon = item->HasActionIcon(), r.mainIcon = item->GetIcon();
      return r;
    }
    // The row shows an icon segment (the icon kinds that have one).
    bool HasIconSegment() const {
      return present && hasSecondIcon &&
             (mainIcon == 22184 || mainIcon == 22185 || mainIcon == 22000 || mainIcon == 22013);
    }
  };
  // One piece: its icon over rect, the texture asked at texW x texH; a
  // tinted piece is drawn again in colour over the plain one.
  struct TPiece {
    int32 icon;
    recti rect;
    int32 texW, texH;
    bool tinted;
    uint32 colour;
  };
  enum : uint32 { kStatusIcon = 20078, kSegmentHighlight = 0xFFFF7B03u };

  struct TSizes {
    int32 cap, tailW, tailH;
  };
  static TSizes Sizes(double layoutScale);

  // The pieces of a bubble background over rect R (iconRect.right is the
  // icon segment's width); sel is the selected row (none unless 0 <= sel <
  // rows); the tail's tip at anchorX unless noTail. Empty for no rows or a
  // missing first item.
  static std::vector<TPiece> BubblePieces(const recti& R, const recti& iconRect, const std::vector<TRow>& rows,
                                          int32 sel, int32 anchorX, bool noTail, double layoutScale);

  // Draws the bubble's background through the drawer; always true.
  bool DrawBubbleBackground(CNavPanelDrawer& drawer, const recti& R, const recti& iconRect,
                            const std::vector<TRow>& rows, int32 sel, int32 anchorX, bool noTail,
                            double layoutScale);
  // The status background: its icon stretched over r (darkened at night).
  bool DrawStatusBackground(CNavPanelDrawer& drawer, const recti& r, bool darkened);
};
