// The stored layout of the configuration record and of the entries of its
// lists inside the compiled image, written once as visitors: the image
// writer, the image reader and the image identity all walk the same lists,
// so a field can never be written in one place and read in another.
//
// A visitor V has, for each kind of field, a member taking the field's
// name (its identifier, for the identity and for messages) and the field:
//   i32, u32, u16, u8, ch                     numbers and a byte
//   text(name, s, bytes)                      a NUL-terminated text in a field
//                                             of `bytes` (at most bytes - 1
//                                             characters)
//   counted(name, s, bytes)                   a count byte and the text's bytes
//                                             (NUL allowed) in `bytes`
//   stamp, addr (8 bytes), attr (8 bytes)
//   i32s, texts(name, array, bytes)           fixed arrays
//   drive_letters(name, map)                  the targets of the letters A
//                                             to Z (26 bytes); every other
//                                             entry of the map is itself
//   count(name, vector)                       the entry count of a stored list
//                                             (uint32); the entries follow the
//                                             record, in VisitCfgLists order
//   compile_only(name, vector)                a list that only serves the
//                                             compile: never stored, empty
//                                             after a load
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "config/kestro_cfg.h"
#include "msgbase/nodelist/node_flag_names.h"

// The record block of the image: this many bytes, the header first, the
// fields after it, zeros to the end.
inline constexpr size_t kCfgRecordBytes = 21808;
// The header at the start of the image and of the record block.
inline constexpr size_t kCfgHeaderBytes = 288;
inline constexpr size_t kCfgIdDateBytes = 12;
inline constexpr size_t kCfgIdTimeBytes = 9;
inline constexpr size_t kCfgPathBytes = 261;  // the header's path field
// A dependency entry: the stamp, the path (260 bytes), the flag byte, then
// the size (int64), the time of last change and the time of the last change
// of any kind (each int64 seconds and uint32 nanoseconds); a size of -1
// means the file was not found.
inline constexpr size_t kDependencyPathBytes = 260;
inline constexpr size_t kDependencyBytes = 4 + kDependencyPathBytes + 1 + 8 + 12 + 12;

// The sound of an event and of PLAY: kind, tune, name (265 bytes).
template <class V>
void VisitEntry(V& v, SoundAction& e) {
  v.u8("kind", e.kind);
  v.u32("tune", e.tune);
  v.text("name", e.name, 260);
}
template <class V>
void VisitEntry(V& v, UserNameEntry& e) {
  v.text("name", e.name, 36);
  v.addr("addr", e.addr);
}
template <class V>
void VisitEntry(V& v, AddressMacroEntry& e) {
  v.text("short_name", e.short_name, 20);
  v.text("full_name", e.full_name, 128);
  v.addr("addr", e.addr);
  v.text("subject", e.subject, 128);
  v.attr("attr", e.attr);
}
template <class V>
void VisitEntry(V& v, AkaEntry& e) {
  v.addr("addr", e.addr);
  v.text("domain", e.domain, 41);
  v.u16("number", e.number);
}
template <class V>
void VisitEntry(V& v, AddressMatchEntry& e) {
  v.addr("pattern", e.pattern);
  v.addr("use", e.use);
}
template <class V>
void VisitEntry(V& v, EventEntry& e) {
  v.u16("key", e.key);
  v.i32("action", e.action);
  VisitEntry(v, e.sound);
}
template <class V>
void VisitEntry(V& v, ExternalProgramEntry& e) {
  v.i32("number", e.number);
  v.u32("options", e.options);
  v.text("command", e.command, 256);
}
template <class V>
void VisitEntry(V& v, FileAliasEntry& e) {
  v.text("short_name", e.short_name, 9);
  v.text("path", e.path, 260);
}
template <class V>
void VisitEntry(V& v, AddressPairEntry& e) {
  v.addr("from", e.from);
  v.addr("to", e.to);
}
template <class V>
void VisitEntry(V& v, MailingListEntry& e) {
  v.text("echoid", e.echoid, 81);
  v.text("first", e.first, 128);
  v.text("second", e.second, 128);
}
template <class V>
void VisitEntry(V& v, TemplateEntry& e) {
  v.text("file", e.file, 260);
  v.text("name", e.name, 45);
  v.addr("addr", e.addr);
}
// The table file's path serves only the translation compiler and is not
// stored.
template <class V>
void VisitEntry(V& v, XlatEntry& e) {
  v.text("first_set", e.first_set, 17);
  v.text("second_set", e.second_set, 17);
  v.u32("record", e.record);
}
template <class V>
void VisitEntry(V& v, DriveDirEntry& e) {
  v.ch("letter", e.letter);
  v.text("dir", e.dir, 260);
}

// The fields of the record after the header, in stored order.
template <class V>
void VisitCfgRecord(V& v, KestroCfg& c) {
#define I32(f) v.i32(#f, c.f)
#define U32(f) v.u32(#f, c.f)
#define CHAR(f) v.ch(#f, c.f)
#define TEXT(f, n) v.text(#f, c.f, n)
#define COUNTED(f, n) v.counted(#f, c.f, n)
#define TEXTS(f, n) v.texts(#f, c.f, n)
#define STAMP(f) v.stamp(#f, c.f)
#define ATTR(f) v.attr(#f, c.f)
#define I32S(f) v.i32s(#f, c.f)
#define DRIVES(f) v.drive_letters(#f, c.f)
#define USERNAME(f) VisitEntry(v, c.f)
#define SOUND(f) VisitEntry(v, c.f)
#define COUNT(f) v.count(#f, c.f)
#define COMPILE_ONLY(f) v.compile_only(#f, c.f)
  TEXT(version, 32);
  TEXT(program_name, 32);
  TEXT(cfg_file, 260);
  TEXT(image_file, 260);
  TEXT(help_source, 260);
  TEXT(help_image, 260);
  TEXT(key_file, 260);
  TEXT(lang_source, 260);
  TEXT(lang_image, 260);
  TEXT(rand_source, 260);
  TEXT(rand_image, 260);
  TEXT(xlat_image, 260);
  STAMP(help_source_stamp);
  STAMP(key_file_stamp);
  STAMP(lang_source_stamp);
  COUNT(key_bindings);
  COUNT(key_macros);
  COUNT(aka);
  TEXT(area_sort, 20);
  I32(adept_user);
  COMPILE_ONLY(scan_back);
  I32(freq_direct);
  ATTR(attr_local);
  I32(group_column);
  TEXT(adept_path, 260);
  I32(ask_delete_original);
  I32(auto_echoid_style);
  ATTR(attr_receipt);
  COMPILE_ONLY(scan_skip);
  TEXT(freq_area, 81);
  I32(best_aka_echo);
  COMPILE_ONLY(news_patterns);
  I32(keep_marks);
  I32(area_board_numbers);
  ATTR(attr_echo);
  I32(area_scroll_bar);
  TEXT(fwd_area, 81);
  ATTR(attr_file_request);
  I32(fwd_direct);
  TEXT(start_area, 81);
  TEXT(area_layout, 80);
  I32(echoid_width);
  COMPILE_ONLY(pm_scan_back);
  COMPILE_ONLY(pm_scan_skip);
  ATTR(attr_attach);
  I32(area_kludge);
  COMPILE_ONLY(email_patterns);
  ATTR(attr_email);
  ATTR(attr_carbon_copy);
  COUNT(address_macros);
  I32(copy_direct);
  COMPILE_ONLY(include_patterns);
  I32(area_count_kind);
  COMPILE_ONLY(pm_scan);
  TEXT(area_scan_letters, 20);
  ATTR(attr_net);
  I32(area_cmd_mode);
  COMPILE_ONLY(exclude_patterns);
  I32(best_aka_local);
  I32(group_by_letter);
  COUNT(address_matches);
  I32(next_unread);
  COMPILE_ONLY(renames);
  TEXT(copy_area, 81);
  ATTR(attr_news);
  I32S(kind_rank);
  I32(best_aka_net);
  TEXT(area_path, 260);
  COMPILE_ONLY(scan_select);
  I32(legacy_number);
  I32(sound_local);
  I32(beeps_on);
  I32(sound_to_you);
  I32(edit_triggers_on);
  I32(cc_mode);
  TEXT(random_text_path, 260);
  I32S(colours);
  I32(receipt_mode);
  TEXT(receipt_text_file, 260);
  I32(crosspost_mode);
  I32(ctl_echo);
  I32(ctl_email);
  I32(ctl_local);
  I32(ctl_net);
  I32(ctl_news);
  I32(header_addr_column);
  I32(header_addr_width);
  I32(header_board_number);
  I32(header_date_column);
  I32(header_date_width);
  I32(header_file_size);
  I32(start_after_lastread);
  I32(list_bar_position);
  I32(highlight_local);
  I32(display_margin);
  I32(display_margin_now);
  I32(header_msg_size);
  I32(header_name_column);
  I32(header_name_width);
  I32(real_msg_numbers);
  I32(scroll_bar_column);
  I32(shell_prompt);
  I32(show_soft_cr);
  I32(status_update);
  I32(tab_width);
  I32(list_wrap);
  I32(empty_tearlines);
  COUNT(events);
  U32(ext_default_options);
  COUNT(ext_programs);
  TEXT(ezycom_msgpath, 260);
  I32(ezycom_user);
  TEXT(ezycom_userpath, 260);
  I32(ask_template);
  TEXT(lastread_name, 260);
  I32(fido_highwater);
  I32(fidomsgtype);
  I32(fido_nul_to_lf);
  I32(fido_user);
  COUNT(file_exts);
  I32(file_list_scroll_bar);
  COUNT(file_aliases);
  TEXT(free_text, 260);
  I32(freq_options);
  COUNT(freq_redirects);
  TEXT(frontdoor_nodelist, 260);
  I32(save_option);
  COUNT(gif_names);
  TEXT(gif_path, 260);
  TEXT(home_dir, 260);
  TEXT(kestbase_list_path, 260);
  I32(kestbase_user);
  I32(hudson_friend);
  TEXT(hudson_list_path, 260);
  TEXT(hudsonpath, 260);
  I32(hudson_user);
  I32(hudson_warn_size);
  TEXT(import_cut_line, 80);
  TEXT(disguise_origin_from, 20);
  TEXT(disguise_origin_to, 20);
  TEXT(disguise_tearline_from, 10);
  TEXT(disguise_tearline_to, 10);
  TEXT(disguise_seenby_from, 10);
  TEXT(disguise_seenby_to, 10);
  TEXT(import_end_line, 80);
  TEXT(import_file, 260);
  TEXT(incoming_files, 260);
  I32(include_reply_addr);
  I32(inet_addr_lookup);
  TEXT(inet_address, 128);
  USERNAME(inet_gate);
  I32(inet_msgid);
  I32(inet_rfc_plain);
  I32(intense);
  TEXT(nntp_server, 60);
  TEXT(smtp_server, 60);
  TEXT(pop3_host, 60);
  TEXT(pop3_user, 60);
  TEXT(pop3_password, 60);
  TEXT(jampath, 260);
  I32(jam_hard_delete);
  TEXT(kestbasepath, 260);
  I32(keyboard_mode);
  I32(default_keys);
  I32(key_remap);
  I32(start_flush);
  TEXT(start_keys, 80);
  I32(chrs_word);
  COUNT(kludge_names);
  TEXT(language_file, 260);
  TEXT(log_file, 260);
  I32(log_style);
  I32(lookup_echo);
  I32(lookup_netmail);
  I32(lookup_others);
  I32(lookup_users);
  COUNT(mailing_lists);
  DRIVES(drive_map);
  I32(mark_selection);
  I32(drop_default);
  I32(list_date);
  I32(list_header);
  I32(list_headers_only);
  I32(list_no_to);
  I32(list_first);
  I32(lister_scroll_bar);
  I32(lister_title);
  I32(legacy_m_flag);
  TEXT(origin_prefix, 20);
  TEXT(nickname_file, 260);
  I32(nodelist_check);
  TEXT(nodelist_path, 260);
  TEXT(node_lookup_path, 260);
  TEXT(node_v7_path, 260);
  I32(legacy_n_flag);
  TEXT(organization, 128);
  COUNT(origins);
  TEXT(outbound_path, 260);
  TEXT(output_file, 260);
  I32(overlay_swap);
  I32(pcboard_kind);
  TEXT(pcboardpath, 260);
  I32(pcboard_user);
  I32(pm_options);
  SOUND(play_sound);
  TEXT(printer, 260);
  COUNTED(printer_init, 80);
  COUNTED(printer_reset, 80);
  I32(print_line_width);
  I32(print_page_feed);
  I32(print_page_length);
  I32(legacy_q_flag);
  I32(quote_blank_lines);
  TEXT(quote_chars, 11);
  TEXT(quote_file, 260);
  I32(quote_file_mode);
  TEXT(quote_string, 10);
  I32(quote_rewrap);
  I32(quote_margin);
  I32(quote_margin_now);
  I32(hudson_userkind);
  I32(reply_link_mode);
  I32(reply_search);
  COUNT(robot_names);
  I32(screen_cols);
  I32(screen_mode);
  I32S(palette);
  I32(palette_set);
  I32(screen_rows);
  I32(blank_time);
  I32(blank_style);
  TEXT(search_default, 64);
  TEXTS(semaphores, 260);
  I32(semaphore_idle);
  I32(shadows);
  I32(share_mode);
  TEXT(sound_path, 260);
  TEXT(soup_default_area, 81);
  TEXT(soup_email_area, 81);
  TEXT(soup_import_path, 260);
  TEXT(soup_linker, 260);
  TEXT(soup_newsrc, 260);
  TEXT(soup_export_path, 260);
  TEXT(soup_tosslog, 260);
  TEXT(spare_path_two, 260);
  I32(squish_dir_as_crash);
  TEXT(squish_path, 260);
  I32(squish_reuse);
  I32(squish_scan);
  I32(squish_user);
  I32(legacy_s_flag1);
  I32(legacy_s_flag2);
  I32(status_clock);
  I32(status_logo);
  I32(style_codes);
  TEXT(style_exclude, 40);
  TEXT(style_separators, 40);
  CHAR(tag_char);
  COUNT(taglines);
  I32(taglines_on);
  TEXT(tearline, 77);
  COUNT(templates);
  I32(template_by_dest);
  TEXT(template_path, 260);
  I32(timeout);
  I32(timeout_save);
  I32(timezone);
  TEXT(spare_file, 260);
  TEXT(spare_path, 260);
  I32(twit_mode);
  COUNT(twit_names);
  COUNT(twit_subjects);
  I32(twit_to);
  I32(use_flags);
  I32(fwd_kludges);
  I32(use_intl);
  I32(use_msgid);
  COUNT(usernames);
  TEXT(user_list_file, 260);
  TEXT(uudecode_path, 260);
  I32(view_quotes);
  I32(view_hidden);
  I32(view_kludges);
  I32(wildcat_option);
  TEXT(default_to, 36);
  TEXT(xlat_path, 260);
  COUNT(xlat_escapes);
  TEXT(xlat_export, 17);
  TEXT(xlat_import, 17);
  TEXT(xlat_local, 17);
  COUNT(xlat_tables);
  I32(zone_gate);
  COUNT(drive_dirs);
#undef I32
#undef U32
#undef CHAR
#undef TEXT
#undef COUNTED
#undef TEXTS
#undef STAMP
#undef ATTR
#undef I32S
#undef DRIVES
#undef USERNAME
#undef SOUND
#undef COUNT
#undef COMPILE_ONLY
}

// The stored lists, in the order their entries follow the record, each with
// its entry size. The key bindings and macros come last; they store
// themselves (SaveKeyBindings, SaveKeyMacros).
template <class V>
void VisitCfgLists(V& v, KestroCfg& c) {
  v.list("address_macros", c.address_macros, 292);
  v.list("aka", c.aka, 51);
  v.list("address_matches", c.address_matches, 16);
  v.list("events", c.events, 271);
  v.list("ext_programs", c.ext_programs, 264);
  v.list("file_aliases", c.file_aliases, 269);
  v.list("file_exts", c.file_exts, 5);
  v.list("freq_redirects", c.freq_redirects, 16);
  v.list("gif_names", c.gif_names, 9);
  v.list("kludge_names", c.kludge_names, 40);
  v.list("mailing_lists", c.mailing_lists, 337);
  v.list("origins", c.origins, 64);
  v.list("robot_names", c.robot_names, 36);
  v.list("taglines", c.taglines, 76);
  v.list("templates", c.templates, 313);
  v.list("twit_names", c.twit_names, 44);
  v.list("twit_subjects", c.twit_subjects, 128);
  v.list("usernames", c.usernames, 44);
  v.list("xlat_tables", c.xlat_tables, 38);
  v.list("xlat_escapes", c.xlat_escapes, 38);
  v.key_lists(c.key_bindings, c.key_macros);
}

// The names of the Version 7 nodelist flag and modem bits (16 and 8 names
// of 9 bytes) and, after them, the drive letters mapped to directories.
template <class V>
void VisitCfgTables(V& v, KestroCfg& c, NodeFlagNames& names) {
  v.texts("node_flags", names.flags, 9);
  v.texts("node_modems", names.modems, 9);
  v.list("drive_dirs", c.drive_dirs, 261);
}
