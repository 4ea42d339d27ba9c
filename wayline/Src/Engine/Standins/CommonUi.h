// Stand-ins of what the common-UI services and the UI models hand to the
// engine: the common-UI settings store and a settings row's value. The
// common UI and its models replace this file with their own headers.
#pragma once
#include "Platform/TQ7Types.h"

namespace tq7Api {

class ITQ7CommonUiSettings {
 public:
  virtual ~ITQ7CommonUiSettings() {}
  // True with the value stored in out when the loaded store holds the key;
  // out is left untouched otherwise.
  virtual bool GetBool(uint32 key, bool* out) = 0;
  virtual bool GetInt(uint32 key, int32* out) = 0;
  virtual bool SetBool(uint32 key, bool value) = 0;
};

}  // namespace tq7Api

namespace mvc {

class IValue {
 public:
  virtual ~IValue() {}
  virtual bool GetBool() const = 0;
  virtual void SetBool(bool value) = 0;
};

}  // namespace mvc

// The application's top-level screen controller as far as the settings
// accessors reach it: one instance, holding the common-UI settings store
// (none until the application sets it).
class CTopLevelControllerStandin {
 public:
  static CTopLevelControllerStandin* GetInstance() {
    static CTopLevelControllerStandin instance;
    return &instance;
  }
  tq7Api::ITQ7CommonUiSettings* GetCommonUiSettings() const { return commonUiSettings; }
  tq7Api::ITQ7CommonUiSettings* commonUiSettings = nullptr;
};
