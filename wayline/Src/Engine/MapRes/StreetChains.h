// Street-name chains of a road tile: runs of consecutive links of one road
// class that carry the same name and meet end to end, with their per-frame
// visibility and the label layout the line labeller reads.
#pragma once
#include <atomic>

#include "Engine/MapRes/Link.h"
#include "Platform/BlockAlloc.h"
#include "Platform/DString.h"
#include "Platform/Imaging/Vector.h"
#include "Platform/stl/vector.h"

class CMapController;
class CRoaTileData;
struct TTileArena;

// What the chains' visibility asks of the map controller and guidance.
class IStreetChainView {
 public:
  virtual ~IStreetChainView() {}
  virtual bool FollowsRoute() = 0;  // either of the controller's two route flags
  virtual bool IsRouteLink(int32 linkId) = 0;
  virtual float GetScale() = 0;  // map units per pixel
  virtual bool HorizonTestOff() = 0;  // either of its two horizon flags
  virtual bool IsRectBeyondHorizon(const recti& box) = 0;
};

class IRouteTiles;

// A map controller's view for the chains of one tile: the rectangle horizon
// test of tilted views; while the horizon tests are off, the tile's links
// on the route that guidance follows (none without routes). A route names
// a link by the offset of its record, which a link's record position
// exceeds by recordBase (below 0: the links are not a route's).
class CMapControllerChainView : public IStreetChainView {
 public:
  explicit CMapControllerChainView(const CMapController& controller, IRouteTiles* routes = nullptr, uint32 tileId = 0,
                                   int64 recordBase = -1)
      : m_controller(controller), m_pRoutes(routes), m_tileId(tileId), m_recordBase(recordBase) {}
  bool FollowsRoute() override;
  bool IsRouteLink(int32 linkId) override;
  float GetScale() override;
  bool HorizonTestOff() override;
  bool IsRectBeyondHorizon(const recti& box) override;

 private:
  const CMapController& m_controller;
  IRouteTiles* m_pRoutes;
  uint32 m_tileId;
  int64 m_recordBase;
  bool m_routeRead = false;
  tq7std::vector<int32> m_routeLinks;  // sorted record positions
};

// What the label layout asks of the line labeller, besides the view.
class IStreetChainScene : public IStreetChainView {
 public:
  // Labeller frame.
  virtual vec2i GetOrigin() = 0;
  virtual float GetHorizontalFactor() = 0;
  virtual float GetTextScale() = 0;
  // The name's width in pixels at that scale; advances filled per glyph.
  virtual float MeasureName(const tq7PWString& name, float scale, tq7std::vector<float>& advances) = 0;
  virtual float GetLabelSpacing() = 0;
  virtual float GetUnit() = 0;
  virtual float GetFactor() = 0;
  virtual float GetLabelGap() = 0;
  // Positions in level k of the bisection order of n positions.
  virtual int32 GetLevelCount(int32 n, int32 level) = 0;
  virtual void Simplify(tq7std::vector<vec2>& polyline) = 0;
};

struct TChainSection {
  float length = 0;
  int16 lastPoint = 0;
  int16 repetitions = 0;  // 0 or 2^k - 1
  int16 firstPosition = 0;
  int16 labellerPosition = 0;
  int16 labelsFit = 0;
  int16 labelsToPlace = 0;
  uint8 labellerFlags = 0;
};

class CStreetChain {
 public:
  enum : uint32 {
    kVisible = 0x01, kNameKnown = 0x02, kResetLayout = 0x04, kRebuild = 0x10, kUnusable = 0x20,
    kOnRoute = 0x40, kReversedLinks = 0x80
  };
  enum { kMaxRepetitions = 0x3FFF };
  struct TLinkNode {
    CLink* link;
    TLinkNode* next;
    TLinkNode* prev;
  };

  // The name of the first link's plain-name entry; every link must be named.
  bool FindName(CRoaTileData* tile);
  const tq7PWString& GetName() const { return m_name; }
  bool UpdateLayout(IStreetChainScene& scene);
  bool AllPlaced() const { return !m_positions.empty() && m_placed.size() == m_positions.size(); }
  void SortSections();
  void CountLabelsToPlace(IStreetChainScene& scene, TChainSection& s);
  // Whether a placed label lies nearer along the chain to label position
  // index than the name's width plus distance (with skipSame, a label placed
  // at index itself does not count). An index the chain has not is never too
  // close.
  bool IsTooClose(int32 index, float distance, bool skipSame = false) const;

  uint32 flags = 0;
  uint32 GetLinkCount() const { return m_linkCount; }
  const TLinkNode* GetLinks() const { return m_links; }  // ring sentinel
  const tq7std::vector<TChainSection>& GetSections() const { return m_sections; }
  const tq7std::vector<TChainSection*>& GetSectionOrder() const { return m_order; }
  const tq7std::vector<float>& GetPositions() const { return m_positions; }
  const tq7std::vector<vec2>& GetPolyline() const { return m_polyline; }
  tq7std::vector<int16>& GetPlaced() { return m_placed; }
  int32 GetDiagonal() const { return m_diagonal; }
  const recti& GetBox() const { return m_box; }
  float GetNameWidth() const { return m_nameWidth; }
  float GetScale() const { return m_scale; }

 private:
  friend class CStreetChainSet;
  void ComputeDiagonal();
  bool ComputePositions();
  void ResetLayout();

  TLinkNode* m_links = nullptr;  // sentinel of the ring
  uint32 m_linkCount = 0;
  tq7std::vector<TChainSection> m_sections;
  tq7std::vector<TChainSection*> m_order;
  tq7std::vector<int16> m_placed;
  tq7PWString m_name;
  float m_scale = -1.0f;
  float m_nameWidth = 0;
  tq7std::vector<float> m_advances;
  tq7std::vector<float> m_positions;
  tq7std::vector<vec2> m_polyline;
  vec2i m_firstPoint;
  int32 m_diagonal = 0;
  recti m_box;
  CStreetChain* m_next = nullptr;
  CStreetChain* m_prev = nullptr;
};

// One road class of a tile: its links in storage order.
struct TRoadClass {
  CLink* links = nullptr;
  int32 count = 0;
};

// Shared by the tile's road data and the line labellers through a counted
// reference; the last Release destroys it.
class CStreetChainSet {
 public:
  enum { kClasses = 11 };
  struct TClassHead {
    CStreetChain ring;  // sentinel
    uint32 count = 0;
    bool failed = false;
    CStreetChain* freeList = nullptr;
  };

  // Takes a reference on the tile's arena (null: none), whose links it
  // chains; the maker holds the set's first reference.
  explicit CStreetChainSet(TTileArena* tileArena);
  // One from the engine's memory, for Release to free; null without memory.
  static CStreetChainSet* Create(TTileArena* tileArena);
  ~CStreetChainSet();
  CStreetChainSet(const CStreetChainSet&) = delete;
  CStreetChainSet& operator=(const CStreetChainSet&) = delete;

  void Build(TRoadClass* classes, int32 level);
  void MarkAll(uint32 bits);
  void UpdateVisibility(IStreetChainView& view, int32 roadClass, bool soleOwner);
  // Counted references; Release destroys a set from Create at the last one
  // (true).
  void AddRef() { m_refs.fetch_add(1, std::memory_order_relaxed); }
  bool Release();
  int32 GetRefCount() const { return m_refs.load(std::memory_order_acquire); }
  // The mode of the tile's last culling pass.
  int32 GetMode() const { return m_mode; }
  void SetMode(int32 mode) { m_mode = mode; }
  uint32 GetChainCount(int32 roadClass) const { return m_heads[roadClass] ? m_heads[roadClass]->count : 0; }
  // The class's chains in building order (null when it has none).
  CStreetChain* FirstChain(int32 roadClass) const;
  CStreetChain* NextChain(int32 roadClass, CStreetChain* c) const;
  bool HasFailed(int32 roadClass) const { return m_heads[roadClass] && m_heads[roadClass]->failed; }
  tq7PBlockAlloc& GetArena() { return m_arena; }

 private:
  CStreetChain* NewChain(TClassHead& head);
  CStreetChain::TLinkNode* NewNode();
  bool AddLink(CStreetChain& c, CLink* link, bool front);
  void DestroyChain(TClassHead& head, CStreetChain* c);

  TTileArena* m_pTileArena;
  std::atomic<int32> m_refs{1};
  int32 m_mode = 0;
  tq7PBlockAlloc m_arena;
  TClassHead* m_heads[kClasses] = {};
  CStreetChain::TLinkNode* m_freeNodes = nullptr;
  int32 m_level = 0;
};
