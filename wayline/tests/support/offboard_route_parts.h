// The parts of an online route request its owner gives: the preferences
// (11 bits, 0x5A5; never read back) and the route state (the bytes a test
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
  bool Serialize(uint8& bitCount, uint64& mask) override {
    bitCount = 11;
    mask = 0x5A5;
    return true;
  }
  bool Deserialize(uint64) override { return false; }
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
