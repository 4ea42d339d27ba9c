// Polylines an application puts on a map view: a path made from a list of
// coordinates (with optional numbered markers) or a path following a
// position stream read in chunks of 100 positions. Each frame the links of
// a path that are in view are kept (and the others dropped), and every kept
// link is drawn as a border and a fill strip in the route layer's style.
#pragma once
#include <MapPathApi.h>
#include <map>
#include <vector>

#include "Platform/Imaging/Vector.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Types.h"

class CPathBase;

// The border and fill strips of the paths on the renderer.
class IPathStrips {
 public:
  virtual ~IPathStrips() {}
  virtual void BeginBatch() = 0;
  virtual void Flush() = 0;
  // A triangle strip in camera units (1/32 map units).
  virtual void DrawArea(const vec2i* points, int32 count, uint32 colour) = 0;
};

// What the paths need of the map controller, the layers and the renderer.
class IPathCanvas : public IPathStrips {
 public:
  virtual bool IsRectVisible(const recti& rect) = 0;
  virtual float GetAltitude() = 0;
  // The route group's layer colour number (1 fill, 3 border).
  virtual uint32 GetRouteColour(int32 number) = 0;
  // Route line widths of selection 0 (fill) and 1 (border).
  virtual float GetRouteLineWidth(int32 selection) = 0;
  virtual float GetLongitudeScale() { return 1.0f; }
  // Markers: drawn in screen coordinates between these two; screen
  // projection, icon quad and number.
  virtual void BeginMarkers() {}
  virtual void EndMarkers() {}
  virtual bool ProjectToScreen(double longitude, double latitude, vec2& screen) = 0;
  virtual void DrawIcon(int32 icon, const rectf& square, uint32 colour) = 0;
  virtual void DrawNumber(int32 number, const vec2& at, int32 fontSize, int32 style, uint32 colour) = 0;
  // The label manager's occupied rectangles (false: it collects none).
  virtual bool AddOccupied(const rectf& square) = 0;
};

// A map service's paths and their colours (it does not own the paths).
class CPathsCollection {
 public:
  enum : int32 { kAlreadyPresent = -5, kIndexOutOfRange = -11, kAllocationFailure = -14 };
  // Asked to refresh and redraw when a path it shows changes.
  class IOwner {
   public:
    virtual ~IOwner() {}
    virtual void RefreshPaths() = 0;
  };

  explicit CPathsCollection(IOwner* owner = nullptr);
  ~CPathsCollection();
  CPathsCollection(const CPathsCollection&) = delete;
  CPathsCollection& operator=(const CPathsCollection&) = delete;

  uint32 GetCount() const { return uint32(m_entries.size()); }
  CPathBase* GetPath(uint32 i) const { return i < m_entries.size() ? m_entries[i].path : nullptr; }
  uint32 GetBorderColour(uint32 i) const { return i < m_entries.size() ? m_entries[i].border : 0; }
  uint32 GetFillColour(uint32 i) const { return i < m_entries.size() ? m_entries[i].fill : 0; }
  int32 Add(CPathBase* path, uint32 border, uint32 fill);
  int32 Remove(int32 index);
  bool Contains(const CPathBase* path) const;

  // The frame of the current map service: AND of the paths' results.
  bool Culling(IPathCanvas& canvas);
  bool Render(IPathCanvas& canvas);

  // Every live collection, for notifications and a path's release.
  static void ForEach(void (*fn)(CPathsCollection&, CPathBase*), CPathBase* path);
  void RefreshOwner() {
    if (m_pOwner) m_pOwner->RefreshPaths();
  }

 private:
  struct TEntry {
    uint32 fill, border;
    CPathBase* path;
  };
  std::vector<TEntry> m_entries;
  IOwner* m_pOwner;
};

class CPathBase : public tq7Api::IPath, public tq7Alloc {
 public:
  class TLink : public tq7Alloc {
   public:
    virtual ~TLink() {}
    std::vector<vec2i> points;  // map units
    bool simplified = false;
  };
  static constexpr int32 kRunPoints = 1875;  // 15000 vertices of one batch / 8
  static const int32 kMarkerIcon = 6008;

  CPathBase() {}
  virtual ~CPathBase();
  CPathBase(const CPathBase&) = delete;
  CPathBase& operator=(const CPathBase&) = delete;

  virtual int32 Assign(CPathBase& other) = 0;
  virtual bool SameSource(const CPathBase& other) const = 0;
  virtual int32 GetKind() const = 0;
  void Release() override { delete this; }
  virtual const recti* GetLinkRect(int32 index) = 0;
  virtual int32 GetLinkCount() = 0;
  virtual TLink* MakeLink(int32 index, IPathCanvas& canvas) = 0;
  virtual bool UpdateLink(int32 index, TLink* link, IPathCanvas& canvas) = 0;
  virtual void ReleaseLink(int32 index, TLink* link) = 0;
  // Markers: longitude, latitude pairs (none for stream paths).
  virtual const std::vector<vec2d>* GetMarkers() const { return nullptr; }

  bool Culling(IPathCanvas& canvas);
  bool Render(IPathCanvas& canvas, uint32 fill, uint32 border);
  const std::map<int32, TLink*>& GetVisibleLinks() const { return m_visible; }

 protected:
  // Every collection showing the path refreshes.
  void Notify();
  void ReleaseVisible();
  std::map<int32, TLink*> m_visible;

 private:
  bool Fail();
};

// A longitude, latitude list (degrees) and optional markers.
class CCoordListPath : public CPathBase {
 public:
  // The lists are the caller's unless owned (then deleted with the path).
  CCoordListPath(std::vector<vec2d>* coordinates, std::vector<vec2d>* markers, bool owns);
  ~CCoordListPath() override;
  int32 Assign(CPathBase& other) override;
  bool SameSource(const CPathBase& other) const override;
  int32 GetKind() const override { return 0; }
  const recti* GetLinkRect(int32) override { return &m_bounds; }
  int32 GetLinkCount() override { return 1; }
  TLink* MakeLink(int32, IPathCanvas&) override { return &m_link; }
  bool UpdateLink(int32, TLink*, IPathCanvas&) override { return true; }
  void ReleaseLink(int32, TLink*) override {}
  const std::vector<vec2d>* GetMarkers() const override { return m_pMarkers; }
  // The coordinate list changed.
  void OnListChanged();
  const std::vector<vec2d>* GetCoordinates() const { return m_pCoordinates; }

 private:
  bool Rebuild();
  std::vector<vec2d>* m_pCoordinates;
  std::vector<vec2d>* m_pMarkers;
  bool m_owns;
  TLink m_link;
  recti m_bounds;
};

// The public position stream as the stream paths read it.
class IPathPositionStream {
 public:
  class IListener {
   public:
    virtual ~IListener() {}
    virtual void OnNewPositions() = 0;
  };
  virtual ~IPathPositionStream() {}
  // 0, or the stream's error (-15: file not open).
  virtual int32 Index() = 0;
  virtual bool AddListener(IListener* listener) = 0;
  virtual void RemoveListener(IListener* listener) = 0;
  virtual int32 GetChunkCount() = 0;
  // Null while the stream is not indexed.
  virtual const recti* GetChunkRect(int32 chunk) = 0;
  // The chunk's positions (map units); simplified: only its first and last.
  virtual bool ReadChunk(int32 chunk, bool simplified, std::vector<vec2i>& out) = 0;
};

class CPosStreamPath : public CPathBase, public IPathPositionStream::IListener {
 public:
  static constexpr float kSimplifyAltitude = 10000.0f;
  explicit CPosStreamPath(IPathPositionStream* stream) : m_pStream(stream) {}
  ~CPosStreamPath() override;
  // Indexes the stream and listens to it: 0, the indexing's error, or -14.
  int32 Attach();
  int32 Assign(CPathBase& other) override;
  bool SameSource(const CPathBase& other) const override;
  int32 GetKind() const override { return 1; }
  const recti* GetLinkRect(int32 index) override;
  int32 GetLinkCount() override { return m_pStream ? m_pStream->GetChunkCount() : 0; }
  TLink* MakeLink(int32 index, IPathCanvas& canvas) override;
  bool UpdateLink(int32 index, TLink* link, IPathCanvas& canvas) override;
  void ReleaseLink(int32 index, TLink* link) override;
  void OnNewPositions() override;
  IPathPositionStream* GetStream() const { return m_pStream; }

 private:
  IPathPositionStream* m_pStream;
};
