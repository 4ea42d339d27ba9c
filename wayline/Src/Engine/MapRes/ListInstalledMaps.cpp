/*
 * Keeps the list of known maps and the region files installed for them, and reconciles both with a
 * server's reply. Reload drives this: Load reads the reply or the backup file, MergeServerList
 * works a reply into the present list, and ReloadRegionList_Offbrd compares the files on disk with
 * the loaded regions. Other tables refer to maps, regions and country blocks by their position, so
 * a removal from one of these vectors calls for renumbering or rebuilding its users. A separate
 * sorted index, filled from the region files, finds level tile records by key.
 */
#include "Engine/MapRes/ListInstalledMaps.h"

#include <algorithm>
#include <cstdint>

#include "Engine/MapRes/LinkRecord.h"
#include "Engine/MapRes/MapInfo.h"
#include "Engine/QTMap/MapPolygons.h"
#include "Engine/Utils/TilesDiskCache.h"
#include "Platform/Files/BuffBinFile.h"
#include "Platform/Files/ContentHeader.h"
#include "Platform/Files/FileUtils.h"
#include "Platform/Files/FolderData.h"
#include "Platform/LanguageCode.h"
#include "Platform/Logger.h"
#include "Platform/StrOps.h"
#include "Platform/Imaging/Geometry2D.h"
#include "Platform/Streams/FileStream.h"
#include "Platform/Streams/MemStream.h"
#include "Platform/System.h"

namespace {
const wchar kBackupName[] = u"MapsListBackup.txt";
// The fixed bytes of a list entry are map id 4, version 4, kind 1 and three counts of 4 each, 21
// in total. Load uses this to check a count against the stream, Save to work out the size.
enum : uint32 { kEntryFixedBytes = 21, kBackupBuffer = 1024 };

// Digits come out lowest first and are appended backwards. The loop body runs at least once, so 0
// becomes "0"; the largest value has 10 digits and fits the buffer.
void AppendNumber(tq7PWString& s, uint32 v) {
  wchar digits[11];
  uint32 n = 0;
  do {
    digits[n++] = wchar(u'0' + v % 10);
    v /= 10;
  } while (v);
  while (n) s.AppendChar(digits[--n]);
}

// Decimal digits of [from, to) of text; false when there are none or
// something else stands there.
bool ParseNumber(const wchar* from, const wchar* to, uint32& out) {
  if (from >= to) return false;
  uint64 v = 0;
  for (const wchar* p = from; p < to; ++p) {
    if (*p < u'0' || *p > u'9') return false;
    v = v * 10 + uint32(*p - u'0');
    // Tested after each digit, so the 64-bit sum cannot overflow however long the text is.
    if (v > 0xFFFFFFFFull) return false;
  }
  out = uint32(v);
  return true;
}

void PutLE(tq7std::vector<uint8>& b, uint32 v, uint32 bytes) {
  for (uint32 i = 0; i < bytes; ++i) b.push_back(uint8(v >> (8 * i)));
}

// Every file of folder matching pattern deleted.
void DeleteMatching(const tq7PWString& folder, const wchar* pattern) {
  // The listing returns names with their path, so they can go to DeleteFile without the folder.
  tq7PFolderData listing(folder.GetString());
  listing.ReadFolder(pattern, false);
  for (uint32 i = 0; i < listing.GetEntryCount(); ++i) {
    const wchar* name = listing.GetName(int32(i));
    if (name) tq7PFiles::DeleteFile(name);
  }
}
}  // namespace

CInstalledMapsList* CInstalledMapsList::Create(IHost* host, const tq7PWString& folder) {
  return new CInstalledMapsList(host, folder);
}

void CInstalledMapsList::Destroy(CInstalledMapsList* list) { delete list; }

CInstalledMapsList::CInstalledMapsList(IHost* host, const tq7PWString& folder) : m_pHost(host) {
  m_folder.Assign(folder.GetString());
  uint32 n = m_folder.GetLength();
  // Later code appends file names directly to the folder, so it must end with a slash. An empty
  // folder stays empty and is tested as such.
  if (n && m_folder.GetString()[n - 1] != u'/') m_folder.AppendChar(u'/');
}

CInstalledMapsList::~CInstalledMapsList() { Clear(true); }

// The regions go in either case. With all set the map entries go too, and with them the country
// index and the unique ids that refer to them.
void CInstalledMapsList::Clear(bool all) {
  DestroyRegions();
  if (!all) return;
  DeleteEntries(m_maps);
  m_countryIndex.clear();
  m_MapUniqueId.clear();
  m_current = -1;
}

void CInstalledMapsList::DeleteEntries(tq7std::vector<TMapEntry*>& entries) {
  for (TMapEntry* e : entries) delete e;
  entries.clear();
}

void CInstalledMapsList::OnlineFolder(tq7PWString& out) const {
  out.Assign(m_pHost ? m_pHost->GetOnlineFolder() : u"");
  uint32 n = out.GetLength();
  if (n && out.GetString()[n - 1] != u'/') out.AppendChar(u'/');
}

bool CInstalledMapsList::BackupExists(const tq7PWString& folder) {
  tq7PWString path(folder.GetString());
  path.Append(kBackupName);
  return tq7PFiles::Exists(path.GetString());
}

// The list owns the entry only when this returns true; on false the caller still has to delete it.
// The country index and the unique ids are brought up to date here, so a successful caller has
// nothing more to do.
bool CInstalledMapsList::Append(TMapEntry* entry) {
  if (!entry || !m_maps.push_back(entry)) return false;
  RebuildCountryIndex();
  AddUniqueIds();
  return true;
}

uint32 CInstalledMapsList::GetMapId(int32 index) const {
  return index >= 0 && uint32(index) < m_maps.size() ? m_maps[index]->mapId : 0x7FFFFFFFu;
}

// ---- the server list ---------------------------------------------------------------

bool CInstalledMapsList::ReadEntry(tq7PStream& s, TMapEntry& e) {
  uint32 n = 0;
  if (!s.ReadUInt32(&e.mapId) || !s.ReadUInt32(&e.version) || !s.ReadUInt8(&e.kind) || !s.ReadUInt32(&n)) return false;
  // The count is checked against the bytes left before the loop starts, so a damaged count cannot
  // make the name grow without end. The pairs and the codes below follow the same rule.
  if (n > kMaxListCount || s.GetSize() - s.GetPosition() < uint64(n) * 2) return false;
  e.name.Empty();
  for (uint32 i = 0; i < n; ++i) {
    uint16 c = 0;
    if (!s.ReadUInt16(&c)) return false;
    e.name.AppendChar(wchar(c));
  }
  int32 p = 0;
  if (!s.ReadInt32(&p) || p < 0 || uint32(p) > kMaxListCount || s.GetSize() - s.GetPosition() < uint64(p) * 2)
    return false;
  e.pairs.clear();
  for (int32 i = 0; i < p; ++i) {
    uint8 country = 0, attribute = 0;
    if (!s.ReadUInt8(&country) || !s.ReadUInt8(&attribute)) return false;
    // The country number goes into the low byte and its attribute into the high byte: country 5
    // with attribute 2 is stored as 0x0205. Readers of pairs mask with 0xFF to get the country.
    if (!e.pairs.push_back(uint16(country | attribute << 8))) return false;
  }
  int32 b = 0;
  if (!s.ReadInt32(&b) || b < 0 || uint32(b) > kMaxListCount || s.GetSize() - s.GetPosition() < uint64(b)) return false;
  e.codes.clear();
  if (b && (!e.codes.resize(uint32(b)) || s.Read(e.codes.data(), uint32(b)) != uint32(b))) return false;
  // The stream says nothing about files, so the flag starts false and MarkFilesOnDevice sets it
  // from the folder.
  e.onDevice = false;
  return true;
}

// A memory stream counts as the server's reply; another stream is taken as the backup file, and is
// replaced by the backup in the online folder when it is not open. Backup entries join the list
// one by one, while a reply is collected whole first, so that a broken reply leaves the present
// list unchanged.
bool CInstalledMapsList::Load(tq7PStream& stream) {
  const bool reply = stream.GetStreamType() == TQ7_STREAM_MEMORY;
  tq7PBinFile backupFile;
  tq7PStream* s = &stream;
  if (!stream.IsOpen()) {
    if (reply) return false;
    tq7PWString path;
    OnlineFolder(path);
    path.Append(kBackupName);
    if (!tq7PFiles::Exists(path.GetString()) || !backupFile.Open(path.GetString(), 2, kBackupBuffer, 0))
      return true;  // no backup yet
    s = &backupFile;
    if (!s->IsOpen()) return false;
  }
  uint32 header = 0;
  int32 count = 0;
  if (!s->ReadUInt32(&header) || !s->ReadInt32(&count) || count < 0) return false;
  if (count == 0)
    TQ7_LOG(TQ7_LOG_ERROR, "Server maps list empty! Perhaps no server is available for current client version");
  // every entry takes at least its fixed bytes
  if (uint64(count) * kEntryFixedBytes > s->GetSize() - s->GetPosition()) return false;
  tq7std::vector<TMapEntry*> collected;
  for (int32 i = 0; i < count; ++i) {
    TMapEntry* e = new TMapEntry();
    if (!e || !ReadEntry(*s, *e)) {
      delete e;
      DeleteEntries(collected);
      // Entries of a backup read before the bad one are already in the list, so the index and the
      // ids must be made to cover them.
      if (!reply) {
        RebuildCountryIndex();
        AddUniqueIds();
      }
      return false;
    }
    if (reply) {
      if (!collected.push_back(e)) delete e;
      continue;
    }
    bool duplicate = false;
    for (TMapEntry* m : m_maps)
      duplicate = duplicate || (m->mapId == e->mapId && (m->version == e->version || e->version == kAnyVersion));
    if (duplicate || !m_maps.push_back(e)) delete e;
  }
  if (reply) {
    // MergeServerList removes the entries it keeps from collected, so the deletion below frees
    // just the ones left over. When it returns false the list is as it was, and the host is told
    // and sent offline; an empty reply is reported with code 2.
    bool merged = count > 0 && MergeServerList(collected);
    DeleteEntries(collected);
    if (!merged) {
      if (m_pHost) {
        m_pHost->OnOnlineModeFailed(count == 0 ? 2 : 0);
        m_pHost->GoOffline();
      }
      return true;
    }
  }
  // The flags must follow the merge, because entries taken from the reply arrive without them.
  MarkFilesOnDevice();
  if (reply) {
    tq7PWString path;
    OnlineFolder(path);
    path.Append(kBackupName);
    if (!SaveBackup(path)) return false;
  }
  RebuildCountryIndex();
  AddUniqueIds();
  int32 shown = m_pHost ? m_pHost->GetShownMapId() : -1;
  if (shown != -1) {
    int32 i = FindMapIndex(uint32(shown));
    if (i != -1) m_current = i;
  }
  return true;
}

// Writes the layout that ReadEntry reads, built in memory first so that the stream gets it in one
// write. An entry with a name of 6 characters, 2 pairs and no codes takes 21 + 12 + 4 = 37 bytes.
// The onDevice flag is not part of the layout.
bool CInstalledMapsList::Save(tq7PStream& stream) {
  uint32 size = 8;
  for (const TMapEntry* e : m_maps)
    size += kEntryFixedBytes + 2 * e->name.GetLength() + 2 * e->pairs.size() + e->codes.size();
  tq7std::vector<uint8> b;
  if (!b.reserve(size)) return false;
  PutLE(b, 0, 4);
  PutLE(b, m_maps.size(), 4);
  for (const TMapEntry* e : m_maps) {
    PutLE(b, e->mapId, 4);
    PutLE(b, e->version, 4);
    PutLE(b, e->kind, 1);
    PutLE(b, e->name.GetLength(), 4);
    for (uint32 i = 0; i < e->name.GetLength(); ++i) PutLE(b, uint16(e->name[i]), 2);
    PutLE(b, e->pairs.size(), 4);
    for (uint16 p : e->pairs) PutLE(b, p, 2);
    PutLE(b, e->codes.size(), 4);
    for (uint8 c : e->codes) PutLE(b, c, 1);
  }
  TQ7_ASSERT_TEXT(b.size() == size, "TmpStream.Tell() == nSize");
  return stream.Write(b.data(), b.size()) == b.size();
}

bool CInstalledMapsList::SaveBackup(const tq7PWString& path) {
  tq7PBinFile file;
  if (!file.Open(path.GetString(), 3, kBackupBuffer, 0) || !file.IsOpen()) return false;
  if (!Save(file)) {
    file.Close();
    // A half-written backup must not stay: Reload would fail to load it and clear the online
    // folder as corrupted.
    tq7PFiles::DeleteFile(path.GetString());
    return false;
  }
  file.Close();
  return true;
}

// Reads map id and version from file names of the form "12_345.map", here map 12 in version 345.
// Names that do not parse are passed over. Flags are set but never cleared here, so an entry whose
// file has gone keeps its flag.
void CInstalledMapsList::MarkFilesOnDevice() {
  tq7PWString folder;
  OnlineFolder(folder);
  if (folder.IsEmpty()) return;
  tq7PFolderData listing(folder.GetString());
  listing.ReadFolder(u"*.map", false);
  for (uint32 i = 0; i < listing.GetEntryCount(); ++i) {
    const wchar* path = listing.GetName(int32(i));
    if (!path) continue;
    const wchar* name = path;
    for (const wchar* p = path; *p; ++p)
      if (*p == u'/') name = p + 1;
    const wchar* under = name;
    while (*under && *under != u'_') ++under;
    if (!*under) continue;
    const wchar* dot = under + 1;
    while (*dot && *dot != u'.') ++dot;
    uint32 mapId = 0, version = 0;
    if (!*dot || dot == under + 1) continue;  // "12_.map"
    if (!ParseNumber(name, under, mapId) || !ParseNumber(under + 1, dot, version)) continue;
    // One file marks one entry, the first that fits.
    for (TMapEntry* e : m_maps)
      if (e->mapId == mapId && (e->version == version || version == kAnyVersion)) {
        e->onDevice = true;
        break;
      }
  }
}

// The index holds positions in m_maps, so it is out of date as soon as an entry is inserted before
// others or removed. One map appears once for each of its pairs.
void CInstalledMapsList::RebuildCountryIndex() {
  m_countryIndex.clear();
  for (uint32 i = 0; i < m_maps.size(); ++i)
    for (uint16 p : m_maps[i]->pairs) m_countryIndex.push_back(TCountryRef{uint32(p & 0xFF), i});
}

// Gives each map id a small number below kMaxUniqueIds, in the order the ids turn up. Known ids
// keep their number, so calling this again after adding maps does not disturb numbers already in
// use.
void CInstalledMapsList::AddUniqueIds() {
  for (const TMapEntry* e : m_maps) {
    bool known = false;
    for (const TUnique& u : m_MapUniqueId) known = known || u.mapId == e->mapId;
    if (known) continue;
    uint32 index = m_MapUniqueId.size();
    if (index >= kMaxUniqueIds) {
      // every index is taken: reuse the index of a map id no longer listed
      index = kNoUniqueId;
      for (TUnique& u : m_MapUniqueId)
        if (u.index < kMaxUniqueIds && FindMapIndex(u.mapId) == -1) {
          index = u.index;
          u.index = kNoUniqueId;
          break;
        }
      if (index == kNoUniqueId)
        TQ7_LOG(TQ7_LOG_ERROR, "No unique index left for map %d", int32(e->mapId));
    }
    m_MapUniqueId.push_back(TUnique{e->mapId, index});
  }
}

// Starts the numbering again from the present list, so a map may get another number than before
// and numbers taken earlier no longer hold.
void CInstalledMapsList::ReloadIds() {
  m_MapUniqueId.clear();
  AddUniqueIds();
}

uint32 CInstalledMapsList::GetMapUniqueId(uint32 mapId) const {
  for (const TUnique& u : m_MapUniqueId)
    if (u.mapId == mapId && u.index < kMaxUniqueIds) return u.index;
  TQ7_ASSERT_TEXT(false, "it != m_MapUniqueId.end() && it->second < 32");
  return kNoUniqueId;
}

// ---- merging the server's list ---------------------------------------------------------

void CInstalledMapsList::AddCountryCodes(const TMapEntry& entry, tq7std::vector<tq7PWString>& list) {
  // The list collects each country once, compared without regard to case, with new codes put at
  // the front: countries A then B give B, A. Country 255 has no code and adds an empty text.
  for (uint16 p : entry.pairs) {
    uint8 country = uint8(p & 0xFF);
    tq7PWString code;
    if (country != 255) {
      const char* iso = CountryIso3FromIndex(country);
      for (; iso && *iso; ++iso) code.AppendChar(wchar(uint8(*iso)));
    }
    bool present = false;
    for (const tq7PWString& t : list) present = present || TQ7StrICmp(t.GetString(), code.GetString()) == 0;
    if (!present) list.insert(list.begin(), code);
  }
}

// Works a reply into m_maps in three stages: sort the reply, ask the host about maps on the device
// that are affected, then change the list. A refusal of a withdrawal returns false before anything
// has been changed. Entries moved into m_maps are erased from server, whose remaining ones still
// belong to the caller.
bool CInstalledMapsList::MergeServerList(tq7std::vector<TMapEntry*>& server) {
  auto swapped = [](uint32 v) { return (v << 16) | (v >> 16); };
  auto before = [&](const TMapEntry* a, const TMapEntry* b) {
    if (int32(a->mapId) != int32(b->mapId)) return int32(a->mapId) > int32(b->mapId);
    // The low half of a version weighs more than the high half in this order: 0x00010002 comes
    // before 0x00020001. Maps with the higher id come first.
    return swapped(a->version) > swapped(b->version);
  };
  for (uint32 i = 1; i < server.size(); ++i)
    for (uint32 j = i; j > 0 && before(server[j], server[j - 1]); --j) {
      TMapEntry* t = server[j];
      server[j] = server[j - 1];
      server[j - 1] = t;
    }
  // Relies on the sort above: the first entry with this id is the one the order prefers.
  auto newest = [&](uint32 mapId) -> TMapEntry* {
    for (TMapEntry* s : server)
      if (s->mapId == mapId) return s;
    return nullptr;
  };
  auto exact = [&](uint32 mapId, uint32 version) -> TMapEntry* {
    for (TMapEntry* s : server)
      if (s->mapId == mapId && s->version == version) return s;
    return nullptr;
  };
  tq7std::vector<tq7PWString> updates, versionsGone, mapsGone;
  for (const TMapEntry* e : m_maps) {
    if (!e->onDevice) continue;
    TMapEntry* first = newest(e->mapId);
    if (exact(e->mapId, e->version)) {
      // first cannot be null here, since an exact match implies that the server lists the map.
      if (first->version > e->version) AddCountryCodes(*e, updates);
    } else {
      AddCountryCodes(*e, first ? versionsGone : mapsGone);
    }
  }
  bool update = false;
  // The host gets one question at most, the gravest first: maps no longer offered, then versions
  // no longer offered, then updates. Refusing an update is no failure; the entries on the device
  // just stay as they are.
  if (!mapsGone.empty()) {
    if (m_pHost && !m_pHost->OnlineModeAction(kMapsWithdrawn, mapsGone)) return false;
  } else if (!versionsGone.empty()) {
    if (m_pHost && !m_pHost->OnlineModeAction(kVersionsWithdrawn, versionsGone)) return false;
  } else if (!updates.empty()) {
    update = !m_pHost || m_pHost->OnlineModeAction(kUpdateMaps, updates);
  }
  for (uint32 i = 0; i < m_maps.size();) {
    TMapEntry* e = m_maps[i];
    TMapEntry* first = newest(e->mapId);
    if (exact(e->mapId, e->version)) {
      // A map without files moves to the server's version silently, one with files needs the
      // host's consent. The old files are deleted before the version changes, and onDevice becomes
      // false with the copied fields, since the new version has yet to be fetched.
      if ((!e->onDevice || update) && first->version > e->version) {
        if (e->onDevice) DeleteOffboardMapCache(int32(e->mapId), true);
        e->name.Assign(first->name.GetString());
        e->mapId = first->mapId;
        e->kind = first->kind;
        e->box = first->box;
        e->version = first->version;
        e->pairs = first->pairs;
        e->codes = first->codes;
        e->onDevice = first->onDevice;
        first->onDevice = false;
      }
      ++i;
      continue;
    }
    // The server no longer lists this version. Its files go first, then the entry; i is not
    // advanced, as the next entry moves into its place.
    if (e->onDevice) DeleteOffboardMapCache(int32(e->mapId), true);
    delete e;
    m_maps.erase(m_maps.begin() + i, m_maps.begin() + i + 1);
  }
  for (uint32 i = 0; i < server.size();) {
    // Tested anew for each server entry, so of several versions of an unlisted map just the first
    // in sort order is added. This also brings back a map whose listed version was withdrawn
    // above.
    if (FindMapIndex(server[i]->mapId) == -1 && m_maps.push_back(server[i])) {
      server.erase(server.begin() + i, server.begin() + i + 1);
      continue;
    }
    ++i;
  }
  if (m_current >= int32(m_maps.size())) m_current = -1;
  return true;
}

// Deletes the files of one map from the online folder and, if asked, its region files with their
// country blocks. The region records themselves stay in m_regions, so the loop's indexes keep
// their meaning; ReloadRegionList_Offbrd drops them later when it misses their files.
void CInstalledMapsList::DeleteOffboardMapCache(int32 mapId, bool alsoRegions) {
  if (m_pHost) m_pHost->DropMap(uint32(mapId));
  TQ7_LOG(TQ7_LOG_ERROR, "Delete old version data for map %d", mapId);
  tq7PWString folder, pattern;
  OnlineFolder(folder);
  AppendNumber(pattern, uint32(mapId));
  // The underscore ends the number, so "12_*.*" does not catch the files of map 123.
  pattern.Append(u"_*.*");
  if (!folder.IsEmpty()) DeleteMatching(folder, pattern.GetString());
  if (!alsoRegions) return;
  bool deleted = false;
  for (uint32 i = 0; i < m_regions.size(); ++i) {
    if (m_regions[i]->mapId != uint32(mapId)) continue;
    DeleteRegionFile(m_regions[i]);
    RemoveRegionCountryBlocks(i);
    deleted = true;
  }
  if (deleted && m_pHost) m_pHost->RefreshContent();
}

bool CInstalledMapsList::RemoveMap(uint32 index) {
  if (index >= m_maps.size()) return false;
  // Copied first, because the entry it comes from is deleted in the loop. The loop removes the map
  // in each listed version.
  const uint32 mapId = m_maps[index]->mapId;
  DeleteOffboardMapCache(int32(mapId), true);
  for (uint32 i = 0; i < m_maps.size();) {
    if (m_maps[i]->mapId != mapId) {
      ++i;
      continue;
    }
    // The current index must follow the entries that move up: with 5 current and entry 2 removed
    // it becomes 4.
    if (m_current == int32(i)) {
      m_current = -1;
    } else if (m_current > int32(i)) {
      --m_current;
    }
    delete m_maps[i];
    m_maps.erase(m_maps.begin() + i, m_maps.begin() + i + 1);
  }
  RebuildCountryIndex();
  tq7PWString folder, backup;
  OnlineFolder(folder);
  if (!folder.IsEmpty()) {
    backup.Assign(folder.GetString());
    backup.Append(kBackupName);
    // The backup has to be written before Reload, which loads it again. With the old one still
    // there, the removed map would come back into the list as an entry not yet known.
    if (!SaveBackup(backup)) {
      tq7PAString text;
      text.AssignW(backup.GetString());
      TQ7_LOG(TQ7_LOG_ERROR, "Failed to save offboard maps list in %s", text.GetString());
    }
  }
  // the region records of the deleted files go
  return Reload(false, nullptr);
}

// ---- the full rebuild --------------------------------------------------------------------

bool CInstalledMapsList::Reload(bool clearRegions, tq7PStream* serverList) {
  if (m_pHost && !m_pHost->WaitUntilCommandsFinished())
    TQ7_ASSERT_TEXT(false, "m_pSceneMgr->GetEngine()->GetJSRServer()->WaitUntilIsFinished()");
  tq7PWString folder, backup;
  OnlineFolder(folder);
  backup.Assign(folder.GetString());
  backup.Append(kBackupName);
  int32 shown = m_pHost ? m_pHost->GetShownMapId() : -1;
  if (clearRegions) Clear(false);
  if (!serverList) {
    tq7PBinFile file;
    // a missing backup is no error (and raises none)
    if (!folder.IsEmpty() && tq7PFiles::Exists(backup.GetString()) &&
        file.Open(backup.GetString(), 2, kBackupBuffer, 0) && file.IsOpen() && !Load(file)) {
      TQ7_LOG(TQ7_LOG_ERROR, "Offboard maps list corrupted - clear offboard cache");
      file.Close();
      // The backup itself matches "*.txt" and goes as well, so the next start does not stumble
      // over it again.
      for (const wchar* pattern : {u"*.dat1", u"*.db", u"*.map", u"*.txt"}) DeleteMatching(folder, pattern);
      // the map files of the installed regions went too: the regions load
      // again below and write them anew
      DestroyRegions();
    }
  } else if (!Load(*serverList)) {
    TQ7_LOG(TQ7_LOG_ERROR, "Error loading online offboard maps list");
  }
  bool regionsChanged = false, listChanged = false, mustDisconnect = false;
  if (!ReloadRegionList_Offbrd(regionsChanged, listChanged, mustDisconnect)) {
    TQ7_LOG(TQ7_LOG_ERROR, "Error reloading local cached regions");
    return false;
  }
  // The tile cache is renewed before the owners are worked out. If that fails, the reload ends
  // here without saving the list or telling the host that it is done.
  if (regionsChanged) {
    if (m_pHost && !m_pHost->RefreshTileCache()) {
      TQ7_LOG(TQ7_LOG_ERROR, "Error updating 2nd level tiles cache");
      return false;
    }
    ResetCountryBlockOwners();
  }
  if (listChanged) {
    if (m_current == -1 && shown != -1) {
      int32 i = FindMapIndex(uint32(shown));
      if (i != -1) m_current = i;
    }
    // Entries may have been added from region files or removed for their sake, so the backup is
    // written again to match.
    if (folder.IsEmpty() || !SaveBackup(backup)) {
      tq7PAString text;
      text.AssignW(backup.GetString());
      TQ7_LOG(TQ7_LOG_ERROR, "Failed to save offboard maps list in %s", text.GetString());
    }
  }
  if (mustDisconnect && m_pHost) m_pHost->Disconnect();
  if (m_pHost) m_pHost->OnListReloaded();
  return true;
}

// ---- finding maps --------------------------------------------------------------------------

int32 CInstalledMapsList::FindMapIndex(uint32 mapId) const {
  for (uint32 i = 0; i < m_maps.size(); ++i)
    if (m_maps[i]->mapId == mapId) return int32(i);
  return -1;
}

int32 CInstalledMapsList::FindEntry(uint32 mapId, uint32 version) const {
  for (uint32 i = 0; i < m_maps.size(); ++i)
    if (m_maps[i]->mapId == mapId && (version == kAnyVersion || m_maps[i]->version == version)) return int32(i);
  return -1;
}

// The first map of the country with files on the device wins. Without one the last listed map is
// returned, and found tells an unlisted country from the rest.
int32 CInstalledMapsList::FindMapByCountry(uint32 country, bool& found) const {
  found = false;
  int32 last = -1;
  for (const TCountryRef& r : m_countryIndex) {
    if (r.country != country) continue;
    found = true;
    if (m_maps[r.index]->onDevice) return int32(r.index);
    last = int32(r.index);
  }
  return last;
}

bool CInstalledMapsList::IsMapAtPosition(const vec2i& p, uint32 index, int32 radius) {
  if (radius == -1) radius = 5000;
  bool inWorld = p.x >= -18000000 && p.x <= 18000000 && p.y >= -9000000 && p.y <= 9000000;
  // Without a host or outside the coordinate range the country becomes 255, which stands for none
  // and ends the search below.
  int32 country = inWorld && m_pHost ? m_pHost->GetCountryAt(p, radius) : 255;
  if (country < 0 || country >= 255) return false;
  for (const TCountryRef& r : m_countryIndex)
    if (r.country == uint32(country) && r.index == index) return true;
  return false;
}

// Tries the position itself against the maps, then eight points around it at half the radius:
// 20000 probes 10000 units away. Each point is tried with all maps before the next one, so the
// order of the probes decides when two maps are near.
int32 CInstalledMapsList::FindMapAtPosition(const vec2i& p, int32 radius) {
  if (radius < 1) radius = 5000;
  int32 h = radius >> 1;
  for (uint32 i = 0; i < m_maps.size(); ++i)
    if (IsMapAtPosition(p, i, radius)) return int32(i);
  // a probe beyond the coordinate range (a position without a fix is at its end) stays at the end
  const auto at = [&p](int64 dx, int64 dy) {
    const auto clamp = [](int64 v) { return int32(std::clamp<int64>(v, INT32_MIN, INT32_MAX)); };
    return vec2i(clamp(p.x + dx), clamp(p.y + dy));
  };
  const vec2i probes[8] = {at(-h, -h), at(0, -h), at(h, -h), at(h, 0), at(h, h), at(0, h), at(-h, h), at(-h, 0)};
  for (const vec2i& q : probes)
    for (uint32 i = 0; i < m_maps.size(); ++i)
      if (IsMapAtPosition(q, i, radius)) return int32(i);
  return -1;
}

// With needRegion set, a map found at the position counts just when a region of it is loaded.
// Otherwise, and also when no map was found at all, the choice falls to the region with the
// nearest box centre, or -1 without regions.
int32 CInstalledMapsList::FindNearestMapId(const vec2i& p, bool needRegion) {
  int32 i = FindMapAtPosition(p, 20000);
  if (i != -1) {
    uint32 id = GetMapId(i);
    if (!needRegion) return int32(id);
    for (const TRegion* r : m_regions)
      if (r->mapId == id) return int32(id);
  }
  if (m_regions.empty()) return -1;
  // the region whose box centre is nearest
  const TRegion* best = nullptr;
  double bestDistance = 0;
  for (const TRegion* r : m_regions) {
    // Computed in double, since the sum of two box edges and the squares would overflow 32 bits.
    double dx = (double(r->box.left) + r->box.right) / 2 - p.x, dy = (double(r->box.top) + r->box.bottom) / 2 - p.y;
    double d = dx * dx + dy * dy;
    if (!best || d < bestDistance) {
      best = r;
      bestDistance = d;
    }
  }
  return int32(best->mapId);
}

bool CInstalledMapsList::IsCountryAvailable(uint32 country, uint32 mapId) {
  // Offline the answer comes from the country blocks of the installed regions of this map. Online
  // the pairs of the listed maps decide.
  if (!m_pHost || !m_pHost->IsOnline()) {
    for (const TRegion* r : m_regions) {
      if (r->mapId != mapId) continue;
      for (uint16 k : r->blocks)
        if (k < m_blocks.size() && m_blocks[k].country == country) return true;
    }
    return false;
  }
  for (const TMapEntry* e : m_maps)
    for (uint16 p : e->pairs)
      if ((p & 0xFF) == country) return true;
  return false;
}

void CInstalledMapsList::SelectMap(int32 index) {
  if (index < 0 || uint32(index) >= m_maps.size() || !m_pHost) return;
  // Asked of the current map service, also when it shows no map yet.
  if (m_pHost->ShowMapId(m_maps[index]->mapId)) m_current = index;
}

// ---- files and countries of a map ------------------------------------------------------------

int32 CInstalledMapsList::GetMaxFileNumber(uint32 mapId, bool onDeviceOnly) const {
  uint32 best = 0;
  for (const TMapEntry* e : m_maps)
    if (e->mapId == mapId && (!onDeviceOnly || e->onDevice) && e->version > best) best = e->version;
  return best == 0 ? -1 : int32(best);
}

// Builds for example "12_7.map" in the online folder for map 12 with 7 as its greatest version.
// The path is left untouched when there is no definite version, so the caller should pass an empty
// one to recognise this.
void CInstalledMapsList::GetNewestMapFilePath(uint32 mapId, tq7PWString& path) const {
  uint32 best = 0;
  for (const TMapEntry* e : m_maps)
    if (e->mapId == mapId && e->version > best) best = e->version;
  if (best == 0 || best == kAnyVersion) return;
  OnlineFolder(path);
  AppendNumber(path, mapId);
  path.AppendChar(u'_');
  AppendNumber(path, best);
  path.Append(u".map");
}

void CInstalledMapsList::MarkMapOnDevice(uint32 mapId) {
  int32 i = FindMapIndex(mapId);
  if (i != -1) m_maps[i]->onDevice = true;
}

// The pointer leads into the entry's own vector and holds until that entry is changed or deleted.
// An unknown map gives null and 0.
uint32 CInstalledMapsList::GetMapCountryPairs(uint32 mapId, const uint16*& pairs) const {
  int32 i = FindMapIndex(mapId);
  pairs = i != -1 ? m_maps[i]->pairs.data() : nullptr;
  return i != -1 ? m_maps[i]->pairs.size() : 0;
}

bool CInstalledMapsList::GetMapCountries(uint32 mapId, tq7std::vector<uint8>& out) const {
  int32 i = FindMapIndex(mapId);
  if (i == -1) return false;
  // Appends to out without clearing it, and the sort that follows takes in whatever was there
  // before. Repeated countries stay repeated.
  for (uint16 p : m_maps[i]->pairs)
    if (!out.push_back(uint8(p & 0xFF))) return false;
  for (uint32 a = 1; a < out.size(); ++a)
    for (uint32 b = a; b > 0 && out[b] < out[b - 1]; --b) {
      uint8 t = out[b];
      out[b] = out[b - 1];
      out[b - 1] = t;
    }
  return true;
}

// ---- region files ------------------------------------------------------------------------------

namespace {
enum : uint32 {
  kRegionBuffer = 256000,
  kRegionContentType = 3,
  kRegionVersion = 6,
  kFieldsAt = 64,
  kMapBlocksFrom = 7,  // after the u16 at 105
  kCountryHeaderBytes = 54,
};

// A length-prefixed block stepped over.
bool SkipBlock(tq7PStream& s) {
  uint32 n = 0;
  if (!s.ReadUInt32(&n)) return false;
  // Added in 64 bits, so a length near the 32-bit limit cannot wrap round and pass the test
  // against the file size.
  uint64 at = s.GetPosition() + n;
  return at <= s.GetSize() && s.Seek(int64(at), 0);
}
}  // namespace

CInstalledMapsList::TRegion::TRegion() {}
CInstalledMapsList::TRegion::~TRegion() { Close(); }

// Calling this on an open region does nothing. After a failure Close has removed the file object,
// so file is null again and the next call starts afresh.
bool CInstalledMapsList::TRegion::Open() {
  if (file && file->IsOpen()) return true;
  if (!file) file = new tq7PBuffBinFile();
  if (!file) return false;
  if (!file->Open(path.GetString(), 2, kRegionBuffer, 0) || !file->IsOpen()) {
    Close();
    return false;
  }
  return true;
}

void CInstalledMapsList::TRegion::Close() {
  if (!file) return;
  file->Close();
  delete file;
  file = nullptr;
}

void CInstalledMapsList::DestroyRegions() {
  for (TRegion* r : m_regions) delete r;
  m_regions.clear();
  m_blocks.clear();
  // The selection points into m_blocks and must not outlive it.
  m_pSelected = nullptr;
}

// Closes and deletes the file but keeps the record, which the caller or a later reload has to
// remove. A file outside the maps folders, in a subfolder of one, or with another ending is left
// on disk.
void CInstalledMapsList::DeleteRegionFile(TRegion* region) {
  region->Close();
  // only ever a "*.cmap" file of the maps folder (on either storage)
  const wchar* path = region->path.GetString();
  const uint32 n = region->path.GetLength();
  bool inFolder = false;
  for (const tq7PWString& folder : MapsFolders()) {
    const uint32 f = folder.GetLength();
    bool here = f && n > f && TQ7StrNCmp(path, folder.GetString(), f) == 0;
    for (uint32 i = f; here && i < n; ++i) here = path[i] != u'/';
    inFolder = inFolder || here;
  }
  bool cmap = n > 5 && TQ7StrICmp(path + n - 5, u".cmap") == 0;
  if (inFolder && cmap) tq7PFiles::DeleteFile(path);
}

std::vector<tq7PWString> CInstalledMapsList::MapsFolders() const {
  // The maps folder, and the same folder under the other storage root.
  std::vector<tq7PWString> folders{m_folder};
  tq7PSystem* system = tq7PSystem::Get();
  if (!system || m_folder.IsEmpty()) return folders;
  tq7PWString roots[2];
  system->GetStoragePath(tq7PSystem::kStorageRootA, roots[0]);
  system->GetStoragePath(tq7PSystem::kStorageRootB, roots[1]);
  for (int32 r = 0; r < 2; ++r) {
    const uint32 len = roots[r].GetLength();
    if (!len || TQ7StrNCmp(m_folder.GetString(), roots[r].GetString(), len) != 0) continue;
    const tq7PWString& other = roots[1 - r];
    if (other.IsEmpty() || TQ7StrCmp(other.GetString(), roots[r].GetString()) == 0) break;
    tq7PWString folder(other);
    // Exchanges the root and keeps the rest: a folder "A/maps/" below root "A/" becomes "B/maps/"
    // when the other root is "B/".
    folder.Append(m_folder.GetString() + len);
    folders.push_back(folder);
    break;
  }
  return folders;
}

CInstalledMapsList::TRegion* CInstalledMapsList::GetRegion(uint32 index, bool openFile) {
  if (index >= m_regions.size()) return nullptr;
  TRegion* r = m_regions[index];
  // The region is returned even if its file did not open, so the caller has to check file before
  // reading.
  if (openFile) r->Open();
  return r;
}

int32 CInstalledMapsList::FindRegionByContentId(uint32 contentId) const {
  for (uint32 i = 0; i < m_regions.size(); ++i)
    if (m_regions[i]->contentId == contentId) return int32(i);
  return -1;
}

void CInstalledMapsList::CloseRegionFiles(uint32 mapId) {
  for (TRegion* r : m_regions)
    if (r->mapId == mapId) r->Close();
}

// The boxes are cheap tests that spare most polygon checks: first that of the region, then that of
// each outline. The first region in list order wins where two overlap, and a region without
// outlines is never found.
CInstalledMapsList::TRegion* CInstalledMapsList::FindRegionAtPosition(const vec2i& p) {
  for (TRegion* r : m_regions) {
    if (!r->hasBox || !r->box.Contains(p) || r->outlines.empty()) continue;
    for (const TOutline& o : r->outlines)
      if (o.box.Contains(p) && tq7PGeometry2D::IsPointInPolygon(o.points.data(), int32(o.points.size()), p)) return r;
  }
  return nullptr;
}

bool CInstalledMapsList::SelectCountryBlock(int32 index) {
  if (index < 0 || uint32(index) >= m_blocks.size()) {
    m_pSelected = nullptr;
    return false;
  }
  // Points into m_blocks, so it holds until that vector changes; the functions that remove blocks
  // set it to null.
  m_pSelected = &m_blocks[uint32(index)];
  return true;
}

// The first region that lists a block becomes its owner. Owners are region indexes, so this has to
// run again after a region has been removed from m_regions.
void CInstalledMapsList::ResetCountryBlockOwners() {
  for (TCountryBlock& b : m_blocks) b.owner = -1;
  for (uint32 i = 0; i < m_regions.size(); ++i)
    for (uint16 k : m_regions[i]->blocks)
      if (k < m_blocks.size() && m_blocks[k].owner == -1) m_blocks[k].owner = int32(i);
}

void CInstalledMapsList::CollectCountryBlockCodes(tq7std::vector<int32>& out) const {
  for (const TCountryBlock& b : m_blocks) {
    const char* iso = CountryIso3FromIndex(int32(b.country));
    uint32 packed = 0;
    // Packs the letters with the first in the lowest byte: "DEU" becomes 0x554544. A country
    // without a code gives 0, so the output keeps one number for each block.
    for (uint32 i = 0; iso && i < 3 && iso[i]; ++i) packed |= uint32(uint8(iso[i])) << (8 * i);
    out.push_back(int32(packed));
  }
}

// Removes the blocks owned by a region and renumbers the rest, together with the block lists of
// all regions. If blocks 0, 1 and 2 exist and the region owns 1, the new numbers are 0, -1 and 1,
// and a list {1, 2} becomes {1}. It must run while regionIndex still names the region.
void CInstalledMapsList::RemoveRegionCountryBlocks(uint32 regionIndex) {
  tq7std::vector<int32> newIndex;  // old index -> new index, -1 removed
  if (!newIndex.resize(m_blocks.size(), -1)) return;
  uint32 kept = 0;
  for (uint32 i = 0; i < m_blocks.size(); ++i) {
    if (m_blocks[i].owner == int32(regionIndex)) continue;
    newIndex[i] = int32(kept);
    // kept never passes i, so this does not overwrite a block that has yet to be read.
    m_blocks[kept] = m_blocks[i];
    m_blocks[kept].index = uint16(kept);
    ++kept;
  }
  m_blocks.resize(kept);
  m_pSelected = nullptr;
  for (TRegion* r : m_regions) {
    uint32 out = 0;
    for (uint32 i = 0; i < r->blocks.size(); ++i) {
      uint16 k = r->blocks[i];
      if (k < newIndex.size() && newIndex[k] >= 0) r->blocks[out++] = uint16(newIndex[k]);
    }
    r->blocks.resize(out);
  }
}

bool CInstalledMapsList::DeleteRegion(uint32 index) {
  if (m_pHost && !m_pHost->WaitUntilCommandsFinished())
    TQ7_ASSERT_TEXT(false, "m_pSceneMgr->GetEngine()->GetJSRServer()->WaitUntilIsFinished()");
  if (index >= m_regions.size()) return false;
  TRegion* r = m_regions[index];
  DeleteRegionFile(r);
  // The blocks are removed before the region is erased, because they are found by its index. After
  // the erasure the later regions move down by one, which is why the owners are worked out again
  // at the end.
  RemoveRegionCountryBlocks(index);
  delete r;
  m_regions.erase(m_regions.begin() + index, m_regions.begin() + index + 1);
  if (m_pHost && !m_pHost->RefreshTileCache()) return false;
  ResetCountryBlockOwners();
  return true;
}

// Reads the country directory of a region: a count byte, then start and size for each country. A
// country already met in this reload is not stored again; the region just refers to the block that
// exists. seen holds one bit per country number and is shared by the regions of one reload.
bool CInstalledMapsList::LoadRegionCountryBlocks(TRegion* region, tq7PStream& file, tq7std::vector<uint8>& seen) {
  region->blocks.clear();
  const uint32 d = region->countryDirectory;
  uint8 n = 0;
  if (!file.Seek(d, 0) || !file.ReadUInt8(&n)) return false;
  // Block starts count from the end of the directory. With 3 countries it takes 1 + 8 * 3 = 25
  // bytes, so start 0 means 25 bytes after the directory's beginning.
  const uint32 dirSize = 1 + 8 * uint32(n);
  TCountryBlock pending;
  bool havePending = false;
  // A block's length reaches to the start of the next one, so each block waits in pending until
  // that start is known. The last one ends at countryEnd.
  auto commit = [&](TCountryBlock& b, uint32 nextStart) -> bool {
    b.length = nextStart - b.start;
    uint32 c = b.country;
    uint16 index = 0;
    if (c >= seen.size() * 8 || !(seen[c / 8] & (1u << (c % 8)))) {
      if (c < seen.size() * 8) seen[c / 8] |= uint8(1u << (c % 8));
      if (m_blocks.size() > 0xFFFF) return false;
      b.owner = -1;
      b.index = uint16(m_blocks.size());
      if (!m_blocks.push_back(b)) return false;
      index = b.index;
    } else {
      for (const TCountryBlock& o : m_blocks)
        if (o.country == c) {
          index = o.index;
          break;
        }
    }
    if (!region->blocks.push_back(index)) return false;  // the whole 16-bit index
    int32 e = FindMapIndex(region->mapId);
    // The region's attribute replaces that in the map's pair while the country byte stays. This
    // needs the map to be listed already, which LoadRegionData_Offbrd sees to beforehand.
    if (e != -1)
      for (uint16& p : m_maps[uint32(e)]->pairs)
        if ((p & 0xFF) == c) p = uint16((p & 0xFF) | uint16(b.attribute) << 8);
    return true;
  };
  for (uint32 i = 0; i < n; ++i) {
    uint32 start = 0, size = 0;
    if (!file.Seek(d + 1 + 8 * i, 0) || !file.ReadUInt32(&start) || !file.ReadUInt32(&size)) return false;
    uint64 at = uint64(d) + dirSize + start;
    if (at >= file.GetSize() || !file.Seek(int64(at), 0)) return false;
    uint8 head[kCountryHeaderBytes] = {};
    // Fewer bytes may arrive near the end of the file. The reader is bounded by what was read, and
    // one test of in.ok after the last field covers all of them. The longest header takes 43 bytes
    // and so fits.
    uint32 got = file.Read(head, kCountryHeaderBytes);
    TQ7MapBytes in(head, got);
    TCountryBlock b;
    b.attribute = in.U8();
    for (uint32* v : {&b.first, &b.second}) {
      // The low half is read in a statement of its own, so that the two reads happen in file
      // order.
      uint32 x = in.U16();
      *v = x | uint32(in.U16()) << 16;
    }
    b.country = in.U8();
    b.value24 = in.U8();
    b.value24 |= uint32(in.U16()) << 8;
    b.compact = in.Compact() + 1;
    uint32 f = in.Compact();
    // Bit 0 says that a value is present and bit 1 that another byte follows: 13 gives the value 3
    // and no extra byte.
    b.fValue = (f & 1) ? int32(f >> 2) : -1;
    b.extra = (f & 2) ? in.U8() : 0;
    uint8 packed = in.U8();
    b.smallValue = packed & 7;
    b.mask = packed >> 3;
    // The mask tells which of the five numbers are stored. For the byte 0x2A the small value is 2
    // and the mask 5, so numbers 0 and 2 are read and the others become -1.
    for (uint32 k = 0; k < 5; ++k) b.optional[k] = (b.mask & (1u << k)) ? int32(in.Compact()) : -1;
    if (!in.ok) return false;
    b.headerSize = uint16(in.pos - head);
    b.start = dirSize + start;
    b.end = b.start + size;
    if (havePending && !commit(pending, b.start)) return false;
    pending = b;
    havePending = true;
  }
  if (havePending && !commit(pending, region->countryEnd - d)) return false;
  return true;
}

// Checks one region file, takes over its fields and makes sure that its map is listed, then reads
// outlines and country blocks. The region is not yet in m_regions meanwhile, so loops over that
// vector do not meet it. On false the caller deletes the record.
bool CInstalledMapsList::LoadRegionData_Offbrd(TRegion* region, bool& listChanged, CTQ7MapInfo* info,
                                               bool& mustDisconnect) {
  tq7PBuffBinFile file;
  if (!file.Open(region->path.GetString(), 2, kRegionBuffer, 0) || !file.IsOpen()) return false;
  // Used where the file is of no use at all: it is deleted from disk. The plain returns of false
  // leave it there for the next reload to try again.
  auto reject = [&]() {
    file.Close();
    DeleteRegionFile(region);
    if (m_pHost) m_pHost->RefreshContent();
    return false;
  };
  tq7PAString path;
  path.AssignW(region->path.GetString());
  Products::TContentHeader h;
  int32 read = ReadContentHeader(file, h);
  bool sizeOk = (h.flags & Products::TContentHeader::kFlagSizeMatches) != 0;
  if (read != 1 || !sizeOk || h.contentType != kRegionContentType) {
    TQ7_LOG(TQ7_LOG_ERROR, "Corrupted cmap %s. Delete it ! File pos: %d, valid size: %d", path.GetString(),
            int32(file.GetPosition()), sizeOk ? 1 : 0);
    return reject();
  }
  if (uint16(h.majorVersion) != kRegionVersion) {
    TQ7_LOG(TQ7_LOG_ERROR, "Unsupported cmap version %s", path.GetString());
    return reject();
  }
  region->contentId = h.contentId;
  uint8 fields[32];
  uint8 check = 0;
  if (!file.Seek(kFieldsAt, 0) || file.Read(fields, 32) != 32 || !file.ReadUInt8(&check)) return false;
  uint8 x = 0;
  // The check byte is the exclusive or of the 32 field bytes before it.
  for (uint8 v : fields) x ^= v;
  if (x != check) {
    TQ7_LOG(TQ7_LOG_ERROR, "CRC failed for %s", path.GetString());
    return false;
  }
  auto field = [&](uint32 k) {
    return uint32(fields[4 * k]) | uint32(fields[4 * k + 1]) << 8 | uint32(fields[4 * k + 2]) << 16 |
           uint32(fields[4 * k + 3]) << 24;
  };
  region->tileIndexPosition = field(0) + 68;
  region->mapId = field(1);
  region->version = field(2);
  region->locationStart = field(3);
  region->levelIndexPosition = field(4);
  region->countryDirectory = field(5);
  region->countryEnd = field(6);
  region->reserved = field(7);
  // a region older than the map on the device is refused
  const uint32 r = region->version;
  const int32 onDevice = GetMaxFileNumber(region->mapId, true);
  const bool online = m_pHost && m_pHost->IsOnline();
  // A region of version 5 is refused and deleted when the map on the device has version 7. With no
  // map on the device the comparison value is -1, and the test does not apply.
  if (int32(r) < onDevice) {
    TQ7_LOG(TQ7_LOG_ERROR, "Unsupported cmap version %s", path.GetString());
    return reject();
  }
  // When online, the connection has to be dropped if the region's version differs from the
  // greatest one listed, or if it is newer than the map on the device.
  if (onDevice == -1 || uint32(onDevice) == r) {
    int32 any = GetMaxFileNumber(region->mapId, false);
    if (any != int32(r) && online) mustDisconnect = true;
  } else if (online) {
    mustDisconnect = true;
  }
  uint16 unused = 0;
  // This is position 64 + 33 + 8 = 105. After the two bytes p is 107, and the length-prefixed
  // blocks begin 7 bytes further, at 114.
  if (!file.Seek(kFieldsAt + 33 + 8, 0) || !file.ReadUInt16(&unused)) return false;
  const uint64 p = file.GetPosition();
  // without the online map file of this version the map is made again from
  // the region; only what belongs to other versions of the map goes
  tq7PWString onlineFolder, mapFile;
  OnlineFolder(onlineFolder);
  mapFile.Assign(onlineFolder.GetString());
  AppendNumber(mapFile, region->mapId);
  mapFile.AppendChar(u'_');
  AppendNumber(mapFile, r);
  mapFile.Append(u".map");
  if (!onlineFolder.IsEmpty() && !tq7PFiles::Exists(mapFile.GetString())) {
    DeleteOffboardMapCache(int32(region->mapId), false);
    bool deleted = false;
    // Regions of the same map in another version cannot be used together with this one, so their
    // files and blocks go; regions of the same version stay.
    for (uint32 i = 0; i < m_regions.size(); ++i) {
      if (m_regions[i]->mapId != region->mapId || m_regions[i]->version == r) continue;
      DeleteRegionFile(m_regions[i]);
      RemoveRegionCountryBlocks(i);
      deleted = true;
    }
    if (deleted && m_pHost) m_pHost->RefreshContent();
    bool removed = false;
    for (uint32 i = 0; i < m_maps.size();) {
      if (m_maps[i]->mapId == region->mapId && m_maps[i]->version != r) {
        if (m_current == int32(i)) m_current = -1;
        delete m_maps[i];
        m_maps.erase(m_maps.begin() + i, m_maps.begin() + i + 1);
        removed = true;
        continue;
      }
      ++i;
    }
    if (removed) {
      RebuildCountryIndex();
      ReloadIds();
      listChanged = true;
    }
    // Needs the positions read from the fields above, and uses the open file. The later seek is
    // absolute for that reason and does not depend on where this call leaves the file.
    if (!TTilesDiskCache::SaveRegionLevel0_Data(region, file, onlineFolder.GetString())) return false;
    int32 e = FindEntry(region->mapId, r);
    if (e != -1) m_maps[uint32(e)]->onDevice = true;
  }
  // From here the blocks come in a fixed order: three that are stepped over, the map information,
  // five more that are stepped over, then the country list.
  if (!file.Seek(int64(p + kMapBlocksFrom), 0)) return false;
  for (int k = 0; k < 3; ++k)
    if (!SkipBlock(file)) return false;
  uint32 infoLength = 0;
  if (!file.ReadUInt32(&infoLength) || file.GetPosition() + infoLength > file.GetSize()) return false;
  bool parsed = false;
  // A listed map needs no second entry, so its information is skipped unread. Otherwise an entry
  // is built from it and marked as on the device.
  if (FindEntry(region->mapId, r) != -1) {
    if (!file.Seek(int64(file.GetPosition() + infoLength), 0)) return false;
  } else {
    tq7std::vector<uint8> block;
    if (!block.resize(infoLength) || file.Read(block.data(), infoLength) != infoLength) return false;
    tq7PBinMem m(block.data(), infoLength);
    if (!info || !info->FillOffboardInfo(m)) {
      TQ7_RAISE(5, 0, u"" __FILE__);
      return false;
    }
    TMapEntry* e = new TMapEntry();
    if (!e) {
      TQ7_RAISE(1, 0, u"" __FILE__);
      return false;
    }
    e->mapId = region->mapId;
    e->version = r;
    e->name.Assign(info->GetName());
    e->kind = info->GetKind();
    for (uint32 i = 0; i < info->GetCountryCount(); ++i) e->pairs.push_back(info->GetCountry(i));
    e->onDevice = true;
    if (!Append(e)) {
      delete e;
      TQ7_RAISE(1, 0, u"" __FILE__);
      return false;
    }
    listChanged = true;
    parsed = true;
  }
  for (int k = 0; k < 5; ++k)
    if (!SkipBlock(file)) return false;
  region->countryListPosition = uint32(file.GetPosition());
  if (parsed) {
    region->name.Assign(info->GetName());
    region->kind = info->GetKind();
    // The caller passes the same info object for each region of a reload, so it is released once
    // its values have been copied.
    info->Release();
  }
  // the outlines come from the versioned map information record at the
  // country list position (level 0 of every country)
  CTQ7MapInfo record;
  // A record that cannot be read is no failure: the region then has neither box nor outlines and
  // takes no part in the search by position.
  if (record.LoadFromStream(file, false)) {
    vec2i* points = nullptr;
    for (uint32 c = 0; c < record.GetOutlineCountryCount(); ++c)
      for (uint32 ring = 0; ring < record.GetRingCount(c, 0); ++ring) {
        uint32 n = record.GetRingPointCount(c, 0, ring);
        if (n == 0) continue;
        TOutline o;
        // One point more than the ring has, because the first is repeated at the end to close the
        // polygon: 4 points are stored as 5.
        if (!o.points.resize(n + 1)) return false;
        points = o.points.data();
        record.GetRingPoints(c, 0, ring, points);
        points[n] = points[0];
        o.box = recti(points[0].x, points[0].y, points[0].x, points[0].y);
        for (uint32 i = 1; i < n; ++i) o.box.ExtendByPoint(points[i]);
        o.country = record.GetPolygons()->GetCountry(c);
        if (!region->hasBox) {
          region->box = o.box;
          region->hasBox = true;
        } else {
          region->box.Union(o.box);
        }
        if (!region->outlines.push_back(o)) return false;
      }
  }
  if (m_loadedCountries.empty() && !m_loadedCountries.resize(32, 0)) return false;
  if (!LoadRegionCountryBlocks(region, file, m_loadedCountries)) return false;
  region->fileSize = uint32(file.GetSize());
  return true;
}

// Brings m_regions in step with the region files on disk. A region whose path and time still match
// stays loaded and its file is struck from the listing, so what remains there is new or changed
// and gets loaded. A changed file therefore loses its old region and is read like a new one.
bool CInstalledMapsList::ReloadRegionList_Offbrd(bool& regionsChanged, bool& listChanged, bool& mustDisconnect) {
  regionsChanged = listChanged = mustDisconnect = false;
  // The maps folder on both storages: a map moved to the other one stays.
  tq7PFolderData listing(m_folder.GetString());
  if (!m_folder.IsEmpty()) listing.FindFiles(u"*.cmap", false, true);
  uint32 files = listing.GetEntryCount();
  if (!m_regions.reserve(m_regions.size() + (files > 10 ? files : 10))) return false;
  for (uint32 i = 0; i < m_regions.size();) {
    TRegion* r = m_regions[i];
    int32 keep = -1;
    for (uint32 k = 0; k < listing.GetEntryCount() && keep < 0; ++k) {
      const tq7PTime* t = listing.GetTime(int32(k));
      // The time is compared as well, so that a file replaced under the same name is noticed.
      if (TQ7StrICmp(listing.GetName(int32(k)), r->path.GetString()) == 0 && t && t->GetValue() == r->time)
        keep = int32(k);
    }
    if (keep >= 0) {
      listing.EraseEntry(keep);
      ++i;
      continue;
    }
    delete r;
    m_regions.erase(m_regions.begin() + i, m_regions.begin() + i + 1);
    regionsChanged = true;
  }
  // one bit per country number: the countries met in this reload
  m_loadedCountries.clear();
  if (!m_loadedCountries.resize(32, 0)) {
    TQ7_LOG(TQ7_LOG_ERROR, "Could not allocate %i bytes for bit buffer", 32);
    return false;
  }
  CTQ7MapInfo* info = nullptr;
  for (uint32 k = 0; k < listing.GetEntryCount(); ++k) {
    TRegion* r = new TRegion();
    if (!r) {
      TQ7_RAISE(1, 0, u"" __FILE__);
      continue;
    }
    r->path.Assign(listing.GetName(int32(k)));
    const tq7PTime* t = listing.GetTime(int32(k));
    r->time = t ? t->GetValue() : 0;
    if (!info) info = new CTQ7MapInfo();
    bool ok = info != nullptr;
    if (!ok) TQ7_RAISE(1, 0, u"" __FILE__);
    if (ok) {
      ok = LoadRegionData_Offbrd(r, listChanged, info, mustDisconnect);
      if (!ok) TQ7_RAISE(9, 0, u"" __FILE__);
    }
    if (ok && !m_regions.push_back(r)) {
      TQ7_RAISE(1, 0, u"" __FILE__);
      ok = false;
    }
    // One bad file does not end the reload; its record is deleted and the next file follows.
    // regionsChanged is set just for regions that were loaded or dropped.
    if (!ok) {
      tq7PAString path;
      path.AssignW(r->path.GetString());
      TQ7_LOG(TQ7_LOG_ERROR, "Fail loading region: %s", path.GetString());
      delete r;
      continue;
    }
    if (m_pHost) m_pHost->RegionBoxChanged(r->box);
    regionsChanged = true;
  }
  delete info;
  m_loadedCountries.clear();
  // New blocks arrive with owner -1 and get the first region that lists them. This waits until the
  // loop is over, since a region has no index before it is in m_regions.
  for (uint32 i = 0; i < m_regions.size(); ++i)
    for (uint16 k : m_regions[i]->blocks)
      if (k < m_blocks.size() && m_blocks[k].owner == -1) m_blocks[k].owner = int32(i);
  return true;
}

// ---- the level tile index ---------------------------------------------------------------------

void CInstalledMapsList::TLevelTileIndex::Reset(uint32 level) {
  m_cursor[level].key = 0xFFFFFFFFu;
  for (uint32& v : m_cursor[level].values) v = 0xFFFFFFFFu;
  m_cursor[level].region = 0xFFFFFFFFu;
  m_at[level] = -1;
}

void CInstalledMapsList::TLevelTileIndex::Clear() {
  for (uint32 l = 0; l < kLevels; ++l) {
    m_levels[l].clear();
    Reset(l);
  }
}

void CInstalledMapsList::TLevelTileIndex::Take(uint32 level, uint32 at) {
  m_cursor[level] = m_levels[level][at];
  m_at[level] = int32(at);
}

// Keeps each level sorted by key. Adding key 7 to 4, 7, 7, 9 puts it at position 3, after its
// equals. The cursor is reset because the records behind the new one move.
bool CInstalledMapsList::TLevelTileIndex::Insert(uint32 level, const TRecord& r) {
  if (level >= kLevels) return false;
  tq7std::vector<TRecord>& v = m_levels[level];
  // after the records of equal keys, so that they keep their order
  uint32 lo = 0, hi = v.size();
  while (lo < hi) {
    uint32 mid = (lo + hi) / 2;
    if (v[mid].key <= r.key)
      lo = mid + 1;
    else
      hi = mid;
  }
  Reset(level);
  return v.insert(v.begin() + lo, r);
}

// Looks for the first record of a key, but a cursor already on that key is used as it stands. A
// caller can thus alternate NextSame and Find to walk through the records of one key. values
// receives the key first and the record's three values after it.
bool CInstalledMapsList::TLevelTileIndex::Find(uint32 level, uint32 key, uint32& regionIndex, uint32 values[4]) {
  if (level >= kLevels) return false;
  const tq7std::vector<TRecord>& v = m_levels[level];
  // The position is tested too, because a reset cursor holds the key 0xFFFFFFFF, which would
  // otherwise look like a match for that key.
  if (m_at[level] < 0 || m_cursor[level].key != key) {
    uint32 lo = 0, hi = v.size();
    while (lo < hi) {
      uint32 mid = (lo + hi) / 2;
      if (v[mid].key < key)
        lo = mid + 1;
      else
        hi = mid;
    }
    if (lo >= v.size() || v[lo].key != key) {
      Reset(level);
      return false;
    }
    Take(level, lo);
  }
  regionIndex = m_cursor[level].region;
  values[0] = m_cursor[level].key;
  for (uint32 k = 0; k < 3; ++k) values[k + 1] = m_cursor[level].values[k];
  return true;
}

// Moves on just within records of the same key. On false the cursor stays where it was, on the
// last of them.
bool CInstalledMapsList::TLevelTileIndex::NextSame(uint32 level, uint32 key) {
  if (level >= kLevels || m_at[level] < 0) return false;
  uint32 next = uint32(m_at[level]) + 1;
  if (next >= m_levels[level].size() || m_levels[level][next].key != key) return false;
  Take(level, next);
  return true;
}

bool CInstalledMapsList::TLevelTileIndex::Previous(uint32 level) {
  if (level >= kLevels) return false;
  if (m_at[level] <= 0) return true;  // at the first record or at the end: it stays
  Take(level, uint32(m_at[level]) - 1);
  return true;
}

bool CInstalledMapsList::ReadRegionTileIndex(TRegion* region, tq7std::vector<uint64>& records) {
  if (!region) return false;
  // A file that was open before stays open; one opened here is closed again at the end, also after
  // a failed read.
  const bool opened = !(region->file && region->file->IsOpen());
  if (opened && !region->Open()) return false;
  tq7PStream& f = *region->file;
  uint32 count = 0;
  bool ok = f.Seek(region->tileIndexPosition, 0) && f.ReadUInt32(&count) &&
            uint64(count) * 8 <= f.GetSize() - f.GetPosition();
  if (ok && records.size() < count) ok = records.resize(count);
  tq7std::vector<uint8> raw;
  ok = ok && (count == 0 || (raw.resize(count * 8) && f.Read(raw.data(), count * 8) == count * 8));
  for (uint32 i = 0; ok && i < count; ++i) {
    uint64 v = 0;
    for (uint32 k = 0; k < 8; ++k) v |= uint64(raw[8 * i + k]) << (8 * k);
    records[i] = v;
  }
  // records may have come in larger than needed, so it is cut to the number read.
  if (ok) records.resize(count);
  if (opened) region->Close();
  return ok;
}

bool CInstalledMapsList::ReloadUFData(TUFHeader& header, uint32 mapId) { return LoadLevelTileIndex(header, mapId); }

// Collects the level records of all loaded regions of a map. Regions are read in list order and
// Insert keeps that order among equal keys, so it is also the order in which NextSame returns
// them. After a failure the index holds what was read so far.
bool CInstalledMapsList::LoadLevelTileIndex(TLevelTileIndex& index, uint32 mapId) {
  index.Clear();
  for (uint32 ri = 0; ri < m_regions.size(); ++ri) {
    const TRegion* r = m_regions[ri];
    if (r->mapId != mapId) continue;
    tq7PBuffBinFile file;
    if (!file.Open(r->path.GetString(), 2, 16384, 0) || !file.IsOpen()) return false;
    const uint32 l = r->levelIndexPosition;
    uint8 k = 0;
    if (!file.Seek(l, 0) || !file.ReadUInt8(&k) || k > TLevelTileIndex::kLevels) return false;
    uint32 sizes[TLevelTileIndex::kLevels][3] = {};
    for (uint32 j = 0; j < k; ++j)
      for (uint32& v : sizes[j])
        if (!file.ReadUInt32(&v)) return false;
    // The count byte and three sizes of 4 bytes for each level come first: with 3 levels the data
    // begins 37 bytes after l.
    uint64 start = uint64(l) + 1 + 12 * uint64(k);
    for (uint32 j = 0; j < k; ++j) {
      uint32 n = 0;
      if (!file.Seek(int64(start), 0) || !file.ReadUInt32(&n)) return false;
      // every record takes 16 bytes of the file
      if (uint64(n) * 16 > file.GetSize() - file.GetPosition()) return false;
      for (uint32 i = 0; i < n; ++i) {
        TLevelTileIndex::TRecord rec;
        // This is a position in m_regions, so the index has to be loaded again when regions are
        // added or removed.
        rec.region = ri;
        if (!file.ReadUInt32(&rec.key)) return false;
        for (uint32& v : rec.values)
          if (!file.ReadUInt32(&v)) return false;
        // The file holds the levels in reverse: with 3 levels the first stored one becomes level 2
        // and the last level 0.
        if (!index.Insert(k - 1 - j, rec)) return false;
      }
      // The three sizes together span a level's data, of which just the first table is read here,
      // so the next level is reached by a seek rather than by reading on.
      start += uint64(sizes[j][0]) + sizes[j][1] + sizes[j][2];
    }
  }
  return true;
}
