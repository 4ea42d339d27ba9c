/*
 * Gives the screens formatted texts, parsed user input, map pictures, the current position and
 * landmark category lookups, mostly through one object that is built on first use. Texts arrive as
 * IString, are copied into u16string by Units, worked on there and written back by Put. While the
 * object lives, its own text source is installed as the source of the UI's texts. The position and
 * picture functions go through the instruction renderer and the augmented-reality controller;
 * these may not exist yet, so they are tested before use. The category helper keeps no state of
 * its own and picks its mapping again on each call.
 */
#include "Engine/TQ7CommonUi/TQ7CommonUiUtil.h"

#include "Engine/TQ7CommonUi/TQ7MapScreenshotsHelper.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include <ExtrasManagerApi.h>
#include <LandmarkApi.h>

#include "Engine/ApiImpl/ServicesManagerImpl.h"
#include "Engine/ApiImpl/Values/Coordinates.h"
#include "Engine/ApiImpl/Values/ISOCode.h"
#include "Engine/Managers/SceneMgr.h"
#include "Engine/Navigation/NavigationSys.h"
#include "Engine/TQ7CommonUi/ITQ7CommonUiNavigation.h"
#include "Engine/JSR293/Landmarks/CategoryMappings.h"
#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/JSR293/MapService.h"
#include "Engine/TQ7CommonUi/AugRealController.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiEngineInitializer.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiNotifications.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiShared.h"
#include "Engine/TQ7CommonUi/TQ7MapController.h"
#include "Platform/Logger.h"
#include "Platform/Startup/StaticData.h"
#include "Platform/TQ7Platform.h"

namespace {

// Returns a reference to the pointer, not the pointer, so that Get can fill the slot and Release
// can empty it. The static inside the function is ready on the first call, whatever the start-up
// order.
CTQ7CommonUiUtil*& Slot() {
  static CTQ7CommonUiUtil* instance = nullptr;
  return instance;
}

}  // namespace

namespace tq7Api {

ITQ7CommonUiUtil* ITQ7CommonUiUtil::Instance() { return CTQ7CommonUiUtil::Get(); }

// Deleting a null slot does nothing, so a second Release is harmless. Clearing the slot lets the
// next Get build a new object; pointers obtained before the release must not be used afterwards.
void ITQ7CommonUiUtil::Release() {
  delete Slot();
  Slot() = nullptr;
}

}  // namespace tq7Api

// The source in use is saved in the initialiser list, before the body replaces it; the other way
// round the object would save its own source as the previous one.
CTQ7CommonUiUtil::CTQ7CommonUiUtil() : m_previousTextSource(GetUITextSource()) { SetUITextSource(&m_textSource); }

// The toolbars go first, while the members are still alive. The previous text source is put back
// only if ours is still installed, so one that was set later by someone else stays in place.
CTQ7CommonUiUtil::~CTQ7CommonUiUtil() {
  if (m_releaseToolbars) m_releaseToolbars();
  delete m_positionState;
  if (GetUITextSource() == &m_textSource) SetUITextSource(m_previousTextSource);
}

CTQ7CommonUiUtil* CTQ7CommonUiUtil::Get() {
  if (!Slot()) Slot() = new CTQ7CommonUiUtil();
  return Slot();
}

// Codes -2 to -21 have consecutive texts, computed as 465 - code: -2 gives 467 and -21 gives 486.
// Codes -22 to -32 share 490. Whatever has no case of its own, 0 and positive codes included, gets
// the general 503.
int CTQ7CommonUiUtil::GetErrorStringId(int code) {
  switch (code) {
    case -37: return 506;
    case -36: return 502;
    case -35: return 500;
    case -34: return 499;
    case -33: return 498;
    case -1: return 4;
    default: break;
  }
  if (code >= -32 && code <= -22) return 490;
  if (code >= -21 && code <= -2) return 465 - code;
  return 503;
}

// Makes a new initializer on each call and keeps no pointer to it here. A null out is ignored.
void CTQ7CommonUiUtil::CreateEngineInitializer(tq7Api::ITQ7CommonUiEngineInitializer** out) {
  if (out) *out = new CTQ7CommonUiEngineInitializer();
}

// ---------------------------------------------------------------------------
// Texts

namespace {

// Copies by length, not up to a terminator. A null buffer or a length of 0 gives an empty string,
// so callers need no null test.
std::u16string Units(const tq7Api::IString& text) {
  const char16_t* b = text.GetBuffer();
  const int n = text.GetLength();
  return b && n > 0 ? std::u16string(b, size_t(n)) : std::u16string();
}

void Put(tq7Api::IString& out, const std::u16string& text) { out.Assign(text.c_str(), int(text.size())); }

// Widens char by char without decoding, so it is right for plain ASCII only, such as formatted
// numbers.
std::u16string Ascii(const std::string& text) { return std::u16string(text.begin(), text.end()); }

std::u16string Wide(const tq7PWString& text) { return text.GetString() ? std::u16string(text.GetString()) : std::u16string(); }

std::u16string Upper(const std::u16string& text) {
  tq7PWString w(text.c_str());
  w.MakeUpper();
  return Wide(w);
}

// Just these four characters are trimmed; a no-break space, for example, counts as text.
bool IsSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

std::u16string Trim(const std::u16string& text) {
  size_t b = 0, e = text.size();
  while (b < e && IsSpace(text[b])) ++b;
  while (e > b && IsSpace(text[e - 1])) --e;
  return text.substr(b, e - b);
}

}  // namespace

// A text made of blanks alone counts as empty.
bool IsEmptyText(const tq7Api::IString& text) { return Trim(Units(text)).empty(); }

// Blanks at either end are ignored, but upper and lower case differ.
bool TextsEqual(const tq7Api::IString& a, const tq7Api::IString& b) { return Trim(Units(a)) == Trim(Units(b)); }

bool IsVoiceItemType(int type) { return type == 4 || type == 5; }
bool IsRecordedVoiceItem(const tq7Api::IExtrasItem& item) { return item.GetType() == 4; }
bool IsTtsVoiceItem(const tq7Api::IExtrasItem& item) { return item.GetType() == 5; }

// Units step by 1024, and sizes below 1048576 use text 9 even when they are under 1024: 512 gives
// 0.50 and 1536 gives 1.50. The format string ends in a space, which separates the number from the
// unit.
void CTQ7CommonUiUtil::FormatFileSize(int64 bytes, tq7Api::IString& out) {
  double value = double(bytes);
  int32 unit = 8;
  if (bytes < 1048576) {
    value /= 1024;
    unit = 9;
  } else if (bytes < 1073741824) {
    value /= 1048576;
    unit = 10;
  } else if (bytes < 1099511627776LL) {
    value /= 1073741824;
    unit = 11;
  }
  char number[64];
  snprintf(number, sizeof number, "%.2f ", value);
  Put(out, Ascii(number) + Wide(GetLocalizedString(unit)));
}

// Rounds to the nearest minute, half a minute going up: 89 seconds give 1 and 90 give 2. The limit
// of 29 matches that rounding, so 30 seconds already give 1 and a plain 0 is not shown.
void CTQ7CommonUiUtil::FormatDurationValue(int seconds, tq7Api::IString& value, tq7Api::IString& unit, bool spaced) {
  if (seconds > 29)
    Put(value, Ascii(std::to_string(seconds / 60 + (seconds % 60 >= 30 ? 1 : 0))));
  else
    Put(value, spaced ? u"< 1" : u"<1");
  Put(unit, Upper(Wide(GetLocalizedString(707))));
}

// Zero goes with the positive values: 280 for a latitude, 281 for a longitude.
tq7PWString CTQ7CommonUiUtil::GetHemisphereText(bool latitude, double value) {
  return GetLocalizedString(latitude ? (value >= 0 ? 280 : 282) : (value >= 0 ? 281 : 283));
}

// The kind is an index into the table below; outside 0 to 2 the function returns false and leaves
// out untouched. The result reads title, kind, then in brackets the three version numbers, the
// given text and the version tag, joined by dots, with text and tag in capitals.
bool CTQ7CommonUiUtil::FormatEmailSubject(tq7Api::IString& out, const tq7Api::IString& text, int kind) {
  static const char16_t* const kKinds[] = {u" - User feedback (", u" - Error report (", u" - Shared location ("};
  if (kind < 0 || kind > 2) return false;
  const std::u16string title =
      (tq7Platform::GetAppVariant() & 0xFFFF) == 32 ? std::u16string(u"PELLAR Roamwise") : Wide(GetLocalizedString(693));
  tq7Api::TVersion version;
  tq7Api::IServicesManager* manager = tq7Api::IServicesManager::ServicesManager(true);
  if (manager) manager->GetVersion(version);
  // The tag is read as a C string further down, so its last byte is forced to zero to keep that
  // read inside the array.
  version.tag[sizeof version.tag - 1] = 0;
  char numbers[48];
  snprintf(numbers, sizeof numbers, "%d.%d.%d.", version.major, version.minor, version.revision);
  const std::u16string subject =
      title + kKinds[kind] + Ascii(numbers) + Upper(Units(text)) + u"." + Upper(Ascii(version.tag)) + u")";
  Put(out, subject);
  return true;
}

// ---------------------------------------------------------------------------
// Coordinates typed by the user

namespace {

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

bool IsHemisphere(char16_t c, bool latitude) {
  return latitude ? (c == u'N' || c == u'n' || c == u'S' || c == u's')
                  : (c == u'E' || c == u'e' || c == u'W' || c == u'w');
}

bool IsNegativeHemisphere(char16_t c) { return c == u'S' || c == u's' || c == u'W' || c == u'w'; }

// Step one: only the characters and places the parser allows, the numbers
// within their ranges as their digits arrive.
bool ValidCoordinateText(const std::u16string& t, bool latitude) {
  // This limit applies to the first number alone; the later ones, minutes and seconds, may go up
  // to 60.
  const double limit = latitude ? 90.0 : 180.0;
  int sign = 0;         // -1 or 1 once a sign or hemisphere letter is seen
  int numbers = 0;      // numbers started
  bool inNumber = false, dot = false;
  std::string current;  // the number read so far
  for (size_t i = 0; i < t.size(); ++i) {
    const char16_t c = t[i];
    const bool afterDigit = i > 0 && IsDigit(t[i - 1]);
    if (IsDigit(c)) {
      // The first digit after a mark, sign or letter starts a new number. A dot does not end a
      // number, so 12.5 counts as one.
      if (!inNumber) {
        inNumber = true;
        dot = false;
        current.clear();
        ++numbers;
      }
      current.push_back(char(c));
      const double v = strtod(current.c_str(), nullptr);
      // The test runs on the value so far at each digit: for a latitude, 91 is refused at its
      // second digit.
      if (numbers == 1 ? v > limit : v > 60.0) return false;
      continue;
    }
    if (c == u'.' || c == u',') {
      // A dot or comma needs a digit before it and may occur once per number: 0.5 passes, .5 and
      // 1.2.3 do not.
      if (!afterDigit || dot) return false;
      dot = true;
      current.push_back('.');
      continue;
    }
    // Kept for the hemisphere test below, which must know whether the letter directly follows a
    // number after inNumber has been cleared.
    const bool wasInNumber = inNumber;
    inNumber = false;
    if (c == u'D' || c == u'd' || c == u'\'' || c == u'"') {
      if (!afterDigit) return false;
      continue;
    }
    if (c == u'+' || c == u'-') {
      if (i != 0) return false;
      sign = c == u'-' ? -1 : 1;
      continue;
    }
    if (IsHemisphere(c, latitude)) {
      const bool first = i == 0, last = i + 1 == t.size();
      if (!first && !last) return false;
      // A letter at the end must close a number or one of its marks, so 12N and 12D30'N pass.
      if (!first && (numbers == 0 || !(wasInNumber || t[i - 1] == u'D' || t[i - 1] == u'd' || t[i - 1] == u'\'' ||
                                     t[i - 1] == u'"')))
        return false;
      const int meaning = IsNegativeHemisphere(c) ? -1 : 1;
      // A sign and a letter, or two letters, must agree: -12S passes, while -12N and N12S are
      // refused.
      if (sign != 0 && sign != meaning) return false;
      sign = meaning;
      continue;
    }
    return false;
  }
  return true;
}

}  // namespace

// Returns 0 for refused text, 1 for text that is allowed but not complete (no digit yet, or a dot
// at the end) and 2 for a full coordinate. For example, 48D30'15"N splits into 48, 30 and 15 and
// gives 48 + (30 + 0.25) / 60, about 48.5042. Refused text leaves out at 0.
int CTQ7CommonUiUtil::ParseCoordinate(const tq7Api::IString& text, bool latitude, double& out) {
  out = 0;
  std::u16string t = Trim(Units(text));
  if (!ValidCoordinateText(t, latitude)) return 0;
  // Decimal commas become dots, so the loop below has one decimal sign to deal with.
  for (char16_t& c : t)
    if (c == u',') c = u'.';
  if (t.size() > 64) t.resize(64);
  enum { kNone = 0, kDegrees = 1, kMinutes = 2, kSeconds = 4 };
  // Starts with one empty token so that back() is valid from the first character on.
  std::vector<std::string> tokens(1);
  int marks = 0;
  bool negative = false, digits = false;
  for (size_t i = 0; i < t.size(); ++i) {
    const char16_t c = t[i];
    const bool afterDigit = i > 0 && IsDigit(t[i - 1]);
    if (IsDigit(c) || c == u'.') {
      digits = digits || IsDigit(c);
      tokens.back().push_back(char(c));
      continue;
    }
    if (c == u'-' && i + 1 < t.size() && IsDigit(t[i + 1]) && !afterDigit) negative = true;
    if (c == u'S' || c == u's' || c == u'W' || c == u'w') negative = true;
    // A unit mark counts only when it directly follows a digit. The marks are collected for the
    // whole text, not per number; the choice below combines them with the number of tokens.
    if (afterDigit) {
      if (c == u'\u00B0' || c == u'd' || c == u'D') marks |= kDegrees;
      if (c == u'\'' || c == u'\u00B4' || c == u'm' || c == u'M') marks |= kMinutes;
      if (c == u'"' || c == u'\u2036') marks |= kSeconds;
    }
    // A new token is opened only when the current one has text, so a mark followed by a letter
    // leaves no empty token between numbers. One empty token can remain at the end and is removed
    // after the loop.
    if (!tokens.back().empty()) tokens.emplace_back();
  }
  if (tokens.back().empty()) tokens.pop_back();
  if (tokens.size() > 3) tokens.resize(3);
  double n[3] = {0, 0, 0};
  for (size_t i = 0; i < tokens.size(); ++i) n[i] = strtod(tokens[i].c_str(), nullptr);
  double degrees = 0, minutes = 0, seconds = 0;
  // A single number is degrees unless marked otherwise: 30 gives 30, but 30' gives 0.5.
  if (tokens.size() == 1) {
    (marks & kMinutes ? minutes : marks & kSeconds ? seconds : degrees) = n[0];
  } else if (tokens.size() == 2) {
    // With two numbers the marks tell which part is absent. 10D30" has no minutes and gives 10 +
    // 30 / 3600, about 10.0083; 10'30" has no degrees and gives 0.175. Other combinations are read
    // as degrees and minutes.
    if ((marks & kSeconds) && !(marks & kMinutes)) {
      degrees = n[0], seconds = n[1];
    } else if ((marks & kMinutes) && (marks & kSeconds) && !(marks & kDegrees)) {
      minutes = n[0], seconds = n[1];
    } else {
      degrees = n[0], minutes = n[1];
    }
  } else if (tokens.size() == 3) {
    degrees = n[0], minutes = n[1], seconds = n[2];
  }
  // The sign is applied to the whole sum, so minutes and seconds lead away from zero: 12D30'S
  // gives -12.5, not -11.5. A minus together with S or W is still one negation.
  out = (negative ? -1.0 : 1.0) * (degrees + (minutes + seconds / 60.0) / 60.0);
  const bool dotAtEnd = !t.empty() && (t.front() == u'.' || t.back() == u'.');
  // A text ending in a dot, such as 12., yields its value in out but returns 1.
  return digits && !dotAtEnd ? 2 : 1;
}

int CTQ7CommonUiUtil::ParseLatitude(const tq7Api::IString& text, double& out) {
  const int r = ParseCoordinate(text, true, out);
  // The numbers can each be in range while their sum is not: 90D30' passes the character check and
  // gives 90.5, which is refused here. In that case out still holds 90.5, so the result must be
  // tested before out is used.
  return r == 2 && (out < -90.0 || out > 90.0) ? 0 : r;
}

int CTQ7CommonUiUtil::ParseLongitude(const tq7Api::IString& text, double& out) {
  const int r = ParseCoordinate(text, false, out);
  // The same check on the sum with 180: 180D30' gives 180.5 and returns 0.
  return r == 2 && (out < -180.0 || out > 180.0) ? 0 : r;
}

// ---------------------------------------------------------------------------
// Mail addresses

namespace {

bool IsSpecial(char16_t c) {
  return c == u'(' || c == u')' || c == u'<' || c == u'>' || c == u'@' || c == u',' || c == u';' || c == u':' ||
         c == u'\\' || c == u'"' || c == u'[' || c == u']';
}

// Visible ASCII without the space, so blanks and letters outside ASCII are refused wherever this
// is tested.
bool Printable(char16_t c) { return c >= 33 && c <= 126; }

}  // namespace

bool CTQ7CommonUiUtil::IsValidEmailAddress(const tq7Api::IString& address) {
  const std::u16string t = Units(address);
  size_t i = 0;
  // The local part, up to the first at sign outside quotes.
  bool at = false;
  while (i < t.size()) {
    const char16_t c = t[i];
    if (c == u'@') {
      at = true;
      break;
    }
    // A quoted piece may start only at the beginning or after a dot. A quote elsewhere falls
    // through to the special characters below and is refused.
    if (c == u'"' && (i == 0 || t[i - 1] == u'.')) {
      ++i;
      bool closed = false;
      while (i < t.size()) {
        const char16_t q = t[i];
        // A backslash takes the next character with it, so an escaped quote does not close the
        // piece. A space is accepted only in this form, since Printable excludes it.
        if (q == u'\\') {
          if (i + 1 >= t.size()) return false;
          if (!Printable(t[i + 1]) && t[i + 1] != u' ') return false;
          i += 2;
          continue;
        }
        if (q == u'"') {
          closed = true;
          break;
        }
        if (!Printable(q)) return false;
        ++i;
      }
      if (!closed) return false;
      ++i;  // the closing quote
      if (i >= t.size() || (t[i] != u'.' && t[i] != u'@')) return false;
      continue;
    }
    if (!Printable(c) || IsSpecial(c)) return false;
    ++i;
  }
  // Refuses a text without an at sign, an empty local part and a dot directly before the at sign.
  if (!at || i == 0 || t[i - 1] == u'.') return false;
  // The domain.
  const std::u16string domain = t.substr(i + 1);
  if (domain.empty()) return false;
  bool stop = false;
  for (size_t k = 0; k < domain.size(); ++k) {
    const char16_t c = domain[k];
    // A second at sign is refused here, being one of the special characters.
    if (!Printable(c) || IsSpecial(c)) return false;
    if (c == u'.') {
      if (k == 0 || domain[k - 1] == u'.') return false;
      stop = true;
    }
  }
  return stop;
}

// ---------------------------------------------------------------------------
// Addresses and codes

void CTQ7CommonUiUtil::FormatLandmarkAddress(tq7Api::IString& out, const tq7Api::ILandmark& landmark) {
  const tq7Api::IAddressInfo& a = landmark.GetAddressInfo();
  std::u16string text;
  // Each part that is not empty brings its separator with it; the last separator is cut off at the
  // end.
  auto add = [&text](const std::u16string& part) {
    if (!part.empty()) text += part + u", ";
  };
  const std::u16string street = Units(a.GetField(5));
  add(street);
  // Field 6 is used only together with field 5; without a street it is left out.
  if (!street.empty()) add(Units(a.GetField(6)));
  // The list gives the order in the text, which is not the numeric order of the fields.
  for (uint32 field : {14u, 7u, 8u, 9u, 10u, 13u}) add(Units(a.GetField(field)));
  // The landmark's name stands in only when none of the address fields gave any text.
  if (text.empty()) add(Units(landmark.GetName()));
  if (text.size() >= 2 && text.compare(text.size() - 2, 2, u", ") == 0)
    text.resize(text.size() - 2);
  else if (!text.empty() && text.back() == u',')
    text.pop_back();
  Put(out, text);
}

// Unlike the landmark address, this takes the fields in index order and trims them, so a field of
// blanks leaves no doubled comma. The result is true even when the text comes out empty.
bool CTQ7CommonUiUtil::FormatAddressInfo(const tq7Api::IAddressInfo& address, tq7Api::IString& out) {
  std::u16string text;
  for (uint32 field = 0; field < tq7Api::IAddressInfo::kFieldCount; ++field) {
    const std::u16string part = Trim(Units(address.GetField(field)));
    if (part.empty()) continue;
    if (!text.empty()) text += u", ";
    text += part;
  }
  Put(out, text);
  return true;
}

// With the flag set, text 691 replaces the duration and seconds is not used.
void CTQ7CommonUiUtil::FormatDistanceAndTime(uint32 metres, uint32 seconds, bool flag, tq7Api::IString& out) {
  tq7PWString distance, distanceUnit;
  FormatDistance(distance, distanceUnit, metres, false, false);
  std::u16string text;
  if (flag) {
    text = Wide(GetLocalizedString(691)) + u", " + Wide(distance) + u" " + Wide(distanceUnit);
  } else {
    tq7PWString time, timeUnit;
    FormatDuration(time, timeUnit, seconds, false, false, false);
    text = Wide(time) + u" " + Wide(timeUnit) + u", " + Wide(distance) + u" " + Wide(distanceUnit);
  }
  Put(out, text);
}

// The parts come distance first, then time, the reverse of the joined text above. With the flag
// set only first and second are written; third and fourth keep what the caller had in them.
void CTQ7CommonUiUtil::FormatDistanceAndTimeParts(uint32 metres, uint32 seconds, bool flag, tq7Api::IString& first,
                                                  tq7Api::IString& second, tq7Api::IString& third,
                                                  tq7Api::IString& fourth) {
  tq7PWString distance, distanceUnit;
  FormatDistance(distance, distanceUnit, metres, false, true);
  if (flag) {
    Put(first, Wide(GetLocalizedString(691)) + u", " + Wide(distance));
    Put(second, Wide(distanceUnit));
    return;
  }
  tq7PWString time, timeUnit;
  FormatDuration(time, timeUnit, seconds, false, false, true);
  Put(first, Wide(distance));
  Put(second, Wide(distanceUnit));
  Put(third, Wide(time));
  Put(fourth, Wide(timeUnit));
}

// Tries the position service while guidance or a simulation runs, then the map point on the
// screen. The one error returned is -21, when there is no main map service.
int32 CTQ7CommonUiUtil::GetCurrentCoordinates(tq7Api::ICoordinates& out) {
  CTQ7CommonUiAugRealController* ar =
      CTQ7CommonUiAugRealController::HasInstance() ? CTQ7CommonUiAugRealController::GetInstance() : nullptr;
  tq7Api::IMapService* main = ar ? ar->GetMapService() : nullptr;
  if (!main) return -21;
  CNavInstructionsRenderer* screen = CNavInstructionsRenderer::HasInstance() ? CNavInstructionsRenderer::GetInstance() : nullptr;
  // While guidance or a simulation runs: the position of the common UI's
  // position service (which follows the simulation), when it is valid.
  tq7Api::ITQ7CommonUiNavigation* navigation = screen ? screen->GetNavigation() : nullptr;
  CTQ7CommonUiPositionService* positions = screen ? screen->GetPositionService() : nullptr;
  if (navigation && positions && (navigation->IsNavigating(false) || navigation->IsSimulating(false))) {
    TNavCoordinates p;
    // The position is tested in a local value first, so an invalid one leaves out untouched and
    // the map point below gets its turn.
    tq7ApiImpl::TCoordinates position;
    if (positions->GetCurrentPosition(0, p)) {
      position.Set(p.latitude, p.longitude, 0);
      if (position.IsValid()) {
        out.Set(p.latitude, p.longitude, 0);
        return 0;
      }
    }
  }
  // Otherwise the map point under the position point of the screen.
  TScreenPoint point;
  int32 percent = 0;
  // ScreenToWorld is called on the concrete class; if the cast fails this step is skipped.
  CMapService* map = dynamic_cast<CMapService*>(main);
  if (screen && map && screen->GetPositionPoint(main, point, percent)) map->ScreenToWorld(out, vec2i(point.x, point.y));
  return 0;
}

namespace {

std::string Narrow(const tq7Api::IString& s) {
  // A null buffer becomes an empty string. The std::string is a copy, so it outlives the temporary
  // conversion objects.
  return std::string(tq7PAString(tq7PWString(s.GetBuffer() ? s.GetBuffer() : u"")).GetString());
}

}  // namespace

// Hands the picture to the renderer's screenshot helper as a request, with the listener passed
// along. A zero width or height is tested first and gives -15 even when there is no helper; a
// missing helper gives -21.
int CTQ7CommonUiUtil::SaveMapAsImage(const tq7Api::ICoordinates& centre, const tq7Api::IString& path, int width,
                                     int height, bool showPosition, tq7Api::ITQ7SaveThumbnailListener* listener) {
  int32 r = 0;
  CNavInstructionsRenderer* screen =
      CNavInstructionsRenderer::HasInstance() ? CNavInstructionsRenderer::GetInstance() : nullptr;
  auto* helper = screen ? dynamic_cast<CTQ7MapScreenshotsHelper*>(screen->GetScreenshotHelper()) : nullptr;
  if (width == 0 || height == 0)
    r = -15;
  else if (!helper)
    r = -21;
  else
    r = helper->AddRequest(centre.GetLatitude(), centre.GetLongitude(), Narrow(path).c_str(), width, height,
                           showPosition, listener);
  TQ7_LOG(TQ7_LOG_ERROR, "Save map as image res=%d", int(r));
  return r;
}

// This overload works on the given map service through a static function, so it needs neither the
// renderer nor its helper.
int CTQ7CommonUiUtil::SaveMapAsImage(tq7Api::IMapService* ms, const tq7Api::ICoordinates& centre,
                                     const tq7Api::IString& path, int width, int height, bool showPosition,
                                     int* tilesStatus) {
  // The status passes through a local int32 because the caller's variable is an int. When the
  // caller wants no status, the helper is given null too.
  int32 status = 0;
  const int32 r = CTQ7MapScreenshotsHelper::SaveMapAsImage(ms, centre, Narrow(path).c_str(), width, height,
                                                           showPosition, tilesStatus ? &status : nullptr);
  if (tilesStatus) *tilesStatus = status;
  return r;
}

// Without a renderer none of the three outputs is written, so the caller must set them beforehand.
// When available is set to false, coordinates keeps its old value. Otherwise it points to
// m_positionState, which this object owns and overwrites on later calls; copy the values to keep
// them.
void CTQ7CommonUiUtil::GetPositionState(const tq7Api::ICoordinates*& coordinates, bool& available, bool& fromFix) {
  if (!CNavInstructionsRenderer::HasInstance()) return;
  CNavInstructionsRenderer* screen = CNavInstructionsRenderer::GetInstance();
  CTQ7CommonUiAugRealController* ar =
      CTQ7CommonUiAugRealController::HasInstance() ? CTQ7CommonUiAugRealController::GetInstance() : nullptr;
  // (The screen names its current map service only while it draws a frame;
  // between frames the map it shows is its main one.)
  tq7Api::IMapService* current = screen->GetCurrentMapService();
  if (!current && screen->MapServices()) current = screen->MapServices()->GetMainMapService();
  // Only the map of the augmented-reality controller has a position here; with another map
  // current, the result is not available.
  if (!current || !ar || current != ar->GetMapService()) {
    available = false;
    return;
  }
  // The camera's augmented view seen in perspective shows no map position;
  // while the map flies to the position with a zoom there is no position to
  // go by yet.
  tq7Api::IMapServicePreferences* view = current->GetPreferences();
  tq7CommonUi::TQ7MapController* views = tq7CommonUi::TQ7MapController::Get();
  if ((current->IsAugmentedRealityMode() && view && view->GetMapViewPerspective() == 1) ||
      (views && views->IsFollowAnimationRunning())) {
    available = false;
    return;
  }
  available = true;
  fromFix = true;
  // Created once and then reused, so a pointer handed out earlier stays valid until the object is
  // destroyed.
  if (!m_positionState) m_positionState = new tq7ApiImpl::TCoordinates();
  // The position the screens go by: that of the common UI's position
  // service, which follows a running simulation too.
  TNavCoordinates p;
  CTQ7CommonUiPositionService* positions = screen->GetPositionService();
  const bool known = positions && positions->GetCurrentPosition(0, p);
  m_positionState->Set(p.latitude, p.longitude, 0);
  const bool valid = known && m_positionState->IsValid();
  CSceneMgr* scene = CStaticData::Exists() ? CStaticData::GetSceneMgr() : nullptr;
  tq7Api::ITQ7CommonUiNavigation* navigation = screen->GetNavigation();
  const bool simulating = navigation && navigation->IsSimulating(false);
  // A running simulation counts like a GPS fix, so fromFix stays true for it.
  if (known && (simulating || (scene && scene->GetNavigationSys().HasGpsFix(false)))) {
    coordinates = m_positionState;
  } else if (valid) {
    // A valid position without fix or simulation is still handed out, but fromFix tells the caller
    // the difference.
    fromFix = false;
    coordinates = m_positionState;
  } else {
    available = false;
    fromFix = false;
  }
}

tq7Api::IISOCode* CTQ7CommonUiUtil::LanguageCode2To3(const tq7Api::IISOCode& code) {
  return tq7ApiImpl::CreateIsoLanguage3(code.GetString());
}

tq7Api::IISOCode* CTQ7CommonUiUtil::CountryCode2To3(const tq7Api::IISOCode& code) {
  return tq7ApiImpl::CreateIsoCountry3(code.GetString());
}

void CTQ7CommonUiUtil::LanguageCode3To2(const tq7Api::IISOCode& code, tq7Api::IString& out) {
  tq7ApiImpl::CISOCodeImpl two;
  tq7ApiImpl::ConvertIsoLanguage3To2(code, two);
  Put(out, Units(two.GetString()));
}

// Differs from the language version in writing the code in capitals: de becomes DE.
void CTQ7CommonUiUtil::CountryCode3To2(const tq7Api::IISOCode& code, tq7Api::IString& out) {
  tq7ApiImpl::CISOCodeImpl two;
  tq7ApiImpl::ConvertIsoCountry3To2(code, two);
  Put(out, Upper(Units(two.GetString())));
}

// ---------------------------------------------------------------------------
// Landmark categories

tq7Api::IPoiCategoryMapping* CTQ7LandmarkCategoryHelper::Mapping() {
  tq7Api::IServicesManager* manager = tq7Api::IServicesManager::ServicesManager(true);
  if (!manager) return nullptr;
  // Only the low 16 bits of the variant decide. Variant 16 has a mapping of its own; the others
  // share the second one.
  if ((tq7Platform::GetAppVariant() & 0xFFFF) == 16) return manager->GetLandmarkToPoiCategoryMapping();
  return manager->GetTarselToPoiCategoryMapping();
}

// Null when there is no services manager, so callers must test the result; the other lookups below
// handle that case in the same way, with -1 for an id.
tq7Api::IList<tq7Api::ILandmarkCategory>* CTQ7LandmarkCategoryHelper::GetPoiCategories(int sourceId) {
  tq7Api::IPoiCategoryMapping* m = Mapping();
  return m ? m->GetPoiCategories(sourceId) : nullptr;
}

tq7Api::ILandmarkCategory* CTQ7LandmarkCategoryHelper::GetSourceCategory(int sourceId) {
  tq7Api::IPoiCategoryMapping* m = Mapping();
  return m ? m->GetSourceCategory(sourceId) : nullptr;
}

int CTQ7LandmarkCategoryHelper::GetSourceCategoryId(int poiCategoryId) {
  tq7Api::IPoiCategoryMapping* m = Mapping();
  return m ? m->GetSourceCategoryId(poiCategoryId) : -1;
}

tq7Api::IList<tq7Api::ILandmarkCategory>* CTQ7LandmarkCategoryHelper::GetSourceCategories() {
  tq7Api::IPoiCategoryMapping* m = Mapping();
  return m ? m->GetSourceCategories() : nullptr;
}

bool CTQ7LandmarkCategoryHelper::IsSourceCategory(int id) {
  tq7Api::IList<tq7Api::ILandmarkCategory>* list = GetSourceCategories();
  // A missing list counts as empty, so the answer is then false.
  const int count = list ? list->Count() : 0;
  for (int i = 0; i < count; ++i) {
    const tq7Api::ILandmarkCategory* c = list->GetAt(i);
    // Both ids are widened to 64 bits, so a difference in width or sign between their types cannot
    // make two different ids equal.
    if (c && int64(c->GetId()) == int64(id)) return true;
  }
  return false;
}

// ---------------------------------------------------------------------------
// Voices

namespace {

// The languages of voices in the order of their text ids from 883 on (the
// table's own codes: "cze" is the bibliographic form, "cmd" is its own).
const char* const kVoiceLanguages[] = {
    "afr", "ara", "bul", "nan", "cat", "hrv", "cze", "dan", "nld", "eng", "est", "fas", "fil", "fin", "vls", "fra",
    "deu", "ell", "hak", "heb", "hin", "hun", "isl", "ind", "ita", "jpn", "kor", "lav", "lit", "msa", "cmd", "nor",
    "pol", "por", "ron", "rus", "srp", "slk", "slv", "spa", "swe", "yue", "tha", "tur", "ukr", "urd", "vie"};

}  // namespace

int32 CTQ7CommonUiUtil::VoiceLanguageStringId(const char* code3) {
  if (!code3) return -1;
  // The text id is 883 plus the place in the table: "afr" gives 883, "eng" at index 9 gives 892
  // and "vie" at 46 gives 929. The table must therefore keep the order of the texts; an entry
  // inserted in the middle would shift those after it. The comparison is exact, so capitals do not
  // match.
  for (size_t i = 0; i < sizeof kVoiceLanguages / sizeof kVoiceLanguages[0]; ++i)
    if (strcmp(kVoiceLanguages[i], code3) == 0) return int32(883 + i);
  return -1;
}

// A bracket in the item's name takes precedence over the language code: "English (UK)" gives
// "English". Without one the name comes from the language table, and an unknown language gives an
// empty text.
void CTQ7CommonUiUtil::GetVoiceLanguageName(const tq7Api::IString& itemName, const tq7Api::IISOCode& language,
                                            tq7Api::IString& out) {
  const std::u16string name = Units(itemName);
  const size_t open = name.find(u'(');
  if (open != std::u16string::npos) {
    Put(out, Trim(name.substr(0, open)));
    return;
  }
  const int32 id = VoiceLanguageStringId(language.GetStringA());
  Put(out, id < 0 ? std::u16string() : Wide(GetLocalizedString(id)));
}

// The counterpart of the name above: "English (UK)" gives "UK". Without a bracket pair in the
// right order the whole name is returned, so the result can be the full name.
void CTQ7CommonUiUtil::GetVoiceQualifier(const tq7Api::IString& itemName, tq7Api::IString& out) {
  const std::u16string name = Units(itemName);
  const size_t open = name.find(u'('), close = name.find(u')');
  if (open == std::u16string::npos || close == std::u16string::npos || close < open) {
    Put(out, name);
    return;
  }
  Put(out, name.substr(open + 1, close - open - 1));
}

// Gives an empty text when the static data or its services manager does not exist.
void CTQ7CommonUiUtil::GetDeviceIdentifier(tq7Api::IString& out) {
  tq7Api::CServicesManager* manager = CStaticData::Exists() ? CStaticData::GetServicesManager() : nullptr;
  Put(out, manager ? Units(manager->GetDeviceIdString()) : std::u16string());
}

// Code -3 shows nothing, even when a text is given. Otherwise a given text replaces the one for
// the code; without it -5, for example, shows text 470. With no dialog presenter installed no
// dialog appears.
void CTQ7CommonUiUtil::DisplayMessage(int32 errorCode, const tq7Api::IString* text) {
  if (errorCode == -3) return;
  TQ7_LOG(TQ7_LOG_INFO, "CTQ7CommonUiUtil::DisplayMessage(%d) - notification sent!", errorCode);
  mvc::TDialog dialog;
  dialog.kind = mvc::TDialog::eMessage;
  dialog.message = text ? tq7PWString(Units(*text).c_str()) : GetLocalizedString(GetErrorStringId(errorCode));
  if (mvc::IDialogPresenter* presenter = mvc::GetDialogPresenter()) presenter->ShowDialog(dialog, nullptr);
}
