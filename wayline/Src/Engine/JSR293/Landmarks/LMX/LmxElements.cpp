/*
 * Turns a landmark record into an exchange document and a parsed document back into landmark
 * records, both by way of a tree of elements that own their children. On export the root's Build
 * makes the tree from the record, BuildChild drops branches without a value, and the three Write
 * calls then walk what is left. On import elements are created by tag name and filled by SetText,
 * and Apply passes one working landmark down the tree, each element checking the parent it is
 * given. Finished landmarks go as copies into the list set on the root. The cursors nextCategory
 * and nextMediaLink in the landmark tell repeated elements which entry is theirs, so the build
 * order matters.
 */
#include "Engine/JSR293/Landmarks/LMX/LmxElements.h"

#include <cfloat>
#include <cstdarg>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Platform/StrOps.h"
#include "Platform/System.h"
#include "Platform/TQ7Time.h"

// A macro rather than a constant, because the literal is pasted both into a narrow string and into
// the middle of the wide root line, where the unprefixed parts take on the u prefix of the first.
#define LMX_NAMESPACE "http://www.wayline.example/schemas/location/landmarks/1/0/"
const char kLmxNamespace[] = LMX_NAMESPACE;
const wchar kLmxDeclarationLine[] = u"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n";
const wchar kLmxRootLine[] =
    u"<lm:lmx xmlns:lm=\"" LMX_NAMESPACE
    "\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xsi:schemaLocation=\"" LMX_NAMESPACE
    " lmx.xsd\">\r\n";

namespace {

const wchar kFile[] = u"Engine/JSR293/Landmarks/LMX/LmxElements";
const wchar kLineEnd[] = u"\r\n";

// Indexed by the element type, so the order must follow the enum exactly. Types start at 1, which
// is why slot 0 has no tag.
const wchar* const kTags[ILmxElement::kTypeCount] = {
    nullptr,         u"lmx",           u"landmarkCollection", u"landmark",     u"coordinates",
    u"addressInfo",  u"mediaLink",     u"category",           u"name",         u"description",
    u"longitude",    u"latitude",      u"altitude",           u"horizontalAccuracy",
    u"verticalAccuracy", u"coverageRadius", u"timeStamp",     u"country",      u"countryCode",
    u"state",        u"county",        u"city",               u"district",     u"postalCode",
    u"crossing1",    u"crossing2",     u"street",             u"buildingName", u"buildingZone",
    u"buildingFloor", u"buildingRoom", u"extension",          u"phoneNumber",  u"mime",
    u"url",          u"id"};

// The order in which tag names are searched: longer words that hold shorter
// ones come first.
const int32 kSearchOrder[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 18, 17,
                              19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35};

// The start and end tag lines of every type, "<lm:name>\r\n" and
// "</lm:name>\r\n", each written whole in one write.
struct TTagLines {
  std::u16string start[ILmxElement::kTypeCount];
  std::u16string end[ILmxElement::kTypeCount];
};

// Built once on first use; the language makes the initialisation of a local static happen once
// even when several threads arrive together.
const TTagLines& TagLines() {
  static const TTagLines lines = [] {
    TTagLines l;
    for (int32 t = 0; t < ILmxElement::kTypeCount; ++t) {
      const std::u16string tag = kTags[t] ? kTags[t] : u"";
      l.start[t] = u"<lm:" + tag + u">\r\n";
      l.end[t] = u"</lm:" + tag + u">\r\n";
    }
    return l;
  }();
  return lines;
}

// A line counts as written only when the stream took all of its bytes, two per UTF-16 unit.
bool WriteLine(tq7PStream& s, const std::u16string& line) {
  const uint32 bytes = uint32(line.size() * 2);
  return s.Write(line.data(), bytes) == bytes;
}

bool Fail(int32 line) {
  Assert(false, u"unexpected parent element", kFile, line);
  return false;
}

// A missing parent gives 0, which is no element type, so every test for a required parent fails on
// it without a separate null check.
int32 TypeOf(const ILmxElement* e) { return e ? e->GetType() : 0; }

// The record's "unknown" markers are not values.
bool KnownLatitude(double v) { return std::isfinite(v) && std::fabs(v) <= 90.0; }
// The test is made on the magnitude, so the limits themselves count as known: 180 and -180 pass,
// 180.5, infinities and NaN do not.
bool KnownLongitude(double v) { return std::isfinite(v) && std::fabs(v) <= 180.0; }

// The web addresses of the contact entries that have a value, in order.
int32 WebAddressCount(const tq7Api::IContactInfo& c) {
  // Must filter exactly as WebAddress does: the landmark makes this many media links, and each
  // index below the count has to find an address there.
  int32 n = 0;
  for (int i = 0; i < c.Count(); ++i)
    if (c.GetType(i) == 2 && c.GetValue(i).GetLength() > 0) ++n;
  return n;
}

bool WebAddress(const tq7Api::IContactInfo& c, int32 index, tq7ApiImpl::TStringImpl& out) {
  for (int i = 0; i < c.Count(); ++i) {
    // The index is counted down only by entries that pass the first two tests, since the condition
    // stops at the first true part. With kinds 2, 0, 2, all with values, and index 1, the first
    // entry lowers it to 0, the second is passed over and the third is taken.
    if (c.GetType(i) != 2 || c.GetValue(i).GetLength() == 0 || index-- > 0) continue;
    out.Assign(c.GetValue(i).GetBuffer());
    return true;
  }
  return false;
}

bool FirstContact(const tq7Api::IContactInfo& c, int32 kind, tq7ApiImpl::TStringImpl& out) {
  for (int i = 0; i < c.Count(); ++i) {
    if (c.GetType(i) != kind) continue;
    const tq7Api::IString* v = &c.GetValue(i);
    // The first entry of the kind decides: if it is empty, later ones are not tried and out stays
    // as the caller set it.
    if (!v || v->GetLength() == 0) return false;
    out.Assign(v->GetBuffer());
    return true;
  }
  return false;
}

}  // namespace

// --- exchange landmarks and their list ---

CLmxLandmark::CLmxLandmark(const CLmxLandmark& other)
    : CJSRLandmark(other), nextCategory(other.nextCategory), nextMediaLink(other.nextMediaLink) {
  // The base class copy knows nothing of the categories, which belong to this class, so each
  // record is appended to the copy's own list.
  for (uint32 i = 0; i < other.m_categories.GetCount(); ++i) m_categories.Append(*other.m_categories.GetAt(i));
}

CJSRLandmarkCategoryRecord* CLmxLandmark::GetCategory(int32 index) const {
  if (index < 0 || index >= GetCategoryCount()) {
    Assert(false, u"nIndex < GetCategoryCount()", kFile, __LINE__);
    return nullptr;
  }
  return m_categories.At(index);
}

bool CLmxLandmark::AddCategoryName(const tq7Api::IString& name) {
  CJSRLandmarkCategoryRecord c;
  c.SetName(name);
  return m_categories.Append(c) == 1;
}

int32 CLmxLandmarkList::Append(const tq7Api::ILandmark& landmark) {
  CLmxLandmark* copy = new CLmxLandmark();
  copy->CopyFrom(landmark);
  return Adopt(copy);
}

// --- the element base ---

ILmxElement::~ILmxElement() {
  // Each element owns its children, so deleting the root releases the whole tree. A child handed
  // to Append must not be deleted elsewhere.
  for (ILmxElement* c : m_children) delete c;
}

const wchar* ILmxElement::TagOf(int32 type) { return type > 0 && type < kTypeCount ? kTags[type] : nullptr; }

int32 ILmxElement::TypeByName(const wchar* name) {
  if (!name) return -1;
  // A document names the same few elements over and over: the answers for
  // the names met are kept (per thread, as the parsers run on any) in a table
  // of 64 slots. A name's first slot comes from its length and three of its
  // characters (names of one document share their prefix), the next free one
  // on a clash, so a name met before costs a few comparisons instead of a
  // search for every tag. A table holding 48 names is emptied before the next
  // is kept.
  struct TSeen {
    std::u16string name;
    // Names that denote no element are kept too, with -1, so an unknown tag is also searched for
    // just once while its slot lasts.
    int32 type = -1;
    bool used = false;
  };
  struct TSeenTable {
    TSeen slots[64];
    uint32 used = 0;
  };
  thread_local TSeenTable seen;
  const size_t length = std::char_traits<char16_t>::length(name);
  if (length == 0) return -1;  // no tag is found in an empty name
  // The three positions are below the length for any length of at least 1. For "lm:url" (6) they
  // are 5, 3 and 4, all past the shared prefix.
  uint32 hash = uint32(length) * 0x9E3779B1u ^ uint32(name[length - 1]) ^ uint32(name[length / 2]) << 8 ^
                uint32(name[length * 3 / 4]) << 16;
  hash ^= hash >> 15;
  hash *= 0x85EBCA6Bu;
  hash ^= hash >> 13;
  uint32 at = hash & 63u;
  // The walk ends because at most 48 of the 64 slots are in use, so a free one is met sooner or
  // later. An equal hash is not enough: length and characters are compared as well.
  for (; seen.slots[at].used; at = (at + 1) & 63u) {
    const TSeen& slot = seen.slots[at];
    if (slot.name.size() == length && std::char_traits<char16_t>::compare(slot.name.data(), name, length) == 0)
      return slot.type;
  }
  int32 found = -1;
  // The first tag contained in the name wins, whatever its prefix. "lm:countryCode" holds both
  // "countryCode" and "country", and gives 18 because 18 is tried before 17.
  for (int32 type : kSearchOrder)
    if (TQ7StrStr(name, kTags[type])) {
      found = type;
      break;
    }
  if (seen.used >= 48) {
    for (TSeen& slot : seen.slots) slot.used = false;  // their room is kept
    seen.used = 0;
    // With every slot free again the name must go to its first slot. If it stayed where the walk
    // had stopped, a later lookup would meet the free first slot and miss it.
    at = hash & 63u;
  }
  TSeen& slot = seen.slots[at];
  slot.name.assign(name, length);
  slot.type = found;
  slot.used = true;
  ++seen.used;
  return found;
}

ILmxElement* ILmxElement::CreateElementByName(const wchar* name) {
  const int32 type = TypeByName(name);
  if (type < 0) return nullptr;
  switch (type) {
    case kRoot: return new CRootElement();
    case kLandmarkCollection: return new CLandmarkCollectionElement();
    case kLandmark: return new CLandmarkElement();
    case kCoordinates: return new CCoordinatesElement();
    case kAddressInfo: return new CAddressInfoElement();
    case kMediaLink: return new CMediaLinkElement();
    case kCategory: return new CCategoryElement();
    case kTimeStamp: return new CTimeStampElement();
    case kId: return new CIdElement();
    case kLongitude: case kLatitude: case kAltitude: case kHorizontalAccuracy: case kVerticalAccuracy:
    case kCoverageRadius:
      return new CLmxNumberElement(type);
    // Names, descriptions, address fields, phone number, mime and url differ only in their type
    // number, so one class serves them all.
    default: return new CLmxTextElement(type);
  }
}

void ILmxElement::ReserveChildren(size_t count) {
  try {
    m_children.reserve(count);
  } catch (...) {
    // The children are then added one by one.
  }
}

bool ILmxElement::Append(ILmxElement* child) {
  if (!child) return false;
  // An element read from a document gets room for eight children with its
  // first (a landmark has five, its coordinates four), not the vector's
  // growth through one, two and four.
  if (m_children.capacity() == 0) ReserveChildren(8);
  try {
    m_children.push_back(child);
  } catch (...) {
    m_allocationFailed = true;
    delete child;
    return false;
  }
  return true;
}

// Only the landmark collection is left with this version. It reports success without a value, so
// BuildChild would drop such an element and carry on.
bool ILmxElement::Build(ILmxElement*, CLmxLandmark*, bool& empty) {
  empty = true;
  return true;
}

// Elements that hold only other elements refuse text; the classes with a value override this.
bool ILmxElement::SetText(const tq7PWString&) { return false; }

// Takes over the child in every case: it is deleted when its Build fails or finds no value, and
// otherwise goes to Append. Only a failed Build or Append gives false; a child without a value is
// a success.
bool ILmxElement::BuildChild(ILmxElement* child, CLmxLandmark* landmark, bool& empty) {
  if (!child) return false;
  bool childEmpty = true;
  if (!child->Build(this, landmark, childEmpty)) {
    delete child;
    return false;
  }
  if (childEmpty) {
    delete child;
    return true;
  }
  // The flag is only ever cleared here, never set. A parent sets it to true once before its first
  // child, and after a series of calls it is false if at least one child was kept.
  empty = false;
  return Append(child);
}

bool ILmxElement::WriteStart(tq7PStream& s) {
  return m_type > 0 && m_type < kTypeCount ? WriteLine(s, TagLines().start[m_type]) : WriteLine(s, TagLines().start[0]);
}

bool ILmxElement::WriteEnd(tq7PStream& s) {
  return m_type > 0 && m_type < kTypeCount ? WriteLine(s, TagLines().end[m_type]) : WriteLine(s, TagLines().end[0]);
}

// Containers write each child in full, one after the other; elements with a value override this
// and so end the recursion.
bool ILmxElement::WriteContent(tq7PStream& s) {
  for (ILmxElement* c : m_children)
    if (!c->WriteStart(s) || !c->WriteContent(s) || !c->WriteEnd(s)) return false;
  return true;
}

// Children are applied in document order, and the first failure stops the walk. What earlier
// children have put into the landmark stays there.
bool ILmxElement::ApplyChildren(CLmxLandmark& landmark) {
  for (ILmxElement* c : m_children)
    if (!c->Apply(this, landmark)) return false;
  return true;
}

// Enough for elements that only group others, such as coordinates or a category: their children
// see this element as the parent and choose the target field by its type.
bool ILmxElement::Apply(ILmxElement*, CLmxLandmark& landmark) { return ApplyChildren(landmark); }

bool ILmxElement::WriteEscaped(tq7PStream& s, const wchar* text) {
  if (!text) return true;
  // Start of the text not yet written. Plain characters are gathered and written in one go: for
  // "A&B", "A" goes out when "&" is met, then the entity, and "B" at the terminator.
  const wchar* run = text;
  for (const wchar* p = text;; ++p) {
    const wchar* entity = *p == u'&' ? u"&amp;" : *p == u'<' ? u"&lt;" : *p == u'>' ? u"&gt;" : nullptr;
    if (!entity && *p) continue;
    if (p > run && s.Write(run, uint32(p - run) * 2) != uint32(p - run) * 2) return false;
    if (!*p) return true;
    if (!s.WriteString(entity)) return false;
    run = p + 1;
  }
}

// --- containers ---

bool CRootElement::Build(ILmxElement*, CLmxLandmark* landmark, bool& empty) {
  empty = true;
  if (!landmark) return false;
  return BuildChild(new CLandmarkElement(), landmark, empty);
}

bool CRootElement::WriteStart(tq7PStream& s) {
  // The byte-order mark has to be the very first unit, since a reader learns the byte order of all
  // that follows from it.
  return s.WriteUInt16(0xFEFF) && s.WriteString(kLmxDeclarationLine) && s.WriteString(kLmxRootLine);
}

bool CRootElement::WriteEnd(tq7PStream& s) { return s.WriteString(u"</lm:lmx>\r\n"); }

bool CRootElement::ResetWorking(CLmxLandmark& landmark) const {
  landmark.Clear();
  landmark.SetId(-1);
  // The categories are a list of this class beside the record, so the record's Clear does not
  // reach them.
  landmark.Categories().Clear();
  landmark.nextCategory = 0;
  landmark.nextMediaLink = 0;
  // The default category is put in anew for each landmark, and categories read from the document
  // are appended after it. Having no default is a success.
  return !m_defaultCategory || landmark.AddCategoryName(*m_defaultCategory);
}

bool CLandmarkCollectionElement::Apply(ILmxElement* parent, CLmxLandmark& landmark) {
  if (TypeOf(parent) != kRoot || !static_cast<CRootElement*>(parent)->GetList()) return false;
  CRootElement* root = static_cast<CRootElement*>(parent);
  // A collection may also hold a name or description; these accept a collection as parent and
  // leave the landmark alone.
  for (ILmxElement* c : m_children) {
    if (!c->Apply(this, landmark)) return false;
    if (c->GetType() != kLandmark) continue;
    // The copy must be taken before the reset, and the reset keeps the next landmark from
    // inheriting fields this one had. The landmark passed in is used as it is for the first one,
    // so the caller has to prepare it. On a failure the landmarks already added stay in the list.
    if (!root->GetList()->AddCopy(landmark) || !root->ResetWorking(landmark)) return false;
  }
  return true;
}

bool CLandmarkElement::Build(ILmxElement*, CLmxLandmark* l, bool& empty) {
  empty = true;
  if (!l) return false;
  const int32 links = WebAddressCount(l->GetContactInfo());
  // The five are name, description, coordinates, coverage radius and address, each at most once.
  // With two categories and one web address there is room for eight.
  ReserveChildren(size_t(5 + l->GetCategoryCount() + links));
  if (!BuildChild(new CNameElement(), l, empty) || !BuildChild(new CDescriptionElement(), l, empty) ||
      !BuildChild(new CCoordinatesElement(), l, empty))
    return false;
  // The elements are told apart only by their order: the name inside each takes the category at
  // nextCategory and moves it on. That cursor must be 0 on entry, or the last names would ask for
  // categories past the end.
  for (int32 i = 0, n = l->GetCategoryCount(); i < n; ++i)
    if (!BuildChild(new CCategoryElement(), l, empty)) return false;
  if (!BuildChild(new CCoverageRadiusElement(), l, empty) || !BuildChild(new CAddressInfoElement(), l, empty))
    return false;
  // One media link per web address the record holds.
  l->nextMediaLink = 0;
  for (int32 i = 0; i < links; ++i)
    if (!BuildChild(new CMediaLinkElement(), l, empty)) return false;
  return true;
}

bool CLandmarkElement::Apply(ILmxElement* parent, CLmxLandmark& landmark) {
  // A landmark directly under the root adds itself to the list. Inside a collection it only fills
  // the working landmark, as the collection does the adding; doing both would list it twice.
  switch (TypeOf(parent)) {
    case kRoot: {
      CRootElement* root = static_cast<CRootElement*>(parent);
      if (!root->GetList()) return false;
      return ApplyChildren(landmark) && root->GetList()->AddCopy(landmark);
    }
    case kLandmarkCollection:
      return ApplyChildren(landmark);
    default:
      return false;
  }
}

bool CCoordinatesElement::Build(ILmxElement*, CLmxLandmark* l, bool& empty) {
  empty = true;
  if (!l) return false;
  ReserveChildren(6);
  return BuildChild(new CLatitudeElement(), l, empty) && BuildChild(new CLongitudeElement(), l, empty) &&
         BuildChild(new CAltitudeElement(), l, empty) && BuildChild(new CHorizontalAccuracyElement(), l, empty) &&
         BuildChild(new CVerticalAccuracyElement(), l, empty) && BuildChild(new CTimeStampElement(), l, empty);
}

bool CAddressInfoElement::Build(ILmxElement*, CLmxLandmark* l, bool& empty) {
  empty = true;
  if (!l) return false;
  static const int32 kOrder[] = {kCountry,    kCountryCode,  kState,       kCounty,        kCity,
                                 kDistrict,   kPostalCode,   kCrossing1,   kCrossing2,     kStreet,
                                 kBuildingName, kBuildingZone, kBuildingFloor, kBuildingRoom, kExtension,
                                 kPhoneNumber};
  ReserveChildren(sizeof kOrder / sizeof kOrder[0]);
  const tq7Api::IAddressInfo& address = l->GetAddressInfo();
  for (int32 type : kOrder) {
    // An address field that is empty gives an empty element, which would
    // be dropped at once: none is made for it.
    const int32 field = CLmxTextElement::AddressFieldOf(type);
    // Only the phone number has no address field in this list. It is looked up among the contacts,
    // so its element is made regardless and decides for itself whether it has a value.
    if (field >= 0) {
      const wchar* text = address.GetField(uint32(field)).GetBuffer();
      if (!text || !*text) continue;
    }
    if (!BuildChild(new CLmxTextElement(type), l, empty)) return false;
  }
  return true;
}

bool CMediaLinkElement::Build(ILmxElement*, CLmxLandmark* l, bool& empty) {
  empty = true;
  if (!l) return false;
  return BuildChild(new CUrlElement(), l, empty);
}

bool CCategoryElement::Build(ILmxElement*, CLmxLandmark* l, bool& empty) {
  empty = true;
  if (!l) return false;
  // The name element is given this category as its parent, which makes it take a category's name
  // instead of the landmark's.
  return BuildChild(new CNameElement(), l, empty);
}

// --- texts ---

int32 CLmxTextElement::AddressFieldOf(int32 type) {
  // Build and Apply both use this mapping, so a field returns to the place it came from. Index 0
  // is a real field (the extension), so callers must test for -1 or for >= 0, not for zero.
  switch (type) {
    case kCountry: return 13;
    case kCountryCode: return 14;
    case kState: return 11;
    case kCounty: return 10;
    case kCity: return 9;
    case kDistrict: return 15;
    case kPostalCode: return 7;
    case kCrossing1: return 16;
    case kCrossing2: return 17;
    case kStreet: return 5;
    case kBuildingName: return 2;
    case kBuildingZone: return 4;
    case kBuildingFloor: return 1;
    case kBuildingRoom: return 3;
    case kExtension: return 0;
    default: return -1;
  }
}

bool CLmxTextElement::Build(ILmxElement* parent, CLmxLandmark* l, bool& empty) {
  empty = true;
  if (!l) return false;
  m_value.Assign(u"");
  const int32 type = GetType();
  if (type == kName) {
    if (TypeOf(parent) == kLandmark) {
      m_value.Assign(l->GetName().GetBuffer());
    } else if (TypeOf(parent) == kCategory) {
      // The cursor moves on even if the category has no name, so the next element gets the next
      // category. The nameless one ends up empty and is dropped together with its category
      // element.
      int32 i = l->nextCategory++;
      CJSRLandmarkCategoryRecord* c = l->GetCategory(i);
      if (c) m_value.Assign(c->GetName().GetBuffer());
    } else {
      return Fail(__LINE__);
    }
  } else if (type == kDescription) {
    if (TypeOf(parent) == kLandmark) {
      m_value.Assign(l->GetDescription().GetBuffer());
    } else if (TypeOf(parent) != kLandmarkCollection) {
      return Fail(__LINE__);
    }
  } else if (type == kPhoneNumber) {
    // The result can be ignored: when nothing is found the value keeps the empty text set above,
    // and the element is reported as empty. The url below works the same way.
    FirstContact(l->GetContactInfo(), 0, m_value);
  } else if (type == kUrl) {
    WebAddress(l->GetContactInfo(), l->nextMediaLink++, m_value);
  } else if (AddressFieldOf(type) >= 0) {
    m_value.Assign(l->GetAddressInfo().GetField(uint32(AddressFieldOf(type))).GetBuffer());
  } else {
    return false;  // mime is never written
  }
  empty = m_value.GetLength() == 0;
  return true;
}

bool CLmxTextElement::SetText(const tq7PWString& text) {
  m_value.Assign(text.GetString());
  return true;
}

bool CLmxTextElement::WriteContent(tq7PStream& s) {
  return WriteEscaped(s, m_value.GetBuffer()) && s.WriteString(kLineEnd);
}

bool CLmxTextElement::Apply(ILmxElement* parent, CLmxLandmark& l) {
  const int32 type = GetType(), p = TypeOf(parent);
  // the record takes its copy of the element's text
  const tq7ApiImpl::TStringImpl& value = m_value;
  switch (type) {
    case kName:
      if (p == kLandmark) {
        l.SetName(value);
        return true;
      }
      if (p == kCategory) return l.AddCategoryName(value);
      // A name under a collection or a media link is valid but has no place in the record, so it
      // is accepted and ignored.
      return p == kLandmarkCollection || p == kMediaLink;
    case kDescription:
      if (p == kLandmark) {
        l.SetDescription(value);
        return true;
      }
      return p == kLandmarkCollection || Fail(__LINE__);
    case kPhoneNumber:
      return p == kAddressInfo && l.GetContactInfo().AddField(0, value, tq7ApiImpl::TStringImpl(u"PHONE NUMBER")) == 0;
    case kUrl:
      return p == kMediaLink && l.GetContactInfo().AddField(2, value, tq7ApiImpl::TStringImpl(u"URL")) == 0;
    case kMime:
      return true;
    default:
      if (p != kAddressInfo) return Fail(__LINE__);
      // CreateElementByName gives this class no types beyond those handled above and the address
      // fields, so the index is not -1 for elements made there.
      l.GetAddressInfo().SetField(uint32(AddressFieldOf(type)), value);
      return true;
  }
}

// --- numbers ---

void CLmxNumberElement::Take(double v) {
  // Degrees keep their double precision, because a float near 120 moves in steps of about
  // 0.0000076, too coarse for seven decimals. The other values are rounded to float.
  m_value = GetType() == kLatitude || GetType() == kLongitude ? v : double(float(v));
}

bool CLmxNumberElement::Build(ILmxElement*, CLmxLandmark* l, bool& empty) {
  empty = true;
  if (!l) return false;
  const tq7Api::IQualifiedCoordinates& q = l->GetQualifiedCoordinates();
  const tq7Api::ICoordinates& c = q.GetCoordinates();
  // Latitude and longitude stand or fall together: if either is unknown, neither is written, and
  // the altitude is left out as well.
  const bool position = KnownLatitude(c.GetLatitude()) && KnownLongitude(c.GetLongitude());
  switch (GetType()) {
    case kLatitude:
      if (!position) return true;
      Take(c.GetLatitude());
      break;
    case kLongitude:
      if (!position) return true;
      Take(c.GetLongitude());
      break;
    case kAltitude:
      if (!position || !std::isfinite(c.GetAltitude()) || float(c.GetAltitude()) == FLT_MAX) return true;
      Take(c.GetAltitude());
      break;
    case kHorizontalAccuracy:
    case kVerticalAccuracy: {
      double a = GetType() == kHorizontalAccuracy ? q.GetHorizontalAccuracy() : q.GetVerticalAccuracy();
      // Written as a negation so that NaN, which fails every comparison, is rejected along with
      // negative values.
      if (!(a >= 0) || !std::isfinite(a) || float(a) == FLT_MAX) return true;
      Take(a);
      break;
    }
    case kCoverageRadius: {
      tq7ApiImpl::TRectangleGeographicArea r;
      l->GetArea().GetBoundingRectangle(r);
      double w = std::fabs(r.BottomRight().GetLongitude() - r.TopLeft().GetLongitude());
      double h = std::fabs(r.TopLeft().GetLatitude() - r.BottomRight().GetLatitude());
      // Half the shorter side of the bounding rectangle, in degrees: a rectangle 4 wide and 2 high
      // gives 1. Unlike the other numbers this one is always kept, with 0 standing in for a result
      // that is not finite.
      double radius = std::min(w, h) / 2;
      Take(std::isfinite(radius) ? radius : 0);
      break;
    }
    default:
      return false;
  }
  empty = false;
  return true;
}

bool CLmxNumberElement::SetText(const tq7PWString& text) {
  Take(text.ToDouble());
  return true;
}

namespace {

// Formatting uses up its argument list, so the estimate and the printing each start a list of
// their own from the same value.
uint32 EstimateFormat(const wchar* format, ...) {
  va_list args;
  va_start(args, format);
  const uint32 n = TQ7EstimateFormatW(format, args);
  va_end(args);
  return n;
}

int32 PrintFormat(wchar* units, uint32 room, const wchar* format, ...) {
  va_list args;
  va_start(args, format);
  const int32 n = TQ7VSNPrintfW(units, room, format, args);
  va_end(args);
  return n;
}

// A number's value line: the text the string class's Format gives (the
// engine's wide formatter, at most its estimate of units), formatted on the
// stack when it fits there.
bool WriteNumberLine(tq7PStream& s, const wchar* format, double value) {
  wchar units[400];
  const uint32 room = EstimateFormat(format, value);
  // The room stays below the 400 units of the buffer, so a terminator still fits after a line that
  // fills it.
  if (room == 0 || room >= sizeof units / sizeof units[0]) {
    tq7PWString text;
    text.Format(format, value);
    return s.WriteString(text.GetString()) && s.WriteString(kLineEnd);
  }
  const int32 n = PrintFormat(units, room, format, value);
  units[n] = 0;
  return s.WriteString(units) && s.WriteString(kLineEnd);
}

}  // namespace

bool CLmxNumberElement::WriteContent(tq7PStream& s) {
  const bool degrees = GetType() == kLatitude || GetType() == kLongitude;
  return WriteNumberLine(s, degrees ? u"%.7f" : u"%f", m_value);
}

bool CLmxNumberElement::Apply(ILmxElement* parent, CLmxLandmark& l) {
  const int32 type = GetType();
  if (type == kCoverageRadius) {
    if (TypeOf(parent) != kLandmark) return Fail(__LINE__);
    // The record keeps the radius as its area: the square of that half
    // side (in degrees, as the writer measures it) around the position, so
    // that an export writes the radius back. A landmark without a position,
    // or whose square would leave the range of coordinates, has no area to
    // hold it.
    const tq7Api::ICoordinates& c = l.GetQualifiedCoordinates().GetCoordinates();
    // The position is read from the landmark as it stands, so the coordinates have to come before
    // the radius in the document, as the writer puts them.
    const double lat = c.GetLatitude(), lon = c.GetLongitude();
    // Position 10, 20 with radius 0.5 gives a square from 10.5, 19.5 to 9.5, 20.5, whose sides of
    // 1 export as 0.5 again. At latitude 89.8 the upper edge would be 90.3, so no area is set, and
    // the import goes on.
    if (m_value > 0 && KnownLatitude(lat) && KnownLongitude(lon) && KnownLatitude(lat + m_value) &&
        KnownLatitude(lat - m_value) && KnownLongitude(lon + m_value) && KnownLongitude(lon - m_value))
      l.SetArea(tq7ApiImpl::TRectangleGeographicArea(lat + m_value, lon - m_value, lat - m_value, lon + m_value));
    return true;
  }
  if (TypeOf(parent) != kCoordinates) return Fail(__LINE__);
  // Each number arrives in an element of its own, so the present coordinates are copied, one field
  // is changed and the whole is set back. Starting from fresh ones would lose the numbers applied
  // before.
  tq7ApiImpl::TQualifiedCoordinates c;
  c.Assign(l.GetQualifiedCoordinates());
  switch (type) {
    case kLatitude: c.GetCoordinates().SetLatitude(m_value); break;
    case kLongitude: c.GetCoordinates().SetLongitude(m_value); break;
    case kAltitude: c.GetCoordinates().SetAltitude(m_value); break;
    case kHorizontalAccuracy: c.SetHorizontalAccuracy(m_value); break;
    default: c.SetVerticalAccuracy(m_value); break;
  }
  l.SetQualifiedCoordinates(c);
  return true;
}

// --- time stamp and id ---

bool CTimeStampElement::Build(ILmxElement*, CLmxLandmark* l, bool& empty) {
  empty = true;
  if (!l) return false;
  m_value = l->GetTimeValue();
  // A time is kept whatever its value, so the coordinates element has at least this child and is
  // written even when the position is unknown.
  empty = false;
  return true;
}

namespace {

bool Digit(wchar c) { return c >= u'0' && c <= u'9'; }

// What follows the seconds of a time stamp: a fraction of a second (in
// microseconds) and a zone offset (in minutes east of UTC; "Z" is 0). Text
// of another form after the seconds is left unread, as before.
void ReadTimeTail(const wchar* s, int64& micros, int32& zoneMinutes) {
  micros = 0;
  zoneMinutes = 0;
  // Skips the date first, so that its hyphens are not taken for the sign of a zone offset. Text
  // without a "T" runs to its end here and leaves both results 0.
  const wchar* t = s;
  while (*t && *t != u'T') ++t;
  for (int colons = 0; *t && colons < 2; ++t)
    if (*t == u':') ++colons;
  while (Digit(*t)) ++t;
  if (*t == u'.' || *t == u',') {
    ++t;
    int64 scale = 100000;
    // For ".25" this adds 2 * 100000 and 5 * 10000, giving 250000. The scale reaches 0 after six
    // digits, so further ones are passed over without effect.
    for (; Digit(*t); ++t, scale /= 10) micros += scale * (*t - u'0');
  }
  if (*t != u'+' && *t != u'-') return;
  const int32 sign = *t == u'-' ? -1 : 1;
  ++t;
  if (!Digit(t[0]) || !Digit(t[1])) return;
  int32 hours = (t[0] - u'0') * 10 + (t[1] - u'0'), minutes = 0;
  t += 2;
  // The colon is optional, and so are the minutes: "+05:30" and "+0530" both give 330, "+05" gives
  // 300.
  if (*t == u':') ++t;
  if (Digit(t[0]) && Digit(t[1])) minutes = (t[0] - u'0') * 10 + (t[1] - u'0');
  // An offset out of range is dropped as a whole and the time is read as UTC, but the fraction
  // already found is kept.
  if (hours > 23 || minutes > 59) return;
  zoneMinutes = sign * (hours * 60 + minutes);
}

}  // namespace

bool CTimeStampElement::SetText(const tq7PWString& text) {
  TQ7SystemTime st;
  if (!tq7PTime::ParseIsoText(text.GetString(), st)) return false;
  tq7PTime t;
  t.FromSystemTime(st);
  // The clock fields are those of the zone the text gives: UTC is earlier
  // by the zone's offset east.
  int64 micros = 0;
  int32 zone = 0;
  ReadTimeTail(text.GetString(), micros, zone);
  // For "T10:20:30.25+02:00" the zone is 120, so 7200000000 microseconds are taken off and the
  // value stands for 08:20:30.25 UTC. That product does not fit in 32 bits, hence the widening
  // before the multiplication.
  m_value = t.GetValue() + micros - int64(zone) * 60 * 1000000;
  return true;
}

bool CTimeStampElement::WriteContent(tq7PStream& s) {
  tq7PWString text;
  // The division and multiplication cut the value to whole seconds, so a fraction read from a
  // document is not written out again.
  tq7PTime(m_value / 1000000 * 1000000).ToIsoText(text);
  return s.WriteString(text.GetString()) && s.WriteString(kLineEnd);
}

bool CTimeStampElement::Apply(ILmxElement* parent, CLmxLandmark& l) {
  if (TypeOf(parent) != kCoordinates) return Fail(__LINE__);
  l.SetTimeValue(m_value);
  return true;
}

bool CIdElement::SetText(const tq7PWString& text) {
  tq7PAString utf8(text);
  // Text that does not begin with a number gives 0 and still succeeds. The id is only kept in the
  // element, since its Apply leaves the landmark unchanged.
  m_value = int16(std::strtol(utf8.GetString(), nullptr, 10));
  return true;
}
