// The one contacts manager of the process: turns a person picked in the
// telephone's address book into a place. A person with one located address
// is reported at once; one address or one one-line address is searched
// (address search, or free-text search around the reference place); with
// two or more the user first chooses one in a simple text list. The asking
// screen hears the outcome through its contact listener.
#pragma once
#include <ApiString.h>
#include <LandmarkApi.h>

#include "Engine/JSR293/Landmarks/JSRLandmark.h"
#include "Engine/JSR293/Landmarks/LandmarkStore.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiSearch.h"
#include "Engine/TQ7CommonUi/mvc/contactsutil/ContactInfo.h"
#include "Engine/TQ7CommonUi/mvc/contactsutil/ContactSearchListener.h"
#include "Engine/TQ7CommonUi/mvc/simpletextlist/SimpleTextListControllerImpl.h"
#include "Platform/DString.h"
#include "Platform/TQ7MemMgr.h"

class MessageDialog;

namespace mvc {

class __attribute__((visibility("default"))) IContactManager {
 public:
  virtual ~IContactManager() {}
  // The one manager, made on the first call.
  static IContactManager* getInstance();
  // Deletes the manager; a later getInstance makes a new one.
  static void releaseInstance();

  virtual TResult setContactInfo(IContactInfo* info) = 0;
  virtual void setListener(ITQ7ContactSearchListener* listener) = 0;
  virtual TResult setReferenceLandmark(const tq7Api::ILandmark* place) = 0;
};

class ContactsManagerImpl : public IContactManager,
                            public tq7Api::ITQ7CommonUISearchListener,
                            public ITQ7TapItemListener,
                            public ITQ7ContactSearchListener,
                            public tq7Alloc {
 public:
  enum : int32 { kProgressText = 130 };

  ContactsManagerImpl();
  ~ContactsManagerImpl() override;
  ContactsManagerImpl(const ContactsManagerImpl&) = delete;
  ContactsManagerImpl& operator=(const ContactsManagerImpl&) = delete;

  // The existing manager, null while none was made.
  static ContactsManagerImpl* Existing();

  // IContactManager
  TResult setContactInfo(IContactInfo* info) override;
  void setListener(ITQ7ContactSearchListener* listener) override { m_listener = listener; }
  TResult setReferenceLandmark(const tq7Api::ILandmark* place) override;

  // ITQ7TapItemListener: the chooser's row.
  void didTapItem(int32 index) override;

  // tq7Api::ITQ7CommonUISearchListener
  void OnSearchStarted(bool value) override;
  void OnSearchProgress(int value) override;
  void OnFreeTextSearchFinished(int code, const tq7Api::IString* text) override;
  void OnCountrySearchFinished(int code, const tq7Api::IString* text) override;
  void OnStateSearchFinished(int, const tq7Api::IString*) override {}
  void OnCitySearchFinished(int code, const tq7Api::IString* text) override;
  void OnStreetSearchFinished(int code, const tq7Api::IString* text) override;
  void OnHouseNumberSearchFinished(int code, const tq7Api::IString* text) override;
  void OnCrossingSearchFinished(int code, const tq7Api::IString* text) override;
  void OnAddressSearchFinished(int code, const tq7Api::IString* text) override;
  void OnPostalCodesSearchFinished(int code, const tq7Api::IString* text) override;
  void OnReverseGeocodeSearchFinished(int code, const tq7Api::IString* text) override;
  void OnSearchError(int code, const tq7Api::IString* text) override;

  // The manager's own listener: a located person is shown on the map.
  void OnContactLocated(const tq7Api::ILandmark* place) override;
  void OnContactSearchCompleted(const tq7Api::ILandmarkList* places) override;

  ITQ7ContactSearchListener* getListener() const { return m_listener; }
  tq7CommonUi::CTQ7CommonUiSearch* getSearch() const { return m_search; }
  SimpleTextListControllerImpl* getChooser() const;
  MessageDialog* getProgressDialog() const { return m_progress; }
  const CContactInfo* getContact() const { return m_contact; }

 private:
  TResult Locate();
  void Choose();
  // The address search of a place's address; the progress dialog shows
  // while it runs.
  void SearchAddress(const tq7Api::ILandmark& place);
  void FreeTextSearch();
  void ReportResults();
  void CloseProgress();
  void ReportNothing();
  const tq7PWString* OneLineAddress(int32 k) const;

  MessageDialog* m_progress = nullptr;
  CContactInfo* m_contact = nullptr;
  tq7PWString m_searchText;
  CJSRLandmark* m_reference = nullptr;
  tq7CommonUi::CTQ7CommonUiSearch* m_parentSearch = nullptr;
  tq7CommonUi::CTQ7CommonUiSearch* m_search = nullptr;
  ITQ7ContactSearchListener* m_listener = nullptr;
  tq7ApiImpl::CLandmarkListImpl* m_results = nullptr;
  tq7ApiImpl::TAddressInfoImpl* m_address = nullptr;
  SimpleTextListControllerImpl* m_chooser = nullptr;
};

}  // namespace mvc
