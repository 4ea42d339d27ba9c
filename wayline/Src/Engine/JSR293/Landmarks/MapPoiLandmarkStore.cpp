/*
 * Category records are built afresh on each request from the owner's interface strings and the
 * icon resource of the type; both listings go through GetCategory, so they give the same records.
 */
#include "Engine/JSR293/Landmarks/MapPoiLandmarkStore.h"

#include "Platform/Startup/StaticData.h"

int32 CMapPoiLandmarkStore::GetCategory(tq7Api::ILandmarkCategory& out, int32 id) {
  if (id < kFirstCategory || id >= kFirstCategory + kCategoryCount) return -11;
  CMapPoiLandmarkCategoryRecord c;
  // Id 300 is type 44 and reads string 300 - 256 + 197 = 241.
  const wchar* name = m_owner ? m_owner->InterfaceString(uint32(id - kFirstCategory + kFirstString)) : nullptr;
  c.SetName(name ? name : u"");
  c.SetId(uint32(id));
  c.SetIconOwned(new tq7Api::IconImpl(uint32(CStaticData::GetPoiCategoryResId(uint32(id - kFirstCategory)))));
  out.CopyFrom(c);
  return 0;
}

int32 CMapPoiLandmarkStore::GetCategories(tq7Api::ICategoryOutList& out) {
  for (int32 id = kFirstCategory; id < kFirstCategory + kCategoryCount; ++id) {
    CMapPoiLandmarkCategoryRecord c;
    GetCategory(c, id);
    out.Append(c);
  }
  return 0;
}

// The id is checked and used as a category id, so the one category listed carries that same id.
int32 CMapPoiLandmarkStore::GetLandmarkCategories(tq7Api::ICategoryOutList& out, int32 id) {
  out.Clear();
  if (id < kFirstCategory || id >= kFirstCategory + kCategoryCount) return -11;
  CMapPoiLandmarkCategoryRecord c;
  if (GetCategory(c, id) != 0) return -1;
  out.Append(c);
  return 0;
}
