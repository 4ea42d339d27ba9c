// The online map-location search against the scripted loopback server: the
// prepared search sent by the online client, the reply decoded on the HTTP
// worker and read on the tick thread through the combined search, and the
// failures the model reports.
#include <gtest/gtest.h>

#include <atomic>

#include "Engine/ApiImpl/OnlineMapLocationsSearchModel.h"
#include "Engine/JSR293/Geocoding/AtomicSearch.h"
#include "Engine/Landmarks/LandmarkCategories.h"
#include "Engine/Utils/HTTPOffboardSearch.h"
#include "Online/online_fixture.h"
#include "online_replies.pb.h"
#include "support/online_reply_owner.h"
#include "support/ready_searchable.h"
#include "support/search_finish_recorder.h"

namespace {

using namespace online_test;

std::string Utf8(const tq7Api::IString& s) {
  return tq7PAString(tq7PWString(s.GetBuffer(), uint32(s.GetLength())).GetString()).GetString();
}

using ReplyOwner = wayline_test::OnlineReplyOwner;

using WholeWorld = wayline_test::SearchArea;

using Listener = wayline_test::SearchFinishes;

std::string Framed(const std::string& body) { return std::string("\x03", 1) + body + std::string("\x04", 1); }

class OnlineLocationsTest : public OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    MakeOffboard();
    host.addresses[6] = {server->Base()};
    input.type = 1;
    input.owner = &owner;
    input.mapId = 31;
    input.query = tq7PWString("meritxell");
    input.position = vec2i(152180, 4250630);
    input.options = 0x22;
    model.reset(new COnlineMapLocationsSearchModel(offboard.get(), &host.statistics, &owner, &input));
    owner.model = model.get();
  }
  void TearDown() override {
    if (offboard) offboard->CancelSearch(&owner);
    model.reset();
    OnlineTest::TearDown();
  }
  static std::string ThreeLocations() {
    SearchReply reply;
    reply.set_status(0);
    reply.set_hint(19);
    const int32 deltas[3][2] = {{1000, 2000}, {5, -3}, {0, 0}};
    const char* names[3] = {"Avinguda Meritxell [Andorra la Vella;Andorra]", "Meritxell [Canillo;Andorra]",
                            "Santuari de Meritxell [Canillo;Andorra]"};
    for (int i = 0; i < 3; ++i) {
      Location* l = reply.add_locations();
      l->set_x(deltas[i][0]);
      l->set_y(deltas[i][1]);
      l->set_name(names[i]);
    }
    return Framed(reply.SerializeAsString());
  }

  ReplyOwner owner;
  TSearchInput input;
  std::unique_ptr<COnlineMapLocationsSearchModel> model;
};

TEST_F(OnlineLocationsTest, TheReplyIsReadThroughTheCombinedSearch) {
  const std::string body = ThreeLocations();
  ASSERT_TRUE(server->Script("/search_terra6", "[" + OnlineServer::Reply(200, body, "\"split\": 5") + "]"));
  ASSERT_TRUE(model->Initialize());
  WholeWorld area;
  CSearch* search = CSearch::Create(&area);
  search->AddSearchable(model.get());
  search->StartTextSearch(tq7ApiImpl::TStringImpl("meritxell"));
  EXPECT_FALSE(model->IsSearchFinished());
  ASSERT_TRUE(TickUntil([&] { return search->Poll(); }, 20000));
  ASSERT_TRUE(search->MergeIfComplete());
  ASSERT_EQ(3, search->Count());
  const CSearch& merged = *search;
  // Merged by name; positions as the differences add up.
  EXPECT_EQ("Avinguda Meritxell", Utf8(merged.GetAt(0)->GetName()));
  EXPECT_EQ("Meritxell", Utf8(merged.GetAt(1)->GetName()));
  EXPECT_EQ("Santuari de Meritxell", Utf8(merged.GetAt(2)->GetName()));
  const double expected[3][2] = {{0.02, 0.01}, {0.01997, 0.01005}, {0.01997, 0.01005}};
  for (int i = 0; i < 3; ++i) {
    CJSRLandmark l;
    ASSERT_TRUE(search->CopyAt(i, &l));
    EXPECT_NEAR(expected[i][0], l.GetQualifiedCoordinates().GetCoordinates().GetLatitude(), 1e-9) << i;
    EXPECT_NEAR(expected[i][1], l.GetQualifiedCoordinates().GetCoordinates().GetLongitude(), 1e-9) << i;
    EXPECT_EQ("Andorra", Utf8(l.GetAddressInfo().GetField(13))) << i;
    // The icon service's icon of a result without a location kind.
    EXPECT_EQ(6008, l.GetIconId()) << i;
  }
  int32 error = -1;
  EXPECT_EQ(0, search->GetLastFinished()->GetAlgError(&error));
  // The request on the wire is the prepared search input.
  std::vector<ServerRequest> r = server->Requests();
  ASSERT_EQ(1u, r.size());
  EXPECT_EQ(Body(HTTPOffboardSearch::Encode(input)), r[0].body);
  search->Release();
}

TEST_F(OnlineLocationsTest, ServerFailuresEndTheModel) {
  struct Case {
    int status;
    int32 error;
  } cases[] = {{409, -10}, {503, -15}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    server->Clear();
    ASSERT_TRUE(server->Script("/search_terra6", "[" + OnlineServer::Reply(c.status, "x") + "]"));
    model.reset(new COnlineMapLocationsSearchModel(offboard.get(), &host.statistics, &owner, &input));
    owner.model = model.get();
    owner.error = 0;
    ASSERT_TRUE(model->Initialize());
    model->AsyncSearchText(tq7ApiImpl::TStringImpl(""), nullptr, 0);
    ASSERT_TRUE(TickUntil([&] { return model->IsSearchFinished(); }, 20000));
    EXPECT_EQ(c.error, owner.error.load());
    EXPECT_EQ(0, model->Count());
  }
}

TEST_F(OnlineLocationsTest, ARefusedSendEndsAtOnceWithoutTheListener) {
  host.addresses[6] = {""};  // no search address: the client refuses
  ASSERT_TRUE(model->Initialize());
  Listener heard;
  model->AsyncSearchAround(vec2i(0, 0), &heard, nullptr);
  EXPECT_TRUE(model->IsSearchFinished());
  int32 error = 0;
  EXPECT_EQ(17, model->GetAlgError(&error));
  EXPECT_EQ(17, error);
  EXPECT_EQ(1, log->CountLevel(TQ7_LOG_ERROR,
                               "COnlineMapLocationsSearchModel::AsyncSearchAround() - Failed to send command!"));
  model->AsyncSearchText(tq7ApiImpl::TStringImpl("x"), &heard, 0);
  EXPECT_EQ(1, log->CountLevel(TQ7_LOG_ERROR, "COnlineMapLocationsSearchModel::AsyncSearchText - Failed to send command!"));
  EXPECT_EQ(0, heard.finished);
  TickFor(20);
  EXPECT_EQ(0u, server->Requests().size());
}

TEST_F(OnlineLocationsTest, ASecondInitializeKeepsTheFirstStore) {
  ASSERT_TRUE(model->Initialize());
  const std::string body = ThreeLocations();
  ASSERT_TRUE(model->FeedReply(reinterpret_cast<const uint8*>(body.data()), uint32(body.size())));
  ASSERT_TRUE(model->FeedReply(nullptr, 0));
  ASSERT_EQ(3, model->Count());
  EXPECT_FALSE(model->Initialize());
  EXPECT_EQ(1, log->Count("NULL == m_pLocationStorage"));
  EXPECT_EQ(3, model->Count());
  EXPECT_TRUE(model->IsSearchFinished());
  EXPECT_EQ(nullptr, model->GetAt(3));
  CJSRLandmark out;
  out.SetName(u"kept");
  model->CopyAt(-1, &out, 255);
  EXPECT_EQ("kept", Utf8(out.GetName()));
  model->CopyAt(2, &out, 0x10);
  EXPECT_EQ("Santuari de Meritxell", Utf8(out.GetName()));
  EXPECT_FALSE(model->SetCategoryFilter(tq7ApiImpl::CListImpl<tq7Api::ILandmarkCategory, CJSRLandmarkCategoryRecord>()));
  EXPECT_EQ(1, log->Count("\"false\""));
}

TEST_F(OnlineLocationsTest, WithoutAStoreNothingIsRead) {
  EXPECT_TRUE(model->FeedReply(nullptr, 0));
  EXPECT_TRUE(model->IsSearchFinished());
  EXPECT_EQ(0, model->Count());
  int32 error = 0;
  EXPECT_EQ(5, model->GetAlgError(&error));
  EXPECT_EQ(0u, model->GetAdminAreaCount());
  EXPECT_EQ(nullptr, model->GetAdminArea(0));
  EXPECT_GE(log->Count("NULL != m_pLocationStorage"), 3);
  EXPECT_EQ(1, log->Count("index < GetAdminAreaCount()"));
}

TEST_F(OnlineLocationsTest, CancelEndsTheRequestWithTheReason) {
  ASSERT_TRUE(server->Script("/search_terra6", "[" + OnlineServer::Reply(200, ThreeLocations(), "\"hold\": true") + "]"));
  ASSERT_TRUE(model->Initialize());
  model->AsyncSearchText(tq7ApiImpl::TStringImpl("x"), nullptr, 0);
  ASSERT_TRUE(TickUntil([&] { return server->Requests().size() == 1; }, 20000));
  model->Cancel(11);
  EXPECT_TRUE(model->IsSearchFinished());
  int32 error = 0;
  EXPECT_EQ(11, model->GetAlgError(&error));
}

}  // namespace
