// The world map's city search model: a result set and the request's
// answers (whole word, radius, covered and current countries) a test sets;
// country c is named "C<c>".
#pragma once
#include <string>
#include <vector>

#include "Engine/MapRes/WorldMap/WwmReader.h"
#include "Platform/DString.h"

namespace wayline_test {

struct CitySearchModel : CTQ7WwmReader::ISearchModel {
  std::vector<CTQ7WwmReader::TSearchItem> results;
  bool wholeWord = false;
  int32 radius = 0;
  std::vector<uint32> covered, current;
  std::vector<CTQ7WwmReader::TSearchItem>* GetResults() override { return &results; }
  bool WholeWord() override { return wholeWord; }
  int32 GetRadius() override { return radius; }
  bool SkipCoveredCountry(uint32 c) override { return std::count(covered.begin(), covered.end(), c) != 0; }
  bool IsCurrentMapCountry(uint32 c) override { return std::count(current.begin(), current.end(), c) != 0; }
  void GetCountryName(uint32 c, tq7PWString& name) override { name.AssignUTF8(("C" + std::to_string(c)).c_str()); }
  std::vector<std::string> Texts() const {
    std::vector<std::string> out;
    for (const auto& r : results) out.push_back(tq7PAString(r.text.GetString()).GetString());
    return out;
  }
};

}  // namespace wayline_test
