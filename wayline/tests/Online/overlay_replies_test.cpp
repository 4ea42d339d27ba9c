// The overlay service's replies decoded as they arrive: bodies written by
// protoc from the tests' proto2 schema (framed by 03 ... 04 here), fed whole,
// split at every position and byte by byte; every element handed on is
// recorded and the records compared.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "Engine/Utils/OverlayReplies.h"
#include "Platform/TQ7Platform.h"
#include "support/run_command.h"
#include "support/overlay_reply_log.h"

namespace {

typedef std::string Bytes;

// The fields of message type of the schema, as protoc writes them from text.
Bytes Encode(const std::string& type, const std::string& text) {
  char tmpl[] = "/tmp/wl_overlay_protoXXXXXX";
  const int fd = mkstemp(tmpl);
  if (fd < 0) return "";
  close(fd);
  {
    std::ofstream f(tmpl);
    f << text;
  }
  const std::string schema = OVERLAY_REPLIES_PROTO;
  const std::string dir = schema.substr(0, schema.rfind('/'));
  const std::string file = schema.substr(schema.rfind('/') + 1);
  Bytes out = wayline_test::RunCommand("/usr/bin/protoc --proto_path=" + dir + " --encode=ov." + type + " " + file +
                                       " < " + tmpl);
  std::remove(tmpl);
  return out;
}

Bytes Framed(const Bytes& fields) { return "\x03" + fields + "\x04"; }

using Recorder = wayline_test::OverlayReplyLog;

// The outcome of one way of feeding a body.
struct Outcome {
  std::string log;
  int completions = 0;
  bool error = false;
  bool operator==(const Outcome& o) const { return log == o.log && completions == o.completions && error == o.error; }
};

// A reply object R with its decoder, made fresh for every feeding; prepare
// sets the client's members.
template <typename R>
struct Feeder {
  std::function<void(R&)> prepare = [](R&) {};
  std::function<std::string(R&)> summary = [](R&) { return std::string(); };

  // Feeds the body in the pieces that cuts give (ascending offsets).
  Outcome Run(const Bytes& body, const std::vector<size_t>& cuts) {
    Recorder rec;
    R reply;
    Bind(reply, rec);
    prepare(reply);
    StructureDecoder<R> decoder(&reply);
    Outcome out;
    size_t from = 0;
    std::vector<size_t> ends = cuts;
    ends.push_back(body.size());
    for (size_t to : ends) {
      TDecodeInput in{reinterpret_cast<const uint8*>(body.data()) + from,
                      reinterpret_cast<const uint8*>(body.data()) + to};
      from = to;
      // Decode returns 1 for each completed message, 0 once it needs more.
      while (in.pos < in.end && decoder.Decode(in)) ++out.completions;
      if (decoder.HasError()) {
        out.error = true;
        break;
      }
      EXPECT_EQ(in.pos, in.end) << "bytes left unconsumed";
    }
    out.log = rec.log + summary(reply);
    return out;
  }
  Outcome Whole(const Bytes& body) { return Run(body, {}); }
  // The same outcome for every split into two pieces and for single bytes.
  Outcome Every(const Bytes& body) {
    const Outcome whole = Whole(body);
    for (size_t cut = 0; cut <= body.size(); ++cut) {
      const Outcome split = Run(body, {cut});
      EXPECT_EQ(whole.log, split.log) << "split at " << cut;
      EXPECT_EQ(whole.completions, split.completions) << "split at " << cut;
      EXPECT_EQ(whole.error, split.error) << "split at " << cut;
      if (!(whole == split)) break;
    }
    std::vector<size_t> bytes;
    for (size_t i = 1; i < body.size(); ++i) bytes.push_back(i);
    EXPECT_TRUE(whole == Run(body, bytes)) << "byte by byte";
    return whole;
  }
  static void Bind(TOverlayInitResponse& r, Recorder& rec) { r.SetSink(&rec); }
  static void Bind(TOverlayTilesResponse& r, Recorder& rec) { r.SetSink(&rec); }
  static void Bind(DecoderOverlayInfo& r, Recorder& rec) { r.sink = &rec; }
  static void Bind(TMultipleOverlayTilesResponse&, Recorder&) {}
};

class OverlayRepliesTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(1, tq7Platform::Init(0)); }
  void TearDown() override { tq7Platform::Shutdown(0); }
};

// Unknown fields of every wire type, as the schema numbers them.
const char* kUnknowns = "x100: 300 x101: 7 x102: \"zz\" X103 { a: 1 } x105: 9 ";

TEST_F(OverlayRepliesTest, InitReply) {
  const Bytes fields = Encode(
      "InitResponse", std::string("initVersion: 17 ") +
                          "descriptions { description { id: 5 translations { language: \"deu\" text: \"Hallo\" " + kUnknowns +
                          "} translations { language: \"eng\" text: \"Hello\" } x100: 1 X103 { a: 2 } } "
                          "description { id: 6 translations { language: \"fra\" text: \"Salut\" } } x101: 3 } "
                          "icons { icon { id: 3 format: 3 data: \"PNG!\" x102: \"q\" x105: 1 } icon { id: 4 format: 5 } "
                          "icon { format: 4 data: \"V\" } x100: 5 } " +
                          "x100: 1 X103 { a: 1 Y { b: 2 } } x105: 4");
  ASSERT_FALSE(fields.empty());
  Feeder<TOverlayInitResponse> f;
  const Outcome o = f.Every(Framed(fields));
  // Each description carries its own translations; an icon without bytes is
  // still handed on; an icon without an id keeps the previous one's.
  EXPECT_EQ(
      "D5 deu:Hallo eng:Hello\n"
      "D6 fra:Salut\n"
      "I3 f3 PNG!\n"
      "I4 f5 \n"
      "I4 f4 V\n"
      "init v17\n",
      o.log);
  EXPECT_EQ(1, o.completions);
  EXPECT_FALSE(o.error);

  // Without the start byte the fields still decode; without the end byte the
  // reply never completes.
  EXPECT_EQ(o.log, f.Whole(fields + "\x04").log);
  const Outcome open = f.Whole("\x03" + fields);
  EXPECT_EQ(0, open.completions);
  EXPECT_FALSE(open.error);
  EXPECT_EQ(std::string::npos, open.log.find("init"));
  // An empty body completes with nothing.
  const Outcome empty = f.Whole("\x03\x04");
  EXPECT_EQ("init v0\n", empty.log);
  EXPECT_EQ(1, empty.completions);
}

TEST_F(OverlayRepliesTest, TilesReply) {
  const Bytes fields = Encode(
      "TilesResponse",
      std::string("tileId: 12 initVersion: 4 updateTime: 99 lifeTimeSeconds: 600 ") +
          "initSection { descriptions { description { id: 70000 translations { language: \"deu\" text: \"erste\" } "
          "translations { language: \"eng\" text: \"first\" } } description { id: 8 } } "
          "icons { icon { id: 9 format: 3 data: \"abc\" } icon { id: 10 format: 3 } } x105: 1 } "
          "countrySection { iso: \"DEU\" items { item { id: 1 latitude: 9000000 longitude: -1 iconSource: 1 iconId: 9 "
          "name: \"A\" previewUrl: \"http://p\" values: 1.5 values: 2.25 width: 16 height: 24 shortValue: 3 reserved6: \"r\" "
          "reserved7: 2 reserved8: 3 " +
          kUnknowns +
          "} item { id: 2 latitude: -4500000 longitude: 1338000 } x102: \"s\" } x100: 2 } "
          "countrySection { iso: \"AUT\" items { item { id: 3 iconSource: 6 iconId: 77 } } } "
          "x100: 8 X103 { a: 1 }");
  ASSERT_FALSE(fields.empty());
  Feeder<TOverlayTilesResponse> f;
  const Outcome o = f.Every(Framed(fields));
  // Members an item does not carry take their begin values; a description
  // is handed on with its first translation only, and not at all without
  // one; an icon without bytes is not handed on.
  EXPECT_EQ(
      "d70000 1 erste\n"
      "i9 f3 3\n"
      "m1 9000000,-1 s1 #9 'A' 'http://p' 16x24 v3 1.500000 2.250000 r1/2/3\n"
      "m2 -4500000,1338000 s255 #4294967295 '' '' 0x0 v0 r0/4294967295/4294967295\n"
      "m3 -1,-1 s6 #77 '' '' 0x0 v0 r0/4294967295/4294967295\n"
      "tiles t12 v4 u99 l600\n",
      o.log);
  EXPECT_EQ(1, o.completions);
  EXPECT_FALSE(o.error);
  EXPECT_EQ("tiles t0 v0 u0 l0\n", f.Whole("\x03\x04").log);
}

// Latitude 9,000,000 is the ZigZag varint of 18,000,000 on the wire, -1 the
// varint 1.
TEST_F(OverlayRepliesTest, CoordinatesAreZigZag) {
  const Bytes item = Encode("Item", "latitude: 9000000 longitude: -1");
  // 10 = field 2, varint of 18,000,000 = 80 D1 CA 08; 18 01 = field 3, 1.
  EXPECT_EQ(Bytes("\x10\x80\xD1\xCA\x08\x18\x01", 7), item);
}

TEST_F(OverlayRepliesTest, MarkerNamesFromTranslations) {
  struct Case {
    const char* name;
    const char* preferred;
    std::string item;
    const char* expected;
  } cases[] = {
      {"no preferred language: a default translation scores 12", "qaa",
       "translations { language: \"deu\" text: \"one\" } translations { language: \"fra\" text: \"two\" isDefault: 1 } "
       "translations { language: \"ita\" text: \"three\" }",
       "two"},
      {"name first: kept unless a translation scores above 0", "qaa",
       "name: \"own\" translations { language: \"deu\" text: \"one\" }", "own"},
      {"name first, better translation replaces it", "deu",
       "name: \"own\" translations { language: \"deu\" text: \"eins\" }", "eins"},
      {"best language wins", "deu",
       "translations { language: \"eng\" text: \"one\" } translations { language: \"deu\" text: \"eins\" }", "eins"},
      {"equal scores keep the earlier", "deu",
       "translations { language: \"deu\" text: \"eins\" } translations { language: \"deu\" text: \"uno\" }", "eins"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes fields = Encode("TilesResponse", "countrySection { items { item { " + c.item + " } } }");
    ASSERT_FALSE(fields.empty());
    Feeder<TOverlayTilesResponse> f;
    f.prepare = [&](TOverlayTilesResponse& r) { r.preferredLanguage = TLanguageCode(c.preferred); };
    const Outcome o = f.Whole(Framed(fields));
    EXPECT_NE(std::string::npos, o.log.find(std::string("'") + c.expected + "'")) << o.log;
  }
  // Translations before field 9: the chosen text, then field 9 appended.
  const Bytes translations = Encode("ItemTranslationsFirst", "translations { language: \"deu\" text: \"eins\" }");
  // The same bytes as field 15 of an item, then field 9.
  Bytes item = translations;
  item[0] = char(15 << 3 | 2);
  item += Bytes("\x4A\x03own", 5);
  Bytes section = "\x0A" + std::string(1, char(item.size())) + item;      // CountryItems.item
  Bytes country = "\x12" + std::string(1, char(section.size())) + section;  // CountrySection.items
  Bytes body = "\x03\x32" + std::string(1, char(country.size())) + country + "\x04";
  Feeder<TOverlayTilesResponse> f;
  f.prepare = [](TOverlayTilesResponse& r) { r.preferredLanguage = TLanguageCode("deu"); };
  EXPECT_NE(std::string::npos, f.Every(body).log.find("'einsown'"));
}

TEST_F(OverlayRepliesTest, ListEntries) {
  const Bytes first = Encode("ListEntry", std::string("id: 7 name: \"Fuel\" iconFormat: 3 iconData: \"PNG\" byte5: 1 "
                                                      "unbound6: \"skip\" flag7: 1 byte8: 2 byte9: 3 word10: 500 "
                                                      "text11: \"details\" optionalByte12: 4 number13: 5 number14: 20 "
                                                      "text16: \"http://{id}\" translations { language: \"deu\" "
                                                      "text: \"Tanken\" } translations { language: \"eng\" "
                                                      "text: \"Fuel stations\" } optionalByte18: 6 "
                                                      "optionalByte19: 7 initVersion: 9 words21: 17382 words21: 1 ") +
                                              kUnknowns);
  const Bytes second = Encode("ListEntry", "id: 8 flag7: 0");
  const Bytes third = Encode("ListEntry", "id: 9 flag7: 2 number14: 0 number15: 30");
  ASSERT_FALSE(first.empty());
  Feeder<DecoderOverlayInfo> f;
  f.prepare = [](DecoderOverlayInfo& r) { r.preferredLanguage = TLanguageCode("eng"); };
  const Outcome o = f.Every(Framed(first) + Framed(second) + Framed(third));
  // Field 14 alone with flag7 1 gives 8 by 8; flag7 0 gives 4 by 4; flag7 2
  // keeps what was decoded. Every entry starts from the begin values.
  EXPECT_EQ(
      "e7 'Fuel' 'Fuel stations' f3 3 8x8 flag1 b1,2,3 w500 'details' o4,6,7 n5 'http://{id}' iv9 [17382,1]\n"
      "e8 '' '' f255 0 4x4 flag0 b0,0,0 w0 '' o255,255,255 n0 '' iv0 []\n"
      "e9 '' '' f255 0 0x30 flag2 b0,0,0 w0 '' o255,255,255 n0 '' iv0 []\n",
      o.log);
  EXPECT_EQ(3, o.completions);
  EXPECT_FALSE(o.error);
  // 03 04 is one entry with every member at its begin value.
  EXPECT_EQ("e65535 '' '' f255 0 4x4 flag0 b0,0,0 w0 '' o255,255,255 n0 '' iv0 []\n", f.Whole("\x03\x04").log);
  // The first translation fills an empty name whatever it scores.
  const Bytes french = Encode("ListEntry", "translations { language: \"fra\" text: \"Essence\" }");
  EXPECT_NE(std::string::npos, f.Whole(Framed(french)).log.find("'Essence'"));
}

TEST_F(OverlayRepliesTest, CountryReply) {
  const Bytes fields = Encode(
      "MultiResponse",
      "tileId: 5 initVersion: 6 updateTime: 7 reserved4: 8 skipped { tileId: 1 countrySection { iso: \"XXX\" } } "
      "countries { iso: \"DEU\" skipped { item { id: 1 } } } countries { iso: \"AT\" } countries { iso: \"AUT\" x100: 1 } "
      "x101: 2");
  ASSERT_FALSE(fields.empty());
  Feeder<TMultipleOverlayTilesResponse> f;
  f.summary = [](TMultipleOverlayTilesResponse& r) {
    std::string s = std::to_string(r.tileId) + " " + std::to_string(r.initVersion) + " " + std::to_string(r.updateTime) +
                    " " + (r.decoded ? "decoded" : "open") + " [";
    for (uint32 i = 0; i < r.countryCodes.size(); ++i) s += (i ? "," : "") + std::to_string(r.countryCodes[i]);
    return s + "]";
  };
  // DEU is (13 x 36 + 14) x 36 + 30; a two-letter code is not collected.
  EXPECT_EQ("5 6 7 decoded [17382,14069]", f.Every(Framed(fields)).log);
  EXPECT_EQ("0 0 0 decoded []", f.Whole("\x03\x04").log);
  EXPECT_EQ(17382, OverlayReplies::PackIso3(0x554544));
  EXPECT_EQ(uint16(((36 * 36) + 36) * 36 + 36), OverlayReplies::PackIso3(0));
}

// Malformed bodies set the decoder's error; oversized texts and icons too.
TEST_F(OverlayRepliesTest, MalformedBodies) {
  Feeder<TOverlayTilesResponse> f;
  auto item = [](const Bytes& itemFields) {
    Bytes items = "\x0A" + std::string(1, char(itemFields.size())) + itemFields;
    Bytes country = "\x12" + std::string(1, char(items.size())) + items;
    return "\x03\x32" + std::string(1, char(country.size())) + country + "\x04";
  };
  struct Case {
    const char* name;
    Bytes body;
  } cases[] = {
      {"packed doubles of 12 bytes", item(Bytes("\x5A\x0C", 2) + std::string(12, '\0'))},
      // Unbound field 30: a bound field's wire type is not looked at.
      {"wire type 6", Bytes("\x03\xF6\x01\x04", 4)},
      {"wire type 7", Bytes("\x03\xF7\x01\x04", 4)},
      {"end of another group", Bytes("\x03\xF4\x01\x04", 4)},
      {"nested message longer than its parent", item(Bytes("\x4A\x09" "abc", 5))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome o = f.Every(c.body);
    EXPECT_TRUE(o.error);
    EXPECT_EQ(0, o.completions);
  }
  // A name of 64 KiB decodes; one byte more is refused.
  auto named = [&](size_t n) {
    Bytes name(n, 'n');
    Bytes field = "\x4A";
    for (size_t v = n; ; v >>= 7) {
      if (v < 0x80) {
        field += char(v);
        break;
      }
      field += char((v & 0x7F) | 0x80);
    }
    field += name;
    // Lengths of the enclosing messages as varints too.
    auto wrap = [](uint8 tag, const Bytes& inner) {
      Bytes out(1, char(tag));
      for (size_t v = inner.size(); ; v >>= 7) {
        if (v < 0x80) {
          out += char(v);
          break;
        }
        out += char((v & 0x7F) | 0x80);
      }
      return out + inner;
    };
    return "\x03" + wrap(0x32, wrap(0x12, wrap(0x0A, field))) + "\x04";
  };
  EXPECT_FALSE(f.Run(named(65536), {1000, 40000}).error);
  EXPECT_TRUE(f.Run(named(65537), {1000, 40000}).error);
}

}  // namespace
