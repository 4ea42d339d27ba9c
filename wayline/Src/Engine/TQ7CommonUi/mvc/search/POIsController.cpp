/*
 * Lists the point-of-interest categories and searches for the tapped one through a single search
 * object held at file level. The first screen constructed makes that object, and it outlives the
 * screens until releaseSearch. A screen is built in the order model, launch, attachView. A tap
 * registers the screen as listener and starts the search, and the finish callback passes the same
 * object on to the results screen.
 */
#include "Engine/TQ7CommonUi/mvc/search/POIsController.h"

#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/TQ7CommonUi/mvc/ControllerLauncher.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiOwnedServices.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiShared.h"
#include "Engine/TQ7CommonUi/mvc/GenericButtons.h"
#include "Engine/TQ7CommonUi/mvc/dialog/Dialogs.h"
#include "Engine/TQ7CommonUi/mvc/search/SearchResultsController.h"
#include "Platform/Logger.h"

namespace mvc {

namespace {

// g_parent is the search that created g_search and the one that must release it, so the two are
// set and cleared together.
tq7CommonUi::CTQ7CommonUiSearch* g_search = nullptr;
tq7CommonUi::CTQ7CommonUiSearch* g_parent = nullptr;

tq7CommonUi::CTQ7CommonUiSearch* ControllerSearch() {
  tq7CommonUi::CTQ7CommonUiOwnedServices* owned =
      CNavInstructionsRenderer::HasInstance()
          ? tq7CommonUi::CTQ7CommonUiOwnedServices::Of(CNavInstructionsRenderer::GetInstance())
          : nullptr;
  return owned ? owned->GetSearch() : nullptr;
}

// The shared object goes before the controller's search, which made it.
void ReleaseOnShutdown() { POIsController::releaseSearch(); }

}  // namespace

// The position is the index in the category list, not the row number, because initialize skips
// null entries. With three entries and the second null, the rows 0 and 1 hold positions 0 and 2,
// and didTapItem looks up 0 or 2. A category without an icon gets -1.
POIsModel::POIsModelItem::POIsModelItem(const tq7Api::ILandmarkCategory& category, int32 position)
    : m_id(int32(category.GetId())), m_position(position),
      m_icon(category.GetIcon() ? int32(category.GetIcon()->GetId()) : -1) {
  m_simpleText.Assign(category.GetName());
}

POIsModel::POIsModel() { setTitle(GetLocalizedString(kTitle).GetString()); }

bool POIsModel::initialize() {
  TQ7_LOG(TQ7_LOG_DEBUG, "~~~initialize pois model");
  clear();
  addChapter(u"", -1);
  // Reset first, so that without a settings object the list stays empty rather than keeping the
  // categories of an earlier run.
  m_categories = nullptr;
  CTQ7CommonUiSettings* settings = CNavInstructionsRenderer::HasInstance() ? CNavInstructionsRenderer::GetInstance()->GetSettings() : nullptr;
  if (settings) settings->GetPoiCategories(kCategoriesSetting, m_categories);
  const tq7Api::IList<tq7Api::ILandmarkCategory>* list = m_categories ? m_categories->GetCategories() : nullptr;
  for (int32 i = 0; list && i < list->Count(); ++i)
    if (const tq7Api::ILandmarkCategory* c = list->GetAt(i)) addItem(0, new POIsModelItem(*c, i), -1);
  return true;
}

tq7CommonUi::CTQ7CommonUiSearch* POIsController::getSharedSearch() { return g_search; }

// The results screen and the listener let go of the search before its parent releases it. Clearing
// both pointers makes a second call do nothing and lets the next screen create a new search.
void POIsController::releaseSearch() {
  if (g_search) {
    SearchResultsController::forgetSearch(g_search);
    g_search->SetSearchListener(nullptr);
    if (g_parent) g_parent->ReleaseSearch(g_search);
  }
  g_search = nullptr;
  g_parent = nullptr;
}

POIsController::POIsController() : GenericControllerImpl(nullptr) {
  TQ7_LOG(TQ7_LOG_DEBUG, "~~~ create pois controller");
  // The shutdown hook is added only when a search was really made. If none could be made, g_search
  // stays null and the next screen tries again.
  if (!g_search) {
    g_parent = ControllerSearch();
    g_search = g_parent ? g_parent->CreateSearch() : nullptr;
    if (g_search) tq7CommonUi::CTQ7CommonUiOwnedServices::AddReleaseHook(&ReleaseOnShutdown);
  }
  if (g_search && !g_search->IsInitialized()) g_search->Initialize();
  if (g_search) g_search->SetSearchListener(this);
}

POIsController::~POIsController() {
  if (g_search) {
    g_search->CancelSearch(false);
    // A newer screen may listen by now; an older one open under this one
    // takes the search back when it starts its own.
    if (g_search->GetSearchListener() == this) g_search->SetSearchListener(nullptr);
  }
  delete m_centre;
  m_centre = nullptr;
}

void POIsController::attachView() {
  if (!m_view) return;
  m_view->setDelegate(this);
  if (!m_busyIndicator) m_busyIndicator = new BusyIndicatorControllerImpl(m_view);
}

// The centre is copied, so the caller's landmark need not outlive the screen. The along-route flag
// is set after the constructor, which may only just have made the search.
POIsController* POIsController::show(const tq7Api::ILandmark* centre, bool alongRoute) {
  POIsModel* model = new POIsModel();
  POIsController* c = new POIsController();
  if (g_search) g_search->EnableSearchAlongRoute(alongRoute);
  model->initialize();
  c->setModel(model);
  if (centre) {
    c->m_centre = new CJSRLandmark();
    c->m_centre->CopyFrom(*centre);
  }
  ControllerLauncher::Instance().Launch(c);
  c->attachView();
  return c;
}

void POIsController::didTapItem(int32 chapter, int32 item) {
  POIsModel* model = static_cast<POIsModel*>(m_model);
  POIsModel::POIsModelItem* row = model ? static_cast<POIsModel::POIsModelItem*>(model->getItem(chapter, item)) : nullptr;
  const tq7Api::IList<tq7Api::ILandmarkCategory>* list =
      model && model->getCategories() ? model->getCategories()->GetCategories() : nullptr;
  const tq7Api::ILandmarkCategory* category = row && list ? list->GetAt(row->getPosition()) : nullptr;
  if (!category) {
    TQ7_ASSERT_TEXT(false, "category");
    return;
  }
  // Without a search object the tap does nothing, whereas an unavailable search tells the user
  // through a message.
  if (!g_search) return;
  if (!g_search->IsSearchAvailable()) {
    MessageDialog::show(GetLocalizedString(kNothingFoundText).GetString(), GetLocalizedString(kNoMapText).GetString(),
                        false);
    return;
  }
  // The screen that searches hears the end (an older screen takes the
  // search back from a newer one).
  g_search->SetSearchListener(this);
  // Busy is set before the search starts, and either listener callback clears it again.
  setBusy(true);
  g_search->SearchPOIsAround(int32(category->GetId()), m_centre);
}

void POIsController::OnFreeTextSearchFinished(int, const tq7Api::IString*) {
  setBusy(false);
  // The results screen, or text 520 when nothing was found.
  if (g_search) SearchResultsController::show(g_search);
}

void POIsController::OnSearchError(int, const tq7Api::IString*) { setBusy(false); }

SearchAlongRouteController* SearchAlongRouteController::create() {
  SearchAlongRouteController* c = new SearchAlongRouteController();
  SearchAlongRouteModel* model = new SearchAlongRouteModel();
  // Until setModel the controller does not hold the model, so this path has to release both.
  if (!model->initialize()) {
    model->release();
    delete c;
    return nullptr;
  }
  c->setModel(model);
  ControllerLauncher::Instance().Launch(c);
  if (!c->m_view) {
    delete c;
    return nullptr;
  }
  c->attachView();
  c->m_text.Assign(u"", 0);
  // Switched on only once the view exists; the destructor switches it off again.
  if (tq7CommonUi::CTQ7CommonUiSearch* s = getSharedSearch()) s->EnableSearchAlongRoute(true);
  return c;
}

SearchAlongRouteController::~SearchAlongRouteController() {
  if (tq7CommonUi::CTQ7CommonUiSearch* s = getSharedSearch()) s->EnableSearchAlongRoute(false);
}

}  // namespace mvc
