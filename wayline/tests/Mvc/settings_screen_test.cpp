// The settings screen and the safety-camera settings on the engine started
// through the common UI, over the common UI's settings store ("Settings.ini"
// read back by Python's configparser): the rows as the Java settings view
// reads them, the option screens, forms and dialogs their taps open, and
// the values those write.
#include <gtest/gtest.h>

#include <stdio.h>

#include <algorithm>
#include <cmath>

#include <CommonUiListener.h>

#include <memory>
#include <string>
#include <vector>

#include "ApiImpl/product_root.h"
#include "Platform/System.h"
#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiSettings.h"
#include "Engine/TQ7CommonUi/mvc/list/ShopController.h"
#include "Engine/TQ7CommonUi/mvc/settings/OptionScreens.h"
#include "Engine/TQ7CommonUi/mvc/settings/SafetyCamerasSettings.h"
#include "Engine/TQ7CommonUi/mvc/settings/SettingsScreen.h"
#include "settings_views.h"
#include "support/common_ui_host.h"
#include "support/host_ui_listener.h"
#include "support/wwm_writer.h"

namespace {

using mvc::CValue;
using wayline_test::RecordingSettingsView;

// Fixture for the tests below. SetUp lays out the data, starts the UI and takes the store, the map
// service and the view factory; a test then plays the Java side by calling a recorded view's
// delegate and reading its data object. Results are checked in three places: the view's notices,
// the store's getters and the file on disk. The store is shared with the open screens, so a value
// set straight in it shows in the next row text that is read.
class SettingsScreenTest : public wayline_test::CommonUiHost {
 protected:
  void SetUp() override {
    CommonUiHost::SetUp();
    // An ASSERT that fails in the base SetUp returns from that function alone, so without this
    // test the rest would run on a host that is half set up.
    if (HasFatalFailure()) return;
    // The unit texts hold a '%' as a language file may.
    WriteUiStrings({{32, u"Settings"}, {238, u"m%d"}, {242, u"ft"}, {244, u"km/h"}});
    const wwm_test::Bytes world = wwm_test::AndorraWorld(apiimpl_test::AndorraCountry());
    // The same world map goes under both data roots, so either of them can serve as the place the
    // engine reads from.
    for (const std::string& base : {phone, card}) wayline_test::WriteFile(base + "Data/Res/WWM.mmd", world);
    const std::string folder = root + "/settings";
    ASSERT_EQ(0, system(("mkdir -p '" + folder + "'").c_str()));
    ini = folder + "/Settings.ini";
    const tq7ApiImpl::TStringImpl f(folder.c_str());
    // Has to precede StartCommonUi, whose start brings up the store that is expected to be
    // initialized below. TearDown takes the folder back with null.
    tq7CommonUi::CTQ7CommonUiSettings::SetSettingsFolder(&f);
    ASSERT_NE(nullptr, CNavInstructionsRenderer::GetInstance());
    ASSERT_EQ(0, StartCommonUi());
    ASSERT_NE(nullptr, apiimpl_test::WriteAndorraMap(*Manager(), true));
    store = CNavInstructionsRenderer::GetInstance()->GetSettings();
    ASSERT_NE(nullptr, store);
    ASSERT_TRUE(store->IsInitialized());
    // The map view the store's settings act on.
    ASSERT_EQ(0, Manager()->Produce(service, &mapListener));
    ASSERT_NE(nullptr, service);
    ASSERT_TRUE(store->AttachMapService(service));
    // From here on the screens get recording views. No screen may be opened before this line, or
    // its view would not come from this factory.
    scope.reset(new mvc_test::SettingsScreensScope());
    // The listener in place is kept and put back in TearDown, because host is a member of the
    // fixture and dies with it.
    previousListener = CNavInstructionsRenderer::GetInstance()->GetUiListener();
    CNavInstructionsRenderer::GetInstance()->SetUiListener(&host);
  }
  // GoogleTest calls TearDown even when SetUp stopped at a failed ASSERT, so scope, store and
  // service are each tested before use.
  void TearDown() override {
    if (scope) {
      // Closing goes in two rounds with a timer tick after each: work put off to the tick gets to
      // run, and views still open after the first round are closed by the second. All of it needs
      // the factory, so scope is reset afterwards.
      scope->factory.CloseAll();
      timer.Tick(5);
      scope->factory.CloseAll();
      timer.Tick(5);
    }
    scope.reset();
    if (CNavInstructionsRenderer::HasInstance()) CNavInstructionsRenderer::GetInstance()->SetUiListener(previousListener);
    ShopController::releaseInstance();
    // The store lets go of the map service before the service is released, so it is not left
    // holding a released object.
    if (store) store->AttachMapService(nullptr);
    store = nullptr;
    if (service) Manager()->Release(service);
    service = nullptr;
    tq7CommonUi::CTQ7CommonUiSettings::SetSettingsFolder(nullptr);
    CommonUiHost::TearDown();
  }

  // Opens the screen through its controller and returns the settings view the factory recorded
  // last. After the safety screen has opened, LastSettings gives that one instead, so tests keep
  // the pointer returned here.
  RecordingSettingsView* Open() {
    mvc::SettingsControllerImpl::open();
    return scope->factory.LastSettings();
  }
  // The key of "Settings.ini" as Python's configparser reads it.
  std::string IniValue(const std::string& key) {
    // Path and key travel as program arguments, not as Python source. configparser skips a file it
    // cannot read and always has a DEFAULT section, so a missing file and a missing key both give
    // "<missing>". It also lowers the case of option names, so the lookup ignores case.
    const std::string command = "python3 -c \"import configparser,sys; c=configparser.ConfigParser(); c.read(sys.argv[1]); "
                                "print(c['DEFAULT'].get(sys.argv[2], '<missing>'))\" '" + ini + "' '" + key + "'";
    FILE* p = popen(command.c_str(), "r");
    if (!p) return "<no python>";
    char buffer[256] = {};
    std::string out;
    while (fgets(buffer, sizeof buffer, p)) out += buffer;
    pclose(p);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    // The line end that print adds is gone by now, so tests can compare the text exactly.
    return out;
  }
  // Gives -1 when the store does not answer for the id, so -1 should not be used as an expected
  // value. Double follows the same rule.
  int32 Int(int32 id) {
    int v = -1;
    return store->GetInt(id, v) ? v : -1;
  }
  double Double(int32 id) {
    double v = -1;
    return store->GetDouble(id, v) ? v : -1;
  }
  // False stands both for a stored false and for an id the store does not answer; a test that
  // needs to tell them apart also looks at the file or at a row's text.
  bool Bool(int32 id) {
    bool v = false;
    return store->GetBool(id, v) && v;
  }
  // The options screen opened last, as the list view reads it.
  wayline_test::RecordingListView* Options() { return scope->factory.Last(); }
  // Makes one character per row of chapter 0, top to bottom: "010" means that the second of three
  // rows is checked. With no list view or no data the result is empty, which matches no expected
  // pattern.
  std::string Checked() {
    wayline_test::RecordingListView* v = Options();
    std::string out;
    for (int32 r = 0; v && v->data && r < v->data->getItemsCount(0); ++r) out += v->data->isChecked(0, r) ? '1' : '0';
    return out;
  }
  // The row texts of chapter 0 in screen order, read the same way as Checked and likewise empty
  // without a view.
  std::vector<std::string> OptionTexts() {
    wayline_test::RecordingListView* v = Options();
    std::vector<std::string> out;
    for (int32 r = 0; v && v->data && r < v->data->getItemsCount(0); ++r)
      out.push_back(wayline_test::UiText(v->data->getSimpleText(0, r)));
    return out;
  }
  void Tick(uint64 ms = 5) { timer.Tick(ms); }

  // Full path of the settings file, built in SetUp and read by IniValue.
  std::string ini;
  tq7CommonUi::CTQ7CommonUiSettings* store = nullptr;  // the screen controller's
  std::unique_ptr<mvc_test::SettingsScreensScope> scope;
  wayline_test::HostUiListener host;  // the car mode (feature 3) when a test gives it
  // Stays null if SetUp stops before reading it; TearDown then sets a null listener.
  tq7Api::ITQ7CommonUIListener* previousListener = nullptr;
  // Obtained from Manager() and given back to it in TearDown; null means there is nothing to
  // release.
  tq7Api::IMapService* service = nullptr;
};

// The golden dump of a fresh store: six chapters, the switches as on or
// off, the option rows by their texts, the unit rows with their unit text.
// Without a signed-in account the account row says 629 and the sign-out row
// is off; the car-mode row only when the host supports it, the external
// storage row because the two data roots differ.
TEST_F(SettingsScreenTest, TheScreenShowsEveryRowFromTheStoredValues) {
  // A string id that SetUp gave no text appears as "text N". Ids 32 and 238 have texts, hence
  // "[Settings]" and "1.20 m%d" in the dump.
  RecordingSettingsView* view = Open();
  ASSERT_NE(nullptr, view);
  EXPECT_EQ(2, view->data->getStyleType());
  EXPECT_EQ(
      "[Settings]\n"
      "# text 406\n"
      "text 411 | text 416\ntext 417 | text 418\ntext 629 | \ntext 801 |  (off)\ntext 848 | off\ntext 787 | off\n"
      "text 776 | text 778\n"
      "# text 121\n"
      "text 190 | text 429\ntext 422 | text 3\ntext 428 | text 429\n"
      "# text 142\n"
      "text 431 | text 517\ntext 708 | text 710\ntext 810 | on\ntext 434 | \ntext 514 | text 423\n"
      "text 523 | 1.20 m%d\ntext 438 | off\ntext 439 | off\ntext 440 | off\ntext 659 | text 432\n"
      "# text 799\n"
      "text 800 | 1\n"
      "# text 407\n"
      "text 444 | on\ntext 808 | \ntext 704 | text 759\n"
      "# text 761\n"
      "text 762 | \n",
      view->Dump());
  EXPECT_EQ(view, mvc::SettingsControllerImpl::instance()->getSettingsView());
}

// The external storage row only with two writable data roots to choose
// between: not when the memory card cannot be written.
TEST_F(SettingsScreenTest, TheExternalStorageRowNeedsTwoWritableDataRoots) {
  // Copies the titles into strings before closing, then ticks, so that the next call starts from a
  // newly opened screen and keeps nothing of the old view.
  const auto rows = [this] {
    std::vector<std::string> titles;
    RecordingSettingsView* view = Open();
    for (int32 r = 0; view && r < view->data->getItemsCount(0); ++r) titles.push_back(view->Title(0, r));
    scope->factory.CloseAll();
    timer.Tick(5);
    return titles;
  };
  // Passes the same two paths again and varies just the card's writable flag, so a difference
  // between the two row lists can come from nothing else.
  const auto setRoots = [this](bool cardWritable) {
    const tq7PWString a(phone.c_str()), b(card.c_str());
    ASSERT_NE(0, tq7PSystem::Get()->SetPaths(a.GetString(), a.GetLength(), true, b.GetString(), b.GetLength(),
                                             cardWritable));
  };
  const std::vector<std::string> two = rows();
  EXPECT_NE(std::find(two.begin(), two.end(), "text 776"), two.end()) << "phone and card";
  setRoots(false);
  const std::vector<std::string> one = rows();
  // The roots are put back before the comparisons, so the system object is restored whatever they
  // find.
  setRoots(true);
  EXPECT_EQ(std::find(one.begin(), one.end(), "text 776"), one.end()) << "the card read-only";
  // Exactly one row fewer: the other rows neither vanish nor multiply.
  EXPECT_EQ(two.size(), one.size() + 1);
}

TEST_F(SettingsScreenTest, TheCarModeRowFollowsTheHostAndTellsItTheNewState) {
  // The feature has to be there before the screen opens, since the row count is read right after.
  host.features.insert(3);  // the car mode
  RecordingSettingsView* view = Open();
  ASSERT_NE(nullptr, view);
  // The fresh screen has seven rows in this chapter. The car-mode row comes in at index 6 and
  // pushes the storage row, "text 776", from 6 to 7.
  ASSERT_EQ(8, view->data->getItemsCount(0));
  EXPECT_EQ("text 732", view->Title(0, 6));
  EXPECT_EQ("text 776", view->Title(0, 7));
  CValue on(true);
  view->delegate->onViewStatusValueChanged(0, 6, &on);
  EXPECT_TRUE(Bool(2));
  // Comparing the whole vector proves that the host was told once, and with the new state.
  EXPECT_EQ(std::vector<bool>{true}, host.magneticDetection);
}

// Stored value, the row's status, the options screen's choices and checks,
// the choice tapped and what the store then holds.
TEST_F(SettingsScreenTest, OptionRowsShowTheStoredValueAndStoreTheChoice) {
  struct Case {
    // Place of the row on the settings screen, both counted from 0.
    int32 chapter, row;
    int32 key;
    double stored;  // written with the key's own type
    std::string status;
    std::vector<std::string> options;
    std::string checked;
    int tap;
    double after;
  };
  // The tapped row's index is not the stored value: the first row of key 49 stands for 2 and the
  // first row of key 35 for true. Key 75 offers 1.0, 1.25 and 1.5 but accepts values between them:
  // 1.1 shows as the first, 1.15 as the second and 1.36 as the third, although 1.25 is nearer to
  // 1.36. The status is therefore not a search for the nearest choice.
  const Case cases[] = {
      {0, 1, 48, 2, "text 658", {"text 418", "text 657", "text 658"}, "001", 1, 1},
      {0, 6, 35, 0, "text 777", {"text 778", "text 777"}, "01", 0, 1},
      {1, 0, 49, 2, "text 429", {"text 429", "text 420", "text 421"}, "100", 1, 1},
      {1, 2, 4, 1, "text 430", {"text 429", "text 430"}, "01", 0, 0},
      {2, 0, 54, 2, "text 432", {"text 517", "text 518", "text 432"}, "001", 0, 0},
      {2, 1, 75, 1.15, "text 710", {"text 709", "text 710", "text 711"}, "010", 2, 1.5},
      {2, 1, 75, 1.36, "text 711", {"text 709", "text 710", "text 711"}, "001", 0, 1.0},
      {2, 1, 75, 1.1, "text 709", {"text 709", "text 710", "text 711"}, "100", 1, 1.25},
      {2, 9, 61, 0, "text 429", {"text 429", "text 432", "text 421"}, "100", 2, 2},
  };
  RecordingSettingsView* view = Open();
  ASSERT_NE(nullptr, view);
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.key) + " = " + std::to_string(k.stored));
    // The store has one setter per type. Among the keys of this table, those below 45 are
    // switches, those from 45 to 67 whole numbers and the rest reals; reading back after the tap
    // uses the same split.
    if (k.key < 45)
      ASSERT_TRUE(store->SetBool(k.key, k.stored != 0));
    else if (k.key < 68)
      ASSERT_TRUE(store->SetInt(k.key, int32(k.stored)));
    else
      ASSERT_TRUE(store->SetDouble(k.key, k.stored));
    // The screen was opened before the value was set, so this also shows that the row reads the
    // store anew.
    EXPECT_EQ(k.status, view->Status(k.chapter, k.row));
    const size_t lists = scope->factory.views.size();
    view->delegate->onTap(k.chapter, k.row);
    ASSERT_EQ(lists + 1, scope->factory.views.size());
    EXPECT_EQ(view->Title(k.chapter, k.row), wayline_test::UiText(Options()->data->getTitle()));
    EXPECT_EQ(k.options, OptionTexts());
    EXPECT_EQ(k.checked, Checked());
    // Cleared before the tap, so what follows comes from this choice. The last notice is compared,
    // not the whole list, because key 48 also redraws the rows with unit texts first.
    view->notices.clear();
    Options()->delegate->onTap(0, k.tap);
    const double after = k.key < 45 ? double(Bool(k.key)) : (k.key < 68 ? double(Int(k.key)) : Double(k.key));
    EXPECT_DOUBLE_EQ(k.after, after);
    // The choice closes the screen; the settings row is redrawn when it goes.
    EXPECT_EQ(1, Options()->closeRequests);
    Options()->Close();
    ASSERT_FALSE(view->notices.empty());
    EXPECT_EQ("value " + RecordingSettingsView::Pair(k.chapter, k.row), view->notices.back());
    Tick();
  }
}

// A choice on one row can change the text of others: picking the third unit system touches rows in
// three chapters.
TEST_F(SettingsScreenTest, TheUnitSystemRedrawsTheRowsWithUnitTexts) {
  RecordingSettingsView* view = Open();
  ASSERT_NE(nullptr, view);
  view->delegate->onTap(0, 1);
  view->notices.clear();
  Options()->delegate->onTap(0, 2);
  EXPECT_EQ(2, Int(48));
  // The unit rows, then the tapped row when the options screen goes.
  EXPECT_EQ((std::vector<std::string>{"item 0,1", "item 2,5", "item 4,1", "value 0,1"}), view->notices);
  EXPECT_EQ("text 658", view->Status(0, 1));
  // Just the unit is compared; the converted height itself is left open here.
  const std::string height = view->Status(2, 5);
  EXPECT_EQ(" ft", height.substr(height.size() - 3));
}

// A bit mask of several choices: "all" stores 7, unchecking one bit then
// stores the other alone; a stored 5 has no text of its own.
TEST_F(SettingsScreenTest, TheBacklightChoicesStoreABitMask) {
  // The rows follow the mask like this: the second is bit 1, the third is bit 2, and the first is
  // checked for the full 7. So 5 gives "010" and 3 gives "011". Tapping the first row turns 3 into
  // 7; tapping the second then leaves 2, not 6, because the 4 goes as soon as the choice is no
  // longer complete.
  RecordingSettingsView* view = Open();
  ASSERT_NE(nullptr, view);
  ASSERT_TRUE(store->SetInt(47, 5));
  // For a mask without a text of its own the status falls back to the row's title, "text 411".
  EXPECT_EQ("text 411", view->Status(0, 0));
  view->delegate->onTap(0, 0);
  EXPECT_EQ((std::vector<std::string>{"text 412", "text 414", "text 415"}), OptionTexts());
  EXPECT_EQ("010", Checked());
  Options()->Close();
  Tick();

  ASSERT_TRUE(store->SetInt(47, 3));
  EXPECT_EQ("text 416", view->Status(0, 0));
  view->delegate->onTap(0, 0);
  EXPECT_EQ("011", Checked());
  Options()->delegate->onTap(0, 0);
  EXPECT_EQ("111", Checked());
  EXPECT_EQ(7, Int(47));
  EXPECT_EQ("7", IniValue("backlighton"));
  Options()->delegate->onTap(0, 1);
  EXPECT_EQ("001", Checked());
  EXPECT_EQ(2, Int(47));
  // Several choices can be combined, so a tap does not ask the screen to close, unlike on the
  // screens with a single choice.
  EXPECT_EQ(0, Options()->closeRequests);
  view->notices.clear();
  Options()->Close();
  EXPECT_EQ(std::vector<std::string>{"value 0,0"}, view->notices);
  EXPECT_EQ("text 415", view->Status(0, 0));
}

// Switches are written at once; each changed row is redrawn on the next
// tick, first changed first.
TEST_F(SettingsScreenTest, SwitchChangesAreStoredAtOnceAndRedrawnOnTheNextTick) {
  RecordingSettingsView* view = Open();
  ASSERT_NE(nullptr, view);
  view->notices.clear();
  CValue on(true);
  // The lower row is switched first on purpose: the notices expected after the tick follow the
  // order of the changes, not the order on the screen.
  view->delegate->onViewStatusValueChanged(2, 6, &on);
  view->delegate->onViewStatusValueChanged(0, 4, &on);
  EXPECT_TRUE(Bool(10));
  EXPECT_TRUE(Bool(41));
  EXPECT_EQ("true", IniValue("avoidmotorways"));
  EXPECT_EQ("true", IniValue("locationaccess"));
  // The file already holds both values while the view has heard nothing; the redraw waits for the
  // tick.
  EXPECT_TRUE(view->notices.empty());
  Tick();
  EXPECT_EQ((std::vector<std::string>{"value 2,6", "value 0,4"}), view->notices);
  EXPECT_EQ("on", view->Status(2, 6));
}

// The camera height's bounds and unit by unit system, step 0.05, each bound
// within 0.05 of itself; the form stores the edit.
TEST_F(SettingsScreenTest, TheCameraHeightFollowsTheUnitSystem) {
  struct Case {
    int32 units;
    double low, high;
    std::string unit;
  } cases[] = {{0, 0.5, 4.0, " m%d"}, {1, 0.5468, 4.3744, " text 240"}, {2, 1.6404, 13.1232, " ft"}};
  RecordingSettingsView* view = Open();
  ASSERT_NE(nullptr, view);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.units);
    ASSERT_TRUE(store->SetInt(48, k.units));
    const std::string shown = view->Status(2, 5);
    // Keeps the unsigned subtraction in the next line from wrapping round when the text is too
    // short.
    ASSERT_GT(shown.size(), k.unit.size());
    EXPECT_EQ(k.unit, shown.substr(shown.size() - k.unit.size()));
    mvc::IValue* v = view->data->getViewStatusValue(2, 5);
    ASSERT_NE(nullptr, v);
    EXPECT_EQ(mvc::IValue::Real, v->getType());
    EXPECT_NEAR(k.low, v->getLowerBoundValue()->getValueAsReal(false), 1e-9);
    EXPECT_NEAR(k.high, v->getUpperBoundValue()->getValueAsReal(false), 1e-9);
    EXPECT_NEAR(0.05, v->getIterationStep()->getValueAsReal(false), 1e-9);
    // A bound is a value with bounds of its own, one step further out: 0.45 below and 4.05 above
    // in the metric case.
    EXPECT_NEAR(k.low - 0.05, v->getLowerBoundValue()->getLowerBoundValue()->getValueAsReal(false), 1e-9);
    EXPECT_NEAR(k.high + 0.05, v->getUpperBoundValue()->getUpperBoundValue()->getValueAsReal(false), 1e-9);
  }
  // Back to metric, so the form shows the untouched default of 1.20 again.
  ASSERT_TRUE(store->SetInt(48, 0));
  view->delegate->onTap(2, 5);
  wayline_test::RecordingFormView* form = scope->factory.LastForm();
  ASSERT_NE(nullptr, form);
  EXPECT_EQ("text 523", wayline_test::UiText(form->data->getTitle()));
  EXPECT_EQ(2, form->data->getKeyboardType(0, 0));
  EXPECT_EQ("1.20 m%d", mvc_test::Shown(form->data->getValue(0, 0)));
  CValue edited(2.5);
  form->delegate->didChangeValue(0, 0, &edited);
  view->notices.clear();
  form->Close();
  EXPECT_DOUBLE_EQ(2.5, Double(72));
  // The file keeps six decimals, while the row shows two.
  EXPECT_EQ("2.500000", IniValue("cameraheight"));
  EXPECT_EQ(std::vector<std::string>{"value 2,5"}, view->notices);
  EXPECT_EQ("2.50 m%d", view->Status(2, 5));
}

// The fraction is cut off, not rounded: an edit of 7.8 is stored as 7, where rounding would give
// 8.
TEST_F(SettingsScreenTest, TheSimulationSpeedFormStoresAWholeNumber) {
  RecordingSettingsView* view = Open();
  ASSERT_NE(nullptr, view);
  view->delegate->onTap(3, 0);
  wayline_test::RecordingFormView* form = scope->factory.LastForm();
  ASSERT_NE(nullptr, form);
  mvc::IValue* v = form->data->getValue(0, 0);
  EXPECT_EQ(1, v->getLowerBoundValue()->getValueAsInt());
  EXPECT_EQ(10, v->getUpperBoundValue()->getValueAsInt());
  CValue edited(7.8);
  form->delegate->didChangeValue(0, 0, &edited);
  form->delegate->notifySubmitButtonPressed();
  form->Close();
  EXPECT_EQ(7, Int(65));
  EXPECT_EQ("7", view->Status(3, 0));
}

// The speed-warning thresholds: whole numbers in the unit's bounds, written
// only when changed.
TEST_F(SettingsScreenTest, ThresholdsAreWrittenOnlyWhenChanged) {
  // Both values have a fraction, so the form cannot show them exactly: 2.5 shows as 3 and -3.6 as
  // -4, halves going away from zero.
  ASSERT_TRUE(store->SetDouble(77, 2.5));
  ASSERT_TRUE(store->SetDouble(78, -3.6));
  RecordingSettingsView* view = Open();
  ASSERT_NE(nullptr, view);
  view->delegate->onTap(4, 1);
  wayline_test::RecordingFormView* form = scope->factory.LastForm();
  ASSERT_NE(nullptr, form);
  EXPECT_EQ("text 808", wayline_test::UiText(form->data->getTitle()));
  ASSERT_EQ(2, form->data->getGroupsCount());
  EXPECT_EQ("text 817", wayline_test::UiText(form->data->getGroupHeader(0)));
  EXPECT_EQ("text 818", wayline_test::UiText(form->data->getGroupHeader(1)));
  EXPECT_EQ("3 km/h", mvc_test::Shown(form->data->getValue(0, 0)));
  EXPECT_EQ("-4 km/h", mvc_test::Shown(form->data->getValue(1, 0)));
  EXPECT_EQ(-5, form->data->getValue(0, 0)->getLowerBoundValue()->getValueAsInt());
  EXPECT_EQ(20, form->data->getValue(0, 0)->getUpperBoundValue()->getValueAsInt());
  EXPECT_EQ(0, form->data->getKeyboardType(0, 0));
  // Closed without an edit, the form must not write back the 3 and -4 it showed, or opening it
  // would be enough to lose the fractions.
  form->Close();
  EXPECT_EQ("2.500000", IniValue("alarmspeedthresholdinsidebuildupareas"));
  EXPECT_EQ("-3.600000", IniValue("alarmspeedthresholdoutsidebuildupareas"));
  Tick();

  // In miles 2.5 km/h is about 1.55 and shows as 2, and the bounds of -5 and 20 become about -3.1
  // and 12.4, shown as -3 and 12.
  ASSERT_TRUE(store->SetInt(48, 1));
  view->delegate->onTap(4, 1);
  form = scope->factory.LastForm();
  EXPECT_EQ("2 text 243", mvc_test::Shown(form->data->getValue(0, 0)));  // 2.5 km/h in mph
  EXPECT_EQ(-3, form->data->getValue(1, 0)->getLowerBoundValue()->getValueAsInt());
  EXPECT_EQ(12, form->data->getValue(1, 0)->getUpperBoundValue()->getValueAsInt());
  CValue edited(int32(7));
  form->delegate->didChangeValue(1, 0, &edited);
  // This time the edit is committed by the form's button, without closing it. The first group was
  // not edited and keeps its value in the file.
  form->delegate->notifyButtonPressed(0);
  EXPECT_EQ("2.500000", IniValue("alarmspeedthresholdinsidebuildupareas"));
  // The store answers in the unit system that is set, so the 7 entered reads back as 7 and not as
  // about 11.27 km/h; lround absorbs a small conversion error.
  EXPECT_EQ(7, int32(std::lround(Double(78))));
  EXPECT_NE("-3.600000", IniValue("alarmspeedthresholdoutsidebuildupareas"));
}

// Reset asks first: the other button changes nothing, the confirm button
// brings back every default and redraws the list.
TEST_F(SettingsScreenTest, ResetRestoresTheDefaultsOnlyWhenConfirmed) {
  RecordingSettingsView* view = Open();
  ASSERT_NE(nullptr, view);
  // Both values differ from their defaults, which are false and 2, so a reset can be told from no
  // change.
  ASSERT_TRUE(store->SetBool(10, true));
  ASSERT_TRUE(store->SetInt(49, 0));
  // Button 1 declines and button 0 confirms. Declining comes first because the changed values have
  // to survive it to be there for the reset.
  for (int32 button : {1, 0}) {
    SCOPED_TRACE(button);
    view->delegate->onTap(5, 0);
    wayline_test::RecordingDialogView* dialog = scope->factory.LastDialog();
    ASSERT_NE(nullptr, dialog);
    EXPECT_EQ("text 762", wayline_test::UiText(dialog->data->getTitle()));
    EXPECT_EQ("text 763", wayline_test::UiText(dialog->data->getMessage()));
    EXPECT_EQ((std::vector<std::string>{"text 2", "text 3"}), dialog->Buttons());
    view->notices.clear();
    dialog->delegate->didPushButton(button);
    dialog->Close();
    Tick();
    const bool reset = button == 0;
    EXPECT_EQ(!reset, Bool(10));
    EXPECT_EQ(reset ? 2 : 0, Int(49));
    EXPECT_EQ(reset ? "false" : "true", IniValue("avoidmotorways"));
    ASSERT_FALSE(view->notices.empty());
    // Declining redraws just the tapped row, while the reset begins with a notice for the whole
    // list.
    EXPECT_EQ(reset ? "all" : "value 5,0", view->notices.front());
  }
}

// Key 14 says whether the cameras are installed. When it is false the row's status is 760, and a
// tap leaves the settings screen as the one view of its kind.
TEST_F(SettingsScreenTest, WithoutSafetyCamerasTheirRowOpensNothing) {
  ASSERT_TRUE(store->SetBool(14, false));
  RecordingSettingsView* view = Open();
  ASSERT_NE(nullptr, view);
  EXPECT_EQ("text 760", view->Status(4, 2));
  view->delegate->onTap(4, 2);
  EXPECT_EQ(1u, scope->factory.settings.size());
  // Opened directly, the safety screen has no removal row.
  mvc::SafetyCamerasSettingsControllerImpl::create();
  ASSERT_EQ(2u, scope->factory.settings.size());
  // Two rows instead of the three shown while the cameras are installed.
  EXPECT_EQ(2, scope->factory.LastSettings()->data->getItemsCount(0));
  // The metric unit text's '%' is shown as it stands.
  EXPECT_EQ("500 m%d", scope->factory.LastSettings()->Status(0, 1));
}

// In feet the distance shows rounded with its unit, the form offers 164 to
// 3281 and stores only a change; changes in the list redraw at once.
TEST_F(SettingsScreenTest, TheSafetyDistanceInFeet) {
  // The unit system is set before the distance, since the store takes the number in the current
  // unit: 500.4 means feet here and shows as 500.
  ASSERT_TRUE(store->SetInt(48, 2));
  ASSERT_TRUE(store->SetDouble(69, 500.4));
  RecordingSettingsView* settings = Open();
  ASSERT_NE(nullptr, settings);
  settings->delegate->onTap(4, 2);
  ASSERT_EQ(2u, scope->factory.settings.size());
  RecordingSettingsView* safety = scope->factory.LastSettings();
  EXPECT_EQ(2, safety->data->getStyleType());
  EXPECT_EQ("[text 704]\n# text 407\ntext 445 | on\ntext 446 | 500 ft\ntext 757 | \n", safety->Dump());
  safety->delegate->onTap(0, 1);
  wayline_test::RecordingFormView* form = scope->factory.LastForm();
  ASSERT_NE(nullptr, form);
  EXPECT_EQ("text 446", wayline_test::UiText(form->data->getTitle()));
  // The limits match 50 m and 1000 m: about 164.04 and 3280.8 feet, rounded to whole feet.
  EXPECT_EQ(164, form->data->getValue(0, 0)->getLowerBoundValue()->getValueAsInt());
  EXPECT_EQ(3281, form->data->getValue(0, 0)->getUpperBoundValue()->getValueAsInt());
  const std::string before = IniValue("safetydistance");
  // Closed unedited, the form showed 500 for a stored 500.4; the unchanged file text proves that
  // the rounded number was not written.
  form->Close();
  EXPECT_EQ(before, IniValue("safetydistance"));
  Tick();
  safety->delegate->onTap(0, 1);
  // The second tap opens a new form, so the pointer is fetched again and the closed one is not
  // used any more.
  form = scope->factory.LastForm();
  CValue edited(int32(700));
  form->delegate->didChangeValue(0, 0, &edited);
  form->Close();
  EXPECT_NEAR(700, Double(69), 1e-6);
  EXPECT_NE(before, IniValue("safetydistance"));

  safety->notices.clear();
  CValue off(false);
  safety->delegate->onViewStatusValueChanged(0, 0, &off);
  EXPECT_FALSE(Bool(17));
  // No tick comes before this check: the safety screen redraws the row within the call, whereas
  // the main settings screen waits for the next tick.
  EXPECT_EQ(std::vector<std::string>{"value 0,0"}, safety->notices);
}

// Confirming the removal closes the safety screen and the settings row then
// says 760; cancelling changes nothing.
TEST_F(SettingsScreenTest, RemovingTheSafetyCamerasClosesTheirScreen) {
  RecordingSettingsView* settings = Open();
  ASSERT_NE(nullptr, settings);
  // Cancelling runs first because it leaves the cameras installed and the safety screen open for
  // the confirming pass.
  for (bool confirm : {false, true}) {
    SCOPED_TRACE(confirm);
    // Taps the row in the first pass alone; in the second the safety view is still in the list,
    // which then holds two views.
    if (scope->factory.settings.size() == 1) settings->delegate->onTap(4, 2);
    ASSERT_EQ(2u, scope->factory.settings.size());
    RecordingSettingsView* safety = scope->factory.LastSettings();
    safety->delegate->onTap(0, 2);
    wayline_test::RecordingDialogView* dialog = scope->factory.LastDialog();
    ASSERT_NE(nullptr, dialog);
    EXPECT_EQ("", wayline_test::UiText(dialog->data->getTitle()));
    EXPECT_EQ("text 758", wayline_test::UiText(dialog->data->getMessage()));
    settings->notices.clear();
    dialog->delegate->didPushButton(confirm ? 0 : 1);
    dialog->Close();
    Tick();
    EXPECT_EQ(!confirm, Bool(14));
    EXPECT_EQ(confirm ? 1 : 0, safety->closeRequests);
    if (confirm) {
      // Confirming redraws one row of the settings screen, the one that led to the safety screen,
      // and not the whole list.
      EXPECT_EQ(std::vector<std::string>{"value 4,2"}, settings->notices);
      EXPECT_EQ("text 760", settings->Status(4, 2));
      EXPECT_EQ("false", IniValue("safetyinstalled"));
    }
  }
}

}  // namespace
