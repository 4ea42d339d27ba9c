// The base of every modal question or message of the UI: what the dialog
// shows (title, message, button labels, an optional check box and busy
// indicator), its platform view from the view factory, the user's answers
// through its delegate, and destruction on a later tick once the view has
// closed.
#pragma once
#include <ApiString.h>

#include <memory>
#include <vector>

#include "Engine/TQ7CommonUi/mvc/Displayable.h"
#include "Engine/TQ7CommonUi/mvc/Views.h"
#include "Platform/Periphery/ApiString.h"

namespace mvc {

class GenericDialogViewDelegate : public IViewDelegate {
 public:
  virtual void didPushButton(int32 index) = 0;
  virtual void notifyCheckBoxStateChanged(bool) {}
};

class GenericDialogViewData : public IViewData {
 public:
  virtual tq7Api::IString* getTitle() = 0;
  virtual tq7Api::IString* getMessage() = 0;
  virtual bool hasBusyIndicator() = 0;
  virtual int32 getButtonsCount() = 0;
  // 0 <= index < getButtonsCount().
  virtual tq7Api::IString* getButtonLabel(int32 index) = 0;
  virtual bool getStyleFlag() = 0;
  virtual bool hasCheckBox() = 0;
  virtual tq7Api::IString* getCheckBoxText() = 0;
};

// The dialog's platform view (the bridge's dialog proxy).
class GenericDialogView {
 public:
  virtual ~GenericDialogView() {}
  virtual void setDelegate(GenericDialogViewDelegate* delegate) = 0;
  // Unregisters and destroys the view.
  virtual void release() = 0;
  // Asks the platform to close the dialog.
  virtual void close() = 0;
};

}  // namespace mvc

class GenericDialogImpl : public mvc::GenericDialogViewDelegate,
                          public mvc::GenericDialogViewData,
                          public mvc::Displayable {
 public:
  GenericDialogImpl();
  ~GenericDialogImpl() override;

  // mvc::Displayable.
  int32 display() override;
  void closeView(bool animated) override;
  void destroy() override;

  virtual void setTitle(const tq7Api::IString& text) { m_title.Assign(text.GetBuffer(), text.GetLength()); }
  virtual void setTitle(const wchar* text) { m_title.Assign(text ? text : u""); }
  tq7Api::IString* getTitle() override { return &m_title; }
  virtual void setMessage(const tq7Api::IString& text) { m_message.Assign(text.GetBuffer(), text.GetLength()); }
  virtual void setMessage(const wchar* text) { m_message.Assign(text ? text : u""); }
  tq7Api::IString* getMessage() override { return &m_message; }
  int32 getButtonsCount() override { return int32(m_buttonLabels.size()); }
  tq7Api::IString* getButtonLabel(int32 index) override;
  bool getStyleFlag() override { return m_styleFlag; }
  virtual void setStyleFlag(bool flag) { m_styleFlag = flag; }
  bool hasBusyIndicator() override { return m_busyIndicator; }
  bool hasCheckBox() override { return m_hasCheckBox; }
  tq7Api::IString* getCheckBoxText() override { return &m_checkBoxText; }
  virtual void setCheckBoxText(const tq7Api::IString& text);
  virtual void setCheckBoxText(const wchar* text);

  // The view reported that it closed: destruction on a later tick.
  void notifyCloseView() override { asyncDestroy(); }

  void addButton(const tq7Api::IString& label);
  void addButton(const wchar* label);
  void setBusyIndicator(bool on) { m_busyIndicator = on; }
  mvc::GenericDialogView* getDialogView() const { return m_view; }

 protected:
  // Replaces the label of an existing button.
  void setButtonLabel(int32 index, const tq7Api::IString& label);

 private:
  mvc::GenericDialogView* m_view = nullptr;
  tq7ApiImpl::TStringImpl m_title;
  tq7ApiImpl::TStringImpl m_message;
  tq7ApiImpl::TStringImpl m_checkBoxText;
  bool m_styleFlag = false;
  bool m_busyIndicator = false;
  bool m_hasCheckBox = false;
  std::vector<std::unique_ptr<tq7ApiImpl::TStringImpl>> m_buttonLabels;
};
