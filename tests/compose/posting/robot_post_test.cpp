// A netmail to a robot (AreaFix and the like): its name in the header form
// switches the hard-line mark off, so the external editor's lines come back
// one by one, as a robot reads commands; the mark is on again after the
// post, and a message to a person joins the lines of a paragraph.
#include <string>

#include "config/edit_settings.h"
#include "tests/compose/posting/posting_fixture.h"

namespace {

class RobotPost : public ktr_test::PostingTest {
 protected:
  void SetUp() override {
    PostingTest::SetUp();
    AkaEntry main;
    main.addr = ftn_addr{2, 345, 6, 0};
    env.cfg.cfg.aka = {main};
    env.cfg.cfg.robot_names = {"AreaFix"};
    // The external editor writes two command lines into its file.
    env.cfg.edit.flags = static_cast<uint16_t>((env.cfg.edit.flags & ~EDIT_PREFER_INTERNAL) | EDIT_HARDLINE_MARKS);
    const std::string script = dir + "/commands.sh";
    ktr_test::write_file(script, "printf '+LINUX.ECHO\\n-OLD.ECHO\\n' > \"$1\"\n");
    env.cfg.edit.texts.change(env.cfg.edit.editor_cmd, ("sh " + script + " @file").c_str());
  }
  // The stored text of a new netmail to `to`; `looked_up`: the name goes to
  // the nodelist, which is missing here, and a key answers the notice.
  std::string post_to(const std::string& to, bool looked_up) {
    Area& a = msg_area("netmail", AREA_NET);
    a.driver->aka = ftn_addr{2, 345, 6, 0};
    AreaDefaultSettings(a);
    const uint32_t before = a.msgnos.count();
    text(to + "\n" + (looked_up ? " " : "") + "2:345/1\nCommands\n");
    keys({KEY_ENTER, KEY_ENTER});  // the editing menu's external editor, then save
    ReaderMsg current;
    reader_msg = &current;
    NewMsg();
    reader_msg = nullptr;
    a.driver->scan();
    EXPECT_EQ(a.msgnos.count(), before + 1) << to;
    return stored(a, a.msgnos.at(a.msgnos.count())).text;
  }
};

TEST_F(RobotPost, ARobotGetsEveryLineAndTheMarkComesBack) {
  const std::string robot = post_to("AreaFix", false);
  EXPECT_NE(robot.find("\r+LINUX.ECHO\r-OLD.ECHO\r"), std::string::npos) << robot;
  EXPECT_TRUE(env.cfg.edit.flags & EDIT_HARDLINE_MARKS);
  // A person: the lines are one paragraph.
  const std::string person = post_to("Bob Person", true);
  EXPECT_NE(person.find("\r+LINUX.ECHO -OLD.ECHO\r"), std::string::npos) << person;
  EXPECT_TRUE(env.cfg.edit.flags & EDIT_HARDLINE_MARKS);
}

}  // namespace
