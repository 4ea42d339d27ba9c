/*
 * Replays a recorded drive as live positions and converts the last known position to and from
 * text. The constructor picks one reader, and the worker thread turns its records or sentences
 * into fixes and pushes them into a two-slot ring under m_lock. GetPosition drains that ring on
 * the caller's side through TakeNextFix, which sets the pace and wakes the worker when a slot is
 * free. Fixes flow only after ResumeReplay has released the thread, and they reach the published
 * position only while the source is enabled.
 */
#include "Engine/TQ7CommonUi/TQ7CommonUiPositionSource.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Platform/Logger.h"
#include "Platform/TQ7Time.h"
#include "Platform/Timers.h"

namespace tq7CommonUi {

namespace {

int64 WallMs() {
  tq7PTime t;
  t.SetNowUTC();
  return t.GetValue() / 1000;
}

// A leading TAB is not counted because the scan starts at the second character: "1\t2\t3" gives 3,
// "\t2\t3" gives 2. An empty line counts as one field, so Load refuses a file that contains one.
int32 CountFields(const char* line) {
  int32 n = 1;
  if (!*line) return n;
  for (const char* p = line + 1; *p; ++p) n += *p == '\t';
  return n;
}

}  // namespace

// ---- The text log ----

bool CGpsTextLog::Load() {
  FILE* f = std::fopen(m_path.GetString(), "r");
  if (!f) return false;
  m_records.clear();
  m_next = 0;
  tq7std::vector<TGpsTextRecord> read;
  char line[kLongestLine + 1];
  // Declared outside the loop so that the values carry over: an 8-field line after a 15-field line
  // of kind 2 is also of kind 2.
  float kind = 0, extra1 = 0;  // an 8-field line keeps what the line before left
  bool ok = true;
  while (ok && std::fgets(line, sizeof line, f)) {
    size_t n = std::strlen(line);
    while (n && (line[n - 1] == '\n' || line[n - 1] == '\r')) line[--n] = 0;
    TGpsTextRecord r;
    const int32 fields = CountFields(line);
    // %f skips any white space, TABs included, so an empty field shifts the later values and
    // leaves the scan one short of 15, which fails the whole load.
    if (fields == 15) {
      ok = std::sscanf(line, "%f%f%f%f%f%f%f%f%f%f%f%f%f%f%f", &kind, &extra1, &r.timeStamp, &r.accuracy,
                       &r.latitude, &r.longitude, &r.secondAccuracy, &r.altitude, &r.course, &r.speed, &r.extra[0],
                       &r.extra[1], &r.extra[2], &r.extra[3], &r.extra[4]) == 15;
    } else if (fields == 8) {
      ok = std::sscanf(line, "%f%f%f%f%f%f%f%f", &r.timeStamp, &r.accuracy, &r.latitude, &r.longitude,
                       &r.secondAccuracy, &r.altitude, &r.course, &r.speed) == 8;
    } else {
      ok = false;
    }
    r.kind = kind;
    r.extra1 = extra1;
    // Records of kinds 4, 3 and -1 are dropped only after they have scanned, so a malformed one
    // still fails the file. Through the carried kind, 8-field lines that follow such a record are
    // dropped too.
    if (ok && kind != 4.0f && kind != 3.0f && kind != -1.0f) read.push_back(r);
  }
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (!ok || failed) return false;
  // Runs after the filtering, so a gap spans dropped records: kept time stamps 10, 12 and 15 give
  // gaps 2, 3 and -1.
  for (uint32 i = 0; i < read.size(); ++i) read[i].gap = i + 1 < read.size() ? read[i + 1].timeStamp - read[i].timeStamp : -1.0f;
  if (read.size()) read[read.size() - 1].accuracy = -1.0f;
  m_records.swap(read);
  return true;
}

void CGpsTextLog::Advance(int64 nowMs) {
  if (m_records.empty()) Load();
  if (m_records.empty()) return;
  if (m_next >= m_records.size()) m_next = 0;
  const TGpsTextRecord& r = m_records[m_next++];
  TGpsLogFix& f = m_fix;
  // Kinds 1 and 2 swap places on the way to a quality: kind 2 gives 1, kind 1 gives 2, and the
  // rest give 0.
  f.fixQuality = r.kind == 2.0f ? 1 : (r.kind == 1.0f ? 2 : 0);
  f.latitude = r.latitude;
  f.longitude = r.longitude;
  f.fixValid = r.latitude != -1.0f ? 2 : 0;
  f.altitude = r.altitude;
  f.course = r.course;
  // Both times are the replay's own time, not the recorded stamp, so an old log yields current
  // fixes.
  f.receptionTime = nowMs;
  f.fixTime = nowMs;
  f.speed = r.speed;
  f.hasSpeed = r.speed != -1.0f;
  f.accuracy = r.accuracy;
  f.secondAccuracy = r.secondAccuracy;
}

// ---- The NMEA log ----

CGpsNmeaLog::CGpsNmeaLog(const char* path) {
  // Each early return leaves m_size at 0, which HasData and ReadByte take as no log; the members
  // are set only once the whole file is in memory.
  FILE* f = nullptr;
  for (int attempt = 0; attempt < 2 && !f; ++attempt) f = std::fopen(path, "rb");
  if (!f) return;
  struct stat st;
  if (fstat(fileno(f), &st) != 0 || st.st_size <= 0) {
    std::fclose(f);
    return;
  }
  // Must come before the cast to uint32: the limit keeps both the size and size + 1 within 32
  // bits.
  if (uint64(st.st_size) > kLargestLog) {
    TQ7_LOG(TQ7_LOG_WARNING, "~~~ GPS log of %lld bytes not replayed", static_cast<long long>(st.st_size));
    std::fclose(f);
    return;
  }
  const uint32 size = uint32(st.st_size);
  char* data = static_cast<char*>(tq7PMemMgr::Get()->Alloc(size + 1));
  if (!data) {
    TQ7_LOG(TQ7_LOG_WARNING, "~~~ No memory for the GPS log (%u bytes)", size);
    std::fclose(f);
    return;
  }
  uint32 got = 0;
  // A short read continues where the last one ended, for at most three reads; a file still
  // incomplete after that is discarded.
  for (int attempt = 0; attempt < 3 && got < size; ++attempt) got += uint32(std::fread(data + got, 1, size - got, f));
  std::fclose(f);
  if (got != size) {
    tq7PMemMgr::Get()->Free(data);
    return;
  }
  data[size] = 0;
  m_data = data;
  m_size = size;
}

CGpsNmeaLog::~CGpsNmeaLog() {
  if (m_data) tq7PMemMgr::Get()->Free(m_data);
}

bool CGpsNmeaLog::ReadByte(char& out) {
  if (!m_size) return false;
  if (m_cursor >= m_size) m_cursor = 0;
  out = m_data[m_cursor++];
  return true;
}

// ---- The replay source ----

CommonUiGPSLogSource::CommonUiGPSLogSource(const char* folder) {
  NmeaReset(m_sentence);
  tq7PAString path;
  path.Format("%s%s", folder, "gpsdemo.txt");
  m_pText = new CGpsTextLog(path.GetString());
  m_textMode = m_pText != nullptr;
  // Load also succeeds on a file without records, so an empty gpsdemo.txt still takes precedence
  // over the NMEA log, and Run then retries it every 100 ms.
  if (m_pText && !m_pText->Load()) {
    delete m_pText;
    m_pText = nullptr;
    m_textMode = false;
  }
  if (!m_pText) {
    path.Format("%s%s", folder, "gpsdemo.nmea");
    m_pNmea = new CGpsNmeaLog(path.GetString());
    if (m_pNmea && !m_pNmea->HasData()) {
      delete m_pNmea;
      m_pNmea = nullptr;
    }
  }
  if (!HasReader()) {
    TQ7_LOG(TQ7_LOG_INFO, "~~~ Real GPS position source");
    m_state = kStopped;
    return;
  }
  tq7PThread::Start(true, 0, 0);
  TQ7_LOG(TQ7_LOG_INFO, "~~~ GPS log position source");
  m_state = kStopped;
}

CommonUiGPSLogSource::~CommonUiGPSLogSource() {
  // The thread has to end before the readers are deleted, since Run works through them.
  StopReplay();
  delete m_pText;
  delete m_pNmea;
}

void CommonUiGPSLogSource::StopReplay() {
  bool waiting;
  {
    tq7PAutoLock lock(m_lock);
    // Set under the same lock as m_waiting, so Push either sees the stop and does not wait, or has
    // already set m_waiting and gets the post below.
    m_stopRequested = true;
    waiting = m_waiting;
    m_waiting = false;
  }
  if (waiting) m_room.Post();
  if (HasThread()) tq7PThread::Stop(5000);
}

// The clock that paces deliveries, separate from the wall clock of WallMs that stamps the fixes.
int64 CommonUiGPSLogSource::NowMs() { return int64(tq7PEmulTimer::Now() / 1000); }

void CommonUiGPSLogSource::Run() {
  tq7PThread::Sleep(150);
  if (!HasReader() || m_stopRequested) return;
  char buffer[kReadBuffer];
  while (!m_stopRequested && IsRunning()) {
    if (m_textMode) {
      if (!ReadText()) tq7PThread::Sleep(100);
      continue;
    }
    uint32 length = 0;
    if (!ReadNmea(buffer, sizeof buffer, length)) {
      tq7PThread::Sleep(100);
      continue;
    }
    // Each piece with its line feed (put back) goes to the line handler.
    char line[kReadBuffer + 2];
    uint32 start = 0;
    // Runs one step past the last byte to flush a piece without a line feed. For "AB\n" (length
    // 3), i = 2 hands over "AB\n" and i = 3 finds nothing left.
    for (uint32 i = 0; i <= length; ++i) {
      if (i < length && buffer[i] != '\n') continue;
      if (i > start || i < length) {
        std::memcpy(line, buffer + start, i - start);
        line[i - start] = '\n';
        line[i - start + 1] = 0;
        HandleNmeaLine(line);
      }
      start = i + 1;
    }
  }
}

bool CommonUiGPSLogSource::ReadText() {
  TGpsLogFix fix;
  {
    tq7PAutoLock lock(m_lock);
    m_pText->Advance(WallMs());
    if (!m_pText->GetCount()) return false;
    fix = m_pText->GetFix();
  }
  // Called after the lock scope ends: Push may block until a fix is taken, and TakeNextFix needs
  // m_lock to take one.
  Push(fix);
  return true;
}

bool CommonUiGPSLogSource::ReadNmea(char* buffer, uint32 size, uint32& length) {
  length = 0;
  char c = 0;
  while (length + 1 < size && m_pNmea->ReadByte(c)) {
    // The time is noted at the "$", so a sentence carries the moment its reading began. A line
    // longer than size - 1 bytes is returned in several pieces.
    if (c == '$') m_sentenceTime = WallMs();
    buffer[length++] = c;
    if (c == '\n') break;
  }
  buffer[length] = 0;
  return length > 0;
}

void CommonUiGPSLogSource::HandleNmeaLine(const char* line) {
  if (std::strncmp(line, "$GP", 3) != 0) return;
  const char* cursor = line;
  while (TNmeaSentence* s = NmeaNextSentence(m_sentence, cursor)) {
    bool published = false;
    TGpsLogFix fix;
    {
      tq7PAutoLock lock(m_lock);
      NmeaDispatch(m_satellites, *s, m_nmeaRecord, m_sentenceTime);
      // Other sentences only go through NmeaDispatch with the shared record; a fix is published on
      // GPRMC alone, after its own dispatch, so a log without GPRMC delivers nothing.
      if (std::strcmp(NmeaField(*s, 0), "GPRMC") == 0) {
        FixFromNmea(m_nmeaRecord, fix);
        published = true;
      }
    }
    if (published) Push(fix);
    // Push may have returned because of a stop, so the rest of the line is abandoned.
    if (m_stopRequested) return;
  }
}

void CommonUiGPSLogSource::FixFromNmea(const TNmeaPosition& p, TGpsLogFix& out) {
  out.latitude = p.latitude;
  out.longitude = p.longitude;
  out.altitude = p.altitude;
  out.receptionTime = p.positionTime;
  out.fixTime = p.fixTime;
  out.speed = p.speed;
  out.hasSpeed = p.speedValid;
  out.course = float(p.course);
  out.hasCourse = p.courseValid;
  out.fixQuality = p.fixStatus;
  out.fixValid = p.fixStatus > 0 ? 1 : 0;
  out.accuracy = p.accuracy;
  out.secondAccuracy = p.secondAccuracy;
}

void CommonUiGPSLogSource::Push(const TGpsLogFix& fix) {
  bool wait;
  {
    tq7PAutoLock lock(m_lock);
    // m_write is the next slot to fill. The first push into an empty ring returns at once, the
    // second fills it and waits. Once a stop is requested, a push into a full ring overwrites the
    // oldest fix instead of blocking.
    m_queue[m_write] = fix;
    m_write = (m_write + 1) % 2;
    if (m_count < 2) ++m_count;
    wait = m_waiting = m_count == 2 && !m_stopRequested && IsRunning();
  }
  // Two fixes ahead: wait for the consumer (it wakes the thread once it has
  // taken one; a stop wakes it too).
  if (wait) m_room.Wait(0);
}

int32 CommonUiGPSLogSource::GetQueued() {
  tq7PAutoLock lock(m_lock);
  // The fix already moved to m_pending is not included.
  return m_count;
}

TGpsLogFix CommonUiGPSLogSource::TakeNextFix() {
  bool wake = false;
  TGpsLogFix delivered;
  {
    tq7PAutoLock lock(m_lock);
    // The oldest queued fix, only when one is queued.
    if (!m_hasPending && m_count > 0) {
      // The oldest slot lies m_count behind m_write, and + 2 keeps the index from going negative:
      // write 0 and count 2 give slot 0, write 0 and count 1 give slot 1.
      m_pending = m_queue[(m_write - m_count + 2) % 2];
      --m_count;
      m_hasPending = true;
      // Zero makes a fix that arrives after the queue ran dry go out in this same call, without
      // waiting for the interval.
      m_lastDelivery = 0;
    }
    const int64 now = NowMs();
    // The interval counts from the actual delivery, and one call delivers at most one fix. Polled
    // every 300 ms, a fix delivered at 0 is repeated at 300, 600 and 900, and the next follows at
    // 1200.
    if (m_hasPending && (m_lastDelivery == 0 || now - m_lastDelivery >= kUpdateIntervalMs)) {
      m_delivered = m_pending;
      m_hasPending = false;
      if (m_count > 0) {
        m_pending = m_queue[(m_write - m_count + 2) % 2];
        --m_count;
        m_hasPending = true;
      }
      m_lastDelivery = now;
    }
    delivered = m_delivered;
    wake = m_waiting && m_count < 2;
    if (wake) m_waiting = false;
  }
  if (wake) m_room.Post();
  return delivered;
}

const tq7Api::IPosition* CommonUiGPSLogSource::GetPosition() {
  // Taken before the state is checked, so calls made while stopped still advance the replay; the
  // returned position just keeps its last values.
  TGpsLogFix f = TakeNextFix();
  if (m_state.load() == kRunning && (f.receptionTime != 0 || f.fixTime != 0)) {
    tq7ApiImpl::TPositionImpl& p = m_position;
    p.Coordinates().GetCoordinates().Set(f.latitude, f.longitude, double(float(f.altitude)));
    // A negative accuracy is an unknown one (a missing dilution reads -1).
    p.Coordinates().SetHorizontalAccuracy(f.accuracy >= 0.0f ? double(f.accuracy) : -1.0);
    p.Coordinates().SetVerticalAccuracy(double(f.secondAccuracy));
    p.SetHasCourse(f.hasCourse);
    p.SetCourse(f.course);
    p.SetHasSpeed(f.hasSpeed);
    p.SetSpeed(f.speed);
    // tq7PTime is built from microseconds, the fix times are milliseconds.
    p.SetSourceTime(tq7PTime(f.fixTime * 1000));
    p.SetTime(tq7PTime(f.receptionTime * 1000));
    p.SetValid(f.fixValid != 0);
    p.SetMethod(tq7ApiImpl::TPositionImpl::MethodOfLocationKind(TQ7::kLocationSatellite));
    m_haveLocation = true;
  }
  // Null until a first fix has been converted. After that it is the same object each time,
  // rewritten by later calls.
  return m_haveLocation ? &m_position : nullptr;
}

// ---- The last-known-position text ----

void FormatLastKnownText(const TLastKnownText& v, tq7PAString& out) {
  // The order of the values must match the token order in ParseLastKnownText.
  out.Format("%.10f;%.10f;%d;%.10f;%d;%.10f;%d;%lld", v.latitude, v.longitude, v.hasCourse, v.course, v.hasSpeed,
             v.speed, v.fixState, static_cast<long long>(v.fixTime));
}

namespace {

bool WholeDouble(const char* s, double& out) {
  char* end = nullptr;
  // strtod sets errno on a range error but does not clear it, so an old ERANGE would otherwise
  // refuse a good number.
  errno = 0;
  out = std::strtod(s, &end);
  return end != s && *end == 0 && errno != ERANGE;
}

bool WholeInt(const char* s, int32& out) {
  char* end = nullptr;
  errno = 0;
  long v = std::strtol(s, &end, 10);
  // The explicit bounds matter where long has 64 bits: 2147483648 scans there without ERANGE but
  // does not fit int32.
  if (end == s || *end != 0 || errno == ERANGE || v < -2147483647L - 1 || v > 2147483647L) return false;
  out = int32(v);
  return true;
}

bool WholeInt64(const char* s, int64& out) {
  char* end = nullptr;
  errno = 0;
  long long v = std::strtoll(s, &end, 10);
  if (end == s || *end != 0 || errno == ERANGE) return false;
  out = int64(v);
  return true;
}

}  // namespace

bool ParseLastKnownText(const char* text, TLastKnownText& out) {
  if (!text) return false;
  // Non-empty tokens between ";".
  char tokens[8][64];
  int32 count = 0;
  const char* p = text;
  while (*p) {
    while (*p == ';') ++p;
    if (!*p) break;
    const char* end = std::strchr(p, ';');
    size_t n = end ? size_t(end - p) : std::strlen(p);
    // Checked before the copy: a ninth token, or one of 64 or more characters, which would leave
    // no room for the terminating zero, refuses the text.
    if (count == 8 || n >= sizeof tokens[0]) return false;
    std::memcpy(tokens[count], p, n);
    tokens[count][n] = 0;
    ++count;
    p += n;
  }
  if (count != 8) return false;
  TLastKnownText v;
  if (!WholeDouble(tokens[0], v.latitude) || !WholeDouble(tokens[1], v.longitude) ||
      !WholeInt(tokens[2], v.hasCourse) || !WholeDouble(tokens[3], v.course) || !WholeInt(tokens[4], v.hasSpeed) ||
      !WholeDouble(tokens[5], v.speed) || !WholeInt(tokens[6], v.fixState) || !WholeInt64(tokens[7], v.fixTime))
    return false;
  // Assigned only after all eight tokens have scanned, so a refused text leaves the caller's value
  // untouched.
  out = v;
  return true;
}

}  // namespace tq7CommonUi
