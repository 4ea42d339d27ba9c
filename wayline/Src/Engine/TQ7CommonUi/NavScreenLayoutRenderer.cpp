#include "Engine/TQ7CommonUi/NavScreenLayoutRenderer.h"

#include "Engine/Graphics/EngineRendererGL.h"
#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/Managers/LabelMgr.h"
#include "Engine/Managers/LayerMgr.h"
#include "Engine/Managers/SceneMgr.h"
#include "Engine/Navigation/NavigationInfo.h"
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

}  // namespace

CNavScreenLayoutRenderer::CNavScreenLayoutRenderer(CSceneMgr* scene) : m_pSceneMgr(scene) {}

CNavScreenLayoutRenderer::~CNavScreenLayoutRenderer() {
  // The textures go with the renderer that made them while it is still the
  // scene's; otherwise they went with their context.
  const bool alive = m_pEngineRenderer && CStaticData::Exists() && CStaticData::GetSceneMgr() == m_pSceneMgr &&
                     m_pSceneMgr && m_pSceneMgr->GetRenderer() == m_pEngineRenderer;
  ReleaseGraphics(!alive);
}

void CNavScreenLayoutRenderer::ReleaseGraphics(bool contextLost) {
  if (m_drawer && contextLost) m_drawer->Forget();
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
    if (m_drawer) m_drawer->Forget();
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
  }
  const recti& view = m_pRenderer->GetViewportRect();
  CLabelMgr* labels = m_pSceneMgr->GetLabelMgr();
  m_panel->SetScreen(view.Width(), view.Height(), labels ? int32(labels->GetDpi()) : 0);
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

bool CNavScreenLayoutRenderer::Draw() {
  if (m_nCurrentLayout != CNavGuidancePanel::eLTNavigation && m_nCurrentLayout != CNavGuidancePanel::eLTStepByStep)
    return true;
  if (!Prepare()) return false;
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
  m_facts = GuidanceFactsOf(texts, *info, options);

  m_pRenderer->Set2DMode(true);
  bool ok = true;
  if (m_nCurrentLayout == CNavGuidancePanel::eLTNavigation) {
    ok = m_panel->Draw(m_facts, NowMs());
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
  ++m_nFrames;
  return ok;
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
