// What the navigation instructions' controller tells the application's
// listeners: the release logging switched (into a journal shared by several
// listeners, each line "name:on" or "name:off"; a listener may leave while
// it is told), sound starts
// (counted), the social network answers ("refused N [flag]", "accepted N"),
// the map list changes (their codes; a listener may leave while it is
// told) and, on the outer side, the online events ("maps N", "event a+b",
// "status a*b").
#pragma once
#include <string>
#include <vector>

#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/Graphics/NavInstructions/NavInstructionsServices.h"
#include "Platform/DString.h"

namespace wayline_test {

class LoggingListener : public tq7Api::ITQ7LoggingListener {
 public:
  LoggingListener(std::vector<std::string>* j, const char* n) : journal(j), name(n) {}
  void OnReleaseLogging(bool on) override {
    journal->push_back(name + (on ? ":on" : ":off"));
    if (removeSelf) CNavInstructionsRenderer::GetInstance()->RemoveLoggingListener(this);
  }
  std::vector<std::string>* journal;
  std::string name;
  bool removeSelf = false;
};

class SoundListener : public tq7Api::ITQ7PlaySoundListener {
 public:
  void OnPlaySoundStarted() override { ++started; }
  int32 started = 0;
};

class SocialNetworkAnswers : public tq7Api::ITQ7SocialNetworkConfirmationListener {
 public:
  void OnSocialNetworkRefused(int32 network, bool flag) override {
    heard.push_back("refused " + std::to_string(network) + (flag ? " flag" : ""));
  }
  void OnSocialNetworkAccepted(int32 network) override { heard.push_back("accepted " + std::to_string(network)); }
  std::vector<std::string> heard;
};

class MapListCodes : public IMapListListener {
 public:
  void OnMapListChanged(int32 code) override {
    codes.push_back(code);
    if (leave) CNavInstructionsRenderer::GetInstance()->RemoveMapListListener(this);
  }
  std::vector<int32> codes;
  bool leave = false;
};

class OuterOffboardEvents : public IOffboardEventListener {
 public:
  void OnMapListChanged(int32 code) override { heard.push_back("maps " + std::to_string(code)); }
  void OnOffboardEvent(int32 a, int32 b) override { heard.push_back("event " + std::to_string(a + b)); }
  void OnOffboardStatus(int32 a, int32 b) override { heard.push_back("status " + std::to_string(a * b)); }
  std::vector<std::string> heard;
};

}  // namespace wayline_test
