// What the overlay quadtrees draw through: the renderer's hardware-buffer
// batch, its pipeline states, a texture, the colour and textured areas.
// The GL scene side installs the renderer's one (Graphics/SceneGL.h).
#pragma once
#include "Platform/Imaging/Vector.h"
#include "Platform/TQ7Types.h"

class IOverlayCanvas {
 public:
  // Renderer states the overlays switch: texturing and blending.
  enum : uint32 { kTextureState = 32, kBlendState = 256 };
  virtual ~IOverlayCanvas() {}
  // Starts a batch of the current hardware buffer (mode 4: triangles).
  virtual void BeginBatch(int32 mode, int32 flag) = 0;
  virtual void FlushBatch() = 0;
  virtual bool IsStateEnabled(uint32 state) = 0;
  virtual void EnableState(uint32 state) = 0;
  virtual void DisableState(uint32 state) = 0;
  // The texture id of the following areas (a label manager icon texture).
  virtual void BindTexture(int32 texture) = 0;
  virtual void SetColour(uint32 colour, bool apply) = 0;
  // A triangle strip of n vertices in 1/32 map units (camera units) with
  // texture coordinates (two floats a vertex) or none; false when it cannot
  // be drawn.
  virtual bool DrawArea(const vec2i* vertices, const float* texture, int32 n) = 0;
};
