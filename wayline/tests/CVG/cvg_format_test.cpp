// CVG file format: number codings, headers, zlib bodies and the nominal size.
#include <cstdio>
#include <unistd.h>

#include "Platform/Streams/FileStream.h"
#include "cvg_fixture.h"

using namespace cvgtest;

namespace {

// Gets the platform, log and cleanup from CVGTest; the tests here call the streams and header
// functions directly and never Render.
class CVGFormatTest : public CVGTest {};

// One coded number and what both readers make of it: ReadFloat gives value, ReadInt32 gives
// truncated, the same number cut toward zero, so -1.50 becomes -1.
struct NumberCase {
  Bytes bytes;
  double value;
  int32 truncated;
};

// A set top bit in the first byte marks a two-byte number, a clear one a three-byte number. The
// other bits, high byte first, are a two's complement count of hundredths: 0xFF 0x9C leaves
// 0x7F9C, and 32668 - 32768 = -100, hence -1.00. Both ends of each range are among the cases.
TEST_F(CVGFormatTest, CompactNumbersDecodeAsHundredths) {
  const NumberCase cases[] = {
      {{0x80, 0x64}, 1.00, 1},          {{0xFF, 0x9C}, -1.00, -1},
      {{0x00, 0x00, 0x64}, 1.00, 1},    {{0x40, 0x00, 0x00}, -41943.04, -41943},
      {{0xC0, 0x00}, -163.84, -163},    {{0xBF, 0xFF}, 163.83, 163},
      {{0x3F, 0xFF, 0xFF}, 41943.03, 41943}, {{0x80, 0x96}, 1.50, 1},
      {{0xFF, 0x6A}, -1.50, -1},        {{0x80, 0x00}, 0.0, 0},
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.bytes));
    Bytes b = c.bytes;
    CLiteCompressedCVGImageStream s;
    s.Attach(b.data(), uint32(b.size()), false);
    float f = 0;
    ASSERT_TRUE(s.ReadFloat(&f));
    EXPECT_EQ(float(c.value), f);
    // Catches a wrong choice of length: a three-byte number read as two bytes would leave one
    // behind.
    EXPECT_TRUE(s.IsEof());
    s.SeekToBegin();
    int32 i = 0;
    ASSERT_TRUE(s.ReadInt32(&i));
    EXPECT_EQ(c.truncated, i);
    // The writer's coding decodes back.
    Bytes w = Compact(c.value, c.bytes.size() == 3);
    // 1.00 has a short and a long coding, so the case's own length tells Compact which one to
    // produce.
    EXPECT_EQ(c.bytes, w);
  }
}

// 0x80 lacks its second byte, 0x00 0x01 its third, and the empty input even the byte that tells
// the length. The rewind gives ReadInt32 the same bytes whatever ReadFloat consumed.
TEST_F(CVGFormatTest, CompactNumberCutShortFails) {
  for (Bytes b : {Bytes{0x80}, Bytes{0x00, 0x01}, Bytes{}}) {
    CLiteCompressedCVGImageStream s;
    s.Attach(b.data(), uint32(b.size()), false);
    float f;
    int32 i;
    EXPECT_FALSE(s.ReadFloat(&f));
    s.SeekToBegin();
    EXPECT_FALSE(s.ReadInt32(&i));
  }
}

// The base stream takes the float's four bytes as they are. Little-endian 2.5f is 00 00 20 40,
// which the compact coding would take for a three-byte 0.32, so a mix-up shows.
TEST_F(CVGFormatTest, PlainStreamReadsRawFloats) {
  Writer w(0);
  w.Raw(2.5f);
  ICVGImageStream s;
  s.Attach(w.Body().data(), 4, false);
  float f = 0;
  ASSERT_TRUE(s.ReadFloat(&f));
  EXPECT_EQ(2.5f, f);
}

// Writes the magic's length, the magic, a format word, a second word and the kind byte. A negative
// format or kind, or second set to false, leaves that piece out.
Bytes HeaderBytes(const std::string& magic, int format, bool second, int kind) {
  Bytes h;
  auto u32 = [&h](uint32_t v) { for (int i = 0; i < 4; ++i) h.push_back(uint8_t(v >> (8 * i))); };
  u32(uint32_t(magic.size()));
  h.insert(h.end(), magic.begin(), magic.end());
  if (format >= 0) u32(uint32_t(format));
  if (second) u32(7);
  if (kind >= 0) h.push_back(uint8_t(kind));
  return h;
}

struct HeaderCase {
  const char* what;
  Bytes bytes;
  bool ok;
  int kind;       // expected kind when ok
  size_t end;     // position after the header when ok
};

// The end positions add up from the pieces: 4 + 10 + 4 + 4 + 1 = 23 for the current header and 4 +
// 16 = 20 for the old one, which stores no kind and reports 1. After the ver.2 magic the other
// pieces are still read, up to 29.
TEST_F(CVGFormatTest, HeadersAcceptedAndRejected) {
  Bytes huge = {0xFF, 0xFF, 0xFF, 0xFF, 'Q', 'u', 'i', 'b'};
  const HeaderCase cases[] = {
      {"current plain", HeaderBytes("Quiblo.cvg", 2, true, 0), true, 0, 23},
      {"current zlib", HeaderBytes("Quiblo.cvg", 2, true, 2), true, 2, 23},
      {"kind not checked", HeaderBytes("Quiblo.cvg", 2, true, 9), true, 9, 23},
      {"old header", HeaderBytes("Quiblo.cvg ver.1", -1, false, -1), true, 1, 20},
      {"old header in capitals", HeaderBytes("QUIBLO.CVG VER.1", -1, false, -1), true, 1, 20},
      {"other version is current", HeaderBytes("Quiblo.cvg ver.2", 2, true, 1), true, 1, 29},
      {"current in other case", HeaderBytes("quiblo.CVG", 2, true, 0), true, 0, 23},
      {"format 1", HeaderBytes("Quiblo.cvg", 1, true, 0), false, 0, 0},
      {"no second word", HeaderBytes("Quiblo.cvg", 2, false, -1), false, 0, 0},
      {"no kind byte", HeaderBytes("Quiblo.cvg", 2, true, -1), false, 0, 0},
      {"other magic", HeaderBytes("Quiblo.svg", 2, true, 0), false, 0, 0},
      {"short magic", HeaderBytes("Quiblo", 2, true, 0), false, 0, 0},
      {"length beyond the data", huge, false, 0, 0},
      {"empty", Bytes{}, false, 0, 0},
  };
  for (const HeaderCase& c : cases) {
    SCOPED_TRACE(c.what);
    tq7PBinMem* s = NewStream(c.bytes);
    // No case uses kind 77, so finding it unchanged proves that a refused header leaves the output
    // alone.
    uint8 kind = 77;
    EXPECT_EQ(c.ok, ReadCVGHeader(*s, kind));
    if (c.ok) {
      EXPECT_EQ(c.kind, kind);
      EXPECT_EQ(c.end, s->GetPosition());
    } else {
      EXPECT_EQ(77, kind);
    }
    // A refused length never grows the stream.
    EXPECT_EQ(c.bytes.size(), s->GetSize());
    delete s;
  }
  EXPECT_EQ(23, GetCVGHeaderSize());
}

// A size, one rectangle and the end operation. The 32-bit word is the fill colour that kFillColor
// makes the rectangle expect.
Writer SampleBody(int kind, bool old = false) {
  Writer w(kind, old);
  w.Size(16, 24).Rect(kFillColor | kStrokeNone | kAllDefaults, 1, 2, 3, 4).U32(0xFF0000).Eof();
  return w;
}

TEST_F(CVGFormatTest, ZlibBodyInflatesBehindTheHeader) {
  Writer w = SampleBody(2);
  Bytes file = w.File();
  // The inflated length sits at 23, the deflate data at 27.
  uint32_t n;
  std::memcpy(&n, &file[23], 4);
  EXPECT_EQ(w.Body().size(), n);
  EXPECT_EQ(0x78, file[27]);
  tq7PBinMem* src = NewStream(file);
  CZlibCompressedCVGImageStream img;
  ASSERT_TRUE(img.CopyFrom(*src, 0, 0, uint32(file.size())));
  Bytes expect = w.Image();
  // The result is compared with Image(), while the stored length checked above counts Body()
  // alone.
  ASSERT_EQ(expect.size(), img.GetSize());
  EXPECT_EQ(0, std::memcmp(expect.data(), img.GetData(), expect.size()));
  delete src;
}

TEST_F(CVGFormatTest, ZlibBodyFromAFileStream) {
  Writer w = SampleBody(2);
  Bytes file = w.File();
  std::string path = "cvg_format_zlib.cvg";
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(nullptr, f);
  std::fwrite(file.data(), 1, file.size(), f);
  std::fclose(f);
  std::u16string wpath(path.begin(), path.end());
  tq7PBinFile in;
  ASSERT_TRUE(in.Open(reinterpret_cast<const wchar*>(wpath.c_str()), 2, 0, 0));
  CZlibCompressedCVGImageStream img;
  ASSERT_TRUE(img.CopyFrom(in, 0, 0, uint32(file.size())));
  Bytes expect = w.Image();
  ASSERT_EQ(expect.size(), img.GetSize());
  EXPECT_EQ(0, std::memcmp(expect.data(), img.GetData(), expect.size()));
  in.Close();
  unlink(path.c_str());
}

TEST_F(CVGFormatTest, BrokenZlibBodiesAreRefused) {
  Writer w = SampleBody(2);
  const Bytes good = w.File();
  auto withLength = [&](uint32_t n) {
    Bytes b = good;
    std::memcpy(&b[23], &n, 4);
    return b;
  };
  // Offsets 23 to 26 hold the length and 27 and 28 the zlib header, so these two bytes damage the
  // compressed data itself.
  Bytes corrupt = good;
  corrupt[30] ^= 0xFF;
  corrupt[31] ^= 0x55;
  struct Case {
    const char* what;
    Bytes bytes;
  } cases[] = {
      {"declared 4 GiB", withLength(0xFFFFFFFFu)},
      {"declared negative", withLength(0x80000000u)},
      {"declared beyond the deflate ratio", withLength(200000)},
      {"declared longer than the body", withLength(uint32_t(w.Body().size() + 1))},
      {"declared shorter than the body", withLength(uint32_t(w.Body().size() - 1))},
      {"no deflate data", Bytes(good.begin(), good.begin() + 27)},
      {"cut inside the length", Bytes(good.begin(), good.begin() + 25)},
      {"cut deflate data", Bytes(good.begin(), good.end() - 3)},
      {"corrupt deflate data", corrupt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tq7PBinMem* src = NewStream(c.bytes);
    // With a new stream for each case, its capacity tells what this one input made it reserve: a
    // declared 4 GiB must not be allocated before it is found false.
    CZlibCompressedCVGImageStream img;
    EXPECT_FALSE(img.CopyFrom(*src, 0, 0, uint32(c.bytes.size())));
    // The whole stored data must be there.
    EXPECT_LE(img.GetCapacity(), 64u * 1024u);
    EXPECT_EQ(c.bytes.size(), src->GetSize());
    delete src;
  }
  // Asking for more than the stream holds fails too.
  tq7PBinMem* src = NewStream(good);
  CZlibCompressedCVGImageStream img;
  EXPECT_FALSE(img.CopyFrom(*src, 0, 0, uint32(good.size() + 10)));
  EXPECT_EQ(good.size(), src->GetSize());
  delete src;
}

// The sample's width and height differ, so swapping them would show.
TEST_F(CVGFormatTest, NominalSizeInEveryKind) {
  struct Case {
    const char* what;
    Writer w;
  } cases[] = {
      {"plain", SampleBody(0)},
      {"lite", SampleBody(1)},
      {"zlib", SampleBody(2)},
      {"old header", SampleBody(1, true)},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    tq7PBinMem* s = NewStream(c.w.File());
    float w = 0, h = 0;
    ASSERT_TRUE(GetCVGSize(*s, w, h));
    EXPECT_EQ(16.0f, w);
    EXPECT_EQ(24.0f, h);
    delete s;
  }
  // Width bytes 0x80 0x64 of a lite image: 1.0.
  Writer lite(1);
  lite.U8(0x80).U8(0x64).Num(2).Eof();
  tq7PBinMem* s = NewStream(lite.File());
  float w = 0, h = 0;
  ASSERT_TRUE(GetCVGSize(*s, w, h));
  EXPECT_EQ(1.0f, w);
  EXPECT_EQ(2.0f, h);
  delete s;
  // A header alone has no size.
  Writer empty(1);
  s = NewStream(empty.File());
  EXPECT_FALSE(GetCVGSize(*s, w, h));
  delete s;
}

}  // namespace
