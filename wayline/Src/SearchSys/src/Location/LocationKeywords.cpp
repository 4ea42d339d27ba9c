// Keywords of a place search and their match against a place's text.
#include <string>

#include "Platform/StrOps.h"
#include "Platform/TQ7Platform.h"
#include "SearchSys/inc/Location/LocationEngine.h"

namespace {

typedef std::u16string Text;

const Text kSeparators = u";[]()-,\r\n";
const Text kBlank = u" \t\r\n";

Text Folded(const wchar* s) {
  Text t(s);
  if (!t.empty()) TQ7StrNormalizeForSearch(&t[0], false);
  t.resize(std::char_traits<char16_t>::length(t.c_str()));
  const size_t first = t.find_first_not_of(kBlank);
  if (first == Text::npos) return Text();
  return t.substr(first, t.find_last_not_of(kBlank) - first + 1);
}

bool IsDigit(wchar c) { return c >= u'0' && c <= u'9'; }

// Whether key occurs in part at a word start (and, with wholeWords, ends at
// a word end); every occurrence is tried from the left.
bool HitsWord(const Text& part, const Text& key, bool wholeWords) {
  if (key.empty()) return true;
  for (size_t at = part.find(key); at != Text::npos; at = part.find(key, at + 1)) {
    const bool starts = at == 0 || part[at - 1] == u' ';
    const size_t end = at + key.size();
    const bool ends = end == part.size() || part[end] == u' ';
    if (starts && (!wholeWords || ends)) return true;
  }
  return false;
}

// A keyword of a sign and digits only becomes the decimal text of its
// integer reading.
void RewriteNumber(Text& key) {
  if (key.size() < 2 || IsDigit(key[0])) return;
  for (size_t i = 1; i < key.size(); ++i)
    if (!IsDigit(key[i])) return;
  const tq7PWString w(key.c_str());
  tq7PWString out;
  out.Format(u"%d", w.ToInt());
  key = out.GetString();
}

}  // namespace

bool CLocationEngine::ParseKeywords(TLocationKeyword* keywords, uint32& count) {
  count = 0;
  // The separators are found before folding, which turns punctuation into
  // spaces: a hyphen between digits is held as a private-use unit meanwhile,
  // and a separator at the end still leaves its empty keyword.
  const wchar kHeldHyphen = 0xE000;
  Text t(m_request.query.GetString());
  const size_t first = t.find_first_not_of(kBlank);
  t = first == Text::npos ? Text() : t.substr(first, t.find_last_not_of(kBlank) - first + 1);
  for (size_t i = 0; i < t.size(); ++i) {
    if (kSeparators.find(t[i]) == Text::npos) continue;
    const bool joinsDigits = t[i] == u'-' && i > 0 && i + 1 < t.size() && IsDigit(t[i - 1]) && IsDigit(t[i + 1]);
    t[i] = joinsDigits ? kHeldHyphen : u' ';
  }
  if (!t.empty()) TQ7StrNormalizeForSearch(&t[0], false);
  t.resize(std::char_traits<char16_t>::length(t.c_str()));
  for (wchar& c : t)
    if (c == kHeldHyphen) c = u'-';
  m_request.query.Assign(t.c_str());
  size_t at = 0;
  while (count < TLocationKeyword::kMaxKeywords) {
    while (at < t.size() && t[at] == u' ') ++at;
    if (at >= t.size()) break;
    Text key;
    while (at < t.size() && t[at] != u' ' && key.size() < TLocationKeyword::kMaxLength) {
      const wchar c = t[at++];
      key.push_back(c);
      if (TQ7IsCJKChar(c) && !TQ7IsHangulSyllable(c)) break;
    }
    RewriteNumber(key);
    keywords[count++].text.Assign(key.c_str());
    size_t rest = at;
    while (rest < t.size() && t[rest] == u' ') ++rest;
    if (rest > at && rest >= t.size() && count < TLocationKeyword::kMaxKeywords) {
      // trailing space: one empty keyword, which matches every text
      keywords[count++].text.Empty();
      break;
    }
  }
  return true;
}

bool CLocationEngine::MatchKeywords(const tq7PWString& text, const TLocationKeyword* keywords, uint32 count,
                                    const TPoiStruct* poi) {
  if (!count) return true;
  const Text all(text.GetString());
  const size_t firstBracket = all.find(u'[');
  Text a = firstBracket == Text::npos ? all : all.substr(0, firstBracket);
  const size_t lastBracket = all.rfind(u'[');
  Text b = lastBracket == Text::npos ? all : all.substr(lastBracket + 1);
  Text c;
  auto cutLast = [&b](Text& into) {
    const size_t cr = b.rfind(u'\r');
    if (cr == Text::npos || cr == 0) return false;
    into = b.substr(cr + 1);
    b.resize(cr);
    return true;
  };
  if (cutLast(c) && poi && poi->nCategory2 != 0) {
    Text more;
    if (cutLast(more)) c += u" " + more;
  }
  a = Folded(a.c_str());
  b = Folded(b.c_str());
  c = Folded(c.c_str());
  const bool wholeWords = (m_request.options & kWholeWordsFlag) != 0;
  uint32 hits = 0;
  bool inNameOrKind = false;
  for (uint32 k = 0; k < count; ++k) {
    const Text key(keywords[k].text.GetString());
    if (HitsWord(a, key, wholeWords) || HitsWord(c, key, wholeWords)) {
      ++hits;
      inNameOrKind = true;
    } else if (HitsWord(b, key, wholeWords)) {
      ++hits;
    }
  }
  if ((count == 1 || tq7Platform::GetProductCode() == 48) && !inNameOrKind) return false;
  return hits == count;
}

bool CLocationEngine::MatchKeywordsAlongRoute(const tq7PWString& text, const TLocationKeyword* keywords,
                                              uint32 count) {
  const Text t = Folded(text.GetString());
  for (uint32 k = 0; k < count; ++k)
    if (!HitsWord(t, Text(keywords[k].text.GetString()), false)) return false;
  return true;
}
