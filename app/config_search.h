// Where the main configuration file is: the -C option, the directories of
// the environment variables KTR2, KESTRO and KTR, the current directory
// and last the program's own directory. The home directory follows from
// it, and so does the compiled image (ConfigImageNameFor, config_image.h).
#pragma once

#include <string>

// The places the search looks at besides the file system.
struct ConfigSearchPlaces {
  std::string option;              // -C value; "" searches
  std::string env_ktr2, env_kestro, env_ktr;  // values of the variables ("" unset)
  std::string current_dir;         // with a trailing '/'
  std::string program_dir;         // with a trailing '/'; "" when unknown
};

// What the search found.
struct ConfigLocation {
  std::string cfg_file;    // the configuration file (it need not exist)
  std::string home_dir;    // its directory, with a trailing '/'
};

// When `dir` + `name` (add_path) names an existing file (in any case),
// appends `name` to `dir` and returns true; else leaves `dir` as it was.
bool TryConfigFile(std::string& dir, const char* name);

// Finds the configuration file: a -C value as it stands (no search); else
// the first variable of KTR2, KESTRO and KTR that is set and not empty
// names a directory in which "KTR2.CFG" and then "KESTRO.CFG" are tried;
// then the current directory likewise; last the program's own directory,
// with no name. The result is completed: no directory gives the current
// directory (a relative one is taken from it), no name "KESTRO", no
// extension ".CFG". Spellings are kept as found or given (Linux names are
// case-sensitive; files are found without regard to case). DOS-style
// values ("C:\FIDO\") have their drive dropped and '\' turned into '/'.
ConfigLocation FindConfigFile(const ConfigSearchPlaces& places);

// The places of this process (OPTIONS, the environment, the current and
// the executable's directory).
ConfigSearchPlaces ProcessConfigPlaces();
