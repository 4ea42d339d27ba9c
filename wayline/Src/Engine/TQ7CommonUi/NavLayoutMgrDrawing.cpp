// The navigation layout manager's own elements of the instruction layer:
// the icons it stores (mute, menu), the status text on its background and
// the fading demo panel, drawn through the layout renderer's drawer inside
// the frame's text batch.
#include <cstdlib>

#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/Graphics/Renderer.h"
#include "Engine/TQ7CommonUi/NavGuidancePanel.h"
#include "Engine/TQ7CommonUi/NavLayoutMetrics.h"
#include "Engine/TQ7CommonUi/NavLayoutMgr.h"
#include "Engine/TQ7CommonUi/NavPanelDrawer.h"
#include "Engine/TQ7CommonUi/NavScreenLayoutRenderer.h"

namespace tq7CommonUi {

namespace {

enum { kDemoText = 700 };
enum : uint32 { kWhite = 0xFFFFFFFFu };

}  // namespace

CNavPanelDrawer* CTQ7NavLayoutMgr::Drawer() const {
  CNavScreenLayoutRenderer* renderer = Renderer();
  return renderer ? renderer->GetDrawer() : nullptr;
}

bool CTQ7NavLayoutMgr::IsDarkenedElement(int32 id) {
  if (!NavLayoutMetrics::IsDarkenedElementId(id)) return false;
  INavInstructionsScene* scene = m_controller ? m_controller->GetScene() : nullptr;
  tq7Api::IMapService* ms = scene ? scene->GetDrawnMapService() : nullptr;
  tq7Api::IMapServicePreferences* prefs = ms ? ms->GetPreferences() : nullptr;
  return prefs && prefs->GetNightColors();
}

uint32 CTQ7NavLayoutMgr::GetTextureForIconId(int32 iconId, int32 width, int32 height, bool darkened) {
  CNavPanelDrawer* drawer = Drawer();
  if (!drawer || iconId < 0) return 0xFFFFFFFFu;
  return drawer->GetPlainTexture(uint32(iconId), NavLayoutMetrics::IconTextureSide(width),
                                 NavLayoutMetrics::IconTextureSide(height), darkened);
}

void CTQ7NavLayoutMgr::DrawTexture(uint32 texture, int32 left, int32 top, int32 right, int32 bottom, int32 alpha) {
  CNavPanelDrawer* drawer = Drawer();
  if (!drawer || texture == 0xFFFFFFFFu) return;
  const uint8 a = uint8(alpha < 0 ? 0 : alpha > 255 ? 255 : alpha);
  drawer->DrawTexture(texture, recti(left, top, right, bottom), a);
}

void CTQ7NavLayoutMgr::DrawText(const tq7PWString& text, int32 fontSize, const recti& rect, bool fit, bool bold,
                                int32 x, int32 y, int32 hAlign, int32 vAlign, uint32 colour) {
  CNavPanelDrawer* drawer = Drawer();
  CRenderer* r = drawer ? drawer->GetRenderer() : nullptr;
  TQ7_ASSERT_TEXT(r != nullptr, "renderer");
  if (!r || text.IsEmpty()) return;
  if (x == -1)
    x = hAlign == 2 ? rect.right : hAlign == 4 ? rect.left + (std::abs(rect.right - rect.left) >> 1) : rect.left;
  if (y == -1)
    y = vAlign == 16 ? rect.bottom : vAlign == 32 ? rect.top + (std::abs(rect.bottom - rect.top) >> 1) : rect.top;
  r->SetFontSize(fontSize, true);
  r->SetFontStyle(bold ? 1 : 0);
  tq7PWString shown(text);
  if (fit) FitTextWithEllipsis(r, shown, rect);
  r->SetTextAlign(hAlign, vAlign);
  r->SetColor(colour, true);
  r->SetTextPosition(float(x), float(y));
  const float k = 1;
  r->DrawText(shown.GetString(), &k, nullptr, 0, 0, false);
  r->SetFontStyle(0);
}

void CTQ7NavLayoutMgr::DrawTextInRect(const tq7PWString& text, const TElementRecord& record, bool fit, bool bold,
                                      int32 hAlign, int32 vAlign) {
  DrawText(text, record.fontSize, record.rect, fit, bold, -1, -1, hAlign, vAlign, kWhite);
}

void CTQ7NavLayoutMgr::DrawElement(int32 id, int32 viewportWidth, int32 viewportHeight, int32 x, int32 y,
                                   int32 width, int32 height, int32 arrowPercent, int32 fontSize) {
  (void)arrowPercent;
  if (!IsElementVisible(id)) return;
  m_drawn.push_back(id);
  CNavPanelDrawer* drawer = m_controller ? Drawer() : nullptr;
  if (!drawer || !drawer->GetRenderer()) return;
  // Screen pixels, as the panels are drawn.
  drawer->GetRenderer()->Set2DMode(true);
  TElementRecord record;
  record.viewportWidth = viewportWidth, record.viewportHeight = viewportHeight;
  record.rect = recti(x, y, x + width, y + height);
  record.fontSize = fontSize;
  if (GetElementIcon(id) != -1) DrawStoredIcon(id, record);
  if (id == NavLayout::kStatusText) {
    DrawStatusText(record);
  } else if (id == NavLayout::kStatusTextBgr) {
    if (CNavPanelDrawer* drawer = Drawer())
      if (m_statusBackground.DrawStatusBackground(*drawer, record.rect, IsDarkenedElement(id)))
        m_ownDrawn.push_back(id);
  } else if (id == NavLayout::kDemoPanel) {
    DrawDemoPanel(record);
  }
}

bool CTQ7NavLayoutMgr::DrawBubbleBackground(const recti& bubble, const recti& iconSegment,
                                            const std::vector<const CBubbleItem*>& rows, int32 selected,
                                            int32 anchorX, bool noTail) {
  CNavPanelDrawer* drawer = Drawer();
  if (!drawer || !drawer->GetRenderer()) return false;
  const recti& view = drawer->GetRenderer()->GetViewportRect();
  std::vector<BackgroundRenderer::TRow> pieces;
  for (const CBubbleItem* item : rows) pieces.push_back(BackgroundRenderer::TRow::Of(item));
  m_statusBackground.DrawBubbleBackground(*drawer, bubble, iconSegment, pieces, selected, anchorX, noTail,
                                          NavLayoutMetrics::LayoutScale(view.Width(), view.Height()));
  ++m_nBubbleBackgrounds;
  return true;
}

void CTQ7NavLayoutMgr::DrawStoredIcon(int32 id, const TElementRecord& record) {
  recti r = record.rect;
  int32 w = r.right - r.left, h = r.bottom - r.top;
  const int32 rh = std::abs(r.bottom - r.top);
  if (id == NavLayout::kMute) {
    if (CNavScreenLayoutRenderer* renderer = Renderer()) {
      r.top = renderer->GetMuteIconAnchor() + 2 * r.left;
      r.bottom = r.top + rh;
    }
  } else if (id == NavLayout::kMenu) {
    r.top = (record.viewportHeight - rh) >> 1;
    r.bottom = (rh + record.viewportHeight) >> 1;
    w = std::abs(r.right - r.left), h = rh;
  }
  const uint32 texture = GetTextureForIconId(GetElementIcon(id), w, h, IsDarkenedElement(id));
  if (texture == 0xFFFFFFFFu) return;
  DrawTexture(texture, r.left, r.top, r.right, r.bottom, NavLayoutMetrics::ElementIconAlpha(id));
  m_ownDrawn.push_back(id);
}

void CTQ7NavLayoutMgr::DrawStatusText(const TElementRecord& record) {
  const tq7PWString text = m_controller->GetStatusText().GetText();
  CNavPanelDrawer* drawer = Drawer();
  CRenderer* r = drawer ? drawer->GetRenderer() : nullptr;
  const int32 boxWidth = std::abs(record.rect.right - record.rect.left);
  // A rectangle without width holds no text at any size.
  if (text.IsEmpty() || !r || boxWidth == 0) return;
  r->SetFontStyle(0);
  // One point smaller until the text is narrower than its rectangle, never
  // below size 1.
  TElementRecord fitted = record;
  fitted.fontSize = NavLayout::FitFontSize(record.fontSize, [&](int32 size) {
    r->SetFontSize(size, true);
    return r->GetTextWidth(text.GetString(), -1, nullptr, false) < boxWidth;
  });
  m_nStatusFontSize = fitted.fontSize;
  DrawTextInRect(text, fitted, true, false, 4, 32);
  m_ownDrawn.push_back(NavLayout::kStatusText);
}

void CTQ7NavLayoutMgr::DrawDemoPanel(const TElementRecord& record) {
  const int32 W = record.viewportWidth;
  const recti& r = record.rect;
  int32 left = (W - r.right + r.left) >> 1, right = (r.right + W - r.left) >> 1;
  if (left < r.left) left = r.left;
  if (right > r.right) right = r.right;
  CNavPanelDrawer* drawer = Drawer();
  CRenderer* renderer = drawer ? drawer->GetRenderer() : nullptr;
  if (!renderer) return;
  const tq7PWString text = m_controller->GetUIString(kDemoText);
  renderer->SetFontSize(record.fontSize, true);
  renderer->SetFontStyle(0);
  const int32 tw = text.IsEmpty() ? 0 : renderer->GetTextWidth(text.GetString(), -1, nullptr, false);
  const int32 bw = std::abs(right - left);
  if (tw < bw) {
    left = (W - tw) >> 1, right = (tw + W) >> 1;
  } else if (tw > bw) {
    left = ((W - tw) - (tw - bw)) >> 1, right = (tw + W + (tw - bw)) >> 1;
  }
  if (left < 4) left = 4;
  if (right > W - 4) right = W - 4;
  INavInstructionsScene* scene = m_controller->GetScene();
  if (scene) m_rules.UpdateDemoPanelAlpha(scene->NowMs());
  const int32 alpha = m_rules.GetDemoPanelAlpha();
  const recti box(left, r.top, right, r.bottom);
  m_demoBox = box;
  // The black plate under the text, untextured.
  const bool texture = renderer->IsEnabled(PF_Texture), alphaTexture = renderer->IsEnabled(PF_AlphaTexture);
  if (texture) renderer->Disable(PF_Texture);
  if (alphaTexture) renderer->Disable(PF_AlphaTexture);
  renderer->SetColor(uint32(alpha) << 24, true);
  renderer->FillRect(recti(left - 2, r.top, right + 2, r.bottom));
  if (texture) renderer->Enable(PF_Texture);
  if (alphaTexture) renderer->Enable(PF_AlphaTexture);
  tq7PWString shown(text);
  renderer->SetFontSize(record.fontSize, true);
  FitTextWithEllipsis(renderer, shown, box);
  DrawText(shown, record.fontSize, box, false, false, -1, -1, 4, 32, 0x00FFFFFFu | uint32(alpha) << 24);
  m_ownDrawn.push_back(NavLayout::kDemoPanel);
}

}  // namespace tq7CommonUi
