/*
 * Turns local map geometry into a 1800 x 800 picture on a white ground and reads such pictures
 * back for checks. DrawTown and LinksNear gather links from the network and RoutePath gathers a
 * route; DrawNetwork then fits the links to the canvas and draws in layers: areas, links with
 * arrows, nodes, paths, marks and last the labels. Later layers cover earlier ones, and label
 * placement reads the pixels already set, so the order of the layers matters. White stands for
 * "nothing drawn" both in the label placement and in OnDrawnPixels.
 */
#include "support/roadnet/TownPicture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <png.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "Graphics/test_fonts.h"
#include "Imaging/png_dump.h"
#include "Platform/Imaging/Offscreen.h"
#include "Platform/Imaging/ThickLineEngine.h"
#include "SearchSys/inc/Routing/PRRouting.h"

namespace roadnet_test {

namespace {

const int32 kWidth = 1800, kHeight = 800, kMargin = 20;
const uint32 kArrow = 0x00303030, kNode = 0x00000000, kProjection = 0x00D06020;

// Maps local units to pixels with one scale for both axes and no flip, so a larger local y lies
// lower in the picture. With minX = 0, minY = 0 and scale 2, the point (100, 50) lands on (20 +
// 200, 20 + 100) = (220, 120).
struct Frame {
  int32 minX, minY;
  double scale;
  vec2i operator()(const vec2i& p) const {
    return vec2i(kMargin + int32(std::lround((p.x - minX) * scale)), kMargin + int32(std::lround((p.y - minY) * scale)));
  }
};

// The square is a horizontal line as thick as it is long: r = 3 asks for a line from x - 3 to x +
// 3 of width 7.
void Square(_PThickLineEngine& e, const vec2i& c, int32 r, uint32 colour) {
  vec2i pts[2] = {vec2i(c.x - r, c.y), vec2i(c.x + r, c.y)};
  e.DrawPolyline(pts, 2, 2 * r + 1, colour);
}

// Even-odd scanline fill, one horizontal span at a time.
void Fill(_PThickLineEngine& e, const std::vector<vec2i>& pts, uint32 colour) {
  if (pts.size() < 3) return;
  int32 y0 = INT32_MAX, y1 = INT32_MIN;
  for (const vec2i& p : pts) y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
  // Rows outside the picture are cut off here, so a polygon far larger than the canvas costs at
  // most kHeight rows.
  y0 = std::max(y0, 0);
  y1 = std::min(y1, kHeight - 1);
  std::vector<double> xs;
  for (int32 y = y0; y <= y1; ++y) {
    // Sampling half a pixel down means no vertex, whose y is whole, lies on the scan line. An edge
    // crosses it or does not, and a closed ring gives an even number of crossings.
    const double cy = y + 0.5;
    xs.clear();
    for (size_t i = 0; i < pts.size(); ++i) {
      const vec2i& a = pts[i];
      const vec2i& b = pts[(i + 1) % pts.size()];
      // Horizontal edges have both ends on the same side and are skipped, so the division is never
      // by zero. A repeated closing point drops out the same way. For a square from (0, 0) to (10,
      // 10), row 0 gives the crossings 10 and 0, sorted into the span 0 to 10.
      if ((a.y <= cy) != (b.y <= cy)) xs.push_back(a.x + (cy - a.y) * (b.x - a.x) / double(b.y - a.y));
    }
    std::sort(xs.begin(), xs.end());
    for (size_t k = 0; k + 1 < xs.size(); k += 2) {
      vec2i span[2] = {vec2i(int32(std::lround(xs[k])), y), vec2i(int32(std::lround(xs[k + 1])), y)};
      if (span[0].x <= span[1].x) e.DrawPolyline(span, 2, 1, colour);
    }
  }
}

// Glyphs of 3 x 5 cells, a row per 3 bits (bit 2 the left cell).
const uint8 kDigits[10][5] = {{7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 7, 1, 7},
                              {5, 5, 7, 1, 1}, {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 1, 1, 1},
                              {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7}};
const uint8 kDash[5] = {0, 0, 7, 0, 0};
const int32 kCell = 3;  // pixels per glyph cell
const int32 kWordsPixels = 13;  // the words' font size

// A dot at the place and the text in a framed box beside it, the box and
// the glyphs set pixel by pixel (colours 0x00BBGGRR).
// The box of a label beside its dot, inside the picture and clear of the
// boxes drawn before (boxes: x, y, width, height): of the places beside the
// dot and above or below them, the one that hides the fewest drawn pixels
// (upper right first among equals).
vec2i LabelBox(const tq7POffscreen& image, const vec2i& at, int32 width, int32 height,
               std::vector<std::array<int32, 4>>& boxes) {
  // The order is upper right, lower right, upper left, lower left, and it decides ties. The gap of
  // 6 pixels keeps the box off the dot, which reaches 3 pixels from its centre.
  const vec2i sides[4] = {{at.x + 6, at.y - 6 - height}, {at.x + 6, at.y + 6}, {at.x - 6 - width, at.y - 6 - height},
                          {at.x - 6 - width, at.y + 6}};
  // The frame is drawn at offsets 0 to width and 0 to height inclusive, so a box covers width + 1
  // by height + 1 pixels. That is why b.x + width itself must stay below kWidth.
  auto inside = [&](const vec2i& b) { return b.x >= 0 && b.y >= 0 && b.x + width < kWidth && b.y + height < kHeight; };
  auto clear = [&](const vec2i& b) {
    for (const auto& o : boxes)
      if (b.x <= o[0] + o[2] && o[0] <= b.x + width && b.y <= o[1] + o[3] && o[1] <= b.y + height) return false;
    return true;
  };
  // Counts the pixels that are not pure white: the AND of the three bytes is 0xFF only when each
  // of them is. It reads the image without a bounds check, so inside must have accepted the box
  // first.
  auto hidden = [&](const vec2i& b) {
    int32 n = 0;
    for (int32 y = b.y; y <= b.y + height; ++y) {
      const uint8* row = image.GetBits() + int64(y) * image.GetLineSize();
      for (int32 x = b.x; x <= b.x + width; ++x) n += (row[x * 3] & row[x * 3 + 1] & row[x * 3 + 2]) != 0xFF;
    }
    return n;
  };
  // Fallback for when no candidate is both inside and clear; it looks only at the right and top
  // edges of the picture and may cover other boxes.
  vec2i box(at.x + 6 + width < kWidth ? at.x + 6 : at.x - 6 - width,
            at.y - 6 - height >= 0 ? at.y - 6 - height : at.y + 6);
  int32 best = -1;
  // Each round moves the candidates one box height plus 2 further from the dot, upward for those
  // above and downward for those below. With height 21 the upper ones move up by 23 per round. A
  // place that hides nothing ends the search at once.
  for (int32 shift = 0; shift < 8 && best != 0; ++shift)
    for (const vec2i& side : sides) {
      const vec2i b(side.x, side.y + (side.y < at.y ? -shift : shift) * (height + 2));
      if (!inside(b) || !clear(b)) continue;
      const int32 n = hidden(b);
      // Only a strictly smaller count replaces the choice, so among equals the nearer round and
      // the earlier side win.
      if (best < 0 || n < best) box = b, best = n;
      if (best == 0) break;
    }
  // The box is recorded even when it is the fallback, so later labels keep clear of it where they
  // can.
  boxes.push_back({box.x, box.y, width, height});
  return box;
}

// Pixels outside the picture are dropped, which lets callers draw boxes that stick out. The low
// byte goes first: 0x00D06020 is stored as 20, 60, D0.
void Put(tq7POffscreen& image, int32 x, int32 y, uint32 c) {
  if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) return;
  uint8* p = image.GetBits() + int64(y) * image.GetLineSize() + x * 3;
  p[0] = uint8(c);
  p[1] = uint8(c >> 8);
  p[2] = uint8(c >> 16);
}

// The tests' sans-serif face at the labels' size, loaded once.
FT_Face LabelFace() {
  struct Font {
    Font() {
      // Each step runs only if the one before succeeded, so a failure leaves face null; callers
      // have to test for that. The load is not tried again.
      if (FT_Init_FreeType(&library) != 0) library = nullptr;
      if (library && FT_New_Face(library, testing_graphics::TestFonts::kRegular, 0, &face) != 0) face = nullptr;
      if (face) FT_Set_Pixel_Sizes(face, 0, kWordsPixels);
    }
    ~Font() {
      // The face belongs to the library and has to be released before it.
      if (face) FT_Done_Face(face);
      if (library) FT_Done_FreeType(library);
    }
    FT_Library library = nullptr;
    FT_Face face = nullptr;
  };
  static Font font;
  return font.face;
}

// The box and words of a label in the font (each pixel the glyphs cover at
// least half in the label's colour, so that the colour stays one); box
// receives the box.
void WordsLabel(tq7POffscreen& image, const vec2i& at, const std::string& words, uint32 colour,
                std::vector<std::array<int32, 4>>& boxes, std::array<int32, 4>& box) {
  FT_Face face = LabelFace();
  // First pass: the text is measured before it is drawn, because the box must be placed first.
  // FreeType gives advances in 1/64 pixel, so the shift by 6 turns 448 into 7 pixels.
  int32 advance = 0;
  for (char ch : words)
    if (face && FT_Load_Char(face, FT_ULong(uint8(ch)), FT_LOAD_DEFAULT) == 0) advance += int32(face->glyph->advance.x >> 6);
  // Without a font the advance stays 0 and the box is an empty frame of width 8; the height is 13
  // + 6 = 19 either way.
  const int32 width = advance + 2 * kCell + 2, height = kWordsPixels + 2 * kCell;
  const vec2i b = LabelBox(image, at, width, height, boxes);
  box = {b.x, b.y, width, height};
  for (int32 y = 0; y <= height; ++y)
    for (int32 x = 0; x <= width; ++x)
      Put(image, b.x + x, b.y + y, x == 0 || y == 0 || x == width || y == height ? colour : 0x00FFFFFF);
  if (!face) return;
  // Glyph bitmaps are placed relative to the baseline, bitmap_top counting upward from it, hence
  // the subtraction below.
  const int32 baseline = b.y + kCell + int32(face->size->metrics.ascender >> 6);
  int32 pen = b.x + kCell + 1;
  for (char ch : words) {
    // Loading a character overwrites the face's single glyph slot, so its bitmap and advance must
    // be used before the next load.
    if (FT_Load_Char(face, FT_ULong(uint8(ch)), FT_LOAD_RENDER) != 0) continue;
    const FT_Bitmap& bm = face->glyph->bitmap;
    for (uint32 r = 0; r < bm.rows; ++r)
      for (uint32 c = 0; c < bm.width; ++c) {
        const int32 x = pen + face->glyph->bitmap_left + int32(c), y = baseline - face->glyph->bitmap_top + int32(r);
        // The coverage test gives hard edges instead of blended shades, and the strict comparisons
        // keep glyphs from overwriting the frame.
        if (bm.buffer[int64(r) * bm.pitch + c] >= 128 && x > b.x && x < b.x + width && y > b.y && y < b.y + height)
          Put(image, x, y, colour);
      }
    pen += int32(face->glyph->advance.x >> 6);
  }
}

// The box and text of a label; its dot is drawn after all boxes.
void Label(tq7POffscreen& image, const vec2i& at, const std::string& text, uint32 colour,
           std::vector<std::array<int32, 4>>& boxes, std::array<int32, 4>& placedBox) {
  auto put = [&](int32 x, int32 y, uint32 c) { Put(image, x, y, c); };
  // A character takes 3 cells and a gap of one, 12 pixels. The text "12" gives a box of width 2 *
  // 12 + 6 = 30 and height 21.
  const int32 glyph = 4 * kCell, width = int32(text.size()) * glyph + 2 * kCell, height = 7 * kCell;
  const vec2i box = LabelBox(image, at, width, height, boxes);
  placedBox = {box.x, box.y, width, height};
  for (int32 y = 0; y <= height; ++y)
    for (int32 x = 0; x <= width; ++x)
      put(box.x + x, box.y + y, x == 0 || y == 0 || x == width || y == height ? colour : 0x00FFFFFF);
  for (size_t i = 0; i < text.size(); ++i) {
    const char ch = text[i];
    const uint8* rows = ch >= '0' && ch <= '9' ? kDigits[ch - '0'] : ch == '-' ? kDash : nullptr;
    // A character without a glyph still takes up its 12 pixels, since positions come from the
    // index i.
    if (!rows) continue;
    // The mask 4 >> c runs from the left cell to the right one: the second row of "1" is 6, binary
    // 110, and sets the left and middle cells. A set cell becomes a block of 3 x 3 pixels.
    for (int32 r = 0; r < 5; ++r)
      for (int32 c = 0; c < 3; ++c)
        if (rows[r] & (4 >> c))
          for (int32 dy = 0; dy < kCell; ++dy)
            for (int32 dx = 0; dx < kCell; ++dx)
              put(box.x + 2 * kCell + int32(i) * glyph + c * kCell + dx, box.y + kCell + r * kCell + dy, colour);
  }
}

}  // namespace

uint32 RoadClassColour(uint8 roadClass) {
  static const uint32 colours[11] = {0x003030D0, 0x002080E0, 0x0030B0E0, 0x0040A040, 0x00B07030, 0x00707070,
                                     0x00909090, 0x00A0A0A0, 0x00B0B0B0, 0x00C08080, 0x0080C0C0};
  // Classes above 10 fall back to the grey that links have by default.
  return roadClass < 11 ? colours[roadClass] : 0x00909090;
}

bool ReadPicture(const std::string& path, uint32& width, uint32& height, std::vector<uint8>& rgb) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  // The format must be set between the two libpng calls, because PNG_IMAGE_SIZE is computed from
  // it and the second call converts to it. The row stride of 0 below means rows without padding.
  image.format = PNG_FORMAT_RGB;
  rgb.assign(PNG_IMAGE_SIZE(image), 0);
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return false;
  // The sizes are written only on success, whereas rgb may already have been resized when the read
  // fails.
  width = image.width;
  height = image.height;
  return true;
}

bool OnDrawnPixels(const std::string& path, const std::vector<vec2i>& placed) {
  uint32 width = 0, height = 0;
  std::vector<uint8> pixels;
  if (!ReadPicture(path, width, height, pixels)) return false;
  for (const vec2i& p : placed) {
    // The casts turn negative coordinates into huge values, so one comparison per axis rejects
    // both sides.
    if (uint32(p.x) >= width || uint32(p.y) >= height) return false;
    const uint8_t* px = &pixels[(size_t(p.y) * width + size_t(p.x)) * 3];
    if (px[0] == 0xFF && px[1] == 0xFF && px[2] == 0xFF) return false;
  }
  // An empty list counts as a failure, so a check cannot pass without having tested a point.
  return !placed.empty();
}

bool RoutePath(const RoadNetworkDouble& net, CRoutingEngine& e, PicturePath& path) {
  path.points.clear();
  CPathLinkArray& links = e.GetPathLinkArray();
  // The path links are stored from the destination back to the start, so walking the array
  // backwards gives the driving order.
  for (uint32 i = links.size(); i-- > 0;) {
    const int32 k = net.LinkIndex(uint32(links[i].m_nTileID), uint32(links[i].m_nLinkOffset));
    // On failure path.points keeps the links added so far.
    if (k < 0) return false;
    const TLinkAllData& d = net.DrawRecord(k);
    std::vector<vec2i> pts(d.arrPoints.begin(), d.arrPoints.end());
    // Record points are in stored order; a link driven against that order is turned round so the
    // path runs on. Where two links meet in the same point, that point appears twice in the path.
    if (links[i].m_nLinkFlags & ePathLinkAgainst) std::reverse(pts.begin(), pts.end());
    path.points.insert(path.points.end(), pts.begin(), pts.end());
  }
  return true;
}

std::vector<PictureLink> LinksNear(const RoadNetworkDouble& net, const std::vector<vec2i>& points,
                                   std::vector<vec2i>* ends) {
  int32 x0 = INT32_MAX, y0 = INT32_MAX, x1 = INT32_MIN, y1 = INT32_MIN;
  for (const vec2i& p : points) x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
  // The larger side sets the margin for both axes: a box of 300 x 90 grows by 101 on every side.
  // The 1 keeps a margin around a single point.
  const int32 grow = std::max(x1 - x0, y1 - y0) / 3 + 1;
  std::vector<PictureLink> near;
  for (int32 k = 0; k < net.LinkCount(); ++k) {
    const TLinkAllData& d = net.DrawRecord(k);
    bool inside = false;
    for (const vec2i& p : d.arrPoints)
      inside |= p.x >= x0 - grow && p.x <= x1 + grow && p.y >= y0 - grow && p.y <= y1 + grow;
    if (!inside) continue;
    PictureLink l;
    l.points.assign(d.arrPoints.begin(), d.arrPoints.end());
    l.oneWay = uint8(net.RouteRecord(k).wAttributes & eRouteAttrOneWayMask);
    near.push_back(l);
    // A link that gets here has at least one point, so front and back exist. Nodes shared by
    // several links are entered once per link.
    if (ends) ends->push_back(l.points.front()), ends->push_back(l.points.back());
  }
  return near;
}

std::string DrawTown(const RoadNetworkDouble& net, const std::string& name, const std::vector<PictureMark>& marks,
                     const std::vector<PicturePath>& paths, std::vector<PictureLabel>* labels) {
  // Link i of the picture is link i of the network; the clamp keeps a negative count from becoming
  // a huge size.
  std::vector<PictureLink> links(size_t(std::max(0, net.LinkCount())));
  for (int32 i = 0; i < net.LinkCount(); ++i) {
    const TLinkAllData& d = net.DrawRecord(i);
    links[size_t(i)].points.assign(d.arrPoints.begin(), d.arrPoints.end());
    links[size_t(i)].oneWay = uint8(net.RouteRecord(i).wAttributes & eRouteAttrOneWayMask);
  }
  std::vector<vec2i> nodes;
  for (int32 n = 0; n < int32(net.Spec().nodes.size()); ++n) nodes.push_back(net.NodeLocal(n));
  return DrawNetwork(links, nodes, name, marks, paths, nullptr, {}, labels);
}

std::string DrawNetwork(const std::vector<PictureLink>& links, const std::vector<vec2i>& nodes,
                        const std::string& name, const std::vector<PictureMark>& marks,
                        const std::vector<PicturePath>& paths, std::vector<vec2i>* placed,
                        const std::vector<PictureArea>& areas, std::vector<PictureLabel>* labels) {
  // The shared line-drawing state may already be running for the caller. It is started here only
  // if absent, and only then shut down at the end.
  bool ownArea = _PThickLineShared::Get() == nullptr;
  if (ownArea && _PThickLineShared::StartUp() != 1) return "";
  // Only link points set the extent. Areas, paths, marks and labels do not widen it and may fall
  // outside the canvas.
  int32 minX = INT32_MAX, minY = INT32_MAX, maxX = INT32_MIN, maxY = INT32_MIN;
  for (const PictureLink& l : links)
    for (const vec2i& p : l.points) {
      minX = std::min(minX, p.x);
      minY = std::min(minY, p.y);
      maxX = std::max(maxX, p.x);
      maxY = std::max(maxY, p.y);
    }
  std::string path;
  tq7POffscreen image;
  // Without a single link point minX stays above maxX, so nothing is drawn and the result is "".
  if (minX <= maxX && image.Create(kWidth, kHeight, 24, tq7POffscreen::clrTypeRGB, 1)) {
    std::fill(image.GetBits(), image.GetBits() + image.GetLineSize() * kHeight, uint8(0xFF));
    // The drawable part is 1760 x 760 pixels. The lower bound of 1 avoids dividing by zero for a
    // straight horizontal or vertical road, and the smaller of the two scales makes both axes fit
    // undistorted.
    double sx = double(kWidth - 2 * kMargin) / std::max(1, maxX - minX);
    double sy = double(kHeight - 2 * kMargin) / std::max(1, maxY - minY);
    Frame f{minX, minY, std::min(sx, sy)};
    _PThickLineEngine24 e(&image);
    e.Link(_PThickLineShared::Get());
    e.SetClip(recti(0, 0, kWidth - 1, kHeight - 1));
    for (const PictureArea& a : areas) {
      std::vector<vec2i> pts;
      for (const vec2i& p : a.points) pts.push_back(f(p));
      if (a.polygon)
        Fill(e, pts, a.colour);
      else if (pts.size() >= 2)
        e.DrawPolyline(pts.data(), int32(pts.size()), 2, a.colour);
    }
    for (const PictureLink& l : links) {
      std::vector<vec2i> pts;
      for (const vec2i& p : l.points) pts.push_back(f(p));
      // Positions are appended link by link in point order, so they can be matched with the input
      // by counting.
      if (placed) placed->insert(placed->end(), pts.begin(), pts.end());
      e.DrawPolyline(pts.data(), int32(pts.size()), 3, l.colour);
      const uint8 oneWay = l.oneWay;
      if ((oneWay == 1 || oneWay == 2) && pts.size() >= 2) {
        // Picks the middle segment: 2 points give segment 0, 4 points give segment 1.
        size_t k = (pts.size() - 1) / 2;
        vec2i a = pts[k], b = pts[k + 1];
        if (oneWay == 2) std::swap(a, b);
        double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
        // Two points can fall on the same pixel at a small scale; such a segment has no direction
        // and gets no arrow.
        if (len > 0) {
          dx /= len;
          dy /= len;
          // The tip lies about 5 pixels past the segment's midpoint in the driving direction.
          vec2i tip((a.x + b.x) / 2 + int32(dx * 5), (a.y + b.y) / 2 + int32(dy * 5));
          for (int side = -1; side <= 1; side += 2) {
            // Each wing ends 9 pixels behind the tip and 5 to one side. Heading east (dx = 1, dy =
            // 0), the wings end at tip.x - 9 and tip.y + 5 or tip.y - 5.
            vec2i wing(tip.x - int32(std::lround(dx * 9 - side * dy * 5)), tip.y - int32(std::lround(dy * 9 + side * dx * 5)));
            vec2i arrow[2] = {wing, tip};
            e.DrawPolyline(arrow, 2, 2, kArrow);
          }
        }
      }
    }
    for (const vec2i& n : nodes) Square(e, f(n), 2, kNode);
    for (const PicturePath& p : paths) {
      std::vector<vec2i> pts;
      for (const vec2i& q : p.points) pts.push_back(f(q));
      if (pts.size() < 2) continue;
      if (!p.dashed) {
        e.DrawPolyline(pts.data(), int32(pts.size()), p.width, p.colour);
        continue;
      }
      // Dashes carried on across the corners.
      double phase = 0;
      const double on = 12, period = 20;
      for (size_t k = 1; k < pts.size(); ++k) {
        const double dx = pts[k].x - pts[k - 1].x, dy = pts[k].y - pts[k - 1].y, len = std::hypot(dx, dy);
        // Doubled points give len = 0 and skip this loop, which also keeps the divisions by len
        // valid.
        for (double at = 0; at < len;) {
          const double inPeriod = std::fmod(phase + at, period);
          // A step ends at the next change between dash and gap or at the corner, whichever comes
          // first. After a first segment of 15 pixels (dash 12, gap 3), the next one starts with
          // the remaining 5 pixels of gap.
          const double step = std::min(len - at, inPeriod < on ? on - inPeriod : period - inPeriod);
          if (inPeriod < on) {
            vec2i dash[2] = {vec2i(pts[k - 1].x + int32(std::lround(dx * at / len)),
                                   pts[k - 1].y + int32(std::lround(dy * at / len))),
                             vec2i(pts[k - 1].x + int32(std::lround(dx * (at + step) / len)),
                                   pts[k - 1].y + int32(std::lround(dy * (at + step) / len)))};
            e.DrawPolyline(dash, 2, p.width, p.colour);
          }
          at += step;
        }
        phase += len;
      }
    }
    // The square is drawn after its line so that the line does not cross it.
    for (const PictureMark& m : marks) {
      vec2i line[2] = {f(m.local), f(m.projected)};
      e.DrawPolyline(line, 2, 2, kProjection);
      Square(e, f(m.local), 3, m.colour);
    }
    if (labels) {
      std::vector<std::array<int32, 4>> boxes;
      // Labels are placed in list order, so earlier ones get first choice of the free places.
      for (PictureLabel& l : *labels) {
        l.placed = f(l.local);
        if (l.words.empty())
          Label(image, l.placed, l.text, l.colour, boxes, l.box);
        else
          WordsLabel(image, l.placed, l.words, l.colour, boxes, l.box);
      }
      // A second loop, so that a later label's box cannot cover an earlier label's dot.
      for (const PictureLabel& l : *labels) Square(e, l.placed, 3, l.colour);
    }
    path = imaging_test::DumpPng(name, image);
  }
  // The engine linked to the shared state has gone out of scope with the block above, so the state
  // outlives it.
  if (ownArea) _PThickLineShared::ShutDown();
  return path;
}

}  // namespace roadnet_test
