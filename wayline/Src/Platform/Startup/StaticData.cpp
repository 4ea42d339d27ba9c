#include "Platform/Startup/StaticData.h"

#include <cstring>
#include <new>

#include "Engine/Managers/SceneMgr.h"
#include "Engine/QTMap/QTMapLoader.h"
#include "Platform/Startup/PlatformMembers.h"
#include "Platform/System.h"
#include "Platform/TQ7Platform.h"
#include "SearchSys/inc/Common/BufferMgr.h"

namespace {

enum { kHolderSlot = 0 };  // slot 1: the search resources registry

const int32 kCategoryIcons[8] = {6033, 6028, 6028, 6032, 6032, 6030, 6030, 6027};

const int32 kPoiCategories[89] = {
    8073, 8098, 8050, 8078, 8075, 8077, 8048, 8046, 8045, 8022, 8019, 8047, 8085, 8063, 8062,
    8061, 8034, 8033, 8031, 8103, 8102, 8071, 8057, 8058, 8067, 8064, 8065, 8066, 8068, 8072,
    8069, 8074, 8076, 8025, 8026, 8097, 8095, 8044, 8096, 8070, 8041, 8040, 8039, 8099, 8043,
    8042, 8020, 8054, 8106, 8105, 8104, 8100, 8101, 8049, 8090, 8093, 8091, 8089, 8059, 8088,
    8094, 8092, 8027, 8052, 8029, 8032, 8030, 8028, 8038, 8037, 8080, 8081, 8083, 8082, 8079,
    8035, 8036, 8053, 8055, 8051, 8086, 8084, 8087, 8017, 8018, 8024, 8021, 8023, 6017};

void FreeBuffer(TLabelBuffer* buffer) {
  if (!buffer) return;
  TQ7Free(buffer->data);
  TQ7Free(buffer);
}

}  // namespace


void CStaticData::LogHook::Write(int32 level, const char* text, uint32 length) {
  if (m_pLogger) m_pLogger->Write(level, text, length);
}

int32 CStaticData::LogHook::GetMinLevel() { return m_pLogger ? m_pLogger->GetMinLevel() : TQ7_LOG_INFO; }

CStaticData::CStaticData() {}

CStaticData::~CStaticData() {
  for (uint32 i = 0; i < m_entryPool.GetCount(); ++i) {
    TLabelPoolEntry* entry = m_entryPool[i];
    if (!entry) continue;
    TQ7Free(entry->buffer);
    entry->~TLabelPoolEntry();
    TQ7Free(entry);
  }
  for (TLabelBufferPool& pool : m_bufferPools) {
    for (uint32 i = 0; i < pool.GetCount(); ++i) FreeBuffer(pool[i]);
  }
}

bool CStaticData::MakePools() {
  if (!m_entryPool.Reserve(TLabelEntryPool::kStep)) return false;
  for (TLabelBufferPool& pool : m_bufferPools) {
    if (!pool.Reserve(TLabelBufferPool::kStep)) return false;
  }
  return true;
}

CStaticData* CStaticData::Get() {
  return static_cast<CStaticData*>(tq7Platform::GetStaticDataSlot(kHolderSlot));
}

bool CStaticData::Exists() { return tq7Platform::IsInitialized() && Get() != nullptr; }

int32 CStaticData::Create(tq7Api::IApiCallLogger* hostLogger) {
  TQ7InstallPlatformMembers();
  if (tq7Platform::Init(0) != 1) return 0;
  if (Get()) return 1;

  CStaticData* holder = new CStaticData();
  LogHook* hook = new (std::nothrow) LogHook();
  if (!holder || !hook || !holder->MakePools()) {
    delete hook;
    delete holder;
    return 0;
  }
  holder->m_pLogHook = hook;
  tq7Platform::SetStaticDataSlot(kHolderSlot, holder);

  hook->Attach(hostLogger);
  tq7Platform::Get()->GetLogger()->SetHook(hook);  // writes the banner

  return TSearchResourcesRegistry::Create() ? 1 : 0;
}

TRoutePreferences* CStaticData::GetRoutePreferences() {
  TSearchResourcesRegistry* registry = TSearchResourcesRegistry::Get();
  return registry ? registry->GetRoutePreferences() : nullptr;
}

int32 CStaticData::Destroy() {
  if (CStaticData* holder = Get()) {
    tq7Platform::SetStaticDataSlot(kHolderSlot, nullptr);
    delete holder;
  }
  TSearchResourcesRegistry::Destroy();
  tq7Platform::Shutdown(0);
  return 1;
}

void CStaticData::ClearLabelText(wchar* text) {
  if (text) text[0] = 0;
}

void CStaticData::ResetLabelEntry(TLabelPoolEntry* entry) {
  if (!entry) return;
  entry->first.clear();
  entry->second.clear();
  TQ7Free(entry->buffer);
  entry->buffer = nullptr;
}

CQTMap* CStaticData::GetQTMap() {
  CSceneMgr* scene = Exists() ? Get()->m_links.sceneMgr : nullptr;
  return scene ? scene->GetCurrentMap() : nullptr;
}

CStringResourceManager* CStaticData::GetStringTable() {
  CSceneMgr* scene = Exists() ? Get()->m_links.sceneMgr : nullptr;
  return scene ? &scene->GetUIStrings() : nullptr;
}

int32 CStaticData::TakeLastErrorCode() {
  tq7PSystem* system = tq7Platform::Get()->GetSystem();
  bool failed = system->GetLastFailure() != 0;
  system->SetLastFailure(0);
  return failed ? -9 : -6;
}

int32 CStaticData::GetCategoryIconResId(uint32 category) { return category < 8 ? kCategoryIcons[category] : 6028; }

int32 CStaticData::GetPoiCategoryResId(uint32 category) {
  return category < 89 ? kPoiCategories[category] : 24223;
}
