// The shared encodings, run over a file stream and a memory stream alike.
#include <cstring>
#include <memory>

#include "Platform/Streams/FileStream.h"
#include "Platform/Streams/MemStream.h"
#include "streams_fixture.h"

using namespace streams_test;

namespace {

// Picks the stream a test runs on. Tests look at it again only where the two kinds differ:
// end-of-file reporting and the bytes left by Extend.
enum Kind { kFile, kMemory };

// Gives each test a new, empty stream behind the base class pointer, so one test body covers both
// kinds. Anything asserted without a look at GetParam() must hold for files and memory alike.
class EncodingTest : public StreamsTest, public ::testing::WithParamInterface<Kind> {
 protected:
  void SetUp() override {
    StreamsTest::SetUp();
    if (GetParam() == kFile) {
      auto* f = new tq7PBinFile();
      std::u16string p = W(rootA + "enc.bin");
      ASSERT_EQ(1u, f->Open(p.c_str(), 5, 0, 0));
      s.reset(f);
    } else {
      s.reset(new tq7PBinMem());
    }
  }
  void TearDown() override {
    // The stream ends before the base fixture does, so a file is closed while the test's
    // surroundings still stand.
    s.reset();
    StreamsTest::TearDown();
  }
  // The stream's bytes from the start; the position is kept.
  std::vector<uint8> Bytes() {
    // Taken first, because both the seek and the read below move the position.
    uint64 pos = s->GetPosition();
    std::vector<uint8> out(size_t(s->GetSize()));
    s->SeekToBegin();
    if (!out.empty()) {
      EXPECT_EQ(out.size(), s->Read(out.data(), uint32(out.size())));
    }
    s->Seek(int64(pos), 0);
    return out;
  }
  // Appends at the end but leaves the position at the start, so the next read sees the stream's
  // first byte. To replace the content, a test has to call SetSize(0) beforehand.
  void Put(const std::vector<uint8>& bytes) {
    s->SeekToEnd();
    ASSERT_EQ(bytes.size(), s->Write(bytes.data(), uint32(bytes.size())));
    s->SeekToBegin();
  }
  std::unique_ptr<tq7PStream> s;
};

// Writes one value of each type and compares the raw bytes, then reads them back in the same
// order. The sizes add up to 47 bytes: 3 for the single-byte values, 4 for the 16-bit, 8 for the
// 32-bit, 16 for the 64-bit, 4 for the float, 8 for the double and 4 for the long.
TEST_P(EncodingTest, TypedValuesAreLittleEndianWithoutPadding) {
  ASSERT_EQ(1u, s->WriteChar('A'));
  ASSERT_EQ(1u, s->WriteInt8(-2));
  ASSERT_EQ(1u, s->WriteUInt8(0xF1));
  ASSERT_EQ(1u, s->WriteInt16(-2));
  ASSERT_EQ(1u, s->WriteUInt16(0x1234));
  ASSERT_EQ(1u, s->WriteInt32(-3));
  ASSERT_EQ(1u, s->WriteUInt32(0x89ABCDEF));
  ASSERT_EQ(1u, s->WriteInt64(int64(-4)));
  ASSERT_EQ(1u, s->WriteUInt64(uint64(0x0102030405060708ull)));
  ASSERT_EQ(1u, s->WriteFloat(1.0f));
  ASSERT_EQ(1u, s->WriteDouble(-2.0));
  // A long takes four bytes in the stream whatever its size in memory: -5 becomes FB FF FF FF, and
  // ReadLong has to restore the sign.
  ASSERT_EQ(1u, s->WriteLong(-5L));
  std::vector<uint8> expected = {
      'A', 0xFE, 0xF1, 0xFE, 0xFF, 0x34, 0x12, 0xFD, 0xFF, 0xFF, 0xFF, 0xEF, 0xCD, 0xAB, 0x89,
      0xFC, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01,
      0x00, 0x00, 0x80, 0x3F, 0, 0, 0, 0, 0, 0, 0x00, 0xC0, 0xFB, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(expected, Bytes());
  // Still the end of the data, since Bytes() puts the position back after its own read.
  EXPECT_EQ(expected.size(), s->GetPosition());

  ASSERT_EQ(1u, s->SeekToBegin());
  char c; int8 i8; uint8 u8; int16 i16; uint16 u16; int32 i32; uint32 u32; int64 i64; uint64 u64;
  float f; double d; long l;
  EXPECT_EQ(1u, s->ReadChar(&c)); EXPECT_EQ('A', c);
  EXPECT_EQ(1u, s->ReadInt8(&i8)); EXPECT_EQ(-2, i8);
  EXPECT_EQ(1u, s->ReadUInt8(&u8)); EXPECT_EQ(0xF1, u8);
  EXPECT_EQ(1u, s->ReadInt16(&i16)); EXPECT_EQ(-2, i16);
  EXPECT_EQ(1u, s->ReadUInt16(&u16)); EXPECT_EQ(0x1234, u16);
  EXPECT_EQ(1u, s->ReadInt32(&i32)); EXPECT_EQ(-3, i32);
  EXPECT_EQ(1u, s->ReadUInt32(&u32)); EXPECT_EQ(0x89ABCDEFu, u32);
  EXPECT_EQ(1u, s->ReadInt64(&i64)); EXPECT_EQ(-4, i64);
  EXPECT_EQ(1u, s->ReadUInt64(&u64)); EXPECT_EQ(0x0102030405060708ull, u64);
  EXPECT_EQ(1u, s->ReadFloat(&f)); EXPECT_EQ(1.0f, f);
  EXPECT_EQ(1u, s->ReadDouble(&d)); EXPECT_EQ(-2.0, d);
  EXPECT_EQ(1u, s->ReadLong(&l)); EXPECT_EQ(-5L, l);
  EXPECT_EQ(s->GetSize(), s->GetPosition());
  // A file reports its end only after a read ran into it.
  if (GetParam() == kFile) {
    EXPECT_FALSE(s->IsEof());
    EXPECT_EQ(0u, s->ReadChar(&c));
  }
  EXPECT_TRUE(s->IsEof());
}

TEST_P(EncodingTest, ReadWithTooFewBytesFails) {
  Put({1, 2, 3});
  uint32 v = 7;
  EXPECT_EQ(0u, s->ReadUInt32(&v));
  // Rewinds by hand: the test does not fix where a failed typed read leaves the position, nor what
  // it leaves in v.
  s->SeekToBegin();
  uint16 h;
  EXPECT_EQ(1u, s->ReadUInt16(&h));
  EXPECT_EQ(0x0201, h);
}

// The prefix is four little-endian bytes that count units without a terminator. The accented
// narrow text counts 6 because its é takes two bytes, while the wide one counts 2 although 4 bytes
// follow.
TEST_P(EncodingTest, StringsRoundTripWithLengthPrefix) {
  tq7PAString narrow("h\xC3\xA9llo");
  tq7PAString empty("");
  tq7PWString wide(u"w\u00e9");
  ASSERT_EQ(1u, s->WriteString(narrow));
  ASSERT_EQ(1u, s->WriteString(empty));
  ASSERT_EQ(1u, s->WriteString(wide));
  EXPECT_EQ((std::vector<uint8>{6, 0, 0, 0, 'h', 0xC3, 0xA9, 'l', 'l', 'o', 0, 0, 0, 0, 2, 0, 0, 0, 'w', 0,
                                0xE9, 0}),
            Bytes());
  s->SeekToBegin();
  // Filled beforehand to show that a read replaces the old text, even when the stored string is
  // empty.
  tq7PAString a("junk"), b("junk");
  tq7PWString w(u"junk");
  EXPECT_EQ(1u, s->ReadString(a));
  EXPECT_EQ(1u, s->ReadString(b));
  EXPECT_EQ(1u, s->ReadString(w));
  EXPECT_STREQ(narrow.GetString(), a.GetString());
  EXPECT_EQ(0u, b.GetLength());
  EXPECT_EQ(std::u16string(u"w\u00e9"), std::u16string(w.GetString()));
  // Into caller buffers, terminator added.
  s->SeekToBegin();
  char buf[16];
  // No zero is left in the buffer, so the terminator found below must come from ReadString.
  memset(buf, 'x', sizeof buf);
  EXPECT_EQ(1u, s->ReadString(buf, sizeof buf));
  EXPECT_STREQ(narrow.GetString(), buf);
  EXPECT_EQ(1u, s->ReadString(buf, sizeof buf));
  EXPECT_STREQ("", buf);
  // An exact fit: two units and the terminator. The size passed for a wide buffer counts units,
  // not bytes.
  wchar wbuf[3];
  EXPECT_EQ(1u, s->ReadString(wbuf, 3));
  EXPECT_EQ(std::u16string(u"w\u00e9"), std::u16string(wbuf));
}

TEST_P(EncodingTest, PlainStringWritesCarryNoPrefix) {
  ASSERT_EQ(1u, s->WriteString("ab"));
  ASSERT_EQ(1u, s->WriteString(u"c"));
  ASSERT_EQ(1u, s->WriteString(static_cast<const char*>("")));
  // The last 0 is the high byte of the wide 'c', not a terminator; the empty string adds nothing.
  EXPECT_EQ((std::vector<uint8>{'a', 'b', 'c', 0}), Bytes());
}

TEST_P(EncodingTest, StringReadsRefuseLengthsThatCannotBeThere) {
  // A prefix of 10 with 3 bytes after it; one of 4 GiB; one beyond a buffer.
  Put({10, 0, 0, 0, 'a', 'b', 'c'});
  tq7PAString a;
  EXPECT_EQ(0u, s->ReadString(a));
  EXPECT_EQ(0u, s->GetPosition());
  tq7PWString w;
  // Starts at the same prefix, as the refused read went back to 0. Ten wide units would need 20
  // bytes, and only 3 are there.
  EXPECT_EQ(0u, s->ReadString(w));

  // Put appends, so the old bytes have to go before the next case.
  s->SetSize(0);
  s->SeekToBegin();
  Put({0xFF, 0xFF, 0xFF, 0xFF, 'x'});
  // This length is the largest 32-bit value: adding one for a terminator in 32 bits would wrap to
  // 0 and make a tiny buffer look sufficient.
  EXPECT_EQ(0u, s->ReadString(a));
  EXPECT_EQ(0u, s->GetPosition());

  s->SetSize(0);
  s->SeekToBegin();
  Put({5, 0, 0, 0, 'h', 'e', 'l', 'l', 'o'});
  // "hello" needs 6 places with its terminator. The refusal rewinds to the prefix, which lets the
  // second read succeed without a seek.
  char small[5];
  EXPECT_EQ(0u, s->ReadString(small, sizeof small));
  EXPECT_EQ(0u, s->GetPosition());
  char fits[6];
  EXPECT_EQ(1u, s->ReadString(fits, sizeof fits));
  EXPECT_STREQ("hello", fits);
}

// The \r\n\r\n between the letters never yields an empty line. The final "b" has no line end but
// still counts as a line; only the call after it returns 0.
TEST_P(EncodingTest, ReadLineSkipsLineEndsAndBlankLines) {
  Put({'a', '\r', '\n', '\r', '\n', 'b'});
  tq7PAString line;
  EXPECT_EQ(1u, s->ReadLine(line));
  EXPECT_STREQ("a", line.GetString());
  EXPECT_EQ(1u, s->ReadLine(line));
  EXPECT_STREQ("b", line.GetString());
  EXPECT_EQ(0u, s->ReadLine(line));
}

TEST_P(EncodingTest, WideReadLineWorksOnCodeUnits) {
  // The second unit is 0x010A, whose low byte equals '\n'. A search by bytes would cut the line
  // there; the real line end is the pair 0A 00.
  Put({'x', 0, 0x0A, 0x01, '\n', 0, 'y', 0});
  tq7PWString line;
  EXPECT_EQ(1u, s->ReadLine(line));
  EXPECT_EQ(std::u16string(u"x\u010A"), std::u16string(line.GetString()));
  EXPECT_EQ(1u, s->ReadLine(line));
  EXPECT_EQ(std::u16string(u"y"), std::u16string(line.GetString()));
  EXPECT_EQ(0u, s->ReadLine(line));
}

// Unlike ReadLine, this needs the line end to be present. Without it the position returns to the
// line's start, so a reader can try again once the rest has been written.
TEST_P(EncodingTest, ReadCompleteLineGivesBackAnUnterminatedLine) {
  Put({'a', 'b', 'c'});
  tq7PAString line;
  EXPECT_EQ(0u, s->ReadCompleteLine(line));
  EXPECT_EQ(0u, s->GetPosition());
  s->SeekToEnd();
  ASSERT_EQ(1u, s->WriteChar('\n'));
  s->SeekToBegin();
  EXPECT_EQ(1u, s->ReadCompleteLine(line));
  EXPECT_STREQ("abc", line.GetString());
}

// The result counts the units taken, and they are added to the text already held, hence "pre-x"
// and then "pre-xy". Reaching the end of the stream still returns the units but sets found to
// false. The flag pointer may be null.
TEST_P(EncodingTest, ReadUntilLeavesTheDelimiterUnread) {
  Put({'x', ',', 'y'});
  tq7PAString text("pre-");
  bool found = false;
  EXPECT_EQ(1u, s->ReadUntil(text, ",", &found));
  EXPECT_TRUE(found);
  EXPECT_STREQ("pre-x", text.GetString());
  EXPECT_EQ(1u, s->GetPosition());
  s->Skip(1);
  EXPECT_EQ(1u, s->ReadUntil(text, ",", &found));
  EXPECT_FALSE(found);
  EXPECT_STREQ("pre-xy", text.GetString());
  EXPECT_EQ(0u, s->ReadUntil(text, ",", nullptr));
}

TEST_P(EncodingTest, NulEndsTokensAndSkipsWork) {
  Put({' ', ' ', 'a', 'b', 0, 'c', ';', 'd'});
  EXPECT_EQ(2u, s->SkipChars(" "));
  EXPECT_EQ(2u, s->GetPosition());
  tq7PAString t;
  bool found = false;
  // Stops at the NUL at offset 4 and reports it as found, though only ";" was asked for.
  EXPECT_EQ(2u, s->ReadUntil(t, ";", &found));
  EXPECT_TRUE(found);
  EXPECT_EQ(4u, s->GetPosition());
  s->Skip(1);
  EXPECT_EQ(1u, s->SkipUntil(";"));
  EXPECT_EQ(6u, s->GetPosition());
  // From the ";" at offset 6 this passes "d" too and reaches the end at 8, where nothing is left
  // to skip.
  s->Skip(2);
  EXPECT_EQ(0u, s->SkipUntil(";"));
}

TEST_P(EncodingTest, ArraysWithTheOtherByteOrderAreSwapped) {
  uint8 data[4] = {0x01, 0x02, 0x03, 0x04};
  // The arguments are a byte count, the element size and the swap flag. The swap happens in the
  // caller's own array, which therefore holds the swapped bytes afterwards.
  EXPECT_EQ(4u, s->WriteArray(data, 4, 2, 1));
  EXPECT_EQ((std::vector<uint8>{0x02, 0x01, 0x04, 0x03}), std::vector<uint8>(data, data + 4));
  EXPECT_EQ((std::vector<uint8>{0x02, 0x01, 0x04, 0x03}), Bytes());
  EXPECT_EQ(4u, s->WriteArray(data, 4, 2, 0));
  s->SeekToBegin();
  uint8 back[8];
  // Now swaps in groups of four: 02 01 04 03, stored twice, comes back as 03 04 01 02 twice.
  EXPECT_EQ(8u, s->ReadArray(back, 8, 4, 1));
  EXPECT_EQ((std::vector<uint8>{0x03, 0x04, 0x01, 0x02, 0x03, 0x04, 0x01, 0x02}),
            std::vector<uint8>(back, back + 8));
}

TEST_P(EncodingTest, ExtendGrowsAtTheEnd) {
  Put({1, 2, 3});
  EXPECT_EQ(1u, s->Extend(0));
  EXPECT_EQ(3u, s->GetPosition());
  EXPECT_EQ(3u, s->GetSize());
  s->SeekToBegin();
  // Grows from the end and not from the current position: 3 + 2 gives 5, even though the stream
  // stood at 0.
  EXPECT_EQ(1u, s->Extend(2));
  EXPECT_EQ(5u, s->GetPosition());
  std::vector<uint8> bytes = Bytes();
  ASSERT_EQ(5u, bytes.size());
  // The last byte is zero for both kinds; the one before it is checked for files only.
  EXPECT_EQ(0, bytes[4]);
  // A file is extended with zeros; a memory stream leaves the gap as it was.
  if (GetParam() == kFile) {
    EXPECT_EQ((std::vector<uint8>{1, 2, 3, 0, 0}), bytes);
  }
}

TEST_P(EncodingTest, CopyToMemoryWithCountZeroTakesTheRest) {
  Put({1, 2, 3, 4, 5});
  tq7PBinMem dst;
  // The numbers are source offset, target offset and count. With count 0, 5 - 2 = 3 bytes are
  // copied.
  EXPECT_EQ(1u, s->CopyTo(dst, 2, 0, 0));
  EXPECT_EQ(3u, dst.GetSize());
  EXPECT_EQ(0, memcmp(dst.GetData(), "\x03\x04\x05", 3));
  tq7PBinMem back;
  EXPECT_EQ(1u, back.CopyFrom(*s, 0, 1, 2));
  EXPECT_EQ(3u, back.GetSize());
  // Byte 0 lies before the target offset and was not written by the copy, so it is left out of the
  // comparison.
  EXPECT_EQ(0, memcmp(back.GetData() + 1, "\x01\x02", 2));
}

INSTANTIATE_TEST_SUITE_P(Streams, EncodingTest, ::testing::Values(kFile, kMemory),
                         [](const ::testing::TestParamInfo<Kind>& i) {
                           return std::string(i.param == kFile ? "File" : "Memory");
                         });

}  // namespace

namespace {

class TempBufferTest : public StreamsTest {};

// Scratch memory is handed out as two halves or as one whole, and a request that finds no room
// there goes to the heap. Each block's end returns its buffers, which the next block depends on.
TEST_F(TempBufferTest, HalvesThenWholeScratchThenTheHeap) {
  const uint32 half = tq7Platform::GetScratchBufferSize(1);
  const uint32 whole = tq7Platform::GetScratchBufferSize(0);
  ASSERT_GT(half, 0u);
  {
    tq7PTempBuffer a(half), b(100);
    EXPECT_TRUE(a.IsScratch());
    EXPECT_TRUE(b.IsScratch());
    EXPECT_NE(a.Get(), b.Get());
    uint32 before = Usage();
    tq7PTempBuffer c(100);  // both halves in use
    EXPECT_FALSE(c.IsScratch());
    EXPECT_NE(nullptr, c.Get());
    EXPECT_EQ(100u, c.GetSize());
    EXPECT_GT(Usage(), before);
  }
  {
    // One byte too many for a half, so it claims the whole scratch buffer and even ten bytes must
    // then come from the heap.
    tq7PTempBuffer w(half + 1);
    EXPECT_TRUE(w.IsScratch());
    EXPECT_EQ(half + 1, w.GetSize());
    tq7PTempBuffer h(10);  // the whole buffer is taken
    EXPECT_FALSE(h.IsScratch());
  }
  uint32 before = Usage();
  {
    tq7PTempBuffer big(whole + 1);
    EXPECT_FALSE(big.IsScratch());
    EXPECT_EQ(whole + 1, big.GetSize());
  }
  EXPECT_EQ(before, Usage());
  tq7PTempBuffer again(half);  // everything was given back
  EXPECT_TRUE(again.IsScratch());
}

}  // namespace
