// The recorded-sound player over the audio output stand-in: tone clips made
// by an MP3 encoder, the samples that reach the output, every failing step,
// prefetch waits and the safety stop on the fake clock, volume, descriptors
// and temporary files.
#include <SLES/OpenSLES_Testing.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "../Platform/platform_fixture.h"
#include "../support/fake_clock.h"
#include "Engine/ApiImpl/ServicesManagerImpl.h"
#include "Engine/StringRes/StringResourceManager.h"
#include "Platform/Streams/PlatformRegistries.h"
#include "Platform/System.h"
#include "Platform/Text/RegExp.h"
#include "Sound/Mp3Player.h"
#include "Sound/Prompt.h"
#include "Sound/SoundService.h"
#include "support/langz_writer.h"
#include "support/sound_playing_recorder.h"
#include "support/prompt_outputs.h"

namespace {

namespace fs = std::filesystem;
using tq7Api::Sound::Mp3::Player;
namespace sl = sles_testing;

const int kRate = 44100;

using Listener = wayline_test::SoundPlayingRecorder;

// Writes a mono 16-bit PCM WAV for the encoder. Half a second gives n = 22050 samples, so the data
// chunk is 44100 bytes and the RIFF size 44136. Numbers go out in the host's byte order, which has
// to be little-endian as WAV wants it. The peak of 12000 stays well inside int16, so nothing
// clips.
void WriteTone(const fs::path& wav, double hz, double seconds) {
  uint32_t n = uint32_t(kRate * seconds);
  std::ofstream f(wav, std::ios::binary);
  auto u32 = [&](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
  f.write("RIFF", 4), u32(36 + n * 2), f.write("WAVEfmt ", 8), u32(16), u16(1), u16(1), u32(kRate);
  u32(kRate * 2), u16(2), u16(16), f.write("data", 4), u32(n * 2);
  for (uint32_t i = 0; i < n; ++i) u16(uint16_t(int16_t(12000 * std::sin(2 * M_PI * hz * i / kRate))));
}

// Zero crossings per second / 2 over the middle half of the samples.
double ToneHz(const std::vector<short>& pcm, long rate) {
  // The middle half leaves out the silence the encoder adds around a clip. For half a second of
  // 440 Hz it covers about 0.25 s with some 220 crossings, and 220 / 2 / 0.25 gives 440. One
  // crossing more or less shifts the result by 2 Hz, so callers need a wider tolerance than that.
  // An empty vector gives NaN, which EXPECT_NEAR rejects.
  size_t from = pcm.size() / 4, to = pcm.size() * 3 / 4, crossings = 0;
  for (size_t i = from + 1; i < to; ++i) crossings += (pcm[i - 1] < 0) != (pcm[i] < 0);
  return crossings / 2.0 / (double(to - from) / rate);
}

// The count includes the descriptor the directory iterator itself holds open, so a result only
// means something when compared with that of another call.
int OpenDescriptors() {
  int n = 0;
  for (auto& e : fs::directory_iterator("/proc/self/fd")) n += !e.path().empty();
  return n;
}

// The encoded clips are made once and shared, so no test may change them. The output's settings
// and the root directory start anew for each test, and time passes only when a test ticks the
// clock.
class Mp3PlayerTest : public wayline_test::FakeClockTest<testing_platform::PlatformTest> {
 protected:
  static void SetUpTestSuite() {
    // The process id keeps simultaneous test runs out of each other's clips, which
    // TearDownTestSuite() deletes as a whole.
    clips = fs::temp_directory_path() / ("mp3_player_test_" + std::to_string(getpid()));
    fs::create_directories(clips);
    // No encoder tag: clips join into one stream.
    for (auto [name, hz, s] :
         {std::tuple{"a4", 440.0, 0.5}, std::tuple{"a5", 880.0, 0.3}, std::tuple{"e5", 660.0, 0.4}}) {
      WriteTone(clips / (std::string(name) + ".wav"), hz, s);
      // Needs the lame program on the search path. At 64 kbit/s a second of sound takes about 8000
      // bytes, so a4 comes to roughly 4 KB, a size the memory bounds further down depend on.
      std::string cmd = "lame -t --quiet -m m -b 64 '" + (clips / (std::string(name) + ".wav")).string() + "' '" +
                        (clips / (std::string(name) + ".mp3")).string() + "'";
      ASSERT_EQ(0, std::system(cmd.c_str())) << cmd;
    }
    std::ofstream both(clips / "both.mp3", std::ios::binary);
    for (const char* n : {"a4.mp3", "a5.mp3"}) both << std::ifstream(clips / n, std::ios::binary).rdbuf();
    // An MP3 frame begins with the byte 0xFF, which this text never contains. Being non-empty, the
    // clip still gets past the writing of the temporary file, where empty.mp3 fails.
    std::ofstream(clips / "garbage.mp3") << std::string(4000, 'x');
    std::ofstream(clips / "empty.mp3");
  }
  static void TearDownTestSuite() { fs::remove_all(clips); }

  void SetUp() override {
    FakeClockTest::SetUp();
    sl::Reset();
    root = clips / "root";
    fs::create_directories(root);
    // Widening char by char is right for ASCII only, so the temporary directory's path must be
    // plain ASCII.
    std::u16string w = u"";
    for (char c : root.string()) w += char16_t(c);
    ASSERT_EQ(1, tq7PSystem::Get()->SetPaths(w.c_str(), uint32(w.size()), false, w.c_str(), uint32(w.size()), false));
  }
  void TearDown() override {
    sl::Reset();
    FakeClockTest::TearDown();
    fs::remove_all(root);
  }

  static tq7Api::ISoundSource* Clip(const char* name) {
    // The new source's reference passes to Play(), so tests do not release it afterwards. The
    // exception is a Play() refused with -10, which leaves the source with the caller.
    auto* f = new tq7Api::Sound::File();
    std::u16string w;
    for (char c : (clips / name).string()) w += char16_t(c);
    EXPECT_TRUE(f->Open(w.c_str())) << name;
    return f;
  }
  // Lets the output's events in and runs the timers due after ms.
  void Step(uint64 ms) {
    // The order matters: events already raised by the output come in first, then the timers due
    // after ms run, and the last two calls deliver the events those timers caused, such as the end
    // of a clip that has just started.
    sl::WaitIdle();
    TickAfter(0);
    TickAfter(ms);
    sl::WaitIdle();
    TickAfter(0);
  }
  // Plays a clip to its end (prefetch check, start, end at once).
  int32 PlayToEnd(Player& p, const char* name, Listener& l, int volume = 5) {
    tq7Api::Sound::Preferences prefs;
    prefs.SetVolume(volume);
    // The answer only says whether the sound was prepared. How it ended is in the listener's
    // reasons, so a test has to check both.
    int32 r = p.Play(Clip(name), prefs, &l);
    if (r == 0) Step(50);
    return r;
  }
  // A sound whose data never becomes sufficient, past its first check.
  void StartWithoutData(Player& p, Listener& l) {
    // Has to be set before Play(), or the data could suffice at the first check. A failing ASSERT
    // leaves only this helper, and the calling test goes on.
    sl::StayUnderflow(true);
    ASSERT_EQ(0, p.Play(Clip("a4.mp3"), tq7Api::Sound::Preferences(), &l));
    Step(50);
  }
  // A voice bundle of clips, one section per (section name, clip).
  static void WriteVoiceBundle(const fs::path& bundle, const std::vector<std::pair<std::string, std::string>>& sections) {
    std::string cmd = "/usr/bin/python3 " MAKE_BUNDLE_PY " '" + bundle.string() + "'";
    for (const auto& [name, clip] : sections) cmd += " " + name + "='" + (clips / clip).string() + "'";
    ASSERT_EQ(0, std::system((cmd + " >/dev/null").c_str())) << cmd;
    // The data-file header: magic, voice content (4), id, size.
    std::fstream f(bundle, std::ios::in | std::ios::out | std::ios::binary);
    // The header goes in after the script has run because it holds the finished file's size.
    // Opening for both input and output keeps the contents, and the write replaces the first 27
    // bytes, so the size measured here stays right.
    f.seekg(0, std::ios::end);
    const uint64_t size = uint64_t(f.tellg());
    unsigned char head[27] = {'T', 'Q', '7', 4};
    head[7] = 7;
    // The size fills bytes 19 to 26, lowest byte first: a file of 0x1234 bytes puts 0x34 in
    // head[19] and 0x12 in head[20].
    for (int i = 0; i < 8; ++i) head[19 + i] = (unsigned char)(size >> (8 * i));
    f.seekp(0);
    f.write(reinterpret_cast<const char*>(head), sizeof head);
  }
  bool TempFilesGone() {
    // A directory that does not exist counts as gone, and testing for it first is needed because
    // fs::is_empty throws on a missing path.
    return !fs::exists(root / "Data/Temporary") || fs::is_empty(root / "Data/Temporary");
  }

  static fs::path clips;
  fs::path root;
};
fs::path Mp3PlayerTest::clips;

TEST_F(Mp3PlayerTest, ClipReachesTheOutputDecodedAndEnds) {
  Player p;
  ASSERT_TRUE(p.InitOpenSLES());
  EXPECT_EQ(1, log->Count("[Mp3Player] Init OpenSL ES."));
  Listener l;
  // The sound is held once, and only until it is in its file.
  tq7Api::ISoundSource* source = Clip("a4.mp3");
  // Size and usage are read before Play(), which takes the source over. The usage already includes
  // the opened source, so the bounds below measure only what Play() adds.
  const uint32 size = uint32(source->GetSize()), before = mm()->GetUsage();
  mm()->ResetPeak();
  ASSERT_EQ(0, p.Play(source, tq7Api::Sound::Preferences(), &l));
  EXPECT_GE(mm()->GetPeak(), before + size);
  // With a clip of about 4 KB, a second copy of the sound would go far beyond the 1024 bytes
  // allowed here.
  EXPECT_LE(mm()->GetPeak(), before + size + 1024);
  EXPECT_LT(mm()->GetUsage(), before + size / 2);  // its buffer is gone, a timer remains
  Step(50);
  EXPECT_EQ(1, l.starts);
  ASSERT_EQ(std::vector<int32>{0}, l.reasons);
  EXPECT_FALSE(p.IsBusy());
  ASSERT_EQ(1u, sl::Played().size());
  sl::PlayedSound s = sl::Played()[0];
  EXPECT_EQ(kRate, s.rate);
  EXPECT_EQ(1, s.channels);
  EXPECT_NEAR(440.0, ToneHz(s.pcm, s.rate), 4.0);
  // The encoder pads to whole frames and adds its delay: at most 3 frames more.
  EXPECT_GE(s.pcm.size(), size_t(kRate / 2));
  EXPECT_LE(s.pcm.size(), size_t(kRate / 2 + 3 * 1152));
  EXPECT_EQ(1, log->Count("[Mp3Player] Play success."));
  EXPECT_EQ(1, log->Count("[Mp3Player] SendCompleteNotification."));
  EXPECT_EQ(1, log->Count("[PrefetchEventCallback] Buffer fill level is = 1000"));
  EXPECT_EQ(0, sl::LivePlayers());
  EXPECT_TRUE(TempFilesGone());
  // Joined clips play as one sound as long as both clips together.
  ASSERT_EQ(0, PlayToEnd(p, "both.mp3", l));
  ASSERT_EQ(2u, sl::Played().size());
  size_t a4 = s.pcm.size();
  Listener l5;
  ASSERT_EQ(0, PlayToEnd(p, "a5.mp3", l5));
  // Played() keeps the order of playing: 0 is a4, 1 the joined clip, 2 a5. The first two ended on
  // l and the third on l5, hence the two zeros in l at the end.
  EXPECT_NEAR(880.0, ToneHz(sl::Played()[2].pcm, kRate), 8.0);
  EXPECT_EQ(a4 + sl::Played()[2].pcm.size(), sl::Played()[1].pcm.size());
  EXPECT_EQ((std::vector<int32>{0, 0}), l.reasons);
}

TEST_F(Mp3PlayerTest, FailingStartUpStepsAreLoggedWithTheResultName) {
  struct Case {
    const char* call;
    SLresult result;
    const char* line;
  } cases[] = {
      {"slCreateEngine", SL_RESULT_MEMORY_FAILURE, "[Mp3Player] Failed to create engine (SL_RESULT_MEMORY_FAILURE)"},
      {"Engine.Realize", SL_RESULT_RESOURCE_ERROR, "[Mp3Player] Failed to realize engine (SL_RESULT_RESOURCE_ERROR)"},
      {"Engine.GetInterface(ENGINE)", SL_RESULT_CONTROL_LOST,
       "[Mp3Player] Failed to get the engine interface (SL_RESULT_CONTROL_LOST)"},
      {"Engine.CreateOutputMix", 17, "[Mp3Player] Failed to create output mix (UNKNOWN)"},
      {"Mix.Realize", SL_RESULT_SUCCESS + 13, "[Mp3Player] Failed to realize output mix (SL_RESULT_INTERNAL_ERROR)"},
  };
  for (const Case& c : cases) {
    sl::Reset();
    // Comes after Reset(), which clears injected failures. The log is not cleared between cases,
    // so each expected line must occur once in the table for the count of 1 to hold.
    sl::FailCall(c.call, c.result);
    Player p;
    EXPECT_FALSE(p.InitOpenSLES()) << c.call;
    EXPECT_EQ(1, log->CountLevel(TQ7_LOG_ERROR, c.line)) << c.call;
  }
  // Codes without a name, such as 17 above and 1000 here, give UNKNOWN, so a log line can be built
  // from whatever result comes back.
  EXPECT_STREQ("SL_RESULT_SUCCESS", Player::ResultName(0));
  EXPECT_STREQ("SL_RESULT_CONTENT_NOT_FOUND", Player::ResultName(10));
  EXPECT_STREQ("UNKNOWN", Player::ResultName(1000));
}

TEST_F(Mp3PlayerTest, FailingPlayerStepsEndTheSoundWithTheirReason) {
  struct Case {
    const char* call;
    const char* line;
    // The first number is what Play() returns, the second what the listener hears. Steps made
    // inside Play() give -1 in both. Reading the duration and starting come after the prefetch
    // check, when Play() has already answered 0, so those failures reach the caller only through
    // the listener.
    int32 answer, reason;
  } cases[] = {
      {"Engine.CreateAudioPlayer", "[Mp3Player] Failed to create audio player (SL_RESULT_IO_ERROR)", -1, -1},
      {"Player.Realize", "[Mp3Player] Failed to realize player object. (SL_RESULT_IO_ERROR)", -1, -1},
      {"Player.GetInterface(PLAY)", "[Mp3Player] Failed to get player interface.", -1, -1},
      {"Player.GetInterface(VOLUME)", "[Mp3Player] Failed to get volume interface.", -1, -1},
      {"Play.RegisterCallback", "[Mp3Player] Failed to register player callback.", -1, -1},
      {"Play.SetCallbackEventsMask", "[Mp3Player] Failed to set player callback events mask.", -1, -1},
      {"Player.GetInterface(PREFETCHSTATUS)", "[Mp3Player] Failed to get prefetch status interface.", -1, -1},
      {"Prefetch.RegisterCallback", "[Mp3Player] Failed to set prefetch callback.", -1, -1},
      {"Prefetch.SetCallbackEventsMask", "[Mp3Player] Failed to set prefetch callback events mask.", -1, -1},
      {"Play.SetPlayState(2)", "[Mp3Player] Failed to pause.", -1, -1},
      {"Play.GetDuration", "[Mp3Player] Can't get sound duration.", 0, -15},
      {"Play.SetPlayState(3)", "[Mp3Player] Failed to start. (SL_RESULT_IO_ERROR)", 0, -1},
  };
  Player p;
  ASSERT_TRUE(p.InitOpenSLES());
  // Counted after the engine has started, so whatever the engine holds open is part of the
  // baseline and a difference comes from a sound.
  const int fds = OpenDescriptors();
  for (const Case& c : cases) {
    sl::Reset();
    sl::FailCall(c.call, SL_RESULT_IO_ERROR);
    Listener l;
    EXPECT_EQ(c.answer, PlayToEnd(p, "a4.mp3", l)) << c.call;
    EXPECT_EQ(std::vector<int32>{c.reason}, l.reasons) << c.call;
    EXPECT_EQ(1, log->CountLevel(TQ7_LOG_ERROR, c.line)) << c.call;
    EXPECT_FALSE(p.IsBusy()) << c.call;
    EXPECT_EQ(0, sl::LivePlayers()) << c.call;
    EXPECT_EQ(fds, OpenDescriptors()) << c.call;
    EXPECT_TRUE(TempFilesGone()) << c.call;
  }
  // Clears the last injected failure. The player still uses the engine from the single
  // InitOpenSLES() before the loop, so failed sounds must not have damaged it.
  sl::Reset();
  Listener l;
  EXPECT_EQ(0, PlayToEnd(p, "a4.mp3", l));  // the player recovers
  EXPECT_EQ(std::vector<int32>{0}, l.reasons);
}

TEST_F(Mp3PlayerTest, UnplayableSourcesAndABusyPlayer) {
  Player p;
  ASSERT_TRUE(p.InitOpenSLES());
  Listener l;
  tq7Api::Sound::Preferences prefs;
  // A null source is refused without a word to the listener: after the empty clip below, l holds
  // one reason, not two.
  EXPECT_EQ(-15, p.Play(nullptr, prefs, &l));
  EXPECT_EQ(1, log->Count("[Mp3Player] Play(): Invalid input."));
  EXPECT_EQ(-1, p.Play(Clip("empty.mp3"), prefs, &l));
  EXPECT_EQ(1, log->Count("[Mp3Player] Advance(): Failed to write 0 bytes."));
  EXPECT_EQ(std::vector<int32>{-1}, l.reasons);

  // Busy while prepared and while playing; the first sound goes on.
  Listener first, second;
  ASSERT_EQ(0, p.Play(Clip("a4.mp3"), prefs, &first));
  tq7Api::ISoundSource* extra = Clip("a5.mp3");
  EXPECT_EQ(-10, p.Play(extra, prefs, &second));
  // Must come before the Step() that starts the sound, which would otherwise also end it and leave
  // no busy player to test.
  sl::SetSpeed(-1);  // no end until told
  Step(50);
  EXPECT_TRUE(p.IsBusy());
  EXPECT_EQ(-10, p.Play(extra, prefs, &second));
  extra->Release();
  sl::EndNow();
  // No time has to pass here: the end arrives as an event of the output, not through a timer.
  Step(0);
  EXPECT_EQ(std::vector<int32>{0}, first.reasons);
  EXPECT_TRUE(second.reasons.empty());
  EXPECT_EQ(1u, sl::Played().size());

  // Data that is not MP3: the output reports an empty buffer, the next check gives up.
  Listener bad;
  // Preparing does not look at the content, so Play() answers 0 and the verdict comes through the
  // listener.
  ASSERT_EQ(0, p.Play(Clip("garbage.mp3"), prefs, &bad));
  Step(50);
  EXPECT_EQ(std::vector<int32>{-15}, bad.reasons);
  EXPECT_EQ(1, log->Count("[Mp3Player] Failed to prefetch data in time."));
  EXPECT_EQ(1, log->Count("[PrefetchEventCallback] Buffer fill level is = 0"));
  EXPECT_TRUE(TempFilesGone());
}

TEST_F(Mp3PlayerTest, WaitsForDataAndStopsASoundThatNeverEnds) {
  Player p;
  ASSERT_TRUE(p.InitOpenSLES());
  tq7Api::Sound::Preferences prefs;
  Listener l;
  StartWithoutData(p, l);
  // The first check is already spent in StartWithoutData(). After 499 waits of 100 ms the listener
  // has heard nothing, and one more makes 50 seconds of fake time and ends the sound.
  for (int i = 0; i < 499; ++i) TickAfter(100);
  EXPECT_TRUE(l.reasons.empty());
  TickAfter(100);  // the 500th wait is the last
  EXPECT_EQ(std::vector<int32>{-15}, l.reasons);
  EXPECT_EQ(1, log->Count("[Mp3Player] Failed to prefetch data in time."));

  // Unknown length: taken as a second; the safety check stops it after ten.
  sl::Reset();
  sl::StayUnknownDuration(true);
  // Keeps the output from ending the sound itself, so the safety check is the only thing left that
  // can.
  sl::SetSpeed(-1);
  Listener l2;
  ASSERT_EQ(0, p.Play(Clip("a4.mp3"), prefs, &l2));
  Step(50);
  EXPECT_EQ(1, log->Count("[Mp3Player] Duration set to 1000 ms."));
  TickAfter(9999);
  EXPECT_TRUE(l2.reasons.empty());
  TickAfter(1);
  EXPECT_EQ(1, log->Count("[Mp3Player] Forced stop !"));
  // A forced stop is told to the listener as a normal end with reason 0. Only the log shows the
  // difference.
  EXPECT_EQ(std::vector<int32>{0}, l2.reasons);
  EXPECT_EQ(0, sl::LivePlayers());
}

TEST_F(Mp3PlayerTest, CancelWhilePreparingStopsThePolling) {
  Player p;
  ASSERT_TRUE(p.InitOpenSLES());
  Listener l;
  StartWithoutData(p, l);
  EXPECT_EQ(0, p.Cancel(&l));
  EXPECT_EQ(std::vector<int32>{-3}, l.reasons);
  // The data would now suffice, so a poll that survived Cancel() would start the sound. The 600
  // ticks also exceed the 500 waits allowed, so a poll that still found no data would log its
  // failure.
  sl::StayUnderflow(false);
  for (int i = 0; i < 600; ++i) TickAfter(100);
  EXPECT_EQ(std::vector<int32>{-3}, l.reasons);
  EXPECT_EQ(0, log->Count("[Mp3Player] Failed to prefetch data in time."));
  EXPECT_EQ(0u, sl::Played().size());
  EXPECT_EQ(0, p.Cancel(&l));  // idle: nothing to tell
  EXPECT_EQ(1u, l.reasons.size());
  EXPECT_TRUE(TempFilesGone());
}

TEST_F(Mp3PlayerTest, EverySoundPlaysAtTheUsersVolume) {
  // Levels are in millibels, 2000 * log10(volume / 10): volume 5 gives 2000 * -0.30103, cut to
  // -602, and volume 1 gives -2000. Zero has no logarithm and takes the lowest level instead.
  EXPECT_EQ(SL_MILLIBEL_MIN, Player::VolumeLevel(0));
  EXPECT_EQ(-2000, Player::VolumeLevel(1));
  EXPECT_EQ(-602, Player::VolumeLevel(5));
  EXPECT_EQ(0, Player::VolumeLevel(10));
  Player p;
  ASSERT_TRUE(p.InitOpenSLES());
  tq7Api::Sound::Preferences prefs;
  EXPECT_EQ(-15, p.SetPreferences(prefs));  // nothing playing
  Listener l;
  // The repeated 5 checks that the level is applied to each new sound, even when the volume is the
  // same as for the sound before.
  for (int v : {10, 0, 5, 5}) ASSERT_EQ(0, PlayToEnd(p, "a5.mp3", l, v));
  std::vector<SLmillibel> levels;
  for (auto& s : sl::Played()) levels.push_back(s.volume);
  EXPECT_EQ((std::vector<SLmillibel>{0, SL_MILLIBEL_MIN, -602, -602}), levels);
  prefs.SetVolume(10);
  sl::SetSpeed(-1);
  ASSERT_EQ(0, p.Play(Clip("a5.mp3"), prefs, &l));
  prefs.SetVolume(1);
  // There was no Step() since Play(), so the sound is only prepared, and a changed volume must
  // already be accepted in that state.
  EXPECT_EQ(0, p.SetPreferences(prefs));
  EXPECT_EQ(1, p.GetPreferences()->GetVolume());
  sl::FailCall("Volume.SetVolumeLevel", SL_RESULT_CONTROL_LOST);
  EXPECT_EQ(-15, p.SetPreferences(prefs));
  EXPECT_EQ(0, p.Cancel(&l));
}

TEST_F(Mp3PlayerTest, DescriptorsAndTemporaryFilesDoNotOutliveTheirSounds) {
  // Taken before the players exist, so the comparison inside the block also requires that an idle
  // player with a started engine holds no descriptor.
  const int fds = OpenDescriptors();
  {
    Player one, two;
    ASSERT_TRUE(one.InitOpenSLES());
    ASSERT_TRUE(two.InitOpenSLES());
    EXPECT_NE(std::u16string(one.GetTemporaryPath().GetString()), std::u16string(two.GetTemporaryPath().GetString()))
        << "each sound its own temporary file";
    Listener l;
    // One descriptor left open per sound would add up to 2000 here, too many to be overlooked.
    for (int i = 0; i < 2000; ++i) ASSERT_EQ(0, PlayToEnd(i % 2 ? one : two, "a5.mp3", l)) << i;
    EXPECT_EQ(2000u, l.reasons.size());
    EXPECT_EQ(fds, OpenDescriptors());
    // Two players prepared at once keep their own files.
    tq7Api::Sound::Preferences prefs;
    Listener a, b;
    ASSERT_EQ(0, one.Play(Clip("a4.mp3"), prefs, &a));
    ASSERT_EQ(0, two.Play(Clip("a5.mp3"), prefs, &b));
    Step(50);
    EXPECT_EQ(std::vector<int32>{0}, a.reasons);
    EXPECT_EQ(std::vector<int32>{0}, b.reasons);
    // Keeps the sound playing until the block ends, so the player's destructor has to stop it,
    // close its descriptor and delete its file.
    sl::SetSpeed(-1);
    ASSERT_EQ(0, one.Play(Clip("a4.mp3"), prefs, &a));
    Step(50);
    EXPECT_FALSE(TempFilesGone());
  }  // destroyed while playing
  EXPECT_TRUE(TempFilesGone());
  EXPECT_EQ(fds, OpenDescriptors());
  EXPECT_EQ(0, sl::LivePlayers());
}

TEST_F(Mp3PlayerTest, TheServicePlaysQueuedFilesInOrder) {
  Player p;
  ASSERT_TRUE(p.InitOpenSLES());
  // Declared after the player it uses, so it is destroyed first.
  tq7Api::Sound::Service service;
  ASSERT_EQ(0, service.SetPlayer(&p, tq7Api::ISound::eMimeMp3));
  Listener one, two;
  auto file = [&](const char* name, Listener* l) {
    return service.PlayFile(tq7ApiImpl::TStringImpl((clips / name).string().c_str()), tq7Api::ISound::eMimeMp3, l,
                            nullptr);
  };
  ASSERT_EQ(0, file("a4.mp3", &one));
  ASSERT_EQ(0, file("a5.mp3", &two));  // waits for the first
  // Enough for the first file only. The second is prepared when the first ends, so its prefetch
  // check comes due later and takes another Step().
  Step(50);
  EXPECT_EQ(std::vector<int32>{0}, one.reasons);
  EXPECT_TRUE(two.reasons.empty());
  Step(50);
  EXPECT_EQ(std::vector<int32>{0}, two.reasons);
  ASSERT_EQ(2u, sl::Played().size());
  EXPECT_NEAR(440.0, ToneHz(sl::Played()[0].pcm, kRate), 4.0);
  EXPECT_NEAR(880.0, ToneHz(sl::Played()[1].pcm, kRate), 8.0);
  EXPECT_EQ(0, service.GetBusyCount());
}

// A voice bundle whose first two sections are the two clips, played as one
// prompt: the sections are joined into one sound.
TEST_F(Mp3PlayerTest, APromptOfBundleSectionsPlaysAsOneSound) {
  ASSERT_EQ(1, tq7PRegistries::Init());
  const fs::path bundle = root / "voice.bd";
  WriteVoiceBundle(bundle, {{"TQ7AN_01", "a4.mp3"}, {"TQ7AN_02", "a5.mp3"}});
  Player p;
  ASSERT_TRUE(p.InitOpenSLES());
  tq7Api::Sound::Service service;
  ASSERT_EQ(0, service.SetPlayer(&p, tq7Api::ISound::eMimeMp3));
  tq7Api::Sound::IdList ids;
  // Id 0 comes twice to show that a section can be used again within one prompt. The sound is a4,
  // a5, a4, which is the length 2 * a4 + a5 checked below.
  for (uint16 id : {0, 1, 0}) ids.Add(id);
  std::u16string w;
  for (char c : bundle.string()) w += char16_t(c);
  ids.SetPath(w.c_str());
  Listener l;
  ASSERT_EQ(0, service.PlaySound(ids, &l, nullptr));
  Step(50);
  EXPECT_EQ(std::vector<int32>{0}, l.reasons);
  Listener one;
  ASSERT_EQ(0, PlayToEnd(p, "a4.mp3", one));
  ASSERT_EQ(0, PlayToEnd(p, "a5.mp3", one));
  const std::vector<sl::PlayedSound> played = sl::Played();
  ASSERT_EQ(3u, played.size());
  EXPECT_EQ(2 * played[1].pcm.size() + played[2].pcm.size(), played[0].pcm.size());
  const std::vector<short> first(played[0].pcm.begin(), played[0].pcm.begin() + long(played[1].pcm.size()));
  EXPECT_NEAR(440.0, ToneHz(first, kRate), 4.0);
  tq7PRegistries::Shutdown();
}

// The services manager makes recorded-sound players whose output has started,
// and the sound service; speech players are not its to make.
TEST_F(Mp3PlayerTest, ServicesManagerProducesPlayersAndTheService) {
  tq7Api::CServicesManager manager;
  const struct {
    const char* what;
    int32 kind;
    const char* failing;  // a start-up call of the output that fails, or null
    int32 result;
  } cases[] = {
      {"recorded", tq7Api::ISound::eMimeMp3, nullptr, 0},
      {"output does not start", tq7Api::ISound::eMimeMp3, "Mix.Realize", -14},
      {"speech", tq7Api::ISound::eMimeTts, nullptr, -4},
      {"unknown kind", 7, nullptr, -14},
  };
  for (const auto& c : cases) {
    sl::Reset();
    if (c.failing) sl::FailCall(c.failing, SL_RESULT_RESOURCE_ERROR);
    // Starts as a non-null pointer that is no player, so the null check shows that a failing
    // Produce() clears the caller's pointer. It must not be used before Produce() has replaced it.
    tq7Api::ISoundPlayer* player = reinterpret_cast<tq7Api::ISoundPlayer*>(&manager);
    EXPECT_EQ(c.result, manager.Produce(player, c.kind)) << c.what;
    EXPECT_EQ(c.result == 0, player != nullptr) << c.what;
    if (!player) continue;
    // A working player: it plays a clip to its end.
    Listener l;
    EXPECT_TRUE(player->SupportsMimeType(tq7Api::ISound::eMimeMp3));
    ASSERT_EQ(0, player->Play(Clip("a5.mp3"), tq7Api::Sound::Preferences(), &l));
    Step(50);
    EXPECT_EQ(std::vector<int32>{0}, l.reasons);
    player->Release();
  }
  EXPECT_EQ(0, sl::LivePlayers());
  tq7Api::ISoundPlayingService* service = nullptr;
  ASSERT_EQ(0, manager.Produce(service));
  ASSERT_NE(nullptr, service);
  EXPECT_EQ(0, service->GetBusyCount());
  service->Release();
}

using ServiceOutput = wayline_test::ServicePromptOutput;

std::string Utf8(const wchar* s) { return tq7PAString(s).GetString(); }

// A spoken instruction from guidance's sound ids to the loudspeaker: the voice
// prompt hands its id list to the sound service, which reads the voice
// bundle's sections into one sound for the player made by the services
// manager. With SOUND_DEMO_DIR set, the sound is also written there as a WAV
// file and the prompt's texts are printed.
TEST_F(Mp3PlayerTest, APromptPlaysThroughTheServiceAndThePlayer) {
  const char* demo = std::getenv("SOUND_DEMO_DIR");
  std::set<fs::path> before;
  if (demo) {
    // Remembers the files already there, so that the WAV written during this test can be told
    // apart afterwards.
    for (const auto& e : fs::directory_iterator(demo)) before.insert(e.path());
    setenv("OPENSLES_WAV_DIR", demo, 1);
  }
  ASSERT_TRUE(tq7PRegExp::InitLibrary());
  ASSERT_EQ(1, tq7PRegistries::Init());
  // The phrases: "in" (connector 22), "300 metres" (number 77), "turn left" (85).
  fs::create_directories(root / "Data" / "StringRes");
  wayline_test::LangWriter w = wayline_test::Numbered("eng", u"English", 0, "e");
  w.strings[1006] = u"in";
  w.strings[1041] = u"300 metres";
  w.strings[1048] = u"turn left";
  wayline_test::WriteFile((root / "Data" / "StringRes" / "eng.langz").string(), w.Build());
  CStringResourceManager strings{0};
  const std::string f = (root / "Data" / "StringRes").string() + "/";
  const std::u16string folder(f.begin(), f.end());
  ASSERT_TRUE(strings.SetLanguageFolder(folder.c_str()));
  const fs::path bundle = root / "voice.bd";
  // Three different tones show which section each id took: 22 gives 440 Hz, 77 gives 880 Hz and 85
  // gives 660 Hz.
  WriteVoiceBundle(bundle, {{"TQ7CON_02", "a4.mp3"}, {"TQ7NUM_300", "a5.mp3"}, {"TQ7TU_01", "e5.mp3"}});

  tq7Api::CServicesManager manager;
  tq7Api::ISoundPlayer* player = nullptr;
  ASSERT_EQ(0, manager.Produce(player, tq7Api::ISound::eMimeMp3));
  tq7Api::ISoundPlayingService* service = nullptr;
  ASSERT_EQ(0, manager.Produce(service));
  ASSERT_EQ(0, service->SetPlayer(player, tq7Api::ISound::eMimeMp3));
  Listener l;
  ServiceOutput output;
  output.service = service, output.listener = &l;
  tq7Api::Audio::Prompt prompt;
  prompt.SetStringResources(&strings);
  prompt.SetOutput(&output);
  std::u16string path;
  for (char c : bundle.string()) path += char16_t(c);
  ASSERT_TRUE(prompt.SetVoiceBundle(tq7PWString(path.c_str())));
  const uint16 ids[] = {22, 77, 85};
  prompt.AddIds(ids, 3);
  tq7PWString shown;
  // Has to be read before Play(), which empties the id list.
  prompt.GetDisplayedPrompt(shown, &prompt.GetIdList(), nullptr);
  const std::string display = Utf8(shown.GetString());
  EXPECT_NE(std::string::npos, display.find("300 metres")) << display;
  ASSERT_TRUE(prompt.Play());
  EXPECT_EQ(0u, prompt.GetCount());
  EXPECT_TRUE(prompt.IsBusy());
  Step(50);
  EXPECT_EQ(std::vector<int32>{0}, l.reasons);
  EXPECT_TRUE(prompt.IsIdle());
  ASSERT_EQ(1u, sl::Played().size());
  const sl::PlayedSound spoken = sl::Played()[0];
  fs::path wav;
  if (demo) {
    // Switched off before the clips are played singly for comparison, so those write no WAV files
    // into the demo directory.
    unsetenv("OPENSLES_WAV_DIR");
    for (const auto& e : fs::directory_iterator(demo))
      if (!before.count(e.path())) wav = e.path();
  }
  // The three clips, one after the other, each as long as on its own.
  Listener one;
  // The manager hands out the interface, while PlayToEnd() takes a Player. The cast relies on the
  // manager making that class for MP3.
  for (const char* clip : {"a4.mp3", "a5.mp3", "e5.mp3"}) ASSERT_EQ(0, PlayToEnd(*static_cast<Player*>(player), clip, one));
  const std::vector<sl::PlayedSound> played = sl::Played();
  ASSERT_EQ(4u, played.size());
  size_t at = 0;
  const double tones[] = {440.0, 880.0, 660.0};
  for (int i = 0; i < 3; ++i) {
    const size_t n = played[size_t(i) + 1].pcm.size();
    // Guards the iterators below: a prompt shorter than its clips would otherwise be read past its
    // end.
    ASSERT_LE(at + n, spoken.pcm.size());
    const std::vector<short> part(spoken.pcm.begin() + long(at), spoken.pcm.begin() + long(at + n));
    EXPECT_NEAR(tones[i], ToneHz(part, kRate), tones[i] / 100) << i;
    at += n;
  }
  // Equal lengths mean that nothing was added between or after the clips.
  EXPECT_EQ(at, spoken.pcm.size());

  // The same instruction for the speech player.
  prompt.SetTtsEnabled(true);
  ASSERT_TRUE(prompt.IsTtsEnabled());
  // Play() emptied the list, so the ids are added again, this time with speech already enabled.
  prompt.AddIds(ids, 3);
  const auto& list = static_cast<const tq7Api::Sound::Tts::TextList&>(prompt.GetTtsTextList());
  std::string speech;
  for (uint32 i = 0; i < list.GetCount(); ++i) speech += Utf8(list.GetAt(i).GetString().GetString()) + "|";
  const size_t in = speech.find("in "), metres = speech.find("300 metres"), left = speech.find("turn left");
  // npos is the largest size_t, so once left is found, the comparison metres < left also proves
  // that metres was found.
  EXPECT_TRUE(in != std::string::npos && in < metres && metres < left && left != std::string::npos) << speech;
  if (demo) {
    std::printf("prompt display text: %s\n", display.c_str());
    std::printf("prompt speech pieces: %s\n", speech.c_str());
    std::printf("prompt sound: %s (%zu samples at %ld Hz)\n", wav.c_str(), spoken.pcm.size(), spoken.rate);
  }
  // Teardown goes from user to used: the prompt is cleared, then the service is released, then the
  // player it was given. The two libraries stop in the reverse order of their start.
  prompt.Clear();
  service->Release();
  player->Release();
  tq7PRegistries::Shutdown();
  tq7PRegExp::ShutdownLibrary();
}

}  // namespace
