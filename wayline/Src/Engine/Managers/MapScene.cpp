#include "Engine/Managers/MapScene.h"

#include "Engine/Managers/InitMapData.h"
#include "Engine/MapRes/MapBaseValues.h"
#include "Engine/QTMap/QTMapLoader.h"
#include "Engine/Utils/TilesDiskCache.h"
#include "Platform/Logger.h"
#include "Platform/Streams/MemStream.h"
#include "Platform/System.h"

CMapScene::CMapScene(const wchar* root) : m_language("eng"), m_multiMap(this) {
  SetRoot(root);
  m_multiMap.Init();
}

void CMapScene::SetRoot(const wchar* root) {
  m_onlineFolder.Assign(root);
  if (m_onlineFolder.GetLength() && m_onlineFolder[m_onlineFolder.GetLength() - 1] != u'/')
    m_onlineFolder.AppendChar(u'/');
  m_onlineFolder.Append(u"Data/Temporary/Tiles/");
}

CMapScene::~CMapScene() {
  ClearLabels();  // gives the tile arenas back before the maps go
  m_multiMap.Release();
}

bool CMapScene::InitMBV(tq7PStream& block, const wchar*, CMapBaseValues* mbv) {
  mbv->SetDefaults();
  if (!mbv->Read(block)) {
    m_lastError = "This map file is wrong. Please update your maps.";
    TQ7_LOG(TQ7_LOG_ERROR, "%s", m_lastError);
    return false;
  }
  int32 v = CMapBaseValues::CheckBuilderVersion(mbv->MAP_BUILDER_VERSION);
  if (v != 0) {
    m_lastError = v < 0 ? "This map version is too old. Please update your maps."
                        : "This map version is too new. Please update your application.";
    TQ7_LOG(TQ7_LOG_ERROR, "%s", m_lastError);
    return false;
  }
  return true;
}

CQTMapMgr* CMapScene::CreateMap(uint32 mapId, TTilesDiskCache*& diskCache, tq7PBinMem*& header, TUFHeader*& ufHeader,
                                CBuildingDataset*& buildings) {
  m_lastError = "";
  CInitMapData init(m_onlineFolder.GetString());
  if (!init.Load(mapId)) return nullptr;
  uint8 flags = init.GetFlags();
  // the tile disk cache and the map database need the base values
  if (!(flags & kSendMBV)) {
    m_lastError = "This map file is wrong. Please update your maps.";
    TQ7_LOG(TQ7_LOG_ERROR, "CreateMap() : the map file has no base values");
    return nullptr;
  }
  tq7PBinMem* block = init.GetNextData(nullptr);
  if (!block) {
    m_lastError = "This map file is wrong. Please update your maps.";
    TQ7_LOG(TQ7_LOG_ERROR, "CreateMap() : the map base values cannot be read");
    return nullptr;
  }
  CMapBaseValues* mbv = new CMapBaseValues();
  if (!mbv || !InitMBV(*block, init.GetFileName().GetString(), mbv)) {
    delete mbv;
    return nullptr;
  }
  diskCache = new TTilesDiskCache(m_onlineFolder.GetString(), mapId, m_nextUnique++);
  header = nullptr;
  ufHeader = nullptr;
  buildings = nullptr;
  CQTMapMgr* map = diskCache ? new CQTMapMgr(mbv, nullptr) : nullptr;
  if (!map) {
    delete mbv;
    delete diskCache;
    diskCache = nullptr;
    return nullptr;
  }
  auto fail = [&](const char* message) -> CQTMapMgr* {
    TQ7_LOG(TQ7_LOG_ERROR, "%s", message);
    delete map;
    delete diskCache;
    diskCache = nullptr;
    delete header;
    header = nullptr;
    return nullptr;
  };
  if (!map->LoadMap_Offbrd(mapId, this, init)) return fail("CreateMap() : pMapMgr->LoadMap_Offbrd Failed");
  CMapDB& db = map->GetMapDB();
  if (flags & kSendMapInfo) {
    block = init.GetNextData(nullptr);
    if (!block || !db.GetMapInfo()->FillOffboardInfo(*block)) return fail("CreateMap() : FillOffboardInfo Failed");
  }
  if (flags & kSendMMD) {
    block = init.GetNextData(nullptr);
    if (!block) return fail("CreateMap() : the map data description cannot be read");
    header = new tq7PBinMem();
    if (!header || !header->SetSize(block->GetSize()))
      return fail("CreateMap() : the map data description cannot be kept");
    for (uint64 i = 0; i < block->GetSize(); ++i) header->GetData()[i] = block->GetData()[i];
  }
  if (flags & kSendDecoder) {
    for (int k = 0; k < 2; ++k) {
      block = init.GetNextData(nullptr);
      if (!block) return fail("CreateMap() : a Huffman table cannot be read");
      if (k == 0)
        db.InitRouteHuffman(block->GetData(), uint32(block->GetSize()));
      else
        db.InitLocHuffman(block->GetData(), uint32(block->GetSize()));
    }
  }
  if (flags & kSendBuildings) {
    // the buildings block belongs to the buildings resource, not built here
    if (!init.GetNextData(nullptr)) return fail("CreateMap() : LoadBuildingsRes failed");
  }
  if ((flags & kSendMBV) && db.GetMBV()->TILE_COUNTRIES_SIZE != 0x00000000FFFFFFFFull) {
    block = init.GetNextData(nullptr);
    if (block && block->GetSize() == db.GetMBV()->TILE_COUNTRIES_SIZE && !map->LoadTilesCountries(block))
      return fail("CreateMap() : LoadTilesCountries failed");
  }
  return map;
}

void CMapScene::AppendLabel(const TMapLabel& label) {
  m_labelLock.Lock();
  if (label.arena) label.arena->refs.fetch_add(1, std::memory_order_acq_rel);
  if (!m_labels.push_back(label)) TQ7ReleaseTileArena(label.arena);
  m_labelLock.Unlock();
}

uint32 CMapScene::GetLabelCount() {
  m_labelLock.Lock();
  uint32 n = m_labels.size();
  m_labelLock.Unlock();
  return n;
}

TMapLabel CMapScene::GetLabel(uint32 i) {
  m_labelLock.Lock();
  TMapLabel l = i < m_labels.size() ? m_labels[i] : TMapLabel();
  m_labelLock.Unlock();
  return l;
}

void CMapScene::ClearLabels() {
  m_labelLock.Lock();
  for (uint32 i = 0; i < m_labels.size(); ++i) TQ7ReleaseTileArena(m_labels[i].arena);
  m_labels.clear();
  m_labelLock.Unlock();
}
