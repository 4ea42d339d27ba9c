/*
 * Puts functions in front of the C library's file calls, so that one watcher can see them and
 * decide how writes end. Opening enters a stream or descriptor in tables guarded by g_mutex,
 * closing removes it, and the calls in between look it up to tell the product's files from others.
 * Writes ask Before for the outcome, reads are told through Read ahead of the real call, and syncs
 * and renames reach Report once they have succeeded. The watcher is called with g_mutex released,
 * so its own file calls cannot deadlock on it.
 */
#include "support/file_calls.h"

#include <fcntl.h>
#include <stdarg.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>

extern "C" {
// The linker binds these names to the C library's functions. The wrappers must call them, as the
// plain names would lead back into the wrappers.
FILE* __real_fopen(const char* path, const char* mode);
int __real_fclose(FILE* file);
size_t __real_fwrite(const void* data, size_t size, size_t count, FILE* file);
size_t __real_fread(void* data, size_t size, size_t count, FILE* file);
ssize_t __real_pread(int fd, void* data, size_t count, off_t offset);
int __real_open(const char* path, int flags, ...);
int __real_close(int fd);
ssize_t __real_write(int fd, const void* data, size_t count);
int __real_fsync(int fd);
int __real_rename(const char* from, const char* to);
int __real_access(const char* path, int how);
}

namespace {

std::atomic<wayline_test::FileCalls*> g_calls{nullptr};

struct TDescriptor {
  std::string path;
  bool folder = false;
  bool full = false;  // a write was cut short: the next one finds no room
};
// The streams and descriptors the product opened, while they are open.
std::mutex g_mutex;
std::map<const FILE*, std::string> g_streams;
// The C library opens a stream's file internally, past __wrap_open, so a pread on the stream's
// descriptor finds its path only through this table.
std::map<int, const FILE*> g_streamDescriptors;  // fileno of each stream
std::map<int, TDescriptor> g_descriptors;

bool IsStream(const FILE* file) {
  std::lock_guard<std::mutex> g(g_mutex);
  return g_streams.count(file) != 0;
}

bool Descriptor(int fd, TDescriptor* out) {
  std::lock_guard<std::mutex> g(g_mutex);
  auto it = g_descriptors.find(fd);
  if (it == g_descriptors.end()) return false;
  if (out) *out = it->second;
  return true;
}

// Marks (full) or clears a descriptor's full state; its state before.
bool SetFull(int fd, bool full) {
  std::lock_guard<std::mutex> g(g_mutex);
  auto it = g_descriptors.find(fd);
  if (it == g_descriptors.end()) return false;
  const bool was = it->second.full;
  it->second.full = full;
  return was;
}

// The watcher's answer for a write of bytes (kProceed without a watcher).
wayline_test::FileCalls::Action Before(uint64_t bytes) {
  wayline_test::FileCalls* calls = g_calls.load();
  if (!calls) return wayline_test::FileCalls::kProceed;
  wayline_test::FileCalls::Action a = calls->OnWrite(bytes);
  // kExit ends here, so the callers' switches meet only the other answers.
  if (a == wayline_test::FileCalls::kExit) _exit(77);
  return a;
}

// A read of bytes from a file the product opened, told to the watcher with
// the file's path.
void Read(const std::string& path, uint64_t bytes) {
  if (wayline_test::FileCalls* calls = g_calls.load()) calls->OnReadOf(path.c_str(), bytes);
}

// The path a product stream was opened by, or none.
bool StreamPath(const FILE* file, std::string* path) {
  std::lock_guard<std::mutex> g(g_mutex);
  auto it = g_streams.find(file);
  if (it == g_streams.end()) return false;
  *path = it->second;
  return true;
}

// The path of a descriptor the product opened or of a product stream's
// descriptor, or none.
bool DescriptorPath(int fd, std::string* path) {
  std::lock_guard<std::mutex> g(g_mutex);
  auto d = g_descriptors.find(fd);
  if (d != g_descriptors.end()) {
    *path = d->second.path;
    return true;
  }
  auto s = g_streamDescriptors.find(fd);
  if (s == g_streamDescriptors.end()) return false;
  auto p = g_streams.find(s->second);
  *path = p != g_streams.end() ? p->second : std::string();
  return true;
}

void Report(wayline_test::FileCalls::Event event, const char* path) {
  if (wayline_test::FileCalls* calls = g_calls.load()) calls->OnEvent(event, path);
}

}  // namespace

extern "C" FILE* __wrap_fopen(const char* path, const char* mode) {
  FILE* f = __real_fopen(path, mode);
  if (f) {
    std::lock_guard<std::mutex> g(g_mutex);
    g_streams[f] = path;
    g_streamDescriptors[fileno(f)] = f;
  }
  return f;
}

extern "C" int __wrap_fclose(FILE* file) {
  {
    std::lock_guard<std::mutex> g(g_mutex);
    // Both entries go before the real close: fileno needs an open stream, and afterwards another
    // thread may be given the same pointer or number.
    if (g_streams.erase(file)) g_streamDescriptors.erase(fileno(file));
  }
  return __real_fclose(file);
}

extern "C" size_t __wrap_fwrite(const void* data, size_t size, size_t count, FILE* file) {
  // Past this line size is not zero, which the division in the short case relies on.
  if (size == 0 || count == 0 || !IsStream(file)) return __real_fwrite(data, size, count, file);
  switch (Before(uint64_t(size) * count)) {
    case wayline_test::FileCalls::kFail: errno = ENOSPC; return 0;
    case wayline_test::FileCalls::kShort: {
      // Five items of 4 bytes are 20 bytes: 10 are written and 10 / 4 = 2 whole items are
      // returned. errno is set after the real call, which may change it.
      const size_t half = size * count / 2;
      const size_t put = half ? __real_fwrite(data, 1, half, file) : 0;
      errno = ENOSPC;
      return put / size;
    }
    default: return __real_fwrite(data, size, count, file);
  }
}

extern "C" size_t __wrap_fread(void* data, size_t size, size_t count, FILE* file) {
  std::string path;
  // The count told is what was asked for, which near the end of the file can exceed what is read.
  if (size != 0 && count != 0 && StreamPath(file, &path)) Read(path, uint64_t(size) * count);
  return __real_fread(data, size, count, file);
}

extern "C" ssize_t __wrap_pread(int fd, void* data, size_t count, off_t offset) {
  std::string path;
  if (count != 0 && DescriptorPath(fd, &path)) Read(path, count);
  return __real_pread(fd, data, count, offset);
}

extern "C" int __wrap_open(const char* path, int flags, ...) {
  mode_t mode = 0;
  if (flags & (O_CREAT | O_TMPFILE)) {
    va_list args;
    va_start(args, flags);
    mode = mode_t(va_arg(args, int));
    va_end(args);
  }
  const int fd = __real_open(path, flags, mode);
  if (fd >= 0) {
    std::lock_guard<std::mutex> g(g_mutex);
    // A fresh record replaces what the number stood for before, so full starts out false.
    g_descriptors[fd] = TDescriptor{path, (flags & O_DIRECTORY) != 0};
  }
  return fd;
}

extern "C" int __wrap_close(int fd) {
  {
    std::lock_guard<std::mutex> g(g_mutex);
    // Removed first, because once closed the number can be reused by an open in another thread,
    // whose new record would then be erased.
    g_descriptors.erase(fd);
  }
  return __real_close(fd);
}

extern "C" ssize_t __wrap_write(int fd, const void* data, size_t count) {
  // Descriptors of streams are not in this table, so a write to one passes unannounced.
  if (count == 0 || !Descriptor(fd, nullptr)) return __real_write(fd, data, count);
  // After a write cut short, the next one fails as on a full disk.
  if (SetFull(fd, false)) {
    errno = ENOSPC;
    return -1;
  }
  switch (Before(count)) {
    case wayline_test::FileCalls::kFail: errno = ENOSPC; return -1;
    case wayline_test::FileCalls::kShort:
      // Of 101 bytes 50 are written and returned. The retry for the other 51 fails without asking
      // the watcher and clears the mark, so the write after that is announced again.
      SetFull(fd, true);
      return count / 2 ? __real_write(fd, data, count / 2) : 0;
    default: return __real_write(fd, data, count);
  }
}

extern "C" int __wrap_fsync(int fd) {
  const int r = __real_fsync(fd);
  TDescriptor d;
  // Descriptor copies the record, so the path stays valid if the descriptor is closed meanwhile.
  if (r == 0 && Descriptor(fd, &d))
    Report(d.folder ? wayline_test::FileCalls::kSyncFolder : wayline_test::FileCalls::kSyncFile, d.path.c_str());
  return r;
}

extern "C" int __wrap_rename(const char* from, const char* to) {
  const int r = __real_rename(from, to);
  // Reported for any path. A file renamed while open keeps, in the tables, the path it was opened
  // by.
  if (r == 0) Report(wayline_test::FileCalls::kRename, to);
  return r;
}

extern "C" int __wrap_access(const char* path, int how) {
  wayline_test::FileCalls* calls = g_calls.load();
  // A refusal never reaches the C library; a permission still leaves the answer to the real call.
  if (calls && (how & W_OK) && !calls->AllowWritableOpen(path)) {
    errno = EACCES;
    return -1;
  }
  return __real_access(path, how);
}

namespace wayline_test {

// The tables are filled without a watcher too, so one set later also sees files already open.
void SetFileCalls(FileCalls* calls) { g_calls.store(calls); }

}  // namespace wayline_test
