#include "Engine/QTMap/QTMapLoader.h"

#include "Engine/Managers/MapScene.h"
#include "Engine/QTMap/QTMultiMapMgr.h"
#include "Platform/Logger.h"
#include "Platform/Streams/Stream.h"
#include "Platform/System.h"

CQTMapLoader::CQTMapLoader(CMapBaseValues* baseValues, TUFHeader* ufHeader) : m_mapDB(this, baseValues, ufHeader) {}

CQTMapLoader::~CQTMapLoader() {
  TellClosing();
  m_mapDB.Release();
  ResetCache();
}

bool CQTMapLoader::InitLoader_Offbrd(uint32 mapId, CInitMapData& initData) {
  if (!m_mapDB.Init_Offbrd(mapId, initData)) {
    TQ7_LOG(TQ7_LOG_ERROR, "Map data loading failed!");
    return false;
  }
  CMapBaseValues* mbv = m_mapDB.GetMBV();
  if (!mbv) {
    TQ7_LOG(TQ7_LOG_ERROR, "NULL==pMBV!");
    return false;
  }
  SetMapParams(float(mbv->WGS84_PARAM_X), float(mbv->WGS84_PARAM_Y));
  if (!InitMap(mbv->MAP_RECT, mbv->QTREE_GRID_COLUMNS, mbv->QTREE_GRID_ROWS, mbv->QTREE_LEVELS)) {
    TQ7_LOG(TQ7_LOG_ERROR, "Map init failed!");
    return false;
  }
  if (!InitQTreeTable_Offbrd()) {
    TQ7_LOG(TQ7_LOG_ERROR, "Offset table initialization failed!");
    return false;
  }
  return true;
}

bool CQTMapLoader::InitQTreeTable_Offbrd() {
  for (uint32 r = 0; r < GetRows(); ++r)
    for (uint32 c = 0; c < GetColumns(); ++c) {
      CQTreeNode** slot = GridSlot(c, r);
      if (!*slot) {
        *slot = new CQTree();
        if (!*slot) {
          TQ7_LOG(TQ7_LOG_ERROR, "QTree creation failed");
          return false;
        }
      }
      if (!(*slot)->InitTopLevel(this, c, r)) {
        delete *slot;
        *slot = nullptr;
        TQ7_LOG(TQ7_LOG_ERROR, "QTree creation failed");
        return false;
      }
    }
  return true;
}

int32 CQTMapLoader::ReadTileBlock(uint32 tileId, uint8* buffer, uint32 size, uint32* location) {
  CMapDB::TDataLocation loc = CMapDB::kNothingRead;
  int32 n = m_mapDB.ReadMapData_Offbrd(tileId, buffer, 0, size, kMDT_TileBlock, false, true, &loc);
  if (location) *location = uint32(loc);
  return n;
}

bool CQTMapLoader::DownloadTiles(TQTNodeVector* nodes, TQTNodeVector* secondary, bool addZoneTiles,
                                 bool addStringTiles) {
  if (nodes && !nodes->empty() && (addZoneTiles || addStringTiles)) {
    const uint32 asked = nodes->size();
    nodes->reserve(2 * asked);
    auto add = [&](uint32 own, uint32 tile) {
      if (tile == own || tile == 0xFFFFFFFFu) return;
      CQTreeNode* n = GetNode(tile, false, false);
      if (!n || IsTileDataAvailable(tile) || (n->GetStatus() & kTS_Pending)) return;
      for (uint32 i = 0; i < nodes->size(); ++i)
        if ((*nodes)[i] == n) return;
      nodes->push_back(n);
    };
    // (this engine has no route state nor map-service display flag that
    // holds the zone tiles back)
    if (addZoneTiles)
      for (uint32 i = 0; i < asked; ++i) {
        const uint32 id = (*nodes)[i]->GetTileId();
        add(id, m_mapDB.GetZones().GetZoneKey(id));
      }
    CMapBaseValues* mbv = GetMapBaseVal();
    if (addStringTiles && mbv)
      for (uint32 i = 0, n = nodes->size(); i < n; ++i) {
        const uint32 id = (*nodes)[i]->GetTileId();
        if ((*nodes)[i]->GetLevel() == mbv->QTREE_LEVELS) add(id, GetStringLevelTileId(id));
      }
  }
  return RequestDownload(nodes, secondary);
}

bool CQTMapLoader::IsOnlineConnected() { return GetScene() && GetScene()->IsOnlineConnected(); }
bool CQTMapLoader::CanDownloadTiles() { return IsOnlineConnected() && !m_mapDB.IsInstalledOnDevice(); }

IReader::TReadMapError CQTMapLoader::ReadMapData(uint8* buffer, uint32 offset, uint32 size, TMapDataTypes type,
                                                 uint32 tileId, bool) {
  int32 n = m_mapDB.ReadMapData_Offbrd(tileId, buffer, offset, size, type, true, false, nullptr);
  if (n > 0) return kRME_Success;
  if (n == 0) return kRME_NoTile;
  TQ7_LOG(TQ7_LOG_ERROR, "CQTMapLoader::ReadMapData: error reading data!");
  return kRME_Failure;
}

bool CQTMapLoader::ResizeFileCaches(uint32 mainSize, uint32 auxSize, uint32, uint32, bool ownTileCache) {
  CMapScene* scene = GetScene();
  if (!scene) return false;
  tq7PAutoLock lock(scene->GetMapDataLock());
  if (!IsMainThread() && !ResizeTileCache(false, !ownTileCache)) return false;
  return scene->GetMultiMapMgr().ResizeFileCaches(mainSize, auxSize);
}

wchar* CQTMapLoader::ReadString(uint32 offset, bool afterMark, uint32 tileId, uint8* count, uint8** languages) {
  return m_mapDB.ReadString_Offbrd(offset, tileId, afterMark, count, languages, false, 255, nullptr);
}

wchar* CQTMapLoader::ReadVoiceString(uint32 offset, uint32 tileId, uint8 country) {
  return m_mapDB.ReadString_Offbrd(offset, tileId, false, nullptr, nullptr, true, country, nullptr);
}

bool CQTMapLoader::GetAdminAreaName(uint32 offset, uint32 tile, tq7PWString& out, uint16& country, uint16& levels,
                                    bool oneLine, bool removeDuplicates, bool afterMark) {
  bool matched = false;
  return m_mapDB.GetAdminAreaName(offset, tile, out, country, levels, oneLine, removeDuplicates, afterMark, matched,
                                  nullptr, nullptr);
}

bool CQTMapLoader::GetAdminAreaName(uint32 offset, uint32 tile, CBaseWaypoint& waypoint, uint16& levels) {
  bool matched = false;
  return m_mapDB.GetAdminAreaName(offset, tile, waypoint, levels, matched, nullptr, nullptr);
}

bool CQTMapLoader::IsPositionDataAvailable(const vec2i& pos, uint32 level) {
  uint32 id = GetTileId(pos, level);
  return id != kNoTile && IsTileDataAvailable(id);
}

uint32 CQTMapLoader::GetMapInfoLevelCount() {
  uint32 n = m_mapDB.GetMapInfo() ? m_mapDB.GetMapInfo()->GetSquareLevelCount() : 0;
  return n > 17 ? 17 : n;
}

uint16 CQTMapLoader::GetMapInfoValue() { return m_mapDB.GetMapInfo() ? m_mapDB.GetMapInfo()->GetValueC() : 0; }

int32 CQTMapLoader::GetMapKind() {
  const CTQ7MapInfo* info = m_mapDB.GetMapInfo();
  if (!info) return 0;
  return info->GetKind() > 17 ? 17 : int32(info->GetKind());
}

void CQTMapLoader::GetDecodeTrees(TDecodeTrees& trees) {
  trees.first = m_mapDB.GetRouteHuffman();
  trees.second = m_mapDB.GetLocHuffman();
}

uint16 CQTMapLoader::GetLanePattern(uint32 index, const uint8*& data) { return m_mapDB.GetLanePattern(index, data); }
uint16 CQTMapLoader::GetLaneFigPattern(uint32 index, const uint16*& data) {
  return m_mapDB.GetLaneFigPattern(index, data);
}
uint16 CQTMapLoader::GetLaneConPattern(uint32 index, const uint16*& data) {
  return m_mapDB.GetLaneConPattern(index, data);
}

bool CQTMapLoader::AreVisibleTilesLoaded() {
  if (GetRows() == 0 || GetColumns() == 0) return true;
  for (uint32 r = 0; r < GetRows(); ++r)
    for (uint32 c = 0; c < GetColumns(); ++c) {
      CQTreeNode* n = GetGridNode(c, r);
      if (!n || !n->IsHeaderRead()) return false;
    }
  return true;
}

namespace {
bool ReadVarint(tq7PStream* s, uint32& v) {
  v = 0;
  for (int i = 0; i < 5; ++i) {
    uint8 b = 0;
    if (!s->ReadUInt8(&b)) return false;
    v |= uint32(b & 0x7F) << (7 * i);
    if (!(b & 0x80)) return true;
  }
  return false;
}
}  // namespace

bool CQTMapLoader::LoadTilesCountries(tq7PStream* s) {
  CMapBaseValues* mbv = m_mapDB.GetMBV();
  if (!mbv || !s) return false;
  uint8 n = 0;
  uint8 alphabet[256];
  if (!s->ReadUInt8(&n) || s->Read(alphabet, n) != n) return false;
  uint16 strings = 0, symbols = 0;
  if (!s->ReadUInt16(&strings) || !s->ReadUInt16(&symbols)) return false;
  m_countryStrings.clear();
  m_countryPool.clear();
  if (!m_countryStrings.resize(strings) || !m_countryPool.reserve(uint32(strings) + symbols)) return false;
  const uint32 poolLimit = uint32(strings) + symbols;
  for (uint32 i = 0; i < strings; ++i) {
    m_countryStrings[i] = m_countryPool.size();
    uint32 start = m_countryPool.size();
    uint8 b = 0;
    do {
      if (!s->ReadUInt8(&b) || (b & 0x7F) >= n) return false;
      // more symbols than announced would outgrow the reserved pool
      if (m_countryPool.size() + 1 >= poolLimit) return false;
      m_countryPool.push_back(alphabet[b & 0x7F]);
    } while (b & 0x80);
    for (uint32 a = start, z = m_countryPool.size() - 1; a < z; ++a, --z) {
      uint8 t = m_countryPool[a];
      m_countryPool[a] = m_countryPool[z];
      m_countryPool[z] = t;
    }
    m_countryPool.push_back(0);
  }
  m_countryLevels.clear();
  if (!m_countryLevels.resize(uint32(mbv->QTREE_LEVELS) + 1)) return false;
  for (uint32 l = 0; l <= mbv->QTREE_LEVELS; ++l) {
    uint32 entries = 0;
    if (!s->ReadUInt32(&entries)) return false;
    // every entry takes at least two bytes: bound the count by what is left
    uint64 left = s->GetSize() - s->GetPosition();
    if (uint64(entries) * 2 > left) return false;
    tq7std::vector<TCountryRun>& runs = m_countryLevels[l];
    if (!runs.reserve(entries)) return false;
    uint32 column = 0, row = 0;
    for (uint32 e = 0; e < entries; ++e) {
      uint32 v = 0, d = 0, index = 0;
      if (!ReadVarint(s, v)) return false;
      if (v & 1) {
        if (!ReadVarint(s, d)) return false;
        column = v >> 1;
        row = (row + d) & 0xFFFF;
      } else {
        column = (column + (v >> 1)) & 0xFFFF;
      }
      if (!ReadVarint(s, index) || index >= strings) return false;
      runs.push_back(TCountryRun{column | (row << 16), index});
    }
  }
  return true;
}

bool CQTMapMgr::LoadMap_Offbrd(uint32 mapId, CMapScene* scene, CInitMapData& initData) {
  SetScene(scene);
  return InitLoader_Offbrd(mapId, initData);
}
