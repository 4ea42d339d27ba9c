// Colour-and-light table generator and table application against the
// formulas, with the worked values as case tables.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "pictorn_halide/pipeline_memory.h"
#include "pipeline_allocations.h"
#include "pictorn_halide/pipelines.h"
#include "reference.h"
#include "test_support.h"

namespace {

using namespace pictorn_halide_test;
namespace ref = pictorn_halide_ref;

// The four level tables and the engine's 17 x 289 x 3 table (rows padded to
// 64 bytes, as the engine's row alignment gives).
struct Generated {
  // One entry per 8-bit level. They are Images so that a test can alter one descriptor before the
  // run.
  Image<float> final_lift{{256}}, final_gain{{256}}, shadows{{256}}, highlights{{256}};
  // A row uses 17 * 3 = 51 of its 64 bytes. Zero filling lets the failure tests see whether
  // anything was written.
  std::vector<uint8_t> storage = std::vector<uint8_t>(64 * 289, 0);
  buffer_t correct{};

  // Copies the four level tables out of the parameters. The scalars are not kept here; Run takes
  // them from its own argument.
  explicit Generated(const ref::LutParams& p) {
    for (int i = 0; i < 256; ++i) {
      final_lift(i) = p.final_lift[i];
      final_gain(i) = p.final_gain[i];
      shadows(i) = p.shadows_level[i];
      highlights(i) = p.highlights_level[i];
    }
    // The descriptor points into this object's storage, so a test that changes the table's shape
    // must stay within 64 * 289 bytes.
    correct.host = storage.data();
    correct.elem_size = 1;
    correct.extent[0] = 17;
    correct.extent[1] = 289;
    correct.extent[2] = 3;
    // Interleaved layout: colours are 3 bytes apart and channels 1 byte apart. The pipeline
    // insists on the column stride of 3.
    correct.stride[0] = 3;
    correct.stride[1] = 64;
    correct.stride[2] = 1;
  }
  // Pass the same parameters as to the constructor: the level tables come from there, the scalars
  // from p. The return value is the pipeline's own code, which the failure tests compare.
  int Run(const ref::LutParams& p) {
    return color_correction_3dlut_generator(p.initial_lift, p.initial_gain, p.saturation,
                                            final_lift.buf(), final_gain.buf(), shadows.buf(),
                                            highlights.buf(), &correct);
  }
  // Reads the entry for levels i, j, k of red, green and blue, with blue choosing a slab of 17
  // rows: (0, 0, 16) is in row 272. It ignores the descriptor's min and counts rows from the start
  // of storage.
  std::array<uint8_t, 3> At(int i, int j, int k) const {
    const uint8_t* p = storage.data() + 3 * i + 64 * (j + 17 * k);
    return {p[0], p[1], p[2]};
  }
};

// A change to the default parameters, one grid point and the colour expected there.
struct GridCase {
  const char* name;
  void (*setup)(ref::LutParams*);
  int i, j, k;
  std::array<uint8_t, 3> expected;
};

void Neutral(ref::LutParams*) {}
void Saturation0(ref::LutParams* p) { p->saturation = 0.0f; }
void Saturation18(ref::LutParams* p) { p->saturation = 1.8f; }
void Saturation2(ref::LutParams* p) { p->saturation = 2.0f; }
void FinalGain15(ref::LutParams* p) { p->final_gain.assign(256, 1.5f); }
void InitialGain2(ref::LutParams* p) { p->initial_gain = 2.0f; }
// White goes from 1 to 0 with the lift of -1, so the result comes from entry 0 of the final lift:
// 0.1 * 255 = 25.5, and the expected byte is 25.
void LiftMinus1(ref::LutParams* p) {
  p->initial_lift = -1.0f;
  p->final_lift[0] = 0.1f;
}

TEST(ColorCorrection3dLut, WorkedValues) {
  // Grid level 8 stands for 128 and 16 for 255. At saturation 0 the primaries give 54, 182 and 18,
  // which fit weights of 0.2126, 0.7152 and 0.0722, not those of the YCbCr conversion. The skin
  // colour comes out the same at 1.8 and at 2.
  const GridCase cases[] = {
      {"neutral grey", Neutral, 8, 8, 8, {128, 128, 128}},
      {"neutral white", Neutral, 16, 16, 16, {255, 255, 255}},
      {"neutral red", Neutral, 16, 0, 0, {255, 0, 0}},
      {"neutral green", Neutral, 0, 16, 0, {0, 254, 0}},
      {"neutral blue", Neutral, 0, 0, 16, {0, 0, 254}},
      {"grey red", Saturation0, 16, 0, 0, {54, 54, 54}},
      {"grey green", Saturation0, 0, 16, 0, {182, 182, 182}},
      {"grey blue", Saturation0, 0, 0, 16, {18, 18, 18}},
      {"1.8 skin", Saturation18, 12, 9, 7, {204, 141, 100}},
      {"1.8 green", Saturation18, 8, 12, 8, {102, 202, 102}},
      {"1.8 red", Saturation18, 16, 0, 0, {250, 1, 1}},
      {"2 skin", Saturation2, 12, 9, 7, {204, 141, 100}},
      {"gain 1.5 red", FinalGain15, 16, 0, 0, {255, 15, 15}},
      {"gain 1.5 grey", FinalGain15, 12, 12, 12, {255, 255, 255}},
      {"initial gain 2", InitialGain2, 10, 2, 2, {255, 75, 75}},
      {"initial gain 2 grey", InitialGain2, 8, 8, 8, {255, 255, 255}},
      {"lift -1 white", LiftMinus1, 16, 16, 16, {25, 25, 25}},
  };
  for (const GridCase& k : cases) {
    SCOPED_TRACE(k.name);
    ref::LutParams p;
    k.setup(&p);
    // The reference is held to the worked value before the pipeline is, so the whole-table test
    // below can rely on it.
    EXPECT_EQ(ref::LutGridColour(p, k.i, k.j, k.k), k.expected);
    Generated g(p);
    ASSERT_EQ(g.Run(p), 0);
    EXPECT_EQ(g.At(k.i, k.j, k.k), k.expected);
  }
}

TEST(ColorCorrection3dLut, WholeTableMatchesReference) {
  // Set 0 keeps the defaults. The others combine scalars with level tables that vary from entry to
  // entry, so that reading a wrong entry changes the colour.
  std::vector<ref::LutParams> params(4);
  params[1].saturation = 1.8f;
  params[1].initial_lift = -0.05f;
  params[1].initial_gain = 1.2f;
  params[2].saturation = 0.4f;
  params[3].saturation = 1.3f;
  for (int i = 0; i < 256; ++i) {
    // Maps entry 0 to 0.0 and entry 255 to 1.0, so in set 1 the final gain falls from 1.1 to 0.9
    // over the table.
    float level = i / 255.0f;
    params[1].highlights_level[i] = 0.8f + 0.3f * level;
    params[1].final_gain[i] = 1.1f - 0.2f * level;
    params[1].final_lift[i] = 0.02f * level;
    params[2].shadows_level[i] = 0.05f * (1.0f - level);
    params[3].final_gain[i] = 1.4f;
  }
  for (size_t n = 0; n < params.size(); ++n) {
    SCOPED_TRACE(n);
    Generated g(params[n]);
    ASSERT_EQ(g.Run(params[n]), 0);
    for (int k = 0; k < 17; ++k)
      for (int j = 0; j < 17; ++j)
        for (int i = 0; i < 17; ++i)
          ASSERT_EQ(g.At(i, j, k), ref::LutGridColour(params[n], i, j, k)) << i << j << k;
  }
}

TEST(ColorCorrection3dLut, NanScalarsStayInsideTheTables) {
  ref::LutParams p;
  p.initial_lift = std::numeric_limits<float>::quiet_NaN();
  p.initial_gain = std::numeric_limits<float>::infinity();
  Generated g(p);
  // Only the return code is checked, as a NaN lift and an infinite gain define no colour. What
  // matters is that level indices made from them stay within the 256 entries.
  EXPECT_EQ(g.Run(p), 0);
}

TEST(ColorCorrection3dLut, PartialTables) {
  // A table of 17 columns and rows 0 to 16 holds the slice of blue level 0;
  // one starting at row 17 the slice of blue level 1.
  ref::LutParams p;
  p.saturation = 1.5f;
  for (int first_row : {0, 17}) {
    Generated g(p);
    g.correct.extent[1] = 17;
    // The host pointer belongs to the first described row, so row 17 of the full table lands in
    // row 0 of the storage. That is why At is called with blue level 0 while the reference gets 17
    // / 17 = 1.
    g.correct.min[1] = first_row;
    ASSERT_EQ(g.Run(p), 0);
    for (int j = 0; j < 17; ++j)
      for (int i = 0; i < 17; ++i)
        ASSERT_EQ(g.At(i, j, 0), ref::LutGridColour(p, i, j, first_row / 17));
  }
}

TEST(ColorCorrection3dLut, Failures) {
  LogCapture log;
  ref::LutParams p;
  // Each entry spoils one field of an otherwise valid set of buffers. The lambdas capture nothing,
  // which lets them convert to plain function pointers.
  struct Case {
    void (*mutate)(Generated*);
    int code;
    const char* message;
  } cases[] = {
      {[](Generated* g) { g->correct.stride[0] = 1; }, -8,
       "Constraint violated: correct.stride.0 (1) == 3 (3)"},
      {[](Generated* g) { g->correct.extent[2] = 4; }, -2,
       "Bounds given for c in correct (from 0 to 2) do not cover required region (from 0 to 3)"},
      {[](Generated* g) { g->correct.extent[0] = 3; }, -4,
       "Output buffer correct is accessed at -1, which is before the min (0) in dimension 0"},
      {[](Generated* g) { g->final_gain.buf()->stride[0] = 2; }, -8,
       "Constraint violated: lut_final_gain.stride.0 (2) == 1 (1)"},
      {[](Generated* g) { g->highlights.buf()->extent[0] = 255; }, -4,
       "Input buffer lut_highlights_level is accessed at 255, which is beyond the max (254) in "
       "dimension 0"},
      {[](Generated* g) { g->shadows.buf()->elem_size = 8; }, -3,
       "Input buffer lut_shadows_level has type float32 but elem_size of the buffer passed in "
       "is 8 instead of 4"},
      {[](Generated* g) { g->correct.elem_size = 2; }, -3,
       "Output buffer correct has type uint8 but elem_size of the buffer passed in is 2 instead "
       "of 1"},
  };
  for (const Case& k : cases) {
    // A fresh set for every case, so that one mutation does not carry over into the next.
    Generated g(p);
    k.mutate(&g);
    EXPECT_EQ(g.Run(p), k.code) << k.message;
    EXPECT_EQ(log.Take(), ErrorLine(k.message));
    // All of the storage is checked, row padding included: a refused call must leave the table
    // untouched.
    for (uint8_t v : g.storage) ASSERT_EQ(v, 0);
  }
  Generated g(p);
  EXPECT_EQ(color_correction_3dlut_generator(0, 1, 1, g.final_lift.buf(), g.final_gain.buf(),
                                             g.shadows.buf(), g.highlights.buf(), nullptr),
            -12);
  EXPECT_EQ(log.Take(), ErrorLine("Buffer argument correct is NULL"));
}

TEST(ColorCorrection3dLut, BoundsQuery) {
  Image<float> t{{256}};
  buffer_t table = QueryBuffer({0}, {}, 4);
  buffer_t correct = QueryBuffer({17, 289, 3});
  // One buffer without a host is enough to turn the call into a query, even though the other three
  // level tables hold real data.
  ASSERT_EQ(color_correction_3dlut_generator(0, 1, 1, t.buf(), &table, t.buf(), t.buf(), &correct),
            0);
  EXPECT_EQ(table.elem_size, 4);
  EXPECT_EQ(table.extent[0], 256);
  EXPECT_EQ(table.stride[0], 1);
  EXPECT_EQ(table.extent[1], 0);
  // The column stride takes its required value of 3, while the others are plain products of the
  // extents: 17 and 17 * 289 = 4913. Generated does not use this answer but sets its own strides,
  // 64 and 1.
  EXPECT_EQ(correct.stride[0], 3);
  EXPECT_EQ(correct.stride[1], 17);
  EXPECT_EQ(correct.stride[2], 4913);
  EXPECT_EQ(correct.extent[2], 3);
}

// Tables of the lookup pipelines, interleaved like the engine's.
Image<uint8_t> TableImage(const ref::Table& t) {
  // The lookup pipelines demand a column stride of 3, which the interleaved layout gives.
  Image<uint8_t> img({t.columns, t.rows, 3}, Image<uint8_t>::kInterleaved);
  for (int y = 0; y < t.rows; ++y)
    for (int x = 0; x < t.columns; ++x)
      for (int c = 0; c < 3; ++c) img(x, y, c) = t.at(x, y, c);
  return img;
}

// Entries 16 x level along each channel's own axis, 255 at level 16.
ref::Table IdentityTable() {
  ref::Table t;
  // Relies on a new Table having 17 columns and 289 rows, as only the values are sized here.
  t.values.assign(17 * 289 * 3, 0);
  for (int k = 0; k < 17; ++k)
    for (int j = 0; j < 17; ++j)
      for (int i = 0; i < 17; ++i) {
        int lv[3] = {i, j, k};
        // Level 16 would be 256, which the cast would turn into 0; the clamp makes it 255.
        for (int c = 0; c < 3; ++c)
          t.at(i, j + 17 * k, c) = static_cast<uint8_t>(std::min(255, 16 * lv[c]));
      }
  return t;
}

ref::Table RandomTable(int columns, int rows, uint32_t seed) {
  ref::Table t;
  t.columns = columns;
  t.rows = rows;
  std::mt19937 rng(seed);
  // Sized before filling, three bytes per entry; the cast keeps the low 8 bits of each random
  // number.
  t.values.resize(static_cast<size_t>(columns) * rows * 3);
  for (uint8_t& v : t.values) v = static_cast<uint8_t>(rng());
  return t;
}

// The left (half 0) or right (half 1) table of a look.
ref::Table HalfOf(const ref::Table& look, int half) {
  // Expects a look of 34 columns: half 1 copies columns 17 to 33 into columns 0 to 16 of the new
  // table.
  ref::Table t;
  t.values.resize(17 * 289 * 3);
  for (int y = 0; y < 289; ++y)
    for (int x = 0; x < 17; ++x)
      for (int c = 0; c < 3; ++c) t.at(x, y, c) = look.at(x + 17 * half, y, c);
  return t;
}

TEST(Apply3dLookupPlanar, IdentityTableLowersTheTopLevels) {
  Image<uint8_t> in({256, 2, 3}), out({256, 2, 3});
  for (int x = 0; x < 256; ++x)
    for (int c = 0; c < 3; ++c) {
      in(x, 0, c) = static_cast<uint8_t>(x);
      in(x, 1, c) = static_cast<uint8_t>(255 - x);
    }
  Image<uint8_t> table = TableImage(IdentityTable());
  ASSERT_EQ(apply_3d_lookup_planar(in.buf(), table.buf(), out.buf()), 0);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 256; ++x)
      for (int c = 0; c < 3; ++c) {
        int v = in(x, y, c);
        // Up to 240 the entries are 16 apart and levels pass unchanged. The last cell climbs only
        // 15, from 240 to 255, and the result is cut: 248 gives 240 + 8 * 15 / 16 = 247.5, so 247,
        // and 255 gives 254.
        ASSERT_EQ(out(x, y, c), v <= 240 ? v : v - 1) << v;
      }
}

TEST(Apply3dLookupPlanar, MatchesReference) {
  ref::Table t = RandomTable(17, 289, 3);
  Image<uint8_t> table = TableImage(t);
  // Width 8 is a single vector, 13 needs a second one moved back to columns 5 to 12, and 64 is a
  // whole number of vectors.
  for (int width : {8, 13, 64}) {
    Image<uint8_t> in({width, 9, 3}), out({width, 9, 3});
    in.FillRandom(width);
    ASSERT_EQ(apply_3d_lookup_planar(in.buf(), table.buf(), out.buf()), 0);
    for (int y = 0; y < 9; ++y)
      for (int x = 0; x < width; ++x) {
        auto e = ref::Lookup(t, in(x, y, 0), in(x, y, 1), in(x, y, 2));
        for (int c = 0; c < 3; ++c) ASSERT_EQ(out(x, y, c), e[c]);
      }
  }
}

TEST(Apply3dLookupPlanar, Failures) {
  LogCapture log;
  Image<uint8_t> table = TableImage(IdentityTable());
  {
    Image<uint8_t> in({7, 2, 3}), out({7, 2, 3});
    // A width below one vector of 8 is refused, as the vector would start at 7 - 8 = -1. There is
    // no serial path as in the YCbCr conversion.
    EXPECT_EQ(apply_3d_lookup_planar(in.buf(), table.buf(), out.buf()), -4);
    EXPECT_EQ(log.Take(), ErrorLine("Input buffer input_image is accessed at -1, which is before "
                                    "the min (0) in dimension 0"));
  }
  {
    // The input has rows 5 and 6, so the output's min is the sole obstacle: this pipeline wants
    // its result to start at 0.
    Image<uint8_t> in({8, 7, 3}), out({8, 2, 3}, Image<uint8_t>::kPlanar, {0, 5, 0});
    EXPECT_EQ(apply_3d_lookup_planar(in.buf(), table.buf(), out.buf()), -4);
    EXPECT_EQ(log.Take(), ErrorLine("Output buffer result is accessed at 0, which is before the "
                                    "min (5) in dimension 1"));
  }
  Image<uint8_t> in({8, 2, 3}), out({8, 2, 3});
  // A table that is too narrow fails as an access outside it; one that is too wide or has another
  // column stride breaks a constraint instead.
  struct Case {
    int columns, stride0;
    int code;
    const char* message;
  } cases[] = {
      {16, 3, -4,
       "Input buffer lut is accessed at 16, which is beyond the max (15) in dimension 0"},
      {18, 3, -8, "Constraint violated: lut.extent.0 (18) == 17 (17)"},
      {17, 4, -8, "Constraint violated: lut.stride.0 (4) == 3 (3)"},
  };
  for (const Case& k : cases) {
    Image<uint8_t> t({k.columns, 289, 3}, Image<uint8_t>::kInterleaved);
    t.buf()->stride[0] = k.stride0;
    t.buf()->stride[1] = k.stride0 * k.columns;
    // The storage grows with the altered stride, to 4 * 17 * 289 = 19652 bytes for the last case,
    // so the descriptor still describes memory that exists.
    t.data().resize(static_cast<size_t>(k.stride0) * k.columns * 289);
    // Resizing may move the bytes, so the descriptor must be pointed at them again.
    t.buf()->host = t.data().data();
    EXPECT_EQ(apply_3d_lookup_planar(in.buf(), t.buf(), out.buf()), k.code);
    EXPECT_EQ(log.Take(), ErrorLine(k.message));
  }
}

TEST(Apply3dLookupPlanar, BoundsQueries) {
  {
    Image<uint8_t> in({20, 4, 3}), out({20, 4, 3});
    buffer_t lut = QueryBuffer({0, 0, 0});
    // The input and output have pixels, yet the missing host of the table alone makes this a
    // query: no lookup is done and the table's descriptor is filled in.
    ASSERT_EQ(apply_3d_lookup_planar(in.buf(), &lut, out.buf()), 0);
    EXPECT_EQ(lut.extent[0], 17);
    EXPECT_EQ(lut.extent[1], 289);
    EXPECT_EQ(lut.extent[2], 3);
    EXPECT_EQ(lut.stride[0], 3);
    EXPECT_EQ(lut.stride[1], 17);
    EXPECT_EQ(lut.stride[2], 1);
    EXPECT_EQ(in.desc().stride[1], 20);  // the other descriptors are left alone
  }
  {
    LogCapture log;
    buffer_t in = QueryBuffer({5, 3, 3}), lut = QueryBuffer({17, 289, 3}),
             out = QueryBuffer({5, 3, 3});
    // Copies of all three descriptors, compared bytewise below: a query that fails must not leave
    // them half answered.
    buffer_t before[3] = {in, lut, out};
    // Five columns would have to grow to the left to -3 to 4, but the min is fixed at 0, which
    // leaves 0 to 4. The two demands conflict, and the query ends in -7.
    EXPECT_EQ(apply_3d_lookup_planar(&in, &lut, &out), -7);
    EXPECT_EQ(log.Take(), ErrorLine("Applying the constraints on Input buffer input_image to the "
                                    "required region made it smaller. Required size: -3 to 4. "
                                    "Constrained size: 0 to 4."));
    EXPECT_EQ(std::memcmp(&before[0], &in, sizeof in), 0);
    EXPECT_EQ(std::memcmp(&before[1], &lut, sizeof lut), 0);
    EXPECT_EQ(std::memcmp(&before[2], &out, sizeof out), 0);
  }
  {
    buffer_t in = QueryBuffer({0, 0, 0}), lut = QueryBuffer({0, 0, 0}),
             out = QueryBuffer({30, 6, 3});
    // The empty input takes its region from the output, 30 x 6 with planes 30 * 6 = 180 bytes
    // apart.
    ASSERT_EQ(apply_3d_lookup_planar(&in, &lut, &out), 0);
    EXPECT_EQ(in.extent[0], 30);
    EXPECT_EQ(in.extent[1], 6);
    EXPECT_EQ(in.stride[2], 180);
    EXPECT_EQ(out.stride[1], 30);
  }
}

TEST(ApplyTwo3dLookupPlanar, StrengthHalfAndOneApplyTheHalves) {
  ref::Table look = RandomTable(34, 289, 17);
  Image<uint8_t> look_img = TableImage(look);
  Image<uint8_t> in({37, 5, 3});
  in.FillRandom(8);
  for (int half = 0; half < 2; ++half) {
    // At strength 0.5 the left table applies unblended and at 1 the right one, so the single-table
    // pipeline on that half must give identical bytes.
    float strength = half == 0 ? 0.5f : 1.0f;
    Image<uint8_t> two({37, 5, 3}), one({37, 5, 3});
    ASSERT_EQ(apply_two_3d_lookup_planar(in.buf(), look_img.buf(), strength, false, two.buf()), 0);
    Image<uint8_t> half_img = TableImage(HalfOf(look, half));
    ASSERT_EQ(apply_3d_lookup_planar(in.buf(), half_img.buf(), one.buf()), 0);
    EXPECT_EQ(two.data(), one.data()) << strength;
  }
}

TEST(ApplyTwo3dLookupPlanar, MatchesReferenceAtAnyStrength) {
  ref::Table look = RandomTable(34, 289, 21);
  Image<uint8_t> look_img = TableImage(look);
  Image<uint8_t> in({40, 6, 3}, Image<uint8_t>::kPlanar, {3, 5, 0});
  in.FillRandom(9);
  // Covers both sides of the middle: below 0.5 the base table is blended with the left one, above
  // it the left with the right. 0.5001 lies just past the switch.
  for (float strength : {0.0f, 0.25f, 0.5001f, 0.75f, 0.9f}) {
    for (bool grey : {false, true}) {
      // The input has columns 3 to 42 and the output 3 to 39, both with rows from 5, so a min
      // other than 0 is carried through. The single-table pipeline would refuse such an output.
      Image<uint8_t> out({37, 6, 3}, Image<uint8_t>::kPlanar, {3, 5, 0});
      ASSERT_EQ(apply_two_3d_lookup_planar(in.buf(), look_img.buf(), strength, grey, out.buf()), 0);
      ref::Table blended = ref::BlendLook(look, strength, grey);
      for (int y = 5; y < 11; ++y)
        for (int x = 3; x < 40; ++x) {
          auto e = ref::Lookup(blended, in(x, y, 0), in(x, y, 1), in(x, y, 2));
          for (int c = 0; c < 3; ++c) ASSERT_EQ(out(x, y, c), e[c]) << strength << grey;
        }
    }
  }
}

TEST(ApplyTwo3dLookupPlanar, NarrowerLookSaturatesItsBaseTable) {
  // 33 columns: h = 16, so the base table's last level reaches past 255.
  ref::Table look = RandomTable(33, 16 * 16 + 17, 31);
  // Half of 33 columns is 16, so the two tables share column 16. Rows advance by 16 per blue level
  // and the last one is 16 * 16 + 16 = 272, hence the 273 rows.
  Image<uint8_t> look_img = TableImage(look);
  Image<uint8_t> in({20, 3, 3}), out({20, 3, 3});
  in.FillRandom(12);
  // A row of white makes certain that the topmost level is used; random pixels might miss it.
  for (int x = 0; x < 20; ++x) in(x, 0, 0) = in(x, 0, 1) = in(x, 0, 2) = 255;
  ASSERT_EQ(apply_two_3d_lookup_planar(in.buf(), look_img.buf(), 0.2f, false, out.buf()), 0);
  ref::Table blended = ref::BlendLook(look, 0.2f, false);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 20; ++x) {
      auto e = ref::Lookup(blended, in(x, y, 0), in(x, y, 1), in(x, y, 2));
      for (int c = 0; c < 3; ++c) ASSERT_EQ(out(x, y, c), e[c]);
    }
}

// One colour and the bytes that the base table makes of it, with or without the grey option.
struct BaseCase {
  bool grey;
  std::array<uint8_t, 3> in, out;
};

TEST(ApplyTwo3dLookupPlanar, StrengthZeroAppliesTheBaseTable) {
  // The base table differs from IdentityTable, which would keep 150 and 200: here they become 149
  // and 199. White gives 254 with either.
  const BaseCase cases[] = {
      {false, {255, 255, 255}, {254, 254, 254}}, {false, {128, 128, 128}, {128, 128, 128}},
      {false, {100, 150, 200}, {100, 149, 199}}, {true, {255, 0, 0}, {76, 76, 76}},
      {true, {0, 255, 0}, {149, 149, 149}},      {true, {0, 0, 255}, {27, 27, 27}},
      {true, {255, 255, 255}, {254, 254, 254}},
  };
  // The look is random, so any share of it leaking in at strength 0 would disturb the expected
  // values.
  Image<uint8_t> look = TableImage(RandomTable(34, 289, 5));
  for (const BaseCase& k : cases) {
    Image<uint8_t> in({16, 1, 3}), out({16, 1, 3});
    for (int x = 0; x < 16; ++x)
      for (int c = 0; c < 3; ++c) in(x, 0, c) = k.in[c];
    ASSERT_EQ(apply_two_3d_lookup_planar(in.buf(), look.buf(), 0.0f, k.grey, out.buf()), 0);
    // Column 15 is the last lane of the one vector of 16 that the row holds.
    for (int c = 0; c < 3; ++c) EXPECT_EQ(out(15, 0, c), k.out[c]) << k.grey << c;
  }
}

TEST(ApplyTwo3dLookupPlanar, Failures) {
  LogCapture log;
  Image<uint8_t> look = TableImage(RandomTable(34, 289, 5));
  Image<uint8_t> in({37, 2, 3}), out({37, 2, 3});
  // NaN is reported as exceeding the maximum, so the upper bound is tested first and in a form
  // that NaN fails.
  struct Case {
    float strength;
    int code;
    const char* message;
  } cases[] = {
      {1.5f, -10, "Parameter strength is 1.500000e+00 but must be at most 1.000000e+00"},
      {-0.25f, -9, "Parameter strength is -2.500000e-01 but must be at least 0.000000e+00"},
      {std::numeric_limits<float>::quiet_NaN(), -10,
       "Parameter strength is nan but must be at most 1.000000e+00"},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(apply_two_3d_lookup_planar(in.buf(), look.buf(), k.strength, false, out.buf()),
              k.code);
    EXPECT_EQ(log.Take(), ErrorLine(k.message));
    // The output still holds its initial zeros, so the strength is checked before any pixel is
    // written.
    for (uint8_t v : out.data()) ASSERT_EQ(v, 0);
  }
  // Vectors are 16 wide here, twice those of the single-table pipeline: 15 - 16 = -1.
  Image<uint8_t> narrow_in({15, 2, 3}), narrow_out({15, 2, 3});
  EXPECT_EQ(apply_two_3d_lookup_planar(narrow_in.buf(), look.buf(), 1.0f, false, narrow_out.buf()),
            -4);
  EXPECT_EQ(log.Take(), ErrorLine("Input buffer input_image is accessed at -1, which is before the "
                                  "min (0) in dimension 0"));
  // With 32 columns the right table starts at column 16 and needs 17, up to column 32, one past
  // the end. That makes 33 the narrowest look accepted.
  Image<uint8_t> small_look = TableImage(RandomTable(32, 289, 5));
  EXPECT_EQ(apply_two_3d_lookup_planar(in.buf(), small_look.buf(), 1.0f, false, out.buf()), -4);
  EXPECT_EQ(log.Take(), ErrorLine("Input buffer lut is accessed at 32, which is beyond the max "
                                  "(31) in dimension 0"));
}

TEST(ApplyTwo3dLookupPlanar, BoundsQuery) {
  buffer_t in = QueryBuffer({0, 0, 0});
  // The look's width must be given even in a query, because the size of the halves follows from
  // it; the zero extents are filled in.
  buffer_t lut = QueryBuffer({34, 0, 0});
  Image<uint8_t> out({20, 4, 3}, Image<uint8_t>::kPlanar, {3, 5, 0});
  ASSERT_EQ(apply_two_3d_lookup_planar(&in, &lut, 0.3f, false, out.buf()), 0);
  EXPECT_EQ(lut.extent[0], 34);
  EXPECT_EQ(lut.extent[1], 289);
  EXPECT_EQ(lut.extent[2], 3);
  EXPECT_EQ(lut.stride[0], 3);
  EXPECT_EQ(lut.stride[1], 34);
  // Planar distance 34 * 289 = 9826. This query does not answer with the channel stride of 1 that
  // the single-table pipeline gives.
  EXPECT_EQ(lut.stride[2], 9826);
  EXPECT_EQ(in.min[0], 3);
  EXPECT_EQ(in.extent[0], 20);
  EXPECT_EQ(in.min[1], 5);
  EXPECT_EQ(in.stride[2], 80);
  // An output narrower than one vector is answered widened to the left; this
  // pipeline fixes no min, so there is no -7.
  buffer_t narrow = QueryBuffer({10, 4, 3}, {3, 0, 0});
  buffer_t look = QueryBuffer({34, 289, 3});
  buffer_t in2 = QueryBuffer({0, 0, 0});
  ASSERT_EQ(apply_two_3d_lookup_planar(&in2, &look, 0.3f, false, &narrow), 0);
  // Ten columns from 3 grow to the left to one vector of 16: 3 + 10 - 16 = -3, and the input gets
  // the same region.
  EXPECT_EQ(narrow.min[0], -3);
  EXPECT_EQ(narrow.extent[0], 16);
  EXPECT_EQ(narrow.stride[1], 16);
  EXPECT_EQ(narrow.stride[2], 64);
  EXPECT_EQ(in2.min[0], -3);
  EXPECT_EQ(in2.extent[0], 16);
}

TEST(ApplyTwo3dLookupPlanar, EveryAllocationFailureIsReleased) {
  LogCapture log;
  Image<uint8_t> look = TableImage(RandomTable(34, 289, 5));
  Image<uint8_t> in({37, 9, 3}), out({37, 9, 3});
  ASSERT_EQ(pictorn_halide::PipelineMemoryLive(), 0);
  // A successful run is measured first, so the loop below knows how many allocations there are to
  // fail. The strides of the loop rest on that count being the same in each run.
  int64_t before = pictorn_halide_test::PipelineMemoryAllocations();
  ASSERT_EQ(apply_two_3d_lookup_planar(in.buf(), look.buf(), 0.7f, false, out.buf()), 0);
  int64_t used = pictorn_halide_test::PipelineMemoryAllocations() - before;
  ASSERT_GE(used, 1);
  EXPECT_EQ(pictorn_halide::PipelineMemoryLive(), 0);
  for (int64_t k = 1; k <= used; ++k) {
    // Makes the k-th allocation fail, so the earlier k - 1 have succeeded and must be released on
    // the way out. The live count checked below proves it.
    pictorn_halide_test::FailNthPipelineAllocation(k);
    EXPECT_EQ(apply_two_3d_lookup_planar(in.buf(), look.buf(), 0.7f, false, out.buf()), -11);
    // Switched off before the checks, so that the injected failure cannot reach beyond the call
    // under test.
    pictorn_halide_test::FailNthPipelineAllocation(0);
    EXPECT_EQ(log.Take(), ErrorLine("Out of memory (halide_malloc returned NULL)"));
    EXPECT_EQ(pictorn_halide::PipelineMemoryLive(), 0);
  }
}

}  // namespace
