// The key/value reply cutter: calls in text order, stops, the text cut in
// place, pointers into the caller's text.
#include <cstring>
#include <string>
#include <vector>

#include "../Platform/platform_fixture.h"
#include "Engine/UI/ParseM1.h"
#include "support/parse_m1_recorder.h"

namespace {

using Recorder = wayline_test::ParseM1Recorder;

// Feeds short texts to ParseM1 and compares the calls a recorder receives, written as key=value
// for a pair and | for a record end. The texts sit in writable buffers, because the parse puts
// zero bytes over the delimiters and passes pointers into the text. It returns 0 for a malformed
// or null text or when the observer stops it.
class ParseM1Test : public testing_platform::PlatformTest {};

TEST_F(ParseM1Test, PairsAndRecordEndsInTextOrder) {
  struct Case {
    const char* text;
    int result;
    // Calls made before a failure stand: a second tab after a=1 gives 0, yet a=1 was delivered. A
    // lone key at the end is dropped without failing.
    std::vector<std::string> calls;
  } cases[] = {
      {"k1\tx1\nk2\tx2\n\nk3\tx3", 1, {"k1=x1", "k2=x2", "|", "k3=x3"}},
      {"", 1, {}},
      {"\n", 1, {}},
      {"k\tv\n", 1, {"k=v"}},
      {"k\t\n", 1, {"k="}},
      {"k\t", 1, {}},
      {"a\tb\nk", 1, {"a=b"}},
      {"k\nx\ty", 0, {}},
      {"a\t1\t2", 0, {"a=1"}},
      {"\tv", 1, {"=v"}},
      {"k\tv\n\tw", 0, {"k=v", "|"}},
      {"a\tb\n\n\nc\td\n\n", 1, {"a=b", "|", "|", "c=d", "|"}},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    Recorder r;
    EXPECT_EQ(c.result, ParseM1(&text[0], '\n', '\t', r)) << c.text;
    EXPECT_EQ(c.calls, r.calls) << c.text;
  }
}

TEST_F(ParseM1Test, AnObserverAnswerOfZeroEndsTheParse) {
  // The first three calls are a=1, | and b=2, so both pairs and record ends are tried as stopping
  // points.
  for (int stop = 1; stop <= 3; ++stop) {
    std::string text = "a\t1\n\nb\t2\nc\t3";
    Recorder r;
    r.stopAt = stop;
    EXPECT_EQ(0, ParseM1(&text[0], '\n', '\t', r));
    EXPECT_EQ(size_t(stop), r.calls.size());
  }
}

TEST_F(ParseM1Test, DelimitersBecomeZeroBytesAndTokensStayInTheText) {
  // A body without a final line feed, followed by bytes that are not part
  // of the text (the terminator stops the parse there).
  char body[] = "name\tWayline Cafe\nrank\t3\0\tjunk";
  const std::string before(body, sizeof body);
  Recorder r;
  EXPECT_EQ(1, ParseM1(body, '\n', '\t', r));
  EXPECT_EQ((std::vector<std::string>{"name=Wayline Cafe", "rank=3"}), r.calls);
  std::string want = before;
  // The tab at 4, the line feed at 17 and the tab at 22 change; the tab at 25, behind the
  // terminator, must survive.
  for (size_t i : {4u, 17u, 22u}) want[i] = 0;
  EXPECT_EQ(want, std::string(body, sizeof body));
  ASSERT_EQ(2u, r.keys.size());
  EXPECT_EQ(body, r.keys[0]);
  EXPECT_EQ(body + 18, r.keys[1]);
}

TEST_F(ParseM1Test, OtherDelimitersWork) {
  std::string text = "a=1;b=2;;c=3";
  Recorder r;
  EXPECT_EQ(1, ParseM1(&text[0], ';', '=', r));
  EXPECT_EQ((std::vector<std::string>{"a=1", "b=2", "|", "c=3"}), r.calls);
}

TEST_F(ParseM1Test, ANullTextIsReported) {
  Recorder r;
  EXPECT_EQ(0, ParseM1(nullptr, '\n', '\t', r));
  EXPECT_EQ(1, log->Count("pszStr != NULL"));
  EXPECT_TRUE(r.calls.empty());
}

}  // namespace
