/*
 * Copies flags, numbers and attributes by value but hands out pointers to the path strings, so a
 * later change to a flag in CFG needs another fill, while a changed path shows through at once.
 */
#include "config/areafile_settings.h"

#include "config/cfg_reader.h"
#include "config/kareafile.h"
#include "config/kestro_cfg.h"

void FillAreafileSettings(kareafile& a) {
  a.quiet = CfgOptions.quiet;
  a.share_mode = CFG->share_mode;
  a.fidomsgtype = CFG->fidomsgtype;
  a.hudson_userkind = CFG->hudson_userkind;
  a.squish_user = CFG->squish_user;
  const AkaEntry* main = MainAka();
  // Without a main address the slot is reset, so no address from an earlier fill remains.
  a.primary_aka = main ? main->addr : ftn_addr{};
  a.net_attr = CFG->attr_net;
  a.echo_attr = CFG->attr_echo;
  a.news_attr = CFG->attr_news;
  a.email_attr = CFG->attr_email;
  a.local_attr = CFG->attr_local;
  a.areapath = &CFG->area_path;
  a.adept_path = &CFG->adept_path;
  a.jampath = &CFG->jampath;
  a.squish_path = &CFG->squish_path;
  a.hudsonpath = &CFG->hudsonpath;
  a.kestbasepath = &CFG->kestbasepath;
  a.pcboardpath = &CFG->pcboardpath;
  a.ezycom_msgpath = &CFG->ezycom_msgpath;
  a.ezycom_userpath = &CFG->ezycom_userpath;
  a.lastread_name = &CFG->lastread_name;
}
