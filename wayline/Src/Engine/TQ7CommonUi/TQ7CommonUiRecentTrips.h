// The recent trips of the common UI: the trip files ("*.wpt", each with
// its waypoints, name and route preferences) in the recent-trips folder,
// newest first by file time.
#pragma once
#include <LandmarkApi.h>

#include <string>
#include <vector>

#include "Platform/DString.h"
#include "Platform/TQ7Types.h"

namespace tq7Api {
class IRoutePreferences;
}  // namespace tq7Api

namespace tq7CommonUi {

class CRecentTripsFolder {
 public:
  // folder: the recent-trips folder (made when missing).
  explicit CRecentTripsFolder(const tq7PWString& folder);
  // "Data/Recent/" under the data root of resource type 0 when it has one,
  // else under that of resource type 1.
  static tq7PWString DefaultFolder();
  const tq7PWString& GetFolder() const { return m_folder; }
  // The trip files read again from the folder.
  void Refresh();
  int32 GetCount() const { return int32(m_entries.size()); }
  // The trip's file (empty out of range).
  tq7PWString GetPath(int32 index) const;
  // The stored name; false out of range or when the file cannot be read.
  bool GetName(int32 index, tq7PWString& name);
  // Waypoints (appended to out), preferences, name and file time (ms since
  // 1970) of a stored trip; false when it cannot be read.
  bool Load(int32 index, tq7Api::IList<tq7Api::ILandmark>& waypoints, tq7Api::IRoutePreferences& preferences,
            tq7PWString& name, int64& timestamp);
  // A new newest trip: 0, or the write's error code.
  int32 Add(const tq7PWString& name, const tq7Api::IList<tq7Api::ILandmark>& waypoints,
            const tq7Api::IRoutePreferences& preferences);
  // The stored trip rewritten; it keeps its place (its file time). 0, -12
  // out of range, or the write's error code.
  int32 Update(int32 index, const tq7PWString& name, const tq7Api::IList<tq7Api::ILandmark>& waypoints,
               const tq7Api::IRoutePreferences& preferences);
  bool Remove(int32 index);
  bool RemoveAll();

 private:
  struct Entry {
    std::string path;
    int64 mtimeNs = 0;
  };
  int32 Write(const std::string& path, const tq7PWString& name, const tq7Api::IList<tq7Api::ILandmark>& waypoints,
              const tq7Api::IRoutePreferences& preferences);
  tq7PWString m_folder;
  std::vector<Entry> m_entries;
  uint32 m_nextNumber = 1;
};

}  // namespace tq7CommonUi
