// CMapDB: the database of one map: its parsed map-level parts (base values,
// strings, lane patterns, map information, Huffman tables) and every typed
// read of map data, resolved to a position in a file and served by the block
// cache.
#pragma once
#include "Engine/MapRes/AdminData.h"
#include "Engine/MapRes/ListInstalledMaps.h"
#include "Engine/MapRes/LanePatterns.h"
#include "Engine/MapRes/MapBaseValues.h"
#include "Engine/MapRes/MapInfo.h"
#include "Engine/MapRes/MultiFileLocations.h"
#include "Engine/MapRes/StringReader.h"
#include "Engine/QTMap/IReader.h"
#include "Engine/Utils/QTreeZones.h"
#include "Platform/DString.h"
#include "Platform/ThreadSync.h"

class CBaseWaypoint;
class CQTMapLoader;
class CInitMapData;
class CInstalledMapsList;
class TMultiFileCache;
class TTilesDiskCache;

// Holds the map-data lock (when there is one) for its scope.
struct TOptionalLock {
  tq7PCriticalSection* cs;
  explicit TOptionalLock(tq7PCriticalSection* c) : cs(c) {
    if (cs) cs->Lock(1);
  }
  ~TOptionalLock() {
    if (cs) cs->Unlock();
  }
  TOptionalLock(const TOptionalLock&) = delete;
  TOptionalLock& operator=(const TOptionalLock&) = delete;
};

class CMapDB {
 public:
  enum TDataLocation { kNothingRead = 0, kLocalData = 1, kOnlineCache = 2 };
  enum { kWorkStringUnits = 16384 };

  CMapDB(CQTMapLoader* owner, CMapBaseValues* mbv, TUFHeader* ufHeader);
  ~CMapDB();
  CMapDB(const CMapDB&) = delete;
  CMapDB& operator=(const CMapDB&) = delete;

  bool Init_Offbrd(uint32 mapId, CInitMapData& header);
  void SetDataSources(TMultiFileCache* mainCache, TMultiFileCache* auxCache, TTilesDiskCache* diskCache);
  // Bytes read, 0 when the tile has no such data, -1 on error.
  int32 ReadMapData_Offbrd(uint32 tile, uint8* buffer, uint32 offset, uint32 size, TMapDataTypes kind,
                           bool mapOffset, bool mainCache, TDataLocation* location);
  wchar* ReadString_Offbrd(uint32 offset, uint32 tile, bool afterMark, uint8* count, uint8** languages, bool voice,
                           uint8 country, wchar* out);
  // The text of ReadString_Offbrd copied into out (capacity units, cut and
  // terminated) while the map lock is held, so that threads sharing the work
  // string of their thread kind never see each other's text.
  uint32 ReadStringCopy(uint32 offset, uint32 tile, bool afterMark, wchar* out, uint32 capacity);
  // The first name of the string that contains key after folding for search
  // (its marked part kept), or null; languageSelector receives the value
  // that selects that name's language in ReadString_Offbrd.
  wchar* FindName(const wchar* key, uint32 offset, uint32 tile, uint32* languageSelector);
  // Administrative areas of the tiles (offsets relative to the tile's admin
  // section): type, country and parent count; the country alone (0 when the
  // record cannot be read).
  bool GetAdminArea(uint32 offset, uint32 tile, TAdminData* out);
  uint8 GetAdminAreaCtry(uint32 offset, uint32 tile);
  // The names of the requested levels (low byte of levels; the high byte
  // receives the named ones) as one text: "[a; b]" with oneLine, else each
  // after a CR; no level requested gives the country's ISO alpha-3 code.
  bool GetAdminAreaName(uint32 offset, uint32 tile, tq7PWString& out, uint16& country, uint16& levels, bool oneLine,
                        bool removeDuplicates, bool afterMark, bool& matched, int32* language, const wchar* keys);
  // The same names as waypoint fields (country code in field 9).
  bool GetAdminAreaName(uint32 offset, uint32 tile, CBaseWaypoint& waypoint, uint16& levels, bool& matched,
                        int32* language, const wchar* keys);
  // The name of the string that best matches the keys (zero-terminated
  // keys ended by an empty one), its marked part kept; matched and
  // languageSelector tell the winner; without a winner the best name.
  wchar* GetMatchingName(const wchar* keys, int32 scriptOverride, bool* matched, uint32* languageSelector,
                         uint32 offset, uint32 tile);
  // One administrative string of a region file (offset relative to its
  // country directory). languageIndex below 2: the map language; 1 with no
  // key: every name joined by '|' (languages: 255, then each further name's
  // language record; count: the names); 2 and above: language record
  // languageIndex - 2. With a key: the matching name of the best language,
  // else the last matching name, else the best name.
  bool ReadAdmString(int32 region, uint32 offset, tq7PWString& out, bool afterMark, bool mapLanguage,
                     const tq7PWString* key, int32 languageIndex, uint8* languages, uint32* count);
  // The display texts of the selected country block of the installed maps.
  bool FillAdmCtryNames();
  // Country block `block` as a record (what bit 0: with its texts) or, with
  // what bit 1 and a text, as its names and alpha-3 code.
  bool GetCountryBlockData(uint8 block, uint16* headerSize, TAdminData& out, int32 what, bool nameOnly,
                           tq7PWString* text);
  // One entry record of a country block (offset from the block start).
  bool GetCountryBlockEntry(uint8 block, uint32 entryOffset, uint32* size, TAdminData* out, uint32* packed,
                            bool withName, tq7PWString* keys);
  // The sum of the compact values of the region's blocks before `block` (-1
  // when the region does not list it); total: the sum over all its blocks.
  int32 GetCountryBlockBase(uint32 region, uint32 block, uint32* total);
  uint32 GetCountryBlockCount();
  // Country block index as the search's country record (see IReader): its
  // names, or the country table's where the block names none; a block of
  // another map is an invalid record.
  bool GetCountryRecord(uint32 index, IReader::TCountryRecord& out, uint32 mode, tq7PWString* names);
  // The country of the block named by the low byte of data's country, -1.
  int32 GetCountryOfBlock(const TAdminData& data);
  IMultiFileLocations* GetMultiFileLocations() { return &m_locations; }
  CMultiFileLocations& GetLocations() { return m_locations; }
  // The installed maps list of the scene the map belongs to (null without).
  CInstalledMapsList* GetInstalledMaps() const;
  // The parts of the upper-level routing data in the map's level tile index
  // header (filled from its installed region files by the installed-maps
  // list; see IReader::FindMapTableRecord), under the map lock. A map
  // without a header has no parts.
  bool FindLevelRecord(uint8 level, uint32 tile, uint32 header[4]);
  int32 FindNextLevelRecord(uint8 level, uint32 tile, uint32 header[4]);
  void PrevLevelRecord(uint8 level);
  CQTMapLoader* GetLoader() const { return m_pOwner; }
  CMapBaseValues* GetMBV() const { return m_pMBV; }
  static void GetConLinks(uint8 scheme, uint8& first, uint8& second);
  bool InitRouteHuffman(const uint8* block, uint32 size);
  bool InitLocHuffman(const uint8* block, uint32 size);
  // The write path of the online tile download into the map's tile disk
  // cache (TTilesDiskCache's NewTileStart, NewTileData, EndBatch and
  // TileFailed with mode 1 for a second block); -1 and false without one.
  int32 NewTileStart(uint32 tile, uint32 size, bool second);
  bool NewTileData(uint32 tile, uint32 offset, const uint8* data, uint32& size, bool second, int32 recordStart);
  void EndTileData();
  void CancelTileData(uint32 tile, int32 mode);
  // The zone of the tile held by the tile disk cache (under the map lock).
  bool IsTileCached(uint32 tile);
  // Whether the map is installed on the device: region files supply its
  // zones, so its tiles never come online (under the map lock).
  bool IsInstalledOnDevice();
  // The address fields of a record value of a tile (its administrative
  // area in the node data); false when they cannot be read.
  bool FillAddress(struct TNodeDetails& out, uint32 tile, uint32 value);
  // Drops cached blocks of bytes [offset, offset + size) of a zone.
  void InvalidateTileData(uint32 zone, uint32 offset, uint32 size);
  void Release();
  // A tile's data arrived again (headerOnly: its header): the node reads its
  // header again; then a redraw is asked for.
  void TileReloaded(uint32 tile, bool headerOnly);
  // A download request of a loaded node is done.
  void TileRequestDone(uint32 tile, bool headerOnly);

  uint16 GetLanePattern(uint32 k, const uint8*& p) const { return m_pLanes ? m_pLanes->GetLanePattern(k, p) : 0; }
  uint16 GetLaneFigPattern(uint32 k, const uint16*& p) const {
    return m_pLanes ? m_pLanes->GetLaneFigPattern(k, p) : 0;
  }
  uint16 GetLaneConPattern(uint32 k, const uint16*& p) const {
    return m_pLanes ? m_pLanes->GetLaneConPattern(k, p) : 0;
  }
  uint32 GetMapId() const { return m_mapId; }
  CTQ7MapInfo* GetMapInfo() const { return m_pMapInfo; }
  CStringReader* GetStringReader() const { return m_pStrings; }
  CLanePatterns* GetLanePatterns() const { return m_pLanes; }
  const CHuffman* GetRouteHuffman() const { return m_pRouteHuffman; }
  const CHuffman* GetLocHuffman() const { return m_pLocHuffman; }
  CQTreeZones& GetZones() { return m_zones; }
  TTilesDiskCache* GetDiskCache() const { return m_pDiskCache; }
  const tq7PWString& GetWorkString(bool main) const { return main ? m_mainString : m_otherString; }

 private:
  tq7PCriticalSection* MapLock() const;
  CInstalledMapsList::TLevelTileIndex& LevelIndex() { return m_pUFHeader ? *m_pUFHeader : m_noLevels; }
  bool ReplaceHuffman(CHuffman*& table, const uint8* block, uint32 size);
  bool DecodeAdminRecord(uint32 offset, uint32 tile, uint32 bytes, TAdminRecord& r);
  // Bytes of region file `region` at pos (aux: the auxiliary reader), -1.
  int32 ReadRegionFile(uint32 region, uint32 pos, uint8* buffer, uint32 size);
  void AppendLevelNames(int32 region, const int32 optional[5], uint32 blockEnd, tq7PWString& out);
  void ReadAdminLevel(const TAdminRecord& r, int32 level, uint32 tile, bool afterMark, int32* language,
                      tq7PWString& out);

  CMapBaseValues* m_pMBV;
  CStringReader* m_pStrings = nullptr;
  tq7PWString m_mainString, m_otherString;
  tq7PWString m_findWork;
  TMultiFileCache* m_pMainCache = nullptr;
  TMultiFileCache* m_pAuxCache = nullptr;
  TTilesDiskCache* m_pDiskCache = nullptr;
  CTQ7MapInfo* m_pMapInfo = nullptr;
  uint32 m_mapId = 0;
  CQTMapLoader* m_pOwner;
  CQTreeZones m_zones;
  CMultiFileLocations m_locations{this};
  tq7PWString m_admWork;
  CHuffman* m_pRouteHuffman = nullptr;
  CHuffman* m_pLocHuffman = nullptr;
  CLanePatterns* m_pLanes = nullptr;
  TUFHeader* m_pUFHeader;  // the map's entry owns it
  CInstalledMapsList::TLevelTileIndex m_noLevels;
};
