// The files this device handed to the cloud lately (the backup list of the
// instruction layer's services), behind a face that keeps the public API's
// string header out of the controller's sources.
#pragma once
#include "Platform/DString.h"

class CCloudBackupList;

class CCloudBackupRecords {
 public:
  CCloudBackupRecords();
  ~CCloudBackupRecords();
  CCloudBackupRecords(const CCloudBackupRecords&) = delete;
  CCloudBackupRecords& operator=(const CCloudBackupRecords&) = delete;
  bool Add(const tq7PWString& fileName, const tq7PAString& md5);
  // False while a young entry has this name and digest.
  bool Check(const tq7PWString& fileName, const tq7PAString& md5);

 private:
  CCloudBackupList* m_list;
};
