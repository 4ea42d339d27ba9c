package com.tarsel.terra5.engine;

import java.util.ArrayList;
import java.util.HashMap;
import java.util.List;
import java.util.Map;

/**
 * The engine's natives and the static methods the engine calls back. The
 * host of this build records every callback (method and arguments, in
 * order) and answers the boolean ones from a per-test script.
 */
public final class Native {
  private Native() {}

  /** One callback as the engine made it. */
  public static final class Call {
    public final String method;
    public final Object[] args;

    Call(String method, Object... args) {
      this.method = method;
      this.args = args;
    }

    @Override
    public String toString() {
      StringBuilder b = new StringBuilder(method).append('(');
      for (int i = 0; i < args.length; ++i) b.append(i == 0 ? "" : ", ").append(args[i]);
      return b.append(')').toString();
    }
  }

  private static final List<Call> calls = new ArrayList<>();
  private static final Map<String, Boolean> answers = new HashMap<>();
  /** Runs inside a callback when set (the host's GL work, a scripted throw). */
  public static final Map<String, Runnable> actions = new HashMap<>();

  public static synchronized List<Call> calls() {
    return new ArrayList<>(calls);
  }

  public static synchronized void clearCalls() {
    calls.clear();
  }

  /** The answer of a boolean callback (false unless scripted). */
  public static synchronized void answer(String method, boolean value) {
    answers.put(method, value);
  }

  public static synchronized void clearAnswers() {
    answers.clear();
    actions.clear();
    values.clear();
    lastKnownPosition = null;
  }

  private static boolean record(String method, Object... args) {
    Runnable action;
    Boolean answer;
    synchronized (Native.class) {
      calls.add(new Call(method, args));
      action = actions.get(method);
      answer = answers.get(method);
    }
    if (action != null) action.run();
    return answer != null && answer;
  }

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

  // Callbacks of the engine.
  public static void OnMapContentUpdated(boolean a0) {
    record("OnMapContentUpdated", a0);
  }

  public static void onWebOperation(int a0) {
    record("onWebOperation", a0);
  }

  public static void onURLReceived(String a0) {
    record("onURLReceived", a0);
  }

  public static void onUpdateTimeInterval(int a0) {
    record("onUpdateTimeInterval", a0);
  }

  public static void onPlaySound(boolean a0) {
    record("onPlaySound", a0);
  }

  public static void onDisplayApplicationIconInStatusBar() {
    record("onDisplayApplicationIconInStatusBar");
  }

  public static void onHideApplicationIconInStatusBar() {
    record("onHideApplicationIconInStatusBar");
  }

  public static void onDisplayTextNotificationInStatusBar(String a0, int a1) {
    record("onDisplayTextNotificationInStatusBar", a0, a1);
  }

  public static void onEnableLoggingInReleaseMode(boolean a0) {
    record("onEnableLoggingInReleaseMode", a0);
  }

  public static void onChangeSearchBarHintValue(long a0) {
    record("onChangeSearchBarHintValue", a0);
  }

  public static void onAddAlert(double a0, double a1, int a2, String a3) {
    record("onAddAlert", a0, a1, a2, a3);
  }

  public static void onDeleteAlert(String a0) {
    record("onDeleteAlert", a0);
  }

  public static void OnResourcesDownloadConfirmation(int a0) {
    record("OnResourcesDownloadConfirmation", a0);
  }

  public static void OnStartupNetworkConnectionRequest(int a0) {
    record("OnStartupNetworkConnectionRequest", a0);
  }

  public static void OnResourcesDownloadStarted(boolean a0) {
    record("OnResourcesDownloadStarted", a0);
  }

  public static void OnResourcesDownloadProgress(int a0) {
    record("OnResourcesDownloadProgress", a0);
  }

  public static void OnResourcesDownloadFinished(int a0) {
    record("OnResourcesDownloadFinished", a0);
  }

  public static void OnEngineInitFinished(int a0) {
    record("OnEngineInitFinished", a0);
  }

  public static void JNICallback_OnlineModeConnectionStatusUpdate(boolean a0) {
    record("JNICallback_OnlineModeConnectionStatusUpdate", a0);
  }

  // The online helper's web pages.
  public static void onWebLBSLoadURL(String a0) {
    record("onWebLBSLoadURL", a0);
  }

  public static void onWebLBSCloseWebView() {
    record("onWebLBSCloseWebView");
  }

  // The GL context Java owns.
  public static boolean EglInitialize() {
    return record("EglInitialize");
  }

  public static boolean EglIsInitialize() {
    return record("EglIsInitialize");
  }

  public static boolean EglIsSharing() {
    return record("EglIsSharing");
  }

  public static boolean EglMakeCurrent() {
    return record("EglMakeCurrent");
  }

  public static boolean EglDoneCurrent() {
    return record("EglDoneCurrent");
  }

  // The device's sensors.
  public static boolean JNICallback_EnableGpsService() {
    return record("JNICallback_EnableGpsService");
  }

  public static void JNICallback_DisableGpsService() {
    record("JNICallback_DisableGpsService");
  }

  public static boolean JNICallback_IsPositionSourceAvailable() {
    return record("JNICallback_IsPositionSourceAvailable");
  }

  public static void JNICallback_SetCompassSensorEnabled(boolean a0) {
    record("JNICallback_SetCompassSensorEnabled", a0);
  }

  // Speech. The locales Java's speech engine reports (null: none).
  public static java.util.Locale selectedLocale, currentLocale;
  public static java.util.Locale[] supportedLocales;

  public static void JNICallback_TTS_OnPlayerSpeak(String a0) {
    record("JNICallback_TTS_OnPlayerSpeak", a0);
  }

  public static void JNICallback_TTS_OnPlayerCancel() {
    record("JNICallback_TTS_OnPlayerCancel");
  }

  public static boolean JNICallback_TTS_IsLanguageSupportedByVoice(String a0, String a1) {
    return record("JNICallback_TTS_IsLanguageSupportedByVoice", a0, a1);
  }

  public static boolean JNICallback_TTS_IsPhonemeSupported() {
    return record("JNICallback_TTS_IsPhonemeSupported");
  }

  public static boolean JNICallback_TTS_IsSpeaking() {
    return record("JNICallback_TTS_IsSpeaking");
  }

  public static java.util.Locale JNICallback_TTS_GetSelectedEngineLanguage() {
    record("JNICallback_TTS_GetSelectedEngineLanguage");
    return selectedLocale;
  }

  public static java.util.Locale[] JNICallback_TTS_GetSupportedLanguages() {
    record("JNICallback_TTS_GetSupportedLanguages");
    return supportedLocales;
  }

  public static void JNICallback_TTS_SetLanguage(String a0, String a1) {
    record("JNICallback_TTS_SetLanguage", a0, a1);
  }

  public static java.util.Locale JNICallback_TTS_GetLanguage() {
    record("JNICallback_TTS_GetLanguage");
    return currentLocale;
  }

  // The cloud storage's account.
  public static void requestCloudSyncAuthorization() {
    record("requestCloudSyncAuthorization");
  }

  public static void requestCloudSyncDisconnect() {
    record("requestCloudSyncDisconnect");
  }

  // The camera. The buffer the engine handed over last (null: none).
  public static Object sharedBuffer;

  public static void onGetImageBuffer() {
    record("onGetImageBuffer");
  }

  public static boolean onStartCamera() {
    return record("onStartCamera");
  }

  public static void onStopCamera() {
    record("onStopCamera");
  }

  public static void onRestartCamera() {
    record("onRestartCamera");
  }

  public static void setSharedBuffer(Object a0) {
    sharedBuffer = a0;
    record("setSharedBuffer", a0 == null ? "null" : "buffer");
  }

  public static void enableCameraPreview(boolean a0) {
    record("enableCameraPreview", a0);
  }

  // The UI the engine asks. Answers of the callbacks that return values
  // (reset with clearAnswers).
  public static final Map<String, Object> values = new HashMap<>();
  /** The calendar the last GetFormattedDateTime received. */
  public static java.util.Calendar lastCalendar;

  private static Object value(String method, Object fallback) {
    synchronized (Native.class) {
      return values.containsKey(method) ? values.get(method) : fallback;
    }
  }

  public static void DisplayMessage(int a0, String a1) {
    record("DisplayMessage", a0, a1);
  }

  public static void OnNetworkConnectionNeeded(int a0) {
    record("OnNetworkConnectionNeeded", a0);
  }

  public static void OnYesNoConfirmation(int a0, String a1) {
    record("OnYesNoConfirmation", a0, a1);
  }

  public static void OnSwitchBacklight(boolean a0) {
    record("OnSwitchBacklight", a0);
  }

  public static void onAutomaticColorsNotification(boolean a0) {
    record("onAutomaticColorsNotification", a0);
  }

  public static int GetEmailAccountsCount() {
    record("GetEmailAccountsCount");
    return (Integer) value("GetEmailAccountsCount", 0);
  }

  public static String GetEmailAccount(int a0) {
    record("GetEmailAccount", a0);
    return (String) value("GetEmailAccount", null);
  }

  public static void OnSetFullScreenMode(boolean a0) {
    record("OnSetFullScreenMode", a0);
  }

  public static void OnShopConnectionStatusChanged(boolean a0) {
    record("OnShopConnectionStatusChanged", a0);
  }

  /**
   * The host's store of the user's accounts, as the application keeps them
   * across starts: the current account and one account per type. The engine
   * reads and writes them through the calls below; an answer set in values
   * for a read takes its place.
   */
  public static final class Account {
    public final int type;
    public final String name, id;

    public Account(int type, String name, String id) {
      this.type = type;
      this.name = name;
      this.id = id;
    }

    @Override
    public String toString() {
      return type + " " + name + " " + id;
    }
  }

  /** The current account (null: none). */
  public static Account currentAccount;
  /** The stored account of each type. */
  public static final Map<Integer, Account> accounts = new HashMap<>();

  public static synchronized void clearAccounts() {
    currentAccount = null;
    accounts.clear();
  }

  public static String GetCurrentUserAccountName() {
    record("GetCurrentUserAccountName");
    synchronized (Native.class) {
      return (String) value("GetCurrentUserAccountName", currentAccount == null ? null : currentAccount.name);
    }
  }

  public static String GetCurrentUserAccountId() {
    record("GetCurrentUserAccountId");
    synchronized (Native.class) {
      return (String) value("GetCurrentUserAccountId", currentAccount == null ? null : currentAccount.id);
    }
  }

  public static int GetCurrentUserAccountType() {
    record("GetCurrentUserAccountType");
    synchronized (Native.class) {
      return (Integer) value("GetCurrentUserAccountType", currentAccount == null ? -1 : currentAccount.type);
    }
  }

  public static String GetUserAccountName(int a0) {
    record("GetUserAccountName", a0);
    synchronized (Native.class) {
      Account a = accounts.get(a0);
      return (String) value("GetUserAccountName", a == null ? null : a.name);
    }
  }

  public static String GetUserAccountId(int a0) {
    record("GetUserAccountId", a0);
    synchronized (Native.class) {
      Account a = accounts.get(a0);
      return (String) value("GetUserAccountId", a == null ? null : a.id);
    }
  }

  public static void SetCurrentUserAccount(int a0, String a1, String a2) {
    record("SetCurrentUserAccount", a0, a1, a2);
    synchronized (Native.class) {
      currentAccount = new Account(a0, a1, a2);
    }
  }

  public static void SetUserAccount(int a0, String a1, String a2) {
    record("SetUserAccount", a0, a1, a2);
    synchronized (Native.class) {
      accounts.put(a0, new Account(a0, a1, a2));
    }
  }

  /** The last known position the engine handed over to keep (null: none; reset with clearAnswers). */
  public static String lastKnownPosition;

  public static String GetLastKnownPosition() {
    record("GetLastKnownPosition");
    synchronized (Native.class) {
      return (String) value("GetLastKnownPosition", lastKnownPosition);
    }
  }

  public static void SetLastKnownPosition(String a0) {
    record("SetLastKnownPosition", a0);
    synchronized (Native.class) {
      lastKnownPosition = a0;
    }
  }

  public static void RegisterBatteryStateListener(int a0) {
    record("RegisterBatteryStateListener", a0);
  }

  public static void UnregisterBatteryStateListener() {
    record("UnregisterBatteryStateListener");
  }

  public static int[] GetScreenBrightnessStatus() {
    record("GetScreenBrightnessStatus");
    return (int[]) value("GetScreenBrightnessStatus", null);
  }

  public static void SetScreenBrightness(int a0, float a1) {
    record("SetScreenBrightness", a0, a1);
  }

  public static boolean Use24HoursFormat() {
    return record("Use24HoursFormat");
  }

  public static void ShareThisApp(String a0, String a1) {
    record("ShareThisApp", a0, a1);
  }

  public static void RateThisApp() {
    record("RateThisApp");
  }

  public static void SetScreenState(boolean a0) {
    record("SetScreenState", a0);
  }

  public static void ExitApplication() {
    record("ExitApplication");
  }

  public static void SetMagneticFieldDetectionState(boolean a0) {
    record("SetMagneticFieldDetectionState", a0);
  }

  public static boolean IsPositioningEnabled() {
    return record("IsPositioningEnabled");
  }

  public static boolean IsGPSPositioningEnabled() {
    return record("IsGPSPositioningEnabled");
  }

  public static boolean IsNetworkPositioningEnabled() {
    return record("IsNetworkPositioningEnabled");
  }

  public static void OpenSystemLocationService() {
    record("OpenSystemLocationService");
  }

  public static void OnUnmute() {
    record("OnUnmute");
  }

  public static String GetCurrentTouchEvent() {
    record("GetCurrentTouchEvent");
    return (String) value("GetCurrentTouchEvent", null);
  }

  public static String GetFormattedDateTime(java.util.Calendar a0, int a1, int a2) {
    lastCalendar = a0;
    record("GetFormattedDateTime", a1, a2);
    return (String) value("GetFormattedDateTime", null);
  }

  public static String GetOldLandmarksPath(boolean a0) {
    record("GetOldLandmarksPath", a0);
    return (String) value("GetOldLandmarksPath", null);
  }

  public static boolean IsFeatureSupported(int a0) {
    return record("IsFeatureSupported", a0);
  }

  public static int GetAndroidAPILevel() {
    record("GetAndroidAPILevel");
    return (Integer) value("GetAndroidAPILevel", 0);
  }

  public static void RequestSocialNetworkConfirmation(int a0, boolean a1) {
    record("RequestSocialNetworkConfirmation", a0, a1);
  }

  public static void PostSocialNetworkMessage(int a0, String a1) {
    record("PostSocialNetworkMessage", a0, a1);
  }

  public static boolean IsInMapView() {
    return record("IsInMapView");
  }

  // The view factory's requests and the list screens' busy indicators.
  public static void popToView(long a0) {
    record("popToView", a0);
  }

  public static void popToMap() {
    record("popToMap");
  }

  public static void createUnmanagedView(int a0) {
    record("createUnmanagedView", a0);
  }

  public static void createUnmanagedView(int a0, String a1) {
    record("createUnmanagedView", a0, a1);
  }

  /** The byte records of the unmanaged views, in order. */
  public static final List<byte[]> unmanagedRecords = new ArrayList<>();

  public static void createUnmanagedView(int a0, byte[] a1) {
    synchronized (Native.class) {
      unmanagedRecords.add(a1.clone());
    }
    record("createUnmanagedView", a0, "byte[" + a1.length + "]");
  }

  public static void ShowBackgroundView(boolean a0) {
    record("ShowBackgroundView", a0);
  }

  public static void ShowBusyIndicator(boolean a0) {
    record("ShowBusyIndicator", a0);
  }

  public static void JNICallback_showBusyIndicator(long a0) {
    record("JNICallback_showBusyIndicator", a0);
  }

  public static void JNICallback_hideBusyIndicator(long a0) {
    record("JNICallback_hideBusyIndicator", a0);
  }
}
