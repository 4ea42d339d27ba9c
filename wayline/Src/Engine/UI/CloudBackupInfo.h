// The list of recently backed-up files: each entry is at the same time a
// node of a circular, doubly linked list with a header record of the same
// type. An update reported by cloud sync for a file with the same name and
// digest as a young entry is the echo of our own backup.
#pragma once
#include "Platform/DString.h"
#include "Platform/Periphery/ApiString.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Time.h"

struct TCloudBackupInfo : public tq7Alloc {
  // Empty name and digest, the clock's time, null links.
  TCloudBackupInfo();

  tq7ApiImpl::TStringImpl fileName;
  tq7PAString md5;  // 32 lower-case hex digits; empty for a missing file
  tq7PTime creationTime;
  TCloudBackupInfo* next = nullptr;
  TCloudBackupInfo* prev = nullptr;
};

class CCloudBackupList {
 public:
  // Entries this old (microseconds) or older are dropped by Check.
  enum : int64 { kMaxAge = 10001000 };

  CCloudBackupList();
  ~CCloudBackupList();
  CCloudBackupList(const CCloudBackupList&) = delete;
  CCloudBackupList& operator=(const CCloudBackupList&) = delete;

  // False when the header or the entry cannot be allocated.
  bool Add(const tq7PWString& fileName, const tq7PAString& md5);
  // Drops the old entries; false while an entry with this name and digest
  // is younger than kMaxAge.
  bool Check(const tq7PWString& fileName, const tq7PAString& md5);
  uint32 GetCount() const { return m_count; }
  bool HasFailed() const { return m_failed; }
  const TCloudBackupInfo* GetHeader() const { return m_pHead; }

 private:
  void Unlink(TCloudBackupInfo* e);

  TCloudBackupInfo* m_pHead = nullptr;
  uint32 m_count = 0;
  bool m_failed = false;
};
