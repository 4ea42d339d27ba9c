// The search screen's free-text search around Andorra la Vella, on its own
// (the search's list templates and the landmark stores' do not meet in one
// file).
#include "location_details_search.h"

#include "Engine/TQ7CommonUi/TQ7CommonUiSearch.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiSearchHost.h"
#include "Platform/DString.h"

namespace details_test {

bool FindSearchResult(tq7Api::IServicesManager* manager, const char* text, const char* name,
                      const std::function<bool(const std::function<bool()>&)>& tickUntil, CJSRLandmark& out) {
  tq7CommonUi::CControllerSearchHost host;
  tq7CommonUi::CTQ7CommonUiSearch search(manager, &host);
  if (!search.Initialize()) return false;
  struct Listener : tq7Api::ITQ7CommonUISearchListener {
    void OnSearchStarted(bool) override {}
    void OnSearchProgress(int) override {}
    void OnFreeTextSearchFinished(int, const tq7Api::IString*) override { done = true; }
    void OnCountrySearchFinished(int, const tq7Api::IString*) override {}
    void OnStateSearchFinished(int, const tq7Api::IString*) override {}
    void OnCitySearchFinished(int, const tq7Api::IString*) override {}
    void OnStreetSearchFinished(int, const tq7Api::IString*) override {}
    void OnHouseNumberSearchFinished(int, const tq7Api::IString*) override {}
    void OnCrossingSearchFinished(int, const tq7Api::IString*) override {}
    void OnAddressSearchFinished(int, const tq7Api::IString*) override {}
    void OnPostalCodesSearchFinished(int, const tq7Api::IString*) override {}
    void OnReverseGeocodeSearchFinished(int, const tq7Api::IString*) override {}
    void OnSearchError(int, const tq7Api::IString*) override { done = true; }
    bool done = false;
  } listener;
  search.SetSearchListener(&listener);
  CJSRLandmark around;
  around.SetPosition(42.5063, 1.5218);
  tq7ApiImpl::TStringImpl t(text);
  bool found = false;
  if (search.SearchAround(&t, &around) == 0 && tickUntil([&] { return listener.done; })) {
    for (int32 i = 0; i < search.GetAroundResultCount(0) && !found; ++i) {
      const tq7Api::IString& n = search.GetAroundResultEntry(0, i)->GetName();
      if (std::string(tq7PAString(n.GetBuffer(), n.GetLength()).GetString()) == name)
        found = search.GetAroundResult(out, 0, i);
    }
  }
  search.SetSearchListener(nullptr);
  return found;
}

}  // namespace details_test

namespace details_test {
void ReleaseSearchState() { tq7CommonUi::CTQ7CommonUiSearch::ReleaseSharedSearchState(); }
}  // namespace details_test
