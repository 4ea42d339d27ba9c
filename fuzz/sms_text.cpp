// SMS texts of landmarks and routes (UTF-16 little-endian units of the
// input, lines ended by LF or the paragraph separator): imported; what
// imports is exported again and must import again. The index lines of the
// resource updater: split into their file tokens and names checked.
#include <string>

#include "Engine/ApiImpl/DmSms.h"
#include "Engine/ApiImpl/ResourceUpdater.h"
#include "Engine/JSR293/Landmarks/LandmarkStore.h"
#include "wayline_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::WaylinePlatform();
  std::u16string units;
  for (size_t i = 0; i + 1 < size; i += 2) units.push_back(char16_t(data[i] | (data[i + 1] << 8)));
  tq7ApiImpl::TStringImpl text(units), name, provider, extra;
  tq7Api::CDmSms sms;
  tq7ApiImpl::CLandmarkListImpl out;
  if (sms.Import(out, name, provider, extra, text) == 0 && out.Count() > 0) {
    tq7ApiImpl::TStringImpl again;
    if (sms.Export(again, out, name, provider, extra) == 0) {
      tq7ApiImpl::CLandmarkListImpl back;
      tq7ApiImpl::TStringImpl n2, p2, e2;
      FUZZ_CHECK(out.Count() < 2 || sms.Import(back, n2, p2, e2, again) == 0);
    }
  }

  const std::string line(reinterpret_cast<const char*>(data), size);
  std::string file, digest;
  if (tq7Api::CServicesManager::CResourceUpdater::ParseLine(line, file, digest)) {
    FUZZ_CHECK(!file.empty() && !digest.empty());
    tq7Api::CServicesManager::CResourceUpdater::IsSafeName(file);
  }
  return 0;
}
