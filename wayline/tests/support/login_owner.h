// The content manager's side of the login: it counts the content store
// refreshes the login asks for.
#pragma once
#include "Engine/Extras/LoginService.h"

namespace wayline_test {

struct LoginOwner : login::ILoginOwner {
  void RefreshContentStore() override { ++refreshes; }
  int refreshes = 0;
};

}  // namespace wayline_test
