/*
 * Keeps landmarks and their categories in one database file and searches them by area, text and
 * category. Open creates the file or opens an existing one, and both paths connect the tables
 * through Wire before landmarks are read or saved. A change is checked, written to the tables and
 * flushed; adding, updating or removing a landmark or category then also tells the owner. Error
 * codes often come from the shared error record, so several operations clear it first. The dataset
 * searches leave ids in m_results, and GetResultSet hands them out through an enumerator that
 * reads each landmark on demand.
 */
#include "Engine/JSR293/Landmarks/LandmarkStore.h"

#include <algorithm>
#include <cstring>

#include "Engine/QTMap/WGS84Transf.h"
#include "Engine/StringRes/StringResourceManager.h"
#include "Platform/Files/FileUtils.h"
#include "Platform/Startup/StaticData.h"
#include "Platform/StrOps.h"
#include "Platform/System.h"
#include "Platform/TQ7Time.h"

// Exactly ten characters with no terminating zero, so it has to be written and compared with an
// explicit length and not as a C string.
const char CLandmarkStore::kMagic[10] = {'Q', 'U', 'I', 'B', 'L', 'O', '.', 'L', 'M', 'K'};

namespace {

const wchar kFile[] = u"Engine/JSR293/Landmarks/LandmarkStore";

// Clears what an earlier operation recorded. Without this, a stale type 9 could make a later
// failure return -15 where -6 is meant, since failing calls look at LastErrorType.
void ResetErrorRecord() {
  if (tq7PException* e = tq7PException::GetLast()) {
    e->type = 0;
    e->code = 0;
  }
}

int32 LastErrorType() {
  tq7PException* e = tq7PException::GetLast();
  return e ? e->type : 0;
}

bool RecordingOn() {
  tq7PSystem* s = tq7PSystem::Get();
  return s && s->IsErrorRecordingOn();
}

int32 RoundAway(double v) {
  double r = v > 0 ? v + 0.5 : v - 0.5;
  if (r >= 2147483647.0) return 2147483647;
  if (r <= -2147483648.0) return int32(-2147483647 - 1);
  return int32(r);
}

// Whether hay contains needle, letter case ignored (an empty needle is
// always contained).
bool ContainsNoCase(const tq7Api::IString& hay, const tq7Api::IString* needle) {
  if (!needle || needle->IsEmpty()) return true;
  tq7PWString h(hay.GetBuffer());
  return h.FindStringNoCase(needle->GetBuffer()) >= 0;
}

// Reads a string stored as a uint32 unit count and then the units. The count is checked against
// the limit and the bytes left in the stream before any buffer is sized from it: a count of 5
// needs 10 bytes and is refused when only 8 remain. A count of 0 succeeds with an empty string.
bool ReadUnits(tq7PStream& s, tq7PWString& out, uint32 limit) {
  uint32 n;
  if (!s.ReadUInt32(&n)) return false;
  uint64 size = s.GetSize(), pos = s.GetPosition();
  if (n > limit || pos > size || uint64(n) * 2 > size - pos) return false;
  if (!out.SetLength(n)) return false;
  return n == 0 || s.Read(out.GetBuffer(), n * 2) == n * 2;
}

}  // namespace

// --- enumerator ---

CJSRLandmark* CLandmarksEnumeratorCommon::GetAt(int32 index) {
  if (index < 0 || index >= GetCount()) {
    tq7PException::Raise(tq7PSystem::Get(), 9, -1, __LINE__, kFile, nullptr);
    TQ7_ASSERT_TEXT(false, "false");
    return nullptr;
  }
  // The list holds ids only, so a landmark removed since the search still has a place here and is
  // reported as unreadable.
  CJSRLandmark* l = m_table ? m_table->Get(m_ids[size_t(index)]) : nullptr;
  if (!l) {
    tq7PException::Raise(tq7PSystem::Get(), 7, -1, __LINE__, kFile, nullptr);
    TQ7_ASSERT_TEXT(false, "false");
    return nullptr;
  }
  // Stamped at each access, so a store id set later through SetStoreId applies to landmarks
  // fetched after it.
  l->SetStoreId(m_storeId);
  return l;
}

// Copies the landmark, so unlike the pointer from the other overload the result stays usable after
// further table operations.
bool CLandmarksEnumeratorCommon::GetAt(int32 index, tq7Api::ILandmark& out) {
  CJSRLandmark* l = GetAt(index);
  if (!l) return false;
  out.CopyFrom(*l);
  return true;
}

// --- base ---

int32 CLandmarkStoreBase::SetCategoryFilter(const tq7Api::IList<tq7Api::ILandmarkCategory>& categories) {
  // The old filter is dropped first. When an entry is null the call stops with 0, and the
  // categories before it remain as the filter.
  m_filter.clear();
  for (uint32 i = 0; i < categories.GetCount(); ++i) {
    const tq7Api::ILandmarkCategory* c = categories.GetAt(i);
    if (!c) return 0;
    CJSRLandmarkCategoryRecord scratch;
    scratch.CopyFrom(*c);
    m_filter.push_back(int32(scratch.GetId()));
  }
  return 1;
}

// --- persistent store ---

CLandmarkStore::CLandmarkStore(ILandmarkStoreOwner* owner, const wchar* path, const wchar* name, bool isPrivate,
                               int32 ownerId)
    : CLandmarkStoreBase(name, ownerId), m_pOwner(owner), m_path(path ? path : u""),
      m_visibility(isPrivate ? u"prv" : u"pbl") {}

// The close is done in the body because the table members are still alive there; they are
// destroyed only after it ends.
CLandmarkStore::~CLandmarkStore() {
  // The tables are flushed and the working file replaces the store file.
  dbdatabase<int>::Close(true);
}

// The suffix is appended to the whole path and replaces no extension: "a.lmk" gives "a.lmk.tmp".
tq7PWString CLandmarkStore::WorkPath() const {
  tq7PWString w(m_path);
  w.Append(u".tmp");
  return w;
}

// The order of the fields must match ReadHeaderExt. The chain stops at the first write that fails
// and the result is then 0.
int CLandmarkStore::WriteHeaderExt(tq7PStream& s) {
  tq7PWString name(m_name.GetBuffer());
  return s.Write(kMagic, 10) == 10 && s.WriteInt32(int32(kFormat)) && s.WriteInt32(0) && s.WriteString(name) &&
         s.WriteString(m_visibility) && s.WriteInt32(m_ownerId) && s.WriteInt32(m_storeId);
}

// Everything is read into locals and the members are set only at the end, so a header that is cut
// short or has another format leaves the name, visibility, owner and id as they were.
int CLandmarkStore::ReadHeaderExt(tq7PStream& s) {
  char magic[10];
  int32 format, ignored, owner, id;
  tq7PWString name, visibility;
  if (s.Read(magic, 10) != 10 || std::memcmp(magic, kMagic, 10) != 0) return 0;
  if (!s.ReadInt32(&format) || format != int32(kFormat) || !s.ReadInt32(&ignored)) return 0;
  if (!ReadUnits(s, name, kMaxHeaderUnits) || !ReadUnits(s, visibility, kMaxHeaderUnits)) return 0;
  if (!s.ReadInt32(&owner) || !s.ReadInt32(&id)) return 0;
  m_name.Set(name.GetString());
  m_visibility = visibility;
  m_ownerId = owner;
  m_storeId = id;
  return 1;
}

// A file that exists but cannot be opened gives -1 and is not replaced by a new one; Create runs
// only when nothing is at the path.
int32 CLandmarkStore::Open() {
  if (tq7PFiles::Exists(m_path.GetString())) return OpenExisting() ? 0 : -1;
  return Create();
}

// May return false with some tables already open; OpenExisting then closes them all. Wiring comes
// after the tables it connects have been opened.
bool CLandmarkStore::OpenTables() {
  if (!m_items.Open(*this)) return false;
  if (!OpenSpatialIndex()) return false;
  if (!m_categories.Open(*this)) return false;
  // The built-in categories are never removed: a table without one of them
  // was changed outside the store (a key no longer what was written), and
  // the next category added would take the missing one's place.
  for (uint32 id = 0; id < kBuiltIns; ++id)
    if (!m_categories.HasCategory(id)) return false;
  if (!m_mapping.Open(*this)) return false;
  Wire();
  return m_items.LoadNameIndex();
}

// The index opens after the items table; each failure leaves its error in
// the thread's error record.
bool CLandmarkStore::OpenSpatialIndex() {
  const wchar* file = u"Engine/JSR293/Landmarks/LandmarksDb";
  if (!is_open()) {
    tq7PException::Raise(tq7PSystem::Get(), 3, -1, __LINE__, file, u"Error: Database not opened");
    return false;
  }
  bool listed = false;
  // Looks the table up in the directory first, so that a missing table (type 9) can be told from
  // one that is listed but does not open (type 7).
  for (uint32 i = 0; i < GetTableCount() && !listed; ++i)
    listed = TQ7StrCmp(GetEntry(i).name, CLandmarksSpIdxTbl::kTableName) == 0;
  if (!listed) {
    tq7PException::Raise(tq7PSystem::Get(), 9, -1, __LINE__, file, u"Error: Spatial index table doesn't exist");
    return false;
  }
  if (!m_spatial.Open(*this, CLandmarksSpIdxTbl::kTableName, 10240)) {
    tq7PException::Raise(tq7PSystem::Get(), 7, -1, __LINE__, file, u"Error: Table opening error");
    return false;
  }
  return true;
}

// Connects the tables after they are opened or created. Saving and deleting landmarks here goes
// through m_items alone, with no separate call to the spatial index, so the index and the category
// mapping depend on being registered as its foreign tables. The list is cleared first so that
// wiring again does not register them twice.
void CLandmarkStore::Wire() {
  m_items.ClearForeignTables();
  m_items.AddForeignTable(&m_spatial);
  m_items.AddForeignTable(&m_mapping.LandmarkSide());
  m_categories.SetMapping(&m_mapping);
  m_mapping.LandmarkSide().SetCategories(&m_categories);
}

// Tries to open with a working file and, if that fails, opens the store file alone for reading. In
// the read-only state lookups and searches still work, while methods that change the store stop at
// their check for kStateOpen.
bool CLandmarkStore::OpenExisting() {
  tq7PWString work = WorkPath();
  m_state = kStateOpen;
  if (!is_open() && !OpenFile(m_path.GetString(), work.GetString(), false, 0, 0)) {
    if (!OpenFile(m_path.GetString(), nullptr, true, 0, 0)) {
      m_state = kStateNone;
      return false;
    }
    m_state = kStateReadOnly;
  }
  if (!OpenTables()) {
    // Undoes a partial opening. The database is closed with false, unlike in the destructor, and
    // the state becomes kStateNone so that later dataset searches find nothing.
    m_items.Close();
    m_spatial.Detach();
    m_categories.Close();
    m_mapping.Close();
    dbdatabase<int>::Close(false);
    m_state = kStateNone;
    return false;
  }
  return true;
}

int32 CLandmarkStore::Create() {
  // The id comes from the owner, so a store without one cannot be created and answers -14.
  int32 id = m_pOwner ? m_pOwner->AllocateStoreId(1) : -1;
  if (id < 0) return -14;
  // WriteHeaderExt puts the id into the file header, so it is set before the database is created.
  m_storeId = id;
  tq7PWString work = WorkPath();
  bool ok = dbdatabase<int>::Create(m_path.GetString(), work.GetString(), 0);
  // Each step runs only if all before it succeeded; one error is then raised for the whole group.
  ok = ok && m_items.CreateTable(*this);
  ok = ok && m_spatial.Create(*this, CLandmarksSpIdxTbl::kTableName, 10240, CLandmarksSpIdxTbl::World(), 3);
  ok = ok && m_categories.CreateTable(*this);
  ok = ok && m_mapping.CreateTable(*this);
  if (!ok) tq7PException::Raise(tq7PSystem::Get(), 26, 1, __LINE__, kFile, nullptr);
  if (ok) {
    Wire();
    ok = m_items.LoadNameIndex();
  }
  // The built-in categories go into the new table before any other, because ids 0 to 14 are
  // reserved for them and OpenTables refuses a file lacking one. Only the icon is set, 24066 for
  // the first up to 24080 for the last; the name is left out because ShowBuiltInName supplies it
  // on reading.
  for (uint32 i = 0; ok && i < kBuiltIns; ++i) {
    CJSRLandmarkCategoryRecord c;
    c.SetIconOwned(new tq7Api::IconImpl(kBuiltInIcon + i));
    ok = m_categories.AddCategory(c);
  }
  ok = ok && Flush(false, true);
  if (!ok) {
    int32 code = CStaticData::TakeLastErrorCode();
    dbdatabase<int>::Close(false);
    m_state = kStateNone;
    return code;
  }
  m_state = kStateOpen;
  return 0;
}

// Gives 0 on success, so callers can write "if (code = FlushChanges()) return code" and go on only
// when the change is in the working file.
int32 CLandmarkStore::FlushChanges() { return Flush(false, false) ? 0 : CStaticData::TakeLastErrorCode(); }

// Called only after a successful flush, so a listener hears of changes already written. A store
// without an owner tells nobody.
void CLandmarkStore::Notify(int32 event, int32 item) {
  if (m_pOwner) m_pOwner->Notify(m_storeId, event, item);
}

// Fills in the name of a built-in category at reading time, so it follows the current interface
// text and not the file. The owner is asked first, then the string table (category 3 uses string
// 691 + 3 = 694), and the name is empty if neither has it. Categories with id 15 or above keep
// their stored name.
void CLandmarkStore::ShowBuiltInName(CJSRLandmarkCategoryRecord& record) {
  if (record.GetId() >= kBuiltIns) return;
  const wchar* text = m_pOwner ? m_pOwner->BuiltInCategoryName(record.GetId()) : nullptr;
  if (!text && CStaticData::Exists())
    if (CStringResourceManager* strings = CStaticData::GetStringTable())
      text = strings->GetString(kBuiltInText + record.GetId());
  record.SetName(text ? text : u"");
}

// --- categories ---

int32 CLandmarkStore::AddCategory(tq7Api::ILandmarkCategory& category) {
  if (m_state != kStateOpen) return CStaticData::TakeLastErrorCode();
  // Looks for the name among all categories, ignoring case. Built-in names are filled in before
  // comparing, so a new category cannot take a name shown for a built-in one. An unreadable
  // category ends the call with -6, since a duplicate could then not be ruled out.
  for (uint32 i = 0; i < m_categories.GetCategoryCount(); ++i) {
    CJSRLandmarkCategoryRecord* c = m_categories.GetCategory(m_categories.GetCategoryIdAt(i));
    if (!c) return -6;
    ShowBuiltInName(*c);
    if (c->GetName().CompareNoCase(category.GetName()) == 0) return -5;
  }
  CJSRLandmarkCategoryRecord record;
  record.CopyFrom(category);
  if (!m_categories.AddCategory(record)) return CStaticData::TakeLastErrorCode();
  if (int32 code = FlushChanges()) return code;
  // The caller's object receives its new id only once the category is flushed. The cast requires
  // it to be a CJSRLandmarkCategoryRecord.
  static_cast<CJSRLandmarkCategoryRecord&>(category).SetId(record.GetId());
  Notify(3, int32(record.GetId()));
  return 0;
}

int32 CLandmarkStore::RemoveCategory(int32 id) {
  // The built-ins cannot change; external ids 15 to 29 never occur (they
  // would alias built-ins).
  if (id >= 0 && id < int32(kBuiltIns)) return -7;
  if (id < 30) return -11;
  if (m_state != kStateOpen) return CStaticData::TakeLastErrorCode();
  if (!m_categories.HasCategory(uint32(id)) || !m_categories.DeleteCategory(uint32(id))) return -11;
  if (FlushChanges()) return -11;
  Notify(5, id);
  return 0;
}

int32 CLandmarkStore::GetCategory(tq7Api::ILandmarkCategory& out, int32 id) {
  if (id < 0 || (id >= int32(kBuiltIns) && id < 30)) return -11;
  CJSRLandmarkCategoryRecord* c = m_categories.GetCategory(uint32(id));
  if (!c) return -11;
  ShowBuiltInName(*c);
  out.CopyFrom(*c);
  return 0;
}

int32 CLandmarkStore::UpdateCategory(const tq7Api::ILandmarkCategory& category) {
  // The id is checked before the state, so a built-in category answers -7 and an unknown one -11
  // even in a read-only store.
  int32 id = int32(category.GetId());
  if (id >= 0 && id < int32(kBuiltIns)) return -7;
  if (id < 30 || !m_categories.HasCategory(uint32(id))) return -11;
  if (m_state != kStateOpen) return CStaticData::TakeLastErrorCode();
  CJSRLandmarkCategoryRecord record;
  record.CopyFrom(category);
  if (!m_categories.UpdateCategory(record, true)) return CStaticData::TakeLastErrorCode();
  if (int32 code = FlushChanges()) return code;
  Notify(4, id);
  return 0;
}

int32 CLandmarkStore::GetCategories(tq7Api::ICategoryOutList& out) {
  // Adds to what out already holds and skips categories that cannot be read.
  for (uint32 i = 0; i < m_categories.GetCategoryCount(); ++i) {
    CJSRLandmarkCategoryRecord* c = m_categories.GetCategory(m_categories.GetCategoryIdAt(i));
    if (!c) continue;
    ShowBuiltInName(*c);
    out.Append(*c);
  }
  return 0;
}

int32 CLandmarkStore::GetLandmarkCategories(tq7Api::ICategoryOutList& out, int32 landmarkId) {
  // The list is cleared first, so a negative landmark id gives an empty list and 0. The mapping
  // holds internal category numbers, which are converted to external ids before the lookup.
  out.Clear();
  std::vector<uint32> internal;
  if (landmarkId >= 0) m_mapping.CategoriesOf(uint32(landmarkId), internal);
  for (uint32 c : internal) {
    CJSRLandmarkCategoryRecord* r = m_categories.GetCategory(CJSRLandmarksCategoriesTable::ToExternal(c));
    if (!r) continue;
    ShowBuiltInName(*r);
    out.Append(*r);
  }
  return 0;
}

// --- landmarks ---

int32 CLandmarkStore::AddLandmark(tq7Api::ILandmark& landmarkI, int32 categoryId) {
  CJSRLandmark& landmark = static_cast<CJSRLandmark&>(landmarkI);
  ResetErrorRecord();
  const tq7Api::ICoordinates& c = landmark.GetQualifiedCoordinates().GetCoordinates();
  // Degrees become map units of 1e-5 degree: latitude 47.5 gives 4750000. Longitude 181 gives
  // 18100000, above 18000000, and is refused with -15 before the landmark is touched.
  int32 x = RoundAway(c.GetLongitude() * 100000.0), y = RoundAway(c.GetLatitude() * 100000.0);
  if (x < -18000000 || x > 18000000 || y < -9000000 || y > 9000000) return -15;
  // A landmark that already belongs to this store keeps its id. If it is already in the wanted
  // category there is nothing to do, and the call ends with 0 without saving or notifying. Any
  // other landmark loses its old id and is stored as a new one of this store.
  if (landmark.GetStoreId() == m_storeId && landmark.GetId() >= 0) {
    if (categoryId != -1) {
      std::vector<uint32> internal;
      m_mapping.CategoriesOf(uint32(landmark.GetId()), internal);
      uint32 want = CJSRLandmarksCategoriesTable::ToInternal(uint32(categoryId));
      if (std::find(internal.begin(), internal.end(), want) != internal.end()) return 0;
    }
  } else {
    landmark.SetId(-1);
    landmark.SetStoreId(m_storeId);
  }
  // A category that does not exist is refused before anything is stored
  // (the landmark would otherwise be kept although the call failed).
  if (categoryId != -1 && (categoryId < 0 || !m_categories.HasCategory(uint32(categoryId)))) return -15;
  if (landmark.Time().IsZero()) {
    tq7PTime now;
    now.SetNowUTC();
    TQ7SystemTime t;
    now.ToSystemTime(t);
    landmark.Time().Set(t.year, t.month, t.day, t.hour, t.minute, t.second, t.millisecond);
  }
  if (m_state != kStateOpen) {
    tq7PException::Raise(tq7PSystem::Get(), 7, -1, __LINE__, kFile, nullptr);
    return CStaticData::TakeLastErrorCode();
  }
  if (!m_items.Save(landmark)) return CStaticData::TakeLastErrorCode();
  // Membership needs the landmark's id, which a new landmark has only after Save, so this step
  // cannot come earlier.
  if (categoryId != -1 && !m_categories.AddMember(uint32(categoryId), uint32(landmark.GetId()))) {
    // The landmark is already saved at this point, so it is flushed although the call reports a
    // failure.
    FlushChanges();
    return RecordingOn() && LastErrorType() == 9 ? -15 : CStaticData::TakeLastErrorCode();
  }
  if (int32 code = FlushChanges()) return code;
  Notify(0, landmark.GetId());
  return 0;
}

int32 CLandmarkStore::UpdateLandmark(tq7Api::ILandmark& landmarkI) {
  CJSRLandmark& landmark = static_cast<CJSRLandmark&>(landmarkI);
  ResetErrorRecord();
  // Only a landmark that carries this store's id and a valid own id can be updated; one from
  // elsewhere has to go through AddLandmark.
  if (landmark.GetStoreId() != m_storeId || landmark.GetId() < 0) return -15;
  if (landmark.Time().IsZero()) {
    tq7PTime now;
    now.SetNowUTC();
    TQ7SystemTime t;
    now.ToSystemTime(t);
    landmark.Time().Set(t.year, t.month, t.day, t.hour, t.minute, t.second, t.millisecond);
  }
  if (m_state != kStateOpen) return CStaticData::TakeLastErrorCode();
  const tq7Api::ICoordinates& c = landmark.GetQualifiedCoordinates().GetCoordinates();
  int32 x = RoundAway(c.GetLongitude() * 100000.0), y = RoundAway(c.GetLatitude() * 100000.0);
  if (x < -18000000 || x > 18000000 || y < -9000000 || y > 9000000) return -15;
  // An id without a stored record is refused here, so updating a removed landmark does not reach
  // Save.
  if (m_items.Find(uint32(landmark.GetId())).empty()) return -15;
  if (!m_items.Save(landmark)) return CStaticData::TakeLastErrorCode();
  if (int32 code = FlushChanges()) return code;
  Notify(1, landmark.GetId());
  return 0;
}

int32 CLandmarkStore::GetLandmark(tq7Api::ILandmark& out, int32 id) {
  CJSRLandmark* l = id >= 0 ? m_items.Get(uint32(id)) : nullptr;
  if (!l) return -11;
  CJSRLandmark& o = static_cast<CJSRLandmark&>(out);
  // The landmark from Get lives in the table's cache, so it is copied into out and the store id is
  // set on the copy.
  o.Assign(*l);
  o.SetStoreId(m_storeId);
  return 0;
}

int32 CLandmarkStore::RemoveLandmark(int32 id) {
  ResetErrorRecord();
  // Turns the error record into a result: -15 when recording is on and the type is 9, otherwise
  // -6. For id -1 no table is read, the type is still 0 after the reset, and the result is -6.
  auto failure = [] { return RecordingOn() && LastErrorType() == 9 ? -15 : -6; };
  if (m_state != kStateOpen) return CStaticData::TakeLastErrorCode();
  CJSRLandmark probe;
  probe.SetId(id);
  CJSRLandmark* stored = id >= 0 ? m_items.Get(uint32(id)) : nullptr;
  if (!stored) return failure();
  // Deletes by way of a copy, because the cached landmark is only valid until the next table
  // operation and Delete is one.
  probe.Assign(*stored);
  if (!m_items.Delete(probe)) return failure();
  if (FlushChanges()) return -6;
  Notify(2, id);
  return 0;
}

int32 CLandmarkStore::RemoveLandmarkFromCategory(int32 landmarkId, int32 categoryId) {
  ResetErrorRecord();
  if (m_state != kStateOpen) return CStaticData::TakeLastErrorCode();
  if (landmarkId < 0 || categoryId < 0 || !m_categories.RemoveMember(uint32(categoryId), uint32(landmarkId))) return -15;
  if (FlushChanges()) return -15;
  return 0;
}

int32 CLandmarkStore::RemoveLandmarkFromAllCategories(int32 landmarkId) {
  ResetErrorRecord();
  if (m_state != kStateOpen) return CStaticData::TakeLastErrorCode();
  if (landmarkId < 0) return -6;
  // Calls the mapping's landmark side directly with a key that carries just the id. The items
  // table is not involved, so the landmark itself and its place in the spatial index stay.
  CJSRLandmark::CLmkForeignTblKey key{uint32(landmarkId), 0, 0};
  CJSRLandmark none;
  if (!m_mapping.LandmarkSide().OnDelete(none, &key)) return -6;
  if (FlushChanges()) return -6;
  return 0;
}

// Category -1 stands for all landmarks. A category that does not exist gives false, which differs
// from an existing one with no members.
bool CLandmarkStore::CollectIds(int32 categoryId, std::vector<uint32>& out) {
  if (categoryId == -1) return m_items.AllIds(out);
  if (categoryId < 0 || !m_categories.HasCategory(uint32(categoryId))) return false;
  return m_categories.EnumerateMembers(uint32(categoryId), out);
}

int32 CLandmarkStore::GetLandmarkCount(int32& out, int32 categoryId) {
  if (categoryId == -1) {
    // Taken from the table header, so no landmark is read for the total.
    out = m_state == kStateNone ? 0 : int32(m_items.Header().keyCount);
    return 0;
  }
  // An unknown category puts -11 into out while the call still returns 0, so callers have to look
  // at the sign of the count.
  out = categoryId >= 0 && m_categories.HasCategory(uint32(categoryId)) ? m_categories.GetMemberCount(uint32(categoryId))
                                                                        : -11;
  return 0;
}

int32 CLandmarkStore::GetLandmarks(tq7Api::ILandmarkOutList& out, int32 categoryId) {
  std::vector<uint32> ids;
  // The ids are collected before out is cleared, so an unknown category leaves the caller's list
  // as it was.
  if (!CollectIds(categoryId, ids)) return -1;
  out.Clear();
  for (uint32 id : ids) {
    CJSRLandmark* l = m_items.Get(id);
    if (!l) {
      TQ7_ASSERT_TEXT(false, "false");
      continue;
    }
    l->SetStoreId(m_storeId);
    out.Append(*l);
  }
  return 0;
}

// On success the caller owns the list; on failure it is deleted here and out stays null.
int32 CLandmarkStore::CreateLandmarkList(tq7Api::ILandmarkList*& out, int32 categoryId) {
  out = nullptr;
  tq7ApiImpl::CLandmarkListImpl* list = new tq7ApiImpl::CLandmarkListImpl();
  if (!list) return -14;
  int32 r = GetLandmarks(*list, categoryId);
  if (r != 0) {
    delete list;
    return r;
  }
  out = list;
  return 0;
}

// Starts from the ids of the category, narrows them by area, then reads each remaining landmark
// and compares its texts. All given conditions must hold; a null or empty text matches everything.
int32 CLandmarkStore::SearchLandmarks(tq7Api::ILandmarkList*& out, const tq7Api::IGeographicArea* area,
                                      const tq7Api::IAddressInfo* address, const tq7Api::IString* name,
                                      const tq7Api::IString* description, const tq7Api::IString* additional,
                                      int32 categoryId) {
  out = nullptr;
  std::vector<uint32> ids;
  if (!CollectIds(categoryId, ids)) return -1;
  if (area) {
    tq7ApiImpl::TRectangleGeographicArea box;
    area->GetBoundingRectangle(box);
    double lat0 = box.TopLeft().GetLatitude(), lat1 = box.BottomRight().GetLatitude();
    double lon0 = box.TopLeft().GetLongitude(), lon1 = box.BottomRight().GetLongitude();
    recti q(int32(lon0 * 100000.0), int32(lat0 * 100000.0), int32(lon1 * 100000.0), int32(lat1 * 100000.0), true);
    // The query delivers its hits into the items table's result list, so hits of an earlier search
    // have to be removed first.
    m_items.SpatialResults().clear();
    if (!m_spatial.Query(q, m_items)) return -6;
    std::vector<uint32> found = m_items.SpatialResults();
    // set_intersection needs both ranges sorted: ids {9, 2, 5} and hits {5, 9, 7} leave {5, 9}.
    // With an area the results therefore come in ascending id order.
    std::sort(found.begin(), found.end());
    std::sort(ids.begin(), ids.end());
    std::vector<uint32> both;
    std::set_intersection(ids.begin(), ids.end(), found.begin(), found.end(), std::back_inserter(both));
    ids.swap(both);
  }
  tq7ApiImpl::CLandmarkListImpl* list = new tq7ApiImpl::CLandmarkListImpl();
  for (uint32 id : ids) {
    CJSRLandmark* l = m_items.Get(id);
    // Unlike GetLandmarks, which skips an unreadable landmark, a search fails as a whole and frees
    // its partial list.
    if (!l) {
      TQ7_ASSERT_TEXT(false, "false");
      tq7PException::Raise(tq7PSystem::Get(), 7, -1, __LINE__, kFile, nullptr);
      delete list;
      return CStaticData::TakeLastErrorCode();
    }
    l->SetStoreId(m_storeId);
    bool keep = ContainsNoCase(l->GetName(), name) && ContainsNoCase(l->GetDescription(), description) &&
                ContainsNoCase(l->GetAdditionalText(), additional);
    for (uint32 f = 0; keep && address && f < tq7Api::IAddressInfo::kFieldCount; ++f)
      keep = ContainsNoCase(l->GetAddressInfo().GetField(f), &address->GetField(f));
    if (keep && !list->Append(*l)) {
      tq7PException::Raise(tq7PSystem::Get(), 1, -14, __LINE__, kFile, nullptr);
      delete list;
      return CStaticData::TakeLastErrorCode();
    }
  }
  out = list;
  return 0;
}

int32 CLandmarkStore::MakePublic() {
  m_visibility = u"pbl";
  m_ownerId = -1;
  if (m_state != kStateOpen || !GetStream()) return -6;
  tq7PStream& s = *GetStream();
  // Rewrites the start of the database in place: the tag, the table count, then the store's own
  // block. This does not move what follows, because "pbl" and "prv" have the same length and the
  // owner id has a fixed size. A visibility text of another length would break that.
  if (!s.Seek(GetBase(), 0) || s.Write("ASDB1", 5) != 5 || !s.WriteUInt32(GetTableCount()) || !WriteHeaderExt(s))
    return -6;
  return FlushChanges() ? -6 : 0;
}

// --- dataset searches ---

void CLandmarkStore::FilterByCategories(std::vector<uint32>& ids) {
  // Keeps the ids that belong to at least one filter category, in their original order. The inner
  // loop stops at the first match, so a landmark in two chosen categories is kept once. With an
  // empty filter nothing is kept.
  std::vector<uint32> kept;
  std::vector<uint32> internal;
  for (uint32 id : ids) {
    m_mapping.CategoriesOf(id, internal);
    for (int32 f : m_filter) {
      if (f < 0) continue;
      if (std::find(internal.begin(), internal.end(), CJSRLandmarksCategoriesTable::ToInternal(uint32(f))) !=
          internal.end()) {
        kept.push_back(id);
        break;
      }
    }
  }
  ids.swap(kept);
}

void CLandmarkStore::SearchAround(int32 x, int32 y) {
  m_results.clear();
  // The scene's map-unit/metre transform: its north-south scale is fixed,
  // the east-west one follows the latitude set below.
  bool scene = CStaticData::Exists() && CStaticData::GetSceneMgr();
  if (m_state == kStateNone || !scene) return;
  CWGS84Transf transform;
  int32 r = int32(float(m_radius));
  recti q;
  transform.GetRectAroundPoint(q, x, y, r, r);
  m_items.SpatialResults().clear();
  // Whatever lies in the rectangle counts as found, as no distance test follows. A failed query
  // leaves the results empty.
  if (!m_spatial.Query(q, m_items)) return;
  m_results = m_items.SpatialResults();
  FilterByCategories(m_results);
}

bool CLandmarkStore::SearchRect(const recti& r) {
  // Cleared before anything can fail, so a false result never leaves the ids of an earlier search
  // behind.
  m_results.clear();
  if (m_state == kStateNone) return false;
  m_items.SpatialResults().clear();
  if (!m_spatial.Query(r, m_items)) return false;
  m_results = m_items.SpatialResults();
  return true;
}

namespace {
// Collects the index records themselves, so positions are available without reading landmarks. It
// holds a reference to the caller's vector and must not outlive it.
class TRecordSink : public ISpatialResultSink {
 public:
  explicit TRecordSink(std::vector<CJSRLandmark::CLmkForeignTblKey>& out) : m_out(out) {}
  int32 AddResult(const TLmkSpatialRecord& r, const recti& q, bool&) override {
    // as the items table's sink: one branch for the four comparisons
    if ((q.left <= r.x) & (r.x < q.right) & (q.top <= r.y) & (r.y < q.bottom)) m_out.push_back(r);
    return 1;
  }
  int32 AddResults(const TLmkSpatialRecord* first, ptrdiff_t stride, uint32 count, const recti& q, bool&) override {
    AppendRecordsInside(first, stride, count, q, m_out, [](const TLmkSpatialRecord& r) { return r; });
    return 1;
  }

 private:
  std::vector<CJSRLandmark::CLmkForeignTblKey>& m_out;
};
}  // namespace

// Writes only to out; m_results is untouched, so GetResultSet still gives the previous dataset
// search.
bool CLandmarkStore::SearchRecords(const recti& r, std::vector<CJSRLandmark::CLmkForeignTblKey>& out) {
  out.clear();
  if (m_state == kStateNone) return false;
  TRecordSink sink(out);
  return m_spatial.Query(r, sink);
}

CLandmarksEnumeratorCommon& CLandmarkStore::GetResultSet() {
  // The enumerator is built with store id -1, before the real one is known, so the id is set here.
  // The ids are copied into one shared member: a later call replaces what an earlier returned
  // reference shows.
  m_resultSet.SetStoreId(m_storeId);
  m_resultSet.Ids() = m_results;
  return m_resultSet;
}

void CLandmarkStore::SearchByName(const wchar* text) {
  m_results.clear();
  // An empty text finds nothing here, whereas in SearchLandmarks it matches everything.
  if (!text || !text[0] || !m_items.NameIndex()) return;
  // Compares against the loaded name index only, so no landmark is read from the table.
  for (const CJSRLandmarkItemsTable::TNameEntry& e : *m_items.NameIndex())
    if (e.key.FindStringNoCase(text) >= 0) m_results.push_back(e.id);
  FilterByCategories(m_results);
}

// --- statics ---

int32 CLandmarkStore::GetBuiltInCategories(tq7Api::ICategoryOutList& out) {
  // Needs no open store, so the names come from the string table alone. Returns 1 on success and 0
  // when the list refuses an entry, unlike the methods that answer 0 for success.
  for (uint32 i = 0; i < kBuiltIns; ++i) {
    CJSRLandmarkCategoryRecord c;
    c.SetId(i);
    c.SetIconOwned(new tq7Api::IconImpl(kBuiltInIcon + i));
    const wchar* text = nullptr;
    if (CStaticData::Exists())
      if (CStringResourceManager* strings = CStaticData::GetStringTable()) text = strings->GetString(kBuiltInText + i);
    c.SetName(text ? text : u"");
    if (!out.Append(c)) return 0;
  }
  return 1;
}

int32 CLandmarkStore::LoadLandmarksFromFile(const wchar* path, tq7Api::ILandmarkOutList& out, int32 categoryId) {
  // A temporary store without an owner, closed when the function returns. OpenExisting is used in
  // place of Open so that a missing file is not created.
  CLandmarkStore store(nullptr, path, nullptr, false, -1);
  if (!tq7PFiles::Exists(path) || !store.OpenExisting()) return -1;
  int32 r = store.GetLandmarks(out, categoryId);
  // The store is gone after the return, so its id is taken off the landmarks. This is possible
  // only when out is the engine's own list, whose elements can be reached.
  tq7ApiImpl::CLandmarkListImpl* list = dynamic_cast<tq7ApiImpl::CLandmarkListImpl*>(&out);
  if (list)
    for (uint32 i = 0; i < list->GetCount(); ++i) list->At(i)->SetStoreId(-1);
  return r;
}
