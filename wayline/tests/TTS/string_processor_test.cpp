/*
 * Checks how text is prepared for speech: abbreviations expanded, Roman numerals turned into
 * digits, punctuation cleaned and place names replaced from a country table. Initialize opens the
 * abbreviation file, SetLanguage selects its tables, and Process then rewrites one tagged piece at
 * a time. The static helpers for cleaning, word distance and supported languages are tested
 * directly, without a file or a language.
 */
#include <cstdio>
#include <set>

#include "TTS/StringProcessor.h"
#include "tts_fixture.h"

namespace {

using tq7ApiImpl::CISOCodeImpl;
using tts_test::TTSTest;
namespace fs = std::filesystem;

// Word tables of two languages and the name table of one country.
const char kAbbreviations[] = R"({"kind": "ast", "compressed": 1, "tables": [
  {"names": ["eng-GBR"], "records": [["AVE", "AVENUE", "#"], ["Ave", "Avenue", "#"], ["St", "Street", "#"],
     ["Dr", "Doctor", "P"], ["Dr", "Drive", "F"], ["Jct", "Junction", "x"]]},
  {"names": ["eng-ZZZ"], "records": [["Ave", "Av", "#"]]},
  {"names": ["COUNTRY-GBR"], "records": [["N Y", "New York"], ["Rd", "Road"]]}]})";

// Every test starts with the abbreviation file in place; the test for a missing file has to remove
// it first.
class StringProcessorTest : public TTSTest {
 protected:
  void SetUp() override {
    TTSTest::SetUp();
    Write("Abbreviations.ast", kAbbreviations);
  }
  // The order matters: SetLanguage runs only if Initialize has succeeded.
  bool Ready(CTTSStringProcessor& p, int32 mode, const char* lang = "eng", const char* country = "GBR") {
    return p.Initialize(mode) && p.SetLanguage(CISOCodeImpl(lang), CISOCodeImpl(country));
  }
  // The output starts with a marker text, so a case can tell "left alone" from "set to empty". The
  // marker is also gone after a normal run, which shows that Process replaces the output instead
  // of adding to it.
  std::string Run(CTTSStringProcessor& p, const std::string& in, bool* ok = nullptr) {
    tq7PWString out(u"(unchanged)");
    bool r = p.Process(W(in), out);
    if (ok) *ok = r;
    return U(out);
  }
};

TEST_F(StringProcessorTest, MissingFileIsLogged) {
  fs::remove(root / "Data" / "Res" / "Abbreviations.ast");
  CTTSStringProcessor p;
  EXPECT_FALSE(p.Initialize(0));
  const std::string expected = "Init ast failed! Could not find: " + (root / "Data" / "Res" / "Abbreviations.ast").string();
  EXPECT_EQ(1, log.Count(expected)) << expected;
}

// Codes must have three letters: "en" and "GB" are refused, and a malformed region does not fall
// back to the any-region table. USA is well formed but has no table, so eng-ZZZ serves it and
// gives "Av", while GetLanguage still reports USA.
TEST_F(StringProcessorTest, LanguageChoosesRegionThenAnyRegion) {
  CTTSStringProcessor p;
  ASSERT_TRUE(p.Initialize(0));
  EXPECT_FALSE(p.SetLanguage(CISOCodeImpl("fra"), CISOCodeImpl("FRA")));
  EXPECT_FALSE(p.SetLanguage(CISOCodeImpl("en"), CISOCodeImpl()));
  EXPECT_FALSE(p.SetLanguage(CISOCodeImpl("eng"), CISOCodeImpl("GB")));
  ASSERT_TRUE(p.SetLanguage(CISOCodeImpl("eng"), CISOCodeImpl("USA")));
  EXPECT_EQ(TLanguageCode::Letters("USA"), p.GetLanguage().GetRegionCode().GetCode());
  EXPECT_EQ("S[eng]Av ", Run(p, "S[eng]Ave"));
  ASSERT_TRUE(p.SetLanguage(CISOCodeImpl("eng"), CISOCodeImpl("GBR")));
  EXPECT_EQ("S[eng]Avenue ", Run(p, "S[eng]Ave"));
}

// The tag in brackets is kept and each output word is followed by a space. An exact spelling wins
// over an earlier record that differs in case, so "Ave" gives Avenue but "ave" takes the first
// record, AVENUE. The position letter decides between equal keys: Dr is Doctor at the start and
// Drive at the end. Leading zeros go only from words that also contain letters, so 007 stays and
// 0A1 becomes A1.
TEST_F(StringProcessorTest, PiecesAreNormalised) {
  // The mode goes to Initialize and decides which tagged pieces are expanded: an R piece keeps
  // "Ave" in mode 0 and gets "Avenue" in mode 6. A true result does not mean that the output was
  // written, as "-123" shows.
  struct Case {
    int32 mode;
    const char* in;
    const char* out;
    bool ok;
  } cases[] = {
      {0, "", "(unchanged)", false},
      {0, "-123", "(unchanged)", true},
      {0, "P[eng]abc", "(unchanged)", false},
      {0, "S[eng-GBR]", "S[eng-GBR]", true},
      {0, "S[eng]Henry XIV", "S[eng]Henry 14 ", true},
      {0, "S[eng]Henry XIV. King", "S[eng]Henry 14. King ", true},
      {0, "S[eng]Henry XIV, King", "S[eng]Henry 14 King ", true},
      {0, "S[eng]xiv iix MIX I V X", "S[eng]14 10 MIX I V X ", true},
      {0, "S[eng]St.Mary", "S[eng]Street Mary ", true},
      {0, "S[eng]Dr Who Dr", "S[eng]Doctor Who Drive ", true},
      {0, "S[eng]Jct 5", "S[eng]Jct 5 ", true},
      {0, "S[eng]AVE ave Ave. ave.", "S[eng]AVENUE AVENUE Avenue AVENUE ", true},
      {0, "S[eng]007 0A1 000", "S[eng]007 A1 000 ", true},
      {0, "S[eng]Go  (now)!", "S[eng]Go now! ", true},
      {0, "R[eng]Ave 5", "R[eng]Ave 5 ", true},
      {6, "R[eng]Ave 5", "R[eng]Avenue 5 ", true},
      {0, "S[eng-GBR]Main Rd", "S[eng-GBR]Main Road ", true},
      {0, "S[eng-GBR]Rdington Rd", "S[eng-GBR]Rdington Road ", true},
      {0, "S[eng-GBR]Ox Rdx", "S[eng-GBR]Road Rdx ", true},
      {0, "S[eng-GBR]N.Y. City", "S[eng-GBR]New York City ", true},
      {0, "S[eng-GBR]NN Y City", "S[eng-GBR]New York City ", true},
      {0, "S[eng-GBR]Rd", "S[eng-GBR]Rd ", true},
      {0, "S[eng-GBR]Mainly Rdx", "S[eng-GBR]Mainly Rdx ", true},
      {0, "S[eng-XYZ]Main Rd", "S[eng-XYZ]Main Rd ", true},
      {0, "S[eng]x", "S[eng]x ", true},
      {0, "S[e", "Se ", true},
  };
  for (const Case& c : cases) {
    CTTSStringProcessor p;
    ASSERT_TRUE(Ready(p, c.mode));
    // Begins as the opposite of the expected result, so the check cannot pass by accident if the
    // flag is never set.
    bool ok = !c.ok;
    EXPECT_EQ(c.out, Run(p, c.in, &ok)) << c.in;
    EXPECT_EQ(c.ok, ok) << c.in;
  }
}

// Most marks vanish without leaving a gap, while & and - become spaces so that the words on either
// side stay apart. A single dot between letters survives but a double one is removed. Repeated
// commas or exclamation marks shrink to one, set off by a space.
TEST_F(StringProcessorTest, PunctuationIsCleaned) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"a:b*c;d+e_f=g%h~i?j^k#l@m(n)o[p]q{r}s\\t//u\rv\tw", "abcdefghijklmnopqrstuvw"},
      {"a..b.c", "ab.c"},
      {"Rock&Roll-Road", "Rock Roll Road"},
      {"a    b", "a b"},
      {"Turn left,, ", "Turn left ,"},
      {"Stop!! ", "Stop !"},
      {"  \xE2\x80\x8Ex ", "x"},
  };
  for (const Case& c : cases) {
    tq7PWString s = W(c.in);
    // Edits the string in place, so each case works on its own copy.
    CTTSStringProcessor::CleanPunctuation(s);
    EXPECT_EQ(c.out, U(s)) << c.in;
  }
}

// The words are compared as one text joined by spaces: nothing against "a", "b" costs 3, the
// length of "a b". Likewise kitten to sitting takes 3 edits and the extra " x" adds 2, making 5.
// Swapping N for S gives the largest value instead of 1, so such a pair can never count as close,
// while a change of case costs just 1.
TEST_F(StringProcessorTest, WordsDistance) {
  auto words = [](std::initializer_list<const char*> l) {
    TTTSWords w;
    for (const char* s : l) w.push_back(tq7PWString(s));
    return w;
  };
  EXPECT_EQ(1u, CTTSStringProcessor::WordsDistance(words({"abc"}), words({"abd"})));
  EXPECT_EQ(3u, CTTSStringProcessor::WordsDistance(words({}), words({"a", "b"})));
  EXPECT_EQ(0xFFFFFFFFu, CTTSStringProcessor::WordsDistance(words({"N", "Y"}), words({"S", "Y"})));
  EXPECT_EQ(1u, CTTSStringProcessor::WordsDistance(words({"N", "Y"}), words({"n", "Y"}))) << "case counts";
  EXPECT_EQ(5u, CTTSStringProcessor::WordsDistance(words({"kitten"}), words({"sitting", "x"})));
}

// Pins the size of each list and a few rows by index, so adding, removing or reordering rows
// requires this test to change too. Each call overwrites n with the length of its own list.
TEST_F(StringProcessorTest, SupportTables) {
  uint32 n = 0;
  const TTTSLanguageRow* text = CTTSStringProcessor::TextLanguages(n);
  EXPECT_EQ(35u, n);
  EXPECT_STREQ("eng", text[9].language);
  EXPECT_STREQ("PAK", text[9].country);
  EXPECT_STREQ("vie", text[34].language);
  const TTTSLanguageRow* ph = CTTSStringProcessor::PhoneticLanguages(n);
  EXPECT_EQ(41u, n);
  EXPECT_STREQ("slk", ph[4].language);
  // The alphabets are a bit mask: 4 alone means that Slovak is offered for mask 4 and refused for
  // mask 2, as checked below.
  EXPECT_EQ(4u, ph[4].alphabets);
  EXPECT_STREQ("vie", ph[40].language);
  const char* const* names = CTTSStringProcessor::NameCountries(n);
  ASSERT_EQ(87u, n);

  // Every name country is an ISO 3166-1 alpha-3 code.
  std::string list;
  // Joined with spaces into a single argument, which the script splits again.
  for (uint32 i = 0; i < n; ++i) list += std::string(names[i]) + " ";
  const std::string cmd =
      "/usr/bin/python3 -c \"import json,sys;d=json.load(open('/usr/share/iso-codes/json/iso_3166-1.json'));"
      "c={e['alpha_3'] for e in d['3166-1']};bad=[x for x in sys.argv[1].split() if x not in c];"
      "print(' '.join(bad));sys.exit(1 if bad else 0)\" '" + list + "'";
  // The script exits with 1 if a code is unknown, after printing it. The check also fails on a
  // machine without Python or the iso-codes data at these paths.
  EXPECT_EQ(0, std::system(cmd.c_str()));

  auto text_ok = [](const char* l, const char* c) {
    return CTTSStringProcessor::IsTextLanguageSupported(CISOCodeImpl(l), CISOCodeImpl(c));
  };
  EXPECT_TRUE(text_ok("eng", "USA"));
  // A language can be listed without a country, and it is then matched by an empty country code.
  EXPECT_TRUE(text_ok("yue", nullptr));
  EXPECT_FALSE(text_ok("xho", "ZAF"));
  EXPECT_FALSE(text_ok("en", "USA"));
  auto ph_ok = [](const char* l, const char* c, uint32 mask) {
    return CTTSStringProcessor::IsPhoneticLanguageSupported(CISOCodeImpl(l), CISOCodeImpl(c), mask);
  };
  EXPECT_TRUE(ph_ok("eng", "GBR", 4));
  EXPECT_TRUE(ph_ok("swe", "FIN", 2));
  EXPECT_TRUE(ph_ok("slk", "SVK", 4));
  EXPECT_FALSE(ph_ok("slk", "SVK", 2));
  EXPECT_FALSE(ph_ok("eng", "GBR", 1));
  EXPECT_TRUE(CTTSStringProcessor::IsNameCountrySupported(CISOCodeImpl("VNM")));
  EXPECT_FALSE(CTTSStringProcessor::IsNameCountrySupported(CISOCodeImpl("XYZ")));
  // An empty code must not match a row by default.
  EXPECT_FALSE(CTTSStringProcessor::IsNameCountrySupported(CISOCodeImpl()));
}

}  // namespace
