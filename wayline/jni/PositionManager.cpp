/*
 * Brings position fixes and compass readings from Java into the engine, and switches the device's
 * sensors when the engine asks. Fixes are stored in one current position, whose source is handed
 * to the common UI's position service; compass readings are pushed straight to a single listener.
 * PositionManager owns both sources and detaches them from the services before deleting them. The
 * position service is either the screen controller's or its own, and m_ownsPositionService decides
 * whether it is deleted. Calls to Java are made only on the engine thread.
 */
#include "PositionManager.h"

#include <ServicesManager.h>

#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiPositionService.h"
#include "JNIEngine.h"
#include "Log.h"
#include "Platform/DString.h"
#include "Platform/System.h"
#include "Platform/TQ7Time.h"

namespace TQ7 {
namespace {

// The clock value is divided by 1000 to give milliseconds, the unit in which the position's two
// times start out.
int64 NowMs() {
  tq7PTime now;
  now.SetNowUTC();
  return now.GetValue() / 1000;
}

}  // namespace

// ---------------------------------------------------------------------------
// ExternalPosition

ExternalPosition::ExternalPosition() {
  // The list is filled up front with placeholder satellites, numbered from 1 and not from 0.
  for (int32 n = 1; n <= kSatellites; ++n) m_satellites.Add(ExternalSatelliteInfo(false, 0, 0, n, 0));
  // Epoch milliseconds (UTC) until the first fix.
  const int64 now = NowMs();
  SetTime1(now);
  SetTime2(now);
}

int32 ExternalPosition::CreateSatelliteInfo(tq7Api::ISatelliteInfo*& out) const {
  // The caller owns the object and gives it back through ReleaseSatelliteInfo.
  out = new tq7ApiImpl::TSatelliteInfoImpl();
  return 0;
}

void ExternalPosition::ReleaseSatelliteInfo(tq7Api::ISatelliteInfo* info) const {
  // The cast relies on the object being of the type made by CreateSatelliteInfo; no other kind may
  // be passed in.
  delete static_cast<tq7ApiImpl::TSatelliteInfoImpl*>(info);
}

void ExternalPosition::SetMethod(int32 method) {
  // Logs only a change, since each fix sets the method and would otherwise add a record.
  if (method != m_method)
    JNI_LOG(kLogInfo, "ExternalPosition::SetMethod() - Position method changed from %d to %d", m_method, method);
  m_method = method;
}

void ExternalPosition::SetCoordinates(double latitude, double longitude, double altitude, double accuracy) {
  tq7ApiImpl::TCoordinates plain;
  plain.SetLatitude(latitude);
  plain.SetLongitude(longitude);
  plain.SetAltitude(altitude);
  m_coordinates.GetCoordinates().Assign(plain);
  m_coordinates.SetHorizontalAccuracy(accuracy);
}

// ---------------------------------------------------------------------------
// ExternalPositionSource

ExternalPositionSource::ExternalPositionSource(JNIEngine* engine) : m_engine(engine) {
  // A missing engine leaves both null. The ids are looked up once here, and the later calls test
  // them before use.
  JNIEnv* env = engine ? engine->GetEnv() : nullptr;
  jclass cls = engine ? engine->GetNativeClass() : nullptr;
  m_enable = JNIEngine::StaticMethod(env, cls, "JNICallback_EnableGpsService", "()Z");
  m_disable = JNIEngine::StaticMethod(env, cls, "JNICallback_DisableGpsService", "()V");
  m_available = JNIEngine::StaticMethod(env, cls, "JNICallback_IsPositionSourceAvailable", "()Z");
}

void ExternalPositionSource::SetGpsPosition(int64 time1, int64 time2, double latitude, double longitude, bool,
                                            double altitude, bool, double accuracy, bool flagA, double valueA,
                                            bool flagB, double valueB, int32 method) {
  m_current.SetTime2(time2);
  m_current.SetTime1(time1);
  // (Altitude and accuracy are always taken, whatever their flags say.)
  m_current.SetCoordinates(latitude, longitude, altitude, accuracy);
  m_current.SetFlagA(flagA);
  m_current.SetValueA(valueA);
  m_current.SetFlagB(flagB);
  m_current.SetValueB(valueB);
  // A fix makes the position valid again whatever status was last reported; m_status itself is
  // left alone.
  m_current.SetValid(true);
  m_current.SetMethod(method);
  ++m_fixes;
}

void ExternalPositionSource::SetGpsStatus(int32 status) {
  m_status = status;
  // A non-zero status only marks the position invalid, and the last coordinates stay. Going back
  // to status 0 does not make it valid: the next fix does.
  if (status != 0) m_current.SetValid(false);
}

void ExternalPositionSource::NotifyAvailabilityChanged() {
  if (m_listener) m_listener->OnAvailabilityChanged();
}

// False means either that Java said no or that it could not be asked: no method, no environment,
// another thread, or an exception.
bool ExternalPositionSource::CallBoolean(jmethodID method) {
  JNIEnv* env = m_engine ? m_engine->GetEnv() : nullptr;
  if (!method || !env || !JNIEngine::OnEngineThread()) return false;
  const jboolean answer = env->CallStaticBooleanMethod(m_engine->GetNativeClass(), method);
  // After an exception the returned value means nothing, so this check comes before the answer is
  // used.
  if (JNIEngine::ClearJavaException(env, "ExternalPositionSource")) return false;
  return answer == JNI_TRUE;
}

bool ExternalPositionSource::StartUpdates() { return CallBoolean(m_enable); }

void ExternalPositionSource::StopUpdates() {
  JNIEnv* env = m_engine ? m_engine->GetEnv() : nullptr;
  if (!m_disable || !env || !JNIEngine::OnEngineThread()) return;
  env->CallStaticVoidMethod(m_engine->GetNativeClass(), m_disable);
  JNIEngine::ClearJavaException(env, "ExternalPositionSource");
}

bool ExternalPositionSource::IsAvailable() { return CallBoolean(m_available); }

// ---------------------------------------------------------------------------
// ExternalCompassSource

ExternalCompassSource::ExternalCompassSource(JNIEngine* engine) : m_engine(engine) {
  m_sensor = JNIEngine::StaticMethod(engine ? engine->GetEnv() : nullptr, engine ? engine->GetNativeClass() : nullptr,
                                     "JNICallback_SetCompassSensorEnabled", "(Z)V");
}

ExternalCompassSource::~ExternalCompassSource() {
  // A listener still registered learns that no more readings will come from this source.
  if (m_listener) m_listener->CompassStatusChanged(kUnavailable);
}

void ExternalCompassSource::SetSensorEnabled(bool enabled) {
  JNIEnv* env = m_engine ? m_engine->GetEnv() : nullptr;
  if (!m_sensor || !env || !JNIEngine::OnEngineThread()) return;
  env->CallStaticVoidMethod(m_engine->GetNativeClass(), m_sensor, jboolean(enabled ? JNI_TRUE : JNI_FALSE));
  JNIEngine::ClearJavaException(env, "ExternalCompassSource");
}

// Holds one listener at a time, so a second one replaces the first. It starts as unavailable until
// Java reports otherwise through SetAvailability.
int ExternalCompassSource::AddListener(tq7Api::ICompassListener* listener) {
  SetSensorEnabled(true);
  m_listener = listener;
  if (m_listener) m_listener->CompassStatusChanged(kUnavailable);
  return 0;
}

int ExternalCompassSource::RemoveListener(tq7Api::ICompassListener*) {
  // Cleared before the sensor is switched off, so that a reading delivered meanwhile reaches
  // nobody. The argument is not needed, as only one listener is held.
  m_listener = nullptr;
  SetSensorEnabled(false);
  return 0;
}

// The caller must give four values in this order: heading, accuracy, then the two passed on as
// value3 and value4. Without a listener the reading is dropped, not stored.
void ExternalCompassSource::SendReading(const double values[4]) {
  if (!m_listener) return;
  tq7Api::TCompassData data;
  data.heading = values[0];
  data.accuracy = values[1];
  data.value3 = values[2];
  data.value4 = values[3];
  m_listener->CompassDataUpdated(data);
}

void ExternalCompassSource::SetAvailability(int32 availability) {
  if (m_listener) m_listener->CompassStatusChanged(availability);
}

// ---------------------------------------------------------------------------
// PositionManager

PositionManager::PositionManager(JNIEngine* engine) : m_engine(engine) {
  // Made first, because the position service chosen below is initialised with it.
  m_positionSource = new ExternalPositionSource(engine);
  tq7Api::IServicesManager* manager = engine ? engine->GetServicesManager() : nullptr;
  // The common UI's position service: the controller's when it has one,
  // else the bridge's own over the engine's data root (its demonstration
  // log still wins over Java's fixes).
  if (CNavInstructionsRenderer::HasInstance())
    m_positionService =
        dynamic_cast<tq7CommonUi::CTQ7CommonUiPositionService*>(CNavInstructionsRenderer::GetInstance()->GetPositionService());
  // Also reached when the controller's service is of another type, as the cast then gives null.
  // Without a services manager none is made, and the failure is logged below.
  if (!m_positionService && manager) {
    tq7PWString folder;
    tq7PSystem::GetAppResBasePath(folder, tq7PSystem::ertRootB, true);
    m_positionService = new tq7CommonUi::CTQ7CommonUiPositionService(manager, tq7PAString(folder).GetString(), nullptr);
    m_ownsPositionService = true;
  }
  // A failure is only logged: the manager stays usable for the compass, and
  // FollowControllerService can attach the source to a controller's service later.
  if (!m_positionService || !m_positionService->InitPositionService(m_positionSource, 0))
    JNI_LOG(kLogError, "Position<anager: InitPositionService [FAILED]");
  m_compassSource = new ExternalCompassSource(engine);
  // The service gets the source but does not own it; the destructor takes it back and deletes it.
  if (tq7Api::ICompassService* compass = manager ? manager->GetCompassService() : nullptr)
    compass->SetSource(m_compassSource);
}

// For a screen controller whose service appears after this manager was built: the position source
// moves over to it, so that fixes feed the controller's service.
void PositionManager::FollowControllerService() {
  if (!CNavInstructionsRenderer::HasInstance()) return;
  auto* theirs =
      dynamic_cast<tq7CommonUi::CTQ7CommonUiPositionService*>(CNavInstructionsRenderer::GetInstance()->GetPositionService());
  // Once the controller's service is in use, further calls end here and do not initialise it
  // again.
  if (!theirs || theirs == m_positionService) return;
  // The bridge's own service lets go of the source first.
  if (m_ownsPositionService)
    delete m_positionService;
  else if (m_positionService)
    m_positionService->InitPositionService(nullptr, 0);
  // Must be reset along with the pointer, or the destructor would delete a service that belongs to
  // the controller.
  m_ownsPositionService = false;
  m_positionService = theirs;
  if (!m_positionService->InitPositionService(m_positionSource, 0))
    JNI_LOG(kLogError, "Position<anager: InitPositionService [FAILED]");
}

PositionManager::~PositionManager() {
  // The position service lets go of the source before the source goes.
  if (m_ownsPositionService)
    delete m_positionService;
  else if (m_positionService)
    m_positionService->InitPositionService(nullptr, 0);
  m_positionService = nullptr;
  delete m_positionSource;
  m_positionSource = nullptr;
  // The services manager is asked of the engine again here, so the engine must outlive this
  // object.
  tq7Api::IServicesManager* manager = m_engine ? m_engine->GetServicesManager() : nullptr;
  if (m_compassSource) {
    // Removed before the delete below, so that the compass service is not left with a pointer to a
    // freed source.
    if (tq7Api::ICompassService* compass = manager ? manager->GetCompassService() : nullptr)
      compass->RemoveSource(m_compassSource);
    delete m_compassSource;
    m_compassSource = nullptr;
  }
}

}  // namespace TQ7
