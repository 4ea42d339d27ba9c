// The persistent landmark store: its header block, opening and refusing
// files, landmark and category operations with their answers and reports,
// searches, the free-space and write-failure answers, a read-only file, and
// a table of damaged copies of a fresh store.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "Engine/Landmarks/LandmarkSpatialIndex.h"
#include "Platform/Database/db_file.h"
#include "Platform/Streams/FileStream.h"
#include "Platform/System.h"
#include "Platform/TQ7Time.h"
#include "landmark_fixture.h"
#include "support/spatial_hits.h"
#include "support/volume_space.h"
#include "support/scripted_file_calls.h"
#include "support/clock_calls.h"

namespace landmarks_test {
namespace {

using tq7ApiImpl::TStringImpl;

class StoreTest : public LandmarkTest {
 protected:
  void TearDown() override {
    delete store;
    store = nullptr;
    wayline_test::SetFileCalls(nullptr);
    wayline_test::ReplaceFreeSpace(nullptr);
    wayline_test::SetNowFunction(nullptr);
    LandmarkTest::TearDown();
  }
  // A new store "Favourites" at <dir>fav.lmk, closed again (its file committed).
  void MakeStore() {
    CLandmarkStore s(&owner, Path("fav.lmk").GetString(), u"Favourites", true, 7);
    ASSERT_EQ(0, s.Open());
  }
  CLandmarkStore& Reopen() {
    delete store;
    store = new CLandmarkStore(&owner, Path("fav.lmk").GetString(), nullptr, false, -1);
    EXPECT_EQ(0, store->Open());
    return *store;
  }
  std::string Work() const { return dir + "fav.lmk.tmp"; }
  RecordingOwner owner;
  CLandmarkStore* store = nullptr;
};

TEST_F(StoreTest, TheHeaderBlockFollowsTheTableCount) {
  MakeStore();
  std::vector<uint8> b = ReadFile(dir + "fav.lmk");
  std::vector<uint8> want = {'A', 'S', 'D', 'B', '1', 4, 0, 0, 0};  // four tables
  const char* magic = "QUIBLO.LMK";
  want.insert(want.end(), magic, magic + 10);
  want.insert(want.end(), {4, 0, 0, 0, 0, 0, 0, 0, 10, 0, 0, 0});
  for (char16_t c : std::u16string(u"Favourites")) want.insert(want.end(), {uint8(c), 0});
  want.insert(want.end(), {3, 0, 0, 0, 'p', 0, 'r', 0, 'v', 0});
  want.insert(want.end(), {7, 0, 0, 0, 0, 0, 0, 1});  // owner 7, store id 0x1000000
  ASSERT_GE(b.size(), want.size());
  EXPECT_EQ(want, std::vector<uint8>(b.begin(), b.begin() + long(want.size())));
  CLandmarkStore& s = Reopen();
  EXPECT_EQ(0x1000000, s.GetId());
  EXPECT_EQ("Favourites", Utf8(s.GetName()));
  EXPECT_EQ(0, s.IsPublic());
  int32 n = -5;
  EXPECT_EQ(0, s.GetLandmarkCount(n, -1));
  EXPECT_EQ(0, n);
  tq7ApiImpl::CCategoryListImpl cats;
  EXPECT_EQ(0, s.GetCategories(cats));
  ASSERT_EQ(15u, cats.GetCount());
  for (uint32 i = 0; i < 15; ++i) {
    EXPECT_EQ(i, cats.GetAt(i)->GetId());
    EXPECT_EQ(24066u + i, cats.GetAt(i)->GetIcon()->GetId());
  }
  // the working file is gone once the store is closed
  delete store;
  store = nullptr;
  EXPECT_TRUE(ReadFile(Work()).empty());
}

TEST_F(StoreTest, FilesWithAnotherMagicOrFormatDoNotOpen) {
  MakeStore();
  const std::vector<uint8> good = ReadFile(dir + "fav.lmk");
  struct Case {
    const char* what;
    size_t at;
    uint8 value;
  } cases[] = {{"magic", 9, 'X'}, {"format 3", 19, 3}, {"format 5", 19, 5}};
  for (const Case& c : cases) {
    std::vector<uint8> b = good;
    b[c.at] = c.value;
    WriteFile(dir + "fav.lmk", b);
    CLandmarkStore s(&owner, Path("fav.lmk").GetString(), nullptr, false, -1);
    EXPECT_EQ(-1, s.Open()) << c.what;
  }
}

// A table whose header names another kind (unique keys, fixed records, no
// bodies, clusters) than the store makes is refused at open: its records
// would be read and written in another form, and what the store adds then
// would be lost. The file stays as it was.
TEST_F(StoreTest, TablesOfAnotherKindDoNotOpen) {
  MakeStore();
  const std::vector<uint8> good = ReadFile(dir + "fav.lmk");
  auto flagsOf = [&](const std::u16string& table) {
    std::vector<uint8> name;
    for (char16_t c : table) name.insert(name.end(), {uint8(c), uint8(c >> 8)});
    auto at = std::search(good.begin(), good.end(), name.begin(), name.end());
    EXPECT_NE(good.end(), at) << std::string(table.begin(), table.end());
    return size_t(at - good.begin()) + 36 + 6 + 4;  // entry, tag, root
  };
  struct Case {
    const char* table;
    uint8 flags;
  } cases[] = {{"LmkCateg.table", 0x01}, {"LmkCateg.table", 0x02}, {"LmkCateg.table", 0x04}, {"LmkCateg.table", 0xFF},
               {"LmkCtgMpp.tbl", 0x00},  {"LmkCtgMpp.tbl", 0x05},  {"Landmarks.table", 0x00}, {"Landmarks.table", 0x03}};
  for (const Case& c : cases) {
    const std::string table(c.table);
    std::vector<uint8> b = good;
    b[flagsOf(std::u16string(table.begin(), table.end()))] = c.flags;
    WriteFile(dir + "fav.lmk", b);
    {
      CLandmarkStore s(&owner, Path("fav.lmk").GetString(), nullptr, false, -1);
      EXPECT_NE(0, s.Open()) << c.table << " " << int(c.flags);
    }
    EXPECT_EQ(b, ReadFile(dir + "fav.lmk")) << c.table << " " << int(c.flags);
  }
  // The file as written takes a category and keeps it.
  WriteFile(dir + "fav.lmk", good);
  {
    CLandmarkStore s(&owner, Path("fav.lmk").GetString(), nullptr, false, -1);
    ASSERT_EQ(0, s.Open());
    CJSRLandmarkCategoryRecord ski;
    ski.SetName(u"Ski");
    EXPECT_EQ(0, s.AddCategory(ski));
  }
  CJSRLandmarkCategoryRecord read;
  EXPECT_EQ(0, Reopen().GetCategory(read, 30));
  EXPECT_EQ("Ski", Utf8(read.GetName()));
}

TEST_F(StoreTest, LandmarksAreAddedUpdatedAndRemovedWithTheirReports) {
  MakeStore();
  wayline_test::SetNowFunction([]() -> int64 { return int64(1718000000) * 1000000; });  // 2024-06-10 06:13:20
  CLandmarkStore& s = Reopen();
  CJSRLandmark tooFar = Landmark("north", 90.00001, 1.5);
  EXPECT_EQ(-15, s.AddLandmark(tooFar, -1));
  CJSRLandmark pole = Landmark("pole", 90.0, 1.5);
  EXPECT_EQ(0, s.AddLandmark(pole, -1));
  EXPECT_EQ(2, pole.GetId());
  EXPECT_EQ(0x1000000, pole.GetStoreId());
  EXPECT_EQ(2024, pole.GetTimeStamp().GetYear());
  EXPECT_EQ(6, pole.GetTimeStamp().GetMonth());
  EXPECT_EQ(13, pole.GetTimeStamp().GetMinute());

  CJSRLandmark other = Landmark("Casa de la Vall", 42.5067, 1.5206);
  other.SetStoreId(0x1000005);
  other.SetId(2);
  ASSERT_EQ(0, s.AddLandmark(other, 3));
  EXPECT_EQ(4, other.GetId());
  EXPECT_EQ(0x1000000, other.GetStoreId());
  // a landmark of this store into a category it has: nothing is written
  const std::vector<uint8> before = ReadFile(Work());
  EXPECT_EQ(0, s.AddLandmark(other, 3));
  EXPECT_EQ(before, ReadFile(Work()));
  EXPECT_EQ(0, s.AddLandmark(other, 5));
  EXPECT_EQ(4, other.GetId());

  other.SetDescription(u"parliament");
  EXPECT_EQ(0, s.UpdateLandmark(other));
  CJSRLandmark foreign = Landmark("x", 1, 1);
  EXPECT_EQ(-15, s.UpdateLandmark(foreign));
  CJSRLandmark got;
  ASSERT_EQ(0, s.GetLandmark(got, 4));
  EXPECT_EQ("parliament", Utf8(got.GetDescription()));
  EXPECT_EQ(0x1000000, got.GetStoreId());
  EXPECT_EQ(-11, s.GetLandmark(got, 6));
  tq7ApiImpl::CCategoryListImpl cats;
  ASSERT_EQ(0, s.GetLandmarkCategories(cats, 4));
  ASSERT_EQ(2u, cats.GetCount());
  EXPECT_EQ(3u, cats.GetAt(0)->GetId());
  EXPECT_EQ(5u, cats.GetAt(1)->GetId());
  EXPECT_EQ(0, s.RemoveLandmarkFromCategory(4, 5));
  EXPECT_EQ(-15, s.RemoveLandmarkFromCategory(4, 5));
  int32 n;
  s.GetLandmarkCount(n, 3);
  EXPECT_EQ(1, n);
  s.GetLandmarkCount(n, 16);
  EXPECT_EQ(-11, n);
  EXPECT_EQ(0, s.RemoveLandmark(4));
  EXPECT_EQ(-15, s.RemoveLandmark(4));  // not stored: the recorded error is of type 9
  s.GetLandmarkCount(n, 3);
  EXPECT_EQ(0, n);
  s.GetLandmarkCount(n, -1);
  EXPECT_EQ(1, n);

  CJSRLandmarkCategoryRecord ski;
  ski.SetName(u"Ski");
  EXPECT_EQ(0, s.AddCategory(ski));
  EXPECT_EQ(30u, ski.GetId());
  CJSRLandmarkCategoryRecord same;
  same.SetName(u"sKI");
  EXPECT_EQ(-5, s.AddCategory(same));
  ski.SetName(u"Ski and snow");
  EXPECT_EQ(0, s.UpdateCategory(ski));
  CJSRLandmarkCategoryRecord read;
  ASSERT_EQ(0, s.GetCategory(read, 30));
  EXPECT_EQ("Ski and snow", Utf8(read.GetName()));
  EXPECT_EQ(0, s.RemoveCategory(30));
  EXPECT_EQ(-11, s.GetCategory(read, 30));
  const std::string id = std::to_string(0x1000000);
  EXPECT_EQ((std::vector<std::string>{"0 " + id + " 2", "0 " + id + " 4", "0 " + id + " 4", "1 " + id + " 4",
                                      "2 " + id + " 4", "3 " + id + " 30", "4 " + id + " 30", "5 " + id + " 30"}),
            owner.events);
}

TEST_F(StoreTest, BuiltInCategoriesAndTheIdsBetweenThemCannotChange) {
  MakeStore();
  CLandmarkStore& s = Reopen();
  CJSRLandmarkCategoryRecord c;
  ASSERT_EQ(0, s.GetCategory(c, 8));
  EXPECT_EQ(-7, s.UpdateCategory(c));
  EXPECT_EQ(-7, s.RemoveCategory(3));
  // 16 would alias built-in 8 (stored 16): never a category of its own
  c.SetId(16);
  EXPECT_EQ(-11, s.UpdateCategory(c));
  EXPECT_EQ(-11, s.RemoveCategory(16));
  EXPECT_EQ(-11, s.GetCategory(c, 16));
  CJSRLandmark l = Landmark("a", 42.5, 1.5);
  EXPECT_EQ(-15, s.AddLandmark(l, 16));
  ASSERT_EQ(0, s.GetCategory(c, 8));
  EXPECT_EQ(24074u, c.GetIcon()->GetId());
  // the refused category left no landmark behind
  int32 n = -1;
  s.GetLandmarkCount(n, -1);
  EXPECT_EQ(0, n);
  EXPECT_TRUE(owner.events.empty());
}

TEST_F(StoreTest, SearchesByAreaByNameAndByField) {
  MakeStore();
  CLandmarkStore& s = Reopen();
  struct P {
    const char* name;
    double lat, lon;
    const char16_t* city;
  } places[] = {{"Hotel Arinsal", 42.5721, 1.4843, u"Arinsal"},
                {"Andorra la Vella", 42.5063, 1.5218, u"Andorra la Vella"},
                {"Sant Julià de Lòria", 42.4637, 1.4913, u"Sant Julià"},
                {"HOTEL Plaza", 42.5078, 1.5290, u"Andorra la Vella"}};
  for (const P& p : places) {
    CJSRLandmark l = Landmark(p.name, p.lat, p.lon);
    l.Address().Field(9).Set(p.city);
    ASSERT_EQ(0, s.AddLandmark(l, 2));
  }
  TStringImpl tel(u"tel");
  tq7Api::ILandmarkList* list = nullptr;
  ASSERT_EQ(0, s.SearchLandmarks(list, nullptr, nullptr, &tel, nullptr, nullptr, -1));
  ASSERT_NE(nullptr, list);
  EXPECT_EQ(2u, list->GetCount());
  list->Release();
  tq7ApiImpl::TRectangleGeographicArea box(42.49, 1.50, 42.52, 1.54);
  ASSERT_EQ(0, s.SearchLandmarks(list, &box, nullptr, nullptr, nullptr, nullptr, 2));
  ASSERT_EQ(2u, list->GetCount());
  EXPECT_EQ("Andorra la Vella", Utf8(list->GetAt(0)->GetName()));
  list->Release();
  tq7ApiImpl::TAddressInfoImpl city;
  city.Field(9).Set(u"sant");
  ASSERT_EQ(0, s.SearchLandmarks(list, nullptr, &city, nullptr, nullptr, nullptr, -1));
  ASSERT_EQ(1u, list->GetCount());
  EXPECT_EQ(0x1000000, list->GetAt(0)->GetStoreId());
  list->Release();
  EXPECT_EQ(-1, s.SearchLandmarks(list, nullptr, nullptr, nullptr, nullptr, nullptr, 40));
  EXPECT_EQ(nullptr, list);

  // the dataset search by name keeps only the filter's categories
  s.SearchByName(u"hotel");
  EXPECT_TRUE(s.GetResultIds().empty());
  tq7ApiImpl::CCategoryListImpl filter;
  CJSRLandmarkCategoryRecord two;
  two.SetId(2);
  filter.Append(two);
  EXPECT_EQ(1, s.SetCategoryFilter(filter));
  s.SearchByName(u"hotel");
  EXPECT_EQ(2u, s.GetResultIds().size());
  CLandmarksEnumeratorCommon& found = s.GetResultSet();
  ASSERT_EQ(2, found.GetCount());
  ASSERT_NE(nullptr, found.GetAt(1));
  // in sort-key order (code units: "HOTEL" before "Hotel")
  EXPECT_EQ("Hotel Arinsal", Utf8(found.GetAt(1)->GetName()));
  EXPECT_EQ(0x1000000, found.GetAt(1)->GetStoreId());
  CJSRLandmark copy;
  EXPECT_TRUE(found.GetAt(0, copy));
  EXPECT_EQ("HOTEL Plaza", Utf8(copy.GetName()));
  EXPECT_EQ(nullptr, found.GetAt(2));
  EXPECT_EQ(9, tq7PException::GetLast()->type);
  int32 hint = 0;
  EXPECT_EQ(19, s.GetAlgHint(hint));
  EXPECT_EQ(5, s.GetDatasetType());
}

TEST_F(StoreTest, FullVolumesAndShortWritesAnswerTheLastErrorCode) {
  MakeStore();
  CLandmarkStore& s = Reopen();
  wayline_test::ReplaceFreeSpace([](const wchar*) -> uint64 { return 102399; });
  CJSRLandmark l = Landmark("a", 42.5, 1.5);
  EXPECT_EQ(-6, s.AddLandmark(l, -1));
  int32 n;
  s.GetLandmarkCount(n, -1);
  EXPECT_EQ(0, n);
  wayline_test::ReplaceFreeSpace(nullptr);

  // The volume fills while the landmark is written: its writes are cut
  // short and from the first of them on the volume has no room left.
  static wayline_test::ScriptedFileCalls cut;
  cut.writes = 0;
  cut.failAt = 1;
  cut.repeat = true;
  cut.action = wayline_test::FileCalls::kShort;
  wayline_test::ReplaceFreeSpace([](const wchar*) -> uint64 { return cut.writes > 0 ? 0 : uint64(1) << 30; });
  wayline_test::SetFileCalls(&cut);
  CJSRLandmark m = Landmark("b", 42.5, 1.5);
  EXPECT_EQ(-9, s.AddLandmark(m, -1));
  EXPECT_GT(cut.writes, 0u);
  wayline_test::SetFileCalls(nullptr);
  wayline_test::ReplaceFreeSpace(nullptr);
}

TEST_F(StoreTest, AReadOnlyFileRefusesEveryChangeAndKeepsItsBytes) {
  MakeStore();
  {
    CLandmarkStore& s = Reopen();
    CJSRLandmark l = Landmark("kept", 42.5, 1.5);
    ASSERT_EQ(0, s.AddLandmark(l, 1));
    delete store;
    store = nullptr;
  }
  const std::vector<uint8> bytes = ReadFile(dir + "fav.lmk");
  wayline_test::ScriptedFileCalls readOnly;
  readOnly.writable = false;
  wayline_test::SetFileCalls(&readOnly);
  CLandmarkStore& s = Reopen();
  EXPECT_EQ(CLandmarkStore::kStateReadOnly, s.GetState());
  CJSRLandmark got;
  ASSERT_EQ(0, s.GetLandmark(got, 2));
  EXPECT_EQ("kept", Utf8(got.GetName()));
  CJSRLandmark l = Landmark("new", 42.5, 1.5);
  EXPECT_EQ(-6, s.AddLandmark(l, -1));
  EXPECT_EQ(-15, s.UpdateLandmark(l));
  EXPECT_EQ(-6, s.UpdateLandmark(got));
  EXPECT_EQ(-6, s.RemoveLandmark(2));
  CJSRLandmarkCategoryRecord c;
  c.SetName(u"x");
  EXPECT_EQ(-6, s.AddCategory(c));
  EXPECT_EQ(-6, s.RemoveLandmarkFromCategory(2, 1));
  delete store;
  store = nullptr;
  EXPECT_EQ(bytes, ReadFile(dir + "fav.lmk"));
  EXPECT_TRUE(owner.events.size() == 1);
}


// What a store holds, checked across its tables: every landmark reads, the
// spatial index holds exactly the stored ids at their positions, the name
// index exactly their sort keys, and memberships are kept in both
// directions. The content as "id name @x,y [categories]".
std::map<uint32, std::string> Whole(CLandmarkStore& s) {
  std::map<uint32, std::string> out;
  std::vector<uint32> ids;
  EXPECT_TRUE(s.Items().AllIds(ids));
  wayline_test::SpatialHits sink;
  EXPECT_TRUE(s.Spatial().Query(CLandmarksSpIdxTbl::World(), sink));
  for (const auto& t : sink.times) EXPECT_EQ(1, t.second) << "twice in the index: " << t.first;
  EXPECT_EQ(ids.size(), sink.points.size());
  EXPECT_EQ(ids.size(), s.Spatial().GetHeader().recordCount);
  std::map<uint32, std::u16string> keys;
  if (const auto* names = s.Items().NameIndex())
    for (const auto& e : *names) keys[e.id] = e.key.GetString();
  EXPECT_EQ(ids.size(), keys.size());
  for (uint32 id : ids) {
    CJSRLandmark l;
    EXPECT_EQ(0, s.GetLandmark(l, int32(id))) << id;
    vec2i p = l.GetIntCoordinates();
    EXPECT_TRUE(sink.points.count(id) && sink.points[id] == p) << "spatial record of " << id;
    tq7PWString key;
    CJSRLandmarkItemsTable::GetSortName(key, l);
    EXPECT_EQ(std::u16string(key.GetString()), keys[id]) << "sort key of " << id;
    std::vector<uint32> cats;
    s.Mapping().CategoriesOf(id, cats);
    std::string line = Utf8(l.GetName()) + " " + Utf8(l.GetDescription()) + " @" + std::to_string(p.x) + "," +
                       std::to_string(p.y) + " [";
    for (uint32 c : cats) {
      std::vector<uint32> members;
      uint32 external = CJSRLandmarksCategoriesTable::ToExternal(c);
      EXPECT_TRUE(s.Categories().EnumerateMembers(external, members));
      EXPECT_NE(members.end(), std::find(members.begin(), members.end(), id)) << id << " in " << external;
      line += " " + std::to_string(external);
    }
    out[id] = line + " ]";
  }
  return out;
}

// A store of twelve landmarks in three categories, committed.
void Fill(CLandmarkStore& s) {
  for (int i = 0; i < 12; ++i) {
    CJSRLandmark l = Landmark("Lloc " + std::to_string(i), 42.4 + 0.01 * i, 1.45 + 0.02 * i);
    l.SetDescription(u"vora el riu");
    ASSERT_EQ(0, s.AddLandmark(l, i % 3));
  }
}

// The change that the failures below interrupt: a new name, a description
// several clusters long and another position.
// The store refuses a point outside the world before saving: through the
// items table (direct) it reaches the spatial index, which refuses it.
int32 BigChange(CLandmarkStore& s, double latitude, bool direct = false) {
  CJSRLandmark l;
  EXPECT_EQ(0, s.GetLandmark(l, 8));
  l.SetName(u"Refugi de Juclar");
  l.SetDescription(std::u16string(3000, u'\u00e0').c_str());
  l.SetPosition(latitude, 1.72);
  if (direct) {
    if (s.Items().Save(l)) return 0;
    EXPECT_EQ(6, tq7PException::GetLast()->type);
    EXPECT_EQ(1, tq7PException::GetLast()->code);  // the first foreign table refused
    return -1;
  }
  return s.UpdateLandmark(l);
}

TEST_F(StoreTest, AFailedUpdateIsUndoneAndTheStoreStaysWhole) {
  MakeStore();
  {
    CLandmarkStore& s = Reopen();
    Fill(s);
  }
  wayline_test::ScriptedFileCalls cut;  // the first write is cut short
  cut.failAt = 1;
  cut.action = wayline_test::FileCalls::kShort;
  struct Case {
    const char* what;
    std::function<void()> before;
    double latitude;
  } cases[] = {
      // the spatial index refuses the new point: its removal and the record
      // are undone
      {"outside the world", [] {}, 95.0},
      // the record cannot be written (its growth is refused)
      {"full volume", [] { wayline_test::ReplaceFreeSpace([](const wchar*) -> uint64 { return 102399; }); }, 42.6},
      // the record's first write is cut short: the stored copy is written
      // back, and the torn working file is never committed
      {"short write", [&] { wayline_test::SetFileCalls(&cut); }, 42.6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CLandmarkStore& s = Reopen();
    const std::map<uint32, std::string> kept = Whole(s);
    ASSERT_EQ(12u, kept.size());
    const size_t events = owner.events.size();
    c.before();
    EXPECT_NE(0, BigChange(s, c.latitude, c.latitude > 90));
    wayline_test::SetFileCalls(nullptr);
    wayline_test::ReplaceFreeSpace(nullptr);
    EXPECT_EQ(events, owner.events.size());  // nothing reported
    EXPECT_EQ(kept, Whole(s));
    // reopened from its file
    EXPECT_EQ(kept, Whole(Reopen()));
  }
  // and the change itself works
  CLandmarkStore& s = Reopen();
  ASSERT_EQ(0, BigChange(s, 42.6));
  std::map<uint32, std::string> changed = Whole(s);
  EXPECT_EQ(0u, changed[8].find("Refugi de Juclar"));
  EXPECT_EQ(changed, Whole(Reopen()));
}

TEST_F(StoreTest, AStoreInterruptedInTheMiddleOfAnUpdateReopensWithItsLastContent) {
  MakeStore();
  std::map<uint32, std::string> kept;
  {
    CLandmarkStore& s = Reopen();
    Fill(s);
    kept = Whole(s);
  }
  delete store;
  store = nullptr;
  // The process ends at the n-th write of the update (as in a kill): the
  // store file keeps what was committed last.
  for (int n : {1, 3, 6, 12}) {
    SCOPED_TRACE(n);
    EXPECT_EXIT(
        {
          wayline_test::ScriptedFileCalls kill;
          kill.failAt = uint64_t(n);
          kill.action = wayline_test::FileCalls::kExit;
          CLandmarkStore s(&owner, Path("fav.lmk").GetString(), nullptr, false, -1);
          if (s.Open() != 0) _exit(1);
          wayline_test::SetFileCalls(&kill);
          BigChange(s, 42.6);
          _exit(2);  // the update ended before the n-th write
        },
        ::testing::ExitedWithCode(77), "");
    EXPECT_EQ(kept, Whole(Reopen()));
    delete store;
    store = nullptr;
  }
}

TEST_F(StoreTest, MakingAStorePublicRewritesItsHeaderBlock) {
  MakeStore();
  CLandmarkStore& s = Reopen();
  EXPECT_EQ(0, s.IsPublic());
  EXPECT_EQ(0, s.MakePublic());
  EXPECT_EQ(1, s.IsPublic());
  EXPECT_EQ(-1, s.GetOwnerId());
  delete store;
  store = nullptr;
  std::vector<uint8> b = ReadFile(dir + "fav.lmk");
  const size_t vis = 27 + 4 + 2 * 10;  // after the name "Favourites"
  ASSERT_GT(b.size(), vis + 18);
  EXPECT_EQ((std::vector<uint8>{3, 0, 0, 0, 'p', 0, 'b', 0, 'l', 0, 0xFF, 0xFF, 0xFF, 0xFF}),
            std::vector<uint8>(b.begin() + long(vis), b.begin() + long(vis) + 14));
  EXPECT_EQ(1, Reopen().IsPublic());
}

TEST_F(StoreTest, LandmarksOfAFileBelongToNoStoreAndBuiltInsAreListed) {
  MakeStore();
  {
    CLandmarkStore& s = Reopen();
    CJSRLandmark a = Landmark("Encamp", 42.5344, 1.5801), b = Landmark("Ordino", 42.5558, 1.5331);
    ASSERT_EQ(0, s.AddLandmark(a, 4));
    ASSERT_EQ(0, s.AddLandmark(b, -1));
    delete store;
    store = nullptr;
  }
  tq7ApiImpl::CLandmarkListImpl all, four;
  EXPECT_EQ(0, CLandmarkStore::LoadLandmarksFromFile(Path("fav.lmk").GetString(), all, -1));
  EXPECT_EQ(0, CLandmarkStore::LoadLandmarksFromFile(Path("fav.lmk").GetString(), four, 4));
  ASSERT_EQ(2u, all.GetCount());
  ASSERT_EQ(1u, four.GetCount());
  EXPECT_EQ("Encamp", Utf8(four.At(0)->GetName()));
  EXPECT_EQ(-1, all.At(0)->GetStoreId());
  EXPECT_EQ(-1, all.At(1)->GetStoreId());
  EXPECT_EQ(-1, CLandmarkStore::LoadLandmarksFromFile(Path("none.lmk").GetString(), all, -1));
  tq7ApiImpl::CCategoryListImpl builtIn;
  EXPECT_EQ(1, CLandmarkStore::GetBuiltInCategories(builtIn));
  ASSERT_EQ(15u, builtIn.GetCount());
  EXPECT_EQ(14u, builtIn.GetAt(14)->GetId());
  EXPECT_EQ(24080u, builtIn.GetAt(14)->GetIcon()->GetId());
}

// Offsets in a store file found the way the database finds them.
struct Layout {
  explicit Layout(const std::vector<uint8>& b) : bytes(b) {
    uint32 count = U32(5);
    size_t p = 27;
    for (int i = 0; i < 2; ++i) p += 4 + 2 * size_t(U32(p));
    size_t entry = p + 8;
    for (uint32 i = 0; i < count; ++i) {
      if (i) entry = U32(entry + 32);
      std::u16string name;
      for (size_t k = 0; k < 16 && (bytes[entry + 2 * k] || bytes[entry + 2 * k + 1]); ++k)
        name += char16_t(bytes[entry + 2 * k] | bytes[entry + 2 * k + 1] << 8);
      tables[name] = entry + 36;
    }
  }
  uint32 U32(size_t at) const {
    return uint32(bytes[at]) | uint32(bytes[at + 1]) << 8 | uint32(bytes[at + 2]) << 16 | uint32(bytes[at + 3]) << 24;
  }
  size_t Find(const std::vector<uint8>& needle) const {
    auto it = std::search(bytes.begin(), bytes.end(), needle.begin(), needle.end());
    return it == bytes.end() ? std::string::npos : size_t(it - bytes.begin());
  }
  const std::vector<uint8>& bytes;
  std::map<std::u16string, size_t> tables;
};

void Put32(std::vector<uint8>& b, size_t at, uint32 v) {
  for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8(v >> (8 * i));
}

TEST_F(StoreTest, DamagedCopiesOfAStoreFailCleanly) {
  MakeStore();
  {
    CLandmarkStore& s = Reopen();
    CJSRLandmark l = Landmark("Casa", 0.0, 0.0);
    ASSERT_EQ(0, s.AddLandmark(l, 1));
    CJSRLandmarkCategoryRecord ski;
    ski.SetName(u"Ski");
    ASSERT_EQ(0, s.AddCategory(ski));
    delete store;
    store = nullptr;
  }
  const std::vector<uint8> good = ReadFile(dir + "fav.lmk");
  Layout at(good);
  const size_t D = at.tables[u"LmkSpaceIdx.tbl"];
  ASSERT_NE(0u, D);
  const size_t root = at.U32(D + 20);
  const size_t inner = at.U32(root + 4 + 4 * 4);
  const size_t leaf = at.U32(inner + 4 + 4 * 4);
  const size_t block = at.U32(leaf);
  const size_t name = at.Find({0x10, 'C', 'a', 's', 'a'});
  const size_t category = at.Find({3, 0, 0, 0, 'S', 0, 'k', 0, 'i', 0});
  ASSERT_NE(std::string::npos, name);
  ASSERT_NE(std::string::npos, category);
  tq7ApiImpl::TRectangleGeographicArea world(-90, -180, 90, 180);
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8>&)> patch;
    bool opens;
  } cases[] = {
      {"child offset past the end", [&](std::vector<uint8>& b) { Put32(b, root + 4 + 4 * 4, 0x7FFFFFF0u); }, true},
      {"a record chain that loops", [&](std::vector<uint8>& b) { Put32(b, block, uint32(block)); }, true},
      {"a child that is its own parent", [&](std::vector<uint8>& b) { Put32(b, inner + 4 + 4 * 4, uint32(inner)); },
       true},
      {"depth 10^6", [&](std::vector<uint8>& b) { Put32(b, D + 16, 1000000); }, false},
      {"a text length beyond its record", [&](std::vector<uint8>& b) { b[name] = 0xFB; }, true},
      {"category name length 0xFFFFFFFF", [&](std::vector<uint8>& b) { Put32(b, category, 0xFFFFFFFFu); }, true},
      {"header name length 2^31", [&](std::vector<uint8>& b) { Put32(b, 27, 0x80000000u); }, false},
  };
  for (const Case& c : cases) {
    std::vector<uint8> b = good;
    c.patch(b);
    WriteFile(dir + "fav.lmk", b);
    CLandmarkStore s(&owner, Path("fav.lmk").GetString(), nullptr, false, -1);
    ASSERT_EQ(c.opens ? 0 : -1, s.Open()) << c.what;
    if (!c.opens) continue;
    tq7Api::ILandmarkList* list = nullptr;
    CJSRLandmark got;
    CJSRLandmarkCategoryRecord cat;
    const int32 search = s.SearchLandmarks(list, &world, nullptr, nullptr, nullptr, nullptr, -1);
    const int32 read = s.GetLandmark(got, 2);
    const int32 categoryRead = s.GetCategory(cat, 30);
    if (list) list->Release();
    // every damage shows where it lies (the area search reads the index,
    // then each landmark), nothing else
    EXPECT_EQ(std::string(c.what).find("category") == std::string::npos ? -6 : 0, search) << c.what;
    EXPECT_EQ(std::string(c.what).find("text") != std::string::npos ? -11 : 0, read) << c.what;
    EXPECT_EQ(std::string(c.what).find("category") != std::string::npos ? -11 : 0, categoryRead) << c.what;
  }
}

// Every single-byte change of a small store the store wrote (each byte
// with its lowest bit flipped, its highest bit flipped, and set to zero):
// the store either refuses the file at open or takes a category and keeps
// it, so a change it cannot see never costs what is written next.
TEST_F(StoreTest, EverySingleByteChangeIsRefusedOrKeepsANewCategory) {
  MakeStore();
  const std::vector<uint8> good = ReadFile(dir + "fav.lmk");
  ASSERT_FALSE(good.empty());
  std::vector<std::string> lost;
  for (size_t at = 0; at < good.size(); ++at)
    for (const uint8 value : {uint8(good[at] ^ 0x01), uint8(good[at] ^ 0x80), uint8(0)}) {
      if (value == good[at]) continue;
      std::vector<uint8> b = good;
      b[at] = value;
      WriteFile(dir + "fav.lmk", b);
      int32 added = -1, id = -1;
      {
        CLandmarkStore s(&owner, Path("fav.lmk").GetString(), nullptr, false, -1);
        if (s.Open() != 0) continue;
        CJSRLandmarkCategoryRecord ski;
        ski.SetName(u"Ski");
        added = s.AddCategory(ski);
        id = int32(ski.GetId());
      }
      if (added != 0) continue;
      CLandmarkStore s(&owner, Path("fav.lmk").GetString(), nullptr, false, -1);
      CJSRLandmarkCategoryRecord read;
      if (s.Open() != 0 || s.GetCategory(read, id) != 0 || Utf8(read.GetName()) != "Ski")
        lost.push_back(std::to_string(at) + "=" + std::to_string(value));
    }
  std::string all;
  for (const std::string& l : lost) all += l + " ";
  EXPECT_TRUE(lost.empty()) << all;
}


// --- a store written before: its spatial index read and changed ---

// Landmark points in 1e-5 degree, each 50 units off a multiple of 100 so that
// no point lies on the edge of a box whose edges are multiples of 100 units:
// spread over Andorra and Monaco, and at the corners and the centre of the
// world.
struct StoredPoint {
  int32 lat, lon;
};
std::vector<StoredPoint> StorePoints(uint32 seed, uint32 count) {
  std::vector<StoredPoint> points;
  uint32 x = seed;
  auto next = [&](int32 lo, int32 hi) {
    x = x * 1103515245u + 12345u;
    return lo + int32((x >> 8) % uint32((hi - lo) / 100)) * 100 + 50;
  };
  for (uint32 i = 0; i < count; ++i) {
    if (i % 5 == 4)
      points.push_back({next(4372400, 4375200), next(740900, 744000)});  // Monaco
    else
      points.push_back({next(4243000, 4265000), next(141000, 178000)});  // Andorra
  }
  return points;
}

class StoredIndexTest : public StoreTest {
 protected:
  // Adds the points as landmarks "p<n>"; the stored ones are kept by id.
  void Add(CLandmarkStore& s, const std::vector<StoredPoint>& points) {
    for (const StoredPoint& p : points) {
      CJSRLandmark l = Landmark("p" + std::to_string(alive.size()), p.lat / 1e5, p.lon / 1e5);
      ASSERT_EQ(0, s.AddLandmark(l, int32(alive.size() % 3)));
      alive[l.GetId()] = p;
    }
  }
  void Remove(CLandmarkStore& s, uint32 every, uint32 from) {
    std::vector<int32> ids;
    for (const auto& [id, p] : alive) ids.push_back(id);
    for (size_t i = from; i < ids.size(); i += every) {
      ASSERT_EQ(0, s.RemoveLandmark(ids[i]));
      alive.erase(ids[i]);
    }
  }
  // The store as the landmark store of an earlier build left it: points
  // added, every fifth removed (free record blocks and leaves), the world's
  // corners and centre.
  void WriteFirst(CLandmarkStore& s) {
    Add(s, StorePoints(7, 120));
    Add(s, {{-8999950, -17999950}, {8999950, 17999950}, {50, 50}, {-50, 17999950}});
    Remove(s, 5, 0);
  }
  // What is done to it then: more points (taking the freed slots), some
  // removed, some moved from Andorra to Monaco and back.
  void ChangeAfter(CLandmarkStore& s) {
    Add(s, StorePoints(11, 30));
    Remove(s, 7, 3);
    std::vector<int32> ids;
    for (const auto& [id, p] : alive) ids.push_back(id);
    for (size_t i = 1; i < ids.size(); i += 9) {
      CJSRLandmark l;
      ASSERT_EQ(0, s.GetLandmark(l, ids[i]));
      StoredPoint moved = StorePoints(uint32(ids[i]), 5)[4 - uint32(i % 2) * 4];
      l.SetPosition(moved.lat / 1e5, moved.lon / 1e5);
      ASSERT_EQ(0, s.UpdateLandmark(l));
      alive[ids[i]] = moved;
    }
  }
  // Area searches of the store against the landmarks kept.
  void ExpectAreasFound(CLandmarkStore& s) {
    const int32 boxes[][4] = {{9000000, -18000000, -9000000, 18000000},  // north, west, south, east
                              {4266000, 141000, 4243000, 178000},         // Andorra
                              {4255000, 141000, 4243000, 160000},
                              {4265000, 150000, 4250000, 178000},
                              {4376000, 740000, 4372000, 745000},  // Monaco
                              {4374000, 741000, 4373000, 742500},
                              {100, 0, 0, 100},
                              {100, 17990000, -100, 18000000},
                              {-8999000, -18000000, -9000000, -17999000}};
    for (const auto& b : boxes) {
      std::set<int32> want;
      for (const auto& [id, p] : alive)
        if (p.lat < b[0] && p.lat > b[2] && p.lon > b[1] && p.lon < b[3]) want.insert(id);
      tq7ApiImpl::TRectangleGeographicArea box(b[0] / 1e5, b[1] / 1e5, b[2] / 1e5, b[3] / 1e5);
      tq7Api::ILandmarkList* list = nullptr;
      ASSERT_EQ(0, s.SearchLandmarks(list, &box, nullptr, nullptr, nullptr, nullptr, -1)) << b[0] << " " << b[1];
      std::set<int32> got;
      for (uint32 i = 0; list && i < list->GetCount(); ++i) got.insert(list->GetAt(i)->GetId());
      if (list) list->Release();
      EXPECT_EQ(want, got) << b[0] << " " << b[1] << " " << b[2] << " " << b[3];
    }
    int32 n = -1;
    EXPECT_EQ(0, s.GetLandmarkCount(n, -1));
    EXPECT_EQ(int32(alive.size()), n);
  }
  std::string Fixture(const char* name) const { return std::string(LMK_STORE_FIXTURES) + "/" + name; }
  void FixTime() {
    wayline_test::SetNowFunction([]() -> int64 { return int64(1718000000) * 1000000; });
  }
  std::map<int32, StoredPoint> alive;
};

// The first byte where two files differ (or the shorter length), npos when
// they are the same.
size_t FirstDifference(const std::vector<uint8>& a, const std::vector<uint8>& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i)
    if (a[i] != b[i]) return i;
  return a.size() == b.size() ? std::string::npos : n;
}

// data/spatial_first.lmk and data/spatial_changed.lmk are the store after
// WriteFirst and then ChangeAfter as an earlier build wrote them (the clock
// fixed): the same steps now write the same bytes, and the stored files are
// searched and changed into the same bytes.
TEST_F(StoredIndexTest, AStoreWrittenBeforeIsSearchedAndChangedIntoTheSameBytes) {
  FixTime();
  MakeStore();
  WriteFirst(Reopen());
  ExpectAreasFound(*store);
  delete store;
  store = nullptr;
  const std::vector<uint8> first = ReadFile(Fixture("spatial_first.lmk"));
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(std::string::npos, FirstDifference(first, ReadFile(dir + "fav.lmk")));

  WriteFile(dir + "fav.lmk", first);
  ExpectAreasFound(Reopen());
  ChangeAfter(*store);
  ExpectAreasFound(*store);
  delete store;
  store = nullptr;
  EXPECT_EQ(std::string::npos, FirstDifference(ReadFile(Fixture("spatial_changed.lmk")), ReadFile(dir + "fav.lmk")));
  ExpectAreasFound(Reopen());
}

}  // namespace
}  // namespace landmarks_test
