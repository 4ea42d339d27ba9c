// Alerts on the engine started through the common UI with the Andorra map:
// the alert settings of a landmark (first entry wins, the address text
// split), the editor's radius rows, tabs and save into the real Alerts store
// with the watched areas, and the area events: the e-mail through the real
// account service to the loopback shop server, the status-bar text, speech
// through the real UI sound player, and the social posts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Extras/LoginService.h"
#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/JSR293/Landmarks/JSRLandmark.h"
#include "Engine/ApiImpl/PositionValues.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiLandmarkStore.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiPositionService.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiSettings.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiSoundPlayer.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiUtil.h"
#include "Engine/TQ7CommonUi/mvc/alerts/AlertController.h"
#include "Engine/TQ7CommonUi/mvc/alerts/AlertEvents.h"
#include "Engine/TQ7CommonUi/mvc/alerts/AlertFields.h"
#include "Engine/TQ7CommonUi/mvc/alerts/AlertScreens.h"
#include "Engine/TQ7CommonUi/mvc/ScreenViews.h"
#include "Engine/TQ7CommonUi/mvc/alerts/AlertsModel.h"
#include "Engine/TQ7CommonUi/mvc/alerts/ControllerAlertsHost.h"
#include "Extras/shop_fixtures.h"
#include "Extras/shop_tls.h"
#include "Platform/Internet/HTTPConnectionPool.h"
#include "Platform/Internet/HttpEngines/HttpEngine.h"
#include "Platform/Periphery/ApiList.h"
#include "Platform/Periphery/ApiString.h"
#include "support/alerts_host_double.h"
#include "support/common_ui_host.h"
#include "support/online_server.h"
#include "support/recording_speech.h"
#include "support/shop_servers.h"
#include "support/feature_host.h"
#include "support/host_ui_listener.h"
#include "support/screen_views.h"
#include "support/ui_views.h"
#include "support/alert_zones_recorder.h"

namespace {

using wayline_test::ControllerSide;

using Store = tq7CommonUi::CTQ7CommonUiLandmarkStore;
using mvc::AlertController;
using tq7ApiImpl::TStringImpl;
using wayline_test::OnlineServer;
// Concrete list type handed to calls that take or fill the engine's string-list interface. Add()
// takes a TStringImpl, while GetAt() is read back through a pointer to an element.
typedef tq7ApiImpl::CListImpl<tq7Api::IString, TStringImpl> StringList;

std::string Utf8(const tq7PWString& s) { return std::string(tq7PAString(s.GetString()).GetString()); }
// Length-aware variant: it passes the buffer together with GetLength(), so the conversion does not
// have to look for a terminator in the interface's buffer.
std::string Utf8(const tq7Api::IString& s) { return std::string(tq7PAString(s.GetBuffer(), s.GetLength()).GetString()); }
tq7PWString W(const char* s) { return tq7PWString(s); }

// Returns the extra texts in stored order with empty entries kept, so an index here is the entry's
// index in the landmark. The tests compare whole vectors because order carries meaning: of two
// entries with the same key, only the first one counts.
std::vector<std::string> Texts(const tq7Api::ILandmark& l) {
  StringList list;
  l.GetExtraTexts(list);
  std::vector<std::string> out;
  for (int i = 0; i < list.Count(); ++i) out.push_back(Utf8(*list.GetAt(i)));
  return out;
}

// Builds an unsaved landmark; lat and lon are degrees. Without texts it carries an empty list, so
// it holds no alert keys and the editor starts from its defaults, such as the 300 m radius.
CJSRLandmark Place(const char16_t* name, double lat, double lon, std::vector<const char16_t*> texts = {}) {
  CJSRLandmark l;
  l.SetName(name);
  l.SetPosition(lat, lon);
  StringList list;
  for (const char16_t* t : texts) list.Add(TStringImpl(t));
  l.SetExtraTexts(list);
  return l;
}

// The shop's send-mail request body: one structure 0x03 ... 0x04 whose
// length-delimited fields are read as "field: text", a field 3 or 4
// (recipients) as "field { 1: text }"; anything else gives "bad".
std::string Mail(const std::string& framed) {
  // The two frame bytes are checked and then cut off, so the shortest accepted body is the two
  // bytes alone, which yields an empty result rather than "bad".
  if (framed.size() < 2 || framed.front() != '\x03' || framed.back() != '\x04') return "bad";
  const std::string in = framed.substr(1, framed.size() - 2);
  size_t p = 0;
  // Reads a base-128 number, low seven bits first, and moves the position past it. The bytes 0x96
  // 0x01 give 0x16 + (1 << 7) = 150. It returns false when the input ends while the high bit still
  // announces another byte, or after ten such bytes.
  auto varint = [&](size_t& at, uint64_t& v) {
    v = 0;
    for (int shift = 0; at < in.size() && shift < 64; shift += 7) {
      const uint8_t b = uint8_t(in[at++]);
      v |= uint64_t(b & 0x7F) << shift;
      if (!(b & 0x80)) return true;
    }
    return false;
  };
  std::string out;
  while (p < in.size()) {
    uint64_t tag = 0, n = 0;
    // The order of the conditions matters because each varint call advances p: tag first, then
    // length. The low three bits of the tag are the wire type and the rest is the field number, so
    // 0x1A is field 3 with type 2 (length-delimited). A length reaching past the end makes the
    // whole mail "bad".
    if (!varint(p, tag) || (tag & 7) != 2 || !varint(p, n) || p + n > in.size()) return "bad";
    std::string value = in.substr(p, size_t(n));
    p += size_t(n);
    const uint64_t field = tag >> 3;
    if (field == 3 || field == 4) {
      if (value.size() < 2 || value[0] != '\x0A' || size_t(uint8_t(value[1])) + 2 != value.size()) return "bad";
      out += std::to_string(field) + " { 1: \"" + value.substr(2) + "\" }\n";
    } else {
      out += std::to_string(field) + ": \"" + value + "\"\n";
    }
  }
  return out;
}

// Fixture that runs the alerts code against real parts (settings, store, account service, sound
// player) joined by one ControllerSide double. The double plays the alerts host and records what
// the code asks of it: areas, messages, status texts, connects and posts. A test opens an editor
// or fires an area event, ticks until the network and speech are idle, and then compares the
// records.
class AlertsTest : public wayline_test::CommonUiHost {
 protected:
  // The TLS material is made once for the whole suite. Each SetUp() reads the files under certDir,
  // so the directory must stay until TearDownTestSuite().
  static void SetUpTestSuite() {
    certDir = shop_test::StartTlsSuite(false);
    ASSERT_FALSE(certDir.empty());
  }
  static void TearDownTestSuite() { EXPECT_TRUE(shop_test::EndTlsSuite(certDir)); }

  void SetUp() override {
    CommonUiHost::SetUp();
    // A failed ASSERT in the base SetUp() only returns from that function, so the failure has to
    // be asked for here; otherwise the rest would run on a half-started engine.
    if (HasFatalFailure()) return;
    // Text id to text. The expectations below quote these texts literally, for example 622 for a
    // refused address. 769 and 770 carry the "%s" that receives the alert's name, so changing an
    // entry here changes what the tests must expect.
    WriteUiStrings({{84, u"Edit"}, {135, u"Delete"}, {750, u"Alerts"}, {622, u"Invalid e-mail address"},
                    {769, u"Arriving at %s"}, {770, u"Leaving %s"}, {788, u"Connecting..."},
                    {745, u"Alert"}, {86, u"Name"}, {746, u"Radius"}, {603, u"E-mail"}, {766, u"Twitter"},
                    {765, u"Facebook"}, {781, u"Addresses"}, {747, u"Arriving"}, {748, u"Leaving"}, {97, u"Save"},
                    {238, u"m"}, {239, u"km"}, {20, u"Sort"}, {734, u"By name"}, {735, u"Newest first"}, {736, u"By distance"}});
    const std::string folder = root + "/settings";
    ASSERT_EQ(0, system(("mkdir -p '" + folder + "'").c_str()));
    const TStringImpl f(folder.c_str());
    tq7CommonUi::CTQ7CommonUiSettings::SetSettingsFolder(&f);
    ASSERT_NE(nullptr, CNavInstructionsRenderer::GetInstance());
    // The host is cleared before the start so that the one read into startHost afterwards is what
    // StartCommonUi() installed, not a leftover of an earlier test.
    mvc::SetAlertsHost(nullptr);
    ASSERT_EQ(0, StartCommonUi());
    startHost = mvc::GetAlertsHost();
    settings.reset(new tq7CommonUi::CTQ7CommonUiSettings);
    ASSERT_TRUE(settings->Initialize());
    side.settings = settings.get();
    side.map = init->GetMapService();
    // The store's host is set before the store is created and initialized. side.store is filled
    // only afterwards, once Initialize() has succeeded.
    Store::SetHost(&side);
    alerts.reset(new Store(u"Alerts", 20, false));
    ASSERT_TRUE(alerts->Initialize(6060, true));
    side.store = alerts.get();

    // The server below presents the same cert.pem that is named here as the authority, which is
    // what lets the client's TLS check accept a loopback server.
    HttpEngine::SetCertificateAuthorities((certDir + "/cert.pem").c_str());
    shop.reset(new OnlineServer({"--cert", certDir + "/cert.pem", "--key", certDir + "/key.pem"}));
    // A port of 0 means the server did not come up. Stopping here keeps the later mail tests from
    // failing with misleading timeouts.
    ASSERT_NE(0, shop->Port());
    pool.reset(new HTTPConnectionPool(5));
    pool->SetLimits(5, 3, 20);
    parameters.shop = shop->Base("https");
    // The service gets pointers to parameters and pool, not copies, so both must outlive it. It
    // also means that a later change of parameters.shop reaches the running service, which the
    // refused-send test relies on.
    login.reset(new login::CLoginService(nullptr, &parameters, pool.get()));
    side.login = login.get();

    ASSERT_TRUE(player.Initialize());
    tq7Api::Audio::Prompt* prompt = tq7Api::Audio::GetEnginePrompt();
    ASSERT_NE(nullptr, prompt);
    // The prompt is shared by the whole engine, so the output and the speech player set here would
    // stay behind after the test; TearDown() takes both out again.
    prompt->SetOutput(&output);
    ASSERT_EQ(0, player.SetPlayer(&speech, tq7Api::ISound::eMimeTts));
    side.player = &player;
    // Installed last, when store, login, player, map and settings of the double are all filled in,
    // so no alerts code meets a half-wired host.
    mvc::SetAlertsHost(&side);
  }
  // Takes things down against their dependencies: first the host, so nothing calls into side any
  // more, then the editor before the store it saves to, the account service before the pool it
  // uses, and the pool before the server. SetUp() may have stopped early, hence the null checks.
  void TearDown() override {
    mvc::SetAlertsHost(nullptr);
    editor.reset();
    login.reset();
    pool.reset();
    shop.reset();
    HttpEngine::SetCertificateAuthorities(nullptr);
    if (tq7Api::Audio::Prompt* prompt = tq7Api::Audio::GetEnginePrompt()) {
      prompt->SetOutput(nullptr);
      // The speech player is taken out only if it is still this fixture's own, so a player
      // installed by someone else stays.
      if (prompt->GetTtsPlayer() == &speech) prompt->SetTtsPlayer(nullptr);
    }
    player.Uninitialize();
    if (alerts) alerts->Close();
    alerts.reset();
    Store::SetHost(nullptr);
    settings.reset();
    tq7CommonUi::CTQ7CommonUiSettings::SetSettingsFolder(nullptr);
    CommonUiHost::TearDown();
  }

  // The editor is owned by the fixture and the returned pointer is only borrowed. It dangles after
  // the next Open() or editor.reset(). The new editor is created before reset() deletes the old
  // one, so two exist for a moment. Mode 0 is the default; mode 1 is the way in from the location
  // details.
  AlertController* Open(const tq7Api::ILandmark& l, int32 mode = 0) {
    editor.reset(AlertController::open(&l, mode));
    EXPECT_NE(nullptr, editor.get());
    return editor.get();
  }
  // The stored copy of the Alerts store's entry i.
  CJSRLandmark Stored(int32 i) {
    // The entry is copied because the store's pointer should not be held across a later save or
    // removal. If the index has no entry, the test is marked failed and a default landmark comes
    // back, so callers need no null check.
    const tq7Api::ILandmark* l = alerts->GetLandmarkAt(i);
    EXPECT_NE(nullptr, l);
    CJSRLandmark out;
    if (l) out.CopyFrom(*l);
    return out;
  }
  // An enabled alert with e-mail to the addresses, saved through the editor.
  void SaveMailAlert(const char16_t* name, double lat, double lon, const char* addresses, const char* arriving,
                     const char* leaving) {
    // Section 0 row 0 is the alert's own switch. Section 1 belongs to the shown channel, which is
    // e-mail in a fresh editor: row 0 its switch, row 1 the addresses, rows 2 and 3 the arriving
    // and leaving texts. The editor is dropped at the end so that area events run from the stored
    // alert alone.
    AlertController* e = Open(Place(name, lat, lon));
    ASSERT_NE(nullptr, e);
    e->changeSwitch(0, 0, true);
    e->changeSwitch(1, 0, true);
    e->changeText(1, 1, W(addresses));
    e->changeText(1, 2, W(arriving));
    e->changeText(1, 3, W(leaving));
    ASSERT_TRUE(e->save());
    editor.reset();
  }
  // Bodies of all send-mail requests since the server started, not just the new ones, so a second
  // mail is expected at index 1 with a count of 2.
  std::vector<std::string> MailRequests() {
    std::vector<std::string> out;
    for (const auto& r : shop->Requests())
      if (r.path.find("/shop_send_email") != std::string::npos) out.push_back(r.body);
    return out;
  }
  // The account service takes a new request (a start without a listener is
  // refused with -15 once nothing runs, -10 while one does).
  bool Idle() {
    // Both results are refusals, so this probe never sends a mail itself and can be polled on
    // every tick.
    const StringList none;
    return login->AsyncSendEmail(TStringImpl("s"), TStringImpl("b"), none, nullptr, nullptr) == -15;
  }
  // Not a pure query: each call also ends the recorded utterance, as a speech engine would on
  // finishing. Polling it therefore drives the player to idle instead of just waiting for it.
  bool SpokenIdle() {
    speech.Finish();
    return !player.IsPlaying();
  }

  static inline std::string certDir;
  ControllerSide side;
  // The host the product start installed. It is kept because SetUp() replaces it with side, and
  // one test puts it back to run against the real screen controller.
  mvc::IAlertsHost* startHost = nullptr;
  std::unique_ptr<tq7CommonUi::CTQ7CommonUiSettings> settings;
  std::unique_ptr<Store> alerts;
  std::unique_ptr<OnlineServer> shop;
  std::unique_ptr<HTTPConnectionPool> pool;
  // Declared before login so that it is destroyed after it; the service keeps a pointer to this
  // object.
  wayline_test::ShopLoginParameters parameters{"WAYLINE-ALRT-ID1"};
  std::unique_ptr<login::CLoginService> login;
  wayline_test::RecordingSpeech speech;
  wayline_test::IdleOutput output;
  tq7Api::UiSoundPlayer player;
  std::unique_ptr<AlertController> editor;
};

const double kLat = 42.5345, kLon = 1.5803;  // Encamp

TEST_F(AlertsTest, FieldsAreReadFromTheFirstEntryAndWrittenInPlace) {
  // Each entry probes one parsing rule. " alert_radius = 500" starts with a space and so is not
  // the radius key; the later 250.5 is read. alert_enabled appears twice and the first, 1, wins.
  // "alert_id = a = b" is split at its first " = ", leaving "a = b" as the value.
  CJSRLandmark l = Place(u"Encamp", kLat, kLon,
                         {u"", u" alert_radius = 500", u"alert_enabled = 1", u"Original icon id = 6005",
                          u"alert_enabled = 0", u"alert_radius = 250.5", u"alert_email_enabled = word",
                          u"alert_twitter_enabled = 2", u"alert_id = a = b"});
  struct {
    const wchar* key;
    const char* text;
    bool flag;
    double number;
  } rows[] = {{mvc::kAlertEnabledKey, "1", true, 1},
              {mvc::kAlertRadiusKey, "250.5", true, 250.5},
              {mvc::kAlertEmailEnabledKey, "word", false, 0},
              {mvc::kAlertTwitterEnabledKey, "2", true, 2},
              {mvc::kAlertIdKey, "a = b", false, 0},
              {mvc::kAlertFacebookEnabledKey, "", false, 0}};
  // The flag follows the number: it is true for any value that reads as non-zero, so "2" and
  // "250.5" count as on, while "word" and a missing key read as 0 and off.
  for (const auto& r : rows) {
    SCOPED_TRACE(Utf8(tq7PWString(r.key)));
    EXPECT_EQ(r.text, Utf8(mvc::GetAlertField(&l, r.key)));
    EXPECT_EQ(r.flag, mvc::GetAlertFlag(&l, r.key));
    EXPECT_DOUBLE_EQ(r.number, mvc::GetAlertNumber(&l, r.key));
  }
  // A null landmark reads like one without the key: empty text, flag off.
  EXPECT_EQ("", Utf8(mvc::GetAlertField(nullptr, mvc::kAlertIdKey)));
  EXPECT_FALSE(mvc::GetAlertFlag(nullptr, mvc::kAlertEnabledKey));

  // Only the first entry changes; a missing key is appended.
  mvc::SetAlertField(l, mvc::kAlertEnabledKey, u"0");
  // alert_defined is not in the list yet, so it goes to the end. Entries that are not alert keys,
  // the empty one included, keep their places.
  mvc::SetAlertField(l, mvc::kAlertDefinedKey, u"1");
  EXPECT_EQ((std::vector<std::string>{"", " alert_radius = 500", "alert_enabled = 0", "Original icon id = 6005",
                                      "alert_enabled = 0", "alert_radius = 250.5", "alert_email_enabled = word",
                                      "alert_twitter_enabled = 2", "alert_id = a = b", "alert_defined = 1"}),
            Texts(l));
  EXPECT_FALSE(mvc::GetAlertFlag(&l, mvc::kAlertEnabledKey));
}

TEST_F(AlertsTest, AddressTextsAreSplitAtCommasAndSemicolons) {
  struct {
    const char* text;
    bool validate;
    bool ok;
    std::vector<std::string> parts;
  } rows[] = {{"a@x.org;b@y.org", true, true, {"a@x.org", "b@y.org"}},
              {"a@x.org, b@y.org", false, true, {"a@x.org", " b@y.org"}},
              {"a@x.org, b@y.org", true, false, {"a@x.org", " b@y.org"}},
              {"a@x.org", true, true, {"a@x.org"}},
              {"nobody", true, false, {"nobody"}},
              {"", false, false, {}},
              {"é@x.org;z@y.org", false, true, {"é@x.org", "z@y.org"}}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.text);
    StringList out;
    EXPECT_EQ(r.ok, mvc::SplitEmailAddresses(TStringImpl(r.text), out, r.validate));
    std::vector<std::string> parts;
    for (int i = 0; i < out.Count(); ++i) parts.push_back(Utf8(*out.GetAt(i)));
    EXPECT_EQ(r.parts, parts);
  }
}

// A text resource fills only its one "%s": other conversions in a
// translated text are never read as arguments.
TEST_F(AlertsTest, NoticeTextsFillOnlyTheName) {
  // Only the first "%s" takes the name and "%%" becomes one "%". All other conversions stay as
  // written, so "%d%n %s" gives "%d%n Encamp", and a lone "%" at the end is kept rather than read
  // past.
  struct {
    const char* format;
    const char* text;
  } rows[] = {{"Arriving at %s", "Arriving at Encamp"}, {"%s %s", "Encamp %s"}, {"%d%n %s", "%d%n Encamp"},
              {"100%% at %s", "100% at Encamp"}, {"no name", "no name"}, {"end %", "end %"}};
  for (const auto& r : rows) EXPECT_EQ(r.text, Utf8(mvc::FillAlertText(W(r.format), W("Encamp")))) << r.format;
}

TEST_F(AlertsTest, RadiusRowsFollowTheDistanceUnit) {
  AlertController* e = Open(Place(u"Encamp", kLat, kLon));
  ASSERT_NE(nullptr, e);
  EXPECT_FALSE(e->IsEnabled());
  // A place without alert keys starts switched off with a radius of 300 m.
  EXPECT_DOUBLE_EQ(300.0, e->GetRadius());
  struct {
    int32 unit, low, high, value, text;
  } rows[] = {{0, 200, 1000, 300, 238}, {1, 200, 1100, 350, 240}, {2, 650, 3300, 1000, 242}};
  // The editor keeps metres; the row shows them converted and rounded to 50. For unit 1 (yards)
  // 300 m are 328.1, shown as 350, and the limits 200 m and 1000 m are 218.7 and 1093.6, shown as
  // 200 and 1100. For unit 2 the factor is that of feet: 984.3 shows as 1000, 656.2 as 650 and
  // 3280.8 as 3300.
  for (const auto& r : rows) {
    side.unit = r.unit;
    const mvc::TAlertRadiusRow row = e->BuildRadiusRow();
    EXPECT_EQ(r.low, row.low) << r.unit;
    EXPECT_EQ(r.high, row.high) << r.unit;
    EXPECT_EQ(50, row.step);
    EXPECT_EQ(r.value, row.value) << r.unit;
    EXPECT_EQ(r.text, row.unitTextId);
  }
  // 350 yards are 320 m.
  side.unit = 1;
  // The loop left the unit at 2, so the row is built anew and 350 is entered in the unit that row
  // shows. 350 x 0.9144 = 320.04: the radius is kept exactly, and only the displayed value is
  // rounded to 50.
  e->BuildRadiusRow();
  e->changeRadius(350);
  EXPECT_NEAR(320.04, e->GetRadius(), 0.01);
  // The value is first rounded to a whole number and then to a multiple of 50, with halves going
  // up. 24.6 becomes 25 and so 50, although 24.6 itself is nearer to 0; 24.4 becomes 24 and so 0.
  EXPECT_EQ(50, AlertController::RoundTo50(24.6));
  EXPECT_EQ(0, AlertController::RoundTo50(24.4));
}

TEST_F(AlertsTest, SavingWritesTheAlertKeysStoresTheAlertAndWatchesItsArea) {
  // A place with extra texts of its own, which the save keeps.
  CJSRLandmark place = Place(u"Encamp", kLat, kLon, {u"Contact address id = 7", u"Original icon id = 6005"});
  AlertController* e = Open(place);
  ASSERT_NE(nullptr, e);
  e->changeSwitch(0, 0, true);
  // Below the 200 m minimum on purpose: the save must write 200.000000 and watch 200.
  e->changeRadius(150);
  e->changeText(0, 1, W("Encamp gate"));
  ASSERT_TRUE(e->save());
  EXPECT_EQ(1, side.refreshes);
  EXPECT_EQ(std::vector<std::string>{"Encamp gate"}, side.history);
  ASSERT_EQ(1, alerts->GetLandmarkCount());
  CJSRLandmark saved = Stored(0);
  EXPECT_EQ("Encamp gate", Utf8(saved.GetName()));
  const std::vector<std::string> texts = Texts(saved);
  // Two texts of the place plus fourteen alert keys. The check is fatal because the iterators
  // below reach texts.begin() + 16.
  ASSERT_GE(texts.size(), 16u);
  EXPECT_EQ("Contact address id = 7", texts[0]);
  EXPECT_EQ("Original icon id = 6005", texts[1]);
  // The id is made from the position with six decimals, so 42.5345,1.5803 becomes
  // "42.534500,1.580300". It is the text that area events carry back, so its format must not
  // change between saving and matching. Channels that are off still get all their keys, with empty
  // texts.
  EXPECT_EQ((std::vector<std::string>{"alert_defined = 1", "alert_enabled = 1", "alert_id = 42.534500,1.580300",
                                      "alert_radius = 200.000000", "alert_email = ", "alert_email_enabled = 0",
                                      "alert_arriving_message_email = ", "alert_leaving_message_email = ",
                                      "alert_twitter_enabled = 0", "alert_arriving_message_twitter = ",
                                      "alert_leaving_message_twitter = ", "alert_facebook_enabled = 0",
                                      "alert_arriving_message_facebook = ", "alert_leaving_message_facebook = "}),
            std::vector<std::string>(texts.begin() + 2, texts.begin() + 16));
  EXPECT_EQ(std::vector<std::string>{"add 42.5345,1.5803 200 42.534500,1.580300"}, side.areas);
  EXPECT_TRUE(mvc::IsAlertLandmark(&saved));

  // One edit of the stored alert with the radius text and the area calls expected after it. The
  // steps build on each other: the radius of 1000 set in the second one is still expected in those
  // that follow.
  struct Step {
    const char* what;
    std::function<void(AlertController&)> change;
    const char* radius;
    std::vector<std::string> areas;
  };
  const std::string id = "42.534500,1.580300";
  // The watched area is touched only when needed. A new message changes nothing; a new radius
  // (1200, limited to 1000) replaces the area by a remove and an add under the same id; switching
  // off only removes it; saving while off has nothing to remove. The id stays what the first save
  // made it, even after the place has moved.
  const std::vector<Step> steps = {
      {"a message only", [](AlertController& x) { x.changeText(1, 2, W("Hello")); }, "200.000000", {}},
      {"the radius", [](AlertController& x) { x.changeRadius(1200); }, "1000.000000",
       {"remove " + id, "add 42.5345,1.5803 1000 " + id}},
      {"a moved place", [](AlertController& x) { x.GetLandmark().SetPosition(42.5350, 1.5810); }, "1000.000000", {}},
      {"switched off", [](AlertController& x) { x.changeSwitch(0, 0, false); }, "1000.000000", {"remove " + id}},
      {"saved again while off", [](AlertController&) {}, "1000.000000", {}}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    side.areas.clear();
    // The position is read back from the store for every step, since the "moved place" step
    // changes it and the stored alert must still be found afterwards. The name is given in
    // different letter case, and the editor still shows the stored "Encamp gate".
    CJSRLandmark current = Stored(0);
    // From the location details: the stored alert of the place is edited.
    AlertController* again = Open(Place(u"encamp GATE", current.GetQualifiedCoordinates().GetCoordinates().GetLatitude(),
                                    current.GetQualifiedCoordinates().GetCoordinates().GetLongitude()),
                              1);
    ASSERT_NE(nullptr, again);
    EXPECT_EQ("Encamp gate", Utf8(again->GetName()));
    s.change(*again);
    ASSERT_TRUE(again->save());
    ASSERT_EQ(1, alerts->GetLandmarkCount()) << "the stored entry is replaced";
    CJSRLandmark after = Stored(0);
    EXPECT_EQ(s.radius, Utf8(mvc::GetAlertField(&after, mvc::kAlertRadiusKey)));
    EXPECT_EQ(id, Utf8(mvc::GetAlertField(&after, mvc::kAlertIdKey)));
    EXPECT_EQ("Contact address id = 7", Texts(after)[0]);
    EXPECT_EQ(s.areas, side.areas);
  }
  // One for each of the five saves in mode 1. The first save, in mode 0, went back by no pop.
  EXPECT_EQ(5, side.pops);
  const CJSRLandmark last = Stored(0);
  // The text from the first step has survived four later saves, so an edit keeps the keys it does
  // not touch.
  EXPECT_EQ("Hello", Utf8(mvc::GetAlertField(&last, mvc::kAlertArrivingEmailKey)));
}

TEST_F(AlertsTest, TabsCheckTheAddressAndSocialSwitchesWaitForTheAccount) {
  AlertController* e = Open(Place(u"Encamp", kLat, kLon));
  ASSERT_NE(nullptr, e);
  e->changeSwitch(0, 0, true);
  // An empty address passes.
  mvc::GenericFormViewData* top = e->GetTop();
  // The keyboard type depends on the row and on the shown channel: section 1 row 1 is the address
  // list on the e-mail tab but the arriving text on the Twitter tab, which is why the same call
  // gives 0 after the tab change below.
  EXPECT_EQ(3, top->getKeyboardType(1, 1)) << "the address row";
  EXPECT_EQ(0, top->getKeyboardType(0, 1)) << "the name row";
  EXPECT_TRUE(e->tapTab(1));
  EXPECT_EQ(AlertController::kTwitter, e->GetShownChannel());
  EXPECT_EQ(0, top->getKeyboardType(1, 1)) << "the arriving text";
  EXPECT_TRUE(e->tapTab(0));
  e->changeText(1, 1, W("a@x.org, b@y.org"));
  // The address is checked on the way out of the e-mail tab. A refusal shows the message and
  // leaves both the selected tab and the shown channel as they were. The blank after the comma is
  // what makes this text invalid.
  EXPECT_FALSE(e->tapTab(2));
  EXPECT_EQ(std::vector<std::string>{"Invalid e-mail address"}, side.messages);
  EXPECT_EQ(0, e->GetSelectedTab());
  EXPECT_EQ(AlertController::kEmail, e->GetShownChannel());
  EXPECT_FALSE(e->save()) << "an invalid address blocks the save";
  EXPECT_EQ(0, alerts->GetLandmarkCount());
  EXPECT_EQ(2u, side.messages.size());

  e->changeText(1, 1, W("a@x.org;b@y.org"));
  ASSERT_TRUE(e->tapTab(1));
  // Section 1 always means the shown channel, so after tapTab(1) the same switch position turns on
  // Twitter instead of e-mail.
  e->changeSwitch(1, 0, true);
  EXPECT_EQ("Connecting...", Utf8(e->GetSwitchDetail()));
  EXPECT_EQ(std::vector<std::string>{"Encamp 1"}, side.connects);
  // The host was given this editor along with the connect request. The account text or the failure
  // comes back later through that pointer, as the next calls play out.
  ASSERT_EQ(e, side.editor);
  side.editor->setChannelAccountText(AlertController::kTwitter, W("@walker"));
  EXPECT_EQ("@walker", Utf8(e->GetSwitchDetail()));
  // Facebook: its own tab; a failed connection switches the channel off.
  ASSERT_TRUE(e->tapTab(2));
  // The account text is kept per channel: Facebook starts empty although Twitter already shows its
  // account.
  EXPECT_EQ("", Utf8(e->GetSwitchDetail()));
  e->changeSwitch(1, 0, true);
  side.editor->disableChannel(AlertController::kFacebook, 1);
  EXPECT_FALSE(e->Channel(AlertController::kFacebook).enabled);
  EXPECT_EQ("", Utf8(e->GetSwitchDetail()));
  // Back on Twitter the account shows again.
  ASSERT_TRUE(e->tapTab(1));
  EXPECT_EQ("@walker", Utf8(e->GetSwitchDetail()));
  ASSERT_TRUE(e->save());
  CJSRLandmark saved = Stored(0);
  EXPECT_TRUE(mvc::GetAlertFlag(&saved, mvc::kAlertTwitterEnabledKey));
  EXPECT_FALSE(mvc::GetAlertFlag(&saved, mvc::kAlertFacebookEnabledKey));
  EXPECT_EQ("a@x.org;b@y.org", Utf8(mvc::GetAlertField(&saved, mvc::kAlertEmailKey)));
}

TEST_F(AlertsTest, EnteringAnAreaMailsBothRecipientsShowsAndSpeaksTheNotice) {
  SaveMailAlert(u"Encamp", kLat, kLon, "a@x.org;b@y.org", "We are here", "We are gone");
  // The reply is a frame around field 1 as a number, 0 for accepted. It contains a zero byte, so
  // the length 4 must be given; a std::string built from the literal alone would end before it.
  ASSERT_TRUE(shop->Script("/shop_send_email", "[" + OnlineServer::Reply(200, std::string("\x03\x08\x00\x04", 4)) + "]"));
  // The host reports the transition through the screen controller.
  CNavInstructionsRenderer::GetInstance()->OnEnterAlertArea(W("42.534500,1.580300"));
  EXPECT_EQ(std::vector<std::string>{"Arriving at Encamp 3000 0"}, side.statusTexts);
  EXPECT_EQ(std::vector<std::string>{"Arriving at Encamp"}, speech.spoken);
  EXPECT_EQ(1, log().Count("arrving_message = We are here"));
  EXPECT_EQ(1, log().Count("notification_email = a@x.org;b@y.org"));
  // The speech part is evaluated only once the request has arrived, because && stops at the first
  // false. SpokenIdle() then ends the utterance.
  ASSERT_TRUE(TickFor([&] { return MailRequests().size() == 1 && SpokenIdle(); }));
  // The server records a request before the client has dealt with the reply. Only an idle service
  // shows that the outcome was handled, so the checks for messages and log lines have to wait for
  // it.
  ASSERT_TRUE(TickFor([&] { return Idle(); }));
  const std::vector<std::string> mails = MailRequests();
  ASSERT_EQ(1u, mails.size());
  // Field 1 is the notice that was also shown and spoken, field 2 the alert's arriving text, and
  // each recipient has its own field 3.
  EXPECT_EQ("1: \"Arriving at Encamp\"\n2: \"We are here\"\n3 { 1: \"a@x.org\" }\n3 { 1: \"b@y.org\" }\n",
            Mail(mails[0]));
  EXPECT_TRUE(side.messages.empty());
  EXPECT_EQ(0, log().Count("CSendEmailProgressListener::NotifyComplete()"));

  // Leaving: the same recipients, the leaving text; the server refuses now
  // and only the log hears of it.
  ASSERT_TRUE(shop->Script("/shop_send_email", "[" + OnlineServer::Reply(200, std::string("\x03\x08\x01\x04", 4)) + "]"));
  // This goes straight to the static handler rather than through the screen controller. It finds
  // the alert by its id in the store, with no editor open.
  mvc::AlertController::onExitAlertArea(W("42.534500,1.580300"));
  ASSERT_TRUE(TickFor([&] { return Idle(); }));
  EXPECT_EQ(1, log().CountLevel(TQ7_LOG_ERROR, "CSendEmailProgressListener::NotifyComplete(): error message = "));
  const std::vector<std::string> after = MailRequests();
  ASSERT_EQ(2u, after.size());
  EXPECT_EQ("1: \"Leaving Encamp\"\n2: \"We are gone\"\n3 { 1: \"a@x.org\" }\n3 { 1: \"b@y.org\" }\n",
            Mail(after[1]));
  EXPECT_EQ(1, log().Count("leaving_message = We are gone"));
  EXPECT_TRUE(side.messages.empty());
  EXPECT_EQ((std::vector<std::string>{"Arriving at Encamp 3000 0", "Leaving Encamp 3000 0"}), side.statusTexts);
}

// The screen controller itself as the host: the alert goes into its Alerts
// store, its zone to its alerts listeners, the notice to its
// local-notifications listeners and its UI sound player.
TEST_F(AlertsTest, TheScreenControllerKeepsTheAlertWatchesItsAreaAndShowsTheNotice) {
  wayline_test::AlertZonesRecorder heard;
  // The host application has the alerts feature.
  wayline_test::FeatureHost app({4});
  // The controller is one object for the whole process, while heard, app and ui are locals of this
  // test. Each listener or player set on it must therefore be put back before the end, or it would
  // keep pointers to destroyed objects.
  CNavInstructionsRenderer* c = CNavInstructionsRenderer::GetInstance();
  ITQ7CommonUiHost* previousApp = c->GetHostListener();
  ASSERT_TRUE(c->SetCommonUiListener(&app));
  // The product start installed the controller as the alerts' host (no
  // menu screen is registered here); the fixture's own host replaced it.
  ASSERT_NE(nullptr, startHost);
  mvc::SetAlertsHost(startHost);
  ASSERT_TRUE(mvc::UseControllerAlertsHost());
  mvc::IAlertsHost* host = mvc::GetAlertsHost();
  ASSERT_EQ(startHost, host);
  Store* store = host->GetAlertsStore();
  ASSERT_EQ(&c->GetStore(CNavInstructionsRenderer::kStoreAlerts), store);
  // The controller's own store may already hold entries, so the test counts from here and later
  // uses this number as the start of what it has to remove.
  const int32 before = store->GetLandmarkCount();
  c->AddAlertsListener(&heard);
  c->AddLocalNotificationsListener(&heard);
  tq7Api::IUiSoundPlayer* previous = c->GetUiSoundPlayer();
  c->SetUiSoundPlayer(&player);

  AlertController* e = Open(Place(u"Canillo", 42.5670, 1.5980));
  ASSERT_NE(nullptr, e);
  e->changeSwitch(0, 0, true);
  ASSERT_TRUE(e->save());
  editor.reset();
  EXPECT_EQ(before + 1, store->GetLandmarkCount());
  EXPECT_EQ(0, alerts->GetLandmarkCount()) << "not the test's own store";
  EXPECT_EQ(std::vector<std::string>{"add 42.5670,1.5980 300 42.567000,1.598000"}, heard.areas);

  c->OnEnterAlertArea(W("42.567000,1.598000"));
  EXPECT_EQ(std::vector<std::string>{"Arriving at Canillo 3000 0"}, heard.notices);
  // Speech depends on the audio status, so without 1 here the spoken check below would fail for a
  // reason outside the alerts code.
  ASSERT_EQ(1, c->GetAudioStatus());
  EXPECT_EQ(std::vector<std::string>{"Arriving at Canillo"}, speech.spoken);
  // An id of no alert: nothing; then the area is left.
  c->OnExitAlertArea(W("42.567000,1.5980"));
  // Ids are compared as text, not as coordinates: "42.567000,1.5980" names the same point but
  // lacks two digits, and so matches no alert.
  EXPECT_EQ(1u, heard.notices.size());
  // Lets the arriving notice finish before the leaving one is raised, so that each utterance
  // starts on an idle player.
  ASSERT_TRUE(TickFor([&] { return SpokenIdle(); }));
  c->OnExitAlertArea(W("42.567000,1.598000"));
  EXPECT_EQ((std::vector<std::string>{"Arriving at Canillo 3000 0", "Leaving Canillo 3000 0"}), heard.notices);
  ASSERT_TRUE(TickFor([&] { return SpokenIdle(); }));
  EXPECT_EQ((std::vector<std::string>{"Arriving at Canillo", "Leaving Canillo"}), speech.spoken);
  // Only prints what was recorded when the environment variable is set; no check depends on it.
  if (getenv("ALERTS_DEMO")) {
    for (const std::string& a : heard.areas) printf("alert area call: %s\n", a.c_str());
    for (const std::string& n : heard.notices) printf("alert status-bar text (text, duration, kind): %s\n", n.c_str());
    for (const std::string& t : speech.spoken) printf("alert spoken: %s\n", t.c_str());
  }
  // A channel switched on in the editor asks the host application to
  // connect the network: a refusal (Twitter) switches the channel off, an
  // acceptance (Facebook) keeps it on and ends its "connecting" text; with
  // no host application the channel goes off at once.
  AlertController* asking = Open(Place(u"Encamp", 42.5347, 1.5801));
  ASSERT_NE(nullptr, asking);
  struct Answer {
    // Tab positions and network numbers differ: tab 1 is network 1 (Twitter), but tab 2 is network
    // 0 (Facebook). tapTab() takes the first, Channel() and the confirmation take the second. An
    // answer of 0 refuses and 1 accepts.
    int32 tab, network, answer;
    bool enabled;
  };
  for (const Answer& a : {Answer{1, 1, 0, false}, Answer{2, 0, 1, true}}) {
    SCOPED_TRACE(a.network);
    const size_t asked = app.social.size();
    ASSERT_TRUE(asking->tapTab(a.tab));
    asking->changeSwitch(1, 0, true);
    ASSERT_EQ(asked + 1, app.social.size());
    EXPECT_EQ(a.network, app.social.back().first);
    EXPECT_EQ("Connecting...", Utf8(asking->GetSwitchDetail()));
    // The recorded question holds the listener to be answered. Calling it here plays the host
    // application's user, and until then the row shows "Connecting...".
    app.social.back().second->OnSocialNetworkConfirmation(a.answer, a.network);
    EXPECT_EQ(a.enabled, asking->Channel(a.network).enabled);
    EXPECT_EQ("", Utf8(asking->GetSwitchDetail()));
  }
  EXPECT_EQ(0u, c->GetPendingSocialNetworkQuestions());
  ASSERT_TRUE(asking->tapTab(1));
  // With no host application there is nobody to confirm, so the switch falls back within
  // changeSwitch() itself and the number of questions stays at 2.
  c->SetCommonUiListener(nullptr);
  asking->changeSwitch(1, 0, true);
  EXPECT_FALSE(asking->Channel(AlertController::kTwitter).enabled) << "nobody to ask";
  EXPECT_EQ(2u, app.social.size());
  ASSERT_TRUE(c->SetCommonUiListener(&app));
  editor.reset();

  // A confirmed social post goes to the host application's UI listener;
  // without one there is no social network.
  CJSRLandmark posted;
  ASSERT_NE(nullptr, store->GetLandmarkAt(before));
  // A copy, so the Twitter text added for this part does not get into the controller's store.
  posted.CopyFrom(*store->GetLandmarkAt(before));
  mvc::SetAlertField(posted, mvc::kAlertArrivingTwitterKey, u"At Canillo");
  wayline_test::HostUiListener ui;
  tq7Api::ITQ7CommonUIListener* previousUi = c->GetUiListener();
  c->SetUiListener(nullptr);
  EXPECT_FALSE(host->HasSocialNetwork());
  c->SetUiListener(&ui);
  EXPECT_TRUE(host->HasSocialNetwork());
  // The arguments are the alert, the network and the transition, 1 for arriving and 2 for leaving.
  // Only the arriving text was set, so just the first call posts.
  mvc::PostAlertSocialMessage(&posted, 1, 1);
  mvc::PostAlertSocialMessage(&posted, 1, 2);
  EXPECT_EQ(std::vector<std::string>{"1 At Canillo"}, ui.socialPosts) << "the leaving text is empty";
  c->SetUiListener(previousUi);
  c->SetUiSoundPlayer(previous);
  c->SetCommonUiListener(previousApp);
  c->RemoveLocalNotificationsListener(&heard);
  c->RemoveAlertsListener(&heard);
  // Runs from the highest index down, so a removal never shifts an entry that is still to be
  // visited.
  for (int32 i = store->GetLandmarkCount() - 1; i >= before; --i) store->RemoveLandmarkAt(i);
  mvc::SetAlertsHost(nullptr);
}

TEST_F(AlertsTest, TransitionsActOnTheFirstMatchingAlertOnly) {
  // Two alerts carrying the same id (two places).
  for (const char16_t* name : {u"First", u"Second"}) {
    // Different places are needed so that the two alerts differ in more than their name, while the
    // id is deliberately the same.
    CJSRLandmark l = Place(name, name[0] == u'F' ? kLat : 42.5665, name[0] == u'F' ? kLon : 1.5990);
    mvc::SetAlertField(l, mvc::kAlertEnabledKey, u"1");
    mvc::SetAlertField(l, mvc::kAlertIdKey, u"Gate");
    mvc::SetAlertField(l, mvc::kAlertEmailEnabledKey, u"1");
    mvc::SetAlertField(l, mvc::kAlertEmailKey, u"a@x.org");
    mvc::SetAlertField(l, mvc::kAlertTwitterEnabledKey, u"1");
    mvc::SetAlertField(l, mvc::kAlertArrivingTwitterKey, u"Hello from the gate");
    ASSERT_EQ(0, alerts->AddLandmark(l, -1));
  }
  ASSERT_EQ(2, alerts->GetLandmarkCount());
  // Which of the two comes first is the store's decision, so the name is read from entry 0 instead
  // of being taken from the order of adding.
  const std::string first = Utf8(Stored(0).GetName());
  // An id differing in letter case matches nothing.
  mvc::AlertController::onEnterAlertArea(W("gate"));
  EXPECT_TRUE(side.statusTexts.empty());
  EXPECT_TRUE(side.socialRequests.empty());

  // Switches the host's audio off: the notice must still be shown while nothing is spoken.
  side.audio = 0;
  mvc::AlertController::onEnterAlertArea(W("Gate"));
  // The message is empty: no e-mail, but the notice; no speech without audio.
  EXPECT_EQ(std::vector<std::string>{"Arriving at " + first + " 3000 0"}, side.statusTexts);
  EXPECT_TRUE(speech.spoken.empty());
  // An area event only asks for the social post, recorded as alert name, network and transition.
  // The post itself happens in PostAlertSocialMessage() once confirmed, so the leaving event asks
  // too although its text is empty.
  EXPECT_EQ(std::vector<std::string>{first + " 1 1"}, side.socialRequests);
  mvc::AlertController::onExitAlertArea(W("Gate"));
  EXPECT_EQ((std::vector<std::string>{first + " 1 1", first + " 1 2"}), side.socialRequests);
  EXPECT_EQ(0, log().Count("notification_email"));

  // The confirmed posts: the leaving text is empty, so nothing is posted.
  CJSRLandmark alert = Stored(0);
  mvc::PostAlertSocialMessage(&alert, 1, 2);
  EXPECT_TRUE(side.posts.empty());
  mvc::PostAlertSocialMessage(&alert, 1, 1);
  // Nothing comes of this call, since network 0 has no text in this alert, nor of the next one
  // with a null alert.
  mvc::PostAlertSocialMessage(&alert, 0, 1);
  mvc::PostAlertSocialMessage(nullptr, 1, 1);
  EXPECT_EQ(std::vector<std::string>{"1 Hello from the gate"}, side.posts);
  side.social = false;
  mvc::PostAlertSocialMessage(&alert, 1, 1);
  EXPECT_EQ(1u, side.posts.size());
  // Without the status-bar setting nothing is shown.
  side.statusBar = false;
  mvc::AlertController::onExitAlertArea(W("Gate"));
  EXPECT_EQ(2u, side.statusTexts.size());
  EXPECT_TRUE(shop->Requests().empty());
}

TEST_F(AlertsTest, ASendRefusedAtOnceShowsTheMappedMessage) {
  // Saved while the shop address is still set, so only the later send meets the missing address.
  SaveMailAlert(u"Encamp", kLat, kLon, "a@x.org", "We are here", "We are gone");
  // The account service has no shop address: it refuses the send.
  parameters.shop.clear();
  CNavInstructionsRenderer::GetInstance()->OnEnterAlertArea(W("42.534500,1.580300"));
  CTQ7CommonUiUtil* util = CTQ7CommonUiUtil::Get();
  ASSERT_NE(nullptr, util);
  // The expected text goes the same way as the shown one, from code -24 to a string id to the
  // localized text, so the check holds whatever that string says. The refusal is immediate, unlike
  // a server's refusal, which is only logged.
  EXPECT_EQ(std::vector<std::string>{Utf8(GetLocalizedString(util->GetErrorStringId(-24)))}, side.messages);
  EXPECT_EQ(1u, side.statusTexts.size());
  // Without an account service: no e-mail and no message.
  side.login = nullptr;
  CNavInstructionsRenderer::GetInstance()->OnExitAlertArea(W("42.534500,1.580300"));
  // Still the one message of the arrival; the status-bar notice does not depend on the e-mail and
  // appears both times.
  EXPECT_EQ(1u, side.messages.size());
  EXPECT_EQ(2u, side.statusTexts.size());
}

}  // namespace

namespace {

TEST_F(AlertsTest, TheListShowsFiltersAndDeletesThroughTheRowMap) {
  wayline_test::ListScreensScope scope;
  struct {
    const char16_t* name;
    double lat, lon;
    const char16_t* enabled;
    const char16_t* id;
  } places[] = {{u"Hamstraat", 42.5075, 1.5310, u"0", u"ham"},
                {u"Encamp", kLat, kLon, u"1", u"enc"},
                {u"Canillo", 42.5665, 1.5990, u"1", u"can"}};
  for (const auto& p : places) {
    CJSRLandmark l = Place(p.name, p.lat, p.lon);
    l.SetIconId(6060);
    mvc::SetAlertField(l, mvc::kAlertEnabledKey, p.enabled);
    mvc::SetAlertField(l, mvc::kAlertIdKey, p.id);
    ASSERT_EQ(0, alerts->AddLandmark(l, -1));
  }
  // Not deleted by this test: the controller goes away after its view has closed. The end of the
  // test waits for getInstance() to become null, because the controller must not outlive the store
  // it lists.
  mvc::AlertsViewController* c = new mvc::AlertsViewController();
  wayline_test::RecordingListView* view = scope.factory.Last();
  ASSERT_NE(nullptr, view);
  // Reads the view afresh on each call, so it shows what the platform would draw after the latest
  // change; icons() asks the model directly instead.
  auto rows = [&] {
    view->Read();
    std::vector<std::string> out;
    for (const auto& r : view->chapters.at(0).rows) out.push_back(r.text);
    return out;
  };
  auto icons = [&] {
    std::vector<int32> out;
    for (int32 i = 0; i < c->model()->getItemsCount(0); ++i) out.push_back(c->model()->getItem(0, i)->getContentImageId());
    return out;
  };
  view->Read();
  EXPECT_EQ("Alerts", view->title);
  // Sorted by name although Hamstraat was added first.
  EXPECT_EQ((std::vector<std::string>{"Canillo", "Encamp", "Hamstraat"}), rows());
  EXPECT_EQ((std::vector<int32>{6060, 6060, 6061}), icons()) << "a switched-off alert shows 6061";
  EXPECT_EQ((std::vector<std::string>{"Edit", "Delete"}), view->chapters.at(0).rows[0].actionLabels);

  // Inside a word, unlike the favourites.
  c->didChangeFilterValue(TStringImpl("ams"));
  EXPECT_EQ(std::vector<std::string>{"Hamstraat"}, rows());
  // Row 0 of the filtered list is Hamstraat, while row 0 of the full list is Canillo. Taps and
  // actions must go through the row map, or they would hit the wrong alert.
  c->didTapItem(0, 0);
  EXPECT_EQ(std::vector<std::string>{"Hamstraat on map 7"}, side.details);
  EXPECT_EQ(c, side.detailsParent);

  // Edit from the filtered row: switched on, it shows its own icon.
  c->didChooseAction(0, 0, 0);
  ASSERT_NE(nullptr, c->GetEditor());
  EXPECT_EQ("Hamstraat", Utf8(c->GetEditor()->GetName()));
  c->GetEditor()->changeSwitch(0, 0, true);
  ASSERT_TRUE(c->GetEditor()->save());
  EXPECT_EQ(1, side.refreshes);
  EXPECT_EQ(std::vector<std::string>{"Hamstraat"}, rows());
  EXPECT_EQ(std::vector<int32>{6060}, icons());
  // The alert keeps its own id "ham" instead of one made from the position, and having no stored
  // radius it is watched with the default 300 m.
  EXPECT_EQ(std::vector<std::string>{"add 42.5075,1.5310 300 ham"}, side.areas);

  // A filtered delete removes the entry the row shows.
  side.areas.clear();
  // Action 1 is Delete, following the order of the labels checked above. The alert was switched on
  // just before, so the deletion also has to end the watch on its area.
  c->didChooseAction(0, 0, 1);
  EXPECT_EQ(std::vector<std::string>{"Hamstraat"}, side.deleted);
  EXPECT_EQ(std::vector<std::string>{"remove ham"}, side.areas);
  // Empty because the filter is still set; the other two alerts come back once it is cleared.
  EXPECT_TRUE(rows().empty());
  c->didChangeFilterValue(TStringImpl(""));
  EXPECT_EQ((std::vector<std::string>{"Canillo", "Encamp"}), rows());
  c->didChooseAction(0, 5, 1);
  EXPECT_EQ(2, alerts->GetLandmarkCount()) << "a row outside the list deletes nothing";

  scope.factory.PlayRequestedCloses();
  if (!view->released) view->Close();
  timer.Tick(5);
  ASSERT_TRUE(TickFor([] { return mvc::AlertsViewController::getInstance() == nullptr; }));
}

TEST_F(AlertsTest, TheSortMenuWritesTheSettingAndTheRowsShowTheirDistance) {
  wayline_test::ListScreensScope scope;
  // A fix in Andorra la Vella, for the screen controller and the store.
  CNavInstructionsRenderer* controller = CNavInstructionsRenderer::GetInstance();
  tq7CommonUi::CTQ7CommonUiPositionService positions{nullptr, "", nullptr};
  const TNavInstructionsServices before = controller->GetServices();
  // A copy of the current services with only the position replaced, so the rest keep working;
  // before is put back at the end.
  TNavInstructionsServices s = before;
  s.position = &positions;
  controller->SetServices(s);
  tq7ApiImpl::TPositionImpl fix;
  fix.SetValid(true);
  fix.SetPositionState(3);
  fix.Coordinates().GetCoordinates().Set(42.5063, 1.5218, 1050);
  fix.Coordinates().SetHorizontalAccuracy(10);
  positions.UpdateLastKnownPosition(fix);
  // The same fix for the store's host. The rows' distances come from the controller's position and
  // the sort order from the store, so both must start from one point for the order to fit the
  // figures.
  side.fix = true, side.fixLat = 42.5063, side.fixLon = 1.5218;

  for (const auto& p : {std::make_pair(u"Canillo", std::make_pair(42.5665, 1.5990)),
                        std::make_pair(u"Encamp", std::make_pair(kLat, kLon)),
                        std::make_pair(u"Hamstraat", std::make_pair(42.5075, 1.5310))})
    ASSERT_EQ(0, alerts->AddLandmark(Place(p.first, p.second.first, p.second.second), -1));
  // (The sort settings take effect through the settings' map view.)
  ASSERT_TRUE(settings->AttachMapService(side.map));
  ASSERT_TRUE(settings->SetInt(64, 0));
  mvc::AlertsViewController* c = new mvc::AlertsViewController();
  wayline_test::RecordingListView* list = scope.factory.Last();
  ASSERT_NE(nullptr, list);
  auto rows = [&] {
    list->Read();
    std::vector<std::string> out;
    for (const auto& r : list->chapters.at(0).rows) out.push_back(r.text + " " + r.status + " " + r.detailedStatus);
    return out;
  };
  // Setting 0 sorts by name, so the distances are in no order. From the fix, Hamstraat is about
  // 766 m away and is shown as 750 m, while the longer distances have one decimal in km.
  EXPECT_EQ((std::vector<std::string>{"Canillo 9.2 km", "Encamp 5.7 km", "Hamstraat 750 m"}), rows())
      << "number and unit of the distance from the fix";
  ASSERT_TRUE(c->hasButtons(mvc::AlertsViewController::kSortButtonChapter));
  // The lists' sort button: an icon without a label, never shown selected.
  mvc::IGenericButton* sort = c->getButtons(1)->getButtonAt(0);
  EXPECT_EQ("", Utf8(*sort->getLabel()));
  sort->setSelected(true);
  EXPECT_FALSE(sort->isSelected());

  // The button opens the menu: its orders, the setting's one checked.
  c->onPushButton(1, 0);
  ASSERT_NE(nullptr, c->getSortMenu());
  // Last() is the view made most recently, which is now the menu; the check against list makes
  // sure a new screen really opened.
  wayline_test::RecordingListView* menu = scope.factory.Last();
  ASSERT_NE(list, menu);
  menu->Read();
  EXPECT_EQ("Sort", menu->title);
  ASSERT_EQ(3u, menu->chapters.at(0).rows.size());
  const std::vector<std::string> texts = {"By name", "Newest first", "By distance"};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(texts[i], menu->chapters[0].rows[i].text);
    // The menu's row number is also the value of setting 64, so with 0 stored only the first row
    // is checked.
    EXPECT_EQ(i == 0, menu->chapters[0].rows[i].checked) << i;
  }
  // By distance: the setting is written, the store sorts by distance and
  // the list follows.
  menu->Tap(0, 2);
  // Starts at a value that is no menu row, so a read that leaves it untouched cannot pass for a
  // result.
  int value = -1;
  ASSERT_TRUE(settings->GetInt(64, value));
  EXPECT_EQ(2, value);
  int32 k1 = 0, k2 = 0, k3 = 0;
  bool ascending = false;
  alerts->GetSortOrder(k1, k2, k3, ascending);
  // Distance is the first sort key and the others only break ties. Ascending order puts the
  // nearest alert on top.
  EXPECT_EQ((std::vector<int32>{3, 1, 4}), (std::vector<int32>{k1, k2, k3}));
  EXPECT_TRUE(ascending);
  EXPECT_EQ((std::vector<std::string>{"Hamstraat 750 m", "Encamp 5.7 km", "Canillo 9.2 km"}), rows());
  scope.factory.PlayRequestedCloses();
  // The menu goes only after its view has closed and the engine has ticked, so its pointer stays
  // valid for a while after the choice.
  ASSERT_TRUE(TickFor([&] { return !mvc::Displayable::isValidDisplayable(c->getSortMenu()); }));
  EXPECT_EQ(nullptr, c->getSortMenu());

  // The menu key opens it again with the new order checked; back closes it;
  // without a menu back is not handled here.
  EXPECT_TRUE(c->onHardwareButtonPressed(1));
  ASSERT_NE(nullptr, c->getSortMenu());
  scope.factory.Last()->Read();
  EXPECT_TRUE(scope.factory.Last()->chapters.at(0).rows.at(2).checked);
  // Choosing the checked order again changes nothing.
  ASSERT_TRUE(settings->SetInt(64, 2));
  scope.factory.Last()->Tap(0, 2);
  ASSERT_TRUE(settings->GetInt(64, value));
  EXPECT_EQ(2, value);
  scope.factory.PlayRequestedCloses();
  ASSERT_TRUE(TickFor([&] { return c->getSortMenu() == nullptr; }));
  EXPECT_FALSE(c->onHardwareButtonPressed(0));

  // Newest first.
  c->onPushButton(1, 0);
  scope.factory.Last()->Tap(0, 1);
  alerts->GetSortOrder(k1, k2, k3, ascending);
  // Newest first is one key sorted downwards, which is why ascending must be false here, unlike
  // for the distance.
  EXPECT_EQ(4, k1);
  EXPECT_FALSE(ascending);
  scope.factory.PlayRequestedCloses();
  ASSERT_TRUE(TickFor([&] { return c->getSortMenu() == nullptr; }));

  if (!list->released) list->Close();
  timer.Tick(5);
  ASSERT_TRUE(TickFor([] { return mvc::AlertsViewController::getInstance() == nullptr; }));
  // positions is a local of this test, so the controller must stop pointing at it before the
  // function returns.
  controller->SetServices(before);
  side.fix = false;
}

// The platform's alert view, made by the view factory: what it was made
// over, the delegates it got, its update notices and close requests; Read()
// takes the form as the Java form reads it.
TEST_F(AlertsTest, TheEditorsScreenShowsTheTabsFormAndSavesFromItsButton) {
  wayline_test::RecordingScreenViewFactory views;
  mvc::GenericViewFactory* before = mvc::GetViewFactory();
  mvc::SetViewFactory(&views);
  const CJSRLandmark place = Place(u"Encamp", kLat, kLon);
  // Opened directly and not through Open(): this editor deletes itself after its view has closed,
  // so the fixture's unique_ptr must not own it as well.
  AlertController* e = AlertController::open(&place, 0);
  ASSERT_NE(nullptr, e);
  ASSERT_EQ(1u, views.alerts.size()) << "started through the launcher";
  wayline_test::RecordingAlertView& view = *views.alerts[0];
  // One object serves as both the form's data and its delegate. The casts pick the matching base,
  // so each comparison is made with a pointer of the type the view was given.
  EXPECT_EQ(static_cast<mvc::GenericFormViewData*>(e->GetTop()), view.top);
  EXPECT_EQ(static_cast<mvc::GenericFormViewDelegate*>(e->GetTop()), view.form);
  EXPECT_EQ(static_cast<mvc::GenericViewDelegate*>(e->GetBottom()), view.tabs);
  EXPECT_EQ("Alert", wayline_test::UiText(view.top->getTitle()));
  ASSERT_EQ(1, view.top->getButtonsCount());
  EXPECT_EQ("Save", wayline_test::UiText(view.top->getButtonLabel(0)));
  using Rows = std::vector<std::vector<std::string>>;
  // While the alert is off, every row but its own switch is marked "(off)", that is, not editable.
  // The values are still shown.
  EXPECT_EQ((Rows{{"Alert=off", "Name=Encamp (off)", "Radius=300 m (off)"},
                  {"E-mail=off (off)", "Addresses= (off)", "Arriving= (off)", "Leaving= (off)"}}),
            view.Read());
  // The tab bar: three icons, the e-mail tab checked.
  GenericControllerImpl* bar = e->GetBottom();
  ASSERT_EQ(3, bar->getItemsCount(0));
  EXPECT_TRUE(bar->isGrid());
  EXPECT_EQ(2, bar->getViewPosition());
  EXPECT_EQ((std::vector<int32>{22193, 22196, 22194}),
            (std::vector<int32>{e->GetBottom()->tabs()->getItem(0, 0)->getContentImageId(),
                                e->GetBottom()->tabs()->getItem(0, 1)->getContentImageId(),
                                e->GetBottom()->tabs()->getItem(0, 2)->getContentImageId()}));
  EXPECT_TRUE(bar->isChecked(0, 0));

  // Switching the alert on makes its rows editable.
  mvc::CValue on(true);
  // From here on the input comes in through the delegates, as section, row and value, the way the
  // platform view sends it, instead of through the editor's own methods.
  view.form->didChangeValue(0, 0, &on);
  EXPECT_TRUE(e->IsEnabled());
  EXPECT_EQ((Rows{{"Alert=on", "Name=Encamp", "Radius=300 m"},
                  {"E-mail=off", "Addresses=", "Arriving=", "Leaving="}}),
            view.Read());
  mvc::CValue radius(int32(450)), address(u"a@x.org, b@y.org"), arriving(u"Hello");
  view.form->didChangeValue(0, 2, &radius);
  EXPECT_DOUBLE_EQ(450, e->GetRadius());
  view.form->didChangeValue(1, 0, &on);
  view.form->didChangeValue(1, 1, &address);
  view.form->didChangeValue(1, 2, &arriving);
  // Leaving the e-mail tab with a refused address: text 622, the bar stays.
  view.notices.clear();
  view.tabs->onTap(0, 1);
  EXPECT_EQ(std::vector<std::string>{"Invalid e-mail address"}, side.messages);
  EXPECT_TRUE(bar->isChecked(0, 0));
  // Only the tab bar is told to redraw. The platform may already have marked the tapped tab, and
  // this puts the mark back on the e-mail tab.
  EXPECT_EQ(std::vector<std::string>{"bottom"}, view.notices);
  mvc::CValue fixed(u"a@x.org;b@y.org");
  view.form->didChangeValue(1, 1, &fixed);
  view.tabs->onTap(0, 1);
  EXPECT_TRUE(bar->isChecked(0, 1));
  // The Twitter tab has no address row, so section 1 shrinks from four rows to three and its texts
  // move up by one.
  EXPECT_EQ((Rows{{"Alert=on", "Name=Encamp", "Radius=450 m"}, {"Twitter=off", "Arriving=", "Leaving="}}),
            view.Read());
  // The Twitter switch asks for the account; its detail follows.
  view.form->didChangeValue(1, 0, &on);
  EXPECT_EQ(std::vector<std::string>{"Encamp 1"}, side.connects);
  EXPECT_EQ("Twitter=on |Connecting...", view.Read()[1][0]);
  view.notices.clear();
  side.editor->setChannelAccountText(AlertController::kTwitter, W("@walker"));
  EXPECT_EQ("Twitter=on |@walker", view.Read()[1][0]);
  EXPECT_EQ((std::vector<std::string>{"value 0:1,0", "top"}), view.notices) << "the switch's row, then the form";
  side.editor->disableChannel(AlertController::kTwitter, 1);
  EXPECT_EQ("Twitter=off", view.Read()[1][0]) << "a failed connection switches it off";
  view.tabs->onTap(0, 0);
  // The e-mail values are kept while another channel is shown, so coming back brings them up
  // unchanged.
  EXPECT_EQ((std::vector<std::string>{"E-mail=on", "Addresses=a@x.org;b@y.org", "Arriving=Hello", "Leaving="}),
            view.Read()[1]);

  // Button 0 saves; from the alerts list the view closes.
  view.form->notifyButtonPressed(0);
  ASSERT_EQ(1, alerts->GetLandmarkCount());
  const CJSRLandmark saved = Stored(0);
  EXPECT_EQ("450.000000", Utf8(mvc::GetAlertField(&saved, mvc::kAlertRadiusKey)));
  EXPECT_EQ("a@x.org;b@y.org", Utf8(mvc::GetAlertField(&saved, mvc::kAlertEmailKey)));
  EXPECT_EQ(std::vector<std::string>{"add 42.5345,1.5803 450 42.534500,1.580300"}, side.areas);
  // Saving only asks the view to close. The editor stays alive until the platform reports the
  // close through notifyCloseView().
  EXPECT_EQ(1, view.closeRequests);
  // The platform closes the screen: the editor goes on the next tick.
  view.tabs->notifyCloseView();
  // Still there right after the notice: the deletion is put off to a tick, so the object is not
  // destroyed while one of its own methods is running.
  EXPECT_EQ(e, AlertController::GetCurrent());
  ASSERT_TRUE(TickFor([] { return AlertController::GetCurrent() == nullptr; }));
  EXPECT_EQ(1, view.releases);
  // views is a local, so the earlier factory is put back, and only after the editor and its view
  // are gone.
  mvc::SetViewFactory(before);
}

}  // namespace
