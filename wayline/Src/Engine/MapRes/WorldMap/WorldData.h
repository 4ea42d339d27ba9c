// The low-detail world map drawn under and around the detailed maps: the
// squares of the world-wide map file that the view touches, kept in a pool
// of squares (most recently used first), loaded on first use and drawn in
// three passes (lands, waters, borders). The map wraps round the 180-degree
// meridian, so the world exists three times side by side and a square may
// be seen in up to three copies. It also answers which country lies at a
// position (a probe square outside the pool, under the scene's lock).
//
// Everything but the point queries runs on the render thread.
#pragma once
#include <atomic>
#include <deque>
#include <memory>
#include <vector>

#include "Engine/Graphics/OpenGLStatus.h"
#include "Engine/MapRes/WorldMap/WwmReader.h"

class CWorldData : public IOpenGLStatus {
 public:
  enum : int32 {
    kWorldLeft = -18000000,
    kWorldBottom = -9000000,
    kWorldRight = 18000000,
    kWorldTop = 9000000,
    kReadErrorType = 7,
  };
  enum : uint32 { kPoolStart = 20, kGrowStep = 10, kSearchNodes = 10 };

  // What the world data needs of the scene, its detailed map, map
  // controller, label manager and renderer.
  class IScene : public IWorldRenderer {
   public:
    // The application's resource base path (the folder is "Data\Res\" under it).
    virtual void GetResourceBase(tq7PWString& path) = 0;
    virtual uint32 AppVariant() = 0;
    virtual void DropWorldLabels() = 0;
    // The world-map stream of the scene's current detailed map; null none.
    virtual tq7PStream* SecondaryWorldStream() = 0;
    // The current detailed map: its id, or -1 when there is none, the
    // scene's detailed-map flag is off or its background layer hidden.
    virtual int32 CoveringMapId() = 0;
    virtual bool HasDetailedMap() = 0;
    // The detailed map's covered world squares of a level (sorted in place
    // by the world data, never freed by it).
    virtual uint16* CoveredSquares(uint32 level, uint32& count) = 0;
    virtual bool BelowFlatColourAltitude() = 0;
    virtual bool AtGlobeAltitude() = 0;
    virtual void SetLongitudeWrap(bool on) = 0;
    virtual bool LongitudeWrapSetting() = 0;
    virtual TLanguageCode MapLanguage() = 0;
    virtual void Lock() = 0;
    virtual void Unlock() = 0;
    virtual void RecordEngineError(int32 type, const char* source) = 0;
    virtual void CollectSquareLabels(CSquareData& square, CTQ7WwmReader& reader) = 0;
    virtual void BeginBatch(bool lines) = 0;
    virtual void FlushBatch() = 0;

   protected:
    ~IScene() {}
  };

  // The pool of squares: a ring of nodes, most recent first, ending in a
  // sentinel; entries {key, cover id, square, references} sorted by cover
  // id and key.
  class TSquareProvider {
   public:
    struct TNode;
    struct TEntry {
      uint32 key;
      int32 coverId;
      CSquareData* square;
      int32 references;
      TNode* node;
    };
    explicit TSquareProvider(CWorldData* owner);
    // Sizes the pool to count squares (plus the sentinel).
    bool Reserve(uint32 count);
    CSquareData* Get(uint32 index, uint32 level, int32 coverId);
    void Release(CSquareData* square, uint32 level);
    // The squares from the most recent to the least recent.
    std::vector<const CSquareData*> Order() const;
    uint32 Nodes() const { return uint32(m_Nodes.size()); }
    const std::vector<TEntry>& Entries() const { return m_Entries; }
    static uint32 Key(uint32 index, uint32 level) { return (index & 0xFFFF) | level << 16; }

    struct TNode {
      CSquareData value;
      TNode* prev = nullptr;
      TNode* next = nullptr;
    };

   private:
    bool Grow(uint32 count);
    TNode* FreeNode();
    void Unlink(TNode* n);
    void InsertBefore(TNode* n, TNode* at);
    std::vector<TEntry>::iterator Find(int32 coverId, uint32 key, bool& found);

    CWorldData* m_pOwner;
    std::deque<TNode> m_Nodes;  // never moved; the last one is the sentinel
    TNode* m_pHead = nullptr;
    std::vector<TEntry> m_Entries;
  };

  // A saved visible list and level.
  struct TState {
    std::deque<CSquareData*>* squares = nullptr;
    uint32 level = 0;
  };

  CWorldData();
  ~CWorldData() override;
  CWorldData(const CWorldData&) = delete;
  CWorldData& operator=(const CWorldData&) = delete;

  // Opens "WWM.mmd" or "WWM_LQ.mmd" from the resource folder; false when
  // neither opens.
  bool Init(IScene* scene);
  bool IsOpen() const { return m_pReader && m_pReader->IsOpen(); }
  // A new language: the next culling (on the render thread) gives every
  // square back and loads the view's squares again, with their labels.
  void Reload() { m_bReload = true; }
  bool IsReloadPending() const { return m_bReload; }
  bool Culling(const recti& view);
  bool Render();
  void CollectLabels();
  CSquareData* GetSquare(uint32 index, bool& loaded, bool addToVisible);
  void SetLevel(uint32 level, bool releaseFirst);
  uint32 GetLevel() const { return m_nLevel; }
  void RebuildCoveredSquares();
  void ReleaseAll();
  int32 GetCountryAt(const vec2i& position, int32 tolerance);
  int32 GetNearestCountry(const vec2i& position, int32& distance, uint32 limit);
  // The country at the position: its name in the user's language, or its
  // ISO 3166 alpha-3 code; false when no country is there.
  bool GetCountryNameAt(const vec2i& position, tq7PWString& name);
  bool GetCountryCodeAt(const vec2i& position, tq7PWString& code, int32 tolerance);
  bool GetGlobeNodes(CSquareData::TNodes& list);
  void SaveState(TState& state);
  void RestoreState(TState& state);
  void DiscardState(TState& state, uint32 level, bool release);
  bool IsSquareVisible(uint32 index);
  // kind: 0 or 1 node, 2 land, 3 water.
  bool SetItemLabelled(uint32 index, uint32 kind, uint32 item);
  bool ClearItemLabelled(uint32 index, uint32 kind, uint32 item);
  bool IsItemVisible(uint32 index, uint32 kind, uint32 item);
  bool SetSecondaryStream(tq7PStream* stream) { return m_pReader && m_pReader->OpenSecondaryStream(stream); }
  void OnContextReset() override;

  // The square index of a position at level 0; false outside the world.
  bool SquareIndexAt(const vec2i& position, uint32& index) const;
  uint32 SquareSide() const;
  const std::deque<CSquareData*>& Visible() const { return m_Visible; }
  TSquareProvider& Provider() { return m_Provider; }
  CTQ7WwmReader* Reader() { return m_pReader.get(); }
  bool IsFlatColour() const { return m_bFlatColour; }
  bool ClippedLands() const { return m_bClippedLands; }
  IScene* Scene() { return m_pScene; }
  CSquareData::TTexture& SharedTexture() { return m_SharedTexture; }

 private:
  bool OpenFile(const tq7PWString& path, bool report);
  // Takes the level: columns, the label manager's world labels dropped,
  // the covered squares of the detailed map.
  void ApplyLevel(uint32 level);
  int32 CoverIdOf(uint32 index);
  bool CollectVisible(const recti& view);
  std::deque<CSquareData*>::iterator LowerBound(uint32 index);
  CSquareData* FindVisible(uint32 index);
  bool LoadSquare(CSquareData& s, bool waters);
  uint32* ItemFlags(uint32 index, uint32 kind, uint32 item);

  std::unique_ptr<CTQ7WwmReader> m_pReader;
  uint32 m_nLevel = 0;
  TSquareProvider m_Provider;
  std::deque<CSquareData*> m_Visible;
  uint32 m_nColumns = 1;
  bool m_bFlatColour = false;
  uint16* m_pCovered = nullptr;
  uint32 m_nCovered = 0;
  CSquareData m_Probe;
  IScene* m_pScene = nullptr;
  std::vector<vec2i> m_Scratch;
  CSquareData::TTexture m_SharedTexture;
  bool m_bClippedLands = false;
  std::atomic<bool> m_bReload{false};
};
