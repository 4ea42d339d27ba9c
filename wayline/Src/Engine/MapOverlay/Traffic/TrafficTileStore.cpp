/*
 * Merges traffic replies into stored records and hands the raw bytes back by key. A record is
 * either empty or a little-endian uint32 events length, the events, then the flows, so one section
 * can be replaced while the other is kept. SetFile and SetCountries come before Open, which needs
 * the path and the countries. The lock must be recursive: URLChanged holds it across Close and
 * Open, and ReceiveTileData holds it while ReadTileRecord takes it again.
 */
#include "Engine/MapOverlay/Traffic/TrafficTileStore.h"

#include <cstring>

#include "Platform/Files/FileUtils.h"
#include "Platform/Logger.h"
#include "Platform/Streams/MemStream.h"
#include "Platform/Streams/Stream.h"

const char CTrafficTileStore::kMagic[6] = {'T', 'F', 'C', 'H', 'D', 0};

namespace {

void PutU32(uint8* p, uint32 v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8(v >> (8 * i));
}

uint32 GetU32(const uint8* p) { return uint32(p[0]) | uint32(p[1]) << 8 | uint32(p[2]) << 16 | uint32(p[3]) << 24; }

}  // namespace

// Both pointers are borrowed. The host may be null, the lock may not, and the lock has to outlive
// the store because the destructor's Close takes it.
CTrafficTileStore::CTrafficTileStore(IHost* host, tq7PCriticalSection* lock) : m_pHost(host), m_pLock(lock) {}

CTrafficTileStore::~CTrafficTileStore() { Close(); }

void CTrafficTileStore::SetFile(const wchar* folder, int32 mapId, int32 fileNumber) {
  m_path.Empty();
  if (folder) m_path.Append(folder);
  const uint32 n = m_path.GetLength();
  if (n && m_path[n - 1] != wchar('/')) m_path.AppendChar(wchar('/'));
  tq7PAString name;
  name.Format("%d_%d.olr", mapId, fileNumber);
  for (uint32 i = 0; i < name.GetLength(); ++i) m_path.AppendChar(wchar(name[i]));
}

bool CTrafficTileStore::Open(bool discard) {
  tq7PAutoLock lock(*m_pLock);
  // An open store is left as it is, cached tiles included, so a caller that wants a fresh file has
  // to Close first.
  if (m_pCache) return true;
  bool result = true;
  if (!m_countries.empty()) {
    m_pCache = new CStreamsCache();
    if (!m_pCache) return false;
    m_pCache->SetLoadCallback(m_checkHeader.GetKey() ? m_checkHeader
                                                      : CStreamsCache::TCallback(this, &CTrafficTileStore::CheckStoreHeader));
    m_pCache->SetSaveCallback(m_writeHeader.GetKey() ? m_writeHeader
                                                     : CStreamsCache::TCallback(this, &CTrafficTileStore::WriteStoreHeader));
    if (discard) tq7PFiles::DeleteFile(m_path.GetString());
    if (!m_pCache->Open(uint16(kMaxRecords), kChunkSize, m_path.GetString(), true)) {
      delete m_pCache;
      m_pCache = nullptr;
      // With the list empty, later calls of Open succeed without a cache until SetCountries gives
      // countries again.
      m_countries.clear();
      result = false;
    }
  }
  if (m_pHost) m_pHost->ClearCachedTiles();
  return result;
}

void CTrafficTileStore::Close() {
  tq7PAutoLock lock(*m_pLock);
  delete m_pCache;
  m_pCache = nullptr;
}

bool CTrafficTileStore::ParseStoreHeader(tq7PStream& in, tq7PAString& url, int64& created,
                                         tq7std::vector<uint8>& countries) {
  char magic[6];
  if (in.Read(magic, 6) != 6 || std::memcmp(magic, kMagic, 6) != 0) return false;
  uint32 length = 0;
  if (!in.ReadUInt32(&length) || length > kMaxUrlLength) return false;
  char text[kMaxUrlLength];
  if (length && in.Read(text, length) != length) return false;
  url.Empty();
  url.AppendN(text, length);
  if (!in.ReadInt64(&created)) return false;
  uint8 count = 0;
  if (!in.ReadUInt8(&count)) return false;
  uint8 codes[256];
  if (count && in.Read(codes, count) != count) return false;
  countries.clear();
  for (uint32 i = 0; i < count; ++i)
    if (!countries.push_back(codes[i])) return false;
  return true;
}

bool CTrafficTileStore::CheckStoreHeader(tq7PStream& in) {
  tq7PAString url;
  int64 created = 0;
  tq7std::vector<uint8> countries;
  if (!ParseStoreHeader(in, url, created, countries)) return false;
  tq7PTime now;
  now.SetNowUTC();
  // Times are in microseconds, so the tolerance of 240 s is 240000000. A creation time in the
  // future gives a negative age and restores no URL. The countries are compared afterwards, so a
  // recent header gives its URL back even when the store is then refused.
  const int64 age = now.GetValue() - created;
  if (age >= 0 && age < int64(kUrlToleranceSec) * 1000000 && m_pHost) m_pHost->SetBaseUrl(url.GetString());
  if (countries.size() != m_countries.size()) return false;
  for (uint32 i = 0; i < countries.size(); ++i)
    if (countries[i] != m_countries[i]) return false;
  return true;
}

bool CTrafficTileStore::WriteStoreHeader(tq7PStream& out) {
  const char* url = m_pHost ? m_pHost->GetBaseUrl() : nullptr;
  uint32 length = url ? uint32(std::strlen(url)) : 0;
  // ParseStoreHeader refuses a longer URL and the whole header with it, so such a URL is written
  // as an empty one.
  if (length > kMaxUrlLength) length = 0;
  tq7PTime now;
  now.SetNowUTC();
  const uint8 count = uint8(m_countries.size());
  if (out.Write(kMagic, 6) != 6 || !out.WriteUInt32(length) || (length && out.Write(url, length) != length) ||
      !out.WriteInt64(now.GetValue()) || !out.WriteUInt8(count))
    return false;
  return count == 0 || out.Write(&m_countries[0], count) == count;
}

bool CTrafficTileStore::ReadTileRecord(tq7PBinMem& out, uint32 key, bool& found, tq7PTime* expiry) {
  found = false;
  out.SetSize(0);
  out.SeekToBegin();
  tq7PAutoLock lock(*m_pLock);
  if (!m_pCache) return true;
  CStreamsCache::CReader* r = m_pCache->OpenStream(key);
  if (!r) return true;
  found = true;
  if (expiry) *expiry = r->GetTimeStamp();
  const uint32 size = r->GetSize();
  bool ok = out.Create(size ? size : 1, true) != 0;
  if (ok && size) {
    ok = out.SetSize(size) != 0 && r->Read(out.GetData(), size) == size;
    out.SeekToBegin();
  }
  delete r;
  return ok;
}

// The caller holds the lock and has checked m_pCache. The parts are written back to back; one of
// length 0 is skipped, so its pointer may be null. Close is told whether all of them were written.
bool CTrafficTileStore::WriteRecord(uint32 key, const tq7PTime& expiry, const uint8* a, uint32 na, const uint8* b,
                                    uint32 nb, const uint8* c, uint32 nc) {
  CStreamsCache::CWriter* w = m_pCache->CreateStream(key, expiry);
  if (!w) return false;
  const bool ok = (!na || w->Write(a, na) == na) && (!nb || w->Write(b, nb) == nb) && (!nc || w->Write(c, nc) == nc);
  w->Close(ok);
  delete w;
  return ok;
}

bool CTrafficTileStore::ReceiveTileData(uint32 key, const uint8* data, uint32 size, bool E, bool F, bool e, bool f,
                                        uint32 eventsLength, const tq7PTime* expiry, bool* changed) {
  if (changed) *changed = false;
  tq7PAutoLock lock(*m_pLock);
  if (!m_pCache) return false;
  const tq7PTime when = expiry ? *expiry : tq7PTime();
  if (size && !data) return false;
  const bool exists = m_pCache->Contains(key);
  // An empty reply in which no changed section lacks its has-data flag just renews the expiry; the
  // bytes stay and changed stays false. With nothing changed and no record yet, the cases below
  // write one.
  if (!((F && !f) || (E && !e)) && size == 0 && (E || F || exists)) {
    if (exists) m_pCache->Touch(key, when);
    return true;
  }
  bool ok;
  uint8 len[4];
  // With both sections in the reply the old record is not needed. For 100 bytes and an
  // eventsLength of 60 the record has 104: the length, 60 of events, 40 of flows.
  if (e && f) {
    if (eventsLength > size) return false;
    PutU32(len, eventsLength);
    ok = WriteRecord(key, when, len, 4, data, size, nullptr, 0);
  } else if ((E && F && !e && !f) || (!E && !F && !exists)) {
    ok = WriteRecord(key, when, nullptr, 0, nullptr, 0, nullptr, 0);
  } else {
    // merge with the old record: uint32 events length, events, flows
    tq7PBinMem old;
    bool found = false;
    ok = ReadTileRecord(old, key, found, nullptr);
    const uint8* p = old.GetData();
    const uint32 n = found && p ? uint32(old.GetSize()) : 0;
    uint32 oldEvents = n >= 4 ? GetU32(p) : 0;
    // a stored events length beyond the record counts as no old data
    const bool usable = n >= 4 && oldEvents <= n - 4;
    if (!usable) oldEvents = 0;
    const uint8* oldFlows = usable ? p + 4 + oldEvents : nullptr;
    const uint32 oldFlowsSize = usable ? n - 4 - oldEvents : 0;
    const uint8 *ev = nullptr, *fl = nullptr;
    uint32 nev = 0, nfl = 0;
    // A section comes from the reply, is emptied when it changed without data, or is kept from the
    // old record. If 60 bytes of events and 40 of flows are stored and 25 bytes of new events
    // arrive, the record becomes 4 + 25 + 40 = 69 bytes. The pointers into old hold because it
    // lives until WriteRecord returns.
    if (e) {
      PutU32(len, size);
      ev = data;
      nev = size;
    } else if (E) {
      PutU32(len, 0);
    } else {
      PutU32(len, oldEvents);
      ev = usable ? p + 4 : nullptr;
      nev = oldEvents;
    }
    if (f) {
      fl = data;
      nfl = size;
    } else if (!F) {
      fl = oldFlows;
      nfl = oldFlowsSize;
    }
    if (ok) ok = WriteRecord(key, when, len, 4, ev, nev, fl, nfl);
  }
  if (!ok) {
    if (m_pHost) m_pHost->CleanUpStorage();
    return false;
  }
  if (changed) *changed = E || F;
  return true;
}

void CTrafficTileStore::URLChanged() {
  tq7PAutoLock lock(*m_pLock);
  // The lock is held over both steps, so no other locked operation finds the store closed in
  // between. Close comes first because Open returns at once while a cache exists.
  TQ7_LOG(TQ7_LOG_ERROR, "Traffic URL changed - discard local cache");
  Close();
  if (!Open(true)) TQ7_LOG(TQ7_LOG_ERROR, "Error discarding traffic stream cache");
}
