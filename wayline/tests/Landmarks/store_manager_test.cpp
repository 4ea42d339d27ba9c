// The landmark store manager inside the service client of the running
// engine (real CEngine, CJSRServer::Create over a temporary resource root):
// store names, files and ids, sharing open stores, the built-in stores,
// owners, damaged files at start-up, and a whole session of 2,000 landmarks
// named and placed after the Andorra extract, heard by a listener and the
// command server, read again after a restart and checked by the independent
// readers of the file layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <set>

#include "Engine/JSR293/Landmarks/LandmarkStoreMgr.h"
#include "Engine/JSR293/MapService.h"
#include "Engine/Managers/ViewState.h"
#include "Engine/JSR293/Landmarks/VirtualLandmarkStore.h"
#include "Engine/QTMap/WGS84Transf.h"
#include "OsmRoads.h"
#include "landmark_fixture.h"
#include "support/dataset_listener.h"
#include "support/landmark_store_listener.h"
#include "support/service_host.h"
#include "support/sized_gl_context.h"

namespace landmarks_test {
namespace {

using tq7Api::ILandmarkStoreManager;
using tq7ApiImpl::TStringImpl;
using wayline_test::Text;

using Listener = wayline_test::StoreEventsRecorder;

// Gives the tests a store manager inside a running engine, so MakeEngine comes before the first
// use of mgr(). mgr() asks the client anew on each call, which lets a test destroy the engine,
// make it again and go on with the new manager. The surface and the two views serve the tests that
// count redraws; MakeViews and DropViews frame their use.
class StoreManagerTest : public wayline_test::ServiceHost {
 protected:
  CLandmarkStoreMgr& mgr() { return client().GetLandmarkStoreMgr(); }
  // Hands back the manager's result as it is: the new store's id, or a negative code when the
  // store is refused.
  int32 Create(const char16_t* name, ILandmarkStoreManager::TLandmarkStoreAccess access = ILandmarkStoreManager::EPublic,
               int32 owner = -1) {
    return mgr().CreateLandmarkStore(TStringImpl(name), access, owner, nullptr);
  }
  std::string Folder() { return phone + "Data/Landmarks/"; }
  // Two map views drawing into the host's surface: the one watched renders
  // (the command server passes store changes to rendering views) while the
  // other is current, so that its redraws wait in its own record.
  void MakeViews() {
    MakeResourceFiles();
    current = client().CreateMapService(nullptr);
    view = client().CreateMapService(nullptr);
    ASSERT_NE(nullptr, current);
    ASSERT_NE(nullptr, view);
    ASSERT_EQ(0, current->AttachRenderingArea(&surface, 0));
    ASSERT_EQ(0, view->AttachRenderingArea(&surface, 0));
    ASSERT_EQ(0, view->StartRendering(false, nullptr));
    // Only one view is made current, and the check below makes sure that it is not the watched
    // one.
    current->ActivateView();
    ASSERT_FALSE(view->IsCurrent());
    // Discards the redraw requests that the setup itself caused, so that the first question of a
    // test starts from nothing.
    Redrawn();
  }
  // The watched view asked to be drawn again since the last question.
  bool Redrawn() {
    // Asking also resets the record, so each answer covers only the time since the last call, and
    // several changes in between count as one. Both low bits of the mask are needed: 3 or 7 counts
    // as asked, 1 or 2 does not.
    TMapViewState& state = view->GetViewState();
    const bool asked = state.redraw && (state.redrawMask & 3u) == 3u;
    state.redraw = false;
    state.redrawMask = 0;
    return asked;
  }
  void DropViews() {
    // The null checks matter because a failed ASSERT in MakeViews leaves that helper early, with
    // one or both views still null. Clearing the pointers at the end makes a second call do
    // nothing.
    if (current) current->DeactivateView();
    if (view) view->Release();
    if (current) current->Release();
    view = current = nullptr;
  }
  wayline_test::SizedGLContext surface;
  CMapService* current = nullptr;
  CMapService* view = nullptr;
};

TEST(StoreNames, TheNameCheckRefusesWhatCouldLeaveTheFolder) {
  // The borders of the rule are in the table: dots are refused only as the whole names "." and
  // "..", control characters are refused up to U+009F while U+00A0 passes, and a null or empty
  // name is valid.
  struct Case {
    const wchar* name;
    bool valid;
  } cases[] = {
      {u"Holiday spots 2024", true}, {u"", true},        {nullptr, true},      {u"caf\u00e9\u00a0bar", true},
      {u"a.b", true},                {u"...", true},     {u".hidden", true},   {u"x\u0100\u4e2d", true},
      {u"a:b", false},               {u"a\\b", false},   {u"a|b", false},      {u"a\tb", false},
      {u"a*b", false},               {u"a?b", false},    {u"a\"b", false},     {u"<a>", false},
      {u"a\u0080", false},           {u"a\u009f", false}, {u"\u007f", false},  {u"\u0001", false},
      {u"a/b", false},               {u"../x", false},   {u".", false},        {u"..", false},
      {u"../../x", false},
  };
  for (const Case& c : cases) {
    // A null name gets a text of its own, since a string cannot be built from a null pointer. The
    // message keeps only the low byte of each character, so U+4E2D prints as "-" (0x2D).
    std::u16string shown = c.name ? std::u16string(c.name) : u"(null)";
    EXPECT_EQ(c.valid, CLandmarkStoreMgr::IsValidStoreName(c.name)) << std::string(shown.begin(), shown.end());
  }
}

TEST_F(StoreManagerTest, StoresAreFilesUnderTheLandmarkFolderWithReusedIds) {
  ASSERT_TRUE(MakeEngine());
  Listener heard;
  mgr().AddListener(&heard);
  // every store made or deleted draws the map views again; a refusal does not
  MakeViews();
  EXPECT_EQ(0x1000000, Create(u"Favourites"));
  EXPECT_TRUE(Redrawn());
  // A name that already ends in .lmk gets no second extension, which the three file checks below
  // show.
  EXPECT_EQ(0x1000001, Create(u"Trips.lmk"));
  EXPECT_TRUE(Redrawn());
  EXPECT_FALSE(ReadFile(Folder() + "Favourites.lmk").empty());
  EXPECT_FALSE(ReadFile(Folder() + "Trips.lmk").empty());
  EXPECT_TRUE(ReadFile(Folder() + "Trips.lmk.lmk").empty());
  // A name already taken gives -5, a name that fails the check -15.
  EXPECT_EQ(-5, Create(u"Favourites"));
  EXPECT_EQ(-15, Create(u"a?b"));
  EXPECT_EQ(-15, Create(u"../../x"));
  EXPECT_EQ(-15, mgr().AddLandmarkStoreFile(TStringImpl(u"../x"), TStringImpl(phone.c_str())));
  // One question covers the four refusals above, because a request made by any of them would still
  // be waiting here.
  EXPECT_FALSE(Redrawn());
  EXPECT_EQ(0, mgr().DeleteLandmarkStore(0x1000000));
  EXPECT_TRUE(Redrawn());
  EXPECT_TRUE(ReadFile(Folder() + "Favourites.lmk").empty());
  EXPECT_EQ(-11, mgr().DeleteLandmarkStore(0x1000000));
  EXPECT_FALSE(Redrawn());
  // The freed id goes to the next store made, although 0x1000001 is still in use.
  EXPECT_EQ(0x1000000, Create(u"Again"));
  EXPECT_TRUE(Redrawn());
  // The listener writes ids in decimal: 0x1000000 is 16777216. The refused calls leave no line.
  EXPECT_EQ((std::vector<std::string>{"store added 16777216", "store added 16777217", "store removed 16777216",
                                      "store added 16777216"}),
            heard.Lines());
  // The listener is a local of this test and the manager outlives it, so it has to be taken off
  // before the test returns.
  mgr().RemoveListener(&heard);
  DropViews();
}

TEST_F(StoreManagerTest, OpenStoresAreSharedAndHeldStoresStay) {
  ASSERT_TRUE(MakeEngine());
  const int32 id = Create(u"Shared");
  tq7Api::ILandmarkStore* a = mgr().OpenLandmarkStore(id);
  tq7Api::ILandmarkStore* b = mgr().OpenLandmarkStore(id);
  ASSERT_NE(nullptr, a);
  EXPECT_EQ(a, b);
  // Opening twice gives one object with a use count of 2. Each release returns the uses that are
  // left, and at 0 the manager lets go of the object but keeps the store's entry, so it can be
  // opened again.
  EXPECT_EQ(2, mgr().FindInfo(id)->useCount);
  // a store still in use is not deleted under its users
  EXPECT_EQ(-7, mgr().DeleteLandmarkStore(id));
  EXPECT_EQ(1, mgr().ReleaseLandmarkStore(a));
  EXPECT_EQ(0, mgr().ReleaseLandmarkStore(b));
  EXPECT_EQ(nullptr, mgr().FindInfo(id)->store);
  tq7Api::ILandmarkStore* c = mgr().OpenLandmarkStore(id);
  ASSERT_NE(nullptr, c);
  EXPECT_EQ(1, mgr().FindInfo(id)->useCount);
  EXPECT_EQ(0, mgr().ReleaseLandmarkStore(c));

  // The map's own store also opens under 0x2000000 but reports 0x6000000 as its id. For the
  // built-in and virtual stores here the kind equals the id's top byte: 0x6000000 gives 6,
  // 0xD000000 gives 13 and 0xA000000 gives 10.
  tq7Api::ILandmarkStore* poi = mgr().OpenLandmarkStore(0x2000000);
  ASSERT_NE(nullptr, poi);
  EXPECT_EQ(0x6000000, poi->GetId());
  EXPECT_EQ(6, poi->GetKind());
  CJSRLandmark l;
  // The read-only stores answer a change with -4, while deleting them is refused with -7.
  EXPECT_EQ(-4, poi->AddLandmark(l, -1));
  EXPECT_EQ(-7, mgr().DeleteLandmarkStore(0x6000000));
  EXPECT_EQ(-7, mgr().DeleteLandmarkStore(0xD000000));
  // the local search's store: no landmarks, one category of its results
  tq7Api::ILandmarkStore* local = mgr().OpenLandmarkStore(0xD000000);
  ASSERT_NE(nullptr, local);
  EXPECT_EQ(13, local->GetKind());
  EXPECT_EQ(0xD000000, local->GetId());
  EXPECT_EQ("Zembra Local Search", Utf8(local->GetName()));
  EXPECT_EQ(1, local->IsPublic());
  EXPECT_EQ(-4, local->MakePublic());
  EXPECT_EQ(-4, local->AddLandmark(l, -1));
  tq7ApiImpl::CCategoryListImpl categories;
  EXPECT_EQ(0, local->GetCategories(categories));
  ASSERT_EQ(1, categories.Count());
  EXPECT_EQ(0u, categories.GetAt(0)->GetId());
  const wchar* four = mgr().InterfaceString(4);
  // The interface string may be missing; the category's name is then expected to be empty.
  EXPECT_EQ(four ? Utf8(TStringImpl(four)) : std::string(), Utf8(categories.GetAt(0)->GetName()));
  ASSERT_NE(nullptr, categories.GetAt(0)->GetIcon());
  EXPECT_EQ(6005u, categories.GetAt(0)->GetIcon()->GetId());
  EXPECT_EQ(0xA000000, mgr().CreateVirtualLandmarkStore(TStringImpl(u"Virtual"), -1));
  // Virtual stores have no file in this test, yet their names pass the same check as those of file
  // stores.
  EXPECT_EQ(-15, mgr().CreateVirtualLandmarkStore(TStringImpl(u"../v"), -1));
  EXPECT_EQ(10, mgr().GetStoreKind(0xA000000));
  EXPECT_EQ(6, mgr().GetStoreKind(0x6000000));
}

TEST_F(StoreManagerTest, TheMapPoiStoreListsThePointOfInterestTypesAsCategories) {
  ASSERT_TRUE(MakeEngine());
  tq7Api::ILandmarkStore* poi = mgr().OpenLandmarkStore(0x6000000);
  ASSERT_NE(nullptr, poi);
  EXPECT_EQ("MapPoi", Utf8(poi->GetName()));
  tq7ApiImpl::CCategoryListImpl all;
  ASSERT_EQ(0, poi->GetCategories(all));
  ASSERT_EQ(88u, all.GetCount());
  for (uint32 i = 0; i < 88; ++i) {
    const tq7Api::ILandmarkCategory& c = *all.GetAt(i);
    // Ids are 256 plus the index, so the 88 types take 256 to 343. That makes 255 and 344, asked
    // for below, the nearest ids outside, and puts id 300 at index 44.
    ASSERT_EQ(256 + i, c.GetId());
    // named by the interface's strings 197 to 284, with the type's icon
    EXPECT_EQ(std::u16string(scene().GetUIStrings().GetString(197 + i)), c.GetName().GetBuffer()) << i;
    ASSERT_NE(nullptr, c.GetIcon());
    EXPECT_EQ(uint32(CStaticData::GetPoiCategoryResId(i)), c.GetIcon()->GetId()) << i;
  }
  CJSRLandmarkCategoryRecord one;
  ASSERT_EQ(0, poi->GetCategory(one, 300));
  EXPECT_EQ(300u, one.GetId());
  // fetched by id it shows the same icon as in the listing
  EXPECT_EQ(all.GetAt(44)->GetIcon()->GetId(), one.GetIcon()->GetId());
  EXPECT_EQ(-11, poi->GetCategory(one, 255));
  EXPECT_EQ(-11, poi->GetCategory(one, 344));
  tq7ApiImpl::CCategoryListImpl of;
  // This store takes the id of a type here and answers with that one category.
  ASSERT_EQ(0, poi->GetLandmarkCategories(of, 300));
  ASSERT_EQ(1u, of.GetCount());
  EXPECT_EQ(300u, of.GetAt(0)->GetId());
  for (int32 outside : {255, 344}) {
    EXPECT_EQ(-11, poi->GetLandmarkCategories(of, outside));
    // The list still held category 300 from the call above, so a count of 0 shows that a refused
    // call empties it. GetCategories differs: it appends to what the list holds.
    EXPECT_EQ(0u, of.GetCount());
  }
  // nothing changes it
  CJSRLandmark l = Landmark("x", 42.5, 1.5);
  CJSRLandmarkCategoryRecord extra;
  extra.SetName(u"Extra");
  EXPECT_EQ(-4, poi->AddLandmark(l, -1));
  EXPECT_EQ(-4, poi->AddCategory(extra));
  EXPECT_EQ(-4, poi->RemoveCategory(300));
  ASSERT_EQ(0, poi->GetCategories(all));
  EXPECT_EQ(176u, all.GetCount());  // appended again: still the 88
  EXPECT_EQ(1, poi->IsPublic());
  // Making it public succeeds because it already is, unlike the local search store, which answers
  // -4.
  EXPECT_EQ(1, poi->MakePublic());
  mgr().ReleaseLandmarkStore(poi);
}

TEST_F(StoreManagerTest, AVirtualStoreHoldsLandmarksInMemoryAndSearchesThem) {
  ASSERT_TRUE(MakeEngine());
  const int32 id = mgr().CreateVirtualLandmarkStore(TStringImpl(u"Contacts"), -1);
  ASSERT_EQ(0xA000000, id);
  // The cast relies on the id having come from CreateVirtualLandmarkStore; the result set, the
  // radius and Collect are reached through this class.
  CVirtualLandmarkStore* v = static_cast<CVirtualLandmarkStore*>(mgr().OpenLandmarkStore(id));
  ASSERT_NE(nullptr, v);
  EXPECT_EQ(10, v->GetKind());
  // An owner of -1 at creation stands for the current owner.
  EXPECT_EQ(CLandmarkStoreMgr::CurrentOwnerId(), v->GetOwnerId());
  EXPECT_EQ(-5, mgr().CreateVirtualLandmarkStore(TStringImpl(u"Contacts"), -1));
  int32 count = -1;
  EXPECT_EQ(0, v->GetLandmarkCount(count, -1));
  EXPECT_EQ(0, count);
  // Only -1, meaning no single category, is accepted: this store keeps no categories. The refusals
  // differ by method, -4 for counting and adding, -7 for GetLandmarks.
  EXPECT_EQ(-4, v->GetLandmarkCount(count, 3));
  const char* names[] = {"Hotel Arinsal", "hotel del Pui", "Grand Hotel", "Casa Rural"};
  for (int i = 0; i < 4; ++i) {
    // The four lie on one meridian, 0.01 degrees apart, at y 4250000, 4251000, 4252000 and
    // 4253000. Their ids are 2, 4, 6 and 8 and their store id is that of another store, so the
    // list check below can tell kept identities from newly given ones.
    CJSRLandmark l = Landmark(names[i], 42.5 + i * 0.01, 1.52);
    l.SetStoreId(0x1000000);
    l.SetId(2 * i + 2);
    ASSERT_EQ(0, v->AddLandmark(l, -1));
  }
  CJSRLandmark other = Landmark("x", 1, 1);
  EXPECT_EQ(-4, v->AddLandmark(other, 3));
  ASSERT_EQ(4u, v->GetCount());  // the list face
  tq7Api::ILandmarkList* all = nullptr;
  ASSERT_EQ(0, v->CreateLandmarkList(all, -1));
  ASSERT_EQ(4u, all->GetCount());
  EXPECT_EQ(0x1000000, all->GetAt(3)->GetStoreId());  // copies keep their identity
  EXPECT_EQ(8, all->GetAt(3)->GetId());
  all->Release();
  tq7ApiImpl::CLandmarkListImpl out;
  EXPECT_EQ(-7, v->GetLandmarks(out, 3));
  tq7ApiImpl::CCategoryListImpl cats;
  EXPECT_EQ(0, v->GetCategories(cats));
  EXPECT_EQ(0u, cats.GetCount());
  CJSRLandmarkCategoryRecord c;
  EXPECT_EQ(-11, v->GetCategory(c, 0));
  EXPECT_EQ(-7, v->RemoveCategory(0));

  wayline_test::DatasetsHeard heard;
  auto filter = [&](std::vector<uint32> ids) {
    tq7ApiImpl::CCategoryListImpl f;
    for (uint32 i : ids) {
      CJSRLandmarkCategoryRecord r;
      r.SetId(i);
      f.Append(r);
    }
    ASSERT_EQ(1, v->SetCategoryFilter(f));
  };
  // The landmarks here are found only while category 0 is in the filter; the loop further down
  // shows that {1, 2} and an empty filter find nothing.
  filter({0});
  v->SearchByName(u"Hotel", &heard);
  // Hits are indexes into the store, not ids: 0 is "Hotel Arinsal" and 2 is "Grand Hotel", while
  // "hotel del Pui" fails on its small h.
  EXPECT_EQ((std::vector<int32>{0, 2}), v->GetResultSet().Hits());  // exact case, anywhere
  EXPECT_EQ((std::vector<int32>{6}), heard.types);
  ASSERT_NE(nullptr, v->GetResultSet().GetAt(1));
  EXPECT_EQ("Grand Hotel", Utf8(v->GetResultSet().GetAt(1)->GetName()));
  EXPECT_EQ(nullptr, v->GetResultSet().GetAt(2));
  v->SearchByName(u"", &heard);
  // An empty text drops the earlier hits instead of matching every name, and the listener still
  // hears of it.
  EXPECT_TRUE(v->GetResultSet().Hits().empty());
  EXPECT_EQ((std::vector<int32>{6, 6}), heard.types);
  v->SetRadius(1500);
  // A hundredth of a degree of latitude is about 1.1 km, so 1500 m reaches the neighbours of index
  // 1 on both sides, but not index 3 at about 2.2 km.
  v->SearchAround(152000, 4251000);  // 1.52 E, 42.51 N
  EXPECT_EQ((std::vector<int32>{0, 1, 2}), v->GetResultSet().Hits());
  std::vector<int32> hits;
  // The box has no width and its top and bottom lie exactly on two landmarks, so a hit needs each
  // edge to count as inside.
  v->Collect(recti(152000, 4251000, 152000, 4252000), hits);  // both edges inclusive
  EXPECT_EQ((std::vector<int32>{1, 2}), hits);
  for (std::vector<uint32> f : {std::vector<uint32>{1, 2}, std::vector<uint32>{}}) {
    filter(f);
    v->SearchByName(u"Hotel", &heard);
    EXPECT_TRUE(v->GetResultSet().Hits().empty());
    v->SearchAround(152000, 4251000);
    EXPECT_TRUE(v->GetResultSet().Hits().empty());
  }
  // Still the two from before: a name search under a filter without category 0 tells the listener
  // nothing.
  EXPECT_EQ(2u, heard.types.size());

  // held by a user it stays; released it can go
  EXPECT_EQ(-7, mgr().DeleteLandmarkStore(id));
  mgr().ReleaseLandmarkStore(v);
  EXPECT_EQ(0, mgr().DeleteLandmarkStore(id));
  EXPECT_EQ(nullptr, mgr().OpenLandmarkStore(id));
}

TEST_F(StoreManagerTest, PrivateStoresShowOnlyToTheirOwner) {
  ASSERT_TRUE(MakeEngine());
  const int32 before = mgr().GetStoreEnumerator(8).GetStoreCount();  // the two built-in stores
  EXPECT_EQ(2, before);
  Create(u"Mine", ILandmarkStoreManager::EPrivate, 7);
  Create(u"Everyone's", ILandmarkStoreManager::EPublic, 7);
  // Owner 7 sees both new stores, owner 8 only the public one.
  EXPECT_EQ(before + 2, mgr().GetStoreEnumerator(7).GetStoreCount());
  tq7Api::ILandmarkStoreEnumerator& other = mgr().GetStoreEnumerator(8);
  ASSERT_EQ(before + 1, other.GetStoreCount());
  // The private store 0x1000000 is left out without a gap, so the public one moves to index 0 and
  // the built-in stores follow.
  EXPECT_EQ(0x1000001, other.GetStoreIdAt(0));
  EXPECT_EQ(0x6000000, other.GetStoreIdAt(1));
  // With three stores the valid indexes are 0 to 2; 3 and -1 are the first ones outside.
  EXPECT_EQ(-12, other.GetStoreIdAt(before + 1));
  EXPECT_EQ(-12, other.GetStoreIdAt(-1));
  // the engine's own owner (a fixed one until the services manager lands)
  // may not delete another owner's private store
  EXPECT_EQ(-7, mgr().DeleteLandmarkStore(0x1000000));
}

TEST_F(StoreManagerTest, DamagedAndForeignFilesInTheFolderAreSkippedAtStartUp) {
  ASSERT_TRUE(MakeEngine());
  ASSERT_EQ(0x1000000, Create(u"Good"));
  // The folder is read when the engine starts, so the files are put there while it is down.
  DestroyEngine();
  std::vector<uint8> good = ReadFile(Folder() + "Good.lmk");
  std::vector<uint8> bad = good;
  bad[12] = 'X';  // the store block's magic
  WriteFile(Folder() + "Bad.lmk", bad);
  WriteFile(Folder() + "notes.txt", good);
  // Only log lines written after this mark count, which keeps the first engine's output out of the
  // checks.
  const size_t mark = log().lines.size();
  ASSERT_TRUE(MakeEngine());
  // Exactly one error: Bad.lmk, which differs from the good file in one byte, is reported, and
  // notes.txt is passed over without a message although its content is a valid store. Good and the
  // two built-in stores make the three below.
  EXPECT_EQ(1, LogSince(mark, "Error loading landmark store"));
  EXPECT_EQ(1, LogSince(mark, "Bad.lmk"));
  EXPECT_EQ(3, mgr().GetStoreEnumerator(-1).GetStoreCount());
  ASSERT_NE(nullptr, mgr().FindInfo(0x1000000));
  EXPECT_EQ("Good", Text(mgr().FindInfo(0x1000000)->name));
}

// --- a whole session ---

struct Made {
  std::string name;
  std::string value;
  // In hundred-thousandths of a degree, x being the longitude and y the latitude: 152180 is 1.5218
  // E.
  vec2i at;
  int32 category;
};

TEST_F(StoreManagerTest, TwoThousandLandmarksOfAndorraAreStoredSearchedChangedAndReadAfterARestart) {
  std::vector<osmroads::Place> places = osmroads::ReadPlaces(std::string(WAYLINE_OSM_DATA) + "/andorra.osm.pbf");
  ASSERT_GT(places.size(), 200u);
  // Makes sure that the extract was read as expected, names with accented letters included, before
  // anything is built on it.
  auto has = [&](const char* n) {
    return std::any_of(places.begin(), places.end(), [&](const osmroads::Place& p) { return p.name == n; });
  };
  ASSERT_TRUE(has("Andorra la Vella"));
  ASSERT_TRUE(has("Sant Julià de Lòria"));

  ASSERT_TRUE(MakeEngine());
  Listener heard;
  mgr().AddListener(&heard);
  // a map view showing the favourites is drawn again on every change of them
  MakeViews();
  uint32 redraws = 0;
  const int32 fav = Create(u"Favourites");
  redraws += Redrawn();
  const int32 alerts = Create(u"Alerts", ILandmarkStoreManager::EPrivate, -1);
  redraws += Redrawn();
  ASSERT_EQ(0x1000000, fav);
  ASSERT_EQ(0x1000001, alerts);
  ASSERT_EQ(0, view->GetLandmarkStores().AddStore(fav));
  // Showing the store in the view may itself ask for a redraw; that answer is dropped so that the
  // sum counts only changes made through the manager and the store.
  Redrawn();
  CLandmarkStore* store = static_cast<CLandmarkStore*>(mgr().OpenLandmarkStore(fav));
  ASSERT_NE(nullptr, store);
  CJSRLandmarkCategoryRecord ski;
  ski.SetName(u"Ski");
  ASSERT_EQ(0, store->AddCategory(ski));
  redraws += Redrawn();
  // The first category a user adds gets id 30, and the landmarks and searches below rely on it.
  ASSERT_EQ(30u, ski.GetId());
  CJSRLandmarkCategoryRecord builtIn;
  ASSERT_EQ(0, store->GetCategory(builtIn, 3));
  EXPECT_EQ(std::u16string(scene().GetUIStrings().GetString(694)), builtIn.GetName().GetBuffer());

  // The test's own copy of what the store should hold, keyed by the id that AddLandmark writes
  // into the landmark. Later searches, changes and the restart are checked against it.
  std::map<int32, Made> made;
  for (uint32 i = 0; i < 2000; ++i) {
    const osmroads::Place& p = places[i % places.size()];
    // When the places run out they are used again with the round as a suffix, so the second
    // round's names end in " 1". Every third landmark goes to category 30, 667 in all, and the
    // others to i % 15: 4 goes to category 4, 6 to 30.
    Made m{p.name + (i >= places.size() ? " " + std::to_string(i / places.size()) : ""), p.value,
           vec2i(p.point.first, p.point.second), i % 3 == 0 ? 30 : int32(i % 15)};
    CJSRLandmark l = Landmark(m.name, m.at.y / 100000.0, m.at.x / 100000.0);
    l.Address().Field(9).Set(U16(m.value).c_str());
    ASSERT_EQ(0, store->AddLandmark(l, m.category)) << m.name;
    // Asked after each single landmark, since two changes between questions would count as one.
    redraws += Redrawn();
    made[l.GetId()] = m;
  }
  EXPECT_EQ(2000u, heard.Count("added"));

  // around Andorra la Vella: the radius's rectangle, every category kept
  tq7ApiImpl::CCategoryListImpl all;
  ASSERT_EQ(0, store->GetCategories(all));
  ASSERT_EQ(1, store->SetCategoryFilter(all));
  const vec2i centre(152180, 4250630);
  store->SetRadius(4000);  // metres; the default 20 km spans the whole country
  store->SearchAround(centre.x, centre.y);
  recti box;
  // The expected box comes from the same transform with the same radius, so what is tested is the
  // choice of landmarks and not the conversion of metres.
  CWGS84Transf().GetRectAroundPoint(box, centre.x, centre.y, 4000, 4000);
  std::set<int32> want;
  // Left and top edges are inside, right and bottom outside, unlike Collect in the virtual store,
  // which takes both.
  for (const auto& m : made)
    if (box.left <= m.second.at.x && m.second.at.x < box.right && box.top <= m.second.at.y && m.second.at.y < box.bottom)
      want.insert(m.first);
  // These bounds keep the comparison meaningful: a search that finds nothing or everything could
  // not pass.
  ASSERT_GT(want.size(), 100u);
  ASSERT_LT(want.size(), made.size());
  std::set<int32> got(store->GetResultIds().begin(), store->GetResultIds().end());
  EXPECT_EQ(want, got);
  // by name (the sort key: name and address fields, field 9 holding the
  // place's kind)
  auto lower = [](std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
  };
  store->SearchByName(u"hotel");
  std::set<int32> hotels;
  // The space keeps a match from running over from the end of the name into the value.
  for (const auto& m : made)
    if (lower(m.second.name + " " + m.second.value).find("hotel") != std::string::npos) hotels.insert(m.first);
  ASSERT_FALSE(hotels.empty());
  EXPECT_EQ(hotels, std::set<int32>(store->GetResultIds().begin(), store->GetResultIds().end()));
  // by field, in one category
  tq7ApiImpl::TAddressInfoImpl fields;
  fields.Field(9).Set(u"restaurant");
  tq7Api::ILandmarkList* list = nullptr;
  ASSERT_EQ(0, store->SearchLandmarks(list, nullptr, &fields, nullptr, nullptr, nullptr, 30));
  size_t restaurants = 0;
  // Each landmark adds 1 when both conditions hold, else 0. The search takes the field's text as a
  // part of the value, without regard to case.
  for (const auto& m : made) restaurants += m.second.category == 30 && lower(m.second.value).find("restaurant") != std::string::npos;
  ASSERT_NE(nullptr, list);
  EXPECT_GT(restaurants, 0u);
  EXPECT_EQ(restaurants, list->GetCount());
  list->Release();

  // changes
  std::vector<int32> ids;
  // Copied before the loops, because the removals also erase from made. The ids come out
  // ascending; the first ten are updated and the next twenty removed.
  for (const auto& m : made) ids.push_back(m.first);
  for (int k = 0; k < 10; ++k) {
    CJSRLandmark l;
    ASSERT_EQ(0, store->GetLandmark(l, ids[size_t(k)]));
    l.SetDescription(u"visited");
    ASSERT_EQ(0, store->UpdateLandmark(l));
    redraws += Redrawn();
  }
  for (int k = 10; k < 30; ++k) {
    ASSERT_EQ(0, store->RemoveLandmark(ids[size_t(k)]));
    redraws += Redrawn();
    // Keeps the test's copy in step, so the checks from here on expect 1980 landmarks.
    made.erase(ids[size_t(k)]);
  }
  EXPECT_EQ(10u, heard.Count("updated"));
  EXPECT_EQ(20u, heard.Count("removed"));
  EXPECT_EQ(1u, heard.Count("category"));
  EXPECT_EQ(2u, heard.Count("store added"));
  // 2033 in all: two stores, one category, then the added, updated and removed landmarks, one
  // redraw each.
  EXPECT_EQ(2u + 1 + 2000 + 10 + 20, redraws);
  DropViews();  // the view holds the stores it shows
  // A result of 0 means that this was the last use, so no one holds the store when the engine goes
  // down.
  EXPECT_EQ(0, mgr().ReleaseLandmarkStore(store));
  mgr().RemoveListener(&heard);

  // the engine starts again over the same root
  DestroyEngine();
  ASSERT_TRUE(MakeEngine());
  tq7Api::ILandmarkStoreEnumerator& stores = mgr().GetStoreEnumerator(-1);
  // The two stores made here and the two built-in ones; the private one is listed too, as it was
  // made with the same owner -1 that asks now.
  ASSERT_EQ(4, stores.GetStoreCount());
  EXPECT_EQ(fav, stores.GetStoreIdAt(0));
  EXPECT_EQ(alerts, stores.GetStoreIdAt(1));
  EXPECT_EQ("Alerts", Text(mgr().FindInfo(alerts)->name));
  tq7Api::ILandmarkStore* again = mgr().OpenLandmarkStore(fav);
  ASSERT_NE(nullptr, again);
  tq7ApiImpl::CLandmarkListImpl back;
  ASSERT_EQ(0, again->GetLandmarks(back, -1));
  ASSERT_EQ(made.size(), back.GetCount());
  for (uint32 i = 0; i < back.GetCount(); ++i) {
    const CJSRLandmark* l = back.At(i);
    // Checked before made is indexed, because operator[] would add an entry for an unknown id.
    ASSERT_TRUE(made.count(l->GetId()));
    EXPECT_EQ(made[l->GetId()].name, Utf8(l->GetName()));
    // The position went in as degrees and is compared as whole units, so the conversion has to
    // come back exactly.
    EXPECT_EQ(made[l->GetId()].at, l->GetIntCoordinates());
  }
  int32 skiCount = 0;
  again->GetLandmarkCount(skiCount, 30);
  EXPECT_EQ(int32(std::count_if(made.begin(), made.end(), [](const auto& m) { return m.second.category == 30; })),
            skiCount);
  EXPECT_EQ(0, mgr().ReleaseLandmarkStore(again));

  // the files as the independent readers see them
  const std::string file = Folder() + "Favourites.lmk";
  const std::string layout = std::string(" --ext lmk --layout Landmarks.table=7,none --layout LmkCateg.table=7,none") +
                             " --layout LmkCtgMpp.tbl=7,raw4 --layout LmkSpaceIdx.tbl=7,other '" + file + "'";
  // The checker prints nothing for a sound file, so any output fails the test and is shown.
  EXPECT_EQ("", RunCommand("python3 " WAYLINE_DB_CHECK " check" + layout));
  std::string content = RunCommand("python3 " WAYLINE_DB_CHECK " content" + layout);
  std::set<int32> keys, mapped;
  std::map<int32, int32> members;
  char table[32];
  int32 key;
  char value[64];
  for (size_t at = 0; at < content.size();) {
    size_t end = content.find('\n', at);
    std::string line = content.substr(at, end - at);
    at = end == std::string::npos ? content.size() : end + 1;
    value[0] = 0;
    // The widths 31 and 63 leave room for the closing zero in table and value. Lines without at
    // least a table name and a key are skipped.
    if (std::sscanf(line.c_str(), "%31s %d %63s", table, &key, value) < 2) continue;
    if (std::string(table) == "Landmarks.table") keys.insert(key);
    if (std::string(table) == "LmkCtgMpp.tbl") mapped.insert(key);
    // In this table an odd key is taken as a member row of the category one below it, so key 31
    // counts for category 30. The sum is compared with skiCount further down.
    if (std::string(table) == "LmkCateg.table" && key % 2) ++members[key - 1];
  }
  std::set<int32> ids2;
  for (const auto& m : made) ids2.insert(m.first);
  EXPECT_EQ(ids2, keys);
  // Each landmark left must have a row in the mapping table, and no removed one may still have
  // one.
  EXPECT_EQ(ids2, mapped);
  EXPECT_EQ(skiCount, members[30]);
  std::string spatial = RunCommand("python3 " WAYLINE_LMK_SPATIAL " '" + file + "'");
  // On a fault the message shows just the last 400 characters of the output.
  EXPECT_EQ(std::string::npos, spatial.find("FAULT")) << spatial.substr(spatial.size() > 400 ? spatial.size() - 400 : 0);
  size_t checked = 0;
  for (size_t at = 0; at < spatial.size();) {
    size_t end = spatial.find('\n', at);
    int32 id, x, y;
    // Lines that do not give three numbers are passed over, and the lookup in made comes before
    // made[id] so that no entry is created by accident.
    if (std::sscanf(spatial.c_str() + at, "%d %d %d", &id, &x, &y) == 3 && made.count(id)) {
      EXPECT_EQ(made[id].at, vec2i(x, y));
      ++checked;
    }
    at = end == std::string::npos ? spatial.size() : end + 1;
  }
  // Without this count the loop would also pass if the reader listed no landmarks at all.
  EXPECT_EQ(made.size(), checked);
  EXPECT_NE(std::string::npos, spatial.find("records " + std::to_string(made.size())));
}

}  // namespace
}  // namespace landmarks_test
