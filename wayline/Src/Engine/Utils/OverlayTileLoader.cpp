/*
 * Reads one cached tile file as a pool job and publishes its result code through an atomic. Start
 * queues Run, which calls Read, stores the result, posts the semaphore and schedules the
 * completion. Cancel and the destructor wait on that semaphore, so the object outlives its job.
 * Read checks the header fields in file order, then feeds the remaining bytes to the reply
 * decoder, which adds markers to the caller's sink.
 */
#include "Engine/Utils/OverlayTileLoader.h"

#include "Engine/Managers/SceneMgr.h"
#include "Engine/Utils/OverlayTransfers.h"
#include "Platform/Files/BuffBinFile.h"
#include "Platform/Startup/StaticData.h"
#include "Platform/System.h"
#include "Platform/TQ7Platform.h"
#include "Platform/ThreadsPool.h"
#include "Platform/Timers.h"

namespace {
const uint32 kOverlayWithoutStaleMarkers = 0x8000;
const int64 kMicros = 1000000;
}  // namespace

OverlayTileLoaderImpl::~OverlayTileLoaderImpl() {
  // A queued job uses this object until it posted its semaphore.
  if (m_Queued && !m_Waited) Cancel();
}

int32 OverlayTileLoaderImpl::Start(const TInputs& inputs, const tq7std::procedure<void>& completion) {
  m_In = inputs;
  m_Completion = completion;
  m_Result.store(-10);
  tq7PThreadsPool* pool = m_pPool ? m_pPool : tq7Platform::Get() ? tq7Platform::Get()->GetThreadsPool() : nullptr;
  // A pool without workers drops its jobs: the read would never end.
  if (!pool || pool->GetWorkerCount() == 0 || !m_Done.IsValid()) return 0;
  if (pool->Enqueue(tq7std::procedure<void>(this, &OverlayTileLoaderImpl::Run)) != 1) return 0;
  m_Queued = true;
  return 1;
}

int32 OverlayTileLoaderImpl::Cancel() {
  m_Cancel.store(true);
  if (m_Queued && !m_Waited) {
    // Each job posts once, so m_Waited keeps a second Cancel, or the destructor after a Cancel,
    // from waiting for a post that never comes.
    m_Done.Wait();
    m_Waited = true;
  }
  return 1;
}

void OverlayTileLoaderImpl::Run() {
  const int32 result = Read();
  // Stored after Read has set m_Version, so a thread that sees a result other than -10 also sees
  // the version that belongs to it.
  m_Result.store(result);
  // The completion is copied first: once the semaphore is posted the owner
  // may delete this object.
  tq7std::procedure<void> completion = m_Completion;
  m_Done.Post();
  if (completion) tq7PEmulTimer::CallLater(0, completion);
}

int32 OverlayTileLoaderImpl::Read() {
  TTilesReplyReader reader;
  TOverlayTilesResponse& reply = reader.reply;
  int64 expiry = 0;
  reply.markerSink = m_In.markerSink;
  reply.m_ExpirationTimestamp = m_In.expiration ? &expiry : nullptr;
  reply.previewUrlTemplate = m_In.preview;
  reply.defaultSize.width = m_In.defaultWidth;
  reply.defaultSize.height = m_In.defaultHeight;
  reply.m_OverlayInit = m_In.init;
  TLanguageCode language("eng");
  if (CStaticData::Exists())
    if (CSceneMgr* scene = CStaticData::GetSceneMgr()) scene->GetLanguage(language, false);
  reply.preferredLanguage = language;
  if (!m_In.init || !overlay_service::PrepareTilesStorage(reply, nullptr)) return -15;
  if (!m_In.path || m_In.path->IsEmpty()) return -15;
  tq7PBuffBinFile file;
  if (!file.Open(m_In.path->GetString(), 2, 4096, 0)) return -15;
  uint32 magic = 0, format = 0, tileId = 0, version = 0, seconds = 0;
  uint16 overlayId = 0;
  if (!file.ReadUInt32(&magic) || magic != OverlayMagic("otil")) return -15;
  if (!file.ReadUInt32(&format) || format != 1) return -15;
  if (!file.ReadUInt16(&overlayId) || overlayId != m_In.init->GetOverlayId()) return -15;
  if (!file.ReadUInt32(&tileId) || tileId != m_In.tileId) return -15;
  if (!file.ReadUInt32(&version)) return -15;
  m_Version = version;
  const uint32 initVersion = m_In.init->GetVersion();
  // A tile newer than the init data cannot be shown with it. When online, init data 7 with a
  // minimum of 9 sets m_Version to 9 and gives -17, while tile 8 with init data 9 and the same
  // minimum gives -39.
  if (version > initVersion) return -17;
  if (overlay_service::IsOnline()) {
    if (initVersion < m_In.minimumVersion) {
      m_Version = m_In.minimumVersion;
      return -17;
    }
    if (version < m_In.minimumVersion) {
      if (m_In.expiration) m_In.expiration->SetValue(0);
      return -39;
    }
  }
  if (!file.ReadUInt32(&seconds)) return -15;
  bool expired = false;
  TQ7_ASSERT_TEXT(m_In.expiration != nullptr, "expirationTimestamp != NULL");
  if (m_In.expiration) {
    // Widened before the multiplication, because the product does not fit in 32 bits.
    expiry = int64(seconds) * kMicros;
    m_In.expiration->SetValue(expiry);
    tq7PTime now;
    now.SetNowUTC();
    expired = expiry < now.GetValue();
  }
  // Other expired tiles are still decoded, so their markers reach the sink along with the -39. For
  // this overlay the read stops before any marker is added.
  if (expired && overlayId == kOverlayWithoutStaleMarkers) return -39;
  uint8 block[1024];
  for (;;) {
    const uint32 got = file.Read(block, sizeof block);
    if (got == 0) break;
    if (!reader.Feed(block, got)) return -15;
  }
  if (reply.writeFailed) return -15;
  return expired ? -39 : 0;
}
