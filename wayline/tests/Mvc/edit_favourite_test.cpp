// The edit-favourite form over the real favourites store of the engine
// started through the common UI (Andorra map): the rows a landmark gives,
// adding a place once, the name checks and a rename that changes only case
// or accents; the form's view, the messages and the return to the map are
// recorded.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/JSR293/Landmarks/JSRLandmark.h"
#include "Engine/TQ7CommonUi/mvc/ControllerLauncher.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiLandmarkStore.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiSettings.h"
#include "Engine/TQ7CommonUi/mvc/dialog/Dialogs.h"
#include "Engine/TQ7CommonUi/mvc/favourites/EditFavouriteForm.h"
#include "support/ui_views.h"
#include "support/landmark_store_host.h"
#include "support/common_ui_host.h"

namespace {

using Store = tq7CommonUi::CTQ7CommonUiLandmarkStore;
using Form = mvc::EditFavouriteFormController;

// Runs the form that adds or edits a favourite against a real landmark store, with recorded views
// in place of the screens. A test opens the form on a landmark, changes values by group and row as
// the view would, and presses the save button. It then checks the names in the store, the messages
// shown and whether the form returned to the map or asked its view to close. The store and the
// view factory are handed over as global pointers, so they must be set before a form opens and
// cleared before their objects go.
std::string Utf8(const tq7Api::IString* s) {
  return s ? std::string(tq7PAString(s->GetBuffer(), s->GetLength()).GetString()) : "<null>";
}

using Side = wayline_test::StoreHost;

// The form as its view reads it.
mvc::GenericFormViewData& View(Form* f) { return *f; }

class EditFavouriteTest : public wayline_test::CommonUiHost {
 protected:
  void SetUp() override {
    CommonUiHost::SetUp();
    // A fatal assertion in the base's SetUp returns from that function alone, so without this
    // check the set-up would go on with a host that is not ready.
    if (HasFatalFailure()) return;
    // The texts are written before the common UI starts; the tests expect them back as messages
    // and as the label of a stored phone number.
    WriteUiStrings({{98, u"Enter a name"}, {534, u"The name is used"}, {63, u"Phone"}, {64, u"Web page"}});
    ASSERT_EQ(0, StartCommonUi());
    settings = side.Start(root);
    ASSERT_NE(nullptr, settings);
    favourites.reset(new Store(u"Favourites", 50, false));
    ASSERT_TRUE(favourites->Initialize(6005, false));
    factory.refuse = true;  // no list screen opens over the form
    mvc::SetViewFactory(&factory);
    Form::setFavouritesStore(favourites.get());
  }
  // The form goes first, while its store and view factory still exist, and then the open dialogs.
  // The global pointers are cleared before the store closes. The null checks matter because SetUp
  // may have stopped before the store or a form was made.
  void TearDown() override {
    if (Form* f = Form::getInstance()) f->destroy();
    factory.DestroyOpenDialogs();
    Form::setFavouritesStore(nullptr);
    mvc::SetViewFactory(nullptr);
    if (favourites) favourites->Close();
    favourites.reset();
    Store::SetHost(nullptr);
    settings.reset();
    tq7CommonUi::CTQ7CommonUiSettings::SetSettingsFolder(nullptr);
    CommonUiHost::TearDown();
  }
  Form* Open(const CJSRLandmark& l, bool fromDetails) {
    Form* f = Form::create(l, fromDetails, nullptr);
    // create gives null while another form is open, and then there is nothing to launch.
    if (f) mvc::ControllerLauncher::Instance().Launch(f);
    return f;
  }
  void Type(Form* f, int32 g, int32 r, const char16_t* text) {
    // The value lives on this stack frame, so the form can use the pointer during the call only.
    mvc::CValue v(text);
    f->didChangeValue(g, r, &v);
  }
  static CJSRLandmark Place(const char16_t* name, double lat, double lon) {
    CJSRLandmark l;
    l.SetName(name);
    l.SetPosition(lat, lon);
    return l;
  }
  // Names come in the store's own order, so a test that does not want to depend on it sorts them
  // first.
  std::vector<std::string> Names() {
    std::vector<std::string> out;
    for (int32 i = 0; i < favourites->GetLandmarkCount(); ++i) out.push_back(Utf8(&favourites->GetLandmarkNameAt(i)));
    return out;
  }

  std::unique_ptr<tq7CommonUi::CTQ7CommonUiSettings> settings;
  Side side;
  std::unique_ptr<Store> favourites;
  wayline_test::RecordingViewFactory factory;
};

TEST_F(EditFavouriteTest, ALandmarkGivesItsRowsAndOnlyValidCoordinatesAFourthGroup) {
  CJSRLandmark empty;
  Form* f = Open(empty, true);
  ASSERT_TRUE(f);
  EXPECT_FALSE(Form::create(empty, true, nullptr)) << "one form at a time";
  // A landmark without a position has no coordinates group; the one with 52.1 and 4.3 below gets
  // it as group 3.
  ASSERT_EQ(3, View(f).getGroupsCount());
  EXPECT_EQ(1, View(f).getRowsCount(0));
  EXPECT_EQ(6, View(f).getRowsCount(1));
  EXPECT_EQ(2, View(f).getRowsCount(2));
  EXPECT_EQ("", Utf8(View(f).getValue(0, 0)->getValueAsString()));
  for (int32 r = 0; r < 6; ++r) EXPECT_EQ("", Utf8(View(f).getValue(1, r)->getValueAsString())) << r;
  EXPECT_EQ("", Utf8(View(f).getValue(2, 0)->getValueAsString()));
  EXPECT_EQ("http://", Utf8(View(f).getValue(2, 1)->getValueAsString()));
  EXPECT_EQ(6, f->getKeyboardType(2, 0));
  EXPECT_EQ(7, f->getKeyboardType(2, 1));
  EXPECT_EQ(0, f->getKeyboardType(0, 0));
  EXPECT_EQ(0, f->getReservedInt()) << "opened from a place's details";
  // Only one form can exist at a time, so this one has to go before the next is opened.
  f->destroy();
  Form* g = Open(Place(u"Dam", 52.1, 4.3), false);
  ASSERT_TRUE(g);
  ASSERT_EQ(4, View(g).getGroupsCount());
  // Coordinates are shown with five decimals, so 52.1 reads 52.10000, and their rows cannot be
  // edited.
  EXPECT_EQ("52.10000", Utf8(View(g).getValue(3, 0)->getValueAsString()));
  EXPECT_EQ("4.30000", Utf8(View(g).getValue(3, 1)->getValueAsString()));
  EXPECT_FALSE(View(g).isRowEnabled(3, 0));
  EXPECT_FALSE(View(g).isRowEnabled(3, 1));
  EXPECT_EQ(1, g->getReservedInt());
}

TEST_F(EditFavouriteTest, APlaceIsStoredOnceWithoutThePlaceholderLink) {
  Form* f = Open(Place(u"Casa de la Vall", 42.5067, 1.5213), true);
  ASSERT_TRUE(f);
  // Group 2 holds the phone in row 0 and the link in row 1. The link is left alone here, so its
  // placeholder must not be saved as a contact.
  Type(f, 2, 0, u"+376 829 129");
  f->notifyButtonPressed(1);
  EXPECT_EQ(0, favourites->GetLandmarkCount()) << "no button 1";
  f->notifyButtonPressed(0);
  ASSERT_EQ(std::vector<std::string>{"Casa de la Vall"}, Names());
  EXPECT_EQ(1, factory.popsToMap) << "back to the map";
  tq7Api::ILandmark* stored = favourites->GetLandmarkAt(0);
  ASSERT_TRUE(stored);
  const tq7Api::IContactInfo& contacts = stored->GetContactInfo();
  ASSERT_EQ(1u, contacts.Count()) << "the phone only: the link row was left at its placeholder";
  EXPECT_EQ(0, contacts.GetType(0));
  EXPECT_EQ("+376 829 129", Utf8(&contacts.GetValue(0)));
  EXPECT_EQ("Phone", Utf8(&contacts.GetLabel(0)));
  f->destroy();
  Form* again = Open(Place(u"Casa de la Vall", 42.5067, 1.5213), true);
  ASSERT_TRUE(again);
  // The same name and position are in the store already. The form neither adds a second entry nor
  // complains about the name; it returns to the map as after a save.
  again->notifySubmitButtonPressed();
  EXPECT_EQ(1, favourites->GetLandmarkCount()) << "a stored place writes nothing";
  EXPECT_EQ(2, factory.popsToMap);
  EXPECT_TRUE(factory.messages.empty());
}

// The screens open the form without handing it a store: it saves into the
// screen controller's favourites.
TEST_F(EditFavouriteTest, WithoutAStoreOfItsOwnThePlaceGoesToTheControllersFavourites) {
  // Takes away the store that SetUp handed over, so that the save has to fall back on the
  // controller's.
  Form::setFavouritesStore(nullptr);
  CNavInstructionsRenderer* controller = CNavInstructionsRenderer::GetInstance();
  ASSERT_TRUE(controller->InitializeStores());
  // This store is not made by the fixture and may hold places already. It is emptied below so that
  // the count of 1 after the save means the new place.
  Store* stored = controller->GetFavouritesStore();
  ASSERT_NE(nullptr, stored);
  while (stored->GetLandmarkCount() > 0) ASSERT_GE(stored->RemoveLandmarkAt(0), 0);
  Form* f = Open(Place(u"Sant Joan de Caselles", 42.5799, 1.6146), true);
  ASSERT_TRUE(f);
  f->notifyButtonPressed(0);
  ASSERT_EQ(1, stored->GetLandmarkCount());
  EXPECT_EQ("Sant Joan de Caselles", Utf8(&stored->GetLandmarkNameAt(0)));
  EXPECT_EQ(0, favourites->GetLandmarkCount());
  EXPECT_EQ(1, factory.popsToMap);
}

TEST_F(EditFavouriteTest, NamesMustBeGivenAndUnusedIgnoringCase) {
  ASSERT_EQ(0, favourites->AddLandmark(Place(u"Casa de la Vall", 42.5067, 1.5213), -1));
  // The position differs from that of the stored place, so the refusal further down comes from the
  // name and not from finding the same place again.
  Form* f = Open(Place(u"", 42.5343, 1.5805), true);
  ASSERT_TRUE(f);
  f->notifyButtonPressed(0);
  ASSERT_EQ(std::vector<std::string>{"Enter a name"}, factory.messages);
  // Differs from the stored name in case alone and still counts as used.
  Type(f, 0, 0, u"CASA DE LA VALL");
  f->notifyButtonPressed(0);
  ASSERT_EQ(2u, factory.messages.size());
  EXPECT_EQ("The name is used", factory.messages[1]);
  EXPECT_EQ(1, favourites->GetLandmarkCount());
  EXPECT_EQ(0, factory.popsToMap) << "the form stays open";
  Type(f, 0, 0, u"Encamp");
  // A link changed from its placeholder does not stand in the way of the save.
  Type(f, 2, 1, u"https://encamp.ad");
  f->notifyButtonPressed(0);
  EXPECT_EQ((std::vector<std::string>{"Casa de la Vall", "Encamp"}), Names());
  EXPECT_EQ(1, factory.popsToMap);
}

TEST_F(EditFavouriteTest, ARenameOfCaseOrAccentsOnlySkipsTheNameCheck) {
  ASSERT_EQ(0, favourites->AddLandmark(Place(u"Café Central", 42.5063, 1.5218), -1));
  ASSERT_EQ(0, favourites->AddLandmark(Place(u"Casa de la Vall", 42.5067, 1.5213), -1));
  tq7Api::ILandmark* stored = nullptr;
  // Looks the favourite up by name, so the test does not rely on the order in which the store
  // keeps its entries.
  for (int32 i = 0; i < favourites->GetLandmarkCount(); ++i)
    if (Utf8(&favourites->GetLandmarkNameAt(i)) == "Café Central") stored = favourites->GetLandmarkAt(i);
  ASSERT_TRUE(stored);
  CJSRLandmark copy;
  // The form is opened on a copy of the stored entry, and saving it must update that entry: two
  // favourites are expected at the end, not three.
  copy.CopyFrom(*stored);
  Form* f = Open(copy, false);
  ASSERT_TRUE(f);
  Type(f, 0, 0, u"casa de la vall");
  f->notifyButtonPressed(0);
  ASSERT_EQ(std::vector<std::string>{"The name is used"}, factory.messages) << "another favourite's name";
  // Without case and accents this equals Café Central, the favourite's own name, so it is not
  // taken for a name in use. The earlier attempt matched another entry and was refused.
  Type(f, 0, 0, u"CAFE CENTRAL");
  f->notifyButtonPressed(0);
  EXPECT_EQ(1u, factory.messages.size()) << "only case and accents changed: no check";
  // After an update the form asks its view to close, where the tests that add a place count a
  // return to the map.
  EXPECT_EQ(1, factory.forms.back()->closeRequests) << "closed after the update";
  std::vector<std::string> names = Names();
  std::sort(names.begin(), names.end());
  EXPECT_EQ((std::vector<std::string>{"CAFE CENTRAL", "Casa de la Vall"}), names);
}

}  // namespace
