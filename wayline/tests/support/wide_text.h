// Engine wide texts to and from test literals.
#pragma once
#include <string>

#include "Platform/DString.h"

namespace test_text {

inline std::u16string Str(const tq7PWString& s) { return std::u16string(s.GetString()); }

inline tq7PWString W(const char16_t* s) {
  tq7PWString w;
  w.Assign(s);
  return w;
}

}  // namespace test_text
