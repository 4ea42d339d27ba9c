// The shared data folder beside the tree (OpenStreetMap extracts, receiver
// logs) is not part of it: a test that reads one of its files is skipped,
// naming the file, when the folder is not there.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#define SKIP_WITHOUT_SHARED_DATA(path)                                                                    \
  do {                                                                                                    \
    const std::string shared_data_path_ = (path);                                                         \
    if (!std::filesystem::exists(shared_data_path_))                                                      \
      GTEST_SKIP() << "needs " << shared_data_path_ << " of the shared data folder, which is missing"; \
  } while (0)
