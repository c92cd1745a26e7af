// The reader's write command: the current message or the marked ones into
// a text file or onto the print device, each optionally after its header
// block. Declared with the other reader commands (reader_commands.h:
// WriteMsgs); the helpers the tests look at are here.
#pragma once

#include <string>

// True for the names the write command never asks " File Exists! " for and
// always appends to: "PRN" and "LPT" with one digit, in any case.
bool IsPrinterName(const std::string& name);

// The print device of the configuration as the file it opens: PRINTER (by
// default "PRN"), a relative name taken in the home directory.
std::string PrintDevicePath();
