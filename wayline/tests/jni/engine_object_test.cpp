// The library's entry against a scripted VM, and the engine object's screen
// state without one.
#include <android/log_capture.h>
#include <gtest/gtest.h>
#include <jni.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "JNIEngine.h"
#include "drained_log.h"
#include "JNIEngineWrapper.h"
#include "ScreenAdapter.h"
#include "support/timer_tick_counter.h"
#include "support/bridge_screen_doubles.h"

// Calls the library's load entry with a hand-built invocation table, then drives engine objects
// directly, with three null pointers in place of what a running application hands them. The load
// test steers its fake environment through one global script, which has to be reset before each
// case, and compares the captured log as well as the result. The other tests create an engine of
// their own and observe it through recording doubles for timer ticks, released GL contexts and
// screen changes.
extern "C" jint JNI_OnLoad(JavaVM* vm, void* reserved);

namespace {

// A VM whose environment answers what each case scripts.
struct Script {
  // All three start true, so a fresh Script describes a load that succeeds and each case switches
  // off the one step it wants to fail.
  bool env = true, findClass = true, registerOk = true;
  int pending = 0;  // exceptions raised and not yet cleared
  // Stays -1 until RegisterNatives is called, which tells "never called" from "called with 0
  // methods".
  int registered = -1;
  std::string className;
};
// Global because the JNI table holds plain function pointers: its lambdas can capture nothing and
// must find the script here.
Script g_script;

// Stands in for the VM's GetEnv. It leaves out untouched when it refuses, so the caller has to
// test the result before using the environment.
jint GetEnv(JavaVM*, void** out, jint version) {
  // Built on the first call and kept for the whole process. Entries not set below stay null, so a
  // JNI function newly used by the load path needs an entry here or the test crashes on the call.
  static JNINativeInterface_ functions = [] {
    JNINativeInterface_ f{};
    f.FindClass = [](JNIEnv*, const char* name) -> jclass {
      g_script.className = name;
      // The address only serves as a non-null handle; no entry of this table looks behind it.
      if (g_script.findClass) return reinterpret_cast<jclass>(&g_script);
      // Real JNI leaves an exception pending when a class is not found. Counting it here lets the
      // test see whether the load path clears it.
      ++g_script.pending;
      return nullptr;
    };
    f.RegisterNatives = [](JNIEnv*, jclass, const JNINativeMethod*, jint n) -> jint {
      // Recorded before the outcome is chosen, so the count can be checked for a refused
      // registration too.
      g_script.registered = n;
      if (g_script.registerOk) return 0;
      ++g_script.pending;
      return -1;
    };
    f.ExceptionClear = [](JNIEnv*) { g_script.pending = 0; };
    f.ExceptionCheck = [](JNIEnv*) -> jboolean { return g_script.pending ? JNI_TRUE : JNI_FALSE; };
    f.DeleteLocalRef = [](JNIEnv*, jobject) {};
    return f;
  }();
  static JNIEnv_ env{&functions};
  // Asking for another JNI version fails just like a missing environment, so the load entry must
  // request 1.4 to get through.
  if (!g_script.env || version != JNI_VERSION_1_4) return JNI_EDETACHED;
  *out = &env;
  return JNI_OK;
}

// A failed registration is logged but still answers 0x10004, which is JNI_VERSION_1_4; only the
// missing environment gives -1 (JNI_ERR), which makes a VM refuse the library.
TEST(JniEntry, AnswersJni14UnlessThereIsNoEnvironment) {
  JNIInvokeInterface_ invoke{};
  invoke.GetEnv = &GetEnv;
  JavaVM_ vm{&invoke};
  struct Case {
    bool env, findClass, registerOk;
    jint result;
    const char* lines;
  } cases[] = {
      {true, true, true, 0x10004,
       "I/TQ7[JNIEngineWrapper]: Native.JNI_OnLoad()\n"
       "I/TQ7[JNIEngineWrapper]: Native.registerNativeMethods(): using native class 'com/tarsel/terra5/engine/Native'\n"},
      {true, false, true, 0x10004,
       "I/TQ7[JNIEngineWrapper]: Native.JNI_OnLoad()\n"
       "I/TQ7[JNIEngineWrapper]: Native.registerNativeMethods(): using native class 'com/tarsel/terra5/engine/Native'\n"
       "E/TQ7[JNIEngineWrapper]: Native.registerNativeMethods(): native registration unable to find class "
       "'com/tarsel/terra5/engine/Native'\n"
       "E/TQ7[JNIEngineWrapper]: Native.JNI_OnLoad(): register natives failed\n"},
      {true, true, false, 0x10004,
       "I/TQ7[JNIEngineWrapper]: Native.JNI_OnLoad()\n"
       "I/TQ7[JNIEngineWrapper]: Native.registerNativeMethods(): using native class 'com/tarsel/terra5/engine/Native'\n"
       "E/TQ7[JNIEngineWrapper]: Native.registerNativeMethods(): register natives failed for "
       "'com/tarsel/terra5/engine/Native'\n"
       "E/TQ7[JNIEngineWrapper]: Native.JNI_OnLoad(): register natives failed\n"},
      {false, true, true, -1,
       "I/TQ7[JNIEngineWrapper]: Native.JNI_OnLoad()\n"
       "E/TQ7[JNIEngineWrapper]: Native.JNI_OnLoad(): GetEnv() failed\n"},
  };
  android_log_capture_start();
  for (const Case& c : cases) {
    // Puts registered back to -1 and pending to 0, so no case can pass on what an earlier one
    // left.
    g_script = Script{};
    g_script.env = c.env;
    g_script.findClass = c.findClass;
    g_script.registerOk = c.registerOk;
    EXPECT_EQ(c.result, JNI_OnLoad(&vm, nullptr));
    // Draining empties the capture, so each case is compared with its own lines only.
    EXPECT_EQ(c.lines, DrainedLog());
    EXPECT_EQ(0, g_script.pending) << "no exception is left for the loader to rethrow";
    // Without an environment or a class the load gives up before registering, and there is no
    // count to check.
    if (c.env && c.findClass) {
      EXPECT_EQ(108, g_script.registered);
    }
  }
  android_log_capture_stop();
  // The table's own count must agree with what was registered; adding a native method means
  // changing both numbers here.
  EXPECT_EQ(108, TQ7::NativeMethodCount());
}

using Listener = wayline_test::TimerTickCounter;

// No time passes in this test: each NotifyObservers call plays one tick, so the intervals 25 and
// 100 are never waited for.
TEST(EngineObject, ClockRunsItsOneListenerOnlyWhileStarted) {
  TQ7::JNIEngine engine(nullptr, nullptr, nullptr);
  tq7Api::ITimerService& clock = engine;
  Listener first, second;
  clock.RegisterListener(&first);
  engine.NotifyObservers();
  EXPECT_EQ(0, first.ticks) << "not started";
  EXPECT_EQ(0, clock.StartTimer(25));
  engine.NotifyObservers();
  EXPECT_EQ(1, first.ticks);
  clock.RegisterListener(&second);
  engine.NotifyObservers();
  EXPECT_EQ(1, first.ticks) << "the second registration replaces the first";
  EXPECT_EQ(1, second.ticks);
  clock.StopTimer();
  engine.NotifyObservers();
  EXPECT_EQ(1, second.ticks);
  // Started again first, so that the tick missing below can only be due to the unregistering and
  // not to a stopped clock.
  clock.StartTimer(100);
  clock.UnregisterListener(&second);
  engine.NotifyObservers();
  EXPECT_EQ(1, second.ticks);
  EXPECT_EQ(&engine, TQ7::JNIEngine::Instance());
}

TEST(EngineObject, SurfaceSizesOrientationAndRendering) {
  TQ7::JNIEngine engine(nullptr, nullptr, nullptr);
  engine.SetDeviceScreenProperties(854, 480, 0, 1);  // natural portrait 480 x 854, no status bar known
  engine.SetEglSurface(0, 800, 0, 0, true);
  EXPECT_EQ(0, engine.GetSurfaceWidth());
  EXPECT_FALSE(engine.IsRendererActive()) << "a zero dimension stores nothing";
  EXPECT_FALSE(engine.IsRenderingRequested());

  // The bar height is derived: the display's long side of 854 less the surface's 800 leaves 54.
  // The final false stores the size and the request without starting to render.
  engine.SetEglSurface(480, 800, 0, 1, false);
  EXPECT_EQ(480, engine.GetSurfaceWidth());
  EXPECT_EQ(800, engine.GetSurfaceHeight());
  EXPECT_EQ(54, engine.GetStatusBarHeight());
  EXPECT_EQ(1, engine.GetScreenOrientation());
  EXPECT_TRUE(engine.IsRenderingRequested());
  EXPECT_FALSE(engine.IsRendererActive());

  engine.SetEglSurface(800, 480, 0, 2, true);
  EXPECT_EQ(2, engine.GetScreenOrientation()) << "rendering was requested: the screen turns";
  EXPECT_TRUE(engine.IsRendererActive());
  engine.StopRendering();
  engine.SetEglSurface(800, 480, 0, 2, true);
  EXPECT_TRUE(engine.IsRendererActive()) << "the same size again only restarts rendering";

  engine.StopRendering();
  // Active and requested are separate states: StopRendering ends only the first, and
  // ResetRenderingArea further down withdraws the second.
  EXPECT_FALSE(engine.IsRendererActive());
  EXPECT_TRUE(engine.IsRenderingRequested()) << "stopping keeps the request";
  EXPECT_TRUE(engine.Screen()->IsRenderingRequested());
  EXPECT_FALSE(engine.Screen()->IsStarted());
  engine.ResetRenderingArea();
  EXPECT_FALSE(engine.IsRenderingRequested());
  EXPECT_FALSE(engine.Screen()->IsRenderingRequested());
  // Display values below 1 keep the stored ones; only the screen follows
  // (and without a rendering request the old orientation stays).
  engine.SetSurfaceOrientation(1, 0, 0, 0);
  EXPECT_EQ(2, engine.GetScreenOrientation());
  int w = 0, h = 0;
  engine.GetScreenSize(w, h);
  // The size follows the orientation just set, 1, although GetScreenOrientation still answers 2:
  // 480 wide and 854 - 54 = 800 high.
  EXPECT_EQ(480, w);
  EXPECT_EQ(854 - 54, h);
  EXPECT_EQ(54, engine.GetStatusBarHeight());
  engine.SetEglSurface(480, 800, 0, 1, false);
  EXPECT_EQ(1, engine.GetScreenOrientation()) << "a new size requests rendering: the screen turns";
  engine.SetSurfaceOrientation(2, 0, 0, 0);
  engine.GetScreenSize(w, h);
  // Orientation 2 swaps the sides, and the bar still comes off the height: 854 wide and 480 - 54 =
  // 426 high.
  EXPECT_EQ(854, w);
  EXPECT_EQ(480 - 54, h);
  EXPECT_EQ(0, engine.GetLeftSplitViewSize());
}

using CountingScreen = wayline_test::GLReleaseCountingScreen;

TEST(GLContexts, TargetParameterAndTheDecoratorsFrameEnd) {
  TQ7::JNIEngine engine(nullptr, nullptr, nullptr);  // no VM: Java answers nothing
  TQ7::AndroidOpenGlContext* context = engine.CreateGLContext(10, 20, 300, 400);
  EXPECT_EQ(-1, context->GetColorFormat()) << "start parameter 2 before any start";
  const int* target = context->GetDrawingArea();
  // The target is four ints in the order x, y, width, height.
  EXPECT_EQ((std::vector<int>{10, 20, 300, 400}), std::vector<int>(target, target + 4));
  EXPECT_EQ(400, context->GetRect().height);
  EXPECT_FALSE(context->MakeCurrent());
  EXPECT_EQ(0, context->GetReadBackState(1));

  CountingScreen creator(&engine);
  {
    // Lives in a block of its own so that its destructor has run before the count is checked. The
    // context pointer must not be used after the block.
    TQ7::OpenGLContextDecorator shared(&creator, context, true);
    EXPECT_TRUE(shared.DoneCurrent()) << "a shared context ends its frame without asking";
    EXPECT_TRUE(shared.IsSharing());
    EXPECT_EQ(300, shared.GetDrawingArea()[2]) << "its own copy of the target";
  }
  EXPECT_EQ(1, creator.deleted) << "the wrapped context goes back to its creator";
  // Declared after creator and therefore destroyed before it, which matters because the destructor
  // hands the wrapped context back to creator.
  TQ7::OpenGLContextDecorator own(&creator, engine.CreateGLContext(0, 0, 8, 8), false);
  EXPECT_FALSE(own.DoneCurrent()) << "asks the wrapped context (no VM: false)";
  // Called on the class, not on one decorator; the next DoneCurrent uses the request up.
  TQ7::OpenGLContextDecorator::RequestRedraw();
  EXPECT_TRUE(own.DoneCurrent()) << "a pending redraw of the AR scene ends the frame";
  EXPECT_FALSE(own.DoneCurrent()) << "once";
  own.SetContext(&creator, engine.CreateGLContext(1, 2, 30, 40));
  EXPECT_EQ(2, creator.deleted) << "a replaced context goes back to its creator";
  EXPECT_EQ(30, own.GetRect().width) << "the new target is copied";
  // With no context to ask, the decorator answers 0 and false itself.
  TQ7::OpenGLContextDecorator empty(&creator, nullptr, false);
  EXPECT_EQ(0, empty.GetColorFormat());
  EXPECT_FALSE(empty.MakeCurrent());
}

using PropertiesRecorder = wayline_test::ScreenPropertiesRecorder;

TEST(EngineObject, TheScreensListenerHearsOfChanges) {
  TQ7::JNIEngine engine(nullptr, nullptr, nullptr);
  PropertiesRecorder listener;
  engine.Screen()->SetPropertiesListener(&listener);
  engine.SetEglSurface(480, 800, 0, 1, true);  // first surface: no notice of size or orientation
  engine.SetEglSurface(480, 700, 0, 1, true);  // same orientation, new size
  // This call and the StopRendering after it together add just "orientation" and one "rendering".
  engine.SetEglSurface(800, 480, 0, 2, false);  // turned
  engine.StopRendering();
  engine.SetBackgroundViewVisible(true);
  // Repeating the same value is silent: "background" appears once in the expected list.
  engine.SetBackgroundViewVisible(true);
  engine.SetPopoverGridViewVisible(true);
  EXPECT_EQ((std::vector<std::string>{"rendering", "size", "rendering", "orientation", "rendering", "background",
                                      "popover"}),
            listener.events);
  int32 w = 0, h = 0;
  engine.Screen()->GetSize(&w, &h);
  EXPECT_EQ(800, w);
  EXPECT_EQ(480, h);
  EXPECT_TRUE(engine.Screen()->IsBackgroundViewVisible());
  // The listener is declared after the engine and dies first, so it must be taken off before the
  // screen is left with a dangling pointer.
  engine.Screen()->RemovePropertiesListener(&listener);
  engine.StartRendering();
  EXPECT_EQ(7u, listener.events.size());
}

}  // namespace
