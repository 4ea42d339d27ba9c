// Decoders of the online route and search replies: the reply is fed chunk
// by chunk and written straight into the route engine's and the location
// engine's records (no reply is held whole). List items follow two rules: a
// new item starts as a copy of the previous one with its texts emptied, and
// coordinates and some counters travel as differences.
#pragma once
#include <new>
#include <utility>

#include "Platform/Internet/StructureDecoder.h"
#include "SearchSys/inc/Location/LocationEngine.h"
#include "Platform/Streams/MemStream.h"
#include "SearchSys/inc/Routing/PRRouting.h"

// Storage for one text sink that is made again for every item it serves
// (the sinks hold a reference to their text).
template <typename S>
class TSinkSlot {
 public:
  TSinkSlot() {}
  TSinkSlot(const TSinkSlot&) = delete;
  TSinkSlot& operator=(const TSinkSlot&) = delete;
  ~TSinkSlot() { Drop(); }
  template <typename... A>
  S* Make(A&&... args) {
    Drop();
    S* s = new (m_bytes) S(std::forward<A>(args)...);
    m_live = true;
    return s;
  }
  void Drop() {
    if (m_live) reinterpret_cast<S*>(m_bytes)->~S();
    m_live = false;
  }

 private:
  alignas(S) unsigned char m_bytes[sizeof(S)];
  bool m_live = false;
};

typedef TSinkSlot<tq7PStringDecoder<tq7PWString>> TWideTextSlot;
typedef TSinkSlot<tq7PFixedTextDecoder> TFixedTextSlot;

// Binds a text field to a growable wide string through a slot.
bool BindWideText(AbstractStructureDecoder* d, uint16 field, TWideTextSlot& slot, tq7PWString& text);

struct TRoutingDecoder : public AbstractDecodeTarget {
  // Where a route message goes: an engine's members, or (for a message no
  // engine receives) the route decoder's own throwaway records.
  struct TRouteSink {
    TOnlineRouteValues* values = nullptr;
    CPathSegmentArray* segments = nullptr;
    CPathLinkArray* links = nullptr;
  };

  struct TRoute {
    explicit TRoute(CRoutingEngine* main);
    TRoute(const TRoute&) = delete;  // its item steps point at it
    TRoute& operator=(const TRoute&) = delete;

    // Nested results of the segment being decoded.
    tq7std::vector<CLaneDetailsRecord> m_arrPendingLanes;
    CAbstractGeometryRecord m_PendingGeometry;
    tq7std::vector<CRoadInfoRecord> m_arrPendingRoadNumbers;
    // Enumeration values carried from a nested item to its end step; never
    // reset within a reply.
    uint8 m_nLaneKind = 0;
    uint8 m_nLaneType = 0;
    uint8 m_nLaneDirection = 0;
    uint8 m_nGeometryKind = 0;
    uint8 m_arrGeometryItemCodes[4] = {0, 0, 0, 0};
    uint8 m_nRoadNumberType = 0;

    CRoutingEngine* m_pCurrentRoute = nullptr;
    CRoutingEngine* m_pMainRoute;
    uint32* m_pAltRouteCount;
    tq7PBinMem m_SummaryStream;
    tq7std::deque<TWayPoint> m_arrWayPoints;
    tq7PStreamDecoder m_summarySink{m_SummaryStream};

    // Message steps.
    void BindFields(AbstractStructureDecoder& d);
    void OnDecodeBegin(uint8& state);
    void OnDecodeEnd(uint8& state);
    void BindLinkPathItem(AbstractStructureDecoder* d, TLinkPathData& link);
    void EndLinkPathItem();
    void BindWayPointItem(AbstractStructureDecoder* d, TWayPoint& wp);
    void EndWayPointItem();
    void BindPathSegmentItem(AbstractStructureDecoder* d, TPathSegmentData& segment);
    void EndPathSegmentItem();
    void BindRoadNumberItem(AbstractStructureDecoder* d, CRoadInfoRecord& number);
    void EndRoadNumberItem();
    void BindLaneDetailsItem(AbstractStructureDecoder* d, CLaneDetailsRecord& details);
    void EndLaneDetailsItem();
    void BindLaneItem(AbstractStructureDecoder* d, CLaneItemRecord& lane);
    void EndLaneItem();
    void BindLaneTypeItem(AbstractStructureDecoder* d, int32& type);
    void EndLaneTypeItem();
    void BindLaneDirectionItem(AbstractStructureDecoder* d, CLaneDirectionRecord& direction);
    void EndLaneDirectionItem();
    void BindGeometry(AbstractStructureDecoder* d, CAbstractGeometryRecord& geometry);
    void EndGeometry();
    void BindGeometryItem(AbstractStructureDecoder* d, CAbstractGeometryItemRecord& item);
    void EndGeometryItem();

   private:
    bool m_bStarted = false;  // a route message was begun (the main engine's)
    TRouteSink m_sink;
    // A route message without a receiving engine is decoded into these and
    // kept nowhere.
    TOnlineRouteValues m_spareValues;
    CPathSegmentArray m_spareSegments;
    CPathLinkArray m_spareLinks;
    // Values whose member has another type, widened by the end steps.
    bool m_bWayPointRoutable = false;
    bool m_bLaneFlag = false;
    uint16 m_nLaneValue1 = 0;
    bool m_bDirectionOnRoute = false;
    bool m_bDirectionFlag = false;
    // The item steps as delegates, made once: binding an item allocates none.
    template <typename T>
    using TItemStep = tq7std::function<void, AbstractStructureDecoder*, T&>;
    const TItemStep<TPathSegmentData> m_bindSegment{this, &TRoute::BindPathSegmentItem};
    const tq7std::function<void> m_endSegment{this, &TRoute::EndPathSegmentItem};
    const TItemStep<TLinkPathData> m_bindLink{this, &TRoute::BindLinkPathItem};
    const tq7std::function<void> m_endLink{this, &TRoute::EndLinkPathItem};
    const TItemStep<TWayPoint> m_bindWayPoint{this, &TRoute::BindWayPointItem};
    const tq7std::function<void> m_endWayPoint{this, &TRoute::EndWayPointItem};
    const TItemStep<CLaneDetailsRecord> m_bindLaneDetails{this, &TRoute::BindLaneDetailsItem};
    const tq7std::function<void> m_endLaneDetails{this, &TRoute::EndLaneDetailsItem};
    const TItemStep<CAbstractGeometryRecord> m_bindGeometry{this, &TRoute::BindGeometry};
    const tq7std::function<void> m_endGeometry{this, &TRoute::EndGeometry};
    const TItemStep<CRoadInfoRecord> m_bindRoadNumber{this, &TRoute::BindRoadNumberItem};
    const tq7std::function<void> m_endRoadNumber{this, &TRoute::EndRoadNumberItem};
    const TItemStep<CLaneItemRecord> m_bindLane{this, &TRoute::BindLaneItem};
    const tq7std::function<void> m_endLane{this, &TRoute::EndLaneItem};
    const TItemStep<int32> m_bindLaneType{this, &TRoute::BindLaneTypeItem};
    const tq7std::function<void> m_endLaneType{this, &TRoute::EndLaneTypeItem};
    const TItemStep<CLaneDirectionRecord> m_bindLaneDirection{this, &TRoute::BindLaneDirectionItem};
    const tq7std::function<void> m_endLaneDirection{this, &TRoute::EndLaneDirectionItem};
    const TItemStep<CAbstractGeometryItemRecord> m_bindGeometryItem{this, &TRoute::BindGeometryItem};
    const tq7std::function<void> m_endGeometryItem{this, &TRoute::EndGeometryItem};
    // Text sinks of the item being decoded.
    TWideTextSlot m_segmentTexts[6];
    TWideTextSlot m_roadNumberText;
  };

  explicit TRoutingDecoder(CRoutingEngine* engine) : m_pRoutingEngine(engine), m_Route(engine) {}
  void BindFields(AbstractStructureDecoder& d);

  CRoutingEngine* m_pRoutingEngine;
  TRoute m_Route;
};

struct TSearchDecoder : public AbstractDecodeTarget {
  explicit TSearchDecoder(CLocationEngine* engine) : m_pLocationEngine(engine) {}

  void BindFields(AbstractStructureDecoder& d);
  void OnDecodeBegin(uint8& state);
  void OnDecodeEnd(uint8& state);
  void BindAdminItem(AbstractStructureDecoder* d, TAdminData& admin);
  void EndAdminItem();
  void BindLocationItem(AbstractStructureDecoder* d, TLocationData& location);
  void EndLocationItem();

  CLocationEngine* m_pLocationEngine;

 private:
  // The location's byte-wide values (kept in packed words of the record).
  uint8 m_arrLocationBytes[7] = {};
  TWideTextSlot m_locationName;
  TFixedTextSlot m_adminName;
  TFixedTextSlot m_adminFullName;
};
