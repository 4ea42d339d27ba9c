// The landmark exchange document (LMX 1.0) and its element classes, which
// both write documents (Build from a landmark, then WriteStart, WriteContent,
// WriteEnd) and read them (SetText from the parser, then Apply to a
// landmark).
//
// A written document is UTF-16 in the host's order with its byte-order mark,
// every tag and every value on a line of its own ending in CR LF, no
// indentation, no attributes but the root's, no empty-element tags:
//   <?xml version="1.0" encoding="UTF-16"?>
//   <lm:lmx xmlns:lm="..." ...>            (kLmxRootLine)
//   <lm:landmark> or <lm:landmarkCollection> with one <lm:landmark> each
//     name, description, coordinates (latitude, longitude, altitude,
//     horizontalAccuracy, verticalAccuracy, timeStamp), one category per
//     category (holding its name), coverageRadius, addressInfo (country,
//     countryCode, state, county, city, district, postalCode, crossing1,
//     crossing2, street, buildingName, buildingZone, buildingFloor,
//     buildingRoom, extension, phoneNumber), mediaLink (url)
//   </lm:lmx>
// Elements without a value are left out. Values are escaped ("&", "<", ">"
// as &amp; &lt; &gt;) and the parser decodes the predefined entities and
// character references, so every value reads back. Latitude and longitude
// carry seven decimals (the record's resolution), the other numbers two;
// unknown positions (the record's invalid coordinates) and unknown
// accuracies (negative) are left out rather than written as numbers.
#pragma once
#include <vector>

#include "Engine/JSR293/Landmarks/JSRLandmark.h"
#include "Engine/JSR293/Landmarks/LandmarkStore.h"
#include "Engine/Landmarks/LandmarkCategories.h"
#include "Platform/DString.h"

// The declaration line and the root's start line (namespace names
// included), exactly as written.
extern const wchar kLmxDeclarationLine[];
extern const wchar kLmxRootLine[];
// The landmark exchange namespace name of kLmxRootLine.
extern const char kLmxNamespace[];

// A landmark of an exchange: the record with the categories to write (on
// export) or read (on import) and, on export, the position of the category
// whose name the next category element takes.
class CLmxLandmark : public CJSRLandmark {
 public:
  CLmxLandmark() {}
  CLmxLandmark(const CLmxLandmark& other);
  CLmxLandmark& operator=(const CLmxLandmark&) = delete;
  int32 GetCategoryCount() const { return int32(m_categories.GetCount()); }
  // Null (after an assertion) outside 0 to count - 1.
  CJSRLandmarkCategoryRecord* GetCategory(int32 index) const;
  tq7ApiImpl::CCategoryListImpl& Categories() { return m_categories; }
  // Appends a category record with id all ones, that name and no icon.
  bool AddCategoryName(const tq7Api::IString& name);
  int32 nextCategory = 0;
  int32 nextMediaLink = 0;  // the web-address entry the next media link writes

 private:
  tq7ApiImpl::CCategoryListImpl m_categories;
};

// The engine's list of exchange landmarks, released by its receiver.
class CLmxLandmarkList : public tq7ApiImpl::CListImpl<tq7Api::ILandmark, CLmxLandmark, tq7Api::ILandmarkList>,
                         public tq7Api::ILandmarkOutList {
 public:
  void Release() override { delete this; }
  void Clear() override { CListImpl::Clear(); }
  // A copy of the landmark (its identity included, no categories).
  int32 Append(const tq7Api::ILandmark& landmark) override;
  // A copy with its categories; false when it cannot be had.
  bool AddCopy(const CLmxLandmark& landmark) { return Adopt(new CLmxLandmark(landmark)) == 1; }
  CLmxLandmark* At(uint32 index) const { return CListImpl::At(int(index)); }
};

class ILmxElement {
 public:
  enum : int32 {
    kRoot = 1, kLandmarkCollection, kLandmark, kCoordinates, kAddressInfo, kMediaLink, kCategory, kName,
    kDescription, kLongitude, kLatitude, kAltitude, kHorizontalAccuracy, kVerticalAccuracy, kCoverageRadius,
    kTimeStamp, kCountry, kCountryCode, kState, kCounty, kCity, kDistrict, kPostalCode, kCrossing1, kCrossing2,
    kStreet, kBuildingName, kBuildingZone, kBuildingFloor, kBuildingRoom, kExtension, kPhoneNumber, kMime, kUrl,
    kId, kTypeCount
  };
  explicit ILmxElement(int32 type) : m_type(type) {}
  ILmxElement(const ILmxElement&) = delete;
  ILmxElement& operator=(const ILmxElement&) = delete;
  virtual ~ILmxElement();
  // Fills this element (and its children) from the landmark; empty tells
  // whether anything was kept. False only on a hard failure.
  virtual bool Build(ILmxElement* parent, CLmxLandmark* landmark, bool& empty);
  virtual bool SetText(const tq7PWString& text);
  virtual bool WriteStart(tq7PStream& stream);
  virtual bool WriteContent(tq7PStream& stream);
  virtual bool WriteEnd(tq7PStream& stream);
  int32 GetType() const { return m_type; }
  virtual bool Apply(ILmxElement* parent, CLmxLandmark& landmark);

  // Takes the child; false (child deleted) when it cannot be kept.
  bool Append(ILmxElement* child);
  uint32 GetChildCount() const { return uint32(m_children.size()); }
  ILmxElement* GetChild(uint32 i) const { return i < m_children.size() ? m_children[i] : nullptr; }
  // The tag of a type without its prefix ("landmark"), or null.
  static const wchar* TagOf(int32 type);
  // The element a tag name denotes (the first of the words found anywhere in
  // the name), or null.
  static ILmxElement* CreateElementByName(const wchar* name);
  // The type of the element a tag name denotes, -1 for none.
  static int32 TypeByName(const wchar* name);
  // Writes text with "&", "<" and ">" escaped.
  static bool WriteEscaped(tq7PStream& stream, const wchar* text);

 protected:
  // Room for count children (they are added one by one when there is none).
  void ReserveChildren(size_t count);
  // Builds child under this element; keeps it when it has a value.
  bool BuildChild(ILmxElement* child, CLmxLandmark* landmark, bool& empty);
  bool ApplyChildren(CLmxLandmark& landmark);

  std::vector<ILmxElement*> m_children;
  bool m_allocationFailed = false;

 private:
  int32 m_type;
};

class CRootElement : public ILmxElement {
 public:
  CRootElement() : ILmxElement(kRoot) {}
  bool Build(ILmxElement* parent, CLmxLandmark* landmark, bool& empty) override;
  bool WriteStart(tq7PStream& stream) override;
  bool WriteEnd(tq7PStream& stream) override;
  // The list imported landmarks go to and the default category of an
  // import (null: none).
  void SetTarget(CLmxLandmarkList* list, const tq7Api::IString* defaultCategory) {
    m_list = list;
    m_defaultCategory = defaultCategory;
  }
  CLmxLandmarkList* GetList() const { return m_list; }
  // Empties the working landmark; its categories then hold the default one.
  bool ResetWorking(CLmxLandmark& landmark) const;

 private:
  CLmxLandmarkList* m_list = nullptr;
  const tq7Api::IString* m_defaultCategory = nullptr;
};

class CLandmarkCollectionElement : public ILmxElement {
 public:
  CLandmarkCollectionElement() : ILmxElement(kLandmarkCollection) {}
  bool Apply(ILmxElement* parent, CLmxLandmark& landmark) override;
};

class CLandmarkElement : public ILmxElement {
 public:
  CLandmarkElement() : ILmxElement(kLandmark) {}
  bool Build(ILmxElement* parent, CLmxLandmark* landmark, bool& empty) override;
  bool Apply(ILmxElement* parent, CLmxLandmark& landmark) override;
};

class CCoordinatesElement : public ILmxElement {
 public:
  CCoordinatesElement() : ILmxElement(kCoordinates) {}
  bool Build(ILmxElement* parent, CLmxLandmark* landmark, bool& empty) override;
};

class CAddressInfoElement : public ILmxElement {
 public:
  CAddressInfoElement() : ILmxElement(kAddressInfo) {}
  bool Build(ILmxElement* parent, CLmxLandmark* landmark, bool& empty) override;
};

class CMediaLinkElement : public ILmxElement {
 public:
  CMediaLinkElement() : ILmxElement(kMediaLink) {}
  bool Build(ILmxElement* parent, CLmxLandmark* landmark, bool& empty) override;
};

class CCategoryElement : public ILmxElement {
 public:
  CCategoryElement() : ILmxElement(kCategory) {}
  bool Build(ILmxElement* parent, CLmxLandmark* landmark, bool& empty) override;
};

// Elements whose value is a text: names, descriptions, the address fields,
// the telephone number, mime type and url.
class CLmxTextElement : public ILmxElement {
 public:
  explicit CLmxTextElement(int32 type) : ILmxElement(type) {}
  bool Build(ILmxElement* parent, CLmxLandmark* landmark, bool& empty) override;
  bool SetText(const tq7PWString& text) override;
  bool WriteContent(tq7PStream& stream) override;
  bool Apply(ILmxElement* parent, CLmxLandmark& landmark) override;
  const tq7PWString& GetValue() const { return m_value.Wide(); }
  // The address field index of an address element, or -1.
  static int32 AddressFieldOf(int32 type);

 private:
  // the record's own text type, which the record's setters take as it is
  tq7ApiImpl::TStringImpl m_value;
};

// Latitude and longitude (double), altitude, the accuracies and the
// coverage radius (float).
class CLmxNumberElement : public ILmxElement {
 public:
  explicit CLmxNumberElement(int32 type) : ILmxElement(type) {}
  bool Build(ILmxElement* parent, CLmxLandmark* landmark, bool& empty) override;
  bool SetText(const tq7PWString& text) override;
  bool WriteContent(tq7PStream& stream) override;
  bool Apply(ILmxElement* parent, CLmxLandmark& landmark) override;
  double GetValue() const { return m_value; }

 private:
  void Take(double v);
  double m_value = 0;
};

class CTimeStampElement : public ILmxElement {
 public:
  CTimeStampElement() : ILmxElement(kTimeStamp) {}
  bool Build(ILmxElement* parent, CLmxLandmark* landmark, bool& empty) override;
  bool SetText(const tq7PWString& text) override;
  bool WriteContent(tq7PStream& stream) override;
  bool Apply(ILmxElement* parent, CLmxLandmark& landmark) override;

 private:
  int64 m_value = 0;
};

class CIdElement : public ILmxElement {
 public:
  CIdElement() : ILmxElement(kId) {}
  bool Build(ILmxElement*, CLmxLandmark*, bool& empty) override {
    empty = true;
    return false;
  }
  bool SetText(const tq7PWString& text) override;
  bool Apply(ILmxElement*, CLmxLandmark&) override { return true; }
  int16 GetValue() const { return m_value; }

 private:
  int16 m_value = 0;
};

#define LMX_VALUE_ELEMENT(Name, Base, Type) \
  class Name : public Base {                \
   public:                                  \
    Name() : Base(ILmxElement::Type) {}     \
  };
LMX_VALUE_ELEMENT(CNameElement, CLmxTextElement, kName)
LMX_VALUE_ELEMENT(CDescriptionElement, CLmxTextElement, kDescription)
LMX_VALUE_ELEMENT(CLongitudeElement, CLmxNumberElement, kLongitude)
LMX_VALUE_ELEMENT(CLatitudeElement, CLmxNumberElement, kLatitude)
LMX_VALUE_ELEMENT(CAltitudeElement, CLmxNumberElement, kAltitude)
LMX_VALUE_ELEMENT(CHorizontalAccuracyElement, CLmxNumberElement, kHorizontalAccuracy)
LMX_VALUE_ELEMENT(CVerticalAccuracyElement, CLmxNumberElement, kVerticalAccuracy)
LMX_VALUE_ELEMENT(CCoverageRadiusElement, CLmxNumberElement, kCoverageRadius)
LMX_VALUE_ELEMENT(CCountryElement, CLmxTextElement, kCountry)
LMX_VALUE_ELEMENT(CCountryCodeElement, CLmxTextElement, kCountryCode)
LMX_VALUE_ELEMENT(CStateElement, CLmxTextElement, kState)
LMX_VALUE_ELEMENT(CCountyElement, CLmxTextElement, kCounty)
LMX_VALUE_ELEMENT(CCityElement, CLmxTextElement, kCity)
LMX_VALUE_ELEMENT(CDistrictElement, CLmxTextElement, kDistrict)
LMX_VALUE_ELEMENT(CPostalCodeElement, CLmxTextElement, kPostalCode)
LMX_VALUE_ELEMENT(CCrossing1Element, CLmxTextElement, kCrossing1)
LMX_VALUE_ELEMENT(CCrossing2Element, CLmxTextElement, kCrossing2)
LMX_VALUE_ELEMENT(CStreetElement, CLmxTextElement, kStreet)
LMX_VALUE_ELEMENT(CBuildingNameElement, CLmxTextElement, kBuildingName)
LMX_VALUE_ELEMENT(CBuildingZoneElement, CLmxTextElement, kBuildingZone)
LMX_VALUE_ELEMENT(CBuildingFloorElement, CLmxTextElement, kBuildingFloor)
LMX_VALUE_ELEMENT(CBuildingRoomElement, CLmxTextElement, kBuildingRoom)
LMX_VALUE_ELEMENT(CExtensionElement, CLmxTextElement, kExtension)
LMX_VALUE_ELEMENT(CPhoneNumberElement, CLmxTextElement, kPhoneNumber)
LMX_VALUE_ELEMENT(CMimeElement, CLmxTextElement, kMime)
LMX_VALUE_ELEMENT(CUrlElement, CLmxTextElement, kUrl)
#undef LMX_VALUE_ELEMENT
