// A common-UI host that keeps the last-known-position text the position
// service saves and hands it back when asked, counting both.
#pragma once
#include <CommonUiApi.h>
#include <string>
#include "Platform/DString.h"

namespace wayline_test {

class PositionTextHost : public tq7Api::ITQ7CommonUIListener {
 public:
  void GetLastKnownPosition(tq7Api::IString& out) override {
    ++reads;
    out.AssignUtf8(stored.c_str(), int(stored.size()));
  }
  void SetLastKnownPosition(const tq7Api::IString& text) override {
    saved = std::string(tq7PAString(text.GetBuffer() ? text.GetBuffer() : u"").GetString());
    ++saves;
  }
  std::string stored, saved;
  int reads = 0, saves = 0;
};

}  // namespace wayline_test
