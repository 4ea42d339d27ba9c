// Stand-ins of what the common-UI services and the UI models hand to the
// engine: a settings row's value and the top-level controller holding the
// settings store (whose interface is the public one). The common UI and its
// models replace this file with their own headers.
#pragma once
#include <TQ7CommonUiSettings.h>

#include "Platform/TQ7Types.h"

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
