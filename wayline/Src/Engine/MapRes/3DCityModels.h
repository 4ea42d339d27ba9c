// Textured 3D models of city buildings over the detailed map: an index
// ("*.3dcity") of the models of each map tile, models packed in bundles
// ("*.3dbundle") or kept loose per quality ("Data\\3DCities\\Q1\\" ..
// "Q3\\"). Each engine frame drops the models that left the view and loads
// at most one model at the quality its distance asks for.
#pragma once
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "Platform/DString.h"
#include "Platform/Files/FileBundle.h"
#include "Platform/Imaging/Offscreen.h"
#include "Platform/Imaging/Vector.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Types.h"

// What the models need of the renderer: ids 0 = failure.
class ICityModelsRenderer {
 public:
  virtual ~ICityModelsRenderer() {}
  virtual uint32 CreateTexture(const tq7POffscreen& image) = 0;
  virtual void DeleteTexture(uint32 id) = 0;
  virtual uint32 CreateVertexBuffer(const void* data, uint32 bytes) = 0;
  virtual void DeleteVertexBuffer(uint32 id) = 0;
  virtual void BeginModels() = 0;
  virtual void EndModels() = 0;
  // Draws vertices [first, first + count) of the buffer (16-byte stride,
  // texture coordinates at offset 12) with the texture, at the origin.
  virtual void DrawPart(uint32 buffer, uint32 texture, uint32 first, uint32 count, const vec2i& origin) = 0;
};

// What the models need of the scene and the camera, and the renderer.
class ICityModelsHost : public ICityModelsRenderer {
 public:
  // Storage root ending in '/', e.g. "/sdcard/app/".
  virtual const wchar* GetStorageRoot() = 0;
  // The current map: its rectangle (map units), top-level columns and
  // deepest level; false without a current map.
  virtual bool GetMapGeometry(recti& rect, int32& columns, int32& deepestLevel) = 0;
  // Busy engine or map, a redraw already requested: the update waits.
  virtual bool IsBusy() = 0;
  virtual float GetAltitude() = 0;
  virtual vec2i GetCameraPosition() = 0;
  virtual bool IsBoxVisible(const recti& box) = 0;
  // The box lies beyond detail range 0, 1 or 2 of the map controller.
  virtual bool IsBeyondRange(const recti& box, int32 range) = 0;
  // Tile ids of the current map that the view shows, with their two values.
  struct TVisibleTile {
    uint32 id;
    uint32 values[2];
  };
  virtual void GetVisibleTiles(std::vector<TVisibleTile>& out) = 0;
  virtual int32 GetTerrainMode() = 0;
  virtual void RequestRedraw() = 0;
};

// A host whose renderer side is another object (none: nothing is made or
// drawn).
class CCityModelsHostOnRenderer : public ICityModelsHost {
 public:
  void SetRenderer(ICityModelsRenderer* renderer) { m_pRenderer = renderer; }
  ICityModelsRenderer* GetRenderer() const { return m_pRenderer; }
  uint32 CreateTexture(const tq7POffscreen& image) override {
    return m_pRenderer ? m_pRenderer->CreateTexture(image) : 0;
  }
  void DeleteTexture(uint32 id) override {
    if (m_pRenderer) m_pRenderer->DeleteTexture(id);
  }
  uint32 CreateVertexBuffer(const void* data, uint32 bytes) override {
    return m_pRenderer ? m_pRenderer->CreateVertexBuffer(data, bytes) : 0;
  }
  void DeleteVertexBuffer(uint32 id) override {
    if (m_pRenderer) m_pRenderer->DeleteVertexBuffer(id);
  }
  void BeginModels() override {
    if (m_pRenderer) m_pRenderer->BeginModels();
  }
  void EndModels() override {
    if (m_pRenderer) m_pRenderer->EndModels();
  }
  void DrawPart(uint32 buffer, uint32 texture, uint32 first, uint32 count, const vec2i& origin) override {
    if (m_pRenderer) m_pRenderer->DrawPart(buffer, texture, first, count, origin);
  }

 private:
  ICityModelsRenderer* m_pRenderer = nullptr;
};

// One decoded model (the file layout, checked against the data's size).
struct TCityModelData {
  struct TVertex {
    float x, y, z;
    uint32 st;  // s low half, t high half
  };
  vec2i origin;
  std::vector<TVertex> vertices;
  std::vector<uint32> partEnds;  // cumulative vertex counts
  std::vector<std::vector<uint8>> textures;
};

class CCityModels : public tq7Alloc {
 public:
  struct TileInfo {
    uint64 id;
    recti box;
  };
  struct BundleInfo {
    tq7PWString path;
    uint32 section;
  };

  class CTile : public tq7Alloc {
   public:
    CTile(CCityModels& owner, uint64 id, const recti& box) : m_owner(owner), m_id(id), m_box(box) {}
    ~CTile() { Release(); }
    CTile(const CTile&) = delete;
    CTile& operator=(const CTile&) = delete;
    bool Load(int32 detail);
    bool Draw();
    void Release();

    CCityModels& m_owner;
    uint64 m_id;
    uint32 m_values[2] = {0, 0};
    vec2i m_origin;
    recti m_box;
    uint32 m_buffer = 0;
    std::vector<uint32> m_partEnds;
    std::vector<uint32> m_textures;
    uint32 m_partCount = 0;
    int32 m_loadedQuality = -1;
    int32 m_failedQuality = -1;
    int32 m_distance = -1;
  };

  explicit CCityModels(ICityModelsHost* host) : m_pHost(host) {}
  ~CCityModels();
  CCityModels(const CCityModels&) = delete;
  CCityModels& operator=(const CCityModels&) = delete;

  bool Init();
  bool Update();
  bool Render();
  void UnloadAll();
  // The GL context was lost: every model goes and the next frames load
  // them again.
  void Reset() {
    UnloadAll();
    m_bIdle = false;
  }
  // After each drawn frame.
  void ClearIdle() { m_bIdle = false; }
  bool IsIdle() const { return m_bIdle; }

  // Quality 1 (finest) to 3 of a detail level at an altitude.
  static int32 QualityOf(int32 detail, float altitude);
  // The storage root + "Data\\3DCities\\Q<quality>\\".
  bool QualityFolder(tq7PWString& path, int32 detail) const;

  // Readers (also used by the fuzz target): an index file's records into
  // the tile index; a model's data. False on malformed data.
  bool ReadIndex(const uint8* data, uint32 size);
  static bool ReadModelData(const uint8* data, uint32 size, bool terrainShift, TCityModelData& out);
  // A bundle section name "Q<quality>\\<id>.<ext>": quality 0 when its
  // digit is not 1-3, false without the '\\'.
  static bool ParseSectionName(const char* name, int32& quality, uint64& id);

  const std::map<uint64, CTile*>& GetTiles() const { return m_tiles; }
  const std::vector<TileInfo>* GetTileModels(uint32 tileId) const;
  const BundleInfo* FindBundle(uint64 id, int32 quality);
  // Tile id of the cell at (x, y) on the current map's deepest level.
  bool TileIdOf(int32 x, int32 y, uint32& id) const;

 private:
  bool LoadIndexFiles(const tq7PWString& folder);
  bool LoadBundleFiles(const tq7PWString& folder);
  int32 Distance(const CTile& t, const vec2i& camera) const;
  CFileBundle& Bundle() { return m_bundle; }

  ICityModelsHost* m_pHost;
  std::unordered_map<uint32, std::vector<TileInfo>> m_tileIndex;
  std::unordered_map<uint64, BundleInfo> m_bundleIndex;
  uint64 m_lastKey = ~0ull;
  const BundleInfo* m_pLastBundle = nullptr;
  std::map<uint64, CTile*> m_tiles;
  CFileBundle m_bundle;
  bool m_bIndexLoaded = false;
  bool m_bIdle = false;
  vec2i m_lastCamera{0x7FFFFFFF, 0x7FFFFFFF};
};
