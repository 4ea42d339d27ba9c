// A chosen place's details: the location JSON read back by Python's json
// module, the escaping that keeps hostile names inside the page's script
// element (checked with Python's html.parser and node), the provider table
// read from files our writer makes (damaged ones included), the page's
// resource installation; then, on the engine started through the common UI
// with the written Andorra map, a "meritxell" result of the search screen
// shown on the map, its details page made from our template into the real
// web view, and its drive_to link routed by the real navigation control
// from the current position; the directions screen's route requests.
#include <gtest/gtest.h>
#include <unistd.h>

#include <CommonSettings.h>
#include <ISOCode.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ApiImpl/product_root.h"
#include "Engine/ApiImpl/PositionValues.h"
#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiNetworkProvider.h"
#include "Engine/Graphics/NavInstructions/Scene/NavInstructionsBubbleHost.h"
#include "Engine/JSR293/Landmarks/JSRLandmark.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiLandmarkStore.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiNavigation.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiPositionService.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiSettings.h"
#include "Engine/TQ7CommonUi/mvc/directions/Directions.h"
#include "support/generated_icons.h"
#include "Engine/TQ7CommonUi/mvc/favourites/EditFavouriteForm.h"
#include "Engine/TQ7CommonUi/mvc/ControllerLauncher.h"
#include "Engine/TQ7CommonUi/mvc/locationdetails/ControllerDetailsServices.h"
#include "Engine/TQ7CommonUi/AugRealController.h"
#include "Engine/JSR293/MapService.h"
#include "Engine/TQ7CommonUi/mvc/dialog/Dialogs.h"
#include "Engine/TQ7CommonUi/TQ7MapScreenshotsHelper.h"
#include "Engine/Managers/SceneMgr.h"
#include "Platform/Startup/StaticData.h"
#include "gl_picture.h"
#include "graphics_fixture.h"
#include "support/headless_map_screen.h"
#include "Engine/TQ7CommonUi/mvc/locationdetails/LocationCoordinates.h"
#include "Engine/TQ7CommonUi/mvc/locationdetails/LocationDetails.h"
#include "Engine/TQ7CommonUi/mvc/locationdetails/LocationDetailsForm.h"
#include "Engine/TQ7CommonUi/mvc/menu/MenuController.h"
#include "Engine/ApiImpl/ResourceUpdater.h"
#include "Engine/TQ7CommonUi/mvc/web/WebView.h"
#include "location_details_search.h"
#include "support/screen_views.h"
#include "support/ui_views.h"
#include "support/landmark_store_host.h"
#include "support/common_ui_host.h"
#include "support/feature_host.h"
#include "support/run_command.h"
#include "support/wwm_writer.h"
#include "support/engine_services_double.h"
#include "support/location_details_services.h"

namespace {

using mvc::LocationDetailsController;
using mvc::LocationDetailsServices;
using Store = tq7CommonUi::CTQ7CommonUiLandmarkStore;

std::string Utf8(const std::u16string& s) {
  tq7ApiImpl::TStringImpl t(s);
  return std::string(tq7PAString(t.GetBuffer(), t.GetLength()).GetString());
}
std::string Utf8(const tq7Api::IString* s) {
  return s ? std::string(tq7PAString(s->GetBuffer(), s->GetLength()).GetString()) : "<null>";
}

// UTF-8 of every unit (NUL included; surrogate pairs joined).
std::string Utf8Units(const std::u16string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    uint32_t c = s[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size()) c = 0x10000 + ((c - 0xD800) << 10) + (s[++i] - 0xDC00);
    if (c < 0x80) {
      out += char(c);
    } else if (c < 0x800) {
      out += char(0xC0 | (c >> 6)), out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += char(0xE0 | (c >> 12)), out += char(0x80 | ((c >> 6) & 0x3F)), out += char(0x80 | (c & 0x3F));
    } else {
      out += char(0xF0 | (c >> 18)), out += char(0x80 | ((c >> 12) & 0x3F)), out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::string TempFile(const std::string& text, const char* suffix) {
  char name[] = "/tmp/wayline_details_XXXXXX";
  const int fd = mkstemp(name);
  if (fd >= 0) close(fd);
  const std::string path = std::string(name) + suffix;
  std::rename(name, path.c_str());
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

// Python's reading of a JSON text: its members re-dumped (order kept,
// non-ASCII escaped), or "error".
std::string PythonReads(const std::string& json) {
  const std::string path = TempFile(json, ".json");
  const std::string out = wayline_test::RunCommand(
      "python3 -c 'import json,sys\ntry:\n print(json.dumps(json.load(open(sys.argv[1],encoding=\"utf-8\"))))\n"
      "except Exception as e:\n print(\"error\", e)' '" + path + "'");
  std::remove(path.c_str());
  return out.empty() ? out : out.substr(0, out.size() - 1);
}

// ---- the JSON ----

mvc::LocationFacts Sample() {
  mvc::LocationFacts f;
  f.iconId = 6008;
  f.latitude = 52.123456;
  f.longitude = -0.000004;
  f.name = u"Casa \"A\" \\ B";
  f.description = {u"Andorra la Vella", u"Andorra"};
  f.address = {{"country", u"Andorra"}, {"city", u"Andorra la Vella"}, {"street", u""}};
  f.url = u"https://casa.ad";
  f.actions = {{3, u"Drive"}, {7, u"Directions"}};
  f.translations[0] = u"Phone";
  return f;
}

TEST(LocationJsonTest, MembersValuesAndOrderAsPythonReadsThem) {
  mvc::ProviderTable none;
  EXPECT_EQ(
      "{\"landmark\": {\"icon_id\": 6008, \"latitude\": 5212346, \"longitude\": 0, \"name\": \"Casa \\\"A\\\" \\\\ B\", "
      "\"description\": [\"Andorra la Vella\", \"Andorra\"], \"address\": {\"country\": \"Andorra\", \"city\": "
      "\"Andorra la Vella\"}, \"contact\": {\"url\": [\"https://casa.ad\"]}}, \"parameters\": {\"color_scheme\": \"D\", "
      "\"favorite\": 0, \"view_mode\": 1}, \"actions\": [{\"id\": 3, \"name\": \"Drive\"}, {\"id\": 7, \"name\": "
      "\"Directions\"}], \"translations\": {\"phone\": \"Phone\", \"address\": \"\", \"website\": \"\", \"email\": \"\", "
      "\"source\": \"\"}}",
      PythonReads(mvc::LocationJson(Sample(), none)));
}

TEST(LocationJsonTest, ProviderMembersContactAndParametersByCase) {
  std::vector<uint8_t> file;  // one provider, id 7
  mvc::ProviderTable table;
  {
    auto i32 = [&file](int32_t v) {
      for (int k = 0; k < 4; ++k) file.push_back(uint8_t(uint32_t(v) >> (8 * k)));
    };
    auto str = [&](const std::u16string& s) {
      i32(int32_t(s.size()));
      for (char16_t c : s) file.push_back(uint8_t(c)), file.push_back(uint8_t(c >> 8));
    };
    i32(1);
    file.push_back(1), file.push_back(0);
    i32(17 + 2 * 6);
    i32(7);
    file.push_back(3);
    str(u"Guide");
    str(u"");
    str(u"x");
    table.Read(file.data(), file.size());
  }
  struct Case {
    int32_t provider;
    bool night;
    int32_t w, h;
    const char* expected;  // the members after "description" .. "parameters"
  } cases[] = {
      {0, false, 0, 0, "\"contact\": {}}, \"parameters\": {\"color_scheme\": \"D\", \"favorite\": 0, \"view_mode\": 1}"},
      {9, true, 320, 0,
       "\"contact\": {}}, \"parameters\": {\"color_scheme\": \"N\", \"favorite\": 0, \"view_mode\": 1}"},
      {7, false, 320, 410,
       "\"contact\": {}}, \"parameters\": {\"color_scheme\": \"D\", \"favorite\": 0, \"view_mode\": 1, \"width\": 320, "
       "\"height\": 410}"},
  };
  for (const Case& c : cases) {
    mvc::LocationFacts f;
    f.providerId = c.provider;
    f.night = c.night;
    f.width = c.w;
    f.height = c.h;
    const std::string read = PythonReads(mvc::LocationJson(f, table));
    EXPECT_NE(std::string::npos, read.find(c.expected)) << read;
    const bool hasProvider = read.find("\"provider_type\"") != std::string::npos;
    EXPECT_EQ(c.provider > 0, hasProvider) << read;
    if (c.provider == 9) {
      EXPECT_NE(std::string::npos, read.find("\"provider_type\": 255, \"provider_id\": 9")) << read;
    }
    if (c.provider == 7) {
      EXPECT_NE(std::string::npos,
                read.find("\"provider\": \"Guide\", \"provider_type\": 3, \"provider_id\": 7, \"provider_url\": \"x\""))
          << read;
    }
    EXPECT_EQ(std::string::npos, read.find("\"address\": {")) << "no address fields";
  }
}

// Hostile names stay one string literal inside the page's script element
// and read back as the same text (a lone surrogate as U+FFFD).
TEST(LocationJsonTest, HostileNamesStayInsideTheScriptAndReadBackUnchanged) {
  const std::u16string control = [] {
    std::u16string s;
    for (char16_t c = 0; c < 0x20; ++c) s += c;
    return s;
  }();
  struct Case {
    std::u16string name, readBack;
  } cases[] = {
      {u"</script><script>document.body.dataset.pwned=1</script>", u""},
      {u"<!-- x", u""},
      {u"\"\\", u""},
      {u"a\u2028b\u2029c", u""},
      {control, u""},
      {u"caf\u00e9 \U0001F600 \u200Fxyz\u200E", u""},
      {std::u16string(u"x") + char16_t(0xD800) + u"y", std::u16string(u"x\uFFFDy")},
  };
  std::ifstream in(std::string(WAYLINE_DETAILS_TEMPLATE));
  const std::string templ((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_NE(std::string::npos, templ.find("{{location_json}}"));
  for (const Case& c : cases) {
    const std::u16string expected = c.readBack.empty() ? c.name : c.readBack;
    const std::string literal = mvc::JsonString(c.name);
    for (char bad : {'<', '>', '&'}) EXPECT_EQ(std::string::npos, literal.find(bad)) << literal;
    EXPECT_EQ(std::string::npos, literal.find("\xE2\x80\xA8")) << "U+2028 raw";
    EXPECT_EQ(std::string::npos, literal.find("\xE2\x80\xA9")) << "U+2029 raw";
    mvc::LocationFacts f;
    f.name = c.name;
    const std::string page = mvc::FillTemplate(templ, mvc::LocationJson(f, mvc::ProviderTable()));
    const std::string pagePath = TempFile(page, ".html");
    const std::string expectedPath = TempFile(Utf8Units(expected), ".txt");
    // The page's data script as html.parser splits it, then node parses it
    // as the page does; the name compared with the expected text.
    const std::string script =
        "import html.parser,sys,subprocess\n"
        "class P(html.parser.HTMLParser):\n"
        " def __init__(s):\n  super().__init__(); s.inside=False; s.data=[]; s.scripts=0\n"
        " def handle_starttag(s,t,a):\n  s.scripts+= t=='script'\n  s.inside = dict(a).get('id')=='place-data'\n"
        " def handle_data(s,d):\n  s.inside and s.data.append(d)\n"
        " def handle_endtag(s,t):\n  s.inside=False\n"
        "p=P(); p.feed(open(sys.argv[1],encoding='utf-8').read())\n"
        "data=''.join(p.data)\n"
        "js='const p=JSON.parse(require(\"fs\").readFileSync(0,\"utf8\")); process.stdout.write(p.landmark.name||\"\")'\n"
        "r=subprocess.run(['node','-e',js],input=data.encode(),capture_output=True)\n"
        "want=open(sys.argv[2],'rb').read()\n"
        "print(p.scripts, r.returncode, r.stdout==want)\n";
    const std::string scriptPath = TempFile(script, ".py");
    const std::string out = wayline_test::RunCommand("python3 '" + scriptPath + "' '" + pagePath + "' '" + expectedPath + "'");
    std::remove(scriptPath.c_str());
    EXPECT_EQ("2 0 True\n", out) << Utf8(c.name);
    std::remove(pagePath.c_str());
    std::remove(expectedPath.c_str());
  }
}

TEST(LocationJsonTest, CoordinatesRoundHalfAwayFromZeroAndOnlyThePlaceholderIsReplacedOnce) {
  const struct {
    double degrees;
    int32_t scaled;
  } cases[] = {{52.123456, 5212346}, {-0.000004, 0}, {-52.123455, -5212346}, {1.000005, 100001}, {0.000005, 1}};
  for (const auto& c : cases) EXPECT_EQ(c.scaled, mvc::ScaledCoordinate(c.degrees)) << c.degrees;
  EXPECT_EQ("a[1]b{{location_json}}", mvc::FillTemplate("a{{location_json}}b{{location_json}}", "[1]"));
  EXPECT_EQ("no mark", mvc::FillTemplate("no mark", "[1]"));
}

// ---- the provider table ----

struct ProviderWriter {
  std::vector<uint8_t> bytes;
  void I32(int32_t v) {
    for (int k = 0; k < 4; ++k) bytes.push_back(uint8_t(uint32_t(v) >> (8 * k)));
  }
  void Str(const std::u16string& s, int32_t count = -1) {
    I32(count < 0 ? int32_t(s.size()) : count);
    for (char16_t c : s) bytes.push_back(uint8_t(c)), bytes.push_back(uint8_t(c >> 8));
  }
  void Header(int16_t count) {
    I32(0x50524F56);
    bytes.push_back(uint8_t(count)), bytes.push_back(uint8_t(uint16_t(count) >> 8));
  }
  // A record with padding bytes after its strings.
  void Record(int32_t id, uint8_t type, const std::u16string& name, const std::u16string& url, int32_t padding = 0) {
    I32(int32_t(17 + 2 * (name.size() + 1 + url.size())) + padding);
    I32(id);
    bytes.push_back(type);
    Str(name);
    Str(u"-");
    Str(url);
    for (int32_t i = 0; i < padding; ++i) bytes.push_back(0xEE);
  }
};

std::vector<int32_t> Ids(const mvc::ProviderTable& t) {
  std::vector<int32_t> out;
  for (const auto& r : t.Records()) out.push_back(r.id);
  return out;
}

TEST(ProviderTableTest, RecordsAreSortedPaddingSkippedAndDamagedFilesKeepWhatWasRead) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    std::vector<int32_t> ids;
  };
  std::vector<Case> cases;
  {
    ProviderWriter w;
    w.Header(3);
    w.Record(30, 1, u"C", u"https://c.ad");
    w.Record(10, 2, u"A", u"", 5);
    w.Record(20, 3, u"B", u"https://b.ad");
    cases.push_back({"out of order, padding", w.bytes, {10, 20, 30}});
  }
  for (int16_t count : {int16_t(0), int16_t(-2)}) {
    ProviderWriter w;
    w.Header(count);
    w.Record(1, 1, u"A", u"");
    cases.push_back({"count 0 or less", w.bytes, {}});
  }
  {
    ProviderWriter w;
    w.Header(3);
    w.Record(5, 1, u"A", u"");
    // A string count far beyond the record and the file.
    w.I32(40);
    w.I32(6);
    w.bytes.push_back(1);
    w.Str(u"B", 0x7FFFFFF0);
    w.Record(7, 1, u"C", u"");
    cases.push_back({"string past the record", w.bytes, {5}});
  }
  {
    ProviderWriter w;
    w.Header(2);
    w.Record(5, 1, u"A", u"");
    w.Record(6, 1, u"Bee", u"https://b.ad");
    w.bytes.resize(w.bytes.size() - 3);
    cases.push_back({"cut short", w.bytes, {5}});
  }
  {
    ProviderWriter w;
    w.Header(2);
    w.I32(-30);
    cases.push_back({"negative size", w.bytes, {}});
  }
  for (const Case& c : cases) {
    mvc::ProviderTable t;
    t.Read(c.bytes.data(), c.bytes.size());
    EXPECT_EQ(c.ids, Ids(t)) << c.what;
  }
  mvc::ProviderTable t;
  t.Read(cases[0].bytes.data(), cases[0].bytes.size());
  ASSERT_NE(nullptr, t.Find(20));
  EXPECT_EQ(u"B", t.Find(20)->name);
  EXPECT_EQ(u"https://b.ad", t.Find(20)->url);
  EXPECT_EQ(3, t.Find(20)->type);
  EXPECT_EQ(nullptr, t.Find(15));
  EXPECT_EQ(nullptr, t.Find(31));
}

TEST(LocationResourcesTest, ThePageFoldersAreCopiedOnceAndOlderMarkersGo) {
  char base[] = "/tmp/wayline_res_XXXXXX";
  ASSERT_NE(nullptr, mkdtemp(base));
  const std::string from = std::string(base) + "/ro/", to = std::string(base) + "/rw/";
  ASSERT_EQ(0, system(("mkdir -p '" + from + "location_details/css/fonts' '" + from + "location_details/js/vendor' '" +
                       to + "location_details/test1/x' '" + to + "location_details/test'")
                          .c_str()));
  std::ofstream(from + "location_details/template.html") << "t1";
  std::ofstream(from + "location_details/css/fonts/f.ttf") << "f";
  std::ofstream(from + "location_details/js/vendor/v.js") << "v";
  LocationDetailsController::installResources(from, to);
  auto read = [](const std::string& p) {
    std::ifstream in(p);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  EXPECT_EQ("t1", read(to + "location_details/template.html"));
  EXPECT_EQ("f", read(to + "location_details/css/fonts/f.ttf"));
  EXPECT_EQ("v", read(to + "location_details/js/vendor/v.js"));
  struct stat st;
  EXPECT_EQ(0, stat((to + "location_details/test3").c_str(), &st));
  EXPECT_NE(0, stat((to + "location_details/test1").c_str(), &st));
  EXPECT_NE(0, stat((to + "location_details/test").c_str(), &st));
  // Once only: a newer read-only file is not copied again.
  std::ofstream(from + "location_details/template.html") << "t2";
  LocationDetailsController::installResources(from, to);
  EXPECT_EQ("t1", read(to + "location_details/template.html"));
  ASSERT_EQ(0, system(("rm -rf '" + std::string(base) + "'").c_str()));
}

// ---- on the product ----

void NamePlace(CJSRLandmark& place, const char* name, double latitude, double longitude) {
  place.SetName(tq7ApiImpl::TStringImpl(name));
  place.SetPosition(latitude, longitude);
}

using StoreSide = wayline_test::StoreHost;

class LocationDetailsProductTest : public wayline_test::CommonUiHost {
 protected:
  void SetUp() override {
    CommonUiHost::SetUp();
    if (HasFatalFailure()) return;
    const wwm_test::Bytes world = wwm_test::AndorraWorld(apiimpl_test::AndorraCountry());
    for (const std::string& base : {phone, card}) wayline_test::WriteFile(base + "Data/Res/WWM.mmd", world);
    ASSERT_NE(nullptr, CNavInstructionsRenderer::GetInstance());
    ASSERT_EQ(0, StartCommonUi());
    ASSERT_NE(nullptr, apiimpl_test::WriteAndorraMap(*Manager(), true));
    controller = CNavInstructionsRenderer::GetInstance();
    control = dynamic_cast<tq7Api::CTQ7CommonUiNavigation*>(controller->GetNavigation());
    ASSERT_NE(nullptr, control);
    controller->GetSettings()->SetInt(54, 0);
    controller->GetSettings()->SetBool(28, true);
    controller->GetSettings()->SetText(87, "AND");
    // The real stores of favourites, Home, Work and History.
    settings = side.Start(root);
    ASSERT_NE(nullptr, settings);
    const struct {
      int32 which;
      const wchar* name;
      int32 max;
    } kinds[] = {{LocationDetailsServices::kFavourites, u"Favourites", 50},
                 {LocationDetailsServices::kHome, u"Home", 1},
                 {LocationDetailsServices::kWork, u"Work", 1},
                 {LocationDetailsServices::kHistory, u"History", 50},
                 {LocationDetailsServices::kContacts, u"Contacts", 50}};
    for (const auto& k : kinds) {
      stores.emplace_back(new Store(k.name, k.max, false));
      ASSERT_TRUE(stores.back()->Initialize(6005, false));
      services.stores[k.which] = stores.back().get();
    }
    services.navigation = control;
    // The page's template in the application's read-only resources.
    const std::string ro = LocationDetailsController::readOnlyResourceFolder() + "location_details/";
    ASSERT_EQ(0, system(("mkdir -p '" + ro + "' && cp '" WAYLINE_DETAILS_TEMPLATE "' '" + ro + "'").c_str()));
    factory.refuse = true;  // the screens under test open no list screen
    mvc::SetViewFactory(&factory);
    // The device is on Wi-Fi, as the screen controller's provider reports.
    ASSERT_NE(nullptr, controller->GetNetworkProvider());
    controller->GetNetworkProvider()->OnConnectionStatusChanged(tq7Api::ITQ7CommonUiNetworkProvider::eWifi,
                                                                tq7Api::INetworkListener::eNoProxy, nullptr, 0);
    LocationDetailsController::setServices(&services);
    mvc::DirectionsController::setServices(&services);
    // A valid fix in Andorra la Vella.
    TNavInstructionsServices s = controller->GetServices();
    s.position = &positions;
    controller->SetServices(s);
    tq7ApiImpl::TPositionImpl fix;
    fix.SetValid(true);
    fix.SetPositionState(3);
    fix.Coordinates().GetCoordinates().Set(42.5063, 1.5218, 1050);
    fix.Coordinates().SetHorizontalAccuracy(10);
    positions.UpdateLastKnownPosition(fix);
  }
  void TearDown() override {
    mvc::DirectionsController::close();
    LocationDetailsController::destroyInstance();
    LocationDetailsController::setServices(nullptr);
    mvc::DirectionsController::setServices(nullptr);
    factory.ClosePages();
    factory.DestroyOpenDialogs();
    if (control) control->ResetQuietly();
    for (int i = 0; i < 4; ++i) timer.Tick();
    if (controller) {
      TNavInstructionsServices s = controller->GetServices();
      s.position = nullptr;
      controller->SetServices(s);
    }
    mvc::SetViewFactory(nullptr);
    stores.clear();
    Store::SetHost(nullptr);
    settings.reset();
    details_test::ReleaseSearchState();
    CommonUiHost::TearDown();
  }
  // The search screen's "meritxell" result: the avenue.
  bool FindAvenue(CJSRLandmark& out) {
    return details_test::FindSearchResult(Manager(), "meritxell", "Avinguda Meritxell",
                                          [this](const std::function<bool()>& done) { return TickUntil(done); }, out);
  }
  bool Routed() { return TickFor([&] { return !control->IsRouting(false) && control->GetRouteCount() > 0; }); }
  int32 RouteLength() {
    int32 l = -1, t = -1, d = -1;
    control->GetRouteTotals(&l, &t, &d, nullptr);
    return l;
  }

  CNavInstructionsRenderer* controller = nullptr;
  tq7Api::CTQ7CommonUiNavigation* control = nullptr;
  tq7CommonUi::CTQ7CommonUiPositionService positions{nullptr, "", nullptr};
  StoreSide side;
  std::unique_ptr<tq7CommonUi::CTQ7CommonUiSettings> settings;
  std::vector<std::unique_ptr<Store>> stores;
  wayline_test::RecordingDetailsServices services;
  wayline_test::RecordingScreenViewFactory factory;
};

TEST_F(LocationDetailsProductTest, ASearchResultGoesToTheMapItsPageAndItsDriveToLinkIsRouted) {
  CJSRLandmark avenue;
  ASSERT_TRUE(FindAvenue(avenue));
  // The search screen's tap: shown on the map with its origin.
  EXPECT_EQ(1, LocationDetailsController::showLocationDetails(&avenue, true, nullptr, 2));
  ASSERT_EQ(std::vector<std::string>{"Avinguda Meritxell"}, services.shownOnMap);
  EXPECT_EQ(std::vector<int32>{2}, services.origins);
  EXPECT_EQ(0, LocationDetailsController::showLocationDetails(nullptr, true, nullptr, 2));

  // The bubble asks for the page: our template with the place's JSON in the
  // real web view.
  EXPECT_EQ(1, LocationDetailsController::showLocationDetails(&avenue, false, nullptr, 2));
  ASSERT_EQ(1u, factory.pageData.size());
  mvc::WebViewData* page = factory.pageData[0];
  EXPECT_EQ("S55", Utf8(page->getTitle()));
  EXPECT_TRUE(page->shouldLoadHtml());
  EXPECT_TRUE(page->shouldPreloadViewBeforeDisplay());
  EXPECT_EQ(LocationDetailsController::writableResourceFolder() + "location_details/template.html",
            Utf8(page->getBasePath()));
  const auto& point = static_cast<mvc::WebViewImpl*>(page)->getReferencePoint();
  EXPECT_NEAR(avenue.GetQualifiedCoordinates().GetCoordinates().GetLatitude(), point.latitude, 1e-9);
  const std::string html = Utf8(page->getUrl());
  EXPECT_EQ(std::string::npos, html.find("{{location_json}}"));
  const size_t start = html.find("id=\"place-data\">") + 16, end = html.find("</script>", start);
  ASSERT_LT(start, end);
  const std::string json = html.substr(start, end - start);
  const std::string read = PythonReads(json);
  const bool demo = getenv("DETAILS_DEMO") != nullptr;
  if (demo) printf("location details json %s\n", json.c_str());
  for (const auto& a : LocationDetailsController::getInstance()->facts(avenue).actions) {
    ASSERT_NE(nullptr, mvc::ActionLinkName(a.first)) << a.first;
    if (demo) printf("location details link: tarsel://?%s (%s)\n", mvc::ActionLinkName(a.first), Utf8(a.second).c_str());
  }
  EXPECT_NE(std::string::npos, read.find("\"name\": \"Avinguda Meritxell\"")) << read;
  EXPECT_NE(std::string::npos, read.find("{\"id\": 3, \"name\": \"S58\"}")) << read;
  EXPECT_NE(std::string::npos, read.find("\"language\": \"en-GB\", \"favorite\": 0, \"view_mode\": 1, \"width\": 480, "
                                          "\"height\": 752"))
      << read;
  EXPECT_EQ(1, log().Count("json = {\"landmark\""));

  // The page's drive_to link (parameters after the name still select it):
  // one destination from the current position, routed on the map.
  LocationDetailsController::handleActionUri(LocationDetailsController::getInstance(), "tarsel://?drive_to&x=1",
                                             &avenue);
  EXPECT_EQ(1, log().Count("~~~~~ location details : didTapDriveTo"));
  EXPECT_EQ(1, control->GetWaypointCount());
  EXPECT_FALSE(control->GetRouteDefinition().startGiven) << "from the current position";
  ASSERT_TRUE(Routed());
  const int32 viaLink = RouteLength();
  EXPECT_GT(viaLink, 100);
  // The same route asked directly of the control: the same length.
  const tq7Api::ICoordinates& to = avenue.GetQualifiedCoordinates().GetCoordinates();
  control->ResetQuietly();
  control->CalculateRoute(42.5063, 1.5218, to.GetLatitude(), to.GetLongitude(), 0);
  ASSERT_TRUE(Routed());
  EXPECT_NEAR(viaLink, RouteLength(), 30) << "the same place from the same fix";
  if (demo) {
    int32 l = -1, t = -1, d = -1;
    control->GetRouteTotals(&l, &t, &d, nullptr);
    printf("location details drive_to: from 42.5063, 1.5218 to %.5f, %.5f: %d m, %d s\n", to.GetLatitude(),
           to.GetLongitude(), viaLink, t);
  }
}

// The map's info bubble asks for the details of its place: the page opens.
TEST_F(LocationDetailsProductTest, TheMapBubbleAsksForThePageOfItsPlace) {
  TStoredLandmark item;
  item.name.Assign(u"Casa de la Vall");
  item.latitude = 42.5067, item.longitude = 1.5205, item.iconId = 6008;
  controller->ShowItemBubble(item);
  TBubbleLandmark row;
  row.text.Assign(u"Casa de la Vall");
  row.iconId = 6008;
  CNavInstructionsBubbleHost::ShowDetails(*controller, row);
  ASSERT_EQ(1u, factory.pageData.size());
  const std::string html = Utf8(factory.pageData[0]->getUrl());
  EXPECT_NE(std::string::npos, html.find("\"name\": \"Casa de la Vall\",\"description\"")) << html;
  EXPECT_NE(std::string::npos, html.find("\"latitude\": 4250670,\"longitude\": 152050")) << html;
  EXPECT_EQ(1, log().Count("CNavInstructionsBubbleHost::ShowLandmarkDetails(Casa de la Vall)"));
}

TEST_F(LocationDetailsProductTest, ActionLinksOnTheRealStores) {
  CJSRLandmark place;
  NamePlace(place, "Casa de la Vall", 42.5067, 1.5205);
  place.SetIconId(6008);
  LocationDetailsController* c = LocationDetailsController::getInstance();
  ASSERT_NE(nullptr, c);
  tq7Api::ITQ7CommonUiLandmarkStore& favourites = *services.stores[LocationDetailsServices::kFavourites];
  tq7Api::ITQ7CommonUiLandmarkStore& home = *services.stores[LocationDetailsServices::kHome];
  tq7Api::ITQ7CommonUiLandmarkStore& work = *services.stores[LocationDetailsServices::kWork];
  // Nothing for an empty link, a null place or an unknown link.
  for (const char* link : {"", "tarsel://?fly_to", "tarsel://?"}) LocationDetailsController::handleActionUri(c, link, &place);
  LocationDetailsController::handleActionUri(c, "tarsel://?drive_to", nullptr);
  EXPECT_TRUE(services.events.empty());
  EXPECT_EQ(0, control->GetWaypointCount());
  // call and open_website without a phone or a web entry: nothing.
  LocationDetailsController::handleActionUri(c, "tarsel://?call", &place);
  LocationDetailsController::handleActionUri(c, "tarsel://?open_website", &place);
  EXPECT_TRUE(services.events.empty());
  EXPECT_TRUE(factory.pageData.empty());

  // The favourite toggle: not a favourite, the edit-favourite form opens
  // (after the return to the map) and further taps wait for it; a
  // favourite is removed, its custom place first.
  LocationDetailsController::handleActionUri(c, "tarsel://?add_to_favorites", &place);
  mvc::EditFavouriteFormController* form = mvc::EditFavouriteFormController::getInstance();
  ASSERT_NE(nullptr, form);
  EXPECT_EQ("Casa de la Vall", Utf8(&form->landmark().GetName()));
  EXPECT_EQ(1, services.popsToMap);
  ASSERT_GE(favourites.AddLandmark(place, -1), 0);
  LocationDetailsController::handleActionUri(c, "tarsel://?add_to_favorites", &place);
  EXPECT_TRUE(favourites.ContainsLandmark(place, false)) << "the open form comes first";
  EXPECT_TRUE(services.events.empty());
  form->destroy();
  services.popsToMap = 0;
  ASSERT_TRUE(favourites.ContainsLandmark(place, false));
  LocationDetailsController::handleActionUri(c, "tarsel://?add_to_favorites", &place);
  EXPECT_EQ("delete custom Casa de la Vall", services.events.back());
  EXPECT_FALSE(favourites.ContainsLandmark(place, false));

  // Home from a favourite: moved, named S718; Work while one is stored: the
  // question S726 and nothing stored.
  ASSERT_GE(favourites.AddLandmark(place, -1), 0);
  LocationDetailsController::handleActionUri(c, "tarsel://?save_as_home", &place);
  EXPECT_FALSE(favourites.ContainsLandmark(place, false));
  ASSERT_EQ(1, home.GetLandmarkCount());
  EXPECT_EQ("S718", Utf8(&home.GetLandmarkNameAt(0)));
  EXPECT_EQ(1, services.popsToMap);
  CJSRLandmark office;
  NamePlace(office, "Office", 42.51, 1.53);
  ASSERT_GE(work.AddLandmark(office, -1), 0);
  LocationDetailsController::handleActionUri(c, "tarsel://?save_as_work", &place);
  EXPECT_EQ("replace 0 S726", services.events.back());
  ASSERT_EQ(1, work.GetLandmarkCount());
  EXPECT_EQ("Office", Utf8(&work.GetLandmarkNameAt(0)));

  // get_directions opens the directions screen with the place and adds it
  // to History; search_around, what_is_nearby and send go to their screens.
  LocationDetailsController::handleActionUri(c, "tarsel://?get_directions", &place);
  EXPECT_EQ(1, log().Count("~~~~~ location details : didGetDirections"));
  ASSERT_TRUE(mvc::DirectionsController::isOpen());
  EXPECT_EQ(1, services.stores[LocationDetailsServices::kHistory]->GetLandmarkCount());
  for (const char* link : {"tarsel://?search_around", "tarsel://?send"})
    LocationDetailsController::handleActionUri(c, link, &place);
  const std::vector<std::string> last(services.events.end() - 2, services.events.end());
  EXPECT_EQ((std::vector<std::string>{"search around Casa de la Vall", "unmanaged 3 "}), last);
  // what_is_nearby: the details' own search around the place on the map,
  // its progress dialog (text 128) while it runs, then the results screen.
  ASSERT_NE(nullptr, c->getOwnSearch());
  LocationDetailsController::handleActionUri(c, "tarsel://?what_is_nearby", &place);
  ASSERT_TRUE(TickUntil([&] { return services.events.back().rfind("results ", 0) == 0; }));
  ASSERT_FALSE(factory.messages.empty());
  EXPECT_EQ("text 128", factory.messages.back());
  EXPECT_FALSE(mvc::IsProgressShown(*c->getOwnSearch()));
  EXPECT_EQ(1, log().Count("CLOSING THE DIALOG"));
  // save_as_contact stores the formatted address under its key.
  LocationDetailsController::handleActionUri(c, "tarsel://?save_as_contact", &place);
  tq7Api::ITQ7CommonUiLandmarkStore& contacts = *services.stores[LocationDetailsServices::kContacts];
  ASSERT_EQ(1, contacts.GetLandmarkCount());
  const tq7Api::ILandmark* stored = contacts.GetLandmarkAt(0);  // the store's own copy
  ASSERT_NE(nullptr, stored);
  std::unique_ptr<tq7ApiImpl::TStringImpl> address(Store::GetExtraFieldValue(*stored, u"Contact address id"));
  EXPECT_NE(nullptr, address);
  EXPECT_EQ("unmanaged 2 ", services.events.back());
}

// Web addresses of places open only as http or https pages; a directory
// place opens its own address instead of the details page.
TEST_F(LocationDetailsProductTest, PlacesWebAddressesOpenOnlyAsWebPages) {
  LocationDetailsController* c = LocationDetailsController::getInstance();
  const struct {
    const char* address;
    bool directory;
    bool opens;
  } cases[] = {{"https://casa.ad", false, true}, {"javascript:alert(1)", false, false}, {"file:///etc/passwd", false, false},
               {"intent:#Intent;end", false, false}, {"http://guia.ad/casa", true, true}, {"javascript:x", true, false}};
  for (const auto& k : cases) {
    CJSRLandmark place;
    NamePlace(place, "Casa de la Vall", 42.5067, 1.5205);
    place.GetContactInfo().AddField(tq7ApiImpl::TStringImpl("web"), tq7ApiImpl::TStringImpl(k.address), 2);
    const size_t before = factory.pageData.size();
    if (k.directory) {
      const tq7ApiImpl::TStringImpl source("YELLOW_PAGES");
      Store::AddExtraField(place, u"Source", &source);
      EXPECT_EQ(1, LocationDetailsController::showLocationDetails(&place, false, nullptr, 0));
    } else {
      LocationDetailsController::handleActionUri(c, "tarsel://?open_website", &place);
    }
    ASSERT_EQ(before + (k.opens ? 1 : 0), factory.pageData.size()) << k.address;
    if (!k.opens) continue;
    mvc::WebViewData* page = factory.pageData.back();
    EXPECT_EQ(k.address, Utf8(page->getUrl()));
    EXPECT_FALSE(page->shouldLoadHtml()) << "a remote page";
    EXPECT_EQ(k.directory ? "S55" : "", Utf8(page->getTitle()));
  }
}

TEST_F(LocationDetailsProductTest, LinksFromOutsideAskBeforeChangingStoredPlaces) {
  CJSRLandmark place;
  NamePlace(place, "Casa de la Vall", 42.5067, 1.5205);
  LocationDetailsController* c = LocationDetailsController::getInstance();
  tq7Api::ITQ7CommonUiLandmarkStore& home = *services.stores[LocationDetailsServices::kHome];
  services.confirm = false;
  LocationDetailsController::handleActionUri(c, "tarsel://?save_as_home", &place, false);
  EXPECT_EQ("confirm save_as_home", services.events.back());
  EXPECT_EQ(0, home.GetLandmarkCount()) << "refused";
  services.confirm = true;
  LocationDetailsController::handleActionUri(c, "tarsel://?save_as_home", &place, false);
  EXPECT_EQ(1, home.GetLandmarkCount());
  // Viewing and routing go ahead without a question.
  const size_t asked = services.events.size();
  LocationDetailsController::handleActionUri(c, "tarsel://?show_on_map", &place, false);
  EXPECT_EQ(asked, services.events.size());
  EXPECT_EQ(std::vector<int32>{-1}, services.origins);
}

TEST_F(LocationDetailsProductTest, TheDetailsModelsHeaderAndTheActionsOfThePage) {
  CJSRLandmark place;
  NamePlace(place, "Casa de la Vall", 42.5067, 1.5205);
  place.SetIconId(22039);
  LocationDetailsController* c = LocationDetailsController::getInstance();
  mvc::LocationDetailsModel& m = c->getModel();
  services.distance = u"0.3";
  m.setLandmark(&place);
  EXPECT_EQ(u"Casa de la Vall", m.getTitle());
  for (const std::u16string& line : m.getDetailLines()) EXPECT_NE(u"0.3km", line) << "below one unit: no line";
  services.distance = u"12";
  CJSRLandmark second;
  NamePlace(second, "Second", 42.51, 1.53);
  m.setLandmark(&second);
  EXPECT_EQ(u"Second", c->getHeaderSimpleText());
  ASSERT_GE(c->getHeaderDetailedTextLinesCount(), 1);
  EXPECT_EQ(u"12km", *c->getHeaderDetailedTextLine(c->getHeaderDetailedTextLinesCount() - 1));
  // Actions: icon 22039 offers no favourite, Home or Work; the phone only
  // with the host's calls; the original icon id wins.
  std::vector<int32_t> ids;
  for (const auto& a : c->facts(place).actions) ids.push_back(a.first);
  EXPECT_EQ((std::vector<int32_t>{3, 5, 7, 11, 12, 13, 14}), ids);
  tq7ApiImpl::TStringImpl phoneText("+376 123"), label("tel");
  place.GetContactInfo().AddField(label, phoneText, 0);
  const tq7ApiImpl::TStringImpl original("8001x");
  Store::AddExtraField(place, u"Original icon id", &original);
  services.alertsOn = true;
  ids.clear();
  const mvc::LocationFacts f = c->facts(place);
  for (const auto& a : f.actions) ids.push_back(a.first);
  EXPECT_EQ(8001u, f.iconId);
  EXPECT_EQ(u"+376 123", f.phone);
  EXPECT_EQ((std::vector<int32_t>{1, 19, 3, 5, 7, 8, 11, 12, 13, 14, 15, 16, 17}), ids);
  services.calls = false;
  EXPECT_TRUE(c->facts(place).phone.empty());
}

// The details launched as a screen: the header of the place, one row per
// action the place and the host allow, the star following the favourites.
TEST_F(LocationDetailsProductTest, TheListFormShowsThePlacesHeaderAndItsActionRows) {
  CJSRLandmark place;
  NamePlace(place, "Casa de la Vall", 42.5067, 1.5205);
  place.SetIconId(6008);
  place.GetContactInfo().AddField(tq7ApiImpl::TStringImpl("tel"), tq7ApiImpl::TStringImpl("+376 123"), 0);
  LocationDetailsController* c = LocationDetailsController::getInstance();
  c->getModel().setLandmark(&place);
  mvc::LocationDetailsForm* form = c->showForm();
  ASSERT_NE(nullptr, form);
  EXPECT_EQ(form, c->showForm()) << "one form";
  ASSERT_NE(nullptr, factory.detailsData);
  mvc::LocationDetailsViewData& data = *factory.detailsData;
  EXPECT_EQ("S55", Utf8(data.getTitle()));
  EXPECT_EQ("Casa de la Vall", Utf8(data.getHeaderSimpleText()));
  ASSERT_GE(data.getHeaderDetailedTextLinesCount(), 1);
  EXPECT_EQ("1.2km", Utf8(data.getHeaderDetailedTextLine(data.getHeaderDetailedTextLinesCount() - 1)));
  std::vector<std::string> rows;
  for (int32 i = 0; i < data.getItemsCount(0); ++i) rows.push_back(Utf8(data.getSimpleText(0, i)));
  // Idle navigation: neither drive nor walk via; the phone with the host's
  // calls; no web address, no contacts writer.
  EXPECT_EQ((std::vector<std::string>{"S57", "S58", "S59", "S62", "S63 +376 123", "S66", "S67", "S68", "S69"}), rows);
  // The star: a favourite's tap removes it and the header is drawn again.
  tq7Api::ITQ7CommonUiLandmarkStore& favourites = *services.stores[LocationDetailsServices::kFavourites];
  ASSERT_GE(favourites.AddLandmark(place, -1), 0);
  factory.detailsPage->delegate->didTapHeaderStatusImage();
  EXPECT_FALSE(favourites.ContainsLandmark(place, false));
  EXPECT_EQ(1, factory.detailsPage->statusUpdates);
  // The view's close: the form goes at the next tick.
  factory.detailsPage->delegate->notifyCloseView();
  for (int i = 0; i < 3; ++i) timer.Tick();
  EXPECT_EQ(nullptr, c->getForm());
}

// Feature 15 opened as a list screen of its own: a plain list of the same
// action rows over the details' current place.
TEST_F(LocationDetailsProductTest, TheDetailsFeatureIsAPlainListOfThePlacesActions) {
  EXPECT_EQ(nullptr, GenericControllerImpl::createForFeature(15)) << "no list before the screens are registered";
  mvc::RegisterMenuScreens();
  CJSRLandmark place;
  NamePlace(place, "Casa de la Vall", 42.5067, 1.5205);
  place.GetContactInfo().AddField(tq7ApiImpl::TStringImpl("tel"), tq7ApiImpl::TStringImpl("+376 123"), 0);
  LocationDetailsController::getInstance()->getModel().setLandmark(&place);
  GenericControllerImpl* list = GenericControllerImpl::createForFeature(15);
  ASSERT_NE(nullptr, list);
  EXPECT_EQ(nullptr, LocationDetailsController::getInstance()->getForm()) << "not the details' own form";
  EXPECT_EQ("S55", Utf8(list->getTitle()));
  std::vector<std::string> rows;
  for (int32 i = 0; i < list->getItemsCount(0); ++i) rows.push_back(Utf8(list->getSimpleText(0, i)));
  EXPECT_EQ((std::vector<std::string>{"S57", "S58", "S59", "S62", "S63 +376 123", "S66", "S67", "S68", "S69"}), rows);
  list->destroy();
}

std::string FieldText(mvc::DirectionsController& d, int32 field) { return Utf8(d.getFieldText(field)); }

TEST_F(LocationDetailsProductTest, TheDirectionsScreenAsksForTheRouteItShows) {
  CJSRLandmark place;
  NamePlace(place, "Canillo", 42.5343, 1.5805);
  mvc::DirectionsController* d = mvc::DirectionsController::open(&place, control);
  ASSERT_NE(nullptr, d);
  EXPECT_EQ(d, mvc::DirectionsController::open(nullptr, control)) << "one screen";
  ASSERT_EQ(1u, factory.directions.size()) << "its view";
  EXPECT_EQ(mvc::DirectionsController::kDestinationField, factory.directionsData->getFocusedField());
  EXPECT_EQ(mvc::DirectionsController::kStartField, factory.directionsData->getFieldForCurrentLocation());
  EXPECT_EQ("Canillo", Utf8(factory.directionsData->getFieldText(2)));
  EXPECT_EQ("S639", Utf8(factory.directionsData->getFieldHint(2)));
  // The route button: the current location needs a fix; two places must
  // differ by more than 1e-6 degrees.
  struct Case {
    bool fix;
    bool startPlace;
    double lat, lon;
    bool enabled;
  } cases[] = {{true, false, 0, 0, true},
               {false, false, 0, 0, false},
               {false, true, 42.5063, 1.5218, true},
               {false, true, 42.5343005, 1.5805, false},
               {false, true, 42.534302, 1.5805, true}};
  for (const Case& k : cases) {
    services.fix = k.fix;
    CJSRLandmark start;
    NamePlace(start, "Start", k.lat, k.lon);
    if (k.startPlace) {
      factory.directions[0]->delegate->onFocusField(1);
      mvc::DirectionsController::setLocation(&start);
    } else {
      d->setCurrentLocation(1);
    }
    EXPECT_EQ(k.enabled, d->isRouteEnabled()) << k.fix << " " << k.lat;
  }
  factory.directions[0]->delegate->onFocusField(2);
  d->setCurrentLocation(1);
  services.fix = false;
  EXPECT_FALSE(d->startRoute());
  EXPECT_EQ("message S483", services.events.back());
  EXPECT_EQ(0, control->GetWaypointCount());
  services.fix = true;
  EXPECT_FALSE(d->startRoute()) << "the button waits for a field change after the fix came";
  d->setCurrentLocation(1);
  ASSERT_TRUE(d->startRoute());
  EXPECT_EQ(1, control->GetWaypointCount()) << "from the current position";
  ASSERT_TRUE(Routed());
  // Opening a place's details while the screen is open fills its focused
  // field (the start here), the route waiting for the route button.
  CJSRLandmark from;
  NamePlace(from, "Encamp", 42.5345, 1.5803 - 0.0501);
  factory.directions[0]->delegate->onFocusField(1);
  control->ResetQuietly();
  const int32 waypoints = control->GetWaypointCount();
  EXPECT_EQ(1, LocationDetailsController::showLocationDetails(&from, true, nullptr, 2));
  EXPECT_TRUE(services.shownOnMap.empty());
  EXPECT_EQ("Encamp", FieldText(*d, 1));
  EXPECT_FALSE(control->IsRouting(false));
  EXPECT_EQ(waypoints, control->GetWaypointCount());
  // On foot (the walk button of row 0): a trip of the two places.
  d->onPushButton(0, 1);
  EXPECT_TRUE(d->isWalking());
  d->onPushButton(1, 0);
  EXPECT_EQ(2, control->GetWaypointCount()) << "a trip of the two places";
  EXPECT_TRUE(control->GetRouteDefinition().startGiven);
  int32 transport = -1;
  control->GetTransportType(&transport);
  EXPECT_NE(0, transport) << "on foot";
  // The current position as a named place: south 282, west 283.
  CJSRLandmark here;
  services.fixLat = -33.5, services.fixLon = -70.25;
  ASSERT_TRUE(d->makeCurrentPositionLandmark(here));
  EXPECT_EQ("33.500000 S282, 70.250000 S283", Utf8(&here.GetName()));
  EXPECT_EQ(22064, here.GetIconId());
  services.fixLat = 42.5063, services.fixLon = 1.5218;
  ASSERT_TRUE(d->makeCurrentPositionLandmark(here));
  EXPECT_EQ("42.506300 S280, 1.521800 S281", Utf8(&here.GetName()));
  // A place handed in while the destination is focused and the route
  // button works starts the route at once.
  control->ResetQuietly();
  factory.directions[0]->delegate->onFocusField(2);
  d->setCurrentLocation(1);
  mvc::DirectionsController::setLocation(&place);
  EXPECT_EQ(1, control->GetWaypointCount());
  EXPECT_FALSE(control->GetRouteDefinition().startGiven);
  EXPECT_TRUE(Routed());
}

// The main map on the host's screen: the details shown on the map bring the
// place under the map's position point; its drive_to link routes there and
// the route is drawn up to it. Picture: location_details_drive_to_route.png.
class LocationDetailsOnTheMapTest : public LocationDetailsProductTest {
 protected:
  // The engine draws with the product's GL renderer on the host's context
  // (a Mesa surface of the screen's size), as on the device.
  void SetUp() override {
    rendererMaker = nullptr;
    tq7Api::IServicesManager::SetHostGLContext(&hostContext);
    LocationDetailsProductTest::SetUp();
  }
  void TearDown() override {
    CTQ7CommonUiAugRealController::DestroyInstance();
    LocationDetailsProductTest::TearDown();
    tq7Api::IServicesManager::SetHostGLContext(nullptr);
  }
  tq7Api::IMapService* ShowMap() {
    EXPECT_TRUE(gl.ok()) << gl.error();
    CTQ7CommonUiAugRealController::GetInstance()->SetScreen(&screen);
    timer.Tick(5);
    return CTQ7CommonUiAugRealController::GetInstance()->GetMapService();
  }
  // The place under the position point of the main map.
  tq7ApiImpl::TCoordinates Shown(tq7Api::IMapService* main) {
    int32 x = 0, y = 0;
    EXPECT_TRUE(controller->GetPositionScreenPoint(main, x, y));
    tq7ApiImpl::TCoordinates out(0, 0);
    CMapService* service = dynamic_cast<CMapService*>(main);
    if (service) {
      EXPECT_EQ(0, service->ScreenToWorld(out, vec2i(x, y)));
    }
    return out;
  }
  // A frame of the main map as it now is, kept as a picture when named; the
  // pixels of the route's line (blue 0x0072FF) within radius of the position
  // point (the whole frame without one), and in streets those of the
  // frame's streets (orange 0xCC7F02).
  int RoutePixels(tq7Api::IMapService* main, const char* name, int radius = -1, int* streets = nullptr) {
    int32 x = 0, y = 0;
    if (!controller->GetPositionScreenPoint(main, x, y)) return -1;
    const std::vector<uint8_t> px = Frame(main, name);
    if (px.empty()) return -1;
    const int w = gl.width(), h = gl.height();
    int route = 0;
    if (streets) *streets = 0;
    for (int py = 0; py < h; ++py)
      for (int qx = 0; qx < w; ++qx) {
        const uint32 c = testing_graphics::PixelAt(px, w, h, qx, py);
        const int r = int(c & 0xFF), g = int((c >> 8) & 0xFF), b = int(c >> 16);
        if (streets) *streets += std::abs(r - 204) < 12 && std::abs(g - 127) < 12 && b < 30;
        if (radius >= 0 && (std::abs(qx - x) > radius || std::abs(py - y) > radius)) continue;
        route += r < 40 && g > 90 && g < 140 && b > 220;
      }
    return route;
  }
  // A frame of the main map as it now is (empty without one), kept as a
  // picture when named.
  std::vector<uint8_t> Frame(tq7Api::IMapService* main, const char* name) {
    CMapService* service = dynamic_cast<CMapService*>(main);
    if (!service || !gl.makeCurrent()) return {};
    // Frames until the view's tiles are read (the reading takes real time),
    // within a generous limit.
    for (int i = 0; i < 200; ++i) {
      timer.Tick();
      // (As the screenshots do: the layers of the new view chosen first.)
      CStaticData::GetSceneMgr()->UpdateMapLayersShown();
      service->RenderOneFrame();
      if (i >= 20 && service->GetTilesInViewStatus(false) == CTQ7MapScreenshotsHelper::kTilesComplete) break;
      usleep(20000);
    }
    glFinish();
    std::vector<uint8_t> px = gl.readPixels();
    if (name) testing_graphics::DumpFramebuffer(gl, name);
    return px;
  }
  testing_support::HeadlessGL gl{320, 480};
  testing_graphics::HeadlessContext hostContext{&gl, 320, 480};
  wayline_test::HeadlessMapScreen screen{&gl};
};

// Without services of their own the details work over the running
// application: the controller's navigation and fix, the engine's
// language, colours and screen, the localized texts.
TEST_F(LocationDetailsOnTheMapTest, TheApplicationsOwnServicesComeFromTheControllerAndTheEngine) {
  // (the screens go by the position of the shown map)
  ASSERT_NE(nullptr, ShowMap());
  LocationDetailsController::setServices(nullptr);
  LocationDetailsServices* s = LocationDetailsController::getServices();
  ASSERT_NE(nullptr, dynamic_cast<mvc::ControllerDetailsServices*>(s));
  EXPECT_EQ(control, s->GetNavigation());
  tq7Api::ILanguage* language = nullptr;
  ASSERT_EQ(0, Manager()->GetCommonSettings()->GetLanguage(language));
  const std::string expected = Utf8(&language->GetLanguageCode().GetString()) + "-" +
                               Utf8(&language->GetRegionCode().GetString());
  language->Release();
  EXPECT_EQ(expected, Utf8(s->GetLanguage()));
  EXPECT_FALSE(Utf8(s->GetLanguage()).empty());
  EXPECT_FALSE(s->IsNightColours()) << "the engine's day colours";
  int32 w = -1, h = -1, cw = -2, ch = -2;
  s->GetPageSize(w, h);
  controller->GetScreenSize(cw, ch);
  EXPECT_EQ(cw, w);
  EXPECT_EQ(ch, h);
  EXPECT_EQ("text 55", Utf8(s->GetUiString(55)));
  auto* d = dynamic_cast<mvc::DirectionsServices*>(s);
  ASSERT_NE(nullptr, d);
  mvc::DirectionsController::setServices(nullptr);
  EXPECT_EQ(d, mvc::DirectionsController::getServices()) << "the directions screen's too";
  double lat = 0, lon = 0;
  ASSERT_TRUE(d->GetCurrentPosition(lat, lon));
  EXPECT_NEAR(42.5063, lat, 1e-9);
  EXPECT_EQ(mvc::ControllerMainSearch(), d->GetMainSearch());
  // Places around that the controller's search has not found: the results
  // screen says nothing was found.
  const size_t messages = factory.messages.size();
  s->OpenSearchResults(*mvc::ControllerMainSearch());
  ASSERT_EQ(messages + 1, factory.messages.size());
  EXPECT_EQ("text 520", factory.messages.back());
  // The distance line from the fix, in the navigation's units.
  CJSRLandmark place;
  NamePlace(place, "Canillo", 42.5343, 1.5805);
  std::u16string value, unit;
  ASSERT_TRUE(s->FormatDistance(place, value, unit));
  EXPECT_FALSE(value.empty());
  EXPECT_FALSE(unit.empty());
  // The weather address: the running engine has no online overlay 32768,
  // so none; an engine with one has it build the address of the place.
  EXPECT_TRUE(s->GetWeatherAddress(place).empty());
  wayline_test::PreviewOverlay weather(32768);
  wayline_test::OverlayEngineServices engine;
  engine.overlays = {&weather};
  const TNavInstructionsServices running = controller->GetServices();
  TNavInstructionsServices withWeather = running;
  withWeather.engineServices = &engine;
  controller->SetServices(withWeather);
  EXPECT_EQ("preview 42.5343,1.5805 480x760", Utf8(s->GetWeatherAddress(place)));
  controller->SetServices(running);
  // The page of a place through them: the engine's language in its JSON.
  EXPECT_NE(std::string::npos, LocationDetailsController::getInstance()->locationJson(place).find(
                                   "\"language\": \"" + expected + "\""));
  // The directions shortcuts' screens through the controller launcher's
  // makers (history, address, points of interest, coordinates, Home and
  // Work searches); favourites, contacts, alerts and unknown rows make none.
  static std::vector<int32> made;
  made.clear();
  mvc::ControllerLauncher& launcher = mvc::ControllerLauncher::Instance();
  const std::vector<int32> screens{19, 5, 18, 17, 26, 27};
  std::vector<mvc::ControllerLauncher::ScreenMaker> kept;
  for (int32 id : screens) {
    kept.push_back(launcher.GetScreenMaker(id));
    launcher.SetScreenMaker(id, [](int32 id) {
      made.push_back(id);
      return 1;
    });
  }
  for (int32 action : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, -1}) d->OpenShortcutScreen(action);
  for (size_t i = 0; i < screens.size(); ++i) launcher.SetScreenMaker(screens[i], kept[i]);
  EXPECT_EQ(screens, made);
  // The favourites and the alerts rows: the lists the menus' library makes.
  mvc::RegisterMenuScreens();
  factory.listTitles.clear();
  d->OpenShortcutScreen(1);
  d->OpenShortcutScreen(3);
  EXPECT_EQ((std::vector<std::string>{"text 39", "text 750"}), factory.listTitles);
  for (int i = 0; i < 3; ++i) timer.Tick();
}

// Over the running application the host's own answers decide what a
// place offers: the telephone line only when the host can call (its
// feature 2), the new-contact action (10) only when it can write contacts
// (feature 1); without a host neither.
TEST_F(LocationDetailsOnTheMapTest, ThePhoneLineAndTheNewContactFollowTheHostsFeatures) {
  ASSERT_NE(nullptr, ShowMap());
  LocationDetailsController::setServices(nullptr);
  LocationDetailsController* c = LocationDetailsController::getInstance();
  CJSRLandmark place;
  NamePlace(place, "Casa de la Vall", 42.5067, 1.5205);
  place.GetContactInfo().AddField(tq7ApiImpl::TStringImpl("tel"), tq7ApiImpl::TStringImpl("+376 123"), 0);
  ITQ7CommonUiHost* previous = controller->GetHostListener();
  const auto offers = [&](std::u16string& phone) {
    const mvc::LocationFacts f = c->facts(place);
    phone = f.phone;
    std::vector<int32_t> ids;
    for (const auto& a : f.actions) ids.push_back(a.first);
    return ids;
  };
  const auto has = [](const std::vector<int32_t>& ids, int32_t id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
  };
  struct Case {
    std::set<int32> features;
    bool phone, newContact;
  } cases[] = {{{}, false, false}, {{2}, true, false}, {{1}, false, true}, {{1, 2}, true, true}};
  for (const Case& k : cases) {
    wayline_test::FeatureHost host(k.features);
    controller->SetCommonUiListener(&host);
    std::u16string phone;
    const std::vector<int32_t> ids = offers(phone);
    EXPECT_EQ(k.phone, phone == u"+376 123") << k.features.size();
    EXPECT_EQ(k.phone, has(ids, 8)) << "the call action";
    EXPECT_EQ(k.newContact, has(ids, 10)) << "the new-contact action";
    EXPECT_TRUE(host.asked.count(1) && host.asked.count(2)) << "both asked of the host";
  }
  controller->SetCommonUiListener(nullptr);
  std::u16string phone;
  const std::vector<int32_t> ids = offers(phone);
  EXPECT_TRUE(phone.empty());
  EXPECT_FALSE(has(ids, 8) || has(ids, 10));
  controller->SetCommonUiListener(previous);
}

// Another application's directions (a map link with a start and a
// destination): the route runs from the chosen start even with a fix, and is
// the route the routing engine computes between the two places; no start, or
// a start at the fix, means the current position; nothing without a
// destination.
TEST_F(LocationDetailsProductTest, ARouteBetweenTwoPlacesStartsAtTheChosenStart) {
  CJSRLandmark start, destination, here;
  NamePlace(start, "Start", 42.5345, 1.5302);
  NamePlace(destination, "Destination", 42.5343, 1.5805);
  NamePlace(here, "Here", 42.5063, 1.5218);  // the fix
  EXPECT_FALSE(mvc::DirectionsController::routeBetween(&start, nullptr, false, control));
  EXPECT_EQ(0, control->GetWaypointCount());
  // The two places, with the fix in Andorra la Vella.
  ASSERT_TRUE(mvc::DirectionsController::routeBetween(&start, &destination, false, control));
  EXPECT_EQ(2, control->GetWaypointCount());
  EXPECT_TRUE(control->GetRouteDefinition().startGiven);
  ASSERT_TRUE(Routed());
  const int32 fromStart = RouteLength();
  control->ResetQuietly();
  control->CalculateRoute(42.5345, 1.5302, 42.5343, 1.5805, 0);
  ASSERT_TRUE(Routed());
  EXPECT_NEAR(fromStart, RouteLength(), 30) << "the route of the start to the destination";
  control->ResetQuietly();
  control->CalculateRoute(42.5063, 1.5218, 42.5343, 1.5805, 0);
  ASSERT_TRUE(Routed());
  const int32 fromFix = RouteLength();
  ASSERT_GT(std::abs(fromFix - fromStart), 1000) << "two routes apart";
  // From the fix: the destination alone.
  const CJSRLandmark* fromHere[] = {nullptr, &here};
  for (const CJSRLandmark* from : fromHere) {
    control->ResetQuietly();
    ASSERT_TRUE(mvc::DirectionsController::routeBetween(from, &destination, false, control));
    EXPECT_EQ(1, control->GetWaypointCount());
    EXPECT_FALSE(control->GetRouteDefinition().startGiven) << "from the current position";
    ASSERT_TRUE(Routed());
    EXPECT_NEAR(fromFix, RouteLength(), 30) << "the route of the fix to the destination";
  }
  // Without a fix the chosen start still leads, on foot too.
  control->ResetQuietly();
  services.fix = false;
  ASSERT_TRUE(mvc::DirectionsController::routeBetween(&start, &destination, true, control));
  EXPECT_EQ(2, control->GetWaypointCount());
  EXPECT_TRUE(control->GetRouteDefinition().startGiven);
  EXPECT_FALSE(mvc::DirectionsController::isOpen()) << "no screen";
}

// Typing in the destination field searches the Andorra map through the
// screen's own search: the list shows the results, the first one is the
// field's place at once, and tapping a result takes it and routes.
TEST_F(LocationDetailsProductTest, TypingInAFieldSearchesAndATappedResultIsRouted) {
  ASSERT_NE(nullptr, mvc::ControllerMainSearch());
  mvc::DirectionsController* d = mvc::DirectionsController::open(nullptr, control);
  ASSERT_NE(nullptr, d);
  wayline_test::RecordingDirectionsView& view = *factory.directions.at(0);
  EXPECT_FALSE(d->isRouteEnabled()) << "no destination";
  EXPECT_FALSE(d->isShowingResults());
  const int32 shortcuts = d->getItemsCount(0);
  EXPECT_EQ(9, shortcuts) << "without alerts and on four wheels";
  // Two texts in quick succession: the second waits for the first to end.
  view.delegate->onChangeFieldValue(2, tq7ApiImpl::TStringImpl("meri"));
  EXPECT_TRUE(d->isShowingResults());
  EXPECT_TRUE(d->isSearching());
  view.delegate->onChangeFieldValue(2, tq7ApiImpl::TStringImpl("meritxell"));
  ASSERT_TRUE(TickUntil([&] { return !d->isSearching() && d->getItemsCount(0) > 0 && d->isRouteEnabled(); }));
  ASSERT_NE(nullptr, d->getPlace(2)) << "the first result, tentatively";
  EXPECT_EQ("meritxell", FieldText(*d, 2)) << "the typed text stays";
  int32 avenue = -1;
  for (int32 i = 0; i < d->getItemsCount(0); ++i)
    if (Utf8(d->getSimpleText(0, i)) == "Avinguda Meritxell") avenue = i;
  ASSERT_GE(avenue, 0);
  EXPECT_EQ(0, control->GetWaypointCount());
  d->didTapItem(0, avenue);
  EXPECT_EQ("Avinguda Meritxell", FieldText(*d, 2));
  EXPECT_EQ(1, control->GetWaypointCount()) << "a tapped result for the destination routes";
  ASSERT_TRUE(Routed());
  EXPECT_GT(RouteLength(), 100);
  // A tap outside the results does nothing; clearing the text drops the
  // place and brings the shortcuts back.
  d->didTapItem(0, 10000);
  view.delegate->onChangeFieldValue(2, tq7ApiImpl::TStringImpl(""));
  EXPECT_FALSE(d->isShowingResults());
  EXPECT_EQ(nullptr, d->getPlace(2));
  EXPECT_EQ(shortcuts, d->getItemsCount(0));
}

// Texts typed while a search runs: the running search is cancelled once and
// the text current when it has ended is searched by the screen's timer
// 1 ms later, so a text passed over is never searched; the same text again,
// with outer blanks, searches nothing; an error keeps the results.
TEST_F(LocationDetailsProductTest, ANewerTextWaitsForTheRunningSearchAndOnlyTheLatestIsSearched) {
  mvc::DirectionsController* d = mvc::DirectionsController::open(nullptr, control);
  ASSERT_NE(nullptr, d);
  ASSERT_NE(nullptr, d->getSearch());
  EXPECT_NE(mvc::ControllerMainSearch(), d->getSearch()) << "a search object of its own";
  // The searches around a place that reached the engine's search service.
  auto searches = [&] { return log().Count("~~~. CTQ7CommonUiSearch::StartSearch - ESTAround"); };
  wayline_test::RecordingDirectionsView& view = *factory.directions.at(0);
  view.delegate->onChangeFieldValue(2, tq7ApiImpl::TStringImpl("meri"));
  EXPECT_TRUE(d->isSearching());
  EXPECT_EQ("meri", Utf8(&d->getLastSearchText()));
  view.delegate->onChangeFieldValue(2, tq7ApiImpl::TStringImpl("merit"));
  view.delegate->onChangeFieldValue(2, tq7ApiImpl::TStringImpl("meritxell"));
  ASSERT_TRUE(TickUntil([&] {
    return !d->isSearching() && d->getTimerAction() == mvc::DirectionsController::kTimerNothing && d->getItemsCount(0) > 0;
  }));
  // The engine searched the latest text only: the first search was
  // cancelled before it reached it, "merit" was passed over.
  EXPECT_EQ(1, searches());
  EXPECT_EQ(1, log().Count("Free text search started for string meri"));
  EXPECT_EQ(1, log().Count("Free text search started for string meritxell"));
  EXPECT_EQ("meritxell", Utf8(&d->getLastSearchText()));
  EXPECT_FALSE(d->isRestartPending());
  const int32 results = d->getItemsCount(0);
  bool avenue = false;
  for (int32 i = 0; i < results; ++i) avenue = avenue || Utf8(d->getSimpleText(0, i)) == "Avinguda Meritxell";
  EXPECT_TRUE(avenue);
  ASSERT_NE(nullptr, d->getPlace(2)) << "the first result, tentatively";
  view.delegate->onChangeFieldValue(2, tq7ApiImpl::TStringImpl("  meritxell "));
  EXPECT_FALSE(d->isSearching());
  EXPECT_EQ(1, searches());
  d->OnSearchError(-1, nullptr);
  EXPECT_EQ(results, d->getItemsCount(0));
  ASSERT_NE(nullptr, d->getPlace(2));
  // The close: the search reports to nobody any more.
  mvc::DirectionsController::close();
  EXPECT_FALSE(mvc::DirectionsController::isOpen());
}

// The three buttons: drive and walk in row 0 (the selection follows the
// mode), the route button in row 1 with text 637, enabled as the screen's
// route check says; pushing them does what their row and index do.
TEST_F(LocationDetailsProductTest, TheDirectionsButtonsFollowTheModeAndTheRouteCheck) {
  CJSRLandmark place;
  NamePlace(place, "Canillo", 42.5343, 1.5805);
  services.fix = false;
  mvc::DirectionsController* d = mvc::DirectionsController::open(&place, control);
  ASSERT_NE(nullptr, d);
  wayline_test::RecordingDirectionsView& view = *factory.directions.at(0);
  const std::vector<mvc::DirectionsButton*>& b = d->getDirectionsButtons();
  ASSERT_EQ(3u, b.size());
  const int32 rows[][2] = {{0, 0}, {0, 1}, {1, 0}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(rows[i][0], b[i]->getRow());
    EXPECT_EQ(rows[i][1], b[i]->getIndex());
    ASSERT_TRUE(d->hasButtons(rows[i][0]));
    EXPECT_EQ(b[i], d->getButtons(rows[i][0])->getButtonAt(rows[i][1]));
  }
  EXPECT_EQ("", Utf8(b[0]->getLabel()));
  EXPECT_EQ("text 637", Utf8(b[2]->getLabel()));
  EXPECT_TRUE(b[0]->isSelected());
  EXPECT_FALSE(b[1]->isSelected());
  EXPECT_TRUE(b[0]->isEnabled() && b[1]->isEnabled());
  EXPECT_FALSE(b[2]->isEnabled()) << "no fix for the current location";
  b[2]->push();
  EXPECT_EQ("message S483", services.events.back());
  EXPECT_EQ(0, control->GetWaypointCount());
  // A fix, then a field change: the route button is enabled and the view
  // told so.
  services.fix = true;
  view.buttons.clear();
  view.delegate->onFocusField(1);
  view.delegate->onFocusField(2);
  d->setCurrentLocation(1);
  EXPECT_TRUE(b[2]->isEnabled());
  EXPECT_EQ((std::vector<std::pair<int32, int32>>{{1, 0}}), view.buttons);
  // Walking: the walk button selected, both mode buttons redrawn.
  view.buttons.clear();
  b[1]->push();
  EXPECT_TRUE(d->isWalking());
  EXPECT_TRUE(b[1]->isSelected());
  EXPECT_FALSE(b[0]->isSelected());
  EXPECT_EQ(1, d->getButtons(0)->getUniqueSelectionIndex());
  EXPECT_EQ((std::vector<std::pair<int32, int32>>{{0, 0}, {0, 1}}), view.buttons);
  b[2]->push();
  EXPECT_EQ(1, control->GetWaypointCount());
  int32 transport = -1;
  control->GetTransportType(&transport);
  EXPECT_NE(0, transport) << "on foot";
  ASSERT_TRUE(Routed());
}

// Without services of their own the details and the directions screen use
// the screen controller's stores: get_directions adds the place to its
// History, its Home is the Home shortcut, a favourite there is removed by
// the favourite toggle, and the distance line is the controller's.
TEST_F(LocationDetailsOnTheMapTest, WithoutServicesOfTheirOwnTheScreensUseTheControllersStores) {
  // (the screens go by the position of the shown map)
  ASSERT_NE(nullptr, ShowMap());
  LocationDetailsController::setServices(nullptr);
  mvc::DirectionsController::setServices(nullptr);
  tq7CommonUi::CTQ7CommonUiLandmarkStore* history = controller->GetHistoryStore();
  tq7CommonUi::CTQ7CommonUiLandmarkStore* favourites = controller->GetFavouritesStore();
  tq7CommonUi::CTQ7CommonUiLandmarkStore* home = controller->GetHomeStore();
  // (The controller readies its stores at its first frame.)
  ASSERT_TRUE(controller->InitializeStores());
  for (tq7CommonUi::CTQ7CommonUiLandmarkStore* s : {history, favourites, home}) {
    ASSERT_NE(nullptr, s);
    ASSERT_TRUE(s->IsInitialized());
    while (s->GetLandmarkCount() > 0) ASSERT_GE(s->RemoveLandmarkAt(0), 0);
  }
  CJSRLandmark place;
  NamePlace(place, "Canillo", 42.5343, 1.5805);
  place.SetIconId(6008);
  LocationDetailsController* c = LocationDetailsController::getInstance();
  LocationDetailsController::handleActionUri(c, "tarsel://?get_directions", &place);
  mvc::DirectionsController* d = mvc::DirectionsController::instance();
  ASSERT_NE(nullptr, d);
  EXPECT_EQ(1, history->GetLandmarkCount());
  EXPECT_TRUE(history->ContainsLandmark(place, false));
  EXPECT_EQ("Canillo", FieldText(*d, 2));
  EXPECT_TRUE(d->isRouteEnabled()) << "the controller's fix";
  // The controller's Home as the Home shortcut.
  CJSRLandmark house;
  NamePlace(house, "Casa", 42.5067, 1.5205);
  ASSERT_GE(home->AddLandmark(house, -1), 0);
  mvc::DirectionsController::refreshShortcuts();
  EXPECT_EQ("Casa", Utf8(d->getSimpleText(0, 1)));
  mvc::DirectionsController::close();
  // The favourite toggle on the controller's favourites.
  ASSERT_GE(favourites->AddLandmark(place, -1), 0);
  LocationDetailsController::handleActionUri(c, "tarsel://?add_to_favorites", &place);
  EXPECT_FALSE(favourites->ContainsLandmark(place, false));
  // The distance line: the controller's distance from the fix.
  tq7ApiImpl::TStringImpl value, unit;
  ASSERT_TRUE(controller->FormatLandmarkDistance(value, unit, place));
  ASSERT_GT(value.GetLength(), 0);
  EXPECT_NE(u'0', value.GetBuffer()[0]) << "about 6 km";
  c->getModel().setLandmark(&place);
  ASSERT_FALSE(c->getModel().getDetailLines().empty());
  EXPECT_EQ(Utf8(&value) + Utf8(&unit), Utf8(c->getModel().getDetailLines().back()));
  // From a reference place: the same place is 0 away; no position, nothing.
  ASSERT_TRUE(controller->FormatLandmarkDistance(value, unit, place, false, &place));
  EXPECT_EQ(u'0', value.GetBuffer()[0]);
  ASSERT_TRUE(controller->FormatLandmarkDistance(value, unit, place, false, nullptr));
  EXPECT_EQ(0, value.GetLength());
  EXPECT_EQ(0, unit.GetLength());
  for (tq7CommonUi::CTQ7CommonUiLandmarkStore* s : {history, favourites, home})
    while (s->GetLandmarkCount() > 0) s->RemoveLandmarkAt(0);
  for (int32 i = 0; i < CNavInstructionsRenderer::kStoreCount; ++i) controller->GetStore(i).Close();
}

// save_as_work on the controller's own stores while a Work place is stored:
// the replace question (text 726) is asked and the stored place stays; Yes
// makes the place the new Work under its name and returns to the map.
TEST_F(LocationDetailsOnTheMapTest, SavingAsWorkOverAStoredWorkAsksAndYesReplacesIt) {
  LocationDetailsController::setServices(nullptr);
  mvc::DirectionsController::setServices(nullptr);
  ASSERT_TRUE(controller->InitializeStores());
  tq7CommonUi::CTQ7CommonUiLandmarkStore* work = controller->GetWorkStore();
  ASSERT_NE(nullptr, work);
  while (work->GetLandmarkCount() > 0) ASSERT_GE(work->RemoveLandmarkAt(0), 0);
  CJSRLandmark office, place;
  NamePlace(office, "Office", 42.51, 1.53);
  ASSERT_GE(work->AddLandmark(office, -1), 0);
  NamePlace(place, "Casa de la Vall", 42.5067, 1.5205);
  const size_t asked = factory.messages.size();
  {
    // (The page's own link; the place handed in goes before the answer.)
    CJSRLandmark passing;
    passing.CopyFrom(place);
    LocationDetailsController::handleActionUri(LocationDetailsController::getInstance(), "tarsel://?save_as_work",
                                               &passing);
  }
  ReplaceCustomPlaceDialog* dialog = ReplaceCustomPlaceDialog::getInstance();
  ASSERT_NE(nullptr, dialog);
  EXPECT_FALSE(dialog->isHome());
  ASSERT_EQ(asked + 1, factory.messages.size());
  EXPECT_EQ(tq7PAString(GetLocalizedString(726)).GetString(), factory.messages.back());
  ASSERT_EQ(1, work->GetLandmarkCount());
  EXPECT_EQ("Office", Utf8(&work->GetLandmarkNameAt(0))) << "kept until the answer";
  dialog->didPushButton(1);
  ASSERT_EQ(1, work->GetLandmarkCount());
  EXPECT_EQ(tq7PAString(GetLocalizedString(719)).GetString(), Utf8(&work->GetLandmarkNameAt(0)));
  const tq7Api::ILandmark* stored = work->GetLandmarkAt(0);
  ASSERT_NE(nullptr, stored);
  EXPECT_NEAR(42.5067, stored->GetQualifiedCoordinates().GetCoordinates().GetLatitude(), 1e-9);
  while (work->GetLandmarkCount() > 0) work->RemoveLandmarkAt(0);
  for (int32 i = 0; i < CNavInstructionsRenderer::kStoreCount; ++i) controller->GetStore(i).Close();
}

// The current position as the destination: the place the directions make
// of it takes the map's address at the position (the shown map's position
// point lies in the written Andorra map); only a position the map knows
// nothing of is named by its coordinates.
TEST_F(LocationDetailsOnTheMapTest, TheCurrentPositionAsADestinationTakesTheMapsAddressThere) {
  tq7Api::IMapService* main = ShowMap();
  ASSERT_NE(nullptr, main);
  LocationDetailsController::setServices(nullptr);
  mvc::DirectionsController::setServices(nullptr);
  double lat = 0, lon = 0;
  ASSERT_TRUE(mvc::DirectionsController::getServices()->GetCurrentPosition(lat, lon));
  // The main map over the position, drawn once so that it knows the map it
  // shows.
  controller->ShowPointOnMainMap(lat, lon, CNavInstructionsRenderer::kShownItemLevel, false);
  ASSERT_FALSE(Frame(main, nullptr).empty());
  ASSERT_TRUE(mvc::DirectionsController::getServices()->GetCurrentPosition(lat, lon));
  mvc::DirectionsController* d = mvc::DirectionsController::open(nullptr, control);
  ASSERT_NE(nullptr, d);
  CJSRLandmark here;
  ASSERT_TRUE(d->makeCurrentPositionLandmark(here));
  std::string address;
  for (uint32 f : {5u, 8u, 9u, 10u}) address += Utf8(&here.GetAddressInfo().GetField(f));
  EXPECT_NE("", address) << lat << " " << lon << ": the town under the position";
  EXPECT_EQ("", Utf8(&here.GetName())) << "no name of coordinates";
  EXPECT_EQ(here.GetAddressInfo().GetField(5).GetLength() > 0 ? 6008u : 22064u, here.GetIconId());
  mvc::DirectionsController::close();
}

// The contacts row: the device's contact picker, the screen hearing the
// pick; a person with a located address is taken for the focused
// destination and, with the fix for the start, routed.
TEST_F(LocationDetailsProductTest, AContactPickedFromTheDirectionsIsItsDestination) {
  mvc::DirectionsController* d = mvc::DirectionsController::open(nullptr, control);
  ASSERT_NE(nullptr, d);
  EXPECT_EQ("text 38", Utf8(d->getSimpleText(0, 4))) << "the contacts row";
  d->onShortcutTapped(0, 4);
  EXPECT_EQ(std::vector<int32>{mvc::DirectionsController::kContactPicker}, factory.unmanagedKinds);
  EXPECT_EQ(d, details_test::ContactsListener());
  ASSERT_EQ(0, details_test::PickLocatedContact("Carrer Major", "Encamp", "42.5345 1.5803"));
  ASSERT_NE(nullptr, d->getPlace(2));
  EXPECT_NEAR(42.5345, d->getPlace(2)->GetQualifiedCoordinates().GetCoordinates().GetLatitude(), 1e-6);
  EXPECT_EQ(1, control->GetWaypointCount()) << "routed from the fix";
  ASSERT_TRUE(Routed());
  // A closed screen is forgotten by the manager.
  mvc::DirectionsController::close();
  EXPECT_EQ(nullptr, details_test::ContactsListener());
  details_test::ReleaseContacts();
}

// The shortcut rows' taps: Home's place into the focused field, the search
// screens of the others, the current location moving between the fields;
// the switch keeps the focused position.
TEST_F(LocationDetailsProductTest, DirectionsShortcutsFillTheFieldsOrOpenTheirScreens) {
  tq7Api::ITQ7CommonUiLandmarkStore& home = *services.stores[LocationDetailsServices::kHome];
  CJSRLandmark house;
  NamePlace(house, "Casa", 42.5067, 1.5205);
  mvc::DirectionsController* d = mvc::DirectionsController::open(nullptr, control);
  ASSERT_NE(nullptr, d);
  wayline_test::RecordingDirectionsView& view = *factory.directions.at(0);
  // Home not stored: its search screen (through the host); address.
  d->onShortcutTapped(0, 1);
  d->onShortcutTapped(0, 5);
  EXPECT_EQ((std::vector<std::string>{"shortcut screen 7", "shortcut screen 4"}), services.events);
  ASSERT_GE(home.AddLandmark(house, -1), 0);
  mvc::DirectionsController::refreshShortcuts();
  EXPECT_EQ("Casa", Utf8(d->getSimpleText(0, 1)));
  // With a fix and the start at the current location, Home for the focused
  // destination starts the route.
  d->onShortcutTapped(0, 1);
  EXPECT_EQ("Casa", FieldText(*d, 2));
  EXPECT_EQ(1, control->GetWaypointCount());
  control->ResetQuietly();
  // The current location row for the destination: the start loses it and
  // the view is asked to focus the now empty start.
  d->onShortcutTapped(0, 8);
  EXPECT_TRUE(d->isCurrentLocation(2));
  EXPECT_FALSE(d->isCurrentLocation(1));
  EXPECT_EQ(std::vector<int32>{1}, view.focusRequests);
  EXPECT_EQ(1, factory.directionsData->getFocusedField());
  // The switch: the fields trade places, the focus stays on field 1.
  view.delegate->onPushSwitchFieldsButton();
  EXPECT_TRUE(d->isCurrentLocation(1));
  EXPECT_EQ(1, factory.directionsData->getFocusedField());
  // Rows past the list do nothing.
  const size_t before = services.events.size();
  d->onShortcutTapped(0, 99);
  d->onShortcutTapped(3, 0);
  EXPECT_EQ(before, services.events.size());
  // Opened by the grid menu to choose a destination: the view's extra flag
  // is off while that choice is pending (another screen's choice leaves it
  // on), and the view's close ends the choice.
  EXPECT_TRUE(d->getViewExtraFlag());
  controller->SetPendingLandmarkChoice(14);
  EXPECT_TRUE(d->getViewExtraFlag());
  controller->SetPendingLandmarkChoice(mvc::DirectionsController::kScreenId);
  EXPECT_FALSE(d->getViewExtraFlag());
  // The view's close: the choice ends, the screen goes at the next tick.
  d->notifyCloseView();
  EXPECT_EQ(-1, controller->GetPendingLandmarkChoice());
  for (int i = 0; i < 3; ++i) timer.Tick();
  EXPECT_FALSE(mvc::DirectionsController::isOpen());
}

// The screen controller made the details at its start; a new provider
// table reported by the resource updater is read again; the coordinates'
// place is named by the controller's search.
TEST_F(LocationDetailsProductTest, TheControllerMakesTheDetailsWhichFollowTheResourceUpdater) {
  // (The engine's late initialisation, at its first frame.)
  LocationDetailsController::destroyInstance();
  controller->Initialize();
  EXPECT_TRUE(LocationDetailsController::hasInstance()) << "made by the controller's initialisation";
  LocationDetailsController* c = LocationDetailsController::getInstance();
  EXPECT_TRUE(c->getProviders().Records().empty());
  ProviderWriter w;
  w.Header(1);
  w.Record(7, 1, u"Guia", u"https://guia.ad");
  const std::string path = LocationDetailsController::writableResourceFolder() + "pois_providers.dat";
  wayline_test::WriteFile(path, w.bytes);
  const tq7PWString where(tq7ApiImpl::TStringImpl(path.c_str()).GetBuffer());
  auto* updater = tq7Api::CServicesManager::GetResourceUpdater(false);
  ASSERT_NE(nullptr, updater);
  updater->NotifyUpdated(tq7PWString(u"pois_providers.dat"));
  EXPECT_TRUE(c->getProviders().Records().empty()) << "the name must follow a folder";
  updater->NotifyUpdated(where);
  EXPECT_EQ(std::vector<int32_t>{7}, Ids(c->getProviders()));
  LocationDetailsController::destroyInstance();
  updater->NotifyUpdated(where);  // nobody listens any more
  // The coordinates of the coordinates search, shown on the map.
  LocationDetailsController::showCoordinates(42.5063, 1.5218, true);
  ASSERT_EQ(1u, services.shownOnMap.size());
  EXPECT_NE(std::string::npos, services.shownOnMap[0].find("42.5063")) << services.shownOnMap[0];
  LocationDetailsController::showCoordinates(142.0, 1.5218, true);
  EXPECT_EQ(1u, services.shownOnMap.size()) << "out of range: nothing";
  // The engine's close: the details and the directions screen (its search
  // made from the controller's) go before the controller's services.
  LocationDetailsController::getInstance();
  ASSERT_NE(nullptr, mvc::DirectionsController::open(nullptr, control));
  controller->ReleaseOwnedServices();
  EXPECT_FALSE(mvc::DirectionsController::isOpen());
  EXPECT_FALSE(LocationDetailsController::hasInstance());
}

// The shortcut rows under the fields, over the real Home and Work stores
// and a car place store.
TEST_F(LocationDetailsProductTest, TheDirectionsShortcutsFollowTheStoresAndTheMode) {
  tq7Api::ITQ7CommonUiLandmarkStore* home = services.stores[LocationDetailsServices::kHome];
  tq7Api::ITQ7CommonUiLandmarkStore* work = services.stores[LocationDetailsServices::kWork];
  Store car(u"Car", 1, false);
  ASSERT_TRUE(car.Initialize(6005, false));
  const std::vector<std::string> tail = {"text 39||22063|1",  "text 38||22062|2",  "text 37||22061|4",
                                         "text 40||22065|5",  "text 530||22064|6", "text 640||22123|10"};
  auto with = [&tail](std::vector<std::string> head) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
  };
  // Nothing stored: the "not set" rows; walking changes nothing without a car.
  details_test::ShortcutLists lists = details_test::DirectionsShortcuts(home, work, &car, false);
  EXPECT_EQ(with({"text 41||22066|0", "text 718|text 722|22177|7", "text 719|text 722|22181|8"}), lists.car);
  EXPECT_EQ(lists.car, lists.walking);
  EXPECT_FALSE(lists.changed);
  // Home and a car place stored: the car row after work, on foot only.
  CJSRLandmark house, parked;
  house.SetName(tq7ApiImpl::TStringImpl("Casa"));
  house.SetPosition(42.5067, 1.5205);
  parked.SetName(tq7ApiImpl::TStringImpl("Parking"));
  parked.SetPosition(42.509, 1.53);
  ASSERT_GE(home->AddLandmark(house, -1), 0);
  ASSERT_GE(car.AddLandmark(parked, -1), 0);
  lists = details_test::DirectionsShortcuts(home, work, &car, true);
  std::vector<std::string> expected = with({"text 41||22066|0", "Casa||22177|7", "text 719|text 722|22181|8"});
  expected.insert(expected.begin() + 5, "text 750||22190|3");
  EXPECT_EQ(expected, lists.car);
  expected.insert(expected.begin() + 3, "Parking||22039|9");
  EXPECT_EQ(expected, lists.walking);
  EXPECT_TRUE(lists.changed);
}

TEST_F(LocationDetailsOnTheMapTest, APlaceShownOnTheMapComesUnderThePositionPointAndItsDriveToRouteIsDrawnThere) {
  CJSRLandmark avenue;
  ASSERT_TRUE(FindAvenue(avenue));
  tq7Api::IMapService* main = ShowMap();
  ASSERT_NE(nullptr, main);
  // (Canillo at the level of the streets: the place is shown at that level.)
  main->CentreOnPosition(tq7ApiImpl::TCoordinates(42.5343, 1.5805, 0), 84, 160, 240, 0);
  timer.Tick(20);
  services.realMap = true;
  EXPECT_EQ(1, LocationDetailsController::showLocationDetails(&avenue, true, nullptr, 2));
  const tq7Api::ICoordinates& at = avenue.GetQualifiedCoordinates().GetCoordinates();
  ASSERT_TRUE(TickFor([&] {
    const tq7ApiImpl::TCoordinates shown = Shown(main);
    return std::abs(shown.GetLatitude() - at.GetLatitude()) < 0.0002 &&
           std::abs(shown.GetLongitude() - at.GetLongitude()) < 0.0002;
  })) << "the map shows " << Shown(main).GetLatitude() << ", " << Shown(main).GetLongitude();
  int streets = 0;
  EXPECT_EQ(0, RoutePixels(main, nullptr, -1, &streets)) << "no route yet";
  EXPECT_GT(streets, 1000) << "the streets round the place are drawn";
  // The page's drive_to link: the route from the fix to the place, fitted
  // into the view once calculated and drawn there.
  LocationDetailsController::handleActionUri(LocationDetailsController::getInstance(), "tarsel://?drive_to", &avenue);
  ASSERT_TRUE(Routed());
  EXPECT_GT(RouteLength(), 100);
  EXPECT_GT(RoutePixels(main, "location_details_drive_to_route.png", -1, &streets), 200);
  EXPECT_GT(streets, 1000) << "the route over the town's streets";
}

// The places found while a destination is typed are shown on the map: the
// view takes them all in and each is drawn where it lies, until the screen
// closes. Pictures: directions_results_on_map.png, directions_closed.png.
TEST_F(LocationDetailsOnTheMapTest, TheResultsOfATypedDestinationAreShownOnTheMapUntilTheScreenCloses) {
  tq7Api::IMapService* main = ShowMap();
  ASSERT_NE(nullptr, main);
  CMapService* service = dynamic_cast<CMapService*>(main);
  ASSERT_NE(nullptr, service);
  // (Canillo at the level of its streets, away from what is searched.)
  main->CentreOnPosition(tq7ApiImpl::TCoordinates(42.5673, 1.5997, 0), 84, 160, 240, 0);
  timer.Tick(20);
  mvc::DirectionsController* d = mvc::DirectionsController::open(nullptr, control);
  ASSERT_NE(nullptr, d);
  factory.directions.at(0)->delegate->onChangeFieldValue(2, tq7ApiImpl::TStringImpl("meritxell"));
  ASSERT_TRUE(TickUntil([&] { return !d->isSearching() && d->getItemsCount(0) > 0; }));
  int32 overlay = 0;
  std::vector<tq7ApiImpl::TCoordinates> results;
  std::vector<uint32> icons;
  ASSERT_TRUE(details_test::ResultsOverlay(d->getSearch(), overlay, results, icons));
  ASSERT_GT(overlay, 0);
  ASSERT_GT(results.size(), 1u);
  EXPECT_NE(0, service->GetLandmarkStores().IsCategorySelected(overlay, 0)) << "the results' store is shown";
  // (The results' icons in colours of their own while the frames are drawn.)
  std::unique_ptr<wayline_test::GeneratedIcons> drawn(new wayline_test::GeneratedIcons(icons));
  ASSERT_TRUE(drawn->ok);
  const std::vector<uint8_t> shown = Frame(main, "directions_results_on_map.png");
  ASSERT_FALSE(shown.empty());
  // Every result on the screen, in from its edges.
  std::vector<vec2i> points;
  for (const tq7ApiImpl::TCoordinates& at : results) {
    vec2i p;
    ASSERT_EQ(0, main->GetScreenPosition(p, at));
    EXPECT_TRUE(p.x >= 16 && p.x < gl.width() - 16 && p.y >= 16 && p.y < gl.height() - 16)
        << at.GetLatitude() << ", " << at.GetLongitude() << " at " << p.x << ", " << p.y;
    points.push_back(p);
  }
  // Fitted: the results reach out to the margins of the view in one
  // direction at least (not all at one point of a view from afar).
  int left = gl.width(), right = 0, top = gl.height(), bottom = 0;
  for (const vec2i& p : points)
    left = std::min(left, p.x), right = std::max(right, p.x), top = std::min(top, p.y), bottom = std::max(bottom, p.y);
  EXPECT_TRUE(right - left > gl.width() - 100 || bottom - top > gl.height() - 100)
      << left << ".." << right << " x " << top << ".." << bottom;
  // The screen closed: its results leave the map, the view stays.
  tq7Api::ILandmarkStoreManager* stores = Manager()->GetLandmarkStoreManager();
  ASSERT_NE(nullptr, stores);
  mvc::DirectionsController::close();
  EXPECT_EQ(0, service->GetLandmarkStores().IsCategorySelected(overlay, 0));
  tq7Api::ILandmarkStore* gone = stores->OpenLandmarkStore(overlay);
  EXPECT_EQ(nullptr, gone) << "the store went with the screen's search";
  if (gone) stores->ReleaseLandmarkStore(gone);
  const std::vector<uint8_t> closed = Frame(main, "directions_closed.png");
  drawn.reset();
  ASSERT_EQ(shown.size(), closed.size());
  // Each result's icon is drawn at its place (in its colour, give or take
  // the filtering), and gone once the screen closed.
  auto iconPixels = [&](const std::vector<uint8_t>& frame, const vec2i& p, uint32 icon) {
    const uint32 want = wayline_test::GeneratedIcons::PixelOf(icon);
    int n = 0;
    for (int y = std::max(0, p.y - 16); y <= std::min(gl.height() - 1, p.y + 16); ++y)
      for (int x = std::max(0, p.x - 16); x <= std::min(gl.width() - 1, p.x + 16); ++x) {
        const uint32 c = testing_graphics::PixelAt(frame, gl.width(), gl.height(), x, y);
        bool near = true;
        for (int k = 0; k < 3; ++k)
          near = near && std::abs(int((c >> (8 * k)) & 0xFF) - int((want >> (8 * k)) & 0xFF)) <= 12;
        n += near;
      }
    return n;
  };
  for (size_t i = 0; i < points.size(); ++i) {
    EXPECT_GT(iconPixels(shown, points[i], icons[i]), 30) << "result " << i << " icon " << icons[i];
    EXPECT_EQ(0, iconPixels(closed, points[i], icons[i])) << "result " << i;
  }
}

}  // namespace
