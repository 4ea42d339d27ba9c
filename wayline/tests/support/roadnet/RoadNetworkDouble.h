// The in-memory road network: the reader interface of route calculation
// over a graph built from a TownPlan. It supplies data (records, texts,
// tiles) and finds the nearest link by brute force; it can fail chosen
// reads, hide tiles, and records whether its caller holds the matching
// lock of the reading buffers at every call.
#pragma once
#include "support/roadnet/TestStrings.h"
#include <atomic>
#include <map>
#include <set>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "support/roadnet/TownPlan.h"
#include "SearchSys/inc/Common/DBReading_3D.h"
#include "SearchSys/inc/Common/RoadNetwork.h"
#include "support/installed_maps.h"

namespace roadnet_test {

struct BuildOptions {
  // Node positions of the routing records quantised to tile width / 255,
  // as the map file stores them.
  bool productionLike = false;
};

class RoadNetworkDouble : public IRoadNetworkReader {
 public:
  enum : uint32 { kTileMarker = 1u << 20, kUFTileMarker = 1u << 21 };
  enum Op { kFindNearest, kReadLinkDraw, kGetLinkDrawData, kReadRoute, kReadAdmin, kNearestAdmin, kOpCount };

  RoadNetworkDouble(const TownPlan& plan, const BuildOptions& options);

  // Binding.
  bool IsAttached() const override { return m_attached; }
  bool AttachReader(IReader* reader, IUIString* strings, bool routing) override;
  IReader* GetReader() const override { return m_reader; }
  // As the map file reader: the very map object, by its instance number.
  bool IsAttachedTo(const IReader* reader) const override {
    return m_attached && reader && m_reader == reader && m_readerInstance == InstanceOf(reader);
  }
  IUIString* GetUIString() const override { return m_strings; }

  double GetOriginX() const override { return m_spec.originX; }
  double GetOriginY() const override { return m_spec.originY; }
  double GetMetresPerUnit() const override { return m_geo.GetMetresPerDegreeScaled() / 100000.0; }
  uint16 GetFormatVersion() const override { return formatVersion; }
  CWGS84Utils* GetWGS84() override { return &m_geo; }
  CReadingBuffers* GetReadingBuffers() override { return m_buffers.get(); }
  void SetLongitudeScale(double scale) override;
  double& GetLongitudeScale() override { return m_longitudeScale; }
  void SetUFVerification(bool on) override { m_ufVerification = on; }

  int32 GetLinkDrawData(uint32 drawOffset, TLinkAllData* data, int32 workBufferSize, uint8 mode,
                        uint32 tileId) override;
  int32 ReadLinkDraw(void* buffer, uint32 routeOffset, TLinkAllData* data, TLocAddressRecord* address,
                     uint32& size, uint16 flags, uint32 tileId) override;
  bool ReadLinkRouteData(TLinkRoutingData* out, int64 linkId, void* reserved) override;
  uint32 ReadUFComposedData(int64 ufLinkId, int64* components, void* reserved) override;
  bool IsTileAvailable(uint32 tileId) override;
  int32 GetTileDistance(uint32 tileA, uint32 tileB, bool metric) override;
  bool FindNearestMapObjects(const vec2i& local, TLinkAllData*& link, int32& linkDistance, TNodeAllData*& node,
                             int32& nodeDistance, uint16 flags, bool anyName, TMatchType type) override;
  bool FindNearestLinksForNavigation(const vec2i& local, TLinkMapMatchInfo* table, int32 capacity, int32& count,
                                     CRoutingEngine* routing) override;
  bool IsPointOnMap(const vec2i& mapPosition) override;
  // The area of the nearest link with an administrative area in the map's
  // table, named by its first text.
  bool FindNearestAdmin(const vec2i point, TAdminData* admin, uint32& areaIndex, const volatile bool& cancel,
                        bool widen) override;
  int32 ReadAdminRecord(int32 area, uint32 stringTile, CBaseWaypoint* waypoint,
                        uint32 levelMask) override;
  uint32 GetStringTileId(uint32 tileId) override { return tileId; }
  bool GetAdminAreaText(int32 area, uint32 stringTile, tq7PWString& text, uint32 levelMask) override;
  bool IsUpperLevelTile(uint32 tileId) override { return (tileId & kUFTileMarker) != 0; }
  uint32 GetUFTileId(uint32) override { return kUFTileMarker; }
  bool GetTileGridPosition(uint32 tileId, int32& column, int32& row) override;
  uint32 GetUFComponentCapacity() const override;
  uint8 GetUpperLevelCount() const override { return m_upperLevels; }
  void SetUpperLevelCount(uint8 levels) { m_upperLevels = levels; }
  bool GetSignColours(uint16 index, uint8 colours[9]) override;
  void GetLanePattern(int32 kind, uint16 index, uint16& count, uint32& reference) override;
  bool GetLanePatternEntries(int32 kind, uint16 index, tq7std::vector<uint16>& entries) override;
  bool ServesRoutingOffsets() override { return servesRoutingOffsets; }
  uint8 GetDataSourceCode() const override { return dataSourceCode; }
  bool IsPositionOnMap(const vec2i& mapPosition, int32 radius) override;

  // Identities of the town description's links and nodes.
  uint32 TileId(int32 tileIndex) const;
  uint32 TileOfLink(int32 link) const { return m_links[size_t(link)].route.nTileId; }
  int32 RouteOffset(int32 link) const { return int32(m_links[size_t(link)].route.dwLinkOffset); }
  uint32 DrawOffset(int32 link) const { return m_links[size_t(link)].draw.dwDrawOffset; }
  int64 LinkId(int32 link) const { return (int64(TileOfLink(link)) << 32) | uint32(RouteOffset(link)); }
  // Index of the link with this tile and routing offset, -1 when none.
  int32 LinkIndex(uint32 tileId, uint32 routeOffset) const;
  const TLinkAllData& DrawRecord(int32 link) const { return m_links[size_t(link)].draw; }
  // For records a plan cannot describe (one shape point, say).
  TLinkAllData& EditDrawRecord(int32 link) { return m_links[size_t(link)].draw; }
  TLinkRoutingData& EditRouteRecord(int32 link) { return m_links[size_t(link)].route; }
  // Identity of an upper-level link of the town description.
  int64 UFLinkId(int32 ufLink) const { return (int64(kUFTileMarker) << 32) | uint32(16 + 8 * ufLink); }
  // The offset of an upper-level link's composed record (what its record's
  // link offset names and the component read takes).
  enum : uint32 { kComposedStep = 12 };
  static uint32 ComposedOffset(size_t ufLink) { return 0x10000u + kComposedStep * uint32(ufLink); }
  const TLinkRoutingData& RouteRecord(int32 link) const { return m_links[size_t(link)].route; }
  // The routing record of an upper-level link as built (marks unset).
  const TLinkRoutingData& UFRecord(int32 ufLink) const { return m_ufLinks[size_t(ufLink)]; }
  TLinkRoutingData& EditUFRecord(int32 ufLink) { return m_ufLinks[size_t(ufLink)]; }
  // Node where an upper-level link begins and ends (its driving order).
  int32 UFEntryNode(int32 ufLink) const { return m_ufEnds[size_t(ufLink)].first; }
  int32 UFExitNode(int32 ufLink) const { return m_ufEnds[size_t(ufLink)].second; }
  bool UFVerification() const { return m_ufVerification; }
  // Local and map position of a town description point (metres or local units, as the description says).
  vec2i Local(const TownPoint& p) const;
  vec2i NodeLocal(int32 node) const;
  // Map position of a point dx metres east and dy metres south of a node.
  vec2i MapNear(int32 node, double dxEast, double dySouth) const;
  int32 LinkCount() const { return int32(m_links.size()); }
  const TownPlan& Spec() const { return m_spec; }

  // Faults and observations.
  void FailNext(Op op, int32 times = 1) { m_fail[op] = times; }
  void SetTileMissing(uint32 tileId, bool missing);
  void SetAttachFails(bool fails) { m_attachFails = fails; }
  int32 Calls() const { return m_calls.load(); }
  int32 CallsWithoutMatchLock() const { return m_unlockedCalls.load(); }
  void ResetCallRecord() {
    m_calls = 0;
    m_unlockedCalls = 0;
  }
  int32 AttachCount() const { return m_attachCount; }
  // Link reads (ReadLinkDraw) of one link of the description with the
  // given decoding flags since the last reset.
  int32 DrawReadsOf(int32 link, uint16 flags) const {
    std::lock_guard<std::mutex> g(m_mutex);
    auto it = m_drawReads.find({link, flags});
    return it == m_drawReads.end() ? 0 : it->second;
  }
  void ResetDrawReads() {
    std::lock_guard<std::mutex> g(m_mutex);
    m_drawReads.clear();
  }

  bool servesRoutingOffsets = true;
  uint8 dataSourceCode = 0;
  // Metres around the point within which guidance's candidate search
  // takes a link segment.
  double candidateReach = 300.0;
  // Answer of IsPositionOnMap for a point outside every tile (inside: true).
  bool positionOnMapOutsideTiles = false;
  uint16 formatVersion = 4 * 90;
  // Administrative area -> the level FindNearestAdmin gives with its first
  // text (3, a city, when not given).
  std::map<int32, uint32> adminLevels;

 private:
  struct LinkData {
    TLinkAllData draw;
    TLinkRoutingData route;
  };
  bool Enter(Op op);  // records the call; true when the call is to fail
  int32 TileIndexOfLocal(const vec2i& local) const;
  void Build(const BuildOptions& options);
  void BuildUpperLevel();

  TownPlan m_spec;
  CWGS84Utils m_geo;
  std::unique_ptr<CReadingBuffers> m_buffers;
  std::vector<LinkData> m_links;
  std::vector<TNodeAllData> m_nodes;
  std::vector<TLinkRoutingData> m_ufLinks;
  std::vector<std::pair<int32, int32>> m_ufEnds;
  // (tile, routing offset) -> link, hashed as one 64-bit value: the searches look links up by it all the time.
  std::unordered_map<uint64, int32> m_byRoute;
  std::map<std::pair<uint32, uint32>, int32> m_byDraw;   // (tile, drawing offset) -> link
  std::vector<uint32> m_missingTiles;
  std::set<uint32> m_linkTiles;  // the tiles holding a link
  int32 m_fail[kOpCount] = {0, 0, 0, 0, 0, 0};
  std::atomic<int32> m_calls{0};
  std::atomic<int32> m_unlockedCalls{0};
  std::map<std::pair<int32, uint16>, int32> m_drawReads;
  bool m_attached = false;
  bool m_attachFails = false;
  int32 m_attachCount = 0;
  IReader* m_reader = nullptr;
  uint64 m_readerInstance = 0;
  static uint64 InstanceOf(const IReader* reader) { return reader ? reader->GetInstance() : 0; }
  IUIString* m_strings = nullptr;
  double m_longitudeScale = 1.0;
  int32 m_scaledLongitude = 0;
  bool m_ufVerification = false;
  uint8 m_upperLevels = 0;
  mutable std::mutex m_mutex;
};

std::unique_ptr<RoadNetworkDouble> BuildNetwork(const TownPlan& plan, const BuildOptions& options = BuildOptions());

// Serves a network as the shared reader of a map id for a scope.
typedef wayline_test::ScopedMapReader ScopedMapInstall;

}  // namespace roadnet_test
