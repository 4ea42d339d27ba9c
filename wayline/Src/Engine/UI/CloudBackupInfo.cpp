/*
 * Remembers the files just backed up, so that a report of the same name and digest can be told
 * from a foreign change. Add appends an entry stamped with the current UTC time. Check walks the
 * whole ring, dropping expired entries as it goes, so the list shrinks only there and in the
 * destructor. Without a header, Add refuses and Check calls every file fresh.
 */
#include "Engine/UI/CloudBackupInfo.h"

#include <cstring>

TCloudBackupInfo::TCloudBackupInfo() {
  {
    const tq7ApiImpl::TStringImpl empty;
    fileName.SetN(empty.GetBuffer(), empty.GetLength());
  }
  const tq7PAString none;
  md5 = none;
  creationTime.SetValue(0);
  creationTime.SetNowUTC();
}

CCloudBackupList::CCloudBackupList() {
  m_pHead = new TCloudBackupInfo();
  if (!m_pHead) {
    m_failed = true;
    return;
  }
  m_pHead->next = m_pHead->prev = m_pHead;
}

CCloudBackupList::~CCloudBackupList() {
  if (!m_pHead) return;
  while (m_pHead->next != m_pHead) Unlink(m_pHead->next);
  delete m_pHead;
}

void CCloudBackupList::Unlink(TCloudBackupInfo* e) {
  e->prev->next = e->next;
  e->next->prev = e->prev;
  delete e;
  --m_count;
}

bool CCloudBackupList::Add(const tq7PWString& fileName, const tq7PAString& md5) {
  if (!m_pHead) return false;
  TCloudBackupInfo* e = new TCloudBackupInfo();
  if (!e) return false;
  e->fileName.Set(fileName.GetString());
  e->md5 = md5;
  e->prev = m_pHead->prev;
  e->next = m_pHead;
  m_pHead->prev->next = e;
  m_pHead->prev = e;
  ++m_count;
  return true;
}

bool CCloudBackupList::Check(const tq7PWString& fileName, const tq7PAString& md5) {
  if (!m_pHead) return true;
  tq7PTime now;
  now.SetNowUTC();
  bool fresh = true;
  for (TCloudBackupInfo* e = m_pHead->next; e != m_pHead;) {
    // Read the link first: Unlink deletes e.
    TCloudBackupInfo* next = e->next;
    // Age is tested before name and digest, so a match exactly kMaxAge old is dropped and counts
    // as fresh.
    if (now.GetValue() - e->creationTime.GetValue() >= kMaxAge) {
      Unlink(e);
    } else if (e->fileName.Compare(tq7ApiImpl::TStringImpl(fileName.GetString())) == 0 && std::strcmp(e->md5.GetString(), md5.GetString()) == 0) {
      fresh = false;
    }
    e = next;
  }
  return fresh;
}
