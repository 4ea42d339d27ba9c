// The user landmark stores on the engine started through the common UI with
// the Andorra map: the seven stores as categories of ".lmk" files made by
// the engine's store manager, duplicates updated, the "Home" and "Work"
// settings, capacity, sorting by the current position, filters, the map's
// store selection, and the cloud copies: taken in at start-up, delivered
// files merged (alert zones included), uploads of the current content.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Engine/JSR293/Landmarks/LandmarkStoreMgr.h"
#include "Engine/JSR293/MapService.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiLandmarkStore.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiSettings.h"
#include "Engine/TQ7CommonUi/mvc/alerts/AlertFields.h"
#include "support/common_ui_host.h"
#include "support/landmark_store_owner.h"
#include "support/fake_clock.h"
#include "support/run_command.h"
#include "support/clock_calls.h"
#include "support/landmark_store_controller_side.h"
#include "support/import_landmarks_recorder.h"

namespace {

namespace fs = std::filesystem;
using tq7CommonUi::CTQ7CommonUiLandmarkStore;
using Store = tq7CommonUi::CTQ7CommonUiLandmarkStore;
using tq7CommonUi::CTQ7CommonUiSettings;
// The extra fields through the alert-field functions.
namespace fields {
inline tq7PWString GetText(const tq7Api::ILandmark& l, const wchar* key) { return mvc::GetAlertField(&l, key); }
inline int64 GetInt64(const tq7Api::ILandmark& l, const wchar* key) { return mvc::GetAlertInteger64(&l, key); }
inline void Set(tq7Api::ILandmark& l, const wchar* key, const wchar* value) { mvc::SetAlertField(l, key, value); }
}  // namespace fields

std::string Utf8(const tq7Api::IString& s) { return std::string(tq7PAString(s.GetBuffer(), s.GetLength()).GetString()); }
std::string Utf8(const tq7PWString& s) { return std::string(tq7PAString(s.GetString()).GetString()); }

using ControllerSide = wayline_test::LandmarkStoreControllerSide;

using ImportRecorder = wayline_test::ImportLandmarksRecorder;

// The name points at a string literal and is not owned, so a Spot can be copied and its name
// exchanged freely.
struct Spot {
  const char16_t* name;
  double lat, lon;
};
// Places of the extract.
const Spot kEncamp{u"Encamp", 42.5345, 1.5803};
const Spot kCanillo{u"Canillo", 42.5665, 1.5990};
const Spot kOrdino{u"Ordino", 42.5562, 1.5331};
const Spot kMeritxell{u"Avinguda Meritxell", 42.5075, 1.5310};
const Spot kSoldeu{u"Soldeu", 42.5766, 1.6676};

// Sets neither a time nor an icon. Tests that depend on one of them set it on the result.
CJSRLandmark Make(const Spot& s, const char16_t* description = u"") {
  CJSRLandmark l;
  l.SetName(s.name);
  l.SetDescription(description);
  l.SetPosition(s.lat, s.lon);
  return l;
}

// SetUp prepares the folders and the clock but doesn't start the common UI. Each test calls Start
// and then MakeSeven itself, so that it can set the icon variant or put cloud copies in place
// before the stores are initialised.
class LandmarkStoreTest : public wayline_test::CommonUiHost {
 protected:
  void SetUp() override {
    CommonUiHost::SetUp();
    // A fatal failure in the base class ends just that function, so it has to be asked for here
    // before going on.
    if (HasFatalFailure()) return;
    // With the fake clock, time moves when a test calls Tick, so stamps can be compared exactly
    // with FakeClock::Read.
    wayline_test::FakeClock::InstallForStopwatches();
    const std::string folder = root + "/settings";
    mkdir(folder.c_str(), 0755);
    const tq7ApiImpl::TStringImpl f(folder.c_str());
    CTQ7CommonUiSettings::SetSettingsFolder(&f);
    // Both paths end in a slash because file names are appended to them directly.
    side.cloud = root + "/cloud/";
    side.outbox = root + "/outbox/";
    fs::create_directories(side.cloud);
    fs::create_directories(side.outbox);
  }
  void TearDown() override {
    // The stores are closed while the host, the settings and the engine are still there. Then the
    // host is taken away, before the settings it points to are destroyed. The base class goes
    // last.
    for (auto& s : stores) s->Close();
    stores.clear();
    Store::SetHost(nullptr);
    settings.reset();
    CTQ7CommonUiSettings::SetSettingsFolder(nullptr);
    wayline_test::SetNowFunction(nullptr);
    CommonUiHost::TearDown();
  }
  // The host is handed over last, when its settings and map are filled in. A failed ASSERT leaves
  // this function but not the test, so callers ask HasFatalFailure before they go on.
  void Start() {
    ASSERT_EQ(0, StartCommonUi());
    settings.reset(new CTQ7CommonUiSettings);
    ASSERT_TRUE(settings->Initialize());
    side.settings = settings.get();
    side.map = init->GetMapService();
    ASSERT_NE(nullptr, side.map);
    Store::SetHost(&side);
  }
  // The controller's seven stores, initialised as it does.
  void MakeSeven() {
    struct Row {
      const char16_t* name;
      int32 max;
      bool history;
      int32 icon;
      bool show;
    };
    // Home, Work and Car hold a single place. An icon of -1 means that the store has no default
    // icon, and the last column says whether its category is shown on the map.
    for (const Row& r : {Row{u"Favourites", 50, false, 6005, true}, Row{u"Home", 1, false, 8056, true},
                         Row{u"Work", 1, false, 8112, true}, Row{u"Car", 1, false, 22039, true},
                         Row{u"Contacts", 200, false, -1, false}, Row{u"Alerts", 20, false, 6060, true},
                         Row{u"History", 50, true, -1, false}}) {
      // The store joins the list before it is initialised, so TearDown closes it even when
      // Initialize fails.
      stores.emplace_back(new Store(r.name, r.max, r.history));
      ASSERT_TRUE(stores.back()->Initialize(r.icon, r.show)) << Utf8(tq7PWString(r.name));
    }
  }
  // A reference has to be returned even for an unknown name, so the failure is recorded and the
  // first store stands in. MakeSeven must have run, since front() of an empty vector is undefined.
  Store& Named(const char* name) {
    for (auto& s : stores)
      if (Utf8(s->GetName()) == name) return *s;
    ADD_FAILURE() << name;
    return *stores.front();
  }
  // Reads a setting by its number; in these tests 36 follows the Home store and 37 the Work store.
  bool Bool(int id) {
    bool v = false;
    EXPECT_TRUE(settings->GetBool(id, v));
    return v;
  }
  // The names as the view shows them, so the current filter and order both affect the result.
  std::vector<std::string> Names(Store& s) {
    std::vector<std::string> out;
    for (int32 i = 0; i < s.GetLandmarkCount(); ++i) out.push_back(Utf8(s.GetLandmarkNameAt(i)));
    return out;
  }
  // Called between changes so that their time stamps differ. The order by time and the choice of
  // the oldest landmark depend on it.
  void Tick() { wayline_test::FakeClock::Advance(1000); }
  std::string LmkFolder() { return Utf8(CLandmarkStoreMgr::LandmarkFolder()); }
  // The manager comes back as a base type; the cast gives null if it isn't a CLandmarkStoreMgr.
  CLandmarkStoreMgr* Mgr() { return dynamic_cast<CLandmarkStoreMgr*>(Manager()->GetLandmarkStoreManager()); }

  // A store file of the other device: these landmarks (time stamps and
  // update stamps as given) in a category named like the store.
  struct Entry {
    CJSRLandmark landmark;
    int64 stamp;
  };
  // Makes a real store file through the engine's own store class, outside the manager. The entries
  // come by value because the update stamp is written into each landmark before it is added.
  void WriteFile(const std::string& path, const char16_t* name, std::vector<Entry> entries) {
    // The owner of store files written by the test (the other device's copies).
    wayline_test::RecordingStoreOwner owner;
    // A test may write the same path twice, as with Home.lmk. Without this the second file would
    // still hold the landmarks of the first.
    fs::remove(path);
    CLandmarkStore s(&owner, tq7PWString(path.c_str()).GetString(), name, false, -1);
    ASSERT_EQ(0, s.Open());
    CJSRLandmarkCategoryRecord c;
    tq7ApiImpl::TStringImpl n(name);
    c.SetName(n);
    ASSERT_EQ(0, s.AddCategory(c));
    for (Entry& e : entries) {
      // A stamp of 0 means none: the field is left out altogether, not written as 0.
      if (e.stamp) fields::Set(e.landmark, Store::kUpdateStampKey, tq7PWString(std::to_string(e.stamp).c_str()).GetString());
      ASSERT_EQ(0, s.AddLandmark(e.landmark, int32(c.GetId())));
    }
  }
  // Works on a copy, so the landmark passed in keeps its own time.
  static CJSRLandmark Stamped(const CJSRLandmark& l, int64 time) {
    CJSRLandmark c(l);
    c.SetTimeValue(time);
    return c;
  }

  // Members are destroyed in reverse order, so the host side, being declared first, outlives the
  // settings and the stores.
  ControllerSide side;
  std::unique_ptr<CTQ7CommonUiSettings> settings;
  std::vector<std::unique_ptr<Store>> stores;
};

TEST_F(LandmarkStoreTest, TheSevenStoresAreCategoriesOfLandmarkFilesShownOnTheMap) {
  Start();
  MakeSeven();
  if (HasFatalFailure()) return;
  // A reference to the map's own selection, so the later checks see what Initialize and Close have
  // changed in it.
  TLandmarkStoresSelection& selection = dynamic_cast<CMapService*>(side.map)->GetLandmarkStores();
  for (const char* name : {"Favourites", "Home", "Work", "Car", "Contacts", "Alerts", "History"}) {
    SCOPED_TRACE(name);
    Store& s = Named(name);
    EXPECT_TRUE(fs::exists(LmkFolder() + name + ".lmk"));
    ASSERT_GE(s.GetStoreId(), 0);
    EXPECT_GE(s.GetCategoryId(), 0);
    // Contacts and History are the two rows that MakeSeven initialises with show set to false.
    const bool shown = std::string(name) != "Contacts" && std::string(name) != "History";
    EXPECT_EQ(shown ? 1 : 0, selection.IsCategorySelected(s.GetStoreId(), s.GetCategoryId()));
    int32 k1, k2, k3;
    bool ascending;
    // History starts with key 4 descending, the newest first. The other stores go by name, then
    // description, then distance, ascending.
    s.GetSortOrder(k1, k2, k3, ascending);
    if (std::string(name) == "History")
      EXPECT_EQ((std::vector<int32>{4, 0, 0, 0}), (std::vector<int32>{k1, k2, k3, ascending}));
    else
      EXPECT_EQ((std::vector<int32>{1, 2, 3, 1}), (std::vector<int32>{k1, k2, k3, ascending}));
  }
  EXPECT_EQ(6005, Named("Favourites").GetDefaultIconId());
  EXPECT_EQ(-1, Named("History").GetDefaultIconId());

  // Closing hides the category and unregisters the store; the next start
  // takes the file again with its landmarks and a new view.
  Store& fav = Named("Favourites");
  ASSERT_EQ(0, fav.AddLandmark(Make(kEncamp), -1));
  // Taken before Close, because afterwards the checks need the ids under which the store was
  // known.
  const int32 id = fav.GetStoreId(), category = fav.GetCategoryId();
  fav.Close();
  EXPECT_FALSE(fav.IsInitialized());
  EXPECT_EQ(0, selection.IsCategorySelected(id, category));
  EXPECT_EQ(nullptr, Mgr()->FindInfo(id));
  EXPECT_EQ(nullptr, fav.GetView());
  EXPECT_EQ(0, fav.GetLandmarkCount());
  // The same object can be initialised again after Close. The ids are asked for anew below, since
  // the store may be registered under others.
  ASSERT_TRUE(fav.Initialize(6005, true));
  EXPECT_NE(nullptr, fav.GetView());
  EXPECT_EQ((std::vector<std::string>{"Encamp"}), Names(fav));
  EXPECT_EQ(1, selection.IsCategorySelected(fav.GetStoreId(), fav.GetCategoryId()));
}

TEST_F(LandmarkStoreTest, HomeAndWorkHoldOnePlaceAndTheirSettingsFollow) {
  Start();
  MakeSeven();
  if (HasFatalFailure()) return;
  Store& home = Named("Home");
  EXPECT_FALSE(Bool(36));
  ASSERT_EQ(0, home.AddLandmark(Make(kEncamp), -1));
  EXPECT_TRUE(Bool(36));
  Tick();
  // Another place: the old one goes, the new one is the home.
  ASSERT_EQ(0, home.AddLandmark(Make(kOrdino), -1));
  EXPECT_EQ((std::vector<std::string>{"Ordino"}), Names(home));
  EXPECT_TRUE(Bool(36));
  // A place the landmark store refuses (outside the world) leaves the home
  // where it was.
  Tick();
  // Latitude 95 is beyond the pole, so the landmark store refuses it. A store for one place must
  // therefore not give up the old landmark until the new one is in; otherwise a bad place would
  // leave no home at all.
  EXPECT_EQ(-1, home.AddLandmark(Make({u"Nowhere", 95.0, 1.5}), -1));
  EXPECT_EQ((std::vector<std::string>{"Ordino"}), Names(home));
  EXPECT_TRUE(Bool(36));
  // Removing the one landmark empties the store, and the setting has to turn false with it.
  ASSERT_EQ(0, home.RemoveLandmarkAt(0));
  EXPECT_FALSE(Bool(36));
  EXPECT_EQ(0, home.GetLandmarkCount());

  Store& work = Named("Work");
  ASSERT_EQ(0, work.AddLandmark(Make(kMeritxell), -1));
  EXPECT_TRUE(Bool(37));
  EXPECT_FALSE(Bool(36));
  // The landmark passed is a new object that was never stored, so it is found by its place and
  // name and not by an id.
  ASSERT_EQ(0, work.RemoveLandmark(Make(kMeritxell)));
  EXPECT_FALSE(Bool(37));
  // Other stores leave the settings alone.
  ASSERT_EQ(0, Named("Car").AddLandmark(Make(kCanillo), -1));
  EXPECT_FALSE(Bool(36));
  EXPECT_FALSE(Bool(37));
}

TEST_F(LandmarkStoreTest, APlaceAtTheSameSpotUpdatesByNameOrByAddress) {
  Start();
  MakeSeven();
  if (HasFatalFailure()) return;
  Store& fav = Named("Favourites");
  ASSERT_EQ(0, fav.AddLandmark(Make(kEncamp, u"first"), -1));
  Tick();
  // 0.00005 degrees off, the name in other letter case: the same place.
  Spot near = kEncamp;
  // The limit for "the same spot" lies between the 0.00005 degrees used here and the 0.0002 used
  // further down.
  near.lat += 0.00005;
  near.name = u"ENCAMP";
  ASSERT_EQ(0, fav.AddLandmark(Make(near, u"second"), -1));
  ASSERT_EQ(1, fav.GetLandmarkCount());
  tq7Api::ILandmark* l = fav.GetLandmarkAt(0);
  EXPECT_EQ("second", Utf8(l->GetDescription()));
  // The clock hasn't moved since the update, so the update stamp has to equal it exactly.
  EXPECT_EQ(int64(wayline_test::FakeClock::Read()), fields::GetInt64(*l, Store::kUpdateStampKey));
  // The icon the place came with (none here: -1 as unsigned).
  EXPECT_EQ("4294967295", Utf8(fields::GetText(*l, u"Original icon id=")));
  // Another name at that spot, and the same name 0.0002 degrees off: new.
  Spot other = kEncamp;
  other.name = u"Encamp church";
  ASSERT_EQ(0, fav.AddLandmark(Make(other), -1));
  Spot far = kEncamp;
  far.lon += 0.0002;
  ASSERT_EQ(0, fav.AddLandmark(Make(far), -1));
  EXPECT_EQ(3, fav.GetLandmarkCount());

  // Address places compare the street, number, city and region fields.
  Store& contacts = Named("Contacts");
  // The IS_ADDRESS field marks the landmark as an address. Fields 5, 6, 2 and 3 hold the street,
  // number, city and region. All the landmarks made here share one position and one name, so just
  // the address can set them apart.
  auto address = [](const char16_t* number, const char16_t* city) {
    CJSRLandmark a = Make(kMeritxell);
    Store::AddExtraField(a, u"IS_ADDRESS", nullptr);
    const tq7ApiImpl::TStringImpl street(u"Avinguda Meritxell"), n(number), c(city), region(u"Andorra la Vella");
    a.GetAddressInfo().SetField(5, street);
    a.GetAddressInfo().SetField(6, n);
    a.GetAddressInfo().SetField(2, c);
    a.GetAddressInfo().SetField(3, region);
    return a;
  };
  ASSERT_EQ(0, contacts.AddLandmark(address(u"12", u"Andorra la Vella"), -1));
  // The same street, spot and name but number 14 instead of 12: a second place, not an update of
  // the first.
  ASSERT_EQ(0, contacts.AddLandmark(address(u"14", u"Andorra la Vella"), -1));
  EXPECT_EQ(2, contacts.GetLandmarkCount());
  // Number 12 with the city in capitals and the name "Office". The address matches without regard
  // to case, so the first contact is updated in spite of its new name, and the count stays at 2.
  CJSRLandmark renamed = address(u"12", u"ANDORRA LA VELLA");
  renamed.SetName(u"Office");
  ASSERT_EQ(0, contacts.AddLandmark(renamed, -1));
  EXPECT_EQ(2, contacts.GetLandmarkCount());
  EXPECT_TRUE(contacts.ContainsLandmark(renamed, false));
  tq7ApiImpl::TStringImpl office(u"office"), nobody(u""), none(u"Nobody");
  EXPECT_TRUE(Store::ContainsName(contacts, office));
  // An empty name is never contained, even though the landmark fields may be empty; the other
  // look-up shows that case is ignored.
  EXPECT_FALSE(Store::ContainsName(contacts, nobody));
  EXPECT_FALSE(Store::ContainsName(contacts, none));
  // Within position only, any name.
  CJSRLandmark stranger = Make(kMeritxell);
  stranger.SetName(u"Somebody");
  // With true as the second argument the position alone decides. With false, as above, the address
  // has to agree as well.
  EXPECT_TRUE(contacts.ContainsLandmark(stranger, true));
}

TEST_F(LandmarkStoreTest, DecoratedIconsAreStoredAsTheirBase) {
  // Set before Start, so the stores see this variant from the beginning.
  side.variant = 16;
  Start();
  MakeSeven();
  if (HasFatalFailure()) return;
  CJSRLandmark l = Make(kSoldeu);
  // The shift binds tighter than the or, so this is 6005 with bit 28 set, 268441461. In variant 16
  // the top bits are decoration and 6005 is what gets stored.
  l.SetIconId(6005u | 1u << 28);
  ASSERT_EQ(0, Named("Contacts").AddLandmark(l, -1));
  EXPECT_EQ(6005, static_cast<CJSRLandmark*>(Named("Contacts").GetLandmarkAt(0))->GetIconId());
  // In another variant the top bits are part of the id.
  side.variant = 48;
  CJSRLandmark m = Make(kOrdino);
  m.SetIconId(6005u | 1u << 28);
  ASSERT_EQ(0, Named("Contacts").AddLandmark(m, -1));
  // Contacts now holds two landmarks; the filter leaves Ordino, so position 0 is surely the one
  // just added.
  Named("Contacts").SetFilter(tq7ApiImpl::TStringImpl(u"ordino"));
  ASSERT_EQ(1, Named("Contacts").GetLandmarkCount());
  EXPECT_EQ(int32(6005u | 1u << 28), static_cast<CJSRLandmark*>(Named("Contacts").GetLandmarkAt(0))->GetIconId());
}

TEST_F(LandmarkStoreTest, AtCapacityTheOldestOfTheWholeCategoryGoesWhateverTheFilter) {
  Start();
  MakeSeven();
  if (HasFatalFailure()) return;
  Store& history = Named("History");
  history.SetMaxCount(50);
  EXPECT_EQ(50, history.GetMaxCount());
  // Even numbers are called Encamp and odd ones Canillo, 25 of each. The latitudes run from 42.500
  // to 42.549 in steps of 0.001, far enough apart that equal names don't merge, and the Tick gives
  // each landmark a later time.
  for (int i = 0; i < 50; ++i) {
    Tick();
    Spot s{i % 2 ? u"Canillo" : u"Encamp", 42.50 + i * 0.001, 1.55};
    ASSERT_EQ(0, history.AddLandmark(Make(s, std::to_string(i).size() == 1 ? u"early" : u"late"), -1)) << i;
  }
  ASSERT_EQ(50, history.GetLandmarkCount());
  // Newest first.
  EXPECT_NEAR(42.549, history.GetLandmarkAt(0)->GetQualifiedCoordinates().GetCoordinates().GetLatitude(), 1e-9);
  // Only "Canillo" visible: the oldest, an "Encamp", must still be the one
  // that goes.
  ASSERT_EQ(1, history.SetFilter(tq7ApiImpl::TStringImpl(u"canillo")));
  ASSERT_EQ(25, history.GetLandmarkCount());
  Tick();
  // The 51st landmark pushes out the oldest, the Encamp at 42.500, which the filter hides. No
  // visible one is lost, so the count goes from 25 to 26; had the oldest visible one gone, it
  // would still be 25.
  ASSERT_EQ(0, history.AddLandmark(Make({u"Canillo", 42.60, 1.55}), -1));
  EXPECT_EQ(26, history.GetLandmarkCount());
  history.SetFilter(tq7ApiImpl::TStringImpl(u""));
  ASSERT_EQ(50, history.GetLandmarkCount());
  EXPECT_NEAR(42.60, history.GetLandmarkAt(0)->GetQualifiedCoordinates().GetCoordinates().GetLatitude(), 1e-9);
  // The last place now belongs to number 1 of the loop, at 42.501, which shows that exactly number
  // 0 was dropped.
  EXPECT_NEAR(42.501, history.GetLandmarkAt(49)->GetQualifiedCoordinates().GetCoordinates().GetLatitude(), 1e-9);
  // One more place in the limit lets the next landmark in without any removal.
  history.SetMaxCount(51);
  EXPECT_EQ(51, history.GetMaxCount());
  Tick();
  ASSERT_EQ(0, history.AddLandmark(Make({u"Pal", 42.61, 1.55}), -1));
  EXPECT_EQ(51, history.GetLandmarkCount());
}

TEST_F(LandmarkStoreTest, PositionsOutsideTheViewAndMissingPlacesAreRefused) {
  Start();
  MakeSeven();
  if (HasFatalFailure()) return;
  Store& fav = Named("Favourites");
  ASSERT_EQ(0, fav.AddLandmark(Make(kEncamp), -1));
  Tick();
  ASSERT_EQ(0, fav.AddLandmark(Make(kOrdino), -1));
  EXPECT_EQ(-12, fav.RemoveLandmarkAt(-1));
  // Two landmarks give the positions 0 and 1, so 2 is the first one past the end. A bad position
  // answers -12, while a landmark that isn't in the store answers -11.
  EXPECT_EQ(-12, fav.RemoveLandmarkAt(2));
  EXPECT_EQ(-11, fav.RemoveLandmark(Make(kSoldeu)));
  EXPECT_EQ(nullptr, fav.GetLandmarkAt(2));
  EXPECT_EQ("", Utf8(fav.GetLandmarkNameAt(5)));
  // One work object for every position.
  tq7Api::ILandmark* a = fav.GetLandmarkAt(0);
  // The name is copied out here because the next GetLandmarkAt refills the same object. A caller
  // that keeps the pointer sees the later landmark through it.
  const std::string first = Utf8(a->GetName());
  tq7Api::ILandmark* b = fav.GetLandmarkAt(1);
  EXPECT_EQ(a, b);
  EXPECT_NE(first, Utf8(b->GetName()));
  // Never initialised: changes answer -1, and look-ups answer null, -1 or 0 without touching a
  // store.
  Store idle(u"Idle", 5, false);
  EXPECT_EQ(-1, idle.RemoveLandmarkAt(0));
  EXPECT_EQ(-1, idle.RemoveLandmark(Make(kEncamp)));
  EXPECT_EQ(-1, idle.AddLandmark(Make(kEncamp), -1));
  EXPECT_EQ(nullptr, idle.GetLandmarkAt(0));
  EXPECT_EQ(-1, idle.GetStoreId());
  EXPECT_EQ(0, idle.GetLandmarkCount());
}

TEST_F(LandmarkStoreTest, SortsByNameDescriptionDistanceAndTimeAndFiltersByText) {
  Start();
  MakeSeven();
  if (HasFatalFailure()) return;
  Store& fav = Named("Favourites");
  // Handed out in the order of the loop: Soldeu b, Encamp d, Ordino a, Canillo c. The order by
  // description thus differs from those by name and by time.
  const char16_t* descriptions[] = {u"b", u"d", u"a", u"c"};
  int n = 0;
  for (const Spot& s : {kSoldeu, kEncamp, kOrdino, kCanillo}) {
    Tick();
    ASSERT_EQ(0, fav.AddLandmark(Make(s, descriptions[n++]), -1));
  }
  EXPECT_EQ((std::vector<std::string>{"Canillo", "Encamp", "Ordino", "Soldeu"}), Names(fav));
  fav.SetSortOrder(1, 0, 0, false);
  EXPECT_EQ((std::vector<std::string>{"Soldeu", "Ordino", "Encamp", "Canillo"}), Names(fav));
  fav.SetSortOrder(2, 0, 0, true);
  EXPECT_EQ((std::vector<std::string>{"Ordino", "Soldeu", "Canillo", "Encamp"}), Names(fav));
  // From the current position at Ordino: Ordino, Encamp, Canillo, Soldeu.
  side.hasPosition = true;
  side.lat = kOrdino.lat, side.lon = kOrdino.lon;
  // The position is set on the host before the order is chosen, so this sort can measure from it.
  fav.SetSortOrder(3, 1, 0, true);
  EXPECT_EQ((std::vector<std::string>{"Ordino", "Encamp", "Canillo", "Soldeu"}), Names(fav));
  fav.SetSortOrder(3, 1, 0, false);
  EXPECT_EQ((std::vector<std::string>{"Soldeu", "Canillo", "Encamp", "Ordino"}), Names(fav));
  // Without a position the name decides.
  side.hasPosition = false;
  fav.SetSortOrder(3, 1, 0, true);
  EXPECT_EQ((std::vector<std::string>{"Canillo", "Encamp", "Ordino", "Soldeu"}), Names(fav));
  // Ascending by time gives the order in which the loop added them, the oldest first.
  fav.SetSortOrder(4, 0, 0, true);
  EXPECT_EQ((std::vector<std::string>{"Soldeu", "Encamp", "Ordino", "Canillo"}), Names(fav));
  // The text has to begin a word, so the "o" inside "Soldeu" doesn't count.
  EXPECT_EQ(1, fav.SetFilter(tq7ApiImpl::TStringImpl(u"o")));
  EXPECT_EQ((std::vector<std::string>{"Ordino"}), Names(fav));
  EXPECT_EQ(0, fav.SetFilter(tq7ApiImpl::TStringImpl(u"o")));
  // A change keeps the filter and the order.
  Tick();
  // Shows up without a new SetFilter or SetSortOrder: its name begins with "o", and as the newest
  // it stands last in the order by time.
  ASSERT_EQ(0, fav.AddLandmark(Make({u"Ordino centre", 42.5600, 1.5300}), -1));
  EXPECT_EQ((std::vector<std::string>{"Ordino", "Ordino centre"}), Names(fav));
  // The text may run over a space: "ordino c" is matched from the start of "Ordino centre" and
  // leaves plain "Ordino" out.
  EXPECT_EQ(1, fav.SetFilter(tq7ApiImpl::TStringImpl(u"ordino c")));
  EXPECT_EQ((std::vector<std::string>{"Ordino centre"}), Names(fav));
  EXPECT_EQ(1, fav.SetFilter(tq7ApiImpl::TStringImpl(u"")));
  EXPECT_EQ(5, fav.GetLandmarkCount());
}

TEST_F(LandmarkStoreTest, UploadsCarryTheCurrentContent) {
  Start();
  MakeSeven();
  if (HasFatalFailure()) return;
  Store& fav = Named("Favourites");
  // Drops whatever was handed up while the stores were being made, so the two additions can be
  // counted exactly.
  side.uploads.clear();
  ASSERT_EQ(0, fav.AddLandmark(Make(kEncamp), -1));
  Tick();
  ASSERT_EQ(0, fav.AddLandmark(Make(kCanillo), -1));
  EXPECT_EQ((std::vector<std::string>{"Favourites.lmk", "Favourites.lmk"}), side.uploads);
  tq7ApiImpl::CLandmarkListImpl uploaded;
  // Reads the copy in the outbox, not the store itself, so it checks what would be sent.
  ASSERT_EQ(0, CLandmarkStore::LoadLandmarksFromFile(tq7PWString((side.outbox + "Favourites.lmk").c_str()).GetString(),
                                                     uploaded, -1));
  EXPECT_EQ(2, uploaded.Count());
  // As the independent reader of record databases sees the copy: a whole
  // store with both landmarks.
  const std::string layout = std::string(" --ext lmk --layout Landmarks.table=7,none --layout LmkCateg.table=7,none") +
                             " --layout LmkCtgMpp.tbl=7,raw4 --layout LmkSpaceIdx.tbl=7,other '" + side.outbox +
                             "Favourites.lmk'";
  // The check prints its complaints, so an empty output means that it found none.
  EXPECT_EQ("", wayline_test::RunCommand("python3 " WAYLINE_DB_CHECK " check" + layout));
  const std::string content = wayline_test::RunCommand("python3 " WAYLINE_DB_CHECK " content" + layout);
  size_t records = 0;
  for (size_t at = content.find("Landmarks.table "); at != std::string::npos; at = content.find("Landmarks.table ", at + 1))
    ++records;
  EXPECT_EQ(2u, records) << content;
}

TEST_F(LandmarkStoreTest, ADeliveredFileIsMergedFromTheCommonPoint) {
  Start();
  MakeSeven();
  if (HasFatalFailure()) return;
  Store& alerts = Named("Alerts");
  // The fields that make a landmark an alert: enabled, an id for its zone, and a radius given as
  // text.
  auto alert = [](const Spot& s, const char16_t* id, const char16_t* radius) {
    CJSRLandmark l = Make(s);
    fields::Set(l, Store::kAlertEnabledKey, u"1");
    fields::Set(l, Store::kAlertIdKey, id);
    fields::Set(l, Store::kAlertRadiusKey, radius);
    return l;
  };
  Tick();
  ASSERT_EQ(0, alerts.AddLandmark(alert(kEncamp, u"a1", u"99.5"), -1));
  Tick();
  ASSERT_EQ(0, alerts.AddLandmark(alert(kCanillo, u"a2", u"120.4"), -1));
  // The times the store gave them.
  int64 tEncamp = 0, tCanillo = 0;
  // The order in the view isn't relied on: the name decides which time is which. Each time is read
  // before the next call refills the shared landmark object.
  for (int32 i = 0; i < alerts.GetLandmarkCount(); ++i) {
    auto* l = static_cast<CJSRLandmark*>(alerts.GetLandmarkAt(i));
    (Utf8(l->GetName()) == "Encamp" ? tEncamp : tCanillo) = l->GetTimeValue();
  }
  ASSERT_NE(tEncamp, tCanillo);
  // The other device removed Encamp, changed Canillo later and added Soldeu.
  const std::string remote = root + "/delivered/Alerts.lmk";
  fs::create_directories(root + "/delivered");
  // This copy carries the time that the store gave to Canillo, which makes it the landmark both
  // sides have in common. Encamp is older than that and absent from the file, so it counts as
  // removed there; Soldeu is later and counts as new.
  CJSRLandmark canillo = alert(kCanillo, u"a2", u"-2.5");
  canillo.SetDescription(u"changed there");
  WriteFile(remote, u"Alerts",
            {{Stamped(canillo, tCanillo), int64(wayline_test::FakeClock::Read()) - 500000},
             {Stamped(alert(kSoldeu, u"a3", u"250"), tCanillo + 60000000), 0}});
  if (HasFatalFailure()) return;
  // Both records are emptied so that the checks below see what the import does and nothing from
  // the additions before it.
  side.uploads.clear();
  side.journal.clear();
  ImportRecorder listener;
  alerts.Import(tq7ApiImpl::TStringImpl(tq7PWString(remote.c_str()).GetString()), &listener);
  // The listener gets the file name without its folder, and the result 0 for a file that could be
  // merged.
  EXPECT_EQ((std::vector<std::string>{"Alerts.lmk 0"}), listener.calls);
  EXPECT_EQ((std::vector<std::string>{"Canillo", "Soldeu"}), Names(alerts));
  // The filter leaves one landmark, so position 0 is Canillo whatever the order is.
  alerts.SetFilter(tq7ApiImpl::TStringImpl(u"canillo"));
  EXPECT_EQ("changed there", Utf8(alerts.GetLandmarkAt(0)->GetDescription()));
  alerts.SetFilter(tq7ApiImpl::TStringImpl(u""));
  // One upload for the whole merge.
  EXPECT_EQ((std::vector<std::string>{"Alerts.lmk"}), side.uploads);
  // The removed alert's zone went; the others were registered again, the
  // radius rounded half away from zero.
  EXPECT_EQ(0u, side.zones.count("a1"));
  ASSERT_EQ(1u, side.zones.count("a2"));
  // The delivered radius is -2.5; half away from zero gives -3, where rounding towards the even
  // number would give -2.
  EXPECT_EQ(-3, side.zones["a2"][2]);
  ASSERT_EQ(1u, side.zones.count("a3"));
  EXPECT_EQ(250, side.zones["a3"][2]);
  EXPECT_NEAR(kSoldeu.lat, side.zones["a3"][0], 1e-6);
  ASSERT_FALSE(side.journal.empty());
  // The zone of the removed alert is taken away before any of the others is registered again.
  EXPECT_EQ("remove a1", side.journal.front());

  // The taken version keeps the other side's update stamp: the same file
  // again changes nothing and uploads nothing.
  side.uploads.clear();
  alerts.Import(tq7ApiImpl::TStringImpl(tq7PWString(remote.c_str()).GetString()), &listener);
  EXPECT_TRUE(side.uploads.empty());
  EXPECT_EQ(2, alerts.GetLandmarkCount());
  // A later change here is newer than the delivered copy: the merge keeps
  // it and hands the store up once.
  Tick();
  // A copy of its own, because GetLandmarkAt returns a shared object. Position 0 is Canillo, the
  // first by name.
  CJSRLandmark mine(*static_cast<CJSRLandmark*>(alerts.GetLandmarkAt(0)));
  mine.SetDescription(u"changed here");
  ASSERT_EQ(0, alerts.UpdateLandmark(mine, mine.GetId()));
  // The update may itself have handed the store up; clearing the record leaves the import's single
  // upload to be seen.
  side.uploads.clear();
  alerts.Import(tq7ApiImpl::TStringImpl(tq7PWString(remote.c_str()).GetString()), &listener);
  EXPECT_EQ((std::vector<std::string>{"Alerts.lmk"}), side.uploads);
  EXPECT_EQ("changed here", Utf8(alerts.GetLandmarkAt(0)->GetDescription()));
}

TEST_F(LandmarkStoreTest, WithoutACommonLandmarkRemoteOnesAreAddedAndSinglePlacesOnlyWhenNewer) {
  Start();
  MakeSeven();
  if (HasFatalFailure()) return;
  const std::string dir = root + "/delivered/";
  fs::create_directories(dir);
  const int64 now = int64(wayline_test::FakeClock::Read());
  Store& fav = Named("Favourites");
  ASSERT_EQ(0, fav.AddLandmark(Make(kEncamp, u"mine"), -1));
  // Neither time matches a landmark here, so there is no common point. The delivered Encamp is
  // older than the local one and still replaces its description, as the check below shows; nothing
  // local is removed.
  WriteFile(dir + "Favourites.lmk", u"Favourites",
            {{Stamped(Make(kEncamp, u"theirs"), now - 50000000), 0}, {Stamped(Make(kOrdino), now - 40000000), 0}});
  if (HasFatalFailure()) return;
  fav.Import(tq7ApiImpl::TStringImpl(tq7PWString((dir + "Favourites.lmk").c_str()).GetString()), nullptr);
  // Encamp matched by place and name: updated, not added twice.
  EXPECT_EQ((std::vector<std::string>{"Encamp", "Ordino"}), Names(fav));
  EXPECT_EQ("theirs", Utf8(fav.GetLandmarkAt(0)->GetDescription()));

  Store& home = Named("Home");
  ASSERT_EQ(0, home.AddLandmark(Make(kCanillo), -1));
  // Home holds one place, so it can't keep both. This Soldeu is older than the Canillo just added,
  // and the local place stays.
  WriteFile(dir + "Home.lmk", u"Home", {{Stamped(Make(kSoldeu), now - 1000000), 0}});
  if (HasFatalFailure()) return;
  home.Import(tq7ApiImpl::TStringImpl(tq7PWString((dir + "Home.lmk").c_str()).GetString()), nullptr);
  EXPECT_EQ((std::vector<std::string>{"Canillo"}), Names(home));
  // The same place again, now with a time after the local one: it replaces Canillo, and setting 36
  // stays true through the exchange.
  WriteFile(dir + "Home.lmk", u"Home", {{Stamped(Make(kSoldeu), now + 1000000), 0}});
  if (HasFatalFailure()) return;
  home.Import(tq7ApiImpl::TStringImpl(tq7PWString((dir + "Home.lmk").c_str()).GetString()), nullptr);
  EXPECT_EQ((std::vector<std::string>{"Soldeu"}), Names(home));
  EXPECT_TRUE(Bool(36));
}

TEST_F(LandmarkStoreTest, EmptyAndUnreadableDeliveriesMergeNothing) {
  Start();
  MakeSeven();
  if (HasFatalFailure()) return;
  const std::string dir = root + "/delivered/";
  fs::create_directories(dir);
  Store& fav = Named("Favourites");
  ASSERT_EQ(0, fav.AddLandmark(Make(kEncamp), -1));
  // A proper store file with its category but no landmarks. It is read without error, result 0,
  // yet it must not be taken to mean that everything was deleted.
  WriteFile(dir + "empty.lmk", u"Favourites", {});
  wayline_test::WriteFileText(dir + "broken.lmk", "not a landmark store");
  if (HasFatalFailure()) return;
  side.uploads.clear();
  ImportRecorder listener;
  fav.Import(tq7ApiImpl::TStringImpl(tq7PWString((dir + "empty.lmk").c_str()).GetString()), &listener);
  fav.Import(tq7ApiImpl::TStringImpl(tq7PWString((dir + "broken.lmk").c_str()).GetString()), &listener);
  fav.Import(tq7ApiImpl::TStringImpl(tq7PWString((dir + "missing.lmk").c_str()).GetString()), &listener);
  fav.Import(tq7ApiImpl::TStringImpl(u""), &listener);
  // Unreadable and missing files report -1. The empty path makes no call to the listener at all,
  // hence three entries for four imports.
  EXPECT_EQ((std::vector<std::string>{"empty.lmk 0", "broken.lmk -1", "missing.lmk -1"}), listener.calls);
  EXPECT_TRUE(side.uploads.empty());
  EXPECT_EQ((std::vector<std::string>{"Encamp"}), Names(fav));
}

TEST_F(LandmarkStoreTest, CopiesInTheCloudFolderAreTakenInAtStartUp) {
  // MakeSeven is left until later, since a store takes in its cloud copies while it is being
  // initialised; they have to be in the folder by then.
  Start();
  if (HasFatalFailure()) return;
  const int64 now = int64(wayline_test::FakeClock::Read());
  fs::create_directories(side.cloud + "device-a");
  // A copy in a subfolder under another letter case, one unreadable copy
  // and a copy of another store.
  WriteFile(side.cloud + "device-a/favourites.lmk", u"Favourites",
            {{Stamped(Make(kCanillo), now - 3000000), 0}, {Stamped(Make(kOrdino), now - 2000000), 0}});
  WriteFile(side.cloud + "Contacts.lmk", u"Contacts", {{Stamped(Make(kSoldeu), now - 1000000), 0}});
  if (HasFatalFailure()) return;
  // Its name differs from the good copy's in letter case alone. Failing to read this one must not
  // keep the store from taking the copy in the subfolder.
  wayline_test::WriteFileText(side.cloud + "FAVOURITES.LMK", "broken copy");
  MakeSeven();
  if (HasFatalFailure()) return;
  EXPECT_EQ((std::vector<std::string>{"Canillo", "Ordino"}), Names(Named("Favourites")));
  EXPECT_EQ((std::vector<std::string>{"Soldeu"}), Names(Named("Contacts")));
  // Contacts start without an icon: their taken-in landmarks get the cloud icon.
  EXPECT_EQ(22066, static_cast<CJSRLandmark*>(Named("Contacts").GetLandmarkAt(0))->GetIconId());
  // Favourites has an icon of its own, 6005, and its taken-in landmarks get that one.
  EXPECT_EQ(6005, static_cast<CJSRLandmark*>(Named("Favourites").GetLandmarkAt(0))->GetIconId());
  // The copies taken in left the folder; the unreadable one stays.
  EXPECT_FALSE(fs::exists(side.cloud + "device-a/favourites.lmk"));
  EXPECT_FALSE(fs::exists(side.cloud + "Contacts.lmk"));
  EXPECT_TRUE(fs::exists(side.cloud + "FAVOURITES.LMK"));
  EXPECT_TRUE(Named("Home").GetLandmarkCount() == 0);

  // A store that cannot be made keeps the copy it found in the folder.
  WriteFile(side.cloud + "Trips*.lmk", u"Trips*", {{Stamped(Make(kEncamp), now - 1000000), 0}});
  if (HasFatalFailure()) return;
  // Initialize fails for this name. The copy may be deleted only after its landmarks are in a
  // store, so here it has to stay.
  Store refused(u"Trips*", 10, false);
  EXPECT_FALSE(refused.Initialize(-1, false));
  EXPECT_TRUE(fs::exists(side.cloud + "Trips*.lmk"));
}

TEST_F(LandmarkStoreTest, AlertZonesFollowTheAlertFields) {
  struct Case {
    const char16_t* enabled;
    const char16_t* id;
    const char16_t* radius;
    std::vector<std::string> journal;
  };
  // The radius is rounded half away from zero: 10.5 gives 11, -10.5 gives -11 and 10.49 gives 10.
  // "0" removes the zone without adding it again, an empty id does nothing, any other number such
  // as "7" counts as enabled, and the text "abc" reads as 0.
  for (const Case& c : {Case{u"1", u"z", u"10.5", {"remove z", "add z 11"}},
                        Case{u"1", u"z", u"-10.5", {"remove z", "add z -11"}},
                        Case{u"1", u"z", u"10.49", {"remove z", "add z 10"}},
                        Case{u"0", u"z", u"10", {"remove z"}},
                        Case{u"1", u"", u"10", {}},
                        Case{u"7", u"z", u"abc", {"remove z", "add z 0"}}}) {
    // A new host for each case, so its journal holds the calls of that case alone.
    ControllerSide host;
    CJSRLandmark l = Make(kEncamp);
    fields::Set(l, Store::kAlertEnabledKey, c.enabled);
    fields::Set(l, Store::kAlertIdKey, c.id);
    fields::Set(l, Store::kAlertRadiusKey, c.radius);
    // The zone is removed before it is added, so registering the same id again replaces the old
    // zone.
    Store::RegisterAlert(&l, &host);
    EXPECT_EQ(c.journal, host.journal) << Utf8(tq7PWString(c.radius));
  }
  ControllerSide host;
  // A null landmark is accepted and leaves the host untouched.
  Store::RegisterAlert(nullptr, &host);
  EXPECT_TRUE(host.journal.empty());
  // Setting a field replaces its entry.
  CJSRLandmark l = Make(kEncamp);
  fields::Set(l, Store::kAlertRadiusKey, u"1");
  fields::Set(l, Store::kAlertRadiusKey, u"2");
  tq7ApiImpl::CListImpl<tq7Api::IString, tq7ApiImpl::TStringImpl> texts;
  l.GetExtraTexts(texts);
  ASSERT_EQ(1, texts.Count());
  // A field is kept as one extra text, the key and the value joined by " = ". Two entries here
  // would mean that the second Set had appended instead of replacing.
  EXPECT_EQ("alert_radius = 2", Utf8(*texts.GetAt(0)));
  // A null value makes a field that exists with an empty text. A field that was never added
  // answers null, so the two cases can be told apart.
  Store::AddExtraField(l, u"Original icon id", nullptr);
  // The value comes back as a new object that the caller has to delete, hence the unique_ptr.
  std::unique_ptr<tq7ApiImpl::TStringImpl> v(Store::GetExtraFieldValue(l, u"Original icon id"));
  ASSERT_NE(nullptr, v);
  EXPECT_EQ("", Utf8(*v));
  EXPECT_EQ(nullptr, Store::GetExtraFieldValue(l, u"IS_ADDRESS"));
}

}  // namespace
