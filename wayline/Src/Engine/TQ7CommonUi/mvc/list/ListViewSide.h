// The list side of a screen whose view reads more than a list: the screen's
// own data and delegate interfaces (which carry the list's as virtual bases)
// answered by the screen's list controller. The screens add their own
// operations.
#pragma once
#include "Engine/TQ7CommonUi/mvc/list/GenericControllerImpl.h"

namespace mvc {

// Answers the list part of a screen's view interfaces by passing each call, arguments and result
// unchanged, to the controller in m_owner. It keeps no list state of its own, so the view reads
// whatever the controller holds at that moment. Each override must match a virtual method of Data
// or Delegate in name and parameters: when one of those interfaces changes a signature, the
// forward here has to change too, or the class no longer compiles for that screen. The class stays
// abstract until a screen implements the operations its interfaces add.
template <class Data, class Delegate>
class ListViewSide : public Data, public Delegate {
 public:
  // Only binds the reference and calls nothing on the owner, so a controller may pass itself while
  // it is still being constructed. The owner is not owned here and must outlive this object.
  explicit ListViewSide(GenericControllerImpl& owner) : m_owner(owner) {}

  // Virtual calls on the owner reach the concrete controller: with a ShowController as owner this
  // returns 2, the value of its own override.
  int32 getStyleType() override { return m_owner.getStyleType(); }
  int32 getViewPosition() override { return m_owner.getViewPosition(); }
  int64 getReservedValue() override { return m_owner.getReservedValue(); }
  int32 getReservedInt() override { return m_owner.getReservedInt(); }
  // Texts, images and button arrays are handed on as the owner's own pointers, neither copied nor
  // released here, so how long they stay valid is up to the owner.
  tq7Api::IString* getTitle() override { return m_owner.getTitle(); }
  bool isExpandable() override { return m_owner.isExpandable(); }
  int32 opensInBackground() override { return m_owner.opensInBackground(); }
  bool isGrid() override { return m_owner.isGrid(); }
  int32 getChaptersCount() override { return m_owner.getChaptersCount(); }
  // Chapter and item numbers are not range-checked in this class; the owner receives them as the
  // view sent them.
  int32 getItemsCount(int32 ch) override { return m_owner.getItemsCount(ch); }
  tq7Api::IString* getChapterTitle(int32 ch) override { return m_owner.getChapterTitle(ch); }
  int32 getChapterType(int32 a0) override { return m_owner.getChapterType(a0); }
  bool isChapterExpanded(int32 a0) override { return m_owner.isChapterExpanded(a0); }
  int32 getChapterItemSize(int32 a0) override { return m_owner.getChapterItemSize(a0); }
  bool hasSimpleText(int32 a0) override { return m_owner.hasSimpleText(a0); }
  tq7Api::IString* getSimpleText(int32 ch, int32 it) override { return m_owner.getSimpleText(ch, it); }
  bool allowSimpleTextWrapping(int32 a0) override { return m_owner.allowSimpleTextWrapping(a0); }
  bool hasDetailedText(int32 a0) override { return m_owner.hasDetailedText(a0); }
  tq7Api::IString* getDetailedText(int32 a0, int32 a1) override { return m_owner.getDetailedText(a0, a1); }
  bool allowDetailedTextWrapping(int32 a0) override { return m_owner.allowDetailedTextWrapping(a0); }
  bool hasSimpleStatusText(int32 a0) override { return m_owner.hasSimpleStatusText(a0); }
  tq7Api::IString* getSimpleStatusText(int32 a0, int32 a1) override { return m_owner.getSimpleStatusText(a0, a1); }
  bool hasDetailedStatusText(int32 a0) override { return m_owner.hasDetailedStatusText(a0); }
  tq7Api::IString* getDetailedStatusText(int32 a0, int32 a1) override { return m_owner.getDetailedStatusText(a0, a1); }
  bool hasRichText(int32 a0, int32 a1) override { return m_owner.hasRichText(a0, a1); }
  bool hasContentImage(int32 a0) override { return m_owner.hasContentImage(a0); }
  uint32* getContentImage(int32 a0, int32 a1, int32 a2, int32 a3) override { return m_owner.getContentImage(a0, a1, a2, a3); }
  float getContentImageAspectRatio(int32 a0) override { return m_owner.getContentImageAspectRatio(a0); }
  bool hasStatusImage(int32 a0) override { return m_owner.hasStatusImage(a0); }
  uint32* getStatusImage(int32 a0, int32 a1, int32 a2, int32 a3) override { return m_owner.getStatusImage(a0, a1, a2, a3); }
  bool hasProgress(int32 a0) override { return m_owner.hasProgress(a0); }
  bool itemHasProgress(int32 a0, int32 a1) override { return m_owner.itemHasProgress(a0, a1); }
  float getProgressValue(int32 a0, int32 a1) override { return m_owner.getProgressValue(a0, a1); }
  // Asking can have side effects further down: ShowModel::isChecked, for one, may clear its "all"
  // mark and notify its delegate while it answers.
  bool isChecked(int32 a0, int32 a1) override { return m_owner.isChecked(a0, a1); }
  bool isEnabled(int32 a0, int32 a1) override { return m_owner.isEnabled(a0, a1); }
  int32 getItemActionsCount(int32 a0, int32 a1) override { return m_owner.getItemActionsCount(a0, a1); }
  int32 getItemActionId(int32 a0, int32 a1, int32 a2) override { return m_owner.getItemActionId(a0, a1, a2); }
  tq7Api::IString* getItemActionLabel(int32 a0, int32 a1, int32 a2) override { return m_owner.getItemActionLabel(a0, a1, a2); }
  bool supportFastScroll() override { return m_owner.supportFastScroll(); }
  bool isFastScrollEnabled() override { return m_owner.isFastScrollEnabled(); }
  bool supportsFiltering() override { return m_owner.supportsFiltering(); }
  bool reservedFilterFlag() override { return m_owner.reservedFilterFlag(); }
  bool dimListWhenFiltering() override { return m_owner.dimListWhenFiltering(); }
  tq7Api::IString* getFilterHint() override { return m_owner.getFilterHint(); }
  tq7Api::IString* getFilter() override { return m_owner.getFilter(); }
  int32 getFilterBarButtonsCount() override { return m_owner.getFilterBarButtonsCount(); }
  tq7Api::IString* getFilterBarButtonLabel(int32 a0) override { return m_owner.getFilterBarButtonLabel(a0); }
  void reservedBarOperation(int32 a0) override { m_owner.reservedBarOperation(a0); }
  bool hasButtons(int32 a0) override { return m_owner.hasButtons(a0); }
  IGenericButtonsArray* getButtons(int32 a0) override { return m_owner.getButtons(a0); }
  int32 getItemStyle(int32 a0, int32 a1) override { return m_owner.getItemStyle(a0, a1); }
  uint32* getNoDataSectionImage(int32 a0, int32 a1) override { return m_owner.getNoDataSectionImage(a0, a1); }
  tq7Api::IString* getNoDataSimpleText() override { return m_owner.getNoDataSimpleText(); }
  tq7Api::IString* getNoDataDetailedText() override { return m_owner.getNoDataDetailedText(); }
  void reservedItemOperation(int32 a0, int32 a1) override { m_owner.reservedItemOperation(a0, a1); }
  bool showSelectionWhenPressed(int32 a0, int32 a1) override { return m_owner.showSelectionWhenPressed(a0, a1); }
  int32 getKeyboardType() override { return m_owner.getKeyboardType(); }
  // The forward is the last thing done here, so no member is used after the owner has handled the
  // close. ShowController's override leaves its observer lists before it goes on to
  // GenericControllerImpl.
  void notifyCloseView() override { m_owner.notifyCloseView(); }
  bool onHardwareButtonPressed(int32 a0) override { return m_owner.onHardwareButtonPressed(a0); }
  void onTap(int32 ch, int32 it) override { m_owner.onTap(ch, it); }
  void onPushButton(int32 a0, int32 a1) override { m_owner.onPushButton(a0, a1); }
  void onPushFilterBarButton(int32 a0) override { m_owner.onPushFilterBarButton(a0); }
  void onPushKeyboardSubmitButton() override { m_owner.onPushKeyboardSubmitButton(); }
  void didChangeFilterValue(const tq7Api::IString& a0) override { m_owner.didChangeFilterValue(a0); }
  // The second argument is a plain pointer given on without a null check; a result, if there is
  // one, comes back through it.
  void onChangeFastScrollValue(const tq7Api::IString& a0, int32* a1) override { m_owner.onChangeFastScrollValue(a0, a1); }
  void didChooseAction(int32 a0, int32 a1, int32 a2) override { m_owner.didChooseAction(a0, a1, a2); }
  void reservedDelegateOperation() override { m_owner.reservedDelegateOperation(); }

 protected:
  // Protected so that a screen's own operations in a derived class can reach the same controller.
  // Being a reference, it cannot be pointed at another controller later.
  GenericControllerImpl& m_owner;
};

}  // namespace mvc
