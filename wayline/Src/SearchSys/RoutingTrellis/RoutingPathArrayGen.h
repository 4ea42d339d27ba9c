// Turns a Trellis route's edge list into path link records (destination
// first) with the connected links of every junction.
#pragma once
#include "Platform/stl/deque.h"
#include "SearchSys/RoutingTrellis/RoutingCostModel.h"
#include "SearchSys/RoutingTrellis/RoutingDijkstra.h"
#include "SearchSys/RoutingTrellis/RoutingUFUtil.h"
#include "SearchSys/inc/Routing/PathArrays.h"

class IRoadNetworkReader;
class TWayPoint;
struct TRoutingInfo;

class CRoutingPathArrayGen {
 public:
  void Init(const TWayPoint* start, const TWayPoint* destination, const TRoutePreferences* prefs, uint32 vehicleType,
            uint32 routeType, TRoutingInfo* info, IRoadNetworkReader* reader, int64 departureTime,
            CRoutingUFCache* cache = nullptr);
  // The records of the route go in front of `links`; total is the sum of
  // their lengths. False (nError 10 unless set) when a link cannot be read
  // or an upper-level link cannot be decomposed.
  bool GenPathLinkArray(const tq7std::deque<SPathEdgeInf>& edges, CPathLinkArray& links, CConLinkInfoArray& infos,
                        uint32& total);

 private:
  bool ExpandUFLinks(const tq7std::deque<SPathEdgeInf>& edges, tq7std::deque<SPathEdgeInf>& out);
  void AddConnectedLinkInfo(const TConnectedLink& c, bool along, CConLinkInfoArray& infos);
  bool FailRead();

  IRoadNetworkReader* m_pReader = nullptr;
  const TWayPoint* m_pStart = nullptr;
  const TWayPoint* m_pDest = nullptr;
  TRoutingInfo* m_pInfo = nullptr;
  CRoutingUFCache* m_pCache = nullptr;
  TLinkRoutingData m_Link;
  TLinkRoutingData m_Other;
  bool m_bPedestrian = false;
  CRoutingCostModel m_Cost;
  CRoutingRestrictions m_Restrictions;
};
