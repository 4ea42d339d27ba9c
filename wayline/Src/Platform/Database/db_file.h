// The file layer of the record database: the file streams a database opens
// by path, and the durable replacement of a final file by a working file.
//
// Every write of these streams and of the commit copy passes one process-wide
// hook (tests count writes, fail or cut one short, or stop the process
// there), and the commit reports its fsync and rename calls to the same hook,
// so that their order can be checked.
#pragma once
#include "Platform/DString.h"
#include "Platform/Files/BuffBinFile.h"
#include "Platform/Streams/FileStream.h"

class dbFileHook {
 public:
  enum Action { kProceed = 0, kFail = 1, kShort = 2, kExit = 3 };
  enum Event { kSyncFile = 0, kRename = 1, kSyncFolder = 2 };
  virtual ~dbFileHook() {}
  // Before every write of count bytes.
  virtual Action OnWrite(uint32 count) = 0;
  // After a successful fsync or rename (path: the file, the rename's
  // target, or the folder).
  virtual void OnEvent(Event /*event*/, const char* /*path*/) {}
  // Before a database opens an existing file for writing: false makes the
  // writable open fail as on a file the process may not write (tests run as
  // a user that may write everything).
  virtual bool AllowWritableOpen(const char* /*path*/) { return true; }
};

// Null removes the hook.
void dbSetFileHook(dbFileHook* hook);
dbFileHook* dbGetFileHook();

namespace dbfile_detail {
// The hook's answer for a write of count bytes; kExit ends the process at
// once (buffered bytes are lost, as in a kill).
dbFileHook::Action Before(uint32 count);
// Records a write cut short as the platform records one (the last-failure
// flag that CStaticData::TakeLastErrorCode reads).
void MarkShortWrite();
// Whether the hook lets a database open path for writing.
bool WritableOpenAllowed(const wchar* path);
}  // namespace dbfile_detail

// Counts the writes a stream was asked for (a clean database skips its
// commit when nothing was written since the last one).
class dbWriteCounter {
 public:
  virtual ~dbWriteCounter() {}
  virtual uint64 WriteCount() const = 0;
  // Whether any write was refused or cut short (the file may be torn).
  virtual bool WriteFailed() const = 0;
};

// A file stream whose writes pass the hook. Base is tq7PBinFile or
// tq7PBuffBinFile.
template <typename Base>
class dbHookedFile : public Base, public dbWriteCounter {
 public:
  // The size is asked before every node and record read: it is kept until
  // the next write.
  uint64 GetSize() override {
    if (!m_sizeKnown) {
      m_size = Base::GetSize();
      m_sizeKnown = true;
    }
    return m_size;
  }
  uint32 SetSize(uint64 size) override {
    m_sizeKnown = false;
    return Base::SetSize(size);
  }
  void Close() override {
    m_sizeKnown = false;
    Base::Close();
  }
  uint32 Write(const void* buffer, uint32 count) override {
    m_sizeKnown = false;
    ++m_writes;
    uint32 n;
    switch (dbfile_detail::Before(count)) {
      case dbFileHook::kFail: n = 0; break;
      case dbFileHook::kShort:
        n = count / 2 ? Base::Write(buffer, count / 2) : 0;
        dbfile_detail::MarkShortWrite();
        break;
      default: n = Base::Write(buffer, count);
    }
    if (n != count) m_failed = true;
    return n;
  }
  uint32 Extend(uint64 n) override {
    if (n == 0) return Base::Extend(0);
    m_sizeKnown = false;
    ++m_writes;
    uint32 ok;
    switch (dbfile_detail::Before(uint32(n))) {
      case dbFileHook::kFail: ok = 0; break;
      case dbFileHook::kShort:
        Base::Extend(n / 2);
        dbfile_detail::MarkShortWrite();
        ok = 0;
        break;
      default: ok = Base::Extend(n);
    }
    if (!ok) m_failed = true;
    return ok;
  }
#define DB_HOOKED(name, T, size)                                 \
  uint32 name(T v) override {                                    \
    m_sizeKnown = false;                                         \
    ++m_writes;                                                  \
    dbFileHook::Action a = dbfile_detail::Before(size);          \
    uint32 ok = 0;                                               \
    if (a == dbFileHook::kShort) {                               \
      Base::Write(&v, (size) / 2);                               \
      dbfile_detail::MarkShortWrite();                           \
    }                                                            \
    else if (a != dbFileHook::kFail)                             \
      ok = Base::name(v);                                        \
    if (!ok) m_failed = true;                                    \
    return ok;                                                   \
  }
  DB_HOOKED(WriteInt8, int8, 1)
  DB_HOOKED(WriteUInt8, uint8, 1)
  DB_HOOKED(WriteInt16, int16, 2)
  DB_HOOKED(WriteUInt16, uint16, 2)
  DB_HOOKED(WriteInt32, int32, 4)
  DB_HOOKED(WriteUInt32, uint32, 4)
  DB_HOOKED(WriteFloat, float, 4)
#undef DB_HOOKED
  uint64 WriteCount() const override { return m_writes; }
  bool WriteFailed() const override { return m_failed; }

 private:
  uint64 m_writes = 0;
  bool m_failed = false;
  bool m_sizeKnown = false;
  uint64 m_size = 0;
};

typedef dbHookedFile<tq7PBinFile> dbPlainFile;
typedef dbHookedFile<tq7PBuffBinFile> dbBufferedFile;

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
// Deletes a regular file (never a device or a folder).
bool dbDeleteRegularFile(const wchar* path);
