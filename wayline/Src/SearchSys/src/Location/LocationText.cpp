/*
 * Brings the query text into the form the searches expect: NormalizeQueryText trims it, rewrites
 * its postcodes uniformly and takes out the country marker. The steps share the single expression
 * m_pRegExp, load their own patterns into it and leave it with the postcode pattern and no bound
 * arguments. The functions that drop the online search decoder are here as well.
 */
#include "SearchSys/inc/Location/LocationEngine.h"

#include "Platform/Internet/StructureDecoder.h"

#include <cstring>

#include "Engine/QTMap/IReader.h"
#include "Platform/stl/deque.h"
#include "SearchSys/inc/Common/DBReading_3D.h"

namespace {

// Matches capital letters with or without the space, as in "M1 1AA" and "M11AA". The conditions at
// both ends refuse a match inside a longer word or number and consume nothing themselves.
const char kPostcodePattern[] =
    "(?<=[^\\p{L}\\p{N}_]|^)([A-Z]{1,2}[0-9R][0-9A-Z]? {0,1}[0-9][ABD-HJLNP-UW-Z]{2})"
    "(?=[^\\p{L}\\p{N}_]|$)";
// The digit or space required after the group makes it stop in time: in "M11AA" the group first
// takes "M11", finds a letter next and falls back to "M1".
const char kOutwardPattern[] = "\\A([A-Z]{1,2}[0-9R][0-9A-Z]?)[0-9 ]";
const wchar kMarkerPattern[] = u"<ISO>([A-Z]{3})<\\\\ISO>";
const wchar kMarkerFormat[] = u"<ISO>%s<\\ISO>";
// White space and the direction marks trimmed at both ends.
const wchar kTrimSet[] = u" \t\r\n\x200E\x200F";

struct TFoundPostcode {
  tq7PAString text;
  uint32 offset;  // in the UTF-8 text
};

}  // namespace


// The pointers are cleared under the lock, so a second call finds nothing left to delete.
void CLocationEngine::ResetOnlineSearchDecoder() {
  tq7PAutoLock hold(m_resultsLock);
  delete m_pOnlineDecoder;
  m_pOnlineDecoder = nullptr;
  delete m_pOnlineTarget;
  m_pOnlineTarget = nullptr;
}

void CLocationEngine::AbortOnlineSearch(uint32 status) {
  m_nStatusCode = status;
  ResetOnlineSearchDecoder();
}

const char* CLocationEngine::PostcodePattern() { return kPostcodePattern; }

void CLocationEngine::SetPostcodePattern() {
  m_pRegExp->SetPattern(kPostcodePattern);
  m_pRegExp->Compile();
}

IReader* CLocationEngine::MapReader() const { return m_pMapReader ? m_pMapReader->GetReader() : nullptr; }

// Trimming must come first: NormalizePostcodes compares the whole text with the postcode found,
// and a space at the end would spoil that.
void CLocationEngine::NormalizeQueryText(tq7PWString& text) {
  text.TrimRight(kTrimSet);
  text.TrimLeft(kTrimSet);
  NormalizePostcodes(text);
  ExtractCountryMarker(text);
}

void CLocationEngine::NormalizePostcodes(tq7PWString& text) {
  if (!m_pRegExp) return;
  tq7PRegExp& re = *m_pRegExp;
  SetPostcodePattern();
  tq7PAString utf8(text);
  tq7PAString capture;
  re.SetText(utf8);
  re.ClearArgs();
  re.AddStringArg(&capture);

  // Each postcode with the place where it was found, so that the rewrite
  // goes to that place and not to an earlier look-alike the pattern refused.
  tq7std::deque<TFoundPostcode> found;
  const char* base = re.GetViewText();
  while (re.FindAndConsume()) {
    // The view now starts right behind the match, so its advance is the end of the postcode in
    // bytes, and the length taken off gives the start.
    const uint32 end = uint32(re.GetViewText() - base);
    found.push_back(TFoundPostcode{capture, end - capture.GetLength()});
  }
  if (found.size() > 0) {
    IReader* map = MapReader();
    // The cut needs the option flag and a map of kind 1, and then either the matching request type
    // or a query that is nothing but one postcode.
    const bool sectorCut = (m_request.options & kSectorCutFlag) && map && map->GetMapKind() == 1 &&
                           ((m_request.type & 15) == kKindSectorCut ||
                            (found.size() == 1 && std::strcmp(utf8.GetString(), found[0].text.GetString()) == 0));
    // The capture stays bound, so PartialMatch below writes the part before the space into it.
    re.SetPattern(kOutwardPattern);
    re.Compile();
    tq7PAString rewritten;
    uint32 copied = 0;
    for (uint32 i = 0; i < found.size(); ++i) {
      tq7PAString postcode = found[i].text;
      const uint32 asFound = postcode.GetLength();
      re.SetText(postcode);
      if (re.PartialMatch()) {
        const uint32 n = capture.GetLength();
        // "M11AA" with the part "M1" becomes "M1 1AA"; a sector cut then keeps n + 2 characters,
        // "M1 1".
        if (postcode.Find(' ') < 0) postcode.Insert(n, " ");
        if (sectorCut && n < postcode.GetLength() - 2) postcode.SetLength(n + 2);
      }
      // Copies the text between two postcodes unchanged. In "in M11AA now" the offset is 3 and
      // copied moves to 8, counted by the length as found and not as rewritten.
      rewritten.AppendN(utf8.GetString() + copied, found[i].offset - copied);
      rewritten.Append(postcode.GetString());
      copied = found[i].offset + asFound;
    }
    rewritten.Append(utf8.GetString() + copied);
    text = tq7PWString(rewritten);
    SetPostcodePattern();
  }
  // The capture is a local variable, so the expression must not keep a pointer to it.
  re.ClearArgs();
}

void CLocationEngine::ExtractCountryMarker(tq7PWString& text) {
  // Reset before anything else, so that a query without a marker does not inherit the country of
  // the previous one. The index also stays -1 when the map has no location list.
  m_countryIndex = -1;
  m_countryCode.SetLength(0);
  if (!m_pRegExp) return;
  tq7PRegExp& re = *m_pRegExp;
  re.SetPattern(tq7PAString(kMarkerPattern));
  re.Compile();
  tq7PAString utf8(text);
  tq7PAString capture;
  re.SetText(utf8);
  re.ClearArgs();
  re.AddStringArg(&capture);
  if (re.FindAndConsume()) {
    m_countryCode = tq7PWString(capture);
    IReader* map = MapReader();
    IMultiFileLocations* locations = map ? map->GetMultiFileLocations() : nullptr;
    if (locations) m_countryIndex = locations->GetCountryNumber(m_countryCode);
    tq7PWString marker;
    marker.Format(kMarkerFormat, m_countryCode.GetString());
    text.Replace(marker.GetString(), u"", 0);
  }
  SetPostcodePattern();
  re.ClearArgs();
}
