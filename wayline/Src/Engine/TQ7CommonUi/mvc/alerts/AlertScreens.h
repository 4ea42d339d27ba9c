// The two parts of the alert editor's screen. The top part is a form of the
// shown channel tab: chapter 0 holds the alert's switch, name and radius,
// chapter 1 the channel's switch and its texts (the e-mail tab also its
// addresses). The bottom part is a tab bar of three icons (e-mail, Twitter,
// Facebook). Both read and change the editor that owns them.
#pragma once
#include "Engine/TQ7CommonUi/mvc/ModelItem.h"
#include "Engine/TQ7CommonUi/mvc/form/controller/GenericFormController.h"
#include "Engine/TQ7CommonUi/mvc/form/model/GenericFormModel.h"
#include "Engine/TQ7CommonUi/mvc/list/GenericControllerImpl.h"
#include "Engine/TQ7CommonUi/mvc/list/GenericModelImpl.h"

namespace mvc {

class AlertController;

class AlertTopViewController : public GenericFormController {
 public:
  enum : int32 { kEnabledText = 745, kNameText = 86, kRadiusText = 746, kEmailText = 603, kTwitterText = 766,
                 kFacebookText = 765, kAddressText = 781, kArrivingText = 747, kLeavingText = 748,
                 kTitleText = 745, kSaveText = 97 };

  // Builds the e-mail tab.
  explicit AlertTopViewController(AlertController* editor);
  ~AlertTopViewController() override;

  // The form of the channel's tab (nothing when it is shown already).
  void showChannel(int32 key);
  int32 getCurrentTab() const { return m_tab; }
  // The rows that follow the alert's switch become editable or read-only;
  // the channel switch's detail shows the editor's text.
  void syncState();
  GenericFormModelImpl* formModel() const { return m_form; }

  // The user's change reaches the editor.
  void didChangeValue(int32 g, int32 r, IValue* value) override;
  // Button 0 saves.
  void notifyButtonPressed(int32 index) override;
  void notifySubmitButtonPressed() override {}
  // The e-mail tab's address row takes the e-mail keyboard, other text rows
  // the plain one.
  enum : int32 { kPlainKeyboard = 0, kEmailKeyboard = 3 };
  int32 getKeyboardType(int32 g, int32 r) override;
  // The editor's view closes, not this part's.
  void notifyCloseView() override;

 private:
  void Notify(int32 g, int32 r);

  AlertController* m_editor;
  GenericFormModelImpl* m_form;
  int32 m_tab = -1;
};

class AlertBottomViewModel : public GenericModelImpl {
 public:
  enum : int32 { kEmailIcon = 22193, kTwitterIcon = 22196, kFacebookIcon = 22194 };
  class TabItem : public ModelItem {
   public:
    explicit TabItem(int32 icon) : m_icon(icon) {}
    int32 getContentImageId() override { return m_icon; }

   private:
    int32 m_icon;
  };

  bool initialize() override;
  int32 getStyleType() override { return 0; }
  int32 getViewPosition() override { return 2; }
  bool isGrid() override { return true; }
  bool hasSimpleText(int32) override { return false; }
  bool isEnabled(int32, int32) override { return true; }
  bool isChecked(int32 chapter, int32 item) override { return chapter == 0 && item == m_selected; }
  bool hasStatusImage(int32) override { return false; }
  bool acceptsExtrasType(tq7Api::TExtrasType) override { return false; }
  void setSelected(int32 item) { m_selected = item; }
  int32 getSelected() const { return m_selected; }

 private:
  int32 m_selected = 0;
};

class AlertBottomViewController : public GenericControllerImpl {
 public:
  explicit AlertBottomViewController(AlertController* editor);
  // A tap on a tab: the editor changes tabs (or stays on the e-mail tab).
  void didTapItem(int32 chapter, int32 item) override;
  // The screen was closed: the whole editor goes on the next tick.
  void notifyCloseView() override;
  AlertBottomViewModel* tabs() const { return static_cast<AlertBottomViewModel*>(m_model); }

 private:
  AlertController* m_editor;
};

}  // namespace mvc
