// Web pages, the About screen and the tool bars on the fake clock, with
// recording views from a view factory: what each model refuses, shows and
// answers, and when it goes.
#include <gtest/gtest.h>

#include "Engine/TQ7CommonUi/mvc/ControllerLauncher.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiUtil.h"

#include <memory>
#include <string>
#include <vector>

#include "Engine/TQ7CommonUi/mvc/about/AboutController.h"
#include "Engine/TQ7CommonUi/mvc/toolbars/Toolbars.h"
#include "Engine/TQ7CommonUi/mvc/web/WebView.h"
#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiNetworkProvider.h"
#include "Engine/TQ7CommonUi/mvc/dialog/Dialogs.h"
#include "mvc_fixture.h"
#include "support/map_view_host.h"
#include "support/toolbar_services_double.h"
#include "support/ui_views.h"
#include "support/online_helper_double.h"

namespace {

// A null string and a null buffer both read as empty text, so a check against u"" does not tell
// "no string" from "empty string".
std::u16string Text(const tq7Api::IString* s) { return s && s->GetBuffer() ? std::u16string(s->GetBuffer()) : u""; }
// Each UTF-16 unit is cut to one char, so this suits only ASCII text such as the addresses,
// version and labels compared here.
std::string Narrow(const std::u16string& s) { return std::string(s.begin(), s.end()); }

// One log shared by the view factory and the tool-bar services, so a test can check the order of
// events across both. Each entry ends with a semicolon, and a test that clears the log midway
// compares only what follows.
std::string g_events;

class ScreensTest : public mvc_test::MvcTest {
 protected:
  void SetUp() override {
    mvc_test::MvcTest::SetUp();
    g_events.clear();
    factory.refuse = true;  // the screens under test open no list screen
    factory.events = &g_events;
    mvc::SetViewFactory(&factory);
    // The pages ask the screen controller's network provider.
    CNavInstructionsRenderer::GetInstance()->SetNetworkProvider(&network);
    SetOnline(true);
    services.searchBarKeys = true;
    mvc::SetToolbarServices(&services);
  }
  // The controller goes first, then the bars, pages, About screen and dialogs are closed. The
  // services and the factory are taken away only after the ticks, because closed screens are
  // released on a later tick and still log through their recording views.
  void TearDown() override {
    mvc::ToolbarsControllerImpl::destroyInstance();
    // The casts give the three bar types one common element type for the list. A bar that the test
    // never showed has no instance and is skipped.
    for (mvc::ToolbarModel* m : {static_cast<mvc::ToolbarModel*>(mvc::ShortcutsToolbarImpl::getInstance()),
                                 static_cast<mvc::ToolbarModel*>(mvc::RouteOverviewToolbarImpl::getInstance()),
                                 static_cast<mvc::ToolbarModel*>(mvc::TrafficToolbarImpl::getInstance())})
      if (m) m->notifyCloseView();
    factory.ClosePages();
    if (mvc::AboutControllerImpl* a = mvc::AboutControllerImpl::getInstance()) a->close();
    factory.DestroyOpenDialogs();
    Tick(2);
    mvc::SetToolbarServices(nullptr);
    // The renderer was given the address of this fixture's network member, so it is released here,
    // before that member is destroyed.
    if (CNavInstructionsRenderer::HasInstance()) CNavInstructionsRenderer::GetInstance()->Release(true);
    mvc::SetViewFactory(nullptr);
    mvc_test::MvcTest::TearDown();
  }
  mvc::WebViewImpl* Page(const char16_t* url, bool html) {
    return mvc::WebViewImpl::createWebView(u"Title", url, 1, html, nullptr, true, false, {1000.0, 1000.0}, false);
  }

  // Reports a connection change straight to the provider, as Wi-Fi or as no connection, so no real
  // network is involved.
  void SetOnline(bool on) {
    network.OnConnectionStatusChanged(on ? tq7Api::ITQ7CommonUiNetworkProvider::eWifi
                                         : tq7Api::ITQ7CommonUiNetworkProvider::eNone,
                                      tq7Api::INetworkListener::eNoProxy, nullptr, 0);
  }

  tq7CommonUi::CTQ7CommonUiNetworkProvider network;
  wayline_test::RecordingViewFactory factory;
  wayline_test::RecordingToolbarServices services{g_events};
};

TEST_F(ScreensTest, WebPagesOpenOnlyForWebAddressesAndOnline) {
  const struct {
    const char16_t* url;
    bool html, online, made, message;
  } cases[] = {{u"https://a.ad/x", false, true, true, false}, {u"HTTP://a.ad", false, true, true, false},
               {u"", false, true, false, false},               {u"javascript:alert(1)", false, true, false, false},
               {u"file:///etc/passwd", false, true, false, false}, {u"https://", false, true, false, false},
               {u"http://a.ad", false, false, false, true},    {u"<p>x</p>", true, false, true, false}};
  for (const auto& c : cases) {
    // The connection is set before the page is made because creation itself decides whether to
    // refuse.
    SetOnline(c.online);
    g_events.clear();
    mvc::WebViewImpl* page = Page(c.url, c.html);
    EXPECT_EQ(c.made, page != nullptr) << Narrow(c.url);
    EXPECT_EQ(c.message ? "message;" : "", g_events) << Narrow(c.url);
    if (page) {
      // The page returns the text as it was given, with "HTTP" still in capitals and the html
      // source unchanged.
      EXPECT_EQ(c.url, Text(page->getUrl()));
    }
  }
}

TEST_F(ScreensTest, AWebPageKeepsItsSwitchesAndGoesAfterItsClose) {
  mvc::WebViewImpl* page =
      mvc::WebViewImpl::createWebView(nullptr, u"https://a.ad", 1, false, nullptr, false, true, {1000.0, 1000.0}, true);
  ASSERT_TRUE(page);
  ASSERT_EQ(1u, factory.pages.size());
  EXPECT_EQ(page, factory.pages[0]->delegate) << "the model is the view's delegate";
  EXPECT_EQ(u"", Text(page->getTitle()));
  EXPECT_EQ(u"", Text(page->getBasePath()));
  EXPECT_EQ(1, page->getScreenOrientation());
  EXPECT_FALSE(page->shouldSetWebViewClient());
  EXPECT_TRUE(page->shouldPreloadViewBeforeDisplay());
  EXPECT_TRUE(page->getExtraFlag());
  EXPECT_EQ(0, page->getReservedValue()) << "no point: the origin";
  // Closing from the engine's side only asks the view to close. The model stays alive until the
  // view reports back through notifyCloseView, and is then released on a later tick.
  page->closeView(true);
  EXPECT_EQ("web closed;", g_events);
  page->notifyCloseView();
  EXPECT_TRUE(mvc::Displayable::isValidDisplayable(page)) << "not inside the call";
  Tick(2);
  // The page is gone by now, so its pointer serves only as a value to ask about; nothing may be
  // called through it.
  EXPECT_FALSE(mvc::Displayable::isValidDisplayable(page));
  EXPECT_EQ("web closed;web released;", g_events);
}

TEST_F(ScreensTest, ANotifyingPageReportsTheUsersCloseOnce) {
  wayline_test::ClosesCountingOnlineHelper listener;
  mvc::NotifyingWebView* page = mvc::NotifyingWebView::create(&listener, nullptr, u"https://a.ad", false);
  ASSERT_TRUE(page);
  page->notifyCloseView();
  // The second report comes before any tick, while the page still exists, and must not raise the
  // count to 2.
  page->notifyCloseView();
  EXPECT_EQ(1, listener.closes);
  Tick(2);
  mvc::NotifyingWebView* closed = mvc::NotifyingWebView::create(&listener, nullptr, u"https://a.ad", false);
  // The engine's close comes first here, so the view's report that follows it does not count as
  // the user's and the count stays at 1.
  closed->closeView(true);
  closed->notifyCloseView();
  EXPECT_EQ(1, listener.closes) << "closed by the engine: not reported";
  Tick(2);
}

TEST_F(ScreensTest, TheVersionTextKeepsItsPercentS) {
  // The first four numbers are printed in decimal and the last as seven upper-case hex digits, so
  // 255 becomes 00000FF. The "%s" between them is literal text in the result.
  EXPECT_EQ("1.2.15.48.%s.00000FF", Narrow(std::u16string(
                                        mvc::AboutControllerImpl::formatVersion(1, 2, 15, 48, 255).GetString())));
  mvc::AboutControllerImpl::show();
  mvc::AboutControllerImpl::show();
  EXPECT_EQ(1u, factory.abouts.size()) << "one About screen";
  ASSERT_TRUE(mvc::AboutControllerImpl::getInstance());
  // The recorded view's delegate is the controller, so this plays the user closing the screen; the
  // instance then goes within the ticks.
  factory.abouts[0]->delegate->notifyCloseView();
  Tick(2);
  EXPECT_FALSE(mvc::AboutControllerImpl::getInstance());
  EXPECT_EQ("about released;", g_events);
}

TEST_F(ScreensTest, TheTrafficBarCountsDownAndAnswersOnceByItsDefault) {
  mvc::TrafficToolbarImpl::show();
  mvc::TrafficToolbarImpl* bar = mvc::TrafficToolbarImpl::getInstance();
  ASSERT_TRUE(bar);
  // Reads the label anew at each call, since the countdown changes it. The checks compare just the
  // last three characters, a blank and two digits, so the wording before them does not matter.
  auto label = [&] { return Narrow(Text(bar->getButtonLabel(0))); };
  EXPECT_EQ(" 20", label().substr(label().size() - 3));
  for (int i = 0; i < 5; ++i) Tick(1000);
  EXPECT_EQ(" 15", label().substr(label().size() - 3));
  // 5 + 14 ticks make 19 seconds, the last moment without an answer; the single tick after the
  // loop reaches 20.
  for (int i = 0; i < 14; ++i) Tick(1000);
  EXPECT_EQ("", g_events) << "no answer before 20 s";
  Tick(1000);
  EXPECT_EQ("take better route;", g_events) << "the default answer at 20";
  for (int i = 0; i < 5; ++i) Tick(1000);
  EXPECT_EQ("take better route;", g_events) << "once";
  // The bar outlives its own default answer, so the key still reaches it and logs a second,
  // different answer. Key 1 is not taken and logs nothing.
  EXPECT_TRUE(bar->onHardwareButtonPressed(0));
  EXPECT_FALSE(bar->onHardwareButtonPressed(1));
  EXPECT_EQ("take better route;keep current route;", g_events) << "the back key keeps the route";
}

TEST_F(ScreensTest, ATrafficBarClosedWithoutAnAnswerNeverAnswers) {
  services.answer = 0;
  mvc::TrafficToolbarImpl::show();
  ASSERT_TRUE(mvc::TrafficToolbarImpl::getInstance());
  Tick(1000);
  mvc::TrafficToolbarImpl::answer(0);
  EXPECT_EQ("bar closed;", g_events);
  // With the tick before the close this makes 26 seconds, well past the 20 at which an open bar
  // would have answered.
  for (int i = 0; i < 25; ++i) Tick(1000);
  EXPECT_EQ("bar closed;", g_events) << "the closed bar's countdown answers nothing";
  // The closed bar's instance remains until its view reports the close, so it can still be called
  // here.
  mvc::TrafficToolbarImpl::getInstance()->notifyCloseView();
  Tick(2);
  EXPECT_FALSE(mvc::TrafficToolbarImpl::getInstance());
}

TEST_F(ScreensTest, TheUtilityMakesTheToolBarsControllerOnceAndDestroysItWithItself) {
  mvc::ToolbarsControllerImpl* c = CTQ7CommonUiUtil::Get()->GetToolbarsController();
  ASSERT_NE(nullptr, c);
  EXPECT_EQ(c, CTQ7CommonUiUtil::Get()->GetToolbarsController());
  EXPECT_EQ(c, mvc::ToolbarsControllerImpl::getInstance());
  // Leaves a state other than the initial one, so that the 0 read from the new controller below
  // proves it is not the old one. After the release, c must not be used.
  EXPECT_TRUE(c->setTopToolbar(2));
  tq7Api::ITQ7CommonUiUtil::Release();
  // A new controller after the utility went: nothing of the old one's state.
  mvc::ToolbarsControllerImpl* again = mvc::ToolbarsControllerImpl::getInstance();
  EXPECT_EQ(0, again->getTopToolbar());
}

TEST_F(ScreensTest, TheTopBarDecidesTheSecondary) {
  mvc::ToolbarsControllerImpl* c = mvc::ToolbarsControllerImpl::getInstance();
  EXPECT_TRUE(c->setTopToolbar(2));
  EXPECT_EQ("search bar navigation;", g_events);
  EXPECT_EQ(5, c->getSecondaryToolbar());
  mvc::ShortcutsToolbarImpl* shortcuts = mvc::ShortcutsToolbarImpl::getInstance();
  ASSERT_TRUE(shortcuts);
  EXPECT_EQ(3, shortcuts->getButtonsCount());
  EXPECT_EQ(3, shortcuts->kindOf(2)) << "index 2 is the menu without the view mode";
  g_events.clear();
  // Choosing the bar already on top succeeds without any event, while 5, the shortcuts bar, is
  // refused as a top bar.
  EXPECT_TRUE(c->setTopToolbar(2)) << "the current bar";
  EXPECT_FALSE(c->setTopToolbar(5));
  EXPECT_EQ("", g_events);
  EXPECT_TRUE(c->onHardwareButtonPressed(0)) << "the search bar's key";
  EXPECT_TRUE(c->setTopToolbar(3));
  // The key press above logged nothing. The overview comes before the shortcuts bar is closed, and
  // the string fixes that order.
  EXPECT_EQ("search bar hidden;bar came;bar closed;", g_events) << "search bar and shortcuts go, the overview comes";
  EXPECT_EQ(0, c->getSecondaryToolbar());
  mvc::RouteOverviewToolbarImpl* overview = mvc::RouteOverviewToolbarImpl::getInstance();
  ASSERT_TRUE(overview);
  EXPECT_TRUE(overview->buttonIsHighlighted(2));
  EXPECT_FALSE(overview->buttonIsHighlighted(0));
  g_events.clear();
  EXPECT_TRUE(c->onHardwareButtonPressed(0));
  EXPECT_FALSE(c->onHardwareButtonPressed(4));
  EXPECT_EQ("back;", g_events);
  EXPECT_TRUE(c->setTopToolbar(4));
  // The log was not cleared after the key press, so its "back;" still leads the events of the
  // change to bar 4.
  EXPECT_EQ("back;bar closed;bar went;bar came;", g_events);
  EXPECT_EQ(std::string("Unknown"), mvc::ToolbarsControllerImpl::typeName(6));
}

TEST_F(ScreensTest, TheShortcutsFollowTheViewMode) {
  mvc::ShortcutsToolbarImpl::show();
  mvc::ShortcutsToolbarImpl* bar = mvc::ShortcutsToolbarImpl::getInstance();
  ASSERT_TRUE(bar);
  // The bar was shown with three buttons; the change takes effect only when update asks the
  // services again. The menu then moves from index 2 to 3, and the view mode takes index 2.
  services.viewMode = true;
  mvc::ShortcutsToolbarImpl::update();
  EXPECT_EQ(1, factory.bars.back()->redraws) << "availability changed: every button";
  EXPECT_EQ(4, bar->getButtonsCount());
  EXPECT_EQ(2, bar->kindOf(2));
  EXPECT_EQ(3, bar->kindOf(3));
  g_events.clear();
  bar->didPushButton(3);
  EXPECT_EQ("screen 11;", g_events) << "the menu";
  bar->didPushButton(2);
  EXPECT_EQ("screen 11;view mode;button 2;", g_events) << "the view mode cycled, its button redrawn";
}

// Without the platform's services the menu and route-details buttons open
// their screens through the controller launcher.
TEST_F(ScreensTest, WithoutServicesTheBarsOpenTheirScreensThroughTheLauncher) {
  mvc::SetToolbarServices(nullptr);
  mvc::ControllerLauncher& launcher = mvc::ControllerLauncher::Instance();
  // The launcher is shared by the whole process, so its makers for screens 11 and 10 are kept and
  // put back after the taps.
  const mvc::ControllerLauncher::ScreenMaker menu = launcher.GetScreenMaker(11), details = launcher.GetScreenMaker(10);
  // Static so that the recording lambda can reach it without a capture; cleared because it keeps
  // its contents if the test is run again.
  static std::vector<int32> opened;
  opened.clear();
  const mvc::ControllerLauncher::ScreenMaker record = [](int32 screen) {
    opened.push_back(screen);
    return int32(1);
  };
  launcher.SetScreenMaker(11, record);
  launcher.SetScreenMaker(10, record);
  mvc::ShortcutsToolbarImpl::show();
  mvc::ShortcutsToolbarImpl* shortcuts = mvc::ShortcutsToolbarImpl::getInstance();
  ASSERT_TRUE(shortcuts);
  shortcuts->didPushButton(2);
  mvc::RouteOverviewToolbarImpl::show();
  mvc::RouteOverviewToolbarImpl* overview = mvc::RouteOverviewToolbarImpl::getInstance();
  ASSERT_TRUE(overview);
  // Of these two buttons just one opens a screen through the launcher, so 10 appears once in the
  // expected list.
  overview->didPushButton(1);
  overview->didPushButton(3);
  launcher.SetScreenMaker(11, menu);
  launcher.SetScreenMaker(10, details);
  EXPECT_EQ((std::vector<int32>{11, 10}), opened);
}

// A refresh of the tool bars (the shortcuts bar each frame, the tool-bars
// controller's refresh) asks the view-mode controller's heading check: in
// vehicle guidance a map turned by 4 degrees goes back to heading-up (camera
// mode 4); turned by 3 degrees it stays.
TEST_F(ScreensTest, ARefreshOfTheToolBarsChecksTheHeadingModeInVehicleGuidance) {
  wayline_test::ScriptedMapViewHost host;
  host.navigating = host.vehicle = true;
  host.mode = 1;
  host.rotation = 3;
  tq7CommonUi::TQ7MapController::SetHost(&host);
  mvc::ShortcutsToolbarImpl::show();
  ASSERT_TRUE(mvc::ShortcutsToolbarImpl::getInstance());
  mvc::ShortcutsToolbarImpl::update();
  EXPECT_EQ(1, host.mode);
  host.rotation = 4;
  mvc::ShortcutsToolbarImpl::update();
  EXPECT_EQ(4, host.mode);

  // The mode is reset and the shortcuts bar hidden, so the return to 4 comes from the controller's
  // own refresh.
  host.mode = 1;
  mvc::ShortcutsToolbarImpl::hide();
  mvc::ToolbarsControllerImpl::getInstance()->refresh();
  EXPECT_EQ(4, host.mode);
  // The host is a local of this test, so the map controller must let go of it before the test
  // returns.
  tq7CommonUi::TQ7MapController::SetHost(nullptr);
}

}  // namespace
