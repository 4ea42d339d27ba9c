// The route information screen on the engine started through the common UI:
// the common UI's navigation control calculates the route from Andorra la
// Vella up the valley on the written Andorra map; the screen's three tabs
// (summary, instructions, traffic) are read through the recording view the
// way the Java list reads them, and its taps, tabs and the navigation
// control's route-description notices are played on it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ApiImpl/product_root.h"
#include "Engine/ApiImpl/Routes.h"
#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/JSR293/Landmarks/JSRLandmark.h"
#include "Engine/JSR293/MapService.h"
#include "Engine/JSR293/NavigationService.h"
#include "Engine/MapOverlay/Traffic/TrafficDetailsDownloader.h"
#include "Engine/ApiImpl/Values/Coordinates.h"
#include "Engine/TQ7CommonUi/AugRealController.h"
#include "Engine/Managers/SceneMgr.h"
#include "Platform/Startup/StaticData.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiNavigation.h"
#include "Engine/TQ7CommonUi/UILayoutRenderer.h"
#include "Engine/TQ7CommonUi/mvc/routedescription/RouteDescriptionModel.h"
#include "Engine/TQ7CommonUi/NavLayoutMgr.h"
#include "Engine/TQ7CommonUi/mvc/routedescription/RouteInfoController.h"
#include "Engine/TQ7CommonUi/mvc/traffic/TrafficEventsModel.h"
#include "Platform/Periphery/RouteInstances.h"
#include "Engine/TQ7CommonUi/mvc/SimpleModelItem.h"
#include "Engine/TQ7CommonUi/mvc/favourites/EditFavouriteForm.h"
#include "Engine/TQ7CommonUi/mvc/web/WebView.h"
#include "SearchSys/inc/Routing/PRRouting.h"
#include "Engine/TQ7CommonUi/mvc/ControllerLauncher.h"
#include "Engine/TQ7CommonUi/mvc/menu/MenuController.h"
#include "support/common_ui_host.h"
#include "support/headless_map_screen.h"
#include "support/map_frames.h"
#include "support/ui_views.h"
#include "support/wwm_writer.h"
#include "gl_picture.h"
#include "graphics_fixture.h"
#include "testing/egl_headless.h"

namespace {

using mvc::RouteInfoController;
using tq7Api::CTQ7CommonUiNavigation;
using tq7ApiImpl::TStringImpl;
using wayline_test::ListScreensScope;
using wayline_test::RecordingListView;
using wayline_test::UiText;

typedef tq7ApiImpl::CListImpl<tq7Api::IRouteSegment, tq7ApiImpl::CRouteSegmentImpl> TSegments;
typedef tq7ApiImpl::CListImpl<tq7Api::IRouteInstruction, tq7ApiImpl::CRouteInstructionImpl> TInstructions;

std::string Trimmed(const tq7Api::IString& s) {
  std::string t = UiText(&s);
  while (!t.empty() && t.back() == '.') t.pop_back();
  return t;
}

class RouteScreensTest : public wayline_test::CommonUiHost {
 protected:
  void SetUp() override {
    CommonUiHost::SetUp();
    if (HasFatalFailure()) return;
    WriteUiStrings({{23, u"Route"}, {107, u"Current position"}, {112, u"%s to %s"}, {143, u"Traffic"},
                    {199, u"%d h %d min"}, {200, u"%d min"}, {201, u"%d s"}, {238, u"m"}, {239, u"km"},
                    {442, u"Summary"}, {691, u"Closed"}, {701, u"Saves %s min"}, {702, u"Saves %d min"},
                    {705, u"At %s"}, {727, u"Ferry"}, {728, u"Flagged road"}});
    // The world map names Andorra's country round the principality, so
    // that the route's landmarks find the written map through it.
    const wwm_test::Bytes world = wwm_test::AndorraWorld(apiimpl_test::AndorraCountry());
    for (const std::string& base : {phone, card}) wayline_test::WriteFile(base + "Data/Res/WWM.mmd", world);
  }
  void TearDown() override {
    if (places) Manager()->Release(places);
    places = nullptr;
    scope.reset();
    CommonUiHost::TearDown();
  }

  CTQ7CommonUiNavigation* Control() {
    if (!CNavInstructionsRenderer::HasInstance()) return nullptr;
    return dynamic_cast<CTQ7CommonUiNavigation*>(CNavInstructionsRenderer::GetInstance()->GetNavigation());
  }
  void Add(const char* name, double lat, double lon) {
    tq7Api::ILandmark* l = places->AddNew();
    ASSERT_NE(nullptr, l);
    l->SetName(TStringImpl(name));
    l->GetQualifiedCoordinates().GetCoordinates().Set(lat, lon, 0);
  }
  // The engine up with the Andorra map; the navigation control asks the
  // route from Andorra la Vella to Canillo and the routing service
  // calculates it.
  void CalculateRoute() {
    ASSERT_NE(nullptr, CNavInstructionsRenderer::GetInstance());
    ASSERT_EQ(0, StartCommonUi());
    ASSERT_NE(nullptr, apiimpl_test::WriteAndorraMap(*Manager(), true));
    BeforeRoute();
    control = Control();
    ASSERT_NE(nullptr, control);
    ASSERT_EQ(0, Manager()->Produce(places));
    Add("Andorra la Vella", 42.5063, 1.5218);
    Add("Canillo", 42.5343, 1.5805);
    ASSERT_EQ(1, control->SetRouteWaypoints(places, true));
    CNavInstructionsRenderer::GetInstance()->GetSettings()->SetInt(54, 0);
    Recalculate();
    scope.reset(new ListScreensScope());
  }
  // What a case does with the engine started, before the route is asked for.
  virtual void BeforeRoute() {}
  void Recalculate() {
    control->StartRouting(false, true);
    ASSERT_TRUE(TickFor([&] { return !control->IsRouting(false); }));
    ASSERT_TRUE(control->HasRoute());
  }
  // The current route's instructions, read through its segments.
  TInstructions RouteInstructions() {
    TInstructions all;
    tq7ApiImpl::CRouteImpl route;
    EXPECT_EQ(1, control->GetCurrentRoute(&route));
    TSegments segments;
    EXPECT_EQ(1, route.GetSegments(segments));
    for (int32 s = 0; s < segments.Count(); ++s) {
      TInstructions part;
      EXPECT_EQ(1, segments.GetAt(s)->GetInstructions(part));
      for (int32 i = 0; i < part.Count(); ++i) all.Add(*part.GetAt(i));
    }
    return all;
  }
  // The record of the current route in the navigation service.
  TRouteInstance* CurrentRecord() {
    tq7ApiImpl::CRouteImpl route;
    if (control->GetCurrentRoute(&route) != 1) return nullptr;
    CNavigationService* nav = route.GetNavService();
    return nav && nav->GetRouteInstances() ? nav->GetRouteInstances()->Get(route.GetRouteId()) : nullptr;
  }
  RouteInfoController* Open(int32 screenId) {
    RouteInfoController* c = RouteInfoController::create(screenId);
    EXPECT_NE(nullptr, c);
    view = scope->factory.Last();
    EXPECT_NE(nullptr, view);
    if (view) view->Read();
    return c;
  }
  std::vector<std::string> Texts() {
    std::vector<std::string> out;
    if (view && !view->chapters.empty())
      for (const auto& r : view->chapters[0].rows) out.push_back(r.text);
    return out;
  }
  // For the demonstration (ROUTE_TABS_DEMO set): the open tab's rows as the
  // view read them, one line each.
  void PrintTab(const char* tab) {
    if (!getenv("ROUTE_TABS_DEMO") || !view) return;
    view->Read();
    for (const auto& chapter : view->chapters)
      for (const auto& r : chapter.rows)
        std::printf("route information %s: %s | %s | %s %s\n", tab, r.text.c_str(), r.detailed.c_str(),
                    r.status.c_str(), r.detailedStatus.c_str());
  }
  void CloseScreen() {
    scope->factory.PlayRequestedCloses();
    if (view && !view->released) view->Close();
    timer.Tick(5);
  }

  tq7Api::IList<tq7Api::ILandmark>* places = nullptr;
  CTQ7CommonUiNavigation* control = nullptr;
  std::unique_ptr<ListScreensScope> scope;
  RecordingListView* view = nullptr;
};

// The instructions tab lists the route's own instructions in order, each
// with its text and street (trailing dots trimmed), its distance from the
// start, and the warning style where it has a warning; a tap selects the
// instruction for the step-by-step view and returns to the map.
TEST_F(RouteScreensTest, TheInstructionsTabListsTheRoutesInstructions) {
  CalculateRoute();
  ASSERT_FALSE(HasFatalFailure());
  const TInstructions instructions = RouteInstructions();
  ASSERT_GT(instructions.Count(), 3);

  RouteInfoController* c = Open(RouteInfoController::kInstructionsScreen);
  ASSERT_NE(nullptr, view);
  PrintTab("instructions");
  EXPECT_EQ("Route", view->title);
  ASSERT_EQ(1u, view->chapters.size());
  const auto& all = view->chapters[0].rows;
  ASSERT_EQ(size_t(instructions.Count()) + 1, all.size()) << "the title, then the instructions";
  EXPECT_EQ("<b>Andorra la Vella</b> to <b>Canillo</b>", all[0].text);
  const std::vector<wayline_test::ReadRow> rows(all.begin() + 1, all.end());
  bool anyStreet = false;
  for (int32 i = 0; i < instructions.Count(); ++i) {
    const tq7Api::IRouteInstruction& in = *instructions.GetAt(i);
    const wayline_test::ReadRow& row = rows[size_t(i)];
    EXPECT_EQ(Trimmed(in.GetTurnText()), row.text) << i;
    EXPECT_FALSE(row.text.empty()) << i;
    EXPECT_NE('.', row.text.back()) << i;
    EXPECT_EQ(Trimmed(in.GetStreetName()), row.detailed) << i;
    anyStreet = anyStreet || !row.detailed.empty();
    tq7PWString value, unit;
    FormatDistance(value, unit, uint32(in.GetDistanceFromStart()), false, false);
    EXPECT_EQ(std::string(tq7PAString(value).GetString()), row.status) << i;
    EXPECT_EQ(std::string(tq7PAString(unit).GetString()), row.detailedStatus) << i;
    const bool warning = in.ContainsFerry() || in.ContainsFlaggedLinks();
    EXPECT_EQ(warning ? 5 : 1, c->getItemStyle(0, i + 1)) << i;
  }
  EXPECT_TRUE(anyStreet);
  EXPECT_EQ("0", rows[0].status) << "the first instruction lies at the start";
  EXPECT_EQ("m", rows[0].detailedStatus);
  // The instruction list of its own: its first row shows no selection.
  mvc::RouteDescriptionModel* list = new mvc::RouteDescriptionModel();
  ASSERT_TRUE(list->initialize());
  ASSERT_EQ(instructions.Count(), list->getItemsCount(0));
  EXPECT_FALSE(list->showSelectionWhenPressed(0, 0));
  EXPECT_TRUE(list->showSelectionWhenPressed(0, 1));
  list->release();
  EXPECT_EQ(1, c->getChapterItemSize(0));

  // A tap on the third instruction. (The start through the common UI does
  // not yet run the controller's own initialisation, which readies its
  // step-by-step instructions element: done here as it would.)
  CNavInstructionsRenderer* renderer = CNavInstructionsRenderer::GetInstance();
  ASSERT_TRUE(renderer->GetRouteInstructions().CustomInitialization());
  view->Tap(0, 3);
  EXPECT_EQ(1, scope->factory.popsToMap);
  EXPECT_EQ(2, renderer->GetSelectedInstructionIndex());
  EXPECT_EQ(instructions.Count(), renderer->GetRouteInstructions().GetCount());
  TRouteInstructionItem item;
  ASSERT_EQ(0, renderer->GetRouteInstructions().GetAt(item, 2));
  EXPECT_DOUBLE_EQ(instructions.GetAt(2)->GetDistanceFromStart(), item.distance);
  EXPECT_DOUBLE_EQ(instructions.GetAt(2)->GetJunctionPosition().GetLongitude(), item.x);
  // With its turn's icon and words, as the step-by-step card shows them.
  EXPECT_EQ(int32(instructions.GetAt(2)->GetTurnIcon().GetId()), item.icon);
  const tq7Api::IString& words = instructions.GetAt(2)->GetTurnText();
  ASSERT_GT(words.GetLength(), 0);
  EXPECT_EQ(std::string(tq7PAString(tq7PWString(words.GetBuffer(), uint32(words.GetLength()))).GetString()),
            std::string(tq7PAString(item.text).GetString()));
  // It left the route-description listeners: a new description reaches it
  // no more.
  const size_t notices = view->notices.size();
  control->NotifyRouteDescription(CTQ7CommonUiNavigation::kDescriptionUpdating);
  EXPECT_EQ(notices, view->notices.size());
  CloseScreen();
}

// Without a route both lists have one empty chapter.
TEST_F(RouteScreensTest, WithoutARouteTheListsHaveOneEmptyChapter) {
  ASSERT_EQ(0, StartCommonUi());
  GenericModelImpl* lists[] = {new mvc::RouteDescriptionModel(), new mvc::TrafficEventsModel()};
  for (GenericModelImpl* m : lists) {
    ASSERT_TRUE(m->initialize());
    EXPECT_EQ(1, m->getChaptersCount());
    EXPECT_EQ(0, m->getItemsCount(0));
    EXPECT_EQ("", UiText(m->getChapterTitle(0)));
    m->release();
  }
}

// Without the scene's unit texts a distance reads in kilometres with two
// decimals and text 239, and nothing at all reads "0".
TEST_F(RouteScreensTest, WithoutUnitTextsDistancesReadInKilometres) {
  ASSERT_EQ(0, StartCommonUi());
  IUITextSource* source = GetUITextSource();
  SetUITextSource(nullptr);
  struct Case {
    int32 metres;
    const char* value;
  } cases[] = {{0, "0"}, {4, "0"}, {5, "0.01"}, {1234, "1.23"}, {-3, "0"}};
  for (const Case& k : cases) {
    TStringImpl value, unit;
    FormatRouteListDistance(k.metres, value, unit);
    EXPECT_EQ(k.value, UiText(&value)) << k.metres;
    EXPECT_EQ("km", UiText(&unit)) << k.metres;
  }
  SetUITextSource(source);
}

// The summary tab: the title from start to destination (the names in bold)
// with distance and time, and, while the navigation control offers a better
// route, its row first with the minutes it saves. A title tap turns the map
// to 90 degrees and shows the whole route.
TEST_F(RouteScreensTest, TheSummaryTabShowsTheTitleAndTheBetterRouteOffer) {
  CalculateRoute();
  ASSERT_FALSE(HasFatalFailure());
  TStringImpl summary;
  ASSERT_TRUE(control->GetRouteSummaryText(&summary));

  RouteInfoController* c = Open(RouteInfoController::kSummaryScreen);
  ASSERT_NE(nullptr, view);
  PrintTab("summary");
  const std::vector<std::string> texts = Texts();
  const size_t count = size_t(RouteInstructions().Count());
  ASSERT_EQ(count + 1, texts.size()) << "the title, then the instructions";
  EXPECT_EQ("<b>Andorra la Vella</b> to <b>Canillo</b>", texts[0]);
  EXPECT_EQ(UiText(&summary), view->chapters[0].rows[0].detailed);
  EXPECT_TRUE(c->hasRichText(0, 0));
  EXPECT_EQ(1, c->getItemStyle(0, 0));
  mvc::IGenericButtonsArray* tabs = c->getButtons(0);
  ASSERT_NE(nullptr, tabs);
  ASSERT_EQ(3, tabs->getCount());
  EXPECT_EQ("Summary", UiText(tabs->getButtonAt(0)->getLabel()));
  EXPECT_EQ(0, tabs->getUniqueSelectionIndex());

  // Better routes saving these many seconds, offered by the navigation
  // control: the row's text, before the title.
  tq7ApiImpl::CRouteImpl route;
  ASSERT_EQ(1, control->GetCurrentRoute(&route));
  struct Case {
    int32 seconds;
    const char* text;
  } cases[] = {{59, "Saves <1 min"}, {60, "Saves 1 min"}, {119, "Saves 1 min"}, {120, "Saves 2 min"}};
  for (const Case& k : cases) {
    control->OnBetterRoute(route, k.seconds);
    c->descriptionUpdated();
    ASSERT_EQ(count + 2, view->chapters[0].rows.size()) << k.seconds;
    EXPECT_EQ(k.text, view->chapters[0].rows[0].text) << k.seconds;
    EXPECT_EQ(2, c->getItemStyle(0, 0));
    EXPECT_EQ("<b>Andorra la Vella</b> to <b>Canillo</b>", view->chapters[0].rows[1].text);
  }
  // The traffic tab: the better route and the events (none) only.
  c->onPushButton(0, 2);
  EXPECT_EQ(2, tabs->getUniqueSelectionIndex());
  ASSERT_EQ(1u, view->chapters[0].rows.size());
  EXPECT_EQ("Saves 2 min", view->chapters[0].rows[0].text);
  c->onPushButton(0, 3);  // no such tab
  EXPECT_EQ(2, tabs->getUniqueSelectionIndex());
  c->onPushButton(0, 0);
  ASSERT_EQ(count + 2, view->chapters[0].rows.size());

  // The title tap.
  CTQ7CommonUiSettings* settings = CNavInstructionsRenderer::GetInstance()->GetSettings();
  // (The settings act on the start's map view, as on the map screen.)
  ASSERT_TRUE(settings->AttachMapService(init->GetMapService()));
  ASSERT_TRUE(settings->SetInt(51, 30));
  view->Tap(0, 1);
  EXPECT_EQ(90, settings->GetRawInt(TStringImpl("3DAngle"), -1)) << "the whole route seen from above";
  EXPECT_EQ(1, scope->factory.popsToMap);
  EXPECT_TRUE(control->IsRouteOverviewShown() || !control->IsAnyOperationActive());
  CloseScreen();
}

// The better-route tap makes the offered route the route.
TEST_F(RouteScreensTest, ABetterRouteTapTakesTheOfferedRoute) {
  CalculateRoute();
  ASSERT_FALSE(HasFatalFailure());
  tq7ApiImpl::CRouteImpl route;
  ASSERT_EQ(1, control->GetCurrentRoute(&route));
  control->OnBetterRoute(route, 600);
  ASSERT_TRUE(control->HasBetterRoute());
  Open(RouteInfoController::kTrafficScreen);
  ASSERT_NE(nullptr, view);
  ASSERT_EQ(std::vector<std::string>{"Saves 10 min"}, Texts());
  view->Tap(0, 0);
  EXPECT_FALSE(control->HasBetterRoute());
  EXPECT_EQ(1, scope->factory.popsToMap);
  tq7ApiImpl::CRouteImpl now;
  ASSERT_EQ(1, control->GetCurrentRoute(&now));
  EXPECT_TRUE(now.IsEqual(route));
  CloseScreen();
}

// The screen follows the navigation control's route description: a new
// calculation greys the tabs and shows the busy indicator until the route
// is there, then the list is read again; a reset of the route closes it.
TEST_F(RouteScreensTest, TheScreenFollowsTheRouteDescription) {
  CalculateRoute();
  ASSERT_FALSE(HasFatalFailure());
  RouteInfoController* c = Open(RouteInfoController::kSummaryScreen);
  ASSERT_NE(nullptr, view);
  mvc::IGenericButtonsArray* tabs = c->getButtons(0);
  ASSERT_NE(nullptr, tabs);

  control->NotifyRouteDescription(CTQ7CommonUiNavigation::kDescriptionUpdating);
  for (int32 i = 0; i < 3; ++i) EXPECT_FALSE(tabs->getButtonAt(i)->isEnabled()) << i;
  EXPECT_TRUE(view->busy);
  EXPECT_EQ("buttons", view->notices.back());

  // The real calculation tells it when it starts and when it is done.
  const int reads = view->reads;
  Recalculate();
  ASSERT_FALSE(HasFatalFailure());
  for (int32 i = 0; i < 3; ++i) EXPECT_TRUE(tabs->getButtonAt(i)->isEnabled()) << i;
  EXPECT_FALSE(view->busy);
  EXPECT_GT(view->reads, reads);
  EXPECT_EQ("<b>Andorra la Vella</b> to <b>Canillo</b>", Texts().at(0));

  // A warning row or the tabs' own row 1 do nothing.
  c->onPushButton(1, 0);
  EXPECT_EQ(0, tabs->getUniqueSelectionIndex());

  // The route goes: the screen closes.
  EXPECT_EQ(0, view->closeRequests);
  EXPECT_EQ(0, control->ResetQuietly());
  EXPECT_EQ(1, view->closeRequests);
  CloseScreen();
  // Gone from the listeners: a later notice reaches nobody.
  control->NotifyRouteDescription(CTQ7CommonUiNavigation::kDescriptionRemoved);
}

// The traffic tab: the events the navigation service keeps on the route,
// nearest first (one behind the start counts as 0 m while no guidance
// runs), each row named by the streets at its two ends as the map names
// them (one name when both ends lie on the same street), with its length
// and delay; a finished details download updates the row that shows it.
TEST_F(RouteScreensTest, TheTrafficTabListsTheRoutesEventsNearestFirst) {
  CalculateRoute();
  ASSERT_FALSE(HasFatalFailure());
  control->StopCurrent(false);
  ASSERT_FALSE(control->IsNavigating(false) || control->IsSimulating(false));
  TRouteInstance* record = CurrentRecord();
  ASSERT_NE(nullptr, record);
  ASSERT_NE(nullptr, record->routingEngine);
  CPathLinkArray& links = record->routingEngine->GetPathLinkArray();
  ASSERT_GT(links.size(), 20u);
  tq7ApiImpl::CRouteImpl route;
  ASSERT_EQ(1, control->GetCurrentRoute(&route));
  const int32 length = route.GetLength();
  ASSERT_GT(length, 3000);
  // An event ahead / behind of this many metres, between two path links.
  auto add = [&](int32 ahead, uint32 first, uint32 last, const char* text, int32 delay) {
    tq7ApiImpl::CTrafficEventImpl e;
    TRouteTrafficEvent w;
    w.text.AssignUTF8(text);
    w.iconId = 22082;
    w.mapId = uint32(record->mapId);
    w.firstLinkId = int32(links[first].m_nLinkOffset);
    w.firstTileId = int32(links[first].m_nTileID);
    w.lastLinkId = int32(links[last].m_nLinkOffset);
    w.lastTileId = int32(links[last].m_nTileID);
    w.length = 200;
    w.delay = delay;
    w.distanceToEnd = uint32(length - ahead);
    e.SetRouteEvent(w, -1);
    record->trafficEvents.Add(e);
  };
  // Traffic on: the map's traffic manager reads the names of links.
  Scene()->GetMultiMapMgr().SetTraffic(true);
  auto name = [&](uint32 i) {
    CJSRLandmark where;
    bool needsDownload = false;
    EXPECT_TRUE(CTrafficDetailsDownloader::GetLocationDetails(uint32(record->mapId), uint32(links[i].m_nLinkOffset),
                                                              uint32(links[i].m_nTileID), where, needsDownload));
    return UiText(&where.GetName());
  };
  // A link further on whose street is named otherwise than link 3's.
  uint32 other = 4;
  while (other + 1 < links.size() && name(other) == name(3)) ++other;
  ASSERT_NE(name(3), name(other));
  add(2000, 3, other, "Queue far ahead", 240);
  add(30, 3, 3, "Queue near", 60);
  add(-500, 0, 0, "Behind the start", -1);

  RouteInfoController* c = Open(RouteInfoController::kTrafficScreen);
  ASSERT_NE(nullptr, view);
  PrintTab("traffic");
  const auto& rows = view->chapters.at(0).rows;
  ASSERT_EQ(3u, rows.size()) << "no title on the traffic tab";
  EXPECT_EQ("0", rows[0].status);
  EXPECT_EQ("30", rows[1].status);
  EXPECT_EQ("m", rows[1].detailedStatus);
  EXPECT_EQ("2.0", rows[2].status);
  EXPECT_EQ("km", rows[2].detailedStatus);
  for (const auto& r : rows) EXPECT_NE(std::string::npos, r.detailed.find("200")) << r.detailed;
  EXPECT_EQ(0u, rows[0].detailed.find("Closed")) << "a blocked road: " << rows[0].detailed;
  // The ends as the map names their streets.
  EXPECT_EQ("At " + name(3), rows[1].text);
  EXPECT_EQ(name(3) + " to " + name(other), rows[2].text);
  for (const auto& r : rows) EXPECT_EQ(std::string::npos, r.text.find("Queue")) << r.text;

  // The row of the near event hears its details download end.
  CollectionModelItem* wrapper = static_cast<CollectionModelItem*>(c->getModel()->getItem(0, 1));
  ASSERT_NE(nullptr, wrapper);
  mvc::TrafficEventItem* item = dynamic_cast<mvc::TrafficEventItem*>(wrapper->getSourceItem());
  ASSERT_NE(nullptr, item);
  view->notices.clear();
  item->NotifyComplete(-3, nullptr);
  EXPECT_TRUE(view->notices.empty()) << "a failed download leaves the row";
  item->NotifyComplete(0, nullptr);
  ASSERT_EQ(1u, view->notices.size());
  EXPECT_EQ("item 0,1", view->notices[0]);

  // While a simulation runs along the route, the event behind the start
  // has been passed and is left out.
  control->StartSimulation();
  ASSERT_TRUE(TickFor([&] { return control->IsSimulating(true); }));
  // (The start had the route's traffic looked at on the map, which has
  // none: the route's events are the test's again.)
  ASSERT_TRUE(TickFor([&] { return record->trafficEvents.Count() == 0; }));
  add(2000, 3, other, "Queue far ahead", 240);
  add(30, 3, 3, "Queue near", 60);
  add(-500, 0, 0, "Behind the start", -1);
  c->descriptionUpdated();
  ASSERT_EQ(2u, view->chapters.at(0).rows.size());
  for (const auto& r : view->chapters[0].rows) EXPECT_EQ(std::string::npos, r.detailed.find("Closed")) << r.text;

  // An event tap returns to the map.
  view->Tap(0, 1);
  EXPECT_EQ(1, scope->factory.popsToMap);
  CloseScreen();
}

using MapScreen = wayline_test::HeadlessMapScreen;

// With the main map on the screen, a tapped instruction and a tapped
// traffic event are shown on it: the map comes to the instruction's
// junction and to the event's place under the position point.
class RouteScreensOnTheMapTest : public RouteScreensTest {
 protected:
  // The engine draws with the product's GL renderer on the host's context
  // (a Mesa surface of the screen's size), as on the device.
  void SetUp() override {
    rendererMaker = nullptr;
    tq7Api::IServicesManager::SetHostGLContext(&hostContext);
    RouteScreensTest::SetUp();
  }
  void TearDown() override {
    CTQ7CommonUiAugRealController::DestroyInstance();
    RouteScreensTest::TearDown();
    tq7Api::IServicesManager::SetHostGLContext(nullptr);
  }
  // The main map on the screen before the route is asked for, as on the
  // device: the route is drawn on it.
  void BeforeRoute() override { ShowMap(); }
  // The main map service on the host's screen.
  tq7Api::IMapService* ShowMap() {
    EXPECT_TRUE(gl.ok()) << gl.error();
    CTQ7CommonUiAugRealController::GetInstance()->SetScreen(&screen);
    timer.Tick(5);
    return CTQ7CommonUiAugRealController::GetInstance()->GetMapService();
  }
  // The place under the position point of the main map.
  tq7ApiImpl::TCoordinates Shown(tq7Api::IMapService* main) {
    int32 x = 0, y = 0;
    EXPECT_TRUE(CNavInstructionsRenderer::GetInstance()->GetPositionScreenPoint(main, x, y));
    tq7ApiImpl::TCoordinates out(0, 0);
    CMapService* service = dynamic_cast<CMapService*>(main);
    EXPECT_NE(nullptr, service);
    if (service) {
      EXPECT_EQ(0, service->ScreenToWorld(out, vec2i(x, y)));
    }
    return out;
  }
  // A frame of the main map as it now is, kept as a picture: the map, not a
  // plain surface, with the route's line (blue 0x0072FF, or its dark grey
  // 0x4B4B4B part) within 10 pixels of the position point, which shows a
  // place on the route.
  void Picture(tq7Api::IMapService* main, const char* name) {
    CMapService* service = dynamic_cast<CMapService*>(main);
    ASSERT_NE(nullptr, service);
    ASSERT_TRUE(gl.makeCurrent());
    wayline_test::DrawUntilTilesRead(service);
    const std::vector<uint8_t> px = gl.readPixels();
    testing_graphics::DumpFramebuffer(gl, name);
    int32 x = 0, y = 0;
    ASSERT_TRUE(CNavInstructionsRenderer::GetInstance()->GetPositionScreenPoint(main, x, y));
    const int w = gl.width(), h = gl.height();
    auto route = [](uint32 c) {
      const int r = int(c & 0xFF), g = int((c >> 8) & 0xFF), b = int(c >> 16);
      return (r < 40 && g > 90 && g < 140 && b > 220) || (testing_graphics::IsGrey(c, 75, 10));
    };
    int near = 0, differs = 0;
    for (int dy = -10; dy <= 10; ++dy)
      for (int dx = -10; dx <= 10; ++dx)
        if (x + dx >= 0 && x + dx < w && y + dy >= 0 && y + dy < h)
          near += route(testing_graphics::PixelAt(px, w, h, x + dx, y + dy));
    const uint32 middle = testing_graphics::PixelAt(px, w, h, w / 2, h / 2);
    for (int py = 0; py < h; py += 8)
      for (int qx = 0; qx < w; qx += 8) differs += testing_graphics::PixelAt(px, w, h, qx, py) != middle;
    EXPECT_GT(near, 0) << name << ": no route within 10 px of " << x << ", " << y;
    EXPECT_GT(differs, 100) << name << ": the frame shows the map, not a plain surface";
  }
  // A 200 m queue on the route at the junction of an instruction, at its
  // place along the route.
  static void AddQueueAt(TRouteInstance& record, const tq7Api::IRouteInstruction& at) {
    tq7ApiImpl::CTrafficEventImpl e;
    TRouteTrafficEvent w;
    w.text.AssignUTF8("Queue");
    w.iconId = 22082;
    w.mapId = uint32(record.mapId);
    w.length = 200;
    w.delay = 60;
    w.distanceToEnd = uint32(at.GetDistanceToDestination());
    w.latitude = at.GetJunctionPosition().GetLatitude();
    w.longitude = at.GetJunctionPosition().GetLongitude();
    e.SetRouteEvent(w, -1);
    record.trafficEvents.Add(e);
  }
  testing_support::HeadlessGL gl{320, 480};
  testing_graphics::HeadlessContext hostContext{&gl, 320, 480};
  MapScreen screen{&gl};
};

TEST_F(RouteScreensOnTheMapTest, ATappedInstructionOrTrafficEventIsShownOnTheMainMap) {
  CalculateRoute();
  ASSERT_FALSE(HasFatalFailure());
  tq7Api::IMapService* main = ShowMap();
  ASSERT_NE(nullptr, main);
  CNavInstructionsRenderer* renderer = CNavInstructionsRenderer::GetInstance();
  ASSERT_TRUE(renderer->GetRouteInstructions().CustomInitialization());
  const TInstructions instructions = RouteInstructions();
  ASSERT_GT(instructions.Count(), 4);
  main->CentreOnPosition(tq7ApiImpl::TCoordinates(42.5343, 1.5805, 0), 80, 160, 240, 0);
  timer.Tick(50);

  // The fourth instruction of the list (row 4 after the title).
  Open(RouteInfoController::kInstructionsScreen);
  ASSERT_NE(nullptr, view);
  view->Tap(0, 4);
  EXPECT_EQ(1, scope->factory.popsToMap);
  const tq7Api::ICoordinates& junction = instructions.GetAt(3)->GetJunctionPosition();
  // (the map glides there: it is pictured once within a few metres of the
  // junction, where the route passes under the point even round a
  // roundabout)
  ASSERT_TRUE(TickFor([&] {
    const tq7ApiImpl::TCoordinates at = Shown(main);
    return std::abs(at.GetLatitude() - junction.GetLatitude()) < 0.00005 &&
           std::abs(at.GetLongitude() - junction.GetLongitude()) < 0.00005;
  })) << "the map shows " << Shown(main).GetLatitude() << ", " << Shown(main).GetLongitude() << " not the junction "
      << junction.GetLatitude() << ", " << junction.GetLongitude();
  Picture(main, "route_info_instruction_tap.png");
  CloseScreen();

  // A traffic event on the route, at the junction of the last instruction
  // but one, at its place along the route.
  const auto* later = instructions.GetAt(instructions.Count() - 2);
  ASSERT_NE(nullptr, later);
  const double latitude = later->GetJunctionPosition().GetLatitude();
  const double longitude = later->GetJunctionPosition().GetLongitude();
  TRouteInstance* record = CurrentRecord();
  ASSERT_NE(nullptr, record);
  tq7ApiImpl::CRouteImpl route;
  ASSERT_EQ(1, control->GetCurrentRoute(&route));
  AddQueueAt(*record, *later);
  Open(RouteInfoController::kTrafficScreen);
  ASSERT_NE(nullptr, view);
  ASSERT_EQ(1u, view->chapters.at(0).rows.size());
  view->Tap(0, 0);
  EXPECT_EQ(2, scope->factory.popsToMap);
  ASSERT_TRUE(TickFor([&] {
    const tq7ApiImpl::TCoordinates at = Shown(main);
    return std::abs(at.GetLatitude() - latitude) < 0.0002 && std::abs(at.GetLongitude() - longitude) < 0.0002;
  })) << "the map shows " << Shown(main).GetLatitude() << ", " << Shown(main).GetLongitude() << " not the event "
      << latitude << ", " << longitude;
  Picture(main, "route_info_traffic_event_tap.png");
  CloseScreen();
}

// While the route is guided, a tapped instruction or traffic event pages
// the guidance layout's step-by-step card to it.
TEST_F(RouteScreensOnTheMapTest, ATappedInstructionOrTrafficEventPagesTheStepByStepCardToIt) {
  CalculateRoute();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_NE(nullptr, ShowMap());
  CNavInstructionsRenderer* renderer = CNavInstructionsRenderer::GetInstance();
  ASSERT_TRUE(renderer->GetRouteInstructions().CustomInitialization());
  auto* layout = dynamic_cast<tq7CommonUi::CTQ7NavLayoutMgr*>(renderer->GetNavLayout());
  ASSERT_NE(nullptr, layout) << "the screen controller's navigation layout";
  const TInstructions instructions = RouteInstructions();
  ASSERT_GT(instructions.Count(), 4);
  // A traffic event at the junction of the last instruction but one.
  const auto* later = instructions.GetAt(instructions.Count() - 2);
  ASSERT_NE(nullptr, later);
  TRouteInstance* record = CurrentRecord();
  ASSERT_NE(nullptr, record);
  control->StartNavigation();
  ASSERT_TRUE(TickFor([&] { return control->GetNavigationService()->IsNavigationActive(); }));
  ASSERT_TRUE(TickFor([&] { return record->trafficEvents.Count() == 0; }));
  AddQueueAt(*record, *later);

  // The fourth instruction (row 4 after the title): its card.
  Open(RouteInfoController::kInstructionsScreen);
  ASSERT_NE(nullptr, view);
  view->Tap(0, 4);
  EXPECT_EQ(3, layout->GetPage());
  EXPECT_EQ(NavLayout::kItemInstruction, layout->GetCurrentItemType());
  CloseScreen();

  // The event: the card of the event, after the route's instructions.
  RouteInfoController* traffic = Open(RouteInfoController::kTrafficScreen);
  ASSERT_NE(nullptr, view);
  ASSERT_EQ(1u, view->chapters.at(0).rows.size());
  auto* tappedRow = static_cast<CollectionModelItem*>(traffic->getModel()->getItem(0, 0));
  ASSERT_NE(nullptr, tappedRow);
  const auto* tapped = dynamic_cast<mvc::TrafficEventItem*>(tappedRow->getSourceItem());
  ASSERT_NE(nullptr, tapped);
  const int32 tappedAt = tapped->getEvent().GetDistanceToDestination();
  view->Tap(0, 0);
  const std::vector<NavLayout::TBrowseItem>& items = layout->GetBrowser().GetItems();
  const int32 page = layout->GetPage();
  ASSERT_TRUE(page >= 0 && page < int32(items.size())) << page;
  EXPECT_EQ(NavLayout::kItemTraffic, items[size_t(page)].type);
  EXPECT_EQ(tappedAt, items[size_t(page)].position) << "the tapped event's card";
  CloseScreen();
  control->StopCurrent(false);
}

// Screen 13 opens a fourth tab that selects nothing.
TEST_F(RouteScreensTest, ScreenThirteenSelectsNoTab) {
  CalculateRoute();
  ASSERT_FALSE(HasFatalFailure());
  // (Opened by its screen id, as the menus open it.)
  mvc::RegisterMenuScreens();
  ASSERT_EQ(1, mvc::ControllerLauncher::Instance().CreateController(RouteInfoController::kLastScreen));
  view = scope->factory.Last();
  ASSERT_NE(nullptr, view);
  view->Read();
  RouteInfoController* c = dynamic_cast<RouteInfoController*>(view->data);
  ASSERT_NE(nullptr, c);
  EXPECT_EQ(3, c->getButtons(0)->getUniqueSelectionIndex());
  for (int32 i = 0; i < 3; ++i) EXPECT_FALSE(c->getButtons(0)->getButtonAt(i)->isSelected()) << i;
  EXPECT_TRUE(Texts().empty());
  int32 x = 0, y = 0;
  c->getViewExtraValue(x, y);
  EXPECT_EQ(-1, x);
  EXPECT_EQ(-1, y);
  CloseScreen();
}

// A web page about a place and the form of a new favourite open beside
// their place: they give its point on the main map's screen.
TEST_F(RouteScreensOnTheMapTest, AWebPageAndANewFavouriteGiveTheirPlacesPointOnTheMainMap) {
  ASSERT_EQ(0, StartCommonUi());
  ASSERT_NE(nullptr, apiimpl_test::WriteAndorraMap(*Manager(), true));
  scope.reset(new ListScreensScope());
  tq7Api::IMapService* main = ShowMap();
  ASSERT_NE(nullptr, main);
  main->CentreOnPosition(tq7ApiImpl::TCoordinates(42.5343, 1.5805, 0), 80, 160, 240, 0);
  timer.Tick(50);
  auto near = [](int64 pair, int32 x, int32 y) {
    return std::abs(mvc::ScreenPositionX(pair) - x) <= 2 && std::abs(mvc::ScreenPositionY(pair) - y) <= 2;
  };
  auto describe = [](int64 pair) {
    return std::to_string(mvc::ScreenPositionX(pair)) + "," + std::to_string(mvc::ScreenPositionY(pair));
  };

  mvc::WebViewImpl* page = mvc::WebViewImpl::createWebView(nullptr, u"<p>Encamp</p>", 1, true, nullptr, false, false,
                                                           {42.5343, 1.5805}, false);
  ASSERT_NE(nullptr, page);
  EXPECT_TRUE(near(page->getReservedValue(), 160, 240)) << describe(page->getReservedValue());
  mvc::WebViewImpl* east = mvc::WebViewImpl::createWebView(nullptr, u"<p>east</p>", 1, true, nullptr, false, false,
                                                           {42.5343, 1.5905}, false);
  ASSERT_NE(nullptr, east);
  EXPECT_GT(mvc::ScreenPositionX(east->getReservedValue()), 170) << "further east lies further right";
  mvc::WebViewImpl* none = mvc::WebViewImpl::createWebView(nullptr, u"<p>none</p>", 1, true, nullptr, false, false,
                                                           {1000.0, 1000.0}, false);
  ASSERT_NE(nullptr, none);
  EXPECT_EQ(0, none->getReservedValue()) << "no point: (0, 0)";
  for (mvc::WebViewImpl* p : {page, east, none}) p->asyncDestroy();

  CJSRLandmark place;
  place.SetName(u"Encamp");
  place.SetPosition(42.5343, 1.5805);
  mvc::EditFavouriteFormController* added = mvc::EditFavouriteFormController::create(place, true, nullptr);
  ASSERT_NE(nullptr, added);
  EXPECT_TRUE(near(added->getReservedValue(), 160, 240)) << describe(added->getReservedValue());
  added->asyncDestroy();
  timer.Tick(5);
  mvc::EditFavouriteFormController* edited = mvc::EditFavouriteFormController::create(place, false, nullptr);
  ASSERT_NE(nullptr, edited);
  EXPECT_EQ(0, edited->getReservedValue()) << "a stored favourite's form: (0, 0)";
  edited->asyncDestroy();
  timer.Tick(5);
}

}  // namespace
