/*
 * Reads and writes an alert's settings in the extra texts of its landmark, and splits the e-mail
 * address text. Each read copies the texts into a vector and leaves the search to GetAlertLine;
 * the typed getters then parse the result. A write changes such a copy and hands the whole list
 * back. Nothing is cached, so a getter sees the landmark's current texts.
 */
#include "Engine/TQ7CommonUi/mvc/alerts/AlertFields.h"

#include <math.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "Engine/TQ7CommonUi/TQ7CommonUiUtil.h"
#include "Platform/Periphery/ApiList.h"
#include "Platform/Periphery/ApiString.h"
#include "Platform/Text/RegExp.h"

namespace mvc {

namespace {

using TextList = tq7ApiImpl::CListImpl<tq7Api::IString, tq7ApiImpl::TStringImpl>;

std::u16string Units(const tq7Api::IString& s) { return std::u16string(s.GetBuffer(), s.GetLength()); }
std::string Narrow(const tq7PWString& s) { return std::string(tq7PAString(s.GetString()).GetString()); }

// Null entries are skipped, so a write that follows also returns the list without them.
std::vector<std::u16string> Texts(const tq7Api::ILandmark& landmark) {
  TextList list;
  landmark.GetExtraTexts(list);
  std::vector<std::u16string> out;
  for (int i = 0; i < list.Count(); ++i)
    if (const tq7Api::IString* s = list.GetAt(i)) out.push_back(Units(*s));
  return out;
}

}  // namespace

void GetAlertField(tq7PWString& out, const tq7Api::ILandmark* landmark, const wchar* key) {
  // Cleared before the checks, so an early return can't leave the caller's old value in place.
  out = tq7PWString(u"");
  if (!landmark || !key) return;
  out = tq7PWString(GetAlertLine(Texts(*landmark), key).c_str());
}

tq7PWString GetAlertField(const tq7Api::ILandmark* landmark, const wchar* key) {
  tq7PWString out;
  GetAlertField(out, landmark, key);
  return out;
}

// Only leading digits count: "1" and "2x" are true, while "0", "yes" and an empty field are false.
bool GetAlertFlag(const tq7Api::ILandmark* landmark, const wchar* key) {
  return strtol(Narrow(GetAlertField(landmark, key)).c_str(), nullptr, 10) != 0;
}

double GetAlertNumber(const tq7Api::ILandmark* landmark, const wchar* key) {
  const double v = strtod(Narrow(GetAlertField(landmark, key)).c_str(), nullptr);
  // strtod accepts "inf" and "nan" and overflows to infinity, so those results are turned into 0
  // here.
  return isfinite(v) ? v : 0.0;
}

int64 GetAlertInteger64(const tq7Api::ILandmark* landmark, const wchar* key) {
  return int64(strtoll(Narrow(GetAlertField(landmark, key)).c_str(), nullptr, 10));
}

// A null value is stored as the bare key, which reads back as empty; the entry is not removed.
void SetAlertField(tq7Api::ILandmark& landmark, const wchar* key, const wchar* value) {
  if (!key) return;
  std::vector<std::u16string> texts = Texts(landmark);
  SetAlertLine(texts, key, value ? value : u"");
  TextList list;
  for (const std::u16string& t : texts) {
    tq7ApiImpl::TStringImpl s(t.c_str());
    list.Add(s);
  }
  landmark.SetExtraTexts(list);
}

void SetAlertField(tq7Api::ILandmark& landmark, const wchar* key, const tq7PWString& value) {
  SetAlertField(landmark, key, value.GetString());
}

// Addresses are appended to out, which is not cleared, so pass an empty list to get only this
// text's. A false result can still leave entries in it.
bool SplitEmailAddresses(const tq7Api::IString& text, tq7Api::IList<tq7Api::IString>& out, bool validate) {
  if (text.GetLength() == 0) return false;
  tq7PRegExp* re = tq7PRegExp::Create();
  if (!re) return false;
  re->SetUTF8(true);
  // The lazy group stops at the first separator or the end: "a@x;b@y" yields "a@x", then "b@y".
  re->SetPattern("(.+?)(?:[,;]|$)");
  int32 found = 0;
  bool valid = true;
  if (re->Compile() == 1) {
    re->SetText(tq7PAString(text.GetBuffer(), text.GetLength()));
    tq7PAString address;
    re->ClearArgs();
    re->AddStringArg(&address);
    CTQ7CommonUiUtil* util = validate ? CTQ7CommonUiUtil::Get() : nullptr;
    while (re->FindAndConsume() == 1) {
      if (address.IsEmpty()) continue;
      const tq7ApiImpl::TStringImpl entry(tq7PWString(address.GetString()).GetString());
      out.Add(entry);
      ++found;
      // One bad address fails the whole call but the loop goes on, so the later ones are still
      // added. Without the util object no address counts as valid.
      if (validate && (!util || !util->IsValidEmailAddress(entry))) valid = false;
      address.Empty();
    }
  }
  // Reached after a failed Compile too, so the expression is released on that path; found is then
  // 0 and the result false.
  tq7PRegExp::Destroy(re);
  return found > 0 && valid;
}

}  // namespace mvc
