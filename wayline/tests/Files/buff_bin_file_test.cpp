/*
 * Checks a file stream that works through a window of the file held in memory, by comparing its
 * reads, positions and sizes with the bytes on disk. Short transfers are served from the window,
 * while long ones go straight to the file after changed bytes have been written back. Changed
 * bytes otherwise reach the disk on a flush or when the stream ends, so tests read the file
 * separately to see which state it is in. A randomised test runs the same operations on a plain
 * vector, and the last tests cover the loader interface, a failing disk and a suspended stream.
 */
#include <random>

#include "Platform/Files/BuffBinFile.h"
#include "files_fixture.h"

using namespace files_test;

namespace {

class BuffBinFileTest : public FilesTest {
 protected:
  void SetUp() override {
    FilesTest::SetUp();
    // 10000 is no multiple of 512 or 1024, so a window at the end of the file is only partly
    // filled.
    bytes = Pattern(10000);
    path = rootA + "res.bin";
    WriteAll(path, bytes);
  }
  std::vector<uint8> bytes;
  std::string path;
};

TEST_F(BuffBinFileTest, OpenSizesTheWindowAndFailsCleanly) {
  std::u16string p = W(path);
  struct Case {
    uint32 asked, window;
  };
  // 1024 is the smallest window: 0 and 100 are raised to it. Larger sizes are taken as asked, and
  // 1025 is not rounded up.
  for (Case c : {Case{100, 1024}, Case{0, 1024}, Case{1025, 1025}, Case{16384, 16384}}) {
    tq7PBuffBinFile f;
    ASSERT_EQ(1u, f.Open(p.c_str(), 2, c.asked, 0));
    EXPECT_EQ(c.window, f.GetBufferSize());
    EXPECT_EQ(10000u, f.GetSize());
    EXPECT_EQ(0u, f.GetPosition());
    EXPECT_EQ(0, f.GetStreamType());
  }
  tq7PBuffBinFile f;
  ClearError();
  EXPECT_EQ(0u, f.Open(W(rootA + "missing").c_str(), 2, 0, 0));
  EXPECT_EQ(3, ErrorType());
  EXPECT_FALSE(f.IsOpen());
  // The target is the stream object itself, so a closed stream has to return 0 before it stores a
  // byte.
  EXPECT_EQ(0u, f.Read(&f, 1));
}

TEST_F(BuffBinFileTest, ShortReadsLoadAnAlignedWindowAroundThePosition) {
  tq7PBuffBinFile f;
  ASSERT_EQ(1u, f.Open(W(path).c_str(), 2, 1024, 0));
  struct Case {
    uint64 pos;
    uint32 count, got;
    uint64 start, end;
  };
  // Blocks are 512 bytes. Half a window before 3000 is 2488, which rounds down to 2048. For 536
  // bytes, 1000 rounds down to 512, and 512 + 1024 is just the end of the request, 1536. With 1000
  // bytes the request ends at 2000, so the window starts at 2000 - 1024 = 976.
  const Case cases[] = {
      {3000, 4, 4, 2048, 3072},   // centred, rounded down to a block
      {100, 4, 4, 0, 1024},       // near the start
      {9995, 10, 5, 9216, 10240}, // clipped at the end of the file
      {1000, 536, 536, 512, 1536},    // longer than half: starts on a block when it fits
      {1000, 1000, 1000, 976, 2000},  // ... else the window ends with the request
  };
  // The order of the cases matters: each request lies at least partly outside the window left by
  // the one before, and so has to load a new one.
  for (const Case& c : cases) {
    ASSERT_EQ(1u, f.Seek(int64(c.pos), 0));
    std::vector<uint8> out(c.count);
    EXPECT_EQ(c.got, f.Read(out.data(), c.count)) << c.pos;
    EXPECT_EQ(c.start, f.GetWindowStart()) << c.pos;
    // The end may lie past the file, as 10240 does for a file of 10000; only the count is cut, to
    // 10000 - 9995 = 5.
    EXPECT_EQ(c.end, f.GetWindowEnd()) << c.pos;
    EXPECT_TRUE(std::equal(out.begin(), out.begin() + c.got, bytes.begin() + long(c.pos)));
    EXPECT_EQ(c.pos + c.got, f.GetPosition());
  }
  f.SeekToEnd();
  EXPECT_EQ(0u, f.Read(bytes.data(), 1));  // at the end
  EXPECT_TRUE(f.IsEof());
  // Backwards reads near a position hit the same window.
  f.Seek(5000, 0);
  uint32 v;
  ASSERT_EQ(1u, f.ReadUInt32(&v));
  // The read at 5000 loaded 4096 to 5120, which also holds 4700.
  uint64 start = f.GetWindowStart();
  f.Seek(4700, 0);
  ASSERT_EQ(1u, f.ReadUInt32(&v));
  EXPECT_EQ(start, f.GetWindowStart());
  // Values are stored low byte first. The last byte is cast before the shift because a set top bit
  // would not fit an int.
  EXPECT_EQ(uint32(bytes[4700] | bytes[4701] << 8 | bytes[4702] << 16 | uint32(bytes[4703]) << 24), v);
  // A typed read with too few bytes left moves to the end and fails.
  f.Seek(9998, 0);
  EXPECT_EQ(0u, f.ReadUInt32(&v));
  EXPECT_EQ(10000u, f.GetPosition());
}

TEST_F(BuffBinFileTest, SeekingIsClampedToTheFile) {
  tq7PBuffBinFile f;
  ASSERT_EQ(1u, f.Open(W(path).c_str(), 2, 0, 0));
  EXPECT_EQ(1u, f.Seek(20000, 0));
  EXPECT_EQ(10000u, f.GetPosition());
  EXPECT_EQ(1u, f.Seek(-10, 2));
  EXPECT_EQ(9990u, f.GetPosition());
  EXPECT_EQ(1u, f.Skip(5));
  EXPECT_EQ(9995u, f.GetPosition());
  // A target before the start is refused and the position stays, while one past the end is pulled
  // back to the end and succeeds.
  EXPECT_EQ(0u, f.Seek(-1, 0));
  EXPECT_EQ(0u, f.Seek(-20000, 1));
  EXPECT_EQ(9995u, f.GetPosition());
  EXPECT_EQ(0u, f.SetSize(5));
  EXPECT_EQ(10000u, f.GetSize());
  uint8 b;
  f.Seek(0, 0);
  f.ReadUInt8(&b);  // window over the start
  EXPECT_EQ(1u, f.Seek(20000, 0));  // past the window and the file
  EXPECT_EQ(10000u, f.GetPosition());
  EXPECT_EQ(10000u, f.GetSize());
}

TEST_F(BuffBinFileTest, WritesStayInTheWindowUntilFlushed) {
  tq7PBuffBinFile f;
  ASSERT_EQ(1u, f.Open(W(path).c_str(), 4, 1024, 0));
  f.SeekToEnd();
  uint64 tail = 0x1122334455667788ull;
  ASSERT_EQ(1u, f.WriteUInt64(tail));
  // GetSize() already counts the 8 bytes that are only in the window; GetDiskSize() does not until
  // the flush.
  EXPECT_EQ(10008u, f.GetSize());
  EXPECT_TRUE(f.IsDirty());
  EXPECT_EQ(10000u, ReadAll(path).size());
  EXPECT_EQ(10000u, f.GetDiskSize());
  ASSERT_EQ(1u, f.Flush());
  std::vector<uint8> disk = ReadAll(path);
  ASSERT_EQ(10008u, disk.size());
  EXPECT_EQ(0x88, disk[10000]);
  EXPECT_EQ(0x11, disk[10007]);
  EXPECT_FALSE(f.IsDirty());
}

TEST_F(BuffBinFileTest, DirectTransfersWriteTheWindowBackFirst) {
  tq7PBuffBinFile f;
  ASSERT_EQ(1u, f.Open(W(path).c_str(), 4, 1024, 0));
  f.Seek(2000, 0);
  ASSERT_EQ(1u, f.WriteUInt32(0xDEADBEEF));
  ASSERT_TRUE(f.IsDirty());
  std::vector<uint8> out(5000);
  f.Seek(0, 0);
  // 5000 bytes exceed the window and come straight from the file. Without the write-back first,
  // the old bytes at 2000 would be returned.
  ASSERT_EQ(5000u, f.Read(out.data(), 5000));
  EXPECT_FALSE(f.IsDirty());
  EXPECT_EQ(0xEF, out[2000]);
  EXPECT_EQ(0xDE, out[2003]);
  EXPECT_EQ(0xEF, ReadAll(path)[2000]);
  EXPECT_EQ(5000u, f.GetPosition());
  // A direct write over the window empties it: later reads see the new bytes.
  uint32 v;
  f.Seek(2000, 0);
  // Loads a window over 2000 on purpose, so that the direct write below has stale bytes to drop.
  ASSERT_EQ(1u, f.ReadUInt32(&v));
  std::vector<uint8> fill(3000, 0x5A);
  f.Seek(1000, 0);
  ASSERT_EQ(3000u, f.Write(fill.data(), 3000));
  f.Seek(2000, 0);
  ASSERT_EQ(1u, f.ReadUInt32(&v));
  EXPECT_EQ(0x5A5A5A5Au, v);
  // A long direct write past the end grows the file.
  std::vector<uint8> more(2000, 7);
  f.SeekToEnd();
  ASSERT_EQ(2000u, f.Write(more.data(), 2000));
  EXPECT_EQ(12000u, f.GetSize());
  // There is no flush before this check: a direct write reaches the file at once.
  EXPECT_EQ(12000u, ReadAll(path).size());
}

TEST_F(BuffBinFileTest, MixedTransfersMatchAPlainCopyOfTheFile) {
  // Small windows move at almost every far seek; large ones hold many
  // pieces of which a read loads only those it reaches, and a write first
  // loads the rest.
  struct Case {
    uint32 fileSize, window, writeOneIn, longOneIn;
  };
  for (Case c : {Case{10000, 1024, 3, 4}, Case{300000, 65536, 3, 4}, Case{300000, 256000, 40, 8},
                 Case{300000, 256000, 0, 3}}) {
    std::vector<uint8> model = Pattern(c.fileSize);
    WriteAll(path, model);
    // The seed depends only on the case, so a failure comes back at the same step on the next run.
    std::mt19937 rng(c.window + c.writeOneIn);
    {
      tq7PBuffBinFile f;
      ASSERT_EQ(1u, f.Open(W(path).c_str(), 4, c.window, 0));
      for (int i = 0; i < 3000; ++i) {
        // far jumps, and runs of reads that follow one another
        uint64 pos = rng() % 2 ? rng() % (model.size() + 1) : std::min<uint64>(f.GetPosition(), model.size());
        uint32 count = (rng() % c.longOneIn == 0) ? 1 + rng() % 9000 : 1 + rng() % 16;
        ASSERT_EQ(1u, f.Seek(int64(pos), 0));
        // A writeOneIn of 0 means a run of reads only; the test for it also keeps the modulo from
        // dividing by zero.
        if (c.writeOneIn && rng() % c.writeOneIn == 0) {
          std::vector<uint8> data(count);
          for (auto& b : data) b = uint8(rng());
          ASSERT_EQ(count, f.Write(data.data(), count));
          // The position is at most the current size, so a write can lengthen the file but does
          // not leave a gap.
          if (pos + count > model.size()) model.resize(pos + count);
          std::copy(data.begin(), data.end(), model.begin() + long(pos));
        } else if (count >= 4 && rng() % 2) {
          uint32 v = 0;
          // With fewer than 4 bytes left the typed read must fail, whereas the plain read below
          // returns what there is.
          const bool fits = pos + 4 <= model.size();
          ASSERT_EQ(fits ? 1u : 0u, f.ReadUInt32(&v)) << c.window << " " << i;
          if (fits) {
            ASSERT_EQ(uint32(model[pos] | model[pos + 1] << 8 | model[pos + 2] << 16 | uint32(model[pos + 3]) << 24),
                      v)
                << c.window << " " << i;
          }
        } else {
          std::vector<uint8> out(count);
          uint32 want = uint32(std::min<uint64>(count, model.size() - pos));
          ASSERT_EQ(want, f.Read(out.data(), count)) << c.window << " " << i;
          ASSERT_TRUE(std::equal(out.begin(), out.begin() + want, model.begin() + long(pos))) << c.window << " " << i;
        }
        ASSERT_EQ(model.size(), f.GetSize());
      }
    }
    EXPECT_EQ(model, ReadAll(path)) << c.window;  // the destructor wrote the window back
  }
}

TEST_F(BuffBinFileTest, TypedAndStringTransfersGoThroughTheWindow) {
  std::string out = rootA + "typed.bin";
  {
    tq7PBuffBinFile f;
    ASSERT_EQ(1u, f.Open(W(out).c_str(), 5, 0, 0));
    // Each round writes 2 + 8 + 1 = 11 bytes. As 1024 is no multiple of 11, some values straddle
    // the window's edge.
    for (int i = 0; i < 300; ++i) {
      ASSERT_EQ(1u, f.WriteInt16(int16(-i)));
      ASSERT_EQ(1u, f.WriteDouble(i * 0.5));
      ASSERT_EQ(1u, f.WriteChar('c'));
    }
    ASSERT_EQ(1u, f.WriteString(tq7PAString("narrow")));
    ASSERT_EQ(1u, f.WriteString(tq7PWString("wide")));
    // A plain character pointer is written without length or terminator, so the reader has to know
    // that it is 3 bytes.
    ASSERT_EQ(1u, f.WriteString("raw"));
    ASSERT_EQ(1u, f.WriteLong(-5));
    ASSERT_EQ(1u, f.Extend(600));
    // The strings take a 4-byte length plus their text: 4 + 6 = 10 for the narrow one and 4 + 4 *
    // 2 = 12 for the wide one. A long takes 4 bytes in the file. The total is 3929.
    EXPECT_EQ(300u * 11 + 10 + 12 + 3 + 4 + 600, f.GetSize());
  }
  std::vector<uint8> disk = ReadAll(out);
  ASSERT_EQ(300u * 11 + 10 + 12 + 3 + 4 + 600, disk.size());
  tq7PBuffBinFile f;
  ASSERT_EQ(1u, f.Open(W(out).c_str(), 2, 0, 0));
  for (int i = 0; i < 300; ++i) {
    int16 s = 0;
    double d = 0;
    char c = 0;
    ASSERT_EQ(1u, f.ReadInt16(&s));
    ASSERT_EQ(1u, f.ReadDouble(&d));
    ASSERT_EQ(1u, f.ReadChar(&c));
    EXPECT_EQ(-i, s);
    EXPECT_EQ(i * 0.5, d);
  }
  tq7PAString a;
  tq7PWString w;
  ASSERT_EQ(1u, f.ReadString(a));
  ASSERT_EQ(1u, f.ReadString(w));
  EXPECT_EQ("narrow", std::string(a.GetString()));
  EXPECT_EQ("wide", N(w));
  char raw[4] = {};
  ASSERT_EQ(3u, f.Read(raw, 3));
  EXPECT_EQ("raw", std::string(raw));
  long l;
  ASSERT_EQ(1u, f.ReadLong(&l));
  EXPECT_EQ(-5, l);
}

TEST_F(BuffBinFileTest, TheLoaderInterfaceIsTheStreamItself) {
  tq7PBuffBinFile f;
  ASSERT_EQ(1u, f.Open(W(path).c_str(), 4, 0, 0));
  IResStreamLoader* loader = &f;
  EXPECT_EQ(static_cast<tq7PStream*>(&f), loader->GetStream());
  ASSERT_EQ(1u, loader->SetPosition(100));
  EXPECT_EQ(100u, loader->GetPosition());
  uint8 b;
  ASSERT_EQ(1u, loader->ReadUInt8(&b));
  EXPECT_EQ(bytes[100], b);
  EXPECT_EQ(101u, f.GetPosition());
  uint16 two[2];
  // Read() returns the number of bytes, while the typed calls return 1 for success.
  ASSERT_EQ(4u, loader->Read(two, 4));
  EXPECT_EQ(0u, loader->Reserved1());
  EXPECT_EQ(0u, loader->Reserved2());
  EXPECT_EQ(0u, loader->Reserved3());
  loader->SeekToEnd();
  EXPECT_EQ(10000u, loader->GetPosition());
  ASSERT_EQ(1u, loader->WriteUInt32(1));
  EXPECT_EQ(10004u, f.GetSize());
  EXPECT_EQ(10000u, loader->GetDiskSize());
  loader->SeekToBegin();
  EXPECT_EQ(0u, f.GetPosition());
  tq7PWString text("x");
  ASSERT_EQ(1u, loader->WriteString(text));
  // A 4-byte length and one 2-byte character.
  EXPECT_EQ(6u, f.GetPosition());
}

TEST_F(BuffBinFileTest, ALostWriteBackIsReportedAtClose) {
  tq7PBuffBinFile f;
  // On Linux this device can be opened but fails writes for lack of space. The typed write still
  // succeeds, as it only reaches the window.
  ASSERT_EQ(1u, f.Open(u"/dev/full", 4, 0, 0));
  ASSERT_EQ(1u, f.WriteUInt32(7));
  EXPECT_EQ(0u, f.Flush());
  // Leaves changed bytes for Close() to write. The failure recorded by the flush is then cleared,
  // so that the value checked below comes from Close() alone.
  ASSERT_EQ(1u, f.WriteUInt32(8));
  tq7PSystem::Get()->SetLastFailure(0);
  f.Close();
  EXPECT_EQ(1, tq7PSystem::Get()->GetLastFailure());
  EXPECT_EQ(1, log->Count("unwritten bytes"));
  EXPECT_FALSE(f.IsOpen());
}

}  // namespace

namespace {

// Suspends the stream twice, once with changed bytes in the window, and uses it again without an
// explicit resume.
TEST_F(BuffBinFileTest, WindowPositionAndDirtyBytesSurviveASuspension) {
  tq7PBuffBinFile f;
  ASSERT_EQ(1u, f.Open(W(path).c_str(), 4, 0, 0));
  f.Seek(300, 0);
  ASSERT_EQ(1u, f.WriteUInt32(0x01020304));
  ASSERT_EQ(1u, f.Suspend());
  f.Seek(6000, 0);  // while suspended
  uint8 b = 0;
  // 6000 is outside the 1024-byte window around 300, so this byte cannot come from memory and the
  // stream has to reach its file again by itself.
  ASSERT_EQ(1u, f.ReadUInt8(&b));
  EXPECT_EQ(bytes[6000], b);
  EXPECT_EQ(6001u, f.GetPosition());
  ASSERT_EQ(1u, f.Suspend());
  ASSERT_EQ(1u, f.Flush());
  EXPECT_EQ(0x04, ReadAll(path)[300]);
}

}  // namespace
