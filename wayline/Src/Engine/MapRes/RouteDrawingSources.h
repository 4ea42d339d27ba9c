// The route drawing data over a calculated route: the routing engine's
// path links and segments, and the road link points of the map through the
// map's shared road-network reader. Header only, for the binaries that link
// the routing engine.
#pragma once
#include <cmath>

#include "Engine/MapRes/RouteDrawingData.h"
#include "Engine/QTMap/QTMap.h"
#include "Platform/Logger.h"
#include "SearchSys/inc/Common/LinkDecoding.h"
#include "SearchSys/inc/Common/LinkRecords.h"
#include "SearchSys/inc/Common/NodeRecords.h"
#include "SearchSys/inc/Common/RoadNetwork.h"
#include "SearchSys/inc/Routing/PRRouting.h"

class CRouteEngineSource : public IRouteSource {
 public:
  explicit CRouteEngineSource(CRoutingEngine* engine) : m_pEngine(engine) {}
  CPathLinkArray* GetPathLinkArray() override { return m_pEngine ? &m_pEngine->GetPathLinkArray() : nullptr; }
  int32 GetPathSegmentCount() override { return m_pEngine ? m_pEngine->GetPathSegmentSize() : 0; }
  int32 GetSegmentLength(int32 s) override {
    if (!m_pEngine || s < 0 || s >= m_pEngine->GetPathSegmentSize()) return 0;
    return int32(m_pEngine->GetPathSegmentArray()[uint32(s)].m_nDist);
  }
  // Where the route's waypoints cut link i: the engine's waypoint split
  // (match points map-local, the stored segments they lie on, the points'
  // values). Links without a waypoint give both indexes kNone.
  bool GetWaypointClip(int32 i, vec2i& start, vec2i& end, int32& s, int32& e, int32 values[2]) override {
    s = e = TLinkWaypointClip::kNone;
    values[0] = values[1] = 0;
    if (!m_pEngine || i < 0 || i >= m_pEngine->GetPathLinkSize()) return false;
    int16 first = 0, second = 0;
    m_pEngine->GetWaypointSplitOnLink(i, &start, &end, &s, &e, &first, &second);
    values[0] = first;
    values[1] = second;
    return s != TLinkWaypointClip::kNone || e != TLinkWaypointClip::kNone;
  }
  bool GetFirstWaypoint(vec2i&, vec2i&) override { return false; }
  // Route segment i: the path link of its manoeuvre, its instruction kind
  // and its turn position in map units.
  bool GetSegment(int32 i, int32& manoeuvreLink, int32& kind, vec2d& turnPosition) override {
    if (!m_pEngine || i < 0 || i >= m_pEngine->GetPathSegmentSize()) return false;
    vec3 at;
    if (!m_pEngine->GetTurnPosition(i, &at, nullptr, &manoeuvreLink)) return false;
    kind = int32(m_pEngine->GetPathSegmentArray()[uint32(i)].m_nTurnID);
    turnPosition = vec2d(at.x, at.z);
    return true;
  }
  // The distances from the start and to the end of a waypoint's match
  // (waypoint -1: the vehicle's).
  bool GetWaypointMatch(int32 waypoint, int32 distances[2]) override {
    TWaypointMatchData match;
    if (!m_pEngine || !m_pEngine->GetWaypointMatchData(waypoint, match)) return false;
    distances[0] = int32(match.fDistFromStart);
    distances[1] = int32(match.fDistToEnd);
    return true;
  }

 private:
  CRoutingEngine* m_pEngine;
};

class CRoadNetworkRouteMap : public IRouteMap {
 public:
  CRoadNetworkRouteMap(IRoadNetworkReader* reader, CQTMap* map) : m_pReader(reader), m_pMap(map) {}

  bool LoadRouteLink_Offbrd(const TLinkPathData& link, vec2i* points, uint32 capacity, uint32& count, uint8& flags,
                            vec2i& previous, uint32& speed, int32& record) override {
    count = 0;
    speed = 0;
    record = link.m_nLinkOffset;
    if (!m_pReader || link.m_nLinkOffset < 0) return false;
    uint32 size = 0;
    m_link.Reset();
    const int32 r = m_pReader->ReadLinkDraw(nullptr, uint32(link.m_nLinkOffset) & 0x3FFFFFFFu, &m_link, nullptr,
                                            size, kRLT_POINTS, uint32(link.m_nTileID));
    if (r == kRME_TILE_MISSING) {
      flags |= kRL_NoTileData | kRL_OutOfView;
      return true;
    }
    if (r != 0) {
      TQ7_LOG(TQ7_LOG_ERROR, "ReadLinkRouteData: failed to read record from offset(%i)", link.m_nLinkOffset);
      return false;
    }
    if (m_link.arrPoints.size() > capacity) return false;
    // The link's own attribute word without bit 0x80.
    if (m_link.wLinkAttributes & 0x8000) flags |= kRL_AttrClear;
    speed = RouteLinkSpeed(m_link.nSpeedValue, (link.m_nLinkFlags & ePathLinkAgainst) != 0, m_link.bPointsInverted);
    const int32 ox = int32(std::lround(m_pReader->GetOriginX())), oy = int32(std::lround(m_pReader->GetOriginY()));
    for (const vec2i& p : m_link.arrPoints) {
      const vec2i m(p.x + ox, oy - p.y);
      if (count == 0 && m == previous) continue;
      points[count++] = m;
    }
    if (count > 0) previous = points[count - 1];
    return true;
  }
  recti GetTileRect(int32 level, uint32 column, uint32 row) override {
    recti r;
    if (m_pMap) m_pMap->GetTileRect(column, row, uint32(level), r);
    return r;
  }
  // The map's metric scale: metres a map unit at the route's latitude.
  void GetScaleFactors(double longitudeScale, double& x, double& y) override {
    if (!m_pMap) return IRouteMap::GetScaleFactors(longitudeScale, x, y);
    m_pMap->SetScale(longitudeScale);
    x = m_pMap->GetXScale();
    y = m_pMap->GetYScale();
  }
  bool GetOrigin(double& lon, double& lat) override {
    if (!m_pReader) return false;
    lon = m_pReader->GetOriginX() / 100000.0;
    lat = m_pReader->GetOriginY() / 100000.0;
    return true;
  }

 private:
  IRoadNetworkReader* m_pReader;
  CQTMap* m_pMap;
  TLinkAllData m_link;
};
