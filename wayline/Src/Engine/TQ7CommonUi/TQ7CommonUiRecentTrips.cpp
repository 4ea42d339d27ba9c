/*
 * Keeps a folder of ".wpt" trip files as a list sorted by file time, and reads or writes a single
 * trip through a waypoints engine that lives for one call. Refresh rebuilds the list from the
 * folder, and the methods that change files call it before they return. An index therefore counts
 * from the latest Refresh, and one held across Add, Update, Remove or RemoveAll may name another
 * trip afterwards.
 */
#include "Engine/TQ7CommonUi/TQ7CommonUiRecentTrips.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "Engine/Graphics/BaseWaypoint.h"
#include "Engine/JSR293/LandmarkTexts.h"
#include "Engine/JSR293/Landmarks/JSRLandmark.h"
#include "Engine/ApiImpl/Values/RoutePreferencesImpl.h"
#include "Platform/Files/FileUtils.h"
#include "Platform/Startup/StaticData.h"
#include "Platform/System.h"
#include "SearchSys/inc/Routing/PRWaypoints.h"

namespace tq7CommonUi {

namespace {

std::string Narrow(const tq7PWString& text) { return std::string(tq7PAString(text.GetString()).GetString()); }

// Copies through the interface, setting by setting. A preference missing here is lost both when a
// trip is loaded and when it is written.
void CopyPreferences(tq7Api::IRoutePreferences& to, const tq7Api::IRoutePreferences& from) {
  to.SetAvoidMotorways(from.GetAvoidMotorways());
  to.SetAvoidTollRoads(from.GetAvoidTollRoads());
  to.SetAvoidFerries(from.GetAvoidFerries());
  to.SetDrivingMode(from.GetDrivingMode());
  to.SetCarType(from.GetCarType());
  to.SetUseTraffic(from.GetUseTraffic());
  to.SetAvoidTurnAroundInstructions(from.GetAvoidTurnAroundInstructions());
}

// The trip file engine with its own preferences, released with the scope.
struct TripFile {
  // The engine gets a pointer to the member preferences: Write fills them before saving and Load
  // reads them after loading. The destructor body runs before the members are destroyed, so the
  // engine goes while they still exist.
  TripFile() : engine(CreateWaypointsEngine()) {
    if (engine) engine->SetPreferences(&preferences);
  }
  ~TripFile() {
    if (engine) DestroyWaypointsEngine(engine);
  }
  // A copy would destroy the same engine a second time.
  TripFile(const TripFile&) = delete;
  TripFile& operator=(const TripFile&) = delete;
  IWaypointsEng* engine;
  tq7ApiImpl::CRoutePreferencesImpl preferences;
};

}  // namespace

CRecentTripsFolder::CRecentTripsFolder(const tq7PWString& folder) : m_folder(folder) {
  if (!tq7PFiles::Exists(m_folder.GetString())) tq7PFiles::CreateFolder(m_folder.GetString());
  Refresh();
}

tq7PWString CRecentTripsFolder::DefaultFolder() {
  tq7PWString folder;
  // When the folder exists under neither root, the loop ends with the ertRootB path, which is
  // returned and which the constructor then creates.
  for (tq7PSystem::EResourceType root : {tq7PSystem::ertRootA, tq7PSystem::ertRootB}) {
    folder = tq7PWString();
    tq7PSystem::GetAppResBasePath(folder, root, true);
    tq7PFiles::AppendPath(folder, u"Data/Recent/");
    if (tq7PFiles::Exists(folder.GetString())) break;
  }
  return folder;
}

// Leaves the list empty when the folder cannot be opened. m_nextNumber only grows here, so the
// number of a removed trip is not used again while this object lives.
void CRecentTripsFolder::Refresh() {
  m_entries.clear();
  std::string dir = Narrow(m_folder);
  if (!dir.empty() && dir.back() != '/') dir += '/';
  DIR* d = opendir(dir.c_str());
  if (!d) return;
  while (dirent* e = readdir(d)) {
    const std::string name = e->d_name;
    // The length test comes first so that size() - 4 cannot wrap; a file named just ".wpt" is
    // skipped.
    if (name.size() < 5 || name.compare(name.size() - 4, 4, ".wpt") != 0) continue;
    struct stat st;
    const std::string path = dir + name;
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    Entry entry;
    entry.path = path;
    entry.mtimeNs = int64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    m_entries.push_back(entry);
    unsigned number = 0;
    // "trip000012.wpt" gives 12 and makes 13 the next number. sscanf returns 1 once the number is
    // read, whatever text follows it.
    if (sscanf(name.c_str(), "trip%u.wpt", &number) == 1 && number >= m_nextNumber) m_nextNumber = number + 1;
  }
  closedir(d);
  // Newest first; files of one time by name, the later number first.
  std::sort(m_entries.begin(), m_entries.end(), [](const Entry& a, const Entry& b) {
    // The names are zero-padded to six digits, so comparing them as text puts trip000010 ahead of
    // trip000009.
    return a.mtimeNs != b.mtimeNs ? a.mtimeNs > b.mtimeNs : a.path > b.path;
  });
}

tq7PWString CRecentTripsFolder::GetPath(int32 index) const {
  if (index < 0 || index >= GetCount()) return tq7PWString();
  return tq7PWString(m_entries[size_t(index)].path.c_str());
}

bool CRecentTripsFolder::GetName(int32 index, tq7PWString& name) {
  if (index < 0 || index >= GetCount()) return false;
  TripFile file;
  return file.engine && file.engine->LoadNameFromTrip(GetPath(index), name);
}

bool CRecentTripsFolder::Load(int32 index, tq7Api::IList<tq7Api::ILandmark>& waypoints,
                              tq7Api::IRoutePreferences& preferences, tq7PWString& name, int64& timestamp) {
  if (index < 0 || index >= GetCount()) return false;
  TripFile file;
  if (!file.engine || !file.engine->Load(GetPath(index))) return false;
  for (int32 i = 0; i < file.engine->GetCount(); ++i) {
    const TWayPoint* point = file.engine->GetWaypoint(i);
    if (!point) continue;
    CJSRLandmark landmark;
    FillLandmarkFromWaypoint(landmark, *point, true);
    // Waypoints added before a failure stay in the caller's list, while preferences, name and
    // timestamp are still untouched.
    if (waypoints.Add(landmark) != 0) return false;
  }
  CopyPreferences(preferences, file.preferences);
  name = file.engine->GetName();
  timestamp = m_entries[size_t(index)].mtimeNs / 1000000;
  return true;
}

int32 CRecentTripsFolder::Write(const std::string& path, const tq7PWString& name,
                                const tq7Api::IList<tq7Api::ILandmark>& waypoints,
                                const tq7Api::IRoutePreferences& preferences) {
  TripFile file;
  if (!file.engine) return -14;
  CopyPreferences(file.preferences, preferences);
  file.engine->GetName() = name;
  for (int32 i = 0; i < waypoints.Count(); ++i) {
    const tq7Api::ILandmark* l = waypoints.GetAt(i);
    if (!l) continue;
    CJSRLandmark landmark;
    landmark.CopyFrom(*l);
    CBaseWaypoint point;
    FillWaypointFromLandmark(point, landmark);
    // Inserting at the current count appends, which keeps the order of the list.
    if (!file.engine->InsertWaypoint(point, file.engine->GetCount(), false)) return -14;
  }
  switch (file.engine->Save(tq7PWString(path.c_str()), true, false)) {
    case IWaypointsEng::eSaveOk:
      return 0;
    case IWaypointsEng::eSaveFileExists:
      return -5;
    default: {
      const int32 code = CStaticData::TakeLastErrorCode();
      return code ? code : -6;
    }
  }
}

int32 CRecentTripsFolder::Add(const tq7PWString& name, const tq7Api::IList<tq7Api::ILandmark>& waypoints,
                              const tq7Api::IRoutePreferences& preferences) {
  std::string dir = Narrow(m_folder);
  if (!dir.empty() && dir.back() != '/') dir += '/';
  char file[32];
  snprintf(file, sizeof file, "trip%06u.wpt", m_nextNumber);
  const int32 r = Write(dir + file, name, waypoints, preferences);
  // A failed write leaves the number for the next try, unless Refresh finds a file that already
  // carries it.
  if (r == 0) ++m_nextNumber;
  Refresh();
  return r;
}

int32 CRecentTripsFolder::Update(int32 index, const tq7PWString& name,
                                 const tq7Api::IList<tq7Api::ILandmark>& waypoints,
                                 const tq7Api::IRoutePreferences& preferences) {
  if (index < 0 || index >= GetCount()) return -12;
  // Holds the file time from the last Refresh, before the rewrite changes it on disk.
  const Entry entry = m_entries[size_t(index)];
  const int32 r = Write(entry.path, name, waypoints, preferences);
  // The trip keeps its place among the others.
  struct timespec times[2];
  // times[0] is the access time and times[1] the modification time; 1500000000 ns splits into 1 s
  // and 500000000 ns.
  times[0].tv_sec = times[1].tv_sec = time_t(entry.mtimeNs / 1000000000);
  times[0].tv_nsec = times[1].tv_nsec = long(entry.mtimeNs % 1000000000);
  utimensat(AT_FDCWD, entry.path.c_str(), times, 0);
  Refresh();
  return r;
}

bool CRecentTripsFolder::Remove(int32 index) {
  if (index < 0 || index >= GetCount()) return false;
  const bool removed = unlink(m_entries[size_t(index)].path.c_str()) == 0;
  Refresh();
  return removed;
}

bool CRecentTripsFolder::RemoveAll() {
  bool all = true;
  // unlink stands before "&& all", so the remaining files are still tried after one fails.
  for (const Entry& e : m_entries) all = unlink(e.path.c_str()) == 0 && all;
  Refresh();
  return all;
}

}  // namespace tq7CommonUi
