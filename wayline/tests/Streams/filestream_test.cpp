/*
 * Runs the file stream against real files and checks the bytes on disk, the stream's state and the
 * errors recorded. Open streams sit in a registry by path, through which tq7Platform moves or
 * closes files under them; a suspended stream stays in it and re-opens at its saved position on
 * the next access. Tests that compare a file's content first end, close or unbuffer the stream,
 * because written bytes may still wait in its buffer. The error record and the failure flag
 * outlive a single call, so tests clear them before the step they examine.
 */
#include <sys/stat.h>

#include <cstring>

#include "Platform/Streams/FileStream.h"
#include "Platform/Streams/MemStream.h"
#include "streams_fixture.h"
#include "support/volume_space.h"

using namespace streams_test;

namespace {

class FileStreamTest : public StreamsTest {
 protected:
  void TearDown() override {
    // The replacement is shared by the whole process; undoing it here keeps it from reaching later
    // tests, even if an assertion ended this one early.
    wayline_test::ReplaceFreeSpace(nullptr);
    StreamsTest::TearDown();
  }
  std::u16string P(const std::string& name) { return W(rootA + name); }
  static uint64 NoSpace(const wchar*) { return 0; }
};

TEST_F(FileStreamTest, OpenRefusesBadPathsAndModes) {
  tq7PBinFile f;
  ClearError();
  std::u16string dir = P("sub/");
  EXPECT_EQ(0u, f.Open(dir.c_str(), 5, 0, 0));
  EXPECT_EQ(0u, f.Open(u"", 5, 0, 0));
  EXPECT_EQ(0u, f.Open(nullptr, 5, 0, 0));
  // Unusable paths are refused without recording an error, unlike the bad modes below, which
  // record type 9.
  EXPECT_EQ(0, ErrorType());
  std::u16string p = P("x.bin");
  // 0, 1 and 8 lie just outside the modes 2 to 7 used in these tests, and -3 covers negative
  // values.
  for (int mode : {0, 1, 8, -3}) {
    ClearError();
    EXPECT_EQ(0u, f.Open(p.c_str(), mode, 0, 0)) << mode;
    EXPECT_EQ(9, ErrorType());
    EXPECT_FALSE(f.IsOpen());
  }
  ClearError();
  // Mode 2 is valid but does not create a file, so the missing one gives error type 3.
  EXPECT_EQ(0u, f.Open(p.c_str(), 2, 0, 0));
  EXPECT_EQ(3, ErrorType());
  // The refused stream never registered: a move of its path, once a file
  // lies there, leaves it alone.
  WriteAll(rootA + "x.bin", {1});
  std::u16string moved = P("y.bin");
  EXPECT_EQ(1, tq7Platform::MoveActiveFile(p.c_str(), moved.c_str(), true));
  // The refused open still stored its path, and the move did not rewrite it.
  EXPECT_EQ(p, std::u16string(f.GetPath().GetString()));
  EXPECT_FALSE(f.IsOpen());
}

// Each stream registers while open and leaves the registry with its end: a
// close by name afterwards walks the list and would read a freed stream.
TEST_F(FileStreamTest, ModesFollowTheirCLibraryMeaningAndStreamsLeaveTheRegistryWithNoUseAfterFree) {
  // One file passes through the modes in turn, each block starting from the bytes the previous one
  // left. The stream's end at the closing brace puts its data on disk before ReadAll looks.
  std::string path = rootA + "m.bin";
  std::u16string p = W(path);
  {
    tq7PBinFile f;
    ASSERT_EQ(1u, f.Open(p.c_str(), 7, 0, 0));  // missing: created
    // Registered: a move there and back takes it along.
    std::u16string away = P("m2.bin");
    EXPECT_EQ(1, tq7Platform::MoveActiveFile(p.c_str(), away.c_str(), true));
    EXPECT_EQ(away, std::u16string(f.GetPath().GetString()));
    EXPECT_EQ(1, tq7Platform::MoveActiveFile(away.c_str(), p.c_str(), true));
    EXPECT_EQ(p, std::u16string(f.GetPath().GetString()));
    f.WriteString("abc");
  }
  tq7Platform::CloseActiveFile(p.c_str());
  EXPECT_EQ((std::vector<uint8>{'a', 'b', 'c'}), ReadAll(path));
  {
    tq7PBinFile f(p.c_str(), 7);  // existing: kept
    ASSERT_TRUE(f.IsOpen());
    f.Seek(1, 0);
    f.WriteChar('X');
  }
  EXPECT_EQ((std::vector<uint8>{'a', 'X', 'c'}), ReadAll(path));
  {
    // Mode 6 writes at the end without a seek: "d" lands after the three bytes already there.
    tq7PBinFile f(p.c_str(), 6);
    f.WriteChar('d');
  }
  EXPECT_EQ((std::vector<uint8>{'a', 'X', 'c', 'd'}), ReadAll(path));
  {
    // Mode 2 only reads: the write returns 0 and the size stays 4.
    tq7PBinFile f(p.c_str(), 2);
    EXPECT_EQ(0u, f.WriteChar('z'));
    EXPECT_EQ(4u, f.GetSize());
  }
  {
    // Opening with mode 3 is enough to empty the file; nothing needs to be written.
    tq7PBinFile f(p.c_str(), 3);
  }
  tq7Platform::CloseActiveFile(p.c_str());
  EXPECT_TRUE(ReadAll(path).empty());
}

TEST_F(FileStreamTest, SuspendedWriterResumesAtItsPositionAndCanPatchBack) {
  std::string path = rootA + "w.bin";
  std::u16string p = W(path);
  tq7PBinFile f;
  ASSERT_EQ(1u, f.Open(p.c_str(), 3, 0, 0));
  f.WriteUInt32(0);  // header patched later
  f.WriteString("data");
  EXPECT_EQ(1u, f.Suspend());
  EXPECT_EQ(1, f.GetState());
  // Four bytes of header and four of text.
  EXPECT_EQ(8, f.GetSavedPosition());
  EXPECT_TRUE(f.IsOpen());
  // The next access re-opens without truncating, at the saved position.
  EXPECT_EQ(8u, f.GetPosition());
  EXPECT_NE(1, f.GetState());
  f.WriteString("more");
  // The re-open must allow writing at any offset. Had it truncated again, the first eight bytes
  // would be lost; had it switched to appending, the header would land at the end.
  f.Seek(0, 0);
  f.WriteUInt32(12);
  // Suspended, it stays registered: a move takes it along.
  EXPECT_EQ(1u, f.Suspend());
  std::string moved = rootA + "w2.bin";
  EXPECT_EQ(1, tq7Platform::MoveActiveFile(p.c_str(), W(moved).c_str(), true));
  EXPECT_EQ(W(moved), std::u16string(f.GetPath().GetString()));
  f.Close();
  EXPECT_EQ((std::vector<uint8>{12, 0, 0, 0, 'd', 'a', 't', 'a', 'm', 'o', 'r', 'e'}), ReadAll(moved));
}

TEST_F(FileStreamTest, FailedReopenStaysSuspendedAndRetriesLater) {
  std::string path = rootA + "r.bin";
  WriteAll(path, {1, 2, 3, 4, 5, 6});
  std::u16string p = W(path);
  tq7PBinFile f(p.c_str(), 4);
  ASSERT_TRUE(f.IsOpen());
  f.Seek(4, 0);
  f.Suspend();
  std::string aside = rootA + "aside.bin";
  // Renamed behind the registry's back, so the stream keeps the old path and its next access
  // cannot re-open the file.
  ASSERT_EQ(0, rename(path.c_str(), aside.c_str()));
  uint8 b = 0;
  ClearError();
  EXPECT_EQ(0u, f.ReadUInt8(&b));
  EXPECT_EQ(3, ErrorType());
  EXPECT_EQ(1, f.GetState());
  EXPECT_EQ(4, f.GetSavedPosition());
  ASSERT_EQ(0, rename(aside.c_str(), path.c_str()));
  // Still registered after the failed re-open: a move re-opens it at the
  // file's new place, at its position.
  std::u16string moved = W(rootA + "r2.bin");
  EXPECT_EQ(1, tq7Platform::MoveActiveFile(p.c_str(), moved.c_str(), true));
  EXPECT_EQ(moved, std::u16string(f.GetPath().GetString()));
  EXPECT_NE(1, f.GetState());
  // The saved position 4 survived the failed attempt and the move, so the fifth byte is read.
  EXPECT_EQ(1u, f.ReadUInt8(&b));
  EXPECT_EQ(5, b);
}

TEST_F(FileStreamTest, SizeQueriesAndTruncation) {
  std::string path = rootA + "s.bin";
  WriteAll(path, std::vector<uint8>(100, 7));
  std::u16string p = W(path);
  tq7PBinFile f(p.c_str(), 4);
  f.Seek(30, 0);
  EXPECT_EQ(100u, f.GetSize());
  // Asking for the size does not disturb the position, but SetSize then moves it from 30 to the
  // new end at 40.
  EXPECT_EQ(30u, f.GetPosition());
  EXPECT_EQ(1u, f.SetSize(40));
  EXPECT_EQ(40u, f.GetPosition());
  EXPECT_EQ(40u, f.GetSize());
  f.Close();
  EXPECT_EQ(40u, ReadAll(path).size());
}

// The numbers passed to CopyTo and CopyFrom are source offset, target offset and count, with count
// 0 meaning the rest of the source.
TEST_F(FileStreamTest, CopyBetweenFilesAndMemory) {
  std::string path = rootA + "c.bin";
  std::vector<uint8> data(600000);
  for (size_t i = 0; i < data.size(); ++i) data[i] = uint8(i * 7);
  WriteAll(path, data);
  std::u16string p = W(path);
  tq7PBinFile f(p.c_str(), 2);
  tq7PBinMem m;
  EXPECT_EQ(1u, f.CopyTo(m, 600000, 0, 0));  // nothing left to copy
  EXPECT_EQ(0u, m.GetSize());
  // 599990 bytes take two full rounds of 262144 and a last one of 75702.
  EXPECT_EQ(1u, f.CopyTo(m, 10, 0, 0));  // several 256 KB rounds
  ASSERT_EQ(data.size() - 10, m.GetSize());
  EXPECT_EQ(0, memcmp(m.GetData(), data.data() + 10, data.size() - 10));
  // Only 10 bytes remain after that offset, so an explicit count of 20 fails, whereas count 0
  // would accept what is there.
  EXPECT_EQ(0u, f.CopyTo(m, 599990, 0, 20));  // the file ends first

  std::u16string q = P("c2.bin");
  tq7PBinFile g(q.c_str(), 5);
  EXPECT_EQ(1u, g.CopyFrom(f, 0, 5, 1000));
  EXPECT_EQ(1005u, g.GetSize());
  g.Close();
  std::vector<uint8> copied = ReadAll(rootA + "c2.bin");
  EXPECT_EQ(0, memcmp(copied.data() + 5, data.data(), 1000));
}

TEST_F(FileStreamTest, BufferSizesAndPositioningModes) {
  std::u16string p = P("b.bin");
  tq7PBinFile f;
  ASSERT_EQ(1u, f.Open(p.c_str(), 5, 4096, 0));
  // 32-bit offsets: the buffer can be changed.
  EXPECT_EQ(1u, f.SetBufferSize(tq7PBinFile::kUnbuffered));
  f.WriteUInt8(1);
  // Unbuffered: the byte is in the file at once.
  EXPECT_EQ(1u, ReadAll(rootA + "b.bin").size());
  // Opens again on the same object without a Close, now with the positioning mode that fixes the
  // buffer.
  ASSERT_EQ(1u, f.Open(p.c_str(), 4, 0, 2));
  // 64-bit offsets: the buffer is fixed, the request is refused; seeking still works.
  EXPECT_EQ(0u, f.SetBufferSize(tq7PBinFile::kUnbuffered));
  EXPECT_EQ(1u, f.Seek(1, 0));
  EXPECT_EQ(1u, f.GetPosition());
}

TEST_F(FileStreamTest, ShortWritesSetTheLastFailureFlag) {
  tq7PBinFile f;
  // /dev/full can be opened, but writes to it fail for lack of space. Without a buffer the failure
  // shows in the write call itself.
  ASSERT_EQ(1u, f.Open(u"/dev/full", 3, tq7PBinFile::kUnbuffered, 0));
  tq7PSystem::Get()->SetLastFailure(0);
  EXPECT_EQ(0u, f.WriteUInt32(5));
  EXPECT_EQ(1, LastFailure());
  tq7PSystem::Get()->SetLastFailure(0);
  EXPECT_EQ(0u, f.WriteString(tq7PAString("xy")));
  EXPECT_EQ(1, LastFailure());
}

TEST_F(FileStreamTest, FlushFailureIsRecorded) {
  tq7PBinFile f;
  ASSERT_EQ(1u, f.Open(u"/dev/full", 3, 0, 0));
  // The same device with a buffer: the four bytes only reach memory, so the write succeeds and the
  // error waits for Flush.
  EXPECT_EQ(1u, f.WriteUInt32(5));  // buffered
  ClearError();
  EXPECT_EQ(0u, f.Flush());
  EXPECT_EQ(6, ErrorType());
}

TEST_F(FileStreamTest, OpenFailureOnAFullVolumeSetsTheFlag) {
  wayline_test::ReplaceFreeSpace(&NoSpace);
  // The folder does not exist, so both opens fail; only the one that would write looks at the free
  // space and sets the flag.
  std::u16string p = P("missing/dir/file.bin");
  tq7PBinFile f;
  tq7PSystem::Get()->SetLastFailure(0);
  EXPECT_EQ(0u, f.Open(p.c_str(), 2, 0, 0));
  EXPECT_EQ(0, LastFailure());  // reading needs no space
  EXPECT_EQ(0u, f.Open(p.c_str(), 5, 0, 0));
  EXPECT_EQ(1, LastFailure());
}

TEST_F(FileStreamTest, SecondaryStorageIsRootB) {
  std::u16string a = W(rootA + "f"), b = W(rootB + "f");
  tq7PBinFile fa(a.c_str(), 5), fb(b.c_str(), 5);
  EXPECT_FALSE(fa.IsOnSecondaryStorage());
  EXPECT_TRUE(fb.IsOnSecondaryStorage());
  EXPECT_EQ(0, fb.GetStreamType());
}

TEST_F(FileStreamTest, PathsAreConvertedToUtf8) {
  tq7PWString path((rootA + "caf\xC3\xA9 \xE2\x82\xAC.bin").c_str());  // UTF-8 in, UTF-16 held
  // The name counts 10 UTF-16 units but 13 UTF-8 bytes, as é takes two bytes and the euro sign
  // three.
  ASSERT_EQ(rootA.size() + 10, path.GetLength());
  {
    tq7PBinFile f(path.GetString(), 3);
    ASSERT_TRUE(f.IsOpen());
    f.WriteUInt8(7);
  }
  EXPECT_EQ((std::vector<uint8>{7}), ReadAll(rootA + "caf\xC3\xA9 \xE2\x82\xAC.bin"));
}

}  // namespace
