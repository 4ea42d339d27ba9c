/*
 * Passes names and digests on to a backup list it owns; without a list, Add reports failure and
 * Check lets the file through as unknown.
 */
#include "Engine/Graphics/NavInstructions/CloudBackupRecords.h"

#include "Engine/UI/CloudBackupInfo.h"

CCloudBackupRecords::CCloudBackupRecords() : m_list(new CCloudBackupList()) {}

CCloudBackupRecords::~CCloudBackupRecords() { delete m_list; }

bool CCloudBackupRecords::Add(const tq7PWString& fileName, const tq7PAString& md5) {
  return m_list && m_list->Add(fileName, md5);
}

bool CCloudBackupRecords::Check(const tq7PWString& fileName, const tq7PAString& md5) {
  return !m_list || m_list->Check(fileName, md5);
}
