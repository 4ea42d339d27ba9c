#include "db_fuzz_entry.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "Platform/Database/db_table.h"
#include "Platform/Streams/MemStream.h"
#include "Platform/TQ7Platform.h"
#include "support/db_records.h"

namespace {

bool WriteFileBytes(const char* path, const uint8_t* data, size_t size) {
  FILE* f = std::fopen(path, "wb");
  if (!f) return false;
  bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
  return std::fclose(f) == 0 && ok;
}

using AnyRecord = wayline_test::AnyBodyRecord;
using BodyRecord = wayline_test::BlobRecord;
template <typename Base>
using WalkTable = wayline_test::CopylessTable<Base>;

// A record inserted into a fresh key: what it must read back as.
struct Inserted {
  int64 key;
  std::vector<uint8> bytes;
  int64 value;
};

// Reads key back and compares (bodies, or the value of tables without).
// In a file the engine wrote (strict) a difference aborts; in a damaged
// file a record may be lost to the damage (a reference that points into
// other data), and the comparison only runs the reads.
template <typename Table>
bool ExpectRecord(Table& t, const Inserted& want, const char* when, bool strict) {
  BodyRecord got;
  got.value = -1;
  bool read = t.LoadRecord(typename Table::key_type(want.key), got) == 1;
  bool same = read && (t.Header().noBody ? got.value == want.value : got.bytes == want.bytes);
  if (!same && strict) {
    std::fprintf(stderr, "record of key %lld %s %s\n", static_cast<long long>(want.key),
                 read ? "reads back different" : "inserted but not read back", when);
    std::abort();
  }
  return same;
}

// Inserts records of 0 to 60 bytes under keys the table does not hold yet
// (so that crossing clusters and splitting nodes are reached), reads each
// back at once, erases a few other keys; what was inserted goes to done.
template <typename Table>
void InsertAndReadBack(dbDatabase& db, const wchar* name, std::vector<Inserted>& done) {
  Table t;
  if (!t.Open(db, name, 0, false)) {
    t.Detach();
    return;
  }
  for (int k = 0; k < 24; ++k) {
    int64 key = 100 + k * 37 % 50;
    if (!t.Find(typename Table::key_type(key)).empty()) continue;
    BodyRecord rec;
    rec.bytes.assign(size_t(k * 5 % 61), uint8(k + 1));
    rec.value = key * 3;
    if (t.Insert(typename Table::key_type(key), rec, 0, 0) != 1) continue;
    Inserted in{key, rec.bytes, rec.value};
    ExpectRecord(t, in, "at once", false);
    done.push_back(in);
  }
  for (int k = 0; k < 30; ++k) {
    int64 key = k * 11 % 50;
    auto it = t.Find(typename Table::key_type(key));
    if (!it.empty()) t.Erase(it);
  }
  for (const Inserted& in : done) ExpectRecord(t, in, "after the erases", false);
  t.Close();
}

template <typename Table>
void ReadBackAfterReopen(dbDatabase& db, const wchar* name, const std::vector<Inserted>& done) {
  if (done.empty()) return;
  Table t;
  if (!t.Open(db, name, 0, false)) {
    t.Detach();
    return;
  }
  for (const Inserted& in : done) ExpectRecord(t, in, "after reopening", false);
  t.Close();
}

// Inserts and erases a few keys in a table of a writable database, opened
// in either header form (a wrong one included): errors, never a crash.
template <typename Table>
void Change(dbDatabase& db, const wchar* name, bool untagged) {
  Table t;
  if (!t.Open(db, name, 0, untagged)) {
    t.Detach();
    return;
  }
  BodyRecord rec;
  for (int k = 0; k < 24; ++k) t.Insert(typename Table::key_type(k * 37 % 50), rec, 0, 0);
  for (int k = 0; k < 30; ++k) {
    auto it = t.Find(typename Table::key_type(k * 11 % 50));
    if (!it.empty()) t.Erase(it);
  }
  t.Close();
}

// The table names of an open database (at most four).
std::vector<std::u16string> TableNames(dbDatabase& db) {
  std::vector<std::u16string> names;
  for (uint32 i = 0; i < db.GetTableCount() && i < 4; ++i) {
    wchar name[17];
    for (int k = 0; k < 17; ++k) name[k] = db.GetEntry(i).name[k];
    name[16] = 0;
    names.emplace_back(name);
  }
  return names;
}

// Inserts, reads back, commits, reopens and reads back again, with every
// table taken as the record type kind picks: over the file at path, or over
// a writable memory stream holding bytes (committed by a closing flush
// whose result is copied out before the stream goes).
template <typename Table>
void RoundTrip(const tq7PWString& path, const uint8_t* data, size_t size, bool memory) {
  std::vector<std::vector<Inserted>> done;
  std::vector<uint8> committed;
  {
    dbDatabase db;
    if (memory) {
      tq7PBinMem* mem = new tq7PBinMem;
      if (size && mem->Write(data, uint32(size)) != size) {
        delete mem;
        return;
      }
      if (!db.Open(mem, false, 0)) return;
    } else if (!db.OpenFile(path.GetString(), nullptr, false, 0, 0)) {
      return;
    }
    std::vector<std::u16string> names = TableNames(db);
    done.resize(names.size());
    for (size_t i = 0; i < names.size(); ++i) InsertAndReadBack<Table>(db, names[i].c_str(), done[i]);
    if (db.Flush(true, true) != 1) return;
    if (memory) {
      tq7PBinMem* mem = static_cast<tq7PBinMem*>(db.GetStream());
      committed.assign(mem->GetData(), mem->GetData() + mem->GetSize());
    }
    db.Close(false);
  }
  dbDatabase db;
  if (memory) {
    tq7PBinMem* mem = new tq7PBinMem;
    if (!committed.empty() && mem->Write(committed.data(), uint32(committed.size())) != committed.size()) {
      delete mem;
      return;
    }
    if (!db.Open(mem, true, 0)) return;
  } else if (!db.OpenFile(path.GetString(), nullptr, true, 0, 0)) {
    return;
  }
  std::vector<std::u16string> names = TableNames(db);
  for (size_t i = 0; i < names.size() && i < done.size(); ++i) ReadBackAfterReopen<Table>(db, names[i].c_str(), done[i]);
  db.Close(false);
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

[[noreturn]] void Fail(const char* what, int64 key) {
  std::fprintf(stderr, "fresh database: %s (key %lld)\n", what, static_cast<long long>(key));
  std::abort();
}

// Every key of the model reads back as inserted and the table holds no
// other record.
template <typename Table>
void CheckModel(Table& t, const std::map<int64, std::vector<uint8>>& model, const char* when) {
  for (const auto& m : model) ExpectRecord(t, Inserted{m.first, m.second, 0}, when, true);
  size_t n = 0;
  for (auto it = t.Begin(); !it.empty(); it.Next()) ++n;
  if (n != model.size()) Fail("the table holds other records", int64(n));
}

// A database the engine writes from scratch, driven by the input: after
// the first byte (key uniqueness, cluster size), two bytes per step insert a
// fresh key with a body of 0 to 63 bytes, erase a key or read one, each
// checked at once against a model; then the model is checked, the database
// committed, reopened (over the file, or over a memory stream holding the
// committed bytes) and checked again, and changed once more.
template <typename Table>
void FreshDatabase(const char* path, const uint8_t* data, size_t size, bool memory) {
  if (size < 1) return;
  static const uint32 kClusters[4] = {0, 16, 24, 40};
  const bool unique = data[0] & 1;
  const uint32 cluster = kClusters[(data[0] >> 1) & 3];
  tq7PWString wpath(path);
  {
    dbDatabase db;
    if (!db.Create(wpath.GetString(), nullptr, 0)) return;
    Table t;
    if (!t.Create(db, u"F", 0, unique, false, cluster, 0, false)) Fail("table not created", 0);
    t.Close();
    if (db.Close(true) != 1) Fail("new database not committed", 0);
  }
  std::map<int64, std::vector<uint8>> model;
  for (int pass = 0; pass < 2; ++pass) {
    dbDatabase db;
    if (memory) {
      FILE* f = std::fopen(path, "rb");
      if (!f) return;
      std::vector<uint8> bytes;
      int c;
      while ((c = std::fgetc(f)) != EOF) bytes.push_back(uint8(c));
      std::fclose(f);
      tq7PBinMem* mem = new tq7PBinMem;
      mem->Write(bytes.data(), uint32(bytes.size()));
      if (!db.Open(mem, false, 0)) Fail("committed database does not open", 0);
    } else if (!db.OpenFile(wpath.GetString(), nullptr, false, 0, 0)) {
      Fail("committed database does not open", 0);
    }
    Table t;
    if (!t.Open(db, u"F", 0, false)) Fail("committed table does not open", 0);
    CheckModel(t, model, pass ? "after reopening" : "when opened");
    size_t steps = 0;
    for (size_t i = 1 + size_t(pass); i + 1 < size && steps < 300; i += 2, ++steps) {
      const int64 key = data[i] % 48;
      const uint8 op = data[i + 1];
      auto at = model.find(key);
      if ((op & 3) < 2) {
        if (at != model.end()) continue;
        BodyRecord rec;
        rec.bytes.assign(size_t(op >> 2), uint8(key * 7 + (op >> 2)));
        if (t.Insert(typename Table::key_type(key), rec, 0, 0) != 1) Fail("insert refused", key);
        model[key] = rec.bytes;
        ExpectRecord(t, Inserted{key, rec.bytes, 0}, "at once", true);
      } else if ((op & 3) == 2) {
        auto it = t.Find(typename Table::key_type(key));
        if (it.empty() != (at == model.end())) Fail("find disagrees with the model", key);
        if (it.empty()) continue;
        if (t.Erase(it) != 1) Fail("erase refused", key);
        it.Release();
        model.erase(at);
        if (!t.Find(typename Table::key_type(key)).empty()) Fail("erased key still found", key);
      } else if (at != model.end()) {
        ExpectRecord(t, Inserted{key, at->second, 0}, "when read", true);
      }
    }
    CheckModel(t, model, "after the steps");
    t.Close();
    if (memory) {
      if (db.Flush(true, true) != 1) Fail("commit failed", 0);
      tq7PBinMem* mem = static_cast<tq7PBinMem*>(db.GetStream());
      FILE* f = std::fopen(path, "wb");
      if (!f) return;
      std::fwrite(mem->GetData(), 1, mem->GetSize(), f);
      std::fclose(f);
      db.Close(false);
    } else if (db.Close(true) != 1) {
      Fail("commit failed", 0);
    }
  }
}

}  // namespace

int WalkDatabaseBytes(const uint8_t* data, size_t size) {
  if (!tq7Platform::IsInitialized()) tq7Platform::Init(0);
  // In memory-backed storage where there is one: commits sync the file.
  char shm[] = "/dev/shm/wl_db_fuzz_XXXXXX", tmp[] = "/tmp/wl_db_fuzz_XXXXXX";
  char* path = shm;
  int fd = mkstemp(shm);
  if (fd < 0) fd = mkstemp(path = tmp);
  if (fd < 0) return 0;
  bool written = size == 0 || write(fd, data, size) == ssize_t(size);
  close(fd);
  int result = 0;
  if (written) {
    static AnyRecord rec;
    tq7PWString wpath(path);
    // Read only: the file at base 0 and 68, and a memory stream (where a
    // seek past the end would grow the block) at base 0.
    for (int32 base : {0, 68, -1}) {
      dbDatabase db;
      if (base >= 0) {
        if (!db.OpenFile(wpath.GetString(), nullptr, true, base, base ? 1024 : 0)) continue;
      } else {
        tq7PBinMem* mem = new tq7PBinMem;
        if (size && mem->Write(data, uint32(size)) != size) {
          delete mem;
          continue;
        }
        if (!db.Open(mem, true, 0)) continue;
      }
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
    // Over the file and over a memory stream: what is inserted reads back,
    // also after a commit and a reopen, with each record type.
    for (bool memory : {false, true}) {
      if (!memory) WriteFileBytes(path, data, size);
      switch (size % 3) {
        case 0: RoundTrip<WalkTable<dbTable7>>(wpath, data, size, memory); break;
        case 1: RoundTrip<WalkTable<dbTable13>>(wpath, data, size, memory); break;
        default: RoundTrip<WalkTable<dbTable15>>(wpath, data, size, memory); break;
      }
    }
    // A fresh database driven by the same bytes, over the file and over a
    // memory stream.
    for (bool memory : {false, true}) {
      switch (size % 3) {
        case 0: FreshDatabase<WalkTable<dbTable7>>(path, data, size, memory); break;
        case 1: FreshDatabase<WalkTable<dbTable13>>(path, data, size, memory); break;
        default: FreshDatabase<WalkTable<dbTable15>>(path, data, size, memory); break;
      }
    }
    // Changes to a damaged file give errors, never a crash (in place: the
    // file is scratch), also when a table is taken in the wrong header form.
    WriteFileBytes(path, data, size);
    dbDatabase db;
    if (db.OpenFile(wpath.GetString(), nullptr, false, 0, 0)) {
      for (const std::u16string& name : TableNames(db)) {
        Change<WalkTable<dbTable7>>(db, name.c_str(), false);
        Change<WalkTable<dbTable15>>(db, name.c_str(), true);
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
