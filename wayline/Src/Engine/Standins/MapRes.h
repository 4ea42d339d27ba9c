// Stand-in of the map data resources: the installed-map list with scripted
// position look-ups, the 3-D city models and the scene's path data.
#pragma once
#include "Engine/Standins/Standins.h"
#include "Platform/DString.h"
#include "Platform/TQ7Types.h"
#include "Platform/stl/vector.h"

class CInstalledMapsList : public tq7Alloc {
 public:
  STANDIN_NEW(CInstalledMapsList)
  explicit CInstalledMapsList(const tq7PWString& folder) {
    m_folder.Assign(folder.GetString());
    uint32 n = m_folder.GetLength();
    if (n == 0 || (m_folder.GetString()[n - 1] != u'/')) m_folder.Append(u"/");
  }
  const tq7PWString& GetFolder() const { return m_folder; }
  bool Reload(int32 arg) {
    standin::Record("CInstalledMapsList::Reload %d", arg);
    return !standin::Fails("CInstalledMapsList::Reload");
  }
  void ReloadIds() { standin::Record("CInstalledMapsList::ReloadIds"); }
  // The index of the map found within radius of the position, -1 when none;
  // scripted: radius r answers hitIndex[k] for r = 5000 << k.
  int32 FindMapAtPosition(int32 x, int32 y, int32 radius) {
    standin::Record("CInstalledMapsList::FindMapAtPosition %d %d %d", x, y, radius);
    for (uint32 k = 0; k < 5; ++k)
      if ((5000 << k) == radius) return hitIndex[k];
    return -1;
  }
  uint32 GetMapId(int32 index) const {
    return index >= 0 && uint32(index) < ids.size() ? ids[index] : 0x7FFFFFFFu;
  }
  int32 GetMaxFileNumber(uint32 mapId, bool onDevice) const {
    (void)onDevice;
    for (uint32 i = 0; i < ids.size(); ++i)
      if (ids[i] == mapId) return 1;
    return -1;
  }

  // An installed map with its enabled flag set.
  bool IsEnabled(uint32 mapId) const {
    for (uint32 i = 0; i < ids.size(); ++i)
      if (ids[i] == mapId) return i >= disabled.size() || !disabled[i];
    return false;
  }

  int32 hitIndex[5] = {-1, -1, -1, -1, -1};
  tq7std::vector<uint32> ids;
  tq7std::vector<uint8> disabled;  // per entry of ids

 private:
  tq7PWString m_folder;
};

class CCityModels : public tq7Alloc {
 public:
  void Update() { standin::Record("CCityModels::Update"); }
  // The GL context was lost: loaded tiles go.
  void Reset() { standin::Record("CCityModels::Reset"); }
  bool updateFlag = false;
};

inline void PreparePathData() { standin::Record("PreparePathData"); }
inline void DrawPaths() { standin::Record("DrawPaths"); }
