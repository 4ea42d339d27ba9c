// The engine's ISO codes, languages and voices behind the public
// interfaces, and the code conversions the common UI uses.
#pragma once
#include <ISOCode.h>

#include "Platform/DString.h"
#include "Platform/LanguageCode.h"
#include "Platform/Periphery/ApiString.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Types.h"

namespace tq7ApiImpl {

class CISOCodeImpl : public tq7Api::IISOCode, public tq7Alloc {
 public:
  CISOCodeImpl() { Rebuild(); }
  explicit CISOCodeImpl(uint32 code) : m_code(code) { Rebuild(); }
  // The letters of a text of up to four characters (longer: empty).
  explicit CISOCodeImpl(const char* text);
  CISOCodeImpl(const CISOCodeImpl& other) : tq7Api::IISOCode(), tq7Alloc() { SetCode(other.m_code); }
  CISOCodeImpl& operator=(const CISOCodeImpl& other) {
    SetCode(other.m_code);
    return *this;
  }

  void Assign(const tq7Api::IISOCode& other) override { SetCode(other.GetCode()); }
  int Set(const tq7Api::IString& text) override;
  int Set(const char* text, int length) override;
  int SetCode(uint32 code) override {
    m_code = code;
    Rebuild();
    return 0;
  }
  const tq7Api::IString& GetString() const override { return m_text; }
  const char* GetStringA() const override { return m_narrow; }
  uint32 GetCode() const override { return m_code; }
  bool IsOfType(int type) const override;
  void Release() override { delete this; }

  bool IsSet() const { return m_code != 0; }
  bool operator==(const CISOCodeImpl& o) const { return m_code == o.m_code; }

 private:
  void Rebuild();

  uint32 m_code = 0;
  TStringImpl m_text;
  char m_narrow[5] = {};
};

class CLanguageImpl : public tq7Api::ILanguage, public tq7Alloc {
 public:
  CLanguageImpl() {}
  // From a language code; without a name the display name comes from the
  // engine's string resources (empty when they have none).
  explicit CLanguageImpl(const TLanguageCode& code, const tq7Api::IString* name = nullptr);
  // Language and region (and script) texts, variant 0, no name.
  CLanguageImpl(const char* language, const char* region, const char* script = "");
  CLanguageImpl(const CLanguageImpl& other) : tq7Api::ILanguage(), tq7Alloc() { Assign(other); }
  CLanguageImpl& operator=(const tq7Api::ILanguage& other) {
    Assign(other);
    return *this;
  }
  CLanguageImpl& operator=(const CLanguageImpl& other) {
    Assign(other);
    return *this;
  }

  void Assign(const tq7Api::ILanguage& other) override;
  void SetName(const tq7Api::IString& name) override { m_name.Assign(name); }
  const tq7Api::IString& GetName() const override { return m_name; }
  void SetLanguageCode(const tq7Api::IISOCode& code) override { m_language.Assign(code); }
  const tq7Api::IISOCode& GetLanguageCode() const override { return m_language; }
  void SetRegionCode(const tq7Api::IISOCode& code) override { m_region.Assign(code); }
  const tq7Api::IISOCode& GetRegionCode() const override { return m_region; }
  void SetScriptCode(const tq7Api::IISOCode& code) override { m_script.Assign(code); }
  const tq7Api::IISOCode& GetScriptCode() const override { return m_script; }
  void SetVariant(int variant) override { m_variant = variant; }
  int GetVariant() const override { return m_variant; }
  bool IsRightToLeft() const override { return m_rightToLeft; }
  const tq7Api::IString& GetCodeString() override;
  const char* GetCodeStringA() override;
  void Release() override { delete this; }

  // Takes the code and asks the string resources for the display name.
  void Set(const TLanguageCode& code);
  // The codes as a language code.
  TLanguageCode GetCode() const;
  CISOCodeImpl& Language() { return m_language; }
  CISOCodeImpl& Region() { return m_region; }

 private:
  void TakeCode(const TLanguageCode& code);
  void BuildCodeText();

  bool m_rightToLeft = false;
  CISOCodeImpl m_script, m_region, m_language;
  TStringImpl m_name;
  int32 m_variant = 0;
  TStringImpl m_codeText;
  char m_codeTextNarrow[17] = {};
};

class CVoiceImpl : public tq7Api::IVoice, public tq7Alloc {
 public:
  CVoiceImpl() {}
  // The code's language and region only.
  CVoiceImpl(const TLanguageCode& code, const tq7Api::IString& name, const tq7Api::IString& path, int32 type);
  CVoiceImpl(const CVoiceImpl& other) : tq7Api::IVoice(), tq7Alloc() { *this = other; }
  CVoiceImpl& operator=(const CVoiceImpl& other);

  const tq7Api::IString& GetName() const override { return m_name; }
  const tq7Api::ILanguage& GetLanguage() const override { return m_language; }
  void Release() override { delete this; }
  const tq7Api::IString& GetPath() const override { return m_path; }
  int GetType() const override { return m_type; }
  void SetName(const tq7Api::IString& name) { m_name.Assign(name); }

 private:
  CLanguageImpl m_language;
  TStringImpl m_name, m_path;
  int32 m_type = tq7Api::IVoice::eHuman;
};

// Two-letter to three-letter codes (a new code the caller releases; code 0
// unless the text has exactly two characters) and back (code 0 unless the
// input has three letters); unknown codes give 0.
tq7Api::IISOCode* CreateIsoLanguage3(const tq7Api::IString& code2);
tq7Api::IISOCode* CreateIsoCountry3(const tq7Api::IString& code2);
void ConvertIsoLanguage3To2(const tq7Api::IISOCode& in, tq7Api::IISOCode& out);
void ConvertIsoCountry3To2(const tq7Api::IISOCode& in, tq7Api::IISOCode& out);

}  // namespace tq7ApiImpl
