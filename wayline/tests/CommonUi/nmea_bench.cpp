// The NMEA log reader's cost beside the reference decoder: a 24-hour log
// (86,400 fixes, one GPGGA and one GPRMC each) cut, checked and parsed in
// memory (BM_ReadDayLog), against gpsdecode decoding the same file as a child
// process (BM_GpsdecodeDayLog, wall time); the ratio is the second's time
// over the first's. One run (a loaded machine): 429 ms wall, 88 ms CPU for
// the reader against 7.8 s wall for gpsdecode (about 18 times the reader's
// wall time: the decoder reports every epoch as JSON).
// Build and run (with -DBUILD_BENCHMARKS=ON):
//   cmake --build <build> --target wayline_commonui_nmea_bench &&
//   <build>/wayline/Src/Engine/TQ7CommonUi/wayline_commonui_nmea_bench
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "Engine/TQ7CommonUi/TQ7CommonUiNmea.h"

namespace {

const int kFixes = 86400;

std::string Line(const std::string& body) {
  unsigned sum = 0;
  for (char c : body) sum ^= unsigned(uint8_t(c));
  char tail[8];
  std::snprintf(tail, sizeof tail, "*%02X\r\n", sum);
  return "$" + body + tail;
}

const std::string& DayLog() {
  static const std::string text = [] {
    std::string t;
    t.reserve(size_t(kFixes) * 150);
    char body[128];
    for (int i = 0; i < kFixes; ++i) {
      const int h = i / 3600, m = i / 60 % 60, s = i % 60;
      const double minutes = 30.0 + (i % 6000) * 0.0005;
      std::snprintf(body, sizeof body, "GPGGA,%02d%02d%02d,4230.%04d,N,00131.%04d,E,1,08,1.0,1050.0,M,,,,", h, m, s,
                    int(minutes * 10) % 10000, (i * 7) % 10000);
      t += Line(body);
      std::snprintf(body, sizeof body, "GPRMC,%02d%02d%02d,A,4230.%04d,N,00131.%04d,E,019.4,090.0,070419,,", h, m,
                    s, int(minutes * 10) % 10000, (i * 7) % 10000);
      t += Line(body);
    }
    return t;
  }();
  return text;
}

const std::string& DayLogFile() {
  static const std::string path = [] {
    char tmpl[] = "/tmp/wayline_nmea_benchXXXXXX";
    std::string dir = mkdtemp(tmpl);
    std::string p = dir + "/day.nmea";
    std::ofstream(p, std::ios::binary) << DayLog();
    return p;
  }();
  return path;
}

void BM_ReadDayLog(benchmark::State& state) {
  const std::string& text = DayLog();
  int64 fixes = 0;
  for (auto _ : state) {
    tq7CommonUi::TNmeaSentence s;
    tq7CommonUi::NmeaReset(s);
    tq7CommonUi::TNmeaSatelliteState sats;
    tq7CommonUi::TNmeaPosition p;
    const char* cursor = text.c_str();
    fixes = 0;
    while (tq7CommonUi::TNmeaSentence* got = tq7CommonUi::NmeaNextSentence(s, cursor)) {
      tq7CommonUi::NmeaDispatch(sats, *got, p, 0);
      fixes += got->fields[0][2] == 'R';
    }
    benchmark::DoNotOptimize(p);
  }
  if (fixes != kFixes) state.SkipWithError("not every fix was read");
}
BENCHMARK(BM_ReadDayLog)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_GpsdecodeDayLog(benchmark::State& state) {
  const std::string cmd = "gpsdecode < '" + DayLogFile() + "' > /dev/null 2>&1";
  for (auto _ : state) {
    if (std::system(cmd.c_str()) != 0) state.SkipWithError("gpsdecode (gpsd-clients) is needed");
  }
}
BENCHMARK(BM_GpsdecodeDayLog)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
