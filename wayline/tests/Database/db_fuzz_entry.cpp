#include "db_fuzz_entry.h"

#include <unistd.h>

#include <cstdio>
#include <string>

#include "Platform/Database/db_table.h"
#include "Platform/TQ7Platform.h"

namespace {

// Reads a body of any length below 64 KiB (length-prefixed).
class AnyRecord : public dbrecord {
 public:
  bool read(tq7PStream& s) override {
    uint16 n;
    if (!s.ReadUInt16(&n)) return false;
    return n == 0 || s.Read(buffer, n) == n;
  }
  bool write(tq7PStream&) override { return false; }
  uint8 buffer[65536];
};

template <typename Base>
class WalkTable : public Base {
 public:
  dbrecord* GetCopyRecord() override { return nullptr; }
};

// A record the writable pass inserts.
class SmallRecord : public dbrecord {
 public:
  bool read(tq7PStream& s) override {
    uint16 n;
    return s.ReadUInt16(&n) != 0;
  }
  bool write(tq7PStream& s) override { return s.WriteUInt16(0) != 0; }
  int64 GetValue() override { return 7; }
};

// Inserts and erases a few keys in a table of a writable database.
template <typename Table>
void Change(dbDatabase& db, const wchar* name, bool untagged) {
  Table t;
  if (!t.Open(db, name, 0, untagged)) {
    t.Detach();
    return;
  }
  SmallRecord rec;
  for (int k = 0; k < 24; ++k) t.Insert(typename Table::key_type(k * 37 % 50), rec, 0, 0);
  for (int k = 0; k < 30; ++k) {
    auto it = t.Find(typename Table::key_type(k * 11 % 50));
    if (!it.empty()) t.Erase(it);
  }
  t.Close();
}

template <typename Table>
int Walk(dbDatabase& db, const wchar* name, bool untagged, AnyRecord& rec) {
  Table t;
  if (!t.Open(db, name, 0, untagged)) {
    t.Detach();
    return 0;
  }
  uint32 n = 0;
  for (auto it = t.Begin(); !it.empty(); it.Next()) {
    t.ReadRecord(it, rec, 0);
    ++n;
  }
  t.Close();
  return 1;
}

}  // namespace

int WalkDatabaseBytes(const uint8_t* data, size_t size) {
  if (!tq7Platform::IsInitialized()) tq7Platform::Init(0);
  char path[] = "/tmp/wl_db_fuzz_XXXXXX";
  int fd = mkstemp(path);
  if (fd < 0) return 0;
  bool written = size == 0 || write(fd, data, size) == ssize_t(size);
  close(fd);
  int result = 0;
  if (written) {
    static AnyRecord rec;
    tq7PWString wpath(path);
    for (int32 base : {0, 68}) {
      dbDatabase db;
      if (!db.OpenFile(wpath.GetString(), nullptr, true, base, base ? 1024 : 0)) continue;
      result = 1;
      for (uint32 i = 0; i < db.GetTableCount(); ++i) {
        wchar name[17];
        for (int k = 0; k < 17; ++k) name[k] = db.GetEntry(i).name[k];
        for (bool untagged : {false, true}) {
          Walk<WalkTable<dbTable7>>(db, name, untagged, rec);
          Walk<WalkTable<dbTable13>>(db, name, untagged, rec);
          Walk<WalkTable<dbTable15>>(db, name, untagged, rec);
        }
      }
      db.Close(false);
    }
    // Changes to a damaged file give errors, never a crash (in place: the
    // file is scratch).
    dbDatabase db;
    if (db.OpenFile(wpath.GetString(), nullptr, false, 0, 0)) {
      for (uint32 i = 0; i < db.GetTableCount() && i < 4; ++i) {
        wchar name[17];
        for (int k = 0; k < 17; ++k) name[k] = db.GetEntry(i).name[k];
        Change<WalkTable<dbTable7>>(db, name, false);
        Change<WalkTable<dbTable15>>(db, name, true);
      }
      db.Close(true);
    }
  }
  unlink(path);
  return result;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  WalkDatabaseBytes(data, size);
  return 0;
}
