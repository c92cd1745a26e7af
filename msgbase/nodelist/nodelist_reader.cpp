/*
 * Picks the reader for a lookup by testing the configured places in a fixed order, and gives it
 * its path without opening it. The last branch tests nothing, so a reader results even when no
 * place is configured.
 */
#include "msgbase/nodelist/nodelist_reader.h"

#include "msgbase/nodelist/frontdoor_reader.h"
#include "msgbase/nodelist/own_index_reader.h"
#include "msgbase/nodelist/user_list_reader.h"
#include "msgbase/nodelist/version7_reader.h"

std::unique_ptr<KNLst> make_nodelist_reader(const nodelist_places& places) {
  std::unique_ptr<KNLst> reader;
  std::string path;
  if (!places.version7.empty()) {
    reader = std::make_unique<KNLstV7>();
    path = places.version7;
  } else if (!places.frontdoor.empty()) {
    reader = std::make_unique<KNLstFD>();
    path = places.frontdoor;
  } else if (!places.user_list.empty()) {
    reader = std::make_unique<KNLstFU>();
    path = places.user_list;
  } else {
    reader = std::make_unique<KNLstKT>();
    path = places.own;
  }
  reader->set_nodelist_path(path);
  return reader;
}
