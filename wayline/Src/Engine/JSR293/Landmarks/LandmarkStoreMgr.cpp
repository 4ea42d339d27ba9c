/*
 * Keeps one record per store in a vector sorted by id, each record owning the store object it
 * points to. A persistent store is opened once to learn its id and closed again, so its record
 * holds just the path until OpenLandmarkStore builds the object and ReleaseLandmarkStore drops it
 * with the last user. Virtual and built-in stores carry their object from registration on, with a
 * use count that starts at 1000000. Calls that return an int32 report failure as a negative code.
 * Listeners are called directly, from within the call that made the change.
 */
#include "Engine/JSR293/Landmarks/LandmarkStoreMgr.h"

#include <algorithm>

#include "Engine/JSR293/JSRClient.h"
#include "Engine/ApiImpl/ServicesManagerImpl.h"
#include "Engine/JSR293/JSRServer.h"
#include "Engine/JSR293/Landmarks/MapPoiLandmarkStore.h"
#include "Engine/JSR293/Landmarks/VirtualLandmarkStore.h"
#include "Engine/Managers/SceneMgr.h"
#include "Engine/ApiImpl/ServicesManagerImpl.h"
#include "Engine/ZembraSearch/ZembraLocalSearchLandmarkStore.h"
#include "Platform/Files/FileUtils.h"
#include "Platform/Files/FolderData.h"
#include "Platform/Logger.h"
#include "Platform/Startup/StaticData.h"
#include "Platform/StrOps.h"
#include "Platform/System.h"

namespace {

bool EndsWithLmk(const tq7PWString& path) {
  // The length is tested first so that the pointer cannot move before the start of a short path;
  // "a.lmk" has length 5 and is compared from offset 1.
  uint32 n = path.GetLength();
  return n >= 4 && TQ7StrCmp(path.GetString() + n - 4, u".lmk") == 0;
}

void LogLoadError(const tq7PWString& path) {
  tq7PAString narrow(path);
  TQ7_LOG(TQ7_LOG_ERROR, "Error loading landmark store %s", narrow.GetString());
}

}  // namespace

CLandmarkStoreMgr::CLandmarkStoreMgr(CJSRClient* client) : m_pClient(client) {}

CLandmarkStoreMgr::~CLandmarkStoreMgr() {
  // The record's destructor deletes its store as well, so a store still in use goes here whatever
  // its count. Listeners are not owned and are just forgotten.
  for (ILandmarkStoreInfo* i : m_stores) delete i;
  m_stores.clear();
  m_listeners.clear();
}

bool CLandmarkStoreMgr::IsValidStoreName(const wchar* name) {
  // A null name passes, as an empty one does; NameInUse compares null as an empty string.
  if (!name) return true;
  for (const wchar* p = name; *p; ++p) {
    wchar c = *p;
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return false;
    switch (c) {
      case u'\\': case u':': case u'*': case u'?': case u'"': case u'<': case u'>': case u'|': case u'/':
        return false;
      default: break;
    }
  }
  // A name of dots only would be the folder itself or its parent.
  if (name[0] == u'.' && (name[1] == 0 || (name[1] == u'.' && name[2] == 0))) return false;
  return true;
}

int32 CLandmarkStoreMgr::CurrentOwnerId() {
  // Without static data or a services manager the owner id is 0, and stores made at that point are
  // recorded under it.
  tq7Api::CServicesManager* m = CStaticData::Exists() ? CStaticData::GetServicesManager() : nullptr;
  return m ? m->GetAppId() : 0;  // the owner id the manager was created with
}

tq7PWString CLandmarkStoreMgr::LandmarkFolder() {
  tq7PWString base;
  tq7PSystem::GetAppResBasePath(base, tq7PSystem::ertRootA, false);
  tq7PFiles::AppendPath(base, u"Data\\Landmarks\\");
  return base;
}

// The binary search relies on Register keeping m_stores in ascending id order. lower_bound stops
// at the first id that is not smaller, so equality is still to be checked: with 0x1000000 and
// 0x1000002 stored, a search for 0x1000001 stops at 0x1000002 and gives null.
CLandmarkStoreMgr::ILandmarkStoreInfo* CLandmarkStoreMgr::Find(int32 id) const {
  auto it = std::lower_bound(m_stores.begin(), m_stores.end(), id,
                             [](const ILandmarkStoreInfo* i, int32 v) { return i->id < v; });
  return it != m_stores.end() && (*it)->id == id ? *it : nullptr;
}

const CLandmarkStoreMgr::ILandmarkStoreInfo* CLandmarkStoreMgr::FindInfo(int32 id) const { return Find(id); }

bool CLandmarkStoreMgr::NameInUse(const wchar* name) const {
  for (const ILandmarkStoreInfo* i : m_stores)
    if (TQ7StrCmp(i->name.GetString(), name ? name : u"") == 0) return true;
  return false;
}

// Takes over the record only when it returns 0; on -5, for a name or id already present, the
// caller still owns it and must delete it. Inserting at the lower bound keeps the order that Find
// needs.
int32 CLandmarkStoreMgr::Register(ILandmarkStoreInfo* info) {
  if (NameInUse(info->name.GetString()) || Find(info->id)) return -5;
  auto it = std::lower_bound(m_stores.begin(), m_stores.end(), info->id,
                             [](const ILandmarkStoreInfo* i, int32 v) { return i->id < v; });
  m_stores.insert(it, info);
  return 0;
}

// Gives the lowest free number within the kind, so numbers of deleted stores come back into use.
// For kind 10 the first is 0xA000000, and if that is registered, 0xA000001. Nothing is reserved
// here: the id counts as taken once Register has the record. The result is -1 when all 24-bit
// numbers are used.
int32 CLandmarkStoreMgr::AllocateStoreId(int32 kind) {
  for (int32 n = 0; n <= 0xFFFFFF; ++n) {
    int32 id = (kind << 24) | n;
    if (!Find(id)) return id;
  }
  return -1;
}

const wchar* CLandmarkStoreMgr::InterfaceString(uint32 id) {
  CSceneMgr* scene = CStaticData::Exists() ? CStaticData::GetSceneMgr() : nullptr;
  return scene ? scene->GetUIStrings().GetString(id) : nullptr;
}

const wchar* CLandmarkStoreMgr::BuiltInCategoryName(uint32 i) {
  return i < CLandmarkStore::kBuiltIns ? InterfaceString(CLandmarkStore::kBuiltInText + i) : nullptr;
}

void CLandmarkStoreMgr::TellServer(int32 store) {
  if (m_pClient && m_pClient->GetServer()) m_pClient->GetServer()->NotifyLandmarkStoreChanged(store);
}

void CLandmarkStoreMgr::TellStoreAdded(int32 store) {
  // The loop runs over a copy because a callback may add or remove listeners, which would
  // invalidate iterators into m_listeners. A listener added during the round is first called in
  // the next one.
  std::vector<tq7Api::ILandmarkStoreListener*> listeners(m_listeners);
  for (tq7Api::ILandmarkStoreListener* l : listeners) l->OnStoreAdded(store);
  TellServer(store);
}

void CLandmarkStoreMgr::TellStoreRemoved(int32 store) {
  std::vector<tq7Api::ILandmarkStoreListener*> listeners(m_listeners);
  for (tq7Api::ILandmarkStoreListener* l : listeners) l->OnStoreRemoved(store);
  TellServer(store);
}

// Returns the new store's id, or a negative code. Name checks come before any folder or file is
// touched, so a refused name leaves nothing on disk.
int32 CLandmarkStoreMgr::CreateLandmarkStore(const tq7Api::IString& nameI, TLandmarkStoreAccess access, int32 owner,
                                             const tq7Api::IString* folder) {
  const wchar* name = nameI.GetBuffer();
  if (!IsValidStoreName(name)) return -15;
  if (NameInUse(name)) return -5;
  tq7PWString path;
  if (folder && !folder->IsEmpty()) {
    path.Assign(folder->GetBuffer());
  } else {
    path = LandmarkFolder();
    if (!tq7PFiles::IsFolder(path.GetString())) tq7PFiles::CreateFolder(path.GetString());
  }
  tq7PFiles::AppendPath(path, name);
  // "Home" becomes "Home.lmk", while "Home.lmk" is left as it is. The record keeps the name as
  // given, without an added extension.
  if (!EndsWithLmk(path)) path.Append(u".lmk");
  if (owner == -1) owner = CurrentOwnerId();
  bool isPrivate = access != EPublic;
  // A file already lying at the path is not taken over.
  if (tq7PFiles::Exists(path.GetString())) {
    LogLoadError(path);
    return -5;
  }
  CLandmarkStore* store = new CLandmarkStore(this, path.GetString(), name, isPrivate, owner);
  int32 r = store->Open();
  if (r != 0) {
    LogLoadError(path);
    delete store;
    return r;
  }
  ILandmarkStoreInfo* info = new ILandmarkStoreInfo();
  info->id = store->GetId();
  info->path = path;
  info->name.Assign(name);
  info->kind = kKindPersistent;
  info->isPrivate = isPrivate ? 1 : 0;
  info->owner = owner;
  // Copied while the store object still exists. The record gets no store pointer and keeps a use
  // count of 0, which is what makes OpenLandmarkStore build the object from the path later.
  int32 id = store->GetId();
  // The store is closed again (its file committed); opened on demand.
  delete store;
  r = Register(info);
  if (r != 0) {
    delete info;
    return r;
  }
  // Sent only after registration, so a listener can already find and open the store by this id.
  TellStoreAdded(id);
  return id;
}

// The file itself supplies the id, the name and the private flag, which is why the store must be
// opened here; the owner becomes the current one. A file whose id or name is already registered is
// refused. Listeners are not told.
bool CLandmarkStoreMgr::RegisterLandmarkStore(const wchar* path, int32* id) {
  if (!path || !tq7PFiles::Exists(path)) return false;
  tq7PWString p(path);
  CLandmarkStore* store = new CLandmarkStore(this, path, nullptr, false, -1);
  if (store->Open() != 0) {
    LogLoadError(p);
    delete store;
    return false;
  }
  ILandmarkStoreInfo* info = new ILandmarkStoreInfo();
  info->id = store->GetId();
  info->name.Assign(store->GetName().GetBuffer());
  info->path = p;
  info->kind = kKindPersistent;
  info->isPrivate = store->IsPublic() ? 0 : 1;
  info->owner = CurrentOwnerId();
  int32 storeId = store->GetId();
  delete store;
  // Only persistent ids come from files.
  if ((storeId >> 24) != kKindPersistent || Register(info) != 0) {
    LogLoadError(p);
    delete info;
    return false;
  }
  if (id) *id = storeId;
  return true;
}

// The name selects the file within the folder, but the store is registered under the name kept
// inside the file. Every failure after the name checks comes back as -11.
int32 CLandmarkStoreMgr::AddLandmarkStoreFile(const tq7Api::IString& name, const tq7Api::IString& folder) {
  if (!IsValidStoreName(name.GetBuffer())) return -15;
  if (NameInUse(name.GetBuffer())) return -5;
  tq7PWString path(folder.GetBuffer());
  tq7PFiles::AppendPath(path, name.GetBuffer());
  if (!EndsWithLmk(path)) path.Append(u".lmk");
  int32 id = -1;
  return RegisterLandmarkStore(path.GetString(), &id) ? id : -11;
}

int32 CLandmarkStoreMgr::CreateVirtualLandmarkStore(const tq7Api::IString& name, int32 owner) {
  if (!IsValidStoreName(name.GetBuffer())) return -15;
  // Resolved once, so that the store and its record carry the same owner.
  const int32 ownerId = owner == -1 ? CurrentOwnerId() : owner;
  CVirtualLandmarkStore* store = new CVirtualLandmarkStore(this, name.GetBuffer(), u"PRIVATE", ownerId);
  if (store->Open() != 0) {
    delete store;
    return -14;
  }
  ILandmarkStoreInfo* info = new ILandmarkStoreInfo();
  info->id = store->GetId();
  info->name.Assign(name.GetBuffer());
  // Starting at 1000000 keeps balanced releases from reaching the limit at which
  // ReleaseLandmarkStore deletes the object: one open gives 1000001, its release 1000000 again.
  info->useCount = kAlwaysOpen;
  info->store = store;
  info->kind = kKindVirtual;
  info->isPrivate = store->IsPublic() ? 0 : 1;
  info->owner = ownerId;
  const int32 id = info->id;
  if (int32 r = Register(info)) {
    // This deletes the virtual store too, as the record already owns it.
    delete info;
    return r;
  }
  return id;
}

int32 CLandmarkStoreMgr::DeleteLandmarkStore(int32 id) {
  ILandmarkStoreInfo* info = Find(id);
  if (!info) return -11;
  // A private store can be deleted by its owner alone, a public one by anyone. The next test keeps
  // the built-in kinds from being deleted.
  if (info->isPrivate && info->owner != CurrentOwnerId()) return -7;
  if (info->kind != kKindPersistent && info->kind != kKindVirtual) return -7;
  // A store still held by a user (alarm service, selection, map) stays.
  if (info->kind == kKindPersistent ? info->useCount > 0 : info->useCount > kAlwaysOpen) return -7;
  // Listeners are told while the record still exists, so they can look the store up during the
  // callback.
  TellStoreRemoved(id);
  // Path and kind are copied because the record is deleted before the file is. With a use count of
  // 0 the record has no open store object on that file.
  tq7PWString path = info->path;
  int32 kind = info->kind;
  m_stores.erase(std::find(m_stores.begin(), m_stores.end(), info));
  delete info;
  if (kind == kKindPersistent) tq7PFiles::DeleteFile(path.GetString());
  return 0;
}

// The manager is its own enumerator, so the owner set here governs GetStoreCount and GetStoreIdAt
// until the next call.
tq7Api::ILandmarkStoreEnumerator& CLandmarkStoreMgr::GetStoreEnumerator(int32 owner) {
  m_enumOwner = owner == -1 ? CurrentOwnerId() : owner;
  return *this;
}

bool CLandmarkStoreMgr::Visible(const ILandmarkStoreInfo& info) const {
  return !info.isPrivate || info.owner == m_enumOwner;
}

int32 CLandmarkStoreMgr::GetStoreCount() {
  int32 n = 0;
  for (const ILandmarkStoreInfo* i : m_stores) n += Visible(*i) ? 1 : 0;
  return n;
}

// The index counts visible stores only, in id order. With a public store, another owner's private
// store and a second public store, index 1 gives the third record.
int32 CLandmarkStoreMgr::GetStoreIdAt(int32 index) {
  if (index < 0) return -12;
  for (const ILandmarkStoreInfo* i : m_stores) {
    if (!Visible(*i)) continue;
    if (index-- == 0) return i->id;
  }
  return -12;
}

tq7Api::ILandmarkStore* CLandmarkStoreMgr::OpenLandmarkStore(int32 id) {
  if (id == kMapPoiAlias) id = kMapPoiId;
  ILandmarkStoreInfo* info = Find(id);
  if (!info) return nullptr;
  if (info->useCount == 0 && info->kind == kKindPersistent) {
    CLandmarkStore* store = new CLandmarkStore(this, info->path.GetString(), nullptr, false, -1);
    // The file may have changed since it was registered, so its id has to match the record again
    // before the object is shared.
    if (store->Open() != 0 || store->GetId() != info->id) {
      delete store;
      return nullptr;
    }
    info->store = store;
    info->useCount = 1;
    return store;
  }
  if (info->useCount == 0) TQ7_ASSERT_TEXT(false, "false");
  if (!info->store) return nullptr;
  // Later users get the same object and are only counted, so each successful open needs one
  // release.
  ++info->useCount;
  return info->store;
}

// Returns the number of uses left, or 0 when the store was closed. The argument is asked for its
// id, so it must still be alive.
int32 CLandmarkStoreMgr::ReleaseLandmarkStore(tq7Api::ILandmarkStore* store) {
  if (!store) return 0;
  ILandmarkStoreInfo* info = Find(store->GetId());
  // An object that no record points to, such as one detached by UnregisterLandmarkStore, has no
  // count and is deleted at once.
  if (!info || info->store != store) {
    delete store;
    return 0;
  }
  if (info->useCount <= 1) {
    delete info->store;
    info->store = nullptr;
    info->useCount = 0;
    return 0;
  }
  return --info->useCount;
}

// A listener added twice is stored twice and called twice for each change; RemoveListener takes
// out one entry per call.
void CLandmarkStoreMgr::AddListener(tq7Api::ILandmarkStoreListener* listener) {
  if (!listener) return;
  auto it = std::upper_bound(m_listeners.begin(), m_listeners.end(), listener);
  m_listeners.insert(it, listener);
}

void CLandmarkStoreMgr::RemoveListener(tq7Api::ILandmarkStoreListener* listener) {
  auto it = std::find(m_listeners.begin(), m_listeners.end(), listener);
  if (it != m_listeners.end()) m_listeners.erase(it);
}

// Events 1 and 4 end in the same callback, as do 2 and 5, so a listener cannot tell the two apart.
// An unknown event reaches no listener, but the server is still told.
void CLandmarkStoreMgr::Notify(int32 store, int32 event, int32 item) {
  std::vector<tq7Api::ILandmarkStoreListener*> listeners(m_listeners);
  for (tq7Api::ILandmarkStoreListener* l : listeners) {
    switch (event) {
      case 0: l->OnLandmarkAdded(store, item); break;
      case 1: case 4: l->OnStoreItemUpdated(store, item); break;
      case 2: case 5: l->OnStoreItemRemoved(store, item); break;
      case 3: l->OnCategoryAdded(store, item); break;
      case 6: l->OnStoreAdded(store); break;
      case 7: l->OnStoreRemoved(store); break;
      default: break;
    }
  }
  TellServer(store);
}

bool CLandmarkStoreMgr::UnregisterLandmarkStore(tq7Api::ILandmarkStore* store) {
  ILandmarkStoreInfo* info = store ? Find(store->GetId()) : nullptr;
  if (!info) return false;
  TellStoreRemoved(info->id);
  // Cleared so that the record's destructor leaves the object alive; it stays with the caller.
  info->store = nullptr;
  m_stores.erase(std::find(m_stores.begin(), m_stores.end(), info));
  delete info;
  return true;
}

bool CLandmarkStoreMgr::Init() {
  tq7PWString folder = LandmarkFolder();
  if (!tq7PFiles::IsFolder(folder.GetString()) && !tq7PFiles::CreateFolder(folder.GetString())) return false;
  tq7PFolderData* listing = tq7PFolderData::Create(folder.GetString());
  if (!listing) return false;
  listing->ReadFolder(u"*.lmk", false);
  bool failed = listing->HasFailed();
  if (!failed) {
    listing->Sort(0, 1, 0, false);
    std::vector<tq7PWString> paths;
    for (listing->Rewind(); const wchar* p = listing->GetCurrentName(); listing->Next()) paths.push_back(tq7PWString(p));
    // A file that cannot be registered is skipped and does not fail the start-up. If two files
    // carry the same id or name, the first in sorted order wins.
    for (const tq7PWString& p : paths) RegisterLandmarkStore(p.GetString(), nullptr);
  }
  delete listing;
  if (failed) return false;
  const struct {
    int32 id, kind;
    const wchar* name;
  } kBuiltIn[] = {{kMapPoiId, kKindMapPoi, u"MapPoi"}, {kLocalSearchId, kKindLocalSearch, u"LocalSearch"}};
  for (const auto& b : kBuiltIn) {
    // Already registered built-in stores are kept, so a repeated call does not build them again.
    if (Find(b.id)) continue;
    ILandmarkStoreInfo* info = new ILandmarkStoreInfo();
    info->id = b.id;
    info->name.Assign(b.name);
    info->useCount = kAlwaysOpen;
    if (b.id == kMapPoiId) {
      info->store = new CMapPoiLandmarkStore(this);
    } else {
      info->store = new CZembraLocalSearchLandmarkStore(this);
    }
    info->kind = b.kind;
    info->owner = CurrentOwnerId();
    // Deleting a refused record also frees the store object created for it above.
    if (Register(info) != 0) delete info;
  }
  return true;
}
