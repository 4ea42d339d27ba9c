// Shared pieces of the CVG tests: a platform per test with a log that keeps
// its lines, memory streams over test bytes, renderings and PNG dumps.
#pragma once
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/CVG/CVGRenderer.h"
#include "Platform/Logger.h"
#include "Platform/TQ7Platform.h"
#include "cvg_util.h"
#include "cvg_writer.h"
#include "support/capture_log.h"

namespace cvgtest {

using KeepLog = wayline_test::CaptureLog;

class CVGTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(1, tq7Platform::Init(0));
    log = new KeepLog();
    tq7Platform::Get()->GetLogger()->SetHook(log);
    renderer = new CCVGRenderer();
    ASSERT_TRUE(renderer->Init());
    // In cairo's byte order (blue first), which the references are drawn in.
    ASSERT_TRUE(bitmap.Create(1, 1, 32, tq7POffscreen::clrTypeBGR, 1));
  }
  void TearDown() override {
    bitmap.Destroy();
    delete renderer;
    tq7Platform::Get()->GetLogger()->SetHook(nullptr);
    tq7Platform::Shutdown(0);
    delete log;
  }
  // Renders the file bytes at w x h.
  bool Render(const Bytes& file, float w, float h) {
    tq7PBinMem* s = NewStream(file);
    const float size[2] = {w, h};
    bool ok = renderer->RenderCVG(bitmap, *s, size);
    delete s;
    return ok;
  }
  std::vector<uint8> Pixels() const {
    std::vector<uint8> out;
    for (int y = 0; y < bitmap.GetHeight(); ++y) {
      const uint8* row = bitmap.GetBits() + int64(y) * bitmap.GetLineSize();
      out.insert(out.end(), row, row + 4 * bitmap.GetWidth());
    }
    return out;
  }
  void Dump(const std::string& name) {
    DumpPng(name, bitmap.GetBits(), bitmap.GetWidth(), bitmap.GetHeight(), bitmap.GetLineSize());
  }

  KeepLog* log = nullptr;
  CCVGRenderer* renderer = nullptr;
  tq7POffscreen bitmap;
};

}  // namespace cvgtest
