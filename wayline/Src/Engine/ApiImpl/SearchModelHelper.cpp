/*
 * Turns a raw search result (codes, a position and one text with bracketed parts) into a landmark.
 * FillLandmarkFromPOI fills the parts its flags name; for the address it turns round CJK admin
 * groups, and Parse picks a text form by the landmark's kind, which splits the text into address
 * fields, description and contacts. The helpers work on positions in the text. A result of kind 17
 * is kept in m_reference and those of kind 18 are built on that copy, so a kind 17 result has to
 * be filled before the kind 18 results that belong to it.
 */
#include "Engine/ApiImpl/SearchModelHelper.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "Engine/ApiImpl/Values/Coordinates.h"
#include "Engine/Managers/SceneMgr.h"
#include "Engine/StringRes/StringResourceManager.h"
#include "Icon/IconHandles.h"
#include "Platform/Logger.h"
#include "Platform/Startup/StaticData.h"

namespace {

typedef std::u16string U16;
const int32 kNone = -1;
const wchar kResultKey[] = u"TQ7_ESD";
const wchar kCR = u'\r';

// Every position below is checked against the text: a search that finds
// nothing gives -1, and substrings are clamped to the text.
int32 Len(const U16& s) { return int32(s.size()); }
int32 Find(const U16& s, wchar c, int32 from) {
  if (from < 0) from = 0;
  if (from >= Len(s)) return kNone;
  const size_t at = s.find(c, size_t(from));
  return at == U16::npos ? kNone : int32(at);
}
int32 Find(const U16& s, const U16& what, int32 from) {
  if (from < 0) from = 0;
  if (from > Len(s)) return kNone;
  const size_t at = s.find(what, size_t(from));
  return at == U16::npos ? kNone : int32(at);
}
// The characters from a up to (not including) b.
U16 Sub(const U16& s, int32 a, int32 b) {
  if (a < 0) a = 0;
  if (b > Len(s)) b = Len(s);
  if (a >= b) return U16();
  return s.substr(size_t(a), size_t(b - a));
}
// A position outside the text reads as 0, so callers can test the character beside a match without
// a bounds check of their own.
wchar At(const U16& s, int32 i) { return i >= 0 && i < Len(s) ? s[size_t(i)] : wchar(0); }
bool IsSpace(wchar c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }
U16 Trim(const U16& s) {
  int32 a = 0, b = Len(s);
  while (a < b && IsSpace(s[size_t(a)])) ++a;
  while (b > a && IsSpace(s[size_t(b - 1)])) --b;
  return Sub(s, a, b);
}
// Hangul syllables, the CJK symbols and kana from U+3000, the unified ideographs and the
// compatibility ideographs.
bool IsCJK(wchar c) {
  return (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0x3000 && c <= 0x33FF) || (c >= 0x4E00 && c <= 0x9FFF) ||
         (c >= 0xF900 && c <= 0xFAD9);
}
// One such character is enough to have a whole admin list treated as CJK.
bool HasCJK(const U16& s) {
  for (wchar c : s)
    if (IsCJK(c)) return true;
  return false;
}
tq7ApiImpl::TStringImpl Str(const U16& s) { return tq7ApiImpl::TStringImpl(s); }
U16 FromW(const wchar* s) { return s ? U16(s) : U16(); }

struct TContact {
  U16 label, value;
  int32 kind;
};
std::vector<TContact> ReadContacts(const tq7Api::IContactInfo& c) {
  std::vector<TContact> out;
  for (int i = 0; i < c.Count(); ++i) {
    const tq7Api::IString& l = c.GetLabel(i);
    const tq7Api::IString& v = c.GetValue(i);
    out.push_back(TContact{U16(l.GetBuffer(), size_t(l.GetLength())), U16(v.GetBuffer(), size_t(v.GetLength())),
                           c.GetType(i)});
  }
  return out;
}
// Replaces the whole list. Entries a parse did not touch survive because ReadContacts copied them
// first.
void WriteContacts(tq7Api::IContactInfo& c, const std::vector<TContact>& entries) {
  c.Clear();
  for (const TContact& e : entries) c.AddField(e.kind, Str(e.value), Str(e.label));
}

// What a parse writes.
struct TParsed {
  U16 description;
  // Both objects belong to the caller and are written in place, so a parse can fill a landmark or
  // throwaway objects alike.
  tq7ApiImpl::TAddressInfoImpl* address;
  tq7Api::IContactInfo* contacts;
};

void SetField(tq7ApiImpl::TAddressInfoImpl& a, uint32 index, const U16& text) { a.SetField(index, Str(text)); }
U16 Field(const tq7ApiImpl::TAddressInfoImpl& a, uint32 index) {
  const tq7Api::IString& f = a.GetField(index);
  return U16(f.GetBuffer(), size_t(f.GetLength()));
}

// The index after a leading "{...}" group, else 0.
int32 StartAfterBraces(const U16& t) {
  // "{12}Name" gives 4. A brace that is never closed gives 0 and is read as ordinary text.
  if (At(t, 0) != u'{') return 0;
  const int32 close = Find(t, u'}', 1);
  return close == kNone ? 0 : close + 1;
}
// The admin part between "[" (searched from `from`) and the next "]".
bool AdminPart(const U16& t, int32 from, int32& open, U16& admin) {
  // The position of the "[" is set even when the "]" is missing; FormD relies on it to find its
  // first line end.
  open = Find(t, u'[', from);
  if (open == kNone) return false;
  const int32 close = Find(t, u']', open + 1);
  if (close == kNone) return false;
  admin = Sub(t, open + 1, close);
  return true;
}

// "<X>Name[A;B](Y)" gives X in field 6, Name in field 5 and Y in field 7, and the admin list puts
// A in field 9 and B in field 13. Without a "[" the name runs to the first carriage return or to
// the end.
void FormA(const U16& t, TParsed& out) {
  int32 start = StartAfterBraces(t);
  if (At(t, start) == u'<') {
    const int32 gt = Find(t, u'>', 2);
    if (gt != kNone && gt > start) {
      SetField(*out.address, 6, Sub(t, start + 1, gt));
      start = gt + 1;
    }
  }
  const int32 b = Find(t, u'[', start);
  int32 end;
  U16 admin;
  bool hasAdmin = false;
  if (b == kNone) {
    end = Find(t, kCR, start);
    if (end == kNone) end = Len(t);
  } else {
    end = b;
    int32 open;
    hasAdmin = AdminPart(t, b, open, admin);
  }
  if (end < Len(t) - 1) {
    // Searched from the end of the name, so a parenthesis inside the name stays part of it.
    const int32 po = Find(t, u'(', end);
    const int32 pc = po == kNone ? kNone : Find(t, u')', po + 1);
    if (pc != kNone) SetField(*out.address, 7, Sub(t, po + 1, pc));
  }
  const U16 name = Sub(t, start, end);
  if (!name.empty()) SetField(*out.address, 5, name);
  if (hasAdmin && !admin.empty()) poi_text::DistributeAdmin(admin, 0, *out.address);
}

void FormB(const U16& t, TParsed& out) {
  const int32 start = StartAfterBraces(t);
  int32 open;
  U16 admin;
  // Without a complete admin part nothing is written. The search begins one character in, so a "["
  // right at the start does not count.
  if (!AdminPart(t, start + 1, open, admin)) return;
  poi_text::DistributeAdmin(admin, 1, *out.address);
  // The text before the bracket is used only if the admin list left field 9 empty, as in "Name
  // [AB]", whose single part fills just field 13.
  if (Field(*out.address, 9).empty()) SetField(*out.address, 9, Trim(Sub(t, start, open)));
}

// Here the text before the "[" goes to field 7, where FormA stores the parenthesis; without a "["
// the whole text goes there.
void FormC(const U16& t, TParsed& out) {
  const int32 start = StartAfterBraces(t);
  const int32 open = Find(t, u'[', start);
  const U16 head = Sub(t, 0, open == kNone ? Len(t) : open);
  if (!head.empty()) SetField(*out.address, 7, head);
  int32 o;
  U16 admin;
  if (AdminPart(t, start, o, admin)) poi_text::DistributeAdmin(admin, 0, *out.address);
}

// Points of interest with contact data.
void FormD(const U16& t, TParsed& out, std::vector<TContact>& contacts) {
  const int32 L = Len(t);
  const int32 start = StartAfterBraces(t);
  // The description's start is derived from this position, so the order of the searches that write
  // it is part of the result.
  int32 last = kNone;  // the result of the last search run
  int32 open = kNone;
  U16 admin;
  const bool hasAdmin = AdminPart(t, start, open, admin);
  int32 lineEnd1;
  if (open != kNone) {
    lineEnd1 = Find(t, kCR, open + 1);
    last = lineEnd1;
    if (lineEnd1 == kNone) lineEnd1 = 0;
  } else {
    lineEnd1 = Find(t, kCR, 0);
    last = lineEnd1;
    if (lineEnd1 == kNone) lineEnd1 = L;
  }
  // Line 2.
  int32 l2s = kNone, l2e = kNone;
  if (lineEnd1 < L - 1) {
    const int32 cr = Find(t, kCR, lineEnd1 + 1);
    last = cr;
    if (cr != kNone) {
      l2s = lineEnd1 + 1;
      l2e = cr;
    }
  }
  const bool hasLine2 = l2s != kNone;
  // The parenthesis.
  int32 po = Find(t, u'(', hasLine2 ? l2s : 0), pc = kNone;
  bool tookParen = false;
  U16 field7, field6, field1;
  bool has7 = false, has6 = false, has1 = false;
  // A parenthesis counts only at the start of a line or of the text; within a line it stays
  // ordinary text.
  if (po != kNone && (po == 0 || At(t, po - 1) == kCR)) {
    pc = Find(t, u')', po + 1);
    last = pc;
    if (pc != kNone && pc - po >= 2) {
      if (hasLine2 && pc < l2e) {
        field7 = Sub(t, po + 1, pc);
        has7 = tookParen = true;
        l2e = po - 1;
      } else if (At(t, pc + 1) == kCR) {
        field7 = Sub(t, po + 1, pc);
        has7 = tookParen = true;
      }
    }
  } else {
    po = kNone;
  }
  // The "<...>" of line 2 and the further "<...>" before the parenthesis.
  int32 lt = kNone, gt = kNone;
  if (hasLine2) {
    lt = Find(t, u'<', l2s);
    if (lt != kNone && lt >= l2e) lt = kNone;
    if (lt != kNone) {
      gt = Find(t, u'>', lt + 1);
      last = gt;
      if (gt != kNone && gt < l2e) {
        field6 = Sub(t, lt + 1, gt);
        has6 = true;
        if (lt == l2s) {
          l2s = gt + 2;
        } else {
          l2e = lt - 1;
        }
      } else {
        gt = kNone;
      }
    }
  }
  {
    const int32 from = lt != kNone ? lt + 1 : 0;
    const int32 lt2 = Find(t, u'<', from);
    // This group counts only when it lies before the parenthesis accepted above; without such a
    // parenthesis field 1 is not written.
    if (lt2 != kNone && lt2 > from && po != kNone && lt2 < po) {
      const int32 gt2 = Find(t, u'>', lt2 + 1);
      last = gt2;
      if (gt2 != kNone && gt2 >= lt2 + 2 && gt2 < po) {
        field1 = Sub(t, lt2 + 1, gt2);
        has1 = true;
      }
    }
  }
  // Labels.
  auto value = [&](const U16& label, int32& at, U16& v) {
    // The early return leaves last alone, so a label that is absent does not move the start of the
    // description.
    at = Find(t, label, 1);
    if (at == kNone) return false;
    const int32 from = at + Len(label);
    int32 end = Find(t, kCR, from + 1);
    last = end;
    if (end == kNone) end = L;
    v = Sub(t, from, end);
    return true;
  };
  int32 telAt = kNone, webAt = kNone, mailAt = kNone;
  U16 tel, web, mail;
  const bool hasTel = value(u"Tel:", telAt, tel);
  const bool hasWeb = value(u"Web:", webAt, web);
  const bool hasMail = value(u"Email:", mailAt, mail);
  // The description.
  int32 p = last;
  const int32 q = tookParen ? pc : (po != kNone ? po + 1 : 0);
  if (q > p) p = q + 1;
  const int32 r = has6 ? gt : (lt != kNone ? lt + 1 : 0);
  if (r > p) p = r + 1;
  if (p >= 1 && p < L - 1) {
    const int32 from = p + 1;
    const int32 cr = Find(t, kCR, from);
    U16 d = Sub(t, from, cr == kNone ? L : cr);
    // The first carriage return in the description becomes a space if text precedes it; later ones
    // stay in the text.
    if (cr != kNone && cr + 1 < L) {
      if (!d.empty()) d += u' ';
      d += Sub(t, cr + 1, L);
    }
    out.description = d;
  }
  // Written.
  const int32 limit = hasTel ? telAt : L;
  if (hasAdmin && open < limit && !admin.empty()) poi_text::DistributeAdmin(admin, 0, *out.address);
  if (hasLine2 && l2s < limit) {
    const U16 line2 = Sub(t, l2s, l2e);
    if (!line2.empty()) SetField(*out.address, 5, line2);
  }
  if (has7) SetField(*out.address, 7, field7);
  if (has6) SetField(*out.address, 6, field6);
  if (has1) SetField(*out.address, 1, field1);
  // Contacts: the phone is entry 0.
  if (hasTel) {
    // Of several numbers only the first is kept: "123,456" gives 123.
    const int32 comma = Find(tel, u',', 0);
    const U16 phone = comma == kNone ? tel : Sub(tel, 0, comma);
    if (contacts.empty()) {
      contacts.push_back(TContact{u"Tel:", phone, 0});
    } else {
      contacts[0] = TContact{u"Tel:", phone, 0};
    }
  } else if (!contacts.empty()) {
    // Without a phone in the text the entry in the phone's place is removed, so the entries behind
    // it move up.
    contacts.erase(contacts.begin());
  }
  if (hasWeb) contacts.push_back(TContact{u"Web:", web, 2});
  // (The e-mail address always gets an entry of its own: written over the
  // web entry the web address would be lost.)
  if (hasMail) contacts.push_back(TContact{u"Email:", mail, 1});
}

// Starts with an empty address and description but with the contacts already present. Types 0 to 2
// drop the first contact, types 3 and 4 leave that to FormD, and other types keep the contacts and
// end with an empty address.
void Parse(const U16& text, int32 type, TParsed& out, const IPoiResources* res) {
  const U16 t = Trim(text);
  out.description.clear();
  out.address->Clear();
  std::vector<TContact> contacts = ReadContacts(*out.contacts);
  // No resource object or no such text gives an empty string, so a parse also runs without
  // resources.
  auto str = [&](uint32 id) {
    tq7PWString s;
    if (res && res->GetText(id, s)) return FromW(s.GetString());
    return U16();
  };
  switch (type) {
    case 0:
      FormA(t, out);
      out.description = str(129);
      if (!contacts.empty()) contacts.erase(contacts.begin());
      break;
    case 1:
      FormB(t, out);
      // Without the check a parse without resources would give a lone "/", which the name step
      // would take as the name.
      if (res) out.description = str(176) + u"/" + str(181);
      if (!contacts.empty()) contacts.erase(contacts.begin());
      break;
    case 2:
      FormC(t, out);
      out.description = str(143);
      if (!contacts.empty()) contacts.erase(contacts.begin());
      break;
    case 3:
    case 4:
      FormD(t, out, contacts);
      break;
    default:
      break;
  }
  // The forms store raw pieces, for instance " B" from the list "A; B; C", so the blanks are
  // removed here for all fields at once.
  for (uint32 i = 0; i < tq7Api::IAddressInfo::kFieldCount; ++i) SetField(*out.address, i, Trim(Field(*out.address, i)));
  WriteContacts(*out.contacts, contacts);
}

// The value chooses the form in Parse: 0 is FormA, 1 FormB, 2 FormC. No form belongs to 5. Kinds
// 11 and 12 do not come here, as ApplyType gives them 3.
int32 LocationTypeOfKind(uint8 kind) {
  if (kind <= 7 || kind == 15 || kind == 16) return 1;
  if (kind == 14 || kind == 17 || kind == 18 || kind == 255) return 0;
  if (kind == 8) return 2;
  return 5;
}

void ApplyType(CJSRLandmark& l, uint8 kind, uint8 subtype) {
  l.value1 = subtype;
  if (kind == 11 || kind == 12) {
    l.kind = 3;
    l.value2 = 0x6000000;
    // Subtype 5 is stored as 0x105. The icon step writes the bare subtype to the same member, so
    // the type step has to run after it.
    l.value1 = subtype | 0x100;
  } else {
    l.value2 = 0x2000000;
    l.kind = LocationTypeOfKind(kind);
  }
}

// Only the low four bits of the level count: 0x12 is treated as 2 and gives 8. The kind matters at
// level 4 alone, where kind 255 gives 32 with subtype 0 and 48 with another one.
uint8 ResultKindBits(uint8 level, uint8 kind, uint8 subtype) {
  switch (level & 15) {
    case 0: return subtype ? 2 : 4;
    case 1: return 4;
    case 2:
    case 3: return 8;
    case 4: return kind == 14 ? 16 : kind == 255 ? (subtype ? 48 : 32) : 0;
    default: return 0;
  }
}

}  // namespace

namespace poi_text {

// Reverses the parts of each bracket group that holds a CJK character: a group of three parts 1;
// 2; 3 becomes 3; 2; 1, while groups without CJK stay as they are. DistributeAdmin turns a CJK
// list round once more, so the two must be changed together.
std::u16string ReverseCJKGroups(const std::u16string& text) {
  U16 t = text;
  int32 i = 0;
  for (;;) {
    int32 a = kNone;
    for (int32 k = i; k < Len(t); ++k)
      if (t[size_t(k)] == u'[' || t[size_t(k)] == u']') {
        a = k;
        break;
      }
    if (a == kNone) break;
    int32 b = kNone;
    for (int32 k = a + 1; k < Len(t); ++k)
      if (t[size_t(k)] == u'[' || t[size_t(k)] == u']') {
        b = k;
        break;
      }
    // A bracket without a partner ends the work and leaves the rest of the text unchanged.
    if (b == kNone) break;
    const U16 inner = Sub(t, a + 1, b);
    if (HasCJK(inner)) {
      std::vector<U16> parts;
      size_t from = 0;
      for (;;) {
        const size_t at = inner.find(u"; ", from);
        parts.push_back(inner.substr(from, at == U16::npos ? U16::npos : at - from));
        if (at == U16::npos) break;
        from = at + 2;
      }
      U16 joined;
      for (size_t k = parts.size(); k-- > 0;) {
        joined += parts[k];
        if (k) joined += u"; ";
      }
      t = Sub(t, 0, a + 1) + joined + Sub(t, b, Len(t));
      b = a + 1 + Len(joined);
    }
    i = b + 1;
  }
  return t;
}

// Spreads an admin list over the address fields from its end. "A;B;C" puts C in field 13; A and B
// then go to fields 8 and 9 in mode 0, but to 9 and 10 in mode 1. With six parts the last goes to
// field 14, the fifth to 13 and the first four to 8 through 11.
void DistributeAdmin(const std::u16string& admin, int mode, tq7ApiImpl::TAddressInfoImpl& address) {
  if (admin.empty()) return;
  std::vector<U16> parts;
  size_t from = 0;
  for (;;) {
    const size_t at = admin.find(u';', from);
    parts.push_back(admin.substr(from, at == U16::npos ? U16::npos : at - from));
    if (at == U16::npos) break;
    from = at + 1;
  }
  // After this the first part of a CJK list is handled as the last one, so the steps below need
  // just one order.
  if (HasCJK(admin)) std::reverse(parts.begin(), parts.end());
  size_t rest = parts.size();
  if (parts.size() <= 5) {
    SetField(address, 13, Trim(parts.back()));
    rest -= 1;
  } else {
    SetField(address, 14, Trim(parts.back()));
    SetField(address, 13, Trim(parts[parts.size() - 2]));
    rest -= 2;
  }
  static const uint32 k1[] = {9}, k2a[] = {8, 9}, k2b[] = {9, 10}, k3[] = {9, 10, 11}, k4[] = {8, 9, 10, 11};
  const uint32* fields = nullptr;
  switch (rest) {
    case 1: fields = k1; break;
    case 2: fields = mode == 1 ? k2b : k2a; break;
    case 3: fields = k3; break;
    case 4: fields = k4; break;
    // Reached with a single part, where nothing is left, and from seven parts up, where more than
    // four are left; only the fields set above are then filled.
    default: return;
  }
  for (size_t i = 0; i < rest; ++i) SetField(address, fields[i], parts[i]);
}

}  // namespace poi_text

bool CEnginePoiResources::GetText(uint32 id, tq7PWString& out) const {
  // The user-interface texts of the loaded language, which the scene holds.
  CSceneMgr* scene = CStaticData::Exists() ? CStaticData::GetSceneMgr() : nullptr;
  const wchar* text = scene ? scene->GetUIStrings().GetString(id) : nullptr;
  // The output is left as it was; Parse then uses an empty text.
  if (!text) return false;
  out.Assign(text);
  return true;
}

uint32 CEnginePoiResources::GetIconId(uint8 kind, uint8 subtype) const {
  return uint32(tq7Api::IconImpl::GetIconIdForKind(kind, subtype));
}

const CEnginePoiResources& CEnginePoiResources::Get() {
  // Made at the first call and shared by the later ones.
  static const CEnginePoiResources resources;
  return resources;
}

// Parts whose flag is not set are mostly left as they are, so a landmark can be filled in several
// calls. The type step comes before the address step because Parse chooses its form by l.kind;
// without kFillType the kind the landmark already holds decides.
void CSearchModelHelper::FillLandmarkFromPOI(const ISearchResultsPOI::IItemPOI& item, CJSRLandmark* landmark,
                                             uint32 flags) {
  if (!landmark) {
    TQ7_LOG(TQ7_LOG_ERROR, "CSearchModelHelper::FillLandmarkFromPOI - failed to fill landmark data!");
    return;
  }
  CJSRLandmark& l = *landmark;
  const uint8 kind = item.GetKind(), sub = item.GetSubtype();
  if (flags & kFillCodes) {
    l.resultClass = item.GetResultClass();
    l.SetTaggedValue(kResultKey, u"_MA", uint32(item.GetCodeA()));
    l.SetTaggedValue(kResultKey, u"_MC", uint32(item.GetCodeB()));
    l.SetTaggedValue(kResultKey, u"_ML", item.GetLevelCode());
    l.resultFlags = ResultKindBits(item.GetLevelCode(), kind, sub);
  }
  if (flags & kFillCoordinates) {
    vec3 p;
    item.GetPosition(p);
    tq7ApiImpl::TQualifiedCoordinates c;
    // The item counts in 1e-5 degree with longitude in x, while Set takes the latitude first: x
    // 1950000 and y 4750000 become 47.5 and 19.5. The height z is passed on unscaled.
    c.GetCoordinates().Set(p.y / 100000.0, p.x / 100000.0, p.z);
    l.SetQualifiedCoordinates(c);
    vec3 e;
    if ((kind == 11 || kind == 12) && item.GetEntrancePosition(e))
      l.GetEntranceLocations()->Add(1, tq7ApiImpl::TCoordinates(e.y / 100000.0, e.x / 100000.0, e.z));
    const int32 number = item.GetNumber();
    const int32 side = item.GetSide();
    // Negative numbers and 0x7FFFFFFF mean no number. Number 12 with side 1 adds "~~12" and
    // ">>Left side"; a side other than 0 and 1 counts as right.
    if ((number >= 0 && number != 0x7FFFFFFF) || side != 0) {
      tq7ApiImpl::CListImpl<tq7Api::IString, tq7ApiImpl::TStringImpl> texts;
      l.GetExtraTexts(texts);
      char buf[32];
      if (number >= 0 && number != 0x7FFFFFFF) {
        std::snprintf(buf, sizeof buf, "~~%d", int(number));
        texts.Add(tq7ApiImpl::TStringImpl(buf));
      }
      if (side != 0) texts.Add(tq7ApiImpl::TStringImpl(side == 1 ? ">>Left side" : ">>Right side"));
      l.SetExtraTexts(texts);
    }
  }
  // Kind 255 gets subtype and icon only when m_bIconFlag is set. Without resources the subtype is
  // still written and the icon id stays as it was.
  if ((flags & kFillIcon) && (kind != 255 || m_bIconFlag)) {
    l.value1 = sub;
    if (m_pResources) l.SetIconId(m_pResources->GetIconId(kind, sub));
  }
  if (flags & kFillType) ApplyType(l, kind, sub);
  U16 text;
  if (flags & (kFillAddress | kFillName)) text = FromW(item.GetText());
  if (flags & kFillAddress) {
    TParsed parsed{U16(), &l.Address(), &l.GetContactInfo()};
    Parse(poi_text::ReverseCJKGroups(text), l.kind, parsed, m_pResources);
    l.SetDescription(Str(parsed.description));
    if (kind == 17) {
      // Copied before the coordinates are unset below, so the reference keeps the position the
      // landmark had.
      m_reference.CopyFrom(l);
      tq7ApiImpl::TQualifiedCoordinates unset;  // latitude and longitude 2147483647.0
      unset.Invalidate();
      l.SetQualifiedCoordinates(unset);
    } else if (kind == 18) {
      const U16 field5 = Field(l.Address(), 5);
      tq7ApiImpl::TQualifiedCoordinates own;
      own.Assign(l.GetQualifiedCoordinates());
      // The copy replaces address and coordinates, hence the two values saved above. The result
      // has the reference's address with its own field 5 text in field 16, and its own position.
      l.CopyFrom(m_reference);
      SetField(l.Address(), 16, field5);
      l.SetQualifiedCoordinates(own);
    }
  }
  if (flags & kFillName) {
    const int32 i = Find(text, u'[', 0);
    U16 name;
    // No text stands before a "[", so the description serves as the name.
    if (i < 1) {
      if (flags & kFillAddress) {
        const tq7Api::IString& d = l.GetDescription();
        name = U16(d.GetBuffer(), size_t(d.GetLength()));
      } else {
        ApplyType(l, kind, sub);
        // Only the description is wanted here, so the parse writes into throwaway objects and the
        // landmark's address and contacts stay untouched. ApplyType had to run first, because
        // Parse goes by l.kind.
        tq7ApiImpl::TAddressInfoImpl address;
        tq7ApiImpl::TContactInfoImpl contacts;
        TParsed parsed{U16(), &address, &contacts};
        Parse(poi_text::ReverseCJKGroups(text), l.kind, parsed, nullptr);
        name = parsed.description;
      }
    } else if (kind == 16) {
      // At most three characters after the bracket are taken: "Name [USA]" gives USA in field 14
      // and the name "Name".
      SetField(l.Address(), 14, Sub(text, i + 1, i + 4));
      name = Trim(Sub(text, 0, i));
    } else if (kind == 15) {
      name = Sub(text, 0, i);
      const size_t space = name.rfind(u' ');
      // A last word of exactly two characters is split off: in "Town TX[USA]" the space is at 4,
      // which is 7 - 3, so TX goes to field 12 and Town becomes the name and field 11.
      if (space != U16::npos && int32(space) == Len(name) - 3) {
        SetField(l.Address(), 12, Sub(name, Len(name) - 2, Len(name)));
        name = Sub(name, 0, int32(space));
      }
      name = Trim(name);
      SetField(l.Address(), 11, name);
    } else {
      // With a "[" at index 1 only one character precedes it, and the whole text becomes the name.
      name = Trim(i >= 2 ? Sub(text, 0, i) : text);
    }
    l.SetName(Str(name));
  }
  // Written on every call, whatever the flags are.
  l.poiType = item.GetExtraByte();
}
