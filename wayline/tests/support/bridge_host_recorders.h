// What the Java host's listeners are told, each as one text in order: a
// compass listener ("{heading, accuracy, v3, v4} ", "<status> "), a cloud
// listener ("ok ", "error N ", "updated <path> ") and a confirmation
// listener ("<answer> ", a social-network answer as "<answer>@<network> ").
#pragma once
#include <CommonUiApi.h>
#include <PositionApi.h>

#include <cstdio>
#include <string>

#include "Engine/Graphics/NavInstructions/NavInstructionsServices.h"
#include "Platform/DString.h"

namespace wayline_test {

class CompassEventsRecorder : public tq7Api::ICompassListener {
 public:
  void CompassDataUpdated(const tq7Api::TCompassData& d) override {
    char line[160];
    snprintf(line, sizeof line, "{%g, %g, %g, %g} ", d.heading, d.accuracy, d.value3, d.value4);
    events += line;
  }
  void CompassStatusChanged(int32 status) override { events += std::to_string(status) + " "; }
  std::string events;
};

class CloudEventsRecorder : public tq7Api::ICloudContentListener,
                      public tq7Api::ICloudAuthorizationListener,
                      public tq7Api::ICloudSyncListener {
 public:
  void onConfirmation() override { events += "ok "; }
  void onError(int32 code) override { events += "error " + std::to_string(code) + " "; }
  void onContentUpdated(const tq7PWString& path) override {
    events += "updated " + std::string(tq7PAString(path).GetString()) + " ";
  }
  std::string events;
};

struct ConfirmationEventsRecorder : tq7Api::ITQ7CommonUiConfirmationListener, tq7Api::ITQ7SocialNetworkConfirmationListener {
  void OnConfirmation(int answer) override { events += std::to_string(answer) + " "; }
  void OnSocialNetworkConfirmation(int32 answer, int32 network) override {
    events += std::to_string(answer) + "@" + std::to_string(network) + " ";
  }
  std::string events;
};

}  // namespace wayline_test
