// The demonstration position source of the common UI: a worker thread that
// replays a recorded drive from the application's data root, either a text
// log ("gpsdemo.txt", TAB-separated records) or an NMEA log ("gpsdemo.nmea"),
// one fix per second of the engine clock, at most two fixes ahead of the
// consumer. Both logs loop.
//
// The sensor system reads it through its position-source interface; the
// last-known-position text the host keeps between runs is formatted and read
// here as well.
#pragma once
#include <PositionApi.h>

#include "Engine/ApiImpl/PositionValues.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiNmea.h"
#include "Platform/DString.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/Thread.h"
#include "Platform/ThreadSync.h"
#include "Platform/stl/vector.h"

namespace tq7CommonUi {

// One fix of the replay.
struct TGpsLogFix {
  double latitude = 0.0, longitude = 0.0, altitude = 0.0;  // degrees, metres
  int64 receptionTime = 0;                                 // milliseconds since 1970
  int64 fixTime = 0;                                       // milliseconds since 1970
  float speed = 0.0f;                                      // metres per second
  bool hasSpeed = false;
  float course = 0.0f;  // degrees
  bool hasCourse = false;
  int32 fixQuality = 0;
  int32 fixValid = 0;  // non-zero when valid
  float accuracy = 0.0f, secondAccuracy = 0.0f;
};

// One record of the text log, its 16 values in file order (the gap is the
// next record's time stamp minus this one's, -1 for the last).
struct TGpsTextRecord {
  float kind = 0, extra1 = 0, timeStamp = 0, gap = 0, accuracy = 0, latitude = 0, longitude = 0,
        secondAccuracy = 0, altitude = 0, course = 0, speed = 0;
  float extra[5] = {0, 0, 0, 0, 0};
};

// The text log: lines of 15 or 8 TAB-separated numbers.
class CGpsTextLog : public tq7Alloc {
 public:
  enum { kLongestLine = 255 };
  explicit CGpsTextLog(const char* path) : m_path(path) {}
  // False when the file cannot be opened or a line has another field count
  // or does not scan (then no record is kept); true also without records.
  bool Load();
  // The next record into the fix (the log loops); the file is read again
  // when there are no records. nowMs: the reception and fix time.
  void Advance(int64 nowMs);
  const TGpsLogFix& GetFix() const { return m_fix; }
  uint32 GetCount() const { return m_records.size(); }
  const TGpsTextRecord& GetRecord(uint32 i) const { return m_records[i]; }

 private:
  tq7std::vector<TGpsTextRecord> m_records;
  uint32 m_next = 0;
  tq7PAString m_path;
  TGpsLogFix m_fix;
};

// The NMEA log: the whole file in memory with a terminating zero, read from
// a cursor that starts again at the end.
class CGpsNmeaLog : public tq7Alloc {
 public:
  // A day's log at six sentences a second is about 36 MB; a larger file is
  // not replayed.
  enum : uint32 { kLargestLog = 256u * 1024u * 1024u };
  explicit CGpsNmeaLog(const char* path);
  ~CGpsNmeaLog();
  CGpsNmeaLog(const CGpsNmeaLog&) = delete;
  CGpsNmeaLog& operator=(const CGpsNmeaLog&) = delete;
  bool HasData() const { return m_size != 0; }
  // One byte at the cursor (the log loops); false without data.
  bool ReadByte(char& out);

 private:
  char* m_data = nullptr;
  uint32 m_size = 0;
  uint32 m_cursor = 0;
};

class CommonUiGPSLogSource : public tq7Api::IPositionSource, public tq7PThread {
 public:
  enum : int32 { kRunning = 0, kStopped = 2 };
  enum : int32 { kUpdateIntervalMs = 1000, kReadBuffer = 1024 };
  // folder: the data root with its trailing separator. Looks for the text
  // log, then the NMEA log; without either the source has no reader and its
  // thread is not started (the caller destroys it).
  explicit CommonUiGPSLogSource(const char* folder);
  ~CommonUiGPSLogSource() override;

  bool HasReader() const { return m_pText != nullptr || m_pNmea != nullptr; }
  bool IsTextLog() const { return m_textMode; }
  // Lets the thread (started suspended) begin reading.
  void ResumeReplay() {
    if (HasThread()) Resume();
  }
  // Sets the stop request and ends the thread (waits at most 5 s).
  void StopReplay();

  // The replay's position operations.
  int32 GetUpdateInterval() override { return kUpdateIntervalMs; }
  // The fix to deliver now: a new one once a second (engine clock), the
  // same one in between; the replay thread is woken to read ahead.
  TGpsLogFix TakeNextFix();
  TStatus GetStatus() override { return m_state.load(); }
  bool Enable() {
    m_state = kRunning;
    return true;
  }
  void Disable() { m_state = kStopped; }

  // The sensor system's side: the next fix as a position while running,
  // the last one delivered, start and stop.
  const tq7Api::IPosition* GetPosition() override;
  // The last known position is the position service's (the one that owns
  // the replay): null without one.
  const tq7Api::IPosition* GetLastKnownPosition() override {
    return m_pLastKnownOwner ? m_pLastKnownOwner->GetLastKnownPosition() : nullptr;
  }
  void SetLastKnownOwner(tq7Api::IPositionSource* owner) { m_pLastKnownOwner = owner; }
  bool StartUpdates() override { return Enable(); }
  void StopUpdates() override { Disable(); }
  // Owned by the common UI's position service.
  void Release() override {}

  // The thread.
  void Run() override;

  // Fixes read ahead and not yet taken (0 to 2).
  int32 GetQueued();

  // The NMEA parser's record converted into a fix.
  static void FixFromNmea(const TNmeaPosition& p, TGpsLogFix& out);

 private:
  bool ReadText();
  bool ReadNmea(char* buffer, uint32 size, uint32& length);
  void HandleNmeaLine(const char* line);
  void Push(const TGpsLogFix& fix);
  static int64 NowMs();

  TNmeaSentence m_sentence;
  TNmeaSatelliteState m_satellites;
  CGpsNmeaLog* m_pNmea = nullptr;
  bool m_textMode = false;
  CGpsTextLog* m_pText = nullptr;
  std::atomic<bool> m_stopRequested{false};
  TGpsLogFix m_queue[2];
  int32 m_count = 0;
  int32 m_write = 0;
  // The thread waits on m_room while the queue is full. m_waiting is set and
  // cleared under m_lock, so a fix taken before the thread has begun to wait
  // still wakes it, and a wake never comes while the queue is full.
  bool m_waiting = false;
  tq7PSemaphore m_room;
  TNmeaPosition m_nmeaRecord;
  TGpsLogFix m_delivered;
  TGpsLogFix m_pending;
  bool m_hasPending = false;
  int64 m_lastDelivery = 0;  // 0 none
  int64 m_sentenceTime = 0;
  tq7PCriticalSection m_lock;
  std::atomic<int32> m_state{kStopped};
  tq7ApiImpl::TPositionImpl m_position;
  bool m_haveLocation = false;
  tq7Api::IPositionSource* m_pLastKnownOwner = nullptr;
};

// The last known position as the host keeps it:
// "%.10f;%.10f;%d;%.10f;%d;%.10f;%d;%lld" (latitude, longitude, has-course,
// course, has-speed, speed in m/s, fix state, fix time in seconds since
// 1970); the empty text means no position.
struct TLastKnownText {
  double latitude = 0.0, longitude = 0.0;
  int32 hasCourse = 0;
  double course = 0.0;
  int32 hasSpeed = 0;
  double speed = 0.0;
  int32 fixState = 0;
  int64 fixTime = 0;
};
void FormatLastKnownText(const TLastKnownText& value, tq7PAString& out);
// False unless the text splits at ";" into exactly 8 non-empty tokens that
// each scan whole. Coordinates are read in double precision.
bool ParseLastKnownText(const char* text, TLastKnownText& out);

}  // namespace tq7CommonUi
