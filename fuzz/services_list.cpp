// The services directory's reply: fed to the services list in slices (the
// first byte gives the slice length), completed, then looked up for every
// service with and without a country, and failures reported.
#include <string>

#include "Engine/ApiImpl/ServicesList.h"
#include "wayline_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::WaylinePlatform();
  if (size == 0) return 0;
  const uint32 slice = data[0] ? data[0] : 1;
  ServicesListService::TOfflineOwner owner;
  ServicesListService list(&owner, nullptr, "http://directory.invalid");
  list.HeaderRecieved(HttpEngineHeader());
  for (size_t at = 1; at < size; at += slice) {
    const size_t n = size - at < slice ? size - at : slice;
    if (list.DataReceived(data + at, uint32(n)) != 0) break;
  }
  list.HttRequestCompleted(0);
  for (uint32 id = 0; id < 10; ++id) {
    for (const char* country : {static_cast<const char*>(nullptr), "DEU", "AND"}) {
      TServiceUrl url = list.GetServiceUrl(id, false, country);
      list.GetSecureServiceUrl(id, false, country);
      list.GetServiceUrlCount(id, country);
      if (url) {
        list.IsServiceUrlInCountry(id, url->c_str(), country);
        list.ReportUrlFailure(id, url->c_str(), ServicesListService::PackCountry(country));
      }
    }
  }
  return 0;
}
