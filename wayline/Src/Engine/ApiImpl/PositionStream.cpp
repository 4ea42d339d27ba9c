/*
 * Records position fixes in a file of fixed-size records, reads them back through a two-slot cache
 * and replays them against the wall clock. Open must succeed before records can be read or
 * written; it sets the record size on which the later offsets rest. Writing, single-record reads
 * and GetSegment share one file handle and one record buffer, so each seeks first and the buffer
 * holds just the latest record. The replay source drives Advance, which depends on how Read
 * alternates the two slots. EnableTrack builds the track once, and Write then extends it.
 */
#include "Engine/ApiImpl/PositionStream.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Platform/Files/FileUtils.h"
#include "Platform/Logger.h"
#include "Platform/System.h"

namespace tq7ApiImpl {

namespace {

const uint8 kMagic[4] = {'A', 'S', 'P', 'S'};
const int32 kUnknown = 0x7FFFFFFF;

void Put32(uint8* p, uint32 v) { PutLe32(p, v); }
uint32 Get32(const uint8* p) { return GetLe32(p); }
void Put64(uint8* p, uint64 v) {
  Put32(p, uint32(v));
  Put32(p + 4, uint32(v >> 32));
}
int64 Get64(const uint8* p) { return int64(uint64(Get32(p)) | uint64(Get32(p + 4)) << 32); }

// Scaled and truncated toward zero, held in the int32 range.
int32 Scaled(double v, double factor) {
  // 1.2345 at factor 1000 gives 1234.
  double s = std::trunc(v * factor);
  // The negated test also catches NaN, which must not reach the cast below.
  if (!(s >= -2147483648.0)) return INT32_MIN;
  if (s > 2147483647.0) return INT32_MAX;
  return int32(s);
}

// The I/O error code: -9 when the platform saw a failed write, else -6.
int32 IoError() {
  tq7PSystem* system = tq7PSystem::Get();
  if (!system) return -6;
  const bool failed = system->GetLastFailure() != 0;
  // Cleared once read, so that one failed write is not reported again by a later, unrelated error.
  system->SetLastFailure(0);
  return failed ? -9 : -6;
}

int64 NowMicros() {
  tq7PTime now;
  now.SetNowUTC();
  return now.GetValue();
}

}  // namespace

// The pointer leads into the stream's cache, not to a copy: reading two other records reuses the
// slot and changes what it shows. CopyAt is the way to keep the values.
const tq7Api::ICoordinates* CPositionStream::TCoordinatesList::GetAt(int index) const {
  TPositionImpl* p = m_stream.Read(index, true);
  return p ? &p->GetQualifiedCoordinates().GetCoordinates() : nullptr;
}

int CPositionStream::TCoordinatesList::CopyAt(tq7Api::ICoordinates& out, int index) {
  TPositionImpl* p = m_stream.Read(index, true);
  if (!p) return -6;
  const tq7Api::IQualifiedCoordinates& c = p->GetQualifiedCoordinates();
  out.SetLatitude(c.GetCoordinates().GetLatitude());
  out.SetLongitude(c.GetCoordinates().GetLongitude());
  out.SetAltitude(c.GetCoordinates().GetAltitude());
  return 0;
}

CPositionStream::CPositionStream() : m_coordinates(*this) {}

CPositionStream::~CPositionStream() {
  m_file.Close();
  for (TCacheSlot& s : m_slots) delete s.position;
}

// The step only tells the log where Open gave up; the category picks the code returned. The file
// is closed here, so the caller can delete it straight afterwards.
int32 CPositionStream::OpenFailed(const wchar* path, int32 step, int32 category) {
  const char* kind = category == 1 ? "memory" : category == 3 ? "invalid input" : "I/O";
  m_file.Close();
  m_open = false;
  tq7PAString narrow(path);
  TQ7_LOG(TQ7_LOG_ERROR, "CPositionStream::Open(%s) - %s error, position(%d).", narrow.GetString(), kind, step);
  switch (category) {
    case 1: return -14;
    case 3:
    case 9: return -15;
    case 5:
    case 6: return IoError();
    default: return -1;
  }
}

int32 CPositionStream::Open(const wchar* path) {
  m_file.Close();
  m_open = false;
  m_tornLast = false;
  if (path && m_file.Open(path, 4, 0, 0)) {
    uint8 header[kHeaderSize];
    if (m_file.Read(header, 4) != 4) return OpenFailed(path, 1, 5);
    if (std::memcmp(header, kMagic, 4) != 0) return OpenFailed(path, 2, 5);
    if (m_file.Read(header + 4, 4) != 4) return OpenFailed(path, 3, 5);
    const int32 version = int32(Get32(header + 4));
    if (version > 2 || version < 0) return OpenFailed(path, 3, 9);
    if (m_file.Read(header + 8, 4) != 4) return OpenFailed(path, 4, 5);
    const int32 recordSize = int32(Get32(header + 8));
    // A record holds at least its fixed part; a size below it (0 would
    // divide by zero, a negative one reads as huge) is refused.
    if (recordSize < kFixedPart || recordSize > kMaxRecordSize) return OpenFailed(path, 4, 5);
    // Write and the single-record reads work in this buffer, so it must match the record size of
    // the file, not kRecordSize.
    m_record.assign(size_t(recordSize), 0);
    if (m_file.Read(header + 12, 4) != 4) return OpenFailed(path, 6, 5);
    m_version = version;
    m_recordSize = recordSize;
    m_interval = Get32(header + 12);
    const uint64 size = m_file.GetSize();
    // The sum equals the bytes after the header plus 22, so a cut last record counts when at most
    // 22 bytes are missing. With 89-byte records, a size of 105 gives 1 whole record; 83 (67 bytes
    // of a record) also gives 1, marked torn below; 82 gives 0, and the next write goes over the
    // remains.
    m_count = int32(std::min<uint64>((size + 6) / uint64(recordSize), 0x7FFFFFFF));
    m_end = int64(m_count) * recordSize + kHeaderSize;
    m_tornLast = m_count > 0 && size < uint64(m_end);
  } else {
    if (!path || !m_file.Open(path, 5, 0, 0)) return OpenFailed(path ? path : u"", 0, 3);
    m_count = 0;
    m_version = kVersion;
    m_recordSize = kRecordSize;
    m_interval = kInterval;
    m_record.assign(size_t(kRecordSize), 0);
    uint8 header[kHeaderSize];
    std::memcpy(header, kMagic, 4);
    Put32(header + 4, kVersion);
    Put32(header + 8, kRecordSize);
    Put32(header + 12, kInterval);
    if (m_file.Write(header, kHeaderSize) != kHeaderSize || !m_file.Flush()) {
      // The code is taken before the delete, which could change the platform's failure state.
      // Deleting keeps a half-written header from being refused at the next Open.
      const int32 code = OpenFailed(path, 12, 6);
      tq7PFiles::DeleteFile(path);
      return code;
    }
    m_end = kHeaderSize;
  }
  m_open = true;
  m_track.clear();
  m_trackRects.clear();
  m_trackOn = false;
  m_lastSourceMs = 0;
  m_wroteSinceOpen = false;
  // The slots are allocated at the first Open and reused later. Their indexes must be reset, or a
  // record of the file opened before would be served as one of this file.
  for (TCacheSlot& s : m_slots) {
    if (!s.position) s.position = new TPositionImpl();
    if (!s.position) return OpenFailed(path, 13, 1);
    s.index = -1;
    s.full = false;
  }
  return 0;
}

int CPositionStream::Write(const tq7Api::IPosition& position) {
  if (!m_open) return -6;
  const tq7Api::IQualifiedCoordinates& c = position.GetQualifiedCoordinates();
  // The range is checked on values rounded to five decimals, so a longitude of 180.000004 still
  // passes as 180. The record itself takes the unrounded value. The negated tests below refuse NaN
  // as well.
  const double lon5 = std::round(c.GetCoordinates().GetLongitude() * 1e5) / 1e5;
  const double lat5 = std::round(c.GetCoordinates().GetLatitude() * 1e5) / 1e5;
  if (!position.IsValid() || !(lon5 >= -180.0 && lon5 <= 180.0) || !(lat5 >= -90.0 && lat5 <= 90.0))
    return IoError();
  const tq7Api::IList<tq7Api::ISatelliteInfo>& satellites = position.GetSatellites();
  // Up to 32 satellites are accepted, but at most 12 of them are stored further down.
  if (satellites.Count() >= 33) return -15;

  const int64 sourceMs = TimeToMicros(position.GetSourceTime()) / 1000;
  if (m_wroteSinceOpen) {
    // The header's interval only ever shrinks, to the smallest spacing seen between two writes
    // since Open. A small step back in time wraps to a huge unsigned number and so fails the test
    // below: -1000 becomes 4294966296.
    const uint32 dt = uint32(sourceMs - m_lastSourceMs);
    // Receivers repeat fixes with one time: a spacing of 0 says nothing of
    // the interval (and would have the replay source answer 0).
    if (dt > 0 && dt < m_interval) {
      uint8 bytes[4];
      Put32(bytes, dt);
      if (!m_file.Seek(12, 0) || m_file.Write(bytes, 4) != 4 || !m_file.Flush()) return IoError();
      // Changed only once the header on file holds the new value, so the two stay equal.
      m_interval = dt;
    }
  }
  m_lastSourceMs = sourceMs;
  m_wroteSinceOpen = true;

  uint8* r = m_record.data();
  std::memset(r, 0, m_record.size());
  r[0] = 1;
  const int32 lon7 = Scaled(c.GetCoordinates().GetLongitude(), 1e7), lat7 = Scaled(c.GetCoordinates().GetLatitude(), 1e7);
  Put32(r + 1, uint32(lon7));
  Put32(r + 5, uint32(lat7));
  Put32(r + 9, uint32(Scaled(c.GetCoordinates().GetAltitude(), 1000)));
  Put32(r + 13, uint32(c.GetHorizontalAccuracy() >= 0 ? Scaled(c.GetHorizontalAccuracy(), 1000) : kUnknown));
  Put32(r + 17, uint32(c.GetVerticalAccuracy() >= 0 ? Scaled(c.GetVerticalAccuracy(), 1000) : kUnknown));
  Put32(r + 21, uint32(position.HasCourse() ? Scaled(position.GetCourse(), 1000) : kUnknown));
  r[25] = uint8(position.GetMethod());
  r[26] = uint8(position.GetPositionState());
  Put32(r + 27, uint32(position.HasSpeed() ? Scaled(position.GetSpeed(), 1000) : kUnknown));
  Put64(r + 31, uint64(sourceMs));
  r[39] = uint8(std::min<int32>(std::max<int32>(position.GetSatelliteCount(), 0), kMaxSatellites));
  // An existing file may have smaller records than new ones: 89 bytes leave room for 12 entries,
  // 61 bytes for 5.
  const int32 room = (m_recordSize - kFixedPart) / 4;
  const int32 n = std::min<int32>(std::min<int32>(satellites.Count(), kMaxSatellites), room);
  r[40] = uint8(n);
  for (int32 i = 0; i < n; ++i) {
    const tq7Api::ISatelliteInfo& s = *satellites.GetAt(i);
    // Bit 0 is the used flag, bits 1 to 9 the azimuth, 10 to 16 the elevation, 17 to 23 the signal
    // and 24 to 31 the id. A used satellite with azimuth 180, elevation 45, signal 30 and id 5
    // packs to 1 + 360 + 46080 + 3932160 + 83886080 = 87864681. Parse must take it apart the same
    // way.
    const uint32 entry = (s.IsUsedInFix() ? 1u : 0u) | (uint32(s.GetAzimuth()) & 0x1FF) << 1 |
                         (uint32(s.GetElevation()) & 0x7F) << 10 | (uint32(s.GetSignalStrength()) & 0x7F) << 17 |
                         (uint32(s.GetId()) & 0xFF) << 24;
    Put32(r + kFixedPart + 4 * i, entry);
  }

  // A torn last record (a crash cut it short) is replaced, not followed.
  const int64 at = m_tornLast ? m_end - m_recordSize : m_end;
  // With 5 records of which the last is torn, this is 4: the new record takes index 4 and the
  // count ends at 5 again.
  const int32 countBefore = m_tornLast ? m_count - 1 : m_count;
  // The count and end move only after the flush, so after a failure the next write aims at the
  // same place.
  if (!m_file.Seek(at, 0) || m_file.Write(r, uint32(m_recordSize)) != uint32(m_recordSize) || !m_file.Flush())
    return -14;
  // A slot holding this index would go on showing the old content.
  for (TCacheSlot& s : m_slots)
    if (s.index == countBefore) s.index = -1;
  if (m_trackOn) AddTrackPoint(lon7, lat7, countBefore);
  m_end = at + m_recordSize;
  m_count = countBefore + 1;
  m_tornLast = false;
  // Told last, so that a listener asking for the count or the new record already finds it.
  for (uint32 i = 0; i < m_listeners.size(); ++i) m_listeners[i]->OnNewPositions();
  return 0;
}

bool CPositionStream::ReadRecordBytes(int32 index) {
  if (!m_open || index < 0 || index >= m_count) return false;
  const int64 at = kHeaderSize + int64(index) * m_recordSize;
  return m_file.Seek(at, 0) && m_file.Read(m_record.data(), uint32(m_recordSize)) == uint32(m_recordSize);
}

// Decodes whatever ReadRecordBytes left in the buffer. With coordinatesOnly, the course, speed,
// times and satellites keep the values of the slot's earlier record, which is why Read marks such
// a slot as not full.
void CPositionStream::Parse(TPositionImpl& p, bool coordinatesOnly) const {
  const uint8* r = m_record.data();
  p.SetValid(r[0] != 0);
  TQualifiedCoordinates& c = p.Coordinates();
  c.GetCoordinates().SetLongitude(int32(Get32(r + 1)) / 1e7);
  c.GetCoordinates().SetLatitude(int32(Get32(r + 5)) / 1e7);
  c.GetCoordinates().SetAltitude(int32(Get32(r + 9)) / 1000.0);
  const int32 h = int32(Get32(r + 13)), v = int32(Get32(r + 17));
  c.SetHorizontalAccuracy(h == kUnknown ? -1.0 : h / 1000.0);
  c.SetVerticalAccuracy(v == kUnknown ? -1.0 : v / 1000.0);
  if (coordinatesOnly) return;
  const int32 course = int32(Get32(r + 21));
  p.SetHasCourse(course != kUnknown);
  if (course != kUnknown) p.SetCourse(course / 1000.0);
  p.SetMethod(r[25]);
  p.SetPositionState(r[26]);
  const int32 speed = int32(Get32(r + 27));
  p.SetHasSpeed(speed != kUnknown);
  if (speed != kUnknown) p.SetSpeed(speed / 1000.0);
  // This is the moment of reading; the recorded time goes into the source time below.
  p.SetTime(tq7PTime(NowMicros()));
  const int64 t = Get64(r + 31);
  // A millisecond value too large to multiply by 1000 becomes 0 instead of overflowing.
  const int64 micros = m_version == 1 ? t : (t > INT64_MAX / 1000 || t < INT64_MIN / 1000 ? 0 : t * 1000);
  p.SetSourceTime(tq7PTime(micros));
  p.SetSatelliteCount(r[39]);
  // Never more entries than the record holds.
  const int32 n = std::min<int32>(r[40], (m_recordSize - kFixedPart) / 4);
  TSatelliteList& list = p.Satellites();
  int32 used = 0;
  for (int32 i = 0; i < n; ++i) {
    // The slot's list items are reused from record to record; new ones are added only when it runs
    // short, and the surplus is removed from the back at the end.
    TSatelliteInfoImpl* s = used < list.Count() ? static_cast<TSatelliteInfoImpl*>(list.GetAt(used))
                                                : static_cast<TSatelliteInfoImpl*>(list.AddNew());
    if (!s) break;
    const uint32 e = Get32(r + kFixedPart + 4 * i);
    s->usedInFix = (e & 1) != 0;
    s->azimuth = int32((e >> 1) & 0x1FF);
    s->elevation = int32((e >> 10) & 0x7F);
    s->signal = int32((e >> 17) & 0x7F);
    // The top byte is read as signed, so 0xFF comes back as -1.
    s->id = int32(int8(uint8(e >> 24)));
    ++used;
  }
  while (list.Count() > used) list.Remove(list.Count() - 1);
}

// A hit makes its slot the current one; a miss loads into the other slot, so the record used just
// before stays available. Advance relies on this. The position returned belongs to the cache.
TPositionImpl* CPositionStream::Read(int32 index, bool coordinatesOnly) {
  TCacheSlot* slot = nullptr;
  if (m_slots[m_current].index == index && index >= 0) {
    slot = &m_slots[m_current];
  } else if (m_slots[1 - m_current].index == index && index >= 0) {
    m_current = 1 - m_current;
    slot = &m_slots[m_current];
  }
  // A record cached from a coordinates-only read is read again in full.
  if (slot && (slot->full || coordinatesOnly)) return slot->position;
  if (!slot) {
    m_current = 1 - m_current;
    slot = &m_slots[m_current];
  }
  if (!slot->position) return nullptr;
  // Cleared before reading, so that after a failed read the slot does not pass for a record it no
  // longer holds.
  slot->index = -1;
  if (!ReadRecordBytes(index)) return nullptr;
  Parse(*slot->position, coordinatesOnly);
  slot->index = index;
  slot->full = !coordinatesOnly;
  return slot->position;
}

const tq7Api::IPosition* CPositionStream::GetPosition(int index) { return Read(index, false); }

const tq7Api::IPosition* CPositionStream::FindFirstValid(int32& index) {
  for (int32 i = 0; i < m_count; ++i) {
    TPositionImpl* p = Read(i, false);
    if (p && p->IsValid()) {
      index = i;
      return p;
    }
  }
  index = m_count - 1;
  return nullptr;
}

// Reads forward until a record's time reaches the clock, then returns the one before it, which is
// still in the other slot. With records at 0, 1, 2 and 3 s, index 0 and a clock of 2.5 s, it stops
// after reading record 3 with index at 4, steps back to 2 and returns record 2. While the clock
// stays between those two records, later calls find both in the cache and need no file access.
const tq7Api::IPosition* CPositionStream::Advance(int32& index, int64 clock, bool& atEnd) {
  atEnd = false;
  if (!Read(index, false)) return m_slots[m_current].position;
  int64 t = 0;
  ++index;
  while (index < m_count && t < clock) {
    TPositionImpl* p = Read(index, false);
    if (!p) return m_slots[m_current].position;
    t = TimeToMicros(p->GetSourceTime());
    ++index;
  }
  if (t >= clock) {
    index -= 2;
    return m_slots[1 - m_current].position;
  }
  // The clock has passed the last record: index stood at the count and goes back to the last
  // record, so records appended later are picked up by the next call.
  atEnd = true;
  index -= 1;
  return m_slots[m_current].position;
}

void CPositionStream::AddTrackPoint(int32 lon7, int32 lat7, int32 countBefore) {
  // From 1e-7 to 1e-5 degree, cut toward zero: 115166670 becomes 1151666.
  const vec2i point(lon7 / 100, lat7 / 100);
  if (countBefore % kRecordsPerSegment == 0 || m_track.empty()) {
    m_track.emplace_back();
    m_trackRects.emplace_back();
    if (m_track.size() > 1) {
      // A new segment opens with the last point of the one before, so that the drawn line has no
      // gap: the segment started by record 100 begins with the point of record 99.
      const vec2i joint = m_track[m_track.size() - 2].back();
      m_track.back().push_back(joint);
      m_trackRects.back() = recti(joint.x, joint.y, joint.x, joint.y);
    }
  }
  std::vector<vec2i>& segment = m_track.back();
  recti& box = m_trackRects.back();
  // Only the very first segment is empty here; its box must start at the point, or the box's
  // initial values would count as part of the track.
  if (segment.empty()) box = recti(point.x, point.y, point.x, point.y);
  segment.push_back(point);
  box.left = std::min(box.left, point.x);
  box.right = std::max(box.right, point.x);
  box.top = std::min(box.top, point.y);
  box.bottom = std::max(box.bottom, point.y);
}

int32 CPositionStream::EnableTrack() {
  if (!m_open) return -15;
  if (m_trackOn) return 0;
  m_track.clear();
  m_trackRects.clear();
  m_track.reserve(size_t(std::max(10, GetSegmentCount())));
  // Records are read in chunks of the scratch buffer's size, and of each
  // only its longitude and latitude are taken.
  tq7PTempBuffer scratch(kScratchSize);
  std::vector<uint8> own;
  uint8* chunk = static_cast<uint8*>(scratch.Get());
  // A 32768-byte buffer takes 368 records of 89 bytes at a time.
  int32 perChunk = chunk ? int32(scratch.GetSize()) / m_recordSize : 0;
  // Without a buffer, or with records larger than it, the records are read one by one into a
  // vector of their own.
  if (perChunk < 1) {
    perChunk = 1;
    own.assign(size_t(m_recordSize), 0);
    chunk = own.data();
  }
  for (int32 first = 0; first < m_count; first += perChunk) {
    const int32 n = std::min(perChunk, m_count - first);
    const uint32 bytes = uint32(n) * uint32(m_recordSize);
    if (!m_file.Seek(kHeaderSize + int64(first) * m_recordSize, 0) || m_file.Read(chunk, bytes) != bytes) {
      // A torn last record has no complete point: the track ends before it.
      if (m_tornLast && first + n == m_count && n > 0) {
        const uint32 whole = uint32(n - 1) * uint32(m_recordSize);
        if (m_file.Seek(kHeaderSize + int64(first) * m_recordSize, 0) && m_file.Read(chunk, whole) == whole) {
          for (int32 i = 0; i < n - 1; ++i) {
            const uint8* r = chunk + size_t(i) * size_t(m_recordSize);
            AddTrackPoint(int32(Get32(r + 1)), int32(Get32(r + 5)), first + i);
          }
          break;
        }
      }
      // A track is kept whole or not at all; m_trackOn is still false, so the next call starts
      // again from the first record.
      m_track.clear();
      m_trackRects.clear();
      return IoError();
    }
    for (int32 i = 0; i < n; ++i) {
      const uint8* r = chunk + size_t(i) * size_t(m_recordSize);
      AddTrackPoint(int32(Get32(r + 1)), int32(Get32(r + 5)), first + i);
    }
  }
  // From here on Write adds its points itself.
  m_trackOn = true;
  return 0;
}

// The pointer goes into a vector that grows with new segments, so it should not be kept across a
// Write or Open.
const recti* CPositionStream::GetChunkRect(int32 chunk) {
  if (!m_trackOn || chunk < 0 || size_t(chunk) >= m_trackRects.size()) return nullptr;
  return &m_trackRects[size_t(chunk)];
}

// Reads from the file and does not need the track to be enabled. Neighbouring segments share a
// record: with 250 records, segment 0 covers 0 to 100, segment 1 covers 100 to 200 and segment 2
// covers 200 to 249.
bool CPositionStream::GetSegment(int32 k, std::vector<vec2i>& out, bool endpointsOnly) {
  if (!m_open || k < 0 || k >= GetSegmentCount()) return false;
  const int32 first = k * kRecordsPerSegment;
  const int32 last = std::min(first + kRecordsPerSegment, m_count - 1);
  auto pointOf = [this](int32 i, vec2i& p) {
    if (!ReadRecordBytes(i)) return false;
    p = vec2i(int32(Get32(m_record.data() + 1)) / 100, int32(Get32(m_record.data() + 5)) / 100);
    return true;
  };
  if (endpointsOnly) {
    // A segment of one record gives the same point twice.
    vec2i a, b;
    if (!pointOf(first, a) || !pointOf(last, b)) return false;
    out.assign({a, b});
    return true;
  }
  // Points already in the vector must come from the same segment. If it holds 50 and the segment
  // has grown to 60, only the last 10 are read; after a failed read, the next call goes on from
  // the points gathered so far.
  const size_t want = size_t(last - first + 1);
  if (out.size() > want) out.resize(want);
  for (int32 i = first + int32(out.size()); i <= last; ++i) {
    vec2i p;
    if (!pointOf(i, p)) return false;
    out.push_back(p);
  }
  return true;
}

// Adding a listener twice succeeds but keeps one entry, so it is told once per write.
bool CPositionStream::AddListener(TPositionStreamListener* listener) {
  for (uint32 i = 0; i < m_listeners.size(); ++i)
    if (m_listeners[i] == listener) return true;
  return m_listeners.push_back(listener);
}

void CPositionStream::RemoveListener(TPositionStreamListener* listener) {
  for (uint32 i = 0; i < m_listeners.size(); ++i)
    if (m_listeners[i] == listener) {
      m_listeners.erase(m_listeners.begin() + i);
      return;
    }
}

// Time moves only when this is polled. While paused or stopped, it repeats the last position
// without touching the clock.
const tq7Api::IPosition* CPositionSourceStream::GetPosition() {
  if (!m_pStream) return nullptr;
  if (m_state != kPlaying || m_index < 0) return m_pLast;
  const int64 now = NowMicros();
  const int64 dtMs = (now - m_lastTick) / 1000;
  // At speed factor 3, a poll 40 ms after the last one moves the clock by 120000 microseconds of
  // recorded time.
  m_clock += int64(m_speedFactor) * dtMs * 1000;
  m_lastTick = now;
  bool atEnd = false;
  m_pLast = m_pStream->Advance(m_index, m_clock, atEnd);
  // The state stays kPlaying at the end, so later polls can report it again until the replay is
  // paused or stopped.
  if (atEnd && m_pListener) m_pListener->EndOfStream();
  return m_pLast;
}

// From kStopped the replay begins at the first valid record, with the clock set to its source
// time; without such a record it stays stopped. From kPaused the index and clock are kept.
int CPositionSourceStream::Start(IListener* listener) {
  if (m_state == kPlaying) return -5;
  if (m_state == kStopped) {
    int32 index = -1;
    const tq7Api::IPosition* first = m_pStream ? m_pStream->FindFirstValid(index) : nullptr;
    if (!first) return -28;
    m_index = index;
    m_clock = TimeToMicros(first->GetSourceTime());
    m_pLast = first;
  }
  // Restarted here so that the time spent paused does not count as replayed time.
  m_lastTick = NowMicros();
  m_state = kPlaying;
  m_pListener = listener;
  return 0;
}

int CPositionSourceStream::Pause() {
  if (m_state != kPlaying) return -5;
  m_state = kPaused;
  return 0;
}

// Values outside 1 to 15 are refused, not clamped. A new factor applies to the whole time since
// the last poll.
int CPositionSourceStream::SetSpeedFactor(int32 factor) {
  if (factor < 1 || factor > kMaxSpeedFactor) return -15;
  m_speedFactor = factor;
  return 0;
}

// Accepted only while playing. The index and last position remain, but the next Start begins from
// the first valid record again.
int CPositionSourceStream::Stop() {
  if (m_state != kPlaying) return -5;
  m_state = kStopped;
  return 0;
}

}  // namespace tq7ApiImpl
