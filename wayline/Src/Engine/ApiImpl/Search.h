// The combined search of one search run: the location datasets searched at
// once (map locations, landmark stores, world cities, the online local
// search), their start, cancel and completion, and their results read as
// one list.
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
  // Fills out with the parts the flags name (255 all).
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

// One dataset of a combined search.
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

// The combined search. Datasets are registered, not owned; the results of
// the finished datasets are read in the order of their completion, each
// dataset's in its own order, those outside the owner's area left out.
class CSearch : public ISearchListener, public tq7Alloc {
 public:
  enum : int32 { kReasonUser = 11, kReasonTimeout = 14, kReasonNoConnection = 16 };
  // Null without an owner.
  static CSearch* Create(const ISearchAreaOwner* owner);
  ~CSearch() override {}
  CSearch(const CSearch&) = delete;
  CSearch& operator=(const CSearch&) = delete;

  void AddDataset(ISearchLocationDataset* dataset) { m_datasets.push_back(dataset); }
  // The first registered dataset of the argument's kind.
  void RemoveDataset(ISearchLocationDataset* dataset);
  bool HasDatasets() const { return !m_datasets.empty(); }
  void SetPosition(const vec2i& position) { m_position = position; }
  void SetDatasetLimit(int32 value) { m_radius = value < 0 ? 0 : value; }
  void SetMaxResults(int32 value) { m_maxResults = value < 0 ? 0 : value; }

  void StartTextSearch(const tq7Api::IString& text);
  // Latitude and longitude in degrees.
  void StartSearchAround(double latitude, double longitude, const tq7Api::IString* text);
  // Cancel with the reason on every running dataset.
  void Cancel(int32 reason);
  // Completes the datasets that do not call back; true when none runs. The
  // results are merged once all have finished.
  bool IsFinished();
  bool HasResults() const { return !m_merged.empty(); }
  // The error and the hint of the last finished dataset (0 and 19 when none
  // finished).
  void GetStatus(int32& error, int32& hint);
  // Ends the searches of the datasets (after the results were copied out).
  void EndSearch();

  int32 Count() const { return int32(m_merged.size()); }
  const CJSRLandmark* GetAt(int32 index) const;
  // False outside 0..Count-1.
  bool CopyAt(int32 index, CJSRLandmark* out) const;

  void OnSearchFinished(int32 kind) override;

 private:
  explicit CSearch(const ISearchAreaOwner* owner) : m_pOwner(owner) {}
  struct TEntry {
    ISearchLocationDataset* dataset;
    int32 index;
  };
  void Reset();
  void Merge();

  const ISearchAreaOwner* m_pOwner;
  std::deque<ISearchLocationDataset*> m_datasets, m_active, m_finished;
  std::deque<TEntry> m_merged;
  ISearchLocationDataset* m_pLastFinished = nullptr;
  tq7ApiImpl::TStringImpl m_query;
  vec2i m_position{-1, -1};
  int32 m_radius = 0;
  int32 m_maxResults = 0;
  bool m_mergedOnce = false;
};
