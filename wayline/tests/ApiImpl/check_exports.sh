#!/bin/sh
# The public entry points libwayline.so exports (defined, dynamic symbols):
# the services manager's and the Java bridge's.
set -e
lib="$1"
symbols=$(nm -D --defined-only "$lib" | c++filt)
for s in \
  "tq7Api::IServicesManager::CreateServicesManager(int, tq7Api::ITimerService*, tq7Api::IProgressListener*, bool, bool, unsigned int, tq7Api::IString const*, tq7Api::IString const*, tq7Api::IServicesManager::TDataSavePolicy, tq7Api::IString const*, tq7Api::IApiCallLogger*)" \
  "tq7Api::IServicesManager::CreateServicesManager(int, tq7Api::ITimerService*, tq7Api::IProgressListener*, bool, bool, unsigned int, tq7Api::IString const*, tq7Api::IString const*, bool, tq7Api::IString const*, tq7Api::IApiCallLogger*)" \
  "tq7Api::IServicesManager::ServicesManager(bool)" \
  "tq7Api::IServicesManager::ReleaseServicesManager()" \
  "JNI_OnLoad" \
  "tq7Api::IParameters::Produce()"; do
  if ! printf '%s\n' "$symbols" | grep -F " T $s" >/dev/null; then
    echo "missing export: $s"
    exit 1
  fi
  echo "exported: $s"
done
