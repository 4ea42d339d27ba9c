// IReader: the map-data reader interface of one open map, and its per-tile
// view ITileData.
#pragma once
#include "Engine/MapRes/MapFormat.h"
#include "Platform/Imaging/Vector.h"
#include "Platform/TQ7Types.h"

class CMapBaseValues;
class CHuffman;
class IMultiFileLocations;
class CBaseWaypoint;
class tq7PWString;
struct TAdminData;

// Tile resource kinds of ITileData: 0 upper-level roads, 1 nodes, 2 detailed
// links, 3 strings, 4 administrative areas.
enum TTileType : uint32 { kTT_Roads = 0, kTT_Nodes = 1, kTT_Links = 2, kTT_Strings = 3, kTT_Admin = 4 };

class IReader {
 public:
  // 0 success, 1 failure, 3 tile not present.
  enum TReadMapError { kRME_Success = 0, kRME_Failure = 1, kRME_NoTile = 3 };
  // The two decode trees of the map (pointer-sized on every host).
  struct TDecodeTrees {
    const CHuffman* first = nullptr;
    const CHuffman* second = nullptr;
  };

  class ITileData {
   public:
    virtual ~ITileData() {}
    virtual bool IsValid() const = 0;
    virtual bool IsDetailed() const = 0;
    virtual uint32 GetTileId() const = 0;
    virtual uint32 GetAuxTileId() const = 0;
    virtual recti GetRect() const = 0;
    virtual uint32 GetOffset(uint32 type) const = 0;
    virtual uint32 GetSize(uint32 type) const = 0;
    virtual uint32 GetInfo(uint32 type) const = 0;
    virtual uint8 GetTileLevel() const = 0;
  };

  IReader() : m_instance(NextInstance()) {}
  // A copy is another reader: it gets its own instance number.
  IReader(const IReader&) : m_instance(NextInstance()) {}
  IReader& operator=(const IReader&) { return *this; }
  virtual ~IReader() {}

  // Told once when a map reader starts to close, while all its data is still
  // there: whoever reads through it binds to another reader or lets it go.
  class IClosingObserver {
   public:
    virtual ~IClosingObserver() {}
    virtual void OnReaderClosing(const IReader* reader) = 0;
  };
  static void AddClosingObserver(IClosingObserver* observer);

  // The number of this reader object, unique for the life of the process
  // (never 0). A map closed and opened again is a new reader even where it
  // takes the address of the closed one: whoever keeps state derived from a
  // reader compares this number, not the address.
  uint64 GetInstance() const { return m_instance; }

  virtual void ClearCollectedTiles() = 0;
  virtual int32 CollectVisibleTiles(const recti& rect, uint32& count, bool download, bool detailedOnly) = 0;
  virtual ITileData* GetTileData(uint32 idOrIndex, bool byIndex) = 0;
  virtual void GetTileBounds(uint32 idOrIndex, recti& rect, bool byIndex) = 0;
  virtual CMapBaseValues* GetMapBaseVal() = 0;
  virtual TReadMapError ReadMapData(uint8* buffer, uint32 offset, uint32 size, TMapDataTypes type, uint32 tileId,
                                    bool unused) = 0;
  virtual bool ResizeFileCaches(uint32 mainSize, uint32 auxSize, uint32, uint32, bool ownTileCache) = 0;
  virtual wchar* ReadString(uint32 offset, bool afterMark, uint32 tileId, uint8* count, uint8** languages) = 0;
  virtual wchar* ReadVoiceString(uint32 offset, uint32 tileId, uint8 country) = 0;
  // The name variant of the string at offset that best matches the keys
  // (a tab, then zero-terminated keys ended by an empty one; script code
  // or -1); matched tells whether one matched. A reader without variants
  // gives the string's name. languageSelector (may be null) gets the
  // matched variant's language selector for ReadString (below 2: none).
  virtual wchar* ReadMatchingString(const wchar* keys, int32 script, bool* matched, uint32 offset, uint32 tileId,
                                    uint32* languageSelector = nullptr) {
    (void)keys, (void)script;
    if (matched) *matched = false;
    if (languageSelector) *languageSelector = 0;
    return ReadString(offset, false, tileId, nullptr, nullptr);
  }
  virtual bool IsReaderReady() { return true; }
  virtual bool IsPositionOnMap(const vec2i& pos) = 0;
  virtual bool IsReaderValid() { return true; }
  virtual uint32 GetTileId(const vec2i& pos, uint32 level) = 0;
  virtual bool IsPositionDataAvailable(const vec2i& pos, uint32 level) = 0;
  virtual void GetConLinks(uint8 scheme, uint8& first, uint8& second) = 0;
  virtual uint32 GetMapInfoLevelCount() = 0;
  virtual uint16 GetMapInfoValue() = 0;
  // The kind byte of the map information, at most 17; 0 for a reader
  // without map information.
  virtual int32 GetMapKind() { return 0; }
  virtual void GetDecodeTrees(TDecodeTrees& trees) = 0;
  virtual uint32 GetMapId() = 0;
  virtual uint16 GetMapInfoValue2() = 0;
  virtual uint16 GetLanePattern(uint32 index, const uint8*& data) = 0;
  virtual uint16 GetLaneFigPattern(uint32 index, const uint16*& data) = 0;
  virtual uint16 GetLaneConPattern(uint32 index, const uint16*& data) = 0;
  virtual uint32 GetAncestorTileId(uint32 tileId, uint32 levelsUp) = 0;
  virtual bool IsTileDataAvailable(uint32 tileId) = 0;
  virtual int32 CollectDetailedTiles(const recti& rect, uint32& count, bool checkTiles) = 0;
  virtual uint32 DecodeTileId(uint32 tileId, uint32& column, uint32& row, uint32& level) = 0;
  virtual uint32 MakeTileId(uint32 column, uint32 row, uint32 level) = 0;
  virtual uint32 GetLevel(uint32 tileId) = 0;

  // The installed-map list's parts of upper-level routing data (four words:
  // tile id, record base, composed-data base, reserved), one cursor per
  // upper level. FindMapTableRecord gives the current part of (level, tile),
  // FindNextMapTableRecord advances to the tile's next part (1 when there is
  // one), PrevMapTableRecord steps the level's cursor back one part. A map
  // without such a list has no parts.
  virtual bool FindMapTableRecord(uint8 level, uint32 tileId, uint32 header[4]) {
    (void)level;
    (void)tileId;
    (void)header;
    return false;
  }
  virtual int32 FindNextMapTableRecord(uint8 level, uint32 tileId, uint32 header[4]) {
    (void)level;
    (void)tileId;
    (void)header;
    return 0;
  }
  virtual void PrevMapTableRecord(uint8 level) { (void)level; }

  // The search locations of the map's region files (null: the map has none;
  // its location index is then sized by the base values).
  virtual IMultiFileLocations* GetMultiFileLocations() { return nullptr; }

  // The administrative-area names of the map database (see CMapDB): of the
  // area at offset of tile's admin section, the levels asked for (low byte
  // of levels; the high byte receives the named ones; none asked gives the
  // country's ISO alpha-3 code) as one text, and the country number; or as
  // the texts of a waypoint. A reader without admin areas finds none.
  virtual bool GetAdminAreaName(uint32 offset, uint32 tile, tq7PWString& out, uint16& country, uint16& levels,
                                bool oneLine, bool removeDuplicates, bool afterMark) {
    (void)offset, (void)tile, (void)out, (void)country, (void)levels, (void)oneLine, (void)removeDuplicates,
        (void)afterMark;
    return false;
  }
  virtual bool GetAdminAreaName(uint32 offset, uint32 tile, CBaseWaypoint& waypoint, uint16& levels) {
    (void)offset, (void)tile, (void)waypoint, (void)levels;
    return false;
  }
  // The administrative-area record at offset of tile's admin section.
  virtual bool GetAdminArea(uint32 offset, uint32 tile, TAdminData* out) {
    (void)offset, (void)tile, (void)out;
    return false;
  }

  // A country record of the map: its names (separated by '|'), a second name
  // and its address block: word 0 the alpha-3 code packed a character a byte
  // (first lowest), 5 -1, 6 the location code (country number in the low
  // byte, map id above it), 7 a validity byte (byte 0) and a flag byte (byte
  // 2), 8 and 9 the country's position (map units); the others only copied.
  struct TCountryRecord {
    enum { kNameUnits = 128, kSecondNameUnits = 512, kWords = 13 };
    wchar name[kNameUnits] = {};
    wchar secondName[kSecondNameUnits] = {};
    int32 address[kWords] = {};
    bool IsValid() const { return (address[7] & 0xFF) != 0; }
    uint8 Flags() const { return uint8(uint32(address[7]) >> 16); }
  };
  // The number of country records (a reader without them has none).
  virtual uint32 GetCountryCount() { return 0; }
  // Country record index (mode 1 the record; mode 2 also the country's names
  // as one '|'-separated list in names); false when it cannot be read.
  virtual bool GetCountryRecord(uint32 index, TCountryRecord& out, uint32 mode, tq7PWString* names) {
    (void)index, (void)out, (void)mode, (void)names;
    return false;
  }
 protected:
  // The first thing a map reader's destructor does (the later calls of the
  // classes below it do nothing).
  void TellClosing();

 private:
  static uint64 NextInstance();
  uint64 m_instance;
  bool m_closing = false;
};
