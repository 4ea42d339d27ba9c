// Label collection of about 2,000 labels from 64 tiles: the tile jobs on the
// platform's pool workers against the same jobs run in turn on one thread.
#include <benchmark/benchmark.h>

#include <vector>

#include "Engine/Managers/LabelMgr.h"
#include "support/recording_renderer.h"
#include "Platform/TQ7Platform.h"

namespace {

struct BenchLabel : TLabelItemBase {
  const void* GetMapObject() const override { return this; }
  void ClearCollectedMark() override {}
  void SetCollectedMark() override {}
  void ReleaseObjectData() override {}
  bool CanBeRemoved(const TLabelView&) const override { return false; }
  void DetachMapObject() override {}
  void SetObjectFlag() override {}
  void ClearObjectFlag() override {}
  bool TestObjectFlag() const override { return false; }
};

// A tile whose job makes its labels (with a little work per label, as the
// name look-ups of a map tile take).
struct BenchTile {
  CLabelMgr* mgr = nullptr;
  int32 first = 0;
  void Execute(uint32) {
    for (int32 k = 0; k < 31; ++k) {
      BenchLabel* l = new BenchLabel();
      uint32 h = uint32(first + k);
      for (int i = 0; i < 2000; ++i) h = h * 1664525u + 1013904223u;
      l->m_nLayer = 35 + int32(h % 30);
      l->m_WorldPos = vec2i(int32(h >> 8), first + k);
      l->m_nMapId = 1;
      mgr->AddLabel(l);
    }
  }
};

struct BenchSource : ILabelSource {
  std::vector<BenchTile> tiles;
  bool AreLabelsSuspended() override { return false; }
  bool IsMapDrawingOn() override { return true; }
  bool AreMapLabelsOn() override { return true; }
  bool IsWorldView() override { return false; }
  bool HasMapManager() override { return true; }
  bool GetMapLabelFlags(int32, uint32& flags) override {
    flags = 0xFF;
    return true;
  }
  void MakeTileJobs(tq7std::vector<tq7std::procedure<void>>& jobs) override {
    for (BenchTile& t : tiles) jobs.push_back(tq7std::procedure<void>(&t, &BenchTile::Execute, uint32(3)));
  }
  TLabelView GetLabelView() override { return TLabelView(); }
};

// Argument 1: the collection on the platform's workers; 0: the tile jobs run
// in turn on the calling thread, then the list sorted.
void BM_CollectLabels(benchmark::State& state) {
  tq7Platform::Init(0);
  {
    CRecordingRenderer renderer(nullptr);
    IEngineRenderer* pr = &renderer;
    CLabelMgr mgr(&pr);
    BenchSource source;
    source.tiles.resize(64);
    for (uint32 i = 0; i < 64; ++i) source.tiles[i] = BenchTile{&mgr, int32(i * 31)};
    mgr.SetLabelSource(&source);
    const bool pool = state.range(0) != 0;
    for (auto _ : state) {
      if (pool) {
        mgr.CollectLabels();
      } else {
        for (BenchTile& t : source.tiles) t.Execute(3);
        mgr.SortLabels();
      }
      benchmark::DoNotOptimize(mgr.GetLabels().size());
      mgr.ClearLabels(false);
    }
  }
  tq7Platform::Shutdown(0);
}
BENCHMARK(BM_CollectLabels)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
