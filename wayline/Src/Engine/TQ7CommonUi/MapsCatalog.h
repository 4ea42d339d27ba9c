// The maps catalogue as the host's catalogue screens browse it: a root
// catalogue of kind 3, its sub-catalogues (regions) and in each the items
// that can be downloaded. Opening a node is a group of asynchronous steps
// (network question, update check, the catalogues from the root down, each
// through the call runner to the shop's browser); a download is a group of
// the download and its activation.
#pragma once
#include <CommonUiApi.h>
#include <CommonUiMaps.h>

#include <vector>

#include "Engine/TQ7CommonUi/AsyncOp.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Types.h"

class AsyncOpenCatalogCall;
class CContentStore;
class CContentStoreItem;
namespace tq7CommonUi {
class CTQ7CommonUiMapsManager;
}
using tq7CommonUi::CTQ7CommonUiMapsManager;

// The local record of one downloadable item, shared by every catalogue
// object that lists it (found by id in the process-wide registry).
struct CContentStoreItemWrapper : public tq7Alloc {
  bool orphaned = false;
  int64 id = 0;
  int32 kind = 0;
  AsyncOpGroup* group = nullptr;
  bool registered = false;
};

CContentStoreItemWrapper* GetOrCreateItemWrapper(int64 id);
void RemoveItemWrapper(CContentStoreItemWrapper* wrapper);
// Wrappers registered now (tests).
size_t RegisteredItemWrappers();

class CContentStoreCatalog : public tq7Alloc {
 public:
  CContentStoreCatalog(int32 kind, CContentStoreItem* entry, CContentStoreCatalog* parent);
  virtual ~CContentStoreCatalog();
  CContentStoreCatalog(const CContentStoreCatalog&) = delete;
  CContentStoreCatalog& operator=(const CContentStoreCatalog&) = delete;

  virtual void OnOpenCompleted(int32 result);
  virtual void SetCheckForUpdates(bool on) { checkForUpdates = on; }
  virtual bool GetCheckForUpdates() { return checkForUpdates; }
  virtual void NotifyOpened(int32 result) = 0;
  virtual CContentStoreCatalog* CreateSubcatalog(CContentStoreItem* entry) = 0;
  virtual AsyncOp* CreateOpenOperation();

  // Null when open (reported at once) or when nothing could start.
  AsyncOpGroup* OpenCatalog();
  void CloseCatalog();
  bool IsCatalogOpen() const { return open; }
  bool IsOpening() const { return openGroup != nullptr; }
  CContentStoreCatalog* GetParentCatalog() { return parent; }
  CContentStoreItem* GetEntryItem() { return entry; }
  int32 GetKind() const { return kind; }
  int32 SubcatalogCount() const { return open ? int32(subcatalogues.size()) : 0; }
  int32 ItemCount();
  CContentStoreCatalog* GetSubcatalogAt(int32 index);
  CContentStoreItemWrapper* GetItemWrapper(int32 index);

  // The process-wide flag: an update check ran for this catalogue tree.
  static bool& UpdateCheckDone();
  static CContentStore* Store();

 protected:
  int32 kind;
  CContentStoreItem* entry;
  CContentStoreCatalog* parent;
  std::vector<CContentStoreCatalog*> subcatalogues;
  // Sub-catalogues an earlier opening listed: kept until this catalogue
  // goes, so pointers the host holds stay usable.
  std::vector<CContentStoreCatalog*> retired;
  std::vector<CContentStoreItemWrapper*> items;
  bool open = false;
  bool checkForUpdates = false;
  AsyncOpGroup* openGroup = nullptr;
};

class CMapsCatalog : public tq7Api::IMapsCatalog, public CContentStoreCatalog {
 public:
  CMapsCatalog(CTQ7CommonUiMapsManager* manager, CContentStoreItem* entry, CMapsCatalog* parent);

  void NotifyOpened(int32 result) override;
  CContentStoreCatalog* CreateSubcatalog(CContentStoreItem* entry) override;

  // tq7Api::IMapsCatalog
  void Open() override { OpenCatalog(); }
  bool IsOpen() override { return open; }
  void Close() override { CloseCatalog(); }
  tq7Api::IMapsCatalog* GetParent() override;
  CContentStoreItem* GetEntry() override { return entry; }
  int32_t GetSubcatalogsCount() override { return SubcatalogCount(); }
  tq7Api::IMapsCatalog* GetSubcatalog(int32_t index) override;
  int32_t GetItemsCount() override { return ItemCount(); }
  CContentStoreItem* GetItem(int32_t index) override;
  bool StartItemDownload(int32_t index) override;
  bool PauseItemDownload(int32_t index) override;
  bool CancelItemDownload(int32_t index) override;
  bool DeleteItem(int32_t index) override;
  bool IsItemDownloading(int32_t index) override;
  bool IsItemPaused(int32_t index) override;
  bool IsItemQueued(int32_t index) override;
  bool IsItemStarting(int32_t index) override;
  int GetDownloadProgress(int32_t index) override;

  CTQ7CommonUiMapsManager* GetMapsManager() { return m_pManager; }
  // The item of a wrapper in the content manager's registry.
  static CContentStoreItem* ItemOf(const CContentStoreItemWrapper* wrapper);

 private:
  // The wrapper at index of an open catalogue; null (logged when name is
  // given) otherwise.
  CContentStoreItemWrapper* Checked(int32 index, const char* name, bool logIndex);
  int32 StatusAt(int32 index, const char* name, bool logIndex);

  CTQ7CommonUiMapsManager* m_pManager;
};

// The steps of the openings and downloads.
class CheckNetworkOp : public AsyncOp, public tq7Api::ITQ7CommonUiConfirmationListener {
 public:
  int32 execute(tq7Api::IProgressListener* listener) override;
  int32 Cancel(tq7Api::IProgressListener*) override { return 0; }
  const wchar* GetName() override { return u"CheckNetworkOp"; }
  void OnConfirmation(int answer) override;
  ~CheckNetworkOp() override;
  // The question still waiting for its answer (null when none).
  static CheckNetworkOp* Waiting();
};

class CheckForUpdatesOp : public AsyncOp {
 public:
  int32 execute(tq7Api::IProgressListener* listener) override;
  int32 Cancel(tq7Api::IProgressListener* listener) override;
  const wchar* GetName() override { return u"CheckForUpdatesOp"; }
};

class OpenCatalogOp : public AsyncOp {
 public:
  explicit OpenCatalogOp(CContentStoreCatalog* catalogue) : m_pCatalogue(catalogue) {}
  int32 execute(tq7Api::IProgressListener* listener) override;
  int32 Cancel(tq7Api::IProgressListener* listener) override;
  const wchar* GetName() override { return u"OpenCatalogOp"; }
  void NotifyComplete(int code, const tq7Api::IString* text) override;
  // The catalogue no longer hears this step's end.
  void Detach() { m_pCatalogue = nullptr; }

 private:
  CContentStoreCatalog* m_pCatalogue;
  // The queued request (alive while this step runs: its end ends the step).
  AsyncOpenCatalogCall* m_pCall = nullptr;
};

class DownloadMapOp : public AsyncOp {
 public:
  DownloadMapOp(CTQ7CommonUiMapsManager* manager, CContentStoreItemWrapper* wrapper)
      : m_pManager(manager), m_pWrapper(wrapper) {}
  int32 execute(tq7Api::IProgressListener* listener) override;
  int32 Cancel(tq7Api::IProgressListener* listener) override;
  const wchar* GetName() override { return u"DownloadMapOp"; }
  void NotifyStart(bool value) override;
  void NotifyProgress(int value) override;
  void NotifyStatusChanged() override;

 private:
  CTQ7CommonUiMapsManager* m_pManager;
  CContentStoreItemWrapper* m_pWrapper;
};

class ActivateMapOp : public AsyncOp {
 public:
  ActivateMapOp(CMapsCatalog* catalogue, CContentStoreItemWrapper* wrapper)
      : m_pWrapper(wrapper), m_pManager(catalogue->GetMapsManager()) {}
  int32 execute(tq7Api::IProgressListener* listener) override {
    Finish(0, listener);
    return 0;
  }
  int32 Cancel(tq7Api::IProgressListener*) override { return -4; }
  const wchar* GetName() override { return u"ActivateMapOp"; }
  void NotifyComplete(int code, const tq7Api::IString* text) override;

 private:
  // (Not the catalogue: it may be gone when the download ends.)
  CContentStoreItemWrapper* m_pWrapper;
  CTQ7CommonUiMapsManager* m_pManager;
};
