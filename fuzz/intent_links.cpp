// The links other applications hand the engine: the input read as a link;
// its key=value pairs taken (case kept and lowered), the place of a place
// action built from them, each value URL-decoded both ways, and the value
// read as coordinates in both readings. A decoded value without escapes or
// plus signs is the value itself.
#include <string>

#include "Engine/TQ7CommonUi/mvc/IntentsUriController.h"
#include "Platform/Text/RegExp.h"
#include "wayline_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::WaylinePlatform();
  tq7PRegExp::InitLibrary();
  // (Text ends at a NUL: links hold none.)
  for (size_t i = 0; i < size; ++i)
    if (data[i] == 0) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  const tq7PAString uri(text.c_str());
  typedef mvc::IntentsUriControllerImpl C;
  for (bool keepCase : {true, false}) {
    const auto pairs = C::pairsOf(uri, keepCase);
    const mvc::UriPlace place = C::placeFromParameters(pairs);
    (void)place;
    for (const auto& p : pairs) {
      double lat = 0, lon = 0;
      mvc::UriParameter::parseCoordinates(p.second, lat, lon);
      const tq7PWString plain = C::urlDecode(p.second, false);
      const std::string v(p.second.GetString());
      if (v.find('%') == std::string::npos && v.find('+') == std::string::npos && plain.GetLength() > 0) {
        const tq7PWString spaced = C::urlDecode(p.second, true);
        if (spaced.GetLength() != plain.GetLength()) __builtin_trap();
      }
    }
  }
  double lat = 0, lon = 0;
  mvc::UriParameter::parseCoordinates(uri, lat, lon);
  tq7PWString wide;
  wide.AssignUTF8(text.c_str());
  mvc::UriParameter::scanLongitude(wide);
  C::urlDecode(uri, true);
  return 0;
}
