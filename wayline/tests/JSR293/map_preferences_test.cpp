// The display preferences of map services made through the service client
// over the real engine on the written Andorra map: what a service answers
// without a rendering context, the tilt and perspective on the view's camera
// controller, the satellite mode through the scene, the screen elements and
// their areas under each screen orientation, the turned viewport, and colour
// schemes saved, listed, loaded and named.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "Engine/Camera/3DCamera.h"
#include "Engine/Camera/MapController.h"
#include "Engine/Graphics/CursorRenderer.h"
#include "Engine/Graphics/EngineRenderer.h"
#include "Engine/Graphics/IScreenOverlays.h"
#include "Engine/Graphics/Software/CompassRenderer.h"
#include "Engine/Managers/LayerMgr.h"
#include "Engine/Managers/SceneMgr.h"
#include "Engine/Navigation/MapServiceStyle.h"
#include "MapControlsApi.h"
#include "MapCustomizationApi.h"
#include "Platform/TQ7Platform.h"
#include "support/object_screen_overlays.h"
#include "support/recording_renderer.h"
#include "support/client_bitmap.h"
#include "support/host_icon.h"
#include "Platform/Periphery/ApiList.h"
#include "andorra_host.h"
#include "support/sized_gl_context.h"
#include "support/frame_listener.h"
#include "support/clock_calls.h"

namespace jsr_test {
namespace {

using tq7Api::TScreenRect;
using tq7ApiImpl::TStringImpl;

using SizedContext = wayline_test::SizedGLContext;

// The std::string is built from the temporary tq7PAString's buffer inside the return expression,
// so it owns its characters by the time the temporary dies.
std::string Utf8(const tq7Api::IString& s) { return tq7PAString(s.GetBuffer()).GetString(); }

// Written as "x y width height", so one string comparison covers all four values and a failure
// prints the whole rectangle.
std::string Rect(const TScreenRect& r) {
  return std::to_string(r.x) + " " + std::to_string(r.y) + " " + std::to_string(r.width) + " " +
         std::to_string(r.height);
}
// Prints the four numbers as they stand, so their meaning depends on who filled them:
// ToDeviceCorners gives two corner points, while ToDeviceRect and GetElementArea give a first
// corner followed by a signed width and height.
std::string Rect(const int32 r[4]) {
  return std::to_string(r[0]) + " " + std::to_string(r[1]) + " " + std::to_string(r[2]) + " " + std::to_string(r[3]);
}

// The two contexts are members because AttachRenderingArea takes their address and the view goes
// on using them after Attached returns. GoogleTest destroys the members after TearDown, so an area
// still attached at the end of a test body has its context for the whole tear-down.
class MapPreferencesTest : public AndorraHost {
 protected:
  void SetUp() override {
    AndorraHost::SetUp();
    // A failed ASSERT in the base SetUp returns from that function alone. Without this check the
    // resource files would be made on a host that is only half set up.
    if (HasFatalFailure()) return;
    MakeResourceFiles();
  }
  // Null is possible: ASSERT macros need a function returning void, so a failure is recorded here
  // and the tests assert on the pointer before they use it.
  CMapService* Make() {
    CMapService* s = client().CreateMapService(nullptr);
    EXPECT_NE(nullptr, s);
    return s;
  }
  CMapService* Attached(SizedContext& context) {
    CMapService* s = Make();
    if (s) {
      EXPECT_EQ(0, s->AttachRenderingArea(&context, 0));
    }
    return s;
  }
  // Asked of the renderer on each call, so the tests can read it again after a change of
  // orientation or view area.
  const recti& Viewport() { return engine->GetRenderer()->GetViewportRect(); }
  SizedContext portrait{480, 800};
  SizedContext landscape{800, 480};
};

TEST_F(MapPreferencesTest, WithoutARenderingContextNothingChanges) {
  CMapService* s = Make();
  ASSERT_NE(nullptr, s);
  tq7Api::IMapServicePreferences* p = s->GetPreferences();
  ASSERT_NE(nullptr, p);
  // Throughout this test each setter is followed by its getter: a void setter drops its value, and
  // one with a result answers an error such as -15, -4 or -17. Either way the old value must still
  // be read back.
  p->SetNightColors(true, 0);
  EXPECT_FALSE(p->GetNightColors());
  EXPECT_FALSE(p->SetColorScheme(TStringImpl("/nowhere/Day.lgd")));
  EXPECT_EQ(0, p->SetCarModel(TStringImpl("car")));
  p->SetTiltAngle(45);
  EXPECT_EQ(0, p->GetTiltAngle());
  EXPECT_EQ(-15, p->SetMapViewArea(TScreenRect{0, 0, 100, 100}));
  EXPECT_EQ(-4, p->SetScreenElementArea(4, TScreenRect{1, 2, 3, 4}));
  EXPECT_EQ(-17, p->SetSatelliteMode(1));
  EXPECT_EQ(0, p->GetSatelliteMode());
  EXPECT_EQ(-15, p->SetScreenOrientation(1));
  EXPECT_EQ(0, p->GetScreenOrientation());
  p->SetScreenElementVisible(1, true);
  EXPECT_FALSE(p->IsScreenElementVisible(1));
  p->SetUserOption1(1);
  EXPECT_FALSE(p->GetUserOption1());
  EXPECT_EQ(0, p->GetMapViewPerspective());
  // The limits are answered without a camera controller too. The upper one is the value to which
  // the tilt test sees a request of 120 cut.
  EXPECT_EQ(-90, p->GetMinTiltAngle());
  EXPECT_EQ(90, p->GetMaxTiltAngle());
  // Pure stores work without one.
  p->SetUserOption2(true);
  EXPECT_TRUE(p->GetUserOption2());
  EXPECT_TRUE(p->GetUserOption4());
  p->SetUseMapColorSchemeDuringNavigation(true);
  EXPECT_TRUE(p->GetUseMapColorSchemeDuringNavigation());
  EXPECT_TRUE(s->GetUseMapColorSchemeDuringNavigation());
  EXPECT_EQ(s->GetLayerMgr(), p->GetMapLayers());
  EXPECT_EQ(&s->GetPaths(), p->GetPaths());
  EXPECT_EQ(&s->GetLandmarkDisplayCustomization(), p->GetLandmarkDisplayCustomization());
  EXPECT_EQ(static_cast<tq7Api::IList<tq7Api::IRoute>*>(s->GetRoutesCollection()), p->GetRouteList())
      << "the route list is the shown routes' collection";
  // The customisation of the view's engine objects answers its defaults.
  tq7Api::IMapCustomization& c = s->Customization();
  tq7Api::TXy offset;
  offset.x = 10, offset.y = 10;
  // 1 is the answer without a view. With a view and no car model the same getter answers 0, as the
  // test of the view's objects shows.
  EXPECT_EQ(1, c.GetNavigationArrowType());
  // Without a view the result is 0 although the offset still reads 0 afterwards. With one, offsets
  // out of range are answered with -12.
  EXPECT_EQ(0, c.SetNavigationArrowOffset(offset));
  EXPECT_EQ(0, c.GetNavigationArrowOffset().x);
  EXPECT_FALSE(c.GetSceneDisplaySwitch());
  EXPECT_EQ(0u, c.GetRouteLineColor(0));
  p->GetPoiNameFilter()->SetUTF8("caf");
  EXPECT_EQ("caf", Utf8(*p->GetPoiNameFilter()));
}

TEST_F(MapPreferencesTest, TiltIsClampedRoundedAndLeftAloneWithinAThousandthOfADegree) {
  CMapService* s = Attached(portrait);
  ASSERT_NE(nullptr, s);
  tq7Api::IMapServicePreferences* p = s->GetPreferences();
  CMapController* mc = engine->GetMapController();
  ASSERT_NE(nullptr, mc);
  p->SetTiltAngle(120);
  EXPECT_EQ(90, p->GetTiltAngle());
  p->SetTiltAngle(40);
  EXPECT_EQ(40, p->GetTiltAngle());
  // The service hands out the controller's tilt unrounded, hence the tolerance; the preferences'
  // getter rounds it to whole degrees.
  EXPECT_NEAR(40.0, s->GetTiltAngle(), 0.01);
  // The controller's tilt as the getter rounds it: halves away from zero.
  for (const auto& c : std::vector<std::pair<float, int32>>{{44.5f, 45}, {-44.5f, -45}, {44.4f, 44}}) {
    // Set on the controller directly, so that the preferences' setter plays no part and just the
    // getter's rounding is measured. The negative half matters: adding 0.5 and cutting off would
    // turn -44.5 into -44, where -45 is wanted.
    mc->SetTiltAngle(c.first);
    EXPECT_EQ(c.second, p->GetTiltAngle()) << c.first;
  }
}

TEST_F(MapPreferencesTest, PerspectiveSwitchesAtOnceWhenNotRenderingAndReportsOnLaterTicks) {
  CMapService* s = Attached(portrait);
  ASSERT_NE(nullptr, s);
  tq7Api::IMapServicePreferences* p = s->GetPreferences();
  CMapController* mc = engine->GetMapController();
  ASSERT_NE(nullptr, mc);
  // Puts the camera low over the map; UpdateView then applies the move, so the altitude check
  // below looks at the new position.
  mc->MoveCameraTo(vec2i(Units(1.52), Units(42.507)), 2000.0f, true);
  mc->UpdateView(false);
  // A precondition of the test: the camera has to be below the altitude threshold before the
  // perspective is switched.
  ASSERT_FALSE(mc->IsAboveAltitudeThreshold());
  mc->SetTiltAngle(45.0f);  // the 3D tilt the switch goes to
  // Starts from 2D so that the switch to 3D below is a real change. A null listener is accepted.
  p->SetMapViewPerspective(CMapServicePreferences::EMVP_2D, false, nullptr);
  ASSERT_EQ(CMapServicePreferences::EMVP_2D, p->GetMapViewPerspective());
  // Has to stay alive beyond the call it is passed to, because its notifications come during the
  // ticks further down.
  wayline_test::ProgressRecorder progress;
  p->SetMapViewPerspective(CMapServicePreferences::EMVP_3D, true, &progress);
  EXPECT_EQ(CMapServicePreferences::EMVP_3D, p->GetMapViewPerspective());
  EXPECT_FALSE(mc->GetCamera().IsFlatMode());
  // The view is already in 3D here but the listener has heard nothing: callers must not expect the
  // notifications inside the call itself.
  EXPECT_TRUE(progress.Calls().empty());
  Ticks(3);
  // The order counts as well as the content: one start, then one completion with result 0.
  EXPECT_EQ((std::vector<std::string>{"NotifyStart 1", "NotifyComplete 0"}), progress.Lines());
  p->SetMapViewPerspective(CMapServicePreferences::EMVP_2D, false, nullptr);
  EXPECT_EQ(CMapServicePreferences::EMVP_2D, p->GetMapViewPerspective());
}

TEST_F(MapPreferencesTest, SatelliteModeReachesTheSceneWithItsTwoLowBitsExchanged) {
  const std::vector<std::pair<uint32, uint32>> exchanged = {{0, 0}, {1, 2}, {2, 1}, {3, 3}, {4, 0}, {5, 2}, {7, 3}};
  // The two low bits trade places and higher bits are dropped: 5 is binary 101, its low bits 01
  // become 10, so the scene gets 2. 7 keeps both low bits and gives 3, while 4 has neither and
  // gives 0.
  for (const auto& e : exchanged) EXPECT_EQ(e.second, CMapServicePreferences::ExchangeSatelliteBits(e.first));
  CMapService* s = Attached(portrait);
  ASSERT_NE(nullptr, s);
  tq7Api::IMapServicePreferences* p = s->GetPreferences();
  // Mode 4 has no satellite bit: stored as 0, which the scene already has.
  EXPECT_EQ(0, p->SetSatelliteMode(4));
  EXPECT_EQ(0u, scene().GetSatelliteMode());
  // Mode 1 reaches the scene as 2 and reads back as 1, since exchanging the bits twice restores
  // any value from 0 to 3.
  EXPECT_EQ(0, p->SetSatelliteMode(1));
  EXPECT_EQ(2u, scene().GetSatelliteMode());
  EXPECT_EQ(1, p->GetSatelliteMode());
  EXPECT_EQ(0, p->SetSatelliteMode(2));
  EXPECT_EQ(1u, scene().GetSatelliteMode());
  EXPECT_EQ(2, p->GetSatelliteMode());
  // Going back to 0 from a mode in use shows that the scene's mode is cleared too, which the
  // earlier request for mode 4 could not show as the scene was at 0 already.
  EXPECT_EQ(0, p->SetSatelliteMode(0));
  EXPECT_EQ(0u, scene().GetSatelliteMode());
}

TEST_F(MapPreferencesTest, OrientationTurnsTheViewportAndTheElementAreas) {
  CMapService* s = Attached(portrait);
  ASSERT_NE(nullptr, s);
  tq7Api::IMapServicePreferences* p = s->GetPreferences();
  // The first set-up showed the compass.
  EXPECT_TRUE(p->IsScreenElementVisible(4));
  // Switched off with the number and read back through the constant, which ties
  // kScreenElementCompass to the flag 4 used in the rest of the test.
  p->SetScreenElementVisible(4, false);
  EXPECT_FALSE(p->IsScreenElementVisible(tq7Api::kScreenElementCompass));
  p->SetScreenElementVisible(4, true);
  p->SetScreenElementVisible(1, true);
  EXPECT_TRUE(p->IsScreenElementVisible(1));
  p->SetScreenElementVisible(1, false);
  EXPECT_FALSE(p->IsScreenElementVisible(1));
  // This option is fixed at 400: the setter accepts a call and leaves the value alone.
  EXPECT_EQ(400, p->GetUserOption5());
  p->SetUserOption5(7);
  EXPECT_EQ(400, p->GetUserOption5());

  // The view area: none without a size, else the renderer's viewport.
  EXPECT_EQ(-15, p->SetMapViewArea(TScreenRect{0, 0, 0, 600}));
  EXPECT_EQ(-15, p->SetMapViewArea(TScreenRect{0, 0, 400, 0}));
  ASSERT_EQ(0, p->SetMapViewArea(TScreenRect{0, 0, 400, 600}));
  EXPECT_EQ(400, Viewport().right - Viewport().left);
  EXPECT_EQ(600, Viewport().bottom - Viewport().top);

  // A quarter turn exchanges the sides of the 480 x 800 context and gives the viewport the whole
  // turned screen, so the 400 x 600 area set above no longer holds.
  ASSERT_EQ(0, p->SetScreenOrientation(1));
  EXPECT_EQ(1, p->GetScreenOrientation());
  EXPECT_EQ(800, Viewport().right - Viewport().left);
  EXPECT_EQ(480, Viewport().bottom - Viewport().top);
  // Logical {10, 20, 100, 50} on the turned screen (W 800, H 480): corners
  // (20, 470) and (70, 370).
  ASSERT_EQ(0, p->SetScreenElementArea(4, TScreenRect{10, 20, 100, 50}));
  // Receives a first corner and a signed size. With H 480 a logical (x, y) becomes (y, 480 - x):
  // (10, 20) gives (20, 470) and the opposite corner (110, 70) gives (70, 370). The differences
  // are 50 and -100, and the minus sign keeps the direction of the turn.
  int32 device[4];
  s->GetElementArea(4, device);
  EXPECT_EQ("20 470 50 -100", Rect(device));
  // The preferences give back the logical rectangle as it was set, whatever the turn; just the
  // service's own getter answers in device coordinates.
  EXPECT_EQ("10 20 100 50", Rect(p->GetScreenElementArea(4)));
  // Moves the element and keeps its size: (30, 40) turns into (40, 450), again with 50 and -100.
  p->SetScreenElementPosition(4, tq7Api::TXy{30, 40});
  s->GetElementArea(4, device);
  EXPECT_EQ("40 450 50 -100", Rect(device));
  // Other flags have no rectangle.
  EXPECT_EQ(-15, p->SetScreenElementArea(8, TScreenRect{1, 2, 3, 4}));
  EXPECT_EQ("0 0 0 0", Rect(p->GetScreenElementArea(8)));
  EXPECT_EQ("0 0 0 0", Rect(p->GetScreenElementArea(0)));

  // A context without a size refuses the turn.
  SizedContext empty(0, 0);
  CMapService* other = Make();
  ASSERT_NE(nullptr, other);
  EXPECT_EQ(-15, other->GetPreferences()->SetScreenOrientation(1));
}

TEST_F(MapPreferencesTest, LabelFreeAreasAndFollowingReachTheEngine) {
  CMapService* s = Attached(portrait);
  ASSERT_NE(nullptr, s);
  tq7Api::IMapServicePreferences* p = s->GetPreferences();
  tq7Api::TRect rects[2];
  rects[0].left = 0, rects[0].top = 0, rects[0].right = 100, rects[0].bottom = 50;
  rects[1].left = 200, rects[1].top = 300, rects[1].right = 480, rects[1].bottom = 400;
  p->SetNoLabelsRectangles(rects, 2);
  int32 count = 0;
  const recti* kept = scene().GetLabelMgr()->GetNoLabelsRectangles(count);
  // Fatal on a mismatch, because the lines below index the second rectangle.
  ASSERT_EQ(2, count);
  // The second rectangle is the one checked, so keeping the first one twice would not pass.
  EXPECT_EQ(200, kept[1].left);
  EXPECT_EQ(400, kept[1].bottom);
  EXPECT_FALSE(p->IsFollowGps());
  p->SetFollowGps(true);
  EXPECT_TRUE(p->IsFollowGps());
  p->SetFollowGps(false);
  EXPECT_FALSE(p->IsFollowGps());
  // The position cursor starts visible, unlike following, which starts off; so the change to test
  // here is hiding it.
  EXPECT_TRUE(p->IsPositionCursorVisible());
  p->SetPositionCursorVisible(false);
  EXPECT_FALSE(p->IsPositionCursorVisible());
}

TEST_F(MapPreferencesTest, CornersAndPointsFollowEachOrientation) {
  CMapService* s = Attached(landscape);
  ASSERT_NE(nullptr, s);
  tq7Api::IMapServicePreferences* p = s->GetPreferences();
  ASSERT_EQ(0, p->SetScreenOrientation(2));  // W 800, H 480
  int32 out[4];
  // Orientation 2 is a half turn: (x, y) becomes (800 - x, 480 - y). The corner (10, 20) goes to
  // (790, 460) and (110, 70) to (690, 410). The corners keep their order, so the first may be the
  // larger one.
  s->ToDeviceCorners(TScreenRect{10, 20, 100, 50}, out, false);
  EXPECT_EQ("790 460 690 410", Rect(out));
  // The same turn given as corner and size: 690 - 790 is -100 and 410 - 460 is -50.
  s->ToDeviceRect(TScreenRect{10, 20, 100, 50}, out);
  EXPECT_EQ("790 460 -100 -50", Rect(out));
  // (10, 20) on each orientation, W and H being the viewport's after the turn.
  struct Case {
    int32 orientation;
    bool inverse;
  };
  // Orientations 3 and 1 are checked in both directions. For 3, (x, y) goes forward to (W - y, x)
  // and an inverse call takes (x, y) to (y, W - x): (10, 20) goes to (W - 20, 10), and the inverse
  // of that is (10, 20) again.
  for (const Case& c : {Case{0, false}, Case{3, false}, Case{3, true}, Case{1, false}, Case{1, true}}) {
    ASSERT_EQ(0, p->SetScreenOrientation(c.orientation));
    // Read after the orientation is set, since a quarter turn exchanges width and height and the
    // expected points are measured from the new sides.
    const int32 W = Viewport().right - Viewport().left, H = Viewport().bottom - Viewport().top;
    const vec2i expected = c.orientation == 0 ? vec2i(10, 20)
                           : c.orientation == 3 ? (c.inverse ? vec2i(20, W - 10) : vec2i(W - 20, 10))
                                                : (c.inverse ? vec2i(H - 20, 10) : vec2i(20, H - 10));
    EXPECT_EQ(expected, s->RotatePoint(vec2i(10, 20), c.inverse)) << c.orientation << (c.inverse ? " inverse" : "");
  }
}

TEST_F(MapPreferencesTest, ColourSchemesAreListedLoadedAndNamedWithoutTheirExtensions) {
  CMapService* s = Attached(portrait);
  ASSERT_NE(nullptr, s);
  tq7Api::IMapServicePreferences* p = s->GetPreferences();
  tq7PWString folder;
  ASSERT_TRUE(scene().GetColorSchemesFolder(folder));
  const std::string dir = tq7PAString(folder).GetString();
  // A file without the scheme extension beside the real ones: the list below must leave it out,
  // and loading it at the end must fail.
  wayline_test::MakeFile(dir + "placeholder");
  ASSERT_NE(nullptr, p->GetColorScheme());
  for (const char* name : {"Day.lgd", "Day.night.lgd"}) {
    const std::string path = dir + name;
    // The name is appended straight to the folder, so the scene's folder path has to end in its
    // separator. Both schemes must be on disk before the list is asked for.
    ASSERT_EQ(0, p->GetColorScheme()->Save(TStringImpl(path.c_str()), true)) << path;
  }
  tq7ApiImpl::CListImpl<tq7Api::IString, TStringImpl> names;
  p->GetColorSchemes(names);
  std::vector<std::string> listed;
  for (int i = 0; i < names.Count(); ++i) listed.push_back(Utf8(*names.GetAt(i)));
  // The built-in scheme and the two files.
  ASSERT_EQ(3u, listed.size());
  for (const char* name : {"Day.lgd", "Day.night.lgd"}) {
    const std::string path = dir + name;
    EXPECT_TRUE(p->SetColorScheme(TStringImpl(path.c_str()))) << name;
    TStringImpl title;
    p->GetColorSchemeName(title);
    // Both files are called "Day": for "Day.night.lgd" the ".night" part goes along with ".lgd".
    EXPECT_EQ("Day", Utf8(title)) << name;
  }
  // A scheme that cannot be loaded is reported.
  EXPECT_FALSE(p->SetColorScheme(TStringImpl((dir + "Missing.lgd").c_str())));
  // Unlike Missing.lgd this file exists, so the refusal also covers a file that is there but
  // cannot be loaded as a scheme.
  EXPECT_FALSE(p->SetColorScheme(TStringImpl((dir + "placeholder").c_str())));
}

}  // namespace
}  // namespace jsr_test

namespace jsr_test {
namespace {

// Icons that count their live copies.
using CountedIcon = wayline_test::HostIcon;

TEST_F(MapPreferencesTest, CustomisationValuesAreCheckedAndKept) {
  CMapService* s = Make();
  ASSERT_NE(nullptr, s);
  CMapServiceCustomization& c = s->Customization();
  // A zoom level and the result expected for it, the same for the minimum and the maximum.
  struct Limit {
    int32 level, result;
  };
  // 0 and 95 are the ends of the accepted range, 96 and -1 lie just outside. The refused levels
  // come last, so the 0 read back below shows that a refusal leaves the last accepted level in
  // place.
  for (const Limit& l : {Limit{95, 0}, Limit{0, 0}, Limit{96, -12}, Limit{-1, -12}}) {
    EXPECT_EQ(l.result, c.SetMinZoomLevel(l.level)) << l.level;
    EXPECT_EQ(l.result, c.SetMaxZoomLevel(l.level)) << l.level;
  }
  EXPECT_EQ(0, c.GetMinZoomLevel());
  EXPECT_EQ(0, c.GetMaxZoomLevel());
  // Both ends of 0 to 1 are allowed for each coordinate.
  EXPECT_EQ(0, c.SetRelativeFocusPoint(0.5f, 1.0f));
  EXPECT_EQ(-12, c.SetRelativeFocusPoint(1.5f, 0.5f));
  // The pair is refused as a whole: 0.2 would be valid on its own, yet x must still be 0.5
  // afterwards.
  EXPECT_EQ(-12, c.SetRelativeFocusPoint(0.2f, -0.1f));
  EXPECT_FLOAT_EQ(0.5f, c.GetRelativeFocusPointX());
  EXPECT_FLOAT_EQ(1.0f, c.GetRelativeFocusPointY());
  // A style that was not set reads as value -1 in opaque black.
  EXPECT_EQ(-1, c.GetFirstCustomIconStyle().value);
  EXPECT_EQ(0xff000000u, c.GetFirstCustomIconStyle().colour);
  c.SetSecondCustomIconStyle(3, 0xff0000ffu);
  EXPECT_EQ(3, c.GetSecondCustomIconStyle().value);
}

TEST_F(MapPreferencesTest, CustomIconCopiesAreReleasedWhenReplacedAndWithTheService) {
  // Declared outside the block so that it outlives the icons, which count themselves in and out
  // through its address.
  int live = 0;
  {
    CountedIcon a(1, &live), b(2, &live);
    CMapService* s = Make();
    ASSERT_NE(nullptr, s);
    tq7Api::IIcon* first = s->Customization().SetFirstCustomIcon(a);
    ASSERT_NE(nullptr, first);
    EXPECT_NE(static_cast<tq7Api::IIcon*>(&a), first);
    // The two originals and the service's copy. The caller's icon is not held, so it may go once
    // the call is over.
    EXPECT_EQ(3, live);
    s->Customization().SetFirstCustomIcon(b);
    EXPECT_EQ(2u, s->Customization().GetFirstCustomIcon()->GetId());
    EXPECT_EQ(3, live);  // the first copy went
    s->Customization().SetSecondCustomIcon(a);
    // The second place holds a copy of its own: two originals and two copies.
    EXPECT_EQ(4, live);
    s->Release();
    // Releasing the service drops both of its copies and leaves the two originals, which go at the
    // end of the block.
    EXPECT_EQ(2, live);
  }
  EXPECT_EQ(0, live);
}

TEST_F(MapPreferencesTest, TurnIconsTakeTheSetColoursReversedOrTheDayAndNightOnes) {
  CMapService* s = Attached(portrait);
  ASSERT_NE(nullptr, s);
  CMapServiceCustomization& c = s->Customization();
  uint32 colours[4];
  // Captures the array by reference, so each call formats what the last GetTurnIconColorsInUse
  // wrote. The text is 4 x 8 digits and 3 blanks, 35 characters, well within the 64 of the buffer.
  auto Text = [&colours] {
    char t[64];
    snprintf(t, sizeof t, "%08x %08x %08x %08x", colours[0], colours[1], colours[2], colours[3]);
    return std::string(t);
  };
  c.GetTurnIconColorsInUse(colours);
  EXPECT_EQ("ffafafaf ffafafaf ffffffff ff000000", Text());
  s->GetPreferences()->SetNightColors(true, 0);
  c.GetTurnIconColorsInUse(colours);
  EXPECT_EQ("ff7d7d7d ff7d7d7d ff000000 ffffffff", Text());
  // The guidance pictures read the current service's.
  EXPECT_TRUE(CurrentMapServiceStyle().night);
  // Night mode alone does not count as set colours: the guidance pictures use this flag to tell
  // the two cases apart.
  EXPECT_FALSE(CurrentMapServiceStyle().hasJunctionColours);
  c.SetTurnIconColors(0xff000001u, 0xff000002u, 0xff000003u, 0xff000004u);
  // Night is still on here, so the set colours take precedence over the night ones. They come back
  // last to first: the colour passed fourth is in place 0.
  c.GetTurnIconColorsInUse(colours);
  EXPECT_EQ("ff000004 ff000003 ff000002 ff000001", Text());
  EXPECT_TRUE(CurrentMapServiceStyle().hasJunctionColours);
  EXPECT_EQ(0xff000004u, CurrentMapServiceStyle().junctionColours[0]);
  EXPECT_EQ(0xff000001u, CurrentMapServiceStyle().junctionColours[3]);
  // Leaving night mode changes the style's flag at once.
  s->GetPreferences()->SetNightColors(false, 2000);
  EXPECT_FALSE(CurrentMapServiceStyle().night);
  EXPECT_TRUE(s->GetPreferences()->GetNightColors() == false);
}

// Screen overlays over a real compass and cursor (no GL renderer: their
// textures are never made here).
using wayline_test::ObjectOverlays;

// With a rendering context the customisation reaches the view's arrow,
// horizon, cursor, compass, route colours and the scene's flags, which
// follow the view when another service becomes current.
TEST_F(MapPreferencesTest, TheCustomisationReachesTheViewsArrowHorizonCursorCompassAndRouteColours) {
  // Lives outside the block, so the final check for 0 comes after the local icons are gone and
  // covers copies still held by the engine.
  int live = 0;
  {
    ObjectOverlays overlays;
    // The scene now points at a local object, so the pointer has to be taken back before the block
    // ends.
    scene().SetScreenOverlays(&overlays);
    CMapService* s = Attached(portrait);
    ASSERT_NE(nullptr, s);
    tq7Api::IMapCustomization& c = s->Customization();

    // The arrow: its size (offset) within half the screen, the 480 x 800
    // default, its kind without a following car.
    tq7Api::TXy offset = c.GetNavigationArrowOffset();
    EXPECT_EQ(81, offset.x);
    EXPECT_EQ(81, offset.y);
    EXPECT_EQ(0, c.GetNavigationArrowType()) << "no car model: kind 2";
    struct Offset {
      int32 x, y, result;
    };
    // Half of 480 x 800 is 240 x 400, and both limits are included: 241 and 401 are refused, as is
    // -1. The accepted pair comes last, so it is the one read back.
    for (const Offset& o : {Offset{241, 10, -12}, Offset{10, 401, -12}, Offset{-1, 0, -12}, Offset{240, 400, 0}}) {
      offset.x = o.x, offset.y = o.y;
      EXPECT_EQ(o.result, c.SetNavigationArrowOffset(offset)) << o.x << " " << o.y;
    }
    offset = c.GetNavigationArrowOffset();
    EXPECT_EQ(240, offset.x);
    EXPECT_EQ(400, offset.y);

    // Eight position textures, copied.
    std::vector<std::unique_ptr<CountedIcon>> gps;
    for (uint32 i = 1; i <= 8; ++i) gps.emplace_back(new CountedIcon(100 + i, &live));
    c.SetGpsTexture(*gps[0], *gps[1], *gps[2], *gps[3], *gps[4], *gps[5], *gps[6], *gps[7]);
    // Eight originals and eight copies held by the arrow.
    EXPECT_EQ(16, live);
    CNavigationArrow* arrow = scene().GetNavigationSys().GetArrow();
    ASSERT_NE(nullptr, arrow->GetGpsTexture(3));
    // The index counts from 0, so 3 is the fourth icon, made with the id 100 + 4.
    EXPECT_EQ(104u, arrow->GetGpsTexture(3)->GetId());

    // The horizon: the first colour opaque with its lighter variant, the
    // second opaque and clear.
    c.SetHorizonColors(0x80FF6400u, 0x11223344u);
    // The alpha passed in, 0x80 here and 0x11 for the second colour, is not used: each colour is
    // stored once with alpha FF and once with 00. Red is the low byte, so 0xFF6400 reads as (0,
    // 100, 255).
    EXPECT_EQ(0xFFFF6400u, scene().GetHorizon().GetDayColors()[0]);
    EXPECT_EQ(0x00FF7B26u, scene().GetHorizon().GetDayColors()[1]) << "(0, 100, 255) lightened to (38, 123, 255)";
    EXPECT_EQ(0xFF223344u, scene().GetHorizon().GetNightColors()[0]);
    // The second colour is not lightened, in contrast to the first: the same 223344 stands in both
    // places.
    EXPECT_EQ(0x00223344u, scene().GetHorizon().GetNightColors()[1]);

    // The cursor's icon and its texture size; the compass keeps an icon of
    // the same id.
    CountedIcon cursorIcon(7, &live), needle(6003, &live), other(6001, &live);
    tq7Api::TSize size;
    size.width = 100, size.height = 60;
    c.SetPositionCursorIcon(cursorIcon, size);
    // The sides go up to the next power of two: 100 to 128 and 60 to 64.
    EXPECT_EQ(128, overlays.cursor.GetTextureWidth());
    EXPECT_EQ(64, overlays.cursor.GetTextureHeight());
    c.SetCompassIcons(nullptr, &needle);
    ASSERT_NE(nullptr, overlays.compass.GetNeedleIcon());
    // Kept to compare addresses: a fresh copy with the same id would be a different object.
    const tq7Api::IIcon* held = overlays.compass.GetNeedleIcon();
    EXPECT_EQ(6003u, held->GetId());
    EXPECT_EQ(nullptr, overlays.compass.GetBackgroundIcon()) << "a null icon keeps its place";
    c.SetCompassIcons(nullptr, &needle);
    EXPECT_EQ(held, overlays.compass.GetNeedleIcon()) << "the same id is not copied again";
    // The overload taking references sets both icons; the needle has the id already held.
    c.SetCompassIcons(other, needle);
    EXPECT_EQ(6001u, overlays.compass.GetBackgroundIcon()->GetId());

    // Route line colours: kinds 0 to 3 are the route layer's variants 3 to 0.
    c.SetRouteLineColor(0, 0xFF0000FFu);
    c.SetRouteLineColor(3, 0xFF00FF00u);
    EXPECT_EQ(0xFF0000FFu, c.GetRouteLineColor(0));
    EXPECT_EQ(0xFF00FF00u, c.GetRouteLineColor(3));
    uint32 variant = 0;
    // Kind 0 is variant 3 - 0, which is eColor3, so the colour set through the customisation must
    // be found there in the layer manager.
    ASSERT_TRUE(scene().GetLayerMgr()->GetLayerColor(CLayerMgr::eRoutes, CLayerMgr::eRouteRoadBlock, false, variant,
                                                     CLayer::eColor3));
    EXPECT_EQ(0xFF0000FFu, variant);
    // Just past the last kind: the call has no effect and the getter answers 0.
    c.SetRouteLineColor(4, 0xFFFFFFFFu);
    EXPECT_EQ(0u, c.GetRouteLineColor(4));

    // The navigation view and the display switch are the view's: a second
    // service sees its own, and the first finds its own again.
    c.SetNavigationViewMode(2);
    EXPECT_TRUE(scene().IsNavigationView());
    // Mode 2 turns the navigation view on and leaves a request of 1 on the scene; mode 0, used
    // further down, turns it off.
    EXPECT_EQ(1, scene().GetNavigationViewRequest());
    c.SetNavigationViewMode(7);
    EXPECT_TRUE(scene().IsNavigationView()) << "other modes leave it";
    c.SetSceneDisplaySwitch(true);
    EXPECT_TRUE(c.GetSceneDisplaySwitch());
    EXPECT_TRUE(s->IsNavigationViewShown());
    SizedContext second{480, 800};
    // Attaching makes this service the current one, so the scene's flags now belong to it, and the
    // first service has to answer from what was saved with its view.
    CMapService* b = Attached(second);
    ASSERT_NE(nullptr, b);
    EXPECT_FALSE(b->Customization().GetSceneDisplaySwitch());
    EXPECT_FALSE(b->IsNavigationViewShown());
    EXPECT_TRUE(s->IsNavigationViewShown()) << "kept in its saved view";
    EXPECT_TRUE(c.GetSceneDisplaySwitch());
    // Sent to the first service while the second is current: it must change the first one's saved
    // view.
    c.SetNavigationViewMode(0);
    EXPECT_FALSE(s->IsNavigationViewShown());
    // Both services go before their contexts and before the overlays are taken from the scene.
    client().ReleaseMapService(b);
    client().ReleaseMapService(s);
    scene().SetScreenOverlays(nullptr);
    // The arrow belongs to the scene and outlives both services, so its eight texture copies have
    // to be dropped by hand for the count to reach 0.
    arrow->SetGpsTexture(nullptr);
  }
  EXPECT_EQ(0, live);
}

// The customisation interface answers the service's query; the fade line
// and transparencies wait for the view's camera controller and reach it
// with the rendering context.
TEST_F(MapPreferencesTest, TheCustomisationInterfaceKeepsFadeValuesUntilTheControllerExists) {
  CMapService* s = Make();
  ASSERT_NE(nullptr, s);
  auto* c = static_cast<tq7Api::IMapCustomization*>(s->QueryInterface(tq7Api::kMapCustomizationInterfaceId));
  ASSERT_NE(nullptr, c);
  EXPECT_EQ(static_cast<tq7Api::IMapCustomization*>(&s->Customization()), c);
  // Marker values that differ from each other, so an untouched or an exchanged output shows.
  uint32 from = 7, to = 9;
  c->GetMapFadeTransparency(from, to);
  EXPECT_EQ(7u, from) << "nothing kept: the outputs stay";
  EXPECT_EQ(9u, to);
  tq7Api::TXy a, b;
  a.x = 10, a.y = 700;
  b.x = 10, b.y = 500;
  c->SetMapFadeLine(1, a, b);
  EXPECT_EQ(uint16(CMapService::kPendingFocus), s->GetPendingSettings().mask) << "the line alone is kept";
  c->GetMapFadeTransparency(from, to);
  EXPECT_EQ(7u, from);
  // Percentages above 100 are refused with -4; 100 itself is accepted on the next line.
  EXPECT_EQ(-4, c->SetMapFadeTransparency(101, 0));
  EXPECT_EQ(0, c->SetMapFadeTransparency(50, 100));
  c->GetMapFadeTransparency(from, to);
  EXPECT_EQ(50u, from);
  EXPECT_EQ(100u, to);

  ASSERT_EQ(0, s->AttachRenderingArea(&portrait, 0));
  // The mask is empty once the kept values have been handed to the controller, so they are not
  // applied a second time.
  EXPECT_EQ(0, s->GetPendingSettings().mask);
  CMapController* mc = engine->GetMapController();
  ASSERT_NE(nullptr, mc);
  EXPECT_TRUE(mc->IsFadeEnabled());
  vec2i p1, p2;
  mc->GetScreenLine(p1, p2);
  EXPECT_EQ(vec2i(10, 700), p1);
  EXPECT_EQ(vec2i(10, 500), p2);
  // Transparency in per cent becomes opacity out of 255: 50 leaves 127.5, rounded to 128, and 100
  // leaves 0.
  EXPECT_EQ(128, mc->GetFadeOpacity(0));
  EXPECT_EQ(0, mc->GetFadeOpacity(1));
  // The controller exists now, so the values reach it directly and nothing waits for an attach.
  EXPECT_EQ(0, c->SetMapFadeTransparency(0, 100));
  EXPECT_EQ(255, mc->GetFadeOpacity(0));
  EXPECT_EQ(0, mc->GetFadeOpacity(1));
  c->GetMapFadeTransparency(from, to);
  EXPECT_EQ(0u, from);
  EXPECT_EQ(100u, to);
  // A first argument of 0 turns the fade off, whatever points come with it.
  c->SetMapFadeLine(0, a, b);
  EXPECT_FALSE(mc->IsFadeEnabled());
  // The focus point goes to the controller in device coordinates and comes
  // back logical.
  s->GetPreferences()->SetScreenOrientation(1);
  tq7Api::TXy focus;
  focus.x = 100, focus.y = 200;
  c->SetScreenFocusPoint(focus);
  // With H 480 the point (100, 200) turns into (200, 380); the way back gives (480 - 380, 200),
  // the logical point again.
  EXPECT_EQ(s->RotatePoint(vec2i(100, 200), false), mc->GetScreenPivot());
  // Without this a rotation that did nothing would pass both the check above and the round trip
  // below.
  EXPECT_NE(vec2i(100, 200), mc->GetScreenPivot());
  const tq7Api::TXy back = c->GetScreenFocusPoint();
  EXPECT_EQ(100, back.x);
  EXPECT_EQ(200, back.y);
}

TEST_F(MapPreferencesTest, TheScaleBarTextGoesWithTheViewState) {
  CMapService* s = Attached(portrait);
  ASSERT_NE(nullptr, s);
  s->Customization().SetScaleBarText(14, 2);
  EXPECT_TRUE(s->Customization().IsScaleBarTextSet());
  EXPECT_EQ(14, s->Customization().GetScaleBarFont());
  EXPECT_EQ(2, s->Customization().GetScaleBarTextAlign());
  s->DetachRenderingArea();
  // The text settings belong to the view, so they go when the rendering area is detached, while
  // the service itself lives on.
  EXPECT_FALSE(s->Customization().IsScaleBarTextSet());
}


// Left, top, right and bottom, each cut to a whole number, so a fraction in a corner does not show
// in the text.
std::string Corners(const rectf& r) {
  return std::to_string(int32(r.left)) + " " + std::to_string(int32(r.top)) + " " + std::to_string(int32(r.right)) +
         " " + std::to_string(int32(r.bottom));
}

TEST_F(MapPreferencesTest, TheControlsDrawWithTheEnginesRendererInTheLogicalScreen) {
  CMapService* s = Attached(landscape);
  ASSERT_NE(nullptr, s);
  auto* controls = static_cast<tq7Api::IMapControls*>(s->QueryInterface(tq7Api::kMapControlsInterfaceId));
  ASSERT_EQ(static_cast<tq7Api::IMapControls*>(s), controls);
  EXPECT_EQ(static_cast<tq7Api::IRouteAnimation*>(s), s->GetPreferences()->QueryMapInterface(20100119));
  EXPECT_EQ(static_cast<tq7Api::IMapDebugDetails*>(s), s->QueryInterface(20091216));
  // An unchecked cast: it relies on this host having started the engine with the recording
  // renderer.
  auto& r = *static_cast<CRecordingRenderer*>(engine->GetRenderer());
  ASSERT_EQ(0, s->GetPreferences()->SetScreenOrientation(2));  // W 800, H 480

  // Rectangles: filled over the turned corners; an outline of one-pixel
  // strips inside them, the fill mode set back to filled; texturing off
  // while drawing and on afterwards.
  r.fills.clear();
  controls->SetColor(0x80402010u);
  EXPECT_EQ(0x80402010u, r.GetColor());
  controls->DrawRectangle(TScreenRect{10, 20, 100, 50}, 1);
  ASSERT_EQ(1u, r.fills.size());
  // The turned corners are (790, 460) and (690, 410). The fill gets them in ascending order, so
  // its left and top are the smaller values.
  EXPECT_EQ("690 410 790 460", Corners(r.fills[0].rc));
  EXPECT_EQ(0x80402010u, r.fills[0].color);
  EXPECT_TRUE(r.IsStateEnabled(32));
  r.fills.clear();
  // Remembers the place in the call log, so the count further down covers this one outline.
  const size_t mark = Mark();
  controls->DrawRectangle(TScreenRect{10, 20, 100, 50}, 0);
  ASSERT_EQ(4u, r.fills.size());
  rectf bounds = r.fills[0].rc;
  float area = 0;
  // Collects the union of the strips and the sum of their areas. The union proves that they reach
  // the rectangle's edges, the sum that they do not cover each other.
  for (const auto& f : r.fills) {
    bounds.left = std::min(bounds.left, f.rc.left), bounds.top = std::min(bounds.top, f.rc.top);
    bounds.right = std::max(bounds.right, f.rc.right), bounds.bottom = std::max(bounds.bottom, f.rc.bottom);
    EXPECT_TRUE(f.rc.right - f.rc.left == 1 || f.rc.bottom - f.rc.top == 1);
    area += (f.rc.right - f.rc.left) * (f.rc.bottom - f.rc.top);
  }
  EXPECT_EQ("690 410 790 460", Corners(bounds));
  // Two rows of the full 100 and two columns of 50 - 2 = 48 make 296. Columns of the full height
  // would give 300 and paint the corners twice, which shows with a translucent colour.
  EXPECT_EQ(2 * 100 + 2 * 48, int32(area)) << "the strips do not overlap";
  EXPECT_EQ(1, CountSince(mark, "CRenderer::SetFillMode 1"));
  EXPECT_TRUE(r.IsStateEnabled(32));

  // Textures: the format from the bitmap's pixel format; an unknown one is
  // an assertion and 16 bits; a bitmap whose rows are too short is refused.
  struct Format {
    int32 pixelFormat, bytes;
    const char* loaded;
  } formats[] = {{0, 3, "3180"}, {1, 2, "3100"}, {2, 4, "4200"}, {3, 2, "3100"}};
  // Starts at the value that stands for no texture. The id from the last round of the loop is the
  // one drawn and deleted below.
  uint32 texture = 0xFFFFFFFFu;
  for (const Format& f : formats) {
    // The row length is exactly 8 pixels of the format's size, the shortest that is accepted.
    wayline_test::ClientBitmap bitmap(8, 4, f.pixelFormat, 8 * f.bytes, 0x5a);
    const size_t m = Mark();
    texture = controls->LoadTexture(bitmap);
    EXPECT_NE(0xFFFFFFFFu, texture) << f.pixelFormat;
    EXPECT_EQ(1, CountSince(m, std::string("CRenderer::LoadTexture 8 4 ") + f.loaded)) << f.pixelFormat;
  }
  // One assertion for the four loads, caused by the unknown format 3, whose texture is loaded all
  // the same.
  EXPECT_EQ(1, log().Count("Assert - \"false\""));
  // Eight pixels of 4 bytes need rows of 32 bytes and these have 16. Reading them as full rows
  // would run past the data, so the renderer must not be called.
  wayline_test::ClientBitmap shortRows(8, 4, 2, 8 * 2, 0x5a);
  size_t m = Mark();
  EXPECT_EQ(0xFFFFFFFFu, controls->LoadTexture(shortRows));
  EXPECT_EQ(0, CountSince(m, "CRenderer::LoadTexture"));

  // A texture over the turned corners, (0, 0) at the first (the corners are
  // put in order, the texture coordinates along with them, so the quad is
  // not culled); blending and texturing on for the draw only; id -1 draws
  // nothing.
  r.quads.clear();
  controls->DrawTexture(int32(texture), TScreenRect{10, 20, 100, 50}, 0.5, 1.0);
  controls->DrawTexture(-1, TScreenRect{10, 20, 100, 50}, 0.5, 1.0);
  // Two calls and one quad: the call with id -1 left nothing behind.
  ASSERT_EQ(1u, r.quads.size());
  EXPECT_EQ("690 410 790 460", Corners(r.quads[0].rc));
  // The second corner (690, 410) carries (0.5, 1). Ordering makes 690 the left and 410 the top
  // edge, so 0.5 and 1 move there with it and the picture stays turned.
  EXPECT_EQ(0.5f, r.quads[0].uv.left);
  EXPECT_EQ(0.0f, r.quads[0].uv.right) << "(0, 0) at the turned first corner (790, 460)";
  EXPECT_EQ(1.0f, r.quads[0].uv.top);
  EXPECT_EQ(0.0f, r.quads[0].uv.bottom);
  EXPECT_EQ(texture, r.quads[0].texture);
  EXPECT_FALSE(r.IsStateEnabled(256));
  m = Mark();
  EXPECT_EQ(1, controls->DeleteTexture(int32(texture)));
  EXPECT_EQ(1, CountSince(m, "CRenderer::DeleteTexture " + std::to_string(texture)));

  // Text centred on the turned point, black with a red outline of width 2;
  // the colour and pen width come back.
  r.texts.clear();
  // A width other than the outline's 2, so a pen that was not put back would show.
  r.SetPenWidth(3);
  controls->SetColor(0x11223344u);
  m = Mark();
  controls->DrawText(TStringImpl("OK"), 10, 20);
  ASSERT_EQ(1u, r.texts.size());
  EXPECT_EQ(u"OK", r.texts[0].text);
  EXPECT_EQ(vec2i(790, 460), r.texts[0].pos);
  EXPECT_EQ(0xFF0000FFu, r.texts[0].outline);
  EXPECT_EQ(2.0f, r.texts[0].outlineWidth);
  EXPECT_EQ(1, CountSince(m, "CRenderer::SetFont 18 1 4 32"));
  EXPECT_EQ(0x11223344u, r.GetColor());
  EXPECT_EQ(3, r.GetPenWidth());

  controls->SetBlending(true);
  EXPECT_TRUE(r.IsStateEnabled(256));
  controls->SetBlending(false);
  EXPECT_FALSE(r.IsStateEnabled(256));
  m = Mark();
  controls->SetScreenSpace(true);
  controls->SetScreenSpace(false);
  // The model transform is reset on entering screen space, after the projection is set; leaving it
  // just puts the projection back.
  EXPECT_EQ((std::vector<std::string>{"CRenderer::SetScreenProjection 1", "CRenderer::ResetModelTransform",
                                      "CRenderer::SetScreenProjection 0"}),
            Filter(Since(m), {"CRenderer::SetScreenProjection", "CRenderer::ResetModelTransform"}));
}

TEST_F(MapPreferencesTest, ASurfaceRotationAddsItsQuarterTurnsOnceWrapped) {
  CMapService* s = Make();
  ASSERT_NE(nullptr, s);
  // An orientation, the angle passed in and the angle expected, in radians.
  struct Case {
    int32 orientation;
    double angle, expected;
  } cases[] = {{3, 2.0, 0.4292036732051034}, {3, 1.0, 5.71238898038469}, {0, 2.0, 2.0}, {1, 0.5, 2.0707963267948966}};
  for (const Case& c : cases) {
    s->SetSurfaceOrientation(c.orientation);
    double a = c.angle;
    // Changes its argument in place. Orientation 3 adds three quarter turns, 4.7124: 2.0 becomes
    // 6.7124, which is past a full turn and loses 6.2832, leaving 0.4292. 1.0 becomes 5.7124 and
    // stays as it is.
    s->AddSurfaceRotation(a);
    EXPECT_NEAR(c.expected, a, 1e-12) << c.orientation << " " << c.angle;
  }
}

TEST_F(MapPreferencesTest, TheWatermarkStaysThreeSecondsAndFadesDuringTheFourth) {
  // The variant and the clock function are shared by the whole process, so both are put back at
  // the end for the tests that follow.
  const uint32 variant = tq7Platform::GetAppVariant();
  wayline_test::SetNowFunction(&wayline_test::FakeClock::ReadSigned);
  CMapService* s = Attached(portrait);
  ASSERT_NE(nullptr, s);
  tq7Platform::SetAppVariant(0);
  s->ShowWatermark();
  // The advances add up to 3000, 3001, 3500, 4000 and 5000 ms after the show. In the fourth second
  // alpha is 255 x (4000 - t) / 1000, cut to a whole number: 254.7 gives 254 and 127.5 gives 127.
  // Fading is already reported at full alpha.
  struct Step {
    uint64 advanceMs;
    int32 alpha;
    bool fading;
  } steps[] = {{3000, 255, true}, {1, 254, true}, {499, 127, true}, {500, 0, false}, {1000, 0, false}};
  for (const Step& st : steps) {
    wayline_test::FakeClock::Advance(st.advanceMs);
    EXPECT_EQ(st.alpha, s->GetWatermarkAlpha()) << st.advanceMs;
    EXPECT_EQ(st.fading, s->IsWatermarkFading()) << st.advanceMs;
  }
  // A forced frame shows none, right after a show too.
  s->ShowWatermark();
  struct Probe {
    CMapService* service;
    // A value that alpha does not take, so the check for 0 fails if the listener was not called at
    // all.
    int32 alpha = -1;
    static void Read(void* p) {
      auto* probe = static_cast<Probe*>(p);
      probe->alpha = probe->service->GetWatermarkAlpha();
    }
  } probe{s};
  {
    wayline_test::FrameListener frames(*s, [&probe] { Probe::Read(&probe); });
    s->RenderFrameNow();
  }
  EXPECT_EQ(0, probe.alpha) << "read inside the forced frame";
  // The forced frame hides the watermark for its own duration only; the show made before it is
  // still running.
  EXPECT_EQ(255, s->GetWatermarkAlpha());
  // The variants: 32 never fades; 16 is drawn only with 0x40 in its high half.
  struct Variant {
    // 48 contains both 32 and 16 and yet fades like variant 0, so permanence is not a matter of
    // the bit 32 alone.
    uint32 value;
    bool permanent, fading;
    int32 alphaLater;
  } variants[] = {{32, true, false, 255}, {16, false, false, 0}, {0x400010, true, false, 255}, {48, false, true, 0}};
  for (const Variant& v : variants) {
    tq7Platform::SetAppVariant(v.value);
    s->ShowWatermark();
    EXPECT_EQ(v.permanent, CMapService::IsWatermarkPermanent()) << v.value;
    EXPECT_EQ(v.fading, s->IsWatermarkFading()) << v.value;
    // Longer than the four seconds of a fading watermark, so an alpha of 255 afterwards means that
    // it stays.
    wayline_test::FakeClock::Advance(5000);
    EXPECT_EQ(v.alphaLater, s->GetWatermarkAlpha()) << v.value;
  }
  // Disabled: never drawn.
  tq7Platform::SetAppVariant(32);
  // Variant 32 would be drawn for good, so an alpha of 0 can come just from the switch.
  static_cast<tq7Api::IMapControls*>(s)->EnableWatermark(false);
  EXPECT_EQ(0, s->GetWatermarkAlpha());
  EXPECT_FALSE(s->IsWatermarkFading());
  tq7Platform::SetAppVariant(variant);
  wayline_test::SetNowFunction(nullptr);
}

TEST_F(MapPreferencesTest, TheAugmentedRealityModeSwitchesTheScenesCameraOnce) {
  CMapService* s = Make();
  ASSERT_NE(nullptr, s);
  // The result tells whether the mode was changed. It is false without a context and also when the
  // mode asked for is already on.
  EXPECT_FALSE(s->SetAugmentedRealityMode(true, false)) << "no rendering context";
  EXPECT_FALSE(s->IsAugmentedRealityMode());
  ASSERT_EQ(0, s->AttachRenderingArea(&portrait, 0));
  CMapController* mc = engine->GetMapController();
  ASSERT_NE(nullptr, mc);
  EXPECT_TRUE(s->SetAugmentedRealityMode(true, false));
  EXPECT_TRUE(s->IsAugmentedRealityMode());
  EXPECT_EQ(-30, mc->GetMinTiltAngle()) << "the camera view's limits";
  EXPECT_FALSE(s->SetAugmentedRealityMode(true, false)) << "already on";
  EXPECT_TRUE(s->SetAugmentedRealityMode(false, false));
  EXPECT_FALSE(s->IsAugmentedRealityMode());
  // Leaving the mode also brings back the map camera's own limit, 15 in place of the camera view's
  // -30.
  EXPECT_EQ(15, mc->GetMinTiltAngle());
}

}  // namespace
}  // namespace jsr_test
