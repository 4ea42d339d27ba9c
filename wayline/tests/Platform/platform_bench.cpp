// Benchmarks of the platform spine. Build and run:
//   cmake --build <build> --target wayline_platform_bench && <build>/wayline/Src/Platform/tests/wayline_platform_bench
#include <benchmark/benchmark.h>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <iconv.h>

#include <atomic>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <unordered_map>
#include <vector>

#include "Platform/DString.h"
#include "Platform/Logger.h"
#include "Platform/StrOps.h"
#include "Platform/ThreadsPool.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Platform.h"
#include "Platform/Timers.h"
#include "Platform/stl/shash_map.h"
#include "Platform/stl/vector.h"
#include "support/fake_host.h"
#include "support/level_log.h"

namespace {

struct PlatformScope {
  PlatformScope() { tq7Platform::Init(0); }
  ~PlatformScope() { tq7Platform::Shutdown(0); }
  tq7PMemMgr* Manager() const { return tq7Platform::Get() ? tq7Platform::Get()->GetMemMgr() : nullptr; }
};

// The pair below does the same work on each side: one block of the same
// size sequence (16, then size * 7 + 13 within 0..1023) taken and given back
// at once, by every thread.
//
// The manager: malloc of the size plus its prefix, the size written in front,
// one atomic add to the one bytes-in-use count shared by every thread and
// the two high-water marks raised from the total that add returns (each a
// read, and a compare-and-swap only when the mark is below); on release one
// atomic subtract from the same count and free. The timed calls reach the
// platform's own heap functions (this program links no stand-in of them).
void BM_MemMgrAllocFree(benchmark::State& state) {
  // Every thread waits until the platform (and its manager) exists, so that
  // all of them use the one manager the engine uses.
  static PlatformScope* scope = new PlatformScope();
  tq7PMemMgr* mm = tq7PMemMgr::Get();
  if (mm != scope->Manager()) state.SkipWithError("not the platform's manager");
  uint32 size = 16;
  for (auto _ : state) {
    void* p = mm->Alloc(size);
    benchmark::DoNotOptimize(p);
    mm->Free(p);
    size = (size * 7 + 13) & 1023;
  }
}
BENCHMARK(BM_MemMgrAllocFree)->Threads(1)->Threads(8);

// The peer: malloc and free of the same sizes and nothing else; its
// per-thread caches share nothing between threads.
void BM_MallocFree(benchmark::State& state) {
  size_t size = 16;
  for (auto _ : state) {
    void* p = std::malloc(size);
    benchmark::DoNotOptimize(p);
    std::free(p);
    size = (size * 7 + 13) & 1023;
  }
}
BENCHMARK(BM_MallocFree)->Threads(1)->Threads(8);

// The peer with the manager's bookkeeping written out by hand beside it: the
// same malloc and free, one shared count added to after the allocation and
// subtracted from before the release, and one high-water mark raised from
// the added total. What the manager costs beyond this is its own; up to this
// is what an exact shared count of the bytes in use costs any allocator.
std::atomic<uint32> g_sharedBytes{0};
std::atomic<uint32> g_sharedPeak{0};

void BM_MallocFreeSharedCount(benchmark::State& state) {
  uint32 size = 16;
  for (auto _ : state) {
    void* p = std::malloc(size);
    benchmark::DoNotOptimize(p);
    uint32 total = g_sharedBytes.fetch_add(size, std::memory_order_relaxed) + size;
    uint32 seen = g_sharedPeak.load(std::memory_order_relaxed);
    while (seen < total && !g_sharedPeak.compare_exchange_weak(seen, total, std::memory_order_relaxed)) {
    }
    g_sharedBytes.fetch_sub(size, std::memory_order_relaxed);
    std::free(p);
    size = (size * 7 + 13) & 1023;
  }
}
BENCHMARK(BM_MallocFreeSharedCount)->Threads(1)->Threads(8);

// About 4 MB of mixed text: ASCII, Latin, Cyrillic, CJK and emoji.
const std::u16string& MixedText() {
  static std::u16string text = [] {
    std::u16string piece = u"Hauptstra\u00DFe 12, M\u00FCnchen \u2014 \u041C\u043E\u0441\u043A\u0432\u0430 "
                           u"\u6771\u4EAC\u90FD \xD83D\xDE97 route ";
    std::u16string t;
    while (t.size() < 2 * 1024 * 1024) t += piece;
    return t;
  }();
  return text;
}

void BM_WideToUTF8(benchmark::State& state) {
  const std::u16string& text = MixedText();
  std::vector<char> out(text.size() * 3 + 1);
  for (auto _ : state) {
    int32 n = TQ7WideToUTF8(text.data(), int32(text.size()), out.data(), int32(out.size() - 1));
    benchmark::DoNotOptimize(n);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size() * 2));
}
BENCHMARK(BM_WideToUTF8);

void BM_UTF8ToWide(benchmark::State& state) {
  const std::u16string& text = MixedText();
  std::vector<char> utf8(text.size() * 3 + 1);
  int32 bytes = TQ7WideToUTF8(text.data(), int32(text.size()), utf8.data(), int32(utf8.size() - 1));
  std::vector<wchar> out(size_t(bytes) + 1);
  for (auto _ : state) {
    int32 n = TQ7UTF8ToWide(utf8.data(), bytes, out.data(), bytes);
    benchmark::DoNotOptimize(n);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
}
BENCHMARK(BM_UTF8ToWide);

void IconvLoop(benchmark::State& state, const char* to, const char* from, char* in, size_t inBytes,
               size_t outBytes) {
  iconv_t cd = iconv_open(to, from);
  std::vector<char> out(outBytes);
  for (auto _ : state) {
    char* src = in;
    size_t srcLeft = inBytes;
    char* dst = out.data();
    size_t dstLeft = out.size();
    iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    benchmark::DoNotOptimize(dst);
  }
  iconv_close(cd);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(inBytes));
}

void BM_IconvWideToUTF8(benchmark::State& state) {
  std::u16string text = MixedText();
  IconvLoop(state, "UTF-8", "UTF-16LE", reinterpret_cast<char*>(text.data()), text.size() * 2, text.size() * 3);
}
BENCHMARK(BM_IconvWideToUTF8);

void BM_IconvUTF8ToWide(benchmark::State& state) {
  const std::u16string& text = MixedText();
  std::vector<char> utf8(text.size() * 3 + 1);
  int32 bytes = TQ7WideToUTF8(text.data(), int32(text.size()), utf8.data(), int32(utf8.size() - 1));
  IconvLoop(state, "UTF-16LE", "UTF-8", utf8.data(), size_t(bytes), size_t(bytes) * 2 + 2);
}
BENCHMARK(BM_IconvUTF8ToWide);

void BM_Tq7VectorPushBack(benchmark::State& state) {
  PlatformScope scope;
  for (auto _ : state) {
    tq7std::vector<uint32> v;
    for (uint32 i = 0; i < 10000; ++i) v.push_back(i);
    benchmark::DoNotOptimize(v.data());
  }
}
BENCHMARK(BM_Tq7VectorPushBack);

void BM_StdVectorPushBack(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<uint32> v;
    for (uint32 i = 0; i < 10000; ++i) v.push_back(i);
    benchmark::DoNotOptimize(v.data());
  }
}
BENCHMARK(BM_StdVectorPushBack);

void BM_ShashMapInsertFind(benchmark::State& state) {
  PlatformScope scope;
  for (auto _ : state) {
    tq7std_ex::shash_map<uint32, uint32> m(15013);
    for (uint32 i = 0; i < 10000; ++i) m.insert(i * 2654435761u, i);
    uint32 sum = 0;
    for (uint32 i = 0; i < 10000; ++i) sum += *m.lookup(i * 2654435761u);
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_ShashMapInsertFind);

void BM_UnorderedMapInsertFind(benchmark::State& state) {
  for (auto _ : state) {
    std::unordered_map<uint32, uint32> m;
    m.reserve(15013);
    for (uint32 i = 0; i < 10000; ++i) m.emplace(i * 2654435761u, i);
    uint32 sum = 0;
    for (uint32 i = 0; i < 10000; ++i) sum += m.find(i * 2654435761u)->second;
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_UnorderedMapInsertFind);

struct Work {
  uint32 n = 0;
  void Run() { ++n; }
};

void BM_TimerTick1000(benchmark::State& state) {
  PlatformScope scope;
  wayline_test::FakeHost host;
  tq7Platform::SetExternalFunctions(&host);
  Work work;
  std::vector<tq7PEmulTimer*> timers;
  for (int i = 0; i < 1000; ++i) {
    tq7PEmulTimer* t = new tq7PEmulTimer();
    t->SetCallback(tq7std::procedure<void>(&work, &Work::Run));
    t->Start(i % 10 == 0 ? 0 : 60000, 0, 0);  // a tenth fire on every tick
    timers.push_back(t);
  }
  for (auto _ : state) host.Tick();
  for (tq7PEmulTimer* t : timers) delete t;
  tq7Platform::SetExternalFunctions(nullptr);
  benchmark::DoNotOptimize(work.n);
}
BENCHMARK(BM_TimerTick1000);

void BM_WideFormatter(benchmark::State& state) {
  wchar buf[128];
  for (auto _ : state) {
    int32 n = TQ7SNPrintfW(buf, 128, u"%d %s %.2f", 123456, u"Hauptstrasse", 3.14159);
    benchmark::DoNotOptimize(n);
  }
}
BENCHMARK(BM_WideFormatter);

void BM_Swprintf(benchmark::State& state) {
  wchar_t buf[128];
  for (auto _ : state) {
    int n = std::swprintf(buf, 128, L"%d %ls %.2f", 123456, L"Hauptstrasse", 3.14159);
    benchmark::DoNotOptimize(n);
  }
}
BENCHMARK(BM_Swprintf);

void BM_Snprintf(benchmark::State& state) {
  char buf[128];
  for (auto _ : state) {
    int n = std::snprintf(buf, 128, "%d %s %.2f", 123456, "Hauptstrasse", 3.14159);
    benchmark::DoNotOptimize(n);
  }
}
BENCHMARK(BM_Snprintf);

void BM_SuppressedLogRecord(benchmark::State& state) {
  PlatformScope scope;
  tq7Platform::Get()->GetLogger()->SetHook(new wayline_test::LevelLog(7));
  for (auto _ : state) {
    int32 r = tq7PLogRecord::Begin(TQ7_LOG_INFO, "f", __FILE__, __LINE__, "E").Write("value %d %s", 42, "text");
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_SuppressedLogRecord);

struct Counter {
  std::atomic<uint32> n{0};
  void Bump() { ++n; }
};

void BM_PoolEmptyJobs(benchmark::State& state) {
  PlatformScope scope;
  tq7PThreadsPool* pool = tq7Platform::Get()->GetThreadsPool();
  Counter c;
  tq7std::procedure<void> job(&c, &Counter::Bump);
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) pool->Enqueue(job);
    pool->Wait(&c);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * 1000);
}
BENCHMARK(BM_PoolEmptyJobs);

void BM_PoolRoundTrip(benchmark::State& state) {
  PlatformScope scope;
  tq7PThreadsPool* pool = tq7Platform::Get()->GetThreadsPool();
  Counter c;
  tq7std::procedure<void> job(&c, &Counter::Bump);
  for (auto _ : state) {
    pool->Enqueue(job);
    pool->Wait(&c);
  }
}
BENCHMARK(BM_PoolRoundTrip);

// The bare baseline of a round trip: one std::thread worker woken through a
// condition variable, the poster waiting for the job's completion.
void BM_BareThreadRoundTrip(benchmark::State& state) {
  std::mutex m;
  std::condition_variable wake, done;
  bool pending = false, quit = false;
  uint64_t finished = 0;
  std::atomic<uint32> n{0};
  std::thread worker([&] {
    std::unique_lock<std::mutex> lock(m);
    for (;;) {
      wake.wait(lock, [&] { return pending || quit; });
      if (quit) return;
      pending = false;
      lock.unlock();
      ++n;
      lock.lock();
      ++finished;
      done.notify_one();
    }
  });
  uint64_t sent = 0;
  for (auto _ : state) {
    std::unique_lock<std::mutex> lock(m);
    pending = true;
    ++sent;
    wake.notify_one();
    done.wait(lock, [&] { return finished == sent; });
  }
  {
    std::lock_guard<std::mutex> lock(m);
    quit = true;
  }
  wake.notify_one();
  worker.join();
}
BENCHMARK(BM_BareThreadRoundTrip);

}  // namespace

BENCHMARK_MAIN();
