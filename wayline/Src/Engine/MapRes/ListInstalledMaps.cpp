#include "Engine/MapRes/ListInstalledMaps.h"

#include "Platform/Files/FileUtils.h"
#include "Platform/Files/FolderData.h"
#include "Platform/LanguageCode.h"
#include "Platform/Logger.h"
#include "Platform/StrOps.h"
#include "Platform/Streams/FileStream.h"
#include "Platform/System.h"

namespace {
const wchar kBackupName[] = u"MapsListBackup.txt";
enum : uint32 { kEntryFixedBytes = 21, kBackupBuffer = 1024 };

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
  if (n && m_folder.GetString()[n - 1] != u'/') m_folder.AppendChar(u'/');
}

CInstalledMapsList::~CInstalledMapsList() { Clear(true); }

void CInstalledMapsList::Clear(bool all) {
  if (!all) return;  // region files are not kept by this list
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
    if (!e.pairs.push_back(uint16(country | attribute << 8))) return false;
  }
  int32 b = 0;
  if (!s.ReadInt32(&b) || b < 0 || uint32(b) > kMaxListCount || s.GetSize() - s.GetPosition() < uint64(b)) return false;
  e.codes.clear();
  if (b && (!e.codes.resize(uint32(b)) || s.Read(e.codes.data(), uint32(b)) != uint32(b))) return false;
  e.onDevice = false;
  return true;
}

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
    tq7PFiles::DeleteFile(path.GetString());
    return false;
  }
  file.Close();
  return true;
}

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
    for (TMapEntry* e : m_maps)
      if (e->mapId == mapId && (e->version == version || version == kAnyVersion)) {
        e->onDevice = true;
        break;
      }
  }
}

void CInstalledMapsList::RebuildCountryIndex() {
  m_countryIndex.clear();
  for (uint32 i = 0; i < m_maps.size(); ++i)
    for (uint16 p : m_maps[i]->pairs) m_countryIndex.push_back(TCountryRef{uint32(p & 0xFF), i});
}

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

bool CInstalledMapsList::MergeServerList(tq7std::vector<TMapEntry*>& server) {
  auto swapped = [](uint32 v) { return (v << 16) | (v >> 16); };
  auto before = [&](const TMapEntry* a, const TMapEntry* b) {
    if (int32(a->mapId) != int32(b->mapId)) return int32(a->mapId) > int32(b->mapId);
    return swapped(a->version) > swapped(b->version);
  };
  for (uint32 i = 1; i < server.size(); ++i)
    for (uint32 j = i; j > 0 && before(server[j], server[j - 1]); --j) {
      TMapEntry* t = server[j];
      server[j] = server[j - 1];
      server[j - 1] = t;
    }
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
      if (first->version > e->version) AddCountryCodes(*e, updates);
    } else {
      AddCountryCodes(*e, first ? versionsGone : mapsGone);
    }
  }
  bool update = false;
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
    if (e->onDevice) DeleteOffboardMapCache(int32(e->mapId), true);
    delete e;
    m_maps.erase(m_maps.begin() + i, m_maps.begin() + i + 1);
  }
  for (uint32 i = 0; i < server.size();) {
    if (FindMapIndex(server[i]->mapId) == -1 && m_maps.push_back(server[i])) {
      server.erase(server.begin() + i, server.begin() + i + 1);
      continue;
    }
    ++i;
  }
  if (m_current >= int32(m_maps.size())) m_current = -1;
  return true;
}

void CInstalledMapsList::DeleteOffboardMapCache(int32 mapId, bool alsoRegions) {
  (void)alsoRegions;  // this list keeps no region files
  if (m_pHost) m_pHost->DropMap(uint32(mapId));
  TQ7_LOG(TQ7_LOG_ERROR, "Delete old version data for map %d", mapId);
  tq7PWString folder, pattern;
  OnlineFolder(folder);
  if (folder.IsEmpty()) return;
  AppendNumber(pattern, uint32(mapId));
  pattern.Append(u"_*.*");
  DeleteMatching(folder, pattern.GetString());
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
      for (const wchar* pattern : {u"*.dat1", u"*.db", u"*.map", u"*.txt"}) DeleteMatching(folder, pattern);
    }
  } else if (!Load(*serverList)) {
    TQ7_LOG(TQ7_LOG_ERROR, "Error loading online offboard maps list");
  }
  if (m_current == -1 && shown != -1) m_current = FindMapIndex(uint32(shown));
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
  int32 country = inWorld && m_pHost ? m_pHost->GetCountryAt(p, radius) : 255;
  if (country < 0 || country >= 255) return false;
  for (const TCountryRef& r : m_countryIndex)
    if (r.country == uint32(country) && r.index == index) return true;
  return false;
}

int32 CInstalledMapsList::FindMapAtPosition(const vec2i& p, int32 radius) {
  if (radius < 1) radius = 5000;
  int32 h = radius >> 1;
  for (uint32 i = 0; i < m_maps.size(); ++i)
    if (IsMapAtPosition(p, i, radius)) return int32(i);
  const vec2i probes[8] = {vec2i(p.x - h, p.y - h), vec2i(p.x, p.y - h), vec2i(p.x + h, p.y - h),
                           vec2i(p.x + h, p.y),     vec2i(p.x + h, p.y + h), vec2i(p.x, p.y + h),
                           vec2i(p.x - h, p.y + h), vec2i(p.x - h, p.y)};
  for (const vec2i& q : probes)
    for (uint32 i = 0; i < m_maps.size(); ++i)
      if (IsMapAtPosition(q, i, radius)) return int32(i);
  return -1;
}

int32 CInstalledMapsList::FindNearestMapId(const vec2i& p, bool needRegion) {
  int32 i = FindMapAtPosition(p, 20000);
  if (i != -1 && !needRegion) return int32(GetMapId(i));
  return -1;  // no region file is loaded by this list
}

bool CInstalledMapsList::IsCountryAvailable(uint32 country, uint32 mapId) {
  (void)mapId;
  if (!m_pHost || !m_pHost->IsOnline()) return false;  // offline: the regions of the map id decide
  for (const TMapEntry* e : m_maps)
    for (uint16 p : e->pairs)
      if ((p & 0xFF) == country) return true;
  return false;
}

void CInstalledMapsList::SelectMap(int32 index) {
  if (index < 0 || uint32(index) >= m_maps.size() || !m_pHost) return;
  int32 shown = m_pHost->GetShownMapId();
  if (shown == -1 || uint32(shown) == m_maps[index]->mapId) return;
  m_pHost->ShowMapId(m_maps[index]->mapId);
  m_current = index;
}

// ---- files and countries of a map ------------------------------------------------------------

int32 CInstalledMapsList::GetMaxFileNumber(uint32 mapId, bool onDeviceOnly) const {
  uint32 best = 0;
  for (const TMapEntry* e : m_maps)
    if (e->mapId == mapId && (!onDeviceOnly || e->onDevice) && e->version > best) best = e->version;
  return best == 0 ? -1 : int32(best);
}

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

uint32 CInstalledMapsList::GetMapCountryPairs(uint32 mapId, const uint16*& pairs) const {
  int32 i = FindMapIndex(mapId);
  pairs = i != -1 ? m_maps[i]->pairs.data() : nullptr;
  return i != -1 ? m_maps[i]->pairs.size() : 0;
}

bool CInstalledMapsList::GetMapCountries(uint32 mapId, tq7std::vector<uint8>& out) const {
  int32 i = FindMapIndex(mapId);
  if (i == -1) return false;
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
