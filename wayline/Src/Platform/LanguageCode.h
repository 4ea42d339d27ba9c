// Language codes: an ISO 639-2 language, an ISO 3166 alpha-3 region, an
// ISO 15924 script and a variant. Each letter field is also read as a 32-bit
// little-endian integer (first letter in the low byte).
#pragma once
#include "Platform/TQ7Types.h"

class tq7PWString;

struct TLanguageCode {
  uint32 language = 0;  // 3 lower-case letters and a 0 byte
  uint32 region = 0;    // 3 upper-case letters and a 0 byte
  uint32 script = 0;    // 4 letters, the first upper-case
  uint32 variant = 0;   // 0, 256 or 512

  // 0 defaults only, 1 also private and legacy codes, 2 and 3 a small alias
  // set (3 also clears script and variant).
  enum ENormalizeVariant { enDefaults = 0, enLegacy = 1, enAliases = 2, enAliasesNoScript = 3 };

  TLanguageCode() {}
  // Parses "lng[-REG][-Scrp][-v]" and normalises; a text that does not
  // parse leaves the code all zero and logs "Broken iso".
  explicit TLanguageCode(const char* text, ENormalizeVariant v = enDefaults);

  // 1 when text parses; out may be null (validation only).
  static int32 Parse(const char* text, TLanguageCode* out);
  // "lng[-REG][-Scrp-v]"; out holds at least 20 bytes.
  void ToString(char* out) const;

  void Normalize(ENormalizeVariant v);
  bool IsRightToLeft() const;
  bool operator==(const TLanguageCode& o) const {
    return language == o.language && region == o.region && script == o.script && variant == o.variant;
  }

  static bool IsRelatedLanguage(uint32 a, uint32 b);
  static bool AreScriptsCompatible(uint32 s1, uint32 s2);
  // 0 to 12: how well b matches a.
  static int32 MatchScore(const TLanguageCode& a, const TLanguageCode& b);
  // The match score raised by the English and script fall-backs.
  static int32 GetMatchScore(const TLanguageCode& a, const TLanguageCode& b);
  // The same for a candidate b among the names of a text whose main name is
  // in language main: a candidate in main's language rises by one where the
  // script decides (the two-argument form scores against no main language).
  static int32 GetMatchScore(const TLanguageCode& a, const TLanguageCode& b, const TLanguageCode& main);

  // The letter integer of a code text ("deu" -> 'd' | 'e' << 8 | 'u' << 16).
  static constexpr uint32 Letters(const char* s) {
    uint32 v = 0;
    for (int i = 0; i < 4 && s[i]; ++i) v |= uint32(static_cast<unsigned char>(s[i])) << (8 * i);
    return v;
  }
};

// ISO 639-1 <-> ISO 639-2/T and ISO 3166-1 alpha-2 <-> alpha-3, as letter
// integers (2-letter codes in the low 16 bits); 0 for unknown codes.
uint32 TQ7IsoLanguage2To3(uint32 code2);
uint32 TQ7IsoLanguage3To2(uint32 code3);
uint32 TQ7IsoCountry2To3(uint32 code2);
uint32 TQ7IsoCountry3To2(uint32 code3);

// The built-in country table: rows 0 ("None") to 254 ("Worldwide"); index
// 255 stands for no country.
struct TCountryTableEntry {
  const char* name;
  const char* iso3;
  const char* iso2;
  const char* dialling;
  const char* language;
  const char* addressFormat;
  const char* nativeName;
  uint32 nameStringId;
  int32 centre[2];  // longitude, latitude in 1e-5 degree
  int32 box[4];     // min longitude, min latitude, max longitude, max latitude
};
enum { kCountryRows = 255, kNoCountry = 255 };
const TCountryTableEntry* CountryRow(int32 index);
// The first row whose alpha-3 equals the first 3 characters (ASCII case
// ignored), or -1.
int32 CountryIndexFromIso3(const char* iso3);
const char* CountryIso3FromIndex(int32 index);
const char* CountryNameFromIndex(int32 index);

// Where the localized country names come from: the string resources of the
// scene manager, which installs itself while it exists.
class TQ7CountryNameSource {
 public:
  virtual ~TQ7CountryNameSource() {}
  // The text of a string id; null when the string resources have none.
  virtual const wchar* GetCountryName(uint32 stringId) = 0;
};
void TQ7SetCountryNameSource(TQ7CountryNameSource* source);
TQ7CountryNameSource* TQ7GetCountryNameSource();
// The localized name of a row, else its English name; "None" for index 255.
void CountryLocalizedNameFromIndex(int32 index, tq7PWString& out);
