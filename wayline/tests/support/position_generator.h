// A seeded drive for guidance tests: walks a polyline at a speed profile
// and emits public location objects once per period, with position noise,
// dropouts (no fix), frozen repeats of the previous location, jumps of more
// than 1000 m, network fixes (source kinds 4 and 5) and a compass bearing.
#pragma once
#include <cmath>
#include <random>
#include <utility>
#include <vector>

#include "support/gps_fix.h"

namespace wayline_test {

struct DriveOptions {
  uint32_t seed = 1;
  std::vector<std::pair<double, double>> path;  // (latitude, longitude), degrees
  // (distance along the path in metres, speed in m/s) from that distance on.
  std::vector<std::pair<double, double>> speeds = {{0.0, 13.9}};
  int64_t startUs = int64_t(1554642000) * 1000000;
  int32_t periodMs = 1000;
  double noiseMetres = 0.0;  // standard deviation
  double dropoutRate = 0.0, frozenRate = 0.0, jumpRate = 0.0, networkRate = 0.0;
  float altitude = 10.0f, accuracy = 5.0f;
  int32_t satellites = 8;
};

class PositionGenerator {
 public:
  // What the last location was made as.
  enum Kind { kFix, kDropout, kFrozen, kJump, kNetwork };

  explicit PositionGenerator(const DriveOptions& o) : m_o(o), m_random(o.seed) {
    for (size_t i = 1; i < o.path.size(); ++i) m_total += Metres(o.path[i - 1], o.path[i]);
  }

  // The next location; false once the end of the path was passed.
  bool Next(wayline_test::GpsFix& out) {
    if (m_done) return false;
    double r = Uniform();
    m_timeUs = m_o.startUs + int64_t(m_count++) * m_o.periodMs * 1000;
    if (m_count > 1 && r < m_o.frozenRate) {
      kind = kFrozen;
      out = m_last;
      Advance();
      return true;
    }
    r -= m_o.frozenRate;
    double lat, lon, heading;
    At(m_along, lat, lon, heading);
    bearing = heading;
    wayline_test::GpsFix l;
    l.fixTime = l.deviceTime = m_timeUs;
    l.timeValid = true;
    l.altitude = m_o.altitude;
    l.hasPositionStatus = true;
    if (r < m_o.dropoutRate) {
      kind = kDropout;
      l.latitude = lat, l.longitude = lon;
      l.validFix = false;
      l.satellites = 0;
    } else {
      r -= m_o.dropoutRate;
      kind = r < m_o.jumpRate ? kJump : r < m_o.jumpRate + m_o.networkRate ? kNetwork : kFix;
      double north = Normal() * m_o.noiseMetres, east = Normal() * m_o.noiseMetres;
      if (kind == kJump) {
        double a = Uniform() * 2 * M_PI, d = 1000.0 + 500.0 * Uniform();
        north += d * std::cos(a), east += d * std::sin(a);
      }
      l.latitude = lat + north / kMetresPerDegree;
      l.longitude = lon + east / (kMetresPerDegree * std::cos(lat * M_PI / 180.0));
      l.validFix = true;
      l.hasAccuracy = true;
      l.accuracy = kind == kNetwork ? 500.0f : m_o.accuracy;
      l.satellites = kind == kNetwork ? 0 : m_o.satellites;
      l.sourceKind = kind == kNetwork ? (m_networkToggle ^= 1) ? 4 : 5 : 0;
      l.hasSpeed = l.hasHeading = true;
      l.speed = float(SpeedAt(m_along));
      l.heading = float(heading);
    }
    m_last = out = l;
    Advance();
    return true;
  }

  // Distance in metres between two (latitude, longitude) points.
  static double Metres(const std::pair<double, double>& a, const std::pair<double, double>& b) {
    double mid = (a.first + b.first) / 2 * M_PI / 180.0;
    double dy = (b.first - a.first) * kMetresPerDegree;
    double dx = (b.second - a.second) * kMetresPerDegree * std::cos(mid);
    return std::sqrt(dx * dx + dy * dy);
  }

  Kind kind = kFix;
  double bearing = 0.0;  // degrees, the compass bearing of the last step

 private:
  static constexpr double kMetresPerDegree = 111195.0;

  double Uniform() { return std::uniform_real_distribution<double>(0.0, 1.0)(m_random); }
  double Normal() { return std::normal_distribution<double>(0.0, 1.0)(m_random); }
  double SpeedAt(double along) const {
    double v = 0.0;
    for (const auto& s : m_o.speeds)
      if (along >= s.first) v = s.second;
    return v;
  }
  void Advance() {
    if (m_along >= m_total) m_done = true;
    m_along = std::min(m_total, m_along + SpeedAt(m_along) * m_o.periodMs / 1000.0);
  }
  void At(double along, double& lat, double& lon, double& heading) const {
    lat = m_o.path.empty() ? 0.0 : m_o.path[0].first;
    lon = m_o.path.empty() ? 0.0 : m_o.path[0].second;
    heading = 0.0;
    for (size_t i = 1; i < m_o.path.size(); ++i) {
      const auto &a = m_o.path[i - 1], &b = m_o.path[i];
      double d = Metres(a, b);
      double north = (b.first - a.first), east = (b.second - a.second) * std::cos(a.first * M_PI / 180.0);
      heading = std::fmod(std::atan2(east, north) * 180.0 / M_PI + 360.0, 360.0);
      if (along <= d || i + 1 == m_o.path.size()) {
        double t = d > 0 ? std::min(1.0, along / d) : 0.0;
        lat = a.first + (b.first - a.first) * t;
        lon = a.second + (b.second - a.second) * t;
        return;
      }
      along -= d;
    }
  }

  DriveOptions m_o;
  std::mt19937 m_random;
  double m_total = 0.0, m_along = 0.0;
  int64_t m_timeUs = 0;
  uint32_t m_count = 0;
  bool m_done = false;
  int m_networkToggle = 0;
  wayline_test::GpsFix m_last;
};

}  // namespace wayline_test
