/*
 * Checks the wire format that StructureEncoder writes and StructureDecoder reads: protobuf-style
 * keys (field number << 3 | wire type) between a leading 0x03 and a closing 0x04. Encoder tests
 * compare the exact bytes in a sink once the root encoder is closed. Decoder tests push bytes
 * through one decoder object, whole or in small slices, so the state it keeps between Decode calls
 * is exercised as well. Msg and Inner are the shared targets, and SampleMessage and ExpectSample
 * form the two halves of the round trip. The last test swaps the allocation functions to count
 * heap calls while decoding.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Platform/Internet/BinMemOutputStream.h"
#include "Platform/Internet/StructureDecoder.h"
#include "Platform/Internet/StructureEncoder.h"
#include "Platform/TQ7Platform.h"
#include "support/heap_calls.h"

namespace {

typedef std::vector<uint8> Bytes;

// Element of the repeated field 6. A field absent from an element's bytes leaves the default, so a
// shows 0 and name shows "" after decoding.
struct Inner {
  uint32 a = 0;
  LengthDelimitedString name;
};

// Binds the members of the element being decoded, so the addresses belong to that element alone.
// The decoder binds again for the next element, which BindFirstFully below relies on.
void BindInner(AbstractStructureDecoder* d, Inner& e) {
  d->BindVarInt(1, &e.a);
  d->BindBytes(2, &e.name);
}

// Numbers 3 and 10 upwards stay unbound on purpose of the tests: they use 10 to 13, 29, 30 and
// numbers above 65536 as fields the decoder has to skip or refuse. Binding one of those here would
// change what such a test proves.
struct Msg {
  uint32 u = 0;                           // 1
  LengthDelimitedString text;             // 2
  LengthDelimitedVector<uint16> packed;   // 4, packed varints
  int32 s = 0;                            // 5, ZigZag
  tq7std::vector<Inner> inners;           // 6, repeated nested
  LengthDelimitedVector<uint16> raw16;    // 7, raw little-endian elements
  double real = 0;                        // 8
  bool flag = false;                      // 9
  int begins = 0, ends = 0;

  // The member's type picks the conversion: the unsigned u is a plain varint, the signed s is
  // ZigZag. BindPacked reads varints of differing lengths, while BindVector takes whole 2-byte
  // elements, so a field 7 payload of 3 bytes is a format error.
  void BindFields(AbstractStructureDecoder& d) {
    d.BindVarInt(1, &u);
    d.BindBytes(2, &text);
    d.BindPacked<uint16>(4, &packed);
    d.BindVarInt(5, &s);
    d.BindStructArray(6, &inners, tq7std::function<void, AbstractStructureDecoder*, Inner&>(&BindInner));
    d.BindVector(7, &raw16);
    d.BindFixed(8, &real);
    d.BindVarInt(9, &flag);
  }
  // These hooks are optional: Holder and Listing below decode without them. Both count per
  // message, not per Decode call, so ends is 1 however many slices the message came in.
  void OnDecodeBegin(uint8&) { ++begins; }
  void OnDecodeEnd(uint8&) { ++ends; }
};

class StructureTest : public ::testing::Test {
 protected:
  // Each test gets its own Init and Shutdown pair. A failed ASSERT here skips the test body, but
  // gtest still runs TearDown.
  void SetUp() override { ASSERT_EQ(1, tq7Platform::Init(0)); }
  void TearDown() override { tq7Platform::Shutdown(0); }
};

// Feeds bytes in slices of step (0: whole); the last result and the error.
struct Fed {
  int32 result;
  bool error;
  int zeroCallsWithError;
};
// Stops at the first error, at the first nonzero result, or when the bytes run out, so a result of
// 0 without an error means the message is incomplete. Each slice gets a fresh TDecodeInput and
// unread bytes are not offered again: the decoder must consume a slice fully or keep what it
// needs. The body runs at least once, so empty input still makes one Decode call.
Fed Feed(AbstractDecoder& d, const Bytes& b, size_t step = 0) {
  Fed f{0, false, 0};
  if (step == 0) step = b.size() ? b.size() : 1;
  size_t i = 0;
  do {
    size_t n = std::min(step, b.size() - i);
    TDecodeInput in{b.data() + i, b.data() + i + n};
    f.result = d.Decode(in);
    i += n;
    if (d.HasError()) {
      f.error = true;
      break;
    }
    if (f.result) break;
  } while (i < b.size());
  return f;
}

// Copies the bytes, so the result outlives the stream; SampleMessage returns it after its sink is
// gone. Callers close the root encoder first, since the final 0x04 comes from that Close.
Bytes Out(const StructureOutputStream& s) { return Bytes(s.GetData(), s.GetData() + s.GetDataLength()); }

// Two kinds of emptiness differ here: EncodeBytes with length 0 writes nothing, not even a key,
// while a nested encoder closed without fields still writes its key and a zero length (32 00).
TEST_F(StructureTest, EncoderByteTable) {
  struct Case {
    const char* name;
    void (*fill)(StructureEncoder&);
    Bytes expected;
  } cases[] = {
      {"empty", [](StructureEncoder&) {}, {0x03, 0x04}},
      {"uint 300", [](StructureEncoder& e) { e.AddVarIntField<unsigned int>(1)->Write(300u); },
       {0x03, 0x08, 0xAC, 0x02, 0x04}},
      {"text abc",
       [](StructureEncoder& e) { EncodeBytes(*e.GetCursor(), e.AddLengthDelimitedField(2)->GetKey(), "abc", 3); },
       {0x03, 0x12, 0x03, 0x61, 0x62, 0x63, 0x04}},
      {"empty text",
       [](StructureEncoder& e) { EncodeBytes(*e.GetCursor(), e.AddLengthDelimitedField(2)->GetKey(), "", 0); },
       {0x03, 0x04}},
      {"int -1", [](StructureEncoder& e) { e.AddVarIntField<int>(5)->Write(-1); }, {0x03, 0x28, 0x01, 0x04}},
      {"packed uint16",
       [](StructureEncoder& e) {
         // The length prefix counts bytes, not elements: 1 takes one byte (01) and 300 takes two
         // (AC 02), so the prefix is 3 for two values.
         const uint16 v[] = {1, 300};
         EncodePackedUInt16(*e.GetCursor(), e.AddLengthDelimitedField(4)->GetKey(), v, 2);
       },
       {0x03, 0x22, 0x03, 0x01, 0xAC, 0x02, 0x04}},
      {"nested",
       [](StructureEncoder& e) {
         // The nested encoder holds its bytes back until Close, because the length has to come
         // before them. Field 2 of the root is written meanwhile and so precedes field 6 in the
         // output.
         e.AddVarIntField<unsigned int>(1)->Write(1u);
         StructureEncoder n(&e, 6);
         n.AddVarIntField<unsigned int>(1)->Write(7u);
         e.AddVarIntField<unsigned int>(2)->Write(2u);  // before the close: lands first
         n.Close();
       },
       {0x03, 0x08, 0x01, 0x10, 0x02, 0x32, 0x02, 0x08, 0x07, 0x04}},
      {"repeated nested",
       [](StructureEncoder& e) {
         // Close writes one element and leaves the encoder empty but usable, and the field encoder
         // a stays valid across it. The third Close has no new value, hence 32 00 and not a repeat
         // of 8.
         StructureEncoder n(&e, 6);
         BaseEncoder* a = n.AddVarIntField<unsigned int>(1);
         a->Write(7u);
         n.Close();
         a->Write(8u);
         n.Close();
         n.Close();  // an empty element
       },
       {0x03, 0x32, 0x02, 0x08, 0x07, 0x32, 0x02, 0x08, 0x08, 0x32, 0x00, 0x04}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StructureOutputStream sink;
    StructureEncoder e(&sink);
    ASSERT_EQ(1, e.Begin());
    c.fill(e);
    ASSERT_EQ(1, e.Close());
    EXPECT_EQ(c.expected, Out(sink));
  }
}

// The value kinds of the request writers through both argument forms: the
// 32-bit one and the 16-bit one, which is zero-extended before the kind's
// conversion (a signed 16-bit kind never sees it negative).
TEST_F(StructureTest, ValueKindsOfBothArgumentForms) {
  // Signed kinds are ZigZag coded: -1 becomes 1, 64 becomes 128 (80 01) and -128 becomes 255 (FF
  // 01). Unsigned kinds keep the low bits of their width, so 0x1C8 as an 8-bit value is 0xC8. The
  // 32-bit -32768 gives 65535 (FF FF 03), while the same bits in the 16-bit form give 1. For the
  // fixed-width kinds, 0xFFFFFFFF becomes 4294967295.0, not -1.0.
  struct Case {
    const char* name;
    int32 (*write)(StructureEncoder&);
    Bytes field;  // between the 03 and 04 of the root
  } cases[] = {
      {"u32 0", [](StructureEncoder& e) { return e.AddVarIntField<unsigned int>(1)->Write(uint32(0)); }, {0x08, 0x00}},
      {"u32 300", [](StructureEncoder& e) { return e.AddVarIntField<unsigned int>(1)->Write(uint32(300)); },
       {0x08, 0xAC, 0x02}},
      {"s8 -1", [](StructureEncoder& e) { return e.AddVarIntField<signed char>(1)->Write(uint32(-1)); },
       {0x08, 0x01}},
      {"s8 64", [](StructureEncoder& e) { return e.AddVarIntField<signed char>(1)->Write(uint32(64)); },
       {0x08, 0x80, 0x01}},
      {"s8 -128", [](StructureEncoder& e) { return e.AddVarIntField<signed char>(1)->Write(uint32(-128)); },
       {0x08, 0xFF, 0x01}},
      {"u8 200", [](StructureEncoder& e) { return e.AddVarIntField<unsigned char>(1)->Write(uint32(200)); },
       {0x08, 0xC8, 0x01}},
      {"u8 of 0x1C8", [](StructureEncoder& e) { return e.AddVarIntField<unsigned char>(1)->Write(uint32(0x1C8)); },
       {0x08, 0xC8, 0x01}},
      {"u16 form 0xA000", [](StructureEncoder& e) { return e.AddVarIntField<unsigned short>(1)->Write(uint16(0xA000)); },
       {0x08, 0x80, 0xC0, 0x02}},
      {"s16 of the 16-bit form 0x8000",
       [](StructureEncoder& e) { return e.AddVarIntField<short>(1)->Write(uint16(0x8000)); }, {0x08, 0x01}},
      {"s16 of the 32-bit form -32768",
       [](StructureEncoder& e) { return e.AddVarIntField<short>(1)->Write(uint32(-32768)); }, {0x08, 0xFF, 0xFF, 0x03}},
      {"s32 of the 16-bit form 0xFFFF",
       [](StructureEncoder& e) { return e.AddVarIntField<int>(1)->Write(uint16(0xFFFF)); }, {0x08, 0xFE, 0xFF, 0x07}},
      {"s64 of 0xFFFFFFFF",
       [](StructureEncoder& e) { return e.AddVarIntField<long long>(1)->Write(uint32(0xFFFFFFFF)); },
       {0x08, 0xFE, 0xFF, 0xFF, 0xFF, 0x1F}},
      // The fixed-width kinds write the integer as a double or a float.
      {"double kind 9 of 3",
       [](StructureEncoder& e) { return BaseEncoder(&e, 2 << 3 | 1, 9).Write(uint32(3)); },
       {0x11, 0, 0, 0, 0, 0, 0, 0x08, 0x40}},
      {"double kind 12 of 0xFFFFFFFF",
       [](StructureEncoder& e) { return BaseEncoder(&e, 2 << 3 | 1, 12).Write(uint32(0xFFFFFFFF)); },
       {0x11, 0, 0, 0xE0, 0xFF, 0xFF, 0xFF, 0xEF, 0x41}},
      {"float kind 10 of 3",
       [](StructureEncoder& e) { return BaseEncoder(&e, 2 << 3 | 5, 10).Write(uint32(3)); },
       {0x15, 0, 0, 0x40, 0x40}},
      {"float kind 11 of the 16-bit form 0x8000",
       [](StructureEncoder& e) { return BaseEncoder(&e, 2 << 3 | 5, 11).Write(uint16(0x8000)); },
       {0x15, 0, 0, 0, 0x47}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tq7PBinMemOutputStream body(16, 16);
    StructureEncoder e(&body);
    ASSERT_EQ(1, e.Begin());
    EXPECT_EQ(1, c.write(e));
    ASSERT_EQ(1, e.Close());
    // The table holds only the field, so the frame that Begin and Close write is added around it
    // before comparing.
    Bytes expected{0x03};
    expected.insert(expected.end(), c.field.begin(), c.field.end());
    expected.push_back(0x04);
    EXPECT_EQ(expected, Bytes(body.GetData(), body.GetData() + body.GetSize()));
  }
  // A length-delimited encoder writes no value, not even its tag.
  tq7PBinMemOutputStream body;
  StructureEncoder e(&body);
  e.Begin();
  // Write reports 0 here, in contrast to the 1 of the value kinds above, and the output stays the
  // bare frame.
  EXPECT_EQ(0, e.AddLengthDelimitedField(3)->Write(uint32(1)));
  e.Close();
  EXPECT_EQ((Bytes{0x03, 0x04}), Bytes(body.GetData(), body.GetData() + body.GetSize()));
}

// A nested encoder closed once per element writes one field per close in
// the root: field 3 twice, each holding its own field 1.
TEST_F(StructureTest, RepeatedNestedIntoMemoryBody) {
  // The key 1A is 3 << 3 | 2 and each element has length 2. The value 5 must not reappear in the
  // second element, which shows that Close emptied the buffer of the nested encoder.
  tq7PBinMemOutputStream body;
  StructureEncoder root(&body);
  ASSERT_EQ(1, root.Begin());
  StructureEncoder element(&root, 3);
  BaseEncoder* value = element.AddVarIntField<unsigned int>(1);
  value->Write(uint32(5));
  ASSERT_EQ(1, element.Close());
  value->Write(uint32(7));
  ASSERT_EQ(1, element.Close());
  ASSERT_EQ(1, root.Close());
  EXPECT_EQ((Bytes{0x03, 0x1A, 0x02, 0x08, 0x05, 0x1A, 0x02, 0x08, 0x07, 0x04}),
            Bytes(body.GetData(), body.GetData() + body.GetSize()));
}

// The memory sink hands out its whole room, grows by its step when full,
// and BackUp gives the unused tail back.
TEST_F(StructureTest, MemoryBodyGrowsAndBacksUp) {
  tq7PBinMemOutputStream body(4096, 4096);
  void* p = nullptr;
  uint32 n = 0;
  ASSERT_EQ(1, body.Next(&p, &n));
  EXPECT_EQ(4096u, n);
  EXPECT_EQ(body.GetData(), p);
  // Nothing was given back after the first call, so all 4096 bytes count as used and this call has
  // to grow the buffer: the size becomes 8192 and the new region starts at offset 4096.
  ASSERT_EQ(1, body.Next(&p, &n));
  EXPECT_EQ(4096u, n);
  EXPECT_EQ(8192u, body.GetSize());
  EXPECT_EQ(body.GetData() + 4096, p);

  tq7PBinMemOutputStream small(4096, 4096);
  ASSERT_EQ(1, small.Next(&p, &n));
  // Ten of the 4096 bytes are used, so 4096 - 10 = 4086 go back. Without BackUp the size would
  // include the untouched tail.
  memcpy(p, "0123456789", 10);
  ASSERT_EQ(1, small.BackUp(4086));
  EXPECT_EQ(10u, small.GetSize());
  EXPECT_EQ(0, memcmp(small.GetData(), "0123456789", 10));
  // The next region starts right after the kept bytes.
  ASSERT_EQ(1, small.Next(&p, &n));
  EXPECT_EQ(small.GetData() + 10, p);
}

// A number can be used once per encoder, whatever the kind of field; a second request returns
// null, so the result must be checked where a number might be taken. Fields may be added before
// Begin. A nested encoder takes its number on construction, even if it is never closed, as with n,
// which adds nothing to the output.
TEST_F(StructureTest, TakenFieldNumbers) {
  StructureOutputStream sink;
  StructureEncoder e(&sink);
  EXPECT_NE(nullptr, e.AddVarIntField<unsigned int>(3));
  EXPECT_EQ(nullptr, e.AddVarIntField<unsigned int>(3));
  EXPECT_EQ(nullptr, e.AddLengthDelimitedField(3));
  StructureEncoder n(&e, 4);
  EXPECT_EQ(nullptr, e.AddVarIntField<int>(4));
  // A nested encoder on a taken number is not registered but still writes.
  e.Begin();
  StructureEncoder dup(&e, 3);
  dup.AddVarIntField<unsigned int>(1)->Write(1u);
  EXPECT_EQ(1, dup.Close());
  e.Close();
  EXPECT_EQ((Bytes{0x03, 0x1A, 0x02, 0x08, 0x01, 0x04}), Out(sink));
}

// The message is 5011 bytes: 1 for the start, 3 + 3003 for the nested field, 3 + 2000 for the
// packed one and 1 for the end. With slices of 4096 the cut falls inside the packed payload, which
// starts at offset 4010.
TEST_F(StructureTest, LargeMessageCrossesBufferSteps) {
  StructureOutputStream sink;
  StructureEncoder e(&sink);
  e.Begin();
  std::string big(3000, 'x');
  StructureEncoder n(&e, 6);
  EncodeBytes(*n.GetCursor(), n.AddLengthDelimitedField(2)->GetKey(), big.data(), 3000);
  n.Close();
  // Written as 32-bit values but read into uint16 elements. Both are varints on the wire, and 300
  // fits the narrower type.
  std::vector<uint32> many(1000, 300);
  EncodePackedUInt32(*e.GetCursor(), e.AddLengthDelimitedField(4)->GetKey(), many.data(), 1000);
  e.Close();
  Msg m;
  StructureDecoder<Msg> d(&m);
  Fed f = Feed(d, Out(sink), 4096);
  ASSERT_EQ(1, f.result);
  ASSERT_EQ(1u, m.inners.size());
  EXPECT_EQ(3000u, m.inners[0].name.GetLength());
  ASSERT_EQ(1000u, m.packed.size());
  EXPECT_EQ(300, m.packed[999]);
}

// Has one field for each binding of Msg, and ExpectSample checks the same values, so the two must
// change together.
Bytes SampleMessage() {
  StructureOutputStream sink;
  StructureEncoder e(&sink);
  e.Begin();
  e.AddVarIntField<unsigned int>(1)->Write(300u);
  EncodeBytes(*e.GetCursor(), e.AddLengthDelimitedField(2)->GetKey(), "hello", 5);
  const uint16 v[] = {1, 300, 65535};
  EncodePackedUInt16(*e.GetCursor(), e.AddLengthDelimitedField(4)->GetKey(), v, 3);
  e.AddVarIntField<int>(5)->Write(-123456);
  {
    StructureEncoder n(&e, 6);
    BaseEncoder* a = n.AddVarIntField<unsigned int>(1);
    LengthDelimitedEncoder* name = n.AddLengthDelimitedField(2);
    // Only the first element gets a name. The second Close writes a alone, so the decoded element
    // must show an empty name and not "one" carried over.
    a->Write(7u);
    EncodeBytes(*n.GetCursor(), name->GetKey(), "one", 3);
    n.Close();
    a->Write(8u);
    n.Close();
  }
  // Both the raw elements and the double below are copied straight from memory, so the bytes match
  // the little-endian format on a little-endian host only.
  const uint16 raw[] = {0x0201, 0x0403};
  EncodeBytes(*e.GetCursor(), e.AddLengthDelimitedField(7)->GetKey(), raw, 4);
  double real = 2.5;
  TEncodeCursor& c = *e.GetCursor();
  // Written by hand through the cursor, without adding a field to the encoder: the key is 8 << 3 |
  // 1 = 65, followed by the 8 bytes of the double.
  c.PutVarint(8 << 3 | 1);
  c.PutBytes(&real, 8);
  e.AddVarIntField<unsigned char>(9)->Write(static_cast<unsigned char>(1));
  e.Close();
  return Out(sink);
}

// A failing ASSERT returns from this function only, so the calling test goes on. The size checks
// are ASSERTs because the lines after them index into the lists.
void ExpectSample(const Msg& m) {
  EXPECT_EQ(300u, m.u);
  EXPECT_STREQ("hello", m.text.GetString());
  ASSERT_EQ(3u, m.packed.size());
  EXPECT_EQ(65535, m.packed[2]);
  EXPECT_EQ(-123456, m.s);
  ASSERT_EQ(2u, m.inners.size());
  EXPECT_EQ(7u, m.inners[0].a);
  EXPECT_STREQ("one", m.inners[0].name.GetString());
  EXPECT_EQ(8u, m.inners[1].a);
  EXPECT_STREQ("", m.inners[1].name.GetString());
  ASSERT_EQ(2u, m.raw16.size());
  EXPECT_EQ(0x0403, m.raw16[1]);
  EXPECT_EQ(2.5, m.real);
  EXPECT_TRUE(m.flag);
  EXPECT_EQ(1, m.ends);
}

TEST_F(StructureTest, RoundTripWholeAndByteByByte) {
  Bytes b = SampleMessage();
  // Repeats the loop of Feed because it needs the position after each call. At step 1 each call
  // but the last must return 0: an earlier 1 would mean the decoder took some byte for the end of
  // the message.
  for (size_t step : {size_t(0), size_t(1), size_t(3)}) {
    SCOPED_TRACE(step);
    Msg m;
    StructureDecoder<Msg> d(&m);
    int zeros = 0;
    int32 r = 0;
    for (size_t i = 0; i < b.size() && !r; i += step ? step : b.size()) {
      size_t n = step ? std::min(step, b.size() - i) : b.size();
      TDecodeInput in{b.data() + i, b.data() + i + n};
      r = d.Decode(in);
      ASSERT_FALSE(d.HasError());
      if (!r) {
        ++zeros;
        EXPECT_EQ(in.end, in.pos);  // everything offered was consumed
      }
    }
    EXPECT_EQ(1, r);
    if (step == 1) {
      EXPECT_EQ(static_cast<int>(b.size()) - 1, zeros);
    }
    ExpectSample(m);
  }
}

// Each case runs whole and byte by byte, and both must agree. The unknown fields use numbers 10 to
// 13. In "skipped group" a bare 04 closes the inner and then the outer group, and only the last 04
// ends the message. In the payload case the nested message has 3 bytes: 12 05 uses two, leaving 1
// for a text of 5. The length 80 80 80 80 20 is 0x20 << 28 = 2^33, which 32 bits can't hold.
TEST_F(StructureTest, DecoderCases) {
  struct Case {
    const char* name;
    Bytes bytes;
    int32 result;
    bool error;
  } cases[] = {
      {"empty message", {0x03, 0x04}, 1, false},
      {"unknown wire types 0 1 2 5",
       {0x03, 0x50, 0x96, 0x01, 0x59, 1, 2, 3, 4, 5, 6, 7, 8, 0x62, 0x02, 'x', 'y', 0x6D, 1, 2, 3, 4,
        0x08, 0x05, 0x04},
       1, false},
      {"skipped group", {0x03, 0x5B, 0x08, 0x01, 0x63, 0x04, 0x04, 0x08, 0x05, 0x04}, 1, false},
      {"wire type 6", {0x03, 0x56, 0x00, 0x04}, 0, true},
      {"wire type 7", {0x03, 0x57, 0x00, 0x04}, 0, true},
      {"end group of field 10", {0x03, 0x54, 0x04}, 0, true},
      {"uint16 elements of length 3", {0x03, 0x3A, 0x03, 1, 2, 3, 0x04}, 0, true},
      {"incomplete input", {0x03, 0x08}, 0, false},
      // A nested payload longer than what its message has left.
      {"payload beyond nested message", {0x03, 0x32, 0x03, 0x12, 0x05, 'a', 'b', 'c', 'd', 'e', 0x04}, 0, true},
      {"nested length beyond 32 bits", {0x03, 0x32, 0x80, 0x80, 0x80, 0x80, 0x20, 0x04}, 0, true},
      {"packed element cut by its length", {0x03, 0x22, 0x01, 0x80, 0x01, 0x04}, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (size_t step : {size_t(0), size_t(1)}) {
      Msg m;
      StructureDecoder<Msg> d(&m);
      Fed f = Feed(d, c.bytes, step);
      EXPECT_EQ(c.result, f.result);
      EXPECT_EQ(c.error, f.error);
      // The cases that succeed either have no fields or end with 08 05, so u must be 5 after
      // whatever was skipped. This catches a skip that stops too early or too late.
      if (c.result) {
        EXPECT_EQ(c.bytes.size() > 2 ? 5u : 0u, m.u);
      }
    }
  }
}

// Encodes text-format messages of a proto2 schema with protoc (the
// fields only: the top-level framing is this format's own).
Bytes ProtocEncode(const std::string& schema, const std::string& type, const std::string& text) {
  char dir[] = "/tmp/wl_protoc_XXXXXX";
  if (!mkdtemp(dir)) return {};
  std::string d = dir;
  FILE* f = std::fopen((d + "/m.proto").c_str(), "w");
  if (!f) return {};
  std::fputs(schema.c_str(), f);
  std::fclose(f);
  f = std::fopen((d + "/m.txt").c_str(), "w");
  if (!f) return {};
  std::fputs(text.c_str(), f);
  std::fclose(f);
  // Both files are closed by now, so their buffered text is on disk before protoc reads it.
  std::string cmd = "cd " + d + " && /usr/bin/protoc --encode=" + type + " m.proto < m.txt";
  Bytes out;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    // An int, so that the byte 0xFF stays distinct from EOF. Output of a run with a nonzero exit
    // status is dropped, since it may be partial.
    int c;
    while ((c = std::fgetc(p)) != EOF) out.push_back(uint8(c));
    if (pclose(p) != 0) out.clear();
  }
  std::system(("rm -rf " + d).c_str());
  return out;
}

// Messages written by protoc from a proto2 schema: an unknown group (field
// 30, with a group nested in it) is skipped up to its own end-group key, and
// field numbers above 16 bits are unknown fields, not the field they fold
// onto (65537 is not field 1, 65541 not field 5). The known fields around
// them decode, whole and byte by byte.
TEST_F(StructureTest, ProtocGroupsAndLargeFieldNumbersAreSkipped) {
  // The schema is proto2 because proto3 has no groups. Fields 1, 5 and 9 match the bindings of
  // Msg.
  const std::string schema =
      "syntax = \"proto2\";\n"
      "message A {\n"
      "  optional uint32 u = 1;\n"
      "  optional group Skip = 30 {\n"
      "    optional uint32 x = 1;\n"
      "    optional string y = 2;\n"
      "    optional group Deeper = 3 { optional uint32 z = 1; }\n"
      "  }\n"
      "  optional uint32 big1 = 65537;\n"
      "  repeated uint32 big5 = 65541;\n"
      "  optional group Far = 70000 { optional uint32 w = 1; }\n"
      "}\n"
      "message B { optional bool flag = 9; optional sint32 s = 5; }\n";
  Bytes a = ProtocEncode(schema, "A", "u: 5 Skip { x: 7 y: \"ab\" Deeper { z: 1 } } big1: 99 big5: 3 Far { w: 4 }");
  Bytes b = ProtocEncode(schema, "B", "flag: true s: -3");
  ASSERT_FALSE(a.empty());
  ASSERT_FALSE(b.empty());
  // The group's keys as protoc writes them: start (30 << 3 | 3), end (| 4).
  const Bytes start{0xF3, 0x01}, end{0xF4, 0x01};
  // Makes sure the groups really are in the bytes; without them the cases below would pass while
  // proving nothing.
  ASSERT_NE(a.end(), std::search(a.begin(), a.end(), start.begin(), start.end()));
  ASSERT_NE(a.end(), std::search(a.begin(), a.end(), end.begin(), end.end()));
  // Both orders matter. Were 65541 taken for field 5, its value 3 would decode by ZigZag to -2; in
  // the first order the later s: -3 would hide that, in the second it would remain. Likewise 65537
  // would turn u into 99. Joining the two encodings is valid because a protobuf message is just a
  // sequence of fields.
  struct Case {
    const char* name;
    Bytes fields;
    uint32 u;
    int32 s;
    bool flag;
  } cases[] = {
      {"group and large numbers, then known fields", [&] {
         Bytes m = a;
         m.insert(m.end(), b.begin(), b.end());
         return m;
       }(), 5, -3, true},
      {"known fields, then group and large numbers", [&] {
         Bytes m = b;
         m.insert(m.end(), a.begin(), a.end());
         return m;
       }(), 5, -3, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes framed{0x03};
    framed.insert(framed.end(), c.fields.begin(), c.fields.end());
    framed.push_back(0x04);
    for (size_t step : {size_t(0), size_t(1)}) {
      Msg m;
      StructureDecoder<Msg> d(&m);
      Fed f = Feed(d, framed, step);
      EXPECT_EQ(1, f.result);
      EXPECT_FALSE(f.error);
      EXPECT_EQ(c.u, m.u);
      EXPECT_EQ(c.s, m.s);
      EXPECT_EQ(c.flag, m.flag);
      EXPECT_EQ(1, m.ends);
    }
  }
  // The group's end key of another field number stays a format error.
  Bytes wrong{0x03, 0xF3, 0x01, 0x08, 0x07, 0xEC, 0x01, 0x04};  // start 30, end 29
  Msg m;
  StructureDecoder<Msg> d(&m);
  EXPECT_TRUE(Feed(d, wrong).error);
}

TEST_F(StructureTest, DeepGroupsAreRefused) {
  // 0x53 opens a group of field 10. Sixty groups need sixty ends, and the 61st 04 ends the message
  // itself. So 60 levels must be accepted, and 100000 must end in an error.
  Bytes ok{0x03};
  for (int i = 0; i < 60; ++i) ok.push_back(0x53);
  for (int i = 0; i < 61; ++i) ok.push_back(0x04);
  Msg m;
  StructureDecoder<Msg> d(&m);
  EXPECT_EQ(1, Feed(d, ok).result);

  Bytes hostile{0x03};
  hostile.insert(hostile.end(), 100000, 0x53);
  Msg m2;
  StructureDecoder<Msg> d2(&m2);
  Fed f = Feed(d2, hostile);
  EXPECT_TRUE(f.error);
  // An error stays set until Reset. After it the same decoder starts at a new 0x03 with no open
  // groups left over.
  d2.Reset();
  EXPECT_FALSE(d2.HasError());
  EXPECT_EQ(1, Feed(d2, Bytes{0x03, 0x08, 0x05, 0x04}).result);
  EXPECT_EQ(5u, m2.u);
}

// The reading side of the empty element that the encoder writes as 32 00: it still counts as an
// element.
TEST_F(StructureTest, NestedOfLengthZeroAppendsOneElement) {
  Msg m;
  StructureDecoder<Msg> d(&m);
  EXPECT_EQ(1, Feed(d, Bytes{0x03, 0x32, 0x00, 0x04}).result);
  EXPECT_EQ(1u, m.inners.size());
}

TEST_F(StructureTest, ElementSplitOverTwoCalls) {
  Msg m;
  StructureDecoder<Msg> d(&m);
  // The cut goes through the first 2-byte element: 01 has to be held until 02 arrives, and nothing
  // is appended before that. The last two 04 bytes differ in meaning: one is the high byte of
  // 0x0403, the other ends the message.
  Bytes a{0x03, 0x3A, 0x04, 0x01}, b{0x02, 0x03, 0x04, 0x04};
  TDecodeInput in1{a.data(), a.data() + a.size()};
  EXPECT_EQ(0, d.Decode(in1));
  EXPECT_EQ(0u, m.raw16.size());
  TDecodeInput in2{b.data(), b.data() + b.size()};
  EXPECT_EQ(1, d.Decode(in2));
  ASSERT_EQ(2u, m.raw16.size());
  EXPECT_EQ(0x0201, m.raw16[0]);
  EXPECT_EQ(0x0403, m.raw16[1]);
}

TEST_F(StructureTest, VarIntsTable) {
  struct Case {
    Bytes bytes;
    int64 expected;
  };
  // The first value is longer than 32 bits can hold; the excess bits are dropped without an error.
  // v starts at 1 so that the zero case proves a write took place.
  Case u32[] = {{{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}, 0xFFFFFFFFll},
                {{0xAC, 0x02}, 300},
                {{0x00}, 0}};
  for (const Case& c : u32) {
    uint32 v = 1;
    VarIntDecoder<uint32> d(&v);
    EXPECT_EQ(1, Feed(d, c.bytes).result);
    EXPECT_EQ(c.expected, static_cast<int64>(v));
  }
  // ZigZag maps 1 to -1, 2 to 1 and 3 to -2; the largest 32-bit code, 0xFFFFFFFF, gives the
  // minimum -2147483648.
  Case zig[] = {{{0x01}, -1}, {{0x02}, 1}, {{0x03}, -2}, {{0xFF, 0xFF, 0xFF, 0xFF, 0x0F}, -2147483648ll}};
  for (const Case& c : zig) {
    int32 v = 0;
    VarIntDecoder<int32> d(&v);
    EXPECT_EQ(1, Feed(d, c.bytes).result);
    EXPECT_EQ(c.expected, v);
  }
  bool b = false;
  VarIntDecoder<bool> db(&b);
  EXPECT_EQ(1, Feed(db, Bytes{0x02}).result);
  EXPECT_TRUE(b);
}

// Counts the binding calls, so the test must set it to 0 before decoding. A second call for the
// first element would leave out its name.
int g_bound = 0;
void BindFirstFully(AbstractStructureDecoder* d, Inner& e) {
  d->BindVarInt(1, &e.a);
  if (g_bound++ == 0) d->BindBytes(2, &e.name);  // later elements: field 1 only
}

TEST_F(StructureTest, RebindingDropsFieldsNoLongerBound) {
  struct Holder {
    tq7std::vector<Inner> items;
    void BindFields(AbstractStructureDecoder& d) {
      d.BindStructArray(6, &items, tq7std::function<void, AbstractStructureDecoder*, Inner&>(&BindFirstFully));
    }
  } h;
  g_bound = 0;
  StructureDecoder<Holder> d(&h);
  // Both elements carry field 2, with "x" and "y". For the second one it is unbound and has to be
  // skipped like an unknown field; a binding left from the first element would send "y" to the
  // wrong place.
  Bytes b{0x03, 0x32, 0x05, 0x08, 0x01, 0x12, 0x01, 'x', 0x32, 0x05, 0x08, 0x02, 0x12, 0x01, 'y', 0x04};
  EXPECT_EQ(1, Feed(d, b, 1).result);
  ASSERT_EQ(2u, h.items.size());
  EXPECT_EQ(1u, h.items[0].a);
  EXPECT_STREQ("x", h.items[0].name.GetString());
  EXPECT_EQ(2u, h.items[1].a);
  EXPECT_STREQ("", h.items[1].name.GetString());  // field 2 skipped
}

TEST_F(StructureTest, BytesKeepTheirZeros) {
  LengthDelimitedString bytes;
  DecoderLengthDelimitedField d(bytes);
  // The leading 05 is the length. Comparisons go by length and memcmp, since a C string comparison
  // would stop at the zero after 'a'.
  Bytes payload{0x05, 'a', 0, 'b', 0, 0};
  EXPECT_EQ(1, Feed(d, payload, 2).result);
  ASSERT_EQ(5u, bytes.GetDataLength());
  EXPECT_EQ(0, memcmp(bytes.GetString(), "a\0b\0\0", 5));
  LengthDelimitedString copy(bytes);
  EXPECT_EQ(5u, copy.GetDataLength());
  EXPECT_EQ(0, memcmp(copy.GetString(), "a\0b\0\0", 5));
  bytes.Clear();
  EXPECT_EQ(0u, bytes.GetDataLength());
}

TEST_F(StructureTest, StringSinks) {
  // Room for three characters and the terminator, so "abc" just fits. The five-character text must
  // fail and leave an empty string, not a cut one.
  char small[4];
  tq7PStringDecoder<char*> fits(small, sizeof(small));
  DecoderLengthDelimitedField d1(fits);
  EXPECT_EQ(1, Feed(d1, Bytes{0x03, 'a', 'b', 'c'}).result);
  EXPECT_STREQ("abc", small);
  tq7PStringDecoder<char*> over(small, sizeof(small));
  DecoderLengthDelimitedField d2(over);
  EXPECT_TRUE(Feed(d2, Bytes{0x05, 'a', 'b', 'c', 'd', 'e'}).error);
  EXPECT_STREQ("", small);

  tq7PWString wide;
  tq7PStringDecoder<tq7PWString> ws(wide);
  DecoderLengthDelimitedField d3(ws);
  // "é€" in UTF-8, one byte per call.
  EXPECT_EQ(1, Feed(d3, Bytes{0x05, 0xC3, 0xA9, 0xE2, 0x82, 0xAC}, 1).result);
  // Five bytes become two UTF-16 units: C3 A9 is U+00E9 and E2 82 AC is U+20AC. With one byte per
  // call, the decoder has to keep an unfinished sequence between calls.
  ASSERT_EQ(2u, wide.GetLength());
  EXPECT_EQ(u'\u00E9', wide[0]);
  EXPECT_EQ(u'\u20AC', wide[1]);
}

}  // namespace

namespace {

std::atomic<int> g_heapCalls{0};
// Forwards to std::malloc, so std::free accepts the blocks. Reallocations are counted too, so a
// name that grew in steps would show up in the total.
void* CountedMalloc(size_t n) {
  ++g_heapCalls;
  return std::malloc(n);
}
void* CountedRealloc(void* p, size_t n) {
  ++g_heapCalls;
  return std::realloc(p, n);
}

struct Listing {
  tq7std::deque<Inner> items;
  void BindFields(AbstractStructureDecoder& d) {
    d.BindStructArray(6, &items, tq7std::function<void, AbstractStructureDecoder*, Inner&>(&BindInner));
  }
};

}  // namespace

// A long list of elements: each non-empty name is written into its final
// storage with one block from the heap, and an empty one takes none.
TEST_F(StructureTest, ListElementsTakeOneBlockPerName) {
  StructureOutputStream out;
  StructureEncoder e(&out);
  e.Begin();
  StructureEncoder item(&e, 6);
  BaseEncoder* a = item.AddVarIntField<unsigned int>(1);
  LengthDelimitedEncoder* name = item.AddLengthDelimitedField(2);
  int named = 0;
  for (int i = 0; i < 500; ++i) {
    a->Write(unsigned(i));
    // Every fifth name is empty, which gives 400 named and 100 empty elements. EncodeBytes writes
    // nothing for the empty ones.
    const std::string n = i % 5 == 4 ? std::string() : "place number " + std::to_string(i);
    EncodeBytes(*item.GetCursor(), name->GetKey(), n.data(), uint32(n.size()));
    named += !n.empty();
    item.Close();
  }
  e.Close();
  const Bytes bytes = Out(out);
  Listing listing;
  StructureDecoder<Listing> d(&listing);
  // The counted stretch holds the decoding alone; encoding and Out are done before it. The second
  // ReplaceHeap call precedes the first ASSERT, because a failing ASSERT leaves the test and would
  // skip it.
  g_heapCalls = 0;
  wayline_test::ReplaceHeap(&CountedMalloc, &CountedRealloc);
  // Slices of 1000 bytes cut through elements, so a name that arrives in two parts must also fit
  // the budget.
  const Fed f = Feed(d, bytes, 1000);
  wayline_test::ReplaceHeap(nullptr, nullptr);
  ASSERT_FALSE(f.error);
  ASSERT_EQ(500u, listing.items.size());
  EXPECT_EQ("place number 3", std::string(listing.items[3].name.GetString()));
  EXPECT_EQ(0u, listing.items[4].name.GetDataLength());
  EXPECT_EQ(499u, listing.items[499].a);
  // the names, plus the list's blocks and the field decoders made once
  EXPECT_LE(g_heapCalls.load(), named + 64) << named << " names";
}
