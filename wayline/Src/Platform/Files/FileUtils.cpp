#include "Platform/Files/FileUtils.h"

#include <dirent.h>
#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Platform/Files/FolderData.h"
#include "Platform/StrOps.h"
#include "Platform/Streams/FileStream.h"
#include "Platform/System.h"

namespace {

const wchar kFilesFile[] = u"Platform/FileUtils";

void RaiseCopy(int32 type, int32 code) {
  tq7PException::Raise(tq7PSystem::Get(), type, code, __LINE__, kFilesFile, nullptr);
}

bool StatPath(const wchar* path, struct stat& st) {
  if (!path || !path[0]) return false;
  tq7PAString narrow(path);
  return stat(narrow.GetString(), &st) == 0;
}

uint64 FreeSpace(const wchar* path) {
  tq7PSystem* system = tq7PSystem::Get();
  return system ? system->GetFreeDiskSpace(path) : ~uint64(0);
}

void SetLastFailure() {
  tq7PSystem* system = tq7PSystem::Get();
  if (system) system->SetLastFailure(1);
}

bool NoSpace(const wchar* path) { return FreeSpace(path) == 0; }

}  // namespace

const uint32 tq7PFiles::kCopyBufferSizes[4] = {2097152, 1048576, 512000, 102400};

// --- path text ---

int32 tq7PFiles::AppendPath(tq7PWString& path, const wchar* component) {
  uint32 n = path.GetLength();
  if (n > 0 && path[n - 1] != u'/' && path[n - 1] != u'\\') {
    if (!path.AppendChar(u'\\')) return 0;
  }
  if (component && !path.Append(component)) return 0;
  path.ReplaceChars(u"\\", u'/');
  return 1;
}

bool tq7PFiles::AppendName(tq7PWString& path, const wchar* name) {
  if (!name || !name[0]) return false;
  if (!TQ7StrCmp(name, u".") || !TQ7StrCmp(name, u"..")) return false;
  for (const wchar* p = name; *p; ++p) {
    if (*p == u'/' || *p == u'\\' || *p < 0x20) return false;
  }
  return AppendPath(path, name) != 0;
}

void tq7PFiles::StripFolder(tq7PWString& path) {
  int32 slash = path.ReverseFind(u'/');
  if (slash >= 0) path.Delete(0, uint32(slash + 1));
}

void tq7PFiles::GetParentFolder(tq7PWString& path) {
  uint32 n = path.GetLength();
  if (n > 0 && path[n - 1] == u'/') path.SetLength(n - 1);
  int32 slash = path.ReverseFind(u'/');
  if (slash < 0) {
    path.Assign(u".");
  } else {
    path.SetLength(uint32(slash + 1));
  }
}

void tq7PFiles::GetExtension(tq7PWString& name) {
  int32 dot = name.ReverseFind(u'.');
  if (dot < 0) {
    name.Empty();
  } else {
    name.Delete(0, uint32(dot + 1));
  }
}

int32 tq7PFiles::RemoveExtension(tq7PWString& name) {
  int32 dot = name.ReverseFind(u'.');
  if (dot >= 0) name.SetLength(uint32(dot));
  return dot;
}

bool tq7PFiles::IsAbsolutePath(const wchar* path) { return path && path[0] == u'/'; }

// --- queries ---

uint64 tq7PFiles::GetFileSize(const wchar* path) {
  struct stat st;
  if (!StatPath(path, st)) return ~uint64(0);
  return uint64(st.st_size);
}

int32 tq7PFiles::GetFileAttributes(const wchar* path, bool& readOnly, bool& second, bool& hidden) {
  tq7PAString narrow(path);
  readOnly = access(narrow.GetString(), W_OK) != 0;
  second = false;
  tq7PWString name(path);
  StripFolder(name);
  hidden = name.GetLength() > 0 && name[0] == u'.' && TQ7StrCmp(name, u".") != 0 &&
           TQ7StrCmp(name, u"..") != 0;
  return 1;
}

bool tq7PFiles::CanCreateFile(const wchar* path, bool& exists) {
  exists = false;
  if (!path || !path[0]) return false;
  if (Exists(path)) {
    exists = true;
    return true;
  }
  tq7PAString narrow(path);
  FILE* f = std::fopen(narrow.GetString(), "wb");
  if (!f) return false;
  std::fclose(f);
  return unlink(narrow.GetString()) == 0;
}

bool tq7PFiles::Exists(const wchar* path) {
  struct stat st;
  return StatPath(path, st);
}

bool tq7PFiles::IsFolder(const wchar* path) {
  struct stat st;
  return StatPath(path, st) && S_ISDIR(st.st_mode);
}

// --- files ---

bool tq7PFiles::DeleteFile(const wchar* path) {
  if (!path || !path[0]) return false;
  tq7PAString narrow(path);
  return unlink(narrow.GetString()) == 0;
}

void tq7PFiles::NoteSpaceFailure(const wchar* source, const wchar* target) {
  uint64 size = GetFileSize(source);
  if (size == ~uint64(0)) return;
  tq7PWString folder(target);
  GetParentFolder(folder);
  if (FreeSpace(folder.GetString()) < size) SetLastFailure();
}

bool tq7PFiles::MoveFile(const wchar* source, const wchar* target, bool replace) {
  if (!Exists(source) || !target || !target[0]) return false;
  if (TQ7StrCmp(source, target) == 0) return true;
  if (!replace && Exists(target)) return false;
  tq7PAString from(source);
  tq7PAString to(target);
  if (rename(from.GetString(), to.GetString()) == 0) return true;
  bool ok = false;
  if (errno == EXDEV) {
    // Another volume: a copy beside the target replaces it in one step.
    tq7PWString temporary(target);
    temporary.Append(u".tq7move");
    tq7PAString tmp(temporary);
    if (CopyFile(source, temporary.GetString(), true) &&
        rename(tmp.GetString(), to.GetString()) == 0) {
      ok = true;
      // Should the source stay behind, the file exists twice; the target is
      // complete either way.
      unlink(from.GetString());
    } else {
      unlink(tmp.GetString());
    }
  }
  if (!ok) NoteSpaceFailure(source, target);
  return ok;
}

bool tq7PFiles::CopyFile(const wchar* source, const wchar* target, bool replace) {
  if (!Exists(source) || !target || !target[0]) return false;
  if (!replace && Exists(target)) return false;
  if (TQ7StrCmp(source, target) == 0) return false;
  bool ok = false;
  {
    tq7PBinFile in;
    tq7PBinFile out;
    if (in.Open(source, 2, 0, 0) && out.Open(target, 3, 0, 0)) {
      ok = out.CopyFrom(in, 0, 0, 0) != 0 && out.Flush() != 0;
    }
  }
  if (!ok) NoteSpaceFailure(source, target);
  return ok;
}

bool tq7PFiles::CopyFileWithProgress(PCopyFileListener* listener, const wchar* source,
                                     const wchar* target, bool replace) {
  if (!source || !target || !target[0]) {
    RaiseCopy(9, 0);
    return false;
  }
  if (!replace && Exists(target)) {
    // The existing target is not this copy's to delete.
    RaiseCopy(3, 1);
    return false;
  }
  if (TQ7StrCmp(source, target) == 0) {
    // Opening the target for writing would empty the source.
    RaiseCopy(9, 0);
    return false;
  }
  void* buffer = nullptr;
  uint32 bufferSize = 0;
  for (uint32 size : kCopyBufferSizes) {
    buffer = TQ7Alloc(size);
    if (buffer) {
      bufferSize = size;
      break;
    }
  }
  if (!buffer) {
    RaiseCopy(1, 0);
    return false;
  }
  tq7PBinFile in;
  tq7PBinFile out;
  bool ok = false;
  bool created = false;
  // The source is opened first, so that an unreadable source leaves an
  // existing target untouched.
  if (!in.Open(source, 2, 0, 0)) {
    RaiseCopy(3, 3);
  } else if (!out.Open(target, 3, 0, 0)) {
    RaiseCopy(3, 2);
  } else {
    created = true;
    uint64 total = in.GetSize();
    uint64 copied = 0;
    ok = true;
    while (copied < total) {
      uint64 left = total - copied;
      uint32 n = left < bufferSize ? uint32(left) : bufferSize;
      if (in.Read(buffer, n) != n) {
        RaiseCopy(5, 4);
        ok = false;
        break;
      }
      if (out.Write(buffer, n) != n) {
        RaiseCopy(6, 5);
        ok = false;
        break;
      }
      copied += n;
      if (listener && !listener->OnCopyProgress(uint32(copied), uint32(total))) {
        RaiseCopy(5, 6);
        ok = false;
        break;
      }
    }
    if (ok && !out.Flush()) {
      RaiseCopy(6, 5);
      ok = false;
    }
  }
  TQ7Free(buffer);
  in.Close();
  out.Close();
  if (!ok && created) DeleteFile(target);
  return ok;
}

bool tq7PFiles::TransferFiles(const wchar* sourceFolder, const wchar* targetFolder, bool move,
                              const wchar* pattern, bool replace) {
  tq7PFolderData listing(sourceFolder);
  listing.ReadFolder(pattern ? pattern : u"*", false);
  if (listing.HasFailed()) return false;
  bool ok = true;
  for (uint32 i = 0; i < listing.GetEntryCount(); ++i) {
    const wchar* path = listing.GetName(int32(i));
    tq7PWString name(path);
    StripFolder(name);
    tq7PWString target(targetFolder);
    AppendPath(target, name.GetString());
    bool done = move ? MoveFile(path, target.GetString(), replace)
                     : CopyFile(path, target.GetString(), replace);
    ok = ok && done;
  }
  return ok;
}

// --- folders ---

bool tq7PFiles::MakeDir(const wchar* path) {
  if (!path || !path[0]) return false;
  tq7PAString narrow(path);
  if (mkdir(narrow.GetString(), 040755) == 0) return true;
  if (errno == EEXIST && IsFolder(path)) return true;
  if (NoSpace(path)) SetLastFailure();
  return false;
}

bool tq7PFiles::CreateFolder(const wchar* path) {
  if (!path || !path[0]) return false;
  tq7PWString folder(path);
  int32 slash = folder.ReverseFind(u'/');
  if (slash >= 0) folder.SetLength(uint32(slash + 1));
  const wchar* text = folder.GetString();
  uint32 n = folder.GetLength();
  bool ok = true;
  for (uint32 i = 1; i < n && ok; ++i) {
    if (text[i] != u'/' || text[i - 1] == u'/') continue;
    tq7PWString prefix(text, i);
    ok = MakeDir(prefix.GetString());
  }
  if (ok && slash < 0) ok = MakeDir(text);
  return ok;
}

bool tq7PFiles::DeleteFolder(const wchar* path) {
  if (!path || !path[0]) return false;
  tq7PFolderData tree(path);
  bool ok = true;
  if (tree.ReadTree(u"*", false)) {
    for (uint32 i = 0; i < tree.GetChildCount(); ++i) {
      ok = DeleteFolder(tree.GetChild(i)->GetFolder().GetString()) && ok;
    }
    for (uint32 i = 0; i < tree.GetEntryCount(); ++i) ok = DeleteFile(tree.GetName(int32(i))) && ok;
  }
  return RemoveTree(path) && ok;
}

bool tq7PFiles::RemoveTree(const wchar* path) {
  if (!path || !path[0]) return false;
  tq7PAString folder(path);
  struct dirent** names = nullptr;
  int count = scandir(folder.GetString(), &names, nullptr, alphasort);
  if (count < 0) {
    int err = errno;
    std::perror("scandir");
    // Only a folder that is not there counts as removed.
    return err == ENOENT;
  }
  uint32 n = folder.GetLength();
  if (n == 0 || folder[n - 1] != '/') folder.AppendChar('/');
  bool ok = true;
  for (int i = count - 1; i >= 0; --i) {
    const char* name = names[i]->d_name;
    if (ok && std::strcmp(name, ".") && std::strcmp(name, "..")) {
      tq7PAString full(folder);
      full.Append(name);
      struct stat st;
      // lstat: a link to a folder is removed as a link, never followed out
      // of the tree.
      if (lstat(full.GetString(), &st) != 0) {
        ok = false;
      } else if (S_ISDIR(st.st_mode)) {
        tq7PWString child(full);
        ok = RemoveTree(child.GetString());
      } else {
        ok = unlink(full.GetString()) == 0;
      }
    }
    std::free(names[i]);
  }
  std::free(names);
  return rmdir(folder.GetString()) == 0 && ok;
}
