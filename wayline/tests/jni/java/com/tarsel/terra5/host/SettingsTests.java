package com.tarsel.terra5.host;

import com.tarsel.terra5.engine.Native;
import com.tarsel.terra5.mvc.UIGenericViewData;
import java.io.BufferedReader;
import java.io.File;
import java.io.InputStreamReader;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.stream.Collectors;
import java.util.stream.Stream;

/**
 * The settings screen through the Java bridge on the started engine: Java
 * opens it from the main menu (a settings view, kind 2), reads every
 * chapter and row through the list and settings natives, and flips a
 * switch: "Settings.ini" holds the new value at once (read back by Python's
 * configparser) and the row is redrawn on the next tick. Run under
 * -Xcheck:jni.
 */
public final class SettingsTests extends HostTestBase {
  private static String root, out;
  private static long settingsView = -1;

  static void test(String name, Body body) {
    run(name, body, () -> {
      ScriptedHost.clearCalls();
      ViewCalls.clear();
    }, null);
  }

  /**
   * The view id and kind of the newest screen Java was asked to open (a list
   * screen, opened without a kind, is kind 0); null when none.
   */
  static long[] newestActivity() {
    long[] found = null;
    for (String c : ViewCalls.calls()) {
      if (!c.startsWith("startGenericActivity(")) continue;
      String[] args = c.substring("startGenericActivity(".length(), c.length() - 1).split(", ");
      found = new long[] {Long.parseLong(args[1]), args.length > 2 ? Long.parseLong(args[2]) : 0};
    }
    return found;
  }

  /** A row's value as the settings view shows it: a switch, a number or a text. */
  static String shown(long id, int ch, int it) {
    switch (UIGenericViewData.JNIGetStatusValueType(id, ch, it)) {
      case 1: return UIGenericViewData.JNIGetViewStatusValueAsBoolean(id, ch, it) ? "on" : "off";
      case 2: return "#" + UIGenericViewData.JNIGetViewStatusValueAsInt(id, ch, it);
      case 0: return "<none>";
      default: return String.valueOf(UIGenericViewData.JNIGetViewStatusValueAsString(id, ch, it));
    }
  }

  /** Every chapter title and every row: "title | kind | value". */
  static List<String> dump(long id) {
    List<String> lines = new ArrayList<>();
    lines.add("[" + UIGenericViewData.JNIGetTitle(id) + "]");
    for (int c = 0; c < UIGenericViewData.JNIGetChaptersCount(id); ++c) {
      lines.add("# " + UIGenericViewData.JNIGetChapterTitle(id, c));
      for (int r = 0; r < UIGenericViewData.JNIGetItemsCount(id, c); ++r)
        lines.add(UIGenericViewData.JNIGetSimpleText(id, c, r) + " | " + UIGenericViewData.JNIGetStatusValueType(id, c, r)
            + " | " + shown(id, c, r) + (UIGenericViewData.JNIIsEnabled(id, c, r) ? "" : " (off)"));
    }
    return lines;
  }

  /** The settings file the store writes, found under the root. */
  static Path settingsFile() throws Exception {
    try (Stream<Path> files = Files.walk(Path.of(root))) {
      List<Path> found = files.filter(p -> p.getFileName().toString().equals("Settings.ini")).collect(Collectors.toList());
      return found.isEmpty() ? null : found.get(0);
    }
  }

  /** A key of the settings file as Python's configparser reads it. */
  static String iniValue(Path file, String key) throws Exception {
    Process p = new ProcessBuilder("python3", "-c",
        "import configparser,sys; c=configparser.ConfigParser(); c.read(sys.argv[1]); "
            + "print(c['DEFAULT'].get(sys.argv[2], '<missing>'))",
        file.toString(), key).redirectErrorStream(true).start();
    String text;
    try (BufferedReader r = new BufferedReader(new InputStreamReader(p.getInputStream(), StandardCharsets.UTF_8))) {
      text = r.lines().collect(Collectors.joining("\n"));
    }
    check(p.waitFor() == 0, "configparser ran: " + text);
    return text.trim();
  }

  static void theMainMenuOpensTheSettingsScreen() throws Exception {
    // The main menu is the background screen.
    Native.JNICreateBackgroundView();
    long menu = -1;
    for (String c : ViewCalls.calls())
      if (c.startsWith("startGenericBackgroundActivity("))
        menu = Long.parseLong(c.substring("startGenericBackgroundActivity(".length(), c.length() - 1));
    check(menu >= 0, "the main menu opened: " + ViewCalls.calls());
    equal("text 32", UIGenericViewData.JNIGetSimpleText(menu, 0, 3), "the main menu's settings row (UI text 32)");
    UIGenericViewData.JNIOnTap(menu, 0, 3);
    long[] settings = newestActivity();
    check(settings != null, "the settings screen opened: " + ViewCalls.calls());
    equal(2L, settings[1], "a settings view");
    settingsView = settings[0];
    List<String> lines = dump(settingsView);
    Files.write(Path.of(out, "settings-screen.txt"), lines, StandardCharsets.UTF_8);
    List<String> golden = Files.readAllLines(Path.of(System.getProperty("wayline.golden")), StandardCharsets.UTF_8);
    equal(golden, lines, "the screen as Java read it (" + out + "/settings-screen.txt)");
  }

  static void aSwitchIsStoredAtOnceAndItsRowRedrawnOnTheNextTick() throws Exception {
    check(settingsView >= 0, "the settings screen is open");
    // Chapter 2, row 6: avoid motorways.
    equal("off", shown(settingsView, 2, 6), "before");
    UIGenericViewData.JNIOnViewStatusBooleanValueChanged(settingsView, 2, 6, true);
    Path file = settingsFile();
    check(file != null, "the settings file under " + root);
    equal("true", iniValue(file, "avoidmotorways"), "the file holds it at once");
    String notice = "didUpdateItemValue(" + settingsView + ", 2, 6)";
    check(!ViewCalls.calls().contains(notice), "not redrawn before the tick");
    check(tickUntil(() -> ViewCalls.calls().contains(notice)), "redrawn on a tick: " + ViewCalls.calls());
    equal("on", shown(settingsView, 2, 6), "after");
  }

  static void theColourSchemeRowOpensTheSchemesListAndAChoiceIsStored() throws Exception {
    check(settingsView >= 0, "the settings screen is open");
    // Chapter 1, row 1: the colour scheme.
    equal("text 422", UIGenericViewData.JNIGetSimpleText(settingsView, 1, 1), "the colour-scheme row (UI text 422)");
    UIGenericViewData.JNIOnTap(settingsView, 1, 1);
    long[] list = newestActivity();
    check(list != null, "the colour-schemes list opened: " + ViewCalls.calls());
    long id = list[0];
    equal("text 425", UIGenericViewData.JNIGetTitle(id), "its title (UI text 425)");
    check(UIGenericViewData.JNIGetChaptersCount(id) >= 1, "a chapter of schemes");
    equal("text 423", UIGenericViewData.JNIGetSimpleText(id, 0, 0), "the built-in scheme first (UI text 423)");
    equal(0, UIGenericViewData.JNIGetItemActionsCount(id, 0, 0), "the built-in scheme is not deleted");
    Path file = settingsFile();
    check(file != null, "the settings file under " + root);
    UIGenericViewData.JNIOnTap(id, 0, 0);
    equal("Default", iniValue(file, "colorscheme"), "the choice is in the file at once");
    check(UIGenericViewData.JNIIsChecked(id, 0, 0), "and checked");
    check(ViewCalls.calls().contains("releaseGenericView(" + id + ")"), "the list closes: " + ViewCalls.calls());
  }

  static void theStoreActsOnTheMainMapOnceJavaGivesItsSurface() throws Exception {
    HostLog.drain();
    Native.JNISetDeviceScreenProperties(320, 240, 0, 2);
    Native.JNISetEglSurface(320, 240, 0, 2);
    // The main map service is made on a tick; the store then applies its
    // view settings to it, the colour scheme among them.
    StringBuilder log = new StringBuilder();
    check(tickUntil(() -> log.append(HostLog.drain()).indexOf("the UI settings act on the main map service") >= 0),
        "the store attached to the main map: " + log);
    check(log.indexOf("Set color scheme [Default]") >= 0, "its colour scheme applied to the map: " + log);
  }

  public static void main(String[] argv) throws Exception {
    root = System.getProperty("wayline.root");
    out = System.getProperty("wayline.out");
    new File(out).mkdirs();
    System.load(System.getProperty("wayline.library"));
    System.loadLibrary("wayline_testhost");
    check(HostGL.create(320, 240), "an off-screen GL context");
    // The engine started as startEngine does, with its log on (read by the
    // tests that look at it).
    HostLog.start();
    for (String m : new String[] {"EglInitialize", "EglIsInitialize", "EglMakeCurrent", "EglDoneCurrent"})
      ScriptedHost.answer(m, true);
    ScriptedHost.actions.put("EglInitialize", () -> check(HostGL.makeCurrent(), "GL context current"));
    ScriptedHost.actions.put("EglMakeCurrent", () -> check(HostGL.makeCurrent(), "GL context current"));
    Native.JNIInitializePlatform(48, -1, false, false, false, true, "123456789012", root + "/phone/", root + "/card/",
        "first text", "second text", "third text", "fourth text", null, null);
    check(ScriptedHost.calls().toString().contains("OnEngineInitFinished(0)"), "engine started: " + ScriptedHost.calls());
    test("the main menu opens the settings screen", SettingsTests::theMainMenuOpensTheSettingsScreen);
    test("a switch is stored at once and its row redrawn on the next tick",
        SettingsTests::aSwitchIsStoredAtOnceAndItsRowRedrawnOnTheNextTick);
    test("the colour-scheme row opens the schemes list and a choice is stored",
        SettingsTests::theColourSchemeRowOpensTheSchemesListAndAChoiceIsStored);
    test("the store acts on the main map once Java gives its surface",
        SettingsTests::theStoreActsOnTheMainMapOnceJavaGivesItsSurface);
    Native.JNIUninitializePlatform();
    HostLog.drain();
    HostLog.stop();
    finish();
  }
}
