// The location engine: searches for places around a point, along the route
// and at a coordinate, each on a worker thread of its own that fills the
// engine's result container; the normal form of a search text (trimmed,
// British postcodes with one space between their halves, a country marker
// turned into a country index) and the holder of online search replies.
#pragma once
#include <atomic>

#include "Engine/MapRes/IMultiFileLocations.h"
#include "Engine/StringRes/LocationSearchRecord.h"
#include "Platform/DString.h"
#include "Platform/Imaging/Vector.h"
#include "Platform/Text/RegExp.h"
#include "Platform/Thread.h"
#include "Platform/ThreadSync.h"
#include "SearchSys/inc/Common/LinkRecords.h"
#include "SearchSys/inc/Common/PoiRecords.h"
#include "SearchSys/inc/Location/SearchResults.h"
#include "SearchSys/Search/SearchInput.h"
#include "Platform/stl/vector.h"

class AbstractDecoder;
struct AbstractDecodeTarget;
class C3DFile;
class CAlgorithmsBuffer;
class CRoutingEngine;
class IProgress;
class IReader;
class IUIString;

// One keyword of a place search: at most kMaxLength characters.
struct TLocationKeyword {
  enum { kMaxLength = 29, kMaxKeywords = 20 };
  tq7PWString text;
};

// The listener side of the location engine that the keyword search is
// handed; the search keeps it and calls nothing on it.
class ISSearchListener {
 public:
  virtual ~ISSearchListener() {}
};

class CLocationEngine : public tq7PThread, public ISSearchListener {
 public:
  enum { kSectorCutFlag = 0x20, kKindSectorCut = 6, kWholeWordsFlag = 4, kNoStreetSideFlag = 4 };
  enum : uint32 { kCategories = 88, kAllCategories = 0xFFFFFFFFu, kNotGiven = 0x7FFFFFFF };
  enum TKind : uint32 { eKindFullText = 0, eKindAroundPoint = 1, eKindAlongRoute = 2, eKindReverseMatch = 5 };
  enum TCode : uint32 {
    eNoError = 0,
    eErrInvalidSearch = 10,
    eErrAborted = 11,
    eErrInternal = 12,
    eErrNoMemory = 13,
    eErrTimeOut = 14,
    eErrNoTiles = 16,
    eErrNoConnection = 17,
    eStatusFound = 19,
    eStatusLimited = 20,
    eStatusNothing = 21,
    eCodeCount = 22
  };
  enum : uint32 { kPoiMask = 2, kAdminMask = 32, kLimitedResults = 2000, kMaxPoiDistance = 100000 };
  // Type of the soft error record a failed search leaves on its thread.
  enum { kSoftErrorType = 31 };

  // A search: the caller's query and the engine's working copy of it.
  // A search: the caller's input record and the engine's working copy of
  // it (cancel, busy, error and hint are the engine's own). The engine reads
  // type (kind in bits 0-3, a sub-option in bits 4-7, moved into option when
  // the search runs), scenario (kNoStreetSideFlag), query, position (map
  // units; map-local while searching), reservedPair (the keyword search's
  // reference position), lastLinkIndex and startArgument (the route's start
  // link query), datasetLimit (metres), areaBox (optional area around the
  // position), datasetFlags, reverseOptions, options (kWholeWordsFlag,
  // kSectorCutFlag), maxResults, poiCategories (88 bits, read into the
  // category filter) and addressStep (the address step of a keyword search,
  // word for word as a country record's address block).
  struct TRequest : TSearchInput {};

  static CLocationEngine* Create();
  static void Destroy(CLocationEngine* engine);

  CLocationEngine();
  // Waits for a running search (cancelled with code 11) to end.
  ~CLocationEngine() override;
  CLocationEngine(const CLocationEngine&) = delete;
  CLocationEngine& operator=(const CLocationEngine&) = delete;

  // Takes the shared map reader of mapId (unless storageOnly or mapId is
  // all bits) and makes the request, the results and the postcode
  // expression; false when binding fails without a reader or an
  // allocation fails.
  bool Init(IReader* reader, IUIString* strings, uint32 mapId, bool storageOnly);

  // Index 0-87 sets one flag, kAllCategories all of them; else false.
  bool SetCategoryFilter(uint32 index, bool on);
  void SetRoutingObj(CRoutingEngine* routing) { m_pRouting = routing; }
  // Copies the query and starts the search thread; false without a request,
  // while a search runs or when the thread cannot start.
  bool StartSearch(const TRequest& query, IProgress* progress);
  // Cancels with code 11; with wait, blocks until the thread has ended.
  void StopSearch(bool wait);
  bool IsSearching() const { return m_running.load(std::memory_order_acquire) != 0; }
  uint32 GetErrorCode() const { return m_error.load(std::memory_order_acquire); }
  uint32 GetStatusCode(uint32& out) const {
    out = m_status.load(std::memory_order_acquire);
    return out;
  }
  CSearchResults* GetResults() { return &m_results; }
  CSearchResults* GetPOIResults() { return &m_results; }
  void SetErrorCode(uint32 code);
  void ResetResults();
  bool InitBufferData();
  void ReportProgress(int32 percent);
  // The text of a code (the last text for codes beyond the table).
  static const char* GetMessageText(uint32 code);
  // The main-area sizes tried when every allocation fails: the requested
  // size, then requested * (1 - 0.1 i) for i = 0, 1, ... down to the first
  // size at or below max(minimum, aux).
  static tq7std::vector<uint32> MainAreaSizes(uint32 requested, uint32 minimum, uint32 aux);

  const TRequest& GetRequest() const { return m_request; }
  const uint8* GetCategoryFilter() const { return m_categoryFilter; }
  C3DFile* GetMapReader() const { return m_pMapReader; }

  // The display position of a street record (see CSearchResults::ItemPOI).
  bool ComputeLocationInfo(vec3& out, const TLocationData* item, bool, bool plainPosition);
  // The position of a location on its link (link and tile, percent, side)
  // through reader; its stored position with plainPosition or when the
  // tile is not at hand; false when the link cannot be read.
  static bool PlaceOnLink(C3DFile* reader, const TLocationData* item, bool plainPosition, vec3& out);

  // Keywords of the request's text (changed in place); the count.
  bool ParseKeywords(TLocationKeyword* keywords, uint32& count);
  bool MatchKeywords(const tq7PWString& text, const TLocationKeyword* keywords, uint32 count, const TPoiStruct* poi);
  // The test of the search along the route: every keyword at a word start.
  static bool MatchKeywordsAlongRoute(const tq7PWString& text, const TLocationKeyword* keywords, uint32 count);
  // The text of a place: its names, its category and sub-type names.
  bool SetPOIStrings(const TPoiStruct* poi, tq7PWString& text, uint32 tileId);
  // A node's name with its area text (a right-to-left mark after it when
  // the name reads right to left), its further names and its category and
  // sub-type names, appended to text.
  bool SetPOIStrings(const TNodeAllData* node, tq7PWString& text);
  // The names of a category (below 88) and a sub-type (1 to 53) from the UI
  // strings, each on a line of its own; nothing without UI strings.
  void AppendCategoryTexts(uint32 category, uint32 subType, tq7PWString& text);
  // The area text of a link's area; false without an area.
  bool SetLinksStrings(const TLinkAllData* link, tq7PWString& text);

  void NormalizeQueryText(tq7PWString& text);
  void NormalizePostcodes(tq7PWString& text);
  void ExtractCountryMarker(tq7PWString& text);

  static const char* PostcodePattern();

  // One path link of the route as the search along the route reads it,
  // copied from the routing engine when the search starts.
  struct TRouteLink {
    int32 offset = -1;
    int32 tileId = -1;
    int32 coveredLength = 0;  // metres
    int16 waypoint = 32767;   // 32767: none
    uint16 flags = 0;
    uint8 roadClass = 15;
    // The part of the link the route uses, in the link's point order:
    // entry and exit point with the index of the shape point before each;
    // index kNotGiven = to that end of the link, kUnused (entry) = not used.
    vec2i entryPoint{int32(kNotGiven), int32(kNotGiven)}, exitPoint{int32(kNotGiven), int32(kNotGiven)};
    int32 entryIndex = int32(kNotGiven), exitIndex = int32(kNotGiven);
  };
  enum : int32 { kUnused = -0x7FFFFFFF, kNoWaypoint = 32767 };
  // The shape of one link cut to the route, in the main area of the work
  // buffer: points (map-local), the cumulative length at each point but the
  // last, the cut length and the corridor (metres).
  struct TLinkGeometry {
    vec2i* points = nullptr;
    int32* lengths = nullptr;
    int32 count = 0;
    int32 capacity = 0;
    int32 cutLength = 0;
    int32 corridor = 0;
  };
  // The route's links from start to end, as copied at the start of a search.
  const tq7std::vector<TRouteLink>& GetRouteLinks() const { return m_routeLinks; }

  // Cuts g's points to the part of path link pathLink that the route uses
  // (reversed when the route runs against the link); false when the cut
  // would need more points than were read.
  bool ClipLinkToRoute(int32 pathLink, TLinkGeometry& g, bool reverse);
  // Cumulative lengths and cut length of g; the points' box grown by the
  // corridor in the metric plane and held to the map (map-local).
  bool GetLinkCorridor(recti& out, TLinkGeometry& g);
  // Drops pending places that a record of the same place beats, appends
  // the others while there is room and frees them all.
  void MergePendingPOIs(tq7std::vector<TPoiStructLink*>& pending, TPoiStructLink* records, int32& count,
                        int32 capacity);
  // The result record of a place along the route; accepted tells whether
  // the place passes the keywords.
  bool SetResultPoiData(const TPoiStructLink& poi, bool& accepted, TLocationData& out, tq7PWString& text,
                        const TLocationKeyword* keywords, uint32 keywordCount);

  // Online search reply: one chunk fed (null data ends the reply and frees
  // the decoder); false once the reply is malformed. Each chunk is decoded
  // under the results lock, which readers of the results take too.
  bool DecodeOnlineSearchResponse(const uint8* data, uint32 size);
  void ResetOnlineSearchDecoder();
  void AbortOnlineSearch(uint32 status);
  // Empties the result set (the reply's begin step).
  void ClearResults() { m_results.Clear(); }
  tq7PCriticalSection& GetResultsLock() { return m_resultsLock; }

  // The results of the online replies; the engine's own searches fill the
  // same container.
  CSearchResults m_results;
  uint32 m_nStatusCode = 0;
  uint32 m_nHintIndex = 0;

  tq7PRegExp* m_pRegExp = nullptr;
  tq7PWString m_countryCode;
  int32 m_countryIndex = -1;
  TRequest m_request;

  // The application variant code (48: no reserve, no level change).

 protected:
  void Run() override;
  void OnExit() override;

 private:
  // The IReader of the engine's map-database reader: the map information's
  // kind and the multi-file locations; null while the engine has no map.
  IReader* MapReader() const;
  void SetPostcodePattern();
  bool Cancelled() const { return m_cancel.load(std::memory_order_acquire) != 0; }
  void SetError(uint32 code) { m_error.store(code, std::memory_order_release); }
  void SetStatus(uint32 code) { m_status.store(code, std::memory_order_release); }
  // A search failure: the error code (0 keeps the current one) and the
  // thread's soft error record with the failing line and file of the search.
  void FailSearch(uint32 code, int32 line, const wchar* file);
  void WaitForThread();
  bool ResizeFileCaches(uint32 mainBlocks, uint32 auxBlocks);

  bool SearchPOIAroundPoint();
  bool SearchAdminAroundPoint();
  bool GetSearchRect(recti& out);
  void SortPOIsByDistance(TPoiStruct* pois, int32 count, const vec2i& point);
  bool SearchForReverseMatch();
  bool SearchPOIAlongRoute();
  // Copies the route's links for the search along the route (on the
  // caller's thread); the error code of what is missing, 0 when the copy
  // is complete.
  uint32 CopyRouteLinks();
  bool PassesAlongRouteChecks(const TPoiStructLink& poi, int32 corridorMetres) const;


  int32 m_nMaxPoiDistance = kMaxPoiDistance;
  C3DFile* m_pMapReader = nullptr;
  CAlgorithmsBuffer* m_pWorkBuffer = nullptr;
  IProgress* m_pProgress = nullptr;
  uint8 m_categoryFilter[kCategories] = {};
  CRoutingEngine* m_pRouting = nullptr;
  // The route of the search along the route: links m_routeEnd ... m_routeStart
  // (index i of the copy = path link m_routeEnd + i), or the error found.
  tq7std::vector<TRouteLink> m_routeLinks;
  int32 m_routeStart = -1, m_routeEnd = -1;
  uint32 m_routeError = 0;
  uint32 m_nMapId = 0xFFFFFFFFu;
  void* m_pAuxArea = nullptr;
  bool m_bThreadStarted = false;
  // The control words of the running search, shared with the caller.
  std::atomic<uint32> m_cancel{0}, m_running{0}, m_error{0}, m_status{0};

  tq7PCriticalSection m_resultsLock;
  // The searches' working record (candidate slots, locations, entry, marks).
  TLocationSearchRecord m_searchRecord;
  AbstractDecoder* m_pOnlineDecoder = nullptr;
  AbstractDecodeTarget* m_pOnlineTarget = nullptr;
};
