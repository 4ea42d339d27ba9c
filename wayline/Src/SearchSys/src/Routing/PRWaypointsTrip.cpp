// Trip files of the waypoint list: saving the list with its name and
// preferences, loading it back (current and old layout), reading the name.
#include "Platform/Files/FileUtils.h"
#include "Platform/StrOps.h"
#include "SearchSys/inc/Common/RoutePreferences.h"
#include "SearchSys/inc/Routing/PRWaypoints.h"
#include "SearchSys/inc/Routing/TripRecords.h"
#include "SearchSys/src/Routing/RoutingLog.h"

namespace tripfile {
// Save writes only the first name. Load looks for it first and turns to the old table only when it
// cannot be opened.
const wchar kMainTable[] = u"Trip.mainTable";
const wchar kOldTable[] = u"Trip.Table";
// Compared for equality on loading, so changing this text makes trips saved earlier fail with the
// version message.
const wchar kVersion[] = u"EX_WPT_1";
}  // namespace tripfile

// --- record bodies ---

bool CTextBodyRecord::read(tq7PStream& stream) { return m_pText && stream.ReadString(*m_pText) != 0; }

// Without a string the stream is left untouched and the result is false, as in read.
bool CTextBodyRecord::write(tq7PStream& stream) { return m_pText && stream.WriteString(*m_pText) != 0; }

// Bits 0 to 2 hold the avoidances, bit 3 the driving mode, bits 4 and 5 the car type, bit 6
// traffic and bit 7 turn-arounds. Avoiding motorways with car type 2 and traffic on gives 1 + 32 +
// 64 = 97. The car type must stay within 0 to 3, or it would run into the traffic bit.
uint8 CPreferencesRecord::PackFlags(const tq7Api::IRoutePreferences& p) {
  uint32 flags = uint32(p.GetAvoidMotorways()) | uint32(p.GetAvoidTollRoads()) * 2 | uint32(p.GetAvoidFerries()) * 4 |
                 uint32(p.GetDrivingMode()) * 8 | uint32(p.GetCarType()) * 16 | uint32(p.GetUseTraffic()) * 64 |
                 uint32(p.GetAvoidTurnAroundInstructions()) * 128;
  return uint8(flags);
}

// The inverse of PackFlags, so both must change together: 97 gives motorways 1, car type (97 >> 4)
// & 3 = 2 and traffic 1. Zero switches every option off, which the old layout relies on.
void CPreferencesRecord::ApplyFlags(uint8 flags, tq7Api::IRoutePreferences& p) {
  p.SetAvoidMotorways(flags & 1);
  p.SetAvoidTollRoads((flags >> 1) & 1);
  p.SetAvoidFerries((flags >> 2) & 1);
  p.SetDrivingMode((flags >> 3) & 1);
  p.SetCarType((flags >> 4) & 3);
  p.SetUseTraffic((flags >> 6) & 1);
  p.SetAvoidTurnAroundInstructions((flags >> 7) & 1);
}

bool CPreferencesRecord::write(tq7PStream& stream) {
  if (!m_pPreferences) return false;
  uint8 flags = PackFlags(*m_pPreferences);
  // The check byte is the flags XOR the mask, so that read can undo it with the same mask. It is
  // written as one byte, the form read expects for coding 2.
  return stream.WriteInt8(int8(kCoding)) && stream.WriteUInt8(flags) && stream.WriteInt8(int8(flags ^ kCheckMask));
}

// Accepts both codings, which differ only in the width of the check value. Nothing is applied
// before the check has passed, so a damaged record leaves the preferences as they were.
bool CPreferencesRecord::read(tq7PStream& stream) {
  int8 coding;
  if (!stream.ReadInt8(&coding)) return false;
  if (coding != 1 && coding != 2) {
    ROUTING_LOG_E("CPreferencesRecord::read - unsupported preferences coding");
    return false;
  }
  uint8 flags;
  if (!stream.ReadUInt8(&flags)) return false;
  uint8 check;
  if (coding == 2) {
    int8 c;
    if (!stream.ReadInt8(&c)) return false;
    check = uint8(c);
  } else {
    // Coding 1 stores the check in four bytes. All four must be consumed, though only the lowest
    // is compared.
    int32 c;
    if (!stream.ReadInt32(&c)) return false;
    check = uint8(c & 0xFF);
  }
  if (flags != uint8(check ^ kCheckMask)) {
    ROUTING_LOG_E("CPreferencesRecord::read - bad checksum");
    return false;
  }
  // Without preferences the record is still read and checked, so a trip loads without them,
  // whereas write refuses.
  if (m_pPreferences) ApplyFlags(flags, *m_pPreferences);
  return true;
}

// The order is x, y, value, then the texts. No text count is stored, so read must follow the same
// order and a change of kTexts changes the layout.
bool CWptRecord::write(tq7PStream& stream) {
  if (!m_pWaypoint) return false;
  const vec2i& p = m_pWaypoint->GetPosition();
  if (!stream.WriteInt32(p.x) || !stream.WriteInt32(p.y) || !stream.WriteInt32(*m_pWaypoint->GetValueAddress())) return false;
  for (int32 i = 0; i < CBaseWaypoint::kTexts; ++i)
    if (!stream.WriteString(m_pWaypoint->GetText(i))) return false;
  return true;
}

// The waypoint is filled as values arrive, so a failure can leave it half changed. A later
// successful read overwrites the position, the value and every text.
bool CWptRecord::read(tq7PStream& stream) {
  if (!m_pWaypoint) return false;
  int32 x, y, icon;
  if (!stream.ReadInt32(&x) || !stream.ReadInt32(&y)) return false;
  m_pWaypoint->SetPosition(vec2i(x, y));
  if (!stream.ReadInt32(&icon)) return false;
  m_pWaypoint->SetValue(uint32(icon));
  // A text count beyond the bytes left is refused by the stream.
  tq7PWString text;
  for (int32 i = 0; i < CBaseWaypoint::kTexts; ++i) {
    if (!stream.ReadString(text)) return false;
    m_pWaypoint->SetText(i, text);
  }
  return true;
}

// --- file operations ---

namespace {

// The size query reports failure with all bits set, so an empty file still counts as existing.
bool PathExists(const tq7PWString& path) { return tq7PFiles::GetFileSize(path.GetString()) != ~uint64(0); }

void FileTitle(const tq7PWString& path, tq7PWString& title) {
  title = path;
  tq7PFiles::StripFolder(title);
  tq7PFiles::RemoveExtension(title);
}

// A table opened with a magic, else as an untagged version-0 table.
bool OpenTripTable(dbDatabase& db, dbTable15& table, const wchar* name) {
  return table.Open(db, name, 0, false) || table.Open(db, name, 0, true);
}

bool OpenReadOnly(dbDatabase& db, const tq7PWString& path) {
  return db.OpenFile(path.GetString(), nullptr, true, 0, 0) != 0;
}

// Walks from it appending every readable waypoint record; false after a
// failed insertion (logged by the caller's message with the index).
template <typename LogFailure>
bool AppendWaypoints(IWaypointsEng& list, dbTable15& table, dbTable15::iterator& it, bool& lastHandled,
                     LogFailure logFailure) {
  // One waypoint serves all records. What a failed read leaves in it is never inserted, because
  // the walk skips to the next record.
  CBaseWaypoint w;
  CWptRecord record(&w);
  lastHandled = false;
  // The index counts skipped records too. If record 0 is unreadable and inserting record 1 fails,
  // the message names 1 although the list gained nothing.
  for (int32 i = 0; !it.empty(); it.Next(), ++i) {
    // Set for a record whether readable or not, so false afterwards means the walk found no record
    // at all.
    lastHandled = true;
    if (!table.ReadRecord(it, record, 0)) continue;
    if (!list.InsertWaypoint(w, list.GetCount(), true)) {
      logFailure(i);
      return false;
    }
  }
  return true;
}

// Keeps a missing or unreadable version apart from a differing one, as Load logs a different
// message for each.
enum TVersionRead { eNoVersion, eOtherVersion, eCurrentVersion };

// The first record of a current table as its version record.
TVersionRead ReadVersion(dbTable15& table, dbTable15::iterator& it, tq7PWString& version) {
  // The iterator stays on the version record; callers must step on before reading the name.
  CVersionRecord record(&version);
  if (it.empty() || !table.ReadRecord(it, record, 0)) return eNoVersion;
  return TQ7StrCmp(version.GetString(), tripfile::kVersion) == 0 ? eCurrentVersion : eOtherVersion;
}

}  // namespace

// Builds the trip in a working file and brings it to path only with the final commit. Each step
// runs only while result is still eSaveOk, so failures before the table is closed meet in one
// clean-up. The keys set the order in which Load expects the records: version, name, preferences,
// waypoints.
IWaypointsEng::TSaveResult CSSWaypoints::Save(const tq7PWString& path, bool overwrite, bool storeGPSStart) {
  if (!overwrite && PathExists(path)) return eSaveFileExists;
  tq7PWString work(path);
  work.Append(u".tmp");
  // An earlier working file is replaced by the new database.
  dbDatabase db;
  if (!db.Create(path.GetString(), work.GetString(), 0)) {
    ROUTING_LOG_E("IWaypointsEng::Save - create database failed");
    db.Close(false);
    return eSaveFailed;
  }
  CTripTable table;
  TSaveResult result = eSaveOk;
  if (!table.Create(db, tripfile::kMainTable, 0, true, false, 0, 0, false)) {
    ROUTING_LOG_E("IWaypointsEng::Save - create table failed");
    result = eSaveFailed;
  }
  tq7PWString version;
  version.Assign(tripfile::kVersion);
  CVersionRecord versionRecord(&version);
  if (result == eSaveOk && !table.Insert(0, versionRecord, tripfile::kMinFreeSpace, 0)) {
    ROUTING_LOG_E("IWaypointsEng::Save - insert version failed");
    result = eSaveFailed;
  }
  CNameRecord nameRecord(&m_wszName);
  if (result == eSaveOk && !table.Insert(1, nameRecord, tripfile::kMinFreeSpace, 0)) {
    ROUTING_LOG_E("IWaypointsEng::Save - insert name failed");
    result = eSaveFailed;
  }
  // A list without preferences makes this record's write return false, as there are no flags to
  // pack.
  CPreferencesRecord preferences(m_pPreferences);
  if (result == eSaveOk && !table.Insert(2, preferences, tripfile::kMinFreeSpace, 0)) {
    ROUTING_LOG_E("IWaypointsEng::Save - insert preferences failed");
    result = eSaveFailed;
  }
  int32 n = GetCount();
  // Keys 0 to 2 are taken by the header records. Waypoint i gets key 3 + i, or 4 when the GPS
  // start takes key 3.
  int32 key = 3;
  TWayPoint* gps = GetGPSWaypoint();
  // The GPS start is added only to a list of exactly one waypoint, which gives the trip a start
  // and a destination.
  if (result == eSaveOk && n == 1 && storeGPSStart && gps) {
    CWptRecord record(gps);
    // A trip missing its start would load as a different route: the save
    // fails instead of reporting success.
    if (!table.Insert(key, record, tripfile::kMinFreeSpace, 0)) {
      ROUTING_LOG_E("IWaypointsEng::Save() - mainTable.insert waypoint failed");
      result = eSaveFailed;
    }
    ++key;
  }
  for (int32 i = 0; result == eSaveOk && i < n; ++i, ++key) {
    CWptRecord record(GetWaypoint(i));
    if (!table.Insert(key, record, tripfile::kMinFreeSpace, 0)) {
      ROUTING_LOG_E("IWaypointsEng::Save() - mainTable.insert waypoint failed");
      result = eSaveFailed;
    }
  }
  if (result != eSaveOk) {
    // Nothing reaches path: the working file is discarded.
    db.Close(false);
    return eSaveFailed;
  }
  // The table has to be closed before the database commits. If closing fails, the database is
  // closed without a commit.
  bool ok = table.Close() != 0;
  if (!ok) {
    db.Close(false);
    return eSaveFailed;
  }
  if (!db.Close(true)) {
    // The commit failed: path keeps its old content and the working copy
    // goes, so no stray ".tmp" stays beside it.
    tq7PFiles::DeleteFile(work.GetString());
    ROUTING_LOG_E("IWaypointsEng::Save - commit failed");
    return eSaveFailed;
  }
  return eSaveOk;
}

bool CSSWaypoints::Load(const tq7PWString& path) {
  // The list is emptied before any check, so a failed load does not bring back the earlier
  // waypoints.
  DeleteAllWaypoints();
  tq7PAString narrow(path);
  if (!PathExists(path)) {
    ROUTING_LOG_E("IWaypointsEng::Load - file path is invalid: %s", narrow.GetString());
    return false;
  }
  dbDatabase db;
  if (!OpenReadOnly(db, path)) {
    ROUTING_LOG_E("IWaypointsEng::Load - could not open database");
    return false;
  }
  CTripTable table;
  if (!OpenTripTable(db, table, tripfile::kMainTable)) {
    table.Close();
    // The database is closed first because LoadAsWaypointTable opens the same path again itself.
    db.Close(false);
    return LoadAsWaypointTable(path.GetString());
  }
  bool result = false;
  dbTable15::iterator it = table.Begin();
  tq7PWString version;
  TVersionRead read = ReadVersion(table, it, version);
  if (read == eNoVersion) {
    ROUTING_LOG_E("IWaypointsEng::Load - loading version failed");
  } else if (read == eOtherVersion) {
    ROUTING_LOG_E("IWaypointsEng::Load - this trip file has new format, but its version is %s (expected=%s)!",
                  tq7PAString(version).GetString(), tq7PAString(tripfile::kVersion).GetString());
  } else {
    it.Next();
    // The name goes straight into the member, so it stays replaced even if the preferences or a
    // waypoint fail afterwards.
    CNameRecord nameRecord(&m_wszName);
    if (it.empty() || !table.ReadRecord(it, nameRecord, 0)) {
      ROUTING_LOG_E("IWaypointsEng::Load - loading internal name failed");
    } else {
      it.Next();
      CPreferencesRecord preferences(m_pPreferences);
      if (it.empty() || !table.ReadRecord(it, preferences, 0)) {
        ROUTING_LOG_E("IWaypointsEng::Load - loading preferences failed");
      } else {
        it.Next();
        // Filled but not consulted here: a current trip with no waypoints after its header loads
        // successfully, unlike an empty old table.
        bool last;
        result = AppendWaypoints(*this, table, it, last, [&](int32 i) {
          ROUTING_LOG_E("IWaypointsEng::Load - error inserting waypoint(%i) from file %s!", i, narrow.GetString());
        });
      }
    }
  }
  // The iterator is released while its table is still open, then the table is closed before the
  // database.
  it.Release();
  table.Close();
  db.Close(false);
  return result;
}

// Reads the old layout, whose records are all waypoints, with no version, name or preferences. It
// appends to the list without clearing it; Load has already done that.
bool IWaypointsEng::LoadAsWaypointTable(const wchar* path) {
  tq7PWString p(path ? path : u"");
  if (!PathExists(p)) return false;
  dbDatabase db;
  if (!OpenReadOnly(db, p)) return false;
  CWptTable table;
  if (!OpenTripTable(db, table, tripfile::kOldTable)) {
    table.Close();
    db.Close(false);
    return false;
  }
  tq7PAString narrow(p);
  dbTable15::iterator it = table.Begin();
  bool last = false;
  bool inserted = AppendWaypoints(*this, table, it, last, [&](int32 i) {
    ROUTING_LOG_E("CSSWaypoints::LoadAsWaypointTable: Error inserting waypoint(%i) from file %s!", i,
                  narrow.GetString());
  });
  it.Release();
  table.Close();
  db.Close(false);
  // A table without records counts as a failure, as does a waypoint that could not be inserted.
  if (!inserted || !last) return false;
  // The layout holds no name, so the file's title stands in, and all preference flags are reset.
  // Both happen only after the waypoints are in.
  FileTitle(p, GetName());
  tq7Api::IRoutePreferences* prefs = GetPreferences();
  if (prefs) CPreferencesRecord::ApplyFlags(0, *prefs);
  return true;
}

// Reads only the version and name records and leaves the waypoint list alone. A version that is
// missing or differs gives false.
bool CSSWaypoints::LoadNameFromTrip(const tq7PWString& path, tq7PWString& name) {
  if (!PathExists(path)) {
    ROUTING_LOG_E("IWaypointsEng::LoadNameFromTrip - file path is invalid: %s", tq7PAString(path).GetString());
    return false;
  }
  dbDatabase db;
  if (!OpenReadOnly(db, path)) {
    ROUTING_LOG_E("IWaypointsEng::LoadNameFromTrip - opening database failed");
    return false;
  }
  CTripTable table;
  bool result = false;
  // Without a current table the file's title is the name and the call succeeds; the old table is
  // not looked for.
  if (!OpenTripTable(db, table, tripfile::kMainTable)) {
    FileTitle(path, name);
    result = true;
  } else {
    dbTable15::iterator it = table.Begin();
    tq7PWString version;
    TVersionRead read = ReadVersion(table, it, version);
    if (read == eOtherVersion) {
      ROUTING_LOG_E(
          "IWaypointsEng::LoadNameFromTrip - this trip file has new format, but its version is %s (expected=%s)!",
          tq7PAString(version).GetString(), tq7PAString(tripfile::kVersion).GetString());
    } else if (read == eCurrentVersion) {
      // The name is the second record, so the iterator steps past the version first.
      it.Next();
      CNameRecord nameRecord(&name);
      result = !it.empty() && table.ReadRecord(it, nameRecord, 0);
    }
    it.Release();
  }
  table.Close();
  db.Close(false);
  return result;
}
