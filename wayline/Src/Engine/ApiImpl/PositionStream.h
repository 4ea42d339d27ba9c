// Position streams: files of recorded position fixes ("ASPS"), read back
// as positions, as a coordinates list and as a track of point segments the
// map's stream path draws; and the position source replaying one in time.
//
// File: a 16-byte header (magic "ASPS", version, record size, record
// interval in milliseconds; little-endian int32s) and records back to back.
// A record: valid (1 byte); longitude and latitude x 1e7, altitude and the
// two accuracies in millimetres, course in thousandths of a degree (int32s;
// 0x7FFFFFFF unknown); method and state (1 byte each); speed in mm/s; the
// source time (int64, milliseconds since 1970, microseconds in version 1);
// satellite count and n (1 byte each); n packed satellite entries.
#pragma once
#include <PositionApi.h>

#include <vector>

#include "Engine/ApiImpl/PositionValues.h"
#include "Engine/MapRes/DrawnPaths.h"
#include "Platform/DString.h"
#include "Platform/Streams/FileStream.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/stl/vector.h"

namespace tq7ApiImpl {

class CPositionStream : public tq7Api::IPositionStream, public IPathPositionStream, public tq7Alloc {
 public:
  enum : int32 {
    kHeaderSize = 16,
    kVersion = 2,
    kRecordSize = 89,
    kInterval = 1000,
    kFixedPart = 41,
    kMaxSatellites = 12,
    kRecordsPerSegment = 100,
    // Larger records are refused when opening (a header would otherwise
    // have the reader allocate whatever it names).
    kMaxRecordSize = 0x10000,
    kScratchSize = 0x8000,
  };
  typedef IPathPositionStream::IListener TPositionStreamListener;

  // The recorded coordinates as a read-only list; nothing is copied into
  // memory, each item is read from the file when asked for.
  class TCoordinatesList : public tq7Api::IList<tq7Api::ICoordinates> {
   public:
    explicit TCoordinatesList(CPositionStream& stream) : m_stream(stream) {}
    int Assign(const tq7Api::IList<tq7Api::ICoordinates>&) override { return -4; }
    int Count() const override { return m_stream.GetCount(); }
    const tq7Api::ICoordinates* GetAt(int index) const override;
    tq7Api::ICoordinates* GetAt(int) override { return nullptr; }
    int CopyAt(tq7Api::ICoordinates& out, int index) override;
    void Clear() override {}
    int Remove(int) override { return -4; }
    int Add(const tq7Api::ICoordinates&) override { return -4; }
    tq7Api::ICoordinates* AddNew() override { return nullptr; }
    int Insert(const tq7Api::ICoordinates&, int) override { return -4; }
    void Release() override {}

   private:
    CPositionStream& m_stream;
  };

  CPositionStream();
  ~CPositionStream() override;
  CPositionStream(const CPositionStream&) = delete;
  CPositionStream& operator=(const CPositionStream&) = delete;

  int Write(const tq7Api::IPosition& position) override;
  int GetCount() override { return m_count; }
  int GetCount() const { return m_count; }
  const tq7Api::IPosition* GetPosition(int index) override;
  void Release() override { delete this; }

  // Opens the file at path, or creates it: 0, or the error code.
  int32 Open(const wchar* path);
  // The first record with a fix and its index; null (index count - 1) when
  // there is none.
  const tq7Api::IPosition* FindFirstValid(int32& index);
  // The last record whose source time lies before clock (microseconds),
  // moving index to it; at the end of the recording the last record with
  // atEnd set.
  const tq7Api::IPosition* Advance(int32& index, int64 clock, bool& atEnd);
  int32 EnableTrack();
  int32 GetSegmentCount() const { return m_count == 0 ? 0 : (m_count - 1) / kRecordsPerSegment + 1; }
  // The map points (degrees x 100000) of segment k read from the file
  // (points already in out are kept); endpointsOnly: its first and last.
  bool GetSegment(int32 k, std::vector<vec2i>& out, bool endpointsOnly);
  bool AddListener(TPositionStreamListener* listener) override;
  void RemoveListener(TPositionStreamListener* listener) override;
  TCoordinatesList& GetCoordinatesList() { return m_coordinates; }

  // The stream as the map's stream paths read it.
  int32 Index() override { return EnableTrack(); }
  int32 GetChunkCount() override { return m_trackOn ? int32(m_track.size()) : 0; }
  const recti* GetChunkRect(int32 chunk) override;
  bool ReadChunk(int32 chunk, bool simplified, std::vector<vec2i>& out) override {
    return GetSegment(chunk, out, simplified);
  }

  int32 GetVersion() const { return m_version; }
  int32 GetRecordSize() const { return m_recordSize; }
  uint32 GetInterval() const { return m_interval; }
  const std::vector<std::vector<vec2i>>& GetTrack() const { return m_track; }

 private:
  struct TCacheSlot {
    TPositionImpl* position = nullptr;
    int32 index = -1;
    bool full = false;
  };
  int32 OpenFailed(const wchar* path, int32 step, int32 category);
  // Reads record index into the cache: the current slot afterwards. Null
  // when it cannot be read.
  TPositionImpl* Read(int32 index, bool coordinatesOnly);
  bool ReadRecordBytes(int32 index);
  void Parse(TPositionImpl& p, bool coordinatesOnly) const;
  void AddTrackPoint(int32 lon7, int32 lat7, int32 countBefore);

  tq7PBinFile m_file;
  bool m_open = false;
  std::vector<uint8> m_record;
  int32 m_version = kVersion;
  int32 m_recordSize = kRecordSize;
  uint32 m_interval = kInterval;
  int32 m_count = 0;
  int64 m_end = kHeaderSize;
  // The last record is shorter than a record (a torn write): the next write
  // replaces it.
  bool m_tornLast = false;
  int64 m_lastSourceMs = 0;
  bool m_wroteSinceOpen = false;
  TCacheSlot m_slots[2];
  int32 m_current = 0;
  bool m_trackOn = false;
  std::vector<std::vector<vec2i>> m_track;
  std::vector<recti> m_trackRects;
  tq7std::vector<TPositionStreamListener*> m_listeners;
  TCoordinatesList m_coordinates;
};

// Replays a position stream: the clock runs with the wall clock times the
// speed factor while the source is polled.
class CPositionSourceStream : public tq7Api::IPositionSourceStream, public tq7Alloc {
 public:
  enum : int32 { kPlaying = 0, kPaused = 1, kStopped = 2, kMaxSpeedFactor = 15 };
  explicit CPositionSourceStream(CPositionStream* stream) : m_pStream(stream) {}
  int32 GetUpdateInterval() override { return m_pStream ? int32(m_pStream->GetInterval()) : 0; }
  const tq7Api::IPosition* GetPosition() override;
  // No last known position, no extensions, always available; the sensor
  // system's listener is not needed: a replay never changes availability.
  TStatus GetStatus() override { return m_index < 0 ? EOutOfService : EAvailable; }
  void SetListener(tq7Api::IAvailabilityListener*) override {}
  bool StartUpdates() override { return true; }
  void StopUpdates() override {}
  void Release() override { delete this; }
  int Start(IListener* listener) override;
  int Pause() override;
  int32 GetMaxSpeedFactor() override { return kMaxSpeedFactor; }
  int32 GetSpeedFactor() override { return m_speedFactor; }
  int SetSpeedFactor(int32 factor) override;
  int Stop() override;

  int32 GetState() const { return m_state; }
  int32 GetIndex() const { return m_index; }
  int64 GetClock() const { return m_clock; }

 private:
  CPositionStream* m_pStream;
  int64 m_lastTick = 0;
  int64 m_clock = 0;  // recorded time, microseconds
  int32 m_index = -1;
  int32 m_speedFactor = 1;
  int32 m_state = kStopped;
  IListener* m_pListener = nullptr;
  const tq7Api::IPosition* m_pLast = nullptr;
};

}  // namespace tq7ApiImpl
