/*
 * Feeds the navigation screen's guidance panel with the facts, texts and pictures of the current
 * instruction. Draw binds the renderer through Prepare, resolves the instruction, gathers the
 * facts in m_facts and then has the panel draw either the navigation layout or a list of step
 * cards. The panel gets this object as its picture source, and the picture methods build turn,
 * signpost, shield and lane textures that they reuse while their content stays the same. Route
 * descriptions go through a second panel, so they do not disturb the state of the main one.
 * Textures and panels are bound to one renderer: when the scene's renderer changes, Prepare drops
 * them without deleting and builds new ones. The lane pictures rely on AddPictureFacts having
 * copied the instruction's lanes first.
 */
#include "Engine/TQ7CommonUi/NavScreenLayoutRenderer.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "Engine/ApiImpl/Routes.h"
#include "Engine/TQ7CommonUi/RouteLinkChecks.h"
#include "Engine/Graphics/EngineRendererGL.h"
#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/Managers/LabelMgr.h"
#include "Engine/Managers/LayerMgr.h"
#include "Engine/Managers/SceneMgr.h"
#include "Engine/JSR293/MapService.h"
#include "Engine/JSR293/NavigationService.h"
#include "Engine/Navigation/NavigationInfo.h"
#include "Engine/Navigation/MapServiceStyle.h"
#include "Icon/IconHandles.h"
#include "Engine/StringRes/CommonUiAccessors.h"
#include "Engine/TQ7CommonUi/NavGuidancePanel.h"
#include "Engine/TQ7CommonUi/NavLayoutMgr.h"
#include "Engine/TQ7CommonUi/NavPanelDrawer.h"
#include "Platform/Startup/StaticData.h"
#include "Platform/Timers.h"
#include "SearchSys/inc/Routing/PRRouting.h"

namespace {

// The interface strings and the unit system of the scene, for a product
// without the common UI's utility (which sets the process's text source).
class SceneTexts : public IUITextSource {
 public:
  explicit SceneTexts(CSceneMgr* scene) : m_scene(scene) {}
  tq7PWString GetUIString(int32 id) override {
    // A missing scene, a negative id or an unknown string gives an empty text rather than a null
    // pointer.
    const wchar* text = m_scene && id >= 0 ? m_scene->GetUIString(uint32(id)) : nullptr;
    return text ? tq7PWString(text) : tq7PWString();
  }
  int32 GetUnitSystem() override { return GetDistanceUnitSetting(); }

 private:
  CSceneMgr* m_scene;
};

int64 NowMs() { return int64(tq7PEmulTimer::Now() / 1000); }

// A square 32-bit picture (bytes blue, green, red, alpha) the junction icon
// draws into.
class PictureBitmap : public tq7Api::IBitmap {
 public:
  // The bytes start at zero, so parts the icon does not paint stay fully transparent.
  explicit PictureBitmap(int32 side) : m_side(side), m_bytes(size_t(side) * size_t(side) * 4, 0) {}
  int32 GetWidth() const override { return m_side; }
  int32 GetHeight() const override { return m_side; }
  int32 GetFormat() const override { return 2; }
  int32 GetRowLength() const override { return m_side * 4; }
  void* GetBits() override { return m_bytes.data(); }
  // The texels in the renderer's byte order (red, green, blue, alpha).
  std::vector<uint8> Texels() const {
    // Swaps a copy, so the bitmap itself keeps the blue-first order it was drawn in.
    std::vector<uint8> out(m_bytes);
    for (size_t i = 0; i + 3 < out.size(); i += 4) std::swap(out[i], out[i + 2]);
    return out;
  }

 private:
  int32 m_side;
  std::vector<uint8> m_bytes;
};

}  // namespace

CNavScreenLayoutRenderer::CNavScreenLayoutRenderer(CSceneMgr* scene) : m_pSceneMgr(scene) {
  // The icon gets the address of m_lanes once. AddPictureFacts later assigns new lanes into that
  // same object and tells the icon through the signature.
  m_laneIcon.SetLanes(&m_lanes);
}

CNavScreenLayoutRenderer::~CNavScreenLayoutRenderer() {
  // The textures go with the renderer that made them while it is still the
  // scene's; otherwise they went with their context.
  const bool alive = m_pEngineRenderer && CStaticData::Exists() && CStaticData::GetSceneMgr() == m_pSceneMgr &&
                     m_pSceneMgr && m_pSceneMgr->GetRenderer() == m_pEngineRenderer;
  ReleaseGraphics(!alive);
}

// Clears the remembered id and side in either case; the texture itself is deleted only while its
// context still exists.
void CNavScreenLayoutRenderer::DropTurnTexture(bool contextLost) {
  if (m_nTurnTexture != 0xFFFFFFFFu && !contextLost && m_pRenderer) m_pRenderer->DeleteTexture(m_nTurnTexture);
  m_nTurnTexture = 0xFFFFFFFFu;
  m_nTurnSide = 0;
}

// Returns the junction picture as a square texture of the smaller of w and h, or 0xFFFFFFFF when
// there is no valid junction, no icon service or a side of 2 or less. One texture is kept, and it
// is replaced when the geometry, side or colours differ.
uint32 CNavScreenLayoutRenderer::GetTurnTexture(int32 w, int32 h) {
  CNavigationInfo* info = Instruction();
  if (!info || !m_pRenderer) return 0xFFFFFFFFu;
  const CTurnAGIcon& junction = info->GetJunctionIcon();
  const CAbstractGeometry* geometry = junction.GetGeometry();
  if (!junction.IsValid() || !geometry || junction.GetTemplate() <= 0) return 0xFFFFFFFFu;
  const int32 side = std::min(w, h);
  tq7Api::Icon::Service* icons = tq7Api::Icon::InstalledService();
  if (side <= 2 || !icons) return 0xFFFFFFFFu;
  // The colours the picture takes: the map service's own or those of day
  // or night.
  const TMapServiceStyle& style = CurrentMapServiceStyle();
  // The first entry is the day or night flag and the other four stay 0 unless the style brings its
  // own colours, so a switch between day and night also renews the texture.
  uint32 colours[5] = {style.night ? 1u : 0u, 0, 0, 0, 0};
  if (style.hasJunctionColours)
    for (int i = 0; i < 4; ++i) colours[i + 1] = style.junctionColours[i];
  // The same turn at the same size in the same colours keeps its texture.
  if (m_nTurnTexture != 0xFFFFFFFFu && side == m_nTurnSide && std::equal(colours, colours + 5, m_turnColours) &&
      m_turnGeometry.IsEqual(*geometry))
    return m_nTurnTexture;
  DropTurnTexture(false);
  // The geometry is copied because the next call compares against it, when the instruction may
  // already hold another turn.
  m_turnGeometry.CopyFrom(*geometry);
  m_turnIcon.SetGeometry(&m_turnGeometry);
  m_turnIcon.SetIconService(icons);
  PictureBitmap picture(side);
  // After a failed render no texture is remembered, so the next call tries again.
  if (m_turnIcon.Render(picture, true) != 0) return 0xFFFFFFFFu;
  const std::vector<uint8> texels = picture.Texels();
  CRenderer::TTextureParam p;
  p.width = side;
  p.height = side;
  m_nTurnTexture = m_pRenderer->LoadTexture(p, texels.data(), ETO_Engine);
  if (m_nTurnTexture == 0xFFFFFFFFu) return m_nTurnTexture;
  m_nTurnSide = side;
  std::copy(colours, colours + 5, m_turnColours);
  return m_nTurnTexture;
}

// Dereferences the renderer without a test, so each caller must have checked m_pRenderer first.
ITextureAtlasHost* CNavScreenLayoutRenderer::PictureHost() { return m_pRenderer->GetAtlasHost(); }

// Fills out only on success. The image object is created once and keeps reading m_signpost, which
// is refreshed whenever the instruction's signature changes.
bool CNavScreenLayoutRenderer::GetSignpostPicture(int32 w, int32 h, int32 rows, TNavPicture& out) {
  CNavigationInfo* info = Instruction();
  tq7Api::Icon::Service* icons = tq7Api::Icon::InstalledService();
  tq7PFontRenderer* fonts = m_pEngineRenderer ? m_pEngineRenderer->GetTextFontRenderer() : nullptr;
  if (!info || !info->HasSignpost() || !icons || !fonts || !m_pRenderer || w <= 0 || h <= 0) return false;
  if (!m_pSignpostImage || info->GetSignpost().GetSignature() != m_nSignpostStamp) {
    m_signpost.CopyFrom(info->GetSignpost());
    m_signpost.ComputeSignature();
    m_nSignpostStamp = info->GetSignpost().GetSignature();
  }
  if (!m_pSignpostImage) {
    m_pSignpostImage.reset(new CSignpostIcon());
    m_pSignpostImage->SetDetails(&m_signpost);
  }
  const float ppmm = m_pRenderer->GetPixelsPerMm();
  CLabelMgr* labels = m_pSceneMgr->GetLabelMgr();
  m_pSignpostImage->SetIconService(icons);
  m_pSignpostImage->SetFonts(fonts, labels ? labels->GetDpi() : 160u);
  // Text heights are given in millimetres and cut to whole pixels: at 10 pixels per millimetre
  // they are 25 and 20.
  m_pSignpostImage->SetTextHeights(uint32(ppmm * 2.5f), uint32(ppmm * 2.0f), uint8(rows));
  m_pSignpostImage->SetFrame(14, true, false);
  tq7Api::TRect rect;
  rect.right = w, rect.bottom = h;
  const int32 id = m_pSignpostImage->MakeTexture(*PictureHost(), rect);
  if (id == -1) return false;
  const tq7Api::TSize laid = m_pSignpostImage->GetLaidOutSize(), texture = m_pSignpostImage->GetSize();
  if (laid.width <= 0 || texture.width <= 0 || texture.height <= 0) return false;
  out.texture = uint32(id);
  out.width = laid.width, out.height = laid.height;
  // The scale is the share of the texture that the laid-out picture occupies, since the texture
  // may be larger. A picture 200 wide in a texture 256 wide gives 0.78125.
  out.scaleX = float(laid.width) / float(texture.width), out.scaleY = float(laid.height) / float(texture.height);
  return true;
}

// Works like the signpost picture, but the shield details are set again from the road numbers and
// the country on each call.
bool CNavScreenLayoutRenderer::GetRoadShieldPicture(int32 w, int32 h, TNavPicture& out) {
  CNavigationInfo* info = Instruction();
  tq7Api::Icon::Service* icons = tq7Api::Icon::InstalledService();
  tq7PFontRenderer* fonts = m_pEngineRenderer ? m_pEngineRenderer->GetTextFontRenderer() : nullptr;
  if (!info || info->GetCurrentRoadNumbers().Count() == 0 || !icons || !fonts || !m_pRenderer || w <= 0 || h <= 0)
    return false;
  // The shields of the current road's numbers (the picture keeps its texture
  // while their signature stays).
  m_shields.SetFromRoadNumbers(info->GetCurrentRoadNumbers(), info->currentCountry);
  if (!m_pShieldImage) {
    m_pShieldImage.reset(new CSignpostIcon());
    m_pShieldImage->SetDetails(&m_shields);
  }
  CLabelMgr* labels = m_pSceneMgr->GetLabelMgr();
  m_pShieldImage->SetIconService(icons);
  m_pShieldImage->SetFonts(fonts, labels ? labels->GetDpi() : 160u);
  // One row of shields whose numbers take half the box's height.
  m_pShieldImage->SetTextHeights(uint32(std::max(1, h / 2)), 0, 1);
  m_pShieldImage->SetFrame(0, false, true);
  tq7Api::TRect rect;
  rect.right = w, rect.bottom = h;
  const int32 id = m_pShieldImage->MakeTexture(*PictureHost(), rect);
  if (id == -1) return false;
  const tq7Api::TSize laid = m_pShieldImage->GetLaidOutSize(), texture = m_pShieldImage->GetSize();
  if (laid.width <= 0 || texture.width <= 0 || texture.height <= 0) return false;
  out.texture = uint32(id);
  out.width = laid.width, out.height = laid.height;
  out.scaleX = float(laid.width) / float(texture.width), out.scaleY = float(laid.height) / float(texture.height);
  return true;
}

bool CNavScreenLayoutRenderer::GetLanesPicture(int32 w, int32 h, TNavPicture& out) {
  CNavigationInfo* info = Instruction();
  tq7Api::Icon::Service* icons = tq7Api::Icon::InstalledService();
  // Both the instruction and the copied m_lanes must have lanes; the copy is empty until
  // AddPictureFacts has run.
  if (!info || !info->HasLanes() || m_lanes.m_arrItems.size() == 0 || !icons || !m_pRenderer || w <= 0 || h <= 0)
    return false;
  // The lanes last taken (the lane icon's copy) as one row of arrows.
  if (!m_pLanesImage) m_pLanesImage.reset(new CSignpostIcon());
  // The lanes pointer is the same on every call, so the signature is what distinguishes one set of
  // lanes from the next.
  m_pLanesImage->SetLanes(&m_lanes, m_laneIcon.GetLanesSignature());
  m_pLanesImage->SetIconService(icons);
  tq7Api::TRect rect;
  rect.right = w, rect.bottom = h;
  const int32 id = m_pLanesImage->MakeTexture(*PictureHost(), rect);
  if (id == -1) return false;
  const tq7Api::TSize laid = m_pLanesImage->GetLaidOutSize();
  if (laid.width <= 0 || laid.height <= 0) return false;
  out.texture = uint32(id);
  out.width = laid.width, out.height = laid.height;
  out.scaleX = m_pLanesImage->GetTextureScale()[0], out.scaleY = m_pLanesImage->GetTextureScale()[1];
  return true;
}

// Reports the requested w and h as the picture's size, where the other pictures report the size
// their layout came to.
bool CNavScreenLayoutRenderer::MakeLaneIconPicture(int32 w, int32 h, TNavPicture& out) {
  if (!m_pRenderer || !m_laneIcon.IsValid()) return false;
  tq7Api::TRect rect;
  rect.right = w, rect.bottom = h;
  const int32 id = m_laneIcon.MakeTexture(*PictureHost(), rect);
  if (id == -1) return false;
  out.texture = uint32(id);
  out.width = w, out.height = h;
  out.scaleX = m_laneIcon.GetTextureScale()[0], out.scaleY = m_laneIcon.GetTextureScale()[1];
  return true;
}

// Completes the facts with what the pictures and the traffic box need. It must run before the
// panel draws, because it also brings m_lanes and the lane icon up to date.
void CNavScreenLayoutRenderer::AddPictureFacts(CNavigationInfo& info, TGuidanceFacts& f) {
  // The signpost within 1000 m of its turn.
  f.signpost = info.HasSignpost() && info.GetDistanceToNextTurn() <= 1000.0;
  f.signpostIdentity = info.GetSignpost().GetSignature();
  // The lane icon of the lanes last taken; its identity their signature.
  f.laneIcon = info.HasLanes();
  if (f.laneIcon) {
    // Lanes are copied when their signature changes, or when the copy is still empty and an equal
    // signature would otherwise hide that.
    if (info.GetLanesSignature() != m_laneIcon.GetLanesSignature() || m_lanes.m_arrItems.size() == 0) {
      m_lanes = info.GetLanes();
      m_laneIcon.SetLanesSignature(info.GetLanesSignature());
    }
    m_laneIcon.SetIconService(tq7Api::Icon::InstalledService());
    const tq7Api::TSize size = m_laneIcon.GetSize();
    f.laneIconIdentity = int64(info.GetLanesSignature());
    f.laneIconWidth = size.width, f.laneIconHeight = size.height;
  }
  // The same lanes as a row of arrows over the street lines.
  f.lanesImage = f.laneIcon;
  f.lanesImageIdentity = f.laneIconIdentity;
  f.roadShield = info.GetCurrentRoadNumbers().Count() > 0;
  // The traffic box of the first traffic event not yet passed.
  f.trafficBox = HasTrafficItemAhead();
  if (!f.trafficBox) return;
  // The index is in range here, because HasTrafficItemAhead has checked it against the item list.
  const TStepItem& event = m_itemModel[size_t(m_nFirstTrafficItem)];
  const double r = GetDistanceToDestination();
  if (event.kind == 2) {
    f.trafficIcon = event.icon;
    const double d = TrafficEventDistance(r, event);
    // Metres are rounded to the nearest whole number and events behind the vehicle show 0: 349.6
    // becomes 350 and -20 becomes 0.
    FormatDistance(Texts(), f.trafficValue, f.trafficUnit, d > 0 ? uint32(d + 0.5) : 0u, true, true);
    f.trafficReached = IsTrafficItemReached();
  }
  tq7Api::ITQ7CommonUiNavigation* navigation =
      CNavInstructionsRenderer::HasInstance() ? CNavInstructionsRenderer::GetInstance()->GetNavigation() : nullptr;
  TQ7_ASSERT_TEXT(navigation != nullptr, "navigation");
  int32 delay = 0;
  f.trafficOwnRoute = navigation && navigation->GetRouteTotals(nullptr, nullptr, &delay, nullptr) == 1;
  // Whole minutes, halves up; a blocked road (-1) adds nothing.
  f.trafficDelayMinutes = f.trafficOwnRoute && delay > 0 ? (delay + 30) / 60 : 0;
}

// Holds only in the navigation layout, so the step-by-step cards get no traffic box. It also
// guarantees a valid m_nFirstTrafficItem to callers that index the list.
bool CNavScreenLayoutRenderer::HasTrafficItemAhead() {
  if (m_nCurrentLayout != CNavGuidancePanel::eLTNavigation || !m_bHasItemModel || m_nFirstTrafficItem < 0 ||
      m_nFirstTrafficItem >= int32(m_itemModel.size()))
    return false;
  return IsAnyTrafficItemAhead(&m_itemModel, GetDistanceToDestination());
}

bool CNavScreenLayoutRenderer::IsTrafficItemReached() {
  // The leading :: is needed: without it the name would resolve to this member function instead of
  // the free function.
  return ::IsTrafficItemReached(m_bHasItemModel ? &m_itemModel : nullptr, m_nFirstTrafficItem,
                                GetDistanceToDestination());
}

// Prefers the instruction's remaining distance. If that is missing or not positive, the total
// length of the route stands in, and 0 is returned when neither is known.
double CNavScreenLayoutRenderer::GetDistanceToDestination() {
  CNavigationInfo* info = Instruction();
  if (info && info->GetDistanceToDestination() > 0) return info->GetDistanceToDestination();
  tq7Api::ITQ7CommonUiNavigation* navigation =
      CNavInstructionsRenderer::HasInstance() ? CNavInstructionsRenderer::GetInstance()->GetNavigation() : nullptr;
  int32 length = 0;
  if (navigation && navigation->GetRouteTotals(&length, nullptr, nullptr, nullptr) == 1 && length > 0) return length;
  return 0;
}

// Picks the text by priority: the destination for the turn kinds tested below, then the signpost
// text, then the next street. An empty destination or signpost text falls through to the next
// choice.
tq7PWString CNavScreenLayoutRenderer::GetNextStreetText() {
  CNavigationInfo* info = Instruction();
  if (!info) return tq7PWString();
  const CTurnDetails& turn = info->GetTurn(CNavigationInfo::kNextTurn);
  if (turn.GetCategory() == 2 && (turn.GetKind() == 1 || turn.GetKind() == 2)) {
    const tq7PWString& destination = info->GetDestinationText(false);
    if (!destination.IsEmpty()) return destination;
  }
  if (info->HasSignpost() && !info->signpostText.IsEmpty()) return info->signpostText;
  return info->GetNextStreet();
}

// Gives 0 by 0 until Prepare has created the strip panel.
void CNavScreenLayoutRenderer::GetRouteStripSize(const TRouteStripTexts& texts, int32& width, int32& height) {
  width = height = 0;
  if (!m_stripPanel) return;
  m_stripPanel->SetLayout(CNavGuidancePanel::eLTRouteDescription, 0);
  m_stripPanel->GetRouteDescriptionSize(texts, width, height);
}

// Collects the texts of one route into m_routeDescription and also updates the current item and
// the separate time, distance and delay members. Returns false, changing nothing, outside the
// route description layout or without a navigation control.
bool CNavScreenLayoutRenderer::LayoutRouteDescription(const tq7Api::IRoute* route) {
  if (m_nCurrentLayout != CNavGuidancePanel::eLTRouteDescription) return false;
  tq7Api::ITQ7CommonUiNavigation* navigation =
      CNavInstructionsRenderer::HasInstance() ? CNavInstructionsRenderer::GetInstance()->GetNavigation() : nullptr;
  TQ7_ASSERT_TEXT(navigation != nullptr, "navigation");
  if (!navigation) return false;
  // The route's place in the navigation control's list.
  const tq7ApiImpl::CRouteImpl* own = dynamic_cast<const tq7ApiImpl::CRouteImpl*>(route);
  // A route that is null, of another class or not in the list leaves m_nCurrentItem as it was, and
  // the values below are then those of that item.
  for (int32 i = 0; own && i < navigation->GetRouteCount(); ++i)
    if (navigation->GetRouteId(i) == int32(own->GetRouteId())) {
      m_nCurrentItem = i;
      break;
    }
  int32 seconds = 0, metres = 0, delay = 0;
  navigation->GetRouteValues(m_nCurrentItem, seconds, metres, delay);
  const int32 active = navigation->GetCurrentRouteIndex();
  // Differences to the active route are wanted only in a non-zero variant and while some route is
  // active.
  const bool comparison = m_nLayoutVariant != 0 && active >= 0;
  int32 dt = 0, dd = 0;
  if (comparison && active != m_nCurrentItem) {
    int32 s = 0, m = 0, d = 0;
    navigation->GetRouteValues(active, s, m, d);
    // The differences are this route minus the active one, so 1500 seconds against 1200 give +300,
    // a slower route. For the active route itself both stay 0.
    dt = seconds - s, dd = metres - m;
  }
  // Negative totals are raised to 0 before the conversion, since as unsigned values they would
  // become huge.
  TRouteStripTexts t = RouteStripTexts(Texts(), uint32(std::max(0, seconds)), uint32(std::max(0, metres)),
                                       RoundedMinutes(delay), comparison, active == m_nCurrentItem, dt, dd);
  int32 ownDelay = 0;
  t.hasTraffic = navigation->GetRouteTotals(nullptr, nullptr, &ownDelay, nullptr) == 1;
  t.mark1 = tq7CommonUi::RoutePassesRoadClass9Or10(own);
  t.mark2 = tq7CommonUi::RouteHasLinkFlagged10(own);
  m_strTimeValue = t.timeValue, m_strTimeUnit = t.timeUnit;
  m_strDistanceValue = t.distanceValue, m_strDistanceUnit = t.distanceUnit;
  m_nTrafficDelayMinutes = t.trafficDelayMinutes;
  m_routeDescription = t;
  return true;
}

void CNavScreenLayoutRenderer::GetRouteDescriptionSize(const tq7Api::IRoute* route, int32& width, int32& height) {
  // If the renderer is not ready, width and height keep the caller's values; when just the route
  // layout fails they are set to 0.
  if (!Prepare()) return;
  width = height = 0;
  if (!LayoutRouteDescription(route)) return;
  GetRouteStripSize(m_routeDescription, width, height);
}

void CNavScreenLayoutRenderer::DrawRouteDescription(const tq7Api::IRoute* route, int32 x, int32 y) {
  TQ7_ASSERT_TEXT(m_nCurrentLayout == CNavGuidancePanel::eLTRouteDescription,
                  "m_nCurrentLayout == eLTRouteDescription");
  // Prepare comes first because it creates the strip panel and sets the renderer used below.
  if (!Prepare() || !LayoutRouteDescription(route) || !m_stripPanel) return;
  m_stripPanel->SetLayout(CNavGuidancePanel::eLTRouteDescription, 0);
  // The host draws between frames: the renderer's screen coordinates first.
  m_pRenderer->Set2DMode(true);
  // The night flag is the one found by the last Draw, as no new facts are gathered here.
  m_stripPanel->DrawRouteDescription(m_routeDescription, x, y, m_facts.night);
}

// Releases the signpost, shield and lanes pictures and the textures held by the panel. The next
// request creates the picture objects anew.
void CNavScreenLayoutRenderer::DropPictures(bool contextLost) {
  for (std::unique_ptr<CSignpostIcon>* image : {&m_pSignpostImage, &m_pShieldImage, &m_pLanesImage}) {
    // Without its context a picture forgets its texture instead of deleting it.
    if (*image && contextLost) (*image)->ResetGLResources();
    image->reset();
  }
  if (m_panel) m_panel->ReleaseTextures(contextLost);
}

// The order matters: textures are dropped while the renderer and the panel still exist, then both
// panels go before the drawer whose pointer they were given. The drawer's destructor deletes its
// cached textures, so after a lost context the cache is emptied first.
void CNavScreenLayoutRenderer::ReleaseGraphics(bool contextLost) {
  DropTurnTexture(contextLost);
  DropPictures(contextLost);
  if (m_drawer && contextLost) m_drawer->Forget();
  m_stripPanel.reset();
  m_panel.reset();
  m_drawer.reset();
  m_pRenderer = nullptr;
  m_pEngineRenderer = nullptr;
}

void CNavScreenLayoutRenderer::SetLayout(int32 layout, int32 variant) {
  if (layout == m_nCurrentLayout && variant == m_nLayoutVariant) return;
  m_nCurrentLayout = layout;
  // The step-by-step layout has no variants and is stored with 0, whatever was passed.
  m_nLayoutVariant = layout == CNavGuidancePanel::eLTStepByStep ? 0 : variant;
  // A drag offset survives only a change that ends in the step-by-step layout.
  if (layout != CNavGuidancePanel::eLTStepByStep) m_nDragOffset = 0;
  // If the panel does not exist yet, Prepare hands it the layout when creating it.
  if (m_panel) m_panel->SetLayout(layout, m_nLayoutVariant);
}

// Outside the three panel layouts the offset is forced to 0, so a drag cannot carry over into a
// layout without a panel.
void CNavScreenLayoutRenderer::SetDragOffset(int32 offset) {
  const bool panelLayout = m_nCurrentLayout == CNavGuidancePanel::eLTNavigation ||
                           m_nCurrentLayout == CNavGuidancePanel::eLTStepByStep ||
                           m_nCurrentLayout == CNavGuidancePanel::eLTRouteDescription;
  m_nDragOffset = panelLayout ? offset : 0;
}

// Must succeed before anything uses m_pRenderer or the panels. It follows a change of the scene's
// renderer, creates the panels on first use and passes them the current viewport size and
// resolution each time.
bool CNavScreenLayoutRenderer::Prepare() {
  IEngineRenderer* engine = m_pSceneMgr ? m_pSceneMgr->GetRenderer() : nullptr;
  if (engine != m_pEngineRenderer) {
    // A new renderer: the old one's textures are not this one's.
    DropTurnTexture(true);
    DropPictures(true);
    if (m_drawer) m_drawer->Forget();
    m_stripPanel.reset();
    m_panel.reset();
    m_drawer.reset();
    m_pEngineRenderer = engine;
    // Drawing needs the GL renderer. With another kind m_pRenderer stays null, and this method
    // returns false until the scene's renderer changes.
    auto* gl = dynamic_cast<CEngineRendererGL*>(engine);
    m_pRenderer = gl ? &gl->GL() : nullptr;
  }
  if (!m_pRenderer) return false;
  if (!m_panel) {
    m_drawer.reset(new CNavPanelDrawer(m_pRenderer, m_pSceneMgr));
    m_panel.reset(new CNavGuidancePanel(m_pRenderer, m_drawer.get()));
    m_panel->SetLayout(m_nCurrentLayout, m_nLayoutVariant);
    m_panel->SetPictures(this);
    // The strip panel shares the drawer, and with it the texture cache, but gets no picture
    // source.
    m_stripPanel.reset(new CNavGuidancePanel(m_pRenderer, m_drawer.get()));
  }
  const recti& view = m_pRenderer->GetViewportRect();
  CLabelMgr* labels = m_pSceneMgr->GetLabelMgr();
  m_panel->SetScreen(view.Width(), view.Height(), labels ? int32(labels->GetDpi()) : 0);
  m_stripPanel->SetScreen(view.Width(), view.Height(), labels ? int32(labels->GetDpi()) : 0);
  m_panel->SetTopInset(0);
  m_panel->SetVariant(m_nLayoutVariant);
  return true;
}

// Resolves the instruction to its concrete class, or null when it is of another implementation.
// The scene's own object is compared first, which spares the dynamic cast in that case.
CNavigationInfo* CNavScreenLayoutRenderer::Instruction() {
  if (!m_pUiNavInfo || !m_pSceneMgr) return nullptr;
  CNavigationInfo* own = m_pSceneMgr->GetNavigationSys().GetNavigationInfo();
  if (own && static_cast<tq7Api::INavigationInstruction*>(own) == m_pUiNavInfo) return own;
  return dynamic_cast<CNavigationInfo*>(m_pUiNavInfo);
}

IUITextSource* CNavScreenLayoutRenderer::Texts() {
  // The process-wide source is looked up on each call, so one installed later takes over from the
  // scene's own texts.
  if (IUITextSource* process = GetUITextSource()) return process;
  if (!m_sceneTexts) m_sceneTexts.reset(new SceneTexts(m_pSceneMgr));
  return m_sceneTexts.get();
}

// Moves the map's compass area to the given device rectangle. An empty rectangle is ignored, so
// the previous area stays.
void CNavScreenLayoutRenderer::PlaceMapElement(const recti& rect) {
  CMapService* ms = m_pSceneMgr ? m_pSceneMgr->GetCurrentMapService() : nullptr;
  if (!ms || rect.right <= rect.left || rect.bottom <= rect.top) return;
  const int32 device[4] = {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
  const tq7Api::TScreenRect wanted = ms->FromDeviceRect(device);
  tq7Api::IMapServicePreferences* prefs = ms->GetPreferences();
  // The preference is written only when the area differs, which keeps a per-frame call from
  // setting the same value again.
  if (!prefs || prefs->GetScreenElementArea(CMapService::kCompass) == wanted) return;
  prefs->SetScreenElementArea(CMapService::kCompass, wanted);
}

bool CNavScreenLayoutRenderer::DrawEmptyLayout() {
  // Outside the panel layouts only the control square is laid out, again
  // when the screen changed.
  if (!Prepare()) return true;
  const recti& view = m_pRenderer->GetViewportRect();
  if (view.Width() == m_nEmptyWidth && view.Height() == m_nEmptyHeight) return true;
  // The size is remembered only after a successful layout, so a failed one is tried again on the
  // next call.
  if (!m_panel->LayoutEmpty()) return true;
  m_nEmptyWidth = view.Width(), m_nEmptyHeight = view.Height();
  PlaceMapElement(m_panel->GetElement(21));
  return true;
}

// Returns where the map ends above the bottom elements. Normally that is y less the panel's bottom
// row. In the status style it is y less the bottom of the status text background, so 800 with a
// bottom of 60 gives 740. Next to another view in augmented mode the full y is returned.
int32 CNavScreenLayoutRenderer::GetMapBottom(int32 y) {
  const int32 bottomRow = m_panel ? m_panel->GetBottomRowHeight() : 0;
  if (!CNavInstructionsRenderer::HasInstance()) return y - bottomRow;
  CNavInstructionsRenderer* c = CNavInstructionsRenderer::GetInstance();
  INavMapServices* services = c->MapServices();
  tq7Api::IMapService* main = services ? services->GetMainMapService() : nullptr;
  if (!c->GetNavigation() || !main || c->GetStyleKind(main) != eDSKStatus) return y - bottomRow;
  for (int32 i = 0; i < services->GetMapServiceCount(); ++i) {
    tq7Api::IMapService* other = services->GetMapServiceAt(i);
    if (other && other != main && services->IsARModeOn(other)) return y;
  }
  TElementRect area;
  TItemLayout record;
  if (!c->GetElementRect(cui::EMIStatusTextBgr, services->GetViewportWidth(main), services->GetViewportHeight(main),
                         area, main, false, &record))
    return y - bottomRow;
  return y - record.bottom;
}

// The main map service's auto-zoom button where its display style places it
// for the controller's viewport, drawn by the layout manager. Beside a view
// in augmented mode the controller hands it over itself.
bool CNavScreenLayoutRenderer::DrawAutoZoomElement(recti& rect) {
  // Cleared first, so the early exits hand back an empty rectangle, meaning that nothing was
  // drawn. The return value is true on every path.
  rect = recti();
  if (!CNavInstructionsRenderer::HasInstance()) return true;
  CNavInstructionsRenderer* c = CNavInstructionsRenderer::GetInstance();
  INavMapServices* services = c->MapServices();
  tq7Api::IMapService* main = services ? services->GetMainMapService() : nullptr;
  CTQ7NavLayoutMgr* layout = c->GetNavLayout();
  CNavInstructionsDisplayStyle* style = main ? c->GetCurrentStyle(main) : nullptr;
  if (!main || !layout || !style) return true;
  for (int32 i = 0; i < services->GetMapServiceCount(); ++i) {
    tq7Api::IMapService* other = services->GetMapServiceAt(i);
    if (other && other != main && services->IsARModeOn(other)) return true;
  }
  const int32 w = services->GetViewportWidth(main), h = services->GetViewportHeight(main);
  TItemLayout record;
  // (The style takes the service as the controller's handle and hands it
  // back unchanged.)
  style->GetItemRect(cui::EMIAutoZoomOff, static_cast<CMapService*>(static_cast<void*>(main)), record);
  // A style that gives the button no area leaves it undrawn.
  if (record.right <= record.left || record.bottom <= record.top) return true;
  rect = recti(record.left, record.top, record.right, record.bottom);
  layout->DrawElement(cui::EMIAutoZoomOff, w, h, record.left, record.top, record.right - record.left,
                      record.bottom - record.top, record.yArrowPoint, record.fontSize);
  return true;
}

// Gives the panel's background rectangle for the mode of that map service; false means there is no
// panel or its area is still empty.
bool CNavScreenLayoutRenderer::GetPanelRect(tq7Api::IMapService* ms, recti& rect) const {
  if (!ms || !m_panel) return false;
  rect = m_panel->GetElement(ModeIndexOf(ms), 1);
  return rect.Width() != 0 && rect.Height() != 0;
}

// Returns false when the renderer or the instruction is missing or the panel reports a failure.
// Layouts other than navigation and step-by-step do not get that far: the none layout places the
// control square, the rest do nothing.
bool CNavScreenLayoutRenderer::Draw() {
  if (m_nCurrentLayout != CNavGuidancePanel::eLTNavigation && m_nCurrentLayout != CNavGuidancePanel::eLTStepByStep)
    return m_nCurrentLayout == CNavGuidancePanel::eLTNone ? DrawEmptyLayout() : true;
  if (!Prepare()) return false;
  // Forgets the size of the empty layout, so that it is laid out again after returning from a
  // panel layout.
  m_nEmptyWidth = m_nEmptyHeight = -1;
  CNavigationInfo* info = Instruction();
  TQ7_ASSERT_TEXT(info != nullptr, "m_pUiNavInfo");
  if (!info) return false;
  IUITextSource* texts = Texts();
  TGuidanceOptions options;
  options.showDistanceToDestination = m_bShowDistanceToDestination;
  options.showTravelTime = m_bShowETA;
  const tq7Api::IconImpl& turn = info->GetTurnIcon(CNavigationInfo::kNextTurn);
  if (turn.GetId() != 0xFFFFFFFFu) options.turnIcon = int32(turn.GetId());
  CLayerMgr* layers = m_pSceneMgr->GetLayerMgr();
  options.night = layers && layers->IsNightColors();
  if (m_bShowETA) {
    // While the travel time is shown no clock is needed. Resetting the minute makes the next use
    // of the arrival time ask the host again.
    m_tLastArrival = -1;
    m_b24HourClock = false;
  } else {
    options.clock24 = Uses24HourClock(*info);
  }
  // The road's speed limit as the layout manager's formatter writes it.
  if (CNavInstructionsRenderer::HasInstance())
    if (auto* manager = dynamic_cast<tq7CommonUi::CTQ7NavLayoutMgr*>(CNavInstructionsRenderer::GetInstance()->GetNavLayout())) {
      CTQ7TimeDistanceSpeed& formatter = manager->GetTimeDistanceSpeed();
      formatter.SetSpeedLimit(float(info->GetSpeedLimit()));
      formatter.FormatSpeedLimit(options.speedLimit);
    }
  m_facts = GuidanceFactsOf(texts, *info, options);
  // These calls come after GuidanceFactsOf, whose result replaces the whole of m_facts and would
  // wipe them out.
  m_facts.nextStreet = GetNextStreetText();
  m_facts.betterRouteSaving = BetterRouteSavingText();
  AddPictureFacts(*info, m_facts);

  // Beside a map in augmented mode this map's layout is kept up to date
  // (the map-screen control at the top) but nothing is drawn.
  const int32 mode = ModeIndexOf(SceneMapService());
  INavMapServices* services = MapServices();
  m_panel->SetModeIndex(mode, services && services->GetMapServiceCount() > 1 &&
                                  services->IsARModeOn(services->GetMapServiceAt(1)));
  if (mode == 1) {
    if (m_nCurrentLayout == CNavGuidancePanel::eLTNavigation) m_panel->Update(m_facts, NowMs());
    return true;
  }
  m_pRenderer->Set2DMode(true);
  bool ok = true;
  if (m_nCurrentLayout == CNavGuidancePanel::eLTNavigation) {
    ok = m_panel->Draw(m_facts, NowMs());
  } else {
    std::vector<TStepItem> items = m_stepItems;
    int32 current = m_nCurrentItem;
    // Cards come from one of three sources: a list set from outside, the item model when it holds
    // instructions, or a list made up here from the current instruction and the traffic events.
    if (items.empty() && HasInstructionItems()) {
      // The manager's item list: the route's instructions with their
      // distances ahead of the vehicle, then the traffic events with theirs.
      items = CardsOfItemModel(*info);
      if (current < 0 || current >= int32(items.size())) m_nCurrentItem = current = 0;
    } else if (items.empty()) {
      // Without a list of cards: the instruction ahead, then the traffic
      // events of the manager's item list with their distances ahead; the
      // shown item is the event it pages to, else the instruction.
      TStepItem item;
      item.icon = m_facts.turnIcon;
      item.text = m_facts.nextStreet;
      item.distanceValue = m_facts.distanceValue;
      item.distanceUnit = m_facts.distanceUnit;
      items.push_back(item);
      current = 0;
      const double remaining = GetDistanceToDestination();
      for (size_t i = 0; m_bHasItemModel && i < m_itemModel.size(); ++i) {
        if (m_itemModel[i].kind != 2) continue;
        TStepItem event = m_itemModel[i];
        const double d = TrafficEventDistance(remaining, event);
        FormatDistance(Texts(), event.distanceValue, event.distanceUnit, d > 0 ? uint32(d + 0.5) : 0u, true, true);
        // The size before the push is the index the event will get. If the instruction and one
        // event are already in the list, a match gives 2. m_nCurrentItem itself stays an index
        // into the item model.
        if (int32(i) == m_nCurrentItem) current = int32(items.size());
        items.push_back(event);
      }
      // No event matched, so the shown card is the instruction and the paging position is reset to
      // it.
      if (current == 0) m_nCurrentItem = 0;
    } else if (current < 0 || current >= int32(items.size())) {
      m_nCurrentItem = current = 0;
    }
    m_nShownCard = current;
    m_panel->SetColumnUnit(m_facts.columnUnit);
    ok = m_panel->DrawStepByStep(items, current, m_nDragOffset, m_facts.night);
    // Keeps the cards just drawn, matching m_nShownCard; items is not used after this.
    m_shownCards.swap(items);
  }
  // Done after drawing, as the panel's layout determines where the element lies.
  PlaceMapElement(m_panel->GetElement(21));
  return ok;
}

bool CNavScreenLayoutRenderer::HasInstructionItems() const {
  if (!m_bHasItemModel) return false;
  // An instruction counts only if its distance is known, that is, not negative.
  for (const TStepItem& item : m_itemModel)
    if (item.kind == 1 && item.instructionDistance >= 0) return true;
  return false;
}

// The cards keep the order and count of the item model, so m_nCurrentItem can index them directly.
std::vector<TStepItem> CNavScreenLayoutRenderer::CardsOfItemModel(CNavigationInfo& info) {
  std::vector<TStepItem> cards = m_itemModel;
  const double remaining = GetDistanceToDestination(), travelled = info.GetTripDistance();
  for (TStepItem& card : cards) {
    double d = 0;
    if (card.kind == 2) {
      d = TrafficEventDistance(remaining, card);
    } else if (card.instructionDistance >= 0) {
      // An instruction passed already shows 0.
      d = card.instructionDistance - travelled;
    } else {
      // An item without a known distance keeps the texts it has in the model.
      continue;
    }
    FormatDistance(Texts(), card.distanceValue, card.distanceUnit, d > 0 ? uint32(d + 0.5) : 0u, true, true);
  }
  return cards;
}

tq7PWString CNavScreenLayoutRenderer::BetterRouteSavingText() const {
  if (!m_bHasItemModel || !CNavInstructionsRenderer::HasInstance()) return tq7PWString();
  tq7Api::ITQ7CommonUiNavigation* navigation = CNavInstructionsRenderer::GetInstance()->GetNavigation();
  // Without a navigation control a saving of 0 is formatted.
  return CNavGuidancePanel::SavingText(navigation ? navigation->GetOfferedBetterRouteSaving() : 0);
}

// Caches the host's answer per arrival minute, so the host is not asked on every frame.
bool CNavScreenLayoutRenderer::Uses24HourClock(CNavigationInfo& info) {
  tq7PWString text;
  tq7PTime at;
  FormatArrivalTime(&info, text, at);
  // The time value counts microseconds, so this gives whole minutes.
  const int64 minute = at.GetValue() / 60000000;
  CNavInstructionsRenderer* c = CNavInstructionsRenderer::HasInstance() ? CNavInstructionsRenderer::GetInstance() : nullptr;
  // Asked again for a new arrival minute or after the device's clock format
  // changed (the report then cleared).
  const bool changed = c && c->IsClockFormatChanged();
  if (minute == m_tLastArrival && !changed) return m_b24HourClock;
  // The report is cleared once taken, otherwise each further frame would ask the host again.
  if (changed) c->SetClockFormatChanged(false);
  m_tLastArrival = minute;
  ITQ7CommonUiHost* host = c ? c->GetHostListener() : nullptr;
  // Without a host the clock stays the 24-hour one.
  m_b24HourClock = host ? host->Use24HoursFormat() : true;
  return m_b24HourClock;
}

// The bottom of the panel background serves as the height, with 0 before the first layout or in
// any layout but navigation.
int32 CNavScreenLayoutRenderer::GetTopPanelHeight() {
  if (!m_panel || m_nCurrentLayout != CNavGuidancePanel::eLTNavigation) return 0;
  const recti& bg = m_panel->GetElement(1);
  return bg.bottom > 0 ? bg.bottom : 0;
}

INavMapServices* CNavScreenLayoutRenderer::MapServices() const {
  return CNavInstructionsRenderer::HasInstance() ? CNavInstructionsRenderer::GetInstance()->MapServices() : nullptr;
}

tq7Api::IMapService* CNavScreenLayoutRenderer::SceneMapService() const {
  CMapService* ms = m_pSceneMgr ? m_pSceneMgr->GetCurrentMapService() : nullptr;
  return ms;
}

// Gives 0 when no map service is in augmented mode, 2 for a service that is in it and 1 for one
// beside it. A null service counts as 1 while another is augmented.
int32 CNavScreenLayoutRenderer::ModeIndexOf(tq7Api::IMapService* ms) const {
  INavMapServices* services = MapServices();
  if (!services || !services->IsAnyMapServiceInARMode()) return 0;
  return ms && services->IsARModeOn(ms) ? 2 : 1;
}

int32 CNavScreenLayoutRenderer::HitTest(int32 x, int32 y) { return HitTest(x, y, SceneMapService()); }

// Starts from the geometry the panel holds for this service's mode, then adds the current layout,
// the mode of the second view and the scale setting. Returns -1 without a panel or a map service.
int32 CNavScreenLayoutRenderer::HitTest(int32 x, int32 y, tq7Api::IMapService* ms) {
  if (!m_panel || !ms) return -1;
  NavLayoutMetrics::THitTestInput in = m_panel->HitTestInput(ModeIndexOf(ms));
  in.layout = m_nCurrentLayout;
  if (INavMapServices* services = MapServices())
    in.secondServiceInAR = services->GetMapServiceCount() > 1 && services->IsARModeOn(services->GetMapServiceAt(1));
  if (CNavInstructionsRenderer::HasInstance())
    if (CTQ7CommonUiSettings* settings = CNavInstructionsRenderer::GetInstance()->GetSettings()) {
      in.hasSettings = true;
      in.scaleRead = settings->GetDouble(CTQ7CommonUiSettings::EUCSNavLayoutScaleFactor, in.scale);
    }
  return NavLayoutMetrics::HitTest(in, x, y);
}

void CNavScreenLayoutRenderer::GetRouteDescriptionPanelSize(int32& width, int32& height) {
  width = height = 0;
}
