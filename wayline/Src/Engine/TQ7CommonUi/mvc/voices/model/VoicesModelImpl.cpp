/*
 * Fills the voice screen with the installed voices and later with the online catalogue, and hands
 * out its one controller. performNextStep walks through opening the store, requesting the
 * catalogue and exchanging the rows, with m_step naming the step to take next; onOperationFailed
 * moves it back so that the failed step can be repeated. After each filling rowsAdded puts the
 * automatic row on top, if a speech engine is usable, and adds recommended voices when the rows
 * call for them.
 */
#include "Engine/TQ7CommonUi/mvc/voices/model/VoicesModelImpl.h"

#include <algorithm>
#include <string>
#include <vector>

#include "Engine/Extras/ContentManager.h"
#include "Engine/Extras/ContentStoreItem.h"
#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/TQ7CommonUi/AsyncCallRunner.h"
#include "Engine/TQ7CommonUi/AugRealController.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiIcons.h"
#include "Engine/TQ7CommonUi/ExtrasDownloadManager.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiShared.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiUtil.h"
#include "Platform/LanguageCode.h"
#include "Platform/Logger.h"
#include "Platform/StrOps.h"

namespace {

// Not an owner: instance sets it, and a failed open or the controller's destructor clears it.
mvc::VoicesControllerImpl* g_voices = nullptr;

// valueOf hands out the first of these for the automatic row; its isChecked accepts either as the
// stored value.
const wchar kAutomaticTts[] = u"Automatic_TTS";
const wchar kAutomatic[] = u"Automatic";

// Unpacks letters stored lowest byte first and stops at a zero byte: 0x00676e65 gives "eng". A
// fourth byte that is not zero is kept.
std::string Code3(uint32 letters) {
  std::string out;
  for (int i = 0; i < 4; ++i) {
    const char c = char((letters >> (8 * i)) & 0xff);
    if (!c) break;
    out += c;
  }
  return out;
}

// Changes ASCII letters only, so the result does not depend on the locale.
std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return s;
}

// A text parameter of the item; empty when it has none.
tq7PWString TextParameter(CContentStoreItem* item, const char* key) {
  tq7ApiImpl::TStringImpl k(key), value;
  const tq7Api::IParameters::IValue* v = item->GetParameters().GetValue(&k);
  if (!v || v->GetString(&value) != 0) return tq7PWString();
  return tq7PWString(value.GetBuffer(), uint32(value.GetLength()));
}

}  // namespace

// ---- the rows ----

tq7Api::IString* AutomaticTTSVoiceModelItem::getSimpleText() {
  const tq7PWString t = GetLocalizedString(kTextAutomatic);
  // The text lives in a member because its address is returned; it is fetched anew each time, so
  // it follows the interface language.
  m_name.Assign(t.GetString(), int32(t.GetLength()));
  return &m_name;
}

bool AutomaticTTSVoiceModelItem::isChecked() {
  // Without a usable engine the row stays unchecked, whatever the setting holds.
  if (!VoicesModelImpl::SpeechEngine(false)) return false;
  return ContentChoiceModelImpl::StoredIs(VoicesModelImpl::kVoiceSetting, tq7PWString(kAutomaticTts)) ||
         ContentChoiceModelImpl::StoredIs(VoicesModelImpl::kVoiceSetting, tq7PWString(kAutomatic));
}

// Opaque white while the map uses night colours, opaque black otherwise, which includes having no
// map service or preferences to ask.
int32 VoiceLabelColour() {
  if (!CTQ7CommonUiAugRealController::HasInstance()) return int32(0xff000000u);
  tq7Api::IMapService* main = CTQ7CommonUiAugRealController::GetInstance()->GetMapService();
  tq7Api::IMapServicePreferences* preferences = main ? main->GetPreferences() : nullptr;
  return preferences && preferences->GetNightColors() ? int32(0xffffffffu) : int32(0xff000000u);
}

uint32* AutomaticTTSVoiceModelItem::getContentImage(tq7Api::IBitmap& bitmap) {
  if (!CNavInstructionsRenderer::HasInstance()) return nullptr;
  CNavInstructionsRenderer* controller = CNavInstructionsRenderer::GetInstance();
  tq7PWString region, country;
  TLanguageCode code;
  ITtsLanguagePlayer* tts = controller->GetTtsPlayer();
  // With no player or current language both texts stay empty and the icon is still drawn.
  if (tts && tts->GetCurrentLanguage(code)) {
    const std::string language = Code3(code.language), countryCode = Code3(code.region);
    TQ7_LOG(TQ7_LOG_INFO, "~~~ TTS LANG CODE = %s", language.c_str());
    TQ7_LOG(TQ7_LOG_INFO, "~~~ TTS COUNTRY CODE = %s", countryCode.c_str());
    // The region text: the language's name in the interface language.
    const int32 id = CTQ7CommonUiUtil::VoiceLanguageStringId(language.c_str());
    if (id >= 0) region = GetLocalizedString(id);
    const tq7PAString regionUtf8(region);
    // The string may give a null pointer, which %s must not receive.
    TQ7_LOG(TQ7_LOG_INFO, "~~~ REGION CODE = %s", regionUtf8.GetString() ? regionUtf8.GetString() : "");
    country = tq7PWString(tq7PAString(countryCode.c_str()));
  }
  tq7ApiImpl::TStringImpl regionText, countryText;
  regionText.Assign(region.GetString(), int32(region.GetLength()));
  countryText.Assign(country.GetString(), int32(country.GetLength()));
  if (!controller->GetIcons().DrawVoiceIcon(bitmap, regionText, countryText,
                                            int32(tq7CommonUi::CTQ7CommonUiIcons::kVoiceUnknown), true,
                                            VoiceLabelColour()))
    return nullptr;
  // The pixels belong to the caller's bitmap, so the pointer is good only as long as that is.
  return static_cast<uint32*>(bitmap.GetBits());
}

VoiceModelItem::VoiceModelItem(CContentStoreItem* item) : ExtrasModelItem(item) {
  if (!item) return;
  // Only this kind takes its name from the language; for others m_simpleText stays as the base
  // class left it.
  if (item->GetType() == VoicesModelImpl::kTtsVoiceKind) {
    if (CTQ7CommonUiUtil* util = CTQ7CommonUiUtil::Get()) util->GetVoiceLanguageName(*item, m_simpleText);
  }
  // The native language, then the language's name: "English (US) (English)".
  tq7PWString detail = TextParameter(item, "native_language");
  detail.Append(u" (");
  const TLanguageCode language = item->GetLanguage();
  // Code3 can return four letters, while the lookup here is made with three.
  const std::string code = Code3(language.language).substr(0, 3);
  const int32 id = CTQ7CommonUiUtil::VoiceLanguageStringId(code.c_str());
  if (id >= 0) detail.Append(GetLocalizedString(id).GetString());
  detail.Append(u")");
  m_detailedText.Assign(detail.GetString(), int32(detail.GetLength()));
}

uint32* VoiceModelItem::getContentImage(tq7Api::IBitmap& bitmap) {
  if (!CNavInstructionsRenderer::HasInstance() || !getExtrasItem()) return nullptr;
  tq7CommonUi::CTQ7CommonUiIcons& icons = CNavInstructionsRenderer::GetInstance()->GetIcons();
  if (!icons.DrawVoiceItemIcon(bitmap, getExtrasItem(), true, VoiceLabelColour())) return nullptr;
  return static_cast<uint32*>(bitmap.GetBits());
}

bool VoiceModelItem::isChecked() {
  return ContentChoiceModelImpl::StoredIs(VoicesModelImpl::kVoiceSetting,
                                          ContentChoiceModelImpl::Identifier(getExtrasItem()));
}

// ---- the model ----

ITtsLanguagePlayer* VoicesModelImpl::SpeechEngine(bool log) {
  if (!CNavInstructionsRenderer::HasInstance()) return nullptr;
  ITtsLanguagePlayer* tts = CNavInstructionsRenderer::GetInstance()->GetTtsPlayer();
  if (!tts) return nullptr;
  std::vector<TLanguageCode> languages;
  TLanguageCode current;
  const bool hasCurrent = tts->GetCurrentLanguage(current);
  // A failed query counts as an empty list, and the current language then stands in for it. A
  // player with neither is treated as no engine at all, so it gets no automatic row.
  if (tts->GetSupportedLanguages(languages) != 0) languages.clear();
  if (languages.empty() && hasCurrent) languages.push_back(current);
  if (languages.empty()) return nullptr;
  if (log)
    TQ7_LOG(TQ7_LOG_INFO, "TTS language is %s", Code3(hasCurrent ? current.language : languages[0].language).c_str());
  return tts;
}

// All the conditions must hold: a recorded voice, male, English, with "usa" among its countries.
// Gender and language are compared in lower case, the country exactly as stored.
bool VoicesModelImpl::Recommended(CContentStoreItem* item) {
  if (!item || item->GetType() != kRecordedVoiceKind) return false;
  const tq7PAString gender(TextParameter(item, "gender"));
  if (Lower(gender.GetString() ? gender.GetString() : "") != "male") return false;
  if (Lower(Code3(item->GetLanguage().language)) != "eng") return false;
  const std::vector<std::string> countries = item->GetCountries();
  return std::find(countries.begin(), countries.end(), "usa") != countries.end();
}

CExtrasList* VoicesModelImpl::installedList() {
  CNavInstructionsRenderer* controller = CNavInstructionsRenderer::GetInstance();
  ExtrasDownloadManager* extras = controller ? controller->GetExtrasDownloadManager() : nullptr;
  CContentManager* content = extras ? extras->GetContentManager() : nullptr;
  return content ? content->GetVoicesList() : nullptr;
}

void VoicesModelImpl::loadOfflineItems() {
  // The chapter of the installed voices, then (rowsAdded) the automatic row
  // and the recommendation.
  ContentChoiceModelImpl::addInstalledItems();
}

void VoicesModelImpl::rowsAdded() {
  // The row it pointed to may have gone with a removed chapter, and valueOf compares against this
  // pointer, so it is cleared before anything else.
  m_automaticRow = nullptr;
  if (SpeechEngine(true)) {
    m_automaticRow = new AutomaticTTSVoiceModelItem();
    // The automatic row needs a chapter 0 even when no voice is installed.
    if (m_chapters.empty()) addChapterNamed(m_chapterTitle, -1);
    addItem(0, m_automaticRow, 0);
  }
  // Runs after the automatic row is in, so that a check mark on that row also counts.
  recommend();
}

void VoicesModelImpl::recommend() {
  // One checked row, or one of item type 0, is enough to make a recommendation needless.
  for (ItemIterator it = beginItems(); !it.atEnd(); ++it)
    if ((*it)->isChecked() || (*it)->getItemType() == 0) return;
  CExtrasList* installed = installedList();
  const int32 chapter = findChapter(m_chapterTitle);
  if (!installed || chapter < 0) return;
  for (int32 i = 0; i < installed->Count(); ++i) {
    CContentStoreItem* item = installed->GetAt(i);
    // The loop goes on after a match, so several voices can be added.
    if (Recommended(item)) addItem(chapter, createExtrasItem(item));
  }
}

bool VoicesModelImpl::performNextStep() {
  switch (m_step) {
    case kVoicesStart: {
      // The step moves on before the call is queued, so that the next performNextStep goes on with
      // the catalogue however soon it comes. The case below keeps the same order.
      m_step = kVoicesStoreOpened;
      AsyncCall* call = new OpenContentStoreCall(this);
      setAsyncCall(call);
      AsyncCallRunner::Instance()->AddCall(call);
      return true;
    }
    case kVoicesStoreOpened: {
      m_step = kVoicesCatalogRequested;
      openCatalogAsync(0, kRecordedVoiceKind);
      return true;
    }
    case kVoicesCatalogRequested:
      // The old chapter goes first so that its rows do not stand beside the catalogue's. rowsAdded
      // follows the new rows, because it puts the automatic row above them and looks through them
      // for a check mark, and the delegate is told once the list is complete.
      removeChapter(m_chapterTitle);
      addCatalogItems();
      rowsAdded();
      if (m_delegate) m_delegate->didUpdateAllItems();
      m_step = kVoicesDone;
      return true;
    // Further calls succeed and change nothing.
    case kVoicesDone:
      return true;
    default:
      return false;
  }
}

// Goes back one step: after a failed catalogue request the next performNextStep asks for the
// catalogue again without reopening the store, and after a failed opening it opens the store
// again. The start and done steps stay as they are.
void VoicesModelImpl::onOperationFailed() {
  if (m_step == kVoicesCatalogRequested)
    m_step = kVoicesStoreOpened;
  else if (m_step == kVoicesStoreOpened)
    m_step = kVoicesStart;
}

bool VoicesModelImpl::valueOf(ModelItem* row, tq7PWString& value) {
  // The test for null matters because m_automaticRow is itself null without a speech engine, and a
  // null row would then match it.
  if (row && row == m_automaticRow) {
    value = tq7PWString(kAutomaticTts);
    return true;
  }
  return ContentChoiceModelImpl::valueOf(row, value);
}

// ---- the screen ----

namespace mvc {

VoicesControllerImpl* VoicesControllerImpl::instance() {
  // A screen whose view has closed (its model gone, its deletion still
  // pending, e.g. across an engine restart) is not handed out again.
  if (g_voices && g_voices->choices()) return g_voices;
  VoicesControllerImpl* c = new VoicesControllerImpl();
  // Set before open, so that existing already finds this controller while it opens; a failure
  // clears it before the delete.
  g_voices = c;
  if (!c->open(kFeature)) {
    g_voices = nullptr;
    delete c;
    return nullptr;
  }
  return c;
}

// May be null, and unlike instance it also returns a controller whose model has gone.
VoicesControllerImpl* VoicesControllerImpl::existing() { return g_voices; }

VoicesControllerImpl::~VoicesControllerImpl() {
  // instance may already have put a newer controller here while this one waited for its deletion,
  // and that one must stay.
  if (g_voices == this) g_voices = nullptr;
}

}  // namespace mvc
