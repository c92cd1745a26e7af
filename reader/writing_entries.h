// The entries through which the reader reaches writing mail. Writing
// (compose/) sits above the reader and works on its views and state, so the
// reader cannot call it directly: writing fills this table once at start-up
// (InstallWritingEntries, compose/post_commands.h) and the reader's commands
// call through it. Tests put their own functions in its slots.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct ReaderMsg;

struct WritingEntries {
  // The commands that start the editor on the current message (AA and
  // reader_msg): change it, write a new one, reply, reply with quotes,
  // comment.
  void (*change_msg)() = nullptr;
  void (*new_msg)() = nullptr;
  void (*reply_msg)() = nullptr;
  void (*quote_msg)() = nullptr;
  void (*comment_msg)() = nullptr;
  // Writes a message with posting mode `mode` from `original` (101: the
  // confirmation receipt of a netmail).
  void (*make_msg)(int32_t mode, ReaderMsg& original) = nullptr;
  // `text` with its @-tokens replaced once by values of `current`, `source`,
  // the current area and the area of `area_id` (mode 256: a command line).
  std::string (*expand_tokens)(int mode, std::string_view text, const ReaderMsg& current, const ReaderMsg& source,
                               uint32_t area_id) = nullptr;
  // Replaces the raw text of `msg` by the text file `file`; false, leaving
  // the message as it is, when the file does not open.
  bool (*load_msg_text_file)(ReaderMsg& msg, const char* file) = nullptr;
  // Expands the template `file` into `msg` for posting mode `mode` (110:
  // the quote buffer), reading `original` and the area of `area_id`.
  // Empty slot: `msg` stays as it is.
  int32_t (*expand_template)(int32_t mode, ReaderMsg& msg, ReaderMsg& original, const char* file,
                             uint32_t area_id) = nullptr;
  // Joins the line list of `msg` back into its raw text, as a save does.
  // Empty slot: the lines' texts, each ended by a CR.
  void (*build_raw_text)(ReaderMsg& msg) = nullptr;
  // The file request of the files the reader's message `msg` names.
  // Empty slot: nothing happens.
  void (*file_request)(ReaderMsg& msg) = nullptr;
};

// The table of this run. Empty slots (nothing installed yet) make the
// commands do nothing, ExpandTokens give the text unchanged and the text
// file load fail.
WritingEntries& writing_entries();

// Runs a command slot of the table; nothing while it is empty.
inline void RunWritingCommand(void (*command)()) {
  if (command) command();
}
