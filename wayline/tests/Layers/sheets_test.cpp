// Picture sheets for a look by eye, written into the test's folder:
// "layer_icons.png" (every layer's legend icon, day row over night row, one
// column per layer in group order), "layer_colours.png" (per layer the
// first colour at transition 0, 128 and 256) and "layer_fade.png" (the fade
// from a saved scheme to the built-in look in five frames, 500 ms apart).
// Each painted icon is also checked against the layer's own colour (a
// translucent one as blended over the white inside of the frame).
#include <cstdio>
#include <cstdlib>

#include "layers_fixture.h"

using namespace layers_test;

namespace {

struct Sheet {
  Sheet(int32 w, int32 h) : w(w), h(h), px(size_t(w) * h * 3, 0x40) {}
  void Put(int32 x, int32 y, uint32 c) {
    uint8* p = &px[(size_t(y) * w + x) * 3];
    p[0] = uint8(c), p[1] = uint8(c >> 8), p[2] = uint8(c >> 16);
  }
  void Blit(const CMemoryBitmap& b, int32 x0, int32 y0) {
    for (int32 y = 0; y < b.GetHeight(); ++y)
      for (int32 x = 0; x < b.GetWidth(); ++x) Put(x0 + x, y0 + y, b.Pixel(x, y));
  }
  // PPM, turned into PNG when the netpbm tools are there.
  void Write(const std::string& name) {
    std::string ppm = name + ".ppm";
    FILE* f = std::fopen(ppm.c_str(), "wb");
    ASSERT_NE(nullptr, f);
    std::fprintf(f, "P6\n%d %d\n255\n", w, h);
    std::fwrite(px.data(), 1, px.size(), f);
    std::fclose(f);
    std::string cmd = "command -v pnmtopng >/dev/null && pnmtopng " + ppm + " > " + name + ".png && rm " + ppm;
    if (std::system(cmd.c_str()) != 0) std::remove((name + ".png").c_str());
  }
  int32 w, h;
  std::vector<uint8> px;
};

const int32 kIconW = 24, kIconH = 16, kGap = 4;

// What a colour leaves on the white inside of an icon's frame: alpha 1 to 254
// blends, each byte (s * a + 255 * (255 - a)) >> 8; alpha 0 and 255 are opaque.
uint32 OnWhite(uint32 c) {
  const uint32 a = c >> 24;
  if (a == 0 || a == 255) return c & 0xFFFFFF;
  uint32 r = 0;
  for (int s = 0; s < 24; s += 8) r |= (((((c >> s) & 255) * a + 255 * (255 - a)) >> 8) & 255) << s;
  return r;
}

}  // namespace

class SheetsTest : public LayersTest {};

TEST_F(SheetsTest, LegendIcons) {
  Sheet sheet(72 * (kIconW + kGap) + kGap, 2 * (kIconH + kGap) + kGap);
  int32 column = 0, checked = 0;
  for (uint32 g = 0; g < 7; ++g)
    for (uint32 i = 0; i < kLayersInGroup[g]; ++i, ++column) {
      CLayer& layer = L(g, i);
      if (!layer.Icon()) continue;
      for (int32 row = 0; row < 2; ++row) {
        CMemoryBitmap b(kIconW, kIconH);
        int32 r = layer.GetIcon(row == 0)->Draw(b);
        sheet.Blit(b, kGap + column * (kIconW + kGap), kGap + row * (kIconH + kGap));
        auto* one = dynamic_cast<CLayerIconOneColor*>(layer.Icon());
        auto* two = dynamic_cast<CLayerIconTwoColors*>(layer.Icon());
        if (dynamic_cast<CLayerIconLetters*>(layer.Icon()) || (!one && !two)) continue;
        uint32 kind = one ? one->m_kind : two->m_first;
        if (!layer.At(kind, 0)) {  // the 3D buildings have no colours of their own
          EXPECT_EQ(-1, r) << g << "/" << i;
          continue;
        }
        ASSERT_EQ(0, r) << g << "/" << i;
        uint32 c = OnWhite(Colour(layer, kind, uint32(row)));
        EXPECT_EQ(c, b.Pixel(3, kIconH / 2)) << g << "/" << i << " row " << row;
        if (two) {
          EXPECT_EQ(OnWhite(Colour(layer, two->m_second, uint32(row))), b.Pixel(kIconW - 4, kIconH / 2))
              << g << "/" << i;
        }
        ++checked;
      }
    }
  EXPECT_GT(checked, 60);
  sheet.Write("layer_icons");
}

TEST_F(SheetsTest, ColourStripsByTransition) {
  const int32 cell = 12;
  Sheet sheet(72 * cell, 3 * cell);
  for (int32 row = 0; row < 3; ++row) {
    host.transition = row * 128;
    int32 column = 0;
    for (uint32 g = 0; g < 7; ++g)
      for (uint32 i = 0; i < kLayersInGroup[g]; ++i, ++column) {
        uint32 c = 0x404040;
        bool ok = mgr->GetLayerColor(CLayerMgr::ELayerGroup(g), i, false, c, CLayer::eColor1);
        if (ok && g <= 3 && row != 1) {
          // Smooth groups: the day colour at 0, the night colour at 256.
          EXPECT_EQ(Colour(L(g, i), CLayer::eColor1, row == 0 ? 0 : 1), c) << g << "/" << i;
        }
        for (int32 y = 0; y < cell; ++y)
          for (int32 x = 0; x < cell; ++x) sheet.Put(column * cell + x, row * cell + y, c);
      }
  }
  sheet.Write("layer_colours");
}

TEST_F(SheetsTest, FadeFromASavedSchemeToTheBuiltInLook) {
  // A scheme with every colour inverted, loaded, then the built-in look.
  for (uint32 n = 0; n < CLayerMgr::eLayerCount; ++n)
    for (uint32 k = 0; k < mgr->Layers()[n].GetPropertiesCount(); ++k) {
      CValue& v = mgr->Layers()[n].Property(k)->currentValue;
      if (v.type == CValue::eUnsigned) v.a ^= 0x00FFFFFF;
    }
  std::string path = dir + "inverted.lgd";
  tq7ApiImpl::TStringImpl p(W(path));
  ASSERT_EQ(0, mgr->GetColorScheme().Save(p, true));
  ASSERT_EQ(0, mgr->GetColorScheme().Load(p));
  Clock::Now() += 5000;  // the load's own fade is over
  uint32 saved = 0, builtIn = 0xFF60E2FC;
  ASSERT_TRUE(mgr->GetLayerColor(CLayerMgr::eRoads, 0, false, saved, CLayer::eColor1));
  EXPECT_EQ(builtIn ^ 0x00FFFFFFu, saved);
  mgr->GetColorScheme().LoadDefault();
  const int32 cell = 12;
  Sheet sheet(72 * cell, 5 * cell);
  for (int32 frame = 0; frame < 5; ++frame) {
    int32 column = 0;
    for (uint32 g = 0; g < 7; ++g)
      for (uint32 i = 0; i < kLayersInGroup[g]; ++i, ++column) {
        uint32 c = 0x404040;
        mgr->GetLayerColor(CLayerMgr::ELayerGroup(g), i, false, c, CLayer::eColor1);
        for (int32 y = 0; y < cell; ++y)
          for (int32 x = 0; x < cell; ++x) sheet.Put(column * cell + x, frame * cell + y, c);
      }
    uint32 r100 = 0;
    ASSERT_TRUE(mgr->GetLayerColor(CLayerMgr::eRoads, 0, false, r100, CLayer::eColor1));
    if (frame == 0) {
      EXPECT_EQ(saved, r100);
    } else if (frame == 4) {
      EXPECT_EQ(builtIn, r100);
    }
    Clock::Now() += 500;
  }
  sheet.Write("layer_fade");
}
