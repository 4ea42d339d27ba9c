// Writing the Andorra and Monaco extracts into maps (reading the extract,
// the writer's records and files) beside the second router's database
// builder, planetsplitter, on the same extract; the ratio is printed per
// extract. Run:
//   cmake --build <build> --target wayline_osm_map_bench && <build>/wayline/tests/support/wayline_osm_map_bench
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "OsmMap.h"

namespace {

// The template is a writable array because mkdtemp replaces its trailing XXXXXX in place and then
// creates the folder under that unique name. Nothing here deletes the folder; each benchmark does
// so once its loop is over.
std::string Temporary() {
  char tmpl[] = "/tmp/wayline_osm_benchXXXXXX";
  if (!mkdtemp(tmpl)) throw std::runtime_error("no temporary folder");
  return tmpl;
}

// Carries the means from the benchmarks to main, which looks them up after the runs. A key is the
// extract's file name, a space, and "writer" or "planetsplitter".
std::map<std::string, double>& Seconds() {
  static std::map<std::string, double> s;
  return s;
}

// Stores a mean per iteration: 6 s over 3 iterations gives 2.0. The value is assigned, not added,
// so a second run under the same key replaces the first.
void Record(const std::string& key, benchmark::State& state, double total) {
  Seconds()[key] = total / double(state.iterations());
}

void BM_WriteMap(benchmark::State& state, const char* extract) {
  const std::string path = std::string(WAYLINE_OSM_DATA) + "/" + extract;
  const std::string root = Temporary();
  double total = 0;
  size_t records = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    osmroads::Network net = osmroads::Read(path);
    net.features = osmroads::ReadFeatures(path);
    osmmap::OsmMap map(net);
    map.WriteTo(root);
    // The clock is read while map and net are still alive, so freeing them is not part of this
    // total, although the library's own iteration time includes it.
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    records = map.records.size();
  }
  std::filesystem::remove_all(root);
  state.counters["records"] = double(records);
  Record(std::string(extract) + " writer", state, total);
}
BENCHMARK_CAPTURE(BM_WriteMap, andorra, "andorra.osm.pbf")->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WriteMap, monaco, "monaco.osm.gz")->Iterations(3)->Unit(benchmark::kMillisecond);

#ifdef WAYLINE_PLANETSPLITTER
void BM_Planetsplitter(benchmark::State& state, const char* extract) {
  const std::string path = std::string(WAYLINE_OSM_DATA) + "/" + extract;
  const std::string dir = Temporary();
  const std::string cmd = std::string(WAYLINE_PLANETSPLITTER) + " --dir=" + dir +
                          " --prefix=bench --tagging=/usr/share/routino/tagging.xml --prune-none "
                          "--prune-isolated=500 --loggable \"" + path + "\" > " + dir + "/log.txt 2>&1";
  double total = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    if (std::system(cmd.c_str()) != 0) state.SkipWithError("planetsplitter failed");
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  std::filesystem::remove_all(dir);
  Record(std::string(extract) + " planetsplitter", state, total);
}
BENCHMARK_CAPTURE(BM_Planetsplitter, andorra, "andorra.osm.pbf")->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Planetsplitter, monaco, "monaco.osm.gz")->Iterations(3)->Unit(benchmark::kMillisecond);
#endif

}  // namespace

// The file has its own main because the ratio needs both benchmarks of an extract to have
// finished.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  for (const char* extract : {"andorra.osm.pbf", "monaco.osm.gz"}) {
    // A line is printed only when both means exist, so a filtered run or a build without
    // WAYLINE_PLANETSPLITTER prints none. Writer 2 s against planetsplitter 4 s gives ratio 0.50;
    // below 1 the writer is the faster.
    auto w = Seconds().find(std::string(extract) + " writer"), p = Seconds().find(std::string(extract) + " planetsplitter");
    if (w != Seconds().end() && p != Seconds().end())
      std::printf("%s: writer %.3f s, planetsplitter %.3f s, ratio %.2f\n", extract, w->second, p->second,
                  w->second / p->second);
  }
  return 0;
}
