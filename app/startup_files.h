// The small files start-up reads after the configuration: the tosser's
// import and export lists (named by the IMPORTLIST and EXPORTLIST
// semaphore settings, in the area path) and the nickname file of address
// macros. A file that does not open is passed over without a word.
#pragma once

#include <string>
#include <vector>

// The echo ids of the IMPORTLIST file (areas that got new mail), as read.
// The EXPORTLIST file's (the echo-toss list, which saving extends) are
// EchoTossList (message/side_files.h).
extern std::vector<std::string> ImportList;

// Fills ImportList and EchoTossList from their semaphore files (resolved
// against AREAPATH, read by ReadEchoIdList) and gives every area whose echo id the import list
// names (in any case) its has-unread flag. Shows "Reading Echolist Files"
// on the status line while a file is read.
void ReadEcholistFiles();

// Resolves the nickname-file setting against the directory of the FD
// variable (else the home directory), stores it back, and hands every line
// of the file that is not empty and does not begin with ';' (trimmed) to
// the address-macro handler.
void ReadNicknameFile();
