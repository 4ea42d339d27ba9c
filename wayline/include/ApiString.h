// The text of the public interface: a UTF-16 string object passed by pointer
// or reference, so that the engine, the common UI and the Java bridge never
// share a string class.
#pragma once

namespace tq7Api {

class IString {
 public:
  virtual ~IString() {}                                             // 0, 1
  // All assignments return 0; a null text empties the string.
  virtual int Assign(const IString& other) = 0;                     // 2
  virtual int AssignUtf8(const char* text, int byteCount) = 0;      // 3
  virtual int Assign(const char16_t* text, int count) = 0;          // 4
  virtual int Assign(const char32_t* text, int count) = 0;          // 5
  // Zero-terminated, never null.
  virtual const char16_t* GetBuffer() const = 0;                    // 6
  // Units up to the terminator.
  virtual int GetLength() const = 0;                                // 7
  // -1, 0 or 1, ignoring case and diacritics.
  virtual int CompareNoCase(const IString& other) const = 0;        // 8
  // -1, 0 or 1, unit by unit.
  virtual int Compare(const IString& other) const = 0;              // 9
  // The text decoded as UTF-8, unit by unit.
  virtual int Compare(const char* text) const = 0;                  // 10

  // Helpers over the slots.
  int Set(const char16_t* text) {
    int n = 0;
    if (text)
      while (text[n]) ++n;
    return Assign(text, n);
  }
  int SetN(const char16_t* text, unsigned n) { return Assign(text, int(n)); }
  int SetUTF8(const char* text) {
    int n = 0;
    if (text)
      while (text[n]) ++n;
    return AssignUtf8(text, n);
  }
  bool IsEmpty() const { return GetLength() == 0; }
};

}  // namespace tq7Api
