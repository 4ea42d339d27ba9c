// The keyword search over the Andorra map written from the OpenStreetMap
// extract with its keyword index: the real map manager opens the installed
// map, the location engine runs the search on its worker thread, and the
// results are checked against the extract's own names and positions
// (libosmium's reading of it).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>

#include "Engine/Managers/MapScene.h"
#include "Engine/MapRes/ListInstalledMaps.h"
#include "Engine/MapRes/MapDB.h"
#include "Engine/QTMap/QTMapLoader.h"
#include "OsmMap.h"
#include "Platform/LanguageCode.h"
#include "Platform/StrOps.h"
#include "SearchSys/Search/SSearchEngine.h"
#include "SearchSys/inc/Common/BufferMgr.h"
#include "SearchSys/inc/Common/DBReading_3D.h"
#include "SearchSys/inc/Common/UIString.h"
#include "SearchSys/inc/Location/LocationEngine.h"
#include "andorra_keyword_map.h"
#include "platform_fixture.h"
#include <sqlite3.h>

namespace {

using andorra_search::Andorra;
using andorra_search::AndorraEngine;
using andorra_search::Written;

std::u16string Utf16(const std::string& s) {
  tq7PWString w;
  w.AssignUTF8(s.c_str());
  return std::u16string(w.GetString());
}
std::string Utf8(const wchar* s) {
  tq7PAString a;
  char buffer[2048];
  const int32 n = TQ7WideToUTF8(s, int32(std::char_traits<wchar>::length(s)), buffer, int32(sizeof buffer) - 1);
  return std::string(buffer, n > 0 ? size_t(n) : 0);
}
// The words of a name as the search folds them.
std::vector<std::u16string> Words(const std::string& name) {
  std::vector<std::u16string> out;
  std::u16string w = Utf16(name), cur;
  w.push_back(u' ');
  for (char16_t c : w) {
    if (std::u16string(u" (),.:;<>[]{}-").find(c) != std::u16string::npos) {
      if (!cur.empty()) {
        TQ7StrNormalizeForSearch(cur.data(), false);
        cur.resize(std::char_traits<char16_t>::length(cur.c_str()));
        out.push_back(cur);
      }
      cur.clear();
    } else {
      cur.push_back(c);
    }
  }
  return out;
}
// Every query word begins a word of the name.
bool Matches(const std::string& name, const std::string& query) {
  const std::vector<std::u16string> words = Words(name);
  for (const std::u16string& q : Words(query)) {
    if (q.find_first_not_of(u"0123456789") == std::u16string::npos) continue;  // house numbers are optional
    bool found = false;
    for (const std::u16string& w : words) found |= w.compare(0, q.size(), q) == 0;
    if (!found) return false;
  }
  return true;
}

// The map's interface strings: a placeholder text per id ("ui <id>"), the
// shops' category named "Shops & Supermarkets".
class PlaceholderStrings : public IUIString {
 public:
  const wchar* GetUIString(uint32 id) override {
    texts[id] = id == 197 + osmmap::kPoiShop ? u"Shops & Supermarkets" : u"ui " + Utf16(std::to_string(id));
    return texts[id].c_str();
  }
  std::map<uint32, std::u16string> texts;
};

class AndorraSearchTest : public testing_platform::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    Bind(Andorra().root);
  }
  void TearDown() override {
    Unbind();
    TSearchResourcesRegistry::Destroy();  // the installed reader's entry and its buffers
    PlatformTest::TearDown();
  }
  void Bind(const std::string& root) {
    bound.reset(new AndorraEngine);
    ASSERT_TRUE(bound->Bind(root, &strings));
    engine = bound->engine;
    reader = bound->reader.get();
    mapId = bound->mapId;
  }
  void Unbind() { bound.reset(); }
  static CLocationEngine::TRequest FreeText(const std::string& text) { return AndorraEngine::FreeText(text); }
  void Run(const CLocationEngine::TRequest& q) { ASSERT_TRUE(bound->Run(q)); }
  std::vector<std::string> Labels() {
    std::vector<std::string> out;
    CSearchResults* r = engine->GetResults();
    for (uint32 i = 0; i < r->GetPOICount(); ++i) out.push_back(Utf8(r->results[i].name.GetString()));
    return out;
  }
  // The first line of a label, without a country part.
  static std::string NameOf(const std::string& label) {
    std::string s = label.substr(0, label.find('\r'));
    const size_t bracket = s.find("[;;;;");
    return bracket == std::string::npos ? s : s.substr(0, bracket);
  }

  PlaceholderStrings strings;
  std::unique_ptr<AndorraEngine> bound;
  CLocationEngine* engine = nullptr;
  C3DFile* reader = nullptr;
  uint32 mapId = 0;
};

// Typed names find what they mean: the streets, settlements and shops of
// the extract whose words the query's words begin, placed where the
// extract puts them, ranked and without duplicates.
TEST_F(AndorraSearchTest, TypedNamesFindTheExtractsPlaces) {
  const Written& w = Andorra();
  struct Case {
    const char* query;
    const char* expected;  // a label (first line) that must be among the results
  } cases[] = {
      {"meritxell", "Avinguda Meritxell"},
      {"avinguda meritxell", "Avinguda Meritxell"},
      {"sant julia", "Sant Julià de Lòria"},
      {"encamp", "Encamp"},
      {"caprabo", "Caprabo"},
      {"avinguda meritxell 12", "Avinguda Meritxell"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    Run(FreeText(c.query));
    EXPECT_EQ(0u, engine->GetErrorCode());
    const std::vector<std::string> labels = Labels();
    std::set<std::string> names;
    for (const std::string& l : labels) {
      EXPECT_TRUE(names.insert(l).second) << "a duplicate: " << l;
      EXPECT_TRUE(Matches(NameOf(l), c.query)) << l;
    }
    bool found = false;
    for (const std::string& l : labels) found |= NameOf(l) == c.expected;
    EXPECT_TRUE(found) << "expected " << c.expected;
    std::printf("andorra search \"%s\": %zu results:", c.query, labels.size());
    for (const std::string& l : labels) std::printf(" [%s]", NameOf(l).c_str());
    if (!labels.empty()) {
      const TLocationData& d = engine->GetResults()->results[0];
      std::printf("; first of class %u at (%.5f, %.5f)", unsigned(d.Flags()), d.X() / 1e5, d.Y() / 1e5);
    }
    std::printf("\n");
  }
  // a point of interest's label: its name, then its category's name
  Run(FreeText("caprabo"));
  ASSERT_EQ(1u, engine->GetResults()->GetPOICount());
  const TLocationData& shop = engine->GetResults()->results[0];
  EXPECT_EQ(osmmap::kPoiNodeType, shop.Type());
  EXPECT_EQ(osmmap::kPoiShop, shop.Category());
  EXPECT_EQ("Caprabo\rShops & Supermarkets", Utf8(shop.name.GetString()));
  // every location the writer wrote under a matching name is found (up to
  // the limit), and each sits where the extract puts it
  Run(FreeText("meritxell"));
  CSearchResults* r = engine->GetResults();
  size_t expected = 0;
  for (const osmmap::SearchLocation& l : w.map->searchLocations) expected += Matches(l.name, "meritxell");
  EXPECT_EQ(std::min<size_t>(expected, 15), r->GetPOICount());
  for (uint32 i = 0; i < r->GetPOICount(); ++i) {
    const TLocationData& d = r->results[i];
    const std::string name = NameOf(Utf8(d.name.GetString()));
    bool near = false;
    if (d.Type() == TLocationData::kTypeStreet) {
      for (const osmroads::Link& link : w.net.links)
        if (w.net.ways[link.way].name == name)
          for (const auto& p : link.points) near |= std::abs(p.first - d.X()) <= 2 && std::abs(p.second - d.Y()) <= 2;
    } else {
      for (const osmroads::Place& p : w.net.places)
        if (p.name == name)
          near |= std::abs(p.point.first - d.X()) <= 800 && std::abs(p.point.second - d.Y()) <= 800;
    }
    EXPECT_TRUE(near) << name << " at " << d.X() << ", " << d.Y();
  }
}

// The request's errors and hints.
TEST_F(AndorraSearchTest, ErrorsAndHints) {
  struct Case {
    const char* query;
    uint32 kind, error, hint;
    bool empty;
  } cases[] = {
      {"   ", 0, 10, 19, true},
      {"meritxell<ISO>DE<\\ISO>", 0, 10, 19, true},
      {"qqqzzzx", 0, 0, 21, true},
      {"meritxell", 6, 10, 19, true},
      {"meritxell", 0, 0, 19, false},
  };
  // addresses only: the points of interest's group lies above the highest group asked for
  CLocationEngine::TRequest addresses = FreeText("caprabo");
  addresses.objectTypeMask = 1;
  Run(addresses);
  EXPECT_EQ(0u, engine->GetErrorCode());
  EXPECT_EQ(0u, engine->GetResults()->GetPOICount());
  uint32 nothing = 0;
  engine->GetStatusCode(nothing);
  EXPECT_EQ(21u, nothing);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    CLocationEngine::TRequest q = FreeText(c.query);
    q.kind = c.kind;
    Run(q);
    EXPECT_EQ(c.error, engine->GetErrorCode());
    uint32 hint = 0;
    engine->GetStatusCode(hint);
    EXPECT_EQ(c.hint, hint);
    EXPECT_EQ(c.empty, engine->GetResults()->GetPOICount() == 0);
  }
}

// A country tag confines the search to the tagged country's maps.
TEST_F(AndorraSearchTest, ACountryTagKeepsTheSearchInItsCountry) {
  Run(FreeText("meritxell<ISO>AND<\\ISO>"));
  EXPECT_EQ(0u, engine->GetErrorCode());
  const std::vector<std::string> tagged = Labels();
  Run(FreeText("meritxell"));
  EXPECT_EQ(Labels().size(), tagged.size());
  EXPECT_FALSE(tagged.empty());
  // a country without maps here
  Run(FreeText("meritxell<ISO>FRA<\\ISO>"));
  EXPECT_EQ(10u, engine->GetErrorCode());
  EXPECT_EQ(0u, engine->GetResults()->GetPOICount());
}

// The cancel flag set from another thread while the maps are searched ends
// the search with error 11 and an empty list; a search that ends first
// hands over its whole list.
TEST_F(AndorraSearchTest, CancelFromAnotherThread) {
  CLocationEngine::TRequest q = FreeText("carrer");
  q.worldPoint = q.point;
  uint32 cancelled = 0;
  for (int round = 0; round < 40; ++round) {
    std::atomic<uint32> cancel{0};
    CSearchResults list;
    CSSearchEngine search(reader, &q, &cancel, &list, C3DFile::GetSearchBuffer(mapId), nullptr, engine);
    std::thread stopper([&] {
      std::this_thread::sleep_for(std::chrono::microseconds(50 * round));
      cancel.store(1, std::memory_order_release);
    });
    EXPECT_TRUE(search.Execute());
    stopper.join();
    if (search.GetError() == 11) {
      ++cancelled;
      EXPECT_EQ(0u, list.GetPOICount());
    } else {
      EXPECT_EQ(0u, search.GetError());
      EXPECT_EQ(15u, list.GetPOICount());
    }
  }
  EXPECT_GT(cancelled, 0u);
  // set before the search: no map is searched
  std::atomic<uint32> cancel{1};
  CSearchResults list;
  CSSearchEngine search(reader, &q, &cancel, &list, C3DFile::GetSearchBuffer(mapId), nullptr, engine);
  EXPECT_TRUE(search.Execute());
  EXPECT_EQ(11u, search.GetError());
  EXPECT_EQ(0u, list.GetPOICount());
}

// A damaged keyword index: base-index offsets that do not ascend, or that
// point past the key block, are map data errors (12), never huge record
// lengths.
TEST_F(AndorraSearchTest, ADamagedKeywordIndexIsADataError) {
  const Written& w = Andorra();
  const mapwriter::LocationIndex& index = w.map->locations;
  size_t at = 0;
  while (at < index.names.size() && index.names[at] != "meritxell") ++at;
  ASSERT_LT(at + 1, index.names.size());
  struct Case {
    const char* what;
    size_t entry;
    uint32 value;
  } cases[] = {
      {"the next offset where this one starts: no room for its key", at + 1, index.offsets[at]},
      {"an offset past the key block", at, uint32(index.records.size()) + 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    char tmpl[] = "/tmp/wayline_search_damagedXXXXXX";
    ASSERT_NE(nullptr, mkdtemp(tmpl));
    const std::string root = tmpl;
    std::filesystem::copy(w.root, root, std::filesystem::copy_options::recursive);
    osmmap::OsmMap patched = *w.map;
    for (int k = 0; k < 4; ++k) patched.locations.index[4 * c.entry + k] = uint8_t(c.value >> (8 * k));
    const mapwriter::Bytes file = mapwriter::RegionFile(patched.RegionSpecOf());
    const std::string path = root + "/Data/Maps/" + std::to_string(patched.options.mapId) + ".cmap";
    ASSERT_TRUE(std::filesystem::exists(path));
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    Unbind();
    Bind(root);
    Run(FreeText("meritxell"));
    EXPECT_EQ(12u, engine->GetErrorCode());
    EXPECT_EQ(0u, engine->GetResults()->GetPOICount());
    Unbind();
    std::filesystem::remove_all(root);
    Bind(w.root);
  }
}

// The engine against SQLite's full-text index over the same names (FTS5,
// tokenizer unicode61 without diacritics, prefix queries "w1* w2*"): on
// names that both split alike (no apostrophe or hyphen), every name FTS5
// finds is among the engine's results.
TEST_F(AndorraSearchTest, EveryNameTheFullTextIndexFindsIsFound) {
  const Written& w = Andorra();
  sqlite3* db = nullptr;
  ASSERT_EQ(SQLITE_OK, sqlite3_open(":memory:", &db));
  std::unique_ptr<sqlite3, int (*)(sqlite3*)> keep(db, sqlite3_close);
  ASSERT_EQ(SQLITE_OK, sqlite3_exec(db, "CREATE VIRTUAL TABLE names USING fts5(name, tokenize='unicode61 remove_diacritics 2')",
                                    nullptr, nullptr, nullptr));
  sqlite3_stmt* insert = nullptr;
  ASSERT_EQ(SQLITE_OK, sqlite3_prepare_v2(db, "INSERT INTO names(name) VALUES (?)", -1, &insert, nullptr));
  for (const osmmap::SearchLocation& l : w.map->searchLocations) {
    if (l.name.find_first_of("'-") != std::string::npos) continue;
    sqlite3_bind_text(insert, 1, l.name.c_str(), -1, SQLITE_TRANSIENT);
    ASSERT_EQ(SQLITE_DONE, sqlite3_step(insert));
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  const char* queries[] = {"meritxell", "avinguda", "carrer major", "sant julia", "farmacia", "hotel", "placa",
                           "escaldes", "canillo", "la massana", "pas", "caprabo"};
  size_t checked = 0;
  for (const char* query : queries) {
    SCOPED_TRACE(query);
    std::string match;
    for (const std::u16string& word : Words(query)) match += (match.empty() ? "" : " ") + Utf8(word.c_str()) + "*";
    sqlite3_stmt* select = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_prepare_v2(db, "SELECT DISTINCT name FROM names WHERE names MATCH ?", -1, &select, nullptr));
    sqlite3_bind_text(select, 1, match.c_str(), -1, SQLITE_TRANSIENT);
    std::set<std::string> found;
    while (sqlite3_step(select) == SQLITE_ROW) found.insert(reinterpret_cast<const char*>(sqlite3_column_text(select, 0)));
    sqlite3_finalize(select);
    CLocationEngine::TRequest q = FreeText(query);
    q.maxResults = 100;
    Run(q);
    std::set<std::string> engineNames;
    for (const std::string& l : Labels()) engineNames.insert(NameOf(l));
    if (found.size() > 100) continue;
    for (const std::string& name : found) EXPECT_TRUE(engineNames.count(name)) << name;
    checked += found.size();
    std::printf("andorra search \"%s\": SQLite's full-text index finds %zu names, the engine %zu\n", query,
                found.size(), engineNames.size());
  }
  EXPECT_GT(checked, 20u);
}

// An address step: the streets of one town whose words the typed text
// begins, through the town's address-step key, in label order.
TEST_F(AndorraSearchTest, TheStreetsOfATownBeginningAsTyped) {
  const Written& w = Andorra();
  uint32 city = 0;
  for (const osmmap::SearchLocation& l : w.map->searchLocations)
    if (l.group == 1 && l.name == "Andorra la Vella") city = l.city;
  ASSERT_NE(0u, city);
  std::vector<std::string> expected;
  for (const osmmap::SearchLocation& l : w.map->searchLocations)
    if (l.group == 5 && l.city == city && Matches(l.name, "av")) expected.push_back(l.name);
  std::sort(expected.begin(), expected.end(), [](const std::string& a, const std::string& b) {
    return TQ7StrCmp(Utf16(a).c_str(), Utf16(b).c_str()) < 0;
  });
  ASSERT_GE(expected.size(), 2u);
  CLocationEngine::TRequest q = FreeText("av");
  q.kind = 7;
  q.flags = 8;  // streets
  q.maxResults = 100;
  q.addressStep[1] = int32(city);
  q.addressStep[4] = 2;  // the streets of a city
  q.addressStep[6] = int32(uint32(w.map->options.country) | mapId << 8);
  Run(q);
  EXPECT_EQ(0u, engine->GetErrorCode());
  std::vector<std::string> names;
  for (const std::string& l : Labels()) names.push_back(NameOf(l));
  EXPECT_EQ(expected, names);
  std::printf("andorra search: streets of Andorra la Vella beginning \"av\": %zu\n", names.size());
  // a step without its scenario bit is invalid; a street's house numbers
  // are not searched by keyword yet
  q.flags = 4;
  Run(q);
  EXPECT_EQ(10u, engine->GetErrorCode());
  q.flags = 16;
  q.addressStep[4] = 4 | 1 << 4;
  Run(q);
  EXPECT_NE(10u, engine->GetErrorCode());
  q.flags = 64;
  Run(q);
  EXPECT_EQ(10u, engine->GetErrorCode());
}

// A word that begins a point-of-interest category's name finds the places
// of that category, named so or not.
TEST_F(AndorraSearchTest, ACategoryNameFindsItsPlaces) {
  const Written& w = Andorra();
  std::set<std::string> shops;
  for (const osmmap::SearchLocation& l : w.map->searchLocations)
    if (l.group == 8 && l.category == osmmap::kPoiShop) shops.insert(l.name);
  ASSERT_GT(shops.size(), 3u);
  CLocationEngine::TRequest q = FreeText("supermark");
  q.maxResults = 200;
  Run(q);
  EXPECT_EQ(0u, engine->GetErrorCode());
  std::set<std::string> found;
  CSearchResults* r = engine->GetResults();
  for (uint32 i = 0; i < r->GetPOICount(); ++i) {
    EXPECT_EQ(osmmap::kPoiShop, r->results[i].Category());
    found.insert(NameOf(Utf8(r->results[i].name.GetString())));
  }
  EXPECT_EQ(shops, found);
  std::printf("andorra search \"supermark\": %zu shops\n", found.size());
}

}  // namespace
