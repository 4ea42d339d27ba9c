/*
 * Stores landmark categories and their members in two tables that mirror each other: one lists
 * landmarks under a category, the other lists categories under a landmark. A new membership is
 * written on the category side first and then handed to the mapping through its foreign-table
 * face, with both inserts recorded in one transaction so that a refusal can be undone. Deletions
 * read one side to learn which records to remove from the other, so the tables must have been
 * joined with SetMapping and SetCategories. In memory, m_ids mirrors the even keys of the
 * categories table and has to change together with them.
 */
#include "Engine/Landmarks/LandmarkCategories.h"

#include <algorithm>

#include "Platform/Periphery/ValueCompanions.h"
#include "Platform/Streams/MemStream.h"
#include "Platform/StrOps.h"
#include "Platform/System.h"

const wchar CLandmarksCategoriesMappingTable::kTableName[] = u"LmkCtgMpp.tbl";
const wchar CJSRLandmarksCategoriesTable::kTableName[] = u"LmkCateg.table";

namespace {

const wchar kFile[] = u"Engine/Landmarks/LandmarkCategories";

void Raise(int32 type, int32 code, int32 line) { tq7PException::Raise(tq7PSystem::Get(), type, code, line, kFile, nullptr); }

bool HasTable(dbDatabase& db, const wchar* name) {
  if (!db.is_open()) return false;
  for (uint32 i = 0; i < db.GetTableCount(); ++i)
    if (TQ7StrCmp(db.GetEntry(i).name, name) == 0) return true;
  return false;
}

uint64 Remaining(tq7PStream& s) {
  uint64 size = s.GetSize(), pos = s.GetPosition();
  // A position of all ones or one past the end counts as nothing left, so the subtraction cannot
  // wrap to a huge size.
  return pos == ~uint64(0) || pos > size ? 0 : size - pos;
}

}  // namespace

// --- the record ---

CJSRLandmarkCategoryRecord::CJSRLandmarkCategoryRecord(const CJSRLandmarkCategoryRecord& o)
    : dbrecord(), tq7Api::ILandmarkCategory(), tq7Alloc() {
  CopyFrom(o);
}

CJSRLandmarkCategoryRecord& CJSRLandmarkCategoryRecord::operator=(const CJSRLandmarkCategoryRecord& o) {
  if (this != &o) CopyFrom(o);
  return *this;
}

void CJSRLandmarkCategoryRecord::SetIconOwned(tq7Api::IIcon* icon) {
  // The record owns its icon, so the one held before is released. Handing in the same pointer
  // again must not release it, or m_pIcon would be left dangling.
  if (m_pIcon && m_pIcon != icon) m_pIcon->Release();
  m_pIcon = icon;
}

void CJSRLandmarkCategoryRecord::CopyFrom(const tq7Api::ILandmarkCategory& other) {
  if (&other == this) return;
  SetName(other.GetName());
  if (other.GetIcon()) SetIconOwned(other.GetIcon()->Clone());
  m_id = other.GetId();
}

bool CJSRLandmarkCategoryRecord::write(tq7PStream& s) {
  // The stored form always has an icon part, so a record without an icon is given one here and
  // keeps it after the write.
  if (!m_pIcon) SetIconOwned(new tq7Api::IconImpl(0));
  tq7Api::BaseIconImpl* icon = tq7Api::IIconBase::ToBaseIconImpl(m_pIcon);
  // A longer name is refused on writing because read rejects it: the record would be stored but
  // could not be loaded again.
  if (!icon || uint32(m_name.GetLength()) > kMaxNameUnits) return false;
  tq7PWString name(m_name.GetBuffer());
  uint8 kind = uint8(icon->GetSerialKind());
  return s.WriteString(name) && s.WriteUInt8(kind) && icon->WriteTo(s);
}

bool CJSRLandmarkCategoryRecord::read(tq7PStream& s) {
  uint32 n;
  if (!s.ReadUInt32(&n)) return false;
  // The length comes from the file: bounded by the name limit and by the
  // bytes that follow.
  if (n > kMaxNameUnits || uint64(n) * 2 > Remaining(s)) return false;
  tq7PWString name;
  if (!name.SetLength(n) || (n && s.Read(name.GetBuffer(), n * 2) != n * 2)) return false;
  m_name.SetN(name.GetString(), n);
  uint8 kind;
  if (!s.ReadUInt8(&kind)) return false;
  tq7Api::BaseIconImpl* icon;
  if (kind == 0) {
    icon = new tq7Api::IconImpl();
  } else if (kind == 1) {
    icon = new tq7Api::IconFileImpl();
  } else {
    TQ7_ASSERT_TEXT(false, "false");
    return false;
  }
  // The record takes the icon before its data is read, so a failed ReadFrom does not leak it. A
  // false result can therefore leave the record with the new name and an unfinished icon.
  SetIconOwned(icon);
  return icon->ReadFrom(s) != 0;
}

// --- ids ---

uint32 CJSRLandmarksCategoriesTable::ToInternal(uint32 external) { return LandmarkCategoryToStoredId(external); }
// External 3 is stored as 6, with its members under key 7, and 6 turns back into 3; 30 stays 30
// both ways.
uint32 CJSRLandmarksCategoriesTable::ToExternal(uint32 internal) { return LandmarkCategoryFromStoredId(internal); }

// --- the mapping ---

int CLandmarksCategoriesMappingTable::CreateTable(dbDatabase& db) {
  return Create(db, kTableName, 0, false, true, 0, 0, false);
}

bool CLandmarksCategoriesMappingTable::Open(dbDatabase& db) {
  Close();
  if (!HasTable(db, kTableName)) return false;
  if (!dbTable7::Open(db, kTableName, 0, false)) return false;
  // A table of this name but of another kind is closed again, so that the mapping does not stay
  // open on records it cannot interpret.
  if (IsOfKind(false, true, false, false)) return true;
  Close();
  return false;
}

dbrecord* CLandmarksCategoriesMappingTable::GetCopyRecord() {
  // One record per thread, shared by all mapping tables used on that thread: its content lasts
  // only until the next use.
  static thread_local CInternalRecord scratch;
  return &scratch;
}

bool CLandmarksCategoriesMappingTable::CategoriesOf(uint32 landmark, std::vector<uint32>& out) {
  out.clear();
  // Records with the same key are neighbours, so the walk ends at the first other key.
  for (iterator it = Find(landmark); !it.empty() && it.key() == landmark; it.Next()) {
    CInternalRecord r;
    if (!ReadRecord(it, r, 0)) continue;
    TQ7_ASSERT_TEXT(std::find(out.begin(), out.end(), r.value) == out.end(), "!HasCategory( nCategoryId )");
    out.push_back(r.value);
  }
  return true;
}

bool CLandmarksCategoriesMappingTable::Add(uint32 landmark, uint32 internalCategory) {
  CInternalRecord r(internalCategory);
  return Insert(landmark, r, 102400, 0) != 0;
}

namespace {

// The first (or last) record {key -> value} of a table of uint32 records.
template <typename TABLE>
bool EraseRecord(TABLE& t, uint32 key, uint32 value, bool last) {
  // Without last, the first match ends the walk; with it, the whole key is walked and the latest
  // match kept. If a key holds 4, 6, 4, removing 4 takes the first record by default and the third
  // with last. Undo steps use last so that an older duplicate survives. When nothing matches, the
  // iterator stays empty and the result is false.
  if (!t.IsOpen() || t.Database()->is_read_only()) return false;
  typename TABLE::iterator at;
  for (typename TABLE::iterator it = t.Find(key); !it.empty() && it.key() == key; it.Next()) {
    CInternalRecord r;
    if (!t.ReadRecord(it, r, 0) || r.value != value) continue;
    at = it;
    if (!last) break;
  }
  return !at.empty() && t.Erase(at) != 0;
}

}  // namespace

bool CLandmarksCategoriesMappingTable::Remove(uint32 landmark, uint32 internalCategory, bool last) {
  return EraseRecord(*this, landmark, internalCategory, last);
}

bool CLandmarksCategoriesMappingTable::CLandmarksCategoriesForeignTable::OnInsert(dbrecord& record, const void* key,
                                                                                 CLandmarkTransaction& transaction) {
  // The roles are swapped against the mapping's own layout: here the landmark is the value and the
  // category the key.
  uint32 landmark = static_cast<CInternalRecord&>(record).value;
  uint32 category = *static_cast<const uint32*>(key);
  if (!m_mapping.Add(landmark, category)) return false;
  if (transaction.Append(new CInsertTransactionOperation(m_mapping, landmark, category))) return true;
  // Append has already deleted the step it could not keep, so no rollback would remove the new
  // mapping record; it is taken out here.
  m_mapping.Remove(landmark, category, true);
  return false;
}

bool CLandmarksCategoriesMappingTable::CLandmarksCategoriesForeignTable::OnDelete(dbrecord& record, const void* key) {
  uint32 landmark = static_cast<CInternalRecord&>(record).value;
  uint32 category = *static_cast<const uint32*>(key);
  return m_mapping.Remove(landmark, category);
}

bool CLandmarksCategoriesMappingTable::CLandmarkItemsForeignTable::OnDelete(dbrecord& /*record*/, const void* key) {
  uint32 landmark = static_cast<const CJSRLandmark::CLmkForeignTblKey*>(key)->id;
  if (!m_mapping.IsOpen() || m_mapping.Database()->is_read_only()) return false;
  // The categories are copied out before any removal, since Remove erases from the very table that
  // CategoriesOf walks. A failed removal is remembered in ok, but the remaining categories are
  // still handled.
  std::vector<uint32> cats;
  m_mapping.CategoriesOf(landmark, cats);
  bool ok = true;
  for (uint32 c : cats) {
    if (m_categories && !m_categories->RemoveMembershipRecord(c, landmark)) ok = false;
    if (!m_mapping.Remove(landmark, c)) ok = false;
  }
  return ok;
}

// --- the categories ---

int CJSRLandmarksCategoriesTable::CreateTable(dbDatabase& db) {
  if (!db.is_open() || db.is_read_only()) return 0;
  if (!Create(db, kTableName, 0, false, false, 0, 0, false)) return 0;
  m_ids.clear();
  return Flush();
}

bool CJSRLandmarksCategoriesTable::Open(dbDatabase& db) {
  Close();
  if (!HasTable(db, kTableName)) return false;
  if (!dbTable7::Open(db, kTableName, 0, false)) return false;
  if (!IsOfKind(false, false, false, false)) {
    Close();
    return false;
  }
  return LoadIds();
}

dbrecord* CJSRLandmarksCategoriesTable::GetCopyRecord() { return &m_scratch; }

bool CJSRLandmarksCategoriesTable::LoadIds() {
  m_ids.clear();
  m_ids.reserve(24);
  // A key repeats once per member, so only a change from the key before is counted. Keys 0, 1, 1,
  // 6 count as three and yield the ids 0 and 6, as odd keys hold memberships. The start value lies
  // above any valid key, so the first key always counts as new.
  uint32 last = 0xFFFFFFFFu, keys = 0;
  for (iterator it = Begin(); !it.empty(); it.Next()) {
    uint32 k = it.key();
    if (k != last) ++keys;
    if ((k & 1) == 0 && k != last) m_ids.push_back(k);
    last = k;
  }
  // The tree holds the keys its header counts: a node that lost keys, or
  // could not be read, would have the next category written over a place
  // the table no longer knows.
  return keys == Header().keyCount;
}

bool CJSRLandmarksCategoriesTable::HasCategory(uint32 id) const {
  // Without this test external 16 would be taken for built-in 8, whose stored id is also 16.
  if (!IsExternalId(id)) return false;
  uint32 c = ToInternal(id);
  return (c & 1) == 0 && std::find(m_ids.begin(), m_ids.end(), c) != m_ids.end();
}

uint32 CJSRLandmarksCategoriesTable::GetCategoryIdAt(uint32 index) const {
  TQ7_ASSERT_TEXT(index < m_ids.size(), "nCategoryIndex < (int32)m_vCategoryId.size()");
  // The order is key order after loading, but categories added since then stand at the end, even
  // when they took a low id that had become free.
  return index < m_ids.size() ? ToExternal(m_ids[index]) : 0xFFFFFFFFu;
}

bool CJSRLandmarksCategoriesTable::AddCategory(CJSRLandmarkCategoryRecord& record) {
  if (m_ids.size() >= kMaxCategories) return false;
  // The search starts at 0 and steps over odd numbers, which are membership keys, so the id of a
  // deleted category is used again. With 0, 2 and 6 taken, c ends at 4 and the record gets
  // external id 2.
  uint32 c = 0;
  while (c <= kMaxInternalId && std::find(m_ids.begin(), m_ids.end(), c) != m_ids.end()) c += 2;
  if (c > kMaxInternalId) return false;
  if (!Insert(c, record, 102400, 0)) return false;
  // Only after a successful insert do m_ids and the record's id change, so a failure leaves both
  // as they were.
  m_ids.push_back(c);
  record.SetId(ToExternal(c));
  return true;
}

CJSRLandmarkCategoryRecord* CJSRLandmarksCategoriesTable::GetCategory(uint32 id) {
  uint32 c = ToInternal(id);
  if (!IsOpen() || (c & 1) || !IsExternalId(id)) return nullptr;
  iterator it = Find(c);
  if (it.empty() || !ReadRecord(it, m_scratch, 0)) return nullptr;
  // The stored form has no id field, so the id is set from the key after each read.
  m_scratch.SetId(ToExternal(c));
  return &m_scratch;
}

bool CJSRLandmarksCategoriesTable::UpdateCategory(CJSRLandmarkCategoryRecord& record, bool allowGrowth) {
  uint32 c = ToInternal(record.GetId());
  if (!IsOpen() || m_db->is_read_only() || (c & 1) || !IsExternalId(record.GetId())) return false;
  iterator it = Find(c);
  if (it.empty()) return false;
  // Written in place when it is no longer than the stored record, else at
  // new space when growth is allowed.
  CJSRLandmarkCategoryRecord old;
  // Both records are written to memory to compare their stored sizes. With a packed icon id, a
  // name of 5 units takes 4 + 10 + 1 + 4 = 19 bytes and one of 8 units takes 25, so that renaming
  // needs allowGrowth.
  tq7PBinMem was, now;
  if (!ReadRecord(it, old, 0) || !was.Create(64, true) || !now.Create(64, true) || !old.write(was) ||
      !record.write(now))
    return false;
  bool grows = now.GetSize() > was.GetSize();
  if (grows && !allowGrowth) return false;
  return UpdateAt(it, record, grows, 102400, 0) != 0;
}

bool CJSRLandmarksCategoriesTable::RemoveRecord(uint32 key, uint32 value, bool last) {
  return EraseRecord(*this, key, value, last);
}

bool CJSRLandmarksCategoriesTable::DeleteCategory(uint32 id) {
  uint32 c = ToInternal(id);
  if ((c & 1) || !IsExternalId(id) || !IsOpen() || m_db->is_read_only()) return false;
  iterator it = Find(c);
  if (it.empty() || !Erase(it)) return false;
  it.Release();
  bool ok = true;
  std::vector<uint32> members;
  // The member list can still be read although the category record is gone, because it depends
  // only on the records under c + 1.
  EnumerateMembers(id, members);
  for (uint32 l : members) {
    if (m_mapping && !m_mapping->Remove(l, c)) ok = false;
    if (!RemoveMembershipRecord(c, l)) ok = false;
  }
  // Duplicate memberships (a landmark added twice) go as well.
  while (!Find(c + 1).empty()) {
    iterator m = Find(c + 1);
    if (!Erase(m)) {
      ok = false;
      // Without this exit, a record that cannot be erased would be found again forever.
      break;
    }
  }
  auto at = std::find(m_ids.begin(), m_ids.end(), c);
  if (at == m_ids.end()) return false;
  // The id goes even when a membership could not be removed, because the category record itself no
  // longer exists; ok still reports the failure.
  m_ids.erase(at);
  return ok;
}

int32 CJSRLandmarksCategoriesTable::GetMemberCount(uint32 id) {
  uint32 c = ToInternal(id);
  if ((c & 1) || !IsExternalId(id) || !IsOpen()) return -1;
  // Counts records rather than landmarks: one added twice counts twice here but appears once in
  // EnumerateMembers. -1 means a closed table or an id that cannot name a category.
  int32 n = 0;
  for (iterator it = Find(c + 1); !it.empty() && it.key() == c + 1; it.Next()) ++n;
  return n;
}

bool CJSRLandmarksCategoriesTable::EnumerateMembers(uint32 id, std::vector<uint32>& out) {
  out.clear();
  uint32 c = ToInternal(id);
  if ((c & 1) || !IsExternalId(id)) return false;
  for (iterator it = Find(c + 1); !it.empty() && it.key() == c + 1; it.Next()) {
    CInternalRecord r;
    if (!ReadRecord(it, r, 0)) return false;
    if (std::find(out.begin(), out.end(), r.value) == out.end()) out.push_back(r.value);
  }
  return true;
}

bool CJSRLandmarksCategoriesTable::AddMember(uint32 id, uint32 landmark) {
  uint32 c = ToInternal(id);
  if ((c & 1) || !IsExternalId(id) || std::find(m_ids.begin(), m_ids.end(), c) == m_ids.end()) {
    Raise(9, 0, __LINE__);
    return false;
  }
  CLandmarkTransaction transaction;
  CInternalRecord r(landmark);
  if (!Insert(c + 1, r, 102400, 0)) {
    Raise(7, 0, __LINE__);
    return false;
  }
  if (!transaction.Append(new CInsertTransactionOperation(*this, c + 1, landmark))) {
    // The step was not kept, so the membership is removed by hand; last picks the record just
    // added if the landmark was already a member.
    RemoveRecord(c + 1, landmark, true);
    Raise(7, 0, __LINE__);
    return false;
  }
  // The face receives the internal id as its key and adds its own step to the same transaction, so
  // a rollback covers both tables. Without a mapping the membership is refused.
  if (!m_foreign || !m_foreign->OnInsert(r, &c, transaction)) {
    transaction.Rollback();
    Raise(7, 0, __LINE__);
    return false;
  }
  // Drops the steps without undoing them, which lets both inserts stand.
  transaction.Forget();
  return true;
}

bool CJSRLandmarksCategoriesTable::RemoveMember(uint32 id, uint32 landmark) {
  uint32 c = ToInternal(id);
  if ((c & 1) || !IsExternalId(id)) return false;
  // The category side decides the result: once its record is gone, a missing mapping record only
  // trips the assertion and the call still returns true.
  if (!RemoveMembershipRecord(c, landmark)) return false;
  if (m_mapping && !m_mapping->Remove(landmark, c)) TQ7_ASSERT_TEXT(false, "false");
  return true;
}
