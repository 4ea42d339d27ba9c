// Named settings in an INI text file: a current section (initially
// "DEFAULT"), keys and section names upper-cased at the interface, values
// stored as text. Reads and writes are answered from memory; the file is
// written ten seconds after the last access, on Close, or when the service
// is deleted. Use the service on the thread that ticks the engine's timers.
#pragma once
#include "ApiString.h"

namespace tq7Api {

class ISettingsService {
 public:
  virtual ~ISettingsService() {}                                                    // 0, 1
  // The path of the settings file (the result of the assignment).
  virtual int GetFilePath(IString& out) = 0;                                        // 2
  // Writes pending changes and drops the settings from memory; the next
  // access reads the file again.
  virtual void Close() = 0;                                                         // 3
  virtual void SetSection(const IString& name) = 0;                                 // 4
  virtual void SetDefaultSection() = 0;                                             // 5
  // 1 when stored; 0 for a key holding "=", CR or LF or starting with "[",
  // or a text value holding CR or LF (these could not be read back).
  virtual int SetStringValue(const IString& key, const IString& value) = 0;         // 6
  virtual int SetBoolValue(const IString& key, bool value) = 0;                     // 7
  virtual int SetIntValue(const IString& key, int value) = 0;                       // 8
  virtual int SetDoubleValue(const IString& key, double value) = 0;                 // 9
  // The stored text, or the default, assigned to out; answers out.
  virtual IString& GetStringValue(const IString& key, const IString& def, IString& out) = 0;  // 10
  // False only for the stored texts "false" and "0".
  virtual bool GetBoolValue(const IString& key, bool def) = 0;                      // 11
  // The leading decimal integer of the stored text (0 when there is none).
  virtual int GetIntValue(const IString& key, int def) = 0;                         // 12
  virtual double GetDoubleValue(const IString& key, double def) = 0;                // 13
};

}  // namespace tq7Api
