// A text of the engine's screens as the Java host's natives note it (UTF-8;
// empty for none).
#pragma once
#include <string>

#include "Platform/Periphery/ApiString.h"

namespace wayline_test {

inline std::string BridgeText(const tq7Api::IString* s) {
  tq7PAString a;
  a.AssignW(s && s->GetBuffer() ? s->GetBuffer() : u"");
  return a.GetString();
}

}  // namespace wayline_test
