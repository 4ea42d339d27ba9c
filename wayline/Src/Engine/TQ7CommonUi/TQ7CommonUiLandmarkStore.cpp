/*
 * Manages one named category of landmarks in a persistent store and keeps its file in step with a
 * cloud copy. Initialize opens the store, loads the category into m_landmarks and attaches m_view,
 * which supplies the sorted and filtered positions callers use. Changes are written to m_store
 * first, then Reload refreshes the list and view, and then the file is handed to the host for
 * upload. Import goes the other way and merges a remote file by time stamps. Many methods share
 * the work landmarks m_scratch and m_edit, so their contents last only until the next such call.
 */
#include "Engine/TQ7CommonUi/TQ7CommonUiLandmarkStore.h"

#include <inttypes.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>

#include "Engine/JSR293/Landmarks/LandmarkStoreMgr.h"
#include "Engine/JSR293/MapService.h"
#include "Engine/TQ7CommonUi/mvc/alerts/AlertFields.h"
#include "Platform/Files/FileUtils.h"
#include "Platform/Logger.h"
#include "Platform/StrOps.h"
#include "Platform/System.h"

namespace tq7CommonUi {

// These keys carry their own separator and go to the mvc alert functions, whereas AddExtraField
// takes a bare key and appends the equals sign itself.
const wchar CTQ7CommonUiLandmarkStore::kUpdateStampKey[] = u"lmk_update_time_stamp = ";
const wchar CTQ7CommonUiLandmarkStore::kAlertEnabledKey[] = u"alert_enabled = ";
const wchar CTQ7CommonUiLandmarkStore::kAlertIdKey[] = u"alert_id = ";
const wchar CTQ7CommonUiLandmarkStore::kAlertRadiusKey[] = u"alert_radius = ";

namespace {

// One host serves all stores of the process. It is not owned here and may be null, so every use
// has to test it.
ILandmarkStoreHost* g_host = nullptr;

std::u16string Units(const tq7Api::IString& s) { return std::u16string(s.GetBuffer(), s.GetLength()); }
bool StartsWith(const std::u16string& text, const std::u16string& key) { return text.compare(0, key.size(), key) == 0; }
std::string Narrow(const wchar* s) { return std::string(tq7PAString(s ? s : u"").GetString()); }

// The extra texts of a landmark as plain strings.
std::vector<std::u16string> Texts(const tq7Api::ILandmark& landmark) {
  tq7ApiImpl::CListImpl<tq7Api::IString, tq7ApiImpl::TStringImpl> list;
  landmark.GetExtraTexts(list);
  std::vector<std::u16string> out;
  for (int i = 0; i < list.Count(); ++i)
    if (const tq7Api::IString* s = list.GetAt(i)) out.push_back(Units(*s));
  return out;
}

// Replaces the whole list of extra texts, so a caller that wants to keep the existing ones must
// read them first and pass them back.
void SetTexts(tq7Api::ILandmark& landmark, const std::vector<std::u16string>& texts) {
  tq7ApiImpl::CListImpl<tq7Api::IString, tq7ApiImpl::TStringImpl> list;
  for (const std::u16string& t : texts) {
    tq7ApiImpl::TStringImpl s(t.c_str());
    list.Add(s);
  }
  landmark.SetExtraTexts(list);
}

// Landmarks oldest first by time stamp (null entries count as oldest).
void SortByTime(tq7ApiImpl::CLandmarkListImpl& list) {
  std::vector<CJSRLandmark*> items;
  for (int i = 0; i < list.Count(); ++i) items.push_back(list.At(i));
  // INT64_MIN lies below the 0 that TimeValue gives for an invalid stamp, so null entries come
  // before undated landmarks.
  auto value = [](const CJSRLandmark* l) { return l ? tq7Api::TLandmarkSortMethod::TimeValue(*l) : INT64_MIN; };
  std::make_heap(items.begin(), items.end(), [&](const CJSRLandmark* a, const CJSRLandmark* b) { return value(a) < value(b); });
  std::sort_heap(items.begin(), items.end(), [&](const CJSRLandmark* a, const CJSRLandmark* b) { return value(a) < value(b); });
  // Reorder in place through swaps.
  for (int i = 0; i < int(items.size()); ++i)
    for (int j = i; j < list.Count(); ++j)
      if (list.At(j) == items[size_t(i)]) {
        // Positions before i are final, so the search starts at i. Entries are recognised by
        // address, which relies on SwapAt exchanging the pointers.
        list.SwapAt(uint32(i), uint32(j));
        break;
      }
}

int64 UpdateStamp(const tq7Api::ILandmark& l) {
  return mvc::GetAlertInteger64(&l, CTQ7CommonUiLandmarkStore::kUpdateStampKey);
}

}  // namespace


// A history lists by time alone, newest first; other stores sort by name, then description, then
// distance, ascending. Nothing is opened until Initialize.
CTQ7CommonUiLandmarkStore::CTQ7CommonUiLandmarkStore(const wchar* name, int32 maxCount, bool history)
    : m_maxCount(maxCount),
      m_name(name ? name : u""),
      m_sortKey1(history ? 4 : 1),
      m_sortKey2(history ? 0 : 2),
      m_sortKey3(history ? 0 : 3),
      m_ascending(!history),
      m_filterText(u"") {}

// The store handle belongs to the engine's store manager, which may be gone
// (or another one) by now: only what the object made itself is freed here;
// Close gives the store back.
CTQ7CommonUiLandmarkStore::~CTQ7CommonUiLandmarkStore() {
  delete m_scratch;
  delete m_edit;
  if (m_view) {
    // The view's destructor calls Reset, which releases an attached source. Without detaching,
    // m_landmarks would be released there and once more below.
    m_view->DetachSource();
    delete m_view;
  }
  if (m_landmarks) m_landmarks->Release();
}

void CTQ7CommonUiLandmarkStore::SetHost(ILandmarkStoreHost* host) { g_host = host; }
ILandmarkStoreHost* CTQ7CommonUiLandmarkStore::GetHost() { return g_host; }

// Looked up anew on each call instead of being cached, because the manager can be gone or replaced
// during the life of this object.
CLandmarkStoreMgr* CTQ7CommonUiLandmarkStore::Manager() const {
  tq7Api::IServicesManager* sm = tq7Api::IServicesManager::ServicesManager(true);
  return sm ? dynamic_cast<CLandmarkStoreMgr*>(sm->GetLandmarkStoreManager()) : nullptr;
}

tq7ApiImpl::TStringImpl CTQ7CommonUiLandmarkStore::GetFileName() const {
  tq7PWString n(m_name);
  n.Append(u".lmk");
  return tq7ApiImpl::TStringImpl(n.GetString());
}

// Tries three sources in turn: a registered persistent store of this name, an existing file in the
// landmark folder, and finally a new store. If an earlier Initialize failed after opening, m_store
// is still set, so the loop gives back whatever it opens and the held store is used.
bool CTQ7CommonUiLandmarkStore::OpenStore() {
  CLandmarkStoreMgr* mgr = Manager();
  if (!mgr) return false;
  tq7Api::ILandmarkStoreEnumerator& e = mgr->GetStoreEnumerator(-1);
  // The ids are gathered before any store is opened, so the loop below does not depend on the
  // enumerator staying unchanged meanwhile.
  std::vector<int32> ids;
  for (int32 i = 0; i < e.GetStoreCount(); ++i) ids.push_back(e.GetStoreIdAt(i));
  for (int32 id : ids) {
    if (mgr->GetStoreKind(id) != CLandmarkStoreMgr::kKindPersistent) continue;
    tq7Api::ILandmarkStore* s = mgr->OpenLandmarkStore(id);
    if (!s) continue;
    // The first exact match is kept, and every other store opened on the way is released again so
    // that its use count does not grow.
    if (!m_store && TQ7StrCmp(s->GetName().GetBuffer(), m_name.GetString()) == 0) {
      m_store = s;
    } else {
      mgr->ReleaseLandmarkStore(s);
    }
  }
  if (m_store) return true;
  tq7ApiImpl::TStringImpl name(m_name.GetString());
  // The file of a store closed before is registered again, not made anew.
  tq7PWString path = CLandmarkStoreMgr::LandmarkFolder();
  tq7PFiles::AppendPath(path, GetFileName().GetBuffer());
  int32 id = -1;
  if (tq7PFiles::Exists(path.GetString())) {
    tq7ApiImpl::TStringImpl folder(CLandmarkStoreMgr::LandmarkFolder().GetString());
    id = mgr->AddLandmarkStoreFile(name, folder);
  } else {
    id = mgr->CreateLandmarkStore(name, tq7Api::ILandmarkStoreManager::EPublic, -1, nullptr);
  }
  if (id < 0) return false;
  m_store = mgr->OpenLandmarkStore(id);
  return m_store != nullptr;
}

// The category bears the same name as the store and is created when absent. Needs m_store;
// m_categoryId changes only on success.
bool CTQ7CommonUiLandmarkStore::FindCategory() {
  tq7ApiImpl::CCategoryListImpl categories;
  if (m_store->GetCategories(categories) != 0) return false;
  for (int i = 0; i < categories.Count(); ++i) {
    const tq7Api::ILandmarkCategory* c = categories.GetAt(i);
    if (c && TQ7StrCmp(c->GetName().GetBuffer(), m_name.GetString()) == 0) {
      m_categoryId = int32(c->GetId());
      return true;
    }
  }
  CJSRLandmarkCategoryRecord record;
  tq7ApiImpl::TStringImpl name(m_name.GetString());
  record.SetName(name);
  if (m_store->AddCategory(record) != 0) return false;
  // The id is read back from the record, so this must follow AddCategory, which assigns it.
  m_categoryId = int32(record.GetId());
  return true;
}

// Refills the list behind the view's back. The view's entries are indices into the old contents,
// so callers must attach the list again before using the view.
bool CTQ7CommonUiLandmarkStore::Load() {
  m_landmarks->Clear();
  return m_store->GetLandmarks(*m_landmarks, m_categoryId) == 0;
}

void CTQ7CommonUiLandmarkStore::Resort() {
  if (!m_view) return;
  tq7ApiImpl::TCoordinates reference;
  reference.Reset();
  // A failed position query must not leave a partly filled reference, as that would order
  // landmarks by distance from a meaningless point.
  if (g_host && g_host->GetCurrentPosition(reference) != 0) reference.Reset();
  tq7Api::TLandmarkSortKeys keys(m_sortKey1, m_sortKey2, m_sortKey3, &reference);
  m_view->Sort(keys, m_ascending);
  tq7ApiImpl::TTextFilterImpl filter;
  filter.SetText(m_filterText);
  tq7Api::TCommonUiLandmarkFilter criteria;
  criteria.filter = &filter;
  // The view takes the filter over with Assign, so the local one may go out of scope. The saved
  // text is applied here because a reset view has lost it.
  m_view->ApplyFilter(criteria);
}

void CTQ7CommonUiLandmarkStore::Reload() {
  if (!m_store || !m_landmarks || !m_view) return;
  Load();
  // The order matters. Reset would release an attached list, so it is detached first, and
  // SetSource refuses while one is attached. Reset also forgets the sort keys; otherwise Resort
  // would pass the same keys, Sort would report no change and the new entries would stay in source
  // order. Positions obtained before a reload may name other landmarks afterwards.
  m_view->DetachSource();
  m_view->Reset();
  m_view->SetSource(m_landmarks);
  Resort();
}

bool CTQ7CommonUiLandmarkStore::Initialize(int32 iconId, bool showOnMap) {
  if (m_initialized) return true;
  if (!tq7Api::IServicesManager::ServicesManager(true) || m_name.IsEmpty()) {
    TQ7_LOG(TQ7_LOG_WARNING, "CTQ7CommonUiLandmarkStore::Initialize() - Not initialized!");
    return false;
  }
  // The cloud copies are read first but taken in (and their files deleted)
  // only once the local store is open.
  tq7ApiImpl::CLandmarkListImpl cloud;
  std::vector<tq7PWString> copies;
  CollectCloudCopies(cloud, copies);
  if (!OpenStore()) {
    TQ7_LOG(TQ7_LOG_WARNING, "CTQ7CommonUiLandmarkStore::Initialize() - Error creating %s!",
            Narrow(m_name.GetString()).c_str());
    return false;
  }
  if (!FindCategory()) {
    TQ7_LOG(TQ7_LOG_WARNING, "CTQ7CommonUiLandmarkStore::Initialize() - Not initialized!");
    return false;
  }
  // Objects left from an earlier failed attempt are reused.
  if (!m_scratch) m_scratch = new CJSRLandmark();
  if (!m_edit) m_edit = new CJSRLandmark();
  if (!m_landmarks) m_landmarks = new tq7ApiImpl::CLandmarkListImpl();
  // Set before the cloud copies are added, because FindDuplicate reports no match while this is
  // false and each copy would then be stored as a new landmark.
  m_initialized = Load();
  if (!m_view) m_view = new TCommonUiLandmarkView();
  m_view->DetachSource();
  m_view->Reset();
  m_view->SetSource(m_landmarks);
  Resort();
  if (!m_initialized) {
    TQ7_LOG(TQ7_LOG_WARNING, "CTQ7CommonUiLandmarkStore::Initialize() - Not initialized!");
    return false;
  }
  // One refused landmark keeps all the files, since failures are not tracked by file. The next
  // Initialize reads them again, and landmarks already taken in are then normally found as
  // duplicates and updated.
  bool allTaken = true;
  for (int i = 0; i < cloud.Count(); ++i) {
    CJSRLandmark copy;
    copy.CopyContentFrom(*cloud.At(i));
    // Without a default icon the copies get the cloud icon; with one they keep the icon they came
    // with.
    if (iconId < 0) copy.SetIconId(kCloudIconId);
    if (AddLandmark(copy, -1) != 0) allTaken = false;
  }
  // A copy whose landmarks were all taken in leaves the folder.
  if (allTaken)
    for (const tq7PWString& path : copies) tq7PFiles::DeleteFile(path.GetString());
  // Assigned after the loop so that AddOrUpdate does not put this default on the cloud copies.
  m_defaultIconId = iconId;
  if (showOnMap) ShowOnMap();
  return true;
}

// Undoes Initialize so that it can run again. Name, sort keys and direction survive, while the
// filter text is dropped.
void CTQ7CommonUiLandmarkStore::Close() {
  delete m_scratch;
  m_scratch = nullptr;
  delete m_edit;
  m_edit = nullptr;
  if (m_view) {
    m_view->DetachSource();
    m_view->Reset();
    delete m_view;
    m_view = nullptr;
  }
  if (m_landmarks) m_landmarks->Release();
  m_landmarks = nullptr;
  m_filterText.Set(u"");
  if (m_store) {
    // The map selection is keyed by store id, so the category has to leave it while m_store can
    // still be asked.
    if (m_initialized && m_shownOnMap && g_host) {
      if (CMapService* ms = dynamic_cast<CMapService*>(g_host->GetMapService())) {
        TLandmarkStoresSelection& selection = ms->GetLandmarkStores();
        selection.RemoveCategory(m_store->GetId(), m_categoryId);
        // A store left without a shown category leaves the selection.
        if (selection.IsStoreSelected(m_store->GetId()) && selection.GetCategoryCount(m_store->GetId()) == 0)
          selection.RemoveStore(m_store->GetId());
      }
    }
    if (CLandmarkStoreMgr* mgr = Manager()) {
      // The id is saved because m_store must not be used once it has been released.
      const int32 id = m_store->GetId();
      mgr->ReleaseLandmarkStore(m_store);
      // Unregistered only when no other user holds it; the file stays and is
      // registered again by the next Initialize.
      const CLandmarkStoreMgr::ILandmarkStoreInfo* info = mgr->FindInfo(id);
      if (info && info->useCount == 0) {
        // Unregistering needs an open handle, so the store is opened once more. After a successful
        // unregistration the object belongs to this code and is deleted; otherwise the handle goes
        // back to the manager.
        if (tq7Api::ILandmarkStore* s = mgr->OpenLandmarkStore(id)) {
          if (mgr->UnregisterLandmarkStore(s))
            delete static_cast<CLandmarkStoreBase*>(s);
          else
            mgr->ReleaseLandmarkStore(s);
        }
      }
    }
    m_store = nullptr;
  }
  m_shownOnMap = false;
  m_categoryId = -1;
  m_defaultIconId = -1;
  m_initialized = false;
}

// Returns 0 both after adding the category and when there is no store, host or map service to work
// with; a category already selected gives the selection's own non-zero answer. m_shownOnMap tells
// Close whether to take the category out again.
int32 CTQ7CommonUiLandmarkStore::ShowOnMap() {
  if (!m_initialized || !m_store || !g_host) return 0;
  CMapService* ms = dynamic_cast<CMapService*>(g_host->GetMapService());
  if (!ms) return 0;
  TLandmarkStoresSelection& selection = ms->GetLandmarkStores();
  if (const int shown = selection.IsCategorySelected(m_store->GetId(), m_categoryId)) {
    m_shownOnMap = true;
    return shown;
  }
  const int32 r = selection.AddCategory(m_store->GetId(), m_categoryId);
  m_shownOnMap = r == 0;
  return r;
}

// The order is remembered even without a view, and Initialize applies it later through Resort.
void CTQ7CommonUiLandmarkStore::SetSortOrder(int32 key1, int32 key2, int32 key3, bool ascending) {
  m_sortKey1 = key1, m_sortKey2 = key2, m_sortKey3 = key3, m_ascending = ascending;
  Resort();
}

void CTQ7CommonUiLandmarkStore::SortKeysOfType(int32 type, int32& key1, int32& key2, int32& key3,
                                               bool& ascending) {
  // Any other type gives name, description, distance. Type 2 sorts by distance, name, time, and
  // type 1 by time alone with the newest first.
  key1 = 1, key2 = 2, key3 = 3, ascending = true;
  if (type == 2) {
    key1 = 3, key2 = 1, key3 = 4;
  } else if (type == 1) {
    key1 = 4, key2 = 0, key3 = 0;
    ascending = false;
  }
}

void CTQ7CommonUiLandmarkStore::GetSortOrder(int32& key1, int32& key2, int32& key3, bool& ascending) const {
  key1 = m_sortKey1, key2 = m_sortKey2, key3 = m_sortKey3, ascending = m_ascending;
}

// Appends without looking for an existing entry of the same key, and readers take the first match.
// A null value still writes the key, so IS_ADDRESS becomes "IS_ADDRESS=".
void CTQ7CommonUiLandmarkStore::AddExtraField(tq7Api::ILandmark& landmark, const wchar* key,
                                              const tq7Api::IString* value) {
  std::vector<std::u16string> texts = Texts(landmark);
  std::u16string entry = std::u16string(key) + u"=";
  if (value) entry += Units(*value);
  texts.push_back(entry);
  SetTexts(landmark, texts);
}

// Matches by prefix, so no key may be the beginning of another.
bool CTQ7CommonUiLandmarkStore::HasExtraField(const tq7Api::ILandmark& landmark, const wchar* key) {
  for (const std::u16string& t : Texts(landmark))
    if (StartsWith(t, key)) return true;
  return false;
}

tq7ApiImpl::TStringImpl* CTQ7CommonUiLandmarkStore::GetExtraFieldValue(const tq7Api::ILandmark& landmark,
                                                                      const wchar* key) {
  for (const std::u16string& t : Texts(landmark)) {
    if (!StartsWith(t, key)) continue;
    const size_t eq = t.find(u'=');
    // The caller owns the returned string. The value starts after the first equals sign, so
    // "K=a=b" yields "a=b"; null means that no text has the key.
    return new tq7ApiImpl::TStringImpl(eq == std::u16string::npos ? u"" : t.substr(eq + 1).c_str());
  }
  return nullptr;
}

// Goes through the store's positions, so in a store of this class a name hidden by the filter is
// not found.
bool CTQ7CommonUiLandmarkStore::ContainsName(tq7Api::ITQ7CommonUiLandmarkStore& store, const tq7Api::IString& name) {
  if (name.GetLength() == 0) return false;
  for (int32 i = 0; i < store.GetLandmarkCount(); ++i)
    if (store.GetLandmarkNameAt(i).CompareNoCase(name) == 0) return true;
  return false;
}

int32 CTQ7CommonUiLandmarkStore::GetStoreId() { return m_store ? m_store->GetId() : -1; }

// Does nothing for stores other than Home and Work. Adding sets the flag and removing clears it.
void CTQ7CommonUiLandmarkStore::SetHomeWorkFlag(bool value) {
  const bool home = TQ7StrCmp(m_name.GetString(), u"Home") == 0;
  if (!home && TQ7StrCmp(m_name.GetString(), u"Work") != 0) return;
  TQ7_ASSERT_TEXT(g_host, "m_commonUiManager");
  if (g_host) g_host->SetPlaceFlag(home ? 36 : 37, value);
}

int32 CTQ7CommonUiLandmarkStore::AddLandmark(const tq7Api::ILandmark& landmark, int32 categoryId) {
  if (AddOrUpdate(landmark, categoryId, false) < 0) return -1;
  // Has to come after AddOrUpdate: making room for the new landmark runs RemoveStored, which
  // clears the flag.
  SetHomeWorkFlag(true);
  return 0;
}

// Returns a position in the view, so landmarks hidden by the filter are not considered. Each
// candidate is copied into m_scratch, hence the argument must not be m_scratch itself; after a
// match m_scratch holds the landmark found.
int32 CTQ7CommonUiLandmarkStore::FindDuplicate(const tq7Api::ILandmark& landmark, bool positionOnly) {
  if (!m_view || !m_initialized || !m_scratch) return -1;
  const tq7Api::ICoordinates& c = landmark.GetQualifiedCoordinates().GetCoordinates();
  const bool address = landmark.GetStoreId() == kAddressStoreId || HasExtraField(landmark, u"IS_ADDRESS");
  for (int32 p = 0; p < m_view->Count(); ++p) {
    if (m_view->CopyAt(*m_scratch, p) != 0) continue;
    const tq7Api::ICoordinates& s = m_scratch->GetQualifiedCoordinates().GetCoordinates();
    // Both axes must agree within 0.0001 degrees, about 11 m of latitude: 48.1000 and 48.1002 are
    // different places.
    if (fabs(s.GetLatitude() - c.GetLatitude()) > 0.0001 || fabs(s.GetLongitude() - c.GetLongitude()) > 0.0001) continue;
    if (positionOnly) return p;
    if (address) {
      bool same = true;
      // Addresses are told apart by these five fields and not by name, so the same address under
      // another name still counts as a duplicate.
      for (uint32 field : {5u, 6u, 2u, 1u, 3u})
        if (landmark.GetAddressInfo().GetField(field).CompareNoCase(m_scratch->GetAddressInfo().GetField(field)) != 0) {
          same = false;
          break;
        }
      if (same) return p;
      continue;
    }
    if (landmark.GetName().CompareNoCase(m_scratch->GetName()) == 0) return p;
  }
  return -1;
}

// Scans the loaded list and not the view, so a filter cannot hide the oldest. An undated landmark
// counts as time 0 and so goes before dated ones later than 1970; the first wins a tie, and an
// empty list gives -1.
int32 CTQ7CommonUiLandmarkStore::OldestStoredId() {
  int32 id = -1;
  int64 oldest = INT64_MAX;
  for (int i = 0; m_landmarks && i < m_landmarks->Count(); ++i) {
    const CJSRLandmark* l = m_landmarks->At(i);
    if (!l) continue;
    const int64 t = tq7Api::TLandmarkSortMethod::TimeValue(*l);
    if (id < 0 || t < oldest) {
      oldest = t;
      id = l->GetId();
    }
  }
  return id;
}

// Stores a prepared copy of the landmark, or updates the entry it duplicates. An add returns the
// new id, whereas an update returns the result of UpdateLandmark, 0 on success.
int32 CTQ7CommonUiLandmarkStore::AddOrUpdate(const tq7Api::ILandmark& landmark, int32 categoryId, bool positionOnly) {
  if (!m_view || !m_edit || !m_store) return -1;
  if (categoryId == -1) categoryId = m_categoryId;
  const bool fromAddressStore = landmark.GetStoreId() == kAddressStoreId;
  m_edit->Clear();
  m_edit->CopyContentFrom(landmark);
  // The ids of the origin mean nothing in this store, which assigns its own when the landmark is
  // added.
  m_edit->SetId(-1);
  m_edit->SetStoreId(-1);
  // With variant 16, 0x20000005 is stored as 5. The all-ones value also has its top bits set and
  // is exempted, or it would turn into 0x0FFFFFFF.
  const uint32 icon = uint32(m_edit->GetIconId());
  // A decorated icon id (application variant 16: the decoration kind in
  // bits 28-31) is stored as its base icon.
  if (icon != 0xFFFFFFFFu && (icon >> 28) != 0 && g_host && g_host->GetAppVariant() == 16)
    m_edit->SetIconId(icon & 0x0FFFFFFFu);
  if (fromAddressStore) AddExtraField(*m_edit, u"IS_ADDRESS", nullptr);
  // Favourites keep the icon id in an extra text because the default icon may replace it further
  // down.
  if (TQ7StrICmpNoAccent(m_name.GetString(), u"Favourites") == 0) {
    char number[16];
    snprintf(number, sizeof number, "%u", uint32(m_edit->GetIconId()));
    tq7ApiImpl::TStringImpl value(tq7PWString(number).GetString());
    AddExtraField(*m_edit, u"Original icon id", &value);
  }
  // The duplicate search sees what the store stores.
  CJSRLandmark probe(*m_edit);
  // The store id was cleared in m_edit; the probe gets it back so that FindDuplicate compares by
  // address.
  if (fromAddressStore) probe.SetStoreId(kAddressStoreId);
  const int32 p = FindDuplicate(probe, positionOnly);
  if (p >= 0) {
    // The copy is needed for its id. Updating in place leaves the number of landmarks unchanged,
    // so this path skips the capacity check.
    if (m_view->CopyAt(*m_scratch, p) != 0) return -1;
    CJSRLandmark edit(*m_edit);
    return UpdateLandmark(edit, m_scratch->GetId());
  }
  // At capacity the oldest of the whole category goes, but only once the
  // new landmark is stored: a refused add keeps the stored entries.
  int32 count = 0;
  if (m_store->GetLandmarkCount(count, m_categoryId) != 0) count = int32(m_landmarks->Count());
  // With a maximum of 10 and 10 stored, the add makes 11 and the removal brings it back to 10. One
  // landmark goes per add, however far the count exceeds the maximum.
  const int32 oldest = count >= m_maxCount ? OldestStoredId() : -1;
  if (m_defaultIconId >= 0) m_edit->SetIconId(uint32(m_defaultIconId));
  const int32 r = m_store->AddLandmark(*m_edit, categoryId);
  if (r != 0) return r;
  const int32 id = m_edit->GetId();
  if (oldest >= 0) {
    CJSRLandmark old;
    if (m_store->GetLandmark(old, oldest) == 0) RemoveStored(old);
  }
  Reload();
  if (m_pushToCloud) UpdateContentOnCloud();
  return id;
}

// The store comes first: if it refuses, the list, the flag and the cloud file stay as they were.
// The upload comes last so that it already contains the removal.
int32 CTQ7CommonUiLandmarkStore::RemoveStored(const CJSRLandmark& landmark) {
  const int32 r = m_store->RemoveLandmark(landmark.GetId());
  if (r != 0) return r;
  if (m_initialized) Reload();
  SetHomeWorkFlag(false);
  if (m_pushToCloud) UpdateContentOnCloud();
  return 0;
}

// The position refers to the current sort and filter. Gives -1 before Initialize and -12 for a
// position that is out of range or cannot be copied.
int32 CTQ7CommonUiLandmarkStore::RemoveLandmarkAt(int32 position) {
  if (!m_initialized || !m_view) return -1;
  if (position < 0 || position >= m_view->Count() || m_view->CopyAt(*m_scratch, position) != 0) return -12;
  CJSRLandmark found(*m_scratch);
  return RemoveStored(found);
}

// Finds its target by place and by name or address, not by id, so a landmark from another store or
// a merge list can be passed. Gives -11 when nothing visible matches.
int32 CTQ7CommonUiLandmarkStore::RemoveLandmark(const tq7Api::ILandmark& landmark) {
  if (!m_view) return -1;
  const int32 p = FindDuplicate(landmark, false);
  if (p < 0 || m_view->CopyAt(*m_scratch, p) != 0) return -11;
  CJSRLandmark found(*m_scratch);
  return RemoveStored(found);
}

tq7Api::ILandmark* CTQ7CommonUiLandmarkStore::GetLandmarkAt(int32 position) {
  if (!m_initialized || !m_view || !m_scratch) return nullptr;
  if (m_view->CopyAt(*m_scratch, position) != 0) return nullptr;
  // The caller gets the shared m_scratch and must not delete it. The next lookup overwrites it,
  // and edits reach the store only through UpdateLandmark.
  return m_scratch;
}

// The reference points into the loaded list and holds only until the next reload.
const tq7Api::IString& CTQ7CommonUiLandmarkStore::GetLandmarkNameAt(int32 position) {
  static const tq7ApiImpl::TStringImpl empty(u"");
  const tq7Api::ILandmark* l = m_view ? m_view->GetAt(position) : nullptr;
  return l ? l->GetName() : empty;
}

int32 CTQ7CommonUiLandmarkStore::SetFilter(const tq7Api::IString& text) {
  // Kept even without a view, and needed after every reload, when Resort applies it again.
  m_filterText.SetN(text.GetBuffer(), text.GetLength());
  if (!m_view) return 0;
  tq7ApiImpl::TTextFilterImpl filter;
  filter.SetText(m_filterText);
  tq7Api::TCommonUiLandmarkFilter criteria;
  criteria.filter = &filter;
  return m_view->ApplyFilter(criteria);
}

int32 CTQ7CommonUiLandmarkStore::GetLandmarkCount() { return m_view ? m_view->Count() : 0; }

bool CTQ7CommonUiLandmarkStore::ContainsLandmark(const tq7Api::ILandmark& landmark, bool positionOnly) {
  return FindDuplicate(landmark, positionOnly) >= 0;
}

int32 CTQ7CommonUiLandmarkStore::UpdateLandmark(const tq7Api::ILandmark& landmark, int32 landmarkId) {
  return Update(landmark, landmarkId, true);
}

// Begins with the stored landmark and overwrites the fields below, so its id and whatever is not
// copied remain. With restamp false, the update stamp that arrives among the extra texts is
// preserved, which merging depends on.
int32 CTQ7CommonUiLandmarkStore::Update(const tq7Api::ILandmark& landmark, int32 landmarkId, bool restamp) {
  if (!m_store) return -1;
  CJSRLandmark old;
  if (int32 r = m_store->GetLandmark(old, landmarkId)) return r;
  old.SetAddressInfo(landmark.GetAddressInfo());
  old.SetAdditionalText(landmark.GetAdditionalText());
  old.SetContactInfo(landmark.GetContactInfo());
  old.SetQualifiedCoordinates(landmark.GetQualifiedCoordinates());
  old.SetDescription(landmark.GetDescription());
  tq7ApiImpl::CListImpl<tq7Api::IString, tq7ApiImpl::TStringImpl> texts;
  landmark.GetExtraTexts(texts);
  old.SetExtraTexts(texts);
  old.SetArea(landmark.GetArea());
  old.SetIcon(landmark.GetIcon());
  old.SetName(landmark.GetName());
  // A landmark without a time stamp keeps the stored one: the stamp is what
  // matches the landmark across devices.
  if (landmark.GetTimeStamp().IsValid()) old.SetTimeStamp(landmark.GetTimeStamp());
  // The stamp is itself an extra text, so it must be written after the texts have been replaced.
  if (restamp) {
    tq7ApiImpl::TTimeImpl now;
    now.SetNowUTC();
    char stamp[32];
    snprintf(stamp, sizeof stamp, "%llu", (unsigned long long)now.GetValue());
    mvc::SetAlertField(old, kUpdateStampKey, tq7PWString(stamp).GetString());
  }
  const int32 r = m_store->UpdateLandmark(old);
  if (r == 0) {
    Reload();
    if (m_pushToCloud) UpdateContentOnCloud();
  }
  return r;
}

// ---- cloud synchronisation ----

tq7ApiImpl::TStringImpl CTQ7CommonUiLandmarkStore::GetPath() {
  tq7PWString path = CLandmarkStoreMgr::LandmarkFolder();
  tq7PFiles::AppendPath(path, GetFileName().GetBuffer());
  TQ7_LOG(TQ7_LOG_DEBUG, "CTQ7CommonUiLandmarkStore::GetPath(): sResourcePath = %s", Narrow(path.GetString()).c_str());
  if (!tq7PFiles::Exists(path.GetString())) {
    TQ7_LOG(TQ7_LOG_DEBUG, "CTQ7CommonUiLandmarkStore::GetPath(): didn't find resource path");
    return tq7ApiImpl::TStringImpl(u"");
  }
  TQ7_LOG(TQ7_LOG_DEBUG, "CTQ7CommonUiLandmarkStore::GetPath(): found resource path = %s",
          Narrow(path.GetString()).c_str());
  return tq7ApiImpl::TStringImpl(path.GetString());
}

// While a store is open its changes go to the working file beside it and
// the file itself holds the store as it was last closed: before the file is
// handed up for upload it is brought up to the working file (through a
// temporary file, so that it always holds a whole store).
static void CommitWorkingFile(const tq7PWString& path) {
  const std::filesystem::path file(Narrow(path.GetString()));
  const std::filesystem::path work(Narrow(path.GetString()) + ".tmp");
  const std::filesystem::path next(Narrow(path.GetString()) + ".up");
  std::error_code ec;
  // Without a working file the store file is already current.
  if (!std::filesystem::exists(work, ec)) return;
  if (!std::filesystem::copy_file(work, next, std::filesystem::copy_options::overwrite_existing, ec)) return;
  // The rename replaces the file in one step, so a reader sees the old store or the new one but
  // not a partial copy. For Home the path is Home.lmk.tmp to Home.lmk.up to Home.lmk.
  std::filesystem::rename(next, file, ec);
  if (ec) std::filesystem::remove(next, ec);
}

void CTQ7CommonUiLandmarkStore::UpdateContentOnCloud() {
  const tq7ApiImpl::TStringImpl path = GetPath();
  if (path.GetLength() > 0) CommitWorkingFile(tq7PWString(path.GetBuffer()));
  TQ7_LOG(TQ7_LOG_DEBUG, "CTQ7CommonUiLandmarkStore::UpdateContentOnCloud(): path = %s",
          Narrow(path.GetBuffer()).c_str());
  if (path.GetLength() > 0 && g_host) g_host->UpdateContentOnCloud(tq7PWString(path.GetBuffer()));
}

// Gathers the landmarks of every file in the cloud folder or below it that is named like this
// store. Files are left in place; read lists those loaded, which Initialize may then delete.
void CTQ7CommonUiLandmarkStore::CollectCloudCopies(tq7ApiImpl::CLandmarkListImpl& out, std::vector<tq7PWString>& read) {
  out.Clear();
  read.clear();
  const tq7PWString folder = g_host ? g_host->GetCloudFolder() : tq7PWString();
  if (folder.IsEmpty()) return;
  std::error_code ec;
  const std::filesystem::path root(Narrow(folder.GetString()));
  std::vector<std::string> found;
  // Errors go to ec and end the walk, so an unreadable directory raises no exception and what was
  // found so far is still used.
  for (std::filesystem::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    const std::string p = it->path().generic_string();
    const size_t slash = p.rfind('/');
    if (slash == std::string::npos || slash + 1 >= p.size()) continue;
    const std::string file = p.substr(slash + 1);
    const size_t dot = file.rfind('.');
    if (dot == std::string::npos) continue;
    std::string ext = file.substr(dot);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(tolower(c)); });
    if (ext != ".lmk") continue;
    // The name is cut at the last dot, so "Home.v2.LMK" has the stem "Home.v2" and does not belong
    // to Home.
    const tq7PWString stem(file.substr(0, dot).c_str());
    if (TQ7StrICmpNoAccent(stem.GetString(), m_name.GetString()) == 0) found.push_back(p);
  }
  // Directory order is unspecified. Sorting fixes the sequence in which copies are added, which
  // matters when two hold the same landmark, since the later one updates the earlier.
  std::sort(found.begin(), found.end());
  for (const std::string& p : found) {
    const tq7PWString path(p.c_str());
    tq7ApiImpl::CLandmarkListImpl list;
    // A copy that cannot be read stays in the folder.
    if (CLandmarkStore::LoadLandmarksFromFile(path.GetString(), list, -1) != 0) continue;
    for (int i = 0; i < list.Count(); ++i) out.Add(*list.GetAt(i));
    read.push_back(path);
  }
}

void CTQ7CommonUiLandmarkStore::Import(const tq7ApiImpl::TStringImpl& path, IImportLandmarksListener* listener) {
  m_importListener = listener;
  if (path.GetLength() == 0) return;
  tq7ApiImpl::CLandmarkListImpl list;
  const tq7PWString p(path.GetBuffer());
  const bool ok = CLandmarkStore::LoadLandmarksFromFile(p.GetString(), list, -1) == 0;
  TQ7_LOG(TQ7_LOG_DEBUG, "CTQ7CommonUiLandmarkStore::Import(): path = %s, cloudLandmarks.GetCount() = %d",
          Narrow(p.GetString()).c_str(), list.Count());
  if (listener) listener->OnImportLandmarksList(p, ok ? 0 : -1);
  if (ok && list.Count() > 0) {
    // Otherwise each add, update or removal of the merge would upload the file. MergeLandmarks
    // uploads once by itself at the end, regardless of this flag.
    m_pushToCloud = false;
    MergeLandmarks(list);
    m_pushToCloud = true;
  }
}

void CTQ7CommonUiLandmarkStore::RegisterAlert(const tq7Api::ILandmark* landmark, ILandmarkStoreHost* host) {
  if (!landmark || !host) return;
  const bool enabled = mvc::GetAlertFlag(landmark, kAlertEnabledKey);
  const tq7PWString id = mvc::GetAlertField(landmark, kAlertIdKey);
  if (id.IsEmpty()) return;
  // The old zone goes first, so a disabled alert loses its zone and a changed radius or place does
  // not leave two under one id.
  host->RemoveAlertZone(id);
  if (!enabled) return;
  const double r = mvc::GetAlertNumber(landmark, kAlertRadiusKey);
  // Rounds halves away from zero, 2.5 to 3 and -2.5 to -3. The clamp then keeps the value within
  // int32, as converting a larger double is undefined.
  const double rounded = r < 0 ? ceil(r - 0.5) : floor(r + 0.5);
  const double clamped = std::max(-2147483647.0, std::min(2147483647.0, rounded));
  const tq7Api::ICoordinates& c = landmark->GetQualifiedCoordinates().GetCoordinates();
  host->AddAlertZone(c.GetLatitude(), c.GetLongitude(), int32(clamped), id);
}

// Uses the newest time stamp found on both sides as the last common state. Up to it, a landmark
// missing remotely was deleted there; after it, remote landmarks are new. With local 10, 20, 30
// and remote 10, 30, 40 the common stamp is 30, so 20 is removed and 40 added. Local landmarks
// after the common stamp are kept.
void CTQ7CommonUiLandmarkStore::MergeLandmarks(tq7ApiImpl::CLandmarkListImpl& remote) {
  TQ7_LOG(TQ7_LOG_DEBUG, "CTQ7CommonUiLandmarkStore::MergeLandmarks(): remoteList.GetCount() = %d, localList.GetCount() = %d",
          remote.Count(), m_landmarks ? m_landmarks->Count() : 0);
  SortByTime(remote);
  // The merge works on copies because each add, update or removal reloads m_landmarks and would
  // leave pointers into it dangling.
  tq7ApiImpl::CLandmarkListImpl local;
  for (int i = 0; m_landmarks && i < m_landmarks->Count(); ++i)
    if (local.Add(*m_landmarks->GetAt(i)) != 0) break;
  SortByTime(local);
  // An empty remote list is not taken as the deletion of everything.
  if (remote.Count() == 0) return;
  const bool alerts = TQ7StrCmp(m_name.GetString(), u"Alerts") == 0;
  auto stamp = [](const CJSRLandmark* l) { return l ? tq7Api::TLandmarkSortMethod::TimeValue(*l) : INT64_MIN; };
  int32 ci = -1, cj = -1;
  // Both lists are sorted oldest first, so searching from the end meets the newest common stamp
  // first.
  for (int i = local.Count() - 1; i >= 0 && ci < 0; --i)
    for (int j = remote.Count() - 1; j >= 0; --j)
      if (local.At(i) && remote.At(j) && stamp(local.At(i)) == stamp(remote.At(j))) {
        ci = i, cj = j;
        break;
      }
  TQ7_LOG(TQ7_LOG_DEBUG, "CTQ7CommonUiLandmarkStore::MergeLandmarks(): index_i = %d, index_j = %d", ci, cj);
  bool changed = false;
  if (ci >= 0) {
    for (int k = 0; k <= ci; ++k) {
      CJSRLandmark* l = local.At(k);
      if (!l) continue;
      CJSRLandmark* match = nullptr;
      for (int j = 0; j <= cj && !match; ++j)
        if (remote.At(j) && stamp(remote.At(j)) == stamp(l)) match = remote.At(j);
      if (match) {
        // The time stamp identifies the landmark on both sides and the update stamp decides which
        // version wins; equal update stamps leave both alone.
        const int64 mine = UpdateStamp(*l), theirs = UpdateStamp(*match);
        if (theirs > mine) {
          // The other side's version keeps its update stamp: stamped anew it
          // would be newer than the other side's own and come back to it as
          // a change, from there back here, without end.
          if (Update(*match, l->GetId(), false) == 0) changed = true;
        } else if (mine > theirs) {
          // The local version is newer and already stored. This changes just the list in memory;
          // the other side receives it through the upload below.
          match->CopyContentFrom(*l);
          changed = true;
        }
      } else if (RemoveLandmark(*l) == 0) {
        changed = true;
        if (alerts && g_host) {
          // l belongs to the copied list, so its alert id can still be read after the removal.
          const tq7PWString id = mvc::GetAlertField(l, kAlertIdKey);
          if (!id.IsEmpty()) g_host->RemoveAlertZone(id);
        }
      }
    }
    for (int j = cj + 1; j < remote.Count(); ++j)
      if (remote.At(j) && AddLandmark(*remote.At(j), -1) == 0) changed = true;
  } else {
    TQ7_LOG(TQ7_LOG_DEBUG, "CTQ7CommonUiLandmarkStore::MergeLandmarks(): append remoteList to localList");
    // Without a common stamp nothing can be inferred about deletions, so landmarks are only added.
    // Home, Work and Car take a remote landmark only if it is newer than their oldest local one:
    // with 50 stored, a remote 50 is skipped and 60 is added.
    const bool single = TQ7StrCmp(m_name.GetString(), u"Home") == 0 || TQ7StrCmp(m_name.GetString(), u"Work") == 0 ||
                        TQ7StrCmp(m_name.GetString(), u"Car") == 0;
    const CJSRLandmark* first = single && local.Count() > 0 ? local.At(0) : nullptr;
    for (int j = 0; j < remote.Count(); ++j) {
      const CJSRLandmark* r = remote.At(j);
      if (!r) continue;
      if (first && stamp(r) <= stamp(first)) continue;
      if (AddLandmark(*r, -1) == 0) changed = true;
    }
  }
  if (changed) {
    // Runs after all changes, so one upload carries the whole result. Alert zones are then
    // registered again from the merged view, as places, radii or enabled flags may have changed.
    UpdateContentOnCloud();
    if (alerts)
      for (int32 i = 0; i < GetLandmarkCount(); ++i) RegisterAlert(GetLandmarkAt(i), g_host);
  }
}

}  // namespace tq7CommonUi
