// Structure decoding against libprotobuf, and requests per second through
// the connection pool against a plain libcurl loop on the same server. The
// request benchmarks' CPU column is this process's CPU time per request, all
// its threads together (the server is a process of its own).
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <google/protobuf/unknown_field_set.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "Platform/Internet/HTTPConnectionPool.h"
#include "Platform/Internet/StructureDecoder.h"
#include "Platform/Internet/StructureEncoder.h"
#include "Platform/Streams/PlatformRegistries.h"
#include "Platform/TQ7Platform.h"
#include "Platform/ThreadSync.h"
#include "bench_reply.pb.h"
#include "support/http_completion_waiter.h"
#include "test_server.h"

namespace {

struct Place {
  uint32 id = 0;
  LengthDelimitedString name;
  LengthDelimitedVector<uint16> codes;
};

// The field numbers 1, 2 and 3 must match those MakeReply writes, or the decoder would not fill
// the members.
void BindPlace(AbstractStructureDecoder* d, Place& p) {
  d->BindVarInt(1, &p.id);
  d->BindBytes(2, &p.name);
  d->BindPacked<uint16>(3, &p.codes);
}

struct Reply {
  tq7std::deque<Place> places;
  void BindFields(AbstractStructureDecoder& d) {
    // Field 2 repeats once per place; the callback binds the members of the element being read.
    d.BindStructArray(2, &places, tq7std::function<void, AbstractStructureDecoder*, Place&>(&BindPlace));
  }
};

// Declared first in each benchmark so that it is destroyed last, after the pool, server and curl
// handles that live inside it. The destructor undoes the constructor's steps in reverse.
struct Platform {
  Platform() {
    tq7Platform::Init(0);
    tq7PRegistries::Init();
    curl_global_init(CURL_GLOBAL_ALL);
  }
  ~Platform() {
    curl_global_cleanup();
    tq7PRegistries::Shutdown();
    tq7Platform::Shutdown(0);
  }
};

// Builds one framed message with places occurrences of field 2. The field encoders are made once
// and reused for each element; place.Close() ends one element, e.Close() the whole message.
std::string MakeReply(int places) {
  StructureOutputStream out;
  StructureEncoder e(&out);
  e.Begin();
  StructureEncoder place(&e, 2);
  BaseEncoder* id = place.AddVarIntField<unsigned int>(1);
  LengthDelimitedEncoder* name = place.AddLengthDelimitedField(2);
  LengthDelimitedEncoder* codes = place.AddLengthDelimitedField(3);
  const uint16 values[] = {1, 200, 3000, 40000};
  for (int i = 0; i < places; ++i) {
    std::string n = "a place name number " + std::to_string(i);
    // Multiplying spreads the ids over short and long varints: place 0 has id 0 (one byte), place
    // 1 has 7919 (two), place 59999 has 475132081 (five). The product still fits in 32 bits.
    id->Write(unsigned(i) * 7919u);
    EncodeBytes(*place.GetCursor(), name->GetKey(), n.data(), uint32(n.size()));
    EncodePackedUInt16(*place.GetCursor(), codes->GetKey(), values, 4);
    place.Close();
  }
  e.Close();
  return std::string(reinterpret_cast<const char*>(out.GetData()), out.GetDataLength());
}

void BM_StructureDecoder(benchmark::State& state) {
  Platform platform;
  std::string bytes = MakeReply(60000);
  for (auto _ : state) {
    // A fresh reply and decoder per iteration, so places starts empty; building and freeing them
    // is part of the measured time.
    Reply reply;
    StructureDecoder<Reply> d(&reply);
    const uint8* p = reinterpret_cast<const uint8*>(bytes.data());
    const uint8* end = p + bytes.size();
    while (p < end) {
      // Blocks of at most 4096 bytes make the decoder carry its state from call to call. The next
      // block starts at in.pos, where decoding stopped, not at a fixed step.
      TDecodeInput in{p, p + std::min<size_t>(4096, size_t(end - p))};
      d.Decode(in);
      p = in.pos;
    }
    benchmark::DoNotOptimize(reply.places.size());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_StructureDecoder)->Unit(benchmark::kMillisecond);

void BM_ProtobufUnknownFields(benchmark::State& state) {
  Platform platform;
  std::string bytes = MakeReply(60000);
  // Drops the frame's first and last byte, as protobuf expects bare fields: a message of 10 bytes
  // leaves the 8 from offset 1.
  std::string inner = bytes.substr(1, bytes.size() - 2);
  for (auto _ : state) {
    google::protobuf::UnknownFieldSet set;
    bool ok = set.ParseFromArray(inner.data(), int(inner.size()));
    benchmark::DoNotOptimize(ok);
    // Parse the nested messages too, as the structure decoder does.
    int n = 0;
    for (int i = 0; i < set.field_count(); ++i) {
      google::protobuf::UnknownFieldSet nested;
      // Valid for each top-level field because MakeReply writes only field 2 there, which is
      // length-delimited. An unknown field set keeps such a field as raw bytes, hence the second
      // parse.
      const std::string& d = set.field(i).length_delimited();
      n += nested.ParseFromArray(d.data(), int(d.size())) ? 1 : 0;
    }
    benchmark::DoNotOptimize(n);
  }
  // Counts the framed size, as the structure decoder's benchmark does, so the byte rates compare
  // directly.
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_ProtobufUnknownFields)->Unit(benchmark::kMillisecond);

// Here the schema is known at compile time, so one parse call fills the nested places too and no
// second pass is needed.
void BM_ProtobufGenerated(benchmark::State& state) {
  Platform platform;
  std::string bytes = MakeReply(60000);
  std::string inner = bytes.substr(1, bytes.size() - 2);
  for (auto _ : state) {
    wayline_bench::Reply reply;
    bool ok = reply.ParseFromArray(inner.data(), int(inner.size()));
    benchmark::DoNotOptimize(ok);
    benchmark::DoNotOptimize(reply.places_size());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_ProtobufGenerated)->Unit(benchmark::kMillisecond);

using Waiter = wayline_test::HttpCompletionWaiter;

void BM_PoolRequests(benchmark::State& state) {
  Platform platform;
  TestServer server;
  HTTPConnectionPool pool(5);
  pool.SetLimits(5, 2, 20);
  tq7PAString url(server.Url("/bytes?n=100").c_str());
  Waiter w;
  for (auto _ : state) {
    // Owner 0 needs no RegisterOwner call. Only one request is in flight at a time, since the loop
    // waits for its end before making the next, so this measures latency and not parallel
    // throughput.
    pool.Request(url, tq7PStreamPtr(), &w, 0, 1, false, nullptr, 0, 0, nullptr);
    w.Wait();
  }
  state.SetItemsProcessed(int64_t(state.iterations()));
}
// Wall-clock time decides the iteration count and the item rate, because the calling thread mostly
// sleeps in Wait; process CPU time also takes in the engine's threads.
BENCHMARK(BM_PoolRequests)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime()->UseRealTime();

// libcurl aborts a transfer when the callback returns anything but the number of bytes it was
// given; without a callback it would write the body to stdout.
size_t Discard(char*, size_t size, size_t count, void*) { return size * count; }

void BM_CurlLoop(benchmark::State& state) {
  Platform platform;
  TestServer server;
  std::string url = server.Url("/bytes?n=100");
  // One handle serves the whole loop, so libcurl can keep its connection open between requests
  // instead of connecting each time.
  CURL* c = curl_easy_init();
  for (auto _ : state) {
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &Discard);
    curl_easy_perform(c);
  }
  curl_easy_cleanup(c);
  state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_CurlLoop)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime()->UseRealTime();

// The same libcurl loop with each request handed to a worker thread through
// a semaphore and its end handed back through a condition variable: the two
// thread crossings a pooled request makes by design, with nothing else of
// the pool or the engine. BM_PoolRequests against this is the cost of the
// engine's own work per request.
void BM_CurlLoopOnWorker(benchmark::State& state) {
  Platform platform;
  TestServer server;
  std::string url = server.Url("/bytes?n=100");
  tq7PSemaphore wake;
  std::atomic<bool> stop{false};
  Waiter w;
  std::thread worker([&] {
    // The handle is made, used and freed on the worker alone, as an easy handle must not be used
    // by two threads at once.
    CURL* c = curl_easy_init();
    for (;;) {
      wake.Wait();
      // Checked after the wake-up, so a stop is noticed only when a post follows it.
      if (stop.load()) break;
      curl_easy_setopt(c, CURLOPT_URL, url.c_str());
      curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &Discard);
      curl_easy_perform(c);
      w.HttRequestCompleted(0);
    }
    curl_easy_cleanup(c);
  });
  for (auto _ : state) {
    wake.Post();
    w.Wait();
  }
  // The flag is set before the post; the other way round the worker could wake, miss it, and run
  // one more request. The join must come before the locals go, because the worker's lambda holds
  // them by reference.
  stop.store(true);
  wake.Post();
  worker.join();
  state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_CurlLoopOnWorker)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime()->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
