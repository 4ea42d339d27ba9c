// The engine status record and the public byte buffer.
#include <gtest/gtest.h>

#include <cstring>

#include "../Platform/platform_fixture.h"
#include "Engine/Managers/EngineStatus.h"
#include "support/heap_calls.h"

namespace {

using testing_platform::FailingHeap;
using testing_platform::PlatformTest;

// Checks two small engine types through their public calls. The status tests set codes or indices
// and read back the index and text, which can outlast the code that selected them. The buffer
// tests follow one owned block through copying, reuse, emptying and failed growth, and some
// compare the memory manager's usage with a baseline taken before the buffer existed. Those
// baselines hold only if the buffer is gone before the final comparison.
std::string Text(const tq7PWString& s) { return tq7PAString(s).GetString(); }

TEST(EngineStatus, ErrorCodesSelectTheirMessages) {
  struct Case {
    int32 code;
    int32 index;
    const char* text;
  } cases[] = {
      {-14, 8, "Error allocating memory"},
      {-15, 9, "Error invalid input"},
      {-36, 5, "Error loading internal engine resource"},
      {-6, 6, "Error during I/O operation"},
  };
  for (const Case& c : cases) {
    TEngineStatus status;
    status.SetErrorCode(c.code);
    EXPECT_EQ(c.code, status.GetErrorCode());
    EXPECT_EQ(c.index, status.GetMessageIndex()) << c.code;
    EXPECT_EQ(c.text, Text(status.GetMessage()));
  }
}

// Code -3 selects no message, so the record reports -3 while index 8 and its text remain from -14.
TEST(EngineStatus, OtherCodesKeepIndexAndMessage) {
  TEngineStatus status;
  EXPECT_EQ(-1, status.GetMessageIndex());
  status.SetErrorCode(-14);
  status.SetErrorCode(-3);
  EXPECT_EQ(-3, status.GetErrorCode());
  EXPECT_EQ(8, status.GetMessageIndex());
  EXPECT_EQ("Error allocating memory", Text(status.GetMessage()));
}

TEST(EngineStatus, MinusOneClearsTheStopAndKeepsTheText) {
  TEngineStatus status;
  status.SetMessageIndex(3);
  EXPECT_EQ("Error loading map", Text(status.GetMessage()));
  status.SetMessageIndex(-1);
  EXPECT_EQ(-1, status.GetMessageIndex());
  EXPECT_EQ("Error loading map", Text(status.GetMessage()));
}

class EngineStatusLog : public PlatformTest {};

// Index 7 is set first so that a refusal shows as an unchanged record. Index -1 is accepted as the
// cleared state and 9 belongs to code -15, so -2 and 10 are the nearest refused values on either
// side.
TEST_F(EngineStatusLog, AnIndexOutsideTheTableIsRefusedAndLogged) {
  TEngineStatus status;
  status.SetMessageIndex(7);
  for (int32 bad : {10, -2, 1000}) {
    status.SetMessageIndex(bad);
    EXPECT_EQ(7, status.GetMessageIndex()) << bad;
    EXPECT_EQ("Error loading font", Text(status.GetMessage()));
  }
  EXPECT_EQ(3, log->CountLevel(TQ7_LOG_ERROR, "out of range"));
}

// Counts the heap calls of the memory manager.
struct CountingHeap {
  // The counter outlives a single test, so a user must zero it before measuring.
  static int& Reallocs() {
    static int n = 0;
    return n;
  }
  static void* Malloc(size_t n) { return std::malloc(n); }
  static void* Realloc(void* p, size_t n) {
    ++Reallocs();
    return std::realloc(p, n);
  }
};

class EngineDataBuffer : public PlatformTest {};

TEST_F(EngineDataBuffer, SetDataCopiesAndReusesTheBlockOfTheSameSize) {
  // The inner scope destroys the buffer before usage is compared with this baseline.
  uint32 before = mm()->GetUsage();
  {
    CDataBuffer buffer;
    EXPECT_EQ(0u, buffer.GetSize());
    EXPECT_EQ(nullptr, buffer.GetData());
    const uint8 a[4] = {1, 2, 3, 4}, b[4] = {9, 8, 7, 6};
    ASSERT_EQ(0, buffer.SetData(a, 4));
    EXPECT_EQ(0, memcmp(buffer.GetData(), a, 4));
    const uint8* block = buffer.GetData();
    // An equal address alone would not prove reuse, since realloc may return the same block; the
    // count shows it was never called.
    CountingHeap::Reallocs() = 0;
    wayline_test::ReplaceHeap(&CountingHeap::Malloc, &CountingHeap::Realloc);
    ASSERT_EQ(0, buffer.SetData(b, 4));
    wayline_test::ReplaceHeap(nullptr, nullptr);
    EXPECT_EQ(0, CountingHeap::Reallocs());
    EXPECT_EQ(block, buffer.GetData());
    EXPECT_EQ(0, memcmp(buffer.GetData(), b, 4));
    EXPECT_GT(mm()->GetUsage(), before);
  }
  EXPECT_EQ(before, mm()->GetUsage());
}

TEST_F(EngineDataBuffer, NullDataOrSizeZeroEmpties) {
  const uint8 a[3] = {1, 2, 3};
  // Variant 0 passes a valid pointer with size 0, variant 1 a null pointer with size 3.
  for (int variant = 0; variant < 2; ++variant) {
    CDataBuffer buffer;
    ASSERT_EQ(0, buffer.SetData(a, 3));
    EXPECT_EQ(0, variant == 0 ? buffer.SetData(a, 0) : buffer.SetData(nullptr, 3));
    EXPECT_EQ(0u, buffer.GetSize());
    EXPECT_EQ(nullptr, buffer.GetData());
  }
}

TEST_F(EngineDataBuffer, FailedGrowthLeavesAnEmptyBuffer) {
  uint32 before = mm()->GetUsage();
  CDataBuffer* buffer = new CDataBuffer();
  const uint8 a[2] = {1, 2};
  static uint8 big[4096];
  ASSERT_EQ(0, buffer->SetData(a, 2));
  FailingHeap::Install(1000);
  // Growing from 2 to 4096 bytes fails with -14, and the old two bytes are not kept.
  EXPECT_EQ(-14, buffer->SetData(big, sizeof big));
  FailingHeap::Remove();
  EXPECT_EQ(0u, buffer->GetSize());
  EXPECT_EQ(nullptr, buffer->GetData());
  buffer->Release();
  CDataBuffer::Release(nullptr);
  EXPECT_EQ(before, mm()->GetUsage());
}

TEST_F(EngineDataBuffer, CopyFromTakesTheOtherBuffer) {
  CDataBuffer source, target;
  const uint8 a[5] = {5, 4, 3, 2, 1};
  ASSERT_EQ(0, source.SetData(a, 5));
  ASSERT_EQ(0, target.CopyFrom(source));
  ASSERT_EQ(5u, target.GetSize());
  // Distinct addresses show that each buffer owns its own block.
  EXPECT_NE(source.GetData(), target.GetData());
  EXPECT_EQ(0, memcmp(target.GetData(), a, 5));
  // Copying an empty buffer succeeds and drops the five bytes held before.
  CDataBuffer empty;
  EXPECT_EQ(0, target.CopyFrom(empty));
  EXPECT_EQ(0u, target.GetSize());
  EXPECT_EQ(nullptr, target.GetData());
}

}  // namespace
