// tq7PFolderData: the files of a folder that match a wildcard pattern, with
// optional child listings of its sub-folders; sorting, filtering, iteration
// and a search that merges the two storage roots.
#pragma once
#include "Platform/DString.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Time.h"
#include "Platform/stl/deque.h"

class tq7PFolderData : public tq7Alloc {
 public:
  struct TEntry {
    tq7PWString path;  // folder path followed by the file name
    tq7PTime time;     // modification time (seconds x 1,000,000)
    uint64 size = 0;
  };

  explicit tq7PFolderData(const wchar* folder);
  virtual ~tq7PFolderData();
  tq7PFolderData(const tq7PFolderData&) = delete;
  tq7PFolderData& operator=(const tq7PFolderData&) = delete;
  // From the engine memory manager; null when it cannot be made.
  static tq7PFolderData* Create(const wchar* folder);

  void Clear();
  int32 ReadFolder(const wchar* pattern, bool append);
  bool ReadTree(const wchar* pattern, bool recursive);
  bool FindFiles(const wchar* pattern, bool sortAndMerge, bool clear);
  // list: extensions without dots, each between line feeds ("\nmap\ncat\n").
  // Entries without an extension are removed as well.
  void KeepExtensions(const wchar* list);
  // folderOrder and fileDirection: 0 none, 1 ascending, any other value
  // descending; fileKey 0 path, 1 extension, 2 time, 3 base name then time
  // (another key, with a file direction, leaves the files unsorted).
  void Sort(int32 folderOrder, int32 fileDirection, int32 fileKey, bool recursive);

  void Rewind() { m_entryIt = 0; }
  void Next() {
    if (m_entryIt < m_entries.size()) ++m_entryIt;
  }
  const wchar* GetCurrentName();
  const tq7PTime* GetCurrentTime();
  uint64 GetCurrentSize();

  const wchar* GetName(int32 index);
  const tq7PTime* GetTime(int32 index);
  uint64 GetSize(int32 index);
  int32 FindEntry(const wchar* name, const tq7PTime* time);
  void EraseEntry(int32 index);

  uint32 GetEntryCount() const { return m_entries.size(); }
  uint32 GetChildCount() const { return m_children.size(); }
  tq7PFolderData* GetChild(uint32 index) { return index < m_children.size() ? m_children[index] : nullptr; }
  const tq7PWString& GetFolder() const { return m_folder; }
  bool HasFailed() const { return m_entriesFailed || m_childrenFailed; }

 private:
  // Appends the regular files of folder that match pattern (glob sorted).
  bool ListFiles(const wchar* folder, const wchar* pattern);
  void SortEntries(int32 direction, int32 key);
  void SortChildren(int32 order);

  tq7PWString m_folder;
  tq7std::deque<tq7PFolderData*> m_children;
  uint32 m_childIt = 0;
  tq7std::deque<TEntry> m_entries;
  uint32 m_entryIt = 0;
  bool m_childrenFailed = false;
  bool m_entriesFailed = false;
};
