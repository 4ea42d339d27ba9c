// The test list screen of the Java host: a controller written by hand over
// the list screens' data and delegate interfaces (every slot), so that the
// list natives are tested without the list framework. Three chapters: an
// empty one, 40 rows with texts, pictures, progress, check marks and
// actions, and one row above a button bar; filtering by first letter. What
// its delegate hears is kept as events ("tap 1 3;", "filter 2;"), the lists
// alive are counted.
#pragma once
#include <string>
#include <vector>

#include "Engine/JSR293/Landmarks/JSRLandmark.h"
#include "Engine/TQ7CommonUi/mvc/Displayable.h"
#include "Engine/TQ7CommonUi/mvc/GenericButtons.h"
#include "Engine/TQ7CommonUi/mvc/SimpleModelItem.h"
#include "Engine/TQ7CommonUi/mvc/Views.h"
#include "Platform/Periphery/ApiString.h"
#include "UIGenericViewData.h"

namespace wayline_test {
namespace bridge_list {

// What the list's delegate heard, in order (a native hands it out).
inline std::string g_events;

// Row i takes name i % 5, so the names repeat eight times over the 40 rows. Their first letters
// differ, so a filter of "b" leaves exactly the eight Birch rows.
inline const char* const kNames[] = {"Alder", "Birch", "Cedar", "Damson", "Elm"};

// A row whose picture encodes its place: every pixel (row, x, y, 0xFF).
class PatternRow : public SimpleModelItem {
 public:
  PatternRow(const tq7Api::IString* text, int row) : SimpleModelItem(text), m_row(row) {}
  // Writes four bytes a pixel with no gap between lines, so the bitmap must be tightly packed at
  // 32 bits. Pixel (2, 1) of row 7 becomes 7, 2, 1, 255. Coordinates are cut to a byte: x = 256 is
  // written as 0 again.
  uint32* getContentImage(tq7Api::IBitmap& bitmap) override {
    uint8* p = static_cast<uint8*>(bitmap.GetBits());
    for (int y = 0; y < bitmap.GetHeight(); ++y)
      for (int x = 0; x < bitmap.GetWidth(); ++x, p += 4) {
        p[0] = uint8(m_row);
        p[1] = uint8(x);
        p[2] = uint8(y);
        p[3] = 0xFF;
      }
    return static_cast<uint32*>(bitmap.GetBits());
  }

 private:
  int m_row;
};

// One object is both the data the view reads and the delegate it reports to. Item numbers passed
// to either side are positions among the rows the current filter lets through, not model rows;
// item() and visible() translate them. The list must be created with new, since destroy() deletes
// it.
class TestList : public mvc::Displayable, public mvc::GenericViewData, public mvc::GenericViewDelegate {
 public:
  explicit TestList(bool background) : m_background(background) {
    m_title.Set(u"Trees");
    m_chapterTitles[0].Set(u"Nothing here");
    m_chapterTitles[1].Set(u"Rows");
    m_chapterTitles[2].Set(u"Bar");
    m_hint.Set(u"First letter");
    m_noData.Set(u"No trees");
    for (int i = 0; i < 40; ++i) {
      // The number in the text is the model row, so a row can be recognised after filtering: row 6
      // is "Birch 6", row 13 "Damson 13".
      std::string name = std::string(kNames[i % 5]) + " " + std::to_string(i);
      tq7ApiImpl::TStringImpl text(name.c_str());
      PatternRow* row = new PatternRow(&text, i);
      // Each third row gets two actions whose ids carry the row number: row 9 has 109 for "Open"
      // and 209 for "Drop". Row 9 is also checked, since 9 % 4 is 1, while row 6 has actions but
      // no check mark.
      if (i % 3 == 0) {
        tq7ApiImpl::TStringImpl open("Open"), drop("Drop");
        row->addAction(100 + i, open);
        row->addAction(200 + i, drop);
      }
      row->setChecked(i % 4 == 1);
      m_rows.push_back(row);
    }
    tq7ApiImpl::TStringImpl empty("");
    m_lastRow = new SimpleModelItem(&empty);
    m_bar = mvc::createGenericButtonsArray();
    tq7ApiImpl::TStringImpl l0("Near"), l1(""), l2("Far");
    m_bar->addButton(mvc::createGenericButton(l0, -1, -1));
    m_bar->addButton(mvc::createGenericButton(l1, -1, -1));
    m_bar->addButton(mvc::createGenericButton(l2, -1, -1));
    // Buttons are addressed by index, so this and the selection come after all three are added:
    // "Far" ends up disabled and "Near" selected, with an unlabelled button between them.
    m_bar->getButtonAt(2)->setEnabled(false);
    m_bar->setUniqueSelectionIndex(0);
    ++s_live;
  }
  // Frees the rows and gives the bar back through its own release function. The view is not
  // touched here; destroy() releases it beforehand.
  ~TestList() override {
    for (ModelItem* r : m_rows) delete r;
    delete m_lastRow;
    mvc::IGenericButtonsArray::release(m_bar);
    --s_live;
  }

  // Inline, so all sources that include this header share one count. The constructor's last step
  // raises it and the destructor lowers it, so a list that was not destroyed shows up as a
  // remainder.
  inline static int s_live = 0;
  mvc::GenericView* view() const { return m_view; }

  // mvc::Displayable
  int32 display() override {
    // Without a factory or a view the result is 0 and the list stays without a view. Otherwise the
    // view's id is kept beside the pointer, because liveView() looks the view up by that id. The
    // factory's view must also be a UIGenericViewData.
    mvc::GenericViewFactory* factory = mvc::GetViewFactory();
    m_view = factory ? factory->createGenericView(this) : nullptr;
    if (!m_view) return 0;
    m_view->setDelegate(this);
    m_viewId = dynamic_cast<UIGenericViewData*>(m_view)->getViewId();
    return 1;
  }
  int64 viewId() const { return m_viewId; }
  // The view, while it is registered.
  mvc::GenericView* liveView() const {
    return m_view && UIGenericViewData::find(m_viewId) == dynamic_cast<UIGenericViewData*>(m_view) ? m_view : nullptr;
  }
  void closeView(bool) override {
    if (mvc::GenericView* v = liveView()) v->close();
  }
  // Releases the view first, while the list it refers to still exists, then deletes the list
  // itself; no member may be used after this call.
  void destroy() override {
    if (mvc::GenericView* v = liveView()) v->release();
    m_view = nullptr;
    delete this;
  }

  // mvc::GenericViewData
  int32 getStyleType() override { return 3; }
  int32 getViewPosition() override { return 2; }
  tq7Api::IString* getTitle() override { return &m_title; }
  bool isExpandable() override { return true; }
  int32 opensInBackground() override { return m_background ? 1 : 0; }
  bool isGrid() override { return false; }
  int32 getChaptersCount() override { return 3; }
  // The count of chapter 1 follows the filter: 40 with none, 8 for "b", 0 for "x".
  int32 getItemsCount(int32 ch) override { return ch == 0 ? 0 : ch == 1 ? int32(visible().size()) : 1; }
  tq7Api::IString* getChapterTitle(int32 ch) override { return &m_chapterTitles[ch]; }
  int32 getChapterType(int32 ch) override { return ch + 10; }
  bool isChapterExpanded(int32 ch) override { return ch != 2; }
  int32 getChapterItemSize(int32 ch) override { return ch == 1 ? 48 : 0; }
  bool hasSimpleText(int32) override { return true; }
  tq7Api::IString* getSimpleText(int32 ch, int32 it) override { return item(ch, it)->getSimpleText(); }
  bool allowSimpleTextWrapping(int32 ch) override { return ch == 1; }
  bool hasDetailedText(int32 ch) override { return ch == 1; }
  // Every fifth row has a second line.
  tq7Api::IString* getDetailedText(int32 ch, int32 it) override {
    // The test is on the model row, not the position. As the names also repeat every five rows,
    // the filter "a" shows rows 0, 5, 10 and so on, all with a second line, while "b" shows none
    // with one.
    if (ch != 1 || visible()[size_t(it)] % 5 != 0) return nullptr;
    m_detail.Set(u"Second line");
    return &m_detail;
  }
  bool allowDetailedTextWrapping(int32) override { return false; }
  bool hasSimpleStatusText(int32 ch) override { return ch == 1; }
  tq7Api::IString* getSimpleStatusText(int32 ch, int32 it) override { return item(ch, it)->getSimpleStatusText(); }
  bool hasDetailedStatusText(int32) override { return false; }
  tq7Api::IString* getDetailedStatusText(int32 ch, int32 it) override { return item(ch, it)->getDetailedStatusText(); }
  bool hasRichText(int32 ch, int32 it) override { return item(ch, it)->hasRichText(); }
  bool hasContentImage(int32 ch) override { return ch == 1; }
  uint32* getContentImage(int32 ch, int32 it, int32 w, int32 h) override { return item(ch, it)->getContentImagePixels(w, h); }
  float getContentImageAspectRatio(int32 ch) override { return ch == 1 ? 1.5f : 1.0f; }
  bool hasStatusImage(int32 ch) override { return ch == 1; }
  uint32* getStatusImage(int32 ch, int32 it, int32 w, int32 h) override { return item(ch, it)->getStatusImagePixels(w, h); }
  bool hasProgress(int32 ch) override { return ch == 1; }
  // Rows 7, 17, 27 and 37 show progress. The chapter is tested first, so visible() is indexed only
  // for chapter 1.
  bool itemHasProgress(int32 ch, int32 it) override { return ch == 1 && visible()[size_t(it)] % 10 == 7; }
  // Model row over 40, so filtering does not change a row's value: row 7 gives 0.175, row 37 gives
  // 0.925.
  float getProgressValue(int32 ch, int32 it) override { return ch == 1 ? float(visible()[size_t(it)]) / 40.0f : 0; }
  bool isChecked(int32 ch, int32 it) override { return item(ch, it)->isChecked(); }
  // Row 13 is the one disabled row, wherever it stands: position 13 unfiltered, position 2 under
  // "d" (rows 3, 8, 13).
  bool isEnabled(int32 ch, int32 it) override { return ch != 1 || visible()[size_t(it)] != 13; }
  int32 getItemActionsCount(int32 ch, int32 it) override { return item(ch, it)->getActionsCount(); }
  int32 getItemActionId(int32 ch, int32 it, int32 action) override { return item(ch, it)->getAction(action); }
  tq7Api::IString* getItemActionLabel(int32 ch, int32 it, int32 action) override {
    return item(ch, it)->getActionLabel(action);
  }
  bool supportFastScroll() override { return true; }
  bool isFastScrollEnabled() override { return false; }
  bool supportsFiltering() override { return true; }
  bool dimListWhenFiltering() override { return true; }
  tq7Api::IString* getFilterHint() override { return &m_hint; }
  tq7Api::IString* getFilter() override { return &m_filter; }
  int32 getFilterBarButtonsCount() override { return 2; }
  tq7Api::IString* getFilterBarButtonLabel(int32 index) override {
    // The text is a member, so the returned pointer outlives the call, but the next call
    // overwrites it.
    m_filterBar.Set(index == 0 ? u"All" : u"Mine");
    return &m_filterBar;
  }
  bool hasButtons(int32 bar) override { return bar == 0; }
  mvc::IGenericButtonsArray* getButtons(int32 bar) override { return bar == 0 ? m_bar : nullptr; }
  int32 getItemStyle(int32 ch, int32) override { return ch; }
  uint32* getNoDataSectionImage(int32, int32) override { return nullptr; }
  tq7Api::IString* getNoDataSimpleText() override { return &m_noData; }
  tq7Api::IString* getNoDataDetailedText() override { return nullptr; }
  bool showSelectionWhenPressed(int32 ch, int32) override { return ch == 1; }
  int32 getKeyboardType() override { return 1; }

  // mvc::GenericViewDelegate
  void notifyCloseView() override {
    // Noted before the teardown begins; the event string is global and can still be read once the
    // list is gone.
    g_events += "close;";
    detachFromParent();
    asyncDestroy();
  }
  // Notes the position as heard, not the model row: "tap 1 3;" under the filter "b" means row 16.
  void onTap(int32 ch, int32 it) override { g_events += "tap " + std::to_string(ch) + " " + std::to_string(it) + ";"; }
  void onPushButton(int32 bar, int32 button) override {
    g_events += "button " + std::to_string(bar) + " " + std::to_string(button) + ";";
  }
  void onPushFilterBarButton(int32 index) override { g_events += "filter bar " + std::to_string(index) + ";"; }
  void onPushKeyboardSubmitButton() override { g_events += "submit;"; }
  void didChangeFilterValue(const tq7Api::IString& text) override {
    // The filter must be stored before the view is told, because the counts and items it asks for
    // are worked out from m_filter. The event holds only the text's length, and both happen even
    // when no view is registered.
    m_filter.Assign(text);
    g_events += "filter " + std::to_string(text.GetLength()) + ";";
    if (mvc::GenericView* v = liveView()) {
      v->didUpdateAllItems();
      v->didChangeViewLayout();
    }
  }
  void didChooseAction(int32 ch, int32 it, int32 action) override {
    g_events += "action " + std::to_string(ch) + " " + std::to_string(it) + " " + std::to_string(action) + ";";
  }

 private:
  // Rows of chapter 1 that the filter lets through (first letter, any case).
  std::vector<int> visible() const {
    // Worked out anew on each call, in ascending row order, so there is no cached result to
    // refresh when the filter changes.
    std::vector<int> rows;
    const char16_t* f = m_filter.GetBuffer();
    for (int i = 0; i < 40; ++i) {
      const char16_t first = m_rows[size_t(i)]->getSimpleText()->GetBuffer()[0];
      // A null or empty filter passes all rows. Otherwise only its first character counts, as
      // typed or moved from lower to upper case by subtracting 32: 'b' (98) becomes 'B' (66), so
      // "b", "B" and "birch 6" give the same rows.
      if (!f || !f[0] || first == f[0] || first == char16_t(f[0] - 32)) rows.push_back(i);
    }
    return rows;
  }
  // Under "c" the visible rows are 2, 7, 12 and so on, so position 2 is row 12. The position is
  // not checked and must be below getItemsCount(1). Any chapter other than 1 gets the last row.
  ModelItem* item(int32 ch, int32 it) { return ch == 1 ? m_rows[size_t(visible()[size_t(it)])] : m_lastRow; }

  bool m_background;
  mvc::GenericView* m_view = nullptr;
  // Stays -1 until display() has obtained a view.
  int64 m_viewId = -1;
  tq7ApiImpl::TStringImpl m_title, m_chapterTitles[3], m_hint, m_filter, m_noData, m_detail, m_filterBar;
  // Owned, and fixed at 40 after construction; filtering only chooses indices into it.
  std::vector<ModelItem*> m_rows;
  ModelItem* m_lastRow;
  mvc::IGenericButtonsArray* m_bar;
};

}  // namespace bridge_list
}  // namespace wayline_test
