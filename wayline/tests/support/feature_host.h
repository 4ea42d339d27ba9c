// A host application for the screen controller that has exactly the
// features it is given (its feature query) and keeps the social network
// confirmations it is asked for (the network and the listener a test
// answers) and the addresses of the web views it is asked to open; its
// clock is the 24-hour one unless a test says otherwise, each question of
// it counted. It does nothing else.
#pragma once
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Engine/Graphics/NavInstructions/NavInstructionsServices.h"

namespace wayline_test {

class FeatureHost : public ITQ7CommonUiHost {
 public:
  explicit FeatureHost(std::set<int32> features = {}) : m_features(std::move(features)) {}
  bool IsFeatureSupported(int32 feature) override {
    asked.insert(feature);
    return m_features.count(feature) != 0;
  }
  void OnUIInitialized(bool) override {}
  void OnLayoutChanged() override {}
  void OnUnmute() override {}
  bool GetAndroidAPILevel(int32&) override { return false; }
  void RequestSocialNetworkConfirmation(int32 network, tq7Api::ITQ7SocialNetworkConfirmationListener* l,
                                        bool) override {
    social.emplace_back(network, l);
  }
  bool Use24HoursFormat() override {
    ++clockQuestions;
    return use24Hours;
  }
  void OpenWebView(const tq7PWString&, const tq7PWString& url) override {
    webPages.push_back(url.GetString() ? std::u16string(url.GetString()) : std::u16string());
  }
  bool use24Hours = true;
  int clockQuestions = 0;
  std::vector<std::u16string> webPages;
  std::set<int32> asked;
  std::vector<std::pair<int32, tq7Api::ITQ7SocialNetworkConfirmationListener*>> social;

 private:
  std::set<int32> m_features;
};

}  // namespace wayline_test
