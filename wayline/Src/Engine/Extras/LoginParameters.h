// The device and product facts the account login sends, taken from the
// engine's common settings (the shop's address from the services list, the
// product texts and numbers) and the user-interface language.
#pragma once
#include "Engine/Extras/LoginService.h"
#include "Platform/DString.h"
#include "Platform/TQ7MemMgr.h"

class CCommonSettingsImpl;
class CStringResourceManager;

class CLoginParameters : public tq7Alloc, public login::ILoginParameters {
 public:
  // uiStrings: the string resources whose loaded language the requests
  // name; null leaves the language codes empty.
  CLoginParameters(CCommonSettingsImpl& settings, const CStringResourceManager* uiStrings);

  // Read again on every call: the secure address of the shop service (empty
  // while the services list names none) and the language codes
  // ("lng[-REG][-Scrp]").
  const char* GetShopUrl() override;
  const char* GetLanguageCodes() override;
  // Filled on the first call that finds them empty; a source giving an
  // empty text is asked again on the next call.
  const char* GetApplicationId() override;
  const char* GetProductName() override;
  const char* GetProductVersion() override;
  const char* GetEngineVersion() override;
  const char* GetSystemIdentifier() override;
  const char* GetHostText1() override;
  const char* GetHostText2() override;
  const char* GetPlatformName() override;
  void Release() override { delete this; }

 private:
  CCommonSettingsImpl& m_settings;
  const CStringResourceManager* m_pUiStrings;
  tq7PAString m_shopUrl, m_languageCodes, m_applicationId, m_productName, m_productVersion, m_engineVersion,
      m_systemIdentifier, m_hostText1, m_hostText2, m_platformName;
};
