// Rounded panels of the navigation screen drawn from nine icon pieces
// tinted with a fill and a border colour, and the icon textures of the
// instruction layer. Tinted textures are cached per icon, size and the
// whole colour pair (both 32-bit colours), so two panels of different
// colours never share a texture.
#pragma once
#include <map>
#include <tuple>

#include "Platform/Imaging/Vector.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Types.h"

class CRenderer;
class CSceneMgr;
class tq7POffscreen;

namespace NavPanel {

// Icon ids of the pieces in piece order: top-left, top-right, bottom-left,
// bottom-right corner, top, bottom, left, right edge, centre.
extern const uint32 kDefaultPieces[9];
enum { kCornerSize = 14 };

struct TPiece {
  int32 index;  // 0 .. 8
  recti rect;
};
// The pieces a panel of the style draws over rect with corner size r; the
// sides the style leans against the screen edge are widened by r and their
// pieces left out. Style 9 is a plain rectangle (the centre only); any
// other style outside 0 .. 9 gives none. Returns the count.
int32 LayoutPieces(const recti& rect, int32 r, int32 style, TPiece out[9]);

// The cache key of a colour pair: both colours whole.
inline uint64 TintKey(uint32 fill, uint32 border) { return uint64(fill) | uint64(border) << 32; }

// Recolours an icon image: its light parts take the fill colour, its dark
// parts the border colour (its grey level mixes the two), the alpha is the
// image's times the mixed colour's.
void Tint(tq7POffscreen& image, uint32 fill, uint32 border);

}  // namespace NavPanel

class CNavPanelDrawer : public tq7Alloc {
 public:
  // Icon images come from the scene (its icon service), textures are made
  // and drawn by the renderer.
  CNavPanelDrawer(CRenderer* renderer, CSceneMgr* scene) : m_pRenderer(renderer), m_pScene(scene) {}
  ~CNavPanelDrawer();
  CNavPanelDrawer(const CNavPanelDrawer&) = delete;
  CNavPanelDrawer& operator=(const CNavPanelDrawer&) = delete;

  // Draws a panel (see NavPanel::LayoutPieces) with its pieces tinted by
  // the colour pair; null pieces take the default table. False when a
  // piece's texture could not be made (the other pieces are drawn). The
  // alpha fades the whole panel (255: as tinted).
  bool DrawPanel(const recti& rect, const uint32* pieces, int32 r, int32 style, uint32 fill, uint32 border,
                 uint8 alpha = 255);
  // The texture of an icon at w x h, tinted by the pair; -1 when the icon
  // has no image.
  uint32 GetTintedTexture(uint32 icon, int32 w, int32 h, uint32 fill, uint32 border);
  // The icon as it is, at w x h (darkened: mixed with black at 0.3).
  uint32 GetPlainTexture(uint32 icon, int32 w, int32 h, bool darkened);
  // Draws a texture stretched over r in white with the alpha.
  void DrawTexture(uint32 texture, const recti& r, uint8 alpha);
  // Draws a texture as a quad over r in the colour given (red in the lowest
  // byte, alpha in the highest), or in white with the alpha when none is
  // given: its whole area, or the texture rectangle given (texture units);
  // mirrored when r's left is not smaller than its right. A rotation (sine,
  // cosine; or an angle in radians and FLT_MAX) other than the pair of
  // largest floats turns the whole texture about r's centre.
  void DrawTintedTexture(uint32 texture, const recti& r, uint8 alpha, const float rotation[2], const rectf* texRect,
                         const uint32* colour);
  // Draws the part (0, 0) .. (sx, sy) of a texture (in texture units) over r.
  void DrawTextureRegion(uint32 texture, const recti& r, float sx, float sy, uint8 alpha);
  // Forgets (and deletes) the cached textures.
  void Clear();
  // Forgets them without deleting (their context is gone).
  void Forget() { m_cache.clear(); }
  CRenderer* GetRenderer() const { return m_pRenderer; }

 private:
  typedef std::tuple<uint32, int32, int32, uint64, int32> TKey;  // icon, w, h, colours, form
  uint32 Make(const TKey& key);
  CRenderer* m_pRenderer;
  CSceneMgr* m_pScene = nullptr;
  std::map<TKey, uint32> m_cache;
};
