#include "SearchSys/inc/Common/RoadNetwork.h"

#include <pthread.h>

#include <cstring>

#include "Platform/System.h"

const wchar* IRoadNetworkReader::GetStringUI(const int32& id) const {
  IUIString* strings = GetUIString();
  const wchar* text = strings ? strings->GetStringUI(id) : nullptr;
  return text ? text : u"";
}

vec2i IRoadNetworkReader::ToLocal(const vec2i& p) const {
  return vec2i(p.x - TQ7RoundHalfAway(GetOriginX()), TQ7RoundHalfAway(GetOriginY()) - p.y);
}

vec2i IRoadNetworkReader::ToMap(const vec2i& l) const {
  return vec2i(l.x + TQ7RoundHalfAway(GetOriginX()), TQ7RoundHalfAway(GetOriginY()) - l.y);
}

namespace {

struct TSharedReader {
  uint32 mapId = 0xFFFFFFFF;
  IRoadNetworkReader* reader = nullptr;
  CAlgorithmsBuffer* searchBuffer = nullptr;
  int32 refs = 0;
};

enum { kMaxMaps = 16 };

struct TRegistry {
  tq7PCriticalSection lock;
  TSharedReader entries[kMaxMaps];

  TSharedReader* Find(uint32 mapId) {
    for (TSharedReader& e : entries)
      if (e.reader && e.mapId == mapId) return &e;
    return nullptr;
  }
};

TRegistry& Registry() {
  static TRegistry registry;
  return registry;
}

struct TRegistryLock {
  TRegistryLock() { Registry().lock.Lock(1); }
  ~TRegistryLock() { Registry().lock.Unlock(); }
};

}  // namespace

IRoadNetworkReader* C3DFile::Acquire(uint32 mapId, uint32) {
  TRegistryLock guard;
  // The map file reader is opened here once it exists; until then only
  // readers installed under a map id are served.
  TSharedReader* e = Registry().Find(mapId);
  if (!e) return nullptr;
  ++e->refs;
  return e->reader;
}

void C3DFile::Release(IRoadNetworkReader* reader, uint32, uint32 mapId, uint32) {
  TRegistryLock guard;
  TSharedReader* e = Registry().Find(mapId);
  if (!e || e->reader != reader) {
    TQ7_ASSERT_TEXT(false, "reader released under a map id it was not acquired with");
    return;
  }
  if (e->refs > 0) --e->refs;
}

CAlgorithmsBuffer* C3DFile::GetSearchBuffer(uint32 mapId) {
  TRegistryLock guard;
  TSharedReader* e = Registry().Find(mapId);
  if (!e) return nullptr;
  if (!e->searchBuffer) e->searchBuffer = new CAlgorithmsBuffer();
  return e->searchBuffer;
}

int32 C3DFile::GetReferenceCount(uint32 mapId) {
  TRegistryLock guard;
  TSharedReader* e = Registry().Find(mapId);
  return e ? e->refs : -1;
}

bool C3DFile::InstallForTest(uint32 mapId, IRoadNetworkReader* reader) {
  TRegistryLock guard;
  if (!reader || Registry().Find(mapId)) return false;
  for (TSharedReader& e : Registry().entries) {
    if (e.reader) continue;
    e.mapId = mapId;
    e.reader = reader;
    e.refs = 0;
    e.searchBuffer = nullptr;
    return true;
  }
  return false;
}

void C3DFile::RemoveForTest(uint32 mapId) {
  TRegistryLock guard;
  TSharedReader* e = Registry().Find(mapId);
  if (!e) return;
  delete e->searchBuffer;
  *e = TSharedReader();
}
