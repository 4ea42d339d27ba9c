/*
 * Parses language tags, normalises them, scores how well two of them match, and looks up ISO codes
 * and country names. Codes are letters packed into integers, so comparing them is an integer
 * compare and is case-sensitive; Parse sets the case. The text constructor runs Parse and then
 * Normalize, which fills in the region and script that the scoring relies on. The tables are
 * constant and searched from the front; the installed source of country names is the only state
 * that changes.
 */
#include "Platform/LanguageCode.h"

#include <cstring>
#include <initializer_list>

#include "Platform/DString.h"
#include "Platform/Logger.h"

namespace {

// ASCII only, so the result doesn't depend on the locale.
inline char Lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }
inline char Upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }
inline bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

uint32 Pack(const char* s, int n) {
  uint32 v = 0;
  // The cast to unsigned char keeps a byte above 127 from spreading its sign into the higher
  // letters. "deu" packs to 0x756564.
  for (int i = 0; i < n; ++i) v |= uint32(static_cast<unsigned char>(s[i])) << (8 * i);
  return v;
}

void Unpack(uint32 v, char* out, int n) {
  for (int i = 0; i < n; ++i) out[i] = char((v >> (8 * i)) & 0xFF);
}

}  // namespace

// The result is built in a local code, so out stays unchanged when parsing fails. Empty parts and
// a trailing '-' are accepted: "deu-" parses like "deu".
int32 TLanguageCode::Parse(const char* text, TLanguageCode* out) {
  TLanguageCode code;
  if (!text || std::strlen(text) < 3) return 0;
  int next = 0;  // 0 language, 1 region, 2 script, 3 variant
  const char* p = text;
  while (*p) {
    const char* end = std::strchr(p, '-');
    size_t n = end ? size_t(end - p) : std::strlen(p);
    // A part of the wrong length is tried as the next kind of part; one
    // that fits no kind left is skipped.
    int kind = next;
    while (kind < 4) {
      size_t want = kind == 2 ? 4 : (kind == 3 ? 1 : 3);
      if (n == want) break;
      ++kind;
    }
    if (kind >= 4) {
      if (!end) break;
      p = end + 1;
      continue;
    }
    next = kind;
    // The length matched a kind, so n is at most 4. The array has no terminator, and Pack gets the
    // count instead.
    char part[4];
    for (size_t i = 0; i < n; ++i) {
      char c = p[i];
      if (next == 0) c = Lower(c);
      if (next == 1) c = Upper(c);
      if (next == 2) c = i == 0 ? Upper(c) : Lower(c);
      part[i] = c;
      bool ok = next == 3 ? (c >= '0' && c <= '2') : IsAlpha(c);
      // A part of fitting length with a wrong character rejects the whole text, unlike one of
      // unfitting length, which is skipped.
      if (!ok) return 0;
    }
    if (next == 0) code.language = Pack(part, 3);
    if (next == 1) code.region = Pack(part, 3);
    if (next == 2) code.script = Pack(part, 4);
    // The digits 0, 1 and 2 become 0, 256 and 512; ToString divides by 256 to get the digit back.
    if (next == 3) code.variant = uint32(part[0] - '0') * 256;
    ++next;
    if (!end) break;
    p = end + 1;
  }
  if (out) *out = code;
  return 1;
}

// The longest text, such as "cmn-CHN-Hans-0", takes 15 bytes with its terminator. The variant is
// written only along with a script, so a code without one loses it here.
void TLanguageCode::ToString(char* out) const {
  char* o = out;
  Unpack(language, o, 3);
  o += 3;
  if (region) {
    *o++ = '-';
    Unpack(region, o, 3);
    o += 3;
  }
  if (script) {
    *o++ = '-';
    Unpack(script, o, 4);
    o += 4;
    *o++ = '-';
    *o++ = char('0' + variant / 256);
  }
  *o = 0;
}

namespace {

constexpr uint32 L(const char* s) { return TLanguageCode::Letters(s); }

// A region or variant of 0 means that the row sets none.
struct Replacement {
  uint32 from, to, region, script, variant;
};

// Private and legacy codes (normalisation 1).
const Replacement kLegacy[] = {
    {L("slo"), L("slk"), 0, L("Latn"), 0},   {L("baq"), L("eus"), 0, L("Latn"), 0},
    {L("scr"), L("hrv"), 0, L("Latn"), 0},   {L("cze"), L("ces"), 0, L("Latn"), 0},
    {L("wel"), L("cym"), 0, L("Latn"), 0},   {L("alb"), L("sqi"), 0, L("Latn"), 0},
    {L("may"), L("zsm"), 0, L("Latn"), 0},   {L("mol"), L("ron"), L("MDA"), L("Latn"), 0},
    {L("eng"), L("eng"), L("GBR"), L("Latn"), 0}, {L("enu"), L("eng"), L("USA"), L("Latn"), 0},
    {L("cmd"), L("cmn"), L("CHN"), L("Hans"), 0}, {L("nan"), L("yue"), L("HKG"), L("Hant"), 0},
    {L("kat"), L("jpn"), 0, L("Kana"), 0},   {L("mne"), L("srp"), L("MNE"), L("Cyrl"), 0},
    {L("scc"), L("srp"), 0, L("Cyrl"), 0},   {L("mac"), L("mkd"), 0, L("Cyrl"), 0},
    {L("mat"), L("mkd"), 0, L("Latn"), 256}, {L("tkt"), L("tur"), 0, L("Latn"), 256},
    {L("ukt"), L("ukr"), 0, L("Latn"), 256}, {L("rst"), L("rus"), 0, L("Latn"), 256},
    {L("but"), L("bul"), 0, L("Latn"), 256}, {L("grt"), L("ell"), 0, L("Latn"), 256},
    {L("bet"), L("bel"), 0, L("Latn"), 256}, {L("sct"), L("srp"), 0, L("Latn"), 256},
    {L("slx"), L("slk"), 0, L("Latn"), 512}, {L("mnx"), L("srp"), L("MNE"), L("Latn"), 512},
    {L("box"), L("bos"), 0, L("Latn"), 512}, {L("kox"), L("kor"), 0, L("Latn"), 512},
    {L("mox"), L("ron"), L("MDA"), L("Latn"), 512}, {L("pox"), L("pol"), 0, L("Latn"), 512},
    {L("grx"), L("ell"), 0, L("Latn"), 512}, {L("srx"), L("hrv"), 0, L("Latn"), 512},
    {L("esx"), L("est"), 0, L("Latn"), 512}, {L("rux"), L("rus"), 0, L("Latn"), 512},
    {L("tux"), L("tur"), 0, L("Latn"), 512}, {L("bux"), L("bul"), 0, L("Latn"), 512},
    {L("hux"), L("hun"), 0, L("Latn"), 512}, {L("rmx"), L("ron"), 0, L("Latn"), 512},
    {L("ukx"), L("ukr"), 0, L("Latn"), 512}, {L("six"), L("slv"), 0, L("Latn"), 512},
    {L("lix"), L("lit"), 0, L("Latn"), 512}, {L("thx"), L("tha"), 0, L("Latn"), 512},
    {L("bex"), L("bel"), 0, L("Latn"), 512}, {L("scx"), L("srp"), 0, L("Latn"), 512},
    {L("lax"), L("lav"), 0, L("Latn"), 512}, {L("max"), L("mkd"), 0, L("Latn"), 512},
    {L("czx"), L("ces"), 0, L("Latn"), 512}, {L("cyt"), L("qtz"), 0, L("Latn"), 512},
    {L("pyn"), L("zho"), L("ZZZ"), L("Latn"), 512},
};

// The small alias set (normalisations 2 and 3); region 0 keeps the region,
// a "when unknown" region is marked by the flag.
struct Alias {
  // A region already present in the code wins over the one in the row: under enAliases "eng-USA"
  // stays USA, while a bare "eng" becomes GBR.
  uint32 from, to, region, script;
  bool regionWhenUnknown;
};
// A row's result isn't looked up again: "nan" becomes yue and does not go on to cmn through the
// yue row.
const Alias kAliases[] = {
    {L("nan"), L("yue"), L("HKG"), L("Hant"), false}, {L("msa"), L("zsm"), L("MYS"), L("Latn"), true},
    {L("eng"), L("eng"), L("GBR"), L("Latn"), false}, {L("cze"), L("ces"), 0, L("Latn"), false},
    {L("cmd"), L("cmn"), L("CHN"), L("Hans"), false}, {L("ind"), L("ind"), L("IDN"), L("Latn"), true},
    {L("yue"), L("cmn"), L("TWN"), L("Hant"), false},
};

// A key with a list of 3-letter codes separated by spaces. The macrolanguage table uses the same
// type, and there the field script holds the macrolanguage's code.
struct DefaultScript {
  const char* script;
  const char* languages;
};
const DefaultScript kDefaultScripts[] = {
    {"Cyrl", "rus kaz bul bel srp ukr tuk mkd"}, {"Geor", "kat"}, {"Thai", "tha"}, {"Mymr", "mya"},
    {"Hebr", "heb"}, {"Hang", "kor"}, {"Tibt", "bod"}, {"Armn", "hye"}, {"Gujr", "guj"}, {"Mong", "khk"},
    {"Mlym", "mal"}, {"Ethi", "tir"}, {"Laoo", "lao"}, {"Jpan", "jpn"}, {"Telu", "tel"}, {"Tglg", "tgl"},
    {"Grek", "ell"}, {"Taml", "tam"}, {"Khmr", "khm"}, {"Knda", "kan"}, {"Guru", "pan"}, {"Beng", "ben"},
    {"Sinh", "sin"}, {"Deva", "hin mar"},
    {"Arab", "urd ara fas pes prs aao abh abv acm acq acw acx acy adf aeb aec afb ajp apc apd arb arq ars "
             "ary arz auz avl ayh ayl ayn ayp bbz pga shu ssh"},
};
// The list leaves out zho itself, which Normalize first turns into one of its members.
const char kChineseVarieties[] = "cdo cjy cmn cpx czh czo gan hak hsn lzh mnp nan wuu yue";

// ISO 639-3 macrolanguages and their members.
const DefaultScript kMacrolanguages[] = {
    {"ara", "arb aao abh abv acm acq acw acx acy adf aeb aec afb ajp apc apd arq ars ary arz auz avl ayh ayl "
            "ayn ayp bbz pga shu ssh"},
    {"zho", "cdo cjy cmn cpx czh czo gan hak hsn lzh mnp nan wuu yue"},
    {"est", "ekk vro"},
    {"lav", "ltg lvs"},
    {"msa", "bjn btj bve bvu coa dup hji ind jak jax kvb kvr kxd lce lcf liw max meo mfa mfb min mly mqg "
            "msi mui orn ors pel pse tmw urk vkk vkt xmm zlm zmi zsm"},
    {"fas", "pes prs"},
    {"hbs", "bos cnr hrv srp"},
    {"nor", "nob nno"},
    {"sqi", "aae aat aln als"},
};

// Each entry must have exactly 3 letters, because three bytes are read without looking for the
// end. A code of 0 or of 4 letters matches nothing.
bool InList(const char* list, uint32 code) {
  for (const char* p = list; *p;) {
    uint32 v = uint32(static_cast<unsigned char>(p[0])) | uint32(static_cast<unsigned char>(p[1])) << 8 |
               uint32(static_cast<unsigned char>(p[2])) << 16;
    if (v == code) return true;
    p += 3;
    while (*p == ' ') ++p;
  }
  return false;
}

const char* const kGroupXAA = "ARG BOL CHL COL CRI CUB DOM ECU GTM HND MEX NIC PAN PER PRI PRY SLV URY USA VEN";
const char* const kGroupAAA =
    "AUS BRN CHN HKG IDN JPN KHM KOR LAO MAC MMR MNG MYS NZL PHL PNG PRK SGP THA TLS TWN VNM";

// The order of the arguments matters: the first is the group code, the second the country to find
// in it. Callers that don't know which is which try both orders.
bool InGroup(uint32 group, uint32 region) {
  if (group == L("XAA")) return InList(kGroupXAA, region);
  if (group == L("AAA")) return InList(kGroupAAA, region);
  return false;
}

bool ScriptIn(uint32 s, std::initializer_list<const char*> set) {
  for (const char* x : set) {
    if (s == L(x)) return true;
  }
  return false;
}

struct IsoPair {
  const char* two;
  const char* three;
};
// The table file is included once per table, with a different macro defined around each include to
// choose the rows.
const IsoPair kIsoLanguages[] = {
#define TQ7_ISO_LANGUAGES
#include "Platform/IsoTables.inc"
#undef TQ7_ISO_LANGUAGES
};
const IsoPair kIsoCountries[] = {
#define TQ7_ISO_COUNTRIES
#include "Platform/IsoTables.inc"
#undef TQ7_ISO_COUNTRIES
};
// The fixed bound rejects surplus rows at compile time. Missing rows would be filled with null
// texts, which CountryIndexFromIso3 would then read.
const TCountryTableEntry kCountries[kCountryRows] = {
#define TQ7_COUNTRY_ROWS
#include "Platform/IsoTables.inc"
#undef TQ7_COUNTRY_ROWS
};

// Returns the partner of the first matching row, so with duplicate codes the order of the table
// decides.
template <size_t N>
uint32 Convert(const IsoPair (&table)[N], uint32 code, bool fromTwo) {
  for (const IsoPair& p : table) {
    if (fromTwo ? L(p.two) == code : L(p.three) == code) return fromTwo ? L(p.three) : L(p.two);
  }
  return 0;
}

}  // namespace

TLanguageCode::TLanguageCode(const char* text, ENormalizeVariant v) {
  // Returning before Normalize matters on failure: it would give the empty code the region ZZZ and
  // the script Latn, and the code would no longer be all zero.
  if (!Parse(text, this)) {
    *this = TLanguageCode();
    tq7PLogRecord::Begin(TQ7_LOG_ERROR, "TLanguageCode::TLanguageCode(const char *, ENormalizeVariant)", __FILE__,
                         __LINE__, "E")
        .Write("Broken iso");
    return;
  }
  Normalize(v);
}

// Works in three steps: map the region and language codes, choose the script and region, then
// store them. The mode v decides which replacement table is used; enDefaults uses none.
void TLanguageCode::Normalize(ENormalizeVariant v) {
  // These two codes are left exactly as given, without a default region or script.
  if (language == L("qaa") || language == L("qtz")) return;
  uint32 given = region;
  if (given == L("AAB")) given = L("TWN");
  if (given == L("AAC")) given = L("HKG");
  if (given == L("AAD")) given = L("CHN");
  if (int32(variant) < 0) variant = 0;
  uint32 lang = language;
  uint32 newRegion = 0, newScript = 0;
  bool replaced = false;
  if (v == enLegacy) {
    for (const Replacement& r : kLegacy) {
      if (r.from == lang) {
        lang = r.to;
        newRegion = r.region;
        newScript = r.script;
        // Only a nonzero variant overrides the one given: "tkt" becomes tur with variant 256,
        // while "cze" keeps its own.
        if (r.variant) variant = r.variant;
        replaced = true;
        break;
      }
    }
  } else if (v == enAliases || v == enAliasesNoScript) {
    for (const Alias& a : kAliases) {
      if (a.from == lang) {
        lang = a.to;
        if (!a.regionWhenUnknown || !given || given == L("ZZZ")) newRegion = a.region;
        newScript = a.script;
        replaced = true;
        break;
      }
    }
  }
  // The region comes from the code first, then from the replacement row, and is ZZZ if neither has
  // one.
  uint32 effectiveRegion = given ? given : (newRegion ? newRegion : L("ZZZ"));
  // A replaced code already has its script and skips all the defaults. So "pyn" under enLegacy
  // stays zho with Latn and 512, and isn't resolved to cmn below.
  if (!replaced || !newScript) {
    newScript = L("Latn");
    for (const DefaultScript& d : kDefaultScripts) {
      if (InList(d.languages, lang)) newScript = L(d.script);
    }
    if (InList(kChineseVarieties, lang)) {
      // "cmn-TWN" gets Hant, and a bare "cmn" gets Hans because its region is ZZZ.
      newScript = (effectiveRegion == L("HKG") || effectiveRegion == L("TWN")) ? L("Hant") : L("Hans");
    }
    // This is reached only when no table replaced eng: a bare "eng" is USA under enDefaults but
    // GBR under enLegacy.
    if (lang == L("eng") && !given && !newRegion) effectiveRegion = L("USA");
    if (lang == L("zho")) {
      if (!given && !newRegion) effectiveRegion = L("CHN");
      uint32 own = script;
      // The language is chosen before a Hant script moves the region to TWN, so "zho-HKG-Hant"
      // ends as yue, TWN, Hant. A bare "zho" ends as cmn, CHN, Hans.
      lang = effectiveRegion == L("HKG") ? L("yue") : L("cmn");
      if (own == L("Hant")) {
        effectiveRegion = L("TWN");
        newScript = own;
      } else if (!own) {
        // Without a script, a variant decides: "zho-1" gets Latn and keeps 256.
        if (variant == 0) {
          newScript = (effectiveRegion == L("TWN") || effectiveRegion == L("HKG")) ? L("Hant") : L("Hans");
        } else {
          newScript = L("Latn");
        }
      } else {
        newScript = own;
        if (own == L("Latn")) variant = 512;
      }
    }
  }
  language = lang;
  region = effectiveRegion;
  // A script with the top bit set is taken as a negated code and survives. Any other script is
  // replaced by newScript, so "srp-Latn" under enDefaults comes out as Cyrl; only the zho branch
  // looks at the script given.
  if (int32(script) < 0) {
    script = 0u - script;  // negated, in unsigned arithmetic (the lowest value stays itself)
  } else {
    script = newScript;
  }
  // This comes last because the steps above have just set both fields.
  if (v == enAliasesNoScript) {
    script = 0;
    variant = 0;
  }
}

// Looks at the script alone, so a code whose script was cleared by enAliasesNoScript counts as
// left-to-right whatever its language.
bool TLanguageCode::IsRightToLeft() const {
  return ScriptIn(script, {"Arab", "Hebr", "Thaa", "Syrc", "Nkoo"});
}

bool TLanguageCode::IsRelatedLanguage(uint32 a, uint32 b) {
  if (!a || !b) return false;
  if (a == b) return true;
  for (const DefaultScript& m : kMacrolanguages) {
    uint32 macro = L(m.script);
    // A macrolanguage counts as a member of its own row, so nor matches nob, and hrv matches srp
    // through hbs. An unknown code, 0, is related to nothing, not even to another 0.
    bool inA = a == macro || InList(m.languages, a);
    bool inB = b == macro || InList(m.languages, b);
    if (inA && inB) return true;
  }
  return false;
}

// Symmetric but not transitive: Jpan goes with both Hira and Hani, yet Hira and Hani don't go
// together.
bool TLanguageCode::AreScriptsCompatible(uint32 s1, uint32 s2) {
  if (!s1 || !s2) return false;
  if (s1 == s2) return true;
  auto both = [&](std::initializer_list<const char*> set) { return ScriptIn(s1, set) && ScriptIn(s2, set); };
  if (both({"Hani", "Hans", "Hant"}) || both({"Hira", "Kana", "Hrkt"})) return true;
  auto pair = [&](const char* one, std::initializer_list<const char*> others) {
    return (s1 == L(one) && ScriptIn(s2, others)) || (s2 == L(one) && ScriptIn(s1, others));
  };
  return pair("Jpan", {"Hani", "Hans", "Hant", "Hira", "Kana", "Hrkt"}) || pair("Kore", {"Hang", "Hani", "Hans", "Hant"});
}

// Adds up to 7 for the language, 2 for the region, 2 for the script and 1 for the variant.
// deu-DEU-Latn against deu-AUT-Latn with equal variants gives 7 + 0 + 2 + 1 = 10. Unrelated
// languages give 0 whatever else agrees.
int32 TLanguageCode::MatchScore(const TLanguageCode& a, const TLanguageCode& b) {
  if (a.language == L("qaa") && b.language == L("qaa")) return 12;
  int32 score;
  if (a.language == b.language) {
    score = 7;
  } else if (IsRelatedLanguage(a.language, b.language)) {
    // Related languages in one known region count as the same language, so nob-NOR and nno-NOR can
    // reach the full 12.
    score = (a.region && a.region == b.region) ? 7 : 6;
  } else {
    return 0;
  }
  if (a.region == b.region) {
    score += 2;
  } else if ((a.region == L("ZZZ") && b.region) || (b.region == L("ZZZ") && a.region)) {
    score += 1;
  } else if (InGroup(b.region, a.region) || InGroup(a.region, b.region)) {
    score += 1;
  } else if (a.language == L("eng") && b.language == L("eng") && b.region == L("USA")) {
    // This depends on the order: for a = eng-GBR a candidate eng-USA gets the point, but for a =
    // eng-USA a candidate eng-GBR doesn't.
    score += 1;
  }
  if (a.script == b.script) {
    score += 2;
  } else if (AreScriptsCompatible(a.script, b.script)) {
    score += 1;
  }
  if (a.variant == b.variant) score += 1;
  return score;
}

int32 TLanguageCode::GetMatchScore(const TLanguageCode& a, const TLanguageCode& b) {
  // The empty code has language 0, so no candidate with a real language counts as the main one.
  return GetMatchScore(a, b, TLanguageCode());
}

// Each rule sets a lower bound and never lowers s. The first one that fits ends the search, so
// their order is the ranking. For a = rus-RUS-Cyrl, eng-USA-Latn gets 5, eng-GBR-Latn gets 4,
// ukr-UKR-Cyrl gets 3, or 4 if ukr is the main language, and fra-FRA-Latn gets 1 or 2.
int32 TLanguageCode::GetMatchScore(const TLanguageCode& a, const TLanguageCode& b, const TLanguageCode& main) {
  int32 s = MatchScore(a, b);
  const bool mainLanguage = b.language == main.language;
  auto atLeast = [&s](int32 floor) { return s > floor ? s : floor; };
  const uint32 latn = L("Latn"), eng = L("eng");
  // No fall-back applies to this code: it keeps its plain score.
  if (a.language == L("qaa")) return s;
  if (b.language == eng && b.region == L("USA") && (a.script == latn || a.script != b.script)) return atLeast(5);
  if (a.script == latn && b.language == eng) return atLeast(4);
  if (a.script == b.script) return atLeast(mainLanguage ? 4 : 3);
  if (b.language == eng) return atLeast(4);
  if (AreScriptsCompatible(a.script, b.script)) return atLeast(2);
  if (a.script == latn && a.language != b.language && b.variant == 512) return atLeast(2);
  if (b.script == latn) return atLeast(mainLanguage ? 2 : 1);
  return s;
}

// The masks drop any bytes above the code's own letters, which would otherwise prevent a match.
uint32 TQ7IsoLanguage2To3(uint32 code2) { return Convert(kIsoLanguages, code2 & 0xFFFF, true); }
uint32 TQ7IsoLanguage3To2(uint32 code3) { return Convert(kIsoLanguages, code3 & 0xFFFFFF, false); }
uint32 TQ7IsoCountry2To3(uint32 code2) { return Convert(kIsoCountries, code2 & 0xFFFF, true); }
uint32 TQ7IsoCountry3To2(uint32 code3) { return Convert(kIsoCountries, code3 & 0xFFFFFF, false); }

// Null for a negative index and for 255, which the lookups below turn into "" or "None".
const TCountryTableEntry* CountryRow(int32 index) {
  return (index >= 0 && index < kCountryRows) ? &kCountries[index] : nullptr;
}

int32 CountryIndexFromIso3(const char* iso3) {
  if (!iso3 || std::strlen(iso3) < 3) return -1;
  // Starts at 1, so row 0 is never found by its code. The table's letters are compared as they
  // stand, and must be upper-case to match.
  for (int32 i = 1; i < kCountryRows; ++i) {
    const char* k = kCountries[i].iso3;
    if (Upper(iso3[0]) == k[0] && Upper(iso3[1]) == k[1] && Upper(iso3[2]) == k[2]) return i;
  }
  return -1;
}

const char* CountryIso3FromIndex(int32 index) {
  const TCountryTableEntry* row = CountryRow(index);
  return row ? row->iso3 : "";
}

const char* CountryNameFromIndex(int32 index) {
  const TCountryTableEntry* row = CountryRow(index);
  return row ? row->name : "None";
}

namespace {
// A borrowed pointer, used without a lock. The source has to be reset to null before it is
// destroyed, or the next name lookup would call a dead object.
TQ7CountryNameSource* g_countryNames = nullptr;
}  // namespace

void TQ7SetCountryNameSource(TQ7CountryNameSource* source) { g_countryNames = source; }
TQ7CountryNameSource* TQ7GetCountryNameSource() { return g_countryNames; }

void CountryLocalizedNameFromIndex(int32 index, tq7PWString& out) {
  const TCountryTableEntry* row = CountryRow(index);
  if (!row) {
    out.AssignUTF8("None");
    return;
  }
  // Rows 0 and 249 use the table's name without asking the source. For other rows a null text
  // falls through to that name too.
  if (index != 0 && index != 249 && g_countryNames) {
    if (const wchar* text = g_countryNames->GetCountryName(row->nameStringId)) {
      out.Assign(text);
      return;
    }
  }
  out.AssignUTF8(row->name);
}
