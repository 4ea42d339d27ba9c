// The parts of an online route request its owner gives: the preferences as
// an 11-bit mask (0x5A5 until one is read back into them, as the route
// preferences keep what they read) and the route state (the bytes a test
// gives, written as they are).
#pragma once
#include <string>
#include <utility>

#include "Engine/Utils/HTTPOffboardCalculateRoute.h"
#include "SearchSys/inc/Common/RoutePreferences.h"
#include "Platform/Streams/Stream.h"

namespace wayline_test {

class FixedRoutePreferences : public IOffboardPreferenceSerialization {
 public:
  bool Serialize(uint8& bitCount, uint64& out) override {
    bitCount = 11;
    out = mask;
    return true;
  }
  bool Deserialize(uint64 in) override {
    mask = in & 0x7FF;
    return true;
  }
  uint64 mask = 0x5A5;
};

class RouteStateBytes : public IOffboardRouteState {
 public:
  explicit RouteStateBytes(std::string bytes) : bytes(std::move(bytes)) {}
  bool WriteState(tq7PStream& out) override {
    return out.Write(bytes.data(), uint32(bytes.size())) == bytes.size();
  }
  std::string bytes;
};

}  // namespace wayline_test
