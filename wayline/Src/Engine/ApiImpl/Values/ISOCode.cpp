/*
 * Holds ISO codes as up to four characters packed into a uint32, and builds languages, voices and
 * code conversions on top of them. Changing a code rebuilds its narrow and wide texts, so the
 * three stay in step. A language takes its codes from a TLanguageCode first and only then asks the
 * string resources for a display name, because that lookup is given the language itself. The
 * conversions between two and three letters work on the packed values and use 0 for no result.
 */
#include "Engine/ApiImpl/Values/ISOCode.h"

#include <cstring>

#include "Engine/Managers/SceneMgr.h"
#include "Engine/StringRes/StringResourceManager.h"
#include "Platform/Startup/StaticData.h"

namespace tq7ApiImpl {

namespace {

bool IsAsciiLetter(uint8 c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The packed code's bytes as a zero-terminated text.
const char* LettersOf(uint32 code, char text[5]) {
  // The first character sits in the lowest byte: 0x6E65 gives 'e' (0x65), then 'n' (0x6E), then
  // zeros, so the text reads "en".
  for (int i = 0; i < 4; ++i) text[i] = char((code >> (8 * i)) & 0xFF);
  text[4] = 0;
  return text;
}

}  // namespace

// ---------------------------------------------------------------------------
// ISO codes

CISOCodeImpl::CISOCodeImpl(const char* text) {
  // A null or overlong text leaves the code at 0. Rebuild still has to run, since it fills both
  // texts.
  if (text && std::strlen(text) <= 4) m_code = TLanguageCode::Letters(text);
  Rebuild();
}

// Must follow every change of m_code, or the getters would return the old text. The length stops
// at the first zero byte, so a two-letter code gives a two-character string.
void CISOCodeImpl::Rebuild() {
  LettersOf(m_code, m_narrow);
  m_text.AssignUtf8(m_narrow, int32(std::strlen(m_narrow)));
}

int CISOCodeImpl::Set(const tq7Api::IString& text) {
  // Clearing first means a refused text leaves an empty code and not the previous one.
  SetCode(0);
  const int32 n = text.GetLength();
  if (n < 2 || n > 4) return -15;
  const char16_t* units = text.GetBuffer();
  uint32 code = 0;
  // Packs the low byte of each unit, first character lowest: "eng" becomes 0x676E65.
  for (int32 i = 0; i < n; ++i) code |= uint32(units[i] & 0xFF) << (8 * i);
  return SetCode(code);
}

int CISOCodeImpl::Set(const char* text, int length) {
  SetCode(0);
  if (length < 2 || length > 4 || !text) return -15;
  uint32 code = 0;
  for (int i = 0; i < length; ++i) {
    // A zero byte within the given length is refused, so the length must match the real number of
    // characters.
    if (!text[i]) return -15;
    // The uint8 step keeps a negative char from being sign-extended over the higher bytes.
    code |= uint32(uint8(text[i])) << (8 * i);
  }
  return SetCode(code);
}

bool CISOCodeImpl::IsOfType(int type) const {
  int letters = 0;
  for (int i = 0; i < 4; ++i) letters += IsAsciiLetter(uint8(m_code >> (8 * i))) ? 1 : 0;
  // Type 0 means two letters, 1 three and 2 four. The lower bound stops a single letter from
  // matching type -1. Bytes that are not letters are not counted.
  return letters >= 2 && letters - 2 == type;
}

// ---------------------------------------------------------------------------
// Languages

CLanguageImpl::CLanguageImpl(const TLanguageCode& code, const tq7Api::IString* name) {
  // A name that is given and not empty is used as it is, and the string resources are not asked.
  if (name && name->GetLength() > 0) {
    TakeCode(code);
    m_name.Assign(*name);
  } else {
    Set(code);
  }
}

CLanguageImpl::CLanguageImpl(const char* language, const char* region, const char* script)
    : m_script(script), m_region(region), m_language(language) {}

void CLanguageImpl::TakeCode(const TLanguageCode& code) {
  m_rightToLeft = code.IsRightToLeft();
  char text[5];
  // All calls share one buffer, so each result must be used up before the next call; Set packs it
  // at once.
  auto letters = [&text](uint32 v) { return LettersOf(v, text); };
  // Set refuses a zero byte inside the three characters, so a two-letter language or region ends
  // up empty here.
  m_language.Set(letters(code.language), 3);
  m_region.Set(letters(code.region), 3);
  m_script.Set(letters(code.script), 4);
  // Only 256 and 512 are kept, the two nonzero variants BuildCodeText can express; others become
  // 0.
  m_variant = code.variant == 256 || code.variant == 512 ? int32(code.variant) : 0;
}

void CLanguageImpl::Set(const TLanguageCode& code) {
  // The codes must be in place before the lookup below, which receives this object. The name is
  // emptied so that no old one remains when there is no string table.
  TakeCode(code);
  m_name.Assign(u"", 0);
  // The engine's user-interface strings (the scene's).
  CStringResourceManager* strings = CStaticData::Exists() ? CStaticData::GetStringTable() : nullptr;
  if (!strings) return;
  const tq7Api::IString& name = static_cast<tq7Api::ILocalizationManager*>(strings)->GetLanguageDisplayName(*this);
  m_name.Assign(name);
}

TLanguageCode CLanguageImpl::GetCode() const {
  TLanguageCode code;
  code.language = m_language.GetCode();
  code.region = m_region.GetCode();
  code.script = m_script.GetCode();
  code.variant = uint32(m_variant);
  return code;
}

void CLanguageImpl::Assign(const tq7Api::ILanguage& other) {
  if (&other == this) return;
  // The direction is copied as a flag, not derived from the codes. The code texts are not copied,
  // since both getters rebuild them on every call.
  m_rightToLeft = other.IsRightToLeft();
  m_language.SetCode(other.GetLanguageCode().GetCode());
  m_region.SetCode(other.GetRegionCode().GetCode());
  m_script.SetCode(other.GetScriptCode().GetCode());
  m_variant = other.GetVariant();
  m_name.Assign(other.GetName());
}

void CLanguageImpl::BuildCodeText() {
  // At most 4 + 1 + 4 + 1 + 4 + 1 + 1 characters.
  char* out = m_codeTextNarrow;
  // Starts the buffer afresh, so repeated calls do not pile up. Empty codes keep their dashes:
  // eng, USA, no script and variant 256 give "eng-USA--1".
  std::strcpy(out, m_language.GetStringA());
  std::strcat(out, "-");
  std::strcat(out, m_region.GetStringA());
  std::strcat(out, "-");
  std::strcat(out, m_script.GetStringA());
  std::strcat(out, "-");
  if (m_variant == 0) std::strcat(out, "0");
  if (m_variant == 256) std::strcat(out, "1");
  if (m_variant == 512) std::strcat(out, "2");
}

const tq7Api::IString& CLanguageImpl::GetCodeString() {
  BuildCodeText();
  // The returned string is a member that the next call overwrites.
  m_codeText.AssignUtf8(m_codeTextNarrow, int32(std::strlen(m_codeTextNarrow)));
  return m_codeText;
}

const char* CLanguageImpl::GetCodeStringA() {
  BuildCodeText();
  return m_codeTextNarrow;
}

// ---------------------------------------------------------------------------
// Voices

CVoiceImpl::CVoiceImpl(const TLanguageCode& code, const tq7Api::IString& name, const tq7Api::IString& path,
                       int32 type)
    : m_type(type) {
  char text[5];
  auto letters = [&text](uint32 v) { return LettersOf(v, text); };
  // Setting the two codes directly bypasses CLanguageImpl::Set, so no display name is looked up
  // and the script, variant and direction keep their defaults.
  m_language.Language().Set(letters(code.language), 3);
  m_language.Region().Set(letters(code.region), 3);
  m_name.Assign(name);
  m_path.Assign(path);
}

CVoiceImpl& CVoiceImpl::operator=(const CVoiceImpl& other) {
  if (&other == this) return *this;
  m_language.Assign(other.m_language);
  m_name.Assign(other.m_name);
  m_path.Assign(other.m_path);
  m_type = other.m_type;
  return *this;
}

// ---------------------------------------------------------------------------
// Conversions

namespace {

uint32 Code2Of(const tq7Api::IString& text) {
  // Exactly two characters are accepted; "de" gives 0x6564. The 0 for other lengths makes the
  // callers skip the table lookup.
  if (text.GetLength() != 2) return 0;
  const char16_t* u = text.GetBuffer();
  return uint32(u[0] & 0xFF) | uint32(u[1] & 0xFF) << 8;
}

}  // namespace

tq7Api::IISOCode* CreateIsoLanguage3(const tq7Api::IString& code2) {
  const uint32 code = Code2Of(code2);
  // An object is created even when there is no match, so a caller tells failure by code 0.
  return new CISOCodeImpl(code ? TQ7IsoLanguage2To3(code) : 0);
}

tq7Api::IISOCode* CreateIsoCountry3(const tq7Api::IString& code2) {
  const uint32 code = Code2Of(code2);
  return new CISOCodeImpl(code ? TQ7IsoCountry2To3(code) : 0);
}

void ConvertIsoLanguage3To2(const tq7Api::IISOCode& in, tq7Api::IISOCode& out) {
  // Type 1 is three letters. Any other input sets the output to 0, so no earlier code remains in
  // it.
  out.SetCode(in.IsOfType(1) ? TQ7IsoLanguage3To2(in.GetCode()) : 0);
}

void ConvertIsoCountry3To2(const tq7Api::IISOCode& in, tq7Api::IISOCode& out) {
  out.SetCode(in.IsOfType(1) ? TQ7IsoCountry3To2(in.GetCode()) : 0);
}

}  // namespace tq7ApiImpl
