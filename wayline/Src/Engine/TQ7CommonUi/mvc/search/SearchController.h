// The search screen (screen 14): a menu of search kinds (history,
// favourites, contacts, alerts, address, points of interest, coordinates)
// until the user types; then the free-text search around the current
// position (or around a given place) whose results replace the menu. A
// chosen result is shown on the map, or handed to the open directions
// screen. The typed text and the last results outlive the screen in the
// search service's shared free-text state; the next screen starts from them.
//
// One search screen is open at a time: open() answers the open one.
#pragma once
#include <vector>

#include "Engine/TQ7CommonUi/mvc/contactsutil/ContactsManager.h"
#include "Engine/TQ7CommonUi/mvc/list/GenericControllerImpl.h"
#include "Engine/TQ7CommonUi/mvc/search/FTSSearcher.h"
#include "Engine/TQ7CommonUi/mvc/search/SearchModel.h"
#include "Engine/TQ7CommonUi/mvc/search/SearchResultsController.h"

namespace mvc {

class SearchController : public GenericControllerImpl,
                         public ITQ7ContactSearchListener,
                         public FTSSearcherListener,
                         public ResultsSearchScreen {
 public:
  enum : int32 {
    kScreen = 14,
    kTitle = 21,
    kAroundTitle = 67,
    kNothingFoundText = 520,
    kNoMapTitle = 520,
    kNoMapText = 813,
    kAlertOffIcon = 6061,
    kResultOrigin = 2,
    kContactOrigin = 6,
    kContactPicker = 1
  };
  // Places further than this from the reference are not collected.
  static constexpr double kNearbyMetres = 250000.0;

  // The open search screen, else a new one, launched. reference: the place
  // to search around (copied; null: around the current position);
  // alongRoute: passed on to the points-of-interest screen.
  static SearchController* open(const tq7Api::ILandmark* reference, bool alongRoute);
  // The open search screen, or null.
  static SearchController* getInstance();
  // The launcher's maker of screen 14 (SearchController(null, false)).
  static void registerScreen();

  // The search text becomes text and the shared mode sharedMode (from the
  // results screen).
  void setFilterFromResult(const tq7Api::IString* text, bool sharedMode);
  void setFilterFromResult(const tq7Api::IString& text, bool sharedMode) override {
    setFilterFromResult(&text, sharedMode);
  }

  // GenericControllerImpl
  void closeView(bool) override { GenericControllerImpl::closeView(true); }
  void destroy() override { delete this; }
  void didTapItem(int32 chapter, int32 item) override;
  void notifyCloseView() override;
  tq7Api::IString* getFilter() override;
  tq7Api::IString* getFilterHint() override;
  void onPushFilterBarButton(int32 index) override;
  void onPushKeyboardSubmitButton() override;
  bool onHardwareButtonPressed(int32 button) override;
  void didChangeFilterValue(const tq7Api::IString& text) override;
  int32 getStyleType() override { return 0; }
  tq7Api::IString* getFilterBarButtonLabel(int32 index) override;
  bool isExpandable() override { return m_alongRouteResults; }
  virtual bool getViewExtraFlag() { return isNotChoosingDestination(); }

  // ITQ7ContactSearchListener
  void OnContactLocated(const tq7Api::ILandmark* place) override;
  void OnContactSearchCompleted(const tq7Api::ILandmarkList* places) override;

  // False exactly while the top-level controller's landmark choice is
  // pending for this screen.
  virtual bool isNotChoosingDestination();
  virtual bool isAlongRouteResult() { return m_alongRouteResults; }

  // FTSSearcherListener
  void searchFinished(int reason) override;
  void setBusy(bool busy) override { GenericControllerImpl::setBusy(busy); }
  void restartBusyDelay() override;
  const tq7Api::IString* getSearchFilter() override;
  tq7Api::ILandmark* getReferenceLandmark() override { return m_reference; }

  SearchModel* model() const { return static_cast<SearchModel*>(m_model); }
  FTSSearcher* searcher() const { return m_searcher; }
  bool keepsSearch() const { return m_keepSearch; }
  bool isEdited() const { return m_edited; }
  bool sharedMode() const { return m_sharedMode; }
  bool isAlongRoute() const { return m_alongRoute; }
  // The open screen's flags cleared when its text left the shared text.
  void resetSharedFlags() {
    m_alongRouteResults = false;
    m_sharedMode = false;
  }

 private:
  SearchController(const tq7Api::ILandmark* reference, bool alongRoute);
  ~SearchController() override;
  // The menu row tapped (action id) without or with a reference place.
  void openMenuEntry(int32 action);
  void openAroundEntry(int32 action);
  // The places of the stores near the reference, nearest first, in the
  // results screen; text 520 when none (alerts: switched-off alerts get
  // icon 6061).
  void showNearby(const std::vector<int32>& stores, bool alerts);
  void restoreLastSearch();

  tq7Api::ILandmark* m_reference = nullptr;
  FTSSearcher* m_searcher = nullptr;
  bool m_keepSearch = false;
  bool m_alongRoute = false;
  bool m_alongRouteResults = false;
  bool m_sharedMode = false;
  bool m_edited = false;
  tq7ApiImpl::TStringImpl m_hint, m_buttonLabel;
};

}  // namespace mvc
