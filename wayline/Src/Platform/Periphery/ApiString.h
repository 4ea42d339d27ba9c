// The public API's text value and the engine's two implementations: the
// value type of every API object and the icon service's string. The one
// definition of both for the whole engine.
#pragma once
#include <ApiString.h>

#include <string>

#include "Platform/DString.h"
#include "Platform/StrOps.h"
#include "Platform/System.h"

namespace tq7Api {

namespace ApiStringCompare {

inline int32 Sign(int32 v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

// Reported as the string unit reports a null text; compares as empty.
inline bool BufferPresent(const wchar* p, int32 line) {
  if (p) return true;
  Assert(false, u"pszStr != NULL", u"Platform/StringBaseW", line);
  return false;
}

inline int32 NoCase(const wchar* own, const IString& other) {
  const wchar* b = other.GetBuffer();
  if (!BufferPresent(b, 122)) return own && *own ? 1 : 0;
  return Sign(TQ7StrICmpNoAccent(own, b));
}

// Over the other's length only (the icon service's compare).
inline int32 Prefix(const wchar* own, const IString& other) {
  const wchar* b = other.GetBuffer();
  if (!BufferPresent(b, 87)) return own && *own ? 1 : 0;
  return Sign(TQ7StrNCmp(own, b, uint32(other.GetLength())));
}

// Whole texts, unit by unit.
inline int32 Whole(const wchar* own, const IString& other) {
  const wchar* b = other.GetBuffer();
  if (!BufferPresent(b, 87)) return own && *own ? 1 : 0;
  return Sign(TQ7StrCmp(own, b));
}

inline int32 Narrow(const wchar* own, const char* other) {
  tq7PWString decoded;
  if (other) decoded.AssignUTF8(other);
  const wchar* b = other ? decoded.GetString() : nullptr;
  if (!BufferPresent(b, 80)) return own && *own ? 1 : 0;
  return Sign(TQ7StrCmp(own, b));
}

// The assignments of the interface's slots onto a wide string; a null text
// empties it.
inline int32 AssignUnits(tq7PWString& s, const wchar* text, int32 count) {
  if (!text || count <= 0) {
    s.Empty();
    return 0;
  }
  s.AssignN(text, uint32(count));
  return 0;
}
inline int32 AssignUtf8Bytes(tq7PWString& s, const char* text, int32 bytes) {
  if (!text || bytes <= 0) {
    s.Empty();
    return 0;
  }
  s.AssignUTF8N(text, uint32(bytes));
  return 0;
}
inline int32 AssignCodePoints(tq7PWString& s, const char32_t* text, int32 count) {
  if (!text || count <= 0) {
    s.Empty();
    return 0;
  }
  static_assert(sizeof(char32_t) == sizeof(uint32), "code points are 32 bits");
  s.AssignUTF32(reinterpret_cast<const uint32*>(text), uint32(count));
  return 0;
}

}  // namespace ApiStringCompare

namespace Icon {

class String : public IString, public tq7PWString {
 public:
  String() {}
  explicit String(const wchar* text) : tq7PWString(text) {}
  explicit String(const char* text) : tq7PWString(text) {}

  int32 Assign(const IString& other) override { return Assign(other.GetBuffer(), other.GetLength()); }
  int32 AssignUtf8(const char* text, int32 bytes) override {
    return ApiStringCompare::AssignUtf8Bytes(*this, text, bytes);
  }
  int32 Assign(const wchar* text, int32 count) override { return ApiStringCompare::AssignUnits(*this, text, count); }
  int32 Assign(const char32_t* text, int32 count) override {
    return ApiStringCompare::AssignCodePoints(*this, text, count);
  }
  using tq7PWString::Assign;
  const wchar* GetBuffer() const override { return GetString(); }
  int32 GetLength() const override { return int32(TQ7StrLen(GetString())); }
  int32 CompareNoCase(const IString& other) const override { return ApiStringCompare::NoCase(GetString(), other); }
  int32 Compare(const IString& other) const override { return ApiStringCompare::Prefix(GetString(), other); }
  int32 Compare(const char* other) const override { return ApiStringCompare::Narrow(GetString(), other); }
  using IString::IsEmpty;
  using IString::Set;
};

}  // namespace Icon
}  // namespace tq7Api

namespace tq7ApiImpl {

// The engine's text value: an IString holding a wide string.
class TStringImpl : public tq7Api::IString {
 public:
  TStringImpl() {}
  explicit TStringImpl(const wchar* text) : m_text(text) {}
  // UTF-8 text (paths and plain ASCII words).
  explicit TStringImpl(const char* text) { m_text.AssignUTF8(text ? text : ""); }
  explicit TStringImpl(const std::u16string& text) : m_text(text.c_str()) {}
  TStringImpl(const TStringImpl& other) : tq7Api::IString(), m_text(other.m_text) {}
  TStringImpl& operator=(const TStringImpl& other) {
    m_text = other.m_text;
    return *this;
  }

  int32 Assign(const tq7Api::IString& other) override { return Assign(other.GetBuffer(), other.GetLength()); }
  int32 AssignUtf8(const char* text, int32 bytes) override {
    return tq7Api::ApiStringCompare::AssignUtf8Bytes(m_text, text, bytes);
  }
  int32 Assign(const wchar* text, int32 count) override {
    return tq7Api::ApiStringCompare::AssignUnits(m_text, text, count);
  }
  int32 Assign(const char32_t* text, int32 count) override {
    return tq7Api::ApiStringCompare::AssignCodePoints(m_text, text, count);
  }
  const wchar* GetBuffer() const override { return m_text.GetString(); }
  int32 GetLength() const override { return int32(TQ7StrLen(m_text.GetString())); }
  int32 CompareNoCase(const tq7Api::IString& other) const override {
    return tq7Api::ApiStringCompare::NoCase(m_text.GetString(), other);
  }
  int32 Compare(const tq7Api::IString& other) const override {
    return tq7Api::ApiStringCompare::Whole(m_text.GetString(), other);
  }
  int32 Compare(const char* other) const override { return tq7Api::ApiStringCompare::Narrow(m_text.GetString(), other); }

  // The engine's own setters and a copy of the text.
  void Assign(const wchar* text) { m_text.Assign(text ? text : u""); }
  void Assign(const char* text) { m_text.AssignUTF8(text ? text : ""); }
  void Assign(const std::u16string& text) { m_text.Assign(text.c_str()); }
  std::u16string Text() const { return std::u16string(m_text.GetString() ? m_text.GetString() : u""); }
  const tq7PWString& Wide() const { return m_text; }

 private:
  tq7PWString m_text;
};

}  // namespace tq7ApiImpl
