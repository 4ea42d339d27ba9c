/*
 * Tests how a reply body made of frames is split into chunks for an observer. Most tests skip the
 * network: Header() announces the encoding, Feed() hands over the body in blocks of a chosen size,
 * and the Recorder notes events, offered bytes and finished chunks. The header must come first,
 * because it decides whether the body is parsed as frames or kept as it is. The last tests fetch
 * the same kind of body from the test server through a real engine.
 */
#include <gtest/gtest.h>

#include <string>

#include "Platform/Internet/HttpEngines/HttpEngine.h"
#include "http_fixture.h"

namespace {

using testing_http::Hex;
using testing_http::HttpTest;
using testing_http::Recorder;

typedef std::vector<std::string> Events;

// Builds the magic word, the payload length, one compression byte and the payload. The length is
// stored in groups of seven bits, lowest first, with the top bit set while more follow: 300
// becomes AC 02. The do loop writes one byte even for length 0, which an empty frame needs.
std::string Frame(const std::string& payload, int compression = 0) {
  std::string f = "RODID";
  size_t n = payload.size();
  do {
    unsigned char b = n & 0x7F;
    n >>= 7;
    f += char(n ? (b | 0x80) : b);
  } while (n);
  f += char(compression);
  return f + payload;
}

class ChunkedTest : public HttpTest {
 protected:
  void Header(Recorder& r, const char* encoding = "Chunked") {
    std::string text = std::string("HTTP/1.1 200 OK\r\nX-TQ7-ENCODING: ") + encoding + "\r\n\r\n";
    HttpEngineHeader h(text.c_str());
    r.DispatchHeader(h);
  }
  // Feeds body in blocks of step bytes; the first non-zero result.
  int Feed(Recorder& r, const std::string& body, size_t step) {
    // The last block may be shorter than step. A non-zero result ends the feeding, as an engine
    // would stop the transfer.
    for (size_t i = 0; i < body.size(); i += step) {
      int res = r.DispatchData(body.data() + i, uint32(std::min(step, body.size() - i)));
      if (res) return res;
    }
    return 0;
  }
};

TEST_F(ChunkedTest, PlainChunkFedByteByByte) {
  Recorder r;
  Header(r);
  EXPECT_TRUE(r.IsChunked());
  EXPECT_EQ(0, Feed(r, Frame("abc"), 1));
  EXPECT_EQ((Events{"header", "start:3", "end:"}), r.events);
  EXPECT_EQ((std::vector<std::string>{"abc"}), r.chunks);
  EXPECT_EQ(3u, r.offered.size());  // straight from each block
  EXPECT_TRUE(r.body.empty());
}

TEST_F(ChunkedTest, TwoChunksInOneBlockAndAnEmptyOne) {
  Recorder r;
  Header(r);
  EXPECT_EQ(0, Feed(r, Frame("abc") + Frame("") + Frame("de"), 1000));
  // A frame of length 0 still gets its own start and end, so the observer sees three chunks.
  EXPECT_EQ((Events{"header", "start:3", "end:", "start:0", "end:", "start:2", "end:"}), r.events);
  EXPECT_EQ((std::vector<std::string>{"abc", "", "de"}), r.chunks);
}

TEST_F(ChunkedTest, BadMagicEndsWithBadData) {
  Recorder r;
  Header(r);
  EXPECT_EQ(-21, Feed(r, "RODIX\x01\x00z", 1000));
  Recorder r2;
  Header(r2);
  EXPECT_EQ(0, Feed(r2, "ROD", 1000));  // kept until the magic is whole
  EXPECT_EQ(-21, Feed(r2, "Xx", 1000));
}

TEST_F(ChunkedTest, UnconsumedBytesAreOfferedAgain) {
  Recorder r;
  r.consumeLimit = 2;
  Header(r);
  // Seven bytes come before the payload: five of magic, one of length and one of compression. The
  // first ten bytes thus end after "abc".
  std::string f = Frame("abcde");
  EXPECT_EQ(0, Feed(r, f.substr(0, 10), 1000));  // header and "abc"
  EXPECT_EQ(0, Feed(r, f.substr(10), 1000));     // "de"
  // The observer takes two bytes at a time: "ab" is consumed, and the left over "c" is offered
  // again in front of "de". After "cd" the "e" remains and goes to the end event.
  EXPECT_EQ((std::vector<std::string>{"abc", "cde"}), r.offered);
  EXPECT_EQ((Events{"header", "start:5", "end:e"}), r.events);
  EXPECT_EQ("abcd", r.chunks[0]);
}

TEST_F(ChunkedTest, OnlyTheExactWordMeansChunked) {
  for (const char* enc : {"chunked", "CHUNKED", "xChunked", "Chunked;q"}) {
    Recorder r;
    Header(r, enc);
    EXPECT_FALSE(r.IsChunked()) << enc;
    EXPECT_EQ(0, Feed(r, Frame("abc"), 1000));
    EXPECT_EQ(Frame("abc"), r.body);
  }
}

TEST_F(ChunkedTest, CompletionResetsForTheNextTransfer) {
  Recorder r;
  Header(r);
  EXPECT_EQ(0, Feed(r, Frame("abc").substr(0, 4), 1000));  // cut inside a frame
  // The four bytes "RODI" are still waiting here. Completion must drop them, or the next transfer
  // would start in the middle of a magic word.
  r.DispatchCompleted(-3);
  EXPECT_FALSE(r.IsChunked());
  r.Clear();
  Header(r);
  EXPECT_EQ(0, Feed(r, Frame("xy"), 1));
  EXPECT_EQ((std::vector<std::string>{"xy"}), r.chunks);
}

TEST_F(ChunkedTest, LzmaChunksFromTheServer) {
  // The server packs "hello world" and "second" as two LZMA chunks in one
  // compressed frame, then a plain frame.
  std::string query = "/rodid?c=z:" + Hex("hello world|second") + "&c=p:" + Hex("tail");
  HttpEngine engine;
  Recorder r;
  ASSERT_EQ(0, engine.Get(Url(query), &r, 0));
  ASSERT_TRUE(r.Wait());
  EXPECT_EQ(0, r.result);
  EXPECT_EQ("Chunked", r.encoding);
  // The compressed frame gives one start and end for each LZMA chunk inside it, with the unpacked
  // length: 11 for "hello world" and 6 for "second".
  EXPECT_EQ((Events{"header", "start:11", "end:", "start:6", "end:", "start:4", "end:", "complete"}), r.events);
  EXPECT_EQ((std::vector<std::string>{"hello world", "second", "tail"}), r.chunks);

  // The same body as plain bytes, replayed one byte per block.
  Recorder raw;
  // With enc=none the reply is not taken as chunked, so the recorder keeps the frames as they were
  // sent.
  ASSERT_EQ(0, engine.Get(Url(query + "&enc=none"), &raw, 0));
  ASSERT_TRUE(raw.Wait());
  Recorder slow;
  Header(slow);
  EXPECT_EQ(0, Feed(slow, raw.body, 1));
  EXPECT_EQ((std::vector<std::string>{"hello world", "second", "tail"}), slow.chunks);
}

TEST_F(ChunkedTest, NonChunkedBodyOfAChunkedReplyFailsTheTransfer) {
  HttpEngine engine;
  Recorder r;
  ASSERT_EQ(0, engine.Get(Url("/rodid?raw=" + Hex("plain body")), &r, 0));
  ASSERT_TRUE(r.Wait());
  // The header promises frames but the body has no magic, and the parser's -21 becomes the result
  // of the transfer.
  EXPECT_EQ(-21, r.result);
}

}  // namespace
