// The combined search of one search run: the location datasets searched at
// once (map locations, landmark stores, world cities, the online local
// search), their start, cancel and completion, and their results merged
// into one ordered list read through the public list interface.
#pragma once
#include <deque>

#include "LandmarkApi.h"
#include "Platform/Imaging/Vector.h"
#include "Platform/Periphery/ApiString.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Types.h"

class CJSRLandmark;

// The results of one dataset.
class ISearchResultSet {
 public:
  virtual int32 Count() const = 0;
  // The result at the index (a landmark the set keeps); null outside.
  virtual const CJSRLandmark* GetAt(int32 index) = 0;
  // Fills out with the parts the flags name (255 all): 0x01 coordinates,
  // 0x02 icon, 0x04 type and identity, 0x08 address text, 0x10 name, 0x20
  // identifiers and result class. Sets that keep whole landmarks copy all.
  virtual void CopyAt(int32 index, CJSRLandmark* out, uint32 fillFlags) = 0;
  virtual ~ISearchResultSet() {}
};

// What a combined search hands its datasets.
class ISearchListener {
 public:
  virtual ~ISearchListener() {}
  virtual void OnSearchNotify() {}
  // The dataset of that kind has finished (successfully or not).
  virtual void OnSearchFinished(int32 kind) = 0;
};

// One dataset of a combined search ("searchable"); one search holds at most
// one of each kind.
class ISearchLocationDataset {
 public:
  enum : int32 { kKindMapLocations = 0, kKindWorldCities = 4, kKindLandmarkStore = 5, kKindVirtualStore = 6,
                 kKindLocalSearch = 8 };
  virtual ~ISearchLocationDataset() {}
  virtual int32 GetKind() const { return -1; }
  virtual ISearchResultSet* GetResultSet() = 0;
  virtual void SetRadius(int32) {}
  // x = longitude, y = latitude, 1e-5 degree.
  virtual void SetPosition(const vec2i&) {}
  virtual void SetMaxResults(int32) {}
  virtual bool SetCategoryFilter(const tq7Api::IList<tq7Api::ILandmarkCategory>&) { return false; }
  virtual void AsyncSearchAround(const vec2i& point, ISearchListener* listener, tq7Api::IString* text) = 0;
  virtual void AsyncSearchText(const tq7ApiImpl::TStringImpl& text, ISearchListener* listener, int32 mask) = 0;
  // The reason becomes the dataset's GetAlgError value.
  virtual void Cancel(int32) {}
  virtual bool SupportsSearchType(uint32) { return false; }
  virtual bool IsSearchFinished() { return true; }
  virtual bool IsIdle() { return true; }
  virtual void ReleaseSearchData() {}
  virtual int32 GetAlgError(int32* out) {
    if (out) *out = 0;
    return 0;
  }
  virtual int32 GetAlgHint(int32* out) {
    if (out) *out = 19;
    return 19;
  }
};

// The object a combined search asks whether a result lies in its area.
class ISearchAreaOwner {
 public:
  virtual bool IsInArea(int32 x, int32 y) const = 0;

 protected:
  ~ISearchAreaOwner() {}
};

// The combined search. Searchables are registered, not owned. The merged
// list puts at most two world cities first (fewer when map locations of
// class 0 lead), then every result in the order of its class and its
// folded name, each searchable's results in their own order; results
// outside the owner's area are left out.
class CSearch : public tq7Api::IList<tq7Api::ILandmark>, public ISearchListener, public tq7Alloc {
 public:
  enum : int32 { kReasonUser = 11, kReasonTimeout = 14, kReasonNoConnection = 16 };
  // Null without an owner.
  static CSearch* Create(const ISearchAreaOwner* owner);
  ~CSearch() override {}
  CSearch(const CSearch&) = delete;
  CSearch& operator=(const CSearch&) = delete;

  void AddSearchable(ISearchLocationDataset* searchable) { m_searchables.push_back(searchable); }
  // Removes the first registered searchable of the argument's kind.
  void RemoveSearchable(ISearchLocationDataset* searchable);
  bool HasSearchables() const { return !m_searchables.empty(); }
  virtual void SetPosition(const vec2i& position) { m_position = position; }
  // Negative values count as not set (0).
  void SetRadius(int32 value) { m_radius = value < 0 ? 0 : value; }
  void SetMaxResults(int32 value) { m_maxResults = value < 0 ? 0 : value; }

  void StartTextSearch(const tq7Api::IString& text);
  // Latitude and longitude in degrees; the position setting is not sent.
  void StartSearchAround(double latitude, double longitude, tq7Api::IString* text);
  void StartSearchAround(double latitude, double longitude) { StartSearchAround(latitude, longitude, nullptr); }
  // A text search that sends no setting (the coordinates are not used).
  void StartPlainTextSearch(double latitude, double longitude, tq7Api::IString* text);
  // Cancel with the reason on every running searchable.
  void Cancel(int32 reason);

  // Completes the searchables that do not call back; true when none runs.
  bool Poll();
  // Merges once every searchable has finished; false while one runs or none
  // finished.
  bool MergeIfComplete();
  // False when no result was found (the merged list is then empty).
  bool MergeResults();
  ISearchLocationDataset* GetLastFinished() const { return m_pLastFinished; }
  // ReleaseSearchData on every finished searchable (after the results were
  // copied out).
  void ReleaseFinished();

  // Poll, and the merge the first time every searchable has finished.
  bool IsFinished();
  // The error and the hint of the last finished searchable (0 and 19 when
  // none finished).
  void GetStatus(int32& error, int32& hint) const;

  // Fills out with every part of the merged result; false outside the list.
  bool CopyAt(int32 index, CJSRLandmark* out) const;

  // The merged list (read-only: the writing operations give -4).
  int Assign(const tq7Api::IList<tq7Api::ILandmark>&) override { return -4; }
  int Count() const override { return int(m_merged.size()); }
  const tq7Api::ILandmark* GetAt(int index) const override;
  tq7Api::ILandmark* GetAt(int) override { return nullptr; }
  int CopyAt(tq7Api::ILandmark& out, int index) override;
  void Clear() override { m_merged.clear(); }
  int Remove(int) override { return -4; }
  int Add(const tq7Api::ILandmark&) override { return -4; }
  tq7Api::ILandmark* AddNew() override { return nullptr; }
  int Insert(const tq7Api::ILandmark&, int) override { return -4; }
  void Release() override { delete this; }

  void OnSearchFinished(int32 kind) override;

 private:
  explicit CSearch(const ISearchAreaOwner* owner) : m_pOwner(owner) {}
  struct TEntry {
    ISearchLocationDataset* searchable;
    int32 index;
  };
  void Reset();
  void StartAll(const vec2i& point, tq7ApiImpl::TStringImpl& text, int32 how);
  bool IsInArea(ISearchResultSet* set, int32 index, CJSRLandmark& scratch) const;

  const ISearchAreaOwner* m_pOwner;
  std::deque<ISearchLocationDataset*> m_searchables, m_active, m_finished;
  std::deque<TEntry> m_merged;
  ISearchLocationDataset* m_pLastFinished = nullptr;
  tq7ApiImpl::TStringImpl m_query;
  vec2i m_position{-1, -1};
  int32 m_radius = 0;
  int32 m_maxResults = 0;
  bool m_mergedOnce = false;
};

namespace search_order {
// The merge's order of two results: a lower class first; at equal classes
// the name compared over the shorter length (case and accents folded below
// U+2000), then the shorter name.
bool Before(uint8 classA, const tq7Api::IString& nameA, uint8 classB, const tq7Api::IString& nameB);
}  // namespace search_order
