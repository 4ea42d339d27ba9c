// The UI alarms over the engine's alarm service on the engine started
// through the common UI: the favourites store found under the common UI's
// name, the service's start values, the configuration answers, which alarm
// of a report is shown, and the speed and guidance notices. The screen
// controller's alarms manager showing what its alarm objects display: the
// landmark's name and whole metres, the lower kind first, and the warning
// sound (an MP3 made with lame) through the common UI's sound player and the
// engine's MP3 player into the audio output stand-in.
#include <SLES/OpenSLES_Testing.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Engine/JSR293/AlarmService.h"
#include "Engine/JSR293/Landmarks/JSRLandmark.h"
#include "Engine/MapOverlay/Markers/MarkerAlarms.h"
#include "Engine/MapOverlay/Markers/OnlineMarker.h"
#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiAlarms.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiOwnedServices.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiSoundPlayer.h"
#include "Sound/Mp3Player.h"
#include "Platform/Periphery/ApiString.h"
#include "support/common_ui_host.h"
#include "support/ui_alarms_owner.h"
#include "support/landmark_alarm_entries.h"
#include "support/play_sound_recorder.h"

namespace {

using tq7Api::UiAlarms;
using tq7ApiImpl::TStringImpl;

using Display = wayline_test::AlarmDisplay;

using Owner = wayline_test::UiAlarmsOwnerRecorder;

using Alarms = wayline_test::LandmarkAlarmEntries;

class UiAlarmsTest : public wayline_test::CommonUiHost {
 protected:
  void SetUp() override {
    CommonUiHost::SetUp();
    ASSERT_EQ(0, StartCommonUi());
  }
  int32 CreateStore(const char16_t* name) {
    return Manager()->GetLandmarkStoreManager()->CreateLandmarkStore(
        TStringImpl(name), tq7Api::ILandmarkStoreManager::EPublic, -1, nullptr);
  }
  Owner owner;
};

TEST_F(UiAlarmsTest, TheFavouritesStoreIsFoundUnderTheCommonUisName) {
  {
    // No such store: a landmark-alarm object cannot start, and keeps nothing.
    UiAlarms none(&owner, UiAlarms::eFavourites, UiAlarms::kProximity);
    EXPECT_FALSE(none.IsInitialized());
    EXPECT_EQ(nullptr, none.GetService());
    EXPECT_EQ(-1, none.GetStoreId());
    EXPECT_EQ(-1, none.AddWholeSource());
    EXPECT_EQ(-1, none.AddCategory(3));
    EXPECT_EQ(-1, none.RemoveSource());
    EXPECT_EQ(-1.0, none.SetAlarmDistance(50));
    EXPECT_EQ(-1.0, none.SetFirstSpeed(10));
    EXPECT_TRUE(owner.shown.empty());
    // Speed alarms never watch landmarks.
    UiAlarms speedWithLandmarks(&owner, UiAlarms::eSpeed, UiAlarms::kProximity);
    EXPECT_FALSE(speedWithLandmarks.IsInitialized());
  }
  CreateStore(u"Work");
  const int32 favourites = CreateStore(u"Favourites");
  ASSERT_GE(favourites, 0);
  UiAlarms alarms(&owner, UiAlarms::eFavourites, UiAlarms::kProximity);
  ASSERT_TRUE(alarms.IsInitialized());
  EXPECT_EQ(favourites, alarms.GetStoreId());
  auto* service = static_cast<CAlarmService*>(alarms.GetService());
  EXPECT_EQ(&alarms, service->GetListener());
  EXPECT_EQ(250.0 / 3.6, service->GetMaxSpeed());
  EXPECT_EQ(1.0 / 3.6, service->GetMinSpeed());
  EXPECT_EQ(400.0, service->GetAlarmDistance());
  EXPECT_EQ(800u, uint32(CAlarmService::kIntervalMs));

  // Configuration: the category once, then -5; the whole store.
  tq7Api::ILandmarkStoresSelection& selection = service->GetLandmarkStoresSelection();
  EXPECT_EQ(0, alarms.AddCategory(7));
  EXPECT_EQ(1, selection.IsCategorySelected(favourites, 7));
  EXPECT_EQ(-5, alarms.AddCategory(7));
  EXPECT_EQ(0, alarms.AddWholeSource());
  EXPECT_EQ(1, selection.IsStoreSelected(favourites));
  EXPECT_EQ(120.0, alarms.SetAlarmDistance(120.0));
  EXPECT_EQ(0, alarms.RemoveSource());
  EXPECT_EQ(0, selection.IsStoreSelected(favourites));
  EXPECT_FALSE(alarms.SetEnabled(false));
  EXPECT_EQ(nullptr, service->GetListener());
  EXPECT_TRUE(alarms.SetEnabled(true));

  // The map's points of interest: the store manager's map-POI store.
  UiAlarms pois(&owner, UiAlarms::eMapPois, UiAlarms::kProximity);
  ASSERT_TRUE(pois.IsInitialized());
  EXPECT_EQ(0x6000000, pois.GetStoreId());
}

TEST_F(UiAlarmsTest, TheNearestAlarmWithAWholeMetreIsShown) {
  CreateStore(u"Favorites");  // the other spelling is taken as well
  UiAlarms alarms(&owner, UiAlarms::eFavourites, UiAlarms::kProximity);
  ASSERT_TRUE(alarms.IsInitialized());
  const int32 t = UiAlarms::eFavourites;
  struct Step {
    Alarms alarms;
    bool guiding;
    Display shown;
  } steps[] = {
      // Under a metre ahead: the second alarm, with whole metres.
      {Alarms{{11, 0.6}, {12, 35.2}}, true, {t, 1, 1, 0, 35.0f, 12}},
      // The same landmark again: not changed.
      {Alarms{{12, 30.9}}, true, {t, 1, 0, 0, 30.0f, 12}},
      {Alarms{{13, 12.0}, {12, 20.0}}, true, {t, 1, 1, 0, 12.0f, 13}},
      // Distance 0 alone: hidden.
      {Alarms{{13, 0.4}}, true, {t, 0, 0, 0, 0.0f, -2}},
      // After hiding, the same landmark counts as new.
      {Alarms{{13, 5.0}}, true, {t, 1, 1, 0, 5.0f, 13}},
      // Neither guidance nor a simulation: hidden.
      {Alarms{{13, 5.0}}, false, {t, 0, 0, 0, 0.0f, -2}},
      {Alarms{}, true, {t, 0, 0, 0, 0.0f, -2}},
  };
  for (size_t i = 0; i < sizeof steps / sizeof steps[0]; ++i) {
    owner.shown.clear();
    owner.guiding = steps[i].guiding;
    alarms.OnLandmarkAlarms(steps[i].alarms);
    ASSERT_EQ(1u, owner.shown.size()) << i;
    EXPECT_EQ(steps[i].shown, owner.shown[0]) << i;
  }
  // The fix is lost while nothing is shown: nothing to hide.
  owner.shown.clear();
  alarms.OnPositionStatusChanged(false);
  EXPECT_TRUE(owner.shown.empty());
  Alarms one{{14, 9.0}};
  alarms.OnLandmarkAlarms(one);
  owner.shown.clear();
  alarms.OnPositionStatusChanged(false);
  EXPECT_EQ((std::vector<Display>{{t, 0, 0, 0, 0.0f, -2}}), owner.shown);
  EXPECT_EQ(-1, alarms.GetLastShown());
}

// One check's marker alarms: served markers (name, place in map units) at
// their distances, as the alarm service lists them.
struct MarkerAlarms {
  struct Entry {
    const char* name;
    int32 x, y;
    float distance;
  };
  explicit MarkerAlarms(std::initializer_list<Entry> entries) {
    for (const Entry& e : entries) {
      OnlineMarker* marker = new OnlineMarker();
      marker->SetName(tq7PAString(e.name));
      marker->SetPosition(e.y, e.x);
      auto icon = MakeOverlayPtr<CMarkerOverlayIcon>(marker, CMarkerOverlayManagerPtr());
      TMarkerReference reference;
      reference.icon = icon;
      reference.data = &icon->GetAlarmData();
      list.AddMarkerAlarm(reference, e.distance);
    }
  }
  TMarkerAlarmsImplementation list;
};

// The markers' alarm object watches the online overlay of markers; it shows
// the nearest marker (the second when the nearest is under a metre) with its
// name and place while the position is usable in the foreground, or else
// only during guidance or a simulation; a report of as many alarms as the
// last is no change.
TEST_F(UiAlarmsTest, TheNearestMarkerAlarmIsShownWithItsNameAndPlace) {
  UiAlarms alarms(&owner, UiAlarms::eMarkers, UiAlarms::kProximity);
  ASSERT_TRUE(alarms.IsInitialized());
  EXPECT_EQ(-1, alarms.GetStoreId());
  // Not connected: no online overlay of markers to watch, none to give up.
  EXPECT_EQ(-11, alarms.AddWholeSource());
  EXPECT_EQ(-11, alarms.RemoveSource());
  const int32 t = UiAlarms::eMarkers;
  struct Step {
    MarkerAlarms alarms;
    bool usable, guiding;
    Display shown;
    const char* name;  // shown, or null when hidden
  } steps[] = {
      {MarkerAlarms{{"Cafe Nord", 152180, 4250890, 120.7f}, {"Cafe Sud", 152180, 4250990, 300.0f}}, true, false,
       {t, 1, 1, 0, 120.0f, 0}, "Cafe Nord"},
      // As many alarms as before: no change.
      {MarkerAlarms{{"Cafe Nord", 152180, 4250890, 80.2f}, {"Cafe Sud", 152180, 4250990, 260.0f}}, true, false,
       {t, 1, 0, 0, 80.0f, 0}, "Cafe Nord"},
      // Under a metre: the second one.
      {MarkerAlarms{{"Cafe Nord", 152180, 4250890, 0.4f}, {"Cafe Sud", 152180, 4250990, 90.0f}}, true, false,
       {t, 1, 0, 0, 90.0f, 0}, "Cafe Sud"},
      {MarkerAlarms{{"Cafe Sud", 152180, 4250990, 50.0f}}, true, false, {t, 1, 1, 0, 50.0f, 0}, "Cafe Sud"},
      // Without a usable position in the foreground only while guiding.
      {MarkerAlarms{{"Cafe Sud", 152180, 4250990, 40.0f}}, false, true, {t, 1, 0, 0, 40.0f, 0}, "Cafe Sud"},
      {MarkerAlarms{{"Cafe Sud", 152180, 4250990, 30.0f}}, false, false, {t, 0, 0, 0, 0.0f, -2}, nullptr},
      {MarkerAlarms{}, true, false, {t, 0, 0, 0, 0.0f, -2}, nullptr},
  };
  for (size_t i = 0; i < sizeof steps / sizeof steps[0]; ++i) {
    owner.shown.clear();
    owner.usable = steps[i].usable;
    owner.guiding = steps[i].guiding;
    alarms.OnMarkerAlarms(steps[i].alarms.list);
    ASSERT_EQ(1u, owner.shown.size()) << i;
    Display expected = steps[i].shown;
    if (steps[i].name) expected.landmark = owner.shown[0].landmark;  // the buffer's own id
    EXPECT_EQ(expected, owner.shown[0]) << i;
    if (!steps[i].name) continue;
    ASSERT_EQ(1u, owner.landmarks.size()) << i;
    EXPECT_EQ(steps[i].name, owner.landmarks.back().name) << i;
    const double north = std::string(steps[i].name) == "Cafe Nord" ? 42.50890 : 42.50990;
    EXPECT_NEAR(north, owner.landmarks.back().latitude, 1e-9) << i;
    EXPECT_NEAR(1.52180, owner.landmarks.back().longitude, 1e-9) << i;
    owner.landmarks.clear();
  }
  // Without the proximity flag nothing is shown.
  UiAlarms quiet(&owner, UiAlarms::eMarkers, 0);
  owner.shown.clear();
  owner.usable = true;
  MarkerAlarms one{{"Cafe Nord", 152180, 4250890, 20.0f}};
  quiet.OnMarkerAlarms(one.list);
  EXPECT_TRUE(owner.shown.empty());
}

TEST_F(UiAlarmsTest, SpeedReportsAndNoticesFollowTheFlags) {
  UiAlarms speed(&owner, UiAlarms::eSpeed, 127);
  ASSERT_TRUE(speed.IsInitialized());
  const int32 t = UiAlarms::eSpeed;
  speed.OnSpeedBelowMinimum(0.2);
  speed.OnSpeedAboveMaximum(33.5);
  speed.OnSpeedNormal();
  EXPECT_EQ(5.0, speed.SetFirstSpeed(5.0));
  EXPECT_EQ(0.5, speed.SetSecondSpeed(0.5));
  EXPECT_EQ((std::vector<Display>{{t, 1, 0, 0, 0.2f, -2},
                                  {t, 1, 1, 1, 33.5f, -2},
                                  {t, 0, 0, 0, 250.0f, -2},
                                  {t, 1, 1, 1, 5.0f, -2},
                                  {t, 1, 0, 0, 0.5f, -2}}),
            owner.shown);
  EXPECT_EQ(5.0, speed.GetService()->GetMaxSpeed());
  EXPECT_EQ(0.5, speed.GetService()->GetMinSpeed());
  speed.OnUTurnWaitingStarted();
  speed.OnUTurnWaitingEnded();
  speed.OnGuidanceNotice1();
  EXPECT_EQ((std::vector<int32>{1, 0}), owner.flags);
  // Landmark reports are not this object's: ignored.
  owner.shown.clear();
  Alarms one{{3, 50.0}};
  speed.OnLandmarkAlarms(one);
  EXPECT_TRUE(owner.shown.empty());

  // Flags 128: the speed and guidance notices are ignored.
  CreateStore(u"Favourites");
  UiAlarms landmarks(&owner, UiAlarms::eFavourites, UiAlarms::kProximity);
  ASSERT_TRUE(landmarks.IsInitialized());
  owner.flags.clear();
  landmarks.OnSpeedAboveMaximum(40.0);
  landmarks.OnSpeedNormal();
  landmarks.OnUTurnWaitingStarted();
  EXPECT_TRUE(owner.shown.empty());
  EXPECT_TRUE(owner.flags.empty());
}

// A sine tone of hz as an MP3 file at path (made with lame).
void WriteMp3Tone(const std::filesystem::path& path, double hz, double seconds) {
  const int rate = 44100;
  const uint32_t n = uint32_t(rate * seconds);
  const std::filesystem::path wav = path.string() + ".wav";
  {
    std::ofstream f(wav, std::ios::binary);
    auto u32 = [&](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    f.write("RIFF", 4), u32(36 + n * 2), f.write("WAVEfmt ", 8), u32(16), u16(1), u16(1), u32(rate);
    u32(rate * 2), u16(2), u16(16), f.write("data", 4), u32(n * 2);
    for (uint32_t i = 0; i < n; ++i) u16(uint16_t(int16_t(12000 * std::sin(2 * M_PI * hz * i / rate))));
  }
  const std::string cmd = "lame -t --quiet -m m -b 64 '" + wav.string() + "' '" + path.string() + "'";
  ASSERT_EQ(0, std::system(cmd.c_str())) << cmd;
  std::filesystem::remove(wav);
}

double ToneHz(const std::vector<short>& pcm) {
  size_t from = pcm.size() / 4, to = pcm.size() * 3 / 4, crossings = 0;
  for (size_t i = from + 1; i < to; ++i) crossings += (pcm[i - 1] < 0) != (pcm[i] < 0);
  return crossings / 2.0 / (double(to - from) / 44100);
}

using Heard = wayline_test::PlaySoundRecorder;

namespace sl = sles_testing;

// The screen controller made by the host before the start: the start gives
// it its common-UI services (the four alarm objects, the UI sound player).
class ShownAlarmsTest : public wayline_test::CommonUiHost {
 protected:
  void SetUp() override {
    CommonUiHost::SetUp();
    sl::Reset();
    controller = CNavInstructionsRenderer::GetInstance();
    ASSERT_EQ(0, StartCommonUi());
    owned = tq7CommonUi::CTQ7CommonUiOwnedServices::Of(controller);
    ASSERT_NE(nullptr, owned);
    // The landmark alarms' warning sound under the application's data.
    std::filesystem::create_directories(DataRoot() + "Data/Sounds");
    WriteMp3Tone(DataRoot() + "Data/Sounds/speed_camera.mp3", 660.0, 0.4);
  }
  void TearDown() override {
    sl::Reset();
    CommonUiHost::TearDown();
  }
  bool PlayOut() {
    return TickFor([this] {
      sl::WaitIdle();
      return !controller->IsSoundPlaying();
    });
  }
  CJSRLandmark Landmark(int32 id, const char16_t* name) {
    CJSRLandmark l;
    l.SetId(id);
    l.SetName(TStringImpl(name));
    return l;
  }
  CNavInstructionsRenderer* controller = nullptr;
  tq7CommonUi::CTQ7CommonUiOwnedServices* owned = nullptr;
};

TEST_F(ShownAlarmsTest, TheControllerShowsItsAlarmObjectsAlarmsAndPlaysTheirSound) {
  using tq7Api::Sound::Mp3::Player;
  // The controller plays through the common UI's sound player, and hears it.
  ASSERT_EQ(static_cast<tq7Api::IUiSoundPlayer*>(owned->GetSoundPlayer()), controller->GetUiSoundPlayer());
  Heard heard;
  controller->AddPlaySoundListener(&heard);
  UiAlarmsManager& shown = controller->GetAlarms();
  const CJSRLandmark vall = Landmark(21, u"Casa de la Vall"), bridge = Landmark(22, u"Pont de la Margineda");

  // A favourite 35 m ahead, new: shown with its name and whole metres, its
  // warning sound played once.
  owned->DisplayAlarm(UiAlarms::eFavourites, &vall, 1, 1, 35.0f, 0);
  EXPECT_EQ(eUATOther, shown.GetShownAlarm());
  EXPECT_EQ(35, shown.GetShownValue());
  EXPECT_EQ(u"Casa de la Vall", std::u16string(shown.GetShownName().GetString()));
  EXPECT_TRUE(controller->IsSoundPlaying());
  ASSERT_TRUE(PlayOut());
  ASSERT_EQ(1u, sl::Played().size());
  EXPECT_NEAR(660.0, ToneHz(sl::Played()[0].pcm), 6.0);
  EXPECT_EQ(Player::VolumeLevel(controller->GetUiVolume()), sl::Played()[0].volume);
  EXPECT_EQ(1, heard.started);
  EXPECT_EQ(1, heard.finished);

  // The same one nearer: the distance follows, no second sound.
  owned->DisplayAlarm(UiAlarms::eFavourites, &vall, 1, 0, 12.0f, 0);
  EXPECT_EQ(12, shown.GetShownValue());
  ASSERT_TRUE(PlayOut());
  EXPECT_EQ(1u, sl::Played().size());
  // Another landmark while the last one's sound still plays: shown at once,
  // its sound in place of the other.
  owned->DisplayAlarm(UiAlarms::eFavourites, &vall, 1, 1, 90.0f, 0);
  ASSERT_TRUE(controller->IsSoundPlaying());
  owned->DisplayAlarm(UiAlarms::eMapPois, &bridge, 1, 1, 80.0f, 0);
  EXPECT_EQ(eUATOther, shown.GetShownAlarm());
  EXPECT_EQ(u"Pont de la Margineda", std::u16string(shown.GetShownName().GetString()));
  EXPECT_EQ(80, shown.GetShownValue());
  ASSERT_TRUE(PlayOut());
  EXPECT_EQ(2u, sl::Played().size());
  EXPECT_FALSE(controller->IsSoundPlaying());

  // A marker alarm, a lower kind, wins while it lasts; the landmark comes back.
  const CJSRLandmark camera = Landmark(-1, u"Radar");
  owned->DisplayAlarm(UiAlarms::eMarkers, &camera, 1, 1, 150.0f, 0);
  EXPECT_EQ(eUATSafety, shown.GetShownAlarm());
  EXPECT_EQ(150, shown.GetShownValue());
  ASSERT_TRUE(PlayOut());
  owned->DisplayAlarm(UiAlarms::eMarkers, nullptr, 0, 0, 0.0f, 0);
  EXPECT_EQ(eUATOther, shown.GetShownAlarm());
  EXPECT_EQ(u"Pont de la Margineda", std::u16string(shown.GetShownName().GetString()));
  owned->DisplayAlarm(UiAlarms::eMapPois, nullptr, 0, 0, 0.0f, 0);
  EXPECT_EQ(-1, shown.GetShownAlarm());
  EXPECT_TRUE(shown.GetShownName().IsEmpty());
  EXPECT_EQ(3u, sl::Played().size());

  // The speed reports: the limit with its warning, the second speed, the end.
  owned->DisplayAlarm(UiAlarms::eSpeed, nullptr, 1, 1, 13.9f, 1);
  EXPECT_FLOAT_EQ(13.9f, shown.GetSpeedLimit());
  EXPECT_TRUE(shown.IsSpeedWarning());
  owned->DisplayAlarm(UiAlarms::eSpeed, nullptr, 1, 0, 0.2f, 0);
  EXPECT_FLOAT_EQ(0.2f, shown.GetSecondSpeed());
  EXPECT_FALSE(shown.IsSpeedWarning());
  owned->DisplayAlarm(UiAlarms::eSpeed, nullptr, 0, 0, 250.0f, 0);
  EXPECT_FLOAT_EQ(69.44444f, shown.GetSpeedLimit());
  EXPECT_EQ(-1, shown.GetShownAlarm());
  controller->RemovePlaySoundListener(&heard);
}

}  // namespace
