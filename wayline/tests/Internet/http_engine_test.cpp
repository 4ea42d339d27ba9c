/*
 * Runs the HTTP engine against a local test server and checks its parsing helpers without any
 * network. A request returns at once with 0 or a refusal code, while header, data and completion
 * reach the Recorder later from a worker, so each test calls Wait() before it reads the results.
 * The final result is 0 or a negative code, which comes from the curl error, from Cancel() or from
 * the observer itself. Proxy settings, the certificate authorities and the traffic counter are
 * shared by all engines, so tests set them before the request they are meant for.
 */
#include <curl/curl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Internet/BinMemOutputStream.h"
#include "Platform/Internet/HttpEngines/HttpEngine.h"
#include "Platform/Internet/StructureEncoder.h"
#include "Platform/Streams/FileStream.h"
#include "Platform/Streams/MemStream.h"
#include "http_fixture.h"

namespace {

using testing_http::Hex;
using testing_http::HttpTest;
using testing_http::Pattern;
using testing_http::Recorder;

// Gives the shared fixture a second name, under which the tests are listed and filtered.
typedef HttpTest HttpEngineTest;

TEST(HttpEngineMapping, CurlCodes) {
  // Several curl codes fall together: 7 (no connection) and 35 (TLS handshake) both give -24,
  // while 23 and 26 (write and read errors) give -6. Code 28, a timeout, gives the -29 expected by
  // the timeout test below. The entries 60 and 1 end at -1.
  struct Case {
    int curl;
    int result;
  } cases[] = {{0, 0},    {5, -31}, {6, -30}, {7, -24},  {23, -6}, {26, -6}, {27, -14}, {28, -29},
               {35, -24}, {36, -32}, {42, -3}, {55, -26}, {56, -27}, {81, -23}, {60, -1}, {1, -1}};
  for (const Case& c : cases) EXPECT_EQ(c.result, HttpEngine::MapCurlCode(c.curl)) << c.curl;
}

TEST(HttpEngineHeaderParse, Table) {
  HttpEngineHeader h;
  // Names are found whatever their case, and blanks around values and after the status text are
  // cut.
  EXPECT_EQ(1, h.Parse("HTTP/1.1 200 OK \r\ncontent-length: 12\r\nX-Other:  v \r\n\r\n", 0, 1));
  EXPECT_EQ(200, h.GetStatus());
  EXPECT_STREQ("OK", h.GetStatusText().GetString());
  EXPECT_STREQ("12", h.GetValue("CONTENT-LENGTH").GetString());
  EXPECT_STREQ("12", h.GetValue("Content-Length").GetString());
  EXPECT_STREQ("v", h.GetValue("x-other").GetString());
  EXPECT_EQ(12, h.GetContentSize());
  // Without a header of its own the uncompressed size falls back to the content length.
  EXPECT_EQ(12, h.GetUncompressedSize());
  // The ten known names hold their places even when the text lacks them, so unknown names begin at
  // index 10.
  EXPECT_EQ(11u, h.GetCount());  // ten known names and one more

  EXPECT_EQ(1, h.Parse("HTTP/1.1 206 Partial Content\r\nX-TQ7-FINAL-SIZE: 100\r\nX-TQ7-OFFSET: 30\r\n"
                       "X-TQ7-UNCOMPRESSED-SIZE: 500\r\nContent-Length: 5\r\n\r\n",
                       0, 1));
  // The final size less the offset, 100 - 30 = 70, is what remains to be received, and it wins
  // over the Content-Length of 5.
  EXPECT_EQ(70, h.GetContentSize());
  EXPECT_EQ(30, h.GetOffset());
  EXPECT_EQ(500, h.GetUncompressedSize());
  EXPECT_STREQ("Partial Content", h.GetStatusText().GetString());

  // Mode 1 keeps to the known names.
  EXPECT_EQ(1, h.Parse("HTTP/1.0 404 Not Found\r\nX-Unknown: 1\r\nX-TQ7-SESSION: s1\r\n\r\n", 1, 1));
  EXPECT_STREQ("", h.GetValue("X-UNKNOWN").GetString());
  EXPECT_STREQ("s1", h.GetSession().GetString());
  // The unknown name was skipped, so index 10 is past the end and answers an empty text.
  EXPECT_EQ(10u, h.GetCount());
  EXPECT_STREQ("", h.GetName(10).GetString());

  // Without the blank line that closes the header, the text counts as incomplete.
  EXPECT_EQ(0, h.Parse("HTTP/1.1 200 OK\r\nContent-Length: 1\r\n", 0, 1));  // incomplete
  EXPECT_EQ(0, h.Parse("FTP 200 OK\r\n\r\n", 0, 1));
  // The protocol word may be in lower case, and the status text may be absent.
  EXPECT_EQ(1, h.Parse("http/1.1 200\r\n\r\n", 0, 1));
  EXPECT_EQ(200, h.GetStatus());
}

// A header parsed again with reset holds what a new header parsing the same
// text holds, whatever the texts before it held (the engine reuses one).
TEST(HttpEngineHeaderParse, ReparsedEqualsNew) {
  struct Case {
    const char* text;
    int mode;
  } cases[] = {
      {"HTTP/1.1 200 OK\r\nServer: s\r\nX-TQ7-SESSION: a\r\nDate: d\r\nContent-Length: 3\r\n\r\n", 0},
      {"HTTP/1.1 503 Busy\r\nX-TQ7-ENCODING: Chunked\r\nX-A: 1\r\n\r\n", 0},
      {"HTTP/1.1 204 No Content\r\n\r\n", 0},
      {"HTTP/1.1 200 OK\r\nServer: s\r\nX-TQ7-OFFSET: 7\r\n\r\n", 1},
      {"HTTP/1.1 302 Found\r\nLocation: /x\r\nX-TQ7-FILENAME: f\r\nZ: z\r\nA: a\r\n\r\n", 0},
  };
  HttpEngineHeader reused;
  // The second round lets the first text follow the last one, so leftovers of each text can show
  // up in a successor.
  for (int round = 0; round < 2; ++round) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.text);
      HttpEngineHeader fresh;
      ASSERT_EQ(1, fresh.Parse(c.text, c.mode, 1));
      ASSERT_EQ(1, reused.Parse(c.text, c.mode, 1));
      EXPECT_EQ(fresh.GetStatus(), reused.GetStatus());
      EXPECT_STREQ(fresh.GetStatusText().GetString(), reused.GetStatusText().GetString());
      ASSERT_EQ(fresh.GetCount(), reused.GetCount());
      // Comparing by index also checks the order of the names, not only their values.
      for (uint32 i = 0; i < fresh.GetCount(); ++i) {
        EXPECT_STREQ(fresh.GetName(i).GetString(), reused.GetName(i).GetString());
        EXPECT_STREQ(fresh.GetValueAt(i).GetString(), reused.GetValueAt(i).GetString());
      }
    }
  }
}

TEST(HttpEngineUrls, LoggedWithoutSecrets) {
  struct Case {
    const char* url;
    const char* logged;
  } cases[] = {
      {"http://host/a/b?imei=123&session=9", "http://host/a/b"},
      {"https://user:pw@host:8443/login#x", "https://host:8443/login"},
      {"http://host?q", "http://host"},
      {"host/path", "host/path"},
  };
  // Query, fragment and user data are cut, while host, port and path stay. A text without a scheme
  // passes through unchanged.
  for (const Case& c : cases) EXPECT_STREQ(c.logged, HttpEngine::LoggableUrl(c.url).GetString());
}

TEST_F(HttpEngineTest, GetDeliversHeaderBodyAndCompletionInOrder) {
  HttpEngine engine;
  Recorder r;
  ASSERT_EQ(0, engine.Get(Url("/bytes?n=5000&step=1000"), &r, 0));
  ASSERT_TRUE(r.Wait());
  EXPECT_EQ(0, r.result);
  EXPECT_EQ(200, r.status);
  EXPECT_EQ(5000, r.contentSize);
  EXPECT_EQ(Pattern(0, 5000), r.body);
  // The body is sent in five steps, but "data" is noted once: the events show the order, not the
  // number of blocks.
  EXPECT_EQ((std::vector<std::string>{"header", "data", "complete"}), r.events);
  // Once Wait() returns the engine is free again, which the next request on it needs in order not
  // to be refused.
  EXPECT_FALSE(engine.IsBusy());
  // The same engine serves the next request (kept connection).
  r.Clear();
  ASSERT_EQ(0, engine.Get(Url("/bytes?n=10"), &r, 0));
  ASSERT_TRUE(r.Wait());
  EXPECT_EQ(Pattern(0, 10), r.body);
}

TEST_F(HttpEngineTest, SecondRequestWhileBusyIsRefused) {
  HttpEngine engine;
  Recorder first, second;
  // Ten steps of 200 bytes, 20 ms apart, keep the engine busy for about 200 ms while the two other
  // requests are tried.
  ASSERT_EQ(0, engine.Get(Url("/bytes?n=2000&step=200&delay=20"), &first, 0));
  EXPECT_EQ(-10, engine.Get(Url("/bytes?n=10"), &second, 0));
  EXPECT_EQ(-10, engine.Post(Url("/echo"), "x=1", &second, 0));
  ASSERT_TRUE(first.Wait());
  EXPECT_EQ(0, first.result);
  EXPECT_EQ(Pattern(0, 2000), first.body);
  // A refusal is told by the return value alone; the observer of the refused request hears
  // nothing, not even a completion.
  EXPECT_TRUE(second.events.empty());
}

TEST_F(HttpEngineTest, SilenceAfterHeadersTimesOut) {
  HttpEngine engine;
  engine.SetConnectTimeout(1);
  engine.SetOperationTimeout(1);
  Recorder r;
  // The server's silence of 8 is much longer than the operation timeout of 1, so the timeout has
  // to end the request.
  ASSERT_EQ(0, engine.Get(Url("/stall?s=8"), &r, 0));
  ASSERT_TRUE(r.Wait(8000));
  EXPECT_EQ(-29, r.result);
  EXPECT_EQ(1, log->Count("] Operation timeout"));
  // What came before the silence was still delivered.
  EXPECT_EQ("0123456789", r.body);
}

TEST_F(HttpEngineTest, CancelWithWaitDuringDownload) {
  HttpEngine engine;
  Recorder r;
  ASSERT_EQ(0, engine.Get(Url("/bytes?n=200000&step=1000&delay=10"), &r, 0));
  // Waiting for the first data makes sure that the cancel hits a running body. The whole reply
  // would take 200 steps of 10 ms, about two seconds.
  ASSERT_TRUE(r.WaitData());
  EXPECT_EQ(0, engine.Cancel(1, -3));
  // With 1 as its first argument Cancel() returns only after the transfer has ended, so the engine
  // must be free right here.
  EXPECT_FALSE(engine.IsBusy());
  ASSERT_TRUE(r.Wait());
  EXPECT_EQ(-3, r.result);
  EXPECT_LT(r.body.size(), 200000u);
}

TEST_F(HttpEngineTest, CancelBeforeTheWorkerStartsIsKept) {
  HttpEngine engine;
  // A slow reply (its bytes 200 ms apart), so that the request cannot end
  // before the cancel however late this thread runs again.
  for (int i = 0; i < 10; ++i) {
    Recorder r;
    ASSERT_EQ(0, engine.Get(Url("/bytes?n=10&step=1&delay=200"), &r, 0));
    // With 0 the call does not wait. It may come before the worker has begun, and the cancel must
    // then be remembered and not lost; ten rounds give the two threads different timings.
    engine.Cancel(0, -3);
    ASSERT_TRUE(r.Wait());
    EXPECT_EQ(-3, r.result) << i;
  }
}

TEST_F(HttpEngineTest, StatusRepliesReachTheObserver) {
  struct Case {
    const char* path;
    int status;
    bool body;
  } cases[] = {{"/status?code=204", 204, false}, {"/status?code=302", 302, true}, {"/status?code=503", 503, true}};
  HttpEngine engine;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    Recorder r;
    ASSERT_EQ(0, engine.Get(Url(c.path), &r, 0));
    ASSERT_TRUE(r.Wait());
    // A status such as 503 is a complete reply and no failed transfer, so the caller has to look
    // at the status as well as the result.
    EXPECT_EQ(0, r.result);
    EXPECT_EQ(c.status, r.status);
    ASSERT_FALSE(r.events.empty());
    EXPECT_EQ("header", r.events.front());
    EXPECT_EQ("complete", r.events.back());
    EXPECT_EQ(c.body, !r.body.empty());  // a redirect is not followed
  }
}

TEST_F(HttpEngineTest, ResumeOffsetAsksForTheRange) {
  HttpEngine engine;
  Recorder r;
  // The last argument is the number of bytes already there. The server answers with 206 and the
  // pattern from byte 1000 on.
  ASSERT_EQ(0, engine.Get(Url("/range"), &r, 1000));
  ASSERT_TRUE(r.Wait());
  EXPECT_EQ(206, r.status);
  EXPECT_EQ(Pattern(1000, 5000), r.body);
  r.Clear();
  ASSERT_EQ(0, engine.Get(Url("/echo"), &r, 1000));
  ASSERT_TRUE(r.Wait());
  // The range is left open at its end, so everything from the offset on is requested.
  EXPECT_NE(std::string::npos, r.body.find("Range: bytes=1000-\n"));
}

TEST_F(HttpEngineTest, PostOfAnEncodedStream) {
  auto body = std::make_shared<tq7PBinMemOutputStream>();
  {
    // The encoder writes into body through a plain pointer; the block ends its life before the
    // stream is handed to the engine.
    StructureEncoder e(body.get());
    e.Begin();
    // 300 needs two bytes: the low seven bits 2C with the top bit set give AC, and the rest gives
    // 02.
    e.AddVarIntField<unsigned int>(1)->Write(300u);
    e.Close();
  }
  // Begin writes 03, the field its key 08 and the value AC 02, and Close writes 04.
  ASSERT_EQ(5u, body->GetSize());
  HttpEngine engine;
  Recorder r;
  r.requestHeaders = {"X-Test: one", "X-Other: two"};
  ASSERT_EQ(0, engine.Request(Url("/echo"), body, &r, 0));
  ASSERT_TRUE(r.Wait());
  EXPECT_EQ(0, r.result);
  EXPECT_EQ(0u, r.body.find("POST /echo\n"));
  EXPECT_NE(std::string::npos, r.body.find("Content-Type: application/x-www-form-urlencoded\n"));
  EXPECT_NE(std::string::npos, r.body.find("X-Test: one\nX-Other: two\n"));
  // The echo lists the request headers. Curl can add Expect to a POST on its own, so its absence
  // has to be checked.
  EXPECT_EQ(std::string::npos, r.body.find("Expect"));
  EXPECT_EQ(std::string::npos, r.body.find("User-Agent"));
  // The leading line feed belongs to the echoed header part and shows that the five body bytes
  // start directly after it.
  std::string expected("\n\x03\x08\xAC\x02\x04", 6);
  EXPECT_EQ(expected, r.body.substr(r.body.size() - 6));

  // A text body, and an empty stream (a GET).
  r.Clear();
  ASSERT_EQ(0, engine.Post(Url("/echo"), "a=1&b=2", &r, 0));
  ASSERT_TRUE(r.Wait());
  EXPECT_EQ("a=1&b=2", r.body.substr(r.body.size() - 7));
  r.Clear();
  ASSERT_EQ(0, engine.Request(Url("/echo"), std::make_shared<tq7PBinMem>(), &r, 0));
  ASSERT_TRUE(r.Wait());
  EXPECT_EQ(0u, r.body.find("GET /echo\n"));
}

TEST_F(HttpEngineTest, ObserverAbortsWithItsCode) {
  HttpEngine engine;
  Recorder r;
  r.dataResult = -21;
  ASSERT_EQ(0, engine.Get(Url("/bytes?n=5000"), &r, 0));
  ASSERT_TRUE(r.Wait());
  // The observer's own code comes back unchanged, not the -6 that a curl write error is mapped to.
  EXPECT_EQ(-21, r.result);
}

TEST_F(HttpEngineTest, RefusedConnection) {
  HttpEngine engine;
  Recorder r;
  std::string url = "http://127.0.0.1:" + std::to_string(testing_http::ClosedPort()) + "/x";
  // The request itself is accepted; the refused connection shows only later, in the completion.
  ASSERT_EQ(0, engine.Get(url.c_str(), &r, 0));
  ASSERT_TRUE(r.Wait());
  EXPECT_EQ(-24, r.result);
  EXPECT_EQ(1, log->CountLevel(TQ7_LOG_ERROR, "Curl error: "));
  // No header ever arrived, so completion is the one event, and observers must be able to finish
  // without a header.
  EXPECT_EQ((std::vector<std::string>{"complete"}), r.events);
}

TEST_F(HttpEngineTest, LogLinesCarryNoQuery) {
  HttpEngine engine;
  Recorder r;
  ASSERT_EQ(0, engine.Get(Url("/echo?imei=355000111&session=secret"), &r, 0));
  ASSERT_TRUE(r.Wait());
  // The address is logged up to the path. The two counts of 0 below cover all log lines of the
  // request, not only this one.
  EXPECT_EQ(1, log->CountLevel(TQ7_LOG_WARNING, "] Url:" + server->Url("/echo")));
  EXPECT_EQ(1, log->CountLevel(TQ7_LOG_WARNING, "cUrl stats: Time="));
  EXPECT_EQ(0, log->Count("secret"));
  EXPECT_EQ(0, log->Count("355000111"));
}

TEST_F(HttpEngineTest, HttpProxyFromThePlatformSettings) {
  tq7PRegistries::SetProxy("127.0.0.1", server->Port(), 0);
  HttpEngine engine;
  Recorder r;
  // Names under .invalid never resolve, so a reply proves that the request went to the test server
  // as its proxy.
  ASSERT_EQ(0, engine.Get("http://proxied.invalid/echo", &r, 0));
  ASSERT_TRUE(r.Wait());
  // The proxy setting is global and would otherwise also steer the engines of later tests.
  tq7PRegistries::SetProxy(nullptr, 0, 0);
  EXPECT_EQ(0, r.result);
  // An HTTP proxy receives the full address in the request line, not just the path.
  EXPECT_EQ(0u, r.body.find("GET http://proxied.invalid/echo\n"));
}

TEST_F(HttpEngineTest, SocksProxyResolvesTheHostName) {
  std::string script = TEST_SERVER_SCRIPT;
  // The proxy script lies in the same folder as the server script, so only the file name is
  // exchanged.
  script = script.substr(0, script.rfind('/')) + "/socks5_test_proxy.py";
  TestServer socks({}, script.c_str());
  ASSERT_NE(0, socks.Port());
  tq7PRegistries::SetProxy("127.0.0.1", socks.Port(), 1);
  HttpEngine engine;
  Recorder r;
  // The name cannot be resolved on this side. The request works only if the name itself is passed
  // on to the SOCKS proxy.
  std::string url = "http://through-socks.invalid:" + std::to_string(server->Port()) + "/echo";
  ASSERT_EQ(0, engine.Get(url.c_str(), &r, 0));
  ASSERT_TRUE(r.Wait());
  tq7PRegistries::SetProxy(nullptr, 0, 0);
  EXPECT_EQ(0, r.result);
  // Unlike with the HTTP proxy, the request line holds only the path, as the proxy merely passes
  // the bytes on.
  EXPECT_EQ(0u, r.body.find("GET /echo\n"));
  EXPECT_NE(std::string::npos, r.body.find("Host: through-socks.invalid:"));
}

TEST_F(HttpEngineTest, FileBodyIsReadThroughTheStream) {
  char path[] = "/tmp/bodyXXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  std::string content = Pattern(0, 20000);
  ASSERT_EQ(ssize_t(content.size()), write(fd, content.data(), content.size()));
  close(fd);
  auto file = std::make_shared<tq7PBinFile>(tq7PWString(path).GetString(), 2);
  ASSERT_TRUE(file->IsOpen());
  file->Seek(500, 0);  // the body is always sent from its start
  HttpEngine engine;
  Recorder r;
  ASSERT_EQ(0, engine.Request(Url("/echo"), file, &r, 0));
  ASSERT_TRUE(r.Wait());
  // The file is removed only after completion, because the engine reads it while sending.
  unlink(path);
  EXPECT_EQ(0, r.result);
  EXPECT_EQ(0u, r.body.find("POST /echo\n"));
  // The echo puts the body last, so its final 20000 bytes must equal the file from the first byte
  // on.
  EXPECT_EQ(content, r.body.substr(r.body.size() - content.size()));
}

TEST_F(HttpEngineTest, NetworkChangeCancelsRunningTransfers) {
  HttpEngine engine;
  Recorder r;
  ASSERT_EQ(0, engine.Get(Url("/bytes?n=200000&step=1000&delay=10"), &r, 0));
  ASSERT_TRUE(r.WaitData());
  // The running engine is reached through the registry and not called directly; the code given
  // here becomes the result of its transfer.
  tq7PRegistries::NotifyNetworkClients(1, -34);
  ASSERT_TRUE(r.Wait());
  EXPECT_EQ(-34, r.result);
}

// The counter's listener hears the totals of the transfers' bytes in KiB:
// a transfer of 30 KiB moves the received total by exactly 30.
TEST_F(HttpEngineTest, TrafficIsCounted) {
  struct Totals : HttpEngineCounterListener {
    std::vector<std::pair<int32, int32>> heard;
    void OnCountersChanged(int32 sentKiB, int32 receivedKiB) override { heard.push_back({sentKiB, receivedKiB}); }
  } totals;
  tq7PTrafficCounter* counter = tq7PRegistries::GetTrafficCounter();
  ASSERT_NE(nullptr, counter);
  // The counter keeps a pointer to an object on this stack, so the listener has to be removed
  // before the test returns.
  counter->SetListener(&totals);
  HttpEngine engine;
  // half a second after the last report the counter reports what is due
  auto transferAndReport = [&](const char* path) {
    Recorder r;
    ASSERT_EQ(0, engine.Get(Url(path), &r, 0));
    // A failed ASSERT inside the lambda leaves only the lambda; the checks of the list size after
    // each call then stop the test.
    ASSERT_TRUE(r.Wait());
    // Report() stays silent until the interval has passed; 20 ms are added as a margin.
    std::this_thread::sleep_for(std::chrono::milliseconds(tq7PTrafficCounter::kReportIntervalUs / 1000 + 20));
    counter->Report();
  };
  transferAndReport("/bytes?n=3000");
  ASSERT_EQ(1u, totals.heard.size());
  // 3000 bytes are 2.9 KiB, so at least 2 whole ones must be reported. The exact total is left
  // open here and serves as the base for the next step.
  EXPECT_GE(totals.heard[0].second, 2);
  transferAndReport("/bytes?n=30720");
  ASSERT_EQ(2u, totals.heard.size());
  // 30720 / 1024 = 30, so the difference between the two totals is exact.
  EXPECT_EQ(totals.heard[0].second + 30, totals.heard[1].second);
  // nothing more transferred: nothing due, nothing reported
  std::this_thread::sleep_for(std::chrono::milliseconds(tq7PTrafficCounter::kReportIntervalUs / 1000 + 20));
  counter->Report();
  EXPECT_EQ(2u, totals.heard.size());
  counter->RemoveListener(&totals);
}

// Adds a second server that speaks TLS, with a certificate made for each test in a temporary
// folder. The plain server of the base fixture runs beside it.
class HttpsTest : public HttpTest {
 protected:
  void SetUp() override {
    HttpTest::SetUp();
    char dir[] = "/tmp/httpsXXXXXX";
    ASSERT_NE(nullptr, mkdtemp(dir));
    m_dir = dir;
    ASSERT_TRUE(test_server::MakeTestCertificate(m_dir));
    m_tls.reset(new TestServer({"--cert", m_dir + "/cert.pem", "--key", m_dir + "/key.pem"}));
    ASSERT_NE(0, m_tls->Port());
  }
  void TearDown() override {
    // The server uses the certificate and key from the folder, so it is stopped before the folder
    // is deleted.
    m_tls.reset();
    std::string cmd = "rm -rf " + m_dir;
    EXPECT_EQ(0, system(cmd.c_str()));
    HttpTest::TearDown();
  }
  std::string m_dir;
  std::unique_ptr<TestServer> m_tls;
};

TEST_F(HttpsTest, CertificatesAreVerified) {
  HttpEngine engine;
  Recorder r;
  tq7PAString url(m_tls->Url("/echo?token=abc", "https").c_str());
  ASSERT_EQ(0, engine.Get(url, &r, 0));
  ASSERT_TRUE(r.Wait());
  EXPECT_NE(0, r.result);  // not signed by a trusted authority
  EXPECT_TRUE(r.body.empty());

  // The test certificate itself is named as an authority, which is enough for it to be accepted.
  // The same engine is used again, so the setting must take effect with the next request.
  HttpEngine::SetCertificateAuthorities((m_dir + "/cert.pem").c_str());
  r.Clear();
  ASSERT_EQ(0, engine.Get(url, &r, 0));
  ASSERT_TRUE(r.Wait());
  EXPECT_EQ(0, r.result);
  EXPECT_EQ(0u, r.body.find("GET /echo?token=abc\n"));
  // The count covers both requests, the rejected one and the successful one.
  EXPECT_EQ(0, log->Count("] Url:"));  // HTTPS addresses are not logged
}

}  // namespace
