// A hidden-Markov map matcher after its published description (Newson and
// Krumm, "Hidden Markov map matching through noise and sparseness", 2009),
// as the peer of the guidance engine's matching in the Andorra benchmark:
// the candidates of a fix are the nearest points of the street records
// within a radius, their emission probability is a Gaussian on the distance
// from the fix, the transition between the candidates of two fixes is an
// exponential on the difference between the driving distance (shortest
// path over the records, their one-way codes kept) and the great-circle
// distance of the two fixes, and the Viterbi algorithm picks the most
// likely sequence over the whole track. Where no candidate of a fix can be
// reached from the one before, the chain is cut and started again there.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <queue>
#include <utility>
#include <vector>

#include "OsmMap.h"
#include "andorra_drive.h"

namespace andorra_drive {

class HiddenMarkovMatcher {
 public:
  // sigma: the emission's standard deviation (metres); beta: the scale of
  // the transition's exponential (metres); radius: the candidates' reach.
  HiddenMarkovMatcher(const osmmap::OsmMap& map, double sigma, double beta, double radius)
      : m_records(map.records), m_sigma(sigma), m_beta(beta), m_radius(radius) {
    // the junctions: record ends at one point are one node
    std::map<std::pair<int32_t, int32_t>, size_t> ids;
    auto node = [&](const std::pair<int32_t, int32_t>& p) {
      auto it = ids.emplace(p, ids.size()).first;
      return it->second;
    };
    m_ends.resize(m_records.size());
    m_boxes.resize(m_records.size());
    m_along.resize(m_records.size());
    for (size_t r = 0; r < m_records.size(); ++r) {
      const auto& pts = m_records[r].points;
      std::vector<double>& along = m_along[r];
      along.assign(pts.size(), 0.0);
      for (size_t k = 1; k < pts.size(); ++k)
        along[k] = along[k - 1] + Metres(vec2d(pts[k - 1].first, pts[k - 1].second), vec2d(pts[k].first, pts[k].second));
      if (pts.size() < 2) continue;
      m_ends[r] = {node(pts.front()), node(pts.back())};
      Box& box = m_boxes[r];
      for (const auto& q : pts) {
        box.west = std::min(box.west, double(q.first)), box.east = std::max(box.east, double(q.first));
        box.south = std::min(box.south, double(q.second)), box.north = std::max(box.north, double(q.second));
      }
    }
    m_edges.resize(ids.size());
    for (size_t r = 0; r < m_records.size(); ++r) {
      if (m_records[r].points.size() < 2) continue;
      const double length = m_along[r].back();
      const int oneWay = m_records[r].oneWay;
      if (oneWay != 2) m_edges[m_ends[r].first].push_back({m_ends[r].second, length});
      if (oneWay != 1) m_edges[m_ends[r].second].push_back({m_ends[r].first, length});
    }
  }

  // The record matched to each fix (absolute map units), SIZE_MAX where no
  // record lies within the radius.
  std::vector<size_t> Match(const std::vector<vec2d>& fixes) const {
    std::vector<std::vector<Candidate>> layers(fixes.size());
    for (size_t i = 0; i < fixes.size(); ++i) layers[i] = Candidates(fixes[i]);
    const double lowest = -std::numeric_limits<double>::infinity();
    std::vector<std::vector<double>> score(fixes.size());
    std::vector<std::vector<size_t>> from(fixes.size());
    for (size_t i = 0; i < fixes.size(); ++i) {
      const std::vector<Candidate>& now = layers[i];
      score[i].assign(now.size(), lowest);
      from[i].assign(now.size(), SIZE_MAX);
      const bool chained = i > 0 && !layers[i - 1].empty();
      if (chained) {
        const std::vector<Candidate>& before = layers[i - 1];
        const double straight = Metres(fixes[i - 1], fixes[i]);
        for (size_t a = 0; a < before.size(); ++a) {
          if (score[i - 1][a] == lowest) continue;
          const std::vector<double> route = Driving(before[a], now, straight * 4 + 4 * m_radius);
          for (size_t b = 0; b < now.size(); ++b) {
            if (!std::isfinite(route[b])) continue;
            const double s = score[i - 1][a] - std::fabs(route[b] - straight) / m_beta + Emission(now[b]);
            if (s > score[i][b]) score[i][b] = s, from[i][b] = a;
          }
        }
      }
      // a fix without reachable candidates starts the chain again
      if (std::none_of(score[i].begin(), score[i].end(), [&](double s) { return s > lowest; }))
        for (size_t b = 0; b < now.size(); ++b) score[i][b] = Emission(now[b]), from[i][b] = SIZE_MAX;
    }
    std::vector<size_t> out(fixes.size(), SIZE_MAX);
    size_t at = SIZE_MAX;
    for (size_t i = fixes.size(); i-- > 0;) {
      if (at == SIZE_MAX) {
        double best = lowest;
        for (size_t b = 0; b < score[i].size(); ++b)
          if (score[i][b] > best) best = score[i][b], at = b;
      }
      if (at == SIZE_MAX) continue;
      out[i] = layers[i][at].record;
      at = from[i][at];
    }
    return out;
  }

 private:
  struct Candidate {
    size_t record = 0;
    double along = 0;     // metres from the record's first point
    double distance = 0;  // metres from the fix
  };
  struct Box {
    double west = 1e300, south = 1e300, east = -1e300, north = -1e300;
  };
  struct Edge {
    size_t to = 0;
    double metres = 0;
  };

  static double Metres(const vec2d& a, const vec2d& b) {
    const double e = (b.x - a.x) * MetresPerUnitEast(0.5 * (a.y + b.y)), n = (b.y - a.y) * kMetresPerUnitNorth;
    return std::sqrt(e * e + n * n);
  }
  double Emission(const Candidate& c) const { return -0.5 * (c.distance / m_sigma) * (c.distance / m_sigma); }

  // The nearest point of every record within the radius.
  std::vector<Candidate> Candidates(const vec2d& p) const {
    std::vector<Candidate> out;
    const double reachEast = m_radius / MetresPerUnitEast(p.y) + 1, reachNorth = m_radius / kMetresPerUnitNorth + 1;
    for (size_t r = 0; r < m_records.size(); ++r) {
      const Box& box = m_boxes[r];
      if (p.x < box.west - reachEast || p.x > box.east + reachEast || p.y < box.south - reachNorth ||
          p.y > box.north + reachNorth)
        continue;
      const auto& pts = m_records[r].points;
      Candidate best{r, 0, 1e300};
      for (size_t k = 0; k + 1 < pts.size(); ++k) {
        vec2d foot;
        const double d = SegmentMetres(p, pts[k], pts[k + 1], &foot);
        if (d < best.distance)
          best.distance = d, best.along = m_along[r][k] + Metres(vec2d(pts[k].first, pts[k].second), foot);
      }
      if (best.distance <= m_radius) out.push_back(best);
    }
    return out;
  }

  // The driving metres from a candidate to each of the next fix's
  // candidates (infinite where none is found within the limit).
  std::vector<double> Driving(const Candidate& a, const std::vector<Candidate>& targets, double limit) const {
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<double> out(targets.size(), inf);
    const osmmap::Record& ra = m_records[a.record];
    const double length = m_along[a.record].back();
    // along the record itself, where its one-way code lets
    for (size_t b = 0; b < targets.size(); ++b) {
      if (targets[b].record != a.record) continue;
      const double d = targets[b].along - a.along;
      if ((d >= 0 && ra.oneWay != 2) || (d <= 0 && ra.oneWay != 1)) out[b] = std::fabs(d);
    }
    // through the junctions: a Dijkstra from the record's ends
    std::map<size_t, double> best;
    using Item = std::pair<double, size_t>;
    std::priority_queue<Item, std::vector<Item>, std::greater<Item>> queue;
    auto reach = [&](size_t n, double d) {
      auto it = best.find(n);
      if (d > limit || (it != best.end() && it->second <= d)) return;
      best[n] = d;
      queue.push({d, n});
    };
    if (ra.oneWay != 2) reach(m_ends[a.record].second, length - a.along);
    if (ra.oneWay != 1) reach(m_ends[a.record].first, a.along);
    while (!queue.empty()) {
      const Item top = queue.top();
      queue.pop();
      if (best[top.second] < top.first) continue;
      for (const Edge& e : m_edges[top.second]) reach(e.to, top.first + e.metres);
    }
    for (size_t b = 0; b < targets.size(); ++b) {
      const Candidate& t = targets[b];
      const osmmap::Record& rt = m_records[t.record];
      const double tl = m_along[t.record].back();
      auto at = [&](size_t n) {
        auto it = best.find(n);
        return it == best.end() ? inf : it->second;
      };
      // entering at the first end drives along the points, at the last against
      if (rt.oneWay != 2) out[b] = std::min(out[b], at(m_ends[t.record].first) + t.along);
      if (rt.oneWay != 1) out[b] = std::min(out[b], at(m_ends[t.record].second) + (tl - t.along));
    }
    return out;
  }

  const std::vector<osmmap::Record>& m_records;
  double m_sigma, m_beta, m_radius;
  std::vector<std::pair<size_t, size_t>> m_ends;  // the nodes at each record's first and last point
  std::vector<std::vector<double>> m_along;       // metres from the first point to each point
  std::vector<Box> m_boxes;                       // each record's bounds (map units)
  std::vector<std::vector<Edge>> m_edges;
};

}  // namespace andorra_drive
