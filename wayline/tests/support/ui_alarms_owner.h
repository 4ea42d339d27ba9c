// The UI alarms' owner as the alarms manager answers it: each alarm display
// it is asked for (type, visibility, change, last flag, value and the
// landmark's id, -2 without one) and each shown landmark's name and place,
// the alarm flags set; guiding and a usable position as a test sets them.
#pragma once
#include <ostream>
#include <string>
#include <vector>

#include "Engine/JSR293/Landmarks/JSRLandmark.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiAlarms.h"

namespace wayline_test {

struct AlarmDisplay {
  int32 type, visible, changed, last;
  float value;
  int32 landmark;  // its id, -2 without one
  bool operator==(const AlarmDisplay& o) const {
    return type == o.type && visible == o.visible && changed == o.changed && last == o.last && value == o.value &&
           landmark == o.landmark;
  }
};
inline std::ostream& operator<<(std::ostream& os, const AlarmDisplay& d) {
  return os << "(" << d.type << ", " << d.landmark << ", " << d.visible << ", " << d.changed << ", " << d.value
            << ", " << d.last << ")";
}

class UiAlarmsOwnerRecorder : public tq7Api::IUiAlarmsOwner {
 public:
  void DisplayAlarm(int32 type, const tq7Api::ILandmark* lm, int32 visible, int32 changed, float value,
                    int32 last) override {
    shown.push_back({type, visible, changed, last, value, lm ? lm->GetId() : -2});
    if (!lm) return;
    const auto& name = static_cast<const CJSRLandmark*>(lm)->GetName();
    const std::u16string text(name.GetBuffer() ? name.GetBuffer() : u"");
    const tq7Api::ICoordinates& at = const_cast<tq7Api::ILandmark*>(lm)->GetQualifiedCoordinates().GetCoordinates();
    landmarks.push_back({std::string(text.begin(), text.end()), at.GetLatitude(), at.GetLongitude()});
  }
  struct Shown {
    std::string name;
    double latitude, longitude;
  };
  std::vector<Shown> landmarks;
  void SetAlarmFlag(int32 on) override { flags.push_back(on); }
  bool IsGuidingOrSimulating(int32) override { return guiding; }
  bool HasUsablePositionInForeground() override { return usable; }
  tq7Api::ITQ7CommonUiSettings* GetUiSettings() override { return nullptr; }
  std::vector<AlarmDisplay> shown;
  bool usable = false;
  std::vector<int32> flags;
  bool guiding = true;
};

}  // namespace wayline_test
