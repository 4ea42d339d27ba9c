/*
 * Builds the picture of a junction by laying prepared icon pieces around one centre point and
 * copying the result into a 32-bit bitmap or a texture. SetGeometry reduces the geometry to a
 * template, two masks of twelve directions and a style, and drawing works from these alone. Render
 * runs Compose without drawing to measure each variant, picks the scale and variant that fill the
 * square best, then runs Compose again to draw. Compose chooses pieces and their order, Place
 * positions them, and CompositePixel merges their pixels. A two-word signature lets Render skip
 * work while a texture exists and nothing in the signature has changed.
 */
#include "Engine/Navigation/TurnAGIcon.h"

#include <cmath>

#include "Engine/Navigation/GuidancePieces.h"
#include "Engine/Navigation/MapServiceStyle.h"
#include "Icon/IconService.h"
#include "Platform/System.h"

namespace {

// Targets in the order of m_key: outline, fill, then the two ends of the arrow's colour ramp. They
// serve only when the map style brings no junction colours.
const uint32 kDay[4] = {0xFFAFAFAFu, 0xFFAFAFAFu, 0xFFFFFFFFu, 0xFF000000u};
const uint32 kNight[4] = {0xFF7D7D7Du, 0xFF7D7D7Du, 0xFF000000u, 0xFFFFFFFFu};

// Geometry of the artwork, in piece pixels at scale 1: arms are 8 wide and
// 25 long (20 when narrow), a roundabout's arms start at its ring (radius
// 9.162), marks are circles of radius 5 at 20 from the centre. A hot spot is
// the junction centre in the piece's own pixels.
struct THotSpot {
  float x, y;
};
constexpr float kPi = 3.14159265358979f;

// Unit vector of direction d in steps of 30 degrees clockwise, with y pointing down. d = 2 gives
// 90 degrees, about (1, 0), to the right; d = 11 gives 360 degrees, straight up.
void Direction(int32 d, float& ux, float& uy) {
  const float a = float(d + 1) * kPi / 6.0f;
  ux = std::sin(a);
  uy = -std::cos(a);
}

// Takes the arm as a rectangle 8 wide between the two radii and finds the top left corner of its
// bounding box; negated, that is the centre as seen from the piece. For d = 2 from 0 to 25 the
// corner is (0, -4), so the hot spot is about (0, 4).
THotSpot ArmHotSpot(int32 d, float from, float to) {
  float ux, uy;
  Direction(d, ux, uy);
  const float nx = -uy * 4.0f, ny = ux * 4.0f;
  float minX = 1e9f, minY = 1e9f;
  for (float r : {from, to})
    for (float s : {-1.0f, 1.0f}) {
      minX = std::fmin(minX, r * ux + s * nx);
      minY = std::fmin(minY, r * uy + s * ny);
    }
  return THotSpot{-minX, -minY};
}

// The hot spot may lie outside the piece: d = 2 gives about (-15, 5), so the piece starts 15
// pixels right of the centre and 5 above it.
THotSpot MarkHotSpot(int32 d) {
  float ux, uy;
  Direction(d, ux, uy);
  return THotSpot{-(20.0f * ux - 5.0f), -(20.0f * uy - 5.0f)};
}

// Route arrows of templates 1..61; the plain set's known entries, the centre
// of a 32 x 32 arrow piece for the others.
THotSpot ArrowHotSpot(int32 t, bool styled) {
  if (!styled) {
    switch (t) {
      case 1: return THotSpot{6.0f, 31.311f};
      case 3: return THotSpot{6.0f, 16.0f};
      case 7: return THotSpot{28.0f, 6.0f};
      case 13: return THotSpot{16.0f, 26.0f};
      case 14: return THotSpot{5.0f, 26.98f};
      case 19: return THotSpot{16.0f, 16.0f};
      default: break;
    }
  }
  return THotSpot{16.0f, 16.0f};
}

// The arrow tables are indexed by template: the 13-entry ones by t - 1, the roundabout one by t -
// 14 or t - 38. Their order is not numeric throughout, so it must be kept.
const uint32 kArrowsStyled[13] = {28216, 28217, 28218, 28219, 28220, 28222, 28221,
                                  28223, 28224, 28225, 28213, 28214, 28215};
const uint32 kArrowsAlternate[13] = {28179, 28180, 28181, 28182, 28183, 28185, 28184,
                                     28186, 28187, 28188, 28176, 28177, 28178};
const uint32 kArrowsPlain[13] = {28000, 28028, 28029, 28030, 28031, 28033, 28032,
                                 28034, 28035, 28036, 28025, 28026, 28027};
const uint32 kArrowsRoundabout[24] = {28048, 28086, 28088, 28090, 28092, 28094, 28096, 28098,
                                      28100, 28079, 28081, 28083, 28085, 28087, 28089, 28091,
                                      28093, 28095, 28097, 28099, 28101, 28080, 28082, 28084};
const uint32 kStylePieces[4] = {28148, 28150, 28149, 28151};
// In the order of kStylePieces. A negative y puts the whole piece below the junction centre, by 43
// or 36 pixels at scale 1.
const THotSpot kStyleHotSpots[4] = {{15, -43}, {15, -36}, {-5, -43}, {-5, -36}};

uint32 Rgb(uint32 c) { return c & 0xFFFFFFu; }
uint32 Alpha(uint32 c) { return c >> 24; }
uint32 WithRgb(uint32 c, uint32 rgb) { return (c & 0xFF000000u) | Rgb(rgb); }
uint32 Channel(uint32 c, int i) { return (c >> (8 * i)) & 0xFF; }

}  // namespace

// State of one run of Compose. With draw false only the bounding box is gathered and the canvas
// stays empty. The junction centre is at (S, S), which leaves S pixels on each side of it.
struct CTurnAGIcon::TPass {
  bool draw = false;
  float scale = 4.0f;
  bool narrow = false, alternate = false;
  int32 S = 0;
  // Set by the first piece placed; offX and offY then hold for the rest of the pass.
  bool anchored = false;
  float offX = 0, offY = 0;
  int32 left = 10000, top = 10000, right = 0, bottom = 0;
  tq7std::vector<uint32> canvas;  // 2S x 2S, 0xAARRGGBB
  TColours colours;
};

CTurnAGIcon::CTurnAGIcon() : m_pService(tq7Api::Icon::InstalledService()) {}

// Deletes through the host that made the texture, so that host must still be alive here unless
// ResetGLResources has dropped the id.
CTurnAGIcon::~CTurnAGIcon() {
  if (m_pHost && m_texture != -1) {
    uint32 id = uint32(m_texture);
    m_pHost->DeleteTexture(id);
  }
}

// The classification is taken once, here. If the geometry's content changes later, this must be
// called again, as Render only tests the pointer for null.
void CTurnAGIcon::SetGeometry(const CAbstractGeometry* geometry) {
  m_pGeometry = geometry;
  TJunctionTemplate t;
  if (geometry) TQ7ClassifyJunction(*geometry, t);
  m_template = t.nTemplate;
  m_armMask = t.wArmMask;
  m_markedMask = t.wMarkedMask;
  m_style = t.nStyle;
  m_styled = m_style != 0;
}

void CTurnAGIcon::CopyFrom(const tq7Api::IIcon& other) {
  CTurnAGIcon* icon = tq7Api::IIconBase::ToAGIcon(&other);
  if (!icon) return;
  SetGeometry(icon->m_pGeometry);
  // Taking the signature as well makes IsEqual hold between the two icons at once. Size, colours
  // and texture are not taken over.
  m_pService = icon->m_pService;
  m_signature[0] = icon->m_signature[0];
  m_signature[1] = icon->m_signature[1];
}

tq7Api::IIcon* CTurnAGIcon::Clone() const {
  CTurnAGIcon* copy = new CTurnAGIcon();
  if (!copy) return nullptr;
  copy->SetGeometry(m_pGeometry);
  copy->m_pService = m_pService;
  // The copied signature does not hold back the copy's first Render, because the early return also
  // needs a texture and the copy has none.
  copy->m_signature[0] = m_signature[0];
  copy->m_signature[1] = m_signature[1];
  copy->m_iconSize = m_iconSize;
  copy->m_recolour = m_recolour;
  for (int i = 0; i < 4; ++i) copy->m_target[i] = m_target[i];
  copy->m_narrow = m_narrow;
  copy->m_alternate = m_alternate;
  // The texture stays with this icon (one owner deletes it).
  return copy;
}

// Forgets the id without deleting it, since it no longer names anything once the context is gone.
int32 CTurnAGIcon::ResetGLResources() {
  m_texture = -1;
  m_signature[0] = m_signature[1] = 0xFFFFFFFFu;
  return 1;
}

// v is 0 or 1 for the outline or fill of a plain arm, 2 or 3 for those of a roundabout arm, where
// narrow has no effect. Outlines are two numbers apart with the fill one below, and the run begins
// at direction 9. Wide arms: d = 9 gives 28153 and its fill 28152, d = 0 gives 28159.
uint32 CTurnAGIcon::JunctionArmIconNumber(int32 d, int32 v, bool narrow) {
  if (d < 0 || d > 11 || v < 0 || v > 3) return 0;
  uint32 n;
  if (v < 2) {
    const uint32 first = narrow ? 28196 : 28159, late = narrow ? 28190 : 28153;
    n = d <= 8 ? first + 2 * uint32(d) : late + 2 * uint32(d - 9);
  } else {
    n = d <= 8 ? 28058 + 2 * uint32(d) : 28052 + 2 * uint32(d - 9);
  }
  return v == 1 || v == 3 ? n - 1 : n;
}

uint32 CTurnAGIcon::JunctionArrowIconNumber(int32 t, bool styled, bool alternate) {
  if (t >= 1 && t <= 13) return styled ? kArrowsStyled[t - 1] : alternate ? kArrowsAlternate[t - 1] : kArrowsPlain[t - 1];
  // Templates 14..37 and 38..61 share the same 24 arrows: 14 and 38 both give 28048.
  if (t >= 14 && t <= 37) return kArrowsRoundabout[t - 14];
  if (t >= 38 && t <= 61) return kArrowsRoundabout[t - 38];
  if (t >= 62 && t <= 69) return 28127 + uint32(t - 62);
  return 0;
}

// Marks keep their own colours. The result depends on the layer and on whether the canvas pixel is
// empty, partly covered or opaque, so the order in which Compose places pieces matters.
uint32 CTurnAGIcon::CompositePixel(int32 mode, uint32 s, uint32 d, const TColours& c) {
  const bool recolour = c.recolour && mode != eModeMark;
  const uint32 c1 = recolour ? c.target[1] : c.key[1];
  const uint32 sa = Alpha(s), da = Alpha(d);
  // The colour bytes a copied pixel takes while recolouring.
  auto copyColour = [&](uint32 px) -> uint32 {
    if (!recolour) return px;
    if (mode == eModeOutline) return WithRgb(px, c.target[0]);
    if (mode == eModeFill) return WithRgb(px, c1);
    if (mode == eModeArrow) return WithRgb(px, c.target[2]);
    return px;
  };
  // Overwrites the canvas pixel. Translucent pixels take the layer's colour whatever their own is,
  // while opaque outline and fill pixels change only on an exact match with the key colour.
  auto replace = [&]() -> uint32 {
    if (sa < 255) return copyColour(s);
    if (!recolour) return s;
    if (mode == eModeOutline) return Rgb(s) == Rgb(c.key[0]) ? WithRgb(s, c.target[0]) : s;
    if (mode == eModeFill) return Rgb(s) == Rgb(c.key[1]) ? WithRgb(s, c.target[1]) : s;
    if (Rgb(s) == Rgb(c.key[3])) return WithRgb(s, c.target[3]);
    if (Rgb(s) == Rgb(c.key[2])) return WithRgb(s, c.target[2]);
    // Other opaque colours are taken as a mix of keys 2 and 3; q is the share of key 2, averaged
    // over the channels. With the default keys and day targets 0xFFBFAD80 has q of about 0.499 and
    // becomes 0xFF7F7F7F.
    float q = 0;
    for (int i = 0; i < 3; ++i) {
      const float k2 = float(Channel(c.key[2], i)), k3 = float(Channel(c.key[3], i));
      if (k2 != k3) q += (float(Channel(s, i)) - k3) / (k2 - k3);
    }
    q = std::fmin(1.0f, std::fmax(0.0f, q / 3.0f));
    uint32 out = 0xFF000000u;
    for (int i = 0; i < 3; ++i) {
      const float v = float(Channel(c.target[2], i)) * q + float(Channel(c.target[3], i)) * (1.0f - q);
      out |= uint32(std::lround(v)) << (8 * i);
    }
    return out;
  };
  // Mixes a translucent piece pixel over an opaque canvas pixel, so the result is opaque too. The
  // 127 rounds to nearest: alpha 128 of 255 over 0 gives 128.
  auto blend = [&]() -> uint32 {
    if (sa == 255) return replace();
    const uint32 tint = recolour && mode == eModeArrow ? c.target[2] : recolour && mode == eModeFill ? c1 : s;
    uint32 out = 0xFF000000u;
    for (int i = 0; i < 3; ++i) {
      const uint32 v = (Channel(d, i) * (255 - sa) + sa * Channel(tint, i) + 127) / 255;
      out |= v << (8 * i);
    }
    return out;
  };
  if (sa == 0) return da == 0 ? copyColour(s) : d;
  if (mode == eModeArrow || mode == eModeMark || mode == eModeStyle) return da == 255 ? blend() : replace();
  if (mode == eModeFill) {
    // Where arms overlap, a pixel that already has the fill colour stays as it is, so a later
    // arm's soft edge cannot alter it.
    if (Rgb(d) == Rgb(c1) && da > 0) return d;
    return da == 255 ? blend() : replace();
  }
  // Outline.
  if (da == 255) return d;
  if (da == 0) return replace();
  // Where two soft outline edges meet, the stronger alpha wins instead of the two adding up.
  return sa > da ? (d & 0xFFFFFFu) | (sa << 24) : d;
}

void CTurnAGIcon::ChooseColours() {
  const TMapServiceStyle& style = CurrentMapServiceStyle();
  const uint32* from = style.hasJunctionColours ? style.junctionColours : style.night ? kNight : kDay;
  for (int i = 0; i < 4; ++i) m_target[i] = from[i];
  m_recolour = true;
}

// Puts the piece's hot spot on the canvas centre (S, S) and widens the pass's box. The box is
// updated before any clipping, so measuring sees the full extent even beyond the canvas.
int32 CTurnAGIcon::Place(TPass& p, uint32 id, float hx, float hy, int32 mode) const {
  tq7Api::TSize size;
  if (!guidance_pieces::PieceSize(*m_pService, id, size)) return -11;
  const float k = p.scale;
  const int32 w = int32(std::lround(float(size.width) * k)), h = int32(std::lround(float(size.height) * k));
  const float vx = float(p.S) - hx * k, vy = float(p.S) - hy * k;
  // The first piece is shifted to a whole pixel and later ones get the same shift, which keeps
  // them aligned to each other. With S = 64 and scale 1.5, a hot spot x of 15 gives 41.5 and a
  // shift of 0.5; a later one of 4 gives 58 and lands on 59.
  if (!p.anchored) {
    p.offX = std::round(vx) - vx;
    p.offY = std::round(vy) - vy;
    p.anchored = true;
  }
  const int32 x = int32(std::lround(vx + p.offX)), y = int32(std::lround(vy + p.offY));
  if (x < p.left) p.left = x;
  if (y < p.top) p.top = y;
  if (x + w > p.right) p.right = x + w;
  if (y + h > p.bottom) p.bottom = y + h;
  if (!p.draw || w <= 0 || h <= 0) return 0;
  tq7POffscreen piece;
  if (guidance_pieces::DrawPiece(*m_pService, id, w, h, piece) != 0) return -36;
  const int32 side = 2 * p.S;
  for (int32 j = 0; j < h; ++j) {
    const int32 cy = y + j;
    if (cy < 0 || cy >= side) continue;
    const uint8* s = piece.GetBits() + int64(j) * piece.GetLineSize();
    for (int32 i = 0; i < w; ++i, s += 4) {
      const int32 cx = x + i;
      if (cx < 0 || cx >= side) continue;
      // Pieces hold their bytes as R, G, B, A; the canvas uses 0xAARRGGBB.
      const uint32 px = uint32(s[3]) << 24 | uint32(s[0]) << 16 | uint32(s[1]) << 8 | s[2];
      uint32& d = p.canvas[uint32(cy * side + cx)];
      d = CompositePixel(mode, px, d, p.colours);
    }
  }
  return 0;
}

int32 CTurnAGIcon::Compose(TPass& p) const {
  const int32 t = m_template;
  int32 r = 0;
  if (m_style == 0 && t < 62) {
    const bool roundabout = t >= 14 && t <= 61;
    // All outlines go down before the first fill, so the fills join up across the centre with no
    // outline between them. The round number also serves as the mode, 0 outline and 1 fill. Below
    // 64 pixels the outline round is left out.
    for (int32 round = p.S < 64 ? 1 : 0; round <= 1; ++round) {
      if (roundabout && (r = Place(p, round == 0 ? kRingOutline : kRingFill, 15, 15, round)) != 0) return r;
      for (int32 d = 0; d < 12; ++d) {
        if (!(m_armMask & (1u << d))) continue;
        const THotSpot h = roundabout ? ArmHotSpot(d, 9.162f, 25.0f) : ArmHotSpot(d, 0.0f, p.narrow ? 20.0f : 25.0f);
        const uint32 piece = JunctionArmIconNumber(d, roundabout ? round + 2 : round, p.narrow);
        if ((r = Place(p, piece, h.x, h.y, round)) != 0) return r;
      }
    }
    for (int32 d = 0; d < 12; ++d) {
      if (!(m_markedMask & (1u << d))) continue;
      const THotSpot h = MarkHotSpot(d);
      if ((r = Place(p, kMark, h.x, h.y, eModeMark)) != 0) return r;
    }
  } else if (m_style >= 1 && m_style <= 4) {
    const THotSpot& h = kStyleHotSpots[m_style - 1];
    if ((r = Place(p, kStylePieces[m_style - 1], h.x, h.y, eModeStyle)) != 0) return r;
  }
  const THotSpot h = t < 62 ? ArrowHotSpot(t, m_styled) : THotSpot{0, 0};
  // The arrow comes last so that it lies on top of arms, ring and marks. Templates from 62 up have
  // their top left corner at the centre.
  return Place(p, JunctionArrowIconNumber(t, m_styled, p.alternate), h.x, h.y, eModeArrow);
}

int32 CTurnAGIcon::Render(tq7Api::IBitmap& bitmap, bool force) {
  if (!m_pGeometry || !m_pService) return -11;
  ChooseColours();
  if (m_template <= 0) return -15;
  guidance_pieces::TBitmap32 target(bitmap);
  if (!target.IsValid()) return -15;
  const bool night = CurrentMapServiceStyle().night;
  // Packs what decides the picture: masks in 12 bits each and the template above them, then width
  // and height in 14 bits each, style in 3 and night in the top bit. Sizes must therefore stay
  // below 16384 and the style below 8, or fields would run into each other.
  const uint32 a = uint32(m_armMask) | uint32(m_markedMask) << 12 | uint32(m_template) << 24;
  const uint32 b = uint32(m_iconSize.width) | uint32(night) << 31 | uint32(m_iconSize.height) << 14 |
                   uint32(m_style) << 28;
  if (a == m_signature[0] && b == m_signature[1] && m_texture != -1 && !force) return -5;
  m_signature[0] = a;
  m_signature[1] = b;

  const int32 width = m_iconSize.width == 0 || force ? target.Width() : m_iconSize.width;
  const int32 height = m_iconSize.height == 0 || force ? target.Height() : m_iconSize.height;
  const int32 S = width < height ? width : height;
  target.ClearTransparentWhite();
  if (S <= 2) return 0;

  TPass best;
  int32 bestSize = -1;
  // Pairs of narrow arms and alternate arrows, in order of preference: only a strictly better fit
  // replaces an earlier one. A styled junction has a single variant.
  const bool variants[4][2] = {{false, false}, {false, true}, {true, true}, {true, false}};
  for (int v = 0; v < (m_style == 0 ? 4 : 1); ++v) {
    TPass m;
    m.S = S;
    m.narrow = variants[v][0];
    m.alternate = variants[v][1];
    const int32 r = Compose(m);
    if (r != 0) return r;
    const int32 W = m.right - m.left, H = m.bottom - m.top;
    const int32 big = W > H ? W : H, small = W > H ? H : W;
    if (big <= 0) continue;
    // The box was measured at scale 4, so this scale makes its longer side S - 2. With S = 66 and
    // a box of 200 x 120, f is 1.28 and the long side 50 * 1.28 = 64. The variant whose shorter
    // side comes out largest wins.
    const float f = float(S - 2) * 4.0f / float(big);
    const int32 fitted = int32(std::lround(f * float(small)));
    if (fitted > bestSize) {
      bestSize = fitted;
      best = m;
      best.scale = f;
    }
  }
  if (bestSize < 0) return 0;

  TPass p;
  p.draw = true;
  p.S = S;
  p.scale = best.scale;
  p.narrow = best.narrow;
  p.alternate = best.alternate;
  p.colours.recolour = m_recolour;
  for (int i = 0; i < 4; ++i) {
    p.colours.key[i] = m_key[i];
    p.colours.target[i] = m_target[i];
  }
  // Starts as transparent white; CompositePixel tells untouched pixels by their zero alpha.
  if (!p.canvas.resize(uint32(4 * S * S), 0x00FFFFFFu)) return -36;
  const int32 r = Compose(p);
  m_narrow = p.narrow;
  m_alternate = p.alternate;
  if (r != 0) return r;
  // The drawn box, clipped to the canvas and to S x S, centred in S x S.
  const int32 left = p.left < 0 ? 0 : p.left, top = p.top < 0 ? 0 : p.top;
  int32 W = (p.right > 2 * S ? 2 * S : p.right) - left, H = (p.bottom > 2 * S ? 2 * S : p.bottom) - top;
  TQ7_ASSERT_TEXT(W <= S, "nTotalWidth <= nWidth");
  TQ7_ASSERT_TEXT(H <= S, "nTotalHeight <= nHeight");
  if (W > S) W = S;
  if (H > S) H = S;
  // Centres within the top left S x S square, not within the whole bitmap, which may be larger
  // when MakeTexture calls.
  const int32 x0 = (S - W) / 2, y0 = (S - H) / 2;
  for (int32 j = 0; j < H; ++j) {
    if (y0 + j >= target.Height()) break;
    for (int32 i = 0; i < W; ++i) {
      if (x0 + i >= target.Width()) break;
      const uint32 c = p.canvas[uint32((top + j) * 2 * S + left + i)];
      uint8* d = target.Pixel(x0 + i, y0 + j);
      d[0] = uint8(c);
      d[1] = uint8(c >> 8);
      d[2] = uint8(c >> 16);
      d[3] = uint8(c >> 24);
    }
  }
  return 0;
}

int32 CTurnAGIcon::MakeTexture(ITextureAtlasHost& host, const tq7Api::TRect& rect) {
  const int32 w = rect.right - rect.left, h = rect.bottom - rect.top;
  const int32 S = w < h ? w : h;
  if (S <= 0) return -1;
  const int32 side = guidance_pieces::TextureSide(S);
  m_iconSize = tq7Api::TSize{S, S};
  // The share of the texture's side that the picture covers: 48 pixels in a side of 64 give 0.75.
  m_textureScale[0] = m_textureScale[1] = side == S ? 1.0f : float(S) / float(side);
  CApiBitmapImpl bitmap;
  if (!bitmap.Create(side, side)) return -1;
  // Not forced, so Render uses m_iconSize and not the larger bitmap. On -5 the old texture is
  // still right, and it is deleted only after a new picture has been drawn.
  if (Render(bitmap, false) != 0) return m_texture;
  if (m_texture != -1 && m_pHost) {
    uint32 old = uint32(m_texture);
    m_pHost->DeleteTexture(old);
  }
  ITextureAtlasHost::TTextureParam param;
  param.width = side;
  param.height = side;
  const uint32 id = guidance_pieces::LoadPictureTexture(host, param, bitmap.GetImage());
  m_pHost = &host;
  m_texture = id == 0xFFFFFFFFu ? -1 : int32(id);
  m_textureSize = tq7Api::TSize{side, side};
  return m_texture;
}
