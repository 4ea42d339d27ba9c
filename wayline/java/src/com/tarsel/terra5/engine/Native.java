package com.tarsel.terra5.engine;

/**
 * The engine's natives and the static methods the engine calls back. The
 * application answers the callbacks through the host it installs; until it
 * installs one, a callback does nothing and answers false, 0 or null.
 */
public final class Native {
  private Native() {}

  // Natives, in the order the library registers them.
  public static native void JNIInitializePlatform(int a0, int a1, boolean a2, boolean a3, boolean a4, boolean a5, String a6, String a7, String a8, String a9, String a10, String a11, String a12, String a13, String a14);
  public static native void JNIUninitializePlatform();
  public static native boolean JNIIsFirstAppRun();
  public static native void JNIPrintLog(int a0, String a1);
  public static native void JNISetLogFilePath(String a0);
  public static native void JNIEngineNotifyObservers();
  public static native void JNIConfirmCommonUIOperation(int a0, int a1);
  public static native void JNIEngineNotifyWhenUiReadyForNextConfirmation(boolean a0);
  public static native void JNISetTopBarHeight(int a0);
  public static native void JNISetBottomBarHeight(int a0);
  public static native void JNISetLeftBarWidth(int a0);
  public static native void JNISetRightBarWidth(int a0);
  public static native void JNISetDeviceScreenProperties(int a0, int a1, int a2, int a3);
  public static native void JNISetDpi(int a0, int a1);
  public static native void JNISetEglSurface(int a0, int a1, int a2, int a3);
  public static native void JNISetEglSurfaceWithoutRendering(int a0, int a1, int a2, int a3);
  public static native void JNIStartRendering();
  public static native void JNIStopRendering();
  public static native boolean JNIIsRendererActive();
  public static native void JNIResetRenderingArea();
  public static native void JNISetOrientation(int a0);
  public static native void JNISetSurfaceOrientation(int a0, int a1, int a2, int a3);
  public static native void JNISetBackgroundViewVisibilityState(boolean a0);
  public static native void JNISetPopoverGridViewVisibilityState(boolean a0);
  public static native boolean JNIIsStatusBarShownInMapView();
  public static native int JNIGetLeftSplitViewSize();
  public static native byte[] JNIEngineGetOGLRequirements();
  public static native void JNISetOGLParameters(byte[] a0);
  public static native boolean JNIUpdateMapControl(int a0, int a1, int a2, int a3);
  public static native void JNISetNavigationTextSize(int a0);
  public static native boolean JNIOnHardwareButtonPressed(int a0);
  public static native void JNIOnEnterBackground();
  public static native void JNIOnEnterForeground();
  public static native void JNIOnScreenOn();
  public static native void JNIOnScreenOff();
  public static native void JNISetPhoneCallState(int a0);
  public static native void JNISetMute(boolean a0);
  public static native void JNIMediaCardEvent(boolean a0);
  public static native boolean JNIEngineIsSimulationActive();
  public static native boolean JNIEngineIsNavigationActive();
  public static native void JNISetBatteryLevel(int a0);
  public static native void JNIUpdateBatteryStatus(int a0);
  public static native void JNICreateBackgroundView();
  public static native int JNIGetScreenBrightnessLevel();
  public static native void JNIHourNotationChanged();
  public static native boolean JNIMagneticFieldDetectionIsDesired();
  public static native boolean JNIMakeKeyboardVisible();
  public static native void JNISetDefaultScreenState(boolean a0);
  public static native boolean JNIShowCarModeGridView();
  public static native void JNIQuenzelrimState(boolean a0, boolean a1);
  public static native void JNISetDefaultApplicationState(boolean a0);
  public static native void JNICreateUnmanagedViewFailed(int a0);
  public static native void JNIInitializeGps();
  public static native void JNIGpsAvailabilityUpdated();
  public static native void JNISetGpsPosition(long a0, long a1, double a2, double a3, boolean a4, double a5, boolean a6, double a7, boolean a8, double a9, boolean a10, double a11, int a12);
  public static native void JNIStartGpsSatellite();
  public static native void JNISetGpsSatellite(int a0, double a1, double a2, double a3, boolean a4);
  public static native void JNISetGpsStatus(int a0);
  public static native void JNISetLastKnownLocation(double a0, double a1, double a2, long a3, int a4);
  public static native void JNISaveLastKnownPosition();
  public static native byte[] JNIEngineGetGpsPosAsLandmark();
  public static native void JNISetCompassData(double a0, double a1, double a2);
  public static native void JNISetCompassDataUnavailable();
  public static native boolean JNICanUseLocation();
  public static native void JNIConnectionStatusChanged(int a0, int a1, String a2, int a3);
  public static native void JNISetSimMobileCountryCode(int a0);
  public static native void JNISetMobileCountryCode(int a0);
  public static native void JNISetSimOperator(String a0);
  public static native void JNISetNetworkOperator(String a0);
  public static native void JNISetNetworkImsi(String a0);
  public static native boolean JNICanHandleUrl(String a0);
  public static native boolean JNIIsTarselUriScheme(String a0);
  public static native void JNIHandleIntentURI(String a0);
  public static native String JNIGetURL(int a0);
  public static native void JNIWebLBSNotifyBrowserClosed();
  public static native void JNISetRemoteNotificationId(String a0);
  public static native void JNINotifyAlertTransition(int a0, String a1);
  public static native void JNISendSocialNetworkConfirmation(boolean a0, int a1, String a2, String a3, String a4);
  public static native boolean JNIGetUseMetric();
  public static native int JNIGetMapColorSetting();
  public static native void JNISetAPILanguage(String a0, String a1);
  public static native boolean JNIIsTTSVoice();
  public static native void JNITTSVoiceUpdated();
  public static native void JNITTSPlayerNotifyFinished();
  public static native void JNITTSPlayerNotifyCancel();
  public static native int JNIEngineShowSearchResultOnMap(byte[] a0, int a1);
  public static native byte[] JNIFormatLandmarkForMessage(byte[] a0);
  public static native Object JNISetupDirectBuffer(int a0, int a1);
  public static native boolean JNIGetIcon(int a0, int a1, int a2);
  public static native boolean JNIGetComposedIcon(int a0, int a1, int a2, int a3, int a4, int a5);
  public static native boolean JNIGetItemStatusIcon(long a0, int a1, int a2);
  public static native boolean JNIGetCarPreviewIcon(long a0);
  public static native byte[] JNIGetCountryFlagByIso(String a0);
  public static native String JNIGetCountryNameByIso(String a0);
  public static native String JNIGetEmailSubject(String a0, int a1);
  public static native void JNICreateContactInfo();
  public static native void JNIStartGroupOfFields();
  public static native void JNIAddField(int a0, String a1);
  public static native void JNIEndGroupOfFields();
  public static native void JNISetContactInfo();
  public static native void JNICancelDownloadingMissingExtrasContent();
  public static native void JNIReleaseCamSurface();
  public static native void JNISetCameraProperties(int a0, int a1, int a2, boolean a3, Object a4, float a5, float a6, float a7, float a8);
  public static native void JNIEnableAugmentedReality(boolean a0);
  public static native void JNIEngineSetCameraPreviewRotation(int a0);
  public static native boolean JNIIsARMode();
  public static native boolean JNIIsCameraViewPlacedOnTheRightSide();
  public static native void JNIEngineSetCanUseCameraImageBuffer();

  /**
   * What the application does when the engine calls back: one method per
   * callback, of the same name and arguments. A method the application does
   * not implement does nothing and answers false, 0 or null.
   */
  public interface Host {
    default void OnMapContentUpdated(boolean a0) {}
    default void onWebOperation(int a0) {}
    default void onURLReceived(String a0) {}
    default void onUpdateTimeInterval(int a0) {}
    default void onPlaySound(boolean a0) {}
    default void onDisplayApplicationIconInStatusBar() {}
    default void onHideApplicationIconInStatusBar() {}
    default void onDisplayTextNotificationInStatusBar(String a0, int a1) {}
    default void onEnableLoggingInReleaseMode(boolean a0) {}
    default void onChangeSearchBarHintValue(long a0) {}
    default void onAddAlert(double a0, double a1, int a2, String a3) {}
    default void onDeleteAlert(String a0) {}
    default void OnResourcesDownloadConfirmation(int a0) {}
    default void OnStartupNetworkConnectionRequest(int a0) {}
    default void OnResourcesDownloadStarted(boolean a0) {}
    default void OnResourcesDownloadProgress(int a0) {}
    default void OnResourcesDownloadFinished(int a0) {}
    default void OnEngineInitFinished(int a0) {}
    default void JNICallback_OnlineModeConnectionStatusUpdate(boolean a0) {}
    // The online helper's web pages.
    default void onWebLBSLoadURL(String a0) {}
    default void onWebLBSCloseWebView() {}
    // The GL context Java owns.
    default boolean EglInitialize() { return false; }
    default boolean EglIsInitialize() { return false; }
    default boolean EglIsSharing() { return false; }
    default boolean EglMakeCurrent() { return false; }
    default boolean EglDoneCurrent() { return false; }
    // The device's sensors.
    default boolean JNICallback_EnableGpsService() { return false; }
    default void JNICallback_DisableGpsService() {}
    default boolean JNICallback_IsPositionSourceAvailable() { return false; }
    default void JNICallback_SetCompassSensorEnabled(boolean a0) {}
    // Speech. The locales Java's speech engine reports (null: none).
    default void JNICallback_TTS_OnPlayerSpeak(String a0) {}
    default void JNICallback_TTS_OnPlayerCancel() {}
    default boolean JNICallback_TTS_IsLanguageSupportedByVoice(String a0, String a1) { return false; }
    default boolean JNICallback_TTS_IsPhonemeSupported() { return false; }
    default boolean JNICallback_TTS_IsSpeaking() { return false; }
    default java.util.Locale JNICallback_TTS_GetSelectedEngineLanguage() { return null; }
    default java.util.Locale[] JNICallback_TTS_GetSupportedLanguages() { return null; }
    default void JNICallback_TTS_SetLanguage(String a0, String a1) {}
    default java.util.Locale JNICallback_TTS_GetLanguage() { return null; }
    // The cloud storage's account.
    default void requestCloudSyncAuthorization() {}
    default void requestCloudSyncDisconnect() {}
    // The camera; setSharedBuffer hands Java the buffer its frames go through.
    default void onGetImageBuffer() {}
    default boolean onStartCamera() { return false; }
    default void onStopCamera() {}
    default void onRestartCamera() {}
    default void setSharedBuffer(Object a0) {}
    default void enableCameraPreview(boolean a0) {}
    // The UI the engine asks.
    default void DisplayMessage(int a0, String a1) {}
    default void OnNetworkConnectionNeeded(int a0) {}
    default void OnYesNoConfirmation(int a0, String a1) {}
    default void OnSwitchBacklight(boolean a0) {}
    default void onAutomaticColorsNotification(boolean a0) {}
    default int GetEmailAccountsCount() { return 0; }
    default String GetEmailAccount(int a0) { return null; }
    default void OnSetFullScreenMode(boolean a0) {}
    default void OnShopConnectionStatusChanged(boolean a0) {}
    default String GetCurrentUserAccountName() { return null; }
    default String GetCurrentUserAccountId() { return null; }
    default int GetCurrentUserAccountType() { return 0; }
    default String GetUserAccountName(int a0) { return null; }
    default String GetUserAccountId(int a0) { return null; }
    default void SetCurrentUserAccount(int a0, String a1, String a2) {}
    default void SetUserAccount(int a0, String a1, String a2) {}
    default String GetLastKnownPosition() { return null; }
    default void SetLastKnownPosition(String a0) {}
    default void RegisterBatteryStateListener(int a0) {}
    default void UnregisterBatteryStateListener() {}
    default int[] GetScreenBrightnessStatus() { return null; }
    default void SetScreenBrightness(int a0, float a1) {}
    default boolean Use24HoursFormat() { return false; }
    default void ShareThisApp(String a0, String a1) {}
    default void RateThisApp() {}
    default void SetScreenState(boolean a0) {}
    default void ExitApplication() {}
    default void SetMagneticFieldDetectionState(boolean a0) {}
    default boolean IsPositioningEnabled() { return false; }
    default boolean IsGPSPositioningEnabled() { return false; }
    default boolean IsNetworkPositioningEnabled() { return false; }
    default void OpenSystemLocationService() {}
    default void OnUnmute() {}
    default String GetCurrentTouchEvent() { return null; }
    default String GetFormattedDateTime(java.util.Calendar a0, int a1, int a2) { return null; }
    default String GetOldLandmarksPath(boolean a0) { return null; }
    default boolean IsFeatureSupported(int a0) { return false; }
    default int GetAndroidAPILevel() { return 0; }
    default void RequestSocialNetworkConfirmation(int a0, boolean a1) {}
    default void PostSocialNetworkMessage(int a0, String a1) {}
    default boolean IsInMapView() { return false; }
    // The view factory's requests and the list screens' busy indicators.
    default void popToView(long a0) {}
    default void popToMap() {}
    default void createUnmanagedView(int a0) {}
    default void createUnmanagedView(int a0, String a1) {}
    default void createUnmanagedView(int a0, byte[] a1) {}
    default void ShowBackgroundView(boolean a0) {}
    default void ShowBusyIndicator(boolean a0) {}
    default void JNICallback_showBusyIndicator(long a0) {}
    default void JNICallback_hideBusyIndicator(long a0) {}
  }

  private static final Host NONE = new Host() {};
  private static volatile Host host = NONE;

  /** Installs the application's host (null: none, every callback does nothing). */
  public static void setHost(Host h) {
    host = h == null ? NONE : h;
  }

  // Callbacks of the engine.
  public static void OnMapContentUpdated(boolean a0) {
    host.OnMapContentUpdated(a0);
  }

  public static void onWebOperation(int a0) {
    host.onWebOperation(a0);
  }

  public static void onURLReceived(String a0) {
    host.onURLReceived(a0);
  }

  public static void onUpdateTimeInterval(int a0) {
    host.onUpdateTimeInterval(a0);
  }

  public static void onPlaySound(boolean a0) {
    host.onPlaySound(a0);
  }

  public static void onDisplayApplicationIconInStatusBar() {
    host.onDisplayApplicationIconInStatusBar();
  }

  public static void onHideApplicationIconInStatusBar() {
    host.onHideApplicationIconInStatusBar();
  }

  public static void onDisplayTextNotificationInStatusBar(String a0, int a1) {
    host.onDisplayTextNotificationInStatusBar(a0, a1);
  }

  public static void onEnableLoggingInReleaseMode(boolean a0) {
    host.onEnableLoggingInReleaseMode(a0);
  }

  public static void onChangeSearchBarHintValue(long a0) {
    host.onChangeSearchBarHintValue(a0);
  }

  public static void onAddAlert(double a0, double a1, int a2, String a3) {
    host.onAddAlert(a0, a1, a2, a3);
  }

  public static void onDeleteAlert(String a0) {
    host.onDeleteAlert(a0);
  }

  public static void OnResourcesDownloadConfirmation(int a0) {
    host.OnResourcesDownloadConfirmation(a0);
  }

  public static void OnStartupNetworkConnectionRequest(int a0) {
    host.OnStartupNetworkConnectionRequest(a0);
  }

  public static void OnResourcesDownloadStarted(boolean a0) {
    host.OnResourcesDownloadStarted(a0);
  }

  public static void OnResourcesDownloadProgress(int a0) {
    host.OnResourcesDownloadProgress(a0);
  }

  public static void OnResourcesDownloadFinished(int a0) {
    host.OnResourcesDownloadFinished(a0);
  }

  public static void OnEngineInitFinished(int a0) {
    host.OnEngineInitFinished(a0);
  }

  public static void JNICallback_OnlineModeConnectionStatusUpdate(boolean a0) {
    host.JNICallback_OnlineModeConnectionStatusUpdate(a0);
  }

  // The online helper's web pages.
  public static void onWebLBSLoadURL(String a0) {
    host.onWebLBSLoadURL(a0);
  }

  public static void onWebLBSCloseWebView() {
    host.onWebLBSCloseWebView();
  }

  // The GL context Java owns.
  public static boolean EglInitialize() {
    return host.EglInitialize();
  }

  public static boolean EglIsInitialize() {
    return host.EglIsInitialize();
  }

  public static boolean EglIsSharing() {
    return host.EglIsSharing();
  }

  public static boolean EglMakeCurrent() {
    return host.EglMakeCurrent();
  }

  public static boolean EglDoneCurrent() {
    return host.EglDoneCurrent();
  }

  // The device's sensors.
  public static boolean JNICallback_EnableGpsService() {
    return host.JNICallback_EnableGpsService();
  }

  public static void JNICallback_DisableGpsService() {
    host.JNICallback_DisableGpsService();
  }

  public static boolean JNICallback_IsPositionSourceAvailable() {
    return host.JNICallback_IsPositionSourceAvailable();
  }

  public static void JNICallback_SetCompassSensorEnabled(boolean a0) {
    host.JNICallback_SetCompassSensorEnabled(a0);
  }

  // Speech. The locales Java's speech engine reports (null: none).
  public static void JNICallback_TTS_OnPlayerSpeak(String a0) {
    host.JNICallback_TTS_OnPlayerSpeak(a0);
  }

  public static void JNICallback_TTS_OnPlayerCancel() {
    host.JNICallback_TTS_OnPlayerCancel();
  }

  public static boolean JNICallback_TTS_IsLanguageSupportedByVoice(String a0, String a1) {
    return host.JNICallback_TTS_IsLanguageSupportedByVoice(a0, a1);
  }

  public static boolean JNICallback_TTS_IsPhonemeSupported() {
    return host.JNICallback_TTS_IsPhonemeSupported();
  }

  public static boolean JNICallback_TTS_IsSpeaking() {
    return host.JNICallback_TTS_IsSpeaking();
  }

  public static java.util.Locale JNICallback_TTS_GetSelectedEngineLanguage() {
    return host.JNICallback_TTS_GetSelectedEngineLanguage();
  }

  public static java.util.Locale[] JNICallback_TTS_GetSupportedLanguages() {
    return host.JNICallback_TTS_GetSupportedLanguages();
  }

  public static void JNICallback_TTS_SetLanguage(String a0, String a1) {
    host.JNICallback_TTS_SetLanguage(a0, a1);
  }

  public static java.util.Locale JNICallback_TTS_GetLanguage() {
    return host.JNICallback_TTS_GetLanguage();
  }

  // The cloud storage's account.
  public static void requestCloudSyncAuthorization() {
    host.requestCloudSyncAuthorization();
  }

  public static void requestCloudSyncDisconnect() {
    host.requestCloudSyncDisconnect();
  }

  // The camera; setSharedBuffer hands Java the buffer its frames go through.
  public static void onGetImageBuffer() {
    host.onGetImageBuffer();
  }

  public static boolean onStartCamera() {
    return host.onStartCamera();
  }

  public static void onStopCamera() {
    host.onStopCamera();
  }

  public static void onRestartCamera() {
    host.onRestartCamera();
  }

  public static void setSharedBuffer(Object a0) {
    host.setSharedBuffer(a0);
  }

  public static void enableCameraPreview(boolean a0) {
    host.enableCameraPreview(a0);
  }

  // The UI the engine asks.
  public static void DisplayMessage(int a0, String a1) {
    host.DisplayMessage(a0, a1);
  }

  public static void OnNetworkConnectionNeeded(int a0) {
    host.OnNetworkConnectionNeeded(a0);
  }

  public static void OnYesNoConfirmation(int a0, String a1) {
    host.OnYesNoConfirmation(a0, a1);
  }

  public static void OnSwitchBacklight(boolean a0) {
    host.OnSwitchBacklight(a0);
  }

  public static void onAutomaticColorsNotification(boolean a0) {
    host.onAutomaticColorsNotification(a0);
  }

  public static int GetEmailAccountsCount() {
    return host.GetEmailAccountsCount();
  }

  public static String GetEmailAccount(int a0) {
    return host.GetEmailAccount(a0);
  }

  public static void OnSetFullScreenMode(boolean a0) {
    host.OnSetFullScreenMode(a0);
  }

  public static void OnShopConnectionStatusChanged(boolean a0) {
    host.OnShopConnectionStatusChanged(a0);
  }

  public static String GetCurrentUserAccountName() {
    return host.GetCurrentUserAccountName();
  }

  public static String GetCurrentUserAccountId() {
    return host.GetCurrentUserAccountId();
  }

  public static int GetCurrentUserAccountType() {
    return host.GetCurrentUserAccountType();
  }

  public static String GetUserAccountName(int a0) {
    return host.GetUserAccountName(a0);
  }

  public static String GetUserAccountId(int a0) {
    return host.GetUserAccountId(a0);
  }

  public static void SetCurrentUserAccount(int a0, String a1, String a2) {
    host.SetCurrentUserAccount(a0, a1, a2);
  }

  public static void SetUserAccount(int a0, String a1, String a2) {
    host.SetUserAccount(a0, a1, a2);
  }

  public static String GetLastKnownPosition() {
    return host.GetLastKnownPosition();
  }

  public static void SetLastKnownPosition(String a0) {
    host.SetLastKnownPosition(a0);
  }

  public static void RegisterBatteryStateListener(int a0) {
    host.RegisterBatteryStateListener(a0);
  }

  public static void UnregisterBatteryStateListener() {
    host.UnregisterBatteryStateListener();
  }

  public static int[] GetScreenBrightnessStatus() {
    return host.GetScreenBrightnessStatus();
  }

  public static void SetScreenBrightness(int a0, float a1) {
    host.SetScreenBrightness(a0, a1);
  }

  public static boolean Use24HoursFormat() {
    return host.Use24HoursFormat();
  }

  public static void ShareThisApp(String a0, String a1) {
    host.ShareThisApp(a0, a1);
  }

  public static void RateThisApp() {
    host.RateThisApp();
  }

  public static void SetScreenState(boolean a0) {
    host.SetScreenState(a0);
  }

  public static void ExitApplication() {
    host.ExitApplication();
  }

  public static void SetMagneticFieldDetectionState(boolean a0) {
    host.SetMagneticFieldDetectionState(a0);
  }

  public static boolean IsPositioningEnabled() {
    return host.IsPositioningEnabled();
  }

  public static boolean IsGPSPositioningEnabled() {
    return host.IsGPSPositioningEnabled();
  }

  public static boolean IsNetworkPositioningEnabled() {
    return host.IsNetworkPositioningEnabled();
  }

  public static void OpenSystemLocationService() {
    host.OpenSystemLocationService();
  }

  public static void OnUnmute() {
    host.OnUnmute();
  }

  public static String GetCurrentTouchEvent() {
    return host.GetCurrentTouchEvent();
  }

  public static String GetFormattedDateTime(java.util.Calendar a0, int a1, int a2) {
    return host.GetFormattedDateTime(a0, a1, a2);
  }

  public static String GetOldLandmarksPath(boolean a0) {
    return host.GetOldLandmarksPath(a0);
  }

  public static boolean IsFeatureSupported(int a0) {
    return host.IsFeatureSupported(a0);
  }

  public static int GetAndroidAPILevel() {
    return host.GetAndroidAPILevel();
  }

  public static void RequestSocialNetworkConfirmation(int a0, boolean a1) {
    host.RequestSocialNetworkConfirmation(a0, a1);
  }

  public static void PostSocialNetworkMessage(int a0, String a1) {
    host.PostSocialNetworkMessage(a0, a1);
  }

  public static boolean IsInMapView() {
    return host.IsInMapView();
  }

  // The view factory's requests and the list screens' busy indicators.
  public static void popToView(long a0) {
    host.popToView(a0);
  }

  public static void popToMap() {
    host.popToMap();
  }

  public static void createUnmanagedView(int a0) {
    host.createUnmanagedView(a0);
  }

  public static void createUnmanagedView(int a0, String a1) {
    host.createUnmanagedView(a0, a1);
  }

  public static void createUnmanagedView(int a0, byte[] a1) {
    host.createUnmanagedView(a0, a1);
  }

  public static void ShowBackgroundView(boolean a0) {
    host.ShowBackgroundView(a0);
  }

  public static void ShowBusyIndicator(boolean a0) {
    host.ShowBusyIndicator(a0);
  }

  public static void JNICallback_showBusyIndicator(long a0) {
    host.JNICallback_showBusyIndicator(a0);
  }

  public static void JNICallback_hideBusyIndicator(long a0) {
    host.JNICallback_hideBusyIndicator(a0);
  }
}
