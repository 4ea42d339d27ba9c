// The information bubble's drawing on the GL renderer, in screen pixels:
// the bubble's background (its plate, the rows' own icon plates, the lines
// between rows, the pressed row's highlight and the arrow at the place), icons from the scene's icon
// images, and texts measured, shortened to their area and drawn with the
// renderer's fonts. The top-level controller derives from it and answers
// the rest of the bubble's host.
#pragma once
#include "Engine/UI/Bubble.h"

class CRenderer;

class CBubbleHostGL : public IBubbleHost {
 public:
  enum : uint32 {
    kPlateColour = 0xF0FFFFFFu,
    kLineColour = 0xFFC8C8C8u,
    kPressedColour = 0xFFFFD27Fu,
    kIconPlateColour = 0xF0E6E6E6u,
    kTextColour = 0xFF323232u,
  };
  explicit CBubbleHostGL(CRenderer& renderer) : m_renderer(renderer) {}

  float GetPixelsPerMm() override;
  int32 TextWidth(const tq7PWString& text, int32 fontSize) override;
  // Nothing without rows; the arrow only when its rectangle is not empty.
  // A row's own icon plate lies after the bubble's left margin (iconPlate's
  // left), as wide as iconPlate, with a line at its right; a pressed row's
  // highlight starts after them.
  void DrawBubble(const recti& bubble, const recti& iconPlate, const tq7std::vector<uint8>& iconPlates,
                  int32 pressedRow, const recti& arrow) override;
  // The scene's image of the icon at the square's size, opaque; nothing
  // when the scene has none.
  void DrawIcon(int32 id, const recti& square) override;
  // The text, or its longest start followed by "..." that fits the width
  // (empty when not even "..." fits).
  tq7PWString FitTextToRect(const tq7PWString& text, int32 width, int32 fontSize) override;
  // In the bubble's text colour, font style 0 at the size given.
  void DrawText(const tq7PWString& text, int32 x, int32 y, int32 fontSize, int32 alignH, int32 alignV) override;

 protected:
  CRenderer& Renderer() { return m_renderer; }

 private:
  void SetFont(int32 fontSize);
  CRenderer& m_renderer;
};
