// Text normalisers of the speech front end: punctuation, Roman numerals,
// word and name abbreviations, leading zeros. Speech pieces are a kind
// letter (S text, R road number), "[language-REGION]" and the text.
#pragma once
#include <memory>
#include <vector>

#include "Platform/DString.h"
#include "Platform/TQ7MemMgr.h"
#include "TTS/ResourceFile.h"
#include "Engine/ApiImpl/Values/ISOCode.h"

class ITTSStringProcessor : public tq7Alloc {
 public:
  virtual ~ITTSStringProcessor() {}
  virtual bool SetLanguage(const tq7Api::IISOCode& language, const tq7Api::IISOCode& country) = 0;
  virtual tq7ApiImpl::CLanguageImpl& GetLanguage() = 0;
  virtual bool Process(const tq7PWString& in, tq7PWString& out) = 0;
};

// A language row of the support tables ("ZZZ" stands for any country).
struct TTTSLanguageRow {
  const char* language;
  const char* country;
  uint32 alphabets;  // bit value 2 X-SAMPA, 4 LH+ (phonetic table only)
};

typedef std::vector<tq7PWString> TTTSWords;

class CTTSStringProcessor : public ITTSStringProcessor {
 public:
  CTTSStringProcessor() {}
  bool Initialize(int32 mode);
  bool SetLanguage(const tq7Api::IISOCode& language, const tq7Api::IISOCode& country) override;
  tq7ApiImpl::CLanguageImpl& GetLanguage() override { return language; }
  bool Process(const tq7PWString& in, tq7PWString& out) override;

  static void CleanPunctuation(tq7PWString& s);
  static bool DeRomanize(tq7PWString& s);
  bool NormalizeName(tq7PWString& name, const tq7Api::IISOCode& country);
  static void StripLeadingZeros(const tq7PWString& in, tq7PWString& out);
  static uint32 WordsDistance(const TTTSWords& a, const TTTSWords& b);
  static TTTSWords SplitWords(const tq7PWString& s);

  static bool IsTextLanguageSupported(const tq7Api::IISOCode& language, const tq7Api::IISOCode& country);
  static bool IsPhoneticLanguageSupported(const tq7Api::IISOCode& language, const tq7Api::IISOCode& country,
                                          uint32 alphabetMask);
  static bool IsNameCountrySupported(const tq7Api::IISOCode& country);

  static const TTTSLanguageRow* TextLanguages(uint32& count);
  static const TTTSLanguageRow* PhoneticLanguages(uint32& count);
  static const char* const* NameCountries(uint32& count);

  // The entry of a header whose language code best fits (language,
  // country): same language and region, else the "ZZZ" region. False when
  // none; `chosen` gets the code text.
  static bool FindResource(const wchar* name, const char* message, tq7PWString& found);
  static bool ChooseEntry(const CGenericResourceFile::CGenericResourceFileHeader& header,
                          const tq7Api::IISOCode& language, const tq7Api::IISOCode& country, char chosen[20]);

 protected:
  // Steps shared with the language subclasses. 0: go on with `tag`, `text`
  // and `road`; 1: done, true (out unchanged); -1: false.
  int32 Prepare(const tq7PWString& in, tq7PWString& out, tq7PWString& tag, tq7PWString& text, bool& road);
  // Looks the word up in the abbreviation table (when the piece kind and
  // mode allow) and appends its expansion or the word, then a space.
  void AppendWord(const tq7PWString& word, bool first, bool road, tq7PWString& result);
  // Reads words[i] (and maybe the words after it) into result; the number
  // of words used.
  virtual size_t ReadWord(const TTTSWords& words, size_t i, bool road, tq7PWString& result);

  std::shared_ptr<CASTFileParser> m_Parser;
  std::shared_ptr<CASTFile::TASTTranslationTable> m_AbbrTable;
  std::shared_ptr<CASTFile::TASTTranslationTable> m_NameAbbrTable;
  int32 mode = 0;
  tq7ApiImpl::CLanguageImpl language;
  tq7ApiImpl::CISOCodeImpl nameCountry;
};
