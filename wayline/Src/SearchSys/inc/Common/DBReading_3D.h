// C3DFile: the road-network reader of one open map. It reads every byte
// through the map's IReader and decodes into work records that live in the
// map's reading buffers. One shared reader per map lives in the map's
// resources entry with a reference count; private readers own their buffers.
#pragma once
#include <functional>
#include <unordered_map>
#include <vector>
#include "SearchSys/inc/Common/RouteEstimates.h"
#include "Engine/MapRes/AdminData.h"
#include "Engine/QTMap/IReader.h"
#include "SearchSys/inc/Common/LinkDecoding.h"
#include "SearchSys/inc/Common/NodeRecords.h"
#include "SearchSys/inc/Common/PoiRecords.h"
#include "SearchSys/inc/Common/RoadNetwork.h"

class CRoutingUFUtil;

class C3DFile : public IRoadNetworkReader, public tq7Alloc {
 public:
  enum : uint32 { kTileWorkEntries = 4095, kWorldWidth = 36000000, kWorldHeight = 18000000 };

  // The shared reader of (mapId, keyHigh), created when the entry holds none,
  // with one more reference; null when the entry or reader cannot be made.
  static IRoadNetworkReader* Acquire(uint32 mapId, uint32 keyHigh);
  // A reader other than the entry's shared one is private and destroyed at
  // once; the shared one loses a reference and is destroyed at zero.
  static void Release(IRoadNetworkReader* reader, uint32 mapId, uint32 keyHigh);
  // The search work buffers and reference count of a map's entry (-1 when
  // the entry does not exist).
  static CAlgorithmsBuffer* GetSearchBuffer(uint32 mapId);
  static int32 GetReferenceCount(uint32 mapId);

  // A reader outside the registry: nothing bound, not initialised.
  C3DFile(uint32 mapId, uint32 keyHigh);
  ~C3DFile() override;
  C3DFile(const C3DFile&) = delete;
  C3DFile& operator=(const C3DFile&) = delete;

  // Binds the reader to a map (the entry's reading buffers); false only when
  // an allocation fails. Without an IReader the reader covers the world.
  bool Init(IReader* reader, IUIString* strings, bool noUpperLevelCache);
  // The same with reading buffers of its own (noMainMinimum drops the main
  // buffer's 2 MiB floor); the upper-level read cache is always made.
  bool InitPrivate(IReader* reader, IUIString* strings, bool noMainMinimum);
  // Replaces the IReader and resizes the entry's buffers from the copied base values.
  void SetReader(IReader* reader);
  void ReloadDecodeTables();

  bool IsInitialised() const { return m_bInitialised; }
  bool IsPrivate() const { return m_bOwnsBuffers; }
  const recti& GetMapRect() const { return m_mapRect; }
  int32 GetMapWidth() const { return m_nMapWidth; }
  int32 GetMapHeight() const { return m_nMapHeight; }
  const CMapBaseValues* MapBaseValues() const { return m_pBaseValues; }
  const IReader::TDecodeTrees& GetDecodeTrees() const { return m_trees; }
  bool HasUpperLevelCache() const { return m_pUpperLevelCache != nullptr; }
  bool GetUpperLevelOption() const { return m_bUpperLevelOption; }

  // Decodes the node record at position of the node block (size bytes) of
  // tile into node (its class set by the caller): 3 when the tile is not
  // present, 1 when it has no node block or the record runs past the block.
  TReadMapResult ReadNodeRecord(const uint8* block, uint32 size, uint32& position, TNodeAllData* node,
                                uint32 tile);

  // The routing record of the link record at link offset `offset` of tile's
  // link block (data null: read from the map; else data is the block's first
  // record). 0 also when the tile is not present (nothing decoded); 1 when
  // the record cannot be read or is refused. size receives its length.
  TReadMapResult ReadLinkRoute(const uint8* data, uint32 offset, TLinkRoutingData* link, uint32& size, uint16,
                               uint32 tileId);
  // The upper-level record at part's record base + recordOffset of upper
  // level `level` (read from the part's tile); size, when given, receives
  // its length. 1 when it cannot be read or is refused.
  TReadMapResult ReadUFRutData(uint8 level, uint32 recordOffset, TLinkRoutingData* link, uint16,
                               const TUFHeaderRec& part, uint32* size);
  // Search rectangles (map-relative): the square metres +- half (metres in
  // the flat projection of the map), its corners in map units clamped to the
  // map; the second takes a map-relative centre.
  void GetSearchRectForRadius(const vec2i& metres, int32 half, recti& out) const;
  void GetSearchRectAroundPoint(const vec2i& point, int32 half, recti& out) const;
  // The first count collected tiles of the map's reader as (index, distance
  // of the tile's centre from the map-relative point in map units), nearest
  // first; false when the list cannot grow.
  struct TTileDistance {
    uint32 index, distance;
  };
  bool SortCollectedTilesByDistance(const uint32& count, const vec2i& point, tq7std::vector<TTileDistance>& out);
  // The shape points of a link into points (room for the map's largest point
  // count) and its road kind: the point count, 0 without a map reader, -1 for
  // a bad tile id or an unreadable record, -2 when the tile is not present.
  int32 GetLinkDrawPoints(uint32 linkOffset, bool, vec2i* points, uint16* roadKind, uint32 tileId, bool withOption);
  // The administrative area of the link or node nearest to point (absolute
  // map units) in rings of the search step (map units) around it, up to ring
  // 49 (with widen, on from ring 50 with five times the step while the rings
  // meet tiles, up to ring 999), into admin: its type, country and level
  // and the name of its own (highest named) level. areaIndex is set to all
  // bits. True also when nothing was found; false on a read failure, when
  // cancelled, without a map reader or when tiles cannot be collected.
  bool FindNearestAdmin(const vec2i point, TAdminData* admin, uint32& areaIndex, const volatile bool& cancel,
                        bool widen) override;
  // The search ring step: 200 / map scale, rounded half away from zero.
  int32 SearchStep() const;
  // The string tile of a tile: two levels above the deepest, the tile itself above that.
  uint32 GetStringTileId(uint32 tileId, bool gridId);
  // The level of the upper-level tiles (0xFFFFFFFF when the map has no upper levels).
  uint32 GetUpperLevelTileLevel() const;
  // The upper-level link of a link record of tile: reference holds the
  // record's upper-level reference and receives the 64-bit id of the
  // upper-level link (its tile in the high word); false when the record has
  // none or the map has no upper levels. The utility's state is not needed.
  bool ResolveUFReference(const CRoutingUFUtil* util, uint32 tileId, int64& reference);

  // The location index: the range [first, last] of index entries whose
  // record starts with name (or is name, with wholeName); none gives first
  // 0 and last -1, an empty name the whole index. toEnd extends a found
  // range to the last entry; dataSize receives the bytes of the range's
  // records and found whether any probe matched. False only when a read fails.
  bool SearchLocIndexTable(const tq7PWString& name, int32& first, int32& last, bool wholeName, bool toEnd,
                           uint32* dataSize, bool* found);
  // Compares key (UTF-8) with the location record at recordOffset of the
  // record data: strcmp with wholeName, else over the key's length (at
  // most the largest record size). 0x7FFFFFFF when the record cannot be
  // read, 0 without a map reader.
  int32 CompareLocRecord(const tq7PAString& key, uint32 recordOffset, bool wholeName);
  // The id of the detailed tile with row-major grid number index
  // (all bits when the map's grid is empty).
  uint32 GetGridTileId(uint32 index);
  // The points of interest of collected tile tileIndex of classes minClass
  // to maxClass (at most 12) into pois (count: capacity in, number out);
  // categories is the accepted-category bitmap of classes 11 and 12 (null:
  // all). True also for a tile without points or an unreadable block
  // (count 0) and when the array runs full; false when a record runs past
  // the block.
  bool GetTilePOIs(int32 tileIndex, TPoiStruct* pois, int32& count, uint32& tileId, uint8* categories,
                   uint8 minClass, uint8 maxClass);
  // A point of interest of a tile as GetTilePOIs keeps it, before its
  // record is decoded in full: its position, its class and where its record
  // starts in the tile's block.
  struct TPoiPlace {
    vec2i position;
    uint32 offset = 0;
    uint8 cls = 0;
  };
  // The tile's POI block read into bytes (of capacity bytesCapacity) and the
  // records GetTilePOIs would keep with a capacity of count listed in
  // places (count: that capacity in, the number kept out); the same
  // answers as GetTilePOIs. fits is false, with nothing read, when the
  // block does not fit into bytes.
  // The distances of the listed places to a point, measured as they are
  // listed: distances (room for as many as places) takes each place's
  // Manhattan distance to around in map units, farthest the largest.
  struct TPlaceDistances {
    vec2i around;
    uint64* distances = nullptr;
    uint64 farthest = 0;
  };
  bool GetTilePOIPlaces(int32 tileIndex, uint8* bytes, uint32 bytesCapacity, TPoiPlace* places, int32& count,
                        uint32& tileId, uint8* categories, uint8 minClass, uint8 maxClass, bool& fits,
                        TPlaceDistances* measure = nullptr);
  // The record of a place that GetTilePOIPlaces listed for the same
  // collected tile into bytes, decoded as GetTilePOIs stores it; false when
  // the place lies outside the tile's block or its record runs past it.
  bool DecodeTilePOI(int32 tileIndex, const uint8* bytes, const TPoiPlace& place, TPoiStruct& poi);
  // The points of interest of a detailed collected tile within link's
  // corridor, with their distances to and along the link; false when the
  // block cannot be read or a record runs past it.
  bool GetTilePOIsAlongLink(int32 tileIndex, TPoiStructLink* pois, int32& count, TPoiSearchLinkData& link);

  // IRoadNetworkReader.
  bool IsAttached() const override { return m_bInitialised && m_pReader; }
  bool AttachReader(IReader* reader, IUIString* strings, bool routing) override;
  IReader* GetReader() const override { return m_pReader; }
  // Compares the map's instance number: the reader's caches and decode
  // trees belong to the map object it was attached to.
  bool IsAttachedTo(const IReader* reader) const override;
  IUIString* GetUIString() const override { return m_pStrings; }
  double GetOriginX() const override { return m_wgs84.GetOriginX(); }
  double GetOriginY() const override { return m_wgs84.GetOriginY(); }
  double GetMetresPerUnit() const override { return m_wgs84.GetMetresPerDegreeScaled() / 100000.0; }
  uint16 GetFormatVersion() const override;
  CWGS84Utils* GetWGS84() override { return &m_wgs84; }
  CReadingBuffers* GetReadingBuffers() override { return m_pWorkBuffer; }
  void SetLongitudeScale(double scale) override { m_longitudeScale = scale; }
  double& GetLongitudeScale() override { return m_longitudeScale; }
  void SetUFVerification(bool on) override { m_bUFVerification = on; }
  // The drawing record of a link into the caller's record (a work buffer of
  // workBufferSize bytes): mode 0 points and admin area; else also lanes,
  // signs, names (voice names with mode bit 1) and the area's country code.
  // 0, -1 for a bad tile id or an unreadable record, -2 when the tile is not present.
  int32 GetLinkDrawData(uint32 linkOffset, TLinkAllData* link, int32 workBufferSize, uint8 mode,
                        uint32 tileId) override;
  // The record's attributes and admin area; false on a bad tile id or a failure.
  bool GetLinkDrawAttribute(uint32 linkOffset, TLinkAllData* link, int32, uint32 tileId);
  // The admin-area names of the area at offset admin in tile's admin section
  // (all levels; through the map database).
  bool GetAdminAreaName(uint32 admin, uint32 tileId, tq7PWString& text, uint16& country);
  // The drawing record of the link record at link offset routeOffset (data
  // as ReadLinkRoute); 3 when the tile is not present, 1 on failure.
  int32 ReadLinkDraw(void* data, uint32 routeOffset, TLinkAllData* link, TLocAddressRecord* address, uint32& size,
                     uint16 flags, uint32 tileId) override;
  // False when unreadable; true with link offset 0x7FFFFFFF when the tile is
  // missing or (upper-level links) no part of the tile is found. An
  // upper-level link continued in the tile's next parts is followed through
  // them; the first part's record comes back, the part cursor where it was,
  // and the continued flag set when the chain ends on a missing part.
  bool ReadLinkRouteData(TLinkRoutingData* link, int64 linkId, void* size) override;
  // The components of the composed record id = (upper-level tile, offset),
  // their number or 0xFFFFFFFF; size (a uint32*, when given) its length.
  uint32 ReadUFComposedData(int64 id, int64* components, void* size) override;
  bool IsTileAvailable(uint32 tileId) override;
  // Whether the deepest-level tile holding position (map units) is present.
  bool IsPositionDataAvailable(const vec2i& position);
  // Tiles of one level: |dx| + |dy| + 1 in tiles, or with metric the km
  // between their origins; TQ7INT_MAX when the levels differ.
  int32 GetTileDistance(uint32 tileA, uint32 tileB, bool metric) override;
  // The column and row of a grid tile id.
  bool GetTileGridPosition(uint32 tileId, int32& column, int32& row) override;
  // Tiles between the tiles of two links (see TQ7TileGridDistance).
  bool GetTileGridDistance(const int64& a, const int64& b, uint32& distance, bool euclidean) {
    return TQ7TileGridDistance(a, b, distance, euclidean);
  }
  uint32 EstimateTileDistance(const int64& a, const int64& b, bool euclidean) {
    return TQ7EstimateTileDistance(a, b, euclidean);
  }
  // The nearest link (point map-relative, distances in metres of the flat
  // projection, 0x7FFFFFFF when nothing was found) in rings of the search
  // step around the point (one ring when only links of node's name count,
  // else up to 50), decoded with uiFlags into the link buffer; with anyName,
  // the nearest named node of classes 11-12 (0-8 with value 1 below 2 for
  // eMatchDebug) into node. False on read failures.
  // Guidance's match candidates: every segment within the search step of a
  // map-relative position, one entry per direction the link allows (both
  // for pedestrians), appended from count on. False without a map, when a
  // tile cannot be read, or when the table runs full.
  bool FindNearestLinksForNavigation(const vec2i& local, TLinkMapMatchInfo* table, int32 capacity, int32& count,
                                     CRoutingEngine* routing) override;
  // The candidate search's margin value (0-255 and above): tiles are
  // collected 700 + v * 1500 / 255 map units around the position, 2200 from
  // 255 on.
  void SetMatchMargin(uint32 v) { m_nMatchMargin = v; }
  static int32 MatchMarginUnits(uint32 v) { return v >= 255 ? 2200 : int32(700 + v * 1500 / 255); }
  bool FindNearestMapObjects(const vec2i& point, TLinkAllData*& link, int32& linkDistance, TNodeAllData*& node,
                             int32& nodeDistance, uint16 uiFlags, bool anyName, TMatchType type) override;
  bool IsPointOnMap(const vec2i& mapPosition) override;
  // The admin-area texts of the area at offset `area` of stringTile's admin
  // section into the waypoint (levels of levelMask, the country code); 0 on failure.
  int32 ReadAdminRecord(int32 area, uint32 stringTile, CBaseWaypoint* waypoint, uint32 levelMask) override;
  uint32 GetStringTileId(uint32 tileId) override { return GetStringTileId(tileId, false); }
  // The names of the levels of levelMask as one line "[a; b]", repeats dropped.
  bool GetAdminAreaText(int32 area, uint32 stringTile, tq7PWString& text, uint32 levelMask) override;
  bool IsUpperLevelTile(uint32 tileId) override;
  uint32 GetUFTileId(uint32 tileId) override;
  uint32 GetUFComponentCapacity() const override;
  uint8 GetUpperLevelCount() const override;
  bool GetSignColours(uint16, uint8[9]) override { return false; }
  // The map's lane pattern tables (kind 0 lanes, 1 lane figures, 2 lane
  // connections): the entry count (0 for index 0, an index past the table,
  // a map without lane patterns or no reader) and the reference
  // kind << 16 | index (0 for index 0 or an unknown kind).
  void GetLanePattern(int32 kind, uint16 index, uint16& count, uint32& reference) override;
  bool GetLanePatternEntries(int32 kind, uint16 index, tq7std::vector<uint16>& entries) override;
  bool ServesRoutingOffsets() override { return false; }
  bool IsPositionOnMap(const vec2i& mapPosition, int32 radius) override;

 private:
  // The routing-record reader's cache of upper-level blocks.
  struct TUpperLevelCache : public tq7Alloc {
    struct TBlock {
      uint8* data = nullptr;
      uint32 size = 0;
      uint32 key1 = 0xFFFFFFFFu, key2 = 0xFFFFFFFFu;
    };
    TBlock blocks[3];
    uint32 header[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    ~TUpperLevelCache();
  };

  struct TLinkBlock {
    uint32 offset = 0xFFFFFFFFu, header = 0, size = 0;
    recti rect;
  };
  // The link blocks of detailed tiles whose routing records were read, kept
  // while the reader stays bound to one map reader instance (a route reads
  // the records of each tile many times, and every route on the map the
  // same tiles); used under lock 0 only.
  // With them the records decoded from those blocks: the fields a decoding
  // gives, by link id (a route decodes each record it settles and each of
  // its neighbours, and the next route on the map mostly the same ones).
  struct TDecodedRoute {
    uint32 dwUFIndex = 0xFFFFFFFFu;
    int32 nLength = 0;
    tq7std::vector<TConnectedLink> arrConnected;
    tq7std::vector<TRestrictionEntry> arrRestrictions;
    vec2i ptFirstNode, ptLastNode;
    uint16 wAttributes = 0;
    uint8 nConnectedAtStart = 0, nConnectedAtEnd = 0;
    uint8 uiLayer = 0, nAuxClass = 255, nSpeedAlong = 0, nSpeedAgainst = 0;
    bool nodes = false;  // the record's routing tail gave its node position
  };
  struct TLinkBlockCache {
    struct TEntry {
      TLinkBlock block;
      std::vector<uint8> bytes;
    };
    std::unordered_map<uint32, TEntry> tiles;
    std::unordered_map<uint64, TDecodedRoute> decoded;
    uint64 bytes = 0;
    uint64 readerInstance = 0;
    void Clear() {
      tiles.clear();
      decoded.clear();
      bytes = 0;
    }
  };
  // The cached link block of a tile (null when it is not held).
  const TLinkBlockCache::TEntry* CachedLinkBlock(uint32 tileId);
  // Reads a tile's link block into the cache; its records (first record
  // first), or null when the block cannot be read or is larger than the
  // cache holds.
  const uint8* CacheLinkBlock(uint32 tileId, const TLinkBlock& block);
  TReadMapResult ReadLinkRouteIn(const TLinkBlock& block, const uint8* data, uint32 offset, TLinkRoutingData* link,
                                 uint32& size, uint32 tileId);
  class TRecordReader;
  class TStringFormats;
  // Decodes every record of a tile's link block (data) in class order into
  // work with options and calls each(class, record offset); false when a
  // record cannot be read (logged for who) or each returns false.
  bool ForEachLinkRecord(const uint8* data, const TLinkBlock& block, uint32 tile, uint16 options, TLinkAllData* work,
                         const char* who, const std::function<bool(uint8, uint32)>& each);
  // The link block of a tile: 3 when the tile is not present, 1 without a block.
  TReadMapResult LinkBlockOf(uint32 tileId, TLinkBlock& block);
  // Reads up to want bytes of the record at a link offset into the main
  // buffer above its used mark (raised by the bytes read); null on failure.
  const uint8* ReadRecordBytes(const TLinkBlock& block, uint32 tileId, uint32 offset, uint32 want, uint32& got);
  void FetchTexts(const TLinkTextRefs& refs, uint16 flags, uint32 tileId, TLinkAllData* link);
  static void CopyCountryCode(const tq7PWString& iso, TLinkAllData* link);
  // A tile's block of a kind read into the main buffer above its used mark
  // (raised by its size); null when it cannot be read (logged for `who`).
  const uint8* ReadTileBlock(uint32 tileId, uint32 type, TMapDataTypes kind, uint32& size, const char* who);

  // Location index helpers: the entry count, the record data's size, one
  // base-table entry (false, logged, when it cannot be read) and the
  // comparison of a key of keyLength bytes.
  uint32 LocIndexEntryCount();
  uint32 LocRecordDataSize();
  bool ReadLocIndexEntry(int32 index, uint32& value);
  int32 CompareLocKey(const char* key, uint32 keyLength, uint32 recordOffset, bool wholeName);
  // The tile's points-of-interest block read into the main buffer from its
  // start; null when the tile has none, cannot be read or does not fit.
  struct TPoiBlock {
    const uint8* data = nullptr;
    uint32 offset = 0, size = 0, tileId = 0, stringTile = 0, stringBase = 0;
    vec2i corner;  // the tile's map-relative corner
    uint8 level = 0;
  };
  bool PoiBlockOf(int32 tileIndex, TPoiBlock& block);

  bool Bind(IReader* reader, IUIString* strings, bool makeCache, bool ownBuffers, bool noMainMinimum);
  void SizeBuffers(bool noMainMinimum);
  // A map this reader was bound to is closing: its binding goes; when it is
  // the bound one, the reader binds to the latest other map still open that
  // an owner bound it to, or to none.
  void ForgetReader(const IReader* closing);
  friend struct TClosingMaps;
  void SetWorld();

  int32 m_nMapWidth = kWorldWidth;
  int32 m_nMapHeight = kWorldHeight;
  recti m_mapRect;
  IReader* m_pReader = nullptr;
  // The instance number of m_pReader when it was attached (0: none).
  uint64 m_readerInstance = 0;
  IUIString* m_pStrings = nullptr;
  // Every map object the reader's owners bound it to and that is still
  // open, the latest last: two scenes may hold the same map.
  struct TBinding {
    IReader* reader;
    uint64 instance;
    IUIString* strings;
    bool makeCache, noMainMinimum;
  };
  std::vector<TBinding> m_bindings;
  CReadingBuffers* m_pWorkBuffer = nullptr;
  bool m_bOwnsBuffers = false;
  TUpperLevelCache* m_pUpperLevelCache = nullptr;
  TLinkBlockCache m_linkBlocks;
  IReader::TDecodeTrees m_trees;
  CWGS84Utils m_wgs84;
  uint32 m_nMatchMargin = 0;
  CMapBaseValues* m_pBaseValues = nullptr;
  uint32 m_mapKey[2];
  bool m_bInitialised = false;
  bool m_bUpperLevelOption = true;
  uint32* m_pTileWork = nullptr;
  TLinkAllData* m_pPointsScratch = nullptr;  // GetLinkDrawPoints' record (under lock 0)
  double m_longitudeScale = 1.0;
  bool m_bUFVerification = false;
};
