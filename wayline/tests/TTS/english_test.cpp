/*
 * Checks how the English string processor turns numbers, ordinals, Roman numerals and
 * abbreviations into words. A piece is a tag such as S[eng] or R[eng] followed by text; it goes
 * through Process, and the tag is cut off the result before the comparison. The number words are
 * also tested directly and against the num2words package, which is run as a child process. The
 * fixture hands each test a processor that is already initialised and set to British English. The
 * demo at the end prints its results and runs on request only.
 */
#include <array>
#include <cstdio>
#include <memory>
#include <sstream>

#include "TTS/EnglishStringProcessor.h"
#include "TTS/PhoneProcessor.h"
#include "tts_fixture.h"

namespace {

using tq7ApiImpl::CISOCodeImpl;
using tts_test::TTSTest;
namespace fs = std::filesystem;

// Words with separators and "and" removed, one space between words.
std::string Plain(const std::string& s) {
  std::string t;
  // Separators become spaces and are not just dropped, so "forty-two" turns into two words and not
  // into "fortytwo".
  for (char c : s) t += (c == ',' || c == '-') ? ' ' : c;
  std::istringstream in(t);
  std::string w, out;
  while (in >> w) {
    if (w == "and") continue;
    out += (out.empty() ? "" : " ") + w;
  }
  return out;
}

// Spaces collapsed and trimmed.
std::string Squeezed(const std::string& s) {
  // Extraction by word skips any run of white space, which also removes the trailing space that
  // number words often end with.
  std::istringstream in(s);
  std::string w, out;
  while (in >> w) out += (out.empty() ? "" : " ") + w;
  return out;
}

class EnglishTest : public TTSTest {
 protected:
  void SetUp() override {
    // The base fixture comes first, and the table is written before Initialize and SetLanguage, so
    // it is in place for both.
    TTSTest::SetUp();
    Write("Abbreviations.ast",
          R"({"kind": "ast", "tables": [{"names": ["eng-ZZZ"], "records": [["Hwy", "Highway", "#"]]}]})");
    ASSERT_TRUE(p.Initialize(0));
    ASSERT_TRUE(p.SetLanguage(CISOCodeImpl("eng"), CISOCodeImpl("GBR")));
  }
  std::string Spoken(const std::string& piece) {
    tq7PWString out;
    EXPECT_TRUE(p.Process(W(piece), out)) << piece;
    std::string s = U(out);
    // Cuts the tag up to its first closing bracket. Without a bracket, npos + 1 wraps to 0 and the
    // whole text is kept.
    return Squeezed(s.substr(s.find(']') + 1));
  }
  // Starts from an empty string each time and leaves "and" out, as the last argument is false.
  static std::string Cardinal(int32 n, bool ordinal = false) {
    tq7PAString out;
    CTTSEnglishStringProcessor::CardinalWords(n, out, ordinal, false);
    return out.GetString();
  }
  CTTSEnglishStringProcessor p;
};

TEST_F(EnglishTest, CardinalWordsKeepTheirSpacing) {
  EXPECT_EQ("zero ", Cardinal(0));
  EXPECT_EQ("seven ", Cardinal(7));
  EXPECT_EQ("twelve ", Cardinal(12));
  // A bare ten ends without the space that 7, 12 and 42 end with. Such differences are part of the
  // expected text here, while the other tests squeeze them away.
  EXPECT_EQ("forty", Cardinal(40));
  EXPECT_EQ("forty-two ", Cardinal(42));
  EXPECT_EQ("five hundred ", Cardinal(500));
  EXPECT_EQ("one thousand, two hundred ", Cardinal(1200));
  EXPECT_EQ("one million, ", Cardinal(1000000));
  // 16777216 is 2 to the power of 24 and the first number without words; 16777215 still has them.
  EXPECT_EQ("", Cardinal(16777216));
  tq7PAString withAnd;
  CTTSEnglishStringProcessor::CardinalWords(512, withAnd, false, true);
  EXPECT_STREQ("five hundred and twelve ", withAnd.GetString());
  // The string still holds the words for 512. The result is just "five hundred", so the output is
  // replaced and not appended to. A round hundred gets no "and", and in this mode no trailing
  // space either.
  CTTSEnglishStringProcessor::CardinalWords(500, withAnd, false, true);
  EXPECT_STREQ("five hundred", withAnd.GetString());
}

// The two tags read numbers differently. S[eng]1234 is one full number, while R[eng]1234 is split
// before its last two digits into 12 and 34; 51234 becomes 512 and 34. R[eng]2005 stays whole, as
// "two thousand, five".
TEST_F(EnglishTest, PiecesAreSpoken) {
  // What does not fit a rule must come back unchanged: an ordinal with the wrong ending (31th,
  // 21nd), digits mixed with letters (0A7, M25), and numbers from 16777216 up. Leading zeros do
  // not count, so 007 is "seven".
  struct Case {
    const char* in;
    const char* spoken;
  } cases[] = {
      {"S[eng]0 7 12 40 42", "zero seven twelve forty forty-two"},
      {"S[eng]512 500", "five hundred twelve five hundred"},
      {"R[eng]51234", "five hundred and twelve thirty-four"},
      {"S[eng]1200", "one thousand, two hundred"},
      {"S[eng]1st 2nd 3rd 11th 12th 13th", "first second third eleventh twelfth thirteenth"},
      {"S[eng]21st 31st 40th 100th", "twenty-first thirty-first fortieth one hundredth"},
      {"S[eng]the 21 st exit", "the twenty-first exit"},
      {"S[eng]the 21. exit", "the twenty-first exit"},
      {"S[eng]31th 21nd", "31th 21nd"},
      {"R[eng]2005", "two thousand, five"},
      {"R[eng]1205", "twelve five"},
      {"R[eng]1234", "twelve thirty-four"},
      {"R[eng]1025", "ten twenty-five"},
      {"R[eng]10234", "one hundred and two thirty-four"},
      {"R[eng]A1 M25", "A1 M25"},
      {"S[eng]1234", "one thousand, two hundred thirty-four"},
      {"S[eng]007 Hwy 0A7", "seven Highway 0A7"},
      {"S[eng]Henry VIII", "Henry eight"},
      {"S[eng]2000th 3000000th", "two thousandth three millionth"},
      {"S[eng]16777216 99999999999999999999", "16777216 99999999999999999999"},
      {"R[eng]12345678901", "12345678901"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.spoken, Spoken(c.in)) << c.in;
  EXPECT_TRUE(CTTSEnglishStringProcessor::IsOrdinal("31st"));
  EXPECT_FALSE(CTTSEnglishStringProcessor::IsOrdinal("31th"));
  // Leading zeros are allowed and the ending is judged by the number behind them, but at least one
  // digit is needed: "st" and "." alone are refused.
  EXPECT_TRUE(CTTSEnglishStringProcessor::IsOrdinal("0021st"));
  EXPECT_FALSE(CTTSEnglishStringProcessor::IsOrdinal("st"));
  EXPECT_TRUE(CTTSEnglishStringProcessor::IsNumberWithDot("007."));
  EXPECT_FALSE(CTTSEnglishStringProcessor::IsNumberWithDot("."));
}

// The cardinal and ordinal words agree with python3-num2words once both are
// stripped of "and", commas and hyphens.
TEST_F(EnglishTest, WordsAgreeWithNum2words) {
  std::vector<int32> numbers;
  // Every number up to 1100 covers all the small forms and the step from hundreds to thousands.
  for (int32 n = 0; n <= 1100; ++n) numbers.push_back(n);
  // The fixed start value gives the same 400 numbers in each run, so a failure can be repeated.
  uint32 x = 12345;
  for (int i = 0; i < 400; ++i) {
    x = x * 1103515245u + 12345u;
    // The remainder keeps the numbers below 16777216, where words exist. The largest of them,
    // 16777215, is added by hand below.
    numbers.push_back(int32((x >> 4) % 16777216u));
  }
  numbers.insert(numbers.end(), {2000, 3000000, 16777215, 1000000, 1001000, 20000});
  std::string list;
  // All numbers travel in one quoted argument, which the script splits again. It prints one line
  // per number, cardinal and ordinal with a bar between.
  for (int32 n : numbers) list += std::to_string(n) + " ";
  const std::string cmd =
      "/usr/bin/python3 -c \"import sys,num2words\n"
      "for a in sys.argv[1].split():\n"
      "  print(num2words.num2words(int(a)) + '|' + num2words.num2words(int(a), to='ordinal'))\" '" +
      list + "'";
  // The deleter closes the pipe on every way out, including the early return of a failed
  // assertion.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(cmd.c_str(), "r"), pclose);
  ASSERT_TRUE(pipe);
  std::array<char, 512> line;
  size_t i = 0, mismatches = 0;
  // Lines carry no number of their own; they are matched by order alone. The bound on i stops
  // surplus output from indexing past the list.
  while (fgets(line.data(), int(line.size()), pipe.get()) && i < numbers.size()) {
    std::string l(line.data());
    const size_t bar = l.find('|');
    ASSERT_NE(std::string::npos, bar);
    const int32 n = numbers[i++];
    const std::string card = Plain(l.substr(0, bar)), ord = Plain(l.substr(bar + 1));
    if (Plain(Cardinal(n)) != card || Plain(Cardinal(n, true)) != ord) {
      // Only the first nine mismatches are printed, but all are counted for the check at the end.
      if (++mismatches < 10) {
        ADD_FAILURE() << n << ": " << Cardinal(n) << " / " << Cardinal(n, true) << " vs " << card << " / " << ord;
      }
    }
  }
  // Without this check a missing interpreter or package would pass, since no output means no
  // mismatch.
  EXPECT_EQ(numbers.size(), i);
  EXPECT_EQ(0u, mismatches);
}

}  // namespace

namespace {

// For scripts/demos/wayline.sh: guidance-style texts before and after
// normalisation, one IPA word in both alphabets, and (with espeak-ng) the
// English texts voiced into a WAV file. Runs only when TTS_DEMO_DIR is set.
TEST_F(EnglishTest, DemoTexts) {
  const char* dir = std::getenv("TTS_DEMO_DIR");
  if (!dir) GTEST_SKIP() << "TTS_DEMO_DIR not set";
  Write("Abbreviations.ast", R"({"kind": "ast", "compressed": 1, "tables": [{"names": ["eng-ZZZ"], "records": [
      ["St", "Street", "#"], ["Rd", "Road", "#"], ["Ave", "Avenue", "#"], ["Dr", "Doctor", "P"], ["Dr", "Drive", "F"],
      ["Hwy", "Highway", "#"], ["Jct", "Junction", "#"]]},
      {"names": ["COUNTRY-GBR"], "records": [["Mt", "Mount"]]}]})");
  // A processor of its own is set up after the larger table has been written; the fixture's p was
  // initialised with the one-entry table.
  CTTSEnglishStringProcessor demo;
  ASSERT_TRUE(demo.Initialize(0));
  ASSERT_TRUE(demo.SetLanguage(CISOCodeImpl("eng"), CISOCodeImpl("GBR")));
  const char* texts[] = {
      "S[eng]Turn left onto King George V Ave.",     "S[eng]Take the 3rd exit onto Station Rd",
      "R[eng]M25",                                   "R[eng]1205",
      "S[eng]In 400 yards, turn right onto Elm St.", "S[eng]Continue on Hwy 101 for 12 miles",
      "S[eng]Dr Foster Dr",                          "S[eng]Pope John XXIII Jct",
      "S[eng]Keep left at the 21 st junction",       "S[eng-GBR]Mt Pleasant Ave",
      "R[eng]10234",
  };
  std::string spoken;
  for (const char* t : texts) {
    tq7PWString out;
    ASSERT_TRUE(demo.Process(W(t), out)) << t;
    const std::string after = U(out);
    std::printf("speech: %-48s -> %s\n", t, after.c_str());
    // The full stop makes every text a sentence of its own when they are voiced as one string.
    spoken += Squeezed(after.substr(after.find(']') + 1)) + ". ";
  }
  Write("Ipa_XSampa.pst", R"({"kind": "pst", "alphabet": 2, "tables": [{"names": ["eng-ZZZ"], "records": [
      ["ˈ", "\""], ["n", "n"], ["ɒ", "Q"], ["t", "t"], ["ɪ", "I"], ["ŋ", "N"], ["ə", "@"], ["m", "m"]]},
      {"names": ["SUP_DIA"], "records": [["ː", ":"]]}]})");
  Write("Ipa_Lhp.pst", R"({"kind": "pst", "alphabet": 4, "tables": [{"names": ["eng-ZZZ"], "records": [
      ["ˈ", "'"], ["n", "n"], ["ɒ", "o"], ["t", "t"], ["ɪ", "ih"], ["ŋ", "ng"], ["ə", "ax"], ["m", "m"]]},
      {"names": ["SUP_DIA"], "records": [["ː", ":"]]}]})");
  // The same word goes through both phone tables, with a new processor for each format.
  for (auto format : {TQ7::TTS::FORMAT_XSAMPA, TQ7::TTS::FORMAT_LHP}) {
    CTTSPhoneProcessor phone;
    ASSERT_TRUE(phone.Initialize(format));
    ASSERT_TRUE(phone.SetLanguage(CISOCodeImpl("eng"), CISOCodeImpl("GBR")));
    tq7PWString out;
    ASSERT_TRUE(phone.Process(W("ˈnɒtɪŋəm"), out));
    std::printf("phonetic %s: ˈnɒtɪŋəm -> %s\n", format == TQ7::TTS::FORMAT_XSAMPA ? "X-SAMPA" : "LH+",
                U(out).c_str());
  }
  // Voicing is optional: without the program the test ends after the printed lines.
  if (fs::exists("/usr/bin/espeak-ng")) {
    const std::string wav = std::string(dir) + "/normalised.wav";
    // The joined texts stand between double quotes on the command line, so a new demo text must
    // not bring one along.
    const std::string cmd = "/usr/bin/espeak-ng -v en-gb -w '" + wav + "' \"" + spoken + "\"";
    EXPECT_EQ(0, std::system(cmd.c_str()));
    std::printf("speech: voiced into %s\n", wav.c_str());
  }
}

}  // namespace
