// On-map controls of a map view: textures from bitmaps, texts, rectangles,
// colour, blending and the switch between map and screen coordinates, all
// drawn in the logical screen's coordinates (which may be turned against the
// device surface), and the switch of the branding watermark. A map service
// answers it to its interface query with kMapControlsInterfaceId. Every
// operation draws with the renderer of the service's engine and must run
// while the service is current, on the rendering thread.
#pragma once
#include "Platform/TQ7Types.h"

namespace tq7Api {

class IBitmap;
class IString;
struct TScreenRect;

enum : int32 { kMapControlsInterfaceId = 20100113 };

class IMapControls {
 public:
  virtual ~IMapControls() {}
  // A texture of the bitmap's pixels (pixel format 0: 24 bits, 1: 16, 2: 32);
  // the renderer's id, or its failure id.
  virtual uint32 LoadTexture(IBitmap& bitmap) = 0;                                                // 1
  virtual int32 DeleteTexture(int32 id) = 0;                                                      // 2
  // The texture over the area, (0, 0) at its top-left corner and the
  // extents at its bottom-right one; id -1 draws nothing.
  virtual void DrawTexture(int32 id, const TScreenRect& area, double uExtent, double vExtent) = 0;  // 3
  // The text centred on the point, black with a red outline.
  virtual void DrawText(const IString& text, int32 x, int32 y) = 0;                               // 4
  // Mode 1 filled, otherwise a one-pixel outline.
  virtual void DrawRectangle(const TScreenRect& area, int32 mode) = 0;                             // 5
  // True: screen pixels with no model transform; false: the map's transforms.
  virtual void SetScreenSpace(bool on) = 0;                                                       // 6
  // Red in the lowest byte, then green, blue and alpha.
  virtual void SetColor(uint32 rgba) = 0;                                                         // 7
  virtual void SetBlending(bool on) = 0;                                                          // 8
  virtual void EnableWatermark(bool on) = 0;                                                      // 9
};

}  // namespace tq7Api
