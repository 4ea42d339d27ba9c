// What the list screens ask of the screens and services around them: the
// message dialog, the network state, web views, the about screen, the
// help pages' texts. A platform's UI may set its own object (not owned);
// without one the application's own screens answer: the message dialog,
// the web view, the About screen and the screen controller's network state
// (connected when it has none).
#pragma once
#include <ApiString.h>

#include "Platform/DString.h"
#include "Platform/TQ7Types.h"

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
};

void SetListScreenServices(ListScreenServices* services);
ListScreenServices* GetListScreenServices();

}  // namespace mvc
