// ISO codes, languages and voices of the public interface. A code packs up
// to four ASCII letters, the first in the low byte ("eng" is 0x00676E65);
// its type is its letter count minus 2: 0 two letters (ISO 639-1 language,
// ISO 3166-1 alpha-2 country), 1 three letters (ISO 639-2, alpha-3), 2 four
// letters (ISO 15924 script).
#pragma once
#include <stdint.h>

#include "ApiString.h"

namespace tq7Api {

class IISOCode {
 public:
  virtual ~IISOCode() {}                                         // 0, 1
  virtual void Assign(const IISOCode& other) = 0;                // 2
  // 2 to 4 characters, else -15 and an empty code.
  virtual int Set(const IString& text) = 0;                      // 3
  // The first length (2 to 4) characters; -15 and an empty code otherwise.
  virtual int Set(const char* text, int length) = 0;             // 4
  virtual int SetCode(uint32_t code) = 0;                        // 5
  virtual const IString& GetString() const = 0;                  // 6
  virtual const char* GetStringA() const = 0;                    // 7
  virtual uint32_t GetCode() const = 0;                          // 8
  virtual bool IsOfType(int type) const = 0;                     // 9
  virtual void Release() = 0;                                    // 10
};

// A language: language (three letters), region (three letters) and script
// (four letters) codes, a variant (0, 256, 512) and a display name.
class ILanguage {
 public:
  virtual ~ILanguage() {}                                        // 0, 1
  virtual void Assign(const ILanguage& other) = 0;               // 2
  virtual void SetName(const IString& name) = 0;                 // 3
  virtual const IString& GetName() const = 0;                    // 4
  virtual void SetLanguageCode(const IISOCode& code) = 0;        // 5
  virtual const IISOCode& GetLanguageCode() const = 0;           // 6
  virtual void SetRegionCode(const IISOCode& code) = 0;          // 7
  virtual const IISOCode& GetRegionCode() const = 0;             // 8
  virtual void SetScriptCode(const IISOCode& code) = 0;          // 9
  virtual const IISOCode& GetScriptCode() const = 0;             // 10
  virtual void SetVariant(int variant) = 0;                      // 11
  virtual int GetVariant() const = 0;                            // 12
  virtual bool IsRightToLeft() const = 0;                        // 13
  // "language-region-script-variant" (variant 0, 1 or 2; empty parts stay
  // empty: "eng---0").
  virtual const IString& GetCodeString() = 0;                    // 14
  virtual const char* GetCodeStringA() = 0;                      // 15
  virtual void Release() = 0;                                    // 16
};

// A voice: a human recording or a computer (text-to-speech) voice.
class IVoice {
 public:
  enum TType { eHuman = 0, eComputer = 1 };
  virtual ~IVoice() {}                                           // 0, 1
  virtual const IString& GetName() const = 0;                    // 2
  virtual const ILanguage& GetLanguage() const = 0;              // 3
  virtual void Release() = 0;                                    // 4
  virtual const IString& GetPath() const = 0;                    // 5
  virtual int GetType() const = 0;                               // 6
};

}  // namespace tq7Api
