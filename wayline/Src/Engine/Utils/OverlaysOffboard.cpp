/*
 * Fetches the service's overlay list through the connection pool and starts the init, tile and
 * country transfers, which report through their own callbacks. Blocks of the list reply go both to
 * a part file and through a decoder into a fresh list. The end of the transfer is then posted to
 * the timer thread, where the part file and the new list replace the old ones. One list request
 * runs at a time: m_busy is set before the pool gets the request and cleared only after the
 * listener has been told. Running tile transfers are registered under m_lock, so that they can be
 * cancelled by key.
 */
#include "Engine/Utils/OverlaysOffboard.h"

#include "Engine/Managers/Engine.h"
#include "Engine/Managers/SceneMgr.h"
#include "Engine/MapOverlay/Markers/MarkerOverlayInfo.h"
#include "Engine/MapOverlay/Markers/MarkerOverlayRegistry.h"
#include "OnlineOverlaysApi.h"
#include "Platform/Files/FileUtils.h"
#include "Platform/Internet/HTTPConnectionPool.h"
#include "Platform/Internet/StructureDecoder.h"
#include "Platform/TQ7Platform.h"
#include "Platform/Timers.h"
#include "Platform/LanguageCode.h"
#include "Platform/Startup/StaticData.h"
#include "Platform/System.h"

namespace {
const char kListFile[] = "overlay.list";
// The reply grows here and is moved over kListFile only after a complete transfer, so a broken
// download leaves the last cached list as it was.
const char kListPartFile[] = "overlay.list.part";

CSceneMgr* Scene() { return CStaticData::Exists() ? CStaticData::GetSceneMgr() : nullptr; }
}  // namespace

// The list entries of a running list transfer, appended to its list.
class OverlaysOffboard::TListSink : public DecoderOverlayInfo::ISink, public tq7Alloc {
 public:
  explicit TListSink(TSharedOverlaysList list) : m_list(std::move(list)) {}
  // The callback cannot return an error, so running out of memory is kept in full: later entries
  // are dropped, and DataReceived reads the flag after each decoded block and fails the transfer.
  void OnEntry(DecoderOverlayInfo& entry) override {
    if (full || !m_list) return;
    try {
      m_list->push_back(CMarkerOverlayInfo(entry));
    } catch (const std::bad_alloc&) {
      full = true;
    }
  }
  bool full = false;

 private:
  TSharedOverlaysList m_list;
};

OverlaysOffboard::OverlaysOffboard() {
  if (HTTPConnectionPool* pool = tq7Platform::GetConnectionPool()) {
    pool->RegisterOwner(overlay_service::kOwnerList);
    pool->RegisterOwner(overlay_service::kOwnerInit);
    pool->RegisterOwner(overlay_service::kOwnerTile);
    pool->RegisterOwner(overlay_service::kOwnerCountries);
  }
}

OverlaysOffboard::~OverlaysOffboard() {
  // The list transfer observes this object, tile transfers leave its
  // registry: both end before it goes.
  if (HTTPConnectionPool* pool = tq7Platform::GetConnectionPool()) {
    pool->Cancel(overlay_service::kOwnerList, false, 0, true, true);
    pool->Cancel(overlay_service::kOwnerTile, false, 0, true, true);
    pool->UnregisterOwner(overlay_service::kOwnerList);
    pool->UnregisterOwner(overlay_service::kOwnerInit);
    pool->UnregisterOwner(overlay_service::kOwnerTile);
    pool->UnregisterOwner(overlay_service::kOwnerCountries);
  }
  // RequestCompleted releases the decoder structure, so none should be left once the cancel has
  // ended the list transfer.
  TQ7_ASSERT_TEXT(m_decoderStructure == nullptr, "m_decoderStructure == NULL");
  ReleaseListTransfer();
}

// Can be called in any state, even with nothing allocated. The order matters: the decoder points
// to the structure and the structure to the sink, so each goes before what it refers to.
void OverlaysOffboard::ReleaseListTransfer() {
  delete m_decoder;
  m_decoder = nullptr;
  delete m_decoderStructure;
  m_decoderStructure = nullptr;
  delete m_sink;
  m_sink = nullptr;
  m_writer.reset();
  m_received.reset();
}

bool OverlaysOffboard::IsOnline() {
  CEngine* engine = CStaticData::Exists() ? CStaticData::GetEngine() : nullptr;
  CSceneMgr* scene = Scene();
  return engine && scene && engine->IsOffboardConnected() &&
         scene->GetOnlineDataStorage().GetState() == COnlineDataStorage::kReadWrite;
}

bool OverlaysOffboard::MakePath(tq7PWString& out, const char* name) {
  CSceneMgr* scene = Scene();
  if (!scene || !name) return false;
  const tq7PWString& folder = scene->GetOnlineDataStorage().GetPath();
  // Without this check an empty folder would yield the bare file name, a path relative to the
  // working directory.
  if (folder.IsEmpty()) return false;
  tq7PWString tail;
  if (!tail.AssignUTF8(name) || !out.Assign(folder.GetString())) return false;
  // No separator is put in between, so the folder path has to end with its own. If this step
  // fails, out already holds the folder; callers must not use it after false.
  return out.Append(tail.GetString());
}

int32 OverlaysOffboard::RequestOverlaysList(tq7Api::IOverlaysListListener* listener) {
  if (m_busy) return -10;
  if (!IsOnline()) return -25;
  TQ7_ASSERT_TEXT(m_decoderStructure == nullptr && listener != nullptr,
                  "m_decoderStructure == NULL && listener != NULL");
  ReleaseListTransfer();
  TLanguageCode language("eng");
  if (CSceneMgr* scene = Scene()) scene->GetLanguage(language, false);
  TSharedOverlaysList list(new TOverlaysList());
  DecoderOverlayInfo* entry = list ? new DecoderOverlayInfo() : nullptr;
  TListSink* sink = entry ? new TListSink(list) : nullptr;
  // Each allocation is tried only if the one before it succeeded, so a null sink stands for a
  // failure of any of the three.
  if (!sink) {
    TQ7_ASSERT_TEXT(false, "false");
    delete entry;
    return -14;
  }
  // Entry and sink belong to this method until they are stored in the members below. Early exits
  // before that delete them by hand, later ones go through ReleaseListTransfer.
  entry->preferredLanguage = language;
  entry->sink = sink;
  m_listener = listener;
  m_error = false;
  tq7PAString url;
  HTTPConnectionPool* pool = tq7Platform::GetConnectionPool();
  if (!pool || !overlay_service::GetAddress(url, "/overlayslist_terra6")) {
    delete sink;
    delete entry;
    m_listener = nullptr;
    return -1;
  }
  pool->Cancel(overlay_service::kOwnerList, false, 0, true, true);
  const uint32 variant = tq7Platform::GetAppVariant();
  // The body is one field in protocol buffers encoding: the key 1 << 3 = 8 means field 1 with wire
  // type 0 (varint), then the value. A variant of 5 is written as the bytes 08 05.
  tq7PStreamPtr body =
      HTTPOffboard::BuildBody([&](TEncodeCursor& c) { return c.PutVarint(1 << 3) && c.PutVarint(variant); }, 4096);
  m_decoderStructure = entry;
  m_sink = sink;
  m_received = list;
  m_decoder = new StructureDecoder<DecoderOverlayInfo>(entry);
  TSharedPath part(new tq7PWString());
  // If no path can be made, m_writer stays null and the check below ends the request with -1.
  if (part && MakePath(*part, kListPartFile)) m_writer.reset(new OverlayListFileWriter(part));
  if (!body || !m_decoder || !m_writer || !m_writer->Begin()) {
    ReleaseListTransfer();
    m_listener = nullptr;
    return -1;
  }
  // Busy before the pool may complete on its worker.
  m_busy = true;
  CSceneMgr* scene = Scene();
  // Any answer but 1 means nothing runs. The listener is then forgotten without a call, and the
  // return value is the caller's only report.
  if (pool->Request(url, body, this, overlay_service::kOwnerList, 0, false,
                    scene ? &scene->GetTransferStatistics() : nullptr, 0, 0, nullptr) != 1) {
    m_busy = false;
    ReleaseListTransfer();
    m_listener = nullptr;
    return -1;
  }
  return 0;
}

void OverlaysOffboard::HeaderRecieved(const HttpEngineHeader& header) {
  // Only marks the transfer and does not stop it. A 404 whose body arrives in full ends with
  // result 0 from the pool, which RequestCompleted turns into -15.
  if (header.GetStatus() != 200) m_error = true;
}

int OverlaysOffboard::DataReceived(const void* data, uint32 size) {
  // After a refused status the bytes are read to the end, never stored.
  if (m_error) return 0;
  if (!m_decoder || !m_writer) {
    m_error = true;
    return -21;
  }
  if (size == 0) return 0;
  // The raw bytes are stored before they are decoded, so the part file is a copy of the reply and
  // not a re-encoding of the entries.
  if (!m_writer->Write(data, size)) {
    m_error = true;
    return -21;
  }
  // The decoder is kept between calls and carries its state from block to block. Each block must
  // be used up: bytes left when the loop stops count as an error, just like a decoder error or a
  // full sink.
  TDecodeInput in{static_cast<const uint8*>(data), static_cast<const uint8*>(data) + size};
  while (!m_decoder->HasError() && in.pos < in.end && m_decoder->Decode(in)) {
  }
  if (m_decoder->HasError() || in.pos != in.end || (m_sink && m_sink->full)) {
    m_error = true;
    return -21;
  }
  return 0;
}

void OverlaysOffboard::RequestCompleted(int result) {
  int32 outcome = result;
  // A transport failure is passed on unchanged. Only a transfer the pool calls successful is
  // checked further: -15 for a refused status or a bad block, -6 when the part file cannot be
  // finished.
  if (result == 0) {
    if (m_error)
      outcome = -15;
    else
      outcome = m_writer && m_writer->Finish() ? 0 : -6;
  }
  // Let go before the outcome is posted, because the timer thread moves the part file.
  m_writer.reset();
  TQ7_ASSERT_TEXT(m_listener != nullptr, "m_listener != NULL");
  tq7PEmulTimer::CallLater(0, tq7std::procedure<void>(&OverlaysOffboard::DeliverList, m_received, m_listener, outcome));
  m_listener = nullptr;
  ReleaseListTransfer();
}

// Static, and it looks the client up again through the engine, so a call still queued when the
// client is destroyed does not touch it. In that case the listener is not told.
void OverlaysOffboard::DeliverList(TSharedOverlaysList list, tq7Api::IOverlaysListListener* listener, int32 result) {
  CEngine* engine = CStaticData::Exists() ? CStaticData::GetEngine() : nullptr;
  OverlaysOffboard* client = engine ? engine->GetOverlaysOffboard() : nullptr;
  if (!client) return;
  client->m_deliverTo = listener;
  client->OnOverlaysListReceived(list, result);
}

int32 OverlaysOffboard::RequestOverlayInit(const std::shared_ptr<CMarkerOverlayManager>& owner,
                                           const OverlaysInit::TDone& done, uint16 overlayId,
                                           const std::shared_ptr<tq7PWString>& partPath,
                                           tq7Api::IProgressListener* listener) {
  if (!IsOnline()) return 0;
  OverlaysInit* transfer = new OverlaysInit(owner, done);
  if (!transfer) return 0;
  // Once started, the transfer may end on the worker at any moment, so it must not be used here
  // any more. It is deleted here only when it did not start.
  if (transfer->Start(overlayId, partPath, listener) != 0) return 1;
  delete transfer;
  return 0;
}

int32 OverlaysOffboard::RequestOverlayTile(const std::shared_ptr<CMarkerOverlayManager>& owner,
                                           const OverlaysTiles::TDone& done, const OverlaysTiles::TInputs& inputs) {
  if (!IsOnline()) return 0;
  tq7PAutoLock lock(m_lock);
  // Room is made first, so that a lack of memory shows before the transfer exists.
  if (!m_tileTransfers.reserve(m_tileTransfers.size() + 1)) return 0;
  OverlaysTiles* transfer = new OverlaysTiles(owner, done, this);
  if (!transfer) return 0;
  // Registered first: the transfer may end on the worker before Start
  // returns, and it removes itself under this lock.
  m_tileTransfers.push_back(transfer);
  if (transfer->Start(inputs) != 0) return 1;
  // The lock has been held since the push, so the last entry is still this transfer.
  m_tileTransfers.pop_back();
  delete transfer;
  return 0;
}

int32 OverlaysOffboard::RequestCountryTiles(const std::shared_ptr<CMarkerOverlayManager>& owner,
                                            const COverlayTilesForIsoDownloader::TDone& done, uint16 overlayId,
                                            const tq7std::vector<uint32>& codes,
                                            const std::shared_ptr<OverlayUpdateInfoStorage>& store,
                                            tq7Api::IProgressListener* listener) {
  if (!IsOnline()) return 0;
  tq7std::vector<uint16> numbers;
  if (!numbers.reserve(codes.size())) return 0;
  for (uint32 i = 0; i < codes.size(); ++i) numbers.push_back(OverlayReplies::PackIso3(codes[i]));
  if (numbers.empty()) {
    // Posted and not called directly, so done is never entered from inside this call. It hears
    // version 0 and result 0.
    tq7PEmulTimer::CallLater(0, tq7std::procedure<void>(&NotifyCountryTilesDone, done, owner, uint32(0), 0, listener));
    return 1;
  }
  tq7PAutoLock lock(m_lock);
  COverlayTilesForIsoDownloader* transfer = new COverlayTilesForIsoDownloader();
  if (!transfer) return 0;
  // The lock guards the counter. The first request gets number 1, and a request that fails to
  // start uses up its number too.
  if (transfer->Start(done, owner, overlayId, numbers, store, listener, ++m_countryRequests) != 0) return 1;
  delete transfer;
  return 0;
}

int32 OverlaysOffboard::CancelTileRequest(void* key) {
  uint32 requestId = 0;
  {
    tq7PAutoLock lock(m_lock);
    uint32 i = 0;
    while (i < m_tileTransfers.size() && m_tileTransfers[i]->GetKey() != key) ++i;
    if (i == m_tileTransfers.size()) return 0;
    // The id is copied under the lock, since the transfer may be gone once the lock is released.
    // The pool is called after that, as an ending transfer needs the same lock to leave the
    // registry.
    requestId = m_tileTransfers[i]->GetRequestId();
    m_tileTransfers.erase(m_tileTransfers.begin() + i);
  }
  if (HTTPConnectionPool* pool = tq7Platform::GetConnectionPool())
    pool->Cancel(overlay_service::kOwnerTile, false, requestId, false, true);
  return 1;
}

void OverlaysOffboard::NotifyCountryTilesDone(COverlayTilesForIsoDownloader::TDone done,
                                              CMarkerOverlayManagerPtr manager, uint32 version, int result,
                                              tq7Api::IProgressListener* listener) {
  done(manager, version, result, listener);
}

// Finding no entry is normal: CancelTileRequest takes the entry out before the transfer ends.
void OverlaysOffboard::RemoveTileRequest(void* key) {
  tq7PAutoLock lock(m_lock);
  for (uint32 i = 0; i < m_tileTransfers.size(); ++i)
    if (m_tileTransfers[i]->GetKey() == key) {
      m_tileTransfers.erase(m_tileTransfers.begin() + i);
      return;
    }
}

OverlaysOffboard::TSharedOverlaysList OverlaysOffboard::GetOverlaysList() {
  if (m_list) return m_list;
  TSharedPath path(new tq7PWString());
  if (!path || !MakePath(*path, kListFile)) return m_list;
  TSharedOverlaysList list(new TOverlaysList());
  TLanguageCode language("eng");
  if (CSceneMgr* scene = Scene()) scene->GetLanguage(language, false);
  OverlaysListLoaderImpl loader(path, language);
  // The list is published only after a full load. After a failure m_list stays null and the next
  // call reads the file again.
  if (list && loader.Load(list)) m_list = list;
  return m_list;
}

// Does not read the cache file: until GetOverlaysList or a completed request has set the list,
// every id gives 0.
int32 OverlaysOffboard::FindOverlayInfo(uint16 id, OverlayInfo* out) const {
  TQ7_ASSERT_TEXT(out, "overlayInfo");
  if (!m_list) return 0;
  for (const CMarkerOverlayInfo& info : *m_list) {
    if (info.GetId() != id) continue;
    if (out) *out = info.GetOverlayInfo();
    return 1;
  }
  return 0;
}

void OverlaysOffboard::OnOverlaysListReceived(const TSharedOverlaysList& list, int32 result) {
  // A failed request leaves the current list and the cache file in place, but the listener is
  // still told and m_busy still cleared.
  if (result == 0 && list) {
    tq7PWString from, to;
    if (!MakePath(from, kListPartFile) || !MakePath(to, kListFile) ||
        !tq7PFiles::MoveFile(from.GetString(), to.GetString(), true))
      TQ7_ASSERT_TEXT(false, "false");
    if (m_list && m_list != list) m_retiredLists.push_back(m_list);
    m_list = list;
    CMarkerOverlayRegistry* registry = CMarkerOverlayRegistry::Get();
    TQ7_ASSERT_TEXT(registry, "overlaysManager != NULL");
    if (registry) registry->UpdateOverlayInfos(*list);
  }
  tq7Api::IOverlaysListListener* listener = m_deliverTo;
  m_deliverTo = nullptr;
  if (listener) listener->NotifyComplete(result, nullptr);
  // Cleared after the listener's call, so a listener that asks for the list again from inside
  // NotifyComplete gets -10.
  m_busy = false;
}
