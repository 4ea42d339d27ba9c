package com.tarsel.terra5.host;

import com.tarsel.terra5.engine.Native;
import java.io.File;
import java.lang.reflect.Method;
import java.lang.reflect.Modifier;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.HashMap;
import java.util.List;
import java.util.Map;
import java.util.TreeMap;

/**
 * The Java host of the engine: loads libwayline.so, calls its natives and
 * records the engine's callbacks. Run under -Xcheck:jni.
 */
public final class BridgeTests extends HostTestBase {
  private static String root;
  static String out;
  static boolean demo = System.getProperty("wayline.demo") != null;

  static void test(String name, Body body) {
    run(name, body, () -> {
      ScriptedHost.clearCalls();
      ScriptedHost.clearAnswers();
    }, () -> {
      if (ScriptedHost.calls().size() > 0 && System.getProperty("wayline.verbose") != null)
        System.out.println("  callbacks: " + ScriptedHost.calls());
    });
  }

  // --- the natives without an engine ----------------------------------------

  static Object neutral(Class<?> type) {
    if (type == int.class) return 0;
    if (type == long.class) return 0L;
    if (type == double.class) return 0.0;
    if (type == float.class) return 0.0f;
    if (type == boolean.class) return false;
    return null;
  }

  static final Map<String, Object> MISSING = new HashMap<>();

  static {
    MISSING.put("JNIGetUseMetric", true);
    MISSING.put("JNIGetScreenBrightnessLevel", -1);
    MISSING.put("JNIGetMapColorSetting", -1);
  }

  static Object expectedMissing(Method m) {
    if (MISSING.containsKey(m.getName())) return MISSING.get(m.getName());
    Class<?> r = m.getReturnType();
    if (r == void.class) return null;
    if (r == boolean.class) return false;
    if (r == int.class) return 0;
    return null;
  }

  /** Every native but the start and stop of the engine, with neutral arguments. */
  static void nativesGiveTheirMissingValues() throws Exception {
    int count = 0;
    for (Method m : Native.class.getDeclaredMethods()) {
      if (!Modifier.isNative(m.getModifiers())) continue;
      ++count;
      String n = m.getName();
      if (n.equals("JNIInitializePlatform") || n.equals("JNIUninitializePlatform") || n.equals("JNISetLogFilePath"))
        continue;
      Class<?>[] types = m.getParameterTypes();
      Object[] args = new Object[types.length];
      for (int i = 0; i < types.length; ++i) args[i] = neutral(types[i]);
      Object result = m.invoke(null, args);
      equal(expectedMissing(m), result, n);
    }
    equal(108, count, "natives of Native");
    equal(0, ScriptedHost.calls().size(), "callbacks: " + ScriptedHost.calls());
  }

  // --- the engine on the Andorra root ----------------------------------------

  /** Java's GL context: the host's off-screen one, current on this thread. */
  static void installGL() {
    for (String m : new String[] {"EglInitialize", "EglIsInitialize", "EglMakeCurrent", "EglDoneCurrent"})
      ScriptedHost.answer(m, true);
    ScriptedHost.actions.put("EglInitialize", () -> check(HostGL.makeCurrent(), "GL context current"));
    ScriptedHost.actions.put("EglMakeCurrent", () -> check(HostGL.makeCurrent(), "GL context current"));
  }

  static void start(String imei, String phone, String card, boolean releaseLogging) {
    installGL();
    Native.JNIInitializePlatform(48, -1, false, false, false, releaseLogging, imei, phone, card,
        "first text", "second text", "third text", "fourth text", null, null);
  }

  static String phone() {
    return root + "/phone/";
  }

  static String card() {
    return root + "/card/";
  }

  static List<String> callNames() {
    List<String> names = new ArrayList<>();
    for (ScriptedHost.Call c : ScriptedHost.calls()) names.add(c.toString());
    return names;
  }

  /** Threads of this process by name, the VM's own aside. */
  static Map<String, Integer> engineThreads() throws Exception {
    Map<String, Integer> names = new TreeMap<>();
    File[] tasks = new File("/proc/self/task").listFiles();
    if (tasks == null) return names;
    for (File t : tasks) {
      String name;
      try {
        name = Files.readString(Path.of(t.getPath(), "comm")).trim();
      } catch (java.io.IOException e) {
        continue;  // it ended meanwhile
      }
      names.merge(name, 1, Integer::sum);
    }
    // Named threads of the VM (and its main thread, "java"). (The thread
    // that waits for a child process of the host renames itself after the
    // process while it waits; its native name stays "process reaper".)
    for (Thread th : Thread.getAllStackTraces().keySet()) names.remove(truncate(th.getName()));
    names.keySet().removeIf(n -> n.startsWith("C1 Compi") || n.startsWith("C2 Compi") || n.startsWith("GC ")
        || n.startsWith("VM ") || n.startsWith("G1 ") || n.equals("Sweeper thread") || n.equals("Service Thread")
        || n.equals("Monitor Deflati") || n.equals("Common-Cleaner") || n.equals("Notification Th")
        || n.equals("Signal Dispatch") || n.equals("Reference Handl") || n.equals("Finalizer")
        || n.equals("process reaper") || n.equals("java"));
    return names;
  }

  static String truncate(String name) {
    return name.length() > 15 ? name.substring(0, 15) : name;
  }

  static void engineStartsReportsAndStops() throws Exception {
    Map<String, Integer> before = engineThreads();
    HostLog.start();
    long t0 = System.nanoTime();
    start("123456789012", phone(), card(), true);
    long ms = (System.nanoTime() - t0) / 1000000;
    String log = HostLog.drain();
    List<String> calls = callNames();
    check(calls.contains("OnEngineInitFinished(0)"), "start-up reported: " + calls + "\n" + log);
    check(log.contains("JNIEngine::InitListener::OnInitFinished(): engine initialization successfully finished"), log);
    check(log.contains("USING SDK "), log);
    if (demo)
      for (String c : calls) System.out.println("java host start-up callback (start took " + ms + " ms): " + c);
    // Natives that need the top-level controller still give their missing
    // values; the camera view sits on the right while there is none.
    equal(true, Native.JNIIsCameraViewPlacedOnTheRightSide(), "camera view side with an engine");
    equal(0, Native.JNIEngineShowSearchResultOnMap(new byte[8], 0), "show search result");
    // The engine's OpenGL requirements: a count, then per requirement its
    // four values and its flag, little-endian.
    byte[] requirements = Native.JNIEngineGetOGLRequirements();
    check(requirements != null, "OpenGL requirements record");
    java.nio.ByteBuffer r = java.nio.ByteBuffer.wrap(requirements).order(java.nio.ByteOrder.LITTLE_ENDIAN);
    int count = r.getInt();
    equal(4 + 20 * count, requirements.length, "record size");
    check(count > 0, "requirements");
    int[] first = {r.getInt(), r.getInt(), r.getInt(), r.getInt(), r.getInt()};
    equal("[1, 2, 9, 2, 1]", java.util.Arrays.toString(first), "first requirement");
    // The engine's ticks: due engine timers run inside them.
    for (int i = 0; i < 20; ++i) Native.JNIEngineNotifyObservers();
    Native.JNIUninitializePlatform();
    HostLog.drain();
    HostLog.stop();
    equal(false, Native.JNIIsCameraViewPlacedOnTheRightSide(), "camera view side without an engine");
    Map<String, Integer> after = engineThreads();
    for (int wait = 0; wait < 300 && !after.equals(before); ++wait) {
      Thread.sleep(10);
      after = engineThreads();
    }
    equal(before, after, "threads left after the engine went");
    ScriptedHost.clearCalls();
    nativesGiveTheirMissingValues();
  }

  static void aSecondStartInOneVmWorks() throws Exception {
    start("123456789012", phone(), card(), false);
    equal(List.of("OnEngineInitFinished(0)"), filter(callNames(), "OnEngineInitFinished"), "first start");
    ScriptedHost.clearCalls();
    // A second start replaces the first engine.
    start("123456789012", phone(), null, false);
    equal(List.of("OnEngineInitFinished(0)"), filter(callNames(), "OnEngineInitFinished"), "second start");
    Native.JNIUninitializePlatform();
  }

  static List<String> filter(List<String> calls, String prefix) {
    List<String> out = new ArrayList<>();
    for (String c : calls)
      if (c.startsWith(prefix)) out.add(c);
    return out;
  }

  static void startUpFailuresReachJava() throws Exception {
    HostLog.start();
    start(null, phone(), card(), false);
    String log = HostLog.drain();
    check(log.contains("E/TQ7[JNIEngineWrapper]: JNIEngine::Init(): start-up; could not create services manager err = -15"),
        log);
    equal(List.of("OnEngineInitFinished(-15)"), filter(callNames(), "OnEngineInitFinished"), "no device id");
    // An engine whose start-up never finished goes leak-free.
    Native.JNIUninitializePlatform();
    check(HostLog.drain().contains("Engine is destroyed!"), "destroyed");

    ScriptedHost.clearCalls();
    start("123456789012", root + "/nomap/phone/", null, false);
    equal(List.of(), filter(callNames(), "OnEngineInitFinished"), "a failed creation is told on the next tick");
    Native.JNIEngineNotifyObservers();
    equal(List.of("OnEngineInitFinished(-36)"), filter(callNames(), "OnEngineInitFinished"), "no world map");
    Native.JNIUninitializePlatform();
    HostLog.stop();
  }

  static int lastIntArgument(String method) {
    List<ScriptedHost.Call> calls = ScriptedHost.calls();
    for (int i = calls.size() - 1; i >= 0; --i)
      if (calls.get(i).toString().startsWith(method + "(")) return (Integer) calls.get(i).args[0];
    throw new AssertionError("no " + method + " in " + calls);
  }

  /** Without the world map and with questions allowed, Java is asked twice and answers by id. */
  static void theResourcesQuestionsGoThroughJava() throws Exception {
    HostLog.start();
    installGL();
    Native.JNIInitializePlatform(48, -1, false, false, true, false, "123456789012", root + "/nomap/phone/", null,
        "first text", "second text", "third text", "fourth text", null, null);
    equal(List.of("OnResourcesDownloadConfirmation(0)"), filter(callNames(), "On"), "the download question");
    int first = lastIntArgument("OnResourcesDownloadConfirmation");
    ScriptedHost.clearCalls();
    Native.JNIConfirmCommonUIOperation(first, 1);
    equal(List.of("OnStartupNetworkConnectionRequest(1)"), filter(callNames(), "On"), "the network question");
    int second = lastIntArgument("OnStartupNetworkConnectionRequest");
    ScriptedHost.clearCalls();
    // An id answered already, or never given, reaches no one.
    Native.JNIConfirmCommonUIOperation(first, 1);
    equal(List.of(), callNames(), "a repeated answer");
    Native.JNIConfirmCommonUIOperation(second, 1);
    equal(List.of("OnResourcesDownloadStarted(true)", "OnResourcesDownloadFinished(-24)"), filter(callNames(), "On"),
        "the download");
    ScriptedHost.clearCalls();
    Native.JNIEngineNotifyObservers();
    equal(List.of("OnEngineInitFinished(-24)"), filter(callNames(), "OnEngineInitFinished"), "the end of start-up");
    String log = HostLog.drain();
    check(log.contains("CommonUIListenersMap::onConfirmation(0, 1) - ERROR! CUI listener not found!"), log);
    Native.JNIUninitializePlatform();
    HostLog.stop();
  }

  static void theMediaCardNotifiesOnChangesOnly() throws Exception {
    File logFile = new File(out, "bridge.log");
    logFile.delete();
    Native.JNISetLogFilePath(logFile.getPath());
    start("123456789012", phone(), card(), true);
    Native.JNIMediaCardEvent(true);
    Native.JNIMediaCardEvent(true);
    Native.JNIMediaCardEvent(false);
    Native.JNIUninitializePlatform();
    String text = Files.readString(logFile.toPath());
    equal(2, count(text, "NotifyMemoryCardEvent"), "notifications in\n" + text);
    equal(3, count(text, "JNIMediaCardEvent ") - count(text, "NotifyMemoryCardEvent"), "events");
    // Once the engine is up the bridge's records go through the engine's log.
    check(text.matches("(?s).*I/U [^\n]*JNIMediaCardEvent 1, NotifyMemoryCardEvent\n.*"), text);
    check(text.contains("JNIMediaCardEvent 0, NotifyMemoryCardEvent"), text);
    Native.JNISetLogFilePath(new File(out, "after.log").getPath());
  }

  static void openGlParametersMustMatchTheRequirements() throws Exception {
    File logFile = new File(out, "ogl.log");
    logFile.delete();
    Native.JNISetLogFilePath(logFile.getPath());
    start("123456789012", phone(), card(), true);
    byte[] requirements = Native.JNIEngineGetOGLRequirements();
    java.nio.ByteBuffer in = java.nio.ByteBuffer.wrap(requirements).order(java.nio.ByteOrder.LITTLE_ENDIAN);
    int count = in.getInt();
    // Per requirement: its id, the flag 1 and the granted value.
    java.nio.ByteBuffer answer = java.nio.ByteBuffer.allocate(4 + 12 * count).order(java.nio.ByteOrder.LITTLE_ENDIAN);
    answer.putInt(count);
    for (int i = 0; i < count; ++i) {
      int id = in.getInt();
      in.position(in.position() + 16);
      answer.putInt(id).putInt(1).putInt(8);
    }
    Native.JNISetOGLParameters(answer.array());
    byte[] wrong = answer.array().clone();
    wrong[0] = (byte) (count - 1);
    Native.JNISetOGLParameters(wrong);
    Native.JNISetOGLParameters(new byte[2]);  // too short for its count
    Native.JNIUninitializePlatform();
    String text = Files.readString(logFile.toPath());
    equal(2, count(text, "JNIEngine::SetOGLParameters: nItems != nRequirementsCount"), "mismatches in\n" + text);
    Native.JNISetLogFilePath(new File(out, "after.log").getPath());
  }

  static void forcedServersReachTheOnlineConfiguration() throws Exception {
    File logFile = new File(out, "servers.log");
    logFile.delete();
    Native.JNISetLogFilePath(logFile.getPath());
    installGL();
    Native.JNIInitializePlatform(48, -1, false, false, false, true, "123456789012", phone(), card(),
        "first text", "second text", "third text", "fourth text", "proxy.wayline.invalid:8080",
        "content.wayline.invalid");
    equal("proxy.wayline.invalid:8080", HostClock.proxyAddress(), "the forced proxy");
    equal("content.wayline.invalid", HostClock.contentServiceAddress(), "the forced content server");
    Native.JNIUninitializePlatform();
    String text = Files.readString(logFile.toPath());
    check(text.contains("JNIEngine::InitDone() - Warning! Forcing application to use predefined offboard proxy server."),
        text);
    check(text.contains("JNIEngine::InitDone() - Warning! Forcing application to use predefined content server."), text);
    Native.JNISetLogFilePath(new File(out, "after.log").getPath());
  }

  /** Before the engine is up Java's records go to the Android log (tag "TQ7") and the log file. */
  static void javaRecordsReachTheAndroidLogAndTheFile() throws Exception {
    File logFile = new File(out, "java.log");
    logFile.delete();
    HostLog.start();
    Native.JNISetLogFilePath(logFile.getPath());
    Native.JNIPrintLog(3, "a warning from Java: caf\u00e9");
    Native.JNIPrintLog(9, "above all levels");
    Native.JNIPrintLog(4, null);
    String log = HostLog.drain();
    HostLog.stop();
    check(log.contains("D/TQ7Log - AndroidUI: Opened log file [" + logFile.getPath() + "]\n"
        + "W/TQ7: a warning from Java: caf\u00e9\nV/TQ7: above all levels\n"), log);
    equal("Opened log file [" + logFile.getPath() + "]\na warning from Java: caf\u00e9\nabove all levels\n",
        Files.readString(logFile.toPath()), "the log file");
    Native.JNISetLogFilePath(new File(out, "after.log").getPath());
  }

  /** Java's own decoder is the oracle of well-formed UTF-8. */
  static void engineStringsDecodeUtf8AsJavaDoes() throws Exception {
    String[] texts = {"Andorra la Vella", "\u00c9s \u00e9t\u00e9", "20 \u20ac", "Sant Juli\u00e0 de L\u00f2ria",
        "\u0410\u043d\u0434\u043e\u0440\u0440\u0430", "\ud83d\ude00 smile", ""};
    for (String t : texts) {
      byte[] bytes = t.getBytes(java.nio.charset.StandardCharsets.UTF_8);
      equal(new String(bytes, java.nio.charset.StandardCharsets.UTF_8), HostClock.fromUtf8(bytes), t);
    }
    // Broken input as the engine's texts always read it.
    equal("A", HostClock.fromUtf8(new byte[] {(byte) 0x80, 0x41}), "stray continuation byte");
    equal("A", HostClock.fromUtf8(new byte[] {(byte) 0xC3, 0x41}), "cut sequence");
    equal("A", HostClock.fromUtf8(new byte[] {0x41, (byte) 0xC3}), "sequence cut by the end");
  }

  /** The data paths decide the data-save policy; a card alone is also the phone path. */
  static void dataPathsDecideTheSavePolicy() throws Exception {
    String[][] rows = {{phone(), card(), "3"}, {phone(), null, "0"}, {null, card(), "1"}};
    for (String[] row : rows) {
      File logFile = new File(out, "paths.log");
      logFile.delete();
      Native.JNISetLogFilePath(logFile.getPath());
      ScriptedHost.clearCalls();
      start("123456789012", row[0], row[1], true);
      equal(Integer.parseInt(row[2]), HostClock.dataSavePolicy(), "policy of " + row[0] + ", " + row[1]);
      equal(List.of("OnEngineInitFinished(0)"), filter(callNames(), "OnEngineInitFinished"), "started");
      Native.JNIUninitializePlatform();
      String text = Files.readString(logFile.toPath());
      String phoneSeen = row[0] != null ? row[0] : row[1];
      check(text.contains("phoneDataPath=" + phoneSeen + ", mmcDataPath=" + (row[1] != null ? row[1] : "NULL")
          + ", savePolicy=" + row[2] + ","), text);
    }
    Native.JNISetLogFilePath(new File(out, "after.log").getPath());
  }

  static int count(String text, String what) {
    int n = 0;
    for (int i = text.indexOf(what); i >= 0; i = text.indexOf(what, i + 1)) ++n;
    return n;
  }

  static void theClockFollowsTheEngine() throws Exception {
    start(null, phone(), card(), false);  // an engine object whose start failed: only the clock is driven
    ScriptedHost.clearCalls();
    HostClock.register(0);
    Native.JNIEngineNotifyObservers();
    equal(0, HostClock.ticks(0), "a tick before the timer started");
    equal(0, HostClock.start(25), "started");
    Native.JNIEngineNotifyObservers();
    equal(1, HostClock.ticks(0), "ticked");
    equal(List.of(), callNames(), "the interval is the one Java starts with");
    HostClock.start(100);
    Native.JNIEngineNotifyObservers();
    Native.JNIEngineNotifyObservers();
    equal(List.of("onUpdateTimeInterval(100)"), callNames(), "the new interval, once");
    ScriptedHost.clearCalls();
    HostClock.start(40);
    HostClock.stop();
    Native.JNIEngineNotifyObservers();
    equal(3, HostClock.ticks(0), "stopped");
    equal(List.of(), callNames(), "nothing while stopped");
    HostClock.register(1);
    HostClock.start(40);
    Native.JNIEngineNotifyObservers();
    equal(3, HostClock.ticks(0), "replaced");
    equal(1, HostClock.ticks(1), "the second listener");
    equal(List.of("onUpdateTimeInterval(40)"), callNames(), "the pending change came with the next tick");
    ScriptedHost.clearCalls();
    HostClock.mapContentUpdated();
    HostClock.mapContentUpdated();
    equal(List.of("OnMapContentUpdated(true)", "OnMapContentUpdated(false)"), callNames(), "map content");
    Native.JNIUninitializePlatform();
  }

  static void aThrowingCallbackIsClearedBeforeTheNextCall() throws Exception {
    start(null, phone(), card(), false);
    ScriptedHost.clearCalls();
    ScriptedHost.actions.put("onUpdateTimeInterval", () -> {
      throw new IllegalStateException("scripted");
    });
    HostClock.register(0);
    HostClock.start(70);
    Native.JNIEngineNotifyObservers();
    HostClock.mapContentUpdated();
    equal(List.of("onUpdateTimeInterval(70)", "OnMapContentUpdated(true)"), callNames(), "both ran");
    Native.JNIUninitializePlatform();
  }

  static final int MAGENTA = 0xFF00FFFF;

  /** Pixels of the frame that differ from the cleared colour. */
  static int drawnPixels(int width, int height) {
    int n = 0;
    for (int y = 0; y < height; y += 8)
      for (int x = 0; x < width; x += 8)
        if (HostGL.pixel(x, y) != MAGENTA) ++n;
    return n;
  }

  // The waters' colour the frame is cleared with: the start view lies over
  // no land of the root's world map.
  static final int WATER = 0xB3D1FFFF;
  static final int SCALE_BAR = 0x303030FF;

  static void tick(int n) throws InterruptedException {
    for (int i = 0; i < n; ++i) {
      Native.JNIEngineNotifyObservers();
      Thread.sleep(10);  // (the engine's timers follow the wall clock)
    }
  }

  static void ticksDrawTheMapIntoJavasSurface() throws Exception {
    File logFile = new File(out, "frames.log");
    logFile.delete();
    Native.JNISetLogFilePath(logFile.getPath());
    start("123456789012", phone(), card(), true);
    check(HostGL.makeCurrent(), "current");
    HostGL.clear(1, 0, 1);
    equal(MAGENTA, HostGL.pixel(400, 240), "cleared");
    Native.JNISetDeviceScreenProperties(800, 480, 0, 2);
    Native.JNISetEglSurface(800, 480, 0, 2);
    equal(true, Native.JNIIsRendererActive(), "rendering");
    tick(20);
    File frame = new File(out, "frame_landscape.png");
    HostGL.writePng(frame.getPath());
    if (demo) System.out.println("java host frame (800 x 480, the world map's sea and its scale bar): " + frame);
    List<String> calls = callNames();
    check(calls.contains("EglDoneCurrent()"), "the frame ended through Java: " + calls);
    // The sea's colour over the whole surface, and the scale bar in the
    // lower left corner.
    equal(Integer.toHexString(WATER), Integer.toHexString(HostGL.pixel(400, 240)), "sea; see " + logFile);
    equal(Integer.toHexString(WATER), Integer.toHexString(HostGL.pixel(799, 0)), "sea in the corner");
    equal(Integer.toHexString(SCALE_BAR), Integer.toHexString(HostGL.pixel(50, 466)), "scale bar");
    equal(Integer.toHexString(SCALE_BAR), Integer.toHexString(HostGL.pixel(12, 460)), "scale bar end");

    // Stopped, the ticks leave Java's surface alone.
    Native.JNIStopRendering();
    HostGL.clear(1, 0, 1);
    ScriptedHost.clearCalls();
    tick(10);
    equal(MAGENTA, HostGL.pixel(400, 240), "no frame while stopped");
    check(!callNames().contains("EglDoneCurrent()"), "no frame ended: " + callNames());
    Native.JNIStartRendering();
    tick(10);
    equal(Integer.toHexString(WATER), Integer.toHexString(HostGL.pixel(400, 240)), "drawn again once restarted");

    // The device turned: a portrait surface of its own size.
    check(HostGL.resize(480, 800), "portrait surface");
    HostGL.clear(1, 0, 1);
    Native.JNISetEglSurface(480, 800, 0, 1);
    tick(20);
    File portrait = new File(out, "frame_portrait.png");
    HostGL.writePng(portrait.getPath());
    if (demo) System.out.println("java host frame (480 x 800 after the turn: the scale bar and the watermark at the new bottom edge): " + portrait);
    equal(Integer.toHexString(WATER), Integer.toHexString(HostGL.pixel(240, 400)), "portrait frame");
    equal(Integer.toHexString(WATER), Integer.toHexString(HostGL.pixel(479, 799)), "portrait frame's corner");
    equal(Integer.toHexString(SCALE_BAR), Integer.toHexString(HostGL.pixel(50, 786)), "the scale bar followed the turn");
    // The "Powered by" watermark, centred above the bottom edge in
    // landscape, is centred above the portrait surface's bottom edge too.
    equal(0, inked(340, 450, 452, 474), "no watermark left where it was in landscape");
    check(inked(140, 760, 340, 798) > 100, "the watermark at the portrait surface's bottom");
    Native.JNIUninitializePlatform();
    check(HostGL.create(800, 480), "the landscape surface again");
  }

  /**
   * A map screenshot queued through the common UI is drawn by the screen
   * controller through the main map service once Java's surface is there:
   * the listener hears of the picture written at the asked size.
   */
  static void aQueuedScreenshotIsDrawnThroughTheMainMapService() throws Exception {
    start("123456789012", phone(), card(), true);
    check(HostGL.makeCurrent(), "current");
    File picture = new File(out, "queued_screenshot.png");
    picture.delete();
    Native.JNISetDeviceScreenProperties(800, 480, 0, 2);
    Native.JNISetEglSurface(800, 480, 0, 2);
    tick(5);
    equal(0, HostUI.queueScreenshot(42.5063, 1.5218, picture.getPath(), 320, 240), "queued");
    for (int i = 0; i < 300 && HostUI.screenshotsTold().isEmpty(); ++i) tick(1);
    equal("0 " + picture.getPath() + "\n", HostUI.screenshotsTold(), "the listener told of the written picture");
    if (demo) System.out.println("java host queued screenshot (320 x 240, Andorra la Vella): " + picture);
    java.awt.image.BufferedImage image = javax.imageio.ImageIO.read(picture);
    check(image != null, "a picture in " + picture);
    equal(320, image.getWidth(), "width");
    equal(240, image.getHeight(), "height");
    // A frame of the engine, not Java's cleared colour: the Andorra map's
    // land round the town, not the world map's sea.
    check((image.getRGB(160, 120) & 0xFFFFFF) != 0xFF00FF, "drawn by the engine");
    int land = 0, sea = 0;
    for (int y = 0; y < 240; ++y)
      for (int x = 0; x < 320; ++x) {
        final int c = image.getRGB(x, y) & 0xFFFFFF;
        if (c == 0xF0FFE2) ++land;
        if (c == (WATER >>> 8)) ++sea;
      }
    check(land > 320 * 240 / 2, "land over the picture: " + land);
    equal(0, sea, "no sea");
    Native.JNIUninitializePlatform();
  }

  /** Nothing is cached: every operation of a GL context asks Java again. */
  static void glContextsAskJavaEveryTime() throws Exception {
    Native.JNIInitializePlatform(48, 7, false, false, false, false, null, phone(), card(), null, null, null, null,
        null, null);  // (no device id: the engine object alone)
    ScriptedHost.clearCalls();
    ScriptedHost.answer("EglIsInitialize", true);
    ScriptedHost.answer("EglDoneCurrent", true);
    equal("ttffft 7", HostClock.askGLContext(), "answers and the context parameter");
    equal(List.of("EglIsInitialize()", "EglIsInitialize()", "EglInitialize()", "EglMakeCurrent()", "EglIsSharing()",
        "EglDoneCurrent()"), callNames(), "asked");
    Native.JNIUninitializePlatform();
  }

  /** The pixels of Java's surface in [x0, x1) x [y0, y1) that are not the sea's colour. */
  static int inked(int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; y++) {
      for (int x = x0; x < x1; x++) {
        if (HostGL.pixel(x, y) != WATER) n++;
      }
    }
    return n;
  }

  /** The cached environment belongs to the engine's thread: a call from elsewhere is dropped. */
  static void callsIntoJavaFromAnotherThreadAreDropped() throws Exception {
    start(null, phone(), card(), false);
    ScriptedHost.clearCalls();
    HostLog.start();
    Thread other = new Thread(HostClock::mapContentUpdated, "other");
    other.start();
    other.join();
    String log = HostLog.drain();
    HostLog.stop();
    equal(List.of(), callNames(), "no callback from the other thread");
    check(log.contains("E/TQ7[JNIEngineWrapper]: JNIEngine: a call into Java from a thread other than the engine's was dropped"),
        log);
    HostClock.mapContentUpdated();
    equal(List.of("OnMapContentUpdated(true)"), callNames(), "the engine's thread still hears of the first");
    Native.JNIUninitializePlatform();
  }

  public static void main(String[] argv) throws Exception {
    root = System.getProperty("wayline.root");
    out = System.getProperty("wayline.out");
    new File(out).mkdirs();
    System.load(System.getProperty("wayline.library"));
    System.loadLibrary("wayline_testhost");
    check(HostGL.create(800, 480), "an off-screen GL context");
    test("the natives give their missing values before any engine", BridgeTests::nativesGiveTheirMissingValues);
    test("the engine starts on the Andorra root, ticks and leaves no thread", BridgeTests::engineStartsReportsAndStops);
    test("a second start in one VM works", BridgeTests::aSecondStartInOneVmWorks);
    test("start-up failures reach Java", BridgeTests::startUpFailuresReachJava);
    test("the resources questions go through Java", BridgeTests::theResourcesQuestionsGoThroughJava);
    test("the media card notifies on changes only", BridgeTests::theMediaCardNotifiesOnChangesOnly);
    test("OpenGL parameters must match the requirements", BridgeTests::openGlParametersMustMatchTheRequirements);
    test("forced servers reach the online configuration", BridgeTests::forcedServersReachTheOnlineConfiguration);
    test("Java's records reach the Android log and the file", BridgeTests::javaRecordsReachTheAndroidLogAndTheFile);
    test("engine strings decode UTF-8 as Java does", BridgeTests::engineStringsDecodeUtf8AsJavaDoes);
    test("the data paths decide the save policy", BridgeTests::dataPathsDecideTheSavePolicy);
    test("the clock follows the engine", BridgeTests::theClockFollowsTheEngine);
    test("a throwing callback is cleared", BridgeTests::aThrowingCallbackIsClearedBeforeTheNextCall);
    test("GL contexts ask Java every time", BridgeTests::glContextsAskJavaEveryTime);
    test("calls into Java from another thread are dropped", BridgeTests::callsIntoJavaFromAnotherThreadAreDropped);
    test("ticks draw the map into Java's surface", BridgeTests::ticksDrawTheMapIntoJavasSurface);
    test("a queued screenshot is drawn through the main map service",
        BridgeTests::aQueuedScreenshotIsDrawnThroughTheMainMapService);
    test("positions from Java reach the position service", DeviceSourceTests::positionsReachThePositionService);
    test("satellites keep stable slots", DeviceSourceTests::satellitesKeepStableSlots);
    test("compass readings reach the compass service", DeviceSourceTests::compassReadingsReachTheCompassService);
    test("a drive from Java is followed by the engine", DeviceSourceTests::aDriveFromJavaIsFollowedByTheEngine);
    test("a receiver's log fed through the natives is the engine's position",
        DeviceSourceTests::aReceiversLogFedThroughTheNativesIsTheEnginesPosition);
    test("prompts are joined, marked and spoken by Java", SpeechTests::promptsAreJoinedMarkedAndSpokenByJava);
    test("Java's speech engine answers the language questions", SpeechTests::javasSpeechEngineAnswersTheLanguageQuestions);
    test("Java's speech engine, once ready, is given the device's language",
        SpeechTests::javasReadySpeechEngineIsGivenTheDevicesLanguage);
    test("signpost texts are spoken as Java's speech engine can", SpeechTests::signpostTextsAreSpokenAsJavasSpeechEngineCan);
    test("cloud requests are answered by name", CloudTests::cloudRequestsAreAnsweredByName);
    test("camera frames reach the augmented-reality view", CameraTests::framesReachTheAugmentedRealityView);
    test("Java's camera buffer is adopted only when a frame fits", CameraTests::javasBufferIsAdoptedOnlyWhenAFrameFits);
    test("the split view's left width reaches Java", CameraTests::theSplitViewsLeftWidthReachesJava);
    test("Java's UI answers reach the engine", UiListenerTests::javasAnswersReachTheEngine);
    test("the screen controller's host is Java", UiListenerTests::theScreenControllersHostIsJava);
    test("the online question is answered in Java", UiListenerTests::theOnlineQuestionIsAnsweredInJava);
    test("icons are drawn into the shared area", IconTests::iconsAreDrawnIntoTheSharedArea);
    test("each engine session has its own screen controller", SessionTests::eachEngineSessionHasItsOwnController);
    test("landmark records cross both ways", LandmarkRecordTests::landmarkRecordsCrossBothWays);
    test("network facts reach the engine", NetworkTests::networkFactsReachTheEngine);
    test("each native reaches its engine target on a started engine", NativeEffectTests::eachNativeReachesItsTarget);
    test("the saved last known position is read at the next start", NativeEffectTests::theSavedPositionIsReadAtTheNextStart);
    // (Last: the exits save the map's view at Encamp for the next start.)
    test("the exit saves the position unless the camera view shows",
        CameraTests::theExitSavesThePositionUnlessTheCameraViewShows);
    finish();
  }
}
