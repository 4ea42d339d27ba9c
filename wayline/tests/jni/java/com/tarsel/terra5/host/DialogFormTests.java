package com.tarsel.terra5.host;

import com.tarsel.terra5.engine.Native;
import com.tarsel.terra5.mvc.GenericDialogData;
import com.tarsel.terra5.mvc.GenericFormData;
import com.tarsel.terra5.mvc.UIGenericViewData;
import java.io.File;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.List;

/**
 * Dialogs and forms through the Java bridge on the started engine: each
 * dialog kind and the test form opened by the bridge's view factory, read
 * whole through their natives (the dumps go to the output folder), answered,
 * closed by Java and released on a later tick. Run under -Xcheck:jni.
 */
public final class DialogFormTests extends HostTestBase {
  private static String out;

  static void test(String name, Body body) {
    run(name, body, () -> {
      ViewCalls.clear();
      HostDialogs.events();
    }, null);
  }

  static StringBuilder dumps = new StringBuilder();

  /** Everything a dialog shows, as the Java dialog reads it. */
  static String dumpDialog(String kind, long id) {
    StringBuilder d = new StringBuilder("dialog ").append(kind).append(" id ").append(id).append('\n');
    d.append("  title ").append(q(GenericDialogData.jniGetTitle(id))).append('\n');
    d.append("  message ").append(q(GenericDialogData.jniGetMessage(id))).append('\n');
    int buttons = GenericDialogData.jniGetButtonsCount(id);
    d.append("  buttons ").append(buttons);
    for (int i = -1; i <= buttons; ++i) d.append(' ').append(q(GenericDialogData.jniGetButtonLabel(id, i)));
    d.append('\n');
    d.append("  busy ").append(GenericDialogData.jniHasBusyIndicator(id)).append(" check box ")
        .append(GenericDialogData.jniHasCheckBox(id)).append(' ')
        .append(q(GenericDialogData.jniGetCheckBoxText(id))).append('\n');
    dumps.append(d);
    return d.toString();
  }

  /** Every row of a form with its value, hint and bounds. */
  static String dumpForm(long id) {
    StringBuilder d = new StringBuilder("form id ").append(id).append('\n');
    d.append("  title ").append(q(GenericFormData.jniGetTitle(id))).append(" style ")
        .append(GenericFormData.jniGetFormStyleType(id)).append(" move ")
        .append(GenericFormData.jniIsGenericFormScrollListWithMoveAction(id)).append('\n');
    int buttons = GenericFormData.jniGetButtonsCount(id);
    d.append("  buttons ").append(buttons);
    for (int i = 0; i <= buttons; ++i) d.append(' ').append(q(GenericFormData.jniGetButtonLabel(id, i)));
    d.append('\n');
    int groups = GenericFormData.jniGetGroupsCount(id);
    for (int g = 0; g <= groups; ++g) {
      int rows = GenericFormData.jniGetRowsCount(id, g);
      d.append("  group ").append(g).append(' ').append(q(GenericFormData.jniGetGroupHeader(id, g))).append(' ')
          .append(q(GenericFormData.jniGetGroupFooter(id, g))).append(" rows ").append(rows).append('\n');
      for (int r = 0; r <= rows; ++r) {
        d.append("    ").append(r).append(' ').append(q(GenericFormData.jniGetLabel(id, g, r))).append(" kind ")
            .append(GenericFormData.jniGetValueType(id, g, r)).append(" value ")
            .append(q(GenericFormData.jniGetValueAsString(id, g, r))).append(" int ")
            .append(GenericFormData.jniGetValueAsInt(id, g, r)).append(" real ")
            .append(GenericFormData.jniGetValueAsReal(id, g, r, false)).append('/')
            .append(GenericFormData.jniGetValueAsReal(id, g, r, true)).append(" bool ")
            .append(GenericFormData.jniGetViewStatusValueAsBoolean(id, g, r)).append(" shown ")
            .append(q(GenericFormData.jniGetFormattedValue(id, g, r))).append('\n');
        d.append("      bounded ").append(GenericFormData.jniIsValueBounded(id, g, r)).append(' ')
            .append(q(GenericFormData.jniGetLowerBoundValueAsString(id, g, r))).append("..")
            .append(q(GenericFormData.jniGetUpperBoundValueAsString(id, g, r))).append(" step ")
            .append(q(GenericFormData.jniGetIterationStepAsString(id, g, r))).append(" shown ")
            .append(q(GenericFormData.jniGetFormattedLowerBoundValue(id, g, r))).append("..")
            .append(q(GenericFormData.jniGetFormattedUpperBoundValue(id, g, r))).append('\n');
        d.append("      hint ").append(GenericFormData.jniHasHint(id, g, r)).append(' ')
            .append(GenericFormData.jniGetHintType(id, g, r)).append(' ')
            .append(q(GenericFormData.jniGetHintAsString(id, g, r))).append(" enabled ")
            .append(GenericFormData.jniIsRowEnabled(id, g, r)).append(" keyboard ")
            .append(GenericFormData.jniGetKeyboardType(id, g, r)).append(" images ")
            .append(GenericFormData.jniHasContentImage(id, g, r)).append('/')
            .append(GenericFormData.jniHasStatusImage(id, g, r)).append(" detail ")
            .append(q(GenericFormData.jniGetDetailedText(id, g, r)));
        int actions = GenericFormData.jniGetItemActionsCount(id, g, r);
        d.append(" actions ").append(actions);
        for (int a = 0; a <= actions; ++a)
          d.append(' ').append(GenericFormData.jniGetItemAction(id, g, r, a)).append('=')
              .append(q(GenericFormData.jniGetItemActionLabel(id, g, r, a)));
        d.append('\n');
      }
    }
    dumps.append(d);
    return d.toString();
  }

  static void aYesNoQuestionIsReadAnsweredClosedAndReleased() throws Exception {
    long id = HostDialogs.yesNo(true, false);
    check(id >= 0, "a dialog view from the bridge's factory");
    equal("[createDialog(" + id + ")]", ViewCalls.calls().toString(), "the Java dialog opened");
    String no = HostDialogs.text(3), yes = HostDialogs.text(2);
    check(!no.isEmpty() && !yes.isEmpty() && !no.equals(yes), "the engine's texts of no and yes");
    String d = dumpDialog("yes/no, no first", id);
    check(d.contains("buttons 2 null " + q(no) + " " + q(yes) + " null"), "no, then yes:\n" + d);
    check(d.contains("title \"Leave\""), d);
    check(d.contains("check box true \"Ask again\""), d);
    GenericDialogData.jniNotifyCheckBoxStateChanged(id, true);
    GenericDialogData.jniNotifyCheckBoxStateChanged(id, false);
    equal(false, GenericDialogData.jniOnHardwareButtonPressed(id, 4), "hardware key, default answer");
    GenericDialogData.jniNotifyButtonPressed(id, 0);
    equal("check on;check off;no;", HostDialogs.events(), "the dialog's callbacks");
    equal("closeDialog(" + id + ")", ViewCalls.calls().get(1), "the dialog asked Java to close");
    GenericDialogData.jniNotifyClosedDialog(id);
    check(HostDialogs.dialogRegistered(id), "alive until a later tick");
    check(tickUntil(() -> !HostDialogs.dialogRegistered(id)), "released on a later tick");
    // A released id answers nothing and calls nothing.
    GenericDialogData.jniNotifyClosedDialog(id);
    GenericDialogData.jniNotifyButtonPressed(id, 1);
    equal("", HostDialogs.events(), "nothing reaches a released dialog");
    equal(null, GenericDialogData.jniGetTitle(id), "title");
    equal(0, GenericDialogData.jniGetButtonsCount(id), "buttons");
    equal(false, GenericDialogData.jniHasCheckBox(id), "check box");
    equal(2, ViewCalls.calls().size(), "no more Java calls: " + ViewCalls.calls());
  }

  static void theListenerAloneAnswersAQuestion() throws Exception {
    long id = HostDialogs.yesNo(false, true);
    dumpDialog("yes/no with a listener", id);
    GenericDialogData.jniNotifyButtonPressed(id, 0);
    equal("answer yes;", HostDialogs.events(), "the listener, not the emptied callback");
    GenericDialogData.jniNotifyClosedDialog(id);
    check(tickUntil(() -> !HostDialogs.dialogRegistered(id)), "released");
  }

  static void messagesBusyDialogsAndTheLocationQuestion() throws Exception {
    long message = HostDialogs.message();
    String ok = HostDialogs.text(178);
    String d = dumpDialog("message", message);
    check(d.contains("buttons 1 null " + q(ok) + " null"), d);
    check(d.contains("busy false check box false \"\""), d);
    GenericDialogData.jniNotifyButtonPressed(message, 0);
    equal("closeDialog(" + message + ")", ViewCalls.calls().get(1), "a message closes on its button");
    long busy = HostDialogs.busy();
    equal(message + 1, busy, "the next dialog id");
    d = dumpDialog("busy", busy);
    check(d.contains("buttons 0 null null") && d.contains("busy true"), d);
    HostDialogs.closeBusy();
    equal("closeDialog(" + busy + ")", ViewCalls.calls().get(3), "the busy dialog closed by the engine");
    long where = HostDialogs.locationServices(true);
    d = dumpDialog("location services", where);
    check(d.contains("title " + q(HostDialogs.text(524))), d);
    check(d.contains("buttons 2 null " + q(HostDialogs.text(32)) + " " + q(HostDialogs.text(139))), d);
    GenericDialogData.jniNotifyButtonPressed(where, 0);
    equal("answer yes;", HostDialogs.events(), "button 0 answers yes");
    for (long id : new long[] {message, busy, where}) GenericDialogData.jniNotifyClosedDialog(id);
    check(tickUntil(() -> !HostDialogs.dialogRegistered(message) && !HostDialogs.dialogRegistered(busy)
                          && !HostDialogs.dialogRegistered(where)),
        "all released");
  }

  /**
   * The fixed questions of guidance over the common UI's navigation control,
   * which the top-level controller keeps after the bridge's start (what the
   * answers do on the control is the C++ tests' part).
   */
  static void theResumeAndTravelModeQuestionsShowTheirTextsAndClose() throws Exception {
    equal(true, HostDialogs.hasNavigation(), "the bridge's start keeps the navigation control");
    long resume = HostDialogs.resume(true);
    check(resume >= 0, "a resume dialog view: " + resume);
    equal("[createDialog(" + resume + ")]", ViewCalls.calls().toString(), "the Java dialog opened");
    equal(-1L, HostDialogs.resume(true), "one resume question at a time");
    String d = dumpDialog("resume navigation", resume);
    check(d.contains("title \"\""), d);
    check(d.contains("message " + q(HostDialogs.text(665))), d);
    check(d.contains("buttons 2 null " + q(HostDialogs.text(3)) + " " + q(HostDialogs.text(2)) + " null"), d);
    check(d.contains("busy false check box false"), d);
    GenericDialogData.jniNotifyButtonPressed(resume, 1);
    equal(List.of("createDialog(" + resume + ")", "closeDialog(" + resume + ")"), callsOf(resume),
        "closed after its answer");
    GenericDialogData.jniNotifyClosedDialog(resume);
    // (Resuming without a route tells the start's error as a message.)
    dismissOthers(resume);
    check(tickUntil(() -> !HostDialogs.dialogRegistered(resume)), "released");

    long travel = HostDialogs.travelMode();
    check(travel >= 0, "a travel-mode dialog view");
    equal(-1L, HostDialogs.travelMode(), "one travel-mode question at a time");
    d = dumpDialog("travel mode", travel);
    check(d.contains("title " + q(HostDialogs.text(431))), d);
    check(d.contains("message \"\""), d);
    check(d.contains("buttons 3 null " + q(HostDialogs.text(517)) + " " + q(HostDialogs.text(518)) + " "
        + q(HostDialogs.text(139)) + " null"), d);
    GenericDialogData.jniNotifyButtonPressed(travel, 1);
    equal(List.of("createDialog(" + travel + ")", "closeDialog(" + travel + ")"), callsOf(travel),
        "closed after its answer");
    GenericDialogData.jniNotifyClosedDialog(travel);
    dismissOthers(resume, travel);
    check(tickUntil(() -> !HostDialogs.dialogRegistered(travel)), "released");
    long again = HostDialogs.travelMode();
    check(again > travel, "a new travel-mode dialog once the old one went");
    GenericDialogData.jniNotifyButtonPressed(again, 3);
    GenericDialogData.jniNotifyClosedDialog(again);
    check(tickUntil(() -> !HostDialogs.dialogRegistered(again)), "released");
    equal(List.of("createDialog(" + again + ")", "closeDialog(" + again + ")"), callsOf(again), "opened and closed");
  }

  /** Java's calls about one dialog, in order. */
  static List<String> callsOf(long id) {
    List<String> out = new java.util.ArrayList<>();
    for (String c : ViewCalls.calls())
      if (c.equals("createDialog(" + id + ")") || c.equals("closeDialog(" + id + ")")) out.add(c);
    return out;
  }

  /** Every other dialog Java was asked to open is answered and closed. */
  static void dismissOthers(long... known) throws Exception {
    java.util.Set<Long> keep = new java.util.HashSet<>();
    for (long k : known) keep.add(k);
    for (String c : ViewCalls.calls()) {
      if (!c.startsWith("createDialog(")) continue;
      long id = Long.parseLong(c.substring("createDialog(".length(), c.length() - 1));
      if (keep.contains(id) || !HostDialogs.dialogRegistered(id)) continue;
      GenericDialogData.jniNotifyButtonPressed(id, 0);
      GenericDialogData.jniNotifyClosedDialog(id);
      check(tickUntil(() -> !HostDialogs.dialogRegistered(id)), "released: " + id);
    }
  }

  static void theFormIsReadEditedSubmittedAndReleased() throws Exception {
    long id = HostDialogs.form();
    check(id >= 0, "a form view from the bridge's factory");
    List<String> calls = ViewCalls.calls();
    equal(1, calls.size(), "Java calls: " + calls);
    check(calls.get(0).startsWith("createView(") && calls.get(0).endsWith(", " + id + ")"), calls.get(0));
    String before = dumpForm(id);
    check(before.contains("1 \"Zoom\" kind 3 value \"1.340000\" int 1 real 1.34/1.35 bool false shown \"1.35 % zoom\""),
        before);
    check(before.contains("shown \"1.00 % zoom\"..\"2.00 % zoom\""), before);
    check(before.contains("0 \"Latitude\" kind 4 value \"\""), before);
    check(before.contains("hint true 4 \"E.g. 42.50000\" enabled true keyboard 3"), before);
    // Java types the coordinates into the rows.
    GenericFormData.jniDidChangeValue(id, 0, 0, "42.5063");
    GenericFormData.jniDidChangeValue(id, 0, 1, "1.5218");
    equal("42.5063", GenericFormData.jniGetValueAsString(id, 0, 0), "latitude");
    equal("1.5218", GenericFormData.jniGetValueAsString(id, 0, 1), "longitude");
    // Typed changes only of their own kind.
    GenericFormData.jniDidChangeValueAsInt(id, 1, 1, 7);
    equal(1.34, GenericFormData.jniGetValueAsReal(id, 1, 1, false), "an int change leaves a real row");
    GenericFormData.jniDidChangeValueAsReal(id, 1, 1, 1.97);
    equal("1.95 % zoom", GenericFormData.jniGetFormattedValue(id, 1, 1), "a real change, snapped when shown");
    GenericFormData.jniOnViewStatusValueChanged(id, 1, 0, false);
    equal(false, GenericFormData.jniGetViewStatusValueAsBoolean(id, 1, 0), "the check mark");
    GenericFormData.jniDidChangeValueAsInt(id, 1, 2, 8);
    equal(8, GenericFormData.jniGetValueAsInt(id, 1, 2), "the bounded count");
    GenericFormData.jniDidChangeValue(id, 1, 2, "5 pins");
    equal(4, GenericFormData.jniGetValueType(id, 1, 2), "a text change makes a text row");
    equal(true, GenericFormData.jniIsValueBounded(id, 1, 2), "keeping its bounds");
    equal(1, ViewCalls.calls().size(), "no notice back to Java for the user's edits");
    // Indexes outside the form.
    equal(null, GenericFormData.jniGetContentImage(id, 2, 0, 40, 30), "group = groups");
    equal(null, GenericFormData.jniGetContentImage(id, 1, -1, 40, 30), "negative row");
    equal(null, GenericFormData.jniGetContentImage(id, 0, 0, 40, 30), "a row without a picture");
    byte[] pins = GenericFormData.jniGetContentImage(id, 1, 2, 40, 30);
    check(pins != null, "the pins row's picture");
    equal(4800, pins.length, "40 x 30 pixels");
    equal(null, GenericFormData.jniGetLabel(id, 5, 0), "label of a missing group");
    equal(0, GenericFormData.jniGetValueType(id, 0, 9), "value of a missing row");
    equal(5, GenericFormData.jniGetItemAction(id + 100, 1, 2, 0), "item action of an unknown id");
    equal(3, GenericFormData.jniGetItemAction(id, 1, 2, 0), "item action");
    equal(5, GenericFormData.jniGetItemAction(id, 1, 2, 1), "item action past the end");
    equal(false, GenericFormData.jniCheckIsValueAllowed(id + 100, 0, 0, "x"), "allowed, unknown id");
    equal(true, GenericFormData.jniCheckIsValueAllowed(id, 0, 0, "anything"), "allowed by the base form");
    equal("42.5063", GenericFormData.jniGetValueAsString(id, 0, 0), "the check leaves the row");
    GenericFormData.jniNotifyButtonPressed(id + 100, 0);
    equal("", HostDialogs.events(), "a press on an unknown id reaches nobody");
    // The model's notices reach Java.
    HostDialogs.formNotices();
    equal("[didUpdateValue(" + id + ", 1, 0), didUpdateAllValues(" + id + ")]",
        ViewCalls.calls().subList(1, 3).toString(), "notices");
    dumpForm(id);
    GenericFormData.jniNotifyButtonPressed(id, 0);
    equal("button 0;submit 42.5063 1.5218;", HostDialogs.events(), "submitted with the typed coordinates");
    equal("releaseGenericForm()", ViewCalls.calls().get(3), "the form asked Java to close, naming no form");
    GenericFormData.jniNotifyCloseView(id);
    GenericFormData.jniNotifyCloseView(id);
    equal("close;close;", HostDialogs.events(), "Java's close notices");
    check(HostDialogs.formRegistered(id), "alive until a later tick");
    check(tickUntil(() -> HostDialogs.formsLive() == 0), "the form deleted once");
    check(!HostDialogs.formRegistered(id), "released with its form");
    equal(null, GenericFormData.jniGetTitle(id), "title of a released form");
    equal(0, GenericFormData.jniGetGroupsCount(id), "groups of a released form");
    equal(5, GenericFormData.jniGetItemAction(id, 1, 2, 0), "item action of a released form");
    GenericFormData.jniDidChangeValue(id, 0, 0, "1");
    equal("", HostDialogs.events(), "nothing reaches a released form");
    long next = HostDialogs.form();
    equal(id + 1, next, "the next form id");
    HostDialogs.closeForm();
    GenericFormData.jniNotifyCloseView(next);
    check(tickUntil(() -> HostDialogs.formsLive() == 0), "the second form deleted");
  }

  static void aViewJavaCouldNotMakeIsReportedInAMessage() throws Exception {
    Native.JNICreateUnmanagedViewFailed(7);
    equal(0, ViewCalls.calls().size(), "an unknown reason shows nothing");
    Native.JNICreateUnmanagedViewFailed(3);
    equal(1, ViewCalls.calls().size(), "a dialog for reason 3: " + ViewCalls.calls());
    long id = Long.parseLong(ViewCalls.calls().get(0).replaceAll("[^0-9]", ""));
    String d = dumpDialog("view failure 3", id);
    check(d.contains("message " + q(HostDialogs.text(755))), d);
    check(d.contains("buttons 1 null " + q(HostDialogs.text(178))), d);
    GenericDialogData.jniNotifyButtonPressed(id, 0);
    GenericDialogData.jniNotifyClosedDialog(id);
    check(tickUntil(() -> !HostDialogs.dialogRegistered(id)), "released");
  }

  static java.util.List<String> nativeCalls() {
    java.util.List<String> calls = new java.util.ArrayList<>();
    for (ScriptedHost.Call c : ScriptedHost.calls()) calls.add(c.toString());
    return calls;
  }

  static void settingsAndDirectionsOpenAsTheirKindsOfListScreen() throws Exception {
    ScriptedHost.clearCalls();
    long settings = HostScreens.openSettings();
    check(settings >= 0, "a settings view");
    String open = ViewCalls.calls().get(0);
    check(open.startsWith("startGenericActivity(") && open.endsWith(", " + settings + ", 2)"), open);
    equal("Sound settings", UIGenericViewData.JNIGetTitle(settings), "the list natives serve it");
    equal(1, UIGenericViewData.JNIGetStatusValueType(settings, 0, 0), "a boolean row");
    equal(true, UIGenericViewData.JNIGetViewStatusValueAsBoolean(settings, 0, 0), "on");
    equal(2, UIGenericViewData.JNIGetStatusValueType(settings, 0, 1), "an integer row");
    equal(true, UIGenericViewData.JNIIsBounded(settings, 0, 1), "bounded");
    equal("1..9", UIGenericViewData.JNIGetLowerBoundValueAsInt(settings, 0, 1) + ".."
            + UIGenericViewData.JNIGetUpperBoundValueAsInt(settings, 0, 1), "bounds");
    equal(0, UIGenericViewData.JNIGetStatusValueType(settings, 0, 2), "a row past the end");
    equal(null, UIGenericViewData.JNIGetViewStatusValueAsString(settings, 1, 0), "a chapter past the end");
    UIGenericViewData.JNIOnViewStatusBooleanValueChanged(settings, 0, 0, false);
    UIGenericViewData.JNIOnViewStatusIntegerValueChanged(settings, 0, 1, 7);
    UIGenericViewData.JNIOnViewStatusStringValueChanged(settings, 0, 0, "1");
    equal("value 0 0 kind 1 0;value 0 1 kind 2 7;value 0 0 kind 4 1;", HostScreens.events(), "the values handed over");
    equal("1", UIGenericViewData.JNIGetViewStatusValueAsString(settings, 0, 0), "the text value stored");
    equal(4, UIGenericViewData.JNIGetStatusValueType(settings, 0, 0), "as a text");
    equal(7, UIGenericViewData.JNIGetViewStatusValueAsInt(settings, 0, 1), "the volume stored");
    equal("didUpdateItemValue(" + settings + ", 0, 1)", ViewCalls.calls().get(2), "the value's notice");
    HostScreens.settingsBusy();
    equal("[JNICallback_showBusyIndicator(" + settings + ")]", nativeCalls().toString(),
        "the settings screen's busy indicator; its button notice calls nothing");
    equal(4, ViewCalls.calls().size(), "Java calls: " + ViewCalls.calls());
    // The header's and the directions' natives give nothing for a settings id.
    equal(null, UIGenericViewData.JNIGetHeaderSimpleText(settings), "header text of a settings screen");
    equal(null, UIGenericViewData.JNIGetFieldText(settings, 0), "field of a settings screen");

    ViewCalls.clear();
    long directions = HostScreens.openDirections();
    open = ViewCalls.calls().get(0);
    check(open.startsWith("startGenericActivity(") && open.endsWith(", " + directions + ", 1)"), open);
    equal("Encamp", UIGenericViewData.JNIGetFieldText(directions, 1), "field 1");
    equal("From", UIGenericViewData.JNIGetFieldHint(directions, 0), "hint 0");
    equal(1, UIGenericViewData.JNIGetFocusedField(directions), "focus");
    equal("Current location", UIGenericViewData.JNIGetCurrentLocationText(directions), "current location");
    equal(true, UIGenericViewData.JNIHasSwitchButton(directions), "switch button");
    UIGenericViewData.JNIOnChangeFieldValue(directions, 0, "Andorra la Vella");
    UIGenericViewData.JNIOnFocusField(directions, 0);
    UIGenericViewData.JNIOnPushSwitchButton(directions);
    UIGenericViewData.JNIOnPushSwitchFieldsButton(directions);
    equal("field 0 Andorra la Vella;focus 0;switch;switch fields;", HostScreens.events(), "the directions' delegate");
    equal(1, UIGenericViewData.JNIGetSwitchButtonState(directions), "switched");
    equal("[didChangeFieldValue(" + directions + ", 0), requestFocus(" + directions + ", 0), didUpdateSwitchButton("
            + directions + ")]",
        ViewCalls.calls().subList(1, 4).toString(), "the directions' notices");
    equal(0, UIGenericViewData.JNIGetStatusValueType(directions, 0, 0), "a settings native on directions");
    HostScreens.releaseSettings();
    HostScreens.releaseDirections();
    equal(null, UIGenericViewData.JNIGetFieldText(directions, 1), "released");
    equal(null, UIGenericViewData.JNIGetTitle(settings), "released");
  }

  static void theHeaderScreenAnswersOnlyItsOwnNatives() throws Exception {
    ScriptedHost.clearCalls();
    long header = HostScreens.openHeader();
    String open = ViewCalls.calls().get(0);
    check(open.startsWith("startGenericActivityWithHeader(") && open.endsWith(", " + header + ")"), open);
    equal("didUpdateStatusImage(" + header + ")", ViewCalls.calls().get(1), "status image notice");
    equal(0, nativeCalls().size(), "no busy indicator for the header screen: " + nativeCalls());
    equal("Casa de la Vall", UIGenericViewData.JNIGetHeaderSimpleText(header), "header");
    equal(2, UIGenericViewData.JNIGetHeaderDetailedTextLinesCount(header), "lines");
    equal("Andorra la Vella", UIGenericViewData.JNIGetHeaderDetailedTextLine(header, 1), "line 1");
    equal(null, UIGenericViewData.JNIGetHeaderDetailedTextLine(header, 2), "line = count");
    equal(null, UIGenericViewData.JNIGetHeaderContentImage(header, 8, 8), "no picture");
    UIGenericViewData.JNIDidTapHeaderStatusImage(header);
    equal("header tap;", HostScreens.events(), "tap");
    HostScreens.releaseHeader();
    equal(null, UIGenericViewData.JNIGetHeaderSimpleText(header), "released");
  }

  static void alertScreensTakeIdsFromAHundredThatNoOtherScreenTakes() throws Exception {
    ScriptedHost.clearCalls();
    long first = HostScreens.openAlerts();
    long second = HostScreens.openAlerts();
    equal(100L, first, "the first alerts id");
    equal(101L, second, "the second");
    List<String> calls = ViewCalls.calls();
    check(calls.get(0).startsWith("createAlertsView(") && calls.get(0).endsWith(", 100)"), calls.toString());
    equal("alertsDidUpdateAllValues(100, 3)", calls.get(1), "values notice");
    equal("alertsDidUpdateValue(100, 1, 2, 3)", calls.get(2), "value notice");
    equal(0, nativeCalls().size(), "no busy indicator for alerts: " + nativeCalls());
    equal("Alert list", UIGenericViewData.JNIGetTitle(first), "the list face");
    equal("Alert", GenericFormData.jniGetTitle(first), "the form face");
    equal("250", GenericFormData.jniGetValueAsString(first, 0, 0), "the form's row");
    ViewCalls.clear();
    HostScreens.closeAlerts(first);
    equal("[releaseAlertsView(100)]", ViewCalls.calls().toString(), "close asks Java");
    equal("Alert", GenericFormData.jniGetTitle(first), "still registered after close");
    // Many list screens and forms later, none takes an alerts id.
    for (int i = 0; i < 110; ++i) {
      long list = HostScreens.openSettings();
      check(list != first && list != second, "list id " + list + " is an alerts id");
      HostScreens.releaseSettings();
      long form = HostDialogs.form();
      check(form != first && form != second, "form id " + form + " is an alerts id");
      HostDialogs.closeForm();
      GenericFormData.jniNotifyCloseView(form);
    }
    check(tickUntil(() -> HostDialogs.formsLive() == 0), "the forms deleted");
    equal("Alert list", UIGenericViewData.JNIGetTitle(first), "the alert's list face still its own");
    equal("Alert", GenericFormData.jniGetTitle(second), "the second alert's form face still its own");
    HostScreens.releaseAlerts(first);
    HostScreens.releaseAlerts(second);
    equal(null, UIGenericViewData.JNIGetTitle(first), "list natives after release");
    equal(null, GenericFormData.jniGetTitle(first), "form natives after release");
    equal(5, GenericFormData.jniGetItemAction(second, 0, 0, 0), "form natives after release");
    HostScreens.events();
    HostDialogs.events();
  }

  public static void main(String[] argv) throws Exception {
    String root = System.getProperty("wayline.root");
    out = System.getProperty("wayline.out");
    new File(out).mkdirs();
    System.load(System.getProperty("wayline.library"));
    System.loadLibrary("wayline_testhost");
    check(HostGL.create(320, 240), "an off-screen GL context");
    equal(-1L, HostDialogs.form(), "no form view before the engine starts");
    startEngine(root);
    test("a yes/no question is read, answered, closed and released",
        DialogFormTests::aYesNoQuestionIsReadAnsweredClosedAndReleased);
    test("the listener alone answers a question", DialogFormTests::theListenerAloneAnswersAQuestion);
    test("messages, busy dialogs and the location question",
        DialogFormTests::messagesBusyDialogsAndTheLocationQuestion);
    test("the resume and travel-mode questions show their texts and close",
        DialogFormTests::theResumeAndTravelModeQuestionsShowTheirTextsAndClose);
    test("the form is read, edited, submitted and released", DialogFormTests::theFormIsReadEditedSubmittedAndReleased);
    test("a view Java could not make is reported in a message",
        DialogFormTests::aViewJavaCouldNotMakeIsReportedInAMessage);
    test("settings and directions open as their kinds of list screen",
        DialogFormTests::settingsAndDirectionsOpenAsTheirKindsOfListScreen);
    test("the header screen answers only its own natives", DialogFormTests::theHeaderScreenAnswersOnlyItsOwnNatives);
    test("alert screens take ids from a hundred that no other screen takes",
        DialogFormTests::alertScreensTakeIdsFromAHundredThatNoOtherScreenTakes);
    Files.writeString(Path.of(out, "dialogs-and-forms.txt"), dumps.toString(), StandardCharsets.UTF_8);
    Native.JNIUninitializePlatform();
    finish();
  }
}
