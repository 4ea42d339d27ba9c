/*
 * Builds the vertex and index data of map tiles on a worker while the GL thread uploads finished
 * builds. VBOBuildPass picks the stale builders and passes them one at a time to
 * SubmitToVBOThread; the worker runs Create, clears the node's build flag and posts done. That
 * semaphore acts as an idle token: whoever takes it may change the job, and it must be posted
 * again for the next hand-over. The toggle selects the array set, so one set can be uploaded while
 * the other is filled.
 */
#include "Engine/MapRes/MapVBO.h"

#include <cstring>

#include "Engine/MapRes/AreasVBO.h"
#include "Engine/MapRes/BuildingsVBO.h"
#include "Engine/MapRes/LinksVBO.h"
#include "Engine/QTMap/QTreeNode.h"
#include "Platform/Logger.h"

// Sums are taken in 64 bits so they cannot wrap. A small array of 65536 bytes with 65530 used and
// 10 more wanted needs 65540 and grows to 131072. The old block is freed only after the copy, so a
// failed allocation leaves it usable.
bool VBOArrayReserve(TVBOBuildArray& a, uint32 extra) {
  if (uint64(a.nSpare) + extra <= a.nSize && a.pData) return true;
  const uint64 step = a.bSmall ? 65536u : 163840u;
  uint64 want = a.nSize;
  while (want < uint64(a.nSpare) + extra) want += step;
  if (want > 0x7FFFFFFFu) return false;
  void* p = TQ7Alloc(uint32(want));
  if (!p) return false;
  if (a.pData && a.nSpare) std::memcpy(p, a.pData, a.nSpare);
  TQ7Free(a.pData);
  a.pData = p;
  a.nSize = uint32(want);
  return true;
}

// Replaces the colour's alpha rather than scaling it: 0xFF112233 with alpha 128 becomes
// 0x80112233. At 255 the colour keeps its own alpha.
uint32 VBOApplyMapAlpha(uint32 colour, uint8 alpha) {
  return alpha == 255 ? colour : (colour & 0x00FFFFFFu) | uint32(alpha) << 24;
}

void TVBOIndexBatches::Reset(TVBOBuildArray* a) {
  array = a;
  if (array) array->nSpare = 0;
  total = inBatch = 0;
  starts[0] = 0;
  count = 1;
  full = false;
}

// Call this before the Put calls of an item, with k at most 65532, since the size is not checked
// again after a new batch is opened. With 65529 indexes in the batch and k = 6, three zeros close
// it.
bool TVBOIndexBatches::Begin(uint32 k, uint32 vertices, int32 tileId) {
  if (!array) return false;
  if (inBatch + k < uint32(kBatch) + 1) return true;
  if (count >= kMaxBatches) {
    if (!full)
      TQ7_LOG(TQ7_LOG_ERROR, "Index batches of tile %d full (%d), later items left out", tileId, int32(kMaxBatches));
    full = true;
    return false;
  }
  // close the batch with zeros up to its full length
  const uint32 pad = kBatch - inBatch;
  if (!VBOArrayReserve(*array, pad * 2)) return false;
  std::memset(static_cast<uint8*>(array->pData) + array->nSpare, 0, pad * 2);
  array->nSpare += pad * 2;
  total += pad;
  starts[count++] = vertices;
  inBatch = 0;
  return true;
}

// Does not check the batch limit itself. The vertex must lie 0 to 65535 above the batch's base to
// fit the 16-bit index.
bool TVBOIndexBatches::Put(uint32 vertex) {
  if (!VBOArrayReserve(*array, 2)) return false;
  const uint16 v = uint16(vertex - starts[count - 1]);
  std::memcpy(static_cast<uint8*>(array->pData) + array->nSpare, &v, 2);
  array->nSpare += 2;
  ++total;
  ++inBatch;
  return true;
}

// ---- The worker ----

CVBOThread::~CVBOThread() { Stop(1000); }

void CVBOThread::Run() {
  if (m_pStop->Wait(1)) return;
  for (;;) {
    m_pWork->Wait(0);
    // The job is null when the thread is being stopped, so the wake-up builds nothing.
    if (CMapVBO* job = m_job.load()) {
      job->Create();
      // The flag is cleared before done is posted, so the GL thread sees it cleared once it has
      // taken done.
      job->SetBuildFlag(0);
    }
    m_pDone->Post();
    if (m_pStop->Wait(1)) return;
  }
}

bool StartVBOThread(TVBOThreadRecord& r) {
  if (r.pThread) return true;
  r.pStop = new tq7PSemaphore();
  r.pWork = new tq7PSemaphore();
  r.pDone = new tq7PSemaphore();
  r.toggle = 1;
  r.pThread = new CVBOThread(r.pStop, r.pWork, r.pDone);
  if (!r.pThread || !r.pStop->IsValid() || !r.pWork->IsValid() || !r.pDone->IsValid()) {
    StopVBOThread(r);
    return false;
  }
  // Posted before the start so that the first hand-over finds the worker idle.
  r.pDone->Post();
  if (r.pThread->Start(false, 0, 0) != 1) {
    StopVBOThread(r);
    return false;
  }
  return true;
}

void StopVBOThread(TVBOThreadRecord& r) {
  if (r.pThread) {
    r.pThread->SetJob(nullptr);
    // Stop is posted before work: a worker waiting for work wakes, finds no job and then sees the
    // stop. The semaphores are deleted last because Run uses them.
    r.pStop->Post();
    r.pWork->Post();
    r.pThread->Stop(1000);
    delete r.pThread;
    r.pThread = nullptr;
  }
  delete r.pStop;
  delete r.pWork;
  delete r.pDone;
  r.pStop = r.pWork = r.pDone = nullptr;
}

// For builders A then B, the second call waits until A is built, hands over B and uploads A while
// B is being built; a final null call uploads B.
bool SubmitToVBOThread(TVBOThreadRecord& r, CMapVBO* builder) {
  CVBOThread* t = r.pThread;
  if (!t) return false;
  for (;;) {
    CMapVBO* prev = t->GetJob();
    if (r.pDone->Wait(1)) {
      if (builder) {
        t->SetJob(builder);
        // Flipped before work is posted, so the new build does not write into the arrays about to
        // be uploaded.
        r.toggle ^= 1;
        r.pWork->Post();
      } else {
        t->SetJob(nullptr);
        // Nothing was handed over, so the idle token goes back for the next call.
        r.pDone->Post();
      }
      if (prev) prev->Upload();
      return prev || builder;
    }
    // The worker is building: wait for it, then hand over again.
    r.pDone->Wait(0);
    r.pDone->Post();
    if (!prev) return false;
  }
}

// ---- The builders' base ----

CMapVBO::CMapVBO(IVBOScene* scene, CQTreeNode* node, int32 kind)
    : m_pRenderer(scene ? scene->GetVBORenderer() : nullptr), m_pNode(node), m_pScene(scene), m_kind(kind) {}

CMapVBO::~CMapVBO() {
  if (m_pRegistered && m_pRenderer) m_pRenderer->UnregisterObserver(m_pRegistered);
}

void CMapVBO::SetBuildFlag(uint32 value) {
  if (m_pNode) m_pNode->SetVBOBuildFlag(m_kind, value);
}

bool CMapVBO::Invalidate() {
  ForgetIds();
  SetBuildFlag(1);
  return true;
}

void CMapVBO::RegisterOnce(IOpenGLStatus* self) {
  if (m_pRegistered || !m_pRenderer) return;
  m_pRenderer->RegisterObserver(self);
  m_pRegistered = self;
}

int32 CMapVBO::ChooseSet() const { return m_pRenderer ? m_pRenderer->GetVBOThreadRecord().toggle & 1 : 0; }

bool VBONodeHasData(const CQTreeNode& node, int32 kind) {
  const uint16 status = node.GetStatus();
  switch (kind) {
    case kVBO_Roads: return node.GetRoads() && (status & kTS_LoadRoads);
    case kVBO_Areas: return node.GetAreas() && (status & kTS_LoadAreas);
    // Buildings are judged by the status flag alone, without a data pointer.
    default: return (status & kTS_LoadBuildings) != 0;
  }
}

void VBOEnsureBuilders(IVBOScene* scene, CQTreeNode* node) {
  if (node->GetVBO(kVBO_Roads) || node->GetVBO(kVBO_Areas) || node->GetVBO(kVBO_Buildings)) return;
  node->SetVBO(kVBO_Roads, new CLinksVBO(scene, node));
  node->SetVBO(kVBO_Areas, new CAreasVBO(scene, node));
  node->SetVBO(kVBO_Buildings, new CBuildingsVBO(scene, node));
  for (int32 kind : {kVBO_Roads, kVBO_Areas, kVBO_Buildings}) node->SetVBOBuildFlag(kind, 1);
}

void VBOBuildPass(IVBOScene* scene, CQTreeNode* const* nodes, int32 count, int32 kind) {
  IVBORenderer* r = scene->GetVBORenderer();
  r->ResetModelView();
  for (int32 i = 0; i < count; ++i) {
    CQTreeNode* node = nodes[i];
    VBOEnsureBuilders(scene, node);
    CMapVBO* vbo = node->GetVBO(kind);
    if (!vbo) continue;
    // (the layers shown change with the altitude: a road class or an area
    // type now shown is built in)
    const uint32 layers = vbo->ShownLayers();
    if (!node->GetVBOBuildFlag(kind) && layers != vbo->GetBuiltLayers()) node->SetVBOBuildFlag(kind, 1);
    if (!node->GetVBOBuildFlag(kind)) continue;
    // Released before the visibility test, so a hidden tile gives up its stale buffers; its flag
    // stays set and a later pass tries again.
    vbo->Release();
    if (VBONodeHasData(*node, kind) && scene->IsRectVisible(node->GetRect()))
      SubmitToVBOThread(r->GetVBOThreadRecord(), vbo);
  }
  SubmitToVBOThread(r->GetVBOThreadRecord(), nullptr);
}
