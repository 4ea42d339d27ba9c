#include "Platform/Imaging/SignFrame.h"

#include <cstdlib>
#include <cstring>
#include <utility>

namespace {
ISignTemplateIcons* g_icons = nullptr;
uint8 g_outer[4] = {0, 0, 0, 0};
uint8 g_inner[4] = {0, 0, 0, 0};

struct Piece {
  int32 icon;
  // Size and position from the frame's W, H and the border b.
  int32 sw, sb;  // width = sw*W + sb*b
  int32 hh, hb;  // height = hh*H + hb*b
  int32 xw, xb;  // x = xw*W + xb*b
  int32 yh, yb;  // y = yh*H + yb*b
};
// Corners, edges and centre in drawing order.
const Piece kPieces[9] = {
    {24266, 0, 1, 0, 1, 0, 0, 0, 0},    // top-left
    {24267, 0, 1, 0, 1, 1, -1, 0, 0},   // top-right
    {24260, 0, 1, 0, 1, 0, 0, 1, -1},   // bottom-left
    {24261, 0, 1, 0, 1, 1, -1, 1, -1},  // bottom-right
    {24265, 1, -2, 0, 1, 0, 1, 0, 0},   // top edge
    {24259, 1, -2, 0, 1, 0, 1, 1, -1},  // bottom edge
    {24263, 0, 1, 1, -2, 0, 0, 0, 1},   // left edge
    {24264, 0, 1, 1, -2, 1, -1, 0, 1},  // right edge
    {24262, 1, -2, 1, -2, 0, 1, 0, 1},  // centre
};

inline uint8 ClampByte(double v) {
  if (v <= 0.0) return 0;
  if (v >= 255.0) return 255;
  return uint8(int32(v));
}
}  // namespace

void SetSignTemplateIcons(ISignTemplateIcons* icons) { g_icons = icons; }
ISignTemplateIcons* GetSignTemplateIcons() { return g_icons; }

void SetSignFrameColors(const uint8 outerColor[4], const uint8 innerColor[4]) {
  std::memcpy(g_outer, outerColor, 4);
  std::memcpy(g_inner, innerColor, 4);
}

void RecolorSignTemplate(tq7POffscreen& image) {
  if (image.GetColorDepth() != 32 || !image.HasBits()) return;
  const uint8* A = g_outer;
  const uint8* B = g_inner;
  image.Lock();
  for (int32 y = 0; y < image.GetHeight(); ++y) {
    uint8* p = image.GetBits() + int64(y) * image.GetLineSize();
    for (int32 x = 0; x < image.GetWidth(); ++x, p += 4) {
      const uint8 b0 = p[0], b1 = p[1], b2 = p[2], a = p[3];
      if (a == 0) {
        std::memcpy(p, A, 3);
      } else if (b0 == 0x60 && b1 == 0x28 && b2 == 0x98) {
        std::memcpy(p, B, 3);
        if (a == 255) p[3] = B[3];
      } else if (b0 == 0xF8 && b1 == 0xF0 && b2 == 0x78) {
        std::memcpy(p, A, 3);
        if (a == 255) p[3] = A[3];
      } else if (a < 255) {
        std::memcpy(p, A, 3);
        p[3] = ClampByte(double(a) / 255.0 * A[3]);
      } else {
        double t = ((b0 - 0x60) / 152.0 + (b1 - 0x28) / 200.0 - (b2 - 0x98) / 32.0) / 3.0;
        for (int i = 0; i < 4; ++i) p[i] = ClampByte(t * A[i] + (1.0 - t) * B[i]);
      }
    }
  }
  image.Unlock();
}

int32 DrawSignFrame(const uint8 outerColor[4], const uint8 innerColor[4],
                    tq7PSoftDrawContext& context, const recti& frame, int32 mode, int32 border) {
  const int32 W = std::abs(frame.right - frame.left);
  const int32 H = std::abs(frame.bottom - frame.top);
  const int32 b = border;
  if (mode == 0) {
    // Four bytes a pixel are written row after row: only a 32-bit image
    // without row padding can take them.
    if (context.GetColorDepth() != 32 || context.GetLinePadding() != 0 || !context.HasBits()) {
      return kSignFrameFailed;
    }
    context.Lock();
    uint8* p = context.GetBits();
    for (int32 y = 0; y < context.GetHeight(); ++y) {
      const bool rowIn = y >= frame.top + b && y < frame.bottom - b;
      for (int32 x = 0; x < context.GetWidth(); ++x, p += 4) {
        const bool in = rowIn && x >= frame.left + b && x < frame.right - b;
        std::memcpy(p, in ? innerColor : outerColor, 4);
      }
    }
    context.Unlock();
    return 0;
  }
  // The templates are recoloured in red-green-blue order and the blit swaps
  // them into a blue-green-red image: hand them the colours in that order.
  uint8 outer[4], inner[4];
  std::memcpy(outer, outerColor, 4);
  std::memcpy(inner, innerColor, 4);
  if (context.GetColorType() != tq7POffscreen::clrTypeRGB) {
    std::swap(outer[0], outer[2]);
    std::swap(inner[0], inner[2]);
  }
  for (const Piece& pc : kPieces) {
    const int32 w = pc.sw * W + pc.sb * b;
    const int32 h = pc.hh * H + pc.hb * b;
    // A border wider than half the frame leaves some pieces without area.
    if (w <= 0 || h <= 0) continue;
    tq7POffscreen piece;
    if (!piece.Create(w, h, 32, tq7POffscreen::clrTypeRGB, 1)) return kSignFrameFailed;
    if (!g_icons) return kSignFrameFailed;
    g_icons->SetCacheBypass(1);
    int32 drawn = g_icons->DrawIcon(piece, pc.icon);
    g_icons->SetCacheBypass(0);
    if (drawn != 0) return kSignFrameFailed;
    SetSignFrameColors(outer, inner);
    RecolorSignTemplate(piece);
    context.Blit(pc.xw * W + pc.xb * b, pc.yh * H + pc.yb * b, w, h, piece, 0, 0, 0);
  }
  return 0;
}
