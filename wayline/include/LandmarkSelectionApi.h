// A chosen set of landmark stores and, per store, of categories: what a map
// draws, what raises alarms, what a search covers.
#pragma once
#include "LandmarkApi.h"

namespace tq7Api {

class ILandmarkStoresSelection {
 public:
  virtual ~ILandmarkStoresSelection() {}
  virtual int GetStoreCount() = 0;
  // Stores in ascending id order; -12 for an index out of range.
  virtual int GetStoreId(int index) = 0;
  virtual int IsStoreSelected(int storeId) = 0;
  // -11 when the store is not selected.
  virtual int GetCategoryCount(int storeId) = 0;
  // Categories in ascending id order; -11 store not selected, -12 index out
  // of range.
  virtual int GetCategoryId(int storeId, int index) = 0;
  // 0; -5 already selected; -12 for an id the store cannot hold (outside
  // 0-65535, or outside 256-343 for the map-POI store 0x6000000).
  virtual int AddCategory(int storeId, int categoryId) = 0;
  // AddCategory for each element in order: the first result other than 0
  // and -5, else 0.
  virtual int AddCategories(int storeId, const IList<ILandmarkCategory>& categories) = 0;
  // The store with all its categories (category 0 when it cannot be
  // opened): 0.
  virtual int AddStore(int storeId) = 0;
  // 0, or -11 when the store or the category is not selected; the store
  // stays selected with no category.
  virtual int RemoveCategory(int storeId, int categoryId) = 0;
  // 0, or -11.
  virtual int RemoveStore(int storeId) = 0;
  virtual int IsCategorySelected(int storeId, int categoryId) = 0;
};

}  // namespace tq7Api
