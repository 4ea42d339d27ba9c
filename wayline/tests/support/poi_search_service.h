// The POI search service of the engine as the helper's tests script it
// (the system has none): it records each request, and a test fills its
// results and completes it.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "Engine/JSR293/Geocoding/AdminArea.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiPOISearch.h"
#include "Platform/Periphery/ApiString.h"
#include "support/fake_clock.h"

namespace wayline_test {

using tq7CommonUi::CPOISearch;
using tq7ApiImpl::TStringImpl;

inline std::string Utf8(const tq7Api::IString& s) {
  return std::string(tq7PAString(s.GetBuffer(), s.GetLength()).GetString());
}

class ScriptedService : public tq7CommonUi::IPOISearchService {
 public:
  struct Request {
    int32 scenario;
    std::string filter;
    int32 parents;
    uint64 at;
    tq7Api::IProgressListener* listener;
    tq7CommonUi::TAdminAreaList** areas;
  };
  int32 Search(tq7CommonUi::TLandmarkList**, tq7CommonUi::TAdminAreaList** areas,
               tq7CommonUi::TAdminAreaList* parents, tq7Api::IProgressListener* listener, const tq7Api::IString& filter,
               tq7Api::ISearchPreferences*, int32 scenario, bool) override {
    requests.push_back({scenario, Utf8(filter), parents ? parents->Count() : -1, wayline_test::FakeClock::Read(),
                        listener, areas});
    return answer;
  }
  int32 Cancel(tq7Api::IProgressListener* listener) override {
    cancels.push_back(listener);
    return 0;
  }
  void MakeList(tq7CommonUi::TAdminAreaList** out) override { *out = new tq7ApiImpl::TAdminAreaList(); }
  // Fills the request's area list with the names (name, level-2 name).
  void Answer(size_t i, const std::vector<std::pair<const char*, const char*>>& names, int reason) {
    Request& r = requests.at(i);
    if (!*r.areas) *r.areas = new tq7ApiImpl::TAdminAreaList();
    for (const auto& n : names) {
      tq7Api::IAdminArea* a = (*r.areas)->AddNew();
      a->SetName(TStringImpl(n.first));
      a->SetText(CPOISearch::kLevel2NameText, TStringImpl(n.second));
    }
    r.listener->NotifyComplete(reason, nullptr);
  }
  std::vector<Request> requests;
  std::vector<tq7Api::IProgressListener*> cancels;
  int32 answer = 0;
};

}  // namespace wayline_test
