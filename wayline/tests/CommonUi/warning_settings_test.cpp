// The warning settings of the common UI's settings store on the engine
// started through the common UI: what each set does to the engine alarms
// the controller's services made, and what the file then holds.
#include <AlarmApi.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiAlarms.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiSettings.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiSounds.h"
#include "support/common_ui_host.h"
#include "support/settings_file.h"

namespace {

using CTQ7CommonUiSettings = tq7CommonUi::CTQ7CommonUiSettings;

class WarningSettingsTest : public wayline_test::CommonUiHost {
 protected:
  void SetUp() override {
    CommonUiHost::SetUp();
    if (HasFatalFailure()) return;
    const std::string folder = root + "/settings";
    ASSERT_EQ(0, system(("mkdir -p '" + folder + "'").c_str()));
    const tq7ApiImpl::TStringImpl f(folder.c_str());
    CTQ7CommonUiSettings::SetSettingsFolder(&f);
    // (The controller made first: the start hands it its services and
    // opens its settings store.)
    controller = CNavInstructionsRenderer::GetInstance();
    BeforeStart();
    ASSERT_EQ(0, StartCommonUi());
  }
  void TearDown() override {
    CommonUiHost::TearDown();
    CTQ7CommonUiSettings::SetSettingsFolder(nullptr);
  }
  // What a test puts in place before the start (files in the roots, the
  // settings file).
  virtual void BeforeStart() {}
  CNavInstructionsRenderer* controller = nullptr;
};

// A settings file naming warning sounds of which one is gone, and two
// sounds on the device.
class WarningSoundsTest : public WarningSettingsTest {
 protected:
  void BeforeStart() override {
    for (const char* name : {"horn.mp3", "speed_camera.mp3"}) wayline_test::MakeFile(phone + "Data/Sounds/" + name);
    wayline_test::WriteFileText(root + "/settings/Settings.ini",
                                "[DEFAULT]\r\nSAFETYSOUND=siren\r\nSPEEDSOUND=SPEED_CAMERA\r\n");
  }
};

// The warning settings act on the engine alarms the controller's services
// made: the safety-camera alarm's watching, visual form, route-only flag
// and distance; the speed alarm's thresholds (off, automatic, the two
// stored speeds, refused while automatic) and its tolerances; the safety
// cameras switched off as a whole take the warning with them; the car mode
// starts and ends the car-kit listener.
TEST_F(WarningSettingsTest, TheWarningSettingsActOnTheEngineAlarms) {
  CTQ7CommonUiSettings* settings = controller->GetSettings();
  ASSERT_TRUE(settings && settings->IsInitialized());
  IOwnedCommonUiServices* owned = controller->GetOwnedServices();
  ASSERT_NE(nullptr, owned);
  tq7Api::UiAlarms* safety = owned->GetAlarms(tq7Api::UiAlarms::eMarkers);
  tq7Api::UiAlarms* speed = owned->GetAlarms(tq7Api::UiAlarms::eSpeed);
  ASSERT_TRUE(safety && safety->GetService());
  ASSERT_TRUE(speed && speed->GetService());
  tq7Api::IAlarmService* s = safety->GetService();
  tq7Api::IAlarmService* v = speed->GetService();
  // The stored defaults are in force from the start: watched, along the
  // route, 500 m; the speed warning automatic.
  EXPECT_TRUE(safety->IsEnabled());
  EXPECT_TRUE(s->IsAlongRoute());
  EXPECT_DOUBLE_EQ(500.0, s->GetAlarmDistance());
  EXPECT_LT(v->GetMinSpeed(), 0.0);
  EXPECT_LT(v->GetMaxSpeed(), 0.0);

  struct Step {
    const char* what;
    int32 id;
    double value;  // a bool setting's 0/1, else the double
    bool accepted;
    std::function<void()> check;
  };
  const Step steps[] = {
      {"safety off", 15, 0, true, [&] { EXPECT_FALSE(safety->IsEnabled()); }},
      {"safety on", 15, 1, true, [&] { EXPECT_TRUE(safety->IsEnabled()); }},
      {"not shown", 16, 0, true,
       [&] {
         EXPECT_FALSE(controller->GetAlarms().IsVisualWarning(eUATSafety));
         controller->GetAlarms().DisplayAlarm(0, tq7PWString(u"Camera"), true, true, 120.0f, true);
         EXPECT_NE(eUATSafety, controller->GetAlarms().GetShownAlarm()) << "a camera ahead is not shown";
       }},
      {"shown", 16, 1, true,
       [&] {
         EXPECT_TRUE(controller->GetAlarms().IsVisualWarning(eUATSafety));
         controller->GetAlarms().DisplayAlarm(0, tq7PWString(u"Camera"), true, true, 120.0f, true);
         EXPECT_EQ(eUATSafety, controller->GetAlarms().GetShownAlarm());
         EXPECT_EQ(120, controller->GetAlarms().GetShownValue());
         controller->GetAlarms().DisplayAlarm(0, tq7PWString(), false, false, 0.0f, true);
       }},
      {"everywhere", 17, 0, true, [&] { EXPECT_FALSE(s->IsAlongRoute()); }},
      {"distance", 69, 300.0, true, [&] { EXPECT_DOUBLE_EQ(300.0, s->GetAlarmDistance()); }},
      {"distance clamped", 69, 20.0, true, [&] { EXPECT_DOUBLE_EQ(50.0, s->GetAlarmDistance()); }},
      {"a speed refused while automatic", 70, 8.0, false, [&] { EXPECT_LT(v->GetMinSpeed(), 0.0); }},
      {"speed warning off", 18, 0, true,
       [&] {
         EXPECT_DOUBLE_EQ(0.0, v->GetMinSpeed());
         EXPECT_DOUBLE_EQ(500.0, v->GetMaxSpeed());
       }},
      {"speed warning on: the stored speeds", 18, 1, true,
       [&] {
         EXPECT_DOUBLE_EQ(5.56, v->GetMinSpeed());
         EXPECT_DOUBLE_EQ(13.89, v->GetMaxSpeed());
       }},
      {"automatic", 19, 1, true, [&] { EXPECT_LT(v->GetMaxSpeed(), 0.0); }},
      {"not automatic", 19, 0, true, [&] { EXPECT_DOUBLE_EQ(13.89, v->GetMaxSpeed()); }},
      {"low speed", 70, 8.0, true, [&] { EXPECT_DOUBLE_EQ(8.0, v->GetMinSpeed()); }},
      {"high speed", 71, 25.0, true, [&] { EXPECT_DOUBLE_EQ(25.0, v->GetMaxSpeed()); }},
      {"tolerance inside", 77, 7.0, true, [&] { EXPECT_DOUBLE_EQ(7.0, v->GetSpeedTolerance(1)); }},
      {"tolerance outside clamped", 78, 30.0, true, [&] { EXPECT_DOUBLE_EQ(20.0, v->GetSpeedTolerance(0)); }},
      {"safety cameras not installed", 14, 0, true,
       [&] {
         EXPECT_FALSE(settings->BoolCell(15));
         EXPECT_FALSE(settings->BoolCell(16));
         EXPECT_FALSE(safety->IsEnabled());
         EXPECT_FALSE(controller->GetAlarms().IsVisualWarning(eUATSafety));
       }},
      {"installed again", 14, 1, true, [&] { EXPECT_TRUE(safety->IsEnabled()); }},
      {"car mode", 2, 1, true, [&] { EXPECT_NE(nullptr, controller->GetCarKitHost()); }},
      {"car mode off", 2, 0, true, [&] { EXPECT_EQ(nullptr, controller->GetCarKitHost()); }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    if (step.id >= 69)
      EXPECT_EQ(step.accepted, settings->SetDouble(step.id, step.value));
    else
      EXPECT_EQ(step.accepted, settings->SetBool(step.id, step.value != 0));
    step.check();
  }
  const std::string file = root + "/settings/Settings.ini";
  EXPECT_EQ("false", wayline_test::StoredSetting(file, "SafetyAlongRoute"));
  EXPECT_EQ("true", wayline_test::StoredSetting(file, "SafetyOn"));
  EXPECT_EQ("8.000000", wayline_test::StoredSetting(file, "LowSpeed"));
  EXPECT_EQ("20.000000", wayline_test::StoredSetting(file, "AlarmSpeedThresholdOutsideBuildUpAreas"));
}

// At the start a warning sound no longer on the device becomes the first
// sound there; one that is there stays as written.
TEST_F(WarningSoundsTest, AMissingWarningSoundBecomesTheFirstSoundOnTheDevice) {
  CTQ7CommonUiSettings* settings = controller->GetSettings();
  ASSERT_TRUE(settings && settings->IsInitialized());
  const std::vector<std::string>& sounds = settings->StringListCell(99);
  ASSERT_FALSE(sounds.empty());
  EXPECT_EQ(tq7CommonUi::SoundName(sounds.front()), settings->StringCell(84));
  EXPECT_NE("siren", settings->StringCell(84));
  EXPECT_EQ("SPEED_CAMERA", settings->StringCell(83));
}

}  // namespace
