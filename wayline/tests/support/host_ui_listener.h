// The host application's UI listener as the Java side answers it: the
// device's e-mail and user accounts a test fills (and the writes the engine
// makes to them), the features the test says the host has; what the engine
// tells or asks the host is recorded: shop connection changes, content
// download notices, network questions, rating and sharing the application,
// the magnetic-field detection state, social network posts, backlight and
// automatic colour switches and position notices. Every other
// call keeps the interface's own answer.
#pragma once
#include <CommonUiListener.h>
#include <ExtrasManagerApi.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "Platform/DString.h"
#include "Platform/Periphery/ApiString.h"

namespace wayline_test {

class HostUiListener : public tq7Api::ITQ7CommonUIListener {
 public:
  struct Account {
    int32 type = -1;
    std::string name, id;
  };

  static std::string Text(const tq7Api::IString& s) {
    return tq7PAString(tq7PWString(s.GetBuffer(), uint32(s.GetLength()))).GetString();
  }
  static void Assign(tq7Api::IString& out, const std::string& text) { out.AssignUtf8(text.c_str(), int(text.size())); }

  // Features.
  bool IsFeatureSupported(int32_t feature) override { return features.count(feature) != 0; }

  // Accounts.
  int32_t GetEmailAccountsCount() override { return int32_t(emails.size()); }
  bool GetEmailAccount(int32_t index, tq7Api::IString& out) override {
    if (index < 0 || size_t(index) >= emails.size()) return false;
    Assign(out, emails[size_t(index)]);
    return true;
  }
  void GetCurrentUserAccount(int32_t& type, tq7Api::IString& name, tq7Api::IString& id) override {
    type = current.type;
    Assign(name, current.name);
    Assign(id, current.id);
  }
  void GetUserAccount(int32_t provider, tq7Api::IString& name, tq7Api::IString& id) override {
    const Account& a = byType[provider];
    Assign(name, a.name);
    Assign(id, a.id);
  }
  void SetCurrentUserAccount(int32_t type, const tq7Api::IString& name, const tq7Api::IString& id) override {
    current = {type, Text(name), Text(id)};
    writes.push_back("current " + std::to_string(type) + " " + current.name + " " + current.id);
  }
  void SetUserAccount(int32_t type, const tq7Api::IString& name, const tq7Api::IString& id) override {
    byType[type] = {type, Text(name), Text(id)};
    writes.push_back("type " + std::to_string(type) + " " + Text(name) + " " + Text(id));
  }

  // Notices and questions.
  void OnShopConnectionStatusChanged(bool connected) override { shopStatus.push_back(connected); }
  void OnNetworkConnectionNeeded(tq7Api::ITQ7CommonUiConfirmationListener* l) override {
    networkQuestions.push_back(l);
  }
  void OnItemDownloadStarted(tq7Api::IExtrasItem* item) override { NoteDownload("started", item, 0); }
  void OnItemDownloadProgress(tq7Api::IExtrasItem* item, int32_t percent) override {
    NoteDownload("progress", item, percent);
    downloadProgress.push_back(percent);
  }
  void OnItemDownloadCompleted(tq7Api::IExtrasItem* item, int32_t result) override {
    NoteDownload("completed", item, result);
    downloadResults.push_back(result);
  }
  void OnItemStatusChanged(tq7Api::IExtrasItem* item) override {
    NoteDownload("status", item, item ? int32(item->GetStatus()) : -1);
  }
  void RateThisApp() override { appCalls.push_back("rate"); }
  void ShareThisApp(const tq7Api::IString& subject, const tq7Api::IString& message) override {
    appCalls.push_back("share " + Text(subject) + " / " + Text(message));
  }
  void SetMagneticFieldDetectionState(bool on) override { magneticDetection.push_back(on); }
  void OnSwitchBacklight(bool on) override { backlight.push_back(on); }
  void OnAutomaticColorsNotification(bool day) override { automaticColours.push_back(day); }
  void OnPositionInfoUpdated(const tq7Api::IPosition* p, int32_t status) override {
    positionValid.push_back(p && p->IsValid());
    positionStatuses.push_back(status);
  }
  void PostSocialNetworkMessage(int32_t network, const tq7Api::IString& text) override {
    socialPosts.push_back(std::to_string(network) + " " + Text(text));
  }

  std::set<int32_t> features;
  std::vector<std::string> emails;
  Account current;
  std::map<int32, Account> byType;
  std::vector<std::string> writes;
  std::vector<bool> shopStatus;
  std::vector<tq7Api::ITQ7CommonUiConfirmationListener*> networkQuestions;
  // Download notices but the progress ones ("started 0", "completed -3",
  // "status 2"), the percentages and results, each item's type and id.
  std::vector<std::string> downloadEvents;
  std::vector<int32> downloadProgress, downloadResults, itemTypes;
  std::vector<int64> itemIds;
  std::vector<std::string> appCalls;
  std::vector<bool> magneticDetection;
  std::vector<std::string> socialPosts;
  // The backlight switches and automatic colour switches (true: day) heard;
  // each position notice's validity and status.
  std::vector<bool> backlight, automaticColours, positionValid;
  std::vector<int32_t> positionStatuses;

 private:
  void NoteDownload(const char* what, tq7Api::IExtrasItem* item, int32 value) {
    if (item) {
      itemTypes.push_back(item->GetType());
      itemIds.push_back(item->GetId());
    }
    if (std::string(what) != "progress") downloadEvents.push_back(std::string(what) + " " + std::to_string(value));
  }
};

}  // namespace wayline_test
