// Reads one cached overlay tile ("overlay.<id>.<tile>.tile") on the
// platform's thread pool: checks its header against the overlay's init data
// and the tile asked for, and decodes its markers into the caller's list.
// The result says whether the tile is current (0), expired (-39), needs
// newer init data (-17) or cannot be used (-15); -10 until the job ended.
#pragma once
#include <atomic>
#include <memory>

#include "Engine/MapOverlay/Markers/MarkerOverlayStorage.h"
#include "Engine/MapOverlay/Markers/PreviewUrl.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Time.h"
#include "Platform/ThreadSync.h"
#include "Platform/stl_bind.h"

namespace tq7Api {
class IMarker;
template <typename I>
class IList;
}  // namespace tq7Api

class OverlayTileLoader : public tq7Alloc {
 public:
  struct TInputs {
    std::shared_ptr<OverlayInit> init;
    uint32 minimumVersion = 0;
    TSharedPath path;
    TSharedPreviewUrlTemplate preview;
    uint32 defaultWidth = 0, defaultHeight = 0;
    uint32 tileId = 0;
    tq7Api::IList<tq7Api::IMarker*>* markerSink = nullptr;
    tq7PTime* expiration = nullptr;
  };
  virtual ~OverlayTileLoader() {}
  // 1 when the read was queued; 0 when it cannot run (no pool or a pool
  // without workers, whose jobs would never run).
  virtual int32 Start(const TInputs& inputs, const tq7std::procedure<void>& completion) = 0;
  // Waits until a queued read has ended; 1.
  virtual int32 Cancel() = 0;
  virtual void* GetKey() const = 0;
  virtual int32 GetResult() const = 0;
  virtual uint32 GetVersion() const = 0;
};

class tq7PThreadsPool;

class OverlayTileLoaderImpl : public OverlayTileLoader {
 public:
  // Reads on pool (null: the platform's).
  explicit OverlayTileLoaderImpl(void* key, tq7PThreadsPool* pool = nullptr) : m_Key(key), m_pPool(pool) {}
  ~OverlayTileLoaderImpl() override;
  OverlayTileLoaderImpl(const OverlayTileLoaderImpl&) = delete;
  OverlayTileLoaderImpl& operator=(const OverlayTileLoaderImpl&) = delete;

  int32 Start(const TInputs& inputs, const tq7std::procedure<void>& completion) override;
  int32 Cancel() override;
  void* GetKey() const override { return m_Key; }
  int32 GetResult() const override { return m_Result.load(); }
  uint32 GetVersion() const override { return m_Version; }

  // The read itself (the pool job; callable directly, as the benchmark and
  // the fuzz target do): the outcome.
  int32 Read();

 private:
  void Run();

  std::atomic<int32> m_Result{-10};
  uint32 m_Version = 0;
  std::atomic<bool> m_Cancel{false};
  tq7PSemaphore m_Done;
  bool m_Queued = false;
  bool m_Waited = false;
  void* m_Key;
  tq7PThreadsPool* m_pPool;
  TInputs m_In;
  tq7std::procedure<void> m_Completion;
};
