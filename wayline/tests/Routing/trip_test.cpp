// Trip files: a waypoint list with its name and preferences saved into a
// record database and loaded back, the record bodies byte for byte, the
// old layout, refused and damaged files, and saves that must not commit.
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "Platform/Streams/FileStream.h"
#include "Platform/Streams/MemStream.h"
#include "Routing/routing_fixture.h"
#include "SearchSys/inc/Routing/TripRecords.h"
#include "support/bytes_record.h"
#include "support/route_options.h"
#include "support/volume_space.h"

namespace routing_test {
namespace {

typedef std::vector<uint8> Bytes;

typedef tq7ApiImpl::CRoutePreferencesImpl TripPreferences;
using wayline_test::RouteOptionValues;
using wayline_test::SetRouteOptionValues;
// What a refused record leaves of the preferences set to 9 each.
const std::vector<int32> kUntouched{1, 1, 1, 9, 9, 1, 1};

// Serializes a record through its own write and returns just the bytes written. The 16 is only a
// starting size: the waypoint body checked below is 94 bytes long. The checks are EXPECT rather
// than ASSERT because ASSERT needs a function that returns void.
Bytes Body(dbrecord& r) {
  tq7PBinMem m;
  EXPECT_TRUE(m.Create(16, true));
  EXPECT_TRUE(r.write(m));
  const uint8* d = m.GetData();
  return Bytes(d, d + m.GetSize());
}

// A record of fixed bytes (damaged or foreign bodies).
using wayline_test::BytesRecord;

// Builds the stored form of a text by hand, so expected bytes do not depend on the code under
// test: a 32-bit count of UTF-16 units, low byte first, then two bytes per unit with no
// terminator. "A" becomes 01 00 00 00 41 00, and an empty text is four zero bytes.
Bytes Text(const std::u16string& t) {
  Bytes b;
  uint32 n = uint32(t.size());
  for (int i = 0; i < 4; ++i) b.push_back(uint8(n >> (8 * i)));
  for (char16_t c : t) {
    b.push_back(uint8(c & 0xFF));
    b.push_back(uint8(c >> 8));
  }
  return b;
}

// Gives each test its own temporary folder and a list made by CreateWaypointsEngine that works on
// prefs. Tests that need a GPS start use the engine's list from BoundListWithGPSStart instead,
// which is pointed at the same prefs.
class TripTest : public RoutingTest {
 protected:
  void SetUp() override {
    RoutingTest::SetUp();
    // mkdtemp writes the final name over the six X characters, so this has to be a writable array
    // and not a pointer to a literal.
    char tmpl[] = "/tmp/wayline_trip_XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(tmpl));
    dir = tmpl;
    list = static_cast<CSSWaypoints*>(CreateWaypointsEngine());
    // The list works on the fixture's own object: tests change prefs directly before a save and
    // read it after a load.
    list->SetPreferences(&prefs);
  }
  // The list goes first, while the prefs it was given still exist. The free-space replacement is
  // cleared here and not in the test that sets it, so that a test stopped early by an ASSERT
  // cannot pass it on to the next one.
  void TearDown() override {
    IWaypointsEng* l = list;
    DestroyWaypointsEngine(l);
    wayline_test::ReplaceFreeSpace(nullptr);
    std::string cmd = "rm -rf '" + dir + "'";
    EXPECT_EQ(0, std::system(cmd.c_str()));
    RoutingTest::TearDown();
  }
  std::string P(const std::string& name) const { return dir + "/" + name; }
  static tq7PWString W(const std::string& s) {
    tq7PWString w;
    w.AssignUTF8(s.c_str());
    return w;
  }
  // True for a folder as well as for a file, since only the success of stat counts.
  static bool Exists(const std::string& p) {
    struct stat st;
    return stat(p.c_str(), &st) == 0;
  }
  // A file that cannot be opened gives an empty vector, not an error, so a comparison with
  // expected bytes is what reveals it.
  static Bytes ReadAll(const std::string& p) {
    std::ifstream f(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  }
  // Fills stored and unstored fields alike. Position, icon and texts 0 and 17 (the last slot)
  // belong to the record; the user data 99 and the data 5 do not, and differ from the values 0 and
  // -1 found after a load, so a test can tell that they were dropped.
  static CBaseWaypoint Point(int32 x, int32 y, const std::u16string& name, int32 icon = 7) {
    CBaseWaypoint w;
    w.SetPosition(vec2i(x, y));
    w.SetValue(uint32(icon));
    w.SetText(0, tq7PWString(name.c_str()));
    w.SetText(17, tq7PWString(u"last"));
    w.m_nUserData = 99;
    w.SetData(5);
    return w;
  }
  // The keys and the record bodies of a table in key order (bodies by the
  // table's record offsets, lengths from the next record or the file end).
  struct Stored {
    std::vector<int32> keys;
    std::vector<int32> offsets;
  };
  // A file or table that does not open yields empty vectors, so the caller's comparison of keys
  // fails instead of this helper.
  static Stored Records(const std::string& path, const wchar* table) {
    Stored out;
    dbDatabase db;
    if (!db.OpenFile(W(path).GetString(), nullptr, true, 0, 0)) return out;
    CTripTable t;
    if (t.Open(db, table, 0, false)) {
      for (dbTable15::iterator it = t.Begin(); !it.empty(); it.Next()) {
        out.keys.push_back(it.key());
        // The table's value is the position in the file of the first byte of the record body,
        // which lets a test compare stored bytes directly with ReadAll.
        out.offsets.push_back(it.value());
      }
    }
    t.Close();
    db.Close(false);
    return out;
  }
  // Writes a trip of the current layout whose records are the given bodies.
  void WriteRaw(const std::string& path, const wchar* table, const std::vector<Bytes>& bodies) {
    dbDatabase db;
    ASSERT_EQ(1, db.Create(W(path).GetString(), nullptr, 0));
    CTripTable t;
    ASSERT_EQ(1, t.Create(db, table, 0, true, false, 0, 0, false));
    for (size_t i = 0; i < bodies.size(); ++i) {
      BytesRecord r(bodies[i]);
      ASSERT_EQ(1, t.Insert(int32(i), r, 0, 0));
    }
    ASSERT_EQ(1, t.Close());
    ASSERT_EQ(1, db.Close(true));
  }
  // The three records that come before the waypoints. The preferences byte 0x05 has bits 0 and 2
  // set, which load as {1, 0, 1, 0, 0, 0, 0}, and 0xAF is its checksum 0x05 ^ 0xAA.
  std::vector<Bytes> Leading(const std::u16string& version = u"EX_WPT_1", const std::u16string& name = u"Trip") {
    return {Text(version), Text(name), Bytes{0x02, 0x05, 0xAF}};
  }
  // Builds a waypoint record by hand: x, y and icon as 32-bit values, low byte first, the first
  // text, then empty texts up to kTexts. textsMissing leaves that many texts off the end, so a
  // caller can append a damaged one in their place.
  static Bytes WaypointBody(int32 x, int32 y, int32 icon, const std::u16string& first, int textsMissing = 0) {
    Bytes b;
    for (int32 v : {x, y, icon})
      for (int i = 0; i < 4; ++i) b.push_back(uint8(uint32(v) >> (8 * i)));
    Bytes t = Text(first);
    b.insert(b.end(), t.begin(), t.end());
    for (int i = 1; i < CBaseWaypoint::kTexts - textsMissing; ++i) b.insert(b.end(), {0, 0, 0, 0});
    return b;
  }
  // A list bound to an engine over the town, with its GPS start and one
  // destination.
  CSSWaypoints* BoundListWithGPSStart(vec2i* destination = nullptr) {
    Town town = roadnet_test::MakeTown();
    RoadNetworkDouble* net = Install(BuildNetwork(town.plan));
    CSSWaypoints* bound = BoundEngine()->GetWaypoints();
    bound->SetPreferences(&prefs);
    EXPECT_TRUE(bound->InsertGPSWaypoint(Waypoint(net->MapNear(town.grid[0][0], 40, 0), u"Here")));
    vec2i dest = net->MapNear(town.grid[2][1], 30, 0);
    EXPECT_TRUE(bound->InsertWaypoint(Waypoint(dest, u"There"), 0, false));
    if (destination) *destination = dest;
    return bound;
  }
  // Joins the first text of each waypoint in list order. With one-letter names the result shows
  // order and gaps at once: "AC" means that B was left out.
  std::u16string Names() const {
    std::u16string s;
    for (int32 i = 0; i < list->GetCount(); ++i) s += Str(list->GetWaypoint(i)->GetText(0));
    return s;
  }

  std::string dir;
  TripPreferences prefs;
  CSSWaypoints* list = nullptr;
};

// Pins the stored format, so a change here means that existing trip files would be read
// differently. The preferences body is a coding byte 0x02, the flags, and the flags ^ 0xAA:
// traffic alone is 0x40, giving the checksum 0xEA.
TEST_F(TripTest, RecordBodiesByteForByte) {
  TripPreferences p;
  CPreferencesRecord pr(&p);
  EXPECT_EQ((Bytes{0x02, 0x00, 0xAA}), Body(pr)) << "all off";
  p.SetUseTraffic(true);
  EXPECT_EQ((Bytes{0x02, 0x40, 0xEA}), Body(pr)) << "traffic only";
  SetRouteOptionValues(p, {1, 1, 1, 1, 3, 1, 1});
  EXPECT_EQ((Bytes{0x02, 0xFF, 0x55}), Body(pr)) << "all on";

  tq7PWString a(u"A");
  CNameRecord nr(&a);
  EXPECT_EQ((Bytes{0x01, 0x00, 0x00, 0x00, 0x41, 0x00}), Body(nr));
  tq7PWString empty;
  CVersionRecord vr(&empty);
  EXPECT_EQ((Bytes{0, 0, 0, 0}), Body(vr));

  CBaseWaypoint w = Point(-2, 0x01020304, u"Z", 6021);
  CWptRecord wr(&w);
  Bytes b = Body(wr);
  // -2 is stored as FE FF FF FF, 0x01020304 with its low byte first, and 6021 is 0x1785, hence 85
  // 17. The last six bytes are the text "Z" with its count.
  Bytes head{0xFE, 0xFF, 0xFF, 0xFF, 0x04, 0x03, 0x02, 0x01, 0x85, 0x17, 0, 0, 1, 0, 0, 0, 'Z', 0};
  // 12 bytes for three numbers, 6 for "Z", 4 for each of the 16 empty texts and 12 for "last" make
  // 94. The user data and the data set by Point would make it longer if they were written.
  ASSERT_EQ(12u + 6 + 16 * 4 + 12, b.size()) << "18 texts, nothing else";
  EXPECT_EQ(head, Bytes(b.begin(), b.begin() + long(head.size())));
  EXPECT_EQ((Bytes{4, 0, 0, 0, 'l', 0, 'a', 0, 's', 0, 't', 0}), Bytes(b.end() - 12, b.end()));
}

TEST_F(TripTest, PreferenceBodiesThatAreReadOrRefused) {
  // The seven values follow the bits of the flags byte: bits 0 to 3 are the first four, bits 4 and
  // 5 together hold the fifth (0 to 3), and bits 6 and 7 are the last two. So 0xB8 reads as {0, 0,
  // 0, 1, 3, 0, 1}. Coding 0x01 carries three more bytes whose content is ignored but which must
  // be present; a body that ends early is refused without a log line.
  struct Case {
    Bytes body;
    bool ok;
    const char* logged;
    std::vector<int32> values;
  } cases[] = {
      {{0x02, 0x00, 0xAA}, true, nullptr, {0, 0, 0, 0, 0, 0, 0}},
      {{0x02, 0x40, 0xEA}, true, nullptr, {0, 0, 0, 0, 0, 1, 0}},
      {{0x01, 0x05, 0xAF, 0x00, 0x00, 0x00}, true, nullptr, {1, 0, 1, 0, 0, 0, 0}},
      {{0x01, 0x05, 0xAF, 0x12, 0x34, 0x56}, true, nullptr, {1, 0, 1, 0, 0, 0, 0}},
      {{0x02, 0xB8, 0x12}, true, nullptr, {0, 0, 0, 1, 3, 0, 1}},
      {{0x03, 0x00, 0xAA}, false, "CPreferencesRecord::read - unsupported preferences coding", kUntouched},
      {{0x02, 0x00, 0xAB}, false, "CPreferencesRecord::read - bad checksum", kUntouched},
      {{0x01, 0x05, 0xAF, 0x00}, false, nullptr, kUntouched},
      {{0x02, 0x05}, false, nullptr, kUntouched},
  };
  for (const Case& c : cases) {
    TripPreferences p;
    // Starting from 9 shows both outcomes: an accepted record has to replace each value, and a
    // refused one must leave them all as they were.
    SetRouteOptionValues(p, std::vector<int32>(7, 9));
    CPreferencesRecord r(&p);
    tq7PBinMem m(const_cast<uint8*>(c.body.data()), uint32(c.body.size()));
    // Cleared for each case, so the counts below concern this read alone.
    log->lines.clear();
    EXPECT_EQ(c.ok, r.read(m)) << int(c.body[0]) << " " << c.body.size();
    EXPECT_EQ(c.values, RouteOptionValues(p)) << int(c.body[0]) << " " << c.body.size();
    if (c.logged) EXPECT_EQ(1, log->Count(c.logged));
    else EXPECT_EQ(0, log->Count("CPreferencesRecord"));
  }
}

TEST_F(TripTest, EmptyListSavesThreeRecordsAndLoadsNameAndPreferences) {
  list->GetName() = tq7PWString(u"Weekend");
  SetRouteOptionValues(prefs, {1, 0, 1, 1, 2, 0, 1});
  std::string path = P("empty.trip");
  // The second argument allows overwriting, the third asks for the GPS start to be stored. This
  // list has no GPS start, so the flag adds no record.
  ASSERT_EQ(IWaypointsEng::eSaveOk, list->Save(W(path), false, true));
  EXPECT_FALSE(Exists(path + ".tmp"));
  Stored s = Records(path, tripfile::kMainTable);
  EXPECT_EQ((std::vector<int32>{0, 1, 2}), s.keys);
  Bytes file = ReadAll(path);
  ASSERT_EQ(3u, s.offsets.size());
  // Guards the iterator range below, which would run past the end of a shorter file.
  ASSERT_LE(size_t(s.offsets[2]) + 3, file.size());
  // The values {1, 0, 1, 1, 2, 0, 1} set bits 0, 2, 3 and 7, and the 2 in the two-bit field
  // becomes 2 << 4 = 32. The sum is 0xAD and its checksum 0x07.
  uint8 flags = 1 | 4 | 8 | 32 | 128;
  EXPECT_EQ((Bytes{0x02, flags, uint8(flags ^ 0xAA)}), Bytes(file.begin() + s.offsets[2], file.begin() + s.offsets[2] + 3));

  // Name, preferences and list are all changed before loading, so the checks below cannot pass on
  // what was left from before the save.
  list->GetName() = tq7PWString(u"other");
  SetRouteOptionValues(prefs, std::vector<int32>(7, 0));
  ASSERT_TRUE(list->InsertWaypoint(Point(1, 2, u"X"), 0, false));
  ASSERT_TRUE(list->Load(W(path)));
  EXPECT_EQ(0, list->GetCount());
  EXPECT_EQ(u"Weekend", Str(list->GetName()));
  EXPECT_EQ((std::vector<int32>{1, 0, 1, 1, 2, 0, 1}), RouteOptionValues(prefs));
  tq7PWString name;
  ASSERT_TRUE(list->LoadNameFromTrip(W(path), name));
  EXPECT_EQ(u"Weekend", Str(name));
}

TEST_F(TripTest, WaypointsComeBackWithPositionIconAndTextsOnly) {
  ASSERT_TRUE(list->InsertWaypoint(Point(100, -200, u"A"), 0, false));
  ASSERT_TRUE(list->InsertWaypoint(Point(300, 400, u"B", 6021), 1, false));
  // Set to a non-zero value so that the 0 after loading proves that the flags are not part of the
  // record.
  list->GetWaypoint(1)->m_nWptFlags = 3;
  std::string path = P("two.trip");
  ASSERT_EQ(IWaypointsEng::eSaveOk, list->Save(W(path), false, false));
  EXPECT_EQ((std::vector<int32>{0, 1, 2, 3, 4}), Records(path, tripfile::kMainTable).keys);
  ASSERT_TRUE(list->Load(W(path)));
  ASSERT_EQ(2, list->GetCount());
  EXPECT_EQ(u"AB", Names());
  TWayPoint* b = list->GetWaypoint(1);
  EXPECT_EQ(vec2i(300, 400), b->GetPosition());
  EXPECT_EQ(6021, *b->GetValueAddress());
  EXPECT_EQ(u"last", Str(b->GetText(17)));
  EXPECT_EQ(0, b->m_nWptFlags);
  EXPECT_EQ(-1, b->GetData());
  EXPECT_EQ(0, b->m_nUserData);
  EXPECT_EQ(vec2i(100, -200), list->GetWaypoint(0)->GetPosition());
}

TEST_F(TripTest, GPSStartOfABoundListIsStoredInFrontOfTheDestination) {
  vec2i dest;
  CSSWaypoints* bound = BoundListWithGPSStart(&dest);
  std::string path = P("gps.trip");
  ASSERT_EQ(IWaypointsEng::eSaveOk, bound->Save(W(path), false, true));
  // Keys 3 and 4 are the GPS start and the destination; the plain save below ends at key 3.
  EXPECT_EQ((std::vector<int32>{0, 1, 2, 3, 4}), Records(path, tripfile::kMainTable).keys);
  // Without the flag (or with more than one waypoint) the start stays out.
  std::string plain = P("plain.trip");
  ASSERT_EQ(IWaypointsEng::eSaveOk, bound->Save(W(plain), false, false));
  EXPECT_EQ((std::vector<int32>{0, 1, 2, 3}), Records(plain, tripfile::kMainTable).keys);

  ASSERT_TRUE(bound->Load(W(path)));
  ASSERT_EQ(2, bound->GetCount());
  EXPECT_EQ(6021, *bound->GetWaypoint(0)->GetValueAddress());
  EXPECT_EQ(u"Here", Str(bound->GetWaypoint(0)->GetText(0)));
  EXPECT_EQ(dest, bound->GetWaypoint(1)->GetPosition());
  // A bound list matches every loaded waypoint.
  EXPECT_EQ(1, bound->GetWaypoint(1)->m_bRoutingPossible);
}

TEST_F(TripTest, AnExistingFileIsKeptUnlessOverwriteIsAsked) {
  std::string path = P("keep.trip");
  { std::ofstream(path, std::ios::binary) << "not a trip"; }
  ASSERT_TRUE(list->InsertWaypoint(Point(1, 2, u"A"), 0, false));
  // The content plays no part in the refusal: the file is not a trip, yet without the overwrite
  // flag it is reported as existing and its bytes stay the same.
  EXPECT_EQ(IWaypointsEng::eSaveFileExists, list->Save(W(path), false, false));
  EXPECT_EQ(Bytes({'n', 'o', 't', ' ', 'a', ' ', 't', 'r', 'i', 'p'}), ReadAll(path));
  EXPECT_FALSE(Exists(path + ".tmp"));
  // A stale working file of an earlier save is replaced.
  { std::ofstream(path + ".tmp", std::ios::binary) << "stale"; }
  EXPECT_EQ(IWaypointsEng::eSaveOk, list->Save(W(path), true, false));
  EXPECT_FALSE(Exists(path + ".tmp"));
  EXPECT_EQ((std::vector<int32>{0, 1, 2, 3}), Records(path, tripfile::kMainTable).keys);
}

// The replacement is a plain function without state of its own, so the call count and the failing
// call live here. Both have to be set before each save that is measured: with the initial -1 even
// the first call reports too little.
std::atomic<int> g_spaceCalls{0};
std::atomic<int> g_spaceFailAt{-1};
// Free space for every insertion; too little from call g_spaceFailAt on.
uint64 CountedSpace(const wchar*) { return g_spaceCalls++ >= g_spaceFailAt ? 102399 : 102400; }

TEST_F(TripTest, TooLittleFreeSpaceFailsTheSaveAndKeepsTheOldFile) {
  // A bound list with its GPS start: records version, name, preferences,
  // GPS start, destination.
  CSSWaypoints* bound = BoundListWithGPSStart();
  std::string path = P("space.trip");
  ASSERT_EQ(IWaypointsEng::eSaveOk, bound->Save(W(path), false, false));
  // Taken from a save made before the replacement is installed. A later failing save must leave
  // exactly these bytes, since it writes to the working file and not to the trip itself.
  Bytes before = ReadAll(path);
  struct Case {
    int failAt;
    const char* logged;
  } cases[] = {{0, "IWaypointsEng::Save - insert version failed"},
               {1, "IWaypointsEng::Save - insert name failed"},
               {2, "IWaypointsEng::Save - insert preferences failed"},
               {3, "IWaypointsEng::Save() - mainTable.insert waypoint failed"},  // the GPS start
               {4, "IWaypointsEng::Save() - mainTable.insert waypoint failed"}};
  wayline_test::ReplaceFreeSpace(&CountedSpace);
  for (const Case& c : cases) {
    g_spaceCalls = 0;
    g_spaceFailAt = c.failAt;
    log->lines.clear();
    EXPECT_EQ(IWaypointsEng::eSaveFailed, bound->Save(W(path), true, true)) << c.failAt;
    EXPECT_EQ(1, log->Count(c.logged)) << c.failAt;
    EXPECT_EQ(before, ReadAll(path)) << c.failAt;
    EXPECT_FALSE(Exists(path + ".tmp")) << c.failAt;
  }
  g_spaceCalls = 0;
  // The five insertions use calls 0 to 4, so this save just passes. If a save asked for the free
  // space a sixth time, it would fail here.
  g_spaceFailAt = 5;
  EXPECT_EQ(IWaypointsEng::eSaveOk, bound->Save(W(path), true, true));
  EXPECT_EQ((std::vector<int32>{0, 1, 2, 3, 4}), Records(path, tripfile::kMainTable).keys);
}

TEST_F(TripTest, AFailedCommitIsReportedAndLeavesNoWorkingFile) {
  // A folder at the path: the database is written into the working file,
  // but it cannot take the folder's place.
  std::string path = P("folder.trip");
  ASSERT_EQ(0, mkdir(path.c_str(), 0755));
  ASSERT_TRUE(list->InsertWaypoint(Point(1, 2, u"A"), 0, false));
  // Overwriting is allowed here, so the failure comes from replacing the folder and not from the
  // check for an existing file.
  EXPECT_EQ(IWaypointsEng::eSaveFailed, list->Save(W(path), true, false));
  EXPECT_FALSE(Exists(path + ".tmp"));
  struct stat st;
  ASSERT_EQ(0, stat(path.c_str(), &st));
  EXPECT_TRUE(S_ISDIR(st.st_mode));
}

// The log is not cleared between the steps, so each count of 1 covers the test up to that point. A
// step added here that logs one of these texts again changes the counts after it.
TEST_F(TripTest, FilesThatAreNotCurrentTripsAreRefused) {
  ASSERT_TRUE(list->InsertWaypoint(Point(1, 2, u"A"), 0, false));
  // LoadNameFromTrip must leave its output alone when it fails; the check after the version
  // mismatch covers the missing, the junk and the other-version file together.
  tq7PWString name(u"unchanged");
  // Missing file.
  EXPECT_FALSE(list->Load(W(P("none.trip"))));
  EXPECT_EQ(0, list->GetCount()) << "the list is emptied before anything is checked";
  EXPECT_EQ(1, log->Count("IWaypointsEng::Load - file path is invalid: " + P("none.trip")));
  EXPECT_FALSE(list->LoadNameFromTrip(W(P("none.trip")), name));
  EXPECT_EQ(1, log->Count("IWaypointsEng::LoadNameFromTrip - file path is invalid"));
  // Not a database.
  std::string junk = P("junk.trip");
  { std::ofstream(junk, std::ios::binary) << "junk bytes here"; }
  EXPECT_FALSE(list->Load(W(junk)));
  EXPECT_EQ(1, log->Count("IWaypointsEng::Load - could not open database"));
  EXPECT_FALSE(list->LoadNameFromTrip(W(junk), name));
  EXPECT_EQ(1, log->Count("IWaypointsEng::LoadNameFromTrip - opening database failed"));
  // Another version text.
  std::string other = P("other.trip");
  std::vector<Bytes> bodies = Leading(u"EX_WPT_2");
  bodies.push_back(WaypointBody(5, 6, 1, u"W"));
  WriteRaw(other, tripfile::kMainTable, bodies);
  // Refilled because the earlier failed loads emptied the list; otherwise the count of 0 below
  // would prove nothing.
  ASSERT_TRUE(list->InsertWaypoint(Point(1, 2, u"A"), 0, false));
  EXPECT_FALSE(list->Load(W(other)));
  EXPECT_EQ(0, list->GetCount());
  EXPECT_EQ(1, log->Count("IWaypointsEng::Load - this trip file has new format, but its version is EX_WPT_2 "
                          "(expected=EX_WPT_1)!"));
  EXPECT_FALSE(list->LoadNameFromTrip(W(other), name));
  EXPECT_EQ(u"unchanged", Str(name));
  EXPECT_EQ(1, log->Count("IWaypointsEng::LoadNameFromTrip - this trip file has new format, but its version is "
                          "EX_WPT_2"));
  // An empty table, and one whose preferences are damaged (the name stays).
  std::string empty = P("emptytable.trip");
  WriteRaw(empty, tripfile::kMainTable, {});
  EXPECT_FALSE(list->Load(W(empty)));
  EXPECT_EQ(1, log->Count("IWaypointsEng::Load - loading version failed"));
  EXPECT_FALSE(list->LoadNameFromTrip(W(empty), name));
  std::string damaged = P("damaged.trip");
  // The flags 0x00 need the checksum 0xAA, so 0xAB is refused. The name record comes before it and
  // has already been taken over when the load fails.
  WriteRaw(damaged, tripfile::kMainTable, {Text(u"EX_WPT_1"), Text(u"Named"), Bytes{0x02, 0x00, 0xAB}});
  EXPECT_FALSE(list->Load(W(damaged)));
  EXPECT_EQ(1, log->Count("CPreferencesRecord::read - bad checksum"));
  EXPECT_EQ(1, log->Count("IWaypointsEng::Load - loading preferences failed"));
  EXPECT_EQ(u"Named", Str(list->GetName()));
  std::string nameless = P("nameless.trip");
  WriteRaw(nameless, tripfile::kMainTable, {Text(u"EX_WPT_1")});
  EXPECT_FALSE(list->Load(W(nameless)));
  EXPECT_EQ(1, log->Count("IWaypointsEng::Load - loading internal name failed"));
  EXPECT_FALSE(list->LoadNameFromTrip(W(nameless), name));
}

TEST_F(TripTest, AWaypointRecordCutShortIsSkipped) {
  // Text counts beyond the file's bytes: a cut-short record, and a count
  // that would wrap a byte size.
  for (uint32 count : {0x00FFFFFEu, 0xFFFFFFFFu, 0x00000800u}) {
    std::vector<Bytes> bodies = Leading();
    bodies.push_back(WaypointBody(1, 1, 1, u"A"));
    // Holds 17 of the 18 texts. The loop below adds the count of the last one, followed by only
    // one character.
    Bytes cut = WaypointBody(2, 2, 2, u"B", 1);
    for (int i = 0; i < 4; ++i) cut.push_back(uint8(count >> (8 * i)));
    cut.insert(cut.end(), {'x', 0});
    bodies.push_back(cut);
    bodies.push_back(WaypointBody(3, 3, 3, u"C"));
    std::string path = P("cut.trip");
    // The same path serves each pass, so the file of the previous one is removed first. On the
    // first pass there is nothing to remove, and the result is ignored.
    std::remove(path.c_str());
    WriteRaw(path, tripfile::kMainTable, bodies);
    // One unreadable waypoint does not fail the load: the waypoints before and after it are kept,
    // and so are the preferences.
    ASSERT_TRUE(list->Load(W(path))) << count;
    EXPECT_EQ(u"AC", Names()) << count;
    EXPECT_EQ((std::vector<int32>{1, 0, 1, 0, 0, 0, 0}), RouteOptionValues(prefs));
  }
}

TEST_F(TripTest, OldLayoutLoadsWithTheFileTitleAndNoPreferences) {
  std::string path = P("Holiday.route.trp");
  {
    dbDatabase db;
    ASSERT_EQ(1, db.Create(W(path).GetString(), nullptr, 0));
    CWptTable t;
    ASSERT_EQ(1, t.Create(db, tripfile::kOldTable, 0, true, false, 0, 0, false));
    CBaseWaypoint a = Point(10, 20, u"A"), b = Point(30, 40, u"B");
    CWptRecord ra(&a), rb(&b);
    // The higher key goes in first, and the keys have gaps and do not start at 0, so the order
    // "AB" after loading can only come from the keys.
    ASSERT_EQ(1, t.Insert(8, rb, 0, 0));
    ASSERT_EQ(1, t.Insert(2, ra, 0, 0));
    ASSERT_EQ(1, t.Close());
    ASSERT_EQ(1, db.Close(true));
  }
  // Non-zero preferences and another name beforehand, so that the reset to 0 and the title taken
  // from the file name are visible.
  SetRouteOptionValues(prefs, {1, 1, 1, 1, 3, 1, 1});
  list->GetName() = tq7PWString(u"before");
  ASSERT_TRUE(list->Load(W(path)));
  EXPECT_EQ(u"AB", Names()) << "key order";
  // Only the last extension is cut off: "Holiday.route.trp" gives "Holiday.route".
  EXPECT_EQ(u"Holiday.route", Str(list->GetName()));
  EXPECT_EQ(std::vector<int32>(7, 0), RouteOptionValues(prefs));
  tq7PWString name;
  ASSERT_TRUE(list->LoadNameFromTrip(W(path), name));
  EXPECT_EQ(u"Holiday.route", Str(name));

  // An empty old table loads nothing and changes neither name nor preferences.
  std::string empty = P("Empty.trp");
  {
    dbDatabase db;
    ASSERT_EQ(1, db.Create(W(empty).GetString(), nullptr, 0));
    CWptTable t;
    ASSERT_EQ(1, t.Create(db, tripfile::kOldTable, 0, true, false, 0, 0, false));
    ASSERT_EQ(1, t.Close());
    ASSERT_EQ(1, db.Close(true));
  }
  SetRouteOptionValues(prefs, {1, 1, 1, 1, 3, 1, 1});
  EXPECT_FALSE(list->Load(W(empty)));
  EXPECT_EQ(u"Holiday.route", Str(list->GetName()));
  EXPECT_EQ((std::vector<int32>{1, 1, 1, 1, 3, 1, 1}), RouteOptionValues(prefs));
  // A database with neither table: no old table either.
  std::string neither = P("Neither.trp");
  WriteRaw(neither, u"Other", {Text(u"EX_WPT_1")});
  EXPECT_FALSE(list->Load(W(neither)));
  // Reading the name succeeds although the load has just failed: without a main table the file
  // title is returned, and an old table is not required.
  ASSERT_TRUE(list->LoadNameFromTrip(W(neither), name));
  EXPECT_EQ(u"Neither", Str(name));
}

TEST_F(TripTest, SavedTripsCarryTheVersionTwoTableTag) {
  // The table of a save carries the version-2 tag.
  ASSERT_TRUE(list->InsertWaypoint(Point(1, 2, u"A"), 0, false));
  std::string path = P("tag.trip");
  ASSERT_EQ(IWaypointsEng::eSaveOk, list->Save(W(path), false, false));
  Bytes f = ReadAll(path);
  std::string text(f.begin(), f.end());
  // The length 6 keeps the zero byte in the searched text. Without it the string would end after
  // "ASBT2", and a tag followed by some other byte would match too.
  EXPECT_NE(std::string::npos, text.find(std::string("ASBT2\0", 6)));
  EXPECT_EQ(0u, text.find("ASDB1"));
}

}  // namespace
}  // namespace routing_test
