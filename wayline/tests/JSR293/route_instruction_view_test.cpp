// Route instructions shown by a rendering map service (Mesa, the product's
// GL renderer, the written Andorra map): every instruction of a computed
// route is flown to and ends with the camera's target on the instruction's
// point, at an anchor or in a screen area; and a map service drawing a
// shown route frame after frame keeps its memory.
#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cmath>
#include <map>
#include <string>

#include "Engine/ApiImpl/LandmarkValues.h"
#include "Engine/ApiImpl/Routes.h"
#include "Engine/Camera/MapController.h"
#include "Engine/JSR293/MapService.h"
#include "Engine/JSR293/NavigationService.h"
#include "Engine/Managers/Engine.h"
#include "Engine/Navigation/GuidancePieces.h"
#include "Engine/Navigation/SignpostIcon.h"
#include "Icon/IconHandles.h"
#include "support/generated_icons.h"

#include "SearchSys/inc/Routing/PRRouting.h"
#include "gl_frame_host.h"

namespace jsr_test {
namespace {

const int kWidth = 480, kHeight = 320;
const uint32 kFill = 0xFF2060E0, kBorder = 0xFF102040;

class RouteInstructionViewTest : public GLFrameHost {
 protected:
  RouteInstructionViewTest() : GLFrameHost(kWidth, kHeight) {}
  void TearDown() override {
    if (service) {
      service->StopRendering();
      service->GetRoutesCollection()->Clear();
      service->Release();
    }
    routes.Clear();
    GLFrameHost::TearDown();
  }
  // Andorra la Vella to Encamp, computed through the navigation service
  // and shown by a rendering map service.
  void ShowRoute() {
    CLandmarkListImpl landmarks;
    landmarks.Append(At(1.5218, 42.5063));
    landmarks.Append(At(1.5805, 42.5343));
    wayline_test::ProgressRecorder progress;
    ASSERT_EQ(0, navigation().CalculateRoute(routes, landmarks, preferences, &progress, 0));
    Complete(progress);
    ASSERT_EQ(0, progress.Calls().back().a);
    ASSERT_GE(routes.GetCount(), 1u);
    id = routes.GetRoute(0)->GetRouteId();
    service = client().CreateMapService(nullptr);
    ASSERT_NE(nullptr, service);
    ASSERT_EQ(0, service->AttachRenderingArea(context.get(), 0));
    ASSERT_EQ(1, service->SetMap(kMapId));
    ASSERT_EQ(0, service->StartRendering(false, nullptr));
    service->SetCenterEx(tq7ApiImpl::TCoordinates(42.52, 1.55, 6000), nullptr, nullptr, -1,
                         vec2i(kWidth / 2, kHeight / 2), 0, nullptr);
    ASSERT_EQ(0, service->GetRoutesCollection()->AddRoute(*routes.GetRoute(0), kFill, kBorder, kFill, 0, -1,
                                                          nullptr, 0, 0, 0));
    DrawFrames(4);
  }
  // Frames until the listener hears the end (the camera's flight runs on
  // real time); 1 when it does not within 30 s.
  int32 UntilComplete(wayline_test::ProgressRecorder& heard) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (heard.Count("NotifyComplete") == 0 && std::chrono::steady_clock::now() < limit) DrawFrames(1);
    return heard.Count("NotifyComplete") == 0 ? 1 : heard.Calls().back().a;
  }
  // Where the service shows a map point.
  vec2i OnScreen(const vec2i& p) {
    vec2i screen;
    EXPECT_EQ(0, service->WorldToScreen(screen, tq7ApiImpl::TCoordinates(p.y / 100000.0, p.x / 100000.0)));
    return screen;
  }
  vec2i InstructionPoint(uint32 index) {
    vec3 p;
    EXPECT_TRUE(navigation().GetRouteInstanceData(id)->GetTurnPosition(int32(index), &p, nullptr, nullptr));
    return vec2i(int32(p.x), int32(p.z));
  }
  uint32 Instructions() { return uint32(navigation().GetRouteInstanceData(id)->GetPathSegmentSize()); }

  tq7ApiImpl::CRouteListImpl routes;
  CMapService* service = nullptr;
  uint32 id = 0;
};

// The camera's target lies on the point: it is shown this near to the
// anchor (pixels).
const double kOnPoint = 1.5;

double Apart(const vec2i& a, const vec2i& b) { return std::hypot(double(a.x) - b.x, double(a.y) - b.y); }

TEST_F(RouteInstructionViewTest, EveryInstructionShowsAtTheAnchorAndInTheArea) {
  ShowRoute();
  ASSERT_FALSE(HasFatalFailure());
  const uint32 count = Instructions();
  ASSERT_GE(count, 3u);
  const vec2i anchor(kWidth / 3, kHeight * 2 / 3);
  // A screen area in the right half; its centre is where the point goes.
  const tq7Api::TScreenRect area{kWidth / 2, 0, kWidth / 2, kHeight};
  const vec2i centre(kWidth * 3 / 4, kHeight / 2);
  for (int pass = 0; pass < 2; ++pass) {
    for (uint32 i = 0; i < count; ++i) {
      SCOPED_TRACE(testing::Message() << (pass ? "in the area" : "at the anchor") << ", instruction " << i << " of "
                                      << count);
      const tq7ApiImpl::CRouteInstructionImpl instruction(&navigation(), id, i);
      wayline_test::ProgressRecorder heard;
      if (pass == 0)
        service->ShowRouteInstruction(instruction, -1, anchor, 1, &heard);
      else
        service->ShowRouteInstructionInRect(instruction, 12, area, 2, &heard);
      const int32 code = UntilComplete(heard);
      std::string calls;
      for (const auto& c : heard.Calls()) calls += c.name + " " + std::to_string(c.a) + "; ";
      ASSERT_EQ(0, code) << calls;
      EXPECT_EQ("NotifyStart", heard.Calls().front().name);
      EXPECT_LE(Apart(OnScreen(InstructionPoint(i)), pass ? centre : anchor), kOnPoint);
    }
  }
  // An instruction the route does not have reaches the listener as such.
  wayline_test::ProgressRecorder heard;
  service->ShowRouteInstruction(tq7ApiImpl::CRouteInstructionImpl(&navigation(), id, count), -1, anchor, 1, &heard);
  ASSERT_EQ(1u, heard.Count("NotifyComplete"));
  EXPECT_EQ(-12, heard.Calls().back().a);
}

// The signpost of an instruction as the interface hands it out draws its
// board with the scene's text renderer and density: the framed board in the
// sign's colours with its direction written on it.
TEST_F(RouteInstructionViewTest, AnInstructionsSignpostIconDrawsItsBoard) {
  ShowRoute();
  ASSERT_FALSE(HasFatalFailure());
  CPathSegmentArray& segments = navigation().GetRouteInstanceData(id)->GetPathSegmentArray();
  ASSERT_GE(segments.size(), 2u);
  TPathSegmentData& turn = segments[1];
  const tq7PWString kept = turn.m_wszSign;
  // A green board in a white frame with a direction in white letters.
  turn.m_wszSign = tq7PWString(u"\uFFFF206000FFFFFFFFFFFF\u0007\u0001Encamp");
  // The application's icon database (the board's pictures).
  wayline_test::GeneratedIcons icons({16043, 10083});
  ASSERT_TRUE(icons.ok);
  const tq7ApiImpl::CRouteInstructionImpl instruction(&navigation(), id, 1);
  CSignpostIcon* icon = tq7Api::IIconBase::ToSignpostIcon(&instruction.GetSignpostIcon());
  ASSERT_NE(nullptr, icon);
  CApiBitmapImpl board;
  ASSERT_TRUE(board.Create(240, 80));
  EXPECT_EQ(0, icon->Render(board, true));
  // The board's fill and frame, and inside the frame the letters (light on
  // the green fill).
  std::map<uint32, int> colours;
  int32 letters = 0;
  for (int32 y = 0; y < 80; ++y) {
    const uint8* row = static_cast<const uint8*>(board.GetBits()) + y * board.GetRowLength();
    for (int32 x = 0; x < 240; ++x) {
      const uint8* p = row + 4 * x;
      if (p[3] == 255) ++colours[uint32(p[0]) | uint32(p[1]) << 8 | uint32(p[2]) << 16];
      if (x >= 12 && x < 228 && y >= 12 && y < 68 && p[3] > 0 && p[2] > 0x80) ++letters;
    }
  }
  const uint32 green = 0x006020, white = 0xFFFFFF;
  EXPECT_GT(colours[green], 240 * 80 / 3) << "the board's fill, not the picture of an empty board";
  EXPECT_GT(colours[white], 2 * (240 + 80)) << "its frame";
  EXPECT_GT(letters, 200) << "the direction is written on the board";
  turn.m_wszSign = kept;
}

// The bytes the process's heap holds in use.
size_t HeapInUse() { return mallinfo2().uordblks; }

TEST_F(RouteInstructionViewTest, FramesOfAShownRouteDoNotGrowTheHeap) {
  ShowRoute();
  ASSERT_FALSE(HasFatalFailure());
  service->ShowRouteInstruction(tq7ApiImpl::CRouteInstructionImpl(&navigation(), id, 1), -1,
                                vec2i(kWidth / 2, kHeight / 2), 0, nullptr);
  ASSERT_TRUE(navigation().IsRouteDrawingReady(id));
  // (The host keeps the log lines it hears, and this root has no compass
  // pictures, whose loading the engine logs at every frame: the kept lines go
  // before each reading, so that only the engine's own memory is measured.)
  // The engine's other threads hold passing blocks at any one reading: each
  // figure is the least of five readings ten frames apart.
  const auto heap = [this] {
    size_t least = SIZE_MAX;
    for (int i = 0; i < 5; ++i) {
      DrawFrames(10);
      decltype(log().lines)().swap(log().lines);
      least = std::min(least, HeapInUse());
    }
    return least;
  };
  // (The warm-up outlasts a block the GL driver takes once for the drawing
  // of the shown route's waypoint labels, somewhere in the first 2000
  // frames.)
  DrawFrames(1950);
  const size_t after2000 = heap();
  DrawFrames(1750);
  const size_t after3800 = heap();
  // A record of a few hundred bytes a frame would add more than 500 kB.
  EXPECT_LT(after3800, after2000 + 64 * 1024) << after2000 << " -> " << after3800;
}

}  // namespace
}  // namespace jsr_test
