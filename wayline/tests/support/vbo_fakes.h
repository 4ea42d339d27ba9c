// A recording renderer and a scene for the map vertex-buffer builders: the
// renderer keeps the bytes of every GL buffer it was asked to create and
// records each draw; the scene answers with fixed layers, widths and colours.
#pragma once
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "Engine/MapRes/AraTileData.h"
#include "Engine/MapRes/LineOutline.h"
#include "Engine/MapRes/MapVBO.h"
#include "Engine/MapRes/RoaTileData.h"
#include "Engine/QTMap/QTreeNode.h"
#include "Platform/BlockAlloc.h"

namespace vbo_test {

// A canvas that records the arrow drawing: begin, colour, links, flush.
struct ArrowRecorder : IStreetArrowCanvas {
  // The order of all calls in one list; the colour's value is not in it, only in the colour field,
  // which keeps the last one set.
  std::vector<std::string> calls;
  // Addresses of the caller's links, not copies, so read them only while those links live.
  std::vector<const CLink*> links;
  std::vector<uint8> layers;  // each link's road layer
  uint32 colour = 0;
  void SetColour(uint32 c) override { colour = c, calls.push_back("colour"); }
  void Begin(int32 mode) override { calls.push_back("begin " + std::to_string(mode)); }
  void DrawArrows(CLink& l, uint8 layer) override {
    // Each call adds one entry to links and one to layers, so links[i] was drawn on layers[i].
    links.push_back(&l), layers.push_back(layer), calls.push_back("link");
  }
  void Flush() override { calls.push_back("flush"); }
};

// One draw call with the renderer's colour at that moment. A strip leaves ibo, base and filled at
// their defaults, so its filled says nothing about the fill mode.
struct Draw {
  std::string what;  // "strip", "indexed"
  uint32 vbo = 0, ibo = 0;
  int32 stride = 0, first = 0, count = 0, base = 0;
  uint32 colour = 0;
  bool filled = true;  // false: outline mode
};

// State setters either store the last value or add a line to events, and the draw calls copy the
// stored colour into a Draw. Start hands the record to the builder thread, and the destructor
// stops that thread again.
class FakeVBORenderer : public IVBORenderer {
 public:
  FakeVBORenderer() {
    // All 18 arrays start with no storage; the last member is true for indexes 6, 7 and 14 to 17
    // and false for the rest.
    for (int i = 0; i < 18; ++i) arrays[i] = TVBOBuildArray{nullptr, 0, 0, i == 6 || i == 7 || i >= 14};
  }
  ~FakeVBORenderer() override {
    // The thread was given the record, so it has to stop before the arrays are freed and the
    // members are destroyed.
    StopVBOThread(record);
    // Whatever pData points to by now is freed here, so it must come from the allocator that
    // matches TQ7Free.
    for (auto& a : arrays) TQ7Free(a.pData);
  }
  bool Start() { return StartVBOThread(record); }
  TVBOThreadRecord& GetVBOThreadRecord() override { return record; }
  TVBOBuildArray* GetBuildArray(int32 i) override { return i >= 0 && i < 18 ? &arrays[i] : nullptr; }
  uint32 CreateBuffer(int32 kind, const void* data, uint32 size) override {
    // Ids start at 1 and are not reused after a delete, so a stale id can't name a newer buffer.
    const uint32 id = nextId++;
    const uint8* p = static_cast<const uint8*>(data);
    // Copies the bytes, so the caller may reuse or free its memory after the call; data must point
    // to size readable bytes.
    buffers[id] = std::make_pair(kind, std::vector<uint8>(p, p + size));
    return id;
  }
  void DeleteBuffer(uint32& id) override {
    buffers.erase(id);
    // Counts calls, not buffers: an id that is not in the map erases nothing but still raises the
    // count.
    ++deleted;
    // The id is taken by reference, so the caller's own handle is cleared.
    id = 0;
  }
  void RegisterObserver(IOpenGLStatus* o) override { observers.insert(o); }
  void UnregisterObserver(IOpenGLStatus* o) override { observers.erase(o); }
  void ResetModelView() override { events.push_back("reset"); }
  void SetTileOrigin(const recti& r, bool compact) override {
    origin = r;
    compactOrigin = compact;
  }
  void SetMapPlane(bool on) override { events.push_back(on ? "plane on" : "plane off"); }
  void SetState(uint32 state, bool on) override { events.push_back((on ? "on " : "off ") + std::to_string(state)); }
  void SetColour(uint32 c) override { colour = c; }
  void DrawStripRange(uint32 vbo, int32 stride, int32 first, int32 count) override {
    Draw d;
    d.what = "strip", d.vbo = vbo, d.stride = stride, d.first = first, d.count = count, d.colour = colour;
    // Unlike an indexed draw, a strip adds no line to events, so its place among the state changes
    // is not recorded.
    draws.push_back(d);
  }
  void DrawIndexedRange(uint32 vbo, uint32 ibo, int32 stride, int32 first, int32 count, int32 base) override {
    Draw d;
    d.what = "indexed", d.vbo = vbo, d.ibo = ibo, d.stride = stride, d.first = first, d.count = count;
    d.base = base, d.colour = colour, d.filled = filled;
    draws.push_back(d);
    // Marks the draw's place among the state changes, so a test can check what was switched on
    // before it and off after it.
    events.push_back("draw");
  }
  void SetFillMode(bool f) override { filled = f; }
  void SetPenWidth(int32 w) override { pen = w; }
  void SetDepthOffset(bool on) override { events.push_back(on ? "offset on" : "offset off"); }
  void SetTexCoordScale16(bool on) override { events.push_back(on ? "uv16 on" : "uv16 off"); }
  void BeginStencil() override { events.push_back("stencil begin"); }
  void SetStencil(int32 func, int32 ref, int32 op) override {
    events.push_back("stencil " + std::to_string(func) + " " + std::to_string(ref) + " " + std::to_string(op));
  }
  void EndStencil() override { events.push_back("stencil end"); }
  void SetColourWrites(bool rgb, bool alpha) override {
    // The first digit is rgb, the second alpha: colour on with alpha off gives "colour writes 10".
    events.push_back(std::string("colour writes ") + (rgb ? "1" : "0") + (alpha ? "1" : "0"));
  }
  void FillQuad(float w, float h) override {
    // The conversion to int drops the fraction, so a width of 256.9 is written as 256.
    events.push_back("quad " + std::to_string(int(w)) + " " + std::to_string(int(h)));
  }
  void FillMapTriangles(const vec2i* points, int32 count, uint32 c) override {
    // The points are copied; triangles[i] was filled with triangleColours[i].
    triangles.emplace_back(points, points + count);
    triangleColours.push_back(c);
  }

  // The bytes of buffer id (empty when there is none).
  const std::vector<uint8>& Bytes(uint32 id) {
    // Static, so that the reference returned for an unknown or deleted id outlives the call.
    static const std::vector<uint8> none;
    auto it = buffers.find(id);
    // A map keeps its entries in place, so this reference stays valid while other buffers are
    // created or deleted, until its own buffer goes.
    return it == buffers.end() ? none : it->second.second;
  }

  TVBOThreadRecord record;
  TVBOBuildArray arrays[18];
  std::map<uint32, std::pair<int32, std::vector<uint8>>> buffers;
  std::set<IOpenGLStatus*> observers;
  std::vector<std::string> events;
  std::vector<Draw> draws;
  std::vector<std::vector<vec2i>> triangles;  // one entry a batch
  std::vector<uint32> triangleColours;
  uint32 nextId = 1, colour = 0;
  bool filled = true;
  int32 pen = 0;
  int deleted = 0;
  recti origin;
  bool compactOrigin = false;
};

// The public fields are the answers, and a test changes them directly. The sets hold exceptions
// only: with hidden and invisible empty, every layer and rectangle is visible.
class FakeVBOScene : public IVBOScene {
 public:
  explicit FakeVBOScene(IVBORenderer* r) : renderer(r) {}
  IVBORenderer* GetVBORenderer() override { return renderer; }
  bool IsLayerVisible(int32 group, int32 index) override { return !hidden.count({group, index}); }
  bool IsElevationMode() override { return elevation; }
  bool IsSatelliteShown() override { return satellite; }
  uint8 GetGlobalMapAlpha() override { return alpha; }
  float GetLineWidth(int32 group, int32 index, int32 flag) override {
    // An override must match group, index and flag exactly: one given for flag 0 leaves the same
    // layer's flag 1 width at 24.
    auto it = widths.find({group, index, flag});
    if (it != widths.end()) return it->second;
    return flag ? 24.f : 14.f;
  }
  CLineTables& GetLineTables() override { return tables; }
  // casing 0xFF0000cc, fill 0xFF0100cc, tunnel 1 0xFF020000, tunnel 2 0xFF030000
  uint32 GetRoadColour(int32 kind, int32 cls) override {
    // The kind goes in bits 16 and up, the class in the low bits for kinds 0 and 1 only: kind 1,
    // class 3 gives 0xFF010003, while kind 2 gives 0xFF020000 for any class.
    return 0xFF000000u | uint32(kind) << 16 | (kind < 2 ? uint32(cls) : 0);
  }
  uint32 GetAreaColour(int32 pass) override { return 0xFF100000u | uint32(pass); }
  // Matches on the left edge alone, so all rectangles that share a listed left are out of view
  // together.
  bool IsRectVisible(const recti& r) override { return !invisible.count(r.left); }
  int32 GetQTreeLevels() override { return levels; }
  int32 GetDisplayVariant() override { return variant; }
  bool RenderCityModels() override {
    // Counted before the answer, so a frame set to fail is counted too.
    ++cityModelFrames;
    return !cityModelsFail;
  }
  bool IsOnlineConnected() override { return online; }
  bool ArePlaceholdersSuppressed() override { return suppressed; }
  int32 GetViewMode() override { return viewMode; }
  double GetMapUnitsPerPixel() override { return unitsPerPixel; }
  bool IsPitchZero() override { return pitchZero; }
  IBuildingTextures* GetBuildingTextures() override { return textures; }

  // Not owned: the scene never deletes it, so the renderer must stay alive as long as the scene
  // hands it out.
  IVBORenderer* renderer;
  IBuildingTextures* textures = nullptr;
  int cityModelFrames = 0;
  bool cityModelsFail = false;
  bool online = false, suppressed = false, pitchZero = false;
  int32 viewMode = 0;
  double unitsPerPixel = 1.0;
  std::set<std::pair<int32, int32>> hidden;
  std::map<std::tuple<int32, int32, int32>, float> widths;
  std::set<int32> invisible;  // lefts of the rectangles out of view
  CLineTables tables;
  bool elevation = false, satellite = false;
  uint8 alpha = 255;
  int32 levels = 8, variant = 0;
};

// Deletes the vertex-buffer builders of the nodes (before the renderer they
// were made for goes).
template <class Nodes>
void DropBuilders(const Nodes& nodes) {
  for (CQTreeNode* n : nodes)
    for (int32 kind : {kVBO_Roads, kVBO_Areas, kVBO_Buildings}) {
      delete n->GetVBO(kind);
      // Clears the slot so that the node's own destructor does not delete the builder a second
      // time.
      n->SetVBO(kind, nullptr);
    }
}

// A tile node with chosen rectangle, level kind, status and data.
class TestNode : public CQTreeNode {
 public:
  TestNode(const recti& r, uint8 levelKind, uint16 status) {
    m_rect = r;
    m_levelKind = levelKind;
    m_status = status;
  }
  ~TestNode() override {
    for (int k = 0; k < 3; ++k) {
      // Slots emptied earlier by DropBuilders hold null, and deleting null does nothing.
      delete GetVBO(k);
      SetVBO(k, nullptr);
    }
    // The object was built in the arena by placement new, so only its destructor is run. The
    // memory belongs to the arena, a member that is destroyed after this body ends.
    if (m_pRoads) GetRoads()->~CRoaTileData();
    // Only the destructor runs here too, so area data named in ownedAreas must lie in storage that
    // something else releases. Data passed to SetAreas alone is not destroyed by the node.
    if (ownedAreas) ownedAreas->~CAraTileData();
    // The base class destructor runs next and must not find pointers to data that is already
    // destroyed or belongs to the test.
    m_pRoads = nullptr;
    m_pAreas = nullptr;
    m_pBuildings = nullptr;
  }
  // Road data in the node's own arena.
  CRoaTileData* MakeRoads() {
    void* mem = arena.Alloc(uint32(sizeof(CRoaTileData)));
    // The node's destructor destroys only the data m_pRoads points to at the end, so call this
    // once for each node.
    m_pRoads = new (mem) CRoaTileData(&arena);
    return GetRoads();
  }
  // Gives the node a new builder of the kind, freeing the one it had.
  void ReplaceVBO(int32 kind, CMapVBO* vbo) {
    // The old builder goes first, so vbo must not be the one the slot already holds; the node then
    // owns the new one.
    delete GetVBO(kind);
    SetVBO(kind, vbo);
  }
  void SetAreas(void* areas) { m_pAreas = areas; }
  void SetBuildings(void* b) { m_pBuildings = b; }
  // Points of a link, kept by the arena.
  vec2i* Points(const std::vector<vec2i>& pts) {
    // The copy lives as long as the node, so a link may keep this pointer after the caller's
    // vector is gone.
    vec2i* p = static_cast<vec2i*>(arena.Alloc(uint32(pts.size() * sizeof(vec2i))));
    std::memcpy(static_cast<void*>(p), pts.data(), pts.size() * sizeof(vec2i));
    return p;
  }
  tq7PBlockAlloc arena{uint8(0)};
  CAraTileData* ownedAreas = nullptr;
};

}  // namespace vbo_test
