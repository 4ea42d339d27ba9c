// The application's general dialogs: the yes/no question with callbacks or a
// listener, the plain message and its busy form, the location-services
// question, and the fixed questions: resume the interrupted navigation,
// choose the travel mode, download over the mobile network, replace the
// stored Home or Work place.
#pragma once
#include <functional>
#include <utility>
#include <vector>

#include "Engine/TQ7CommonUi/mvc/dialog/GenericDialog.h"

namespace tq7Api {
class ILandmark;
}
class GenericModelImpl;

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

// The question before downloads over the mobile network: title 1001073,
// message 717, buttons no (3) and yes (2). Yes starts, with consent to the
// mobile network, the download of the one row set with setTarget while that
// row still waits for that consent (item type 4), else of every row set
// with setTargets; no only closes. One at a time.
class DownloadOverMobileNetworkDialog : public GenericDialogImpl {
 public:
  enum { kTitle = 1001073, kMessage = 717, kNoButton = 0, kYesButton = 1, kWaitsForConsent = 4 };
  // The new dialog, not launched; null while one exists.
  static DownloadOverMobileNetworkDialog* create();
  static DownloadOverMobileNetworkDialog* getInstance();

  // The model is not owned and must outlive the dialog or be cleared.
  void setTarget(GenericModelImpl* model, int32 chapter, int32 item) {
    m_model = model;
    m_chapter = chapter;
    m_item = item;
  }
  void setTargets(GenericModelImpl* model, const std::vector<std::pair<int32, int32>>& targets) {
    m_model = model;
    m_targets = targets;
  }
  bool hasNoTargets() const { return m_targets.empty(); }
  // A model going away leaves the open question without rows to download.
  static void forgetModel(const GenericModelImpl* model);
  GenericModelImpl* getModel() const { return m_model; }
  int32 getChapter() const { return m_chapter; }
  int32 getItem() const { return m_item; }
  const std::vector<std::pair<int32, int32>>& getTargets() const { return m_targets; }

  void didPushButton(int32 index) override;

 private:
  DownloadOverMobileNetworkDialog();
  ~DownloadOverMobileNetworkDialog() override;
  GenericModelImpl* m_model = nullptr;
  int32 m_chapter = -1;
  int32 m_item = -1;
  std::vector<std::pair<int32, int32>> m_targets;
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

// The question whether to resume the interrupted (suspended) navigation:
// message 665, buttons no (3) and yes (2). Yes resumes it when the
// navigation control still has it pending, no stops guidance without
// asking; both clear the pending flag. One at a time.
class ResumeNavigationDialog : public GenericDialogImpl {
 public:
  enum { kMessage = 665, kNoButton = 0, kYesButton = 1 };
  // The new dialog, not launched; null while one exists.
  static ResumeNavigationDialog* create();
  static ResumeNavigationDialog* getInstance();
  void didPushButton(int32 index) override;

 private:
  ResumeNavigationDialog();
  ~ResumeNavigationDialog() override;
};

// The travel mode of a route start: title 431, buttons 517, 518 and 139
// (cancel), style flag on. The first two answer the navigation control's
// question (the second mode for 518) and continue the start; cancel
// abandons it. One at a time.
class TravelModeDialog : public GenericDialogImpl {
 public:
  enum { kTitle = 431, kFirstMode = 517, kSecondMode = 518, kCancel = 139 };
  // The new dialog, not launched; null while one exists.
  static TravelModeDialog* create();
  static TravelModeDialog* getInstance();
  void didPushButton(int32 index) override;

 private:
  TravelModeDialog();
  ~TravelModeDialog() override;
};

// Replacing the stored Home (message 725) or Work (726) place with another
// landmark: title 1001073, buttons no (3) and yes (2). Yes drops the old
// place, takes the landmark out of the favourites, stores it under the name
// 718 or 719, and returns to the map. One at a time.
class ReplaceCustomPlaceDialog : public GenericDialogImpl {
 public:
  enum { kTitle = 1001073, kHomeMessage = 725, kWorkMessage = 726, kHomeName = 718, kWorkName = 719 };
  // The new dialog, not launched; null while one exists.
  static ReplaceCustomPlaceDialog* create();
  static ReplaceCustomPlaceDialog* getInstance();
  // The dialog keeps a copy of the landmark until the answer (null: none).
  void setup(bool isHome, const tq7Api::ILandmark* landmark);
  bool isHome() const { return m_isHome; }
  void didPushButton(int32 index) override;

 private:
  ReplaceCustomPlaceDialog();
  ~ReplaceCustomPlaceDialog() override;
  bool m_isHome = true;
  tq7Api::ILandmark* m_landmark = nullptr;
};
