/*
 * Strips missing parts off a narrowed copy of the path until stat succeeds, then computes the
 * volume's space from statfs.
 */
#include "Platform/VolumeSpace.h"

#include <sys/stat.h>
#include <sys/statfs.h>

#include <cstring>

#include "Platform/DString.h"

extern "C" uint64 TQ7VolumeSpace(const wchar* path, int32 kind) {
  const uint64 kFailed = ~uint64(0);
  if (!path) return kFailed;
  tq7PAString narrow(path);
  char* p = narrow.GetBuffer();
  if (!p) return kFailed;
  struct stat st;
  // Walk up to the nearest existing file or folder.
  while (*p && stat(p, &st) != 0) {
    size_t len = std::strlen(p);
    while (len > 1 && p[len - 1] == '/') p[--len] = 0;
    char* slash = std::strrchr(p, '/');
    // With no slash left the path is relative: a missing "data" falls back to ".", while "/data"
    // falls back to "/".
    if (!slash) {
      p[0] = '.';
      p[1] = 0;
    } else if (slash == p) {
      p[1] = 0;
    } else {
      *slash = 0;
    }
  }
  struct statfs fs;
  if (!*p || statfs(p, &fs) != 0) return kFailed;
  uint64 blocks = kind == 0 ? uint64(fs.f_bavail) : uint64(fs.f_blocks);
  return blocks * uint64(fs.f_bsize);
}
