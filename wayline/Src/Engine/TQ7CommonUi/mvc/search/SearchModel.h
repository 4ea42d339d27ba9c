// The search screen's list: the menu of search kinds while nothing is
// typed, the results of the free-text search around the place otherwise.
#pragma once
#include "Engine/TQ7CommonUi/TQ7CommonUiSearch.h"
#include "Engine/TQ7CommonUi/mvc/list/GenericModelImpl.h"

#include <vector>

namespace mvc {

class SearchModel : public GenericModelImpl {
 public:
  // Menu rows by action id.
  enum : int32 {
    kHistory = 0,
    kFavourites = 1,
    kContacts = 2,
    kAlerts = 3,
    kAddress = 4,
    kPointsOfInterest = 5,
    kCoordinates = 6
  };
  // aroundLandmark: the screen searches around a given place; alerts: the
  // controller's alerts flag.
  SearchModel(bool aroundLandmark, bool alerts = false, bool debug = false);

  bool initialize() override;
  // The menu.
  virtual void update();
  // The results of the free-text search (around list 0), copied to the
  // shared results too.
  virtual void update(tq7CommonUi::CTQ7CommonUiSearch* search);
  // Results from a list.
  void update(const tq7Api::IList<tq7Api::ILandmark>* list);
  // The chapters of around lists 0, 1 and 2 of the search in place of the
  // rows (the last search restored); an empty list without a search.
  void showAroundChapters(tq7CommonUi::CTQ7CommonUiSearch* search);
  const tq7Api::IString* getSearchFilter();
  void setSearchFilter(const tq7Api::IString* text);
  bool fillAroundChapter(int32 list, tq7CommonUi::CTQ7CommonUiSearch* search);

  bool isMenuShown() const { return m_menuShown; }
  bool isChanged() const { return m_changed; }
  void clearChanged() { m_changed = false; }
  // The row's action id (-1 for none).
  int32 getActionId(int32 chapter, int32 item);

  bool isChapterExpanded(int32 chapter) override { return chapter == getChaptersCount() - 1; }
  bool hasSimpleStatusText(int32) override { return true; }
  bool hasDetailedStatusText(int32) override { return true; }
  bool supportsFiltering() override { return true; }
  int32 getKeyboardType() override { return 4; }
  int32 getFilterBarButtonsCount() override { return 0; }
  tq7Api::IString* getFilterBarButtonLabel(int32) override;

  // Told (while set) when a text that is not the shared search text is set:
  // the open search screen forgets its shared-mode state.
  typedef void (*SharedTextLeft)();
  static void setSharedTextLeftHook(SharedTextLeft hook);

 protected:
  ~SearchModel() override {}

 private:
  tq7ApiImpl::TStringImpl m_searchFilter, m_buttonLabel;
  bool m_menuShown = false;
  bool m_changed = false;
  bool m_aroundLandmark;
  bool m_alerts;
};

// Adds landmark to list (its sorted distances beside it) when it lies within
// 250 km of the reference, ordered by its distance from the current
// position, before places as far; a place whose distance cannot be had
// (no valid position) is left out.
void collectNearby(const tq7Api::ILandmark& landmark, tq7Api::IList<tq7Api::ILandmark>& list,
                   std::vector<double>& distances, const tq7Api::ILandmark& reference,
                   const tq7Api::ICoordinates& current);

}  // namespace mvc
