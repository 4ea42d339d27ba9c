// A batch of primitives in client memory that goes to GL in as few draw
// calls as possible: triangle strips are joined with degenerate vertices,
// strips and fans become indexed triangles or lines, indexed primitives are
// re-based. The buffer draws nothing itself: at each flush it asks its
// renderer to draw it. Also the idle vertex-buffer builder thread the
// renderer starts.
#pragma once
#include "Platform/Thread.h"
#include "Platform/ThreadSync.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Types.h"

class CRenderer;

// The batch record that the renderer draws.
struct THWBatch {
  float* pPositions = nullptr;  // 3 floats a vertex, or 2 int16 in compact mode
  float* pTexCoords = nullptr;  // 2 floats a vertex, or 2 int16 in compact mode
  float* pNormals = nullptr;
  uint16* pIndices = nullptr;
  uint8* pColors = nullptr;     // 4 bytes a vertex, red first
  int32 nIndices = 0;
  int32 nPositionValues = 0;    // 3 a vertex, 2 for compact positions
  uint32 nPrimitive = 0;        // GL primitive to draw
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
  // The buffer's own operations: triangles and lines generated from strips
  // and fans.
  enum { GL_TRIANGLE_INDEX = 16, GL_LINE_INDEX = 17 };
  enum { kMaxVertices = 15000, kGrowVertices = 5000 };
  typedef void (*TBind)(CHWBuffer*);

  explicit CHWBuffer(CRenderer* renderer);
  virtual ~CHWBuffer();
  // One more growth step of the arrays (5000 vertices); false once the
  // arrays hold 15000 vertices or one could not be had.
  virtual bool Grow();
  // Draws the batch and keeps batching with the same operation; -1, or 0
  // when the buffer is not valid.
  virtual int32 FlushKeep();

  bool IsValid() const { return m_valid; }
  // 1 when the arrays could be had.
  int32 Init() const { return m_valid ? 1 : 0; }
  static int32 GetMaxVertices() { return kMaxVertices; }

  // Empties the batch and starts one of GL primitive `operation` (or
  // GL_TRIANGLE_INDEX / GL_LINE_INDEX), taking the renderer's colour.
  void Begin(int32 operation, bool perVertexColours, TBind bind, bool compactTexture, bool compactPositions);
  // Appends one primitive of GL type op; 1 when taken, 0 when refused.
  // Without positions the caller writes them (3 floats a vertex) to
  // GetSuppliedPositions() and then calls FinishJoin.
  int32 AddPrimitive(const float* positions, const float* texture, const uint16* indexes, const uint32* colours,
                     int32 vertexCount, int32 indexCount, int32 op, const float* normals, uint32 colour);
  // Draws the batch (GL_TRIANGLE_INDEX as triangles, GL_LINE_INDEX as
  // lines), then empties it and ends it.
  bool Flush();

  // The renderer's polygon path: opens a batch of triangles (mode 4, or 5
  // for joined strips, both drawn as triangles or one strip) with a bind
  // callback and the caller's option word.
  typedef int32 (*TBindCallback)(void* user);
  void Begin(int32 mode) { Begin(mode, nullptr, nullptr, 0); }
  void Begin(int32 mode, TBindCallback bind, void* user, int32 option);
  bool IsOpen() const { return m_operation != 0; }
  int32 GetOption() const { return m_option; }
  int32 GetOperation() const { return m_operation; }
  // Offers one primitive of flat colour `color`: a batch holds one colour,
  // one kind (indexed or not) and texture coordinates for all vertices or
  // none, so a primitive that differs draws the batch first. 1 when the
  // batch took it, 0 when the caller must draw it itself. positions null:
  // the caller converts its points into *deferredOut and calls FinishJoin.
  int32 Add(const float* positions, const float* texCoords, const uint16* indices, const uint8* colors,
            int32 nVertices, int32 nIndices, uint32 primitive, const float* normals, uint32 color,
            float** deferredOut);
  // Writes the joining copies around the primitive added last without
  // positions, once the caller has written them at first.
  void FinishJoin(float* first, int32 nVertices);
  float* GetSuppliedPositions() const { return m_supplied; }

  const THWBatch& GetBatch() const {
    SyncBatch();
    return m_batch;
  }
  // Vertices stored, joining copies included.
  int32 GetVertexCount() const { return m_positionCount / 3; }
  // Vertices added, joining copies left out.
  int32 GetAddedVertices() const { return m_vertexCount; }
  int32 GetIndexCount() const { return m_indexCount; }
  const uint16* GetIndexes() const { return m_pIndexes; }
  const int16* GetCompactPositions() const { return reinterpret_cast<const int16*>(m_pPositions); }
  const uint32* GetColours() const { return m_pColours; }
  int32 GetVertexLimit() const { return m_vertexLimit; }

 protected:
  // One growth step; the arrays that fail get capacity 0.
  bool GrowStep();
  void Empty();
  bool Draw();
  void Index(uint16 v);

  CRenderer* m_pRenderer;
  float* m_pPositions = nullptr;
  uint32 m_positionCap = 0;
  float* m_pTexture = nullptr;
  uint32 m_textureCap = 0;
  float* m_pNormals = nullptr;
  uint32 m_normalCap = 0;
  uint16* m_pIndexes = nullptr;
  uint32 m_indexCap = 0;
  uint32* m_pColours = nullptr;
  uint32 m_colourCap = 0;
  int32 m_vertexLimit = 0;
  int32 m_indexCount = 0;
  int32 m_vertexCount = 0;
  int32 m_positionCount = 0;
  bool m_valid = false;
  int32 m_operation = 0;
  bool m_perVertexColours = false;
  bool m_hasNormals = false, m_hasTexture = false;
  bool m_compactTexture = false, m_compactPositions = false;
  int32 m_indexStatus = -1;
  TBind m_bind = nullptr;
  uint32 m_colour = 0;

  // The polygon path's callback and option.
  TBindCallback m_userBind = nullptr;
  void* m_bindUser = nullptr;
  int32 m_option = 0;
  uint32 m_flatColour = 0;
  float* m_supplied = nullptr;
  int32 m_lead = 0, m_trail = 0;
  mutable THWBatch m_batch;
  void SyncBatch() const;
};

