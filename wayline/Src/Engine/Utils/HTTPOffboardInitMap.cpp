#include "Engine/Utils/HTTPOffboardInitMap.h"

#include "Engine/Utils/OnlineDataStorage.h"
#include "Platform/Files/FileUtils.h"
#include "Platform/Logger.h"
#include "Platform/Streams/FileStream.h"
#include "Platform/Timers.h"

using namespace tq7Online;

namespace {

bool FileExists(const tq7PWString& path) { return tq7PFiles::Exists(path.GetString()); }

}  // namespace

InitMapEngineObserver::InitMapEngineObserver(HTTPOffboardInitMap* owner, uint32 mapId, uint32 version,
                                             tq7PBinFile* file, const HTTPOffboard::TOperationObserver& observer)
    : m_pOwner(owner), m_mapId(mapId), m_version(version), m_pFile(file), m_observer(observer) {}

InitMapEngineObserver::~InitMapEngineObserver() { delete m_pFile; }

void InitMapEngineObserver::HeaderRecieved(const HttpEngineHeader& header) { m_statusError = header.GetStatus() != 200; }

int InitMapEngineObserver::DataReceived(const void* data, uint32 size) {
  if (m_statusError) return 0;
  if (!m_pFile || !data || size == 0) return HTTP_IO_ERROR;
  // Flushed at once, so that a full disk shows in this block's result.
  if (m_pFile->Write(data, size) != size || !m_pFile->Flush()) return HTTP_IO_ERROR;
  return 0;
}

void InitMapEngineObserver::HttRequestCompleted(int result) {
  tq7PBinFile* file = m_pFile;
  m_pFile = nullptr;
  if (result == 0 && m_statusError) result = HTTP_FAILED;
  m_pOwner->OnInitMapCompleted(result, m_mapId, m_version, file, m_observer);
}

HTTPOffboardInitMap::~HTTPOffboardInitMap() { tq7PEmulTimer::CancelCalls(this); }

tq7PWString HTTPOffboardInitMap::FileName(const tq7PWString& folder, uint32 mapId, uint32 version, bool part) {
  tq7PAString name;
  name.Format(part ? "%u_%u.map.part" : "%u_%u.map", mapId, version);
  tq7PWString path(folder);
  path.Append(tq7PWString(name).GetString());
  return path;
}

tq7PWString HTTPOffboardInitMap::Folder() {
  COnlineDataStorage* storage = m_pOwner->Host().GetStorage();
  return storage ? storage->GetPath() : tq7PWString();
}

bool HTTPOffboardInitMap::InitMap(uint32 mapId, uint32 version, TOffboardDataTransferStatistics* statistics,
                                  const HTTPOffboard::TOperationObserver& observer) {
  COnlineDataStorage* storage = m_pOwner->Host().GetStorage();
  if (!storage || storage->GetState() != COnlineDataStorage::kReadWrite) return false;
  tq7PWString folder = storage->GetPath();
  tq7PAutoLock g(m_lock);
  uint64 key = Key(mapId, version);
  if (m_running.contains(key)) {
    // Told together with the caller that started the download.
    m_waiters.push_back(TWaiter{key, observer});
    return true;
  }
  // A finished map counts as long as its file is there.
  if (m_done.contains(key)) {
    if (FileExists(FileName(folder, mapId, version, false))) {
      tq7PEmulTimer::CallLater(0, tq7std::procedure<void>(m_pOwner, &HTTPOffboard::NotifyOperationObserver, 0,
                                                          observer));
      return true;
    }
    m_done.erase(key);
  }
  tq7PWString partName = FileName(folder, mapId, version, true);
  if (!tq7PFiles::IsFolder(folder.GetString())) tq7PFiles::CreateFolder(partName.GetString());
  tq7PBinFile* file = new tq7PBinFile();
  if (!file) return false;
  if (!file->Open(partName.GetString(), 3, 0, 0)) {
    delete file;
    return false;
  }
  InitMapEngineObserver* receiver = new InitMapEngineObserver(this, mapId, version, file, observer);
  if (!receiver) {
    delete file;
    tq7PFiles::DeleteFile(partName.GetString());
    return false;
  }
  tq7PAString base;
  if (!m_pOwner->Host().GetServiceAddress(kServiceMap, mapId, base) || base.GetLength() == 0) {
    TQ7_LOG(TQ7_LOG_ERROR, "Init map service unavailable");
    delete receiver;
    tq7PFiles::DeleteFile(partName.GetString());
    return false;
  }
  uint64 fields[2] = {mapId, version};
  tq7PStreamPtr body = HTTPOffboard::EncodeVarints(fields, 2);
  tq7PAString url;
  url.Format(kInitMapPath, base.GetString());
  HTTPConnectionPool* pool = m_pOwner->GetPool();
  // Marked running first: the pool may complete on a worker at once.
  m_running.insert(key);
  if (!body || !pool || pool->Request(url, body, receiver, kOwnerInitMap, mapId, true, statistics, 0, 0, nullptr) != 1) {
    m_running.erase(key);
    delete receiver;
    tq7PFiles::DeleteFile(partName.GetString());
    return false;
  }
  return true;
}

void HTTPOffboardInitMap::Forget(uint32 mapId, uint32 version) {
  tq7PAutoLock g(m_lock);
  m_running.erase(Key(mapId, version));
}

tq7std::vector<HTTPOffboard::TOperationObserver> HTTPOffboardInitMap::TakeWaiters(uint64 key) {
  tq7PAutoLock g(m_lock);
  tq7std::vector<HTTPOffboard::TOperationObserver> taken;
  tq7std::vector<TWaiter> kept;
  for (uint32 i = 0; i < m_waiters.size(); ++i) {
    if (m_waiters[i].key == key)
      taken.push_back(m_waiters[i].observer);
    else
      kept.push_back(m_waiters[i]);
  }
  m_waiters.swap(kept);
  return taken;
}

void HTTPOffboardInitMap::OnInitMapCompleted(int32 result, uint32 mapId, uint32 version, tq7PBinFile* file,
                                             const HTTPOffboard::TOperationObserver& observer) {
  if (file) {
    // What the buffer still held must reach the disk too.
    if (!file->Flush() && result == 0) result = HTTP_IO_ERROR;
    file->Close();
    delete file;
  } else if (result == 0) {
    result = HTTP_IO_ERROR;
  }
  if (result != 0) {
    Forget(mapId, version);
    tq7PFiles::DeleteFile(FileName(Folder(), mapId, version, true).GetString());
    tq7std::vector<HTTPOffboard::TOperationObserver> waiters = TakeWaiters(Key(mapId, version));
    waiters.push_back(observer);
    for (uint32 i = 0; i < waiters.size(); ++i)
      tq7PEmulTimer::CallLater(0, tq7std::procedure<void>(m_pOwner, &HTTPOffboard::NotifyOperationObserver,
                                                          result, waiters[i]));
    return;
  }
  tq7PEmulTimer::CallLater(
      0, tq7std::procedure<void>(this, &HTTPOffboardInitMap::FinishInitMap, mapId, version, observer));
}

void HTTPOffboardInitMap::FinishInitMap(uint32 mapId, uint32 version, HTTPOffboard::TOperationObserver observer) {
  tq7PWString folder = Folder();
  tq7PWString part = FileName(folder, mapId, version, true);
  if (!tq7PFiles::MoveFile(part.GetString(), FileName(folder, mapId, version, false).GetString(), true)) {
    // Not reported as done: the map has no file.
    TQ7_LOG(TQ7_LOG_ERROR, "Cannot rename the downloaded map %u_%u", mapId, version);
    Forget(mapId, version);
    tq7PFiles::DeleteFile(part.GetString());
    tq7std::vector<HTTPOffboard::TOperationObserver> waiters = TakeWaiters(Key(mapId, version));
    for (uint32 i = 0; i < waiters.size(); ++i) m_pOwner->NotifyOperationObserver(HTTP_IO_ERROR, waiters[i]);
    m_pOwner->NotifyOperationObserver(HTTP_IO_ERROR, observer);
    return;
  }
  {
    tq7PAutoLock g(m_lock);
    m_running.erase(Key(mapId, version));
    m_done.insert(Key(mapId, version));
  }
  m_pOwner->Host().OnMapInitialised(mapId);
  tq7std::vector<HTTPOffboard::TOperationObserver> waiters = TakeWaiters(Key(mapId, version));
  m_pOwner->NotifyOperationObserver(0, observer);
  for (uint32 i = 0; i < waiters.size(); ++i) m_pOwner->NotifyOperationObserver(0, waiters[i]);
}
