// A batch of primitives in client memory that goes to GL in one draw call:
// triangle strips are joined with degenerate vertices, indexed triangles are
// re-based. Also the idle vertex-buffer builder thread the renderer starts.
#pragma once
#include "Platform/Thread.h"
#include "Platform/ThreadSync.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Types.h"

class CRenderer;

// The batch record that DrawHWBuffer draws.
struct THWBatch {
  float* pPositions = nullptr;
  float* pTexCoords = nullptr;
  float* pNormals = nullptr;
  uint16* pIndices = nullptr;
  uint8* pColors = nullptr;
  int32 nIndices = 0;
  int32 nPositionValues = 0;
  uint32 nPrimitive = 0;
  uint32 nColor = 0;
  bool bVertexColors = false;
  bool bNormals = false;
  bool bTexCoords = false;
  bool bTexCoords16 = false;
  bool bPositions16 = false;
  bool bOwnColor = false;
};

class CHWBuffer : public tq7Alloc {
 public:
  enum { kMaxVertices = 65535, kMaxIndices = 3 * 65535 };
  explicit CHWBuffer(CRenderer* renderer) : m_pRenderer(renderer) {}
  ~CHWBuffer();
  // 1 when the vertex memory could be had.
  int32 Init();

  // Opens a batch (mode 4 = triangles, 5 = triangle strip), taking the
  // renderer's current colour.
  void Begin(int32 mode);
  // The same with a callback run before the batch is drawn (it binds what
  // the batch needs) and the caller's option word.
  typedef int32 (*TBindCallback)(void* user);
  void Begin(int32 mode, TBindCallback bind, void* user, int32 option);
  bool IsOpen() const { return m_mode != 0; }
  int32 GetOption() const { return m_option; }
  // Draws what was collected (nothing when empty) and closes the batch.
  bool Flush();

  // Offers one primitive. positions: 3 floats a vertex, or null for raw
  // 2-D int32 points that the caller converts into *deferredOut. Returns 1
  // when the batch took it, 0 when the caller must draw it itself.
  int32 Add(const float* positions, const float* texCoords, const uint16* indices, const uint8* colors,
            int32 nVertices, int32 nIndices, uint32 primitive, const float* normals, uint32 color,
            float** deferredOut);

  // Writes the joining vertices around a strip of nVertices that starts at
  // first (after deferred positions were converted there).
  void FinishJoin(float* first, int32 nVertices);

  const THWBatch& GetBatch() const { return m_batch; }
  int32 GetVertexCount() const { return m_batch.nPositionValues / 3; }

 private:
  CRenderer* m_pRenderer;
  THWBatch m_batch;
  int32 m_mode = 0;
  TBindCallback m_bind = nullptr;
  void* m_bindUser = nullptr;
  int32 m_option = 0;
  // Draws what was collected and opens the batch again as it was.
  void Restart();
  // Joining vertices of the primitive added last.
  int32 m_lead = 0, m_trail = 0;
};

// The vertex-buffer builder thread: started by the renderer, idle until the
// map data give it work, stopped with the renderer.
class CVBOThread : public tq7PThread {
 public:
  CVBOThread() { m_wake.Post(); }
  ~CVBOThread() override;
  void Run() override;
  void Quit();

 private:
  tq7PSemaphore m_wake;
};
