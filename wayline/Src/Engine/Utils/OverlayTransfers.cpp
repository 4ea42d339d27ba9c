/*
 * Requests overlay init data and marker tiles over HTTP and turns the replies into files and
 * markers while the bytes arrive. A transfer runs from Start through the header callback and the
 * data or chunk callbacks to RequestCompleted. For init data and single tiles the decoder pushes
 * parsed parts to a consumer, which finishes and drops the file writer once the reply is complete,
 * so a writer still held at the end marks an unfinished reply. Country tiles come one per chunk,
 * each stored as its own file. Outcomes reach the caller through CallLater, not directly from
 * RequestCompleted.
 */
#include "Engine/Utils/OverlayTransfers.h"

#include <algorithm>
#include <cstring>

#include "Engine/ApiImpl/CommonSettings.h"
#include "Engine/Managers/Engine.h"
#include "Engine/Managers/SceneMgr.h"
#include "Engine/MapOverlay/Markers/MarkerOverlayInfo.h"
#include "Engine/MapOverlay/Markers/OnlineMarkerOverlayManager.h"
#include "Platform/Files/FileUtils.h"
#include "Engine/Utils/HTTPOffboard.h"
#include "Engine/Utils/OverlaysOffboard.h"
#include "Platform/Internet/HTTPConnectionPool.h"
#include "Platform/Startup/StaticData.h"
#include "Platform/System.h"
#include "Platform/TQ7Platform.h"
#include "Platform/Timers.h"

namespace {

const uint32 kDefaultLifetimeSeconds = 60;
const uint32 kMostLifetimeSeconds = 365u * 24 * 3600;
// Time values here are in microseconds, while tile files and the lifetime header use whole
// seconds; this factor converts between them.
const int64 kMicros = 1000000;

CSceneMgr* Scene() { return CStaticData::Exists() ? CStaticData::GetSceneMgr() : nullptr; }

// Without static data or a scene manager the language stays "eng", so a request can still be made.
TLanguageCode MapTextLanguage() {
  TLanguageCode language("eng");
  if (CSceneMgr* scene = Scene()) scene->GetLanguage(language, false);
  return language;
}

int64 NowMicros() {
  tq7PTime now;
  now.SetNowUTC();
  return now.GetValue();
}

}  // namespace

// ---------------------------------------------------------------------------
// The service

namespace overlay_service {

bool IsOnline() { return OverlaysOffboard::IsOnline(); }

// Fails when there is no engine yet or no service URL is configured; callers then return 0 without
// contacting the pool. The path is appended as it is, so it has to bring its own leading slash.
bool GetAddress(tq7PAString& out, const char* path) {
  CEngine* engine = CStaticData::Exists() ? CStaticData::GetEngine() : nullptr;
  if (!engine) return false;
  const TServiceUrl url = engine->GetCommonSettings().GetServiceUrlForMap(kServiceKind, true, -1);
  if (!url || url->empty()) return false;
  out.Format("%s%s", url->c_str(), path);
  return out.GetLength() != 0;
}

// Has to run before the reply is decoded, since it gives the reply a fresh memory storage for the
// icons and descriptions it carries. A null writer means decode only, which is how the cached tile
// loader uses it.
bool PrepareTilesStorage(TOverlayTilesResponse& reply, std::shared_ptr<OverlayTileFileWriter> writer) {
  reply.writeFailed = false;
  std::shared_ptr<OverlayInitMemoryStorage> local(new OverlayInitMemoryStorage());
  reply.PrepareStorage(std::move(writer), local);
  if (!local) {
    reply.writeFailed = true;
    return false;
  }
  return true;
}

}  // namespace overlay_service

// A missing or empty header gives 60 seconds. Otherwise the leading digits count and reading stops
// at the first other character: "120s" gives 120, and a value that starts with a letter gives 0.
// "99999999" passes the limit at its eighth digit and returns 31536000, which also keeps the sum
// far from overflowing.
uint32 OverlayTileLifetime(const HttpEngineHeader& header) {
  const tq7PAString value = header.GetValue("X-TQ7-LIFE-TIME");
  const char* p = value.GetString();
  if (!p || !*p) return kDefaultLifetimeSeconds;
  uint64 seconds = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    seconds = seconds * 10 + uint64(*p - '0');
    // Saturates: an endless number is a year.
    if (seconds > kMostLifetimeSeconds) return kMostLifetimeSeconds;
  }
  return uint32(seconds);
}

// ---------------------------------------------------------------------------
// Consumers

COverlayInitIconDataProvider::COverlayInitIconDataProvider(std::shared_ptr<OverlayInit> init)
    : m_OverlayInit(std::move(init)) {
  TQ7_ASSERT_TEXT(m_OverlayInit.get() != nullptr, "m_OverlayInit.get() != NULL");
}

TSharedIcon COverlayInitIconDataProvider::GetIconRawData(uint16 iconId) {
  return m_OverlayInit ? m_OverlayInit->GetIcon(iconId) : TSharedIcon();
}

// A null part path counts as a failure, like a writer that cannot begin. On success the writer
// stays set until OnComplete drops it, and OverlaysInit::RequestCompleted relies on that.
bool COverlayInitConsumer::CreateStorageWriter(uint16 overlayId, const TSharedPath& partPath) {
  failed = false;
  writer.reset(partPath ? new OverlayInitFileWriter(overlayId, partPath) : nullptr);
  if (!writer || !writer->Begin()) {
    writer.reset();
    failed = true;
    return false;
  }
  return true;
}

// One text that cannot be stored marks the whole transfer as failed, though the remaining texts
// are still tried. The flag is only looked at when the request completes.
void COverlayInitConsumer::OnDescription(const OverlayReplies::TDescription<uint16>& description) {
  if (!writer) return;
  for (uint32 i = 0; i < description.translations.size(); ++i) {
    const OverlayReplies::TTextPair& t = description.translations[i];
    if (!writer->AddDescriptionText(description.id, t.language, t.text)) failed = true;
  }
}

void COverlayInitConsumer::OnIcon(uint16 id, uint8 format, const OverlayReplies::TIconBytes& data) {
  if (writer && !writer->AddIcon(id, format, data)) failed = true;
}

void COverlayInitConsumer::OnComplete(TOverlayInitResponse& reply) {
  if (!writer) return;
  writer->SetVersion(reply.initVersion);
  if (!writer->Finish()) failed = true;
  // Dropped even if Finish failed; the failed flag carries that, while an empty writer only says
  // that the reply reached its end.
  writer.reset();
}

void COverlayTilesConsumer::OnDescription(const OverlayReplies::TDescription<uint32>& description) {
  OverlayInitMemoryStorage* local = m_pReply ? m_pReply->m_LocalStorage.get() : nullptr;
  // Storage ids are 16 bits wide. A larger id is dropped rather than cut, since 0x10001 would
  // otherwise overwrite entry 1. Only the first translation is kept.
  if (local && description.translations.size() && description.id < 0x10000u)
    local->AddDescription(uint16(description.id), description.translations[0].text);
}

void COverlayTilesConsumer::OnIcon(uint32 id, uint8 format, const OverlayReplies::TIconBytes& data) {
  OverlayInitMemoryStorage* local = m_pReply ? m_pReply->m_LocalStorage.get() : nullptr;
  if (local && id < 0x10000u) local->AddIcon(uint16(id), format, data);
}

// Maps the icon source of an item to one of three slots: 0 is the overlay's init data, 1 the icons
// sent within this reply, 6 the database. For any other value the result is empty and the marker
// gets no icon.
TSharedIconProvider COverlayTilesConsumer::Provider(TOverlayTilesResponse& reply, uint8 source) {
  const uint32 slot = source == 0 ? 0 : source == 1 ? 1 : source == 6 ? 2 : 3;
  if (slot == 3) return TSharedIconProvider();
  // Providers are created on first use and then shared by the markers of this consumer. The one
  // for slot 1 takes the local storage from the reply, so it has to be created before OnComplete
  // resets that pointer.
  if (!m_Providers[slot]) {
    if (slot == 0)
      m_Providers[slot].reset(new COverlayInitIconDataProvider(reply.m_OverlayInit));
    else if (slot == 1)
      m_Providers[slot].reset(new COverlayInitIconDataProvider(reply.m_LocalStorage));
    else
      m_Providers[slot].reset(new CDatabaseIconDataProvider());
  }
  return m_Providers[slot];
}

void COverlayTilesConsumer::OnItem(TOverlayTilesResponse& reply, TOverlayTilesResponse::Item& item) {
  OnlineMarker* marker = new OnlineMarker();
  if (!marker) return;
  marker->SetId(item.id);
  marker->SetPosition(item.latitude, item.longitude);
  if (TSharedIconProvider provider = Provider(reply, item.iconSource)) {
    MarkerIconWrapper icon;
    // Ids at or above the invalid id collapse to it before the narrowing, so that 0x10005 cannot
    // turn into icon 5.
    icon.Set(provider, item.iconId < MarkerIconWrapper::KInvalidIconId ? uint16(item.iconId)
                                                                     : uint16(MarkerIconWrapper::KInvalidIconId));
    marker->SetIcon(icon);
  }
  marker->SetName(item.name);
  if (item.previewUrl.GetDataLength())
    marker->SetPreviewUrl(item.previewUrl);
  else
    marker->SetPreviewUrlTemplate(reply.previewUrlTemplate);
  marker->SetValues(item.values);
  // One missing dimension replaces both: an item of 32 by 0 with a default of 24 by 24 becomes 24
  // by 24, never a mix of the two.
  if (item.width == 0 || item.height == 0) {
    TQ7_ASSERT_TEXT(reply.defaultSize.width != 0 && reply.defaultSize.height != 0,
                    "defaultSize.width != 0 && defaultSize.height != 0");
    item.width = reply.defaultSize.width;
    item.height = reply.defaultSize.height;
  }
  marker->SetSize(item.width, item.height);
  marker->SetShortValue(item.shortValue);
  // Without a sink, or when Add returns anything but 0, the marker has no taker and is released
  // here.
  if (!reply.markerSink || reply.markerSink->Add(marker) != 0) marker->Release();
}

void COverlayTilesConsumer::OnComplete(TOverlayTilesResponse& reply) {
  TQ7_ASSERT_TEXT(reply.m_ExpirationTimestamp != nullptr, "m_ExpirationTimestamp != NULL");
  if (std::shared_ptr<OverlayTileFileWriter> writer = reply.m_TileWriter) {
    // A transfer points this at the expiry it worked out from the response header, so the file and
    // the caller get the same time. The reply's own lifetime counts only when no such pointer was
    // set.
    const int64 expiry = reply.m_ExpirationTimestamp ? *reply.m_ExpirationTimestamp
                                                     : NowMicros() + int64(reply.lifeTimeSeconds) * kMicros;
    writer->SetVersion(reply.initVersion);
    writer->SetExpirationTime(uint32(expiry / kMicros));
    if (!writer->Finish()) reply.writeFailed = true;
    // Dropping the writer is the sign of a complete reply; OverlaysTiles::RequestCompleted reports
    // -6 if it is still there.
    reply.m_TileWriter.reset();
  }
  // Only the reply's reference goes away; an icon provider made for source 1 holds its own, so
  // markers can still load their icons.
  reply.m_LocalStorage.reset();
}

bool TTilesReplyReader::Feed(const void* data, uint32 size) {
  if (decoder.HasError()) return false;
  // One reply per transfer: a byte after its end is a damaged body, never a
  // second reply over the first one's version and markers.
  if (ended) return size == 0;
  TDecodeInput in{static_cast<const uint8*>(data), static_cast<const uint8*>(data) + size};
  if (in.pos < in.end && decoder.Decode(in)) ended = true;
  // Bytes left over count as damage. If the reply ends after 90 bytes of a 100 byte block, ended
  // is set but the position is short of the end, so the result is false.
  return !decoder.HasError() && in.pos == in.end;
}

// ---------------------------------------------------------------------------
// Init transfer

OverlaysInit::OverlaysInit(const CMarkerOverlayManagerPtr& manager, const TDone& done)
    : m_Manager(manager), m_Done(done) {
  // The reply reports to the consumer during decoding, so the sink must be in place before the
  // first data arrives.
  m_Reply.SetSink(&m_Consumer);
}

bool OverlaysInit::CreateStorageWriter(uint16 overlayId, const TSharedPath& partPath) {
  return m_Consumer.CreateStorageWriter(overlayId, partPath);
}

int OverlaysInit::Start(uint16 overlayId, const TSharedPath& partPath, tq7Api::IProgressListener* listener) {
  m_Listener = listener;
  tq7PAString url;
  if (!overlay_service::GetAddress(url, "/overlaysinit_terra6")) return 0;
  const uint32 variant = tq7Platform::GetAppVariant();
  // The body is a list of tagged fields: the tag is the field number shifted left by 3, with 0 in
  // the low bits for a varint. Field 1 is the app variant and field 2 the overlay id, so the tags
  // are 8 and 16.
  tq7PStreamPtr body = HTTPOffboard::BuildBody(
      [&](TEncodeCursor& c) {
        return c.PutVarint(1 << 3) && c.PutVarint(variant) && c.PutVarint(2 << 3) && c.PutVarint(overlayId);
      },
      4096);
  if (!body || !CreateStorageWriter(overlayId, partPath)) return 0;
  HTTPConnectionPool* pool = tq7Platform::GetConnectionPool();
  CSceneMgr* scene = Scene();
  if (!pool) return 0;
  return pool->Request(url, body, this, overlay_service::kOwnerInit, 0, true,
                       scene ? &scene->GetTransferStatistics() : nullptr, 0, 0, nullptr);
}

void OverlaysInit::HeaderRecieved(const HttpEngineHeader& header) { m_StatusError = header.GetStatus() != 200; }

int OverlaysInit::DataReceived(const void* data, uint32 size) {
  // An error page is read to its end, never decoded.
  if (m_StatusError || size == 0) return 0;
  if (m_Decoder.HasError()) return -21;
  TDecodeInput in{static_cast<const uint8*>(data), static_cast<const uint8*>(data) + size};
  // A true result from Decode continues with the rest of the block, so more than one message may
  // arrive in it. Bytes that remain after the loop are reported as damage.
  while (in.pos < in.end && m_Decoder.Decode(in)) {
  }
  return m_Decoder.HasError() || in.pos != in.end ? -21 : 0;
}

// The first cause wins: a transport error is passed on unchanged, a status other than 200 gives
// -15, and a storage failure or a reply that never completed gives -6. In each case the unfinished
// writer is dropped.
void OverlaysInit::RequestCompleted(int result) {
  int outcome = result;
  if (result != 0) {
    m_Consumer.writer.reset();
    m_Consumer.failed = false;
  } else if (m_StatusError) {
    m_Consumer.writer.reset();
    outcome = -15;
  } else if (m_Consumer.failed || m_Consumer.writer) {
    m_Consumer.writer.reset();
    outcome = -6;
  }
  // The callback receives all it needs as arguments and does not touch this object, which no
  // longer exists by the time it runs.
  tq7PEmulTimer::CallLater(0, tq7std::procedure<void>(&OverlaysInit::NotifyDone, m_Done, m_Manager, outcome,
                                                      m_Listener));
  // The pool deletes the transfer after this.
}

void OverlaysInit::NotifyDone(TDone done, CMarkerOverlayManagerPtr manager, int result,
                              tq7Api::IProgressListener* listener) {
  done(manager, result, listener);
}

// ---------------------------------------------------------------------------
// Tile transfer

OverlaysTiles::OverlaysTiles(const CMarkerOverlayManagerPtr& manager, const TDone& done, OverlaysOffboard* client)
    : m_Manager(manager), m_Done(done), m_Client(client) {}

int OverlaysTiles::Start(const TInputs& inputs) {
  m_Error = false;
  tq7PAString url;
  if (!inputs.init || !overlay_service::GetAddress(url, "/overlaystiles_terra6")) return 0;
  // Kept because the header and completion callbacks need the part path, tile id, init data and
  // key after Start has returned.
  m_In = inputs;
  TOverlayTilesResponse& reply = m_Reader.reply;
  reply.markerSink = inputs.markerSink;
  // Set up now but filled in by HeaderRecieved, which runs before any body data is decoded;
  // OnComplete then reads the final value through this pointer.
  reply.m_ExpirationTimestamp = &m_Expiry;
  reply.previewUrlTemplate = inputs.preview;
  reply.defaultSize.width = inputs.defaultWidth;
  reply.defaultSize.height = inputs.defaultHeight;
  reply.m_OverlayInit = inputs.init;
  reply.preferredLanguage = MapTextLanguage();
  const uint32 variant = tq7Platform::GetAppVariant();
  const uint16 overlayId = inputs.init->GetOverlayId();
  const uint32 tileId = inputs.tileId;
  tq7PStreamPtr body = HTTPOffboard::BuildBody(
      [&](TEncodeCursor& c) {
        // One tile: {1: tile id, 2: 0} as field 3.
        uint8 nested[16];
        uint32 n = 0;
        nested[n++] = 1 << 3;
        // Seven bits per byte, lowest first, with the high bit set while more follow. Tile 300
        // becomes AC 02, making the nested message 08 AC 02 10 00 with n = 5. The largest id takes
        // five bytes, so n stays at 8 or less.
        for (uint32 v = tileId; ; v >>= 7) {
          nested[n++] = uint8((v & 0x7F) | (v >= 0x80 ? 0x80 : 0));
          if (v < 0x80) break;
        }
        nested[n++] = 2 << 3;
        nested[n++] = 0;
        return c.PutVarint(1 << 3) && c.PutVarint(variant) && c.PutVarint(2 << 3) && c.PutVarint(overlayId) &&
               c.PutVarint(3 << 3 | 2) && c.PutVarint(n) && c.PutBytes(nested, n);
      },
      4096);
  HTTPConnectionPool* pool = tq7Platform::GetConnectionPool();
  CSceneMgr* scene = Scene();
  if (!body || !pool) return 0;
  return pool->Request(url, body, this, overlay_service::kOwnerTile, inputs.requestId, true,
                       scene ? &scene->GetTransferStatistics() : nullptr, 0, 0, nullptr);
}

// Called only after a 200 status, so an error reply never starts a part file. The writer is handed
// to the reply, where the chunk callbacks and the consumer find it.
bool OverlaysTiles::BeginWriter() {
  std::shared_ptr<OverlayTileFileWriter> writer(
      m_In.partPath ? new OverlayTileFileWriter(m_In.init->GetOverlayId(), m_In.tileId, m_In.partPath) : nullptr);
  if (!writer || !writer->Begin()) return false;
  return overlay_service::PrepareTilesStorage(m_Reader.reply, writer);
}

// Stores a tile without content, so that "no markers here" is cached with an expiry like any other
// answer. There is no reply to take a version from, so the version of the init data is used.
// m_Expiry must already be set.
void OverlaysTiles::FinishEmpty() {
  std::shared_ptr<OverlayTileFileWriter> writer = m_Reader.reply.m_TileWriter;
  m_Empty = true;
  if (!writer) return;
  writer->SetVersion(m_In.init->GetVersion());
  writer->SetExpirationTime(uint32(m_Expiry / kMicros));
  if (!writer->Finish()) m_Error = true;
  m_Reader.reply.m_TileWriter.reset();
}

void OverlaysTiles::HeaderRecieved(const HttpEngineHeader& header) {
  if (header.GetStatus() != 200) {
    m_Error = true;
    return;
  }
  if (!BeginWriter()) m_Error = true;
  // Must come before FinishEmpty, which writes this value into the file. A lifetime of 3600 means
  // one hour after the header arrived.
  m_Expiry = NowMicros() + int64(OverlayTileLifetime(header)) * kMicros;
  if (m_In.expiration) m_In.expiration->SetValue(m_Expiry);
  // Only an announced length of 0 says "nothing new": a reply without a
  // length (HTTP chunked coding) is judged by what arrives.
  m_LengthGiven = header.GetValue("Content-Length").GetLength() != 0;
  if (!m_Error && m_LengthGiven && header.GetContentSize() == 0) FinishEmpty();
}

int OverlaysTiles::DataReceived(const void*, uint32 size) {
  // Data outside chunks is neither stored nor decoded. Noting it keeps RequestCompleted from
  // taking the reply for an empty one; the writer stays unfinished and the outcome is -6.
  if (size) m_GotPlainBody = true;
  return 0;
}

void OverlaysTiles::ChunkStarted(uint32) { m_GotChunk = true; }

int OverlaysTiles::OnChunkData(const void* data, uint32 size) {
  m_GotChunk = true;
  if (m_Error) return -21;
  std::shared_ptr<OverlayTileFileWriter> writer = m_Reader.reply.m_TileWriter;
  // The writer is also gone once the reply has completed, so a further chunk after the end of the
  // reply is refused here.
  if (!writer) {
    TQ7_ASSERT_TEXT(false, "m_TileStorage.get() != NULL");
    m_Error = true;
    return -21;
  }
  // The raw bytes are written before they are decoded, because decoding the last of them finishes
  // the writer through OnComplete. In the other order the end of the tile would be missing from
  // its file. The loader later feeds these same bytes to the same kind of reader.
  if (!writer->Write(data, size) || !m_Reader.Feed(data, size)) {
    m_Error = true;
    return -21;
  }
  return 0;
}

void OverlaysTiles::OnChunkEnd(const void*, uint32 size) {
  TQ7_ASSERT_TEXT(size == 0, "size == 0");
  if (size) m_Error = true;
}

void OverlaysTiles::RequestCompleted(int result) {
  int outcome = result;
  if (result == 0) {
    const TOverlayTilesResponse& reply = m_Reader.reply;
    // No length, no chunk and no body: only now is it certain that nothing came, so the tile is
    // stored as empty.
    if (!m_Error && !m_Empty && !m_GotChunk && !m_GotPlainBody && !m_LengthGiven) FinishEmpty();
    // Errors are tested before m_Empty, since a failed Finish in FinishEmpty leaves both flags
    // set. The version comes last: with init data 4 and a reply made for 5 the tile file is
    // complete, but the outcome is -17.
    if (m_Error)
      outcome = -15;
    else if (m_Empty)
      outcome = 0;
    else if (reply.writeFailed || reply.m_TileWriter)
      outcome = -6;
    else if (reply.initVersion > m_In.init->GetVersion())
      outcome = -17;
  }
  TTileRequestParameter parameter;
  parameter.m_TileId = m_In.tileId;
  parameter.m_RequestId = m_In.requestId;
  parameter.m_DataVersion = m_Reader.reply.initVersion;
  parameter.m_Key = m_In.key;
  tq7PEmulTimer::CallLater(0, tq7std::procedure<void>(&OverlaysTiles::NotifyDone, m_Done, m_Manager, outcome,
                                                      parameter));
  // The request is taken off the client's list here, while the callback queued above carries its
  // own copy of the tile id, request id and key.
  if (m_Client) m_Client->RemoveTileRequest(m_In.key);
  // An unfinished writer leaves its file marked "fail"; the pool deletes
  // the transfer after this.
  m_Reader.reply.m_TileWriter.reset();
}

void OverlaysTiles::NotifyDone(TDone done, CMarkerOverlayManagerPtr manager, int result,
                               TTileRequestParameter parameter) {
  done(manager, result, parameter);
}

// ---------------------------------------------------------------------------
// Country tiles

int COverlayTilesForIsoDownloader::Start(const TDone& done, const CMarkerOverlayManagerPtr& manager, uint16 overlayId,
                                         const tq7std::vector<uint16>& countries,
                                         const std::shared_ptr<OverlayUpdateInfoStorage>& store,
                                         tq7Api::IProgressListener* listener, uint32 requestId) {
  tq7PAString url;
  if (countries.empty() || !overlay_service::GetAddress(url, "/overlaystiles_terra6")) return 0;
  m_Done = done;
  m_Manager = manager;
  m_OverlayId = overlayId;
  if (!m_Sorted.reserve(countries.size())) return 0;
  for (uint32 i = 0; i < countries.size(); ++i) m_Sorted.push_back(countries[i]);
  // The sorted copy serves the binary search in OnChunkEnd; the request itself keeps the caller's
  // order.
  std::sort(m_Sorted.begin(), m_Sorted.end());
  m_Listener = listener;
  m_RequestId = requestId;
  m_Store = store;
  const uint32 variant = tq7Platform::GetAppVariant();
  tq7PStreamPtr body = HTTPOffboard::BuildBody(
      [&](TEncodeCursor& c) {
        // Packed country numbers (field 4), then their last update times
        // (field 5), in the caller's order.
        tq7PBinMem numbers, times;
        // Appends one varint. Five bytes hold any 32 bit value, seven bits at a time: 840 is
        // written as C8 06.
        auto put = [](tq7PBinMem& to, uint32 v) {
          uint8 b[5];
          uint32 n = 0;
          for (;; v >>= 7) {
            b[n++] = uint8((v & 0x7F) | (v >= 0x80 ? 0x80 : 0));
            if (v < 0x80) break;
          }
          return to.Write(b, n) == n;
        };
        bool ok = true;
        // Both lists must have the same length and order, because a time belongs to the country at
        // the same position. A country without a known update, or a missing store, sends 0.
        for (uint32 i = 0; ok && i < countries.size(); ++i)
          ok = put(numbers, countries[i]) && put(times, store ? store->GetTimestamp(countries[i], 0) : 0);
        return ok && c.PutVarint(1 << 3) && c.PutVarint(variant) && c.PutVarint(2 << 3) && c.PutVarint(overlayId) &&
               c.PutVarint(4 << 3 | 2) && c.PutVarint(numbers.GetSize()) &&
               c.PutBytes(numbers.GetData(), uint32(numbers.GetSize())) && c.PutVarint(5 << 3 | 2) &&
               c.PutVarint(times.GetSize()) && c.PutBytes(times.GetData(), uint32(times.GetSize()));
      },
      4096);
  HTTPConnectionPool* pool = tq7Platform::GetConnectionPool();
  CSceneMgr* scene = Scene();
  if (!body || !pool) return 0;
  return pool->Request(url, body, this, overlay_service::kOwnerCountries, requestId, true,
                       scene ? &scene->GetTransferStatistics() : nullptr, 0, 0, nullptr);
}

void COverlayTilesForIsoDownloader::HeaderRecieved(const HttpEngineHeader& header) {
  if (header.GetStatus() != 200) {
    m_Error = true;
    return;
  }
  // Worked out once from the header, so all tiles of this reply expire at the same second.
  m_ExpirationSeconds = uint32(NowMicros() / kMicros) + OverlayTileLifetime(header);
}

void COverlayTilesForIsoDownloader::OnChunkBegin() {
  if (m_Error) return;
  // The tile id is not known until the chunk has been decoded, so the file begins with 0 and
  // OnChunkEnd sets the real id. Each chunk uses the same part path, which is free again once the
  // previous tile has been moved away.
  m_Writer.reset(new OverlayTileFileWriter(m_OverlayId, 0,
                                           COnlineMarkerOverlayManager::GetRequestTilePartPath(m_OverlayId, m_RequestId)));
  if (!m_Writer || !m_Writer->Begin()) {
    m_Writer.reset();
    m_Error = true;
  }
}

int COverlayTilesForIsoDownloader::OnChunkData(const void* data, uint32 size) {
  // After a failed chunk the rest is read to the end, neither stored nor
  // decoded: the transfer ends and reports -15 with the tiles kept so far.
  if (m_Error) return 0;
  if (!m_Writer) {
    TQ7_ASSERT_TEXT(false, "m_Error || m_CurrentTileStorage.get() != NULL");
    m_Error = true;
    return -21;
  }
  if (!m_Writer->Write(data, size) || m_Decoder.HasError()) {
    m_Error = true;
    return -21;
  }
  TDecodeInput in{static_cast<const uint8*>(data), static_cast<const uint8*>(data) + size};
  while (in.pos < in.end && m_Decoder.Decode(in)) {
  }
  if (m_Decoder.HasError() || in.pos != in.end) {
    m_Error = true;
    return -21;
  }
  return 0;
}

// Reply and decoder are reused for the next chunk. Without this, country codes and the decoded
// flag of one tile would carry over to the next.
void COverlayTilesForIsoDownloader::ResetChunk() {
  m_Reply.countryCodes.clear();
  m_Reply.decoded = false;
  m_Reply.tileId = m_Reply.initVersion = m_Reply.updateTime = m_Reply.reserved4 = 0;
  m_Decoder.Reset();
}

// Ends one tile: completes its file header from the decoded reply, then moves the part file to its
// final path. A chunk that ended without a decoded reply sets m_Error, and nothing is moved.
void COverlayTilesForIsoDownloader::OnChunkEnd(const void*, uint32 size) {
  if (m_Error) return;
  if (size) {
    TQ7_ASSERT_TEXT(false, "size == 0");
    m_Error = true;
  } else if (m_Reply.decoded && m_Writer) {
    m_Writer->SetTileId(m_Reply.tileId);
    m_Writer->SetVersion(m_Reply.initVersion);
    m_Writer->SetExpirationTime(m_ExpirationSeconds);
    // Tiles may carry different versions; the caller gets the highest, so 3, 5 and 4 report 5.
    if (m_Reply.initVersion > m_HighestVersion) m_HighestVersion = m_Reply.initVersion;
    for (uint32 i = 0; m_Store && i < m_Reply.countryCodes.size(); ++i) {
      const uint16 number = m_Reply.countryCodes[i];
      // Update times are recorded only for countries that were asked for, even if the reply names
      // others.
      if (std::binary_search(m_Sorted.begin(), m_Sorted.end(), number)) m_Store->SetTimestamp(number, m_Reply.updateTime);
    }
    if (!m_Writer->Finish()) m_Error = true;
  } else {
    m_Error = true;
  }
  // The writer is let go before its file is moved or deleted.
  m_Writer.reset();
  if (!m_Error) {
    TSharedPath from = COnlineMarkerOverlayManager::GetRequestTilePartPath(m_OverlayId, m_RequestId);
    TSharedPath to = COnlineMarkerOverlayManager::GetTilePath(m_OverlayId, m_Reply.tileId);
    if (from && (!to || !tq7PFiles::MoveFile(from->GetString(), to->GetString(), true)))
      tq7PFiles::DeleteFile(from->GetString());
  }
  ResetChunk();
}

void COverlayTilesForIsoDownloader::RequestCompleted(int result) {
  // A transport error takes precedence; -15 stands for a transfer that ended normally but had a
  // bad status or a failed tile.
  const int outcome = result == 0 && m_Error ? -15 : result;
  m_Writer.reset();
  tq7PEmulTimer::CallLater(0, tq7std::procedure<void>(&OverlaysOffboard::NotifyCountryTilesDone, m_Done, m_Manager, m_HighestVersion,
                                                      outcome, m_Listener));
}

