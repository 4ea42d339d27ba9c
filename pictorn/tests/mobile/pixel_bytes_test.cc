/*
 * Exercises the pixel container and the free functions that view, copy and resize buffer_t
 * pictures. Most tests share one path: Fill writes values computed from coordinates, the operation
 * under test runs, and Get is compared with Pattern, so source and destination may differ in
 * layout. The helpers read geometry from the descriptor alone, which lets the same checks serve
 * PixelBytes storage and plain vectors. Strides are counted in samples, not bytes, throughout.
 */
#include "editing/mobile/pixel_bytes.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <tuple>

#include "editing/mobile/image_buffer_util.h"

namespace {

using orvane_editing_mobile::CopyBuffer;
using orvane_editing_mobile::IdentityPermutation;
using orvane_editing_mobile::MakeHalideBuffer;
using orvane_editing_mobile::PixelBytes;
namespace internal = orvane_editing_mobile::internal;

using Strides = std::array<int32_t, 4>;

// Gathers the C array into a std::array so that one EXPECT_EQ compares and prints all four
// strides.
Strides StridesOf(const buffer_t& b) { return {b.stride[0], b.stride[1], b.stride[2], b.stride[3]}; }

// Address of sample (x, y, c) in coordinates relative to min.
uint8_t* At(const buffer_t& b, int x, int y, int c) {
  // Strides count samples, so elem_size is applied once at the end. With strides {3, 32, 1} and
  // 2-byte samples, (4, 1, 2) gives index 12 + 32 + 2 = 46, which is byte 92. The casts make the
  // products pointer-sized before they are added.
  const ptrdiff_t index = static_cast<ptrdiff_t>(x) * b.stride[0] +
                          static_cast<ptrdiff_t>(y) * b.stride[1] + static_cast<ptrdiff_t>(c) * b.stride[2];
  return b.host + index * b.elem_size;
}

uint64_t Get(const buffer_t& b, int x, int y, int c) {
  // Starts at zero because memcpy fills just elem_size bytes; on a little-endian host the rest
  // stay zero as the high bytes, matching the masked value from Pattern. Samples may be at most 8
  // bytes wide.
  uint64_t v = 0;
  std::memcpy(&v, At(b, x, y, c), static_cast<size_t>(b.elem_size));
  return v;
}

void Set(const buffer_t& b, int x, int y, int c, uint64_t v) {
  // Copies the first elem_size bytes of v, which are its low bytes on a little-endian host, the
  // counterpart of Get.
  std::memcpy(At(b, x, y, c), &v, static_cast<size_t>(b.elem_size));
}

uint64_t Pattern(int x, int y, int c, int elem_size) {
  // The weights 1, 7 and 31 make neighbours along x, y and c differ. For one-byte samples (3, 1,
  // 1) gives a factor of 1 + 3 + 7 + 31 = 42, and 42 * 8 = 336 keeps 80 after masking.
  const uint64_t v = 0x0102030405060708ull * static_cast<uint64_t>(1 + x + 7 * y + 31 * c);
  // Eight bytes need their own branch: shifting a 64-bit one by 64 is undefined.
  return elem_size == 8 ? v : v & ((1ull << (8 * elem_size)) - 1);
}

void Fill(const buffer_t& b) {
  // Walks the extents from zero and ignores min, as At does. An extent of zero in any of the three
  // dimensions writes nothing, so a two-dimensional view would stay unfilled.
  for (int c = 0; c < b.extent[2]; ++c)
    for (int y = 0; y < b.extent[1]; ++y)
      for (int x = 0; x < b.extent[0]; ++x) Set(b, x, y, c, Pattern(x, y, c, b.elem_size));
}

TEST(PixelBytes, DefaultIsPlanarPlaceholder) {
  PixelBytes p;
  EXPECT_EQ(p.layout(), PixelBytes::kPlanar);
  EXPECT_EQ(p.width(), 1);
  EXPECT_EQ(p.height(), 1);
  EXPECT_EQ(p.channels(), 1);
  EXPECT_EQ(p.bytes_per_sample(), 1);
  ASSERT_NE(p.storage, nullptr);
  // Even the one-sample placeholder must have its host on a 32-byte boundary.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(p.buffer.host) % 32, 0u);
}

// One request to InitFromDimensions together with the strides it must produce, in samples; the
// last stride is the size of the whole block.
struct ShapeCase {
  PixelBytes::Layout layout;
  int width, height, channels, bytes, alignment;
  Strides strides;
};

class PixelBytesShape : public testing::TestWithParam<ShapeCase> {};

TEST_P(PixelBytesShape, StridesAndAlignment) {
  const ShapeCase& s = GetParam();
  PixelBytes p(s.layout);
  ASSERT_TRUE(p.InitFromDimensions(s.width, s.height, s.channels, s.bytes, s.alignment));
  EXPECT_EQ(StridesOf(p.buffer), s.strides);
  EXPECT_EQ(p.buffer.extent[0], s.width);
  EXPECT_EQ(p.buffer.extent[1], s.height);
  EXPECT_EQ(p.buffer.extent[2], s.channels);
  EXPECT_EQ(p.buffer.extent[3], 0);
  EXPECT_EQ(p.buffer.elem_size, s.bytes);
  EXPECT_FALSE(p.buffer.host_dirty);
  // Zero is excluded: if storage already sits on a 32-byte boundary, host must still move a full
  // 32 bytes on.
  const auto offset = p.buffer.host - p.storage;
  EXPECT_GT(offset, 0);
  EXPECT_LE(offset, 32);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(p.buffer.host) % 32, 0u);
  // Every sample is addressable: writing the last one stays inside the block.
  Fill(p.buffer);
  EXPECT_EQ(Get(p.buffer, s.width - 1, s.height - 1, s.channels - 1),
            Pattern(s.width - 1, s.height - 1, s.channels - 1, s.bytes));
}

// Rows are rounded up to the alignment in samples: five chunky RGB pixels take 15, rounded to 32,
// for both 1-byte and 2-byte samples. Two such rows give 64. Planar rows step 32 per channel and
// 96 per line. With one channel the planar strides are expected whatever the layout: 7 x 3 at
// alignment 4 gives rows of 8 and a channel stride of 24.
INSTANTIATE_TEST_SUITE_P(
    Layouts, PixelBytesShape,
    testing::Values(ShapeCase{PixelBytes::kChunky, 5, 2, 3, 1, 32, {3, 32, 1, 64}},
                    ShapeCase{PixelBytes::kPlanar, 5, 2, 3, 1, 32, {1, 32, 64, 192}},
                    ShapeCase{PixelBytes::kPlanarRows, 5, 2, 3, 1, 32, {1, 96, 32, 192}},
                    ShapeCase{PixelBytes::kChunky, 5, 2, 3, 2, 32, {3, 32, 1, 64}},
                    ShapeCase{PixelBytes::kPlanar, 5, 2, 3, 2, 32, {1, 32, 64, 192}},
                    ShapeCase{PixelBytes::kChunky, 5, 2, 3, 1, 1, {3, 15, 1, 30}},
                    ShapeCase{PixelBytes::kPlanar, 5, 2, 3, 1, 1, {1, 5, 10, 30}},
                    ShapeCase{PixelBytes::kChunky, 5, 2, 1, 4, 32, {1, 32, 64, 64}},
                    ShapeCase{PixelBytes::kPlanarRows, 7, 3, 1, 8, 4, {1, 8, 24, 24}},
                    ShapeCase{PixelBytes::kChunky, 100, 3, 4, 1, 1, {4, 400, 1, 1200}}));

TEST(PixelBytes, RefusedShapesLeaveTheBufferUnchanged) {
  // Columns are width, height, channels, bytes per sample and row alignment. In the last entry a
  // 40000 x 40000 plane of 1.6e9 samples still fits 32 signed bits, but three of them, 4.8e9, do
  // not, so checking the plane alone would miss it.
  const std::array<std::array<int, 5>, 10> refused = {{
      {5, 2, 3, 0, 32},
      {5, 2, 3, 3, 32},
      {5, 2, 3, 16, 32},
      {0, 2, 3, 1, 32},
      {5, 0, 3, 1, 32},
      {5, 2, 0, 1, 32},
      {5, 2, 3, 1, 0},
      {-5, 2, 3, 1, 32},
      // Strides or sizes beyond the descriptor's 32-bit range.
      {65536, 65536, 4, 1, 32},
      {40000, 40000, 3, 1, 32},
  }};
  for (PixelBytes::Layout layout : {PixelBytes::kChunky, PixelBytes::kPlanar}) {
    PixelBytes p(layout);
    ASSERT_TRUE(p.InitFromDimensions(4, 4, 2, 1));
    // The picture starts out valid, so a refusal that had already freed the block or updated some
    // of the fields would show up against this copy or the storage pointer.
    const buffer_t before = p.buffer;
    uint8_t* storage = p.storage;
    for (const auto& a : refused) {
      EXPECT_FALSE(p.InitFromDimensions(a[0], a[1], a[2], a[3], a[4]))
          << a[0] << "x" << a[1] << "x" << a[2] << " bytes " << a[3] << " align " << a[4];
      EXPECT_EQ(std::memcmp(&before, &p.buffer, sizeof(buffer_t)), 0);
      EXPECT_EQ(p.storage, storage);
    }
  }
}

TEST(PixelBytes, SameShapeKeepsBlockAndSamples) {
  PixelBytes p(PixelBytes::kChunky);
  ASSERT_TRUE(p.InitFromDimensions(9, 4, 3, 2));
  Fill(p.buffer);
  // An unchanged host address shows that the block was kept, and the sample read afterwards shows
  // that it was not cleared.
  uint8_t* host = p.buffer.host;
  // Row alignment is not part of the shape.
  ASSERT_TRUE(p.InitFromDimensions(9, 4, 3, 2, 1));
  EXPECT_EQ(p.buffer.host, host);
  EXPECT_EQ(Get(p.buffer, 8, 3, 2), Pattern(8, 3, 2, 2));

  // A source in another layout still counts as the same shape, since the destination keeps its own
  // layout.
  PixelBytes other(PixelBytes::kPlanar);
  ASSERT_TRUE(other.InitFromDimensions(9, 4, 3, 2));
  ASSERT_TRUE(p.InitFromPixelBytes(other, false));
  EXPECT_EQ(p.buffer.host, host);  // shape only: the old picture stays
  EXPECT_EQ(Get(p.buffer, 3, 1, 1), Pattern(3, 1, 1, 2));
}

TEST(PixelBytes, InitFromPixelBytes) {
  PixelBytes p(PixelBytes::kChunky);
  // A picture cannot be initialised from itself, whether or not samples are requested.
  EXPECT_FALSE(p.InitFromPixelBytes(p, true));
  EXPECT_FALSE(p.InitFromPixelBytes(p, false));

  PixelBytes source(PixelBytes::kPlanar);
  ASSERT_TRUE(source.InitFromDimensions(6, 5, 3, 1));
  Fill(source.buffer);
  // With false only the dimensions and sample size are taken over. The destination stays chunky,
  // hence the x stride of 3 for three channels.
  ASSERT_TRUE(p.InitFromPixelBytes(source, false));
  EXPECT_EQ(p.width(), 6);
  EXPECT_EQ(p.layout(), PixelBytes::kChunky);
  EXPECT_EQ(p.buffer.stride[0], 3);
  // The shape already matches here, so this call has to bring the samples across without relying
  // on a fresh allocation.
  ASSERT_TRUE(p.InitFromPixelBytes(source, true));
  for (int c = 0; c < 3; ++c)
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 6; ++x) ASSERT_EQ(Get(p.buffer, x, y, c), Pattern(x, y, c, 1));
}

TEST(PixelBytes, InitFromBufferRefusesBuffersWithoutSamples) {
  PixelBytes p;
  // Has plausible extents and a sample size but a null host from the memset, so the missing
  // samples alone must cause the refusal.
  buffer_t empty;
  std::memset(&empty, 0, sizeof(empty));
  empty.extent[0] = empty.extent[1] = empty.extent[2] = 2;
  empty.elem_size = 1;
  EXPECT_FALSE(p.InitFromBuffer(empty));
  EXPECT_EQ(p.width(), 1);
}

// Every pair of layouts, channel counts and sample sizes converts exactly.
class CopyBetweenLayouts
    : public testing::TestWithParam<std::tuple<PixelBytes::Layout, PixelBytes::Layout, int, int>> {};

TEST_P(CopyBetweenLayouts, EverySampleArrives) {
  // Source and destination strides usually differ, so the comparison goes through coordinates and
  // never through raw memory.
  const auto [from, to, channels, bytes] = GetParam();
  PixelBytes source(from);
  ASSERT_TRUE(source.InitFromDimensions(13, 7, channels, bytes));
  Fill(source.buffer);
  PixelBytes destination(to);
  ASSERT_TRUE(destination.InitFromBuffer(source.buffer));
  ASSERT_EQ(destination.channels(), channels);
  for (int c = 0; c < channels; ++c)
    for (int y = 0; y < 7; ++y)
      for (int x = 0; x < 13; ++x)
        ASSERT_EQ(Get(destination.buffer, x, y, c), Pattern(x, y, c, bytes)) << x << "," << y << "," << c;
}

// Gives 3 * 3 * 3 * 4 = 108 cases, including equal layouts on both sides.
INSTANTIATE_TEST_SUITE_P(
    AllPaths, CopyBetweenLayouts,
    testing::Combine(testing::Values(PixelBytes::kChunky, PixelBytes::kPlanar, PixelBytes::kPlanarRows),
                     testing::Values(PixelBytes::kChunky, PixelBytes::kPlanar, PixelBytes::kPlanarRows),
                     testing::Values(1, 3, 4), testing::Values(1, 2, 4, 8)));

TEST(CopyBuffer, InterleavedRgbaIntoPlanarRgbTakesThreeChannels) {
  std::vector<uint8_t> rgba(10 * 3 * 4);
  // Order {2, 0, 1} puts channels innermost, giving strides {4, 40, 1, 120} over the vector's 120
  // bytes.
  buffer_t view = MakeHalideBuffer(rgba.data(), {10, 3, 4}, {2, 0, 1});
  Fill(view);
  PixelBytes planar(PixelBytes::kPlanar);
  ASSERT_TRUE(planar.InitFromDimensions(10, 3, 3, 1));
  // The last stride counts samples, which equals bytes here because samples are one byte wide.
  // Clearing the whole block keeps leftover memory from passing as copied data.
  std::memset(planar.buffer.host, 0, static_cast<size_t>(planar.buffer.stride[3]));
  ASSERT_TRUE(CopyBuffer(&view, &planar.buffer));
  for (int c = 0; c < 3; ++c)
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 10; ++x) ASSERT_EQ(Get(planar.buffer, x, y, c), Pattern(x, y, c, 1));
}

TEST(CopyBuffer, SamePitchWithFewerChannelsLeavesTheOthersAlone) {
  // A 4-byte pitch presented as 3 channels on both sides: the fourth byte of
  // each destination pixel must survive.
  std::vector<uint8_t> src(6 * 2 * 4), dst(6 * 2 * 4, 0xEE);
  buffer_t s = MakeHalideBuffer(src.data(), {6, 2, 4}, {2, 0, 1});
  buffer_t d = MakeHalideBuffer(dst.data(), {6, 2, 4}, {2, 0, 1});
  Fill(s);
  // Only the extents shrink; the strides stay {4, 24, 1, 48}. Copying whole rows because the
  // pitches agree would overwrite the fourth byte.
  s.extent[2] = d.extent[2] = 3;
  ASSERT_TRUE(CopyBuffer(&s, &d));
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 6; ++x) {
      for (int c = 0; c < 3; ++c) ASSERT_EQ(Get(d, x, y, c), Pattern(x, y, c, 1));
      // Channel 3 lies outside the reduced extent but still inside the vector, because the pixel
      // pitch is 4.
      ASSERT_EQ(*At(d, x, y, 3), 0xEE);
    }
}

TEST(CopyBuffer, CopiesOnlyTheRegionBothCover) {
  PixelBytes source(PixelBytes::kPlanar), destination(PixelBytes::kPlanar);
  ASSERT_TRUE(source.InitFromDimensions(4, 4, 1, 1));
  ASSERT_TRUE(destination.InitFromDimensions(6, 6, 1, 1));
  Fill(source.buffer);
  // Zeros mark the part of the destination that the copy must not touch.
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x) Set(destination.buffer, x, y, 0, 0);
  // The source covers x, y in [3, 7); the destination [0, 6).
  source.buffer.min[0] = source.buffer.min[1] = 3;
  ASSERT_TRUE(CopyBuffer(&source.buffer, &destination.buffer));
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x) {
      // Pattern was written relative to the source's min, so destination (3, 3) receives source
      // (0, 0) and (5, 5) receives (2, 2). Source row and column 3 would land at 6, outside the
      // destination, and are dropped.
      const uint64_t want = (x >= 3 && y >= 3) ? Pattern(x - 3, y - 3, 0, 1) : 0;
      ASSERT_EQ(Get(destination.buffer, x, y, 0), want) << x << "," << y;
    }
}

TEST(CopyBuffer, Refusals) {
  // The default picture has one-byte samples, so pairing it with two-byte ones tests the sample
  // size mismatch alone; both are 1 x 1 x 1.
  PixelBytes bytes, shorts;
  ASSERT_TRUE(shorts.InitFromDimensions(1, 1, 1, 2));
  EXPECT_FALSE(CopyBuffer(&bytes.buffer, &shorts.buffer));
  EXPECT_FALSE(CopyBuffer(nullptr, &bytes.buffer));
  EXPECT_FALSE(CopyBuffer(&bytes.buffer, nullptr));
  buffer_t no_host = bytes.buffer;
  no_host.host = nullptr;
  EXPECT_FALSE(CopyBuffer(&no_host, &bytes.buffer));
  EXPECT_FALSE(CopyBuffer(&bytes.buffer, &no_host));
  // Copying a buffer onto itself counts as success.
  EXPECT_TRUE(CopyBuffer(&bytes.buffer, &bytes.buffer));
}

TEST(Permutations, IsPermutation) {
  // A valid order holds each of 0 .. n - 1 once. The failing cases cover a duplicate, a value too
  // large, a negative value, and {1}, which is too large for a single entry. The empty order is
  // valid.
  const std::vector<std::pair<std::vector<int>, bool>> cases = {
      {{1, 0, 2}, true}, {{}, true},         {{0}, true},         {{3, 2, 1, 0}, true},
      {{0, 0, 2}, false}, {{0, 3, 1}, false}, {{-1, 0, 1}, false}, {{1}, false},
  };
  for (const auto& [order, expected] : cases) {
    EXPECT_EQ(internal::IsPermutation(order), expected) << testing::PrintToString(order);
  }
  EXPECT_EQ(IdentityPermutation(0), std::vector<int>{});
  EXPECT_EQ(IdentityPermutation(4), (std::vector<int>{0, 1, 2, 3}));
}

TEST(MakeHalideBuffer, DenseStridesInPermutationOrder) {
  // One byte is enough, since the test inspects the descriptor and reads no samples.
  uint8_t data[1];
  buffer_t b = MakeHalideBuffer(data, {7, 5, 4}, {2, 0, 1});
  EXPECT_EQ(b.host, data);
  // The permutation lists dimensions from the innermost outwards: channels get stride 1, x gets 4,
  // y gets 4 * 7 = 28, and the last stride holds the total, 140.
  EXPECT_EQ(StridesOf(b), (Strides{4, 28, 1, 140}));
  EXPECT_EQ(b.extent[2], 4);
  EXPECT_EQ(b.extent[3], 0);
  EXPECT_EQ(b.elem_size, 1);
  // A wrapped buffer is marked dirty on the host, unlike one set up by InitFromDimensions.
  EXPECT_TRUE(b.host_dirty);
  EXPECT_EQ(b.min[0], 0);

  buffer_t plane = MakeHalideBuffer(data, {7, 5}, {0, 1});
  EXPECT_EQ(plane.stride[0], 1);
  EXPECT_EQ(plane.stride[1], 7);
  EXPECT_EQ(plane.extent[2], 0);
  // Swapping the order makes y innermost, so x steps by the height, 5.
  buffer_t transposed = MakeHalideBuffer(data, {7, 5}, {1, 0});
  EXPECT_EQ(transposed.stride[0], 5);
  EXPECT_EQ(transposed.stride[1], 1);
}

TEST(MakeHalideBufferDeathTest, BadArgumentsEndTheProcess) {
  uint8_t data[1];
  // Each call breaks one rule only: five sizes come with a valid order of five, the short order
  // {0} is itself valid, and {1, 1} has the right length. The pattern is a regular expression,
  // hence the escaped parentheses.
  EXPECT_DEATH(MakeHalideBuffer(data, {1, 1, 1, 1, 1}, {0, 1, 2, 3, 4}), "Check failed: sizes.size\\(\\) <= 4");
  EXPECT_DEATH(MakeHalideBuffer(data, {1, 1}, {0}), "Check failed: permutation.size\\(\\) == sizes.size\\(\\)");
  EXPECT_DEATH(MakeHalideBuffer(data, {1, 1}, {1, 1}), "Check failed: internal::IsPermutation\\(permutation\\)");
}

}  // namespace

namespace {

using orvane_editing_mobile::CopyImage;
using orvane_editing_mobile::ResizeBilinear;

TEST(CopyImage, TwoDimensionalGreyImagePassesThrough) {
  std::vector<uint8_t> grey(6 * 4), out(6 * 4, 0);
  for (size_t i = 0; i < grey.size(); ++i) grey[i] = static_cast<uint8_t>(3 * i + 1);
  // Two sizes leave extent[2] at 0, which CopyImage must treat as one plane rather than as an
  // empty picture.
  const buffer_t in = MakeHalideBuffer(grey.data(), {6, 4}, {0, 1});
  const buffer_t dst = MakeHalideBuffer(out.data(), {6, 4}, {0, 1});
  ASSERT_TRUE(CopyImage(in, dst));
  EXPECT_EQ(out, grey);
}

TEST(ResizeBilinear, EqualSizesCopyExactlyAcrossLayouts) {
  PixelBytes planar(PixelBytes::kPlanar), chunky(PixelBytes::kChunky);
  ASSERT_TRUE(planar.InitFromDimensions(9, 5, 3, 1));
  ASSERT_TRUE(chunky.InitFromDimensions(9, 5, 3, 1));
  Fill(planar.buffer);
  ASSERT_TRUE(ResizeBilinear(planar.buffer, chunky.buffer));
  for (int c = 0; c < 3; ++c)
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 9; ++x) ASSERT_EQ(Get(chunky.buffer, x, y, c), Pattern(x, y, c, 1));
}

TEST(ResizeBilinear, ResizesAFlatImageToItsValue) {
  PixelBytes in(PixelBytes::kPlanar), out(PixelBytes::kChunky);
  ASSERT_TRUE(in.InitFromDimensions(40, 30, 3, 1));
  ASSERT_TRUE(out.InitFromDimensions(10, 8, 3, 1));
  // Sets the row padding too, as the last stride spans the whole block. Blending equal values must
  // return 77 even though the vertical ratio, 30 / 8, is not a whole number.
  std::memset(in.buffer.host, 77, static_cast<size_t>(in.buffer.stride[3]));
  ASSERT_TRUE(ResizeBilinear(in.buffer, out.buffer));
  for (int c = 0; c < 3; ++c)
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 10; ++x) ASSERT_EQ(Get(out.buffer, x, y, c), 77u);
  // A pipeline error (here 16-bit input samples) is reported as false.
  PixelBytes shorts(PixelBytes::kPlanar);
  ASSERT_TRUE(shorts.InitFromDimensions(40, 30, 3, 2));
  EXPECT_FALSE(ResizeBilinear(shorts.buffer, out.buffer));
  EXPECT_FALSE(CopyImage(shorts.buffer, out.buffer));
}

}  // namespace
