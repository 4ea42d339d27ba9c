// The list row of one item of the content store: the content row with the
// item's price as its status text; deleting its content keeps the row (it
// can be downloaded again).
#pragma once
#include "Engine/TQ7CommonUi/mvc/list/ExtrasModelItem.h"

class ContentStoreModelItem : public ExtrasModelItem {
 public:
  enum : int32 { kTextFree = 652 };
  // withDescription: the detailed text is the item's description.
  ContentStoreModelItem(CContentStoreItem* item, bool withDescription);
  // Deletes the content as a content row does; the row stays.
  bool remove() override;

  // "%0.02f %s" of the item's first price, or UI string 652 when it has
  // none or its amount is below 0.001.
  static tq7PWString PriceText(CContentStoreItem* item);
};
