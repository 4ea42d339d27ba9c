// The landmarks extension resource (kind 2, "Landmarks"). Each culling pass
// asks the current map view which landmark stores it shows, finds their
// landmarks inside the view (the view widened by the alert circles of the
// store "Alerts") and keeps one item per visible landmark, sorted by
// (landmark id, store id), read from its store only when it first shows;
// items not seen by a pass go at the next purge. It keeps its visibility
// per map view and serves the alarm checks: the landmarks of the stores
// selected for alarms that lie in the alarm area, ahead of the vehicle and
// nearer than the alarm distance, go into the check's ranked table.
#pragma once
#include <vector>

#include "Engine/JSR293/Landmarks/JSRLandmark.h"
#include "Engine/MapResExt/MapResExt.h"
#include "LandmarkApi.h"
#include "LandmarkSelectionApi.h"
#include "Platform/Imaging/Vector.h"

class CJSRLandmark;
class CLandmarkItem;
class CLandmarkRes;

// What an item asks the label manager to draw: its icon at its position,
// the icon mode (3: with the name plate of shown names, else 0), the
// overlap mark, the number (-1 none), the style (-1 none), the pick
// number, the opacity and the label manager's force flag.
struct TLandmarkIconRequest {
  vec2i position;     // map units
  int32 icon = 0;
  int32 mode = 0;
  bool overlaps = false;
  int32 number = -1;
  int32 style = -1;
  int32 pickNumber = -1;
  uint8 opacity = 255;
  bool force = false;
};

// What the landmark alarm search reads of the running check and where it
// puts what it finds.
class ILandmarkAlarmSearch {
 public:
  virtual ~ILandmarkAlarmSearch() {}
  virtual tq7Api::ILandmarkStoreManager& GetStoreManager() = 0;
  // The stores (and their categories) selected for alarms.
  virtual tq7Api::ILandmarkStoresSelection& GetAlarmSelection() = 0;
  virtual const recti& GetAlarmRect() const = 0;
  virtual bool IsPointInAlarmArea(const vec2i& p) const = 0;
  // Ahead of the vehicle in its direction of travel.
  virtual bool IsPointAhead(const vec2i& p) const = 0;
  // Metres from the vehicle.
  virtual int32 GetDistanceTo(const vec2i& p) const = 0;
  // Along-route measuring: the option is set and guidance follows a route
  // that is available and complete.
  virtual bool MeasureAlongCompleteRoute() = 0;
  // Metres along the followed route to the point when the route passes
  // within the tolerance (map units) of it; false otherwise.
  virtual bool RouteDistanceTo(const vec2i& point, int32 tolerance, int32& distance) = 0;
  virtual double GetAlarmDistance() = 0;
  // The emptied record of the entry the alarm takes, or null.
  virtual CJSRLandmark* InsertLandmarkAlarm(int32 distance, int32 kind) = 0;
  // Whether InsertLandmarkAlarm would keep such an alarm.
  virtual bool WouldKeepAlarm(int32 distance, int32 kind) const = 0;
};

// What the resource reads of the current map view.
class ILandmarkDisplayHost {
 public:
  virtual ~ILandmarkDisplayHost() {}
  // Null while no client or no current map view exists.
  virtual tq7Api::ILandmarkStoreManager* GetStoreManager() = 0;
  virtual tq7Api::ILandmarkStoresSelection* GetDisplaySelection() = 0;
  // 0 icons, 1 icons and names, 2 icons, names and details.
  virtual int32 GetDisplayMode(int32 storeId) = 0;
  virtual bool HasMapController() = 0;
  // A rectangle of map units meets the view.
  virtual bool IsRectVisible(const recti& r) = 0;
  // The camera is so high that circles shrink to their least size.
  virtual bool IsAboveAltitudeThreshold() = 0;
  // The landmark layer of the render styles is on (false without styles).
  virtual bool IsLandmarkLayerVisible() = 0;
  // The screen rectangle (pixels) the label manager would give the item's
  // icon; false when it cannot be drawn there.
  virtual bool MeasureIcon(const CLandmarkItem&, rectf&) { return false; }
  // The map controller's view kind (1: every item takes part in grouping).
  virtual int32 GetViewKind() { return 0; }
  // Drawing an item through the label manager: the icon (false when it was
  // not drawn; rect its screen rectangle), its name beside the icon
  // rectangle trying lastPosition first (the position used, 1 to 8, or 0),
  // and the icon's rectangle kept clear of later labels.
  virtual bool DrawItemIcon(const TLandmarkIconRequest&, rectf&) { return false; }
  virtual int32 PlaceItemName(const CLandmarkItem&, const TLandmarkIconRequest&, const rectf&, int32) { return 0; }
  virtual void ReserveItemIcon(const rectf&) {}
  // The position (map units) lies beyond the controller's far horizon
  // (tested only while neither view flag of the controller is set).
  virtual bool IsBeyondHorizon(const vec2i&) { return false; }
  // An alert circle: a textured, blended triangle fan of ten vertices in
  // 1/32 map units with the texture coordinates given, in the colour
  // (opacity in the top byte); nothing without the circle texture.
  virtual void DrawAlertFan(const vec2i*, const vec2*, uint32 /*count*/, uint32 /*colour*/) {}
  // The info tool's current pick number (-1 without one), the engine's
  // opacity byte, whether an icon gets the points-of-interest style.
  virtual int32 GetPickNumber() { return -1; }
  virtual uint8 GetOpacity() { return 255; }
  virtual int32 GetPoiStyle() { return -1; }
};

// The stores of a selection held open by their user (a map view, an alarm
// service), so that each pass or check opens them without reading them
// from disk again; a store leaves when it leaves the selection, and every
// store is given back at the end.
class CHeldLandmarkStores {
 public:
  CHeldLandmarkStores() {}
  ~CHeldLandmarkStores() { ReleaseAll(); }
  CHeldLandmarkStores(const CHeldLandmarkStores&) = delete;
  CHeldLandmarkStores& operator=(const CHeldLandmarkStores&) = delete;
  void Sync(tq7Api::ILandmarkStoreManager* stores, tq7Api::ILandmarkStoresSelection& selection);
  void ReleaseAll();
  size_t GetCount() const { return m_held.size(); }

 private:
  tq7Api::ILandmarkStoreManager* m_pStores = nullptr;
  std::vector<std::pair<int32, tq7Api::ILandmarkStore*>> m_held;
};

// One landmark on the map: a full copy of it (its store id the store it
// came from), its position in map units and its label text (name, "\r",
// description).
class CLandmarkItem : public CMapResExtItem {
 public:
  enum : uint32 { kSeen = 0x2, kLabelled = 0x4, kDrawn = 0x100, kOverlaps = 0x200, kLeader = 0x400, kDrawnNow = 0x800 };
  enum : int32 { kDefaultIcon = 6005 };
  void InitItem(const CJSRLandmark& landmark, int32 storeId);
  int32 GetStoreId() const { return m_landmark.GetStoreId(); }
  const CJSRLandmark& GetLandmark() const { return m_landmark; }
  bool IsSeen() const { return (m_flags & kSeen) != 0; }
  void SetSeen(bool seen) { m_flags = seen ? m_flags | kSeen : m_flags & ~kSeen; }
  // The landmark as its store holds it (a persistent store is read again),
  // else the item's copy: 0, or the store's error.
  int32 FillInfo(tq7Api::ILandmarkStoreManager& stores, tq7Api::ILandmark& out) const;
  bool Render(IMapResExtScene*) override { return false; }
  // Never hidden by itself.
  bool IsHidden() const { return false; }
  // The label manager's drawing of the item: its icon and name through its
  // resource (false when not drawn).
  bool DrawLabel(CSceneMgr*, bool, bool, bool force) override;
  bool Render(bool force);
  void SetResource(CLandmarkRes* res) { m_pRes = res; }
  // The label record's order: drawn before others of its layer while drawn.
  uint32 GetLandmarkFlags() const override { return m_flags & (kDrawnNow | kLeader); }
  const tq7PWString& GetLabelText() const { return m_name; }
  // The label class pair's first value of the item's label record (91
  // when names of the map's points of interest show beside a non-default
  // icon, else 90).
  int32 labelClass = 90;
  int32 pickNumber = -1;
  uint32 groupId = 0;
  uint8 labelPosition = 0;
  // The icon's screen rectangle of this frame (min x, min y, max x, max y);
  // kNotComputed in the first value until measured.
  static constexpr float kNotComputed = 4294967296.0f;
  rectf screenRect;
  bool HasScreenRect() const { return screenRect.left != kNotComputed; }
  bool IsScreenRectEmpty() const {
    return screenRect.left == 0 && screenRect.top == 0 && screenRect.right == 0 && screenRect.bottom == 0;
  }
  // A new frame: overlap state cleared, screen rectangle not computed.
  void ResetFrame() {
    m_flags &= ~uint32(kDrawn | kOverlaps | kLeader);
    screenRect.left = kNotComputed;
  }
  void SetFlag(uint32 bit, bool on) { m_flags = on ? m_flags | bit : m_flags & ~bit; }

 private:
  CJSRLandmark m_landmark;
  CLandmarkRes* m_pRes = nullptr;
};

// A map view's saved part of the resource while another view is current:
// the visible flag and the items (owned by the state until taken back).
struct TLandmarkViewState {
  uint8 visible = 1;
  std::vector<CLandmarkItem*> items;
};

class CLandmarkRes : public IMapResExt {
 public:
  enum { kKind = 2 };
  enum : int32 { kNoDistance = 2147483647 };
  // How far (map units) a landmark may lie from the followed route to be
  // measured along it.
  enum : int32 { kRouteTolerance = 100 };
  CLandmarkRes() : IMapResExt(kKind, u"Landmarks") {}
  ~CLandmarkRes() override;
  bool Init() override { return true; }
  uint32 CountEntries(int32) override { return 0; }
  uint32 GetItemCount(int32) const { return 0; }
  // Nothing to prepare before culling.
  bool PrepareCull() { return false; }
  bool PrepareCulling() override { return PrepareCull(); }
  bool ReservedResOp1() { return false; }
  bool ReservedResOp2() { return false; }
  bool ReservedResOp3() { return true; }
  // Shown while the render styles' landmark layer is; hiding it drops
  // every item.
  bool UpdateVisibility(float altitude) override;
  // Clears every item's seen bit, then collects the visible landmarks.
  bool Culling(IMapResExtScene* scene, const recti& view) override;
  bool CollectVisible(const recti& view);
  // all: every item goes; otherwise, after a culling pass, the items it did
  // not see. Answers false (0).
  bool PurgeItems(bool all);
  bool ReleaseItems(bool all) override {
    PurgeItems(all);
    return true;
  }
  uint32 GetItemCount() const { return uint32(m_items.size()); }
  CLandmarkItem* GetItem(uint32 i) const { return m_items[i]; }
  CLandmarkItem* FindItem(int32 landmarkId, int32 storeId) const;
  // The view rectangle widened so that the alert circles of the store's
  // landmarks that meet it are inside.
  void ExtendViewForAlerts(ILandmarkDisplayHost& host, tq7Api::ILandmarkStore& store, recti& view);
  // The ten-vertex fan of a landmark's alert circle in 1/32 map units
  // (centre, the corners and edge midpoints round, the first corner again);
  // false when it has no circle or it does not meet the view.
  static bool AlertCircle(ILandmarkDisplayHost& host, const CJSRLandmark& landmark, vec2i fan[10]);
  bool SupportsAreaSearch() override { return true; }
  bool SaveSettings(TMapResExtSettings&, uint32) override {
    saved = uint8(m_visible);
    return true;
  }
  bool LoadSettings(const TMapResExtSettings&) override {
    m_visible = saved;
    return true;
  }
  // A map view's state: the visible flag and (unless flagOnly) the items,
  // which the state then holds while another view is current. LoadState
  // takes a state's items in place of the resource's own (not deleted:
  // their view's state holds them) and empties the state; ReleaseState
  // deletes a state's items (those the resource does not show).
  bool SaveState(TLandmarkViewState& state, bool flagOnly);
  bool LoadState(TLandmarkViewState& state);
  void ReleaseState(TLandmarkViewState& state);
  // The alert circles of the first displayed store named "Alerts", once a
  // frame while the labels draw; DrawAlertCircle one landmark's.
  void DrawAlerts();
  void DrawAlertCircle(ILandmarkDisplayHost& host, const CJSRLandmark& landmark);
  // The groups drawn this frame (emptied before each frame's labels).
  void BeginFrameDrawing() { m_drawnGroups.clear(); }
  bool IsGroupDrawn(uint32 group) const;
  // Fills an item's icon request (the alert replacement only for drawing).
  void FillIconRequest(ILandmarkDisplayHost& host, const CLandmarkItem& item, bool forDrawing,
                       TLandmarkIconRequest& out);
  // Draws an item (label manager's pass): false when not drawn.
  bool RenderItem(CLandmarkItem& item, bool force);
  void SearchAlarms(ILandmarkAlarmSearch& check) override;

  // Items draw as labels: the resource itself draws nothing.
  bool Render(IMapResExtScene*) override { return true; }
  // Hands each seen item without a label record to the label manager
  // (resetting every item's frame state), then groups the overlapping
  // icons.
  bool CollectLabels(IMapResExtLabels* labels) override;
  // The item's icon rectangle of this frame grown by 2 pixels, measured at
  // most once per frame; all zero when the icon cannot be drawn.
  const rectf& GetScreenRect(ILandmarkDisplayHost& host, CLandmarkItem& item);
  void GroupOverlaps(ILandmarkDisplayHost& host);
  // The items a tap picks, best first: of the items drawn this frame whose
  // position (x 32) lies in their test rectangle (1/32 map units) the one
  // nearest that rectangle's centre, then, when it overlaps another, the
  // other items of its group (and, in view kind 0, those whose icons meet
  // its icon). The test rectangle is defaultIconRect for the default icon
  // when given; namesRect for other icons while names are shown (the map's
  // points of interest, or else the first item's store, in display mode 1
  // or 2); pickRect otherwise. The first one's pick number becomes
  // pickNumber.
  void Pick(ILandmarkDisplayHost& host, const recti& pickRect, const recti* namesRect, const recti* defaultIconRect,
            int32 pickNumber, std::vector<CLandmarkItem*>& out);
  bool CanPick() { return true; }
  uint32 GetGroupCounter() const { return m_groupCounter; }

  // Whether a landmark of a store is shown or raises alarms under a
  // selection: a landmark without categories always does, others when one
  // of their categories is selected; the virtual store's landmarks (no
  // categories) and the local-search results always do.
  static bool IsCategorySelected(tq7Api::ILandmarkStoresSelection& selection, tq7Api::ILandmarkStore& store,
                                const CJSRLandmark& landmark);
  // The two filters: display under the map view's selection, alarms under
  // the alarm service's.
  static bool IsCategoryShown(tq7Api::ILandmarkStoresSelection& shown, tq7Api::ILandmarkStore& store,
                              const CJSRLandmark& landmark) {
    return IsCategorySelected(shown, store, landmark);
  }
  static bool IsCategoryAlarmed(tq7Api::ILandmarkStoresSelection& alarmed, tq7Api::ILandmarkStore& store,
                                const CJSRLandmark& landmark) {
    return IsCategorySelected(alarmed, store, landmark);
  }
  // Measures one landmark and inserts it (kind 1) when it lies in the area,
  // ahead, nearer than the alarm distance.
  static void CheckLandmarkAlarm(ILandmarkAlarmSearch& check, tq7Api::ILandmarkStoresSelection& selection,
                                 tq7Api::ILandmarkStore& store, CJSRLandmark& landmark);
  uint8 saved = 1;

 private:
  // The item of a hit, found or made; false when it could not be made.
  bool AddItem(tq7Api::ILandmarkStoresSelection& selection, tq7Api::ILandmarkStore& store, const CJSRLandmark& l);
  std::vector<CLandmarkItem*> m_items;
  std::vector<uint32> m_drawnGroups;
  // The alarm search's index records in the area and, of those near enough,
  // {distance, record}: kept from one check to the next for their room.
  std::vector<CJSRLandmark::CLmkForeignTblKey> m_alarmHits;
  std::vector<std::pair<int32, uint32>> m_alarmNear;
  bool m_purgePending = false;
  uint32 m_groupCounter = 0;
};
