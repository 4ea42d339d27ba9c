// The sound service with a recording MP3 player and a recording speech
// player: queue order, cancelling, speech-text kinds, files and players.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../Platform/platform_fixture.h"
#include "../TTS/tts_fixture.h"
#include "Sound/Prompt.h"
#include "Sound/SoundService.h"
#include "support/scripted_sound_player.h"
#include "support/sound_playing_recorder.h"

namespace {

namespace fs = std::filesystem;
using tq7Api::ISound;
using tq7Api::ISoundSource;
using tq7Api::Sound::Service;
using wayline_test::ScriptedSoundPlayer;

using Listener = wayline_test::SoundPlayingRecorder;

class SoundServiceTest : public testing_platform::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    dir = fs::path(::testing::TempDir()) / "sound_service";
    fs::create_directories(dir);
    for (const char* name : {"a.mp3", "b.MP3", "c.mp3", "d.wav"}) std::ofstream((dir / name).string()) << name;
    ASSERT_EQ(0, service.SetPlayer(&mp3, ISound::eMimeMp3));
  }
  void TearDown() override {
    fs::remove_all(dir);
    PlatformTest::TearDown();
  }
  int32 PlayFile(const char* name, tq7Api::ISoundPlayingListener* l, tq7Api::ISoundPreferences* prefs = nullptr) {
    return service.PlayFile(tq7ApiImpl::TStringImpl((dir / name).string().c_str()), ISound::eMimeMp3, l, prefs);
  }

  fs::path dir;
  ScriptedSoundPlayer mp3{ISound::eMimeMp3};
  ScriptedSoundPlayer speech{ISound::eMimeTts};
  Service service;
  std::vector<std::string> done;
  Listener one{done, "one"}, two{done, "two"}, three{done, "three"};
};

TEST_F(SoundServiceTest, RequestsPlayInOrder) {
  tq7Api::Sound::Preferences loud;
  loud.SetVolume(9);
  EXPECT_EQ(0, PlayFile("a.mp3", &one, &loud));
  EXPECT_EQ(0, PlayFile("b.MP3", &two));  // queued
  EXPECT_EQ(0, PlayFile("c.mp3", &three));
  EXPECT_EQ(3u, service.GetQueueLength());
  EXPECT_EQ(std::vector<std::string>{"a.mp3"}, mp3.played);
  mp3.Complete(0);
  mp3.Complete(-1);  // a failure ends a request like a completion
  EXPECT_EQ((std::vector<std::string>{"a.mp3", "b.MP3", "c.mp3"}), mp3.played);
  mp3.Complete(0);
  EXPECT_EQ((std::vector<std::string>{"one 0", "two -1", "three 0"}), done);
  EXPECT_EQ((std::vector<int32>{9, 5, 5}), mp3.volumes);  // the service's defaults without preferences
  EXPECT_EQ(0u, service.GetQueueLength());

  // Refusals.
  EXPECT_EQ(-11, PlayFile("d.wav", &one));
  EXPECT_EQ(-11, PlayFile("missing.mp3", &one));
  EXPECT_EQ(-15, PlayFile("a.mp3", nullptr));
  EXPECT_EQ(-15, service.PlayFile(tq7ApiImpl::TStringImpl(""), ISound::eMimeMp3, &one, nullptr));
  EXPECT_EQ(-4, service.PlayText(tq7ApiImpl::TStringImpl("Hello"), &one, nullptr));
  tq7Api::Sound::IdList ids;
  ids.Add(1);
  ids.SetPath(u"/missing.voice");
  EXPECT_EQ(-11, service.PlaySound(ids, &one, nullptr));
  EXPECT_EQ(-15, service.PlaySound(tq7Api::Sound::IdList(), &one, nullptr));
  EXPECT_EQ(0u, service.GetQueueLength());
}

TEST_F(SoundServiceTest, CancellingEndsOnlyTheListenersRequests) {
  EXPECT_EQ(-11, service.Cancel(&one));  // nothing queued
  ASSERT_EQ(0, PlayFile("a.mp3", &one));
  ASSERT_EQ(0, PlayFile("b.MP3", &two));
  ASSERT_EQ(0, PlayFile("c.mp3", &one));
  // The playing request is cancelled, the listener's queued one dropped, the
  // other listener's request plays next.
  EXPECT_EQ(0, service.Cancel(&one));
  EXPECT_EQ(1, mp3.cancels);
  EXPECT_EQ(std::vector<std::string>{"one -3"}, done);
  EXPECT_FALSE(service.IsBusyCancelling());
  EXPECT_EQ((std::vector<std::string>{"a.mp3", "b.MP3"}), mp3.played);
  // Only queued requests: dropped, -11, and the service keeps taking requests.
  ASSERT_EQ(0, PlayFile("c.mp3", &three));
  EXPECT_EQ(-11, service.Cancel(&three));
  EXPECT_FALSE(service.IsBusyCancelling());
  EXPECT_EQ(1u, service.GetQueueLength());
  EXPECT_EQ(0, PlayFile("a.mp3", &one));
  mp3.Complete(0);
  mp3.Complete(0);
  EXPECT_EQ((std::vector<std::string>{"one -3", "two 0", "one 0"}), done);

  // While a cancel is under way, requests and cancels are refused.
  mp3.completeOnCancel = false;
  ASSERT_EQ(0, PlayFile("a.mp3", &one));
  ASSERT_EQ(0, PlayFile("b.MP3", &two));
  EXPECT_EQ(0, service.Cancel(&one));
  EXPECT_EQ(-38, PlayFile("c.mp3", &three));
  EXPECT_EQ(-38, service.Cancel(&two));
  EXPECT_EQ(1, log->CountLevel(TQ7_LOG_DEBUG, "[SoundService] Play(): Busy canceling"));
  mp3.Complete(-3);
  EXPECT_FALSE(service.IsBusyCancelling());
  EXPECT_EQ("b.MP3", mp3.played.back());  // the other listener's request goes on
  mp3.Complete(0);
  EXPECT_EQ("two 0", done.back());
}

TEST_F(SoundServiceTest, SpeechTextsGetTheirKinds) {
  ASSERT_EQ(0, service.SetPlayer(&speech, ISound::eMimeTts));
  tq7Api::Sound::Tts::TextList texts;
  texts.Add(tq7Api::Sound::Tts::Text(u"S[eng-GBR]Turn"));
  texts.Add(tq7Api::Sound::Tts::Text(u"R[eng-GBR]A10"));
  texts.Add(tq7Api::Sound::Tts::Text(u"P[eng-GBR](nQtIN@m)"));
  // A player taking the prompt's own phonetic form gets it unconverted.
  EXPECT_EQ(0, service.PlaySound(texts, &one, nullptr));
  EXPECT_EQ(std::vector<std::string>{"1:Turn|2:A10|3:nQtIN@m"}, speech.played);
  // Queued, with the request's texts in the log.
  speech.accepted = {};
  EXPECT_EQ(0, service.PlaySound(texts, &two, nullptr));
  EXPECT_EQ(1, log->CountLevel(TQ7_LOG_DEBUG, "Info = [{Sequence[0]:MimeType:TTS;Text:Turn}"));
  speech.Complete(0);
  // A player taking none: the phonetic text keeps the previous text's kind.
  EXPECT_EQ("1:Turn|2:A10|2:nQtIN@m", speech.played.back());
  speech.Complete(0);
  EXPECT_EQ(0, service.PlayText(tq7ApiImpl::TStringImpl("Hello"), &three, nullptr));
  EXPECT_EQ("1:Hello", speech.played.back());
  EXPECT_EQ(-15, service.PlaySound(tq7Api::Sound::Tts::TextList(), &one, nullptr));
}

TEST_F(SoundServiceTest, PlayersAndPreferences) {
  EXPECT_EQ(-15, service.SetPlayer(nullptr, ISound::eMimeMp3));
  EXPECT_EQ(-4, service.SetPlayer(&speech, ISound::eMimeMp3));
  mp3.busy = true;
  ScriptedSoundPlayer other(ISound::eMimeMp3);
  EXPECT_EQ(-10, service.SetPlayer(&other, ISound::eMimeMp3));
  EXPECT_EQ(&mp3, service.GetPlayer(ISound::eMimeMp3));
  EXPECT_EQ(1, service.GetBusyCount());
  mp3.busy = false;
  // The speech player is handed to the engine's prompt.
  EXPECT_EQ(0, service.SetPlayer(&speech, ISound::eMimeTts));
  EXPECT_EQ(1, log->CountLevel(TQ7_LOG_ERROR, "pAudio != NULL"));
  tq7Api::Audio::Prompt prompt;
  tq7Api::Audio::SetEnginePrompt(&prompt);
  EXPECT_EQ(0, service.SetPlayer(&speech, ISound::eMimeTts));
  tq7Api::Audio::SetEnginePrompt(nullptr);
  EXPECT_EQ(&speech, prompt.GetTtsPlayer());

  tq7Api::Sound::Preferences quiet;
  quiet.SetVolume(2);
  EXPECT_EQ(-11, service.ApplyPreferences(quiet, &one));
  ASSERT_EQ(0, PlayFile("a.mp3", &one));
  EXPECT_EQ(0, service.ApplyPreferences(quiet, &one));
  EXPECT_EQ(2, mp3.volumes.back());
  EXPECT_EQ(-11, service.ApplyPreferences(quiet, nullptr));
  mp3.Complete(0);
}

// Phonetic texts converted for a player that takes X-SAMPA, over a phone
// table written into the application root.
class SoundServicePhonemes : public tts_test::TTSTest {};

TEST_F(SoundServicePhonemes, PhoneticTextsAreConvertedForXSampaPlayers) {
  Write("Ipa_XSampa.pst", R"({"kind": "pst", "alphabet": 2, "tables": [
    {"names": ["eng-GBR"], "records": [["tʃ", "tS"], ["eɪ", "eI"], ["s", "s"]]},
    {"names": ["SUP_DIA"], "records": [["ˈ", "\""]]}]})");
  ScriptedSoundPlayer speech(ISound::eMimeTts);
  speech.accepted = {4};
  Service service;
  tq7Api::Audio::Prompt prompt;
  tq7Api::Audio::SetEnginePrompt(&prompt);
  ASSERT_EQ(0, service.SetPlayer(&speech, ISound::eMimeTts));
  tq7Api::Audio::SetEnginePrompt(nullptr);
  // Guidance asks the prompt for the player and for the service's table of
  // a phonetic text's codes at the player's alphabet (1, 2 or 4).
  EXPECT_EQ(&speech, prompt.GetPlayer());
  const struct {
    const char *first, *second;
    int32 capability;
    bool converts;
  } checks[] = {{"eng", "gbr", 2, true}, {"fra", "fra", 2, false}, {"eng", "gbr", 4, false}, {"eng", "gbr", 3, false}};
  for (const auto& c : checks)
    EXPECT_EQ(c.converts, prompt.HasPhonemeConversion(TLanguageCode(c.first), TLanguageCode(c.second), c.capability))
        << c.first << "-" << c.second << " at " << c.capability;
  std::vector<std::string> done;
  Listener one(done, "one");
  tq7Api::Sound::Tts::TextList texts;
  texts.Add(tq7Api::Sound::Tts::Text(tq7PWString("P[eng-GBR](ˈtʃeɪs)").GetString()));
  texts.Add(tq7Api::Sound::Tts::Text(tq7PWString("P[fra-FRA](ʃ)").GetString()));
  EXPECT_EQ(0, service.PlaySound(texts, &one, nullptr));
  ASSERT_EQ(1u, speech.played.size());
  EXPECT_EQ("4:\"tSeIs|4:ʃ", speech.played[0]);
  EXPECT_EQ(1, log.CountLevel(TQ7_LOG_ERROR, "[SoundService] AddToSourceList(): No conversion table available for: fra-FRA"));
  speech.Complete(0);
  // A player taking the prompt's own form gets the text as it is.
  speech.accepted = {3, 4};
  EXPECT_EQ(0, service.PlaySound(texts, &one, nullptr));
  EXPECT_EQ("3:ˈtʃeɪs|3:ʃ", speech.played[1]);
  speech.Complete(0);
}

}  // namespace
