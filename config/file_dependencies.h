// The files the compiled configuration depends on: every file a compile
// read (the configuration, its includes, echo lists, the area files of
// other programs, the key and language sources, translation tables) and
// every file it tried and could not open, each with how it stood then. A
// change in any of them makes the next start-up compile again.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/util/dates.h"

// One file the compiled configuration depends on. `stamp` is the file's
// two-second time stamp (0 when it was not found); the size, the exact time
// of last change and the time the file last changed in any way (which no
// one can set back) tell an edit within those two seconds, even one whose
// time of last change was set back.
struct FileDependency {
  file_stamp stamp{};
  std::string path;
  uint8_t flag = 0;
  int64_t size = -1;  // -1: the file was not found
  int64_t mtime = 0;  // UTC seconds
  int64_t mtime_nsec = 0;
  int64_t ctime = 0;  // UTC seconds
  int64_t ctime_nsec = 0;
  bool operator==(const FileDependency&) const = default;
};

// The dependency list of this run, in the order of first recording.
std::vector<FileDependency>& CfgDependencies();

// Records `path` as it stands now (stamp 0 and size -1 when it is not found,
// so that creating it later counts as a change). A path recorded already
// is updated in place: the list holds one entry per path.
void AddFileDependency(const char* path, uint8_t flag);
// AddFileDependency(path, 0) unless `options` holds the option word NOCHK
// ("-NOCHK" or "/NOCHK", any case).
void AddFileDependencyOpt(const char* path, const char* options);

// The entry for `path` as the file stands now.
FileDependency DescribeDependency(const char* path, uint8_t flag);

// 1 when the file differs now from what the entry recorded (another stamp,
// size, time of last change or of any change; found now and missing then,
// or the other way round), else 0.
int DependencyChanged(const FileDependency& entry);

// Replaces the list (after it was read back from the compiled image).
void SetCfgDependencies(std::vector<FileDependency> list);
