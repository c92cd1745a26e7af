/*
 * Detects an edited source by comparing stamps for inequality, so an older stamp counts too.
 */
#include "config/source_stamps.h"

#include "foundation/util/kdir.h"

int FileChanged(file_stamp stored, const char* path) { return get_file_stamp(path) != stored ? 1 : 0; }
