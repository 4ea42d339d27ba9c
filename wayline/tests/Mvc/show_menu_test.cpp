// The show menu on the engine started through the common UI with the written
// Andorra map: the rows read from the common UI's settings store, the POI
// categories of its set 93, the online overlays of the engine's overlay
// client; taps written into the store, whose change handlers switch the
// traffic and the buildings on the map view attached to it. The overlays
// controller (the Java side's) is a recorder.
#include <gtest/gtest.h>

#include <LandmarkApi.h>
#include <MarkerOverlayApi.h>
#include <ServicesManager.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ApiImpl/product_root.h"
#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/JSR293/MapServicePreferences.h"
#include "Engine/MapOverlay/Markers/MarkerOverlayInfo.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiSettings.h"
#include "Engine/TQ7CommonUi/mvc/list/ShowMenu.h"
#include "Engine/TQ7CommonUi/mvc/menu/MenuController.h"
#include "Engine/Utils/OverlayReplies.h"
#include "Engine/Utils/OverlaysOffboard.h"
#include "support/common_ui_host.h"
#include "support/generated_icons.h"
#include "support/recording_overlays.h"
#include "support/ui_views.h"
#include "support/wwm_writer.h"
#include "support/sized_gl_context.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiNetworkProvider.h"

namespace {

using tq7ApiImpl::TStringImpl;
using wayline_test::ListScreensScope;
using wayline_test::RecordingListView;

class ShowMenuTest : public wayline_test::CommonUiHost {
 protected:
  void SetUp() override {
    CommonUiHost::SetUp();
    if (HasFatalFailure()) return;
    WriteUiStrings({{30, u"Show"},       {116, u"Layers"},  {120, u"Map style"}, {40, u"Points of interest"},
                    {143, u"Traffic"},   {118, u"Buildings"}, {39, u"Favourites"}, {663, u"Classic"},
                    {122, u"Satellite"}, {124, u"All categories"}});
    const wwm_test::Bytes world = wwm_test::AndorraWorld(apiimpl_test::AndorraCountry());
    for (const std::string& base : {phone, card}) wayline_test::WriteFile(base + "Data/Res/WWM.mmd", world);
    const std::string folder = root + "/settings";
    ASSERT_EQ(0, system(("mkdir -p '" + folder + "'").c_str()));
    const TStringImpl f(folder.c_str());
    tq7CommonUi::CTQ7CommonUiSettings::SetSettingsFolder(&f);
    ASSERT_NE(nullptr, CNavInstructionsRenderer::GetInstance());
    ASSERT_EQ(0, StartCommonUi());
    ASSERT_NE(nullptr, apiimpl_test::WriteAndorraMap(*Manager(), true));
    store = CNavInstructionsRenderer::GetInstance()->GetSettings();
    ASSERT_NE(nullptr, store);
    ASSERT_TRUE(store->IsInitialized());
    OverlaysController::SetInstance(&overlays);
    scope.reset(new ListScreensScope());
    mvc::RegisterMenuScreens();
  }
  void TearDown() override {
    if (scope) {
      scope->CloseOpenViews();
      timer.Tick(5);
    }
    scope.reset();
    OverlaysController::SetInstance(nullptr);
    if (store) store->AttachMapService(nullptr);
    store = nullptr;
    if (service) service->DetachRenderingArea();
    if (service) Manager()->Release(service);
    service = nullptr;
    tq7CommonUi::CTQ7CommonUiSettings::SetSettingsFolder(nullptr);
    CommonUiHost::TearDown();
  }
  // The online client's list: overlays of these ids and names.
  void GiveOverlays(const std::vector<std::pair<uint16, std::string>>& entries) {
    OverlaysOffboard* client = Engine() ? Engine()->GetOverlaysOffboard() : nullptr;
    ASSERT_NE(nullptr, client);
    auto list = std::make_shared<OverlaysOffboard::TOverlaysList>();
    for (const auto& e : entries) {
      OverlaysOffboard::OverlayInfo info;
      info.id = e.first;
      info.name.Begin(e.second.size());
      info.name.Write(e.second.data(), uint32(e.second.size()));
      list->emplace_back(info);
    }
    client->OnOverlaysListReceived(list, 0);
    ASSERT_EQ(int(entries.size()), Manager()->GetOnlineMarkerOverlays()->GetOverlayCount());
  }
  mvc::ShowController* Open() {
    auto* c = dynamic_cast<mvc::ShowController*>(GenericControllerImpl::createForFeature(7));
    view = scope ? scope->factory.Last() : nullptr;
    if (view) view->Read();
    return c;
  }
  std::vector<std::string> Texts(int32 chapter) {
    std::vector<std::string> out;
    if (!view || size_t(chapter) >= view->chapters.size()) return out;
    for (const auto& r : view->chapters[size_t(chapter)].rows) out.push_back(r.text);
    return out;
  }
  tq7Api::ITQ7PoiCategories* Categories() {
    tq7Api::ITQ7PoiCategories* set = nullptr;
    return store->GetPoiCategories(93, set) ? set : nullptr;
  }
  bool StoredBool(int32 id) {
    bool v = false;
    return store->GetBool(id, v) && v;
  }
  void AttachMap() {
    ASSERT_EQ(0, Manager()->Produce(service, &mapListener));
    ASSERT_NE(nullptr, service);
    ASSERT_TRUE(store->AttachMapService(service));
  }

  tq7CommonUi::CTQ7CommonUiSettings* store = nullptr;  // the screen controller's
  std::unique_ptr<ListScreensScope> scope;
  wayline_test::RecordingOverlays overlays;
  RecordingListView* view = nullptr;
  tq7Api::IMapService* service = nullptr;
  wayline_test::SizedGLContext surface;
};

// Three chapters: the layers (traffic, buildings, the listed overlays,
// favourites), the two map styles and the categories under "all"; the
// safety overlay only while the safety data is installed, overlay 40960
// never. The controller watches the overlays until its view closes.
TEST_F(ShowMenuTest, TheRowsFollowTheStoreAndTheOverlayList) {
  GiveOverlays({{0x8100, "Safety cameras"}, {0xA000, "Hidden"}, {0x8200, "Webcams"}});
  tq7Api::ITQ7PoiCategories* set = Categories();
  ASSERT_NE(nullptr, set);
  const int32 count = set->GetCategories()->Count();
  ASSERT_GT(count, 1);
  struct Case {
    bool safety;
    std::vector<std::string> layers;
  } cases[] = {{true, {"Traffic", "Buildings", "Safety cameras", "Webcams", "Favourites"}},
               {false, {"Traffic", "Buildings", "Webcams", "Favourites"}}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.safety);
    ASSERT_TRUE(store->SetBool(14, k.safety));
    mvc::ShowController* c = Open();
    ASSERT_NE(nullptr, c);
    ASSERT_NE(nullptr, view);
    EXPECT_EQ(2, c->getStyleType());
    EXPECT_EQ("Show", view->title);
    ASSERT_EQ(3u, view->chapters.size());
    EXPECT_EQ("Layers", view->chapters[0].title);
    EXPECT_EQ("Map style", view->chapters[1].title);
    EXPECT_EQ("Points of interest", view->chapters[2].title);
    EXPECT_EQ(k.layers, Texts(0));
    EXPECT_EQ((std::vector<std::string>{"Classic", "Satellite"}), Texts(1));
    std::vector<std::string> categories{"All categories"};
    for (int32 i = 0; i < count; ++i) categories.push_back(wayline_test::UiText(&set->GetCategories()->GetAt(i)->GetName()));
    EXPECT_EQ(categories, Texts(2));
    EXPECT_EQ(int64(set->GetCategories()->GetAt(0)->GetId()), c->getModel()->getItemExtrasId(2, 1));
    EXPECT_EQ(1u, overlays.observers.count(c));
    view->Close();
    EXPECT_EQ(0u, overlays.observers.count(c)) << "left at the close";
    timer.Tick(5);
  }
}

// Traffic and buildings: a tap writes the negation into the store, whose
// handlers switch the map view; the row is redrawn and shows the check
// mark while on. Without a map view the store refuses the buildings write:
// the row stays as it was and nothing is redrawn.
TEST_F(ShowMenuTest, TheLayerRowsSwitchTheMapThroughTheStore) {
  wayline_test::GeneratedIcons icons({22014});
  ASSERT_TRUE(icons.ok);
  ASSERT_TRUE(StoredBool(25)) << "buildings are shown at first";
  mvc::ShowController* c = Open();
  ASSERT_NE(nullptr, c);
  const size_t before = view->notices.size();
  view->Tap(0, 1);
  EXPECT_TRUE(StoredBool(25)) << "refused without a map view";
  EXPECT_EQ(before, view->notices.size());
  view->Close();
  timer.Tick(5);

  AttachMap();
  ASSERT_FALSE(HasFatalFailure());
  tq7Api::IMapServicePreferences* prefs = service->GetPreferences();
  ASSERT_NE(nullptr, prefs);
  tq7Api::IMapLayers* layers = prefs->GetMapLayers();
  ASSERT_NE(nullptr, layers);
  c = Open();
  ASSERT_NE(nullptr, c);
  for (bool on : {false, true}) {
    SCOPED_TRACE(on);
    view->notices.clear();
    view->Tap(0, 1);
    EXPECT_EQ(on, StoredBool(25));
    EXPECT_EQ(on ? layers->GetDefaultZoomLimit(3, 12) : -1, layers->GetZoomLimit(3, 12));
    EXPECT_EQ(std::vector<std::string>{"item 0,1"}, view->notices);
    EXPECT_EQ(on, view->ReadItem(0, 1).checked);
    const uint32* mark = c->getStatusImage(0, 1, 64, 64);
    ASSERT_NE(nullptr, mark);
    EXPECT_EQ(on ? wayline_test::GeneratedIcons::PixelOf(22014) : 0u, mark[100]);
  }
  auto* mapPrefs = dynamic_cast<CMapServicePreferences*>(prefs);
  ASSERT_NE(nullptr, mapPrefs);
  const bool traffic = StoredBool(23);
  view->Tap(0, 0);
  EXPECT_EQ(!traffic, StoredBool(23));
  EXPECT_EQ(!traffic, mapPrefs->GetTrafficSwitch());
  view->Tap(0, 0);
  EXPECT_EQ(traffic, StoredBool(23));
  EXPECT_EQ(traffic, mapPrefs->GetTrafficSwitch());
}

// The categories: "all" hides every category and unchecks itself, and
// shows them all again; hiding one unchecks "all", showing the last hidden
// one checks it again; each change is stored in set 93.
TEST_F(ShowMenuTest, TheCategoryRowsAndAllCategoriesKeepEachOtherInStep) {
  wayline_test::GeneratedIcons icons({22014});
  ASSERT_TRUE(icons.ok);
  tq7Api::ITQ7PoiCategories* set = Categories();
  ASSERT_NE(nullptr, set);
  const int32 count = set->GetCategories()->Count();
  ASSERT_GT(count, 1);
  for (int32 i = 0; i < count; ++i) set->SetVisible(true, i);
  // The store applies the set to the map view it is attached to.
  AttachMap();
  ASSERT_FALSE(HasFatalFailure());
  mvc::ShowController* c = Open();
  ASSERT_NE(nullptr, c);
  auto* model = dynamic_cast<mvc::ShowModel*>(c->getModel());
  ASSERT_NE(nullptr, model);
  EXPECT_TRUE(model->isAllChecked());
  EXPECT_TRUE(view->ReadItem(2, 0).hasStatusImage);

  view->Tap(2, 0);
  EXPECT_FALSE(model->isAllChecked());
  for (int32 i = 0; i < count; ++i) {
    EXPECT_FALSE(set->IsVisible(i)) << i;
    EXPECT_FALSE(view->ReadItem(2, i + 1).checked) << i;
  }
  EXPECT_FALSE(view->ReadItem(2, 0).hasStatusImage);
  view->Tap(2, 0);
  EXPECT_TRUE(model->isAllChecked());
  for (int32 i = 0; i < count; ++i) EXPECT_TRUE(set->IsVisible(i)) << i;

  // One hidden: "all" unchecked and redrawn; shown again: checked.
  view->notices.clear();
  view->Tap(2, 2);
  EXPECT_FALSE(set->IsVisible(1));
  EXPECT_FALSE(model->isAllChecked());
  EXPECT_NE(view->notices.end(), std::find(view->notices.begin(), view->notices.end(), "item 2,0"));
  EXPECT_NE(view->notices.end(), std::find(view->notices.begin(), view->notices.end(), "item 2,2"));
  // The store kept the change: a new store reads it from the file.
  {
    tq7CommonUi::CTQ7CommonUiSettings again;
    ASSERT_TRUE(again.Initialize());
    tq7Api::ITQ7PoiCategories* read = nullptr;
    ASSERT_TRUE(again.GetPoiCategories(93, read));
    EXPECT_FALSE(read->IsVisible(1));
    EXPECT_TRUE(read->IsVisible(0));
  }
  view->Tap(2, 2);
  EXPECT_TRUE(set->IsVisible(1));
  EXPECT_TRUE(model->isAllChecked());
  EXPECT_TRUE(view->ReadItem(2, 0).hasStatusImage);
}

// The map styles: choosing the other style writes it, choosing the current
// one leaves it; both rows are redrawn each time and only the chosen one
// carries the check mark. A tap in a chapter past the third does nothing.
TEST_F(ShowMenuTest, TheMapStyleRowsChooseOneStyle) {
  wayline_test::GeneratedIcons icons({22014});
  ASSERT_TRUE(icons.ok);
  // The style is the map view's: a view with its drawing surface.
  ASSERT_EQ(0, Manager()->Produce(service, &mapListener));
  ASSERT_NE(nullptr, service);
  ASSERT_EQ(0, service->AttachRenderingArea(&surface, 0));
  ASSERT_TRUE(store->AttachMapService(service));
  ASSERT_TRUE(store->SetInt(58, 0));
  mvc::ShowController* c = Open();
  ASSERT_NE(nullptr, c);
  struct Case {
    int32 tap, after;
  } cases[] = {{1, 1}, {1, 1}, {0, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.tap);
    view->notices.clear();
    view->Tap(1, k.tap);
    int32 style = -1;
    ASSERT_TRUE(store->GetInt(58, style));
    EXPECT_EQ(k.after, style);
    EXPECT_EQ((std::vector<std::string>{"item 1,0", "item 1,1"}), view->notices);
    EXPECT_EQ(k.after == 0, view->ReadItem(1, 0).checked);
    EXPECT_EQ(k.after == 1, view->ReadItem(1, 1).checked);
    EXPECT_EQ(k.after == 0, view->ReadItem(1, 0).hasStatusImage);
    EXPECT_EQ(k.after == 1, view->ReadItem(1, 1).hasStatusImage);
  }
  view->notices.clear();
  c->didTapItem(3, 0);
  c->didTapItem(-1, 0);
  EXPECT_TRUE(view->notices.empty());
}

// An overlay row asks the overlays controller to switch it; the safety
// overlay switched on while connected is fetched again. A new overlay list
// rebuilds the rows; a shop notice only redraws them.
TEST_F(ShowMenuTest, TheOverlayRowsSwitchThroughTheControllerAndFollowItsUpdates) {
  GiveOverlays({{0x8100, "Safety cameras"}, {0x8200, "Webcams"}});
  tq7CommonUi::CTQ7CommonUiNetworkProvider provider;
  provider.OnConnectionStatusChanged(tq7Api::ITQ7CommonUiNetworkProvider::eWifi, tq7Api::INetworkListener::eNoProxy, nullptr, 0);
  CNavInstructionsRenderer::GetInstance()->SetNetworkProvider(&provider);
  mvc::ShowController* c = Open();
  ASSERT_NE(nullptr, c);
  ASSERT_EQ("Webcams", Texts(0).at(3));
  view->Tap(0, 3);
  view->Tap(0, 2);
  EXPECT_EQ((std::vector<std::string>{"33280 on", "33024 on", "refresh 33024"}), overlays.calls);
  EXPECT_TRUE(view->ReadItem(0, 2).checked);
  view->Tap(0, 2);
  EXPECT_EQ("33024 off", overlays.calls.back()) << "no refresh when switched off";
  provider.OnConnectionStatusChanged(tq7Api::ITQ7CommonUiNetworkProvider::eNone, tq7Api::INetworkListener::eNoProxy, nullptr, 0);
  view->Tap(0, 2);
  EXPECT_EQ("33024 on", overlays.calls.back()) << "no refresh offline";

  GiveOverlays({{0x8200, "Webcams"}});
  view->notices.clear();
  overlays.Updated();
  EXPECT_EQ(std::vector<std::string>{"all"}, view->notices);
  EXPECT_EQ((std::vector<std::string>{"Traffic", "Buildings", "Webcams", "Favourites"}), Texts(0));
  // A shop notice: redrawn, not rebuilt (the rows stay those of the list
  // read at the last rebuild).
  GiveOverlays({{0x8300, "Parking"}, {0x8200, "Webcams"}});
  view->notices.clear();
  EXPECT_TRUE(c->onShopContentChanged());
  EXPECT_EQ(std::vector<std::string>{"all"}, view->notices);
  EXPECT_EQ((std::vector<std::string>{"Traffic", "Buildings", "Webcams", "Favourites"}), Texts(0));
  CNavInstructionsRenderer::GetInstance()->SetNetworkProvider(nullptr);
}

}  // namespace
