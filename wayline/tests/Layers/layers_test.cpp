// Layers, their assignment, names and legend icons, and the built-in layer
// table with its group records.
#include <cstring>

#include "Icon/IconService.h"
#include "layers_fixture.h"
#include "support/client_bitmap.h"
#include "support/diagonal_icon_service.h"
#include "support/icon_canvas_calls.h"

using namespace layers_test;

namespace {

using CanvasRecorder = wayline_test::IconCanvasCalls;

// 24-bit pixels (bytes R, G, B) in rows 5 bytes longer than the picture,
// the padding filled with 0xAB.
constexpr int32 kPad = 5;
uint32 Rgb24(const wayline_test::ClientBitmap& b, int32 x, int32 y) {
  const uint8* p = b.Pixel(x, y);
  return uint32(p[0]) | (uint32(p[1]) << 8) | (uint32(p[2]) << 16);
}
bool PaddingKept(const wayline_test::ClientBitmap& b) {
  for (int32 y = 0; y < b.h; ++y)
    for (int32 i = 0; i < kPad; ++i)
      if (b.bytes[size_t(y) * size_t(b.row) + size_t(b.w) * 3 + i] != 0xAB) return false;
  return true;
}

}  // namespace

class LayerTableTest : public LayersTest {};

TEST_F(LayerTableTest, PrototypesItemsAndCompanions) {
  uint32 count = 0;
  for (uint32 g = 0; g < kLayerGroupCount; ++g)
    for (uint32 i = 0; i < kLayersInGroup[g]; ++i) {
      CLayer* p = LayerPrototype(g, i);
      ASSERT_NE(nullptr, p);
      EXPECT_EQ(g, p->m_group);
      EXPECT_EQ(i, p->m_index);
      ++count;
    }
  EXPECT_EQ(72u, count);
  for (auto gi : {std::make_pair(2, 3), std::make_pair(3, 2), std::make_pair(3, 16)}) {
    EXPECT_EQ(0u, LayerPrototype(gi.first, gi.second)->GetPropertiesCount());
    EXPECT_EQ(nullptr, LayerPrototype(gi.first, gi.second)->m_ppProps);
  }
  EXPECT_EQ(24u, LayerPrototype(3, 13)->GetPropertiesCount());
  EXPECT_EQ(nullptr, LayerPrototype(3, 13)->Icon());
  const uint32 items[7] = {12, 5, 4, 14, 5, 19, 8};
  for (uint32 g = 0; g < 7; ++g) EXPECT_EQ(items[g], LayerGroupRecord(g)->items.size()) << g;
  EXPECT_EQ(4, LayerGroupRecord(2)->items.at(3));
  const uint8 areas[] = {3, 4, 5, 6, 7, 10, 11, 12, 14, 15, 16, 17};
  for (int8 n = 2; n <= 13; ++n) EXPECT_EQ(areas[n - 2], LayerGroupRecord(3)->items.at(n)) << int(n);
  const auto& comp = LayerGroupRecord(3)->companions;
  ASSERT_EQ(2u, comp.size());
  EXPECT_EQ(std::vector<uint8>{8}, comp.at(4));
  EXPECT_EQ(std::vector<uint8>{9}, comp.at(10));
  for (uint32 g : {0u, 1u, 2u, 4u, 5u, 6u}) EXPECT_TRUE(LayerGroupRecord(g)->companions.empty());
  CLayer* poi = LayerPrototype(6, 5);
  EXPECT_EQ(0xFFFFFFFFu, poi->m_nameId);
  EXPECT_EQ(nullptr, poi->Icon());
  EXPECT_EQ(-1, poi->m_zoomLimits[0]);
  EXPECT_EQ(-1, LayerPrototype(3, 17)->m_zoomLimits[2]);
  EXPECT_STREQ("GPS", LayerPrototype(2, 1)->m_code);
}

TEST_F(LayerTableTest, RepeatedItemNumberFailsAndRebuildSucceeds) {
  CLayer* row[kMaxLayersInGroup] = {};
  CLayer** table[kLayerGroupCount] = {row, row, row, row, row, row, row};
  // Item 0 of the roads is taken.
  EXPECT_FALSE(CreateDefaultLayer(table, 0, 5, nullptr, 0, 1, 1, 17, 17, 17, 1, "TEST", 0));
  delete row[5];
  EXPECT_TRUE(CreateDefaultLayer(table, 0, 5, nullptr, 0, 1, 1, 17, 17, 17, 1, "TEST", 255));
  delete row[5];
  // Release and build again in one process.
  mgr.reset();
  uint32 before = tq7PMemMgr::Get()->GetUsage();
  ReleaseLayersDefaultData();
  EXPECT_LT(tq7PMemMgr::Get()->GetUsage(), before);
  EXPECT_EQ(nullptr, LayerPrototype(0, 0));
  ASSERT_TRUE(InitLayersDefaultData());
  EXPECT_EQ(12u, LayerGroupRecord(0)->items.size());
  ASSERT_TRUE(InitLayersDefaultData());  // a second build without release
  EXPECT_EQ(12u, LayerGroupRecord(0)->items.size());
}

TEST_F(LayerTableTest, AssignmentKeepsOrGrowsTheArrayAndTheIcon) {
  CLayer big;
  big.Assign(*LayerPrototype(0, 0));
  ASSERT_EQ(48u, big.GetPropertiesCount());
  CLayerProperty** array = big.m_ppProps;
  CLayerIcon* icon = big.Icon();
  ASSERT_NE(nullptr, icon);
  EXPECT_EQ(&big, icon->m_pLayer);
  big.Assign(*LayerPrototype(0, 11));  // 2 properties, an icon of its own
  EXPECT_EQ(2u, big.GetPropertiesCount());
  EXPECT_EQ(array, big.m_ppProps);
  EXPECT_EQ(&big, big.Icon()->m_pLayer);
  CLayerIcon* tunnelIcon = big.Icon();
  big.Assign(*LayerPrototype(6, 0));  // no icon: the target keeps its own
  EXPECT_EQ(tunnelIcon, big.Icon());
  EXPECT_EQ(&big, big.Icon()->m_pLayer);
  CLayer empty;
  empty.Assign(*LayerPrototype(0, 0));
  EXPECT_EQ(48u, empty.GetPropertiesCount());
  EXPECT_NE(LayerPrototype(0, 0)->m_ppProps[0], empty.m_ppProps[0]);
  EXPECT_TRUE(empty.m_ppProps[47]->currentValue == LayerPrototype(0, 0)->m_ppProps[47]->currentValue);
  empty.m_ppProps[0]->currentValue.a = 1;
  EXPECT_NE(1u, LayerPrototype(0, 0)->m_ppProps[0]->currentValue.a);
  EXPECT_STREQ("R100", empty.m_code);
}

TEST_F(LayerTableTest, Names) {
  host.strings[130] = u"Motorways";
  EXPECT_EQ(u"Lane suggestions", std::u16string(L(1, 3).GetName().GetBuffer()));
  EXPECT_EQ(u"Motorways", std::u16string(L(0, 0).GetName().GetBuffer()));
  host.strings[130] = u"Autobahnen";
  EXPECT_EQ(u"Autobahnen", std::u16string(L(0, 0).GetName().GetBuffer()));
  EXPECT_EQ(u"Lane suggestions", std::u16string(L(1, 3).GetName().GetBuffer()));
}

TEST_F(LayerTableTest, TwoColourIconCalls) {
  CLayer& r100 = L(0, 0);
  CanvasRecorder rec;
  CMemoryBitmap bmp(9, 6);
  ASSERT_EQ(0, static_cast<CLayerIcon*>(r100.GetIcon(true))->DrawOn(rec, bmp));
  std::string a = CanvasRecorder::Hex(0xFF60E2FC), b = CanvasRecorder::Hex(0xFF027FCC);
  std::vector<std::string> want = {"save", "pen 1 1 00000000", "rect 0 0 8 5", "pen 0 1 00000000",
                                   "brush 1 " + a, "rect 1 1 4 5", "brush 1 " + b, "rect 4 1 8 5"};
  EXPECT_EQ(want, rec.calls);
}

TEST_F(LayerTableTest, TwoColourIconPixels) {
  // Black frame on the outer row and column, colour A left of column 4,
  // colour B from it; the inner rectangles draw no outline.
  wayline_test::ClientBitmap bmp(9, 6, 0, 9 * 3 + kPad, 0xAB);
  ASSERT_EQ(0, L(0, 0).GetIcon(true)->Draw(bmp));
  for (int32 y = 0; y < 6; ++y)
    for (int32 x = 0; x < 9; ++x) {
      uint32 want = (x == 0 || x == 8 || y == 0 || y == 5) ? 0u : x < 4 ? 0x60E2FCu : 0x027FCCu;
      EXPECT_EQ(want, Rgb24(bmp, x, y)) << x << "," << y;
    }
  EXPECT_TRUE(PaddingKept(bmp));
}

TEST_F(LayerTableTest, IconsPaintDayUntilNightIsAsked) {
  CMemoryBitmap bmp(10, 8);
  CLayer& tunnel = L(0, 11);  // one colour, eColor1: A0A0A0 by day, 404040 by night
  ASSERT_EQ(0, tunnel.GetIcon(false)->Draw(bmp));
  EXPECT_EQ(0x404040u, bmp.Pixel(5, 4));
  EXPECT_EQ(0u, bmp.Pixel(0, 0));
  ASSERT_EQ(0, tunnel.Icon()->Draw(bmp));  // still night
  EXPECT_EQ(0x404040u, bmp.Pixel(5, 4));
  ASSERT_EQ(0, tunnel.GetIcon(true)->Draw(bmp));
  EXPECT_EQ(0xA0A0A0u, bmp.Pixel(5, 4));
  // A clone keeps class, id, layer and day flag.
  std::unique_ptr<tq7Api::IIcon> clone(tunnel.Icon()->Clone());
  EXPECT_EQ(24008u, clone->GetId());
  CMemoryBitmap bmp2(10, 8);
  ASSERT_EQ(0, clone->Draw(bmp2));
  EXPECT_EQ(0xA0A0A0u, bmp2.Pixel(5, 4));
}

TEST_F(LayerTableTest, IconFailures) {
  CMemoryBitmap bmp(10, 8);
  // A colour kind the layer lacks.
  CLayerIconOneColor lacking(24008, CLayer::eColor3);
  lacking.m_pLayer = &L(0, 0);
  EXPECT_EQ(-1, lacking.Draw(bmp));
  EXPECT_EQ(0u, bmp.Pixel(5, 4));
  // A colour that is not a colour.
  L(0, 11).At(CLayer::eColor1, 0)->currentValue.type = CValue::eFloat;
  EXPECT_EQ(-1, L(0, 11).GetIcon(true)->Draw(bmp));
  // Letters without a font renderer: the box is painted, the letters fail.
  CLayerIconLetters* frwy = static_cast<CLayerIconLetters*>(L(5, 1).Icon());
  EXPECT_EQ(0, frwy->m_bLettersOnly);
  EXPECT_STREQ("99", frwy->m_letters);
  EXPECT_EQ(-1, frwy->Draw(bmp));
  EXPECT_EQ(0xFFFFFFu, bmp.Pixel(5, 4));
  // Letters only on a layer without its box colour: no box, no failure 1.
  EXPECT_EQ(1, static_cast<CLayerIconLetters*>(L(5, 0).Icon())->m_bLettersOnly);
  EXPECT_EQ(-1, L(5, 0).Icon()->Draw(bmp));
}

TEST_F(LayerTableTest, CityIconsRecolourTheDatabaseIcon) {
  wayline_test::DiagonalIconService db;
  host.iconDatabase = &db;
  CMemoryBitmap bmp(6, 6);
  ASSERT_EQ(0, L(4, 1).GetIcon(false)->Draw(bmp));
  EXPECT_EQ(6028u, db.lastId);
  EXPECT_EQ(0xC8C8C8u, bmp.Pixel(2, 2));  // night eColor1 on the icon's 0 pixels
  EXPECT_EQ(0xFFFFFFu, bmp.Pixel(3, 2));
  host.iconDatabase = nullptr;  // no database: the whole box takes the colour
  ASSERT_EQ(0, L(4, 1).GetIcon(true)->Draw(bmp));
  EXPECT_EQ(0x202818u, bmp.Pixel(3, 2));
}
