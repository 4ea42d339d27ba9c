// The screen controller's side of the alert screens and of the landmark
// stores as the alert tests play it: the Alerts store, account service, UI
// sound player, settings and map a test hands it; the area calls (of the
// alerts and of the stores' alert zones, in one list), status-bar texts,
// dialogs, social requests and posts, messages, history entries, deletions
// and details recorded; a position only when the test gives a fix.
#pragma once
#include <stdio.h>

#include <string>
#include <vector>

#include "Engine/JSR293/Landmarks/JSRLandmark.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiLandmarkStore.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiSoundPlayer.h"
#include "Engine/TQ7CommonUi/mvc/alerts/AlertController.h"
#include "Engine/TQ7CommonUi/mvc/alerts/AlertsHost.h"
#include "Platform/Periphery/ApiString.h"

namespace wayline_test {

// One object plays both host interfaces, so alert screens and landmark stores given the same
// instance write into the same recordings, in the order the calls came. The service pointers are
// handed back as the test set them, null until then, and nothing here deletes them. Most other
// calls only append a line of text or raise a counter, which the test reads afterwards from the
// public fields.
class ControllerSide : public mvc::IAlertsHost, public tq7CommonUi::ILandmarkStoreHost {
 public:
  // The converted text is a temporary that lives until the end of this statement, so it is copied
  // into the returned string.
  static std::string Utf8(const tq7PWString& s) { return std::string(tq7PAString(s.GetString()).GetString()); }
  static std::string Utf8(const tq7Api::IString& s) {
    return std::string(tq7PAString(s.GetBuffer(), s.GetLength()).GetString());
  }

  // mvc::IAlertsHost
  tq7CommonUi::CTQ7CommonUiLandmarkStore* GetAlertsStore() override { return store; }
  void AddAlertArea(double la, double lo, int32 radius, const tq7PWString& id) override {
    char b[96];
    // Latitude comes first, as in "add 42.5063,1.5218 100 " before the id. The id is appended
    // outside the buffer, so its length cannot cut the line.
    snprintf(b, sizeof b, "add %.4f,%.4f %d ", la, lo, radius);
    areas.push_back(b + Utf8(id));
  }
  void RemoveAlertArea(const tq7PWString& id) override { areas.push_back("remove " + Utf8(id)); }
  tq7Api::ILoginService* GetAccountService() override { return login; }
  bool IsStatusBarNotificationOn() override { return statusBar; }
  void ShowStatusBarText(const tq7PWString& text, int32 duration, int32 kind) override {
    // Recorded whatever statusBar says, since the switch is only reported by
    // IsStatusBarNotificationOn; a test that turns it off looks for a missing entry here.
    statusTexts.push_back(Utf8(text) + " " + std::to_string(duration) + " " + std::to_string(kind));
  }
  int32 GetAudioStatus() override { return audio; }
  void SpeakText(const tq7PWString& text) override {
    // Spoken text leaves no record of its own: it goes to the player, and without one it is
    // dropped.
    if (player) player->PlayText(tq7ApiImpl::TStringImpl(text.GetString()), false);
  }
  void RequestSocialNetworkPost(const tq7Api::ILandmark& alert, int32 network, int32 kind) override {
    socialRequests.push_back(Utf8(alert.GetName()) + " " + std::to_string(network) + " " + std::to_string(kind));
  }
  void ConnectSocialNetwork(mvc::IAlertController* e, const tq7Api::ILandmark& alert, int32 network) override {
    // Only the latest controller is kept, as a plain pointer, so that a test can reach it after
    // the call; it must still be alive then.
    editor = e;
    connects.push_back(Utf8(alert.GetName()) + " " + std::to_string(network));
  }
  bool HasSocialNetwork() override { return social; }
  void PostSocialMessage(int32 network, const tq7PWString& text) override {
    // The network comes before the text here, while the request and connect records start with the
    // landmark's name.
    posts.push_back(std::to_string(network) + " " + Utf8(text));
  }
  void ShowMessage(const tq7PWString& text) override { messages.push_back(Utf8(text)); }
  void UpdateHistoryEntry(const tq7Api::ILandmark& l) override { history.push_back(Utf8(l.GetName())); }
  int32 GetDistanceUnit() override { return unit; }
  void CloseAlertEditor() override { ++refreshes; }
  void PopToMap() override { ++pops; }
  void DeleteCustomPlace(const tq7Api::ILandmark& l) override { deleted.push_back(Utf8(l.GetName())); }
  void ShowLocationDetails(const tq7Api::ILandmark& l, bool onMap, mvc::Displayable* parent, int32 origin) override {
    // Both alternatives carry their own spaces: origin 3 gives "Home on map 3" or "Home 3".
    details.push_back(Utf8(l.GetName()) + (onMap ? " on map " : " ") + std::to_string(origin));
    detailsParent = parent;
  }

  tq7Api::ITQ7CommonUiSettings* GetUiSettings() override { return settings; }

  // tq7CommonUi::ILandmarkStoreHost
  tq7Api::ITQ7CommonUiSettings* GetSettings() override { return settings; }
  int32 GetCurrentPosition(tq7Api::ICoordinates& out) override {
    // Without a fix the caller gets -21 and its coordinates stay as they were.
    if (!fix) return -21;
    out.Set(fixLat, fixLon, 0);
    return 0;
  }
  tq7Api::IMapService* GetMapService() override { return map; }
  tq7PWString GetCloudFolder() override { return tq7PWString(u""); }
  void UpdateContentOnCloud(const tq7PWString&) override {}
  // Forwarding to the alert call keeps one format and one list for both sides, and a subclass that
  // overrides AddAlertArea sees the stores' zones too.
  void AddAlertZone(double la, double lo, int32 radius, const tq7PWString& id) override { AddAlertArea(la, lo, radius, id); }
  void RemoveAlertZone(const tq7PWString& id) override { RemoveAlertArea(id); }

  tq7CommonUi::CTQ7CommonUiLandmarkStore* store = nullptr;
  tq7Api::ILoginService* login = nullptr;
  tq7Api::UiSoundPlayer* player = nullptr;
  tq7Api::ITQ7CommonUiSettings* settings = nullptr;
  tq7Api::IMapService* map = nullptr;
  mvc::IAlertController* editor = nullptr;
  // fix starts off, so a test that needs a position sets it together with fixLat and fixLon.
  bool statusBar = true, social = true, fix = false;
  double fixLat = 0, fixLon = 0;
  int32 audio = 1, unit = 0, refreshes = 0, pops = 0;
  mvc::Displayable* detailsParent = nullptr;
  std::vector<std::string> areas, statusTexts, socialRequests, connects, posts, messages, history, deleted, details;
};

}  // namespace wayline_test
