/*
 * Checks the conversion of IPA text into another phonetic alphabet through tables in small
 * resource files written by each test. Initialize picks the file from the alphabet, SetLanguage
 * then picks a language table and the supplementary one, and only after both can Process convert.
 * Process appends to its output and takes the longest key that matches at each position.
 */
#include "TTS/PhoneProcessor.h"
#include "tts_fixture.h"

namespace {

using tq7ApiImpl::CISOCodeImpl;
using tts_test::TTSTest;
namespace fs = std::filesystem;

// IPA to X-SAMPA after the published chart (a subset), and the
// supplementary table of stress marks and diacritics.
const char kXSampa[] = R"({"kind": "pst", "compressed": 1, "alphabet": 2, "tables": [
  {"names": ["eng-GBR"], "records": [["ʃ", "S"], ["θ", "T"], ["ð", "D"], ["ŋ", "N"], ["ə", "@"], ["æ", "{"],
     ["ɪ", "I"], ["ʊ", "U"], ["ɔ", "O"], ["ɑ", "A"], ["ɛ", "E"], ["ʒ", "Z"], ["t", "t"], ["s", "s"], ["k", "k"],
     ["i", "i"], ["ː", ":"], ["tʃ", "tS"], ["eɪ", "eI"], ["ɹ", "r"]], "end_mark": true},
  {"names": ["eng-ZZZ"], "records": [["ɹ", "r\\"], ["ə", "@"]]},
  {"names": ["SUP_DIA"], "records": [["ˈ", "\""], ["ˌ", "%"], ["ʰ", "_h"], ["ə", "X"], ["ˈˈˈ", "LONG"]]}]})";

const char kLhp[] = R"({"kind": "pst", "alphabet": 4, "tables": [
  {"names": ["eng-ZZZ"], "records": [["ʃ", "sh"], ["ə", "ax"]]}, {"names": ["SUP_DIA"], "records": [["ˈ", "'"]]}]})";

class PhoneProcessorTest : public TTSTest {
 protected:
  // Starts from an empty output each time, because Process adds to whatever the string already
  // holds.
  std::string Convert(CTTSPhoneProcessor& p, const std::string& ipa) {
    tq7PWString out;
    EXPECT_TRUE(p.Process(W(ipa), out)) << ipa;
    return U(out);
  }
};

// Formats 1 and 3 are refused before any file is looked for, so nothing is logged; a supported
// format whose file is missing logs the full path once.
TEST_F(PhoneProcessorTest, AlphabetChoosesTheFile) {
  CTTSPhoneProcessor none;
  EXPECT_FALSE(none.Initialize(TQ7::TTS::TFormat(1)));
  EXPECT_FALSE(none.Initialize(TQ7::TTS::TFormat(3)));
  EXPECT_EQ(0, log.Count("Init pst failed"));
  EXPECT_FALSE(none.Initialize(TQ7::TTS::FORMAT_XSAMPA));
  EXPECT_EQ(1, log.Count("Init pst failed! Could not find: " + (root / "Data/Res/Ipa_XSampa.pst").string()));
  tq7PWString out;
  EXPECT_FALSE(none.Process(W("ə"), out));

  Write("Ipa_Lhp.pst", kLhp);
  CTTSPhoneProcessor lhp;
  ASSERT_TRUE(lhp.Initialize(TQ7::TTS::FORMAT_LHP));
  // The file has no eng-GBR table, so the lookup falls back to eng-ZZZ. There is no such fallback
  // for French, which has neither.
  ASSERT_TRUE(lhp.SetLanguage(CISOCodeImpl("eng"), CISOCodeImpl("GBR"))) << "the any-region table";
  EXPECT_EQ("'shax", Convert(lhp, "ˈʃə"));
  EXPECT_FALSE(lhp.SetLanguage(CISOCodeImpl("fra"), CISOCodeImpl()));
}

// In the first case the stress mark comes from the supplementary table, then the two-symbol keys
// give tS and eI. The longest language key has two symbols, so the three-mark key is never tried
// and each mark converts separately.
TEST_F(PhoneProcessorTest, LongestMatchOverBothTables) {
  Write("Ipa_XSampa.pst", kXSampa);
  CTTSPhoneProcessor p;
  ASSERT_TRUE(p.Initialize(TQ7::TTS::FORMAT_XSAMPA));
  ASSERT_TRUE(p.SetLanguage(CISOCodeImpl("eng"), CISOCodeImpl("GBR")));
  EXPECT_EQ(TLanguageCode::Letters("GBR"), p.GetLanguage().GetRegionCode().GetCode());
  struct Case {
    const char* ipa;
    const char* out;
  } cases[] = {
      {"ˈtʃeɪs", "\"tSeIs"},    // two-symbol keys win over their prefixes
      {"θɪŋk", "TINk"},
      {"ˌkʰæt", "%k_h{t"},     // a symbol of the supplementary table
      {"ə", "@"},               // the language table wins
      {"☃ə☃", "@"},             // unknown symbols are dropped
      {"☃☃", ""},
      {"", ""},
      {"ˈˈˈ", "\"\"\""},        // keys longer than the language's longest are not used
      {"ɹ", "r"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.out, Convert(p, c.ipa)) << c.ipa;
  ASSERT_TRUE(p.SetLanguage(CISOCodeImpl("eng"), CISOCodeImpl("USA")));
  EXPECT_EQ("r\\@\"", Convert(p, "ɹəˈ")) << "the any-region table";
  tq7PWString appended(u"x");
  ASSERT_TRUE(p.Process(W("ə"), appended));
  EXPECT_EQ("x@", U(appended));
}

// Initialize succeeds because the file itself is sound. The missing SUP_DIA table matters only in
// SetLanguage, which fails even though eng-GBR is present.
TEST_F(PhoneProcessorTest, SupplementaryTableIsRequired) {
  Write("Ipa_XSampa.pst", R"({"kind": "pst", "alphabet": 2, "tables": [{"names": ["eng-GBR"], "records": [["a", "a"]]}]})");
  CTTSPhoneProcessor p;
  ASSERT_TRUE(p.Initialize(TQ7::TTS::FORMAT_XSAMPA));
  EXPECT_FALSE(p.SetLanguage(CISOCodeImpl("eng"), CISOCodeImpl("GBR")));
}

}  // namespace
