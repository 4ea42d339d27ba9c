// ISO codes, languages and voices: code setting rules and types, the code
// text of a language, the voice's language, and the two- and three-letter
// conversions against Debian's iso-codes tables.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "Engine/ApiImpl/Values/ISOCode.h"

namespace {

using tq7ApiImpl::CISOCodeImpl;
using tq7ApiImpl::CLanguageImpl;
using tq7ApiImpl::CVoiceImpl;
using tq7ApiImpl::TStringImpl;

std::string Narrow(const tq7Api::IString& s) {
  std::string out;
  for (int i = 0; i < s.GetLength(); ++i) out += char(s.GetBuffer()[i]);
  return out;
}

TEST(ISOCodeTest, SettingRulesAndTypes) {
  const struct {
    const char* text;
    int length;
    int result;
    const char* code;
    int type;  // -1: none of 0, 1, 2
  } cases[] = {
      {"de", 3, -15, "", -1},     {"deutsch", 3, 0, "deu", 1}, {"de", 2, 0, "de", 0},  {"Latn", 4, 0, "Latn", 2},
      {"Latin", 5, -15, "", -1},  {"x", 1, -15, "", -1},       {"d1", 2, 0, "d1", -1}, {"eng", 3, 0, "eng", 1},
  };
  for (const auto& c : cases) {
    CISOCodeImpl code("USA");
    EXPECT_EQ(c.result, code.Set(c.text, c.length)) << c.text;
    EXPECT_STREQ(c.code, code.GetStringA()) << c.text;
    EXPECT_EQ(c.code, Narrow(code.GetString())) << c.text;
    for (int type = 0; type < 3; ++type) EXPECT_EQ(type == c.type, code.IsOfType(type)) << c.text << " " << type;
  }
  CISOCodeImpl eng;
  ASSERT_EQ(0, eng.Set(TStringImpl("eng")));
  EXPECT_EQ(0x00676E65u, eng.GetCode());
  EXPECT_EQ(-15, eng.Set(TStringImpl("engl.")));
  EXPECT_EQ(0u, eng.GetCode()) << "cleared before the check";
  CISOCodeImpl copy;
  copy.Assign(CISOCodeImpl("GBR"));
  EXPECT_STREQ("GBR", copy.GetStringA());
}

TEST(LanguageTest, CodeTextsAndTheVoicesLanguage) {
  CLanguageImpl english("eng", "USA", "Latn");
  EXPECT_STREQ("eng-USA-Latn-0", english.GetCodeStringA());
  EXPECT_EQ("eng-USA-Latn-0", Narrow(english.GetCodeString()));
  CLanguageImpl only("eng", "");
  EXPECT_STREQ("eng---0", only.GetCodeStringA());
  only.SetVariant(512);
  EXPECT_STREQ("eng---2", only.GetCodeStringA());
  only.SetVariant(7);
  EXPECT_STREQ("eng---", only.GetCodeStringA());

  // From a language code with a name: right to left by its script, variant
  // kept only when 256 or 512.
  TLanguageCode arabic;
  arabic.language = TLanguageCode::Letters("ara");
  arabic.region = TLanguageCode::Letters("EGY");
  arabic.script = TLanguageCode::Letters("Arab");
  arabic.variant = 3;
  const TStringImpl name(u"Arabic");
  CLanguageImpl a(arabic, &name);
  EXPECT_TRUE(a.IsRightToLeft());
  EXPECT_EQ(0, a.GetVariant());
  EXPECT_STREQ("ara-EGY-Arab-0", a.GetCodeStringA());
  EXPECT_EQ("Arabic", Narrow(a.GetName()));
  CLanguageImpl b;
  b = a;
  EXPECT_TRUE(b.IsRightToLeft());
  EXPECT_EQ("Arabic", Narrow(b.GetName()));

  // A voice keeps the language and the region only.
  const CVoiceImpl voice(arabic, name, TStringImpl(u"/v/ara.langz"), tq7Api::IVoice::eComputer);
  EXPECT_STREQ("ara-EGY--0", const_cast<tq7Api::ILanguage&>(voice.GetLanguage()).GetCodeStringA());
  EXPECT_EQ(tq7Api::IVoice::eComputer, voice.GetType());
  CVoiceImpl copy(voice);
  EXPECT_EQ("/v/ara.langz", Narrow(copy.GetPath()));
}

// The platform's tables against iso-codes: a two-letter language or country
// code there that the platform knows converts to its three-letter code (the
// terminology or the bibliographic one) and back; the platform's tables
// predate a few codes (Zulu, Bihari; Curacao, South Sudan and the other
// countries of 2010 and 2011), which give 0.
std::vector<std::vector<std::string>> Entries(const std::string& file, const std::vector<std::string>& keys) {
  std::ifstream in("/usr/share/iso-codes/json/" + file);
  std::stringstream all;
  all << in.rdbuf();
  std::vector<std::vector<std::string>> out;
  const std::string text = all.str();
  size_t at = 0;
  while ((at = text.find('{', at + 1)) != std::string::npos) {
    const std::string entry = text.substr(at, text.find('}', at) - at);
    std::vector<std::string> values;
    for (const std::string& key : keys) {
      std::smatch m;
      values.push_back(std::regex_search(entry, m, std::regex("\"" + key + "\": \"([^\"]*)\"")) ? m[1].str() : "");
    }
    out.push_back(values);
  }
  return out;
}

TEST(ISOCodeTest, ConversionsAgainstIsoCodes) {
  int languages = 0, countries = 0, unknown = 0;
  for (const auto& e : Entries("iso_639-2.json", {"alpha_2", "alpha_3", "bibliographic"})) {
    if (e[0].empty()) continue;
    ++languages;
    tq7Api::IISOCode* three = tq7ApiImpl::CreateIsoLanguage3(TStringImpl(e[0].c_str()));
    const std::string got = three->GetStringA();
    if (got.empty()) {
      ++unknown;
      three->Release();
      continue;
    }
    EXPECT_TRUE(got == e[1] || got == e[2]) << e[0] << " gave " << got;
    CISOCodeImpl back;
    tq7ApiImpl::ConvertIsoLanguage3To2(*three, back);
    EXPECT_EQ(e[0], back.GetStringA()) << got;
    three->Release();
  }
  for (const auto& e : Entries("iso_3166-1.json", {"alpha_2", "alpha_3"})) {
    if (e[0].empty()) continue;
    ++countries;
    tq7Api::IISOCode* three = tq7ApiImpl::CreateIsoCountry3(TStringImpl(e[0].c_str()));
    if (!three->GetCode()) {
      ++unknown;
      three->Release();
      continue;
    }
    EXPECT_STREQ(e[1].c_str(), three->GetStringA()) << e[0];
    CISOCodeImpl back;
    tq7ApiImpl::ConvertIsoCountry3To2(*three, back);
    EXPECT_EQ(e[0], back.GetStringA()) << e[1];
    three->Release();
  }
  EXPECT_GT(languages, 150);
  EXPECT_GT(countries, 200);
  EXPECT_LE(unknown, 8);
  // Only exact lengths convert.
  tq7Api::IISOCode* none = tq7ApiImpl::CreateIsoLanguage3(TStringImpl("deu"));
  EXPECT_EQ(0u, none->GetCode());
  none->Release();
  CISOCodeImpl out("xx");
  tq7ApiImpl::ConvertIsoCountry3To2(CISOCodeImpl("DE"), out);
  EXPECT_EQ(0u, out.GetCode());
}

}  // namespace
