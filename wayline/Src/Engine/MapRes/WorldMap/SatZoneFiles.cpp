/*
 * Stores satellite squares in zone files, each a table of 32-bit record positions followed by the
 * records. A read goes from square key to zone and index, then through the zone cache, a bound
 * read stream and the table to the record. A write calls NewSquareStart, then NewSquareData until
 * the final call, or CancelSquare to give up; both endings queue a completion, which
 * ProcessCompleted applies to the read side and reports to the host. Lock 0 guards the write
 * handles, lock 1 the table entries and lock 2 the completion queue.
 */
#include "Engine/MapRes/WorldMap/SatZoneFiles.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "Engine/MapRes/WorldMap/ScratchScope.h"
#include "Platform/Files/FileUtils.h"
#include "Platform/Logger.h"
#include "Platform/System.h"
#include "Platform/TQ7Platform.h"
#include "Platform/Timers.h"

namespace {
void Raise(int32 type, int32 code) { TQ7_RAISE(type, code, u"Engine/MapRes/WorldMap/SatZoneFiles"); }

int32 LastCode() {
  tq7PException* e = tq7PException::GetLast();
  return e ? e->code : -1;
}

// Rounds up to whole blocks; 0 and exact multiples stay as they are.
uint64 RoundUp(uint64 n) { return (n + TSquareCache::kBlock - 1) / TSquareCache::kBlock * TSquareCache::kBlock; }

// Unsigned decimal of [from, to); false when empty, not a number or too large.
bool ParseWord(const wchar* from, const wchar* to, uint32& value) {
  if (from >= to) return false;
  uint64 v = 0;
  for (const wchar* p = from; p < to; ++p) {
    if (*p < u'0' || *p > u'9') return false;
    v = v * 10 + uint32(*p - u'0');
    // Checking after each digit also keeps v far from 64-bit overflow: 4294967295 passes,
    // 4294967296 fails.
    if (v > 0xFFFFFFFFu) return false;
  }
  value = uint32(v);
  return true;
}
}  // namespace

TSquareCache::TSquareCache() : m_Cache(this) {}

TSquareCache::~TSquareCache() {
  // Calls scheduled by ScheduleCompletion point at this object, so they are cancelled before
  // anything is torn down.
  tq7PEmulTimer::CancelCalls(this);
  Close();
  for (auto& h : m_Handles) delete h.second;
  for (THandle* h : m_FreeHandles) delete h;
}

bool TSquareCache::Init(const CSatQTreeZones* zones, const wchar* folder) {
  Close();
  if (!zones || !folder || !m_Cache.Build(kCacheCapacity, 0.7f)) return false;
  m_Cache.SetFolder(folder);
  m_Cache.SetKeepEvictedFiles(true);
  m_pZones = zones;
  m_Missing.clear();
  m_bStorageFull = false;
  m_bOpen = true;
  return true;
}

void TSquareCache::Close() {
  if (m_bOpen) m_Cache.DropAllZones(true);
  for (TSatZoneData& d : m_Available) {
    d.m_ZoneFile.Close();
    d.m_nSize = 0;
    if (d.m_pEntry) d.m_pEntry->data = nullptr;
    d.m_pEntry = nullptr;
    d.m_nStamp = 0;
  }
  m_bOpen = false;
}

// Reserves 8 bytes per square, while a table entry is read and written as 4 bytes at index * 4.
// The result decides where the first record of a zone begins, so changing it would break files
// already written.
uint32 TSquareCache::HeaderSize(uint64 zone) const {
  return m_pZones ? uint32(RoundUp(8 * uint64(m_pZones->SquaresPerZone(zone)))) : 0;
}

bool TSquareCache::FormatZoneFileName(const tq7PWString& folder, uint64 zone, tq7PWString& out) {
  char name[48];
  // Zone 0x0000000300000005 becomes "3_5_128.sat". No separator is added, so the folder has to end
  // with one.
  std::snprintf(name, sizeof name, "%u_%u_%u.sat", uint32(zone >> 32), uint32(zone), 128u);
  return out.Assign(folder.GetString()) && out.AppendUTF8(name);
}

// The reverse of FormatZoneFileName: "/maps/3_5_128.sat" gives high word 3 and low word 5. The
// name needs a slash, ".sat" somewhere after it and two underscores; the part behind the second
// underscore is not compared with 128.
bool TSquareCache::ParseZoneFileName(const tq7PWString& name, uint64& zone) {
  const wchar* s = name.GetString();
  const wchar* slash = nullptr;
  for (const wchar* p = s; *p; ++p)
    if (*p == u'/') slash = p;
  if (!slash) return false;
  const wchar* base = slash + 1;
  bool hasExtension = false;
  // Each comparison runs only if the one before it matched, so the look-ahead stops at the
  // terminating zero.
  for (const wchar* p = base; *p && !hasExtension; ++p)
    hasExtension = p[0] == u'.' && p[1] == u's' && p[2] == u'a' && p[3] == u't';
  if (!hasExtension) return false;
  const wchar* first = base;
  while (*first && *first != u'_') ++first;
  if (!*first) return false;
  const wchar* second = first + 1;
  while (*second && *second != u'_') ++second;
  if (!*second) return false;
  uint32 high, low;
  if (!ParseWord(base, first, high) || !ParseWord(first + 1, second, low)) return false;
  zone = uint64(high) << 32 | low;
  return true;
}

bool TSquareCache::ZoneFileExists(uint64 zone) {
  // A zone found absent is remembered and not looked up on disk again. Whatever creates the file
  // must therefore lead to an erase from m_Missing, as the completions do.
  if (m_Missing.count(zone)) return false;
  tq7PWString path;
  if (!FormatZoneFileName(m_Cache.GetFolder(), zone, path)) return false;
  if (tq7PFiles::GetFileSize(path.GetString()) == ~uint64(0)) {
    m_Missing.insert(zone);
    return false;
  }
  return true;
}

// The result points into the cache entry itself. GetZoneStream stores that address in m_pEntry, so
// pass the reference on and not a copy of it.
TSatZonePtr* TSquareCache::LookupZone(uint64 zone) {
  if (!m_bOpen) return nullptr;
  if (TCache::TEntry* e = m_Cache.Lookup(zone, true)) return &e->info;
  if (!ZoneFileExists(zone)) return nullptr;
  TCache::TEntry* out = nullptr;
  m_Cache.LoadZone(zone, out);
  return out ? &out->info : nullptr;
}

// Binds one of the few read streams to a zone entry. The link runs both ways, ref.data to the
// stream and m_pEntry back to the entry, and both sides have to change together.
tq7PBinFile* TSquareCache::GetZoneStream(uint64 zone, TSatZonePtr& ref) {
  if (TSatZoneData* d = ref.data) {
    TQ7_ASSERT_TEXT(d->m_pEntry == &ref, "pZoneData->m_pEntry == &ZoneRef");
    d->m_nStamp = ++m_nClock;
    return &d->m_ZoneFile;
  }
  // The least recently used stream is taken over.
  TSatZoneData* d = &m_Available[0];
  // Unbound streams have stamp 0 and so win over streams in use: with stamps 7, 0 and 9 the second
  // is taken.
  for (TSatZoneData& c : m_Available)
    if (c.m_nStamp < d->m_nStamp) d = &c;
  d->m_ZoneFile.Close();
  d->m_nSize = 0;
  if (d->m_pEntry) d->m_pEntry->data = nullptr;
  d->m_nStamp = ++m_nClock;
  d->m_pEntry = &ref;
  ref.data = d;
  tq7PWString path;
  // Unbuffered: the table entries that the writer adds are seen at once.
  if (FormatZoneFileName(m_Cache.GetFolder(), zone, path) &&
      d->m_ZoneFile.Open(path.GetString(), 2, tq7PBinFile::kUnbuffered, 0)) {
    d->m_ZoneFile.SeekToEnd();
    d->m_nSize = uint32(d->m_ZoneFile.GetPosition());
    return &d->m_ZoneFile;
  }
  Raise(3, 0);
  TQ7_LOG(TQ7_LOG_ERROR, "Error loading satellite zone %u_%u", uint32(zone >> 32), uint32(zone));
  // Undoes the binding, so that the next call tries to open the file again instead of returning a
  // closed stream.
  ReleaseZoneStream(ref);
  return nullptr;
}

void TSquareCache::ReleaseZoneStream(TSatZonePtr& ref) {
  TSatZoneData* d = ref.data;
  if (!d) return;
  d->m_ZoneFile.Close();
  d->m_nSize = 0;
  d->m_pEntry = nullptr;
  d->m_nStamp = 0;
  ref.data = nullptr;
}

uint32 TSquareCache::GetSquareOffset(uint32 index, TSatZonePtr& ref) {
  // The same lock as in WriteTableEntry, so a position is not read while it is being written.
  tq7PAutoLock lock(m_locks[1]);
  if (!ref.data) return kNotStored;
  tq7PBinFile& f = ref.data->m_ZoneFile;
  uint32 position = 0;
  // A 0 entry means that the square has no record, which is what the zero-filled header of a new
  // file says. A failed seek or read is reported in the same way.
  if (!f.Seek(int64(index) * 4, 0) || f.ReadUInt32(&position) != 1 || position == 0) return kNotStored;
  return position;
}

// An entry without a stream may go, and one with an open stream must stay. With a bound but closed
// stream the level decides: zones below level 2 are kept.
bool TSquareCache::CanRemoveZone(uint64 zone, TSatZonePtr& ref) {
  if (!ref.data) return true;
  if (ref.data->m_ZoneFile.IsOpen()) return false;
  return CSatQTreeZones::LevelOf(zone) >= 2;
}

uint32 TSquareCache::OpenReadStreams() const {
  uint32 n = 0;
  for (const TSatZoneData& d : m_Available) n += d.m_pEntry != nullptr;
  return n;
}

uint32 TSquareCache::WriteHandles() const { return uint32(m_Handles.size()); }

// Looks at the table alone, not at the record. It binds a stream on the way, which can take one
// from another zone.
bool TSquareCache::IsSquareStored(uint64 key) {
  uint64 zone;
  uint32 index;
  if (!m_pZones || !m_pZones->GetZoneKey(key, zone, index)) return false;
  TSatZonePtr* ref = LookupZone(zone);
  if (!ref || !GetZoneStream(zone, *ref)) return false;
  return GetSquareOffset(index, *ref) != kNotStored;
}

// On kRead the file stands at the first image byte and n is the image size, so the caller can read
// or skip n bytes straight away. On kEmpty n is 0.
TSquareCache::TReadResult TSquareCache::OpenRecord(uint64 key, tq7PBinFile*& f, uint32& n) {
  f = nullptr;
  n = 0;
  uint64 zone;
  uint32 index;
  if (!m_pZones || !m_pZones->GetZoneKey(key, zone, index)) return kNoZone;
  TSatZonePtr* ref = LookupZone(zone);
  if (!ref) return kNoZone;
  f = GetZoneStream(zone, *ref);
  if (!f) return kNoStream;
  const uint32 position = GetSquareOffset(index, *ref);
  if (position == kNotStored) return kNotInZone;
  uint64 stored = 0;
  const uint64 fileSize = f->GetSize();
  // The table lookup moved the file position, hence the new seek. A position inside the header
  // cannot belong to a record.
  if (position < HeaderSize(zone) || !f->Seek(position, 0) || f->ReadUInt64(&stored) != 1) {
    Raise(7, 1);
    return kBroken;
  }
  // Each record repeats its square key, which exposes a table entry that leads to another square's
  // record.
  if (stored != key) {
    Raise(9, 2);
    return kBroken;
  }
  // The size comes from the file: it must lie inside it.
  if (f->ReadUInt32(&n) != 1 || uint64(position) + kRecordHeader + n > fileSize) {
    Raise(7, 3);
    return kBroken;
  }
  return n == 0 ? kEmpty : kRead;
}

TSquareCache::TReadResult TSquareCache::ReadSquareBytes(uint64 key, std::vector<uint8>& image) {
  image.clear();
  tq7PBinFile* f;
  uint32 n;
  const TReadResult r = OpenRecord(key, f, n);
  // Callers of this method see a stream that cannot be opened as a zone that does not exist.
  if (r == kNoStream) return kNoZone;
  if (r != kRead) return r;
  image.resize(n);
  if (f->Read(image.data(), n) != n) {
    image.clear();
    Raise(7, 4);
    return kBroken;
  }
  return kRead;
}

// A zone has one write handle, shared by the squares being written to it. The set of keys serves
// as the reference count, so starting the same square twice counts once.
TSquareCache::THandle* TSquareCache::AcquireHandle(uint64 zone, uint64 key, bool& isNew) {
  auto it = m_Handles.find(zone);
  isNew = it == m_Handles.end();
  THandle* h = nullptr;
  if (isNew) {
    if (!m_FreeHandles.empty()) {
      h = m_FreeHandles.back();
      m_FreeHandles.pop_back();
    } else {
      h = new (std::nothrow) THandle;
      if (!h) return nullptr;
    }
    h->squares.clear();
    m_Handles[zone] = h;
  } else {
    h = it->second;
    // The handle can outlive its file, because AbandonHandle closes the file while other squares
    // still hold the handle. It then counts as new, and NewSquareStart opens the file again.
    isNew = !h->file.IsOpen();
  }
  h->squares.insert(key);
  return h;
}

void TSquareCache::ReleaseHandle(uint64 zone, uint64 key) {
  auto it = m_Handles.find(zone);
  if (it == m_Handles.end()) return;
  THandle* h = it->second;
  // Only a square that holds a reference gives one back.
  auto held = h->squares.find(key);
  if (held == h->squares.end()) return;
  h->squares.erase(held);
  if (!h->squares.empty()) {
    // Other squares are still being written, so the file stays open.
    if (h->file.IsOpen()) h->file.Flush();
    return;
  }
  h->file.Close();
  m_Handles.erase(it);
  // Up to kKeptHandles closed handles are kept for AcquireHandle to reuse; further ones are
  // deleted.
  if (m_FreeHandles.size() < kKeptHandles)
    m_FreeHandles.push_back(h);
  else
    delete h;
}

// Gives up a square after an error and closes the zone's file for all its writers. NewSquareData
// then fails for the other squares too, unless a later NewSquareStart has reopened the file.
void TSquareCache::AbandonHandle(uint64 zone, uint64 key) {
  auto it = m_Handles.find(zone);
  if (it == m_Handles.end()) return;
  THandle* h = it->second;
  if (h->file.IsOpen()) {
    const uint64 size = h->file.GetSize();
    h->file.Close();
    tq7PWString path;
    // A file shorter than its header has an incomplete table and holds no records, so it is
    // removed.
    if (size < HeaderSize(zone) && FormatZoneFileName(m_Cache.GetFolder(), zone, path))
      tq7PFiles::DeleteFile(path.GetString());
  }
  ReleaseHandle(zone, key);
}

// Returns the position of the new record, or -1 on failure. The value is a 32-bit position in a
// signed type: 3 GiB comes back as -1073741824, so test for -1 and not for a negative number.
int32 TSquareCache::NewSquareStart(uint64 key, uint32 size, TDataType kind) {
  tq7PAutoLock lock(m_locks[0]);
  uint64 zone;
  uint32 index;
  bool isNew = false;
  THandle* h = nullptr;
  uint64 position = 0;
  if (!m_pZones || !m_pZones->GetZoneKey(key, zone, index) || !(h = AcquireHandle(zone, key, isNew))) {
    Raise(9, 0);
    TQ7_LOG(TQ7_LOG_ERROR, "NewSquareStart error: %d ( out of disk space )", LastCode());
    return -1;
  }
  const uint32 headerSize = HeaderSize(zone);
  bool ok = true;
  if (isNew) {
    tq7PWString path;
    FormatZoneFileName(m_Cache.GetFolder(), zone, path);
    // A file shorter than its header is never reused: its table is broken.
    bool opened = h->file.Open(path.GetString(), 4, tq7PBinFile::kUnbuffered, 0);
    if (opened && h->file.GetSize() < headerSize) {
      h->file.Close();
      opened = false;
    }
    if (opened) {
      ok = h->file.SeekToEnd() != 0;
    } else {
      // Zeros in the header mark each square of the new zone as not stored.
      uint8* zeros = new (std::nothrow) uint8[headerSize]();
      if (!zeros) {
        Raise(1, 1);
        ok = false;
      } else if (!h->file.Open(path.GetString(), 5, tq7PBinFile::kUnbuffered, 0)) {
        m_bStorageFull = true;
        Raise(7, 2);
        ok = false;
      } else if (h->file.Write(zeros, headerSize) != headerSize) {
        m_bStorageFull = true;
        Raise(7, 3);
        ok = false;
      }
      delete[] zeros;
    }
  } else {
    ok = h->file.SeekToEnd() != 0;
  }
  if (ok) {
    // Taken before the file grows: this is where the record will begin.
    position = h->file.GetPosition();
    // With a known size the space is claimed at once. The next square started in this zone seeks
    // to the end behind it, so several squares can be written in turn without overlapping.
    if (size > 0) {
      // Positions are 32-bit in the table: the record must end below 4 GiB.
      if (position + RoundUp(size) > 0xFFFFFFFFu || !h->file.Extend(RoundUp(size))) {
        m_bStorageFull = true;
        Raise(7, 4);
        ok = false;
      }
    } else if (int(kind) == kOther) {
      Raise(7, 5);
      ok = false;
    } else {
      // A square without data gets one block holding its key, low byte first, and a size of 0,
      // which OpenRecord reports as kEmpty. It stays invisible until NewSquareData writes its
      // table entry.
      uint8 block[kBlock] = {};
      for (int i = 0; i < 8; ++i) block[i] = uint8(key >> (8 * i));
      if (h->file.Write(block, kBlock) != kBlock) {
        m_bStorageFull = true;
        Raise(7, 7);
        ok = false;
      }
    }
  }
  if (ok) return int32(position);
  AbandonHandle(zone, key);
  TQ7_LOG(TQ7_LOG_ERROR, "NewSquareStart error: %d ( out of disk space )", LastCode());
  return -1;
}

bool TSquareCache::WriteTableEntry(THandle& h, uint32 index, uint32 value) {
  tq7PAutoLock lock(m_locks[1]);
  return h.file.Seek(int64(index) * 4, 0) && h.file.WriteUInt32(value) == 1 && h.file.Flush();
}

// Writes a piece of a record. With final equal to -1 more pieces follow; any other value is the
// record position to enter in the table and ends the write. size is also an output: it tells the
// caller how much was taken.
bool TSquareCache::NewSquareData(uint64 key, uint32 position, const uint8* data, uint32& size, TDataType kind,
                                    int32 final) {
  // Locks 1 and 2 are taken further down while this one is held. Taking lock 0 under either of
  // them would risk a deadlock.
  tq7PAutoLock lock(m_locks[0]);
  uint64 zone;
  uint32 index;
  if (!m_pZones || !m_pZones->GetZoneKey(key, zone, index)) {
    Raise(9, 0);
    TQ7_LOG(TQ7_LOG_ERROR, "NewSquareData failed: err %d", LastCode());
    return false;
  }
  auto it = m_Handles.find(zone);
  bool ok = true;
  // Without a preceding NewSquareStart, or after the square's handle was given back, there is
  // nothing to write to.
  if (it == m_Handles.end()) {
    Raise(9, 0);
    TQ7_LOG(TQ7_LOG_ERROR, "NewSquareData failed: err %d", LastCode());
    return false;
  }
  THandle& h = *it->second;
  if (!h.file.IsOpen()) {
    Raise(9, 1);
    ok = false;
  } else if (position < HeaderSize(zone)) {
    // Data never goes into the offset table.
    Raise(6, 2);
    ok = false;
  }
  if (ok && size > 0) {
    // Pieces before the last are cut to whole blocks: 2 * kBlock + 100 bytes write 2 * kBlock, and
    // the caller has to send the remaining 100 again. Less than one block writes nothing and still
    // succeeds. The mask needs kBlock to be a power of two.
    if (final == -1) size &= ~(kBlock - 1);
    if (size > 0 && (!data || !h.file.Seek(position, 0))) {
      Raise(6, 2);
      ok = false;
    } else if (size > 0 && h.file.Write(data, size) != size) {
      m_bStorageFull = true;
      Raise(6, 3);
      ok = false;
    }
  }
  if (ok && final == -1) return true;
  if (ok) {
    // The record is complete: its data reaches the file before the table
    // entry that makes it visible.
    if (!h.file.Flush() || !WriteTableEntry(h, index, uint32(final))) {
      Raise(6, 7);
      ok = false;
    }
  }
  if (!ok) {
    AbandonHandle(zone, key);
    TQ7_LOG(TQ7_LOG_ERROR, "NewSquareData failed: err %d", LastCode());
    return false;
  }
  ReleaseHandle(zone, key);
  const uint32 at = uint32(final);
  // The position goes into one of two fields and the other stays 0; ApplyCompletion recognises
  // data that is not an image by image being 0.
  AddCompletion({zone, key, int(kind) == kImage ? at : 0u, int(kind) == kImage ? 0u : at, false});
  return true;
}

// Ends a started square without a table entry, so space already claimed in the file stays there
// unreferenced. The completion is marked cancelled, which limits ApplyCompletion to clearing the
// pending state and asking for a redraw.
void TSquareCache::CancelSquare(uint64 key, uint32 failed) {
  uint64 zone;
  uint32 index;
  if (!m_pZones || !m_pZones->GetZoneKey(key, zone, index)) return;
  {
    tq7PAutoLock lock(m_locks[0]);
    ReleaseHandle(zone, key);
  }
  AddCompletion({zone, key, failed ? 0u : 1u, failed ? 1u : 0u, true});
}

void TSquareCache::AddCompletion(const TCompletion& c) {
  tq7PAutoLock lock(m_locks[2]);
  m_Completions.push_back(c);
}

// Empties the queue for the caller; completions taken here no longer reach ProcessCompleted.
std::vector<TSquareCache::TCompletion> TSquareCache::TakeCompletions() {
  std::vector<TCompletion> out;
  {
    tq7PAutoLock lock(m_locks[2]);
    out.swap(m_Completions);
  }
  // A zone that has a stored square has a file now.
  for (const TCompletion& c : out)
    if (!c.cancelled) m_Missing.erase(c.zone);
  return out;
}

// notMine stays true just for names that are not zone files. A zone file that has to be kept
// returns false with notMine false.
bool TSquareCache::TryDeleteFile(const tq7PWString& name, bool& notMine) {
  notMine = true;
  uint64 zone;
  if (!ParseZoneFileName(name, zone)) return false;
  notMine = false;
  tq7PAutoLock lock(m_locks[0]);
  // The coarsest zones are never deleted; nor is a zone being written.
  if (CSatQTreeZones::LevelOf(zone) < 2 || m_Handles.count(zone)) return false;
  TCache::TEntry* e = m_bOpen ? m_Cache.Lookup(zone, false) : nullptr;
  if (e && !CanRemoveZone(zone, e->info)) return false;
  // The read stream is unbound before the file is deleted. The cache entry goes only after the
  // deletion worked, so a file that remains can still be read through it.
  if (e) ReleaseZoneStream(e->info);
  const bool deleted = tq7PFiles::DeleteFile(name.GetString());
  if (deleted && e) m_Cache.Remove(e);
  return deleted;
}

bool TSquareCache::CanDeleteFile(const tq7PWString& name, bool* cont) {
  bool notMine = true;
  const bool deleted = TryDeleteFile(name, notMine);
  if (cont) *cont = notMine;
  return deleted;
}

uint32 TSquareCache::HandleReferences(uint64 zone) const {
  auto it = m_Handles.find(zone);
  return it == m_Handles.end() ? 0 : uint32(it->second->squares.size());
}

// The return value tells errors from normal outcomes, and ready tells whether the square is
// complete. True with ready false means that nothing failed but the data is not stored here.
bool TSquareCache::ReadSquare(TSquare& square, bool& ready) {
  ready = false;
  TSquareData* data = square.pData;
  // Without a host the square is read as an image.
  const uint32 mode = m_pHost ? m_pHost->GetModeBits() : uint32(ISatSquareHost::kImages);
  if (!data) return false;
  TQ7_ASSERT_TEXT(data->nTexIndex == ISatTextures::kNoTexture, "Square.pData->nTexIndex == TQ7UINT_MAX");
  tq7PBinFile* f;
  uint32 n;
  switch (OpenRecord(square.nKey, f, n)) {
    case kNoZone:
      // Terrain of the detailed levels needs no imagery of its own.
      ready = (mode & ISatSquareHost::kTerrain) && m_pHost && m_pHost->GetLevel() >= 11;
      return true;
    case kNotInZone:
      return true;
    case kNoStream:
      Raise(7, 0);
      break;
    case kEmpty:
    case kRead:
      // When images are not wanted, it is enough that the record exists and can be skipped.
      if (!(mode & ISatSquareHost::kImages)) {
        if (n == 0 || f->Skip(n)) {
          ready = true;
          return true;
        }
        Raise(7, 10);
        break;
      }
      // An empty record is a final answer: the square has no image, and it is ready as it is.
      if (n == 0) {
        square.nFlags |= TSquare::kNoImage;
        ready = true;
        return true;
      } else {
        // The image is read into a free half of the scratch buffer; one that
        // does not fit is a read error.
        const uint32 half = tq7Platform::GetScratchBufferSize(1);
        TQ7_ASSERT_TEXT(half > n, "tq7GetThreadWorkBuffSizeH() > nImgSize");
        TScratchScope buffer(1);
        uint8* bytes = buffer.Data();
        if (half <= n || !bytes || f->Read(bytes, n) != n) {
          Raise(7, 4);
          break;
        }
        if (data->Image.LoadJPGFromMemory(bytes, n, 1, 16, 1, 1)) {
          data->nWidth = uint32(data->Image.GetWidth());
          data->nHeight = uint32(data->Image.GetHeight());
          ready = true;
          return true;
        }
        // A failed decode may leave parts behind, so the entry is put back to holding no image,
        // texture or mesh.
        data->Image.Destroy();
        if (data->nTexIndex != ISatTextures::kNoTexture && m_pHost) m_pHost->DeleteTexture(data->nTexIndex);
        data->nTexIndex = ISatTextures::kNoTexture;
        data->Mesh.Reset();
        Raise(9, 6);
      }
      break;
    case kBroken:
      break;
  }
  TQ7_LOG(TQ7_LOG_ERROR, "Error loading satellite data square %u_%u ( Err %d )", uint32(square.nKey >> 32),
          uint32(square.nKey), LastCode());
  ready = false;
  return false;
}

void TSquareCache::ScheduleCompletion() {
  // Runs from the timer and not inside the caller; the destructor cancels calls still waiting.
  tq7PEmulTimer::CallLater(0, tq7std::procedure<void>(this, &TSquareCache::ProcessCompleted));
}

void TSquareCache::ApplyCompletion(const TCompletion& c, recti& changed) {
  if (!c.cancelled) {
    // The zone's file has grown (or was made): a bound read stream is closed
    // so that the next read opens the file again.
    m_Missing.erase(c.zone);
    TSatZonePtr* ref = LookupZone(c.zone);
    if (ref) {
      ReleaseZoneStream(*ref);
    } else if (m_bOpen) {
      TCache::TEntry* out = nullptr;
      m_Cache.LoadZone(c.zone, out);
    }
  }
  if (!m_pHost) return;
  m_pHost->ClearPending(c.key);
  if (!c.cancelled) {
    // New data that is not an image makes the elevation header held by the host outdated.
    if (c.image == 0 && (m_pHost->GetModeBits() & ISatSquareHost::kTerrain)) m_pHost->RemoveElvHeader(c.key);
    const recti r = CSatQTreeZones::SquareRect(c.key, 0);
    // An area without width or height means none so far. After that the areas are joined into
    // their bounding box: (0, 0, 10, 10) and (20, 5, 30, 15) give (0, 0, 30, 15).
    if (changed.Width() == 0 || changed.Height() == 0) {
      changed = r;
    } else {
      changed = recti(std::min(changed.left, r.left), std::min(changed.top, r.top), std::max(changed.right, r.right),
                      std::max(changed.bottom, r.bottom));
    }
  }
  m_pHost->SetRedrawFlags(3);
}

void TSquareCache::ProcessCompleted() {
  // The records are taken in rounds of what fits in the scratch buffer.
  TScratchScope buffer(0);
  TCompletion* list = reinterpret_cast<TCompletion*>(buffer.Data());
  const uint32 room = list ? tq7Platform::GetScratchBufferSize(0) / uint32(sizeof(TCompletion)) : 0;
  TCompletion one;
  // Without a usable scratch buffer the records are taken one at a time through a local one.
  if (!room) list = &one;
  recti changed;
  for (;;) {
    uint32 n = 0;
    {
      // The lock covers just the copy, so writers can queue more while the round is applied. The
      // loop ends when it finds the queue empty.
      tq7PAutoLock lock(m_locks[2]);
      n = uint32(std::min<size_t>(m_Completions.size(), room ? room : 1));
      std::copy(m_Completions.begin(), m_Completions.begin() + n, list);
      m_Completions.erase(m_Completions.begin(), m_Completions.begin() + n);
    }
    if (n == 0) break;
    for (uint32 i = 0; i < n; ++i) ApplyCompletion(list[i], changed);
  }
  // All rounds together give one notice with the joined area.
  if (m_pHost && changed.Width() != 0 && changed.Height() != 0) m_pHost->BroadcastChangedArea(changed);
  // Cleaning up waits until the completions are applied; the flag is then reset for the next
  // failed write.
  if (m_bStorageFull && m_pHost) m_pHost->CleanUpStorage();
  m_bStorageFull = false;
}
