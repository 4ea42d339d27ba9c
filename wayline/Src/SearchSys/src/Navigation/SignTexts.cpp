// Spoken road numbers and sign texts: which form of a sign text the speech
// player can speak, the exit sign, and the route numbers of the road ahead.
#include "Sound/IPrompt.h"
#include "Sound/SoundService.h"
#include "Platform/Periphery/ApiString.h"
#include "Platform/LanguageCode.h"
#include "Platform/Logger.h"
#include "Platform/System.h"
#include "SearchSys/inc/Navigation/GpsAndNav.h"
#include "SearchSys/inc/Navigation/SpeakTurns.h"

namespace {
// AddRouteNumberSpeech cuts a list at kItemBreak first, and ChooseForms then cuts one item at
// kPieceBreak, so the two characters must stay different.
const wchar kPieceBreak = 0x0008;
const wchar kItemBreak = 0x0009;

// The three letters at text[at] as a language; false unless they are
// lower-case ASCII letters.
bool LanguageAt(const tq7PWString& text, uint32 at, TLanguageCode& out) {
  // The fourth element stays 0 and ends the string for Parse. The length of text is not checked
  // here: the caller must know that at + 2 lies inside it.
  char code[4] = {0, 0, 0, 0};
  for (uint32 i = 0; i < 3; ++i) {
    wchar c = text[at + i];
    if (c < 'a' || c > 'z') return false;
    code[i] = char(c);
  }
  return TLanguageCode::Parse(code, &out) == 1;
}

// The three letters of a language code as text.
tq7ApiImpl::TStringImpl CodeText(const TLanguageCode& code) {
  wchar text[4] = {0, 0, 0, 0};
  // The first letter sits in the lowest byte: 0x676E65 gives 0x65, 0x6E, 0x67, which reads "eng".
  for (int32 i = 0; i < 3; ++i) text[i] = wchar((code.language >> (8 * i)) & 0xFF);
  return tq7ApiImpl::TStringImpl(text);
}

// Piece number index of text split at U+0008 (empty past the last).
tq7PWString Piece(const tq7PWString& text, uint32 index) {
  tq7PWString out;
  uint32 n = text.GetLength(), start = 0, k = 0;
  // i runs up to n itself so that the end of the text closes the last piece as a break would.
  // Without that step the text after the last U+0008 would be lost.
  for (uint32 i = 0; i <= n; ++i) {
    if (i == n || text[i] == kPieceBreak) {
      if (k == index) {
        out.AssignN(text.GetString() + start, i - start);
        return out;
      }
      ++k;
      start = i + 1;
    }
  }
  return out;
}
}  // namespace

bool CSpeakTurns::CanSpeakMarkedText(const tq7PWString& piece) const {
  tq7Api::ISoundPlayer* player = m_pPrompt ? m_pPrompt->GetPlayer() : nullptr;
  if (!player || piece.IsEmpty()) return false;
  const int32 capability = player->SupportsTtsMimeType(tq7Api::ISoundSource::eTtsLhp)      ? 4
                           : player->SupportsTtsMimeType(tq7Api::ISoundSource::eTtsXSampa) ? 2
                                                                                          : 1;
  const wchar mark = piece[0];
  if (mark != 'P' && mark != 'S' && mark != 'R') return false;
  int32 open = piece.Find('[', 1);
  if (open < 1) return false;
  // The two codes lie at open + 1 and open + 5: the closing bracket must
  // come after both, or they would be read past the piece.
  int32 close = piece.Find(']', uint32(open) + 1);
  // Example: in "P[eng,eng]" open is 1, the codes fill 2 to 4 and 6 to 8, and the earliest valid
  // close is 9, which is open + 8.
  if (close < open + 8) return false;
  TLanguageCode first, second;
  if (!LanguageAt(piece, uint32(open) + 1, first) || !LanguageAt(piece, uint32(open) + 5, second)) return false;
  const int32 level = player->GetTtsSuportLevel(CodeText(first), CodeText(second));
  if (level <= 0) return false;
  // The mark sets how much support is needed: P takes exactly level 3 plus a phoneme conversion
  // for the language pair, S takes level 2 or more, and R takes any positive level.
  if (mark == 'P') return level == 3 && m_pPrompt->HasPhonemeConversion(first, second, capability);
  if (mark == 'S') return level >= 2;
  // With this voice setting an R text also needs the current voice to have the first language. A
  // failed language query, which is a non-zero result, counts as not speakable.
  if (m_s.voiceSettingKind == 6) {
    TLanguageCode voice;
    return player->GetCurrentLanguage(voice) == 0 && voice.language == first.language;
  }
  return true;
}

void CSpeakTurns::ChooseForms(const tq7PWString& text, tq7PWString& spoken, tq7PWString& shown) const {
  spoken.Empty();
  shown.Empty();
  if (text.IsEmpty()) return;
  tq7PWString p1 = Piece(text, 0), p2 = Piece(text, 1);
  // The second piece is taken only if there is a first piece to show for it. Otherwise the first
  // piece must be speakable itself and serves as both forms. If neither fits, both outputs stay
  // empty, which callers read as nothing to say.
  if (CanSpeakMarkedText(p2) && !p1.IsEmpty()) {
    spoken = p2;
    shown = p1;
  } else if (CanSpeakMarkedText(p1)) {
    spoken = p1;
    shown = p1;
  }
}

void CSpeakTurns::GetExitSignText(const CSignDetailRecord& sign, tq7PWString& spoken, tq7PWString& shown) const {
  spoken.Empty();
  shown.Empty();
  // Searches from the back, so the last non-empty exit number decides. If that one has no
  // speakable form the result is empty; earlier exit numbers are not tried.
  for (uint32 i = sign.arrItems.size(); i-- > 0;) {
    const TSignDetailItem& item = sign.arrItems[i];
    if (item.nType != TSignDetailItem::eExitNumber || item.wszText.IsEmpty()) continue;
    ChooseForms(item.wszText, spoken, shown);
    return;
  }
}

void CSpeakTurns::AddRouteNumberSpeech(const tq7PWString& routeNumbers) {
  if (!m_pPrompt || routeNumbers.IsEmpty() || m_s.nextKind == 22) return;
  // The arrItems between tabs.
  enum { kMaxItems = 16 };
  tq7PWString arrItems[kMaxItems];
  int32 count = 0;
  uint32 n = routeNumbers.GetLength(), start = 0;
  // Items beyond the sixteenth are dropped, which keeps count inside the fixed arrays.
  for (uint32 i = 0; i <= n && count < kMaxItems; ++i)
    if (i == n || routeNumbers[i] == kItemBreak) {
      arrItems[count++].AssignN(routeNumbers.GetString() + start, i - start);
      start = i + 1;
    }
  tq7PWString spoken[kMaxItems], shown[kMaxItems];
  bool any = false;
  // Forms are chosen for the whole list before anything is queued, so a list without a speakable
  // item leaves the prompt untouched, without a lone lead-in sound.
  for (int32 k = 0; k < count; ++k) {
    ChooseForms(arrItems[k], spoken[k], shown[k]);
    any = any || !spoken[k].IsEmpty();
  }
  if (!any) return;
  m_pPrompt->AddSoundId(134);
  m_pPrompt->AddSoundId(121);
  for (int32 k = 0; k < count; ++k) {
    if (spoken[k].IsEmpty()) continue;
    m_pPrompt->AddText(spoken[k], shown[k]);
    // Only a run of R texts is spoken one after another. Given speakable items marked R, S, R, the
    // first two are added and the third is not reached.
    if (spoken[k][0] != 'R') break;
    m_pPrompt->AddSoundId(134);
  }
}

void CSpeakTurns::AddSignpostSpeech() {
  if (!m_pPrompt) return;
  // Without a player the work goes on but adds nothing, because CanSpeakMarkedText then rejects
  // each text.
  if (!m_pPrompt->GetPlayer()) TQ7_LOG(1, "player != NULL");
  tq7PWString roadSpoken, roadShown, dirSpoken, dirShown;
  if (const CSignDetailRecord* sign = m_s.signpost) {
    // The road number the next turn's road numbers name first.
    uint32 preferred = 0;
    // The order of the sign's items decides, not the order of roadNumberIds. A preferred value of
    // 0 means that no sign item matched, and then any shield type is accepted below.
    for (const TSignDetailItem& item : sign->arrItems) {
      if (item.nType != 2 || item.wszText.IsEmpty()) continue;
      bool listed = false;
      for (int32 k = 0; k < m_s.roadNumberCount && m_s.roadNumberIds; ++k) listed = listed || m_s.roadNumberIds[k] == item.nShieldType;
      if (listed) {
        preferred = item.nShieldType;
        break;
      }
    }
    for (const TSignDetailItem& item : sign->arrItems) {
      if (item.nType != 2 && item.bFlag != 0) continue;
      // roadSpoken stays empty when ChooseForms finds no speakable form, so a later matching item
      // still gets its chance. The direction text below works the same way.
      if (roadSpoken.IsEmpty() && item.nType == 2 && item.nShieldLevel == 1 && !item.wszText.IsEmpty() &&
          (preferred == 0 || item.nShieldType == preferred))
        ChooseForms(item.wszText, roadSpoken, roadShown);
      if (dirSpoken.IsEmpty() && (item.nType == 1 || item.nType == 7) && !item.wszText.IsEmpty())
        ChooseForms(item.wszText, dirSpoken, dirShown);
    }
  }
  if (!roadSpoken.IsEmpty()) {
    m_pPrompt->AddSoundId(134);
    m_pPrompt->AddSoundId(121);
    m_pPrompt->AddText(roadSpoken, roadShown);
  }
  if (!dirSpoken.IsEmpty()) {
    tq7PWString spoken, shown;
    const tq7PWString format = m_pPrompt->GetString(120);
    // Both forms must format before the sound is queued; otherwise sound and text are left out
    // together.
    if (FormatOne(format, dirSpoken, spoken) && FormatOne(format, dirShown, shown)) {
      m_pPrompt->AddSoundId(34);
      m_pPrompt->AddText(spoken, shown);
      m_strSpeech = spoken;
    }
  }
  // The route's own numbers are a fallback for when the sign gave no speakable road number, and
  // they follow the direction text.
  if (roadSpoken.IsEmpty() && m_s.routeNumbers) AddRouteNumberSpeech(*m_s.routeNumbers);
}

bool CSpeakTurns::FormatOne(const tq7PWString& format, const tq7PWString& arg, tq7PWString& out) {
  out.Empty();
  bool used = false;
  const uint32 n = format.GetLength();
  for (uint32 i = 0; i < n; ++i) {
    wchar c = format[i];
    if (c != '%') {
      out.AppendChar(c);
      continue;
    }
    // A '%' at the very end yields 0 here and fails like an unknown placeholder. "%s" may occur
    // once and "%%" gives one '%': "%s 5%%" with "A" becomes "A 5%".
    wchar next = i + 1 < n ? format[i + 1] : 0;
    if (next == '%') {
      out.AppendChar('%');
    } else if (next == 's' && !used) {
      out.Append(arg);
      used = true;
    } else {
      out.Empty();
      return false;
    }
    ++i;
  }
  return true;
}
