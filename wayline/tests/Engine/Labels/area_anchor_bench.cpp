// The area-anchor search over 1,000 irregular polygons on the screen (at
// most three scan lines each) against the pole of inaccessibility, the
// usual label anchor of a polygon: the point inside farthest from the
// outline, found by the iterative cell search (square cells over the
// bounding box, a priority queue by the best distance a cell could still
// hold, cells split in four until none can beat the best point by more than
// one pixel). Both run on the same polygons in one invocation, five times
// each; the ratio of the medians is printed at the end with the quality of
// both anchors: their distance to the outline (the farther, the better the
// label sits), averaged over the polygons.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <queue>
#include <random>
#include <vector>

#include "Engine/Managers/LabelMgr.h"
#include "support/median_times.h"
#include "support/recording_renderer.h"
#include "Platform/TQ7Platform.h"

namespace {

// Star-shaped outlines of 24 corners, closed, inside 480 x 800 pixels.
std::vector<std::vector<vec2i>> Polygons() {
  std::mt19937 rng(1000);
  std::uniform_int_distribution<int32> cx(60, 420), cy(60, 740);
  std::uniform_real_distribution<double> radius(20, 60);
  std::vector<std::vector<vec2i>> out(1000);
  for (std::vector<vec2i>& p : out) {
    const int32 x = cx(rng), y = cy(rng);
    for (int32 k = 0; k < 24; ++k) {
      const double a = k * 2 * 3.14159265358979 / 24, r = radius(rng);
      p.push_back(vec2i(x + int32(r * std::cos(a)), y + int32(r * std::sin(a))));
    }
    p.push_back(p[0]);
  }
  return out;
}

struct Point {
  double x, y;
};

// The distance from (x, y) to the closed outline, negative outside.
double SignedDistance(double x, double y, const std::vector<vec2i>& poly) {
  bool inside = false;
  double best = std::numeric_limits<double>::max();
  for (size_t i = 0; i + 1 < poly.size(); ++i) {
    const double ax = poly[i].x, ay = poly[i].y, bx = poly[i + 1].x, by = poly[i + 1].y;
    if ((ay > y) != (by > y) && x < (bx - ax) * (y - ay) / (by - ay) + ax) inside = !inside;
    const double dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((x - ax) * dx + (y - ay) * dy) / len2 : 0;
    t = t < 0 ? 0 : t > 1 ? 1 : t;
    const double ex = ax + t * dx - x, ey = ay + t * dy - y;
    best = std::min(best, ex * ex + ey * ey);
  }
  return (inside ? 1 : -1) * std::sqrt(best);
}

struct Cell {
  double x, y, half, d, max;
  Cell(double cx, double cy, double h, const std::vector<vec2i>& poly)
      : x(cx), y(cy), half(h), d(SignedDistance(cx, cy, poly)), max(d + h * std::sqrt(2.0)) {}
  bool operator<(const Cell& o) const { return max < o.max; }
};

// The area-weighted centroid, the search's first guess.
Cell CentroidCell(const std::vector<vec2i>& poly) {
  double area = 0, x = 0, y = 0;
  for (size_t i = 0; i + 1 < poly.size(); ++i) {
    const double ax = poly[i].x, ay = poly[i].y, bx = poly[i + 1].x, by = poly[i + 1].y;
    const double f = ax * by - bx * ay;
    x += (ax + bx) * f;
    y += (ay + by) * f;
    area += 3 * f;
  }
  if (area == 0) return Cell(poly[0].x, poly[0].y, 0, poly);
  return Cell(x / area, y / area, 0, poly);
}

Point PoleOfInaccessibility(const std::vector<vec2i>& poly, double precision,
                            std::priority_queue<Cell, std::vector<Cell>>& queue) {
  double minX = poly[0].x, minY = poly[0].y, maxX = minX, maxY = minY;
  for (const vec2i& p : poly) {
    minX = std::min(minX, double(p.x)), maxX = std::max(maxX, double(p.x));
    minY = std::min(minY, double(p.y)), maxY = std::max(maxY, double(p.y));
  }
  const double width = maxX - minX, height = maxY - minY, size = std::min(width, height);
  if (size == 0) return {minX, minY};
  const double half = size / 2;
  for (double x = minX; x < maxX; x += size)
    for (double y = minY; y < maxY; y += size) queue.push(Cell(x + half, y + half, half, poly));
  Cell best = CentroidCell(poly);
  const Cell box(minX + width / 2, minY + height / 2, 0, poly);
  if (box.d > best.d) best = box;
  while (!queue.empty()) {
    const Cell c = queue.top();
    queue.pop();
    if (c.d > best.d) best = c;
    if (c.max - best.d <= precision) continue;
    const double h = c.half / 2;
    queue.push(Cell(c.x - h, c.y - h, h, poly));
    queue.push(Cell(c.x + h, c.y - h, h, poly));
    queue.push(Cell(c.x - h, c.y + h, h, poly));
    queue.push(Cell(c.x + h, c.y + h, h, poly));
  }
  return {best.x, best.y};
}

struct Scope {
  Scope() { tq7Platform::Init(0); }
  ~Scope() { tq7Platform::Shutdown(0); }
};

// The label manager on a 480 x 800 screen with the plain host (screen and
// map units alike) and the polygons as its outlines.
struct AnchorRig {
  Scope scope;
  CRecordingRenderer renderer{nullptr};
  IEngineRenderer* pr = &renderer;
  CLabelMgr mgr{&pr};
  std::vector<std::vector<vec2i>> polys = Polygons();
  std::vector<tq7std::vector<vec2i>> outlines;
  AnchorRig() {
    mgr.SetScreenRect(recti(0, 0, 480, 800));
    outlines.resize(polys.size());
    for (size_t i = 0; i < polys.size(); ++i) outlines[i].assign(polys[i].data(), polys[i].data() + polys[i].size());
  }
  bool Find(size_t i, vec2i& a) { return mgr.FindAreaAnchor(a, outlines[i], int32(outlines[i].size())); }
};

constexpr double kPrecision = 1.0;  // pixels

void BM_AreaAnchorSearch(benchmark::State& state) {
  AnchorRig rig;
  int64 found = 0;
  double clearance = 0;
  for (size_t i = 0; i < rig.polys.size(); ++i) {
    vec2i a;
    if (!rig.Find(i, a)) continue;
    ++found;
    clearance += SignedDistance(a.x, a.y, rig.polys[i]);
  }
  for (auto _ : state) {
    for (size_t i = 0; i < rig.polys.size(); ++i) {
      vec2i a;
      benchmark::DoNotOptimize(rig.Find(i, a));
      benchmark::DoNotOptimize(a);
    }
  }
  state.counters["found"] = double(found);
  state.counters["clearance_px"] = found ? clearance / double(found) : 0;
  state.SetItemsProcessed(int64(state.iterations()) * int64(rig.polys.size()));
}
BENCHMARK(BM_AreaAnchorSearch)->MinTime(0.5)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_PoleOfInaccessibility(benchmark::State& state) {
  const std::vector<std::vector<vec2i>> polys = Polygons();
  std::priority_queue<Cell, std::vector<Cell>> queue;
  double clearance = 0;
  for (const std::vector<vec2i>& p : polys) {
    const Point a = PoleOfInaccessibility(p, kPrecision, queue);
    clearance += SignedDistance(a.x, a.y, p);
  }
  for (auto _ : state) {
    for (const std::vector<vec2i>& p : polys) {
      const Point a = PoleOfInaccessibility(p, kPrecision, queue);
      benchmark::DoNotOptimize(a);
    }
  }
  state.counters["found"] = double(polys.size());
  state.counters["clearance_px"] = clearance / double(polys.size());
  state.SetItemsProcessed(int64(state.iterations()) * int64(polys.size()));
}
BENCHMARK(BM_PoleOfInaccessibility)->MinTime(0.5)->Repetitions(5)->ReportAggregatesOnly(true);

// Both anchors on the polygons the area-anchor search accepts: it refuses
// areas whose widest scan line is too narrow for a label.
void PrintQuality() {
  AnchorRig rig;
  std::priority_queue<Cell, std::vector<Cell>> queue;
  int64 found = 0;
  double ours = 0, pole = 0, poleAll = 0;
  for (size_t i = 0; i < rig.polys.size(); ++i) {
    const Point p = PoleOfInaccessibility(rig.polys[i], kPrecision, queue);
    const double d = SignedDistance(p.x, p.y, rig.polys[i]);
    poleAll += d;
    vec2i a;
    if (!rig.Find(i, a)) continue;
    ++found;
    ours += SignedDistance(a.x, a.y, rig.polys[i]);
    pole += d;
  }
  if (found == 0) return;
  std::printf("mean distance to the outline on the %lld polygons the area-anchor search accepts: %.2f px ours, %.2f px pole\n",
              static_cast<long long>(found), ours / double(found), pole / double(found));
  std::printf("mean distance of the pole on all %zu polygons: %.2f px\n", rig.polys.size(),
              poleAll / double(rig.polys.size()));
}

}  // namespace

int main(int argc, char** argv) {
  return wayline_test::RunWithMedians(argc, argv, [](const wayline_test::MedianTimes& times) {
    const double ours = times.Seconds("BM_AreaAnchorSearch"), pole = times.Seconds("BM_PoleOfInaccessibility");
    if (ours > 0 && pole > 0) std::printf("area-anchor search / pole of inaccessibility (medians): %.3f\n", ours / pole);
    PrintQuality();
  });
}
