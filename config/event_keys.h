// The events the program can play a sound for, by the keyword hash of their
// names: EVENTSOUND lines name them, and the program plays the first event
// entry with the key (CFG->events).
#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/util/crc.h"

inline constexpr uint16_t kEventAttention = keyword_hash("Attention");          // editor start, nodelist check
inline constexpr uint16_t kEventAreaList = keyword_hash("AreaList");            // the area selection screen opens
inline constexpr uint16_t kEventEditComment = keyword_hash("EditComment");      // an editor comment trigger fires
inline constexpr uint16_t kEventEndOfMsgs = keyword_hash("EndOfMsgs");          // the end of an area is reached
inline constexpr uint16_t kEventExit = keyword_hash("Exit");                    // the reader ends
inline constexpr uint16_t kEventJobDone = keyword_hash("JobDone");              // a long job ends well
inline constexpr uint16_t kEventJobFailed = keyword_hash("JobFailed");          // a job fails
inline constexpr uint16_t kEventMsgIsLocal = keyword_hash("MsgIsLocal");        // a local message is read
inline constexpr uint16_t kEventMsgToYou = keyword_hash("MsgToYou");            // mail to the user is read
inline constexpr uint16_t kEventSayBiBi = keyword_hash("SayBiBi");              // the error beep
inline constexpr uint16_t kEventSearchFailed = keyword_hash("SearchFailed");    // a search finds nothing
inline constexpr uint16_t kEventSearchSuccess = keyword_hash("SearchSuccess");  // a search finds something
inline constexpr uint16_t kEventStartup = keyword_hash("Startup");              // start-up
inline constexpr uint16_t kEventMsgByYou = keyword_hash("MsgByYou");            // a message from the user is read
inline constexpr uint16_t kEventTwitFound = keyword_hash("TwitFound");          // a twit's message is found
inline constexpr uint16_t kEventMsgDeleted = keyword_hash("MsgDeleted");        // a message is deleted
inline constexpr uint16_t kEventMenuShown = keyword_hash("MenuShown");          // a menu opens
inline constexpr uint16_t kEventShellOut = keyword_hash("ShellOut");            // the shell command starts
inline constexpr uint16_t kEventFatalError = keyword_hash("FatalError");        // the fatal error exit

// Every event name, as docs/keywords.md lists them.
struct EventName {
  const char* name;
  uint16_t key;
};
inline constexpr EventName kEventNames[] = {
    {"Attention", kEventAttention},       {"AreaList", kEventAreaList},
    {"EditComment", kEventEditComment},   {"EndOfMsgs", kEventEndOfMsgs},
    {"Exit", kEventExit},                 {"JobDone", kEventJobDone},
    {"JobFailed", kEventJobFailed},       {"MsgIsLocal", kEventMsgIsLocal},
    {"MsgToYou", kEventMsgToYou},         {"SayBiBi", kEventSayBiBi},
    {"SearchFailed", kEventSearchFailed}, {"SearchSuccess", kEventSearchSuccess},
    {"Startup", kEventStartup},           {"MsgByYou", kEventMsgByYou},
    {"TwitFound", kEventTwitFound},       {"MsgDeleted", kEventMsgDeleted},
    {"MenuShown", kEventMenuShown},       {"ShellOut", kEventShellOut},
    {"FatalError", kEventFatalError},
};
