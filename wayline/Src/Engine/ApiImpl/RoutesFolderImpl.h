// The saved trips of one folder behind tq7Api::IRoutesFolder: the listing of
// its "*.wpt" files, the trip read last (name, waypoints, preferences) and
// the writing of new and changed trips through the waypoints engine.
#pragma once
#include <RoutesFolderApi.h>

#include "Platform/Periphery/ApiString.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Types.h"

class IWaypointsEng;
class tq7PFolderData;
class tq7PWString;

namespace tq7Api {
class CServicesManager;
}

namespace tq7ApiImpl {

class CRoutesFolderImpl : public tq7Api::IRoutesFolder, public tq7Alloc {
 public:
  CRoutesFolderImpl() {}
  CRoutesFolderImpl(const CRoutesFolderImpl&) = delete;
  CRoutesFolderImpl& operator=(const CRoutesFolderImpl&) = delete;
  ~CRoutesFolderImpl() override;

  int SetSortOrder(int order) override;
  int GetCount() override;
  const tq7Api::IString* GetName(int index) override;
  const tq7Api::IRoutePreferences* GetPreferences(int index) override;
  const tq7Api::ILandmarkList* GetWaypoints(int index) override;
  const tq7Api::IString* GetFilePath(int index) override;
  const tq7Api::ITime* GetTimestamp(int index) override;
  int Update(int index, const tq7Api::IString* name, const tq7Api::ILandmarkList* waypoints,
             const tq7Api::IRoutePreferences* preferences) override;
  int Add(const tq7Api::IString& name, const tq7Api::ILandmarkList& waypoints,
          const tq7Api::IRoutePreferences* preferences, bool overwrite) override;
  int RemoveItem(int index) override;
  void RemoveAll() override;
  void Release() override;

  // Makes the helpers and scans the folder.
  void Init(const tq7Api::IString& path, tq7Api::CServicesManager* manager);
  // Lists the folder's trip files again (and sorts them).
  void Update();
  int32 ApplySortOrder();
  bool LoadTrip(int32 index);
  // Finds the trip file whose stored name is exactly name.
  bool GetTripWithName(const tq7Api::IString& name, tq7PWString& path);

 private:
  // Loads index unless it is the loaded trip; false when it cannot be read.
  bool Select(int32 index);
  // Add, into target when one is given.
  int Write(const tq7Api::IString& name, const tq7Api::ILandmarkList& waypoints,
            const tq7Api::IRoutePreferences* preferences, bool overwrite, const wchar* target);

  tq7PFolderData* m_pFolderData = nullptr;
  TStringImpl m_FilePath;
  int32 m_LoadedIndex = -1;
  IWaypointsEng* m_pWaypoints = nullptr;
  TStringImpl m_Name;
  tq7Api::IRoutePreferences* m_pPreferences = nullptr;
  tq7Api::ITime* m_pTimestamp = nullptr;
  tq7Api::ILandmarkList* m_pLandmarks = nullptr;
  tq7Api::CServicesManager* m_pServicesManager = nullptr;
  int32 m_SortOrder = 0;
};

}  // namespace tq7ApiImpl
