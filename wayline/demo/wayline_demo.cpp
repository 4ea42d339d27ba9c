// Starts the navigation platform the way the engine does (static data holder,
// every platform member in order), renders a CVG icon at two sizes through the
// shared renderer into PNG files, prints where they went and the engine's
// memory peak, draws a text sheet and sign frames from the DejaVu fonts, and
// shuts the platform down. Usage: wayline_demo [output folder]
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "Platform/ImageFiles/ImageFiles.h"
#include "Platform/Imaging/SignFrame.h"
#include "Platform/Streams/FileStream.h"
#include "Platform/Text/FontRenderer.h"
#include "Platform/Imaging/SoftDrawContext16.h"
#include "Platform/Imaging/SoftDrawContext24.h"

#include "Platform/CVG/CVGRenderer.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Platform.h"
#include "Platform/Startup/StaticData.h"
#include "cvg_util.h"
#include "cvg_scenes.h"

using namespace cvgtest;

namespace {
// Saves a 24- or 32-bit image through the engine's PNG writer.
bool SavePng(const std::string& path, const tq7POffscreen& image) {
  // Room for the worst case: five bytes a pixel plus 4096, so the 440 by 230 sheet gets 506000 +
  // 4096 = 510096 bytes. The size variable goes in as this capacity and afterwards holds the
  // length to write.
  std::vector<uint8> buf(size_t(image.GetWidth()) * image.GetHeight() * 5 + 4096);
  uint32 size = uint32(buf.size());
  if (!tq7SavePNGToMemory(buf.data(), size, image)) return false;
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(buf.data()), size);
  // A folder that does not exist shows up here: the open fails, the write does nothing and the
  // stream tests false.
  return bool(f);
}

// Text in Latin, Hebrew with points and Arabic, bold with an outline and
// rotated, through the glyph renderer after bidi reordering.
bool DrawTextSheet(const std::string& folder) {
  const std::string dejavu = "/usr/share/fonts/truetype/dejavu/";
  for (auto [from, to] : {std::pair<std::string, std::string>{"DejaVuSans.ttf", "Font.sys"},
                          {"DejaVuSans-Bold.ttf", "Font-Bold.sys"}}) {
    std::ifstream in(dejavu + from, std::ios::binary);
    if (!in) return false;
    std::ofstream out(folder + "/" + to, std::ios::binary);
    out << in.rdbuf();
  }
  // Pairs of first character and one past the last: 0x5EB follows the last Hebrew letter, 0x5EA.
  // The pair count must agree with n below, and the last pair holds the joined Arabic letter
  // shapes.
  const uint16 ranges[] = {0x20, 0x7F, 0x591, 0x5C8, 0x5D0, 0x5EB, 0x600, 0x700, 0xFE70, 0xFF00};
  {
    // The inner block closes the file, so that its buffered bytes are on disk before it is opened
    // again for LoadFont. It comes to 6 + 2 * (2 + 20) = 50 bytes.
    std::ofstream chf(folder + "/Fonts.chf", std::ios::binary);
    const uint16 head[3] = {0x4843, 0x4646, 5};  // "CHFF", version 5
    chf.write(reinterpret_cast<const char*>(head), 6);
    for (int style = 0; style < 2; ++style) {
      uint16 n = 5;
      chf.write(reinterpret_cast<const char*>(&n), 2);
      chf.write(reinterpret_cast<const char*>(ranges), sizeof ranges);
    }
  }
  std::string c = folder + "/Fonts.chf", p = folder + "/Font.sys";
  // Each byte becomes one UTF-16 unit, which gives the same path as long as the folder name is
  // plain ASCII.
  std::u16string cw(c.begin(), c.end()), pw(p.begin(), p.end());
  tq7PBinFile file(cw.c_str(), 2);
  tq7PFontRenderer fonts;
  if (!fonts.LoadFont(file, pw.c_str(), 0, 1.f)) return false;
  tq7POffscreen sheet;
  sheet.Create(440, 230, 32, tq7POffscreen::clrTypeRGB, 1);
  // Walks the pixels as one run, relying on rows that follow each other without a gap (440 * 4 =
  // 1760 bytes each).
  for (int32 i = 0; i < 440 * 230; ++i) *reinterpret_cast<uint32*>(sheet.GetBits() + i * 4) = 0xFFE8F0F4u;
  tq7PFontRenderer::TFontMetrics* m;
  fonts.SelectFont(m, 28, tq7PFontRenderer::fsRegular);
  bool ok = fonts.DrawTextBidi(u"Main Street 12, 3 km", 12, 36, 1.f, 0.f, sheet, 0xFF202020u, 0, 0, recti(), false);
  // The string is in reading order, each point after its letter, and mixes both directions in one
  // line.
  ok &= fonts.DrawTextBidi(u"\u05E9\u05B8\u05C1\u05DC\u05D5\u05B9\u05DD exit", 12, 78, 1.f, 0.f, sheet, 0xFF803010u, 0, 0, recti(), false);
  ok &= fonts.DrawTextBidi(u"\u0645\u0631\u062D\u0628\u0627", 12, 120, 1.f, 0.f, sheet, 0xFF106030u, 0, 0, recti(), false);
  fonts.SelectFont(m, 28, tq7PFontRenderer::fsBold);
  ok &= fonts.DrawTextBidi(u"Outlined", 12, 172, 1.f, 0.f, sheet, 0xFFFFFFFFu, 2, 0xFF000000u, recti(), false);
  // The two factors are the cosine and sine of 30 degrees; the upright lines above pass 1 and 0.
  ok &= fonts.DrawTextBidi(u"Rotated", 250, 210, 0.8660254f, 0.5f, sheet, 0xFFC04020u, 0, 0, recti(), false);
  const std::string out = folder + "/text_sheet.png";
  if (!ok || !SavePng(out, sheet)) return false;
  std::printf("text sheet: %s\n", out.c_str());
  return true;
}

// Templates blending from the inner marker colour (left) to the outer one
// (right), with transparent corners.
class DemoTemplates : public ISignTemplateIcons {
 public:
  int32 DrawIcon(tq7POffscreen& image, int32 id) override {
    const int32 w = image.GetWidth(), h = image.GetHeight();
    const bool corner = id == 24266 || id == 24267 || id == 24260 || id == 24261;
    for (int32 y = 0; y < h; ++y)
      for (int32 x = 0; x < w; ++x) {
        uint8* p = image.GetBits() + y * image.GetLineSize() + x * 4;
        // A tile has one flat colour: the outer one for the corners and four more ids, the inner
        // one for any other id.
        const bool edge = corner || id == 24265 || id == 24259 || id == 24263 || id == 24264;
        const uint8* c = edge ? kOuter : kInner;
        p[0] = c[0];
        p[1] = c[1];
        p[2] = c[2];
        // Rounded corners: transparent outside the quarter circle.
        bool outside = false;
        if (corner) {
          // The circle's centre is the tile corner opposite the rounded one. For 24266 at 8 by 8
          // it is (8, 8): pixel (0, 0) gives 64 + 64 = 128 > 64 and turns transparent, pixel (4,
          // 4) gives 32 and stays opaque. With square tiles w * h is the radius squared.
          int32 cx = (id == 24266 || id == 24260) ? w : 0, cy = (id == 24266 || id == 24267) ? h : 0;
          outside = (x - cx) * (x - cx) + (y - cy) * (y - cy) > w * h;
        }
        p[3] = outside ? 0 : 255;
      }
    return 0;
  }
  void SetCacheBypass(int32) override {}

 private:
  static constexpr uint8 kInner[3] = {0x60, 0x28, 0x98};
  static constexpr uint8 kOuter[3] = {0xF8, 0xF0, 0x78};
};

bool DrawSignFrames(const std::string& folder) {
  DemoTemplates templates;
  // Registers the address of a local object, so it has to be taken back before this function
  // returns. That is why a failure ends the loop through ok instead of returning from inside it.
  SetSignTemplateIcons(&templates);
  const uint8 pairs[3][2][4] = {{{0, 90, 40, 255}, {255, 255, 255, 255}},
                                {{20, 60, 160, 255}, {250, 250, 250, 255}},
                                {{250, 200, 0, 255}, {10, 10, 10, 255}}};
  bool ok = true;
  for (int i = 0; i < 3 && ok; ++i) {
    tq7PSoftDrawContext32 ctx;
    ctx.tq7POffscreen::Create(160, 60, 32, tq7POffscreen::clrTypeRGB, 1);
    ctx.ResetSurface();
    // DrawSignFrame reports success as 0, unlike the bool helpers here.
    ok = DrawSignFrame(pairs[i][0], pairs[i][1], ctx, recti(0, 0, 160, 60), 1, 8) == 0;
    const std::string out = folder + "/sign_frame_" + std::to_string(i) + ".png";
    ok = ok && SavePng(out, ctx);
    if (ok) std::printf("two-colour sign frame (the board alone, no texts): %s\n", out.c_str());
  }
  SetSignTemplateIcons(nullptr);
  return ok;
}
// One small scene of the 32-bit software context: a smooth polygon with a
// wide outline, a dashed polyline (dashes are drawn by the 16-bit context and
// copied in), a tiled textured quad and a circle.
bool DrawSoftScene(const std::string& folder) {
  tq7PSoftDrawContext32 dc;
  if (!dc.Create(240, 160, 1)) return false;
  dc.SaveState();
  dc.FillSolidRect(nullptr, 0xFF302820);
  const vec2i poly[7] = {vec2i(20, 20), vec2i(110, 12), vec2i(128, 70), vec2i(84, 110),
                         vec2i(30, 96), vec2i(44, 58), vec2i(20, 20)};
  dc.SetRenderMode(1);
  // Two passes over the same points: the fill without a pen, then the outline without a brush, so
  // the wide white line lies on top of the fill. The last point repeats the first to close the
  // shape.
  dc.SetPen(psNull, 0, 0);
  dc.SetBrush(bsSolid, 0xFFF0A040);
  dc.Polygon(poly, 7);
  dc.SetBrush(bsNull, 0);
  dc.SetPen(psSolid, 5, 0xFFFFFFFF);
  dc.Polygon(poly, 7);
  dc.SetRenderMode(0);
  tq7POffscreen tex;
  if (!tex.Create(16, 16, 32, tq7POffscreen::clrTypeBGR, 1)) return false;
  for (int32 y = 0; y < 16; ++y)
    for (int32 x = 0; x < 16; ++x) {
      uint8* p = tex.GetBits() + y * tex.GetLineSize() + x * 4;
      // Squares of four pixels: (5, 2) gives 1 + 0, odd and dark; (5, 6) gives 1 + 1, even and
      // light.
      const bool dark = ((x / 4) + (y / 4)) % 2;
      p[0] = dark ? 40 : 60;
      p[1] = dark ? 120 : 220;
      p[2] = dark ? 40 : 90;
      p[3] = 255;
    }
  dc.SetBrushBitmap(&tex);
  dc.SetPen(psNull, 0, 0);
  const vec2i quad[5] = {vec2i(150, 20), vec2i(225, 30), vec2i(215, 85), vec2i(145, 75),
                         vec2i(150, 20)};
  dc.Polygon(quad, 5);
  dc.SetBrush(bsSolid, 0xFF2060E0);
  dc.SetPen(psSolid, 3, 0xFF000000);
  dc.Circle(185, 122, 26);
  tq7PSoftDrawContext16 dashes;
  if (!dashes.Create(240, 30, 1)) return false;
  dashes.SaveState();
  dashes.FillSolidRect(nullptr, 0xFF302820);
  dashes.SetPen(psDash, 1, 0xFFFFFFFF);
  const vec2i line[4] = {vec2i(10, 25), vec2i(60, 5), vec2i(110, 25), vec2i(140, 5)};
  dashes.Polyline(line, 4);
  tq7POffscreen dashes32;
  // Converts the 16-bit picture to 32 bits, so that the blit has a source of the target's depth.
  if (!dashes32.CopyFrom(dashes, tq7POffscreen::ptMemory, 32, false, nullptr,
                         tq7POffscreen::clrTypeBGR, 1)) {
    return false;
  }
  // The strip ends at x 150, past the line's last point at 140 and short of the circle, which
  // starts near 157. Its background matches the scene's, so no seam shows.
  dc.Blit(0, 125, 150, 30, dashes32, 0, 0, 0);
  const std::string out = folder + "/soft_scene.png";
  if (!SavePng(out, dc)) return false;
  std::printf("software scene: %s\n", out.c_str());
  return true;
}
}  // namespace

// Returns 0 only if each picture succeeded. A failed picture sets 1 and the rest are still tried;
// only a failed start or a missing renderer ends the run early. The output folder must exist
// already.
int main(int argc, char** argv) {
  std::string folder = argc > 1 ? argv[1] : ".";
  if (CStaticData::Create(nullptr) != 1) {
    std::fprintf(stderr, "platform start failed\n");
    return 1;
  }
  std::printf("platform started: %s\n", tq7Platform::IsInitialized() ? "yes" : "no");
  // Declared outside the block because it is returned after shutdown. The block's end destroys the
  // CVG manager and bitmap while the platform is still up.
  int rc = 0;
  {
    CCVGRenderer* renderer = CCVGRenderer::GetShared();
    if (!renderer) {
      std::fprintf(stderr, "no shared CVG renderer after start-up\n");
      CStaticData::Destroy();
      return 1;
    }
    CCVGMgr mgr(renderer);
    Writer w(2);
    const Scene scene = Scenes()[0];
    w.Size(scene.w, scene.h);
    scene.write(w);
    w.Eof();
    Bytes file = w.File();
    tq7POffscreen bitmap;
    bitmap.Create(1, 1, 32, 0, 1);
    for (int size : {48, 192}) {
      // A fresh stream for each size, so reading starts at the beginning again; it is deleted
      // below whether or not the rendering worked.
      tq7PBinMem* s = NewStream(file);
      const float wanted[2] = {float(size), float(size)};
      if (!mgr.RenderCVG(bitmap, *s, wanted)) {
        std::fprintf(stderr, "rendering at %d failed\n", size);
        rc = 1;
      } else {
        std::string name = folder + "/cvg_icon_" + std::to_string(size);
        DumpPng(name, bitmap.GetBits(), bitmap.GetWidth(), bitmap.GetHeight(),
                bitmap.GetLineSize());
        std::printf("CVG icon %dx%d: %s.png\n", bitmap.GetWidth(), bitmap.GetHeight(),
                    name.c_str());
      }
      delete s;
    }
    if (!DrawTextSheet(folder)) {
      std::fprintf(stderr, "text sheet failed (are the DejaVu fonts installed?)\n");
      rc = 1;
    }
    if (!DrawSignFrames(folder)) {
      std::fprintf(stderr, "sign frames failed\n");
      rc = 1;
    }
    if (!DrawSoftScene(folder)) {
      std::fprintf(stderr, "software scene failed\n");
      rc = 1;
    }
    // Read after the last drawing, to take all of them in, and before Destroy, while the platform
    // can still be asked.
    std::printf("engine memory peak: %u bytes\n", tq7Platform::Get()->GetMemMgr()->GetPeak());
  }
  CStaticData::Destroy();
  std::printf("platform shut down: %s\n", tq7Platform::IsInitialized() ? "no" : "yes");
  return rc;
}
