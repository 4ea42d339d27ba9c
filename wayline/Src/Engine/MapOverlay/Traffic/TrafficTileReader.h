// The payload of a stored traffic tile record: its events and flows
// sections read record by record, the links of detailed records grouped by
// road class, the points of overview records; what the records say goes to
// a sink (the traffic manager, which makes items and icons of it).
#pragma once
#include "Platform/Imaging/Vector.h"
#include "Platform/TQ7Types.h"
#include "Platform/stl/vector.h"

// A link of a decoded record: its id (the running sum of the deltas) and its
// direction byte (1 along the digitisation, 0 against it).
struct TTrafficDecodedLink {
  int32 id;
  uint8 direction;
};

// One event or flow as read.
struct TTrafficRecordInfo {
  uint32 id = 0;
  uint8 flags = 0;
  uint8 type = 0;
  uint16 code = 0;
  bool hasIcon = false;
  bool hasPosition = false;  // a point given by dx, dy from the tile's corner
  vec2i position;            // the corner plus dx, dy
  uint32 valueA = 0;
  uint16 valueB = 0;
  uint8 percentage = 100;
  uint8 speedClass = 4;
  uint8 roadClass = 0;  // overview records
  bool side = false;
};

class ITrafficTileSink {
 public:
  virtual ~ITrafficTileSink() {}
  // A detailed record's run of links of one road class (first: its first
  // run); kind 0 flow, 1 event. False fails the tile.
  virtual bool OnLinkGroup(const TTrafficRecordInfo& record, int32 kind, const TTrafficDecodedLink* links,
                           uint32 count, uint8 roadClass, uint32 linkBase, bool first) = 0;
  // An overview record's polyline (map units).
  virtual bool OnPolyline(const TTrafficRecordInfo& record, int32 kind, const vec2i* points, uint32 count) = 0;
  // A point event's icon at record.position.
  virtual bool OnPointIcon(const TTrafficRecordInfo& record) = 0;
};

class CTrafficTileReader {
 public:
  // The largest link and point counts a record may carry (a uint16).
  enum : uint32 { kMaxRecordEntries = 0xFFFF };
  // What the sections hold.
  struct TSections {
    bool hasEvents = false, hasFlows = false;
    uint32 eventsValue = 0, flowsValue = 0;
    uint32 eventCount = 0, flowCount = 0;
  };

  CTrafficTileReader();
  // Reads a payload: the detailed layout (links) or the overview one
  // (points), positions from the tile rectangle's x0 and y0. False when a
  // record cannot be read whole or the sink refused one. Fuzzed.
  bool Read(const uint8* data, uint32 size, bool detailed, const recti& tileRect, ITrafficTileSink& sink,
            TSections& sections);

  // Percentage and speed class of a detailed record's speeds.
  static uint8 Percentage(uint8 reference, uint8 current);
  static uint8 SpeedClass(uint32 percentage);

  // One section's link base and records, read from pos (just after the
  // section's count) up to end; pos moves past what was read. False as for
  // Read.
  bool ReadEventRecords(const uint8*& pos, const uint8* end, uint32 count, bool detailed, const recti& tileRect,
                        ITrafficTileSink& sink) {
    return ReadRecords(true, pos, end, count, detailed, tileRect, sink);
  }
  bool ReadFlowRecords(const uint8*& pos, const uint8* end, uint32 count, bool detailed, const recti& tileRect,
                       ITrafficTileSink& sink) {
    return ReadRecords(false, pos, end, count, detailed, tileRect, sink);
  }

 private:
  struct TInput;
  bool ReadRecords(bool events, const uint8*& pos, const uint8* end, uint32 count, bool detailed,
                   const recti& tileRect, ITrafficTileSink& sink);
  bool ReadEvents(TInput& in, uint32 count, bool detailed, const recti& rect, ITrafficTileSink& sink);
  bool ReadFlows(TInput& in, uint32 count, bool detailed, const recti& rect, ITrafficTileSink& sink);
  bool ReadLinks(TInput& in, uint32 count, const TTrafficRecordInfo& record, int32 kind, uint32 linkBase,
                 ITrafficTileSink& sink);
  bool ReadPoints(TInput& in, uint32 count, bool small, const recti& rect);

  // Reused by every record: no allocation per record once grown.
  tq7std::vector<TTrafficDecodedLink> m_links;
  tq7std::vector<vec2i> m_points;
};
