// Content downloads from the list screens on the engine started through the
// common UI: real content items of the content manager downloading from the
// scripted loopback content server, the extras download manager fanning
// their progress out to a voices list read through the recording views and
// to the host's listener behind the common UI's notifications object, the
// voice setting of the real settings store, and the content rows' states.
#include <curl/curl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Engine/ApiImpl/ContentApi.h"
#include "Engine/Extras/ContentManager.h"
#include "Engine/Extras/ContentStoreItem.h"
#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/StringRes/StringResourceManager.h"
#include "Engine/Managers/SceneMgr.h"
#include "Platform/Startup/StaticData.h"
#include "Engine/TQ7CommonUi/mvc/ApplicationController.h"
#include "Engine/TQ7CommonUi/mvc/ControllerLauncher.h"
#include "Engine/TQ7CommonUi/ExtrasDownloadManager.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiNetworkProvider.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiNotifications.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiSettings.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiUtil.h"
#include "Engine/ApiImpl/ServicesManagerImpl.h"
#include <CommonSettings.h>
#include "Engine/TQ7CommonUi/mvc/list/ExtrasModelItem.h"
#include "Engine/TQ7CommonUi/mvc/list/GenericControllerImpl.h"
#include "Platform/Files/FileUtils.h"
#include "Platform/Internet/DownloadManager.h"
#include "Platform/Streams/FileStream.h"
#include "Platform/TQ7Platform.h"
#include "../Extras/shop_fixtures.h"
#include "support/common_ui_host.h"
#include "support/host_ui_listener.h"
#include "support/recording_progress.h"
#include "support/recording_overlays.h"
#include "support/online_server.h"
#include "support/ui_views.h"
#include "support/volume_space.h"
#include "support/content_item_host.h"
#include "support/client_bitmap.h"
#include "support/extras_download_listeners.h"

namespace {

using tq7ApiImpl::TStringImpl;
using tq7CommonUi::CTQ7CommonUiSettings;
using wayline_test::OnlineServer;
using wayline_test::RecordingListView;
using wayline_test::UiText;

// The temporary tq7PAString lives until the end of the full expression, so its characters are
// copied into the returned string before it is destroyed.
std::string Narrow(const tq7PWString& s) { return tq7PAString(s).GetString(); }

// The number of bytes FreeSpace reports. 2^40 leaves room for every download here; a test lowers
// it once its transfer has begun to provoke the no-space answer. It is atomic so that a change is
// well defined whichever thread asks.
std::atomic<uint64> g_free{1ull << 40};
// Ignores the path it is asked about, so every volume seems to have the same room.
uint64 FreeSpace(const wchar*) { return g_free.load(); }

using ItemHost = wayline_test::ContentServerHost;

using wayline_test::ClientBitmap;

using VoicesList = wayline_test::VoicesContentList;

using Fanned = wayline_test::DownloadListenerRecorder;

// Each test gets its own server, content manager, notifications object and screens, but the
// download manager, the controller and the overlays are reached through process-wide instances.
// SetUp hooks this fixture's objects into those, and TearDown has to unhook them before the
// objects go.
class ExtrasDownloadsTest : public wayline_test::CommonUiHost {
 protected:
  // libcurl's global state is set up once for the whole suite, before any test can open a
  // connection, and not once per test.
  static void SetUpTestSuite() { curl_global_init(CURL_GLOBAL_ALL); }
  static void TearDownTestSuite() { curl_global_cleanup(); }
  void SetUp() override {
    // A failed ASSERT in the base only leaves the base's own function, so the fatal failure has to
    // be looked for here before anything is built on top of it.
    CommonUiHost::SetUp();
    if (HasFatalFailure()) return;
    // A skip leaves SetUp at this point but TearDown still runs, so TearDown must cope with every
    // member below still being empty.
    if (!shop_test::HaveProtoc()) GTEST_SKIP() << "protoc is not installed";
    // The tests look for these texts: 545 gives the " of " in the text of a receiving item, 548
    // the " - paused" of a stopped one, 656 names a synthetic voice and 898 is the language of the
    // FRA items.
    WriteUiStrings({{503, u"S503"}, {545, u"%s of %s"}, {548, u"paused"}, {549, u"waiting"}, {656, u"S656"},
                    {898, u"S898"}});
    // The settings store lives in the test's root; the controller is made
    // before the start, as the bridge's load makes it.
    const TStringImpl folder(root.c_str());
    CTQ7CommonUiSettings::SetSettingsFolder(&folder);
    ASSERT_NE(nullptr, CNavInstructionsRenderer::GetInstance());
    ASSERT_EQ(0, StartCommonUi());
    // Set again for every test, because a test that lowered it does not put it back.
    g_free = 1ull << 40;
    wayline_test::ReplaceFreeSpace(&FreeSpace);
    tq7Platform::GetDownloadManager()->SetNetworkMode(tq7PDownloadManager::kModeUnrestricted);
    // The host reports a Wi-Fi connection to the controller's network provider
    // (the rows' downloads wait for one).
    tq7CommonUi::CTQ7CommonUiNetworkProvider* network = CNavInstructionsRenderer::GetInstance()->GetNetworkProvider();
    ASSERT_NE(nullptr, network);
    network->OnConnectionStatusChanged(tq7Api::ITQ7CommonUiNetworkProvider::eWifi, tq7Api::INetworkListener::eNoProxy,
                                       nullptr, 0);
    server.reset(new OnlineServer());
    ASSERT_NE(0, server->Port());
    // The address is written into the member that the manager is given by pointer on the next
    // line, so a test can change it later and affect downloads started from then on.
    itemHost.address = tq7PAString(server->Base().c_str());
    manager.reset(new CContentManager(nullptr, &itemHost));
    const std::string info = shop_test::Record(shop_test::MonacoInfoText(), "InfoData");
    // Both files are complete content files whose lengths are also used as the catalogue sizes, so
    // the size announced and the bytes served agree.
    voiceFile = shop_test::ContentFileBytes(5, Body(30000), info);
    mapFile = shop_test::ContentFileBytes(3, Body(20000), info);
    notifications.reset(new CTQ7CommonUiNotifications());
    notifications->SetHostListener(&hostListener);
    // As the bridge does: the controller's UI listener is the notifications
    // object with the host behind it; its settings store is the one the
    // engine start initialised.
    CNavInstructionsRenderer::GetInstance()->SetUiListener(notifications.get());
    // Borrowed from the controller, never deleted here. It is valid only after StartCommonUi has
    // succeeded.
    settings = CNavInstructionsRenderer::GetInstance()->GetSettings();
    ASSERT_NE(nullptr, settings);
    ExtrasDownloadManager* m = ExtrasDownloadManager::Instance();
    // The download manager finds items by identifier through this content manager, so it has to be
    // set before a test starts anything by identifier.
    m->SetContentManager(manager.get());
    OverlaysController::SetInstance(&overlays);
    ui.reset(new wayline_test::ListScreensScope());
  }
  void TearDown() override {
    // A closed screen is destroyed some ticks after its Close, so the views get time to go before
    // their factory does. The result is not checked: a view that stays does not fail the test
    // here.
    TickFor([] { return mvc::Displayable::getActiveViewsCount() == 0; }, 5, 2000);
    ui.reset();
    OverlaysController::SetInstance(nullptr);
    // The download manager holds a pointer to the content manager, so it is released before the
    // content manager is destroyed. A test may have released it already.
    ExtrasDownloadManager::Release();
    manager.reset();
    server.reset();
    settings = nullptr;
    // HasInstance is asked first because GetInstance would make a controller just to clear its
    // listener. The listener has to be cleared before the notifications object it points to is
    // destroyed below.
    if (CNavInstructionsRenderer::HasInstance()) CNavInstructionsRenderer::GetInstance()->SetUiListener(nullptr);
    CTQ7CommonUiSettings::SetSettingsFolder(nullptr);
    notifications.reset();
    wayline_test::ReplaceFreeSpace(nullptr);
    CommonUiHost::TearDown();
  }
  // A linear congruential generator with a fixed seed, so every run serves the same varied bytes
  // and a misplaced block shows up in a comparison. With 32-bit unsigned arithmetic the first step
  // turns 7 into 3429651764, whose bits from 16 up are 0xCC6C, giving the byte 0x6C. A shorter
  // body is a prefix of a longer one.
  static std::string Body(size_t n) {
    std::string s(n, '\0');
    unsigned seed = 7;
    for (size_t i = 0; i < n; ++i) {
      seed = seed * 1103515245u + 12345u;
      s[i] = char(seed >> 16);
    }
    return s;
  }
  // A catalogue item of the content manager: the shop's Monaco record as
  // a type (5 a text-to-speech voice, 3 a map) of that file's size.
  CContentStoreItem* CatalogueItem(int32 type, const std::string& file, const char* name = "Monaco",
                                   const char* country = "MCO") {
    // The tests never delete the item: once registered it goes with the content manager, so the
    // pointer returned must not be used after manager.reset().
    CContentStoreItem* item = new CContentStoreItem();
    item->SetHost(manager.get());
    ItemReplyDecoder decoder;
    // The decoder's callback keeps the address of this local. That works because the record is
    // completed inside Feed, while both are still in scope.
    Take take{item};
    decoder.GetRecord().onComplete = tq7std::function<void, ItemStruct&>(&take, &Take::Fill);
    std::string text = shop_test::MonacoText();
    // Each replacement counts on the exact wording of the Monaco text: the length given is that of
    // the searched words, 7 for "type: 3", and only the first match is changed. Were the words
    // missing, find would answer npos and replace would throw std::out_of_range.
    text.replace(text.find("type: 3"), 7, "type: " + std::to_string(type));
    text.replace(text.find("size: 5000"), 10, "size: " + std::to_string(file.size()));
    text.replace(text.find("name: \"Monaco\""), 14, std::string("name: \"") + name + "\"");
    text.replace(text.find("code: \"MCO\""), 11, std::string("code: \"") + country + "\"");
    const std::string reply = shop_test::Record(text);
    // The whole reply is fed in one piece and must complete exactly one record; the item is filled
    // from it during this call.
    EXPECT_EQ(1, decoder.Feed(reply.data(), uint32(reply.size())));
    // The registry is only touched while the manager's lock is held; the lock is let go when the
    // function returns.
    tq7PAutoLock lock(manager->GetLock());
    EXPECT_EQ(item, manager->GetRegistry().Register(item));
    return item;
  }
  // Gives the decoder's completion callback an object and a member function to call, carrying the
  // item to fill.
  struct Take {
    CContentStoreItem* item;
    void Fill(ItemStruct& r) { item->FillFromRecord(r); }
  };
  // Answers false if the condition never came true before TickFor gave up. Callers wrap it in
  // ASSERT_TRUE, since the checks after it rely on the awaited state.
  bool Until(const std::function<bool()>& done) { return TickFor(done, 5, 20000); }
  // A voice's download started through the manager, its reply held by the
  // server, and the manager dropped while it waits.
  void DropTheManagerDuringADownload(CContentStoreItem*& voice) {
    // The item is handed back through the reference parameter because ASSERT macros need a
    // function returning void. Callers wrap the call in ASSERT_NO_FATAL_FAILURE, as a failure in
    // here does not stop them by itself.
    voice = CatalogueItem(5, voiceFile);
    ASSERT_TRUE(server->Script("/tq7_content", "[" + OnlineServer::Reply(200, voiceFile, "\"hold\": true") + "]"));
    ASSERT_EQ(0, ExtrasDownloadManager::Instance()->StartDownload(5, Id(voice), 0));
    // Waiting until the server holds the request makes sure that the transfer is really under way
    // when the manager is released.
    ASSERT_EQ(1, server->WaitHeld(1, 20000));
    ExtrasDownloadManager::Release();
  }
  int64 Id(CContentStoreItem* item) { return int64(item->GetId()); }
  size_t ContentRequests() {
    size_t n = 0;
    // Searching backwards from position 0 can match only at the start, so this is a prefix test:
    // "/tq7_content?x" adds 1 and "/a/tq7_content" adds 0.
    for (const auto& r : server->Requests()) n += r.path.rfind("/tq7_content", 0) == 0;
    return n;
  }
  // Uses EXPECT and not ASSERT since it returns a value; a key that cannot be read fails the test,
  // which still goes on with whatever text v holds.
  std::string Setting(int32 key) {
    TStringImpl v;
    EXPECT_TRUE(settings->GetString(key, v));
    return UiText(&v);
  }
  void SetSetting(int32 key, const char* value) { ASSERT_TRUE(settings->SetString(key, TStringImpl(value))); }

  std::unique_ptr<OnlineServer> server;
  // Declared before the manager, which keeps its address: members are destroyed in reverse order,
  // so the manager goes first.
  ItemHost itemHost;
  std::unique_ptr<CContentManager> manager;
  std::unique_ptr<CTQ7CommonUiNotifications> notifications;
  CTQ7CommonUiSettings* settings = nullptr;
  // The notifications object points here. By declaration order this member would be destroyed
  // before it, so TearDown resets the notifications object explicitly while this one is alive.
  wayline_test::HostUiListener hostListener;
  wayline_test::RecordingOverlays overlays;
  std::unique_ptr<wayline_test::ListScreensScope> ui;
  std::string voiceFile, mapFile;
};

TEST_F(ExtrasDownloadsTest, AVoiceIsDownloadedFromItsRowAndSelected) {
  CContentStoreItem* voice = CatalogueItem(5, voiceFile, "Marie", "FRA");
  CExtrasList shown;
  shown.Add(voice);
  // A finished voice download replaces this setting only when it is empty or "automatic"; that
  // start value is what lets the new voice be selected at the end.
  SetSetting(ExtrasDownloadManager::kSettingVoiceLanguage, "automatic");
  ASSERT_TRUE(server->Script("/tq7_content", "[" + OnlineServer::Reply(200, voiceFile, "\"split\": 3000") + "]"));

  // Model and controller are made with new and not deleted by the test. The model is handed to the
  // controller, and the end of the test checks that both leave once the view is closed.
  VoicesList* model = new VoicesList(&shown);
  ASSERT_TRUE(model->initialize());
  GenericControllerImpl* controller = new GenericControllerImpl(nullptr);
  controller->setModel(model);
  mvc::ControllerLauncher::Instance().Launch(controller);
  RecordingListView* view = ui->factory.Last();
  ASSERT_NE(nullptr, view);
  // The rows are read from the recording view only after this reload.
  model->reload();
  ASSERT_EQ(1u, view->chapters.size());
  EXPECT_EQ("Voices", view->chapters[0].title);
  ASSERT_EQ(1u, view->chapters[0].rows.size());
  EXPECT_EQ("Marie", view->chapters[0].rows[0].text);
  EXPECT_FALSE(view->chapters[0].rows[0].hasProgress);
  ExtrasModelItem* row = model->row(0, 0);
  EXPECT_EQ(ExtrasModelItem::kIconAbsent, row->getStatusImageId());
  // Despite its name, getItemType tells what a tap on the row does, not the content type: 5 for
  // this absent item, 1 while receiving, 2 while paused and 0 once installed. That the voice's
  // content type is 5 as well is a coincidence.
  EXPECT_EQ(5, row->getItemType());
  EXPECT_EQ(Id(voice), model->getItemExtrasId(0, 0));

  // With LIST_DEMO set in the environment the test also prints what the screen shows; the checks
  // are the same either way.
  const bool demo = getenv("LIST_DEMO") != nullptr;
  if (demo)
    for (const auto& r : view->chapters[0].rows)
      printf("voices list: chapter \"%s\" row \"%s\" status icon %d tap kind %d state %d\n",
             view->chapters[0].title.c_str(), r.text.c_str(), row->getStatusImageId(), row->getItemType(),
             voice->GetStatus());
  // The tap starts the download before it returns, so the active record can be checked at once,
  // while the result only arrives through later ticks.
  view->Tap(0, 0);
  EXPECT_TRUE(ExtrasDownloadManager::Instance()->HasActiveDownload(Id(voice)));
  ASSERT_TRUE(Until([&] { return !hostListener.downloadResults.empty(); }));
  // Exactly one result is expected, and it is 0 for success.
  EXPECT_EQ(std::vector<int32>{0}, hostListener.downloadResults);
  ASSERT_FALSE(hostListener.downloadEvents.empty());
  EXPECT_EQ("started 0", hostListener.downloadEvents.front());
  EXPECT_EQ("completed 0", hostListener.downloadEvents.back());
  ASSERT_FALSE(hostListener.downloadProgress.empty());
  EXPECT_EQ(100, hostListener.downloadProgress.back());
  // Compares neighbours only, so the loop starts at 1; a series such as 10, 10, 40 would fail at
  // its second value.
  for (size_t i = 1; i < hostListener.downloadProgress.size(); ++i)
    EXPECT_NE(hostListener.downloadProgress[i - 1], hostListener.downloadProgress[i]) << "only changes are passed on";
  EXPECT_EQ(5, hostListener.itemTypes.front());
  EXPECT_EQ(Id(voice), hostListener.itemIds.front());
  // The record of the running download is gone by the time the host has heard the result.
  EXPECT_FALSE(ExtrasDownloadManager::Instance()->HasActiveDownload(Id(voice)));

  // The row heard every step; progress went as the view's fraction.
  EXPECT_NE(view->notices.end(), std::find(view->notices.begin(), view->notices.end(), "progress 0,0"));
  ASSERT_FALSE(view->progressValues.empty());
  // The host hears percentages up to 100, while the view is given fractions, so 1.0 is the upper
  // bound here.
  for (float p : view->progressValues) {
    EXPECT_GE(p, 0.0f);
    EXPECT_LE(p, 1.0f);
  }
  if (demo) {
    for (int32 p : hostListener.downloadProgress) printf("voices list: download progress %d%%\n", p);
    for (float p : view->progressValues) printf("voices list: row progress %.2f\n", double(p));
    printf("voices list: completed %d, state %d, status icon %d, setting VoiceLanguage = %s\n",
           hostListener.downloadResults.back(), voice->GetStatus(), row->getStatusImageId(),
           Setting(ExtrasDownloadManager::kSettingVoiceLanguage).c_str());
  }
  EXPECT_EQ(CContentStoreItem::kStatusInstalled, voice->GetStatus());
  // The setting holds the path of the installed file and not the voice's name.
  EXPECT_EQ(Narrow(voice->GetFilePath()), Setting(ExtrasDownloadManager::kSettingVoiceLanguage))
      << "the new voice is selected";
  EXPECT_EQ(voiceFile, shop_test::ReadFile(Narrow(voice->GetFilePath())));
  EXPECT_EQ(ExtrasModelItem::kIconInstalled, row->getStatusImageId());
  EXPECT_EQ(0, row->getItemType());
  TStringImpl info;
  ExtrasDownloadManager::Instance()->GetItemInfoText(5, Id(voice), 1, info);
  // Only the first 7 characters are compared, which leaves the rest of the text open; the full
  // text is printed if the check fails.
  EXPECT_EQ("V 2.1, ", UiText(&info).substr(0, 7)) << UiText(&info);
  // Pausing an item that is present but not running answers 0, unlike an item with nothing local,
  // which answers -15.
  EXPECT_EQ(0, ExtrasDownloadManager::Instance()->PauseDownload(5, Id(voice))) << "installed: nothing to pause";

  view->Close();
  // Close does not destroy the controller at once: it is still valid here although the model has
  // already left the listeners, and it disappears during later ticks.
  EXPECT_TRUE(mvc::Displayable::isValidDisplayable(controller));
  EXPECT_EQ(0u, ExtrasDownloadManager::Instance()->GetListenersCount()) << "the released model left";
  ASSERT_TRUE(Until([&] { return !mvc::Displayable::isValidDisplayable(controller); }));
}

TEST_F(ExtrasDownloadsTest, PauseResumeAndCancelActOnTheRunningTransfer) {
  CContentStoreItem* voice = CatalogueItem(5, voiceFile);
  ExtrasDownloadManager* m = ExtrasDownloadManager::Instance();
  // With nothing local, pause and cancel answer -15 but resume answers -11, the same as a start
  // with an identifier that no item has.
  EXPECT_EQ(-15, m->PauseDownload(5, Id(voice))) << "no local item yet";
  EXPECT_EQ(-15, m->CancelDownload(5, Id(voice)));
  EXPECT_EQ(-11, m->ResumeDownload(5, Id(voice)));
  EXPECT_EQ(-11, m->StartDownload(5, 999, 0)) << "an unknown identifier";
  // The server sends 12000 bytes and then stalls. The downloaded size therefore comes to rest at
  // exactly 12000 and the transfer is certainly still running for the checks that follow.
  ASSERT_TRUE(server->Script("/tq7_content", "[" + OnlineServer::Reply(200, voiceFile, "\"hold_after\": 12000") + "]"));
  ASSERT_EQ(0, m->StartDownload(5, Id(voice), 0));
  ASSERT_TRUE(Until([&] { return voice->GetDownloadedSize() == 12000; }));
  EXPECT_EQ(CContentStoreItem::kStatusReceiving, voice->GetStatus());
  EXPECT_TRUE(m->IsItemPresent(5, Id(voice)) == false) << "state 7 is not counted as present";
  // The application is busy while the transfer runs.
  ApplicationController::createInstance();
  int32 flags = 0;
  // The answer is true both now and after the pause; what changes is the flags, 6 while receiving
  // and 4 once paused, so the bit 2 is the one that follows the transfer.
  ASSERT_TRUE(ApplicationController::getInstance()->getBusyState(&flags));
  EXPECT_EQ(4 | 2, flags) << "a download receives";
  ExtrasModelItem row(voice);
  EXPECT_EQ(1, row.getItemType()) << "receiving: a tap pauses";
  EXPECT_EQ(ExtrasModelItem::kIconDownloading, row.getStatusImageId());
  EXPECT_TRUE(row.hasProgress());
  EXPECT_EQ(voice->GetProgress(), m->GetDownloadProgress(5, Id(voice))) << "the item's own value";
  TStringImpl text;
  m->GetItemInfoText(5, Id(voice), 1, text);
  EXPECT_NE(std::string::npos, UiText(&text).find(" of ")) << UiText(&text);
  // A 0 only says that the pause was accepted. The transfer's end is reported later as the result
  // -34, which is why the state is checked after the wait.
  ASSERT_EQ(0, m->PauseDownload(5, Id(voice)));
  ASSERT_TRUE(Until([&] { return !hostListener.downloadResults.empty(); }));
  // The held reply is let go only after the pause has ended the transfer; earlier, the rest of the
  // file could have arrived and completed it.
  server->Release(true);
  EXPECT_EQ(std::vector<int32>{-34}, hostListener.downloadResults);
  EXPECT_EQ(CContentStoreItem::kStatusPaused, voice->GetStatus());
  ASSERT_TRUE(ApplicationController::getInstance()->getBusyState(&flags));
  EXPECT_EQ(4, flags) << "a paused download keeps nothing busy";
  ApplicationController::destroyInstance();
  EXPECT_TRUE(m->IsItemPresent(5, Id(voice)));
  EXPECT_EQ(0, m->PauseDownload(5, Id(voice))) << "nothing to pause";
  EXPECT_EQ(2, row.getItemType()) << "paused: a tap continues";
  EXPECT_EQ(ExtrasModelItem::kIconPartial, row.getStatusImageId());
  // The row gives a fraction of the whole, 12000 divided by the file size, compared with a
  // tolerance because it is a float.
  EXPECT_NEAR(float(12000) / float(voiceFile.size()), row.getProgress(), 0.01f);
  // The partial item's icon is handed to the screen controller's icons,
  // which leave it as their paused decoration does (this engine has no
  // font renderer: the bitmap is cleared, the sign not drawn); an unknown
  // item's icon is left as it is.
  ClientBitmap icon(32, 32, 2), unknown(32, 32, 2), paused(32, 32, 2);
  // Three equal bitmaps: one goes through the manager, one is offered for an unknown item and must
  // stay as made, and one is drawn by the controller's icons directly as the reference.
  m->DecorateItemIcon(5, Id(voice), &icon);
  m->DecorateItemIcon(5, 4242, &unknown);
  EXPECT_EQ(ClientBitmap(32, 32, 2).bytes, unknown.bytes) << "no badge without a local item";
  CNavInstructionsRenderer::GetInstance()->GetIcons().DrawDecorations(paused, 2, 0, 0, 0);
  // Checked along with the comparison to the reference, since two bitmaps that were both left
  // untouched would be equal too.
  EXPECT_NE(ClientBitmap(32, 32, 2).bytes, icon.bytes) << "the icons drew into the host's bitmap";
  EXPECT_EQ(paused.bytes, icon.bytes);
  // The manager gives whole percent where the row gave a fraction. Multiplying by 100 before
  // dividing matters: 12000 divided by the larger file size would be 0 in integers.
  EXPECT_EQ(12000 * 100 / int64(voiceFile.size()), m->GetDownloadProgress(5, Id(voice)));
  m->GetItemInfoText(5, Id(voice), 1, text);
  EXPECT_NE(std::string::npos, UiText(&text).find(" - paused")) << UiText(&text);

  server->Clear();
  // The second reply carries only the bytes from 12000 on, and its offset header names the same
  // position, matching what the paused file already holds. It is held so that the cancel meets a
  // running transfer.
  ASSERT_TRUE(server->Script("/tq7_content",
                             "[" + OnlineServer::Reply(206, voiceFile.substr(12000),
                                                       "\"headers\": [[\"X-TQ7-OFFSET\", \"12000\"]], \"hold\": true") +
                                 "]"));
  ASSERT_EQ(0, m->ResumeDownload(5, Id(voice)));
  // Without this wait the cancel could come before the request had reached the server.
  ASSERT_EQ(1, server->WaitHeld(1, 20000));
  EXPECT_EQ(0, m->CancelDownload(5, Id(voice)));
  server->Release(true);
  // The result of the pause is still in the list, so the cancel is the second entry, with code -3.
  ASSERT_TRUE(Until([&] { return hostListener.downloadResults.size() == 2; }));
  EXPECT_EQ(-3, hostListener.downloadResults.back());
  EXPECT_EQ(CContentStoreItem::kStatusNone, voice->GetStatus());
  EXPECT_FALSE(m->HasActiveDownload(Id(voice)));
  // After the cancel the item is back where the test began: nothing local, and therefore -15
  // again.
  EXPECT_EQ(-15, m->CancelDownload(5, Id(voice))) << "nothing local left";
}

// Resuming without room cancels the item: its paused data go.
TEST_F(ExtrasDownloadsTest, AResumeWithoutRoomCancelsTheItem) {
  CContentStoreItem* voice = CatalogueItem(5, voiceFile);
  ExtrasDownloadManager* m = ExtrasDownloadManager::Instance();
  // Stops after 9000 bytes, which leaves much more than 1000 bytes still to fetch.
  ASSERT_TRUE(server->Script("/tq7_content", "[" + OnlineServer::Reply(200, voiceFile, "\"hold_after\": 9000") + "]"));
  ASSERT_EQ(0, m->StartDownload(5, Id(voice), 0));
  ASSERT_TRUE(Until([&] { return voice->GetDownloadedSize() == 9000; }));
  ASSERT_EQ(0, m->PauseDownload(5, Id(voice)));
  ASSERT_TRUE(Until([&] { return !hostListener.downloadResults.empty(); }));
  server->Release(true);
  ASSERT_EQ(CContentStoreItem::kStatusPaused, voice->GetStatus());
  // Lowered only once the item is paused, so that the start had room and only the resume is short
  // of it.
  g_free = 1000;
  // The resume answers -9 for missing space and has already dropped the partial data when it
  // returns: the state is none on the next line, without any tick in between.
  EXPECT_EQ(-9, m->ResumeDownload(5, Id(voice)));
  EXPECT_EQ(CContentStoreItem::kStatusNone, voice->GetStatus());
  EXPECT_FALSE(m->HasActiveDownload(Id(voice)));
  // The host hears of the loss as a change to state 0, which is kStatusNone.
  EXPECT_EQ("status 0", hostListener.downloadEvents.back());
}

TEST_F(ExtrasDownloadsTest, ListenersAreKeptOnceInOrderAndHearEveryStep) {
  ExtrasDownloadManager* m = ExtrasDownloadManager::Instance();
  std::vector<std::string> order;
  Fanned a(&order, "a"), b(&order, "b"), c(&order, "c");
  m->AddDownlodListener(&a);
  m->AddDownlodListener(&b);
  // The second add of the same listener is noticed in the log and ignored: three listeners are
  // counted below, not four.
  m->AddDownlodListener(&a);
  EXPECT_GT(log().Count("found=YES"), 0);
  m->AddDownlodListener(&c);
  EXPECT_EQ(3u, m->GetListenersCount());
  m->RemoveDownlodListener(&b);
  // Removing a listener that is no longer there changes nothing and is logged with a count of 0.
  m->RemoveDownlodListener(&b);
  EXPECT_GT(log().Count("(count=0)"), 0);
  // The remaining listeners are called in the order they were added, and the removed one is not
  // called.
  m->NotifyOnItemStatusChanged(5, 1);
  EXPECT_EQ((std::vector<std::string>{"a status", "c status"}), order);

  // A wrapper passes progress on only when it changed, answers 300.
  CContentStoreItem* voice = CatalogueItem(5, voiceFile);
  wayline_test::RecordingProgress caller;
  // Made with new and never deleted by the test; after NotifyComplete the pointer is not used
  // again, and that order should be kept.
  ExtrasDownloadManager::ProgressListenerWrapper* w =
      new ExtrasDownloadManager::ProgressListenerWrapper(m, voice, &caller);
  EXPECT_EQ(300, w->GetProgressInterval());
  EXPECT_EQ(100, w->GetProgressStep());
  // This local hides the fixture's ui member for the rest of the test.
  DownloadProgressListener ui(notifications.get(), 5, 1);
  EXPECT_EQ(300, ui.GetProgressInterval());
  // The six calls reduce to 5, 10 and 40, and the caller's own listener and the registered ones
  // receive the same reduced series.
  for (int p : {5, 5, 10, 10, 10, 40}) w->NotifyProgress(p);
  EXPECT_EQ((std::vector<int>{5, 10, 40}), caller.progress);
  EXPECT_EQ((std::vector<int32>{5, 10, 40}), a.progress);
  EXPECT_EQ((std::vector<int32>{5, 10, 40}), c.progress);
  w->NotifyComplete(-34, nullptr);
  EXPECT_EQ(std::vector<int>{-34}, caller.codes);
  EXPECT_EQ(std::vector<int32>{-34}, a.results);
  // Both listeners are locals of this test while the manager lives on until TearDown, so they must
  // leave before the function returns.
  m->RemoveDownlodListener(&a);
  m->RemoveDownlodListener(&c);
}

// A second start of one item does not let the first one's end take the
// second one's record.
TEST_F(ExtrasDownloadsTest, EachDownloadKeepsItsOwnRecord) {
  ExtrasDownloadManager* m = ExtrasDownloadManager::Instance();
  CContentStoreItem* voice = CatalogueItem(5, voiceFile);
  // The reply is held so that the first download is still running while the other wrapper reports
  // its end.
  ASSERT_TRUE(server->Script("/tq7_content", "[" + OnlineServer::Reply(200, voiceFile, "\"hold\": true") + "]"));
  wayline_test::RecordingProgress first;
  ASSERT_EQ(0, m->StartItemDownload(voice, &first, 0, 0));
  // Belongs to the same item but was not made by the start above. Its end shows that a record is
  // taken away by the wrapper that owns it and not merely by a matching item identifier.
  ExtrasDownloadManager::ProgressListenerWrapper* stale =
      new ExtrasDownloadManager::ProgressListenerWrapper(m, voice, nullptr);
  // The stale wrapper never held the record: its end leaves it.
  stale->NotifyComplete(-3, nullptr);
  EXPECT_TRUE(m->HasActiveDownload(Id(voice)));
  ASSERT_EQ(1, server->WaitHeld(1, 20000));
  EXPECT_EQ(0, m->CancelItemDownload(voice));
  server->Release(true);
  // Cancelling answers at once, but the record is given up when the transfer has really ended, so
  // the caller's result is awaited first.
  ASSERT_TRUE(Until([&] { return !first.codes.empty(); }));
  EXPECT_FALSE(m->HasActiveDownload(Id(voice)));
}

// The manager dropped while its downloads run (the common UI going away):
// a transfer that ends afterwards installs its item and reports to nothing
// that went with the manager; one whose item goes before it ends leaves
// nothing of the manager's behind (the address-sanitizer build's leak check
// sees what would be left).
TEST_F(ExtrasDownloadsTest, AManagerDroppedWhileADownloadRunsLeavesNothingBehind) {
  CContentStoreItem* voice = nullptr;
  ASSERT_NO_FATAL_FAILURE(DropTheManagerDuringADownload(voice));
  // The reply goes out only now, so the transfer finishes entirely after the manager has been
  // released. Its file must be installed all the same.
  server->Release(true);
  ASSERT_TRUE(Until([&] { return voice->GetStatus() == CContentStoreItem::kStatusInstalled; }));
  EXPECT_TRUE(hostListener.downloadResults.empty()) << "the manager's listener went with it";
  // (The controller's item-status look-ups may make a new manager; it
  // holds nothing of the dropped one's download.)
  if (ExtrasDownloadManager* again = ExtrasDownloadManager::Existing()) {
    EXPECT_FALSE(again->HasActiveDownload(Id(voice))) << "no record of the dropped manager's download";
  }
}

TEST_F(ExtrasDownloadsTest, AManagerDroppedBeforeItsItemsLeavesNothingBehind) {
  CContentStoreItem* voice = nullptr;
  ASSERT_NO_FATAL_FAILURE(DropTheManagerDuringADownload(voice));
  // The item goes with its content manager while its transfer waits.
  manager.reset();
  // The item was destroyed with the content manager, so voice must not be read from here on. The
  // server lets the reply go to a transfer whose item no longer exists.
  server->Release(true);
  EXPECT_TRUE(hostListener.downloadResults.empty());
}

TEST_F(ExtrasDownloadsTest, CompletionsSelectOrKeepTheSettingByKind) {
  ExtrasDownloadManager* m = ExtrasDownloadManager::Instance();
  // One completion: the content type, the setting it concerns, that setting's value before, and
  // whether the file's path should replace it. Types 4 and 5 share the key 82.
  struct Case {
    int32 type;
    int32 key;
    const char* before;
    bool takesPath;
  };
  const Case cases[] = {
      {5, 82, "Automatic", true}, {4, 82, "", true},        {5, 82, "AUTOMATIC", true}, {5, 82, "Anna.tts", false},
      {1, 89, "automatic", true}, {1, 89, "Truck", false}, {2, 81, "", true},          {2, 81, "Night", false},
  };
  // One item per content type, reused by the later cases of that type, so the catalogue does not
  // get a second one.
  std::map<int32, CContentStoreItem*> items;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + " " + c.before);
    if (!items.count(c.type)) items[c.type] = CatalogueItem(c.type, voiceFile, "Item", "FRA");
    CContentStoreItem* item = items[c.type];
    // Copied before the notification, so the expected value does not depend on what the completion
    // does to the item.
    const tq7PWString path = item->GetFilePath();
    SetSetting(c.key, c.before);
    // Reports a completion without any transfer. For type 5 a previous "Automatic" becomes the
    // path while "Anna.tts" stays: an empty value or "automatic" in any case is replaced, a chosen
    // name is kept.
    m->NotifyOnItemDownloadCompleted(c.type, Id(item), 0);
    EXPECT_EQ(c.takesPath ? Narrow(path) : std::string(c.before), Setting(c.key));
    // A failed download selects nothing.
    SetSetting(c.key, "automatic");
    m->NotifyOnItemDownloadCompleted(c.type, Id(item), -3);
    EXPECT_EQ("automatic", Setting(c.key));
  }
  // The first download of a map switches its countries' safety overlay on.
  CContentStoreItem* map = CatalogueItem(3, mapFile, "Monaco", "MCO");
  ASSERT_TRUE(server->Script("/tq7_content", "[" + OnlineServer::Reply(200, mapFile) + "]"));
  wayline_test::RecordingProgress listener;
  ASSERT_EQ(0, m->StartItemDownload(map, &listener, 0, 0));
  // The first request is made while the download is being started, so it can be checked before any
  // tick; the country comes from the code in the catalogue record.
  ASSERT_EQ(1u, overlays.countryRequests.size());
  EXPECT_EQ(0x8100, overlays.countryRequests[0].first);
  EXPECT_EQ(std::vector<std::string>{"MCO"}, overlays.countryRequests[0].second);
  ASSERT_TRUE(Until([&] { return !listener.codes.empty(); }));
  EXPECT_EQ(std::vector<int>{0}, listener.codes);
  EXPECT_EQ(2u, overlays.countryRequests.size()) << "and again when it is complete";
}

TEST_F(ExtrasDownloadsTest, TheLargeDownloadQuestionAndInvalidArguments) {
  CTQ7CommonUiContentDownloader downloader;
  wayline_test::RecordingProgress listener;
  // The last argument is false in every call here. With a listener present, the missing item is
  // what gets logged.
  EXPECT_EQ(-15, downloader.AsyncDownload(nullptr, &listener, false));
  EXPECT_GT(log().Count("CTQ7CommonUiContentDownloader::AsyncDownload - invalid item"), 0);
  // With both missing the log names the listener, so the listener is checked before the item; the
  // answer is -15 either way.
  EXPECT_EQ(-15, downloader.AsyncDownload(nullptr, nullptr, false));
  EXPECT_GT(log().Count("CTQ7CommonUiContentDownloader::AsyncDownload - invalid listener"), 0);
  EXPECT_EQ(0u, server->Requests().size()) << "nothing started";

  // The downloader keeps the item and listener of its last download (here
  // one cancelled on the way): a "no" to the question refuses them, a "yes"
  // downloads the kept item.
  CContentStoreItem* voice = CatalogueItem(5, voiceFile);
  // Two replies in order: the first stalls after 9000 bytes and is cancelled, the second is
  // complete and serves the download started by the "yes".
  ASSERT_TRUE(server->Script("/tq7_content", "[" + OnlineServer::Reply(200, voiceFile, "\"hold_after\": 9000") + "," +
                                                 OnlineServer::Reply(200, voiceFile) + "]"));
  ASSERT_EQ(0, downloader.AsyncDownload(voice, &listener, false));
  ASSERT_TRUE(Until([&] { return voice->GetDownloadedSize() == 9000; }));
  ASSERT_EQ(0, ExtrasDownloadManager::Instance()->CancelItemDownload(voice));
  ASSERT_TRUE(Until([&] { return listener.codes.size() == 1; }));
  server->Release(true);
  EXPECT_EQ(-3, listener.codes.back()) << "cancelled";
  // Taken after the cancelled download, so the later counts show only what the two answers to the
  // question cause.
  const size_t asked = server->Requests().size();
  // A "no" reports to the kept listener before it returns, hence the check without ticks. Its
  // code, -3, is the same as for a cancelled transfer.
  downloader.GetConfirmationListener()->OnConfirmation(0);
  ASSERT_EQ(2u, listener.codes.size());
  EXPECT_EQ(-3, listener.codes.back()) << "a no";
  EXPECT_EQ(asked, server->Requests().size()) << "a no starts nothing";
  // A "yes" starts the transfer again and GetLastResult gives the outcome of that start; the
  // outcome of the transfer reaches the listener later as its third code.
  downloader.GetConfirmationListener()->OnConfirmation(1);
  EXPECT_EQ(0, downloader.GetLastResult());
  ASSERT_TRUE(Until([&] { return listener.codes.size() == 3; }));
  EXPECT_EQ(0, listener.codes.back());
  EXPECT_EQ(asked + 1, server->Requests().size()) << "a yes downloads the kept item";
  EXPECT_EQ(-15, ExtrasDownloadManager::Instance()->StartItemDownload(nullptr, &listener, 0, 0));
  EXPECT_EQ(-15, ExtrasDownloadManager::Instance()->PauseItemDownload(nullptr));
  EXPECT_EQ(-15, ExtrasDownloadManager::Instance()->CancelItemDownload(nullptr));
  EXPECT_EQ(-15, ExtrasDownloadManager::Instance()->ResumeItemDownload(nullptr, &listener, 0));
}

// A lack of space cancels every download but the installed and the paused
// ones, last to first, car models first; stopped downloads lose their data.
TEST_F(ExtrasDownloadsTest, NoSpaceCancelsTheOtherDownloads) {
  ExtrasDownloadManager* m = ExtrasDownloadManager::Instance();
  // Two stalled replies, one for each voice, so both items stop with 9000 bytes.
  ASSERT_TRUE(server->Script("/tq7_content", "[" + OnlineServer::Reply(200, voiceFile, "\"hold_after\": 9000") + "," +
                                                 OnlineServer::Reply(200, voiceFile, "\"hold_after\": 9000") + "]"));
  CContentStoreItem* stopped = CatalogueItem(5, voiceFile, "Anna", "FRA");
  CContentStoreItem* paused = CatalogueItem(4, voiceFile, "Bob", "FRA");
  wayline_test::RecordingProgress l1, l2;
  ASSERT_EQ(0, m->StartItemDownload(stopped, &l1, 0, 0));
  ASSERT_EQ(0, m->StartItemDownload(paused, &l2, 0, 0));
  ASSERT_TRUE(Until([&] { return stopped->GetDownloadedSize() == 9000 && paused->GetDownloadedSize() == 9000; }));
  // Paused on the item directly, not through the manager. Both files carry the pause mark
  // afterwards, and the next steps remove it from the first one.
  ASSERT_EQ(0, stopped->Pause(true));
  ASSERT_EQ(0, paused->Pause(true));
  ASSERT_TRUE(Until([&] { return !l1.codes.empty() && !l2.codes.empty(); }));
  server->Release(true);
  // The first one's partial file as a stopped transfer leaves it: no mark.
  const std::string stoppedPath = Narrow(stopped->GetFilePath());
  std::string bytes = shop_test::ReadFile(stoppedPath);
  // The bytes changed below end at offset 14, so the file must have at least 15; this check asks
  // for 16.
  ASSERT_GT(bytes.size(), 15u);
  // Clears the four bytes at offsets 11 to 14 and leaves the length alone, so the file still
  // counts as holding its 9000 bytes.
  std::fill(bytes.begin() + 11, bytes.begin() + 15, '\0');
  { std::ofstream(stoppedPath, std::ios::binary | std::ios::trunc) << bytes; }
  // The item keeps its old state until it reads its file again; with the mark gone it is then
  // partial and no longer paused.
  ASSERT_EQ(0, stopped->Reread());
  ASSERT_EQ(CContentStoreItem::kStatusPartial, stopped->GetStatus());
  ASSERT_EQ(CContentStoreItem::kStatusPaused, paused->GetStatus());
  // No item has the identifier 777. The code -9 alone sets off the clearing, which is finished
  // when the call returns.
  m->NotifyOnItemDownloadCompleted(5, 777, -9);
  EXPECT_EQ(CContentStoreItem::kStatusNone, stopped->GetStatus()) << "its partial data went";
  EXPECT_FALSE(tq7PFiles::Exists(tq7PWString(stoppedPath.c_str()).GetString()));
  EXPECT_EQ(CContentStoreItem::kStatusPaused, paused->GetStatus()) << "paused by the user: kept";
  EXPECT_GT(hostListener.downloadEvents.size(), 0u);
  EXPECT_EQ("status 0", hostListener.downloadEvents.back()) << "the host hears the new state";
}

// The downloads an earlier run left partial are resumed one timer step
// later: a stopped transfer continues from its offset and completes; one
// paused by the user stays paused.
TEST_F(ExtrasDownloadsTest, PartialDownloadsAreResumedAndPausedOnesKept) {
  ExtrasDownloadManager* m = ExtrasDownloadManager::Instance();
  // Both transfers stall after 9000 bytes, so each item has something to continue from.
  ASSERT_TRUE(server->Script("/tq7_content", "[" + OnlineServer::Reply(200, voiceFile, "\"hold_after\": 9000") + "," +
                                                 OnlineServer::Reply(200, voiceFile, "\"hold_after\": 9000") + "]"));
  CContentStoreItem* stopped = CatalogueItem(5, voiceFile, "Anna", "FRA");
  CContentStoreItem* paused = CatalogueItem(4, voiceFile, "Bob", "FRA");
  wayline_test::RecordingProgress l1, l2;
  ASSERT_EQ(0, m->StartItemDownload(stopped, &l1, 0, 0));
  ASSERT_EQ(0, m->StartItemDownload(paused, &l2, 0, 0));
  ASSERT_TRUE(Until([&] { return stopped->GetDownloadedSize() == 9000 && paused->GetDownloadedSize() == 9000; }));
  ASSERT_EQ(0, stopped->Pause(true));
  ASSERT_EQ(0, paused->Pause(true));
  ASSERT_TRUE(Until([&] { return !l1.codes.empty() && !l2.codes.empty(); }));
  server->Release(true);
  // The first one's file as a transfer stopped by the process's end leaves
  // it: no pause mark.
  const std::string stoppedPath = Narrow(stopped->GetFilePath());
  std::string bytes = shop_test::ReadFile(stoppedPath);
  ASSERT_GT(bytes.size(), 15u);
  // The same four bytes as the pause mark are cleared, which is the only difference between the
  // two partial files as far as resuming goes.
  std::fill(bytes.begin() + 11, bytes.begin() + 15, '\0');
  { std::ofstream(stoppedPath, std::ios::binary | std::ios::trunc) << bytes; }
  ASSERT_EQ(0, stopped->Reread());
  ASSERT_EQ(CContentStoreItem::kStatusPartial, stopped->GetStatus());
  ASSERT_EQ(CContentStoreItem::kStatusPaused, paused->GetStatus());
  server->Clear();
  // Only one reply is scripted, the rest of the file from 9000 on, because only the item without a
  // pause mark should ask.
  ASSERT_TRUE(server->Script("/tq7_content",
                             "[" + OnlineServer::Reply(206, voiceFile.substr(9000),
                                                       "\"headers\": [[\"X-TQ7-OFFSET\", \"9000\"]]") + "]"));
  hostListener.downloadResults.clear();
  const size_t before = ContentRequests();
  // Compared as a difference, since the message may already have been logged before this point.
  const auto resumes = log().Count("[ExtrasDownloadManager] Resuming suspended downloads");
  // SetUp makes the controller, so this branch runs only if it has been dropped since; resuming
  // needs it and answers -21 without it.
  if (!CNavInstructionsRenderer::HasInstance()) {
    EXPECT_EQ(-21, m->ResumePausedDownloads()) << "no top-level controller yet";
    CNavInstructionsRenderer::GetInstance();
  }
  EXPECT_EQ(0, m->ResumePausedDownloads());
  EXPECT_EQ(resumes + 1, log().Count("[ExtrasDownloadManager] Resuming suspended downloads"));
  ASSERT_TRUE(Until([&] { return stopped->GetStatus() == CContentStoreItem::kStatusInstalled; }));
  // The size counts the 9000 bytes kept from the first transfer as well as those of the second.
  EXPECT_EQ(int64(voiceFile.size()), stopped->GetDownloadedSize());
  EXPECT_EQ(voiceFile, shop_test::ReadFile(Narrow(stopped->GetFilePath()))) << "the whole file, installed";
  EXPECT_EQ(CContentStoreItem::kStatusPaused, paused->GetStatus()) << "paused by the user: kept";
  EXPECT_EQ(before + 1, ContentRequests()) << "only the stopped one was asked for";
}

TEST_F(ExtrasDownloadsTest, ContentRowsByState) {
  CContentStoreItem* voice = CatalogueItem(5, voiceFile, "Marie", "FRA");
  CContentStoreItem* recorded = CatalogueItem(4, voiceFile, "Paul", "FRA");
  ExtrasModelItem row(voice);
  EXPECT_EQ("Marie", UiText(row.getSimpleText()));
  EXPECT_EQ("", UiText(row.getDetailedText()));
  EXPECT_TRUE(row.hasContentId());
  EXPECT_EQ(Id(voice), row.getContentId());
  // A text-to-speech voice sorts by its country's name, then its own.
  ASSERT_NE(nullptr, CStaticData::GetSceneMgr());
  // The country code is packed with its first letter in the lowest byte: F, R and A give 0x415246.
  // The name may be null, in which case the sort text is expected to be the voice's name alone.
  const wchar* country = CStaticData::GetSceneMgr()->GetUIStrings().GetCountryName('F' | 'R' << 8 | 'A' << 16);
  EXPECT_EQ((country ? Narrow(tq7PWString(country)) : std::string()) + "Marie", UiText(row.getSortText()));
  ExtrasModelItem voiceRow(recorded);
  // A recorded voice sorts by its own name first and then a digit for the gender, without the
  // country.
  EXPECT_EQ("Paul2", UiText(voiceRow.getSortText())) << "gender \"f\" is neither male nor female";
  EXPECT_EQ(0.0f, row.getProgress()) << "size 0, nothing local";
  EXPECT_FALSE(row.canRemove()) << "state 0";
  EXPECT_FALSE(row.remove());
  EXPECT_FALSE(row.hasProgress());
  // A checked row shows the check mark in place of the state's icon; the mark is taken off again
  // so it does not affect the rest.
  row.setChecked(true);
  EXPECT_EQ(ModelItem::kCheckedIconId, row.getStatusImageId());
  row.setChecked(false);
  ExtrasModelItem none(nullptr);
  // A row without an item is allowed: it answers defaults, with -1 for no icon.
  EXPECT_EQ(5, none.getItemType()) << "no known state";
  EXPECT_EQ(-1, none.getStatusImageId());

  // A start that fails shows its error's text.
  itemHost.address.Empty();
  // The manager reads the address through its pointer to itemHost, so emptying it makes this start
  // fail at once. The error is negative and is handed back by the action itself.
  const int32 failed = row.performAction(0);
  EXPECT_GT(0, failed) << "the start's failure is the answer";
  ASSERT_EQ(1u, ui->factory.dialogs.size());
  EXPECT_EQ("", ui->factory.titles[0]);
  // The expected text number comes from the utility's own mapping of the error, so the test does
  // not depend on which error the start gives.
  EXPECT_EQ("text " + std::to_string(CTQ7CommonUiUtil::Get()->GetErrorStringId(failed)), ui->factory.messages[0]);
  // The dialog is still open and is removed here, before TearDown drops the factory.
  ui->factory.DestroyOpenDialogs();
}

// Removing an installed voice whose file is read-only (as a user without
// rights over it, since root may write anything) leaves it in place.
TEST_F(ExtrasDownloadsTest, AReadOnlyInstalledFileIsNotRemoved) {
  CContentStoreItem* voice = CatalogueItem(5, voiceFile, "Marie", "FRA");
  ASSERT_TRUE(server->Script("/tq7_content", "[" + OnlineServer::Reply(200, voiceFile) + "]"));
  wayline_test::RecordingProgress listener;
  ASSERT_EQ(0, ExtrasDownloadManager::Instance()->StartItemDownload(voice, &listener, 0, 0));
  ASSERT_TRUE(Until([&] { return !listener.codes.empty(); }));
  ASSERT_EQ(CContentStoreItem::kStatusInstalled, voice->GetStatus());
  const std::string path = Narrow(voice->GetFilePath());
  ExtrasModelItem row(voice);
  // Shows that removal is refused below because of the file's mode and not because of the item's
  // state.
  EXPECT_TRUE(row.canRemove()) << "a writable file";
  ASSERT_EQ(0, chmod(path.c_str(), 0444));
  // The folders on the way may be entered by anyone.
  for (std::string dir = path.substr(0, path.rfind('/')); dir.size() > root.size(); dir = dir.substr(0, dir.rfind('/')))
    chmod(dir.c_str(), 0755);
  chmod(root.c_str(), 0755);
  if (geteuid() == 0) {
    // The check itself as an unprivileged user: the file's attributes.
    fflush(nullptr);
    // Giving up root cannot be undone in a process, so it happens in a child and the test itself
    // keeps its rights.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The group is changed first, since after setuid the process would no longer have the right
      // to do it. Exit code 3 tells this failure apart from a wrong answer.
      if (setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
      // remove is tried only if canRemove has said no, and must refuse too. _exit ends the child
      // without running the test program's exit handlers or the remaining tests.
      _exit(row.canRemove() || row.remove() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    // A child killed by a signal has no exit code, so that is ruled out before the code is read.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(0, WEXITSTATUS(status)) << "read-only: not removable (3: no unprivileged user)";
  } else {
    EXPECT_FALSE(row.canRemove());
    EXPECT_FALSE(row.remove());
  }
  struct stat st;
  EXPECT_EQ(0, stat(path.c_str(), &st)) << "nothing deleted";
  EXPECT_EQ(CContentStoreItem::kStatusInstalled, voice->GetStatus());
  // Makes the file writable again before the fixture cleans up.
  chmod(path.c_str(), 0644);
}

}  // namespace

// The utility names voice items of the content lists: the language before a
// bracket, else the text of the item's language; the bracketed qualifier.
TEST_F(ExtrasDownloadsTest, TheUtilityNamesVoiceItemsAndTheSelectedVoice) {
  CContentStoreItem* plain = CatalogueItem(5, voiceFile, "Marie", "FRA");
  // The bracket splits this name into "Paul" for the language and "premium" for the qualifier.
  // "Marie" has none, so its language comes from the item and its qualifier is the whole name.
  CContentStoreItem* qualified = CatalogueItem(4, voiceFile, "Paul (premium)", "FRA");
  CTQ7CommonUiUtil* util = CTQ7CommonUiUtil::Get();
  TStringImpl text;
  util->GetVoiceLanguageName(*plain, text);
  EXPECT_EQ("S898", UiText(&text)) << "the text of the item's language, fra";
  util->GetVoiceQualifier(*plain, text);
  EXPECT_EQ("Marie", UiText(&text));
  util->GetVoiceLanguageName(*qualified, text);
  EXPECT_EQ("Paul", UiText(&text));
  util->GetVoiceQualifier(*qualified, text);
  EXPECT_EQ("premium", UiText(&text));

  // The kind tests read the items' public faces.
  const struct {
    CContentStoreItem* item;
    tq7Api::TExtrasType type;
    bool recorded, tts;
  } kinds[] = {{qualified, 4, true, false},
               {plain, 5, false, true},
               {CatalogueItem(3, voiceFile), 3, false, false},
               {CatalogueItem(1, voiceFile), 1, false, false}};
  // The two predicates on an item and the one on a bare type must agree: types 4 and 5 are voices,
  // while 3 and 1 are neither recorded nor synthetic.
  for (const auto& k : kinds) {
    const tq7Api::IExtrasItem& face = *tq7ApiImpl::PublicItem(k.item);
    ASSERT_EQ(k.type, face.GetType());
    EXPECT_EQ(k.recorded, IsRecordedVoiceItem(face)) << k.type;
    EXPECT_EQ(k.tts, IsTtsVoiceItem(face)) << k.type;
    EXPECT_EQ(k.recorded || k.tts, IsVoiceItemType(k.type)) << k.type;
  }

  // The engine's selected voice has no file among the content lists: no
  // item, and the name of a synthetic voice is text 656.
  tq7Api::IVoice* selected = nullptr;
  ASSERT_EQ(0, CStaticData::GetServicesManager()->GetCommonSettings()->GetVoice(selected));
  ASSERT_NE(nullptr, selected);
  // The type is copied out before Release, because the reference obtained from GetVoice is given
  // back there and the voice is not touched afterwards.
  const int selectedType = selected->GetType();
  selected->Release();
  EXPECT_EQ(nullptr, util->FindCurrentVoiceItem());
  // Filled beforehand so that an empty result proves the call cleared the text and did not just
  // leave it alone.
  text.Assign(TStringImpl("stale"));
  util->GetCurrentVoiceName(text);
  EXPECT_EQ(selectedType == tq7Api::IVoice::eComputer ? "S656" : "", UiText(&text));

  // Tells a missing content manager apart from a lookup that finds nothing; both answer null. The
  // manager is put back afterwards.
  ExtrasDownloadManager::Instance()->SetContentManager(nullptr);
  EXPECT_EQ(nullptr, util->FindCurrentVoiceItem()) << "no content manager";
  ExtrasDownloadManager::Instance()->SetContentManager(manager.get());
}
