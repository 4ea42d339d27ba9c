// What a combined search is given: a searchable of one kind whose results
// are handed over at once (it finishes inside its start, as the map
// locations of the detailed map do), and the owner's area, a rectangle in
// 1e-5 degree (the whole world unless narrowed).
#pragma once
#include <vector>

#include "Engine/ApiImpl/Search.h"
#include "Engine/JSR293/Landmarks/JSRLandmark.h"
#include "Platform/DString.h"

namespace wayline_test {

class ReadySearchable : public ISearchLocationDataset, public ISearchResultSet {
 public:
  explicit ReadySearchable(int32 kind = kKindMapLocations) : m_kind(kind) {}
  int32 GetKind() const override { return m_kind; }
  ISearchResultSet* GetResultSet() override { return this; }
  void AsyncSearchAround(const vec2i&, ISearchListener* l, tq7Api::IString*) override { Finish(l); }
  void AsyncSearchText(const tq7ApiImpl::TStringImpl&, ISearchListener* l, int32) override { Finish(l); }
  int32 Count() const override { return int32(results.size()); }
  const CJSRLandmark* GetAt(int32 i) override { return i >= 0 && i < Count() ? &results[size_t(i)] : nullptr; }
  void CopyAt(int32 i, CJSRLandmark* out, uint32) override {
    if (i >= 0 && i < Count()) out->CopyFrom(results[size_t(i)]);
  }
  // A result of the class at the place.
  void Add(const char* name, uint8 cls, double lat, double lon) {
    results.emplace_back();
    tq7PWString w;
    w.AssignUTF8(name);
    results.back().SetName(w.GetString());
    results.back().resultClass = cls;
    results.back().SetPosition(lat, lon);
  }

  std::vector<CJSRLandmark> results;

 private:
  void Finish(ISearchListener* l) {
    if (l) l->OnSearchFinished(m_kind);
  }
  int32 m_kind;
};

struct SearchArea : ISearchAreaOwner {
  int32 x0 = -18000000, y0 = -9000000, x1 = 18000000, y1 = 9000000;
  bool IsInArea(int32 x, int32 y) const override { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};

}  // namespace wayline_test
