// The C library's file calls of the product, seen on their way in.
//
// A test program that links wayline_test_file_calls has the product's calls
// of fopen, fclose, fwrite, fread, pread, open, close, write, fsync, rename
// and access routed through this stand-in by the linker (--wrap). While a
// test has set
// a FileCalls, every read of a file the product opened is reported to it
// and every write to a file the product opened (fwrite of a stream
// it got from fopen, write(2) of a descriptor it got from open) is first
// announced to it, and its answer decides the write: made, refused (no byte
// written, ENOSPC), cut to half its bytes (the descriptor's next write then
// fails with ENOSPC, as on a full disk), or the process ended at once
// (_exit(77): bytes in the C library's buffers are lost, as in a kill).
// Successful fsync and rename calls are reported after they are made, and
// access(path, W_OK) asks it whether the path may be written.
#pragma once
#include <cstdint>

namespace wayline_test {

class FileCalls {
 public:
  enum Action { kProceed = 0, kFail = 1, kShort = 2, kExit = 3 };
  enum Event { kSyncFile = 0, kRename = 1, kSyncFolder = 2 };
  virtual ~FileCalls() {}
  // Before every write of count bytes to a file.
  virtual Action OnWrite(uint64_t count) = 0;
  // Before every read of count bytes from a file (fread of a stream from
  // fopen, pread of its descriptor or of one from open).
  virtual void OnRead(uint64_t /*count*/) {}
  // The same read with the path the file was opened by; tells OnRead.
  virtual void OnReadOf(const char* /*path*/, uint64_t count) { OnRead(count); }
  // After a successful fsync (path: the file or, for a descriptor opened
  // with O_DIRECTORY, the folder) or rename (path: its target).
  virtual void OnEvent(Event /*event*/, const char* /*path*/) {}
  // Whether access(path, W_OK) finds path writable (false: EACCES, as for a
  // file the process may not write; the tests run as a user that may write
  // everything).
  virtual bool AllowWritableOpen(const char* /*path*/) { return true; }
};

// Null ends the watch (every call goes to the C library unseen).
void SetFileCalls(FileCalls* calls);

}  // namespace wayline_test
