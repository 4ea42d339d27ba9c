// The byte form of the public preference records: bytes and 32-bit values
// read and written at the buffers' ends, the output buffer resized.
#include <gtest/gtest.h>

#include <vector>

#include "Engine/JSR293/RecordStream.h"
#include "Platform/TQ7MemMgr.h"
#include "support/heap_calls.h"

namespace {

// Stands in for the heap's realloc and returns null whatever the size, so a resize that reaches it
// fails.
void* NoRealloc(void*, size_t) { return nullptr; }

TEST(RecordStreamTest, ReadsStopAtTheEndAndKeepTheirPosition) {
  // Seven bytes hold one 32-bit value and three spare bytes, one too few for a second value.
  const uint8 bytes[] = {0x01, 0x02, 0x03, 0x04, 0xAA, 0xBB, 0xCC};
  TRecordInput in;
  in.position = bytes;
  in.end = bytes + sizeof bytes;
  TRecordStream s;
  s.input = &in;
  uint32 v = 0;
  ASSERT_TRUE(ReadRecordUInt32(s, v));
  EXPECT_EQ(0x04030201u, v) << "least significant byte first";
  // A known value, so the check after the failed read shows that the output argument was left
  // alone.
  v = 7;
  EXPECT_FALSE(ReadRecordUInt32(s, v)) << "3 bytes left";
  EXPECT_EQ(7u, v);
  EXPECT_EQ(bytes + 4, in.position);
  uint8 b = 0;
  // The refused 32-bit read consumed nothing, so the three spare bytes still come out one at a
  // time.
  for (uint8 expected : {0xAA, 0xBB, 0xCC}) {
    ASSERT_TRUE(ReadRecordByte(s, b));
    EXPECT_EQ(expected, b);
  }
  EXPECT_FALSE(ReadRecordByte(s, b));
  EXPECT_EQ(in.end, in.position);
}

TEST(RecordStreamTest, WritesStopAtTheLimitUntilTheBufferIsResized) {
  TRecordOutput out;
  TRecordStream s;
  s.output = &out;
  const uint32 before = tq7PMemMgr::Get()->GetUsage();
  // Five bytes take one 32-bit value and one single byte, so both kinds of write can meet the
  // limit.
  ASSERT_TRUE(ResizeRecordBuffer(out, 5, 0));
  ASSERT_TRUE(WriteRecordUInt32(s, 0x04030201u));
  EXPECT_EQ((std::vector<uint8>{1, 2, 3, 4}), std::vector<uint8>(out.start, out.position));
  EXPECT_FALSE(WriteRecordUInt32(s, 9)) << "one byte of room";
  ASSERT_TRUE(WriteRecordByte(s, 5));
  EXPECT_FALSE(WriteRecordByte(s, 6)) << "at the limit";
  EXPECT_TRUE(ResizeRecordBuffer(out, 5, 0)) << "already that size";
  // Growing keeps the five bytes and the write position: the next byte lands at offset 5, directly
  // after them.
  ASSERT_TRUE(ResizeRecordBuffer(out, 8, 0));
  EXPECT_TRUE(WriteRecordByte(s, 6));
  EXPECT_EQ((std::vector<uint8>{1, 2, 3, 4, 5, 6}), std::vector<uint8>(out.start, out.position));
  // A cut below the write position moves it (and the data's end) to the limit.
  ASSERT_TRUE(ResizeRecordBuffer(out, 3, 0));
  EXPECT_EQ(out.limit, out.position);
  EXPECT_EQ(out.position, out.written);
  EXPECT_EQ(3, out.position - out.start);
  ASSERT_TRUE(ResizeRecordBuffer(out, 0, 0));
  EXPECT_EQ(nullptr, out.start);
  EXPECT_EQ(nullptr, out.position);
  EXPECT_EQ(before, tq7PMemMgr::Get()->GetUsage());
}

TEST(RecordStreamTest, AFailedResizeClearsTheBufferAndFreesItsStorage) {
  TRecordOutput out;
  const uint32 before = tq7PMemMgr::Get()->GetUsage();
  ASSERT_TRUE(ResizeRecordBuffer(out, 16, 0));
  wayline_test::ReplaceHeap(nullptr, &NoRealloc);
  const bool grown = ResizeRecordBuffer(out, 4096, 0);
  // The replacement is taken out before the checks, so only the one resize runs with it.
  wayline_test::ReplaceHeap(nullptr, nullptr);
  EXPECT_FALSE(grown);
  EXPECT_EQ(nullptr, out.start);
  EXPECT_EQ(nullptr, out.limit);
  EXPECT_EQ(nullptr, out.position);
  EXPECT_EQ(nullptr, out.written);
  // A realloc that returns null leaves the old block allocated, so the resize itself has to free
  // the 16 bytes before it drops the pointers; otherwise usage would stay above the starting
  // figure.
  EXPECT_EQ(before, tq7PMemMgr::Get()->GetUsage()) << "the old storage was freed";
}

}  // namespace
