// Sounds and sound sources: speech texts parsed into sources, their reads
// and seeks, stream sources over files and shared memory streams, sound
// file items, id lists and preferences.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "Platform/Streams/MemStream.h"
#include "Platform/TQ7Platform.h"
#include "Sound/SoundSources.h"
#include "../Platform/platform_fixture.h"
#include "support/displayed_prompt_ids.h"

namespace {

namespace fs = std::filesystem;
using tq7Api::ISound;
using tq7Api::ISoundSource;
using tq7Api::Sound::BundleSection;
using tq7Api::Sound::File;
using tq7Api::Sound::IdList;
using tq7Api::Sound::Tts::Text;
using tq7Api::Sound::Tts::TextList;
using tq7Api::Sound::Tts::TtsSoundSource;

// Cuts each unit to one char, so it is right only for ASCII text; a null pointer gives an empty
// string.
std::string Narrow(const wchar* s) {
  std::string out;
  for (; s && *s; ++s) out.push_back(char(*s));
  return out;
}

std::string Letters(const tq7Api::IISOCode* code) {
  return code->GetStringA();
}

// A fresh platform record with a captured log.
class SoundSourceTest : public testing_platform::PlatformTest {};

TEST_F(SoundSourceTest, SpeechTextsGiveBodyLanguageRegionAndScript) {
  const struct {
    const char16_t* text;
    const char* body;
    const char* language;
    const char* region;
    const char* script;
  } cases[] = {
      {u"S[eng-USA]Turn left", "Turn left", "eng", "USA", ""},
      {u"R[deu-DEU]A10", "A10", "deu", "DEU", ""},
      {u"S[srp-SRB-Cyrl]Skrenite", "Skrenite", "srp", "SRB", "Cyrl"},
      // Phonetic: the body between the brackets, the language with variant 0.
      {u"P[eng-GBR](\"nQtIN@m) rest", "\"nQtIN@m", "eng", "GBR", ""},
      {u"S[eng]", "", "eng", "", ""},
  };
  for (const auto& c : cases) {
    // The kind is passed in by the caller and returned unchanged, even for the R and P texts; the
    // tag letter does not decide it.
    TtsSoundSource s(Text(c.text), ISoundSource::eTtsText);
    // For the P text only the part between the parentheses counts, so " rest" is dropped.
    EXPECT_EQ(c.body, Narrow(s.GetText().GetString())) << c.body;
    // The size counts characters, not bytes: "Turn left" gives 9 although it takes 18 bytes as
    // char16_t.
    EXPECT_EQ(int32(std::char_traits<char>::length(c.body)), s.GetSize()) << c.body;
    EXPECT_EQ(c.language, Letters(s.GetLanguage())) << c.body;
    EXPECT_EQ(c.region, Letters(s.GetCountry())) << c.body;
    EXPECT_EQ(c.script, Letters(s.GetScript())) << c.body;
    EXPECT_EQ(ISound::eMimeTts, s.GetMimeType());
    EXPECT_EQ(ISoundSource::eTtsText, s.GetTtsMimeType());
  }
  // The tag with no text behind it, S[eng], is also well formed: it gives a language and a size of
  // 0.
  EXPECT_EQ(0, log->CountLevel(TQ7_LOG_ERROR, "Malformed"));
}

TEST_F(SoundSourceTest, MalformedAndEmptyTextsGiveEmptySources) {
  // In turn: no brackets, an unknown letter, no letter, brackets in the wrong order, and a
  // lower-case letter.
  for (const char16_t* text : {u"S eng-USA Turn", u"X[eng]Turn", u"[eng]Turn", u"S]eng[Turn", u"s[eng]turn"}) {
    // Emptied for each text so that the count of 1 below belongs to this text alone.
    log->lines.clear();
    TtsSoundSource s(Text(text), ISoundSource::eTtsText);
    EXPECT_EQ(0, s.GetSize()) << Narrow(text);
    EXPECT_EQ(0u, s.GetLanguage()->GetCode());
    EXPECT_EQ(1, log->CountLevel(TQ7_LOG_ERROR, "[TtsSoundSource] Malformed string.")) << Narrow(text);
  }
  log->lines.clear();
  TtsSoundSource empty(Text(u""), ISoundSource::eTtsText);
  EXPECT_EQ(1, log->CountLevel(TQ7_LOG_ERROR, "[TtsSoundSource] Invalid sound source."));
  // A language that does not parse leaves the codes unset.
  TtsSoundSource broken(Text(u"S[e]Turn"), ISoundSource::eTtsText);
  // The tag has the right shape, so the body is kept and only the language is lost.
  EXPECT_EQ("Turn", Narrow(broken.GetText().GetString()));
  EXPECT_EQ(0u, broken.GetLanguage()->GetCode());
  EXPECT_EQ(1, log->CountLevel(TQ7_LOG_ERROR, "Broken iso"));
}

TEST_F(SoundSourceTest, SpeechReadsAndSeeks) {
  TtsSoundSource s(Text(u"S[eng-USA]Left"), ISoundSource::eTtsText);
  char16_t buffer[16] = {};
  // Lengths are in characters: four letters and the terminator make 5, and asking for 6 is refused
  // below.
  EXPECT_EQ(5, s.Read(buffer, 5));  // the body and its terminator
  EXPECT_EQ("Left", Narrow(buffer));
  EXPECT_EQ(-12, s.Read(buffer, 6));
  EXPECT_EQ(0, s.GetPosition());  // reads do not move
  EXPECT_EQ(0, s.Seek(2, 0));
  // Filled with a marker so that a cell Read did not write can be told from one it set to zero.
  std::fill(std::begin(buffer), std::end(buffer), u'#');
  // The result is not the number copied: 3 matches what is left from position 2, two letters and
  // the terminator.
  EXPECT_EQ(3, s.Read(buffer, 2));  // two characters copied, no terminator among them
  EXPECT_EQ(u'f', buffer[0]);
  EXPECT_EQ(u't', buffer[1]);
  EXPECT_EQ(u'#', buffer[2]);
  // Origin 1 counts from the current position, so 2 + 1 gives 3; origin 0 counts from the start
  // and origin 2 from the end.
  EXPECT_EQ(0, s.Seek(1, 1));
  EXPECT_EQ(3, s.GetPosition());
  // Outside the text: stored, reported.
  EXPECT_EQ(-15, s.Seek(0, 2));
  // Position 4 is just behind the last letter and already counts as outside, so callers cannot
  // take -15 to mean that the position stayed as it was.
  EXPECT_EQ(4, s.GetPosition());
  EXPECT_EQ(-15, s.Seek(-5, 0));
  EXPECT_EQ(-5, s.GetPosition());
  // A position before the text is never read from.
  EXPECT_EQ(-12, s.Read(buffer, 1));

  // Copies through Assign start at 0 with the text's length.
  s.SetText(u"Right turn");
  EXPECT_EQ(4, s.GetSize());  // SetText keeps the length
  TtsSoundSource copy;
  copy.Assign(s);
  // s still has length 4 and position -5, so 10 and 0 show that Assign works these out afresh and
  // does not copy them.
  EXPECT_EQ(10, copy.GetSize());
  EXPECT_EQ(0, copy.GetPosition());
  EXPECT_EQ("USA", Letters(copy.GetCountry()));
  s.SetText(u"");
  EXPECT_EQ("Right turn", Narrow(s.GetText().GetString()));
}

TEST_F(SoundSourceTest, StreamSourcesShareOneStream) {
  // Handed to section and not deleted by this test; the copy below shares the same stream.
  tq7PBinMem* mem = new tq7PBinMem();
  const char bytes[] = "ID3 mp3 bytes";
  ASSERT_EQ(sizeof bytes, mem->Write(bytes, sizeof bytes));
  BundleSection section(ISound::eMimeMp3, mem);
  // Writing left the stream at 14, 13 characters and the terminator, and a source must start at
  // the beginning.
  EXPECT_EQ(0, section.GetPosition());  // rewound
  EXPECT_EQ(int32(sizeof bytes), section.GetSize());
  {
    BundleSection copy;
    copy.Assign(section);
    EXPECT_EQ(section.GetStream(), copy.GetStream());
    char out[4] = {};
    EXPECT_EQ(3, copy.Read(out, 3));
    EXPECT_EQ("ID3", std::string(out));
    // Reading through the copy moved the original too, so two sources over one stream cannot be
    // read independently.
    EXPECT_EQ(3, section.GetPosition());  // one stream
    EXPECT_EQ(0, copy.Seek(0, 0));
    // The result comes from the stream here, not the -15 that a speech text gives for the same
    // mistake.
    EXPECT_EQ(-6, copy.Seek(-1, 0));
  }
  EXPECT_EQ(int32(sizeof bytes), section.GetSize());  // the copy's end left the stream
  BundleSection none;
  char c;
  // With no stream behind it, a source answers reads, seeks, position and size alike with -11.
  EXPECT_EQ(-11, none.Read(&c, 1));
  EXPECT_EQ(-11, none.Seek(0, 0));
  EXPECT_EQ(-11, none.GetPosition());
  EXPECT_EQ(-11, none.GetSize());
  EXPECT_EQ(ISoundSource::eTtsPhoneticNone, none.GetTtsMimeType());
  EXPECT_EQ(nullptr, none.GetLanguage());
}

TEST_F(SoundSourceTest, FileSourcesCheckTheExtension) {
  const fs::path dir = fs::path(::testing::TempDir()) / "sound_files";
  fs::create_directories(dir);
  for (const char* name : {"a.MP3", "b.tts", "c.mp3x"}) std::ofstream((dir / name).string()) << "data";
  // The extension has to match the requested kind in full but in either case: a.MP3 passes and
  // c.mp3x does not. none.mp3 has the right extension but is never created.
  const struct {
    const char* name;
    ISound::TMimeType kind;
    bool ok;
  } cases[] = {
      {"a.MP3", ISound::eMimeMp3, true},   {"b.tts", ISound::eMimeMp3, false}, {"b.tts", ISound::eMimeTts, true},
      {"c.mp3x", ISound::eMimeMp3, false}, {"none.mp3", ISound::eMimeMp3, false},
  };
  for (const auto& c : cases) {
    const std::string p = (dir / c.name).string();
    const tq7PWString path(p.c_str());
    File f(c.kind);
    EXPECT_EQ(c.ok, f.Open(path.GetString())) << c.name;
    // A refused file leaves the source without a stream, hence -11 in place of the 4 bytes of
    // "data".
    EXPECT_EQ(c.ok ? 4 : -11, f.GetSize()) << c.name;
  }
  fs::remove_all(dir);
}

using PromptText = wayline_test::PromptIdsText;

TEST_F(SoundSourceTest, SoundsAndPreferences) {
  IdList ids;
  EXPECT_FALSE(ids.IsValid());
  EXPECT_EQ(1, ids.IsIdList());
  ids.Add(4);
  ids.Add(133);
  ids.SetPath(u"/voices/eng.bd");
  // The clone is a separate object with its own ids and path, and the caller gives it up through
  // Release.
  ISound* copy = ids.Clone();
  ASSERT_NE(nullptr, copy);
  EXPECT_TRUE(copy->IsValid());
  EXPECT_EQ(2u, static_cast<IdList*>(copy)->GetCount());
  EXPECT_EQ("/voices/eng.bd", Narrow(static_cast<IdList*>(copy)->GetPath().GetString()));
  copy->Release();
  // The displayed text comes from the engine's prompt.
  EXPECT_EQ(nullptr, ids.GetText());
  EXPECT_EQ(1, log->CountLevel(TQ7_LOG_ERROR, "pAudio != NULL"));
  PromptText prompt;
  tq7Api::Sound::SetDisplayedPromptSource(&prompt);
  tq7Api::IString* text = ids.GetText();
  // Reset before the assertion, which can leave the test early while the global still points to
  // the local prompt.
  tq7Api::Sound::SetDisplayedPromptSource(nullptr);
  ASSERT_NE(nullptr, text);
  EXPECT_EQ("ids 4 133", Narrow(text->GetBuffer()));
  // GetText hands over a new string that the caller deletes.
  delete text;

  tq7Api::Sound::Item item(ISound::eMimeTts);
  EXPECT_FALSE(item.IsValid());
  item.SetPath(u"x.tts");
  // Valid means that a path is set, not that the file exists; this test creates no x.tts.
  EXPECT_TRUE(item.IsValid());
  EXPECT_EQ(0, item.IsIdList());
  EXPECT_EQ(ISound::eMimeTts, item.GetMimeType());

  // Created with new because it is given up through Release below.
  TextList* list = new TextList();
  EXPECT_FALSE(list->IsValid());
  list->Add(Text(u"S[eng]Turn"));
  list->SetDisplayText(u"Turn");
  EXPECT_TRUE(list->IsValid());
  // Unlike an id list, a text list cannot be cloned, so code that clones an ISound has to expect
  // null.
  EXPECT_EQ(nullptr, list->Clone());
  tq7Api::IString* shown = list->GetText();
  // The text shown is the one set by SetDisplayText, not the tagged speech text.
  EXPECT_EQ("Turn", Narrow(shown->GetBuffer()));
  delete shown;
  list->Release();
  Text t(u"S[eng]x");
  t.Clear();
  EXPECT_FALSE(t.IsValid());

  tq7Api::Sound::Preferences prefs;
  EXPECT_EQ(5, prefs.GetVolume());
  prefs.SetVolume(11);
  // 11 is out of range and ignored, not cut down to 10, so the default of 5 stays; 10 itself is
  // accepted.
  EXPECT_EQ(5, prefs.GetVolume());
  prefs.SetVolume(10);
  EXPECT_EQ(10, prefs.GetVolume());
  EXPECT_EQ(0, prefs.GetExtraSetting());
}

}  // namespace
