// The public API's text value and the engine's two implementations: the
// plain value type and the icon service's string. The one definition of
// both for the whole engine (the engine's public-interface header includes
// this one).
#pragma once
#include <string>

#include "Platform/DString.h"
#include "Platform/StrOps.h"
#include "Platform/System.h"

namespace tq7Api {

class IString {
 public:
  virtual ~IString() {}                                  // 0, 1
  virtual const wchar* GetBuffer() const = 0;            // 2
  virtual uint32 GetLength() const = 0;                  // 3
  virtual int32 Set(const wchar* text) = 0;              // 4
  virtual int32 SetN(const wchar* text, uint32 n) = 0;   // 5
  virtual int32 SetUTF8(const char* text) = 0;           // 6
  virtual bool IsEmpty() const = 0;                      // 7
  // -1, 0 or 1.
  virtual int32 CompareNoCase(const IString& other) const = 0;  // 8
  // Compares at most other's length.
  virtual int32 Compare(const IString& other) const = 0;        // 9
  virtual int32 Compare(const char* other) const = 0;           // 10
};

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

inline int32 Prefix(const wchar* own, const IString& other) {
  const wchar* b = other.GetBuffer();
  if (!BufferPresent(b, 87)) return own && *own ? 1 : 0;
  return Sign(TQ7StrNCmp(own, b, other.GetLength()));
}

inline int32 Narrow(const wchar* own, const char* other) {
  tq7PWString decoded;
  if (other) decoded.AssignUTF8(other);
  const wchar* b = other ? decoded.GetString() : nullptr;
  if (!BufferPresent(b, 80)) return own && *own ? 1 : 0;
  return Sign(TQ7StrCmp(own, b));
}

}  // namespace ApiStringCompare

namespace Icon {

class String : public IString, public tq7PWString {
 public:
  String() {}
  explicit String(const wchar* text) : tq7PWString(text) {}
  explicit String(const char* text) : tq7PWString(text) {}

  const wchar* GetBuffer() const override { return GetString(); }
  uint32 GetLength() const override { return tq7PWString::GetLength(); }
  int32 Set(const wchar* text) override { return Assign(text); }
  int32 SetN(const wchar* text, uint32 n) override { return AssignN(text, n); }
  int32 SetUTF8(const char* text) override { return AssignUTF8(text); }
  bool IsEmpty() const override { return tq7PWString::IsEmpty(); }
  int32 CompareNoCase(const IString& other) const override { return ApiStringCompare::NoCase(GetString(), other); }
  int32 Compare(const IString& other) const override { return ApiStringCompare::Prefix(GetString(), other); }
  int32 Compare(const char* other) const override { return ApiStringCompare::Narrow(GetString(), other); }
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

  const wchar* GetBuffer() const override { return m_text.GetString(); }
  uint32 GetLength() const override { return m_text.GetLength(); }
  int32 Set(const wchar* text) override { return m_text.Assign(text); }
  int32 SetN(const wchar* text, uint32 n) override { return m_text.AssignN(text, n); }
  int32 SetUTF8(const char* text) override { return m_text.AssignUTF8(text); }
  bool IsEmpty() const override { return m_text.IsEmpty(); }
  int32 CompareNoCase(const tq7Api::IString& other) const override {
    return tq7Api::ApiStringCompare::NoCase(m_text.GetString(), other);
  }
  int32 Compare(const tq7Api::IString& other) const override {
    return tq7Api::ApiStringCompare::Prefix(m_text.GetString(), other);
  }
  int32 Compare(const char* other) const override { return tq7Api::ApiStringCompare::Narrow(m_text.GetString(), other); }

  // The engine's own setters and a copy of the text.
  void Assign(const wchar* text) { m_text.Assign(text ? text : u""); }
  void Assign(const char* text) { m_text.AssignUTF8(text ? text : ""); }
  void Assign(const std::u16string& text) { m_text.Assign(text.c_str()); }
  std::u16string Text() const { return std::u16string(m_text.GetString() ? m_text.GetString() : u""); }

 private:
  tq7PWString m_text;
};

}  // namespace tq7ApiImpl
