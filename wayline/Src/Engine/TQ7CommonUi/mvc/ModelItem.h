// A row of a list screen: the default answer to each question the list model
// asks of its rows (texts, pictures, progress, check mark, actions), the
// row's cached pictures and its sort key.
#pragma once
#include <ApiString.h>
#include <MarkerApi.h>

#include <IconApi.h>
#include "Engine/TQ7CommonUi/mvc/OffBitmap.h"
#include "Platform/Periphery/ApiString.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Types.h"

class ModelItem : public tq7Alloc {
 public:
  class IModelItemObserver {
   public:
    virtual ~IModelItemObserver() {}
    virtual void onItemChanged(ModelItem* item) = 0;
  };

  // The icon of a checked row's status image.
  enum { kCheckedIconId = 22014 };

  explicit ModelItem(IModelItemObserver* observer = nullptr);
  virtual ~ModelItem();
  ModelItem(const ModelItem&) = delete;
  ModelItem& operator=(const ModelItem&) = delete;

  virtual tq7Api::IString* getSimpleText() { return &m_simpleText; }
  virtual tq7Api::IString* getDetailedText() { return &m_detailedText; }
  virtual tq7Api::IString* getSimpleStatusText() { return &m_simpleStatusText; }
  virtual tq7Api::IString* getDetailedStatusText() { return &m_detailedStatusText; }
  virtual bool hasRichText() { return false; }
  virtual int32 getContentImageId() { return -1; }
  // Draws the content image into bitmap: its pixels, or null for none.
  virtual uint32* getContentImage(tq7Api::IBitmap& bitmap);
  // The content image at width x height, drawn once and kept: the pointer
  // holds width x height pixels (a request of another size draws it again
  // at that size); null for a refused size.
  virtual uint32* getContentImagePixels(int32 width, int32 height);
  virtual int32 getItemType() { return 0; }
  virtual int32 getStatusImageId() { return isChecked() ? int32(kCheckedIconId) : -1; }
  virtual uint32* getStatusImage(tq7Api::IBitmap& bitmap);
  virtual uint32* getStatusImagePixels(int32 width, int32 height);
  virtual int32 getActionsCount() { return 0; }
  virtual int32 getAction(int32) { return 1; }
  virtual tq7Api::IString* getActionLabel(int32);
  virtual bool isChecked() { return false; }
  virtual void select() {}
  virtual bool hasProgress() { return false; }
  virtual float getProgress() { return 0; }
  virtual bool canRemove() { return false; }
  virtual bool remove() { return false; }
  virtual bool canEdit() { return false; }
  virtual bool getItemFlag() { return false; }
  virtual tq7Api::IString* getSortText() { return &m_sortText; }
  virtual bool hasContentId() { return false; }
  virtual int64 getContentId() { return -1; }
  virtual void download(int32) {}
  virtual void cancel() {}
  virtual void setObserver(IModelItemObserver* observer) { m_observer = observer; }

  int32 getTag() const { return m_tag; }
  void setTag(int32 tag) { m_tag = tag; }
  int32 getTagData() const { return m_tagData; }
  void setTagData(int32 data) { m_tagData = data; }
  IModelItemObserver* getObserver() const { return m_observer; }
  // The 20-character sort key of a number and a position.
  void setSortKey(int32 value, int32 index);
  // Drops the cached status image, so that the next request draws it again.
  void releaseStatusImage();

  // Drawing helpers: the bitmap's pixels on success, else null.
  static uint32* drawIconById(tq7Api::IBitmap& bitmap, int32 iconId);
  static uint32* drawIcon(tq7Api::IIcon* icon, tq7Api::IBitmap& bitmap);
  // An object that draws itself (an overlay's icon).
  static uint32* drawRenderable(tq7Api::IMarkerIcon* object, tq7Api::IBitmap& bitmap);

 protected:
  tq7ApiImpl::TStringImpl m_simpleText, m_detailedText, m_simpleStatusText, m_detailedStatusText, m_sortText;

 private:
  uint32* cachedPixels(mvc::OffBitmap*& cache, int32 width, int32 height, bool content);

  mvc::OffBitmap* m_contentBitmap = nullptr;
  mvc::OffBitmap* m_statusBitmap = nullptr;
  int32 m_tag = 0;
  int32 m_tagData = 0;
  IModelItemObserver* m_observer;
};
