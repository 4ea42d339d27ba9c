// The alert settings as entries of a landmark's text list: "<key><value>",
// each key ending with " = ". The first non-empty entry that begins with the
// key (case-sensitive) is the field; later entries with the same key are
// never read, and writing replaces only that first entry (or appends one).
// Header-only, so that every holder of such a list (the landmark records,
// the screen controller's stored places) keeps the lines the same way.
#pragma once
#include <string>
#include <vector>

#include "Platform/TQ7Types.h"

namespace mvc {

// The keys in the order the alert editor writes them.
inline constexpr wchar kAlertDefinedKey[] = u"alert_defined = ";
inline constexpr wchar kAlertEnabledKey[] = u"alert_enabled = ";
inline constexpr wchar kAlertIdKey[] = u"alert_id = ";
inline constexpr wchar kAlertRadiusKey[] = u"alert_radius = ";
inline constexpr wchar kAlertEmailKey[] = u"alert_email = ";
inline constexpr wchar kAlertEmailEnabledKey[] = u"alert_email_enabled = ";
inline constexpr wchar kAlertArrivingEmailKey[] = u"alert_arriving_message_email = ";
inline constexpr wchar kAlertLeavingEmailKey[] = u"alert_leaving_message_email = ";
inline constexpr wchar kAlertTwitterEnabledKey[] = u"alert_twitter_enabled = ";
inline constexpr wchar kAlertArrivingTwitterKey[] = u"alert_arriving_message_twitter = ";
inline constexpr wchar kAlertLeavingTwitterKey[] = u"alert_leaving_message_twitter = ";
inline constexpr wchar kAlertFacebookEnabledKey[] = u"alert_facebook_enabled = ";
inline constexpr wchar kAlertArrivingFacebookKey[] = u"alert_arriving_message_facebook = ";
inline constexpr wchar kAlertLeavingFacebookKey[] = u"alert_leaving_message_facebook = ";

// The index of the field's entry, -1 without one.
inline int FindAlertLine(const std::vector<std::u16string>& texts, const std::u16string& key) {
  if (key.empty()) return -1;
  for (size_t i = 0; i < texts.size(); ++i)
    if (!texts[i].empty() && texts[i].compare(0, key.size(), key) == 0) return int(i);
  return -1;
}

// The value after the key (no trimming); empty when missing.
inline std::u16string GetAlertLine(const std::vector<std::u16string>& texts, const std::u16string& key) {
  const int i = FindAlertLine(texts, key);
  return i < 0 ? std::u16string() : texts[size_t(i)].substr(key.size());
}

// Replaces the first entry of the key by key + value, or appends it; every
// other entry keeps its place.
inline void SetAlertLine(std::vector<std::u16string>& texts, const std::u16string& key, const std::u16string& value) {
  if (key.empty()) return;
  const int i = FindAlertLine(texts, key);
  if (i >= 0)
    texts[size_t(i)] = key + value;
  else
    texts.push_back(key + value);
}

}  // namespace mvc
