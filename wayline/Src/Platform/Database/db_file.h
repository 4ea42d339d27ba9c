// The file layer of the record database: the file streams a database opens
// by path, and the durable replacement of a final file by a working file.
#pragma once
#include "Platform/DString.h"
#include "Platform/Files/BuffBinFile.h"
#include "Platform/Streams/FileStream.h"
#include "Platform/StrOps.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <type_traits>

// Counts the writes a stream was asked for (a clean database skips its
// commit when nothing was written since the last one).
class dbWriteCounter {
 public:
  virtual ~dbWriteCounter() {}
  virtual uint64 WriteCount() const = 0;
  // Whether any write was refused or cut short (the file may be torn).
  virtual bool WriteFailed() const = 0;
};

// A database's file stream, counting its writes. Base is tq7PBinFile or
// tq7PBuffBinFile.
//
// On a plain file the stream also knows its size (asked before every node
// and record read) across its own writes, and leaves out a seek to where the
// C library's position already is while the stream writes: a table appends
// record after record at the end, and each of those seeks would otherwise
// flush the buffer, ask the system for the file's size and move the system's
// position. The C library needs a seek between a write and a read, so a
// read after a seek that was left out makes it first. A seek that is not
// made while writing only notes its target: the reads that follow take their
// bytes with positioned reads (one system call for a record, where the C
// library's seek reads a whole block and then copies from it), and the C
// library's position is set only before anything else touches the file.
template <typename Base>
class dbFileStream : public Base, public dbWriteCounter {
 public:
  uint64 GetSize() override {
    if (!m_sizeKnown) {
      Sync();
      m_size = Base::GetSize();
      m_sizeKnown = true;
    }
    return m_size;
  }
  uint32 SetSize(uint64 size) override {
    m_sizeKnown = false;
    Sync();
    uint32 ok = Base::SetSize(size);
    // The size change flushed the buffer: reads and writes may follow.
    m_dir = kNone;
    m_seekLeftOut = false;
    return ok;
  }
  void Close() override {
    Forget();
    Base::Close();
  }
  uint32 Open(const wchar* path, int mode, uint32 bufferSize, int offsetMode) override {
    Forget();
    return Base::Open(path, mode, bufferSize, offsetMode);
  }
  uint32 Seek(int64 offset, int origin) override {
    if (kPlain && m_noted) {
      int64 target = origin == 0   ? offset
                     : origin == 1 ? m_at + offset
                     : origin == 2 && m_sizeKnown ? int64(m_size) + offset
                                                  : -1;
      if (target >= 0 && CanNote()) {
        m_at = target;
        m_eof = false;
        return 1;
      }
      Sync();
    } else if (kPlain && m_dir != kReading) {
      int64 at = HandlePosition();
      int64 target = origin == 0   ? offset
                     : origin == 1 ? (at >= 0 ? at + offset : -1)
                     : origin == 2 && m_sizeKnown ? int64(m_size) + offset
                                                  : -1;
      if (at >= 0 && target == at) {
        m_seekLeftOut = m_seekLeftOut || m_dir == kWriting;
        return 1;
      }
    }
    if (kPlain && origin == 0 && offset >= 0 && m_dir != kWriting && CanNote()) {
      m_noted = true;
      m_at = offset;
      m_eof = false;
      return 1;
    }
    m_dir = kNone;
    m_seekLeftOut = false;
    return Base::Seek(offset, origin);
  }
  uint64 GetPosition() override { return m_noted ? uint64(m_at) : Base::GetPosition(); }
  bool IsEof() override { return m_noted ? m_eof : Base::IsEof(); }
  uint32 Read(void* buffer, uint32 count) override {
    if (count == 0 || !buffer) return 0;
    if (m_noted && CanNote()) {
      const int fd = fileno(Base::GetHandle());
      uint32 got = 0;
      while (got < count) {
        ssize_t r = ::pread(fd, static_cast<uint8*>(buffer) + got, count - got, off_t(m_at) + off_t(got));
        if (r < 0 && errno == EINTR) continue;
        if (r == 0) m_eof = true;
        if (r <= 0) break;
        got += uint32(r);
      }
      m_at += got;
      return got;
    }
    Settle(kReading);
    return Base::Read(buffer, count);
  }
  uint32 Write(const void* buffer, uint32 count) override {
    Settle(kWriting);
    ++m_writes;
    uint32 n = Base::Write(buffer, count);
    Wrote();
    if (n != count) m_failed = true;
    return n;
  }
  uint32 Extend(uint64 n) override {
    if (n == 0) return Base::Extend(0);
    Settle(kWriting);
    ++m_writes;
    uint32 ok = Base::Extend(n);
    // The extension's own seek to the end may have been made.
    m_dir = kWriting;
    Wrote();
    if (!ok) m_failed = true;
    return ok;
  }
#define DB_COUNTED(name, T)    \
  uint32 name(T v) override {  \
    Settle(kWriting);          \
    ++m_writes;                \
    uint32 ok = Base::name(v); \
    Wrote();                   \
    if (!ok) m_failed = true;  \
    return ok;                 \
  }
  DB_COUNTED(WriteChar, char)
  DB_COUNTED(WriteInt8, int8)
  DB_COUNTED(WriteUInt8, uint8)
  DB_COUNTED(WriteInt16, int16)
  DB_COUNTED(WriteUInt16, uint16)
  DB_COUNTED(WriteInt32, int32)
  DB_COUNTED(WriteUInt32, uint32)
  DB_COUNTED(WriteFloat, float)
  DB_COUNTED(WriteInt64, const int64&)
  DB_COUNTED(WriteUInt64, const uint64&)
  DB_COUNTED(WriteDouble, double)
#undef DB_COUNTED
  uint32 WriteLong(long v) override { return WriteInt32(static_cast<int32>(v)); }
  // Strings as the file stream writes them (a length word before the
  // string classes' text), each part counted.
  uint32 WriteString(const char* text) override { return PutText(text, text ? uint32(std::strlen(text)) : 0); }
  uint32 WriteString(const wchar* text) override { return PutText(text, text ? TQ7StrLen(text) * 2 : 0); }
  uint32 WriteString(const tq7PAString& text) override {
    return WriteUInt32(text.GetLength()) ? PutText(text.GetString(), text.GetLength()) : 0;
  }
  uint32 WriteString(const tq7PWString& text) override {
    return WriteUInt32(text.GetLength()) ? PutText(text.GetString(), text.GetLength() * 2) : 0;
  }
  uint64 WriteCount() const override { return m_writes; }
  bool WriteFailed() const override { return m_failed; }

 private:
  static constexpr bool kPlain = std::is_same<Base, tq7PBinFile>::value;
  enum Direction : uint8 { kNone, kReading, kWriting };

  // The C library's position of a plain file; -1 when there is none to
  // trust (buffered or suspended file, no handle, end or error flag set).
  int64 HandlePosition() {
    if (!kPlain || Base::GetState() == tq7PBinFile::kStateSuspended) return -1;
    FILE* f = Base::GetHandle();
    if (!f || std::feof(f) || std::ferror(f)) return -1;
    return int64(ftello(f));
  }
  // Whether a seek may only be noted: a plain, open file that was never
  // suspended (its reopening seeks on its own).
  bool CanNote() {
    return kPlain && Base::GetState() != tq7PBinFile::kStateSuspended && Base::GetHandle() &&
           Base::GetSavedPosition() == -1;
  }
  void Forget() {
    m_sizeKnown = false;
    m_dir = kNone;
    m_seekLeftOut = false;
    m_noted = false;
    m_eof = false;
  }
  // Makes the noted seek.
  void Sync() {
    if (!m_noted) return;
    m_noted = false;
    m_eof = false;
    m_dir = kNone;
    m_seekLeftOut = false;
    Base::Seek(m_at, 0);
  }
  // Before a transfer through the C library: the noted seek is made, and
  // the seek that was left out after writing is made when a read follows.
  void Settle(Direction d) {
    Sync();
    if (m_seekLeftOut && d != kWriting) {
      int64 at = HandlePosition();
      if (at >= 0) Base::Seek(at, 0);
    }
    m_seekLeftOut = false;
    m_dir = d;
  }
  // After a write: a plain file's size grows to the new position.
  void Wrote() {
    if (!kPlain) {
      m_sizeKnown = false;
      return;
    }
    int64 at = m_sizeKnown ? HandlePosition() : -1;
    if (at < 0) {
      m_sizeKnown = false;
    } else if (uint64(at) > m_size) {
      m_size = uint64(at);
    }
  }
  uint32 PutText(const void* text, uint32 bytes) { return bytes == 0 || Write(text, bytes) == bytes ? 1 : 0; }

  uint64 m_writes = 0;
  bool m_failed = false;
  bool m_sizeKnown = false;
  uint64 m_size = 0;
  Direction m_dir = kNone;
  bool m_seekLeftOut = false;
  // A noted seek: the stream's position is m_at, not the C library's.
  bool m_noted = false;
  int64 m_at = 0;
  bool m_eof = false;
};

typedef dbFileStream<tq7PBinFile> dbPlainFile;
typedef dbFileStream<tq7PBuffBinFile> dbBufferedFile;

// Replaces finalPath with a complete copy of workPath: the copy is written
// beside the final file ("<final>.commit"), synced, renamed over the final
// name and the folder synced. On failure the final file is untouched, the
// partial copy removed and false returned.
bool dbCommitCopy(const wchar* workPath, const wchar* finalPath);
// Renames workPath over finalPath after syncing it (both in one folder),
// then syncs the folder.
bool dbCommitRename(const wchar* workPath, const wchar* finalPath);
// Whether two paths name files in the same folder.
bool dbSameFolder(const wchar* a, const wchar* b);
// Whether the process may write path (an existing file it may not write
// cannot be opened for writing; a missing one can be made).
bool dbWritable(const wchar* path);
// Deletes a regular file (never a device or a folder).
bool dbDeleteRegularFile(const wchar* path);
