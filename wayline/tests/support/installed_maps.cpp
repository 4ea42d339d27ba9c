/*
 * Keeps a table of test-owned readers by map id and has the wrapped acquire, release and reference
 * count look there first, falling through to the real functions when the id is not in it.
 * InstallMapReader and RemoveMapReader edit the table and then drop the map's search buffers. One
 * mutex guards the table and its counts.
 */
#include "support/installed_maps.h"

#include <map>
#include <mutex>

#include "SearchSys/inc/Common/BufferMgr.h"

extern "C" IRoadNetworkReader* __real__ZN7C3DFile7AcquireEjj(uint32 mapId, uint32 keyHigh);
extern "C" void __real__ZN7C3DFile7ReleaseEP18IRoadNetworkReaderjj(IRoadNetworkReader* reader, uint32 mapId,
                                                                      uint32 keyHigh);
extern "C" int32 __real__ZN7C3DFile17GetReferenceCountEj(uint32 mapId);

namespace {

struct TInstalled {
  IRoadNetworkReader* reader = nullptr;
  int32 references = 0;
};
std::mutex g_mutex;
std::map<uint32, TInstalled> g_installed;  // by map id (key high word 0)

// The search buffers of the map's registry entry (none made when the
// registry is gone).
void ReleaseSearchBuffer(uint32 mapId) {
  TSearchResourcesRegistry* registry = TSearchResourcesRegistry::Get();
  if (TSearchResourcesEntry* e = registry ? registry->FindOrCreateEntry(mapId) : nullptr) e->algorithmsBuffer.Release();
}

}  // namespace

extern "C" IRoadNetworkReader* __wrap__ZN7C3DFile7AcquireEjj(uint32 mapId, uint32 keyHigh) {
  {
    std::lock_guard<std::mutex> g(g_mutex);
    // Entries stand for key high word 0, so any other value goes to the real acquire even for an
    // installed id.
    auto it = keyHigh == 0 ? g_installed.find(mapId) : g_installed.end();
    if (it != g_installed.end()) {
      ++it->second.references;
      return it->second.reader;
    }
  }
  return __real__ZN7C3DFile7AcquireEjj(mapId, keyHigh);
}

extern "C" void __wrap__ZN7C3DFile7ReleaseEP18IRoadNetworkReaderjj(IRoadNetworkReader* reader, uint32 mapId,
                                                                      uint32 keyHigh) {
  {
    std::lock_guard<std::mutex> g(g_mutex);
    auto it = keyHigh == 0 ? g_installed.find(mapId) : g_installed.end();
    // Null or a reader other than the installed one is left to the real release.
    if (it != g_installed.end() && reader && it->second.reader == reader) {
      // A surplus release leaves the count at 0, not below.
      if (it->second.references > 0) --it->second.references;
      return;
    }
  }
  __real__ZN7C3DFile7ReleaseEP18IRoadNetworkReaderjj(reader, mapId, keyHigh);
}

extern "C" int32 __wrap__ZN7C3DFile17GetReferenceCountEj(uint32 mapId) {
  {
    std::lock_guard<std::mutex> g(g_mutex);
    auto it = g_installed.find(mapId);
    if (it != g_installed.end()) return it->second.references;
  }
  return __real__ZN7C3DFile17GetReferenceCountEj(mapId);
}

namespace wayline_test {

bool InstallMapReader(uint32 mapId, IRoadNetworkReader* reader) {
  {
    std::lock_guard<std::mutex> g(g_mutex);
    // Asks the real count, as the wrapped one would lock g_mutex a second time.
    if (!reader || g_installed.count(mapId) || __real__ZN7C3DFile17GetReferenceCountEj(mapId) > 0) return false;
    g_installed[mapId] = TInstalled{reader, 0};
  }
  // Done after the lock ends, so engine code reached from here can come back through the wrappers
  // without blocking on g_mutex.
  ReleaseSearchBuffer(mapId);
  return true;
}

void RemoveMapReader(uint32 mapId) {
  {
    std::lock_guard<std::mutex> g(g_mutex);
    // The entry goes whatever its count; a second removal does nothing.
    if (!g_installed.erase(mapId)) return;
  }
  ReleaseSearchBuffer(mapId);
}

}  // namespace wayline_test
