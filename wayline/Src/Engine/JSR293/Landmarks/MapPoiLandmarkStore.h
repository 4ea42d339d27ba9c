// The map's points of interest as a read-only landmark store ("MapPoi", id
// 0x6000000, kind 6): its 88 categories are the point-of-interest types
// (category id 256 + type, named by interface string id - 59, with the
// type's icon resource); it holds no landmarks and answers no searches of
// its own. Everything that would change it answers -4.
#pragma once
#include "Engine/JSR293/Landmarks/LandmarkStore.h"

class CMapPoiLandmarkCategoryRecord : public CJSRLandmarkCategoryRecord {};

class CMapPoiLandmarkStore : public CLeastLandmarkStore {
 public:
  enum : int32 { kStoreId = 0x6000000, kKind = 6, kFirstCategory = 256, kCategoryCount = 88, kFirstString = 197 };
  // owner: where the interface strings are read (null: empty names).
  explicit CMapPoiLandmarkStore(ILandmarkStoreOwner* owner)
      : CLeastLandmarkStore(kStoreId, kKind, u"MapPoi"), m_owner(owner) {}
  // 256 to 343: name, id and the type's icon resource (the same icon as the
  // listing gives); -11 for other ids.
  int32 GetCategory(tq7Api::ILandmarkCategory& out, int32 id) override;
  int32 GetCategories(tq7Api::ICategoryOutList& out) override;
  int32 GetLandmarkCategories(tq7Api::ICategoryOutList& out, int32 id) override;
  int32 MakePublic() override { return 1; }

 private:
  ILandmarkStoreOwner* m_owner;
};
