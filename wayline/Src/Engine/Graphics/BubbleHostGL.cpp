/*
 * Draws a bubble of equal rows, its icons and its texts through the renderer, and measures text
 * for the layout. The drawing methods put the renderer's colour back when they finish, and
 * DrawBubble also restores blending and texturing. The font is not restored: each measuring or
 * drawing call selects the size it needs through SetFont.
 */
#include "Engine/Graphics/BubbleHostGL.h"

#include "Engine/Graphics/Renderer.h"
#include "Engine/Managers/SceneMgr.h"

namespace {

// A filled triangle in screen pixels in the current colour.
void FillTriangle(CRenderer& r, const vec2i& a, const vec2i& b, const vec2i& c) {
  const int32 pts[6] = {a.x, a.y, b.x, b.y, c.x, c.y};
  TPolygonDesc d;
  d.nVertices = 3;
  d.pPositions = pts;
  d.nFlags = 0x118;
  r.SetFillMode(true);
  r.DrawPolygon3D(d, false);
}

}  // namespace

float CBubbleHostGL::GetPixelsPerMm() { return m_renderer.GetPixelsPerMm(); }

void CBubbleHostGL::SetFont(int32 fontSize) {
  m_renderer.SetFontStyle(0);
  m_renderer.SetFontSize(fontSize, true);
}

int32 CBubbleHostGL::TextWidth(const tq7PWString& text, int32 fontSize) {
  SetFont(fontSize);
  return m_renderer.GetTextWidth(text.GetString(), int32(text.GetLength()), nullptr, true);
}

// Paints from back to front: plate, arrow, pressed row, icon plates, then row lines, so each layer
// covers the ones before it. The number of rows is the size of iconPlates, whose entries say which
// rows have an icon plate.
void CBubbleHostGL::DrawBubble(const recti& bubble, const recti& iconPlate, const tq7std::vector<uint8>& iconPlates,
                               int32 pressedRow, const recti& arrow) {
  const int32 rows = int32(iconPlates.size());
  // Also protects the row height below from a division by zero.
  if (rows <= 0 || bubble.right <= bubble.left || bubble.bottom <= bubble.top) return;
  const uint32 saved = m_renderer.GetColorWord();
  const bool blend = m_renderer.IsEnabled(PF_Blend), texture = m_renderer.IsEnabled(PF_Texture);
  m_renderer.Enable(PF_Blend);
  m_renderer.Disable(PF_Texture);
  m_renderer.SetColor(kPlateColour, true);
  m_renderer.FillRect(bubble);
  // An empty arrow rectangle means no arrow; otherwise the triangle points down to the middle of
  // its bottom edge.
  if (arrow.right > arrow.left && arrow.bottom > arrow.top)
    FillTriangle(m_renderer, vec2i(arrow.left, arrow.top), vec2i((arrow.left + arrow.right) / 2, arrow.bottom),
                 vec2i(arrow.right, arrow.top));
  // Integer division: 100 pixels over 3 rows give 33 each, and the last pixel stays in the plate
  // colour.
  const int32 h = (bubble.bottom - bubble.top) / rows;
  const int32 plateLeft = iconPlate.left, plateRight = iconPlate.right;
  if (pressedRow >= 0 && pressedRow < rows) {
    // a row's own icon plate looks the same pressed or not
    const bool plate = iconPlates[uint32(pressedRow)] && plateRight > plateLeft;
    m_renderer.SetColor(kPressedColour, true);
    // With an icon plate the highlight starts behind the separator line: for a plate ending at 50
    // the line takes pixel 50 and the highlight begins at 51.
    m_renderer.FillRect(recti(plate ? plateRight + 1 : bubble.left, bubble.top + h * pressedRow, bubble.right,
                              bubble.top + h * (pressedRow + 1)));
  }
  for (int32 i = 0; i < rows; ++i) {
    if (!iconPlates[uint32(i)] || plateRight <= plateLeft) continue;
    const int32 top = bubble.top + h * i;
    m_renderer.SetColor(kIconPlateColour, true);
    m_renderer.FillRect(recti(plateLeft, top, plateRight, top + h));
    m_renderer.SetColor(kLineColour, true);
    m_renderer.FillRect(recti(plateRight, top, plateRight + 1, top + h));
  }
  m_renderer.SetColor(kLineColour, true);
  // Starts at 1 because lines belong only between rows; a single row gets none.
  for (int32 i = 1; i < rows; ++i)
    m_renderer.FillRect(recti(bubble.left, bubble.top + h * i, bubble.right, bubble.top + h * i + 1));
  m_renderer.SetColor(saved, true);
  if (!blend) m_renderer.Disable(PF_Blend);
  if (texture) m_renderer.Enable(PF_Texture);
}

// The texture lives only for this call: it is loaded, drawn and deleted again. If the image or the
// texture cannot be had, nothing is drawn and the colour is not touched.
void CBubbleHostGL::DrawIcon(int32 id, const recti& square) {
  const int32 w = square.right - square.left, h = square.bottom - square.top;
  CSceneMgr* scene = m_renderer.GetSceneManager();
  // The scene hands icons out as 32-bit memory copies.
  tq7POffscreen image;
  if (!scene || w <= 0 || h <= 0 || !scene->GetIconImage(uint32(id), w, h, image)) return;
  uint32 texture = m_renderer.LoadTextureFromOffscreen(image, CRenderer::TTextureParam(), ETO_MapControls);
  if (texture == 0xFFFFFFFFu) return;
  const uint32 saved = m_renderer.GetColorWord();
  m_renderer.SetColor(0xFFFFFFFFu, true);
  m_renderer.DrawTexture(square, texture);
  m_renderer.SetColor(saved, true);
  m_renderer.DeleteTexture(texture);
}

// Text that fits is returned unchanged; otherwise characters are dropped from the end until the
// rest plus the dots fits. With a width of 100 and dots of 9, the kept part may take 91 pixels. If
// not even the dots fit, the result is empty.
tq7PWString CBubbleHostGL::FitTextToRect(const tq7PWString& text, int32 width, int32 fontSize) {
  if (TextWidth(text, fontSize) <= width) return text;
  static const wchar kDots[] = u"...";
  // Relies on the font that TextWidth has just selected.
  const int32 dots = m_renderer.GetTextWidth(kDots, 3, nullptr, false);
  if (dots > width) return tq7PWString();
  int32 n = int32(text.GetLength());
  while (n > 0 && m_renderer.GetTextWidth(text.GetString(), n, nullptr, false) + dots > width) --n;
  tq7PWString out;
  out.AssignN(text.GetString(), uint32(n));
  out.Append(kDots);
  return out;
}

// Only the colour is put back; font, alignment and text position stay as set here.
void CBubbleHostGL::DrawText(const tq7PWString& text, int32 x, int32 y, int32 fontSize, int32 alignH, int32 alignV) {
  const uint32 saved = m_renderer.GetColorWord();
  SetFont(fontSize);
  m_renderer.SetColor(kTextColour, false);
  m_renderer.SetTextAlign(alignH, alignV);
  m_renderer.SetTextPosition(float(x), float(y));
  const float scale = 1.f;
  m_renderer.DrawText(text.GetString(), &scale, nullptr, 0, 0, true);
  m_renderer.SetColor(saved, false);
}
