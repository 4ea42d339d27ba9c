// The online helper against the scripted loopback shop (HTTPS, a user
// signed in with the real login) through the real notifications service:
// the site's pages, notifications opened at once, at the next waypoint and
// at the destination (heard through the controller's navigation proxy),
// the site's command links, and the pages' closing by the user or the
// engine. The platform's view layer is a recorder.
#include <curl/curl.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>
#include <string>
#include <vector>

#include "Engine/Extras/ContentManager.h"
#include "Engine/Extras/WebLBSServices.h"
#include "Engine/JSR293/Landmarks/JSRLandmark.h"
#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiNetworkProvider.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiOnlineHelper.h"
#include "Engine/TQ7CommonUi/mvc/ControllerLauncher.h"
#include "Engine/TQ7CommonUi/mvc/Views.h"
#include "Engine/TQ7CommonUi/mvc/web/WebView.h"
#include "Platform/Internet/HTTPConnectionPool.h"
#include "Platform/Internet/HttpEngines/HttpEngine.h"
#include "Platform/Periphery/ApiString.h"
#include "Platform/Startup/PlatformMembers.h"
#include "Platform/System.h"
#include "Platform/TQ7Platform.h"
#include "platform_fixture.h"
#include "shop_fixtures.h"
#include "shop_tls.h"
#include "support/fake_clock.h"
#include "support/online_server.h"
#include "support/shop_servers.h"
#include "support/web_page_views.h"
#include "support/online_helper_host.h"
#include "support/recording_progress.h"

namespace {

using tq7CommonUi::CTQ7CommonUiOnlineHelper;
using tq7CommonUi::WebLBSNotificationWebView;
using wayline_test::OnlineServer;
using wayline_test::kShopSignedInReply;

std::string Narrow(const tq7Api::IString& s) {
  std::string out;
  for (int i = 0; i < s.GetLength(); ++i) out += char(s.GetBuffer()[i]);
  return out;
}

using Host = wayline_test::OnlineHelperScreens;

std::vector<std::string>* g_trace = nullptr;

using Views = wayline_test::WebPageViews;

int32 OpenScreen(int32 screen) {
  if (g_trace) g_trace->push_back("shop " + std::to_string(screen));
  return 0;
}

// A notification record: field 1 type, 2 address, 3 flags.
std::string Notification(int type, const std::string& url, int flags = 0) {
  std::string r("\x03\x08", 2);
  r += char(type);
  r += '\x12';
  r += char(url.size());
  r += url;
  if (flags) {
    r += '\x18';
    r += char(flags);
  }
  return r + "\x04";
}

class OnlineHelperTest : public wayline_test::ShopServersTest {
 protected:
  OnlineHelperTest() : ShopServersTest("WAYLINE-LBS-ID1", false) {}
  void SetUp() override {
    ShopServersTest::SetUp();
    if (!Started()) return;
    manager.reset(new CContentManager(&parameters, nullptr, pool.get()));
    serviceHost.manager = manager.get();
    serviceHost.shop = shop->Base("https");
    service.reset(new weblbs::Service(&serviceHost, pool.get()));
    push.reset(new weblbs::PushNotificationService(&serviceHost, pool.get()));
    provider.reset(new tq7CommonUi::CTQ7CommonUiNetworkProvider());
    Connect(tq7Api::ITQ7CommonUiNetworkProvider::eWifi);
    helper.reset(new CTQ7CommonUiOnlineHelper(&proxy, service.get(), push.get()));
    helper->SetHost(&host);
    mvc::SetViewFactory(&views);
    // The pages ask the screen controller's provider, the helper's.
    CNavInstructionsRenderer::GetInstance()->SetNetworkProvider(provider.get());
    g_trace = &views.trace;
    mvc::ControllerLauncher::Instance().SetScreenMaker(3, &OpenScreen);
    helper->SetNetworkProvider(provider.get());
    site = "http://127.0.0.1:" + std::to_string(shop->Port());
  }
  void TearDown() override {
    helper.reset();
    // The pages still shown are closed by the platform and go.
    for (auto& p : views.pages)
      if (!p->released) p->Closed();
    for (int i = 0; i < 3; ++i) TickAfter(1);
    for (auto& p : views.pages) EXPECT_TRUE(p->released) << "every page's model went";
    mvc::ControllerLauncher::Instance().SetScreenMaker(3, nullptr);
    g_trace = nullptr;
    if (CNavInstructionsRenderer::HasInstance()) CNavInstructionsRenderer::GetInstance()->Release(true);
    mvc::SetViewFactory(nullptr);
    push.reset();
    service.reset();
    manager.reset();
    provider.reset();
    ShopServersTest::TearDown();
  }
  void Connect(tq7Api::ITQ7CommonUiNetworkProvider::TConnectionMethod method) {
    provider->OnConnectionStatusChanged(method, tq7Api::INetworkListener::eNoProxy, nullptr, 0);
  }
  bool SignIn() {
    if (!shop->Script("/shop_login", "[" + OnlineServer::Reply(200, kShopSignedInReply) + "]")) return false;
    wayline_test::RecordingProgress l;
    tq7ApiImpl::TStringImpl account("a@b.c");
    if (manager->GetLoginService()->AsyncLogin(&account, &l, tq7Api::ILoginService::EAccountEmail, nullptr) != 0)
      return false;
    return TickUntilDone([&] { return !l.codes.empty(); }, 20000) && l.codes[0] == 0;
  }
  void ScriptNotifications(const std::string& body, int status = 200, const std::string& more = "") {
    ASSERT_TRUE(shop->Script("/shop_retrieve_notifications", "[" + OnlineServer::Reply(status, body, more) + "]"));
  }
  int Retrievals() {
    int n = 0;
    for (const wayline_test::ServerRequest& r : shop->Requests()) n += r.path == "/shop_retrieve_notifications";
    return n;
  }
  bool Idle() {
    return TickUntilDone([&] { return !helper->IsRetrieving(); }, 20000);
  }
  void Command(const std::string& link) {
    tq7ApiImpl::TStringImpl url(link.c_str());
    helper->HandleCommandUrl(&url);
    for (int i = 0; i < 3; ++i) TickAfter(1);
  }

  std::string site;
  wayline_test::ShopServiceHost serviceHost;
  std::unique_ptr<CContentManager> manager;
  std::unique_ptr<weblbs::Service> service;
  std::unique_ptr<weblbs::PushNotificationService> push;
  std::unique_ptr<tq7CommonUi::CTQ7CommonUiNetworkProvider> provider;
  tq7Api::ProxyNavigationListener proxy;
  Host host;
  Views views;
  std::unique_ptr<CTQ7CommonUiOnlineHelper> helper;
  wayline_test::QuietOnlineHelperObserver observer;
};

TEST_F(OnlineHelperTest, TheSitesPagesByDayAndByNight) {
  struct Case {
    int page;
    bool night;
    std::string path;
  } cases[] = {{0, false, ""},          {4, false, ""},
               {1, false, "/terms-for-online-sales/"}, {2, false, "/privacy-policy/"},
               {3, false, "/legal/"},   {3, true, "/legal/&style=dark"}};
  // The home page: the product's site, an "http://" address with a host.
  tq7ApiImpl::TStringImpl home;
  host.night = false;
  helper->OpenWebPage(0, &home);
  const std::string website = Narrow(home);
  ASSERT_EQ(0u, website.rfind("http://", 0)) << website;
  ASSERT_GT(website.size(), 7u);
  EXPECT_EQ(std::string::npos, website.find('/', 7)) << "the bare site address";
  for (const Case& c : cases) {
    host.night = c.night;
    tq7ApiImpl::TStringImpl url;
    helper->OpenWebPage(c.page, &url);
    EXPECT_EQ(website + c.path, Narrow(url)) << c.page;
  }
  // Other pages: empty, but the night form still appended.
  tq7ApiImpl::TStringImpl url("x");
  host.night = false;
  helper->OpenWebPage(7, &url);
  EXPECT_EQ("", Narrow(url));
  host.night = true;
  helper->OpenWebPage(7, &url);
  EXPECT_EQ("&style=dark", Narrow(url));
}

TEST_F(OnlineHelperTest, NotificationsOpenAtOnceAtTheNextWaypointAndAtTheDestinationOfAGuidedDrive) {
  ASSERT_TRUE(SignIn());
  const std::string a = site + "/now", b = site + "/waypoint", c = site + "/arrival";
  ScriptNotifications(Notification(2, b) + Notification(3, c) + Notification(1, a, 2));
  shop->Clear();
  helper->SetObserver(&observer);
  EXPECT_TRUE(helper->IsRetrieving());
  EXPECT_EQ(1, host.pushTokens);
  // A second activation while the request runs starts nothing more.
  helper->SetAccountActive(true);
  helper->SetAccountActive(true);
  ASSERT_TRUE(Idle());
  EXPECT_EQ(1, Retrievals());
  EXPECT_EQ(std::vector<std::string>{"open " + a + " client"}, views.trace);
  ASSERT_NE(nullptr, proxy.GetSecondaryListener());

  CJSRLandmark waypoint;
  proxy.WaypointReached(waypoint);
  ASSERT_EQ(2u, views.trace.size());
  EXPECT_EQ("open " + b, views.trace[1]);  // no client flag
  // A simulation reaching the destination opens nothing; guidance does.
  host.navigating = false;
  proxy.DestinationReached(waypoint);
  EXPECT_EQ(2u, views.trace.size());
  host.navigating = true;
  proxy.DestinationReached(waypoint);
  ASSERT_EQ(3u, views.trace.size());
  EXPECT_EQ("open " + c, views.trace[2]);

  // Logged out: nothing runs any more.
  helper->SetAccountActive(false);
  EXPECT_FALSE(helper->IsRetrieving());
}

TEST_F(OnlineHelperTest, ServerRepliesEndTheRequest) {
  ASSERT_TRUE(SignIn());
  struct Case {
    const char* what;
    std::string body;
    int status;
    std::string more;
    size_t pages;
  } cases[] = {
      {"empty list", "", 200, "", 0},
      {"conflict", "busy", 409, "", 0},
      {"unavailable", "down", 503, "", 0},
      {"dropped", Notification(1, site + "/x"), 200, "\"no_headers\": true", 0},
      {"one page", Notification(1, site + "/one"), 200, "", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    views.trace.clear();
    ScriptNotifications(c.body, c.status, c.more);
    helper->SetObserver(&observer);
    ASSERT_TRUE(helper->IsRetrieving());
    ASSERT_TRUE(Idle());
    EXPECT_EQ(c.pages, views.trace.size());
  }
}

TEST_F(OnlineHelperTest, WithoutAConnectionOrAnObserverNothingIsAsked) {
  ASSERT_TRUE(SignIn());
  shop->Clear();
  helper->SetObserver(nullptr);
  EXPECT_EQ(1, log->Count("~~~LBS connection activated"));
  EXPECT_FALSE(helper->IsRetrieving());
  Connect(tq7Api::ITQ7CommonUiNetworkProvider::eNone);
  helper->SetObserver(&observer);
  EXPECT_FALSE(helper->IsRetrieving());
  EXPECT_EQ(1, log->Count("~~~LBS connection activated"));
  for (int i = 0; i < 20; ++i) TickAfter(1);
  EXPECT_EQ(0, Retrievals());
}

TEST_F(OnlineHelperTest, TheSitesCommands) {
  const std::string page = site + "/Offers/Summer?Id=AbC";
  // 4: opens the page as sent (address and title keep their case); a
  // later 4 closes it first; 1 closes.
  Command("tq7://commands=4&openurl_url=" + page + "&openurl_title=Summer Offers");
  ASSERT_EQ(std::vector<std::string>{"open " + page + " client"}, views.trace);
  ASSERT_NE(nullptr, helper->GetCurrentView());
  EXPECT_EQ("Summer Offers", Narrow(helper->GetCurrentView()->GetTitle()));
  // 4 without an address: nothing opened, the page stays.
  Command("tq7://commands=4");
  EXPECT_EQ(1u, views.trace.size());
  EXPECT_NE(nullptr, helper->GetCurrentView());
  Command("tq7://commands=1");
  EXPECT_EQ("close " + page, views.trace.back());
  EXPECT_EQ(nullptr, helper->GetCurrentView());
  // 5: opened and closed at once.
  views.trace.clear();
  Command("tq7://commands=5&openurl_url=" + page);
  EXPECT_EQ((std::vector<std::string>{"open " + page + " client", "close " + page}), views.trace);
  // 8: back to the map, shop screen 3.
  views.trace.clear();
  Command("tq7://commands=8");
  EXPECT_EQ((std::vector<std::string>{"popToMap", "shop 3"}), views.trace);
  // Not web addresses, no commands, another scheme: nothing.
  views.trace.clear();
  for (const char* link : {"tq7://commands=4&openurl_url=file:///etc/passwd",
                           "tq7://commands=4&openurl_url=javascript:alert(1)", "tq7://openurl_url=http://x/",
                           "http://commands=4&openurl_url=http://x/"}) {
    Command(link);
  }
  EXPECT_TRUE(views.trace.empty());
  EXPECT_EQ(nullptr, helper->GetCurrentView());
}

TEST_F(OnlineHelperTest, TheUserClosingAPageTellsTheHelperOnceTheEngineClosingItDoesNot) {
  const std::string page = site + "/p";
  Command("tq7://commands=4&openurl_url=" + page);
  WebLBSNotificationWebView* view = helper->GetCurrentView();
  ASSERT_NE(nullptr, view);
  Views::Page* shown = views.Find(view);
  ASSERT_NE(nullptr, shown);
  // The user closes it: the helper forgets it, the model goes on the next
  // tick and lets its platform view go.
  shown->Closed();
  EXPECT_EQ(nullptr, helper->GetCurrentView());
  // A close command after the user closed it closes nothing.
  Command("tq7://commands=1");
  EXPECT_EQ(std::vector<std::string>{"open " + page + " client"}, views.trace);
  EXPECT_TRUE(shown->released);

  Command("tq7://commands=4&openurl_url=" + page);
  WebLBSNotificationWebView* second = helper->GetCurrentView();
  ASSERT_NE(nullptr, second);
  Views::Page* secondShown = views.Find(second);
  ASSERT_NE(nullptr, secondShown);
  Command("tq7://commands=1");
  EXPECT_TRUE(second->IsClosed());
  EXPECT_TRUE(secondShown->closeAsked);
  // Closed by the engine: the platform's report of that close tells the
  // helper nothing, and the page now open stays the helper's.
  Command("tq7://commands=4&openurl_url=" + page + "3");
  WebLBSNotificationWebView* third = helper->GetCurrentView();
  ASSERT_NE(nullptr, third);
  views.PlayCloses();
  for (int i = 0; i < 3; ++i) TickAfter(1);
  EXPECT_TRUE(secondShown->released);
  EXPECT_EQ(third, helper->GetCurrentView());
}

}  // namespace
