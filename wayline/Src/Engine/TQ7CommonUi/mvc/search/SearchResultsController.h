// The search results screen: the places a search found (up to three
// chapters of a search object: around the place, around the destination,
// along the route) or a ready list of places, one landmark row each. A tap
// hands the row's text to the search screen (or keeps it as the shared
// search text for the next one) and shows the place on the map, or gives it
// to the open directions screen.
#pragma once
#include <LandmarkApi.h>

#include "Engine/TQ7CommonUi/mvc/list/GenericControllerImpl.h"
#include "Engine/TQ7CommonUi/mvc/list/GenericModelImpl.h"

namespace tq7CommonUi {
class CTQ7CommonUiSearch;
}

namespace mvc {

// The open search screen, as the results screen reaches it (set by that
// screen while it is open; not owned).
class ResultsSearchScreen {
 public:
  virtual ~ResultsSearchScreen() {}
  virtual void setFilterFromResult(const tq7Api::IString& text, bool refresh) = 0;
};
void SetOpenSearchScreen(ResultsSearchScreen* screen);
ResultsSearchScreen* GetOpenSearchScreen();

// The chosen result on the map, or given to the open directions screen (on
// its own: the search's list templates and the landmark stores' do not meet
// in one file).
void ShowResultOnMap(const tq7Api::ILandmark* place, int32 origin);

class SearchResultsModel : public GenericModelImpl {
 public:
  enum : int32 { kTitle = 42, kAroundPlaceTitle = 45, kAroundDestinationTitle = 44, kAlongRouteTitle = 43 };
  SearchResultsModel();

  // The chapters of the search (null: the screen controller's own search);
  // the answer of the last chapter filled.
  virtual bool update(tq7CommonUi::CTQ7CommonUiSearch* search);
  // One untitled chapter of the list's places (also for a null list).
  virtual bool update(const tq7Api::ILandmarkList* list);
  // A chapter of around list 0, 1 or 2 of the search (none for an empty
  // list); false when a result could not be read or made into a row.
  bool fillAroundChapter(int32 list, tq7CommonUi::CTQ7CommonUiSearch* search);
  // Rows of every chapter.
  int32 countRows();

  bool isChapterExpanded(int32 chapter) override { return chapter == getChaptersCount() - 1; }
  bool hasDetailedText(int32) override { return true; }
  bool hasSimpleStatusText(int32) override { return true; }
  bool hasDetailedStatusText(int32) override { return true; }
  bool initialize() override { return false; }

 protected:
  ~SearchResultsModel() override {}
};

class SearchResultsController : public GenericControllerImpl {
 public:
  enum : int32 { kNothingFoundText = 520, kDetailsOrigin = 3 };
  // The results of a finished search; text 520 instead of an empty screen.
  static void show(tq7CommonUi::CTQ7CommonUiSearch* search);
  // The places of a list; takeText: a tap while the search screen is open
  // puts the row's text into it.
  static void show(const tq7Api::ILandmarkList* list, bool takeText);
  // The search of the last show(search) (not owned), null after
  // clearLastSearch.
  static tq7CommonUi::CTQ7CommonUiSearch* getLastSearch();
  static void clearLastSearch();
  // Forgets the last search when it is this object (the object goes).
  static void forgetSearch(const tq7CommonUi::CTQ7CommonUiSearch* search);

  void didTapItem(int32 chapter, int32 item) override;
  bool isExpandable() override { return m_alongRoute; }
  bool isAlongRouteResult() const { return m_alongRoute; }
  bool takesText() const { return m_takeText; }

 private:
  SearchResultsController(bool alongRoute, bool takeText)
      : GenericControllerImpl(nullptr), m_alongRoute(alongRoute), m_takeText(takeText) {}
  // Deletes the model and shows text 520 when it has no rows, else opens
  // the screen over it.
  static void open(SearchResultsModel* model, bool alongRoute, bool takeText);

  bool m_alongRoute;
  bool m_takeText;
};

}  // namespace mvc
