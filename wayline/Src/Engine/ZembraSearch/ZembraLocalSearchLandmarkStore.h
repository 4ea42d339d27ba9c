// The landmark store that stands for the online local search among the
// store manager's stores (id 0xD000000, kind 13): selecting it switches the
// local search on. It holds no landmarks; its one category (id 0, interface
// string 4, icon 6005) names the local search's results.
#pragma once
#include "Engine/JSR293/Landmarks/LandmarkStore.h"

class CZembraLocalSearchLandmarkCategoryRecord : public CJSRLandmarkCategoryRecord {};

class CZembraLocalSearchLandmarkStore : public CLeastLandmarkStore {
 public:
  enum : int32 { kId = 0xD000000, kKind = 13 };
  enum : uint32 { kNameString = 4, kIcon = 6005 };
  explicit CZembraLocalSearchLandmarkStore(ILandmarkStoreOwner* owner)
      : CLeastLandmarkStore(kId, kKind, u"Zembra Local Search"), m_owner(owner) {}
  int32 GetCategories(tq7Api::ICategoryOutList& out) override;

 private:
  ILandmarkStoreOwner* m_owner;
};
