// One piece of content of the shop, or a folder of its catalogue: filled
// from a catalogue record and from the content file on the device (its
// header and info block), with typed parameters, catalogue prices and their
// validity, and the partial file's paused mark. It downloads its content
// file through a content downloader into "<name>_part" and adopts the
// finished file.
#pragma once
#include <ContentStoreApi.h>

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Extras/ContentDownloader.h"
#include "Engine/Extras/ContentStoreReplies.h"
#include "Platform/DString.h"
#include "Platform/Files/ContentHeader.h"
#include "Platform/LanguageCode.h"
#include "Platform/Periphery/ApiString.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/ThreadSync.h"
#include "Platform/TQ7Types.h"

class CContentStoreItem;
class CExtrasList;
namespace tq7Api {
class ITraffic;
class StreamIconImpl;
}

// What the engine gives content items: the content server's address, the
// data save policy, the installed maps list and the content manager's
// lists. Every answer has a neutral default.
class IContentItemHost {
 public:
  virtual ~IContentItemHost() {}
  // The base address of the content server (empty when there is none),
  // asked for a country code (null: any).
  virtual tq7PAString GetContentServiceAddress(const char* country) {
    (void)country;
    return tq7PAString();
  }
  // tq7Api::IServicesManager::TDataSavePolicy.
  virtual int32 GetDataSavePolicy() { return 3; }
  // The secure base address of the shop (empty when there is none).
  virtual tq7PAString GetShopAddress() { return tq7PAString(); }
  // The code text of the interface language (empty: none).
  virtual tq7PAString GetLanguageCodeText() { return tq7PAString(); }
  // The largest map file number of the installed maps' first map as a
  // version word; false when no map is installed.
  virtual bool GetInstalledMapVersion(int32& word) {
    (void)word;
    return false;
  }
  // The installed maps list removes the map (true) when it knows it.
  virtual bool RemoveInstalledMap(int32 id) {
    (void)id;
    return false;
  }
  virtual void ReloadInstalledMaps() {}
  // The lock that the map readers hold while they read map files (null
  // without one): a moved file's streams are re-pointed only under it.
  virtual tq7PCriticalSection* GetMapDataLock() { return nullptr; }
  // The content manager's list of the item's kind takes or drops it.
  virtual void AddItem(CContentStoreItem* item) { (void)item; }
  virtual void RemoveItem(CContentStoreItem* item) { (void)item; }
  // The live-traffic settings (content kind 103): a list the content manager
  // owns that is also the traffic interface; null when the engine has none.
  virtual CExtrasList* MakeTrafficList(tq7Api::ITraffic*& traffic) {
    traffic = nullptr;
    return nullptr;
  }
};

class CContentStoreItem : public tq7Alloc, public tq7Api::IProgressListener, public DownloaderHandler {
 public:
  // What the item's download is doing.
  enum EDownloaderStatus { EDownloaderIdle = 0, EDownloaderDownloading = 1, EDownloaderCancelling = 2,
                           EDownloaderPausing = 3 };
  // Item status while a download runs (the downloader's state plus 3).
  enum { kStatusQueued = 4, kStatusRequestSent = 5, kStatusHeld = 6, kStatusReceiving = 7 };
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
  ~CContentStoreItem() override;
  CContentStoreItem(const CContentStoreItem&) = delete;
  CContentStoreItem& operator=(const CContentStoreItem&) = delete;

  // The engine's side (null: no content server, no lists); not owned.
  void SetHost(IContentItemHost* host);

  // Downloads the content file: 0 started (the listener hears of progress
  // and completion on the engine thread); -10 a download runs (a held one
  // resumes with allowHeld); -15 no listener; -35 nothing newer; -24 no
  // content server; else the downloader's code. versionKind 0 the update
  // fitting the item, 1 the update of the reference version, 2 the
  // catalogue's version; storagePolicy as the data save policy, 4 the
  // engine's. A complete file stays until the finished download replaces it.
  int32 DownloadContent(tq7Api::IProgressListener* listener, int32 versionKind, int32 storagePolicy, bool allowHeld);
  int32 Download(tq7Api::IProgressListener* listener, bool allowHeld) {
    return DownloadContent(listener, 0, 4, allowHeld);
  }
  // Stops the running download keeping the partial file (marked paused when
  // reportAsPaused): the listener gets -34. -15 without a running download.
  int32 Pause(bool reportAsPaused);
  // Stops the running download deleting the partial file: the listener gets
  // -3. -15 without a running download.
  int32 Cancel();
  // The running download's listener forgotten when it is that one (its owner
  // goes): the download goes on and ends without a listener. False when the
  // item does not report to it.
  bool ReleaseDownloadListener(const tq7Api::IProgressListener* listener);
  bool IsDownloading();
  // The downloader's last progress value.
  int32 GetProgress();
  // The code of the running or last transfer: a refusal of the server that
  // waits for its retry is readable here while the status changes.
  int32 GetDownloadResult();
  // The content file's address and the name to save it under: 0; -24 no
  // content server; -35 a map older than the installed one.
  int32 GetDownloadUrl(tq7PAString& url, tq7PWString& fileName, int32 versionKind);
  // The version downloads compare with: the catalogue's, for maps the
  // installed maps' version word when there is one.
  TVersion GetReferenceVersion();

  // The downloader's notifications (engine thread).
  void NotifyStart(bool value) override;
  int GetProgressStep() override;
  int GetProgressInterval() override;
  void NotifyProgress(int value) override;
  void NotifyStatusChanged() override;
  void NotifyComplete(int code, const tq7Api::IString* message) override;
  // DownloaderHandler: called by the downloader with its own lock held, so
  // they read only what the item set before the start (no item lock).
  void DeleteContentFile(const tq7PWString& path) override;
  int64 GetDownloadTotal() override { return m_sizeToDownload.load(); }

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
  // A second file of the same content (a scan met both): a complete file
  // beside this item's partial update is kept by the update item; a partial
  // update beside this item's complete file becomes this item's file, the
  // complete one the update item's. Any other file is adopted as by
  // UpdateItemFromFile. 0, or that call's code.
  int32 AdoptSecondFile(const wchar* path);
  // While this item holds a partial update of content installed at another
  // path: the item of the installed file (owned by this item; no host),
  // else null.
  CContentStoreItem* GetUpdateItem();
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
  // Moves the local file to the content folder of the other storage (1 the
  // phone, 2 the memory card), copying on a thread of its own: 0 started
  // (the listener hears of progress and completion on the engine thread);
  // -15 no listener, storage 0 or a running download; -5 the file is on
  // that storage already; -9 not enough free space there; -38 a move runs.
  // The copy is written as "<destination>.tq7move" and renamed when whole,
  // so a copy cut short never passes for content.
  int32 MoveContent(int32 storage, tq7Api::IProgressListener* listener);
  // 0 and the running move of this listener is asked to stop (its listener
  // gets the copy's failure); -15 no such move.
  int32 CancelMove(tq7Api::IProgressListener* listener);
  // Null without that price.
  const CPrice* GetPrice(int32 which);
  const CPrice* GetSecondPrice() { return GetPrice(1); }
  bool IsNotInstalled() { return !IsInstalled(); }
  int32 GetCount0() { return GetCount(0); }
  int32 GetCount1() { return GetCount(1); }
  int32 GetCount2() { return GetCount(2); }
  // The type in the low word and the catalogue's parent number in the high
  // word (not a registry key); 0 without a parent number.
  uint64 GetParentId();
  // Preview image types: 1 PNG, 2 CVG, 3 BMP, 4 JPEG, 5 GIF; 0 none.
  enum : int32 { kPreviewNone = 0, kPreviewPng = 1, kPreviewCvg = 2, kPreviewBmp = 3, kPreviewJpeg = 4,
                 kPreviewGif = 5 };
  bool HasPreviewType();
  // An image type and its icon.
  bool HasPreview();
  // 0 and the item's preview icon (valid while the item keeps it); -11
  // without a usable preview.
  int32 GetPreview(const tq7Api::StreamIconImpl*& out);
  tq7PCriticalSection& GetLock() { return m_lock; }

  // What the public interface keeps with an item; it lives as long as the
  // item.
  class IAttachment {
   public:
    virtual ~IAttachment() {}
  };
  // The attachment, made by make on the first call (under the item's lock).
  IAttachment* GetAttachment(IAttachment* (*make)(CContentStoreItem* item));

 private:
  void ClearFileMembers();
  // The installed maps list removes a known map; else the file goes.
  bool RemoveContentFile(const tq7PWString& path);
  // A second copy of the content (the other storage) deleted by itself.
  void RemoveSecondCopy(const tq7PWString& path);
  tq7PAString ContentServiceAddress();
  // The partial file of a new download with its header.
  void CreatePartialFile(const tq7PWString& path);
  // Clears the paused mark of the partial file.
  bool ClearPausedMark();
  // A name of the catalogue is used when it is plain: a title and an
  // extension, no folder parts, "..", or control characters.
  static bool IsPlainFileName(const tq7PWString& name);

  // Drops the preview; with a kind of the info block's order (0 BMP, 1 PNG,
  // 2 GIF, 3 JPEG, 4 CVG) and bytes makes the new one.
  void SetPreview(int32 kind, const uint8* data, uint32 size);

  class MoveContentHelper;
  // The move's end (engine thread): the whole copy takes the destination's
  // name, the old file goes and the open streams of it follow.
  void FinishMove(int32 code);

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

  IContentItemHost* m_pHost = nullptr;
  int32 m_downloaderStatus = EDownloaderIdle;
  // Created by the first download and kept.
  std::unique_ptr<tq7Extras::TQ7Downloader> m_downloader;
  std::unique_ptr<MoveContentHelper> m_move;
  int32 m_previewType = kPreviewNone;
  std::unique_ptr<tq7Api::StreamIconImpl> m_preview;
  tq7Api::IProgressListener* m_downloadListener = nullptr;
  // Whether the running download made its partial file.
  bool m_newDownload = false;
  // The complete file an update replaces once it is finished.
  tq7PWString m_replacedPath;
  // The item of that file while both exist.
  std::unique_ptr<CContentStoreItem> m_updateItem;
  // The update item reads path (made when absent): true when the file is
  // a complete content file; else the update item goes.
  bool KeepInstalledFile(const tq7PWString& path);
  // Read by the downloader's handler calls without the item lock.
  std::atomic<int64> m_sizeToDownload{0};
  std::atomic<int32> m_handlerType{0};
  std::atomic<int32> m_handlerId{0};
  std::unique_ptr<IAttachment> m_attachment;
};
