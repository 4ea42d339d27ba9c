/*
 * Fills the six entries of the grid menu and carries them out: routing to a stored home or work
 * place, opening directions or search, bringing the map back and leaving the application. A tap
 * notes its entry in the controller and either runs it at once or leaves it for notifyCloseView,
 * which runs it when the view closes. Both ways lead through runEntry, whose numbers are the row
 * positions laid down in GridModel::fill. The actions themselves are static and reach navigation,
 * map and host through the renderer, so they need no open grid.
 */
#include "Engine/TQ7CommonUi/mvc/grid/GridController.h"

#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/TQ7CommonUi/mvc/ControllerLauncher.h"
#include "Engine/JSR293/Landmarks/JSRLandmark.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiShared.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiTouchHandler.h"
#include "Engine/TQ7CommonUi/mvc/SimpleModelItem.h"
#include "Engine/TQ7CommonUi/mvc/directions/Directions.h"
#include "Engine/TQ7CommonUi/mvc/search/SearchController.h"
#include "Platform/Logger.h"
#include "Platform/System.h"

namespace mvc {

namespace {

// Asks for an instance before fetching it, so a renderer that does not exist shows up as null, and
// callers have to test for it.
CNavInstructionsRenderer* Renderer() {
  return CNavInstructionsRenderer::HasInstance() ? CNavInstructionsRenderer::GetInstance() : nullptr;
}

void BackToMap() {
  if (GenericViewFactory* factory = GetViewFactory()) factory->popToMap();
}

// The first entry of the renderer's store, when it has one.
bool StoredPlace(int32 store, TStoredLandmark& out) {
  CNavInstructionsRenderer* r = Renderer();
  // The count is tested before entry 0 is read, because a store may be empty. The contents of out
  // count only when the result is true.
  return r && r->GetPlaceCount(store) > 0 && r->GetPlaceAt(store, 0, out);
}

}  // namespace

bool GridController::s_searchBusy = false;

// ---- model ----

bool GridModel::isStored(int32 store) {
  TStoredLandmark place;
  return StoredPlace(store, place);
}

void GridModel::fill() {
  const bool home = isStored(CNavInstructionsRenderer::kStoreHome);
  const bool work = isStored(CNavInstructionsRenderer::kStoreWork);
  // Each pair is a text id and the number passed on to the item. The order is a contract: the
  // position becomes the entry that runEntry switches on. The first two texts depend on the
  // stores; with home stored and work not, they are 718 and 722.
  const int32 rows[6][2] = {{home ? 718 : 722, 22177}, {work ? 719 : 722, 22181}, {22, 22179},
                            {21, 22059},                {121, 22079},               {36, 22180}};
  for (const auto& row : rows) {
    const tq7PWString text = GetLocalizedString(row[0]);
    tq7ApiImpl::TStringImpl t;
    t.Assign(text.GetString(), int32(text.GetLength()));
    addItem(0, new SimpleModelItem(&t, row[1]), -1);
  }
}

bool GridModel::initialize() {
  if (!GenericModelImpl::initialize()) return false;
  addChapter(u"", -1);
  fill();
  return true;
}

void GridModel::reload() {
  // Clearing takes the chapter away too, so it is added again before fill, which puts its items
  // into chapter 0. The delegate is told last, when the rows are complete; the home and work texts
  // are chosen afresh here.
  clear();
  addChapter(u"", -1);
  fill();
  if (GenericModelDelegate* d = getDelegate()) d->didUpdateAllItems();
}

bool GridModel::isEnabled(int32 chapter, int32) {
  TQ7_ASSERT_TEXT(chapter == 0, "chapter == 0");
  return true;
}

// ---- controller ----

GridController::GridController() : GenericControllerImpl(nullptr) {}

GridController* GridController::create() {
  GridModel* model = new GridModel();
  // The controller is made only after the model is ready, so a failure has just the model to
  // release.
  if (!model->initialize()) {
    model->release();
    return nullptr;
  }
  GridController* controller = new GridController();
  TQ7_LOG(TQ7_LOG_DEBUG, "~~~create grid controller");
  // The feature id and the model are set before the launch, so the launcher receives a finished
  // controller.
  controller->m_featureId = kScreenId;
  controller->setModel(model);
  ControllerLauncher::Instance().Launch(controller);
  return controller;
}

void GridController::goTo(int32 store, int32 feature, int32 searchScreen) {
  CNavInstructionsRenderer* r = Renderer();
  TQ7_ASSERT_TEXT(r, "commonManager");
  tq7Api::ITQ7CommonUiNavigation* navigation = r ? r->GetNavigation() : nullptr;
  TQ7_ASSERT_TEXT(navigation, "navigation");
  if (!r) return;
  TStoredLandmark stored;
  // A stored place ends the call here, even when no destination could be set; the search is only
  // for an empty store. Routing starts only after the destination was accepted.
  if (StoredPlace(store, stored)) {
    CJSRLandmark place;
    place.SetName(tq7ApiImpl::TStringImpl(stored.name.GetString()));
    place.GetQualifiedCoordinates().GetCoordinates().Set(stored.latitude, stored.longitude, 0);
    if (navigation && DirectionsController::setSingleDestination(*navigation, place, true, false))
      navigation->StartRouting(false, true);
    return;
  }
  // Nothing is stored, so the user has to pick a place. For home, 26 is noted as the pending
  // choice, the views go back to the map and screen 26 opens over it.
  r->SetPendingLandmarkChoice(feature);
  BackToMap();
  ControllerLauncher::Instance().CreateController(searchScreen);
}

void GridController::goHome() { goTo(CNavInstructionsRenderer::kStoreHome, kHomeSearchScreen, kHomeSearchScreen); }

void GridController::goToWork() { goTo(CNavInstructionsRenderer::kStoreWork, kWorkSearchScreen, kWorkSearchScreen); }

void GridController::openDirections() {
  CNavInstructionsRenderer* r = Renderer();
  TQ7_ASSERT_TEXT(r, "commonManager");
  if (!r) return;
  r->SetPendingLandmarkChoice(kDirectionsScreen);
  BackToMap();
  ControllerLauncher::Instance().CreateController(kDirectionsScreen);
}

void GridController::openSearch() {
  CNavInstructionsRenderer* r = Renderer();
  TQ7_ASSERT_TEXT(r, "commonManager");
  tq7Api::ITQ7CommonUiNavigation* navigation = r ? r->GetNavigation() : nullptr;
  // Any one of the three states is enough. The flag is written before the renderer test, so
  // without a renderer it becomes false instead of keeping the answer of an earlier search.
  s_searchBusy = navigation && (navigation->IsRouting(true) || navigation->IsNavigating(true) ||
                                navigation->IsSimulating(true));
  if (!r) return;
  r->SetPendingLandmarkChoice(kSearchScreen);
  BackToMap();
  // While a route is worked on, the search offers its points of interest
  // along that route.
  SearchController::open(nullptr, s_searchBusy);
}

void GridController::showMap() {
  CNavInstructionsRenderer* r = Renderer();
  TQ7_ASSERT_TEXT(r, "commonManager");
  // The main map's touch handler brings the map back to the position.
  tq7Api::IMapService* main = r && r->MapServices() ? r->MapServices()->GetMainMapService() : nullptr;
  if (CTQ7CommonUiTouchHandler* touch = main ? r->GetTouchHandler(main) : nullptr) touch->ReturnToPosition();
}

void GridController::exitApplication() {
  CNavInstructionsRenderer* r = Renderer();
  TQ7_ASSERT_TEXT(r, "commonManager");
  if (ITQ7CommonUiHost* host = r ? r->GetHostListener() : nullptr) host->ExitApplication();
}

void GridController::runEntry(int32 entry) {
  switch (entry) {
    case 0: goHome(); break;
    case 1: goToWork(); break;
    case 2: openDirections(); break;
    case 3: openSearch(); break;
    case 4: showMap(); break;
    case 5: exitApplication(); break;
    default: break;
  }
}

void GridController::didTapItem(int32 chapter, int32 entry) {
  TQ7_ASSERT_TEXT(chapter == 0, "chapter == 0");
  TQ7_ASSERT_TEXT(m_model, "gridModel");
  // Both fields are set before closeView, because notifyCloseView decides from them whether the
  // entry still has to run.
  m_pendingEntry = entry;
  m_entryDone = false;
  switch (entry) {
    case 0:
    case 1:
      // Without a stored place the entry leads to a search screen and runs now. With one it starts
      // routing, which waits until the view has closed; goTo looks at the store again at that
      // time.
      if (!GridModel::isStored(entry == 0 ? CNavInstructionsRenderer::kStoreHome : CNavInstructionsRenderer::kStoreWork)) {
        runEntry(entry);
        m_entryDone = true;
      }
      break;
    case 2:
    case 3:
    case 5:
      runEntry(entry);
      m_entryDone = true;
      break;
    // Entry 4, the map, comes here and waits for the close. An unknown entry such as 7 also just
    // closes the grid, since notifyCloseView accepts only 0 to 5.
    default:
      break;
  }
  closeView(true);
}

void GridController::notifyCloseView() {
  // A grid closed without a tap still has -1 here and runs nothing. The fields are reset before
  // the base class is called, so nothing in this method reads them afterwards.
  if (!m_entryDone && m_pendingEntry >= 0 && m_pendingEntry <= 5) runEntry(m_pendingEntry);
  m_pendingEntry = -1;
  m_entryDone = false;
  GenericControllerImpl::notifyCloseView();
}

}  // namespace mvc
