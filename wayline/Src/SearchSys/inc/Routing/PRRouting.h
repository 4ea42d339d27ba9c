// The routing engine: one route's waypoint list, map binding, preferences,
// request block and result, with a worker thread per computation.
#pragma once
#include <atomic>

#include "Platform/Thread.h"
#include "SearchSys/inc/Common/RoadNetwork.h"
#include "SearchSys/inc/Common/RoutePreferences.h"
#include "SearchSys/inc/Routing/LinkDebugData.h"
#include "SearchSys/inc/Routing/PRObjectsExt.h"
#include "SearchSys/inc/Routing/PRWaypoints.h"
#include "SearchSys/inc/Routing/PathArrays.h"
#include "SearchSys/inc/Routing/RoutingServices.h"
#include "SearchSys/inc/Routing/SignDetail.h"

// Result codes of a run (TRoutingInfo::nError).
enum TRoutingError : uint32 {
  eRoutingOk = 0,
  eRoutingNoRoute = 1,
  eRoutingTableFull = 2,
  eRoutingTableFull2 = 3,
  eRoutingCancelled = 5,
  eRoutingGaveUp = 6,
  eRoutingNoMemory = 7,
  eRoutingUFFailed = 10,
  eRoutingCancelledTrellis = 11,
  eRoutingTileMissing = 15,
};

// The request and state block of a run. The flags the caller's thread and
// the worker share are atomic; the worker's last store of bComputing
// releases everything it wrote before.
struct TRoutingInfo {
  int32 nLookAhead = 0;
  int32 nRecalcRadius = TQ7INT_MAX;
  int32 nRejoinLinkId = TQ7INT_MAX;
  int32 nRejoinTileId = TQ7INT_MAX;
  std::atomic<uint32> bComputing{0};
  std::atomic<uint32> nError{0};
  uint8 nStartDir = 0;
  uint8 nDestDir = 0;
  uint8 bDestRestricted = 0;
  uint8 bStartRestricted = 0;
  uint8 bStartLinkBit4 = 0;
  uint8 bBothDirections = 0;
  uint8 bGPSMode = 0;
  uint8 bRetrySeeding = 0;
  std::atomic<uint8> bUserExit{0};
  uint8 bBit4Priced = 0;
  uint8 bBit4Penalty = 0;
  // Notices of the computed route guidance announces: [0] with the first
  // route, [1] suppresses the route's notice A.
  uint8 arrNotices[2] = {0, 0};
  // Guidance's marks: a recalculation waits to be taken up, and the
  // waypoint list may be computed from the position.
  uint8 bPending = 0;
  uint8 bWaypointsComputing = 0;
  // A position against the route waits for a U-turn rather than asking
  // for a recalculation.
  uint8 bUTurnWait = 0;

  // Every field to its reset value (bComputing included).
  void Reset();
};

// What an online route reply sets in its engine besides the path arrays and
// the waypoints: the computation's values and the route summary record.
struct TOnlineRouteValues {
  uint32 m_nDrivingMode = 0;
  uint32 m_nCarType = 0;
  bool m_bRouteExists = false;
  int32 m_nRouteValue1 = 0;
  int32 m_nRouteValue2 = 0;
  int32 m_nRouteValue3 = 0;
  int32 m_nRouteValue4 = 0;
  uint64 m_nRouteValueLong = 0;
  uint32 m_nRouteStatus = 0;
  uint8 m_nSummaryByte1 = 0;
  uint8 m_nSummaryByte2 = 0;
  uint32 m_nSummaryValue1 = 0;
  uint32 m_nSummaryValue2 = 0;
  uint32 m_nSummaryValue3 = 0;
  uint32 m_nSummaryValue5 = 0;
  uint32 m_nTurnLinkArrayID = 0;
  // Flag 4: the computation also used the engine's extra waypoint.
  uint8 m_arrSummaryFlags[9] = {};
  bool UseExtraWaypoint() const { return m_arrSummaryFlags[4] != 0; }
};

class AbstractDecoder;
class CRutHashTable;
struct AbstractDecodeTarget;
class tq7PStream;

struct TRoutingProgress : public tq7Alloc {
  IProgress* pListener = nullptr;
  uint8 nSearchShare = 80;
  uint8 nBuildShare = 20;
  uint8 nPass1Share = 60;
  uint8 nPass2Share = 20;
  uint32 nPairs = 0;
  uint32 nPeriod = 0;
  uint32 nCounter = 0;
};

// One time window of a restriction entry at a calendar time; lowers
// *nextChange (when given) to the distance to the nearest boundary of the
// ranges tested (microseconds).
bool TQ7TimeWindowHolds(const TTimeWindow& w, const TQ7SystemTime& t, int64* nextChange);

class CRoutingEngine : public tq7PThread {
 public:
  enum : uint32 { kNoMap = 0xFFFFFFFF, kAltRoutes = 2 };
  struct TAlternative {
    uint32 nId = 0;
    CRoutingEngine* pEngine = nullptr;
  };

  static CRoutingEngine* Create();
  static void Destroy(CRoutingEngine* engine);
  // The receiver of the engine's progress reports (null: none); the
  // waypoint list is handed the engine. True.
  static bool SetProgress(CRoutingEngine* engine, IProgress* receiver);
  IProgress* GetProgressReceiver() const { return m_pProgressReceiver; }
  ~CRoutingEngine() override;

  // Binding.
  bool Init(IReader* reader, IUIString* strings, uint32 mapId, ITrafficHelper* traffic,
            IUserRoadblocks* roadblocks);
  bool SetJSRReader(IReader* reader, uint32 mapId, IUIString* strings, bool force);
  // The route options and the common settings (their unit system writes the
  // route texts' distances) the engine's preferences are bound to.
  void SetPreferences(tq7Api::IRoutePreferences* options, tq7Api::ICommonSettings* settings);
  void SetRouteOptions(tq7Api::IRoutePreferences* options, tq7Api::IRoutePreferences* second);
  bool SetRouteDrawingObserver(IUpdateRouteDrawing* observer);
  IUpdateRouteDrawing* GetRouteDrawingObserver() const { return m_pRouteObserver; }
  bool AddAlternativeRoute(CRoutingEngine* engine, uint32 id);
  void SetAlternativeCount(uint32 count) { m_nAltWanted = count; }
  void SetRefRouteId(uint64 id) { m_nRefRouteId = id; }
  uint64 GetRefRouteId() const { return m_nRefRouteId; }
  void SetStartLinkHint(int32 linkId, int32 tileId, uint32 kind);
  void SetLongitudeScale(double scale);
  void SetGpsAndNav(tq7GpsAndNav* guidance) { m_pGpsAndNav = guidance; }

  // Computation.
  bool StartRouteComputing(IProgress* listener, bool keepRoutingInfo);
  void StopRouteComputing(bool wait);
  void ClearRoute(bool clearWaypoints);
  void ResetRoute(bool clearLinks, bool notify);
  void SetError(uint32 error);
  void ResetGuidance();
  bool CanComputeRoute(bool refuseIfRoute, bool whileComputing, bool force, bool oneEnough);
  // Size of the search work buffer for the map's link counts (A = the two
  // counts of its upper levels, T = all links) before the memory limits.
  static uint32 WorkBufferSize(uint32 linksA, uint32 linksTotal);
  bool AllocWorkBuffer();
  bool Execute_DoMultiSearchPath(uint32 pair, CPathLinkArray& links, TWayPoint*& w1, TWayPoint*& w2);
  bool BuildPathSegments(CPathLinkArray& arrPathLinks, CPathSegmentArray& arrPathSegments);
  const recti& GetRouteRect() const { return m_rcRoute; }
  uint32 GetLinkPoints() const { return m_nLinkPoints; }

  // Online route reply: one chunk fed (null data ends the reply and frees
  // the decoder); false once the reply is malformed.
  bool DecodeOnlineRouteResponse(const uint8* data, uint32 size);
  void ResetOnlineRouteDecoder();
  void AbortOnlineRoute(uint32 status);
  bool IsOnlineRouteDecoding() const { return m_pOffboardRoute != nullptr; }
  // The route summary record of an online reply (32 bytes); false when the
  // stream ends first (what was read before stays).
  bool ReadRouteSummary(tq7PStream& stream);
  // The reader's measures take c as their reference cosine.
  void SetReferenceCosine(const double& c);
  TOnlineRouteValues& GetOnlineValues() { return m_OnlineValues; }
  // The count of alternatives filled (an online reply continues it).
  uint32& AltRouteCount() { return m_nAltFound; }
  // The engine's own extra waypoint (made at Init) that a computation may
  // use; an online route reply may give it the server's position.
  TWayPoint* GetExtraWaypoint() const { return m_pExtraWaypoint; }

  // Accessors.
  CSSWaypoints* GetWaypoints() const { return m_pWaypoints; }
  CPathLinkArray& GetPathLinkArray() { return m_ArrPathLinks; }
  CPathSegmentArray& GetPathSegmentArray() { return m_ArrPathSegments; }
  CConLinkInfoArray& GetConLinkInfoArray() { return m_ArrConLinkInfo; }
  TLinkPathData& GetPathLink(int32 i) { return m_ArrPathLinks[uint32(i)]; }
  int32 GetPathLinkSize() const { return int32(m_ArrPathLinks.size()); }
  int32 GetPathSegmentSize() const { return int32(m_ArrPathSegments.size()); }
  TRoutePreferences* GetRoutePreferences() const { return m_pRoutePreferences; }
  ISpeedSettings* GetSpeedSettings() const { return m_pRoutePreferences; }
  uint32 GetError() const { return m_RoutingInfo.nError.load(std::memory_order_acquire); }
  bool IsComputing() const { return m_RoutingInfo.bComputing.load(std::memory_order_acquire) != 0; }
  bool IsUserExit() const { return m_RoutingInfo.bUserExit.load() != 0; }
  bool IsTileMissing() const { return m_bTileMissing.load() != 0; }
  bool IsRouteAvailable(bool delivered) const;
  bool HasMapReader() const { return m_pDBReader && m_pDBReader->GetReader(); }
  uint32 GetAlternativeRoute(uint32 index, CRoutingEngine*& engine) const;
  bool HasAlternativeRoute(uint32 index) const { return m_nAltFound > index; }
  void ClearAlternativeRoutes();
  // Drops the last path link (the one farthest behind) and tells the route
  // drawing observer (kind 1).
  void RemoveLastPathLink();
  // Drops the k leading path segments after passed path links were
  // removed (0: none); every kept segment's path-link index is clamped to
  // the remaining links.
  void TrimPathSegments(int32 k);
  // Joins a recalculated near part (its links and segments, changed in
  // place) to the kept route: at a waypoint the two parts follow each
  // other; inside, the new part ends on the kept start link, which takes
  // its values. False (nError 7, or 5 without a new part) on failure.
  bool ReroutingMerge(CPathLinkArray& newLinks, CPathSegmentArray& newSegments, bool atWaypoint);
  // Recalculation with a radius: where the old route is cut (c: the first
  // old link given up; at a waypoint or inside, with a segment index).
  struct TRecalcCut {
    int32 nLink = 0;
    int32 nSegment = 0;
    bool bAtWaypoint = true;
  };
  // The radius counted from the old start (the rejoin link's distance
  // added when it lies within 50,000 m).
  int32 RecalcRadiusFromStart(int32 radius) const;
  TRecalcCut FindRecalcCut(int32 radius) const;
  // Removes the last n path links and the segments before the cut.
  bool TrimPassedRoute(bool atWaypoint, int32 n, int32 segment);
  // The temporary target at the start of the first kept link; false with
  // nError set (15 tile missing or no routing offset, 5 unreadable).
  bool PlaceRecalcTarget(TWayPoint& target);
  // The branch of a run that keeps the old route beyond the radius.
  bool ExecuteRecalculation();
  // Route updates while the route is driven. DropPassedSegments erases the
  // n leading segments (n = 0: the first one when segment 1 lies at the
  // start link's first point) after guidance removed the passed links, and
  // makes segment 0 the start segment of the shortened route. The start
  // waypoint operations take waypoint 0 out of the list (into the GPS
  // waypoint) and put the route's start back; both refuse a route without
  // links and keep the waypoint numbers of links and list consistent.
  void DropPassedSegments(int32 n);
  // The route description from a segment on, rebuilt after guidance passed
  // a waypoint: every link from that segment's link towards the destination
  // names again the segment it leads to, and every segment from it its
  // next waypoint segment, as the segment build set them.
  void RebuildRouteDescription(int32 segment);
  // Those references of the given arrays from segment from on (0: all).
  static void LinkSegmentReferences(CPathLinkArray& links, CPathSegmentArray& segments, int32 from);
  bool RemoveStartWaypoint();
  bool RestoreStartWaypoint();

  // Turns and instruction texts of the route. ComputeTurnIndex (optionally
  // stepping back over waypoint segments) gives the turn index or -1 with a
  // log line; texts: 0 summary (index -1: the whole route), 1 turn, 2
  // follow road, 3 lane advice, 4 signpost; false when there is no text.
  int32 ComputeTurnIndex(int32 index, bool skipWaypoints);
  bool IsWaypointSegment(int32 index) const;
  bool GetTurnPosition(int32 index, vec3* pos, bool* isWaypoint, int32* linkIndex) const;
  bool GetInstructionText(tq7PWString& out, uint32 type, int32 index, const wchar* unitText1,
                          const wchar* unitText2);
  void GetLaneAdviceText(tq7PWString& out, const CLaneDetailsRecord& lanes, int32 turnId);
  // Dump files n ("Links%i.txt", "Segments%i.txt", "Text%i.txt" in
  // Data/Searching of the resource base path), each when its flag is 1; a
  // file that cannot be opened is skipped. Always 1.
  int32 DumpRouteToFiles(int32 n, int32 links, int32 segments, int32 text);
  int32 DumpPathLinks(const tq7PWString& path);
  // full: every field of the segments; otherwise the short text form.
  int32 DumpPathSegments(const tq7PWString& path, bool full);
  // Parses a sign text and its phoneme text into the record (reset first);
  // true when the sign has more than exit numbers, exit names and
  // pictograms. Faults of the texts are logged and never stop the parse.
  bool ParseSignpostInformation(const tq7PWString& strPhonemes, const tq7PWString& strSign,
                                CSignDetailRecord& rRecord);
  // Exit numbers joined by ", "; route-number items get shield level 1 when
  // the road carries their shield (or has no numbers), and the levels are
  // appended to the sign text as its shield-level token.
  void ComposeSignRouteFlags(tq7PWString& signText, tq7PWString& joinedTexts, CSignDetailRecord& sign,
                             const tq7std::vector<CRoadInfoRecord>& routeNumbers);
  // Where the waypoints of path link `link` cut it: per side the waypoint's
  // match segment, point and point value, TQ7INT_MAX for no waypoint on that
  // side, -TQ7INT_MAX on both sides when the whole link is driven.
  void GetWaypointSplitOnLink(int32 link, vec2i* ptFirst, vec2i* ptSecond, int32* segFirst, int32* segSecond,
                              int16* valueFirst, int16* valueSecond) const;
  // The detail record of path link `link` for the online services: the
  // waypoint cuts of GetWaypointSplitOnLink as six words (first point x, y,
  // second point x, y, first and second segment); false outside the path.
  bool GetPathLinkDetails(int32 link, int32 values[6]) const;
  // Narrows the lanes' selected arrows and builds their arrow lists; 1 when
  // some arrow is followed. rPrevious: the segment's earlier lane records.
  int32 BuildLaneArrows(CLaneDetailsRecord& rLanes, bool bLeftTurn, bool bRightTurn,
                        const tq7std::vector<CLaneDetailsRecord>& rPrevious);
  // The lanes of a link in one direction. Without a record, or when the
  // link has no figures, the larger of its lane and figure counts;
  // otherwise the record gets the lanes and the result is 1.
  int32 ReadLinkLanes(const TLinkAllData* pLink, bool bSecondPattern, CLaneDetailsRecord* pLanes);
  // Lane guidance of every segment from the lane connections along the
  // route; lane marks of links without guidance are cleared. False only
  // when a link cannot be read.
  bool ProcessLinkLaneSelection(CPathLinkArray& arrLinks, CPathSegmentArray& arrSegments, TLinkAllData* pWork,
                                int32 nWorkSize);
  // Road name, spoken road text and road items of every segment from the
  // first named road ahead of it that is not inside a complex junction.
  // False only when a link cannot be read.
  bool ProcessNextStreetName(const CPathLinkArray& arrLinks, CPathSegmentArray& arrSegments, TLinkAllData* pWork,
                             int32 nWorkSize);
  // The road names of the finished route's segments read again from the map
  // (in the map's current language), with their spoken texts and road
  // items. The segments keep their names when a link cannot be read or
  // while the engine computes; false then.
  bool RereadStreetNames();
  // Five answers about the lanes around the junction where the link at
  // nLinkIndex begins: whether lanes lead off at the driving-side edge over
  // a stretch (bLeadLanes, bLongStretch), whether the lanes beside the
  // connected ones are of a typed kind (bTypedNeighbours), and whether a
  // signpost of the link names a route link less than 1001 m back
  // (bSignOnRoute, bSignMultiLane: the link then has several lanes). False
  // when a link cannot be read or a lane connection names a lane its link
  // does not have.
  bool ProcessLinkLaneInstruction(bool& bLeadLanes, bool& bLongStretch, bool& bTypedNeighbours, bool& bSignOnRoute,
                                  bool& bSignMultiLane, const CPathLinkArray& arrLinks, int32 nLinkIndex,
                                  TLinkAllData* pWork, int32 nWorkSize);
  // Junction pictures of every segment (clock items); false after a failed
  // map read.
  bool CreateAbstractGeometry(const CPathLinkArray& links, CPathSegmentArray& segs);
  // True when item is to be appended to the picture, false when it was merged
  // into an item of the picture or dropped.
  static bool MergeAGItem(CAbstractGeometryRecord& rec, const CAbstractGeometryItemRecord& item, bool roundabout);
  // Corrects the picture of some turn kinds; true when it changed.
  static bool AdjustAGItemsToTurn(CAbstractGeometryRecord& rec, uint32 turnId);
  int32 GetCurrentTurnIndex() const { return m_nCurrentTurnIndex; }
  int32 GetCurrentTurnLink() const { return m_nCurrentTurnLink; }
  uint64* GetRouteId() { return &m_nRouteId; }
  double& GetLongitudeScale();
  bool IsWaypointRoutable(const TWayPoint* wp) const { return wp && wp->m_bRoutingPossible; }
  bool GetWaypointMapPosition(const TWayPoint* wp, vec2i& out, int32 which) const;
  bool GetWaypointMatchData(int32 index, TWaypointMatchData& out) const;
  bool FindLinkBackwards(uint32 link, int32 distance, int32& index);
  void RefreshWaypointNames();
  TRoutingInfo& GetRoutingInfo() { return m_RoutingInfo; }
  TWayPoint* GetGPSWaypoint() const { return m_pGPSWaypoint; }
  IRoadNetworkReader* GetMapReader() const { return m_pDBReader; }
  uint32 GetMapId() const { return m_nMapId; }
  tq7GpsAndNav* GetGpsAndNav() const { return m_pGpsAndNav; }
  void SetMissingTileFlag(bool on);
  void SetRouteDelivered(bool on) { m_bRouteDelivered = on ? 1 : 0; }
  // A route taken whole from the online service is available as a run's.
  void SetRouteAvailable(bool on) { m_bRouteAvailable.store(on ? 1 : 0); }
  bool IsRouteDelivered() const { return m_bRouteDelivered != 0; }
  // Whether the online service was connected when the computation started,
  // kept in the route preferences.
  void SetOnlineConnected(uint32 flag) {
    if (m_pRoutePreferences) m_pRoutePreferences->bOnline = flag != 0;
  }
  uint32 GetRouteType() const { return m_nRouteType; }
  uint32 GetVehicleType() const { return m_nVehicleType; }

  // Route type (0 fastest, 1 shortest) and vehicle type (0 car, 1 second
  // road vehicle, 2 pedestrian); a run takes them from the route options.
  void SetRouteType(uint32 routeType, uint32 vehicleType) {
    m_nRouteType = routeType;
    m_nVehicleType = vehicleType;
  }
  // Microseconds until the next boundary of a restriction's time window:
  // 365 days at the start of every run, lowered by the link costs.
  int64 GetNextChangeTime() const { return m_nNextChangeTime; }
  // The straight-line length of the leg being searched, in metres (the
  // recalculation radius when a recalculation gives one).
  int32 GetLegDistance() const { return m_nLegDistance; }
  TRoutingProgress* GetProgressRecord() const { return m_pProgress; }

  // Link costs and restriction rules of the bidirectional search.
  float GetLinkCostFactor(const TLinkRoutingData& link, int32 mode, uint16 classMask, uint8* flag, int32 direction);
  int32 GetTurnCost(const TLinkRoutingData& link, int64 previousId, uint8 leadingLayer, int32 apply,
                    int32 timeUnits);
  bool IsRestrictionSuppressed(const TLinkRoutingData& link, TLinkRoutingData& spare, uint8* suppressed,
                               int32 direction, int32 entry, uint16 accessBit, uint16 classMask, uint8 mapKind2);
  bool IsTimeConditionActive(const TRestrictionEntry& entry, int32 direction, int32 elapsedCost);
  // Access, through traffic and one-way state after the applicable entries.
  bool IsLinkOpen(const TLinkRoutingData& link, int32 direction);
  bool HasThroughTraffic(const TLinkRoutingData& link, int32 direction);
  uint8 GetOneWay(const TLinkRoutingData& link, int32 direction);
  uint16 VehicleAccessBit() const;
  uint16 VehicleClassMask() const;

  // Searches of one leg; the leg's links go in front of arrPathLinks.
  bool DoSearchPath(int32 nIndex, CPathLinkArray& arrPathLinks, TWayPoint* pWayPoint1, TWayPoint* pWayPoint2,
                    uint32 unused);
  bool DoSearchPath_Original(int32 nIndex, CPathLinkArray& arrPathLinks, TWayPoint* pWayPoint1,
                             TWayPoint* pWayPoint2);
  bool DoSearchPath_Trellis(int32 nIndex, CPathLinkArray& arrPathLinks, TWayPoint* pWayPoint1,
                            TWayPoint* pWayPoint2);
  // One attempt of a Trellis leg: the search, the best route and the
  // alternatives (or the route holding the reference link).
  bool DoSearchPath_Trellis_DoDijkstra(int32 nIndex, CPathLinkArray& arrPathLinks, TWayPoint* pWayPoint1,
                                       TWayPoint* pWayPoint2);
  void ReportPhaseProgress(int32 leg, int32 phase, int32 percent);

  // Alternative routes.
  bool ComparePathLinks(int32 threshold, const CPathLinkArray& candidate, int32 bestLength,
                        const CPathLinkArray& best, const CPathLinkArray* other, int32 threshold2);
  void MarkAlternativeDivergence();
  uint32 GetAlternativeCount() const { return m_nAltWanted; }
  void SetAlternativesFound(uint32 n) { m_nAltFound = n; }

  // Waypoint matching.
  bool SetWaypointData(TWayPoint* wp, bool updateTexts, bool storeLinkIds, bool computeDistances,
                       bool forceStreetText, bool useStoredLink);
  bool DoMatchForWaypoint(CBaseWaypoint* wp, TWaypointMatchData* match);
  bool ComposeLinkNameText(tq7PWString& out, int32 nameCut, const TLinkAllData* link,
                           CRoadInfoRecord::list* names);
  // The group of name parts a composed name uses (outside "USA" on road
  // type 0 the highest order number, from the last backwards; otherwise the
  // lowest, in order); returns its order number, 0 without parts.
  static int32 ChooseNameParts(const TLinkAllData& link, const CRoadInfoRecord::list* names,
                               tq7std::vector<const CRoadInfoRecord*>& chosen);
  // With both ids given that link, otherwise the link nearest to the position.
  bool DoMatchForLinkDebug(const vec2i& position, TLinkDebugData& data, uint32 tileId, uint32 routeOffset);
  void AppendSignColours(tq7PWString& text, uint16 colourIndex);

 protected:
  CRoutingEngine();
  void Run() override { Execute(); }
  void OnExit() override;
  // The thread body: one run.
  void Execute();

 private:
  // Takes a reference to the shared reader of a map; on success the old
  // reference goes back and the engine is bound to the new map.
  bool Rebind(uint32 mapId);
  static bool AttachShared(IRoadNetworkReader* shared, IReader* reader, IUIString* strings, bool routing);
  bool GiveBinding(CRoutingEngine* alternative);
  bool CreateOwned();
  void WaitForWorker();
  void ResetArrays();
  void ReleaseOffboard();
  // Distances along the matched link, the matched point, heading and value.
  void MatchOnShape(TWayPoint* wp, const TLinkAllData& link);
  // The drawing and routing parts of a debug description.
  void DescribeDrawing(const TLinkAllData& link, TLinkDebugData& data);
  bool DescribeRouting(const TLinkAllData& link, TLinkDebugData& data);
  // One pass of the bidirectional search, and the tracing of its result.
  struct TSearch;
  bool RunSearchPass(TSearch& s, int32 pass);
  bool TracePath(TSearch& s, CPathLinkArray& arrPathLinks);
  // The leg's upper-level links replaced by their components; forwardEnd
  // (when given) is the index in out after the last link that leg index
  // forwardLast became.
  bool ExpandUFLinks(const tq7std::vector<int64>& leg, tq7std::vector<int64>& out, uint32 forwardLast = 0,
                     uint32* forwardEnd = nullptr);
  // Writes a leg given in driving order in front of arrPathLinks. The links
  // between the start link and index forwardEnd are the forward search's
  // half of the leg, those from there to the destination link the backward
  // search's; each half reports its own tracing progress.
  bool PlaceLeg(const tq7std::vector<int64>& leg, TWayPoint* start, TWayPoint* dest, int32 legIndex,
                CPathLinkArray& arrPathLinks, uint32 forwardEnd = 0);
  bool ReadSearchLink(TLinkRoutingData& out, int64 id, int32 position, bool& missing);
  bool IsTurnProhibited(TSearch& s, const TLinkRoutingData& from, const TLinkRoutingData& to, int32 side,
                        bool mainLoop, bool& failed, TLinkInfo* fromInfo = nullptr);
  int64 ParentBehind(TSearch& s, int32 k, const TLinkInfo* at, int32 depth);
  bool MeetingBreaksChain(TSearch& s, int64 meeting, const TLinkInfo* fwd, const TLinkInfo* bwd);
  bool ChainAhead(TSearch& s, int32 side, const TLinkRoutingData& from, const TLinkRoutingData& to,
                  const TLinkInfo* fromInfo);
  // Rule of the second entries: a short one-way loop behind `from` that
  // already left n refuses n's second entry.
  bool LoopBehind(TSearch& s, int32 k, const TLinkRoutingData& from, TLinkInfo* fromInfo, int64 n, bool& failed);
  void ReportSearchProgress(TSearch& s, int32 priority);
  // A path link's first point in map units and in the map reader's local
  // frame, whichever frame the record holds it in.
  vec2i StartLinkMapPoint(const TLinkPathData& link) const;
  vec2i StartLinkLocalPoint(const TLinkPathData& link) const;
  const wchar* UIText(int32 id) const;
  void DistanceText(tq7PWString& out, uint32 metres, const wchar* unitText1, const wchar* unitText2);
  bool GetSummaryText(tq7PWString& out, int32 index, const wchar* unitText1, const wchar* unitText2);
  bool GetSignpostText(tq7PWString& out, const TPathSegmentData& segment);
  void ParseSignpostPhonemes(const tq7PWString& strPhonemes, CSignDetailRecord& rRecord);
  void ComposeSignSummary(CSignDetailRecord& rRecord);
  const TWayPoint* WaypointOfLink(int32 k) const;
  int32 m_nCurrentTurnIndex = -1;
  int32 m_nCurrentTurnLink = TQ7INT_MAX;

  uint8 m_bNewAlgo = 0;
  CPathSegmentArray m_ArrPathSegments;
  CPathLinkArray m_ArrPathLinks;
  CSSWaypoints* m_pWaypoints = nullptr;
  std::atomic<uint8> m_bRouteAvailable{0};
  recti m_rcRoute;
  uint32 m_nLinkPoints = 0;
  uint32 m_nRouteType = 0;
  uint32 m_nVehicleType = 0;
  std::atomic<uint8> m_bTileMissing{0};
  TRoutingInfo m_RoutingInfo;
  CConLinkInfoArray m_ArrConLinkInfo;
  CAlgorithmsBuffer* m_pWorkBuffer = nullptr;
  IRoadNetworkReader* m_pDBReader = nullptr;
  uint32 m_bAllowSimple = 0;
  TRoutePreferences* m_pRoutePreferences = nullptr;
  int64* m_pUFComponents = nullptr;
  // The Trellis search's settled-edge table, its slots kept from one leg
  // to the next (made by the first Trellis leg).
  CRutHashTable* m_pTrellisTable = nullptr;
  tq7GpsAndNav* m_pGpsAndNav = nullptr;
  IUpdateRouteDrawing* m_pRouteObserver = nullptr;
  TRoutingProgress* m_pProgress = nullptr;
  IProgress* m_pProgressReceiver = nullptr;
  TWayPoint* m_pGPSWaypoint = nullptr;
  uint32 m_nDepartureTime = 0;
  uint32 m_nMapId = kNoMap;
  uint32 m_nReaderMapId = kNoMap;  // the id the reader was acquired under
  uint8 m_bRouteDelivered = 0;
  int64 m_nNextChangeTime = 0;
  ITrafficHelper* m_pTrafficHelper = nullptr;
  IUserRoadblocks* m_pUserRoadblocks = nullptr;
  AbstractDecoder* m_pOffboardRoute = nullptr;
  AbstractDecodeTarget* m_pOffboardHandle = nullptr;
  TOnlineRouteValues m_OnlineValues;
  TWayPoint* m_pExtraWaypoint = nullptr;
  uint64 m_nRouteId = 0;
  TAlternative m_Alternatives[2];
  uint32 m_nAltFound = 0;
  uint32 m_nAltWanted = 0;
  uint64 m_nRefRouteId = ~uint64(0);
  int32 m_nHintLinkId = -1;
  int32 m_nHintTileId = -1;
  uint32 m_nHintDirection = 0;
  uint32 m_nCurrentTurn = 0;
  // The run's failure path and end. The failure is first recorded in the
  // worker thread's soft error record: type 1 for the set-up failures of
  // the start, 31 for the others, with the line of the failing step.
  enum { kRunSetUpError = 1, kRunError = 31 };
  void FailRun(int32 errorType, int32 line);
  void EndRun(tq7PChronometer& watch, uint8 startDir, uint8 destDir);
  void ChooseNextStartDirection(TWayPoint* w1, TWayPoint* w2);
  bool IsUnusable(const TWayPoint* w);
  // Working members of the bidirectional search.
  int32 m_nLegDistance = 0;
  int32 m_nMeanCostFactor = 1;
  uint16 m_nAccessCounter[2] = {1, 1};
  uint16 m_nThroughCounter[2] = {20, 20};
  uint8 m_bMapKind2 = 0;
  uint8 m_bMapKind13 = 0;
  uint8 m_bMapKind2Recent = 0;
  uint8 m_bMapBaseFlag1 = 0;
};
