// Typed Andorra queries through the location engine's keyword search (start
// to results, on its worker thread, over the written map's keyword index)
// against SQLite's full-text index (FTS5, prefix queries) over the same
// names in memory: what a user would pick instead for a name search.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "Platform/Streams/PlatformRegistries.h"
#include "Platform/TQ7Platform.h"
#include "andorra_keyword_map.h"

namespace {

const char* const kQueries[] = {"meritxell", "avinguda meritxell", "sant julia", "encamp", "caprabo",
                                "carrer major", "hotel", "placa"};
const char* const kMatches[] = {"meritxell*", "avinguda* meritxell*", "sant* julia*", "encamp*", "caprabo*",
                                "carrer* major*", "hotel*", "placa*"};

void BM_KeywordSearchThroughTheLocationEngine(benchmark::State& state) {
  tq7Platform::Init(0);
  tq7PRegistries::Init();
  {
    andorra_search::AndorraEngine bound;
    if (!bound.Bind(andorra_search::Andorra().root, nullptr)) return state.SkipWithError("map not bound");
    size_t found = 0;
    for (auto _ : state)
      for (const char* q : kQueries) {
        bound.Run(andorra_search::AndorraEngine::FreeText(q));
        found += bound.engine->GetResults()->GetPOICount();
      }
    state.counters["results"] = double(found) / double(state.iterations());
  }
  tq7PRegistries::Shutdown();
  tq7Platform::Shutdown(0);
}
BENCHMARK(BM_KeywordSearchThroughTheLocationEngine)->Unit(benchmark::kMillisecond);

void BM_SqliteFullTextIndex(benchmark::State& state) {
  sqlite3* db = nullptr;
  sqlite3_open(":memory:", &db);
  sqlite3_exec(db, "CREATE VIRTUAL TABLE names USING fts5(name, tokenize='unicode61 remove_diacritics 2')", nullptr,
               nullptr, nullptr);
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO names(name) VALUES (?)", -1, &insert, nullptr);
  for (const osmmap::SearchLocation& l : andorra_search::Andorra().map->searchLocations) {
    sqlite3_bind_text(insert, 1, l.name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(insert);
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  sqlite3_stmt* select = nullptr;
  sqlite3_prepare_v2(db, "SELECT name FROM names WHERE names MATCH ? LIMIT 15", -1, &select, nullptr);
  size_t found = 0;
  for (auto _ : state)
    for (const char* m : kMatches) {
      sqlite3_bind_text(select, 1, m, -1, SQLITE_STATIC);
      while (sqlite3_step(select) == SQLITE_ROW) ++found;
      sqlite3_reset(select);
    }
  state.counters["results"] = double(found) / double(state.iterations());
  sqlite3_finalize(select);
  sqlite3_close(db);
}
BENCHMARK(BM_SqliteFullTextIndex)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
