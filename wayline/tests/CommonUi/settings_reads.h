// Reads of a common-UI settings store by id for the tests: each read must
// be answered.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include <TQ7CommonUiSettings.h>

#include "Engine/TQ7CommonUi/TQ7CommonUiSettingFile.h"
#include "Platform/Periphery/ApiString.h"

namespace settings_test {

struct StoreReads {
  tq7Api::ITQ7CommonUiSettings* reads = nullptr;
  int Int(int id) {
    int v = -12345;
    EXPECT_TRUE(reads->GetInt(id, v)) << id;
    return v;
  }
  double Double(int id) {
    double v = -12345;
    EXPECT_TRUE(reads->GetDouble(id, v)) << id;
    return v;
  }
  bool Bool(int id) {
    bool v = false;
    EXPECT_TRUE(reads->GetBool(id, v)) << id;
    return v;
  }
  std::string String(int id) {
    tq7ApiImpl::TStringImpl v;
    EXPECT_TRUE(reads->GetString(id, v)) << id;
    return tq7CommonUi::Utf8Text(v);
  }
};

}  // namespace settings_test
