#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "msgbase/ezycom/ezycom_area.h"
#include "msgbase/hudson/hudson_area.h"
#include "msgbase/jam/jam_area.h"
#include "msgbase/pcboard/pcb_area.h"
#include "msgbase/squish/squish_area.h"
#include "msgbase/wildcat/wildcat_area.h"
#include "msgbase/xbbs/xbbs_area.h"
#include "tests/support/msgbase_fixture.h"

namespace {

using ktr_test::g_exit_kind;

class KindNotStarted : public ktr_test::DriverTest<SepArea> {
 protected:
  KindNotStarted() : DriverTest("/tmp/ktr_driver_area_XXXXXX", {"Sysop Name"}) {}
};

// An area used before its kind's start entry (or after its done entry) is a
// programming error: the open reports it as fatal from the driver's own
// source file, names the area, and leaves it closed, so that a later close
// is reported as well. (Log lines carry a time after their first mark.)
TEST_F(KindNotStarted, AnOpenIsReportedAndTheAreaStaysClosed) {
  JamExit();
  SquishExit();
  WCatExit();
  XbbsExit();
  EzycomExit();
  PcbExit();
  HudsExit();
  struct Case {
    const char* format;
    std::function<std::unique_ptr<kmb_area>()> make;
    const char* name;  // as the report names the area
    const char* file;  // where the report says it comes from
  };
  const Case cases[] = {
      {"JAM", [] { return std::make_unique<JamArea>(); }, "ECHO, /no/base", "jam_area.cpp"},
      {"Squish", [] { return std::make_unique<SquishArea>(); }, "ECHO, /no/base",
       "squish_area.cpp"},
      {"WildCat!", [] { return std::make_unique<WCatArea>(); }, "ECHO, /no/base",
       "wildcat_area.cpp"},
      {"AdeptXBBS", [] { return std::make_unique<XbbsArea>(); }, "ECHO, /no/base",
       "xbbs_area.cpp"},
      {"PCBoard", [] { return std::make_unique<PcbArea>(); }, "ECHO, /no/base", "pcb_base.cpp"},
      {"Ezycom", [] { return std::make_unique<EzycomArea>(); }, "ECHO, board 7",
       "ezycom_base.cpp"},
      {"Hudson", [] { return std::make_unique<HudsArea>(); }, "ECHO, board 7", "hudson_base.cpp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    std::unique_ptr<kmb_area> area = c.make();
    area->strings = {"ECHO", "test area", "/no/base"};
    area->board = 7;
    const size_t before = log_text().size();
    g_exit_kind = 0;
    area->open();
    EXPECT_EQ(g_exit_kind, 12);
    EXPECT_EQ(area->refcount, 0);
    std::string log = log_text().substr(before);
    EXPECT_NE(log.find(std::string("Test error exit at [") + c.file + ","), std::string::npos)
        << log;
    EXPECT_NE(log.find(std::string("  The ") + c.format + " driver was used before it was started.\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find(std::string("  ") + c.name + ".\n"), std::string::npos) << log;
    g_exit_kind = 0;
    area->close();
    EXPECT_EQ(g_exit_kind, 12);
    EXPECT_NE(log_text().find(std::string("  Trying to close an already closed ") + c.format +
                              " msgbase.",
                              before),
              std::string::npos);
  }
}

}  // namespace
