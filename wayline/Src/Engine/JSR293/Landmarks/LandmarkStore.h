// Landmark stores: the base of every store (id, owner, name, search radius,
// category filter and the dataset searches), the least store of the kinds
// whose owners have not landed (map points of interest, local-search
// results: every operation answers -4), and the persistent store, one
// ".lmk" record database with the items table, the spatial index and the
// two category tables.
//
// The persistent store's database header carries its own block after the
// table count: "QUIBLO.LMK", int32 format 4, int32 0, the name (uint32
// length in UTF-16 units, then the units), the visibility "pbl" or "prv"
// (same form), int32 owner id, int32 store id. Lengths read from a file are
// at most 1024 units and lie within the file.
//
// The file is opened through a working file beside it ("<path>.tmp"):
// every change is written to the working file and flushed before the
// operation returns; the final file is replaced by the working file when
// the store is closed (its last user released it), so the final path
// always holds a whole store.
#pragma once
#include <vector>

#include "Engine/JSR293/Landmarks/JSRLandmark.h"
#include "Engine/Landmarks/LandmarkCategories.h"
#include "Engine/Landmarks/LandmarkItemsTable.h"
#include "Engine/Landmarks/LandmarkSpatialIndex.h"
#include "LandmarkApi.h"
#include "Platform/Database/db_database.h"
#include "Platform/StrOps.h"

// What a store asks of the manager that made it.
class ILandmarkStoreOwner {
 public:
  virtual ~ILandmarkStoreOwner() {}
  // Events: 0 landmark added, 1 updated, 2 removed, 3 category added, 4
  // updated, 5 removed.
  virtual void Notify(int32 store, int32 event, int32 item) = 0;
  virtual int32 AllocateStoreId(int32 kind) = 0;
  // The interface string with that id, or null.
  virtual const wchar* InterfaceString(uint32 id) {
    (void)id;
    return nullptr;
  }
  // The current text of built-in category i (0..14), or null.
  virtual const wchar* BuiltInCategoryName(uint32 i) {
    (void)i;
    return nullptr;
  }
};

namespace tq7ApiImpl {

// The engine's landmark list: the caller's copy of landmarks.
class CLandmarkListImpl : public CListImpl<tq7Api::ILandmark, CJSRLandmark, tq7Api::ILandmarkList>,
                          public tq7Api::ILandmarkOutList {
 public:
  void Release() override { delete this; }
  void Clear() override { CListImpl::Clear(); }
  // 1 when a copy of the landmark was added.
  int32 Append(const tq7Api::ILandmark& landmark) override {
    CJSRLandmark* copy = new CJSRLandmark();
    if (!copy) return 0;
    copy->Assign(static_cast<const CJSRLandmark&>(landmark));
    return Adopt(copy);
  }
};

class CCategoryListImpl : public CListImpl<tq7Api::ILandmarkCategory, CJSRLandmarkCategoryRecord>,
                          public tq7Api::ICategoryOutList {
 public:
  void Clear() override { CListImpl::Clear(); }
  // 1 when a copy of the category was added.
  int32 Append(const tq7Api::ILandmarkCategory& category) override {
    CJSRLandmarkCategoryRecord* copy = new CJSRLandmarkCategoryRecord();
    if (!copy) return 0;
    copy->CopyFrom(category);
    return Adopt(copy);
  }
};

}  // namespace tq7ApiImpl

// Landmarks of one items table by id (the result of a dataset search): read
// one by one on demand, each stamped with the enumerator's store id.
class CLandmarksEnumeratorCommon {
 public:
  CLandmarksEnumeratorCommon(CJSRLandmarkItemsTable* table, int32 storeId) : m_table(table), m_storeId(storeId) {}
  int32 GetCount() const { return int32(m_ids.size()); }
  // The landmark in the table's cache (valid until the next table
  // operation), or null: error type 9 for an index out of range, 7 for an
  // unreadable landmark.
  CJSRLandmark* GetAt(int32 index);
  // The landmark copied into out; false as above.
  bool GetAt(int32 index, tq7Api::ILandmark& out);
  std::vector<uint32>& Ids() { return m_ids; }
  void SetStoreId(int32 id) { m_storeId = id; }

 private:
  CJSRLandmarkItemsTable* m_table;
  int32 m_storeId;
  std::vector<uint32> m_ids;
};

class CLandmarkStoreBase : public tq7Api::ILandmarkStore, public tq7Alloc {
 public:
  CLandmarkStoreBase(const wchar* name, int32 owner) : m_name(name ? name : u""), m_ownerId(owner) {}
  ~CLandmarkStoreBase() override {}

  int32 GetId() const override { return m_storeId; }
  int64 GetReserved() const override { return 0; }
  const tq7Api::IString& GetName() const override { return m_name; }
  int32 GetOwnerId() const { return m_ownerId; }
  // Prepares the store: 0 or a negative code.
  virtual int32 Open() = 0;
  virtual int32 GetDatasetType() const { return -1; }

  // The dataset searches (results in GetResultIds). Kept categories: a
  // search keeps only landmarks of at least one of them (none set: nothing).
  void SetRadius(int32 radius) { m_radius = radius; }
  int32 GetRadius() const { return m_radius; }
  // 1, or 0 when a category cannot be read.
  int32 SetCategoryFilter(const tq7Api::IList<tq7Api::ILandmarkCategory>& categories);
  // Position in map units (x longitude, y latitude, 1e-5 degree).
  virtual void SearchAround(int32 x, int32 y) { (void)x, (void)y; }
  virtual void SearchByName(const wchar* text) { (void)text; }
  const std::vector<uint32>& GetResultIds() const { return m_results; }
  // The rest of the search-dataset face: a store search finishes at once.
  void SetMaxResults(int32) {}
  void Cancel(int32) {}
  int32 SupportsSearchKind(int32) const { return 0; }
  int32 IsSearchFinished() const { return 1; }
  void ClearResults() {}
  int32 GetAlgError(int32& out) const { return out = 0; }
  int32 GetAlgHint(int32& out) const { return out = 19; }

 protected:
  int32 m_storeId = -1;
  tq7ApiImpl::TStringImpl m_name;
  int32 m_ownerId;
  int32 m_radius = 20000;
  std::vector<int32> m_filter;
  std::vector<uint32> m_results;
};

// A store kind that is registered but not built here: answers -4.
class CLeastLandmarkStore : public CLandmarkStoreBase {
 public:
  CLeastLandmarkStore(int32 id, int32 kind, const wchar* name) : CLandmarkStoreBase(name, -1), m_kind(kind) {
    m_storeId = id;
  }
  int32 Open() override { return 0; }
  int32 GetKind() const override { return m_kind; }
  int32 AddCategory(tq7Api::ILandmarkCategory&) override { return -4; }
  int32 RemoveCategory(int32) override { return -4; }
  int32 GetCategory(tq7Api::ILandmarkCategory&, int32) override { return -4; }
  int32 UpdateCategory(const tq7Api::ILandmarkCategory&) override { return -4; }
  int32 GetCategories(tq7Api::ICategoryOutList&) override { return -4; }
  int32 AddLandmark(tq7Api::ILandmark&, int32) override { return -4; }
  int32 GetLandmarkCategories(tq7Api::ICategoryOutList&, int32) override { return -4; }
  int32 GetLandmark(tq7Api::ILandmark&, int32) override { return -4; }
  int32 RemoveLandmark(int32) override { return -4; }
  int32 RemoveLandmarkFromCategory(int32, int32) override { return -4; }
  int32 RemoveLandmarkFromAllCategories(int32) override { return -4; }
  int32 GetLandmarkCount(int32&, int32) override { return -4; }
  int32 GetLandmarks(tq7Api::ILandmarkOutList&, int32) override { return -4; }
  int32 CreateLandmarkList(tq7Api::ILandmarkList*& out, int32) override {
    out = nullptr;
    return -4;
  }
  int32 SearchLandmarks(tq7Api::ILandmarkList*& out, const tq7Api::IGeographicArea*, const tq7Api::IAddressInfo*,
                        const tq7Api::IString*, const tq7Api::IString*, const tq7Api::IString*, int32) override {
    out = nullptr;
    return -4;
  }
  int32 UpdateLandmark(tq7Api::ILandmark&) override { return -4; }
  int32 IsPublic() override { return 1; }
  int32 MakePublic() override { return -4; }

 private:
  int32 m_kind;
};

class CLandmarkStore : public CLandmarkStoreBase, public dbdatabase<int> {
 public:
  enum : int32 { kStateOpen = 0, kStateNone = 1, kStateReadOnly = 2 };
  enum : uint32 { kFormat = 4, kMaxHeaderUnits = 1024, kBuiltIns = 15, kBuiltInIcon = 24066, kBuiltInText = 691 };
  static const char kMagic[10];

  CLandmarkStore(ILandmarkStoreOwner* owner, const wchar* path, const wchar* name, bool isPrivate, int32 ownerId);
  ~CLandmarkStore() override;

  int32 Open() override;
  int32 GetDatasetType() const override { return 5; }
  int32 GetKind() const override { return 1; }
  int32 AddCategory(tq7Api::ILandmarkCategory& category) override;
  int32 RemoveCategory(int32 id) override;
  int32 GetCategory(tq7Api::ILandmarkCategory& out, int32 id) override;
  int32 UpdateCategory(const tq7Api::ILandmarkCategory& category) override;
  int32 GetCategories(tq7Api::ICategoryOutList& out) override;
  int32 AddLandmark(tq7Api::ILandmark& landmark, int32 categoryId) override;
  int32 GetLandmarkCategories(tq7Api::ICategoryOutList& out, int32 landmarkId) override;
  int32 GetLandmark(tq7Api::ILandmark& out, int32 id) override;
  int32 RemoveLandmark(int32 id) override;
  int32 RemoveLandmarkFromCategory(int32 landmarkId, int32 categoryId) override;
  int32 RemoveLandmarkFromAllCategories(int32 landmarkId) override;
  int32 GetLandmarkCount(int32& out, int32 categoryId) override;
  int32 GetLandmarks(tq7Api::ILandmarkOutList& out, int32 categoryId) override;
  int32 CreateLandmarkList(tq7Api::ILandmarkList*& out, int32 categoryId) override;
  int32 SearchLandmarks(tq7Api::ILandmarkList*& out, const tq7Api::IGeographicArea* area,
                        const tq7Api::IAddressInfo* address, const tq7Api::IString* name,
                        const tq7Api::IString* description, const tq7Api::IString* additional,
                        int32 categoryId) override;
  int32 UpdateLandmark(tq7Api::ILandmark& landmark) override;
  int32 IsPublic() override { return TQ7StrCmp(m_visibility.GetString(), u"pbl") == 0 ? 1 : 0; }
  int32 MakePublic() override;

  void SearchAround(int32 x, int32 y) override;
  void SearchByName(const wchar* text) override;
  // The landmarks whose position lies in r (map units, through the spatial
  // index, no category filter) into the result set; false when the index
  // cannot be queried.
  bool SearchRect(const recti& r);
  // The spatial records {id, x, y} of the landmarks in r, without reading
  // the landmarks; false when the index cannot be queried.
  bool SearchRecords(const recti& r, std::vector<CJSRLandmark::CLmkForeignTblKey>& out);
  // The landmarks the last dataset search found.
  CLandmarksEnumeratorCommon& GetResultSet();

  int ReadHeaderExt(tq7PStream& stream) override;
  int WriteHeaderExt(tq7PStream& stream) override;

  int32 GetState() const { return m_state; }
  const tq7PWString& GetFilePath() const { return m_path; }
  // The 15 built-in categories with their current names and icons.
  static int32 GetBuiltInCategories(tq7Api::ICategoryOutList& out);
  // The landmarks of a file (all for -1), belonging to no store.
  static int32 LoadLandmarksFromFile(const wchar* path, tq7Api::ILandmarkOutList& out, int32 categoryId);

  // Tables (tests and tools).
  CJSRLandmarkItemsTable& Items() { return m_items; }
  CLandmarksSpIdxTbl& Spatial() { return m_spatial; }
  CJSRLandmarksCategoriesTable& Categories() { return m_categories; }
  CLandmarksCategoriesMappingTable& Mapping() { return m_mapping; }

 private:
  int32 Create();
  bool OpenExisting();
  bool OpenTables();
  bool OpenSpatialIndex();
  void Wire();
  // Writes the working file; the last error code on failure (0 on success).
  int32 FlushChanges();
  void Notify(int32 event, int32 item);
  bool CollectIds(int32 categoryId, std::vector<uint32>& out);
  void FilterByCategories(std::vector<uint32>& ids);
  void ShowBuiltInName(CJSRLandmarkCategoryRecord& record);
  tq7PWString WorkPath() const;

  ILandmarkStoreOwner* m_pOwner;
  int32 m_state = kStateOpen;
  CLandmarksSpIdxTbl m_spatial;
  CLandmarksCategoriesMappingTable m_mapping;
  CJSRLandmarkItemsTable m_items;
  CJSRLandmarksCategoriesTable m_categories;
  tq7PWString m_path;
  tq7PWString m_visibility;
  CLandmarksEnumeratorCommon m_resultSet{&m_items, -1};
};
