/*
 * Checks the compact integer codings, the varints, the small text and checksum helpers and the
 * bit-level buffered stream against bytes worked out by hand. A table row goes through a writer
 * into a memory stream, is compared byte for byte, then rewound and read back through the plain
 * functions, the buffered stream or both. Values just inside and just outside a range stand side
 * by side, because that is where the encoded length changes. The bit tests repeat one scenario
 * with several buffer sizes, including no buffer, since buffering must not change the result.
 */
#include "Platform/Files/BufferedStream.h"
#include "Platform/Files/CompactInt.h"
#include "Platform/Streams/MemStream.h"
#include "files_fixture.h"
#include "support/counting_mem_stream.h"

using namespace files_test;

namespace {

class CodingsTest : public FilesTest {
 protected:
  // Copies the whole stream wherever its position is, so it can be called straight after writing,
  // before any rewind.
  static std::vector<uint8> Bytes(tq7PBinMem& m) {
    return std::vector<uint8>(m.GetData(), m.GetData() + m.GetSize());
  }
};

// Shared by the three tag tables. No accepted value encodes to zero bytes, which is why an empty
// list is free to mean a refusal.
struct TagCase {
  int64 value;
  bool isSigned;
  std::vector<uint8> bytes;  // empty: refused
};

// The low two bits of the first byte count the further bytes, and the value sits above them, low
// byte first. Unsigned 64 becomes 64 << 2 | 1 = 0x0101, so two bytes; signed -33 becomes 0xFF7C |
// 1, stored as 7D FF. Four bytes leave 30 bits for the value, hence the refusals from 1 << 30
// unsigned and 1 << 29 signed.
TEST_F(CodingsTest, TwoBitTagFormAtTheRangeEdges) {
  const TagCase cases[] = {
      {0, false, {0x00}},
      {63, false, {0xFC}},
      {64, false, {0x01, 0x01}},
      {16383, false, {0xFD, 0xFF}},
      {16384, false, {0x02, 0x00, 0x01}},
      {(1 << 22) - 1, false, {0xFE, 0xFF, 0xFF}},
      {1 << 22, false, {0x03, 0x00, 0x00, 0x01}},
      {(1 << 30) - 1, false, {0xFF, 0xFF, 0xFF, 0xFF}},
      {1 << 30, false, {}},
      {-1, true, {0xFC}},
      {-32, true, {0x80}},
      {31, true, {0x7C}},
      {32, true, {0x81, 0x00}},
      {-33, true, {0x7D, 0xFF}},
      {-8192, true, {0x01, 0x80}},
      {8192, true, {0x02, 0x80, 0x00}},
      {-(1 << 29), true, {0x03, 0x00, 0x00, 0x80}},
      {(1 << 29) - 1, true, {0xFF, 0xFF, 0xFF, 0x7F}},
      {1 << 29, true, {}},
      {-(1 << 29) - 1, true, {}},
  };
  for (const TagCase& c : cases) {
    int32 v = int32(c.value);
    tq7PBinMem m;
    EXPECT_EQ(!c.bytes.empty(), TQ7WriteCompactInt(m, v, c.isSigned)) << c.value;
    // For a refused value this also shows that nothing reached the stream before the refusal.
    EXPECT_EQ(c.bytes, Bytes(m)) << c.value;
    uint8 out[4] = {};
    // The in-memory encoders return the encoded length, or -1 where the stream writer returns
    // false.
    int n = c.isSigned ? EncodeCompactInt(out, &v) : EncodeCompactUInt(out, reinterpret_cast<uint32*>(&v));
    EXPECT_EQ(c.bytes.empty() ? -1 : int(c.bytes.size()), n) << c.value;
    if (c.bytes.empty()) continue;
    EXPECT_EQ(c.bytes, std::vector<uint8>(out, out + n));
    m.SeekToBegin();
    uint32 back = 0;
    ASSERT_TRUE(TQ7ReadCompactInt(m, &back, c.isSigned));
    EXPECT_EQ(uint32(v), back) << c.value;
    // The read must use up the whole value and no more, or the next value in a longer stream would
    // be misread. The skip below has to stop at the same place.
    EXPECT_EQ(m.GetSize(), m.GetPosition());
    m.SeekToBegin();
    ASSERT_TRUE(TQ7SkipCompactInt(m));
    EXPECT_EQ(m.GetSize(), m.GetPosition());
    // The bit stream writes and reads the same bytes.
    tq7PBinMem b;
    {
      tq7PBufferedStream bs(&b, nullptr, 0);
      bs.StartWriting();
      ASSERT_TRUE(bs.WriteCompactInt(v, c.isSigned));
    }
    EXPECT_EQ(c.bytes, Bytes(b));
    b.SeekToBegin();
    tq7PBufferedStream rs(&b, nullptr, 0);
    back = 0;
    ASSERT_TRUE(rs.ReadCompactUInt32(&back, c.isSigned));
    EXPECT_EQ(uint32(v), back);
  }
  // -1 written signed reads back unsigned as 63.
  tq7PBinMem m;
  // Stored as FC: six one bits above a zero tag. Nothing in the bytes records the sign, so reader
  // and writer must agree on the flag.
  TQ7WriteCompactInt(m, -1, true);
  m.SeekToBegin();
  uint32 u = 0;
  ASSERT_TRUE(TQ7ReadCompactInt(m, &u, false));
  EXPECT_EQ(63u, u);
}

// The 16-bit form has one tag bit: 128 << 1 | 1 = 0x0101, and 15 value bits are its limit. The
// other form has three tag bits, where 0 to 3 count further bytes and 4 is an escape before the
// full 32-bit value. It therefore refuses no number: 1 << 29 becomes 04 and then 00 00 00 20.
TEST_F(CodingsTest, SixteenBitAndThreeBitTagForms) {
  const TagCase c16[] = {
      {127, false, {0xFE}}, {128, false, {0x01, 0x01}}, {32767, false, {0xFF, 0xFF}}, {32768, false, {}},
      {-64, true, {0x80}},  {63, true, {0x7E}},         {64, true, {0x81, 0x00}},    {-16384, true, {0x01, 0x80}},
      {16384, true, {}},
  };
  for (const TagCase& c : c16) {
    tq7PBinMem m;
    {
      tq7PBufferedStream bs(&m, nullptr, 0);
      bs.StartWriting();
      EXPECT_EQ(!c.bytes.empty(), bs.WriteCompactUInt16(int32(c.value), c.isSigned)) << c.value;
    }
    EXPECT_EQ(c.bytes, Bytes(m)) << c.value;
    if (c.bytes.empty()) continue;
    m.SeekToBegin();
    uint16 v = 0;
    ASSERT_TRUE(TQ7ReadCompactInt16(m, &v, c.isSigned));
    // Sign extension is covered by the cast: -64 has to come back as 0xFFC0.
    EXPECT_EQ(uint16(c.value), v);
    m.SeekToBegin();
    tq7PBufferedStream rs(&m, nullptr, 0);
    ASSERT_TRUE(rs.ReadCompactUInt16(&v, c.isSigned));
    EXPECT_EQ(uint16(c.value), v);
  }
  const TagCase c3[] = {
      {31, false, {0xF8}},
      {32, false, {0x01, 0x01}},
      {(1 << 29) - 1, false, {0xFB, 0xFF, 0xFF, 0xFF}},
      {1 << 29, false, {0x04, 0x00, 0x00, 0x00, 0x20}},
      {-16, true, {0x80}},
      {15, true, {0x78}},
      {-4096, true, {0x01, 0x80}},
      {-(1 << 28), true, {0x03, 0x00, 0x00, 0x80}},
      {-(1 << 28) - 1, true, {0x04, 0xFF, 0xFF, 0xFF, 0xEF}},
  };
  for (const TagCase& c : c3) {
    tq7PBinMem m;
    ASSERT_TRUE(TQ7WriteCompactInt3(m, int32(c.value), c.isSigned));
    EXPECT_EQ(c.bytes, Bytes(m)) << c.value;
    m.SeekToBegin();
    uint32 v = 0;
    ASSERT_TRUE(TQ7ReadCompactInt3(m, &v, c.isSigned));
    EXPECT_EQ(uint32(int32(c.value)), v) << c.value;
  }
  // The low three bits are 5, 6 and 7, tags without a meaning in this form. Seven bytes follow, so
  // the failure comes from the tag and not from a short stream.
  for (uint8 damaged : {0x05, 0x0E, 0xFF}) {
    uint8 data[8] = {damaged, 1, 2, 3, 4, 5, 6, 7};
    tq7PBinMem m(data, sizeof data);
    uint32 v;
    EXPECT_FALSE(TQ7ReadCompactInt3(m, &v, false)) << int(damaged);
  }
}

TEST_F(CodingsTest, ReadsFailWhenTheStreamEndsInsideAValue) {
  struct Case {
    std::vector<uint8> bytes;
  };
  uint8 two[] = {0x01};          // announces 1 more byte
  uint8 four[] = {0x03, 0, 0};   // announces 3
  uint8 esc[] = {0x04, 0, 0};    // escape without its 4 bytes
  uint8 sixteen[] = {0x01};
  uint32 v;
  uint16 v16;
  // In m2 two of the three announced bytes are there, in m3 two of the four after the escape.
  tq7PBinMem m1(two, sizeof two), m2(four, sizeof four), m3(esc, sizeof esc), m4(sixteen, sizeof sixteen);
  EXPECT_FALSE(TQ7ReadCompactInt(m1, &v, false));
  EXPECT_FALSE(TQ7ReadCompactInt(m2, &v, false));
  EXPECT_FALSE(TQ7ReadCompactInt3(m3, &v, false));
  EXPECT_FALSE(TQ7ReadCompactInt16(m4, &v16, false));
  tq7PBinMem empty;
  EXPECT_FALSE(TQ7ReadCompactInt(empty, &v, false));
  EXPECT_FALSE(TQ7SkipCompactInt(empty));
}

TEST_F(CodingsTest, VarintsAreBoundedByTheBufferAndFiveBytes) {
  // Seven bits per byte, low group first, with the high bit set while more follow: 0x2C + (2 << 7)
  // = 300. The result is the number of bytes used, and 0 means failure.
  uint8 v300[] = {0xAC, 0x02};
  uint32 v = 0;
  EXPECT_EQ(2, DecodeVarUInt32(v300, v300 + 2, &v));
  EXPECT_EQ(300u, v);
  tq7PBinMem m(v300, 2);
  ASSERT_TRUE(TQ7ReadVarUInt32(m, &v));
  EXPECT_EQ(300u, v);
  // Four bytes carry 28 bits, so the fifth has only four left to give: 0x0F.
  uint8 max[] = {0xFF, 0xFF, 0xFF, 0xFF, 0x0F};
  EXPECT_EQ(5, DecodeVarUInt32(max, max + 5, &v));
  EXPECT_EQ(0xFFFFFFFFu, v);
  // Cut short by the end of the bytes, or longer than any 32-bit number.
  EXPECT_EQ(0, DecodeVarUInt32(v300, v300 + 1, &v));
  uint8 endless[] = {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x01};
  EXPECT_EQ(0, DecodeVarUInt32(endless, endless + sizeof endless, &v));
  tq7PBinMem e(endless, sizeof endless);
  EXPECT_FALSE(TQ7ReadVarUInt32(e, &v));
  tq7PBinMem cut(v300, 1);
  EXPECT_FALSE(TQ7ReadVarUInt32(cut, &v));
}

TEST_F(CodingsTest, TextAndChecksumHelpers) {
  struct Case {
    const char* text;
    uint32 digits, hex;
  };
  // ParseDigits skips what is not a digit, while ParseHex counts any such character as a zero
  // digit: "a1.2" gives 12 and 0xA102, "1G" gives 1 and 0x10.
  const Case cases[] = {
      {"", 0, 0}, {"a1.2", 12, 0xA102}, {"ASBT2", 2, 0xA0B02}, {"1.2.3", 123, 0x10203},
      {"ff", 0, 255}, {"1G", 1, 16}, {"FfAa", 0, 0xFFAA}, {"xyz", 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.digits, ParseDigits(c.text)) << c.text;
    EXPECT_EQ(c.hex, ParseHex(c.text)) << c.text;
  }
  EXPECT_EQ(0u, ParseDigits(nullptr));
  uint32 words[] = {0x11111111, 0x22222222, 0x0F0F0F0F};
  EXPECT_EQ(0x3C3C3C3Cu, XorWords(words, 3));
  EXPECT_EQ(0u, XorWords(words, 0));
}

TEST_F(CodingsTest, BitFieldsTakeLowBitsFirstAndBytesStartAtTheNextByte) {
  uint8 data[] = {0x05, 0xAB, 0xCD};
  for (uint32 bufferSize : {0u, 1u, 2u, 64u}) {
    std::vector<uint8> buffer(bufferSize + 1);
    tq7PBinMem m(data, sizeof data);
    tq7PBufferedStream bs(&m, bufferSize ? buffer.data() : nullptr, bufferSize);
    uint8 out[2] = {0xFF, 0xFF};
    ASSERT_TRUE(bs.ReadBits(out, 3));
    EXPECT_EQ(5, out[0]);
    uint8 b = 0;
    // Five bits of the first byte are still unread here; a byte read drops them and starts at
    // 0xAB.
    ASSERT_TRUE(bs.ReadBytes(&b, 1));
    EXPECT_EQ(0xAB, b) << bufferSize;
    ASSERT_TRUE(bs.ReadBits(out, 8));
    EXPECT_EQ(0xCD, out[0]);
    EXPECT_FALSE(bs.ReadBits(out, 1));  // the end
    uint8 again[] = {0xCD, 0x0F};
    tq7PBinMem m2(again, 2);
    tq7PBufferedStream b2(&m2, bufferSize ? buffer.data() : nullptr, bufferSize);
    ASSERT_TRUE(b2.ReadBits(out, 12));
    EXPECT_EQ(0xCD, out[0]);
    EXPECT_EQ(0x0F, out[1]);
    EXPECT_FALSE(b2.WriteBits(out, 3));  // wrong direction
  }
}

TEST_F(CodingsTest, WrittenBitsAreFlushedAsWholeBytesAndPositionsCountTheBuffer) {
  for (uint32 bufferSize : {0u, 3u, 256u}) {
    std::vector<uint8> buffer(bufferSize + 1);
    tq7PBinMem m;
    tq7PBufferedStream bs(&m, bufferSize ? buffer.data() : nullptr, bufferSize);
    bs.StartWriting();
    uint8 three = 0x05;
    ASSERT_TRUE(bs.WriteBits(&three, 3));
    EXPECT_EQ(0u, bs.GetPosition());  // pending bits are not counted
    ASSERT_TRUE(bs.Flush());
    EXPECT_EQ((std::vector<uint8>{0x05}), Bytes(m));
    uint8 bits[] = {0xFF, 0x01};
    ASSERT_TRUE(bs.WriteBits(bits, 9));
    // The nine bits filled FF and left a single 1 pending. This adds a second 1 above it, so the
    // partial byte is 0x03.
    ASSERT_TRUE(bs.WriteBits(&three, 1));
    ASSERT_TRUE(bs.WriteCompactInt(64, false));  // emits the partial byte first
    // 05, FF, 03, 01 and 01 count as five whether or not they have left the buffer.
    EXPECT_EQ(5u, bs.GetPosition()) << bufferSize;
    EXPECT_FALSE(bs.WriteCompactInt(1 << 30, false));
    uint8 rb;
    EXPECT_FALSE(bs.ReadBytes(&rb, 1));
    ASSERT_TRUE(bs.Flush());
    EXPECT_EQ((std::vector<uint8>{0x05, 0xFF, 0x03, 0x01, 0x01}), Bytes(m)) << bufferSize;

    m.SeekToBegin();
    bs.Rebind(&m, bufferSize ? buffer.data() : nullptr, bufferSize);
    bs.StartReading();
    ASSERT_TRUE(bs.SkipBytes(2));
    EXPECT_EQ(2u, bs.GetPosition()) << bufferSize;
    uint8 two[2];
    ASSERT_TRUE(bs.ReadBytes(two, 2));
    EXPECT_EQ(0x03, two[0]);
    EXPECT_EQ(4u, bs.GetPosition());
    // Only one byte is left, and a partial read counts as a failure.
    EXPECT_FALSE(bs.ReadBytes(two, 2));
  }
}

// Counts the stream calls behind a buffered reader.
using CountingMem = wayline_test::CountingMemStream;

TEST_F(CodingsTest, ABufferedReaderCallsTheStreamOncePerBuffer) {
  std::vector<uint8> data = Pattern(1000);
  CountingMem m(data.data(), uint32(data.size()));
  uint8 buffer[100];
  tq7PBufferedStream bs(&m, buffer, sizeof buffer);
  uint8 b;
  // A thousand one-byte requests over a 100-byte buffer must cost ten fills.
  for (int i = 0; i < 1000; ++i) ASSERT_TRUE(bs.ReadBits(&b, 8));
  EXPECT_EQ(10, m.reads);
}

}  // namespace
