// A software preview of a recorded label frame for a person to look at:
// points of interest named beside their icons, plates with badges, road
// number shields of five countries; icons blitted from the uploaded atlas
// blocks, names as boxes of their measured size; the frame's collision mask
// beside it. Each icon quad must show its own icon's texels.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "../../Platform/platform_fixture.h"
#include "Engine/Managers/LabelMgr.h"
#include "support/recording_renderer.h"
#include "Platform/Imaging/Offscreen.h"
#include "plain_label.h"
#include "png_dump.h"
#include "support/fake_clock.h"
#include "test_icons.h"

namespace {

using testing_platform::PlatformTest;
using wayline_test::FakeClock;

// Positions are passed in whole units and stored times 32: x = 50 becomes 1600.
struct PoiLabel : TLabelNode {
  PoiLabel(int32 x, int32 y, uint16 icon, const wchar* name) {
    m_nLayer = kLayerLOGO;
    m_WorldPos = vec2i(x << 5, y << 5);
    m_nIconId = icon;
    m_pText = name;
  }
};

struct ShieldLabel : PlainLabel {
  ShieldLabel(int32 layer, const wchar* text, int32 country, int32 cls, std::vector<vec2i> road)
      : PlainLabel(layer, kNoAnchor, kNoAnchor, 0, text), country(country), cls(cls), road(std::move(road)) {}
  int32 country, cls;
  std::vector<vec2i> road;
};

struct PreviewHost : ILabelPassHost {
  // The cast is unchecked, so a label that reaches this call must have been made as a ShieldLabel;
  // a PoiLabel in the same manager has none of these fields. The points handed out lie in the
  // label's own vector, so they hold only while that label lives and its road is unchanged.
  bool GetRoadShape(const TLabelItemBase& l, TRoadShape& s) override {
    const ShieldLabel& sl = static_cast<const ShieldLabel&>(l);
    s.country = sl.country;
    s.roadClass = sl.cls;
    s.points = sl.road.data();
    s.count = int32(sl.road.size());
    return true;
  }
  float GetAltitude() override { return 800; }
};

struct Rgb {
  uint8 r, g, b;
};

class LabelPreviewTest : public PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    FakeClock::Install();
    renderer.charWidth = 8;
    renderer.textHeight = 14;
    renderer.pixelsPerMm = 2.0f;
    // The manager gets the address of the pRenderer member, not of a local, so the pointer stays
    // in place for the whole test.
    mgr.reset(new CLabelMgr(&pRenderer));
    mgr->SetIconImages(&icons);
    mgr->SetPassHost(&host);
    ASSERT_TRUE(mgr->Init());
    mgr->SetScreenRect(recti(0, 0, 480, 800));
    mgr->SetPoiMetrics(50, 86, 46, 60, 24, 24);
  }
  void TearDown() override {
    // The labels are deleted first because the list naming them is read from the manager, which
    // goes next.
    for (TLabelItemBase* l : mgr->GetLabels()) delete l;
    mgr.reset();
    FakeClock::Remove();
    PlatformTest::TearDown();
  }
  // The atlas texel (x, y) of texture tex as 8-bit RGBA, from the uploads.
  bool Texel(uint32 tex, int32 x, int32 y, uint8 out[4]) const {
    // Newest upload first: where two uploads cover the same texel, the later one counts.
    for (auto it = renderer.uploads.rbegin(); it != renderer.uploads.rend(); ++it) {
      const auto& u = *it;
      if (u.texture != tex || !u.rect.Contains(vec2i(x, y))) continue;
      const uint32 bytes = u.format == 0x4200 ? 4 : 2;
      // Rows are packed with no padding, each as wide as the uploaded rectangle.
      const uint8* p = u.pixels.data() + (size_t(y - u.rect.top) * size_t(u.rect.right - u.rect.left) + size_t(x - u.rect.left)) * bytes;
      if (bytes == 4) {
        for (int k = 0; k < 4; ++k) out[k] = p[k];
      } else {
        // Low byte first, four bits a channel with red on top; times 17 stretches 0..15 to 0..255.
        // Bytes 8F F0 give 0xF08F, thus 255, 0, 136, 255.
        const uint16 v = uint16(p[0] | p[1] << 8);
        out[0] = uint8((v >> 12) * 17), out[1] = uint8((v >> 8 & 15) * 17), out[2] = uint8((v >> 4 & 15) * 17),
        out[3] = uint8((v & 15) * 17);
      }
      return true;
    }
    return false;
  }
  // Alpha runs from 0 to 255; above that, 255 - alpha would wrap. Pixels outside the image are
  // dropped, so callers need not clip. 255 over 236 at alpha 128 gives 245.
  void Blend(tq7POffscreen& img, int32 x, int32 y, Rgb c, uint32 alpha) {
    if (x < 0 || y < 0 || x >= img.GetWidth() || y >= img.GetHeight()) return;
    uint8* p = img.GetBits() + size_t(y) * img.GetLineSize() + size_t(x) * 3;
    const uint8 s[3] = {c.r, c.g, c.b};
    for (int k = 0; k < 3; ++k) p[k] = uint8((s[k] * alpha + p[k] * (255 - alpha)) / 255);
  }
  // Unlike Blend this has no bounds check; the caller tests the position first.
  Rgb Pixel(const tq7POffscreen& img, int32 x, int32 y) const {
    const uint8* p = img.GetBits() + size_t(y) * img.GetLineSize() + size_t(x) * 3;
    return Rgb{p[0], p[1], p[2]};
  }

  CRecordingRenderer renderer{nullptr};
  IEngineRenderer* pRenderer = &renderer;
  NumberedIcons icons;
  PreviewHost host;
  std::unique_ptr<CLabelMgr> mgr;
};

TEST_F(LabelPreviewTest, AFrameOfIconsNamesAndShields) {
  const wchar* names[] = {u"Museum", u"Old Town Hall", u"Bad Ems", u"Station", u"Grand Hotel Royal Palace", u"Zoo"};
  // Runs on across rows, 0 to 26 for nine rows of three, so the highest icon id is 34800 and still
  // fits uint16.
  int32 n = 0;
  // points on the left, roads with their numbers on the right
  for (int32 y = 80; y < 700; y += 70)
    for (int32 x = 50; x < 300; x += 85, ++n)
      mgr->AddLabel(new PoiLabel(x + (n % 3) * 9, y + (n % 4) * 11, uint16(1000 + n * 1300), names[n % 6]));
  struct Shield {
    int32 layer, country, cls;
    const wchar* text;
  } shields[] = {{59, 82, 2, u"B 27a"}, {58, 82, 1, u"A 7"}, {60, 100, 1, u"NH-48"}, {61, 177, 3, u"DN1A"},
                 {60, 141, 4, u"L 12"}, {59, 227, 1, u"I-95"}, {61, 50, 2, u"R 5"}};
  int32 i = 0;
  for (const Shield& s : shields) {
    const int32 y = 90 + i * 90;
    mgr->AddLabel(new ShieldLabel(s.layer, s.text, s.country, s.cls, {vec2i(360, y), vec2i(440, y + 20)}));
    ++i;
  }
  mgr->SortLabels();
  FakeClock::Advance(1000);
  mgr->DrawLabels(true, true);
  FakeClock::Advance(400);  // faded in
  // The first pass has settled which labels are shown. Those get a fade start of 0, long past, and
  // the rest -1, so that the second pass yields the opaque quads the texel check below needs.
  for (TLabelItemBase* l : mgr->GetLabels()) l->m_nFadeInStart = l->m_nShown ? 0 : -1;
  // Only the second pass is examined. The uploads are kept, since Texel still reads atlas blocks
  // sent during the first.
  renderer.quads.clear();
  renderer.texts.clear();
  mgr->DrawLabels(true, true);
  // plates with badges over the frame
  for (int32 k = 0; k < 3; ++k) {
    CLabelMgr::PoiDrawStructure s;
    s.m_x = (90 + k * 150) << 5;
    s.m_y = 770 << 5;
    s.m_side = 3;
    s.m_iconId = 300 + k;
    s.m_badgeNumber = k + 1;
    s.m_bSelected = 1;
    s.m_bWasShown = 1;
    s.m_layer = kLayerLOGO;
    mgr->DrawPoi(s, nullptr, true, false);
  }
  ASSERT_GT(renderer.quads.size(), 20u);
  uint32 shieldTexts = 0;
  // A road number is recorded apart from the rest of its text: "B 27a" gives "27", "DN1A" gives
  // "1A".
  for (const auto& t : renderer.texts) shieldTexts += t.text == u"27" || t.text == u"NH" || t.text == u"1A";
  EXPECT_EQ(3u, shieldTexts);

  // the picture: the frame on the left, the mask on the right
  const int32 W = 480, H = 800;
  tq7POffscreen img;
  ASSERT_TRUE(img.Create(2 * W, H, 24, tq7POffscreen::clrTypeRGB, 1));
  for (int32 y = 0; y < H; ++y)
    for (int32 x = 0; x < 2 * W; ++x) {
      // A mask cell covers two by two pixels: picture point (680, 301) reads cell (100, 150) from
      // the mask's offset.
      const bool marked = x >= W && mgr->GetMask().IsSet(mgr->GetMask().GetOffsetX() + ((x - W) >> 1),
                                                           mgr->GetMask().GetOffsetY() + (y >> 1));
      uint8* p = img.GetBits() + size_t(y) * img.GetLineSize() + size_t(x) * 3;
      p[0] = p[1] = p[2] = x < W ? 236 : marked ? 60 : 245;
    }
  uint32 checked = 0;
  for (const auto& q : renderer.quads) {
    const CTextureAtlas* atlas = mgr->GetIconAtlas(0);
    const float aw = float(atlas->GetWidth()), ah = float(atlas->GetHeight());
    for (int32 y = int32(q.rc.top); y < int32(q.rc.bottom); ++y)
      for (int32 x = int32(q.rc.left); x < int32(q.rc.right); ++x) {
        // Sampling at the pixel's centre keeps the position inside the quad's atlas place: the
        // first pixel of a 24 wide quad reads 0.5/24 of the way in, not on the border with a
        // neighbour.
        const float u = q.uv.left + (q.uv.right - q.uv.left) * ((float(x) + 0.5f - q.rc.left) / (q.rc.right - q.rc.left));
        const float v = q.uv.top + (q.uv.bottom - q.uv.top) * ((float(y) + 0.5f - q.rc.top) / (q.rc.bottom - q.rc.top));
        uint8 t[4];
        if (Texel(q.texture, int32(u * aw), int32(v * ah), t)) Blend(img, x, y, Rgb{t[0], t[1], t[2]}, t[3] * (q.color >> 24) / 255);
      }
    // the middle of the quad shows its own icon: the texel at the middle of its atlas place
    uint8 t[4];
    const int32 cx = int32((q.rc.left + q.rc.right) / 2), cy = int32((q.rc.top + q.rc.bottom) / 2);
    // Compared at once, before a later quad can cover this one. Quad and texel must both be
    // opaque, or the background would mix into the colour.
    if ((q.color >> 24) == 255 && cx >= 0 && cy >= 0 && cx < W && cy < H &&
        Texel(q.texture, int32((q.uv.left + q.uv.right) / 2 * aw), int32((q.uv.top + q.uv.bottom) / 2 * ah), t) && t[3] == 255) {
      const Rgb p = Pixel(img, cx, cy);
      // The two sample points can differ by half a pixel; 18 lets through one step of a 4-bit
      // channel, which is 17.
      EXPECT_NEAR(t[0], p.r, 18) << cx << "," << cy;
      EXPECT_NEAR(t[1], p.g, 18) << cx << "," << cy;
      ++checked;
    }
  }
  // Quads that fail the conditions above are skipped silently, so this count keeps the test from
  // passing with hardly anything compared.
  EXPECT_GT(checked, 10u);
  // names as boxes of their measured size, in their colour
  for (const auto& t : renderer.texts) {
    const int32 w = int32(t.text.size()) * renderer.charWidth, h = renderer.textHeight;
    int32 x = t.pos.x, y = t.pos.y;
    // Without these bits the position is the box's top left corner. "Museum" is 48 by 14: with
    // bits 4 and 32 at (100, 50) it starts at (76, 43).
    if (t.align & 2) x -= w;
    if (t.align & 4) x -= w / 2;
    if (t.align & 16) y -= h;
    if (t.align & 32) y -= h / 2;
    // Text colours hold red in the lowest byte.
    const Rgb c{uint8(t.color), uint8(t.color >> 8), uint8(t.color >> 16)};
    // The box is drawn smaller than measured, 8 rows of 14, so names that touch can still be told
    // apart.
    for (int32 yy = y + 3; yy < y + h - 3; ++yy)
      for (int32 xx = x + 1; xx < x + w - 1; ++xx) Blend(img, xx, yy, c, 200);
  }
  const std::string png = imaging_test::DumpPng("label_preview", img);
  ASSERT_FALSE(png.empty());
  std::printf("label preview: %zu icon quads, %zu texts; %s\n", renderer.quads.size(), renderer.texts.size(), png.c_str());
}

}  // namespace
