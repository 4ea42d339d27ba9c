// An interface string whose buffer is null though its length says 100.
#pragma once
#include "Platform/Periphery/ApiString.h"

namespace wayline_test {

class NullText : public tq7ApiImpl::TStringImpl {
 public:
  const wchar* GetBuffer() const override { return nullptr; }
  int32 GetLength() const override { return 100; }
};

}  // namespace wayline_test
