// The global objects and the defaults of a configuration that sets nothing.
#include <gtest/gtest.h>

#include "config/edit_settings.h"
#include "config/kareafile.h"
#include "config/kestro_cfg.h"
#include "config/keyword_handlers.h"
#include "config/language.h"
#include "config/qwk.h"
#include "foundation/util/crc.h"
#include "foundation/util/grp.h"
#include "services/globals.h"

namespace {

TEST(Globals, TheObjectsAndTheDefaultsOfARecordNoLineChanged) {
  // No configuration line is read afterwards, so the values checked below are the ones the objects
  // start with.
  InitGlobals();
  ASSERT_NE(CFG, nullptr);
  ASSERT_NE(EDIT, nullptr);
  ASSERT_NE(GRP, nullptr);
  ASSERT_NE(QWK, nullptr);
  ASSERT_NE(AFILE, nullptr);
  ASSERT_NE(LANG, nullptr);
  ASSERT_NE(NODECHECK, nullptr);
  EXPECT_EQ(CFG->keyboard_mode, 1);
  EXPECT_EQ(CFG->share_mode, 64);
  EXPECT_EQ(CFG->log_file, "KTR2.LOG");
  EXPECT_EQ(CFG->quote_margin, 70);
  EXPECT_EQ(CFG->area_layout, "AM D CPUN E G ");
  EXPECT_EQ(CFG->version, "3.00a5");
  EXPECT_EQ(CFG->program_name, "Kestro/2");
  EXPECT_EQ(CFG->list_wrap, 1);
  // Each palette entry starts at -1, so a colour that was never set can be told from colour 0.
  for (int32_t v : CFG->palette) EXPECT_EQ(v, -1);
  // The importers are there for AREAFILE lines.
  char rest[] = "/nonexistent/areas.bbs";
  // The result says that the keyword was recognised, not that areas were read: the file named here
  // does not exist, and the call still returns 1.
  EXPECT_EQ(AFILE->dispatch(keyword_hash("AREASBBS"), rest), 1);
  DestroyGlobals();
  EXPECT_EQ(CFG, nullptr);
  EXPECT_EQ(EDIT, nullptr);
  EXPECT_EQ(GRP, nullptr);
  EXPECT_EQ(QWK, nullptr);
  EXPECT_EQ(AFILE, nullptr);
  EXPECT_EQ(NODECHECK, nullptr);
  // The pointers are null by now, so a second call, for instance from another exit path, must find
  // nothing to free.
  DestroyGlobals();  // again: nothing left to destroy
}

}  // namespace
