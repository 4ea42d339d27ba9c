// A legend icon's draw context that keeps the calls the icon makes on it
// ("save", "pen <style> <width> <colour>", "brush <style> <colour>",
// "rect <x0> <y0> <x1> <y1>"; colours as eight hex digits).
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "Engine/Managers/Layer.h"

namespace wayline_test {

class IconCanvasCalls : public CIconCanvas {
 public:
  void SaveState() override { calls.push_back("save"); }
  void SetPen(int32 style, int32 width, uint32 colour) override {
    calls.push_back("pen " + std::to_string(style) + " " + std::to_string(width) + " " + Hex(colour));
  }
  void SetBrush(int32 style, uint32 colour) override {
    calls.push_back("brush " + std::to_string(style) + " " + Hex(colour));
  }
  void Rectangle(int32 x0, int32 y0, int32 x1, int32 y1) override {
    calls.push_back("rect " + std::to_string(x0) + " " + std::to_string(y0) + " " + std::to_string(x1) + " " +
                    std::to_string(y1));
  }
  static std::string Hex(uint32 v) {
    char b[16];
    std::snprintf(b, sizeof b, "%08X", v);
    return b;
  }
  std::vector<std::string> calls;
};

}  // namespace wayline_test
