// The common settings' languages and voices over the started product: the
// language tables in its string folder (English as the product start writes
// it, and a German one beside it), the interface and map-label languages they
// switch, and the computer voices made of them that the engine's prompt
// speaks with.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "Engine/ApiImpl/CommonSettings.h"
#include "Engine/ApiImpl/Routes.h"
#include "Engine/JSR293/Landmarks/JSRLandmark.h"
#include "Engine/JSR293/Landmarks/LandmarkStore.h"
#include "Engine/ApiImpl/ServicesManagerImpl.h"
#include "Engine/JSR293/JSRClient.h"
#include "Engine/JSR293/JSRServer.h"
#include "Engine/JSR293/MapService.h"
#include "Engine/JSR293/NavigationService.h"
#include "Engine/Managers/SceneMgr.h"
#include "Engine/MapRes/StringReader.h"
#include "Engine/MapOverlay/OverlayQuadtreesManager.h"
#include "Engine/MapOverlay/QuadtreeDefinition.h"
#include "support/overlay_owner.h"
#include "Engine/JSR293/Landmarks/CategoryMappings.h"
#include "Engine/StringRes/StringResourceManager.h"
#include "Sound/Prompt.h"
#include "product_root.h"
#include "support/langz_writer.h"
#include "support/world_around_andorra.h"
#include "support/sized_gl_context.h"

namespace apiimpl_test {
namespace {

using tq7ApiImpl::CISOCodeImpl;
using tq7ApiImpl::TStringImpl;

std::string Text(const tq7Api::IString& s) { return s.GetBuffer() ? tq7PAString(s.GetBuffer()).GetString() : ""; }

std::string Letters(uint32 code) {
  std::string s;
  for (int i = 0; i < 4 && (code >> (8 * i)) & 0xFF; ++i) s += char((code >> (8 * i)) & 0xFF);
  return s;
}

bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

class LanguageSettingsTest : public wayline_test::ProductHost {
 protected:
  void SetUp() override {
    ProductHost::SetUp();
    for (const std::string& base : {phone, card}) {
      ASSERT_TRUE(FillProductRoot(base));
      wayline_test::WriteFile(base + "Data/StringRes/deu.langz",
                              wayline_test::Numbered("deu", u"Deutsch", 4, "deutsch").Build());
    }
    ASSERT_EQ(0, StartProduct());
    settings = static_cast<CCommonSettingsImpl*>(Manager()->GetCommonSettings());
    ASSERT_NE(nullptr, settings);
    scene = Manager()->GetEngine()->GetSceneMgr();
    prompt = Manager()->GetEngine()->GetJSRServer()->GetAudio();
  }
  std::string MapLanguage() const { return Letters(scene->GetMapScene().GetMapLanguage().language); }
  std::string UILanguage() {
    tq7Api::ILanguage* l = nullptr;
    EXPECT_EQ(0, settings->GetLanguage(l));
    if (!l) return "";
    const std::string code = l->GetLanguageCode().GetStringA();
    l->Release();
    return code;
  }
  // The voices as "type:language:name:file".
  std::vector<std::string> Voices(tq7Api::IVoiceList* list) {
    std::vector<std::string> out;
    for (int i = 0; list && i < list->Count(); ++i) {
      const tq7Api::IVoice& v = *list->GetAt(i);
      std::string path = Text(v.GetPath());
      path = path.substr(path.find_last_of('/') + 1);
      out.push_back(std::to_string(v.GetType()) + ":" + v.GetLanguage().GetLanguageCode().GetStringA() + ":" +
                    Text(v.GetName()) + ":" + path);
    }
    if (list) list->Release();
    return out;
  }
  CCommonSettingsImpl* settings = nullptr;
  CSceneMgr* scene = nullptr;
  tq7Api::Audio::Prompt* prompt = nullptr;
};

TEST_F(LanguageSettingsTest, InstalledTablesAreListedAndSwitchTheInterfaceAndTheMapLabels) {
  tq7Api::ILanguageList* list = nullptr;
  ASSERT_EQ(0, settings->GetLanguages(list));
  std::set<std::string> listed;
  for (int i = 0; i < list->Count(); ++i)
    listed.insert(std::string(list->GetAt(i)->GetLanguageCode().GetStringA()) + " " + Text(list->GetAt(i)->GetName()));
  list->Release();
  EXPECT_EQ((std::set<std::string>{"deu Deutsch", "eng English"}), listed);
  EXPECT_EQ("eng", UILanguage());

  // Names match exactly.
  for (const char* name : {"Klingon", "deutsch", "Deutsch "}) EXPECT_EQ(-11, settings->SetLanguage(TStringImpl(name)));
  EXPECT_EQ("eng", UILanguage());

  ASSERT_EQ(0, settings->SetLanguage(TStringImpl("Deutsch")));
  EXPECT_EQ("deu", UILanguage());
  EXPECT_EQ(std::u16string(u"deutsch 0"), scene->GetUIStrings().GetString(0));
  EXPECT_EQ("deu", MapLanguage());
  EXPECT_EQ(3u, scene->GetRedrawMask() & 3u);

  // Native map labels: the map language "qaa", kept by a later interface
  // language; off: no map language of its own.
  EXPECT_EQ(0, settings->SetNativeMapLanguage(true));
  EXPECT_TRUE(settings->GetNativeMapLanguage());
  EXPECT_EQ("qaa", MapLanguage());
  ASSERT_EQ(0, settings->SetLanguage(TStringImpl("English")));
  EXPECT_EQ("eng", UILanguage());
  EXPECT_EQ("qaa", MapLanguage());
  EXPECT_EQ(0, settings->SetNativeMapLanguage(false));
  EXPECT_EQ("", MapLanguage());
}

// A new language reaches the engine's neighbours that keep texts: the map
// views with a drawing area (drawn again, also those that are not rendering
// and not current), the world map (its squares load again at the next
// culling) and the navigation service's route texts.
TEST_F(LanguageSettingsTest, ANewLanguageResetsTheMapViewsTheWorldMapAndTheRouteTexts) {
  for (const std::string& base : {phone, card})
    for (const char* f : {"atm_128.stx", "Fonts.chf", "Font.sys"}) wayline_test::MakeFile(base + "Data/Res/" + f);
  wayline_test::MapServiceRecorder listener;
  tq7Api::IMapService* shown = nullptr;
  tq7Api::IMapService* service = nullptr;
  ASSERT_EQ(0, Manager()->Produce(shown, &listener));
  ASSERT_EQ(0, Manager()->Produce(service, &listener));
  wayline_test::SizedGLContext surface;
  CMapService* current = static_cast<CMapService*>(shown);
  CMapService* view = static_cast<CMapService*>(service);
  ASSERT_EQ(0, current->AttachRenderingArea(&surface, 0));
  ASSERT_EQ(0, view->AttachRenderingArea(&surface, 0));
  // The other view is current: this one's redraw waits in its own record.
  current->ActivateView();
  ASSERT_FALSE(view->IsCurrent());
  auto redrawn = [&] {
    const bool asked = view->GetViewState().redraw && (view->GetViewState().redrawMask & 3u) == 3u;
    view->GetViewState().redraw = false;
    view->GetViewState().redrawMask = 0;
    return asked;
  };
  redrawn();
  CWorldData& world = scene->GetWorldMap().data;
  ASSERT_TRUE(world.IsOpen());
  CNavigationService* navigation = scene->GetNavigationService();
  ASSERT_NE(nullptr, navigation);
  const uint32 generation = navigation->GetTextsGeneration();
  EXPECT_FALSE(world.IsReloadPending());
  // Nothing that leaves the language alone draws the view again.
  EXPECT_EQ(-11, settings->SetLanguage(TStringImpl("Klingon")));
  EXPECT_FALSE(redrawn());

  ASSERT_EQ(0, settings->SetLanguage(TStringImpl("Deutsch")));
  EXPECT_TRUE(redrawn());
  EXPECT_TRUE(world.IsReloadPending());
  EXPECT_EQ(generation + 1, navigation->GetTextsGeneration());
  // The squares round Andorra, given back and taken again.
  const recti andorra(100000, 4200000, 200000, 4300000);
  EXPECT_TRUE(world.Culling(andorra));
  EXPECT_FALSE(world.IsReloadPending()) << "taken by the culling";
  const size_t squares = world.Visible().size();
  world.Reload();
  EXPECT_TRUE(world.Culling(andorra));
  EXPECT_EQ(squares, world.Visible().size());

  // Every language refresh, also of the native map labels.
  EXPECT_EQ(0, settings->SetNativeMapLanguage(true));
  EXPECT_TRUE(redrawn());
  EXPECT_EQ(generation + 2, navigation->GetTextsGeneration());
  current->DeactivateView();
  service->Release();
  shown->Release();
}

// Every language refresh reloads the scene's map overlays, so that they
// read their tiles again in the new language.
TEST_F(LanguageSettingsTest, ANewLanguageReloadsTheMapOverlays) {
  COverlayQuadtreesManager* overlays = scene->GetMapOverlays();
  ASSERT_NE(nullptr, overlays);
  auto owner = std::make_shared<overlay_test::TestOwner>();
  auto resets = [&] { return std::count(owner->journal.begin(), owner->journal.end(), "reset"); };
  TQuadtreeDefinitionPtr grid(new TQuadtreeDefinition());
  grid->Init(u"Language quadtree", -18000000, -9000000, 16, 8, 2250000, 2250000, 3, 0);
  COverlayQuadtreePtr quadtree(new COverlayQuadtree());
  ASSERT_TRUE(quadtree->Init(grid, owner));
  ASSERT_TRUE(overlays->AddQuadtree(quadtree));

  ASSERT_EQ(0, settings->SetLanguage(TStringImpl("Deutsch")));
  EXPECT_EQ(1, resets());
  EXPECT_EQ(0, settings->SetNativeMapLanguage(true));
  EXPECT_EQ(2, resets());
  overlays->RemoveQuadtree(quadtree);
  ASSERT_EQ(0, settings->SetNativeMapLanguage(false));
  EXPECT_EQ(2, resets()) << "an overlay taken off the scene is not reloaded";
}

// A new interface language makes the category mappings made so far drop
// what they loaded; the same objects load again when next asked.
TEST_F(LanguageSettingsTest, ANewLanguageResetsTheLoadedCategoryMappings) {
  TLandmarkToPoiCategoryMapping* landmarks = Manager()->GetLandmarkToPoiCategoryMapping();
  TTarselToPoiCategoryMapping* tarsel = Manager()->GetTarselToPoiCategoryMapping();
  ASSERT_NE(nullptr, landmarks);
  ASSERT_NE(nullptr, tarsel);
  ASSERT_NE(nullptr, landmarks->GetSourceCategories());
  EXPECT_TRUE(landmarks->IsLoaded());
  EXPECT_FALSE(tarsel->IsLoaded()) << "not asked yet";

  ASSERT_EQ(0, settings->SetLanguage(TStringImpl("Deutsch")));
  EXPECT_FALSE(landmarks->IsLoaded());
  EXPECT_FALSE(tarsel->IsLoaded());
  EXPECT_EQ(landmarks, Manager()->GetLandmarkToPoiCategoryMapping()) << "the mapping object stays";
  ASSERT_NE(nullptr, landmarks->GetSourceCategories());
  EXPECT_TRUE(landmarks->IsLoaded());
  EXPECT_EQ(0, settings->SetNativeMapLanguage(true));
  EXPECT_FALSE(landmarks->IsLoaded()) << "every language refresh resets them";
}

// The map's language list opens with the map-default and unknown-language
// entries, named in the interface language; the map's own languages follow
// by their names in the map.
TEST_F(LanguageSettingsTest, TheMapLanguageListNamesItsSpecialEntriesInTheInterfaceLanguage) {
  CQTMapMgr* map = WriteAndorraMap(*Manager());
  ASSERT_NE(nullptr, map);
  CStringReader* reader = map->GetMapDB().GetStringReader();
  ASSERT_NE(nullptr, reader);
  CMapLanguagesList* list = reader->GetLanguages();
  ASSERT_GE(list->Count(), 3u);
  auto name = [&](uint32 entry) {
    const wchar* t = list->GetDisplayName(entry);
    return std::u16string(t ? t : u"<none>");
  };
  const std::u16string own = name(2);
  CStringResourceManager& ui = scene->GetUIStrings();
  ASSERT_EQ(0, settings->SetLanguage(TStringImpl("Deutsch")));
  EXPECT_EQ(u"deutsch 1", name(0));
  EXPECT_EQ(u"deutsch 2", name(1));
  ASSERT_EQ(0, settings->SetLanguage(TStringImpl("English")));
  EXPECT_EQ(std::u16string(ui.GetString(1)), name(0));
  EXPECT_EQ(std::u16string(ui.GetString(2)), name(1));
  EXPECT_NE(u"deutsch 1", name(0));
  // the map's own names do not follow the interface
  EXPECT_EQ(own, name(2));
  EXPECT_NE(u"deutsch 2", own);
}

TEST_F(LanguageSettingsTest, BestLanguageIsTheClosestInstalledTable) {
  struct Case {
    const char *language, *region, *script;
    int result;
    const char* best;
  } cases[] = {
      {"deu", "AUT", "", 0, "deu"}, {"deu", "", "", 0, "deu"},  {"eng", "USA", "Latn", 0, "eng"},
      {"de", "", "", -15, ""},      {"deu", "AT", "", -15, ""}, {"deu", "", "Lat", -15, ""},
  };
  for (const Case& c : cases) {
    CISOCodeImpl language, region, script;
    language.Set(c.language, int(strlen(c.language)));
    if (*c.region) region.Set(c.region, int(strlen(c.region)));
    if (*c.script) script.Set(c.script, int(strlen(c.script)));
    tq7Api::ILanguage* out = nullptr;
    EXPECT_EQ(c.result, settings->GetBestLanguage(out, language, region, script, 0)) << c.language << c.region;
    EXPECT_EQ(*c.best ? std::string(c.best) : std::string(), out ? out->GetLanguageCode().GetStringA() : "");
    if (out) out->Release();
  }
}

TEST_F(LanguageSettingsTest, ComputerVoicesAreTheSpeechTablesAndSwitchThePromptToSpeech) {
  tq7Api::IVoiceList* list = nullptr;
  ASSERT_EQ(0, settings->GetVoices(list));
  const std::vector<std::string> voices = Voices(list);
  EXPECT_EQ((std::set<std::string>{"1:deu:Deutsch:deu.langz", "1:eng:English:eng.langz"}),
            std::set<std::string>(voices.begin(), voices.end()));

  tq7Api::IVoiceList* all = nullptr;
  ASSERT_EQ(0, settings->GetVoices(all));
  std::string deuPath;
  for (int i = 0; i < all->Count(); ++i)
    if (EndsWith(Text(all->GetAt(i)->GetPath()), "deu.langz")) deuPath = Text(all->GetAt(i)->GetPath());
  all->Release();
  ASSERT_FALSE(deuPath.empty());

  EXPECT_FALSE(prompt->IsTtsEnabled());
  ASSERT_EQ(0, settings->SetVoiceByPath(TStringImpl(deuPath.c_str())));
  EXPECT_TRUE(prompt->IsTtsEnabled());
  EXPECT_EQ("deu", Letters(scene->GetVoiceStrings().GetLanguage().code.language));
  EXPECT_EQ(std::u16string(u"deutsch 0"), scene->GetVoiceStrings().GetString(0));
  tq7Api::IVoice* current = nullptr;
  ASSERT_EQ(0, settings->GetVoice(current));
  EXPECT_EQ(deuPath, Text(current->GetPath()));
  EXPECT_EQ(1, current->GetType());
  current->Release();

  // Unknown paths and names change nothing.
  EXPECT_EQ(-11, settings->SetVoiceByPath(TStringImpl((deuPath + "x").c_str())));
  EXPECT_EQ(-11, settings->SetVoice(TStringImpl("Deutsch (Stimme)")));
  EXPECT_EQ(deuPath, Text(settings->GetCurrentVoice().GetPath()));

  ASSERT_EQ(0, settings->SetVoice(TStringImpl("English")));
  EXPECT_EQ("eng", Letters(scene->GetVoiceStrings().GetLanguage().code.language));
  EXPECT_TRUE(EndsWith(Text(settings->GetCurrentVoice().GetPath()), "eng.langz"));
}

TEST_F(LanguageSettingsTest, VoicesForALanguageAreItsOwnElseTheBestOne) {
  struct Case {
    const char *language, *region;
    int result;
    std::vector<std::string> voices;
  } cases[] = {
      // Without recorded voices the passes go on to the lowest threshold,
      // which English, the engine's fall-back language, reaches.
      {"deu", "", 0, {"1:deu:Deutsch:deu.langz", "1:eng:English:eng.langz"}},
      {"deu", "AUT", 0, {"1:deu:Deutsch:deu.langz", "1:eng:English:eng.langz"}},
      {"eng", "GBR", 0, {"1:eng:English:eng.langz"}},
      {"de", "", -15, {}},
      {"deu", "AT", -15, {}},
  };
  for (const Case& c : cases) {
    CISOCodeImpl language, region;
    language.Set(c.language, int(strlen(c.language)));
    if (*c.region) region.Set(c.region, int(strlen(c.region)));
    tq7Api::IVoiceList* list = nullptr;
    EXPECT_EQ(c.result, settings->GetVoicesForLanguage(list, language, region)) << c.language << c.region;
    EXPECT_EQ(c.voices, Voices(list)) << c.language << c.region;
  }
  // A language no voice speaks: the best computer voice there is.
  CISOCodeImpl japanese("jpn"), none;
  tq7Api::IVoiceList* list = nullptr;
  ASSERT_EQ(0, settings->GetVoicesForLanguage(list, japanese, none));
  EXPECT_EQ(1u, Voices(list).size());
}

// The extract's roads carry no names in other languages (only its places
// do): the avenues and streets get Spanish names of their kind beside their
// Catalan ones ("Avinguda X" is also "Avenida X", "Carrer X" "Calle X").
void SpanishStreetNames(osmroads::Network& n) {
  for (osmroads::Way& w : n.ways)
    for (const auto& kind : {std::make_pair(std::string("Avinguda "), std::string("Avenida ")),
                             std::make_pair(std::string("Carrer "), std::string("Calle "))})
      if (w.name.compare(0, kind.first.size(), kind.first) == 0)
        w.names["es"] = kind.second + w.name.substr(kind.first.size());
}

// A route over the Andorra map with those Spanish street names, and a
// Spanish interface table beside the English one: the map labels follow the
// interface language.
class RouteTextsLanguageTest : public wayline_test::ProductHost {
 protected:
  void SetUp() override {
    ProductHost::SetUp();
    for (const std::string& base : {phone, card}) {
      ASSERT_TRUE(FillProductRoot(base));
      wayline_test::WriteFile(base + "Data/StringRes/spa.langz",
                              wayline_test::Numbered("spa", u"Espa\u00f1ol", 4, "espanol").Build());
    }
    wayline_test::WriteFile(phone + "Data/Res/WWM.mmd", wwm_test::AndorraWorld(uint8_t(CountryIndexFromIso3("AND"))));
    ASSERT_EQ(0, StartProduct());
    settings = static_cast<CCommonSettingsImpl*>(Manager()->GetCommonSettings());
    ASSERT_NE(nullptr, settings);
    static const osmmap::OsmMap written = MakeAndorraKeywordMap(osmmap::Options().formatVersion, SpanishStreetNames);
    ASSERT_NE(nullptr, WriteAndorraMap(*Manager(), true, &written));
  }
  void AddPoint(tq7ApiImpl::CLandmarkListImpl& list, double lat, double lon) {
    CJSRLandmark l;
    l.SetPosition(lat, lon);
    ASSERT_EQ(0, list.Add(l));
  }
  CCommonSettingsImpl* settings = nullptr;
};

TEST_F(RouteTextsLanguageTest, AFinishedRoutesStreetNamesAreReadAgainInTheNewLanguage) {
  // name -> its Spanish name
  osmroads::Network roads;
  roads.ways = osmroads::Read(std::string(WAYLINE_OSM_DATA) + "/andorra.osm.pbf").ways;
  SpanishStreetNames(roads);
  std::map<std::string, std::string> spanish;
  for (const osmroads::Way& w : roads.ways)
    if (w.names.count("es")) spanish.emplace(w.name, w.names.at("es"));
  tq7Api::IRoutePreferences* car = nullptr;
  ASSERT_EQ(0, Manager()->Produce(car));
  tq7Api::IRoutingService* routing = nullptr;
  ASSERT_EQ(0, Manager()->Produce(routing));
  CNavigationService* nav = static_cast<CNavigationService*>(routing);
  tq7ApiImpl::CRouteListImpl routes;
  tq7ApiImpl::CLandmarkListImpl waypoints;
  AddPoint(waypoints, 42.5063, 1.5218);
  AddPoint(waypoints, 42.5343, 1.5805);
  wayline_test::ProgressRecorder progress;
  ASSERT_EQ(0, nav->CalculateRoute(routes, waypoints, *car, &progress, 1));
  ASSERT_TRUE(TickUntil([&] { return progress.Count("NotifyComplete") == 1; }));
  ASSERT_GE(routes.GetCount(), 1u);

  // The instruction objects are kept across the switches, as a list view
  // keeps them.
  tq7ApiImpl::CListImpl<tq7Api::IRouteSegment, tq7ApiImpl::CRouteSegmentImpl> segments;
  ASSERT_EQ(1, routes.GetRoute(0)->GetSegments(segments));
  std::vector<std::unique_ptr<tq7ApiImpl::CListImpl<tq7Api::IRouteInstruction, tq7ApiImpl::CRouteInstructionImpl>>>
      instructions;
  for (int32 s = 0; s < segments.Count(); ++s) {
    instructions.emplace_back(new tq7ApiImpl::CListImpl<tq7Api::IRouteInstruction, tq7ApiImpl::CRouteInstructionImpl>());
    ASSERT_EQ(1, segments.GetAt(s)->GetInstructions(*instructions.back()));
  }
  auto streets = [&] {
    std::vector<std::string> out;
    for (const auto& part : instructions)
      for (int32 i = 0; i < part->Count(); ++i) out.push_back(Text(part->GetAt(i)->GetStreetName()));
    return out;
  };
  const std::vector<std::string> own = streets();
  ASSERT_FALSE(own.empty());

  auto turns = [&] {
    std::vector<std::string> out;
    for (const auto& part : instructions)
      for (int32 i = 0; i < part->Count(); ++i) out.push_back(Text(part->GetAt(i)->GetTurnText()));
    return out;
  };
  const std::vector<std::string> ownTurns = turns();
  auto inSpanish = [](const std::vector<std::string>& texts) {
    return std::count_if(texts.begin(), texts.end(), [](const std::string& t) { return t.find("espanol ") != t.npos; });
  };
  ASSERT_EQ(0, inSpanish(ownTurns));

  ASSERT_EQ(0, settings->SetLanguage(TStringImpl("Espa\xc3\xb1ol")));
  // The turn texts kept by the instructions are made again with the new
  // interface texts.
  EXPECT_GT(inSpanish(turns()), 0);
  const std::vector<std::string> translated = streets();
  ASSERT_EQ(own.size(), translated.size());
  int32 changed = 0;
  for (size_t i = 0; i < own.size(); ++i) {
    auto es = spanish.find(own[i]);
    // a road's Spanish name where it has one, else its own
    EXPECT_EQ(es != spanish.end() ? es->second : own[i], translated[i]) << i;
    changed += translated[i] != own[i];
  }
  EXPECT_GT(changed, 0) << "the route drives roads with Spanish names";

  // Back to English: the roads' own names again.
  ASSERT_EQ(0, settings->SetLanguage(TStringImpl("English")));
  EXPECT_EQ(own, streets());
  EXPECT_EQ(ownTurns, turns());
  instructions.clear();
  segments.Clear();
  Manager()->Release(routing);
  Manager()->Release(car);
}

}  // namespace
}  // namespace apiimpl_test
