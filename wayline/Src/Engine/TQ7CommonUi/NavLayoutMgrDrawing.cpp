// The navigation layout manager's own elements of the instruction layer:
// the icons it stores (mute, menu), the status text on its background and
// the fading demo panel, drawn through the layout renderer's drawer inside
// the frame's text batch.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>

#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/Camera/3DCamera.h"
#include "Engine/Graphics/Renderer.h"
#include "Engine/Managers/SceneMgr.h"
#include "Engine/Navigation/NavigationSys.h"
#include "Engine/TQ7CommonUi/NavGuidancePanel.h"
#include "Engine/TQ7CommonUi/NavLayoutMetrics.h"
#include "Engine/TQ7CommonUi/NavLayoutMgr.h"
#include "Engine/TQ7CommonUi/NavPanelDrawer.h"
#include "Engine/TQ7CommonUi/NavScreenLayoutRenderer.h"
#include "Platform/Timers.h"

namespace tq7CommonUi {

namespace {

// kDemoText is the id that DrawDemoPanel hands to GetUIString for the panel's caption.
enum { kDemoText = 700 };
enum : uint32 { kWhite = 0xFFFFFFFFu, kBlack = 0xFF000000u };
// Icon ids for the turned arrows: the first serves kAutoZoomOff, the other two serve
// kDirectionArrow with and without a GPS fix.
enum : int32 { kAutoZoomIcon = 22149, kDirectionIconFresh = 22032, kDirectionIconStale = 22033 };
constexpr double kDegreesPerRadian = 57.29577951308232;
// Metres of one map unit (1e-5 degree) along a meridian.
constexpr double kMetresPerUnit = 1.1131949079327357;

// Metres between two map points (a sphere's small-distance form).
uint32 MapMetres(const vec2i& a, const vec2i& b) {
  // The mean latitude in radians; its cosine shrinks the east-west difference. At 50 degrees (y =
  // 5000000) 1000 units in x count as about 643, which gives 715 metres after truncation.
  const double lat = (double(a.y) + double(b.y)) / 2 * 1e-5 / kDegreesPerRadian;
  // One operand is made a double before the subtraction, so points far apart cannot overflow an
  // integer.
  const double dx = (double(b.x) - a.x) * std::cos(lat), dy = double(b.y) - a.y;
  return uint32(std::sqrt(dx * dx + dy * dy) * kMetresPerUnit);
}

}  // namespace

// Null while there is no layout renderer, so callers test the result before they draw.
CNavPanelDrawer* CTQ7NavLayoutMgr::Drawer() const {
  CNavScreenLayoutRenderer* renderer = Renderer();
  return renderer ? renderer->GetDrawer() : nullptr;
}

void CTQ7NavLayoutMgr::DrawTintedTexture(uint32 texture, const recti& r, uint8 alpha, const float rotation[2],
                                         const rectf* texRect, const uint32* colour) {
  if (CNavPanelDrawer* drawer = Drawer()) drawer->DrawTintedTexture(texture, r, alpha, rotation, texRect, colour);
}

bool CTQ7NavLayoutMgr::IsDarkenedElement(int32 id) {
  // The id is tested first, so an element that is not darkened skips the walk to the map
  // preferences. A missing link on that walk counts as day colours.
  if (!NavLayoutMetrics::IsDarkenedElementId(id)) return false;
  INavInstructionsScene* scene = m_controller ? m_controller->GetScene() : nullptr;
  tq7Api::IMapService* ms = scene ? scene->GetDrawnMapService() : nullptr;
  tq7Api::IMapServicePreferences* prefs = ms ? ms->GetPreferences() : nullptr;
  return prefs && prefs->GetNightColors();
}

uint32 CTQ7NavLayoutMgr::GetTextureForIconId(int32 iconId, int32 width, int32 height, bool darkened) {
  CNavPanelDrawer* drawer = Drawer();
  // 0xFFFFFFFF stands for "no texture" here, and DrawTexture returns without drawing when it gets
  // it. A negative icon id, such as the -1 of an element without an icon, ends here too.
  if (!drawer || iconId < 0) return 0xFFFFFFFFu;
  return drawer->GetPlainTexture(uint32(iconId), NavLayoutMetrics::IconTextureSide(width),
                                 NavLayoutMetrics::IconTextureSide(height), darkened);
}

void CTQ7NavLayoutMgr::DrawTexture(uint32 texture, int32 left, int32 top, int32 right, int32 bottom, int32 alpha,
                                   bool flip, const float* rotation) {
  CNavPanelDrawer* drawer = Drawer();
  CRenderer* r = drawer ? drawer->GetRenderer() : nullptr;
  TQ7_ASSERT_TEXT(r != nullptr, "sceneMgr_");
  if (!r || texture == 0xFFFFFFFFu) return;
  // An edge at exactly 0 moves to -1 while the opposite edge stays, so a box from 0 to 48 is drawn
  // from -1 to 48.
  if (left == 0) left = -1;
  if (top == 0) top = -1;
  // Clamped before the shift: 300 becomes 255 and -5 becomes 0, so the value fits the top byte
  // beside the white 0x00FFFFFF.
  const uint32 a = uint32(alpha < 0 ? 0 : alpha > 255 ? 255 : alpha);
  r->SetColor(0x00FFFFFFu | a << 24, true);
  // Inside a text batch the glyphs' alpha-only texturing may be on: the
  // texture shows its own colours.
  const bool alphaTexture = r->ApplyState(PF_AlphaTexture);
  if (alphaTexture) r->Disable(PF_AlphaTexture);
  // A pair of two FLT_MAX values means "not turned", the same as a null pointer.
  const bool turned = rotation && !(rotation[0] == FLT_MAX && rotation[1] == FLT_MAX);
  if (turned) {
    // (The renderer takes the sine first.)
    const float direction[2] = {rotation[1], rotation[0]};
    r->DrawRotatedTexture(recti(left, top, right, bottom), texture, direction);
  } else {
    // Swapped edges ask for a mirrored picture, and flip reverses that choice. With left 60, right
    // 20 and no flip, the quad runs from 20 to 60 and the texture from 1 to 0; with flip the two
    // cancel out and it is drawn unmirrored.
    const bool mirrored = (right <= left) != flip;
    const float x0 = float(std::min(left, right)), x1 = float(std::max(left, right));
    r->DrawTextureRegionF(rectf(x0, float(top), x1, float(bottom)), texture,
                          mirrored ? rectf(1.0f, 0.0f, 0.0f, 1.0f) : rectf(0.0f, 0.0f, 1.0f, 1.0f), true, false);
  }
  // The state goes back on because the glyphs that follow in the same batch depend on it.
  if (alphaTexture) r->Enable(PF_AlphaTexture);
}

void CTQ7NavLayoutMgr::DrawText(const tq7PWString& text, int32 fontSize, const recti& rect, bool fit, bool bold,
                                int32 x, int32 y, int32 hAlign, int32 vAlign, uint32 colour) {
  CNavPanelDrawer* drawer = Drawer();
  CRenderer* r = drawer ? drawer->GetRenderer() : nullptr;
  TQ7_ASSERT_TEXT(r != nullptr, "renderer");
  if (!r || text.IsEmpty()) return;
  // -1 means "derive the position from the rectangle", so it cannot be used as a real coordinate.
  // hAlign 2 takes the right edge, 4 the middle and other values the left edge: a box from 100 to
  // 301 centres at 100 + (201 >> 1) = 200.
  if (x == -1)
    x = hAlign == 2 ? rect.right : hAlign == 4 ? rect.left + (std::abs(rect.right - rect.left) >> 1) : rect.left;
  // The same for the height: vAlign 16 takes the bottom, 32 the middle and other values the top.
  if (y == -1)
    y = vAlign == 16 ? rect.bottom : vAlign == 32 ? rect.top + (std::abs(rect.bottom - rect.top) >> 1) : rect.top;
  r->SetFontSize(fontSize, true);
  r->SetFontStyle(bold ? 1 : 0);
  // Fitting works on a copy, as the caller's text is const. The font size and style are set before
  // it, since the fit goes through the same renderer.
  tq7PWString shown(text);
  if (fit) FitTextWithEllipsis(r, shown, rect);
  r->SetTextAlign(hAlign, vAlign);
  r->SetColor(colour, true);
  r->SetTextPosition(float(x), float(y));
  const float k = 1;
  r->DrawText(shown.GetString(), &k, nullptr, 0, 0, false);
  // Back to the plain style, so that bold does not carry over to the next text drawn with this
  // renderer.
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
  // m_drawn notes a visible element even when there is no renderer to draw it with; m_ownDrawn
  // gets the id later, once one of the draw methods has got as far as drawing.
  m_drawn.push_back(id);
  // The draw methods called below use m_controller without testing it, so this check has to stay
  // in front of them.
  CNavPanelDrawer* drawer = m_controller ? Drawer() : nullptr;
  if (!drawer || !drawer->GetRenderer()) return;
  // Screen pixels, as the panels are drawn.
  drawer->GetRenderer()->Set2DMode(true);
  TElementRecord record;
  record.viewportWidth = viewportWidth, record.viewportHeight = viewportHeight;
  record.rect = recti(x, y, x + width, y + height);
  record.fontSize = fontSize;
  // The rules give mute and menu an icon id and set -1 for the arrows and the distance, which are
  // drawn by their own branches below.
  if (GetElementIcon(id) != -1) DrawStoredIcon(id, record);
  if (id == NavLayout::kStatusText) {
    DrawStatusText(record);
  } else if (id == NavLayout::kStatusTextBgr) {
    if (CNavPanelDrawer* drawer = Drawer())
      if (m_statusBackground.DrawStatusBackground(*drawer, record.rect, IsDarkenedElement(id)))
        m_ownDrawn.push_back(id);
  } else if (id == NavLayout::kDemoPanel) {
    DrawDemoPanel(record);
  } else if (id == NavLayout::kDirectionArrow || id == NavLayout::kAutoZoomOff) {
    DrawDirectionArrow(id, record);
  } else if (id == NavLayout::kDistanceToArrow) {
    DrawDistanceToPosition(record);
  }
}

int32 CTQ7NavLayoutMgr::DirectionAngle(double x, double y) {
  // Rounds to steps of 5 degrees: (3, 1) is 18.4 degrees, 3.69 steps, rounded to 4, so 20. Screen
  // y grows downward, so a positive angle points below the horizontal. (0, 0) gives 0.
  return NavLayoutMetrics::RoundHalfAway(std::atan2(y, x) * kDegreesPerRadian / 5.0) * 5;
}

// Both outputs count only when the result is true. Needs a non-null m_controller, which
// DrawElement has checked.
bool CTQ7NavLayoutMgr::CurrentPosition(vec2i& at, bool& fresh) {
  CNavScreenLayoutRenderer* renderer = Renderer();
  CSceneMgr* scene = renderer ? renderer->GetSceneMgr() : nullptr;
  TQ7_ASSERT_TEXT(scene != nullptr, "CStaticData::GetSceneMgr()");
  if (!scene || !scene->GetNavigationSys().HasUsablePosition()) return false;
  // Preset to an impossible point: if either coordinate still holds this value after the call,
  // there is no position.
  at = vec2i(TQ7INT_MAX, TQ7INT_MAX);
  scene->GetNavigationSys().GetCurrentPosition(&at);
  if (at.x == TQ7INT_MAX || at.y == TQ7INT_MAX) return false;
  tq7Api::ITQ7CommonUiNavigation* navigation = m_controller->GetNavigation();
  // Without a fix the position is still used; the flag merely selects the other arrow icon.
  fresh = navigation && navigation->HasGpsFix();
  return true;
}

// Turns the icon to the direction in which the element lies as seen from the vehicle, then draws
// it in the element's box. Without a map service, a renderer or a usable position nothing is
// drawn.
void CTQ7NavLayoutMgr::DrawDirectionArrow(int32 id, const TElementRecord& record) {
  CNavScreenLayoutRenderer* renderer = Renderer();
  CSceneMgr* scene = renderer ? renderer->GetSceneMgr() : nullptr;
  CNavPanelDrawer* drawer = Drawer();
  CRenderer* r = drawer ? drawer->GetRenderer() : nullptr;
  INavInstructionsScene* side = m_controller->GetScene();
  tq7Api::IMapService* ms = side ? side->GetDrawnMapService() : nullptr;
  TQ7_ASSERT_TEXT(ms != nullptr, "mapService");
  TQ7_ASSERT_TEXT(r != nullptr, "renderer");
  vec2i position;
  bool fresh = false;
  if (!scene || !r || !ms || !CurrentPosition(position, fresh)) return;
  const recti& box = record.rect;
  // Both coordinates of the centre use half the width.
  const int32 half = std::abs(box.right - box.left) >> 1;
  const double cx = box.left + half, cy = box.top + half;
  // From the vehicle toward the element: the car arrow's anchor while the
  // map follows the vehicle, else the vehicle's place on the screen.
  double vx = 0, vy = 0;
  // If neither branch below finds a screen point, the vector stays (0, 0) and the arrow gets angle
  // 0.
  int32 ax = 0, ay = 0;
  vec2i seen;
  if (ms->IsPositionLocked()) {
    if (m_controller->GetPositionScreenPoint(ms, ax, ay)) vx = cx - ax, vy = cy - ay;
  } else if (C3DCamera* camera = scene->GetCamera()) {
    if (camera->TransformToScreen(position, seen)) vx = cx - seen.x, vy = cy - seen.y;
  }
  const double length = std::sqrt(vx * vx + vy * vy);
  // The length is tested first, because an element lying exactly on the vehicle would divide by
  // zero.
  if (length > 0) vx /= length, vy /= length;
  m_nArrowAngle = DirectionAngle(vx, vy);
  // Cosine first, then sine; DrawTexture swaps them for the renderer. The values come from the
  // rounded angle, so the picture agrees with m_nArrowAngle: 20 degrees gives about 0.94 and 0.34.
  const float turn[2] = {float(std::cos(m_nArrowAngle / kDegreesPerRadian)),
                         float(std::sin(m_nArrowAngle / kDegreesPerRadian))};
  const int32 icon = id == NavLayout::kAutoZoomOff ? kAutoZoomIcon : fresh ? kDirectionIconFresh : kDirectionIconStale;
  const uint32 texture =
      GetTextureForIconId(icon, std::abs(box.right - box.left), std::abs(box.bottom - box.top), false);
  if (texture == 0xFFFFFFFFu) return;
  DrawTexture(texture, box.left, box.top, box.right, box.bottom, 255, false, turn);
  m_ownDrawn.push_back(id);
}

// Writes how far the vehicle is from the map point under its usual anchor, that is, how far the
// map has been moved away. Value and unit share a baseline, with the unit in half the font size.
void CTQ7NavLayoutMgr::DrawDistanceToPosition(const TElementRecord& record) {
  CNavScreenLayoutRenderer* renderer = Renderer();
  CSceneMgr* scene = renderer ? renderer->GetSceneMgr() : nullptr;
  CNavPanelDrawer* drawer = Drawer();
  CRenderer* r = drawer ? drawer->GetRenderer() : nullptr;
  INavInstructionsScene* side = m_controller->GetScene();
  tq7Api::IMapService* ms = side ? side->GetDrawnMapService() : nullptr;
  TQ7_ASSERT_TEXT(ms != nullptr, "mapService");
  TQ7_ASSERT_TEXT(r != nullptr, "renderer");
  vec2i position;
  bool fresh = false;
  if (!scene || !r || !ms || !CurrentPosition(position, fresh)) return;
  const recti& box = record.rect;
  const int32 bw = std::abs(box.right - box.left), bh = std::abs(box.bottom - box.top);
  // The map point under the car arrow's anchor.
  int32 ax = 0, ay = 0;
  vec2i anchor;
  C3DCamera* camera = scene->GetCamera();
  if (!camera || !m_controller->GetPositionScreenPoint(ms, ax, ay) || !camera->TransformToWorld(vec2i(ax, ay), anchor))
    return;
  tq7PWString value, unit;
  FormatDistance(renderer->Texts(), value, unit, MapMetres(anchor, position), true, true);
  // The joined text is stored before the box is tested, so it is up to date even when an empty box
  // prevents the drawing.
  m_positionDistance = value;
  m_positionDistance.Append(unit);
  if (m_positionDistance.IsEmpty() || bw == 0 || bh == 0) return;
  tq7Api::IMapServicePreferences* prefs = ms->GetPreferences();
  // Light text with a dark outline on night colours and on the world map, the reverse otherwise.
  // side needs no test here, because ms was obtained through it and is not null.
  const bool light = (prefs && prefs->GetNightColors()) || side->IsWorldMapShown();
  const uint32 colour = light ? kWhite : kBlack, outline = light ? kBlack : kWhite;
  // One point smaller until value, space and half-size unit fit the box
  // (never below size 1).
  r->SetFontStyle(1);
  int32 a = 0, b = 0, u = 0, sp = 0;
  // The trial function also writes its measurements to a, b, u and sp; the unit and space widths
  // are used again below to place the text.
  const int32 size = NavLayout::FitFontSize(record.fontSize, [&](int32 f) {
    r->SetFontSize(f, true);
    a = r->GetTextWidth(value.GetString(), -1, nullptr, false);
    b = r->GetLineHeight();
    const int32 c = r->GetFontDescent();
    r->SetFontSize(f / 2 > 0 ? f / 2 : 1, true);
    u = unit.IsEmpty() ? 0 : r->GetTextWidth(unit.GetString(), -1, nullptr, false);
    sp = r->GetTextWidth(u" ", -1, nullptr, false);
    return c + b < bh && a + u + sp < bw;
  });
  r->SetFontSize(size, true);
  a = r->GetTextWidth(value.GetString(), -1, nullptr, false);
  b = r->GetLineHeight();
  // Centres value, space and unit as one group: widths 60, 5 and 20 in a box of 120 start 17
  // pixels from its left. With bottom alignment, a line of 20 in a height of 40 ends at 30 and so
  // occupies 10 to 30.
  const float left = float(box.left + ((bw - (a + u + sp)) >> 1)), baseline = float(box.top + ((bh + b) >> 1));
  const float k = 1;
  r->SetTextAlign(1, 16);
  r->SetColor(colour, true);
  r->SetTextPosition(left, baseline);
  r->DrawText(value.GetString(), &k, nullptr, 2, outline, false);
  if (!unit.IsEmpty()) {
    r->SetFontSize(size / 2 > 0 ? size / 2 : 1, true);
    r->SetTextPosition(left + float(a + sp), baseline);
    r->DrawText(unit.GetString(), &k, nullptr, 2, outline, false);
  }
  r->SetFontStyle(0);
  m_ownDrawn.push_back(NavLayout::kDistanceToArrow);
}

bool CTQ7NavLayoutMgr::DrawBubbleBackground(const recti& bubble, const recti& iconSegment,
                                            const std::vector<const CBubbleItem*>& rows, int32 selected,
                                            int32 anchorX, bool noTail) {
  CNavPanelDrawer* drawer = Drawer();
  if (!drawer || !drawer->GetRenderer()) return false;
  const recti& view = drawer->GetRenderer()->GetViewportRect();
  // The bubble rows are turned into the background renderer's own row type, in the same order, so
  // that selected should still point at the same row.
  std::vector<BackgroundRenderer::TRow> pieces;
  for (const CBubbleItem* item : rows) pieces.push_back(BackgroundRenderer::TRow::Of(item));
  m_statusBackground.DrawBubbleBackground(*drawer, bubble, iconSegment, pieces, selected, anchorX, noTail,
                                          NavLayoutMetrics::LayoutScale(view.Width(), view.Height()));
  return true;
}

void CTQ7NavLayoutMgr::DrawStoredIcon(int32 id, const TElementRecord& record) {
  // A copy, since mute and menu are moved away from the place in the record.
  recti r = record.rect;
  int32 w = r.right - r.left, h = r.bottom - r.top;
  const int32 rh = std::abs(r.bottom - r.top);
  if (id == NavLayout::kMute) {
    if (CNavScreenLayoutRenderer* renderer = Renderer()) {
      // Mute hangs below the renderer's anchor by twice its left margin and keeps its height:
      // anchor 100, left 10 and height 48 give 120 to 168. Without a renderer the record's place
      // is kept.
      r.top = renderer->GetMuteIconAnchor() + 2 * r.left;
      r.bottom = r.top + rh;
    }
  } else if (id == NavLayout::kMenu) {
    // The menu is centred vertically in the viewport: a height of 100 in 800 gives 350 to 450.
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
  // The plain style is set before measuring, because DrawTextInRect draws in it below and bold
  // widths would differ.
  r->SetFontStyle(0);
  // One point smaller until the text is narrower than its rectangle, never
  // below size 1.
  TElementRecord fitted = record;
  fitted.fontSize = NavLayout::FitFontSize(record.fontSize, [&](int32 size) {
    r->SetFontSize(size, true);
    // Strictly narrower: in a box of 200 a text of 199 fits and one of 200 does not.
    return r->GetTextWidth(text.GetString(), -1, nullptr, false) < boxWidth;
  });
  m_nStatusFontSize = fitted.fontSize;
  // Centred both ways. Fitting stays on for a text that is too wide even at the smallest size.
  DrawTextInRect(text, fitted, true, false, 4, 32);
  m_ownDrawn.push_back(NavLayout::kStatusText);
}

void CTQ7NavLayoutMgr::RedrawDemoPanel() {
  // Cleared before the redraw is requested, so the next frame can set the timer again while the
  // fade goes on.
  m_bDemoRedrawPending = false;
  if (m_controller) m_controller->RequestRedraw();
}

void CTQ7NavLayoutMgr::DrawDemoPanel(const TElementRecord& record) {
  const int32 W = record.viewportWidth;
  const recti& r = record.rect;
  // Centres the element's width in the viewport, then cuts it to the element's own edges. With W =
  // 800 and a box from 100 to 500 this gives 200 to 600, cut to 200 to 500.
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
  // A narrower text shrinks the box to its own width, still centred. A wider one extends it past
  // the text by the excess: W 800, text 400 and box 300 give 150 to 650. Equal widths leave it
  // alone.
  if (tw < bw) {
    left = (W - tw) >> 1, right = (tw + W) >> 1;
  } else if (tw > bw) {
    left = ((W - tw) - (tw - bw)) >> 1, right = (tw + W + (tw - bw)) >> 1;
  }
  // Keeps 4 pixels free at both sides of the viewport; a text cut short by this gets its ellipsis
  // below.
  if (left < 4) left = 4;
  if (right > W - 4) right = W - 4;
  INavInstructionsScene* scene = m_controller->GetScene();
  // While the panel fades over a map that does not follow the vehicle (and
  // so would not draw again by itself), the next frame is asked for 40 ms on.
  if (scene && m_rules.UpdateDemoPanelAlpha(scene->NowMs()) && !IsFollowingPosition() && !m_bDemoRedrawPending) {
    m_bDemoRedrawPending = true;
    tq7PEmulTimer::CallLater(kDemoRedrawMs, tq7std::procedure<void>(this, &CTQ7NavLayoutMgr::RedrawDemoPanel));
  }
  const int32 alpha = m_rules.GetDemoPanelAlpha();
  const recti box(left, r.top, right, r.bottom);
  m_demoBox = box;
  // The black plate under the text, untextured.
  const bool texture = renderer->IsEnabled(PF_Texture), alphaTexture = renderer->IsEnabled(PF_AlphaTexture);
  // Just the states found switched on are turned off and then restored, so the text batch goes on
  // as it was.
  if (texture) renderer->Disable(PF_Texture);
  if (alphaTexture) renderer->Disable(PF_AlphaTexture);
  renderer->SetColor(uint32(alpha) << 24, true);
  // The plate reaches 2 pixels beyond the text box on the left and right.
  renderer->FillRect(recti(left - 2, r.top, right + 2, r.bottom));
  if (texture) renderer->Enable(PF_Texture);
  if (alphaTexture) renderer->Enable(PF_AlphaTexture);
  tq7PWString shown(text);
  renderer->SetFontSize(record.fontSize, true);
  FitTextWithEllipsis(renderer, shown, box);
  // The text is already fitted, so fit is false. It carries the same alpha as the plate, and both
  // fade together.
  DrawText(shown, record.fontSize, box, false, false, -1, -1, 4, 32, 0x00FFFFFFu | uint32(alpha) << 24);
  m_ownDrawn.push_back(NavLayout::kDemoPanel);
}

}  // namespace tq7CommonUi
