/*
 * Chooses a map file by id from a folder listing and reads it strictly front to back. Load opens
 * the file and takes the flags byte, which leaves the file position at the first block's length.
 * Each later GetNextData call continues from there, so the open file's position is the only
 * cursor, and one memory stream serves all blocks.
 */
#include "Engine/Managers/InitMapData.h"

#include <cstdio>

#include "Platform/Files/BuffBinFile.h"
#include "Platform/Files/FileUtils.h"
#include "Platform/Files/FolderData.h"
#include "Platform/Logger.h"
#include "Platform/StrOps.h"
#include "Platform/Streams/MemStream.h"
#include "Platform/System.h"

bool TQ7SelectMapFileName(const wchar* folder, uint32 mapId, tq7PWString& name, bool* listed) {
  if (listed) *listed = false;
  if (!folder || !folder[0] || !tq7PFiles::IsFolder(folder)) return false;
  tq7PFolderData* data = tq7PFolderData::Create(folder);
  if (!data) return false;
  char pattern[32];
  std::snprintf(pattern, sizeof pattern, "%u_*.map", mapId);
  tq7PWString wide;
  for (const char* c = pattern; *c; ++c) wide.AppendChar(wchar(*c));
  if (data->ReadFolder(wide.GetString(), false) < 0) {
    delete data;
    return false;
  }
  // The folder has been read, so a false result from here on means that no name matched.
  if (listed) *listed = true;
  const wchar* best = nullptr;
  for (uint32 i = 0; i < data->GetEntryCount(); ++i) {
    const wchar* n = data->GetName(int32(i));
    // The names come from data, so the winner is copied out before data is deleted.
    if (n && (!best || TQ7StrICmp(n, best) > 0)) best = n;
  }
  if (best) name.Assign(best);
  delete data;
  return best != nullptr;
}

CInitMapData::CInitMapData(const wchar* folder) { m_folder.Assign(folder); }

CInitMapData::~CInitMapData() {
  delete m_pFile;
  delete m_pBlock;
}

bool CInitMapData::Load(uint32 mapId) {
  // Ids from 0x80000000 up are refused.
  if (int32(mapId) < 0) return false;
  tq7PWString file;
  bool listed = false;
  if (!TQ7SelectMapFileName(m_folder.GetString(), mapId, file, &listed)) {
    // A map without an online file yet is no error.
    if (!listed) TQ7_LOG(TQ7_LOG_ERROR, "Invalid path for tiles cache!");
    return false;
  }
  const wchar* full = file.GetString();
  int32 slash = file.ReverseFind(u'/');
  m_name.Assign(full + (slash >= 0 ? slash + 1 : 0));
  tq7PWString path(full);
  // An earlier file is closed only once a new name is found; a failed search leaves it in place.
  delete m_pFile;
  m_pFile = new tq7PBuffBinFile();
  if (!m_pFile || !m_pFile->Open(path.GetString(), 2, kBufferSize, 0)) return false;
  return m_pFile->ReadUInt8(&m_flags) == 1;
}

tq7PBinMem* CInitMapData::GetNextData(uint32* position) {
  if (!m_pFile) return nullptr;
  uint32 length = 0;
  if (!m_pFile->ReadUInt32(&length)) {
    TQ7_RAISE(5, 0, u"" __FILE__);
    return nullptr;
  }
  if (!m_pBlock) m_pBlock = new tq7PBinMem();
  if (!m_pBlock) {
    TQ7_RAISE(1, 0, u"" __FILE__);
    return nullptr;
  }
  // In a fresh file the flags take byte 0 and the length bytes 1 to 4, so the first block's data
  // is at 5.
  uint64 at = m_pFile->GetPosition();
  if (position) *position = length ? uint32(at) : 0;
  // a length beyond the file is a short block, not an allocation
  if (uint64(length) > m_pFile->GetSize() - at) {
    TQ7_RAISE(5, 0, u"" __FILE__);
    return nullptr;
  }
  // Emptied before the zero-length return, so that an empty block does not show the previous
  // block's bytes.
  m_pBlock->SetSize(0);
  m_pBlock->Seek(0, 0);
  if (length == 0) return m_pBlock;
  if (!m_pBlock->SetSize(length)) {
    TQ7_RAISE(1, 0, u"" __FILE__);
    return nullptr;
  }
  if (m_pFile->Read(m_pBlock->GetData(), length) != length) {
    TQ7_RAISE(5, 0, u"" __FILE__);
    return nullptr;
  }
  m_pBlock->Seek(0, 0);
  return m_pBlock;
}
