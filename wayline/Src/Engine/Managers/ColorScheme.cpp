/*
 * Reads and writes colour scheme files for a layer manager and gives an editor access to its
 * layers. Load checks the file in memory, reads each property into scratch layers and only then
 * changes the working ones; Save runs the other way through a working file that replaces the
 * target on commit. An editor changes the layers it gets from GetGroupItem in place and then calls
 * ApplyChanges, which spreads the edits to companion layers and refreshes the map.
 */
#include "Engine/Managers/ColorScheme.h"

#include <cstdio>
#include <memory>
#include <vector>

#include "Engine/Managers/LayerGroups.h"
#include "Engine/Managers/LayerMgr.h"
#include "Platform/Database/db_database.h"
#include "Platform/Database/db_table.h"
#include "Platform/Files/CompactInt.h"
#include "Platform/Files/FileUtils.h"
#include "Platform/Logger.h"
#include "Platform/StrOps.h"
#include "Platform/Streams/MemStream.h"
#include "Platform/System.h"

namespace {

// Load and Save must agree on this name, or saved schemes could not be opened again.
const wchar kTableName[] = u"Layers_Prop";

// The scheme's table: unique property keys with record bodies.
class CColorSchemeTableType : public dbTable7 {
 public:
  dbrecord* GetCopyRecord() override { return &m_copy; }

 private:
  CLayerProperty m_copy;
};

std::string Narrow(const wchar* path) {
  char buf[4096];
  TQ7WideToUTF8Sized(path, -1, buf, sizeof buf);
  return buf;
}

// The all-ones size stands for a missing file, so an empty file still counts as existing.
bool FileExists(const wchar* path) { return tq7PFiles::GetFileSize(path) != ~uint64(0); }

// The whole file; false when it cannot be opened or read.
bool ReadWhole(const wchar* path, std::vector<uint8>& out) {
  FILE* f = std::fopen(Narrow(path).c_str(), "rb");
  if (!f) return false;
  out.clear();
  uint8 buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
  // fread returns 0 both at the end of the file and on an error; ferror tells the two apart.
  bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

// Load and Save share this function, so both cover the same 32 bytes from kBase. The words are
// read as little-endian whatever the host's byte order.
uint32 CheckWord(const uint8* words) {
  uint32 w[CColorScheme::kCheckedWords];
  for (uint32 i = 0; i < CColorScheme::kCheckedWords; ++i) w[i] = tq7PMemDetail::LoadLE<uint32>(words + 4 * i);
  return XorWords(w, CColorScheme::kCheckedWords);
}

// The type must be non-zero and the major version 1, or ReadColorSchemeHeader would reject the
// scheme on the next load. Save fills in the content size later.
Products::TContentHeader NewHeader() {
  Products::TContentHeader h;
  h.contentType = 2;
  h.majorVersion = 1;
  return h;
}

// Without a recorded exception the result is -6, the value of kIoFailed. The -9 has no name in the
// class's enum.
int32 LastError() {
  tq7PException* e = tq7PException::GetLast();
  return e && e->type == 7 ? -9 : -6;
}

}  // namespace

bool CColorScheme::ReadColorSchemeHeader(tq7PStream& stream, Products::TContentHeader& header) {
  if (ReadContentHeader(stream, header) == 1 && header.contentType != 0 &&
      (header.flags & Products::TContentHeader::kFlagSizeMatches) && header.majorVersion == 1)
    return true;
  TQ7_LOG(TQ7_LOG_ERROR, "Error reading color scheme's drm header");
  return false;
}

int32 CColorScheme::Load(const tq7Api::IString& path) {
  const wchar* p = path.GetBuffer();
  if (!p || !p[0] || !FileExists(p)) return kMissing;
  std::vector<uint8> bytes;
  if (!ReadWhole(p, bytes)) return kIoFailed;
  // The size is passed on as a uint32, so larger files are refused before the cast.
  if (bytes.size() > 0x7FFFFFFFu) return kBadContent;
  tq7PBinMem* mem = new tq7PBinMem();
  if (!mem) return kNoMemory;
  if (!bytes.empty() && mem->Write(bytes.data(), uint32(bytes.size())) != bytes.size()) {
    delete mem;
    return kNoMemory;
  }
  // Writing left the position at the end; the header has to be read from the start.
  mem->SeekToBegin();
  Products::TContentHeader header;
  if (!ReadColorSchemeHeader(*mem, header)) {
    delete mem;
    return kBadContent;
  }
  // The check word at 64 and the eight words from 68 to 99 are read next, so the file needs at
  // least 100 bytes.
  if (bytes.size() < kBase + 4 * kCheckedWords) {
    delete mem;
    return kIoFailed;
  }
  uint32 check = tq7PMemDetail::LoadLE<uint32>(&bytes[kCheckOffset]);
  if (CheckWord(&bytes[kBase]) != check) {
    TQ7_LOG(TQ7_LOG_ERROR, "CRC check failed");
    delete mem;
    return kBadContent;
  }
  dbDatabase db;
  // The exits above delete the stream themselves. From this call on, no path here deletes it.
  if (!db.Open(mem, true, kBase)) return kBadContent;
  // Declared after db, so on an early return the table is destroyed before its database.
  CColorSchemeTableType table;
  if (!table.Open(db, kTableName, 0, false) && !table.Open(db, kTableName, 0, true)) return kIoFailed;

  // Read into copies of the working layers; the working layers change only
  // when the whole file was read.
  CLayerMgr& m = *m_pLayerMgr;
  std::unique_ptr<CLayer[]> scratch(new CLayer[CLayerMgr::eLayerCount]);
  if (!scratch) return kNoMemory;
  for (uint32 n = 0; n < CLayerMgr::eLayerCount; ++n) {
    // The copy brings along the property keys that are looked up in the table below.
    if (!scratch[n].Assign(m.Layers()[n])) return kNoMemory;
    for (uint32 k = 0; k < scratch[n].GetPropertiesCount(); ++k) {
      CLayerProperty* prop = scratch[n].Property(k);
      // Every property of every layer needs its record; one missing key rejects the whole scheme
      // and leaves the working layers as they were.
      if (table.LoadRecord(prop->key, *prop) != 1) return kBadContent;
    }
  }
  table.Close();
  db.Close(true);

  // The fade begins while the working layers still hold the old colours.
  m.BeginColorSchemeFade();
  for (uint32 n = 0; n < CLayerMgr::eLayerCount; ++n) {
    CLayer& target = m.Layers()[n];
    for (uint32 k = 0; k < target.GetPropertiesCount() && k < scratch[n].GetPropertiesCount(); ++k) {
      // Just the two values are taken over. The default changes as well, so the loaded scheme
      // becomes what a property's default refers to.
      target.Property(k)->defaultValue = scratch[n].Property(k)->defaultValue;
      target.Property(k)->currentValue = scratch[n].Property(k)->currentValue;
    }
  }
  m.UpdateAllWidthsWorkingBuffers();
  TLayerHost* host = m.Host();
  if (host) {
    host->SetRedrawFlags(3);
    host->builtInScheme = false;
  }
  m_name.Assign(p);
  return kOk;
}

int32 CColorScheme::Save(const tq7Api::IString& path, bool overwrite) {
  const wchar* p = path.GetBuffer();
  if (!p || !p[0]) return kMissing;
  bool exists = FileExists(p);
  if (exists && !overwrite) return kExists;
  Products::TContentHeader header = NewHeader();
  // An existing file passes its header on to the new one when that header can be read; a file that
  // cannot be read at all ends the save.
  if (exists) {
    std::vector<uint8> bytes;
    if (!ReadWhole(p, bytes)) {
      TQ7_LOG(TQ7_LOG_ERROR, "Error opening file %s for reading the drm content, File : %s, Line : %d",
              Narrow(p).c_str(), __FILE__, __LINE__);
      return kIoFailed;
    }
    tq7PBinMem mem(bytes.data(), uint32(bytes.size()));
    Products::TContentHeader read;
    if (ReadContentHeader(mem, read) == 1 && read.contentType != 0) header = read;
  }
  // The scheme is written into a working file beside the target and only
  // the final commit replaces the target, so a failed save keeps the old
  // scheme.
  std::u16string work = std::u16string(p) + u".tmp";
  dbDatabase db;
  // kBase leaves 68 bytes free ahead of the database: 64 for the header and 4 for the check word.
  if (!db.Create(p, work.c_str(), kBase)) {
    db.Close(false);
    return LastError();
  }
  tq7PStream& s = *db.GetStream();
  // This first header carries a provisional size. It is written again below, once the final size
  // is known.
  if (!WriteContentHeader(s, header)) {
    TQ7_LOG(TQ7_LOG_ERROR, "Error writing header info to file %s, File : %s, Line : %d", Narrow(p).c_str(),
            __FILE__, __LINE__);
    db.Close(false);
    return LastError();
  }
  CColorSchemeTableType table;
  if (!table.Create(db, kTableName, 0, true, false, 0, 0, false)) {
    db.Close(false);
    return LastError();
  }
  CLayerMgr& m = *m_pLayerMgr;
  for (uint32 n = 0; n < CLayerMgr::eLayerCount; ++n) {
    CLayer& layer = m.Layers()[n];
    for (uint32 k = 0; k < layer.GetPropertiesCount(); ++k) {
      CLayerProperty* prop = layer.Property(k);
      if (!table.Insert(prop->key, *prop, kMinFreeSpace, 0)) {
        table.Close();
        db.Close(false);
        return kBadContent;
      }
    }
  }
  // The check word is computed from bytes read back from the stream, so the table and the database
  // must be flushed first.
  if (!table.Flush() || !db.Flush(false, false)) {
    table.Close();
    db.Close(false);
    return kIoFailed;
  }
  uint8 words[4 * kCheckedWords];
  if (!s.Seek(kBase, 0) || s.Read(words, sizeof words) != sizeof words || !s.Seek(kCheckOffset, 0)) {
    table.Close();
    db.Close(false);
    return kIoFailed;
  }
  if (!s.WriteInt32(int32(CheckWord(words)))) {
    table.Close();
    db.Close(false);
    return LastError();
  }
  // Taken after the flush, when the records have reached the stream.
  header.contentSize = int64(s.GetSize());
  if (!WriteContentHeader(s, header)) {
    TQ7_LOG(TQ7_LOG_ERROR, "Error writing header info to file %s, File : %s, Line : %d", Narrow(p).c_str(),
            __FILE__, __LINE__);
    table.Close();
    db.Close(false);
    return LastError();
  }
  if (!table.Close()) {
    db.Close(false);
    return kIoFailed;
  }
  // Closing with true commits the working file; the failure paths close with false.
  return db.Close(true) ? kOk : LastError();
}

int32 CColorScheme::GetGroupsCount() { return int32(LayerGroupRecordCount()); }

tq7Api::IString& CColorScheme::GetGroupName(int32 group) {
  TQ7_ASSERT_TEXT(0 <= group && group < GetGroupsCount(), "0 <= nGroupIndex && nGroupIndex < GetGroupsCount()");
  switch (group) {
    case 0: m_groupName.Assign("ROADS"); break;
    case 3: m_groupName.Assign("AREAS"); break;
    case 4: m_groupName.Assign("CITIES"); break;
    case 5: m_groupName.Assign("SYMBOLS"); break;
    default: break;
  }
  // The string is a member, so the reference stays valid for the scheme's life but a later call
  // can change its text.
  return m_groupName;
}

int32 CColorScheme::GetGroupItemsCount(int32 group) {
  TQ7_ASSERT_TEXT(0 <= group && group < GetGroupsCount(), "0 <= nGroupIndex && nGroupIndex < GetGroupsCount()");
  // A negative group is caught before the cast would turn it into a huge index.
  const TLayerGroupRecord* r = group >= 0 ? LayerGroupRecord(uint32(group)) : nullptr;
  return r ? int32(r->items.size()) : 0;
}

tq7Api::scheme::IItem* CColorScheme::GetGroupItem(int32 group, int32 item) {
  TQ7_ASSERT_TEXT(0 <= group && group < GetGroupsCount(), "0 <= nGroupIndex && nGroupIndex < GetGroupsCount()");
  TQ7_ASSERT_TEXT(0 <= item && item < GetGroupItemsCount(group),
                  "0 <= nItemIndex && nItemIndex < GetGroupItemsCount( nGroupIndex )");
  if (group < 0 || group >= CLayerMgr::eGroupCount) return nullptr;
  const TLayerGroupRecord* r = LayerGroupRecord(uint32(group));
  if (!r) return nullptr;
  // Items map an editor position to a layer number within the group. A position without an entry,
  // the number 255 and a number beyond the group's layers all give null, which callers must
  // expect.
  auto it = r->items.lower_bound(int8(item));
  if (it == r->items.end() || it->first != int8(item) || it->second == 255) return nullptr;
  if (it->second >= kLayersInGroup[group]) return nullptr;
  return &m_pLayerMgr->Current(uint32(group), it->second);
}

void CColorScheme::LoadDefault() {
  CLayerMgr& m = *m_pLayerMgr;
  m.Init(false);
  m.UpdateAllWidthsWorkingBuffers();
  if (TLayerHost* host = m.Host()) {
    host->SetRedrawFlags(3);
    host->builtInScheme = true;
  }
}

void CColorScheme::ApplyChanges() {
  CLayerMgr& m = *m_pLayerMgr;
  for (int32 g = 0; g < GetGroupsCount(); ++g)
    for (int32 i = 0; i < GetGroupItemsCount(g); ++i) {
      tq7Api::scheme::IItem* item = GetGroupItem(g, i);
      // Null items are the positions without a layer. The cast holds because GetGroupItem returns
      // elements of the manager's own layers.
      if (item) CopyToCompanionLayers(*static_cast<CLayer*>(item), m.GroupLayers(uint32(g)));
    }
  m.UpdateAllWidthsWorkingBuffers();
  if (TLayerHost* host = m.Host()) {
    // The current host is shared state, so it is switched to this manager's host for the refresh
    // and put back afterwards.
    TLayerHost* previous = TLayerHost::Current();
    TLayerHost::Current() = host;
    host->SetRedrawFlags(3);
    host->RefreshMap();
    TLayerHost::Current() = previous;
  }
}
