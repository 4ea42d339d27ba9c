// What the list screens ask of the screens and services around them: the
// message dialog, the network state, web views, the about screen, the
// help pages' texts and the question before a download over a mobile
// network. The platform's UI sets the one object (not owned); without it
// no dialog or web view is shown and the network counts as connected.
#pragma once
#include <ApiString.h>

#include "Engine/TQ7CommonUi/mvc/Displayable.h"
#include "Platform/DString.h"
#include "Platform/TQ7Types.h"

class GenericModelImpl;

namespace mvc {

class ListScreenServices {
 public:
  virtual ~ListScreenServices() {}
  // A modal message with one button; the dialog's result.
  virtual int32 showMessageDialog(const tq7Api::IString* title, const tq7Api::IString& message, int32 flag) = 0;
  virtual bool isNetworkConnected() = 0;
  // A web view opened at once; false when none was made.
  virtual bool createWebView(const tq7Api::IString* title, const tq7Api::IString& content, int32 orientation,
                             bool pageText, const tq7Api::IString* basePath, bool flag1, bool flag2, double latitude,
                             double longitude, bool flag3) = 0;
  virtual void showAboutScreen() = 0;
  // The renderer's help content of topic 1 to 3.
  virtual bool getHelpContent(int32 topic, tq7Api::IString& out) = 0;
  // The question before a download over the mobile network opened.
  virtual void showMobileDownloadQuestion() = 0;
};

void SetListScreenServices(ListScreenServices* services);
ListScreenServices* GetListScreenServices();

// The one question before a download over the mobile network: the row it
// concerns and whether it is being asked.
class DownloadOverMobileNetworkDialog : public Displayable {
 public:
  // The instance, made on first use; null while none exists.
  static DownloadOverMobileNetworkDialog* create();
  static DownloadOverMobileNetworkDialog* getInstance();

  void setTarget(GenericModelImpl* model, int32 chapter, int32 item) {
    m_model = model;
    m_chapter = chapter;
    m_item = item;
  }
  bool isAsking() const { return m_asking; }
  GenericModelImpl* getModel() const { return m_model; }
  int32 getChapter() const { return m_chapter; }
  int32 getItem() const { return m_item; }
  // The user's answer: 1 downloads the row over the mobile network; the
  // dialog goes on the next tick.
  void answer(int32 value);

  void display() override;
  void closeView(bool animated) override;
  void destroy() override;

 private:
  DownloadOverMobileNetworkDialog() {}
  ~DownloadOverMobileNetworkDialog() override;
  GenericModelImpl* m_model = nullptr;
  int32 m_chapter = -1;
  int32 m_item = -1;
  bool m_asking = false;
};

}  // namespace mvc
