// The cloud store of the host for tests: a silent one that never answers,
// and one that records each request ("available <name>", "create <path>",
// "update <path>") and keeps the listeners it was given so that a test
// answers for the cloud.
#pragma once
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "Engine/Graphics/NavInstructions/NavInstructionsServices.h"

namespace wayline_test {

class SilentCloudSync : public tq7Api::ICloudSync {
 public:
  void requestCloudSyncAuthorization(tq7Api::ICloudAuthorizationListener*) override {}
  void requestCloudSyncDisconnect() override {}
  void isContentAvailable(const tq7PWString&, tq7Api::ICloudContentListener*) override {}
  void createContent(const tq7PWString&, tq7Api::ICloudContentListener*) override {}
  void updateContent(const tq7PWString&, tq7Api::ICloudContentListener*) override {}
  void addCloudSyncListener(tq7Api::ICloudSyncListener*) override {}
  void removeCloudSyncListener(tq7Api::ICloudSyncListener*) override {}
};

class RecordingCloudSync : public tq7Api::ICloudSync {
 public:
  void requestCloudSyncAuthorization(tq7Api::ICloudAuthorizationListener* l) override { auth = l; }
  void requestCloudSyncDisconnect() override {}
  void isContentAvailable(const tq7PWString& name, tq7Api::ICloudContentListener* l) override {
    calls.push_back("available " + Text(name));
    available[Text(name)] = l;
  }
  void createContent(const tq7PWString& path, tq7Api::ICloudContentListener*) override {
    calls.push_back("create " + Text(path));
  }
  void updateContent(const tq7PWString& path, tq7Api::ICloudContentListener*) override {
    calls.push_back("update " + Text(path));
  }
  void addCloudSyncListener(tq7Api::ICloudSyncListener* l) override { sync = l; }
  void removeCloudSyncListener(tq7Api::ICloudSyncListener* l) override {
    if (sync == l) sync = nullptr;
  }
  static std::string Text(const tq7PWString& w) { return std::string(tq7PAString(w).GetString()); }
  int Count(const std::string& call) const { return int(std::count(calls.begin(), calls.end(), call)); }
  tq7Api::ICloudAuthorizationListener* auth = nullptr;
  tq7Api::ICloudSyncListener* sync = nullptr;
  std::map<std::string, tq7Api::ICloudContentListener*> available;
  std::vector<std::string> calls;
};

}  // namespace wayline_test
