package com.tarsel.terra5.host;

import com.tarsel.terra5.engine.Native;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.List;

/**
 * The Andorra drive of the benchmark program that embeds this VM: the engine started through the bridge over the
 * drive's root on an 800 x 480 off-screen context, the first fix of drive.nmea with its satellites, the details page's
 * "drive to" Encamp from the current position and the user's "go"; then the drive's fixes fed as the Java host feeds
 * them, each with its satellites and two ticks of the engine. The program reads the frames back itself.
 */
final class DriveBench {
  private DriveBench() {}

  // The drive's fixes are the Andorra drive's (read and fed as it does).
  private static final List<double[]> fixes = AndorraDrive.fixes;  // lat, lon, speed (m/s), course, satellites
  private static double[] destination;  // lat, lon

  /** The drive's fixes and the destination of expected.txt. */
  private static boolean read(String root) throws Exception {
    // (A second start in the same VM reads the drive afresh.)
    fixes.clear();
    AndorraDrive.readDrive(Path.of(root, "drive.nmea"));
    for (String line : Files.readAllLines(Path.of(root, "expected.txt"))) {
      String[] f = line.split(" ");
      if (f[0].equals("destination")) destination = new double[] {Double.parseDouble(f[2]), Double.parseDouble(f[1])};
    }
    return fixes.size() > 1 && destination != null;
  }

  /** Fix i through the bridge, one second of the drive's clock after the one before. */
  private static void feed(int i) {
    AndorraDrive.feed(i, AndorraDrive.kDriveStart + 1000L * i);
  }

  /** A tick of the engine, then 10 ms of the wall clock its timers follow. */
  private static void tick() throws InterruptedException {
    Native.JNIEngineNotifyObservers();
    Thread.sleep(10);
  }

  private static boolean tickUntil(java.util.function.BooleanSupplier done, int ms) throws InterruptedException {
    for (int i = 0; i < ms / 10 && !done.getAsBoolean(); ++i) tick();
    return done.getAsBoolean();
  }

  /**
   * Whether the engine started over the root, took the first fix, routed to the destination and guides along the
   * route; what went wrong goes to the standard error.
   */
  static boolean start(String library, String root) throws Exception {
    if (!read(root)) return fail("cannot read drive.nmea and expected.txt in " + root);
    System.load(library);
    System.loadLibrary("wayline_testhost");
    System.loadLibrary("wayline_e2e_host");
    if (!HostGL.create(800, 480)) return fail("no 800 x 480 off-screen GL context");
    for (String m : new String[] {"EglInitialize", "EglIsInitialize", "EglMakeCurrent", "EglDoneCurrent"})
      ScriptedHost.answer(m, true);
    ScriptedHost.actions.put("EglInitialize", () -> HostGL.makeCurrent());
    ScriptedHost.actions.put("EglMakeCurrent", () -> HostGL.makeCurrent());
    ScriptedHost.answer("JNICallback_EnableGpsService", true);
    ScriptedHost.answer("JNICallback_IsPositionSourceAvailable", true);
    Native.JNIInitializePlatform(48, -1, false, false, false, false, "123456789012", root + "/phone/",
        root + "/card/", "first text", "second text", ".", ",", null, null);
    if (!ScriptedHost.calls().toString().contains("OnEngineInitFinished(0)")) return fail("the engine did not start");
    Native.JNISetAPILanguage("eng", "GBR");
    Native.JNISetDeviceScreenProperties(800, 480, 0, 2);
    Native.JNISetEglSurface(800, 480, 0, 2);
    feed(0);
    for (int i = 0; i < 30; ++i) tick();
    // The travel mode not asked; the details page's "drive to", the
    // disclaimer accepted when it is asked.
    HostPlaces.setIntSetting(54, 0);
    ViewCalls.clear();
    Native.JNIHandleIntentURI("tarsel://?drive_to&name=Encamp&lat=" + destination[0] + "&lon=" + destination[1]);
    String disclaimerTitle = HostDialogs.text(179);
    tickUntil(() -> AndorraDrive.dialogTitled(disclaimerTitle) >= 0 || HostDrive.routeState()[1] > 0, 10000);
    long disclaimer = AndorraDrive.dialogTitled(disclaimerTitle);
    if (disclaimer >= 0) {
      com.tarsel.terra5.mvc.GenericDialogData.jniNotifyButtonPressed(disclaimer, 0);
      com.tarsel.terra5.mvc.GenericDialogData.jniNotifyClosedDialog(disclaimer);
    }
    if (!tickUntil(() -> HostDrive.routeState()[0] == 0 && HostDrive.routeState()[1] > 0, 30000))
      return fail("no route to Encamp: " + java.util.Arrays.toString(HostDrive.routeState()));
    HostDrive.startGuidance();
    if (!tickUntil(() -> HostDrive.routeState()[6] == 1, 10000))
      return fail("no guidance: " + java.util.Arrays.toString(HostDrive.routeState()));
    ScriptedHost.clearCalls();
    return true;
  }

  /** The route's length (m) the guidance follows, -1 without one. */
  static int routeLength() {
    return HostDrive.routeState()[7];
  }

  /** Fixes from to from + n - 1 (the first is 1), each fed with two ticks after it; the fixes fed. */
  static int drive(int from, int n) throws Exception {
    int fed = 0;
    for (int i = from; i < from + n && i < fixes.size(); ++i, ++fed) {
      feed(i);
      tick();
      tick();
      // (what Java heard is forgotten, as the host handles it)
      ScriptedHost.clearCalls();
    }
    return fed;
  }

  /** One tick without the pause: the frame the program reads back next. */
  static void frame() {
    Native.JNIEngineNotifyObservers();
  }

  /** The control's route state and the guidance's progress, as the program reports them after the drive. */
  static String state() {
    int[] g = HostDrive.guidance();
    return java.util.Arrays.toString(HostDrive.routeState()) + " " + (g == null ? "-" : java.util.Arrays.toString(g));
  }

  static void stop() {
    HostDrive.release();
    Native.JNIUninitializePlatform();
    HostGL.destroy();
  }

  private static boolean fail(String why) {
    System.err.println("DriveBench: " + why);
    return false;
  }
}
