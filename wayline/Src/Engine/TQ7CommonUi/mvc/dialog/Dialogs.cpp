#include "Engine/TQ7CommonUi/mvc/dialog/Dialogs.h"

#include "Engine/TQ7CommonUi/TQ7CommonUiShared.h"
#include "Engine/TQ7CommonUi/mvc/ControllerLauncher.h"
#include "Platform/DString.h"
#include "Platform/Logger.h"
#include "Platform/System.h"

namespace {

tq7ApiImpl::TStringImpl Localized(int32 id) { return tq7ApiImpl::TStringImpl(GetLocalizedString(id).GetString()); }

DialogAnswerListener* s_locationListener = nullptr;
bool s_locationMode = false;

}  // namespace

namespace mvc {

YesNoDialog::YesNoDialog(bool noFirst) : m_noIndex(noFirst ? 0 : 1), m_yesIndex(noFirst ? 1 : 0) {
  tq7ApiImpl::TStringImpl yes = Localized(2), no = Localized(3);
  if (noFirst) {
    addButton(no);
    addButton(yes);
  } else {
    addButton(yes);
    addButton(no);
  }
}

YesNoDialog* YesNoDialog::create(bool noFirst) { return new YesNoDialog(noFirst); }

void YesNoDialog::setup(const tq7Api::IString& title, const tq7Api::IString& message,
                        const tq7Api::IString& yesLabel, const tq7Api::IString& noLabel) {
  setTitle(title);
  setMessage(message);
  if (yesLabel.GetLength() > 0) setButtonLabel(m_yesIndex, yesLabel);
  if (noLabel.GetLength() > 0) setButtonLabel(m_noIndex, noLabel);
}

void YesNoDialog::setupWithStringIds(int32 titleId, int32 messageId, int32 yesId, int32 noId) {
  if (titleId != -1) setTitle(Localized(titleId));
  if (messageId != -1) setMessage(Localized(messageId));
  setButtonLabel(m_yesIndex, Localized(yesId));
  setButtonLabel(m_noIndex, Localized(noId));
}

void YesNoDialog::setupWithCheckBox(const tq7Api::IString& title, const tq7Api::IString& message,
                                    const tq7Api::IString& checkBoxText, const tq7Api::IString& yesLabel,
                                    const tq7Api::IString& noLabel) {
  setup(title, message, yesLabel, noLabel);
  setCheckBoxText(checkBoxText);
}

void YesNoDialog::setCallbacks(Callback yes, Callback no, Callback checkOn, Callback checkOff) {
  m_yesCallback = std::move(yes);
  m_noCallback = std::move(no);
  m_checkOnCallback = std::move(checkOn);
  m_checkOffCallback = std::move(checkOff);
  m_listener = nullptr;
}

void YesNoDialog::setListener(DialogAnswerListener* listener) {
  m_listener = listener;
  if (!m_notifyListenerAlways) {
    m_yesCallback = nullptr;
    m_noCallback = nullptr;
  }
}

void YesNoDialog::show() { ControllerLauncher::Instance().Launch(this); }

void YesNoDialog::didPushButton(int32 index) {
  closeView(true);
  tq7PAString title;
  title.AssignW(getTitle()->GetBuffer());
  TQ7_LOG(TQ7_LOG_DEBUG, "YesNoDialog::didPushButton buttonIndex = %d, title %s", int(index), title.GetString());
  if (index != m_yesIndex && index != m_noIndex) return;
  const bool yes = index == m_yesIndex;
  Callback& callback = yes ? m_yesCallback : m_noCallback;
  if (callback) {
    // The callback may close or replace things; keep a copy for the call.
    Callback call = callback;
    call();
    if (m_notifyListenerAlways && m_listener) m_listener->onDialogAnswer(yes);
    return;
  }
  if (yes)
    TQ7_LOG(TQ7_LOG_DEBUG, "YesNoDialog::didPushButton empty yes");
  else
    TQ7_LOG(TQ7_LOG_DEBUG, "YesNoDialog::didPushButton empty no");
  if (m_listener) m_listener->onDialogAnswer(yes);
}

void YesNoDialog::notifyCheckBoxStateChanged(bool checked) {
  Callback& callback = checked ? m_checkOnCallback : m_checkOffCallback;
  if (callback) {
    Callback call = callback;
    call();
  }
}

void LocationServicesDialog::setListener(DialogAnswerListener* listener) { s_locationListener = listener; }

bool LocationServicesDialog::lastMode() { return s_locationMode; }

void LocationServicesDialog::show(bool mode) {
  s_locationMode = mode;
  LocationServicesDialog* d = new LocationServicesDialog();
  d->setTitle(Localized(mode ? 524 : 507));
  d->setMessage(Localized(mode ? 525 : 508));
  d->addButton(Localized(32));
  d->addButton(Localized(139));
  ControllerLauncher::Instance().Launch(d);
}

void LocationServicesDialog::didPushButton(int32 index) {
  if ((index == 0 || index == 1) && s_locationListener) s_locationListener->onDialogAnswer(index != 1);
  closeView(true);
}

}  // namespace mvc

void MessageDialog::show(const wchar* title, const wchar* message, bool styleFlag) {
  MessageDialog* d = new MessageDialog();
  d->setStyleFlag(styleFlag);
  d->addButton(Localized(178));
  if (title) d->setTitle(title);
  if (message) d->setMessage(message);
  mvc::ControllerLauncher::Instance().Launch(d);
}

MessageDialog* MessageDialog::showBusy(const wchar* title, const wchar* message) {
  MessageDialog* d = new MessageDialog();
  d->setBusyIndicator(true);
  if (title) d->setTitle(title);
  if (message) d->setMessage(message);
  mvc::ControllerLauncher::Instance().Launch(d);
  return d;
}
