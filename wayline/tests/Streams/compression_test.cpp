#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "Platform/Streams/Compression.h"
#include "Platform/Streams/MemStream.h"
#include "lzma_test_encoder.h"
#include "streams_fixture.h"
#include "support/counting_mem_stream.h"
#include "support/lzma_chunk_recorder.h"

using namespace streams_test;

namespace {

class CompressionTest : public StreamsTest {};

using Recorder = wayline_test::LzmaChunkRecorder;

// Offers the bytes in slices as an HTTP reader would: what the decoder did
// not take is offered again in front of the next slice.
int FeedInSlices(LZMAChunkedDecoder& d, const std::vector<uint8>& all, size_t slice) {
  std::vector<uint8> pending;
  for (size_t at = 0; at < all.size(); at += slice) {
    size_t n = std::min(slice, all.size() - at);
    pending.insert(pending.end(), all.begin() + long(at), all.begin() + long(at + n));
    for (;;) {
      uint32 size = uint32(pending.size());
      int r = d.Decode(pending.data(), size);
      if (r != 0) return r;
      pending.erase(pending.begin(), pending.begin() + size);
      if (size == 0 || pending.empty()) break;
    }
  }
  return pending.empty() ? 0 : 1;
}

TEST_F(CompressionTest, OneChunkInOneCall) {
  std::vector<uint8> data = SampleBytes(50000);
  std::vector<uint8> chunk = MakeLzmaChunk(data);
  ASSERT_FALSE(chunk.empty());
  Recorder r;
  LZMAChunkedDecoder d(&r);
  uint32 size = uint32(chunk.size());
  EXPECT_EQ(0, d.Decode(chunk.data(), size));
  EXPECT_EQ(chunk.size(), size);
  EXPECT_EQ((std::vector<std::string>{"begin 50000", "data", "end"}), r.events);
  EXPECT_EQ(data, r.out);
  EXPECT_FALSE(d.IsInChunk());
}

TEST_F(CompressionTest, AShortHeaderIsNotConsumed) {
  std::vector<uint8> data = SampleBytes(1000);
  std::vector<uint8> chunk = MakeLzmaChunk(data);
  Recorder r;
  LZMAChunkedDecoder d(&r);
  uint32 size = 12;
  EXPECT_EQ(0, d.Decode(chunk.data(), size));
  EXPECT_EQ(0u, size);
  EXPECT_TRUE(r.events.empty());
  size = uint32(chunk.size());
  EXPECT_EQ(0, d.Decode(chunk.data(), size));
  EXPECT_EQ(chunk.size(), size);
  EXPECT_EQ(data, r.out);
}

TEST_F(CompressionTest, SlicesOfAnySizeAndAWrappingDictionary) {
  std::vector<uint8> data = SampleBytes(300000, 7);
  std::vector<uint8> chunk = MakeLzmaChunk(data, 4096);
  for (size_t slice : {size_t(1), size_t(7), size_t(1000), size_t(65536)}) {
    Recorder r;
    LZMAChunkedDecoder d(&r);
    EXPECT_EQ(0, FeedInSlices(d, chunk, slice)) << slice;
    EXPECT_EQ(data, r.out) << slice;
    EXPECT_EQ("end", r.events.back()) << slice;
  }
}

TEST_F(CompressionTest, TwoChunksInOneCallKeepTheirOrder) {
  std::vector<uint8> a = SampleBytes(3000, 1), b = SampleBytes(5000, 2);
  std::vector<uint8> both = MakeLzmaChunk(a);
  std::vector<uint8> cb = MakeLzmaChunk(b);
  both.insert(both.end(), cb.begin(), cb.end());
  Recorder r;
  LZMAChunkedDecoder d(&r);
  uint32 size = uint32(both.size());
  EXPECT_EQ(0, d.Decode(both.data(), size));
  EXPECT_EQ(both.size(), size);
  EXPECT_EQ((std::vector<std::string>{"begin 3000", "data", "end", "begin 5000", "data", "end"}), r.events);
  a.insert(a.end(), b.begin(), b.end());
  EXPECT_EQ(a, r.out);
}

TEST_F(CompressionTest, DataEndingBeforeTheMarkerStaysInTheChunk) {
  std::vector<uint8> data = SampleBytes(20000);
  std::vector<uint8> chunk = MakeLzmaChunk(data);
  Recorder r;
  LZMAChunkedDecoder d(&r);
  uint32 size = uint32(chunk.size() - 5);
  EXPECT_EQ(0, d.Decode(chunk.data(), size));
  EXPECT_TRUE(d.IsInChunk());
  EXPECT_NE("end", r.events.back());
  uint32 rest = uint32(chunk.size()) - size;
  EXPECT_EQ(0, d.Decode(chunk.data() + size, rest));
  EXPECT_EQ("end", r.events.back());
  EXPECT_EQ(data, r.out);
}

TEST_F(CompressionTest, BadHeadersAndCorruptData) {
  std::vector<uint8> chunk = MakeLzmaChunk(SampleBytes(2000));
  {
    std::vector<uint8> bad = chunk;
    bad[0] = 225;  // lc/lp/pb out of range
    Recorder r;
    LZMAChunkedDecoder d(&r);
    uint32 size = uint32(bad.size());
    EXPECT_EQ(-14, d.Decode(bad.data(), size));
    EXPECT_EQ(0u, size);
    EXPECT_TRUE(r.events.empty());
  }
  {
    std::vector<uint8> bad = chunk;
    bad[13] = 0xFF;  // the range coder's first byte is always 0
    Recorder r;
    LZMAChunkedDecoder d(&r);
    uint32 size = uint32(bad.size());
    EXPECT_EQ(-21, d.Decode(bad.data(), size));
  }
}

TEST_F(CompressionTest, DictionaryIsBoundedByTheChunk) {
  std::vector<uint8> data = SampleBytes(5000);
  std::vector<uint8> chunk = MakeLzmaChunk(data);
  // A 4 GiB dictionary for 5,000 bytes: decoded with a window of the chunk's size.
  for (int i = 1; i <= 4; ++i) chunk[i] = 0xFF;
  Recorder r;
  LZMAChunkedDecoder d(&r);
  uint32 before = Usage();
  uint32 size = uint32(chunk.size());
  EXPECT_EQ(0, d.Decode(chunk.data(), size));
  EXPECT_EQ(data, r.out);
  EXPECT_LE(Usage(), before + 64 * 1024);
  // A chunk that claims 1 GiB with a 1 GiB dictionary is refused.
  for (int i = 5; i < 13; ++i) chunk[i] = 0;
  chunk[5 + 3] = 0x40;
  Recorder r2;
  LZMAChunkedDecoder d2(&r2);
  size = uint32(chunk.size());
  EXPECT_EQ(-14, d2.Decode(chunk.data(), size));
  EXPECT_EQ(0u, size);
}

TEST_F(CompressionTest, RecordedSizeDisagreeingWithTheDataAsserts) {
  std::vector<uint8> data = SampleBytes(3000);
  std::vector<uint8> chunk = MakeLzmaChunk(data);
  chunk[5] = uint8(3100 & 0xFF);
  chunk[6] = uint8(3100 >> 8);
  Recorder r;
  LZMAChunkedDecoder d(&r);
  uint32 size = uint32(chunk.size());
  EXPECT_EQ(0, d.Decode(chunk.data(), size));
  EXPECT_EQ(1, log->Count("!unpackSize"));
  EXPECT_EQ("end", r.events.back());
  EXPECT_FALSE(d.IsInChunk());
}

TEST_F(CompressionTest, ListenerErrorStopsDecoding) {
  std::vector<uint8> chunk = MakeLzmaChunk(SampleBytes(3000));
  Recorder r;
  r.failWith = -3;
  LZMAChunkedDecoder d(&r);
  uint32 size = uint32(chunk.size());
  EXPECT_EQ(-3, d.Decode(chunk.data(), size));
  EXPECT_NE("end", r.events.back());
  d.Reset();
  EXPECT_FALSE(d.IsInChunk());
}

TEST_F(CompressionTest, ChunkFromTheXzToolDecodes) {
  std::string plain = rootA + "plain.bin", packed = rootA + "plain.lzma";
  std::vector<uint8> data = SampleBytes(40000, 3);
  WriteAll(plain, data);
  std::string cmd = "xz --format=lzma -c " + plain + " > " + packed + " 2>/dev/null";
  if (std::system(cmd.c_str()) != 0) GTEST_SKIP() << "xz not available";
  std::vector<uint8> chunk = ReadAll(packed);
  ASSERT_GT(chunk.size(), 13u);
  for (int i = 0; i < 8; ++i) chunk[5 + i] = uint8(uint64(data.size()) >> (8 * i));
  Recorder r;
  LZMAChunkedDecoder d(&r);
  EXPECT_EQ(0, FeedInSlices(d, chunk, 4096));
  EXPECT_EQ(data, r.out);
}

// A memory stream that counts its writes.
using CountingMem = wayline_test::CountingMemStream;

TEST_F(CompressionTest, OneCallUncompress) {
  std::vector<uint8> data = SampleBytes(10000);
  std::vector<uint8> z = Deflate(data, 15);
  std::vector<uint8> out(20000);
  uint32 n = uint32(out.size());
  int zr = 99;
  EXPECT_TRUE(ZLibUncompress(z.data(), uint32(z.size()), out.data(), n, 0, &zr));
  EXPECT_EQ(Z_OK, zr);
  ASSERT_EQ(data.size(), n);
  EXPECT_EQ(0, memcmp(data.data(), out.data(), n));
  n = 100;
  EXPECT_FALSE(ZLibUncompress(z.data(), uint32(z.size()), out.data(), n, 0, &zr));
  EXPECT_EQ(Z_BUF_ERROR, zr);
  n = 100;
  EXPECT_FALSE(ZLibUncompress(nullptr, 10, out.data(), n, 0, nullptr));
  EXPECT_EQ(1, log->Count("pSrcBuff != NULL && pDstBuff != NULL"));
}

TEST_F(CompressionTest, StreamBeginTwiceResetsWithoutANewStream) {
  tq7PZStream h = nullptr;
  ASSERT_TRUE(ZLibStreamBegin(h, true));
  tq7PZStream first = h;
  uint32 usage = Usage();
  ASSERT_TRUE(ZLibStreamBegin(h, false));
  EXPECT_EQ(first, h);
  EXPECT_EQ(usage, Usage());
  // Now raw deflate.
  std::vector<uint8> data = SampleBytes(5000);
  std::vector<uint8> raw = Deflate(data, -15);
  std::vector<uint8> out(8000);
  uint32 in = uint32(raw.size()), n = uint32(out.size());
  EXPECT_TRUE(ZLibStreamInflate(h, raw.data(), in, out.data(), n));
  EXPECT_EQ(raw.size(), in);
  EXPECT_EQ(data.size(), n);
  ZLibStreamEnd(h);
  EXPECT_EQ(nullptr, h);
  ZLibStreamEnd(h);
}

TEST_F(CompressionTest, AutomaticHeadersAcceptZlibAndGzip) {
  std::vector<uint8> data = SampleBytes(7000);
  for (int bits : {15, 31}) {
    std::vector<uint8> z = Deflate(data, bits);
    tq7PZStream h = nullptr;
    ASSERT_TRUE(ZLibStreamBegin(h, true));
    std::vector<uint8> out(10000);
    uint32 in = uint32(z.size()), n = uint32(out.size());
    EXPECT_TRUE(ZLibStreamInflate(h, z.data(), in, out.data(), n)) << bits;
    EXPECT_EQ(data.size(), n) << bits;
    EXPECT_EQ(0, memcmp(data.data(), out.data(), n));
    ZLibStreamEnd(h);
  }
  // And data from the gzip tool.
  std::string plain = rootA + "g.bin";
  WriteAll(plain, data);
  std::string cmd = "gzip -n -k -f " + plain;
  if (std::system(cmd.c_str()) != 0) GTEST_SKIP() << "gzip not available";
  std::vector<uint8> gz = ReadAll(plain + ".gz");
  tq7PZStream h = nullptr;
  ASSERT_TRUE(ZLibStreamBegin(h, true));
  tq7PBinMem out;
  uint32 in = uint32(gz.size());
  EXPECT_TRUE(ZLibStreamInflateToStream(h, gz.data(), in, out));
  EXPECT_EQ(gz.size(), in);
  ASSERT_EQ(data.size(), out.GetSize());
  EXPECT_EQ(0, memcmp(data.data(), out.GetData(), data.size()));
  ZLibStreamEnd(h);
}

TEST_F(CompressionTest, InflateToStreamWritesPiecesAndStopsAtTheEnd) {
  std::vector<uint8> data = SampleBytes(350000, 5);
  std::vector<uint8> z = Deflate(data, 15);
  size_t compressed = z.size();
  z.insert(z.end(), {'t', 'r', 'a', 'i', 'l'});  // bytes after the compressed data
  tq7PZStream h = nullptr;
  ASSERT_TRUE(ZLibStreamBegin(h, true));
  CountingMem out;
  uint32 in = uint32(z.size());
  EXPECT_TRUE(ZLibStreamInflateToStream(h, z.data(), in, out));
  EXPECT_EQ(compressed, in);
  EXPECT_GE(out.writes, 4);
  EXPECT_LE(out.largest, 102400u);
  ASSERT_EQ(data.size(), out.GetSize());
  EXPECT_EQ(0, memcmp(data.data(), out.GetData(), data.size()));
  ZLibStreamEnd(h);
}

TEST_F(CompressionTest, InflateToStreamReportsErrorsAndShortWrites) {
  std::vector<uint8> data = SampleBytes(5000);
  std::vector<uint8> z = Deflate(data, 15);
  tq7PZStream h = nullptr;
  ASSERT_TRUE(ZLibStreamBegin(h, true));
  uint8 small[100];
  tq7PBinMem fixed(small, 100);
  uint32 in = uint32(z.size());
  EXPECT_FALSE(ZLibStreamInflateToStream(h, z.data(), in, fixed));
  ASSERT_TRUE(ZLibStreamBegin(h, true));
  std::vector<uint8> bad = z;
  bad[0] = 0x12;  // not a zlib or gzip header
  tq7PBinMem out;
  in = uint32(bad.size());
  EXPECT_FALSE(ZLibStreamInflateToStream(h, bad.data(), in, out));
  ZLibStreamEnd(h);
}

// A stream handed over whole but cut short inflates what it holds without
// an error (more could follow a step); only its end tells that it is whole.
TEST_F(CompressionTest, AStreamCutShortHasNoEnd) {
  std::vector<uint8> data = SampleBytes(211785, 3);
  std::string plain = rootA + "cut.bin";
  WriteAll(plain, data);
  std::string cmd = "gzip -n -k -f " + plain;
  ASSERT_EQ(0, std::system(cmd.c_str()));
  struct Form {
    const char* name;
    std::vector<uint8> bytes;
    bool autoHeader;
  } forms[] = {{"gzip tool", ReadAll(plain + ".gz"), true},
               {"zlib", Deflate(data, 15), true},
               {"raw deflate", Deflate(data, -15), false}};
  for (const Form& f : forms) {
    const size_t n = f.bytes.size();
    for (size_t keep : {n, n - 1, n - 4, n - 8, n - 9, n / 2, size_t(12)}) {
      const bool whole = keep == n;
      tq7PZStream h = nullptr;
      ASSERT_TRUE(ZLibStreamBegin(h, f.autoHeader));
      EXPECT_FALSE(ZLibStreamEnded(h));
      tq7PBinMem out;
      uint32 in = uint32(keep);
      EXPECT_TRUE(ZLibStreamInflateToStream(h, f.bytes.data(), in, out)) << f.name << " " << keep;
      EXPECT_EQ(whole, ZLibStreamEnded(h)) << f.name << " " << keep;
      if (whole) {
        EXPECT_EQ(data.size(), out.GetSize()) << f.name;
      }
      // The single step tells the same; a new begin forgets the end.
      std::vector<uint8> room(data.size() + 1);
      ASSERT_TRUE(ZLibStreamBegin(h, f.autoHeader));
      EXPECT_FALSE(ZLibStreamEnded(h));
      in = uint32(keep);
      uint32 produced = uint32(room.size());
      EXPECT_TRUE(ZLibStreamInflate(h, f.bytes.data(), in, room.data(), produced)) << f.name << " " << keep;
      EXPECT_EQ(whole, ZLibStreamEnded(h)) << f.name << " " << keep;
      ZLibStreamEnd(h);
      EXPECT_FALSE(ZLibStreamEnded(h));
    }
  }
}

}  // namespace
