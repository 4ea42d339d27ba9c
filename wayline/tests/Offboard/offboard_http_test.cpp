// An online route reply served by the loopback HTTP server in small writes
// and handed to the route engine from the HTTP engine's transfer thread, as
// the navigation service does: real chunk boundaries, the same engine state
// as the reply decoded whole.
#include "Internet/http_fixture.h"
#include "SearchSys/inc/Common/OffboardProcessing.h"
#include "online_replies.pb.h"
#include "support/route_feed_observer.h"

namespace {

using wayline_test::RouteFeed;

// The caller owns the engine and hands it back through CRoutingEngine::Destroy. It has no map, so
// what the test compares comes from the reply alone.
CRoutingEngine* NewEngine() {
  CRoutingEngine* e = CRoutingEngine::Create();
  e->Init(nullptr, nullptr, CRoutingEngine::kNoMap, nullptr, nullptr);
  return e;
}

class OnlineRouteOverHttpTest : public testing_http::HttpTest {};

// The same bytes fill two engines, one by a direct call and one through HTTP, and the engines are
// then compared item by item.
TEST_F(OnlineRouteOverHttpTest, ReplyArrivingInPiecesFillsTheEngineAsWhole) {
  online_test::RouteReply reply;
  reply.set_status(1);
  online_test::Route* route = reply.add_routes();
  route->set_driving_mode(2);
  for (int i = 0; i < 30; ++i) {
    online_test::PathLink* l = route->add_links();
    l->set_x0(i % 3);
    l->set_y0(-1);
    l->set_length(17);
    l->set_offset(i);
    online_test::Segment* s = route->add_segments();
    s->set_x(i);
    // The dash takes three bytes in UTF-8 and the number changes the record length, so piece
    // boundaries can fall at varying places, even inside a character.
    s->set_name("Avinguda Meritxell " + std::to_string(i) + " — Escaldes");
  }
  const std::string bytes = std::string("\x03", 1) + reply.SerializeAsString() + std::string("\x04", 1);

  CRoutingEngine* whole = NewEngine();
  ASSERT_TRUE(whole->DecodeOnlineRouteResponse(reinterpret_cast<const uint8*>(bytes.data()), uint32(bytes.size())));
  ASSERT_TRUE(whole->DecodeOnlineRouteResponse(nullptr, 0));

  // This engine gets no ending call from the test body. Decoding must nevertheless be over once
  // Wait returns, which the IsOnlineRouteDecoding check below confirms.
  CRoutingEngine* fed = NewEngine();
  RouteFeed feed(fed);
  HttpEngine http;
  const std::string path = "/bytes?step=37&delay=2&hex=" + test_server::Hex(bytes);
  ASSERT_EQ(0, http.Get(Url(path), &feed, 0));
  ASSERT_TRUE(feed.Wait());
  EXPECT_EQ(0, feed.result);
  // Comparing the received body first separates a transport error from a decoding error.
  EXPECT_EQ(bytes, feed.body);
  EXPECT_LT(1, feed.pieces) << "the reply came in more than one piece";
  EXPECT_TRUE(feed.ok);
  EXPECT_FALSE(fed->IsOnlineRouteDecoding());
  // Both counts are asserted, not merely expected, because the loop below indexes up to 29 in the
  // fed engine.
  ASSERT_EQ(30, fed->GetPathLinkSize());
  ASSERT_EQ(30, fed->GetPathSegmentSize());
  for (int32 i = 0; i < 30; ++i) {
    SCOPED_TRACE(i);
    const TLinkPathData& a = whole->GetPathLink(i);
    const TLinkPathData& b = fed->GetPathLink(i);
    EXPECT_TRUE(a.m_rcLinkBounds == b.m_rcLinkBounds);
    EXPECT_EQ(a.m_nLinkOffset, b.m_nLinkOffset);
    EXPECT_EQ(a.m_nLinkLength, b.m_nLinkLength);
    const TPathSegmentData& sa = whole->GetPathSegmentArray()[uint32(i)];
    const TPathSegmentData& sb = fed->GetPathSegmentArray()[uint32(i)];
    EXPECT_EQ(sa.m_ptLocalPos.x, sb.m_ptLocalPos.x);
    EXPECT_EQ(std::u16string(sa.m_wszName.GetString()), std::u16string(sb.m_wszName.GetString()));
  }
  // Each link sends 17 as a difference, so the last of the 30 holds 510. This guards against both
  // engines being wrong in the same way, which the comparison alone would miss.
  EXPECT_EQ(17 * 30, fed->GetPathLink(29).m_nLinkLength) << "lengths accumulate";
  EXPECT_EQ(1u, fed->GetOnlineValues().m_nRouteStatus);
  CRoutingEngine::Destroy(whole);
  CRoutingEngine::Destroy(fed);
}

}  // namespace
