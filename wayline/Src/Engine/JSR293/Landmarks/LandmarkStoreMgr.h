// The engine's one landmark store manager: knows every store by its id
// ((kind << 24) | number), creates persistent stores as ".lmk" files under
// "Data/Landmarks/" of the resource base path, registers the files found
// there at start-up together with the map-POI store (0x6000000, also opened
// as 0x2000000) and the local-search result store (0xD000000), opens
// persistent stores on demand and shares the open object between its
// users, deletes stores, lists the stores an owner may see, and passes
// every change a store reports to its listeners and to the command server.
#pragma once
#include <vector>

#include "Engine/JSR293/Landmarks/LandmarkStore.h"
#include "LandmarkApi.h"
#include "Platform/DString.h"

class CJSRClient;

class CLandmarkStoreMgr : public tq7Api::ILandmarkStoreManager,
                          public tq7Api::ILandmarkStoreEnumerator,
                          public ILandmarkStoreOwner,
                          public tq7Alloc {
 public:
  enum : int32 {
    kKindPersistent = 1,
    kKindMapPoi = 6,
    kKindVirtual = 10,
    kKindLocalSearch = 13,
    kMapPoiId = 0x6000000,
    kMapPoiAlias = 0x2000000,
    kLocalSearchId = 0xD000000,
    kAlwaysOpen = 1000000,
    kMapDisplayStoreId = 0x7000000,
  };
  // The built-in store shown on maps.
  int32 GetMapDisplayStoreId() const { return kMapDisplayStoreId; }

  struct ILandmarkStoreInfo {
    virtual ~ILandmarkStoreInfo() { delete store; }
    int32 id = -1;
    tq7PWString path;
    tq7PWString name;
    int32 useCount = 0;
    CLandmarkStoreBase* store = nullptr;
    int32 kind = 0;
    int32 isPrivate = 0;
    int32 owner = -1;
  };

  explicit CLandmarkStoreMgr(CJSRClient* client);
  ~CLandmarkStoreMgr() override;
  CLandmarkStoreMgr(const CLandmarkStoreMgr&) = delete;
  CLandmarkStoreMgr& operator=(const CLandmarkStoreMgr&) = delete;

  // tq7Api::ILandmarkStoreManager
  int32 CreateLandmarkStore(const tq7Api::IString& name, TLandmarkStoreAccess access, int32 owner,
                            const tq7Api::IString* folder) override;
  int32 AddLandmarkStoreFile(const tq7Api::IString& name, const tq7Api::IString& folder) override;
  // A store in memory (kind 10), registered as held: its id, -15 for a bad
  // name, -14 when no id is free.
  int32 CreateVirtualLandmarkStore(const tq7Api::IString& name, int32 owner) override;
  int32 DeleteLandmarkStore(int32 id) override;
  tq7Api::ILandmarkStoreEnumerator& GetStoreEnumerator(int32 owner) override;
  int32 GetStoreKind(int32 id) override { return id >> 24; }
  tq7Api::ILandmarkStore* OpenLandmarkStore(int32 id) override;
  int32 ReleaseLandmarkStore(tq7Api::ILandmarkStore* store) override;
  void AddListener(tq7Api::ILandmarkStoreListener* listener) override;
  void RemoveListener(tq7Api::ILandmarkStoreListener* listener) override;
  uint32 GetListenerCount() const { return uint32(m_listeners.size()); }
  bool HasListener(const tq7Api::ILandmarkStoreListener* listener) const {
    for (const tq7Api::ILandmarkStoreListener* l : m_listeners)
      if (l == listener) return true;
    return false;
  }

  // tq7Api::ILandmarkStoreEnumerator
  int32 GetStoreCount() override;
  int32 GetStoreIdAt(int32 index) override;

  // ILandmarkStoreOwner
  void Notify(int32 store, int32 event, int32 item) override;
  int32 AllocateStoreId(int32 kind) override;
  // The scene's interface text 691 + i.
  const wchar* InterfaceString(uint32 id) override;
  const wchar* BuiltInCategoryName(uint32 i) override;

  // The start-up registration; false when the landmark folder cannot be listed.
  bool Init();
  bool RegisterLandmarkStore(const wchar* path, int32* id);
  bool UnregisterLandmarkStore(tq7Api::ILandmarkStore* store);
  CJSRClient* GetOwner() const { return m_pClient; }
  // Refused: characters below U+0020, U+007F..U+009F, \ : * ? " < > | and
  // /, and the names "." and "..".
  static bool IsValidStoreName(const wchar* name);
  // The owner id of the engine (the services manager's).
  static int32 CurrentOwnerId();
  // <resource base path>Data/Landmarks/
  static tq7PWString LandmarkFolder();
  uint32 GetInfoCount() const { return uint32(m_stores.size()); }
  const ILandmarkStoreInfo* FindInfo(int32 id) const;

 private:
  ILandmarkStoreInfo* Find(int32 id) const;
  bool NameInUse(const wchar* name) const;
  int32 Register(ILandmarkStoreInfo* info);
  void TellServer(int32 store);
  void TellStoreAdded(int32 store);
  void TellStoreRemoved(int32 store);
  bool Visible(const ILandmarkStoreInfo& info) const;

  CJSRClient* m_pClient;
  std::vector<ILandmarkStoreInfo*> m_stores;  // by id
  std::vector<tq7Api::ILandmarkStoreListener*> m_listeners;  // by pointer value
  int32 m_enumOwner = -1;
};
