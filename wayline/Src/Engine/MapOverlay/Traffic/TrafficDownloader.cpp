/*
 * Posts requests for traffic tiles and translations over HTTP and parses the binary replies for a
 * listener. A request takes an idle session, writes its body, resets the reply state and goes to
 * the connection pool, which then calls the session back with header, data and completion. Tile
 * replies are parsed while they arrive, translations only once complete. The session list keeps an
 * order that the code relies on: idle sessions at the front, busy ones at the back, so that
 * looking at one end is enough. The list and the URLs are guarded by m_lock, which is taken again
 * by nested calls and so has to be recursive.
 */
#include "Engine/MapOverlay/Traffic/TrafficDownloader.h"

#include <sched.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "Platform/Streams/FileStream.h"
#include "Platform/Logger.h"
#include "Platform/TQ7Platform.h"

namespace {

// Five characters without a terminating zero, so it is written with an explicit length and cannot
// be used as a C string.
const char kRequestMagic[5] = {'t', 'f', 'c', 'h', 'd'};

// A cursor over reply bytes: every read fails (false) when the bytes end.
struct Cursor {
  // p moves only when a read succeeds; a failed one leaves it in place, so the distance from the
  // start of the data stays a usable position.
  const uint8* p;
  const uint8* end;
  uint32 Left() const { return uint32(end - p); }
  bool U8(uint8& v) {
    if (Left() < 1) return false;
    v = *p++;
    return true;
  }
  bool U32(uint32& v) {
    if (Left() < 4) return false;
    // Put together byte by byte, low byte first, so neither the host's byte order nor the
    // alignment of p matters.
    v = uint32(p[0]) | uint32(p[1]) << 8 | uint32(p[2]) << 16 | uint32(p[3]) << 24;
    p += 4;
    return true;
  }
  bool F32(float& v) {
    uint32 bits;
    if (!U32(bits)) return false;
    std::memcpy(&v, &bits, 4);
    return true;
  }
  // One byte, or two when bit 0 of the first is set; the value above bit 0.
  bool Compact16(uint32& v) {
    // The byte 0x0A gives 5. The bytes 0x0B 0x01 form 0x010B, and shifted by one that is 133. Two
    // bytes reach up to 32767.
    if (Left() < 1) return false;
    if (!(p[0] & 1)) {
      v = uint32(*p++) >> 1;
      return true;
    }
    if (Left() < 2) return false;
    v = (uint32(p[0]) | uint32(p[1]) << 8) >> 1;
    p += 2;
    return true;
  }
  // Tag in the low 3 bits: 0 to 3 more bytes, or 4 and a whole uint32.
  // bad: set for the tags 5 to 7.
  bool Compact32(uint32& v, bool& bad) {
    if (Left() < 1) return false;
    // The bytes 0x29 0x01 have tag 1, so one more byte follows: 0x0129 >> 3 = 37. Three more bytes
    // leave 29 bits for the value; larger ones need tag 4. Running out of bytes returns false
    // without bad, which lets the caller wait for more data instead of giving up.
    const uint32 code = p[0] & 7;
    if (code > 4) {
      bad = true;
      return false;
    }
    if (code == 4) {
      if (Left() < 5) return false;
      ++p;
      return U32(v);
    }
    if (Left() < code + 1) return false;
    uint32 raw = 0;
    for (uint32 i = 0; i <= code; ++i) raw |= uint32(p[i]) << (8 * i);
    p += code + 1;
    v = raw >> 3;
    return true;
  }
};

// All are negative: DataReceived treats a value below 0 as a parse failure, while 0 also covers a
// record that is still incomplete.
enum : int32 { kResultNoMemory = -14, kResultBadData = -15, kResultAborted = -6, kResultNotSupported = -4 };

}  // namespace

// ---------------------------------------------------------------------------
// Downloader

CTrafficDownloader::CTrafficDownloader(ITrafficServices* services, HTTPConnectionPool* pool)
    : m_pServices(services), m_pPool(pool ? pool : tq7Platform::GetConnectionPool()) {
  if (m_pPool) m_pPool->RegisterOwner(kOwnerId);
}

CTrafficDownloader::~CTrafficDownloader() {
  // Has to come before the deletes, because the pool calls back into busy sessions by pointer.
  CancelAll();
  for (TSession* s : m_Sessions) delete s;
  m_Sessions.clear();
}

// Looking at the front is enough, as busy sessions are moved to the back. The session is not yet
// busy on return, so the caller must keep m_lock until Post has moved it, or a second thread could
// get the same one.
CTrafficDownloader::TSession* CTrafficDownloader::GetFreeSession(IListener* listener) {
  tq7PAutoLock lock(m_lock);
  TSession* s = nullptr;
  if (!m_Sessions.empty() && m_Sessions.front()->IsIdle()) {
    s = m_Sessions.front();
  } else if (m_Sessions.size() < kMaxSessions) {
    s = new TSession(this);
    if (!s) return nullptr;
    // The id belongs to the session, not to a single request: it is kept when the session is used
    // again, and CancelAll names the transfer to the pool by it.
    s->m_RequestId = m_nextRequestId++;
    if (!m_Sessions.insert(m_Sessions.begin(), s)) {
      m_Sessions.clear_failed();
      delete s;
      return nullptr;
    }
  }
  if (s) {
    s->m_pListener = listener;
    s->m_pOwner = this;
  }
  return s;
}

void CTrafficDownloader::MoveToBack(TSession* s) {
  tq7PAutoLock lock(m_lock);
  TSession** at = std::find(m_Sessions.begin(), m_Sessions.end(), s);
  if (at == m_Sessions.end()) return;
  // Moves one session and keeps the order of the others: A in [A, B, C] gives [B, C, A].
  std::rotate(at, at + 1, m_Sessions.end());
}

void CTrafficDownloader::MoveToFront(TSession* s) {
  tq7PAutoLock lock(m_lock);
  TSession** at = std::find(m_Sessions.begin(), m_Sessions.end(), s);
  if (at == m_Sessions.end()) return;
  // The reverse: C in [A, B, C] gives [C, A, B].
  std::rotate(m_Sessions.begin(), at, at + 1);
}

void CTrafficDownloader::SessionDone(TSession* s) {
  tq7PAutoLock lock(m_lock);
  s->m_pListener = nullptr;
  MoveToFront(s);
}

// The flags tell the receiver which optional parts follow. The two rectangles are sent together or
// not at all, yet lie apart: tileRange before the tile list, pGridRectRB at the very end. A false
// return can leave a partly written stream, so the body must not be sent then.
bool CTrafficDownloader::WriteTilesRequest(tq7PStream& out, uint32 mapId, uint32 mapFileNumber,
                                           const TReqTilesLits& tiles, const recti* tileRange,
                                           const recti* pGridRectRB, bool setFlag10, const uint8* countries,
                                           uint32 countryCount) {
  const bool rects = tileRange && pGridRectRB;
  const bool withCountries = countries != nullptr;
  // The count is sent as a single byte.
  if (withCountries && countryCount > 255) return false;
  uint16 flags = 0x01;
  if (setFlag10) flags |= 0x10;
  if (rects) flags |= 0x08 | 0x40;
  if (withCountries) flags |= 0x20;
  auto rect = [&out](const recti& r) {
    return out.WriteInt32(r.left) && out.WriteInt32(r.top) && out.WriteInt32(r.right) && out.WriteInt32(r.bottom);
  };
  if (out.Write(kRequestMagic, 5) != 5 || !out.WriteUInt8(1) || !out.WriteUInt16(flags) || !out.WriteUInt32(mapId) ||
      !out.WriteUInt32(mapFileNumber))
    return false;
  if (rects && !rect(*tileRange)) return false;
  const uint32 n = tiles.size();
  if (!out.WriteUInt32(n)) return false;
  for (uint32 i = 0; i < n; ++i) {
    const TReqTileEntry& e = tiles[i];
    if (i == 0) {
      if (!out.WriteUInt32(e.nTileKey) || !tq7PBinFile::WriteCompactInt(out, int32(e.nEvtValue), true) ||
          !tq7PBinFile::WriteCompactInt(out, int32(e.nFlowValue), true))
        return false;
      continue;
    }
    // Later entries are sent as differences to the one before, which keeps the numbers small: keys
    // 1000, 1003, 1010 go out as 1000, 3, 7. A value falling from 9 to 5 wraps in unsigned
    // arithmetic and becomes -4 through the cast.
    const TReqTileEntry& p = tiles[i - 1];
    if (!tq7PBinFile::WriteCompactInt32(out, int32(e.nTileKey - p.nTileKey), false) ||
        !tq7PBinFile::WriteCompactInt(out, int32(e.nEvtValue - p.nEvtValue), true) ||
        !tq7PBinFile::WriteCompactInt(out, int32(e.nFlowValue - p.nFlowValue), true))
      return false;
  }
  if (withCountries) {
    if (!out.WriteUInt8(uint8(countryCount))) return false;
    if (countryCount && out.Write(countries, countryCount) != countryCount) return false;
  }
  if (rects && !rect(*pGridRectRB)) return false;
  return true;
}

// The map id is not part of this body; it only selects the URL in Post.
bool CTrafficDownloader::WriteTranslationRequest(tq7PStream& out, const TLanguageCode& language) {
  return out.Write(kRequestMagic, 5) == 5 && out.WriteUInt8(1) && out.WriteUInt16(0) &&
         out.WriteInt32(int32(language.language)) && out.WriteInt32(int32(language.region)) &&
         out.WriteInt32(int32(language.script)) && out.WriteInt32(int32(language.variant));
}

// Expects m_lock held, the body rewound and BeginReply done, since callbacks can start as soon as
// the pool has the request. On failure the tile list is swapped back to the caller and the session
// returns to the front; without a URL it has not been moved yet, so only the list needs undoing.
bool CTrafficDownloader::Post(TSession* s, uint32 mapId, IListener* listener, const char* what,
                              TReqTilesLits* tiles) {
  const char* url = GetRawTrafficUrl(mapId, listener);
  if (!url) {
    TQ7_LOG(TQ7_LOG_ERROR, "Traffic service unavailable ( no URL )");
    if (tiles) tiles->swap(s->m_Tiles);
    return false;
  }
  // Busy before the pool may complete it.
  MoveToBack(s);
  {
    tq7PAutoLock lock(m_lock);
    m_TransferStatistics = m_pServices ? m_pServices->GetTrafficStatistics() : nullptr;
    // The session keeps its own reference because the pool gets a bare pointer, and the next Post
    // replaces the member of the downloader while this transfer may still run.
    s->m_Statistics = m_TransferStatistics;
  }
  if (!m_pPool || m_pPool->Request(tq7PAString(url), s->m_RequestBody, s, kOwnerId, s->m_RequestId, false,
                                   s->m_Statistics.get(), 0, 0, nullptr) != 1) {
    TQ7_LOG(TQ7_LOG_ERROR, "%s", what);
    if (tiles) tiles->swap(s->m_Tiles);
    MoveToFront(s);
    return false;
  }
  return true;
}

bool CTrafficDownloader::RequestTranslation(uint32 mapId, const TLanguageCode& language, IListener* listener) {
  // Held from choosing the session until it is posted, so that no other thread can pick the same
  // idle one in between.
  tq7PAutoLock lock(m_lock);
  TSession* s = GetFreeSession(listener);
  if (!s) {
    TQ7_LOG(TQ7_LOG_ERROR, "No more traffic sessions available");
    return false;
  }
  bool ok = false;
  if (!s->m_RequestBody) s->m_RequestBody = std::make_shared<tq7PBinMem>();
  if (s->m_RequestBody) {
    tq7PStream& body = *s->m_RequestBody;
    body.SetSize(0);
    body.SeekToBegin();
    if (WriteTranslationRequest(body, language)) {
      body.SeekToBegin();
      s->BeginReply(listener, 0);
      ok = Post(s, mapId, listener, "Error requesting traffic translations", nullptr);
    }
  }
  if (!ok) s->m_pListener = nullptr;
  return ok;
}

// The list must ascend by nTileKey, as ParseTiles searches it by halving. On success its content
// moves into the session and the caller's list is left empty; when posting fails the caller gets
// it back.
bool CTrafficDownloader::RequestTiles(uint32 mapId, uint32 mapFileNumber, TReqTilesLits& tiles,
                                      const recti* tileRange, const recti* pGridRectRB, bool setFlag10,
                                      const uint8* countries, uint32 countryCount, IListener* listener,
                                      size_t* session) {
  tq7PAutoLock lock(m_lock);
  TSession* s = GetFreeSession(listener);
  if (!s) {
    TQ7_LOG(TQ7_LOG_ERROR, "No more traffic sessions available");
    if (session) *session = 0;
    return false;
  }
  // Written before posting, because the pool may deliver callbacks carrying this handle before the
  // call returns. A failure sets it back to 0.
  if (session) *session = s->Handle();
  bool ok = false;
  if (!s->m_RequestBody) s->m_RequestBody = std::make_shared<tq7PBinMem>();
  if (s->m_RequestBody) {
    tq7PStream& body = *s->m_RequestBody;
    // Reserved once at its final size.
    body.SetSize(uint64(64) + uint64(12) * tiles.size());
    body.SetSize(0);
    body.SeekToBegin();
    if (WriteTilesRequest(body, mapId, mapFileNumber, tiles, tileRange, pGridRectRB, setFlag10, countries,
                          countryCount)) {
      body.SeekToBegin();
      // Must precede Post: a reset after it could wipe a reply that has already begun.
      s->BeginReply(listener, 1);
      s->m_Tiles.clear();
      s->m_Tiles.swap(tiles);
      ok = Post(s, mapId, listener, "Error requesting traffic tiles", &tiles);
    }
  }
  if (!ok) {
    s->m_pListener = nullptr;
    if (session) *session = 0;
  }
  return ok;
}

void CTrafficDownloader::CancelAll() {
  for (;;) {
    uint32 requestId;
    {
      tq7PAutoLock lock(m_lock);
      // Busy sessions gather at the back, so an idle last one means that no transfer is left.
      if (m_Sessions.empty() || m_Sessions.back()->IsIdle()) return;
      requestId = m_Sessions.back()->m_RequestId;
    }
    // Called without m_lock, since the completion needs that lock in SessionDone and could never
    // finish while this thread held it. The loop then looks again until the session has really
    // become idle.
    if (m_pPool) m_pPool->Cancel(kOwnerId, false, requestId, false, true);
    sched_yield();
  }
}

// The URL is kept as long as the services still list its base for this map, else a new one is
// asked for. The pointer returned leads into m_RawTrafficUrl and is good only until the next
// SetBaseUrl, so use it under m_lock as Post does.
const char* CTrafficDownloader::GetRawTrafficUrl(uint32 mapId, IListener* listener) {
  tq7PAutoLock lock(m_lock);
  if (m_BaseUrl.GetLength() && m_pServices && m_pServices->HasServiceUrl(kServiceKind, m_BaseUrl.GetString(), mapId))
    return m_RawTrafficUrl.GetLength() ? m_RawTrafficUrl.GetString() : nullptr;
  tq7PAString url;
  if (!m_pServices || !m_pServices->GetServiceUrl(kServiceKind, true, mapId, url) || url.GetLength() == 0)
    return nullptr;
  // Told only when an earlier URL is being replaced, not for the first one. At this point
  // GetBaseUrl still returns the old value.
  if (m_RawTrafficUrl.GetLength() && listener) listener->URLChanged();
  SetBaseUrl(url.GetString());
  return m_RawTrafficUrl.GetLength() ? m_RawTrafficUrl.GetString() : nullptr;
}

void CTrafficDownloader::SetBaseUrl(const char* url) {
  tq7PAutoLock lock(m_lock);
  {
    // m_BaseUrl is written under both locks, since GetBaseUrl and the 503 handling read it under
    // this one alone. The order is m_lock first and then m_baseUrlLock; nothing may take m_lock
    // while holding the latter.
    std::lock_guard<std::mutex> guard(m_baseUrlLock);
    m_BaseUrl = url ? url : "";
  }
  m_RawTrafficUrl.Empty();
  m_PrevTrafficUrl.Empty();
  if (m_BaseUrl.GetLength() == 0) return;
  m_RawTrafficUrl = m_BaseUrl;
  m_RawTrafficUrl.Append("/rawtraffic");
  m_PrevTrafficUrl = m_BaseUrl;
  m_PrevTrafficUrl.Append("/prevtraffic");
}

const char* CTrafficDownloader::GetBaseUrl() {
  std::lock_guard<std::mutex> guard(m_baseUrlLock);
  return m_BaseUrl.GetString();
}

bool CTrafficDownloader::HasServiceForMap(uint32 mapId) {
  return m_pServices && m_pServices->HasServiceUrl(kServiceKind, nullptr, mapId);
}

bool CTrafficDownloader::IsAvailable() { return m_pServices && m_pServices->IsConnected(); }

uint32 CTrafficDownloader::GetSessionCount() {
  tq7PAutoLock lock(m_lock);
  return m_Sessions.size();
}

uint32 CTrafficDownloader::GetBusySessionCount() {
  tq7PAutoLock lock(m_lock);
  uint32 n = 0;
  for (TSession* s : m_Sessions) n += s->IsIdle() ? 0 : 1;
  return n;
}

// ---------------------------------------------------------------------------
// Session

CTrafficDownloader::TSession::TSession(CTrafficDownloader* owner) : m_pOwner(owner) {}

CTrafficDownloader::TSession::~TSession() { ZLibInflateEnd(m_pInflate); }

// Two of these resets steer ParseTiles: an expiry of 0 makes it read the validity first, and
// m_Delivered = false makes it take the first tile key whole. m_Tiles is not touched here;
// RequestTiles fills it afterwards.
void CTrafficDownloader::TSession::BeginReply(IListener* listener, uint32 kind) {
  m_pListener = listener;
  m_RequestKind = kind;
  m_ParseError = 0;
  m_LastTileKey = 0;
  m_Delivered = false;
  m_Expiry = tq7PTime();
  m_ReplyFlags = 0;
  m_Status = 0;
  m_Reply.SetSize(0);
  m_Reply.SeekToBegin();
}

void CTrafficDownloader::TSession::HeaderRecieved(const HttpEngineHeader& header) {
  m_Status = header.GetStatus();
  if (m_Status == 200) {
    // Bit 0 announces the block of speed factors that ParseTiles expects before the tiles.
    m_ReplyFlags = uint32(std::strtoul(header.GetValue("TFFLAGS").GetString(), nullptr, 10));
  } else if (m_Status == 404) {
    if (m_pListener) m_pListener->ServiceUnavailable();
  } else if (m_Status == 503) {
    tq7PAString base;
    {
      // the leaf lock: the transfer's thread holds the engine's lock here
      std::lock_guard<std::mutex> guard(m_pOwner->m_baseUrlLock);
      base = m_pOwner->m_BaseUrl;
    }
    ITrafficServices* services = m_pOwner->m_pServices;
    // If nobody takes the report, the expiry is set to now plus kRetryAfter503Sec, in
    // microseconds. RequestCompleted passes it on with the empty tiles, provided the transfer
    // itself ended with 0.
    if (!services || !services->ReportUnavailable(base.GetString(), kServiceKind, -1, true)) {
      m_Expiry.SetNowLocal();
      m_Expiry.SetValue(m_Expiry.GetValue() + int64(kRetryAfter503Sec) * 1000000);
    }
  }
}

// Appends the new bytes, parses all complete records and removes them; the tail of an incomplete
// record stays for the next call. Translation replies are only collected here, as RequestCompleted
// parses them in one piece.
int CTrafficDownloader::TSession::DataReceived(const void* data, uint32 size) {
  // Only a reply with status 200 is data.
  if (m_Status != 200) return 0;
  if (m_RequestKind > 1) return kResultNotSupported;
  if (size) {
    m_Reply.SeekToEnd();
    if (m_Reply.Write(data, size) != size) return kResultNoMemory;
  }
  m_Reply.SeekToBegin();
  if (m_RequestKind == 0) return 0;
  uint32 consumed = 0;
  int32 r = ParseTiles(m_Reply.GetData(), uint32(m_Reply.GetSize()), consumed);
  if (r == 0 && consumed > 0) m_Reply.Remove(0, consumed);
  // Kept so that RequestCompleted reports an aborted transfer whatever result the pool gives.
  if (r < 0) m_ParseError = r;
  return r;
}

// With 100 bytes announced there is room for 101: a longer stream fills 101 and is refused, a
// shorter one fails the same comparison. The buffer only grows and is overwritten by the next
// call. Callers check expected against kMaxPayloadBytes beforehand.
bool CTrafficDownloader::TSession::Inflate(const uint8* src, uint32 srcSize, uint32 expected) {
  // One byte of room beyond the announced size tells a longer stream.
  if (m_Inflated.size() < expected + 1 && !m_Inflated.resize(expected + 1)) {
    m_Inflated.clear_failed();
    return false;
  }
  if (!ZLibInflateInit(m_pInflate, false)) return false;
  uint32 in = srcSize, out = expected + 1;
  // The record holds the whole stream: it must reach its end.
  return ZLibInflate(m_pInflate, src, in, m_Inflated.data(), out) && out == expected && ZLibStreamEnded(m_pInflate);
}

// Can be resumed: when the bytes run out it returns 0 with consumed at the end of the last
// complete part, and the next call reads the unfinished part again from its start. For this to
// work, nothing is delivered or remembered before a part has been read in full.
int32 CTrafficDownloader::TSession::ParseTiles(const uint8* data, uint32 size, uint32& consumed) {
  consumed = 0;
  Cursor c{data, data + size};
  if (!data) c.end = c.p = nullptr;
  IListener* listener = m_pListener;
  // Zero means that the validity has not been read yet. It comes in seconds and the time counts
  // microseconds, so 300 adds 300000000.
  if (m_Expiry.GetValue() == 0) {
    uint32 v;
    if (!c.Compact16(v)) return 0;
    m_Expiry.SetNowLocal();
    m_Expiry.SetValue(m_Expiry.GetValue() + int64(v) * 1000000);
    if (listener) listener->ReceiveValidity(Handle(), int32(v));
    consumed = uint32(c.p - data);
  }
  if (m_ReplyFlags & 1) {
    uint8 n;
    if (!c.U8(n)) return 0;
    // Checked before the loop below fills an array of fixed size.
    if (n > kMaxSpeedFactors) {
      TQ7_LOG(TQ7_LOG_ERROR, "Traffic reply with %u speed factors", uint32(n));
      return kResultBadData;
    }
    float factors[kMaxSpeedFactors];
    for (uint32 i = 0; i < n; ++i)
      if (!c.F32(factors[i])) return 0;
    float threshold;
    if (!c.F32(threshold)) return 0;
    if (listener) listener->ReceiveSpeedFactors(factors, n, threshold);
    // Cleared so that later calls for the same reply do not look for the block again.
    m_ReplyFlags &= ~1u;
    consumed = uint32(c.p - data);
  }
  while (c.Left() > 0) {
    uint32 key;
    // The first key is sent whole and later ones as a distance: 1000 followed by 3 means 1003.
    // After a key of 0 the next one is whole again.
    if (!m_Delivered || m_LastTileKey == 0) {
      if (!c.U32(key)) return 0;
    } else {
      uint32 delta;
      bool bad = false;
      if (!c.Compact32(delta, bad)) return bad ? kResultBadData : 0;
      key = m_LastTileKey + delta;
    }
    uint8 flags;
    if (!c.U8(flags)) return 0;
    // Bits 0 and 1 tell what the payload holds, bits 2 and 3 what has changed, and 0x10 that it is
    // compressed. 0x13 is thus a compressed payload with events and flows.
    const bool hasEvents = flags & 1, hasFlows = flags & 2, eventsChanged = flags & 4, flowsChanged = flags & 8;
    if (!hasEvents && !hasFlows) {
      if (listener &&
          !listener->ReceiveTileData(key, nullptr, 0, eventsChanged, flowsChanged, false, false, 0, &m_Expiry))
        return kResultAborted;
    } else {
      uint32 eventsLength = 0, payloadSize;
      // The split is sent only when both kinds are present: 40 of 100 bytes for events leave 60 to
      // the flows. Events alone take the whole payload, flows alone leave eventsLength at 0.
      if (hasEvents && hasFlows && !c.U32(eventsLength)) return 0;
      if (!c.U32(payloadSize)) return 0;
      // Refused at once, else a wrong size would have the session collect data for a record that
      // never completes.
      if (payloadSize > kMaxPayloadBytes) return kResultBadData;
      if (hasEvents && !hasFlows) eventsLength = payloadSize;
      if (eventsLength > payloadSize) return kResultBadData;
      // Points into the reply or the inflate buffer, both of which change after this record, so a
      // listener has to copy what it wants to keep.
      const uint8* payload;
      if (flags & 0x10) {
        uint32 compressed;
        if (!c.U32(compressed)) return 0;
        if (compressed > kMaxPayloadBytes) return kResultBadData;
        if (c.Left() < compressed) return 0;
        if (!Inflate(c.p, compressed, payloadSize)) return kResultBadData;
        c.p += compressed;
        payload = m_Inflated.data();
      } else {
        if (c.Left() < payloadSize) return 0;
        payload = c.p;
        c.p += payloadSize;
      }
      if (listener && !listener->ReceiveTileData(key, payload, payloadSize, eventsChanged, flowsChanged, hasEvents,
                                                 hasFlows, eventsLength, &m_Expiry))
        return kResultAborted;
    }
    m_LastTileKey = key;
    m_Delivered = true;
    // Binary search in the ascending request list.
    uint32 lo = 0, hi = m_Tiles.size();
    while (lo < hi) {
      const uint32 mid = (lo + hi) / 2;
      if (m_Tiles[mid].nTileKey < key)
        lo = mid + 1;
      else
        hi = mid;
    }
    // Marks the tile as answered. RequestCompleted reports the unmarked ones as empty.
    if (lo < m_Tiles.size() && m_Tiles[lo].nTileKey == key) m_Tiles[lo].nEvtValue = 0xFFFFFFFFu;
    consumed = uint32(c.p - data);
  }
  return 0;
}

// Runs once on the whole reply, so missing bytes are an error here and not a reason to wait. A
// header of 24 bytes, four for the language and two sizes of four bytes each, comes before the
// compressed text.
int32 CTrafficDownloader::TSession::ParseTranslation(const uint8* data, uint32 size) {
  Cursor c{data, data + size};
  if (!data) c.end = c.p = nullptr;
  TLanguageCode language;
  uint32 compressed, inflated;
  if (!c.U32(language.language) || !c.U32(language.region) || !c.U32(language.script) ||
      !c.U32(language.variant) || !c.U32(compressed) || !c.U32(inflated))
    return kResultAborted;
  if (compressed > kMaxPayloadBytes || inflated > kMaxPayloadBytes) return kResultBadData;
  // A cut-off reply is a failure, not an empty success.
  if (c.Left() < compressed) return kResultAborted;
  if (!Inflate(c.p, compressed, inflated)) return kResultBadData;
  if (m_pListener && !m_pListener->ReceiveTranslationData(&language, m_Inflated.data(), inflated))
    return kResultAborted;
  return 0;
}

// Settles the result before any callback: a wrong status first, then a parse error, which
// overrides it. A translation answered with 503 has no bytes collected, so ParseTranslation turns
// it into an aborted one.
void CTrafficDownloader::TSession::RequestCompleted(int result) {
  IListener* listener = m_pListener;
  // A reply other than 200 (or the 503 the session handles) carries no data.
  if (result == 0 && m_Status != 200 && m_Status != 503) result = kResultBadData;
  // A reply the parser refused ends as an aborted transfer.
  if (m_ParseError) result = kResultAborted;
  if (m_RequestKind == 0) {
    if (result == 0) result = ParseTranslation(m_Reply.GetData(), uint32(m_Reply.GetSize()));
    if (listener) listener->ReceiveTranslationsComplete(result, Handle());
  } else if (listener) {
    if (result != 0) {
      // The list goes back with its marks, so the listener can tell delivered tiles, with
      // nEvtValue all bits set, from those to ask for again.
      listener->ReceiveTilesComplete(result, Handle(), &m_Tiles);
    } else if (m_Reply.GetSize() > 0) {
      // Bytes left over mean the last record was cut off, although the transfer itself ended well.
      listener->ReceiveTilesComplete(kResultAborted, Handle(), nullptr);
    } else {
      // Tiles the reply did not mention are delivered as empty with the reply's expiry, so each
      // requested tile gets an answer.
      for (uint32 i = 0; i < m_Tiles.size(); ++i)
        if (m_Tiles[i].nEvtValue != 0xFFFFFFFFu)
          listener->ReceiveTileData(m_Tiles[i].nTileKey, nullptr, 0, false, false, false, false, 0, &m_Expiry);
      listener->ReceiveTilesComplete(0, Handle(), nullptr);
    }
  }
  m_Reply.SetSize(0);
  m_Reply.SeekToBegin();
  // Has to be the last step: the session is then at the front, and another thread may take it for
  // a new request at once.
  m_pOwner->SessionDone(this);
}
