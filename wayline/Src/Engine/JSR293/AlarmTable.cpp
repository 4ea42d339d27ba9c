/*
 * Keeps the landmark alarms of a check in ranked order and measures distances and the area ahead
 * of the vehicle. Insert and WouldKeep share one ordering test, so a caller can ask before it
 * gathers a landmark's data. SetLatitude has to come before Distance; until then both axes use the
 * same scale.
 */
#include "Engine/JSR293/AlarmTable.h"

#include <math.h>

#include <climits>

namespace {
// Indexed by kind: kind 8 (0) leads, then kind 9 (10) and kind 1 (20); the INT_MAX kinds rank
// level with kinds outside the table.
const int32 kRanks[CLandmarkAlarmTable::kKinds] = {99, 20, 97, 90, INT_MAX, 80, 50, INT_MAX, 0, 10, 98, 30, INT_MAX, INT_MAX};

// Rounded half away from zero.
int32 Round(double v) { return int32(v < 0 ? v - 0.5 : v + 0.5); }
}  // namespace

CLandmarkAlarmTable::CLandmarkAlarmTable() : m_pool(new CJSRLandmark[kCapacity]) {
  for (int32 i = 0; i < kCapacity; ++i) m_entries[i] = {&m_pool[i], 0, 0};
}

CLandmarkAlarmTable::~CLandmarkAlarmTable() { delete[] m_pool; }

int32 CLandmarkAlarmTable::Rank(int32 kind) { return kind >= 0 && kind < kKinds ? kRanks[kind] : INT_MAX; }

bool CLandmarkAlarmTable::Precedes(const TEntry& e, int32 distance, int32 kind) const {
  if (e.kind != kind) return Rank(e.kind) < Rank(kind);
  return e.distance < distance;
}

bool CLandmarkAlarmTable::WouldKeep(int32 distance, int32 kind) const {
  return m_count < kCapacity || !Precedes(m_entries[m_count - 1], distance, kind);
}

// Finds the first entry that does not strictly precede the alarm, so one equal in kind and
// distance goes in front of it. Each pool record stays in exactly one entry, used or free.
CJSRLandmark* CLandmarkAlarmTable::Insert(int32 distance, int32 kind) {
  int32 lo = 0, hi = m_count;
  while (lo < hi) {
    const int32 mid = lo + (hi - lo) / 2;
    if (Precedes(m_entries[mid], distance, kind))
      lo = mid + 1;
    else
      hi = mid;
  }
  const int32 at = lo;
  if (at == m_count) {
    if (m_count == kCapacity) return nullptr;
    ++m_count;
  } else {
    if (m_count < kCapacity) ++m_count;
    // the record of the new end (the first free entry or the dropped last
    // one) moves to the insertion point
    CJSRLandmark* freed = m_entries[m_count - 1].landmark;
    for (int32 i = m_count - 1; i > at; --i) m_entries[i] = m_entries[i - 1];
    m_entries[at].landmark = freed;
  }
  TEntry& e = m_entries[at];
  e.kind = kind;
  e.distance = distance;
  e.landmark->Clear();
  return e.landmark;
}

float CAlarmGeometry::ClampedCos(int32 latitude) {
  double degrees = latitude * 0.00001;
  const double magnitude = degrees < 0 ? -degrees : degrees;
  const double clamped = magnitude < 30 ? 30 : magnitude > 60 ? 60 : magnitude;
  degrees = degrees < 0 ? -clamped : clamped;
  return cosf(float(degrees * M_PI / 180.0));
}

void CAlarmGeometry::SetLatitude(int32 latitude) {
  // the single-precision cosine times the factor in double precision
  m_eastWest = int64(Round(double(ClampedCos(latitude)) * double(kScale)));
  m_northSouth = kScale;
}

int32 CAlarmGeometry::Distance(const vec2i& a, const vec2i& b) const {
  auto map = [](int32 v, int64 scale) { return int32((int64(v) * scale + (int64(1) << 28)) >> 29); };
  const int64 dx = int64(map(a.x, m_eastWest)) - map(b.x, m_eastWest);
  const int64 dy = int64(map(a.y, m_northSouth)) - map(b.y, m_northSouth);
  // The scaled differences are half-metres, so the shift divides their square by four: latitudes
  // 100 and 0 differ by 223, 49729 becomes 12432, and the result is 111 metres.
  const uint64 squared = uint64(dx * dx + dy * dy) >> 2;
  return int32(sqrt(double(squared)));
}

void CAlarmGeometry::BuildTrapezoid(const vec2i& c, int32 r, float headingCos, float headingSin,
                                    std::vector<vec2i>& polygon, recti& bounds) {
  const float k = ClampedCos(c.y);
  // East-west offsets are divided by the cosine. Facing north at 60 degrees with r 100, the near
  // corners lie 50 units to each side, the far ones 200 to each side and 100 north.
  const double rx = double(r) * (headingCos / k), ry = double(r) * -headingSin;
  const double fx = double(r) * (headingSin / k), fy = double(r) * headingCos;
  auto add = [](const vec2i& p, double dx, double dy) { return vec2i(p.x + Round(dx), p.y + Round(dy)); };
  if (polygon.size() != 5) polygon.assign(5, vec2i(0, 0));
  const vec2i right = add(c, rx, ry), left = add(c, -rx, -ry);
  polygon[0] = add(c, rx / 4, ry / 4);
  polygon[1] = add(c, -rx / 4, -ry / 4);
  polygon[2] = add(left, fx, fy);
  polygon[3] = add(right, fx, fy);
  polygon[4] = polygon[0];
  int32 x0 = polygon[0].x, x1 = x0, y0 = polygon[0].y, y1 = y0;
  for (int i = 1; i < 4; ++i) {
    x0 = polygon[i].x < x0 ? polygon[i].x : x0;
    x1 = polygon[i].x > x1 ? polygon[i].x : x1;
    y0 = polygon[i].y < y0 ? polygon[i].y : y0;
    y1 = polygon[i].y > y1 ? polygon[i].y : y1;
  }
  bounds = recti(x0, y0, x1, y1);
}
