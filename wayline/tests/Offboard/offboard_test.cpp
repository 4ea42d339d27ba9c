// Online route and search replies decoded into the engines. The reply bytes
// come from protobuf classes of online_replies.proto, framed 0x03 ... 0x04;
// every reply is decoded whole and split at every byte, with the same result.
#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "Platform/platform_fixture.h"
#include "SearchSys/inc/Common/OffboardProcessing.h"
#include "online_replies.pb.h"

namespace {

using google::protobuf::io::CodedOutputStream;
using google::protobuf::io::StringOutputStream;

// 0x03 is the group start key of field 0 and 0x04 its group end key. Protobuf numbers its fields
// from 1, so the frame cannot be mistaken for a field of the message.
std::string Framed(const std::string& body) { return std::string("\x03", 1) + body + std::string("\x04", 1); }
// The message classes write their fields by ascending number, so a status (field 1) reaches the
// decoder before the routes (field 2), whatever order the test set them in.
template <typename M>
std::string Framed(const M& m) {
  return Framed(m.SerializeAsString());
}

// Raw fields for values a message class cannot send (a varint into a field
// the classes declare ZigZag, wire kinds the classes never use).
struct Raw {
  // Fields in call order. A nested message is built as its own Raw, and its bytes are passed to
  // Bytes of the enclosing one.
  std::string bytes;
  // The value is written as it stands, without ZigZag: a signed field sent as 8 is read back as 4.
  Raw& Varint(uint32 field, uint64 v) {
    Put([&](CodedOutputStream& o) {
      o.WriteTag(field << 3 | 0);
      o.WriteVarint64(v);
    });
    return *this;
  }
  // Writes only the key. The caller appends a payload, opens or closes a group with kinds 3 and 4,
  // or leaves an invalid kind in the stream.
  Raw& Key(uint32 field, uint32 kind) {
    Put([&](CodedOutputStream& o) { o.WriteTag(field << 3 | kind); });
    return *this;
  }
  // Wire kind 2: the payload's byte count comes first, so it may hold anything, including bytes
  // that look like keys.
  Raw& Bytes(uint32 field, const std::string& payload) {
    Put([&](CodedOutputStream& o) {
      o.WriteTag(field << 3 | 2);
      o.WriteVarint32(uint32(payload.size()));
      o.WriteString(payload);
    });
    return *this;
  }
  Raw& Append(const std::string& s) {
    bytes += s;
    return *this;
  }
  void Put(const std::function<void(CodedOutputStream&)>& f) {
    std::string out;
    {
      // The inner block matters: the coded stream gives back its unused buffer space when
      // destroyed, so out has its final length only after both streams are gone.
      StringOutputStream s(&out);
      CodedOutputStream o(&s);
      f(o);
    }
    bytes += out;
  }
};

// Encodes each 16-bit unit separately, up to the first zero unit, in one to three bytes. For
// example, U+00E7 becomes C3 A7 and U+2192 becomes E2 86 92.
std::string Utf8(const tq7PWString& w) {
  std::string out;
  for (const wchar* p = w.GetString(); *p; ++p) {
    uint32 c = *p;
    if (c < 0x80) {
      out += char(c);
    } else if (c < 0x800) {
      out += char(0xC0 | c >> 6);
      out += char(0x80 | (c & 0x3F));
    } else {
      out += char(0xE0 | c >> 12);
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    }
  }
  return out;
}
std::string Utf8(const wchar* w) { return Utf8(tq7PWString(w)); }

// The main engine and two registered alternatives, without a map.
struct Engines {
  // The alternatives are registered before any reply is decoded, since the second and third route
  // messages go to them.
  Engines() {
    for (auto*& e : all) {
      e = CRoutingEngine::Create();
      e->Init(nullptr, nullptr, CRoutingEngine::kNoMap, nullptr, nullptr);
    }
    main()->AddAlternativeRoute(all[1], 11);
    main()->AddAlternativeRoute(all[2], 12);
  }
  ~Engines() {
    // The three engines are owned here. Registering two of them with the main one does not change
    // that: each is destroyed once, by this loop.
    for (auto* e : all) CRoutingEngine::Destroy(e);
  }
  CRoutingEngine* main() { return all[0]; }
  // Index 0 is the main engine, 1 and 2 the alternatives in order of registration.
  // RouteResult::dump uses the same indices.
  CRoutingEngine* all[3];
};

// Writes the decoded state as text, so that two engines can be compared with one string comparison
// and a difference can be read in the failure message. The expected strings in the tests follow
// this order of fields, so a change here must be made there too.
std::string DumpEngine(CRoutingEngine& e) {
  std::ostringstream o;
  const TOnlineRouteValues& v = e.GetOnlineValues();
  o << "values " << v.m_nDrivingMode << ' ' << v.m_nCarType << ' ' << v.m_bRouteExists << ' ' << v.m_nRouteValue1 << ' '
    << v.m_nRouteValue2 << ' ' << v.m_nRouteValue3 << ' ' << v.m_nRouteValue4 << ' ' << v.m_nRouteValueLong
    << " status " << v.m_nRouteStatus << " summary " << int(v.m_nSummaryByte1) << ' ' << int(v.m_nSummaryByte2) << ' '
    << v.m_nSummaryValue1 << ' ' << v.m_nSummaryValue2 << ' ' << v.m_nSummaryValue3 << ' ' << v.m_nSummaryValue5
    << ' ' << v.m_nTurnLinkArrayID << " flags";
  // Byte-sized values are cast to int because a stream would print them as characters.
  for (uint8 f : v.m_arrSummaryFlags) o << ' ' << int(f);
  o << '\n';
  CPathLinkArray& links = e.GetPathLinkArray();
  for (uint32 i = 0; i < links.size(); ++i) {
    const TLinkPathData& l = links[i];
    o << "link " << l.m_rcLinkBounds.left << ',' << l.m_rcLinkBounds.top << ',' << l.m_rcLinkBounds.right << ','
      << l.m_rcLinkBounds.bottom << " first " << l.m_ptLinkFirstPoint.x << ',' << l.m_ptLinkFirstPoint.y << " off "
      << l.m_nLinkOffset << " len " << l.m_nLinkLength << ' ' << l.m_nLinkDist << ' ' << l.m_nLinkTime << ' '
      << l.m_nPathTurnID << ' ' << l.m_nTileID << ' ' << l.m_nConLinkInfoIndex << ' ' << int(l.m_nNumConLinks) << ' '
      << l.m_nWayPointNum << ' ' << l.m_nLinkFlags << ' ' << int(l.m_nSideRoadFlags1) << ' '
      << int(l.m_nSideRoadFlags2) << ' ' << int(l.m_nLinkType) << ' ' << int(l.m_nLinkSpeed) << ' '
      << int(l.m_nSideRoadCounts) << '\n';
  }
  CPathSegmentArray& segs = e.GetPathSegmentArray();
  for (uint32 i = 0; i < segs.size(); ++i) {
    const TPathSegmentData& s = segs[i];
    o << "segment " << s.m_ptLocalPos.x << ',' << s.m_ptLocalPos.y << " '" << Utf8(s.m_wszName) << "' '"
      << Utf8(s.m_wszRoad) << "' '" << Utf8(s.m_wszRoadVoice) << "' '" << Utf8(s.m_wszSign) << "' '"
      << Utf8(s.m_wszSignVoice) << "' '" << Utf8(s.m_wszCountryISO3) << "' " << s.m_nNextWpSeg << ' '
      << s.m_nRAExitNumber << ' ' << s.m_nLinkArrayID << ' ' << s.m_nDist << ' ' << s.m_nCumulateDist << ' '
      << s.m_nTime << ' ' << s.m_nCumulateTime << ' ' << s.m_nTurnID << ' ' << int(s.m_nFlags) << ' '
      << int(s.m_nLinkKindIn) << ' ' << int(s.m_nLinkKindOut) << '\n';
    // Nested lists get deeper indentation, so a record that landed under the wrong parent changes
    // the text.
    for (const CRoadInfoRecord& r : s.m_arrRoadInfo) o << "  number '" << Utf8(r.m_wszText) << "' " << r.m_nOrder << '\n';
    for (const CLaneDetailsRecord& d : s.m_arrLaneDetails) {
      o << "  lanes " << d.m_nTrafficSide << ' ' << d.m_nDistance << ' ' << d.m_nPathLinkIndex << '\n';
      for (const CLaneItemRecord& lane : d.m_arrItems) {
        o << "    lane " << lane.m_nKind << " types";
        for (int32 t : lane.m_arrAttributes) o << ' ' << t;
        o << " dirs";
        for (const CLaneDirectionRecord& dir : lane.m_arrDirections)
          o << ' ' << dir.m_eType << '/' << dir.m_bFollowed << '/' << dir.m_bFigure;
        o << '\n';
      }
    }
    const CAbstractGeometryRecord& g = s.m_AbstractGeometry;
    o << "  geometry " << g.m_nGeometryKind << ' ' << g.m_bClockwise << ' ' << g.m_nGeometryAux1 << ' '
      << g.m_nGeometryAux2 << '\n';
    for (const CAbstractGeometryItemRecord& it : g.m_arrItems) {
      o << "    item";
      const int32 values[] = {it.m_nShapeForm, it.m_nItemKind, it.m_nLineStyle, it.m_bNoExit,
                              it.m_nFromClock, it.m_nToClock, it.m_nCount};
      for (int32 x : values) o << ' ' << x;
      o << '\n';
    }
  }
  // Waypoints come last in the dump, and the waypoint test relies on that to prove that none
  // follow the expected ones. An engine without a waypoint list adds nothing.
  if (CSSWaypoints* w = e.GetWaypoints()) {
    for (int32 i = 0; i < w->GetCount(); ++i) {
      const TWayPoint* p = w->GetWaypoint(i);
      o << "waypoint " << p->m_vPosition.x << ',' << p->m_vPosition.y << " icon " << p->m_nIconId << " ref "
        << p->GetData() << " '" << Utf8(p->GetText(0)) << "' " << int(p->m_nWptFlags) << ' ' << p->m_nDistFromStart
        << ' ' << p->m_nDistToEnd << ' ' << p->m_nDistTotal << ' ' << p->m_vLocalPos.x << ' ' << p->m_vLocalPos.y << ' '
        << p->m_vMatchPos.x << ' ' << p->m_vMatchPos.y << ' ' << p->m_nLinkId << ' ' << p->m_nLinkTileId << ' '
        << p->m_nMatchSegment << ' ' << p->m_fMatchHeading << ' ' << int(p->m_bRoutingPossible) << ' '
        << p->m_nWaypointNum << ' ' << p->m_nMatchAux << ' ' << p->m_nPointValue << '\n';
    }
  }
  return o.str();
}

struct RouteResult {
  // True only if every piece was accepted; the ending call is checked separately.
  bool ok = true;
  std::string dump[3];
  uint32 altCount = 0;
  // The main engine's own extra waypoint: x, icon, first text and distance
  // from the start ("none" without one).
  std::string extra;
};

// Feeds the reply in the given pieces (then the ending call) into fresh
// engines; prepare may set the engines up first.
RouteResult DecodeRoute(const std::string& reply, const std::vector<size_t>& cuts,
                        const std::function<void(Engines&)>& prepare = nullptr) {
  // Fresh engines for each decode, so no inherited value can leak from one split to the next.
  Engines e;
  if (prepare) prepare(e);
  RouteResult r;
  size_t from = 0;
  // The end of the reply is added as the last cut. With no cuts the reply goes in as one piece; a
  // cut at 5 in 20 bytes gives the pieces 0 to 5 and 5 to 20.
  std::vector<size_t> ends = cuts;
  ends.push_back(reply.size());
  for (size_t to : ends) {
    // The decode call stands to the left of the &&, so later pieces are still fed after one has
    // failed. The other way round, the first failure would stop the feeding.
    r.ok = e.main()->DecodeOnlineRouteResponse(reinterpret_cast<const uint8*>(reply.data()) + from,
                                               uint32(to - from)) &&
           r.ok;
    from = to;
  }
  // The ending call is expected to succeed even if a piece was refused, and it leaves the engine
  // no longer decoding.
  EXPECT_TRUE(e.main()->DecodeOnlineRouteResponse(nullptr, 0));
  EXPECT_FALSE(e.main()->IsOnlineRouteDecoding());
  for (int i = 0; i < 3; ++i) r.dump[i] = DumpEngine(*e.all[i]);
  r.altCount = e.main()->AltRouteCount();
  r.extra = "none";
  // The extra waypoint is kept apart from the list that DumpEngine prints, so it is captured here
  // on its own.
  if (const TWayPoint* x = e.main()->GetExtraWaypoint()) {
    std::ostringstream o;
    o << x->m_vPosition.x << ' ' << *x->GetValueAddress() << ' ' << Utf8(x->GetText(0)) << ' ' << x->m_nDistFromStart;
    r.extra = o.str();
  }
  return r;
}

// The reply decoded whole; the same result is required for every split
// into two pieces.
RouteResult DecodeRouteEverySplit(const std::string& reply, const std::function<void(Engines&)>& prepare = nullptr) {
  // The prepare function runs again for each decode, so it must set up the same state every time.
  RouteResult whole = DecodeRoute(reply, {}, prepare);
  // Cuts run from 1 to size minus 1. Together with the whole decode that makes exactly as many
  // decodes as the reply has bytes, a number the test of the fixed texts counts on.
  for (size_t cut = 1; cut < reply.size(); ++cut) {
    RouteResult split = DecodeRoute(reply, {cut}, prepare);
    EXPECT_EQ(whole.ok, split.ok) << "split at " << cut;
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(whole.dump[i], split.dump[i]) << "engine " << i << " split at " << cut;
      // Stops at the first differing dump; otherwise one fault would repeat its long message for
      // nearly every cut.
      if (whole.dump[i] != split.dump[i]) return whole;
    }
  }
  return whole;
}

// Builds the 32-byte summary record: flags in bytes 0 and 1, the single bytes 7 and 8, six 32-bit
// numbers 100 to 105 from byte 4, and the cosine in millionths from byte 28. The distinct numbers
// show in the dump which slot each one reached.
std::string Summary(uint16 flags, uint32 cosine) {
  std::string s(32, '\0');
  uint8* p = reinterpret_cast<uint8*>(&s[0]);
  memcpy(p, &flags, 2);
  p[2] = 7;
  p[3] = 8;
  for (uint32 i = 0; i < 6; ++i) {
    uint32 v = 100 + i;
    memcpy(p + 4 + 4 * i, &v, 4);
  }
  memcpy(p + 28, &cosine, 4);
  return s;
}

class OnlineRouteReplyTest : public testing_platform::PlatformTest {};

TEST_F(OnlineRouteReplyTest, RouteValuesLinksAndSummaryFillTheOwningEngine) {
  online_test::RouteReply reply;
  online_test::Route* route = reply.add_routes();
  route->set_driving_mode(3);
  route->set_car_type(2);
  route->set_exists(true);
  route->set_value1(-5);
  route->set_value4(123456);
  route->set_value_long(0x123456789ull);
  // Flags 0x0310 has bits 4, 8 and 9 set, and the dump expects flags 4, 7 and 8: the two upper
  // bits land one index lower.
  route->set_summary(Summary(0x0310, 707107));
  // Rectangles (10, 20, 30, 50) and (12, 18, 35, 49); the second as
  // differences 2, -2, 3, 1.
  online_test::PathLink* a = route->add_links();
  a->set_x0(10);
  a->set_y0(20);
  a->set_x1(20);
  a->set_y1(30);
  // The first point is sent relative to the link's own corner: 10 + 1 and 20 + 2 give 11,22. The
  // second link sends none and gets its corner 12,18, so this offset is not inherited.
  a->set_first_x(1);
  a->set_first_y(2);
  // Offsets count from -1, so 101 is stored as 100, and the next link's 5 makes 105. Lengths count
  // from 0: 40, then 42.
  a->set_offset(101);
  a->set_length(40);
  a->set_value11(9);
  a->set_type(3);
  // Kept in 16 bits without sign, so -2 shows as 65534. The turn value below is shown signed, as
  // -16.
  a->set_flags(-2);
  a->set_turn(0xFFFFFFF0u);
  online_test::PathLink* b = route->add_links();
  b->set_x0(2);
  b->set_y0(-2);
  b->set_x1(3);
  b->set_y1(1);
  b->set_offset(5);
  b->set_length(2);
  b->set_speed(50);
  online_test::PathLink* c = route->add_links();  // nothing sent: the previous link
  (void)c;
  // Does not survive: the status is read first, and the summary's fourth number, 103, then
  // replaces it. That is why the dump expects status 103.
  reply.set_status(17);
  RouteResult r = DecodeRouteEverySplit(Framed(reply));
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(0u, r.altCount) << "one route message fills only the owning engine";
  const std::string expected =
      "values 3 2 1 -5 0 0 123456 4886718345 status 103 summary 7 8 100 101 102 104 105 flags 0 0 0 0 1 0 0 1 1\n"
      "link 10,20,30,50 first 11,22 off 100 len 40 0 0 -16 2147483647 9 0 32767 65534 0 0 3 127 0\n"
      "link 12,18,35,49 first 12,18 off 105 len 42 0 0 -16 2147483647 9 0 32767 65534 0 0 3 50 0\n"
      "link 12,18,35,49 first 12,18 off 105 len 42 0 0 -16 2147483647 9 0 32767 65534 0 0 3 50 0\n";
  EXPECT_EQ(expected, r.dump[0]);
  // The alternatives are compared with one from a newly made set, so any value written to them by
  // mistake shows.
  EXPECT_EQ(DumpEngine(*Engines().all[1]), r.dump[1]) << "alternatives untouched";
}

// Ten bytes cover the flags, both single bytes, the number 100 and half of the next number. The
// complete values are taken, the half number stays 0, and the flag bits are not applied although
// their two bytes arrived.
TEST_F(OnlineRouteReplyTest, ShortSummaryKeepsWhatItHadAndLeavesTheFlags) {
  online_test::RouteReply reply;
  reply.add_routes()->set_summary(Summary(0x007F, 1).substr(0, 10));
  RouteResult r = DecodeRoute(Framed(reply), {});
  ASSERT_TRUE(r.ok);
  // Position 0 means that the dump begins with this line, so the text cannot match further down.
  EXPECT_EQ(0u, r.dump[0].find("values 0 0 0 0 0 0 0 0 status 0 summary 7 8 100 0 0 0 0 flags 0 0 0 0 0 0 0 0 0\n"))
      << r.dump[0];
}

// Works on the geometry helper directly, without a reply. 707107 is the cosine the summary test
// sends; in millionths it is 0.707107, and the east-west factor is the rounded product of that and
// the general factor.
TEST_F(OnlineRouteReplyTest, ReferenceCosineSetsTheEastWestFactor) {
  CWGS84Utils geo;
  geo.SetReferenceCosine(707107 * 0.000001);
  EXPECT_DOUBLE_EQ(0.707107, geo.GetReferenceCosine());
  EXPECT_EQ(int32(std::lround(0.707107 * geo.GetFactorK())), geo.GetFactorX());
}

TEST_F(OnlineRouteReplyTest, FurtherRouteMessagesFillTheAlternativesAndNoMore) {
  online_test::RouteReply reply;
  for (int i = 0; i < 4; ++i) {
    online_test::Route* route = reply.add_routes();
    route->set_driving_mode(uint32(i + 1));
    // Lengths are differences within one route only. The second engine must show 20, not 10 + 20,
    // so the running values start afresh with each route message.
    route->add_links()->set_length(10 * (i + 1));
  }
  reply.set_status(9);  // after the messages no engine received: still decoded
  wayline_test::CaptureLog* capture = log;
  RouteResult r = DecodeRouteEverySplit(Framed(reply));
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(2u, r.altCount);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(0u, r.dump[i].find("values " + std::to_string(i + 1) + " ")) << r.dump[i];
    EXPECT_NE(std::string::npos, r.dump[i].find(" len " + std::to_string(10 * (i + 1)) + " ")) << r.dump[i];
  }
  EXPECT_NE(std::string::npos, r.dump[0].find("status 9 ")) << r.dump[0];
  EXPECT_EQ(std::string::npos, r.dump[0].find(" len 40 ")) << "the fourth route is kept nowhere";
  // The route that finds no place is reported in the log, at least once over all the decodes,
  // while the reply as a whole still succeeds.
  EXPECT_LE(1, capture->Count("m_nAltRoutes < kAltRoutes"));
}

// With no alternatives registered, the second and third messages have no receiver. Their fields
// must still be consumed, and must not spill into the main engine: mode 1 is not replaced by 3,
// and the link of length 77 is not added.
TEST_F(OnlineRouteReplyTest, AlternativeWithoutEngineIsDecodedIntoNothing) {
  online_test::RouteReply reply;
  reply.add_routes()->set_driving_mode(1);
  reply.add_routes()->add_links()->set_length(77);
  reply.add_routes()->set_driving_mode(3);
  CRoutingEngine* lone = CRoutingEngine::Create();
  lone->Init(nullptr, nullptr, CRoutingEngine::kNoMap, nullptr, nullptr);
  const std::string bytes = Framed(reply);
  EXPECT_TRUE(lone->DecodeOnlineRouteResponse(reinterpret_cast<const uint8*>(bytes.data()), uint32(bytes.size())));
  EXPECT_TRUE(lone->DecodeOnlineRouteResponse(nullptr, 0));
  EXPECT_EQ(1u, lone->GetOnlineValues().m_nDrivingMode);
  EXPECT_EQ(0, lone->GetPathLinkSize());
  CRoutingEngine::Destroy(lone);
}

TEST_F(OnlineRouteReplyTest, WaypointsTakeTheLocalTextsAndTheExtraWaypointTakesTheLast) {
  // The server sends three waypoints while the engine holds two local ones. The flag decides
  // whether the third is appended to the list or goes to the extra waypoint.
  for (bool extra : {false, true}) {
    SCOPED_TRACE(extra);
    online_test::RouteReply reply;
    online_test::Route* route = reply.add_routes();
    // The engine's flag of the computation decides (the reply's summary is
    // read after the waypoints).
    for (int i = 0; i < 3; ++i) {
      online_test::WayPoint* w = route->add_waypoints();
      w->set_x(1000 + i);
      w->set_y(-2000 - i);
      w->set_dist_start(1.5 * i);
      w->set_heading(0.25f);
      w->set_routable(true);
      // Stored in 16 bits without sign, so -3 appears as 65533. The reference set below is shown
      // signed, as -2.
      w->set_short1(-3);
      w->set_ref2(0xFFFFFFFEu);
      w->set_match_byte(0x101);
    }
    auto prepare = [&](Engines& e) {
      tq7std::deque<TWayPoint> local;
      for (const char16_t* name : {u"Home", u"Work"}) {
        TWayPoint w;
        w.SetText(0, tq7PWString(name));
        w.SetValue(70);
        // The size is read before the push, which gives the references 5 and 6. They differ so
        // that a swapped pairing of local and server waypoints would show.
        w.SetData(uint32(local.size()) + 5);
        local.push_back(w);
      }
      // Exchanges the list's contents with the two local waypoints, which the decoder then matches
      // with the server's by position.
      e.main()->GetWaypoints()->SwapStorage(local);
      // The engine's own extra waypoint, made with the engine.
      TWayPoint* x = e.main()->GetExtraWaypoint();
      ASSERT_NE(nullptr, x);
      x->SetText(0, tq7PWString(u"Extra"));
      x->SetValue(80);
      // Summary flag 4 is set by hand because the decoder looks at the engine's present flag when
      // it stores the waypoints.
      e.main()->GetOnlineValues().m_arrSummaryFlags[4] = extra ? 1 : 0;
    };
    RouteResult r = DecodeRouteEverySplit(Framed(reply), prepare);
    ASSERT_TRUE(r.ok);
    std::string expected =
        "waypoint 1000,-2000 icon 70 ref 5 'Home' 1 0 0 0 0 0 0 0 -1 -2 0 0.25 1 65533 0 0\n"
        "waypoint 1001,-2001 icon 70 ref 6 'Work' 1 1.5 0 0 0 0 0 0 -1 -2 0 0.25 1 65533 0 0\n";
    // With no local partner, the third waypoint has an empty text and default icon and reference.
    // Its distance from the start is 1.5 * 2 = 3.
    if (!extra) expected += "waypoint 1002,-2002 icon 2147483647 ref -1 '' 1 3 0 0 0 0 0 0 -1 -2 0 0.25 1 65533 0 0\n";
    // Equal positions mean that the first waypoint in the dump is the first expected one; the size
    // check after it excludes any behind them.
    EXPECT_EQ(r.dump[0].find("waypoint "), r.dump[0].find(expected)) << r.dump[0];
    EXPECT_EQ(r.dump[0].size(), r.dump[0].find(expected) + expected.size()) << "no further waypoints";
    // With the flag the extra waypoint takes the server's position and
    // distance and keeps its own icon and texts; without it, it is untouched.
    EXPECT_EQ(extra ? "1002 80 Extra 3" : "2147483647 80 Extra 0", r.extra);
  }
}

// Numbers carry over from one segment to the next, and so does the country code. Names, signs,
// road numbers, lanes and geometry start empty in each segment.
TEST_F(OnlineRouteReplyTest, SegmentsInheritTheirValuesButNotTheirTextsAndLists) {
  online_test::RouteReply reply;
  online_test::Route* route = reply.add_routes();
  online_test::Segment* s1 = route->add_segments();
  // Positions count from -1: 5 and 9 give 4,8. The next segment's 3 moves x to 7, and y stays at
  // 8.
  s1->set_x(5);
  s1->set_y(9);
  s1->set_cumulated_dist(700);
  s1->set_name("Grüne Straße");
  s1->set_road("N-22");
  s1->set_sign("→ Ordino");
  s1->set_country("AND");
  s1->add_lanes()->set_flag(true);
  s1->mutable_geometry()->set_kind(4);
  for (auto [text, type] : {std::pair<const char*, int>{"CG-1", 3}, {"E-09", -1}, {"N2", 6}}) {
    online_test::RoadNumber* n = s1->add_road_numbers();
    n->set_text(text);
    // A negative type in the table means that the field is not sent. The second number then takes
    // type 3 from the one before it.
    if (type >= 0) n->set_type(uint32(type));
  }
  online_test::Segment* s2 = route->add_segments();
  s2->set_x(3);
  // Replaces the default of 23 seen in the first segment, and the third segment inherits it.
  s2->set_turn(24);
  online_test::Segment* s3 = route->add_segments();
  s3->set_country("FRA");
  s3->set_kind_in(-4);
  RouteResult r = DecodeRouteEverySplit(Framed(reply));
  ASSERT_TRUE(r.ok);
  const std::string expected =
      "segment 4,8 'Grüne Straße' 'N-22' '' '→ Ordino' '' 'AND' -1 -1 -1 0 700 0 0 23 0 -1 -1\n"
      "  number 'CG-1' 3\n"
      "  number 'E-09' 3\n"
      "  number 'N2' 6\n"
      "  lanes 1 0 -1\n"
      "  geometry 4 0 0 0\n"
      "segment 7,8 '' '' '' '' '' 'AND' -1 -1 -1 0 700 0 0 24 0 -1 -1\n"
      "  geometry 0 0 0 0\n"
      "segment 7,8 '' '' '' '' '' 'FRA' -1 -1 -1 0 700 0 0 24 0 -4 -1\n"
      "  geometry 0 0 0 0\n";
  EXPECT_NE(std::string::npos, r.dump[0].find(expected)) << r.dump[0];
}

// Only the low eight bits of the varint are kept, and ZigZag is undone afterwards. 300 becomes 44
// and then 22; in the other order it would be 150. The raw varint is needed to send such a value
// unchanged.
TEST_F(OnlineRouteReplyTest, SegmentFlagsAreCutToEightBitsBeforeZigZag) {
  struct Case {
    uint64 sent;
    int stored;
  } cases[] = {{3, -2}, {300, 22}, {1, -1}, {2, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sent);
    Raw segment;
    segment.Varint(11, c.sent);
    Raw route;
    // Fields are nested by hand: the segment is field 9 of the route, and the route is field 2 of
    // the reply.
    route.Bytes(9, segment.bytes);
    Raw reply;
    reply.Bytes(2, route.bytes);
    RouteResult r = DecodeRouteEverySplit(Framed(reply.bytes));
    ASSERT_TRUE(r.ok);
    // The default turn 23 before the value and the two -1 link kinds after it tie the match to the
    // flags column.
    EXPECT_NE(std::string::npos, r.dump[0].find(" 23 " + std::to_string(c.stored) + " -1 -1\n")) << r.dump[0];
  }
}

TEST_F(OnlineRouteReplyTest, LaneDetailsCarryTheirEnumerationsFromTheLastItemThatSentThem) {
  online_test::RouteReply reply;
  online_test::Segment* s = reply.add_routes()->add_segments();
  online_test::LaneDetails* d = s->add_lanes();
  d->set_flag(true);
  // Kept in 16 bits: 70000 - 65536 = 4464.
  d->set_value1(70000);
  online_test::Lane* l1 = d->add_lanes();
  l1->set_kind(5);
  l1->add_types()->set_type(0);
  l1->add_types()->set_type(2);
  online_test::LaneDirection* d1 = l1->add_directions();
  d1->set_on_route(true);
  d1->set_code(4);
  // Prints as 4/0/1: the code 4 is carried over, but the on-route mark of the previous direction
  // is not.
  l1->add_directions()->set_flag(true);  // code repeated, not on the route
  online_test::LaneDirection* d3 = l1->add_directions();
  d3->set_code(13);
  // The empty type entry takes 2, the last type sent, even though that belonged to another lane.
  // The list of directions is not carried over, so it stays empty.
  online_test::Lane* l2 = d->add_lanes();  // kind and type repeated
  l2->add_types();
  RouteResult r = DecodeRouteEverySplit(Framed(reply));
  ASSERT_TRUE(r.ok);
  const std::string expected =
      "  lanes 1 4464 -1\n"
      "    lane 5 types 0 2 dirs 4/1/0 4/0/1 13/0/0\n"
      "    lane 5 types 2 dirs\n";
  EXPECT_NE(std::string::npos, r.dump[0].find(expected)) << r.dump[0];
}

// The codes of an item are carried to later items, even into another segment, while its values
// fall back to their defaults. The second item therefore repeats code 1 but shows -1 -1 where the
// first had 20 and -2.
TEST_F(OnlineRouteReplyTest, GeometryItemsTakeCarriedCodesAndTwoMessagesMerge) {
  online_test::RouteReply reply;
  online_test::Route* route = reply.add_routes();
  online_test::Segment* s = route->add_segments();
  online_test::Geometry* g = s->mutable_geometry();
  g->set_kind(6);
  g->set_flag(true);
  g->set_value1(-7);
  online_test::GeometryItem* i1 = g->add_items();
  i1->set_code1(1);
  i1->set_value1(20);
  i1->set_value2(-2);
  g->add_items()->set_value3(9);
  online_test::GeometryItem* i3 = g->add_items();
  // Cut to its low eight bits: 257 is stored as 1.
  i3->set_code1(257);
  i3->set_code3(2);
  // A second geometry message of the same segment adds its items; a later
  // segment's geometry without a kind takes the last kind sent.
  std::string seg = s->SerializeAsString();
  online_test::Geometry more;
  more.set_value2(3);
  more.add_items()->set_code2(8);
  Raw extra;
  // Field 16 is the segment's geometry. Appending these bytes to the serialized segment makes the
  // field occur twice in one message, which the class itself would not write.
  extra.Bytes(16, more.SerializeAsString());
  online_test::Segment later;
  // Inherits kind 6, but not the direction flag or the two values, so its geometry line reads 6 0
  // 0 0.
  later.mutable_geometry()->add_items();
  Raw routeBytes;
  routeBytes.Bytes(9, seg + extra.bytes).Bytes(9, later.SerializeAsString());
  Raw replyBytes;
  replyBytes.Bytes(2, routeBytes.bytes);
  RouteResult r = DecodeRouteEverySplit(Framed(replyBytes.bytes));
  ASSERT_TRUE(r.ok);
  const std::string expected =
      "  geometry 6 1 -7 3\n"
      "    item 1 0 0 0 20 -2 0\n"
      "    item 1 0 0 0 -1 -1 9\n"
      "    item 1 0 2 0 -1 -1 0\n"
      "    item 1 8 2 0 -1 -1 0\n"
      "segment -2,-2 '' '' '' '' '' '' -1 -1 -1 0 0 0 0 23 0 -1 -1\n"
      "  geometry 6 0 0 0\n"
      "    item 1 8 2 0 -1 -1 0\n";
  EXPECT_NE(std::string::npos, r.dump[0].find(expected)) << r.dump[0];
}

// Each unknown field stands between two known ones. If a skip consumed one byte too many or too
// few, the speed behind them would be misread.
TEST_F(OnlineRouteReplyTest, UnknownFieldsOfEveryKindAreSkipped) {
  Raw link;
  link.Varint(7, 8);                                    // length 4
  link.Key(30, 1).Append(std::string(8, '\x7F'));       // fixed 8
  link.Key(31, 5).Append(std::string(4, '\x7F'));       // fixed 4
  link.Varint(32, 0xFFFFFFFFFFull);                     // varint
  link.Bytes(33, std::string("\x0A\x02xy", 4));         // payload
  // Nested groups; a skipped group closes with the end key of field 0.
  link.Key(34, 3).Varint(1, 5).Key(35, 3).Varint(2, 1).Key(0, 4).Key(0, 4);
  link.Varint(18, 60);
  Raw route;
  // The payload inside the group uses field 10, the number of a link. It must be passed over with
  // the group and not be decoded as another link.
  route.Bytes(10, link.bytes).Key(40, 3).Bytes(10, "junk").Key(0, 4);
  Raw reply;
  reply.Bytes(2, route.bytes).Varint(1, 6);
  RouteResult r = DecodeRouteEverySplit(Framed(reply.bytes));
  ASSERT_TRUE(r.ok);
  EXPECT_NE(std::string::npos, r.dump[0].find("status 6 ")) << r.dump[0];
  EXPECT_NE(std::string::npos, r.dump[0].find(" len 4 ")) << r.dump[0];
  // The link type was not sent and shows its default 127, followed by the speed 60 that came after
  // all the skipped fields.
  EXPECT_NE(std::string::npos, r.dump[0].find(" 127 60 0\n")) << r.dump[0];
}

TEST_F(OnlineRouteReplyTest, InvalidWireKindsFailAndStayFailedKeepingWhatWasStored) {
  // Protobuf defines no wire kinds 6 and 7, so the length of such a field is unknown and the
  // decoder cannot find the next key.
  for (uint32 kind : {6u, 7u}) {
    SCOPED_TRACE(kind);
    online_test::RouteReply ok;
    ok.set_status(3);
    ok.add_routes()->add_links()->set_length(12);
    Raw bad;
    // The status 99 behind the bad key would replace the 3 if decoding went on.
    bad.Key(50, kind).Varint(1, 99);
    std::string body = ok.SerializeAsString() + bad.bytes;
    Engines e;
    std::string bytes = Framed(body);
    EXPECT_FALSE(e.main()->DecodeOnlineRouteResponse(reinterpret_cast<const uint8*>(bytes.data()), uint32(bytes.size())));
    online_test::RouteReply later;
    later.set_status(44);
    std::string more = Framed(later);
    // Without an ending call the failed decoder stays in place, so even a well-formed reply is
    // refused.
    EXPECT_FALSE(e.main()->DecodeOnlineRouteResponse(reinterpret_cast<const uint8*>(more.data()), uint32(more.size())));
    EXPECT_EQ(3u, e.main()->GetOnlineValues().m_nRouteStatus) << "nothing is decoded after the error";
    EXPECT_EQ(1, e.main()->GetPathLinkSize());
    // Ends the failed reply; only after that does the same reply get through.
    EXPECT_TRUE(e.main()->DecodeOnlineRouteResponse(nullptr, 0));
    EXPECT_TRUE(e.main()->DecodeOnlineRouteResponse(more.empty() ? nullptr : reinterpret_cast<const uint8*>(more.data()),
                                                    uint32(more.size())))
        << "a new reply starts a fresh decoder";
    EXPECT_EQ(44u, e.main()->GetOnlineValues().m_nRouteStatus);
  }
}

TEST_F(OnlineRouteReplyTest, EmptyReplyMakesNothing) {
  Engines e;
  EXPECT_TRUE(e.main()->DecodeOnlineRouteResponse(nullptr, 0));
  EXPECT_FALSE(e.main()->IsOnlineRouteDecoding());
  // The temporary set of engines lives until the end of the full expression, long enough to be
  // dumped.
  EXPECT_EQ(DumpEngine(*Engines().main()), DumpEngine(*e.main()));
}

// ----------------------------------------------------------------- search

struct SearchResult {
  bool ok = true;
  std::string dump;
};

// Text form of the search state, for the same kind of comparison as DumpEngine. The last three
// values of a location are printed in hexadecimal because single bytes of them are filled
// separately; the stream is then set back to decimal for the next line.
std::string DumpSearch(CLocationEngine& l) {
  std::ostringstream o;
  o << "status " << l.m_nStatusCode << " hint " << l.m_nHintIndex << " complete " << l.m_results.complete << '\n';
  for (uint32 i = 0; i < l.m_results.admins.size(); ++i) {
    const TAdminData& a = l.m_results.admins[i];
    o << "admin " << a.packed << ' ' << a.entryOffset << ' ' << a.recordSize << ' ' << a.subValue << ' ' << a.level << ' '
      << int32(a.first) << ' ' << int32(a.second) << " '" << Utf8(a.name) << "' '" << Utf8(a.levelNames) << "'\n";
  }
  for (uint32 i = 0; i < l.m_results.results.size(); ++i) {
    const TLocationData& d = l.m_results.results[i];
    o << "location " << d.values[0] << ',' << d.values[1] << ' ' << d.values[2] << ' ' << d.values[3] << ' '
      << d.values[4] << " '" << Utf8(d.name) << "' " << d.order << ' ' << d.value1 << ' ' << std::hex << d.value2 << ' '
      << d.value3 << ' ' << int(d.value4) << std::dec << '\n';
  }
  return o.str();
}

SearchResult DecodeSearch(const std::string& reply, const std::vector<size_t>& cuts) {
  CLocationEngine l;
  SearchResult r;
  size_t from = 0;
  std::vector<size_t> ends = cuts;
  ends.push_back(reply.size());
  for (size_t to : ends) {
    // As with routes, the call comes before the &&, so each piece is fed even after a failure.
    r.ok = l.DecodeOnlineSearchResponse(reinterpret_cast<const uint8*>(reply.data()) + from, uint32(to - from)) && r.ok;
    from = to;
  }
  EXPECT_TRUE(l.DecodeOnlineSearchResponse(nullptr, 0));
  r.dump = DumpSearch(l);
  return r;
}

// Counterpart of DecodeRouteEverySplit, again with as many decodes as the reply has bytes. The
// loop ends at the first dump that differs.
SearchResult DecodeSearchEverySplit(const std::string& reply) {
  SearchResult whole = DecodeSearch(reply, {});
  for (size_t cut = 1; cut < reply.size(); ++cut) {
    SearchResult split = DecodeSearch(reply, {cut});
    EXPECT_EQ(whole.ok, split.ok) << "split at " << cut;
    EXPECT_EQ(whole.dump, split.dump) << "split at " << cut;
    if (whole.dump != split.dump) break;
  }
  return whole;
}

class OnlineSearchReplyTest : public testing_platform::PlatformTest {};

TEST_F(OnlineSearchReplyTest, LocationsTravelAsDifferencesAndInheritTheirValues) {
  online_test::SearchReply reply;
  reply.set_status(2);
  reply.set_hint(5);
  online_test::Location* a = reply.add_locations();
  a->set_x(1000);
  a->set_y(2000);
  a->set_link(77);
  a->set_tile(12);
  // Replaces one byte of a packed value: ffffff00 becomes ffff0b00, since 11 is 0b. The percentage
  // below does the same to ffff, giving ff28 for 40.
  a->set_type5(11);
  a->set_percent(40);
  a->set_kind(0x1FF);  // low 8 bits kept
  online_test::Location* b = reply.add_locations();
  // Added to the previous location: 1000 + 5 and 2000 - 3 give 1005,1997.
  b->set_x(5);
  b->set_y(-3);
  b->set_name("Plaça del Poble");
  b->set_value9(-30);
  // Sends only the link, and still shows the second location's name and its -30. Unlike route
  // segments, locations do inherit their text.
  online_test::Location* c = reply.add_locations();  // nothing sent
  c->set_link(78);
  SearchResult r = DecodeSearchEverySplit(Framed(reply));
  ASSERT_TRUE(r.ok);
  const std::string expected =
      "status 2 hint 5 complete 1\n"
      "location 1000,2000 0 77 12 '' 2147483647 255 ffff0b00 ff28 ff\n"
      "location 1005,1997 0 77 12 'Plaça del Poble' -30 255 ffff0b00 ff28 ff\n"
      "location 1005,1997 0 78 12 'Plaça del Poble' -30 255 ffff0b00 ff28 ff\n";
  EXPECT_EQ(expected, r.dump);
}

// An area at level 0 without texts takes both names of the area before it. The third, at level 2,
// sends its own name and its full name stays empty. Numbers such as the -9 are inherited by all.
TEST_F(OnlineSearchReplyTest, AreasInheritValuesAndTakeThePreviousNamesWhereTheRulesSay) {
  online_test::SearchReply reply;
  online_test::Admin* a = reply.add_admins();
  a->set_area(4);
  a->set_level(0);
  a->set_signed1(-9);
  a->set_name("Andorra la Vella");
  a->set_full_name("Andorra la Vella, Andorra");
  online_test::Admin* b = reply.add_admins();  // level 0, no texts
  b->set_value2(3);
  online_test::Admin* c = reply.add_admins();
  c->set_level(2);
  c->set_name("Escaldes");
  SearchResult r = DecodeSearchEverySplit(Framed(reply));
  ASSERT_TRUE(r.ok);
  const std::string expected =
      "status 0 hint 0 complete 1\n"
      "admin 4 0 0 0 0 -9 0 'Andorra la Vella' 'Andorra la Vella, Andorra'\n"
      "admin 4 3 0 0 0 -9 0 'Andorra la Vella' 'Andorra la Vella, Andorra'\n"
      "admin 4 3 0 0 2 -9 0 'Escaldes' ''\n";
  EXPECT_EQ(expected, r.dump);
}

// A text of 127 or 511 units just fits with its terminator. One unit more and the whole text is
// dropped, not shortened, while decoding continues successfully.
TEST_F(OnlineSearchReplyTest, FixedTextsTakeWhatFitsAndDropTheRest) {
  // Capacities 128 and 512 units count the terminator.
  struct Case {
    size_t nameBytes, fullNameBytes;
    bool kept;
  } cases[] = {{127, 511, true}, {128, 512, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nameBytes);
    online_test::SearchReply reply;
    online_test::Admin* a = reply.add_admins();
    a->set_name(std::string(c.nameBytes, 'n'));
    a->set_full_name(std::string(c.fullNameBytes, 'f'));
    reply.add_admins()->set_level(3);  // no fallback at level 3 for the full name
    wayline_test::CaptureLog* capture = log;
    // The log may already hold reports from the previous case, so only the increase is counted.
    const int before = capture->Count("Assert - \"false\"");
    SearchResult r = DecodeSearchEverySplit(Framed(reply));
    ASSERT_TRUE(r.ok);
    const std::string name = c.kept ? std::string(c.nameBytes, 'n') : std::string();
    const std::string full = c.kept ? std::string(c.fullNameBytes, 'f') : std::string();
    EXPECT_NE(std::string::npos, r.dump.find("'" + name + "' '" + full + "'\n")) << r.dump;
    const int reports = capture->Count("Assert - \"false\"") - before;
    // Each decode drops two texts, and DecodeSearchEverySplit decodes once per byte of the reply:
    // one whole and size minus 1 splits.
    EXPECT_EQ(c.kept ? 0 : 2 * int(Framed(reply).size()), reports) << "one report per dropped field and decode";
  }
}

// The second reply replaces the first one's location and its completed state. Without the end key
// its data is kept and both calls succeed, but complete stays 0.
TEST_F(OnlineSearchReplyTest, ReplyWithoutEndKeyStaysIncompleteAndBeginClearsOldResults) {
  online_test::SearchReply first;
  first.add_locations()->set_name("old");
  online_test::SearchReply second;
  second.set_status(8);
  second.add_locations()->set_name("new");
  CLocationEngine l;
  std::string a = Framed(first);
  ASSERT_TRUE(l.DecodeOnlineSearchResponse(reinterpret_cast<const uint8*>(a.data()), uint32(a.size())));
  ASSERT_TRUE(l.DecodeOnlineSearchResponse(nullptr, 0));
  std::string b = Framed(second);
  b.pop_back();  // no end key
  ASSERT_TRUE(l.DecodeOnlineSearchResponse(reinterpret_cast<const uint8*>(b.data()), uint32(b.size())));
  ASSERT_TRUE(l.DecodeOnlineSearchResponse(nullptr, 0));
  EXPECT_EQ("status 8 hint 0 complete 0\nlocation 2147483647,2147483647 0 -1 -1 'new' 2147483647 0 ffffff00 ffff ff\n",
            DumpSearch(l));
}

// One thread decodes while the other reads the growing list under the results lock. The reader
// checks only properties that hold at every moment, and the exact contents are checked after the
// join.
TEST_F(OnlineSearchReplyTest, ResultsReadWhileTheReplyArrivesOnAnotherThread) {
  online_test::SearchReply reply;
  for (int i = 0; i < 400; ++i) {
    online_test::Location* loc = reply.add_locations();
    // Each location lies 1 further than the one before, so the item at index i ends at i + 1 and
    // the last of 400 at 400.
    loc->set_x(1);
    loc->set_name("Item " + std::to_string(i));
  }
  const std::string bytes = Framed(reply);
  CLocationEngine l;
  std::atomic<bool> done{false};
  std::thread http([&] {
    // Seven bytes are less than one location, so items are often only partly filled when the
    // reader looks.
    for (size_t at = 0; at < bytes.size(); at += 7) {
      size_t n = std::min<size_t>(7, bytes.size() - at);
      EXPECT_TRUE(l.DecodeOnlineSearchResponse(reinterpret_cast<const uint8*>(bytes.data()) + at, uint32(n)));
    }
    done = true;
  });
  int32 lastSeen = 0;
  bool ordered = true;
  while (!done) {
    // Held for a single look and released at the end of each pass, which lets the decoding thread
    // continue between looks.
    tq7PAutoLock hold(l.GetResultsLock());
    // The loop stops one short of the count, because the last item may still be waiting for its
    // remaining fields.
    const uint32 n = l.m_results.results.size();
    // Every finished item lies one step east of the one before it.
    for (uint32 i = 1; i + 1 < n; ++i)
      ordered = ordered && l.m_results.results[i].values[0] == l.m_results.results[i - 1].values[0] + 1;
    // Stays 0 if no look found a result before the decoding was done, hence the two accepted
    // values below.
    if (n) lastSeen = l.m_results.results[0].values[0];
  }
  http.join();
  EXPECT_TRUE(ordered);
  EXPECT_TRUE(lastSeen == 0 || lastSeen == 1);
  // The ending call waits for the join, so it cannot overtake a piece still being decoded on the
  // other thread.
  ASSERT_TRUE(l.DecodeOnlineSearchResponse(nullptr, 0));
  ASSERT_EQ(400u, l.m_results.results.size());
  EXPECT_EQ(400, l.m_results.results[399].values[0]);
  EXPECT_TRUE(l.m_results.complete);
}

}  // namespace
