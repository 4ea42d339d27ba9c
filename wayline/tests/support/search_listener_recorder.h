// The screen's search listener: what the common UI search reports, in order,
// as text ("started 0", "city 0", "error -3 <message>"), the error codes
// apart and the count of ends (each finished search kind and each error).
#pragma once
#include <string>
#include <vector>

#include "Engine/TQ7CommonUi/ITQ7CommonUiSearch.h"
#include "Platform/Periphery/ApiString.h"

namespace wayline_test {

class SearchListenerRecorder : public tq7Api::ITQ7CommonUISearchListener {
 public:
  void OnSearchStarted(bool) override { Add("started", 0, nullptr); }
  void OnSearchProgress(int) override {}
  void OnFreeTextSearchFinished(int c, const tq7Api::IString* t) override { End("freetext", c, t); }
  void OnCountrySearchFinished(int c, const tq7Api::IString* t) override { End("country", c, t); }
  void OnStateSearchFinished(int c, const tq7Api::IString* t) override { End("state", c, t); }
  void OnCitySearchFinished(int c, const tq7Api::IString* t) override { End("city", c, t); }
  void OnStreetSearchFinished(int c, const tq7Api::IString* t) override { End("street", c, t); }
  void OnHouseNumberSearchFinished(int c, const tq7Api::IString* t) override { End("housenumber", c, t); }
  void OnCrossingSearchFinished(int c, const tq7Api::IString* t) override { End("crossing", c, t); }
  void OnAddressSearchFinished(int c, const tq7Api::IString* t) override { End("address", c, t); }
  void OnPostalCodesSearchFinished(int c, const tq7Api::IString* t) override { End("postalcodes", c, t); }
  void OnReverseGeocodeSearchFinished(int c, const tq7Api::IString* t) override { End("reverse", c, t); }
  void OnSearchError(int c, const tq7Api::IString* t) override {
    errors.push_back(c);
    End("error", c, t);
  }

  // The reports of that name ("city", "error", ...).
  int Count(const std::string& name) const {
    int n = 0;
    for (const std::string& c : calls) n += c.rfind(name + " ", 0) == 0;
    return n;
  }

  std::vector<std::string> calls;
  std::vector<int> errors;
  int ends = 0;

 private:
  void End(const std::string& name, int code, const tq7Api::IString* text) {
    ++ends;
    Add(name, code, text);
  }
  void Add(const std::string& name, int code, const tq7Api::IString* text) {
    calls.push_back(name + " " + std::to_string(code) +
                    (text ? " " + std::string(tq7PAString(text->GetBuffer(), text->GetLength()).GetString()) : ""));
  }
};

}  // namespace wayline_test
