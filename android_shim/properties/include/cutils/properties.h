// System-property stand-in. Each property is a file named after its key in the
// folder named by ANDROID_PROPERTY_DIR (default: "<tmp>/android-properties"),
// and every write is appended as a "key=value" line to "history" there.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

#define PROPERTY_KEY_MAX 32
#define PROPERTY_VALUE_MAX 92

// Returns 0 on success, -1 on failure.
int property_set(const char* key, const char* value);
// Copies the value (or default_value when unset) into value, which holds
// PROPERTY_VALUE_MAX bytes; returns the length copied.
int property_get(const char* key, char* value, const char* default_value);

#ifdef __cplusplus
}
#endif
