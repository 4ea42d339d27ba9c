// A tiles reply of 2,000 records (a third of them compressed) parsed by the
// downloader's session as it arrives in 1,460-byte blocks (one TCP segment
// each, the parsed prefix cut off after every block) against the same reply
// arriving in one block; and the session's reused raw inflate against
// zlib's inflateInit2(-15) / inflate / inflateEnd per record.
//   <build>/wayline/Src/Engine/MapOverlay/Traffic/tests/wayline_traffic_downloader_bench
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "Engine/MapOverlay/Traffic/TrafficDownloader.h"
#include "Platform/Internet/HttpEngines/HttpEngineHeader.h"
#include "Platform/TQ7Platform.h"
#include "support/traffic_download_listener.h"
#include "support/traffic_writer.h"

namespace {

// The reply is built on the first call and kept for the whole run. Both benchmarks fetch it before
// their timed loop, so building it is never measured.
const std::string& Reply() {
  static const std::string reply = [] {
    tq7Platform::Init(0);
    std::vector<traffic_test::TileRecord> records;
    for (uint32 i = 0; i < 2000; ++i) {
      std::string payload(60 + i % 200, char('a' + i % 26));
      const bool compressed = i % 3 == 0;
      // Keys rise by 3 (1000, 1003, 1006), so each is distinct. Record 30 is compressed and holds
      // 90 times 'e', and 45 is passed as its events length.
      records.push_back({1000 + i * 3, uint8(compressed ? 0x15 : 0x0F), payload, uint32(payload.size() / 2)});
    }
    return traffic_test::TilesReply(300, records);
  }();
  return reply;
}

// Feeds a session by hand, without a connection. block must not be 0, or the loop over the reply
// would never advance.
void Parse(benchmark::State& state, uint32 block) {
  const std::string& reply = Reply();
  CTrafficDownloader downloader(nullptr, nullptr);
  HttpEngineHeader header(tq7PAString("HTTP/1.1 200 OK\r\n\r\n"));
  for (auto _ : state) {
    // A new session for each iteration keeps parser state from carrying over, so its construction
    // is part of the measured time.
    CTrafficDownloader::TSession session(&downloader);
    wayline_test::CountingTrafficListener l;
    session.BeginReply(&l, 1);
    session.HeaderRecieved(header);
    // The last block takes what is left: 3,000 bytes at a block of 1,460 go in as 1,460, 1,460 and
    // 80.
    for (size_t at = 0; at < reply.size(); at += block)
      session.DataReceived(reply.data() + at, uint32(std::min<size_t>(block, reply.size() - at)));
    if (l.records != 2000) state.SkipWithError("records lost");
    benchmark::DoNotOptimize(l.bytes);
  }
}
void BM_ReplyIn1460ByteBlocks(benchmark::State& state) { Parse(state, 1460); }
void BM_ReplyInOneBlock(benchmark::State& state) { Parse(state, uint32(Reply().size())); }
BENCHMARK(BM_ReplyIn1460ByteBlocks);
BENCHMARK(BM_ReplyInOneBlock);

// 700 compressed payloads of 60 to 260 bytes.
const std::vector<std::pair<std::string, std::string>>& Payloads() {
  static const std::vector<std::pair<std::string, std::string>> p = [] {
    std::vector<std::pair<std::string, std::string>> out;
    for (uint32 i = 0; i < 700; ++i) {
      std::string plain(60 + i % 200, char('a' + i % 26));
      out.push_back({plain, traffic_test::RawDeflate(plain)});
    }
    return out;
  }();
  return p;
}

void BM_ReusedRawInflate(benchmark::State& state) {
  tq7Platform::Init(0);
  tq7PZStream z = nullptr;
  // The longest plain payload is 259 bytes, so each record fits the buffer in one call.
  std::vector<uint8> out(512);
  for (auto _ : state) {
    for (const auto& p : Payloads()) {
      // Begin runs before each payload on the same stream, while End runs only once, after the
      // loop.
      ZLibStreamBegin(z, false);
      uint32 in = uint32(p.second.size()), n = uint32(out.size());
      ZLibStreamInflate(z, p.second.data(), in, out.data(), n);
      benchmark::DoNotOptimize(n);
    }
  }
  ZLibStreamEnd(z);
}
void BM_InflatePerRecord(benchmark::State& state) {
  std::vector<uint8> out(512);
  for (auto _ : state) {
    for (const auto& p : Payloads()) {
      z_stream z{};
      // Negative window bits select raw deflate, without zlib header or checksum. The zeroed
      // z_stream selects zlib's default allocator.
      inflateInit2(&z, -15);
      z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(p.second.data()));
      z.avail_in = uInt(p.second.size());
      z.next_out = out.data();
      z.avail_out = uInt(out.size());
      inflate(&z, Z_FINISH);
      // Frees what inflateInit2 allocated for this record. That pair of calls is the cost this
      // benchmark adds over the reused stream.
      inflateEnd(&z);
      benchmark::DoNotOptimize(z.total_out);
    }
  }
}
BENCHMARK(BM_ReusedRawInflate);
BENCHMARK(BM_InflatePerRecord);

}  // namespace
BENCHMARK_MAIN();
