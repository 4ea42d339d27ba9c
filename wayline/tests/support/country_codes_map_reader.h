// A map's location reader that knows only the countries: a country code
// is looked up in the country table (counted), the metadata value is what
// the test sets, and no sections are stored.
#pragma once
#include "Platform/LanguageCode.h"
#include "SearchSys/inc/Location/LocationEngine.h"

namespace wayline_test {

class CountryCodesMapReader : public ILocationMapReader, public IMultiFileLocations {
 public:
  int32 GetMetadataValue() override { return metadata; }
  IMultiFileLocations* GetMultiFileLocations() override { return this; }
  int32 GetCountryNumber(const tq7PWString& code) override {
    ++lookups;
    return ::CountryIndexFromIso3(tq7PAString(code).GetString());
  }
  const TSections& GetSections(int32) override { return none; }
  TSections none;
  int32 metadata = 0;
  int lookups = 0;
};

}  // namespace wayline_test
