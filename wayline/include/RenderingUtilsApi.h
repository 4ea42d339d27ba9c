// Text utilities of the public interface: a string drawn into a client
// bitmap (optionally turned, shortened with "..." when it does not fit)
// and the size a string takes.
#pragma once
#include <cstdint>

namespace tq7Api {

class IBitmap;
class IString;
struct TXy;
struct TSize;

class IRenderingUtils {
 public:
  virtual ~IRenderingUtils() {}  // 0, 1
  // Draws text with the font of pixel size fontId at position (the top of
  // the line) in colour (0xAARRGGBB), turned by angleDegrees; outlineWidth
  // and outlineColour go to the font renderer. 0 when drawn; -21 without a
  // font renderer; -2 for a bitmap it cannot draw into or a non-finite angle.
  virtual int DrawText(IBitmap& image, const IString& text, int fontId, const TXy& position, uint32_t colour,
                       int outlineWidth, uint32_t outlineColour, double angleDegrees) = 0;  // 2
  // The width of the whole text and the font's line height: 0, or -21
  // without a font renderer.
  virtual int MeasureText(const IString& text, int fontId, TSize& size) = 0;  // 3
};

}  // namespace tq7Api
