// The common UI's settings text ("name=value" lines): read from the fuzzed
// bytes (up to the first zero), every stored name read back as each type;
// what reads as a number is written again and must read back the same.
#include <cmath>
#include <string>

#include "Engine/Graphics/NavInstructions/NavInstructionsServices.h"
#include "wayline_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  text = text.c_str();
  CTQ7CommonUiSettings settings;
  settings.LoadIni(text.c_str());
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    at = end + 1;
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string name = line.substr(0, eq);
    while (!name.empty() && (name[0] == ' ' || name[0] == '\t' || name[0] == '\r')) name.erase(0, 1);
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t' || name.back() == '\r')) name.pop_back();
    if (name.empty() || !settings.Has(name.c_str())) continue;
    bool b = false;
    int32 i = 0;
    double d = 0;
    if (settings.GetBool(name.c_str(), b)) FUZZ_CHECK(settings.IsOn(name.c_str()) == b);
    if (settings.GetInt(name.c_str(), i)) {
      CTQ7CommonUiSettings again;
      again.SetInt("k", i);
      int32 back = 0;
      FUZZ_CHECK(again.GetInt("k", back) && back == i);
    }
    if (settings.GetDouble(name.c_str(), d) && std::isfinite(d)) {
      CTQ7CommonUiSettings again;
      again.SetDouble("k", d);
      double back = 0;
      FUZZ_CHECK(again.GetDouble("k", back) && back == d);
    }
  }
  return 0;
}
