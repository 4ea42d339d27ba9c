// The alert editor's state: whether the place is watched, its name, the
// radius of the watched area and, per channel (3 e-mail, 1 Twitter, 0
// Facebook), whether it is used and its arriving and leaving texts. The form
// rows and the tab bar change it; saving writes the alert settings into the
// landmark (only the alert keys: every other extra text stays), stores it in
// the Alerts store and registers or removes the watched area. At most one
// editor exists at a time. It is the screen's controller: its view shows the
// form of the shown tab on top and the tab bar below; closing the view
// destroys the editor on the next tick.
//
// It also handles the device entering or leaving the area of an alert (the
// host watches the areas and reports the transitions by the alert's id),
// whether an editor is open or not: the first alert of the Alerts store with
// that id (case-sensitive) sends its e-mail through the account service,
// asks for its social-network posts, and its notice is shown in the status
// bar and spoken.
#pragma once
#include <map>

#include "Engine/JSR293/Landmarks/JSRLandmark.h"
#include "Engine/TQ7CommonUi/mvc/Displayable.h"
#include "Engine/TQ7CommonUi/mvc/ScreenViews.h"
#include "Engine/TQ7CommonUi/mvc/alerts/AlertsHost.h"
#include "Platform/DString.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Types.h"

namespace mvc {

struct TAlertChannel {
  tq7PWString arriving, leaving, account;
  int32 kind = -1;
  bool enabled = true;
};

// The radius row in the display unit: bounds, step and value, each a
// multiple of 50.
struct TAlertRadiusRow {
  int32 low = 0, high = 0, step = 50, value = 0;
  int32 unitTextId = 238;
};

class AlertTopViewController;
class AlertBottomViewController;

class AlertController : public Displayable, public IAlertController {
 public:
  enum : int32 { kEmail = 3, kTwitter = 1, kFacebook = 0 };
  enum : int32 { kInvalidAddressText = 622, kConnectingText = 788 };

  // A copy of the landmark is edited; mode 0 from the alerts list, 1 from
  // the location details (the stored alert of the same place is edited
  // then), and started through the controller launcher. Null for a null
  // landmark or when the stored entry cannot be read.
  static AlertController* open(const tq7Api::ILandmark* landmark, int32 mode);
  static AlertController* GetCurrent();
  // Arriving at and leaving the area of the alert with this id.
  static void onEnterAlertArea(const tq7PWString& id);
  static void onExitAlertArea(const tq7PWString& id);
  AlertController(const tq7Api::ILandmark& landmark, int32 mode);
  ~AlertController() override;
  AlertController(const AlertController&) = delete;
  AlertController& operator=(const AlertController&) = delete;

  // The radius row in the host's unit (the unit factor is kept).
  TAlertRadiusRow BuildRadiusRow();
  static int32 RoundTo50(double v);

  // Form changes of the shown tab (chapter 0: enabled, name, radius in the
  // display unit; chapter 1: the channel's switch, then its texts).
  void changeSwitch(int32 chapter, int32 row, bool value);
  void changeText(int32 chapter, int32 row, const tq7PWString& value);
  void changeRadius(int32 displayed);
  // A tap on the tab bar (0 e-mail, 1 Twitter, 2 Facebook); false when the
  // e-mail tab stays because its address text is not valid.
  bool tapTab(int32 index);
  int32 GetShownChannel() const { return m_tab; }
  int32 GetSelectedTab() const { return m_selected; }
  // The detail text of the shown channel's switch (empty: none).
  const tq7PWString& GetSwitchDetail() const { return m_switchDetail; }

  bool isEmailValid() const;
  // False when the address text is not valid (a message shows then).
  bool save();

  // IAlertController
  void disableChannel(int32 channelKey, int32 reason) override;
  void setChannelAccountText(int32 channelKey, const tq7PWString& text) override;

  // Displayable: the alert view over the two parts, made by the view
  // factory of the common-UI utility (none without one). The view hears of
  // the form's rows changing as part 0 and of the tab bar as part 1: all
  // values of a part, or one row (part, group, row).
  int32 display() override;
  void closeView(bool animated) override;
  void destroy() override;
  IView* getView() override { return m_view; }
  AlertView* GetAlertView() const { return m_view; }
  enum : int32 { kFormPart = 0, kTabsPart = 1 };
  AlertTopViewController* GetTop() const { return m_top; }
  AlertBottomViewController* GetBottom() const { return m_bottom; }

  const CJSRLandmark& GetLandmark() const { return m_landmark; }
  CJSRLandmark& GetLandmark() { return m_landmark; }
  TAlertChannel& Channel(int32 key);
  bool IsEnabled() const { return m_enabled; }
  double GetRadius() const { return m_radius; }
  double GetUnitFactor() const { return m_unitFactor; }
  const tq7PWString& GetName() const { return m_name; }
  const tq7PWString& GetAddressText() const { return m_address; }
  int32 GetMode() const { return m_mode; }

 private:
  void ShowChannel(int32 key);
  static void AreaTransition(const tq7PWString& id, bool arriving);

  CJSRLandmark m_landmark;
  tq7PWString m_name, m_address, m_switchDetail;
  bool m_enabled;
  int32 m_mode;
  double m_unitFactor = 1.0;
  double m_radius = 300.0;
  std::map<int32, TAlertChannel> m_channels;
  int32 m_tab = -1;
  int32 m_selected = 0;
  AlertTopViewController* m_top = nullptr;
  AlertBottomViewController* m_bottom = nullptr;
  AlertView* m_view = nullptr;
};

}  // namespace mvc
