// The map-location datasets of a combined search: the offline one runs the
// location engine over an opened map on the engine's worker thread; its
// results become landmarks (name, position, address parts and the
// annotations the guided searches read).
#pragma once
#include "Engine/ApiImpl/Search.h"
#include "Engine/JSR293/Landmarks/JSRLandmark.h"
#include "SearchSys/Search/SearchInput.h"
#include "SearchSys/inc/Routing/RoutingServices.h"

class CLocationEngine;
class CRoutingEngine;
struct TLocationData;

namespace search_results {
// The parts of a landmark a location of the map search gives: with flag
// 0x20 the annotations under "TQ7_ESD" ("_ML" detail level, "_MC" location
// code of mapId, "_MA" area code) and the result flags, 0x01 the position,
// 0x10 the name (the text before its "[...]" administrative part), 0x08
// the address fields (street or place name, the administrative part spread
// over city and country).
// The location code is the country | map id << 8 the search ran in. An
// address step's results carry their level code (the step in the low four
// bits, the kind of area above: the next step's context, with their area in
// values[3]); levelCode -1 takes the level from the location's kind.
// The location engine's own searches (around a point, along a route) keep
// the map string's part-type digit before a place's name: partTypeDigit
// drops it. A name ends at its first line; further lines are the
// description.
void FillLandmark(const TLocationData& item, uint32 locationCode, CJSRLandmark& out, uint32 fillFlags,
                  int32 levelCode = -1, bool partTypeDigit = false);
// The detail-level index (0..6 of 1, 2, 5, 7, 8, 12, 13) of a location kind.
uint32 LevelIndexOfKind(uint8 kind);
}  // namespace search_results

class COfflineMapLocationsSearchModel : public ISearchLocationDataset, public ISearchResultSet, public tq7Alloc {
 public:
  // The progress the location engine reports into.
  class Progress : public IProgress {
   public:
    int32 Percent() const;
    bool IsFinished() const { return m_bFinished.load(); }
  };

  // input: the creating search object's record (not owned).
  explicit COfflineMapLocationsSearchModel(const TSearchInput* input) : m_pInput(input) {}
  ~COfflineMapLocationsSearchModel() override;
  COfflineMapLocationsSearchModel(const COfflineMapLocationsSearchModel&) = delete;
  COfflineMapLocationsSearchModel& operator=(const COfflineMapLocationsSearchModel&) = delete;

  void SetRoute(CRoutingEngine* route) { m_pRoute = route; }
  // Opens the map of the input's offline map id and binds a location engine
  // to it; false (and finished) when there is none.
  bool Initialize();
  int32 GetProgressPercent() const { return m_progress.Percent(); }
  uint32 GetAdminAreaCount() const;

  // ISearchLocationDataset
  int32 GetKind() const override { return kKindMapLocations; }
  ISearchResultSet* GetResultSet() override { return this; }
  void SetPosition(const vec2i& p) override { m_position = p; }
  void AsyncSearchAround(const vec2i& point, ISearchListener* listener, tq7Api::IString* text) override;
  void AsyncSearchText(const tq7ApiImpl::TStringImpl& text, ISearchListener* listener, int32 mask) override;
  void Cancel(int32 reason) override;
  bool IsSearchFinished() override { return m_progress.IsFinished(); }
  bool IsIdle() override;
  void ReleaseSearchData() override;
  int32 GetAlgError(int32* out) override;
  int32 GetAlgHint(int32* out) override;

  // ISearchResultSet
  int32 Count() const override;
  const CJSRLandmark* GetAt(int32 index) override;
  void CopyAt(int32 index, CJSRLandmark* out, uint32 fillFlags) override;

 private:
  void Start();
  // The level code of a result of an address step, else -1.
  int32 LevelCodeOf(const TLocationData& item) const;
  // The search's place texts start with the map's part-type digit.
  bool HasPartTypeDigit() const;
  // The country | map id << 8 the search ran in.
  uint32 LocationCode() const;

  const TSearchInput* m_pInput;
  CRoutingEngine* m_pRoute = nullptr;
  vec2i m_position{-1, -1};
  CLocationEngine* m_pEngine = nullptr;
  uint32 m_mapId = 0x7FFFFFFF;
  bool m_mapOpen = false;
  CJSRLandmark m_scratch;
  Progress m_progress;
};
