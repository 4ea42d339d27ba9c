// Map vertex buffers: the roads, areas and buildings of a quadtree tile are
// computed into growable build arrays on one worker thread (CVBOThread)
// while the GL thread uploads the previous tile's arrays into GL buffers and
// draws. CMapVBO is the common base of the three builders; the renderer side
// (GL buffers, build arrays, draws) and the scene side (layers, colours,
// widths) are reached through IVBORenderer and IVBOScene so that the map
// library does not link the renderer.
#pragma once
#include <atomic>

#include "Engine/Graphics/OpenGLStatus.h"
#include "Platform/Imaging/Vector.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Types.h"
#include "Platform/Thread.h"
#include "Platform/ThreadSync.h"

class CQTreeNode;
class CMapVBO;
class CLineTables;

// The builder kinds of a tile, in creation order.
enum EMapVBOKind { kVBO_Roads = 0, kVBO_Areas = 1, kVBO_Buildings = 2, kVBO_Kinds = 3 };

// GL buffer kinds.
enum : int32 { kVBO_VertexData = 0, kVBO_IndexData = 1 };
// Renderer pipeline state of the map draws (blending).
enum : uint32 { kVBO_StateBlend = 256 };

// A growable byte array of the renderer's pools: nSpare is the used size.
struct TVBOBuildArray {
  void* pData;
  uint32 nSize;
  uint32 nSpare;
  bool bSmall;
};
// Makes room for extra more bytes after the used ones, growing in steps of
// 64 KB (small arrays) or 160 KB; false (data unchanged) when that fails.
bool VBOArrayReserve(TVBOBuildArray& a, uint32 extra);

// A 16-bit index array cut into batches of at most 65532 indexes; every
// batch after the first begins at a multiple of 65532 and counts its
// vertices from its own base vertex (at most 100 batches).
struct TVBOIndexBatches {
  enum { kBatch = 65532, kMaxBatches = 100 };
  TVBOBuildArray* array = nullptr;
  uint32 total = 0, inBatch = 0;
  uint32 starts[kMaxBatches] = {};
  int32 count = 0;
  bool full = false;
  // Empties the array; one batch from vertex 0.
  void Reset(TVBOBuildArray* a);
  // Room for k more indexes: when the batch would reach 65533 it is closed
  // with zeros and the next starts at vertex `vertices`. False when the
  // batch list is full (full is set, logged once for the tile) or there is
  // no memory.
  bool Begin(uint32 k, uint32 vertices, int32 tileId);
  // The index of a vertex, relative to the current batch's base.
  bool Put(uint32 vertex);
  uint32 Base(int32 k) const { return k >= 0 && k < count ? starts[k] : 0; }
  // draw(firstIndex, count, baseVertex) for each chunk of n indexes; the
  // number of chunks.
  template <typename F>
  int32 Draw(uint32 n, F draw) const {
    int32 chunk = 0;
    for (uint32 first = 0; first < n; first += kBatch, ++chunk)
      draw(first, n - first < uint32(kBatch) ? n - first : uint32(kBatch), Base(chunk));
    return chunk;
  }
};

// The worker and its three semaphores, owned by the renderer.
struct TVBOThreadRecord {
  class CVBOThread* pThread = nullptr;
  tq7PSemaphore* pStop = nullptr;
  tq7PSemaphore* pWork = nullptr;
  tq7PSemaphore* pDone = nullptr;
  uint8 toggle = 1;  // array set of the next build, flipped at every hand-over
};

// Creates and starts the worker (idle: done is posted once); false when it
// cannot be created or started.
bool StartVBOThread(TVBOThreadRecord& record);
// Clears the job, posts stop and work, stops the worker (1000 ms) and
// destroys it and the semaphores.
void StopVBOThread(TVBOThreadRecord& record);
// GL thread: hands builder to the worker and uploads the job it finished
// before; null finishes a pass (uploads the last job). True when a builder
// was handed over or a finished job uploaded.
bool SubmitToVBOThread(TVBOThreadRecord& record, CMapVBO* builder);

class CVBOThread : public tq7PThread {
 public:
  CVBOThread(tq7PSemaphore* stop, tq7PSemaphore* work, tq7PSemaphore* done)
      : m_pStop(stop), m_pWork(work), m_pDone(done) {}
  ~CVBOThread() override;
  void Run() override;
  CMapVBO* GetJob() const { return m_job.load(); }
  void SetJob(CMapVBO* job) { m_job.store(job); }

 private:
  tq7PSemaphore* m_pStop;
  tq7PSemaphore* m_pWork;
  tq7PSemaphore* m_pDone;
  std::atomic<CMapVBO*> m_job{nullptr};
};

// What the builders need of the renderer.
class IVBORenderer {
 public:
  virtual ~IVBORenderer() {}
  virtual TVBOThreadRecord& GetVBOThreadRecord() = 0;
  // Array i of the build pools (null when there is none).
  virtual TVBOBuildArray* GetBuildArray(int32 i) = 0;
  // A GL buffer of the kind (vertex or index data) holding size bytes; 0
  // when it cannot be created.
  virtual uint32 CreateBuffer(int32 kind, const void* data, uint32 size) = 0;
  virtual void DeleteBuffer(uint32& id) = 0;
  virtual void RegisterObserver(IOpenGLStatus* observer) = 0;
  virtual void UnregisterObserver(IOpenGLStatus* observer) = 0;

  // Drawing (GL thread).
  // Back to the view's model-view; the tile origin is cleared.
  virtual void ResetModelView() = 0;
  // Positions are relative to the rectangle's left and bottom (x 32); with
  // compact vertices they are unsigned 16-bit offsets from left x 32 + 31744.
  virtual void SetTileOrigin(const recti& rect, bool compact) = 0;
  // The map plane's exchange of the model-view's second and third rows.
  virtual void SetMapPlane(bool on) = 0;
  virtual void SetState(uint32 state, bool on) = 0;
  // Colour word: red in the low byte, alpha in the top byte.
  virtual void SetColour(uint32 colour) = 0;
  // count vertices from first of vertex buffer vbo as a triangle strip; the
  // stride tells the format: 4 compact, 8 two floats, 12 three floats.
  virtual void DrawStripRange(uint32 vbo, int32 stride, int32 first, int32 count) = 0;
  // count 16-bit indexes from firstIndex of ibo as triangles (lines in
  // outline mode) over vbo, the
  // vertices counted from baseVertex; stride 12 area vertices (x, y,
  // colour), 16 building vertices (x, height, y, attribute).
  virtual void DrawIndexedRange(uint32 vbo, uint32 ibo, int32 stride, int32 firstIndex, int32 count,
                                int32 baseVertex) = 0;
  // Stencil: clear and enable, a test (func 0 always, 1 reference >= stored),
  // the operation on pass (0 keep, 1 replace), disable.
  virtual void BeginStencil() = 0;
  virtual void SetStencil(int32 func, int32 reference, int32 passOp) = 0;
  virtual void EndStencil() = 0;
  virtual void SetColourWrites(bool rgb, bool alpha) = 0;
  // A filled quad from (0, 0) to (w, h) relative to the tile origin (map units x 32).
  virtual void FillQuad(float w, float h) = 0;
  // Filled triangles (three points each, map units x 32, not tile-relative)
  // in one colour, one batch.
  virtual void FillMapTriangles(const vec2i* points, int32 count, uint32 colour) {
    (void)points, (void)count, (void)colour;
  }
  // Outline mode (filled false): indexed ranges are drawn as lines, two
  // indexes a line, pen width pixels wide; filled mode (the default) draws
  // triangles.
  virtual void SetFillMode(bool filled) { (void)filled; }
  virtual void SetPenWidth(int32 width) { (void)width; }
  // Filled triangles drawn while on lie a little deeper, so that lines
  // drawn over their edges afterwards are not hidden by them.
  virtual void SetDepthOffset(bool on) { (void)on; }
  // The scale of 16-bit texture coordinates: on, 1/32767 (32767 is 1.0);
  // off, 1.
  virtual void SetTexCoordScale16(bool on) { (void)on; }
};

// The textures of the buildings' blocks: the walls' texture for their faces
// and the shade texture for the roof rims drawn after them. Each bind makes
// its texture the active one and answers whether there is one.
class IBuildingTextures {
 public:
  virtual ~IBuildingTextures() {}
  virtual bool BindWalls() = 0;
  virtual bool BindShades() = 0;
};

class CLink;

// The drawing of the one-way arrows of the map's roads in one batch of the
// renderer's hardware buffer.
class CRouteLink;
class IStreetArrowCanvas {
 public:
  virtual ~IStreetArrowCanvas() {}
  virtual void SetColour(uint32 colour) = 0;
  virtual void Begin(int32 mode) = 0;
  // The arrows of one road link (a one-way one) of a road layer (its
  // class).
  virtual void DrawArrows(CLink& link, uint8 layer) = 0;
  // The arrows of a route link's geometry in its direction of travel, up
  // to its clip points.
  virtual void DrawRouteArrows(CLink& link, const CRouteLink& route) {
    (void)route;
    DrawArrows(link, 0);
  }
  virtual void Flush() = 0;
};

// What the builders need of the scene, the render style and the view.
class IVBOScene {
 public:
  virtual ~IVBOScene() {}
  virtual IVBORenderer* GetVBORenderer() = 0;
  virtual bool IsLayerVisible(int32 group, int32 index) = 0;
  // The scene's terrain drawing (bit 0 of its satellite and terrain mode).
  virtual bool IsElevationMode() = 0;
  // Satellite imagery shown (satellite mode on and its data ready).
  virtual bool IsSatelliteShown() = 0;
  virtual uint8 GetGlobalMapAlpha() = 0;
  // The render style's line width of the layer (flag 1: casing, 0: fill).
  virtual float GetLineWidth(int32 group, int32 index, int32 flag) = 0;
  // The outline tables of the view (set to the widths before each use).
  virtual CLineTables& GetLineTables() = 0;
  // Road colours: kind 0 casing, 1 fill of class cls; 2 and 3 the tunnel
  // colours 1 and 2.
  virtual uint32 GetRoadColour(int32 kind, int32 cls) = 0;
  // Area colour of pass 0..15, and of an area layer (group 3).
  virtual uint32 GetAreaColour(int32 pass) = 0;
  // The map controller's visibility test of a tile rectangle.
  virtual bool IsRectVisible(const recti& rect) = 0;
  // The quadtree map's level count.
  virtual int32 GetQTreeLevels() = 0;
  // The platform's display variant (48: building edges drawn too).
  virtual int32 GetDisplayVariant() = 0;
  // The scene's 3D city models drawn over the map (true when the scene has
  // none); false on failure.
  virtual bool RenderCityModels() { return true; }
  // Loading placeholders of tiles whose header has not arrived are drawn
  // while the online map service is connected, unless the platform's mode
  // word suppresses them.
  virtual bool IsOnlineConnected() { return false; }
  virtual bool ArePlaceholdersSuppressed() { return false; }
  // The map controller's view mode, map units a screen pixel, and whether
  // the camera looks straight down (pitch 0).
  virtual int32 GetViewMode() { return 0; }
  virtual double GetMapUnitsPerPixel() { return 1.0; }
  virtual bool IsPitchZero() { return false; }
  // The textures of the building blocks (null: the blocks are drawn
  // untextured).
  virtual IBuildingTextures* GetBuildingTextures() { return nullptr; }
};

// The colour with the scene's global map alpha when that is not 255.
uint32 VBOApplyMapAlpha(uint32 colour, uint8 alpha);

class CMapVBO {
 public:
  CMapVBO(IVBOScene* scene, CQTreeNode* node, int32 kind);
  virtual void Release() = 0;
  // Worker thread: computes the arrays of the node.
  virtual bool Create() = 0;
  // GL thread: the GL buffers from the arrays of the last Create.
  virtual void Upload() = 0;
  virtual void SetBuildFlag(uint32 value);
  virtual ~CMapVBO();
  // Forgets the GL ids (without deleting them) and asks for a build; 1.
  virtual bool Invalidate();

  CQTreeNode* GetNode() const { return m_pNode; }
  int32 GetKind() const { return m_kind; }
  // The scene's layers the build draws now, as a mask (0 for a builder that
  // draws whatever layers show); a build made with other layers is stale.
  virtual uint32 ShownLayers() { return 0; }
  // The mask of the layers shown when the last build was made (by Create).
  uint32 GetBuiltLayers() const { return m_builtLayers; }
  void SetBuiltLayers(uint32 layers) { m_builtLayers = layers; }

 protected:
  // The first Create registers the builder for GL context losses.
  void RegisterOnce(IOpenGLStatus* self);
  // The array set of this build (0 or 1) from the thread record's toggle.
  int32 ChooseSet() const;
  virtual void ForgetIds() = 0;

  IVBORenderer* m_pRenderer;
  CQTreeNode* m_pNode;
  IVBOScene* m_pScene;
  IOpenGLStatus* m_pRegistered = nullptr;
  int32 m_kind;
  uint32 m_builtLayers = 0;
};

// Drawable state of a node for a kind: its data loaded and its load-mask
// status flag set.
bool VBONodeHasData(const CQTreeNode& node, int32 kind);
// Creates the node's road, area and building builders, in that order, when
// it has none yet (at its first draw); the new builders need a build.
void VBOEnsureBuilders(IVBOScene* scene, CQTreeNode* node);
// The pass skeleton's build step: resets the model-view, and for every node
// whose builder of the kind exists and needs a build, releases the old
// buffers and, when the node has data of the kind and its rectangle is
// visible, hands the builder over; then hands over null. Nodes without
// builders get theirs first; a builder built while other layers showed
// needs a build again.
void VBOBuildPass(IVBOScene* scene, CQTreeNode* const* nodes, int32 count, int32 kind);
