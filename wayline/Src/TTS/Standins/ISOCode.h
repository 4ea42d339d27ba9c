// Small value classes of ISO codes and languages used by the speech text
// processors until the public interface layer provides its own.
#pragma once
#include <cstring>

#include "Platform/LanguageCode.h"
#include "Platform/TQ7Types.h"

namespace tq7Api {
// A packed ISO code: letters in the low bytes, first letter lowest; 0 unset.
class IISOCode {
 public:
  virtual ~IISOCode() {}
  virtual uint32 GetCode() const = 0;
  bool IsSet() const { return GetCode() != 0; }
  // Three letters and nothing more.
  bool IsThreeLetter() const {
    uint32 c = GetCode();
    return (c & 0xFF) && ((c >> 8) & 0xFF) && ((c >> 16) & 0xFF) && !(c >> 24);
  }
  // The letters as text (at most 4 and a NUL).
  void ToText(char out[5]) const {
    uint32 c = GetCode();
    for (int i = 0; i < 4; ++i) out[i] = char((c >> (8 * i)) & 0xFF);
    out[4] = 0;
  }
};

// A language: its language, region and script codes and its variant.
class ILanguage {
 public:
  virtual ~ILanguage() {}
  virtual const IISOCode& GetLanguageCode() const = 0;
  virtual const IISOCode& GetRegionCode() const = 0;
  virtual const IISOCode& GetScriptCode() const = 0;
  virtual uint32 GetVariant() const = 0;
};
}  // namespace tq7Api

namespace tq7ApiImpl {
class CISOCodeImpl : public tq7Api::IISOCode {
 public:
  CISOCodeImpl() {}
  explicit CISOCodeImpl(uint32 code) : m_code(code) {}
  explicit CISOCodeImpl(const char* text) { Set(text); }
  uint32 GetCode() const override { return m_code; }
  void Set(uint32 code) { m_code = code; }
  void Set(const char* text) {
    m_code = 0;
    if (text && std::strlen(text) <= 4) m_code = TLanguageCode::Letters(text);
  }
  bool operator==(const CISOCodeImpl& o) const { return m_code == o.m_code; }

 private:
  uint32 m_code = 0;
};

class CLanguageImpl : public tq7Api::ILanguage {
 public:
  CISOCodeImpl language;
  CISOCodeImpl country;
  CISOCodeImpl script;
  uint32 variant = 0;
  CLanguageImpl() {}
  CLanguageImpl(const char* lang, const char* ctry, const char* scr = "", uint32 var = 0)
      : language(lang), country(ctry), script(scr), variant(var) {}
  const tq7Api::IISOCode& GetLanguageCode() const override { return language; }
  const tq7Api::IISOCode& GetRegionCode() const override { return country; }
  const tq7Api::IISOCode& GetScriptCode() const override { return script; }
  uint32 GetVariant() const override { return variant; }
  void Set(const tq7Api::IISOCode& lang, const tq7Api::IISOCode& ctry) {
    char a[5], b[5];
    lang.ToText(a);
    ctry.ToText(b);
    language.Set(a);
    country.Set(b);
  }
};
}  // namespace tq7ApiImpl
