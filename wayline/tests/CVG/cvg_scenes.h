// A handful of CVG images with the cairo calls that draw the same picture,
// shared by the comparison tests and the benchmarks.
#pragma once
#include <cairo.h>

#include <cmath>
#include <functional>
#include <vector>

#include "cvg_writer.h"

namespace cvgtest {

// Pairs CVG bytes with cairo calls for the same picture, so a rendering can be checked against a
// drawing made without the CVG renderer. Scenes() returns the pairs: write appends operations to a
// Writer's body, and draw repeats the picture in image units, using the helpers here to turn CVG
// colours, stops and boxes into cairo's terms. Both halves of a scene have to change together. The
// numbers passed to Num are whole hundredths, because the compact coding rounds to these and the
// picture must not depend on the kind of body.
inline const double kTwoPi = 6.283185307179586;

// Takes the colour as 0xRRGGBB, the form the scenes also write with U32: 0xFFA500 gives 255, 165
// and 0, each divided by 255 for cairo's range of 0 to 1. The top byte of c is ignored; alpha
// comes from a.
inline void Rgba(cairo_t* cr, uint32_t c, double a) {
  cairo_set_source_rgba(cr, ((c >> 16) & 255) / 255.0, ((c >> 8) & 255) / 255.0, (c & 255) / 255.0,
                        a);
}

// scale is the fill or stroke opacity of the shape. It is multiplied into the stops, so a stop of
// 0.5 under a scale of 0.5 ends up at 0.25. Offsets and opacities go through float first and so
// have the precision of a plain body's numbers.
inline void AddStops(cairo_pattern_t* p, const std::vector<Writer::Stop>& stops, double scale) {
  for (auto& s : stops) {
    cairo_pattern_add_color_stop_rgba(p, float(s.offset), ((s.colour >> 16) & 255) / 255.0,
                                      ((s.colour >> 8) & 255) / 255.0, (s.colour & 255) / 255.0,
                                      float(float(s.opacity) * float(scale)));
  }
}

// The pattern's unit square on a box.
inline void BoxMatrix(cairo_pattern_t* p, double l, double t, double r, double b) {
  // Cairo's pattern matrix leads from user space to pattern space, so the matrix that places the
  // unit square on the box is inverted before it is set. For the box 2, 2, 30, 14 the point (16,
  // 8) becomes (0.5, 0.5). The box needs some width and height, as a scale of 0 has no inverse.
  cairo_matrix_t m;
  cairo_matrix_init_identity(&m);
  cairo_matrix_translate(&m, l, t);
  cairo_matrix_scale(&m, std::fabs(r - l), std::fabs(b - t));
  cairo_matrix_invert(&m);
  cairo_pattern_set_matrix(p, &m);
}

// write puts in neither the image size nor, unless ended is set, the end operation; both are left
// to the caller.
struct Scene {
  const char* name;
  float w, h;  // image size
  std::function<void(Writer&)> write;
  // Expects a context with cairo's default cap, join and fill rule. The scenes leave their changes
  // behind, such as the round cap in "shapes", so two scenes can't share one context.
  std::function<void(cairo_t*)> draw;
  // The writer ends the operations itself (paints follow the end).
  bool ended = false;
};

// The half-opaque middle stop makes the picture depend on how stop opacity is handled, which
// opaque stops alone would not show.
inline const std::vector<Writer::Stop> kStops = {{0, 0xFF0000, 1}, {0.5, 0x00FF00, 0.5}, {1, 0x0000FF, 1}};

inline std::vector<Scene> Scenes() {
  std::vector<Scene> s;
  // Paint fields follow the geometry in a fixed order, and a field is written just when its
  // default bit is clear. The rectangle clears kDefStrokeWidth, so the width 2 follows its two
  // colours. The line has a black stroke and clears the bits for width and cap, so it writes 3 and
  // 1 but no colour.
  s.push_back({"shapes", 32, 32,
               [](Writer& w) {
                 // Red rectangle with a blue 2-wide stroke.
                 w.Rect(kFillColor | kStrokeColor | kDefFillRule | kDefFillOpacity |
                            kDefStrokeOpacity | kDefCap | kDefJoin,
                        4, 4, 12, 10)
                     .U32(0xFF0000).U32(0x0000FF).Num(2);
                 w.Circle(kFillColor | kStrokeNone | kAllDefaults, 22, 10, 6).U32(0x00A000);
                 // Half-transparent ellipse.
                 w.Ellipse(kFillColor | kStrokeNone | kDefFillRule | kDefStrokeWidth |
                               kDefStrokeOpacity | kDefCap | kDefJoin,
                           16, 24, 12, 5)
                     .U32(0x8080FF).Num(0.5);
                 // Black line, width 3, round cap.
                 w.Line(kFillNone | kStrokeBlack | kDefFillRule | kDefFillOpacity |
                            kDefStrokeOpacity | kDefJoin,
                        4, 30, 28, 18)
                     .Num(3).U8(1);
               },
               [](cairo_t* cr) {
                 cairo_rectangle(cr, 4, 4, 12, 10);
                 Rgba(cr, 0xFF0000, 1);
                 cairo_fill_preserve(cr);
                 cairo_set_line_width(cr, 2);
                 Rgba(cr, 0x0000FF, 1);
                 cairo_stroke(cr);
                 // The arc starts at angle 0, which is x = 22 + 6. Moving there first starts a
                 // subpath of its own.
                 cairo_move_to(cr, 28, 10);
                 cairo_arc(cr, 22, 10, 6, 0, kTwoPi);
                 Rgba(cr, 0x00A000, 1);
                 cairo_fill_preserve(cr);
                 cairo_set_line_width(cr, 1);
                 // The fill kept the circle in the path; without this it would be filled again
                 // with the ellipse's colour.
                 cairo_new_path(cr);
                 // The ellipse is a unit circle under a scale. Path points are transformed as they
                 // are added, so the restore can come before the fill and puts the line below back
                 // in image units.
                 cairo_save(cr);
                 cairo_translate(cr, 16, 24);
                 cairo_scale(cr, 12, 5);
                 cairo_arc(cr, 0, 0, 1, 0, kTwoPi);
                 cairo_restore(cr);
                 Rgba(cr, 0x8080FF, 0.5);
                 cairo_fill_preserve(cr);
                 cairo_new_path(cr);
                 cairo_move_to(cr, 4, 30);
                 cairo_line_to(cr, 28, 18);
                 cairo_set_line_width(cr, 3);
                 cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
                 Rgba(cr, 0, 1);
                 cairo_stroke(cr);
               }});
  // The star's edges cross, and its middle is wound twice: even-odd leaves it open where the
  // winding rule would fill it. That shows whether the fill rule byte, 0 after the colour, is
  // obeyed.
  s.push_back({"polys", 32, 32,
               [](Writer& w) {
                 // An even-odd star and a polyline with round joins.
                 w.Poly(25, kFillColor | kStrokeNone | kDefFillOpacity | kDefStrokeWidth |
                                kDefStrokeOpacity | kDefCap | kDefJoin,
                        {{16, 2}, {24, 28}, {3, 11}, {29, 11}, {8, 28}})
                     .U32(0xFFA500).U8(0);
                 w.Poly(26, kFillNone | kStrokeColor | kDefFillRule | kDefFillOpacity |
                                kDefStrokeOpacity | kDefCap,
                        {{2, 30}, {10, 20}, {18, 30}, {26, 20}})
                     .U32(0x008000).Num(2.5).U8(1);
                 // Empty shapes draw nothing.
                 w.Poly(25, kFillBlack | kStrokeNone | kAllDefaults, {});
                 w.Poly(26, kFillNone | kStrokeBlack | kAllDefaults, {});
               },
               [](cairo_t* cr) {
                 const double star[][2] = {{16, 2}, {24, 28}, {3, 11}, {29, 11}, {8, 28}};
                 cairo_move_to(cr, star[0][0], star[0][1]);
                 for (int i = 1; i < 5; ++i) cairo_line_to(cr, star[i][0], star[i][1]);
                 // The five points don't repeat the first one, so the outline is closed here; the
                 // polyline below stays open.
                 cairo_close_path(cr);
                 cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
                 Rgba(cr, 0xFFA500, 1);
                 cairo_fill(cr);
                 cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
                 cairo_move_to(cr, 2, 30);
                 cairo_line_to(cr, 10, 20);
                 cairo_line_to(cr, 18, 30);
                 cairo_line_to(cr, 26, 20);
                 cairo_set_line_width(cr, 2.5);
                 cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
                 Rgba(cr, 0x008000, 1);
                 cairo_stroke(cr);
               }});
  s.push_back({"path", 32, 32,
               [](Writer& w) {
                 // After the two curves the current point is (28, 4). Code 13 goes down to (28,
                 // 28), code 12 takes two steps left to (16, 28), code 14 goes up to (16, 24),
                 // code 10 goes to (12, 20), and 19 closes back to (4, 16). The Count before the
                 // numbers says how often a sub-command repeats.
                 w.Path(kFillColor | kStrokeBlack | kDefFillRule | kDefFillOpacity |
                        kDefStrokeOpacity | kDefCap | kDefJoin)
                     .U8(7).Nums({4, 16})
                     .U8(15).Count(1).Nums({4, 4, 12, 4, 16, 10})
                     .U8(17).Count(1).Nums({28, 16, 28, 4})
                     .U8(13).Count(1).Num(28)
                     .U8(12).Count(2).Nums({-6, -6})
                     .U8(14).Count(1).Num(-4)
                     .U8(10).Count(1).Nums({-4, -4})
                     .U8(19)
                     .PathEnd()
                     .U32(0x3366CC).Num(1.5);
               },
               [](cairo_t* cr) {
                 cairo_move_to(cr, 4, 16);
                 cairo_curve_to(cr, 4, 4, 12, 4, 16, 10);
                 // Reflection of (12, 4) about (16, 10).
                 cairo_curve_to(cr, 20, 16, 28, 16, 28, 4);
                 cairo_line_to(cr, 28, 28);
                 // One sub-command with a count of 2 gives two segments: x goes from 28 to 22 and
                 // on to 16.
                 cairo_rel_line_to(cr, -6, 0);
                 cairo_rel_line_to(cr, -6, 0);
                 cairo_rel_line_to(cr, 0, -4);
                 cairo_rel_line_to(cr, -4, -4);
                 cairo_close_path(cr);
                 Rgba(cr, 0x3366CC, 1);
                 cairo_fill_preserve(cr);
                 cairo_set_line_width(cr, 1.5);
                 Rgba(cr, 0, 1);
                 cairo_stroke(cr);
               }});
  s.push_back({"transforms", 32, 32,
               [](Writer& w) {
                 // The rotation is in radians and carries its centre (8, 8), which cairo has to
                 // spell out as a translation there, the rotation and a translation back.
                 w.Op(3).Nums({4, 2});
                 w.Op(4).Nums({0.5, 8, 8});
                 w.Op(2).Nums({1.5, 1});
                 w.Op(1).Nums({1, 0, 0.25, 1, 0, 0});
                 w.Op(5).Num(0.3);  // skews have no effect
                 // Like the skew, this operation has no counterpart in the cairo calls.
                 w.Op(0);
                 w.Rect(kFillColor | kStrokeNone | kAllDefaults, 2, 2, 10, 8).U32(0xCC2288);
               },
               [](cairo_t* cr) {
                 // The calls keep the order of the operations, and the last one acts on the
                 // coordinates first. The corner (2, 2) becomes (2.5, 2) through the matrix, then
                 // (3.75, 2) through the scale, and is then rotated and moved.
                 cairo_translate(cr, 4, 2);
                 cairo_translate(cr, 8, 8);
                 cairo_rotate(cr, 0.5);
                 cairo_translate(cr, -8, -8);
                 cairo_scale(cr, 1.5, 1);
                 cairo_matrix_t m;
                 cairo_matrix_init(&m, 1, 0, 0.25, 1, 0, 0);
                 cairo_transform(cr, &m);
                 cairo_rectangle(cr, 2, 2, 10, 8);
                 Rgba(cr, 0xCC2288, 1);
                 cairo_fill(cr);
               }});
  s.push_back({"gradients", 32, 32,
               [](Writer& w) {
                 // Body positions of paint references that are written as 0 and patched once the
                 // paint's place is known. A reference holds an offset in the image, header
                 // included, while Patch takes a position in the body: with the 23-byte header,
                 // body position 100 is offset 123.
                 uint32_t fixLinear = 0, fixRadial = 0, fixSolid = 0;
                 w.Rect(kFillRef | kStrokeNone | kAllDefaults, 2, 2, 28, 12);
                 fixLinear = uint32_t(w.Body().size());
                 w.U32(0);
                 w.Circle(kFillRef | kStrokeRef | kDefFillRule | kDefFillOpacity |
                              kDefStrokeOpacity | kDefCap | kDefJoin,
                          10, 23, 7);
                 fixRadial = uint32_t(w.Body().size());
                 w.U32(0);
                 fixSolid = uint32_t(w.Body().size());
                 w.U32(0).Num(2);
                 // A gradient met in the sequence is skipped.
                 w.Gradient(27, 1, {0, 0, 1, 1}, kStops);
                 w.Eof();
                 // Paints stored after the end operation.
                 w.Patch(fixLinear, w.Offset());
                 // Units 0 puts the geometry on the shape's box, hence BoxMatrix in the cairo
                 // half; units 1 below uses image coordinates.
                 w.Gradient(27, 0, {0, 0, 1, 0}, kStops);
                 w.Patch(fixRadial, w.Offset());
                 Bytes list;
                 // Translate and scale in the gradient's own list.
                 Writer tmp = w;
                 // The copy has the same kind as w, so the list's numbers get the right coding
                 // while w stays untouched. Just the bytes added after this position are taken.
                 size_t before = tmp.Body().size();
                 tmp.U8(3).Nums({20, 23}).U8(2).Nums({1, 0.5});
                 list.assign(tmp.Body().begin() + long(before), tmp.Body().end());
                 // The 2 has to match the number of transforms in the list, since Gradient writes
                 // the count without looking at the bytes.
                 w.Gradient(28, 1, {0, 0, 8}, {{0, 0xFFFF00, 1}, {1, 0x800080, 1}}, list, 2);
                 w.Patch(fixSolid, w.Offset());
                 w.Solid(0x202020, 0.75);
               },
               [](cairo_t* cr) {
                 cairo_rectangle(cr, 2, 2, 28, 12);
                 cairo_pattern_t* lin = cairo_pattern_create_linear(0, 0, 1, 0);
                 AddStops(lin, kStops, 1);
                 BoxMatrix(lin, 2, 2, 30, 14);
                 cairo_set_source(cr, lin);
                 // The context holds its own reference to the source, so the pattern can be
                 // released at once.
                 cairo_pattern_destroy(lin);
                 cairo_fill_preserve(cr);
                 cairo_new_path(cr);
                 cairo_move_to(cr, 17, 23);
                 cairo_arc(cr, 10, 23, 7, 0, kTwoPi);
                 cairo_pattern_t* rad = cairo_pattern_create_radial(0, 0, 0, 0, 0, 8);
                 AddStops(rad, {{0, 0xFFFF00, 1}, {1, 0x800080, 1}}, 1);
                 cairo_matrix_t m;
                 cairo_matrix_init_identity(&m);
                 // The same two transforms as in the list, inverted as in BoxMatrix. They give an
                 // ellipse centred on (20, 23), 8 wide and 4 high to each side. At (14, 23) the
                 // colour is 6 / 8 of the way to purple; from (12, 23) leftwards it is fully
                 // purple, as cairo pads gradients.
                 cairo_matrix_translate(&m, 20, 23);
                 cairo_matrix_scale(&m, 1, 0.5);
                 cairo_matrix_invert(&m);
                 cairo_pattern_set_matrix(rad, &m);
                 cairo_set_source(cr, rad);
                 cairo_pattern_destroy(rad);
                 cairo_fill_preserve(cr);
                 cairo_set_line_width(cr, 2);
                 Rgba(cr, 0x202020, 0.75);
                 cairo_stroke(cr);
               },
               true});
  s.push_back({"gradient_opacity", 16, 16,
               [](Writer& w) {
                 // Fill opacity 0.5 halves the stops; the stroke takes its own.
                 w.Rect(kFillRef | kStrokeRef | kDefFillRule | kDefCap | kDefJoin, 3, 3, 10, 10);
                 // The fill opacity stands between the two references, so each position is taken
                 // just before its own placeholder.
                 size_t fill = w.Body().size();
                 w.U32(0).Num(0.5);
                 size_t stroke = w.Body().size();
                 w.U32(0).Num(2).Num(0.25).Eof();
                 // Taken before the gradient is written, so it is the offset of its first byte.
                 // Both references get it and share one gradient.
                 uint32_t at = w.Offset();
                 w.Gradient(27, 1, {0, 0, 16, 16}, kStops);
                 w.Patch(fill, at).Patch(stroke, at);
               },
               [](cairo_t* cr) {
                 cairo_rectangle(cr, 3, 3, 10, 10);
                 cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 16, 16);
                 AddStops(p, kStops, 0.5);
                 cairo_set_source(cr, p);
                 cairo_pattern_destroy(p);
                 cairo_fill_preserve(cr);
                 cairo_set_line_width(cr, 2);
                 // Opacity is part of the stops, so the stroke needs a second pattern: its stops
                 // have alpha 0.25, 0.125 and 0.25, against 0.5, 0.25 and 0.5 for the fill.
                 p = cairo_pattern_create_linear(0, 0, 16, 16);
                 AddStops(p, kStops, 0.25);
                 cairo_set_source(cr, p);
                 cairo_pattern_destroy(p);
                 cairo_stroke(cr);
               },
               true});
  return s;
}

}  // namespace cvgtest
