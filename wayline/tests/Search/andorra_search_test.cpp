// The keyword search over the Andorra map written from the OpenStreetMap
// extract with its keyword index: the real map manager opens the installed
// map, the location engine runs the search on its worker thread, and the
// results are checked against the extract's own names and positions
// (libosmium's reading of it).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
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
#include "support/capture_log.h"
#include "support/holding_progress.h"
#include "support/numbered_ui_strings.h"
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
struct PlaceholderStrings : wayline_test::NumberedUiStrings {
  PlaceholderStrings() : NumberedUiStrings("ui ") { named[197 + osmmap::kPoiShop] = u"Shops & Supermarkets"; }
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
  void Bind(const std::string& root, andorra_search::EVariant variant = andorra_search::kPlain) {
    bound.reset(new AndorraEngine);
    ASSERT_TRUE(bound->Bind(root, &strings, variant));
    engine = bound->engine;
    reader = bound->reader.get();
    mapId = bound->mapId;
  }
  void Unbind() {
    bound.reset();
    if (!patchedRoot.empty()) std::filesystem::remove_all(patchedRoot);
    patchedRoot.clear();
  }
  static CLocationEngine::TRequest FreeText(const std::string& text) { return AndorraEngine::FreeText(text); }
  void Run(const CLocationEngine::TRequest& q) { ASSERT_TRUE(bound->Run(q)); }
  std::vector<std::string> Labels() {
    std::vector<std::string> out;
    CSearchResults* r = engine->GetResults();
    for (uint32 i = 0; i < r->GetPOICount(); ++i) out.push_back(Utf8(r->results[i].name.GetString()));
    return out;
  }
  // The first line of a label, without a country part.
  // a label's first line
  static std::string FirstLine(const std::string& label) { return label.substr(0, label.find('\r')); }
  // a label's name: its first line without its areas (" [a; b; ISO]" or "[;;;;ISO]")
  static std::string NameOf(const std::string& label) {
    std::string s = FirstLine(label);
    const size_t bracket = s.find("[;;;;");
    if (bracket != std::string::npos) return s.substr(0, bracket);
    const size_t areas = s.rfind(" [");
    return areas != std::string::npos && s.back() == ']' ? s.substr(0, areas) : s;
  }

  // Binds a copy of the Andorra map's folder whose region file is the
  // patched map's and runs a free-text search on it (the copy is removed
  // when the test unbinds it).
  void RunOnPatched(const osmmap::OsmMap& patched, const std::string& query) {
    Unbind();
    char tmpl[] = "/tmp/wayline_search_damagedXXXXXX";
    ASSERT_NE(nullptr, mkdtemp(tmpl));
    patchedRoot = tmpl;
    std::filesystem::copy(Andorra().root, patchedRoot, std::filesystem::copy_options::recursive);
    const mapwriter::Bytes file = mapwriter::RegionFile(patched.RegionSpecOf());
    const std::string path = patchedRoot + "/Data/Maps/" + std::to_string(patched.options.mapId) + ".cmap";
    ASSERT_TRUE(std::filesystem::exists(path));
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    Bind(patchedRoot);
    Run(FreeText(query));
  }

  std::string patchedRoot;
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
  // (a street's address points and the street are one result)
  std::set<std::string> expected;
  for (const osmmap::SearchLocation& l : w.map->searchLocations)
    if (Matches(l.name, "meritxell")) expected.insert(l.name);
  EXPECT_EQ(std::min<size_t>(expected.size(), 15), r->GetPOICount());
  for (uint32 i = 0; i < r->GetPOICount(); ++i) {
    const TLocationData& d = r->results[i];
    const std::string name = NameOf(Utf8(d.name.GetString()));
    bool near = false;
    if (d.Type() == TLocationData::kTypeStreet) {
      for (const osmroads::Link& link : w.net.links)
        if (w.net.ways[link.way].name == name)
          for (const auto& p : link.points) near |= std::abs(p.first - d.X()) <= 2 && std::abs(p.second - d.Y()) <= 2;
    } else if (d.Type() == 14) {
      // address points: at one of the street's house numbers
      for (const osmroads::Address& a : w.net.addresses)
        if (a.street == name) near |= a.point.first == d.X() && a.point.second == d.Y();
    } else {
      for (const osmroads::Place& p : w.net.places)
        if (p.name == name)
          near |= std::abs(p.point.first - d.X()) <= 800 && std::abs(p.point.second - d.Y()) <= 800;
    }
    EXPECT_TRUE(near) << name << " at " << d.X() << ", " << d.Y();
  }
}

// A typed house number is placed on the street's link whose numbers hold it,
// on the side of its parity, and named in the label.
TEST_F(AndorraSearchTest, AHouseNumberIsPlacedOnItsStreet) {
  const Written& w = Andorra();
  std::vector<const osmmap::Record*> meritxell;
  for (const osmmap::Record& r : w.map->records)
    if (!r.houseNumbers.empty() && w.net.ways[w.net.links[r.link].way].name == "Avinguda Meritxell")
      meritxell.push_back(&r);
  ASSERT_FALSE(meritxell.empty());
  for (uint32 n : {meritxell[0]->houseNumbers.front(), meritxell[0]->houseNumbers.back()}) {
    const std::string query = "avinguda meritxell " + std::to_string(n);
    SCOPED_TRACE(query);
    Run(FreeText(query));
    EXPECT_EQ(0u, engine->GetErrorCode());
    CSearchResults* r = engine->GetResults();
    ASSERT_GE(r->GetPOICount(), 1u);
    const TLocationData& d = r->results[0];
    EXPECT_EQ("<" + std::to_string(n) + "> Avinguda Meritxell", NameOf(Utf8(d.name.GetString())));
    EXPECT_EQ(CSSearchResults::eClassStreetNumber, d.Flags());
    std::printf("andorra search \"%s\": [%s] at (%.5f, %.5f)\n", query.c_str(), Utf8(d.name.GetString()).c_str(),
                d.X() / 1e5, d.Y() / 1e5);
    if (d.value1 == 0) {
      // at the street's address point of the number, where the extract puts it
      bool at = false;
      for (const osmroads::Address& a : w.net.addresses)
        at |= a.street == "Avinguda Meritxell" && a.number == n && a.point == std::make_pair(d.X(), d.Y());
      EXPECT_TRUE(at) << d.X() << ", " << d.Y();
      continue;
    }
    EXPECT_EQ(n % 2 ? 1 : 2, d.value1) << "the side of its parity";
    // on (beside) one of the street's records that carry numbers
    double nearest = 1e9;
    for (const osmmap::Record* rec : meritxell)
      for (const auto& p : rec->points) nearest = std::min(nearest, std::hypot(double(p.first - d.X()), double(p.second - d.Y())));
    EXPECT_LT(nearest, 40.0) << d.X() << ", " << d.Y();
  }
  // a number no record of the street holds leaves the street unplaced
  Run(FreeText("avinguda meritxell 9999"));
  ASSERT_GE(engine->GetResults()->GetPOICount(), 1u);
  EXPECT_EQ("Avinguda Meritxell", NameOf(Utf8(engine->GetResults()->results[0].name.GetString())));
}

// The address step of a street lists its house numbers: those of its
// records' address parts, smallest first, those beginning as typed.
TEST_F(AndorraSearchTest, AStreetsHouseNumbers) {
  const Written& w = Andorra();
  // the street with the most house numbers
  std::map<std::string, size_t> counts;
  for (const osmmap::Record& r : w.map->records) counts[w.net.ways[w.net.links[r.link].way].name] += r.houseNumbers.size();
  std::string street;
  for (const auto& c : counts)
    if (!c.first.empty() && (street.empty() || c.second > counts[street])) street = c.first;
  uint32 city = 0;
  for (const osmmap::SearchLocation& l : w.map->searchLocations)
    if (l.group == 5 && l.name == street) city = l.city;
  ASSERT_NE(0u, city) << street;
  // every number of the sides the writer gave the street's records
  std::set<uint32> numbers;
  for (const osmmap::Record& r : w.map->records) {
    if (r.houseNumbers.empty() || w.net.ways[w.net.links[r.link].way].name != street) continue;
    for (uint32 parity : {1u, 0u}) {
      std::vector<uint32> side;
      for (uint32 n : r.houseNumbers)
        if (n % 2 == parity) side.push_back(n);
      if (side.empty()) continue;
      for (uint32 n = side.front(); n <= side.back(); n += 2) numbers.insert(n);
    }
  }
  ASSERT_FALSE(numbers.empty());
  std::printf("andorra search: the house numbers of %s: %zu\n", street.c_str(), numbers.size());
  // all of them, those beginning as the first does, none for a digit none begins with
  const std::string first = std::to_string(*numbers.begin());
  for (const std::string& typed : {std::string(), first.substr(0, 1), first, std::string("0")}) {
    SCOPED_TRACE(typed);
    CLocationEngine::TRequest q = FreeText(typed + "\r" + street);
    q.type = 7;
    q.scenario = 16;  // house numbers
    q.maxResults = 10;
    q.addressStep[TSearchInput::eAreaCode] = int32(city);
    q.addressStep[TSearchInput::eLevel] = 4 | 1 << 4;  // a street of a city
    q.addressStep[TSearchInput::eLocationCode] = int32(uint32(w.map->options.country) | mapId << 8);
    Run(q);
    EXPECT_EQ(0u, engine->GetErrorCode());
    std::vector<uint32> want;
    for (uint32 n : numbers)
      if (std::to_string(n).compare(0, typed.size(), typed) == 0 && want.size() < 10) want.push_back(n);
    std::vector<uint32> got;
    CSearchResults* r = engine->GetResults();
    for (uint32 i = 0; i < r->GetPOICount(); ++i) {
      const std::string label = Utf8(r->results[i].name.GetString());
      const uint32 n = uint32(std::stoul(label.substr(1)));
      EXPECT_EQ("<" + std::to_string(n) + "> " + street, NameOf(label));
      EXPECT_EQ(n, uint32(r->results[i].values[2]));
      got.push_back(n);
    }
    EXPECT_EQ(want, got);
    std::printf("andorra search: house numbers of %s beginning \"%s\":", street.c_str(), typed.c_str());
    for (uint32 n : got) std::printf(" %u", n);
    std::printf("\n");
    if (typed == first) {
      EXPECT_FALSE(got.empty());
    }
  }
}

// A street's address points: a typed house number is placed at the point
// of its number where the extract puts it (or on the street's side of it
// when the street's numbers place it too: the two are one result), and the
// street's name alone finds the street once.
TEST_F(AndorraSearchTest, AStreetsAddressPoints) {
  const Written& w = Andorra();
  size_t atPoints = 0, tried = 0;
  for (const osmmap::SearchLocation& l : w.map->searchLocations) {
    if (l.group != 7) continue;
    std::multimap<uint32, std::pair<int32_t, int32_t>> numbers;
    for (const osmmap::AddressNode& n : w.map->addressNodes.at(l.name))
      for (const auto& h : n.numbers) numbers.emplace(h.first, h.second);
    ASSERT_FALSE(numbers.empty()) << l.name;
    // every number the writer gave the street's address nodes is one of the extract's
    for (const auto& n : numbers) {
      bool inExtract = false;
      for (const osmroads::Address& a : w.net.addresses)
        inExtract |= a.street == l.name && a.number == n.first && a.point == n.second;
      EXPECT_TRUE(inExtract) << l.name << " " << n.first;
    }
    const uint32 n = numbers.begin()->first;
    const std::string query = l.name + " " + std::to_string(n);
    SCOPED_TRACE(query);
    Run(FreeText(query));
    ++tried;
    EXPECT_EQ(0u, engine->GetErrorCode());
    size_t named = 0;
    CSearchResults* r = engine->GetResults();
    for (uint32 i = 0; i < r->GetPOICount(); ++i) {
      const TLocationData& d = r->results[i];
      const std::string name = NameOf(Utf8(d.name.GetString()));
      if (name.find(l.name) == std::string::npos) continue;
      ++named;
      if (name.compare(0, 1, "<") != 0 || d.value1 != 0) continue;
      // placed at an address point: one of the number's (its text begins as typed)
      const uint32 placed = uint32(std::stoul(name.substr(1)));
      EXPECT_EQ(0u, std::to_string(placed).rfind(std::to_string(n), 0)) << name;
      bool at = false;
      for (auto it = numbers.equal_range(placed); it.first != it.second; ++it.first)
        at |= it.first->second == std::make_pair(d.X(), d.Y());
      EXPECT_TRUE(at) << name << " at " << d.X() << ", " << d.Y();
      EXPECT_EQ(CSSearchResults::eClassStreetNumber, d.Flags());
      atPoints += at;
    }
    EXPECT_EQ(1u, named) << "the street and its address points are one result";
  }
  std::printf("andorra search: %zu streets with address points, %zu numbers placed at their points\n", tried,
              atPoints);
  EXPECT_GT(tried, 0u);
  EXPECT_GT(atPoints, 0u);
}

// On a map with the extract's areas a street's address points are labelled
// with the areas of their street, as the street is: its name alone finds it
// once, its label naming its areas.
TEST_F(AndorraSearchTest, AStreetWithAddressPointsIsOneResultWithItsAreas) {
  const Written& w = Andorra(andorra_search::kAdmins);
  Unbind();
  Bind(w.root, andorra_search::kAdmins);
  ASSERT_FALSE(w.net.admins.empty());
  size_t tried = 0;
  for (const osmmap::SearchLocation& l : w.map->searchLocations) {
    if (l.group != 7) continue;
    SCOPED_TRACE(l.name);
    Run(FreeText(l.name));
    ++tried;
    EXPECT_EQ(0u, engine->GetErrorCode());
    std::vector<std::string> named;
    CSearchResults* r = engine->GetResults();
    for (uint32 i = 0; i < r->GetPOICount(); ++i) {
      const std::string line = FirstLine(Utf8(r->results[i].name.GetString()));
      if (NameOf(line) == l.name) named.push_back(line);
    }
    ASSERT_EQ(1u, named.size()) << (named.empty() ? std::string() : named[0] + " / " + named.back());
    EXPECT_EQ("; AND]", named[0].substr(std::max<size_t>(named[0].size(), 6) - 6)) << named[0];
  }
  EXPECT_GT(tried, 0u);
}

// A settlement named in other languages is found by those names too, and
// its label is the name the typed words match (the plain name for its own).
TEST_F(AndorraSearchTest, ASettlementsNameInAnotherLanguage) {
  const Written& w = Andorra();
  size_t tried = 0;
  for (const osmmap::SearchLocation& l : w.map->searchLocations) {
    if (l.group != 1) continue;
    const osmroads::Place& p = w.net.places[l.place];
    for (const auto& v : p.names) {
      // a variant the plain name's words do not match
      if (v.first == "en" || Matches(p.name, v.second)) continue;
      ++tried;
      SCOPED_TRACE(p.name + " as " + v.second);
      Run(FreeText(v.second));
      bool found = false;
      for (const std::string& label : Labels()) found |= NameOf(label) == v.second;
      EXPECT_TRUE(found);
      Run(FreeText(p.name));
      found = false;
      for (const std::string& label : Labels()) found |= NameOf(label) == p.name;
      EXPECT_TRUE(found);
      if (tried == 1) std::printf("andorra search \"%s\" finds [%s]\n", v.second.c_str(), p.name.c_str());
    }
  }
  EXPECT_GT(tried, 0u);
}

// On a map with the extract's administrative areas a street's label names
// after the street the areas of its first record: areas of the extract
// that hold the street, from the smallest up, and the country's code.
TEST_F(AndorraSearchTest, AStreetsLabelNamesItsAreas) {
  Unbind();
  Bind(Andorra(andorra_search::kAdmins).root, andorra_search::kAdmins);
  const Written& w = Andorra(andorra_search::kAdmins);
  ASSERT_FALSE(w.net.admins.empty());
  size_t streets = 0;
  for (const char* query : {"avinguda meritxell", "carrer", "avinguda"}) {
    SCOPED_TRACE(query);
    Run(FreeText(query));
    CSearchResults* r = engine->GetResults();
    for (uint32 i = 0; i < r->GetPOICount(); ++i) {
      const TLocationData& d = r->results[i];
      if (d.Type() != TLocationData::kTypeStreet) continue;
      const std::string line = FirstLine(Utf8(d.name.GetString()));
      const size_t open = line.find(" [");
      ASSERT_NE(std::string::npos, open) << line;
      ASSERT_EQ(']', line.back()) << line;
      const std::string street = line.substr(0, open);
      std::vector<std::string> names;
      for (size_t from = open + 2;;) {
        const size_t end = line.find("; ", from);
        names.push_back(line.substr(from, (end == std::string::npos ? line.size() - 1 : end) - from));
        if (end == std::string::npos) break;
        from = end + 2;
      }
      EXPECT_EQ("AND", names.back()) << line;
      names.pop_back();
      EXPECT_FALSE(names.empty()) << line;
      // each an area of the extract holding a point of the street
      for (const std::string& n : names) {
        bool holds = false;
        for (const osmroads::AdminArea& a : w.net.admins) {
          if (a.name != n) continue;
          for (const osmroads::Link& link : w.net.links)
            if (w.net.ways[link.way].name == street)
              for (const auto& p : link.points)
                for (const auto& ring : a.rings) holds = holds || osmmap::Inside(ring, p);
        }
        EXPECT_TRUE(holds) << n << " of " << street;
      }
      if (!streets++) std::printf("andorra search: a street's label with its areas: [%s]\n", line.c_str());
    }
  }
  EXPECT_GT(streets, 10u);
}

// Where a street's address points are listed under its city's key, the
// street's house-number step asked next to them lists the points' own house
// numbers at their own places, smallest first, those beginning as typed.
TEST_F(AndorraSearchTest, AStreetsHouseNumbersFromItsAddressPoints) {
  const Written& w = Andorra(andorra_search::kCityKeyedAddressPoints);
  Unbind();
  Bind(w.root, andorra_search::kCityKeyedAddressPoints);
  size_t listed = 0;
  for (const osmmap::SearchLocation& points : w.map->searchLocations) {
    if (points.group != 7 || points.city == 0) continue;
    std::multimap<uint32, std::pair<int32_t, int32_t>> numbers;
    for (const osmmap::AddressNode& n : w.map->addressNodes.at(points.name))
      for (const auto& h : n.numbers) numbers.emplace(h.first, h.second);
    for (const std::string& typed : {std::string(), std::to_string(numbers.begin()->first), std::string("0")}) {
      SCOPED_TRACE(points.name + " typed \"" + typed + "\"");
      CLocationEngine::TRequest q = FreeText(typed + "\r" + points.name);
      q.position = vec2i(points.point.first, points.point.second);  // the address points are the nearest
      q.type = 7;
      q.scenario = 16;  // house numbers
      q.maxResults = 10;
      q.addressStep[TSearchInput::eAreaCode] = int32(points.city);
      q.addressStep[TSearchInput::eLevel] = 4 | 1 << 4;  // a street of a city
      q.addressStep[TSearchInput::eLocationCode] = int32(uint32(w.map->options.country) | mapId << 8);
      Run(q);
      EXPECT_EQ(0u, engine->GetErrorCode());
      std::vector<uint32> want;
      for (const auto& n : numbers)
        if (std::to_string(n.first).compare(0, typed.size(), typed) == 0 && want.size() < 10) want.push_back(n.first);
      std::vector<uint32> got;
      CSearchResults* r = engine->GetResults();
      for (uint32 i = 0; i < r->GetPOICount(); ++i) {
        const TLocationData& d = r->results[i];
        const std::string label = Utf8(d.name.GetString());
        const uint32 n = uint32(std::stoul(label.substr(1)));
        EXPECT_EQ("<" + std::to_string(n) + "> " + points.name, NameOf(label));
        EXPECT_EQ(n, uint32(d.values[2]));
        EXPECT_EQ(0, d.value1) << "at its own point, on no side";
        bool at = false;
        for (auto it = numbers.equal_range(n); it.first != it.second; ++it.first)
          at |= it.first->second == std::make_pair(d.X(), d.Y());
        EXPECT_TRUE(at) << n << " at " << d.X() << ", " << d.Y();
        got.push_back(n);
      }
      EXPECT_EQ(want, got);
      listed += got.size();
    }
  }
  EXPECT_GT(listed, 0u);
}

// The country's name typed beside a place's stands for the whole country:
// the places named so are found though their names lack it.
TEST_F(AndorraSearchTest, ACountrysNameTypedWithAPlace) {
  struct Case {
    const char* query;
    bool found;
  } cases[] = {{"meritxell andorra", true}, {"merit ando", true}, {"andorra meritxell", true},
               // a word of no name at all is left out of the count
               {"meritxell dorra", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    Run(FreeText(c.query));
    EXPECT_EQ(0u, engine->GetErrorCode());
    bool found = false;
    for (const std::string& l : Labels()) found |= NameOf(l) == "Avinguda Meritxell";
    EXPECT_EQ(c.found, found);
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
  addresses.datasetFlags = 1;
  Run(addresses);
  EXPECT_EQ(0u, engine->GetErrorCode());
  EXPECT_EQ(0u, engine->GetResults()->GetPOICount());
  uint32 nothing = 0;
  engine->GetStatusCode(nothing);
  EXPECT_EQ(21u, nothing);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    CLocationEngine::TRequest q = FreeText(c.query);
    q.type = c.kind;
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
  q.reservedPair = q.position;
  uint32 cancelled = 0;
  // at least 40 rounds, more until one was cancelled (the search takes a few
  // tenths of a millisecond and checks the flag between its steps)
  for (int round = 0; round < 400 && (round < 40 || cancelled == 0); ++round) {
    std::atomic<uint32> cancel{0};
    CSearchResults list;
    CSSearchEngine search(reader, &q, &cancel, &list, C3DFile::GetSearchBuffer(mapId), nullptr, engine);
    // the stopper runs before the search starts and cancels round us after
    // its start, whatever the time a thread takes to start
    std::atomic<bool> started{false};
    std::thread stopper([&] {
      while (!started.load(std::memory_order_acquire)) std::this_thread::yield();
      const auto at = std::chrono::steady_clock::now() + std::chrono::microseconds(round);
      while (std::chrono::steady_clock::now() < at) std::this_thread::yield();
      cancel.store(1, std::memory_order_release);
    });
    started.store(true, std::memory_order_release);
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
    osmmap::OsmMap patched = *w.map;
    for (int k = 0; k < 4; ++k) patched.locations.index[4 * c.entry + k] = uint8_t(c.value >> (8 * k));
    RunOnPatched(patched, "meritxell");
    EXPECT_EQ(12u, engine->GetErrorCode());
    EXPECT_EQ(0u, engine->GetResults()->GetPOICount());
    Unbind();
    Bind(w.root);
  }
}

// A damaged address-point record: its first node in a tile that holds no
// node data is a map data error (12), the search's results dropped.
TEST_F(AndorraSearchTest, ADamagedAddressPointIsADataError) {
  const Written& w = Andorra();
  const osmmap::SearchLocation* points = nullptr;
  for (const osmmap::SearchLocation& l : w.map->searchLocations)
    if (l.group == 7 && !points) points = &l;
  ASSERT_NE(nullptr, points);
  osmmap::OsmMap patched = *w.map;
  mapwriter::Bytes& block = patched.locationBlock;
  uint32 at = points->number;
  ASSERT_EQ(14 << 1 | 1, block[at]);
  at += (block[at + 1] & 1) ? 3 : 2;       // the flag byte (and its second count byte)
  at += (block[at] & 3u) + 1;              // the packed node offset
  const uint32 length = (block[at] & 3u) + 1;  // the packed tile index: the first grid tile (no streets)
  for (const osmmap::Record& r : w.map->records)
    ASSERT_NE(mapwriter::MakeTileId(0, 0, osmmap::OsmMap::kLevels), r.tile) << "the first grid tile holds streets";
  for (uint32 k = 0; k < length; ++k) block[at + k] = uint8_t(k == 0 ? length - 1 : 0);
  RunOnPatched(patched, points->name);
  EXPECT_EQ(12u, engine->GetErrorCode());
  EXPECT_EQ(0u, engine->GetResults()->GetPOICount());
  Unbind();
  Bind(w.root);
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
  q.type = 7;
  q.scenario = 8;  // streets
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
  q.scenario = 4;
  Run(q);
  EXPECT_EQ(10u, engine->GetErrorCode());
  q.scenario = 16;
  q.addressStep[4] = 4 | 1 << 4;
  Run(q);
  EXPECT_NE(10u, engine->GetErrorCode());
  q.scenario = 64;
  Run(q);
  EXPECT_EQ(10u, engine->GetErrorCode());
}

// The address search's first step lists the countries of the installed map,
// those whose name the typed words begin; a country tag takes the country's
// own record for the step that follows.
TEST_F(AndorraSearchTest, TheCountryListAndATaggedCountry) {
  const Written& w = Andorra();
  const uint8 andorra = w.map->options.country;
  const TCountryTableEntry* row = CountryRow(andorra);
  ASSERT_NE(nullptr, row);
  ASSERT_STREQ("AND", row->iso3);
  struct Case {
    const char* text;
    bool found;
  } cases[] = {{"", true}, {"andorra", true}, {"ANDO", true}, {"dorra", false}, {"france", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CLocationEngine::TRequest q = FreeText(c.text);
    q.type = 7;
    q.scenario = 4;
    Run(q);
    EXPECT_EQ(0u, engine->GetErrorCode());
    CSearchResults* r = engine->GetResults();
    ASSERT_EQ(c.found ? 1u : 0u, r->GetPOICount());
    std::printf("andorra search: countries for \"%s\": %u%s\n", c.text, r->GetPOICount(),
                c.found ? " (Andorra)" : "");
    if (!c.found) continue;
    const TLocationData& d = r->results[0];
    EXPECT_EQ("Andorra", Utf8(d.name.GetString()));
    EXPECT_EQ(16, d.Type());
    EXPECT_EQ(0, d.Category());  // the written country block carries flag 0x10
    EXPECT_EQ(int32(andorra | mapId << 8), d.TileId());  // the location code
    EXPECT_EQ(row->centre[0], d.X());
    EXPECT_EQ(row->centre[1], d.Y());
  }
  // A tagged country: its record's names and address block; its regions
  // (the written settlements) listed by type and name up to the limit.
  CLocationEngine::TRequest q = FreeText("<ISO>AND<\\ISO>");
  q.type = 7;
  q.scenario = 4;
  q.maxResults = 100;
  Run(q);
  EXPECT_EQ(0u, engine->GetErrorCode());
  std::set<std::string> settlements, regions;
  for (const osmmap::SearchLocation& l : w.map->searchLocations)
    if (l.group == 1) settlements.insert(l.name);
  for (const std::string& l : Labels()) regions.insert(NameOf(l));
  EXPECT_EQ(settlements, regions);
  // each region carries its country and map, the next step's context
  for (uint32 i = 0; i < engine->GetResults()->GetPOICount(); ++i) {
    const TLocationData& d = engine->GetResults()->results[i];
    EXPECT_EQ(int32(andorra | mapId << 8), d.TileId()) << Utf8(d.name.GetString());
  }
  std::printf("andorra search: regions of Andorra: %zu\n", regions.size());
  q.maxResults = 10;
  Run(q);
  EXPECT_EQ(10u, engine->GetResults()->GetPOICount());
  uint32 hint = 0;
  engine->GetStatusCode(hint);
  EXPECT_EQ(20u, hint) << "a limited list";
  const CLocationEngine::TRequest& in = engine->GetRequest();
  EXPECT_EQ("Andorra", Utf8(in.textA.GetString() ? in.textA.GetString() : u""));
  EXPECT_EQ(TSearchInput::PackIso3("AND"), in.addressStep[TSearchInput::eCountryCode]);
  EXPECT_EQ(int32(andorra | mapId << 8), in.addressStep[TSearchInput::eLocationCode]);
  EXPECT_EQ(-1, in.addressStep[TSearchInput::eStepMarker]);
  EXPECT_EQ(row->centre[0], in.addressStep[8]);
  // a code no country record of the map has is invalid
  q.query.AssignUTF8("<ISO>FRA<\\ISO>");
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

// The address step of a street's crossings: the nearest street of the name
// (type 17) heads the list, then the other named streets met at its
// junctions (type 18), each placed at its junction, those whose words the
// typed words begin.
TEST_F(AndorraSearchTest, AStreetsCrossings) {
  const Written& w = Andorra();
  const std::string street = "Avinguda Meritxell";
  uint32 city = 0;
  for (const osmmap::SearchLocation& l : w.map->searchLocations)
    if (l.group == 5 && l.name == street) city = l.city;
  ASSERT_NE(0u, city);
  // the names met at the street's junctions, with the junctions' points
  std::map<int64_t, std::pair<int32_t, int32_t>> junctions;
  for (const osmroads::Link& link : w.net.links)
    if (w.net.ways[link.way].name == street) {
      junctions[link.nodes.front()] = link.points.front();
      junctions[link.nodes.back()] = link.points.back();
    }
  std::map<std::string, std::vector<std::pair<int32_t, int32_t>>> crossing;
  for (const osmroads::Link& link : w.net.links) {
    const std::string& name = w.net.ways[link.way].name;
    if (name.empty() || name == street) continue;
    for (int64_t node : {link.nodes.front(), link.nodes.back()})
      if (junctions.count(node)) crossing[name].push_back(junctions[node]);
  }
  ASSERT_FALSE(crossing.empty());
  auto request = [&](const std::string& typed) {
    CLocationEngine::TRequest q = FreeText(typed + "\r" + street);
    q.type = 7;
    q.scenario = 32;  // crossings
    q.maxResults = 20;
    q.addressStep[TSearchInput::eAreaCode] = int32(city);
    q.addressStep[TSearchInput::eLevel] = 4 | 1 << 4;  // a street of a city
    q.addressStep[TSearchInput::eLocationCode] = int32(uint32(w.map->options.country) | mapId << 8);
    return q;
  };
  Run(request(""));
  EXPECT_EQ(0u, engine->GetErrorCode());
  CSearchResults* r = engine->GetResults();
  ASSERT_GE(r->GetPOICount(), 2u);
  EXPECT_EQ(CSSearchResults::kTypeStreetOfCrossings, r->results[0].Type());
  EXPECT_EQ(street, NameOf(Utf8(r->results[0].name.GetString())));
  std::set<std::string> found;
  std::string previous;
  for (uint32 i = 1; i < r->GetPOICount(); ++i) {
    const TLocationData& d = r->results[i];
    const std::string name = Utf8(d.name.GetString());
    SCOPED_TRACE(name);
    EXPECT_EQ(CSSearchResults::kTypeCrossing, d.Type());
    EXPECT_LT(previous, name) << "sorted by name, each once";
    previous = name;
    ASSERT_TRUE(crossing.count(name)) << "no junction of the street meets it";
    double nearest = 1e9;
    for (const auto& p : crossing[name]) nearest = std::min(nearest, std::hypot(double(p.first - d.X()), double(p.second - d.Y())));
    EXPECT_LE(nearest, 2.0) << d.X() << ", " << d.Y();
    found.insert(name);
  }
  // the street is one run of links here: every name met at its junctions is found
  std::set<std::string> expected;
  for (const auto& c : crossing) expected.insert(c.first);
  EXPECT_EQ(expected, found);
  std::printf("andorra search: the crossings of %s:", street.c_str());
  for (const std::string& n : found) std::printf(" [%s]", n.c_str());
  std::printf("\n");
  // a typed word keeps the crossings with a word it begins; one no name has, none
  const std::string some = *found.begin();
  const std::string word = some.substr(some.rfind(' ') + 1, 3);
  Run(request(word));
  EXPECT_EQ(0u, engine->GetErrorCode());
  std::set<std::string> typed;
  for (uint32 i = 1; i < r->GetPOICount(); ++i) typed.insert(Utf8(r->results[i].name.GetString()));
  EXPECT_TRUE(typed.count(some)) << word;
  for (const std::string& n : typed) EXPECT_TRUE(Matches(n, word)) << n;
  Run(request("qqqzzzx"));
  EXPECT_EQ(0u, engine->GetErrorCode());
  ASSERT_EQ(1u, r->GetPOICount());
  EXPECT_EQ(CSSearchResults::kTypeStreetOfCrossings, r->results[0].Type());
}

// The area search around a point: on a map with the extract's areas a point
// in Andorra la Vella gives the finest area of the extract that holds it;
// a point beyond the map gives none, and the search says so in its log and
// in its thread's soft error record.
TEST_F(AndorraSearchTest, TheAreaAroundAPoint) {
  Unbind();
  Bind(Andorra(andorra_search::kAdmins).root, andorra_search::kAdmins);
  const Written& w = Andorra(andorra_search::kAdmins);
  const std::pair<int32_t, int32_t> centre(AndorraEngine::kCentreX, AndorraEngine::kCentreY);
  const osmroads::AdminArea* finest = nullptr;
  for (const osmroads::AdminArea& a : w.net.admins) {
    bool holds = false;
    for (const auto& ring : a.rings) holds = holds || osmmap::Inside(ring, centre);
    if (holds && osmmap::AdminLevelOf(a.adminLevel) >= 0 && (!finest || a.adminLevel > finest->adminLevel)) finest = &a;
  }
  ASSERT_NE(nullptr, finest);
  ASSERT_EQ("Andorra la Vella", finest->name);
  wayline_test::CaptureLog log;
  tq7Platform::Get()->GetLogger()->SetHook(&log);
  auto around = [&](const vec2i& at, wayline_test::HoldingProgress& progress) {
    CLocationEngine::TRequest q;
    q.type = CLocationEngine::eKindAroundPoint;
    q.datasetFlags = CLocationEngine::kAdminMask;
    q.position = at;
    ASSERT_TRUE(engine->StartSearch(q, &progress));
    progress.WaitEnded();
    while (engine->IsSearching()) std::this_thread::yield();
  };
  wayline_test::HoldingProgress inTown;
  around(vec2i(centre.first, centre.second), inTown);
  CSearchResults* r = engine->GetResults();
  ASSERT_EQ(1u, r->GetAdminCount());
  EXPECT_EQ(Utf16(finest->name), std::u16string(r->GetAdminItem(0)->GetRecord().name));
  EXPECT_EQ(0u, r->GetPOICount());
  EXPECT_EQ(0, log.CountLevel(TQ7_LOG_ERROR, "SearchAdminAroundPoint failed!"));
  EXPECT_FALSE(inTown.softError);
  EXPECT_EQ(0u, engine->GetErrorCode());
  wayline_test::HoldingProgress offMap;
  around(vec2i(centre.first + 10 * osmmap::OsmMap::kSide, centre.second), offMap);
  EXPECT_EQ(0u, r->GetAdminCount());
  EXPECT_EQ(1, log.CountLevel(TQ7_LOG_ERROR, "SearchAdminAroundPoint failed!"));
  ASSERT_TRUE(offMap.softError);
  EXPECT_EQ(CLocationEngine::kSoftErrorType, offMap.softType);
  EXPECT_EQ(u"SearchSys/Location/LocationAroundPoint", offMap.softFile);
  tq7Platform::Get()->GetLogger()->SetHook(nullptr);
}
