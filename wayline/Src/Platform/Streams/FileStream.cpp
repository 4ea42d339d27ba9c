/*
 * Implements a file stream on the C library's FILE functions that can give up its handle and take
 * it back later. m_state holds closed, suspended or, while open, the mode number itself. Suspend
 * saves the position and closes the handle; operations that need the file go through EnsureOpen,
 * which calls Resume to open the path again and seek back. EnsureOpen also lets a closed stream
 * pass, which is why callers test m_pFile as well. Failures are raised through the stream macros,
 * and suspected lack of space is recorded in the system object.
 */
#include "Platform/Streams/FileStream.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "Platform/StrOps.h"
#include "Platform/Streams/PlatformRegistries.h"
#include "Platform/System.h"

namespace {

uint64 FreeSpaceOf(const wchar* path) {
  tq7PSystem* system = tq7PSystem::Get();
  // Without a system object the answer is the largest value, so NoteSpaceFailure does not take the
  // volume for full.
  return system ? system->GetFreeDiskSpace(path) : ~uint64(0);
}

// Modes start at 2 because 0 and 1 are the closed and suspended states in the same field; those
// give null here.
const char* ModeString(int32 mode) {
  switch (mode) {
    case 2: return "rb";
    case 3: return "wb";
    case 4: return "r+b";
    case 5: return "w+b";
    case 6: return "ab";
    case 7: return "r+b";
    default: return nullptr;
  }
}

bool IsLargeFile(const char* path) {
  struct stat st;
  // 0x80000000 is the first size a signed 32-bit offset cannot express. A path that cannot be
  // examined counts as small.
  return stat(path, &st) == 0 && uint64(st.st_size) >= 0x80000000ull;
}

}  // namespace

uint64 tq7PBinFile::FreeSpaceOf(const wchar* path) { return ::FreeSpaceOf(path); }

int32 tq7PBinFile::ReopenModeOf(int32 mode) {
  // A writer re-opened in append mode would put every later write at the
  // end, even after it positioned back to patch earlier bytes: files
  // created for writing are re-opened for reading and writing instead,
  // which never truncates either.
  if (mode == 3 || mode == 5) return 4;
  return mode;
}

tq7PBinFile::tq7PBinFile()
    : m_pFile(nullptr), m_state(kStateClosed), m_reopenMode(0), m_savedPosition(-1), m_64bit(false) {}

// A failed open does not show in the constructor; the caller has to ask IsOpen.
tq7PBinFile::tq7PBinFile(const wchar* path, int mode) : tq7PBinFile() { Open(path, mode, 0, 0); }

tq7PBinFile::~tq7PBinFile() { Close(); }

FILE* tq7PBinFile::OpenHandle(int32 mode) {
  const char* how = ModeString(mode);
  if (!how) return nullptr;
  tq7PAString narrow(m_path);
  const char* path = narrow.GetString();
  if (!path[0]) return nullptr;
  FILE* f = std::fopen(path, how);
  // Mode 7 tries to keep existing contents first and turns to the creating mode only when that
  // open fails.
  if (!f && mode == 7) f = std::fopen(path, "w+b");
  return f;
}

void tq7PBinFile::NoteSpaceFailure() {
  // Only a volume with no free byte counts; an open that fails for another reason leaves the last
  // failure alone.
  if (FreeSpaceOf(m_path.GetString()) == 0) {
    tq7PSystem* system = tq7PSystem::Get();
    if (system) system->SetLastFailure(1);
  }
}

// Returns 1 or 0. An unusable path is turned down before the current file is closed, so that file
// stays open; a bad mode is noticed only after the close.
uint32 tq7PBinFile::Open(const wchar* path, int mode, uint32 bufferSize, int offsetMode) {
  if (!path || !path[0]) return 0;
  uint32 len = TQ7StrLen(path);
  if (path[len - 1] == u'/') return 0;
  if (m_state != kStateClosed) Close();
  if (mode < 2 || mode > 7) {
    TQ7_STREAM_RAISE(TQ7_EXC_ARGUMENT);
    return 0;
  }
  if (!m_path.Assign(path)) return 0;
  m_state = mode;
  m_reopenMode = 0;
  m_savedPosition = -1;
  // The size is looked up before the open, since modes 3 and 5 truncate the file.
  if (offsetMode == 0) {
    tq7PAString narrow(path);
    m_64bit = IsLargeFile(narrow.GetString());
  } else {
    m_64bit = offsetMode == 2;
  }
  m_pFile = OpenHandle(mode);
  if (!m_pFile) {
    TQ7_STREAM_RAISE(TQ7_EXC_OPEN);
    if (mode >= 3) NoteSpaceFailure();
    m_state = kStateClosed;
    return 0;
  }
  if (bufferSize != 0 && !SetBufferSize(bufferSize)) return 0;
  tq7PRegistries::RegisterFile(this);
  return 1;
}

// The C library wants setvbuf before any other operation on the file, so Open calls this directly
// after fopen.
uint32 tq7PBinFile::SetBufferSize(uint32 size) {
  if (m_64bit) return 0;
  if (!EnsureOpen() || !m_pFile) return 0;
  int r = size == kUnbuffered ? setvbuf(m_pFile, nullptr, _IONBF, 0)
                              : setvbuf(m_pFile, nullptr, _IOFBF, size);
  if (r != 0) {
    TQ7_STREAM_RAISE(TQ7_EXC_SIZE);
    return 0;
  }
  return 1;
}

// Also ends a suspension: there is no handle to close then, but the registration and the saved
// position are dropped.
void tq7PBinFile::Close() {
  if (m_state != kStateSuspended && m_pFile) std::fclose(m_pFile);
  tq7PRegistries::UnregisterFile(this);
  m_pFile = nullptr;
  m_state = kStateClosed;
  m_reopenMode = 0;
  m_savedPosition = -1;
}

uint32 tq7PBinFile::Suspend() {
  if (m_state == kStateSuspended) return 1;
  if (m_state == kStateClosed) return 1;
  uint32 ok = 1;
  if (m_pFile) {
    // Must come before the close and the state change: GetPosition needs the live handle, and in
    // the suspended state it would open the file again. If it fails, its all-ones result becomes
    // -1, which Resume takes as no position to restore.
    m_savedPosition = int64(GetPosition());
    // A failed close loses bytes still in the C library's buffer.
    if (std::fclose(m_pFile) != 0) ok = 0;
  } else {
    m_savedPosition = -1;
  }
  m_pFile = nullptr;
  // Derived from m_state before that is overwritten. A file opened with mode 3 and suspended at
  // byte 500 keeps mode 4 and position 500.
  m_reopenMode = ReopenModeOf(m_state);
  m_state = kStateSuspended;
  return ok;
}

uint32 tq7PBinFile::Resume(const wchar* newPath) {
  // The new path is stored even if the file is not suspended; the open handle is then unaffected.
  if (newPath && !m_path.Assign(newPath)) return 0;
  if (m_state != kStateSuspended) return 1;
  FILE* f = OpenHandle(m_reopenMode);
  if (!f) {
    // Stays suspended (and registered) with its position: a later access
    // tries again.
    TQ7_STREAM_RAISE(TQ7_EXC_OPEN);
    if (m_reopenMode >= 3) NoteSpaceFailure();
    return 0;
  }
  m_pFile = f;
  // The state has to leave suspended before the Seek below, which would otherwise enter Resume
  // again through EnsureOpen.
  m_state = m_reopenMode;
  {
    tq7PAString narrow(m_path);
    m_64bit = IsLargeFile(narrow.GetString());
  }
  tq7PRegistries::UnregisterFile(this);
  tq7PRegistries::RegisterFile(this);
  if (m_savedPosition != -1 && !Seek(m_savedPosition, 0)) return 0;
  return 1;
}

bool tq7PBinFile::IsOnSecondaryStorage() const {
  tq7PSystem* system = tq7PSystem::Get();
  if (!system) return false;
  tq7PWString root;
  system->GetStoragePath(tq7PSystem::kStorageRootB, root);
  if (root.IsEmpty()) return false;
  const wchar* p = m_path.GetString();
  const wchar* r = root.GetString();
  uint32 n = root.GetLength();
  // The root is looked for at every position of the path, not just at its start.
  for (; *p; ++p) {
    if (TQ7StrNCmp(p, r, n) == 0) return true;
  }
  return false;
}

uint32 tq7PBinFile::Seek(int64 offset, int origin) {
  if (!EnsureOpen() || !m_pFile) return 0;
  // An unknown origin becomes -1 and fails like a refused seek, without touching the file.
  int whence = origin == 0 ? SEEK_SET : origin == 1 ? SEEK_CUR : origin == 2 ? SEEK_END : -1;
  int r = whence < 0 ? -1
          : m_64bit  ? fseeko(m_pFile, off_t(offset), whence)
                     : std::fseek(m_pFile, long(offset), whence);
  if (r != 0) {
    TQ7_STREAM_RAISE(TQ7_EXC_POSITION);
    return 0;
  }
  return 1;
}

// Gives 0 for a closed stream and all ones when the position cannot be read.
uint64 tq7PBinFile::GetPosition() {
  if (!EnsureOpen() || !m_pFile) return 0;
  int64 pos = m_64bit ? int64(ftello(m_pFile)) : int64(std::ftell(m_pFile));
  if (pos < 0) {
    TQ7_STREAM_RAISE(TQ7_EXC_POSITION);
    return ~uint64(0);
  }
  return uint64(pos);
}

uint64 tq7PBinFile::GetSize() {
  if (!EnsureOpen() || !m_pFile) return 0;
  uint64 pos = GetPosition();
  // The size is found by moving to the end and back: at byte 100 of a 5000-byte file this returns
  // 5000 and leaves the position at 100.
  SeekToEnd();
  uint64 size = GetPosition();
  Seek(int64(pos), 0);
  return size;
}

uint32 tq7PBinFile::SetSize(uint64 size) {
  TQ7_ASSERT_TEXT(int64(size) >= 0, "nSize >= 0");
  if (!EnsureOpen() || !m_pFile) return 0;
  if (!Seek(int64(size), 0)) return 0;
  // ftruncate works below the C library's buffer, so pending bytes are written out first; written
  // later, they could change the file again. The position stays at the new end.
  if (std::fflush(m_pFile) != 0 || ftruncate(fileno(m_pFile), off_t(size)) != 0) {
    TQ7_STREAM_RAISE(TQ7_EXC_POSITION);
    return 0;
  }
  return 1;
}

uint32 tq7PBinFile::Extend(uint64 n) {
  // This seek also re-opens a suspended file and fails on a closed one, so m_pFile can be used
  // below.
  if (!SeekToEnd()) return 0;
  if (int64(n) <= 0) return 1;
  static const uint8 zeros[256] = {};
  uint64 left = n;
  while (left > 0) {
    // Zeros go out in blocks of up to 256 bytes: 600 bytes are written as 256, 256 and 88.
    uint32 chunk = left > sizeof zeros ? uint32(sizeof zeros) : uint32(left);
    if (std::fwrite(zeros, 1, chunk, m_pFile) != chunk) {
      NoteSpaceFailure();
      return 0;
    }
    left -= chunk;
  }
  return 1;
}

uint32 tq7PBinFile::Read(void* buffer, uint32 count) {
  if (count == 0 || !buffer) return 0;
  if (!EnsureOpen() || !m_pFile) return 0;
  return uint32(std::fread(buffer, 1, count, m_pFile));
}

uint32 tq7PBinFile::Write(const void* buffer, uint32 count) {
  if (count == 0 || !buffer) return 0;
  if (!EnsureOpen() || !m_pFile) return 0;
  uint32 n = uint32(std::fwrite(buffer, 1, count, m_pFile));
  // Only a partly done write records the failure; one that wrote nothing just returns 0.
  if (n > 0 && n < count) {
    tq7PSystem* system = tq7PSystem::Get();
    if (system) system->SetLastFailure(1);
  }
  return n;
}

// Success means all n bytes were accepted. They go out as they lie in memory, so numbers have the
// machine's byte order.
uint32 tq7PBinFile::PutValue(const void* v, uint32 n) {
  if (!EnsureOpen() || !m_pFile) return 0;
  if (std::fwrite(v, 1, n, m_pFile) != n) {
    tq7PSystem* system = tq7PSystem::Get();
    if (system) system->SetLastFailure(1);
    return 0;
  }
  return 1;
}

uint32 tq7PBinFile::PutChars(const void* text, uint32 bytes) {
  if (bytes == 0) return 1;
  return PutValue(text, bytes);
}

// Plain pointers are written without length or terminator, and null writes nothing and succeeds.
// The string class overloads put a 32-bit length first.
uint32 tq7PBinFile::WriteString(const char* text) {
  return PutChars(text, text ? uint32(std::strlen(text)) : 0);
}

uint32 tq7PBinFile::WriteString(const wchar* text) {
  return PutChars(text, text ? TQ7StrLen(text) * 2 : 0);
}

uint32 tq7PBinFile::WriteString(const tq7PAString& text) {
  uint32 n = text.GetLength();
  if (!WriteUInt32(n)) return 0;
  return PutChars(text.GetString(), n);
}

uint32 tq7PBinFile::WriteString(const tq7PWString& text) {
  uint32 n = text.GetLength();
  if (!WriteUInt32(n)) return 0;
  // The length counts characters, the data two bytes each: a three-character string takes 4 + 6
  // bytes.
  return PutChars(text.GetString(), n * 2);
}

uint32 tq7PBinFile::CopyTo(tq7PStream& destination, uint64 sourcePos, uint64 destinationPos,
                           uint32 count) {
  void* buffer = TQ7Alloc(kCopyBufferSize);
  if (!buffer) return 0;
  uint32 result = 0;
  do {
    if (!Seek(int64(sourcePos), 0) || !destination.Seek(int64(destinationPos), 0)) break;
    uint64 left = count;
    // A count of 0 means everything from sourcePos to the end; a start at or past the end copies
    // nothing and succeeds. GetSize returns to sourcePos, so reading begins there.
    if (count == 0) {
      uint64 size = GetSize();
      left = size > sourcePos ? size - sourcePos : 0;
    }
    result = 1;
    while (left > 0) {
      uint32 round = left > kCopyBufferSize ? uint32(kCopyBufferSize) : uint32(left);
      uint32 got = Read(buffer, round);
      uint32 put = got ? destination.Write(buffer, got) : 0;
      // A short read fails the copy, though what was read has been passed on. Copying 600000 bytes
      // takes rounds of 262144, 262144 and 75712.
      if (got < round || put < got) {
        result = 0;
        break;
      }
      left -= round;
    }
  } while (false);
  TQ7Free(buffer);
  return result;
}

uint32 tq7PBinFile::CopyFrom(tq7PStream& source, uint64 sourcePos, uint64 destinationPos,
                             uint32 count) {
  return source.CopyTo(*this, sourcePos, destinationPos, count);
}

uint32 tq7PBinFile::Flush() {
  if (!EnsureOpen() || !m_pFile) return 0;
  bool failed = std::fflush(m_pFile) != 0 || (!m_64bit && std::ferror(m_pFile));
  if (failed) {
    // Without this an old error would make later flushes fail as well.
    std::clearerr(m_pFile);
    TQ7_STREAM_RAISE(TQ7_EXC_FLUSH);
    return 0;
  }
  return 1;
}

// The flag is set by a read that ran into the end, not by reaching the last byte. A suspended file
// gives false and is not re-opened.
bool tq7PBinFile::IsEof() { return m_pFile ? std::feof(m_pFile) != 0 : false; }
