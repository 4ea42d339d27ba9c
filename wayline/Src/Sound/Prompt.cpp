/*
 * Collects sound ids and free texts and plays them either as recorded sounds or as tagged texts
 * for speech. AddId and AddText fill the queue; a free text's id, less kFirstFreeText, is its
 * index in both m_spoken and m_shown. Play hands over m_ids or the result of GetTtsTextList and
 * then clears the queue. GetTtsTextList punctuates the items, cuts them into S, R and P pieces,
 * and keeps the result until MarkDirty is called. GetDisplayedPrompt builds one plain sentence
 * from the same ids, with the shown texts in place of the spoken ones.
 */
#include "Sound/Prompt.h"

#include "Engine/StringRes/StringResourceManager.h"
#include "Platform/Logger.h"
#include "Platform/StrOps.h"
#include "Platform/System.h"
#include "Platform/Text/RegExp.h"
#include "Sound/SoundBundle.h"
#include "Sound/SoundService.h"
#include "TTS/EnglishStringProcessor.h"
#include "TTS/StringProcessor.h"

namespace tq7Api {
namespace Audio {

namespace {

// An S or R tag up to its first "]". Replaced by nothing, it turns "S[eng]Turn left" into "Turn
// left".
const char kMarkup[] = "([SR]\\[(?:.*?)\\])";
// Group 1 is an S or R tag with its text, group 2 a P tag with its parentheses, group 3 the
// untagged text after it. "S[eng]onto P[eng](abc) now" gives "S[eng]onto " in group 1, then
// "P[eng](abc)" and " now" in groups 2 and 3.
const char kPieces[] =
    "([SR]\\[(?:.*?)\\](?:(?![SPR]\\[).)*)|(P\\[(?:.*?)\\]\\((?:.*?)\\))((?:(?![SPR]\\[).)*)";
// Finds the places where digits and capitals of a code meet; with a space put after each match
// "A57" becomes "A 57" and "B27A" becomes "B 27 A".
const char kCodes[] =
    "(?:(?:(?<=\\d)|(?<=\\d[A-Z])|(?<=\\d[A-Z][A-Z]))(?:\\d++|[A-Z])\\B|(?:\\d++|[A-Z])(?=[A-Z]*\\d))";
const char kNoRegExp[] = "[AudioPrompt] Cannot produce regular expression.";

bool IsConnector(uint16 id) { return id == 21 || id == 22 || id == 23 || id == 34; }

// Takes string ids, not sound ids: by the table in PhraseStringId the sound ids 120 to 124 pass,
// as strings 1086 to 1090.
bool IsNormalisedPhrase(uint32 stringId) {
  return stringId == 37 || (stringId >= 57 && stringId <= 65) || (stringId >= 1086 && stringId <= 1090) ||
         (stringId >= 1096 && stringId <= 1098);
}

std::u16string U16(const wchar* s) { return s ? std::u16string(s) : std::u16string(); }
std::string Utf8(const std::u16string& s) { return tq7PAString(s.c_str()).GetString(); }
std::u16string FromUtf8(const char* s, uint32 n) { return U16(tq7PWString(s, n).GetString()); }

bool EndsWith(const std::u16string& s, const char16_t* tail) {
  const std::u16string t(tail);
  return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

void TrimEnd(std::u16string& s, const char16_t* set) {
  while (!s.empty() && std::u16string(set).find(s.back()) != std::u16string::npos) s.pop_back();
}

void TrimSpaces(std::u16string& s) {
  const char16_t* ws = u" \t\r\n";
  const size_t b = s.find_first_not_of(ws);
  if (b == std::u16string::npos) {
    s.clear();
    return;
  }
  s = s.substr(b, s.find_last_not_of(ws) - b + 1);
}

// Erases one space of a pair until no pair is left, so longer runs shrink to one as well.
void SingleSpaces(std::u16string& s) {
  for (size_t at; (at = s.find(u"  ")) != std::u16string::npos;) s.erase(at, 1);
}

bool IsTagged(const std::u16string& s) {
  return s.size() >= 2 && (s[0] == u'S' || s[0] == u'R' || s[0] == u'P') && s[1] == u'[';
}

void UpperCase(std::u16string& s, size_t at) {
  // Callers pass the position after a tag, which is past the end when the tag has no text.
  if (at >= s.size()) return;
  tq7PWString one(s.c_str() + at, 1);
  one.MakeUpper();
  s[at] = one[0];
}

// The regular expression of a pattern for UTF-8 text; null (logged) when it
// cannot be made.
tq7PRegExp* Make(const char* pattern) {
  tq7PRegExp* re = tq7PRegExp::Create();
  if (re) {
    re->SetPattern(pattern);
    re->SetUTF8(true);
    if (re->Compile()) return re;
    tq7PRegExp::Destroy(re);
  }
  TQ7_LOG(TQ7_LOG_ERROR, "%s", kNoRegExp);
  return nullptr;
}

// Every match replaced by the rewrite; the text unchanged when none matched.
void ReplaceAll(tq7PRegExp& re, std::u16string& text, const char* rewrite) {
  const tq7PAString subject(Utf8(text).c_str());
  tq7PAString out;
  re.ClearArgs();
  re.SetText(subject);
  re.SetRewrite(tq7PAString(rewrite));
  re.SetOutput(&out);
  if (re.Replace()) text = FromUtf8(out.GetString(), out.GetLength());
  // The expression outlives the local output string, so it must not keep its address.
  re.SetOutput(nullptr);
}

}  // namespace


namespace {
Prompt* g_enginePrompt = nullptr;
}  // namespace

Prompt* GetEnginePrompt() { return g_enginePrompt; }

// The prompt is only referenced, not owned: its owner has to set another one or null before
// destroying it.
void SetEnginePrompt(Prompt* prompt) {
  g_enginePrompt = prompt;
  Sound::SetDisplayedPromptSource(prompt);
}

Prompt::Prompt() {}

Prompt::~Prompt() {
  delete m_pBundle;
  delete m_pNormaliser;
}

void Prompt::AddIds(const uint16* ids, int32 count) {
  if (!ids || count <= 0) return;
  for (int32 i = 0; i < count; ++i) AddId(ids[i]);
}

// Ids past kMaxIds are logged and dropped; what is already queued stays.
void Prompt::AddId(uint16 id) {
  if (m_ids.GetCount() >= kMaxIds) {
    TQ7_LOG(TQ7_LOG_ERROR, "[AudioPrompt] More than %d sound ids, id %d dropped.", int32(kMaxIds), int32(id));
    return;
  }
  m_ids.Add(id);
  MarkDirty();
}

void Prompt::AddText(const tq7PWString& spoken, const tq7PWString& shown) {
  if (!m_tts) return;
  // When the list is full, the id counter and both text lists must stay untouched: a text stored
  // without its id would leave later texts out of step with their ids.
  if (m_ids.GetCount() >= kMaxIds) {
    AddId(m_nextTextId);  // logs the refusal
    return;
  }
  // The first text gets 1000 and index 0, the next 1001 and index 1; TextOf relies on this.
  AddId(m_nextTextId++);
  m_spoken.push_back(spoken);
  m_shown.push_back(shown);
}

void Prompt::AddText(const wchar* spoken, const wchar* shown) {
  AddText(tq7PWString(spoken ? spoken : u""), tq7PWString(shown ? shown : u""));
}

void Prompt::Clear() {
  m_ids.Clear();
  m_spoken.clear();
  m_shown.clear();
  m_speech.ClearTexts();
  // Restarts with the emptied text lists, or new ids would point past their ends.
  m_nextTextId = kFirstFreeText;
  MarkDirty();
}

uint16 Prompt::GetId(int32 index) const {
  return index >= 0 && uint32(index) < m_ids.GetCount() ? m_ids.GetAt(uint32(index)) : 0;
}

// Each range maps onto consecutive strings: id 25 lies in 21 to 30 and gives 1005 + 4 = 1009. Ids
// in the gaps, such as 9 or 13, give 0, which means no phrase.
uint32 Prompt::PhraseStringId(uint16 id) {
  static const struct {
    uint16 first, last;
    uint32 string;
  } kRanges[] = {
      {1, 8, 991},     {10, 12, 999},   {14, 14, 1002},  {16, 16, 1003},  {19, 19, 1004},
      {21, 30, 1005},  {33, 34, 1015},  {37, 44, 1017},  {45, 59, 291},   {60, 64, 1025},
      {66, 83, 1030},  {85, 114, 1048}, {115, 115, 1084}, {119, 124, 1085}, {128, 132, 1091},
  };
  for (const auto& r : kRanges)
    if (id >= r.first && id <= r.last) return r.string + (id - r.first);
  return 0;
}

tq7PWString Prompt::GetSoundText(uint16 id) const {
  const uint32 stringId = id <= 132 ? Prompt::PhraseStringId(id) : 0;
  if (!stringId || !m_pStrings) return tq7PWString(u"");
  return tq7PWString(m_pStrings->GetString(stringId));
}

// Without an output nothing is cleared and false is returned. Otherwise the result is true
// whatever the output answers.
bool Prompt::Play() {
  if (!m_pOutput) return false;
  if (m_pCallOut) m_pCallOut->SetCallbackInProgress(true);
  if (m_tts)
    m_pOutput->Play(GetTtsTextList());
  else
    m_pOutput->Play(m_ids);
  // Also empties m_speech, which the output was given by reference, so this has to wait until the
  // output's Play has returned.
  Clear();
  if (m_pCallOut) m_pCallOut->SetCallbackInProgress(false);
  return true;
}

bool Prompt::HasPhonemeConversion(const TLanguageCode& first, const TLanguageCode& second, int32 capability) const {
  return m_pService && m_pService->HasPhonemeConversion(first, second, capability);
}

tq7ApiImpl::CISOCodeImpl* Prompt::CreateIsoCode(const tq7PAString& text) {
  return new tq7ApiImpl::CISOCodeImpl(text.GetLength() ? text.GetString() : "");
}

// In speech mode the string resources decide the language; with recorded sounds, or without
// resources, it is that of the last voice bundle opened.
const TLanguageCode* Prompt::GetLanguage() const {
  if (m_tts && m_pStrings) return &m_pStrings->GetLanguage().code;
  return &m_voiceLanguage;
}

// Switches to recorded sounds even when the bundle cannot be opened. A bundle already open under
// the same path is kept.
bool Prompt::SetVoiceBundle(const tq7PWString& path) {
  m_tts = false;
  if (m_pBundle && TQ7StrCmp(path.GetString(), m_ids.GetPath().GetString()) == 0) return true;
  delete m_pBundle;
  m_pBundle = new Sound::Bundle(Sound::Bundle::kRecorded);
  if (!m_pBundle) return false;
  if (m_pBundle->Open(path.GetString()) != 0) {
    // Without this the earlier path would still match the shortcut above, although its bundle has
    // been deleted.
    m_ids.SetPath(u"");
    return false;
  }
  m_voiceLanguage = m_pBundle->GetLanguage();
  m_ids.SetPath(path.GetString());
  return true;
}

// Switching speech off leaves the normaliser in place. Switching it on replaces the normaliser
// unless its language already scores 12 against that of the string resources.
void Prompt::SetTtsEnabled(bool on) {
  m_tts = on;
  MarkDirty();
  if (!on || !m_pStrings) return;
  const TLanguageCode& code = m_pStrings->GetLanguage().code;
  const tq7ApiImpl::CISOCodeImpl language(code.language), country(code.region);
  if (!CTTSStringProcessor::IsTextLanguageSupported(language, country)) return;
  if (m_pNormaliser) {
    TLanguageCode current;
    current.language = m_pNormaliser->GetLanguage().GetLanguageCode().GetCode();
    current.region = m_pNormaliser->GetLanguage().GetRegionCode().GetCode();
    TLanguageCode wanted;
    wanted.language = code.language;
    wanted.region = code.region;
    if (TLanguageCode::GetMatchScore(current, wanted) == 12) return;
  }
  delete m_pNormaliser;
  m_pNormaliser = code.language == TLanguageCode::Letters("eng") ? new CTTSEnglishStringProcessor()
                                                                  : new CTTSStringProcessor();
  tq7PSystem* system = tq7PSystem::Get();
  // When this fails the pointer is nulled, and GetTtsTextList passes its texts on without
  // normalising them.
  if (!m_pNormaliser || !m_pNormaliser->Initialize(int32(system ? system->GetConfigValue() : 0)) ||
      !m_pNormaliser->SetLanguage(language, country)) {
    delete m_pNormaliser;
    m_pNormaliser = nullptr;
  }
}

// Phrases lie below 135 and free texts from kFirstFreeText on; ids between have no text. An empty
// phrase gives false, an empty free text true.
bool Prompt::TextOf(uint16 id, const TTextList& texts, std::u16string& out) const {
  if (id < 135) {
    out = U16(GetSoundText(id).GetString());
    return !out.empty();
  }
  if (id >= kFirstFreeText && size_t(id - kFirstFreeText) < texts.size()) {
    out = U16(texts[id - kFirstFreeText].GetString());
    return true;
  }
  return false;
}

std::u16string Prompt::DefaultTag() const {
  char code[24] = {};
  if (m_pStrings) m_pStrings->GetLanguage().code.ToString(code);
  return u"S[" + FromUtf8(code, uint32(std::char_traits<char>::length(code))) + u"]";
}

// Without a text list the spoken texts are shown; without ids the result is empty.
void Prompt::GetDisplayedPrompt(tq7PWString& result, const Sound::IdList* ids, const TTextList* texts) const {
  result.Assign(u"");
  tq7PRegExp* re = Make(kMarkup);
  if (!re) return;
  if (!ids) {
    tq7PRegExp::Destroy(re);
    return;
  }
  const TTextList& free = texts ? *texts : m_spoken;
  const uint32 n = ids->GetCount();
  std::u16string out;
  for (uint32 i = 0; i < n; ++i) {
    const uint16 id = ids->GetAt(i);
    const bool nextIsConnector = i + 1 < n && IsConnector(ids->GetAt(i + 1));
    // These two carry no text. They take effect through the item before them, which looks one id
    // ahead.
    if (id == kSentenceBreak || id == kPause) continue;
    std::u16string text;
    if (!TextOf(id, free, text)) continue;
    out += text;
    // "Turn left." becomes "Turn left " before an ordinary item, "Turn left, " before a connector
    // or a pause, and "Turn left. " before a sentence break. A pause as the last id adds no comma.
    if (i + 1 < n) {
      const uint16 next = ids->GetAt(i + 1);
      TrimEnd(out, u",.");
      out += u' ';
      if (IsConnector(next)) {
        TrimEnd(out, u" ,.");
        out += u", ";
      }
      if (next == kPause && i + 1 != n - 1 && !nextIsConnector) {
        TrimEnd(out, u" ,.");
        out += u", ";
      }
      if (next == kSentenceBreak && !nextIsConnector) {
        TrimEnd(out, u" ,.");
        out += u". ";
      }
    }
    if (i == n - 1 && !EndsWith(out, u"!")) {
      TrimEnd(out, u" ,.");
      out += u". ";
    }
  }
  // The tags go before the capital is set, which would otherwise fall on a tag's letter instead of
  // the first word.
  ReplaceAll(*re, out, "");
  tq7PRegExp::Destroy(re);
  SingleSpaces(out);
  UpperCase(out, 0);
  // Trailing spaces would hide a closing "!" or "." from the test below and earn it a second mark.
  TrimEnd(out, u" ,");
  if (!EndsWith(out, u"!") && !EndsWith(out, u".")) out += u'.';
  result.Assign(out.c_str());
}

const ISound& Prompt::GetTtsTextList() {
  // An unchanged queue returns the list built before. If an expression cannot be made, the list
  // stays empty and m_dirty stays set, so the next call tries again.
  if (!m_dirty) return m_speech;
  m_speech.ClearTexts();
  tq7PRegExp* pieces = Make(kPieces);
  tq7PRegExp* codes = pieces ? Make(kCodes) : nullptr;
  if (!codes) {
    tq7PRegExp::Destroy(pieces);
    return m_speech;
  }
  const std::u16string tag = DefaultTag();
  std::u16string previous;
  const uint32 n = m_ids.GetCount();
  for (uint32 i = 0; i < n; ++i) {
    const uint16 id = m_ids.GetAt(i);
    const bool nextIsConnector = i + 1 < n && IsConnector(m_ids.GetAt(i + 1));
    if (id == kSentenceBreak || id == kPause) continue;
    std::u16string current;
    bool normalise = false;
    // Free texts are always marked for normalising, phrases only when their string is on the list
    // of IsNormalisedPhrase.
    if (id >= kFirstFreeText) {
      normalise = TextOf(id, m_spoken, current);
    } else if (id < 135) {
      TextOf(id, m_spoken, current);
      normalise = IsNormalisedPhrase(Prompt::PhraseStringId(id));
    }
    if (!current.empty()) {
      // Affects speech only: GetDisplayedPrompt fetches the text anew and keeps the hyphens.
      if (id == 61)
        for (char16_t& c : current)
          if (c == u'-') c = u' ';
      const bool phonetic = current[0] == u'P';
      // The same look-ahead as in GetDisplayedPrompt, but a text before an ordinary item keeps its
      // own ending: "Turn left." stays as it is.
      if (i + 1 < n) {
        const uint16 next = m_ids.GetAt(i + 1);
        if (IsConnector(next)) {
          TrimEnd(current, u" ,.");
          current += u',';
        }
        if (next == kPause && i + 1 != n - 1 && !phonetic && !nextIsConnector) {
          TrimEnd(current, u" ,.");
          current += u',';
        }
        if (next == kSentenceBreak && !phonetic && !nextIsConnector) {
          TrimEnd(current, u" ,.");
          current += u". ";
        }
      }
      if (i == n - 1 && !phonetic && !EndsWith(current, u"!")) {
        TrimEnd(current, u" ,.");
        current += u". ";
      }
    }
    // From here current is not empty, even for an id without text, so current[0] below can be
    // read.
    if (!IsTagged(current)) current.insert(0, tag);
    // After a phonetic piece the separating comma goes to the start of the next S text, behind its
    // tag: "S[eng]then" becomes "S[eng], then".
    if (!previous.empty() && previous[0] == u'P' && current[0] == u'S') {
      const size_t end = current.find(u']');
      if (end == std::u16string::npos)
        TQ7_ASSERT_TEXT(false, "nEndTag > 0");
      else
        current.insert(end + 1, u", ");
    }
    const tq7PAString subject(Utf8(current).c_str());
    tq7PAString groups[3];
    // The groups live for one id only, so the addresses registered for the previous id have to go
    // first.
    pieces->ClearArgs();
    for (tq7PAString& g : groups) pieces->AddStringArg(&g);
    pieces->SetText(subject);
    for (;;) {
      // A match fills either group 1 or groups 2 and 3; emptying them first keeps text of the last
      // match from being added again. Each match takes at least a whole tag, so the loop ends.
      for (tq7PAString& g : groups) g.Assign("");
      if (pieces->FindAndConsume() != 1) break;
      for (const tq7PAString& g : groups) {
        std::u16string piece = FromUtf8(g.GetString(), g.GetLength());
        TrimSpaces(piece);
        if (piece.empty()) continue;
        // Concerns group 3, the text after a phonetic piece, which has no tag of its own.
        if (!IsTagged(piece)) piece.insert(0, tag);
        piece += u' ';
        // Pieces end in one space, so a closed sentence shows as ". ", also across ids. The
        // capital goes behind the tag; in a P piece that is the "(", which does not change.
        if (EndsWith(previous, u". ")) {
          const size_t end = piece.find(u']');
          if (end == std::u16string::npos)
            TQ7_ASSERT_TEXT(false, "nEndTag > 0");
          else
            UpperCase(piece, end + 1);
        }
        SingleSpaces(piece);
        if (piece[0] == u'R') {
          const size_t dot = piece.find(u'.');
          if (dot != std::u16string::npos) piece.insert(dot, u" ");
        }
        // Phonetic pieces skip both steps, as a changed or split transcription would be spoken
        // differently. A failed Process leaves the piece as it was.
        if (piece[0] == u'R' || piece[0] == u'S') {
          if (normalise && m_pNormaliser) {
            tq7PWString normalised;
            if (m_pNormaliser->Process(tq7PWString(piece.c_str()), normalised)) piece = U16(normalised.GetString());
          }
          ReplaceAll(*codes, piece, "\\0 ");
        }
        m_speech.Add(Sound::Tts::Text(piece.c_str()));
        previous = piece;
      }
    }
  }
  tq7PRegExp::Destroy(pieces);
  tq7PRegExp::Destroy(codes);
  tq7PWString shown;
  // Uses the shown texts, whose indexes match the spoken ones, so the display can differ from what
  // is said.
  GetDisplayedPrompt(shown, &m_ids, &m_shown);
  m_speech.SetDisplayText(shown.GetString());
  m_dirty = false;
  return m_speech;
}

}  // namespace Audio
}  // namespace tq7Api
