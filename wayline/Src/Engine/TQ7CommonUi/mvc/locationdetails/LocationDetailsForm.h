// The details' list form: a header with the place's title, detail lines,
// icon and favourite star, and one row per action (shown only when the
// details are launched as a screen; the rows carry no handlers).
#pragma once
#include "Engine/TQ7CommonUi/mvc/ScreenViews.h"
#include "Engine/TQ7CommonUi/mvc/list/GenericControllerImpl.h"
#include "Engine/TQ7CommonUi/mvc/list/ListViewSide.h"

namespace mvc {

class LocationDetailsController;

// The rows of the form for the details' current place.
class LocationDetailsListModel : public GenericModelImpl {
 public:
  enum : int32 { kTitleText = 55, kPhoneRowText = 63 };
  explicit LocationDetailsListModel(LocationDetailsController& details) : m_details(details) {}
  bool initialize() override;

 protected:
  ~LocationDetailsListModel() override {}

 private:
  LocationDetailsController& m_details;
};

class LocationDetailsForm : public GenericControllerImpl {
 public:
  enum : int32 { kFavouriteIcon = 22045, kNotFavouriteIcon = 22048 };
  // The form over the details' current place, its view asked of the view
  // factory; null when the rows cannot be made.
  static LocationDetailsForm* show(LocationDetailsController& details);

  class ViewSide : public ListViewSide<LocationDetailsViewData, LocationDetailsViewDelegate> {
   public:
    explicit ViewSide(LocationDetailsForm& owner) : ListViewSide(owner), m_form(owner) {}
    tq7Api::IString* getHeaderSimpleText() override { return m_form.getHeaderSimpleText(); }
    tq7Api::IString* getHeaderDetailedTextLine(int32 i) override { return m_form.getHeaderDetailedTextLine(i); }
    int32 getHeaderDetailedTextLinesCount() override { return m_form.getHeaderDetailedTextLinesCount(); }
    uint32* getHeaderContentImage(int32 w, int32 h) override { return m_form.getHeaderContentImage(w, h); }
    uint32* getHeaderStatusImage(int32 w, int32 h) override { return m_form.getHeaderStatusImage(w, h); }
    void didTapHeaderStatusImage() override { m_form.didTapHeaderStatusImage(); }

   private:
    LocationDetailsForm& m_form;
  };

  tq7Api::IString* getHeaderSimpleText();
  tq7Api::IString* getHeaderDetailedTextLine(int32 index);
  int32 getHeaderDetailedTextLinesCount();
  // The place's icon, the favourite star (22045) or its outline (22048).
  uint32* getHeaderContentImage(int32 width, int32 height);
  uint32* getHeaderStatusImage(int32 width, int32 height);
  // The favourite toggle, then the header's star drawn again.
  void didTapHeaderStatusImage();

  void createView() override;
  void closeView(bool animated) override;
  void didTapItem(int32, int32) override {}
  LocationDetailsView* getDetailsView() const { return m_detailsView; }
  ViewSide& getViewSide() { return m_side; }

 private:
  explicit LocationDetailsForm(LocationDetailsController& details) : m_details(details) {}
  ~LocationDetailsForm() override;
  LocationDetailsController& m_details;
  LocationDetailsView* m_detailsView = nullptr;
  tq7ApiImpl::TStringImpl m_header;
  ViewSide m_side{*this};
};

// Feature 15: the details' action rows as a plain list screen over the
// process-wide details' current place (made through createForFeature).
void RegisterLocationDetailsListScreen();

}  // namespace mvc
