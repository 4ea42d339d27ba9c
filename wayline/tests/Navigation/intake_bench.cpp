// Locations per second through the sensor system on a replayed receiver
// log, with and without the track log, against a loop that only parses the
// same NMEA text (what the intake adds per fix). Build and run:
//   cmake --build <build> --target wayline_intake_bench && <build>/wayline/Src/Engine/Gps/wayline_intake_bench
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "Engine/Gps/GpsSys.h"
#include "Platform/System.h"
#include "Platform/TQ7Platform.h"
#include "replay.h"
#include "support/fake_position_source.h"

namespace {

struct Platform {
  explicit Platform(bool trackLog) {
    tq7Platform::Init(0);
    folder = std::filesystem::temp_directory_path() / "wayline_intake_bench";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    if (trackLog) std::ofstream(folder / "TrackGPS.txt") << "\n";
    std::string root = folder.string() + "/";
    std::u16string wroot(root.begin(), root.end());
    tq7PSystem::Get()->SetPaths(wroot.c_str(), uint32(wroot.size()), false, nullptr, 0, false);
  }
  ~Platform() {
    tq7Platform::Shutdown(0);
    std::filesystem::remove_all(folder);
  }
  std::filesystem::path folder;
};

const std::string& LogText() {
  static const std::string text = intake_test::ReadAll(intake_test::NmeaLogPath("haicom-305N.log"));
  return text;
}

void BM_ParseOnly(benchmark::State& state) {
  int64_t fixes = 0;
  for (auto _ : state) {
    wayline_test::NmeaReader reader;
    reader.FeedText(LogText());
    fixes += int64_t(reader.fixes.size());
    benchmark::DoNotOptimize(reader.fixes.data());
  }
  state.SetItemsProcessed(fixes);
}

void Intake(benchmark::State& state, bool trackLog) {
  Platform platform(trackLog);
  std::vector<wayline_test::GpsFix> locations;
  for (const auto& f : intake_test::ReadLog(intake_test::NmeaLogPath("haicom-305N.log")))
    locations.push_back(intake_test::ToLocation(f));
  int64_t fixes = 0;
  int64_t shift = 0;
  {
    CSensorSys sensors;
    sensors.Init(nullptr);
    wayline_test::FakePositionSource source;
    sensors.SetPositionSource(&source);
    for (auto _ : state) {
      wayline_test::NmeaReader reader;
      reader.FeedText(LogText());
      for (wayline_test::GpsFix l : locations) {
        l.fixTime += shift;  // every pass is a new drive for the track log
        source.Deliver(l);
        sensors.SensorDataUpdate();
      }
      shift += int64_t(3600) * 1000000;
      fixes += int64_t(locations.size());
      benchmark::DoNotOptimize(sensors.GetLocation().latitude);
    }
  }
  state.SetItemsProcessed(fixes);
}

void BM_ParseAndIntake(benchmark::State& state) { Intake(state, false); }
void BM_ParseAndIntakeWithTrackLog(benchmark::State& state) { Intake(state, true); }

BENCHMARK(BM_ParseOnly);
BENCHMARK(BM_ParseAndIntake);
BENCHMARK(BM_ParseAndIntakeWithTrackLog);

}  // namespace

BENCHMARK_MAIN();
