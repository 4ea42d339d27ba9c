// The form of the search by coordinates: its title, and two groups, each a
// hint with one row for latitude and longitude; made and launched by its
// Create (the screen controller factory's screen 17).
#pragma once
#include "Engine/Standins/ControllerLauncher.h"

namespace mvc {

class SearchCoordinatesController : public Displayable {
 public:
  enum { kTitleText = 530, kLatitudeText = 94, kLongitudeText = 95, kRowKind = 1 };
  struct TGroup {
    const char* hint;
    int32 rowLabelText;  // the UI text of its one row
    int32 rowKind;
  };
  SearchCoordinatesController();
  // Makes the controller and launches it: the launch's result.
  static int32 Create();
  // Shows the form view of the launcher's form view factory and reports its
  // result to the launcher (none: 0).
  void display() override;
  void closeView(bool) override {}
  void destroy() override { delete this; }

  int32 GetTitleText() const { return kTitleText; }
  uint32 GetGroupCount() const { return 2; }
  const TGroup& GetGroup(uint32 i) const { return m_groups[i < 2 ? i : 1]; }

 private:
  TGroup m_groups[2];
};

}  // namespace mvc
