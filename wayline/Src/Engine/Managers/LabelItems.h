// Label items: the records through which the label manager knows each thing
// that may carry a label (a road's route number, a house number, a place or
// point of interest, an area, an extension item). Items keep their tile's
// data alive through its counted arena, fade in and out, set and clear the
// collected marks of their map objects and tell whether they may be dropped.
#pragma once
#include "Platform/DString.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/Imaging/Vector.h"

class CLink;
class CNodData;
class CSceneMgr;
class ILabelItemExt;
class TLabelItemGroupBase;
class TLabelNode;
class CSMPAraData;
struct TTileArena;

// What the removal rules need of the current view.
struct TLabelView {
  float eyeHeight = 0;      // camera eye height
  float tilt = 0;           // camera tilt value
  uint32 shownAreaTypes = 0xFFFFFFFFu;  // bit t: area type t is drawn at the current level
  // House numbers show while the eye is below 300.0 and the tilt above 50.0.
  bool IsHouseNumberView() const { return eyeHeight < 300.0f && tilt > 50.0f; }
  bool IsAreaTypeShown(int32 type) const { return type >= 0 && type < 32 && (shownAreaTypes >> type & 1u); }
};

struct TFadeItem {
  enum : int32 { kFadeOutMs = 250, kFadeInMs = 350 };
  int64 m_nFadeOutStart = -1;
  int64 m_nFadeInStart = -1;
  // Start a fade at now; the refresh deadline moves to at least its end.
  void StartFadeOut(int64 now, int64& refreshDeadline);
  void StartFadeIn(int64 now, int64& refreshDeadline);
  // Alpha of a running fade at now (255 when none runs); a finished
  // fade-out is reset to -1 and gives 0, a finished fade-in is reset too.
  uint8 FadeOutAlpha(int64 now);
  uint8 FadeInAlpha(int64 now);
};

class TLabelItemBase : public TFadeItem, public tq7Alloc {
 public:
  TLabelItemBase() {}
  virtual ~TLabelItemBase();
  TLabelItemBase(const TLabelItemBase&) = delete;
  TLabelItemBase& operator=(const TLabelItemBase&) = delete;

  virtual const void* GetMapObject() const = 0;
  virtual void ClearCollectedMark() = 0;
  virtual void SetCollectedMark() = 0;
  virtual void ReleaseObjectData() = 0;
  virtual bool CanBeRemoved(const TLabelView& view) const = 0;
  virtual void DetachMapObject() = 0;
  virtual void SetObjectFlag() = 0;
  virtual void ClearObjectFlag() = 0;
  virtual bool TestObjectFlag() const = 0;
  // The record of a label whose map no longer shows its kind: one that was
  // shown keeps its label for one fade-out (keep bit set, visibility bit
  // cleared). Items without such a record do nothing.
  virtual void HoldForFadeOut() {}
  // What the drawing order reads beyond the layer and the last draw order.
  struct TOrderInfo {
    uint8 capital = 0;        // settlements: a capital
    uint8 nodeClass = 0;      // settlements: the node class (5 to 8: major city)
    uint8 importance = 0;     // world-map and world-sphere cities
    int32 order = 0;          // waypoints: the order key
    int32 rank = 0, rank2 = 0;  // overlays: first and second rank
    uint32 flags = 0;         // landmarks 0x800 / 0x400, overlays 0x10
    uint32 categoryOrder = 0xFFFFFFFFu;  // landmarks: order of the category
  };
  virtual TOrderInfo GetOrderInfo() const { return TOrderInfo(); }
  // The label state of the source record as the label pass keeps it: the
  // keep bit (the label lost its source while shown and fades out) and the
  // placed bit. SetRecordPlaced sets or clears the placed bit and clears the
  // keep bit. Items without such a record keep nothing.
  virtual bool IsKeptForFadeOut() const { return false; }
  virtual void SetRecordPlaced(bool) {}
  // The item's other faces (null when it has none).
  virtual TLabelItemGroupBase* AsGroup() { return nullptr; }
  virtual TLabelNode* AsNode() { return nullptr; }
  virtual ILabelItemExt* GetExtension() const { return nullptr; }

  // Takes a reference to the tile's arena (drops the one held before).
  void HoldTile(TTileArena* arena);
  TTileArena* GetTile() const { return m_spTileData; }

  enum : int32 { kNoAnchor = 0x7FFFFFFF, kNoMap = 0x7FFFFFFF };
  vec2i m_WorldPos;
  const wchar* m_pText = nullptr;
  int32 m_nLayer = 0;
  int32 m_nSubType = 0;
  int32 m_nMapId = kNoMap;
  uint16 m_nIndex = 0xFFFF;
  uint16 m_nShown = 0;
  uint8 m_bWorldUnits = 0;

 private:
  TTileArena* m_spTileData = nullptr;
};

class TLabelItemGroupBase : public TLabelItemBase {
 public:
  TLabelItemGroupBase* AsGroup() override { return this; }
  uint32 m_nGroupValue1 = 0, m_nGroupValue2 = 0;
  uint8 m_bGroupFlag1 = 0, m_bGroupFlag2 = 0;
  int32 m_nGroupCount = 2;
  int32 m_nGroupIndex = -1;
};

struct TLabelText {
  float m_rcText[4] = {0, 0, 0, 0};  // left, top, right, bottom
  uint8 m_nTextState = 0;
};

// Label layer rows the items are created with.
enum : int32 {
  kLayerFRWY = 56, kLayerRNRE = 58, kLayerRNRA = 59, kLayerRNRN = 60, kLayerRNRC = 61, kLayerHNRS = 62,
  kLayerURB9 = 65, kLayerURB7 = 66, kLayerURB5 = 67, kLayerURB3 = 69, kLayerURB0 = 71, kLayerEXNM = 97,
  kLayerEXTR = 89, kLayerLMKS = 90, kLayerLMK = 91,
  kLayerLOGO = 92, kLayerIMLO = 98, kLayerWAYP = 99, kLayerRBLK = 102, kLayerOVR0 = 103,
  kLayerOVR1 = 104, kLayerWCIT = 105, kLayerWLND = 106, kLayerWWAT = 107, kLayerSCIT = 108,
};

// The route number of a road link.
class TLabelLink : public TLabelItemBase {
 public:
  TLabelLink() { m_WorldPos = vec2i(kNoAnchor, kNoAnchor); }
  // The layer of a name kind: 1 RNRE, 2 RNRA, 3 RNRN, any other RNRC.
  static int32 LayerOfNameKind(uint32 kind);
  const void* GetMapObject() const override { return m_pLink; }
  void ClearCollectedMark() override;
  void SetCollectedMark() override;
  void ReleaseObjectData() override {}
  bool CanBeRemoved(const TLabelView& view) const override;
  void DetachMapObject() override { m_pLink = nullptr; }
  void SetObjectFlag() override {}
  void ClearObjectFlag() override {}
  bool TestObjectFlag() const override { return false; }
  void HoldForFadeOut() override;

  int32 m_nRoadDataId = -1;
  uint32 m_nNameKind = 0;
  CLink* m_pLink = nullptr;
};

// A house number at one side of a road link; owns its text.
class THouseNumberLabel : public TLabelItemBase {
 public:
  // A second source object: only its flag byte's bit 0 (visible) is read.
  struct TAltObject {
    uint8 flags = 0;
  };
  const void* GetMapObject() const override;
  void ClearCollectedMark() override;
  void SetCollectedMark() override;
  void ReleaseObjectData() override {}
  bool CanBeRemoved(const TLabelView& view) const override;
  void DetachMapObject() override {}
  void SetObjectFlag() override {}
  void ClearObjectFlag() override {}
  bool TestObjectFlag() const override { return false; }

  vec2i* GetSegmentStart() { return &m_ptSegStart; }
  vec2i* GetSegmentEnd() { return &m_ptSegEnd; }
  tq7PWString* GetText() { return &m_sText; }
  void SetLink(CLink* link) { m_pLink = link; }

  CLink* m_pLink = nullptr;
  TAltObject* m_pAltObject = nullptr;
  tq7PWString m_sText;
  vec2i m_ptSegStart, m_ptSegEnd;
};

// A place or point of interest, a world-map city or a world-sphere city.
class TLabelNode : public TLabelItemGroupBase, public TLabelText {
 public:
  const void* GetMapObject() const override { return m_pNode; }
  void ClearCollectedMark() override;
  void SetCollectedMark() override;
  void ReleaseObjectData() override {}
  bool CanBeRemoved(const TLabelView& view) const override;
  void DetachMapObject() override { m_pNode = nullptr; }
  void SetObjectFlag() override { m_bObjectFlag = true; }
  void ClearObjectFlag() override { m_bObjectFlag = false; }
  bool TestObjectFlag() const override { return m_bObjectFlag; }
  void HoldForFadeOut() override;
  TOrderInfo GetOrderInfo() const override;
  bool IsKeptForFadeOut() const override;
  void SetRecordPlaced(bool placed) override;
  TLabelNode* AsNode() override { return this; }

  uint16 m_nIconId = 0;
  uint8 m_bCapital = 0;
  uint8 m_nRank = 0;
  uint8 m_nCityKind = 0;
  CNodData* m_pNode = nullptr;
  tq7PWString m_readName;  // a point's name read by the label pass (m_pText points into it)

 private:
  bool m_bObjectFlag = false;
};

// The name of an area polygon.
class TLabelArea : public TLabelItemBase {
 public:
  TLabelArea() { m_WorldPos = vec2i(kNoAnchor, kNoAnchor); }
  const void* GetMapObject() const override { return m_pArea; }
  void ClearCollectedMark() override;
  void SetCollectedMark() override;
  void ReleaseObjectData() override {}
  bool CanBeRemoved(const TLabelView& view) const override;
  void DetachMapObject() override { m_pArea = nullptr; }
  void SetObjectFlag() override {}
  void ClearObjectFlag() override {}
  bool TestObjectFlag() const override { return false; }
  void HoldForFadeOut() override;
  bool IsKeptForFadeOut() const override;
  void SetRecordPlaced(bool placed) override;

  CSMPAraData* m_pArea = nullptr;
  int32 m_nTileLeft = 0, m_nTileTop = 0;
};

// What an extension item (a landmark, ...) offers its label.
// A label text with the positions its first placement try admits (the
// position bits of point names: 1 left, 2 right, 4 centred; 8 above, 16
// below).
struct THintedLabelText : TLabelText {
  uint8 m_nHint = 0;
};

// A label of no map object: it is never removed through a map record, and
// its object operations do nothing.
class TDetachedLabel : public TLabelItemBase {
 public:
  const void* GetMapObject() const override { return nullptr; }
  void ClearCollectedMark() override {}
  void SetCollectedMark() override {}
  void ReleaseObjectData() override {}
  bool CanBeRemoved(const TLabelView&) const override { return false; }
  void DetachMapObject() override {}
  void SetObjectFlag() override {}
  void ClearObjectFlag() override {}
  bool TestObjectFlag() const override { return false; }
};

class CRouteDrawingData;
// A route's start, via point or destination: its icon and its name; layer
// "WAYP". The waypoint's index is the record index.
class TWaypointLabel : public TDetachedLabel, public THintedLabelText {
 public:
  TWaypointLabel() { m_nLayer = 99; }
  TOrderInfo GetOrderInfo() const override {
    TOrderInfo i;
    i.order = m_nOrder;
    return i;
  }

  CRouteDrawingData* m_pRouteData = nullptr;
  int32 m_nNumber = 0;
  int32 m_nIconId = 0;
  uint16 m_nOrder = 0;
  tq7PWString m_name;
};

// A country's name, built from the country table and kept by the label
// manager for its whole life; layer "WLND".
class TCountryLabel : public TDetachedLabel {
 public:
  TCountryLabel() {
    m_nLayer = 106;
    m_nIndex = 0xFFFF;
  }
  void ClearCollectedMark() override { m_bCollected = 0; }
  void SetCollectedMark() override { m_bCollected = 1; }

  tq7PWString m_name;  // as shown: in capitals
  uint8 m_bCollected = 0;
};

class ILabelItemExt {
 public:
  virtual ~ILabelItemExt() {}
  virtual bool IsVisible() const = 0;
  virtual void SetLabelCollected() = 0;
  virtual void ClearLabelCollected() = 0;
  // Landmarks: flags (0x800, 0x400 order first) and the order of the category.
  virtual uint32 GetLandmarkFlags() const { return 0; }
  virtual uint32 GetCategoryOrder() const { return 0xFFFFFFFFu; }
  // Draws the item's label (the label pass); true when it was placed. Items
  // that draw nothing of their own are never placed.
  virtual bool DrawLabel(CSceneMgr*, bool /*highlight*/, bool /*shownBefore*/, bool /*worldUnits*/) { return false; }
};

class TLabelExt : public TLabelItemGroupBase {
 public:
  const void* GetMapObject() const override { return m_pExtItem; }
  void ClearCollectedMark() override { m_pExtItem->ClearLabelCollected(); }
  void SetCollectedMark() override { m_pExtItem->SetLabelCollected(); }
  void ReleaseObjectData() override {}
  bool CanBeRemoved(const TLabelView&) const override { return !m_pExtItem->IsVisible(); }
  void DetachMapObject() override { m_pExtItem = nullptr; }
  void SetObjectFlag() override {}
  void ClearObjectFlag() override {}
  bool TestObjectFlag() const override { return false; }
  TOrderInfo GetOrderInfo() const override;
  ILabelItemExt* GetExtension() const override { return m_pExtItem; }

  ILabelItemExt* m_pExtItem = nullptr;
};

// Drops an item when it has a map object that may go: clears the collected
// mark and deletes it. True when it was deleted.
bool TQ7DropLabelItem(TLabelItemBase* item, const TLabelView& view);
