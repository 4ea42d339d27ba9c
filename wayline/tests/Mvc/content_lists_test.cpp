// The car-model and colour-scheme lists on the engine started through the
// common UI, with content files installed in the product root before the
// start (found by the content manager's scan) and the common UI's settings
// store: offline the installed rows and the empty offline chapter; with the
// scripted loopback shop the kind's catalogue; a choice written to the store
// and the screen closed; the filter menu; deletes; the built-in scheme row.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Engine/ApiImpl/CommonSettings.h"
#include "Engine/Extras/ContentManager.h"
#include "Engine/Extras/ContentStoreItem.h"
#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiNetworkProvider.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiOwnedServices.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiSettings.h"
#include "Engine/TQ7CommonUi/mvc/ControllerLauncher.h"
#include "Engine/TQ7CommonUi/mvc/cars/model/CarsModelImpl.h"
#include "Engine/TQ7CommonUi/mvc/colorschemes/model/ColorSchemesModelImpl.h"
#include "Engine/TQ7CommonUi/mvc/settings/SettingItem.h"
#include "Engine/TQ7CommonUi/mvc/shop/ShopControllerImpl.h"
#include "Engine/TQ7CommonUi/mvc/voices/model/VoicesModelImpl.h"
#include "Platform/Internet/DownloadManager.h"
#include "Platform/Internet/HttpEngines/HttpEngine.h"
#include "Platform/TQ7Platform.h"
#include "../Extras/shop_fixtures.h"
#include "../Extras/shop_tls.h"
#include "support/ui_views.h"
#include "support/common_ui_host.h"
#include "support/online_server.h"
#include "support/services_list_reply.h"
#include "support/shop_servers.h"
#include "support/tts_player_double.h"

namespace {

using tq7ApiImpl::TStringImpl;
using wayline_test::OnlineServer;
using wayline_test::UiText;

const uint32 kRoadster = 21, kDusk = 31, kAnna = 41;

class ContentListsTest : public wayline_test::TlsSuiteTest<wayline_test::CommonUiHost> {
 protected:
  void SetUp() override {
    CommonUiHost::SetUp();
    if (HasFatalFailure()) return;
    if (!shop_test::HaveProtoc()) GTEST_SKIP() << "protoc is not installed";
    WriteUiStrings({{135, u"Delete"}, {423, u"Default"}, {652, u"Free"}, {789, u"All"}, {790, u"Installed"}});
    // One installed car model and one installed colour scheme.
    roadsterPath = phone + "Data/CarModels/Roadster_21.3dm";
    duskPath = phone + "Data/ColorSchemes/Dusk_31.lgd";
    // The car's preview: a 2 x 2 opaque red PNG.
    WriteContent(roadsterPath, 1, kRoadster, "Roadster",
                 "image { format: 1 bytes: \"\\211\\120\\116\\107\\015\\012\\032\\012\\000\\000\\000\\015\\111\\110\\104\\122"
                 "\\000\\000\\000\\002\\000\\000\\000\\002\\010\\006\\000\\000\\000\\162\\266\\015\\044\\000\\000\\000\\021"
                 "\\111\\104\\101\\124\\170\\234\\143\\370\\317\\300\\360\\037\\204\\031\\140\\014\\000\\107\\312\\007\\371"
                 "\\147\\131\\156\\267\\000\\000\\000\\000\\111\\105\\116\\104\\256\\102\\140\\202\" }");
    WriteContent(duskPath, 2, kDusk, "Dusk");
    // A recorded voice, and a second one only partly downloaded.
    annaPath = phone + "Data/AudioRes/Anna_41.vox";
    const std::string american = "country { code: \"usa\" } language: \"eng\" "
                                 "property { key: \"native_language\" kind: 1 text: \"English\" } ";
    WriteContent(annaPath, 4, kAnna, "Anna", american + "property { key: \"gender\" kind: 1 text: \"female\" }");
    const std::string folder = root + "/settings";
    ASSERT_EQ(0, system(("mkdir -p '" + folder + "'").c_str()));
    const TStringImpl f(folder.c_str());
    tq7CommonUi::CTQ7CommonUiSettings::SetSettingsFolder(&f);
    top = CNavInstructionsRenderer::GetInstance();
    ASSERT_EQ(0, StartCommonUi());
    store = CNavInstructionsRenderer::GetInstance()->GetSettings();
    ASSERT_NE(nullptr, store);
    ASSERT_TRUE(store->IsInitialized());
    owned = tq7CommonUi::CTQ7CommonUiOwnedServices::Of(top);
    ASSERT_NE(nullptr, owned);
    ui.reset(new wayline_test::ListScreensScope());
    mvc::SetViewFactory(&dialogs);
  }
  void TearDown() override {
    if (top && CNavInstructionsRenderer::HasInstance()) top->SetTtsPlayer(nullptr);
    for (auto& v : dialogs.views)
      if (!v->released) v->Close();
    dialogs.DestroyOpenDialogs();
    ShopController::releaseInstance();
    ui.reset();
    mvc::SetViewFactory(nullptr);
    store = nullptr;
    tq7CommonUi::CTQ7CommonUiSettings::SetSettingsFolder(nullptr);
    shop.reset();
    content.reset();
    HttpEngine::SetCertificateAuthorities(nullptr);
    CommonUiHost::TearDown();
  }

  // A content file of kind and id with its English name (and more of its
  // info record's text); missing bytes leave it partial.
  void WriteContent(const std::string& path, uint32 kind, uint32 id, const std::string& name,
                    const std::string& more = "", int64 missing = 0) {
    const std::string info =
        shop_test::Record("name { language: \"eng\" text: \"" + name + "\" } " + more, "InfoData");
    std::string bytes = shop_test::ContentFileBytes(kind, std::string(200, 'c'), info, shop_test::kOwnOffset, true,
                                                    missing);
    bytes.replace(7, 4, reinterpret_cast<const char*>(&id), 4);
    wayline_test::MakeFile(path);
    wayline_test::WriteFileText(path, bytes);
  }

  // The loopback shop signed in: the lists walk its catalogue.
  void ShopOnline(const std::string& catalogReplies) {
    HttpEngine::SetCertificateAuthorities((certDir + "/cert.pem").c_str());
    shop.reset(new OnlineServer({"--cert", certDir + "/cert.pem", "--key", certDir + "/key.pem"}));
    content.reset(new OnlineServer());
    ASSERT_NE(0, shop->Port());
    ASSERT_NE(0, content->Port());
    const std::string shopHttp = "http://127.0.0.1:" + std::to_string(shop->Port());
    const std::string list = wayline_test::Record(4, shopHttp) + wayline_test::Record(8, content->Base());
    ASSERT_TRUE(content->Script("/services_list", "[" + OnlineServer::Reply(200, list) + "]"));
    ASSERT_TRUE(shop->Script("/shop_list_catalog", catalogReplies));
    CCommonSettingsImpl& settings = Engine()->GetCommonSettings();
    settings.SetServicesDirectory(content->Base().c_str());
    tq7Platform::GetDownloadManager()->SetNetworkMode(tq7PDownloadManager::kModeUnrestricted);
    ASSERT_TRUE(owned->GetNetworkProvider()->Initialize());
    owned->GetNetworkProvider()->OnConnectionStatusChanged(tq7Api::ITQ7CommonUiNetworkProvider::eWifi,
                                                           tq7Api::INetworkListener::eNoProxy, nullptr, 0);
    settings.SetAllowConnection(true);
    ASSERT_TRUE(TickFor([&] { return settings.GetServicesList().IsLoaded(); }));
    ShopControllerImpl* s = static_cast<ShopControllerImpl*>(ShopController::getInstance());
    ASSERT_NE(nullptr, s);
    ASSERT_TRUE(shop->Script("/shop_login", "[" + OnlineServer::Reply(200, wayline_test::kShopSignedInReply) + "]"));
    top->OnOnlineState(true);
    ASSERT_TRUE(TickFor([&] { return s->isConnected(); }));
  }
  size_t CatalogRequests() {
    size_t n = 0;
    for (const auto& r : shop->Requests()) n += r.path == "/shop_list_catalog";
    return n;
  }
  void Settle() {
    for (int i = 0; i < 100; ++i) timer.Tick(5);
  }
  std::string Stored(int key) {
    TStringImpl text;
    EXPECT_TRUE(store->GetString(key, text));
    return UiText(&text);
  }
  // The rows' texts of a read view, chapter by chapter ("|" between).
  static std::string Rows(const wayline_test::RecordingListView& v) {
    std::string out;
    for (const auto& ch : v.chapters) {
      if (!out.empty()) out += "|";
      for (size_t i = 0; i < ch.rows.size(); ++i) out += (i ? "," : "") + ch.rows[i].text + (ch.rows[i].checked ? "*" : "");
    }
    return out;
  }

  CNavInstructionsRenderer* top = nullptr;
  tq7CommonUi::CTQ7CommonUiOwnedServices* owned = nullptr;
  tq7CommonUi::CTQ7CommonUiSettings* store = nullptr;  // the screen controller's
  std::unique_ptr<OnlineServer> shop, content;
  std::unique_ptr<wayline_test::ListScreensScope> ui;
  wayline_test::RecordingViewFactory dialogs;
  std::string roadsterPath, duskPath, annaPath;
  wayline_test::TtsPlayerDouble speech;
};

// Offline: the installed car and the empty offline chapter, no catalogue
// walk; choosing the car stores its file and closes the screen; the checked
// row offers no delete; choosing it again stores the same and closes.
TEST_F(ContentListsTest, OfflineTheCarsListOffersTheInstalledCarAndStoresTheChoice) {
  ASSERT_TRUE(store->SetString(89, TStringImpl("")));
  ShopControllerImpl::RegisterScreens();
  EXPECT_EQ(1, mvc::ControllerLauncher::Instance().CreateController(ShopController::kCarModels));
  mvc::CarsControllerImpl* c = mvc::CarsControllerImpl::existing();
  ASSERT_NE(nullptr, c);
  EXPECT_EQ(ContentChoiceModelImpl::kStart, c->choices()->getStep()) << "no walk while the shop is not usable";
  wayline_test::RecordingListView* v = dialogs.Last();
  ASSERT_NE(nullptr, v);
  v->Read();
  EXPECT_EQ("text 514", v->title);
  EXPECT_EQ("Roadster|", Rows(*v));
  ASSERT_EQ(2u, v->chapters.size());
  EXPECT_EQ(std::vector<int32>{1}, v->chapters[0].rows[0].actions) << "installed, not chosen: deletable";
  EXPECT_EQ(std::vector<std::string>{"Delete"}, v->chapters[0].rows[0].actionLabels);
  // The row's picture is the car's preview: opaque red all over (bytes R,
  // G, B, A in memory).
  const uint32* pixels = c->getContentImage(0, 0, 8, 8);
  ASSERT_NE(nullptr, pixels);
  for (int i : {0, 27, 63}) {
    const uint8* p = reinterpret_cast<const uint8*>(pixels + i);
    EXPECT_EQ((std::vector<int>{255, 0, 0, 255}), (std::vector<int>{p[0], p[1], p[2], p[3]})) << " at " << i;
  }

  v->Tap(0, 0);
  EXPECT_EQ(roadsterPath, Stored(89));
  EXPECT_EQ(1, v->closeRequests);
  v->Read();
  EXPECT_EQ("Roadster*|", Rows(*v));
  EXPECT_TRUE(v->chapters[0].rows[0].actions.empty()) << "the chosen car is not deleted";
  // Again: the same value, the screen closes again.
  ASSERT_TRUE(store->SetString(89, TStringImpl(roadsterPath.c_str())));
  v->Tap(0, 0);
  EXPECT_EQ(roadsterPath, Stored(89));
  EXPECT_EQ(2, v->closeRequests);
  dialogs.PlayRequestedCloses();
  Settle();
  EXPECT_EQ(nullptr, mvc::CarsControllerImpl::existing());
}

// The filter menu: all and installed; installed rows only, no walk.
TEST_F(ContentListsTest, TheFilterMenuNarrowsTheListToInstalledRows) {
  mvc::CarsControllerImpl* c = mvc::CarsControllerImpl::instance();
  ASSERT_NE(nullptr, c);
  EXPECT_EQ(c, mvc::CarsControllerImpl::instance());
  EXPECT_TRUE(c->onHardwareButtonPressed(1));
  ASSERT_NE(nullptr, c->filterMenu());
  ASSERT_EQ(2, c->filterMenu()->getItemsCount(0));
  EXPECT_EQ("All", UiText(c->filterMenu()->getSimpleText(0, 0)));
  EXPECT_EQ("Installed", UiText(c->filterMenu()->getSimpleText(0, 1)));
  EXPECT_TRUE(c->filterMenu()->isChecked(0, 0));
  c->filterMenu()->didTapItem(0, 1);
  EXPECT_EQ(1, c->choices()->getStatusFilter());
  EXPECT_EQ(1, c->getSelectedFilterRow());
  EXPECT_EQ(1, c->getChaptersCount()) << "no offline chapter: no walk is wanted";
  EXPECT_EQ(1, c->getItemsCount(0));
  EXPECT_FALSE(c->onHardwareButtonPressed(5));
  dialogs.PlayRequestedCloses();
  TickFor([&] { return c->filterMenu() == nullptr; });
  EXPECT_FALSE(c->onHardwareButtonPressed(0)) << "no menu open";
  // The filter bar's button opens the menu too; the menu's row already
  // chosen changes nothing, the other one filters again.
  c->onPushButton(0, 0);
  EXPECT_EQ(nullptr, c->filterMenu()) << "another bar's button";
  c->onPushButton(1, 0);
  ASSERT_NE(nullptr, c->filterMenu());
  EXPECT_TRUE(c->filterMenu()->isChecked(0, 1));
  c->filterMenu()->didTapItem(0, 1);
  EXPECT_EQ(1, c->choices()->getStatusFilter());
  c->filterMenu()->didTapItem(0, 0);
  EXPECT_EQ(0, c->choices()->getStatusFilter());
  EXPECT_EQ(0, c->getSelectedFilterRow());
  dialogs.PlayRequestedCloses();
  TickFor([&] { return c->filterMenu() == nullptr; });
}

// Each content list shows its filter bar (bar 1) as the Java list reads it:
// one button without a label, which opens the filter menu when the list's
// view presses it and closes it when pressed again.
TEST_F(ContentListsTest, EachContentListShowsTheButtonThatOpensItsFilterMenu) {
  struct Screen {
    const char* name;
    mvc::ContentChoiceControllerImpl* (*open)();
  };
  const Screen screens[] = {
      {"cars", [] { return static_cast<mvc::ContentChoiceControllerImpl*>(mvc::CarsControllerImpl::instance()); }},
      {"colour schemes",
       [] { return static_cast<mvc::ContentChoiceControllerImpl*>(mvc::ColorSchemesControllerImpl::instance()); }},
      {"voices", [] { return static_cast<mvc::ContentChoiceControllerImpl*>(mvc::VoicesControllerImpl::instance()); }},
  };
  for (const Screen& screen : screens) {
    SCOPED_TRACE(screen.name);
    mvc::ContentChoiceControllerImpl* c = screen.open();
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
    EXPECT_FALSE(bar->getButtonAt(0)->isSelected());
    v->delegate->onPushButton(1, 0);
    ASSERT_NE(nullptr, c->filterMenu());
    v->delegate->onPushButton(1, 0);
    EXPECT_EQ(nullptr, c->filterMenu()) << "pressed again: the menu closes";
    dialogs.PlayRequestedCloses();
    v->Close();
    Settle();
  }
}

// A screen whose view has closed waits for the next tick to be deleted (and
// waits for ever when the engine stops first): it is not handed out again.
TEST_F(ContentListsTest, AClosedCarsScreenAwaitingItsDeletionIsNotOpenedAgain) {
  mvc::CarsControllerImpl* c = mvc::CarsControllerImpl::instance();
  ASSERT_NE(nullptr, c);
  c->notifyCloseView();
  EXPECT_EQ(nullptr, c->choices());
  mvc::CarsControllerImpl* again = mvc::CarsControllerImpl::instance();
  ASSERT_NE(nullptr, again);
  ASSERT_NE(c, again);
  ASSERT_NE(nullptr, again->choices()) << "a new screen with its model";
  EXPECT_EQ(1, again->getItemsCount(0));
  Settle();
  EXPECT_EQ(again, mvc::CarsControllerImpl::existing()) << "the old screen's deletion leaves the new one";
}

// The built-in row comes first; an empty setting checks nothing; choosing
// the built-in row stores "Default"; "default" in any case checks it; the
// built-in and the chosen rows offer no delete.
TEST_F(ContentListsTest, TheColourSchemesListStartsWithTheBuiltInScheme) {
  ASSERT_TRUE(store->SetString(81, TStringImpl("")));
  mvc::ColorSchemesControllerImpl* c = mvc::ColorSchemesControllerImpl::instance();
  ASSERT_NE(nullptr, c);
  wayline_test::RecordingListView* v = dialogs.Last();
  ASSERT_NE(nullptr, v);
  v->Read();
  EXPECT_EQ("text 425", v->title);
  EXPECT_EQ("Default,Dusk|", Rows(*v));
  EXPECT_TRUE(v->chapters[0].rows[0].actions.empty());
  EXPECT_EQ(std::vector<int32>{1}, v->chapters[0].rows[1].actions);
  EXPECT_FALSE(v->chapters[0].rows[1].hasContentImage);

  v->Tap(0, 0);
  EXPECT_EQ("Default", Stored(81));
  EXPECT_EQ(1, v->closeRequests);
  for (const char* stored : {"default", "DEFAULT"}) {
    ASSERT_TRUE(store->SetString(81, TStringImpl(stored)));
    v->Read();
    EXPECT_EQ("Default*,Dusk|", Rows(*v)) << stored;
  }
  v->notices.clear();
  v->Tap(0, 1);
  EXPECT_EQ(duskPath, Stored(81));
  EXPECT_EQ((std::vector<std::string>{"item 0,0", "item 0,1"}), v->notices) << "the old and the new choice redrawn";
  v->Read();
  EXPECT_EQ("Default,Dusk*|", Rows(*v));
  EXPECT_TRUE(v->chapters[0].rows[1].actions.empty());
  // A reload puts the built-in row first once again.
  c->choices()->refresh();
  v->Read();
  EXPECT_EQ("Default,Dusk*|", Rows(*v));
}

// With the shop usable the kind's catalogue replaces the installed chapter:
// the installed car (known by its id) and one to download; deleting the
// installed one keeps its row while the shop is usable.
TEST_F(ContentListsTest, OnlineTheCarsListWalksTheCarModelsCatalogue) {
  const std::string cars =
      shop_test::Record("type: 1 id: 21 name: \"Roadster\" file_name: \"Roadster.3dm\"") +
      shop_test::Record("type: 1 id: 22 name: \"Van\" file_name: \"Van.3dm\" price { amount: 2.5 text: \"EUR\" }");
  ShopOnline("[" + OnlineServer::Reply(200, cars) + "]");
  if (HasFatalFailure()) return;
  mvc::CarsControllerImpl* c = mvc::CarsControllerImpl::instance();
  ASSERT_NE(nullptr, c);
  ASSERT_TRUE(TickFor([&] { return c->choices()->getStep() == ContentChoiceModelImpl::kDone; }));
  EXPECT_EQ(1u, CatalogRequests());
  wayline_test::RecordingListView* v = dialogs.Last();
  ASSERT_NE(nullptr, v);
  v->Read();
  EXPECT_EQ("Roadster,Van", Rows(*v));
  // Not installed: its tap downloads (tap kind 5, not a choice), and
  // choosing it stores nothing.
  ASSERT_TRUE(store->SetString(89, TStringImpl("")));
  EXPECT_EQ(5, c->choices()->getItemTapKind(0, 1));
  c->choices()->selectItem(0, 1);
  EXPECT_EQ("", Stored(89));
  // Deleting the installed car: its row stays, now to be downloaded again.
  c->didChooseAction(0, 0, ContentChoiceModelImpl::kActionDelete);
  EXPECT_FALSE(shop_test::ReadFile(roadsterPath).size() > 0) << "the file is gone";
  v->Read();
  EXPECT_EQ("Roadster,Van", Rows(*v));
  Settle();
}

// A failed catalogue request leaves the walk at the store step: the next
// reload opens the catalogue again.
TEST_F(ContentListsTest, AFailedCatalogueRequestIsRetriedByTheNextLoad) {
  const std::string schemes = shop_test::Record("type: 2 id: 31 name: \"Dusk\" file_name: \"Dusk.lgd\"") +
                              shop_test::Record("type: 2 id: 32 name: \"Amber\" file_name: \"Amber.lgd\"");
  ShopOnline("[" + OnlineServer::Reply(500, "") + ", " + OnlineServer::Reply(200, schemes) + "]");
  if (HasFatalFailure()) return;
  mvc::ColorSchemesControllerImpl* c = mvc::ColorSchemesControllerImpl::instance();
  ASSERT_NE(nullptr, c);
  ASSERT_TRUE(TickFor([&] {
    return c->choices()->getStep() == ContentChoiceModelImpl::kStoreOpened && c->choices()->getAsyncCall() == nullptr;
  }));
  Settle();
  EXPECT_EQ(ContentChoiceModelImpl::kStoreOpened, c->choices()->getStep());
  c->choices()->performNextStep();
  ASSERT_TRUE(TickFor([&] { return c->choices()->getStep() == ContentChoiceModelImpl::kDone; }));
  EXPECT_EQ(2u, CatalogRequests());
  wayline_test::RecordingListView* v = dialogs.Last();
  ASSERT_NE(nullptr, v);
  v->Read();
  // The first start stores the built-in scheme.
  EXPECT_EQ("Default*,Amber,Dusk", Rows(*v)) << "the built-in row first, exactly once, the catalogue sorted after it";
}

// With the device's speech engine speaking English the automatic voice
// comes first; "automatic_tts" in any case checks it; choosing the recorded
// voice stores its file and closes the screen; the chosen row offers no
// delete.
TEST_F(ContentListsTest, TheVoicesListOffersTheSpeechEngineAndTheRecordedVoices) {
  speech.Speaks("eng");
  top->SetTtsPlayer(&speech);
  ASSERT_TRUE(store->SetString(82, TStringImpl("automatic_tts")));
  ShopControllerImpl::RegisterScreens();
  EXPECT_EQ(1, mvc::ControllerLauncher::Instance().CreateController(ShopController::kVoices));
  mvc::VoicesControllerImpl* c = mvc::VoicesControllerImpl::existing();
  ASSERT_NE(nullptr, c);
  EXPECT_GT(log().Count("TTS language is eng"), 0);
  wayline_test::RecordingListView* v = dialogs.Last();
  ASSERT_NE(nullptr, v);
  v->Read();
  EXPECT_EQ("text 434", v->title);
  EXPECT_EQ("text 656*,Anna|", Rows(*v));
  EXPECT_TRUE(v->chapters[0].rows[0].actions.empty());
  EXPECT_EQ(std::vector<int32>{1}, v->chapters[0].rows[1].actions);
  EXPECT_EQ(0, v->chapters[0].rows[1].detailed.find("English (")) << v->chapters[0].rows[1].detailed;

  v->Tap(0, 1);
  EXPECT_EQ(annaPath, Stored(82));
  EXPECT_EQ(1, v->closeRequests);
  v->Read();
  EXPECT_EQ("text 656,Anna*|", Rows(*v));
  EXPECT_TRUE(v->chapters[0].rows[1].actions.empty()) << "the chosen voice is not deleted";
  v->Tap(0, 0);
  EXPECT_EQ("Automatic_TTS", Stored(82));
  EXPECT_EQ(2, v->closeRequests);
  // Without a speech language the automatic row goes, and with it its check.
  speech.SpeaksNothing();
  c->choices()->refresh();
  v->Read();
  EXPECT_EQ("Anna|", Rows(*v));
}

// The recommendation's test of an installed voice, on voice files read back:
// a recorded male voice in English for the US only.
TEST_F(ContentListsTest, TheRecommendedVoiceIsARecordedMaleAmericanEnglishVoice) {
  struct Case {
    uint32 kind;
    const char *country, *language, *gender;
    bool recommended;
  } cases[] = {{4, "usa", "eng", "male", true},    {4, "usa", "eng", "MALE", true},
               {4, "usa", "eng", "female", false}, {4, "usa", "fra", "male", false},
               {4, "USA", "eng", "male", false},   {4, "gbr", "eng", "male", false},
               {5, "usa", "eng", "male", false},   {4, "usa", "eng", "", false}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kind << " " << c.country << " " << c.language << " " << c.gender);
    const std::string path = root + "/voice_" + std::to_string(n++) + ".vox";
    std::string more = std::string("country { code: \"") + c.country + "\" } language: \"" + c.language + "\" ";
    if (*c.gender) more += std::string("property { key: \"gender\" kind: 1 text: \"") + c.gender + "\" }";
    WriteContent(path, c.kind, 50, "Voice", more);
    CContentStoreItem item;
    ASSERT_EQ(0, item.UpdateItemFromFile(tq7PWString(path.c_str()).GetString()));
    EXPECT_EQ(c.recommended, VoicesModelImpl::Recommended(&item));
  }
  EXPECT_FALSE(VoicesModelImpl::Recommended(nullptr));
}

}  // namespace
