package com.tarsel.terra5.host;

import java.util.ArrayList;
import java.util.HashMap;
import java.util.List;
import java.util.Map;

import com.tarsel.terra5.engine.Native;

/**
 * The application host of the Java tests: records every callback of the
 * engine (method and arguments, in order) and answers the ones that return
 * values from a per-test script. Installed on first use.
 */
public final class ScriptedHost implements Native.Host {
  private ScriptedHost() {}

  private static final ScriptedHost INSTANCE = new ScriptedHost();

  static {
    install();
  }

  /**
   * Makes this host the one the engine's callbacks go to, with the tests'
   * screen host and cloud storage.
   */
  public static void install() {
    Native.setHost(INSTANCE);
    ViewCalls.install();
    ScriptedCloud.install();
  }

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
    synchronized (ScriptedHost.class) {
      calls.add(new Call(method, args));
      action = actions.get(method);
      answer = answers.get(method);
    }
    if (action != null) action.run();
    return answer != null && answer;
  }


  // Callbacks of the engine.
  @Override
  public void OnMapContentUpdated(boolean a0) {
    record("OnMapContentUpdated", a0);
  }

  @Override
  public void onWebOperation(int a0) {
    record("onWebOperation", a0);
  }

  @Override
  public void onURLReceived(String a0) {
    record("onURLReceived", a0);
  }

  @Override
  public void onUpdateTimeInterval(int a0) {
    record("onUpdateTimeInterval", a0);
  }

  @Override
  public void onPlaySound(boolean a0) {
    record("onPlaySound", a0);
  }

  @Override
  public void onDisplayApplicationIconInStatusBar() {
    record("onDisplayApplicationIconInStatusBar");
  }

  @Override
  public void onHideApplicationIconInStatusBar() {
    record("onHideApplicationIconInStatusBar");
  }

  @Override
  public void onDisplayTextNotificationInStatusBar(String a0, int a1) {
    record("onDisplayTextNotificationInStatusBar", a0, a1);
  }

  @Override
  public void onEnableLoggingInReleaseMode(boolean a0) {
    record("onEnableLoggingInReleaseMode", a0);
  }

  @Override
  public void onChangeSearchBarHintValue(long a0) {
    record("onChangeSearchBarHintValue", a0);
  }

  @Override
  public void onAddAlert(double a0, double a1, int a2, String a3) {
    record("onAddAlert", a0, a1, a2, a3);
  }

  @Override
  public void onDeleteAlert(String a0) {
    record("onDeleteAlert", a0);
  }

  @Override
  public void OnResourcesDownloadConfirmation(int a0) {
    record("OnResourcesDownloadConfirmation", a0);
  }

  @Override
  public void OnStartupNetworkConnectionRequest(int a0) {
    record("OnStartupNetworkConnectionRequest", a0);
  }

  @Override
  public void OnResourcesDownloadStarted(boolean a0) {
    record("OnResourcesDownloadStarted", a0);
  }

  @Override
  public void OnResourcesDownloadProgress(int a0) {
    record("OnResourcesDownloadProgress", a0);
  }

  @Override
  public void OnResourcesDownloadFinished(int a0) {
    record("OnResourcesDownloadFinished", a0);
  }

  @Override
  public void OnEngineInitFinished(int a0) {
    record("OnEngineInitFinished", a0);
  }

  @Override
  public void JNICallback_OnlineModeConnectionStatusUpdate(boolean a0) {
    record("JNICallback_OnlineModeConnectionStatusUpdate", a0);
  }

  // The online helper's web pages.
  @Override
  public void onWebLBSLoadURL(String a0) {
    record("onWebLBSLoadURL", a0);
  }

  @Override
  public void onWebLBSCloseWebView() {
    record("onWebLBSCloseWebView");
  }

  // The GL context Java owns.
  @Override
  public boolean EglInitialize() {
    return record("EglInitialize");
  }

  @Override
  public boolean EglIsInitialize() {
    return record("EglIsInitialize");
  }

  @Override
  public boolean EglIsSharing() {
    return record("EglIsSharing");
  }

  @Override
  public boolean EglMakeCurrent() {
    return record("EglMakeCurrent");
  }

  @Override
  public boolean EglDoneCurrent() {
    return record("EglDoneCurrent");
  }

  // The device's sensors.
  @Override
  public boolean JNICallback_EnableGpsService() {
    return record("JNICallback_EnableGpsService");
  }

  @Override
  public void JNICallback_DisableGpsService() {
    record("JNICallback_DisableGpsService");
  }

  @Override
  public boolean JNICallback_IsPositionSourceAvailable() {
    return record("JNICallback_IsPositionSourceAvailable");
  }

  @Override
  public void JNICallback_SetCompassSensorEnabled(boolean a0) {
    record("JNICallback_SetCompassSensorEnabled", a0);
  }

  // Speech. The locales Java's speech engine reports (null: none).
  public static java.util.Locale selectedLocale, currentLocale;
  public static java.util.Locale[] supportedLocales;

  @Override
  public void JNICallback_TTS_OnPlayerSpeak(String a0) {
    record("JNICallback_TTS_OnPlayerSpeak", a0);
  }

  @Override
  public void JNICallback_TTS_OnPlayerCancel() {
    record("JNICallback_TTS_OnPlayerCancel");
  }

  @Override
  public boolean JNICallback_TTS_IsLanguageSupportedByVoice(String a0, String a1) {
    return record("JNICallback_TTS_IsLanguageSupportedByVoice", a0, a1);
  }

  @Override
  public boolean JNICallback_TTS_IsPhonemeSupported() {
    return record("JNICallback_TTS_IsPhonemeSupported");
  }

  @Override
  public boolean JNICallback_TTS_IsSpeaking() {
    return record("JNICallback_TTS_IsSpeaking");
  }

  @Override
  public java.util.Locale JNICallback_TTS_GetSelectedEngineLanguage() {
    record("JNICallback_TTS_GetSelectedEngineLanguage");
    return selectedLocale;
  }

  @Override
  public java.util.Locale[] JNICallback_TTS_GetSupportedLanguages() {
    record("JNICallback_TTS_GetSupportedLanguages");
    return supportedLocales;
  }

  @Override
  public void JNICallback_TTS_SetLanguage(String a0, String a1) {
    record("JNICallback_TTS_SetLanguage", a0, a1);
  }

  @Override
  public java.util.Locale JNICallback_TTS_GetLanguage() {
    record("JNICallback_TTS_GetLanguage");
    return currentLocale;
  }

  // The cloud storage's account.
  @Override
  public void requestCloudSyncAuthorization() {
    record("requestCloudSyncAuthorization");
  }

  @Override
  public void requestCloudSyncDisconnect() {
    record("requestCloudSyncDisconnect");
  }

  // The camera. The buffer the engine handed over last (null: none).
  public static Object sharedBuffer;

  @Override
  public void onGetImageBuffer() {
    record("onGetImageBuffer");
  }

  @Override
  public boolean onStartCamera() {
    return record("onStartCamera");
  }

  @Override
  public void onStopCamera() {
    record("onStopCamera");
  }

  @Override
  public void onRestartCamera() {
    record("onRestartCamera");
  }

  @Override
  public void setSharedBuffer(Object a0) {
    sharedBuffer = a0;
    record("setSharedBuffer", a0 == null ? "null" : "buffer");
  }

  @Override
  public void enableCameraPreview(boolean a0) {
    record("enableCameraPreview", a0);
  }

  // The UI the engine asks. Answers of the callbacks that return values
  // (reset with clearAnswers).
  public static final Map<String, Object> values = new HashMap<>();
  /** The calendar the last GetFormattedDateTime received. */
  public static java.util.Calendar lastCalendar;

  private static Object value(String method, Object fallback) {
    synchronized (ScriptedHost.class) {
      return values.containsKey(method) ? values.get(method) : fallback;
    }
  }

  @Override
  public void DisplayMessage(int a0, String a1) {
    record("DisplayMessage", a0, a1);
  }

  @Override
  public void OnNetworkConnectionNeeded(int a0) {
    record("OnNetworkConnectionNeeded", a0);
  }

  @Override
  public void OnYesNoConfirmation(int a0, String a1) {
    record("OnYesNoConfirmation", a0, a1);
  }

  @Override
  public void OnSwitchBacklight(boolean a0) {
    record("OnSwitchBacklight", a0);
  }

  @Override
  public void onAutomaticColorsNotification(boolean a0) {
    record("onAutomaticColorsNotification", a0);
  }

  @Override
  public int GetEmailAccountsCount() {
    record("GetEmailAccountsCount");
    return (Integer) value("GetEmailAccountsCount", 0);
  }

  @Override
  public String GetEmailAccount(int a0) {
    record("GetEmailAccount", a0);
    return (String) value("GetEmailAccount", null);
  }

  @Override
  public void OnSetFullScreenMode(boolean a0) {
    record("OnSetFullScreenMode", a0);
  }

  @Override
  public void OnShopConnectionStatusChanged(boolean a0) {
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

  @Override
  public String GetCurrentUserAccountName() {
    record("GetCurrentUserAccountName");
    synchronized (ScriptedHost.class) {
      return (String) value("GetCurrentUserAccountName", currentAccount == null ? null : currentAccount.name);
    }
  }

  @Override
  public String GetCurrentUserAccountId() {
    record("GetCurrentUserAccountId");
    synchronized (ScriptedHost.class) {
      return (String) value("GetCurrentUserAccountId", currentAccount == null ? null : currentAccount.id);
    }
  }

  @Override
  public int GetCurrentUserAccountType() {
    record("GetCurrentUserAccountType");
    synchronized (ScriptedHost.class) {
      return (Integer) value("GetCurrentUserAccountType", currentAccount == null ? -1 : currentAccount.type);
    }
  }

  @Override
  public String GetUserAccountName(int a0) {
    record("GetUserAccountName", a0);
    synchronized (ScriptedHost.class) {
      Account a = accounts.get(a0);
      return (String) value("GetUserAccountName", a == null ? null : a.name);
    }
  }

  @Override
  public String GetUserAccountId(int a0) {
    record("GetUserAccountId", a0);
    synchronized (ScriptedHost.class) {
      Account a = accounts.get(a0);
      return (String) value("GetUserAccountId", a == null ? null : a.id);
    }
  }

  @Override
  public void SetCurrentUserAccount(int a0, String a1, String a2) {
    record("SetCurrentUserAccount", a0, a1, a2);
    synchronized (ScriptedHost.class) {
      currentAccount = new Account(a0, a1, a2);
    }
  }

  @Override
  public void SetUserAccount(int a0, String a1, String a2) {
    record("SetUserAccount", a0, a1, a2);
    synchronized (ScriptedHost.class) {
      accounts.put(a0, new Account(a0, a1, a2));
    }
  }

  /** The last known position the engine handed over to keep (null: none; reset with clearAnswers). */
  public static String lastKnownPosition;

  @Override
  public String GetLastKnownPosition() {
    record("GetLastKnownPosition");
    synchronized (ScriptedHost.class) {
      return (String) value("GetLastKnownPosition", lastKnownPosition);
    }
  }

  @Override
  public void SetLastKnownPosition(String a0) {
    record("SetLastKnownPosition", a0);
    synchronized (ScriptedHost.class) {
      lastKnownPosition = a0;
    }
  }

  @Override
  public void RegisterBatteryStateListener(int a0) {
    record("RegisterBatteryStateListener", a0);
  }

  @Override
  public void UnregisterBatteryStateListener() {
    record("UnregisterBatteryStateListener");
  }

  @Override
  public int[] GetScreenBrightnessStatus() {
    record("GetScreenBrightnessStatus");
    return (int[]) value("GetScreenBrightnessStatus", null);
  }

  @Override
  public void SetScreenBrightness(int a0, float a1) {
    record("SetScreenBrightness", a0, a1);
  }

  @Override
  public boolean Use24HoursFormat() {
    return record("Use24HoursFormat");
  }

  @Override
  public void ShareThisApp(String a0, String a1) {
    record("ShareThisApp", a0, a1);
  }

  @Override
  public void RateThisApp() {
    record("RateThisApp");
  }

  @Override
  public void SetScreenState(boolean a0) {
    record("SetScreenState", a0);
  }

  @Override
  public void ExitApplication() {
    record("ExitApplication");
  }

  @Override
  public void SetMagneticFieldDetectionState(boolean a0) {
    record("SetMagneticFieldDetectionState", a0);
  }

  @Override
  public boolean IsPositioningEnabled() {
    return record("IsPositioningEnabled");
  }

  @Override
  public boolean IsGPSPositioningEnabled() {
    return record("IsGPSPositioningEnabled");
  }

  @Override
  public boolean IsNetworkPositioningEnabled() {
    return record("IsNetworkPositioningEnabled");
  }

  @Override
  public void OpenSystemLocationService() {
    record("OpenSystemLocationService");
  }

  @Override
  public void OnUnmute() {
    record("OnUnmute");
  }

  @Override
  public String GetCurrentTouchEvent() {
    record("GetCurrentTouchEvent");
    return (String) value("GetCurrentTouchEvent", null);
  }

  @Override
  public String GetFormattedDateTime(java.util.Calendar a0, int a1, int a2) {
    lastCalendar = a0;
    record("GetFormattedDateTime", a1, a2);
    return (String) value("GetFormattedDateTime", null);
  }

  @Override
  public String GetOldLandmarksPath(boolean a0) {
    record("GetOldLandmarksPath", a0);
    return (String) value("GetOldLandmarksPath", null);
  }

  @Override
  public boolean IsFeatureSupported(int a0) {
    return record("IsFeatureSupported", a0);
  }

  @Override
  public int GetAndroidAPILevel() {
    record("GetAndroidAPILevel");
    return (Integer) value("GetAndroidAPILevel", 0);
  }

  @Override
  public void RequestSocialNetworkConfirmation(int a0, boolean a1) {
    record("RequestSocialNetworkConfirmation", a0, a1);
  }

  @Override
  public void PostSocialNetworkMessage(int a0, String a1) {
    record("PostSocialNetworkMessage", a0, a1);
  }

  @Override
  public boolean IsInMapView() {
    return record("IsInMapView");
  }

  // The view factory's requests and the list screens' busy indicators.
  @Override
  public void popToView(long a0) {
    record("popToView", a0);
  }

  @Override
  public void popToMap() {
    record("popToMap");
  }

  @Override
  public void createUnmanagedView(int a0) {
    record("createUnmanagedView", a0);
  }

  @Override
  public void createUnmanagedView(int a0, String a1) {
    record("createUnmanagedView", a0, a1);
  }

  /** The byte records of the unmanaged views, in order. */
  public static final List<byte[]> unmanagedRecords = new ArrayList<>();

  @Override
  public void createUnmanagedView(int a0, byte[] a1) {
    synchronized (ScriptedHost.class) {
      unmanagedRecords.add(a1.clone());
    }
    record("createUnmanagedView", a0, "byte[" + a1.length + "]");
  }

  @Override
  public void ShowBackgroundView(boolean a0) {
    record("ShowBackgroundView", a0);
  }

  @Override
  public void ShowBusyIndicator(boolean a0) {
    record("ShowBusyIndicator", a0);
  }

  @Override
  public void JNICallback_showBusyIndicator(long a0) {
    record("JNICallback_showBusyIndicator", a0);
  }

  @Override
  public void JNICallback_hideBusyIndicator(long a0) {
    record("JNICallback_hideBusyIndicator", a0);
  }
}
