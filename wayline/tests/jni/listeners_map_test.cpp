// The questions put to the user through Java: their ids, the storage that
// holds their listeners, and answers in any order, once each.
#include <android/log_capture.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "JNIEngine.h"
#include "drained_log.h"
#include "support/refused_growth.h"
#include "support/confirmation_answers.h"

namespace {

using Answers = wayline_test::ConfirmationAnswers;

class ListenersMap : public ::testing::Test {
 protected:
  void SetUp() override {
    android_log_capture_start();
    DrainedLog();
  }
  void TearDown() override {
    wayline_test::RefuseHeapGrowth(false);
    android_log_capture_stop();
  }
};

TEST_F(ListenersMap, IdsGrowTheStorageInStepsAndAnswersComeInAnyOrder) {
  TQ7::CommonUIListenersMap map;
  EXPECT_EQ(5, map.Capacity());
  Answers a[7];
  for (int i = 0; i < 5; ++i) EXPECT_EQ(i, map.addListener(&a[i]));
  EXPECT_EQ(5, map.Capacity());
  EXPECT_EQ(5, map.addListener(&a[5]));  // the sixth open question
  EXPECT_EQ(10, map.Capacity());
  // Out of order: the others keep theirs.
  map.onConfirmation(3, 7);
  map.onConfirmation(0, 1);
  EXPECT_EQ((std::vector<int>{1, 2, 4, 5}), (std::vector<int>{map.IdAt(0), map.IdAt(1), map.IdAt(2), map.IdAt(3)}));
  map.onConfirmation(5, 2);
  map.onConfirmation(1, 0);
  map.onConfirmation(4, 4);
  EXPECT_EQ(1, map.Count());
  EXPECT_EQ(10, map.Capacity());
  map.onConfirmation(2, 9);
  EXPECT_EQ(0, map.Count());
  EXPECT_EQ(5, map.Capacity());
  for (int i = 0; i < 6; ++i) EXPECT_EQ(1u, a[i].answers.size()) << i;
  EXPECT_EQ(7, a[3].answers[0]);
  EXPECT_EQ(9, a[2].answers[0]);
  // Ids are not reused.
  EXPECT_EQ(6, map.addListener(&a[6]));
  const std::string log = DrainedLog();
  EXPECT_NE(std::string::npos, log.find("CommonUIListenersMap::addListener(5)")) << log;
  EXPECT_NE(std::string::npos, log.find("CommonUIListenersMap::onConfirmation(2, 9) - Sent ui confirmation response."))
      << log;
}

TEST_F(ListenersMap, ASecondAnswerReachesNoOne) {
  TQ7::CommonUIListenersMap map;
  Answers a;
  const int id = map.addListener(&a);
  map.onConfirmation(id, 1);
  DrainedLog();
  map.onConfirmation(id, 0);
  map.onConfirmation(42, 0);
  EXPECT_EQ(std::vector<int>{1}, a.answers);
  const std::string log = DrainedLog();
  EXPECT_NE(std::string::npos, log.find("CommonUIListenersMap::onConfirmation(0, 0) - ERROR! CUI listener not found! "))
      << log;
  EXPECT_NE(std::string::npos, log.find("CommonUIListenersMap::onConfirmation(42, 0) - ERROR! CUI listener not found! "))
      << log;
  // A question without a listener is answered to no one, without harm.
  const int bare = map.addListener(nullptr);
  map.onConfirmation(bare, 1);
  EXPECT_EQ(0, map.Count());
}

TEST_F(ListenersMap, AListenerThatCannotBeStoredHearsNoAtOnce) {
  TQ7::CommonUIListenersMap map;
  Answers a[6];
  for (int i = 0; i < 5; ++i) map.addListener(&a[i]);
  wayline_test::RefuseHeapGrowth(true);
  const int id = map.addListener(&a[5]);
  EXPECT_EQ(5, id);
  EXPECT_EQ(std::vector<int>{0}, a[5].answers);
  EXPECT_EQ(5, map.Count());
  map.onConfirmation(id, 1);  // never stored: nothing more
  EXPECT_EQ(std::vector<int>{0}, a[5].answers);
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(a[i].answers.empty());
}

}  // namespace
