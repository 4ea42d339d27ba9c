package com.tarsel.terra5.host;

import com.tarsel.terra5.engine.Native;

/**
 * What the Java host test programs share: the checks, the run of one named
 * test with its counts, the engine ticked until a condition holds, and the
 * summary that ends the program. One program runs in a VM.
 */
abstract class HostTestBase {
  static int passed = 0;
  static int failed = 0;

  static {
    ScriptedHost.install();
  }

  protected HostTestBase() {}

  interface Body {
    void run() throws Exception;
  }

  static void check(boolean condition, String what) {
    if (!condition) throw new AssertionError(what);
  }

  static void equal(Object expected, Object actual, String what) {
    if (expected == null ? actual != null : !expected.equals(actual))
      throw new AssertionError(what + ": expected <" + expected + "> but was <" + actual + ">");
  }

  /** Runs body as the test name: before first, after (if any) at the end. */
  static void run(String name, Body body, Runnable before, Runnable after) {
    before.run();
    try {
      body.run();
      ++passed;
      System.out.println("[ ok ] " + name);
    } catch (Throwable t) {
      ++failed;
      System.out.println("[FAILED] " + name + ": " + t);
      t.printStackTrace(System.out);
    } finally {
      if (after != null) after.run();
    }
  }

  /** Ticks the engine until done holds (false after about 20 s). */
  static boolean tickUntil(java.util.function.BooleanSupplier done) throws InterruptedException {
    for (int i = 0; i < 20000; ++i) {
      Native.JNIEngineNotifyObservers();
      if (done.getAsBoolean()) return true;
      Thread.sleep(1);
    }
    return false;
  }

  /**
   * Starts the engine over the root (phone and card folders) on the current
   * off-screen GL context, as the host application does.
   */
  static void startEngine(String root) {
    startEngine(root, "third text", "fourth text");
  }

  /** The start with the number separators a handset's locale gives. */
  static void startEngine(String root, String decimalSeparator, String groupingSeparator) {
    for (String m : new String[] {"EglInitialize", "EglIsInitialize", "EglMakeCurrent", "EglDoneCurrent"})
      ScriptedHost.answer(m, true);
    ScriptedHost.actions.put("EglInitialize", () -> check(HostGL.makeCurrent(), "GL context current"));
    ScriptedHost.actions.put("EglMakeCurrent", () -> check(HostGL.makeCurrent(), "GL context current"));
    Native.JNIInitializePlatform(48, -1, false, false, false, false, "123456789012", root + "/phone/",
        root + "/card/", "first text", "second text", decimalSeparator, groupingSeparator, null, null);
    check(ScriptedHost.calls().toString().contains("OnEngineInitFinished(0)"), "engine started: " + ScriptedHost.calls());
  }

  static String q(String s) {
    return s == null ? "null" : "\"" + s + "\"";
  }

  /** Prints the counts and ends the program, failing if any test failed. */
  static void finish() {
    System.out.println(passed + " passed, " + failed + " failed");
    System.exit(failed == 0 ? 0 : 1);
  }
}
