// The routes of one request drawn through their displayed drawings on GL
// (Mesa, llvmpipe): the main route and its alternative over the Andorra
// map's streets, the main route on top, each in the colours of its display
// record; the pixels are checked on links of each route and the picture is
// written as route_request_andorra.png into the build folder.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <set>

#include "Engine/Camera/MapController.h"
#include "Engine/MapRes/RouteDrawingData.h"
#include "Engine/JSR293/MapService.h"
#include "Graphics/test_fonts.h"
#include "Routing/route_gl_screen.h"
#include "support/route_label_host.h"
#include "support/screen_route_labels.h"
#include "support/sized_gl_context.h"
#include "Engine/Graphics/PeripheryGL.h"
#include "Platform/Imaging/SignFrame.h"
#include "Platform/Periphery/ApiString.h"

#include "routing_service_host.h"
#include "support/sign_template_icons.h"

namespace jsr_test {
namespace {

using tq7ApiImpl::TStringImpl;

const uint32 kMainFill = 0xFF0000FFu, kAltFill = 0xFFFF8000u, kOutline = 0xFFFFFFFFu, kStreets = 0xFF606060u;

void WritePng(const routing_test::GLRouteScreen& screen, const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(nullptr, f) << path;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, f);
  const int n = screen.Size();
  png_set_IHDR(png, info, uint32(n), uint32(n), 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = n - 1; y >= 0; --y)
    png_write_row(png, const_cast<uint8_t*>(screen.Pixels().data()) + size_t(y) * size_t(n) * 4);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  std::fclose(f);
}

class RouteRequestPictureTest : public RoutingServiceHost {
 protected:
  // DejaVu as the font resources of the resource roots (the renderer's
  // text needs them).
  void SetUp() override {
    RoutingServiceHost::SetUp();
    for (const std::string& res : {phone + "Data/Res/", card + "Data/Res/"}) testing_graphics::TestFonts::CopyInto(res);
    // The other resource files a map service's start looks for.
    MakeResourceFiles();
  }
  // A map service of the client in front, showing the written map with
  // its camera high over the middle of the request's landmarks (the routes'
  // drawings are culled by what it sees).
  CMapService* ShowingTheRoutes() {
    CMapService* service = client().CreateMapService(nullptr);
    EXPECT_NE(nullptr, service);
    if (!service) return nullptr;
    EXPECT_EQ(1, service->SetMap(kMapId));
    EXPECT_EQ(0, service->AttachRenderingArea(&area, 0));
    server->SetCurrentMapService(service);
    service->ActivateView();
    CMapController* mc = engine->GetMapController();
    EXPECT_NE(nullptr, mc);
    if (!mc) return service;
    mc->MoveCameraTo(vec2i(155115, 4252030), 30000.0f, true);
    mc->UpdateView(false);
    return service;
  }
  wayline_test::SizedGLContext area{512, 512};
};

TEST_F(RouteRequestPictureTest, TheRoutesOfARequestAreDrawnTheMainOneOnTop) {
  routing_test::GLRouteScreen screen(512);
  ASSERT_EQ("", screen.Error());
  CNavigationService& nav = navigation();
  CLandmarkListImpl landmarks;
  landmarks.Append(At(1.5218, 42.5063));
  landmarks.Append(At(1.5805, 42.5343));
  wayline_test::ProgressRecorder progress;
  tq7ApiImpl::CRouteListImpl routes;
  ASSERT_EQ(0, nav.CalculateRoute(routes, landmarks, preferences, &progress, 1));
  Complete(progress);
  ASSERT_EQ(0, progress.Calls().back().a);
  ASSERT_GE(routes.GetCount(), 2u) << "the main route and an alternative";
  const uint32 mainId = nav.GetRouteInstances()->First();

  // The map service shows the routes: the main one in red, the others in
  // blue (colours with red in the lowest byte).
  // The screen's set-up pointed the resource roots at its own fonts: back
  // to the host's roots, which hold the fonts and the map service's files.
  SetRoots(true);
  CMapService* service = ShowingTheRoutes();
  ASSERT_NE(nullptr, service);
  tq7ApiImpl::CRoutesCollection& shown = *service->GetRoutesCollection();
  for (uint32 i = 0; i < routes.GetCount(); ++i) {
    const bool main = routes.GetRoute(i)->GetRouteId() == mainId;
    shown.AddRoute(*routes.GetRoute(i), main ? kMainFill : kAltFill, kOutline, main ? kMainFill : kAltFill, 0, -1,
                   nullptr, 0, 0, 0);
  }
  nav.UpdateRouteDrawingsStyle();
  nav.UpdateRouteDrawingsState();

  // The square around the routes.
  double minX = 1e18, minY = 1e18, maxX = -1e18, maxY = -1e18;
  for (uint32 i = 0; i < routes.GetCount(); ++i) {
    const uint32 id = routes.GetRoute(i)->GetRouteId();
    CRoutingEngine* engine = nav.GetRouteInstanceData(id);
    for (int32 k = 0; k < engine->GetPathLinkSize(); ++k) {
      const vec2d m = LinkMiddle(*nav.GetRoute(id), k);
      if (m.x < 0) continue;
      minX = std::min(minX, m.x), maxX = std::max(maxX, m.x);
      minY = std::min(minY, m.y), maxY = std::max(maxY, m.y);
    }
  }
  const int32 span = int32(std::max(maxX - minX, maxY - minY) * 1.25);
  const int32 x0 = int32((minX + maxX) / 2) - span / 2, y0 = int32((minY + maxY) / 2) - span / 2;
  IRouteCanvas* canvas = screen.BeginFrame(x0, y0, span);
  // The map's streets under the routes.
  osmmap::Options o;
  o.mapId = kMapId;
  const osmmap::OsmMap written(Network(), o);
  canvas->Begin();
  canvas->SetColour(kStreets);
  for (const osmmap::Record& r : written.records) {
    std::vector<vec2i> points;
    for (const auto& p : r.points) points.push_back(vec2i(p.first, p.second));
    if (points.size() >= 2) canvas->DrawPolyline(points.data(), int32(points.size()), float(span) / 900.f, false);
  }
  canvas->Flush();
  CRouteDrawingData::TRouteFrame frame;
  frame.width = float(span) / 160.f;
  frame.border = float(span) / 400.f;
  EXPECT_EQ(int32(routes.GetCount()), nav.RenderDisplayedRoutes(canvas, frame, mainId));
  screen.Read();
  WritePng(screen, "route_request_andorra.png");

  // Links of the main route show its colour, the main one drawn last; the
  // alternative's links away from the main route show the alternative's.
  std::set<std::pair<int32, int32>> mainLinks;
  CRoutingEngine* mainEngine = nav.GetRouteInstanceData(mainId);
  for (int32 k = 0; k < mainEngine->GetPathLinkSize(); ++k)
    mainLinks.insert({mainEngine->GetPathLink(k).m_nLinkOffset, mainEngine->GetPathLink(k).m_nTileID});
  int32 mainChecked = 0, altChecked = 0;
  for (uint32 i = 0; i < routes.GetCount(); ++i) {
    const uint32 id = routes.GetRoute(i)->GetRouteId();
    CRoutingEngine* engine = nav.GetRouteInstanceData(id);
    for (int32 k = 1; k + 1 < engine->GetPathLinkSize(); ++k) {
      const TLinkPathData& l = engine->GetPathLink(k);
      const vec2d m = LinkMiddle(*nav.GetRoute(id), k);
      if (m.x < 0 || l.m_nLinkLength < 60) continue;
      if (id == mainId) {
        EXPECT_EQ(kMainFill, screen.PixelAt(m.x, m.y)) << "main route link " << k;
        ++mainChecked;
      } else if (!mainLinks.count({l.m_nLinkOffset, l.m_nTileID})) {
        // far enough from the main route's links not to lie under them
        bool clear = true;
        for (int32 j = 0; j < mainEngine->GetPathLinkSize() && clear; ++j) {
          const vec2d q = LinkMiddle(*nav.GetRoute(mainId), j);
          clear = std::hypot(q.x - m.x, q.y - m.y) > span / 40.0;
        }
        if (!clear) continue;
        EXPECT_EQ(kAltFill, screen.PixelAt(m.x, m.y)) << "alternative " << id << " link " << k;
        ++altChecked;
      }
    }
  }
  EXPECT_GT(mainChecked, 10);
  EXPECT_GT(altChecked, 0);
  // A corner of the square lies off every route.
  const uint32 corner = screen.PixelAt(x0 + 2, y0 + 2);
  EXPECT_NE(kMainFill, corner);
  EXPECT_NE(kAltFill, corner);
  if (getenv("SERVICE_HOST_DEMO")) {
    printf("route request drawn: route_request_andorra.png, list order:");
    for (uint32 i = 0; i < routes.GetCount(); ++i)
      printf(" %u%s (%d m, %d s)", routes.GetRoute(i)->GetRouteId(),
             routes.GetRoute(i)->GetRouteId() == mainId ? " main" : "", routes.GetRoute(i)->GetLength(),
             routes.GetRoute(i)->GetDuration());
    printf("\n");
    fflush(stdout);
  }
  server->SetCurrentMapService(nullptr);
  shown.Clear();
}

// The labels of the shown routes drawn on GL over the routes: map points
// to the screen's pixels (y downwards).
using wayline_test::ScreenLabels;

TEST_F(RouteRequestPictureTest, TheShownRoutesAreLabelledWhereTheyDiffer) {
  routing_test::GLRouteScreen screen(512);
  ASSERT_EQ("", screen.Error());
  CNavigationService& nav = navigation();
  CLandmarkListImpl landmarks;
  landmarks.Append(At(1.5218, 42.5063));
  landmarks.Append(At(1.5805, 42.5343));
  wayline_test::ProgressRecorder progress;
  tq7ApiImpl::CRouteListImpl routes;
  ASSERT_EQ(0, nav.CalculateRoute(routes, landmarks, preferences, &progress, 1));
  Complete(progress);
  ASSERT_GE(routes.GetCount(), 2u);
  const uint32 mainId = nav.GetRouteInstances()->First();
  SetRoots(true);
  CMapService* service = ShowingTheRoutes();
  ASSERT_NE(nullptr, service);
  tq7ApiImpl::CRoutesCollection& shown = *service->GetRoutesCollection();
  const char* names[] = {"Fastest", "Second", "Third"};
  for (uint32 i = 0; i < routes.GetCount() && i < 3; ++i) {
    const bool main = routes.GetRoute(i)->GetRouteId() == mainId;
    shown.AddRoute(*routes.GetRoute(i), main ? kMainFill : kAltFill, kOutline, main ? kMainFill : kAltFill, 0, -1,
                   nullptr, 0, 0, 0);
  }
  nav.UpdateRouteDrawingsStyle();
  nav.UpdateRouteDrawingsState();
  double minX = 1e18, minY = 1e18, maxX = -1e18, maxY = -1e18;
  for (uint32 i = 0; i < routes.GetCount(); ++i) {
    const uint32 id = routes.GetRoute(i)->GetRouteId();
    for (int32 k = 0; k < nav.GetRouteInstanceData(id)->GetPathLinkSize(); ++k) {
      const vec2d m = LinkMiddle(*nav.GetRoute(id), k);
      if (m.x < 0) continue;
      minX = std::min(minX, m.x), maxX = std::max(maxX, m.x);
      minY = std::min(minY, m.y), maxY = std::max(maxY, m.y);
    }
  }
  const int32 span = int32(std::max(maxX - minX, maxY - minY) * 1.25);
  const int32 x0 = int32((minX + maxX) / 2) - span / 2, y0 = int32((minY + maxY) / 2) - span / 2;
  IRouteCanvas* canvas = screen.BeginFrame(x0, y0, span);
  CRouteDrawingData::TRouteFrame frame;
  frame.width = float(span) / 160.f;
  frame.border = float(span) / 400.f;
  nav.RenderDisplayedRoutes(canvas, frame, mainId);
  screen.Read();
  const std::vector<uint8_t> before = screen.Pixels();

  // The labels: the route's names, white boxes with dark frames.
  wayline_test::EdgedTemplateIcons icons;
  SetSignTemplateIcons(&icons);
  ScreenLabels::Renderer gl(screen.Renderer(), x0, y0, span, screen.Size());
  ScreenLabels host(&gl);
  host.mapId = int32(kMapId);
  host.width = host.height = screen.Size();
  for (int32 i = 0; i < shown.GetCount(); ++i) {
    TStringImpl label;
    label.SetUTF8(names[i]);
    ASSERT_EQ(0, host.routes.AddRoute(*shown.Route(i), kMainFill, kOutline, 0, 0, -1, &label, 0xFF000000u,
                                      0xFFFFFFFFu, 0xFF000000u));
  }
  nav.GetRouteLabels().SetHost(&host);
  nav.GetRouteLabels().Update();
  screen.Read();
  WritePng(screen, "route_labels_andorra.png");
  SetSignTemplateIcons(nullptr);

  std::vector<rectf> boxes;
  for (int32 i = 0; i < shown.GetCount(); ++i) {
    const CRouteLabel* l = nav.FindRouteLabel(shown.Route(i)->GetRouteId());
    ASSERT_NE(nullptr, l);
    ASSERT_FALSE(l->m_anchors.empty());
    const vec2i& p = l->m_anchors[size_t(l->m_chosenAnchor)];
    rectf r;
    ASSERT_TRUE(l->GetScreenRect(r, vec2(float(p.x), float(p.y)), l->m_chosenKind));
    for (const rectf& o : boxes) EXPECT_FALSE(CNavigationService::CRouteLabelMgr::BoxesOverlap(r, o));
    EXPECT_TRUE(CNavigationService::CRouteLabelMgr::BoxInside(r, rectf(0, 0, 512, 512)));
    boxes.push_back(r);
    // The box shows the label's white pieces (their dark edges merge with the black ground).
    auto count = [&](const std::vector<uint8_t>& px, uint32 colour) {
      size_t n = 0;
      for (int y = int(r.top); y < int(r.bottom); ++y)
        for (int x = int(r.left); x < int(r.right); ++x) {
          const uint8_t* c = &px[(size_t(screen.Size() - 1 - y) * size_t(screen.Size()) + size_t(x)) * 4];
          n += (uint32(c[0]) | uint32(c[1]) << 8 | uint32(c[2]) << 16 | uint32(c[3]) << 24) == colour;
        }
      return n;
    };
    const size_t area = size_t(r.right - r.left) * size_t(r.bottom - r.top);
    EXPECT_GT(count(screen.Pixels(), 0xFFFFFFFFu), count(before, 0xFFFFFFFFu) + area / 3) << names[i];
  }
  // Nothing changed outside the boxes.
  size_t changed = 0, outside = 0;
  for (int y = 0; y < screen.Size(); ++y)
    for (int x = 0; x < screen.Size(); ++x) {
      const size_t at = (size_t(screen.Size() - 1 - y) * size_t(screen.Size()) + size_t(x)) * 4;
      if (std::equal(before.begin() + long(at), before.begin() + long(at) + 4, screen.Pixels().begin() + long(at)))
        continue;
      ++changed;
      bool in = false;
      for (const rectf& r : boxes) in = in || (x >= r.left - 1 && x <= r.right + 1 && y >= r.top - 1 && y <= r.bottom + 1);
      outside += !in;
    }
  EXPECT_GT(changed, 0u);
  EXPECT_EQ(0u, outside);
  if (getenv("SERVICE_HOST_DEMO")) {
    printf("route labels drawn: route_labels_andorra.png (%d labels on the stretches where the routes differ)\n",
           shown.GetCount());
    fflush(stdout);
  }
  nav.GetRouteLabels().SetHost(CNavigationService::CRouteLabelMgr::SceneHost());
  server->SetCurrentMapService(nullptr);
  shown.Clear();
}

}  // namespace
}  // namespace jsr_test
