// The fixed mappings from broad category lists onto the map's
// point-of-interest categories (256 to 343 of the map-POI store): the
// built-in landmark categories, the Tarsel list and the Korvex list. Lists
// handed out stay owned by the mapping and valid until its caches are
// released (a language reload) or it is destroyed.
#pragma once
#include "LandmarkApi.h"

namespace tq7Api {

// The operations every mapping offers, in slot order.
class IPoiCategoryMapping {
 public:
  virtual ~IPoiCategoryMapping() {}
  // The point-of-interest categories of a source category, sorted by name;
  // null outside the source range or when the list cannot be built.
  virtual IList<ILandmarkCategory>* GetPoiCategories(int sourceId) = 0;
  // The source category record; null outside the range, for a category
  // owning no point-of-interest category, or when the list cannot be built.
  virtual ILandmarkCategory* GetSourceCategory(int sourceId) = 0;
  // The source id of a point-of-interest category; -1 outside 256-343, for
  // an unmapped one, or when the mapping cannot be made.
  virtual int GetSourceCategoryId(int poiCategoryId) = 0;
  // The source categories owning at least one point-of-interest category,
  // sorted by name; or null.
  virtual IList<ILandmarkCategory>* GetSourceCategories() = 0;
};

// Source ids 0-14: the persistent store's built-in categories.
class ILandmarkToPoiCategoryMapping : public IPoiCategoryMapping {};
// Source ids 0-16.
class ITarselToPoiCategoryMapping : public IPoiCategoryMapping {};
// Source ids 0-11; reached through the services manager's feature 20110719.
class IKorvexToPoiCategoryMapping : public IPoiCategoryMapping {
 public:
  enum : int { kFeatureId = 20110719 };
};

}  // namespace tq7Api
