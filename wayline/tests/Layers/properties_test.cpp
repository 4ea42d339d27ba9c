// Layer property values, record bodies, the built-in default tables and the
// property index, and the copy to companion layers.
#include <cfloat>
#include <cmath>
#include <cstring>

#include "Platform/Streams/MemStream.h"
#include "layers_fixture.h"

using namespace layers_test;

namespace {

// The result is the bare record body of one property. The stream has to be rewound before reading,
// since writing leaves its position at the end.
std::vector<uint8> Body(CLayerProperty& p) {
  tq7PBinMem mem;
  EXPECT_TRUE(p.write(mem));
  std::vector<uint8> out(size_t(mem.GetSize()));
  mem.SeekToBegin();
  if (!out.empty()) mem.Read(out.data(), uint32(out.size()));
  return out;
}

// Returns what read reports, so a test can pass a hand-made body and see whether it is refused.
// The property may be changed as a side effect.
bool ReadBody(CLayerProperty& p, const std::vector<uint8>& bytes) {
  tq7PBinMem mem;
  if (!bytes.empty()) mem.Write(bytes.data(), uint32(bytes.size()));
  mem.SeekToBegin();
  return p.read(mem);
}

// The factories take stored levels, so 46 and 122 here are the public levels 29 and 105. SetWidth
// and GetWidth work with the public ones.
CLayerProperty WidthProperty() {
  CLayerPropertyBase b;
  b.defaultValue = b.currentValue = CValue::Width(1.0f, 0.5f, 46);
  b.minimum = CValue::Width(0.0f, 0.0f, 46);
  b.maximum = CValue::Width(36.3f, 27.0f, 122);
  return CLayerProperty(b);
}

}  // namespace

TEST(LayerValue, WrongTypeGivesMinusFourAndChangesNothing) {
  // The value holds a colour, so each getter and setter for another type has to refuse. The
  // outputs start with odd numbers to reveal a getter that writes before it checks the type.
  CValue v = CValue::Unsigned(0xFF112233);
  float f = 7.5f;
  int32 i = 9;
  tq7Api::TFont font{1.0f, 2};
  float w = 1, o = 2;
  int32 lvl = 3;
  EXPECT_EQ(-4, v.GetFloat(f));
  EXPECT_EQ(-4, v.GetInteger(i));
  EXPECT_EQ(-4, v.GetFontItem(font));
  EXPECT_EQ(-4, v.GetWidth(w, o, lvl));
  EXPECT_EQ(-4, v.SetFloat(1.0f));
  EXPECT_EQ(-4, v.SetWidth(1, 1, 1));
  EXPECT_EQ(7.5f, f);
  EXPECT_EQ(9, i);
  EXPECT_EQ(3, lvl);
  EXPECT_EQ(0xFF112233u, v.a);
  uint32 u = 0;
  EXPECT_EQ(0, v.GetUnsigned(u));
  EXPECT_EQ(0xFF112233u, u);
}

TEST(LayerValue, WidthLevelsAreStoredSeventeenHigherAndWrittenSo) {
  CLayerProperty p = WidthProperty();
  // SetWidth adds 17 to the level: 29 is kept as 46, and the body holds 46 too. GetWidth takes the
  // 17 off again, so the round trip ends at 29.
  ASSERT_EQ(0, p.currentValue.SetWidth(2.5f, 0.25f, 29));
  EXPECT_EQ(46u, p.currentValue.c);
  std::vector<uint8> body = Body(p);
  // A width takes 1 type byte and 12 bytes of data, and the body holds two values: 2 * 13 = 26.
  ASSERT_EQ(26u, body.size());
  // Second value: type byte 3 at 13, then two floats, then int32 46.
  EXPECT_EQ(3, body[13]);
  // The level is put together byte by byte, lowest first, so the check fixes the byte order of the
  // record. It starts at 13 + 1 + 8 = 22.
  EXPECT_EQ(46, int(body[22]) | int(body[23]) << 8 | int(body[24]) << 16 | int(body[25]) << 24);
  CLayerProperty q = WidthProperty();
  ASSERT_TRUE(ReadBody(q, body));
  float w, o;
  int32 level;
  ASSERT_EQ(0, q.currentValue.GetWidth(w, o, level));
  EXPECT_EQ(2.5f, w);
  EXPECT_EQ(0.25f, o);
  EXPECT_EQ(29, level);
  tq7Api::TFont font{3.0f, 5};
  CValue fv = CValue::FontItem(0, 0);
  ASSERT_EQ(0, fv.SetFontItem(font));
  // A font item keeps its size in a and its level in b, while a width needs a and b for its two
  // floats and keeps the level in c. The level is shifted alike: 5 + 17 = 22.
  EXPECT_EQ(22u, fv.b);
}

TEST(LayerValue, BodySizesPerType) {
  struct Case {
    CValue v;
    size_t size;
  } cases[] = {{CValue::Unsigned(1), 10}, {CValue::Integer(-2), 10}, {CValue::Float(1.5f), 10},
               {CValue::Width(1, 2, 50), 26}, {CValue::FontItem(2, 60), 18}};
  // Each body is two values of equal layout, a type byte plus 4, 8 or 12 bytes, which gives 10, 18
  // or 26. The second type byte is therefore found at half the size.
  for (auto& c : cases) {
    CLayerPropertyBase b;
    b.defaultValue = b.currentValue = c.v;
    CLayerProperty p(b);
    std::vector<uint8> body = Body(p);
    EXPECT_EQ(c.size, body.size()) << c.v.type;
    EXPECT_EQ(c.v.type, body[0]);
    EXPECT_EQ(c.v.type, body[c.size / 2]);
  }
}

TEST(LayerValue, BadBodiesFailOrAreKeptInRange) {
  CLayerPropertyBase b;
  b.defaultValue = b.currentValue = CValue::Unsigned(0xFF0000FF);
  b.maximum = CValue::Unsigned(0xFFFFFFFF);
  CLayerProperty colour(b);
  // Type byte 7 and a short body fail.
  EXPECT_FALSE(ReadBody(colour, {7, 1, 2, 3, 4, 0, 1, 2, 3, 4}));
  // A colour body needs 10 bytes and this one ends after 3, inside the first value.
  EXPECT_FALSE(ReadBody(colour, {0, 1, 2}));
  // A float where a colour belongs is left out: the colour stays.
  CLayerProperty c2(b);
  // Both values are well-formed floats of 1.0 with type byte 2. Reading succeeds although neither
  // is taken over, so a true result doesn't mean that the property changed.
  ASSERT_TRUE(ReadBody(c2, {2, 0, 0, 0x80, 0x3F, 2, 0, 0, 0x80, 0x3F}));
  EXPECT_EQ(0u, c2.currentValue.type);
  EXPECT_EQ(0xFF0000FFu, c2.currentValue.a);
  // A width of 1e30 is brought down to the maximum; a NaN width is left out.
  CLayerProperty w = WidthProperty();
  CLayerProperty src = WidthProperty();
  // Level 500 is out of range as well. Each part of the width is limited on its own, which gives
  // 36.3, 27.0 and stored level 122.
  src.defaultValue.SetWidth(1e30f, 1e30f, 500);
  uint32 nan = 0x7FC00000;
  // The bits are copied straight into a, which holds the first width as a raw float pattern. Only
  // the current value is spoilt, so the default shows the limiting and the current one the
  // rejection.
  std::memcpy(&src.currentValue.a, &nan, 4);
  ASSERT_TRUE(ReadBody(w, Body(src)));
  EXPECT_EQ(36.3f, w.defaultValue.FloatA());
  EXPECT_EQ(27.0f, w.defaultValue.FloatB());
  EXPECT_EQ(122u, w.defaultValue.c);
  // The property being read keeps its own earlier width, 1.0, in place of the NaN.
  EXPECT_EQ(1.0f, w.currentValue.FloatA());
}

class DefaultsTest : public LayersTest {};

TEST_F(DefaultsTest, KeysValuesAndCounts) {
  // The table is indexed by group, layer and property position. Layers without default properties
  // have a null entry, so the third index needs a check first.
  TDefaultLayerProperty*** t = DefaultLayerProperties();
  ASSERT_NE(nullptr, t);
  const TDefaultLayerProperty* r100 = t[0][0];
  ASSERT_EQ(48u, DefaultLayerPropertyCount(0, 0));
  EXPECT_EQ(0x00000001u, r100[1].key);
  EXPECT_EQ(0xFF0099FFu, r100[1].defaultValue.a);
  EXPECT_EQ(0xFF027FCCu, r100[0].defaultValue.a);
  // The low half of a key counts the entries of one kind: 0x15 is 21, the last of the 22 width
  // steps that start at position 4. The 4 above it is the kind.
  EXPECT_EQ(0x00040015u, r100[25].key);
  EXPECT_EQ(3u, r100[4].defaultValue.type);
  EXPECT_FLOAT_EQ(0.0529f, r100[4].defaultValue.FloatA());
  EXPECT_FLOAT_EQ(0.2116f, r100[4].defaultValue.FloatB());
  EXPECT_EQ(46u, r100[4].defaultValue.c);
  EXPECT_FLOAT_EQ(13.225f, r100[25].defaultValue.FloatA());
  EXPECT_FLOAT_EQ(0.6876f, r100[25].defaultValue.FloatB());
  EXPECT_EQ(122u, r100[25].defaultValue.c);
  EXPECT_EQ(0x15810000u, t[3][5][0].key);  // airport day eColor1
  // The layer number sits above bit 22 and the kind below it, from bit 16: 0x02810000 >> 22 is 10,
  // and the remaining 1 is eColor1. The number in the key is not the position in the group, which
  // is 11 here.
  EXPECT_EQ(0x02810000u, t[0][11][0].key);  // tunnel: layer number 10
  EXPECT_EQ(0x04000000u, t[0][10][0].key);  // train transport: layer number 16
  EXPECT_EQ(0x40080808u, t[2][2][1].defaultValue.a);
  EXPECT_EQ(0x40808080u, t[2][2][2].defaultValue.a);
  EXPECT_EQ(0x400000F8u, t[2][4][1].defaultValue.a);
  EXPECT_EQ(nullptr, t[2][3]);
  EXPECT_EQ(nullptr, t[3][2]);
  EXPECT_EQ(nullptr, t[3][16]);
  uint32 total = 0;
  for (uint32 g = 0; g < kLayerGroupCount; ++g)
    for (uint32 l = 0; l < kLayersInGroup[g]; ++l) {
      // The count has to be 0 wherever the table entry is null, because the loop below uses the
      // entry without checking it.
      uint32 n = DefaultLayerPropertyCount(g, l);
      total += n;
      for (uint32 k = 0; k < n; ++k) {
        const TDefaultLayerProperty& r = t[g][l][k];
        EXPECT_TRUE(r.currentValue == r.defaultValue);
        CValue lo = r.minimum, hi = r.maximum;
        // The limits must have the type of the value itself; otherwise the range checks made while
        // reading a body would compare unlike data.
        EXPECT_EQ(r.defaultValue.type, lo.type);
        switch (r.defaultValue.type) {
          case 0: EXPECT_EQ(0xFFFFFFFFu, hi.a); break;
          case 1: EXPECT_EQ(0x7FFFFFFFu, hi.a); break;
          case 2: EXPECT_EQ(FLT_MAX, hi.FloatA()); break;
          case 3:
            EXPECT_EQ(36.3f, hi.FloatA());
            EXPECT_EQ(27.0f, hi.FloatB());
            // Stored levels run from 46 to 122, which is 29 to 105 for callers of GetWidth.
            EXPECT_EQ(46u, lo.c);
            EXPECT_EQ(122u, hi.c);
            break;
          case 4:
            EXPECT_EQ(50.0f, hi.FloatA());
            EXPECT_EQ(122u, hi.b);
            break;
        }
      }
    }
  // The sum over all layers catches a record lost or added in a layer that has no check of its
  // own.
  EXPECT_EQ(1712u, total);
}

TEST_F(DefaultsTest, WidthSummaryOfEveryWidthLayer) {
  // first is the step at which the layer starts to have a width; w0, w10 and w21 are the first
  // widths at steps 0, 10 and 21.
  struct Row {
    uint32 g, i, first;
    float w0, w10, w21;
  } rows[] = {{0, 1, 1, 0, 0.7936f, 11.903f}, {0, 4, 7, 0, 0, 8.729f},   {0, 8, 11, 0, 0, 7.937f},
              {0, 9, 3, 0, 0.2645f, 2.5127f}, {1, 4, 4, 0, 0, 0},        {3, 12, 2, 0, 0.2644f, 0.5291f},
              {3, 13, 0, 1, 1, 8},            {1, 1, 0, 0.1322f, 0.4762f, 6.8779f}};
  for (const Row& r : rows) {
    const TDefaultLayerProperty* t = DefaultLayerProperties()[r.g][r.i];
    // Areas 13 has width records, but the index table gives -1 for all its kinds, so their
    // position, 2, is given directly.
    int32 p = r.g == 3 && r.i == 13 ? 1 * 2 : kLayerPropertyIndex[r.g][r.i][CLayer::eLineWidth];
    ASSERT_GE(p, 0);
    EXPECT_FLOAT_EQ(r.w0, t[p].defaultValue.FloatA()) << r.g << "/" << r.i;
    EXPECT_FLOAT_EQ(r.w10, t[p + 10].defaultValue.FloatA()) << r.g << "/" << r.i;
    EXPECT_FLOAT_EQ(r.w21, t[p + 21].defaultValue.FloatA()) << r.g << "/" << r.i;
    for (uint32 s = 0; s < KNumZoomLevels; ++s) {
      bool zero = t[p + s].defaultValue.FloatA() == 0 && t[p + s].defaultValue.FloatB() == 0;
      // A step counts as empty only if both widths are 0. In the row for routes 4 the first width
      // is 0 throughout, yet the steps from 4 on are not empty because of the second width.
      EXPECT_EQ(s < r.first, zero) << r.g << "/" << r.i << " step " << s;
      // No step may be wider than the last one; the small allowance absorbs float rounding.
      EXPECT_LE(t[p + s].defaultValue.FloatA(), r.w21 + 1e-6f);
    }
  }
}

TEST_F(DefaultsTest, PropertyIndexTable) {
  // The roads up to 10 share one layout: two colours with a day and a night value at 0 to 3, 22
  // widths at 4 to 25, then the zoom-step integers from 26.
  for (uint32 l = 0; l <= 10; ++l) {
    EXPECT_EQ(0, kLayerPropertyIndex[0][l][CLayer::eColor0]);
    EXPECT_EQ(2, kLayerPropertyIndex[0][l][CLayer::eColor1]);
    EXPECT_EQ(4, kLayerPropertyIndex[0][l][CLayer::eLineWidth]);
    EXPECT_EQ(26, kLayerPropertyIndex[0][l][CLayer::eZoomStepInteger]);
  }
  // -1 means that the layer has no property of that kind, so an index from this table has to be
  // checked before it is used as a position.
  for (uint32 k = 0; k < kPropertyKindCount; ++k) {
    EXPECT_EQ(-1, kLayerPropertyIndex[3][13][k]);
    EXPECT_EQ(-1, kLayerPropertyIndex[2][3][k]);
    EXPECT_EQ(-1, kLayerPropertyIndex[0][12][k]);  // beyond the group
  }
  // Turn arrow: kind 6 before kind 5.
  EXPECT_EQ(26, kLayerPropertyIndex[1][1][CLayer::eFloat1]);
  EXPECT_EQ(27, kLayerPropertyIndex[1][1][CLayer::eFloat0]);
  float f = 0;
  // Position 27 is reached through the index of eFloat0, so this confirms that the table and the
  // records agree on the swapped order.
  ASSERT_EQ(0, L(1, 1).Property(27)->currentValue.GetFloat(f));
  EXPECT_FLOAT_EQ(1.8226f, f);
}

TEST_F(DefaultsTest, CompanionsGetColoursAndNothingElse) {
  // Change every value of areas 4, then copy to its companion areas 8.
  CLayer& from = L(3, 4);
  for (uint32 k = 0; k < from.GetPropertiesCount(); ++k) {
    CValue& c = from.Property(k)->currentValue;
    // Each colour gets its own position k as a mark, with 0x11 in the top byte for current and
    // 0x22 for default values. A copy from the wrong position or the wrong value would show.
    if (c.type == CValue::eUnsigned) c.a = 0x11000000u + k, from.Property(k)->defaultValue.a = 0x22000000u + k;
    if (c.type == CValue::eFontItem) c.a = 0x40000000;  // 2.0
  }
  CLayer& to = L(3, 8);
  // The companion's values are saved before the copy, so everything that is not a colour can be
  // compared with its earlier state.
  std::vector<CValue> before;
  for (uint32 k = 0; k < to.GetPropertiesCount(); ++k) before.push_back(to.Property(k)->currentValue);
  CopyToCompanionLayers(from, mgr->GroupLayers(3));
  for (uint32 kind : {CLayer::eColor1, CLayer::eColor2})
    for (uint32 sub = 0; sub < 2; ++sub) {
      uint32 k = uint32(kLayerPropertyIndex[3][4][kind]) + sub;
      EXPECT_EQ(0x11000000u + k, Colour(to, kind, sub));
      EXPECT_EQ(0x22000000u + k, Colour(to, kind, sub, true));
    }
  // Positions 0 to 3 are the two colours with their day and night values. From 4 on nothing may
  // change, including the font sizes that were raised in the source layer.
  for (uint32 k = 4; k < to.GetPropertiesCount(); ++k) EXPECT_TRUE(before[k] == to.Property(k)->currentValue) << k;
  // A layer without companions changes no other layer.
  uint32 water = Colour(L(3, 9), CLayer::eColor1, 0);
  // Areas 9 does receive values from areas 10, so it is a useful witness that a copy from areas 3
  // doesn't reach it.
  L(3, 3).At(CLayer::eColor1, 0)->currentValue.a = 0x12345678;
  CopyToCompanionLayers(L(3, 3), mgr->GroupLayers(3));
  EXPECT_EQ(water, Colour(L(3, 9), CLayer::eColor1, 0));
  // Areas 10 gives its integer to areas 9.
  L(3, 10).At(CLayer::eInteger1, 0)->currentValue.a = 5;
  CopyToCompanionLayers(L(3, 10), mgr->GroupLayers(3));
  int32 v = 0;
  EXPECT_EQ(0, L(3, 9).At(CLayer::eInteger1, 0)->currentValue.GetInteger(v));
  EXPECT_EQ(5, v);
}

TEST_F(DefaultsTest, PropertyNameFollowsTheStrings) {
  // The name of property 2 comes from string 186. The second query has to give the new text, so
  // the name must not be kept from the first one, for example when the language changes.
  host.strings[186] = u"Fill";
  EXPECT_EQ(u"Fill", std::u16string(L(0, 0).Property(2)->GetName().GetBuffer()));
  host.strings[186] = u"Fuellung";
  EXPECT_EQ(u"Fuellung", std::u16string(L(0, 0).Property(2)->GetName().GetBuffer()));
}
