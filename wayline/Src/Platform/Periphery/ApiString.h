// The public API's text value and the engine's two implementations: the
// plain value type and the icon service's string.
#pragma once
#include "Platform/DString.h"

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
  int32 CompareNoCase(const IString& other) const override;
  int32 Compare(const IString& other) const override;
  int32 Compare(const char* other) const override;
};

}  // namespace Icon
}  // namespace tq7Api

namespace tq7ApiImpl {

// The engine's text value: an IString holding a wide string.
class TStringImpl : public tq7Api::IString {
 public:
  TStringImpl() {}
  explicit TStringImpl(const wchar* text) : m_text(text) {}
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
  int32 CompareNoCase(const tq7Api::IString& other) const override;
  int32 Compare(const tq7Api::IString& other) const override;
  int32 Compare(const char* other) const override;

 private:
  tq7PWString m_text;
};

}  // namespace tq7ApiImpl
