// A tiles reply of about 1 MB decoded by the engine's reply decoder in 1 KB
// chunks (each marker handed to a counting sink) against libprotobuf's
// ParseFromArray of the same bytes into the generated message.
#include <benchmark/benchmark.h>

#include <string>

#include "Engine/Utils/OverlayReplies.h"
#include "Platform/TQ7Platform.h"
#include "overlay_replies.pb.h"
#include "support/named_items_counter.h"

namespace {

// Scopes the platform to one benchmark run. BM_TilesReplyDecoder holds one; the protobuf run does
// without.
struct Platform {
  Platform() { tq7Platform::Init(0); }
  ~Platform() { tq7Platform::Shutdown(0); }
};

// The fields of a tiles reply with markers in a few countries, about 1 MB.
const std::string& Fields() {
  // Built on the first call and kept, so both benchmarks read identical bytes. Each fetches them
  // before its timed loop, which keeps building and serialising out of the measurement.
  static const std::string fields = [] {
    ov::TilesResponse reply;
    reply.set_tileid(12);
    reply.set_initversion(3);
    reply.set_lifetimeseconds(600);
    for (int c = 0; c < 4; ++c) {
      ov::CountrySection* section = reply.add_countrysection();
      section->set_iso("DEU");
      ov::CountryItems* items = section->add_items();
      for (int i = 0; i < 2800; ++i) {
        ov::Item* item = items->add_item();
        // Unique across countries, since i stays below 100000: c = 3, i = 2799 gives 302799.
        item->set_id(uint64_t(c) * 100000 + uint64_t(i));
        item->set_latitude(5234567 + i);
        item->set_longitude(1338000 - i);
        item->set_iconsource(0);
        item->set_iconid(uint32_t(i % 40));
        item->set_name("Marker number " + std::to_string(i) + " of the benchmark overlay");
        item->set_previewurl("http://preview.example/?id=" + std::to_string(i));
        item->add_values(1.5);
        item->add_values(2.25);
        item->set_width(24);
        item->set_height(24);
        ov::Translation* t = item->add_translations();
        t->set_language("deu");
        t->set_text("Markierung " + std::to_string(i));
      }
    }
    std::string out;
    reply.SerializeToString(&out);
    return out;
  }();
  return fields;
}

using CountingSink = wayline_test::NamedItemsCounter;

void BM_TilesReplyDecoder(benchmark::State& state) {
  Platform platform;
  // The decoder needs the 03 ... 04 frame to complete a reply; ParseFromArray takes the bare
  // fields.
  const std::string body = "\x03" + Fields() + "\x04";
  uint64 items = 0;
  for (auto _ : state) {
    CountingSink sink;
    TOverlayTilesResponse reply(&sink);
    StructureDecoder<TOverlayTilesResponse> decoder(&reply);
    const uint8* p = reinterpret_cast<const uint8*>(body.data());
    const uint8* end = p + body.size();
    while (p < end) {
      // The last piece is whatever remains, so the end pointer never passes the body: 1500 bytes
      // go in as 1024 and 476.
      TDecodeInput in{p, p + (end - p < 1024 ? end - p : 1024)};
      decoder.Decode(in);
      // The next piece starts where the decoder stopped, so bytes it left unread are offered
      // again. The error check below ends the loop for a body that can no longer progress.
      p = in.pos;
      if (decoder.HasError()) break;
    }
    items += sink.items;
    benchmark::DoNotOptimize(reply.completed);
  }
  // Average per iteration: 4 countries x 2800 items = 11200 when every marker reaches the sink. A
  // lower figure means the timing covers an incomplete decode.
  state.counters["markers"] = double(items) / double(state.iterations());
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(body.size()));
}
BENCHMARK(BM_TilesReplyDecoder)->Unit(benchmark::kMillisecond);

void BM_TilesReplyProtobuf(benchmark::State& state) {
  const std::string& fields = Fields();
  for (auto _ : state) {
    // A fresh message each time, so the timing includes allocating and freeing all its items, as
    // the decoder's loop includes making its sink and reply.
    ov::TilesResponse reply;
    bool ok = reply.ParseFromArray(fields.data(), int(fields.size()));
    benchmark::DoNotOptimize(ok);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(fields.size()));
}
BENCHMARK(BM_TilesReplyProtobuf)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
