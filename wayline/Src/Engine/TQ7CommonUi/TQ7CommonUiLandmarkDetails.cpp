// The texts of a landmark for the screens and the records handed to the
// host: titles and names through the navigation service's landmark texts,
// address fields, detail lines and the details screen's lines.
#include <LandmarkApi.h>
#include <stdio.h>

#include <string>

#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/JSR293/LandmarkTexts.h"
#include "Engine/JSR293/Landmarks/JSRLandmark.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiShared.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiUtil.h"
#include "Platform/Logger.h"
#include "Platform/Periphery/ApiString.h"

namespace {

// The categories of traffic-event places.
const int32 kFirstTrafficCategory = 14000, kLastTrafficCategory = 14081;

// An API string without a buffer counts as empty, so callers need no null check. The overload
// below does the same for the engine's own strings.
std::u16string Units(const tq7Api::IString& s) {
  return s.GetBuffer() ? std::u16string(s.GetBuffer(), size_t(s.GetLength())) : std::u16string();
}

bool IsSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

// A text of nothing but spaces leaves begin equal to end and so gives an empty string, which
// FormatLandmarkDetails relies on to drop an empty description.
std::u16string Trim(const std::u16string& s) {
  size_t begin = 0, end = s.size();
  while (begin < end && IsSpace(s[begin])) ++begin;
  while (end > begin && IsSpace(s[end - 1])) --end;
  return s.substr(begin, end - begin);
}

std::string Narrow(const std::u16string& s) { return std::string(tq7PAString(tq7PWString(s.c_str())).GetString()); }

void Put(tq7Api::IString& out, const std::u16string& text) { out.Assign(text.c_str(), int(text.size())); }

std::u16string Units(const tq7PWString& s) { return s.GetString() ? std::u16string(s.GetString()) : std::u16string(); }

void Put(tq7Api::IString& out, const tq7PWString& text) { Put(out, Units(text)); }

// The engine's own landmark record, or a copy of another implementation.
const CJSRLandmark& Engine(const tq7Api::ILandmark& landmark, CJSRLandmark& copy) {
  // The result refers either to the landmark itself or to the caller's copy, so both must outlive
  // its use. The copy is filled only for other implementations.
  if (const CJSRLandmark* own = dynamic_cast<const CJSRLandmark*>(&landmark)) return *own;
  copy.CopyFrom(landmark);
  return copy;
}

// The description lines of the navigation service: the options are the
// country left out, the name ignored and the house number left out.
void Titles(tq7Api::IString& title, tq7Api::IString* subtitle, const tq7Api::ILandmark& landmark, int noCountry,
            int ignoreName, int noHouseNumber) {
  CJSRLandmark copy;
  tq7PWString first, second;
  GetLandmarkDescriptionLines(first, second, Engine(landmark, copy), noCountry != 0, ignoreName != 0,
                              noHouseNumber != 0);
  Put(title, first);
  if (subtitle) Put(*subtitle, second);
}

}  // namespace

// Appends to lines without clearing them first. A traffic place gets its title only, and without a
// renderer instance neither title nor lines are touched.
void CTQ7CommonUiUtil::FormatLandmarkDetails(tq7Api::IString& title, tq7Api::IList<tq7Api::IString>& lines,
                                             const tq7Api::ILandmark& landmark) {
  const std::u16string name = Units(landmark.GetName());
  std::u16string description = Units(landmark.GetDescription());
  TQ7_LOG(TQ7_LOG_INFO, "~~~ FormatLandmarkDetails name [%s] descr [%s]", Narrow(name).c_str(),
          Narrow(description).c_str());
  // The places of traffic events (categories 14000 to 14081) are titled
  // with their name alone.
  const CJSRLandmark* record = dynamic_cast<const CJSRLandmark*>(&landmark);
  // The category is read from the engine's own record, so a landmark of another implementation
  // never counts as a traffic place here.
  if (record && record->category >= kFirstTrafficCategory && record->category <= kLastTrafficCategory) {
    title.Assign(landmark.GetName());
    return;
  }
  if (!CNavInstructionsRenderer::HasInstance()) return;
  // Only a description that carries the details marker is shown, without
  // the marker.
  const tq7PWString marker = GetLocalizedString(203);
  const std::u16string m = marker.GetString() ? std::u16string(marker.GetString()) : std::u16string();
  bool hasDescription = false;
  // An empty marker must be excluded, because searching for an empty string succeeds at position 0
  // and every description would then pass as marked.
  const size_t at = m.empty() ? std::u16string::npos : description.find(m);
  if (at != std::u16string::npos) {
    // Removes the first occurrence only. With a marker "Info:" the description "Info: open daily"
    // becomes "open daily"; a description holding just the marker ends up empty and is not shown.
    description = Trim(description.erase(at, m.size()));
    hasDescription = !description.empty();
  }
  tq7ApiImpl::TStringImpl address;
  FormatLandmarkTitles(title, address, landmark, 0);
  tq7Api::IString* first = lines.AddNew();
  if (!first) return;
  // A shown description takes the first line and pushes the address to the second; otherwise the
  // address is the first line, even when it is empty.
  if (hasDescription) {
    tq7Api::IString* second = lines.AddNew();
    Put(*first, description);
    if (second) second->Assign(address);
  } else {
    first->Assign(address);
  }
}

void CTQ7CommonUiUtil::FormatAddressFields(tq7Api::IString& out, const tq7Api::ILandmark& landmark,
                                           const tq7Api::IAddressFieldsCollection* fields, bool shortOrder) {
  tq7std::vector<int32> order;
  // push_back reports failure through its result. In that case out keeps its old text instead of
  // receiving an incomplete address.
  if (fields)
    for (int i = 0; i < fields->Count(); ++i)
      if (!order.push_back(fields->GetAt(i))) return;
  CJSRLandmark copy;
  tq7PWString text;
  // Without a field list a null order is passed, not an empty one, so the two cases stay
  // distinguishable for the joining function.
  JoinAddressFields(text, Engine(landmark, copy), fields ? &order : nullptr, shortOrder);
  Put(out, text);
}

void CTQ7CommonUiUtil::FormatLandmarkTitle(tq7Api::IString& title, const tq7Api::ILandmark& landmark, int ignoreName,
                                           int noHouseNumber) {
  Titles(title, nullptr, landmark, 0, ignoreName, noHouseNumber);
}

void CTQ7CommonUiUtil::FormatLandmarkTitles(tq7Api::IString& title, tq7Api::IString& subtitle,
                                            const tq7Api::ILandmark& landmark, int mode) {
  // Here mode is the flag that leaves the country out; the name and the house number are kept.
  Titles(title, &subtitle, landmark, mode, 0, 0);
}

void CTQ7CommonUiUtil::FormatLandmarkOneLine(tq7Api::IString& out, const tq7Api::ILandmark& landmark, int mode) {
  tq7ApiImpl::TStringImpl title, subtitle;
  FormatLandmarkTitles(title, subtitle, landmark, mode);
  std::u16string text = Units(title);
  // The separator is added only with a subtitle, so "Station" and "Main Street" give "Station,
  // Main Street", while a title alone gets no trailing comma.
  if (subtitle.GetLength() > 0) text += u", " + Units(subtitle);
  Put(out, text);
}

void CTQ7CommonUiUtil::FormatLandmarkName(tq7Api::IString& out, const tq7Api::ILandmark& landmark) {
  tq7ApiImpl::TStringImpl title;
  // Leaves the house number out but uses the landmark's name.
  FormatLandmarkTitle(title, landmark, 0, 1);
  Put(out, Trim(Units(title)));
}

void CTQ7CommonUiUtil::FormatLandmarkDetailLines(tq7Api::IList<tq7Api::IString>& out,
                                                 const tq7Api::ILandmark& landmark) {
  tq7ApiImpl::TStringImpl title, subtitle;
  FormatLandmarkTitles(title, subtitle, landmark, 0);
  const tq7Api::ICoordinates& c = landmark.GetQualifiedCoordinates().GetCoordinates();
  const double latitude = c.GetLatitude(), longitude = c.GetLongitude();
  char numbers[2][64];
  snprintf(numbers[0], sizeof numbers[0], "%2.6f", latitude);
  snprintf(numbers[1], sizeof numbers[1], "%2.6f", longitude);
  // Each number keeps its sign and six decimals and is followed by its hemisphere text; a latitude
  // of 52.5 is printed as "52.500000".
  const std::u16string coordinates = Units(tq7PWString(numbers[0])) + u" " +
                                     Units(GetHemisphereText(true, latitude)) + u", " +
                                     Units(tq7PWString(numbers[1])) + u" " + Units(GetHemisphereText(false, longitude));
  // The last telephone number and the last web address.
  std::u16string phone, web;
  const tq7Api::IContactInfo& contacts = landmark.GetContactInfo();
  for (int i = 0; i < contacts.Count(); ++i) {
    const tq7Api::IString* value = &contacts.GetValue(i);
    if (!value) continue;
    // A later entry of the same type overwrites an earlier one. Types other than 0 and 2 are
    // ignored.
    if (contacts.GetType(i) == 0) phone = Units(*value);
    if (contacts.GetType(i) == 2) web = Units(*value);
  }
  // The order here is the order on the screen. Empty texts are skipped, so a line's position does
  // not tell what it holds; the coordinates always contain digits and are never skipped.
  for (const std::u16string& line : {Units(title), Units(subtitle), coordinates, phone, web}) {
    if (line.empty()) continue;
    tq7Api::IString* element = out.AddNew();
    // When the list cannot grow the method stops, and the lines added so far remain in it.
    if (!element) return;
    Put(*element, line);
  }
}
