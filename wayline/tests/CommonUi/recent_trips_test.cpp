// The recent trips of the navigation control on the engine started through
// the common UI: trip files in "Data/Recent/" newest first, their numbers
// and descriptions, a refresh in place of a copy, the limit of 50 trimmed on
// the control's timer, the titles from the string formats, renames and
// waypoint edits.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/ApiImpl/Values/RoutePreferencesImpl.h"
#include "Engine/JSR293/Landmarks/LandmarkStore.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiNavigation.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiRecentTrips.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiSettings.h"
#include "Platform/Files/FileUtils.h"
#include "Platform/Periphery/ApiString.h"
#include "Platform/System.h"
#include "Platform/Timers.h"
#include "support/common_ui_host.h"

namespace {

using tq7Api::CRouteDefinition;
using tq7Api::CTQ7CommonUiNavigation;
using tq7ApiImpl::CLandmarkListImpl;
using tq7ApiImpl::TStringImpl;

// The temporary tq7PAString lives until the end of the full expression, so its characters are
// copied into the returned std::string before they go away.
std::string Narrow(const tq7PWString& s) { return std::string(tq7PAString(s.GetString()).GetString()); }
// A string without a buffer gives an empty result, because a std::string must not be built from a
// null pointer.
std::string Utf8(const tq7Api::IString& s) {
  return s.GetBuffer() ? std::string(tq7PAString(s.GetBuffer()).GetString()) : std::string();
}

struct Place {
  const char* name;
  double lat, lon;
};
const Place kVella = {"Vella", 42.5063, 1.5218};
// Canillo and Encamp are 0.0003 degree apart in latitude and 0.0004 in longitude, just beyond the
// 0.0001 within which two places count as the same. Moving either closer would make trips match
// that the tests expect to differ.
const Place kCanillo = {"Canillo", 42.5343, 1.5805};
const Place kEncamp = {"Encamp", 42.5346, 1.5801};

// Tests reach the same trips from two sides: Store() writes straight into the folder under an
// exact name, while calls on the control go through its numbering, matching and titles. That lets
// a test set up any stored state first and then check one operation of the control.
class RecentTripsTest : public wayline_test::CommonUiHost {
 protected:
  void SetUp() override {
    CommonUiHost::SetUp();
    // A fatal assertion in the base SetUp only leaves that function, so the failure has to be
    // tested here before the UI is started on a broken host.
    if (HasFatalFailure()) return;
    // The titles in the tests are built from these texts: 112 and 113 with and without a start,
    // 543 and 544 the same with places in between, 640 for the destination when the second flag is
    // off, and 56 for a trip without waypoints. Changing one changes the expected titles.
    WriteUiStrings({{56, u"No trip"},
                    {112, u"%s > %s"},
                    {113, u"> %s"},
                    {543, u"%s > %s via %s"},
                    {544, u"> %s via %s"},
                    {640, u"Here"}});
    ASSERT_NE(nullptr, CNavInstructionsRenderer::GetInstance());
    ASSERT_EQ(0, StartCommonUi());
    // The cast gives null if the renderer's navigation is of another type, which the next
    // assertion turns into a failed setup.
    control = dynamic_cast<CTQ7CommonUiNavigation*>(CNavInstructionsRenderer::GetInstance()->GetNavigation());
    ASSERT_NE(nullptr, control);
    ASSERT_NE(nullptr, control->GetTripsFolder());
    folder = control->GetTripsFolder();
  }

  // The list is cleared first, so the result is exactly these places in this order, whatever it
  // held before.
  static void Fill(tq7Api::IList<tq7Api::ILandmark>& list, std::vector<Place> places) {
    list.Clear();
    for (const Place& p : places) {
      CJSRLandmark l;
      l.SetName(TStringImpl(p.name));
      l.SetPosition(p.lat, p.lon);
      list.Add(l);
    }
  }
  // A trip stored under name with these waypoints and car type.
  void Store(const char* name, std::vector<Place> places, int32 carType = 0) {
    CRouteDefinition trip;
    Fill(trip.Waypoints(), places);
    trip.Preferences().SetCarType(carType);
    // The name given here is the trip's whole description, flags included. Adding to the folder
    // directly skips the matching done by AddRecentTrip, so equal names or equal places still make
    // separate trips.
    ASSERT_EQ(0, folder->Add(tq7PWString(name), trip.Waypoints(), trip.Preferences()));
  }
  // Index 0 is the newest trip, so front() is the last one stored and back() the oldest.
  std::vector<std::string> Names() {
    std::vector<std::string> out;
    for (int32 i = 0; i < folder->GetCount(); ++i) {
      tq7PWString n;
      folder->GetName(i, n);
      out.push_back(Narrow(n));
    }
    return out;
  }
  std::string Title(int32 index) {
    TStringImpl s;
    control->GetRecentTripTitle(index, &s);
    return Utf8(s);
  }

  // Both pointers are borrowed and never deleted here. They are set at the end of SetUp, and a
  // test body does not run when SetUp fails fatally.
  CTQ7CommonUiNavigation* control = nullptr;
  tq7CommonUi::CRecentTripsFolder* folder = nullptr;
};

TEST_F(RecentTripsTest, NewTripsTakeTheFirstFreeNumberAndMatchingTripsAreRefreshed) {
  EXPECT_EQ(0, control->GetTripCount());
  CRouteDefinition trip;
  Fill(trip.Waypoints(), {kVella, kCanillo});
  // The given start becomes the first flag of the new description, the 1 directly after "Route1".
  // The trips below that leave it unset get a 0 there.
  trip.startGiven = true;
  ASSERT_TRUE(control->AddRecentTrip(trip));
  EXPECT_EQ("Route1;1;1;0;;", Narrow(trip.description)) << "the first trip is 1, its name is its description";
  // Numbers 1 and 3 stored: the new one is 2; with both flags "RouteN;1;1;0;;".
  Store("Route3;0;1;0;;", {kEncamp});
  CRouteDefinition other;
  Fill(other.Waypoints(), {kCanillo, kEncamp});
  other.startGiven = true;
  ASSERT_TRUE(control->AddRecentTrip(other));
  EXPECT_EQ("Route2;1;1;0;;", Narrow(other.description));
  EXPECT_EQ((std::vector<std::string>{"Route2;1;1;0;;", "Route3;0;1;0;;", "Route1;1;1;0;;"}), Names())
      << "newest first";

  // An empty description with the same places (within 0.0001 degree) and
  // car type refreshes that trip: nothing is added.
  CRouteDefinition again;
  // Both coordinates of Vella are off by 0.00005, half the tolerance. The start flag also differs
  // from the stored trip's 1, which does not prevent the match.
  Fill(again.Waypoints(), {{"Vella", 42.50635, 1.52185}, kCanillo});
  ASSERT_TRUE(control->AddRecentTrip(again));
  EXPECT_EQ(3, control->GetTripCount());
  // Only a newly added trip gets a description written back, so an empty one after success tells
  // the caller that a stored trip was refreshed.
  EXPECT_TRUE(again.description.IsEmpty());
  // Another car type is another trip; and a trip without waypoints never
  // matches by content.
  CRouteDefinition walking;
  Fill(walking.Waypoints(), {kVella, kCanillo});
  walking.Preferences().SetCarType(2);
  ASSERT_TRUE(control->AddRecentTrip(walking));
  // Numbers 1, 2 and 3 are taken, so the first free one is 4.
  EXPECT_EQ("Route4;0;1;0;;", Narrow(walking.description));
  CRouteDefinition empty1, empty2;
  ASSERT_TRUE(control->AddRecentTrip(empty1));
  ASSERT_TRUE(control->AddRecentTrip(empty2));
  // Four trips were stored before, and each of the two empty ones adds its own, giving 6.
  EXPECT_EQ(6, control->GetTripCount());

  // A description naming a stored trip (ignoring case) replaces its
  // waypoints and keeps its name and preferences.
  CRouteDefinition named;
  // With a description set, the stored trip is found by name and not by its places: Encamp alone
  // is also the content of Route3, yet Route4 is the one rewritten.
  named.description = tq7PWString("route4;0;1;0;;");
  Fill(named.Waypoints(), {kEncamp});
  named.Preferences().SetCarType(0);
  ASSERT_TRUE(control->AddRecentTrip(named));
  EXPECT_EQ(6, control->GetTripCount());
  // The trip is looked up by name, so the test does not depend on where the replacement leaves it
  // in the order.
  int32 index = -1;
  const std::vector<std::string> names = Names();
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == "Route4;0;1;0;;") index = int32(i);
  ASSERT_GE(index, 0);
  CRouteDefinition read;
  ASSERT_TRUE(control->ReadTrip(index, read));
  ASSERT_EQ(1, read.Waypoints().Count());
  // The tolerance of 0.00001 is tight enough to tell Encamp from Canillo, whose latitude is only
  // 0.0003 lower.
  EXPECT_NEAR(42.5346, read.Waypoints().GetAt(0)->GetQualifiedCoordinates().GetCoordinates().GetLatitude(), 1e-5);
  // The car type 2 from the first store survives, although the replacing trip carried 0.
  EXPECT_EQ(2, read.Preferences().GetCarType());
}

TEST_F(RecentTripsTest, TheFlagsComeFromTheDescriptionAndTheTitleFromTheStringFormats) {
  // A description is a list of fields split by semicolons: the stored name, the start flag, the
  // second flag, whether a custom title follows, and that title. "Mine;0;1;1;My way;" thus reads
  // as no start, second flag on, custom title "My way". Missing fields are filled in: without a
  // second flag it is true, and without a start flag it is true when there is more than one
  // waypoint. A single waypoint with the start given serves as both ends, as in "Canillo >
  // Canillo".
  struct Case {
    const char* description;
    std::vector<Place> places;
    bool startGiven, secondFlag;
    const char* title;
  } cases[] = {
      {"Route1;0;1;0;;", {kCanillo}, false, true, "> Canillo"},
      {"Route2;0;1;0;;", {kVella, kCanillo}, false, true, "> Canillo via Vella"},
      {"Route3;1;1;0;;", {kVella, kCanillo}, true, true, "Vella > Canillo"},
      {"Route4;1;1;0;;", {kVella, kEncamp, kCanillo}, true, true, "Vella > Canillo via Encamp"},
      {"Route5;0;0;0;;", {kCanillo}, false, false, "> Here"},
      {"Trip;1", {kCanillo}, true, true, "Canillo > Canillo"},  // two fields: field 1 and secondFlag true
      {"Trip", {kVella, kCanillo}, true, true, "Vella > Canillo"},  // one field: more than one waypoint
      {"Mine;0;1;1;My way;", {kVella, kCanillo}, false, true, "My way"},
  };
  // Stored oldest first: the last case is index 0.
  for (const Case& c : cases) Store(c.description, c.places);
  const int32 n = int32(sizeof cases / sizeof cases[0]);
  ASSERT_EQ(n, control->GetTripCount());
  for (int32 k = 0; k < n; ++k) {
    // The index is mirrored because the newest trip comes first: with 8 cases, k = 0 reads
    // cases[7], "Mine", and k = 7 reads cases[0].
    const Case& c = cases[n - 1 - k];
    CRouteDefinition read;
    ASSERT_TRUE(control->ReadTrip(k, read)) << c.description;
    EXPECT_EQ(c.startGiven, read.startGiven) << c.description;
    EXPECT_EQ(c.secondFlag, read.secondFlag) << c.description;
    TStringImpl title;
    bool generated = false;
    EXPECT_TRUE(control->GetRecentTripName(k, &title, &generated)) << c.description;
    EXPECT_EQ(c.title, Utf8(title)) << c.description;
    // Only the custom title is reported as not generated; all others are made from the waypoints.
    EXPECT_EQ(std::string(c.title) != "My way", generated) << c.description;
    EXPECT_EQ(c.title, Narrow(control->GetTripName(k))) << "the controller's view";
  }
  // A trip without waypoints has the text 56 and no title.
  Store("Route9;0;1;0;;", {});
  TStringImpl title;
  // The trip just stored is the newest and so has index 0. The result is false although the title
  // is filled with text 56, so a caller must not take a filled title as success. The last argument
  // may be null.
  EXPECT_FALSE(control->GetRecentTripName(0, &title, nullptr));
  EXPECT_EQ("No trip", Utf8(title));
  EXPECT_FALSE(control->GetRecentTripName(99, &title, nullptr));
}

TEST_F(RecentTripsTest, RenamesRefuseTakenTitlesAndEditsRewriteTheTrip) {
  Store("Route1;1;1;0;;", {kVella, kEncamp, kCanillo});
  Store("Route2;1;1;1;Ordino;", {kCanillo, kVella});
  // Index 0: "Ordino"; index 1: "Vella > Canillo via Encamp".
  struct Case {
    const wchar* name;
    // -15 refuses a name that is empty or holds a semicolon, which would split the description
    // into wrong fields. -5 means that another trip has this title; case and accents are ignored,
    // so both "ordino" and the form with an accented capital O collide with "Ordino".
    int32 result;
  } cases[] = {{u"", -15}, {u"A;B", -15}, {u"ordino", -5}, {u"\u00D3RDINO", -5}};
  for (const Case& c : cases) {
    TStringImpl name(c.name);
    EXPECT_EQ(c.result, control->RenameRecentTrip(1, &name)) << Utf8(name);
  }
  // Its own title: nothing is written.
  struct stat before, after;
  // The path is taken before any rename, since the description that names the trip changes with
  // its title.
  const std::string path = Narrow(folder->GetPath(1));
  ASSERT_EQ(0, stat(path.c_str(), &before));
  // The trip's own title in other case is neither a conflict nor a change: the call succeeds, and
  // the generated title is not turned into a custom one.
  TStringImpl own("vella > canillo via encamp");
  EXPECT_EQ(0, control->RenameRecentTrip(1, &own));
  ASSERT_EQ(0, stat(path.c_str(), &after));
  EXPECT_EQ(before.st_mtim.tv_nsec, after.st_mtim.tv_nsec);
  EXPECT_EQ(before.st_size, after.st_size);
  TStringImpl name("Les Escaldes");
  EXPECT_EQ(0, control->RenameRecentTrip(1, &name));
  EXPECT_EQ("Les Escaldes", Title(1)) << "the trip keeps its place";
  // The rename sets the fourth field to 1 and puts the title in the fifth, turning
  // "Route1;1;1;0;;" into "Route1;1;1;1;Les Escaldes;". The number and both flags stay.
  EXPECT_EQ((std::vector<std::string>{"Route2;1;1;1;Ordino;", "Route1;1;1;1;Les Escaldes;"}), Names());

  // Waypoint edits: moving the first up or the last down fails.
  EXPECT_FALSE(control->MoveRecentTripWaypoint(1, 0, 1, true));
  EXPECT_FALSE(control->MoveRecentTripWaypoint(1, 2, 1, false));
  // The last argument chooses the direction, false being towards the end. Vella, Encamp, Canillo
  // becomes Encamp, Vella, Canillo.
  ASSERT_TRUE(control->MoveRecentTripWaypoint(1, 0, 1, false));
  CLandmarkListImpl list;
  ASSERT_TRUE(control->GetRecentTripWaypoints(1, &list));
  ASSERT_EQ(3, list.Count());
  EXPECT_EQ("Encamp", Utf8(list.GetAt(0)->GetName()));
  EXPECT_EQ("Vella", Utf8(list.GetAt(1)->GetName()));
  ASSERT_TRUE(control->RemoveRecentTripWaypoint(1, 2));
  // The first removal took Canillo and left indexes 0 and 1, so the same index is now out of
  // range.
  EXPECT_FALSE(control->RemoveRecentTripWaypoint(1, 2));
  CJSRLandmark canillo;
  canillo.SetName(TStringImpl("Canillo"));
  canillo.SetPosition(kCanillo.lat, kCanillo.lon);
  // With two waypoints left, 2 is the highest insert position and appends; 3 would leave a gap and
  // is refused.
  EXPECT_FALSE(control->InsertRecentTripWaypoint(1, &canillo, 3));
  ASSERT_TRUE(control->InsertRecentTripWaypoint(1, &canillo, 2));
  ASSERT_TRUE(control->GetRecentTripWaypoints(1, &list));
  EXPECT_EQ(3, list.Count());
  bool start = false;
  // The start flag is still the one stored at the beginning, after a rename and three edits of the
  // waypoints.
  EXPECT_TRUE(control->GetRecentTripStartFlag(1, &start));
  EXPECT_TRUE(start);

  // Loading a trip makes it the route being prepared.
  ASSERT_TRUE(control->LoadRecentTrip(0));
  // Index 0 is "Ordino" with its two waypoints, not the edited trip, which has three.
  EXPECT_EQ(2, control->GetWaypointCount());
  EXPECT_FALSE(control->LoadRecentTrip(2));

  // The trip's picture: "<trip file>.jpeg".
  tq7Api::IIconBase* icon = nullptr;
  // The two errors differ: -11 for a trip that exists but has no picture, -15 for an index without
  // a trip.
  EXPECT_EQ(-11, control->GetRecentTripImage(0, icon));
  EXPECT_EQ(-15, control->GetRecentTripImage(5, icon));
  EXPECT_TRUE(control->DeleteAllRecentTrips());
  EXPECT_EQ(0, control->GetTripCount());
}

TEST_F(RecentTripsTest, TripsCompareByCarTypeAndPlacesAndNumbersAreCollectedInOrder) {
  using tq7CommonUi::CTQ7CommonUiSettings;
  struct Case {
    std::vector<Place> a, b;
    int32 carA, carB;
    bool same;
  } cases[] = {
      {{kVella, kCanillo}, {kVella, kCanillo}, 0, 0, true},
      {{kVella, kCanillo}, {{"Near", 42.5064, 1.5217}, {"Far", 42.5343, 1.5805}}, 0, 0, true},  // 0.0001 apart
      {{kVella, kCanillo}, {kVella, kEncamp}, 0, 0, false},
      {{kVella, kCanillo}, {kVella, kCanillo}, 0, 1, false},
      {{kVella, kCanillo}, {kCanillo}, 0, 0, false},
      {{}, {}, 0, 0, false},  // no waypoints never match
  };
  for (const Case& c : cases) {
    CRouteDefinition a, b;
    Fill(a.Waypoints(), c.a);
    Fill(b.Waypoints(), c.b);
    a.Preferences().SetCarType(c.carA);
    b.Preferences().SetCarType(c.carB);
    a.description = u"Route1;0;1;0;;";  // names and flags do not count
    // The start flags are made opposite on purpose, so a comparison that took them into account
    // would fail the rows expected to match.
    b.startGiven = !a.startGiven;
    EXPECT_EQ(c.same, CTQ7CommonUiSettings::SameTrip(a, b)) << c.a.size() << " " << c.b.size() << " " << c.carB;
  }

  // The largest int32 marks a free slot. As it sorts behind every real number, the list can stay
  // ascending and of fixed length while it fills.
  std::vector<int32> numbers(4, 2147483647);
  CTQ7CommonUiSettings::CollectTripNumber(numbers, tq7PWString(u"Route3;0;1;0;;"), true);
  // The number after the last "Route" counts, here 7 and not 1.
  CTQ7CommonUiSettings::CollectTripNumber(numbers, tq7PWString(u"OldRoute1Route7;1;1;0;;"), true);
  CTQ7CommonUiSettings::CollectTripNumber(numbers, tq7PWString(u"Route1;0;1;0;;"), true);
  CTQ7CommonUiSettings::CollectTripNumber(numbers, tq7PWString(u"Route2;0;1;0;;"), false);  // unreadable
  CTQ7CommonUiSettings::CollectTripNumber(numbers, tq7PWString(u"Trip;0;1;0;;"), true);     // no number
  CTQ7CommonUiSettings::CollectTripNumber(numbers, tq7PWString(), true);
  EXPECT_EQ((std::vector<int32>{1, 3, 7, 2147483647}), numbers);
  // Inserting 5 into 1, 3, 7 and the free slot gives 1, 3, 5, 7. Inserting 4 then pushes out the
  // 7, so a full list keeps the smallest numbers.
  CTQ7CommonUiSettings::CollectTripNumber(numbers, tq7PWString(u"Route5;0;1;0;;"), true);
  CTQ7CommonUiSettings::CollectTripNumber(numbers, tq7PWString(u"Route4;0;1;0;;"), true);
  EXPECT_EQ((std::vector<int32>{1, 3, 4, 5}), numbers) << "the largest drops out";

  // The store's trip count follows the folder it keeps for the trips.
  CTQ7CommonUiSettings* store = CNavInstructionsRenderer::GetInstance()->GetSettings();
  // The store and the control must share one folder object; the counts below rely on both seeing
  // the same trips.
  ASSERT_EQ(folder, store->GetRoutesFolder());
  Store("Route1;0;1;0;;", {kCanillo});
  Store("Route2;0;1;0;;", {kEncamp});
  // Trips put straight into the folder are counted by this explicit call, whereas the delete
  // through the control below brings setting 57 up to date by itself.
  ASSERT_TRUE(store->UpdateRecentTripCount());
  int count = -1;
  ASSERT_TRUE(store->GetInt(57, count));
  EXPECT_EQ(2, count);
  ASSERT_TRUE(control->DeleteRecentTrip(0));
  ASSERT_TRUE(store->GetInt(57, count));
  EXPECT_EQ(1, count);
  CTQ7CommonUiSettings idle;
  EXPECT_FALSE(idle.UpdateRecentTripCount()) << "no folder before the start";

  // A store started again counts the stored trips; the first data root's
  // own recent-trips folder, once there is one, is the one it keeps.
  tq7PWString first;
  tq7PSystem::GetAppResBasePath(first, tq7PSystem::ertRootA, false);
  tq7PFiles::AppendPath(first, u"Data/Recent/");
  const std::string firstFolder = tq7PAString(first.GetString()).GetString();
  // If the fixture's trips already lay under the first data root, the two starts below could not
  // be told apart.
  ASSERT_NE(firstFolder, tq7PAString(folder->GetFolder().GetString()).GetString()) << "the fixture has none there";
  // The order of the rows matters, because the directory made for the second stays on disk. The
  // first start finds the one trip left after the delete; the second switches to the new, empty
  // folder and counts 0.
  struct Start {
    bool firstHasFolder;
    int trips;
  } starts[] = {{false, 1}, {true, 0}};
  for (const Start& c : starts) {
    if (c.firstHasFolder) {
      // The single quotes keep a path with spaces together as one shell argument.
      ASSERT_EQ(0, std::system(("mkdir -p '" + firstFolder + "'").c_str()));
    }
    CTQ7CommonUiSettings again;
    ASSERT_TRUE(again.Initialize());
    ASSERT_NE(nullptr, again.GetRoutesFolder());
    EXPECT_EQ(c.firstHasFolder, firstFolder == tq7PAString(again.GetRoutesFolder()->GetFolder().GetString()).GetString());
    ASSERT_TRUE(again.GetInt(57, count));
    EXPECT_EQ(c.trips, count) << c.firstHasFolder;
    again.Uninitialize();
  }
}

TEST_F(RecentTripsTest, FlagUpdatesAndNameClearingRewriteTheDescription) {
  // Both expected names start from the same description: withFlags after setting the two flags,
  // withoutName after clearing the custom title. Either call writes all five fields, so the short
  // form "Trip;1" comes back as "Trip;0;1;0;;" or "Trip;1;1;0;;".
  struct Case {
    const char* description;
    bool startGiven, secondFlag;
    const char* withFlags;
    const char* withoutName;
  } cases[] = {
      {"Route1;0;1;0;;", true, false, "Route1;1;0;0;;", "Route1;0;1;0;;"},
      {"Mine;0;1;1;My way;", false, false, "Mine;0;0;1;My way;", "Mine;0;1;0;;"},
      {"Trip;1", false, true, "Trip;0;1;0;;", "Trip;1;1;0;;"},
      {"Trip", true, true, "Trip;1;1;0;;", "Trip;1;1;0;;"},  // one field: start from the waypoints
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(control->DeleteAllRecentTrips());
    Store(c.description, {kVella, kCanillo});
    ASSERT_TRUE(control->SetRecentTripFlags(0, c.startGiven, c.secondFlag)) << c.description;
    EXPECT_EQ(std::vector<std::string>{c.withFlags}, Names()) << c.description;
    CRouteDefinition read;
    ASSERT_TRUE(control->ReadTrip(0, read));
    EXPECT_EQ(c.startGiven, read.startGiven) << c.description;
    EXPECT_EQ(c.secondFlag, read.secondFlag) << c.description;
    EXPECT_EQ(2, read.Waypoints().Count()) << "the waypoints stay";

    // The flag update has rewritten the description, so the trip is stored afresh for the second
    // half.
    ASSERT_TRUE(control->DeleteAllRecentTrips());
    Store(c.description, {kVella, kCanillo});
    ASSERT_TRUE(control->ClearRecentTripName(0)) << c.description;
    EXPECT_EQ(std::vector<std::string>{c.withoutName}, Names()) << c.description;
  }
  // The custom name gone, the title is made from the waypoints again.
  ASSERT_TRUE(control->DeleteAllRecentTrips());
  Store("Mine;1;1;1;My way;", {kVella, kCanillo});
  ASSERT_EQ("My way", Title(0));
  ASSERT_TRUE(control->ClearRecentTripName(0));
  EXPECT_EQ("Vella > Canillo", Title(0));
  // One trip is stored, so index 1 is just past the end; a negative index is refused as well.
  EXPECT_FALSE(control->SetRecentTripFlags(1, true, true));
  EXPECT_FALSE(control->ClearRecentTripName(-1));
}

TEST_F(RecentTripsTest, AboveFiftyTripsTheOldestGoOnTheControlsTimer) {
  // The start is read after SetUp has launched the UI, so the control's timer may already have run
  // a little. The first removal can therefore measure slightly under 10 s, which the range of 9 to
  // 10 s allows for. The clock counts microseconds.
  const uint64 start = tq7PEmulTimer::Now();
  for (int i = 1; i <= 53; ++i) Store(("Route" + std::to_string(i) + ";0;1;0;;").c_str(), {kCanillo});
  ASSERT_EQ(53, control->GetTripCount());
  // 10 s after the start, then every 5 s while a trip goes.
  std::vector<uint64> at;
  ASSERT_TRUE(TickFor([&] {
    // Each removal is recorded once: with nothing recorded the count must fall below 53, after one
    // entry below 52, and so on. Two trips going in one step would shift the recorded times and
    // fail the spacing checks.
    if (control->GetTripCount() < 53 - int32(at.size())) at.push_back(tq7PEmulTimer::Now() - start);
    return control->GetTripCount() == 50;
  }));
  ASSERT_EQ(3u, at.size());
  EXPECT_LE(at[0], 10000000u);
  EXPECT_GE(at[0], 9000000u);
  EXPECT_NEAR(5000000.0, double(at[1] - at[0]), 50000.0);
  EXPECT_NEAR(5000000.0, double(at[2] - at[1]), 50000.0);
  // The oldest went: numbers 1 to 3.
  EXPECT_EQ("Route4;0;1;0;;", Names().back());
  // The 6 s are longer than the 5 s period, so a timer still removing trips would show up here.
  for (int i = 0; i < 1200; ++i) timer.Tick(5);  // 6 s of the clock
  EXPECT_EQ(50, control->GetTripCount()) << "nothing more to remove";

  // Storing a 51st removes exactly the oldest; above that one per call.
  Store("Route99;0;1;0;;", {kEncamp});
  EXPECT_TRUE(control->RemoveTheOldestTrip(1));
  EXPECT_EQ(50, control->GetTripCount());
  EXPECT_EQ("Route5;0;1;0;;", Names().back());
  // Ten adds under one name give ten trips, 60 in all. A single call then removes only one, so a
  // larger surplus needs repeated calls to get back to 50.
  for (int i = 0; i < 10; ++i) Store("Extra;0;1;0;;", {kEncamp});
  ASSERT_EQ(60, control->GetTripCount());
  EXPECT_TRUE(control->RemoveTheOldestTrip(1));
  EXPECT_EQ(59, control->GetTripCount());
  // At 59 trips there is still a surplus, so it is the argument 0 that makes the call refuse and
  // remove nothing.
  EXPECT_FALSE(control->RemoveTheOldestTrip(0));
  EXPECT_EQ(59, control->GetTripCount());
}

}  // namespace

namespace {

// The settings store's recent trips (setting 104) are the control's trip
// files, and setting 57 counts them: after an add, after a delete and at
// the next start of the store. Its route preferences (107) are the seven
// keys of its file.
TEST_F(RecentTripsTest, TheSettingsStoreKeepsTheTripsAndTheirCount) {
  tq7CommonUi::CTQ7CommonUiSettings* settings = CNavInstructionsRenderer::GetInstance()->GetSettings();
  ASSERT_NE(nullptr, settings);
  Store("Route1;0;1;0;;", {kVella, kCanillo});
  Store("Route3;0;1;0;;", {kCanillo, kEncamp});
  // A store started after the trips were written counts them.
  settings->Uninitialize();
  ASSERT_TRUE(settings->Initialize());
  int count = -1;
  ASSERT_TRUE(settings->GetInt(57, count));
  EXPECT_EQ(2, count);
  EXPECT_FALSE(settings->SetInt(57, 7)) << "read-only";

  CRouteDefinition trip;
  Fill(trip.Waypoints(), {kEncamp, kVella});
  // Only setting 104 holds trips. The refused call stores nothing, so the next one still finds
  // number 2 free between 1 and 3.
  EXPECT_FALSE(settings->AddRecentTrip(103, trip));
  ASSERT_TRUE(settings->AddRecentTrip(104, trip));
  EXPECT_EQ("Route2;0;1;0;;", Narrow(trip.description)) << "the first free number";
  ASSERT_TRUE(settings->GetInt(57, count));
  EXPECT_EQ(3, count);
  CRouteDefinition read;
  ASSERT_TRUE(settings->GetRecentTrip(104, read, 0));
  EXPECT_EQ("Route2;0;1;0;;", Narrow(read.description));
  ASSERT_EQ(2, read.Waypoints().Count());
  EXPECT_EQ("Encamp", Utf8(read.Waypoints().GetAt(0)->GetName()));
  // Three trips are stored with indexes 0 to 2, so 3 is the first one out of range.
  EXPECT_FALSE(settings->GetRecentTrip(104, read, 3));
  EXPECT_FALSE(settings->GetRecentTrip(57, read, 0));
  // The delete goes through the control and the count is read from the store, which shows that
  // both work on the same trips.
  ASSERT_TRUE(control->DeleteRecentTrip(0));
  ASSERT_TRUE(settings->GetInt(57, count));
  EXPECT_EQ(2, count);

  // The preferences are assembled from separate settings: 12 turns up as avoiding ferries, 54 as
  // the driving mode, and the other two are written by their key names. Motorways are not set here
  // and read as false.
  ASSERT_TRUE(settings->SetBool(12, true));
  ASSERT_TRUE(settings->SetInt(54, 1));
  ASSERT_TRUE(settings->SetRawBool(TStringImpl("UseTraffic"), false));
  ASSERT_TRUE(settings->SetRawBool(TStringImpl("AvoidTurnAroundInstructions"), true));
  tq7ApiImpl::CRoutePreferencesImpl prefs;
  // Only 107 is accepted for route preferences; its neighbours 106 and 108 are refused for reading
  // and writing.
  EXPECT_FALSE(settings->GetRoutePreferences(106, prefs));
  ASSERT_TRUE(settings->GetRoutePreferences(107, prefs));
  EXPECT_TRUE(prefs.GetAvoidFerries());
  EXPECT_FALSE(prefs.GetAvoidMotorways());
  EXPECT_TRUE(prefs.GetAvoidTurnAroundInstructions());
  EXPECT_EQ(1, prefs.GetDrivingMode());
  EXPECT_FALSE(prefs.GetUseTraffic());
  EXPECT_FALSE(settings->SetRoutePreferences(108, prefs));
  EXPECT_TRUE(settings->SetRoutePreferences(107, prefs));
}

}  // namespace
