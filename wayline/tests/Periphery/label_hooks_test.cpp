// Label projection, icon-string comparisons, engine hooks and the square
// record of the world map.
#include "Platform/Periphery/LabelHooks.h"
#include "periphery_fixture.h"

namespace periphery_test {
namespace {

class LabelHooks : public PeripheryTest {};

TEST_F(LabelHooks, ProjectionKeepsScalesAndProjectsThroughTheCamera) {
  C3DCamera camera;
  camera.longitudeScale = 0.5f;
  camera.inverseLongitudeScale = 2.0f;
  camera.eye[0] = 3200;
  camera.eye[2] = 6400;
  // Screen = camera units / 64 plus an offset (an affine camera).
  camera.screenAffine[0] = 1.0 / 64;
  camera.screenAffine[2] = 0.5;
  camera.screenAffine[4] = -1.0 / 64;
  camera.screenAffine[5] = 100;
  TLabelProjection p;
  const int32 origin[2] = {1000, -20};
  p.Set(&camera, origin);
  EXPECT_TRUE(p.scaleChanged);
  EXPECT_EQ(32000, p.origin32[0]);
  EXPECT_EQ(-640, p.origin32[1]);
  EXPECT_EQ(int32(0.5f * (32000 - 3200)), p.eyeOffset[0]);
  EXPECT_EQ(-640 - 6400, p.eyeOffset[1]);
  EXPECT_EQ(64.0f, p.inverseScale32);
  EXPECT_EQ(0.5f / 32, p.scaleBy32);
  p.Set(&camera, origin);
  EXPECT_FALSE(p.scaleChanged);

  // The origin itself: 32000 / 64 + 0.5 = 500.5 -> 501 (half away from
  // zero); 640 / 64 + 100 = 110.
  const float zero[2] = {0, 0};
  int32 screen[2];
  p.ToScreen(zero, screen);
  EXPECT_EQ(501, screen[0]);
  EXPECT_EQ(110, screen[1]);
  float fs[2];
  p.ToScreenF(zero, fs);
  EXPECT_FLOAT_EQ(500.5f, fs[0]);
  // x in longitude-scaled units (x inverseScale x 32), y against the axis.
  const float local[2] = {1.0f, 2.0f};
  p.ToScreenF(local, fs);
  EXPECT_FLOAT_EQ((32000 + 64) / 64.0f + 0.5f, fs[0]);
  EXPECT_FLOAT_EQ((640 + 64) / 64.0f + 100, fs[1]);
  camera.screenAffine[2] = -0.5;
  p.ToScreen(zero, screen);
  EXPECT_EQ(500, screen[0]);  // 499.5 -> 500
  camera.longitudeScale = 0.25f;
  p.Set(&camera, origin);
  EXPECT_TRUE(p.scaleChanged);
}

TEST_F(LabelHooks, IconStringsCompareAsTheirSlotsSay) {
  tq7Api::Icon::String abcd("abcd");
  tq7ApiImpl::TStringImpl abc(u"abc");
  const tq7Api::IString& s = abcd;
  EXPECT_EQ(0, s.Compare(static_cast<const tq7Api::IString&>(abc)));  // three units only
  EXPECT_EQ(1, s.Compare("abc"));
  EXPECT_EQ(0, s.Compare("abcd"));
  EXPECT_EQ(-1, s.Compare("abce"));
  tq7Api::Icon::String mixed("ÄBcD");
  tq7ApiImpl::TStringImpl plain(u"abcd");
  EXPECT_EQ(0, mixed.CompareNoCase(plain));
  EXPECT_EQ(-1, abc.CompareNoCase(abcd));
  EXPECT_EQ(0, tq7Api::Icon::String("caf\xC3\xA9").Compare("caf\xC3\xA9"));
}

// An IString whose buffer is null.
class NullText : public tq7ApiImpl::TStringImpl {
 public:
  const wchar* GetBuffer() const override { return nullptr; }
  uint32 GetLength() const override { return 100; }
};

TEST_F(LabelHooks, ANullOtherTextIsReportedNotRead) {
  tq7Api::Icon::String s("x");
  NullText null;
  s.Compare(static_cast<const tq7Api::IString&>(null));
  s.CompareNoCase(null);
  s.Compare(static_cast<const char*>(nullptr));
  EXPECT_EQ(3, log->Count("pszStr != NULL"));
  EXPECT_EQ(3, log->Count("Platform/StringBaseW"));
}

class AccountListener : public tq7Api::ITQ7CommonUIListener {
 public:
  void GetUserAccount(int32 provider, tq7Api::IString& name, tq7Api::IString& id) override {
    providers.push_back(provider);
    name.SetUTF8(("user" + std::to_string(provider)).c_str());
    id.SetUTF8("id");
  }
  std::vector<int32> providers;
};

TEST_F(LabelHooks, AccountNamesComeFromTheListener) {
  EXPECT_TRUE(TQ7StrOpsLoadData());
  TQ7StrOpsFreeData();
  EXPECT_TRUE(GetUserAccountNameString(3).IsEmpty());
  AccountListener l;
  TQ7SetCommonUIListener(&l);
  for (int32 p : {3, 0, 1, 2}) EXPECT_EQ("user" + std::to_string(p), N(GetUserAccountNameString(p).GetBuffer()));
  EXPECT_EQ((std::vector<int32>{3, 0, 1, 2}), l.providers);
  TQ7SetCommonUIListener(nullptr);
}

std::vector<int32>& Destroyed() {
  static std::vector<int32> v;
  return v;
}

TEST_F(LabelHooks, SquareDataStartsEmptyAndDestroysNamesFirst) {
  const uint32 before = Usage();
  {
    CSquareData sq;
    EXPECT_EQ(0x7FFE0000u, sq.flags);
    EXPECT_EQ((std::vector<int32>{0, -1, 0}), std::vector<int32>(sq.trailing, sq.trailing + 3));
    EXPECT_EQ(0u, sq.lines1.size() + sq.areas1.size() + sq.areas2.size() + sq.lines2.size() + sq.names.size());
    for (uint32 m : {sq.lines1.map_size(), sq.areas1.map_size(), sq.areas2.map_size(), sq.lines2.map_size(),
                     sq.names.map_size()})
      EXPECT_EQ(1u, m);
    sq.lines1.push_back(TSquareLine());
    sq.areas2.push_back(TSquareArea());
    sq.lines2.push_back(TSquareLine());
    TSquareName n;
    n.name = tq7PWString("Main Street, a name long enough to need its own block");
    sq.names.push_back(n);
    Destroyed().clear();
    TSquareItem::s_destroyed = [](int32 kind) { Destroyed().push_back(kind); };
  }
  TSquareItem::s_destroyed = nullptr;
  // Lists in reverse order: list 4 (a line), list 3 (an area), list 1.
  EXPECT_EQ((std::vector<int32>{1, 2, 1}), Destroyed());
  EXPECT_EQ(before, Usage());
}

}  // namespace
}  // namespace periphery_test
