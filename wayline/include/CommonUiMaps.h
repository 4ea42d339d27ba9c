// The common UI's offline maps: the maps on the device, the online maps
// catalogue (a tree of catalogues whose leaves are downloadable map items)
// and the downloads of its items. Item ids are the content store's 64-bit
// keys; an item kind is 3 for maps.
#pragma once
#include <stdint.h>

#include "ApiString.h"

class CContentStoreItem;

namespace tq7Api {

class IMapsCatalog {
 public:
  virtual ~IMapsCatalog() {}
  // Starts opening; an open catalogue reports OnCatalogOpened(this, 0) at
  // once. The end of an opening is reported to the maps manager's observer.
  virtual void Open() = 0;
  virtual bool IsOpen() = 0;
  // An opening under way ends with -3.
  virtual void Close() = 0;
  virtual IMapsCatalog* GetParent() = 0;
  // The shop's entry of this catalogue (null for the root).
  virtual CContentStoreItem* GetEntry() = 0;
  virtual int32_t GetSubcatalogsCount() = 0;
  virtual IMapsCatalog* GetSubcatalog(int32_t index) = 0;
  virtual int32_t GetItemsCount() = 0;
  virtual CContentStoreItem* GetItem(int32_t index) = 0;
  virtual bool StartItemDownload(int32_t index) = 0;
  virtual bool PauseItemDownload(int32_t index) = 0;
  virtual bool CancelItemDownload(int32_t index) = 0;
  virtual bool DeleteItem(int32_t index) = 0;
  virtual bool IsItemDownloading(int32_t index) = 0;
  virtual bool IsItemPaused(int32_t index) = 0;
  virtual bool IsItemQueued(int32_t index) = 0;
  virtual bool IsItemStarting(int32_t index) = 0;
  // Percent; -1 on error.
  virtual int GetDownloadProgress(int32_t index) = 0;
};

class ITQ7CommonUiMapsManagerObserver {
 public:
  virtual ~ITQ7CommonUiMapsManagerObserver() {}
  virtual void OnCatalogOpened(IMapsCatalog* catalogue, int32_t result) = 0;
  virtual void OnAvailableMapsChanged() = 0;
};

class ITQ7CommonUiMapsManager {
 public:
  virtual ~ITQ7CommonUiMapsManager() {}
  virtual void SetObserver(ITQ7CommonUiMapsManagerObserver* observer) = 0;
  // The root maps catalogue (made on first use), not opened.
  virtual IMapsCatalog* OpenMapsCatalog() = 0;
  // Maps of the maps list whose status is not 0.
  virtual int32_t GetLocalMapsCount() = 0;
  virtual CContentStoreItem* GetLocalMap(int32_t index) = 0;
  // 0; -11 no such country; -15 no such map.
  virtual int32_t GetLocalMapCountryName(int32_t index, IString* out) = 0;
  virtual int32_t ResumeMapDownload(int64_t id) = 0;
  virtual int32_t PauseMapDownload(int64_t id) = 0;
  virtual int32_t CancelMapDownload(int64_t id) = 0;
  virtual int32_t StartDownload(CContentStoreItem* item) = 0;
};

}  // namespace tq7Api
