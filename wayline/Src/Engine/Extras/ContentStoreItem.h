// One piece of content of the shop, or a folder of its catalogue: filled
// from a catalogue record and from the content file on the device (its
// header and info block), with typed parameters, catalogue prices and their
// validity, and the partial file's paused mark.
#pragma once
#include <ContentStoreApi.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Extras/ContentStoreReplies.h"
#include "Platform/DString.h"
#include "Platform/Files/ContentHeader.h"
#include "Platform/LanguageCode.h"
#include "Platform/Periphery/ApiString.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/ThreadSync.h"
#include "Platform/TQ7Types.h"

class CContentStoreItem : public tq7Alloc {
 public:
  // Flags of the content header.
  enum : int32 { kFlagPaused = 0x10000, kFlagComplete = 0x20000 };
  // Item status without a running download.
  enum EStatus { kStatusNone = 0, kStatusInstalled = 1, kStatusPartial = 2, kStatusPaused = 3 };
  struct TVersion {
    uint16 major = 0;
    uint16 minor = 0;
    // One signed number: the major in the low half, the minor in the high.
    int32 Word() const { return int32(uint32(major) | uint32(minor) << 16); }
  };

  class CValue : public tq7Api::IParameters::IValue {
   public:
    CValue() {}
    CValue(const wchar* text, int32 type) : m_text(text), m_type(type) {}
    int GetType() const override { return m_type; }
    // The text "true" (any case) or a non-zero integer value.
    int GetBool(bool* out) const override;
    int GetInt(int32_t* out) const override;
    int GetInt64(int64_t* out) const override;
    int GetDouble(double* out) const override;
    int GetString(tq7Api::IString* out) const override;
    const tq7ApiImpl::TStringImpl& Text() const { return m_text; }

   private:
    // -15 without out, -11 when the type is not wanted, else 0.
    int Check(const void* out, int32 wanted) const;
    tq7ApiImpl::TStringImpl m_text;
    int32 m_type = tq7Api::IParameters::IValue::eString;
  };

  class CParameters : public tq7Alloc, public tq7Api::IParameters {
   public:
    const tq7Api::IParameters::IValue* GetValue(const tq7Api::IString* key) override;
    int Count() const override { return int(m_values.size()); }
    int SetBool(const tq7Api::IString* key, bool value) override;
    int SetInt(const tq7Api::IString* key, int32_t value) override;
    int SetInt64(const tq7Api::IString* key, const int64_t* value) override;
    int SetDouble(const tq7Api::IString* key, const double* value) override;
    int SetString(const tq7Api::IString* key, const tq7Api::IString* value) override;
    int RemoveAt(int index) override;
    void Clear() override { m_values.clear(); }
    const tq7Api::IString* GetKeyAt(int index) override;
    const tq7Api::IParameters::IValue* GetValueAt(int index) override;
    void Release() override { delete this; }

    // The engine's setter from UTF-8 texts: the value typed from its text.
    void SetTyped(const char* key, const char* text);

   private:
    struct Entry {
      tq7ApiImpl::TStringImpl key;
      CValue value;
    };
    typedef std::map<std::u16string, Entry> TMap;
    int Set(const tq7Api::IString* key, const wchar* text, int32 type);
    // The entry at index, or end().
    TMap::iterator At(int index);
    TMap m_values;
    CValue m_lastLookedUp;
  };

  class CValidity : public tq7Api::IValidity {
   public:
    CValidity() {}
    // A period in seconds: whole years, else days, 0 none.
    explicit CValidity(uint32 seconds);
    int GetCount() const override { return m_count; }
    int GetUnit() const override { return m_unit; }
    void SetCount(int count) override { m_count = count; }
    void SetUnit(int unit) override { m_unit = unit; }

   private:
    int32 m_count = 0;
    int32 m_unit = 0;
  };

  class CPrice : public tq7Alloc, public tq7Api::IPrice {
   public:
    CPrice() {}
    // From a catalogue record's price.
    explicit CPrice(const ItemStruct::PriceStruct& record);
    const tq7Api::IString* GetText() const override { return &m_text; }
    double GetSecondValue() const override { return m_secondValue; }
    double GetValue() const override { return m_value; }
    const tq7Api::IValidity* GetValidity() const override { return &m_validity; }
    const tq7Api::IString* GetSecondText() const override { return &m_secondText; }
    int Assign(const tq7Api::IPrice* other) override;

   private:
    tq7ApiImpl::TStringImpl m_text;
    double m_value = 0;
    double m_secondValue = 0;
    tq7ApiImpl::TStringImpl m_secondText;
    CValidity m_validity;
  };

  CContentStoreItem();
  CContentStoreItem(const CContentStoreItem&) = delete;
  CContentStoreItem& operator=(const CContentStoreItem&) = delete;

  // The language whose names and descriptions of info blocks are preferred
  // (the scene's; English until set).
  void SetCurrentLanguage(const TLanguageCode& language);

  // Adopts the content file at path: 0; -11 no path or the file cannot be
  // opened; -1 no content header (magic or type missing). A complete file's
  // info block fills name, description, countries, language and
  // parameters; a pause asked for before marks the partial file's header.
  int32 UpdateItemFromFile(const wchar* path, bool flag = true);
  int32 Reread() { return UpdateItemFromFile(m_filePath.GetString(), true); }
  // 0 and the file's members cleared when the file is gone; else 1.
  int32 ForgetVanishedFile();
  // Fills the item from a catalogue record.
  void FillFromRecord(const ItemStruct& record);
  // The next re-read of a partial file writes the paused mark.
  void RequestPause();
  // Deletes the local file: 0; -8 a whole file that is read-only; -10 it
  // could not be deleted; -11 no local file.
  int32 Delete();

  int32 GetStatus();
  // The local size; 0 while it is no more than the header.
  int64 GetDownloadedSize();
  // Low word the identifier, high word the type.
  uint64 GetId();
  int32 GetType();
  bool IsFolder();
  bool IsInstalled();
  bool IsFilled();
  int64 GetExpectedSize();
  int64 GetLocalSize();
  int32 GetSortNumber();
  // kind 2 the catalogue's full size, others the update size.
  int64 GetSize(int32 kind);
  TVersion GetInstalledVersion();
  TVersion GetCatalogueVersion();
  tq7PWString GetName();
  tq7PWString GetDescription();
  tq7PWString GetFilePath();
  // The local file's name without folder and "_part".
  tq7PWString GetFileName();
  // "<title>_<id>.<extension>" of the catalogue's file name ("<id>.dat"
  // when that name is not a plain one).
  tq7PWString GetCatalogueFileName();
  // The catalogue file name with blanks as "-".
  tq7PWString GetDownloadFileName();
  tq7PAString GetCatalogueId();
  std::vector<std::string> GetCountries();
  TLanguageCode GetLanguage();
  CParameters& GetParameters() { return m_parameters; }
  // The browser's mark that a shop record lists the item.
  void SetListed(bool listed);
  bool IsListed();
  // Counters of kinds 0, 1 and 2 (other kinds are ignored).
  void ClearCounts();
  void AddCount(int32 amount, int32 kind);
  int32 GetCount(int32 kind);
  // The folder of a content kind below a storage root ("Data\\Maps\\").
  static const wchar* ContentFolderOfType(int32 type);
  // The content folder of a kind by data save policy: with one storage its
  // root; else 0 the phone, 1 the memory card, 2 the phone unless a
  // positive size fits only on the card, 3 the card unless it fits only on
  // the phone. Empty for another policy.
  static tq7PWString GetContentFolder(int32 type, int32 policy, int64 size);
  // 0 one storage (or the file on neither), 1 the phone, 2 the memory card.
  int32 GetStorage();
  // Null without that price.
  const CPrice* GetPrice(int32 which);
  tq7PCriticalSection& GetLock() { return m_lock; }

 private:
  void ClearFileMembers();
  // A name of the catalogue is used when it is plain: a title and an
  // extension, no folder parts, "..", or control characters.
  static bool IsPlainFileName(const tq7PWString& name);

  tq7PCriticalSection m_lock;
  TLanguageCode m_currentLanguage;
  int32 m_id = 0;
  int32 m_type = 0;
  int32 m_sortNumber = -1;
  int32 m_parentNumber = 0;
  bool m_complete = false;
  bool m_paused = false;
  bool m_pauseRequested = false;
  bool m_isFolder = true;
  bool m_filled = false;
  bool m_listed = false;
  int32 m_counts[3] = {0, 0, 0};
  tq7PWString m_name, m_description;
  std::vector<std::string> m_countries;
  TLanguageCode m_language;
  tq7PWString m_fileName;
  TVersion m_installedVersion;
  TVersion m_catalogueVersion;
  int64 m_expectedSize = 0;
  int64 m_catalogueFullSize = 0, m_catalogueUpdateSize = 0;
  int64 m_localSize = 0;
  tq7PWString m_catalogueFileName;
  tq7PAString m_catalogueId;
  CParameters m_parameters;
  std::unique_ptr<CPrice> m_prices[2];
  tq7PWString m_filePath;
};
