// The engine's store and category selection: an ordered map from store id
// to a bit set over a window of category ids (a multiple of 32 wide, grown
// downwards or upwards as ids come), following the store manager as a
// listener for its whole life and telling one observer of every change
// (the added notification after each category added and once more at the
// end of a whole store, the removed notification after each removal and
// when the manager reports a store removed).
#pragma once
#include <map>
#include <vector>

#include "LandmarkSelectionApi.h"
#include "Engine/Landmarks/LandmarkCategories.h"
#include "Platform/Periphery/ApiList.h"
#include "Platform/TQ7MemMgr.h"

// What the selection tells: the added and removed notifications of a
// category list, with a null item.
using TCategoryListObserver =
    tq7ApiImpl::CListImpl<tq7Api::ILandmarkCategory, CJSRLandmarkCategoryRecord>::IListImplObserver;

class TLandmarkStoresSelection : public tq7Api::ILandmarkStoresSelection,
                                 public tq7Api::ILandmarkStoreListener,
                                 public tq7Alloc {
 public:
  enum : int32 { kMapPoiStore = 0x6000000, kFirstPoi = 256, kLastPoi = 343, kMaxCategory = 65535 };

  // An owner that only wants to hear that the selection changed.
  class IObserver : public TCategoryListObserver {
   public:
    virtual void OnCategoriesChanged() = 0;
    // A category left the selection (as any change unless overridden).
    virtual void OnCategoryRemoved(CJSRLandmarkCategoryRecord*) { OnCategoriesChanged(); }
    void OnItemAdded(CJSRLandmarkCategoryRecord*) override { OnCategoriesChanged(); }
    void OnItemRemoved(CJSRLandmarkCategoryRecord* category) override { OnCategoryRemoved(category); }

   protected:
    ~IObserver() {}
  };

  // Registers with the manager (null: none, and AddStore opens nothing).
  explicit TLandmarkStoresSelection(tq7Api::ILandmarkStoreManager* manager);
  ~TLandmarkStoresSelection() override;
  TLandmarkStoresSelection(const TLandmarkStoresSelection&) = delete;
  TLandmarkStoresSelection& operator=(const TLandmarkStoresSelection&) = delete;

  void SetObserver(TCategoryListObserver* observer) { m_pObserver = observer; }

  int GetStoreCount() override { return int(m_stores.size()); }
  int GetStoreId(int index) override;
  int IsStoreSelected(int storeId) override { return m_stores.count(storeId) ? 1 : 0; }
  int GetCategoryCount(int storeId) override;
  int GetCategoryId(int storeId, int index) override;
  int AddCategory(int storeId, int categoryId) override;
  int AddCategories(int storeId, const tq7Api::IList<tq7Api::ILandmarkCategory>& categories) override;
  int AddStore(int storeId) override;
  int RemoveCategory(int storeId, int categoryId) override;
  int RemoveStore(int storeId) override;
  int IsCategorySelected(int storeId, int categoryId) override;

  // tq7Api::ILandmarkStoreListener
  void OnLandmarkAdded(int32, int32) override {}
  void OnStoreItemUpdated(int32, int32) override {}
  void OnStoreItemRemoved(int32, int32) override {}
  void OnCategoryAdded(int32, int32) override {}
  void OnReserved1(int32, int32) override { TellRemoved(); }
  void OnReserved2(int32, int32) override { TellRemoved(); }
  void OnStoreAdded(int32) override {}
  void OnStoreRemoved(int32) override { TellRemoved(); }

  // The window of a store's set (words of 32 ids from first); false when
  // the store is not selected.
  bool GetWindow(int storeId, int32& first, int32& last) const;

 private:
  struct TCategorySet {
    std::vector<uint32> words;
    int32 first = 0;
    int32 last = 0;
    int32 count = 0;
    // 0, or -5 when the id was selected already.
    int32 Insert(int32 id);
    bool Contains(int32 id) const;
  };
  void TellAdded() {
    if (m_pObserver) m_pObserver->OnItemAdded(nullptr);
  }
  void TellRemoved() {
    if (m_pObserver) m_pObserver->OnItemRemoved(nullptr);
  }

  std::map<int32, TCategorySet> m_stores;
  TCategoryListObserver* m_pObserver = nullptr;
  tq7Api::ILandmarkStoreManager* m_pManager;
};
