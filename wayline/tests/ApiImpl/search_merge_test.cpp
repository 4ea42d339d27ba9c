// The combined search over scripted searchables and the world map's city
// search over a written world map: start settings, completion, the merged
// order, world cities first, the area filter and the read-only list.
#include <gtest/gtest.h>

#include <GeographicLib/Geodesic.hpp>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Engine/ApiImpl/Search.h"
#include "Engine/ApiImpl/SearchWorldData.h"
#include "Engine/ApiImpl/Values/Coordinates.h"
#include "Engine/JSR293/Geocoding/GeocodingPreferences.h"
#include "Engine/JSR293/Landmarks/JSRLandmark.h"
#include "Platform/LanguageCode.h"
#include "platform_fixture.h"
#include "support/ready_searchable.h"
#include "support/scripted_searchable.h"
#include "support/search_finish_recorder.h"
#include "support/world_cities.h"

using testing_platform::PlatformTest;
using tq7ApiImpl::TGeocodingPreferencesImpl;

namespace {

std::string Utf8(const tq7Api::IString& s) {
  return tq7PAString(tq7PWString(s.GetBuffer(), uint32(s.GetLength())).GetString()).GetString();
}

// The class is the first key of the merge order. The default position has to lie in the area the
// owner gives unless a test narrows it, or the merge would skip the result.
CJSRLandmark Result(const char* name, uint8 cls, double lat = 42.5, double lon = 1.5) {
  CJSRLandmark l;
  tq7PWString w;
  w.AssignUTF8(name);
  l.SetName(w.GetString());
  l.resultClass = cls;
  l.SetPosition(lat, lon);
  return l;
}

using wayline_test::ScriptedSearchable;

// An area of the map (1e-5 degree): a rectangle.
using AreaOwner = wayline_test::SearchArea;

class CombinedSearchTest : public PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    search = CSearch::Create(&owner);
    ASSERT_NE(nullptr, search);
  }
  void TearDown() override {
    // Runs even when SetUp failed, hence the null check. The search is released while its owner, a
    // fixture member, still exists.
    if (search) search->Release();
    PlatformTest::TearDown();
  }
  // The merged names, in order.
  std::vector<std::string> Names() {
    std::vector<std::string> out;
    // The cast picks the const GetAt; the writable overload of this read-only list returns null.
    for (int i = 0; i < search->Count(); ++i) out.push_back(Utf8(static_cast<const CSearch*>(search)->GetAt(i)->GetName()));
    return out;
  }
  // False has two causes: a searchable has not finished by this single Poll, or the merge found no
  // result to list. It suits scripted searchables that finish inside the start; with later set, a
  // test polls on its own.
  bool RunText(const char* text) {
    const tq7ApiImpl::TStringImpl t(text);
    search->StartTextSearch(t);
    if (!search->Poll()) return false;
    return search->MergeIfComplete();
  }

  AreaOwner owner;
  CSearch* search = nullptr;
};

// The merge fills one scratch landmark again and again: each fill and each
// clear leaves it with the icon and the address of the result filled last
// (or none), a file icon or a numbered one, and the source keeps its own.
TEST_F(CombinedSearchTest, AReusedLandmarkTakesEachResultsIconAndAddress) {
  struct Source {
    uint32 id;         // a numbered icon, or
    const char* file;  // a file icon
    const char* street;
  };
  // Numbered and file icons, filled and empty streets follow one another so that anything left
  // from the previous fill would show: id 9 with an empty street comes straight after "Carrer
  // Major".
  const Source sources[] = {{7, nullptr, "Carrer Major"}, {9, nullptr, ""}, {0, "TQ7IFT__3__0__", "Avinguda Meritxell"},
                            {11, nullptr, "Carrer de la Unio"}, {0, "TQ7IFT__4__0__", ""},
                            {0, "TQ7IFT__5__0__", "Placa"}, {12, nullptr, ""}};
  CJSRLandmark scratch;
  // The first pass fills over the previous result, the second also clears after each fill, so a
  // fill is tried on a used and on an emptied landmark.
  for (int pass = 0; pass < 2; ++pass) {
    for (const Source& from : sources) {
      SCOPED_TRACE(from.file ? from.file : std::to_string(from.id).c_str());
      CJSRLandmark source = Result("Carrer", 1);
      if (from.file) source.SetIconFile(tq7PWString(from.file).GetString());
      else source.SetIconId(from.id);
      // The street goes into fields 3 and 18, the last of the nineteen the loop below reads, and
      // the other seventeen must come out empty.
      source.Address().Field(3).Assign(from.street);
      source.Address().Field(18).Assign(from.street);
      scratch.CopyFrom(source);
      EXPECT_EQ(source.GetIcon().GetId(), scratch.GetIcon().GetId());
      for (uint32 field = 0; field < 19; ++field)
        EXPECT_EQ(field == 3 || field == 18 ? std::string(from.street) : std::string(),
                  Utf8(scratch.GetAddressInfo().GetField(field)))
            << field;
      EXPECT_EQ(std::string(from.file ? from.file : ""),
                tq7PAString(scratch.GetIconFilePath().GetString()).GetString());
      // the copy's icon is its own
      scratch.SetIconId(3);
      EXPECT_EQ(from.file ? source.GetIcon().GetId() : from.id, source.GetIcon().GetId());
      // Puts the source's icon back in place of id 3, so the next source meets the landmark as a
      // fill left it.
      scratch.CopyFrom(source);
      if (pass == 1) {
        scratch.Clear();
        EXPECT_EQ(0xFFFFFFFFu, scratch.GetIcon().GetId());
        EXPECT_EQ(std::string(), tq7PAString(scratch.GetIconFilePath().GetString()).GetString());
      }
    }
  }
}

TEST_F(CombinedSearchTest, WithoutOwnerThereIsNoSearch) { EXPECT_EQ(nullptr, CSearch::Create(nullptr)); }

TEST_F(CombinedSearchTest, MergesByClassThenFoldedNameThenLength) {
  // Each searchable's results are in its own order; the merge keeps it.
  ScriptedSearchable stores(ISearchLocationDataset::kKindVirtualStore), maps(ISearchLocationDataset::kKindMapLocations);
  stores.results = {Result("Bern", 0), Result("écija", 0), Result("Zurich", 0), Result("Aarau", 2)};
  maps.results = {Result("berlin", 0), Result("Berne", 0), Result("Ecija", 0), Result("Basel", 1)};
  search->AddSearchable(&stores);
  search->AddSearchable(&maps);
  // The merge compares the heads of the two lists. "berlin" goes before "Bern", then "Bern" before
  // "Berne", then "Berne" before "écija". "écija" ties with "Ecija" and comes first since stores
  // was added, and so finished, first. "Zurich" of class 0 still goes before "Basel" of class 1,
  // and "Aarau" of class 2 is last in spite of its name.
  ASSERT_TRUE(RunText("b"));
  // Equal keys ("écija" and "Ecija" fold alike): the earlier finished first.
  EXPECT_EQ((std::vector<std::string>{"berlin", "Bern", "Berne", "écija", "Ecija", "Zurich", "Basel", "Aarau"}),
            Names());

  // The order itself, as a table of pairs.
  struct Case {
    uint8 ca;
    const char* a;
    uint8 cb;
    const char* b;
    bool before;
  } cases[] = {{0, "berlin", 0, "Bern", true},  {0, "Bern", 0, "Berne", true},  {0, "Berne", 0, "Bern", false},
               {0, "BERN", 0, "bern", false},   {0, "bern", 0, "BERN", false},  {1, "a", 0, "z", false},
               {0, "z", 255, "a", true},        {0, "Åre", 0, "are", false},    {0, "Ärzte", 0, "arzt", false},
               {0, "", 0, "a", true},           {0, "Łódź", 0, "lodz", false},  {0, "Mönch", 0, "Monchi", true}};
  // The order is strict: keys that fold alike, such as "BERN" and "bern", are not before each
  // other in either direction. A smaller class wins whatever the names are, and where one folded
  // name begins the other the shorter goes first, as "Mönch" before "Monchi".
  for (const Case& c : cases) {
    tq7PWString a, b;
    a.AssignUTF8(c.a);
    b.AssignUTF8(c.b);
    EXPECT_EQ(c.before, search_order::Before(c.ca, tq7ApiImpl::TStringImpl(a.GetString()), c.cb,
                                             tq7ApiImpl::TStringImpl(b.GetString())))
        << c.a << " / " << c.b;
  }
}

// The merge against an independent order: Python's sorted() over the keys
// (class, then the name folded by Unicode case folding and decomposition
// without marks below U+2000). Each searchable's results come in that order
// (dealt out in turn from the sorted list), so the merge must give back
// the whole sorted list.
TEST_F(CombinedSearchTest, TheMergedOrderIsTheFoldedKeyOrder) {
  // No two entries share both class and folded name, so ties, which the merge settles by finishing
  // order, cannot blur the comparison. Pairs such as "Москва" and "москв" test that the shorter
  // name goes first.
  const std::vector<std::pair<uint8, std::string>> entries = {
      {1, "Zürich"},   {1, "zug"},       {1, "Ávila"},     {0, "avignon"},  {1, "Český Krumlov"}, {1, "cesena"},
      {0, "Škofja Loka"}, {0, "Salzburg"}, {1, "São Paulo"}, {1, "Sankt Gallen"}, {2, "Óbuda"},  {2, "oslo"},
      {0, "Ñuñoa"},    {0, "Nuremberg"}, {1, "Ürümqi"},    {1, "ULM"},      {255, "Zaragoza"},  {255, "Žilina"},
      {1, "東京"},     {1, "北京"},      {1, "Αθήνα"},     {1, "αθηναι"},   {0, "Москва"},      {0, "москв"},
      {0, "Київ"},     {0, "КИЇВСЬКА"},  {2, "Bern"},      {2, "berlin"},   {2, "Berne"},       {1, "Éze"}};
  char tmpl[] = "/tmp/wayline_merge_keys_XXXXXX";
  const int fd = mkstemp(tmpl);
  ASSERT_GE(fd, 0);
  close(fd);
  {
    // The inner block closes the stream, which writes out its buffer before python3 reads the
    // file.
    std::ofstream keys(tmpl);
    // Without the cast to int the class would be written as a character, since uint8 is a char
    // type.
    for (const auto& e : entries) keys << int(e.first) << '\t' << e.second << '\n';
  }
  std::vector<size_t> order;
  FILE* p = popen(("python3 '" MERGE_ORDER_ORACLE "' < '" + std::string(tmpl) + "'").c_str(), "r");
  ASSERT_NE(nullptr, p);
  char line[32];
  while (fgets(line, sizeof line, p)) order.push_back(size_t(std::stoul(line)));
  // pclose gives the script's exit status, so a script that fails stops the test here instead of
  // leaving a short order.
  ASSERT_EQ(0, pclose(p));
  std::remove(tmpl);
  ASSERT_EQ(entries.size(), order.size());

  const int32 kinds[] = {ISearchLocationDataset::kKindMapLocations, ISearchLocationDataset::kKindLandmarkStore,
                         ISearchLocationDataset::kKindVirtualStore, ISearchLocationDataset::kKindLocalSearch, -1};
  std::vector<std::unique_ptr<ScriptedSearchable>> sets;
  for (int32 k : kinds) {
    sets.emplace_back(new ScriptedSearchable(k));
    search->AddSearchable(sets.back().get());
  }
  std::vector<std::string> expected;
  for (size_t i = 0; i < order.size(); ++i) {
    const auto& e = entries[order[i]];
    // Ranks 0, 5, 10 and so on go to the first of the five searchables, 1, 6, 11 to the second.
    // Each list stays sorted, while the right merge has to take its next result from another list
    // every time.
    sets[i % sets.size()]->results.push_back(Result(e.second.c_str(), e.first));
    expected.push_back(e.second);
  }
  ASSERT_TRUE(RunText("x"));
  EXPECT_EQ(expected, Names());
}

TEST_F(CombinedSearchTest, WorldCitiesLeadOnlyBeforeMapLocationsOfAnotherClass) {
  struct Case {
    std::vector<uint8> mapClasses;
    std::vector<std::string> expected;
  } cases[] = {
      {{1, 1}, {"City A", "City B", "m0", "m1"}},
      {{0, 1}, {"City A", "m0", "m1"}},
      {{0, 0}, {"m0", "m1"}},
  };
  // In these cases the map locations of a class other than 0 decide how many cities lead: two of
  // them let "City A" and "City B" through, one lets in "City A", none leaves the cities out.
  // "City C" is not taken in any case. By their own class 255 the cities would come last.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected.size());
    // Each case has its own search, released at the end of the round while the searchables it
    // points to still exist.
    CSearch* s = CSearch::Create(&owner);
    ScriptedSearchable maps(ISearchLocationDataset::kKindMapLocations), cities(ISearchLocationDataset::kKindWorldCities);
    for (size_t i = 0; i < c.mapClasses.size(); ++i)
      maps.results.push_back(Result(("m" + std::to_string(i)).c_str(), c.mapClasses[i]));
    // Three cities inside the area; those that do not lead take no further
    // part in the merge.
    cities.results = {Result("City A", 255), Result("City B", 255), Result("City C", 255)};
    s->AddSearchable(&cities);
    s->AddSearchable(&maps);
    const tq7ApiImpl::TStringImpl t("x");
    s->StartTextSearch(t);
    ASSERT_TRUE(s->Poll());
    ASSERT_TRUE(s->MergeIfComplete());
    std::vector<std::string> names;
    for (int i = 0; i < s->Count(); ++i) names.push_back(Utf8(static_cast<const CSearch*>(s)->GetAt(i)->GetName()));
    const std::vector<std::string>& expected = c.expected;
    EXPECT_EQ(expected, names);
    s->Release();
  }
}

TEST_F(CombinedSearchTest, ResultsOutsideTheAreaAreSkippedAndCounted) {
  owner.x0 = 100000;
  owner.x1 = 200000;  // longitude 1..2 degrees
  ScriptedSearchable maps(ISearchLocationDataset::kKindMapLocations), cities(ISearchLocationDataset::kKindWorldCities),
      stores(ISearchLocationDataset::kKindVirtualStore);
  maps.results = {Result("inside a", 1, 42.5, 1.5), Result("outside", 1, 42.5, 2.5), Result("inside b", 1, 42.5, 1.9)};
  cities.results = {Result("far city", 255, 41.4, 2.17), Result("near city", 255, 42.5, 1.52)};
  stores.results = {Result("home", 0, 42.5, 0.5)};
  search->AddSearchable(&maps);
  search->AddSearchable(&cities);
  search->AddSearchable(&stores);
  ASSERT_TRUE(RunText("x"));
  EXPECT_EQ((std::vector<std::string>{"near city", "inside a", "inside b"}), Names());
  // One warning for the whole merge, with a total over the searchables: "outside" at 2.5, "far
  // city" at 2.17 and "home" at 0.5 degrees of longitude make 3.
  EXPECT_EQ(1, log->CountLevel(TQ7_LOG_WARNING,
                               "Found 3 locations which are not included in provided geographical area !"));
}

TEST_F(CombinedSearchTest, NothingFoundEmptiesTheListAndEveryFinishedIsReleased) {
  ScriptedSearchable a(ISearchLocationDataset::kKindMapLocations), b(ISearchLocationDataset::kKindVirtualStore);
  search->AddSearchable(&a);
  search->AddSearchable(&b);
  EXPECT_FALSE(RunText("x"));
  EXPECT_EQ(0, search->Count());
  // The merge drops searchables without results from its work only: each
  // finished one still releases its data (an open map, for instance).
  search->ReleaseFinished();
  EXPECT_EQ(1, a.released);
  EXPECT_EQ(1, b.released);
  EXPECT_EQ(&b, search->GetLastFinished());
}

TEST_F(CombinedSearchTest, TheMergedListIsReadOnly) {
  ScriptedSearchable a(ISearchLocationDataset::kKindVirtualStore);
  a.results = {Result("one", 0), Result("two", 0)};
  search->AddSearchable(&a);
  ASSERT_TRUE(RunText("o"));
  // Goes through the list interface, where changes are refused with -4 and copying from a position
  // outside the list gives -11.
  tq7Api::IList<tq7Api::ILandmark>& list = *search;
  ASSERT_EQ(2, list.Count());
  CJSRLandmark out;
  EXPECT_EQ(0, list.CopyAt(out, 1));
  EXPECT_EQ("two", Utf8(out.GetName()));
  EXPECT_EQ(-11, list.CopyAt(out, 2));
  EXPECT_EQ(-11, list.CopyAt(out, -1));
  EXPECT_EQ(-4, list.Assign(list));
  EXPECT_EQ(-4, list.Remove(0));
  EXPECT_EQ(-4, list.Add(out));
  EXPECT_EQ(-4, list.Insert(out, 0));
  EXPECT_EQ(nullptr, list.AddNew());
  EXPECT_EQ(nullptr, list.GetAt(0));  // the writable element access gives nothing
  EXPECT_NE(nullptr, static_cast<const tq7Api::IList<tq7Api::ILandmark>&>(list).GetAt(0));
  EXPECT_EQ(nullptr, static_cast<const tq7Api::IList<tq7Api::ILandmark>&>(list).GetAt(2));
  EXPECT_FALSE(search->CopyAt(2, &out));
  EXPECT_TRUE(search->CopyAt(0, &out));
  EXPECT_EQ("one", Utf8(out.GetName()));
  // Unlike the refused changes, Clear takes effect, but on the merged list alone: the searchable
  // still has its two results.
  list.Clear();
  EXPECT_EQ(0, list.Count());
  EXPECT_EQ(2, a.Count());
}

TEST_F(CombinedSearchTest, StartsSendTheirSettingsAsEachKindAsks) {
  ScriptedSearchable a(ISearchLocationDataset::kKindMapLocations);
  search->AddSearchable(&a);
  search->SetRadius(-5);  // not set
  search->SetMaxResults(20);
  search->SetPosition(vec2i(-1, 4250630));  // x -1: not set
  const tq7ApiImpl::TStringImpl text("meritxell");
  search->StartTextSearch(text);
  // An unset radius or position makes no call at all; the settings that are made reach the
  // searchable before the start.
  EXPECT_EQ((std::vector<std::string>{"max 20", "text 'meritxell' 0"}), a.calls);

  a.calls.clear();
  // Settings stay with the search from one start to the next: the limit of 20 from above is sent
  // again without being set.
  search->SetRadius(3000);
  search->SetPosition(vec2i(152180, 4250630));
  search->StartTextSearch(text);
  EXPECT_EQ((std::vector<std::string>{"position 152180 4250630", "radius 3000", "max 20", "text 'meritxell' 0"}),
            a.calls);

  // Around a point: degrees x 100000 truncated toward zero, no position sent.
  a.calls.clear();
  // -0.0000199 x 100000 is -1.99 and becomes -1, where rounding would give -2. Here -1 is a real
  // coordinate and does not mean an unset position. The position set earlier plays no part.
  search->StartSearchAround(42.5063, -0.0000199);
  EXPECT_EQ((std::vector<std::string>{"radius 3000", "max 20", "around -1 4250630 ''"}), a.calls);
  a.calls.clear();
  tq7ApiImpl::TStringImpl around("andorra");
  search->StartSearchAround(-42.5063, 1.5218, &around);
  EXPECT_EQ((std::vector<std::string>{"radius 3000", "max 20", "around 152180 -4250630 'andorra'"}), a.calls);

  // A plain text search sends nothing but the text.
  a.calls.clear();
  // The radius and the limit are still set here, yet neither they nor the numbers 1 and 2 are
  // sent.
  search->StartPlainTextSearch(1, 2, &around);
  EXPECT_EQ((std::vector<std::string>{"text 'andorra' 0"}), a.calls);
  // None of the starts found an earlier search unmerged: each finished at once
  // and was reset by the next... but the finished list was not empty.
  EXPECT_GE(log->Count("!m_ActiveSearchables.size() && !m_FinishedSearchables.size()"), 1);
}

TEST_F(CombinedSearchTest, PollCompletesSearchablesThatAreFinishedAndIdle) {
  ScriptedSearchable a(ISearchLocationDataset::kKindMapLocations), b(ISearchLocationDataset::kKindVirtualStore);
  a.later = b.later = true;
  a.results = {Result("a", 0)};
  b.results = {Result("b", 0)};
  search->AddSearchable(&a);
  search->AddSearchable(&b);
  const tq7ApiImpl::TStringImpl text("x");
  search->StartTextSearch(text);
  EXPECT_FALSE(search->Poll());
  EXPECT_FALSE(search->MergeIfComplete());
  a.finished = true;
  a.idle = false;  // its worker still runs
  b.finished = true;
  // b is finished and idle and moves over in this poll, but a still counts as active, so the
  // result stays false.
  EXPECT_FALSE(search->Poll());
  EXPECT_EQ(&b, search->GetLastFinished());
  a.idle = true;
  EXPECT_TRUE(search->Poll());
  EXPECT_EQ(&a, search->GetLastFinished());
  ASSERT_TRUE(search->MergeIfComplete());
  // Ordered by name although b finished before a; finishing order counts for equal keys alone.
  EXPECT_EQ((std::vector<std::string>{"a", "b"}), Names());
}

TEST_F(CombinedSearchTest, CancelReachesEverySearchableEvenWhenOneFinishesInside) {
  ScriptedSearchable a(ISearchLocationDataset::kKindMapLocations), b(ISearchLocationDataset::kKindVirtualStore);
  a.later = b.later = true;
  // Each searchable finishes from within its own cancel call, which may change the search's active
  // list while the search goes through it. Both must still get the call.
  a.finishInCancel = b.finishInCancel = true;
  search->AddSearchable(&a);
  search->AddSearchable(&b);
  const tq7ApiImpl::TStringImpl text("x");
  search->StartTextSearch(text);
  search->Cancel(CSearch::kReasonUser);
  EXPECT_EQ("cancel 11", a.calls.back());
  EXPECT_EQ("cancel 11", b.calls.back());
  EXPECT_TRUE(search->Poll());
  int32 error = -1;
  // The cancel reason, sent as 11, comes back as the finished searchable's error; -1 would mean
  // that no value was written.
  search->GetLastFinished()->GetAlgError(&error);
  EXPECT_EQ(11, error);
}

TEST_F(CombinedSearchTest, UnknownKindsAreReported) {
  ScriptedSearchable a(ISearchLocationDataset::kKindMapLocations), other(ISearchLocationDataset::kKindLocalSearch);
  search->AddSearchable(&a);
  EXPECT_TRUE(search->HasSearchables());
  search->RemoveSearchable(&other);
  EXPECT_EQ(1, log->Count("false"));
  // a was added but not started, so no searchable is active. The stray message is logged twice
  // over, for the empty active list and for the missing notifier, and records no last finished
  // searchable.
  search->OnSearchFinished(ISearchLocationDataset::kKindLocalSearch);
  EXPECT_EQ(1, log->Count("m_ActiveSearchables.size() > 0"));
  EXPECT_EQ(1, log->Count("pNotifier"));
  EXPECT_EQ(nullptr, search->GetLastFinished());
  search->RemoveSearchable(&a);
  EXPECT_FALSE(search->HasSearchables());
}

// ---------------------------------------------------------------------------
// The world map's cities.

class WorldCitiesTest : public PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    char tmpl[] = "/tmp/wayline_cities_XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(tmpl));
    dir = tmpl;
    const std::string path = dir + "/WWM.mmd";
    ASSERT_TRUE(wwm_test::WriteWorldMap(path, wwm_test::CitiesWorldMap(wwm_test::CitiesAroundAndorra(), true)));
    ASSERT_TRUE(reader.Open(std::u16string(path.begin(), path.end()).c_str()));
    prefs = new TGeocodingPreferencesImpl(nullptr);
    const tq7ApiImpl::TCoordinates reference(42.5063, 1.5218);
    // Text searches measure their distances from this point; an around search is given its centre
    // in the call.
    prefs->SetReferencePosition(&reference);
  }
  void TearDown() override {
    // The models that use prefs and reader are locals of the tests and are gone by now. The map is
    // closed before its folder is removed.
    delete prefs;
    reader.Close();
    ASSERT_EQ(0, std::system(("rm -rf '" + dir + "'").c_str()));
    PlatformTest::TearDown();
  }
  static std::vector<std::string> Names(ISearchResultSet& set) {
    std::vector<std::string> out;
    for (int32 i = 0; i < set.Count(); ++i) out.push_back(Utf8(set.GetAt(i)->GetName()));
    return out;
  }

  using Listener = wayline_test::SearchFinishes;

  std::string dir;
  CTQ7WwmReader reader;
  TGeocodingPreferencesImpl* prefs = nullptr;
};

TEST_F(WorldCitiesTest, AroundAPointTheCitiesComeByDistance) {
  CWorldMapLocationsSearchModel model(&reader, prefs);
  // The set belongs to the model and is refilled by a new search, so the reference taken here
  // serves the searches below too. Before the first search it is empty, and an access is logged as
  // an error.
  ISearchResultSet& set = *model.GetResultSet();
  EXPECT_EQ(0, set.Count());
  EXPECT_EQ(nullptr, set.GetAt(0));
  EXPECT_EQ(1, log->CountLevel(TQ7_LOG_ERROR, "m_CityList"));

  Listener heard;
  model.SetRadius(20000);  // 0.2 degree
  // Positions are x then y in 1e-5 degree, the longitude first: 152180 is 1.5218 and 4250630 is
  // 42.5063.
  model.AsyncSearchAround(vec2i(152180, 4250630), &heard, nullptr);
  ASSERT_EQ(std::vector<int32>{4}, heard.kinds);  // told before the call returned
  // Each city with its country's name.
  EXPECT_EQ((std::vector<std::string>{"Andorra la Vella, Andorra", "Escaldes-Engordany, Andorra",
                                      "Sant Julià de Lòria, Andorra", "Encamp, Andorra", "La Seu d'Urgell, Spain"}),
            Names(set));
  const CJSRLandmark* first = set.GetAt(0);
  EXPECT_EQ(6028, first->GetIconId());
  EXPECT_EQ(255, first->resultClass);
  EXPECT_NEAR(42.5063, first->GetQualifiedCoordinates().GetCoordinates().GetLatitude(), 1e-9);
  EXPECT_EQ(nullptr, set.GetAt(5));
  EXPECT_EQ(1, log->CountLevel(TQ7_LOG_ERROR, "a_nIdx < ( int32 )m_CityList->GetCount()"));
  CJSRLandmark out = Result("untouched", 3);
  set.CopyAt(7, &out, 255);
  EXPECT_EQ("untouched", Utf8(out.GetName()));
  set.CopyAt(1, &out, 0x01);  // the flags are not looked at
  EXPECT_EQ("Escaldes-Engordany, Andorra", Utf8(out.GetName()));

  // A wide radius takes the far cities too, Toulouse before Barcelona.
  model.SetRadius(200000);
  model.AsyncSearchAround(vec2i(152180, 4250630), nullptr, nullptr);
  ASSERT_EQ(7, set.Count());
  EXPECT_EQ("Toulouse, France", Utf8(set.GetAt(5)->GetName()));
  EXPECT_EQ("Barcelona, Spain", Utf8(set.GetAt(6)->GetName()));
  // Half a kilometre round Encamp's centre: Encamp alone.
  model.SetRadius(500);
  model.AsyncSearchAround(vec2i(158010, 4253470), nullptr, nullptr);
  EXPECT_EQ((std::vector<std::string>{"Encamp, Andorra"}), Names(set));
}

TEST_F(WorldCitiesTest, ByNameTheCitiesCarryClassZeroWithinTheLimit) {
  CWorldMapLocationsSearchModel model(&reader, prefs);
  Listener heard;
  // "encamp" matches "Encamp" without regard to case. A text search writes the country in
  // brackets, an around search after a comma.
  model.AsyncSearchText(tq7ApiImpl::TStringImpl("encamp"), &heard, 0);
  EXPECT_EQ(std::vector<int32>{4}, heard.kinds);
  EXPECT_EQ((std::vector<std::string>{"Encamp [Andorra]"}), Names(*model.GetResultSet()));
  EXPECT_EQ(0, model.GetResultSet()->GetAt(0)->resultClass);
  EXPECT_EQ(6028, model.GetResultSet()->GetAt(0)->GetIconId());
  // Found inside their names too ("e" begins only two), each with its name,
  // closest first by the geodesic distance on the WGS-84 ellipsoid.
  model.AsyncSearchText(tq7ApiImpl::TStringImpl("e"), nullptr, 0);
  std::vector<std::pair<double, std::string>> byDistance;
  // Every city of the table is expected, so each name has to contain an "e". The distances are in
  // metres from the fixture's reference position.
  for (const wwm_test::WorldCity& c : wwm_test::CitiesAroundAndorra()) {
    double metres = 0;
    GeographicLib::Geodesic::WGS84().Inverse(42.5063, 1.5218, c.lat, c.lon, metres);
    tq7PWString country;
    CountryLocalizedNameFromIndex(CountryIndexFromIso3(c.country), country);
    byDistance.push_back({metres, std::string(c.name) + " [" + tq7PAString(country).GetString() + "]"});
  }
  std::stable_sort(byDistance.begin(), byDistance.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string> closestFirst;
  for (const auto& d : byDistance) closestFirst.push_back(d.second);
  EXPECT_EQ(closestFirst, Names(*model.GetResultSet()));
  // A limit of 0 means no results, not an unlimited search.
  model.maxResults = 0;
  model.AsyncSearchText(tq7ApiImpl::TStringImpl("encamp"), nullptr, 0);
  EXPECT_EQ(0, model.GetResultSet()->Count());
  // No world map: nothing found, the listener still told.
  CWorldMapLocationsSearchModel none(nullptr, prefs);
  none.AsyncSearchText(tq7ApiImpl::TStringImpl("e"), &heard, 0);
  // Two in all: the first search above and this one; the searches between were given no listener.
  EXPECT_EQ(2u, heard.kinds.size());
  EXPECT_EQ(0, none.GetResultSet()->Count());
}

TEST_F(WorldCitiesTest, AnInsertedCityGoesAfterTheCloserOnes) {
  // Distances 5, 2 and 5 km east of the reference, in that order.
  CWorldMapSearchResultSet set;
  // One degree of longitude is about 111.32 km at the equator and shrinks with the cosine of the
  // latitude: here 111.32 x 0.737 is about 82.1 km, so 1 km is about 0.0122 degree.
  const double kmLon = 1.0 / (111.32 * std::cos(42.5063 * M_PI / 180));
  auto city = [&](const char* name, double km) {
    CTQ7WwmReader::TSearchItem item;
    item.text.AssignUTF8(name);
    item.latitude = 42.5063;
    item.longitude = 1.5218 + km * kmLon;
    item.value = 0;
    item.code = 255;
    item.icon = 6028;
    return item;
  };
  ASSERT_TRUE(set.InsertCity(city("first 5", 5), prefs));
  ASSERT_TRUE(set.InsertCity(city("at 2", 2), prefs));
  // Insertion stops at the first city that is not closer: "second 5" passes "at 2" and lands
  // before "first 5". Of equal distances the later inserted thus comes first.
  ASSERT_TRUE(set.InsertCity(city("second 5", 5), prefs));
  EXPECT_EQ((std::vector<std::string>{"at 2", "second 5", "first 5"}), Names(set));
}

TEST_F(WorldCitiesTest, APlainResultSetKeepsEveryCopy) {
  CSearchResultSet set;
  const CJSRLandmark l = Result("Casa", 0);
  ASSERT_TRUE(set.Add(l));
  ASSERT_TRUE(set.Add(l));
  ASSERT_EQ(2, set.Count());
  EXPECT_NE(set.GetAt(0), set.GetAt(1));
  EXPECT_EQ(nullptr, set.GetAt(2));
  CJSRLandmark out = Result("kept", 1);
  set.CopyAt(2, &out, 255);
  EXPECT_EQ("kept", Utf8(out.GetName()));
  set.CopyAt(1, &out, 0);
  EXPECT_EQ("Casa", Utf8(out.GetName()));
  set.Clear();
  EXPECT_EQ(0, set.Count());
}

TEST_F(WorldCitiesTest, CitiesLeadTheMergeOfACombinedSearch) {
  AreaOwner owner;
  CSearch* search = CSearch::Create(&owner);
  CWorldMapLocationsSearchModel cities(&reader, prefs);
  ScriptedSearchable maps(ISearchLocationDataset::kKindMapLocations);
  maps.results = {Result("Andorra la Vella, Carrer Major", 1), Result("Avinguda Meritxell", 1)};
  // The map locations are added first, so the cities' lead does not come from the order of adding.
  search->AddSearchable(&maps);
  search->AddSearchable(&cities);
  search->SetRadius(20000);
  search->StartSearchAround(42.5063, 1.5218);
  ASSERT_TRUE(search->Poll());
  ASSERT_TRUE(search->MergeIfComplete());
  std::vector<std::string> names;
  for (int i = 0; i < search->Count(); ++i) names.push_back(Utf8(static_cast<const CSearch*>(search)->GetAt(i)->GetName()));
  // Five cities lie within 20 km. Both map results are of class 1, so two cities lead and the
  // other three drop out.
  EXPECT_EQ((std::vector<std::string>{"Andorra la Vella, Andorra", "Escaldes-Engordany, Andorra",
                                      "Andorra la Vella, Carrer Major", "Avinguda Meritxell"}),
            names);
  // Released by hand, since the fixture's TearDown knows nothing of this search; owner, cities and
  // maps still exist here.
  search->Release();
}

}  // namespace
