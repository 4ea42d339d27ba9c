// The points-of-interest screens: a list of the POI categories (setting 93
// of the common-UI settings); tapping one searches the points of that
// category around a place (or the position, then the destination and the
// route) in the one search object all these screens share, and shows them in
// the search results screen. The along-route screen is the same list with
// search along the route on for as long as it exists.
#pragma once
#include <TQ7CommonUiSettings.h>

#include "Engine/JSR293/Landmarks/JSRLandmark.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiSearch.h"
#include "Engine/TQ7CommonUi/mvc/ModelItem.h"
#include "Engine/TQ7CommonUi/mvc/list/GenericControllerImpl.h"
#include "Engine/TQ7CommonUi/mvc/list/GenericModelImpl.h"
#include "Engine/TQ7CommonUi/mvc/search/FTSSearcher.h"

namespace mvc {

class POIsModel : public GenericModelImpl {
 public:
  enum : int32 { kTitle = 40, kCategoriesSetting = 93 };
  class POIsModelItem : public ModelItem {
   public:
    POIsModelItem(const tq7Api::ILandmarkCategory& category, int32 position);
    tq7Api::IString* getSortText() override { return &m_simpleText; }
    uint32* getContentImage(tq7Api::IBitmap& bitmap) override { return drawIconById(bitmap, m_icon); }
    int64 getContentId() override { return m_id; }
    int32 getPosition() const { return m_position; }

   private:
    int32 m_id, m_position, m_icon;
  };

  POIsModel();
  bool initialize() override;
  bool hasStatusImage(int32) override { return false; }
  bool acceptsExtrasType(tq7Api::TExtrasType) override { return false; }
  tq7Api::ITQ7PoiCategories* getCategories() const { return m_categories; }

 private:
  tq7Api::ITQ7PoiCategories* m_categories = nullptr;
};

class POIsController : public GenericControllerImpl, public AroundSearchListener {
 public:
  enum : int32 { kNothingFoundText = 520, kNoMapText = 813 };
  // Screen 18: the categories, searched around centre (null: the position).
  static POIsController* show(const tq7Api::ILandmark* centre, bool alongRoute);
  // The shared search object goes (the screen controller's shut-down).
  static void releaseSearch();
  static tq7CommonUi::CTQ7CommonUiSearch* getSharedSearch();

  ~POIsController() override;

  void didTapItem(int32 chapter, int32 item) override;

  // tq7Api::ITQ7CommonUISearchListener
  void OnSearchStarted(bool) override {}
  void OnSearchProgress(int) override {}
  void OnFreeTextSearchFinished(int code, const tq7Api::IString* text) override;
  void OnSearchError(int code, const tq7Api::IString* text) override;

  const CJSRLandmark* getCentre() const { return m_centre; }

 protected:
  // Makes (or takes) the shared search object.
  POIsController();
  // After the launch: the view's busy indicator.
  void attachView();

 private:
  CJSRLandmark* m_centre = nullptr;
};

class SearchAlongRouteModel : public POIsModel {};

class SearchAlongRouteController : public POIsController {
 public:
  // Screen 20; null when its list or its view cannot be made.
  static SearchAlongRouteController* create();
  ~SearchAlongRouteController() override;

 private:
  SearchAlongRouteController() {}
  tq7ApiImpl::TStringImpl m_text;
};

}  // namespace mvc
