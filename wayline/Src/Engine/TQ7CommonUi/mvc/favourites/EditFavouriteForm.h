// The form in which the user edits a favourite: its name, six address
// fields, a phone number and a web link, with its coordinates read-only.
// Opened from the favourites list (edit a stored one) or from a place's
// details (store it as a new favourite); saving checks the name and writes
// the favourites store. One form at a time.
#pragma once
#include <LandmarkApi.h>

#include "Engine/TQ7CommonUi/mvc/form/controller/GenericFormController.h"
#include "Engine/TQ7CommonUi/mvc/form/model/GenericFormModel.h"
#include "Platform/Periphery/ApiString.h"

namespace tq7Api {
class ITQ7CommonUiLandmarkStore;
}

namespace mvc {

class EditFavouriteFormController : public GenericFormController, public GenericFormModelImpl {
 public:
  enum {
    kTitle = 85, kSave = 97, kName = 86, kPhone = 92, kLink = 93, kLatitude = 94, kLongitude = 95,
    kPhoneLabel = 63, kLinkLabel = 64, kEmptyName = 98, kNameUsed = 534
  };
  enum { kPhoneKind = 0, kLinkKind = 2 };

  // The favourites store the forms write (not owned; null: none, nothing is
  // saved).
  static void setFavouritesStore(tq7Api::ITQ7CommonUiLandmarkStore* store);
  // The open form, or null.
  static EditFavouriteFormController* getInstance();
  // A new form over a copy of the landmark; null while one is open or when
  // no landmark can be made. fromLocationDetails: store a new favourite.
  static EditFavouriteFormController* create(const tq7Api::ILandmark& landmark, bool fromLocationDetails,
                                             Displayable* parent);

  using GenericFormController::operator new;
  using GenericFormController::operator delete;
  void destroy() override { delete this; }

  int32 getKeyboardType(int32 g, int32 r) override;
  void notifyButtonPressed(int32 index) override;
  void notifySubmitButtonPressed() override { save(); }
  int32 getReservedInt() override { return m_fromLocationDetails ? 0 : 1; }
  // The favourite's point on the main map when it is a new one with
  // coordinates, else (0, 0).
  int64 getReservedValue() override;
  const tq7Api::ILandmark& landmark() const { return *m_landmark; }

 private:
  EditFavouriteFormController(tq7Api::ILandmark* copy, bool fromLocationDetails, Displayable* parent);
  ~EditFavouriteFormController() override;
  void buildRows();
  void save();
  // The message of the first fault of the name, or 0.
  int32 nameFault(tq7Api::ITQ7CommonUiLandmarkStore& store, const tq7Api::IString& name);
  void setContact(int32 kind, int32 labelId, const tq7Api::IString& text);

  tq7Api::ILandmark* m_landmark;
  tq7ApiImpl::TStringImpl m_originalName;
  int32 m_landmarkId;
  // The group the rows being built go into, while they are built.
  int32 m_nextGroup = 0;
  bool m_fromLocationDetails;
};

}  // namespace mvc
