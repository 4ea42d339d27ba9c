// Decoding a large online route reply (thousands of path links and
// segments) in 4 KiB chunks straight into a route engine, against the
// protobuf classes of the test definitions parsing the same bytes whole.
#include <benchmark/benchmark.h>

#include <string>

#include "Platform/TQ7Platform.h"
#include "SearchSys/inc/Common/OffboardProcessing.h"
#include "online_replies.pb.h"

namespace {

// One route with 5000 links and, for every third index from 0 to 4998, a segment: 1667 of them.
// Link positions and sizes are sent as differences from the previous link, so the small signed
// values keep the varints short.
std::string LargeReply() {
  online_test::RouteReply reply;
  reply.set_status(1);
  online_test::Route* route = reply.add_routes();
  for (int i = 0; i < 5000; ++i) {
    online_test::PathLink* l = route->add_links();
    l->set_x0(i % 7 - 3);
    l->set_y0(i % 5 - 2);
    l->set_x1(3);
    l->set_y1(2);
    l->set_offset(i % 40);
    l->set_length(25 + i % 9);
    l->set_speed(50);
    if (i % 3 == 0) {
      online_test::Segment* s = route->add_segments();
      s->set_x(i % 11);
      s->set_y(-(i % 13));
      s->set_cumulated_dist(uint32(i * 30));
      s->set_name("Avinguda de Tarragona " + std::to_string(i));
      s->add_road_numbers()->set_text("CG-1");
    }
  }
  // The frame bytes are group start and group end keys of field 0. The explicit length of 1 takes
  // just the key byte from each literal.
  return std::string("\x03", 1) + reply.SerializeAsString() + std::string("\x04", 1);
}

void DecodeInChunks(benchmark::State& state) {
  // A function-local static, so the platform is initialised once even though the library may call
  // this function several times to settle the iteration count.
  static const bool ready = tq7Platform::Init(0) == 1;
  if (!ready) state.SkipWithError("no platform");
  const std::string bytes = LargeReply();
  for (auto _ : state) {
    // Creating, initialising and destroying the engine lie inside the timed loop, so their cost is
    // part of the figure.
    CRoutingEngine* e = CRoutingEngine::Create();
    e->Init(nullptr, nullptr, CRoutingEngine::kNoMap, nullptr, nullptr);
    for (size_t at = 0; at < bytes.size(); at += 4096)
      e->DecodeOnlineRouteResponse(reinterpret_cast<const uint8*>(bytes.data()) + at,
                                   uint32(std::min<size_t>(4096, bytes.size() - at)));
    // The null, zero-length call ends the reply; the link count is read only after it.
    e->DecodeOnlineRouteResponse(nullptr, 0);
    benchmark::DoNotOptimize(e->GetPathLinkSize());
    CRoutingEngine::Destroy(e);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(DecodeInChunks)->Unit(benchmark::kMillisecond);

void ProtobufParseWhole(benchmark::State& state) {
  const std::string bytes = LargeReply();
  // Field number 0 is invalid to protobuf, so both frame bytes are cut off before parsing.
  const std::string body = bytes.substr(1, bytes.size() - 2);
  for (auto _ : state) {
    online_test::RouteReply reply;
    reply.ParseFromString(body);
    benchmark::DoNotOptimize(reply.routes(0).links_size());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(body.size()));
}
BENCHMARK(ProtobufParseWhole)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
