/*
 * Holds the file-system steps behind a commit: the finished content is synced, renamed over the
 * final path, and then the folder is synced so that the rename itself lasts. dbCommitCopy does
 * this through a temporary copy and keeps the working file, while dbCommitRename moves the working
 * file itself. The remaining functions are the path checks and the deletion used around them.
 */
#include "Platform/Database/db_file.h"

#include "Platform/System.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Null becomes an empty string, which the callers test for.
std::string Narrow(const wchar* path) { return path ? std::string(tq7PAString(path).GetString()) : std::string(); }

std::string FolderOf(const std::string& path) {
  // "a/b" gives "a", "/b" gives "/" and a bare "b" gives ".", so the result can always be opened
  // as a folder.
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// write(2) of the whole buffer; false on any failure.
bool WriteAllTo(int fd, const uint8* data, size_t n) {
  while (n > 0) {
    size_t chunk = n > 0x40000 ? 0x40000 : n;
    // A write may take fewer bytes than asked, so the loop advances by w. An interrupted call is
    // repeated, and a result of 0 counts as failure, since retrying it could loop forever.
    ssize_t w = ::write(fd, data, chunk);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (w == 0) return false;
    data += w;
    n -= size_t(w);
  }
  return true;
}

bool SyncFolder(const std::string& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return false;
  bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

}  // namespace

bool dbCommitCopy(const wchar* workPath, const wchar* finalPath) {
  std::string work = Narrow(workPath), target = Narrow(finalPath);
  if (work.empty() || target.empty() || work == target) return false;
  // Placed beside the target so that the rename stays within one folder and replaces the target in
  // one step.
  std::string temp = target + ".commit";
  int in = ::open(work.c_str(), O_RDONLY);
  if (in < 0) return false;
  int out = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (out < 0) {
    ::close(in);
    return false;
  }
  bool ok = true;
  static const size_t kBlock = 0x40000;
  uint8* buffer = static_cast<uint8*>(std::malloc(kBlock));
  ok = buffer != nullptr;
  while (ok) {
    ssize_t r = ::read(in, buffer, kBlock);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) ok = false;
    if (r <= 0) break;
    ok = WriteAllTo(out, buffer, size_t(r));
  }
  std::free(buffer);
  ::close(in);
  if (ok) {
    // Must precede the rename; otherwise a power loss could leave the final name on incomplete
    // content.
    ok = ::fsync(out) == 0;
  }
  // close can report a delayed write error, so its result counts as well.
  if (::close(out) != 0) ok = false;
  if (ok) {
    ok = ::rename(temp.c_str(), target.c_str()) == 0;
  }
  if (!ok) {
    ::unlink(temp.c_str());
    return false;
  }
  // The new content is in place; a failed folder sync only weakens its
  // survival of a power loss, which is reported.
  return SyncFolder(FolderOf(target));
}

bool dbCommitRename(const wchar* workPath, const wchar* finalPath) {
  std::string work = Narrow(workPath), target = Narrow(finalPath);
  if (work.empty() || target.empty() || work == target) return false;
  int fd = ::open(work.c_str(), O_RDWR);
  if (fd < 0) return false;
  bool ok = ::fsync(fd) == 0;
  ::close(fd);
  if (!ok) return false;
  if (::rename(work.c_str(), target.c_str()) != 0) return false;
  // False here does not mean that nothing happened: the rename is already done and workPath no
  // longer exists.
  return SyncFolder(FolderOf(target));
}

bool dbSameFolder(const wchar* a, const wchar* b) {
  // Compares text only: "a/x" and "./a/y" count as different folders, and the caller then commits
  // by copy.
  return FolderOf(Narrow(a)) == FolderOf(Narrow(b));
}

bool dbWritable(const wchar* path) {
  std::string p = Narrow(path);
  // A path that does not exist yet counts as writable, and so does an empty one.
  return p.empty() || ::access(p.c_str(), W_OK) == 0 || errno == ENOENT;
}

bool dbDeleteRegularFile(const wchar* path) {
  std::string p = Narrow(path);
  struct stat st;
  // lstat does not follow links, so a symbolic link, like a folder or device, is left in place.
  if (p.empty() || ::lstat(p.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  return ::unlink(p.c_str()) == 0;
}
