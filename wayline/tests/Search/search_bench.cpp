// Typed Andorra queries through the location engine's keyword search (start
// to results, on its worker thread, over the written map's keyword index)
// against SQLite's full-text index (FTS5, prefix queries) over the same
// names in memory: what a user would pick instead for a name search. The
// same pair over a large written index (200,000 names of two words each,
// "a<i mod 1000> b<i / 1000>") shows how each scales.
//
// Ours: each query is a search started on the location engine's own thread
// (a thread per search), which reads the index records from the map file
// through the block cache, fills the candidate table, reads the found
// locations and sorts them; the caller waits for the search's progress end,
// as an application's listener does. The engine's information lines are
// kept out (the log keeps warnings). SQLite: a prepared MATCH statement on
// the caller's thread over an in-memory table, up to 15 names a query; and
// the same with each query on a thread started for it (the engine's
// schedule: most of its time a query is the search thread's start).
// Of a query's time, about 45 µs pass between the search's start and its
// thread's first run and about 30 µs on that thread (the found locations'
// read, from a block cache emptied by the resize at the search's start, is
// about half); the thread per search and the cache resizes are the location
// engine's own steps.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Logger.h"
#include "Platform/Streams/PlatformRegistries.h"
#include "Platform/TQ7Platform.h"
#include "andorra_keyword_map.h"
#include "large_keyword_town.h"
#include "support/level_log.h"

namespace {

void StartPlatform() {
  tq7Platform::Init(0);
  // The engine's information lines stay out of the measurement (an
  // application's log keeps warnings and errors).
  tq7Platform::Get()->GetLogger()->SetHook(new wayline_test::LevelLog(TQ7_LOG_WARNING, stderr));
  tq7PRegistries::Init();
}

const char* const kQueries[] = {"meritxell", "avinguda meritxell", "sant julia", "encamp", "caprabo",
                                "carrer major", "hotel", "placa"};
const char* const kMatches[] = {"meritxell*", "avinguda* meritxell*", "sant* julia*", "encamp*", "caprabo*",
                                "carrer* major*", "hotel*", "placa*"};

void BM_KeywordSearchThroughTheLocationEngine(benchmark::State& state) {
  StartPlatform();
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

// SQLite's full-text index over the names in memory, the matches of each
// state iteration run with at most 15 rows each: on the caller's thread, or
// each on a thread started for it and waited for, as the engine runs its
// searches.
template <typename Names, size_t N>
void RunSqliteFullText(benchmark::State& state, const Names& names, const char* const (&matches)[N],
                       bool threadPerQuery = false) {
  sqlite3* db = nullptr;
  sqlite3_open(":memory:", &db);
  sqlite3_exec(db, "CREATE VIRTUAL TABLE names USING fts5(name, tokenize='unicode61 remove_diacritics 2')", nullptr,
               nullptr, nullptr);
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO names(name) VALUES (?)", -1, &insert, nullptr);
  names([&](const std::string& name) {
    sqlite3_bind_text(insert, 1, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(insert);
    sqlite3_reset(insert);
  });
  sqlite3_finalize(insert);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_stmt* select = nullptr;
  sqlite3_prepare_v2(db, "SELECT name FROM names WHERE names MATCH ? LIMIT 15", -1, &select, nullptr);
  size_t found = 0;
  auto query = [&](const char* m) {
    sqlite3_bind_text(select, 1, m, -1, SQLITE_STATIC);
    while (sqlite3_step(select) == SQLITE_ROW) ++found;
    sqlite3_reset(select);
  };
  for (auto _ : state)
    for (const char* m : matches) {
      if (threadPerQuery)
        std::thread(query, m).join();
      else
        query(m);
    }
  state.counters["results"] = double(found) / double(state.iterations());
  sqlite3_finalize(select);
  sqlite3_close(db);
}

void BM_SqliteFullTextIndex(benchmark::State& state) {
  RunSqliteFullText(
      state,
      [](const std::function<void(const std::string&)>& add) {
        for (const osmmap::SearchLocation& l : andorra_search::Andorra().map->searchLocations) add(l.name);
      },
      kMatches);
}
BENCHMARK(BM_SqliteFullTextIndex)->Unit(benchmark::kMillisecond);

void BM_SqliteFullTextIndexOnAThreadPerQuery(benchmark::State& state) {
  RunSqliteFullText(
      state,
      [](const std::function<void(const std::string&)>& add) {
        for (const osmmap::SearchLocation& l : andorra_search::Andorra().map->searchLocations) add(l.name);
      },
      kMatches, true);
}
BENCHMARK(BM_SqliteFullTextIndexOnAThreadPerQuery)->Unit(benchmark::kMillisecond);

constexpr uint32_t kLargeNames = 200000, kFirstWords = 1000;
const char* const kLargeQueries[] = {"a123", "a123 b045", "a12", "b199", "a999 b000", "a5 b10"};
const char* const kLargeMatches[] = {"a123*", "a123* b045*", "a12*", "b199*", "a999* b000*", "a5* b10*"};

std::string FirstWord(uint32_t i) {
  char w[8];
  std::snprintf(w, sizeof w, "a%03u", unsigned(i % kFirstWords));
  return w;
}
std::string SecondWord(uint32_t i) {
  char w[8];
  std::snprintf(w, sizeof w, "b%03u", unsigned(i / kFirstWords));
  return w;
}

void BM_KeywordSearchLargeIndex(benchmark::State& state) {
  StartPlatform();
  {
    std::vector<std::string> keys;
    for (uint32_t i = 0; i < kFirstWords; ++i) keys.push_back(FirstWord(i));
    for (uint32_t i = 0; i < kLargeNames; i += kFirstWords) keys.push_back(SecondWord(i));
    search_town::LargeKeywordTown town;
    const bool built = town.Build(kLargeNames, keys, [&](const std::vector<uint32_t>& numbers,
                                                         search_town::LargeKeywordTown::Lists& lists) {
      std::map<std::string, std::pair<uint32_t, uint32_t>> running;  // x and cell per key
      for (uint32_t i = 0; i < kLargeNames; ++i)
        for (const std::string& key : {FirstWord(i), SecondWord(i)}) {
          auto& r = running[key];
          search_town::LargeKeywordTown::PutEntry(lists[key], r.first, r.second, numbers[i], 0);
        }
    });
    if (!built) {
      state.SkipWithError("town not built");
    } else {
      CAlgorithmsBuffer buffers;
      size_t found = 0;
      for (auto _ : state)
        for (const char* q : kLargeQueries) {
          CSearchResults out;
          town.Search(q, out, buffers);
          found += out.GetPOICount();
        }
      state.counters["results"] = double(found) / double(state.iterations());
      buffers.Release();
    }
  }
  tq7PRegistries::Shutdown();
  tq7Platform::Shutdown(0);
}
BENCHMARK(BM_KeywordSearchLargeIndex)->Unit(benchmark::kMillisecond);

void BM_SqliteFullTextLargeIndex(benchmark::State& state) {
  RunSqliteFullText(
      state,
      [](const std::function<void(const std::string&)>& add) {
        for (uint32_t i = 0; i < kLargeNames; ++i) add(FirstWord(i) + " " + SecondWord(i));
      },
      kLargeMatches);
}
BENCHMARK(BM_SqliteFullTextLargeIndex)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
