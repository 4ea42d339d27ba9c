// One online request end to end: the body is encoded into a memory stream,
// the pool carries it to the loopback server, and the reply (a structure
// message in LZMA chunks) is decoded block by block on the channel's thread.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "Platform/Internet/BinMemOutputStream.h"
#include "Platform/Internet/HTTPConnectionPool.h"
#include "Platform/Internet/StructureDecoder.h"
#include "Platform/Internet/StructureEncoder.h"
#include "http_fixture.h"

namespace {

using testing_http::Hex;
using testing_http::HttpTest;

struct Place {
  uint32 id = 0;
  LengthDelimitedString name;
};

void BindPlace(AbstractStructureDecoder* d, Place& p) {
  d->BindVarInt(1, &p.id);
  d->BindBytes(2, &p.name);
}

struct Reply {
  int32 status = 0;
  tq7std::vector<Place> places;
  void BindFields(AbstractStructureDecoder& d) {
    d.BindVarInt(1, &status);
    d.BindStructArray(2, &places, tq7std::function<void, AbstractStructureDecoder*, Place&>(&BindPlace));
  }
};

// A reply read by its decoder from every chunk byte of a transfer.
struct ReplyRead {
  explicit ReplyRead(testing_http::Recorder& transfer) : decoder(&reply) {
    transfer.chunkReader = [this](const void* data, uint32& size) {
      TDecodeInput in{static_cast<const uint8*>(data), static_cast<const uint8*>(data) + size};
      if (decoder.Decode(in)) complete = true;
      blocks++;
      return decoder.HasError() ? -21 : 0;
    };
  }
  Reply reply;
  StructureDecoder<Reply> decoder;
  bool complete = false;
  int blocks = 0;
};

std::string EncodeReply(int places) {
  StructureOutputStream out;
  StructureEncoder e(&out);
  e.Begin();
  e.AddVarIntField<int>(1)->Write(-7);
  {
    StructureEncoder place(&e, 2);
    BaseEncoder* id = place.AddVarIntField<unsigned int>(1);
    LengthDelimitedEncoder* name = place.AddLengthDelimitedField(2);
    for (int i = 0; i < places; ++i) {
      std::string n = "place " + std::to_string(i);
      id->Write(unsigned(i * 1000));
      EncodeBytes(*place.GetCursor(), name->GetKey(), n.data(), uint32(n.size()));
      place.Close();
    }
  }
  e.Close();
  return std::string(reinterpret_cast<const char*>(out.GetData()), out.GetDataLength());
}

typedef HttpTest OnlineRequestTest;

TEST_F(OnlineRequestTest, EncodedRequestAndChunkedReply) {
  HTTPConnectionPool pool(5);
  pool.SetLimits(5, 2, 20);
  pool.RegisterOwner(0x30001);

  // The request body (the server only echoes it back here).
  auto body = std::make_shared<tq7PBinMemOutputStream>();
  {
    StructureEncoder e(body.get());
    e.Begin();
    const char q[] = "coffee";
    EncodeBytes(*e.GetCursor(), e.AddLengthDelimitedField(3)->GetKey(), q, 6);
    e.Close();
  }
  testing_http::Recorder echo;
  ReplyRead echoed(echo);
  ASSERT_EQ(1, pool.Request(Url("/echo"), body, &echo, 0x30001, 1, false, nullptr, 0, 0, nullptr));
  ASSERT_TRUE(echo.Wait());
  EXPECT_EQ(std::string("\x03\x1A\x06" "coffee\x04", 10), echo.body.substr(echo.body.size() - 10));

  // The reply: 300 places, packed as three LZMA chunks of one frame.
  std::string message = EncodeReply(300);
  size_t third = message.size() / 3;
  std::string parts = message.substr(0, third) + "|" + message.substr(third, third) + "|" + message.substr(2 * third);
  ASSERT_EQ(std::string::npos, message.find('|'));
  testing_http::Recorder r;
  ReplyRead got(r);
  ASSERT_EQ(1, pool.Request(Url("/rodid?c=z:" + Hex(parts)), tq7PStreamPtr(), &r, 0x30001, 2, false, nullptr, 0, 0,
                            nullptr));
  ASSERT_TRUE(r.Wait());
  EXPECT_EQ(0, r.result);
  EXPECT_TRUE(got.complete);
  EXPECT_FALSE(got.decoder.HasError());
  EXPECT_EQ(-7, got.reply.status);
  ASSERT_EQ(300u, got.reply.places.size());
  EXPECT_EQ(299000u, got.reply.places[299].id);
  EXPECT_STREQ("place 299", got.reply.places[299].name.GetString());
}

TEST(StructureCrossCheck, EncoderOutputReadsBackWithProtoc) {
  if (system("command -v protoc >/dev/null 2>&1") != 0) GTEST_SKIP() << "protoc is not installed";
  std::string message = EncodeReply(2);
  // Without the 03 .. 04 frame the fields are plain protocol-buffer fields.
  std::string inner = message.substr(1, message.size() - 2);
  char path[] = "/tmp/structXXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(ssize_t(inner.size()), write(fd, inner.data(), inner.size()));
  close(fd);
  std::string cmd = std::string("protoc --decode_raw < ") + path;
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(nullptr, p);
  std::string text;
  char buf[256];
  while (fgets(buf, sizeof buf, p)) text += buf;
  EXPECT_EQ(0, pclose(p));
  unlink(path);
  EXPECT_EQ("1: 13\n2 {\n  1: 0\n  2: \"place 0\"\n}\n2 {\n  1: 1000\n  2: \"place 1\"\n}\n", text);
}

}  // namespace
