// Road-network access for route calculation and guidance: the reader
// interface through which they reach a map, its reading buffers and work
// buffers, and the registry of shared readers by map id.
#pragma once
#include "Platform/Services/Numeric.h"
#include "SearchSys/inc/Common/BufferMgr.h"
#include "SearchSys/inc/Common/LinkRecords.h"
#include "SearchSys/inc/Common/UIString.h"
#include "SearchSys/inc/Common/WGS84Utils.h"

class IReader;  // the map data source of the map manager
class CBaseWaypoint;
class CRoutingEngine;
struct TLinkMapMatchInfo;  // a match candidate of guidance
struct TAdminData;


// Values of the map's header that route calculation sizes its buffers with.
struct TRoadNetworkSizes {
  uint32 nLinksA1 = 0;      // links of the upper levels
  uint32 nLinksA2 = 0;
  uint32 nLinksTotal = 0;   // all links
  uint32 nPointSize = 0;    // per-link size figures of a link-data read
  uint32 nSizeM1 = 0;
  uint32 nSizeM2 = 0;
  uint32 nUFComponents = 1; // largest number of components of a composed link
};

// The reader of one map as route calculation and guidance use it. The map
// file reader implements it; tests put an in-memory network in its place.
class IRoadNetworkReader {
 public:
  virtual ~IRoadNetworkReader() {}

  // Binding to a map data source and a string source.
  virtual bool IsAttached() const = 0;
  virtual bool AttachReader(IReader* reader, IUIString* strings, bool routing) = 0;
  virtual IReader* GetReader() const = 0;
  virtual IUIString* GetUIString() const = 0;
  // Whether the reader is attached to this very map data source: the same
  // object, not a later one that took the address of a closed one.
  virtual bool IsAttachedTo(const IReader* reader) const { return IsAttached() && GetReader() == reader; }

  // The local frame: x - round(origin x), round(origin y) - y.
  virtual double GetOriginX() const = 0;
  virtual double GetOriginY() const = 0;
  virtual double GetMetresPerUnit() const = 0;
  virtual uint16 GetFormatVersion() const = 0;
  virtual CWGS84Utils* GetWGS84() = 0;
  virtual CReadingBuffers* GetReadingBuffers() = 0;
  // The longitude scale and the scale times the map-unit factor.
  virtual void SetLongitudeScale(double scale) = 0;
  virtual double& GetLongitudeScale() = 0;
  virtual void SetUFVerification(bool on) = 0;

  // Link and node records. Results as the map file reader gives them:
  // GetLinkDrawData 0 ok, -1 unreadable, -2 tile not available.
  virtual int32 GetLinkDrawData(uint32 drawOffset, TLinkAllData* data, int32 workBufferSize, uint8 mode,
                                uint32 tileId) = 0;
  // Reads the link whose routing record lies at routeOffset; 0 on success.
  virtual int32 ReadLinkDraw(void* buffer, uint32 routeOffset, TLinkAllData* data, TLocAddressRecord* address,
                             uint32& size, uint16 flags, uint32 tileId) = 0;
  // False when unreadable; true with dwLinkOffset TQ7INT_MAX when the tile is missing.
  virtual bool ReadLinkRouteData(TLinkRoutingData* out, int64 linkId, void* reserved) = 0;
  // Number of detailed links of a composed link, 0xFFFFFFFF on a read failure.
  virtual uint32 ReadUFComposedData(int64 ufLinkId, int64* components, void* reserved) = 0;
  virtual bool IsTileAvailable(uint32 tileId) = 0;
  virtual int32 GetTileDistance(uint32 tileA, uint32 tileB, bool metric) = 0;
  // Nearest link (into the reading buffers' link record) and node; distances
  // in local units, 0x7FFFFFFF when nothing was found. With anyName false only
  // links whose folded name contains the node record's name count.
  virtual bool FindNearestMapObjects(const vec2i& local, TLinkAllData*& link, int32& linkDistance,
                                     TNodeAllData*& node, int32& nodeDistance, uint16 flags, bool anyName,
                                     TMatchType type) = 0;
  virtual bool IsPointOnMap(const vec2i& mapPosition) = 0;
  // Fills a waypoint's administrative-area texts; 0 on failure.
  virtual int32 ReadAdminRecord(int32 addressRecord, uint32 stringTile, CBaseWaypoint* waypoint,
                                uint32 levelMask) = 0;
  virtual uint32 GetStringTileId(uint32 tileId) = 0;
  // The administrative-area name of an address record.
  virtual bool GetAdminAreaText(int32 addressRecord, uint32 stringTile, tq7PWString& text, uint32 levelMask) = 0;
  // Whether a tile lies on the upper-level (UF) network, and the tile of the
  // upper-level record of a link's tile.
  virtual bool IsUpperLevelTile(uint32 tileId) = 0;
  virtual uint32 GetUFTileId(uint32 tileId) = 0;
  // Grid position of a tile (column, row) among the tiles of the detailed
  // level the waypoints lie on; false when the reader cannot tell.
  virtual bool GetTileGridPosition(uint32 tileId, int32& column, int32& row) {
    (void)tileId;
    column = row = 0;
    return false;
  }
  // The largest number of detailed links of one composed link.
  virtual uint32 GetUFComponentCapacity() const = 0;
  // The number of upper network levels of the map (0-3).
  virtual uint8 GetUpperLevelCount() const { return 0; }
  // Sign colour record index (1-based): three colours of three bytes.
  virtual bool GetSignColours(uint16 index, uint8 colours[9]) = 0;
  // Lane pattern tables (kind 0 lanes, 1 lane figures, 2 lane connections):
  // the number of entries and a reference for a 1-based index; 0 for index 0.
  virtual void GetLanePattern(int32 kind, uint16 index, uint16& count, uint32& reference) = 0;
  // The entries of a lane pattern (kind as above): one lane byte, figure or
  // connection entry each. False, with no entries, when the reader cannot
  // give the contents.
  virtual bool GetLanePatternEntries(int32 kind, uint16 index, tq7std::vector<uint16>& entries) {
    (void)kind, (void)index;
    entries.clear();
    return false;
  }
  // The map's data-source code (a small number; 0 where the map does not
  // say), which some manoeuvre rules compare with 2, 3 and 13.
  virtual uint8 GetDataSourceCode() const { return 0; }

  // Guidance's candidates near a frame point: the segments of the links
  // within reach, one entry per direction of travel, appended to table
  // from count on and never past capacity; on-route entries carry their
  // path-link index. False when the map cannot be read. A reader without
  // the search finds nothing.
  virtual bool FindNearestLinksForNavigation(const vec2i& local, TLinkMapMatchInfo* table, int32 capacity,
                                             int32& count, CRoutingEngine* routing) {
    (void)local, (void)table, (void)capacity, (void)count, (void)routing;
    return true;
  }

  // The administrative area nearest to a point (absolute map units): its
  // level and its own name into admin; areaIndex is set to all bits. True
  // also when nothing was found (admin's name left empty); false when the
  // map cannot be read or the search is cancelled. A reader without the
  // search finds nothing.
  virtual bool FindNearestAdmin(const vec2i /*point*/, TAdminData* /*admin*/, uint32& areaIndex,
                                const volatile bool& /*cancel*/, bool /*widen*/) {
    areaIndex = 0xFFFFFFFFu;
    return true;
  }

  // The network sizes of the map (null when the reader has none).
  virtual const TRoadNetworkSizes* GetNetworkSizes() const { return nullptr; }

  // Questions to the map data source.
  virtual bool ServesRoutingOffsets() = 0;
  virtual bool IsPositionOnMap(const vec2i& mapPosition, int32 radius) = 0;

  // Helpers on top of the operations above.
  const wchar* GetStringUI(const int32& id) const;
  vec2i ToLocal(const vec2i& mapPosition) const;
  vec2i ToMap(const vec2i& local) const;
};

// Rounding half away from zero, as every frame conversion uses it.
// (Out-of-range values, such as an invalid fix's, are held at the limits.)
inline int32 TQ7RoundHalfAway(double v) { return TQ7SaturateToInt32(v < 0 ? v - 0.5 : v + 0.5); }
