// The landmark exchange over the running engine: a store of Andorra's
// places made through the engine's store manager is exported as an
// exchange document (read by ElementTree through lmx_check.py and by
// xmllint), imported into a new store that then holds the same landmarks
// under the same categories, saved as a binary landmark list and read back,
// and the recent landmarks keep their entries across an engine restart.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "Engine/JSR293/Landmarks/LandmarkStoreMgr.h"
#include "Engine/ApiImpl/ServicesManagerImpl.h"
#include "OsmRoads.h"
#include "landmark_fixture.h"
#include "lmx_outside.h"
#include "support/service_host.h"

namespace landmarks_test {
namespace {

using tq7Api::ILandmarkStoreManager;
using tq7ApiImpl::TStringImpl;

class ExchangeOverTheEngine : public wayline_test::ServiceHost {
 protected:
  CLandmarkStoreMgr& mgr() { return client().GetLandmarkStoreMgr(); }
  // name -> sorted category names of every landmark of the store
  std::map<std::string, std::set<std::string>> Content(tq7Api::ILandmarkStore& store) {
    std::map<std::string, std::set<std::string>> out;
    tq7Api::ILandmarkList* list = nullptr;
    EXPECT_EQ(0, store.CreateLandmarkList(list, -1));
    for (uint32 i = 0; list && i < list->GetCount(); ++i) {
      tq7ApiImpl::CCategoryListImpl cats;
      EXPECT_EQ(0, store.GetLandmarkCategories(cats, list->GetAt(i)->GetId()));
      std::set<std::string>& names = out[Utf8(list->GetAt(i)->GetName())];
      for (uint32 c = 0; c < cats.GetCount(); ++c) names.insert(Utf8(cats.GetAt(c)->GetName()));
    }
    if (list) list->Release();
    return out;
  }
};

TEST_F(ExchangeOverTheEngine, AStoreOfAndorraGoesOutAndComesBackWithItsCategories) {
  std::vector<osmroads::Place> places = osmroads::ReadPlaces(std::string(WAYLINE_OSM_DATA) + "/andorra.osm.pbf");
  ASSERT_GT(places.size(), 200u);
  ASSERT_TRUE(MakeEngine());
  const int32 fav = mgr().CreateLandmarkStore(TStringImpl(u"Favourites"), ILandmarkStoreManager::EPublic, -1, nullptr);
  ASSERT_EQ(0x1000000, fav);
  tq7Api::ILandmarkStore* store = mgr().OpenLandmarkStore(fav);
  ASSERT_NE(nullptr, store);
  CJSRLandmarkCategoryRecord ski;
  ski.SetName(u"Ski & Snow");
  ASSERT_EQ(0, store->AddCategory(ski));
  std::set<std::string> names;
  for (uint32 i = 0; i < 200; ++i) {
    const osmroads::Place& p = places[i];
    if (!names.insert(p.name).second) continue;
    CJSRLandmark l = Landmark(p.name, p.point.second / 100000.0, p.point.first / 100000.0);
    l.Address().Field(9).Set(U16(p.value).c_str());
    l.Address().Field(14).Set(u"AND");
    l.GetContactInfo().AddField(TStringImpl(u"tel"), TStringImpl(U16("+376 " + std::to_string(800000 + i)).c_str()), 0);
    l.GetContactInfo().AddField(TStringImpl(u"web"), TStringImpl(u"https://andorra.example/?a=1&b=2"), 2);
    ASSERT_EQ(0, store->AddLandmark(l, i % 3 ? int32(i % 15) : int32(ski.GetId()))) << p.name;
    if (i % 4 == 0) {
      ASSERT_EQ(0, store->AddLandmark(l, 7));  // a second category
    }
  }
  const auto before = Content(*store);
  ASSERT_EQ(names.size(), before.size());

  // the services manager's converter over the client's stores
  tq7Api::ILandmarkExport& converter = *manager.GetLandmarkExport();
  const std::string file = phone + "favourites.lmx";
  ASSERT_EQ(0, converter.ExportStoreToFile(TStringImpl(U16(file).c_str()), *store, nullptr));
  const std::string lines = LmxCheck(file);
  EXPECT_EQ(std::string::npos, lines.find("ERROR")) << lines.substr(0, 2000);
  EXPECT_EQ(long(before.size()), std::count(lines.begin(), lines.end(), '\n'));
  EXPECT_NE(std::string::npos, lines.find("Andorra la Vella|")) << lines.substr(0, 2000);
  EXPECT_NE(std::string::npos, lines.find("|Ski & Snow|")) << lines.substr(0, 2000);
  EXPECT_NE(std::string::npos, lines.find("countryCode=AND,city=")) << lines.substr(0, 2000);
  EXPECT_EQ("", LmxValidate(file, phone));

  // into a new store: the same landmarks under the same categories
  const int32 copyId = mgr().CreateLandmarkStore(TStringImpl(u"Copy"), ILandmarkStoreManager::EPublic, -1, nullptr);
  tq7Api::ILandmarkStore* copy = mgr().OpenLandmarkStore(copyId);
  ASSERT_NE(nullptr, copy);
  ASSERT_EQ(0, converter.ImportToStore(TStringImpl(U16(file).c_str()), *copy, nullptr, false));
  EXPECT_EQ(before, Content(*copy));

  // a binary landmark list of the store, read back
  tq7Api::ILandmarkList* all = nullptr;
  ASSERT_EQ(0, store->CreateLandmarkList(all, -1));
  const TStringImpl listFile(U16(phone + "favourites.bin").c_str());
  ASSERT_EQ(0, converter.ExportToBinaryFile(listFile, *all, false));
  EXPECT_EQ(-5, converter.ExportToBinaryFile(listFile, *all, false));
  tq7Api::ILandmarkList* back = nullptr;
  ASSERT_EQ(0, converter.ImportFromBinaryFile(back, listFile));
  ASSERT_EQ(all->GetCount(), back->GetCount());
  for (uint32 i = 0; i < all->GetCount(); ++i) {
    EXPECT_EQ(Utf8(all->GetAt(i)->GetName()), Utf8(back->GetAt(i)->GetName()));
    EXPECT_EQ(all->GetAt(i)->GetId(), back->GetAt(i)->GetId());
    EXPECT_EQ(fav, back->GetAt(i)->GetStoreId());
    EXPECT_EQ(all->GetAt(i)->GetQualifiedCoordinates().GetCoordinates().GetLatitude(),
              back->GetAt(i)->GetQualifiedCoordinates().GetCoordinates().GetLatitude());
    EXPECT_EQ(Utf8(all->GetAt(i)->GetAddressInfo().GetField(9)), Utf8(back->GetAt(i)->GetAddressInfo().GetField(9)));
    EXPECT_EQ(2, back->GetAt(i)->GetContactInfo().Count());
  }
  const std::string listed = RunCommand("python3 " WAYLINE_LMK_LIST " '" + phone + "favourites.bin'");
  EXPECT_EQ(long(all->GetCount()), std::count(listed.begin(), listed.end(), '\n'));
  EXPECT_EQ(std::string::npos, listed.find("ERROR"));
  back->Release();

  // recent landmarks, then a restart
  const TStringImpl recentFile(U16(phone + "Data/Landmarks/recent.bin").c_str());
  std::vector<std::string> recent;
  {
    tq7Api::IRecentLandmarks* r = nullptr;
    ASSERT_EQ(0, manager.Produce(r, recentFile));
    for (uint32 i = 0; i < 4; ++i) ASSERT_EQ(0, r->Add(*all->GetAt(i * 7)));
    for (int32 i = 0; i < r->GetCount(); ++i) recent.push_back(Utf8(r->GetAt(i)->GetName()));
    manager.Release(r);
  }
  all->Release();
  mgr().ReleaseLandmarkStore(store);
  mgr().ReleaseLandmarkStore(copy);
  DestroyEngine();
  ASSERT_TRUE(MakeEngine());
  tq7Api::IRecentLandmarks* r = nullptr;
  ASSERT_EQ(0, manager.Produce(r, recentFile));
  ASSERT_EQ(int32(recent.size()), r->GetCount());
  for (int32 i = 0; i < r->GetCount(); ++i) EXPECT_EQ(recent[size_t(i)], Utf8(r->GetAt(i)->GetName()));
  EXPECT_EQ(fav, r->GetAt(0)->GetStoreId());
  manager.Release(r);
  // the stores are there again with their content
  tq7Api::ILandmarkStore* again = mgr().OpenLandmarkStore(copyId);
  ASSERT_NE(nullptr, again);
  EXPECT_EQ(before, Content(*again));
  mgr().ReleaseLandmarkStore(again);
}

}  // namespace
}  // namespace landmarks_test
