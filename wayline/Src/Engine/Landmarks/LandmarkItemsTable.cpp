/*
 * Keeps landmark records in a database table, with a cache of recently used landmarks and an
 * optional index sorted by name. Save and Update write the record first, then carry the change
 * through the foreign tables and the name index, collecting undo steps in one transaction; Delete
 * visits the same places without one. Each change to a record must also reach the cache and the
 * index, or they would answer with old data. A pointer from Get can be reused or deleted by later
 * calls, so Save and Delete copy what it points to before going on.
 */
#include "Engine/Landmarks/LandmarkItemsTable.h"
#include "Platform/Startup/StaticData.h"

#include <algorithm>
#include <cstring>

#include "Platform/StrOps.h"
#include "Platform/System.h"

const wchar CJSRLandmarkItemsTable::kTableName[] = u"Landmarks.table";

namespace {

const wchar kFile[] = u"Engine/Landmarks/LandmarkItemsTable";

void Raise(int32 type, int32 code, int32 line, const wchar* message = nullptr) {
  tq7PException::Raise(tq7PSystem::Get(), type, code, line, kFile, message);
}

bool HasTable(dbDatabase& db, const wchar* name) {
  for (uint32 i = 0; i < db.GetTableCount(); ++i)
    if (TQ7StrCmp(db.GetEntry(i).name, name) == 0) return true;
  return false;
}

bool KeyLess(const tq7PWString& a, const tq7PWString& b) { return TQ7StrCmp(a.GetString(), b.GetString()) < 0; }

}  // namespace

CJSRLandmarkItemsTable::CJSRLandmarkItemsTable() {}

CJSRLandmarkItemsTable::~CJSRLandmarkItemsTable() { Close(); }

int CJSRLandmarkItemsTable::WriteHeaderExt(tq7PStream& s) {
  // The version is written as five characters without a terminating zero. New tables start with
  // minor 1 and so carry 02.10, while a table read as 02.00 keeps that mark when its header is
  // written again.
  const char* text = m_minor == 0 ? "02.00" : "02.10";
  if (s.Write(text, 5) != 5) {
    Raise(6, -1, __LINE__);
    return 0;
  }
  return 1;
}

int CJSRLandmarkItemsTable::ReadHeaderExt(tq7PStream& s) {
  char text[5];
  if (s.Read(text, 5) != 5) {
    Raise(5, -1, __LINE__);
    return 0;
  }
  if (std::memcmp(text, "02.00", 5) == 0) {
    m_major = 2;
    m_minor = 0;
  } else if (std::memcmp(text, "02.10", 5) == 0) {
    m_major = 2;
    m_minor = 1;
  } else {
    Raise(27, -1, __LINE__);
    return 0;
  }
  return 1;
}

int CJSRLandmarkItemsTable::CreateTable(dbDatabase& db) {
  m_major = 2;
  m_minor = 1;
  return Create(db, kTableName, 0, true, false, kClusterSize, 0, false);
}

bool CJSRLandmarkItemsTable::Open(dbDatabase& db) {
  Close();
  if (!db.is_open()) {
    Raise(3, -1, __LINE__, u"Error: Database not opened");
    return false;
  }
  if (!HasTable(db, kTableName)) {
    Raise(9, -1, __LINE__, u"Error: Table doesn't exist");
    return false;
  }
  if (!dbTable7::Open(db, kTableName, 0, false) || !IsOfKind(true, false, false, true)) {
    Raise(5, -1, __LINE__);
    dbTable7::Close();
    return false;
  }
  return true;
}

int CJSRLandmarkItemsTable::Close() {
  // The list owns the landmarks and the map only points into the list, so both are emptied
  // together. Pointers handed out by Get end here.
  for (CJSRLandmark* l : m_lru) delete l;
  m_lru.clear();
  m_cache.clear();
  return dbTable7::Close();
}

uint32 CJSRLandmarkItemsTable::GetMemoryUsage(uint32* nodeCount) {
  // The name index (its entries and their keys), the cached landmarks and
  // the B-tree's node cache.
  uint64 bytes = dbTable7::GetMemoryUsage(nodeCount);
  bytes += m_names.capacity() * sizeof(TNameEntry);
  for (const TNameEntry& e : m_names) bytes += e.key.GetCapacityBytes();
  // Three pointers per list node and four per map entry are estimates of what the containers add.
  bytes += m_lru.size() * (sizeof(CJSRLandmark) + 3 * sizeof(void*));
  bytes += m_cache.bucket_count() * sizeof(void*) + m_cache.size() * 4 * sizeof(void*);
  return bytes > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32(bytes);
}

bool CJSRLandmarkItemsTable::AllIds(std::vector<uint32>& out) {
  out.clear();
  for (iterator it = Begin(); !it.empty(); it.Next()) out.push_back(it.key());
  return true;
}

bool CJSRLandmarkItemsTable::LoadNameIndex() {
  m_names.clear();
  // From here on NameAdd and NameRemove maintain the index; until this is set they leave it alone.
  m_hasNameIndex = true;
  m_lastId = 0;
  CJSRLandmark scratch;
  for (iterator it = Begin(); !it.empty(); it.Next()) {
    ++m_reads;
    if (!ReadRecord(it, scratch, FormatContext())) continue;
    TNameEntry e{it.key(), tq7PWString()};
    GetSortName(e.key, scratch);
    m_names.push_back(e);
    // Save counts on from this id when it numbers a new landmark.
    m_lastId = std::max(m_lastId, it.key());
  }
  // The stable sort leaves landmarks of equal name in table order.
  std::stable_sort(m_names.begin(), m_names.end(),
                   [](const TNameEntry& a, const TNameEntry& b) { return KeyLess(a.key, b.key); });
  return true;
}

void CJSRLandmarkItemsTable::GetSortName(tq7PWString& out, const CJSRLandmark& l) {
  // Joins the non-empty parts with single spaces, the description first: description "Cafe", no
  // name and "Main" in field 5 give "Cafe Main". NameRemove finds an entry by this text, so it
  // must be given the landmark as it was when indexed.
  out.Empty();
  auto add = [&](const tq7Api::IString& s) {
    if (s.IsEmpty()) return;
    if (out.GetLength()) out.AppendChar(u' ');
    out.Append(s.GetBuffer());
  };
  add(l.GetDescription());
  add(l.GetName());
  static const uint32 kFields[] = {5, 7, 9, 10, 11, 13};
  for (uint32 f : kFields) add(l.GetAddressInfo().GetField(f));
}

CJSRLandmark* CJSRLandmarkItemsTable::Get(uint32 id) {
  // The cache first: it holds only ids stored in the table (an entry goes
  // with its record), so a hit answers as the table's search would, without
  // the search's node reads.
  auto hit = m_cache.find(id);
  if (hit != m_cache.end()) {
    // Moves the node to the front without copying it, so the iterators kept in m_cache stay valid.
    m_lru.splice(m_lru.begin(), m_lru, hit->second);
    return *hit->second;
  }
  iterator it = Find(id);
  if (it.empty()) {
    Raise(9, 0, __LINE__);
    return nullptr;
  }
  // A record read without its details (the static data's short-read flag)
  // is never cached: a later full read of the id must not get it.
  if (CStaticData::Exists() && CStaticData::GetLandmarkFlag()) {
    if (!m_pShortEntry) m_pShortEntry.reset(new CJSRLandmark());
    ++m_reads;
    if (!ReadRecord(it, *m_pShortEntry, FormatContext())) {
      Raise(7, 0, __LINE__);
      return nullptr;
    }
    // The single short entry is overwritten by the next such read, so the returned pointer is good
    // only until then.
    m_pShortEntry->SetId(int32(id));
    return m_pShortEntry.get();
  }
  CJSRLandmark* entry;
  if (m_lru.size() >= kCacheEntries) {
    // The least recently used entry is taken over.
    entry = m_lru.back();
    // The map entry must go while the landmark still carries its old id, before ReadRecord fills
    // it anew. A pointer obtained earlier for that id now shows another landmark.
    m_cache.erase(uint32(entry->GetId()));
    m_lru.pop_back();
  } else {
    entry = new CJSRLandmark();
  }
  ++m_reads;
  if (!ReadRecord(it, *entry, FormatContext())) {
    // At this point the entry is in neither the list nor the map, so nothing else would free it.
    delete entry;
    Raise(7, 0, __LINE__);
    return nullptr;
  }
  entry->SetId(int32(id));
  m_lru.push_front(entry);
  m_cache[id] = m_lru.begin();
  return entry;
}

void CJSRLandmarkItemsTable::CacheDrop(uint32 id) {
  auto hit = m_cache.find(id);
  if (hit == m_cache.end()) return;
  // The order matters: the landmark is reached through the list node, and the node through the map
  // entry, so the map entry goes last.
  delete *hit->second;
  m_lru.erase(hit->second);
  m_cache.erase(hit);
}

bool CJSRLandmarkItemsTable::NameAdd(uint32 id, const CJSRLandmark& l) {
  if (!m_hasNameIndex) return true;
  TNameEntry e{id, tq7PWString()};
  GetSortName(e.key, l);
  // The new entry goes behind those of equal name, which keeps the index sorted without another
  // sort.
  auto at = std::upper_bound(m_names.begin(), m_names.end(), e,
                             [](const TNameEntry& a, const TNameEntry& b) { return KeyLess(a.key, b.key); });
  m_names.insert(at, e);
  return true;
}

void CJSRLandmarkItemsTable::NameRemove(uint32 id, const CJSRLandmark& l) {
  if (!m_hasNameIndex) return;
  TNameEntry e{id, tq7PWString()};
  GetSortName(e.key, l);
  // Landmarks may share a name: the binary search narrows the index to equal names, then the id
  // picks the one entry to erase.
  auto range = std::equal_range(m_names.begin(), m_names.end(), e,
                                [](const TNameEntry& a, const TNameEntry& b) { return KeyLess(a.key, b.key); });
  for (auto it = range.first; it != range.second; ++it) {
    if (it->id == id) {
      m_names.erase(it);
      return;
    }
  }
}

bool CJSRLandmarkItemsTable::CInsertTransactionOperation::Undo() {
  // Dropped together with the record, since Get asks the cache first and would still return the
  // landmark.
  m_table.CacheDrop(m_id);
  iterator it = m_table.Find(m_id);
  return !it.empty() && m_table.Erase(it);
}

bool CJSRLandmarkItemsTable::CUpdateTransactionOperation::Undo() {
  // Without a free-space check; the table's own format.
  m_table.CacheDrop(uint32(m_old.GetId()));
  return m_table.UpdateAt(m_at, m_old, true, 0, m_table.FormatContext()) != 0;
}

bool CJSRLandmarkItemsTable::Save(CJSRLandmark& landmark) {
  // Only an id found in the table leads to an update. A negative or unknown id means an insert,
  // and the landmark then gets a new id even if it brought one.
  if (landmark.GetId() >= 0 && !Find(uint32(landmark.GetId())).empty()) {
    CJSRLandmark* cached = Get(uint32(landmark.GetId()));
    if (!cached) return false;
    // Update may overwrite or delete the cached entry while it still needs the old state, so it is
    // given a copy.
    CJSRLandmark stored(*cached);
    return Update(landmark, stored);
  }
  CLandmarkTransaction transaction;
  // New ids are even: after 8, 9 is passed over and 10 is used. m_lastId moves on before the
  // insert, so a failed save leaves a gap instead of offering the same id again.
  uint32 id = m_lastId + 1;
  while (id & 1) ++id;
  m_lastId = id;
  int32 oldId = landmark.GetId();
  landmark.SetId(int32(id));
  if (!Insert(id, landmark, kMinFreeSpace, FormatContext())) {
    landmark.SetId(oldId);
    Raise(6, 1, __LINE__);
    return false;
  }
  auto undo = [&]() {
    transaction.Rollback();
    landmark.SetId(oldId);
    return false;
  };
  if (!transaction.Append(new CInsertTransactionOperation(*this, id))) {
    Raise(1, -14, __LINE__);
    return undo();
  }
  TLmkSpatialRecord key = landmark.GetForeignKey();
  // The foreign tables share the transaction, so if one refuses, the steps recorded before it are
  // undone, newest first. The error code names the table: index 0 gives 2, index 2 gives 4.
  for (uint32 i = 0; i < m_foreign.size(); ++i) {
    if (!m_foreign[i]->OnInsert(landmark, &key, transaction)) {
      Raise(31, int32(i + 2), __LINE__);
      return undo();
    }
  }
  if (!NameAdd(id, landmark)) {
    Raise(31, int32(m_foreign.size() + 3), __LINE__);
    return undo();
  }
  transaction.Forget();
  return true;
}

bool CJSRLandmarkItemsTable::Update(CJSRLandmark& landmark, const CJSRLandmark& stored) {
  uint32 id = uint32(landmark.GetId());
  CLandmarkTransaction transaction;
  iterator at = Find(id);
  // The record is written over its own clusters (a longer one takes more).
  if (at.empty() || !UpdateAt(at, landmark, true, kMinFreeSpace, FormatContext())) {
    Raise(6, 0, __LINE__);
    // A write cut short may have changed the record: the stored copy goes back.
    if (!at.empty()) {
      CJSRLandmark back(stored);
      // Passing 0 leaves out the free-space check, so the old record can go back even where the
      // update was refused for lack of room.
      UpdateAt(at, back, true, 0, FormatContext());
    }
    CacheDrop(id);
    return false;
  }
  if (!transaction.Append(new CUpdateTransactionOperation(*this, at, stored))) {
    CJSRLandmark back(stored);
    UpdateAt(at, back, true, 0, FormatContext());
    CacheDrop(id);
    Raise(1, -14, __LINE__);
    return false;
  }
  at.Release();
  TLmkSpatialRecord oldKey = stored.GetForeignKey();
  oldKey.id = id;
  TLmkSpatialRecord newKey = landmark.GetForeignKey();
  // OnUpdate takes records it may change, while stored is const, so a copy stands in for the old
  // state.
  CJSRLandmark oldCopy(stored);
  for (uint32 i = 0; i < m_foreign.size(); ++i) {
    if (!m_foreign[i]->OnUpdate(oldCopy, landmark, &oldKey, &newKey, transaction)) {
      Raise(6, int32(i + 1), __LINE__);
      transaction.Rollback();
      return false;
    }
  }
  tq7PWString a, b;
  GetSortName(a, stored);
  GetSortName(b, landmark);
  // The index is touched only when the sort name differs; moving a landmark to other coordinates
  // leaves it alone. The old entry is looked up by the old name, hence the stored copy.
  if (TQ7StrCmp(a.GetString(), b.GetString()) != 0) {
    NameRemove(id, stored);
    if (!NameAdd(id, landmark)) {
      Raise(1, int32(m_foreign.size() + 1), __LINE__);
      NameAdd(id, stored);
      transaction.Rollback();
      return false;
    }
  }
  // The cache shows the saved state.
  auto hit = m_cache.find(id);
  if (hit != m_cache.end()) {
    **hit->second = landmark;
    (*hit->second)->SetId(int32(id));
  }
  transaction.Forget();
  return true;
}

bool CJSRLandmarkItemsTable::Delete(const CJSRLandmark& landmark) {
  if (landmark.GetId() < 0) {
    Raise(9, 0, __LINE__);
    return false;
  }
  uint32 id = uint32(landmark.GetId());
  CJSRLandmark* cached = Get(id);
  if (!cached) return false;
  // The foreign tables and the name index need the old content after the record is erased, so it
  // is copied out of the cache first.
  CJSRLandmark stored(*cached);
  iterator it = Find(id);
  bool ok = !it.empty() && Erase(it);
  it.Release();
  TLmkSpatialRecord key = landmark.GetForeignKey();
  key.id = id;
  // A failure does not end the deletion: the other tables, the index and the cache are still
  // visited, and the error is raised afterwards. Nothing is put back.
  for (IForeignTable* f : m_foreign)
    if (!f->OnDelete(stored, &key)) ok = false;
  NameRemove(id, stored);
  CacheDrop(id);
  if (!ok) {
    Raise(7, 0, __LINE__);
    return false;
  }
  return true;
}

namespace {
// The four comparisons joined without short cuts: the index hands over
// whole nodes, most of their points outside the rectangle on one side or
// another, so a branch per comparison would mostly be mispredicted.
inline bool InQuery(const TLmkSpatialRecord& r, const recti& q) {
  // Left and top edges belong to the rectangle, right and bottom do not. With left 10 and right
  // 20, x = 10 is inside and x = 20 outside, so a point on the border of two adjoining rectangles
  // is found once.
  return (q.left <= r.x) & (r.x < q.right) & (q.top <= r.y) & (r.y < q.bottom);
}
}  // namespace

int32 CJSRLandmarkItemsTable::AddResult(const TLmkSpatialRecord& r, const recti& q, bool& /*stop*/) {
  // Ids are appended to what m_spatial already holds, and stop is left untouched, so this callback
  // does not itself ask for an early end.
  if (InQuery(r, q)) m_spatial.push_back(r.id);
  return 1;
}

int32 CJSRLandmarkItemsTable::AddResults(const TLmkSpatialRecord* first, ptrdiff_t stride, uint32 count,
                                         const recti& q, bool& /*stop*/) {
  // Does the work of AddResult for a run of records lying stride apart, keeping only their ids.
  AppendRecordsInside(first, stride, count, q, m_spatial, [](const TLmkSpatialRecord& r) { return r.id; });
  return 1;
}
