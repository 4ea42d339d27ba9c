// A short run of the gesture client over the fake gesture module: a producer
// feeds preview frames with a moving bright box, the client reports the
// detections, and the run ends with the measured frame rate.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/client_support.h"

using namespace handsight_test;

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::atoi(argv[1]) : 300;
  const int intervalUs = argc > 2 ? std::atoi(argv[2]) : 8000;
  if (!std::getenv(HW_MODULE_DIR_ENV)) useModuleDir(fakeDir("good"));
  std::printf("gesture module folder: %s\n", std::getenv(HW_MODULE_DIR_ENV));

  sp<IGestureClient> client = IGestureClient::createInstance();
  GestureClient* gc = asClient(client);
  sp<TestProvider> provider = new TestProvider();
  CallbackRecorder rec;
  if (!client->init(sp<android::IParamsManager>(new TestParams(1280, 720))) ||
      !client->setImgBufProviderClient(provider)) {
    std::printf("client set-up failed\n");
    return 1;
  }
  client->setCallbacks(sp<android::CamMsgCbInfo>(new android::CamMsgCbInfo(0x10)));
  client->setCallbacks(&CallbackRecorder::callback, &rec);
  client->startPreview();
  if (!client->start()) {
    std::printf("start failed\n");
    return 1;
  }
  std::printf("preview 1280x720, pool buffers %dx%d, device capacity %d\n", gc->getBufferWidth(),
              gc->getBufferHeight(), gc->getMaxResults());

  const auto t0 = std::chrono::steady_clock::now();
  provider->startProducing(frames, intervalUs);
  waitFor([&] { return provider->produced() >= frames; }, 60000);
  provider->stopProducing();
  waitFor([&] { return !gc->isLoopBusy() || rec.count() > 0; }, 100);
  usleep(20000);  // the last batch
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();

  std::printf("-- client diagnostics (dump show) --\n");
  fflush(stdout);
  android::Vector<android::String8> args;
  args.push_back(android::String8("show"));
  client->dump(1, args);

  client->stop();
  client->uninit();

  std::vector<hand_detection_result> got = rec.snapshot();
  size_t detections = 0;
  for (size_t i = 0; i < got.size(); ++i) {
    const auto& r = got[i];
    if (r.gesture >= 0) ++detections;
    if (i < 8 || i + 3 >= got.size())
      std::printf("report %4zu: box (%3d,%3d) %2dx%2d confidence %2d gesture %2d state %d\n", i,
                  r.left, r.top, r.width, r.height, r.confidence, r.gesture, r.state);
    else if (i == 8)
      std::printf("...\n");
  }
  std::printf("frames produced: %d, reports: %zu (with a hand: %zu, without: %zu)\n",
              provider->produced(), got.size(), detections, got.size() - detections);
  std::printf("measured frame rate: %.1f reports/s over %.2f s\n",
              seconds > 0 ? got.size() / seconds : 0.0, seconds);
  return got.empty() ? 1 : 0;
}
