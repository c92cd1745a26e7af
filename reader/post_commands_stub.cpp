// Stand-ins for the posting commands and services until posting replaces
// this file: every command leaves the message as it is and shows it again.
#include "reader/post_commands.h"

#include <cstdio>

#include "foundation/util/strings.h"

#include "reader/reader_msg.h"
#include "reader/reader_state.h"

void ChangeMsg() { redisplay = 1; }
void NewMsg() { redisplay = 1; }
void ReplyMsg() { redisplay = 1; }
void QuoteMsg() { redisplay = 1; }
void CommentMsg() { redisplay = 1; }

void Rot13Body(ReaderMsg&) {}
int EditMsgHeader(int, KMsgHeaderView&) { return 0; }
void SubjectToFileList(ReaderMsg&, const char*) {}
const char* BuildOriginText(ReaderMsg& msg, const char* origin, const char*) {
  std::snprintf(msg.origin, sizeof msg.origin, "%s", origin ? origin : "");
  return msg.origin;
}

void MakeMsg(int32_t, ReaderMsg&) {}
std::string ExpandTokens(int, std::string_view text, const ReaderMsg&, const ReaderMsg& source, uint32_t) {
  std::string out(text);
  strireplall(out, "@subject", source.subject);
  return out;
}
bool LoadMsgTextFile(ReaderMsg&, const char*) { return false; }
