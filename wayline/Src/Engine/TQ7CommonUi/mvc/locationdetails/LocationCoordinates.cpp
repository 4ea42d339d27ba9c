// The coordinates' place shown as every other place (on its own: the
// search's list templates and the landmark stores' do not meet in one file).
#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiOwnedServices.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiSearch.h"
#include "Engine/ApiImpl/ServicesManagerImpl.h"
#include "Engine/TQ7CommonUi/mvc/locationdetails/LocationCoordinates.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiShared.h"
#include "Engine/TQ7CommonUi/mvc/dialog/Dialogs.h"
#include "Engine/TQ7CommonUi/mvc/search/FTSSearcher.h"
#include "Platform/Logger.h"
#include "Engine/TQ7CommonUi/mvc/search/SearchResultsController.h"
#include "Platform/Startup/StaticData.h"

namespace mvc {

tq7CommonUi::CTQ7CommonUiSearch* ControllerMainSearch() {
  CNavInstructionsRenderer* controller =
      CNavInstructionsRenderer::HasInstance() ? CNavInstructionsRenderer::GetInstance() : nullptr;
  tq7CommonUi::CTQ7CommonUiOwnedServices* owned = tq7CommonUi::CTQ7CommonUiOwnedServices::Of(controller);
  return owned ? owned->GetSearch() : nullptr;
}

tq7Api::ILandmark* MakeCoordinatesPlace(double latitude, double longitude) {
  // The screen controller's search names the place.
  tq7CommonUi::CTQ7CommonUiSearch* search = ControllerMainSearch();
  tq7Api::CServicesManager* manager = CStaticData::Exists() ? CStaticData::GetServicesManager() : nullptr;
  tq7Api::ILandmark* place = nullptr;
  // The order matters: Produce runs only once the search and the manager are known to exist. It
  // reports success as 0 and fills place.
  if (!search || !manager || manager->Produce(place) != 0 || !place) return nullptr;
  if (search->MakeCoordinatesLandmark(latitude, longitude, *place)) return place;
  // A place the search refuses goes back to the manager, otherwise it would be leaked.
  ReleaseCoordinatesPlace(place);
  return nullptr;
}

void ReleaseCoordinatesPlace(tq7Api::ILandmark* place) {
  tq7Api::CServicesManager* manager = CStaticData::Exists() ? CStaticData::GetServicesManager() : nullptr;
  // A null place is accepted, and once the services manager has gone this does nothing.
  if (manager && place) manager->Release(place);
}

// Holds a search created by the main search and listens to it. The main search must outlive this
// object, because the destructor returns the held search to it. A run goes from OnSearchStarted,
// which shows the dialog, to either the finished or the error callback, both of which close it.
class DetailsOwnSearch : public AroundSearchListener {
 public:
  DetailsOwnSearch(tq7CommonUi::CTQ7CommonUiSearch* main, tq7CommonUi::CTQ7CommonUiSearch* own,
                   DetailsResultsHandler handler)
      : m_main(main), m_search(own), m_handler(handler) {
    m_search->SetSearchListener(this);
  }
  ~DetailsOwnSearch() override {
    // The results screen drops the search and the listener is removed before the cancel, so
    // cancelling cannot call back into an object being destroyed. The release comes last because
    // the steps before it still use the search.
    SearchResultsController::forgetSearch(m_search);
    m_search->SetSearchListener(nullptr);
    m_search->CancelSearch(false);
    closeDialog();
    m_main->ReleaseSearch(m_search);
  }
  bool searchAround(const tq7Api::ILandmark& centre) { return m_search->SearchAllPOIsAround(&centre) == 0; }
  bool progressShown() const { return m_dialog != nullptr; }

  void OnSearchStarted(bool) override {
    // A further start while the dialog pointer is set keeps that dialog instead of stacking a
    // second one.
    if (m_dialog) return;
    const tq7PWString text = GetLocalizedString(128);
    m_dialog = MessageDialog::showBusy(u"", text.GetString());
  }
  void OnSearchProgress(int) override {}
  void OnFreeTextSearchFinished(int, const tq7Api::IString*) override {
    // The progress dialog is closed before the handler opens a screen of its own. The handler gets
    // the search by reference, and it stays owned here.
    closeDialog();
    if (m_handler) m_handler(*m_search);
  }
  void OnSearchError(int code, const tq7Api::IString*) override {
    TQ7_LOG(TQ7_LOG_ERROR, "SearchController search error %d", code);
    closeDialog();
  }

 private:
  void closeDialog() {
    if (!m_dialog) return;
    TQ7_LOG(TQ7_LOG_INFO, "CLOSING THE DIALOG");
    // (Destroyed when its view reports the close.)
    if (Displayable::isValidDisplayable(m_dialog)) m_dialog->closeView(true);
    // Cleared whether or not the dialog was still valid, so that the next start can show a new
    // one.
    m_dialog = nullptr;
  }
  tq7CommonUi::CTQ7CommonUiSearch* m_main;
  tq7CommonUi::CTQ7CommonUiSearch* m_search;
  DetailsResultsHandler m_handler;
  MessageDialog* m_dialog = nullptr;
};

int32 AroundResultCount(tq7CommonUi::CTQ7CommonUiSearch& results) { return results.GetAroundResultCount(0); }

DetailsOwnSearch* MakeDetailsOwnSearch(DetailsResultsHandler handler) {
  tq7CommonUi::CTQ7CommonUiSearch* main = ControllerMainSearch();
  tq7CommonUi::CTQ7CommonUiSearch* own = main ? main->CreateSearch() : nullptr;
  if (!own) return nullptr;
  // An already initialized search is used as it is. One that fails to initialize is handed back to
  // the main search, not deleted.
  if (!own->IsInitialized() && !own->Initialize()) {
    main->ReleaseSearch(own);
    return nullptr;
  }
  return new DetailsOwnSearch(main, own, handler);
}

// Null is accepted; the details controller relies on this when no search could be made.
void ReleaseDetailsOwnSearch(DetailsOwnSearch* search) { delete search; }
bool SearchPlacesAround(DetailsOwnSearch& search, const tq7Api::ILandmark& centre) {
  return search.searchAround(centre);
}
bool IsProgressShown(const DetailsOwnSearch& search) { return search.progressShown(); }

}  // namespace mvc
