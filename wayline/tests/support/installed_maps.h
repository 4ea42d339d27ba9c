// Road-network readers a test owns served as the shared readers of map ids.
//
// A test program that links the shared test support has the engine's calls
// of C3DFile::Acquire and C3DFile::Release (and the tests' calls of
// C3DFile::GetReferenceCount) routed through this stand-in by the linker
// (--wrap). A map id given a reader here answers every acquire with that
// reader and keeps its references here (GetReferenceCount reads them); the
// reader is never destroyed by a release. Other map ids go to the registry.
#pragma once
#include "SearchSys/inc/Common/DBReading_3D.h"

namespace wayline_test {

// Serves reader (owned by the caller) as the shared reader of mapId until
// removed, with no references and the map's search buffers released; false
// when the map already has one (installed here or made by the registry).
bool InstallMapReader(uint32 mapId, IRoadNetworkReader* reader);
// Ends serving mapId's installed reader (nothing when none is installed).
void RemoveMapReader(uint32 mapId);

// Installs a reader for a scope.
class ScopedMapReader {
 public:
  ScopedMapReader(uint32 mapId, IRoadNetworkReader* reader) : m_mapId(mapId) { InstallMapReader(mapId, reader); }
  ~ScopedMapReader() { RemoveMapReader(m_mapId); }
  ScopedMapReader(const ScopedMapReader&) = delete;
  ScopedMapReader& operator=(const ScopedMapReader&) = delete;

 private:
  uint32 m_mapId;
};

}  // namespace wayline_test
