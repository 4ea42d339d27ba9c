// The services manager's costs, each beside what a user would run instead:
// - BM_ProductStartAndRelease / BM_DirectEngineStart: the engine started
//   through CreateServicesManager and released, against the engine and the
//   command server made directly over the same root (the manager's share);
// - BM_TextFilterNarrowing / BM_PlainPrefixFilter: the Andorra extract's
//   street names narrowed letter by letter ("avinguda meritxell") by the
//   interface's text filter, against a plain word-prefix filter over
//   std::u16string with the same folding table;
// - BM_ListOfCoordinates / BM_VectorOfCoordinates: 100,000 coordinates
//   added to, read from and removed (from the back) from the interface's
//   list, against std::vector<std::unique_ptr<>> of the same records;
// - BM_ServicesListLookups / BM_MutexMapLookups: eight address lookups on
//   each of four threads at once, the services list against a std::map
//   behind a mutex.
// One run (this build): the product start and release 83.3 ms wall, 5.09 ms
// CPU, against 3.02 ms wall, 1.01 ms CPU for the direct start (27.6 wall,
// 5.0 CPU: the manager's start also starts and shuts down the platform and
// its worker threads); the filter 0.040 ms against 0.108 ms (0.37) over the
// extract's 205 street names; the list 9.95 ms CPU against 4.74 ms (2.1:
// each element comes from the engine memory manager, which counts it); the
// lookups 1103 ns against 415 ns (2.7: the platform's reader/writer lock
// takes its own mutex twice per lookup, and each answer is a shared
// reference).
// Build and run:
//   cmake --build <build> --target wayline_apiimpl_bench && <build>/wayline/tests/support/apiimpl_tests/wayline_apiimpl_bench
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "Engine/ApiImpl/LandmarkValues.h"
#include "Engine/ApiImpl/ServicesList.h"
#include "Engine/ApiImpl/TextFilter.h"
#include "Engine/TQ7CommonUi/TQ7EnhancedList.h"
#include "Platform/Periphery/ApiList.h"
#include "OsmRoads.h"
#include "Platform/StrOps.h"
#include "product_root.h"

namespace {

class StartHost : public wayline_test::ProductHost {
 public:
  void TestBody() override {}
  void Start() {
    SetUp();
    apiimpl_test::FillProductRoot(phone);
    apiimpl_test::FillProductRoot(card);
  }
  void Finish() { TearDown(); }
  using ProductHost::Release;
  using ProductHost::StartProduct;
};

void BM_ProductStartAndRelease(benchmark::State& state) {
  StartHost h;
  h.Start();
  for (auto _ : state) {
    if (h.StartProduct() != 0) state.SkipWithError("start failed");
    h.Release();
  }
  h.Finish();
}
BENCHMARK(BM_ProductStartAndRelease)->Unit(benchmark::kMillisecond)->Iterations(10);

class DirectHost : public wayline_test::ServiceHost {
 public:
  void TestBody() override {}
  void Start() { SetUp(); }
  void Finish() { TearDown(); }
  using ServiceHost::DestroyEngine;
  using ServiceHost::MakeEngine;
};

void BM_DirectEngineStart(benchmark::State& state) {
  DirectHost h;
  h.Start();
  for (auto _ : state) {
    if (!h.MakeEngine()) state.SkipWithError("start failed");
    h.DestroyEngine();
  }
  h.Finish();
}
BENCHMARK(BM_DirectEngineStart)->Unit(benchmark::kMillisecond)->Iterations(10);

const std::vector<std::u16string>& StreetNames() {
  static const std::vector<std::u16string> names = [] {
    const osmroads::Network net = osmroads::Read(std::string(WAYLINE_OSM_DATA) + "/andorra.osm.pbf");
    std::set<std::string> unique;
    for (const osmroads::Way& w : net.ways)
      if (!w.name.empty()) unique.insert(w.name);
    std::vector<std::u16string> out;
    for (const std::string& n : unique) {
      tq7PWString wide(n.c_str());
      out.emplace_back(wide.GetString());
    }
    return out;
  }();
  return names;
}

// A list row as the text filter sees it: one text.
using Item = tq7Api::StringFilterableItemAdapter;

const std::u16string kTyped = u"avinguda meritxell";

void BM_TextFilterNarrowing(benchmark::State& state) {
  if (!tq7Platform::IsInitialized()) tq7Platform::Init(0);
  std::vector<tq7ApiImpl::TStringImpl> texts;
  for (const std::u16string& n : StreetNames()) texts.emplace_back(n);
  std::vector<Item> items(texts.size());
  for (size_t k = 0; k < texts.size(); ++k) items[k].Set(&texts[k]);
  size_t kept = 0;
  for (auto _ : state) {
    std::vector<const Item*> shown;
    for (const Item& i : items) shown.push_back(&i);
    tq7ApiImpl::TTextFilterImpl filter;
    for (size_t n = 1; n <= kTyped.size(); ++n) {
      filter.SetText(tq7ApiImpl::TStringImpl(kTyped.substr(0, n)));
      std::vector<const Item*> next;
      for (const Item* i : shown)
        if (filter.Matches(*i)) next.push_back(i);
      shown.swap(next);
    }
    kept = shown.size();
  }
  state.counters["names"] = double(items.size());
  state.counters["kept"] = double(kept);
}
BENCHMARK(BM_TextFilterNarrowing)->Unit(benchmark::kMillisecond);

// Words split at the same separators, compared through the same folding.
std::vector<std::u16string> Split(const std::u16string& s) {
  std::vector<std::u16string> words;
  std::u16string w;
  for (char16_t c : s) {
    if (tq7ApiImpl::TextCharClass(c) & 3) {
      if (!w.empty()) words.push_back(w), w.clear();
    } else {
      w += char16_t(TQ7FoldSearchChar(c));
    }
  }
  if (!w.empty()) words.push_back(w);
  return words;
}

void BM_PlainPrefixFilter(benchmark::State& state) {
  if (!tq7Platform::IsInitialized()) tq7Platform::Init(0);
  const std::vector<std::u16string>& names = StreetNames();
  size_t kept = 0;
  for (auto _ : state) {
    std::vector<const std::u16string*> shown;
    for (const std::u16string& n : names) shown.push_back(&n);
    for (size_t n = 1; n <= kTyped.size(); ++n) {
      const std::vector<std::u16string> filter = Split(kTyped.substr(0, n));
      std::vector<const std::u16string*> next;
      for (const std::u16string* s : shown) {
        const std::vector<std::u16string> words = Split(*s);
        bool all = true;
        for (const std::u16string& f : filter) {
          bool found = false;
          for (const std::u16string& w : words) found = found || w.compare(0, f.size(), f) == 0;
          all = all && found;
        }
        if (all) next.push_back(s);
      }
      shown.swap(next);
    }
    kept = shown.size();
  }
  state.counters["kept"] = double(kept);
}
BENCHMARK(BM_PlainPrefixFilter)->Unit(benchmark::kMillisecond);

// 100,000 coordinates added, read back and removed from the back.
constexpr int kCoordinates = 100000;

void BM_ListOfCoordinates(benchmark::State& state) {
  if (!tq7Platform::IsInitialized()) tq7Platform::Init(0);
  double sum = 0;
  for (auto _ : state) {
    tq7ApiImpl::CListImpl<tq7Api::ICoordinates, tq7ApiImpl::TCoordinates> list;
    for (int i = 0; i < kCoordinates; ++i) list.Add(tq7ApiImpl::TCoordinates(i * 1e-4, 1.5, 0));
    for (int i = 0; i < kCoordinates; ++i) sum += list.GetAt(i)->GetLatitude();
    for (int i = kCoordinates; i-- > 0;) list.Remove(i);
  }
  benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_ListOfCoordinates)->Unit(benchmark::kMillisecond);

void BM_VectorOfCoordinates(benchmark::State& state) {
  double sum = 0;
  for (auto _ : state) {
    std::vector<std::unique_ptr<tq7ApiImpl::TCoordinates>> list;
    for (int i = 0; i < kCoordinates; ++i) list.emplace_back(new tq7ApiImpl::TCoordinates(i * 1e-4, 1.5, 0));
    for (int i = 0; i < kCoordinates; ++i) sum += list[size_t(i)]->GetLatitude();
    for (int i = kCoordinates; i-- > 0;) list.erase(list.begin() + i);
  }
  benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_VectorOfCoordinates)->Unit(benchmark::kMillisecond);

// Address lookups of four threads at once: the services list (shared lock)
// against a std::map behind a mutex.
ServicesListService* LoadedList() {
  static ServicesListService::TOfflineOwner owner;
  static ServicesListService* list = [] {
    if (!tq7Platform::IsInitialized()) tq7Platform::Init(0);
    ServicesListService* l = new ServicesListService(&owner, nullptr, "http://directory.invalid");
    std::string reply;
    for (uint32 id = 1; id <= 8; ++id) {
      const std::string a = "http://s" + std::to_string(id) + ".test\thttp://t" + std::to_string(id) + ".test";
      reply += std::string("\x03\x08") + char(id) + "\x12" + char(a.size()) + a + "\x04";
    }
    l->HeaderRecieved(HttpEngineHeader());
    l->DataReceived(reply.data(), uint32(reply.size()));
    l->HttRequestCompleted(0);
    return l;
  }();
  return list;
}

void BM_ServicesListLookups(benchmark::State& state) {
  ServicesListService* list = LoadedList();
  size_t found = 0;
  for (auto _ : state)
    for (uint32 id = 1; id <= 8; ++id) found += list->GetServiceUrl(id, false, nullptr) ? 1 : 0;
  benchmark::DoNotOptimize(found);
}
BENCHMARK(BM_ServicesListLookups)->Threads(4)->UseRealTime();

void BM_MutexMapLookups(benchmark::State& state) {
  static std::mutex lock;
  static const std::map<uint32, std::shared_ptr<const std::string>> addresses = [] {
    std::map<uint32, std::shared_ptr<const std::string>> m;
    for (uint32 id = 1; id <= 8; ++id) m[id] = std::make_shared<const std::string>("http://s" + std::to_string(id));
    return m;
  }();
  size_t found = 0;
  for (auto _ : state)
    for (uint32 id = 1; id <= 8; ++id) {
      std::lock_guard<std::mutex> g(lock);
      auto it = addresses.find(id);
      std::shared_ptr<const std::string> url = it == addresses.end() ? nullptr : it->second;
      found += url ? 1 : 0;
    }
  benchmark::DoNotOptimize(found);
}
BENCHMARK(BM_MutexMapLookups)->Threads(4)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
