/*
 * Releases what a message record owns; the destructor uses the same ResetMsg that empties a record
 * before it is loaded again.
 */
#include "message/reader_msg.h"

#include "foundation/util/mem_alloc.h"
#include "message/line_list.h"

ReaderMsg::~ReaderMsg() { ResetMsg(*this); }

void FreeMsgLines(ReaderMsg& msg) {
  plain_free(msg.line_index);
  msg.line_index = nullptr;
  msg.line_count = 0;
  FreeLines(msg.line_list);
  msg.line_list = nullptr;
}

void ResetMsg(ReaderMsg& msg) {
  mem_free(msg.messageid, __FILE__, __LINE__);
  mem_free(msg.inreplyto, __FILE__, __LINE__);
  mem_free(msg.references, __FILE__, __LINE__);
  FreeMsgLines(msg);
  kmsg_reset(msg);
  // Must come last: it clears the owning pointers, which the calls above still need.
  static_cast<MsgAppFields&>(msg) = MsgAppFields{};
}
