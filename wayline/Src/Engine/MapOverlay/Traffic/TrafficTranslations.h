// The texts of traffic event codes in the user's language: one record
// database "TrafficTranslations_<lng>.db" per translation language in the
// data cache folder, asked from the traffic service when missing and built
// from its payload (uint32 count, then uint16 code, uint8 length, text).
#pragma once
#include "Engine/MapOverlay/Traffic/TrafficDownloader.h"
#include "Engine/MapOverlay/Traffic/TrafficManager.h"
#include "Platform/DString.h"
#include "Platform/Database/db_database.h"
#include "Platform/Database/db_record.h"
#include "Platform/Database/db_table.h"
#include "Platform/LanguageCode.h"
#include "Platform/ThreadSync.h"

class CTrafficManager::TTranslations : public tq7Alloc {
 public:
  // Event code to text; the table keeps no data of its own.
  class TTranslationTable : public dbtable<dbkey<unsigned int, int>, 13> {
   public:
    dbrecord* GetCopyRecord() override { return nullptr; }
  };

  // One event text: uint8 byte count, then the bytes.
  class TRecord : public dbrecord {
   public:
    bool read(tq7PStream& stream) override;
    bool write(tq7PStream& stream) override;
    tq7PAString text;
  };

  static const char* const kTranslationLanguages[11];
  // "N/A", the text of an event without a translation; it outlives every
  // static object (it is never destroyed, the memory manager goes first).
  static const tq7PAString& NotAvailable();
  static constexpr const char* kTableName = "Translations";
  enum : uint32 { kInMemorySize = 102400 };

  TTranslations();
  ~TTranslations();
  TTranslations(const TTranslations&) = delete;
  TTranslations& operator=(const TTranslations&) = delete;

  tq7PCriticalSection& GetCriticalSection() { return m_lock; }
  // The data cache folder the files live in (a separator is added).
  void SetFolder(const wchar* folder);
  // Called (once per failure) when a file could not be saved: the online
  // data storage should clean up on the next timer tick.
  void SetCleanUp(void (*fn)(void*), void* context) {
    m_cleanUp = fn;
    m_cleanUpContext = context;
  }

  // The translation language that fits a language best ("eng" when none
  // scores above 0): its index in kTranslationLanguages.
  static uint32 ChooseLanguage(const TLanguageCode& language);

  void Open(uint32 mapId, const TLanguageCode& language, CTrafficDownloader* downloader,
            CTrafficDownloader::IListener* listener, bool downloadAllowed);
  // The inflated payload of a language: written into its file (through a
  // working file renamed into place). False for a payload that ends early
  // or a file that cannot be written; no file is left behind then.
  bool Store(const TLanguageCode* language, const uint8* data, uint32 size);
  // The text of an event code; "N/A" when unknown or nothing is open. Valid
  // until the next look-up.
  const tq7PAString& GetText(uint32 code);
  // A failed download: the language may be asked again.
  void ClearPending();

  // Read under the lock (a download may store on the worker meanwhile).
  TLanguageCode GetCurrentLanguage();
  TLanguageCode GetPendingLanguage();
  // The file of a translation language.
  tq7PWString PathOf(uint32 languageIndex) const;

 private:
  void CloseDatabase();
  bool OpenDatabase(const tq7PWString& path);

  dbDatabase m_db;
  TTranslationTable m_table;
  bool m_tableOpen = false;
  TRecord m_Record;
  TLanguageCode m_CurrentLanguage;
  TLanguageCode m_PendingLanguage;
  tq7PWString m_folder;
  tq7PCriticalSection m_lock;
  void (*m_cleanUp)(void*) = nullptr;
  void* m_cleanUpContext = nullptr;
};
