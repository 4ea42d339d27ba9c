// The resource updater: an index file of the static-content server lists
// the resource files with their MD5 digests; every listed file that is
// missing or different under the writable "Data\\Res\\" folder is fetched
// into "<file>.tmp", checked against its digest and moved into place.
// Checks run on the engine timer: daily while the device may connect, every
// minute while it may not.
#pragma once
#include <mutex>
#include <string>
#include <vector>

#include "Engine/ApiImpl/ServicesManagerImpl.h"
#include "Platform/DString.h"
#include "Platform/Internet/HttpEngines/HttpEngineObserver.h"

namespace tq7Api {

class CServicesManager::IResourceUpdateListener {
 public:
  // After the file at path was replaced.
  virtual void OnResourceUpdated(const tq7PWString& path) = 0;

 protected:
  ~IResourceUpdateListener() {}
};

class CServicesManager::CResourceFileUpdater : public HttpEngineObserver {
 public:
  CResourceFileUpdater(CResourceUpdater* owner, const std::string& address, const tq7PWString& finalPath,
                       const std::string& digest);
  ~CResourceFileUpdater() override;
  CResourceFileUpdater(const CResourceFileUpdater&) = delete;
  CResourceFileUpdater& operator=(const CResourceFileUpdater&) = delete;

  // Starts the transfer into the temporary file.
  void Request();
  bool IsRunning() const { return m_running; }
  const tq7PWString& GetFinalPath() const { return m_finalPath; }
  const tq7PWString& GetTemporaryPath() const { return m_tempPath; }
  // Closes and deletes the temporary file.
  void DropTemporaryFile();

  void HeaderRecieved(const HttpEngineHeader& header) override;
  int DataReceived(const void* data, uint32 size) override;
  void HttRequestCompleted(int result) override;

 private:
  // The reply handler, on the engine timer.
  void Completed();

  CResourceUpdater* m_pOwner;
  std::mutex m_lock;
  FILE* m_pTempFile = nullptr;
  std::string m_address;
  tq7PWString m_tempPath;
  tq7PWString m_finalPath;
  std::string m_digest;
  int m_status = 0;
  int m_result = 0;
  bool m_running = false;
};

class CServicesManager::CResourceUpdater : public HttpEngineObserver {
 public:
  enum : uint32 {
    kOwnerId = 0x60000,       // the pool owner of the index and file transfers
    kConnectedDelayMs = 86400000,
    kOfflineDelayMs = 60000,
  };
  explicit CResourceUpdater(const std::string& indexAddress);
  ~CResourceUpdater() override;
  CResourceUpdater(const CResourceUpdater&) = delete;
  CResourceUpdater& operator=(const CResourceUpdater&) = delete;

  // One check: the index is asked for when the device may connect; the next
  // check is scheduled either way.
  void Request();
  const std::string& GetIndexAddress() const { return m_indexAddress; }
  uint32 GetFileUpdaterCount() const { return uint32(m_files.size()); }
  CResourceFileUpdater* GetFileUpdater(uint32 i) const { return i < m_files.size() ? m_files[i] : nullptr; }

  void AddListener(IResourceUpdateListener* listener);
  void RemoveListener(IResourceUpdateListener* listener);
  void NotifyUpdated(const tq7PWString& path);

  void HeaderRecieved(const HttpEngineHeader& header) override;
  int DataReceived(const void* data, uint32 size) override;
  void HttRequestCompleted(int result) override;

  // A name of the index is taken when its '\\'-separated parts are neither
  // empty nor "." or "..".
  static bool IsSafeName(const std::string& name);
  // The file tokens of one index line: name and digest; false for a line
  // that describes no file.
  static bool ParseLine(const std::string& line, std::string& name, std::string& digest);

 private:
  // The index reply handler, on the engine timer.
  void Completed();
  void HandleLine(const std::string& line, const std::string& query);

  std::string m_indexAddress;
  std::mutex m_lock;
  std::string m_reply;
  int m_status = 0;
  int m_result = 0;
  std::vector<CResourceFileUpdater*> m_files;
  std::vector<IResourceUpdateListener*> m_listeners;
};

}  // namespace tq7Api
