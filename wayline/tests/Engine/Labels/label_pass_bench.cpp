// The shield candidate sort (insertion up to 256, merging above) against
// std::sort on the same candidates, and one label pass over 2,000 labels
// placed against the collision mask (reported per label).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "Engine/Managers/LabelMgr.h"
#include "Engine/Standins/Graphics.h"
#include "plain_label.h"

namespace {

tq7std::vector<TShieldCandidate> Candidates(int64 n) {
  std::mt19937 rng(11);
  std::uniform_int_distribution<int32> len(1, 5000);
  tq7std::vector<TShieldCandidate> c;
  for (int64 i = 0; i < n; ++i) c.push_back(TShieldCandidate{vec2i(int32(i), 0), vec2i(int32(i), 1), len(rng)});
  return c;
}

void BM_ShieldSort(benchmark::State& state) {
  const tq7std::vector<TShieldCandidate> base = Candidates(state.range(0));
  for (auto _ : state) {
    tq7std::vector<TShieldCandidate> c = base;
    TQ7SortShieldCandidates(c);
    benchmark::DoNotOptimize(c.data());
  }
}
BENCHMARK(BM_ShieldSort)->Arg(16)->Arg(256)->Arg(2048);

void BM_StdSortShields(benchmark::State& state) {
  const tq7std::vector<TShieldCandidate> base = Candidates(state.range(0));
  for (auto _ : state) {
    tq7std::vector<TShieldCandidate> c = base;
    std::sort(c.begin(), c.end(), [](const TShieldCandidate& a, const TShieldCandidate& b) { return a.length > b.length; });
    benchmark::DoNotOptimize(c.data());
  }
}
BENCHMARK(BM_StdSortShields)->Arg(16)->Arg(256)->Arg(2048);


// Country names as 60 x 16 boxes placed where the mask is free.
struct BoxDrawer : ILabelKindDrawer {
  bool DrawCountryName(CLabelMgr& m, TLabelItemBase& l) override {
    const recti r(l.m_WorldPos.x - 30, l.m_WorldPos.y - 8, l.m_WorldPos.x + 30, l.m_WorldPos.y + 8);
    if (m.GetMask().TestRect(r) != 0) return false;
    m.GetMask().MarkRect(r.left, r.top, r.right, r.bottom);
    m.GetMask().SetDirty();
    return true;
  }
};

void BM_LabelPass(benchmark::State& state) {
  CRendererStandin renderer(nullptr);
  CRendererStandin* pr = &renderer;
  CLabelMgr mgr(&pr);
  BoxDrawer drawer;
  mgr.SetKindDrawer(&drawer);
  mgr.SetScreenRect(recti(0, 0, 480, 800));
  std::mt19937 rng(2000);
  std::uniform_int_distribution<int32> x(0, 479), y(0, 799);
  for (int32 i = 0; i < 2000; ++i) {
    mgr.AddLabel(new PlainLabel(106, x(rng), y(rng)));
  }
  for (auto _ : state) {
    standin::Reset();
    mgr.DrawLabels(true, true);
  }
  state.SetItemsProcessed(int64(state.iterations()) * 2000);
  for (TLabelItemBase* l : mgr.GetLabels()) delete l;
}
BENCHMARK(BM_LabelPass);

}  // namespace

BENCHMARK_MAIN();
