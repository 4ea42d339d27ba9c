// A plain list of text rows: reports the row the user tapped to one
// listener, then closes.
#pragma once
#include "Engine/TQ7CommonUi/mvc/list/GenericControllerImpl.h"

namespace mvc {

class ITQ7TapItemListener {
 public:
  virtual ~ITQ7TapItemListener() {}
  virtual void didTapItem(int32 item) = 0;
};

class SimpleTextListModelImpl : public GenericModelImpl {
 public:
  enum { kTitle = 669 };
  SimpleTextListModelImpl();
  bool initialize() override;
  bool hasContentImage(int32) override { return false; }
  bool hasStatusImage(int32) override { return false; }
  bool acceptsExtrasType(tq7Api::TExtrasType) override { return false; }
};

class SimpleTextListControllerImpl : public GenericControllerImpl {
 public:
  // Opens the list's view at once.
  SimpleTextListControllerImpl();

  void addText(const tq7Api::IString& text);
  void setListener(ITQ7TapItemListener* listener) { m_listener = listener; }
  void clearListener() { m_listener = nullptr; }

  int32 display() override;
  void closeView(bool animated) override;
  void destroy() override { delete this; }
  void notifyCloseView() override { asyncDestroy(); }
  void didTapItem(int32 chapter, int32 item) override;
  mvc::IView* getView() override { return m_ownView; }
  // The rows are added after the view opened: the view hears of them.
  void refresh();

 protected:
  ~SimpleTextListControllerImpl() override;

 private:
  mvc::GenericView* m_ownView = nullptr;
  ITQ7TapItemListener* m_listener = nullptr;
};

}  // namespace mvc
