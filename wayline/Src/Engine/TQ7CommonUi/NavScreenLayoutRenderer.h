// The navigation screen's layout renderer of the running product: the
// guidance panel with its bottom boxes and the step-by-step card, drawn
// through the engine's GL renderer over the map frame from the live
// guidance instruction, in the texts of the interface strings and with the
// icon service's panel pieces. The screen controller makes it through its
// scene side, tells it the layout and the instruction, asks it where a tap
// falls, and draws it once per frame after the layer's own elements.
#pragma once
#include <memory>
#include <vector>

#include "Engine/Navigation/AbstractGeometry.h"
#include "Engine/Navigation/InstructionDetails.h"
#include "Engine/Navigation/LaneIcon.h"
#include "Engine/Navigation/SignpostIcon.h"
#include "Engine/Navigation/TurnAGIcon.h"
#include "Engine/TQ7CommonUi/NavGuidanceFacts.h"
#include "Engine/TQ7CommonUi/NavGuidancePanel.h"
#include "Engine/TQ7CommonUi/UILayoutRenderer.h"
#include "Platform/TQ7MemMgr.h"

class CSceneMgr;
namespace tq7Api {
class IMapService;
}
class CRenderer;
class IEngineRenderer;
class CNavPanelDrawer;
class CNavigationInfo;
class INavMapServices;


class CNavScreenLayoutRenderer : public IUILayoutRenderer, private INavPictures, public tq7Alloc {
 public:
  explicit CNavScreenLayoutRenderer(CSceneMgr* scene);
  ~CNavScreenLayoutRenderer() override;
  CNavScreenLayoutRenderer(const CNavScreenLayoutRenderer&) = delete;
  CNavScreenLayoutRenderer& operator=(const CNavScreenLayoutRenderer&) = delete;

  int32 GetTopPanelHeight() override;
  // The element of the laid-out layer under a point (-1 none; 22 the
  // better-route box), margins from the settings' "NavLayoutScaleFactor".
  int32 HitTest(int32 x, int32 y) override;
  // The same for a point of a map service's screen, with the elements laid
  // out for its augmented-reality mode index (-1 without a map service).
  int32 HitTest(int32 x, int32 y, tq7Api::IMapService* ms);
  // The augmented-reality mode index of a map service: 0 while no map is in
  // augmented mode, 2 when this one is, 1 when another one is (its panel is
  // then laid out but not drawn).
  int32 ModeIndexOf(tq7Api::IMapService* ms) const;
  void SetLayout(int32 layout, int32 variant) override;
  void SetNavigationInfo(tq7Api::INavigationInstruction* info) override { m_pUiNavInfo = info; }
  void SetNavigationInstruction(tq7Api::INavigationInstruction* info) { m_pUiNavInfo = info; }
  void SetShowDistanceToDestination(bool on) override { m_bShowDistanceToDestination = on; }
  void SetShowETA(bool on) { m_bShowETA = on; }
  // One frame: the navigation panel or the step-by-step card; true when
  // nothing failed (also when the layout shows nothing).
  bool Draw() override;
  void GetRouteDescriptionPanelSize(int32& width, int32& height) override;
  void ReleaseGraphics(bool contextLost) override;

  // The shown step-by-step item and the drag of the card row.
  void SetCurrentItem(int32 item) { m_nCurrentItem = item; }
  int32 GetCurrentItem() const { return m_nCurrentItem; }
  void SetDragOffset(int32 offset);
  // The layout manager's item list (the route's instructions, then its
  // traffic events), copied; null: no list. The traffic box reads it.
  void SetCollectionModel(const std::vector<TStepItem>* items) {
    m_bHasItemModel = items != nullptr;
    if (items) m_itemModel = *items;
    else m_itemModel.clear();
  }
  bool HasCollectionModel() const { return m_bHasItemModel; }
  // The card the last step-by-step frame showed, among the cards it drew
  // (0 the instruction ahead).
  int32 GetShownCard() const { return m_nShownCard; }
  const std::vector<TStepItem>& GetShownCards() const { return m_shownCards; }
  const std::vector<TStepItem>& GetCollectionModel() const { return m_itemModel; }
  // The index in the item list of the first traffic event not yet passed
  // (-1 none): the panel's traffic box shows it while it lies ahead.
  void SetFirstTrafficItem(int32 item) { m_nFirstTrafficItem = item; }
  int32 GetFirstTrafficItem() const { return m_nFirstTrafficItem; }
  // Some traffic event of the item list lies ahead (false outside the
  // navigation layout or without a list or first traffic event), and
  // whether the first one is reached (true without a list).
  bool HasTrafficItemAhead() override;
  bool IsTrafficItemReached() override;
  // What the panel shows for the next street: the destination's text on a
  // waypoint or destination turn, else the signpost's text, else the next
  // street.
  tq7PWString GetNextStreetText();
  // The better route's saving for the arrival box: "-" and its minutes
  // ("<1" below 30 s), empty without a better route or an item list.
  tq7PWString BetterRouteSavingText() const;
  // The remaining distance of the instruction, metres (0 without one).
  double GetDistanceToDestination();
  // The items the card pages through (empty: the instruction ahead alone).
  void SetStepItems(const std::vector<TStepItem>& items) { m_stepItems = items; }
  const std::vector<TStepItem>& GetStepItems() const { return m_stepItems; }

  // The panel's bottom edge; the part of a screen y left to the map above
  // the bottom row (in the status layout above the status background); the
  // panel background of the layer for a map service (false without one or
  // for an empty rectangle).
  int32 GetPanelBottom() const { return m_panel ? m_panel->GetPanelBottom() : 0; }
  int32 GetMapBottom(int32 y);
  bool GetPanelRect(tq7Api::IMapService* ms, recti& rect) const;

  int32 GetLayout() const { return m_nCurrentLayout; }
  int32 GetVariant() const { return m_nLayoutVariant; }
  // The panel of the last frame (null before the first), and what it showed.
  const CNavGuidancePanel* GetPanel() const { return m_panel.get(); }
  const TGuidanceFacts& GetLastFacts() const { return m_facts; }
  // The size of the route-description strip for these texts: 0 x 0 before
  // the first frame.
  void GetRouteStripSize(const TRouteStripTexts& texts, int32& width, int32& height);
  // The route-description layout's strip of a route of the navigation
  // control's list (the shown item becomes its index; kept for a route not
  // in the list): its size (0 x 0 in other layouts, nothing written before
  // the renderer exists) and the strip drawn with its top-left corner at
  // (x, y), the host drawing its background. The texts are the route's
  // time and distance; with a variant other than 0 a route other than the
  // active one shows its differences to the active route ("+" or "-", the
  // minutes rounded half up); the delay symbol only for the navigation's
  // own route; the two marks when the route passes a road of class 9 or 10
  // or has a link with flag 0x10.
  void GetRouteDescriptionSize(const tq7Api::IRoute* route, int32& width, int32& height) override;
  void DrawRouteDescription(const tq7Api::IRoute* route, int32 x, int32 y) override;
  // The texts of the strip last laid out through a route.
  const tq7PWString& GetStripTimeValue() const { return m_strTimeValue; }
  const tq7PWString& GetStripTimeUnit() const { return m_strTimeUnit; }
  const tq7PWString& GetStripDistanceValue() const { return m_strDistanceValue; }
  const tq7PWString& GetStripDistanceUnit() const { return m_strDistanceUnit; }
  int32 GetStripTrafficDelayMinutes() const { return m_nTrafficDelayMinutes; }
  const TRouteStripTexts& GetStripTexts() const { return m_routeDescription; }
  // The texts the panels are drawn in (the process's, else the scene's).
  IUITextSource* Texts();
  CSceneMgr* GetSceneMgr() const { return m_pSceneMgr; }
  // The drawer of the panels' pieces and icons over the scene's GL renderer
  // (null without one), for the layout manager's own elements.
  CNavPanelDrawer* GetDrawer() { return Prepare() ? m_drawer.get() : nullptr; }
  // Where the mute icon's top goes: below the panel by half its margin.
  int32 GetMuteIconAnchor() const { return m_panel ? m_panel->GetPanelHeight() + m_panel->GetMargin() / 2 : 0; }
  // The lanes picture over the street lines (null before the first lanes).
  const CSignpostIcon* GetLanesImage() const { return m_pLanesImage.get(); }

 private:
  bool Prepare();
  INavMapServices* MapServices() const;
  // The map service the scene draws (null without one).
  tq7Api::IMapService* SceneMapService() const;
  // The strip's texts of a route of the navigation control's list (false
  // without the control or outside the route-description layout).
  bool LayoutRouteDescription(const tq7Api::IRoute* route);
  // The map service's on-screen control (the compass) moved to the
  // layout's element 21 when its area differs.
  void PlaceMapElement(const recti& rect);
  bool DrawEmptyLayout();
  uint32 GetTurnTexture(int32 w, int32 h) override;
  bool GetSignpostPicture(int32 w, int32 h, int32 rows, TNavPicture& out) override;
  bool GetRoadShieldPicture(int32 w, int32 h, TNavPicture& out) override;
  bool GetLanesPicture(int32 w, int32 h, TNavPicture& out) override;
  bool MakeLaneIconPicture(int32 w, int32 h, TNavPicture& out) override;
  bool DrawAutoZoomElement(recti& rect) override;
  // The signpost, lane and shield facts of the instruction and the traffic
  // box of the item list, added to the panel's facts.
  void AddPictureFacts(CNavigationInfo& info, TGuidanceFacts& f);
  // The item list holds the route's instructions; the cards of its items
  // with their distances ahead for the live instruction.
  bool HasInstructionItems() const;
  std::vector<TStepItem> CardsOfItemModel(CNavigationInfo& info);
  void DropPictures(bool contextLost);
  ITextureAtlasHost* PictureHost();
  void DropTurnTexture(bool contextLost);
  CNavigationInfo* Instruction();
  CSceneMgr* m_pSceneMgr;
  IEngineRenderer* m_pEngineRenderer = nullptr;
  CRenderer* m_pRenderer = nullptr;
  std::unique_ptr<CNavPanelDrawer> m_drawer;
  std::unique_ptr<CNavGuidancePanel> m_panel;
  tq7Api::INavigationInstruction* m_pUiNavInfo = nullptr;
  std::vector<TStepItem> m_stepItems;
  int32 m_nCurrentLayout = -1, m_nLayoutVariant = 0;
  int32 m_nCurrentItem = 0, m_nDragOffset = 0;
  bool m_bShowETA = false, m_bShowDistanceToDestination = true;
  TGuidanceFacts m_facts;
  std::unique_ptr<IUITextSource> m_sceneTexts;
  // The turn's junction picture: a copy of the instruction's geometry, the
  // icon drawing it and the texture of the last size and colours.
  CAbstractGeometry m_turnGeometry;
  CTurnAGIcon m_turnIcon;
  uint32 m_nTurnTexture = 0xFFFFFFFFu;
  int32 m_nTurnSide = 0;
  uint32 m_turnColours[5] = {0, 0, 0, 0, 0};  // night, then the map service's own colours
  // Copies of the instruction's signpost, road numbers and lanes with the
  // pictures drawn from them (their textures kept by the pictures).
  CSignpostDetails m_signpost, m_shields;
  std::unique_ptr<CSignpostIcon> m_pSignpostImage, m_pShieldImage, m_pLanesImage;
  uint64 m_nSignpostStamp = 0;
  CLaneDetailsRecord m_lanes;
  CLaneIcon m_laneIcon;
  int32 m_nFirstTrafficItem = -1;
  std::vector<TStepItem> m_itemModel;
  bool m_bHasItemModel = false;
  int32 m_nShownCard = 0;
  std::vector<TStepItem> m_shownCards;
  // The strip drawn at the host's place.
  std::unique_ptr<CNavGuidancePanel> m_stripPanel;
  // The route-description layout's strip of the last route asked about.
  tq7PWString m_strTimeValue, m_strTimeUnit, m_strDistanceValue, m_strDistanceUnit;
  int32 m_nTrafficDelayMinutes = 0;
  TRouteStripTexts m_routeDescription;
  // The host's clock answer for the arrival minute last asked about.
  bool m_b24HourClock = false;
  int64 m_tLastArrival = -1;
  bool Uses24HourClock(CNavigationInfo& info);
  int32 m_nEmptyWidth = -1, m_nEmptyHeight = -1;
};
