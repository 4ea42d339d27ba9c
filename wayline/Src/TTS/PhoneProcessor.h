// Converts IPA symbol strings into the phonetic alphabet a speech player
// takes (X-SAMPA or LH+), by longest match over the language's table and
// the supplementary table shared by all languages.
#pragma once
#include <deque>
#include <memory>

#include "TTS/ResourceFile.h"
#include "TTS/StringProcessor.h"

class CTTSPhoneProcessor : public ITTSStringProcessor {
 public:
  CTTSPhoneProcessor();
  bool Initialize(TQ7::TTS::TFormat format);
  bool SetLanguage(const tq7Api::IISOCode& language, const tq7Api::IISOCode& country) override;
  tq7ApiImpl::CLanguageImpl& GetLanguage() override { return language; }
  // Appends the converted text to out; symbols with no record are dropped.
  bool Process(const tq7PWString& in, tq7PWString& out) override;
  bool Lookup(const wchar* text, uint32 length, tq7PAString& value);

 private:
  TQ7::TTS::TFormat format = TQ7::TTS::TFormat(0);
  std::deque<tq7PWString> fileNames;
  tq7ApiImpl::CLanguageImpl language;
  std::shared_ptr<CPSTFileParser> m_Parser;
  std::shared_ptr<CPSTFile::TPSTTranslationTable> m_Table;
  std::shared_ptr<CPSTFile::TPSTTranslationTable> m_SupTable;
};
