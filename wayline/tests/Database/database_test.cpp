// Database files: layout of the header and the table directory, opening and
// its checks, working-file mode and read-only mode.
#include "db_fixture.h"
#include "support/file_calls.h"

namespace db_test {
namespace {

class DatabaseFiles : public DatabaseTest {};

Bytes Magic() { return Bytes{'A', 'S', 'D', 'B', '1'}; }

TEST_F(DatabaseFiles, EmptyDatabaseIsHeaderOnlyAtItsBase) {
  for (int32 base : {0, 68}) {
    std::string path = P("empty" + std::to_string(base) + ".db");
    dbDatabase db;
    ASSERT_EQ(1, db.Create(W(path).c_str(), nullptr, base));
    EXPECT_EQ(1, db.Close(true));
    Bytes want(size_t(base), 0);
    Bytes m = Magic();
    want.insert(want.end(), m.begin(), m.end());
    want.insert(want.end(), {0, 0, 0, 0});
    EXPECT_EQ(want, ReadAll(path)) << "base " << base;
    EXPECT_TRUE(Checked(path, "--base " + std::to_string(base)));
  }
}

TEST_F(DatabaseFiles, DirectoryChainsEntriesRelativeToTheBase) {
  const int32 base = 68;
  std::string path = P("ab.db");
  dbDatabase db;
  ASSERT_EQ(1, db.Create(W(path).c_str(), nullptr, base));
  Table7 a, b;
  ASSERT_EQ(1, a.Create(db, u"A", 0, true, false, 0, 0, false));
  ASSERT_EQ(1, b.Create(db, u"B", 0, true, false, 0, 0, false));
  EXPECT_EQ(base + 9 + 36, a.DataOffset());
  int32 entryB = b.DataOffset() - 36;
  ASSERT_EQ(1, db.Close(true));
  Bytes f = ReadAll(path);
  ASSERT_GT(f.size(), size_t(entryB + 36));
  auto u32 = [&](size_t at) { return uint32(f[at] | f[at + 1] << 8 | f[at + 2] << 16 | f[at + 3] << 24); };
  EXPECT_EQ(2u, u32(base + 5));
  EXPECT_EQ('A', f[base + 9]);
  EXPECT_EQ(0, f[base + 10]);
  EXPECT_EQ(uint32(entryB - base), u32(base + 9 + 32));
  EXPECT_EQ('B', f[entryB]);
  EXPECT_EQ(0u, u32(entryB + 32));
  EXPECT_TRUE(Checked(path, "--base 68"));
}

// One table "T" of order 7, key 5 with a 10-byte body, closed with flush:
// every byte of the file derived from the layout.
TEST_F(DatabaseFiles, WorkedFileByteForByte) {
  std::string path = P("worked.db");
  dbDatabase db;
  ASSERT_EQ(1, db.Create(W(path).c_str(), nullptr, 0));
  Table7 t;
  ASSERT_EQ(1, t.Create(db, u"T", 0, true, false, 0, 0, false));
  Bytes body{0x00, 0xCC, 0x7F, 0x02, 0xFF, 0x00, 0xCC, 0x7F, 0x02, 0xFF};
  RawRecord r(body);
  ASSERT_EQ(1, t.Insert(5, r, 0, 0));
  ASSERT_EQ(1, db.Close(true));

  Bytes want(191, 0);
  auto put32 = [&](size_t at, uint32 v) {
    for (int i = 0; i < 4; ++i) want[at + i] = uint8(v >> (8 * i));
  };
  std::memcpy(want.data(), "ASDB1", 5);
  put32(5, 1);
  want[9] = 'T';                              // name, 16 units; next link 0 at 41
  std::memcpy(want.data() + 45, "ASBT2", 6);  // tag with its NUL
  put32(51, 91);                              // root
  put32(55, 1);                               // unique keys
  put32(75, 1);                               // keys
  put32(79, 1);                               // records
  want[91] = 0x01;                            // one key, leaf
  want[92] = 0x01;
  put32(93, 5);
  put32(97, 181);
  std::memcpy(want.data() + 181, body.data(), body.size());
  EXPECT_EQ(want, ReadAll(path));
  EXPECT_TRUE(Checked(path, "--layout T=7,raw10"));
  EXPECT_EQ(std::vector<std::string>{"T 5 " + Hex(body)}, Content(path, "--layout T=7,raw10"));
}

TEST_F(DatabaseFiles, TableNames) {
  std::string path = P("names.db");
  dbDatabase db;
  ASSERT_EQ(1, db.Create(W(path).c_str(), nullptr, 0));
  const char16_t* sixteen = u"ABCDEFGHIJKLMNOP";
  Table7 t, u, v;
  ASSERT_EQ(1, t.Create(db, sixteen, 0, true, false, 0, 0, false));
  // Seventeen characters would be cut to the same sixteen: refused.
  EXPECT_EQ(0, u.Create(db, u"ABCDEFGHIJKLMNOPQ", 0, true, false, 0, 0, false));
  EXPECT_EQ(1, log->Count("tcslen( name ) <= DB_TABLE_NAME_LEN"));
  EXPECT_EQ(-1, db.OpenTable(u"ABCDEFGHIJKLMNOPQ", &u, false));
  // An existing name cannot be created again; a missing one cannot be opened.
  EXPECT_EQ(-1, db.OpenTable(sixteen, &u, true));
  EXPECT_EQ(-1, db.OpenTable(u"missing", &u, false));
  EXPECT_EQ(0, v.Open(db, u"missing", 0, false));
  ASSERT_EQ(1, db.Close(true));

  Bytes f = ReadAll(path);
  ASSERT_GE(f.size(), 9u + 36u);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(uint8('A' + i), f[9 + 2 * i]);  // no terminator
  ASSERT_EQ(1, db.OpenFile(W(path).c_str(), nullptr, true, 0, 0));
  EXPECT_EQ(1, t.Open(db, sixteen, 0, false));
  db.Close(false);
}

TEST_F(DatabaseFiles, OpenRefusesWhatIsNotADatabase) {
  std::string path = P("bad.db");
  WriteAll(path, Bytes{'A', 'S', 'D', 'B', '2', 0, 0, 0, 0});
  dbDatabase db;
  tq7PBinFile* f = new tq7PBinFile();
  ASSERT_EQ(1u, f->Open(W(path).c_str(), 2, 0, 0));
  EXPECT_EQ(0, db.Open(f, true, 0));  // the stream is deleted
  EXPECT_FALSE(db.is_open());
  EXPECT_EQ(nullptr, db.GetStream());

  // Counts and links read from the file are checked.
  struct Case {
    const char* what;
    Bytes bytes;
  } cases[] = {
      {"short", Bytes{'A', 'S', 'D'}},
      {"count past the end", Bytes{'A', 'S', 'D', 'B', '1', 0xFF, 0xFF, 0xFF, 0xFF}},
      {"count of two, one entry", [] {
         Bytes b{'A', 'S', 'D', 'B', '1', 2, 0, 0, 0};
         b.resize(9 + 36 + 36, 0);
         b[9] = 'X';
         b[9 + 32] = 9;  // the second entry is the first again
         return b;
       }()},
      {"link past the end", [] {
         Bytes b{'A', 'S', 'D', 'B', '1', 2, 0, 0, 0};
         b.resize(9 + 72, 0);
         b[9 + 32] = 0x70;
         return b;
       }()},
  };
  for (auto& c : cases) {
    WriteAll(path, c.bytes);
    EXPECT_EQ(0, db.OpenFile(W(path).c_str(), nullptr, true, 0, 0)) << c.what;
    db.Close(false);
  }
}

TEST_F(DatabaseFiles, FlushWithoutStreamOrTablesRecordsAnIoError) {
  dbDatabase db;
  EXPECT_EQ(0, db.Flush(false, false));
  EXPECT_EQ(7, ErrorType());
}

// The final file changes only through a committing flush or close.
TEST_F(DatabaseFiles, WorkingFileModeCommitsOrDiscards) {
  std::string path = P("final.db"), work = P("final.db.tmp");
  {
    dbDatabase db;
    ASSERT_EQ(1, db.Create(W(path).c_str(), W(work).c_str(), 0));
    EXPECT_FALSE(PathExists(path));  // nothing until the commit
    Table7 t;
    ASSERT_EQ(1, t.Create(db, u"T", 0, true, false, 0, 0, false));
    BlobRecord r(Bytes{1, 2, 3});
    ASSERT_EQ(1, t.Insert(1, r, 0, 0));
    ASSERT_EQ(1, db.Close(true));
    EXPECT_FALSE(PathExists(work));
  }
  Bytes committed = ReadAll(path);
  EXPECT_TRUE(Checked(path));
  for (bool flush : {false, true}) {
    dbDatabase db;
    ASSERT_EQ(1, db.OpenFile(W(path).c_str(), W(work).c_str(), false, 0, 0));
    Table7 t;
    ASSERT_EQ(1, t.Open(db, u"T", 0, false));
    BlobRecord r(Bytes{9});
    ASSERT_EQ(1, t.Insert(2, r, 0, 0));
    ASSERT_EQ(1, db.Flush(false, false));  // written, not committed
    EXPECT_EQ(committed, ReadAll(path));
    EXPECT_EQ(1, db.Close(flush));
    EXPECT_FALSE(PathExists(work));
    if (!flush) {
      EXPECT_EQ(committed, ReadAll(path));
    }
  }
  EXPECT_NE(committed, ReadAll(path));
  EXPECT_EQ((std::vector<std::string>{"T 1 010203", "T 2 09"}), Content(path));
}

TEST_F(DatabaseFiles, CommitCopiesBesideTheFinalFileThenRenames) {
  std::string path = P("c.db");
  std::string sub = P("work/");
  ASSERT_EQ(0, mkdir(sub.c_str(), 0755));
  WriteHook hook;
  wayline_test::SetFileCalls(&hook);
  dbDatabase db;
  ASSERT_EQ(1, db.Create(W(path).c_str(), W(sub + "c.tmp").c_str(), 0));
  Table7 t;
  ASSERT_EQ(1, t.Create(db, u"T", 0, true, false, 0, 0, false));
  BlobRecord r(Bytes{1});
  ASSERT_EQ(1, t.Insert(1, r, 0, 0));
  ASSERT_EQ(1, db.Flush(false, true));
  ASSERT_EQ(3u, hook.events.size());
  EXPECT_EQ(wayline_test::FileCalls::kSyncFile, hook.events[0].first);
  EXPECT_EQ(path + ".commit", hook.events[0].second);
  EXPECT_EQ(wayline_test::FileCalls::kRename, hook.events[1].first);
  EXPECT_EQ(path, hook.events[1].second);
  EXPECT_EQ(wayline_test::FileCalls::kSyncFolder, hook.events[2].first);
  EXPECT_FALSE(PathExists(path + ".commit"));
  // Nothing changed since: the next commit copies nothing.
  hook.events.clear();
  uint64 writes = hook.writes;
  ASSERT_EQ(1, db.Flush(false, true));
  EXPECT_EQ(writes, hook.writes);
  EXPECT_TRUE(hook.events.empty());
  // A working file in the final file's folder is renamed at the closing
  // commit.
  db.Close(true);
  hook.events.clear();
  ASSERT_EQ(1, db.OpenFile(W(path).c_str(), W(path + ".tmp").c_str(), false, 0, 0));
  ASSERT_EQ(1, t.Open(db, u"T", 0, false));
  ASSERT_EQ(1, t.Insert(2, r, 0, 0));
  ASSERT_EQ(1, db.Close(true));
  ASSERT_EQ(3u, hook.events.size());
  EXPECT_EQ(path + ".tmp", hook.events[0].second);
  EXPECT_EQ(wayline_test::FileCalls::kRename, hook.events[1].first);
  EXPECT_FALSE(PathExists(path + ".tmp"));
  EXPECT_EQ(2u, Content(path).size());
}

TEST_F(DatabaseFiles, ReadOnlyCloseWritesNothing) {
  std::string path = P("ro.db");
  Make<Table13>(path, true, [](Table13& t) { ASSERT_TRUE(InsertKeys(t, 0, 49)); });
  Bytes before = ReadAll(path);
  WriteHook hook;
  wayline_test::SetFileCalls(&hook);
  dbDatabase db;
  ASSERT_EQ(1, db.OpenFile(W(path).c_str(), nullptr, true, 0, 0));
  Table13 t;
  ASSERT_EQ(1, t.Open(db, u"T", 0, false));
  BlobRecord r(Bytes{1});
  EXPECT_EQ(0, t.Insert(99, r, 0, 0));
  EXPECT_EQ(-1, db.OpenTable(u"new", nullptr, true));
  EXPECT_EQ(1, log->Count("!new_table || !_read_only"));
  auto it = t.Find(7);
  ASSERT_FALSE(it.empty());
  EXPECT_EQ(0, t.Erase(it));
  it.Release();
  EXPECT_EQ(0, t.Flush());
  EXPECT_EQ(1, db.Close(true));
  EXPECT_EQ(0u, hook.writes);
  EXPECT_EQ(before, ReadAll(path));
}

// In place, Close(false) is no rollback: open tables still write their
// nodes and headers; only the header and directory are not rewritten, so a
// table created in that session is not listed.
TEST_F(DatabaseFiles, InPlaceCloseWithoutFlushOnlySkipsTheDirectory) {
  std::string path = P("inplace.db");
  {
    dbDatabase db;
    ASSERT_EQ(1, db.Create(W(path).c_str(), nullptr, 0));
    Table7 t;
    ASSERT_EQ(1, t.Create(db, u"T", 0, true, false, 0, 0, false));
    ASSERT_EQ(1, db.Close(true));
  }
  dbDatabase db;
  ASSERT_EQ(1, db.OpenFile(W(path).c_str(), nullptr, false, 0, 0));
  Table7 t, u;
  ASSERT_EQ(1, t.Open(db, u"T", 0, false));
  BlobRecord r(Bytes{7});
  ASSERT_EQ(1, t.Insert(3, r, 0, 0));
  ASSERT_EQ(1, u.Create(db, u"U", 0, true, false, 0, 0, false));
  EXPECT_EQ(1, db.Close(false));
  EXPECT_EQ(std::vector<std::string>{"T 3 07"}, Content(path));
  EXPECT_TRUE(Checked(path));
}

using wayline_test::StampedDatabase;
using Refusing = wayline_test::RefusingTable<dbTable7>;

TEST_F(DatabaseFiles, HeaderExtensionsAndRefusedTables) {
  std::string path = P("stamped.db");
  {
    StampedDatabase db;
    ASSERT_EQ(1, db.Create(W(path).c_str(), nullptr, 0));
    Table7 t;
    ASSERT_EQ(1, t.Create(db, u"T", 0, true, false, 0, 0, false));
    EXPECT_EQ(9 + 4 + 36, t.DataOffset());  // the first entry follows the extension
    ASSERT_TRUE(InsertKeys(t, 1, 3));
    ASSERT_EQ(1, db.Close(true));
  }
  Bytes f = ReadAll(path);
  // The same file through a memory stream: a stream that is not a file.
  tq7PBinMem* mem = new tq7PBinMem();
  ASSERT_EQ(1u, mem->Create(uint32(f.size()), false));
  std::memcpy(mem->GetData(), f.data(), f.size());
  StampedDatabase db;
  ASSERT_EQ(1, db.Open(mem, false, 0));
  EXPECT_EQ(dbDatabase::kKindStream, db.GetKind());
  Refusing r;
  EXPECT_EQ(0, r.Open(db, u"T", 0, false));
  EXPECT_EQ(27, ErrorType());
  EXPECT_FALSE(r.IsOpen());
  Table7 t;
  ASSERT_EQ(1, t.Open(db, u"T", 0, false));  // the entry was let go
  BlobRecord got;
  EXPECT_EQ(1, t.LoadRecord(2, got));
  EXPECT_EQ(Bytes{2}, got.bytes);
  ASSERT_TRUE(InsertKeys(t, 10, 12));
  EXPECT_EQ(1, db.Close(true));
  // Without the extension the directory is read 4 bytes early: no "T".
  dbDatabase plain;
  ASSERT_EQ(1, plain.OpenFile(W(path).c_str(), nullptr, true, 0, 0));
  EXPECT_EQ(-1, plain.OpenTable(u"T", &t, false));
}

// The file layer's plain file leaves out seeks to where it already is while
// it writes; the bytes, the size and the positions must be those of a file
// that made every seek.
TEST_F(DatabaseFiles, PlainFileKeepsBytesSizeAndPositionsAcrossLeftOutSeeks) {
  std::string path = P("plain.bin");
  dbPlainFile f;
  ASSERT_EQ(1u, f.Open(W(path).c_str(), 5, 0, 0));
  ASSERT_EQ(4u, f.Write("abcd", 4));
  EXPECT_EQ(4u, f.GetSize());
  // Appends, each after a seek to the end, as a table stores its records.
  for (const char* piece : {"ef", "gh", "ij"}) {
    ASSERT_EQ(1u, f.SeekToEnd());
    ASSERT_EQ(2u, f.Write(piece, 2));
  }
  EXPECT_EQ(10u, f.GetSize());
  EXPECT_EQ(10u, f.GetPosition());
  // A write in the middle, a seek to where it ended, then a read.
  ASSERT_EQ(1u, f.Seek(0, 0));
  ASSERT_EQ(2u, f.Write("AB", 2));
  ASSERT_EQ(1u, f.Seek(2, 0));
  char got[3] = {};
  ASSERT_EQ(2u, f.Read(got, 2));
  EXPECT_STREQ("cd", got);
  // A read, a seek in place, then a write (the cluster stream's switch).
  ASSERT_EQ(1u, f.Seek(0, 1));
  ASSERT_EQ(1u, f.WriteUInt8('E'));
  EXPECT_EQ(5u, f.GetPosition());
  // Suspended (as the registries do) and written again where it was.
  ASSERT_EQ(1u, f.Seek(7, 0));
  ASSERT_EQ(1u, f.Suspend());
  ASSERT_EQ(1u, f.Seek(7, 0));
  ASSERT_EQ(1u, f.WriteUInt8('H'));
  ASSERT_EQ(1u, f.SeekToEnd());
  ASSERT_EQ(1u, f.WriteUInt16(0x4B4C));
  EXPECT_EQ(12u, f.GetSize());
  // Shortened, then grown past the old end.
  ASSERT_EQ(1u, f.SetSize(11));
  EXPECT_EQ(11u, f.GetSize());
  ASSERT_EQ(1u, f.Extend(2));
  EXPECT_EQ(13u, f.GetSize());
  ASSERT_EQ(1u, f.Flush());
  EXPECT_EQ((Bytes{'A', 'B', 'c', 'd', 'E', 'f', 'g', 'H', 'i', 'j', 'L', 0, 0}), ReadAll(path));
  f.Close();
}

// Seeks for reading are only noted, and the reads take their bytes at the
// noted place; whatever else follows finds the file where the stream is.
TEST_F(DatabaseFiles, PlainFileReadsAndWritesAfterNotedSeeks) {
  std::string path = P("noted.bin");
  WriteAll(path, Bytes{'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'});
  dbPlainFile f;
  ASSERT_EQ(1u, f.Open(W(path).c_str(), 4, 0, 0));
  char got[5] = {};
  ASSERT_EQ(1u, f.Seek(6, 0));
  ASSERT_EQ(2u, f.Read(got, 2));
  EXPECT_STREQ("67", got);
  EXPECT_EQ(8u, f.GetPosition());
  uint16 word = 0;
  ASSERT_EQ(1u, f.ReadUInt16(&word));
  EXPECT_EQ(0x3938, word);
  EXPECT_FALSE(f.IsEof());
  // Past the end: a short read, and the end flag until the next seek.
  EXPECT_EQ(0u, f.Read(got, 1));
  EXPECT_TRUE(f.IsEof());
  ASSERT_EQ(1u, f.Seek(-3, 1));
  EXPECT_FALSE(f.IsEof());
  EXPECT_EQ(7u, f.GetPosition());
  // A write after a noted seek lands there, and a read after it sees it.
  ASSERT_EQ(1u, f.Seek(1, 0));
  ASSERT_EQ(1u, f.WriteUInt8('a'));
  EXPECT_EQ(2u, f.GetPosition());
  ASSERT_EQ(1u, f.Seek(0, 0));
  ASSERT_EQ(3u, f.Read(got, 3));
  EXPECT_STREQ("0a2", std::string(got, 3).c_str());
  // Suspended at a noted seek, then read and written where it was.
  ASSERT_EQ(1u, f.Seek(4, 0));
  ASSERT_EQ(1u, f.Suspend());
  ASSERT_EQ(2u, f.Read(got, 2));
  EXPECT_EQ("45", std::string(got, 2));
  ASSERT_EQ(1u, f.Seek(0, 1));
  ASSERT_EQ(1u, f.WriteUInt8('b'));
  ASSERT_EQ(1u, f.SeekToEnd());
  ASSERT_EQ(1u, f.WriteUInt8('c'));
  EXPECT_EQ(11u, f.GetSize());
  ASSERT_EQ(1u, f.Flush());
  EXPECT_EQ((Bytes{'0', 'a', '2', '3', '4', '5', 'b', '7', '8', '9', 'c'}), ReadAll(path));
  f.Close();
}

// Every kind of write of the file layer passes the hook and counts, so that
// a commit never misses one.
TEST_F(DatabaseFiles, EveryWriteOfThePlainFilePassesTheHook) {
  struct Case {
    const char* name;
    std::function<uint32(dbPlainFile&)> write;
    Bytes bytes;
  };
  const wchar wide[] = {u'h', u'i', 0};
  const Case cases[] = {
      {"char", [](dbPlainFile& f) { return f.WriteChar('c'); }, {'c'}},
      {"int64", [](dbPlainFile& f) { return f.WriteInt64(int64(0x0102030405060708)); }, {8, 7, 6, 5, 4, 3, 2, 1}},
      {"uint64", [](dbPlainFile& f) { return f.WriteUInt64(uint64(0x1122)); }, {0x22, 0x11, 0, 0, 0, 0, 0, 0}},
      {"double", [](dbPlainFile& f) { return f.WriteDouble(1.0); }, {0, 0, 0, 0, 0, 0, 0xF0, 0x3F}},
      {"long", [](dbPlainFile& f) { return f.WriteLong(-2); }, {0xFE, 0xFF, 0xFF, 0xFF}},
      {"text", [](dbPlainFile& f) { return f.WriteString("ab"); }, {'a', 'b'}},
      {"wide text", [&wide](dbPlainFile& f) { return f.WriteString(wide); }, {'h', 0, 'i', 0}},
      {"string", [](dbPlainFile& f) { return f.WriteString(tq7PAString("xy")); }, {2, 0, 0, 0, 'x', 'y'}},
      {"wide string", [](dbPlainFile& f) { return f.WriteString(tq7PWString(u"z")); }, {1, 0, 0, 0, 'z', 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = P(std::string("hooked_") + c.name);
    WriteHook hook;
    wayline_test::SetFileCalls(&hook);
    dbPlainFile f;
    ASSERT_EQ(1u, f.Open(W(path).c_str(), 5, 0, 0));
    EXPECT_EQ(1u, c.write(f));
    EXPECT_LE(1u, hook.writes);
    EXPECT_EQ(hook.writes, f.WriteCount());
    EXPECT_EQ(c.bytes.size(), f.GetSize());
    f.Close();
    wayline_test::SetFileCalls(nullptr);
    EXPECT_EQ(c.bytes, ReadAll(path));
    // A refused write writes nothing and marks the file.
    hook.writes = 0;
    hook.failAt = 1;
    wayline_test::SetFileCalls(&hook);
    ASSERT_EQ(1u, f.Open(W(path).c_str(), 5, 0, 0));
    EXPECT_EQ(0u, c.write(f));
    EXPECT_TRUE(f.WriteFailed());
    f.Close();
    wayline_test::SetFileCalls(nullptr);
    EXPECT_EQ(Bytes{}, ReadAll(path));
  }
}

}  // namespace
}  // namespace db_test
