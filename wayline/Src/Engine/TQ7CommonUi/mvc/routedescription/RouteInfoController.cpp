/*
 * Drives a three-tab screen over one collection model: the summary rows are built here from the
 * navigation control, while the instruction and traffic rows come from two source models the
 * collection holds. Tab and collection indexes differ by one, so tab 0 selects collection -1, tab
 * 1 the instructions at 0 and tab 2 the traffic events at 1. The controller listens to the route
 * description from its constructor on: an update disables the tabs until the rows are rebuilt, and
 * a removal closes the view. A tap on an actionable row ends the listening and then acts on the
 * map or the route.
 */
#include "Engine/TQ7CommonUi/mvc/routedescription/RouteInfoController.h"

#include "Engine/ApiImpl/Routes.h"
#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/TQ7CommonUi/mvc/ControllerLauncher.h"
#include "Engine/TQ7CommonUi/AugRealController.h"
#include "Engine/TQ7CommonUi/NavLayoutMgr.h"
#include "Engine/TQ7CommonUi/mvc/SimpleModelItem.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiNavigation.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiShared.h"
#include "Engine/TQ7CommonUi/mvc/routedescription/RouteDescriptionModel.h"
#include "Engine/TQ7CommonUi/mvc/traffic/TrafficEventsModel.h"
#include "Platform/Logger.h"

namespace {

enum { kSummaryTabText = 442 };
// One pair of image ids per tab. The summary tab has -1 for both and carries a text; the other two
// have images and an empty text.
const int32 kTabIcons[3][2] = {{-1, -1}, {22150, 22151}, {22145, 22146}};

// The summary rows' keys share one prefix and differ only in their last letters: AA for the offer,
// BB for the title, CC to EE for the warnings. In ascending text order the offer therefore comes
// first and the warnings last.
void SetSortText(tq7ApiImpl::TStringImpl& key, const char* text) { key.Assign(text); }

CNavInstructionsRenderer* Renderer() {
  return CNavInstructionsRenderer::HasInstance() ? CNavInstructionsRenderer::GetInstance() : nullptr;
}

// The common UI's navigation layout of the screen controller (null without one).
tq7CommonUi::CTQ7NavLayoutMgr* Layout(CNavInstructionsRenderer* renderer) {
  return renderer ? dynamic_cast<tq7CommonUi::CTQ7NavLayoutMgr*>(renderer->GetNavLayout()) : nullptr;
}

}  // namespace

// ---- summary rows ----

BetterRouteItem::BetterRouteItem() {
  tq7Api::CTQ7CommonUiNavigation* navigation = CurrentNavigationControl();
  // Without an offer the gain is 0, which reads as "<1" below.
  const int32 seconds = navigation && navigation->HasBetterRoute() ? navigation->GetBetterRouteGain() : 0;
  // Whole minutes, rounded down: 59 seconds give 0 and show "<1", 119 give 1, and 120 give 2. A
  // negative gain counts as 0.
  const int32 minutes = seconds > 0 ? seconds / 60 : 0;
  tq7PWString text;
  // kUnderAMinuteText is formatted with a string and kMinutesText with an integer, so the
  // placeholders in the localised texts must match these types.
  if (minutes == 0)
    text.Format(GetLocalizedString(kUnderAMinuteText).GetString(), u"<1");
  else if (minutes == 1)
    text.Format(GetLocalizedString(kUnderAMinuteText).GetString(), u"1");
  else
    text.Format(GetLocalizedString(kMinutesText).GetString(), int(minutes));
  m_simpleText.Assign(text.GetString());
  setTagData(kAction);
  setTag(kStyle);
  SetSortText(m_sortText, "..................AA");
}

RouteTitleItem::RouteTitleItem() {
  tq7Api::CTQ7CommonUiNavigation* navigation = CurrentNavigationControl();
  tq7ApiImpl::TStringImpl summary, start, destination;
  // Without a navigation control the three strings stay empty and the row is still made.
  if (navigation) navigation->GetRouteDescription(&summary, &start, &destination);
  tq7PWString boldStart, boldDestination, text;
  // The bold tags depend on hasRichText() returning true for this row.
  boldStart.Format(u"<b>%s</b>", start.GetBuffer());
  boldDestination.Format(u"<b>%s</b>", destination.GetBuffer());
  text.Format(GetLocalizedString(kTitleText).GetString(), boldStart.GetString(), boldDestination.GetString());
  m_simpleText.Assign(text.GetString());
  m_detailedText.Assign(summary);
  setTagData(kAction);
  setTag(kStyle);
  SetSortText(m_sortText, "..................BB");
}

// This row's kAction is 5, outside the 1 to 4 that didTapItem() accepts, so tapping a warning does
// nothing. An unknown kind asserts and leaves the row without text and with icon -1.
RouteWarningInfoItem::RouteWarningInfoItem(int32 kind) : m_kind(kind) {
  setTagData(kAction);
  setTag(kStyle);
  switch (kind) {
    case 1:
      m_icon = 22172;
      m_simpleText.Assign(GetLocalizedString(727).GetString());
      SetSortText(m_sortText, "..................CC");
      break;
    case 2:
      m_icon = 22169;
      m_simpleText.Assign(GetLocalizedString(728).GetString());
      SetSortText(m_sortText, "..................DD");
      break;
    case 3:
      m_icon = 22058;
      m_simpleText.Assign("This route crosses multiple countries");
      SetSortText(m_sortText, "..................EE");
      break;
    default:
      TQ7_ASSERT_TEXT(false, "false");
      break;
  }
}

// ---- the model ----

RouteInfoModel* RouteInfoModel::create() {
  mvc::RouteDescriptionModel* instructions = new mvc::RouteDescriptionModel();
  mvc::TrafficEventsModel* traffic = new mvc::TrafficEventsModel();
  // One failure gives up both models. If the instructions fail, the traffic model is not
  // initialised at all, but it is still released.
  if (!instructions->initialize() || !traffic->initialize()) {
    instructions->release();
    traffic->release();
    return nullptr;
  }
  // The vector's order fixes the collection indexes used by selectCollection(): instructions 0,
  // traffic 1. The vector and its models pass to the new model, whose destructor releases them.
  std::vector<GenericModelImpl*>* models = new std::vector<GenericModelImpl*>{instructions, traffic};
  RouteInfoModel* model = new RouteInfoModel(models);
  model->setContentIcons(ListIconsCache::create());
  model->setTitle(*instructions->getTitle());
  mvc::IGenericButtonsArray* tabs = model->ensureButtons(0);
  tabs->addButton(mvc::createGenericButton(tq7ApiImpl::TStringImpl(GetLocalizedString(kSummaryTabText).GetString()),
                                           kTabIcons[0][0], kTabIcons[0][1]));
  for (int32 t = 1; t < 3; ++t)
    tabs->addButton(mvc::createGenericButton(tq7ApiImpl::TStringImpl(u""), kTabIcons[t][0], kTabIcons[t][1]));
  tabs->setUniqueSelectionIndex(0);
  model->clear();
  // fill() returns false while there are no chapters, so this one must exist first; the summary
  // rows go into it.
  model->addChapter(u"", -1);
  model->fill(true, false);
  model->sortItems(0, nullptr);
  return model;
}

// The wrappers are cleared first, while the rows they point at still exist. The source models
// follow, then the summary rows, which belong to this model and not to their wrappers.
RouteInfoModel::~RouteInfoModel() {
  clear();
  for (GenericModelImpl* m : *m_models) m->release();
  delete m_models;
  delete m_title;
  deleteWarnings();
  delete m_betterRoute;
}

// Slots are set back to null, so fill() and the destructor can both call this without deleting a
// row twice.
void RouteInfoModel::deleteWarnings() {
  for (ModelItem*& w : m_warnings) {
    delete w;
    w = nullptr;
  }
}

void RouteInfoModel::addSummaryRow(ModelItem* row) {
  // No row is added when no wrapper can be made; the source row remains owned by the model's
  // member.
  if (CollectionModelItem* wrapper = CollectionModelItem::fromItem(row, 0, 0)) addItem(0, wrapper, -1);
}

bool RouteInfoModel::fill(bool attach, bool reloadSources) {
  (void)attach;
  if (m_chapters.empty()) return false;
  // The old offer is dropped even when there is no new one, so a lapsed offer does not linger. A
  // new one is added whatever the selection is.
  delete m_betterRoute;
  m_betterRoute = nullptr;
  tq7Api::CTQ7CommonUiNavigation* navigation = CurrentNavigationControl();
  if (navigation && navigation->HasBetterRoute()) {
    m_betterRoute = new BetterRouteItem();
    addSummaryRow(m_betterRoute);
  }
  const int32 selected = getSelection();
  // The title and warnings are rebuilt only for selection -1 or 0. For other selections the
  // previous objects stay allocated until the next such fill or the destructor.
  if (selected == -1 || selected == 0) {
    delete m_title;
    m_title = new RouteTitleItem();
    addSummaryRow(m_title);
    deleteWarnings();
    tq7ApiImpl::CRouteImpl route;
    // Only a result of 1 counts as a route; otherwise the title stands without warnings.
    if (navigation && navigation->GetCurrentRoute(&route) == 1) {
      // Warnings are packed from slot 0: a route with flagged links but no ferry puts kind 2 in
      // m_warnings[0] and leaves n at 1.
      int32 n = 0;
      if (route.ContainsFerry()) m_warnings[n++] = new RouteWarningInfoItem(1);
      if (route.ContainsFlaggedLinks()) m_warnings[n++] = new RouteWarningInfoItem(2);
      for (int32 i = 0; i < n; ++i) addSummaryRow(m_warnings[i]);
    }
  }
  // The collected rows report their changes to this model.
  return CollectionListModel::fill(true, reloadSources);
}

// The delegate wants a chapter and row position, while the caller knows only the source row, so
// the wrappers are searched for the one that shows it. A row that is not shown reports nothing.
void RouteInfoModel::onItemChanged(ModelItem* item) {
  if (!item || !m_delegate) return;
  for (ItemIterator it = beginItems(); !it.atEnd(); ++it) {
    CollectionModelItem* row = static_cast<CollectionModelItem*>(*it);
    if (row && row->getSourceItem() == item) {
      m_delegate->didUpdateItem(it.chapter(), it.item());
      return;
    }
  }
}

// ---- the controller ----

namespace mvc {

RouteInfoController* RouteInfoController::create(int32 screenId, int32 x, int32 y) {
  RouteInfoController* controller = new RouteInfoController(x, y);
  if (!controller->initialize(screenId)) {
    // The constructor may already have joined the description listeners; the destructor takes the
    // controller off again.
    controller->destroyNow();
    return nullptr;
  }
  return controller;
}

RouteInfoController::RouteInfoController(int32 x, int32 y) : GenericControllerImpl(nullptr), m_anchorX(x), m_anchorY(y) {
  tq7Api::CTQ7CommonUiNavigation* navigation = CurrentNavigationControl();
  TQ7_ASSERT_TEXT(navigation != nullptr, "commonUiNavigation");
  if (navigation) {
    navigation->AddRouteDescriptionListener(this);
    m_listening = true;
  }
}

RouteInfoController::~RouteInfoController() { leaveDescriptionListeners(); }

// Called on a tap, on closing and from the destructor. The flag lets only the first call act, and
// it is cleared even if the navigation control has gone.
void RouteInfoController::leaveDescriptionListeners() {
  if (!m_listening) return;
  m_listening = false;
  if (tq7Api::CTQ7CommonUiNavigation* navigation = CurrentNavigationControl())
    navigation->RemoveRouteDescriptionListener(this);
}

bool RouteInfoController::initialize(int32 screenId) {
  RouteInfoModel* model = RouteInfoModel::create();
  if (!model) return false;
  setModel(model);
  // Screen 11 gives tab 1, 12 gives tab 2 and 13 gives tab 3; 10 and ids outside the range give
  // the summary, tab 0.
  const int32 tab = screenId >= kInstructionsScreen && screenId <= kLastScreen ? screenId - kSummaryScreen : 0;
  if (IGenericButtonsArray* tabs = model->getButtons(0)) tabs->setUniqueSelectionIndex(tab);
  ControllerLauncher::Instance().Launch(this);
  // For the traffic screen, 12, tab 2 becomes collection 1.
  model->selectCollection(tab - 1);
  return true;
}

// Changes the model's buttons only; the callers tell the view with didUpdateAllButtons().
void RouteInfoController::setTabsEnabled(bool enabled) {
  IGenericButtonsArray* tabs = m_model ? m_model->getButtons(0) : nullptr;
  if (!tabs) return;
  for (int32 i = 0; i < tabs->getCount(); ++i) tabs->getButtonAt(i)->setEnabled(enabled);
}

void RouteInfoController::onPushButton(int32 row, int32 index) {
  if (row != 0 || !m_model) return;
  IGenericButtonsArray* tabs = m_model->getButtons(0);
  if (!tabs || index < 0 || index >= tabs->getCount()) return;
  tabs->setUniqueSelectionIndex(index);
  // takeChanged() stands before the view check, so the change marks are asked for even when there
  // is no view to redraw.
  for (int32 i = 0; i < tabs->getCount(); ++i)
    if (tabs->getButtonAt(i)->takeChanged() && m_view) m_view->didUpdateButton(0, i);
  // The selection must change before the reload, because fill() picks its rows by it, and the view
  // is told last so that it reads the new rows.
  model()->selectCollection(index - 1);
  m_model->reload();
  if (m_view) m_view->didUpdateAllItems();
}

void RouteInfoController::didTapItem(int32 chapter, int32 item) {
  if (!m_model) return;
  ModelItem* row = m_model->getItem(chapter, item);
  if (!row) return;
  const int32 action = row->getTagData();
  // Rows with other codes, such as warnings, leave here with the screen still listening.
  if (action < 1 || action > 4) return;
  setBusy(false);
  // From here on, route changes caused by the action itself no longer call back into this screen.
  leaveDescriptionListeners();
  CollectionModelItem* wrapper = static_cast<CollectionModelItem*>(row);
  // The list holds wrappers; the source row has the actual data. The casts below rely on each row
  // type having its own action code.
  ModelItem* source = wrapper->getSourceItem();
  CNavInstructionsRenderer* renderer = Renderer();
  tq7Api::CTQ7CommonUiNavigation* navigation = CurrentNavigationControl();
  GenericViewFactory* factory = GetViewFactory();
  switch (action) {
    case RouteDescriptionItem::kAction: {
      RouteDescriptionItem* instruction = static_cast<RouteDescriptionItem*>(source);
      const int32 index = instruction->getInstructionIndex();
      TBrowsedRoute browsed;
      // The index and the route are taken from the row before popToMap(), so nothing after it
      // depends on this screen's model still existing.
      instruction->getProvider().FillBrowsedRoute(browsed);
      if (factory) factory->popToMap();
      if (renderer) {
        renderer->SetInstructionsRoute(browsed, false);
        // The instruction's row of the layout's item list, which the
        // step-by-step card pages to.
        tq7CommonUi::CTQ7NavLayoutMgr* layout = Layout(renderer);
        renderer->ShowRouteInstruction(index, layout ? layout->FindInstructionRow(index) : -1);
      }
      break;
    }
    case TrafficEventItem::kAction: {
      const TrafficEventItem* tapped = static_cast<TrafficEventItem*>(source);
      const TRouteTrafficEvent event = tapped->getRouteEvent();
      tq7CommonUi::CTQ7NavLayoutMgr* layout = Layout(renderer);
      // The layout's row is found by the event's distance to the destination together with its
      // length. With -1 the card keeps its page, but the event is still shown on the map.
      const int32 layoutRow = layout ? layout->FindTrafficRow(tapped->getEvent().GetDistanceToDestination(),
                                                              tapped->getEvent().GetLength())
                                     : -1;
      if (factory) factory->popToMap();
      if (renderer) {
        // The step-by-step card on the event, then the map at its place.
        if (layout && layoutRow >= 0) {
          layout->ShowNavigationLayout();
          layout->SetPage(layoutRow);
        }
        renderer->UpdateLayout(nullptr, true);
        renderer->ShowTrafficEvent(event, 0, 0, true);
      }
      break;
    }
    case BetterRouteItem::kAction:
      // Asked again at the tap, because the offer may have lapsed since the row was built.
      if (navigation && navigation->HasBetterRoute()) {
        if (factory) factory->popToMap();
        navigation->AcceptBetterRoute();
      }
      break;
    case RouteTitleItem::kAction:
      TQ7_ASSERT_TEXT(renderer && navigation, "commonUiNavigation");
      if (renderer && navigation) {
        // The angle is stored before the route is shown; without settings the route is shown at
        // the current angle.
        if (CTQ7CommonUiSettings* settings = renderer->GetSettings()) settings->SetInt(kAngleSettingName, kWholeRouteAngle);
        if (factory) factory->popToMap();
        renderer->ShowWholeRoute();
      }
      break;
  }
}

// The argument is ignored and the base class is always given true.
void RouteInfoController::closeView(bool) {
  setBusy(false);
  GenericControllerImpl::closeView(true);
}

// Ends the listening first, so no description callback reaches the screen once its view has
// closed.
void RouteInfoController::notifyCloseView() {
  leaveDescriptionListeners();
  GenericControllerImpl::notifyCloseView();
}

void RouteInfoController::getViewExtraValue(int32& x, int32& y) {
  x = y = -1;
  // A single -1 already means there is no anchor. Otherwise the opening point is set first and
  // remains the answer at each early return below.
  if (m_anchorX == -1 || m_anchorY == -1) return;
  x = m_anchorX;
  y = m_anchorY;
  CNavInstructionsRenderer* renderer = Renderer();
  if (!renderer || !CTQ7CommonUiAugRealController::HasInstance()) return;
  CTQ7CommonUiAugRealController* ar = CTQ7CommonUiAugRealController::GetInstance();
  tq7Api::IMapService* ms = nullptr;
  int32 offset = 0;
  // With two or more map services the second one is asked for the box, and the first one's
  // viewport width is added to bring the result into shared coordinates.
  if (ar->GetMapServiceCount() >= 2) {
    ms = ar->GetMapServiceAt(1);
    offset = ar->GetViewportWidth(ar->GetMapServiceAt(0));
  } else {
    ms = ar->GetMapServiceAt(0);
  }
  int32 box[4] = {0, 0, 0, 0};
  if (!ms || !renderer->GetOnMapRouteBox(ms, box)) return;
  // The box is used as left, top, width and height: with offset 400 and box {100, 50, 80, 30} the
  // point is (540, 80), the middle of the lower edge.
  x = offset + box[0] + box[2] / 2;
  y = box[1] + box[3];
}

// The tabs stay disabled until descriptionUpdated(), so the user cannot switch lists while the
// description is changing.
void RouteInfoController::descriptionUpdating() {
  setTabsEnabled(false);
  setBusy(true);
  if (m_view) m_view->didUpdateAllButtons(0);
}

void RouteInfoController::descriptionUpdated() {
  setBusy(false);
  setTabsEnabled(true);
  // Reloaded before the view is told, so that the view reads the new rows.
  if (m_model) m_model->reload();
  if (m_view) {
    m_view->didUpdateAllItems();
    m_view->didUpdateAllButtons(0);
  }
}

void RouteInfoController::descriptionRemoved() { closeView(true); }

}  // namespace mvc
