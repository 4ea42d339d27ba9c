// The account login against the scripted loopback shop over HTTPS: request
// bodies read back by protoc, replies written by protoc (or as the literal
// bytes), the session taken only from a whole reply, busy and cancelled
// operations, the argument checks and an untrusted server.
#include <curl/curl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Engine/Extras/LoginService.h"
#include "Platform/Internet/HTTPConnectionPool.h"
#include "Platform/Internet/HttpEngines/HttpEngine.h"
#include "Platform/Periphery/ApiList.h"
#include "Platform/Startup/PlatformMembers.h"
#include "platform_fixture.h"
#include "shop_fixtures.h"
#include "shop_tls.h"
#include "support/capture_log.h"
#include "support/fake_clock.h"
#include "support/login_owner.h"
#include "support/online_server.h"
#include "support/recording_progress.h"
#include "support/shop_servers.h"

namespace {

using login::CLoginService;
using tq7Api::ILoginService;
using tq7ApiImpl::TStringImpl;
using wayline_test::OnlineServer;

typedef tq7ApiImpl::CListImpl<tq7Api::IString, TStringImpl> StringList;

using Owner = wayline_test::LoginOwner;

using Listener = wayline_test::RecordingProgress;

// Every test gets its own server, connection pool and service, while the certificate folder is
// shared by the whole suite. Transfers advance only while a test ticks, so the state right after a
// call returns can be checked before any reply is handled.
class LoginTest : public wayline_test::FakeClockTest<testing_platform::PlatformTest> {
 protected:
  static void SetUpTestSuite() {
    certDir = shop_test::StartTlsSuite(true);
    // An empty folder name means the TLS set-up failed; the tests read cert.pem and key.pem from
    // this folder.
    ASSERT_FALSE(certDir.empty());
  }
  static void TearDownTestSuite() { EXPECT_TRUE(shop_test::EndTlsSuite(certDir)); }
  void SetUp() override {
    TQ7InstallPlatformMembers();
    FakeClockTest::SetUp();
    // The server's own certificate is named as the authority, so HTTPS to the loopback address can
    // be verified. The setting belongs to the engine and not to this fixture, which is why
    // TearDown sets it back to null.
    HttpEngine::SetCertificateAuthorities((certDir + "/cert.pem").c_str());
    server.reset(new OnlineServer({"--cert", certDir + "/cert.pem", "--key", certDir + "/key.pem"}));
    ASSERT_NE(0, server->Port());
    pool.reset(new HTTPConnectionPool(5));
    pool->SetLimits(5, 3, 20);
    parameters.shop = server->Base("https");
    // The service is handed plain pointers to the owner, the parameters and the pool, so all three
    // must outlive it. TearDown therefore drops the service first, then the pool, then the server.
    service.reset(new CLoginService(&owner, &parameters, pool.get()));
  }
  void TearDown() override {
    service.reset();
    pool.reset();
    server.reset();
    HttpEngine::SetCertificateAuthorities(nullptr);
    FakeClockTest::TearDown();
  }
  bool TickUntil(const std::function<bool()>& done, int ms = 5000) { return TickUntilDone(done, ms); }
  // Counts all completions the listener has had since it was made, so a listener used for a second
  // operation needs n = 2.
  bool Completed(Listener& l, size_t n = 1) {
    return TickUntil([&] { return l.codes.size() >= n; });
  }
  void Reply(const std::string& path, const std::string& body, const std::string& more = "") {
    // A failed ASSERT leaves only this helper; the calling test records the failure and runs on.
    ASSERT_TRUE(server->Script(path, "[" + OnlineServer::Reply(200, body, more) + "]"));
  }
  // Signs in with the reply body; the completion code.
  int SignIn(const std::string& reply, const char* account = "a@b.c") {
    Reply("/shop_login", reply);
    Listener l;
    TStringImpl a(account);
    int started = service->AsyncLogin(&a, &l, ILoginService::EAccountEmail, nullptr);
    // A refused start returns its own code at once, as no completion is awaited for it. A start
    // that never completes gives 1, which no test here expects.
    if (started != 0) return started;
    return Completed(l) ? l.codes[0] : 1;
  }
  std::string LastBody() {
    std::vector<wayline_test::ServerRequest> r = server->Requests();
    return r.empty() ? std::string() : r.back().body;
  }

  static inline std::string certDir;
  std::unique_ptr<OnlineServer> server;
  std::unique_ptr<HTTPConnectionPool> pool;
  // The facts a product would give; the shop address is the test server's.
  wayline_test::ShopLoginParameters parameters{"WAYLINE-SRCH-ID1"};
  Owner owner;
  std::unique_ptr<CLoginService> service;
};

// The length is given because the third byte is zero and would end a plain C string. Between the
// frame bytes 03 and 04 come field 1 = 0, field 2 = 5 and field 3 = "S1", the session: 10 bytes in
// all.
const std::string kSignedInReply("\x03\x08\x00\x10\x05\x1A\x02S1\x04", 10);

TEST_F(LoginTest, SignsInOverHttpsWithTheRequestsFields) {
  Reply("/shop_login", kSignedInReply);
  Listener l;
  TStringImpl account("a@b.c");
  ASSERT_EQ(0, service->AsyncLogin(&account, &l, ILoginService::EAccountEmail, nullptr));
  // Starting the login is not enough: the session is set only once the reply has come in during
  // the ticks below.
  EXPECT_FALSE(service->IsLoggedIn());
  ASSERT_TRUE(Completed(l));
  EXPECT_EQ(0, l.codes[0]);
  EXPECT_EQ("MAIL_CONFIRMATION_NEEDED&NOT_CONFIRMED", l.texts[0]);
  ASSERT_EQ(1u, l.startValues.size());
  EXPECT_TRUE(l.startValues[0]);
  EXPECT_TRUE(service->IsLoggedIn());
  EXPECT_STREQ("S1", service->GetSessionString().GetString());
  TStringImpl status(l.texts[0].c_str());
  EXPECT_TRUE(service->IsNotConfirmed(status));
  EXPECT_TRUE(service->IsMailConfirmationNeeded(status));
  EXPECT_FALSE(service->IsAccountCreated(status));

  std::vector<wayline_test::ServerRequest> r = server->Requests();
  ASSERT_EQ(1u, r.size());
  EXPECT_EQ("POST", r[0].method);
  EXPECT_EQ("/shop_login", r[0].path);
  // The skip stands after the service and request-line checks, so those still run on a machine
  // without protoc.
  if (!shop_test::HaveProtoc()) GTEST_SKIP() << "protoc is not installed";
  const std::string raw = shop_test::DecodeRaw(r[0].body);
  const std::string fields =
      "1: \"a@b.c\"\n2: \"WAYLINE-SRCH-ID1\"\n3: \"host one\"\n5: 7\n6: \"Wayline\"\n7: \"eng-GBR-Latn\"\n"
      "8: \"4.5.b\"\n9: \"Android\"\n10";
  // Only the beginning is compared. The expected text stops after the number 10, so the value of
  // field 10 and whatever follows it are left open.
  EXPECT_EQ(fields, raw.substr(0, fields.size()));
  // The raw reading takes "email" for a nested message; the typed one reads
  // the account type as text.
  std::string typed = shop_test::DecodeRaw(r[0].body, "LoginRequest");
  // The letter e is 0x65, which reads as the tag of field 12 with a four-byte value, and "mail" is
  // exactly four bytes. The raw form thus shows a nested field where the text should be.
  EXPECT_NE(std::string::npos, typed.find("account_type: \"email\"")) << typed;
  EXPECT_EQ(std::string::npos, typed.find("user_name")) << typed;
}

// The login's log line shows addresses and social identifiers masked.
TEST_F(LoginTest, TheLogShowsTheAccountMasked) {
  // The destructor unhooks the log even when an ASSERT leaves the test early. The log is declared
  // outside the block, so it outlives the hook and can be counted afterwards.
  struct Hook {
    explicit Hook(wayline_test::CaptureLog* log) { tq7Platform::Get()->GetLogger()->SetHook(log); }
    ~Hook() { tq7Platform::Get()->GetLogger()->SetHook(nullptr); }
  };
  wayline_test::CaptureLog log;
  {
    Hook hook(&log);
    Reply("/shop_login", kSignedInReply);
    Listener l;
    TStringImpl account("anne@b.c");
    ASSERT_EQ(0, service->AsyncLogin(&account, &l, ILoginService::EAccountEmail, nullptr));
    ASSERT_TRUE(Completed(l));
  }
  EXPECT_EQ(1, log.Count("[AsyncLogin] - Account: a***@b.c"));
  EXPECT_EQ(0, log.Count("anne@b.c"));
  const struct {
    const char* text;
    const char* shown;
  } cases[] = {{"", "null"}, {"anne@b.c", "a***@b.c"}, {"x@y@z.org", "x***@z.org"}, {"@b.c", "(given)"},
               {"EAAB-token", "(given)"}};
  for (const auto& c : cases) {
    TStringImpl text(c.text);
    EXPECT_STREQ(c.shown, login::MaskedAccountText(&text).GetString()) << c.text;
  }
  EXPECT_STREQ("null", login::MaskedAccountText(nullptr).GetString());
}

TEST_F(LoginTest, AddressChecksAndAccountTypes) {
  // Type 1 has its address checked: a domain without a dot, a dot right after the @ or at the end,
  // a second @, and 255 characters (250 + 5) are all refused with -15. The same "a@b" passes as
  // type 2, which shows that the check depends on the type.
  struct Case {
    std::string account;
    int type;
    int expected;
  } cases[] = {
      {"a@b", 1, -15},   {"a@.bc", 1, -15}, {"a@bc.", 1, -15}, {std::string(250, 'a') + "@b.cd", 1, -15},
      {"a@@b.c", 1, -15}, {"a@b.c", 1, 0},   {"a@b", 2, 0},     {"a@b.c", 12, 0},
  };
  for (const Case& c : cases) {
    Reply("/shop_login", kSignedInReply);
    server->Clear();
    Listener l;
    TStringImpl a(c.account.c_str());
    ASSERT_EQ(c.expected, service->AsyncLogin(&a, &l, ILoginService::EAccountType(c.type), nullptr)) << c.account;
    if (c.expected != 0) continue;
    ASSERT_TRUE(Completed(l)) << c.account;
    if (!shop_test::HaveProtoc()) continue;
    std::string fields = shop_test::DecodeRaw(LastBody(), "LoginRequest");
    // Type 12 has no text of its own, yet the login is still sent, with the account_type field
    // left out.
    if (c.type == 12) {
      EXPECT_EQ(std::string::npos, fields.find("account_type")) << fields;
    } else {
      // The expected text comes from the service's own table, so this proves that the table's
      // entry is sent, not what it says; the literal "email" is checked in the first test.
      EXPECT_NE(std::string::npos,
                fields.find(std::string("account_type: \"") + CLoginService::AccountTypeText(c.type) + "\""))
          << fields;
    }
  }
  Listener l;
  EXPECT_EQ(-15, service->AsyncLogin(nullptr, nullptr, ILoginService::EAccountEmail, nullptr));
  // The service reads the parameters through its pointer at each call, so clearing the shop
  // address here takes effect on the next login.
  parameters.shop.clear();
  EXPECT_EQ(-24, service->AsyncLogin(nullptr, &l, ILoginService::EAccountNull, nullptr));
}

TEST_F(LoginTest, RepliesAndTransferFailures) {
  // The skip has to come before the table, whose records are encoded by protoc while it is being
  // built.
  if (!shop_test::HaveProtoc()) GTEST_SKIP() << "protoc is not installed";
  // The code and the session are judged apart. A reply without a result field gives -28 but its
  // session is still taken, while result 0 without a session completes with 0 and signs nobody in.
  // "S5" is not taken because its closing 04 is missing, and the HTML page fails with -21 as it
  // does not start with 03.
  struct Case {
    const char* what;
    std::string body;
    int code;
    const char* text;
    bool signedIn;
  } cases[] = {
      {"status above the table", shop_test::Record("result: 0 status: 12", "Login"), 0, "<none>", false},
      {"account created", shop_test::Record("result: 0 status: 8 session: \"S9\"", "Login"), 0, "ACCOUNT_CREATED",
       true},
      {"no result field", shop_test::Record("status: 1 session: \"S7\"", "Login"), -28, "NOT_CONFIRMED", true},
      {"empty body", "", -1, "<none>", false},
      {"reply without its end", shop_test::Encode("Login", "result: 0 session: \"S5\"").insert(0, "\x03"), -1,
       "<none>", false},
      {"an HTML page", "<html>not found</html>", -21, "<none>", false},
  };
  for (const Case& c : cases) {
    // Without this the session "S7" of the third case would still be there when the empty body
    // expects nobody signed in.
    service->Logout();
    EXPECT_EQ(c.code, SignIn(c.body)) << c.what;
    EXPECT_EQ(c.signedIn, service->IsLoggedIn()) << c.what;
  }
}

TEST_F(LoginTest, ASecondSessionReplacesTheFirstAndLogoutClearsIt) {
  ASSERT_EQ(0, SignIn(kSignedInReply));
  EXPECT_STREQ("S1", service->GetSessionString().GetString());
  ASSERT_EQ(0, SignIn(std::string("\x03\x08\x00\x1A\x02S2\x04", 8)));
  EXPECT_STREQ("S2", service->GetSessionString().GetString());
  // The session travels in the account requests.
  Reply("/shop_verify_email", std::string("\x03\x08\x00\x04", 4));
  Listener l;
  ASSERT_EQ(0, service->AsyncVerifyEmail(&l));
  ASSERT_TRUE(Completed(l));
  EXPECT_EQ(0, l.codes[0]);
  // The body holds nothing but the session, as field 1 with length 2, inside the same 03 and 04
  // frame. It is "S2", so the replaced session is no longer used.
  EXPECT_EQ(std::string("\x03\x0A\x02S2\x04", 6), LastBody());
  service->Logout();
  EXPECT_FALSE(service->IsLoggedIn());
  // This is the count for the whole test: two sign-ins, one verification and one logout add up to
  // a single refresh.
  EXPECT_EQ(1, owner.refreshes);
  TStringImpl a("new@b.c");
  EXPECT_EQ(-17, service->AsyncVerifyEmail(&l));
  EXPECT_EQ(-17, service->AsyncChangeAccount(a, &l, ILoginService::EAccountEmail, nullptr));
}

TEST_F(LoginTest, BusyCancelledAndUntrusted) {
  // The held reply keeps the first login running while the second login and the cancels are tried.
  ASSERT_TRUE(server->Script("/shop_login", "[" + OnlineServer::Reply(200, kSignedInReply, "\"hold\": true") + "]"));
  Listener l, other;
  TStringImpl a("a@b.c");
  ASSERT_EQ(0, service->AsyncLogin(&a, &l, ILoginService::EAccountEmail, nullptr));
  EXPECT_EQ(-10, service->AsyncLogin(&a, &other, ILoginService::EAccountEmail, nullptr));
  // Waiting until the server holds the request makes sure that the cancel meets a transfer under
  // way.
  ASSERT_EQ(1, server->WaitHeld(1));
  // Cancel finds the operation by its listener, and this one belongs to the refused login, so
  // there is nothing to cancel.
  EXPECT_EQ(-11, service->Cancel(&other));
  EXPECT_EQ(0, service->Cancel(&l));
  server->Release(true);
  // A cancelled login still completes, with -3, so its listener must stay alive until then. Once
  // that is done, the same listener gets -11 as well.
  ASSERT_TRUE(Completed(l));
  EXPECT_EQ(-3, l.codes[0]);
  EXPECT_FALSE(service->IsLoggedIn());
  EXPECT_EQ(-11, service->Cancel(&l));

  // A server whose certificate another authority signed.
  HttpEngine::SetCertificateAuthorities((certDir + "/other/cert.pem").c_str());
  // This reply would sign the user in if it were accepted, so staying logged out shows that it was
  // not used.
  Reply("/shop_login", kSignedInReply);
  Listener t;
  ASSERT_EQ(0, service->AsyncLogin(&a, &t, ILoginService::EAccountEmail, nullptr));
  ASSERT_TRUE(Completed(t));
  EXPECT_NE(0, t.codes[0]);
  EXPECT_FALSE(service->IsLoggedIn());
}

TEST_F(LoginTest, SendEmailLimitsAndBody) {
  Reply("/shop_send_email", std::string("\x03\x08\x00\x04", 4));
  StringList to, cc;
  to.Add(TStringImpl("x@y.zz"));
  to.Add(TStringImpl("q@r.st"));
  cc.Add(TStringImpl("c@d.ef"));
  Listener l;
  TStringImpl body("hello");
  // 79 characters of subject are refused and 78 are accepted further down; a body of 8193 is
  // refused too.
  EXPECT_EQ(-15, service->AsyncSendEmail(TStringImpl(std::string(79, 's').c_str()), body, to, &l, &cc));
  EXPECT_EQ(-15, service->AsyncSendEmail(TStringImpl("s"), TStringImpl(std::string(8193, 'b').c_str()), to, &l,
                                         nullptr));
  StringList bad;
  bad.Add(TStringImpl("nobody"));
  EXPECT_EQ(-15, service->AsyncSendEmail(TStringImpl("s"), body, to, &l, &bad));
  ASSERT_EQ(0, service->AsyncSendEmail(TStringImpl(std::string(78, 's').c_str()), body, to, &l, &cc));
  ASSERT_TRUE(Completed(l));
  // The same listener went into the three refused calls, so a first code of 0 also shows that none
  // of them reported an error to it.
  EXPECT_EQ(0, l.codes[0]);
  if (!shop_test::HaveProtoc()) GTEST_SKIP() << "protoc is not installed";
  // Each recipient is a nested message of its own with the address as field 1: field 3 repeats for
  // the two in "to", and field 4 holds the "cc" entry.
  EXPECT_EQ("1: \"" + std::string(78, 's') +
                "\"\n2: \"hello\"\n3 {\n  1: \"x@y.zz\"\n}\n3 {\n  1: \"q@r.st\"\n}\n4 {\n  1: \"c@d.ef\"\n}\n",
            shop_test::DecodeRaw(LastBody()));
}

}  // namespace
