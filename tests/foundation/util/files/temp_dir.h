// The scratch directory of these tests.
#pragma once

#include "tests/support/temp_dir.h"

using ktr_test::TempDir;
