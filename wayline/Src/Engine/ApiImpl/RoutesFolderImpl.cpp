/*
 * Presents the trip files of one folder as an indexed list and reads, adds, changes and deletes
 * them. Init creates the helpers and scans the folder, after which an index means a position in
 * the sorted scan. Name, preferences and landmarks come from a single loaded trip held in shared
 * members, with m_LoadedIndex telling which one; path and timestamp come from the scan alone.
 * Saving or deleting a trip rescans the folder, so an index obtained earlier may then mean another
 * trip.
 */
#include "Engine/ApiImpl/RoutesFolderImpl.h"

#include <cstdio>
#include <string>

#include "Engine/ApiImpl/ServicesManagerImpl.h"
#include "Engine/ApiImpl/Values/RoutePreferencesImpl.h"
#include "Engine/JSR293/LandmarkTexts.h"
#include "Engine/JSR293/Landmarks/JSRLandmark.h"
#include "Engine/JSR293/Landmarks/LandmarkStore.h"
#include "Platform/Files/FileUtils.h"
#include "Platform/Files/FolderData.h"
#include "Platform/Logger.h"
#include "Platform/StrOps.h"
#include "Platform/Startup/StaticData.h"
#include "Platform/System.h"
#include "Platform/TQ7Time.h"
#include "SearchSys/inc/Routing/PRWaypoints.h"

namespace tq7ApiImpl {

namespace {

const char kSource[] = "Engine/ApiImpl/RoutesFolderImpl";
// Write gives new files this same extension; the two must stay in step, or a saved trip would not
// turn up in the next scan.
const wchar kPattern[] = u"*.wpt";

// Has to be a macro: __PRETTY_FUNCTION__ and __LINE__ must expand where the message is logged, not
// inside a helper.
#define FOLDER_LOG(level, ...) \
  tq7PLogRecord::Begin((level), __PRETTY_FUNCTION__, kSource, __LINE__, "E").Write(__VA_ARGS__)

// Converts wide text for the %s arguments of the log calls. Null becomes an empty string, and
// since the result is a std::string, its c_str() lasts until the whole log statement has ended.
std::string Narrow(const wchar* text) {
  tq7PAString a(text ? text : u"");
  return a.GetString() ? a.GetString() : "";
}

}  // namespace

CRoutesFolderImpl::~CRoutesFolderImpl() {
  delete m_pFolderData;
  // The engine holds a bare pointer to m_pPreferences, so it is destroyed before the preferences
  // are released.
  if (m_pWaypoints) DestroyWaypointsEngine(m_pWaypoints);
  if (m_pServicesManager) {
    m_pServicesManager->Release(m_pPreferences);
    m_pServicesManager->Release(m_pTimestamp);
  }
  if (m_pLandmarks) m_pLandmarks->Release();
}

void CRoutesFolderImpl::Release() { delete this; }

// Creates only the helpers that don't exist yet, so a second call keeps the folder of the first
// one and just scans it again. A missing m_pTimestamp doesn't stop the scan, because GetTimestamp
// checks for it itself.
void CRoutesFolderImpl::Init(const tq7Api::IString& path, tq7Api::CServicesManager* manager) {
  m_pServicesManager = manager;
  if (!m_pFolderData) {
    tq7PWString given, folder;
    given.AssignN(path.GetBuffer() ? path.GetBuffer() : u"", uint32(path.GetLength()));
    tq7PFiles::AppendPath(folder, given.GetString());
    m_pFolderData = tq7PFolderData::Create(folder.GetString());
  }
  if (!m_pWaypoints) m_pWaypoints = CreateWaypointsEngine();
  if (manager && !m_pPreferences) manager->Produce(m_pPreferences);
  if (manager && !m_pTimestamp) manager->Produce(m_pTimestamp);
  if (m_pFolderData && m_pWaypoints && m_pPreferences) {
    Update();
  } else {
    FOLDER_LOG(TQ7_LOG_ERROR, "CRoutesFolderImpl::Init: Could not create helper objects (not enough memory)!");
  }
}

// Rereads the folder and sorts it again. Finding no files only gives a warning, as an empty folder
// is a normal state.
void CRoutesFolderImpl::Update() {
  if (!m_pFolderData) {
    FOLDER_LOG(TQ7_LOG_ERROR, "CRoutesFolderImpl::Update: The FolderData helper object was not created!");
    return;
  }
  // The cached index is a position in the old list. After a rescan the same number may belong to
  // another file, so the next getter has to load again.
  m_LoadedIndex = -1;
  if (m_pFolderData->ReadFolder(kPattern, false) > 0 && m_pFolderData->GetEntryCount() > 0) {
    ApplySortOrder();
  } else {
    FOLDER_LOG(TQ7_LOG_WARNING, "CRoutesFolderImpl::Update: No route files (%s) found (in %s)!",
               Narrow(kPattern).c_str(), Narrow(m_pFolderData->GetFolder().GetString()).c_str());
  }
}

// Sorts the scanned entries by m_SortOrder: 0 puts the newest first, 1 goes by name. The loaded
// trip is forgotten because sorting moves positions. The result is -1 on each path, sorted or not.
int32 CRoutesFolderImpl::ApplySortOrder() {
  m_LoadedIndex = -1;
  if (!m_pFolderData) {
    FOLDER_LOG(TQ7_LOG_INFO,
               "CRoutesFolderImpl::SetSortOrder: Folder data object is null (this is not an error, sorting will be "
               "applied when there will be files).");
    return -1;
  }
  switch (m_SortOrder) {
    case 0:
      m_pFolderData->Sort(0, 2, 2, false);  // time, descending
      break;
    case 1:
      m_pFolderData->Sort(0, 1, 0, false);  // name, ascending, case ignored
      break;
    default:
      Assert(false, u"false", u"Engine/ApiImpl/RoutesFolderImpl", __LINE__);
      break;
  }
  return -1;
}

int CRoutesFolderImpl::SetSortOrder(int order) {
  // Stored before sorting, so that an order chosen while there is no folder data still applies at
  // the first scan.
  m_SortOrder = order;
  return ApplySortOrder();
}

// Gives -1 while there is no folder data, which differs from 0 for a folder without trips.
int CRoutesFolderImpl::GetCount() { return m_pFolderData ? int(m_pFolderData->GetEntryCount()) : -1; }

// Reads the trip at index into the engine, then fills m_Name and a new landmark list from it.
// Valid indexes run from 0 to the entry count less one. It leaves m_LoadedIndex alone; Select sets
// that after success.
bool CRoutesFolderImpl::LoadTrip(int32 index) {
  if (!m_pFolderData) {
    FOLDER_LOG(TQ7_LOG_ERROR, "CRoutesFolderImpl::LoadTrip: Folder data object is null!");
    return false;
  }
  if (index < 0 || uint32(index) >= m_pFolderData->GetEntryCount()) {
    FOLDER_LOG(TQ7_LOG_ERROR, "CRoutesFolderImpl::LoadTrip: Requested index is too big (there are fewer trip files)!");
    return false;
  }
  const wchar* file = m_pFolderData->GetName(index);
  if (!file || !m_pWaypoints) {
    FOLDER_LOG(TQ7_LOG_ERROR, "CRoutesFolderImpl::LoadTrip: File name or waypoint db object is null!");
    return false;
  }
  // Attached before Load, since GetPreferences hands out this same object as the settings of the
  // loaded trip.
  m_pWaypoints->SetPreferences(m_pPreferences);
  tq7PWString path(file);
  if (!m_pWaypoints->Load(path)) {
    FOLDER_LOG(TQ7_LOG_ERROR, "CRoutesFolderImpl::LoadTrip: Could not load trip file %s!", Narrow(file).c_str());
    return false;
  }
  const tq7PWString& name = m_pWaypoints->GetName();
  m_Name.Assign(name.GetString() ? name.GetString() : u"", int32(name.GetLength()));
  // Each load replaces the list, so a pointer got from GetWaypoints must not be used once another
  // trip has been loaded.
  if (m_pLandmarks) m_pLandmarks->Release();
  m_pLandmarks = new CLandmarkListImpl();
  if (!m_pLandmarks) {
    FOLDER_LOG(TQ7_LOG_ERROR, "CRoutesFolderImpl::LoadTrip: Could not create landmark list (not enough memory)!");
    m_pWaypoints->DeleteAllWaypoints();
    return false;
  }
  for (int32 i = 0; i < m_pWaypoints->GetCount(); ++i) {
    const TWayPoint* point = m_pWaypoints->GetWaypoint(i);
    if (!point) {
      FOLDER_LOG(TQ7_LOG_ERROR, "CRoutesFolderImpl::LoadTrip: Aborting landmark list filling bec. source is null!");
      // A partly filled list is dropped rather than handed out as if it were the whole trip.
      m_pLandmarks->Release();
      m_pLandmarks = nullptr;
      return false;
    }
    CJSRLandmark landmark;
    FillLandmarkFromWaypoint(landmark, *point, true);
    m_pLandmarks->Add(landmark);
  }
  return true;
}

// Makes index the loaded trip and reads the file only if it isn't loaded already. Calling GetName,
// GetPreferences and GetWaypoints in turn for one index thus reads it once.
bool CRoutesFolderImpl::Select(int32 index) {
  // The test for index >= 0 matters because -1 marks "nothing loaded": without it, asking for -1
  // after a rescan would match and succeed.
  if (index == m_LoadedIndex && index >= 0) return true;
  if (!LoadTrip(index)) return false;
  m_LoadedIndex = index;
  return true;
}

// The string returned is the shared m_Name, which the next load of another trip overwrites;
// callers that need it longer must copy it.
const tq7Api::IString* CRoutesFolderImpl::GetName(int index) {
  if (Select(index)) return &m_Name;
  FOLDER_LOG(TQ7_LOG_ERROR, "CRoutesFolderImpl::GetName: Could not load trip file (index=%d)!", index);
  return nullptr;
}

const tq7Api::IRoutePreferences* CRoutesFolderImpl::GetPreferences(int index) {
  if (Select(index)) return m_pPreferences;
  FOLDER_LOG(TQ7_LOG_ERROR, "CRoutesFolderImpl::GetPreferences: Could not load trip file (index=%d)!", index);
  return nullptr;
}

const tq7Api::ILandmarkList* CRoutesFolderImpl::GetWaypoints(int index) {
  if (Select(index)) return m_pLandmarks;
  FOLDER_LOG(TQ7_LOG_ERROR, "CRoutesFolderImpl::GetWaypoints: Could not load trip file (index=%d)!", index);
  return nullptr;
}

// Answers from the scan without loading the trip, so it also works for a file that can't be
// parsed.
const tq7Api::IString* CRoutesFolderImpl::GetFilePath(int index) {
  if (!m_pFolderData) {
    FOLDER_LOG(TQ7_LOG_ERROR, "CRoutesFolderImpl::GetFilePath: Folder data object is null!");
    return nullptr;
  }
  if (index < 0 || uint32(index) >= m_pFolderData->GetEntryCount()) {
    FOLDER_LOG(TQ7_LOG_ERROR,
               "CRoutesFolderImpl::GetFilePath: Requested index is too big (there are fewer trip files)!");
    return nullptr;
  }
  const wchar* file = m_pFolderData->GetName(index);
  if (!file) {
    FOLDER_LOG(TQ7_LOG_ERROR, "CRoutesFolderImpl::GetFilePath: Could not get file name!");
    return nullptr;
  }
  // Kept in a member so that the returned pointer outlives this call; the next call replaces its
  // text.
  m_FilePath.Assign(file, int32(TQ7StrLen(file)));
  return &m_FilePath;
}

const tq7Api::ITime* CRoutesFolderImpl::GetTimestamp(int index) {
  if (!m_pFolderData) {
    FOLDER_LOG(TQ7_LOG_ERROR, "CRoutesFolderImpl::GetTimestamp: Folder data object is null!");
    return nullptr;
  }
  if (index < 0 || uint32(index) >= m_pFolderData->GetEntryCount()) {
    FOLDER_LOG(TQ7_LOG_ERROR,
               "CRoutesFolderImpl::GetTimestamp: Requested index is too big (there are fewer trip files)!");
    return nullptr;
  }
  const tq7PTime* time = m_pFolderData->GetTime(index);
  if (!time || !m_pTimestamp) {
    FOLDER_LOG(TQ7_LOG_ERROR, "CRoutesFolderImpl::GetTimestamp: Could not get time information!");
    return nullptr;
  }
  TQ7SystemTime st;
  if (!time->ToSystemTime(st)) {
    FOLDER_LOG(TQ7_LOG_ERROR, "CRoutesFolderImpl::GetTimestamp: Could not get date/time information!");
    return nullptr;
  }
  // One timestamp object serves all indexes, so a second call changes the values seen through the
  // pointer returned by the first.
  m_pTimestamp->Set(st.year, st.month, st.day, st.hour, st.minute, st.second, st.millisecond);
  return m_pTimestamp;
}

// Reads the stored name of one file after another, in the current sort order, and stops at the
// first exact match, case included. Files whose name can't be read are passed over. path is set
// only when the result is true.
bool CRoutesFolderImpl::GetTripWithName(const tq7Api::IString& name, tq7PWString& path) {
  if (!m_pFolderData) {
    FOLDER_LOG(TQ7_LOG_ERROR, "CRoutesFolderImpl::GetTripWithName: Folder data object is null!");
    return false;
  }
  if (!m_pWaypoints) return false;
  const uint16 count = uint16(m_pFolderData->GetEntryCount());
  const int32 length = name.GetLength();
  for (uint16 i = 0; i < count; ++i) {
    const wchar* file = m_pFolderData->GetName(i);
    if (!file) continue;
    tq7PWString stored;
    if (!m_pWaypoints->LoadNameFromTrip(tq7PWString(file), stored)) continue;
    if (int32(stored.GetLength()) != length) continue;
    // Lengths are equal here, so for an empty name that alone is a match and no buffer is
    // compared.
    if (length > 0 && TQ7StrNCmp(stored.GetString(), name.GetBuffer(), uint32(length)) != 0) continue;
    FOLDER_LOG(TQ7_LOG_VERBOSE, "CRoutesFolderImpl::ExistsTripWithName: Trip with name %s already exists (found in %s)!",
               Narrow(stored.GetString()).c_str(), Narrow(file).c_str());
    path.Assign(file);
    return true;
  }
  return false;
}

int CRoutesFolderImpl::Add(const tq7Api::IString& name, const tq7Api::ILandmarkList& waypoints,
                           const tq7Api::IRoutePreferences* preferences, bool overwrite) {
  return Write(name, waypoints, preferences, overwrite, nullptr);
}

// Saves a trip to target if given, else to the file already holding exactly this name, else to a
// new file. A name already in use fails with -1 unless overwrite is set. Success returns 0 after a
// rescan.
int CRoutesFolderImpl::Write(const tq7Api::IString& name, const tq7Api::ILandmarkList& waypoints,
                             const tq7Api::IRoutePreferences* preferences, bool overwrite, const wchar* target) {
  if (!m_pWaypoints || !m_pFolderData) {
    FOLDER_LOG(TQ7_LOG_ERROR, "CRoutesFolderImpl::Add: Waypoint engine or folder data object is null!");
    return -1;
  }
  // The engine and m_pPreferences are about to be overwritten, so they no longer describe the
  // loaded trip, even if saving fails later.
  m_LoadedIndex = -1;
  tq7PTime now;
  now.SetNowLocal();
  TQ7SystemTime st;
  if (!now.ToSystemTime(st)) return -1;
  char date[32];
  snprintf(date, sizeof date, "%d%.2d%.2d", int(st.year), int(st.month), int(st.day));

  tq7PWString path;
  if (target) {
    path.Assign(target);
  } else if (GetTripWithName(name, path)) {
    if (!overwrite) return -1;
  } else {
    // Month and day are padded to two digits: month 3 and day 7 make a name ending in 0307_0.wpt.
    // If that exists, 0307_1.wpt is tried, and so on up to the first free number.
    for (int32 k = 0;; ++k) {
      char file[64];
      snprintf(file, sizeof file, "%s_%d.wpt", date, k);
      tq7PWString wide;
      wide.AssignUTF8(file);
      path.Assign(m_pFolderData->GetFolder().GetString());
      tq7PFiles::AppendPath(path, wide.GetString());
      if (!tq7PFiles::Exists(path.GetString())) break;
    }
  }

  // The engine keeps only a pointer to the preferences it writes: a copy in
  // the folder's own object, so that the caller's may go.
  // A trip file always holds preferences: without the caller's, the
  // defaults (not those of the trip read last).
  if (m_pPreferences && preferences != m_pPreferences) {
    const CRoutePreferencesImpl defaults;
    m_pPreferences->Assign(preferences ? *preferences : static_cast<const tq7Api::IRoutePreferences&>(defaults));
  }
  m_pWaypoints->SetPreferences(m_pPreferences);
  m_pWaypoints->GetName().AssignN(name.GetBuffer() ? name.GetBuffer() : u"", uint32(name.GetLength()));
  // The engine may still hold the points of the trip read last, and these would be saved along
  // with the new ones.
  m_pWaypoints->DeleteAllWaypoints();
  for (int32 i = 0; i < waypoints.Count(); ++i) {
    const tq7Api::ILandmark* item = waypoints.GetAt(i);
    if (!item) continue;
    // Declared outside the if below because landmark may point to it until the waypoint has been
    // filled. Only landmarks of another implementation need this conversion.
    CJSRLandmark copy;
    const CJSRLandmark* landmark = dynamic_cast<const CJSRLandmark*>(item);
    if (!landmark) {
      copy.CopyFrom(*item);
      landmark = &copy;
    }
    CBaseWaypoint point;
    FillWaypointFromLandmark(point, *landmark);
    // Inserts at the engine's own count, not at i, so skipped null items leave no gap: with a null
    // in the middle of three, the others land at 0 and 1. A refused insert returns before Save, so
    // no file has been written.
    if (!m_pWaypoints->InsertWaypoint(point, m_pWaypoints->GetCount(), false)) return -14;
  }

  const IWaypointsEng::TSaveResult result = m_pWaypoints->Save(path, overwrite, false);
  if (result == IWaypointsEng::eSaveOk) {
    Update();
    return 0;
  }
  // With overwrite on, each failure reports the last stored error code; the finer mapping below is
  // for overwrite off.
  if (overwrite) return CStaticData::TakeLastErrorCode();
  switch (result) {
    case IWaypointsEng::eSaveFileExists:
      return -5;
    case IWaypointsEng::eSaveFailed:
      return CStaticData::TakeLastErrorCode();
    default:
      Assert(false, u"false", u"Engine/ApiImpl/RoutesFolderImpl", __LINE__);
      return -1;
  }
}

// Changes the trip at index, where a null argument means "keep what the trip has". It must be
// loaded first, as the kept parts are taken from m_Name, m_pLandmarks and m_pPreferences.
int CRoutesFolderImpl::Update(int index, const tq7Api::IString* name, const tq7Api::ILandmarkList* waypoints,
                              const tq7Api::IRoutePreferences* preferences) {
  if (!Select(index)) {
    FOLDER_LOG(TQ7_LOG_ERROR, "CRoutesFolderImpl::Update: Could not load trip file (index=%d)!", index);
    return -6;
  }
  const tq7Api::IString* nameTmp = name ? name : &m_Name;
  const tq7Api::ILandmarkList* waypointsTmp = waypoints ? waypoints : m_pLandmarks;
  // If the caller gives none, this is the folder's own object; Write recognises it and leaves the
  // loaded values as they are instead of setting defaults.
  const tq7Api::IRoutePreferences* preferencesTmp = preferences ? preferences : m_pPreferences;
  Assert(waypointsTmp != nullptr, u"waypointsTmp != 0", u"Engine/ApiImpl/RoutesFolderImpl", __LINE__);
  Assert(preferencesTmp != nullptr, u"preferencesTmp != 0", u"Engine/ApiImpl/RoutesFolderImpl", __LINE__);
  if (!waypointsTmp) return -1;

  // Copies: Add reloads nothing, but the loaded trip's objects may be
  // replaced while it rescans.
  TStringImpl newName;
  newName.Assign(*nameTmp);
  CLandmarkListImpl list;
  list.Assign(*waypointsTmp);
  // "Home" to "HOME" doesn't count as renamed and stays in its file, while "Home" to "Work" does
  // and gets written elsewhere. At most one of haveOldPath and haveOwnPath can therefore be true.
  const bool renamed = TQ7StrICmpNoAccent(newName.GetBuffer() ? newName.GetBuffer() : u"",
                                          m_Name.GetBuffer() ? m_Name.GetBuffer() : u"") != 0;
  tq7PWString oldPath;
  const bool haveOldPath = renamed && m_pFolderData && uint32(index) < m_pFolderData->GetEntryCount() &&
                           m_pFolderData->GetName(index) != nullptr;
  // Taken before Write, which rescans the folder: afterwards the same index may name a different
  // file, and that one would be deleted.
  if (haveOldPath) oldPath.Assign(m_pFolderData->GetName(index));

  // An unchanged name (case and accents aside) keeps the trip in its own
  // file: looked up by its exact name, a name changed only in case would
  // find no file and leave the trip twice.
  tq7PWString ownPath;
  const bool haveOwnPath = !renamed && m_pFolderData && uint32(index) < m_pFolderData->GetEntryCount() &&
                           m_pFolderData->GetName(index) != nullptr;
  if (haveOwnPath) ownPath.Assign(m_pFolderData->GetName(index));
  const int result = Write(newName, list, preferencesTmp, true, haveOwnPath ? ownPath.GetString() : nullptr);
  // The old file goes only after the new one has been saved, so a failed save leaves the trip as
  // it was. The rescan in Write still saw the old file, hence the second one here.
  if (result == 0 && haveOldPath) {
    m_LoadedIndex = -1;
    if (!tq7PFiles::DeleteFile(oldPath.GetString())) return -1;
    Update();
    return 0;
  }
  return result;
}

// Deletes the file at index and rescans, so later trips move down by one. If deleting fails, the
// list stays as it was.
int CRoutesFolderImpl::RemoveItem(int index) {
  if (!m_pFolderData) {
    FOLDER_LOG(TQ7_LOG_ERROR, "CRoutesFolderImpl::RemoveItem: Folder data object is null!");
    return -1;
  }
  if (index < 0 || uint32(index) >= m_pFolderData->GetEntryCount()) {
    FOLDER_LOG(TQ7_LOG_ERROR,
               "CRoutesFolderImpl::RemoveItem: Requested index is too big (there are fewer trip files)!");
    return -1;
  }
  m_LoadedIndex = -1;
  const wchar* file = m_pFolderData->GetName(index);
  if (!file || !tq7PFiles::DeleteFile(file)) return -1;
  Update();
  return 0;
}

void CRoutesFolderImpl::RemoveAll() {
  if (!m_pFolderData) {
    FOLDER_LOG(TQ7_LOG_ERROR, "CRoutesFolderImpl::RemoveAll: Folder data object is null!");
    return;
  }
  const uint16 count = uint16(m_pFolderData->GetEntryCount());
  // Always removes position 0, because each removal shifts the rest down. Counting up with three
  // files would remove the first, then the third, and find nothing at index 2, leaving the second.
  for (uint16 i = 0; i < count; ++i) RemoveItem(0);
}

}  // namespace tq7ApiImpl
