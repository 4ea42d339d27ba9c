#include "Platform/Files/FolderData.h"

#include <dirent.h>
#include <glob.h>
#include <sys/stat.h>

#include <cstring>

#include "Platform/StrOps.h"
#include "Platform/System.h"
#include "Platform/stl/heap_sort.h"

namespace {

const wchar kFolderFile[] = u"Platform/FolderData";

void RaiseType(int32 type) {
  tq7PException::Raise(tq7PSystem::Get(), type, 0, __LINE__, kFolderFile, nullptr);
}

// The folder part of a glob pattern with its wildcard characters escaped, so
// that a folder named "maps[1]" is matched as it is written.
void AppendGlobEscaped(tq7PAString& out, const char* text) {
  for (const char* p = text; *p; ++p) {
    if (*p == '*' || *p == '?' || *p == '[' || *p == ']' || *p == '\\') out.AppendChar('\\');
    out.AppendChar(*p);
  }
}

const wchar* AfterLastSlash(const wchar* path) {
  const wchar* slash = TQ7StrRChr(path, u'/');
  return slash ? slash + 1 : path;
}

// Text from the last '.' of the file name, null when there is none.
const wchar* ExtensionOf(const wchar* path) {
  const wchar* dot = TQ7StrRChr(AfterLastSlash(path), u'.');
  return dot;
}

// Case-insensitive comparison of the file names without their last
// extension.
int32 CompareBaseNames(const wchar* a, const wchar* b) {
  const wchar* na = AfterLastSlash(a);
  const wchar* nb = AfterLastSlash(b);
  const wchar* ea = ExtensionOf(a);
  const wchar* eb = ExtensionOf(b);
  uint32 la = ea ? uint32(ea - na) : TQ7StrLen(na);
  uint32 lb = eb ? uint32(eb - nb) : TQ7StrLen(nb);
  int32 c = TQ7StrNICmp(na, nb, la < lb ? la : lb);
  if (c != 0) return c;
  return la < lb ? -1 : la > lb ? 1 : 0;
}

int32 CompareTimes(const tq7PTime& a, const tq7PTime& b) {
  return a.GetValue() < b.GetValue() ? -1 : a.GetValue() > b.GetValue() ? 1 : 0;
}

int32 CompareEntries(const tq7PFolderData::TEntry& a, const tq7PFolderData::TEntry& b, int32 key) {
  switch (key) {
    case 0:
      return TQ7StrICmp(a.path.GetString(), b.path.GetString());
    case 1: {
      const wchar* ea = ExtensionOf(a.path.GetString());
      const wchar* eb = ExtensionOf(b.path.GetString());
      int32 c = (ea && eb) ? TQ7StrICmp(ea, eb) : 0;
      return c != 0 ? c : TQ7StrICmp(a.path.GetString(), b.path.GetString());
    }
    case 2:
      return CompareTimes(a.time, b.time);
    default: {
      int32 c = CompareBaseNames(a.path.GetString(), b.path.GetString());
      return c != 0 ? c : CompareTimes(a.time, b.time);
    }
  }
}

}  // namespace

tq7PFolderData::tq7PFolderData(const wchar* folder) {
  m_folder.Assign(folder);
  uint32 n = m_folder.GetLength();
  if (n == 0 || m_folder[n - 1] != u'/') m_folder.AppendChar(u'/');
}

tq7PFolderData::~tq7PFolderData() { Clear(); }

tq7PFolderData* tq7PFolderData::Create(const wchar* folder) { return new tq7PFolderData(folder); }

void tq7PFolderData::Clear() {
  for (uint32 i = 0; i < m_children.size(); ++i) delete m_children[i];
  m_children.clear();
  m_entries.clear();
  m_childIt = 0;
  m_entryIt = 0;
  m_childrenFailed = false;
  m_entriesFailed = false;
}

bool tq7PFolderData::ListFiles(const wchar* folder, const wchar* pattern) {
  tq7PAString narrowFolder(folder);
  tq7PAString narrowPattern(pattern);
  tq7PAString joined;
  AppendGlobEscaped(joined, narrowFolder.GetString());
  joined.Append(narrowPattern.GetString());
  glob_t g{};
  bool ok = true;
  if (glob(joined.GetString(), 0, nullptr, &g) == 0) {
    for (size_t i = 0; i < g.gl_pathc; ++i) {
      struct stat st;
      if (stat(g.gl_pathv[i], &st) != 0 || !S_ISREG(st.st_mode)) continue;
      TEntry e;
      e.path.AssignUTF8(g.gl_pathv[i]);
      e.time = tq7PTime(int64(st.st_mtime) * 1000000);
      e.size = uint64(st.st_size);
      if (!m_entries.push_back(e)) {
        m_entriesFailed = true;
        RaiseType(1);
        ok = false;
        break;
      }
    }
  }
  globfree(&g);
  m_entryIt = 0;
  return ok;
}

int32 tq7PFolderData::ReadFolder(const wchar* pattern, bool append) {
  if (!append) Clear();
  ListFiles(m_folder.GetString(), pattern);
  return 1;
}

bool tq7PFolderData::ReadTree(const wchar* pattern, bool recursive) {
  Clear();
  tq7PAString narrow(m_folder);
  DIR* dir = opendir(narrow.GetString());
  if (!dir) return false;
  bool ok = true;
  while (struct dirent* d = readdir(dir)) {
    if (!std::strcmp(d->d_name, ".") || !std::strcmp(d->d_name, "..")) continue;
    tq7PAString full(narrow);
    full.Append(d->d_name);
    struct stat st;
    if (lstat(full.GetString(), &st) != 0) {
      RaiseType(7);
      ok = false;
      break;
    }
    if (!S_ISDIR(st.st_mode)) continue;
    full.AppendChar('/');
    tq7PWString childPath(full);
    tq7PFolderData* child = Create(childPath.GetString());
    if (!child || !m_children.push_back(child)) {
      delete child;
      m_childrenFailed = true;
      RaiseType(1);
      ok = false;
      break;
    }
    if (recursive && !child->ReadTree(u"*", true)) {
      ok = false;
      break;
    }
  }
  closedir(dir);
  if (!ok) {
    Clear();
    return false;
  }
  ListFiles(m_folder.GetString(), pattern);
  if (recursive) {
    for (uint32 i = 0; i < m_children.size(); ++i) {
      ListFiles(m_children[i]->m_folder.GetString(), pattern);
    }
  }
  m_entryIt = 0;
  return true;
}

bool tq7PFolderData::FindFiles(const wchar* pattern, bool sortAndMerge, bool clear) {
  if (clear) Clear();
  tq7PWString roots[2];
  tq7PSystem* system = tq7PSystem::Get();
  if (system) {
    system->GetStoragePath(tq7PSystem::kStorageRootA, roots[0]);
    system->GetStoragePath(tq7PSystem::kStorageRootB, roots[1]);
  }
  tq7PWString saved(m_folder);
  tq7PWString base(m_folder);
  tq7PWString relative;
  int32 used = -1;
  for (int32 r = 0; r < 2 && used < 0; ++r) {
    uint32 n = roots[r].GetLength();
    if (n && TQ7StrNCmp(m_folder.GetString(), roots[r].GetString(), n) == 0) {
      used = r;
      base = roots[r];
      relative.Assign(m_folder.GetString() + n);
    }
  }
  tq7PWString filePart(pattern);
  filePart.ReplaceChars(u"\\", u'/');
  int32 slash = filePart.ReverseFind(u'/');
  if (slash >= 0) {
    relative.AppendN(filePart.GetString(), uint32(slash + 1));
    filePart.Delete(0, uint32(slash + 1));
  }
  tq7PWString folder(base);
  folder.Append(relative.GetString());
  ListFiles(folder.GetString(), filePart.GetString());
  for (int32 r = 0; r < 2; ++r) {
    if (roots[r].IsEmpty() || TQ7StrCmp(roots[r].GetString(), base.GetString()) == 0) continue;
    tq7PWString other(roots[r]);
    other.Append(relative.GetString());
    ListFiles(other.GetString(), filePart.GetString());
  }
  m_folder = saved;
  if (m_entries.empty()) return false;
  if (sortAndMerge) {
    SortEntries(2, 3);
    // Entries of one base name are now together, newest first: of every
    // file name only the first (newest) stays.
    uint32 runStart = 0;
    for (uint32 i = 1; i < m_entries.size();) {
      const wchar* path = m_entries[i].path.GetString();
      if (CompareBaseNames(m_entries[runStart].path.GetString(), path) != 0) {
        runStart = i++;
        continue;
      }
      bool duplicate = false;
      for (uint32 k = runStart; k < i && !duplicate; ++k) {
        duplicate = TQ7StrICmp(AfterLastSlash(m_entries[k].path.GetString()), AfterLastSlash(path)) == 0;
      }
      if (duplicate) {
        m_entries.erase(i);
      } else {
        ++i;
      }
    }
  }
  m_entryIt = 0;
  return true;
}

void tq7PFolderData::KeepExtensions(const wchar* list) {
  ReadFolder(u"*", false);
  if (!list) list = u"";
  for (uint32 i = 0; i < m_entries.size();) {
    const wchar* ext = ExtensionOf(m_entries[i].path.GetString());
    bool keep = false;
    if (ext) {
      tq7PWString needle(u"\n");
      needle.Append(ext + 1);
      needle.AppendChar(u'\n');
      keep = TQ7StrStr(list, needle.GetString()) != nullptr;
    }
    if (keep) {
      ++i;
    } else {
      m_entries.erase(i);
    }
  }
  m_entryIt = 0;
}

void tq7PFolderData::SortEntries(int32 direction, int32 key) {
  if (direction == 0) return;
  bool ascending = direction == 1;
  tq7std::heap_sort(m_entries, [&](const TEntry& a, const TEntry& b) {
    int32 c = CompareEntries(a, b, key);
    return ascending ? c < 0 : c > 0;
  });
}

void tq7PFolderData::SortChildren(int32 order) {
  if (order == 0) return;
  tq7std::heap_sort(m_children, [&](tq7PFolderData* a, tq7PFolderData* b) {
    int32 c = TQ7StrICmp(a->m_folder.GetString(), b->m_folder.GetString());
    return order == 1 ? c < 0 : c > 0;
  });
}

void tq7PFolderData::Sort(int32 folderOrder, int32 fileDirection, int32 fileKey, bool recursive) {
  SortChildren(folderOrder);
  // A key outside 0 to 3 leaves only the file entries unsorted.
  if (fileDirection != 0 && (fileKey > 3 || fileKey < 0)) {
    TQ7_ASSERT(false);
  } else {
    SortEntries(fileDirection, fileKey);
  }
  if (recursive) {
    for (uint32 i = 0; i < m_children.size(); ++i) {
      m_children[i]->Sort(folderOrder, fileDirection, fileKey, true);
    }
  }
  m_entryIt = 0;
  m_childIt = 0;
}

const wchar* tq7PFolderData::GetCurrentName() {
  return m_entryIt < m_entries.size() ? m_entries[m_entryIt].path.GetString() : nullptr;
}

const tq7PTime* tq7PFolderData::GetCurrentTime() {
  return m_entryIt < m_entries.size() ? &m_entries[m_entryIt].time : nullptr;
}

uint64 tq7PFolderData::GetCurrentSize() {
  return m_entryIt < m_entries.size() ? m_entries[m_entryIt].size : 0;
}

const wchar* tq7PFolderData::GetName(int32 index) {
  if (index < 0 || uint32(index) >= m_entries.size()) return nullptr;
  return m_entries[uint32(index)].path.GetString();
}

const tq7PTime* tq7PFolderData::GetTime(int32 index) {
  if (index < 0 || uint32(index) >= m_entries.size()) return nullptr;
  return &m_entries[uint32(index)].time;
}

uint64 tq7PFolderData::GetSize(int32 index) {
  if (index < 0 || uint32(index) >= m_entries.size()) return 0;
  return m_entries[uint32(index)].size;
}

int32 tq7PFolderData::FindEntry(const wchar* name, const tq7PTime* time) {
  if (!name) return -1;
  for (uint32 i = 0; i < m_entries.size(); ++i) {
    if (TQ7StrICmp(m_entries[i].path.GetString(), name) != 0) continue;
    if (time && time->GetValue() != m_entries[i].time.GetValue()) continue;
    return int32(i);
  }
  return -1;
}

void tq7PFolderData::EraseEntry(int32 index) {
  bool valid = index >= 0 && uint32(index) < m_entries.size();
  TQ7_ASSERT_TEXT(valid, "index < m_Entries.size()");
  if (!valid) return;
  m_entries.erase(uint32(index));
  m_entryIt = 0;
}
