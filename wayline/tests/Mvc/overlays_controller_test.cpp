// The online overlays' controller on the engine started through the common UI
// with the written Andorra map: the overlay client's list, the main map view
// the augmented-reality controller makes on a headless screen, the common
// UI's settings store that the top-level controller registers for the
// visibility switches.
#include <gtest/gtest.h>

#include <MarkerOverlayApi.h>
#include <OnlineOverlaysApi.h>
#include <ServicesManager.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ApiImpl/product_root.h"
#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/ApiImpl/CommonSettings.h"
#include "Engine/JSR293/MapServicePreferences.h"
#include "Engine/MapOverlay/Markers/MarkerOverlayRegistry.h"
#include "Engine/StringRes/CommonUiAccessors.h"
#include "Engine/TQ7CommonUi/AugRealController.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiSettings.h"
#include "Engine/TQ7CommonUi/mvc/menu/MenuController.h"
#include "Engine/TQ7CommonUi/mvc/overlays/OverlaysControllerImpl.h"
#include "Engine/Utils/OverlaysOffboard.h"
#include "Platform/Periphery/ApiList.h"
#include "Platform/Periphery/ApiString.h"
#include "support/common_ui_host.h"
#include "support/headless_map_screen.h"
#include "support/recording_overlays.h"
#include "support/wwm_writer.h"
#include "testing/egl_headless.h"

namespace {


using MapScreen = wayline_test::HeadlessMapScreen;

class OverlaysControllerTest : public wayline_test::CommonUiHost {
 protected:
  void SetUp() override {
    CommonUiHost::SetUp();
    if (HasFatalFailure()) return;
    const wwm_test::Bytes world = wwm_test::AndorraWorld(apiimpl_test::AndorraCountry());
    for (const std::string& base : {phone, card}) wayline_test::WriteFile(base + "Data/Res/WWM.mmd", world);
    const std::string folder = root + "/settings";
    ASSERT_EQ(0, system(("mkdir -p '" + folder + "'").c_str()));
    const tq7ApiImpl::TStringImpl f(folder.c_str());
    tq7CommonUi::CTQ7CommonUiSettings::SetSettingsFolder(&f);
    ASSERT_NE(nullptr, CNavInstructionsRenderer::GetInstance());
    ASSERT_EQ(0, StartCommonUi());
    ASSERT_NE(nullptr, apiimpl_test::WriteAndorraMap(*Manager(), true));
    ASSERT_TRUE(gl.ok()) << gl.error();
    CTQ7CommonUiAugRealController::GetInstance()->SetScreen(&screen);
    timer.Tick(5);
    main = CTQ7CommonUiAugRealController::GetInstance()->GetMapService();
    ASSERT_NE(nullptr, main);
    shown = main->GetPreferences()->GetMarkerOverlays();
    ASSERT_NE(nullptr, shown);
    // The top-level controller's store keeps the switches.
    ASSERT_NE(nullptr, GetCommonUiSettingsStore());
  }
  void TearDown() override {
    OverlaysControllerImpl::releaseInstance();
    CTQ7CommonUiAugRealController::DestroyInstance();
    tq7CommonUi::CTQ7CommonUiSettings::SetSettingsFolder(nullptr);
    CommonUiHost::TearDown();
  }
  CEngine* Engine() { return Manager() ? Manager()->GetEngine() : nullptr; }
  // The online client receives its list: overlays of these ids (code 0), or
// fails (another code).
  void GiveOverlays(const std::vector<uint16>& ids, int code = 0) {
    OverlaysOffboard* client = Engine() ? Engine()->GetOverlaysOffboard() : nullptr;
    ASSERT_NE(nullptr, client);
    auto list = std::make_shared<OverlaysOffboard::TOverlaysList>();
    for (uint16 id : ids) {
      OverlaysOffboard::OverlayInfo info;
      info.id = id;
      const std::string name = "overlay " + std::to_string(id);
      info.name.Begin(name.size());
      info.name.Write(name.data(), uint32(name.size()));
      list->emplace_back(info);
    }
    client->OnOverlaysListReceived(list, code);
    // (Without a request the client tells nobody: the controller's listener
    // hears the end as it would from the client.)
    if (OverlaysControllerImpl* c = OverlaysControllerImpl::Instance()) c->OverlaysListener().NotifyComplete(code, nullptr);
  }
  tq7Api::IMarkerOverlayInfo* Offered(uint16 id) {
    tq7Api::IOnlineMarkerOverlays* online = Manager()->GetOnlineMarkerOverlays();
    for (int i = 0; i < online->GetOverlayCount(); ++i)
      if (online->GetOverlayInfo(i)->GetId() == id) return online->GetOverlayInfo(i);
    return nullptr;
  }
  // The ids the main map shows, in its order.
  std::vector<uint32> Shown() {
    std::vector<uint32> out;
    for (int i = 0; i < shown->GetOverlayCount(); ++i) out.push_back(shown->GetOverlayInfo(i)->GetId());
    return out;
  }
  bool Switch(uint16 id) {
    const std::string key = "OnlineOverlay-" + std::to_string(id);
    return GetCommonUiSettingsStore()->GetRawBool(tq7ApiImpl::TStringImpl(key.c_str()), true);
  }

  testing_support::HeadlessGL gl{32, 32};
  MapScreen screen{&gl};
  tq7Api::IMapService* main = nullptr;
  CMapServiceMarkerOverlayCollection* shown = nullptr;
};

// Made once, registered as the process-wide controller, gone on release.
TEST_F(OverlaysControllerTest, OneControllerUntilReleased) {
  OverlaysControllerImpl* c = OverlaysControllerImpl::Instance();
  ASSERT_NE(nullptr, c);
  EXPECT_EQ(c, OverlaysControllerImpl::Instance());
  EXPECT_EQ(static_cast<OverlaysController*>(c), OverlaysController::Instance());
  OverlaysControllerImpl::releaseInstance();
  EXPECT_EQ(nullptr, OverlaysController::Instance());
}

// The engine telling the top-level controller that its map list changed
// makes the online overlays' controller (with the UI models' screens
// registered), which then puts a received list on the main map.
TEST_F(OverlaysControllerTest, AMapListChangeMakesTheController) {
  mvc::RegisterMenuScreens();
  OverlaysControllerImpl::releaseInstance();
  ASSERT_EQ(nullptr, OverlaysController::Instance());
  auto* settings = static_cast<CCommonSettingsImpl*>(Manager()->GetCommonSettings());
  ASSERT_NE(nullptr, settings);
  tq7Api::IOffboardListener* face = settings->GetOffboardListener();
  ASSERT_NE(nullptr, face);
  face->OnMapListChanged(0);
  OverlaysController* made = OverlaysController::Instance();
  ASSERT_NE(nullptr, made);
  face->OnMapListChanged(0);
  EXPECT_EQ(made, OverlaysController::Instance());
  GiveOverlays({0x8200});
  EXPECT_EQ(std::vector<uint32>({0x8200}), Shown());
}

// A received list puts every switched-on overlay on the main map and tells
// each observer once; switching one off takes it off at once and on again
// puts it back; the always-on overlay is switched on again by the
// synchronisation that follows; a failed list changes nothing.
TEST_F(OverlaysControllerTest, TheMapFollowsTheListAndTheSwitches) {
  OverlaysControllerImpl* c = OverlaysControllerImpl::Instance();
  ASSERT_NE(nullptr, c);
  wayline_test::OverlaysUpdateCounter seen;
  c->addObserver(&seen);
  c->addObserver(&seen);
  GiveOverlays({0x8200, 0xA000, 0x8300});
  timer.Tick(5);
  EXPECT_EQ(1, seen.count) << "an observer added twice hears once";
  EXPECT_EQ((std::vector<uint32>{0x8200, 0xA000, 0x8300}), Shown());

  c->setOverlayVisible(Offered(0x8200), false);
  EXPECT_FALSE(Switch(0x8200));
  EXPECT_FALSE(c->isOverlayVisible(Offered(0x8200)));
  EXPECT_EQ((std::vector<uint32>{0xA000, 0x8300}), Shown());
  c->setOverlayVisible(Offered(0x8200), true);
  EXPECT_EQ((std::vector<uint32>{0xA000, 0x8300, 0x8200}), Shown());

  // (The synchronisation that follows the switch turns it on again.)
  c->setOverlayVisible(Offered(0xA000), false);
  EXPECT_TRUE(Switch(0xA000));
  EXPECT_EQ((std::vector<uint32>{0xA000, 0x8300, 0x8200}), Shown());

  GiveOverlays({0x8200}, -1);
  timer.Tick(5);
  EXPECT_EQ(1, seen.count) << "a failed list notifies nobody";
  c->removeObserver(&seen);
  EXPECT_EQ(0u, c->ObserverCount());
}

// Content for an overlay not offered: -11 and no switch written; for an
// offered one it is switched on and shown.
TEST_F(OverlaysControllerTest, ContentGoesOnlyToOfferedOverlays) {
  OverlaysControllerImpl* c = OverlaysControllerImpl::Instance();
  ASSERT_NE(nullptr, c);
  GiveOverlays({0x8100});
  timer.Tick(5);
  c->setOverlayVisible(Offered(0x8100), false);
  ASSERT_TRUE(Shown().empty());
  tq7ApiImpl::CListImpl<tq7Api::IString, tq7ApiImpl::TStringImpl> countries;
  countries.Add(tq7ApiImpl::TStringImpl("AND"));
  EXPECT_EQ(-11, c->showOverlayContent(0x8200, &countries));
  const std::string key = "OnlineOverlay-" + std::to_string(0x8200);
  EXPECT_FALSE(GetCommonUiSettingsStore()->GetRawBool(tq7ApiImpl::TStringImpl(key.c_str()), false))
      << "no switch written";
  EXPECT_EQ(0, c->showOverlayContent(0x8100, &countries));
  EXPECT_TRUE(Switch(0x8100));
  EXPECT_EQ((std::vector<uint32>{0x8100}), Shown());
  EXPECT_EQ(0, c->reloadContentOverlay());
}

// The safety cameras switched off as a whole take their overlay off the map
// with the warning and its visual form; back on, all three return. A map
// attached to the settings store gets the overlays whose switches are on.
TEST_F(OverlaysControllerTest, TheSafetyCamerasSwitchAndAnAttachedMapFollowTheSwitches) {
  OverlaysControllerImpl* c = OverlaysControllerImpl::Instance();
  ASSERT_NE(nullptr, c);
  GiveOverlays({0x8100, 0x8200});
  timer.Tick(5);
  ASSERT_EQ((std::vector<uint32>{0x8100, 0x8200}), Shown());
  auto* store = dynamic_cast<tq7CommonUi::CTQ7CommonUiSettings*>(GetCommonUiSettingsStore());
  ASSERT_NE(nullptr, store);
  EXPECT_TRUE(store->SetBool(14, false));
  EXPECT_FALSE(Switch(0x8100));
  EXPECT_EQ((std::vector<uint32>{0x8200}), Shown());
  EXPECT_FALSE(store->BoolCell(15));
  EXPECT_FALSE(store->BoolCell(16));
  EXPECT_TRUE(store->SetBool(14, true));
  EXPECT_TRUE(Switch(0x8100));
  EXPECT_EQ((std::vector<uint32>{0x8200, 0x8100}), Shown());
  EXPECT_TRUE(store->BoolCell(15) && store->BoolCell(16));

  // A switch written while no map is attached: the next attach applies it.
  EXPECT_TRUE(store->AttachMapService(nullptr));
  const std::string key = "OnlineOverlay-" + std::to_string(0x8200);
  store->SetRawBool(tq7ApiImpl::TStringImpl(key.c_str()), false);
  EXPECT_EQ((std::vector<uint32>{0x8200, 0x8100}), Shown()) << "nothing applied yet";
  EXPECT_TRUE(store->AttachMapService(main));
  EXPECT_EQ((std::vector<uint32>{0x8100}), Shown());
}

}  // namespace

