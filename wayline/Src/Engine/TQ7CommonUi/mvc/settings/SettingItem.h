// A setting shown as one list row: the row reads, writes and activates its
// setting through one handler function, which is all a setting's behaviour.
// The settings store the settings screens read and write.
#pragma once
#include "Engine/TQ7CommonUi/mvc/ModelItem.h"
#include "Engine/TQ7CommonUi/mvc/Value.h"
#include "Platform/Periphery/ApiString.h"

namespace tq7Api {
class ITQ7CommonUiSettings;
}

namespace mvc {

// The operations a handler is called with.
enum : uint32 {
  kSettingRead = 0,      // put the current value into the value
  kSettingWrite = 1,     // store the value
  kSettingActivate = 2,  // the row was tapped: open a screen or act
};

// (key, value, operation); callers do not use the result. Handlers ignore
// the operations that do not concern them.
typedef uint32 (*SettingHandler)(uint32 key, CValue& value, uint32 operation);

class SettingItem : public ModelItem {
 public:
  // The value starts as the title text; the first read replaces it.
  SettingItem(const tq7Api::IString& title, uint32 key, SettingHandler handler);
  ~SettingItem() override;

  tq7Api::IString* getSimpleText() override { return &m_title; }
  tq7Api::IString* getSortText() override { return &m_title; }
  virtual void setTitle(const tq7Api::IString& title) { m_title.Assign(title); }

  // The handler's read, into the row's value.
  CValue& getValue();
  // Copies v; only with commit the handler writes it.
  void setValue(const IValue& v, bool commit);
  void activate();
  uint32 getKey() const { return m_key; }
  SettingHandler getHandler() const { return m_handler; }

 private:
  SettingHandler m_handler;
  tq7ApiImpl::TStringImpl m_title;
  CValue m_value;
  uint32 m_key;
};

// The common UI's settings store the settings screens act on: the one the
// top-level screen controller registers once its store started (not owned;
// null: none, reads fail and writes are dropped).
tq7Api::ITQ7CommonUiSettings* GetSettingsStore();

// A boolean setting shown as a switch: read answers the stored value (true
// when it cannot be read), write stores it; no tap action.
uint32 SettingBoolHandler(uint32 key, CValue& value, uint32 operation);

}  // namespace mvc
