// Extension map resources: map content loaded, culled, drawn, labelled and
// searched with the map but kept outside the road-map tiles. IMapResExt is
// one resource kind, IDatabaseItem its list of loaded datasets (newest at
// the front), IMapResExtDataset one loaded data file and CMapResExtItem one
// drawable, labelled, searchable object of a dataset.
#pragma once
#include "Engine/Managers/LabelItems.h"
#include "Platform/DString.h"
#include "Platform/Imaging/Vector.h"
#include "Platform/TQ7Types.h"
#include "Platform/stl/vector.h"

class IMapResExt;
class ILandmarkAlarmSearch;
class ILandmarkDisplayHost;
class CMapResExtItem;

// What the resources need of the scene: the view rectangle of the map
// controller, the label manager and the navigation service's route refresh.
// The buildings' part (layers, camera, map controller, terrain, drawing)
// answers neutrally by default.
class CBuildingItem;
struct TBuildingNodeData;
class tq7PStream;
class IMapResExtScene {
 public:
  virtual ~IMapResExtScene() {}
  virtual bool GetViewRect(recti& rect) = 0;
  // The label manager drops every label of the resource.
  virtual void DropLabels(IMapResExt* resource) = 0;
  virtual bool HasCurrentMap() = 0;
  // -1 without a navigation service, else its answer (0 or 1).
  virtual int32 RefreshFollowedRoute() { return -1; }

  // Layers ("3DBL", "3DOL") and the terrain.
  virtual bool IsLayerVisible(const char*) { return true; }
  virtual bool IsTerrainMode() { return false; }
  virtual void GetTerrainHeights(int32& low, int32& high) { low = high = 0; }
  // The terrain's point query.
  virtual bool IsOnTerrain(const vec2i&) { return false; }
  // Camera and map controller.
  virtual int32 GetCameraMode() { return 0; }
  virtual float GetCameraTilt() { return 0; }
  virtual float GetCameraDistance(float x, float height, float y) = 0;
  virtual int32 GetApproxDistance(const vec2i&) { return 0; }
  virtual int32 GetControllerLevel() { return 0; }
  virtual bool GetMarginFlag() { return false; }
  virtual int32 GetBuildingDistanceLimit() { return 0x7FFFFFFF; }
  virtual bool ViewPolygonMeets(const recti&) { return true; }
  virtual bool IsRectVisible(const recti&, bool /*wide*/) { return true; }
  // What the landmarks resource reads of the current map view (none: it
  // shows nothing).
  virtual ILandmarkDisplayHost* GetLandmarkDisplay() { return nullptr; }
  // The platform's mode value and the hardware switch of the public API.
  virtual int32 GetDisplayVariant() { return 0; }
  virtual bool GetUseHardware() { return true; }
  // Drawing: the scene value that with the margin flag suppresses the
  // buildings, the visible tiles of the current map, the surface renderer.
  virtual bool GetSuppressValue() { return false; }
  virtual uint32 GetVisibleTileCount() { return 0; }
  virtual TBuildingNodeData* GetVisibleTile(uint32, uint32& tileId) { tileId = 0; return nullptr; }
  virtual void BeginBuildings() {}
  virtual void EndBuildings() {}
  virtual bool HasOutlineDrawing() { return false; }
  virtual void DrawOutline(CBuildingItem*, int32) {}
  virtual void DrawModel(CBuildingItem*, int32) {}
  virtual void DrawOutlineBuffers() {}
  virtual void ForgetSurfaceIds() {}
  // The map-data lock and the stream that holds a tile's buildings block
  // (blockStart receives its position), null when the tile is not there.
  virtual void LockMapData() {}
  virtual void UnlockMapData() {}
  virtual tq7PStream* OpenBuildingsBlock(uint32, uint64& blockStart) { blockStart = 0; return nullptr; }
};

// The label manager's side of label collection.
class IMapResExtLabels {
 public:
  virtual ~IMapResExtLabels() {}
  virtual bool AddLabel(CMapResExtItem* item) = 0;
};

// A landmark of the public interface, as an area search or an item fills it.
struct TMapResExtLandmark {
  int32 icon = 0;
  uint8 settings = 0;
  tq7PWString storeName, description, name;
  double latitude = 0, longitude = 0;
  uint32 category = 0;
  int64 id = 0;
  uint64 store = 0;
};
typedef tq7std::vector<TMapResExtLandmark*> TMapResExtLandmarks;

// The saved view settings of a map service: one visibility byte for each of
// the kinds 3, 0 and 1, in that order.
struct TMapResExtSettings {
  uint8 visible[3] = {0, 0, 0};
  // The byte of the kind, null for kinds without one.
  uint8* ByteOf(uint32 kind);
};

class IMapResExtDataset;

// The primary view of an item of an extension resource: identity,
// position, name, owner dataset, label flags, area tests, visibility,
// drawing and the public landmark it fills.
class IMapResExtItem {
 public:
  virtual ~IMapResExtItem() {}
  virtual int32 GetId() const = 0;
  virtual void Set(int32 id, const vec2i& position, const wchar* name, IMapResExtDataset* owner) = 0;
  virtual const vec2i* GetPosition() const = 0;
  virtual const wchar* GetName() const = 0;
  virtual IMapResExtDataset* GetOwner() const = 0;
  virtual bool IsLabelDone() const = 0;
  virtual void SetLabelDone() = 0;
  virtual void ClearLabelFlags() = 0;
  virtual bool IsInRect(const recti& r) const = 0;
  virtual bool IsInRectScaled(const recti& r) const = 0;
  virtual bool IsVisible() const = 0;
  virtual bool Render(IMapResExtScene* scene) = 0;
  virtual void FillLandmark(TMapResExtLandmark& landmark) const = 0;
};

// An item as the resources keep it; the label manager sees it as its label's
// extension (collected = the item's label done).
class CMapResExtItem : public IMapResExtItem, public ILabelItemExt, public tq7Alloc {
 public:
  enum : uint32 { kShown = 0x1, kVisible = 0x2, kLabelDone = 0x4, kCameraUnits = 0x8 };
  ~CMapResExtItem() override {}
  int32 GetId() const override { return m_id; }
  void Set(int32 id, const vec2i& position, const wchar* name, IMapResExtDataset* owner) override;
  const vec2i* GetPosition() const override { return &m_position; }
  const wchar* GetName() const override { return m_name.GetString(); }
  IMapResExtDataset* GetOwner() const override { return m_pOwner; }
  bool IsLabelDone() const override { return (m_flags & kLabelDone) != 0; }
  void SetLabelDone() override { m_flags |= kLabelDone; }
  void ClearLabelFlags() override { m_flags &= ~(kShown | kLabelDone); }
  // left <= x < right and top <= y < bottom
  bool IsInRect(const recti& r) const override;
  // The same with a map-unit position scaled to camera units (x 32).
  bool IsInRectScaled(const recti& r) const override;
  bool IsVisible() const override { return (m_flags & kVisible) != 0; }
  void SetShown(bool shown) { m_flags = shown ? (m_flags | kShown | kVisible) : (m_flags & ~(kShown | kVisible)); }
  uint32 GetFlags() const { return m_flags; }
  bool Render(IMapResExtScene* scene) override = 0;
  void FillLandmark(TMapResExtLandmark& landmark) const override;
  // The label manager's view.
  void SetLabelCollected() override { SetLabelDone(); }
  void ClearLabelCollected() override { ClearLabelFlags(); }

 protected:
  int32 m_id = -1;
  vec2i m_position;
  tq7PWString m_name;
  uint32 m_flags = 0;
  IMapResExtDataset* m_pOwner = nullptr;
};

// One entry of the sorted key table of a dataset.
struct TMapResExtKey {
  uint32 key = 0, a = 0, b = 0;
};

class IMapResExtDataset : public tq7Alloc {
 public:
  virtual ~IMapResExtDataset() {}
  // The store identifier: map identifier with the store kind (0) in its top
  // 8 bits as the low word, a further field (0) as the high word.
  uint64 GetStoreId() const { return uint64(m_mapId & 0x00FFFFFFu) | (uint64(m_storeField) << 32); }
  const tq7PWString& GetDisplayName() const { return m_displayName; }
  const tq7PWString& GetFileName() const { return m_fileName; }
  uint32 GetMapId() const { return m_mapId; }
  bool HasSettings() const { return m_settings != 0; }
  uint32 GetCategory() const { return m_category; }
  int32 GetIcon() const { return m_icon; }
  // The dataset's parts of the resource's settings and reset.
  virtual bool SaveSettings(TMapResExtSettings&, uint32) { return true; }
  virtual bool LoadSettings(const TMapResExtSettings&) { return true; }
  virtual void Reset(int32) {}
  // Closes the record database (before the file is replaced).
  virtual void CloseDatabase() {}
  // The key table (sorted by key) and its look-up: the entry or null.
  tq7std::vector<TMapResExtKey>& Keys() { return m_keys; }
  const TMapResExtKey* FindKey(uint32 key) const;
  bool AllocFailed() const { return m_allocFailed != 0; }

 protected:
  tq7PWString m_fileName;
  uint32 m_mapId = 0;
  uint32 m_storeField = 0;
  tq7PWString m_displayName;
  uint8 m_settings = 0;
  uint32 m_category = 0;
  int32 m_icon = 0;
  tq7std::vector<TMapResExtKey> m_keys;
  uint8 m_allocFailed = 0;
};

// The datasets of a resource, newest at the front.
class IDatabaseItem {
 public:
  virtual ~IDatabaseItem();
  virtual bool AddDataset(void* context, int32 flag) = 0;
  // Drops the dataset of the same file (name without folder, any case) and
  // moves the new file over its file, then adds a dataset.
  virtual bool ReplaceDataset(void* context, const wchar* path);
  virtual void Refresh() {}
  // The dataset at the position from the front (asserts the range).
  virtual IMapResExtDataset* GetDataset(uint32 index);
  virtual IMapResExtDataset* FindDataset(uint32 mapId);
  virtual uint32 GetDatasetCount() const { return m_Datasets.size(); }
  virtual void RegisterDatasets() {}
  // Closes the database files it keeps open (the engine's tear-down).
  virtual void Close() {}
  IMapResExtDataset* GetCurrentDataset() { return m_current < 0 ? nullptr : GetDataset(uint32(m_current)); }
  void SetCurrentIndex(int32 index) { m_current = index; }

 protected:
  tq7std::vector<IMapResExtDataset*> m_Datasets;
  int32 m_current = -1;
};

// A sub-entry of a resource, to which the base operations forward. Its
// state's two low bits both set mean it takes part in culling and drawing.
class IMapResExtEntry : public tq7Alloc {
 public:
  virtual ~IMapResExtEntry() {}
  virtual uint32 GetState() const = 0;
  virtual bool UpdateVisibility(float altitude) = 0;
  virtual bool Cull(IMapResExtScene* scene, const recti& view) = 0;
  virtual void Reset() = 0;
  virtual bool Render(IMapResExtScene* scene) = 0;
  virtual bool CollectLabels(IMapResExtLabels* labels) = 0;
  virtual uint32 GetItemCount() const = 0;
  virtual CMapResExtItem* GetItem(uint32 index) = 0;
  bool IsActive() const { return (GetState() & 3) == 3; }
};

class IMapResExt : public tq7Alloc {
 public:
  IMapResExt(uint32 kind, const wchar* name) : m_kind(kind), m_name(name) {}
  virtual ~IMapResExt();
  uint32 GetKind() const { return m_kind; }
  const tq7PWString& GetName() const { return m_name; }
  int32 GetVisible() const { return m_visible; }
  bool IsActive() const { return m_visible != 0; }
  void SetScene(IMapResExtScene* scene) { m_pScene = scene; }
  IMapResExtScene* GetScene() const { return m_pScene; }

  virtual bool Init() = 0;
  virtual bool Culling(IMapResExtScene* scene, const recti& view);
  virtual bool Render(IMapResExtScene* scene);
  virtual bool CollectLabels(IMapResExtLabels* labels);
  virtual bool UpdateVisibility(float altitude);
  virtual bool PrepareCulling() { return false; }
  virtual uint32 GetEntryCount() const { return m_entries.size(); }
  virtual uint32 CountEntries(int32 selector) = 0;
  virtual IDatabaseItem* GetDatabaseItem() { return nullptr; }
  virtual bool CullItems(const recti& rect);
  virtual bool ReleaseItems(bool all) = 0;
  virtual void ProcessAlarms(uint32) {}
  // Adds the resource's alarms to a running alarm check.
  virtual void SearchAlarms(ILandmarkAlarmSearch&) {}
  virtual bool ReleaseCaches() { return true; }
  virtual bool SupportsAreaSearch() { return false; }
  virtual bool SearchItems(const recti& area, TMapResExtLandmarks& results);
  virtual bool SaveSettings(TMapResExtSettings& record, uint32 value);
  virtual bool LoadSettings(const TMapResExtSettings& record);
  virtual void ResetDatasets(int32 value);
  // Owned entries.
  bool AddEntry(IMapResExtEntry* entry) { return m_entries.push_back(entry); }

  // Stores a changed visible value; going invisible drops the labels and
  // releases every item.
  void SetVisible(int32 visible);

 protected:
  uint32 m_kind;
  tq7PWString m_name;
  int32 m_visible = 1;
  tq7std::vector<IMapResExtEntry*> m_entries;
  IMapResExtScene* m_pScene = nullptr;
};
