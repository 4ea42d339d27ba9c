/*
 * Fills a store row's texts from its item: the description on request, and the price through
 * PriceText(), which also accepts a null item.
 */
#include "Engine/TQ7CommonUi/mvc/maps/model/ContentStoreModelItem.h"

#include <cmath>
#include <cstdio>

#include "Engine/Extras/ContentStoreItem.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiShared.h"

ContentStoreModelItem::ContentStoreModelItem(CContentStoreItem* item, bool withDescription) : ExtrasModelItem(item) {
  if (!item) return;
  if (withDescription) {
    const tq7PWString d = item->GetDescription();
    m_detailedText.Assign(d.GetString(), int32(d.GetLength()));
  }
  const tq7PWString price = PriceText(item);
  m_simpleStatusText.Assign(price.GetString(), int32(price.GetLength()));
}

tq7PWString ContentStoreModelItem::PriceText(CContentStoreItem* item) {
  const CContentStoreItem::CPrice* price = item ? item->GetPrice(0) : nullptr;
  // A missing item, a missing price and a near-zero amount share the free text; 2.5 with the
  // currency text EUR reads "2.50 EUR".
  if (!price || std::fabs(price->GetValue()) < 0.001) return GetLocalizedString(kTextFree);
  char amount[64];
  std::snprintf(amount, sizeof amount, "%0.02f ", price->GetValue());
  tq7PWString out;
  out.AppendUTF8(amount);
  if (const tq7Api::IString* currency = price->GetText()) out.Append(currency->GetBuffer());
  return out;
}

bool ContentStoreModelItem::remove() {
  // The base's result is dropped, so the caller is told to keep the row.
  ExtrasModelItem::remove();
  return false;
}
