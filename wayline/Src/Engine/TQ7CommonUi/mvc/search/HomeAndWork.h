// The screen that sets the Home or the Work place (screens 26 and 27): it
// lists the favourites, and what is typed runs the free-text search around
// the current position, whose results replace them. The chosen place is
// stored under the name Home (or Work) in the top-level controller's Home
// (or Work) store; a chosen favourite leaves the favourites. When the user
// asked to drive there (a pending landmark choice), the route to the new
// place starts once the screen has closed.
#pragma once
#include "Engine/TQ7CommonUi/mvc/list/GenericControllerImpl.h"
#include "Engine/TQ7CommonUi/mvc/search/FTSSearcher.h"
#include "Platform/DString.h"

struct TStoredLandmark;

namespace mvc {

class SearchHomeAndWorkModel : public GenericModelImpl {
 public:
  enum { kHomeTitle = 723, kWorkTitle = 724, kHomeName = 718, kWorkName = 719, kFilterButton = 139 };
  explicit SearchHomeAndWorkModel(bool isHome);

  bool initialize() override;
  // The favourites as the rows.
  virtual void update();
  // The results of around list 0 as the rows.
  virtual void update(tq7CommonUi::CTQ7CommonUiSearch* search);
  void setSearchFilter(const tq7Api::IString* text);
  // The place stored as Home or Work (a favourite index of 0 or more: that
  // favourite leaves the favourites); whether a place was stored.
  bool setPlace(const tq7Api::ILandmark* landmark, int32 favouriteIndex);
  // Favourite i as a landmark; false outside the store.
  bool favourite(int32 i, CJSRLandmark& out);
  int32 favouritesCount();

  bool hasSimpleStatusText(int32) override { return true; }
  bool hasDetailedStatusText(int32) override { return true; }
  bool hasContentImage(int32) override { return !m_favouritesShown; }
  bool hasStatusImage(int32) override { return false; }
  bool supportsFiltering() override { return true; }
  int32 getFilterBarButtonsCount() override { return 0; }
  tq7Api::IString* getFilterBarButtonLabel(int32) override;
  int32 getKeyboardType() override { return 4; }
  bool acceptsExtrasType(tq7Api::TExtrasType) override { return false; }

  bool isHome() const { return m_isHome; }
  bool favouritesShown() const { return m_favouritesShown; }
  bool isChanged() const { return m_changed; }
  void clearChanged() { m_changed = false; }
  tq7PWString& searchText() { return m_searchText; }
  tq7ApiImpl::TStringImpl& searchTextValue() { return m_searchValue; }

 private:
  tq7PWString m_searchText;
  tq7ApiImpl::TStringImpl m_searchValue, m_buttonLabel;
  bool m_favouritesShown = false;
  bool m_isHome;
  bool m_changed = false;
};

class SearchHomeAndWorkController : public GenericControllerImpl, public FTSSearcherListener {
 public:
  enum { kHomeScreen = 26, kWorkScreen = 27, kNoMapTitle = 520, kNoMapText = 813 };
  // A new screen (there is no single-instance rule), launched; reference:
  // the place the search runs around (null: the current position).
  SearchHomeAndWorkController(const tq7Api::ILandmark* reference, bool isHome);
  ~SearchHomeAndWorkController() override;

  void closeView(bool) override { GenericControllerImpl::closeView(true); }
  void destroy() override { delete this; }
  void didTapItem(int32 chapter, int32 item) override;
  void notifyCloseView() override;
  tq7Api::IString* getFilter() override;
  tq7Api::IString* getFilterHint() override { return getTitle(); }
  void onPushFilterBarButton(int32 index) override {
    if (index == 0) closeView(true);
  }
  void onPushKeyboardSubmitButton() override;
  bool onHardwareButtonPressed(int32 button) override;
  void didChangeFilterValue(const tq7Api::IString& text) override;
  // False exactly while the top-level controller's landmark choice is
  // pending for this screen.
  virtual bool getViewExtraFlag();

  // FTSSearcherListener
  void searchFinished(int reason) override;
  void setBusy(bool busy) override { GenericControllerImpl::setBusy(busy); }
  void restartBusyDelay() override;
  const tq7Api::IString* getSearchFilter() override;
  tq7Api::ILandmark* getReferenceLandmark() override { return m_reference; }

  SearchHomeAndWorkModel* model() const { return static_cast<SearchHomeAndWorkModel*>(m_model); }
  FTSSearcher* searcher() const { return m_searcher; }
  bool isPlaceChosen() const { return m_placeChosen; }

 private:
  tq7Api::ILandmark* m_reference = nullptr;
  FTSSearcher* m_searcher = nullptr;
  bool m_placeChosen = false;
};

}  // namespace mvc
