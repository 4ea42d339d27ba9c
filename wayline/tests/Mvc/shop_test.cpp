// The content shop's controller on the engine started through the common
// UI, against the scripted loopback shop (HTTPS, the suite's test authority)
// named by the services list: the automatic anonymous login once network
// and online service are up, the observers told of usability, the screens
// by id, the account operations with the host's stored accounts, the online
// catalogue and the account screens.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Engine/ApiImpl/CommonSettings.h"
#include "Engine/Extras/ContentManager.h"
#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/MapRes/ListInstalledMaps.h"
#include "Engine/Managers/SceneMgr.h"
#include "Engine/TQ7CommonUi/AsyncOp.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiNetworkProvider.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiOwnedServices.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiSettings.h"
#include "Engine/TQ7CommonUi/mvc/list/GenericControllerImpl.h"
#include "Engine/TQ7CommonUi/mvc/maps/model/ContentStoreModelItem.h"
#include "Engine/TQ7CommonUi/mvc/maps/model/MapsModelImpl.h"
#include "Engine/TQ7CommonUi/mvc/shop/AccountScreens.h"
#include "Engine/TQ7CommonUi/mvc/shop/OnlineCatalog.h"
#include "Engine/TQ7CommonUi/mvc/shop/ShopControllerImpl.h"
#include "Engine/TQ7CommonUi/mvc/settings/SettingsScreen.h"
#include "Engine/TQ7CommonUi/mvc/ControllerLauncher.h"
#include "Platform/Internet/DownloadManager.h"
#include "Platform/Internet/HttpEngines/HttpEngine.h"
#include "Platform/TQ7Platform.h"
#include "../Extras/shop_fixtures.h"
#include "../Extras/shop_tls.h"
#include "support/ui_views.h"
#include "support/common_ui_host.h"
#include "support/host_ui_listener.h"
#include "support/monaco_region.h"
#include "support/online_server.h"
#include "support/services_list_reply.h"
#include "support/shop_servers.h"
#include "support/list_rows.h"
#include "support/maps_manager_observer_recorder.h"
#include "support/shop_observer_recorder.h"

namespace {

using tq7ApiImpl::TStringImpl;
using wayline_test::OnlineServer;
using wayline_test::UiText;

std::string Narrow(const tq7Api::IString& s) { return UiText(&s); }

// A signed-in reply without hints.
const std::string kPlainSignIn = shop_test::Record("result: 0 session: \"S1\"", "Login");

using Observer = wayline_test::ShopObserverRecorder;

class ShopTest : public wayline_test::TlsSuiteTest<wayline_test::CommonUiHost> {
 protected:
  void SetUp() override {
    CommonUiHost::SetUp();
    if (HasFatalFailure()) return;
    if (!shop_test::HaveProtoc()) GTEST_SKIP() << "protoc is not installed";
    WriteUiStrings({{166, u"Not an address"}, {178, u"OK"}, {603, u"E-mail"}, {622, u"Addresses differ"}, {623, u"Verify"}, {624, u"Confirm %s %s %d"},
                    {625, u"Resend"}, {626, u"Change"}, {641, u"Sign in from settings?"},
                    {642, u"Sign in for lists?"}, {652, u"Free"}, {666, u"Shop"}, {696, u"Created %s"},
                    {809, u"Confirm mail of %s"}, {812, u"Sent to %s"}, {814, u"%s taken, %s kept"}});
    // The top-level controller exists before the start hooks it up.
    top = CNavInstructionsRenderer::GetInstance();
    ASSERT_EQ(0, StartCommonUi());
    ASSERT_NE(nullptr, top);
    top->SetUiListener(&host);
    owned = tq7CommonUi::CTQ7CommonUiOwnedServices::Of(top);
    ASSERT_NE(nullptr, owned);
    ASSERT_NE(nullptr, owned->GetNetworkProvider());

    HttpEngine::SetCertificateAuthorities((certDir + "/cert.pem").c_str());
    shop.reset(new OnlineServer({"--cert", certDir + "/cert.pem", "--key", certDir + "/key.pem"}));
    content.reset(new OnlineServer());
    ASSERT_NE(0, shop->Port());
    ASSERT_NE(0, content->Port());
    const std::string shopHttp = "http://127.0.0.1:" + std::to_string(shop->Port());
    const std::string list = wayline_test::Record(4, shopHttp) + wayline_test::Record(8, content->Base());
    ASSERT_TRUE(content->Script("/services_list", "[" + OnlineServer::Reply(200, list) + "]"));
    CCommonSettingsImpl& settings = Engine()->GetCommonSettings();
    settings.SetServicesDirectory(content->Base().c_str());
    tq7Platform::GetDownloadManager()->SetNetworkMode(tq7PDownloadManager::kModeUnrestricted);
    // As the host's bridge does with its provider: the engine's network
    // provider from now on, reporting Wi-Fi.
    ASSERT_TRUE(owned->GetNetworkProvider()->Initialize());
    NetworkUp();
    settings.SetAllowConnection(true);
    ASSERT_TRUE(TickFor([&] { return settings.GetServicesList().IsLoaded(); }));
    ui.reset(new wayline_test::ListScreensScope());
    mvc::SetViewFactory(&dialogs);
  }
  void TearDown() override {
    dialogs.DestroyOpenDialogs();
    ShopController::releaseInstance();
    if (top) top->SetUiListener(nullptr);
    ui.reset();
    mvc::SetViewFactory(nullptr);
    shop.reset();
    content.reset();
    HttpEngine::SetCertificateAuthorities(nullptr);
    CommonUiHost::TearDown();
  }

  ShopControllerImpl* Shop() { return static_cast<ShopControllerImpl*>(ShopController::getInstance()); }
  void NetworkUp() {
    owned->GetNetworkProvider()->OnConnectionStatusChanged(tq7Api::ITQ7CommonUiNetworkProvider::eWifi,
                                                           tq7Api::INetworkListener::eNoProxy, nullptr, 0);
  }
  // The requests of a path the shop received.
  std::vector<wayline_test::ServerRequest> Requests(const std::string& path) {
    std::vector<wayline_test::ServerRequest> out;
    for (const auto& r : shop->Requests())
      if (r.path == path) out.push_back(r);
    return out;
  }
  // Timer ticks for a while (what should not happen has had its chance).
  void Settle() {
    for (int i = 0; i < 100; ++i) timer.Tick(5);
  }
  void ReplyLogin(const std::string& body) {
    ASSERT_TRUE(shop->Script("/shop_login", "[" + OnlineServer::Reply(200, body) + "]"));
  }
  // A login's end tells the host whether the shop is usable: the count of
  // logins ended.
  size_t LoginsEnded() const { return host.shopStatus.size(); }
  // An operation the user started shows the busy indicator until it ends.
  bool Idle() const { return !dialogs.busy; }
  // The account the shop stores for the host: "current <type> <name> <id>".
  std::string StoredAccount(ShopControllerImpl* s) {
    s->saveLoginToWallet(s->currentName());
    return host.writes.empty() ? std::string() : host.writes.back();
  }
  // Signed in through the automatic login.
  void Usable(ShopControllerImpl* s) {
    ReplyLogin(wayline_test::kShopSignedInReply);
    top->OnOnlineState(true);
    ASSERT_TRUE(TickFor([&] { return s->isConnected(); }));
  }

  CNavInstructionsRenderer* top = nullptr;
  tq7CommonUi::CTQ7CommonUiOwnedServices* owned = nullptr;
  wayline_test::HostUiListener host;
  std::unique_ptr<OnlineServer> shop, content;
  std::unique_ptr<wayline_test::ListScreensScope> ui;
  wayline_test::RecordingViewFactory dialogs;
};

TEST_F(ShopTest, NetworkThenOnlineLogsInOnceAnonymouslyAndSilentlyAndTellsEachObserverOnce) {
  ShopControllerImpl* s = Shop();
  ASSERT_NE(nullptr, s);
  EXPECT_EQ(s, ShopController::getInstance());
  Observer a, b;
  s->addObserver(&a);
  s->addObserver(&a);
  s->addObserver(&b);
  ReplyLogin(kPlainSignIn);
  EXPECT_TRUE(s->isNetworkUp());
  EXPECT_TRUE(Requests("/shop_login").empty()) << "not online yet";
  top->OnOnlineState(true);
  ASSERT_TRUE(TickFor([&] { return s->isConnected(); }));
  top->OnOnlineState(true);
  NetworkUp();
  Settle();
  const auto logins = Requests("/shop_login");
  ASSERT_EQ(1u, logins.size());
  EXPECT_EQ(std::string::npos, logins[0].body.find('@')) << "no account";
  EXPECT_EQ(1, a.connected);
  EXPECT_EQ(1, b.connected);
  EXPECT_EQ(std::vector<bool>{true}, host.shopStatus);
  EXPECT_TRUE(host.writes.empty()) << "a silent login stores nothing";
  EXPECT_TRUE(dialogs.messages.empty());
  EXPECT_TRUE(s->IsLoggedIn());
  EXPECT_FALSE(s->hasAccount());
  EXPECT_GT(log().Count("[SHOP] AsyncLogin - Account: null, Account Type: -1"), 0);
  s->removeObserver(&a);
  s->removeObserver(&b);
}


// A list is not almost empty while the shop is connected: deleting down to
// one row appends no placeholder chapter then.
TEST_F(ShopTest, AListKeepsItsChaptersWhileTheShopIsConnected) {
  ShopControllerImpl* s = Shop();
  ASSERT_NE(nullptr, s);
  GenericModelImpl* m = new wayline_test::ActionRowsModel(nullptr, false);
  m->addChapter(u"Places", -1);
  for (const char* text : {"One", "Two", "Three"}) m->addItem(0, new wayline_test::ActionRow(text), -1);
  ASSERT_TRUE(m->deleteItem(0, 0));
  EXPECT_FALSE(m->isAlmostEmpty()) << "two rows";
  Usable(s);
  ASSERT_TRUE(m->deleteItem(0, 0));
  EXPECT_EQ(1, m->getChaptersCount()) << "no placeholder chapter";
  EXPECT_EQ(-1, m->getPlaceholderChapter());
  EXPECT_FALSE(m->isAlmostEmpty());
  s->signOut();
  EXPECT_FALSE(s->isConnected());
  EXPECT_TRUE(m->isAlmostEmpty()) << "one row, the shop gone";
  m->release();
}

// An observer that leaves while told of the disconnection no longer makes
// the next one miss it; a second failure tells nobody.
TEST_F(ShopTest, FailureNoticesTellEveryObserverOnceEvenWhenOneLeaves) {
  ShopControllerImpl* s = Shop();
  ASSERT_NE(nullptr, s);
  Usable(s);
  Observer leaving, staying;
  leaving.leaveOnDisconnect = true;
  s->addObserver(&leaving);
  s->addObserver(&staying);
  s->OnNetworkFailed(-23);
  s->OnNetworkFailed(-23);
  EXPECT_FALSE(s->isConnected());
  EXPECT_EQ(1, leaving.disconnected);
  EXPECT_EQ(1, staying.disconnected);
  // The content notice drops the observers that answer false.
  staying.stay = false;
  EXPECT_TRUE(s->onShopContentChanged());
  EXPECT_TRUE(s->onShopContentChanged());
  EXPECT_EQ(1, staying.changed);
}

TEST_F(ShopTest, AccountTypesMapToTheLoginServiceTypes) {
  const std::pair<int32, int32> table[] = {{-1, 0}, {0, 2}, {1, 3}, {2, 4}, {3, 1}, {4, -1}, {-2, -1}};
  for (const auto& t : table) EXPECT_EQ(t.second, ShopControllerImpl::AccountTypeOf(t.first)) << t.first;
}

TEST_F(ShopTest, LogTextsMaskAddressesAndFormatsTakeOnlyTheirTexts) {
  const std::pair<const char*, const char*> masks[] = {
      {"", "null"}, {"alice@b.c", "a***@b.c"}, {"1234567890", "(given)"}, {"@x.y", "(given)"}};
  for (const auto& m : masks) EXPECT_STREQ(m.second, ShopControllerImpl::Masked(TStringImpl(m.first)).GetString());
  // UI string 624 reads "Confirm %s %s %d": the second placeholder has no
  // text and stays empty, "%d" is not a conversion.
  const TStringImpl who("a@b.c");
  EXPECT_EQ(u"Confirm a@b.c  %d", std::u16string(ShopControllerImpl::FormatText(624, &who).GetString()));
  const TStringImpl other("x@y.z");
  EXPECT_EQ(u"a@b.c taken, x@y.z kept", std::u16string(ShopControllerImpl::FormatText(814, &who, &other).GetString()));
}

TEST_F(ShopTest, AStoredNameWithoutTypeBecomesAnEmailAccount) {
  ShopControllerImpl* s = Shop();
  ASSERT_NE(nullptr, s);
  host.current = {-1, "a@b.c", ""};
  TStringImpl name;
  EXPECT_EQ(3, s->readLoginFromWallet(name));
  EXPECT_EQ("a@b.c", Narrow(name));
  EXPECT_EQ((std::vector<std::string>{"current 3 a@b.c ", "type 3 a@b.c "}), host.writes);
  s->saveLoginToWallet(name);
  EXPECT_EQ("current 3 a@b.c ", host.writes.back()) << "the shop's own account is of type 3 too";
}

// The capability: the host's sign-in with an address over the real login;
// the hint "NOT_CONFIRMED" opens the verify dialog and the account of type 3
// reaches the host.
TEST_F(ShopTest, SigningInWithAnAddressStoresItAndAsksToVerifyIt) {
  ShopControllerImpl* s = Shop();
  ASSERT_NE(nullptr, s);
  // status 1: NOT_CONFIRMED with a session
  ReplyLogin(shop_test::Record("result: 0 status: 1 session: \"S2\"", "Login"));
  s->signInWith(TStringImpl("a@b.c"), TStringImpl(), 3);
  EXPECT_TRUE(dialogs.busy);
  ASSERT_TRUE(TickFor([&] { return LoginsEnded() == 1; }));
  const auto logins = Requests("/shop_login");
  ASSERT_EQ(1u, logins.size());
  EXPECT_NE(std::string::npos, logins[0].body.find("a@b.c"));
  EXPECT_TRUE(Idle());
  EXPECT_EQ(3, host.current.type);
  EXPECT_EQ("a@b.c", host.current.name);
  EXPECT_EQ("a@b.c", host.byType[3].name);
  ASSERT_EQ(1u, dialogs.titles.size());
  EXPECT_EQ("Verify", dialogs.titles[0]);
  EXPECT_EQ("Confirm a@b.c  %d", dialogs.messages[0]);
  EXPECT_TRUE(s->hasAccount());
  // The shop's log lines name the address masked only.
  EXPECT_GT(log().Count("[SHOP] AsyncLogin - Account: a***@b.c, Account Type: 3"), 0);
  for (const auto& line : log().lines) {
    if (line.second.find("SHOP") != std::string::npos || line.second.find("ShopControllerImpl") != std::string::npos) {
      EXPECT_EQ(std::string::npos, line.second.find("a@b.c")) << line.second;
    }
  }
}

// The hints of a finished login, in their order: the stored e-mail account
// signs in again (the previous account an e-mail account too), each reply
// status with its hints.
TEST_F(ShopTest, TheHintsOfALoginShowTheirDialogsInOrder) {
  ShopControllerImpl* s = Shop();
  ASSERT_NE(nullptr, s);
  struct Case {
    const char* status;
    std::vector<std::string> messages;
  };
  const Case cases[] = {
      {"status: 0", {}},
      {"status: 1", {"Confirm a@b.c  %d"}},
      {"status: 4", {"Confirm mail of a@b.c"}},
      {"status: 5", {"Confirm a@b.c  %d", "Confirm mail of a@b.c"}},
      {"status: 8", {"Created a@b.c"}},
      {"status: 9", {"Confirm a@b.c  %d", "Created a@b.c"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    ReplyLogin(shop_test::Record(std::string("result: 0 session: \"S1\" ") + c.status, "Login"));
    host.current = {3, "a@b.c", ""};
    dialogs.messages.clear();
    const size_t ended = LoginsEnded();
    EXPECT_FALSE(s->ensureLoggedIn()) << "a login started";
    EXPECT_TRUE(dialogs.busy);
    ASSERT_TRUE(TickFor([&] { return LoginsEnded() == ended + 1; }));
    EXPECT_EQ(c.messages, dialogs.messages);
    EXPECT_EQ("a@b.c", host.byType[3].name);
    dialogs.DestroyOpenDialogs();
    s->logout();
    EXPECT_EQ("", host.current.name);
  }
  // Logout leaves the shop's signed-in flag: going online then makes the
  // shop usable at once and starts no automatic login.
  const size_t asked = Requests("/shop_login").size();
  ASSERT_EQ(std::size(cases), asked);
  Observer o;
  s->addObserver(&o);
  top->OnOnlineState(true);
  EXPECT_EQ(1, o.connected);
  for (int i = 0; i < 100; ++i) {
    timer.Tick(5);
    usleep(2000);
  }
  EXPECT_EQ(asked, Requests("/shop_login").size());
  s->removeObserver(&o);
}

// Sign out forgets every account and logs in again anonymously.
TEST_F(ShopTest, SignOutBlanksTheAccountsAndLogsInAnonymously) {
  ShopControllerImpl* s = Shop();
  ASSERT_NE(nullptr, s);
  Usable(s);
  Observer o;
  s->addObserver(&o);
  host.byType[0] = {0, "friend", "id0"};
  host.byType[3] = {3, "a@b.c", ""};
  host.writes.clear();
  s->signOut();
  EXPECT_FALSE(s->isConnected());
  EXPECT_EQ(1, o.disconnected);
  for (int32 t = 0; t <= 3; ++t) EXPECT_EQ("", host.byType[t].name) << t;
  ASSERT_TRUE(TickFor([&] { return s->isConnected(); })) << "the anonymous login";
  const auto logins = Requests("/shop_login");
  ASSERT_EQ(2u, logins.size());
  EXPECT_EQ(std::string::npos, logins[1].body.find('@'));
  EXPECT_EQ(1, o.connected);
  s->removeObserver(&o);
}

// The forms' checks of their addresses: equal up to case and valid, or
// UI string 622 (create) and 166 (sign in); a valid one starts the sign-in.
TEST_F(ShopTest, TheAccountFormsCheckTheirAddresses) {
  ShopControllerImpl* s = Shop();
  ASSERT_NE(nullptr, s);
  ReplyLogin(kPlainSignIn);
  ASSERT_TRUE(shop->Script("/shop_change_email", "[" + OnlineServer::Reply(200, kPlainSignIn) + "]"));
  auto settled = [&] { return Idle(); };
  struct Case {
    const char* first;
    const char* second;
    bool valid;
  };
  const Case create[] = {{"a@b.c", "A@B.C", true}, {"a@b.c", "x@b.c", false}, {"a@b", "a@b", false}, {"", "", false}};
  for (const Case& c : create) {
    SCOPED_TRACE(std::string(c.first) + " / " + c.second);
    dialogs.messages.clear();
    CreateAccountViewController* f = CreateAccountViewController::open(false);
    ASSERT_NE(nullptr, f);
    f->form().setValue(0, 0, mvc::CValue(TStringImpl(c.first).GetBuffer()));
    f->form().setValue(0, 1, mvc::CValue(TStringImpl(c.second).GetBuffer()));
    f->notifyButtonPressed(0);
    EXPECT_EQ(c.valid, f->submitted());
    ASSERT_TRUE(TickFor(settled));
    EXPECT_EQ(c.valid ? std::vector<std::string>{} : std::vector<std::string>{"Addresses differ"}, dialogs.messages);
    if (c.valid) {
      EXPECT_EQ("a@b.c", Narrow(s->currentName()));
    }
    f->notifyCloseView();
    Settle();
  }
  const Case signIn[] = {{"x@y.z", "", true}, {"not an address", "", false}};
  for (const Case& c : signIn) {
    SCOPED_TRACE(c.first);
    dialogs.messages.clear();
    SignInViewController* f = SignInViewController::open();
    ASSERT_NE(nullptr, f);
    f->form().setValue(0, 0, mvc::CValue(TStringImpl(c.first).GetBuffer()));
    f->notifyButtonPressed(0);
    EXPECT_EQ(c.valid, f->submitted());
    ASSERT_TRUE(TickFor(settled));
    EXPECT_EQ(c.valid ? std::vector<std::string>{} : std::vector<std::string>{"Not an address"}, dialogs.messages);
    if (c.valid) {
      EXPECT_EQ("x@y.z", Narrow(s->currentName()));
    }
    f->notifyCloseView();
    Settle();
  }
}

// A social network's confirmation names the account by its second text,
// else its first, else its third.
TEST_F(ShopTest, AConfirmedSocialAccountTakesTheFirstNameGiven) {
  ShopControllerImpl* s = Shop();
  ASSERT_NE(nullptr, s);
  const char* const table[][4] = {
      {"first", "second", "third", "second"}, {"first", "", "third", "first"}, {"", "", "third", "third"}};
  for (const auto& row : table) {
    SCOPED_TRACE(row[3]);
    host.writes.clear();
    AccountsProvidersController::onAccountConfirmed(true, 1, TStringImpl(row[0]), TStringImpl(row[1]), TStringImpl(row[2]));
    ASSERT_FALSE(host.writes.empty());
    EXPECT_EQ(std::string("type 1 ") + row[3] + " third", host.writes.front());
    EXPECT_EQ(row[3], Narrow(s->currentName()));
    ASSERT_TRUE(TickFor([&] { return Idle(); }));
  }
}

TEST_F(ShopTest, ALoginWhileAChangeRunsIsRefused) {
  ShopControllerImpl* s = Shop();
  ASSERT_NE(nullptr, s);
  Usable(s);
  ASSERT_TRUE(shop->Script("/shop_change_email", "[" + OnlineServer::Reply(200, wayline_test::kShopSignedInReply) + "]"));
  s->didTapChangeEmail(TStringImpl("new@b.c"));
  ASSERT_TRUE(dialogs.busy);
  s->login(TStringImpl("other@b.c"), 3, false);
  EXPECT_EQ("new@b.c", Narrow(s->currentName())) << "refused";
  ASSERT_TRUE(TickFor([&] { return Idle(); }));
  EXPECT_EQ(1u, Requests("/shop_login").size());
  EXPECT_EQ(1u, Requests("/shop_change_email").size());
}

// A failed change names both addresses (code -28 from an e-mail account),
// restores the previous account and then forgets it.
TEST_F(ShopTest, AFailedEmailChangeRestoresThePreviousAccount) {
  ShopControllerImpl* s = Shop();
  ASSERT_NE(nullptr, s);
  ReplyLogin(wayline_test::kShopSignedInReply);
  s->signInWith(TStringImpl("old@b.c"), TStringImpl(), 3);
  ASSERT_TRUE(TickFor([&] { return LoginsEnded() == 1; }));
  // status 1 without a result: -28
  ASSERT_TRUE(shop->Script("/shop_change_email",
                           "[" + OnlineServer::Reply(200, shop_test::Record("status: 1", "Login")) + "]"));
  s->didTapChangeEmail(TStringImpl("new@b.c"));
  EXPECT_EQ("new@b.c", Narrow(s->currentName()));
  ASSERT_TRUE(dialogs.busy);
  ASSERT_TRUE(TickFor([&] { return Idle(); }));
  EXPECT_EQ("old@b.c", Narrow(s->currentName()));
  EXPECT_EQ("current 3 old@b.c ", StoredAccount(s));
  ASSERT_FALSE(dialogs.messages.empty());
  EXPECT_EQ("old@b.c taken, new@b.c kept", dialogs.messages.back());
}

TEST_F(ShopTest, RequestingTheCatalogueWhileALoginRunsShowsTheBusyIndicatorOnly) {
  ShopControllerImpl* s = Shop();
  ASSERT_NE(nullptr, s);
  ReplyLogin(wayline_test::kShopSignedInReply);
  top->OnOnlineState(true);
  EXPECT_TRUE(LoginsEnded() == 0 && Idle()) << "the automatic login runs, silent";
  s->requestView(ShopController::kCatalogue);
  EXPECT_TRUE(dialogs.busy);
  wayline_test::RecordingListView* catalogue = dialogs.Last();
  ASSERT_NE(nullptr, catalogue);
  ASSERT_NE(nullptr, catalogue->delegate);
  ASSERT_TRUE(TickFor([&] { return s->isConnected(); }));
  EXPECT_EQ(1u, Requests("/shop_login").size());
  static_cast<GenericControllerImpl*>(catalogue->delegate)->destroyNow();
}

// The catalogue: offline it stays empty and the view hears once; once the
// shop is usable its entries fill one chapter with their prices.
TEST_F(ShopTest, TheOnlineCatalogueFillsOneChapterWhenTheShopIsUsable) {
  ShopControllerImpl* s = Shop();
  ASSERT_NE(nullptr, s);
  s->requestView(ShopController::kCatalogue);
  wayline_test::RecordingListView* v = dialogs.Last();
  ASSERT_NE(nullptr, v);
  auto* c = dynamic_cast<OnlineCatalogViewController*>(v->delegate);
  ASSERT_NE(nullptr, c);
  EXPECT_EQ(std::vector<std::string>{"all"}, v->notices) << "refused without a login (-33)";
  EXPECT_EQ(0, c->getChaptersCount());
  const std::string catalogue =
      shop_test::Record(shop_test::MonacoText()) +
      shop_test::Record("type: 3 id: 13 name: \"Andorra\" file_name: \"Andorra.cmap\" price { amount: 0.0004 text: \"EUR\" }");
  ASSERT_TRUE(shop->Script("/shop_list_catalog", "[" + OnlineServer::Reply(200, catalogue) + "]"));
  v->notices.clear();
  Usable(s);
  ASSERT_TRUE(TickFor([&] { return c->getChaptersCount() == 1; }));
  EXPECT_EQ("Shop", UiText(c->getTitle()));
  ASSERT_EQ(2, c->getItemsCount(0));
  // Prices as the rows' status texts: 0.0004 reads free.
  std::vector<std::string> rows;
  for (int32 i = 0; i < 2; ++i) rows.push_back(UiText(c->getSimpleText(0, i)) + " " + UiText(c->getSimpleStatusText(0, i)));
  std::sort(rows.begin(), rows.end());
  EXPECT_EQ((std::vector<std::string>{"Andorra Free", "Monaco 4.99 EUR"}), rows);
  EXPECT_EQ(1u, Requests("/shop_list_catalog").size());
  // A second request while one runs starts none.
  auto* model = static_cast<OnlineCatalogModel*>(c->getModel());
  v->notices.clear();
  model->refresh();
  model->refresh();
  ASSERT_TRUE(TickFor([&] { return !v->notices.empty(); }));
  Settle();
  EXPECT_EQ(std::vector<std::string>{"all"}, v->notices) << "one answer (the shop's cached listing)";
  EXPECT_EQ(2, c->getItemsCount(0));
  // Closing while a request runs cancels it; its late end reaches no model.
  v->notices.clear();
  model->refresh();
  c->destroyNow();
  Settle();
  EXPECT_TRUE(v->notices.empty());
  EXPECT_TRUE(Idle());
}

TEST_F(ShopTest, TheProvidersScreenOpensOnceAndOnlyWithAConnection) {
  ShopControllerImpl* s = Shop();
  ASSERT_NE(nullptr, s);
  owned->GetNetworkProvider()->OnConnectionStatusChanged(tq7Api::ITQ7CommonUiNetworkProvider::eNone,
                                                         tq7Api::INetworkListener::eNoProxy, nullptr, 0);
  EXPECT_FALSE(s->showAccountProviders());
  ASSERT_EQ(1u, dialogs.messages.size()) << "the error text of -24";
  NetworkUp();
  EXPECT_TRUE(s->showAccountProviders());
  AccountsProvidersController* p = AccountsProvidersController::openScreen();
  ASSERT_NE(nullptr, p);
  EXPECT_TRUE(s->showAccountProviders());
  EXPECT_EQ(p, AccountsProvidersController::openScreen());
  EXPECT_EQ(4, p->getItemsCount(0));
  p->destroyNow();
  // Each row's second text is the host's stored user name of its provider,
  // asked in the rows' order: e-mail (3), then the social networks 0, 1, 2.
  for (int32 t = 0; t <= 3; ++t) host.byType[t] = {t, "user" + std::to_string(t), "id" + std::to_string(t)};
  EXPECT_TRUE(s->showAccountProviders());
  p = AccountsProvidersController::openScreen();
  ASSERT_NE(nullptr, p);
  std::vector<std::string> names;
  for (int32 i = 0; i < p->getItemsCount(0); ++i) names.push_back(Narrow(*p->getDetailedText(0, i)));
  EXPECT_EQ((std::vector<std::string>{"user3", "user0", "user1", "user2"}), names);
  p->destroyNow();
  top->SetUiListener(nullptr);
  EXPECT_TRUE(GetUserAccountNameString(3).IsEmpty()) << "no UI listener";
  top->SetUiListener(&host);
  EXPECT_EQ(nullptr, AccountsProvidersController::openScreen());
}

TEST_F(ShopTest, TheEmailAccountsListHasOneRowPerAddressAndTheOtherRow) {
  host.emails = {"a@b.c", "A@B.C", "x@y.z"};
  AccountsListViewController* c = AccountsListViewController::show(false);
  ASSERT_NE(nullptr, c);
  ASSERT_EQ(3, c->getItemsCount(0));
  EXPECT_EQ("a@b.c", UiText(c->getSimpleText(0, 0)));
  EXPECT_EQ("x@y.z", UiText(c->getSimpleText(0, 1)));
  EXPECT_EQ("text 633", UiText(c->getSimpleText(0, 2)));
  EXPECT_FALSE(c->hasContentImage(0)) << "texts only";
  c->destroyNow();
}

// The maps screen: "Maps" holds the Europe folder and Andorra (free),
// Europe holds Monaco (4.99 EUR); the walk opens the folder and ends with
// both maps in their letter's chapter.
// The controller's maps manager opens the shop's maps catalogue (the network
// question goes to the controller's host, the listing to the shop) and
// installs Monaco from the content server.
TEST_F(ShopTest, TheControllersMapsCatalogueAsksTheHostAndListsTheShopsMaps) {
  ShopControllerImpl* s = Shop();
  ASSERT_NE(nullptr, s);
  Usable(s);
  std::string record = shop_test::MonacoText();
  record.replace(record.find("size: 5000"), 10, "size: " + std::to_string(wayline_test::MonacoRegion().size()));
  ASSERT_TRUE(shop->Script("/shop_list_items_catalog", "[" + OnlineServer::Reply(200, "") + "]"));
  ASSERT_TRUE(shop->Script("/shop_list_catalog",
                           "[" + OnlineServer::Reply(200, shop_test::Record("type: 0 id: 2 name: \"Europe\" "
                                                                            "catalogue_id: \"Europe\" sort_number: 1") +
                                                              shop_test::Record(record)) +
                               "]"));
  wayline_test::MapsManagerObserverRecorder opened;
  tq7CommonUi::CTQ7CommonUiMapsManager* maps = owned->GetMapsManager();
  ASSERT_NE(nullptr, maps);
  maps->SetObserver(&opened);
  tq7Api::IMapsCatalog* root = maps->OpenMapsCatalog();
  ASSERT_NE(nullptr, root);
  root->Open();
  ASSERT_TRUE(TickFor([&] { return !host.networkQuestions.empty(); }));
  ASSERT_EQ(1u, host.networkQuestions.size());
  host.networkQuestions[0]->OnConfirmation(1);
  ASSERT_TRUE(TickFor([&] { return !opened.results.empty(); }));
  EXPECT_EQ(std::vector<int32_t>{0}, opened.results);
  EXPECT_EQ(root, opened.catalogue);
  EXPECT_EQ(1, root->GetSubcatalogsCount());
  ASSERT_EQ(1, root->GetItemsCount());
  EXPECT_EQ("Monaco", std::string(tq7PAString(root->GetItem(0)->GetName()).GetString()));

  // Downloaded from the content server and installed: the engine's installed
  // maps reload, the controller hears it and passes it to the maps manager's
  // observer and the search.
  CInstalledMapsList* installed = Engine()->GetSceneMgr()->GetInstalledMaps();
  ASSERT_EQ(-1, installed->FindMapIndex(12));
  ASSERT_TRUE(content->Script("/tq7_content", "[" + OnlineServer::Reply(200, wayline_test::MonacoRegion()) + "]"));
  // (the search logs each map-list refresh it takes)
  const int refreshes = log().Count("~~~. CTQ7CommonUiSearch::MapListChanged");
  ASSERT_TRUE(root->StartItemDownload(0));
  EXPECT_EQ(owned->GetOnlineHelper(), maps->GetOnlineHelper());
  EXPECT_EQ(0, log().Count("Assertion failed: pOnlineHelper")) << "the controller's online helper exists";
  ASSERT_TRUE(TickFor([&] { return installed->FindMapIndex(12) >= 0 && opened.available > 0; }));
  EXPECT_TRUE(root->GetItem(0)->IsInstalled());
  EXPECT_GT(log().Count("~~~. CTQ7CommonUiSearch::MapListChanged"), refreshes);
  bool local = false;
  for (int32 i = 0; i < maps->GetLocalMapsCount(); ++i)
    local = local || int64_t(maps->GetLocalMap(i)->GetId()) == (int64_t(3) << 32 | 12);
  EXPECT_TRUE(local) << "Monaco is one of the local maps";
  // The download's last step (the map's activation) ends on its tick.
  EXPECT_TRUE(TickFor([&] { return AsyncOpGroup::LiveGroups() == 0; }));
  maps->SetObserver(nullptr);
  maps->CloseMapsCatalog();
}

// The host's push token reaches the shop through the engine's push service
// once the account is signed in; the accepted token is kept, so the same
// token again (or the online helper's re-registration) asks nothing more,
// and a new one is registered.
TEST_F(ShopTest, TheControllersPushTokenIsRegisteredWithTheShopAndKeptOnceAccepted) {
  ShopControllerImpl* s = Shop();
  ASSERT_NE(nullptr, s);
  Usable(s);
  ASSERT_NE(nullptr, top->GetServices().engineServices) << "the controller reaches the running engine";
  const std::string accepted = OnlineServer::Reply(200, std::string("\x03\x08\x00\x04", 4));
  ASSERT_TRUE(shop->Script("/shop_add_push_notification", "[" + accepted + "," + accepted + "]"));
  CTQ7CommonUiSettings* stored = top->GetSettings();
  ASSERT_NE(nullptr, stored);
  top->SetPushNotificationToken(tq7PWString(u"tokenA"));
  ASSERT_TRUE(TickFor([&] { return stored->GetText(CTQ7CommonUiSettings::EUCSPushNotificationId) == "tokenA"; }));
  auto sent = Requests("/shop_add_push_notification");
  ASSERT_EQ(1u, sent.size());
  const std::string body = shop_test::DecodeRaw(sent[0].body);
  EXPECT_NE(std::string::npos, body.find("4: \"tokenA\"")) << body;

  top->SetPushNotificationToken(tq7PWString(u"tokenA"));
  top->RegisterPushTokenAgain();
  Settle();
  EXPECT_EQ(1u, Requests("/shop_add_push_notification").size()) << "the kept token is not sent again";

  top->SetPushNotificationToken(tq7PWString(u"tokenB"));
  ASSERT_TRUE(TickFor([&] { return stored->GetText(CTQ7CommonUiSettings::EUCSPushNotificationId) == "tokenB"; }));
  sent = Requests("/shop_add_push_notification");
  ASSERT_EQ(2u, sent.size());
  EXPECT_NE(std::string::npos, shop_test::DecodeRaw(sent[1].body).find("4: \"tokenB\""));
}

TEST_F(ShopTest, TheMapsListWalksTheCatalogueIntoItsFoldersAndShowsPricesByLetter) {
  ShopControllerImpl* s = Shop();
  ASSERT_NE(nullptr, s);
  const std::string root =
      shop_test::Record("type: 0 id: 2 name: \"Europe\" catalogue_id: \"Europe\" sort_number: 1") +
      shop_test::Record("type: 3 id: 13 name: \"Andorra\" file_name: \"Andorra.cmap\" price { amount: 0.0004 text: \"EUR\" }");
  std::string record = shop_test::MonacoText();
  record.replace(record.find("size: 5000"), 10, "size: " + std::to_string(wayline_test::MonacoRegion().size()));
  const std::string europe = shop_test::Record(record);
  ASSERT_TRUE(shop->Script("/shop_list_catalog",
                           "[" + OnlineServer::Reply(200, root) + ", " + OnlineServer::Reply(200, europe) + "]"));
  Usable(s);
  mvc::MapsViewController* c = mvc::MapsViewController::instance();
  ASSERT_NE(nullptr, c);
  EXPECT_EQ(c, mvc::MapsViewController::instance());
  ASSERT_TRUE(TickFor([&] { return c->maps()->getStep() == MapsModelImpl::kDone; }));
  wayline_test::RecordingListView* v = dialogs.Last();
  ASSERT_NE(nullptr, v);
  v->Read();
  EXPECT_EQ("text 26", v->title);
  ASSERT_EQ(2u, v->chapters.size());
  EXPECT_EQ("A", v->chapters[0].title);
  EXPECT_EQ("M", v->chapters[1].title);
  ASSERT_EQ(1u, v->chapters[0].rows.size());
  ASSERT_EQ(1u, v->chapters[1].rows.size());
  EXPECT_EQ("Andorra", v->chapters[0].rows[0].text);
  EXPECT_EQ("Free", v->chapters[0].rows[0].status);
  EXPECT_EQ("Monaco", v->chapters[1].rows[0].text);
  EXPECT_EQ("4.99 EUR", v->chapters[1].rows[0].status);
  EXPECT_TRUE(v->chapters[1].rows[0].actions.empty()) << "not installed: nothing to delete";
  EXPECT_TRUE(c->isFastScrollEnabled());
  EXPECT_EQ(2u, Requests("/shop_list_catalog").size()) << "the root and Europe (the root again from the cache)";

  // Tapping Monaco downloads it from the content server; the row's progress
  // reaches the view and the row turns installed, with its delete action.
  const std::string& monaco = wayline_test::MonacoRegion();
  ASSERT_TRUE(content->Script("/tq7_content", "[" + OnlineServer::Reply(200, monaco, "\"split\": 1000") + "]"));
  auto* row = static_cast<ExtrasModelItem*>(c->maps()->getItem(1, 0));
  ASSERT_NE(nullptr, row);
  CContentStoreItem* item = row->getExtrasItem();
  v->notices.clear();
  c->onTap(1, 0);
  ASSERT_TRUE(TickFor([&] { return item->GetStatus() == 1; }, 5, 30000));
  Settle();
  EXPECT_NE(std::find(v->notices.begin(), v->notices.end(), "progress 1,0"), v->notices.end());
  EXPECT_TRUE(TickFor([&] { return Scene()->GetInstalledMaps()->FindMapIndex(12) >= 0; }))
      << "the installed maps list reloaded";
  v->Read();
  ASSERT_EQ(2u, v->chapters.size());
  ASSERT_EQ(1u, v->chapters[1].rows.size());
  EXPECT_EQ(std::vector<int32>{MapsModelImpl::kActionDelete}, v->chapters[1].rows[0].actions);
  // Deleting it while the shop is usable keeps the row of the full list.
  c->didChooseAction(1, 0, MapsModelImpl::kActionDelete);
  EXPECT_EQ(0, item->GetStatus());
  EXPECT_EQ(1, c->getItemsCount(1));
  c->destroyNow();
  EXPECT_EQ(nullptr, mvc::MapsViewController::existing());
}

// The launcher's shop screens reach requestView with their own id: 3 opens
// the catalogue, 24 opens nothing.
TEST_F(ShopTest, TheLaunchersShopScreensGoToTheShopWithTheirIds) {
  ShopControllerImpl::RegisterScreens();
  mvc::ControllerLauncher& launcher = mvc::ControllerLauncher::Instance();
  EXPECT_EQ(1, launcher.CreateController(3));
  ASSERT_NE(nullptr, ShopController::existing()) << "made on first use";
  EXPECT_EQ(1, log().Count("[SHOP] requestView: 3"));
  wayline_test::RecordingListView* catalogue = dialogs.Last();
  ASSERT_NE(nullptr, catalogue) << "the catalogue's view";
  catalogue->Read();
  EXPECT_EQ("Shop", catalogue->title);
  EXPECT_EQ(1, launcher.CreateController(24));
  EXPECT_EQ(1, log().Count("[SHOP] requestView: 24"));
  EXPECT_EQ(catalogue, dialogs.Last()) << "no screen for 24";
  EXPECT_EQ(0, launcher.CreateController(63)) << "not a shop screen";
  catalogue->Close();
  Settle();
}

// A root catalogue without folders: one catalogue request and one step.
TEST_F(ShopTest, ACatalogueWithoutFoldersEndsAfterItsFirstStep) {
  ShopControllerImpl* s = Shop();
  ASSERT_NE(nullptr, s);
  const std::string root = shop_test::Record(
      "type: 3 id: 13 name: \"Andorra\" file_name: \"Andorra.cmap\" price { amount: 0.0004 text: \"EUR\" }");
  ASSERT_TRUE(shop->Script("/shop_list_catalog", "[" + OnlineServer::Reply(200, root) + "]"));
  Usable(s);
  mvc::MapsViewController* c = mvc::MapsViewController::instance();
  ASSERT_NE(nullptr, c);
  ASSERT_TRUE(TickFor([&] { return c->maps()->getStep() == MapsModelImpl::kDone; }));
  Settle();
  EXPECT_EQ(1u, Requests("/shop_list_catalog").size());
  EXPECT_EQ(1, log().Count("[BROWSER] performNextStep (OpenMapsCatalog => Done)"));
  EXPECT_EQ(0, log().Count("OpenSubcatalog"));
  ASSERT_EQ(1, c->getChaptersCount());
  EXPECT_EQ(1, c->getItemsCount(0));
  c->destroyNow();
}

TEST_F(ShopTest, TheMapsScreenOpensOfflineWithoutALogin) {
  ShopControllerImpl* s = Shop();
  ASSERT_NE(nullptr, s);
  s->requestView(ShopController::kMaps);
  ASSERT_NE(nullptr, mvc::MapsViewController::existing());
  EXPECT_TRUE(Idle()) << "not online: no login";
  Settle();
  EXPECT_TRUE(Requests("/shop_login").empty());
  mvc::MapsViewController::existing()->destroyNow();
}

// A content list opened while the settings screen is open belongs to it.
TEST_F(ShopTest, AListOpenedFromTheSettingsScreenBelongsToIt) {
  ShopControllerImpl* s = Shop();
  ASSERT_NE(nullptr, s);
  mvc::SettingsControllerImpl* settings = mvc::SettingsControllerImpl::open();
  ASSERT_NE(nullptr, settings);
  s->requestView(ShopController::kMaps);
  mvc::MapsViewController* maps = mvc::MapsViewController::existing();
  ASSERT_NE(nullptr, maps);
  EXPECT_EQ(static_cast<mvc::Displayable*>(settings), maps->getParent());
  EXPECT_EQ(static_cast<mvc::Displayable*>(maps), settings->getChild());
  maps->destroyNow();
}

// The maps list shows its filter bar (bar 1) as the Java list reads it: one
// button without a label, which opens the filter menu when the list's view
// presses it and closes it when pressed again. The list of new maps after an
// update shows no filter bar.
TEST_F(ShopTest, TheMapsListShowsTheButtonThatOpensItsFilterMenu) {
  mvc::MapsViewController* c = mvc::MapsViewController::instance();
  ASSERT_NE(nullptr, c);
  wayline_test::RecordingListView* v = dialogs.Last();
  ASSERT_NE(nullptr, v);
  ASSERT_NE(nullptr, v->data);
  ASSERT_NE(nullptr, v->delegate);
  EXPECT_FALSE(v->data->hasButtons(0));
  ASSERT_TRUE(v->data->hasButtons(1));
  mvc::IGenericButtonsArray* bar = v->data->getButtons(1);
  ASSERT_NE(nullptr, bar);
  ASSERT_EQ(1, bar->getCount());
  EXPECT_EQ("", UiText(bar->getButtonAt(0)->getLabel()));
  EXPECT_TRUE(bar->getButtonAt(0)->isEnabled());
  v->delegate->onPushButton(0, 0);
  EXPECT_EQ(nullptr, c->filterMenu()) << "not the filter bar";
  v->delegate->onPushButton(1, 0);
  ASSERT_NE(nullptr, c->filterMenu());
  EXPECT_EQ("text 20", UiText(c->filterMenu()->getTitle()));
  v->delegate->onPushButton(1, 0);
  EXPECT_EQ(nullptr, c->filterMenu()) << "pressed again: the menu closes";
  dialogs.PlayRequestedCloses();
  v->Close();
  Settle();
  ASSERT_EQ(nullptr, mvc::MapsViewController::existing());

  const std::vector<int64> fresh{12};
  c = mvc::MapsViewController::openWithNewMaps(fresh);
  ASSERT_NE(nullptr, c);
  v = dialogs.Last();
  ASSERT_NE(nullptr, v);
  ASSERT_NE(nullptr, v->data);
  EXPECT_FALSE(v->data->hasButtons(1)) << "the new maps are shown without the filter bar";
  v->Close();
  Settle();
}

// Offline the filter menu offers all, installed and partial; partial keeps
// statuses 2 and 3 only, and choosing the chosen row again changes nothing.
TEST_F(ShopTest, TheMapsFilterMenuOfflineOffersThreeRows) {
  mvc::MapsViewController* c = mvc::MapsViewController::instance();
  ASSERT_NE(nullptr, c);
  EXPECT_EQ(MapsModelImpl::kDone, c->maps()->getStep()) << "no walk while the shop is not usable";
  EXPECT_TRUE(c->onHardwareButtonPressed(1));
  ASSERT_NE(nullptr, c->filterMenu());
  ASSERT_EQ(3, c->filterMenu()->getItemsCount(0));
  EXPECT_EQ("text 789", UiText(c->filterMenu()->getSimpleText(0, 0)));
  EXPECT_EQ("text 790", UiText(c->filterMenu()->getSimpleText(0, 1)));
  EXPECT_EQ("text 793", UiText(c->filterMenu()->getSimpleText(0, 2)));
  EXPECT_TRUE(c->filterMenu()->isChecked(0, 0));
  c->filterMenu()->didTapItem(0, 2);
  EXPECT_EQ(4, c->maps()->getStatusFilter());
  EXPECT_EQ(2, c->getSelectedFilterRow());
  const int32 statuses[8][2] = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 0}, {5, 0}, {6, 0}, {7, 0}};
  for (const auto& st : statuses) EXPECT_EQ(st[1] != 0, MapsModelImpl::InFilter(4, st[0])) << st[0];
  EXPECT_FALSE(c->onHardwareButtonPressed(5));
  dialogs.PlayRequestedCloses();
  TickFor([&] { return c->filterMenu() == nullptr; });
  EXPECT_FALSE(c->onHardwareButtonPressed(0)) << "no menu open";
  c->destroyNow();
}

}  // namespace
