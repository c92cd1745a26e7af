// The compiled configuration image: the result of a compile (the record,
// its lists, the editor settings, the groups, the QWK settings and the area
// list) kept in one binary file, "KESTRO.KSO" beside the configuration, and
// loaded instead of compiling while none of the files the compile read has
// changed.
//
// The image is this program's own file; no other program reads it. Its
// layout (config/config_image_format.h) starts with a header of 288 bytes:
// an identity of 12 + 9 bytes that names the image format and the stored
// layouts of this build (two builds with the same layouts and tables share
// their images, any other image is compiled over), the record size, the
// stamp and the path of the main configuration file. The image ends in the
// CRC-32 of everything before it, checked before anything of it is taken,
// so an image damaged on the disk (a changed byte could name another area
// path or program) is compiled over, never loaded. Every count and length
// in it is checked against the file's size before it is used; an image that
// fails any check counts as missing and the configuration is compiled. The
// image holds the POP3 password of the INTERNET line, so it is created
// readable by its owner alone (0600).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Loads the compiled configuration when it is current, else compiles the
// text configuration and completes the record (empty directories filled,
// file names made full paths, the translation tables compiled).
//
// `force` points to the recompile level that start-up owns: 0 by default,
// 1 with -F, 2 with -FF. A level other than 0 compiles. An image written by
// a build with another identity (or another record size) raises the level
// to 2 and compiles, so the language, key and help compilers that start-up
// runs afterwards receive 2 as well.
//
// Before the call: CFG holds its defaults (ResetCfgDefaults) with home_dir
// set and cfg_file naming the main configuration file (relative to the
// home directory, or a full path); image_file names the image the same way,
// best as a full path (ConfigImageNameFor), so that a GLOBALHOME line of the
// configuration cannot move it; EDIT, GRP and QWK exist; AFILE exists with
// its importers installed; AREAS is empty.
//
// A load replaces every field of CFG but the version and the program name
// (which the running program sets): settings that options of the command
// line change (-N, the share mode) must be applied after it.
//
// Returns 1 when the text configuration was compiled (start-up must call
// WriteConfig), 0 when the image was loaded. A load replaces CFG's fields,
// EDIT, GRP, QWK and AREAS only when the whole image was read and checked;
// nothing is changed by an image that is found wanting. Never fails: a
// missing or damaged image, a missing configuration file, all lead to a
// compile (a missing configuration file gives a record of defaults).
int ReadConfig(int* force);

// The loading half of ReadConfig: loads the image when it is current.
// Returns true when it was loaded; false when the configuration must be
// compiled, and then nothing was changed (`force` may have been raised to
// 2, as ReadConfig says).
bool LoadConfigImage(int* force);

// Derives the area scan flags from the scan pattern lists, frees the lists
// that only served the compile (exclude, include, e-mail and news patterns,
// the three scan and three personal-mail scan lists, the renames), then
// writes the image: into a new file beside the old one (mode 0600), synced,
// then renamed over it. The group item file ("KESTRAND.KSO") that a compile
// wrote goes into place in the same step, after the image.
//
// Returns true when the new image is in place. On failure (the directory
// not writable, the disk full, a dependency path longer than its stored
// field) nothing is renamed: the old image and group file stay as they were,
// the next start compiles again, and the reason is written to the log and
// to the compiler's output ("\n\376 ..."); the caller only decides whether
// to show more.
//
// Start-up calls it when ReadConfig, ReadLanguage or ReadKeys returned
// non-zero, then calls FreeConfigDependencies.
bool WriteConfig();

// Empties the list of files the configuration depends on (after
// WriteConfig, or when no image is written).
void FreeConfigDependencies();

// The full path of the image that ReadConfig and WriteConfig use.
std::string ConfigImagePath();

// The image that belongs to the main configuration file `cfg_path`: the
// same path and name with the extension ".KSO", spelled ".kso" (a name the
// program makes up) unless a file of another case is there.
std::string ConfigImageNameFor(const std::string& cfg_path);

// The checksum an image ends in: the CRC-32 (as CRC32 of the class library,
// all bits set before and inverted after) of the bytes before it.
uint32_t ConfigImageChecksum(const void* bytes, size_t size);

// The 12-byte and 9-byte identity texts that this build writes into the
// header and expects there (each NUL-terminated within its field). Fixed at
// build time: an image-format version and a hash of the stored layouts and
// of the keyword, language and key tables.
const char* ConfigImageIdDate();
const char* ConfigImageIdTime();
