// WGS84 coordinates of the public interface, plain and with accuracies.
// Invalid coordinates hold latitude and longitude 2147483647; valid ones lie
// strictly within 90.000001 degrees of latitude and 180.000001 of longitude.
#pragma once

namespace tq7Api {

class ICoordinates {
 public:
  virtual ~ICoordinates() {}                                              // 0, 1
  virtual void Assign(const ICoordinates& other) = 0;                     // 2
  virtual void Set(double latitude, double longitude, double altitude) = 0;  // 3
  // False when either side is invalid; else each value within 1e-6.
  virtual bool IsEqual(const ICoordinates& other) const = 0;              // 4
  virtual double GetLatitude() const = 0;                                 // 5
  virtual void SetLatitude(double v) = 0;                                 // 6
  virtual double GetLongitude() const = 0;                                // 7
  virtual void SetLongitude(double v) = 0;                                // 8
  virtual double GetAltitude() const = 0;                                 // 9
  virtual void SetAltitude(double v) = 0;                                 // 10
  virtual bool IsValid() const = 0;                                       // 11
  // Metres on the ellipsoid.
  virtual double DistanceTo(const ICoordinates& other) const = 0;         // 12
  // Initial bearing in degrees, 0 north, clockwise.
  virtual double AzimuthTo(const ICoordinates& other) const = 0;          // 13
  // Makes the coordinates invalid.
  virtual void Reset() = 0;                                               // 14
};

// Coordinates with vertical and horizontal accuracy in metres (-1: unknown).
class IQualifiedCoordinates {
 public:
  virtual ~IQualifiedCoordinates() {}                                     // 0, 1
  virtual ICoordinates& GetCoordinates() = 0;                             // 2
  virtual const ICoordinates& GetCoordinates() const = 0;                 // 3
  virtual void Assign(const IQualifiedCoordinates& other) = 0;            // 4
  virtual bool HasHorizontalAccuracy() const = 0;                         // 5
  virtual double GetHorizontalAccuracy() const = 0;                       // 6
  virtual int SetHorizontalAccuracy(double metres) = 0;                   // 7
  virtual bool HasVerticalAccuracy() const = 0;                           // 8
  virtual double GetVerticalAccuracy() const = 0;                         // 9
  virtual int SetVerticalAccuracy(double metres) = 0;                     // 10
  // Invalid coordinates, both accuracies unknown.
  virtual void Reset() = 0;                                               // 11
};

}  // namespace tq7Api
