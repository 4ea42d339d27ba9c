// A host application for the screen controller that has exactly the
// features it is given (its feature query), and does nothing else.
#pragma once
#include <set>

#include "Engine/Graphics/NavInstructions/NavInstructionsServices.h"

namespace wayline_test {

class FeatureHost : public ITQ7CommonUiHost {
 public:
  explicit FeatureHost(std::set<int32> features) : m_features(std::move(features)) {}
  bool IsFeatureSupported(int32 feature) override {
    asked.insert(feature);
    return m_features.count(feature) != 0;
  }
  void OnUIInitialized(bool) override {}
  void OnLayoutChanged() override {}
  void OnUnmute() override {}
  bool GetAndroidAPILevel(int32&) override { return false; }
  std::set<int32> asked;

 private:
  std::set<int32> m_features;
};

}  // namespace wayline_test
