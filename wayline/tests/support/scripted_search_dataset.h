// A search dataset with the results and the algorithm's error and hint a
// test gives, finished at once, and an offline search object whose dataset
// is such a one.
#pragma once
#include <vector>

#include "Engine/JSR293/Geocoding/AtomicSearch.h"
#include "Engine/JSR293/Landmarks/JSRLandmark.h"
#include "SearchSys/inc/Location/SearchResults.h"
#include "Engine/ApiImpl/Search.h"

namespace wayline_test {

// A dataset with scripted results and status, finished at once.
class ScriptedDataset : public ISearchLocationDataset, public ISearchResultSet {
 public:
  int32 GetKind() const override { return kKindVirtualStore; }
  ISearchResultSet* GetResultSet() override { return this; }
  void AsyncSearchAround(const vec2i&, ISearchListener* l, tq7Api::IString*) override { l->OnSearchFinished(GetKind()); }
  void AsyncSearchText(const tq7ApiImpl::TStringImpl&, ISearchListener* l, int32) override {
    l->OnSearchFinished(GetKind());
  }
  int32 GetAlgError(int32* out) override { return *out = error; }
  int32 GetAlgHint(int32* out) override { return *out = hint; }
  int32 Count() const override { return int32(results.size()); }
  const CJSRLandmark* GetAt(int32 i) override { return &results[size_t(i)]; }
  void CopyAt(int32 i, CJSRLandmark* out, uint32) override { out->Assign(results[size_t(i)]); }
  std::vector<CJSRLandmark> results;
  int32 error = 0, hint = 19;
};

// An offline object whose datasets are the scripted one.
class ScriptedSearchObj : public CAtomicOfflineSearchObj {
 public:
  ScriptedSearchObj(CEngine* engine, IAtomicSearchObjContainer* container, ScriptedDataset* d)
      : CAtomicOfflineSearchObj(engine, container, 1), dataset(d) {}
  bool AttachDatasets() override {
    m_pSearch->AddSearchable(dataset);
    return true;
  }
  ScriptedDataset* dataset;
};

}  // namespace wayline_test
