// String resources: every text the engine shows or speaks comes from a
// language file (".langz") in the language folder. The manager finds the
// file that best matches a wanted language, checks that it was made for this
// engine's string set, loads its table and answers look-ups by string id. It
// also lists the installed languages and names languages and countries in
// the current language.
#pragma once
#include <deque>
#include <vector>

#include "Engine/StringRes/LanguageFile.h"
#include "Platform/DString.h"
#include "Platform/LanguageCode.h"
#include "Platform/TQ7Types.h"
#include "Platform/Periphery/ApiString.h"

class IResStreamLoader;

namespace tq7Api {
class ILanguage;

// The localisation interface the user-interface models use.
class ILocalizationManager {
 public:
  virtual ~ILocalizationManager() {}
  // Stores the user-interface strings required of later file choices; true
  // when the loaded file already has exactly these.
  virtual bool SetExpectedUIStrings(uint32 count, uint32 check) = 0;
  // Ids up to 1,000,000 name user-interface strings, ids from 1,000,001
  // engine strings.
  virtual const wchar* GetLocalizedString(uint32 id) const = 0;
  // The name of a language in the current language ("Unknown" when none).
  virtual const IString& GetLanguageName(const ILanguage& language) = 0;
  // The installed language's own name when one matches well, else the above.
  virtual const IString& GetLanguageDisplayName(const ILanguage& language) = 0;
};
}  // namespace tq7Api

// Told after every load of a language table.
class IStringResourceListener {
 public:
  virtual ~IStringResourceListener() {}
  virtual void OnStringsLoaded() = 0;
};

class CStringResourceManager : public tq7Api::ILocalizationManager {
 public:
  struct TLanguage {
    TLanguageCode code;
    tq7PWString name;  // the display name stored in the file
    tq7PWString path;  // the file's full path
  };

  // The installed languages as code texts ("deu-DEU").
  class IsoLangStringList {
   public:
    explicit IsoLangStringList(const CStringResourceManager& owner) : m_owner(owner) {}
    virtual ~IsoLangStringList() {}
    virtual int32 GetCount() const;
    // Empty for an index outside the list.
    virtual const tq7Api::IString& GetAt(int32 index);

   private:
    const CStringResourceManager& m_owner;
    tq7ApiImpl::TStringImpl m_result;
  };

  // filter 0 takes every file, 1 only left-to-right languages, 2 only
  // right-to-left ones.
  explicit CStringResourceManager(int32 filter);
  ~CStringResourceManager() override;
  CStringResourceManager(const CStringResourceManager&) = delete;
  CStringResourceManager& operator=(const CStringResourceManager&) = delete;

  bool SetExpectedUIStrings(uint32 count, uint32 check) override;
  const wchar* GetLocalizedString(uint32 id) const override;
  const tq7Api::IString& GetLanguageName(const tq7Api::ILanguage& language) override;
  const tq7Api::IString& GetLanguageDisplayName(const tq7Api::ILanguage& language) override;

  // Copies the folder (at most 257 units, else false), loads English or the
  // best file there and lists the installed languages; true when at least
  // one is installed.
  bool SetLanguageFolder(const wchar* folder);
  // Loads the file that best matches code; false when no table could be
  // loaded (look-ups then give "ERROR").
  bool SelectLanguage(const TLanguageCode& code);
  void RefreshAvailableLanguages();

  int32 GetAvailableCount() const { return int32(m_available.size()); }
  bool GetAvailableLanguage(TLanguageCode& code, int32 index) const;
  tq7Api::IString* GetAvailableLanguageName(int32 index);
  const std::deque<TLanguage>& GetAvailableLanguages() const { return m_available; }
  const TLanguage& GetLanguage() const { return m_language; }
  IsoLangStringList& GetIsoLanguages() { return m_isoList; }
  const wchar* GetFolder() const { return m_folder; }
  const tq7PWString& GetLastChosenPath() const { return m_lastChosen; }
  bool IsLoaded() const { return m_table.HasTable(); }

  // A raw table entry, without the id translation; "ERROR" without a table,
  // "" for an entry outside it.
  const wchar* GetString(uint32 entry) const { return m_table.GetString(entry); }
  // The name of a country (ISO 3166 alpha-3, first letter in the low byte)
  // in the current language; null for an unknown code.
  const wchar* GetCountryName(int32 alpha3) const;

  // Chooses the best file for wanted (returned open, positioned after the
  // display name; wanted takes its code, name and path) or, with wanted
  // null, lists the installed languages (returns null).
  IResStreamLoader* FindFile(TLanguage* wanted);
  // Checks the fixed header; the version (major * 256 + minor) or 0.
  static int32 VerifyFile(IResStreamLoader& file, int32 expectedUiCount, uint32 expectedUiCheck, int32* uiCount,
                          uint32* uiCheck);
  // Reads and unpacks the table, then closes and deletes the file and tells
  // the listeners. True when a table was loaded.
  bool LoadLanguageData(IResStreamLoader*& file);

  void AddListener(IStringResourceListener* listener);
  void RemoveListener(IStringResourceListener* listener);

  enum { kFolderUnits = 258 };

 private:
  // Reads the language code and display name that follow the fixed header;
  // false for a name length outside 1..255, a missing terminator or a cut
  // file.
  static bool ReadLanguage(IResStreamLoader& file, TLanguageCode& code, tq7PWString& name);
  void CollectExcluded(std::vector<tq7PWString>& out) const;
  bool IndexValid(int32 index) const;

  TLanguage m_language;
  tq7ApiImpl::TStringImpl m_nameResult;
  int32 m_filter;
  CLanguageFile m_table;
  uint32 m_expectedUiCount = 0;
  uint32 m_foundUiCount = 0;
  uint32 m_expectedUiCheck = 0;
  uint32 m_foundUiCheck = 0;
  IsoLangStringList m_isoList;
  wchar m_folder[kFolderUnits] = {};
  std::deque<TLanguage> m_available;
  tq7ApiImpl::TStringImpl m_indexedName;
  std::vector<IStringResourceListener*> m_listeners;
  tq7PWString m_lastChosen;
};
