#include "Engine/ApiImpl/ResourceUpdater.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "Engine/ApiImpl/CommonSettings.h"
#include "Engine/Managers/Engine.h"
#include "Platform/Files/FileUtils.h"
#include "Platform/Internet/HTTPConnectionPool.h"
#include "Platform/Logger.h"
#include "Platform/TQ7Platform.h"
#include "Platform/Startup/StaticData.h"
#include "Platform/Streams/MD5.h"
#include "Platform/StrOps.h"
#include "Platform/System.h"
#include "Platform/TQ7Time.h"
#include "Platform/Timers.h"

#ifndef WAYLINE_STATIC_CONTENT_BASE
#define WAYLINE_STATIC_CONTENT_BASE "https://static.wayline.invalid"
#endif

namespace tq7Api {

namespace {

const char kSource[] = "Engine/ApiImpl/ResourceUpdater";
const char kIndexPath[] = "/static_content/resources/resources.xml";

#define UPDATER_LOG(level, ...) \
  tq7PLogRecord::Begin((level), __PRETTY_FUNCTION__, kSource, __LINE__, "E").Write(__VA_ARGS__)

CServicesManager::CResourceUpdater* g_updater = nullptr;
std::string g_staticBase = WAYLINE_STATIC_CONTENT_BASE;

// "?<microseconds since 1970>": keeps caches between here and the server out.
std::string CacheBuster() {
  tq7PTime now;
  now.SetNowUTC();
  char q[32];
  snprintf(q, sizeof q, "?%llu", static_cast<unsigned long long>(now.GetValue()));
  return q;
}

bool MayConnect() {
  CServicesManager* m = CStaticData::Exists() ? CStaticData::GetServicesManager() : nullptr;
  CEngine* e = m ? m->GetEngine() : nullptr;
  if (!e) return false;
  CCommonSettingsImpl& s = e->GetCommonSettings();
  return s.GetAllowConnection() && s.IsConnected();
}

// The writable card-first "Data/Res/" folder.
tq7PWString ResourceFolder() {
  tq7PWString base;
  if (tq7PSystem* system = tq7PSystem::Get()) system->GetAppResBasePathNS(base, tq7PSystem::ertRootB, true);
  tq7PFiles::AppendPath(base, u"Data\\Res\\");
  return base;
}

std::string Md5Of(const wchar* path) {
  MD5 md5;
  if (!md5.UpdateFromFile(path)) return std::string();
  md5.Finalize();
  char hex[33];
  md5.HexDigest(hex);
  return hex;
}

bool DigestsAgree(const std::string& local, const std::string& listed) {
  return local.size() == 32 && listed.size() >= 32 && local.compare(0, 32, listed, 0, 32) == 0;
}

std::string Narrow(const tq7PWString& s) {
  tq7PAString a(s);
  return a.GetString() ? a.GetString() : "";
}

}  // namespace

// ---------------------------------------------------------------------------
// The services manager's access

CServicesManager::CResourceUpdater* CServicesManager::GetResourceUpdater(bool create) {
  if (!g_updater && create) {
    g_updater = new CResourceUpdater(g_staticBase + kIndexPath + CacheBuster());
    if (g_updater) g_updater->Request();
  }
  return g_updater;
}

void CServicesManager::DestroyResourceUpdater() {
  delete g_updater;
  g_updater = nullptr;
}

void CServicesManager::AddResourceUpdateListener(IResourceUpdateListener* listener) {
  if (g_updater) g_updater->AddListener(listener);
}

void CServicesManager::RemoveResourceUpdateListener(IResourceUpdateListener* listener) {
  if (g_updater) g_updater->RemoveListener(listener);
}

void CServicesManager::SetStaticContentBase(const char* base) {
  g_staticBase = base ? base : WAYLINE_STATIC_CONTENT_BASE;
}
const char* CServicesManager::GetStaticContentBase() { return g_staticBase.c_str(); }

// ---------------------------------------------------------------------------
// The index

CServicesManager::CResourceUpdater::CResourceUpdater(const std::string& indexAddress) : m_indexAddress(indexAddress) {
  if (HTTPConnectionPool* pool = tq7Platform::GetConnectionPool()) pool->RegisterOwner(kOwnerId);
}

CServicesManager::CResourceUpdater::~CResourceUpdater() {
  // No transfer may call an observer that goes; then no handler it
  // scheduled may run.
  if (HTTPConnectionPool* pool = tq7Platform::GetConnectionPool()) {
    pool->Cancel(kOwnerId, false, 0, true, true);
    pool->UnregisterOwner(kOwnerId);
  }
  tq7PEmulTimer::CancelCalls(this);
  for (CResourceFileUpdater* f : m_files) {
    if (f->GetTemporaryPath().GetLength() > 0) f->DropTemporaryFile();
    delete f;
  }
  m_files.clear();
  m_listeners.clear();
}

void CServicesManager::CResourceUpdater::AddListener(IResourceUpdateListener* listener) {
  if (!listener) return;
  for (IResourceUpdateListener* l : m_listeners)
    if (l == listener) return;
  m_listeners.push_back(listener);
}

void CServicesManager::CResourceUpdater::RemoveListener(IResourceUpdateListener* listener) {
  for (size_t i = 0; i < m_listeners.size(); ++i)
    if (m_listeners[i] == listener) {
      m_listeners.erase(m_listeners.begin() + long(i));
      return;
    }
}

void CServicesManager::CResourceUpdater::NotifyUpdated(const tq7PWString& path) {
  // (A listener may remove itself while it is told.)
  const std::vector<IResourceUpdateListener*> listeners = m_listeners;
  for (IResourceUpdateListener* l : listeners) l->OnResourceUpdated(path);
}

void CServicesManager::CResourceUpdater::Request() {
  {
    std::lock_guard<std::mutex> lock(m_lock);
    m_reply.clear();
    m_status = 0;
  }
  if (MayConnect()) {
    HTTPConnectionPool* pool = tq7Platform::GetConnectionPool();
    if (pool && pool->Request(tq7PAString(m_indexAddress.c_str()), tq7PStreamPtr(), this, kOwnerId, 0, false, nullptr, 0,
                              0, nullptr) != 1)
      UPDATER_LOG(TQ7_LOG_ERROR, "CServicesManager::CResourceUpdater::CheckForUpdates(): error requesting!");
    tq7PEmulTimer::CallLater(kConnectedDelayMs, tq7std::procedure<void>(this, &CResourceUpdater::Request));
  } else {
    tq7PEmulTimer::CallLater(kOfflineDelayMs, tq7std::procedure<void>(this, &CResourceUpdater::Request));
  }
}

void CServicesManager::CResourceUpdater::HeaderRecieved(const HttpEngineHeader& header) {
  std::lock_guard<std::mutex> lock(m_lock);
  m_status = header.GetStatus();
}

int CServicesManager::CResourceUpdater::DataReceived(const void* data, uint32 size) {
  std::lock_guard<std::mutex> lock(m_lock);
  m_reply.append(static_cast<const char*>(data), size);
  return 0;
}

void CServicesManager::CResourceUpdater::HttRequestCompleted(int result) {
  {
    std::lock_guard<std::mutex> lock(m_lock);
    m_result = result;
  }
  tq7PEmulTimer::CallLater(0, tq7std::procedure<void>(this, &CResourceUpdater::Completed));
}

bool CServicesManager::CResourceUpdater::ParseLine(const std::string& line, std::string& name, std::string& digest) {
  std::vector<std::string> tokens;
  std::string token;
  for (char c : line) {
    if (c != 0 && strchr("<>?=\"/ ", c)) {
      if (!token.empty()) tokens.push_back(token);
      token.clear();
    } else {
      token += c;
    }
  }
  if (!token.empty()) tokens.push_back(token);
  if (tokens.size() < 5 || tokens[0] != "file" || tokens[1] != "name" || tokens[2].empty() || tokens[3] != "md5" ||
      tokens[4].empty())
    return false;
  name = tokens[2];
  digest = tokens[4];
  return true;
}

bool CServicesManager::CResourceUpdater::IsSafeName(const std::string& name) {
  size_t start = 0;
  while (true) {
    const size_t end = name.find('\\', start);
    const std::string part = name.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (part.empty() || part == "." || part == "..") return false;
    for (char c : part)
      if (uint8(c) < 0x20) return false;
    if (end == std::string::npos) return true;
    start = end + 1;
  }
}

void CServicesManager::CResourceUpdater::HandleLine(const std::string& line, const std::string& query) {
  std::string name, digest;
  if (!ParseLine(line, name, digest)) return;
  if (!IsSafeName(name)) {
    UPDATER_LOG(TQ7_LOG_ERROR, "CServicesManager::CResourceUpdater: unsafe resource name %s skipped", name.c_str());
    return;
  }
  tq7PWString wideName;
  wideName.AssignUTF8(name.c_str());
  tq7PWString finalPath = ResourceFolder();
  tq7PFiles::AppendPath(finalPath, wideName.GetString());
  // A download of the name already running keeps its file to itself.
  for (CResourceFileUpdater* f : m_files)
    if (f->IsRunning() && TQ7StrCmp(f->GetFinalPath().GetString(), finalPath.GetString()) == 0) return;
  // What a download cut short left behind goes.
  tq7PWString temp(finalPath);
  temp.Append(u".tmp");
  if (tq7PFiles::Exists(temp.GetString())) tq7PFiles::DeleteFile(temp.GetString());
  if (tq7PFiles::Exists(finalPath.GetString()) && DigestsAgree(Md5Of(finalPath.GetString()), digest)) return;

  // The file lies in the index's folder on the server.
  const size_t slash = m_indexAddress.rfind('/');
  if (slash == std::string::npos || slash == 0) return;
  std::string address = m_indexAddress.substr(0, slash + 1);
  for (char c : name) address += c == '\\' ? '/' : c;
  address += query;
  CResourceFileUpdater* f = new CResourceFileUpdater(this, address, finalPath, digest);
  if (!f) return;
  m_files.push_back(f);
  f->Request();
}

void CServicesManager::CResourceUpdater::Completed() {
  std::string reply;
  int status, result;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    reply.swap(m_reply);
    status = m_status;
    result = m_result;
  }
  // Only a whole index the server sent as such is read.
  if (result != 0 || status != 200 || reply.empty()) return;
  const std::string query = CacheBuster();
  size_t start = 0;
  while (start < reply.size()) {
    size_t end = reply.find('\n', start);
    if (end == std::string::npos) end = reply.size();
    std::string line = reply.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    HandleLine(line, query);
    start = end + 1;
  }
}

// ---------------------------------------------------------------------------
// One file

CServicesManager::CResourceFileUpdater::CResourceFileUpdater(CResourceUpdater* owner, const std::string& address,
                                                             const tq7PWString& finalPath, const std::string& digest)
    : m_pOwner(owner), m_address(address), m_finalPath(finalPath), m_digest(digest) {
  m_tempPath = finalPath;
  m_tempPath.Append(u".tmp");
}

CServicesManager::CResourceFileUpdater::~CResourceFileUpdater() {
  tq7PEmulTimer::CancelCalls(this);
  std::lock_guard<std::mutex> lock(m_lock);
  if (m_pTempFile) fclose(m_pTempFile);
  m_pTempFile = nullptr;
}

void CServicesManager::CResourceFileUpdater::DropTemporaryFile() {
  {
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_pTempFile) fclose(m_pTempFile);
    m_pTempFile = nullptr;
  }
  if (m_running) tq7PFiles::DeleteFile(m_tempPath.GetString());
  m_running = false;
}

void CServicesManager::CResourceFileUpdater::Request() {
  HTTPConnectionPool* pool = tq7Platform::GetConnectionPool();
  if (!pool) return;
  // The folder and the file first: the transfer may deliver at once.
  tq7PWString folder(m_tempPath);
  tq7PFiles::GetParentFolder(folder);
  tq7PFiles::CreateFolder(folder.GetString());
  {
    std::lock_guard<std::mutex> lock(m_lock);
    m_status = 0;
    m_pTempFile = fopen(Narrow(m_tempPath).c_str(), "wb");
  }
  m_running = true;
  if (pool->Request(tq7PAString(m_address.c_str()), tq7PStreamPtr(), this, CResourceUpdater::kOwnerId, 0, false,
                    nullptr, 0, 0, nullptr) != 1) {
    UPDATER_LOG(TQ7_LOG_ERROR, "CServicesManager::CResourceFileUpdater::Request(): error requesting!");
    DropTemporaryFile();
  }
}

void CServicesManager::CResourceFileUpdater::HeaderRecieved(const HttpEngineHeader& header) {
  std::lock_guard<std::mutex> lock(m_lock);
  m_status = header.GetStatus();
}

int CServicesManager::CResourceFileUpdater::DataReceived(const void* data, uint32 size) {
  std::lock_guard<std::mutex> lock(m_lock);
  if (!m_pTempFile) return -14;
  return fwrite(data, 1, size, m_pTempFile) == size ? 0 : -14;
}

void CServicesManager::CResourceFileUpdater::HttRequestCompleted(int result) {
  {
    std::lock_guard<std::mutex> lock(m_lock);
    m_result = result;
  }
  tq7PEmulTimer::CallLater(0, tq7std::procedure<void>(this, &CResourceFileUpdater::Completed));
}

void CServicesManager::CResourceFileUpdater::Completed() {
  int status, result;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_pTempFile) fclose(m_pTempFile);
    m_pTempFile = nullptr;
    status = m_status;
    result = m_result;
  }
  // Only the file the index describes replaces the old one: a page of
  // another status or different bytes never does.
  const bool whole = result == 0 && status == 200 && DigestsAgree(Md5Of(m_tempPath.GetString()), m_digest);
  if (whole && tq7PFiles::MoveFile(m_tempPath.GetString(), m_finalPath.GetString(), true)) {
    m_running = false;
    if (m_pOwner) m_pOwner->NotifyUpdated(m_finalPath);
    return;
  }
  if (result == 0 && !whole)
    UPDATER_LOG(TQ7_LOG_ERROR, "CServicesManager::CResourceFileUpdater: %s refused (status %d)", m_address.c_str(),
                status);
  tq7PFiles::DeleteFile(m_tempPath.GetString());
  m_running = false;
}

}  // namespace tq7Api
