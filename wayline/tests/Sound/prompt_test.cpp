// The voice prompt: id sequences (recorded phrases from a language file,
// breaks, connectors, free texts) turned into the display text and the
// tagged speech pieces, and handed to an output.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../Platform/platform_fixture.h"
#include "Engine/StringRes/StringResourceManager.h"
#include "Platform/System.h"
#include "Platform/Text/RegExp.h"
#include "Sound/Prompt.h"
#include "support/langz_writer.h"
#include "support/prompt_outputs.h"

namespace {

namespace fs = std::filesystem;
using tq7Api::Audio::Prompt;

// Narrow literals can serve as expected values because non-ASCII letters come out as UTF-8 bytes,
// such as C3 9F for the sharp s.
std::string Utf8(const wchar* s) { return tq7PAString(s).GetString(); }

using Output = wayline_test::RecordingPromptOutput;

using CallOutRecord = wayline_test::CallOutRecorder;

// Gives each test a prompt wired to a language file written on the spot and to an output that
// records what it is handed. Nothing is played, so tests compare texts, ids and pieces.
class PromptTest : public testing_platform::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    ASSERT_TRUE(tq7PRegExp::InitLibrary());
    root = fs::path(::testing::TempDir()) / "prompt_test";
    fs::remove_all(root);
    fs::create_directories(root / "Data" / "StringRes");
    // Only the strings whose wording the tests check are replaced. String numbers are not sound
    // ids: the tests reach 991, 992, 1005 and 1026 through ids 1, 2, 21 and 61.
    wayline_test::LangWriter w = wayline_test::Numbered("eng", u"English", 0, "e");
    w.strings[991] = u"turn left";
    w.strings[992] = u"turn right";
    w.strings[1005] = u"then";
    w.strings[1026] = u"U-turn";
    wayline_test::WriteFile((root / "Data" / "StringRes" / "eng.langz").string(), w.Build());
    const std::string r = root.string() + "/";
    // Widens byte by byte, which is right only while the temp path is ASCII.
    const std::u16string wr(r.begin(), r.end());
    tq7PSystem::Get()->SetPaths(wr.c_str(), uint32(wr.size()), false, nullptr, 0, false);
    const std::string f = (root / "Data" / "StringRes").string() + "/";
    const std::u16string folder(f.begin(), f.end());
    // Has to come after the language file is written and the paths are set, because the language
    // read back just below is taken from this folder.
    ASSERT_TRUE(strings.SetLanguageFolder(folder.c_str()));
    char code[24] = {};
    strings.GetLanguage().code.ToString(code);
    // Built from the loaded language's own code, so the expected pieces need not spell out its
    // form.
    tag = std::string("S[") + code + "]";
    prompt.SetStringResources(&strings);
    prompt.SetOutput(&output);
  }
  // Undoes SetUp in reverse order. The members are still alive here, since gtest destroys the
  // fixture object after TearDown.
  void TearDown() override {
    tq7PRegExp::ShutdownLibrary();
    fs::remove_all(root);
    PlatformTest::TearDown();
  }
  std::string Display() {
    tq7PWString out;
    prompt.GetDisplayedPrompt(out, &prompt.GetIdList(), nullptr);
    return Utf8(out.GetString());
  }

  fs::path root;
  CStringResourceManager strings{0};
  Output output;
  // Declared after strings and output, whose addresses it is given, so it is destroyed before
  // them.
  Prompt prompt;
  std::string tag;
};

TEST_F(PromptTest, IdSequencesGiveDisplayTextAndSpeechPieces) {
  struct Item {
    uint16 id;  // 0xFFFF: the free text below
    const char16_t* spoken = nullptr;
    const char16_t* shown = nullptr;
  };
  // Marks an item as free text. It works as a marker only while no case needs 0xFFFF as a real id.
  const uint16 kText = 0xFFFF;
  // Id 133 ends the sentence, so the next spoken piece starts with a capital, while the display
  // text keeps "turn right" in lower case. Id 134 gives only a comma, and the next piece stays in
  // lower case.
  const struct {
    const char* what;
    std::vector<Item> items;
    const char* display;
    std::vector<std::string> speech;  // "T" stands for the default tag
  } cases[] = {
      {"sentence break", {{1}, {133}, {2}}, "Turn left. turn right.", {"T turn left. ", "T Turn right. "}},
      {"connector", {{1}, {21}, {2}}, "Turn left, then turn right.", {"T turn left, ", "T then ", "T turn right. "}},
      {"pause", {{1}, {134}, {2}}, "Turn left, turn right.", {"T turn left, ", "T turn right. "}},
      {"own tag",
       {{1}, {kText, u"S[deu-DEU]Hauptstra\u00DFe", u"Hauptstra\u00DFe"}},
       "Turn left Hauptstra\xC3\x9F" "e.",
       {"T turn left ", "S[deu-DEU]Hauptstra\xC3\x9F" "e. "}},
      {"unused id", {{500}}, ".", {"T  "}},  // the tag and a space
      {"after a phonetic piece",
       {{kText, u"P[eng-GBR](\"nQtIN@m)", u"Nottingham"}, {2}},
       "Nottingham turn right.",
       {"P[eng-GBR](\"nQtIN@m) ", "T , turn right. "}},
      {"u-turn", {{61}}, "U-turn.", {"T U turn. "}},
      {"road code", {{kText, u"R[eng-GBR]A10", u"A10"}}, "A10.", {"R[eng-GBR]A 10 . "}},
  };
  // Must come before the texts are added: with speech off AddText drops them, as
  // PlayHandsOverAndClears shows.
  prompt.SetTtsEnabled(true);
  ASSERT_TRUE(prompt.IsTtsEnabled());
  for (const auto& c : cases) {
    prompt.Clear();
    for (const Item& item : c.items) {
      if (item.id == kText)
        prompt.AddText(tq7PWString(item.spoken), tq7PWString(item.shown));
      else
        prompt.AddId(item.id);
    }
    const auto& list = static_cast<const tq7Api::Sound::Tts::TextList&>(prompt.GetTtsTextList());
    std::vector<std::string> speech;
    for (uint32 i = 0; i < list.GetCount(); ++i) {
      std::string piece = Utf8(list.GetAt(i).GetString().GetString());
      // Shortens only pieces with the default tag, so tag + "turn left. " becomes "T turn left. ".
      // Pieces with a tag of their own, such as S[deu-DEU], are compared in full.
      if (piece.compare(0, tag.size(), tag) == 0) piece = "T " + piece.substr(tag.size());
      speech.push_back(piece);
    }
    EXPECT_EQ(c.speech, speech) << c.what;
    EXPECT_EQ(c.display, Utf8(list.GetDisplayText().GetString())) << c.what;
  }
  // The display text of the ids with the spoken texts drops their markup.
  prompt.Clear();
  prompt.AddId(1);
  prompt.AddText(tq7PWString(u"S[deu-DEU]Ring"), tq7PWString(u"Ring road"));
  // "Ring" and not "Ring road": this path starts from the spoken text, while the speech list's
  // display text above used the shown one, as with "Nottingham".
  EXPECT_EQ("Turn left Ring.", Display());
}

TEST_F(PromptTest, SpeechListIsRebuiltOnlyAfterAChange) {
  prompt.SetTtsEnabled(true);
  prompt.AddId(1);
  // A reference to the prompt's own list, so the count read after the next call shows what that
  // call did to it.
  const auto& list = static_cast<const tq7Api::Sound::Tts::TextList&>(prompt.GetTtsTextList());
  ASSERT_EQ(1u, list.GetCount());
  prompt.GetTtsTextList();
  // Building again by appending would give 2 here.
  EXPECT_EQ(1u, list.GetCount());
  prompt.AddId(133);
  prompt.AddId(2);
  // The ids are now 1, 133, 2, which make two pieces. A count of 3 would mean the old piece was
  // kept beside the new ones.
  EXPECT_EQ(2u, static_cast<const tq7Api::Sound::Tts::TextList&>(prompt.GetTtsTextList()).GetCount());
}

TEST_F(PromptTest, PlayHandsOverAndClears) {
  CallOutRecord callOuts;
  prompt.SetCallOutFlag(&callOuts);
  // Recorded voice: texts are not taken, the ids go to the output.
  prompt.AddId(1);
  prompt.AddText(u"S[eng]Main Street", u"Main Street");
  prompt.AddId(2);
  // Ids waiting in the prompt do not make it busy; the state follows the output, as the end of
  // this test shows.
  EXPECT_TRUE(prompt.IsIdle());
  EXPECT_TRUE(prompt.Play());
  ASSERT_EQ(1u, output.played.size());
  EXPECT_EQ(tq7Api::ISound::eMimeMp3, output.played[0].kind);
  EXPECT_EQ((std::vector<uint16>{1, 2}), output.played[0].ids);
  // A single Play raises the flag and lowers it again, in that order.
  EXPECT_EQ((std::vector<bool>{true, false}), callOuts.changes);
  EXPECT_EQ(0u, prompt.GetCount());
  // Speech: the pieces go to the output.
  prompt.SetTtsEnabled(true);
  prompt.AddId(1);
  EXPECT_TRUE(prompt.Play());
  ASSERT_EQ(2u, output.played.size());
  EXPECT_EQ(std::vector<std::string>{tag + "turn left. "}, output.played[1].pieces);
  // callOuts ends with this test body while the prompt lives on in the fixture, so its pointer is
  // taken back first.
  prompt.SetCallOutFlag(nullptr);
  // Busy output, no output.
  output.busy = true;
  EXPECT_FALSE(prompt.IsIdle());
  EXPECT_TRUE(prompt.IsBusy());
  prompt.SetOutput(nullptr);
  EXPECT_FALSE(prompt.Play());
  // Without an output the prompt is not idle either, so a false IsIdle does not mean that
  // something is playing.
  EXPECT_FALSE(prompt.IsIdle());
}

TEST_F(PromptTest, GuidanceInterfaceAndTheIdLimit) {
  tq7Api::Audio::IPrompt& guidance = prompt;
  const uint16 ids[] = {1, 21, 2};
  guidance.AddSoundIds(ids, 3);
  guidance.AddSoundId(133);
  EXPECT_EQ(4u, guidance.GetItemsCount());
  EXPECT_EQ(21, guidance.GetItem(1));
  // An index past the four items gives 0 instead of failing.
  EXPECT_EQ(0, guidance.GetItem(9));
  EXPECT_FALSE(guidance.IsTextSupported());
  guidance.Clear();
  // At most 255 ids; later ones are refused and logged, the first ones kept.
  std::vector<uint16> many(300, 2);
  // The one id that differs stands first, so GetId(0) can tell that the early ids were kept and
  // not the late ones.
  many[0] = 1;
  prompt.AddIds(many.data(), int32(many.size()));
  EXPECT_EQ(255u, prompt.GetCount());
  EXPECT_EQ(1, prompt.GetId(0));
  // One line for each refused id: 300 - 255 = 45.
  EXPECT_EQ(45, log->CountLevel(TQ7_LOG_ERROR, "[AudioPrompt] More than 255 sound ids"));
  // The first 20 characters cover ids 1 and 2: 9 for "Turn left", a space and 10 for "turn right".
  // Only the first phrase gets a capital.
  EXPECT_EQ(0, Display().compare(0, 20, "Turn left turn right"));
}

TEST_F(PromptTest, VoiceBundleAndLanguages) {
  prompt.SetTtsEnabled(true);
  EXPECT_EQ(strings.GetLanguage().code.language, prompt.GetLanguage()->language);
  // A bundle that does not open: speech is off and the ids have no path.
  const tq7PWString missing((root / "missing.voice").string().c_str());
  EXPECT_FALSE(prompt.SetVoiceBundle(missing));
  EXPECT_FALSE(prompt.IsTtsEnabled());
  EXPECT_TRUE(prompt.GetIdList().GetPath().IsEmpty());
  // The string resources are still set, yet the language no longer comes from them once a bundle
  // has been tried.
  EXPECT_EQ(0u, prompt.GetLanguage()->language);
  EXPECT_EQ("", Utf8(prompt.GetSoundText(500).GetString()));
  // Phrase texts come from the string resources, so they survive the failed bundle.
  EXPECT_EQ("turn left", Utf8(prompt.GetSoundText(1).GetString()));
  // Returns a new object that the caller has to delete.
  tq7ApiImpl::CISOCodeImpl* code = Prompt::CreateIsoCode(tq7PAString("deu"));
  EXPECT_EQ(TLanguageCode::Letters("deu"), code->GetCode());
  delete code;
  code = Prompt::CreateIsoCode(tq7PAString(""));
  EXPECT_EQ(0u, code->GetCode());
  delete code;
}

}  // namespace
