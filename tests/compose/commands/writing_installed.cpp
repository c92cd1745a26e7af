// The reader's commands reach posting through the entries start-up
// installs; these tests run them installed, as the program does.
#include <gtest/gtest.h>

#include "compose/post_commands.h"

namespace {

class WritingInstalled : public ::testing::Environment {
 public:
  void SetUp() override { InstallWritingEntries(); }
};

[[maybe_unused]] ::testing::Environment* const kWritingInstalled =
    ::testing::AddGlobalTestEnvironment(new WritingInstalled);

}  // namespace
