// Route preferences and saved trips through the started product: the
// preferences' values, areas and their use by a route calculation over the
// Andorra map, and a routes folder over a temporary folder (listing,
// adding, renaming, sorting, removing, reopening by a new engine).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Engine/ApiImpl/Routes.h"
#include "Engine/ApiImpl/RoutesFolderImpl.h"
#include "Engine/ApiImpl/ServicesManagerImpl.h"
#include "Engine/ApiImpl/Values/RoutePreferencesImpl.h"
#include "Engine/JSR293/Landmarks/JSRLandmark.h"
#include "Engine/JSR293/Landmarks/LandmarkStore.h"
#include "Engine/JSR293/Geocoding/GeocodingPreferences.h"
#include "Engine/JSR293/NavigationService.h"
#include "Platform/Database/db_file.h"
#include "Platform/Streams/MemStream.h"
#include "Platform/TQ7Time.h"
#include "product_root.h"
#include "support/list_observer_calls.h"
#include "support/route_options.h"
#include "support/file_calls.h"
#include "support/clock_calls.h"

namespace apiimpl_test {
namespace {

using tq7ApiImpl::CLandmarkListImpl;
using tq7ApiImpl::CRoutePreferencesImpl;
using tq7ApiImpl::TRectangleGeographicArea;
using tq7ApiImpl::TStringImpl;
using wayline_test::RouteOptionValues;
using wayline_test::SetRouteOptionValues;

std::string Utf8(const tq7Api::IString* s) { return s ? tq7PAString(s->GetBuffer()).GetString() : "<null>"; }

typedef CRoutePreferencesImpl::TAreaList AreaList;

// The observer calls of an area list: "+" added ("null" for all), "-" removed.
using AreaJournal = wayline_test::ListObserverCalls<AreaList, TRectangleGeographicArea>;

TEST(RoutePreferencesValues, DefaultsAssignAndAreas) {
  CRoutePreferencesImpl fresh;
  EXPECT_EQ((std::vector<int32>{0, 0, 0, 0, 0, 0, 0}), RouteOptionValues(fresh));
  AreaList none;
  fresh.GetAreas(none);
  EXPECT_EQ(0, none.Count());

  CRoutePreferencesImpl source;
  SetRouteOptionValues(source, {1, 0, 1, 3, 2, 1, 1});
  AreaList areas;
  areas.Add(TRectangleGeographicArea(42.6, 1.4, 42.5, 1.6));
  areas.Add(TRectangleGeographicArea(42.55, 1.5, 42.52, 1.55));
  source.SetAreas(areas);

  CRoutePreferencesImpl copy;
  AreaJournal journal;
  copy.Areas().SetObserver(&journal);
  ASSERT_EQ(0, copy.Assign(source));
  EXPECT_EQ((std::vector<int32>{1, 0, 1, 3, 2, 1, 1}), RouteOptionValues(copy));
  ASSERT_EQ(2, copy.Areas().Count());
  // The copy is deep: the source's areas changed afterwards stay out of it.
  areas.Clear();
  areas.Add(TRectangleGeographicArea(1, 0, 0, 1));
  source.SetAreas(areas);
  ASSERT_EQ(2, copy.Areas().Count());
  tq7ApiImpl::TCoordinates corner;
  copy.Areas().GetAt(1)->GetTopLeft(corner);
  EXPECT_DOUBLE_EQ(42.55, corner.GetLatitude());
  EXPECT_NE(static_cast<const tq7Api::IRectangleGeographicArea*>(source.Areas().GetAt(0)), copy.Areas().GetAt(0));

  // SetAreas tells the observer of each step, then removed-all, added-all.
  journal.calls.clear();
  copy.SetAreas(areas);
  EXPECT_EQ((std::vector<std::string>{"-null", "+1", "-null", "+null"}), journal.calls);
  copy.Areas().SetObserver(nullptr);
}

TEST_F(StartedProduct, SearchPreferencesAndTheirStreamForm) {
  tq7Api::ISearchPreferences* p = nullptr;
  ASSERT_EQ(0, m->Produce(p));
  EXPECT_EQ(40, p->GetMaxResults());
  EXPECT_EQ(0x7FFFFFFF, p->GetNumber1());
  EXPECT_EQ(0x7FFFFFFF, p->GetNumber2());
  EXPECT_FALSE(p->GetReferencePosition().IsValid());
  // Every option starts off, the third number at 0, the text empty.
  for (bool option : {p->GetOption1(), p->GetOption2(), p->SearchContacts(), p->GetOption3(), p->GetOption4(),
                      p->GetOption5(), p->GetOption6()})
    EXPECT_FALSE(option);
  EXPECT_EQ(0, p->GetNumber3());
  TStringImpl text("x");
  p->GetText(text);
  EXPECT_EQ(0u, text.GetLength());
  p->SetText(TStringImpl("Encamp"));
  p->GetText(text);
  EXPECT_EQ("Encamp", Utf8(&text));
  const tq7ApiImpl::TCoordinates centre(42.5, 1.5, 0);
  p->SetReferencePosition(&centre);
  EXPECT_DOUBLE_EQ(42.5, p->GetReferencePosition().GetLatitude());
  p->SetReferencePosition(nullptr);
  EXPECT_FALSE(p->GetReferencePosition().IsValid());
  p->SetNumber2(-1);
  EXPECT_EQ(0x7FFFFFFF, p->GetNumber2()) << "a negative value is not kept";
  p->SetOption1(true);
  p->SetMaxResults(0x01020304);
  p->SetNumber1(7);
  p->SetOption2(true);
  p->SetSearchContacts(true);
  p->SetOption5(true);
  auto& own = static_cast<tq7ApiImpl::TGeocodingPreferencesImpl&>(*p);
  tq7PBinMem stream;
  ASSERT_EQ(1, own.Serialize(stream));
  ASSERT_EQ(11u, stream.GetSize());
  const std::vector<uint8_t> bytes(stream.GetData(), stream.GetData() + 11);
  EXPECT_EQ((std::vector<uint8_t>{1, 4, 3, 2, 1, 7, 0, 0, 0, 1, 1}), bytes);

  // Read back: the five values, nothing else.
  tq7Api::ISearchPreferences* q = nullptr;
  ASSERT_EQ(0, m->Produce(q));
  q->SetNumber2(5);
  stream.SeekToBegin();
  ASSERT_EQ(1, static_cast<tq7ApiImpl::TGeocodingPreferencesImpl&>(*q).Deserialize(stream));
  EXPECT_TRUE(q->GetOption1());
  EXPECT_EQ(0x01020304, q->GetMaxResults());
  EXPECT_EQ(7, q->GetNumber1());
  EXPECT_TRUE(q->GetOption2());
  EXPECT_TRUE(q->SearchContacts());
  EXPECT_FALSE(q->GetOption5());
  EXPECT_EQ(5, q->GetNumber2());
  // A stream cut after the maximum: what was read stays, false.
  tq7PBinMem cut(const_cast<uint8_t*>(bytes.data()), 6);
  tq7Api::ISearchPreferences* r = nullptr;
  ASSERT_EQ(0, m->Produce(r));
  EXPECT_EQ(0, static_cast<tq7ApiImpl::TGeocodingPreferencesImpl&>(*r).Deserialize(cut));
  EXPECT_TRUE(r->GetOption1());
  EXPECT_EQ(0x01020304, r->GetMaxResults());
  EXPECT_EQ(0x7FFFFFFF, r->GetNumber1());
  m->Release(p);
  m->Release(q);
  m->Release(r);
}

// A route of 0-5 waypoints as landmarks.
void AddPoint(tq7Api::IList<tq7Api::ILandmark>& list, const char* name, double lat, double lon) {
  CJSRLandmark l;
  l.SetName(TStringImpl(name));
  l.SetPosition(lat, lon);
  ASSERT_EQ(0, list.Add(l));
}

class TripsTest : public StartedProduct {
 protected:
  void SetUp() override {
    StartedProduct::SetUp();
    ASSERT_FALSE(HasFatalFailure());
    folder = root + "/trips/";
    wayline_test::SetNowFunction(&Noon);
  }
  void TearDown() override {
    if (trips) m->Release(trips);
    trips = nullptr;
    wayline_test::SetNowFunction(nullptr);
    StartedProduct::TearDown();
  }
  // 15 March 2012, 12:00 UTC (the clock of the local date of new trips).
  static int64 Noon() { return int64(1331812800) * 1000000; }

  tq7Api::IRoutesFolder* Open() {
    tq7Api::IRoutesFolder* f = nullptr;
    EXPECT_EQ(0, m->Produce(f, TStringImpl(folder.c_str()), true));
    return f;
  }
  int AddTrip(const char* name, int points, bool overwrite = false, const tq7Api::IRoutePreferences* p = nullptr) {
    CLandmarkListImpl list;
    for (int i = 0; i < points; ++i) AddPoint(list, ("P" + std::to_string(i)).c_str(), 42.50 + 0.01 * i, 1.52);
    return trips->Add(TStringImpl(name), list, p, overwrite);
  }
  std::vector<std::string> Files() {
    std::vector<std::string> out;
    std::string cmd = "ls -1 '" + folder + "' 2>/dev/null";
    FILE* f = popen(cmd.c_str(), "r");
    char line[512];
    while (f && fgets(line, sizeof line, f)) {
      std::string s(line);
      if (!s.empty() && s.back() == '\n') s.pop_back();
      out.push_back(s);
    }
    if (f) pclose(f);
    return out;
  }
  std::vector<std::string> Names() {
    std::vector<std::string> out;
    for (int i = 0; i < trips->GetCount(); ++i) out.push_back(Utf8(trips->GetName(i)));
    return out;
  }
  void SetFileTime(const std::string& file, time_t t) {
    utimbuf b{t, t};
    ASSERT_EQ(0, utime((folder + file).c_str(), &b));
  }

  std::string folder;
  tq7Api::IRoutesFolder* trips = nullptr;
};

// The product over a world map whose land round the principality is
// Andorra's country (the route's map is found by the country at its
// waypoints), with the Andorra map installed.
class RoutedTripsTest : public TripsTest {
 protected:
  void SetUp() override {
    wayline_test::ProductHost::SetUp();
    ASSERT_TRUE(FillProductRoot(phone));
    ASSERT_TRUE(FillProductRoot(card));
    wayline_test::WriteFile(phone + "Data/Res/WWM.mmd",
                            wwm_test::AndorraWorld(uint8_t(CountryIndexFromIso3("AND"))));
    ASSERT_EQ(0, StartProduct());
    m = Manager();
    ASSERT_NE(nullptr, m);
    folder = root + "/trips/";
    ASSERT_NE(nullptr, WriteAndorraMap(*m, true)) << "the map, in the installed list";
  }
};

TEST_F(RoutedTripsTest, PreferencesFromTheFactoryDriveARouteCalculation) {
  tq7Api::IRoutePreferences* car = nullptr;
  tq7Api::IRoutePreferences* walk = nullptr;
  ASSERT_EQ(0, m->Produce(car));
  ASSERT_EQ(0, m->Produce(walk));
  EXPECT_EQ((std::vector<int32>{0, 0, 0, 0, 0, 0, 0}), RouteOptionValues(*car));
  walk->SetCarType(2);
  walk->SetUseTraffic(true);
  tq7Api::IRoutingService* routing = nullptr;
  ASSERT_EQ(0, m->Produce(routing));
  CNavigationService* nav = static_cast<CNavigationService*>(routing);

  int32 durations[2] = {0, 0};
  tq7Api::IRoutePreferences* kinds[2] = {car, walk};
  for (int k = 0; k < 2; ++k) {
    tq7ApiImpl::CRouteListImpl routes;
    CLandmarkListImpl waypoints;
    AddPoint(waypoints, "A", 42.5063, 1.5218);
    AddPoint(waypoints, "B", 42.5343, 1.5805);
    wayline_test::ProgressRecorder progress;
    ASSERT_EQ(0, nav->CalculateRoute(routes, waypoints, *kinds[k], &progress, 1)) << k;
    ASSERT_TRUE(TickUntil([&] { return progress.Count("NotifyComplete") == 1; })) << k;
    ASSERT_GE(routes.GetCount(), 1u) << k;
    const tq7Api::IRoute& route = *routes.GetRoute(0);
    // The route keeps its own copy of the preferences it was made with.
    EXPECT_EQ(kinds[k]->GetCarType(), route.GetCarType()) << k;
    EXPECT_EQ(kinds[k]->GetUseTraffic(), route.GetUseTraffic()) << k;
    durations[k] = route.GetDuration();
    EXPECT_GT(durations[k], 0) << k;
  }
  EXPECT_EQ(1, log().Count("Route calculation without traffic")) << "the car route";
  EXPECT_GT(durations[1], 2 * durations[0]) << "walking takes longer than driving";
  m->Release(routing);
  m->Release(car);
  m->Release(walk);
}

TEST_F(TripsTest, AnEmptyFolder) {
  trips = Open();
  ASSERT_NE(nullptr, trips);
  EXPECT_EQ(0, trips->GetCount());
  EXPECT_EQ(1, log().Count("CRoutesFolderImpl::Update: No route files (*.wpt) found (in " + folder + ")!"));
  EXPECT_EQ(nullptr, trips->GetName(0));
  EXPECT_EQ(1, log().Count("CRoutesFolderImpl::LoadTrip: Requested index is too big (there are fewer trip files)!"));
  EXPECT_EQ(1, log().Count("CRoutesFolderImpl::GetName: Could not load trip file (index=0)!"));
  EXPECT_EQ(nullptr, trips->GetFilePath(0));
  EXPECT_EQ(nullptr, trips->GetTimestamp(-1));
  EXPECT_EQ(-1, trips->RemoveItem(0));
  trips->RemoveAll();
  EXPECT_EQ(-6, trips->Update(0, nullptr, nullptr, nullptr));
}

TEST_F(TripsTest, AddListReadAndReopen) {
  trips = Open();
  ASSERT_NE(nullptr, trips);
  tq7Api::IRoutePreferences* p = nullptr;
  ASSERT_EQ(0, m->Produce(p));
  SetRouteOptionValues(*p, {1, 0, 1, 1, 2, 0, 1});
  ASSERT_EQ(0, AddTrip("Weekend", 3, false, p));
  ASSERT_EQ(0, AddTrip("Work", 2));
  EXPECT_EQ((std::vector<std::string>{"20120315_0.wpt", "20120315_1.wpt"}), Files());
  ASSERT_EQ(2, trips->GetCount());

  // An existing name without overwrite: refused, nothing written.
  EXPECT_EQ(-1, AddTrip("Work", 5));
  EXPECT_EQ(2u, Files().size());
  EXPECT_EQ(1, log().Count("CRoutesFolderImpl::ExistsTripWithName: Trip with name Work already exists (found in " +
                           folder + "20120315_1.wpt)!"));

  // By name: the two files in order, each read with its waypoints and preferences.
  EXPECT_EQ(-1, trips->SetSortOrder(1));
  EXPECT_EQ((std::vector<std::string>{"Weekend", "Work"}), Names());
  EXPECT_EQ(folder + "20120315_0.wpt", Utf8(trips->GetFilePath(0)));
  const tq7Api::ILandmarkList* w = trips->GetWaypoints(0);
  ASSERT_NE(nullptr, w);
  ASSERT_EQ(3, w->Count());
  EXPECT_EQ("P2", Utf8(&w->GetAt(2)->GetName()));
  EXPECT_NEAR(42.52, w->GetAt(2)->GetQualifiedCoordinates().GetCoordinates().GetLatitude(), 1e-5);
  const tq7Api::IRoutePreferences* stored = trips->GetPreferences(0);
  ASSERT_NE(nullptr, stored);
  EXPECT_EQ((std::vector<int32>{1, 0, 1, 1, 2, 0, 1}), RouteOptionValues(*stored));
  const tq7Api::ITime* t = trips->GetTimestamp(0);
  ASSERT_NE(nullptr, t);
  EXPECT_GE(t->GetYear(), 2024) << "the file's own time";
  EXPECT_EQ(2u, trips->GetWaypoints(1)->GetCount());

  // Newest first by default.
  SetFileTime("20120315_0.wpt", 1300000000);
  SetFileTime("20120315_1.wpt", 1200000000);
  trips->Release();
  trips = Open();
  ASSERT_EQ(2, trips->GetCount());
  EXPECT_EQ((std::vector<std::string>{"Weekend", "Work"}), Names());
  SetFileTime("20120315_0.wpt", 1100000000);
  trips->SetSortOrder(1);
  trips->SetSortOrder(0);
  EXPECT_EQ((std::vector<std::string>{"Weekend", "Work"}), Names()) << "the listing is read at a rescan";
  ASSERT_EQ(0, AddTrip("Later", 1));
  EXPECT_EQ((std::vector<std::string>{"Later", "Work", "Weekend"}), Names());
  const tq7Api::ITime* stamp = trips->GetTimestamp(2);
  ASSERT_NE(nullptr, stamp);
  EXPECT_EQ((std::vector<int32>{2004, 11, 9, 11, 33, 20}),
            (std::vector<int32>{stamp->GetYear(), stamp->GetMonth(), stamp->GetDay(), stamp->GetHour(),
                                stamp->GetMinute(), stamp->GetSecond()}));
  m->Release(p);

  // A new engine lists the same trips.
  m->Release(trips);
  trips = nullptr;
  Release();
  ASSERT_EQ(0, StartProduct());
  m = Manager();
  ASSERT_NE(nullptr, m);
  trips = Open();
  ASSERT_NE(nullptr, trips);
  trips->SetSortOrder(1);
  EXPECT_EQ((std::vector<std::string>{"Weekend", "Work", "Later"}), Names());
  ASSERT_NE(nullptr, trips->GetPreferences(0));
  EXPECT_EQ((std::vector<int32>{1, 0, 1, 1, 2, 0, 1}), RouteOptionValues(*trips->GetPreferences(0)));
  EXPECT_EQ((std::vector<int32>{0, 0, 0, 0, 0, 0, 0}), RouteOptionValues(*trips->GetPreferences(1)))
      << "a trip saved without preferences holds the defaults";
}

TEST_F(TripsTest, UpdateRenamesOverwritesAndRemoves) {
  trips = Open();
  ASSERT_NE(nullptr, trips);
  ASSERT_EQ(0, AddTrip("Home", 2));
  ASSERT_EQ(0, AddTrip("Shop", 3));
  trips->SetSortOrder(1);
  ASSERT_EQ((std::vector<std::string>{"Home", "Shop"}), Names());

  // Only the waypoints change: the trip stays in its file under its name.
  CLandmarkListImpl four;
  for (int i = 0; i < 4; ++i) AddPoint(four, "Q", 42.5, 1.5 + 0.01 * i);
  ASSERT_EQ(0, trips->Update(0, nullptr, &four, nullptr));
  EXPECT_EQ((std::vector<std::string>{"20120315_0.wpt", "20120315_1.wpt"}), Files());
  EXPECT_EQ(4, trips->GetWaypoints(0)->Count());
  // A case-only change of the name is no rename.
  const TStringImpl upper("HOME");
  ASSERT_EQ(0, trips->Update(0, &upper, nullptr, nullptr));
  EXPECT_EQ((std::vector<std::string>{"20120315_0.wpt", "20120315_1.wpt"}), Files());
  EXPECT_EQ("HOME", Utf8(trips->GetName(0)));

  // A new name: written to a new file, the old one deleted; one file for it.
  const TStringImpl renamed("Cottage");
  ASSERT_EQ(0, trips->Update(0, &renamed, nullptr, nullptr));
  EXPECT_EQ((std::vector<std::string>{"20120315_1.wpt", "20120315_2.wpt"}), Files());
  EXPECT_EQ((std::vector<std::string>{"Shop", "Cottage"}), Names()) << "by file name";
  EXPECT_EQ(4, trips->GetWaypoints(1)->Count());

  // Overwrite of an existing name replaces that file.
  ASSERT_EQ(0, AddTrip("Shop", 1, true));
  EXPECT_EQ(2u, Files().size());
  EXPECT_EQ(1, trips->GetWaypoints(0)->Count());

  // The known limit: a rename onto another trip's name takes that trip's file
  // and drops this one's.
  const TStringImpl shop("Shop");
  ASSERT_EQ(0, trips->Update(1, &shop, nullptr, nullptr));
  EXPECT_EQ((std::vector<std::string>{"20120315_1.wpt"}), Files());
  ASSERT_EQ(1, trips->GetCount());
  EXPECT_EQ(4, trips->GetWaypoints(0)->Count());

  // RemoveItem and RemoveAll delete trip files only.
  ASSERT_EQ(0, AddTrip("More", 1));
  wayline_test::WriteFile(folder + "notes.txt", std::vector<uint8_t>{'x'});
  ASSERT_EQ(0, trips->RemoveItem(0));
  EXPECT_EQ(1, trips->GetCount());
  ASSERT_EQ(0, AddTrip("Again", 1));
  trips->RemoveAll();
  EXPECT_EQ(0, trips->GetCount());
  EXPECT_EQ((std::vector<std::string>{"notes.txt"}), Files());
}

// Trip files are stores: a process killed inside a save (at each database
// write in turn) leaves the folder's other trips whole, and the new trip
// complete or absent; a rename killed anywhere leaves the trip complete
// under at least one of its two names.
class TripCrashTest : public wayline_test::ProductHost {
 protected:
  // Ends the process at the failAt-th write (0: never); counts the writes.
  struct KillHook : wayline_test::FileCalls {
    explicit KillHook(uint64 at) : failAt(at) {}
    Action OnWrite(uint64_t) override { return ++writes == failAt ? kExit : kProceed; }
    uint64 failAt, writes = 0;
  };
  typedef std::function<int(tq7Api::IRoutesFolder&)> Op;

  void SetUp() override {
    ProductHost::SetUp();
    ASSERT_TRUE(FillProductRoot(phone));
    ASSERT_TRUE(FillProductRoot(card));
    folder = root + "/trips/";
    wayline_test::SetNowFunction(&Noon);
  }
  void TearDown() override {
    wayline_test::SetNowFunction(nullptr);
    ProductHost::TearDown();
  }
  static int64 Noon() { return int64(1331812800) * 1000000; }

  // Runs op on the folder in a child process with its own engine, the
  // failAt-th database write ending the process at once (exit code 77);
  // the child's exit code. The number of writes of a full run goes to
  // writes.
  int InChild(const Op& op, uint64 failAt, uint64* writes = nullptr) {
    const std::string countFile = root + "/writes";
    fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
      int rc = 90;
      if (StartProduct() == 0) {
        tq7Api::IRoutesFolder* f = nullptr;
        if (Manager() && Manager()->Produce(f, TStringImpl(folder.c_str()), true) == 0) {
          KillHook hook(failAt);
          wayline_test::SetFileCalls(&hook);
          rc = op(*f);
          wayline_test::SetFileCalls(nullptr);
          std::ofstream(countFile) << hook.writes;
        }
      }
      // Like a kill: nothing is shut down.
      _exit(rc);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (writes) std::ifstream(countFile) >> *writes;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  static int Add(tq7Api::IRoutesFolder& f, const char* name, int points) {
    CLandmarkListImpl list;
    for (int i = 0; i < points; ++i) AddPoint(list, ("P" + std::to_string(i)).c_str(), 42.50 + 0.01 * i, 1.52);
    return f.Add(TStringImpl(name), list, nullptr, false);
  }
  // The trips of the folder as a new engine reads them: name -> waypoint
  // count (-1 when a listed trip does not load).
  std::map<std::string, int> Trips() {
    std::map<std::string, int> out;
    EXPECT_EQ(0, StartProduct());
    tq7Api::IRoutesFolder* f = nullptr;
    EXPECT_EQ(0, Manager()->Produce(f, TStringImpl(folder.c_str()), true));
    for (int i = 0; f && i < f->GetCount(); ++i) {
      const tq7Api::IString* name = f->GetName(i);
      const tq7Api::ILandmarkList* points = f->GetWaypoints(i);
      out[Utf8(name) + (out.count(Utf8(name)) ? "#twice" : "")] = name && points ? points->Count() : -1;
    }
    if (f) Manager()->Release(f);
    EXPECT_EQ(1, Release());
    return out;
  }
  // Runs op with every write in turn ending the process; check sees the
  // trips after each.
  void KillAtEveryWrite(const Op& before, const Op& op,
                        const std::function<void(uint64, const std::map<std::string, int>&)>& check) {
    uint64 writes = 0;
    ASSERT_EQ(0, InChild(before, 0));
    ASSERT_EQ(0, InChild(op, 0, &writes));
    ASSERT_GT(writes, 3u);
    for (uint64 k = 1; k <= writes; ++k) {
      ASSERT_EQ(0, system(("rm -rf '" + folder + "'").c_str()));
      ASSERT_EQ(0, InChild(before, 0));
      ASSERT_EQ(77, InChild(op, k)) << "write " << k;
      check(k, Trips());
      if (HasFailure()) return;
    }
  }

  std::string folder;
};

TEST_F(TripCrashTest, AKilledAddLeavesTheOldTripsWholeAndTheNewOneCompleteOrAbsent) {
  KillAtEveryWrite(
      [](tq7Api::IRoutesFolder& f) { return Add(f, "Home", 2) | Add(f, "Shop", 3); },
      [](tq7Api::IRoutesFolder& f) { return Add(f, "Work", 4); },
      [](uint64 k, const std::map<std::string, int>& trips) {
        std::map<std::string, int> old = {{"Home", 2}, {"Shop", 3}}, added = old;
        added["Work"] = 4;
        EXPECT_TRUE(trips == old || trips == added) << "write " << k << ": " << ::testing::PrintToString(trips);
      });
}

TEST_F(TripCrashTest, AKilledRenameLeavesTheTripUnderOneOfItsNames) {
  const Op rename = [](tq7Api::IRoutesFolder& f) {
    f.SetSortOrder(1);
    const TStringImpl name("Cottage");
    return f.Update(0, &name, nullptr, nullptr);
  };
  KillAtEveryWrite(
      [](tq7Api::IRoutesFolder& f) { return Add(f, "Home", 2) | Add(f, "Shop", 3); }, rename,
      [](uint64 k, const std::map<std::string, int>& trips) {
        EXPECT_EQ(3, trips.count("Shop") ? trips.at("Shop") : 0) << "write " << k;
        const int home = trips.count("Home") ? trips.at("Home") : 0;
        const int cottage = trips.count("Cottage") ? trips.at("Cottage") : 0;
        EXPECT_TRUE(home == 2 || cottage == 2) << "write " << k << ": " << ::testing::PrintToString(trips);
        EXPECT_TRUE(home == 0 || home == 2) << "write " << k;
        EXPECT_TRUE(cottage == 0 || cottage == 2) << "write " << k;
        EXPECT_LE(trips.size(), 3u);
      });
}

}  // namespace
}  // namespace apiimpl_test
