// Shared fixture of the periphery tests.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "Platform/DString.h"
#include "Platform/Logger.h"
#include "Platform/System.h"
#include "Platform/TQ7Platform.h"
#include "../Platform/platform_fixture.h"

namespace periphery_test {

inline std::string N(const wchar* s) { return s ? std::string(tq7PAString(s).GetString()) : std::string(); }
inline std::u16string W(const std::string& s) {
  tq7PWString w(s.c_str());
  return std::u16string(w.GetString());
}

// The platform tests' fixture (fresh platform record, captured log, a heap
// that fails on request) with the soft error of this thread.
class PeripheryTest : public testing_platform::PlatformTest {
 protected:
  int32 ErrorType() {
    tq7PException* e = tq7PException::GetLast();
    return e ? e->type : 0;
  }
  std::string ErrorFile() {
    tq7PException* e = tq7PException::GetLast();
    return e ? N(e->file) : std::string();
  }
  void ClearError() {
    tq7PException* e = tq7PException::GetLast();
    if (e) e->type = 0;
  }
  uint32 Usage() { return tq7Platform::Get()->GetMemMgr()->GetUsage(); }
};

using testing_platform::FailingHeap;

}  // namespace periphery_test
