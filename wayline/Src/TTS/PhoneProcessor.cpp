/*
 * Turns a phonetic symbol string into another alphabet by looking up pieces of it in tables read
 * from a file. Initialize picks the file for the wanted format and opens its parser; SetLanguage
 * then loads the language's table and the supplementary one. Process walks the input and asks
 * Lookup for shorter and shorter pieces at each position. The calls must come in that order, since
 * each one works on what the one before it set up.
 */
#include "TTS/PhoneProcessor.h"

#include "Platform/Files/FileUtils.h"
#include "Platform/Logger.h"
#include "Platform/StrOps.h"
#include "Platform/System.h"

namespace {
bool FindRecord(const CPSTFile::TPSTTranslationTable* table, const wchar* text, uint32 length,
                tq7PAString& value) {
  if (!table) return false;
  for (const auto& r : table->records) {
    // The length is compared first because text points into a longer string and has no end of its
    // own. Of duplicate keys the first record wins.
    if (r.key.GetLength() == length && TQ7StrNCmp(r.key.GetString(), text, length) == 0) {
      value = r.value;
      return true;
    }
  }
  return false;
}
}  // namespace

CTTSPhoneProcessor::CTTSPhoneProcessor() {
  // Initialize picks by index, LH+ at 0 and X-SAMPA at 1, so this order must stay.
  fileNames.push_back(tq7PWString(u"Ipa_Lhp.pst"));
  fileNames.push_back(tq7PWString(u"Ipa_XSampa.pst"));
}

bool CTTSPhoneProcessor::Initialize(TQ7::TTS::TFormat f) {
  const wchar* name;
  if (f == TQ7::TTS::FORMAT_XSAMPA) {
    name = fileNames[1].GetString();
  } else if (f == TQ7::TTS::FORMAT_LHP) {
    name = fileNames[0].GetString();
  } else {
    return false;
  }
  tq7PWString found;
  if (!CTTSStringProcessor::FindResource(name, "Init pst failed! Could not find: ", found)) return false;
  m_Parser = std::make_shared<CPSTFileParser>(found.GetString());
  if (!m_Parser->Open(f)) return false;
  m_Table = std::make_shared<CPSTFile::TPSTTranslationTable>();
  m_SupTable = std::make_shared<CPSTFile::TPSTTranslationTable>();
  format = f;
  return true;
}

bool CTTSPhoneProcessor::SetLanguage(const tq7Api::IISOCode& lang, const tq7Api::IISOCode& country) {
  if (!lang.IsOfType(1) || (country.GetCode() && !country.IsOfType(1))) return false;
  if (!m_Parser || !m_Table || !m_SupTable || !m_Parser->GetFile() || !m_Parser->GetFile()->GetHeader()) {
    return false;
  }
  char chosen[20] = {};
  if (!CTTSStringProcessor::ChooseEntry(*m_Parser->GetFile()->GetHeader(), lang, country, chosen)) return false;
  if (!m_Parser->GetTable(chosen, m_Table)) return false;
  if (!m_Parser->GetTable("SUP_DIA", m_SupTable)) return false;
  language.SetLanguageCode(lang);
  language.SetRegionCode(country);
  return true;
}

bool CTTSPhoneProcessor::Lookup(const wchar* text, uint32 length, tq7PAString& value) {
  TQ7_ASSERT_TEXT(m_Table && m_Table->GetRecordsCount() != 0, "m_Table->GetRecordsCount() != 0");
  return FindRecord(m_Table.get(), text, length, value) || FindRecord(m_SupTable.get(), text, length, value);
}

bool CTTSPhoneProcessor::Process(const tq7PWString& in, tq7PWString& out) {
  if (!m_Table) return false;
  const uint32 n = in.GetLength();
  uint32 longest = 0;
  for (const auto& r : m_Table->records) longest = std::max(longest, std::min(r.key.GetLength(), 255u));
  for (uint32 p = 0; p < n;) {
    uint32 step = 1;
    // The longest key is tried first: with keys "a" and "ab", input "ab" matches at k = 2 and
    // never reaches the record for "a". Without a match step stays 1 and one character is skipped.
    for (uint32 k = longest; k >= 1; --k) {
      if (p + k > n) continue;
      tq7PAString value;
      if (Lookup(in.GetString() + p, k, value)) {
        out.AppendUTF8(value.GetString());
        step = k;
        break;
      }
    }
    p += step;
  }
  return true;
}
