// The shop's reply decoder against libprotobuf on the same 10,000 catalogue
// records, and a 50 MB content download through the downloader against
// `curl -o` of the same loopback address. Each benchmark runs once; compare
// the pairs as ratios.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <vector>

#include "Engine/Extras/ContentDownloader.h"
#include "Engine/Extras/ContentStoreReplies.h"
#include "Platform/Internet/DownloadManager.h"
#include "Platform/Startup/PlatformMembers.h"
#include "Platform/System.h"
#include "Platform/TQ7Platform.h"
#include "Platform/Timers.h"
#include "shop_records.pb.h"
#include "support/online_server.h"
#include "support/recording_progress.h"

namespace {

// Brings the platform and libcurl up for one benchmark and takes them down in reverse order.
// Declare it before anything that uses them, so that it is destroyed last.
struct Platform {
  Platform() {
    TQ7InstallPlatformMembers();
    tq7Platform::Init(0);
    curl_global_init(CURL_GLOBAL_ALL);
  }
  ~Platform() {
    curl_global_cleanup();
    tq7Platform::Shutdown(0);
  }
};

// 10,000 records of a catalogue (each framed 03 ... 04) and where each
// record's fields begin and end.
struct Catalogue {
  std::string bytes;
  std::vector<std::pair<size_t, size_t>> fields;
  Catalogue() {
    for (int i = 0; i < 10000; ++i) {
      shoptest::Item item;
      item.set_type(3);
      item.set_id(uint32_t(i));
      item.set_name("Map of region " + std::to_string(i));
      item.set_description("A detailed map of the region with its roads and places");
      item.set_version_major(2);
      item.set_version_minor(1);
      item.set_file_name("Region" + std::to_string(i) + ".cmap");
      item.set_size(uint64_t(i) * 1000 + 5000);
      item.mutable_price()->set_period(2592000);
      item.mutable_price()->set_amount(4.99);
      item.mutable_price()->set_text("EUR");
      item.add_country()->set_code("MCO");
      item.set_language("fra");
      shoptest::Param* p = item.add_param();
      p->set_key("gender");
      p->set_value("f");
      item.set_sort_number(uint32_t(i % 17));
      std::string inner = item.SerializeAsString();
      bytes += '\x03';
      // Taken after the 03 is appended, so the pair is the offset of the first field byte and the
      // length of the fields. If record 0 has n bytes of fields, its pair is (1, n) and record 1
      // starts at n + 3, past the closing 04 and the next 03.
      fields.push_back({bytes.size(), inner.size()});
      bytes += inner;
      bytes += '\x04';
    }
  }
};

void BM_ShopReplyDecoder(benchmark::State& state) {
  Platform platform;
  Catalogue c;
  for (auto _ : state) {
    // A new decoder for each pass, so no half-read record is carried over from the one before.
    ItemReplyDecoder decoder;
    int records = 0;
    // The stream is cut every 4096 bytes without regard to records, so the decoder has to keep a
    // partly read record between calls. Feed's results are summed and must come to 10,000.
    for (size_t at = 0; at < c.bytes.size(); at += 4096) {
      size_t n = std::min<size_t>(4096, c.bytes.size() - at);
      records += decoder.Feed(c.bytes.data() + at, uint32(n));
    }
    if (records != 10000) state.SkipWithError("records lost");
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * 10000);
}
BENCHMARK(BM_ShopReplyDecoder)->Unit(benchmark::kMillisecond)->Iterations(1);

// libprotobuf is handed each record's fields already cut out of the stream.
void BM_ProtobufRecords(benchmark::State& state) {
  // Built before the timed loop, so encoding the records does not count.
  Catalogue c;
  for (auto _ : state) {
    int records = 0;
    for (const auto& f : c.fields) {
      shoptest::Item item;
      // No search for the frame bytes is timed here, unlike in the shop decoder's run; keep that
      // in mind when reading the ratio.
      records += item.ParseFromArray(c.bytes.data() + f.first, int(f.second)) ? 1 : 0;
    }
    if (records != 10000) state.SkipWithError("records lost");
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * 10000);
}
BENCHMARK(BM_ProtobufRecords)->Unit(benchmark::kMillisecond)->Iterations(1);

// 50 * 1,048,576 = 52,428,800 bytes.
const size_t kDownloadSize = 50u << 20;

struct Server {
  Server() : dir(MakeDir()) {
    std::string body(kDownloadSize, '\0');
    // The first term alone would repeat every 256 bytes; the second moves the pattern on by one
    // every 2048 bytes. Byte 0 is 0, and byte 2048 is 1, because 2048 * 131 is a multiple of 256.
    for (size_t i = 0; i < body.size(); ++i) body[i] = char(i * 131 + (i >> 11));
    ok = server.Script("/tq7_content", "[" + wayline_test::OnlineServer::Reply(200, body) + "]");
  }
  ~Server() { std::system(("rm -rf '" + dir + "'").c_str()); }
  static std::string MakeDir() {
    char d[] = "/tmp/shopbenchXXXXXX";
    return mkdtemp(d) ? std::string(d) + "/" : std::string("/tmp/");
  }
  std::string Url() const { return server.Base() + "/tq7_content?type=3&id=12&major=2&minor=1"; }
  wayline_test::OnlineServer server;
  std::string dir;
  bool ok = false;
};

void BM_ContentDownloader(benchmark::State& state) {
  // Declared before the server and the listener so that the platform is still up while they are
  // destroyed.
  Platform platform;
  Server s;
  tq7PWString root(s.dir.c_str());
  tq7PSystem::Get()->SetPaths(root.GetString(), root.GetLength(), false, root.GetString(), root.GetLength(), false);
  tq7Platform::GetDownloadManager()->SetNetworkMode(tq7PDownloadManager::kModeUnrestricted);
  for (auto _ : state) {
    wayline_test::RecordingProgress listener;
    tq7Extras::TQ7Downloader d;
    d.Start(&listener, tq7PAString(s.Url().c_str()), root, tq7PWString("Big.cmap"), 0, tq7PWString("_part"));
    while (listener.codes.empty()) {
      // The download moves on and reports its end through the timer service, so this loop has to
      // drive it. The 200 microsecond sleep keeps the loop from spinning and is part of the
      // measured time.
      tq7Platform::GetTimerService()->OnTimer();
      usleep(200);
    }
    if (listener.codes.back() != 0) state.SkipWithError("download failed");
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kDownloadSize));
}
// Wall-clock time is used because the loop sleeps between ticks, and processor time would leave
// that waiting out.
BENCHMARK(BM_ContentDownloader)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_CurlOutput(benchmark::State& state) {
  Server s;
  for (auto _ : state) {
    // The time includes starting a shell and the curl process, not just the transfer. No Platform
    // is needed, as curl runs outside this process.
    int rc = std::system(("curl -s -o '" + s.dir + "curl.cmap' '" + s.Url() + "'").c_str());
    if (rc != 0) state.SkipWithError("curl failed");
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kDownloadSize));
}
// The work is done in a child process, whose processor time is not counted for this one, so only
// wall-clock time gives a usable rate.
BENCHMARK(BM_CurlOutput)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
