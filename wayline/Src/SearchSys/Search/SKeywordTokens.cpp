// The keywords of one search: tokens of the query and their ranges in each
// map's keyword index, and how many of them a location must match.
#include <cstdio>
#include <cstring>

#include "Engine/MapRes/MapFormat.h"
#include "Platform/Logger.h"
#include "Platform/StrOps.h"
#include "SearchSys/Search/SSearchEngine.h"
#include "SearchSys/inc/Common/DBReading_3D.h"
#include "SearchSys/inc/Common/UIString.h"

namespace {
bool IsDigit(wchar c) { return c >= u'0' && c <= u'9'; }

// Digits, or digits and one trailing non-digit, starting with a digit.
// An ideograph of the CJK scripts (Hangul syllables are written in words).
bool Ideograph(wchar c) { return TQ7IsCJKChar(c) && !TQ7IsHangulSyllable(c); }

bool NumericShape(const tq7PWString& w) {
  // The loop stops short of the last character, so that one may be anything: "12" and "12b" pass
  // while "1b2" fails. A single digit passes without entering the loop.
  const uint32 n = w.GetLength();
  if (n == 0 || !IsDigit(w[0])) return false;
  for (uint32 i = 1; i + 1 < n; ++i)
    if (!IsDigit(w[i])) return false;
  return true;
}

// The postcode class (1-9) of a word's digit pattern, 0 for none.
int32 PostcodeClass(const tq7PWString& w) {
  const uint32 n = w.GetLength();
  char shape[9] = {};
  if (n == 0 || n > 8) return 0;
  // L stands for any character that is not a digit, symbols included. At most eight elements are
  // written, so the ninth stays zero and terminates the string for the strcmp calls below.
  for (uint32 i = 0; i < n; ++i) shape[i] = IsDigit(w[i]) ? '9' : 'L';
  // True when the character at index except is the one non-digit; -1 equals no index and so asks
  // for digits throughout. For "1234A", digitsBut(4) holds and digitsBut(-1) does not.
  auto digitsBut = [&](int32 except) {
    for (uint32 i = 0; i < n; ++i)
      if ((shape[i] == '9') != (int32(i) != except)) return false;
    return true;
  };
  if (n >= 5 && n <= 7 && digitsBut(-1)) return 1;
  if (n == 4 && digitsBut(-1)) return 6;
  if (n >= 4 && n <= 7 && digitsBut(int32(n) - 1)) return 2;
  if (((n == 6 || n == 7) && digitsBut(int32(n) - 2)) || std::strcmp(shape, "L9999LLL") == 0 ||
      std::strcmp(shape, "L9L9L9") == 0)
    return 3;
  // Classes 4 and 5, 6 and 7, 8 and 9 are the two halves of postcodes written with a space, such
  // as "1234 AB" (6, then 7). PostcodeCheck pairs them by these numbers, so both places must
  // change together.
  if (std::strcmp(shape, "L9L") == 0) return 4;
  if (std::strcmp(shape, "9L9") == 0) return 5;
  if (std::strcmp(shape, "L9") == 0 || std::strcmp(shape, "LL9") == 0 || std::strcmp(shape, "L99") == 0 ||
      (n == 4 && std::strncmp(shape, "LL9", 3) == 0))
    return 8;
  if (std::strcmp(shape, "9LL") == 0) return 9;
  if (std::strcmp(shape, "LL") == 0) {
    // A compass direction has the same shape as the second half of a postcode. In class 7, "NW"
    // after a four-digit number would be dropped together with that number.
    static const wchar* const kCompass[] = {u"NW", u"nw", u"NE", u"ne", u"SE", u"se", u"SW", u"sw"};
    for (const wchar* c : kCompass)
      if (TQ7StrCmp(w.GetString(), c) == 0) return 0;
    return 7;
  }
  return 0;
}

// Works in place and is applied to both sides of a comparison or to a key before its lookup.
// Trimming comes last so that it acts on the normalized text.
void Fold(tq7PWString& s) {
  if (s.GetBuffer()) TQ7StrNormalizeForSearch(s.GetBuffer(), false);
  s.TrimLeft();
  s.TrimRight();
}

// Lives at namespace scope because MainRange and AuxRange return it by reference when a token and
// map have no entry in the table.
const TKeywordRange kNoRange;
}  // namespace

// Replaces characters in place without changing the length. A hyphen gets its own mark because
// Tokenize must still tell "12-14", a number range, from "12 14", two separate numbers.
void CSKeywordTokens::MarkSeparators(tq7PWString& text) {
  wchar* p = text.GetBuffer();
  if (!p) return;
  static const wchar kSeparators[] = u" (),.:;<>[]{}\n\r";
  for (; *p; ++p) {
    if (*p == u'-') *p = kJoinMark;
    else if (std::char_traits<wchar>::find(kSeparators, 16, *p)) *p = kSeparatorMark;
  }
}

// The table holds one block of m_maps ranges per token, so the entry is at row * m_maps + map. The
// product is formed in 64 bits so that it cannot wrap to a valid index, and a negative row or map
// falls through to the empty range.
const TKeywordRange& CSKeywordTokens::MainRange(const TKeywordToken& t, int32 map) const {
  const uint64 at = uint64(uint32(t.row)) * m_maps + uint32(map);
  return t.row >= 0 && map >= 0 && at < m_mainRanges.size() ? m_mainRanges[uint32(at)] : kNoRange;
}

const TKeywordRange& CSKeywordTokens::AuxRange(const TKeywordToken& t, int32 map) const {
  const uint64 at = uint64(uint32(t.row)) * m_maps + uint32(map);
  return t.row >= 0 && map >= 0 && at < m_auxRanges.size() ? m_auxRanges[uint32(at)] : kNoRange;
}

// Builds the token lists and then sizes the range tables from their final lengths, so anything
// that adds or removes tokens has to run before the tables are filled. FillRanges, Process and
// PrepareForMap rely on the rows, masks and counts set here.
bool CSKeywordTokens::Init() {
  CSSearchEngine& e = *m_pEngine;
  tq7PWString work;
  // Tokenizing overwrites separators, so it runs on a copy, cut to kWorkChars characters. The
  // query itself stays as typed for tokenText.
  work.AssignN(e.query.GetString(), e.query.GetLength() < kWorkChars ? e.query.GetLength() : uint32(kWorkChars));
  requiredMask = optionalMask = streetMask = 0;
  numericCount = wordCount = 0;
  m_mainCount = m_auxCount = 0;
  m_firstToken = 1;
  m_runs = 0;
  cjkPositions = 0;
  for (uint8& p : m_pending) p = 0;
  // The order starts as the identity and has two entries beyond kMaxMain, because the index code
  // and country tokens may be added after the typed words have filled the list.
  for (uint32 i = 0; i < kMaxMain + 2; ++i) m_order[i] = uint8(i);
  Tokenize(work);
  const bool freeText = e.kind == CSSearchEngine::eKindFreeText;
  if (e.kind == CSSearchEngine::eKindAddress) {
    // With flags at 0 the typed tokens are skipped by FillRanges and are not counted as words,
    // which leaves the code token added next to carry the search.
    if (e.scope == 0x0220)
      for (uint32 i = 0; i < m_mainCount; ++i) m_main[i].flags = 0;
    AddCodeToken();
  }
  if (freeText && e.countryGiven) {
    IMultiFileLocations* locations =
        e.reader && e.reader->GetReader() ? e.reader->GetReader()->GetMultiFileLocations() : nullptr;
    tq7PWString code;
    if (locations && e.country >= 0 && locations->GetCountryCode(uint8(e.country), code))
      AddCountryToken(code, true, 0);
  }
  else if (freeText)
    DetectCountries();
  if (freeText && (e.scope & 0x0004)) DetectCategories();
  // Linking has to follow both detections, since it discards weaker candidates and renumbers the
  // rest.
  if (freeText) LinkAuxTokens();
  // Free text without tokens is an error. An address search goes on: with no token to have hits,
  // PrepareForMap leaves its search flag false.
  if (m_mainCount == 0) {
    if (freeText) {
      TQ7_LOG(TQ7_LOG_INFO, "No valid search keywords, search aborted");
      e.error = CSSearchEngine::eErrInvalid;
      return false;
    }
    return true;
  }
  tokenText.Assign(e.query.GetString());
  m_maps = e.maps ? e.maps->Count() : 0;
  m_mainRanges.clear();
  for (uint32 i = 0; i < m_mainCount * m_maps; ++i)
    if (!m_mainRanges.push_back(TKeywordRange())) return false;
  for (uint32 i = 0; i < m_mainCount; ++i) {
    TKeywordToken& t = m_main[i];
    if (t.flags & TKeywordToken::kWord) {
      ++wordCount;
      // Collects the plain words only; Process clears this mask again when the query has no
      // number.
      if (freeText && !(t.flags & (TKeywordToken::kNumeric | TKeywordToken::kRangeMember))) streetMask |= t.mask;
    }
    if (t.match & TKeywordToken::kMatchRequired) requiredMask |= t.mask;
    if (t.flags & TKeywordToken::kNumeric) {
      // A number need not match, and rank 128 puts it behind words of lower rank when
      // PrepareForMap sorts the tokens that have hits.
      optionalMask |= t.mask;
      t.rank = 128;
      ++numericCount;
    }
    if ((t.flags & TKeywordToken::kCjk) && t.position) cjkPositions = 1;
    t.row = int32(i);
  }
  // A query of numbers alone has nothing else to match, so its numbers stop being optional and one
  // word is assumed. For "12 14" this gives numericCount 2, wordCount 1 and an empty optionalMask.
  if (wordCount == 0) {
    wordCount = 1;
    optionalMask = 0;
  }
  if (freeText && m_auxCount) {
    m_auxRanges.clear();
    for (uint32 i = 0; i < m_auxCount * m_maps; ++i)
      if (!m_auxRanges.push_back(TKeywordRange())) return false;
    for (uint32 i = 0; i < m_auxCount; ++i) m_aux[i].row = int32(i);
  }
  return true;
}

void CSKeywordTokens::Tokenize(tq7PWString& text) {
  const uint16 scope = m_pEngine->scope;
  // In these scopes the text before the first carriage return goes to the auxiliary list and the
  // rest to the main list: with 0x4000, "12\rHigh Street" gives the auxiliary number 12 and the
  // words High and Street. This must precede MarkSeparators, which would turn the carriage return
  // into an ordinary separator.
  if (m_pEngine->kind == CSSearchEngine::eKindAddress && (scope & (0x4000 | 0x8000))) {
    const int32 cr = text.Find(u'\r');
    if (cr >= 0) {
      tq7PWString head;
      head.AssignN(text.GetString(), uint32(cr));
      AddAuxTokens(head, (scope & 0x4000) ? TKeywordToken::kNumeric : TKeywordToken::kCrossing);
      tq7PWString rest(text.GetString() + cr + 1);
      text.Assign(rest.GetString());
    }
  }
  MarkSeparators(text);
  static const wchar kTrim[] = {u' ', u'<', u'>', kSeparatorMark, 0};
  text.TrimLeft(kTrim);
  text.TrimRight(kTrim);
  tq7PWString word;
  bool joined = false, cjk = false;
  const wchar* p = text.GetString();
  for (; *p; ++p) {
    if (*p == kSeparatorMark || *p == kJoinMark) {
      AddToken(word, joined, cjk);
      // Remembers the mark in front of the next word, not the one that ended this word. In "12-14"
      // the call for 12 gets false and the call for 14 gets true.
      joined = *p == kJoinMark;
      cjk = false;
      word.Empty();
    } else {
      cjk = cjk || Ideograph(*p);
      word.AppendChar(*p);
    }
  }
  // No mark follows the last word, so it is added here; an empty word is ignored by AddToken.
  AddToken(word, joined, cjk);
}

// Makes each ideograph a token of its own, numbered by run and by position from 1, and keeps the
// text between runs whole with position 0. A piece is emitted when the next one begins, one step
// late: "A", two ideographs and "12" become A (0), positions 1 and 2 of one run, and 12 (0).
void CSKeywordTokens::SplitCjk(const tq7PWString& word) {
  if (m_mainCount >= kMaxMain) return;
  tq7PWString piece;
  bool held = false;  // the piece is an ideograph of the open run
  uint8 position = 0;
  for (const wchar* p = word.GetString(); *p; ++p) {
    if (Ideograph(*p)) {
      if (!piece.IsEmpty()) AddCjkPiece(piece, held ? m_runs : 0, held ? position : 0);
      if (!held) {
        // The run number keeps counting across the words of the query, so ideographs of separate
        // words do not end up in the same run.
        ++m_runs;
        position = 0;
      }
      ++position;
      piece.Empty();
      piece.AppendChar(*p);
      held = true;
    } else {
      if (held) {
        AddCjkPiece(piece, m_runs, position);
        piece.Empty();
        held = false;
      }
      piece.AppendChar(*p);
    }
  }
  if (!piece.IsEmpty()) AddCjkPiece(piece, held ? m_runs : 0, held ? position : 0);
  // a trailing number after the words is a house number
  if ((m_pEngine->scope & 0x0010) && m_mainCount >= 2) MakeNumeric(m_main[m_mainCount - 1]);
}

// Swapping kWord for kNumeric moves the token from Init's word count to its number count. A token
// of another shape is left untouched and false is returned.
bool CSKeywordTokens::MakeNumeric(TKeywordToken& t) {
  if (!NumericShape(t.text)) return false;
  t.flags = uint16((t.flags & ~TKeywordToken::kWord) | TKeywordToken::kNumeric);
  t.rank = 128;
  return true;
}

void CSKeywordTokens::AddCjkPiece(const tq7PWString& piece, uint8 run, uint8 position) {
  if (m_mainCount >= kMaxMain) return;
  CSSearchEngine& e = *m_pEngine;
  static const wchar kNumberMarks[] = {u'F', u'N', 0x4E4B, 0x53F7, 0x865F, 0};
  // MakeNumeric changes the preceding token, so it stands last in the condition and runs only once
  // the piece is known to be a mark. If that token is not a number, the mark is stored as a token
  // like any other piece.
  if ((e.scope & 0x0010) && piece.GetLength() == 1 && m_mainCount &&
      std::char_traits<wchar>::find(kNumberMarks, 5, piece[0]) && MakeNumeric(m_main[m_mainCount - 1]))
    return;  // the mark of the number before it
  const bool inRun = position != 0;
  TKeywordToken& t = m_main[m_mainCount];
  t = TKeywordToken();
  t.text.Assign(piece.GetString());
  t.flags = inRun ? uint16(TKeywordToken::kWord | TKeywordToken::kCjk) : uint16(TKeywordToken::kWord);
  t.position = position;
  // The run number serves as rank, so the ideographs of one run compare equal there and are
  // ordered by their byte counts in PrepareForMap.
  t.rank = inRun ? run : 0;
  t.number = uint8(m_mainCount);
  // The bit number equals the list index, so the main list cannot grow beyond 64 entries. The
  // shift is done on a 64-bit one because a plain int would be too narrow.
  t.mask = uint64(1) << t.number;
  t.match = (inRun || e.exact) ? TKeywordToken::kMatchExact : 0;
  if (e.kind == CSSearchEngine::eKindAddress && (inRun || (e.scope & (0x4000 | 0x8000))))
    t.match |= TKeywordToken::kMatchFullOnly;
  ++m_mainCount;
}

void CSKeywordTokens::AddToken(tq7PWString& word, bool joined, bool cjk) {
  if (m_mainCount >= kMaxMain) return;
  word.TrimLeft();
  word.TrimRight();
  if (word.IsEmpty()) return;
  if (cjk) {
    SplitCjk(word);
    return;
  }
  CSSearchEngine& e = *m_pEngine;
  uint16 flags = TKeywordToken::kWord;
  if ((e.scope & 0x0010) && NumericShape(word)) {
    flags = TKeywordToken::kNumeric;
    // Both ends of a hyphenated number pair are flagged: "12-14" marks 12 in hindsight and 14 now.
    // After a word, as in "A-12", the number stays a single one.
    if (joined && m_mainCount && (m_main[m_mainCount - 1].flags & TKeywordToken::kNumeric)) {
      m_main[m_mainCount - 1].flags |= TKeywordToken::kRangeMember;
      flags |= TKeywordToken::kRangeMember;
    }
  }
  // This may also take the preceding token off the list, so it must run before the new token's
  // index, number and mask are derived from m_mainCount.
  if ((e.scope & 0x0008) && !PostcodeCheck(word)) return;
  // A repeated word would otherwise raise the number of words a location has to match. Ideographs
  // of a run have a position above 0 and are passed over, since a repeated character still has its
  // own place in the run.
  for (uint32 i = 0; i < m_mainCount; ++i)
    if (m_main[i].position == 0 && TQ7StrCmp(m_main[i].text.GetString(), word.GetString()) == 0) return;
  TKeywordToken& t = m_main[m_mainCount];
  t = TKeywordToken();
  t.text.Assign(word.GetString());
  t.flags = flags;
  t.number = uint8(m_mainCount);
  t.mask = uint64(1) << t.number;
  t.match = e.exact ? TKeywordToken::kMatchExact : 0;
  if (e.kind == CSSearchEngine::eKindAddress && (m_mainCount == 0 || (e.scope & (0x4000 | 0x8000))))
    t.match |= TKeywordToken::kMatchFullOnly;
  ++m_mainCount;
}

// False when the word is dropped.
bool CSKeywordTokens::PostcodeCheck(const tq7PWString& word) {
  // The first token is kept whatever its shape, and it opens no pair: in "1234 AB Paris" both 1234
  // and AB stay.
  if (m_firstToken) {
    m_firstToken = 0;
    for (uint8& p : m_pending) p = 0;
    return true;
  }
  const int32 c = PostcodeClass(word);
  if (c == 1 || c == 2 || c == 6) zipSeen = 1;
  if (c == 3) return false;
  // The second half of a postcode removes the first half, which was stored one call earlier, and
  // is itself dropped. In "Paris 1234 AB", 1234 sets m_pending[1], then AB is class 7, so only
  // Paris remains.
  if ((c == 5 && m_pending[0]) || (c == 7 && m_pending[1]) || (c == 9 && m_pending[2])) {
    if (m_mainCount) --m_mainCount;
    for (uint8& p : m_pending) p = 0;
    return false;
  }
  // Each flag lasts for one following word, because every word that gets this far rewrites all
  // three.
  m_pending[0] = c == 4;
  m_pending[1] = c == 6;
  m_pending[2] = c == 8;
  return true;
}

// A number is kept as one token, spaces included, while a crossing is split into words. The text
// is emptied afterwards because it has been consumed.
void CSKeywordTokens::AddAuxTokens(tq7PWString& text, uint16 kind) {
  if (m_auxCount >= kMaxAux) return;
  text.TrimLeft();
  text.TrimRight();
  if (text.IsEmpty()) return;
  auto add = [&](const wchar* s, uint32 n, uint8 link) {
    if (m_auxCount >= kMaxAux) return;
    TKeywordToken& t = m_aux[m_auxCount];
    t = TKeywordToken();
    t.text.AssignN(s, n);
    t.flags = kind;
    t.link = link;
    t.number = uint8(m_auxCount);
    ++m_auxCount;
  };
  if (kind == TKeywordToken::kNumeric) {
    add(text.GetString(), text.GetLength(), 255);
  } else {
    MarkSeparators(text);
    const wchar* p = text.GetString();
    uint32 first = m_auxCount;
    for (const wchar* start = p;; ++p) {
      if (*p == 0 || *p == kSeparatorMark || *p == kJoinMark) {
        // Adjacent marks give an empty piece, which is skipped. The end of the text is tested
        // after this line so that the last word is still added.
        if (p > start) add(start, uint32(p - start), 255);
        if (*p == 0) break;
        start = p + 1;
      }
    }
    // Link 0 marks the last word of the crossing, the others carry 255. If the list fills up
    // midway, the last word that fitted gets the mark.
    if (m_auxCount > first) m_aux[m_auxCount - 1].link = 0;
  }
  text.Empty();
}

// Adds the index's own key for the selected area as a token; the first scope bit set decides the
// form, so 0x0200 with country 7 gives ".a007". Without a matching bit nothing is added.
void CSKeywordTokens::AddCodeToken() {
  CSSearchEngine& e = *m_pEngine;
  if (m_mainCount >= kMaxMain + 2) return;
  // Sixteen bytes hold the longest key: two leading characters, up to eleven for a negative 32-bit
  // number, and the terminator.
  char key[16] = {};
  if (e.scope & 0x0200) std::snprintf(key, sizeof key, ".a%03d", e.country);
  else if (e.scope & 0x0400) std::snprintf(key, sizeof key, ".b%08d", int32(e.place));
  else if (e.scope & 0x0800) std::snprintf(key, sizeof key, ".c%08d", int32(e.place));
  else if (e.scope & 0x1000) std::snprintf(key, sizeof key, ".d%08d", int32(e.place));
  else if (e.scope & (0x4000 | 0x8000)) std::snprintf(key, sizeof key, e.placeKind == 1 ? ".c%08d" : ".d%08d", int32(e.place));
  else return;
  TKeywordToken& t = m_main[m_mainCount];
  t = TKeywordToken();
  t.text.AssignUTF8(key);
  // kIndexCode makes FillRanges look the key up unfolded and uncut, and keeps it out of the
  // keyword list built by PrepareForMap.
  t.flags = TKeywordToken::kIndexCode | TKeywordToken::kWord;
  t.match = 3;
  t.number = uint8(m_mainCount);
  t.mask = uint64(1) << t.number;
  ++m_mainCount;
}

void CSKeywordTokens::AddCountryToken(const tq7PWString& code, bool mainList, uint32 target) {
  if (mainList) {
    if (m_mainCount >= kMaxMain + 2) return;
    TKeywordToken& t = m_main[m_mainCount];
    t = TKeywordToken();
    t.text.Assign(code.GetString());
    t.flags = uint16(TKeywordToken::kCountry | (m_pEngine->countryGiven ? TKeywordToken::kWord : 0));
    t.rank = 128;
    t.match = 13;
    t.number = uint8(m_mainCount);
    t.mask = uint64(1) << t.number;
    ++m_mainCount;
    return;
  }
  if (m_auxCount >= kMaxAuxDetected || target >= m_mainCount) return;
  TKeywordToken& t = m_aux[m_auxCount];
  t = TKeywordToken();
  t.text.Assign(code.GetString());
  t.flags = TKeywordToken::kCountry;
  t.rank = 128;
  t.match = 5;
  // An auxiliary token carries the mask of the typed word it stands for, not a bit of its own;
  // LinkAuxTokens finds its main tokens through this mask.
  t.mask = m_main[target].mask;
  t.number = uint8(m_auxCount);
  ++m_auxCount;
}

// Looks for typed words that begin a word of a country's name and records the country's code as an
// auxiliary token. In each record the names are separated by bars and the code comes last, so a
// record without a bar is skipped.
void CSKeywordTokens::DetectCountries() {
  CSSearchEngine& e = *m_pEngine;
  IReader* reader = e.reader ? e.reader->GetReader() : nullptr;
  if (!reader) return;
  const uint32 countries = reader->GetCountryCount();
  IReader::TCountryRecord record;
  for (uint32 c = 0; c < countries; ++c) {
    tq7PWString names;
    if (!reader->GetCountryRecord(c, record, 2, &names) || !record.IsValid()) continue;
    // the last name (the country's code) is its canonical name
    const int32 bar = names.ReverseFind(u'|');
    if (bar < 0) continue;
    tq7PWString canonical(names.GetString() + bar + 1);
    Fold(canonical);
    canonical.Trim();
    if (canonical.IsEmpty()) continue;
    for (uint32 i = 0; i < m_mainCount; ++i) {
      tq7PWString typed(m_main[i].text.GetString());
      uint32 target = i;
      bool pair = false;
      if (typed.GetLength() == 1 && Ideograph(typed[0]) && i + 1 < m_mainCount) {
        // a single ideograph is read together with the token after it
        typed.Append(m_main[i + 1].text.GetString());
        // Advancing i uses up the second token of the pair, and the country is tied to that
        // token's mask.
        target = ++i;
        pair = true;
      }
      Fold(typed);
      typed.Trim();
      // Because a prefix is enough, very short words would match many countries. "king" is long
      // enough to match "Kingdom", while "new" is ignored.
      if (!pair && typed.GetLength() < 4) continue;
      const uint32 n = typed.GetLength();
      bool matched = false;
      // every name but the last, word by word
      const wchar* p = names.GetString();
      const wchar* end = names.GetString() + bar;
      while (p < end && !matched) {
        const wchar* nameEnd = p;
        while (nameEnd < end && *nameEnd != u'|') ++nameEnd;
        for (const wchar* w = p; w < nameEnd;) {
          const wchar* wEnd = w;
          while (wEnd < nameEnd && *wEnd != u' ' && *wEnd != u'/' && *wEnd != u'&') ++wEnd;
          tq7PWString word(w, uint32(wEnd - w));
          Fold(word);
          word.Trim();
          if (n && word.GetLength() >= n && std::char_traits<wchar>::compare(word.GetString(), typed.GetString(), n) == 0) {
            matched = true;
            uint32 a = 0;
            while (a < m_auxCount && !((m_aux[a].flags & TKeywordToken::kCountry) &&
                                       TQ7StrCmp(m_aux[a].text.GetString(), canonical.GetString()) == 0))
              ++a;
            if (a < m_auxCount) {
              m_aux[a].mask |= m_main[target].mask;
              // Each further match raises the rank from its initial 128. For "united kingdom", a
              // country named United Kingdom reaches 129 and one named United States stays at 128,
              // so LinkAuxTokens keeps the first.
              ++m_aux[a].rank;
            } else {
              if (m_auxCount >= kMaxAuxDetected) return;
              AddCountryToken(canonical, false, target);
            }
          }
          w = wEnd < nameEnd ? wEnd + 1 : nameEnd;
        }
        p = nameEnd + 1;
      }
    }
  }
}

void CSKeywordTokens::DetectCategories() {
  IUIString* ui = m_pEngine->reader ? m_pEngine->reader->GetUIString() : nullptr;
  if (!ui) return;
  struct TList {
    uint32 first, last;
    // The code number is the distance from the first string id: id 199 in the first list gives
    // ":a002". The ids and the codes must therefore stay in the same order.
    const char* code;
    uint16 flags;
  } lists[2] = {{197, 278, ":a%03d", TKeywordToken::kCategory1}, {73, 126, ":b%03d", TKeywordToken::kCategory2}};
  for (const TList& list : lists)
    for (uint32 id = list.first; id <= list.last; ++id) {
      const wchar* name = ui->GetUIString(id);
      if (!name) continue;
      char code[16];
      std::snprintf(code, sizeof code, list.code, int32(id - list.first));
      tq7PWString words(name), word;
      // The added space ends the last word, so it is handled by the same branch as the others.
      words.AppendChar(u' ');
      for (const wchar* p = words.GetString(); *p; ++p) {
        if (*p != u' ' && *p != u'/' && *p != u'&') {
          word.AppendChar(*p);
          continue;
        }
        Fold(word);
        for (uint32 i = 0; !word.IsEmpty() && i < m_mainCount; ++i) {
          const TKeywordToken& m = m_main[i];
          const uint32 n = m.text.GetLength();
          // The typed word only has to begin the category word. Numbers lack kWord and are passed
          // over.
          if (!(m.flags & TKeywordToken::kWord) || n == 0 || n > word.GetLength() ||
              std::char_traits<wchar>::compare(word.GetString(), m.text.GetString(), n) != 0)
            continue;
          tq7PWString key;
          key.AssignUTF8(code);
          uint32 a = 0;
          while (a < m_auxCount && TQ7StrCmp(m_aux[a].text.GetString(), key.GetString()) != 0) ++a;
          if (a < m_auxCount) {
            m_aux[a].mask |= m.mask;
            ++m_aux[a].rank;
            continue;
          }
          if (m_auxCount >= kMaxAuxDetected) return;
          TKeywordToken& t = m_aux[m_auxCount];
          t = TKeywordToken();
          t.text.Assign(key.GetString());
          t.flags = list.flags;
          t.mask = m.mask;
          t.rank = 1;
          t.match = 3;
          t.number = uint8(m_auxCount);
          ++m_auxCount;
        }
        word.Empty();
      }
    }
}

// Keeps the best-ranked candidates of each kind, then threads them into chains: a main token's
// link names its first auxiliary token, whose link names the next, and 255 ends the chain.
void CSKeywordTokens::LinkAuxTokens() {
  const uint16 kinds[3] = {TKeywordToken::kCountry, TKeywordToken::kCategory1, TKeywordToken::kCategory2};
  uint8 best[3] = {0, 0, 0};
  auto kindOf = [&](const TKeywordToken& t) {
    for (uint32 k = 0; k < 3; ++k)
      if (t.flags & kinds[k]) return int32(k);
    return -1;
  };
  for (uint32 a = 0; a < m_auxCount; ++a) {
    const int32 k = kindOf(m_aux[a]);
    if (k >= 0 && m_aux[a].rank > best[k]) best[k] = m_aux[a].rank;
  }
  uint32 kept = 0;
  for (uint32 a = 0; a < m_auxCount; ++a) {
    const int32 k = kindOf(m_aux[a]);
    if (k >= 0 && m_aux[a].rank < best[k]) continue;
    // Compacting in place works because kept never exceeds a, so no unread token is overwritten.
    // The number is then reset to the new index.
    if (kept != a) m_aux[kept] = m_aux[a];
    TKeywordToken& t = m_aux[kept];
    t.number = uint8(kept);
    t.hits = 0;
    t.position = 0;
    t.link = 255;
    ++kept;
  }
  m_auxCount = kept;
  for (uint32 i = 0; i < m_mainCount; ++i) m_main[i].link = 255;
  for (uint32 a = 0; a < m_auxCount; ++a)
    for (uint32 i = 0; i < m_mainCount; ++i) {
      if (!(m_aux[a].mask & m_main[i].mask)) continue;
      uint8* end = &m_main[i].link;
      uint32 steps = 0;
      while (*end != 255 && *end < m_auxCount && *end != a && steps++ < kMaxAuxDetected) end = &m_aux[*end].link;
      if (*end == 255) *end = uint8(a);
    }
}

// Looks a key up in the selected map's index. A key that is not there gives true with an empty
// range; false means that the lookup itself failed.
bool CSKeywordTokens::SearchRange(const TKeywordToken& t, const tq7PWString& key, TKeywordRange& out, bool storeExact) {
  C3DFile* reader = m_pEngine->reader;
  int32 first = 0, last = -1;
  uint32 bytes = 0;
  bool found = false;
  const bool exact = (t.match & TKeywordToken::kMatchExact) != 0;
  if (!reader->SearchLocIndexTable(key, first, last, exact, false, &bytes, &found)) return false;
  out = TKeywordRange();
  if (first > last || first < 0) {
    out.first = 2;  // record 1 after record 0: an empty range
    out.last = 0;
    return true;
  }
  bool exactKey = exact && found;
  if (!exact && storeExact) {
    // the key itself, when present, sorts first among the keys it begins
    uint8 word[4];
    IReader* r = reader->GetReader();
    char utf8[64];
    const int32 n = TQ7WideToUTF8(key.GetString(), int32(key.GetLength()), utf8, int32(sizeof utf8) - 1);
    // A failed read or conversion is not reported as an error; the exact bit just stays clear. The
    // four bytes are the record's offset, lowest byte first.
    if (n > 0 && r->ReadMapData(word, uint32(first) * 4, 4, kMDT_Location9, 0xFFFFFFFFu, false) == IReader::kRME_Success) {
      utf8[n] = 0;
      const uint32 offset = uint32(word[0]) | uint32(word[1]) << 8 | uint32(word[2]) << 16 | uint32(word[3]) << 24;
      exactKey = reader->CompareLocRecord(tq7PAString(utf8), offset, true) == 0;
    }
  }
  // The lowest bit tells whether the first record is the key itself, so the record number is first
  // >> 1: record 5 is stored as 11 when exact and 10 when not. The last record is stored
  // unshifted.
  out.first = uint32(first) << 1 | (storeExact && exactKey ? 1u : 0u);
  out.last = uint32(last);
  out.bytes = bytes;
  return true;
}

// Has to run for each map after Init and before Process, which compares the hit counts left here
// across maps. The map is selected first because the lookups read from the current one.
bool CSKeywordTokens::FillRanges(int32 map) {
  CSSearchEngine& e = *m_pEngine;
  if (!e.maps->SelectMap(map)) {
    e.error = CSSearchEngine::eErrData;
    return false;
  }
  TSearchMapRecord& record = e.maps->Target(uint32(map));
  record.hits = 0;
  record.wordHits = 0;
  for (uint32 i = 0; i < m_mainCount; ++i) {
    TKeywordToken& t = m_main[i];
    if (t.flags == 0) continue;
    tq7PWString key(t.text.GetString());
    if (!(t.flags & TKeywordToken::kIndexCode)) {
      Fold(key);
      if (key.GetLength() > kMaxKey) key.Truncate(kMaxKey);
    }
    if (key.IsEmpty()) continue;
    TKeywordRange& range = m_mainRanges[uint32(t.row) * m_maps + uint32(map)];
    if (!SearchRange(t, key, range, true)) {
      TQ7_LOG(TQ7_LOG_INFO, "Keyword range search fauiled in map %u", uint32(map));
      e.error = CSSearchEngine::eErrData;
      return false;
    }
    if (range.bytes) {
      ++record.hits;
      if (!(t.flags & (TKeywordToken::kNumeric | TKeywordToken::kRangeMember))) ++record.wordHits;
    }
  }
  if (e.kind != CSSearchEngine::eKindFreeText || m_auxCount == 0) return true;
  for (uint32 i = 0; i < m_auxCount; ++i) {
    TKeywordToken& t = m_aux[i];
    TKeywordRange& range = m_auxRanges[uint32(t.row) * m_maps + uint32(map)];
    if (!SearchRange(t, t.text, range, false)) {
      TQ7_LOG(TQ7_LOG_INFO, "Auxiliary keyword range search fauiled in map %u", uint32(map));
      e.error = CSSearchEngine::eErrData;
      return false;
    }
  }
  // The hits are counted anew because a word may be found only through its auxiliary tokens. A
  // word with 0 bytes of its own and a linked category of 40 bytes now counts as a hit; the record
  // limits of its range stay as they were.
  record.hits = 0;
  for (uint32 i = 0; i < m_mainCount; ++i) {
    TKeywordToken& t = m_main[i];
    TKeywordRange& range = m_mainRanges[uint32(t.row) * m_maps + uint32(map)];
    uint32 steps = 0;
    for (uint8 a = t.link; a != 255 && a < m_auxCount && steps < kMaxAuxDetected; a = m_aux[a].link, ++steps)
      range.bytes += AuxRange(m_aux[a], map).bytes;
    if (range.bytes) ++record.hits;
  }
  return true;
}

bool CSKeywordTokens::Process() {
  CSSearchEngine& e = *m_pEngine;
  const bool freeText = e.kind == CSSearchEngine::eKindFreeText;
  uint32 start = 0;
  // An address must match every token and a search in a given country up to three. Otherwise the
  // best map alone sets the bar.
  if (!freeText) start = m_mainCount;
  else if (e.countryGiven) start = m_mainCount < 3 ? m_mainCount : 3;
  uint32 maxWordHits = 1, maxHits = 0;
  for (uint32 m = 0; m < e.maps->Count(); ++m) {
    const TSearchMapRecord& r = e.maps->Target(m);
    if (r.wordHits > maxWordHits) maxWordHits = r.wordHits;
    if (r.hits > maxHits) maxHits = r.hits;
  }
  if (maxHits > start) start = maxHits;
  // Maps below the bar are given zero hits. In free text without a country, maps with 3, 2 and 3
  // hits set it to 3, and the second map is zeroed.
  for (uint32 m = 0; m < e.maps->Count(); ++m)
    if (e.maps->Target(m).hits < start) e.maps->Target(m).hits = 0;
  const uint32 k = uint32(numericCount) + wordCount;
  const uint8 m = uint8(k < start ? k : start);
  minimalHits[eGroupsPlaces] = m;
  minimalHits[eGroup4] = m;
  minimalHits[eGroupsPois] = m;
  // Streets are measured by words, leaving numbers out. For "12 High Street" k is 3 and wordCount
  // is 2; if the best map has one of the words, free text asks for 1 and an address still asks for
  // 2.
  minimalHits[eGroupsStreets] = freeText ? uint8(wordCount < maxWordHits ? wordCount : maxWordHits) : wordCount;
  for (uint8& h : maximalHits)
    if (h < k) h = uint8(k);
  if (freeText && numericCount == 0) streetMask = 0;
  TQ7_LOG(TQ7_LOG_INFO, "Minimal hits requested: POI=%u; Address=%u; City/zip=%u", uint32(minimalHits[eGroupsPois]),
          uint32(minimalHits[eGroupsStreets]), uint32(minimalHits[eGroupsPlaces]));
  return true;
}

// Refreshes the hits and the order for the current map, so it has to be called again after each
// change of map.
bool CSKeywordTokens::PrepareForMap(bool& search) {
  CSSearchEngine& e = *m_pEngine;
  const int32 map = e.maps->Current();
  for (uint32 i = 0; i < m_mainCount; ++i) m_main[i].hits = MainRange(m_main[i], map).bytes;
  // with hits first, then by rank, then by fewest payload bytes
  for (uint32 i = 1; i < m_mainCount; ++i) {
    // Only the indexes are sorted. The tokens stay in place, since their rows and masks depend on
    // their position in the list.
    const uint8 v = m_order[i];
    uint32 j = i;
    auto before = [&](const TKeywordToken& a, const TKeywordToken& b) {
      if ((a.hits != 0) != (b.hits != 0)) return a.hits != 0;
      if (a.rank != b.rank) return a.rank < b.rank;
      return a.hits < b.hits;
    };
    while (j > 0 && before(m_main[v], m_main[m_order[j - 1]])) {
      m_order[j] = m_order[j - 1];
      --j;
    }
    m_order[j] = v;
  }
  tokensWithHits = 0;
  for (uint32 i = 0; i < m_mainCount; ++i)
    if (m_main[i].hits) ++tokensWithHits;
  search = false;
  if (tokensWithHits) {
    overallMinimal = 255;
    overallMaximal = 0;
    for (uint32 g = 0; g < 4; ++g) {
      if (minimalHits[g] < overallMinimal) overallMinimal = minimalHits[g];
      if (maximalHits[g] > overallMaximal) overallMaximal = maximalHits[g];
    }
    // The least demanding group decides: with minimal hits of 2, 2, 2 and 1, a single token with
    // hits is enough to search this map.
    search = overallMinimal != 0 && tokensWithHits >= overallMinimal;
  }
  if (map < 0) return true;
  tq7PWString& list = e.maps->Target(uint32(map)).keywords;
  // Builds a tab followed by the folded words, each ended by a zero. Carriage returns hold the
  // places of the zeros while the text is appended, since a zero would end the string early.
  list.Assign(u"\t");
  const bool crossings = (e.scope & 0x8000) != 0;
  const uint32 n = crossings ? m_auxCount : m_mainCount;
  for (uint32 i = 0; i < n; ++i) {
    const TKeywordToken& t = crossings ? m_aux[i] : Main(i);
    if (t.text.IsInteger()) continue;
    if (!crossings && (t.hits == 0 || (t.flags & TKeywordToken::kIndexCode))) continue;
    tq7PWString folded(t.text.GetString());
    Fold(folded);
    list.Append(folded.GetString());
    list.AppendChar(u'\r');
  }
  // A length of 1 means that only the tab was written, so the list is left empty.
  if (list.GetLength() == 1) list.Empty();
  if (wchar* p = list.GetBuffer())
    for (; *p; ++p)
      if (*p == u'\r') *p = 0;
  return true;
}
