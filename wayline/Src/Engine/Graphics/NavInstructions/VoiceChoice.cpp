// The voice that matches the application language, and the language the
// text-to-speech player is set to.
#include <string>

#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Platform/Logger.h"

namespace {

// Language and region codes are packed into integers, so the comparisons below are plain integer
// tests rather than string compares.
constexpr uint32 kEng = TLanguageCode::Letters("eng");
constexpr uint32 kUsa = TLanguageCode::Letters("USA");
constexpr uint32 kGbr = TLanguageCode::Letters("GBR");

// Unpacks a code from its lowest byte upwards and stops at the first zero byte or after four
// letters. The value 0x00676E65 gives 0x65, 0x6E, 0x67, which is "eng"; 0 gives an empty string.
std::string Code(uint32 letters) {
  std::string s;
  for (int i = 0; i < 4 && (letters >> (8 * i)) & 0xFF; ++i) s += char((letters >> (8 * i)) & 0xFF);
  return s;
}

std::string LanguageText(const TLanguageCode& c) {
  char b[24];
  // ToString() is not told the buffer's length, so the 24 characters must hold the longest text it
  // writes.
  c.ToString(b);
  return b;
}

// Needs a region to be present, which is why callers normalize the code first.
bool IsEnglishUsOrGb(const TLanguageCode& c) { return c.language == kEng && (c.region == kUsa || c.region == kGbr); }

// The best supported language for a target: its index (-1 for none) and score.
int32 BestMatch(const std::vector<TLanguageCode>& supported, TLanguageCode target, int32& score) {
  // The target is a copy, so filling in its defaults does not alter the caller's code. Entries are
  // filled in the same way before scoring, so both sides are compared in full form.
  target.Normalize(TLanguageCode::enDefaults);
  int32 best = 0, index = -1;
  for (size_t i = 0; i < supported.size(); ++i) {
    TLanguageCode entry = supported[i];
    // Entries without a language are passed over, but i still counts them, so the returned index
    // fits the caller's list.
    if (entry.language == 0) continue;
    entry.Normalize(TLanguageCode::enDefaults);
    int32 s = TLanguageCode::GetMatchScore(entry, target);
    // American and British English gain one point below 9: a 7 becomes 8, while a 9 stays. This
    // can also lift a 6 to 7, the lowest score ConfigureTtsPlayer() accepts.
    if (s < 9 && IsEnglishUsOrGb(entry)) ++s;
    // The strict comparison keeps the first of equal entries and never picks one that scores 0.
    if (s > best) {
      best = s;
      index = int32(i);
    }
    // A score of 12 or more ends the search, after the entry has been recorded above.
    if (s >= 12) break;
  }
  score = best;
  return index;
}

}  // namespace

// Fills the list with voices of the wanted type for the application language, or failing that with
// English ones. The result is -1 only when no language is set, and the list is then untouched; 0
// does not promise a voice, so callers must check for a null or empty list. The pointer passed in
// is overwritten without being freed, and the list handed back is the caller's to delete.
int32 CNavInstructionsRenderer::GetBestVoiceMatch(TVoiceList*& list, int32 type) {
  ICommonEngineSettings* engine = m_services.engineSettings;
  TLanguageCode app;
  tq7PWString appName;
  if (!engine || !engine->GetApiLanguage(app, appName)) {
    TQ7_LOG(TQ7_LOG_DEBUG, "CNavInstructionsRenderer::GetBestVoiceMatch(): No API language set");
    return -1;
  }
  uint32 language = app.language, region = app.region;
  TQ7_LOG(TQ7_LOG_DEBUG,
          "CNavInstructionsRenderer::GetBestVoiceMatch(): Find .langz match for language code = %s, region code = %s",
          Code(language).c_str(), Code(region).c_str());
  list = nullptr;
  int32 r = engine->GetVoices(language, region, list);
  uint32 spoken = 0;
  TLanguageCode current;
  if (ITtsLanguagePlayer* tts = m_ttsPlayer)
    if (tts->GetCurrentLanguage(current)) spoken = current.language;
  bool kept = false;
  if (r == 0 && list && !list->empty()) {
    TQ7_LOG(TQ7_LOG_DEBUG, "CNavInstructionsRenderer::GetBestVoiceMatch(): Found %d matches", int32(list->size()));
    // The index moves on only past a kept voice, because erasing shifts the next one into the same
    // place. Just the first match stays: from match, other, match only the first entry remains.
    for (size_t i = 0; i < list->size();) {
      const TVoice& v = (*list)[i];
      TQ7_LOG(TQ7_LOG_DEBUG, "CNavInstructionsRenderer::GetBestVoiceMatch(): Voice type = %d, name = %s", v.type,
              tq7PAString(v.name).GetString());
      // Type 1 must also agree with the language the text-to-speech player is set to. With no
      // player or no language set, spoken is 0 and no voice of this type is kept here.
      if (!kept && v.type == type && v.language.language == language &&
          (type != 1 || (spoken != 0 && spoken == v.language.language))) {
        kept = true;
        TQ7_LOG(TQ7_LOG_DEBUG, "CNavInstructionsRenderer::GetBestVoiceMatch(): Voice match = %s",
                tq7PAString(v.name).GetString());
        ++i;
        continue;
      }
      TQ7_LOG(TQ7_LOG_DEBUG, "CNavInstructionsRenderer::GetBestVoiceMatch(): Voice removed");
      list->erase(list->begin() + long(i));
    }
  }
  if (kept) return 0;
  // The first list has been emptied or was never filled, so it is freed before the pointer is used
  // for the English query.
  delete list;
  list = nullptr;
  TQ7_LOG(TQ7_LOG_DEBUG,
          "CNavInstructionsRenderer::GetBestVoiceMatch(): no voice matches the current UI language, try to set English");
  language = kEng, region = kGbr;
  r = engine->GetVoices(language, region, list);
  if (r != 0 || !list || list->empty()) {
    if (r != 0) {
      delete list;
      list = nullptr;
    }
    return 0;
  }
  // Unlike the first pass this keeps every English voice of the type, and it does not ask what the
  // player speaks. The list may end up empty with the result still 0.
  for (size_t i = 0; i < list->size();) {
    const TVoice& v = (*list)[i];
    if (v.type == type && v.language.language == kEng) {
      TQ7_LOG(TQ7_LOG_DEBUG, "CNavInstructionsRenderer::GetBestVoiceMatch(): Voice match = %s",
              tq7PAString(v.name).GetString());
      ++i;
      continue;
    }
    TQ7_LOG(TQ7_LOG_DEBUG, "CNavInstructionsRenderer::GetBestVoiceMatch(): Voice removed");
    list->erase(list->begin() + long(i));
  }
  return 0;
}

// Gives the player a language in falling order of preference: the application's, the player's
// default, then American or British English. Zero means a language is set; negative results mean a
// missing part or no match.
int32 CNavInstructionsRenderer::ConfigureTtsPlayer(int32& score) {
  score = 0;
  ICommonEngineSettings* engine = m_services.engineSettings;
  if (!engine) return -17;
  ITtsLanguagePlayer* tts = m_ttsPlayer;
  if (!tts) return -4;
  TLanguageCode app;
  tq7PWString appName;
  if (!engine->GetApiLanguage(app, appName)) return -17;
  TQ7_LOG(TQ7_LOG_DEBUG, "CNavInstructionsRenderer::ConfigureTtsPlayer(): Voice language = %s, code = %s, region = %s",
          tq7PAString(appName).GetString(), Code(app.language).c_str(), Code(app.region).c_str());
  // (The host's UI listener, or the host of the common UI: a host that
  // hears the start.)
  if (!m_hostListener && !m_uiListener) return -11;
  TLanguageCode current;
  if (tts->GetCurrentLanguage(current) && current.language != 0) {
    TQ7_LOG(TQ7_LOG_DEBUG, "CNavInstructionsRenderer::ConfigureTtsPlayer(): TTS player already configured");
    // A language already set is kept, even if it differs from the application's, and the score is
    // a fixed 9 rather than a computed one.
    score = 9;
    return 0;
  }
  TQ7_LOG(TQ7_LOG_DEBUG, "CNavInstructionsRenderer::ConfigureTtsPlayer(): Try to find supported voice language for TTS");
  std::vector<TLanguageCode> supported;
  const int32 r = tts->GetSupportedLanguages(supported);
  if (r == -17) {
    TQ7_LOG(TQ7_LOG_DEBUG, "CNavInstructionsRenderer::ConfigureTtsPlayer(): TTS engine is not initialized");
    return -17;
  }
  if (r != 0) return r;
  if (supported.empty()) return -11;
  int32 index = BestMatch(supported, app, score);
  // A score of 7 or more implies a valid index, since BestMatch() sets both together.
  if (score >= 7) {
    TQ7_LOG(TQ7_LOG_DEBUG,
            "CNavInstructionsRenderer::ConfigureTtsPlayer(): bestMatchIndex = %d, bestMatch = %d, ttsLanguage = %s",
            index, score, LanguageText(supported[size_t(index)]).c_str());
    tts->SetLanguage(supported[size_t(index)]);
    return 0;
  }
  TLanguageCode fallback;
  if (tts->GetDefaultLanguage(fallback)) {
    TQ7_LOG(TQ7_LOG_DEBUG,
            "CNavInstructionsRenderer::ConfigureTtsPlayer(): try to set default language ttsLanguage = %s",
            LanguageText(fallback).c_str());
    // The default is accepted only if it matches something in the supported list, but the default
    // itself is then set, not the matching entry.
    index = BestMatch(supported, fallback, score);
    if (score >= 7) {
      TQ7_LOG(TQ7_LOG_DEBUG, "CNavInstructionsRenderer::ConfigureTtsPlayer(): set default tts language!");
      tts->SetLanguage(fallback);
      return 0;
    }
  }
  TQ7_LOG(TQ7_LOG_DEBUG,
          "CNavInstructionsRenderer::ConfigureTtsPlayer(): failed to match default tts language, try to match English");
  for (const TLanguageCode& l : supported) {
    // The test needs the region filled in, so it uses a normalized copy; the player receives the
    // entry as it listed it.
    TLanguageCode n = l;
    n.Normalize(TLanguageCode::enDefaults);
    if (!IsEnglishUsOrGb(n)) continue;
    tts->SetLanguage(l);
    score = 7;
    return 0;
  }
  TQ7_LOG(TQ7_LOG_DEBUG, "CNavInstructionsRenderer::ConfigureTtsPlayer(): couldn't match English!");
  return -11;
}
