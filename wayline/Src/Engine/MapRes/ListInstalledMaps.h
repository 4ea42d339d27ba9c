// CInstalledMapsList: the engine's one list of the maps that can be shown:
// the maps of the online map service (kept on the device as the backup file
// "MapsListBackup.txt" of the online data folder) with their on-device
// marks, found by id, version, country and position.
#pragma once
#include <vector>

#include "Platform/DString.h"
#include "Platform/Imaging/Vector.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/stl/vector.h"

class tq7PStream;
class tq7PBuffBinFile;
class CTQ7MapInfo;
struct TUFHeader;

class CInstalledMapsList : public tq7Alloc {
 public:
  enum : uint32 { kMaxUniqueIds = 32, kNoUniqueId = 0xFFFFFFFFu, kAnyVersion = 0xFFFFFFFFu, kMaxListCount = 255, kNoMap = 0xFFFFFFFFu };
  enum TOnlineModeAction { kUpdateMaps = 0, kVersionsWithdrawn = 1, kMapsWithdrawn = 2 };

  // What the list asks of its owner (the scene manager).
  class IHost {
   public:
    virtual ~IHost() {}
    // The online data folder, ending in '/'.
    virtual const wchar* GetOnlineFolder() = 0;
    // The map id the scene shows, -1 when none.
    virtual int32 GetShownMapId() { return -1; }
    // Switches the current map service to the map id when it shows another
    // one (or none); true when it shows the map id afterwards. Without a
    // current map service nothing changes (false).
    virtual bool ShowMapId(uint32) { return false; }
    // The world map's country at the position within the radius, 255 none.
    virtual int32 GetCountryAt(const vec2i&, int32) { return 255; }
    // The API command server has run every queued command.
    virtual bool WaitUntilCommandsFinished() { return true; }
    // The online listener: an online mode that failed (reason 2: the
    // server's list is empty), and the question of an action on maps.
    virtual void OnOnlineModeFailed(int32) {}
    virtual bool OnlineModeAction(TOnlineModeAction, const tq7std::vector<tq7PWString>&) { return true; }
    // Online services forbidden, the online connection closed.
    virtual void GoOffline() {}
    virtual bool IsOnline() { return false; }
    // An open map of the id must be dropped (its files go).
    virtual void DropMap(uint32) {}
    // A region's bounding box changed (for the map services).
    virtual void RegionBoxChanged(const recti&) {}
    // The content manager refreshes (a region file was deleted).
    virtual void RefreshContent() {}
    // The second-level tile cache refreshes after the regions changed.
    virtual bool RefreshTileCache() { return true; }
    // The online connection closes (a region newer than the online map).
    virtual void Disconnect() {}
    // The list was read again.
    virtual void OnListReloaded() {}
  };

  // One outline of a region: the ring closed by its first point.
  struct TOutline {
    tq7std::vector<vec2i> points;
    recti box;
    uint8 country = 0;
  };
  // One loaded region file "*.cmap".
  struct TRegion : public tq7Alloc {
    TRegion();
    ~TRegion();
    TRegion(const TRegion&) = delete;
    TRegion& operator=(const TRegion&) = delete;
    bool Open();
    void Close();
    tq7PWString name, path;
    int64 time = 0;
    uint32 mapId = 0, version = 0, contentId = 0;
    uint8 kind = 0;
    recti box;
    bool hasBox = false;
    // the location section starts at locationStart (header offset 76)
    uint32 tileIndexPosition = 0, locationStart = 0, reserved = 0, levelIndexPosition = 0, countryListPosition = 0;
    uint32 countryDirectory = 0, countryEnd = 0, fileSize = 0;
    tq7std::vector<TOutline> outlines;
    tq7std::vector<uint16> blocks;  // indexes into the list's country blocks
    tq7PBuffBinFile* file = nullptr;
  };
  struct TCountryBlock {
    int32 owner = -1;
    uint32 start = 0, end = 0, length = 0;
    uint16 index = 0;
    uint32 country = 0;
    uint8 smallValue = 0, attribute = 0, mask = 0, extra = 0;
    int32 fValue = -1;
    uint32 compact = 0, value24 = 0;
    int32 optional[5] = {-1, -1, -1, -1, -1};
    uint32 first = 0, second = 0;
    uint16 headerSize = 0;
    // display texts (filled on demand): name with its alpha-3 code, level
    // names each ended by U+0007, all names joined by '|' and their languages
    tq7PWString firstText, secondText, multiText;
    tq7std::vector<uint8> languages;
  };

  struct TMapEntry : public tq7Alloc {
    tq7PWString name;
    uint32 mapId = 0;
    uint8 kind = 0;
    recti box;
    uint32 version = 0;
    tq7std::vector<uint16> pairs;  // country | attribute << 8
    tq7std::vector<uint8> codes;
    bool onDevice = false;
  };

  // The level tile index of a map's regions: per level the records (key =
  // tile id, three values) ordered by key, each with its region, and a
  // cursor on the last record found.
  class TLevelTileIndex : public tq7Alloc {
   public:
    enum { kLevels = 3 };
    struct TRecord {
      uint32 key = 0, values[3] = {}, region = 0;
    };
    bool Insert(uint32 level, const TRecord& r);
    // values receives the key and the three values.
    bool Find(uint32 level, uint32 key, uint32& regionIndex, uint32 values[4]);
    bool NextSame(uint32 level, uint32 key);
    bool Previous(uint32 level);
    void Clear();
    uint32 GetCount(uint32 level) const { return level < kLevels ? m_levels[level].size() : 0; }
    // The cursor's record (all -1 when none).
    const TRecord& Current(uint32 level) const { return m_cursor[level < kLevels ? level : 0]; }

   private:
    void Take(uint32 level, uint32 at);
    void Reset(uint32 level);
    tq7std::vector<TRecord> m_levels[kLevels];
    TRecord m_cursor[kLevels];
    int32 m_at[kLevels] = {-1, -1, -1};
  };

  static CInstalledMapsList* Create(IHost* host, const tq7PWString& folder);
  static void Destroy(CInstalledMapsList* list);
  CInstalledMapsList(IHost* host, const tq7PWString& folder);
  virtual ~CInstalledMapsList();
  CInstalledMapsList(const CInstalledMapsList&) = delete;
  CInstalledMapsList& operator=(const CInstalledMapsList&) = delete;

  virtual uint32 GetCount() const { return m_maps.size(); }
  // A server list: a memory stream is a fresh reply of the online map
  // service, any other stream the backup file.
  virtual bool Load(tq7PStream& stream);
  // The list in the server list form.
  virtual bool Save(tq7PStream& stream);

  // The full rebuild: the backup (or the server list given), the on-device
  // marks, the backup written again when the list changed.
  bool Reload(bool clearRegions, tq7PStream* serverList);
  void Clear(bool all);
  // The unique indexes numbered again from 0 in list order.
  void ReloadIds();

  // Appends an entry (the list owns it) with its countries and unique index.
  bool Append(TMapEntry* entry);
  TMapEntry* GetEntry(uint32 i) const { return i < m_maps.size() ? m_maps[i] : nullptr; }
  int32 GetFirstMapIndex() const { return m_maps.empty() ? -1 : 0; }
  int32 GetCurrentMapIndex() const { return m_current; }
  // The map id of an index, 0x7FFFFFFF when out of range.
  uint32 GetMapId(int32 index) const;
  // A map id that the list has (the engine binds guidance only to these).
  bool IsEnabled(uint32 mapId) const { return FindMapIndex(mapId) != -1; }
  static bool BackupExists(const tq7PWString& folder);
  const tq7PWString& GetFolder() const { return m_folder; }
  // The maps folder and its twin under the other storage root.
  std::vector<tq7PWString> MapsFolders() const;

  int32 FindMapAtPosition(const vec2i& p, int32 radius);
  bool IsMapAtPosition(const vec2i& p, uint32 index, int32 radius);
  int32 FindNearestMapId(const vec2i& p, bool needRegion);
  int32 FindMapIndex(uint32 mapId) const;
  // The index of the map id; kNoMap (all ones) when the list has none.
  uint32 FindMap(uint32 mapId) const { return uint32(FindMapIndex(mapId)); }
  // Deletes the files of the map at index (its online files and its region
  // files, its open maps dropped first), takes its entries off the list,
  // saves the list and lists the regions again. False for an index out of
  // range or when the list fails to reload.
  bool RemoveMap(uint32 index);
  int32 FindEntry(uint32 mapId, uint32 version) const;
  int32 FindMapByCountry(uint32 country, bool& found) const;
  bool IsCountryAvailable(uint32 country, uint32 mapId);
  void SelectMap(int32 index);

  int32 GetMaxFileNumber(uint32 mapId, bool onDeviceOnly) const;
  void GetNewestMapFilePath(uint32 mapId, tq7PWString& path) const;
  // The map id's index below 32 (the online tile cache keeps it in 5 bits);
  // kNoUniqueId, with an assertion, for an id that has none.
  uint32 GetMapUniqueId(uint32 mapId) const;
  void MarkMapOnDevice(uint32 mapId);
  uint32 GetMapCountryPairs(uint32 mapId, const uint16*& pairs) const;
  bool GetMapCountries(uint32 mapId, tq7std::vector<uint8>& out) const;
  // Deletes the online files "%d_*.*" of the map id (its open maps dropped
  // first); alsoRegions: the region files of the map id too.
  void DeleteOffboardMapCache(int32 mapId, bool alsoRegions);

  // Region files of the maps folder: re-listed, the new ones loaded.
  bool ReloadRegionList_Offbrd(bool& regionsChanged, bool& listChanged, bool& mustDisconnect);
  bool LoadRegionData_Offbrd(TRegion* region, bool& listChanged, CTQ7MapInfo* info, bool& mustDisconnect);
  uint32 GetRegionCount() const { return m_regions.size(); }
  TRegion* GetRegion(uint32 index, bool openFile);
  TRegion* FindRegionAtPosition(const vec2i& p);
  int32 FindRegionByContentId(uint32 contentId) const;
  void CloseRegionFiles(uint32 mapId);
  bool DeleteRegion(uint32 index);
  // Clears the index and fills it from every region of the map id.
  bool LoadLevelTileIndex(TLevelTileIndex& index, uint32 mapId);
  // The region's tile index, read whole: one 8-byte record per zone (zone
  // key in the low word, the position of its tile table in the high word).
  // The file is opened when it is not open and closed again after; true
  // when every record was read.
  static bool ReadRegionTileIndex(TRegion* region, tq7std::vector<uint64>& records);
  // The map's level tile index header filled again from its region files.
  bool ReloadUFData(TUFHeader& header, uint32 mapId);
  uint32 GetCountryBlockCount() const { return m_blocks.size(); }
  const TCountryBlock* GetCountryBlock(uint32 index) const { return index < m_blocks.size() ? &m_blocks[index] : nullptr; }
  TCountryBlock* GetSelectedCountryBlock() const { return m_pSelected; }
  bool SelectCountryBlock(int32 index);
  void ResetCountryBlockOwners();
  // Per country block in order, its country's ISO alpha-3 code packed into
  // an int (first letter in the low byte).
  void CollectCountryBlockCodes(tq7std::vector<int32>& out) const;

 private:
  struct TUnique {
    uint32 mapId, index;
  };
  struct TCountryRef {
    uint32 country, index;
  };
  bool ReadEntry(tq7PStream& s, TMapEntry& e);
  bool MergeServerList(tq7std::vector<TMapEntry*>& server);
  void MarkFilesOnDevice();
  void RebuildCountryIndex();
  void AddUniqueIds();
  void DeleteEntries(tq7std::vector<TMapEntry*>& entries);
  void AddCountryCodes(const TMapEntry& entry, tq7std::vector<tq7PWString>& list);
  bool SaveBackup(const tq7PWString& path);
  void OnlineFolder(tq7PWString& out) const;

  bool LoadRegionCountryBlocks(TRegion* region, tq7PStream& file, tq7std::vector<uint8>& seen);
  void RemoveRegionCountryBlocks(uint32 regionIndex);
  // Closes and deletes a region file (only "*.cmap" files of the maps folder).
  void DeleteRegionFile(TRegion* region);
  void DestroyRegions();

  IHost* m_pHost;
  tq7std::vector<TRegion*> m_regions;
  tq7std::vector<TCountryBlock> m_blocks;
  TCountryBlock* m_pSelected = nullptr;
  tq7std::vector<uint8> m_loadedCountries;  // one bit per country, while regions load
  tq7PWString m_folder;
  tq7std::vector<TMapEntry*> m_maps;
  int32 m_current = -1;
  tq7std::vector<TCountryRef> m_countryIndex;
  tq7std::vector<TUnique> m_MapUniqueId;
};

// The level tile index header of an open map: the parts of its upper-level
// routing data, one ordered list per upper level, filled from the map's
// region files when the map opens and whenever its regions change.
struct TUFHeader : public CInstalledMapsList::TLevelTileIndex {};

