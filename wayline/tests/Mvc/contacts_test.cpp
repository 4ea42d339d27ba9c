// A person of the address book handed over field by field, as the host's
// natives do (create, then per address a group of fields, then the fields
// outside any address), on the engine started through the common UI: the
// places with their address fields, coordinates, contact entries, name and
// icon, and the pairs kept for the rest.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ApiImpl/product_root.h"
#include "Engine/ApiImpl/ServicesManagerImpl.h"
#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/TQ7CommonUi/mvc/contactsutil/ContactInfo.h"
#include "Engine/TQ7CommonUi/mvc/contactsutil/ContactsManager.h"
#include "support/ui_views.h"
#include "Platform/Periphery/ApiString.h"
#include "support/common_ui_host.h"
#include "support/contact_pick_recorder.h"

namespace {

using mvc::CContactInfo;
using tq7ApiImpl::TStringImpl;

std::string Utf8(const tq7Api::IString& s) { return std::string(tq7PAString(s.GetBuffer(), s.GetLength()).GetString()); }

// One group of fields (start, the fields, end) or, with group false, fields
// outside any address.
struct Group {
  bool group;
  std::vector<std::pair<int32, const char*>> fields;
};

class ContactsTest : public wayline_test::CommonUiHost {
 protected:
  void SetUp() override {
    CommonUiHost::SetUp();
    if (HasFatalFailure()) return;
    WriteUiStrings({{209, u"No name"}, {130, u"Searching..."}});
    // The screen controller, which the start hooks to the engine.
    ASSERT_NE(nullptr, CNavInstructionsRenderer::GetInstance());
    ASSERT_EQ(0, StartCommonUi());
  }
  void Play(CContactInfo& c, const std::vector<Group>& groups) {
    for (const Group& g : groups) {
      if (g.group) {
        ASSERT_EQ(0, c.startGroupOfFields());
      }
      for (const auto& f : g.fields) ASSERT_EQ(0, c.addField(f.first, TStringImpl(f.second)));
      if (g.group) c.endGroupOfFields();
    }
  }
  static std::string Coordinates(const tq7Api::ILandmark& l) {
    const tq7Api::ICoordinates& c = l.GetQualifiedCoordinates().GetCoordinates();
    if (!c.IsValid()) return "none";
    char b[64];
    snprintf(b, sizeof b, "%.4f %.4f", c.GetLatitude(), c.GetLongitude());
    return b;
  }
};

TEST_F(ContactsTest, AddressGroupsBecomePlacesNamedAfterThePerson) {
  CContactInfo c;
  Play(c, {{true, {{16, "Carrer Major"}, {17, "3"}, {0, "Encamp"}, {3, "Encamp parish"}, {1, "Andorra"},
                   {2, "AND"}, {13, "AD200"}, {12, "+376 123456"}}},
           {false, {{5, "Anna"}, {9, "Puig"}, {6, "Carrer Major 3, Encamp"}, {11, "anna@example.org"}}}});
  ASSERT_EQ(1, c.GetPlaces().Count());
  const CJSRLandmark& place = *c.GetPlaces().At(0);
  const struct {
    uint32 index;
    const char* text;
  } fields[] = {{5, "Carrer Major"}, {6, "3"}, {9, "Encamp"}, {10, "Encamp parish"}, {13, "Andorra"}, {14, "AND"},
                {7, "AD200"}};
  for (const auto& f : fields) EXPECT_EQ(f.text, Utf8(place.GetAddressInfo().GetField(f.index))) << f.index;
  // The name comes from the pairs that arrive after the group: the place
  // was named when its group ended.
  EXPECT_EQ(22062u, place.GetIcon().GetId());
  EXPECT_EQ("none", Coordinates(place));
  // Entries after the group went to every place.
  ASSERT_EQ(2, place.GetContactInfo().Count());
  EXPECT_EQ(0, place.GetContactInfo().GetType(0));
  EXPECT_EQ("+376 123456", Utf8(place.GetContactInfo().GetValue(0)));
  EXPECT_EQ(1, place.GetContactInfo().GetType(1));
  EXPECT_EQ(3u, c.GetPairs().size());
  EXPECT_EQ(1, c.CountPairs(CContactInfo::kOneLineAddress));

  // With the name parts first, the place carries the person's name.
  struct {
    std::vector<std::pair<int32, const char*>> names;
    std::string name;
  } rows[] = {{{{5, "Anna"}, {9, "Puig"}}, "Anna Puig"}, {{{9, "Puig"}}, "Puig"}, {{{5, "Anna"}}, "Anna"},
              {{{5, "Old"}, {5, "Anna"}}, "Anna"}};
  for (const auto& r : rows) {
    CContactInfo named;
    Play(named, {{false, r.names}, {true, {{0, "Encamp"}}}});
    ASSERT_EQ(1, named.GetPlaces().Count());
    EXPECT_EQ(r.name, Utf8(named.GetPlaces().At(0)->GetName()));
  }
}

TEST_F(ContactsTest, CoordinatesOnlyGroupsAndUnnamedPlaces) {
  // A group of coordinates only is a place of its own when it comes first.
  CContactInfo located;
  Play(located, {{true, {{7, "45.5 12.25"}}}});
  ASSERT_EQ(1, located.GetPlaces().Count());
  EXPECT_EQ("45.5000 12.2500", Coordinates(*located.GetPlaces().At(0)));
  EXPECT_EQ("No name", Utf8(located.GetPlaces().At(0)->GetName())) << "no name and no address: text 209";

  // It merges into the first real address that follows.
  CContactInfo merged;
  Play(merged, {{true, {{7, "  42.5345   1.5803 "}}}, {true, {{16, "Carrer Major"}}}, {true, {{0, "Ordino"}}}});
  ASSERT_EQ(2, merged.GetPlaces().Count());
  EXPECT_EQ("42.5345 1.5803", Coordinates(*merged.GetPlaces().At(0)));
  EXPECT_EQ("Carrer Major", Utf8(merged.GetPlaces().At(0)->GetAddressInfo().GetField(5)));
  EXPECT_EQ("none", Coordinates(*merged.GetPlaces().At(1)));
  EXPECT_FALSE(Utf8(merged.GetPlaces().At(1)->GetName()).empty()) << "named after its address";

  // Texts that are not two complete coordinates make no place.
  for (const char* bad : {"45.5", "95 12", "45.5 12.25 3", "north east", ""}) {
    CContactInfo c;
    Play(c, {{true, {{7, bad}}}});
    EXPECT_EQ(0, c.GetPlaces().Count()) << bad;
  }
  // A second coordinates-only group after a place is dropped.
  CContactInfo twice;
  Play(twice, {{true, {{0, "Canillo"}}}, {true, {{7, "42.5665 1.5990"}}}});
  ASSERT_EQ(1, twice.GetPlaces().Count());
  EXPECT_EQ("42.5665 1.5990", Coordinates(*twice.GetPlaces().At(0))) << "coordinates go to the first place";
}

TEST_F(ContactsTest, GroupsDoNotNestAndCopiesKeepPairsAndPlaces) {
  CContactInfo c;
  ASSERT_EQ(0, c.startGroupOfFields());
  EXPECT_EQ(-1, c.startGroupOfFields());
  EXPECT_TRUE(c.IsGroupOpen());
  ASSERT_EQ(0, c.addField(0, TStringImpl("Encamp")));
  c.endGroupOfFields();
  EXPECT_FALSE(c.IsGroupOpen());
  ASSERT_EQ(0, c.addField(6, TStringImpl("Plaça del Poble, Andorra la Vella")));
  ASSERT_EQ(0, c.addField(20, TStringImpl("kept, not read")));
  CContactInfo copy;
  copy.CopyFrom(c);
  ASSERT_EQ(1, copy.GetPlaces().Count());
  EXPECT_EQ("Encamp", Utf8(copy.GetPlaces().At(0)->GetAddressInfo().GetField(9)));
  ASSERT_EQ(2u, copy.GetPairs().size());
  EXPECT_EQ(6, copy.GetPairs()[0].field);
  EXPECT_EQ("Plaça del Poble, Andorra la Vella", std::string(tq7PAString(copy.GetPairs()[0].text.GetString()).GetString()));
}

// ---- the contacts manager: a person handed over becomes a located place ----

using mvc::ContactsManagerImpl;
using mvc::IContactManager;

class ContactsManagerTest : public ContactsTest {
 protected:
  void SetUp() override {
    ContactsTest::SetUp();
    if (HasFatalFailure()) return;
    // The Andorra map with its keyword index, which the searches read.
    ASSERT_NE(nullptr, apiimpl_test::WriteAndorraMap(*Manager(), true));
    mvc::SetViewFactory(&views);
    manager = static_cast<ContactsManagerImpl*>(IContactManager::getInstance());
    ASSERT_NE(nullptr, manager->getSearch()) << "made from the controller's search";
    manager->setListener(&screen);
  }
  void TearDown() override {
    IContactManager::releaseInstance();
    views.DestroyOpenDialogs();
    mvc::SetViewFactory(nullptr);
    ContactsTest::TearDown();
  }
  // The host's natives: a new contact info filled as the groups say, then
  // handed to the manager.
  int32 Pick(const std::vector<Group>& groups) {
    CContactInfo c;
    Play(c, groups);
    return IContactManager::getInstance()->setContactInfo(&c);
  }
  bool WaitForPick(size_t calls = 1) {
    return TickFor([&] { return screen.calls.size() >= calls; });
  }

  wayline_test::RecordingViewFactory views;
  wayline_test::ContactPickRecorder screen;
  ContactsManagerImpl* manager = nullptr;
};

TEST_F(ContactsManagerTest, ALocatedAddressIsTakenAtOnceAndTheOwnListenerShowsIt) {
  ASSERT_EQ(0, Pick({{true, {{16, "Carrer Major"}, {0, "Encamp"}, {7, "42.5345 1.5803"}}}, {false, {{5, "Anna"}}}}));
  EXPECT_EQ(std::vector<std::string>{"located"}, screen.calls);
  EXPECT_TRUE(views.messages.empty()) << "no progress dialog";
  EXPECT_EQ(int32(tq7CommonUi::CTQ7CommonUiSearch::kIdle), manager->getSearch()->GetCurrentSearchKind());
  EXPECT_EQ(&screen, manager->getListener()) << "the screen clears it itself";

  // Without a screen's listener the manager's own shows the place on the
  // map and keeps it among the recent places.
  manager->setListener(nullptr);
  CNavInstructionsRenderer* controller = CNavInstructionsRenderer::GetInstance();
  ASSERT_TRUE(controller->InitializeStores());
  const int32 recent = controller->GetPlaceCount(CNavInstructionsRenderer::kStoreHistory);
  ASSERT_EQ(0, Pick({{false, {{5, "Anna"}, {9, "Puig"}}}, {true, {{0, "Ordino"}, {7, "42.5560 1.5331"}}}}));
  ASSERT_EQ(1u, controller->GetBubbleItems().size());
  EXPECT_EQ("Anna Puig", std::string(tq7PAString(controller->GetBubbleItems()[0].name).GetString()));
  EXPECT_NEAR(42.5560, controller->GetBubbleItems()[0].latitude, 1e-6);
  EXPECT_EQ(recent + 1, controller->GetPlaceCount(CNavInstructionsRenderer::kStoreHistory));
  EXPECT_EQ(nullptr, manager->getListener());
  EXPECT_EQ(1u, screen.calls.size()) << "the screen heard nothing of the second pick";
}

TEST_F(ContactsManagerTest, AOneLineAddressIsSearchedAroundTheReferencePlace) {
  CJSRLandmark reference;
  reference.GetQualifiedCoordinates().GetCoordinates().Set(42.5078, 1.5211, 0);
  ASSERT_EQ(0, manager->setReferenceLandmark(&reference));
  ASSERT_EQ(0, Pick({{false, {{6, "meritxell"}}}}));
  EXPECT_TRUE(views.messages.empty()) << "no progress dialog for a free-text search";
  ASSERT_TRUE(WaitForPick());
  ASSERT_EQ(std::vector<std::string>{"places"}, screen.calls);
  EXPECT_NE(screen.names.end(), std::find(screen.names.begin(), screen.names.end(), "Avinguda Meritxell"));

  // Nothing found on the map: the screen hears null.
  screen.calls.clear();
  ASSERT_EQ(0, Pick({{false, {{6, "zzqxv nowhere"}}}}));
  ASSERT_TRUE(WaitForPick());
  EXPECT_EQ(std::vector<std::string>{"none"}, screen.calls);
}

TEST_F(ContactsManagerTest, OneAddressWithoutCoordinatesIsSearchedBehindAProgressDialog) {
  ASSERT_EQ(0, Pick({{true, {{16, "Avinguda Meritxell"}, {0, "Andorra la Vella"}, {1, "Andorra"}, {2, "AND"}}}}));
  ASSERT_EQ(1u, views.messages.size());
  EXPECT_EQ("Searching...", views.messages[0]) << "text 130";
  ASSERT_TRUE(WaitForPick());
  EXPECT_EQ(1, views.dialogs[0]->closeRequests) << "the progress dialog closed when the search ended";
  ASSERT_EQ(1u, screen.calls.size());
  EXPECT_EQ("places", screen.calls[0]);
  EXPECT_FALSE(screen.names.empty());
}

TEST_F(ContactsManagerTest, SeveralCandidatesAreChosenInTheListFirstAddressesThenOneLineAddresses) {
  // (Free-text searches run around this place: there is no position fix.)
  CJSRLandmark reference;
  reference.GetQualifiedCoordinates().GetCoordinates().Set(42.5078, 1.5211, 0);
  ASSERT_EQ(0, manager->setReferenceLandmark(&reference));
  ASSERT_EQ(0, Pick({{true, {{16, "Carrer Major"}, {0, "Encamp"}}},
                     {true, {{16, "Avinguda Meritxell"}, {0, "Andorra la Vella"}, {1, "Andorra"}, {2, "AND"}}},
                     {false, {{6, "meritxell"}}}}));
  EXPECT_TRUE(screen.calls.empty());
  mvc::SimpleTextListControllerImpl* chooser = manager->getChooser();
  ASSERT_NE(nullptr, chooser);
  GenericModelImpl* rows = chooser->getModel();
  ASSERT_EQ(3, rows->getItemsCount(0));
  CTQ7CommonUiUtil* util = CTQ7CommonUiUtil::Get();
  for (int32 i = 0; i < 2; ++i) {
    tq7ApiImpl::TStringImpl formatted;
    util->FormatAddressFields(formatted, *manager->getContact()->GetPlaces().GetAt(i), nullptr, false);
    EXPECT_EQ(Utf8(formatted), wayline_test::UiText(rows->getSimpleText(0, i))) << i;
  }
  EXPECT_EQ("meritxell", wayline_test::UiText(rows->getSimpleText(0, 2)));
  ASSERT_NE(nullptr, views.Last());

  // Row 1: the second address is searched behind the progress dialog.
  views.Last()->Tap(0, 1);
  EXPECT_EQ(1u, views.messages.size());
  EXPECT_EQ(int32(tq7CommonUi::CTQ7CommonUiSearch::kAddress), manager->getSearch()->GetCurrentSearchKind());
  ASSERT_TRUE(WaitForPick());
  EXPECT_EQ(1u, screen.calls.size());

  // Row 2 of a new choice: the one-line address, without a dialog.
  screen.calls.clear();
  ASSERT_EQ(0, Pick({{true, {{0, "Encamp"}}}, {false, {{6, "meritxell"}}}}));
  ASSERT_NE(nullptr, manager->getChooser());
  ASSERT_EQ(2, manager->getChooser()->getModel()->getItemsCount(0));
  views.Last()->Tap(0, 1);
  EXPECT_EQ(1u, views.messages.size());
  ASSERT_TRUE(WaitForPick());
  EXPECT_EQ(std::vector<std::string>{"places"}, screen.calls);
}

TEST_F(ContactsManagerTest, RefusedPicksAndFailedSearchesEndWithOneReport) {
  // A contact handed in with a group open: refused, nothing reported.
  CContactInfo open;
  ASSERT_EQ(0, open.startGroupOfFields());
  EXPECT_EQ(-1, manager->setContactInfo(&open));
  EXPECT_TRUE(screen.calls.empty());
  // Nothing to search.
  EXPECT_EQ(-1, Pick({{false, {{5, "Anna"}, {12, "+376 1"}}}}));
  EXPECT_EQ(std::vector<std::string>{"none"}, screen.calls);

  // A search that ends with an error: nothing found (-11) or another error,
  // the screen is told either way and the progress dialog goes.
  for (int code : {-11, -3}) {
    SCOPED_TRACE(code);
    screen.calls.clear();
    ASSERT_EQ(0, Pick({{true, {{0, "Encamp"}}}}));
    ASSERT_NE(nullptr, manager->getProgressDialog());
    manager->OnSearchError(code, nullptr);
    EXPECT_EQ(nullptr, manager->getProgressDialog());
    EXPECT_EQ(1, views.dialogs.back()->closeRequests);
    ASSERT_FALSE(screen.calls.empty());
    EXPECT_EQ("none", screen.calls[0]);
    ASSERT_TRUE(TickFor([&] { return manager->getSearch()->GetCurrentSearchKind() ==
                                     int32(tq7CommonUi::CTQ7CommonUiSearch::kIdle); }));
  }
}

TEST_F(ContactsManagerTest, OneManagerUntilReleasedAndTheEnginesEndReleasesIt) {
  EXPECT_EQ(manager, IContactManager::getInstance());
  IContactManager::releaseInstance();
  EXPECT_EQ(nullptr, ContactsManagerImpl::Existing());
  IContactManager* again = IContactManager::getInstance();
  ASSERT_NE(nullptr, again);
  EXPECT_EQ(again, ContactsManagerImpl::Existing());
  // The controller's services go with the engine: the manager goes first,
  // with the search it made from theirs.
  init->Release();
  init = nullptr;
  tq7Api::IServicesManager::ReleaseServicesManager();
  EXPECT_EQ(nullptr, ContactsManagerImpl::Existing());
}

}  // namespace
