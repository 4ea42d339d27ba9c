// The HTTP observer of an online route request as the offboard side feeds
// it: every piece of the reply goes to the routing engine's decoder as it
// arrives (noted as the transfer recorder notes it; the pieces counted and
// whether every one decoded), and the end of the reply ends the decoding.
#pragma once
#include "Internet/http_fixture.h"
#include "SearchSys/inc/Routing/PRRouting.h"

namespace wayline_test {

class RouteFeed : public testing_http::Recorder {
 public:
  explicit RouteFeed(CRoutingEngine* engine) : m_engine(engine) {}
  int DataReceived(const void* data, uint32 size) override {
    testing_http::Recorder::DataReceived(data, size);
    ++pieces;
    ok = m_engine->DecodeOnlineRouteResponse(static_cast<const uint8*>(data), size) && ok;
    return 0;
  }
  void HttRequestCompleted(int r) override {
    m_engine->DecodeOnlineRouteResponse(nullptr, 0);
    testing_http::Recorder::HttRequestCompleted(r);
  }
  bool ok = true;
  int pieces = 0;

 private:
  CRoutingEngine* m_engine;
};

}  // namespace wayline_test
