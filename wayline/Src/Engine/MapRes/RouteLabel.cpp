/*
 * Draws a route's label on screen: a framed box beside an anchor point, kept as a texture, with
 * contents the application may paint on top. Draw copies the chosen placement into the working
 * one, projects the anchor into a box, has the texture built if needed, then draws quad and
 * contents. SetSize must come first, because a content size outside 1 to 4096 yields no texture.
 * The renderer is not owned and has to outlive the label, whose destructor still calls it.
 */
#include "Engine/MapRes/RouteLabel.h"

#include "Platform/Imaging/SignFrame.h"
#include "Platform/Imaging/SoftDrawContext24.h"
#include "Platform/System.h"

namespace {

// Gives 1 for zero or negative input and 128 for 100; stopping at 1 << 30 keeps the shift from
// overflowing int32.
int32 PowerOfTwoAtLeast(int32 v) {
  int32 p = 1;
  while (p < v && p < (1 << 30)) p <<= 1;
  return p;
}

// Colour 0xAABBGGRR as the four bytes of a blue-green-red image.
void ImageBytes(uint32 colour, uint8 out[4]) {
  out[0] = uint8(colour >> 16);
  out[1] = uint8(colour >> 8);
  out[2] = uint8(colour);
  out[3] = uint8(colour >> 24);
}

}  // namespace

CRouteLabel::CRouteLabel(int32 routeIndex, IRouteLabelRenderer* renderer)
    : m_pRenderer(renderer), m_routeIndex(routeIndex) {
  if (m_pRenderer) m_pRenderer->AddGLObserver(this);
}

CRouteLabel::~CRouteLabel() {
  DropTexture();
  if (m_pRenderer) m_pRenderer->RemoveGLObserver(this);
}

// Texture ids die with the GL context, so the id is forgotten instead of deleted. With the anchors
// cleared too, Draw returns early until they are filled again.
void CRouteLabel::OnContextReset() {
  ResetPlacement();
  m_texture = -1;
}

void CRouteLabel::ResetPlacement() {
  m_kind = m_anchor = 0;
  m_anchors.clear();
}

void CRouteLabel::DropTexture() {
  if (m_texture != -1 && m_pRenderer) m_pRenderer->DeleteTexture(m_texture);
  m_texture = -1;
}

void CRouteLabel::SetSize(int32 width, int32 height) {
  m_contentWidth = m_boxWidth = width;
  m_contentHeight = m_boxHeight = height;
  m_content = recti(0, 0, width, height);
}

// Kinds 0 and 1 place the box above right of the anchor, 2 below left, 3 above left and 4 below
// right, one pixel clear of it. For a 100 x 40 box at (200, 100), kind 3 gives left 99, top 59,
// right 199, bottom 99.
bool CRouteLabel::GetScreenRect(rectf& out, const vec2& anchor, int32 kind) const {
  vec2 p;
  if (!m_pRenderer || !m_pRenderer->WorldToScreen(anchor, p)) return false;
  const float w = float(m_boxWidth), h = float(m_boxHeight);
  rectf r(p.x, p.y, p.x + w, p.y + h);
  r.Normalize();
  switch (kind) {
    case 0:
    case 1: r = rectf(r.left + 1, r.top - h - 1, r.right + 1, r.bottom - h - 1); break;
    case 2: r = rectf(r.left - w - 1, r.top + 1, r.right - w - 1, r.bottom + 1); break;
    case 3: r = rectf(r.left - w - 1, r.top - h - 1, r.right - w - 1, r.bottom - h - 1); break;
    case 4: r = rectf(r.left + 1, r.top + 1, r.right + 1, r.bottom + 1); break;
    default: break;
  }
  out = r;
  return true;
}

bool CRouteLabel::BuildTexture() {
  // Dropping first leaves the id at -1 on any failure, so Draw skips the quad and tries again next
  // time.
  DropTexture();
  if (m_contentWidth <= 0 || m_contentHeight <= 0 || m_contentWidth > 4096 || m_contentHeight > 4096) return false;
  const int32 iw = PowerOfTwoAtLeast(m_contentWidth), ih = PowerOfTwoAtLeast(m_contentHeight);
  // The quad samples only the used part of the image: 100 pixels in a 128 wide image give 0.78125.
  m_extentU = float(m_contentWidth) / float(iw);
  m_extentV = float(m_contentHeight) / float(ih);
  tq7PSoftDrawContext32 dc;
  if (dc.Create(iw, ih, 1) != 1) return false;
  TQ7_ASSERT_TEXT(!dc.IsSysOffscreen() || dc.IsLocked(), "!IsSysOffscreen() || IsLocked()");
  uint8 fill[4], border[4];
  ImageBytes(m_fillColour, fill);
  ImageBytes(m_borderColour, border);
  {
    dc.Lock();
    uint8* p = dc.GetBits();
    for (int32 y = 0; y < ih; ++y) {
      uint8* row = p + y * dc.GetLineSize();
      for (int32 x = 0; x < iw; ++x) {
        row[4 * x] = fill[0];
        row[4 * x + 1] = fill[1];
        row[4 * x + 2] = fill[2];
        row[4 * x + 3] = 0;
      }
    }
    dc.Unlock();
  }
  // The nine-piece frame of the icon database; a missing piece (or no
  // database) leaves the image partly drawn, and it is used anyway.
  DrawSignFrame(border, fill, dc, m_content, 1, kFrameBorder);
  m_texture = m_pRenderer->LoadTexture(dc, kTextureFormat, kTextureFlags);
  return m_texture != -1;
}

void CRouteLabel::Draw() {
  if (!m_pRenderer) return;
  m_kind = m_chosenKind;
  m_anchor = m_chosenAnchor;
  if (m_anchor < 0 || size_t(m_anchor) >= m_anchors.size()) return;
  const vec2 anchor(float(m_anchors[size_t(m_anchor)].x), float(m_anchors[size_t(m_anchor)].y));
  rectf r;
  if (!GetScreenRect(r, anchor, m_kind)) return;
  const int32 limit = m_pRenderer->GetLabelTopLimit();
  if (limit > 0 && r.top < float(limit)) return;
  // Draw leaves the committed kind alone, so after a change of kind it rebuilds on each call until
  // CommitPlacement runs.
  if (m_kind != m_committedKind || m_texture == -1) BuildTexture();
  if (m_texture != -1) m_pRenderer->DrawTexturedQuad(r, m_texture, m_extentU, m_extentV, 0xFFFFFFFF);
  if (m_drawnExternally == 1) {
    m_pRenderer->SetColour(m_textColour);
    rectf again;
    if (!GetScreenRect(again, anchor, m_kind)) return;
    const int32 left = m_content.left + int32(again.left), top = m_content.top + int32(again.top);
    m_pRenderer->DrawRouteLabelContents(m_routeIndex, left, top);
  }
}
