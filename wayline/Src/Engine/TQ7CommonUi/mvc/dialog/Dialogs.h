// The application's general dialogs: the yes/no question with callbacks or a
// listener, the plain message and its busy form, and the location-services
// question.
#pragma once
#include <functional>

#include "Engine/TQ7CommonUi/mvc/dialog/GenericDialog.h"

// Answers of a question: true for yes, false for no.
class DialogAnswerListener {
 public:
  virtual void onDialogAnswer(bool yes) = 0;
  virtual ~DialogAnswerListener() {}
};

namespace mvc {

class YesNoDialog : public GenericDialogImpl {
 public:
  using Callback = std::function<void()>;

  // Buttons: yes (string 2) then no (string 3); the reverse with noFirst.
  static YesNoDialog* create(bool noFirst);

  // Title and message; each label replaces its button's only when not empty.
  virtual void setup(const tq7Api::IString& title, const tq7Api::IString& message, const tq7Api::IString& yesLabel,
                     const tq7Api::IString& noLabel);
  // -1 keeps the title or message; the labels are always replaced.
  virtual void setupWithStringIds(int32 titleId, int32 messageId, int32 yesId, int32 noId);
  virtual void setupWithCheckBox(const tq7Api::IString& title, const tq7Api::IString& message,
                                 const tq7Api::IString& checkBoxText, const tq7Api::IString& yesLabel,
                                 const tq7Api::IString& noLabel);
  // Clears the listener.
  virtual void setCallbacks(Callback yes, Callback no, Callback checkOn, Callback checkOff);
  virtual void setNotifyListenerAlways(bool always) { m_notifyListenerAlways = always; }
  // Unless the listener is to hear every answer, the yes and no callbacks
  // are emptied: the listener alone answers.
  virtual void setListener(DialogAnswerListener* listener);
  virtual void show();

  void didPushButton(int32 index) override;
  void notifyCheckBoxStateChanged(bool checked) override;

  int32 yesIndex() const { return m_yesIndex; }
  int32 noIndex() const { return m_noIndex; }

 private:
  explicit YesNoDialog(bool noFirst);

  Callback m_yesCallback, m_noCallback, m_checkOnCallback, m_checkOffCallback;
  DialogAnswerListener* m_listener = nullptr;
  int32 m_noIndex;
  int32 m_yesIndex;
  bool m_notifyListenerAlways = false;
};

class LocationServicesDialog : public GenericDialogImpl {
 public:
  static void setListener(DialogAnswerListener* listener);
  // true: titles 524/525, false: 507/508; buttons 32 and 139.
  static void show(bool mode);
  static bool lastMode();

  void didPushButton(int32 index) override;

 private:
  LocationServicesDialog() {}
};

}  // namespace mvc

class MessageDialog : public GenericDialogImpl {
 public:
  // One button (string 178); null texts stay empty.
  static void show(const wchar* title, const wchar* message, bool styleFlag);
  // No button and the busy indicator on; the caller closes it.
  static MessageDialog* showBusy(const wchar* title, const wchar* message);

  void didPushButton(int32) override { closeView(true); }

 private:
  MessageDialog() {}
};
