/*
 * Sorts a person's fields, as they arrive one at a time, into places and leftover text pairs.
 * Address, coordinate and contact entry fields go into a group place made on first use; other
 * fields go to the pair list. Closing the group names that place from the pairs and adds it to the
 * place list. Coordinates and entries that arrive once places are listed also reach those places,
 * so the order of groups and fields affects the result.
 */
#include "Engine/TQ7CommonUi/mvc/contactsutil/ContactInfo.h"

#include <string>

#include "Engine/TQ7CommonUi/TQ7CommonUiShared.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiUtil.h"
#include "Platform/Logger.h"
#include "Platform/Periphery/ApiString.h"

namespace mvc {

namespace {

std::string Utf8(const tq7Api::IString& s) { return std::string(tq7PAString(s.GetBuffer(), s.GetLength()).GetString()); }

int32 EntryKind(int32 field) { return field == 12 ? 0 : field == 11 ? 1 : field == 19 ? 2 : -1; }

}  // namespace

CContactInfo::~CContactInfo() {}

int32 CContactInfo::AddressIndex(int32 field) {
  switch (field) {
    case 0: return 9;
    case 1: return 13;
    case 2: return 14;
    case 3: return 10;
    case 13: return 7;
    case 14: return 8;
    case 15: return 11;
    case 16: return 5;
    case 17: return 6;
    default: return -1;
  }
}

int32 CContactInfo::CountPairs(int32 field) const {
  int32 n = 0;
  for (const TPair& p : m_pairs) n += p.field == field;
  return n;
}

CJSRLandmark& CContactInfo::GroupPlace() {
  if (!m_groupPlace) m_groupPlace.reset(new CJSRLandmark());
  return *m_groupPlace;
}

TResult CContactInfo::startGroupOfFields() {
  if (m_groupOpen) return -1;
  m_groupOpen = true;
  // m_hasCoordinates is not reset here; it matters in endGroupOfFields only while the place list
  // is empty.
  m_hasAddress = false;
  return 0;
}

bool CContactInfo::ParseCoordinates(const tq7Api::IString& text, CJSRLandmark& target) {
  const std::u16string t(text.GetBuffer(), size_t(text.GetLength()));
  std::vector<std::u16string> parts;
  size_t i = 0;
  while (i < t.size()) {
    while (i < t.size() && t[i] == u' ') ++i;
    size_t j = i;
    while (j < t.size() && t[j] != u' ') ++j;
    if (j > i) parts.push_back(t.substr(i, j - i));
    i = j;
  }
  CTQ7CommonUiUtil* util = CTQ7CommonUiUtil::Get();
  // "48.1 11.5" gives two parts and goes on; "48.1 N 11.5 E" gives four and fails.
  if (parts.size() != 2 || !util) return false;
  double lat = 0, lon = 0;
  // Only a result of 2 is accepted, and target is written after both parts have passed, so a
  // failed parse leaves its coordinates unchanged.
  if (util->ParseLatitude(tq7ApiImpl::TStringImpl(parts[0]), lat) != 2) return false;
  if (util->ParseLongitude(tq7ApiImpl::TStringImpl(parts[1]), lon) != 2) return false;
  target.GetQualifiedCoordinates().GetCoordinates().Set(lat, lon, 0);
  return true;
}

TResult CContactInfo::addField(const ContactField field, const tq7Api::IString& text) {
  TQ7_LOG(TQ7_LOG_DEBUG, "[CONTACTS] addField[%d]=%s", field, Utf8(text).c_str());
  const int32 address = AddressIndex(field);
  if (address >= 0) {
    GroupPlace().GetAddressInfo().SetField(uint32(address), text);
    m_hasAddress = true;
    return 0;
  }
  if (field == kCoordinates) {
    // Once places are listed, the coordinates go to the first of them and not to the open group.
    if (m_places.Count() > 0) {
      CJSRLandmark* first = m_places.At(0);
      if (!first) return 0;
      m_hasCoordinates = ParseCoordinates(text, *first);
    } else {
      m_hasCoordinates = ParseCoordinates(text, GroupPlace());
    }
    return 0;
  }
  const int32 kind = EntryKind(field);
  if (kind >= 0) {
    const tq7ApiImpl::TStringImpl label(u"");
    CJSRLandmark& group = GroupPlace();
    if (m_places.Count() > 0) {
      // The entry goes to each listed place, and the group then takes its contact info from the
      // first one, so a place added later starts with the same entries.
      for (int32 i = 0; i < m_places.Count(); ++i)
        if (CJSRLandmark* p = m_places.At(i)) p->GetContactInfo().AddField(label, text, kind);
      const tq7Api::IContactInfo& first = m_places.At(0)->GetContactInfo();
      group.GetContactInfo().Assign(first);
    } else {
      group.GetContactInfo().AddField(label, text, kind);
    }
    return 0;
  }
  // Name parts and one-line addresses end up here; a repeated field adds another pair instead of
  // replacing the first.
  m_pairs.push_back({field, tq7PWString(text.GetBuffer(), text.GetLength())});
  return 0;
}

bool CContactInfo::HasEmptyAddress(const tq7Api::ILandmark& place) {
  for (uint32 i = 0; i <= 18; ++i)
    if (i != 12 && place.GetAddressInfo().GetField(i).GetLength() > 0) return false;
  return true;
}

TResult CContactInfo::endGroupOfFields() {
  m_groupOpen = false;
  if (!m_groupPlace) return 0;
  // A group without an address adds no place, except for coordinates while the list is empty. The
  // group place is kept on this return, so its entries carry over to the next group.
  if (!m_hasAddress && (!m_hasCoordinates || m_places.Count() > 0)) return 0;
  CJSRLandmark& group = *m_groupPlace;
  if (m_places.Count() > 0) {
    CJSRLandmark* first = m_places.At(0);
    // Coordinates and address may come in separate groups. A first place with a valid position but
    // no address hands its position to this group and is removed, so the two end as one place.
    if (first && first->GetQualifiedCoordinates().GetCoordinates().IsValid() && HasEmptyAddress(*first)) {
      const tq7Api::ICoordinates& c = first->GetQualifiedCoordinates().GetCoordinates();
      group.GetQualifiedCoordinates().GetCoordinates().Set(c.GetLatitude(), c.GetLongitude(), 0);
      m_places.Remove(0);
    }
  }
  tq7PWString first, last;
  for (const TPair& p : m_pairs) {
    // If a name part came twice, the later pair wins.
    if (p.field == kNameFirst) first = p.text;
    if (p.field == kNameLast) last = p.text;
  }
  tq7PWString name(first);
  if (!first.IsEmpty() && !last.IsEmpty()) name.Append(u" ");
  name.Append(last.GetString());
  if (name.IsEmpty()) {
    tq7ApiImpl::TStringImpl title, subtitle;
    if (CTQ7CommonUiUtil* util = CTQ7CommonUiUtil::Get()) util->FormatLandmarkTitles(title, subtitle, group, 0);
    name = tq7PWString(title.GetBuffer(), title.GetLength());
  }
  if (name.IsEmpty()) name = GetLocalizedString(kNoNameText);
  group.SetName(tq7ApiImpl::TStringImpl(name.GetString()));
  group.SetIconId(kContactIcon);
  m_places.Add(group);
  // Without this reset the next group would write over the old address fields.
  m_groupPlace.reset();
  return 0;
}

void CContactInfo::CopyFrom(const CContactInfo& other) {
  m_pairs = other.m_pairs;
  m_places.Clear();
  for (int32 i = 0; i < other.m_places.Count(); ++i)
    if (const tq7Api::ILandmark* p = other.m_places.GetAt(i)) m_places.Add(*p);
}

}  // namespace mvc
