// The satellite-imagery and terrain layer of the flat world map: each frame
// it chooses a square level for the view, lists the squares the view needs
// (sorted by key, with the copies one world width west and east when the
// view crosses the 180-degree meridian), loads them from the zone files into
// the shared pool, asks the online service for what is missing and draws
// coarser stored squares in their place meanwhile. Engine thread only; the
// download side of the zone files is the cache's own (any thread).
#pragma once
#include <vector>

#include "Engine/MapRes/WorldMap/SatZoneFiles.h"

class CSatelliteData : public tq7PElevationMeshMgr, public ISatSquareHost, public ISatelliteSquareCache {
 public:
  using TSquareCache = ::TSquareCache;
  using TSquare = ::TSquare;
  using TSquareData = ::TSquareData;
  using TSquareDataProvider = ::TSquareDataProvider;
  typedef std::vector<TSquare> TSquares;

  // What the layer needs of the scene, its map controller, camera and
  // online service.
  class IScene : public ISatTextures {
   public:
    enum : int32 { kNoService = -1, kConnected = 2 };
    virtual uint32 ModeBits() = 0;
    virtual bool HasController() = 0;
    // The controller's free-view operation (1 while the view is dragged freely).
    virtual int32 FreeViewOperation() = 0;
    virtual recti ViewRect() = 0;
    virtual bool FlatView() = 0;
    // The view's footprint on the ground (3-D views).
    virtual void Footprint(vec2i points[5]) = 0;
    virtual uint32 ViewportWidth() = 0;
    virtual uint32 ViewportHeight() = 0;
    virtual float OrientationAngle() = 0;
    virtual float Pitch() = 0;
    // The camera's eye (map units).
    virtual vec3 CameraEye() = 0;
    virtual int32 ZoomLevelIndex() = 0;
    virtual bool HorizonTestOff() = 0;
    virtual bool IsRectVisible(const recti& r) = 0;
    // The rectangle lies beyond horizon line 1 or 2.
    virtual bool BeyondHorizon(const recti& r, int32 line) = 0;
    // Downloads may start now (online, switched on, no free view, no suspension).
    virtual bool DownloadsAllowed() = 0;
    virtual bool OnlineSwitchOn() = 0;
    virtual int32 OnlineState() = 0;
    // The download of the keys; false when it cannot start.
    virtual bool DownloadSquares(const TReqTilesList& keys) = 0;
    virtual void CancelSatelliteTransfers() = 0;
    virtual void SetRedrawFlags(uint32 flags) = 0;
    virtual bool BroadcastChangedArea(const recti& area) = 0;
    virtual void CleanUpStorage() = 0;
    virtual void RemoveElvHeader(uint64 key) = 0;

    // Drawing. The imagery gate of the scene: images may be shown.
    virtual bool ImageryGateOpen() = 0;
    virtual void SetFilledTriangles() = 0;
    virtual void SetTexturing(bool on) = 0;
    // A texture made from the decoded image; kNoTexture on failure.
    virtual uint32 LoadTexture(const tq7POffscreen& image, uint32 width, uint32 height) = 0;
    virtual void SetActiveTexture(uint32 id) = 0;
    // Two triangles (0 1 2, 0 2 3) of four (x, 0, y) vertices, with
    // texture coordinates or none, in one colour (bytes r, g, b, a).
    virtual void DrawQuad(const vec3 vertices[4], const vec2* uv, uint32 colour) = 0;

   protected:
    ~IScene() {}
  };

  // A saved list of visible squares of one map view; it holds references
  // of its own on the loaded squares.
  struct TViewState {
    TSquares* squares = nullptr;
    int32 level = -1;
    int64 squareSize = -1;
    uint32 drawable = 0;
  };

  CSatelliteData(IScene* scene, const wchar* folder);
  virtual ~CSatelliteData();
  CSatelliteData(const CSatelliteData&) = delete;
  CSatelliteData& operator=(const CSatelliteData&) = delete;

  bool Init(bool on);
  bool UpdateLevel();
  bool UpdateSquares(const recti& view, bool& allReady);
  bool ReloadSquares(bool updateLevel);
  // Draws the listed squares: images where loaded, plain quads of colour 0
  // for squares stored without an image.
  bool Render();
  void ReleaseHeldSquares() { ReleaseSquares(m_Squares); }
  // The saved lists of the map views first, then the layer's own.
  void ReleaseAllSquares(const std::vector<TViewState*>& saved);
  // The zone files' name pattern joins the online data storage's list
  // (false when it is there already).
  template <class Storage>
  static bool RegisterFileMask(Storage& storage) {
    return storage.RegisterExtension(u"*.sat");
  }
  bool OnContextReset();
  void RequestBaseSquares();
  void ClearAllPending();
  void SaveViewState(TViewState& state);
  void RestoreViewState(const TViewState& state);
  void ReleaseViewState(TViewState*& state, bool release);
  bool AreSquaresStored();
  uint32 GetMemoryUsed() const;
  // The squares the current view draws, each with its map rectangle
  // (moved by one world width for the wrapped copies).
  bool IsDrawable() const { return m_bDrawable != 0; }
  uint32 GetInitCount() const { return m_nInitCount; }
  static recti DrawRect(const TSquare& s);

  // ISatSquareHost
  uint32 GetModeBits() override { return m_pScene->ModeBits() & 3u; }
  int32 GetLevel() override { return m_nLevel; }
  void ClearPending(uint64 key) override;
  void RemoveElvHeader(uint64 key) override { m_pScene->RemoveElvHeader(key); }
  void SetRedrawFlags(uint32 flags) override { m_pScene->SetRedrawFlags(flags); }
  bool BroadcastChangedArea(const recti& area) override { return m_pScene->BroadcastChangedArea(area); }
  void CleanUpStorage() override { m_pScene->CleanUpStorage(); }
  void DeleteTexture(uint32 id) override { m_pScene->DeleteTexture(id); }

  // The online satellite service's writes (HTTP thread), forwarded to the
  // square cache, which locks its own state.
  int32 NewSquareStart(uint64 key, uint32 size, TDataType kind) override {
    return m_Cache.NewSquareStart(key, size, kind);
  }
  bool NewSquareData(uint64 key, uint32 position, const uint8* data, uint32& size, TDataType kind,
                     int32 final) override {
    return m_Cache.NewSquareData(key, position, data, size, kind, final);
  }
  void CancelSquare(uint64 key, uint32 failed) override { m_Cache.CancelSquare(key, failed); }
  void SquaresCompleted() override { m_Cache.SquaresCompleted(); }

  // tq7PElevationMeshMgr
  uint64 GetCameraDistanceSq(const int32 point[3]) const override;
  uint32 GetTerrainValueA() const override { return m_nValueA; }
  uint32 GetTerrainValueB() const override { return m_nValueB; }
  uint64 GetTerrainValueC() const override { return 0; }
  uint32 GetTerrainValueD() const override { return 0; }

  const TSquares& Squares() const { return m_Squares; }
  const std::vector<uint64>& Pending() const { return m_Pending; }
  int64 SquareSizeFixed() const { return m_nSquareSize; }
  TSquareCache& Cache() { return m_Cache; }
  TSquareDataProvider& Provider() { return m_Provider; }
  const CSatQTreeZones& Zones() const { return m_Zones; }

 private:
  enum TPass { kMainPass, kWestPass, kEastPass };
  void ReleaseSquares(TSquares& list);
  // A copy of a list holding references of its own.
  void CopyHeld(const TSquares& from, TSquares& to);
  bool ListPass(const recti& view, int64 offset, TPass pass, bool cull, bool far);
  bool AddSquare(uint64 key, bool isFar, TPass pass);
  // True when a substitute was inserted after position i.
  bool FindFallback(size_t i, bool& failed);
  void DrawSquare(TSquare& s);
  void RequestDownload(TReqTilesList& list);
  TSquares::iterator FindSquare(TSquares& list, uint64 key);
  bool IsPending(uint64 key) const;
  void InsertPending(uint64 key);
  bool Fail(int32 code);

  IScene* m_pScene;
  TSquareDataProvider m_Provider;
  TSquares m_Squares;
  CSatQTreeZones m_Zones;
  TSquareCache m_Cache;
  std::vector<uint64> m_Pending;
  uint32 m_nValueA = 0, m_nValueB = 0;
  int32 m_nLevel = 0;
  int64 m_nSquareSize = 1;
  uint32 m_bDrawable = 0;
  uint32 m_nInitCount = 0;
  bool m_bFrozen = false;
  bool m_bWaitFreeView = false;
  tq7PWString m_Folder;
};
