/*
 * Checks the tracking allocator by damaging, leaking and wrongly releasing blocks, then reading
 * its reports from a real log file. Blocks have check words in front and behind, and a table of
 * live blocks tells known pointers from others. Trouble found while freeing is logged and the
 * program goes on, so those tests run in place and restore the words they changed. Failed checks
 * and failed allocations end the process, so they run in a child that writes to the same log file.
 * The live count taken in SetUp must be reached again in TearDown.
 */
#include "foundation/util/mem_alloc.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/util/app_hooks.h"
#include "foundation/util/dates.h"
#include "foundation/util/klog.h"
#include "tests/support/temp_dir.h"

namespace {

date_time_rec fixed_clock() { return date_time_rec{2026, 12, 26, 4, 5, 6, 0}; }

// The allocator's reports go to a real log file that is read back; each
// entry is "mark + blank + text" without the time.
class MemAllocTest : public ::testing::Test {
 protected:
  void SetUp() override {
    set_date_time_source(fixed_clock);
    ASSERT_FALSE(dir_.path().empty());
    path_ = dir_.file("mem.log");
    ASSERT_EQ(log_.open(path_.c_str(), "KTR2", nullptr, LOG_STYLE_FD, 0, 0), 0);
    mem_init();
    mem_set_log(&log_);
    // Taken last and used as a baseline, since blocks from elsewhere in the process may already be
    // live.
    live_before_ = mem_live_count();
  }
  void TearDown() override {
    EXPECT_EQ(mem_live_count(), live_before_) << "a test left tracked blocks behind";
    // The allocator holds a pointer to log_, a member that goes away with the fixture, so it is
    // detached before the log is closed.
    mem_set_log(nullptr);
    log_.close();
    set_date_time_source(nullptr);
  }

  std::vector<std::string> messages() const {
    std::ifstream in(path_);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) {
      // An FD line has mark, blank, eight characters of time and two blanks, so the text starts at
      // column 12: "! 04:05:06  More" becomes "! More". The header and the empty line before it
      // are skipped.
      if (line.size() < 12 || line.rfind("----------", 0) == 0) continue;
      out.push_back(line.substr(0, 2) + line.substr(12));
    }
    return out;
  }
  // Forget what was logged so far.
  void clear_log() {
    // The log has to be closed before its file is removed, so that the open below starts a new
    // one. The allocator keeps its pointer, as the KLog object stays the same.
    log_.close();
    std::remove(path_.c_str());
    ASSERT_EQ(log_.open(path_.c_str(), "KTR2", nullptr, LOG_STYLE_FD, 0, 0), 0);
  }
  // Reads the file again on every call, so it sees lines written since the last one. The whole
  // message has to match.
  bool logged(const std::string& text) const {
    for (const auto& m : messages())
      if (m == text) return true;
    return false;
  }
  bool logged_prefix(const std::string& prefix) const {
    for (const auto& m : messages())
      if (m.rfind(prefix, 0) == 0) return true;
    return false;
  }
  // Runs `body` in a child that must end with `code`; returns the log lines.
  template <typename F>
  std::vector<std::string> in_child(F body, int code) {
    // The child works on its own copy of the process: blocks it allocates or damages do not change
    // the live count here. A wrong exit code is recorded as a failure, but the lines are still
    // returned.
    EXPECT_EXIT(body(), ::testing::ExitedWithCode(code), "");
    return messages();
  }

  KLog log_;
  ktr_test::TempDir dir_;
  std::string path_;
  int32_t live_before_ = 0;
};

// The words around a block, as any code writing past its ends would hit them.
uint32_t* trailer_word(void* p, size_t size) {
  // The trailer follows the last requested byte directly, without padding: for a block of 10 it
  // starts at offset 10.
  return reinterpret_cast<uint32_t*>(static_cast<char*>(p) + size);
}
uint32_t* guard_word(void* p) { return reinterpret_cast<uint32_t*>(static_cast<char*>(p) - 4); }
// The header fields sit at fixed distances in front of the block, the size 16 bytes before it and
// the guard 4 bytes before it.
uint32_t* size_word(void* p) { return reinterpret_cast<uint32_t*>(static_cast<char*>(p) - 16); }

// Copying bytes works at any address, while a direct 32-bit access would need an aligned one,
// which a trailer does not always have.
void poke32(uint32_t* where, uint32_t value) { std::memcpy(where, &value, sizeof value); }
uint32_t peek32(const uint32_t* where) {
  uint32_t v;
  std::memcpy(&v, where, sizeof v);
  return v;
}

TEST_F(MemAllocTest, BlocksAreAlignedFilledAndCounted) {
  const int32_t live = mem_live_count();
  std::vector<void*> blocks;
  // The sizes lie on both sides of the 16-byte alignment, so padding mistakes would show at 16 and
  // 17.
  for (size_t size : {1, 3, 16, 17, 1000}) {
    auto* z = static_cast<unsigned char*>(mem_calloc(size, 1, __FILE__, __LINE__));
    auto* e = static_cast<unsigned char*>(mem_malloc(size, __FILE__, __LINE__));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(z) % 16, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(e) % 16, 0u);
    for (size_t i = 0; i < size; ++i) {
      EXPECT_EQ(z[i], 0);
      // Memory from mem_malloc is filled with 0xEE, so code that reads it before writing does not
      // find zeros by chance.
      EXPECT_EQ(e[i], 0xEE);
    }
    blocks.push_back(z);
    blocks.push_back(e);
  }
  // Five sizes with two blocks each.
  EXPECT_EQ(mem_live_count(), live + 10);
  // Damage found here would end the process, so getting past this line is part of the test.
  mem_check_all(__FILE__, __LINE__);
  for (void* b : blocks) mem_free(b, __FILE__, __LINE__);
  EXPECT_EQ(mem_live_count(), live);
  EXPECT_TRUE(messages().empty());
}

TEST_F(MemAllocTest, StrdupReallocAndMemdup) {
  const int32_t live = mem_live_count();
  // A null string gives a null result and allocates nothing, unlike the failed allocations further
  // down, which do not return.
  EXPECT_EQ(mem_strdup(nullptr, __FILE__, __LINE__), nullptr);
  EXPECT_EQ(mem_live_count(), live);

  char* s = mem_strdup("AREA.JHR", __FILE__, __LINE__);
  EXPECT_STREQ(s, "AREA.JHR");

  // Growing keeps the old bytes and leaves 0xEE behind them.
  auto* g = static_cast<unsigned char*>(mem_realloc(s, 20, __FILE__, __LINE__));
  // Nine bytes are the eight characters and the terminator; the fill is expected from index 9 on.
  EXPECT_EQ(std::memcmp(g, "AREA.JHR", 9), 0);
  for (int i = 9; i < 20; ++i) EXPECT_EQ(g[i], 0xEE) << i;
  // Shrinking keeps the front.
  auto* k = static_cast<char*>(mem_realloc(g, 4, __FILE__, __LINE__));
  EXPECT_EQ(std::memcmp(k, "AREA", 4), 0);
  // Growing and shrinking each replaced the block, so of s, g and k only k may still be used, and
  // one block is live.
  EXPECT_EQ(mem_live_count(), live + 1);
  // Size 0 releases; a null block is a fresh one.
  EXPECT_EQ(mem_realloc(k, 0, __FILE__, __LINE__), nullptr);
  EXPECT_EQ(mem_live_count(), live);
  void* fresh = mem_realloc(nullptr, 8, __FILE__, __LINE__);
  EXPECT_EQ(static_cast<unsigned char*>(fresh)[7], 0xEE);
  // The length 4 includes the terminator, which the string comparison below needs.
  void* copy = memdup("abc", 4);
  EXPECT_STREQ(static_cast<char*>(copy), "abc");
  mem_free(fresh, __FILE__, __LINE__);
  mem_free(copy, __FILE__, __LINE__);
  // Releasing null is allowed: the count stays the same and nothing is logged.
  mem_free(nullptr, __FILE__, __LINE__);
  EXPECT_EQ(mem_live_count(), live);
  EXPECT_TRUE(messages().empty());
}

// The second release is found in the allocator's own table: nothing is read
// from the released memory (the sanitizer would object) and nothing breaks.
TEST_F(MemAllocTest, DoubleFreeAndForeignPointersAreReportedNotTouched) {
  // Keeps the live count above zero. With nothing live, the second release would be reported as
  // more frees than allocations, before the pointer was looked up.
  void* keep = mem_malloc(8, "keep.cpp", 1);
  void* p = mem_malloc(32, "areas.cpp", 10);
  mem_free(p, "areas.cpp", 11);
  const int32_t live = mem_live_count();
  mem_free(p, "areas.cpp", 12);
  // Comes from the plain family, which the table does not track, so mem_free must refuse it and
  // leave it for plain_free.
  void* foreign = plain_malloc(32, __FILE__, __LINE__);
  mem_free(foreign, "areas.cpp", 13);
  plain_free(foreign);
  EXPECT_EQ(mem_live_count(), live);
  auto msgs = messages();
  // Two reports of six lines each, so the second one starts at index 6.
  ASSERT_EQ(msgs.size(), 12u);
  EXPECT_EQ(msgs[0], "! Pointer error exit at [areas.cpp,12].");
  EXPECT_EQ(msgs[1], "! A memory allocation was already free'd.");
  EXPECT_EQ(msgs[2].rfind(": Ptr (", 0), 0u);
  // Size and source are not read from memory that is no longer the allocator's; 4294967295, all 32
  // bits set, and "<invalid>" take their place.
  EXPECT_NE(msgs[2].find(",4294967295) at [<invalid>,4294967295]."), std::string::npos);
  EXPECT_EQ(msgs[3], ": Detected while freeing the allocation.");
  EXPECT_EQ(msgs[4], "+ Info: This indicates a serious bug.");
  EXPECT_EQ(msgs[5], "+ Advice: Report to the Author immediately.");
  EXPECT_EQ(msgs[6], "! Pointer error exit at [areas.cpp,13].");
  mem_free(keep, __FILE__, __LINE__);
}

TEST_F(MemAllocTest, ABlockWhoseSizeWordSaysReleasedIsLeftAlone) {
  void* p = mem_malloc(8, "x.cpp", 5);
  const uint32_t size = peek32(size_word(p));
  ASSERT_EQ(size, 8u);
  // All bits set in the size word marks a block as released. The table still lists this one as
  // live, yet the mark is enough for mem_free to refuse it.
  poke32(size_word(p), 0xFFFFFFFF);
  const int32_t live = mem_live_count();
  mem_free(p, "x.cpp", 6);
  EXPECT_EQ(mem_live_count(), live);
  EXPECT_TRUE(logged("! A memory allocation was already free'd."));
  // With the real size back in place the block can be released, which TearDown's count requires.
  poke32(size_word(p), size);
  mem_free(p, "x.cpp", 7);
}

TEST_F(MemAllocTest, MoreFreesThanAllocsIsLoggedOnly) {
  auto msgs = in_child(
      [] {
        // The report under test appears only when nothing is live. Exit code 1 makes the test fail
        // clearly if that does not hold.
        if (mem_live_count() != 0) std::exit(1);
        // With nothing live the pointer is not even looked at.
        static char not_a_block[64];
        mem_free(not_a_block + 48, "lists.cpp", 77);
        std::exit(0);
      },
      0);
  ASSERT_EQ(msgs.size(), 4u);
  EXPECT_EQ(msgs[0], "! Memory error exit at [lists.cpp,77].");
  EXPECT_EQ(msgs[1], "! More free's than allocs.");
  EXPECT_EQ(msgs[2], "+ Info: This indicates a potentially serious bug.");
  EXPECT_EQ(msgs[3], "+ Advice: Report to the Author immediately.");
}

// Two neighbouring blocks, ordered by address, so that damage to one makes
// the other the suspect.
struct Pair {
  char* low;
  char* high;
};
// The allocator does not promise rising addresses, so the pair is sorted. The block called low may
// therefore be the one allocated as "high.cpp", and the tests do not rely on those names.
Pair neighbours(size_t size) {
  char* a = static_cast<char*>(mem_malloc(size, "low.cpp", 1));
  char* b = static_cast<char*>(mem_malloc(size, "high.cpp", 2));
  return a < b ? Pair{a, b} : Pair{b, a};
}

TEST_F(MemAllocTest, OverrunIsReportedOnFreeAndTheBlockKept) {
  char* p = static_cast<char*>(mem_malloc(10, "msgs.cpp", 30));
  p[10] = 'X';  // one byte past the end, onto the trailer word
  const int32_t live = mem_live_count();
  mem_free(p, "msgs.cpp", 31);
  // A damaged block is not given back, so it still counts as live and can be released later.
  EXPECT_EQ(mem_live_count(), live);
  auto msgs = messages();
  ASSERT_GE(msgs.size(), 6u);
  EXPECT_EQ(msgs[0], "! Pointer error exit at [msgs.cpp,31].");
  EXPECT_EQ(msgs[1], "! An allocated memory region was overrun.");
  EXPECT_EQ(msgs[2].rfind(": Ptr (", 0), 0u);
  // The dump has sixteen places, but only the block's ten bytes are shown; the rest are printed as
  // 00, so the 'X' at offset 10 does not appear.
  EXPECT_NE(msgs[2].find(",10) at [msgs.cpp,30]. Hexdump: "
                         "EE EE EE EE  EE EE EE EE  EE EE 00 00  00 00 00 00   "),
            std::string::npos)
      << msgs[2];
  EXPECT_EQ(msgs.back(), "+ Advice: Report to the Author immediately.");
  EXPECT_TRUE(logged(": Detected while freeing the allocation."));
  // Repaired, it is released normally.
  p[10] = 0x21;
  mem_free(p, "msgs.cpp", 32);
  EXPECT_EQ(mem_live_count(), live - 1);
}

TEST_F(MemAllocTest, UnderrunNamesTheBlockBelowAndConfirmsOnlyARealOverrun) {
  // The block below is named as a suspect in both rounds. The report calls its overrun confirmed
  // only in the second, where its trailer is really damaged.
  for (bool below_overran : {false, true}) {
    SCOPED_TRACE(below_overran);
    clear_log();
    Pair n = neighbours(24);
    poke32(guard_word(n.high), 0x41414141);
    // Index 24 is the first byte after the 24 requested, which is the first byte of the trailer.
    if (below_overran) n.low[24] = 'Y';
    mem_free(n.high, "free.cpp", 9);
    EXPECT_TRUE(logged("! An allocated memory region was underrun."));
    EXPECT_TRUE(logged("! Possibly caused by overrun in this allocation:"));
    EXPECT_EQ(logged("! Overrun of previous allocation confirmed."), below_overran);
    // The cleared header words show as an invalid source name.
    EXPECT_TRUE(logged_prefix(": Ptr (")) << "dump missing";
    bool invalid_name = false;
    for (const auto& m : messages())
      if (m.find("at [<invalid>,") != std::string::npos) invalid_name = true;
    EXPECT_TRUE(invalid_name);
    // Both repaired, both go.
    poke32(guard_word(n.high), 0x12345678);
    // Written in both rounds; where the trailer was not damaged, this stores the value it already
    // has.
    poke32(trailer_word(n.low, 24), 0x87654321);
    mem_free(n.high, __FILE__, __LINE__);
    mem_free(n.low, __FILE__, __LINE__);
  }
}

TEST_F(MemAllocTest, OverrunNamesTheBlockAboveAndConfirmsOnlyARealUnderrun) {
  for (bool above_underran : {false, true}) {
    SCOPED_TRACE(above_underran);
    clear_log();
    Pair n = neighbours(24);
    // Index 25 is the second trailer byte. The first one stays intact, so the overrun is found
    // only if the whole word is compared.
    n.low[25] = 'Z';
    // Damages the front of the upper block as well, which turns the suspicion into a confirmed
    // underrun.
    if (above_underran) poke32(guard_word(n.high), 0);
    mem_free(n.low, "free.cpp", 9);
    EXPECT_TRUE(logged("! An allocated memory region was overrun."));
    EXPECT_TRUE(logged("! Possibly cause - Underrun in this allocation:"));
    EXPECT_EQ(logged("! Underrun of previous allocation confirmed."), above_underran);
    poke32(guard_word(n.high), 0x12345678);
    // Both check words have to be right before the frees below, or the blocks would be kept and
    // TearDown would find them.
    poke32(trailer_word(n.low, 24), 0x87654321);
    mem_free(n.low, __FILE__, __LINE__);
    mem_free(n.high, __FILE__, __LINE__);
  }
}

TEST_F(MemAllocTest, ManyBlocksGrowTheTableAndReuseSlots) {
  const int32_t live = mem_live_count();
  std::vector<void*> blocks;
  for (int i = 0; i < 2500; ++i) blocks.push_back(mem_malloc(1 + i % 40, __FILE__, __LINE__));
  // Frees 1250 blocks spread over the table, so the allocations that follow can use the gaps
  // between live entries.
  for (size_t i = 0; i < blocks.size(); i += 2) mem_free(blocks[i], __FILE__, __LINE__);
  for (size_t i = 0; i < blocks.size(); i += 2) blocks[i] = mem_calloc(3, 5, __FILE__, __LINE__);
  mem_check_all(__FILE__, __LINE__);
  for (void* b : blocks) mem_free(b, __FILE__, __LINE__);
  EXPECT_EQ(mem_live_count(), live);
  EXPECT_TRUE(messages().empty());
}

// Enough blocks to grow the live index several times, released in an order
// that leaves many removed places behind: every block stays known, and a
// second release of one is still told from a first.
TEST_F(MemAllocTest, TheLiveIndexKeepsEveryBlockThroughGrowthAndRemovals) {
  const int32_t live = mem_live_count();
  std::vector<void*> blocks;
  for (int i = 0; i < 70000; ++i) blocks.push_back(mem_malloc(1 + i % 100, __FILE__, __LINE__));
  for (size_t i = 0; i < blocks.size(); i += 3) mem_free(blocks[i], __FILE__, __LINE__);
  // Indexes 0, 3, 6 up to 69999 are released, which is 69999 / 3 + 1 = 23334 blocks, leaving
  // 46666.
  EXPECT_EQ(mem_live_count(), live + 70000 - 23334);
  for (size_t i = 0; i < blocks.size(); i += 3) blocks[i] = mem_calloc(2, 8, __FILE__, __LINE__);
  mem_check_all(__FILE__, __LINE__);
  // Index 1 is not a multiple of 3, so this block dates from the first loop and has lived through
  // all the growth and removals.
  void* first = blocks[1];
  mem_free(first, __FILE__, __LINE__);
  EXPECT_TRUE(messages().empty());
  // Nothing was allocated since the first release, so the address cannot belong to a new block and
  // must be reported.
  mem_free(first, __FILE__, __LINE__);
  EXPECT_TRUE(logged("! A memory allocation was already free'd."));
  // The test and decrement in one step lets an unsigned index run from 69999 down to 0 without
  // wrapping. Index 1 is left out because it is already released.
  for (size_t i = blocks.size(); i-- > 0;)
    if (i != 1) mem_free(blocks[i], __FILE__, __LINE__);
  EXPECT_EQ(mem_live_count(), live);
}

// ---- fatal paths: each ends the program with kind Memory or Pointer ----

TEST_F(MemAllocTest, CheckOfADamagedBlockEndsWithKindPointer) {
  auto msgs = in_child(
      [] {
        char* p = static_cast<char*>(mem_malloc(12, "hdr.cpp", 3));
        p[12] = 0;
        // The same damage that mem_free only logs ends the process when mem_check finds it.
        mem_check(p, "hdr.cpp", 4);
      },
      34);
  ASSERT_GE(msgs.size(), 7u);
  EXPECT_EQ(msgs[0], "! Pointer error exit at [hdr.cpp,4].");
  EXPECT_EQ(msgs[1], "! An allocated memory region was overrun.");
  EXPECT_TRUE(logged(": Detected while checking the allocation."));
  // The error exit skips the walk over live blocks: only their count.
  EXPECT_TRUE(logged_prefix("! Detected "));
  EXPECT_FALSE(logged("+ Info: The memory should have been free'd before exit."));
}

TEST_F(MemAllocTest, FatalReportsAndTheirLines) {
  // The body is a plain function pointer, so the lambdas cannot capture anything. The lines are
  // only the start of the expected report, as the exit may add more after them.
  struct Case {
    const char* name;
    void (*body)();
    std::vector<std::string> lines;
  };
  // The numbers assume a 64-bit size_t. SIZE_MAX - 8 is 18446744073709551607, which wraps once the
  // header is added. A product that does not fit is reported as SIZE_MAX itself,
  // 18446744073709551615.
  const Case cases[] = {
      {"zero size", [] { mem_calloc(0, 8, "a.cpp", 1); },
       {"! Memory error exit at [a.cpp,1].", "! Attempted to allocate zero bytes of memory.",
        "+ Advice: This is a bug. Please report to the Author."}},
      {"size from released data", [] { mem_malloc(0xFFFFFFFFu, "b.cpp", 2); },
       {"! Memory error exit at [b.cpp,2].", "! A memory allocation failed (out of memory).",
        ": Needed 4294967295 (FFFFFFFFh) bytes.", "+ Info: Value could be from free'd data.",
        "+ Info: This indicates a serious bug.", "+ Advice: Report to the Author immediately."}},
      {"size from uninitialised data", [] { mem_calloc(1, 0xEEEEEEEEu, "c.cpp", 3); },
       {"! Memory error exit at [c.cpp,3].", "! A memory allocation failed (out of memory).",
        ": Needed 4008636142 (EEEEEEEEh) bytes.", "+ Info: Value could be from uninitialized data",
        "+ Info: This indicates a serious bug.", "+ Advice: Report to the Author immediately."}},
      {"size plus header overflows", [] { mem_malloc(SIZE_MAX - 8, "d.cpp", 4); },
       {"! Memory error exit at [d.cpp,4].", "! A memory allocation failed (out of memory).",
        ": Needed 18446744073709551607 (FFFFFFFFFFFFFFF7h) bytes.", "+ Advice: Restart."}},
      {"count times size overflows", [] { mem_calloc(SIZE_MAX / 2, 3, "e.cpp", 5); },
       {"! Memory error exit at [e.cpp,5].", "! A memory allocation failed (out of memory).",
        ": Needed 18446744073709551615 (FFFFFFFFFFFFFFFFh) bytes.", "+ Advice: Restart."}},
      {"null where a block was expected", [] { mem_check(nullptr, "f.cpp", 6); },
       {"! Pointer error exit at [f.cpp,6].", "! Found NULL pointer instead of allocated memory.",
        ": Detected while checking the allocation.", "+ Info: This indicates a serious bug.",
        "+ Advice: Report to the Author immediately."}},
      {"exhaustion seen by the caller", [] { mem_check_ptr(nullptr, "g.cpp", 7); },
       {"! Memory error exit at [g.cpp,7].", "! A memory allocation failed (out of memory).",
        "+ Advice: Restart."}},
      {"exhaustion in the plain family", [] { plain_check_ptr(nullptr, "h.cpp", 8); },
       {"! Memory error exit at [h.cpp,8].", "! A memory allocation failed (out of memory).",
        "+ Advice: Restart."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All the children write to one file, so the lines of the previous case must go first.
    clear_log();
    auto msgs = in_child([&] { c.body(); }, 34);
    // Has to stop the test here if lines are missing, because the range built below would
    // otherwise run past the end of msgs.
    ASSERT_GE(msgs.size(), c.lines.size());
    EXPECT_EQ(std::vector<std::string>(msgs.begin(), msgs.begin() + c.lines.size()), c.lines);
  }
}

TEST_F(MemAllocTest, WithoutALogTheExitsStillHappen) {
  EXPECT_EXIT(
      {
        mem_set_log(nullptr);
        mem_check(nullptr, "a.cpp", 1);
      },
      ::testing::ExitedWithCode(34), "");
  EXPECT_TRUE(messages().empty());
}

// No caller ever sees a null block: when the error exit returns (a hook
// that only records the kind, or a fatal exit already running), a failed
// allocation still ends the process, with the exit code of kind Memory and
// the terminal given back.
void note_exit_hook() { std::fputs("exit hooks ran\n", stderr); }

TEST_F(MemAllocTest, AFailedAllocationEndsTheProcessEvenWhenTheErrorExitReturns) {
  const struct {
    const char* name;
    void (*body)();
  } cases[] = {
      {"zero size", [] { mem_malloc(0, "a.cpp", 1); }},
      {"exhaustion", [] { mem_calloc(1, 0xFFFFFFFFu, "b.cpp", 2); }},
      {"a copy too large", [] { mem_realloc(mem_malloc(8, "c.cpp", 3), 0xEEEEEEEEu, "c.cpp", 4); }},
      {"exhaustion seen by the caller", [] { mem_check_ptr(nullptr, "d.cpp", 5); }},
      // (A refusal of the C library itself cannot be had under the address
      // sanitizer, which ends the process on such a request first.)
      {"the plain family", [] { plain_check_ptr(nullptr, "e.cpp", 6); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The pattern covers the end of the child's error output: the hook is told the kind, then the
    // exit hooks run. The closing $ rules out "went on", which would be printed if the failed call
    // returned to its caller.
    EXPECT_EXIT(
        {
          app_hooks().error_exit = [](int kind) { std::fprintf(stderr, "kind %d\n", kind); };
          AddExitHook(note_exit_hook);
          c.body();
          std::fputs("went on\n", stderr);
          std::exit(0);
        },
        ::testing::ExitedWithCode(34), "kind 4\nexit hooks ran\n$");
  }
}

TEST_F(MemAllocTest, NormalExitListsAndReleasesTheBlocksLeftLive) {
  auto msgs = in_child(
      [] {
        mem_strdup("left behind", "areas.cpp", 100);
        mem_calloc(2, 4, "groups.cpp", 200);
        std::exit(0);
      },
      0);
  // One line with the count, one for each of the two blocks, and three lines of closing advice.
  ASSERT_EQ(msgs.size(), 6u);
  EXPECT_EQ(msgs[0], "! Detected 2 unfree'd memory allocations.");
  // The newest block is listed first. Its size is 2 * 4 = 8.
  EXPECT_NE(msgs[1].find(",8) at [groups.cpp,200]. Hexdump: "
                         "00 00 00 00  00 00 00 00  00 00 00 00  00 00 00 00   ................"),
            std::string::npos)
      << msgs[1];
  // The size of 12 is the eleven characters of "left behind" and the terminator; the dump's last
  // four places lie past the block.
  EXPECT_NE(msgs[2].find(",12) at [areas.cpp,100]. Hexdump: "
                         "6C 65 66 74  20 62 65 68  69 6E 64 00  00 00 00 00   left behind....."),
            std::string::npos)
      << msgs[2];
  EXPECT_NE(msgs[2].find("left behind"), std::string::npos);
  EXPECT_EQ(msgs[3], "+ Info: The memory should have been free'd before exit.");
  EXPECT_EQ(msgs[4], "+ Info: This indicates a potentially serious bug.");
  EXPECT_EQ(msgs[5], "+ Advice: Report to the Author immediately.");

  // Without this, index 0 would still be the first child's report. The second child leaves a
  // single block, which tests the singular wording.
  clear_log();
  msgs = in_child(
      [] {
        mem_malloc(5, "areas.cpp", 1);
        std::exit(0);
      },
      0);
  ASSERT_GE(msgs.size(), 1u);
  EXPECT_EQ(msgs[0], "! Detected 1 unfree'd memory allocation.");
}

TEST_F(MemAllocTest, AfterAnErrorExitOnlyTheCountIsReported) {
  auto msgs = in_child(
      [] {
        mem_malloc(5, "a.cpp", 1);
        mem_malloc(6, "a.cpp", 2);
        ErrorExit(err_kind::read);
      },
      34);
  // The whole list is compared, so a line about either block, or the advice that follows a normal
  // exit, would fail the test.
  EXPECT_EQ(msgs, std::vector<std::string>{"! Detected 2 unfree'd memory allocations."});
}

}  // namespace
