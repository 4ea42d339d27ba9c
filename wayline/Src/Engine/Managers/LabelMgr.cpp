/*
 * Collects the map's labels, sorts them by importance, draws them in that order and stores the
 * outcome for the next frame. Collection first drops kept labels whose source no longer wants
 * them, then takes new ones from the label source and sorts the list. The drawing pass clears an
 * occupancy mask, reserves areas that must stay free and hands the items to the drawer of their
 * layer, so earlier items get first claim to the room. A placed item receives a falling draw order
 * in m_nShown, which the next sort reads to keep shown labels ahead. Collected marks on the source
 * objects must be cleared when a label goes, unless its map is already gone.
 */
#include "Engine/Managers/LabelMgr.h"
#include "Engine/Managers/InfoToolMgr.h"
#include "Engine/Managers/SceneRoadLabels.h"
#include "Engine/Managers/RoadLabeller.h"

#include <cfloat>
#include <cstring>

#include "Engine/Camera/MapController.h"
#include "Engine/JSR293/MapService.h"
#include "Engine/Managers/Engine.h"
#include "Engine/Managers/SceneLabelKinds.h"
#include "Platform/IndexedBlockPool.h"
#include "Engine/Managers/SceneMgr.h"
#include "Engine/Managers/OverlayLabel.h"
#include "Engine/MapOverlay/OverlayQuadtreesManager.h"
#include "Engine/MapRes/RouteDrawingData.h"
#include "Engine/QTMap/QTMapLoader.h"
#include "Engine/QTMap/QTreeNode.h"
#include <BitmapApi.h>
#include "Platform/Logger.h"
#include "Platform/System.h"
#include "Platform/TQ7Platform.h"
#include "Platform/ThreadsPool.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Types.h"

// ---------------------------------------------------------------------------
// The label layer table

#define ROW(code, n, group, style, prio, kind) {code, n, group, style, prio, kind}
// Rows made with this macro have no group or kind (255) and priority 99, so they sort behind
// nearly all named layers.
#define NONE(code, n) {code, n, 255, 0, 99, 255}
// TQ7LabelLayer indexes this table by position, so rows 0 to 108 must stand at their own number; a
// row inserted in the middle would shift the layers after it. The last row carries the number 111
// but stands at position 109. The fifth value decides the drawing order, the smaller the earlier:
// "WAYP" (-5) comes before "WLND" (-2), and "SCIT" (104) comes late.
const TLabelLayerInfo kLabelLayerInfo[kLabelLayerCount] = {
    ROW("NULL", 0, 255, 0, -1, 255), ROW("CNVS", 1, 255, 0, 99, 1), ROW("BGND", 2, 7, 0, 99, 1),
    ROW("ISL1", 3, 7, 1, 16, 1),     ROW("PRK1", 4, 7, 6, 42, 1),   ROW("BLD1", 5, 7, 7, 52, 1),
    ROW("SND1", 6, 7, 0, 98, 1),     ROW("URBN", 7, 7, 3, 16, 1),   ROW("SPC1", 8, 7, 6, 54, 1),
    ROW("GRN1", 9, 7, 6, 41, 1),     ROW("MRS1", 10, 7, 0, 46, 1),  ROW("PCC1", 11, 7, 6, 47, 1),
    ROW("WDL1", 12, 7, 2, 48, 1),    ROW("GCS1", 13, 7, 6, 45, 1),  ROW("CEM1", 14, 7, 6, 49, 1),
    ROW("PMN1", 15, 7, 6, 50, 1),    ROW("NAR1", 16, 7, 2, 43, 1),  ROW("PKS1", 17, 7, 12, 44, 1),
    ROW("DYW1", 18, 7, 0, 51, 1),    ROW("HTH1", 19, 7, 0, 99, 1),  ROW("IND1", 20, 7, 4, 53, 1),
    ROW("IND2", 21, 7, 4, 53, 1),    ROW("PAG1", 22, 7, 0, 99, 1),  ROW("BGR1", 23, 7, 0, 99, 1),
    ROW("CENS", 24, 7, 0, 99, 1),    ROW("W050", 25, 7, 9, 36, 1),  ROW("W040", 26, 7, 9, 37, 1),
    ROW("W030", 27, 7, 9, 38, 1),    ROW("W020", 28, 7, 9, 39, 1),  ROW("W010", 29, 7, 10, 40, 1),
    ROW("W000", 30, 7, 9, 99, 1),    ROW("BRD1", 31, 7, 0, 7, 1),   ROW("BRD2", 32, 7, 0, 6, 1),
    ROW("BRD4", 33, 7, 0, 5, 1),     ROW("BRD3", 34, 7, 14, 4, 1),  ROW("R000", 35, 6, 0, 99, 0),
    ROW("R005", 36, 6, 8, 32, 0),    ROW("R010", 37, 6, 7, 31, 0),  ROW("R015", 38, 6, 6, 30, 0),
    ROW("R020", 39, 6, 5, 29, 0),    ROW("R030", 40, 6, 4, 28, 0),  ROW("R040", 41, 6, 3, 27, 0),
    ROW("R050", 42, 6, 3, 26, 0),    ROW("R060", 43, 6, 2, 25, 0),  ROW("R070", 44, 6, 2, 24, 0),
    ROW("R080", 45, 6, 1, 23, 0),    ROW("R090", 46, 6, 0, 22, 0),  ROW("R100", 47, 6, 0, 21, 0),
    ROW("TRNF", 48, 6, 10, 99, 0),   ROW("FERY", 49, 6, 9, 33, 0),  ROW("TUNL", 50, 6, 10, 99, 0),
    ROW("TOLL", 51, 6, 3, 99, 3),    ROW("RAIL", 52, 7, 16, 34, 1), ROW("1WAY", 53, 6, 2, 99, 3),
    ROW("CLRD", 54, 6, 0, 99, 0),    ROW("RDNR", 55, 6, 0, 99, 3),  ROW("FRWY", 56, 5, 0, 14, 3),
    ROW("FORM", 57, 6, 0, 99, 255),  ROW("RNRE", 58, 6, 15, 18, 5), ROW("RNRA", 59, 6, 16, 17, 5),
    ROW("RNRN", 60, 6, 17, 19, 5),   ROW("RNRC", 61, 6, 18, 20, 5), ROW("HNRS", 62, 6, 0, 35, 3),
    ROW("ROUT", 63, 6, 0, 99, 0),    ROW("INDN", 64, 255, 0, 99, 255), ROW("URB9", 65, 5, 0, 1, 2),
    ROW("URB7", 66, 5, 1, 8, 2),     ROW("URB5", 67, 5, 2, 9, 2),   ROW("URB4", 68, 5, 3, 11, 2),
    ROW("URB3", 69, 5, 3, 10, 2),    ROW("URB1", 70, 5, 4, 12, 2),  ROW("URB0", 71, 5, 4, 12, 2),
    NONE("ZIP4", 72), NONE("ZIP5", 73), NONE("DUM0", 74), NONE("DEMC", 75), NONE("DEMS", 76),
    NONE("DEML", 77), NONE("DEM0", 78), NONE("DEM1", 79), NONE("DEM2", 80), NONE("DEM3", 81),
    NONE("DEM4", 82), NONE("DEM5", 83), NONE("DEM6", 84), NONE("DEM7", 85), NONE("DEM8", 86),
    NONE("GRID", 87), NONE("INFO", 88),
    ROW("EXTR", 89, 255, 1, -1, 4),  ROW("LMKS", 90, 255, 1, -1, 4), ROW("LMK", 91, 255, 1, -1, 4),
    ROW("LOGO", 92, 255, 1, 17, 4),  ROW("NAM1", 93, 255, 4, 99, 3), ROW("MCOL", 94, 255, 0, 99, 255),
    ROW("MLEG", 95, 255, 0, 99, 255), ROW("MICO", 96, 255, 0, 99, 255), ROW("EXNM", 97, 255, 1, 13, 3),
    ROW("IMLO", 98, 255, 0, 16, 4),  ROW("WAYP", 99, 255, 10, -5, 3), ROW("TUAR", 100, 255, 0, 99, 255),
    ROW("GPSA", 101, 255, 0, 99, 255), ROW("RBLK", 102, 255, 0, 3, 255), ROW("OVR0", 103, 255, 0, 15, 255),
    ROW("OVR1", 104, 255, 0, 17, 255), ROW("WCIT", 105, 255, 1, 101, 4), ROW("WLND", 106, 255, 1, -2, 4),
    ROW("WWAT", 107, 255, 9, 103, 4), ROW("SCIT", 108, 255, 1, 104, 4), ROW("UNDF", 111, 255, 0, 99, 255),
};
#undef ROW
#undef NONE

// A layer number outside the table gets row 0, whose priority is -1, so the result can be used
// without a check.
const TLabelLayerInfo& TQ7LabelLayer(int32 layer) {
  return layer >= 0 && layer < kLabelLayerCount ? kLabelLayerInfo[layer] : kLabelLayerInfo[0];
}

// ---------------------------------------------------------------------------
// The drawing order

namespace {
// Layers whose items compete by their last draw order before their priorities are looked at;
// LabelDrawsBefore tests this first.
bool IsIconLike(int32 l) { return (l >= kLayerRNRE && l <= kLayerRNRC) || l == kLayerLOGO || l == kLayerIMLO || l == kLayerOVR1; }
// Takes in the whole run 65 to 71, including 68 and 70, which have table rows but no enumerator.
bool IsSettlement(int32 l) { return l >= kLayerURB9 && l <= kLayerURB0; }
bool IsLandmark(int32 l) { return l == kLayerLMKS || l == kLayerLMK; }
bool IsMajorClass(uint8 c) { return c >= 5 && c <= 8; }
bool IsMajorCity(int32 layer, const TLabelItemBase::TOrderInfo& i) {
  return IsSettlement(layer) && (i.capital || IsMajorClass(i.nodeClass));
}
// The last tie-breaker: x decides, then y. Two items at the same point come before neither of each
// other, so the sort may leave them in either order.
bool ByPosition(const TLabelItemBase* a, const TLabelItemBase* b) {
  if (a->m_WorldPos.x != b->m_WorldPos.x) return a->m_WorldPos.x < b->m_WorldPos.x;
  return a->m_WorldPos.y < b->m_WorldPos.y;
}
// Rule 6 of two landmarks of one layer: 0x800 first, then 0x400, then the
// lower category order. 0 when equal, else -1 (a first) or 1.
int32 CompareLandmarks(const TLabelItemBase::TOrderInfo& a, const TLabelItemBase::TOrderInfo& b) {
  // The flag bits are tried one after the other, so 0x400 counts only when both or neither have
  // 0x800. Flags 0x800 therefore go before flags 0x400, whatever the categories.
  for (uint32 bit : {0x800u, 0x400u}) {
    const bool fa = (a.flags & bit) != 0, fb = (b.flags & bit) != 0;
    if (fa != fb) return fa ? -1 : 1;
  }
  if (a.categoryOrder != b.categoryOrder) return a.categoryOrder < b.categoryOrder ? -1 : 1;
  return 0;
}
}  // namespace

// Tells whether a is drawn before b; the tests run from strongest to weakest and the first that
// differs decides. Draw orders count down during a pass, so a larger m_nShown means drawn earlier
// last time and 0 means not shown. Preferring the larger value keeps a shown label in place
// instead of letting neighbours take turns from frame to frame.
bool LabelDrawsBefore(const TLabelItemBase* a, const TLabelItemBase* b) {
  const int32 la = a->m_nLayer, lb = b->m_nLayer;
  // This overrides the priorities within the icon-like layers. A road shield of priority 19 shown
  // last time goes before a "LOGO" item of priority 17 that was not shown.
  if (IsIconLike(la) && IsIconLike(lb) && a->m_nShown != b->m_nShown) return a->m_nShown > b->m_nShown;
  // Two such items reach this point with equal draw orders, so the position alone settles them and
  // their order info is not fetched.
  if ((la == kLayerOVR1 && lb == kLayerOVR1) || (la == kLayerLOGO && lb == kLayerLOGO)) return ByPosition(a, b);
  const TLabelItemBase::TOrderInfo ia = a->GetOrderInfo(), ib = b->GetOrderInfo();
  const bool ma = IsMajorCity(la, ia), mb = IsMajorCity(lb, ib);
  // A major city goes ahead of everything but waypoints and country names, whatever its priority.
  // A capital in "URB0" (priority 12) is drawn before an "EXTR" item (priority -1) but after a
  // "WAYP" item.
  if (ma != mb) {
    if (ma) return !(lb == kLayerWAYP || lb == kLayerWLND);
    return la == kLayerWAYP || la == kLayerWLND;
  }
  const int32 pa = TQ7LabelLayer(la).m_nPriority, pb = TQ7LabelLayer(lb).m_nPriority;
  // Between two major cities a capital beats one that is major by its class alone. For a capital
  // of class 10 against a city of class 6, the second test returns true even if the capital's
  // priority number is higher. Two cities of major class that are not capitals go by priority.
  if (ma && mb) {
    if (IsMajorClass(ia.nodeClass) && ib.capital) return false;
    if (IsMajorClass(ib.nodeClass) && (pa < pb || ia.capital)) return true;
  }
  if (pa != pb) return pa < pb;
  if (a->m_nShown != b->m_nShown) return a->m_nShown > b->m_nShown;
  // "EXTR", "LMKS" and "LMK" share priority -1, so landmarks can meet items of another layer here.
  // Flags and category are compared within one layer; across layers the position decides.
  if (IsLandmark(la) || IsLandmark(lb)) {
    if (la == lb) {
      const int32 c = CompareLandmarks(ia, ib);
      if (c != 0) return c < 0;
    }
    return ByPosition(a, b);
  }
  // No other table row has priority -5, so b is a waypoint here as well. The higher order key is
  // drawn first.
  if (la == kLayerWAYP) {
    if (ia.order != ib.order) return ia.order > ib.order;
  } else if (la == kLayerOVR0 && lb == kLayerOVR0) {
    // The higher first rank wins; items of equal rank are split by flag 0x10, and the second rank
    // is asked last.
    if (ia.rank != ib.rank) return ia.rank > ib.rank;
    if (a->m_nShown != b->m_nShown) return a->m_nShown > b->m_nShown;
    const bool fa = (ia.flags & 0x10) != 0, fb = (ib.flags & 0x10) != 0;
    if (fa != fb) return fa;
    if (ia.rank2 != ib.rank2) return ia.rank2 > ib.rank2;
  } else if (la == kLayerWCIT || la == kLayerSCIT) {
    // World cities with greater importance are drawn first and so get first claim to the space.
    if (ia.importance != ib.importance) return ia.importance > ib.importance;
  }
  return ByPosition(a, b);
}

namespace {
// Moves items[i] down the max-heap of n items ("max" = drawn last).
void SiftDown(TLabelItemBase** items, uint32 i, uint32 n) {
  // Expects both subtrees below i to be heaps already. The item sinks by swapping with whichever
  // child is drawn later, until neither child is drawn after it.
  for (;;) {
    uint32 top = i;
    const uint32 l = 2 * i + 1, r = l + 1;
    if (l < n && LabelDrawsBefore(items[top], items[l])) top = l;
    if (r < n && LabelDrawsBefore(items[top], items[r])) top = r;
    if (top == i) return;
    TLabelItemBase* t = items[i];
    items[i] = items[top];
    items[top] = t;
    i = top;
  }
}
}  // namespace

// A heap sort in place: it needs no memory and has no bad case for input that is already nearly
// sorted, which the label list often is. It is not stable, so LabelDrawsBefore must settle any tie
// that matters. The early return also keeps n - 1 below from wrapping when n is 0.
void TQ7SortLabelItems(TLabelItemBase** items, uint32 n) {
  if (n < 2) return;
  // Builds the heap from the last parent up to the root. For n = 5 the loop visits i = 1 and then
  // 0; leaves need no visit.
  for (uint32 i = n / 2; i-- > 0;) SiftDown(items, i, n);
  // The root is the item drawn last of those left, so it moves to the end of the shrinking range
  // and the heap is repaired over the remaining items.
  for (uint32 end = n - 1; end > 0; --end) {
    TLabelItemBase* t = items[0];
    items[0] = items[end];
    items[end] = t;
    SiftDown(items, 0, end);
  }
}

// ---------------------------------------------------------------------------
// What the collection asks of the scene manager

namespace {
// Answers the collection's questions from the scene manager and its current map; the kinds it does
// not override come from CSceneLabelKinds.
class CSceneLabelSource : public CSceneLabelKinds {
 public:
  explicit CSceneLabelSource(CSceneMgr* scene) : CSceneLabelKinds(scene), m_pScene(scene) {}
  bool AreLabelsSuspended() override { return false; }
  bool IsMapDrawingOn() override { return true; }
  bool AreMapLabelsOn() override { return true; }
  bool IsWorldView() override { return m_pScene->IsGlobeMode(); }
  bool HasMapManager() override { return m_pScene->GetCurrentMap() != nullptr; }
  // The maps carry no label flags yet: a loaded map shows every kind.
  bool GetMapLabelFlags(int32 mapId, uint32& flags) override {
    // These are the bits KeepLabel reads: 0x2 for area names, 0x4 for roads and their numbers, 0x8
    // for settlements and icons. Bit 0x20 stays clear, so pictures are not dropped on its account.
    // The flags are filled even when the map is not found, so a caller must look at the result
    // first.
    flags = 0x2 | 0x4 | 0x8;
    return mapId >= 0 && m_pScene->GetMultiMapMgr().GetMap(uint32(mapId)) != nullptr;
  }
  void MakeTileJobs(tq7std::vector<tq7std::procedure<void>>& jobs) override {
    CQTMapMgr* map = m_pScene->GetCurrentMap();
    if (!map) return;
    for (CQTreeNode* n : map->GetVisibleTiles()) {
      // A tile without its header or resources gets no job in this pass; a later collection asks
      // again.
      if (!n->IsHeaderRead() || !n->HasResources()) continue;
      jobs.push_back(tq7std::procedure<void>(n, &CQTreeNode::Execute, uint32(3)));
    }
  }
  // The camera's eye height and tilt decide whether house numbers show;
  // every area type counts as drawn.
  TLabelView GetLabelView() override {
    // Without a controller the view keeps its defaults. A tilt of 0 fails the test for more than
    // 50, so house numbers count as not shown, while the area types 0 to 31 count as drawn.
    TLabelView view;
    if (CMapController* controller = m_pScene->GetMapController()) {
      view.eyeHeight = controller->GetCamera().GetAltitude();
      view.tilt = controller->GetCamera().GetTiltAngle();
    }
    return view;
  }
  // The overlay quadtrees' visible icons, each with a label of its own.
  void CollectOverlayLabels(CLabelMgr& labels) override {
    COverlayQuadtreesManager* overlays = m_pScene->GetMapOverlays();
    CMapController* controller = m_pScene->GetMapController();
    if (!overlays || !controller) return;
    class TTarget : public IOverlayLabelTarget {
     public:
      explicit TTarget(CLabelMgr& m) : m_labels(m) {}
      bool AddOverlayLabel(const IOverlayIconPtr& icon, const uint32* style) override {
        // AddLabel takes the label over and deletes it when the list cannot grow, without
        // reporting it. A list that has not become longer is therefore how a refusal shows, and
        // the label must not be touched after the call.
        const size_t before = m_labels.GetLabels().size();
        m_labels.AddLabel(new TOverlayLabel(icon, style));
        return m_labels.GetLabels().size() > before;
      }
      bool TakeOneShot() override { return false; }

     private:
      CLabelMgr& m_labels;
    } target(labels);
    const C3DCamera& camera = controller->GetCamera();
    TOverlayLabelView view;
    view.altitude = camera.GetAltitude();
    view.angleA = camera.GetAngleDegrees(C3DCamera::eAxeX);
    view.angleB = camera.GetAngleDegrees(C3DCamera::eAxeY);
    view.mode = camera.GetMode();
    view.animating = m_pScene->IsMapAnimating();
    overlays->BeginIconsPass();
    overlays->AddLabels(target, view);
  }

 private:
  CSceneMgr* m_pScene;
};
}  // namespace

ILabelSource* MakeSceneLabelSource(CSceneMgr* scene) { return new CSceneLabelSource(scene); }

// ---------------------------------------------------------------------------
// Construction, atlases, icon drawing

CLabelMgr::CLabelMgr(IEngineRenderer** ppRenderer)
    : m_ppRenderer(ppRenderer),
      m_altitude(FLT_MAX),
      m_iconUvCache(150, 1, 0.6f),
      m_iconUvCacheRGBA(100, 1, 0.8f),
      m_imageIconUvCache(50, 1, 0.6f),
      m_iconTextureCache(100, 1, 0.8f) {
  // The observer entry is undone in the destructor, provided the renderer is still there by then.
  if (IEngineRenderer* r = Renderer()) {
    m_pSceneMgr = r->GetScene();
    r->RegisterObserver(this);
  }
  if (m_pSceneMgr) {
    // Takes the finer of the two resolutions, but at least 96: 120 by 144 gives 144, and 72 by 72
    // gives 96. The occupancy mask is sampled with this value.
    int32 dpi = m_pSceneMgr->GetDpiX() > m_pSceneMgr->GetDpiY() ? m_pSceneMgr->GetDpiX() : m_pSceneMgr->GetDpiY();
    m_dpi = dpi > 96 ? dpi : 96;
    m_pScenePassHost = m_pSceneMgr->GetLabelPassHost();
    m_pWaypointRelay = new CRouteWaypointLabels(this);
  }
  m_occupancy.SetSampling(uint32(m_dpi));
}

CLabelMgr::~CLabelMgr() {
  delete m_pLineLabeller;
  // The manager owns the country labels through this list. Other code that empties m_labels must
  // leave them undeleted, or they would be freed twice here.
  for (TCountryLabel* l : m_countryLabels) delete l;
  m_iconTextureCache.Clear();
  m_iconUvCache.Clear();
  m_iconUvCacheRGBA.Clear();
  if (IEngineRenderer* r = Renderer()) r->UnregisterObserver(this);
  TQ7Free(m_pNoLabelsRect);
  FreeRecords();
  m_placedTexts.Clear();
  if (!Renderer()) {  // the renderer went first: its texture host with it
    if (m_pIconAtlas) m_pIconAtlas->DetachRenderer();
    if (m_pIconAtlasRGBA) m_pIconAtlasRGBA->DetachRenderer();
  }
  delete m_pIconAtlas;
  delete m_pIconAtlasRGBA;
  m_tileJobs.clear();
  delete m_pWaypointRelay;
}

// Replaces both atlases, so it can be called again. It does not touch the icon caches, whose
// rectangles point into the old atlases; a repeated call needs them cleared first, as
// OnContextReset does. In BuildIconBlock, format 0x4100 takes two bytes a texel and 0x4200 takes
// four.
bool CLabelMgr::Init() {
  ITextureAtlasHost* host = Renderer() ? Renderer()->GetAtlasHost() : nullptr;
  delete m_pIconAtlas;
  m_pIconAtlas = new CTextureAtlas(host, 1024, 512, 0x4100);
  delete m_pIconAtlasRGBA;
  m_pIconAtlasRGBA = new CTextureAtlas(host, 128, 512, 0x4200);
  return m_pIconAtlas && m_pIconAtlasRGBA;
}

void CLabelMgr::ClearIconCaches() {
  m_iconUvCache.Clear();
  m_iconUvCacheRGBA.Clear();
  m_imageIconUvCache.Clear();
  m_iconTextureCache.Clear();
}

// The order matters: the caches hold places and ids of the lost textures, and Init deletes the old
// atlas objects, so both atlases must be detached from the renderer before it runs.
void CLabelMgr::OnContextReset() {
  ClearIconCaches();
  // The old atlas textures died with the context; their ids may already
  // name new textures, so they are not deleted.
  if (m_pIconAtlas) m_pIconAtlas->DetachRenderer();
  if (m_pIconAtlasRGBA) m_pIconAtlasRGBA->DetachRenderer();
  Init();
}

// Without a line labeller the pixel count is returned unchanged.
float CLabelMgr::PixelToWorld(int32 p) {
  const CRoadLabeller* l = GetLineLabeller();
  return l ? l->PixelCountToLocal(p) : float(p);
}

// Made at the first call that finds a map controller; until then the result is null and callers
// must cope with that. The host and the labeller are linked to each other once, when the labeller
// is made.
CRoadLabeller* CLabelMgr::GetLineLabeller() {
  if (!m_pLineLabeller && m_pSceneMgr && m_pSceneMgr->GetMapController()) {
    m_pLineLabeller = new CRoadLabeller(this, m_pSceneMgr->GetMapController());
    CSceneRoadLabelHost* host = m_pLineLabeller ? m_pSceneMgr->GetRoadLabelHost() : nullptr;
    if (host) {
      m_pLineLabeller->SetHost(host);
      host->SetLabeller(m_pLineLabeller);
    }
  }
  return m_pLineLabeller;
}

// Prepares the renderer for one icon and returns the atlas texture with its rectangle in outRect,
// or -1. Even after -1 the states may have been switched on, so EndIconDrawing has to follow.
int32 CLabelMgr::DrawIcon(uint32 iconId, rectf& outRect, int32 width, int32 height, int32 batch, int32 variant,
                          TIconFilter filter) {
  IEngineRenderer* r = Renderer();
  CTextureAtlas* atlas = GetIconAtlas(batch);
  if (!r) return -1;
  if (atlas && atlas->GetTexture() != CTextureAtlas::kNoTexture) r->GetAtlasHost()->SetActiveTexture(atlas->GetTexture());
  if (batch != 1) {
    // Notes which states were switched on here, so that EndIconDrawing leaves alone what was on
    // before. A second call before EndIconDrawing would find them on, note 0 and so leave them on
    // for good.
    m_bTexturingEnabledHere = m_bBlendingEnabledHere = 0;
    if (!r->IsStateEnabled(kStateTexture)) {
      r->EnableState(kStateTexture);
      m_bTexturingEnabledHere = 1;
    }
    if (!r->IsStateEnabled(kStateBlend)) {
      r->EnableState(kStateBlend);
      m_bBlendingEnabledHere = 1;
    }
  }
  r->SetIconDrawing(true);
  return PackIcon(iconId, outRect, width, height, batch, variant, filter);
}

bool CLabelMgr::GetIconImage(uint32 iconId, int32 width, int32 height, tq7POffscreen& out) {
  // While a substitute picture is set for this icon id it is copied as 32-bit in place of the
  // scene's icon. It keeps its own size; the requested width and height are not used.
  if (m_pPoiImage && iconId == m_poiImageId) {
    const recti all(0, 0, m_pPoiImage->GetWidth(), m_pPoiImage->GetHeight());
    return out.CopyFrom(*m_pPoiImage, tq7POffscreen::ptMemory, 32, false, &all, tq7POffscreen::clrTypeRGB, 4);
  }
  return m_pSceneMgr && m_pSceneMgr->GetIconImage(iconId, width, height, out);
}

namespace {
// One block of an icon in the atlas's pixel format: the icon at (1, 1) and a
// border repeating its edge texels; rows tightly packed.
bool BuildIconBlock(const tq7POffscreen& icon, int32 format, tq7std::vector<uint8>& out, uint32& line) {
  // The caller must pass an icon of 32-bit pixels and at least 1 by 1, since the source advances
  // four bytes a pixel and the borders copy real edge texels. The border keeps filtered sampling
  // at the icon's edge from picking up its neighbour in the atlas.
  const int32 w = icon.GetWidth(), h = icon.GetHeight();
  const uint32 bytes = format == 0x4200 ? 4 : 2;
  // A 16 by 16 icon at two bytes a texel gives rows of 18 * 2 = 36 bytes and a block of 18 rows,
  // 648 bytes.
  line = uint32(w + 2) * bytes;
  out.clear();
  if (!out.resize(line * uint32(h + 2), 0)) return false;
  const bool bgr = icon.GetColorType() == tq7POffscreen::clrTypeBGR;
  uint8* dst = out.data();
  for (int32 y = 0; y < h; ++y) {
    // Source rows are found through the line size, since an image row can be longer than its
    // pixels.
    const uint8* src = icon.GetBits() + size_t(y) * size_t(icon.GetLineSize());
    uint8* row = dst + size_t(y + 1) * line;
    for (int32 x = 0; x < w; ++x, src += 4) {
      const uint8 rr = bgr ? src[2] : src[0], g = src[1], b = bgr ? src[0] : src[2], a = src[3];
      uint8* d = row + size_t(x + 1) * bytes;
      if (bytes == 4) {
        d[0] = rr, d[1] = g, d[2] = b, d[3] = a;
      } else {
        // Format 0x4100 keeps the upper four bits of each channel, the other two-byte format five
        // bits each and one for alpha. Red 0xFF, green 0x80, blue 0x40 and alpha 0xFF become
        // 0xF84F in the first and 0xFC11 in the second.
        const uint16 v = format == 0x4100 ? uint16((rr & 0xF0) << 8 | (g & 0xF0) << 4 | (b & 0xF0) | a >> 4)
                                          : uint16((rr & 0xF8) << 8 | (g & 0xF8) << 3 | (b & 0xF8) >> 2 | (a >= 128 ? 1 : 0));
        d[0] = uint8(v), d[1] = uint8(v >> 8);
      }
    }
    std::memcpy(row, row + bytes, bytes);                                           // left border
    std::memcpy(row + size_t(w + 1) * bytes, row + size_t(w) * bytes, bytes);      // right border
  }
  // Copied after the side borders are in place, so the whole rows bring the four corner texels
  // along.
  std::memcpy(dst, dst + line, line);                                               // top border
  std::memcpy(dst + size_t(h + 1) * line, dst + size_t(h) * line, line);            // bottom border
  return true;
}
}  // namespace

// Finds the icon in the atlas of its batch, or draws it in on the first request, and returns the
// atlas texture id with the icon's rectangle in texture coordinates. The filter is not part of the
// cache key and is skipped on a hit, so a filtered look needs a variant number of its own.
int32 CLabelMgr::PackIcon(uint32 iconId, rectf& outRect, int32 width, int32 height, int32 batch, int32 variant,
                          TIconFilter filter) {
  CTextureAtlas* atlas = GetIconAtlas(batch);
  // A zero in either dimension selects the standard icon size for both.
  if (width == 0 || height == 0) width = m_iconSize.x, height = m_iconSize.y;
  // The key holds 10 bits of each size: a larger request (or one the atlas
  // cannot hold) never reaches the cache, so it cannot alias a smaller icon.
  if (!atlas || width <= 0 || height <= 0 || width + 2 > atlas->GetWidth() || height + 2 > atlas->GetHeight() ||
      width >= 1024 || height >= 1024)
    return -1;
  TIconUvCache& cache = batch == 1 ? m_iconUvCacheRGBA : m_iconUvCache;
  // The low half is the icon id; the high half holds the width in bits 0 to 9, the height in bits
  // 10 to 19 and the variant in bits 20 to 31. For 24 by 24 with variant 0 the high half is 24 +
  // 24 * 1024 = 24600.
  const int64 key = int64(uint64(iconId) | uint64(uint32(width) | uint32(height) << 10 | uint32(variant & 0xFFF) << 20) << 32);
  TextureCacheDataA* entry = nullptr;
  if (cache.Find(key, entry, true)) {
    outRect = entry->rc;
    return int32(atlas->GetTexture());
  }
  if (!entry) return -1;
  // A miss has already put an entry into the cache. If it stayed after a failure, the next look-up
  // would hit it and return a rectangle that was never filled.
  auto fail = [&]() {
    cache.Erase(key);  // a later look-up packs afresh
    return -1;
  };
  tq7POffscreen image;
  if (!GetIconImage(iconId, width, height, image)) return fail();
  if (image.GetColorDepth() != tq7POffscreen::clrDepthRGBA) {
    TQ7_ASSERT_TEXT(false, "off->GetColorDepth() == tq7POffscreen::clrDepthRGBA");
    return fail();
  }
  if (filter) filter(image);
  const int32 w = image.GetWidth(), h = image.GetHeight();
  recti block;
  if (w <= 0 || h <= 0 || !atlas->Allocate(w + 2, h + 2, block)) return fail();
  // Room was made by emptying the atlas, so every rectangle cached for it is stale. The image icon
  // cache is emptied along with the plain one. Clearing also removes the entry made above, hence
  // the second Find, which may leave entry null.
  if (atlas->WasReset()) {
    cache.Clear();
    if (batch != 1) m_imageIconUvCache.Clear();
    cache.Find(key, entry, true);
    IEngineRenderer* r = Renderer();
    // Quads waiting in the open batch still refer to the old contents of the atlas. They must be
    // drawn before the texture is overwritten below.
    if (r && r->IsHWBatchOpen()) {
      FlushIconBatch(batch);
      BeginIconBatch();
    }
  }
  tq7std::vector<uint8> pixels;
  uint32 line = 0;
  image.Lock();
  const bool built = BuildIconBlock(image, atlas->GetFormat(), pixels, line);
  image.Unlock();
  ITextureAtlasHost* host = atlas->GetHost();
  if (!built || !host || !host->UpdateTexture(atlas->GetTexture(), block, atlas->GetFormat(), pixels.data()))
    return fail();
  const float aw = float(atlas->GetWidth()), ah = float(atlas->GetHeight());
  // The rectangle leaves the border out: a 24 texel wide icon in a block at column 0 of a 1024
  // wide atlas runs from 1/1024 to 25/1024.
  outRect = rectf(float(block.left + 1) / aw, float(block.top + 1) / ah, float(block.left + 1 + w) / aw,
                  float(block.top + 1 + h) / ah);
  if (entry) entry->rc = outRect;
  return int32(atlas->GetTexture());
}

// Gives the icon a texture of its own instead of a place in an atlas, and returns its id or -1.
// The size is not part of the key, so the size of the first request holds until the entry leaves
// the cache.
int32 CLabelMgr::GetIconTextureId(uint32 iconId, vec2i size, bool bGreyed) {
  IEngineRenderer* r = Renderer();
  if (!r) return -1;
  // The greyed form is kept apart by bit 0x10000, which relies on icon ids staying below that
  // value.
  const int32 key = int32(iconId | (bGreyed ? 0x10000u : 0u));
  TextureCacheData* entry = nullptr;
  if (m_iconTextureCache.Find(key, entry, true)) return entry->id;
  if (!entry) return -1;
  if (entry->id != -1) {  // a recycled entry: its old texture goes
    uint32 old = uint32(entry->id);
    r->GetAtlasHost()->DeleteTexture(old);
    entry->id = -1;
  }
  if (size.x == 0 || size.y == 0) size = m_iconSize;
  tq7POffscreen image;
  // Stays at kNoTexture when the image is missing, has the wrong depth or cannot be uploaded, so
  // the one test below covers these cases and erases the entry for a later retry.
  uint32 id = CTextureAtlas::kNoTexture;
  if (GetIconImage(iconId, size.x, size.y, image) && image.GetColorDepth() == tq7POffscreen::clrDepthRGBA) {
    if (bGreyed) image.Tint(0xFF000000u, 0.3f);  // grey mixed with black
    ITextureAtlasHost::TTextureParam p;
    p.width = image.GetWidth();
    p.height = image.GetHeight();
    p.format = 0x4200;
    // The line pattern (icon 20177, the overlays' flow pattern) repeats
    // along its lines; other icon textures clamp at their edges.
    if (iconId == 20177) p.wrapS = p.wrapT = 0;
    image.Lock();
    id = r->GetAtlasHost()->LoadTexture(p, image.GetBits(), 8);
    image.Unlock();
  }
  if (id == CTextureAtlas::kNoTexture) {
    m_iconTextureCache.Erase(key);
    return -1;
  }
  entry->id = int32(id);
  return entry->id;
}

// Undoes what DrawIcon switched on and forgets it, so a second call disables nothing more.
void CLabelMgr::EndIconDrawing() {
  IEngineRenderer* r = Renderer();
  if (!r) return;
  if (m_bTexturingEnabledHere) r->DisableState(kStateTexture);
  if (m_bBlendingEnabledHere) r->DisableState(kStateBlend);
  m_bTexturingEnabledHere = m_bBlendingEnabledHere = 0;
  r->SetIconDrawing(false);
}

void CLabelMgr::FlushIconBatch(int32 batch) {
  IEngineRenderer* r = Renderer();
  if (!r) return;
  CTextureAtlas* atlas = GetIconAtlas(batch);
  if (atlas && atlas->GetCount() > 0) r->GetAtlasHost()->SetActiveTexture(atlas->GetTexture());
  r->EnableState(kStateTexture);
  r->FlushHWBatch();
}

void CLabelMgr::BeginIconBatch() {
  if (IEngineRenderer* r = Renderer()) r->BeginHWBatch(4, 1, 1, 1);
}

void CLabelMgr::EndIconBatch() {
  if (IEngineRenderer* r = Renderer()) r->FlushHWBatch();
}

// ---------------------------------------------------------------------------
// The label pass

namespace {
// Halves away from zero.
int32 RoundHalfAway(double v) { return int32(v < 0 ? v - 0.5 : v + 0.5); }
// Refuses a point when either coordinate is kNoAnchor, and the exact origin; (0, 5) is accepted.
bool IsUsableAnchor(const vec2i& p) {
  return p.x != TLabelItemBase::kNoAnchor && p.y != TLabelItemBase::kNoAnchor && !(p.x == 0 && p.y == 0);
}
// Two null texts count as the same, a null and a real text do not, not even when the real one is
// empty.
bool SameText(const wchar* a, const wchar* b) {
  if (!a || !b) return a == b;
  while (*a && *a == *b) ++a, ++b;
  return *a == *b;
}
bool ContainsText(const tq7std::vector<tq7PWString>& list, const wchar* text) {
  for (const tq7PWString& s : list)
    if (SameText(s.GetString(), text)) return true;
  return false;
}
}  // namespace

// Grows the view by the scaled margin so that labels just outside can still be placed. The top
// grows only when the view starts at the upper screen edge. With a margin of 10 and a density of
// 2, a view of (0, 0, 800, 600) becomes (-20, -20, 820, 620), while a top of 50 would stay 50.
void CLabelMgr::SetScreenRect(const recti& view) {
  m_viewRect = view;
  const IEngineRenderer* r = Renderer();
  const int32 m = int32(double(m_screenMargin) * (r ? r->GetDensityFactor() : 1.0));
  m_screenRect = recti(view.left - m, view.top < 1 ? view.top - m : view.top, view.right + m, view.bottom + m);
  m_occupancy.Resize(m_screenRect);
}

// The manager keeps the plate and icon sizes scaled by the density and cut to whole pixels, so 25
// at density 1.5 becomes 37. The scene manager gets the unscaled sizes, and the anchor is rounded
// but not scaled.
void CLabelMgr::SetPoiMetrics(float anchorX, float anchorY, int32 plateW, int32 plateH, int32 iconW, int32 iconH) {
  m_plateAnchorX = RoundHalfAway(anchorX);
  m_plateAnchorY = RoundHalfAway(anchorY);
  const IEngineRenderer* r = Renderer();
  const double f = r ? r->GetDensityFactor() : 1.0;
  m_plateSize = vec2i(int32(plateW * f), int32(plateH * f));
  m_iconSize = vec2i(int32(iconW * f), int32(iconH * f));
  if (m_pSceneMgr) {
    m_pSceneMgr->SetPoiPlateSize(plateW, plateH);
    m_pSceneMgr->SetPoiIconSize(iconW, iconH);
  }
}

bool CLabelMgr::IsLargeSymbolMode() {
  const int32 v = PassHost().GetLargeSymbolPreference();
  return v == 1 || v == 2;
}

// Marks the rectangle as occupied together with a density-scaled gap on each side, so later labels
// keep that distance.
void CLabelMgr::ReserveRect(const recti& r, int32 units) {
  const IEngineRenderer* rr = Renderer();
  const int32 g = int32(double(units) * (rr ? rr->GetDensityFactor() : 1.0));
  MarkMask(r.left - g, r.top - g, r.right + g, r.bottom + g);
}

// Counts from the pass's own time, the same one the fades start at, so the map is redrawn at least
// until such a fade has ended.
void CLabelMgr::RaiseRefresh(int64 ms) { PassHost().RaiseRefreshDeadline(m_frameTimeMs + ms); }

// Starts the fade-out only if none is running; otherwise each frame would restart it and the label
// would never disappear.
void CLabelMgr::StartKeptFadeOut(TLabelItemBase& item) {
  if (item.m_nFadeOutStart == -1 && item.IsKeptForFadeOut()) {
    item.m_nFadeOutStart = m_frameTimeMs;
    RaiseRefresh(TFadeItem::kFadeOutMs);
  }
}

// Keeps labels off the route. The box is marked even when the route has no usable points; the line
// needs at least two points that reach the screen.
void CLabelMgr::MarkRouteCorridor() {
  ILabelPassHost& host = PassHost();
  TRouteCorridor c;
  if (!host.GetRouteCorridor(c)) return;
  m_occupancy.MarkPolygon(c.box, 4);
  if (!c.points || c.count < 2) return;
  // The screen points live in a block of the renderer's point pool; no
  // block to be had leaves the corridor unmarked.
  IEngineRenderer* r = Renderer();
  TIndexedBlockPool* pool = r ? r->GetPointPool() : nullptr;
  // The limit keeps the byte count within 32 bits: 2^26 points of eight bytes are 2^29 bytes.
  if (!pool || c.count > (1 << 26)) return;
  vec2i* pts = static_cast<vec2i*>(pool->Alloc(uint32(c.count) * uint32(sizeof(vec2i))));
  if (!pts) return;
  int32 n = 0;
  for (int32 i = 0; i < c.count; ++i) {
    vec2 p;
    // A point that cannot be projected is left out, so the line then runs straight between its
    // neighbours.
    if (!host.WorldToScreen(c.points[i], p)) continue;
    pts[n++] = vec2i(RoundHalfAway(p.x), RoundHalfAway(p.y));
  }
  // A scale of 0 is taken as 1 to avoid dividing by it. A line width of 10 at scale 2 gives 1.2 *
  // (20 / 2) = 12.
  const float scale = c.cameraScale != 0 ? c.cameraScale : 1.0f;
  if (n >= 2) m_occupancy.MarkPolyline(pts, n, 1.2f * (2.0f * c.lineWidth / scale));
  pool->Free(pts);
}

// Road names use another projection than the screen labels. The text gathered so far has to be
// finished before the switch, and the projection and batch are set up again afterwards so the item
// loop can go on.
void CLabelMgr::DrawRoadNames() {
  IEngineRenderer* r = Renderer();
  if (r) {
    r->EndTextBatch();
    r->SetScreenProjection(0);
  }
  // Called for its effect: the labeller must exist and be linked to its host before the kind
  // drawer draws.
  GetLineLabeller();
  KindDrawer().DrawRoadNames(*this);
  if (r) {
    r->SetScreenProjection(1);
    r->BeginTextBatch();
  }
}

// Keeps the area's anchor as long as it lies on the screen, so the name stays put while the map
// moves a little, and searches for a new one otherwise. If none is found the anchor is set to
// kNoAnchor, which makes the next frame search again.
bool CLabelMgr::DrawAreaName(TLabelItemBase& item) {
  const vec2i a = item.m_WorldPos;
  bool inside = false;
  if (a.x != TLabelItemBase::kNoAnchor && a.y != TLabelItemBase::kNoAnchor) {
    vec2 p;
    inside = PassHost().WorldToScreen(a, p) && m_screenRect.Contains(vec2i(int32(p.x), int32(p.y)));
  }
  if (!inside) {
    vec2i found;
    if (KindDrawer().FindAreaAnchor(*this, item, found))
      item.m_WorldPos = found;
    else
      item.m_WorldPos = vec2i(TLabelItemBase::kNoAnchor, TLabelItemBase::kNoAnchor);
  }
  if (item.m_WorldPos.x == TLabelItemBase::kNoAnchor || item.m_WorldPos.y == TLabelItemBase::kNoAnchor) {
    item.SetRecordPlaced(false);
    return false;
  }
  StartKeptFadeOut(item);
  const bool placed = KindDrawer().DrawPointText(*this, item, item.m_WorldPos, 0);
  // SetRecordPlaced also clears the keep bit, so the record is left alone while the name fades
  // out.
  if (item.m_nFadeOutStart == -1) item.SetRecordPlaced(placed);
  return placed;
}

// The drawer returns the text position it used, 0 for none. That value is kept in m_nTextState and
// offered first in the next frame, so the name does not jump around its town.
bool CLabelMgr::DrawSettlement(TLabelNode& node) {
  StartKeptFadeOut(node);
  const bool shown = node.m_nShown != 0;
  int32 pos = KindDrawer().DrawSettlementLabel(*this, node, shown, node.m_nTextState);
  // The remembered position no longer fits. The name is tried once more as if it were new, with a
  // free choice of position, unless it is only being kept for its fade-out.
  if (pos == 0 && !node.IsKeptForFadeOut() && node.m_nTextState != 0) {
    node.m_nFadeOutStart = -1;
    pos = KindDrawer().DrawSettlementLabel(*this, node, false, 0);
  }
  // During a fade-out the old position and the record stay as they are, so the name fades where it
  // stood.
  if (node.m_nFadeOutStart == -1) {
    if (pos == 0) node.m_nFadeInStart = -1;
    node.SetRecordPlaced(pos != 0);
    node.m_nTextState = uint8(pos);
  }
  return pos != 0;
}

// Draws an icon first and then its name beside it. The fade times travel through the draw
// structure and are written back after DrawPoi, since that call may start or end a fade.
bool CLabelMgr::DrawLogo(TLabelNode& node) {
  // An item with its object flag set is reported as placed without being drawn, so it keeps a draw
  // order. Its name position is forgotten.
  if (node.TestObjectFlag()) {
    node.m_nTextState = 0;
    return true;
  }
  if (node.m_nGroupCount == 0) return false;
  ILabelPassHost& host = PassHost();
  StartKeptFadeOut(node);
  PoiDrawStructure s;
  s.m_x = node.m_WorldPos.x;
  s.m_y = node.m_WorldPos.y;
  s.m_side = m_bLargeSymbols ? 3 : 0;
  s.m_bWasShown = node.m_nShown != 0;
  s.m_styleSize = host.GetPoiStyleSize(node);
  s.m_fadeOutStart = node.m_nFadeOutStart;
  s.m_fadeInStart = node.m_nFadeInStart;
  s.m_iconId = node.m_nIconId ? int32(node.m_nIconId) : -1;
  s.m_layer = host.GetPoiLayerClass(node);
  s.m_sizeState = 2;
  int32 hidden = 0;
  s.m_pHidden = &hidden;
  rectf rc;
  const bool placed = DrawPoi(s, &rc, true, false);
  node.m_nFadeOutStart = s.m_fadeOutStart;
  node.m_nFadeInStart = s.m_fadeInStart;
  if (placed) ReserveRect(recti(int32(rc.left), int32(rc.top), int32(rc.right), int32(rc.bottom)), 1);
  int32 pos = 0;
  // A name that was shown goes on being drawn while its item fades out, even if the icon itself
  // was not placed.
  const bool fadingWithName = node.m_nFadeOutStart != -1 && node.m_nTextState != 0;
  // A new name needs the size state to be still 2 after DrawPoi, while a name already on screen is
  // continued in other states too.
  if ((placed || fadingWithName) && (s.m_sizeState == 2 || node.m_nTextState != 0)) {
    if (!node.m_pText) {
      // Names are read when first needed and then kept in the item. The host is told when the map
      // differs from that of the previous read; the pass resets this memory at its start.
      const bool newMap = node.m_nMapId != m_lastNameMapId;
      m_lastNameMapId = node.m_nMapId;
      node.m_pText = host.ReadNodeName(node, newMap);
    }
    if (node.m_pText) {
      rectf text;
      pos = DrawPoiText(node.m_pText, s, node.m_nTextState, host.GetNodeTextStyle(node), rc, &text, 0, false);
      node.m_rcText[0] = text.left, node.m_rcText[1] = text.top, node.m_rcText[2] = text.right, node.m_rcText[3] = text.bottom;
      if (pos == 0 && node.m_nFadeOutStart == -1 && node.m_nTextState != 0) {
        node.m_nFadeOutStart = m_frameTimeMs;  // icon and name fade out together
        RaiseRefresh(TFadeItem::kFadeOutMs);
      }
    }
  }
  // With a fade-out just started above, this block is skipped, so the old text position survives
  // for the frames of the fade.
  if (node.m_nFadeOutStart == -1) {
    if (!placed) node.m_nFadeInStart = -1;
    node.SetRecordPlaced(placed);
    node.m_nTextState = uint8(pos);
  }
  // Records the outcome in the group count: 1 when placed, 2 when not. A count of 0 is left alone,
  // and so is a result that DrawPoi reported as hidden.
  if (node.m_nGroupCount != 0 && !hidden) node.m_nGroupCount = placed ? 1 : 2;
  return placed;
}

// Works for items that really are overlay labels with an icon; others are not placed and report
// flags of 0. The flags are read after placing, so they include what the placing changed.
bool ILabelKindDrawer::DrawOverlay(CLabelMgr& labels, TLabelItemBase& item, bool shownBefore, uint32& objectFlags) {
  (void)shownBefore;
  objectFlags = 0;
  TOverlayLabel* label = dynamic_cast<TOverlayLabel*>(&item);
  if (!label || !label->GetIcon()) return false;
  const bool placed = label->GetIcon()->PlaceInLabelManager(labels, label, true);
  objectFlags = label->GetIcon()->GetObjectFlags();
  return placed;
}

const tq7POffscreen* ILabelKindDrawer::GetOverlayMarkerImage(const TLabelItemBase& item, uint32& iconId) {
  const TOverlayLabel* label = dynamic_cast<const TOverlayLabel*>(&item);
  IOverlayIcon* icon = label ? label->GetIcon().get() : nullptr;
  iconId = icon ? icon->GetIconId() : 0;
  return icon ? icon->GetImage() : nullptr;
}

bool CLabelMgr::DrawOverlayItem(TLabelItemBase& item) {
  if (item.TestObjectFlag()) return true;
  uint32 flags = 0;
  const bool placed = KindDrawer().DrawOverlay(*this, item, item.m_nShown != 0, flags);
  // Bits 0x80 and 0x100 ask for a marker over the labels. Only the item and its screen point are
  // noted here; DrawOverlayMarkers draws them later, so the item has to live until then. A later
  // item with the same bit replaces an earlier one.
  if (flags & 0x180) {
    vec2 p;
    // Label positions are finer than the points WorldToScreen takes by a factor of 32, so 320
    // becomes 10.
    if (PassHost().WorldToScreen(vec2i(item.m_WorldPos.x >> 5, item.m_WorldPos.y >> 5), p)) {
      if (flags & 0x80) m_pOverlayMarkerA = &item, m_overlayMarkerPosA = p;
      if (flags & 0x100) m_pOverlayMarkerB = &item, m_overlayMarkerPosB = p;
    }
  }
  return placed;
}

// Handles all items of one water name when the first of them comes up, and sets their shown values
// itself. The first with a usable anchor is tried and the rest are set to not shown. The name is
// noted even if that try failed, so its other items are passed over for the rest of the pass.
void CLabelMgr::DrawWorldWaterName(uint32& index) {
  TLabelItemBase& first = *m_labels[index];
  // drawn (or passed over) with the first item of its name
  if (ContainsText(m_shownWaterNames, first.m_pText)) return;
  bool drawn = false;
  for (uint32 i = index; i < m_labels.size(); ++i) {
    TLabelItemBase& l = *m_labels[i];
    if (l.m_nLayer != kLayerWWAT || !SameText(l.m_pText, first.m_pText)) continue;
    if (!drawn && IsUsableAnchor(l.m_WorldPos)) {
      drawn = true;
      if (KindDrawer().DrawPointText(*this, l, l.m_WorldPos, 0)) {
        l.m_nShown = uint16(m_drawOrder);
        if (m_drawOrder > 1) --m_drawOrder;
      } else {
        l.m_nShown = 0;
      }
      continue;
    }
    l.m_nShown = 0;
    if (!IsUsableAnchor(l.m_WorldPos)) l.m_WorldPos = vec2i(TLabelItemBase::kNoAnchor, TLabelItemBase::kNoAnchor);
  }
  m_shownWaterNames.push_back(tq7PWString(first.m_pText));
}

bool CLabelMgr::WaypointPoint(TLabelItemBase& item, TPoiDrawStructure& s, TWaypointName& name) {
  s.m_x = item.m_WorldPos.x;
  s.m_y = item.m_WorldPos.y;
  s.m_side = 2;
  s.m_bWasShown = item.m_nShown != 0;
  s.m_sizePercent = 100;
  s.m_styleSize = -1;
  s.m_layer = kLayerWAYP;
  s.m_fadeOutStart = item.m_nFadeOutStart;
  s.m_fadeInStart = item.m_nFadeInStart;
  return KindDrawer().GetWaypoint(*this, item, s, name);
}

// Measures the icons of the following waypoints without drawing them and marks their places. It
// relies on the sorted list, where waypoints stand together because no other layer shares their
// priority, and stops at the first item of another layer.
void CLabelMgr::ReserveWaypointIcons(uint32 start) {
  for (uint32 i = start; i < m_labels.size() && m_labels[i]->m_nLayer == kLayerWAYP; ++i) {
    TPoiDrawStructure s;
    TWaypointName name;
    if (!WaypointPoint(*m_labels[i], s, name)) continue;
    s.m_bDraw = 0;
    rectf rc;
    if (DrawPoi(s, &rc, false, true))
      MarkMask(RoundHalfAway(rc.left), RoundHalfAway(rc.top), RoundHalfAway(rc.right), RoundHalfAway(rc.bottom));
  }
}

bool CLabelMgr::DrawWaypointLabel(TLabelItemBase& item, uint32 index, bool& firstWaypoint) {
  TPoiDrawStructure s;
  TWaypointName name;
  const bool known = WaypointPoint(item, s, name);
  rectf icon;
  const bool placed = known && DrawPoi(s, &icon, true, false);
  if (known) item.m_nFadeOutStart = s.m_fadeOutStart, item.m_nFadeInStart = s.m_fadeInStart;
  // Runs once in a pass, after the first waypoint's icon and before its name, so that no waypoint
  // name covers the icon of a later waypoint.
  if (firstWaypoint) {
    firstWaypoint = false;
    ReserveWaypointIcons(index + 1);
  }
  if (!placed || !item.m_pText || !name.textState) return placed;
  vec2 p;
  // Adding 16 before the shift rounds to the nearest instead of down: 112 (3.5 units) becomes 4,
  // and 100 becomes 3.
  if (!PassHost().WorldToScreen(vec2i((item.m_WorldPos.x + 16) >> 5, (item.m_WorldPos.y + 16) >> 5), p)) return placed;
  const vec2i spot(int32(p.x), int32(p.y));
  // The same name already stands near this point, so the icon stays without one.
  if (m_placedTexts.Contains(item.m_pText, spot, false, TLabelNameIndex::kAnyOwner) != 0) return placed;
  rectf out;
  const int32 last = *name.textState;
  // Three tries, each giving up something: the last position with the waypoint's hint, then any
  // position without the hint, then the last position with the final argument set. The name is
  // noted as placed only if one of them succeeds.
  int32 pos = DrawPoiText(item.m_pText, s, last, -1, icon, &out, name.hint, false);
  if (!pos) pos = DrawPoiText(item.m_pText, s, 0, -1, icon, &out, 0, false);
  if (!pos) pos = DrawPoiText(item.m_pText, s, last, -1, icon, &out, 0, true);
  if (pos) {
    *name.textState = uint8(pos);
    if (name.textRect) name.textRect[0] = out.left, name.textRect[1] = out.top, name.textRect[2] = out.right, name.textRect[3] = out.bottom;
    m_placedTexts.Add(item.m_pText, spot, TLabelNameIndex::kAnyOwner);
  }
  return placed;
}

// Draws one item by its layer; true when placed. Items whose shown value the
// drawer sets itself (world water names) are handled by the caller.
bool CLabelMgr::DrawItem(TLabelItemBase& item, bool roadNumbers, bool areaNames, bool& firstWaypoint, uint32 index) {
  ILabelKindDrawer& k = KindDrawer();
  const int32 layer = item.m_nLayer;
  const bool shown = item.m_nShown != 0;
  // Layers 3 to 28 are areas with a name at a point; 29 is drawn along a line. Layer numbers that
  // no branch takes end in false and so count as not shown.
  if (layer >= 3 && layer <= 28) return areaNames && DrawAreaName(item);
  if (layer == 29) return areaNames && k.DrawAreaLineName(*this, item);
  if (layer == 56) return !PassHost().IsNavigationColourScheme() && k.DrawJunctionLabel(*this, item);
  if (layer >= kLayerRNRE && layer <= kLayerRNRC) return roadNumbers && PlaceRoadShield(item);
  if (layer == kLayerHNRS) {
    float angle = 0;
    return k.IsHouseNumberVisible(*this, item, angle) && k.DrawPointText(*this, item, item.m_WorldPos, angle);
  }
  if (layer >= kLayerURB9 && layer <= kLayerURB0) {
    TLabelNode* node = item.AsNode();
    return node && DrawSettlement(*node);
  }
  if (layer == kLayerEXTR || layer == kLayerLMKS || layer == kLayerRBLK || layer == kLayerLMK) {
    ILabelItemExt* ext = item.GetExtension();
    if (!ext) return false;
    const TLabelItemGroupBase* g = item.AsGroup();
    // With large symbols on, an "LMK" landmark is drawn only if it has a group count other than 0.
    if (layer == kLayerLMK && m_bLargeSymbols && !(g && g->m_nGroupCount != 0)) return false;
    const bool highlight = layer == kLayerLMK && g && g->m_bGroupFlag1;
    return ext->DrawLabel(m_pSceneMgr, highlight, shown, item.m_bWorldUnits != 0);
  }
  if (layer == kLayerLOGO || layer == kLayerIMLO) {
    TLabelNode* node = item.AsNode();
    return node && DrawLogo(*node);
  }
  if (layer == 97) return !PassHost().IsNavigationColourScheme() && k.DrawExitName(*this, item);
  if (layer == kLayerWAYP) return DrawWaypointLabel(item, index, firstWaypoint);
  if (layer == kLayerOVR0 || layer == kLayerOVR1) return DrawOverlayItem(item);
  if (layer == kLayerWCIT || layer == kLayerSCIT) return k.DrawWorldSettlement(*this, item);
  if (layer == kLayerWLND) return k.DrawCountryName(*this, item);
  return false;
}

// The boxes and their texts are reused from pass to pass, since DrawLabels resets just the
// counter. The list grows only when the counter has reached its size, and the counter moves on
// after the text is stored, so a failure leaves no half-filled entry in the counted part.
void CLabelMgr::NotePlacedName(const wchar* text, const recti& box, uint32 colour, uint32 halo) {
  if (!text || !text[0]) return;
  if (m_nPlacedNames >= m_placedNameBoxes.size() && !m_placedNameBoxes.push_back(TPlacedNameBox())) return;
  TPlacedNameBox& b = m_placedNameBoxes[m_nPlacedNames];
  uint32 n = 0;
  while (text[n]) ++n;
  if (b.text.AssignN(text, n) == 0) return;  // (left out without room for its text)
  b.box = box;
  b.colour = colour;
  b.halo = halo;
  ++m_nPlacedNames;
}

void CLabelMgr::DrawLabels(bool roadNumbers, bool areaNames) {
  ILabelPassHost& host = PassHost();
  // Reset before the early return below, so names of an earlier pass do not linger when labels are
  // switched off.
  m_nPlacedNames = 0;
  if (!host.IsMapDrawingOn() || !host.AreMapLabelsOn()) return;
  IEngineRenderer* r = Renderer();
  m_bLightHalos = host.IsLightHaloView() ? 1 : 0;
  m_viewLevel = host.GetViewLevel();
  m_altitude = host.GetAltitude();
  m_placedTexts.Clear();
  m_occupancy.Clear();
  m_shownAreaNames.clear();
  m_shownWaterNames.clear();
  // The first placed item gets this value and later ones get less, down to 1. It must stay above
  // 0, because 0 stands for not shown, and the next sort puts higher values first.
  m_drawOrder = 0x7fff;
  // One time for the whole pass, so labels that start to fade in the same frame run in step.
  m_frameTimeMs = CEngine::NowMs();
  m_bNoFading = host.IsFadingOff() ? 1 : 0;
  m_unitX = r ? RoundHalfAway(r->GetSizeUnitX()) : 1;
  m_unitY = r ? RoundHalfAway(r->GetSizeUnitY()) : 1;
  m_curLayer = m_curSubType = 0;
  m_selectedPoiPositions.clear();
  m_lastNameMapId = -1;
  // From here to the item loop, places are taken before any map label may claim them. This has to
  // come after the mask was cleared above.
  MarkRouteCorridor();
  const int32 w = m_screenRect.right - m_screenRect.left, h = m_screenRect.bottom - m_screenRect.top;
  m_placedTexts.SetRanges(m_unitX, w < 0 ? -w : w, h < 0 ? -h : h, host.IsNavigationStyle());
  if (m_nNoLabelsRect != 0 && !m_pNoLabelsRect) {
    TQ7_ASSERT(NULL != m_pNoLabelsRect);
  } else {
    for (int32 i = 0; i < m_nNoLabelsRect; ++i) {
      const recti& n = m_pNoLabelsRect[i];
      MarkMask(n.left, n.top, n.right, n.bottom);
    }
  }
  int32 ex = 0, ey = 0, ew = 0, eh = 0;
  if (host.GetScreenElement(ex, ey, ew, eh)) MarkMask(ex, ey, ex + ew, ey + eh);
  if (r) {
    r->SetScreenProjection(1);
    r->ResetModelTransform();
    r->EnableState(kStateBlend);
    r->EnableState(64);
    r->SetFillMode(1);
  }
  m_bLargeSymbols = IsLargeSymbolMode() ? 1 : 0;
  m_pOverlayMarkerA = m_pOverlayMarkerB = nullptr;
  if (r) {
    r->BeginTextBatch();
    if (r->UsesHWBuffers()) BeginIconBatch();
  }
  host.DrawBeforeLabels();
  // The highlighted landmarks before any map label, so that their places
  // keep the labels away.
  if (m_pInfoTool) m_pInfoTool->DrawHighlights(nullptr);

  bool roadsDrawn = false, firstWaypoint = true;
  for (uint32 i = 0; i < m_labels.size(); ++i) {
    TLabelItemBase& item = *m_labels[i];
    bool restyle = false;
    // Road names are drawn once, just before the first item of priority 16 or more. "EXNM" (13)
    // thus gets its room before the roads, "LOGO" (17) after them.
    if (!roadsDrawn && TQ7LabelLayer(item.m_nLayer).m_nPriority >= 16) {
      roadsDrawn = true;
      DrawRoadNames();
      restyle = true;
    }
    // Style and font are set when the layer changes, which is cheap because the sort mostly keeps
    // layers together. Drawing the road names disturbs them, so they are also set again right
    // after it.
    if (restyle || item.m_nLayer != m_curLayer) {
      SetCurrentLayer(item.m_nLayer, item.m_nSubType);
      SetLabelFont(item);
    }
    // Leaves m_nShown alone here, since DrawWorldWaterName has set it for all items of that name.
    if (item.m_nLayer == kLayerWWAT) {
      DrawWorldWaterName(i);
      continue;
    }
    if (DrawItem(item, roadNumbers, areaNames, firstWaypoint, i)) {
      item.m_nShown = uint16(m_drawOrder);
      if (m_drawOrder > 1) --m_drawOrder;
    } else {
      item.m_nShown = 0;
    }
  }

  FlushIconBatch(0);
  if (r) {
    r->EndTextBatch();
    r->ClearTextBatchFlag();
    r->SetScreenProjection(0);
  }
  if (!roadsDrawn)
    DrawRoadNames();
  else if (r)
    r->SetLabelProjection(0);
  if (r) {
    r->DisableState(kStateBlend);
    r->DisableState(64);
  }
  m_curLayer = m_curSubType = 0;
}

// Runs after DrawLabels, which has noted the items. The two pointers are cleared whether or not
// anything was drawn, since the items may be deleted by the next collection.
void CLabelMgr::DrawOverlayMarkers() {
  ILabelPassHost& host = PassHost();
  IEngineRenderer* r = Renderer();
  if (host.GetAppId() == 16 && host.HasUsablePosition() && r && m_pSceneMgr && m_pSceneMgr->GetMapController()) {
    r->SetScreenProjection(1);
    r->ResetModelTransform();
    r->EnableState(kStateBlend);
    r->EnableState(kStateTexture);
    // the pictures as they are, not tinted by the colour the labels left
    r->SetColor(0xFFFFFFFFu, 1);
    // B stands first, so A is drawn over it where they overlap.
    const TLabelItemBase* markers[2] = {m_pOverlayMarkerB, m_pOverlayMarkerA};
    const vec2 pos[2] = {m_overlayMarkerPosB, m_overlayMarkerPosA};
    for (int32 i = 0; i < 2; ++i) {
      if (!markers[i]) continue;
      // icon 6024 with the marker object's picture, one atlas entry per icon
      uint32 iconId = 0;
      const tq7POffscreen* image = KindDrawer().GetOverlayMarkerImage(*markers[i], iconId);
      TPoiImageScope scope(*this, image, kOverlayMarkerIcon);
      rectf uv;
      // The markers share one icon id, so the low 12 bits of the object's own icon id serve as the
      // variant and give their pictures separate atlas entries.
      const int32 tex = DrawIcon(kOverlayMarkerIcon, uv, m_iconSize.x, m_iconSize.y, 0, int32(iconId & 0xFFF));
      if (tex != -1) {
        const float hw = float(m_iconSize.x) / 2, hh = float(m_iconSize.y) / 2;
        r->DrawTexturedRect(rectf(pos[i].x - hw, pos[i].y - hh, pos[i].x + hw, pos[i].y + hh), uv, uint32(tex));
      }
      EndIconDrawing();
    }
  }
  m_pOverlayMarkerA = m_pOverlayMarkerB = nullptr;
}

// ---------------------------------------------------------------------------
// Collection

ILabelSource* CLabelMgr::Source() { return m_pSceneMgr ? m_pSceneMgr->GetLabelSource() : nullptr; }

// Takes ownership of the label, even on failure. The list is guarded by the scene manager's lock
// when there is one, otherwise by the manager's own.
void CLabelMgr::AddLabel(TLabelItemBase* label) {
  if (!label) return;  // an item that could not be made is skipped
  tq7PCriticalSection* lock = m_pSceneMgr ? m_pSceneMgr->GetCriticalSection() : &m_listLock;
  tq7PAutoLock hold(*lock);
  // If the list cannot grow, the collected mark is taken back before the label is deleted;
  // otherwise its object would count as collected and not be offered again.
  if (!m_labels.push_back(label)) {
    SetLabelCollectedMark(label, false, false);
    delete label;
  }
}

// Copies the rectangles in which no label may be drawn; the caller's array is not kept. A null
// array with a positive count gives that many empty rectangles. On failure the stored count is 0.
bool CLabelMgr::SetNoLabelsRectangles(const tq7Api::TRect* rects, int32 count) {
  if (count < 0) {  // the host's count is refused, not taken as a size
    TQ7Free(m_pNoLabelsRect);
    m_pNoLabelsRect = nullptr;
    m_nNoLabelsCap = m_nNoLabelsRect = 0;
    return false;
  }
  // The old block is reused only if the count is exactly the same, so going from 3 to 2 rectangles
  // allocates anew. A count of 0 frees the block as well.
  if (!(m_pNoLabelsRect && count == m_nNoLabelsCap)) {
    TQ7Free(m_pNoLabelsRect);
    m_pNoLabelsRect = nullptr;
    m_nNoLabelsCap = 0;
  }
  m_nNoLabelsRect = count;
  if (count == 0) return true;
  if (!m_pNoLabelsRect) {
    // a count above 2^28 counts as a failed allocation
    m_pNoLabelsRect = count > (1 << 28) ? nullptr : static_cast<recti*>(TQ7Alloc(uint32(count) * uint32(sizeof(recti))));
    if (!m_pNoLabelsRect) {
      m_nNoLabelsRect = 0;
      TQ7_LOG(TQ7_LOG_ERROR, "Memory allocation failed!");
      return false;
    }
    m_nNoLabelsCap = count;
  }
  // the map view's rectangles are screen rectangles here
  for (int32 i = 0; i < count; ++i)
    m_pNoLabelsRect[i] = rects ? recti(rects[i].left, rects[i].top, rects[i].right, rects[i].bottom) : recti();
  return true;
}

// Returns 1 or 0. The horizon is tested only for the flat map below the altitude threshold; above
// it, or in the world view, being in the view is enough.
int32 CLabelMgr::IsLabelAnchorVisible(const vec2i& pos, CMapController* controller, bool worldView) {
  if (!controller || !controller->IsPointVisible(pos)) return 0;
  if (worldView) return 1;  // no world sphere here: the view's point test stands for its projection
  if (controller->IsAboveAltitudeThreshold()) return 1;
  return controller->GetTileDisplay().IsBeyondHorizon(pos, CMapController::eHorizonMax) ? 0 : 1;
}

// The caller must have checked that there is a source. A job the pool does not take runs on this
// thread at once. The list may be cleared, and the labels sorted, only after the wait for the jobs
// has ended.
void CLabelMgr::RunTileJobs() {
  ILabelSource* src = Source();
  src->MakeTileJobs(m_tileJobs);
  tq7PThreadsPool* pool = tq7Platform::Get() ? tq7Platform::Get()->GetThreadsPool() : nullptr;
  const bool usePool = pool && pool->GetWorkerCount() > 0;
  for (const tq7std::procedure<void>& job : m_tileJobs)
    if (!(usePool && pool->Enqueue(job))) job();
  if (usePool)
    for (const tq7std::procedure<void>& job : m_tileJobs) pool->Wait(job.GetKey());
  m_tileJobs.clear();
}

// Kept labels are checked first, so an object whose label was just dropped has its mark cleared
// and can be collected again in the same call. Sorting comes last, because both removal and
// collection disturb the order.
void CLabelMgr::CollectLabels() {
  ILabelSource* src = Source();
  if (!src) return;
  if (src->AreLabelsSuspended()) {
    ClearLabels(false);
    return;
  }
  if (m_labels.capacity() == 0) m_labels.reserve(kReservedLabels);
  if (!src->IsMapDrawingOn()) {
    ClearLabels(false);
    return;
  }
  UpdateKeptLabels();
  if (!src->AreMapLabelsOn()) return;
  src->CollectCountryLabels(*this);
  const bool world = src->IsWorldView();
  if (!world) src->CollectWaypointLabels(*this);
  if (src->HasMapManager()) RunTileJobs();
  if (!world) src->CollectExtensionLabels(*this);
  src->CollectWorldLabels(*this);
  src->CollectOverlayLabels(*this);
  if (!m_labels.empty()) SortLabels();
}

void CLabelMgr::SortLabels() { TQ7SortLabelItems(m_labels.data(), m_labels.size()); }

// Fills the gap with the last label, which is quick but breaks the sort order. The caller must
// look at the same index again, and deleting the label is not done here.
void CLabelMgr::RemoveAt(uint32 i) {
  m_labels[i] = m_labels.back();
  m_labels.pop_back();
}

// The mark is cleared only if there is a map object, since some label types reach through that
// pointer without testing it. The caller still has to take the label out of the list.
void CLabelMgr::DropLabel(TLabelItemBase* label) {
  if (label->GetMapObject()) label->ClearCollectedMark();
  delete label;
}

// The last test for labels that passed the rules of their layer. A label without a map object is
// kept; false means that it is already deleted.
bool CLabelMgr::FinalKeep(TLabelItemBase* label, const TLabelView& view) {
  if (label->GetMapObject() && label->CanBeRemoved(view)) {
    DropLabel(label);
    return false;
  }
  return true;
}

// Decides whether a label stays in the list. On false the label has been deleted, except for a
// country label, so the caller may only remove the pointer and must not look at the label again.
bool CLabelMgr::KeepLabel(TLabelItemBase* label, const TLabelView& view) {
  ILabelSource* src = Source();
  const int32 layer = label->m_nLayer;
  switch (layer) {
    case kLayerEXTR:
    case kLayerLMKS:
    case kLayerLMK:
    case kLayerRBLK:
      // These labels draw through their extension item, so one that has lost it is dropped even
      // though nothing can be asked about its visibility.
      if (label->GetMapObject() && !label->CanBeRemoved(view)) return true;
      DropLabel(label);
      return false;
    case kLayerOVR0:
    case kLayerOVR1:
      if (!label->CanBeRemoved(view)) return true;
      label->ClearObjectFlag();
      delete label;
      return false;
    case kLayerSCIT:
      if (src->FollowGlobeLabel(*label)) return true;
      src->SetWorldLabelCollected(*label, false);
      delete label;
      return false;
    case kLayerWCIT:
    case kLayerWWAT:
      if (src->IsWorldLabelCollected(*label) && (layer != kLayerWWAT || src->IsAboveLowAltitude())) return true;
      src->SetWorldLabelCollected(*label, false);
      delete label;
      return false;
    case kLayerWLND:
      if (src->IsCountryLabelVisible(*label)) return true;
      label->ClearCollectedMark();
      // The object lives on and can be collected again later; without the reset it would then sort
      // as if it had been shown last time.
      label->m_nShown = 0;
      return false;  // the country list owns it
    default:
      break;
  }
  if (layer == kLayerWAYP) {
    if (TWaypointLabel* w = dynamic_cast<TWaypointLabel*>(label)) {
      // A route the scene no longer shows may be gone: its label goes
      // without touching it.
      CRouteDrawingData* route = w->m_pRouteData;
      if (route && !src->HoldsRoute(route)) route = nullptr;
      if (route && route->IsWaypointVisible(w->m_nIndex)) return true;
      if (route) route->UnmarkRetainedFromPrevFrame(w->m_nIndex);
      delete label;
      return false;
    }
  }
  // An index other than 0xFFFF marks a waypoint, whose collected mark sits with the source and not
  // in a map object.
  if (label->m_nIndex != 0xFFFF) {
    if (src->IsWaypointShown(label->m_nIndex)) return FinalKeep(label, view);
    src->SetWaypointMark(label->m_nIndex, false);
    delete label;
    return false;
  }
  if (!src->HasMapManager()) return FinalKeep(label, view);
  uint32 flags = 0;
  const bool found = src->GetMapLabelFlags(label->m_nMapId, flags);
  if (layer >= 3 && layer <= 29) {
    // Not dropped at once: the record is held for a fade-out, and FinalKeep below then decides
    // whether the label may go.
    if (!(found && (flags & 0x2))) label->HoldForFadeOut();
  } else if (layer >= 35 && layer <= 57) {
    if (!found) {
      // The map is gone, so its objects may be too. The label is detached and deleted without
      // clearing a mark in them; where the map exists but hides its roads, DropLabel does clear
      // it.
      label->DetachMapObject();
      delete label;
      return false;
    }
    if (!(flags & 0x4)) {
      DropLabel(label);
      return false;
    }
  } else if (layer >= kLayerRNRE && layer <= kLayerRNRC) {
    if (!(found && (flags & 0x4))) label->HoldForFadeOut();
  } else if (IsSettlement(layer) || layer == kLayerLOGO || layer == kLayerIMLO) {
    if (found && (flags & 0x8)) {
      // A settlement needs city labels to be on, and one of class 10 also a style level below 76:
      // at level 75 it stays, at 76 it goes.
      if (IsSettlement(layer) &&
          !(src->ShowsCityLabels() && (label->GetOrderInfo().nodeClass != 10 || src->GetStyleLevel() < 76))) {
        DropLabel(label);
        return false;
      }
      // a picture of a map that drops its pictures goes, through the final
      // test or after it
      if (layer == kLayerIMLO && (flags & 0x20)) {
        // The label is gone either way: FinalKeep has deleted it when it returns false, and
        // DropLabel does so when it returns true, so it is deleted exactly once.
        if (FinalKeep(label, view)) DropLabel(label);
        return false;
      }
    } else {
      label->HoldForFadeOut();
      m_bCitiesKept = 1;
    }
  } else if (!found) {
    label->DetachMapObject();
    delete label;
    return false;
  }
  return FinalKeep(label, view);
}

// The index advances only when the label stays, because RemoveAt has moved another unchecked label
// into the slot.
void CLabelMgr::UpdateKeptLabels() {
  if (!Source()) return;
  m_bCitiesKept = 0;
  const TLabelView view = Source()->GetLabelView();
  for (uint32 i = 0; i < m_labels.size();) {
    if (KeepLabel(m_labels[i], view))
      ++i;
    else
      RemoveAt(i);
  }
}

// True for a label bound to a map that the source no longer knows. Its map object may be gone, so
// callers delete such a label without clearing its mark. Waypoints, extension items and world
// labels have their data elsewhere and do not count. With no map manager the answer is false. The
// caller must have checked that there is a source.
bool CLabelMgr::IsOrphan(const TLabelItemBase* l) {
  const int32 layer = l->m_nLayer;
  const bool bound = l->m_nMapId != TLabelItemBase::kNoMap && l->m_nIndex == 0xFFFF &&
                     !(layer >= kLayerEXTR && layer <= kLayerLMK) && layer != kLayerRBLK &&
                     !(layer >= kLayerWCIT && layer <= kLayerSCIT);
  uint32 flags = 0;
  return bound && Source()->HasMapManager() && !Source()->GetMapLabelFlags(l->m_nMapId, flags);
}

// Empties the list in three ways: orphans are deleted without touching their objects, country
// labels just lose their mark because the country list owns them, and the rest lose their mark and
// are deleted.
void CLabelMgr::ClearLabels(bool bAlsoRelease) {
  if (!Source()) return;
  for (TLabelItemBase* l : m_labels) {
    if (IsOrphan(l)) {
      delete l;
    } else if (l->m_nLayer == kLayerWLND) {
      l->ClearCollectedMark();
    } else {
      SetLabelCollectedMark(l, false, bAlsoRelease);
      delete l;
    }
  }
  m_labels.clear();
  FreeRecords();
  m_poiValues.clear();
}

// Drops the labels of unloaded maps and returns their number. Unlike the collection it does not
// sort afterwards, so it must not use RemoveAt.
uint32 CLabelMgr::PurgeLabels() {
  if (!Source()) return 0;
  uint32 dropped = 0;
  for (uint32 i = 0; i < m_labels.size();) {
    TLabelItemBase* label = m_labels[i];
    if (!IsOrphan(label)) {
      ++i;
      continue;
    }
    // Keeps the order of the others (the list is sorted by layer).
    m_labels.erase(m_labels.begin() + i);
    delete label;
    ++dropped;
  }
  return dropped;
}

// The kind is a layer number. Labels of that layer also release their object's data, except
// orphans, whose objects may no longer exist; the order of the others is kept.
uint32 CLabelMgr::PurgeKind(int32 kind) {
  if (!Source()) return 0;
  uint32 dropped = 0;
  for (uint32 i = 0; i < m_labels.size();) {
    TLabelItemBase* label = m_labels[i];
    if (label->m_nLayer != kind) {
      ++i;
      continue;
    }
    m_labels.erase(m_labels.begin() + i);
    if (!IsOrphan(label)) SetLabelCollectedMark(label, false, true);
    delete label;
    ++dropped;
  }
  return dropped;
}

// Display modes 1 and 2 count as shown; without a map service the answer is false.
bool CLabelMgr::IsLandmarkStoreShown() const {
  CMapService* service = m_pSceneMgr ? m_pSceneMgr->GetCurrentMapService() : nullptr;
  if (!service) return false;
  const int32 mode = service->GetLandmarkDisplayCustomization().GetDisplayMode(TLandmarkStoresSelection::kMapPoiStore);
  return mode == 1 || mode == 2;
}

// The list owns the records it points to, so clearing it alone would leak them.
void CLabelMgr::FreeRecords() {
  for (tq7std::vector<uint32>* r : m_recordList) delete r;
  m_recordList.clear();
}

void CLabelMgr::RemoveWorldLabels() {
  for (uint32 i = 0; i < m_labels.size();) {
    TLabelItemBase* l = m_labels[i];
    if (l->m_nLayer < kLayerWCIT || l->m_nLayer > kLayerSCIT) {
      ++i;
      continue;
    }
    // The mark goes first (in the world-map square, the globe's record or
    // the country label), so that the next collection hands the item again.
    SetLabelCollectedMark(l, false, false);
    if (l->m_nLayer != kLayerWLND) delete l;  // the country list owns country labels
    RemoveAt(i);
  }
}

// Knows where the mark of each kind of label lives: with the source for world labels and
// waypoints, in the label itself for countries, and in the map object otherwise. Object data is
// released only in the last case.
void CLabelMgr::SetLabelCollectedMark(TLabelItemBase* label, bool bOn, bool bAlsoRelease) {
  ILabelSource* src = Source();
  const int32 layer = label->m_nLayer;
  if (layer == kLayerWCIT || layer == kLayerWWAT || layer == kLayerSCIT) {
    if (src) src->SetWorldLabelCollected(*label, bOn);
    return;
  }
  if (layer == kLayerWLND) {
    if (bOn)
      label->SetCollectedMark();
    else
      label->ClearCollectedMark();
    return;
  }
  if (!label->GetMapObject()) {
    // Without a source record only a waypoint has a mark to set.
    if (label->m_nIndex != 0xFFFF && src) src->SetWaypointMark(label->m_nIndex, bOn);
    return;
  }
  if (bOn)
    label->SetCollectedMark();
  else
    label->ClearCollectedMark();
  if (bAlsoRelease) label->ReleaseObjectData();
}

// Deletes orphans, then sets or clears the mark of the labels that remain. Removal through
// RemoveAt can change the order of the list.
void CLabelMgr::FilterLabels(bool bMark) {
  if (!Source()) return;
  for (uint32 i = 0; i < m_labels.size();) {
    TLabelItemBase* l = m_labels[i];
    if (IsOrphan(l)) {
      delete l;
      RemoveAt(i);
      continue;
    }
    SetLabelCollectedMark(l, bMark, false);
    ++i;
  }
}

void CLabelMgr::RemarkLabels() { FilterLabels(true); }

// Stores the view's label state in the record. The mask is stored by its size only, and not at all
// if it has no bits. With bGeometryOnly the labels, records and names in the record stay as they
// were.
void CLabelMgr::SaveLabelState(TLabelViewState& state, bool bGeometryOnly) {
  const recti& rc = m_occupancy.GetRect();
  if (m_occupancy.GetBits()) {
    state.maskWidth = rc.right > rc.left ? rc.right - rc.left : rc.left - rc.right;
    state.maskHeight = rc.bottom > rc.top ? rc.bottom - rc.top : rc.top - rc.bottom;
  }
  state.maskDirty = m_occupancy.IsDirty() ? 1 : 0;
  state.nNoLabelsRect = m_nNoLabelsRect;
  state.screenRect = m_screenRect;
  if (bGeometryOnly) return;
  // Unless the scene keeps its labels, their marks are cleared, so the objects can be collected
  // afresh while this record is put away.
  if (m_pSceneMgr && !m_pSceneMgr->KeepsLabelsOnStop()) FilterLabels(false);
  // The country labels belong to the manager's country list, which outlives
  // every view and may destroy them while a record is kept: a record never
  // names them (the next collection puts the visible ones in again).
  state.labels.clear();
  // Pointers are copied, not labels, and m_labels is not emptied, so both lists name the same
  // labels until one gives them up. If the record's list cannot grow, the copy ends there. The
  // record list below shares its pointers in the same way.
  for (TLabelItemBase* l : m_labels)
    if (l->m_nLayer != kLayerWLND && !state.labels.push_back(l)) break;
  state.records = m_recordList;
  state.poiValues = m_poiValues;
  state.altitude = m_altitude;
  state.names.CopyFrom(m_placedTexts);
}

// The counterpart of SaveLabelState: takes labels, records and names out of the record and leaves
// it empty. The mask comes back blank in its old size with its corner at (0, 0), since its
// contents were not saved.
void CLabelMgr::RestoreLabelState(TLabelViewState& state) {
  if (state.maskWidth > 0 && state.maskHeight > 0) m_occupancy.Resize(recti(0, 0, state.maskWidth, state.maskHeight));
  if (state.maskDirty) m_occupancy.SetDirty();
  // The record carries the count, not the rectangles: never more than the
  // manager's own array holds.
  m_nNoLabelsRect = state.nNoLabelsRect < 0 ? 0 : state.nNoLabelsRect > m_nNoLabelsCap ? m_nNoLabelsCap : state.nNoLabelsRect;
  // A record no frame has drawn yet holds no screen rectangle: the one the
  // renderer's viewport of the view just gave stays (an empty one would
  // keep every point label off the screen).
  if (state.screenRect.right != state.screenRect.left && state.screenRect.bottom != state.screenRect.top)
    m_screenRect = state.screenRect;
  // The manager's previous list goes into the record and is cleared without deleting its labels.
  // They must have been saved or cleared before this call.
  m_labels.swap(state.labels);
  state.labels.clear();
  // The list of the view holds no country label: each is collected again.
  for (TCountryLabel* l : m_countryLabels) l->ClearCollectedMark();
  m_altitude = state.altitude;
  m_placedTexts.CopyFrom(state.names);
  state.names.Clear();
  // As with the labels, the vectors named by the previous record list are not deleted here.
  m_recordList.swap(state.records);
  state.records.clear();
  m_poiValues.swap(state.poiValues);
  state.poiValues.clear();
}
