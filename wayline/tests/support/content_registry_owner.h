// The content manager's side of the content registry and the shop browser:
// the items that vanished or were installed are noted by id; whether an
// account is signed in is the test's. The shop browser's owner adds the
// signed-in session "S1" and the shop address the test gives.
#pragma once
#include <vector>

#include "Engine/Extras/ContentItemRegistry.h"
#include "Engine/Extras/ContentStoreBrowser.h"
#include "Engine/Extras/ContentStoreItem.h"

namespace wayline_test {

struct ContentRegistryOwner : CContentItemRegistry::IOwner {
  void OnItemVanished(CContentStoreItem* item) override { vanished.push_back(int64(item->GetId())); }
  bool IsSignedIn() override { return signedIn; }
  void OnItemInstalled(CContentStoreItem* item) override { installed.push_back(int64(item->GetId())); }
  std::vector<int64> vanished, installed;
  bool signedIn = false;
};

// A signed-in shop; its address is the test's.
struct SignedInShopOwner : CContentStoreBrowser::IOwner {
  tq7PAString GetSessionString() override { return tq7PAString("S1"); }
  tq7PAString GetShopAddress() override { return address; }
  tq7PAString GetLanguageCodeText() override { return tq7PAString(); }
  int32 GetDataSavePolicy() override { return 0; }
  void OnItemVanished(CContentStoreItem* item) override { vanished.push_back(int64(item->GetId())); }
  bool IsSignedIn() override { return true; }
  void OnItemInstalled(CContentStoreItem* item) override { installed.push_back(int64(item->GetId())); }
  tq7PAString address;
  std::vector<int64> vanished, installed;
};

}  // namespace wayline_test
