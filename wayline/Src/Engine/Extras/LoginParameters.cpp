/*
 * Turns settings, version data and the interface language into the texts that the login requests
 * send. Each getter returns a pointer into its own member string, so a result lasts only until
 * that member changes. The shop address and language codes are rebuilt on every call because their
 * sources may change, while the other texts are kept once they are not empty.
 */
#include "Engine/Extras/LoginParameters.h"

#include "Engine/ApiImpl/CommonSettings.h"
#include "Engine/StringRes/StringResourceManager.h"
#include "Platform/LanguageCode.h"
#include "Platform/System.h"
#include "Platform/TQ7Platform.h"

namespace {

void AssignUtf8(tq7PAString& out, const tq7Api::IString& s) {
  tq7PWString wide(s.GetBuffer(), uint32(s.GetLength()));
  out.AssignW(wide.GetString());
}

// The letters of a packed code ("eng"); empty for 0.
void AppendLetters(tq7PAString& out, uint32 code, bool dash) {
  char letters[5];
  // The first letter sits in the lowest byte: 0x676E65 gives 'e', 'n', 'g' and a zero that ends
  // the text. The fifth array element ends codes that use all four bytes.
  for (int i = 0; i < 4; ++i) letters[i] = char((code >> (8 * i)) & 0xFF);
  letters[4] = 0;
  // Returns before the dash is added, so a language with a script but no region reads "eng-Latn",
  // without a doubled dash.
  if (!letters[0]) return;
  if (dash) out.Append("-");
  out.Append(letters);
}

}  // namespace

CLoginParameters::CLoginParameters(CCommonSettingsImpl& settings, const CStringResourceManager* uiStrings)
    : m_settings(settings), m_pUiStrings(uiStrings) {}

const char* CLoginParameters::GetShopUrl() {
  // A failed lookup empties the text, so an earlier address is not used again. CLoginService then
  // refuses to start with -24.
  if (!m_settings.GetServiceAddress(4, -1, m_shopUrl)) m_shopUrl.Assign(nullptr);
  return m_shopUrl.GetString();
}

const char* CLoginParameters::GetLanguageCodes() {
  // AppendLetters only appends, so the previous call's codes must go first.
  m_languageCodes.Assign(nullptr);
  if (m_pUiStrings) {
    const TLanguageCode& code = m_pUiStrings->GetLanguage().code;
    AppendLetters(m_languageCodes, code.language, false);
    AppendLetters(m_languageCodes, code.region, true);
    AppendLetters(m_languageCodes, code.script, true);
  }
  return m_languageCodes.GetString();
}

const char* CLoginParameters::GetApplicationId() {
  // AsyncLogin parses this text back into a number for its request field.
  if (m_applicationId.IsEmpty()) m_applicationId.Format("%d", int(m_settings.GetHostValue()));
  return m_applicationId.GetString();
}

const char* CLoginParameters::GetProductName() {
  if (m_productName.IsEmpty()) AssignUtf8(m_productName, m_settings.GetProductName());
  return m_productName.GetString();
}

const char* CLoginParameters::GetProductVersion() {
  if (m_productVersion.IsEmpty()) {
    int32 major = 0, minor = 0, build = 0;
    m_settings.GetVersion(major, minor, build);
    m_productVersion.Format("%d.%d.%d", int(major), int(minor), int(build));
  }
  return m_productVersion.GetString();
}

const char* CLoginParameters::GetEngineVersion() {
  if (m_engineVersion.IsEmpty()) {
    TVersionInfo version;
    m_engineVersion.Format("%d.%d.%s", int(version.GetMajor()), int(version.GetMinor()), version.GetBuildTag());
  }
  return m_engineVersion.GetString();
}

const char* CLoginParameters::GetSystemIdentifier() {
  if (m_systemIdentifier.IsEmpty()) m_systemIdentifier.Assign(tq7PSystem::GetFixedIdentifier());
  return m_systemIdentifier.GetString();
}

const char* CLoginParameters::GetHostText1() {
  if (m_hostText1.IsEmpty()) AssignUtf8(m_hostText1, m_settings.GetHostText1());
  return m_hostText1.GetString();
}

const char* CLoginParameters::GetHostText2() {
  if (m_hostText2.IsEmpty()) AssignUtf8(m_hostText2, m_settings.GetHostText2());
  return m_hostText2.GetString();
}

const char* CLoginParameters::GetPlatformName() {
  if (m_platformName.IsEmpty()) m_platformName.Assign("Android");
  return m_platformName.GetString();
}
