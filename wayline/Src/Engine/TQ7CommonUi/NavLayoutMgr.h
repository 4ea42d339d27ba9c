// The common UI's navigation layout manager: decides in every frame of the
// instruction layer which elements (ids 0 to 47) show and with which icon,
// switches the main map view between the guidance layout (display style 2)
// and the step-by-step layout (3), hides the system bars for guidance
// (gated by the "FullScreen" setting) and keeps the step-by-step item the
// layout renderer shows. The screen controller owns it (made through its
// scene side) and reaches it through the abstract ::CTQ7NavLayoutMgr only.
#pragma once
#include <vector>

#include "Engine/TQ7CommonUi/BackgroundRenderer.h"
#include "Engine/TQ7CommonUi/NavBetterRouteChoice.h"
#include "Engine/TQ7CommonUi/NavGuidancePanel.h"
#include "Engine/TQ7CommonUi/NavLayout.h"
#include "Engine/TQ7CommonUi/NavLayoutRules.h"
#include "Engine/TQ7CommonUi/NavStepBrowser.h"
#include "Engine/TQ7CommonUi/TQ7TimeDistanceSpeed.h"
#include "Platform/DString.h"
#include "Platform/Imaging/Vector.h"
#include "Platform/TQ7MemMgr.h"

class CNavInstructionsRenderer;
class INavInstructionsScene;
class INavMapServices;
namespace tq7ApiImpl {
class CRouteImpl;
}
namespace tq7Api {
class IMapService;
class ITQ7CommonUiNavigation;
}
class CNavScreenLayoutRenderer;
class CNavPanelDrawer;

namespace tq7CommonUi {

class CTQ7NavLayoutMgr : public ::CTQ7NavLayoutMgr,
                         public NavLayout::IFullScreenHost,
                         private NavLayout::IStepBrowserHost,
                         private NavLayout::IBetterRouteHost,
                         private ITQ7SpeedHost,
                         public tq7Alloc {
 public:
  enum { kGuidanceMode = 2, kStepByStepMode = 3 };
  explicit CTQ7NavLayoutMgr(CNavInstructionsRenderer* controller);
  ~CTQ7NavLayoutMgr() override;
  CTQ7NavLayoutMgr(const CTQ7NavLayoutMgr&) = delete;
  CTQ7NavLayoutMgr& operator=(const CTQ7NavLayoutMgr&) = delete;

  void SetDisplayMode(int32 mode) override { m_displayMode = mode; }
  int32 GetDisplayMode() const { return m_displayMode; }
  // The AR button waits while the step-by-step layout shows.
  bool IsARToggleBlocked() override;

  // The frame: the element rules from the controller's state, the
  // elements of the display style handed over one by one, the snapshots.
  void Update() override;
  // Draws what the manager owns of a visible element: the stored icons
  // (mute, menu), the status text on its background and the fading demo
  // panel; the layout renderer draws the panels.
  void DrawElement(int32 id, int32 viewportWidth, int32 viewportHeight, int32 x, int32 y, int32 width, int32 height,
                   int32 arrowPercent, int32 fontSize) override;
  void Animate() override;
  bool IsElementVisible(int32 id) override { return m_rules.IsElementVisible(id); }
  int32 GetElementIcon(int32 id) override { return m_rules.GetElementIcon(id); }
  bool IsItemShown(int32 kind) override { return IsElementVisible(kind); }
  // The distance (or speed) box and the arrival box of the guidance panel
  // as the last frame laid them out (x, y, width, height); all zero outside
  // the navigation layout or while the panel shows no such box.
  void GetDistanceBoxRect(int32 out[4]) override { PanelBoxRect(10, out); }
  void GetArrivalTimeBoxRect(int32 out[4]) override { PanelBoxRect(9, out); }
  // The elements of this frame's style that were visible when handed over.
  const std::vector<int32>& GetDrawnElements() const { return m_drawn; }
  // The top tool bar the last frame chose (NavLayout::kToolbar*).
  int32 GetTopToolbar() const { return m_topToolbar; }
  static bool IsMenuAvailable();

  // One element of the display style as the controller hands it over.
  struct TElementRecord {
    int32 viewportWidth = 0, viewportHeight = 0;
    recti rect;
    int32 fontSize = 0;
  };
  // An element whose icon is taken darkened: one of the darkened ids while
  // the drawn map shows night colours.
  bool IsDarkenedElement(int32 id);
  // The texture of an icon for a target size (each side by the icon
  // texture-size rule), -1 when there is none.
  uint32 GetTextureForIconId(int32 iconId, int32 width, int32 height, bool darkened);
  // A texture stretched over the rectangle in white with the alpha. A
  // rectangle whose right is not greater than its left shows the image
  // mirrored, flip mirrors it (once more); with a rotation (the direction's
  // cosine and sine; none, or both at the largest float: no turn) the image
  // is turned by that direction about the rectangle's centre. A left or top
  // of exactly 0 is taken as -1.
  void DrawTexture(uint32 texture, int32 left, int32 top, int32 right, int32 bottom, int32 alpha, bool flip = false,
                   const float* rotation = nullptr);
  // One text in the rectangle: x or y of -1 taken from the alignment (1
  // left, 2 right, 4 centre; 16 bottom, 32 middle, else top); fit shortens
  // it to the rectangle's width with "...".
  void DrawText(const tq7PWString& text, int32 fontSize, const recti& rect, bool fit, bool bold, int32 x, int32 y,
                int32 hAlign, int32 vAlign, uint32 colour);
  // The same in white at the record's font size and rectangle.
  void DrawTextInRect(const tq7PWString& text, const TElementRecord& record, bool fit, bool bold, int32 hAlign,
                      int32 vAlign);
  BackgroundRenderer& GetStatusBackground() { return m_statusBackground; }
  // The time, distance and speed formatter of the panels (the speed limit's
  // text in the engine's distance unit).
  CTQ7TimeDistanceSpeed& GetTimeDistanceSpeed() { return m_timeDistanceSpeed; }
  // The bubble's background from the status background's bubble pieces at
  // the screen's layout scale.
  bool DrawBubbleBackground(const recti& bubble, const recti& iconSegment, const std::vector<const CBubbleItem*>& rows,
                            int32 selected, int32 anchorX, bool noTail) override;
  // What the last frames drew: the elements the manager drew itself, the
  // status text's fitted font size (0 none drawn), the demo panel's box and
  // alpha.
  const std::vector<int32>& GetOwnDrawnElements() const { return m_ownDrawn; }
  int32 GetStatusFontSize() const { return m_nStatusFontSize; }
  const recti& GetDemoPanelBox() const { return m_demoBox; }
  // The direction arrow's last angle in degrees (a multiple of 5) and the
  // last distance toward the position drawn (value and unit).
  int32 GetDirectionArrowAngle() const { return m_nArrowAngle; }
  const tq7PWString& GetPositionDistanceText() const { return m_positionDistance; }
  // The angle of a direction in whole degrees rounded to 5, halves away
  // from zero.
  static int32 DirectionAngle(double x, double y);
  int32 GetDemoPanelAlpha() const { return m_rules.GetDemoPanelAlpha(); }

  // Layout modes.
  void SetLayoutMode(int32 mode) override;
  void ApplyLayoutMode() override;
  bool ShowNavigationLayout() override;
  void ShowGuidanceLayout() override;
  void ResetRequestedMode() { m_requestedMode = kGuidanceMode; }
  int32 GetRequestedMode() const { return m_requestedMode; }

  // The step-by-step card: one item per route instruction of the
  // controller; the page is the item shown (base item plus browsing).
  int32 GetPage() override;
  void SetPage(int32 page) override;
  void ShowPageOfInstruction(int32 index) override { SetPage(index); }
  void ShowInstructionPage(int32 step) override;
  void RefreshStepByStepPage() override { RefreshCurrentItem(); }
  void RefreshCurrentItem();
  bool ShowNextItem(bool step) { return m_browser.ShowNextItem(step); }
  bool ShowPreviousItem() { return m_browser.ShowPreviousItem(); }
  // The sideways drag of the instruction panel (the map's touch handling).
  void OnDrag(int32 offset) override { m_browser.OnDrag(offset); }
  void OnDragEnd(bool chooseRoute) override { m_browser.OnDragEnd(chooseRoute); }
  void ResetDrag() override { m_browser.ResetDrag(); }
  bool IsDragging() const override { return m_browser.IsDragging(); }
  int32 GetCurrentItemType() override { return m_browser.GetCurrentItemType(); }
  NavLayout::CStepBrowser& GetBrowser() { return m_browser; }
  // The row of the item list that shows a route instruction, and the row
  // of the route's traffic event at that distance to the destination with
  // that length (read afresh from the route); -1 for none.
  int32 FindInstructionRow(int32 index);
  int32 FindTrafficRow(int32 distanceToDestination, int32 length);

  // The system bars, and the screen orientation (0 .. 3) the host reports.
  void SetBarsShown(bool shown) override { m_rules.SetBarsShown(*this, shown); }
  void DrawTintedTexture(uint32 texture, const recti& r, uint8 alpha, const float rotation[2], const rectf* texRect,
                         const uint32* colour) override;
  bool AreBarsShown() const override { return m_rules.AreBarsShown(); }
  void SetOrientation(int32 orientation) override { m_orientation = orientation; }
  int32 GetOrientation() const override { return m_orientation; }
  bool FullScreenAllowed() override;
  void OnSetFullScreenMode(bool fullScreen) override;
  void ClearBarFlag() override;

  const NavLayout::CNavLayoutRules& GetRules() const { return m_rules; }

  // The arrival box's travel time instead of the arrival clock (setting
  // "ShowETA") and the distance box's distance to the destination instead
  // of the speed ("ShowDistanceToDestination"): each toggle flips its flag,
  // stores it in the settings and hands it to the layout renderer.
  void ToggleShowETA();
  void ToggleDistanceToDestination();
  void ToggleArrivalTime() override { ToggleShowETA(); }
  void ToggleDistance() override { ToggleDistanceToDestination(); }
  bool GetShowETA() const { return m_bShowETA; }
  bool GetShowDistanceToDestination() const { return m_bShowDistanceToDestination; }
  // The traffic delay is to be announced at the next traffic change (the
  // navigation control reads and clears it); set at construction.
  bool GetAnnounceDelayFlag() const { return m_choice.GetAnnounceDelay(); }
  void SetAnnounceDelayFlag(bool on) { m_choice.SetAnnounceDelay(on); }

  // The choice on a better route offered during guidance. The comparison
  // shows while the navigation control's route overview shows with an
  // offer; a touch on the map marks it (1), which the traffic tool bar
  // reads and clears (0 without notify) to count its time again; with
  // notify the tool bars refresh their top bar. Keeping the current route
  // takes the offer off the maps (release: drops it and announces the
  // delay), taking the better one restarts the running operation on it,
  // each at once with "FullScreen" off, else at the screen controller's
  // next layout change with the bars hidden. The accepted route lasts until
  // the restarted operation drops it.
  bool IsRouteComparisonShown() override { return m_choice.IsRouteComparisonShown(); }
  // The comparison as the car kit and the top tool bar see it: the route
  // overview shows with a better route held, its question not held back.
  bool IsBetterRouteOnOverview() override;
  int32 SetRouteComparison(int32 value, bool notify) override { return m_choice.SetRouteComparison(value, notify); }
  // The route overview withdrawn from the screen.
  void HideRouteOverview();
  int32 GetRouteComparison() const { return m_choice.GetRouteComparison(); }
  bool HasAcceptedBetterRoute() { return m_choice.HasAcceptedBetterRoute(); }
  bool IsBetterRouteAccepted() const { return m_choice.IsBetterRouteAccepted(); }
  bool UseTrafficForRouting() { return m_choice.UseTrafficForRouting(); }
  void KeepCurrentRoute(bool release) { m_choice.KeepCurrentRoute(release); }
  void TakeBetterRoute() { m_choice.TakeBetterRoute(); }
  void RestartWithBetterRoute() override { m_choice.RestartWithBetterRoute(); }
  void DropBetterRoute(bool announce) { m_choice.DropBetterRoute(announce); }
  // Guidance, its simulation or routing runs and the item list holds a
  // traffic event.
  bool HasTrafficOnRoute();
  // The engine's simulation run is paused (false without the engine's
  // navigation service, for which the navigation control's simulation
  // service stands).
  bool IsSimulationPaused() override;
  // The map services' marker overlays read again (the screen controller's
  // refresh).
  void RefreshMarkers();
  // The two element rectangles the manager keeps (zero: nothing writes them).
  void GetElementRects(recti* first, recti* second) const {
    if (first) *first = m_elementRects[0];
    if (second) *second = m_elementRects[1];
  }
  // The item list as the layout renderer gets it: the route's
  // instructions (kind 1), then its traffic events (kind 2, with their
  // icons, distances to the destination and lengths).
  const std::vector<TStepItem>& GetItemModel() const { return m_itemModel; }
  // The traffic events of the item list: those of the navigation control's
  // current route while guidance or its simulation runs, read every frame.
  const std::vector<NavLayout::TBrowseItem>& GetTrafficItems() const { return m_trafficItems; }
  // The first traffic item not yet passed as the last frame told the layout
  // renderer (-1 none).
  int32 GetFirstTrafficItem() const { return m_firstTrafficItem; }
  // The item list made (at construction: every entry reset, the display
  // settings read), dropped, or made again from the controller's route
  // instructions and the current route's traffic events, the layout
  // renderer told the first traffic event not yet passed.
  void CreateModels();
  void DestroyModels();
  void RecreateModels();

 private:
  // The drawn map service's compass control, switched on or off as the
  // frame's facts want it.
  void UpdateCompass(tq7Api::IMapService* ms, INavInstructionsScene* scene, INavMapServices* services,
                     tq7Api::ITQ7CommonUiNavigation* navigation, const NavLayout::TFrameFacts& f);
  CNavScreenLayoutRenderer* Renderer() const;
  void PanelBoxRect(int32 element, int32 out[4]) const;
  CNavPanelDrawer* Drawer() const;
  void DrawStoredIcon(int32 id, const TElementRecord& record);
  void DrawStatusText(const TElementRecord& record);
  void DrawDemoPanel(const TElementRecord& record);
  // The fading demo panel's next frame (all map services redrawn).
  void RedrawDemoPanel();
  enum : uint32 { kDemoRedrawMs = 40 };
  bool m_bDemoRedrawPending = false;
  // Elements 6 and 8 (the arrow toward the position, the auto-zoom button)
  // and 7 (the distance to the position).
  void DrawDirectionArrow(int32 id, const TElementRecord& record);
  void DrawDistanceToPosition(const TElementRecord& record);
  // The vehicle's position in map units and whether it is a live fix;
  // false without one.
  bool CurrentPosition(vec2i& at, bool& fresh);
  tq7Api::IMapService* MainService() const;
  void SyncItems();
  void TellRenderer();
  // The navigation control's current route while guidance or its
  // simulation runs (false: none).
  bool ReadCurrentRoute(tq7ApiImpl::CRouteImpl& route);
  // Reads the guided route's traffic events (none without a route); true
  // when they changed.
  bool ReadRouteTrafficItems(const tq7ApiImpl::CRouteImpl* route);
  // A guided route not read before gives the controller's instruction list
  // its instructions.
  void ReadRouteInstructions(const tq7ApiImpl::CRouteImpl* route);
  // The layout renderer's item list (when it changed or the renderer is
  // new) and its first upcoming traffic item for the remaining distance.
  void TellRendererItems();
  // The live instruction's distance to the destination (0 without one).
  double RemainingDistance();
  // The browser's questions, answered from the controller.
  bool HasNavigationControl() override;
  bool GetInstructionDistance(int32 index, double& distance) override;
  void SelectInstruction(int32 index) override;
  void ShowTrafficEvent(const NavLayout::TBrowseItem& item) override { (void)item; }
  void SetShownItem(int32 item) override;
  void SetFirstTrafficItem(int32 item) override;
  void SetRendererDragOffset(int32 offset) override;
  void Redraw() override;
  bool AnyMapServiceInAR() override;
  int32 GetScreenWidth() override;
  int32 GetStyleMode() override;
  bool IsFollowingPosition() override;
  void StopFollowingPosition() override;
  void SelectPreviousRoute() override;
  void SelectNextRoute() override;
  int64 NowMicros() override { return NowMs() * 1000; }
  int64 NowMs() override;
  int32 GetNextStreetPanelHeight() override { return 0; }
  int32 GetArrivalPanelHeight() override { return 0; }
  bool GuidanceRuns();
  // The better-route choice's questions and actions (NavLayoutBetterRoute.cpp).
  tq7Api::ITQ7CommonUiNavigation* Navigation() const;
  bool HasMapService() override;
  bool IsRouteOverviewShown() override;
  bool HasBetterRoute() override;
  int32 RefreshTopToolbar() override;
  bool GetCurrentRouteType(int32& type) override;
  bool ReadBool(int32 id, bool& value) override;
  bool ReadInt(int32 id, int32& value) override;
  bool RemoveBetterRouteDrawings() override;
  bool RemoveCurrentRouteDrawings() override;
  bool DrawCurrentRouteForGuidance() override;
  void ReleaseBetterRoute() override;
  void ReturnToCurrentRoute() override;
  void DeferReturnToCurrentRoute() override;
  void DeferBetterRoute() override;
  void EnterFullScreen() override { m_rules.EnterFullScreen(*this); }
  void CloseBubble() override;
  bool IsSimulating() override;
  bool IsNavigating() override;
  void SetViewModeLock(bool on) override;
  void StopNavigation(bool ask) override;
  void RequestNavigation(bool ask) override;
  void RequestSimulation(bool ask) override;
  void RequestRouting() override;
  // The speed display over the formatter: the navigation information's
  // speed, the alarm's two speeds, the pair the speed check read back.
  double GetCurrentSpeed() override;
  void GetSpeedLimit(double& limit, double& second) override;
  void SetSpeedLimit(double limit, double second) override;
  void SetShownSpeeds(double limit, double second) override;
  // The formatter's questions: the controller's navigation information as
  // the position state (none without it), the engine's distance unit.
  const ITQ7SpeedSource* GetPositionState() override;
  int32 GetUnitSystem() override;

 public:
  void PlanAgain() override;
  void ResetForDetour(int32 mode) override;
  bool IsReplanMarked() const { return m_replan; }
  bool IsDetourMarked() const { return m_detour; }

 private:
  bool m_replan = false, m_detour = false;
  CNavInstructionsRenderer* m_controller;
  NavLayout::CNavLayoutRules m_rules;
  std::vector<int32> m_drawn;
  int32 m_displayMode = 0;
  int32 m_requestedMode = kGuidanceMode;
  NavLayout::CStepBrowser m_browser{*this};
  int32 m_firstTrafficItem = -1;
  int32 m_orientation = 0;
  int32 m_topToolbar = NavLayout::kToolbarMapBrowsing;
  BackgroundRenderer m_statusBackground;
  // The speed of the controller's navigation information (metres per second).
  class CInstructionSpeed : public ITQ7SpeedSource {
   public:
    explicit CInstructionSpeed(CNavInstructionsRenderer*& controller) : m_controller(controller) {}
    float GetCurrentSpeed() const override;

   private:
    CNavInstructionsRenderer*& m_controller;
  };
  CInstructionSpeed m_instructionSpeed{m_controller};
  CTQ7TimeDistanceSpeed m_timeDistanceSpeed{this};
  bool m_bShowETA = true, m_bShowDistanceToDestination = true;
  NavLayout::CBetterRouteChoice m_choice{*this};
  CNavScreenLayoutRenderer* m_pToldRenderer = nullptr;
  std::vector<NavLayout::TBrowseItem> m_trafficItems;
  bool m_bItemsChanged = false;
  enum : uint32 { kNoRoute = 0xFFFFFFFFu };
  uint32 m_nInstructionsRoute = kNoRoute;
  std::vector<TStepItem> m_itemModel;
  bool m_bModelChanged = true;
  CNavScreenLayoutRenderer* m_pModelRenderer = nullptr;
  recti m_elementRects[2];
  std::vector<int32> m_ownDrawn;
  int32 m_nStatusFontSize = 0;
  recti m_demoBox;
  int32 m_nArrowAngle = 0;
  tq7PWString m_positionDistance;
};

}  // namespace tq7CommonUi
