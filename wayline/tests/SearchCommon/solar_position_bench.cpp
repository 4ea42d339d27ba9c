// The solar position with sunrise, transit and sunset over a year of hourly
// moments at Andorra la Vella, beside libnova's solar coordinates and rise
// and set over the same moments.
#include <benchmark/benchmark.h>
#include <libnova/julian_day.h>
#include <libnova/solar.h>

#include <vector>

#include "SearchSys/inc/Common/SolarPosition.h"

namespace {

// Two benchmarks run the same hourly moments of one year through the project's solar calculator
// and through libnova. Both take their moments from Year() and use the same place, so their item
// rates can be compared. Each adds its results into a sum that is handed to DoNotOptimize, which
// keeps the compiler from dropping the work.
const double kLatitude = 42.5063, kLongitude = 1.5218;
// 365 x 24 = 8760, the length of the list from Year(). The item count relies on the two agreeing,
// so a leap year would need changes in both.
const int kHours = 365 * 24;

struct TMoment {
  int month, day, hour;
};

// Every hour of 2026.
const std::vector<TMoment>& Year() {
  // Built at the first call and shared by both benchmarks afterwards.
  static const std::vector<TMoment> moments = [] {
    const int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    std::vector<TMoment> m;
    for (int month = 1; month <= 12; ++month)
      for (int day = 1; day <= lengths[month - 1]; ++day)
        for (int hour = 0; hour < 24; ++hour) m.push_back({month, day, hour});
    return m;
  }();
  return moments;
}

void BM_SolarPositionYearHourly(benchmark::State& state) {
  // The calculator refuses to work until its tables are set up.
  LoadSpaData();
  TQ7SpaData s;
  s.latitude = kLatitude;
  s.longitude = kLongitude;
  s.elevation = 1023;
  s.delta_t = 69;
  s.function = SPA_ZA_RTS;
  s.year = 2026;
  for (auto _ : state) {
    double sum = 0;
    for (const TMoment& t : Year()) {
      s.month = t.month;
      s.day = t.day;
      s.hour = t.hour;
      if (TQ7SolarPosition(s) == 0) sum += s.zenith + s.sunrise;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kHours);
}
// A single iteration already covers 8760 calculations.
BENCHMARK(BM_SolarPositionYearHourly)->Iterations(1);

void BM_LibnovaYearHourly(benchmark::State& state) {
  ln_lnlat_posn observer;
  observer.lat = kLatitude;
  observer.lng = kLongitude;
  for (auto _ : state) {
    double sum = 0;
    for (const TMoment& t : Year()) {
      ln_date date;
      date.years = 2026;
      date.months = t.month;
      date.days = t.day;
      date.hours = t.hour;
      date.minutes = 0;
      date.seconds = 0;
      const double jd = ln_get_julian_day(&date);
      ln_equ_posn position;
      ln_get_solar_equ_coords(jd, &position);
      ln_rst_time rst;
      // A non-zero result means there is no ordinary rise and set, so rise is added only on 0.
      if (ln_get_solar_rst(jd, &observer, &rst) == 0) sum += rst.rise;
      sum += position.dec;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kHours);
}
BENCHMARK(BM_LibnovaYearHourly)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
