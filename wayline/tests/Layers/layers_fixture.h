// Shared fixture of the map-layer tests: a fresh platform record with a log
// hook that keeps the lines, a temporary folder, a layer host (the map
// view's surroundings) with a settable millisecond clock, the built-in
// layer table and one initialised layer manager.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Managers/LayerGroups.h"
#include "Engine/Managers/LayerMgr.h"
#include "Engine/Managers/RenderStyleMgr.h"
#include "Platform/Imaging/ThickLineEngine.h"
#include "Platform/Streams/PlatformRegistries.h"
#include "Platform/TQ7Platform.h"
#include "support/capture_log.h"

namespace layers_test {

inline std::u16string W(const std::string& s) { return std::u16string(s.begin(), s.end()); }

inline std::vector<uint8> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline std::string ReadText(const std::string& path) {
  std::vector<uint8> b = ReadAll(path);
  return std::string(b.begin(), b.end());
}

inline void WriteAll(const std::string& path, const std::vector<uint8>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline void WriteText(const std::string& path, const std::string& text) {
  WriteAll(path, std::vector<uint8>(text.begin(), text.end()));
}

struct Clock {
  static uint64& Now() {
    static uint64 now = 1000;
    return now;
  }
  static uint64 Read() { return Now(); }
};

class LayersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(1, tq7Platform::Init(0));
    log = new wayline_test::CaptureLog();
    tq7Platform::Get()->GetLogger()->SetHook(log);
    ASSERT_EQ(1, tq7PRegistries::Init());
    ASSERT_EQ(1, _PThickLineShared::StartUp());  // the draw contexts' line area of platform start-up
    char d[] = "/tmp/wl_layers_XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(d));
    dir = std::string(d) + "/";
    host.clockMs = &Clock::Read;
    host.resourceBase = W(dir + "res/");
    host.resourceBaseWrite = W(dir + "res/");
    TLayerHost::Current() = &host;
    ASSERT_TRUE(InitLayersDefaultData());
    mgr.reset(new CLayerMgr(&host));
    ASSERT_TRUE(mgr->Init(true));
  }
  void TearDown() override {
    mgr.reset();
    ReleaseLayersDefaultData();
    TLayerHost::Current() = nullptr;
    _PThickLineShared::ShutDown();
    tq7PRegistries::Shutdown();
    tq7Platform::Get()->GetLogger()->SetHook(nullptr);
    tq7Platform::Shutdown(0);
    delete log;
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  CLayer& L(uint32 g, uint32 i) { return mgr->Current(g, i); }
  // The current value of property (kind, sub) as a colour.
  uint32 Colour(CLayer& layer, uint32 kind, uint32 sub, bool defaults = false) {
    uint32 c = 0;
    CLayerProperty* p = layer.At(kind, sub);
    EXPECT_NE(nullptr, p);
    if (p) {
      EXPECT_EQ(0, (defaults ? p->defaultValue : p->currentValue).GetUnsigned(c));
    }
    return c;
  }

  wayline_test::CaptureLog* log = nullptr;
  std::string dir;
  TLayerHost host;
  std::unique_ptr<CLayerMgr> mgr;
};

}  // namespace layers_test
