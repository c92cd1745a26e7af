// The one rule by which DOS names, which ignore case, meet Linux names, which
// do not. Nothing outside this file folds the case of a file name.
//
//  - An existing file or directory is found however its name is spelled: each
//    part of the path is tried as given and, when that does not exist, as the
//    directory entry that equals it ignoring ASCII case (the first in byte
//    order when several do). So "AREA.JHR" is found when "area.jhr" is asked
//    for, and the other way round.
//  - A name that does not exist keeps the spelling it is given. The parts of a
//    name that the program makes up itself (extensions such as ".JHR", names
//    such as "12.MSG" or "MSGINFO.BBS") are spelled in lower case through
//    generated_name before they are joined to a configured path; a configured
//    path or name is never passed through it and keeps the user's spelling.
//    So the program and a Linux tosser never end up with two files for one
//    base.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The path under which `path` exists, with each part spelled as on disk; the
// parts from the first one that matches nothing on keep their given spelling
// (that is the name a new file is created under). Only ASCII letters are
// folded. Empty parts and "." are kept as they are; ".." is kept and followed.
// A path that exists as given is returned unchanged without reading any
// directory, so the common case costs one stat; a missing part with at most
// four letters is looked for by trying its spellings, so a new message file
// costs the same in a folder of 20,000 files as in an empty one.
std::string resolve_path_case(std::string_view path);

// `name` in the spelling the program gives the names it makes up itself:
// ASCII letters in lower case, everything else unchanged.
std::string generated_name(std::string_view name);

// True when a and b are equal ignoring the case of ASCII letters: the
// comparison this rule uses.
bool same_name_ignoring_case(std::string_view a, std::string_view b);

}  // namespace platform
