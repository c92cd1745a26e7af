// What the tests of the message text model share: a configuration of
// their own (home directory, record, groups), areas over a driver of their
// choice with their settings records, messages formatted from a text, and
// the lines of a message as the tests compare them.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "config/area_list.h"
#include "message/area_settings.h"
#include "message/charset_xlat.h"
#include "message/control_lines.h"
#include "message/current_area.h"
#include "message/line_list.h"
#include "message/reader_msg.h"
#include "message/text_formatter.h"
#include "msgbase/kmb_area.h"
#include "tests/config/cfg_test_env.h"

namespace ktr_test {

// One line as the tests see it.
struct ShownLine {
  std::string text;
  uint32_t type;
};

inline std::vector<ShownLine> all_lines(const ReaderMsg& m) {
  std::vector<ShownLine> out;
  for (const Line* l = m.line_list; l; l = l->next) out.push_back({l->txt ? l->txt : "", l->type});
  return out;
}

inline std::vector<std::string> line_texts(const ReaderMsg& m) {
  std::vector<std::string> out;
  for (const Line* l = m.line_list; l; l = l->next) out.push_back(l->txt ? l->txt : "");
  return out;
}

// The texts of the indexed (shown) lines.
inline std::vector<std::string> shown_texts(const ReaderMsg& m) {
  std::vector<std::string> out;
  for (int32_t i = 0; i < m.line_count; ++i) out.push_back(m.line_index[i]->txt);
  return out;
}

inline void set_msg_text(ReaderMsg& m, const std::string& text) {
  kmsg_free_text(m.text);
  m.text = kmsg_alloc_text(text.size() + 1);
  std::memcpy(m.text, text.data(), text.size());
}

// A configuration and the areas of one test. Areas are made over drivers
// the test owns; AA is the last area made current. Everything global the
// text model keeps is put back when the test ends.
class ReaderEnv {
 public:
  ReaderEnv() {
    AA = nullptr;
    own_msg_mark = ' ';
    SettingsChoice = SettingsListChoice{};
    FreeXlatTables();
  }
  ~ReaderEnv() {
    for (auto& a : areas_)
      if (SettingsOf(*a)) {
        delete SettingsOf(*a);
        a->work = nullptr;
      }
    AA = nullptr;
    FreeXlatTables();
  }
  ReaderEnv(const ReaderEnv&) = delete;
  ReaderEnv& operator=(const ReaderEnv&) = delete;

  // An area over `driver` (kept alive by the environment) of `kind`, with
  // its settings record filled from the configuration, made current.
  Area& area(std::unique_ptr<kmb_area> driver, uint32_t kind, const std::string& echoid = "TEST.AREA") {
    driver->area_kind = kind;
    driver->strings = {echoid, "test area", ""};
    drivers_.push_back(std::move(driver));
    areas_.push_back(std::make_unique<Area>(drivers_.back().get()));
    Area& a = *areas_.back();
    AreaDefaultSettings(a);
    AA = &a;
    return a;
  }
  // An area without storage (its driver loads and saves nothing).
  Area& plain_area(uint32_t kind, const std::string& echoid = "TEST.AREA") {
    return area(std::make_unique<SepArea>(), kind, echoid);
  }
  AreaSettings& settings() { return *SettingsOf(*AA); }

  // Formats `text` at `width` in the current area (none: the defaults).
  void format(ReaderMsg& m, const std::string& text, int width) {
    set_msg_text(m, text);
    FormatLines(m, width);
  }

  CfgEnv cfg;

 private:
  std::vector<std::unique_ptr<kmb_area>> drivers_;
  std::vector<std::unique_ptr<Area>> areas_;
};

}  // namespace ktr_test
