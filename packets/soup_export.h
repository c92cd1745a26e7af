// The SOUP export: the unsent messages of the e-mail and news areas that
// the export list "DEDOVUVO.LST" names, appended to the reply files
// "KESTMAIL.MSG" and "KESTNEWS.MSG" of the SOUP export folder and listed in
// its REPLIES.
#pragma once

#include <string>

struct ReaderMsg;
struct ExportXlat;

// Exports into the SOUP export folder and returns the number of messages
// exported. Mail (an area with the e-mail bit, also when it has the news
// bit) goes to KESTMAIL.MSG, news to KESTNEWS.MSG, each message as its
// 4-byte big-endian length and its bytes, in one write. A reply file is
// written whole beside its place (what it held first), synced and renamed
// in; REPLIES gets "KESTMAIL\tmail\tbn" or "KESTNEWS\tnews\tBn" once (a line
// of either name, in any case, counts); only then are the messages marked
// sent. Unsent means unsent and not sent. The export list loses the lines
// dealt with and keeps the rest, as the QWK export does.
int ExportSoupPacket();

// The bytes of one message of a reply file (without its length): the RFC
// header lines of its line list (a line of no known kludge, or the
// continuation of a wrapped one, folds onto the header before it; FidoNet
// control lines are left out), an empty line, and the body without
// tearline and origin, every line ended by LF; with LATIN1QP a body line
// loses its trailing blanks, and one longer than 76 characters is broken
// with soft line ends.
std::string BuildSoupReplyMessage(const ReaderMsg& msg, const ExportXlat& xlat);
