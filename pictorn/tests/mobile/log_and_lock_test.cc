/*
 * Checks the text and priority of log records, the blocking rules of the reader-writer lock, and
 * the default values of the pipeline parameters. The log tests open a capture first, write
 * messages, then compare the drained text in full. The lock tests hold the lock in one thread and
 * watch atomics to see whether another got in. Cases that abort the process run as death tests,
 * which match what the dying child prints to stderr.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "editing/mobile/log_message.h"
#include "editing/mobile/pipeline_params.h"
#include "editing/mobile/rwmutex.h"
#include "log_capture.h"

namespace {

using orvane_editing_mobile::LogMessage;
using orvane_editing_mobile::PipelineParams;
using orvane_editing_mobile::ReaderMutexLock;
using orvane_editing_mobile::RWMutex;
using orvane_editing_mobile::WriterMutexLock;
using pictorn_test::LogCapture;

TEST(LogMessage, LineIsBaseNameLineAndTextUnderTheTag) {
  LogCapture capture;
  { LogMessage("orvane/editing/mobile/edit_processor.cc", 155, "native", 2).stream() << "text " << 42; }
  { LogMessage("plain.cc", 7, "native", 0).stream() << "info"; }
  { LogMessage("dir/", 1, "native", 1).stream() << "empty base"; }
  EXPECT_EQ(capture.Drain(),
            "E/native: edit_processor.cc:155 text 42\n"
            "I/native: plain.cc:7 info\n"
            "W/native: :1 empty base\n");
}

TEST(LogMessage, SeverityToPriority) {
  // Both ends of the scale are clamped: 5 still maps to F, and -7 to V like -2.
  const std::vector<std::pair<int, char>> cases = {{5, 'F'},  {3, 'F'},  {2, 'E'}, {1, 'W'}, {0, 'I'},
                                                   {-1, 'D'}, {-2, 'V'}, {-7, 'V'}};
  for (const auto& [severity, letter] : cases) {
    // Severity 3 would abort the whole test program here.
    if (severity == 3) continue;  // fatal: see the death test
    LogCapture capture;
    { LogMessage("f.cc", 1, "native", severity).stream() << "x"; }
    // Only severity 3 adds the "terminating." record (and aborts).
    EXPECT_EQ(capture.Drain(), std::string(1, letter) + "/native: f.cc:1 x\n") << severity;
  }
}

TEST(LogMessage, MacroUsesThisFileAndTheNativeTag) {
  LogCapture capture;
  // The expected number is that of the very next line, so nothing may be inserted between this
  // line and the macro.
  const int line = __LINE__ + 1;
  PICTORN_LOG_ERROR << "Cannot parse";
  EXPECT_EQ(capture.Drain(), "E/native: log_and_lock_test.cc:" + std::to_string(line) + " Cannot parse\n");
}

// The pattern (.|\n)* lets other output stand between the message and the terminating record. The
// second case expects the text of the failed condition, then the streamed words; its plus sign is
// escaped because the pattern is a regular expression.
TEST(LogMessageDeathTest, FatalWritesTerminatingAndAborts) {
  EXPECT_DEATH({ LogMessage("a/b.cc", 9, "native", 3).stream() << "boom"; },
               "F/native: b.cc:9 boom\n(.|\n)*F/native: terminating.");
  EXPECT_DEATH({ PICTORN_CHECK(1 + 1 == 3) << "more"; }, "Check failed: 1 \\+ 1 == 3 more");
}

TEST(RWMutex, ReadersShareAndAWriterWaitsForBoth) {
  RWMutex mutex;
  std::atomic<int> readers_in{0};
  std::atomic<bool> release{false}, writer_done{false};
  // Counts itself only once it holds the lock, then keeps the lock until release is set.
  auto reader = [&] {
    ReaderMutexLock lock(&mutex);
    ++readers_in;
    while (!release) std::this_thread::yield();
  };
  // If the lock admitted one reader at a time, the second would never be counted and the wait
  // below would hang, not fail.
  std::thread r1(reader), r2(reader);
  // Both readers get in at once (each waits for the release while holding it).
  while (readers_in < 2) std::this_thread::yield();
  std::thread writer([&] {
    WriterMutexLock lock(&mutex);
    writer_done = true;
  });
  // Gives the writer time to get in wrongly. A writer thread that starts late can only hide a
  // fault; it cannot fail a correct lock.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(writer_done);
  // Must come before the joins, since the readers spin until they see it and the writer waits for
  // them.
  release = true;
  r1.join();
  r2.join();
  writer.join();
  EXPECT_TRUE(writer_done);
}

TEST(RWMutex, AReaderWaitsWhileAWriterHoldsTheLock) {
  RWMutex mutex;
  std::atomic<bool> reader_in{false};
  // Taken before the reader thread exists, so the reader cannot get in first.
  mutex.WriterLock();
  std::thread reader([&] {
    ReaderMutexLock lock(&mutex);
    reader_in = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(reader_in);
  // Without this unlock the join would wait forever.
  mutex.WriterUnlock();
  reader.join();
  EXPECT_TRUE(reader_in);
}

TEST(RWMutexDeathTest, APthreadErrorIsFatal) {
  // The lock refuses a second write lock by the thread that holds it.
  EXPECT_DEATH(
      {
        RWMutex mutex;
        mutex.WriterLock();
        mutex.WriterLock();
      },
      "rwmutex:[0-9]+ Check failed: pthread_rwlock_wrlock\\(&mutex_\\) == kNoError ");
  // Asking for a read lock while holding the write lock must also end in the failed check, not in
  // a silent deadlock.
  EXPECT_DEATH(
      {
        RWMutex mutex;
        mutex.WriterLock();
        mutex.ReaderLock();
      },
      "Check failed: pthread_rwlock_rdlock\\(&mutex_\\) == kNoError ");
}

TEST(PipelineParams, DefaultsDescribeAnUneditedImage) {
  PipelineParams p;
  EXPECT_EQ(p.lightStrength, 0.0f);
  EXPECT_EQ(p.colorStrength, 0.0f);
  EXPECT_EQ(p.popStrength, 0.0f);
  EXPECT_EQ(p.vignetteStrength, 0.0f);
  EXPECT_EQ(p.vignetteCenterX, 0.5f);
  EXPECT_EQ(p.vignetteCenterY, 0.5f);
  EXPECT_TRUE(p.applyCrop);
  EXPECT_EQ(p.rotateAngle, 0.0f);
  EXPECT_EQ(p.straightenAngle, 0.0f);
  // The four edges are compared as one vector; 0, 0, 1, 1 is the full frame in fractions of the
  // image.
  EXPECT_EQ(std::vector<float>({p.cropLeft, p.cropTop, p.cropRight, p.cropBottom}),
            std::vector<float>({0, 0, 1, 1}));
  EXPECT_EQ(p.look, 0);
  EXPECT_EQ(p.lookIntensity, 0.5f);
  EXPECT_EQ(p.zoomScale, 1.0f);
  EXPECT_EQ(p.zoomCenterX, 0.5f);
  EXPECT_EQ(p.zoomCenterY, 0.5f);
  EXPECT_EQ(p.ruleOfThirdsOpacity, 0.0f);
  EXPECT_EQ(p.ruleOfThirdsCount, 3);
  EXPECT_EQ(p.bannerOpacity, 0.0f);
  EXPECT_EQ(p.cropAngle, 0.0f);
  EXPECT_FALSE(p.easterEggShow);
  EXPECT_EQ(p.easterEggFrame, 0);
  // The stored rectangle is the full frame even when nothing is stored, so this flag has to tell
  // the two cases apart.
  EXPECT_FALSE(p.hasStoredCrop);
  EXPECT_EQ(std::vector<float>({p.storedCropLeft, p.storedCropTop, p.storedCropRight, p.storedCropBottom}),
            std::vector<float>({0, 0, 1, 1}));
  EXPECT_EQ(std::vector<float>({p.marginLeft, p.marginTop, p.marginRight, p.marginBottom}),
            std::vector<float>({0, 0, 0, 0}));
}

}  // namespace
