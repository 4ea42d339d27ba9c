// Cloud backup of the landmark stores: uploads queued until the account is
// authorised, the echo of this device's own uploads recognised, real remote
// changes imported into their store. The platform calls the listeners on
// its own thread; the events are queued and run on the engine tick.
#include <cstring>
#include <filesystem>
#include <string>

#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiLandmarkStore.h"
#include "Engine/JSR293/Landmarks/LandmarkStoreMgr.h"
#include "Platform/Files/FileUtils.h"
#include "Platform/Logger.h"
#include "Platform/StrOps.h"
#include "Platform/Streams/MD5.h"

namespace {

// Null until SetStoreScreensRefresh sets it; OnContentUpdated calls it with the store's index
// after handing a download to that store.
CNavInstructionsRenderer::StoreScreensRefresh g_storeScreensRefresh = nullptr;

// The listener roles. The answer to a kAvailable check decides whether a kCreate or a kUpdate
// request follows; the answers to those two are only logged.
enum { kAvailable = 0, kCreate = 1, kUpdate = 2 };
enum {
  kEventConfirmation = 1,
  kEventError,
  kEventContentUpdated,
  kEventSyncError,
  kEventAuthorized,
  kEventAuthorizationError
};

tq7PWString FileName(const tq7PWString& path) {
  tq7PWString name(path);
  tq7PFiles::StripFolder(name);
  return name;
}

tq7PAString FileMd5(const tq7PWString& path) {
  // A size of all ones means the file can't be read. It gives an empty digest, which the callers
  // take as "unknown" and never as equal to another one.
  if (tq7PFiles::GetFileSize(path.GetString()) == ~uint64(0)) return tq7PAString();
  MD5 md5;
  if (!md5.UpdateFromFile(path.GetString())) return tq7PAString();
  md5.Finalize();
  // 32 hex digits and the closing zero.
  char hex[33];
  md5.HexDigest(hex);
  return tq7PAString(hex);
}

std::string Narrow(const tq7PWString& w) { return std::string(tq7PAString(w).GetString()); }

// The same file, once "." and ".." and links are resolved as far as they exist.
bool SameFile(const tq7PWString& a, const tq7PWString& b) {
  // The error_code overloads keep a file system failure from throwing. If either path can't be
  // resolved, the plain texts are compared instead, so the answer is then only as good as the
  // spelling.
  std::error_code ea, eb;
  const std::filesystem::path pa = std::filesystem::weakly_canonical(Narrow(a), ea);
  const std::filesystem::path pb = std::filesystem::weakly_canonical(Narrow(b), eb);
  if (ea || eb) return Narrow(a) == Narrow(b);
  return pa == pb;
}

CNavInstructionsRenderer* Controller() { return CNavInstructionsRenderer::GetInstance(); }

// Runs on the caller's thread and does nothing but fill an event and queue it. The stores and the
// listener's fields are touched later, in RunCloudEvent.
void Post(int32 kind, int32 code, const tq7PWString& path = tq7PWString(),
          CNavInstructionsRenderer::CloudContentListener* listener = nullptr) {
  CNavInstructionsRenderer::TCloudEvent e;
  e.kind = kind;
  e.code = code;
  e.path = path;
  e.listener = listener;
  Controller()->PostCloudEvent(e);
}

class CloudSyncListener : public tq7Api::ICloudSyncListener {
 public:
  void onContentUpdated(const tq7PWString& path) override { Post(kEventContentUpdated, 0, path); }
  void onError(int32 code) override { Post(kEventSyncError, code); }
};

class CloudAuthorizationListener : public tq7Api::ICloudAuthorizationListener {
 public:
  void onConfirmation() override { Post(kEventAuthorized, 0); }
  void onError(int32 code) override { Post(kEventAuthorizationError, code); }
};

}  // namespace

void CNavInstructionsRenderer::CloudContentListener::onConfirmation() {
  // The listener sends itself along, so that RunCloudEvent knows which request was answered. The
  // pointer is looked up there before it is used.
  Post(kEventConfirmation, 0, tq7PWString(), this);
}

void CNavInstructionsRenderer::CloudContentListener::onError(int32 code) {
  Post(kEventError, code, tq7PWString(), this);
}

tq7Api::ICloudSyncListener* CNavInstructionsRenderer::GetCloudSyncListener() {
  // Made at the first request and kept by the controller, so each caller gets the same object.
  if (!m_cloudSyncListener) m_cloudSyncListener.reset(new CloudSyncListener());
  return m_cloudSyncListener.get();
}

tq7Api::ICloudAuthorizationListener* CNavInstructionsRenderer::GetCloudAuthorizationListener() {
  if (!m_cloudAuthorizationListener) m_cloudAuthorizationListener.reset(new CloudAuthorizationListener());
  return m_cloudAuthorizationListener.get();
}

void CNavInstructionsRenderer::SwitchCloudBackup(bool on) {
  // Without a cloud service the switch has no effect. The state does not change here: it follows
  // from the authorisation events.
  if (!m_cloudSync) return;
  if (on)
    m_cloudSync->requestCloudSyncAuthorization(GetCloudAuthorizationListener());
  else
    m_cloudSync->requestCloudSyncDisconnect();
}

void CNavInstructionsRenderer::PostCloudEvent(const TCloudEvent& e) {
  // Guards the queue between the posting threads and the tick that drains it.
  std::lock_guard<std::mutex> g(m_cloudEventsLock);
  m_cloudEvents.push_back(e);
}

void CNavInstructionsRenderer::DrainCloudEvents() {
  // The queue is swapped out under the lock and run without it. A handler may therefore post again
  // without blocking itself; such an event waits for the next drain. Events run in the order they
  // were posted.
  std::vector<TCloudEvent> events;
  {
    std::lock_guard<std::mutex> g(m_cloudEventsLock);
    events.swap(m_cloudEvents);
  }
  for (const TCloudEvent& e : events) RunCloudEvent(e);
}

void CNavInstructionsRenderer::RunCloudEvent(const TCloudEvent& e) {
  switch (e.kind) {
    case kEventContentUpdated:
      OnContentUpdated(e.path);
      return;
    case kEventSyncError:
      TQ7_LOG(TQ7_LOG_DEBUG, "CloudSyncListener::onError(): errorCode = %d", e.code);
      return;
    case kEventAuthorized:
      // State 3 is the authorised one: entering it sends the checks for the files registered so
      // far.
      SetCloudState(3);
      return;
    case kEventAuthorizationError:
      TQ7_LOG(TQ7_LOG_DEBUG, "CloudAuthorizationListener.onError(): errorCode = %d", e.code);
      SetCloudState(2);
      return;
    default:
      break;
  }
  CloudContentListener* l = e.listener;
  // The pointer is only compared with the listeners still owned here, and read after a match. An
  // event whose listener is gone is dropped.
  bool known = false;
  for (auto& p : m_contentListeners) known = known || p.get() == l;
  if (!l || !known) return;
  if (l->role == kCreate || l->role == kUpdate) {
    const char* who = l->role == kCreate ? "CloudCreateContentListener" : "CloudUpdateContentListener";
    if (e.kind == kEventConfirmation)
      TQ7_LOG(TQ7_LOG_DEBUG, "%s::onConfirmation()", who);
    else
      TQ7_LOG(TQ7_LOG_DEBUG, "%s::onError(): errorCode = %d", who, e.code);
    return;
  }
  // The cloud has the file already. It is overwritten only if a local change asked for that; a
  // check made just to register the file leaves the cloud's copy alone.
  if (e.kind == kEventConfirmation) {
    TQ7_LOG(TQ7_LOG_DEBUG, "CloudContentAvailableListener::onConfirmation(): mUpdateContent = %d",
            l->updateContent ? 1 : 0);
    if (l->updateContent && m_cloudSync) {
      CloudContentListener* update = ContentListener(kUpdate, l->path, l->type);
      // The digest is recorded before the upload starts, so that the notice the upload causes
      // finds it in CheckCloudBackupInfo and is not imported as a remote change.
      AddCloudBackupInfo(l->path);
      m_cloudSync->updateContent(l->path, update);
    }
    l->updateContent = false;
    return;
  }
  // An error to the availability check is taken as "not in the cloud", and the file is created
  // there whether or not an update was asked for.
  TQ7_LOG(TQ7_LOG_DEBUG, "CloudContentAvailableListener::onError(): errorCode = %d", e.code);
  // Stays 1 for a file that belongs to no store, so such a file is still sent. For a store's file
  // the number of its places replaces it, and an empty store creates nothing.
  int32 count = 1;
  for (int32 i = 0; i < kStoreCount; ++i)
    if (GetCloudDataType(StorePath(i)) == l->type && l->type != 0) count = GetPlaceCount(i);
  TQ7_LOG(TQ7_LOG_DEBUG, "CloudContentAvailableListener::onError(): nItemsCount = %d", count);
  if (count > 0 && !l->path.IsEmpty() && m_cloudSync) {
    AddCloudBackupInfo(l->path);
    m_cloudSync->createContent(l->path, ContentListener(kCreate, l->path, l->type));
  }
  // The request is used up, whatever the answer; the next local change sets the flag again.
  l->updateContent = false;
}

int32 CNavInstructionsRenderer::GetCloudDataType(const tq7PWString& path) {
  // One bit for each store, in the order of the store indices: index 0 gives 2, index 3 gives 16.
  // 0 is left free to mean "no store's file", and callers test for it.
  static const int32 kTypes[kStoreCount] = {2, 4, 8, 16, 32, 64, 128};
  const tq7PWString name = FileName(path);
  TQ7_LOG(TQ7_LOG_DEBUG, "CNavInstructionsRenderer::GetCloudDataType(): path = %s, fileName = %s",
          tq7PAString(path).GetString(), tq7PAString(name).GetString());
  for (int32 i = 0; i < kStoreCount; ++i) {
    // Only the file name counts, not the folder, so a download from elsewhere gets the type of the
    // store it is named after.
    tq7PWString own(m_stores[i]->GetName());
    own.Append(u".lmk");
    if (TQ7StrCmp(own.GetString(), name.GetString()) == 0) return kTypes[i];
  }
  return 0;
}

// A path is listed once; registering it again keeps the first entry with its type and its pending
// mark.
void CNavInstructionsRenderer::RegisterCloudSyncItem(const tq7PWString& path, int32 type) {
  for (const TCloudItem& item : m_cloudItems)
    if (TQ7StrCmp(item.path.GetString(), path.GetString()) == 0) return;
  TCloudItem item;
  item.path = path;
  item.type = type;
  m_cloudItems.push_back(item);
}

void CNavInstructionsRenderer::UpdateContentOnCloud(const tq7PWString& path) {
  TQ7_LOG(TQ7_LOG_DEBUG, "CNavInstructionsRenderer::UpdateContentOnCloud(): path = %s", tq7PAString(path).GetString());
  // When authorised, the check goes out at once and carries the wish to update. Otherwise the wish
  // is kept as a pending mark until SetCloudState enters state 3.
  if (m_cloudState == 3) {
    RequestCloudContentCheck(path, GetCloudDataType(path), true);
    return;
  }
  for (TCloudItem& item : m_cloudItems)
    if (TQ7StrCmp(item.path.GetString(), path.GetString()) == 0) {
      item.pending = true;
      return;
    }
  // A path nobody registered is added here, so that its change is not lost while the account is
  // not authorised.
  TCloudItem item;
  item.path = path;
  item.type = GetCloudDataType(path);
  item.pending = true;
  m_cloudItems.push_back(item);
}

void CNavInstructionsRenderer::SetCloudState(int32 state) {
  const int32 old = m_cloudState;
  m_cloudState = state;
  // Only the step into state 3 sends anything: 2 to 3 runs the whole list, 3 to 3 does nothing.
  // This keeps a repeated confirmation from asking for every file again.
  if (state != 3 || old == 3) return;
  for (TCloudItem& item : m_cloudItems) {
    // Items without a pending mark are checked too, which creates those the cloud does not have
    // yet.
    RequestCloudContentCheck(item.path, item.type, item.pending);
    item.pending = false;
  }
}

CNavInstructionsRenderer::CloudContentListener* CNavInstructionsRenderer::ContentListener(int32 role,
                                                                                         const tq7PWString& path,
                                                                                         int32 type) {
  // One listener for each pair of role and path, used again for later requests. The type is not
  // compared, so the first one given stays. Listeners are held by pointer, and a growing list does
  // not move the objects the cloud service was given.
  for (auto& l : m_contentListeners)
    if (l->role == role && TQ7StrCmp(l->path.GetString(), path.GetString()) == 0) return l.get();
  m_contentListeners.emplace_back(new CloudContentListener(role, path, type));
  return m_contentListeners.back().get();
}

void CNavInstructionsRenderer::RequestCloudContentCheck(const tq7PWString& path, int32 type, bool update) {
  if (!m_cloudSync) return;
  const tq7PWString name = FileName(path);
  if (name.IsEmpty()) return;
  CloudContentListener* l = ContentListener(kAvailable, path, type);
  // The flag is only ever set here, never cleared: a plain check that comes before the answer must
  // not cancel an update already wanted.
  if (update) l->updateContent = true;
  // The question is asked with the bare file name, while the uploads that may follow take the full
  // path from the listener.
  m_cloudSync->isContentAvailable(name, l);
}

void CNavInstructionsRenderer::AddCloudBackupInfo(const tq7PWString& path) {
  const tq7PAString md5 = FileMd5(path);
  const tq7PWString name = FileName(path);
  TQ7_LOG(TQ7_LOG_DEBUG, "CNavInstructionsRenderer::AddCloudBackupInfo(): fileName = %s, md5 = %s",
          tq7PAString(name).GetString(), md5.GetString());
  // A file that is missing or unreadable has no digest and leaves no record.
  if (!name.IsEmpty() && !md5.IsEmpty()) m_backupInfo.Add(name, md5);
}

// False means the file is one this device handed over or took in lately, so the caller can drop
// it.
bool CNavInstructionsRenderer::CheckCloudBackupInfo(const tq7PWString& path) {
  const tq7PAString md5 = FileMd5(path);
  const tq7PWString name = FileName(path);
  TQ7_LOG(TQ7_LOG_DEBUG, "CNavInstructionsRenderer::CheckCloudBackupInfo(): fileName = %s, md5 = %s",
          tq7PAString(name).GetString(), md5.GetString());
  return m_backupInfo.Check(name, md5);
}

// Takes in a download in steps, each of which may end it: the file exists, its name is a store's,
// it is not the store itself, it is no echo, its content differs. Only then is it imported.
void CNavInstructionsRenderer::OnContentUpdated(const tq7PWString& path) {
  TQ7_LOG(TQ7_LOG_DEBUG, "CloudSyncListener::onContentUpdated(): path = %s", tq7PAString(path).GetString());
  if (tq7PFiles::GetFileSize(path.GetString()) == ~uint64(0)) return;
  const tq7PWString name = FileName(path);
  if (name.IsEmpty()) return;
  TQ7_LOG(TQ7_LOG_DEBUG, "CloudSyncListener::onContentUpdated(): fileName = %s", tq7PAString(name).GetString());
  // The search starts at the second character, so a name needs at least one character before the
  // extension: "a.lmk" passes, ".lmk" does not.
  const wchar* dot = TQ7StrStr(name.GetString() + 1, u".lmk");
  if (name.GetLength() < 2 || !dot) return;
  // Only the stores' own file names are taken (which also keeps "..", and
  // names with separators, out).
  const int32 type = GetCloudDataType(path);
  // The type is turned back into a store index by asking for the type of each store's own path.
  int32 store = -1;
  for (int32 i = 0; i < kStoreCount; ++i)
    if (type != 0 && GetCloudDataType(StorePath(i)) == type) store = i;
  const tq7PWString local = store >= 0 ? StorePath(store) : tq7PWString();
  TQ7_LOG(TQ7_LOG_DEBUG, "CloudSyncListener::onContentUpdated(): localFilePath = %s, nCloudDataType = %d",
          tq7PAString(local).GetString(), type);
  if (type == 0 || store < 0) return;
  // A download into the store's own file is the store itself: it is neither
  // deleted nor imported over itself.
  if (SameFile(path, local)) {
    TQ7_LOG(TQ7_LOG_WARNING, "CloudSyncListener::onContentUpdated(): download is the store file itself, ignored");
    return;
  }
  // Must come after the test for the store's own file, because an echo is deleted.
  if (!CheckCloudBackupInfo(path)) {
    TQ7_LOG(TQ7_LOG_DEBUG, "CloudSyncListener::onContentUpdated(): file %s is up to date", tq7PAString(path).GetString());
    tq7PFiles::DeleteFile(path.GetString());
    return;
  }
  const tq7PAString a = FileMd5(path), b = FileMd5(local);
  // Two unreadable files both give empty digests, which must not count as equal content; hence the
  // tests for empty before the 32 digits are compared.
  if (!a.IsEmpty() && !b.IsEmpty() && std::strncmp(a.GetString(), b.GetString(), 32) == 0) {
    TQ7_LOG(TQ7_LOG_DEBUG, "CloudSyncListener::onContentUpdated(): same MD5, do nothing");
    tq7PFiles::DeleteFile(path.GetString());
    return;
  }
  // Recorded so that a second notice with the same content is dropped by the check above while the
  // entry is young.
  AddCloudBackupInfo(path);
  if (store == kStoreAlerts && !m_alertsSupported) return;
  // The controller passes itself as the receiver of the result; OnImportLandmarksList then deletes
  // the download or puts it aside.
  m_stores[store]->Import(tq7ApiImpl::TStringImpl(path.GetString()), this);
  if (g_storeScreensRefresh) g_storeScreensRefresh(store);
}

void CNavInstructionsRenderer::SetStoreScreensRefresh(StoreScreensRefresh refresh) { g_storeScreensRefresh = refresh; }

void CNavInstructionsRenderer::OnImportLandmarksList(const tq7PWString& path, int32 errorCode) {
  TQ7_LOG(TQ7_LOG_DEBUG, "CNavInstructionsRenderer::OnImportLandmarksList(): path = %s, errorCode = %d",
          tq7PAString(path).GetString(), errorCode);
  // The result is acted on only for files named like a store's.
  if (GetCloudDataType(path) == 0) return;
  bool isStore = false;
  // The store files themselves must be neither deleted nor moved below, so each one is compared
  // with the path, links resolved.
  for (int32 i = 0; i < kStoreCount; ++i) isStore = isStore || SameFile(path, StorePath(i));
  if (isStore) return;
  if (errorCode == 0) {
    tq7PFiles::DeleteFile(path.GetString());
    return;
  }
  const wchar* p = path.GetString();
  // An empty path has no second character to start from. A path whose only slash is its first
  // character counts as having no folder, and the file stays where it is.
  const wchar* slash = p[0] ? TQ7StrRChr(p + 1, u'/') : nullptr;
  if (!slash) return;
  // The failed download is kept beside the stores, under "Failed".
  tq7PWString folder = CLandmarkStoreMgr::LandmarkFolder();
  if (!folder.IsEmpty() && folder.GetString()[folder.GetLength() - 1] != u'/') folder.Append(u"/");
  // Without a usable landmark folder the download's own folder is taken, its slash included: for
  // "/in/a.lmk" the slash is at 3, and the first 4 characters give "/in/".
  if (folder.GetLength() <= 1) folder = tq7PWString(p, uint32(slash - p + 1));
  tq7PWString target(folder);
  if (!tq7PFiles::AppendName(target, u"Failed")) return;
  TQ7_LOG(TQ7_LOG_DEBUG, "CNavInstructionsRenderer::OnImportLandmarksList(): tmp1 = %s", tq7PAString(target).GetString());
  if (!tq7PFiles::AppendName(target, FileName(path).GetString())) return;
  // The folders of the target file, parents included.
  tq7PFiles::CreateFolder(target.GetString());
  TQ7_LOG(TQ7_LOG_DEBUG, "CNavInstructionsRenderer::OnImportLandmarksList(): tmp2 = %s", tq7PAString(target).GetString());
  tq7PFiles::MoveFile(path.GetString(), target.GetString(), true);
}
