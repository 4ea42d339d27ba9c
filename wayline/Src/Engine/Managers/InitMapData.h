// CInitMapData: the reader of a map file "<mapId>_<version>.map": its flags
// byte, then one block (u32 length and bytes) after the other.
#pragma once
#include "Platform/DString.h"
#include "Platform/TQ7MemMgr.h"

class tq7PBuffBinFile;
class tq7PBinMem;

// The path of the map file of a map id in a folder: of the names matching
// "<mapId>_*.map" the greatest by string order ("5_9.map" before "5_10.map").
// False when none matches or the folder cannot be listed; listed (when
// given) tells the two apart.
bool TQ7SelectMapFileName(const wchar* folder, uint32 mapId, tq7PWString& name, bool* listed = nullptr);

class CInitMapData : public tq7Alloc {
 public:
  enum { kBufferSize = 16384 };
  explicit CInitMapData(const wchar* folder);
  ~CInitMapData();
  CInitMapData(const CInitMapData&) = delete;
  CInitMapData& operator=(const CInitMapData&) = delete;

  bool Load(uint32 mapId);
  // The next block in a memory stream owned by the reader and reused by the
  // next call; null when it cannot be read. position gets the file position
  // of the block's first data byte (0 for an empty block).
  tq7PBinMem* GetNextData(uint32* position);
  uint8 GetFlags() const { return m_flags; }
  const tq7PWString& GetFileName() const { return m_name; }

 private:
  tq7PWString m_folder, m_name;
  tq7PBuffBinFile* m_pFile = nullptr;
  tq7PBinMem* m_pBlock = nullptr;
  uint8 m_flags = 0;
};
