/*
 * Makes display text ready for speech by expanding abbreviations, turning Roman numerals into
 * digits and stripping punctuation. Process has Prepare cut off a leading bracketed tag and clean
 * the rest, then sends the words through ReadWord and AppendWord and puts the tag back in front.
 * Initialize must open the abbreviation file and SetLanguage must load a table from it before
 * Process runs; NormalizeName fetches a second table when the country changes. ChooseEntry and
 * FindResource also serve CTTSPhoneProcessor, and the support tests work on the fixed lists alone.
 */
#include "TTS/StringProcessor.h"

#include <cstdio>
#include <cstring>

#include "Platform/Files/FileUtils.h"
#include "Platform/Logger.h"
#include "Platform/StrOps.h"
#include "Platform/System.h"
#include "Platform/Text/RegExp.h"

namespace {

// A "ZZZ" row fits any country, an unset one included, so {"eng", "ZZZ"} accepts English with
// every valid region. IsTextLanguageSupported does not look at the third column.
const TTTSLanguageRow kTextLanguages[] = {
    {"sqi", "ZZZ", 0}, {"ara", "ZZZ", 0}, {"bul", "ZZZ", 0}, {"cat", "ZZZ", 0}, {"yue", "ZZZ", 0},
    {"hrv", "ZZZ", 0}, {"ces", "ZZZ", 0}, {"dan", "ZZZ", 0}, {"nld", "ZZZ", 0}, {"eng", "PAK", 0},
    {"eng", "ZZZ", 0}, {"est", "ZZZ", 0}, {"fin", "ZZZ", 0}, {"fra", "ZZZ", 0}, {"deu", "ZZZ", 0},
    {"heb", "ZZZ", 0}, {"ell", "ZZZ", 0}, {"hun", "ZZZ", 0}, {"isl", "ZZZ", 0}, {"ita", "ZZZ", 0},
    {"jpn", "ZZZ", 0}, {"lit", "ZZZ", 0}, {"zsm", "ZZZ", 0}, {"nor", "ZZZ", 0}, {"pol", "ZZZ", 0},
    {"por", "ZZZ", 0}, {"ron", "ZZZ", 0}, {"rus", "ZZZ", 0}, {"slk", "ZZZ", 0}, {"slv", "ZZZ", 0},
    {"spa", "ZZZ", 0}, {"swe", "ZZZ", 0}, {"tur", "ZZZ", 0}, {"ukr", "ZZZ", 0}, {"vie", "ZZZ", 0},
};

// The third column is a bit mask that IsPhoneticLanguageSupported tests: 6 has bits 2 and 4 set,
// while 4 lacks bit 2, so a request for mask 2 or 6 fails on such a row.
const TTTSLanguageRow kPhoneticLanguages[] = {
    {"ara", "EGY", 6}, {"ara", "JOR", 6}, {"ara", "LBN", 6}, {"ara", "ZZZ", 6}, {"slk", "ZZZ", 4},
    {"spa", "ARG", 6}, {"spa", "CHL", 6}, {"spa", "MEX", 6}, {"spa", "VEN", 6}, {"spa", "ZZZ", 6},
    {"por", "BRA", 6}, {"por", "ZZZ", 6}, {"fra", "CAN", 6}, {"fra", "ZZZ", 6}, {"eng", "GBR", 6},
    {"eng", "AUS", 6}, {"eng", "USA", 6}, {"eng", "ZAF", 6}, {"eng", "IND", 6}, {"eng", "ZZZ", 6},
    {"dan", "ZZZ", 6}, {"nld", "ZAF", 6}, {"nld", "ZZZ", 6}, {"fin", "ZZZ", 6}, {"deu", "ZZZ", 6},
    {"ita", "ZZZ", 6}, {"ind", "ZZZ", 4}, {"nor", "ZZZ", 6}, {"swe", "FIN", 6}, {"swe", "ZZZ", 6},
    {"hun", "ZZZ", 6}, {"eus", "ZZZ", 4}, {"ell", "ZZZ", 6}, {"pol", "ZZZ", 6}, {"cat", "ZZZ", 6},
    {"ces", "ZZZ", 6}, {"ron", "ZZZ", 6}, {"rus", "ZZZ", 6}, {"tha", "ZZZ", 6}, {"tur", "ZZZ", 6},
    {"vie", "ZZZ", 4},
};

const char* const kNameCountries[] = {
    "AFG", "ALB", "ARG", "ARM", "AUS", "AUT", "BHS", "BHR", "BEL", "BOL", "BIH", "BRA", "BGR", "CAN", "CHL",
    "CHN", "CRI", "HRV", "CUB", "CUW", "CYP", "CZE", "DNK", "DMA", "DOM", "ECU", "EGY", "EST", "FLK", "FRO",
    "FJI", "FIN", "FRA", "GUF", "PYF", "GEO", "DEU", "GIB", "GRC", "GRL", "GLP", "GUY", "HND", "HUN", "IND",
    "IRL", "ISR", "ITA", "LBY", "LUX", "MYS", "MLT", "MHL", "MTQ", "MEX", "MDA", "MCO", "MNE", "NPL", "NLD",
    "NCL", "NZL", "NIC", "NOR", "PAK", "PAN", "PRY", "PER", "PHL", "POL", "PRT", "ROU", "SRB", "SXM", "SVK",
    "SVN", "ESP", "SWE", "CHE", "SYR", "TUN", "TUR", "UKR", "GBR", "USA", "URY", "VNM",
};

const uint32 kAnyCountry = TLanguageCode::Letters("ZZZ");

// Language and country argument checks shared by the support tests.
bool CodesUsable(const tq7Api::IISOCode& language, const tq7Api::IISOCode& country) {
  return language.IsOfType(1) && (!country.GetCode() || country.IsOfType(1));
}

bool RowFits(const TTTSLanguageRow& row, const tq7Api::IISOCode& language, const tq7Api::IISOCode& country) {
  if (TLanguageCode::Letters(row.language) != language.GetCode()) return false;
  uint32 c = TLanguageCode::Letters(row.country);
  return c == kAnyCountry || c == country.GetCode();
}

const char* const kRemoved[] = {":", "..", "*", ";", "+", "_", "=", "%", "~", "?", "^", "#",
                                "@", "(", ")", "[", "]", "{", "}", "\\", "//", "\r", "\t"};

// The first group takes digits, dots, then letters ("12.Main"), the second letters, dots, then
// letters or digits ("St.John"). A lone "St." does not match, as something must follow the dot.
const char kDottedPattern[] = "(\\d+\\.+[a-zA-Z\\.]+)|([a-zA-Z\\.]+\\.+[\\d\\.a-zA-Z]+)";

void LogNoRegExp() { TQ7_LOG(TQ7_LOG_ERROR, "[TTSStringProcessor] Cannot produce regular expression."); }

struct RegExpHolder {
  tq7PRegExp* re = tq7PRegExp::Create();
  ~RegExpHolder() {
    if (re) tq7PRegExp::Destroy(re);
  }
};

// Every dotted abbreviation of `utf8` (first capture, else second).
std::vector<tq7PAString> DottedAbbreviations(tq7PRegExp& re, const tq7PAString& utf8) {
  std::vector<tq7PAString> found;
  re.SetUTF8(true);
  re.SetPattern(kDottedPattern);
  if (re.Compile() != 1) return found;
  re.SetText(utf8);
  tq7PAString a, b;
  re.ClearArgs();
  re.AddStringArg(&a);
  re.AddStringArg(&b);
  while (re.FindAndConsume() == 1) {
    // Only one group takes part in a match. Both are emptied afterwards, so that a value left in a
    // is not taken again when the next match sets b.
    found.push_back(a.IsEmpty() ? b : a);
    a.Empty();
    b.Empty();
  }
  return found;
}

void ReplaceFirst(tq7PWString& s, const tq7PWString& what, const tq7PWString& with) {
  int32 at = s.FindString(what.GetString());
  if (at < 0 || what.IsEmpty()) return;
  s.Delete(uint32(at), what.GetLength());
  s.Insert(uint32(at), with.GetString());
}

tq7PWString Joined(const TTTSWords& words, uint32 from, uint32 count) {
  tq7PWString s;
  for (uint32 i = 0; i < count; ++i) {
    if (i) s.AppendChar(u' ');
    s.Append(words[from + i].GetString());
  }
  return s;
}

// Edit distance kept in two rows: prev[j] is the cost of turning the first i - 1 characters of a
// into the first j of b. "St" to "Str" costs 1, one insertion. Case counts, so "st" and "St" are
// also 1 apart.
uint32 Levenshtein(const tq7PWString& a, const tq7PWString& b) {
  const uint32 n = a.GetLength(), m = b.GetLength();
  std::vector<uint32> prev(m + 1), cur(m + 1);
  for (uint32 j = 0; j <= m; ++j) prev[j] = j;
  for (uint32 i = 1; i <= n; ++i) {
    cur[0] = i;
    for (uint32 j = 1; j <= m; ++j) {
      uint32 sub = prev[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
      cur[j] = std::min(std::min(prev[j] + 1, cur[j - 1] + 1), sub);
    }
    prev.swap(cur);
  }
  return prev[m];
}

// Replaces every occurrence of `what` that stands as whole words (space or
// text boundary on both sides), never a piece of a longer word.
void ReplaceWholeWords(tq7PWString& s, const tq7PWString& what, const tq7PWString& with) {
  const uint32 k = what.GetLength();
  if (k == 0) return;
  for (int32 at = s.FindString(what.GetString()); at >= 0;) {
    const uint32 a = uint32(at), end = a + k;
    const bool whole = (a == 0 || s[a - 1] == u' ') && (end == s.GetLength() || s[end] == u' ');
    // After a replacement the search resumes behind the inserted text. Otherwise expanding "St" to
    // "St Anne" would find its own result again and never end. A hit inside a longer word moves on
    // by one character.
    uint32 next = a + 1;
    if (whole) {
      s.Delete(a, k);
      s.Insert(a, with.GetString());
      next = a + with.GetLength();
    }
    at = next <= s.GetLength() ? s.FindString(what.GetString(), next) : -1;
  }
}

wchar UpperAscii(wchar c) { return (c >= u'a' && c <= u'z') ? wchar(c - 32) : c; }

}  // namespace

// ---------------------------------------------------------------------------

const TTTSLanguageRow* CTTSStringProcessor::TextLanguages(uint32& count) {
  count = sizeof kTextLanguages / sizeof kTextLanguages[0];
  return kTextLanguages;
}
const TTTSLanguageRow* CTTSStringProcessor::PhoneticLanguages(uint32& count) {
  count = sizeof kPhoneticLanguages / sizeof kPhoneticLanguages[0];
  return kPhoneticLanguages;
}
const char* const* CTTSStringProcessor::NameCountries(uint32& count) {
  count = sizeof kNameCountries / sizeof kNameCountries[0];
  return kNameCountries;
}

bool CTTSStringProcessor::IsTextLanguageSupported(const tq7Api::IISOCode& language,
                                                  const tq7Api::IISOCode& country) {
  if (!CodesUsable(language, country)) return false;
  for (const auto& row : kTextLanguages) {
    if (RowFits(row, language, country)) return true;
  }
  return false;
}

bool CTTSStringProcessor::IsPhoneticLanguageSupported(const tq7Api::IISOCode& language,
                                                      const tq7Api::IISOCode& country, uint32 alphabetMask) {
  if (!CodesUsable(language, country)) return false;
  for (const auto& row : kPhoneticLanguages) {
    if (RowFits(row, language, country) && (row.alphabets & alphabetMask) == alphabetMask) return true;
  }
  return false;
}

bool CTTSStringProcessor::IsNameCountrySupported(const tq7Api::IISOCode& country) {
  if (!country.IsOfType(1)) return false;
  for (const char* c : kNameCountries) {
    if (TLanguageCode::Letters(c) == country.GetCode()) return true;
  }
  return false;
}

bool CTTSStringProcessor::ChooseEntry(const CGenericResourceFile::CGenericResourceFileHeader& header,
                                      const tq7Api::IISOCode& lang, const tq7Api::IISOCode& country,
                                      char chosen[20]) {
  TLanguageCode wanted;
  wanted.language = lang.GetCode();
  wanted.region = country.GetCode();
  wanted.Normalize(TLanguageCode::enDefaults);
  wanted.script = wanted.variant = 0;
  std::vector<CGenericResourceFile::TTableEntry> entries = header.entries;
  // The first pass wants the exact region, the second the "ZZZ" entry: for deu and AUT, a file
  // without an entry for that pair falls back to the one for deu and ZZZ. Only a score of 12
  // counts, and the first entry to reach it wins.
  for (int pass = 0; pass < 2; ++pass) {
    if (pass == 1) wanted.region = kAnyCountry;
    for (const auto& e : entries) {
      char name[13] = {};
      std::memcpy(name, e.name, 12);
      // The supplementary table belongs to no single language; CTTSPhoneProcessor loads it by
      // name.
      if (std::strcmp(name, "SUP_DIA") == 0) continue;
      TLanguageCode code;
      if (TLanguageCode::Parse(name, &code) != 1) continue;
      code.Normalize(TLanguageCode::enDefaults);
      code.script = code.variant = 0;
      if (TLanguageCode::GetMatchScore(wanted, code) == 12) {
        code.ToString(chosen);
        return true;
      }
    }
  }
  return false;
}

bool CTTSStringProcessor::Initialize(int32 m) {
  mode = m;
  tq7PWString found;
  if (!FindResource(u"Abbreviations.ast", "Init ast failed! Could not find: ", found)) return false;
  m_Parser = std::make_shared<CASTFileParser>(found.GetString());
  if (!m_Parser->Open()) return false;
  m_AbbrTable = std::make_shared<CASTFile::TASTTranslationTable>();
  m_NameAbbrTable = std::make_shared<CASTFile::TASTTranslationTable>();
  return m_AbbrTable && m_NameAbbrTable;
}

bool CTTSStringProcessor::SetLanguage(const tq7Api::IISOCode& lang, const tq7Api::IISOCode& country) {
  if (!CodesUsable(lang, country) || !m_Parser || !m_Parser->GetFile() || !m_Parser->GetFile()->GetHeader()) {
    return false;
  }
  char chosen[20] = {};
  if (!ChooseEntry(*m_Parser->GetFile()->GetHeader(), lang, country, chosen)) return false;
  if (!m_Parser->GetTable(chosen, m_AbbrTable)) return false;
  language.SetLanguageCode(lang);
  language.SetRegionCode(country);
  return true;
}

void CTTSStringProcessor::CleanPunctuation(tq7PWString& s) {
  // Removal joins the neighbours: "A(B)" becomes "AB". "&" and "-" turn into spaces instead, so
  // "A-B" gives two words.
  for (const char* r : kRemoved) {
    tq7PWString w(r);
    s.ReplaceAll(w.GetString(), u"");
  }
  s.ReplaceAll(u"&", u" ");
  s.ReplaceAll(u"-", u" ");
  for (int32 at; (at = s.FindString(u"  ")) >= 0;) s.Delete(uint32(at), 1);
  uint32 n = s.GetLength();
  auto endsWith = [&s, &n](const wchar* t) {
    uint32 k = TQ7StrLen(t);
    return n >= k && TQ7StrCmp(s.GetString() + n - k, t) == 0;
  };
  // A closing comma or exclamation mark followed by a space is split off as a word of its own:
  // "Turn left, " ends as "Turn left ,", the trims below removing the outer space. Without that
  // last space in the input, "left," stays whole.
  if (n >= 3 && endsWith(u", ")) {
    s.TrimRight(u", ");
    s.Append(u" , ");
  } else if (n >= 3 && endsWith(u"! ")) {
    s.TrimRight(u"! ");
    s.Append(u" ! ");
  }
  s.TrimRight();
  s.TrimLeft();
}

bool CTTSStringProcessor::DeRomanize(tq7PWString& s) {
  RegExpHolder h;
  if (!h.re) {
    LogNoRegExp();
    return false;
  }
  for (const tq7PAString& found : DottedAbbreviations(*h.re, tq7PAString(s))) {
    tq7PWString from(found);
    tq7PWString to = from;
    // Opens a gap after each dot, so "St.John" becomes "St. John" and "St." can be looked up as a
    // word.
    to.ReplaceAll(u".", u". ");
    ReplaceFirst(s, from, to);
  }
  tq7PAString utf8(s);
  s.Empty();
  h.re->SetUTF8(true);
  // At least two letters are needed, so a lone I, V or X stays a letter. Matching runs on an
  // upper-case copy, so "xiv" counts as well.
  h.re->SetPattern("\\b([IVX][IVX][IVX]*)\\b");
  const bool compiled = h.re->Compile() == 1;
  tq7std::deque<tq7PAString> tokens;
  utf8.Tokenize(&tokens, " ", true);
  for (tq7PAString& token : tokens) {
    if (token.IsEmpty()) continue;
    tq7PAString upper = token;
    upper.MakeUpper();
    tq7PAString numeral;
    bool matched = false;
    if (compiled) {
      h.re->ClearArgs();
      h.re->AddStringArg(&numeral);
      h.re->SetText(upper);
      matched = h.re->PartialMatch() == 1 && !numeral.IsEmpty();
    }
    if (matched) {
      // The fallback of 10 stands for X, since the pattern lets no other letter in. A smaller
      // value before a larger one is subtracted: "XIV" gives 10 - 1 + 5 = 14.
      auto value = [](char c) { return c == 'I' ? 1 : c == 'V' ? 5 : 10; };
      int32 total = 0;
      const uint32 len = numeral.GetLength();
      for (uint32 i = 0; i < len; ++i) {
        int32 v = value(numeral[i]);
        total += (i + 1 < len && v < value(numeral[i + 1])) ? -v : v;
      }
      // The number takes the place of the whole token and only a final dot is put back, so "XIV."
      // becomes "14.".
      const bool dot = token[token.GetLength() - 1] == '.';
      token.Format("%d%s", total, dot ? "." : "");
    }
    s.AppendUTF8(token.GetString());
    s.AppendChar(u' ');
  }
  return true;
}

TTTSWords CTTSStringProcessor::SplitWords(const tq7PWString& s) {
  TTTSWords words;
  tq7PWString cur;
  // i runs up to n, one past the last character, to flush the final word; i == n is tested before
  // s[i] is read. Runs of spaces give no empty words.
  for (uint32 i = 0, n = s.GetLength(); i <= n; ++i) {
    if (i == n || s[i] == u' ') {
      if (!cur.IsEmpty()) words.push_back(cur);
      cur.Empty();
    } else {
      cur.AppendChar(s[i]);
    }
  }
  return words;
}

uint32 CTTSStringProcessor::WordsDistance(const TTTSWords& a, const TTTSWords& b) {
  tq7PWString ja = Joined(a, 0, uint32(a.size())), jb = Joined(b, 0, uint32(b.size()));
  ja.TrimRightChar(u' ');
  jb.TrimRightChar(u' ');
  if (ja.IsEmpty()) return jb.GetLength();
  if (jb.IsEmpty()) return ja.GetLength();
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
    // Two single letters at the same position must agree apart from ASCII case. Otherwise "N" and
    // "S" would be one edit apart and pass NormalizeName's limit of 3.
    if (a[i].GetLength() == 1 && b[i].GetLength() == 1 && UpperAscii(a[i][0]) != UpperAscii(b[i][0])) {
      return 0xFFFFFFFFu;
    }
  }
  return Levenshtein(ja, jb);
}

bool CTTSStringProcessor::NormalizeName(tq7PWString& name, const tq7Api::IISOCode& country) {
  RegExpHolder h;
  if (!h.re) {
    LogNoRegExp();
    return false;
  }
  // Kept so that a name in which nothing gets expanded comes back with its original punctuation.
  const tq7PAString kept(name);
  for (const tq7PAString& found : DottedAbbreviations(*h.re, kept)) {
    tq7PWString from(found);
    tq7PWString to = from;
    to.ReplaceAll(u".", u" ");
    ReplaceFirst(name, from, to);
  }
  CleanPunctuation(name);
  TTTSWords words = SplitWords(name);
  bool shortWord = false;
  for (const auto& w : words) shortWord = shortWord || w.GetLength() < 3;
  // The table is consulted only for two or more words, at least one of them under 3 characters;
  // "Main Street" goes straight to the restore at the end.
  if (words.size() >= 2 && shortWord) {
    if (country.GetCode() && !country.IsOfType(1)) return false;
    if (country.GetCode() != nameCountry.GetCode()) {
      if (!IsNameCountrySupported(country)) return false;
      if (!m_Parser || !m_Parser->GetTable(country.GetStringA(), m_NameAbbrTable)) return false;
      nameCountry.SetCode(country.GetCode());
    }
    TQ7_ASSERT_TEXT(m_NameAbbrTable && m_NameAbbrTable->GetRecordsCount() != 0,
                    "m_NameAbbrTable->GetRecordsCount() != 0");
    if (!m_NameAbbrTable) return false;
    for (const auto& r : m_NameAbbrTable->records) {
      TTTSWords abbr = SplitWords(r.abbreviation);
      const size_t k = abbr.size();
      if (k == 0 || k > words.size()) continue;
      // Slides a window of k words over the name: with 4 words and k = 2, at takes 0, 1 and 2. The
      // first record within 2 edits wins, not the closest, so the order of the table matters. At
      // most one record is applied per name.
      for (size_t at = 0; at + k <= words.size(); ++at) {
        TTTSWords window(words.begin() + at, words.begin() + at + k);
        if (WordsDistance(abbr, window) < 3) {
          ReplaceWholeWords(name, Joined(words, uint32(at), uint32(k)), r.expansion);
          return true;
        }
      }
    }
    for (const auto& r : m_NameAbbrTable->records) {
      if (r.abbreviation.IsEmpty()) continue;
      if (name.ReplaceAll(r.abbreviation.GetString(), r.expansion.GetString()) > 0) return true;
    }
  }
  name.AssignUTF8(kept.GetString());
  return true;
}

void CTTSStringProcessor::StripLeadingZeros(const tq7PWString& in, tq7PWString& out) {
  // "007" gives "7". A string of zeros only is copied unchanged, so "000" does not vanish.
  uint32 i = 0, n = in.GetLength();
  while (i < n && in[i] == u'0') ++i;
  if (i == n) {
    out = in;
  } else {
    out.Assign(in.GetString() + i);
  }
}

// The result steers Process: -1 makes it return false, 1 (a plain integer) makes it return true at
// once, and 0 sends text on to the word loop. Input other than an integer must start with R or S,
// and R sets road.
int32 CTTSStringProcessor::Prepare(const tq7PWString& in, tq7PWString& out, tq7PWString& tag, tq7PWString& text,
                                   bool& road) {
  TQ7_ASSERT_TEXT(m_AbbrTable && m_AbbrTable->GetRecordsCount() != 0, "m_AbbrTable->GetRecordsCount() != 0");
  if (in.IsEmpty()) return -1;
  if (in.IsInteger()) return 1;
  if (in[0] != u'R' && in[0] != u'S') return -1;
  road = in[0] == u'R';
  int32 open = in.Find(u'['), close = in.Find(u']');
  TQ7_ASSERT_TEXT(close > 0, "nEndTag > 0");
  // With no "]", close + 1 is 0, so tag is empty and text is the whole input.
  if (close < 0) close = -1;
  tag.AssignN(in.GetString(), uint32(close + 1));
  text.Assign(in.GetString() + close + 1);
  // In "R[eng-USA]Main St", open is 1 and close is 9, which is open + 8, with the hyphen at 5. The
  // region is the 3 characters from 6, "USA"; tag is "R[eng-USA]" and text "Main St".
  tq7ApiImpl::CISOCodeImpl pieceCountry;
  // The country only when the tag reads "[lng-REG]".
  if (open >= 0 && close == open + 8 && in[uint32(open) + 4] == u'-') {
    tq7PAString c(tq7PWString(in.GetString() + open + 5, 3));
    pieceCountry.SetCode(TLanguageCode::Letters(c.GetString()));
  }
  out.Empty();
  // CleanPunctuation deletes brackets and turns hyphens into spaces, so the tag must be cut off
  // before it runs. Names are expanded only outside road text.
  CleanPunctuation(text);
  DeRomanize(text);
  if (!road) NormalizeName(text, pieceCountry);
  return 0;
}

void CTTSStringProcessor::AppendWord(const tq7PWString& word, bool first, bool road, tq7PWString& result) {
  if ((!road || mode == 6) && m_AbbrTable) {
    const uint32 n = word.GetLength();
    const bool dotted = n > 1 && word[n - 1] == u'.';
    // Exact case goes first, so with records "ST" and "St" the word "St" gets its own even if "ST"
    // stands earlier. The second pass ignores case.
    for (int pass = 0; pass < 2; ++pass) {
      auto cmp = pass == 0 ? TQ7StrCmp : TQ7StrICmp;
      auto ncmp = pass == 0 ? TQ7StrNCmp : TQ7StrNICmp;
      for (const auto& r : m_AbbrTable->records) {
        // The abbreviation itself, or followed by a dot.
        const bool same = cmp(word.GetString(), r.abbreviation.GetString()) == 0 ||
                          (dotted && r.abbreviation.GetLength() == n - 1 &&
                           ncmp(word.GetString(), r.abbreviation.GetString(), n - 1) == 0);
        if (!same) continue;
        // A record for the wrong position does not end the search, since the same abbreviation may
        // have a 'P' record and an 'F' record with different expansions.
        if (r.position == '#' || (r.position == 'P' && first) || (r.position == 'F' && !first)) {
          result.Append(r.expansion.GetString());
          result.AppendChar(u' ');
          return;
        }
      }
    }
  }
  tq7PWString w = word;
  if (road) CleanPunctuation(w);
  result.Append(w.GetString());
  result.AppendChar(u' ');
}

size_t CTTSStringProcessor::ReadWord(const TTTSWords& words, size_t i, bool road, tq7PWString& result) {
  tq7PWString stripped;
  // Zeros are stripped for the integer test and the lookup: "007" is a number and goes out with
  // its zeros, while "05A" goes on as "5A".
  StripLeadingZeros(words[i], stripped);
  if (stripped.IsInteger()) {
    result.Append(words[i].GetString());
    result.AppendChar(u' ');
  } else {
    AppendWord(stripped, i == 0, road, result);
  }
  // Process advances by this count, so it must be at least 1 or the loop there would never end.
  return 1;
}

bool CTTSStringProcessor::Process(const tq7PWString& in, tq7PWString& out) {
  tq7PWString tag, text;
  bool road = false;
  int32 r = Prepare(in, out, tag, text, road);
  if (r != 0) return r > 0;
  tq7PWString result;
  TTTSWords words = SplitWords(text);
  for (size_t i = 0; i < words.size();) i += ReadWord(words, i, road, result);
  out = tag;
  out.Append(result.GetString());
  return true;
}

// The resource folder's file `name`; a missing one is logged with `message`.
bool CTTSStringProcessor::FindResource(const wchar* name, const char* message, tq7PWString& found) {
  tq7PWString folder;
  tq7PSystem::GetAppResBasePath(folder, tq7PSystem::ertRootB, false);
  tq7PFiles::AppendPath(folder, u"Data\\Res");
  found = folder;
  if (tq7PSystem::Get() && tq7PSystem::Get()->FindFile(found, name) == 1) return true;
  // The name is added to folder only for the log text.
  tq7PFiles::AppendPath(folder, name);
  tq7PAString text(folder);
  TQ7_LOG(TQ7_LOG_ERROR, "%s%s", message, text.GetString());
  return false;
}
