// Marker icons a test draws with: one (id 1) that writes 0xABCDEF01 into the
// first pixel (or fails with -4 when told to), and one (id 21) that fills the
// whole 32-bit target with kColour, counts its draws and refuses other
// formats with -4.
#pragma once
#include <cstdint>
#include <cstring>

#include <MarkerApi.h>

namespace wayline_test {

class FirstPixelMarkerIcon : public tq7Api::IMarkerIcon {
 public:
  uint16_t GetIconId() const override { return 1; }
  int Draw(tq7Api::IBitmap& target) override {
    if (fails) return -4;
    static_cast<uint32*>(target.GetBits())[0] = 0xABCDEF01u;
    return 0;
  }
  bool fails = false;
};

class SolidMarkerIcon : public tq7Api::IMarkerIcon {
 public:
  uint16_t GetIconId() const override { return 21; }
  int Draw(tq7Api::IBitmap& target) override {
    ++draws;
    if (target.GetFormat() != 2) return -4;
    auto* bits = static_cast<uint8*>(target.GetBits());
    for (int32 y = 0; y < target.GetHeight(); ++y)
      for (int32 x = 0; x < target.GetWidth(); ++x)
        std::memcpy(bits + y * target.GetRowLength() + x * 4, &kColour, 4);
    return 0;
  }
  static constexpr uint32 kColour = 0xFF2060A0u;
  int draws = 0;
};

}  // namespace wayline_test
