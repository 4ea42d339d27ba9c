#include "Platform/Database/db_file.h"

#include "Platform/System.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::atomic<dbFileHook*> g_hook{nullptr};

void Notify(dbFileHook::Event e, const char* path) {
  dbFileHook* h = g_hook.load();
  if (h) h->OnEvent(e, path);
}

std::string Narrow(const wchar* path) { return path ? std::string(tq7PAString(path).GetString()) : std::string(); }

std::string FolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// write(2) of the whole buffer through the hook; false on any failure.
bool WriteAllTo(int fd, const uint8* data, size_t n) {
  while (n > 0) {
    uint32 chunk = n > 0x40000 ? 0x40000 : uint32(n);
    dbFileHook::Action a = dbfile_detail::Before(chunk);
    if (a == dbFileHook::kFail) return false;
    size_t want = a == dbFileHook::kShort ? chunk / 2 : chunk;
    ssize_t w = want ? ::write(fd, data, want) : 0;
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (a == dbFileHook::kShort || w == 0) return false;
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
  if (ok) Notify(dbFileHook::kSyncFolder, folder.c_str());
  return ok;
}

}  // namespace

void dbSetFileHook(dbFileHook* hook) { g_hook.store(hook); }
dbFileHook* dbGetFileHook() { return g_hook.load(); }

void dbfile_detail::MarkShortWrite() {
  if (tq7PSystem* system = tq7PSystem::Get()) system->SetLastFailure(1);
}

bool dbfile_detail::WritableOpenAllowed(const wchar* path) {
  dbFileHook* h = g_hook.load();
  if (!h) return true;
  tq7PAString narrow(path ? path : u"");
  return h->AllowWritableOpen(narrow.GetString());
}

dbFileHook::Action dbfile_detail::Before(uint32 count) {
  dbFileHook* h = g_hook.load();
  if (!h) return dbFileHook::kProceed;
  dbFileHook::Action a = h->OnWrite(count);
  if (a == dbFileHook::kExit) _exit(77);
  return a;
}

bool dbCommitCopy(const wchar* workPath, const wchar* finalPath) {
  std::string work = Narrow(workPath), target = Narrow(finalPath);
  if (work.empty() || target.empty() || work == target) return false;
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
    ok = ::fsync(out) == 0;
    if (ok) Notify(dbFileHook::kSyncFile, temp.c_str());
  }
  if (::close(out) != 0) ok = false;
  if (ok) {
    ok = ::rename(temp.c_str(), target.c_str()) == 0;
    if (ok) Notify(dbFileHook::kRename, target.c_str());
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
  Notify(dbFileHook::kSyncFile, work.c_str());
  if (::rename(work.c_str(), target.c_str()) != 0) return false;
  Notify(dbFileHook::kRename, target.c_str());
  return SyncFolder(FolderOf(target));
}

bool dbSameFolder(const wchar* a, const wchar* b) {
  return FolderOf(Narrow(a)) == FolderOf(Narrow(b));
}

bool dbDeleteRegularFile(const wchar* path) {
  std::string p = Narrow(path);
  struct stat st;
  if (p.empty() || ::lstat(p.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  return ::unlink(p.c_str()) == 0;
}
