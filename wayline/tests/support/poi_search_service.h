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

// The owner of the helper: the search centre in Andorra la Vella, category
// group g as categories 100g + 1 and 100g + 2, and the map details' answer
// for a country (Andorra when it has one); what the helper asks recorded.
class ScriptedPoiSearchOwner : public tq7CommonUi::IPOISearchOwner {
 public:
  void FillSearchPreferences(tq7Api::ISearchPreferences&) override { ++fills; }
  void GetSearchCentre(tq7Api::ICoordinates& c) override { c.Set(42.5063, 1.5218, 0); }
  bool IsOnlineSearch() override { return online; }
  int32 CancelOwnSearch(tq7Api::IProgressListener* l) override {
    ownCancels.push_back(l);
    return 0;
  }
  void SelectPoiCategories(tq7Api::ISearchPreferences&, bool whole, const std::vector<int32>& ids) override {
    std::string s = whole ? "whole" : "";
    for (int32 id : ids) s += (s.empty() ? "" : " ") + std::to_string(id);
    selections.push_back(s);
  }
  std::vector<int32> GetCategoryGroup(int32 group) override { return {group * 100 + 1, group * 100 + 2}; }
  int32 GetCountryName(tq7Api::IString& out, const tq7Api::IString& iso) override {
    isoAsked.push_back(Utf8(iso));
    if (countryAnswer == 0) out.Assign(TStringImpl("Andorra"));
    return countryAnswer;
  }
  std::vector<std::string> isoAsked;
  int32 countryAnswer = 0;
  bool online = false;
  int fills = 0;
  std::vector<tq7Api::IProgressListener*> ownCancels;
  std::vector<std::string> selections;
};

}  // namespace wayline_test
