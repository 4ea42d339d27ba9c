// The landmark list view's cost beside plain sorts over the same data: a
// 10,000-landmark view sorted by name, then by distance from a point
// (BM_ViewSortNameThenDistance), against std::sort of the same 16-bit
// indices with the same comparators (BM_StdSortNameThenDistance); a filter
// narrowed from "e" to "en" (BM_ViewNarrow: only the items "e" left are
// tested again) against the full re-filter "en" after no text
// (BM_ViewRefilter). The ratios are the view's time over the reference's.
// One run (a loaded machine): 159 ms for the view's two sorts against 110 ms
// for std::sort (1.4: the view's composite order asks each key both ways);
// narrowing 342 us against 1,360 us for the full re-filter (0.25).
// Build and run (with -DBUILD_BENCHMARKS=ON):
//   cmake --build <build> --target wayline_commonui_landmark_list_bench &&
//   <build>/wayline/tests/support/commonui_tests/wayline_commonui_landmark_list_bench
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "Engine/JSR293/Landmarks/LandmarkStore.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiLandmarkList.h"

namespace {

const int kCount = 10000;

tq7ApiImpl::CLandmarkListImpl* MakeList() {
  static const char16_t* names[] = {u"Encamp", u"Canillo", u"Ordino", u"La Massana", u"Sant Julia",
                                    u"Escaldes", u"Andorra la Vella", u"Soldeu", u"Arinsal", u"Pal"};
  std::mt19937 rng(5);
  auto* list = new tq7ApiImpl::CLandmarkListImpl();
  for (int i = 0; i < kCount; ++i) {
    CJSRLandmark* l = new CJSRLandmark();
    l->SetName(names[rng() % 10]);
    l->SetPosition(42.43 + double(rng() % 20000) / 100000.0, 1.40 + double(rng() % 20000) / 100000.0);
    l->SetTimeValue(1700000000000000ll + int64(i) * 1000);
    list->Adopt(l);
  }
  return list;
}

tq7ApiImpl::CLandmarkListImpl& Shared() {
  static tq7ApiImpl::CLandmarkListImpl* list = MakeList();
  return *list;
}

const tq7ApiImpl::TCoordinates kReference(42.5063, 1.5218);

void BM_ViewSortNameThenDistance(benchmark::State& state) {
  for (auto _ : state) {
    tq7CommonUi::TCommonUiLandmarkView view;
    view.SetSource(&Shared());
    view.Sort(tq7Api::TLandmarkSortKeys(1, 0, 0, nullptr), true);
    view.Sort(tq7Api::TLandmarkSortKeys(3, 1, 0, &kReference), true);
    benchmark::DoNotOptimize(view.GetAt(0));
    view.DetachSource();
  }
}
BENCHMARK(BM_ViewSortNameThenDistance)->Unit(benchmark::kMillisecond);

void BM_StdSortNameThenDistance(benchmark::State& state) {
  tq7ApiImpl::CLandmarkListImpl& list = Shared();
  for (auto _ : state) {
    std::vector<uint16> entries(kCount);
    for (int i = 0; i < kCount; ++i) entries[size_t(i)] = uint16(i);
    auto at = [&list](uint16 e) -> const tq7Api::ILandmark& { return *list.GetAt(int(e)); };
    std::sort(entries.begin(), entries.end(), [&](uint16 a, uint16 b) {
      return tq7Api::TLandmarkSortMethod::CompareByName(kReference, at(a), at(b));
    });
    std::sort(entries.begin(), entries.end(), [&](uint16 a, uint16 b) {
      const tq7Api::ILandmark &x = at(a), &y = at(b);
      if (tq7Api::TLandmarkSortMethod::CompareByDistance(kReference, x, y)) return true;
      if (tq7Api::TLandmarkSortMethod::CompareByDistance(kReference, y, x)) return false;
      return tq7Api::TLandmarkSortMethod::CompareByName(kReference, x, y);
    });
    benchmark::DoNotOptimize(entries.data());
  }
}
BENCHMARK(BM_StdSortNameThenDistance)->Unit(benchmark::kMillisecond);

int32 Apply(tq7CommonUi::TCommonUiLandmarkView& view, const char16_t* text) {
  tq7ApiImpl::TTextFilterImpl f;
  tq7ApiImpl::TStringImpl s(text);
  f.SetText(s);
  tq7Api::TCommonUiLandmarkFilter criteria;
  criteria.filter = &f;
  return view.ApplyFilter(criteria);
}

void BM_ViewNarrow(benchmark::State& state) {
  tq7CommonUi::TCommonUiLandmarkView view;
  view.SetSource(&Shared());
  for (auto _ : state) {
    state.PauseTiming();
    Apply(view, u"");
    Apply(view, u"e");
    state.ResumeTiming();
    Apply(view, u"en");
    benchmark::DoNotOptimize(view.Count());
  }
  view.DetachSource();
}
BENCHMARK(BM_ViewNarrow)->Unit(benchmark::kMicrosecond);

void BM_ViewRefilter(benchmark::State& state) {
  tq7CommonUi::TCommonUiLandmarkView view;
  view.SetSource(&Shared());
  for (auto _ : state) {
    state.PauseTiming();
    Apply(view, u"");
    state.ResumeTiming();
    Apply(view, u"en");
    benchmark::DoNotOptimize(view.Count());
  }
  view.DetachSource();
}
BENCHMARK(BM_ViewRefilter)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
