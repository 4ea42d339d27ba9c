// Stand-ins of what the common-UI services and the UI models hand to the
// engine: the top-level controller holding the
// settings store (whose interface is the public one). The common UI and its
// models replace this file with their own headers.
#pragma once
#include <TQ7CommonUiSettings.h>

#include "Platform/TQ7Types.h"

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
