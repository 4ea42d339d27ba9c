// The items of the buildings resource: outline buildings (type 1), ground
// outlines extruded to a height, and 3D landmarks (type 3), textured models.
// Items are carved from their tile's arenas and never freed one by one:
// their destructors run and the arena is reset.
#pragma once
#include "Engine/MapResExt/MapResExt.h"
#include "Platform/BlockAlloc.h"
#include "Platform/Files/BufferedStream.h"
#include "Platform/Imaging/Offscreen.h"
#include "Platform/System.h"

// The 32768-byte buffer of a buffered reader over a tile's buildings block
// (the thread's scratch buffer stays free for the texture data and the
// picture decoder).
struct TBuildingReadBuffer {
  enum : uint32 { kSize = 32768 };
  TBuildingReadBuffer() : data(static_cast<uint8*>(TQ7Alloc(kSize))) {}
  ~TBuildingReadBuffer() { TQ7Free(data); }
  TBuildingReadBuffer(const TBuildingReadBuffer&) = delete;
  TBuildingReadBuffer& operator=(const TBuildingReadBuffer&) = delete;
  uint8* data;
};

// A stored height times 1.636364 in single precision, rounded half away
// from zero.
int32 BuildingScaledHeight(int32 stored);

// 3D entities of a model.
class IEntity : public tq7Alloc {
 public:
  virtual ~IEntity() {}
  virtual void Clear() = 0;
  virtual int32 GetType() const = 0;
};

// One face: indexes into the model's vertices, texture coordinates (count
// prefixed u, v pairs), normal, colour, alpha and flag.
template <typename T>
class CIndexedPolygon : public IEntity {
 public:
  void Clear() override {}
  int32 GetType() const override { return 5; }
  void SetIndices(const uint16* points, uint32 count) {
    TQ7_ASSERT_TEXT(points != nullptr, "points");
    indices = points;
    count_ = count;
  }
  void SetTexCoords(const float* coords) { texCoords = coords; }
  void SetNormal(float x, float y, float z) {
    normal[0] = x;
    normal[1] = y;
    normal[2] = z;
  }
  void SetAfterNormal(uint32 v) { afterNormal = v; }
  void SetColour(const uint32 words[3]) {
    colour = words[0];
    minusOne = int32(words[1]);
    alpha = uint8(words[2]);
    flag = uint8(words[2] >> 8);
    word256 = uint16(words[2] >> 16);
  }
  void SetLast(uint32 v) { last = v; }
  uint32 GetIndexCount() const { return count_; }

  const uint16* indices = nullptr;
  const float* texCoords = nullptr;  // [0] holds the pair count as uint32 bits
  uint32 count_ = 0;
  float normal[3] = {0, 0, 0};
  uint32 afterNormal = 0;
  uint32 colour = 0;
  int32 minusOne = -1;
  uint8 alpha = 0, flag = 0;
  uint16 word256 = 256;
  uint32 last = 0;
};

// One model: faces, name, 3D box (min x, height, y, max x, height, y),
// bounding sphere (centre x, height, y, radius) and texture image.
template <typename T>
class CIndexedGroup : public IEntity {
 public:
  ~CIndexedGroup() override { Clear(); }
  void Clear() override {
    for (uint32 i = 0; i < faceCount; ++i) faces[i].~CIndexedPolygon<T>();
    faces = nullptr;
    faceCount = 0;
  }
  int32 GetType() const override { return 6; }

  CIndexedPolygon<T>* faces = nullptr;  // in the item's arena
  uint32 faceCount = 0;
  tq7PWString name;
  T box[6] = {0, 0, 0, 0, 0, 0};
  T sphere[4] = {0, 0, 0, 0};
  tq7POffscreen image;
};

class CBuildingItem : public CMapResExtItem {
 public:
  enum : int32 { kOutline = 1, kLandmark = 3 };
  enum : int32 { kUnknownGround = int32(0x80000001u) };
  // A new item of the type in the arena, null for other types.
  static CBuildingItem* Create(int32 type, tq7PBlockAlloc* arena);

  bool IsInRect(const recti& r) const override;
  bool IsInRectScaled(const recti& r) const override;
  virtual void ForgetTexture() {}
  virtual bool Load(int32 id, tq7PBitStream* in, tq7PBlockAlloc* arena, const recti* datasetRect) = 0;
  bool IsVisibleInView(IMapResExtScene* scene, int32 limit);
  virtual bool Prepare() { return true; }
  int32 GetDistance(IMapResExtScene* scene, int32 height) const;
  int32 GetMinCornerDistance(IMapResExtScene* scene, int32 height) const;
  virtual bool IsOnTerrain(IMapResExtScene* scene) const;
  int32 GetApproxDistance(IMapResExtScene* scene) const;
  virtual int32 GetType() const = 0;
  virtual uint32 GetMemorySize() const = 0;

  const recti& GetRect() const { return m_rect; }
  bool IsNear() const { return m_near != 0; }
  int32 GetGround() const { return m_ground; }

 protected:
  vec2i Centre() const { return vec2i((m_rect.left + m_rect.right) / 2, (m_rect.top + m_rect.bottom) / 2); }
  recti m_rect;
  tq7PBlockAlloc* m_pArena = nullptr;
  uint8 m_prepared = 0;
  uint8 m_near = 0;
  int32 m_ground = kUnknownGround;
};

// One polygon of an outline building: points relative to the item's
// rectangle, roof indexes as read (the triangle strip after Prepare), edges.
struct TBuildingPolygon {
  int16* points = nullptr;  // x, y pairs
  uint16* indices = nullptr;
  uint16* edges = nullptr;
  uint16 pointCount = 0;
  uint16 indexCount = 0;
  uint16 edgeCount = 0;
  uint16 height = 0;
  int32 zero = 0;
};

class CBuildingOutlineItem : public CBuildingItem {
 public:
  bool Render(IMapResExtScene* scene) override;
  bool Load(int32 id, tq7PBitStream* in, tq7PBlockAlloc* arena, const recti* datasetRect) override;
  // The walls and roof as one triangle strip per polygon (once), and the
  // edges for the outline drawing (mode value 48 with hardware drawing).
  bool Prepare() override;
  bool IsOnTerrain(IMapResExtScene* scene) const override;
  int32 GetType() const override { return kOutline; }
  uint32 GetMemorySize() const override;

  // Reads past an outline record.
  static bool Skip(tq7PBitStream* in);

  const TBuildingPolygon* GetPolygons() const { return m_polygons; }
  int32 GetPolygonCount() const { return m_count; }
  uint16 GetHighest() const { return m_highest; }
  bool IsPrepared() const { return m_prepared != 0; }
  void SetEdgeMode(bool edges) { m_edgeMode = edges; }

 private:
  TBuildingPolygon* m_polygons = nullptr;
  int32 m_count = 0;
  uint16 m_highest = 0;
  bool m_edgeMode = false;
};

// Who made a landmark's GPU texture and deletes it (the surface renderer's
// side); it outlives the items that hold its textures.
class ILandmarkTextures {
 public:
  virtual ~ILandmarkTextures() {}
  virtual void DeleteTexture(int32 id) = 0;
};

class C3DLandmarkItem_v2;
class CBuildings;

// The surface renderer's model drawing of a 3D landmark (the GL side); the
// resource reads the item's image again for its current tile when needed.
class ILandmarkDrawer {
 public:
  virtual ~ILandmarkDrawer() {}
  virtual bool Draw(C3DLandmarkItem_v2& item, CBuildings* resource) = 0;
  // Around the whole buildings pass (landmarks, then the outline
  // buildings): the render state and the buildings' light, and back.
  virtual void BeginBuildings() {}
  virtual void EndBuildings() {}
};

class C3DLandmarkItem_v2 : public CBuildingItem {
 public:
  ~C3DLandmarkItem_v2() override;
  bool Render(IMapResExtScene* scene) override;
  // (after a context loss the texture is gone with the context: only its
  // identifier is forgotten)
  void ForgetTexture() override { m_texture = -1; }
  bool Load(int32 id, tq7PBitStream* in, tq7PBlockAlloc* arena, const recti* datasetRect) override;
  int32 GetType() const override { return kLandmark; }
  uint32 GetMemorySize() const override { return 0; }
  // Reads the texture block again from the tile's buildings block of the
  // tile (under the scene's map-data lock).
  bool ReloadTexture(IMapResExtScene* scene, uint32 tileId);

  // Reads past a landmark record.
  static bool Skip(tq7PBitStream* in);

  const CIndexedGroup<int>& GetModel() const { return m_model; }
  CIndexedGroup<int>& GetModel() { return m_model; }
  bool HasMask() const { return m_mask != 0; }
  const int32* GetVertices() const { return m_vertices ? m_vertices + 1 : nullptr; }
  uint16 GetVertexCount() const { return m_vertexCount; }
  int32 GetTexture() const { return m_texture; }
  // The texture made from the image; owner deletes it when the item goes
  // still holding it.
  void SetTexture(int32 id, ILandmarkTextures* owner = nullptr) {
    m_texture = id;
    m_pTextures = owner;
  }
  uint16 GetLargestFace() const { return m_largest; }
  // Table 0: 0, k, k + 1; table 1: 0, k + 1, k (count first).
  const uint16* GetFanTable(int32 which, uint32& count) const;
  uint32 GetTexturePosition() const { return m_texturePos; }

 private:
  bool ReadTexture(tq7PBitStream* in, bool apply);

  CIndexedGroup<int> m_model;
  uint8 m_mask = 0;
  int32* m_vertices = nullptr;  // count, then x, height, y triples
  uint16 m_vertexCount = 0;
  int32 m_texture = -1;
  ILandmarkTextures* m_pTextures = nullptr;
  uint16 m_largest = 0;
  uint32* m_fans[2] = {nullptr, nullptr};
  uint32 m_texturePos = 0;
};
