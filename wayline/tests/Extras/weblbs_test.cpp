// The shop's notifications and the push token registration against the
// scripted loopback shop over HTTPS, for an account signed in with the real
// login: the request fields, the records in order, refusals and cancels, the
// command links, and the registration's retries every 10 s of the timers'
// clock, a token replaced while it is sent, the abort and the owner shared
// with the notifications.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Engine/ApiImpl/Values/Coordinates.h"
#include "Engine/Extras/ContentManager.h"
#include "Engine/Extras/WebLBSServices.h"
#include "Platform/Internet/HTTPConnectionPool.h"
#include "Platform/Internet/HttpEngines/HttpEngine.h"
#include "Platform/Periphery/ApiString.h"
#include "Platform/Startup/PlatformMembers.h"
#include "Platform/System.h"
#include "Platform/TQ7Platform.h"
#include "platform_fixture.h"
#include "shop_fixtures.h"
#include "shop_tls.h"
#include "support/fake_clock.h"
#include "support/online_server.h"
#include "support/recording_progress.h"
#include "support/shop_servers.h"
#include "support/weblbs_observer.h"

namespace {

using tq7ApiImpl::TStringImpl;
using wayline_test::OnlineServer;
using wayline_test::kShopSignedInReply;

// The push registration carries the device's identifier.
std::string DeviceId() { return tq7PSystem::GetFixedIdentifier(); }

using Observer = wayline_test::WebLBSObserver;

using Listener = wayline_test::RecordingProgress;

// The buffer is passed on as a bare pointer without a length, so the text is taken up to its
// terminator. The result is a plain std::string that can be compared with a literal.
std::string Narrow(const tq7Api::IString& s) {
  return tq7PAString(tq7PWString(reinterpret_cast<const wchar*>(s.GetBuffer()))).GetString();
}

// Two records, which the tests read back as types 1 and 3, each with its URL; only the first
// carries a flag, 2. A changed URL must keep its 18 characters, as the byte 0x12 right before it
// is its length.
const std::string kTwoNotifications =
    std::string("\x03\x08\x01\x12\x12", 5) + "http://127.0.0.1/a" + std::string("\x18\x02\x04\x03\x08\x03\x12\x12", 8) +
    "http://127.0.0.1/b" + "\x04";
// The explicit length is needed: the third byte is zero, and without the 4 the string would end
// after two bytes.
const std::string kPushAccepted("\x03\x08\x00\x04", 4);
// Differs from the acceptance in one byte. It is sent with status 200, so the refusal can only be
// found by reading the body.
const std::string kPushRefused("\x03\x08\x01\x04", 4);

// Builds the two services under test over one host, one content manager and one connection pool. A
// test scripts the shop's replies, starts a call, ticks until a listener or observer holds a code,
// and then looks at the requests the shop received.
class WebLBSTest : public wayline_test::ShopServersTest {
 protected:
  WebLBSTest() : ShopServersTest("WAYLINE-SRCH-ID1", false) {}
  void SetUp() override {
    ShopServersTest::SetUp();
    // Without running servers nothing is built, and the resets in TearDown then work on empty
    // pointers.
    if (!Started()) return;
    manager.reset(new CContentManager(&parameters, nullptr, pool.get()));
    host.manager = manager.get();
    host.shop = shop->Base("https");
    // Both services get the address of the same host, so it is filled in first and has to outlive
    // them.
    notifications.reset(new weblbs::Service(&host, pool.get()));
    push.reset(new weblbs::PushNotificationService(&host, pool.get()));
  }
  void TearDown() override {
    // The reverse of the building order: the services go before the manager their host points to,
    // and the base class, which holds the pool and the shop, goes last.
    push.reset();
    notifications.reset();
    manager.reset();
    ShopServersTest::TearDown();
  }
  // Wraps a single reply into the list that the shop expects; a test that needs several replies in
  // a row calls the shop directly. A failed assertion in here ends only this helper, not the test
  // that called it.
  void Script(const std::string& path, const std::string& body, int status = 200, const std::string& more = "") {
    ASSERT_TRUE(shop->Script(path, "[" + OnlineServer::Reply(status, body, more) + "]"));
  }
  // Runs the real login and is true only if its first code is 0. The login leaves its own request
  // at the shop, so tests that count requests call Clear() afterwards.
  bool SignIn() {
    Script("/shop_login", kShopSignedInReply);
    Listener l;
    TStringImpl account("a@b.c");
    if (manager->GetLoginService()->AsyncLogin(&account, &l, tq7Api::ILoginService::EAccountEmail, nullptr) != 0)
      return false;
    if (!TickUntilDone([&] { return !l.codes.empty(); }, 20000)) return false;
    return l.codes[0] == 0;
  }
  // Callers assert the result, so a callback that does not come within the limit fails the test
  // instead of blocking it.
  template <class Done>
  bool Until(Done done) {
    return TickUntilDone(done, 20000);
  }
  // The push requests the shop has seen.
  std::vector<std::string> PushBodies() {
    std::vector<std::string> out;
    // Filtering by path keeps logins and notification requests out of the counts. Each body
    // becomes text with one "number: value" line per field.
    for (const wayline_test::ServerRequest& r : shop->Requests())
      if (r.path == "/shop_add_push_notification") out.push_back(shop_test::DecodeRaw(r.body));
    return out;
  }
  // Some tests have to wait on this state because a scheduled retry is not reported to the
  // listener.
  int32 PushState() { return push->GetData()->GetState(); }

  // Declared before the services, so it is still destroyed after them if TearDown does not get to
  // run its resets.
  wayline_test::ShopServiceHost host;
  std::unique_ptr<CContentManager> manager;
  std::unique_ptr<weblbs::Service> notifications;
  std::unique_ptr<weblbs::PushNotificationService> push;
};

TEST_F(WebLBSTest, NotificationsComeInTheirOrderForTheSignedInAccount) {
  Observer observer;
  ASSERT_EQ(0, notifications->SetObserver(&observer));
  EXPECT_EQ(&observer, notifications->GetObserver());
  const tq7ApiImpl::TCoordinates position(52.5, 13.4);
  // Nobody is signed in, so the retrieval is turned down by its return value, and there is nothing
  // to cancel. The observer is not told: later it holds exactly one code.
  EXPECT_FALSE(notifications->RetrieveNotifications(nullptr, &position, nullptr));
  EXPECT_FALSE(notifications->CancelRetrieveNotifications());
  ASSERT_TRUE(SignIn());
  shop->Clear();

  Script("/shop_retrieve_notifications", kTwoNotifications, 200, "\"split\": 9");
  ASSERT_TRUE(notifications->RetrieveNotifications(nullptr, &position, nullptr));
  // One retrieval at a time: a second call while the first runs returns false and is not queued,
  // as the single request counted below shows.
  EXPECT_FALSE(notifications->RetrieveNotifications(nullptr, nullptr, nullptr));
  ASSERT_TRUE(Until([&] { return !observer.codes.empty(); }));
  // This is a list holding the one code 0, not an empty list, so it also checks that the observer
  // was told just once.
  EXPECT_EQ(std::vector<int>{0}, observer.codes);
  EXPECT_EQ((std::vector<uint32_t>{1, 3}), observer.types);
  EXPECT_EQ((std::vector<std::string>{"http://127.0.0.1/a", "http://127.0.0.1/b"}), observer.urls);
  std::vector<wayline_test::ServerRequest> r = shop->Requests();
  ASSERT_EQ(1u, r.size());
  EXPECT_EQ("POST", r[0].method);
  EXPECT_EQ("/shop_retrieve_notifications", r[0].path);
  // Session, language, then latitude and longitude as doubles.
  EXPECT_EQ("10: \"S1\"\n18: \"eng-GBR-Latn-0\"\n6: 0x404a400000000000\n7: 0x402acccccccccccd\n",
            shop_test::DecodeRaw(r[0].body));

  // The list as the observer saw it: flags, positions, copies.
  weblbs::NotificationList copy;
  const tq7Api::WebLBS::INotification* first = nullptr;
  {
    // This observer lives only in this block. That works because another one takes its place right
    // after the block, with no tick in between.
    Observer again;
    ASSERT_EQ(0, notifications->SetObserver(&again));
    Script("/shop_retrieve_notifications", kTwoNotifications);
    const uint32 pair[2] = {7, 9};
    // The second position goes in its own two fields.
    const tq7ApiImpl::TCoordinates second(40.0, 2.5);
    ASSERT_TRUE(notifications->RetrieveNotifications(pair, nullptr, &second));
    ASSERT_TRUE(Until([&] { return !again.codes.empty(); }));
    EXPECT_EQ(std::vector<int>{0}, again.codes);
    // The pair goes in fields 3 and 4. The first position is null, so fields 6 and 7 are left out
    // rather than sent as zeros. Doubles show as their bits: 40.0 is 1.25 * 2^5, giving 0x4044...,
    // and 2.5 is 1.25 * 2^1, giving 0x4004....
    EXPECT_EQ("10: \"S1\"\n18: \"eng-GBR-Latn-0\"\n3: 7\n4: 9\n8: 0x4044000000000000\n9: 0x4004000000000000\n",
              shop_test::DecodeRaw(shop->Requests().back().body));
  }
  Observer capture;
  capture.copyTo = &copy;
  notifications->SetObserver(&capture);
  Script("/shop_retrieve_notifications", kTwoNotifications);
  ASSERT_TRUE(notifications->RetrieveNotifications(nullptr, nullptr, nullptr));
  ASSERT_TRUE(Until([&] { return !capture.codes.empty(); }));
  // The copy is filled when the observer is told, so it may be read only after a code has arrived.
  ASSERT_EQ(2, copy.Count());
  first = copy.GetAt(0);
  EXPECT_TRUE(first->HasFlag(2));
  EXPECT_FALSE(first->HasFlag(1));
  // The second record has no flags, so even a mask of all bits finds nothing.
  EXPECT_FALSE(copy.GetAt(1)->HasFlag(0xFFFFFFFFu));
  // x takes the latitude and y the longitude, each with six decimals. They are joined with &
  // although the URL has no question mark.
  EXPECT_EQ("http://127.0.0.1/a&x=52.500000&y=13.400000", Narrow(first->GetUrl(&position)));
  // Coordinates made without values count as invalid, and the URL comes back unchanged, just as it
  // does for a null position below.
  const tq7ApiImpl::TCoordinates invalid;
  EXPECT_EQ("http://127.0.0.1/a", Narrow(first->GetUrl(&invalid)));
  weblbs::Notification out;
  // The index equal to the count is one past the last entry: the call fails and leaves the target
  // as it was, still type 0.
  EXPECT_EQ(-12, copy.CopyAt(out, copy.Count()));
  EXPECT_EQ(0u, out.GetType());
  EXPECT_EQ(nullptr, copy.GetAt(-1));
  ASSERT_EQ(0, copy.CopyAt(out, 1));
  EXPECT_EQ(3u, out.GetType());
  EXPECT_EQ("http://127.0.0.1/b", Narrow(out.GetUrl(nullptr)));
  // The observer is a local that ends before TearDown destroys the service, so it has to be taken
  // out first.
  notifications->SetObserver(nullptr);
}

// One observer collects the codes of all four retrievals, so each step waits for the list to grow
// by one and then checks the newest entry.
TEST_F(WebLBSTest, RefusedAndCancelledRetrievalsReachTheObserverAsErrors) {
  Observer observer;
  notifications->SetObserver(&observer);
  ASSERT_TRUE(SignIn());
  // An empty refusal is no empty list.
  Script("/shop_retrieve_notifications", "", 500);
  ASSERT_TRUE(notifications->RetrieveNotifications(nullptr, nullptr, nullptr));
  ASSERT_TRUE(Until([&] { return !observer.codes.empty(); }));
  EXPECT_EQ(std::vector<int>{-21}, observer.codes);

  // A body that is no record ends as -21 too; an empty one is an empty list.
  Script("/shop_retrieve_notifications", std::string("\x03\x3F\x04", 3));
  ASSERT_TRUE(notifications->RetrieveNotifications(nullptr, nullptr, nullptr));
  ASSERT_TRUE(Until([&] { return observer.codes.size() >= 2; }));
  EXPECT_EQ(-21, observer.codes[1]);
  Script("/shop_retrieve_notifications", "");
  ASSERT_TRUE(notifications->RetrieveNotifications(nullptr, nullptr, nullptr));
  ASSERT_TRUE(Until([&] { return observer.codes.size() >= 3; }));
  EXPECT_EQ(0, observer.codes[2]);
  // Neither the two failures nor the empty list handed over a notification.
  EXPECT_TRUE(observer.urls.empty());

  Script("/shop_retrieve_notifications", kTwoNotifications, 200, "\"hold\": true");
  ASSERT_TRUE(notifications->RetrieveNotifications(nullptr, nullptr, nullptr));
  // Waiting until the shop holds the request makes sure that the cancel meets a transfer under way
  // and not one still to be sent.
  ASSERT_EQ(1, shop->WaitHeld(1, 20000));
  // True means there was a retrieval to cancel. Its end is still reported, as -3, once the ticks
  // have run.
  EXPECT_TRUE(notifications->CancelRetrieveNotifications());
  ASSERT_TRUE(Until([&] { return observer.codes.size() >= 4; }));
  EXPECT_EQ(-3, observer.codes[3]);
  shop->Release(true);
  notifications->SetObserver(nullptr);
}

TEST_F(WebLBSTest, CommandLinksGiveTheirParameters) {
  Observer observer;
  notifications->SetObserver(&observer);
  weblbs::ServicePrivateData* data = notifications->GetData();
  // The link is parsed within the call, so the parameters can be read at once; only the observer
  // is told later, from a tick.
  ASSERT_TRUE(notifications->HandleUrl(TStringImpl("tq7://Commands=Open&Id=5")));
  CContentStoreItem::CParameters& p = data->GetLinkParameters();
  ASSERT_EQ(2, p.Count());
  // The link has "Commands", "Open" and "Id", but the names are found and the text comes back in
  // lower case.
  TStringImpl commands("commands"), id("id"), text;
  ASSERT_NE(nullptr, p.GetValue(&commands));
  ASSERT_EQ(0, p.GetValue(&commands)->GetString(&text));
  EXPECT_EQ("open", Narrow(text));
  int32_t number = 0;
  ASSERT_EQ(0, p.GetValue(&id)->GetInt(&number));
  EXPECT_EQ(5, number);
  // Still 0 here: the observer must not be called from inside HandleUrl.
  EXPECT_EQ(0, observer.operations);
  ASSERT_TRUE(Until([&] { return observer.operations == 1; }));
  // The observer gets the service's own parameter list, not a copy, so the next link changes what
  // it points to.
  EXPECT_EQ(&p, observer.parameters);

  // In turn: no Commands parameter, another scheme, the scheme in capitals, and a single slash.
  // The scheme is thus matched by case, unlike the parameter names.
  for (const char* link : {"tq7://Open=1&Id=5", "http://Commands=Open", "TQ7://Commands=Open", "tq7:/Commands=Open"}) {
    EXPECT_FALSE(notifications->HandleUrl(TStringImpl(link))) << link;
    // A rejected link also empties the list, so the parameters of the link before cannot be taken
    // for its own.
    EXPECT_EQ(0, p.Count()) << link;
  }
  notifications->SetObserver(nullptr);
}

TEST_F(WebLBSTest, ATokenWaitsForTheAccountAndIsRegistered) {
  Listener listener;
  // An empty token or a missing listener is refused with -15 at once, and the listener gets no
  // code.
  EXPECT_EQ(-15, push->AsyncSetPushNotificationToken(TStringImpl(""), &listener));
  EXPECT_EQ(-15, push->AsyncSetPushNotificationToken(TStringImpl("tokenA"), nullptr));
  push->Cancel();  // idle: nothing
  EXPECT_TRUE(listener.codes.empty());

  // Nobody signed in: tried every 10 s.
  ASSERT_EQ(0, push->AsyncSetPushNotificationToken(TStringImpl("tokenA"), &listener));
  // The call returns 0 although nobody is signed in: the token is kept and its first retry is
  // already scheduled.
  EXPECT_EQ(weblbs::PushNotificationServicePrivate::kRetryScheduled, PushState());
  TickAfter(10000);
  TickAfter(10000);
  EXPECT_EQ(weblbs::PushNotificationServicePrivate::kRetryScheduled, PushState());
  ASSERT_TRUE(SignIn());
  shop->Clear();
  // The reply has to be in place before the clock moves, as the tick below sends the request.
  Script("/shop_add_push_notification", kPushAccepted);
  TickAfter(10000);
  ASSERT_TRUE(Until([&] { return !listener.codes.empty(); }));
  EXPECT_EQ(std::vector<int>{0}, listener.codes);
  EXPECT_EQ("tokenA", Narrow(push->GetPushNotificationToken()));
  // The session of the sign-in goes with the retried request.
  EXPECT_EQ((std::vector<std::string>{"1: \"" + DeviceId() + "\"\n2: \"Android\"\n4: \"tokenA\"\n5: \"S1\"\n"}),
            PushBodies());
  EXPECT_EQ(weblbs::PushNotificationServicePrivate::kIdle, PushState());

  // The next token names the registered one.
  Script("/shop_add_push_notification", kPushAccepted);
  Listener second;
  ASSERT_EQ(0, push->AsyncSetPushNotificationToken(TStringImpl("tokenB"), &second));
  ASSERT_TRUE(Until([&] { return !second.codes.empty(); }));
  EXPECT_EQ(std::vector<int>{0}, second.codes);
  // Field 3 carries tokenA, the token being replaced. The first registration had no earlier token
  // and left the field out.
  EXPECT_EQ("1: \"" + DeviceId() + "\"\n2: \"Android\"\n3: \"tokenA\"\n4: \"tokenB\"\n5: \"S1\"\n", PushBodies().back());
  EXPECT_EQ("tokenB", Narrow(push->GetPushNotificationToken()));
}

// The third reply has the accepting body but status 500 and is retried as well, so a good body
// does not outweigh a bad status.
TEST_F(WebLBSTest, RefusalsAreRetriedTenSecondsLater) {
  ASSERT_TRUE(SignIn());
  shop->Clear();
  // A refusal, then a reply saying no, then the acceptance.
  ASSERT_TRUE(shop->Script("/shop_add_push_notification",
                           "[" + OnlineServer::Reply(500, "") + "," + OnlineServer::Reply(200, kPushRefused) + "," +
                               OnlineServer::Reply(500, kPushAccepted) + "," + OnlineServer::Reply(200, kPushAccepted) +
                               "]"));
  Listener listener;
  ASSERT_EQ(0, push->AsyncSetPushNotificationToken(TStringImpl("tokenA"), &listener));
  // At the top of each round the shop has seen "sent" requests. After 9990 there is still no new
  // one; 10 more make the full 10000 and bring the next.
  for (size_t sent = 1; sent <= 3; ++sent) {
    ASSERT_TRUE(Until([&] { return PushState() == weblbs::PushNotificationServicePrivate::kRetryScheduled; }))
        << sent;
    EXPECT_EQ(sent, PushBodies().size());
    TickAfter(9990);
    EXPECT_EQ(sent, PushBodies().size());
    TickAfter(10);
    ASSERT_EQ(int(sent) + 1, shop->WaitRequests(int(sent) + 1, 20000));
  }
  ASSERT_TRUE(Until([&] { return !listener.codes.empty(); }));
  // The listener hears only of the final acceptance; the three failed tries before it stay silent.
  EXPECT_EQ(std::vector<int>{0}, listener.codes);
  EXPECT_EQ(4u, PushBodies().size());
}

TEST_F(WebLBSTest, ANewTokenWhileOneIsSentReplacesIt) {
  ASSERT_TRUE(SignIn());
  shop->Clear();
  Script("/shop_add_push_notification", kPushAccepted, 200, "\"hold\": true");
  Listener first, second;
  ASSERT_EQ(0, push->AsyncSetPushNotificationToken(TStringImpl("tokenA"), &first));
  ASSERT_EQ(1, shop->WaitHeld(1, 20000));
  ASSERT_EQ(0, push->AsyncSetPushNotificationToken(TStringImpl("tokenB"), &second));
  // The new token is not sent at once. The running transfer has to end first, and tokenB then
  // waits for the retry period like any failed try.
  ASSERT_TRUE(Until([&] { return PushState() == weblbs::PushNotificationServicePrivate::kRetryScheduled; }));
  shop->Release(true);
  EXPECT_TRUE(first.codes.empty());
  EXPECT_TRUE(second.codes.empty());
  Script("/shop_add_push_notification", kPushAccepted);
  TickAfter(10000);
  ASSERT_TRUE(Until([&] { return !second.codes.empty(); }));
  EXPECT_EQ(std::vector<int>{0}, second.codes);
  // The listener of the replaced token is dropped without a code, not even -3, so its owner must
  // not wait for one.
  EXPECT_TRUE(first.codes.empty());
  EXPECT_NE(std::string::npos, PushBodies().back().find("4: \"tokenB\""));
  EXPECT_EQ("tokenB", Narrow(push->GetPushNotificationToken()));
}

TEST_F(WebLBSTest, CancelEndsTheRegistrationAndTheSharedOwnerEndsBoth) {
  Listener waiting;
  ASSERT_EQ(0, push->AsyncSetPushNotificationToken(TStringImpl("tokenA"), &waiting));
  ASSERT_EQ(weblbs::PushNotificationServicePrivate::kRetryScheduled, PushState());
  push->Cancel();
  // No tick lies between the cancel and this check: a registration that is only waiting reports -3
  // from inside Cancel().
  EXPECT_EQ(std::vector<int>{-3}, waiting.codes);
  EXPECT_EQ(weblbs::PushNotificationServicePrivate::kIdle, PushState());

  ASSERT_TRUE(SignIn());
  shop->Clear();
  // An account is now signed in and a full period passes, so a retry left over from the cancelled
  // token would show up as a request.
  TickAfter(10000);
  EXPECT_TRUE(PushBodies().empty());

  // A running registration aborted: -3.
  Script("/shop_add_push_notification", kPushAccepted, 200, "\"hold\": true");
  Listener aborted;
  ASSERT_EQ(0, push->AsyncSetPushNotificationToken(TStringImpl("tokenA"), &aborted));
  ASSERT_EQ(1, shop->WaitHeld(1, 20000));
  push->Cancel();
  // Unlike the waiting case above, a transfer under way is reported only after ticks.
  ASSERT_TRUE(Until([&] { return !aborted.codes.empty(); }));
  EXPECT_EQ(std::vector<int>{-3}, aborted.codes);
  shop->Release(true);

  // Cancelling the notifications ends the registration's transfer as well;
  // the registration tries again.
  Observer observer;
  notifications->SetObserver(&observer);
  Script("/shop_add_push_notification", kPushAccepted, 200, "\"hold\": true");
  Script("/shop_retrieve_notifications", kTwoNotifications, 200, "\"hold\": true");
  Listener shared;
  ASSERT_EQ(0, push->AsyncSetPushNotificationToken(TStringImpl("tokenA"), &shared));
  ASSERT_TRUE(notifications->RetrieveNotifications(nullptr, nullptr, nullptr));
  // Both transfers have to be at the shop before the cancel, or it would end only one of them.
  ASSERT_EQ(2, shop->WaitHeld(2, 20000));
  EXPECT_TRUE(notifications->CancelRetrieveNotifications());
  ASSERT_TRUE(Until([&] {
    return !observer.codes.empty() && PushState() == weblbs::PushNotificationServicePrivate::kRetryScheduled;
  }));
  EXPECT_EQ(std::vector<int>{-3}, observer.codes);
  // The registration takes the broken transfer for a failed try, so its listener gets no -3 and
  // hears only of the later success.
  EXPECT_TRUE(shared.codes.empty());
  shop->Release(true);
  Script("/shop_add_push_notification", kPushAccepted);
  TickAfter(10000);
  ASSERT_TRUE(Until([&] { return !shared.codes.empty(); }));
  EXPECT_EQ(std::vector<int>{0}, shared.codes);
  notifications->SetObserver(nullptr);
}

}  // namespace
