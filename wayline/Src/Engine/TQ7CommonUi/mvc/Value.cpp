/*
 * Stores a typed value as text: the setters write the text and its kind, and the number getters
 * parse it back on each call. Bounds and step are further CValue objects owned by the value, and
 * DeleteBounds frees the three together. Formatting checks the display format against the kind,
 * then prints into one process-wide string. A bound or step that is absent reads as the shared
 * empty value.
 */
#include "Engine/TQ7CommonUi/mvc/Value.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "Platform/DString.h"
#include "Platform/System.h"

namespace mvc {

namespace {

std::string Utf8(const tq7Api::IString& text) {
  tq7PAString a;
  a.AssignW(text.GetBuffer() ? text.GetBuffer() : u"");
  return std::string(a.GetString());
}

tq7ApiImpl::TStringImpl& Scratch() {
  // Process-wide, emptied on every use; never freed.
  static tq7ApiImpl::TStringImpl* const s = new tq7ApiImpl::TStringImpl();
  return *s;
}

// The conversion letters a display format may use for each kind: exactly
// one conversion, of the kind's class, besides any number of "%%".
bool FormatFits(const std::string& f, IValue::ValueType type) {
  // For a Real, "%.2f km" passes: flags, width and precision are skipped and 'f' is accepted. "%d
  // %d" fails on the count, and "%ld" or "%*d" fails because 'l' and '*' are not accepted letters.
  // A format without a conversion passes too.
  int conversions = 0;
  for (size_t i = 0; i < f.size(); ++i) {
    if (f[i] != '%') continue;
    if (i + 1 < f.size() && f[i + 1] == '%') {
      ++i;
      continue;
    }
    size_t j = i + 1;
    while (j < f.size() && std::string("-+ #0").find(f[j]) != std::string::npos) ++j;
    while (j < f.size() && f[j] >= '0' && f[j] <= '9') ++j;
    if (j < f.size() && f[j] == '.') {
      ++j;
      while (j < f.size() && f[j] >= '0' && f[j] <= '9') ++j;
    }
    // A '%' with no letter after it, as at the end of "50%", is refused.
    if (j >= f.size()) return false;
    const char c = f[j];
    const bool ok = (type == IValue::Real) ? std::string("fFeEgG").find(c) != std::string::npos
                    : (type == IValue::String) ? c == 's'
                                               : std::string("diuxXc").find(c) != std::string::npos;
    if (!ok) return false;
    ++conversions;
    i = j;
  }
  return conversions <= 1;
}

}  // namespace

CValue::CValue(const wchar* text) {
  tq7ApiImpl::TStringImpl t(text ? text : u"");
  setValueAsString(t);
}

CValue::CValue(const CValue& other)
    : IValue(), tq7Alloc(), valueType(other.valueType), isSet(other.isSet) {
  // The pointer members start as null, so an unbounded source leaves them that way. Bounds, step
  // and format are copied into new objects, so the two values never free the same one.
  valueText.Assign(other.valueText.GetBuffer());
  if (other.isBounded()) {
    lowerBound = new CValue(*other.lowerBound);
    upperBound = new CValue(*other.upperBound);
    iterationStep = other.iterationStep ? new CValue(*other.iterationStep) : new CValue();
  }
  if (other.displayFormat) displayFormat = new tq7ApiImpl::TStringImpl(other.displayFormat->GetBuffer());
}

CValue::~CValue() {
  DeleteBounds();
  delete displayFormat;
}

void CValue::DeleteBounds() {
  delete lowerBound;
  delete upperBound;
  delete iterationStep;
  // Null pointers make a second call harmless and send the getters back to the shared empty value.
  lowerBound = upperBound = iterationStep = nullptr;
}

void CValue::SetText(const char* utf8) { valueText.Assign(utf8); }

CValue& CValue::operator=(const IValue& other) {
  switch (other.getType()) {
    case None:
      reset();
      break;
    case Boolean:
      setValueAsBoolean(other.getValueAsBoolean());
      break;
    case Integer:
      setValueAsInt(other.getValueAsInt());
      break;
    case Real:
      // Reads the number without snapping, so the copy keeps the stored value and not the rounded
      // one.
      setValueAsReal(other.getValueAsReal(false));
      break;
    case String:
      if (&other != this) setValueAsString(*other.getValueAsString());
      break;
    default:
      TQ7_ASSERT_TEXT(false, "unknown value type");
      return *this;
  }
  // For self-assignment the bounds must survive: deleting them below would destroy the very data
  // to be copied.
  if (&other == this) return *this;
  DeleteBounds();
  delete displayFormat;
  displayFormat = nullptr;
  if (other.isBounded()) {
    lowerBound = new CValue();
    upperBound = new CValue();
    iterationStep = new CValue();
    *lowerBound = *other.getLowerBoundValue();
    *upperBound = *other.getUpperBoundValue();
    *iterationStep = *other.getIterationStep();
  }
  if (const tq7Api::IString* f = other.getFormat()) displayFormat = new tq7ApiImpl::TStringImpl(f->GetBuffer());
  return *this;
}

// Parsing stops at the first character that is not part of an integer: "2.750000" gives 2 and
// "abc" gives 0. The boolean getter builds on this, so 0.5 reads as false.
int32 CValue::getValueAsInt() const { return int32(std::atoi(Utf8(valueText).c_str())); }

double CValue::getValueAsReal(bool snapToStep) const {
  const double v = std::strtod(Utf8(valueText).c_str(), nullptr);
  if (!snapToStep || !iterationStep) return v;
  const double s = std::strtod(Utf8(iterationStep->valueText).c_str(), nullptr);
  // An empty step text reads as 0 and leaves the value unsnapped. The negated test also catches a
  // step that is not a number.
  if (!(s > 0.000001)) return v;
  // Rounds to the nearest multiple of the step, counted from zero, with halves going away from
  // zero. With step 5, 13 gives 2.6 + 0.5 = 3.1, cut to 3, so 15; an upper bound of 14 then takes
  // it back to 10.
  const double n = v > 0 ? v / s + 0.5 : v / s - 0.5;
  double r = s * double(int32(n));
  if (upperBound && r > upperBound->getValueAsReal(false)) r -= s;
  if (lowerBound && r < lowerBound->getValueAsReal(false)) r += s;
  return r;
}

CValue* CValue::GetMinValue() const { return lowerBound ? lowerBound : GetSharedEmptyValue(); }
CValue* CValue::GetMaxValue() const { return upperBound ? upperBound : GetSharedEmptyValue(); }
CValue* CValue::GetStepValue() const { return iterationStep ? iterationStep : GetSharedEmptyValue(); }
IValue* CValue::getLowerBoundValue() const { return GetMinValue(); }
IValue* CValue::getUpperBoundValue() const { return GetMaxValue(); }
IValue* CValue::getIterationStep() const { return GetStepValue(); }

void CValue::setValueAsBoolean(bool value) {
  isSet = true;
  valueType = Boolean;
  SetText(value ? "1" : "0");
}

void CValue::setValueAsInt(int32 value) {
  isSet = true;
  valueType = Integer;
  // The longest int32 text, "-2147483648", needs 12 bytes with its terminator.
  char b[16];
  std::snprintf(b, sizeof b, "%d", int(value));
  SetText(b);
}

void CValue::setValueAsReal(double value) {
  isSet = true;
  valueType = Real;
  // "%f" writes the largest double with 309 digits before the point, so a small buffer would cut
  // it. Six decimals are kept: 0.0000001 is stored as "0.000000".
  char b[512];
  std::snprintf(b, sizeof b, "%f", value);
  SetText(b);
}

void CValue::setValueAsString(const tq7Api::IString& value) {
  isSet = true;
  valueType = String;
  // Given its own text, the value only changes kind: an Integer 5 becomes the String "5".
  if (&value == &valueText) return;
  valueText.Assign(value.GetBuffer(), value.GetLength());
}

void CValue::setValueAsString(const wchar* text) {
  if (!text) return;
  tq7ApiImpl::TStringImpl t(text);
  setValueAsString(t);
}

void CValue::setBounded(bool bounded) {
  // Earlier bounds are dropped even when bounded stays true, so pointers obtained from the bound
  // getters end here.
  DeleteBounds();
  if (!bounded) return;
  lowerBound = new CValue();
  upperBound = new CValue();
  iterationStep = new CValue();
}

void CValue::setFormat(const tq7Api::IString& format) {
  // The copy is made before the old format is deleted, because the argument may be that very
  // object, obtained from getFormat.
  tq7ApiImpl::TStringImpl* copy = new tq7ApiImpl::TStringImpl();
  copy->Assign(format.GetBuffer(), format.GetLength());
  delete displayFormat;
  displayFormat = copy;
}

const tq7Api::IString* CValue::getFormattedValue() const {
  tq7ApiImpl::TStringImpl& out = Scratch();
  // Emptied first, so that every early return gives empty text and not the previous result.
  out.Assign(u"");
  if (!displayFormat) return &out;
  if (valueType == None || valueType > String) {
    TQ7_ASSERT_TEXT(false, "unknown value type");
    return &out;
  }
  const std::string f = Utf8(*displayFormat);
  // A format that does not fit the kind (from a language file, say) is never
  // handed to printf: it would read an argument that is not there.
  if (!FormatFits(f, valueType)) return &out;
  std::string text(64, '\0');
  // The first pass prints into 64 bytes. If snprintf reports 100 characters, the buffer grows to
  // 101 and the second pass fits.
  for (int attempt = 0; attempt < 2; ++attempt) {
    int n = 0;
    switch (valueType) {
      case Boolean:
        n = std::snprintf(&text[0], text.size(), f.c_str(), int(getValueAsBoolean()));
        break;
      case Integer:
        n = std::snprintf(&text[0], text.size(), f.c_str(), int(getValueAsInt()));
        break;
      case Real:
        n = std::snprintf(&text[0], text.size(), f.c_str(), getValueAsReal(true));
        break;
      default:
        n = std::snprintf(&text[0], text.size(), f.c_str(), Utf8(valueText).c_str());
        break;
    }
    if (n < 0) return &out;
    if (size_t(n) < text.size()) {
      text.resize(size_t(n));
      break;
    }
    text.assign(size_t(n) + 1, '\0');
  }
  out.Assign(text.c_str());
  return &out;
}

void CValue::MakeUnitFormat(const char* numberFormat, const tq7Api::IString& unit, tq7ApiImpl::TStringImpl* out) {
  if (!out) return;
  std::string f = numberFormat ? numberFormat : "";
  for (char c : Utf8(unit)) {
    f += c;
    // With "%.0f " and the unit "%", the format becomes "%.0f %%", which prints 5 as "5 %".
    if (c == '%') f += '%';
  }
  out->Assign(f.c_str());
}

CValue* NewValue(bool value) { return new CValue(value); }
CValue* NewValue(int32 value) { return new CValue(value); }
CValue* NewValue(const tq7Api::IString& text) { return new CValue(text.GetBuffer()); }
void DeleteValue(IValue* value) { delete value; }

}  // namespace mvc

// Every absent bound or step shares this object, so callers must not set a value on it.
mvc::CValue* GetSharedEmptyValue() {
  // Never freed: callers keep the pointer for the life of the process. Made
  // with the global allocator so that it outlives the memory manager too.
  static mvc::CValue* const s_empty = [] {
    void* p = ::operator new(sizeof(mvc::CValue));
    return ::new (p) mvc::CValue();
  }();
  return s_empty;
}
