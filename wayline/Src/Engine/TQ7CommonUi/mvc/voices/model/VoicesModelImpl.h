// The voices screen: the automatic text-to-speech voice when the device's
// speech engine offers a language, the installed recorded voices and the
// shop's voice catalogue; choosing one stores it as the voice setting (key
// 82): "Automatic_TTS" or the voice's file. When nothing can be chosen the
// installed US-English male voices are recommended.
#pragma once
#include "Engine/TQ7CommonUi/mvc/list/ContentChoiceList.h"
#include "Engine/TQ7CommonUi/mvc/list/ExtrasModelItem.h"

class ITtsLanguagePlayer;

// The row of the device's text-to-speech voice (UI string 656).
class AutomaticTTSVoiceModelItem : public ModelItem {
 public:
  enum : int32 { kTextAutomatic = 656 };
  tq7Api::IString* getSimpleText() override;
  // The speech engine is there and the setting is "Automatic_TTS" or
  // "Automatic" (letter case ignored).
  bool isChecked() override;
  tq7Api::IString* getSortText() override { return getSimpleText(); }
  // The voice icon (22036) with the speech engine's language name and
  // country code, its label white at night colours and black by day; null
  // when it cannot be drawn.
  uint32* getContentImage(tq7Api::IBitmap& bitmap) override;

 private:
  tq7ApiImpl::TStringImpl m_name;
};

// The label colour of the voice icons: white while the main map shows its
// night colours, else black.
int32 VoiceLabelColour();

// The row of a recorded voice: its name and, in the detailed text, its
// native language and the name of its language.
class VoiceModelItem : public ExtrasModelItem {
 public:
  explicit VoiceModelItem(CContentStoreItem* item);
  // The stored voice is this voice's file (letter case ignored).
  bool isChecked() override;
  // The voice's icon (flag, gender sign, language label); null when it
  // cannot be drawn.
  uint32* getContentImage(tq7Api::IBitmap& bitmap) override;
};

class VoicesModelImpl : public ContentChoiceModelImpl {
 public:
  // Browsing: 0 start, 1 content store opened, 3 the voice catalogue
  // requested, 4 done (2, a catalogue of speech-engine voices, is never
  // entered).
  enum : int32 { kVoicesStart = 0, kVoicesStoreOpened = 1, kVoicesCatalogRequested = 3, kVoicesDone = 4 };
  enum : int32 { kRecordedVoiceKind = 4, kTtsVoiceKind = 5, kVoiceSetting = 82, kTextTitle = 434 };

  VoicesModelImpl() : ContentChoiceModelImpl(kRecordedVoiceKind, kVoiceSetting, kTextTitle) {}
  float getContentImageAspectRatio(int32) override { return 2.25f; }
  bool hasDetailedText(int32) override { return true; }
  bool acceptsExtrasType(tq7Api::TExtrasType type) override {
    return int32(type) == kRecordedVoiceKind || int32(type) == kTtsVoiceKind;
  }
  bool performNextStep() override;
  void onOperationFailed() override;
  // The rows without the shop: the installed voices' chapter, the
  // automatic row first when the speech engine offers a language, then the
  // recommendation.
  void loadOfflineItems();
  ModelItem* createExtrasItem(CContentStoreItem* element) override { return new VoiceModelItem(element); }
  AutomaticTTSVoiceModelItem* automaticRow() const { return m_automaticRow; }

  // The device's speech engine when it offers a language (logs it), else
  // null.
  static ITtsLanguagePlayer* SpeechEngine(bool log);
  // The recommendation's test of an installed voice: recorded, male,
  // language "eng", country "usa".
  static bool Recommended(CContentStoreItem* item);

 protected:
  CExtrasList* installedList() override;
  void addInstalledItems() override { loadOfflineItems(); }
  // The automatic row first, then the recommendation.
  void rowsAdded() override;
  bool valueOf(ModelItem* row, tq7PWString& value) override;
  bool browsingIdle() const override { return m_step == kVoicesStart || m_step == kVoicesDone; }

 private:
  void recommend();
  AutomaticTTSVoiceModelItem* m_automaticRow = nullptr;
};

namespace mvc {

class VoicesControllerImpl : public ContentChoiceControllerImpl {
 public:
  enum : int32 { kFeature = 1 };
  class SortMenuModel : public FilterMenuModel {
   public:
    explicit SortMenuModel(ContentChoiceControllerImpl* owner) : FilterMenuModel(owner) {}
  };
  // The voices screen, made and shown on first use (null without its
  // model).
  static VoicesControllerImpl* instance();
  static VoicesControllerImpl* existing();

 protected:
  FilterMenuModel* makeFilterMenu() override { return new SortMenuModel(this); }

 private:
  VoicesControllerImpl() {}
  ~VoicesControllerImpl() override;
};

}  // namespace mvc
