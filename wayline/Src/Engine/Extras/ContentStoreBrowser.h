// The client of the online shop: lists its catalogues (a tree whose leaves
// are downloadable content), searches it, fetches one item's record, and
// keeps every item it has seen in the item registry, so that a listing, an
// installed file and a download always share one object. Replies are decoded
// block by block as they arrive; the raw bytes of a catalogue listing go to
// its catalogue file. Listener notices are queued with the notifications
// manager and reach the listener on the engine thread.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Extras/ContentItemRegistry.h"
#include "Engine/Extras/ContentStoreItem.h"
#include "Engine/Extras/ContentStoreReplies.h"
#include "Platform/DString.h"
#include "Platform/Internet/HttpEngines/HttpEngineObserver.h"
#include "Platform/Streams/FileStream.h"
#include "Platform/ThreadSync.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Types.h"

class HTTPConnectionPool;

class CContentStoreBrowser : public HttpEngineObserver {
 public:
  // What the browser asks of its owner.
  class IOwner : public CContentItemRegistry::IOwner {
   public:
    // The signed-in account's session; empty when no one is signed in.
    virtual tq7PAString GetSessionString() = 0;
    // The secure base address of the shop; empty when there is none.
    virtual tq7PAString GetShopAddress() = 0;
    // The code text of the interface language; empty leaves it out.
    virtual tq7PAString GetLanguageCodeText() = 0;
    // tq7Api::IServicesManager::TDataSavePolicy.
    virtual int32 GetDataSavePolicy() = 0;
  };
  enum : uint32 { kOwnerId = 0x40000 };
  enum EState { kIdle = 0, kListing = 1, kSingleItem = 2, kFiltered = 3 };

  // Scans the installed content. pool null: the platform's.
  explicit CContentStoreBrowser(IOwner* owner, HTTPConnectionPool* pool = nullptr);
  ~CContentStoreBrowser() override;
  CContentStoreBrowser(const CContentStoreBrowser&) = delete;
  CContentStoreBrowser& operator=(const CContentStoreBrowser&) = delete;

  // The root catalogue of a content kind (1 cars, 2 colour schemes, 3 maps,
  // 4 human voices, 5 computer voices, 101, 103, 100001; else "Root"); a
  // filter (UTF-16 texts) always asks the server. 0 started (or answered
  // from the cache); -10 busy; -33 nobody signed in; -15 no listener; -24 no
  // shop address; -1 the transfer did not start.
  int32 OpenRootCatalog(int32 kind, tq7Api::IProgressListener* listener,
                        const std::vector<tq7PWString>* filter = nullptr);
  // The folder at index of the listing: -12 no such index; -15 no folder.
  int32 OpenChildCatalog(int32 index, tq7Api::IProgressListener* listener);
  // The catalogue below the current one: -15 none.
  int32 OpenParentCatalog(tq7Api::IProgressListener* listener);
  int32 OpenOverlayCatalog(int32 overlay, tq7Api::IProgressListener* listener);
  bool IsCatalogOpen();
  bool IsTopLevel();
  int32 Search(uint32 number, const tq7PWString& text, const tq7PWString& secondText,
               tq7Api::IProgressListener* listener);
  int32 SearchRelated(CContentStoreItem* item, tq7Api::IProgressListener* listener);
  // The item of a key: from the registry when a shop record listed it, else
  // asked for (*out is set at the completion; -11 when the reply lacks it).
  int32 RequestItem(int64 key, CContentStoreItem** out, tq7Api::IProgressListener* listener);
  // Ends the running catalogue listing of listener (its completion is -3):
  // 0; -11 no listing runs; -15 another listener.
  int32 Cancel(tq7Api::IProgressListener* listener);
  int32 GetItemCount();
  CContentStoreItem* GetItem(int32 index);
  // Ends any transfer, forgets listings, cache and path, and purges the
  // registry to the installed and downloading items.
  void Refresh();
  // Decodes a catalogue file in blocks of at most 1024 bytes: each complete
  // record fills or creates its registry item and joins no listing. Stops at
  // the end or at the first damage; the records completed.
  int32 LoadCatalogue(tq7PStream& stream);

  CContentItemRegistry& Registry() { return m_registry; }
  tq7PCriticalSection& GetLock() { return m_lock; }
  // The catalogue file of an identifier: "<temporary folder><hash>.cat".
  tq7PWString CatalogueFilePath(const char* identifier);
  // h = h * 31 + c over the bytes taken as signed, wrapping at 32 bits.
  static uint32 CatalogueHash(const char* identifier);
  static const char* RootCatalogueName(int32 kind);

  void HeaderRecieved(const HttpEngineHeader& header) override;
  int DataReceived(const void* data, uint32 size) override;
  void HttRequestCompleted(int result) override;

 private:
  int32 OpenCatalogue(const std::string& identifier, tq7Api::IProgressListener* listener,
                      const std::vector<tq7PWString>* filter);
  // Fields 1 (session) and 2 (language) of every request.
  void AddCommonFields(ShopRequest& request);
  // Posts body to "<shop>/<path>" without the lock (the HTTP engine calls
  // back under its own lock): 1 started.
  int Post(const tq7PAString& address, const char* path, const std::shared_ptr<tq7PBinMemOutputStream>& body);
  void OnRecord(ItemStruct& record);
  void CloseCacheFile(bool keep);
  void Notify(tq7Api::IProgressListener* listener, bool start, int32 code);

  IOwner* m_pOwner;
  HTTPConnectionPool* m_pPool;
  tq7PCriticalSection m_lock;
  CContentItemRegistry m_registry;
  ItemReplyDecoder m_decoder;
  tq7Api::IProgressListener* m_pListener = nullptr;
  std::vector<CContentStoreItem*> m_list;
  std::vector<std::string> m_path;
  std::map<std::string, std::vector<CContentStoreItem*>> m_cache;
  int32 m_state = kIdle;
  // The listing's raw bytes go to a temporary name, renamed when whole.
  tq7PBinFile m_cacheFile;
  tq7PWString m_cacheFilePath;
  uint32 m_received = 0;
  uint32 m_total = 0;
  int32 m_httpStatus = 0;
  int64 m_pendingKey = 0;
  CContentStoreItem** m_pendingOut = nullptr;
};
