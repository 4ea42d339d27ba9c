// Writes the icon file of the Java host's engine root: icons 1 to 12, each
// a PNG of side x side pixels in a colour of its own with a black top-left
// quarter (IconPixel gives the colour), and the further ids given after the
// side the same way. With --pictograms the guidance screen's icons among
// them are drawn as a person reads them instead: the manoeuvres' turn
// arrows, the destination and waypoint flags and the car's arrow.
// With WAYLINE_ICON_PNG_DIR set each icon's PNG is also written there as
// "<id>.png", for a person to look at.
//   wayline_jni_icon_db <Icon.db path> <side> [--pictograms] [id ...]
#include <cairo.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "Icon/IconDatabase.h"
#include "Platform/ImageFiles/ImageFiles.h"
#include "Platform/TQ7Platform.h"

namespace {

// R, G, B, A bytes of an icon's pixel.
uint32 IconPixel(uint32 id, int32 x, int32 y, int32 side) {
  if (x < side / 4 && y < side / 4) return 0xFF000000u;
  const uint32 r = (id * 40u) & 0xFFu, g = (255u - id * 20u) & 0xFFu, b = (id * 90u + 30u) & 0xFFu;
  return 0xFF000000u | b << 16 | g << 8 | r;
}

// What a pictogram shows.
enum class Shape { kNone, kTurn, kUTurn, kExit, kKeep, kRoundabout, kFlag, kCar };
struct Pictogram {
  Shape shape = Shape::kNone;
  double angle = 0;  // degrees to the right of straight on; the side for the others (+1 right, -1 left)
  bool chequered = false;
};

// The manoeuvre icons by instruction kind: turn right, turn left, bear left
// and right, sharp right and left, the roundabout's, the U-turns, the exits,
// keep left and right, the dog-legs, and straight on for the rest.
Pictogram PictogramOf(uint32 id) {
  Pictogram p;
  auto in = [id](std::initializer_list<uint32> ids) {
    for (uint32 i : ids)
      if (i == id) return true;
    return false;
  };
  if (id >= 6019 && id <= 6022) {
    p.shape = Shape::kCar;
  } else if (in({6034, 6035, 6036})) {
    p.shape = Shape::kFlag;
    p.chequered = id == 6036;
  } else if (in({16028, 16030, 16031})) {
    p.shape = Shape::kTurn, p.angle = 90;
  } else if (in({16017, 16019, 16020})) {
    p.shape = Shape::kTurn, p.angle = -90;
  } else if (in({16021, 16022, 16023, 16018})) {
    p.shape = Shape::kTurn, p.angle = -45;
  } else if (in({16024, 16025, 16026, 16029})) {
    p.shape = Shape::kTurn, p.angle = 45;
  } else if (in({16040, 16041, 16042})) {
    p.shape = Shape::kTurn, p.angle = 135;
  } else if (in({16037, 16038, 16039})) {
    p.shape = Shape::kTurn, p.angle = -135;
  } else if (in({16034, 16032, 16033, 16013})) {
    p.shape = Shape::kRoundabout, p.angle = id == 16033 ? -1 : 1;
  } else if (in({16036, 16035})) {
    p.shape = Shape::kUTurn, p.angle = id == 16036 ? 1 : -1;
  } else if (in({16009, 16010, 16011})) {
    p.shape = Shape::kExit, p.angle = 1;
  } else if (in({16005, 16006, 16007})) {
    p.shape = Shape::kExit, p.angle = -1;
  } else if (in({16014, 16015})) {
    p.shape = Shape::kKeep, p.angle = id == 16015 ? 1 : -1;
  } else if (id >= 16003 && id <= 16045) {
    p.shape = Shape::kTurn, p.angle = 0;
  }
  return p;
}

// The arrow's blue and the car's red, each with a white rim so that it
// reads on the panel's white (day) and black (night) box and on the map.
const double kArrow[3] = {25 / 255.0, 118 / 255.0, 210 / 255.0};
const double kCar[3] = {229 / 255.0, 57 / 255.0, 53 / 255.0};

void Stroke(cairo_t* cr, double width, const double* colour) {
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_set_line_width(cr, width + 4);
  cairo_stroke_preserve(cr);
  cairo_set_source_rgb(cr, colour[0], colour[1], colour[2]);
  cairo_set_line_width(cr, width);
  cairo_stroke(cr);
}

// An arrowhead at (x, y) pointing along angle a (radians, 0 = up, clockwise).
void Head(cairo_t* cr, double x, double y, double a, double size) {
  const double dx = sin(a), dy = -cos(a);
  cairo_move_to(cr, x + dx * size, y + dy * size);
  cairo_line_to(cr, x - dy * size * 0.8, y + dx * size * 0.8);
  cairo_line_to(cr, x + dy * size * 0.8, y - dx * size * 0.8);
  cairo_close_path(cr);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_set_line_width(cr, 4);
  cairo_stroke_preserve(cr);
  cairo_set_source_rgb(cr, kArrow[0], kArrow[1], kArrow[2]);
  cairo_fill(cr);
}

// The pictogram on a transparent square of side s.
void DrawPictogram(cairo_t* cr, const Pictogram& p, double s) {
  const double w = s * 0.16, head = s * 0.2, cx = s / 2;
  switch (p.shape) {
    case Shape::kTurn: {
      // From the bottom up to the junction, then along the turn.
      const double a = p.angle * M_PI / 180, jy = s * 0.55, len = s * 0.28;
      const double ex = cx + sin(a) * len, ey = jy - cos(a) * len;
      cairo_move_to(cr, cx, s * 0.95);
      cairo_line_to(cr, cx, jy);
      cairo_line_to(cr, ex, ey);
      Stroke(cr, w, kArrow);
      Head(cr, ex, ey, a, head);
      break;
    }
    case Shape::kUTurn: {
      // Up on one side, over the top, back down on the other (to the right
      // for +1, to the left for -1).
      const double r = s * 0.17, cy = s * 0.4, xIn = cx - p.angle * r, xOut = cx + p.angle * r;
      cairo_move_to(cr, xIn, s * 0.95);
      cairo_line_to(cr, xIn, cy);
      if (p.angle > 0)
        cairo_arc(cr, cx, cy, r, M_PI, 2 * M_PI);
      else
        cairo_arc_negative(cr, cx, cy, r, 0, -M_PI);
      cairo_line_to(cr, xOut, s * 0.6);
      Stroke(cr, w, kArrow);
      Head(cr, xOut, s * 0.66, M_PI, head);
      break;
    }
    case Shape::kExit:
    case Shape::kKeep: {
      // The road ahead in grey, the way taken off it to the side.
      const double side = p.angle, bend = p.shape == Shape::kExit ? s * 0.3 : s * 0.18;
      cairo_move_to(cr, cx, s * 0.95);
      cairo_line_to(cr, cx, s * 0.1);
      cairo_set_source_rgb(cr, 0.45, 0.45, 0.45);
      cairo_set_line_width(cr, w);
      cairo_stroke(cr);
      cairo_move_to(cr, cx, s * 0.95);
      cairo_line_to(cr, cx, s * 0.6);
      cairo_curve_to(cr, cx, s * 0.45, cx + side * bend, s * 0.45, cx + side * bend, s * 0.3);
      Stroke(cr, w, kArrow);
      Head(cr, cx + side * bend, s * 0.26, 0, head);
      break;
    }
    case Shape::kRoundabout: {
      const double r = s * 0.2, cy = s * 0.45;
      cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
      cairo_set_source_rgb(cr, 0.45, 0.45, 0.45);
      cairo_set_line_width(cr, w * 0.7);
      cairo_stroke(cr);
      cairo_move_to(cr, cx, s * 0.95);
      cairo_line_to(cr, cx, cy + r);
      if (p.angle > 0)
        cairo_arc_negative(cr, cx, cy, r, M_PI / 2, -M_PI / 4);
      else
        cairo_arc(cr, cx, cy, r, M_PI / 2, M_PI * 5 / 4);
      const double ax = cx + p.angle * cos(M_PI / 4) * r, ay = cy - sin(M_PI / 4) * r;
      cairo_line_to(cr, ax + p.angle * s * 0.12, ay - s * 0.12);
      Stroke(cr, w, kArrow);
      Head(cr, ax + p.angle * s * 0.14, ay - s * 0.14, p.angle * M_PI / 4, head * 0.9);
      break;
    }
    case Shape::kFlag: {
      cairo_move_to(cr, s * 0.3, s * 0.95);
      cairo_line_to(cr, s * 0.3, s * 0.08);
      cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
      cairo_set_line_width(cr, s * 0.06);
      cairo_stroke(cr);
      const double x0 = s * 0.33, y0 = s * 0.1, fw = s * 0.55, fh = s * 0.38;
      cairo_rectangle(cr, x0, y0, fw, fh);
      cairo_set_source_rgb(cr, 1, 1, 1);
      cairo_fill_preserve(cr);
      cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
      cairo_set_line_width(cr, 2);
      cairo_stroke(cr);
      if (p.chequered) {
        for (int row = 0; row < 3; ++row)
          for (int col = 0; col < 4; ++col)
            if ((row + col) % 2 == 0) cairo_rectangle(cr, x0 + col * fw / 4, y0 + row * fh / 3, fw / 4, fh / 3);
        cairo_fill(cr);
      } else {
        cairo_rectangle(cr, x0 + 2, y0 + 2, fw - 4, fh - 4);
        cairo_set_source_rgb(cr, kArrow[0], kArrow[1], kArrow[2]);
        cairo_fill(cr);
      }
      break;
    }
    case Shape::kCar: {
      // The car's arrow pointing ahead (up), notched at its tail.
      cairo_move_to(cr, cx, s * 0.08);
      cairo_line_to(cr, s * 0.85, s * 0.88);
      cairo_line_to(cr, cx, s * 0.68);
      cairo_line_to(cr, s * 0.15, s * 0.88);
      cairo_close_path(cr);
      cairo_set_source_rgb(cr, 1, 1, 1);
      cairo_set_line_width(cr, s * 0.08);
      cairo_stroke_preserve(cr);
      cairo_set_source_rgb(cr, kCar[0], kCar[1], kCar[2]);
      cairo_fill(cr);
      break;
    }
    case Shape::kNone:
      break;
  }
}

// The pictogram of id as R, G, B, A rows of the image (straight alpha);
// false when id has none.
bool PaintPictogram(uint32 id, int32 side, tq7POffscreen& image) {
  const Pictogram p = PictogramOf(id);
  if (p.shape == Shape::kNone) return false;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, side, side);
  cairo_t* cr = cairo_create(surface);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_BEST);
  DrawPictogram(cr, p, side);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  const uint8* src = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int32 y = 0; y < side; ++y) {
    uint8* row = image.GetBits() + size_t(y) * image.GetLineSize();
    for (int32 x = 0; x < side; ++x) {
      uint32 v;
      memcpy(&v, src + size_t(y) * stride + 4 * x, 4);  // premultiplied ARGB in a native word
      const uint32 a = v >> 24;
      auto un = [a](uint32 c) { return a ? uint8((c * 255 + a / 2) / a) : uint8(0); };
      row[4 * x] = un((v >> 16) & 0xFF);
      row[4 * x + 1] = un((v >> 8) & 0xFF);
      row[4 * x + 2] = un(v & 0xFF);
      row[4 * x + 3] = uint8(a);
    }
  }
  cairo_surface_destroy(surface);
  return true;
}

tq7PWString Wide(const std::string& s) {
  std::u16string w(s.begin(), s.end());
  return tq7PWString(w.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: %s <Icon.db> <side> [--pictograms] [id ...]\n", argv[0]);
    return 2;
  }
  const int32 side = atoi(argv[2]);
  if (side <= 0 || side > 512 || tq7Platform::Init(0) != 1) return 2;
  bool ok;
  {
    dbDatabase db;
    const tq7PWString path = Wide(argv[1]);
    ok = db.Create(path.GetString(), nullptr, 0);
    tq7Api::Icon::DB::Table table(tq7Api::Icon::DB::gReadOnlyResId);
    ok = ok && table.Create(db, u"icons", 15, true, false, 0, 0, false);
    std::vector<uint32> ids;
    for (uint32 id = 1; id <= 12; ++id) ids.push_back(id);
    const bool pictograms = argc > 3 && strcmp(argv[3], "--pictograms") == 0;
    for (int i = pictograms ? 4 : 3; i < argc; ++i) ids.push_back(uint32(strtoul(argv[i], nullptr, 10)));
    for (uint32 id : ids) {
      if (!ok) break;
      tq7POffscreen image;
      ok = image.Create(side, side, 32, tq7POffscreen::clrTypeRGB, 4);
      const bool drawn = ok && pictograms && PaintPictogram(id, side, image);
      for (int32 y = 0; ok && !drawn && y < side; ++y) {
        uint8* row = image.GetBits() + size_t(y) * image.GetLineSize();
        for (int32 x = 0; x < side; ++x) {
          const uint32 v = IconPixel(id, x, y, side);
          for (int k = 0; k < 4; ++k) row[4 * x + k] = uint8(v >> (8 * k));
        }
      }
      std::vector<uint8> png(size_t(side) * side * 8 + 4096);
      uint32 size = uint32(png.size());
      ok = ok && tq7SavePNGToMemory(png.data(), size, image);
      if (ok && getenv("WAYLINE_ICON_PNG_DIR")) {
        const std::string file = std::string(getenv("WAYLINE_ICON_PNG_DIR")) + "/" + std::to_string(id) + ".png";
        if (FILE* f = fopen(file.c_str(), "wb")) {
          ok = fwrite(png.data(), 1, size, f) == size;
          ok = fclose(f) == 0 && ok;
        }
      }
      tq7PBinMem bytes(png.data(), size);
      tq7Api::Icon::DB::WriteRecord record(tq7Api::Icon::DB::kFormatPng, bytes, size);
      ok = ok && table.Insert(int32(id), record, size + tq7Api::Icon::DB::Table::kSpareDiskSpace, 0);
    }
    ok = ok && table.Flush();
    table.Close();
    ok = db.Close(true) && ok;
  }
  tq7Platform::Shutdown(0);
  if (!ok) fprintf(stderr, "%s: could not write %s\n", argv[0], argv[1]);
  return ok ? 0 : 1;
}
