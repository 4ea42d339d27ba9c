// Benchmarks of the record database: 100,000 random inserts and look-ups in
// an order-13 table against SQLite (one INTEGER PRIMARY KEY table, one
// transaction; synchronous OFF for the bulk pair, FULL with the commit
// pair), and the committing flush of a 4 MB database against a plain copy.
// The look-ups take the keys in another random order than the inserts, so
// that neither side reads its records in the order it wrote them.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "Platform/Database/db_table.h"
#include "Platform/Files/FileUtils.h"
#include "Platform/TQ7Platform.h"
#include "support/db_records.h"

namespace {

const int kCount = 100000;

// Bodies of 16 bytes.
const uint32 kBody = 16;
using Body = wayline_test::RawRecord;
using Table = wayline_test::RawTable<dbTable13>;

std::vector<uint32> Keys() {
  std::mt19937 rng(13);
  std::vector<uint32> k(kCount);
  for (auto& x : k) x = rng();
  return k;
}

// The same keys in another order: look-ups do not follow the order in which
// the records were written.
std::vector<uint32> LookupOrder() {
  std::vector<uint32> k = Keys();
  std::shuffle(k.begin(), k.end(), std::mt19937(31));
  return k;
}

struct Platform {
  Platform() { tq7Platform::Init(0); }
  ~Platform() { tq7Platform::Shutdown(0); }
};

std::string Temp(const char* name) { return std::string("/tmp/wl_db_bench_") + std::to_string(getpid()) + name; }

void Engine(benchmark::State& state, bool commit) {
  Platform platform;
  auto keys = Keys(), lookups = LookupOrder();
  std::string path = Temp(".db"), work = path + ".tmp";
  tq7PWString wpath(path.c_str()), wwork(work.c_str());
  for (auto _ : state) {
    unlink(path.c_str());
    dbDatabase db;
    db.Create(wpath.GetString(), commit ? wwork.GetString() : nullptr, 0);
    Table t(kBody);
    t.Create(db, u"T", 4 << 20, true, false, 0, 0, false);  // a cache like SQLite's
    Body b(kBody);
    for (uint32 k : keys) {
      b.bytes[0] = uint8(k);
      t.Insert(k, b, 0, 0);
    }
    uint32 found = 0;
    for (uint32 k : lookups) found += t.LoadRecord(k, b);
    benchmark::DoNotOptimize(found);
    if (!db.Close(true)) state.SkipWithError("close failed");
  }
  unlink(path.c_str());
}

void Sqlite(benchmark::State& state, bool full) {
  auto keys = Keys(), lookups = LookupOrder();
  std::string path = Temp(".sqlite");
  for (auto _ : state) {
    unlink(path.c_str());
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db, full ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "CREATE TABLE t(k INTEGER PRIMARY KEY, v BLOB)", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* ins = nullptr;
    sqlite3_prepare_v2(db, "INSERT OR IGNORE INTO t VALUES(?, ?)", -1, &ins, nullptr);
    uint8 body[16] = {};
    for (uint32 k : keys) {
      body[0] = uint8(k);
      sqlite3_bind_int64(ins, 1, k);
      sqlite3_bind_blob(ins, 2, body, 16, SQLITE_STATIC);
      sqlite3_step(ins);
      sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    sqlite3_stmt* sel = nullptr;
    sqlite3_prepare_v2(db, "SELECT v FROM t WHERE k = ?", -1, &sel, nullptr);
    uint32 found = 0;
    for (uint32 k : lookups) {
      sqlite3_bind_int64(sel, 1, k);
      found += sqlite3_step(sel) == SQLITE_ROW;
      sqlite3_reset(sel);
    }
    sqlite3_finalize(sel);
    benchmark::DoNotOptimize(found);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
  }
  unlink(path.c_str());
}

void BM_EngineBulk(benchmark::State& s) { Engine(s, false); }
void BM_SqliteBulk(benchmark::State& s) { Sqlite(s, false); }
void BM_EngineCommit(benchmark::State& s) { Engine(s, true); }
void BM_SqliteCommit(benchmark::State& s) { Sqlite(s, true); }
BENCHMARK(BM_EngineBulk)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SqliteBulk)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_EngineCommit)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SqliteCommit)->Unit(benchmark::kMillisecond)->Iterations(3);

// A 4 MB database: its committing flush (copy, fsync, rename) against a
// plain copy of the same file.
std::string Make4MB() {
  std::string path = Temp("_4mb.db");
  tq7PWString wpath(path.c_str());
  dbDatabase db;
  db.Create(wpath.GetString(), nullptr, 0);
  Table t(kBody);
  t.Create(db, u"T", 0, true, false, 0, 0, false);
  Body b(kBody);
  for (uint32 k = 0; db.StreamSize() < 4u << 20; ++k) t.Insert(k, b, 0, 0);
  db.Close(true);
  return path;
}

void BM_CommittingFlush4MB(benchmark::State& state) {
  Platform platform;
  std::string path = Make4MB(), work = path + ".work";
  tq7PWString wpath(path.c_str()), wwork(work.c_str());
  dbDatabase db;
  db.OpenFile(wpath.GetString(), wwork.GetString(), false, 0, 0);
  Table t(kBody);
  t.Open(db, u"T", 0, false);
  Body b(kBody);
  uint32 k = 0x80000000u;
  for (auto _ : state) {
    t.Insert(k++, b, 0, 0);  // one change, so that the flush commits
    if (!db.Flush(false, true)) state.SkipWithError("commit failed");
  }
  db.Close(false);
  unlink(path.c_str());
}

void BM_CopyFile4MB(benchmark::State& state) {
  Platform platform;
  std::string path = Make4MB(), copy = path + ".copy";
  tq7PWString wpath(path.c_str()), wcopy(copy.c_str());
  for (auto _ : state) tq7PFiles::CopyFile(wpath.GetString(), wcopy.GetString(), true);
  unlink(path.c_str());
  unlink(copy.c_str());
}
BENCHMARK(BM_CommittingFlush4MB)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_CopyFile4MB)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
