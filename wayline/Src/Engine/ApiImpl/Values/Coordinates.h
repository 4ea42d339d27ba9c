// The engine's coordinates behind the public interfaces: plain coordinates
// and coordinates with accuracies, and their 12- and 28-byte stream forms
// (each of latitude, longitude and altitude an int32 of the value times
// 10^7; the accuracies raw doubles). Landmark records store coordinates in
// the same form.
#pragma once
#include <Coordinates.h>

#include "Engine/ApiImpl/Values/SockSerializable.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Types.h"

namespace tq7ApiImpl {

// The invalid latitude and longitude.
constexpr double kInvalidCoordinate = 2147483647.0;

// A coordinate value times 10^7, rounded half away from zero and saturated
// at the int32 limits (a NaN gives 0).
int32 ScaleCoordinate(double value);
inline double UnscaleCoordinate(int32 value) { return value / 1e7; }

class TCoordinates : public tq7Api::ICoordinates, public ISockSerializable, public tq7Alloc {
 public:
  // Invalid coordinates.
  TCoordinates() {}
  TCoordinates(double latitude, double longitude, double altitude = 0)
      : m_lat(latitude), m_lon(longitude), m_alt(altitude) {}
  explicit TCoordinates(const tq7Api::ICoordinates& other) { Assign(other); }
  TCoordinates(const TCoordinates& other) : tq7Api::ICoordinates(), ISockSerializable(), tq7Alloc() { Assign(other); }
  TCoordinates& operator=(const TCoordinates& other) {
    Assign(other);
    return *this;
  }

  void Assign(const tq7Api::ICoordinates& other) override;
  void Set(double latitude, double longitude, double altitude) override {
    m_lat = latitude;
    m_lon = longitude;
    m_alt = altitude;
  }
  bool IsEqual(const tq7Api::ICoordinates& other) const override;
  double GetLatitude() const override { return m_lat; }
  void SetLatitude(double v) override { m_lat = v; }
  double GetLongitude() const override { return m_lon; }
  void SetLongitude(double v) override { m_lon = v; }
  double GetAltitude() const override { return m_alt; }
  void SetAltitude(double v) override { m_alt = v; }
  bool IsValid() const override;
  double DistanceTo(const tq7Api::ICoordinates& other) const override;
  double AzimuthTo(const tq7Api::ICoordinates& other) const override;
  void Reset() override { Invalidate(); }
  int Deserialize(tq7PStream& stream) override;
  int Serialize(tq7PStream& stream) const override;
  void Invalidate() {
    m_lat = m_lon = kInvalidCoordinate;
    m_alt = 0;
  }
  void SetAll(const double& latitude, const double& longitude, const double& altitude) {
    Set(latitude, longitude, altitude);
  }

  // The stream form of any coordinates (12 bytes).
  static int Write(tq7PStream& stream, const tq7Api::ICoordinates& c);
  static int Read(tq7PStream& stream, tq7Api::ICoordinates& c);

 private:
  double m_lat = kInvalidCoordinate, m_lon = kInvalidCoordinate, m_alt = 0;
};

class TQualifiedCoordinates : public tq7Api::IQualifiedCoordinates, public ISockSerializable, public tq7Alloc {
 public:
  // Invalid coordinates, both accuracies unknown.
  TQualifiedCoordinates() {}
  TQualifiedCoordinates(double latitude, double longitude, double altitude = 0)
      : m_coordinates(latitude, longitude, altitude) {}
  explicit TQualifiedCoordinates(const tq7Api::ICoordinates& coordinates) : m_coordinates(coordinates) {}
  explicit TQualifiedCoordinates(const tq7Api::IQualifiedCoordinates& other) { Assign(other); }
  TQualifiedCoordinates(const TQualifiedCoordinates& other)
      : tq7Api::IQualifiedCoordinates(), ISockSerializable(), tq7Alloc() {
    Assign(other);
  }
  TQualifiedCoordinates& operator=(const TQualifiedCoordinates& other) {
    Assign(other);
    return *this;
  }

  tq7Api::ICoordinates& GetCoordinates() override { return m_coordinates; }
  const tq7Api::ICoordinates& GetCoordinates() const override { return m_coordinates; }
  void Assign(const tq7Api::IQualifiedCoordinates& other) override;
  bool HasHorizontalAccuracy() const override { return m_hAcc >= 0.0; }
  double GetHorizontalAccuracy() const override { return m_hAcc; }
  int SetHorizontalAccuracy(double v) override {
    m_hAcc = v;
    return 0;
  }
  bool HasVerticalAccuracy() const override { return m_vAcc >= 0.0; }
  double GetVerticalAccuracy() const override { return m_vAcc; }
  int SetVerticalAccuracy(double v) override {
    m_vAcc = v;
    return 0;
  }
  void Reset() override { Invalidate(); }
  int Deserialize(tq7PStream& stream) override;
  int Serialize(tq7PStream& stream) const override;
  void Invalidate() {
    m_coordinates.Invalidate();
    m_vAcc = m_hAcc = -1.0;
  }

 private:
  TCoordinates m_coordinates;
  double m_vAcc = -1.0, m_hAcc = -1.0;
};

}  // namespace tq7ApiImpl
