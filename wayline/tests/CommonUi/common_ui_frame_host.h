// The product started as the host starts it, with its GL renderer: the
// common UI's engine initializer, the host's map screen (a headless Mesa
// context of the screen's size) handed to the augmented-reality controller,
// which makes the main map service on it; the host's timer drives the
// frames, which are read back from the context. The settings store's folder
// is "<root>/settings", with a "Settings.ini" of the fixture's text.
#pragma once
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "ApiImpl/product_root.h"
#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/JSR293/MapService.h"
#include "Engine/TQ7CommonUi/AugRealController.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiSettings.h"
#include "Graphics/gl_picture.h"
#include "Platform/Periphery/ApiString.h"
#include "support/common_ui_host.h"
#include "support/headless_map_screen.h"
#include "support/wwm_writer.h"
#include "testing/egl_headless.h"

namespace wayline_test {

class CommonUiFrameHost : public CommonUiHost {
 protected:
  static const int kW = 320, kH = 480;
  void SetUp() override {
    // The product's own renderer (the start names the GL one).
    rendererMaker = nullptr;
    CommonUiHost::SetUp();
    if (HasFatalFailure()) return;
    // The world map's land round the principality is the written map's
    // country, so that the view there takes the Andorra map.
    const wwm_test::Bytes world = wwm_test::AndorraWorld(apiimpl_test::AndorraCountry());
    for (const std::string& base : {phone, card}) WriteFile(base + "Data/Res/WWM.mmd", world);
    const std::string folder = root + "/settings";
    ASSERT_EQ(0, system(("mkdir -p '" + folder + "'").c_str()));
    if (!settingsText.empty()) WriteFileText(folder + "/Settings.ini", settingsText);
    BeforeStart();
    if (HasFatalFailure()) return;
    const tq7ApiImpl::TStringImpl f(folder.c_str());
    tq7CommonUi::CTQ7CommonUiSettings::SetSettingsFolder(&f);
    ASSERT_NE(nullptr, CNavInstructionsRenderer::GetInstance());
    ASSERT_EQ(0, StartCommonUi()) << LogText();
    ASSERT_TRUE(gl.ok()) << gl.error();
    CTQ7CommonUiAugRealController::GetInstance()->SetScreen(&screen);
    timer.Tick(5);
    main = CTQ7CommonUiAugRealController::GetInstance()->GetMapService();
    ASSERT_NE(nullptr, main);
  }
  void TearDown() override {
    CTQ7CommonUiAugRealController::DestroyInstance();
    tq7CommonUi::CTQ7CommonUiSettings::SetSettingsFolder(nullptr);
    CommonUiHost::TearDown();
  }
  // What the fixture writes before the start (the roots exist then).
  virtual void BeforeStart() {}
  // Host ticks for ms of the fake clock with real time in between (the
  // map's tiles are read on the loader's threads), then the frame.
  void Frames(int ticks) {
    for (int i = 0; i < ticks; ++i) {
      timer.Tick(50);
      usleep(10000);
    }
    pixels = gl.readPixels();
  }
  std::string LogText() {
    std::string out;
    for (const auto& l : log().lines) out += l.second + "\n";
    return out;
  }
  uint32 Pixel(int x, int y) const { return testing_graphics::PixelAt(pixels, kW, kH, x, y); }

  std::string settingsText;
  testing_support::HeadlessGL gl{kW, kH};
  HeadlessMapScreen screen{&gl};
  tq7Api::IMapService* main = nullptr;
  std::vector<uint8_t> pixels;
};

}  // namespace wayline_test
