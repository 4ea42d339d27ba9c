// Shared fixture of the record database tests: the file tests' fixture (a
// fresh platform record, temporary storage roots, a log hook), record
// classes, the independent Python reader of the file layout, and a child
// process runner for crash and full-disk runs.
#pragma once
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "../Files/files_fixture.h"
#include "Platform/Database/db_table.h"
#include "support/db_records.h"
#include "support/volume_space.h"
#include "support/file_calls.h"
#include "support/scripted_file_calls.h"

namespace db_test {

using files_test::N;
using files_test::PathExists;
using files_test::ReadAll;
using files_test::W;
using files_test::WriteAll;
typedef std::vector<uint8> Bytes;

using wayline_test::BlobRecord;
using wayline_test::RawRecord;
using wayline_test::RawTable;
using wayline_test::ValueRecord;
template <typename Base>
using TestTable = wayline_test::BlobTable<Base>;
typedef TestTable<dbTable7> Table7;
typedef TestTable<dbTable13> Table13;
typedef TestTable<dbTable15> Table15;

inline std::string Tool() { return std::string(DB_TEST_DIR) + "/db_check.py"; }

// Runs the independent reader; its lines (exit status in status).
inline std::vector<std::string> RunChecker(const std::string& args, int* status = nullptr) {
  int ignored = 0;
  return files_test::RunLines("/usr/bin/python3 " + Tool() + " " + args + " 2>&1", status ? status : &ignored);
}

inline std::string Join(const std::vector<std::string>& lines) {
  std::string s;
  for (auto& l : lines) s += l + "\n";
  return s;
}

// Checks the structure of a database file with the independent reader.
inline ::testing::AssertionResult Checked(const std::string& path, const std::string& options = "") {
  int status = 0;
  auto lines = RunChecker("check " + options + " " + path, &status);
  if (status == 0) return ::testing::AssertionSuccess();
  auto dump = RunChecker("dump " + path);
  return ::testing::AssertionFailure() << Join(lines) << "--- dump of " << path << "\n" << Join(dump);
}

// Decoded content of the tables as the independent reader sees it:
// "table key body-hex" per record, in key order.
inline std::vector<std::string> Content(const std::string& path, const std::string& options = "") {
  return RunChecker("content " + options + " " + path);
}

inline std::string Hex(const Bytes& b) {
  static const char* d = "0123456789abcdef";
  std::string s;
  for (uint8 x : b) {
    s += d[x >> 4];
    s += d[x & 15];
  }
  return s;
}

// Runs body in a forked child; its exit status (-signal when killed).
inline int RunChild(const std::function<int()>& body) {
  fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) _exit(body());
  int st = 0;
  waitpid(pid, &st, 0);
  if (WIFEXITED(st)) return WEXITSTATUS(st);
  return WIFSIGNALED(st) ? -WTERMSIG(st) : -1000;
}

// Counts the writes of the database's file layer; the k-th write (1-based)
// gets the chosen action. Also records fsync and rename events.
using WriteHook = wayline_test::ScriptedFileCalls;

// Inserts keys from..to (one-byte bodies holding the key).
template <typename Table>
::testing::AssertionResult InsertKeys(Table& t, int64 from, int64 to, int64 step = 1) {
  for (int64 k = from; k <= to; k += step) {
    BlobRecord r(Bytes{uint8(k)});
    if (t.Insert(typename Table::key_type(k), r, 0, 0) != 1) return ::testing::AssertionFailure() << "key " << k;
  }
  return ::testing::AssertionSuccess();
}

// Inserts keys 0..count-1 with fixed bodies of length bytes (the key's
// low byte repeated).
template <typename Table>
::testing::AssertionResult InsertFixed(Table& t, uint32 count, uint32 length) {
  for (uint32 k = 0; k < count; ++k) {
    RawRecord r(Bytes(length, uint8(k)));
    if (t.Insert(k, r, 0, 0) != 1) return ::testing::AssertionFailure() << "key " << k;
  }
  return ::testing::AssertionSuccess();
}

class DatabaseTest : public files_test::FilesTest {
 public:
  // Assertion reports logged so far.
  int AssertCount() { return log->Count("Assert"); }

 protected:
  void TearDown() override {
    wayline_test::SetFileCalls(nullptr);
    wayline_test::ReplaceFreeSpace(nullptr);
    FilesTest::TearDown();
  }
  std::string P(const std::string& name) { return rootA + name; }
  // A database at path (in place, base 0) with one table made by fill.
  template <typename Table>
  void Make(const std::string& path, bool unique, const std::function<void(Table&)>& fill,
            const wchar* name = u"T") {
    dbDatabase db;
    ASSERT_EQ(1, db.Create(W(path).c_str(), nullptr, 0));
    Table t;
    ASSERT_EQ(1, t.Create(db, name, 0, unique, false, 0, 0, false));
    fill(t);
    ASSERT_EQ(1, db.Close(true));
  }
  int32 ErrorType() {
    tq7PException* e = tq7PException::GetLast();
    return e ? e->type : 0;
  }
};

}  // namespace db_test
