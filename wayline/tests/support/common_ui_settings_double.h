// A base for test doubles of the common UI's settings store: every slot
// answers as the store does before start-up (refused, the caller's default);
// a double overrides the slots its test reads.
#pragma once
#include <map>

#include <TQ7CommonUiSettings.h>

namespace wayline_test {

class RefusingCommonUiSettings : public tq7Api::ITQ7CommonUiSettings {
 public:
  bool GetBool(int, bool&) override { return false; }
  bool GetInt(int, int&) override { return false; }
  bool GetDouble(int, double&) override { return false; }
  bool GetString(int, tq7Api::IString&) override { return false; }
  bool GetPoiCategories(int, tq7Api::ITQ7PoiCategories*&) override { return false; }
  bool GetStringList(int, tq7Api::IList<tq7Api::IString>&) override { return false; }
  bool GetRecentTrip(int, tq7Api::CRouteDefinition&, int) override { return false; }
  bool GetRoutePreferences(int, tq7Api::IRoutePreferences&) override { return false; }
  bool SetBool(int, bool) override { return false; }
  bool SetInt(int, int) override { return false; }
  bool SetDouble(int, double) override { return false; }
  bool SetString(int, const tq7Api::IString&) override { return false; }
  bool SavePoiCategories(int) override { return false; }
  bool SetStringList(int, const tq7Api::IList<tq7Api::IString>&) override { return false; }
  bool AddRecentTrip(int, tq7Api::CRouteDefinition&) override { return false; }
  bool SetRoutePreferences(int, const tq7Api::IRoutePreferences&) override { return false; }
  bool SetAPILanguage(const tq7Api::IString&) override { return false; }
  bool TTSVoiceUpdated() override { return false; }
  bool Flush() override { return false; }
  bool SetRawString(const tq7Api::IString&, const tq7Api::IString&) override { return false; }
  bool SetRawBool(const tq7Api::IString&, bool) override { return false; }
  bool SetRawInt(const tq7Api::IString&, int) override { return false; }
  bool SetRawDouble(const tq7Api::IString&, double) override { return false; }
  tq7Api::IString& GetRawString(const tq7Api::IString&, const tq7Api::IString& def, tq7Api::IString& out) override {
    out.Assign(def);
    return out;
  }
  bool GetRawBool(const tq7Api::IString&, bool def) override { return def; }
  int GetRawInt(const tq7Api::IString&, int def) override { return def; }
  double GetRawDouble(const tq7Api::IString&, double def) override { return def; }
  bool GetMinSafetyDistance(int&) override { return false; }
  bool GetMaxSafetyDistance(int&) override { return false; }
  bool GetMinCameraHeight(double&) override { return false; }
  bool GetMaxCameraHeight(double&) override { return false; }
  bool IsDayColors() override { return true; }
  void SetDayColors(bool) override {}
  void RefreshAutomaticNightColors() override {}
};

// A store holding the switches and numbers a test sets: while loaded, a
// value it holds reads as stored and any other is refused; a switch (ids 0
// to 44, as the common UI's store numbers them) is stored when written.
// Before it is loaded it refuses everything, as the store before start-up.
class StoredSettings : public RefusingCommonUiSettings {
 public:
  bool GetBool(int id, bool& out) override { return Read(bools, id, out); }
  bool GetInt(int id, int& out) override { return Read(ints, id, out); }
  bool SetBool(int id, bool value) override {
    if (!loaded || id < 0 || id > 44) return false;
    bools[id] = value;
    return true;
  }
  bool loaded = true;
  std::map<int, bool> bools;
  std::map<int, int> ints;

 private:
  template <class T>
  bool Read(const std::map<int, T>& from, int id, T& out) const {
    auto it = from.find(id);
    if (!loaded || it == from.end()) return false;
    out = it->second;
    return true;
  }
};

}  // namespace wayline_test
