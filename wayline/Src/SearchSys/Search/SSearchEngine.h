// The offline keyword search over the installed map files: one
// CSSearchEngine per search, run by the location engine on its worker
// thread, with its companions: the query model (what the request asks), the
// keyword tokens (the words and their ranges in each map's keyword index),
// the search maps (target map files, index and location records), the
// index searcher (the walk of one map's keyword index) and the result set
// (candidate table, priority queues, hand-over to the caller's list).
#pragma once
#include <atomic>

#include "Platform/DString.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Types.h"
#include "Platform/stl/vector.h"
#include "SearchSys/inc/Location/LocationEngine.h"
#include "SearchSys/inc/Location/SearchResults.h"

class C3DFile;
class CAlgorithmsBuffer;
class IProgress;
class CSSearchMaps;
class CSKeywordTokens;
class CSSearchResults;

class CSSearchEngine : public tq7Alloc {
 public:
  enum : uint32 {
    eErrRead = 1,
    eErrInvalid = 10,
    eErrCancelled = 11,
    eErrData = 12,
    eErrNoRoom = 13,
    eHintFound = 19,
    eHintLimited = 20,
    eHintNothing = 21
  };
  enum : uint8 { eKindNone = 0, eKindFreeText = 1, eKindAddress = 2 };
  enum : uint32 { kDataBufferSize = 103424, kDataBufferMinimum = 10240, kLocationBufferExtra = 48000 };

  // The request is the location engine's: the search input with, behind it,
  // the cancel flag that another thread may set.
  CSSearchEngine(C3DFile* reader, CLocationEngine::TRequest* request, const std::atomic<uint32>* cancel,
                 CSearchResults* callerResults, CAlgorithmsBuffer* buffers, IProgress* progress,
                 ISSearchListener* listener);
  virtual ~CSSearchEngine();
  CSSearchEngine(const CSSearchEngine&) = delete;
  CSSearchEngine& operator=(const CSSearchEngine&) = delete;

  // True: the keyword engine handled the request (error tells whether it
  // failed); false: no keyword search, the caller runs its own searches.
  bool Execute();
  uint32 GetError() const { return error; }
  uint32 GetHint() const { return hint; }

  // The request's cancel flag.
  bool Cancelled() const { return m_cancel && m_cancel->load(std::memory_order_acquire) != 0; }
  // Sets error 11 when the flag is set; true when cancelled.
  bool CheckCancel() {
    if (!Cancelled()) return false;
    error = eErrCancelled;
    return true;
  }

  C3DFile* reader;
  CLocationEngine::TRequest* request;  // the country look-up writes its address words
  ISSearchListener* listener;  // not used by the search
  CAlgorithmsBuffer* buffers;
  CSKeywordTokens* tokens = nullptr;
  CSSearchMaps* maps = nullptr;
  CSSearchResults* results = nullptr;
  CSearchResults* callerResults;
  IProgress* progress;
  uint32 error = 0;
  uint32 hint = eHintFound;
  // the analysed query (written by the query model only)
  tq7PWString query;
  int32 referenceX = 0, referenceY = 0;
  int32 locationMap = -1;
  int32 country = -1;
  uint32 place = 0;
  uint16 resultLimit = 0;
  uint16 scope = 0;
  uint8 kind = eKindNone;
  uint8 placeKind = 0;
  uint8 resultMode = 0;
  uint8 maxGroup = 0;
  const uint8* categoryFilter = nullptr;
  uint8 countryGiven = 0;
  uint8 exact = 0;

  // Data buffer sizes tried when the wanted size cannot be had: the wanted
  // size, then wanted * (1 - 0.1 i) for i = 0, 1, ... while above minimum.
  static tq7std::vector<uint32> DataBufferSizes(uint32 wanted, uint32 minimum);

 private:
  bool Init();
  bool InitBuffers();
  bool ProcessMaps();
  bool Process(int32 map);
  void ReleaseBuffers();
  const std::atomic<uint32>* m_cancel;
};

// Reads the request into the engine's analysed query.
class CSSearchModel : public tq7Alloc {
 public:
  explicit CSSearchModel(CSSearchEngine* engine) : m_pEngine(engine) {}
  virtual ~CSSearchModel() {}
  bool Analyze();
  bool AnalyzeFTSearch();
  bool AnalyzeAddressSearch();
  // Looks the request's country value up in the map's country records and
  // takes the record's names and address block; false (error 10) when no
  // record has that code.
  bool AdminFromIso();

 private:
  CSSearchEngine* m_pEngine;
};

// One keyword in one map: {first record << 1 | exact key found, last record, bytes}.
struct TKeywordRange {
  uint32 first = 0;
  uint32 last = 0;
  uint32 bytes = 0;
};

struct TKeywordToken {
  enum : uint16 {
    kWord = 0x0001,
    kNumeric = 0x0002,
    kRangeMember = 0x0004,
    kCjk = 0x0010,
    kCategory1 = 0x0020,
    kCategory2 = 0x0040,
    kIndexCode = 0x0100,
    kCrossing = 0x0200,
    kCountry = 0x0400
  };
  enum : uint8 { kMatchExact = 1, kMatchFullOnly = 2, kMatchPartOnly = 4, kMatchRequired = 8 };
  tq7PWString text;
  uint64 mask = 0;
  uint32 hits = 0;
  uint16 flags = 0;
  uint8 link = 255;
  uint8 rank = 0;
  uint8 position = 0;
  uint8 number = 0;
  uint8 match = 0;
  int32 row = -1;  // the token's row of its range table
};

class CSKeywordTokens : public tq7Alloc {
 public:
  enum { kMaxMain = 30, kMaxAux = 30, kMaxAuxDetected = 32, kMaxKey = 12, kWorkChars = 512 };
  enum : wchar { kSeparatorMark = 7, kJoinMark = 8 };
  enum { eGroupsPlaces = 0, eGroup4 = 1, eGroupsStreets = 2, eGroupsPois = 3 };

  explicit CSKeywordTokens(CSSearchEngine* engine) : m_pEngine(engine) {}
  virtual ~CSKeywordTokens() {}
  bool Init();
  bool FillRanges(int32 map);
  bool Process();
  bool PrepareForMap(bool& search);

  // Replaces separators by mark 7 and '-' by mark 8, in place.
  static void MarkSeparators(tq7PWString& text);

  uint32 MainCount() const { return m_mainCount; }
  uint32 AuxCount() const { return m_auxCount; }
  // The main tokens in their order for the current map (PrepareForMap).
  TKeywordToken& Main(uint32 i) { return m_main[m_order[i]]; }
  TKeywordToken& Aux(uint32 i) { return m_aux[i]; }
  const TKeywordRange& MainRange(const TKeywordToken& t, int32 map) const;
  const TKeywordRange& AuxRange(const TKeywordToken& t, int32 map) const;

  uint8 minimalHits[4] = {0, 0, 0, 0};
  uint8 overallMinimal = 0;
  uint8 maximalHits[4] = {0, 0, 0, 0};
  uint8 overallMaximal = 0;
  uint8 tokensWithHits = 0;
  uint64 requiredMask = 0, optionalMask = 0, streetMask = 0;
  uint8 numericCount = 0, wordCount = 0;
  uint8 cjkPositions = 0;
  uint8 zipSeen = 0;
  tq7PWString tokenText;
  char scriptCode[5] = {'Z', 'y', 'y', 'y', 0};

 private:
  void Tokenize(tq7PWString& text);
  void AddToken(tq7PWString& word, bool joined, bool cjk);
  // A word with ideographs: each ideograph a token of its own, with its run
  // and its position in the run; the other characters in pieces between.
  void SplitCjk(const tq7PWString& word);
  void AddCjkPiece(const tq7PWString& piece, uint8 run, uint8 position);
  // A numeric-shaped token becomes a house number; false for other shapes.
  static bool MakeNumeric(TKeywordToken& t);
  bool PostcodeCheck(const tq7PWString& word);
  void AddAuxTokens(tq7PWString& text, uint16 kind);
  void AddCodeToken();
  void AddCountryToken(const tq7PWString& code, bool mainList, uint32 target);
  // The countries of the map whose names the typed words (4 characters at
  // least) begin, as auxiliary tokens of their codes.
  void DetectCountries();
  // The point-of-interest categories whose names the typed words begin, as
  // auxiliary tokens of their codes.
  void DetectCategories();
  // Keeps the best-ranked auxiliary tokens of each kind, numbers them and
  // appends each to the link chains of the main tokens it stands for.
  void LinkAuxTokens();
  bool SearchRange(const TKeywordToken& t, const tq7PWString& key, TKeywordRange& out, bool storeExact);

  CSSearchEngine* m_pEngine;
  TKeywordToken m_main[kMaxMain + 2];
  uint8 m_order[kMaxMain + 2] = {};
  TKeywordToken m_aux[kMaxAuxDetected];
  uint32 m_mainCount = 0, m_auxCount = 0;
  tq7std::vector<TKeywordRange> m_mainRanges, m_auxRanges;
  uint32 m_maps = 0;
  uint8 m_firstToken = 1;
  uint8 m_runs = 0;  // runs of ideographs met
  uint8 m_pending[3] = {0, 0, 0};  // pairs opened by classes 4, 6 and 8
};

// One target map file.
struct TSearchMapRecord {
  uint32 file = 0;
  uint32 mapId = 0xFFFFFFFFu;
  uint32 distance = 0;
  uint8 hits = 0;
  uint8 wordHits = 0;
  tq7PWString keywords;
};

class CSSearchMaps : public tq7Alloc {
 public:
  enum { kMaxLabel = 575, kMaxPrefixed = 511, kNodeRecordMax = 31, kMaxNumbersASide = 100000 };
  enum : uint8 { kOptNames = 0x02, kOptAddress = 0x04, kOptArea = 0x10, kOptHouseNumbers = 0x20, kOptCrossings = 0x40 };

  explicit CSSearchMaps(CSSearchEngine* engine) : m_pEngine(engine) {}
  virtual ~CSSearchMaps() {}
  bool CollectFiles();
  bool SelectMap(int32 map);
  // The record's entry list: its offset in the key block, its length and
  // whether its key is an address-step code; false (error 12) when the
  // index is damaged: offsets must ascend and stay inside the key block.
  bool ReadBaseIndexRecord(uint32 record, uint32& offset, uint32& length, uint32& keyLength, bool& codeKey);
  // min(length, data buffer) bytes of the key block at offset into data.
  bool ReadMainIndex(uint32 offset, uint32 length, uint8*& data, uint32& read);
  bool ReadLocation(uint32 number, TLocationData& location, uint8 options);
  // Hands the numbers of both sides of a link's address record (those that
  // begin with the typed house number) to the result set.
  void ListHouseNumbers(const TLocAddressRecord& address, uint32 record, uint32 tile);
  // The streets that cross the street of link (record, tile) named
  // streetName: a walk over the street's links; each other named link met at
  // one of its junctions whose words the typed crossing words begin is
  // handed to the result set, placed at the junction. False on a read
  // failure (error 12) or when cancelled (error 11).
  bool CheckLinkCrossings(uint32 record, uint32 tile, const tq7PWString& streetName);
  // The display position of a location on its link: the point at its
  // percent of the link's shape, moved to its side of the street by half
  // the street's width; its stored position when asked for, or when its
  // tile holds no links. False (logged, error 12) when the link cannot be
  // read.
  bool ComputeLocationInfo(vec3& point, const TLocationData& location, bool, bool useStoredPosition);
  // The link (record, tile) with its name as a location: its tile, its
  // record and its name as the label; false (error 12) when unreadable.
  bool ReadCrossedLink(uint32 record, uint32 tile, TLocationData& location);
  // The name of a link's names (its first part that is no road number)
  // appended to label, cleaned as a street name.
  static void AppendLinkName(const tq7PWString& names, tq7PWString& label);
  // A street name without a leading list of comma-separated numbers.
  static void CleanStreetName(tq7PWString& name);
  // Whether every typed crossing word begins a word of the name.
  bool MatchCrossingTokens(const tq7PWString& name) const;

  uint32 Count() const { return m_targets.size(); }
  TSearchMapRecord& Target(uint32 i) { return m_targets[i]; }
  int32 Current() const { return m_current; }
  // The group (1-9) of a location number in the current map.
  uint8 GroupOf(uint32 number) const;
  uint32 ReferenceCell() const { return m_referenceCell; }
  uint32 KeyCount() const { return m_keyCount; }
  // The distance value of a cell code from the reference cell.
  static uint32 CellDistance(uint32 cell, uint32 reference);
  // The cell code of (dx, dy) cells.
  static uint32 Interleave(int32 dx, int32 dy);

 private:
  bool ReadLocationStreet(const uint8* data, uint32 size, TLocationData& location, uint8 options);
  bool ReadLocationNode(const uint8* data, uint32 size, uint8 type, TLocationData& location, uint8 options);
  // An address-point record (after its first byte): its first address node,
  // and with options 0x04 or 0x20 the further ones until one places the
  // typed house number. work: room for the nodes' data.
  bool ReadLocationAddress(const uint8* data, uint32 size, uint8* work, uint32 room, TLocationData& location,
                           uint8 options);
  // One address node at offset in a tile's node data: its position, street
  // names and house numbers (placed, or handed to the result set).
  bool ReadAddressNode(uint32 tile, uint32 offset, uint8* work, uint32 room, TLocationData& location, uint8 options);
  // The first numeric keyword that fits a side of a link's address record:
  // the side (1 or 2) and the number.
  bool PlaceHouseNumber(const TLocAddressRecord& address, uint32& side, uint32& value);

  // Appends " " and the one-line names of the administrative areas of a
  // street's link (record, tile index) to the label, when it has any; false
  // (error 12) when the link cannot be read.
  bool AppendAdminNames(uint32 record, uint32 tileIndex, tq7PWString& label);
  // appends " [a; b; ISO]", the names of an area record of the tile's string tile (nothing when it has none)
  void AppendAreaNames(uint32 area, uint32 tile, tq7PWString& label);
  // The node block of a tile: its base and size; false (logged, error 12)
  // when the tile is missing.
  bool NodeBlockOf(uint32 tile, uint32& base, uint32& size);
  // Reads a street's link (record, tile) with the parts asked for; false
  // (logged, error 12) when it cannot be read.
  bool ReadStreetLink(uint32 record, uint32 tile, uint32 what, TLinkAllData& link, TLocAddressRecord& address);
  // Appends the name at a location-string offset to the label: the name
  // variant that the query's keywords match (the plain name otherwise).
  // With a location its first name's matched variant is kept in its
  // distance field (below 2: none) and its later names are read in it.
  void ReadLinkNames(uint32 offset, tq7PWString& label, TLocationData* location = nullptr);
  // The name at a string offset (tile, or kNone for the location strings)
  // as ReadLinkNames reads it.
  const wchar* ReadNameVariant(uint32 offset, uint32 tile, TLocationData* location);
  // The "tile or area" value of a location read with area data: the step's
  // country index with its map id above it.
  int32 AreaCode() const;
  // The keyword list of the current map (null without one).
  const wchar* CurrentKeywords() const;
  // The label becomes the location's: a right-to-left label ends with the
  // right-to-left mark, and it is cut to the label's length.
  void SetLocationLabel(TLocationData& location, tq7PWString& label);

  CSSearchEngine* m_pEngine;
  tq7std::vector<TSearchMapRecord> m_targets;
  int32 m_current = -1;
  uint32 m_bounds[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  uint32 m_referenceCell = 0;
  uint32 m_keyCount = 0;
  bool m_houseNumbersRefused = false;  // the result set took no more of an address record's numbers
  uint32 m_keyBlockSize = 0;
  uint32 m_cellSize = 0;
  tq7PWString m_label;
};

class CSIndexSearcher {
 public:
  explicit CSIndexSearcher(CSSearchEngine* engine) : m_pEngine(engine) {}
  bool Search(bool& again);
  bool SearchCrossings(uint16 keyword);

  // The running state of one key record's entry list.
  struct TDecodeState {
    uint32 x = 0, cell = 0;
    int32 previousGroup = -1;
    bool stopped = false;
  };

 private:
  // Confirms the candidates with the keywords 1 .. withHits - 1.
  bool ConfirmAll(uint32 withHits);

  CSSearchEngine* m_pEngine;
};

class CSSearchResults : public tq7Alloc {
 public:
  enum : uint32 { kEmpty = 0xFFFFFFFFu, kNominalFreeText = 200000, kNominalRegions = 50000 };
  // The types of a crossing search's locations: the street, its crossings.
  enum : uint8 { kTypeStreetOfCrossings = 17, kTypeCrossing = 18 };
  enum : uint8 {
    eClassPlace10 = 10,
    eClassPlace15 = 15,
    eClassPlace20 = 20,
    eClassPlace30 = 30,
    eClassStreetNumber = 40,
    eClassGroup4 = 50,
    eClassStreet = 60,
    eClassGroup8 = 70,
    eClassGroup9 = 80,
    eClassKept = 100,
    eClassPartial = 110,
    eClassRemoved = 120
  };
  struct TBucket {
    uint32 location;
    uint32 score;
    uint32 distance;
    uint8 exactFirst;
    uint64 mask;
  };
  struct TQueueEntry {
    uint16 map;
    uint32 location;
    uint64 mask;
    uint32 primary;
    uint32 secondary;
  };
  struct TQueue {
    TQueueEntry* entries = nullptr;
    uint16 capacity = 0;
    uint16 count = 0;
    uint32 lowestPrimary = 0xFFFFFFFFu;
    uint32 highestSecondary = 0;
  };

  // A crossing street of the street searched, kept until the street's
  // locations are made.
  struct TCrossingName {
    enum { kNameUnits = 512 };  // 511 and the terminator
    wchar name[kNameUnits];
    uint32 link, distance, tile;
    int32 x, y;
  };

  // A house number of a street, kept until the street's locations are made.
  struct THouseNumber {
    enum { kLabelUnits = 20 };  // 19 and the terminator
    wchar label[kLabelUnits];
    uint8 side, percent;
    uint32 link, tile, key;
  };

  explicit CSSearchResults(CSSearchEngine* engine) : m_pEngine(engine) {}
  virtual ~CSSearchResults() {}

  // Sizes of the queues and the table; the block from the work buffer.
  // False when the block cannot be had (the caller falls back).
  bool Init();
  bool InsertLsd(uint32 location, uint32 distance, uint8 fullFlag, uint8 group, uint8 category, uint8 position,
                 uint64 tokenMask, bool exactFirst);
  uint32 ConfirmCandidate(uint32 location, uint8 fullFlag, uint8 group, uint8 category, uint8 position,
                          uint64 tokenMask, uint32 ordinal, bool exactFirst);
  uint32 GetCandidateCount() const { return m_entries; }
  bool IsCandidateTableFull() const { return m_entries >= m_maxEntries; }
  bool IsQueueFull(uint16 count) const { return m_pEngine->kind == CSSearchEngine::eKindAddress && count >= m_queues[0].capacity; }
  bool FlushCandidates();
  bool FillLocations(CSearchResults* out);
  bool FillAddressLocations(CSearchResults* out);
  // Keeps the house numbers of the smallest keys: false when the records are
  // full and key is not below the largest kept.
  bool AddHouseNumber(const wchar* label, uint8 side, uint8 percent, uint32 link, uint32 tile, uint32 key);
  // A house number with a position of its own (side and percent 0).
  bool AddHouseNumberShort(const wchar* label, uint32 x, uint32 y, uint32 key) {
    return AddHouseNumber(label, 0, 0, x, y, key);
  }
  uint32 HouseNumberCount() const { return m_houseCount; }
  // Records a crossing street's name once (an empty one is ignored): false
  // when the records are full.
  bool AddCrossingName(const TLocationData& street);
  uint32 CrossingCount() const { return m_crossingCount; }
  const TCrossingName& Crossing(uint32 i) const { return m_crossings[i]; }
  // The links met by the crossing walk, in the candidate table: false when
  // the link is known already or the table is full.
  bool RememberLink(uint64 linkId);
  void ForgetLinks();
  const THouseNumber& HouseNumber(uint32 i) const { return m_houses[i]; }
  bool FilterResults(CSearchResults* out, uint16 duplicatesRemoved);
  // The map's countries as locations of type 16: all of them, or those whose
  // name (with countryGiven, whose alpha-3 code) the keywords match; sorted.
  bool FillCountries(CSearchResults* out, bool countryGiven);
  // Exact: the name is the first keyword; else every keyword begins a word of
  // the name (a CJK keyword may stand anywhere).
  bool MatchCountryName(const tq7PWString& name, bool exact);
  bool HasLocations() const;
  const TQueue& Queue(uint32 i) const { return m_queues[i]; }
  uint32 QueueCount() const { return m_queueCount; }
  bool Limited() const { return m_limited != 0; }
  bool Dropped() const { return m_dropped != 0; }

  uint8 leadingPosition = 0;

  // Queue capacity for a result limit: 2 R up to 29, else 1.25 R, at most 65,535.
  static uint16 QueueSize(uint32 limit);
  // Entries at most (70 % of nominal) and buckets (the smallest prime not
  // below entries / 0.8).
  static void TableSize(uint32 nominal, uint32& entries, uint32& buckets);
  // The list's order for a search kind and scope.
  static void Sort(CSearchResults* out, uint8 kind, uint16 scope);

 private:
  TBucket* Find(uint32 location, bool insert);
  // One bit per bucket, set while the bucket holds a location or a link: a
  // bucket whose bit is clear is empty, so emptying the table clears the
  // bits alone and a flush visits the taken buckets alone.
  uint32 TakenWords() const { return (m_bucketCount + 63) / 64; }
  bool Taken(uint32 bucket) const { return (m_taken[bucket / 64] >> (bucket % 64)) & 1; }
  void Take(uint32 bucket) { m_taken[bucket / 64] |= uint64(1) << (bucket % 64); }
  void EmptyTaken();
  bool InsertQueue(uint32 queue, const TQueueEntry& e);
  int32 QueueOfGroup(uint8 group) const;

  CSSearchEngine* m_pEngine;
  TQueue m_queues[6];
  uint8 m_queueCount = 0;
  TBucket* m_buckets = nullptr;
  uint64* m_positionMasks = nullptr;
  uint64* m_taken = nullptr;
  TCrossingName* m_crossings = nullptr;
  uint16 m_crossingCapacity = 0, m_crossingCount = 0;
  THouseNumber* m_houses = nullptr;
  uint16 m_houseCapacity = 0, m_houseCount = 0;
  uint32 m_largestKey = 0;
  uint32 m_entries = 0, m_maxEntries = 0, m_bucketCount = 0, m_nominal = 0;
  uint16 m_counters[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
  int16 m_threshold40 = -1, m_threshold60 = -1;
  uint16 m_results = 0;
  uint8 m_dropped = 0, m_limited = 0;
};
