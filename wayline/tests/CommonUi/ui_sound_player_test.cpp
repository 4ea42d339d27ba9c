// The UI sound player on the engine started through the common UI: MP3
// clips (made with lame) through the engine's own player into the audio
// output stand-in, the volume raised for sounds that must be heard and put
// back with the mute setting, interrupting sounds, and spoken texts through
// a speech player the host sets.
#include <SLES/OpenSLES_Testing.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiSoundPlayer.h"
#include "Platform/Periphery/ApiString.h"
#include "Sound/Mp3Player.h"
#include "Sound/Prompt.h"
#include "support/common_ui_host.h"
#include "support/recording_speech.h"
#include "support/play_sound_recorder.h"

namespace {

namespace fs = std::filesystem;
namespace sl = sles_testing;
using tq7Api::ISound;
using tq7Api::UiSoundPlayer;

const int kRate = 44100;

void WriteTone(const fs::path& wav, double hz, double seconds) {
  uint32_t n = uint32_t(kRate * seconds);
  std::ofstream f(wav, std::ios::binary);
  auto u32 = [&](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
  f.write("RIFF", 4), u32(36 + n * 2), f.write("WAVEfmt ", 8), u32(16), u16(1), u16(1), u32(kRate);
  u32(kRate * 2), u16(2), u16(16), f.write("data", 4), u32(n * 2);
  for (uint32_t i = 0; i < n; ++i) u16(uint16_t(int16_t(12000 * std::sin(2 * M_PI * hz * i / kRate))));
}

double ToneHz(const std::vector<short>& pcm) {
  size_t from = pcm.size() / 4, to = pcm.size() * 3 / 4, crossings = 0;
  for (size_t i = from + 1; i < to; ++i) crossings += (pcm[i - 1] < 0) != (pcm[i] < 0);
  return crossings / 2.0 / (double(to - from) / kRate);
}

using PlaySoundListener = wayline_test::PlaySoundRecorder;

using wayline_test::IdleOutput;
using wayline_test::RecordingSpeech;

class UiSoundPlayerTest : public wayline_test::CommonUiHost {
 protected:
  static void SetUpTestSuite() {
    clips = fs::temp_directory_path() / ("ui_sound_player_test_" + std::to_string(getpid()));
    fs::create_directories(clips);
    for (auto [name, hz, s] : {std::tuple{"a4", 440.0, 0.5}, std::tuple{"a5", 880.0, 0.3}}) {
      WriteTone(clips / (std::string(name) + ".wav"), hz, s);
      const std::string cmd = "lame -t --quiet -m m -b 64 '" + (clips / (std::string(name) + ".wav")).string() +
                              "' '" + (clips / (std::string(name) + ".mp3")).string() + "'";
      ASSERT_EQ(0, std::system(cmd.c_str())) << cmd;
    }
  }
  static void TearDownTestSuite() { fs::remove_all(clips); }

  void SetUp() override {
    CommonUiHost::SetUp();
    sl::Reset();
    // The screen controller, as the bridge makes it before the start.
    controller = CNavInstructionsRenderer::GetInstance();
    ASSERT_EQ(0, StartCommonUi());
    ASSERT_TRUE(player.Initialize());
    player.SetListener(&heard);
  }
  void TearDown() override {
    if (tq7Api::Audio::Prompt* audio = tq7Api::Audio::GetEnginePrompt()) audio->SetOutput(nullptr);
    player.Uninitialize();
    if (tq7Api::Audio::Prompt* audio = tq7Api::Audio::GetEnginePrompt())
      if (audio->GetTtsPlayer() == &speech) audio->SetTtsPlayer(nullptr);
    sl::Reset();
    CommonUiHost::TearDown();
  }

  static tq7ApiImpl::TStringImpl Clip(const char* name) {
    return tq7ApiImpl::TStringImpl((clips / (std::string(name) + ".mp3")).string().c_str());
  }
  // Host timer ticks until the player is idle again.
  bool PlayOut() {
    return TickFor([this] {
      sl::WaitIdle();
      return !player.IsPlaying();
    });
  }
  bool Mute() { return controller->IsMuteSettingOn(); }

  static fs::path clips;
  CNavInstructionsRenderer* controller = nullptr;
  // The host's speech player outlives the UI player that may hold it.
  RecordingSpeech speech;
  UiSoundPlayer player;
  PlaySoundListener heard;
};
fs::path UiSoundPlayerTest::clips;

TEST_F(UiSoundPlayerTest, AudibleFilesArePlayedAtFiveAndTheVolumeAndMuteComeBack) {
  using tq7Api::Sound::Mp3::Player;
  controller->GetSettings()->SetBool(1, true);
  EXPECT_EQ(3, player.SetVolume(3));
  ASSERT_EQ(0, player.PlayFile(Clip("a4"), false, true));
  EXPECT_EQ(1, log().Count("UiSoundPlayer: No UI player set yet. Producing our own player"));
  ASSERT_NE(nullptr, player.GetOwnPlayer(ISound::eMimeMp3));
  EXPECT_EQ(player.GetOwnPlayer(ISound::eMimeMp3), player.GetService()->GetPlayer(ISound::eMimeMp3));
  EXPECT_EQ(1, player.GetPlayingState());
  EXPECT_EQ(5, player.GetVolume());
  // The user unmutes meanwhile: the value saved with the volume is put back.
  controller->GetSettings()->SetBool(1, false);
  ASSERT_TRUE(PlayOut());
  EXPECT_EQ(3, player.GetVolume());
  EXPECT_TRUE(Mute());
  EXPECT_EQ(1, heard.started);
  EXPECT_EQ(1, heard.finished);
  ASSERT_EQ(1u, sl::Played().size());
  EXPECT_EQ(Player::VolumeLevel(5), sl::Played()[0].volume);
  EXPECT_NEAR(440.0, ToneHz(sl::Played()[0].pcm), 4.0);

  // Loud enough already: 7 stays 7; the player made first is used again.
  EXPECT_EQ(7, player.SetVolume(7));
  ASSERT_EQ(0, player.PlayFile(Clip("a5"), false, true));
  ASSERT_TRUE(PlayOut());
  EXPECT_EQ(7, player.GetVolume());
  ASSERT_EQ(2u, sl::Played().size());
  EXPECT_EQ(Player::VolumeLevel(7), sl::Played()[1].volume);
  EXPECT_EQ(0, player.ValidatePlayer(ISound::eMimeMp3));
  EXPECT_EQ(1, log().Count("UiSoundPlayer: No UI player set yet. Producing our own player"));

  // A file that cannot be played puts the volume back at once.
  EXPECT_EQ(3, player.SetVolume(3));
  tq7ApiImpl::TStringImpl missing((clips / "missing.mp3").string().c_str());
  EXPECT_EQ(-11, player.PlayFile(missing, false, true));
  EXPECT_EQ(3, player.GetVolume());
  EXPECT_FALSE(player.IsPlaying());
  // Not audible: played at the volume as it is.
  ASSERT_EQ(0, player.PlayFile(Clip("a5"), false, false));
  ASSERT_TRUE(PlayOut());
  EXPECT_EQ(Player::VolumeLevel(3), sl::Played()[2].volume);
}

TEST_F(UiSoundPlayerTest, AnInterruptingSoundStartsWhenTheCurrentOneIsCancelled) {
  sl::SetSpeed(-1);  // the first clip plays until it is stopped
  EXPECT_EQ(3, player.SetVolume(3));
  ASSERT_EQ(0, player.PlayFile(Clip("a4"), false, true));
  ASSERT_TRUE(TickFor([&] {
    sl::WaitIdle();
    return heard.started == 1;
  }));
  // Without interrupt a second sound waits in the service's queue; with it
  // the current one is cancelled and the new one starts from its completion.
  sl::SetSpeed(0);
  tq7Api::Sound::Item next(ISound::eMimeMp3, std::u16string(Clip("a5").GetBuffer()).c_str());
  ASSERT_EQ(0, player.Play(next, true, true));
  EXPECT_EQ(1, heard.finished) << "the cancelled sound ended";
  EXPECT_EQ(2, player.GetPlayingState()) << "the interrupting sound plays";
  EXPECT_EQ(5, player.GetVolume()) << "the raised volume stays until the last sound ends";
  ASSERT_TRUE(PlayOut());
  EXPECT_EQ(3, player.GetVolume());
  EXPECT_EQ(2, heard.finished);
  EXPECT_EQ(2, heard.started);

  // An audible file interrupting an audible file: the volume to go back to
  // is the one from before the first.
  sl::SetSpeed(-1);
  ASSERT_EQ(0, player.PlayFile(Clip("a4"), false, true));
  ASSERT_TRUE(TickFor([&] {
    sl::WaitIdle();
    return heard.started == 3;
  }));
  sl::SetSpeed(0);
  ASSERT_EQ(0, player.PlayFile(Clip("a5"), true, true));
  EXPECT_EQ(1, player.GetPlayingState());
  EXPECT_EQ(5, player.GetVolume());
  ASSERT_TRUE(PlayOut());
  EXPECT_EQ(3, player.GetVolume());
  // The output played the interrupting clips; the cancelled ones were stopped.
  ASSERT_EQ(2u, sl::Played().size());
  for (const auto& played : sl::Played()) EXPECT_NEAR(880.0, ToneHz(played.pcm), 8.0);
  EXPECT_EQ(0, sl::LivePlayers());

  // Nothing plays: cancel has nothing to end.
  EXPECT_EQ(-11, player.Cancel());
}

TEST_F(UiSoundPlayerTest, TextsAreSpokenOnlyThroughTheHostsPlayer) {
  tq7Api::Audio::Prompt* audio = tq7Api::Audio::GetEnginePrompt();
  ASSERT_NE(nullptr, audio);
  tq7ApiImpl::TStringImpl text("Turn left");
  // The audio object is not ready for speech.
  audio->SetOutput(nullptr);
  EXPECT_EQ(-4, player.PlayText(text, false));
  IdleOutput output;
  audio->SetOutput(&output);
  // No speech player: the engine makes none.
  EXPECT_EQ(-21, player.PlayText(text, false));
  EXPECT_EQ(1, log().Count("UiSoundPlayer: PlayText: Found no valid player !"));
  EXPECT_EQ(1, log().Count("UiSoundPlayer: Error when trying to set internal player to sound service."));
  EXPECT_EQ(nullptr, player.GetOwnPlayer(ISound::eMimeTts));
  EXPECT_FALSE(player.HasPlayer(ISound::eMimeTts));

  EXPECT_EQ(-15, player.SetPlayer(nullptr, ISound::eMimeTts));
  EXPECT_EQ(-4, player.SetPlayer(&speech, ISound::eMimeMp3));
  ASSERT_EQ(0, player.SetPlayer(&speech, ISound::eMimeTts));
  EXPECT_EQ(&speech, audio->GetTtsPlayer()) << "the audio object speaks through it too";
  ASSERT_EQ(0, player.PlayText(text, false));
  EXPECT_EQ(std::vector<std::string>{"Turn left"}, speech.spoken);
  EXPECT_EQ(1, heard.started);
  EXPECT_TRUE(player.IsPlaying());
  // The volume follows the playback.
  EXPECT_EQ(8, player.SetVolume(8));
  EXPECT_EQ(8, speech.volumes.back());
  // An interrupting text waits for the cancelled one's end.
  tq7ApiImpl::TStringImpl second("Then right");
  ASSERT_EQ(0, player.PlayText(second, true));
  EXPECT_EQ(1, speech.cancels);
  EXPECT_EQ((std::vector<std::string>{"Turn left", "Then right"}), speech.spoken);
  EXPECT_EQ(1, heard.finished);
  EXPECT_TRUE(player.IsPlaying());
  speech.Finish();
  EXPECT_FALSE(player.IsPlaying());
  EXPECT_EQ(2, heard.finished);
  // Busy output: no speech.
  output.busy = true;
  EXPECT_EQ(-4, player.PlayText(text, false));
}

TEST_F(UiSoundPlayerTest, WithoutInitialisationNothingIsThere) {
  UiSoundPlayer fresh;
  EXPECT_FALSE(fresh.IsInitialized());
  EXPECT_EQ(-13, fresh.SetVolume(4));
  EXPECT_EQ(0, fresh.GetVolume());
  EXPECT_EQ(-1, fresh.Cancel());
  EXPECT_EQ(-21, fresh.ValidatePlayer(ISound::eMimeMp3));
  EXPECT_EQ(-21, fresh.PlayFile(Clip("a4"), false, true));
  EXPECT_EQ(1, log().Count("UiSoundPlayer: PlayFile found no valid player"));
  EXPECT_FALSE(fresh.HasPlayer(ISound::eMimeMp3));
  ASSERT_TRUE(fresh.Initialize());
  EXPECT_TRUE(fresh.Initialize());
  EXPECT_EQ(5, fresh.GetVolume());
  fresh.Uninitialize();
  EXPECT_FALSE(fresh.IsInitialized());
  EXPECT_EQ(-13, fresh.SetVolume(4));
}

}  // namespace
