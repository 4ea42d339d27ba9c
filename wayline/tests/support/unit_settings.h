// Common settings that hold only a unit system, for the libraries below the
// engine's (whose common settings class lives above them); the rest of the
// interface holds nothing.
#pragma once
#include <CommonSettings.h>

#include "Platform/Periphery/ApiString.h"

namespace wayline_test {

// Answers the common-settings interface with constants and keeps state in just two members.
// SetUnitSystem writes units, which GetUnitSystem and IsMetric read back; text is the one string
// behind the product name and both host texts. The other setters drop their argument, so nothing
// set through them can be read back. The language and voice calls return negative codes and leave
// their output pointers as they were.
struct UnitSettings : tq7Api::ICommonSettings {
  int32 GetUnitSystem() const override { return units; }
  void SetUnitSystem(int32 v) override { units = v; }
  // Unit system 0 counts as metric and every other value does not: after SetUnitSystem(2) this
  // returns false.
  bool IsMetric() const override { return units == 0; }
  // Leaves units alone, so IsMetric still returns true after SetMetric(false) on a new object;
  // switch systems with SetUnitSystem.
  void SetMetric(bool) override {}
  bool GetAllowConnection() const override { return false; }
  void SetAllowConnection(bool) override {}
  bool GetAllowOffboardServices() const override { return true; }
  void SetAllowOffboardServices(bool) override {}
  int32 SetScreenDpi(int32, int32) override { return -15; }
  // The comma makes this two steps: both outputs are set to 250, then 0 is returned.
  int32 GetScreenDpi(int32& x, int32& y) const override { return x = y = 250, 0; }
  int32 SetNetworkProvider(tq7Api::INetworkProvider*) override { return 0; }
  void SetConnectTimeout(int32) override {}
  int32 GetConnectTimeout() const override { return 25; }
  void SetNoProgressTimeout(int32) override {}
  int32 GetNoProgressTimeout() const override { return 10; }
  int32 SetMapCacheSize(int32) override { return -15; }
  int32 GetMapCacheSize() const override { return 0; }
  void SetMapCacheSizeInUse(bool) override {}
  bool GetMapCacheSizeInUse() const override { return true; }
  void SetProductName(const tq7Api::IString&) override {}
  // Returns a reference to the member, valid only while this object lives; changing text changes
  // all three getters that share it.
  const tq7Api::IString& GetProductName() const override { return text; }
  void SetVersion(int32, int32, int32) override {}
  void GetVersion(int32& a, int32& b, int32& c) const override { a = b = c = 0; }
  void SetHostText1(const tq7Api::IString&) override {}
  const tq7Api::IString& GetHostText1() const override { return text; }
  void SetHostText2(const tq7Api::IString&) override {}
  const tq7Api::IString& GetHostText2() const override { return text; }
  int32 GetLanguage(tq7Api::ILanguage*&) override { return -11; }
  int32 GetBestLanguage(tq7Api::ILanguage*&, const tq7Api::IISOCode&, const tq7Api::IISOCode&, const tq7Api::IISOCode&,
                        int32) override {
    // The output pointer is not written, so a caller that reads it must have set it beforehand.
    return -36;
  }
  int32 GetLanguages(tq7Api::ILanguageList*&) override { return -14; }
  int32 SetLanguage(const tq7Api::IString&) override { return -11; }
  bool GetNativeMapLanguage() const override { return false; }
  int32 SetNativeMapLanguage(bool) override { return -11; }
  int32 GetVoice(tq7Api::IVoice*&) override { return -14; }
  int32 GetVoicesForLanguage(tq7Api::IVoiceList*&, const tq7Api::IISOCode&, const tq7Api::IISOCode&) override {
    return -11;
  }
  int32 GetVoices(tq7Api::IVoiceList*&) override { return -11; }
  int32 SetVoice(const tq7Api::IString&) override { return -11; }
  int32 SetVoiceByPath(const tq7Api::IString&) override { return -11; }
  tq7Api::INetworkProvider* GetNetworkProvider() const override { return nullptr; }
  int32 SetHostValue(int32) override { return 0; }
  int32 GetHostValue() const override { return 0; }
  tq7ApiImpl::TStringImpl text;
  int32 units = 0;
};

}  // namespace wayline_test
