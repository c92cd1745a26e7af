// The last step of a compile: settings the configuration left empty get
// their defaults (most directories become the home directory, the driver
// directories follow each other), and file names become full paths, so that
// everything that reads them later needs no home directory of its own.
#pragma once

#include <string>

// Completes CFG after the configuration lines were read: fills the empty
// directory settings, finds the Squish directory through MAXIMUS or SQUISH,
// makes every configured file name a full path, replaces environment
// references in JAMPATH and the tosser semaphores, and warns (counting a
// configuration error) when the EXPORTLIST semaphore is the JAM echomail
// list itself. CFG must be set with home_dir.
void CompleteCfgSettings();

// The name the program gives one of its own files: `configured` as it
// stands, except that the built-in name `default_name` (compared without
// regard to case) is spelled in lower case, as the program spells the names
// it makes up ("KESTRO.KSO" becomes "kestro.kso"). An existing file of
// another case is still found when it is opened.
std::string CfgOwnFileName(const std::string& configured, const char* default_name);
