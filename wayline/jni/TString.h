// The bridge's engine string: a UTF-16 text in a buffer of its own, made
// from Java strings, start parameters and the texts the host hands over.
#pragma once
#include <ApiString.h>

namespace tq7Api {

class TString : public IString {
 public:
  TString();
  TString(const IString& other);
  TString(const TString& other);
  explicit TString(const char16_t* text);
  TString(const char16_t* text, int count);
  explicit TString(const char* utf8);
  ~TString() override;
  TString& operator=(const TString& other);

  int Assign(const IString& other) override;
  int AssignUtf8(const char* text, int byteCount) override;
  int Assign(const char16_t* text, int count) override;
  int Assign(const char32_t* text, int count) override;
  // The units, or null when the string holds no text.
  const char16_t* GetBuffer() const override;
  int GetLength() const override;
  int CompareNoCase(const IString& other) const override;
  int Compare(const IString& other) const override;
  int Compare(const char* utf8) const override;

  // Appends the other string; false only when the new buffer could not be
  // allocated.
  bool Append(const TString& other);
  bool operator<(const TString& other) const { return Compare(other) < 0; }

  // Decodes UTF-8 into at most `room` units (one per input byte at most):
  // sequences cut short by a following byte or the input's end are dealt
  // with as the engine's texts always were; four-byte sequences give a
  // surrogate pair. Returns the number of units written.
  static int DecodeUtf8(const unsigned char* in, int count, char16_t* out, int room);

 private:
  struct Holder {
    char16_t* units = nullptr;
  };
  void Reset();
  void CopyUnits(const char16_t* text, int count);
  Holder* m_holder;
};

}  // namespace tq7Api
