// The persistent landmark store beside SQLite doing the same work in a file
// on the same disk: 10,000 landmark saves, each flushed (SQLite: an insert
// into a table with an R*Tree index, one committed transaction each,
// synchronous FULL); 1,000 rectangle queries over them (the R*Tree query);
// 1,000 reads by id with a warm cache (a prepared SELECT by rowid).
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <unistd.h>

#include <random>
#include <string>
#include <vector>

#include "Engine/JSR293/Landmarks/LandmarkStore.h"
#include "Platform/Startup/StaticData.h"
#include "support/landmark_store_owner.h"

namespace {

constexpr int kLandmarks = 10000;
constexpr int kQueries = 1000;

struct Point {
  double lat, lon;
};

std::vector<Point> Points() {
  std::mt19937 rng(106);
  std::uniform_real_distribution<double> lat(42.43, 42.65), lon(1.41, 1.79);
  std::vector<Point> p(kLandmarks);
  for (Point& x : p) x = {lat(rng), lon(rng)};
  return p;
}

std::vector<Point> Corners() {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> lat(42.43, 42.63), lon(1.41, 1.77);
  std::vector<Point> c(kQueries);
  for (Point& x : c) x = {lat(rng), lon(rng)};
  return c;
}

std::string Folder() {
  static std::string dir = [] {
    char pattern[] = "/tmp/landmark_bench_XXXXXX";
    return std::string(mkdtemp(pattern)) + "/";
  }();
  return dir;
}

// A store holding the landmarks (made once per process).
CLandmarkStore& FilledStore() {
  static wayline_test::QuietStoreOwner owner;
  static CLandmarkStore* store = [] {
    CStaticData::Create(nullptr);
    std::string path = Folder() + "filled.lmk";
    tq7PWString w(path.c_str());
    CLandmarkStore* s = new CLandmarkStore(&owner, w.GetString(), u"Filled", false, -1);
    s->Open();
    for (const Point& p : Points()) {
      CJSRLandmark l;
      l.SetName(u"Landmark");
      l.SetPosition(p.lat, p.lon);
      s->AddLandmark(l, -1);
    }
    return s;
  }();
  return *store;
}

void BM_StoreAddFlushed(benchmark::State& state) {
  if (!CStaticData::Exists()) CStaticData::Create(nullptr);
  wayline_test::QuietStoreOwner owner;
  const std::vector<Point> points = Points();
  for (auto _ : state) {
    std::string path = Folder() + "add.lmk";
    unlink(path.c_str());
    tq7PWString w(path.c_str());
    CLandmarkStore s(&owner, w.GetString(), u"Add", false, -1);
    s.Open();
    for (const Point& p : points) {
      CJSRLandmark l;
      l.SetName(u"Landmark");
      l.SetPosition(p.lat, p.lon);
      if (s.AddLandmark(l, -1) != 0) state.SkipWithError("add failed");
    }
  }
}

// synced: every commit waits for the disk (fsync), as SQLite does by
// default; otherwise its writes are left to the system, as the store's
// flush leaves them.
sqlite3* OpenSqlite(const std::string& path, bool synced = true) {
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  sqlite3_exec(db, synced ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
  sqlite3_exec(db, "CREATE TABLE IF NOT EXISTS lm(id INTEGER PRIMARY KEY, name TEXT, lat REAL, lon REAL)", nullptr,
               nullptr, nullptr);
  sqlite3_exec(db, "CREATE VIRTUAL TABLE IF NOT EXISTS lm_idx USING rtree(id, minx, maxx, miny, maxy)", nullptr,
               nullptr, nullptr);
  return db;
}

void AddCommitted(benchmark::State& state, bool synced) {
  const std::vector<Point> points = Points();
  for (auto _ : state) {
    std::string path = Folder() + "add.sqlite";
    unlink(path.c_str());
    sqlite3* db = OpenSqlite(path, synced);
    sqlite3_stmt *a = nullptr, *b = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO lm(name, lat, lon) VALUES('Landmark', ?, ?)", -1, &a, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO lm_idx VALUES(last_insert_rowid(), ?, ?, ?, ?)", -1, &b, nullptr);
    for (const Point& p : points) {
      sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
      sqlite3_bind_double(a, 1, p.lat);
      sqlite3_bind_double(a, 2, p.lon);
      sqlite3_step(a);
      sqlite3_reset(a);
      sqlite3_bind_double(b, 1, p.lon);
      sqlite3_bind_double(b, 2, p.lon);
      sqlite3_bind_double(b, 3, p.lat);
      sqlite3_bind_double(b, 4, p.lat);
      sqlite3_step(b);
      sqlite3_reset(b);
      if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) state.SkipWithError("commit failed");
    }
    sqlite3_finalize(a);
    sqlite3_finalize(b);
    sqlite3_close(db);
  }
}
void BM_SqliteAddCommitted(benchmark::State& state) { AddCommitted(state, true); }
// The same commits without waiting for the disk: the store's flush writes
// its file without fsync.
void BM_SqliteAddCommittedWithoutSync(benchmark::State& state) { AddCommitted(state, false); }

// Every landmark lies in one leaf of the index (three levels over the whole
// world): each query hands that leaf's 10,000 records, one array in the
// node cache, to the items table's sink, which keeps the few inside.
void BM_StoreRectangleQueries(benchmark::State& state) {
  CLandmarkStore& s = FilledStore();
  const std::vector<Point> corners = Corners();
  size_t found = 0;
  for (auto _ : state) {
    for (const Point& c : corners) {
      s.Items().SpatialResults().clear();
      recti q(int32(c.lon * 100000), int32(c.lat * 100000), int32((c.lon + 0.02) * 100000),
              int32((c.lat + 0.02) * 100000));
      s.Spatial().Query(q, s.Items());
      found += s.Items().SpatialResults().size();
    }
  }
  benchmark::DoNotOptimize(found);
}

sqlite3* FilledSqlite() {
  static sqlite3* db = [] {
    std::string path = Folder() + "filled.sqlite";
    sqlite3* d = OpenSqlite(path);
    sqlite3_exec(d, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt *a = nullptr, *b = nullptr;
    sqlite3_prepare_v2(d, "INSERT INTO lm(name, lat, lon) VALUES('Landmark', ?, ?)", -1, &a, nullptr);
    sqlite3_prepare_v2(d, "INSERT INTO lm_idx VALUES(last_insert_rowid(), ?, ?, ?, ?)", -1, &b, nullptr);
    for (const Point& p : Points()) {
      sqlite3_bind_double(a, 1, p.lat);
      sqlite3_bind_double(a, 2, p.lon);
      sqlite3_step(a);
      sqlite3_reset(a);
      sqlite3_bind_double(b, 1, p.lon);
      sqlite3_bind_double(b, 2, p.lon);
      sqlite3_bind_double(b, 3, p.lat);
      sqlite3_bind_double(b, 4, p.lat);
      sqlite3_step(b);
      sqlite3_reset(b);
    }
    sqlite3_finalize(a);
    sqlite3_finalize(b);
    sqlite3_exec(d, "COMMIT", nullptr, nullptr, nullptr);
    return d;
  }();
  return db;
}

void BM_SqliteRectangleQueries(benchmark::State& state) {
  sqlite3* db = FilledSqlite();
  sqlite3_stmt* q = nullptr;
  sqlite3_prepare_v2(db, "SELECT id FROM lm_idx WHERE minx >= ? AND maxx < ? AND miny >= ? AND maxy < ?", -1, &q,
                     nullptr);
  const std::vector<Point> corners = Corners();
  size_t found = 0;
  for (auto _ : state) {
    for (const Point& c : corners) {
      sqlite3_bind_double(q, 1, c.lon);
      sqlite3_bind_double(q, 2, c.lon + 0.02);
      sqlite3_bind_double(q, 3, c.lat);
      sqlite3_bind_double(q, 4, c.lat + 0.02);
      while (sqlite3_step(q) == SQLITE_ROW) ++found;
      sqlite3_reset(q);
    }
  }
  sqlite3_finalize(q);
  benchmark::DoNotOptimize(found);
}

void BM_StoreReadsWarm(benchmark::State& state) {
  CLandmarkStore& s = FilledStore();
  // 1,000 reads of 100 ids: the cache holds them after the first round
  size_t n = 0;
  for (auto _ : state) {
    for (int i = 0; i < kQueries; ++i) n += s.Items().Get(uint32(2 + 2 * (i % 100))) != nullptr;
  }
  benchmark::DoNotOptimize(n);
}

void BM_SqliteReadsPrepared(benchmark::State& state) {
  sqlite3* db = FilledSqlite();
  sqlite3_stmt* q = nullptr;
  sqlite3_prepare_v2(db, "SELECT name, lat, lon FROM lm WHERE rowid = ?", -1, &q, nullptr);
  size_t n = 0;
  for (auto _ : state) {
    for (int i = 0; i < kQueries; ++i) {
      sqlite3_bind_int64(q, 1, 1 + i % 100);
      n += sqlite3_step(q) == SQLITE_ROW;
      sqlite3_reset(q);
    }
  }
  sqlite3_finalize(q);
  benchmark::DoNotOptimize(n);
}

BENCHMARK(BM_StoreAddFlushed)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SqliteAddCommitted)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SqliteAddCommittedWithoutSync)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_StoreRectangleQueries)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqliteRectangleQueries)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoreReadsWarm)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SqliteReadsPrepared)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
