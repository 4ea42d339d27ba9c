/*
 * Builds the colour-scheme list with a built-in row ahead of the content manager's schemes, and
 * keeps the current screen in g_schemes. The built-in row has no content item, so its check mark
 * and its stored value both come from the constant kDefault.
 */
#include "Engine/TQ7CommonUi/mvc/colorschemes/model/ColorSchemesModelImpl.h"

#include "Engine/Extras/ContentManager.h"
#include "Engine/Extras/ContentStoreItem.h"
#include "Engine/TQ7CommonUi/ExtrasDownloadManager.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiShared.h"

namespace {

mvc::ColorSchemesControllerImpl* g_schemes = nullptr;

const wchar kDefault[] = u"Default";

}  // namespace

bool ColorSchemeModelItem::isChecked() {
  return ContentChoiceModelImpl::StoredIs(ColorSchemesModelImpl::kColorSchemeSetting,
                                          ContentChoiceModelImpl::Identifier(getExtrasItem()));
}

DefaultColorSchemeModelItem::DefaultColorSchemeModelItem() {
  const tq7PWString t = GetLocalizedString(kTextDefault);
  m_simpleText.Assign(t.GetString(), int32(t.GetLength()));
}

bool DefaultColorSchemeModelItem::isChecked() {
  return ContentChoiceModelImpl::StoredIs(ColorSchemesModelImpl::kColorSchemeSetting, tq7PWString(kDefault));
}

CExtrasList* ColorSchemesModelImpl::installedList() {
  ExtrasDownloadManager* extras = ExtrasDownloadManager::Instance();
  CContentManager* content = extras ? extras->GetContentManager() : nullptr;
  return content ? content->GetColorSchemesList() : nullptr;
}

void ColorSchemesModelImpl::rowsAdded() {
  const int32 chapter = findChapter(m_chapterTitle);
  // Sorting comes before the default row is inserted; done afterwards it would sort that row in
  // among the others.
  if (chapter >= 0) sortItems(chapter, nullptr);
  // The previous default row went with its chapter (or with the list).
  m_defaultRow = new DefaultColorSchemeModelItem();
  // With no schemes at all there may be no chapter yet, and addItem below needs chapter 0 to
  // exist.
  if (m_chapters.empty()) addChapterNamed(m_chapterTitle, -1);
  addItem(0, m_defaultRow, 0);
}

bool ColorSchemesModelImpl::valueOf(ModelItem* row, tq7PWString& value) {
  // The null test matters: before the first rowsAdded m_defaultRow is null too, and a null row
  // would pass for it.
  if (row && row == m_defaultRow) {
    value = tq7PWString(kDefault);
    return true;
  }
  return ContentChoiceModelImpl::valueOf(row, value);
}

namespace mvc {

ColorSchemesControllerImpl* ColorSchemesControllerImpl::instance() {
  // A screen whose view has closed (its model gone, its deletion still
  // pending, e.g. across an engine restart) is not handed out again.
  if (g_schemes && g_schemes->choices()) return g_schemes;
  ColorSchemesControllerImpl* c = new ColorSchemesControllerImpl();
  // existing() finds the screen from here on, even during open(); on failure the pointer is
  // cleared before the object goes.
  g_schemes = c;
  if (!c->open(kFeature)) {
    g_schemes = nullptr;
    delete c;
    return nullptr;
  }
  return c;
}

// Unlike instance(), this may return a screen whose model is already gone.
ColorSchemesControllerImpl* ColorSchemesControllerImpl::existing() { return g_schemes; }

ColorSchemesControllerImpl::~ColorSchemesControllerImpl() {
  if (g_schemes == this) g_schemes = nullptr;
}

}  // namespace mvc
