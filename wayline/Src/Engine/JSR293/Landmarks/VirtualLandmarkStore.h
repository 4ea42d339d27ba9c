// A landmark store kept in memory only (kind 10): a client fills it with
// landmark copies (each keeps the store id and id it carried), searches it
// by name and around a position like any store, and reads, fills and
// clears it as a landmark list. It has no categories; its searches run only
// when the category filter holds category 0. Nothing is written to disk.
#pragma once
#include <vector>

#include "Engine/JSR293/Landmarks/LandmarkStore.h"

// Told when a store's search has finished, with the store's dataset type.
class ILandmarkSearchListener {
 public:
  virtual ~ILandmarkSearchListener() {}
  virtual void OnDatasetFinished(int32 datasetType) = 0;
};

// The hits of a search: positions in the store's list.
class CVirtualLandmarksEnumerator {
 public:
  explicit CVirtualLandmarksEnumerator(const tq7ApiImpl::CListImpl<tq7Api::ILandmark, CJSRLandmark>* list)
      : m_list(list) {}
  int32 GetCount() const { return int32(m_hits.size()); }
  // Hit i copied into the enumerator's landmark, or null past the count.
  tq7Api::ILandmark* GetAt(int32 i);
  // Hit i copied into out; false (out untouched) past the count.
  bool GetAt(int32 i, CJSRLandmark& out);
  std::vector<int32>& Hits() { return m_hits; }

 private:
  std::vector<int32> m_hits;
  CJSRLandmark m_scratch;
  const tq7ApiImpl::CListImpl<tq7Api::ILandmark, CJSRLandmark>* m_list;
};

class CVirtualLandmarkStore : public CLeastLandmarkStore,
                              public tq7ApiImpl::CListImpl<tq7Api::ILandmark, CJSRLandmark> {
 public:
  enum : int32 { kKind = 10, kDatasetType = 6 };
  CVirtualLandmarkStore(ILandmarkStoreOwner* owner, const wchar* name, const wchar* creation, int32 ownerId);
  // Takes the smallest free id of kind 10: 0, or -14 when none is free.
  int32 Open() override;
  int32 GetDatasetType() const override { return kDatasetType; }
  using CLeastLandmarkStore::GetId;

  int32 AddLandmark(tq7Api::ILandmark& landmark, int32 category) override;
  int32 GetLandmarkCount(int32& out, int32 category) override;
  int32 GetLandmarks(tq7Api::ILandmarkOutList& out, int32 category) override;
  int32 CreateLandmarkList(tq7Api::ILandmarkList*& out, int32 category) override;
  int32 GetCategories(tq7Api::ICategoryOutList&) override { return 0; }
  int32 GetCategory(tq7Api::ILandmarkCategory&, int32) override { return -11; }
  int32 RemoveCategory(int32) override { return -7; }
  int32 IsPublic() override { return 0; }
  int32 MakePublic() override { return 0; }

  // Name containing text (exact case); the listener is told once.
  void SearchByName(const wchar* text, ILandmarkSearchListener* listener);
  void SearchByName(const wchar* text) override { SearchByName(text, nullptr); }
  // Within the search radius (metres) of the position (map units); nobody
  // is told.
  void SearchAround(int32 x, int32 y) override;
  // Every landmark whose integer position lies in r (edges inclusive), in
  // list order, into hits.
  void Collect(const recti& r, std::vector<int32>& hits) const;
  CVirtualLandmarksEnumerator& GetResultSet() { return m_result; }
  const tq7Api::IString& GetCreationText() const { return m_creation; }

 private:
  bool FilterAllows() const;
  ILandmarkStoreOwner* m_owner;
  tq7ApiImpl::TStringImpl m_creation;
  CVirtualLandmarksEnumerator m_scratch;
  CVirtualLandmarksEnumerator m_result;
};
