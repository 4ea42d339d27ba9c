// The search service's two shortcuts against the plain ways:
// - BM_EnhancedListNarrowing: an enhanced list over 16,384 street places
//   narrowed by the texts "a", "av", "avi", "avin" in turn (only the shown
//   entries tested again, nothing copied) against BM_VectorCopyNarrowing,
//   which tests every place with the same text filter for each text and
//   copies the matching places into a std::vector;
// - BM_StreetKeystrokesFromTheLoadedList: the street level below Andorra la
//   Vella, loaded for "m", narrowed letter by letter ("me" ... "meritx") on
//   the engine started through the common UI over the written Andorra map,
//   each answered -35 from the loaded list, against
//   BM_StreetKeystrokesToTheEngine, which sends every keystroke to the
//   engine's guided search and waits for its end.
// The figures are the ratios of each pair. One run (a loaded machine, load
// 8): narrowing 6.6 ms against 64.5 ms for the copies (0.10); the five
// keystrokes from the loaded list 54 us against 54.8 ms of wall time (1.6 ms
// of this thread's time: the engine's requests run on its worker and the
// wait ticks the host timer) for the engine's answers (0.001 of the wall
// time, 0.03 of the thread time).
// Build and run (with -DBUILD_BENCHMARKS=ON):
//   cmake --build <build> --target wayline_commonui_search_bench &&
//   <build>/wayline/tests/support/commonui_tests/wayline_commonui_search_bench
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "ApiImpl/product_root.h"
#include "Engine/JSR293/Landmarks/JSRLandmark.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiSearch.h"
#include "Engine/TQ7CommonUi/TQ7EnhancedList.h"
#include "Platform/Periphery/ApiList.h"
#include "support/common_ui_host.h"
#include "support/search_controller_side.h"
#include "support/recording_progress.h"
#include "support/search_listener_recorder.h"

namespace {

using tq7CommonUi::CLandmarkFilter;
using tq7CommonUi::CTQ7CommonUiSearch;
typedef tq7ApiImpl::CListImpl<tq7Api::ILandmark, CJSRLandmark> Source;
typedef tq7Api::TEnhancedList<tq7Api::ILandmark, CLandmarkFilter, tq7Api::TLandmarkNoSortMethod> Streets;

const char* const kNarrowing[] = {"a", "av", "avi", "avin"};
const int kPlaces = 16384;

Source* MakeSource() {
  static const char* words[] = {"Avinguda", "Carrer", "Placa", "Cami", "Passeig", "Baixada", "Travessia", "Carretera"};
  static const char* names[] = {"Meritxell", "Major", "Sant Antoni", "Princep Benlloch", "Fiter i Rossell",
                                "Doctor Vilanova", "Consell de la Terra", "Santa Coloma", "Prat de la Creu"};
  std::mt19937 rng(7);
  Source* s = new Source();
  for (int i = 0; i < kPlaces; ++i) {
    CJSRLandmark l;
    const std::string name = std::string(words[rng() % 8]) + " " + names[rng() % 9] + " " + std::to_string(i);
    l.SetName(tq7ApiImpl::TStringImpl(name.c_str()));
    s->Add(l);
  }
  return s;
}

CLandmarkFilter Typed(const char* text) {
  CLandmarkFilter f(nullptr, 5);
  f.SetFilterText(tq7ApiImpl::TStringImpl(text));
  return f;
}

void BM_EnhancedListNarrowing(benchmark::State& state) {
  Streets list;
  list.SetSource(MakeSource());
  const CLandmarkFilter none = Typed("");
  for (auto _ : state) {
    list.SetFilter(none);
    for (const char* t : kNarrowing) list.SetFilter(Typed(t));
    benchmark::DoNotOptimize(list.Count());
  }
  list.Reset();
}
BENCHMARK(BM_EnhancedListNarrowing)->Unit(benchmark::kMillisecond);

void BM_VectorCopyNarrowing(benchmark::State& state) {
  std::unique_ptr<Source> source(MakeSource());
  for (auto _ : state) {
    std::vector<CJSRLandmark> shown;
    for (const char* t : kNarrowing) {
      CLandmarkFilter filter = Typed(t);
      shown.clear();
      for (int i = 0; i < source->Count(); ++i) {
        const tq7Api::ILandmark* l = source->GetAt(i);
        if (l && filter.Passes(*l)) {
          shown.emplace_back();
          shown.back().CopyFrom(*l);
        }
      }
    }
    benchmark::DoNotOptimize(shown.size());
  }
}
BENCHMARK(BM_VectorCopyNarrowing)->Unit(benchmark::kMillisecond);

// ---- the street level on the started engine ----

// What the search needs of the screen controller: Andorra as the country,
// no navigation.
struct Side : wayline_test::SearchControllerSide {
  Side() {
    country = u"AND";
    navigation = false;
  }
};

using Ends = wayline_test::SearchListenerRecorder;

// The engine started through the common UI as the tests start it (its
// set-up outside a running test).
class Host : public wayline_test::CommonUiHost {
 public:
  void TestBody() override {}
  bool Start() {
    SetUp();
    if (StartCommonUi() != 0 || !apiimpl_test::WriteAndorraMap(*Manager(), true)) return false;
    search.reset(new CTQ7CommonUiSearch(Manager(), &side));
    if (!search->Initialize()) return false;
    search->SetSearchListener(&ends);
    tq7ApiImpl::TStringImpl city("andorra l");
    if (!Run([&] { return search->SearchCity(&city); })) return false;
    for (int32 i = 0; i < search->GetCityCount(); ++i) {
      tq7ApiImpl::TStringImpl name;
      if (search->GetCityName(name, i) && name.Compare("Andorra la Vella") == 0) return search->SelectCity(i);
    }
    return false;
  }
  void Stop() {
    search.reset();
    CTQ7CommonUiSearch::ReleaseSharedSearchState();
    TearDown();
  }
  // Starts a level search and waits for its end (at once for -35).
  template <class F>
  bool Run(F start) {
    const int before = ends.ends;
    const int32 code = start();
    if (code == -35) return true;
    if (code != 0) return false;
    return TickFor([&] { return ends.ends > before; }, 1);
  }
  // The guided search of the engine for one text below the chosen town.
  bool EngineStreets(const char* text) {
    wayline_test::RecordingProgress wait;
    CJSRLandmark city;
    if (!search->GetSelectedCity(city)) return false;
    tq7Api::ISearchService* service = nullptr;
    if (Manager()->Produce(service) != 0 || !service) return false;
    tq7Api::IGuidedAddressSearch* guided = dynamic_cast<tq7Api::IGuidedAddressSearch*>(service);
    if (!guided) {
      Manager()->Release(service);
      return false;
    }
    tq7Api::ILandmarkList* results = nullptr;
    tq7ApiImpl::TStringImpl t(text);
    guided->GetPreferences().SetMaxResults(40);
    const bool ok = guided->Search(&results, &city, &t, tq7Api::IGuidedAddressSearch::eLevel8, &wait) == 0 &&
                    TickFor([&] { return !wait.codes.empty(); }, 1);
    if (results) results->Release();
    Manager()->Release(service);
    return ok;
  }
  Side side;
  Ends ends;
  std::unique_ptr<CTQ7CommonUiSearch> search;
};

Host* g_host = nullptr;
const char* const kKeystrokes[] = {"me", "mer", "meri", "merit", "meritx"};

void BM_StreetKeystrokesFromTheLoadedList(benchmark::State& state) {
  if (!g_host) {
    state.SkipWithError("the engine did not start");
    return;
  }
  CTQ7CommonUiSearch& s = *g_host->search;
  for (auto _ : state) {
    state.PauseTiming();
    tq7ApiImpl::TStringImpl first("m");
    const bool loaded = g_host->Run([&] { return s.SearchStreet(&first); }) && s.IsListComplete(CTQ7CommonUiSearch::kStreet);
    state.ResumeTiming();
    if (!loaded) {
      state.SkipWithError("the street list for \"m\" is not complete");
      return;
    }
    for (const char* k : kKeystrokes) {
      tq7ApiImpl::TStringImpl t(k);
      if (s.SearchStreet(&t) != -35) {
        state.SkipWithError("a keystroke went to the engine");
        return;
      }
    }
    benchmark::DoNotOptimize(s.GetStreetCount());
  }
}
BENCHMARK(BM_StreetKeystrokesFromTheLoadedList)->Unit(benchmark::kMicrosecond);

void BM_StreetKeystrokesToTheEngine(benchmark::State& state) {
  if (!g_host) {
    state.SkipWithError("the engine did not start");
    return;
  }
  for (auto _ : state)
    for (const char* k : kKeystrokes)
      if (!g_host->EngineStreets(k)) {
        state.SkipWithError("the engine's guided search failed");
        return;
      }
}
BENCHMARK(BM_StreetKeystrokesToTheEngine)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  benchmark::Initialize(&argc, argv);
  Host host;
  if (host.Start()) g_host = &host;
  benchmark::RunSpecifiedBenchmarks();
  g_host = nullptr;
  host.Stop();
  benchmark::Shutdown();
  return 0;
}
