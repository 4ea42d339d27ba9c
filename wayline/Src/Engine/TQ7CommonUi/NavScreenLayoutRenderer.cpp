#include "Engine/TQ7CommonUi/NavScreenLayoutRenderer.h"

#include <algorithm>
#include <vector>

#include "Engine/Graphics/EngineRendererGL.h"
#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/Managers/LabelMgr.h"
#include "Engine/Managers/LayerMgr.h"
#include "Engine/Managers/SceneMgr.h"
#include "Engine/Navigation/NavigationInfo.h"
#include "Engine/Standins/MapServiceStyle.h"
#include "Icon/IconHandles.h"
#include "Engine/StringRes/CommonUiAccessors.h"
#include "Engine/TQ7CommonUi/NavGuidancePanel.h"
#include "Engine/TQ7CommonUi/NavPanelDrawer.h"
#include "Platform/Startup/StaticData.h"
#include "Platform/Timers.h"

namespace {

// The interface strings and the unit system of the scene, for a product
// without the common UI's utility (which sets the process's text source).
class SceneTexts : public IUITextSource {
 public:
  explicit SceneTexts(CSceneMgr* scene) : m_scene(scene) {}
  tq7PWString GetUIString(int32 id) override {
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
  explicit PictureBitmap(int32 side) : m_side(side), m_bytes(size_t(side) * size_t(side) * 4, 0) {}
  int32 GetWidth() const override { return m_side; }
  int32 GetHeight() const override { return m_side; }
  int32 GetFormat() const override { return 2; }
  int32 GetRowLength() const override { return m_side * 4; }
  void* GetBits() override { return m_bytes.data(); }
  // The texels in the renderer's byte order (red, green, blue, alpha).
  std::vector<uint8> Texels() const {
    std::vector<uint8> out(m_bytes);
    for (size_t i = 0; i + 3 < out.size(); i += 4) std::swap(out[i], out[i + 2]);
    return out;
  }

 private:
  int32 m_side;
  std::vector<uint8> m_bytes;
};

}  // namespace

CNavScreenLayoutRenderer::CNavScreenLayoutRenderer(CSceneMgr* scene) : m_pSceneMgr(scene) {}

CNavScreenLayoutRenderer::~CNavScreenLayoutRenderer() {
  // The textures go with the renderer that made them while it is still the
  // scene's; otherwise they went with their context.
  const bool alive = m_pEngineRenderer && CStaticData::Exists() && CStaticData::GetSceneMgr() == m_pSceneMgr &&
                     m_pSceneMgr && m_pSceneMgr->GetRenderer() == m_pEngineRenderer;
  ReleaseGraphics(!alive);
}

void CNavScreenLayoutRenderer::DropTurnTexture(bool contextLost) {
  if (m_nTurnTexture != 0xFFFFFFFFu && !contextLost && m_pRenderer) m_pRenderer->DeleteTexture(m_nTurnTexture);
  m_nTurnTexture = 0xFFFFFFFFu;
  m_nTurnSide = 0;
}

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
  uint32 colours[5] = {style.night ? 1u : 0u, 0, 0, 0, 0};
  if (style.hasJunctionColours)
    for (int i = 0; i < 4; ++i) colours[i + 1] = style.junctionColours[i];
  // The same turn at the same size in the same colours keeps its texture.
  if (m_nTurnTexture != 0xFFFFFFFFu && side == m_nTurnSide && std::equal(colours, colours + 5, m_turnColours) &&
      m_turnGeometry.IsEqual(*geometry))
    return m_nTurnTexture;
  DropTurnTexture(false);
  m_turnGeometry.CopyFrom(*geometry);
  m_turnIcon.SetGeometry(&m_turnGeometry);
  m_turnIcon.SetIconService(icons);
  PictureBitmap picture(side);
  if (m_turnIcon.Render(picture, true) != 0) return 0xFFFFFFFFu;
  const std::vector<uint8> texels = picture.Texels();
  CRenderer::TTextureParam p;
  p.width = side;
  p.height = side;
  m_nTurnTexture = m_pRenderer->LoadTexture(p, texels.data(), ETO_Engine);
  if (m_nTurnTexture == 0xFFFFFFFFu) return m_nTurnTexture;
  ++m_nTurnUploads;
  m_nTurnSide = side;
  std::copy(colours, colours + 5, m_turnColours);
  return m_nTurnTexture;
}

void CNavScreenLayoutRenderer::SetRouteStrip(const TRouteStripTexts& texts, int32 x, int32 y) {
  m_strip = texts;
  m_nStripX = x, m_nStripY = y;
  m_bRouteStripShown = true;
}

void CNavScreenLayoutRenderer::GetRouteStripSize(const TRouteStripTexts& texts, int32& width, int32& height) {
  width = height = 0;
  if (!m_stripPanel) return;
  m_stripPanel->SetLayout(CNavGuidancePanel::eLTRouteDescription, 0);
  m_stripPanel->GetRouteDescriptionSize(texts, width, height);
}

void CNavScreenLayoutRenderer::ReleaseGraphics(bool contextLost) {
  DropTurnTexture(contextLost);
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
  m_nLayoutVariant = layout == CNavGuidancePanel::eLTStepByStep ? 0 : variant;
  if (layout != CNavGuidancePanel::eLTStepByStep) m_nDragOffset = 0;
  if (m_panel) m_panel->SetLayout(layout, m_nLayoutVariant);
}

void CNavScreenLayoutRenderer::SetDragOffset(int32 offset) {
  const bool panelLayout = m_nCurrentLayout == CNavGuidancePanel::eLTNavigation ||
                           m_nCurrentLayout == CNavGuidancePanel::eLTStepByStep ||
                           m_nCurrentLayout == CNavGuidancePanel::eLTRouteDescription;
  m_nDragOffset = panelLayout ? offset : 0;
}

bool CNavScreenLayoutRenderer::Prepare() {
  IEngineRenderer* engine = m_pSceneMgr ? m_pSceneMgr->GetRenderer() : nullptr;
  if (engine != m_pEngineRenderer) {
    // A new renderer: the old one's textures are not this one's.
    DropTurnTexture(true);
    if (m_drawer) m_drawer->Forget();
    m_stripPanel.reset();
    m_panel.reset();
    m_drawer.reset();
    m_pEngineRenderer = engine;
    auto* gl = dynamic_cast<CEngineRendererGL*>(engine);
    m_pRenderer = gl ? &gl->GL() : nullptr;
  }
  if (!m_pRenderer) return false;
  if (!m_panel) {
    m_drawer.reset(new CNavPanelDrawer(m_pRenderer, m_pSceneMgr));
    m_panel.reset(new CNavGuidancePanel(m_pRenderer, m_drawer.get()));
    m_panel->SetLayout(m_nCurrentLayout, m_nLayoutVariant);
    m_panel->SetTurnPicture(this);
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

CNavigationInfo* CNavScreenLayoutRenderer::Instruction() {
  if (!m_pUiNavInfo || !m_pSceneMgr) return nullptr;
  CNavigationInfo* own = m_pSceneMgr->GetNavigationSys().GetNavigationInfo();
  if (own && static_cast<tq7Api::INavigationInstruction*>(own) == m_pUiNavInfo) return own;
  return dynamic_cast<CNavigationInfo*>(m_pUiNavInfo);
}

IUITextSource* CNavScreenLayoutRenderer::Texts() {
  if (IUITextSource* process = GetUITextSource()) return process;
  if (!m_sceneTexts) m_sceneTexts.reset(new SceneTexts(m_pSceneMgr));
  return m_sceneTexts.get();
}

void CNavScreenLayoutRenderer::PlaceMapElement(const recti& rect) {
  CMapService* ms = m_pSceneMgr ? m_pSceneMgr->GetCurrentMapService() : nullptr;
  if (!ms || rect.right <= rect.left || rect.bottom <= rect.top) return;
  const int32 device[4] = {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
  const tq7Api::TScreenRect wanted = ms->FromDeviceRect(device);
  tq7Api::IMapServicePreferences* prefs = ms->GetPreferences();
  if (!prefs || prefs->GetScreenElementArea(CMapService::kCompass) == wanted) return;
  if (prefs->SetScreenElementArea(CMapService::kCompass, wanted) == 0) ++m_nPlacements;
}

bool CNavScreenLayoutRenderer::DrawEmptyLayout() {
  // Outside the panel layouts only the control square is laid out, again
  // when the screen changed.
  if (!Prepare()) return true;
  const recti& view = m_pRenderer->GetViewportRect();
  if (view.Width() == m_nEmptyWidth && view.Height() == m_nEmptyHeight) return true;
  if (!m_panel->LayoutEmpty()) return true;
  m_nEmptyWidth = view.Width(), m_nEmptyHeight = view.Height();
  PlaceMapElement(m_panel->GetElement(21));
  return true;
}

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

bool CNavScreenLayoutRenderer::GetPanelRect(tq7Api::IMapService* ms, recti& rect) const {
  if (!ms || !m_panel) return false;
  rect = m_panel->GetElement(1);
  return rect.Width() != 0 && rect.Height() != 0;
}

bool CNavScreenLayoutRenderer::Draw() {
  if (m_nCurrentLayout != CNavGuidancePanel::eLTNavigation && m_nCurrentLayout != CNavGuidancePanel::eLTStepByStep)
    return m_nCurrentLayout == CNavGuidancePanel::eLTNone ? DrawEmptyLayout() : true;
  if (!Prepare()) return false;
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
    m_nLastArrivalMinute = -1;
    m_b24HourClock = false;
  } else {
    options.clock24 = Uses24HourClock(*info);
  }
  m_facts = GuidanceFactsOf(texts, *info, options);

  m_pRenderer->Set2DMode(true);
  bool ok = true;
  if (m_nCurrentLayout == CNavGuidancePanel::eLTNavigation) {
    ok = m_panel->Draw(m_facts, NowMs());
    if (ok && m_bRouteStripShown) {
      // The strip on its own panel at the host's place.
      int32 w = 0, h = 0;
      GetRouteStripSize(m_strip, w, h);
      const uint32 bg = NavLayoutMetrics::PanelBackground(m_facts.night);
      if (w > 0 && h > 0)
        m_drawer->DrawPanel(recti(m_nStripX, m_nStripY, m_nStripX + w, m_nStripY + h), nullptr,
                            NavPanel::kCornerSize, 0, bg, bg);
      m_stripPanel->DrawRouteDescription(m_strip, m_nStripX, m_nStripY, m_facts.night);
    }
  } else {
    std::vector<TStepItem> items = m_stepItems;
    if (items.empty()) {
      // Without a list the card shows the instruction ahead.
      TStepItem item;
      item.icon = m_facts.turnIcon;
      item.text = m_facts.nextStreet;
      item.distanceValue = m_facts.distanceValue;
      item.distanceUnit = m_facts.distanceUnit;
      items.push_back(item);
    }
    if (m_nCurrentItem < 0 || m_nCurrentItem >= int32(items.size())) m_nCurrentItem = 0;
    ok = m_panel->DrawStepByStep(items, m_nCurrentItem, m_nDragOffset, m_facts.night);
  }
  PlaceMapElement(m_panel->GetElement(21));
  ++m_nFrames;
  return ok;
}

bool CNavScreenLayoutRenderer::Uses24HourClock(CNavigationInfo& info) {
  tq7PWString text;
  tq7PTime at;
  FormatArrivalTime(&info, text, at);
  const int64 minute = at.GetValue() / 60000000;
  if (minute == m_nLastArrivalMinute) return m_b24HourClock;
  m_nLastArrivalMinute = minute;
  ITQ7CommonUiHost* host =
      CNavInstructionsRenderer::HasInstance() ? CNavInstructionsRenderer::GetInstance()->GetHostListener() : nullptr;
  // Without a host the clock stays the 24-hour one.
  m_b24HourClock = host ? host->Use24HoursFormat() : true;
  ++m_nClockQuestions;
  return m_b24HourClock;
}

int32 CNavScreenLayoutRenderer::GetTopPanelHeight() {
  if (!m_panel || m_nCurrentLayout != CNavGuidancePanel::eLTNavigation) return 0;
  const recti& bg = m_panel->GetElement(1);
  return bg.bottom > 0 ? bg.bottom : 0;
}

int32 CNavScreenLayoutRenderer::HitTest(int32 x, int32 y) {
  if (!m_panel) return -1;
  NavLayoutMetrics::THitTestInput in = m_panel->HitTestInput();
  in.layout = m_nCurrentLayout;
  if (CNavInstructionsRenderer::HasInstance())
    if (CTQ7CommonUiSettings* settings = CNavInstructionsRenderer::GetInstance()->GetSettings()) {
      in.hasSettings = true;
      in.scaleRead = settings->GetDouble("NavLayoutScaleFactor", in.scale);
    }
  return NavLayoutMetrics::HitTest(in, x, y);
}

void CNavScreenLayoutRenderer::GetRouteDescriptionPanelSize(int32& width, int32& height) {
  width = height = 0;
}
