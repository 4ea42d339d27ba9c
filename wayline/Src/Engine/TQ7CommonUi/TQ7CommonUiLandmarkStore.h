// One named user landmark list of the screens ("Favourites", "Home",
// "Work", "Car", "Contacts", "Alerts", "History"): its landmarks are one
// category, named like the store, of the persistent store "<name>.lmk"
// under "Data/Landmarks/", shown sorted and filtered through the list view.
// The store limits its count by dropping the oldest entry, recognises
// duplicates by position (and name or address), stamps every update with
// "lmk_update_time_stamp = <microseconds>", and keeps its file in step with
// the copies of a cloud-synchronisation folder: copies found at start-up
// are taken in, a delivered file is merged, every change is handed up for
// upload. Everything runs on the thread that ticks the engine.
#pragma once
#include <LandmarkApi.h>
#include <ServicesManager.h>
#include <TQ7CommonUiSettings.h>

#include "Engine/JSR293/Landmarks/LandmarkStore.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiLandmarkList.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiLandmarkStoreHost.h"
#include "Platform/DString.h"
#include "Platform/System.h"

class CLandmarkStoreMgr;

namespace tq7Api {
class IMapService;

// What the screens and the bridge use of a store.
class ITQ7CommonUiLandmarkStore {
 public:
  virtual ~ITQ7CommonUiLandmarkStore() {}
  virtual int32 GetStoreId() = 0;
  virtual int32 AddLandmark(const ILandmark& landmark, int32 categoryId) = 0;
  virtual int32 RemoveLandmarkAt(int32 position) = 0;
  virtual int32 RemoveLandmark(const ILandmark& landmark) = 0;
  virtual ILandmark* GetLandmarkAt(int32 position) = 0;
  virtual const IString& GetLandmarkNameAt(int32 position) = 0;
  virtual int32 SetFilter(const IString& text) = 0;
  virtual int32 GetLandmarkCount() = 0;
  virtual bool ContainsLandmark(const ILandmark& landmark, bool positionOnly) = 0;
  virtual int32 UpdateLandmark(const ILandmark& landmark, int32 landmarkId) = 0;
  virtual void SetMaxCount(int32 count) = 0;
};

}  // namespace tq7Api

namespace tq7CommonUi {

// The extra fields ("<key><value>" texts) are read and written with the
// alert-field functions (Engine/TQ7CommonUi/mvc/alerts/AlertFields.h).

class CTQ7CommonUiLandmarkStore : public tq7Api::ITQ7CommonUiLandmarkStore, public tq7Alloc {
 public:
  enum : int32 { kAddressStoreId = 0x2000000, kCloudIconId = 22066 };
  static const wchar kUpdateStampKey[];   // "lmk_update_time_stamp = "
  static const wchar kAlertEnabledKey[];  // "alert_enabled = "
  static const wchar kAlertIdKey[];       // "alert_id = "
  static const wchar kAlertRadiusKey[];   // "alert_radius = "

  CTQ7CommonUiLandmarkStore(const wchar* name, int32 maxCount, bool history);
  ~CTQ7CommonUiLandmarkStore() override;
  CTQ7CommonUiLandmarkStore(const CTQ7CommonUiLandmarkStore&) = delete;
  CTQ7CommonUiLandmarkStore& operator=(const CTQ7CommonUiLandmarkStore&) = delete;

  // The controller every store reports to (null: none).
  static void SetHost(ILandmarkStoreHost* host);
  static ILandmarkStoreHost* GetHost();

  bool Initialize(int32 iconId, bool showOnMap);
  // Gives the store back (the category hidden on the map, the store
  // unregistered when nobody else holds it); the store can be initialised again.
  void Close();
  bool IsInitialized() const { return m_initialized; }
  int32 ShowOnMap();
  void SetSortOrder(int32 key1, int32 key2, int32 key3, bool ascending);
  // The sort keys of a sort setting's value (1 name, 2 description, 3
  // distance from the current position, 4 update time): 2 by distance, 1
  // newest first, any other by name.
  static void SortKeysOfType(int32 type, int32& key1, int32& key2, int32& key3, bool& ascending);
  void GetSortOrder(int32& key1, int32& key2, int32& key3, bool& ascending) const;
  tq7ApiImpl::TStringImpl GetFileName() const;
  const tq7PWString& GetName() const { return m_name; }
  int32 GetMaxCount() const { return m_maxCount; }
  int32 GetCategoryId() const { return m_categoryId; }
  int32 GetDefaultIconId() const { return m_defaultIconId; }
  TCommonUiLandmarkView* GetView() { return m_view; }

  // Cloud synchronisation.
  tq7ApiImpl::TStringImpl GetPath();
  void UpdateContentOnCloud();
  void Import(const tq7ApiImpl::TStringImpl& path, IImportLandmarksListener* listener);
  void MergeLandmarks(tq7ApiImpl::CLandmarkListImpl& remote);
  static void RegisterAlert(const tq7Api::ILandmark* landmark, ILandmarkStoreHost* host);

  static void AddExtraField(tq7Api::ILandmark& landmark, const wchar* key, const tq7Api::IString* value);
  static bool HasExtraField(const tq7Api::ILandmark& landmark, const wchar* key);
  // A new string (the caller deletes it) or null.
  static tq7ApiImpl::TStringImpl* GetExtraFieldValue(const tq7Api::ILandmark& landmark, const wchar* key);
  static bool ContainsName(tq7Api::ITQ7CommonUiLandmarkStore& store, const tq7Api::IString& name);

  // tq7Api::ITQ7CommonUiLandmarkStore
  int32 GetStoreId() override;
  int32 AddLandmark(const tq7Api::ILandmark& landmark, int32 categoryId) override;
  int32 RemoveLandmarkAt(int32 position) override;
  int32 RemoveLandmark(const tq7Api::ILandmark& landmark) override;
  tq7Api::ILandmark* GetLandmarkAt(int32 position) override;
  const tq7Api::IString& GetLandmarkNameAt(int32 position) override;
  int32 SetFilter(const tq7Api::IString& text) override;
  int32 GetLandmarkCount() override;
  bool ContainsLandmark(const tq7Api::ILandmark& landmark, bool positionOnly) override;
  int32 UpdateLandmark(const tq7Api::ILandmark& landmark, int32 landmarkId) override;
  void SetMaxCount(int32 count) override {
    if (count > 50) m_maxCount = count;
  }

 private:
  struct TCloudCopy {
    tq7PWString path;
  };
  CLandmarkStoreMgr* Manager() const;
  bool OpenStore();
  bool FindCategory();
  bool Load();
  void Reload();
  void Resort();
  int32 AddOrUpdate(const tq7Api::ILandmark& landmark, int32 categoryId, bool positionOnly);
  int32 FindDuplicate(const tq7Api::ILandmark& landmark, bool positionOnly);
  int32 RemoveStored(const CJSRLandmark& landmark);
  // restamp: the update stamp becomes the current time.
  int32 Update(const tq7Api::ILandmark& landmark, int32 landmarkId, bool restamp);
  // The position (in the whole category) of the oldest landmark, -1 none.
  int32 OldestStoredId();
  void SetHomeWorkFlag(bool value);
  void CollectCloudCopies(tq7ApiImpl::CLandmarkListImpl& out, std::vector<tq7PWString>& read);

  tq7ApiImpl::CLandmarkListImpl* m_landmarks = nullptr;
  TCommonUiLandmarkView* m_view = nullptr;
  CJSRLandmark* m_scratch = nullptr;
  CJSRLandmark* m_edit = nullptr;
  tq7Api::ILandmarkStore* m_store = nullptr;
  int32 m_categoryId = -1;
  bool m_initialized = false;
  int32 m_maxCount;
  tq7PWString m_name;
  int32 m_sortKey1, m_sortKey2, m_sortKey3;
  bool m_ascending;
  tq7ApiImpl::TStringImpl m_filterText;
  int32 m_defaultIconId = -1;
  IImportLandmarksListener* m_importListener = nullptr;
  bool m_pushToCloud = true;
  bool m_shownOnMap = false;
};

}  // namespace tq7CommonUi
