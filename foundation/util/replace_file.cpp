/*
 * Creates a BesideFile, writes the bytes, finishes it and installs it; the first failing step
 * skips the rest.
 */
#include "foundation/util/replace_file.h"

#include "foundation/util/beside_file.h"

bool replace_file(const char* path, const void* data, size_t n, int* error, int permission, bool sync) {
  BesideFile out;
  bool ok = out.create(path, permission);
  if (ok && n > 0 && out.file().fwrite(data, 1, n) != n) ok = false;
  ok = ok && out.finish(sync) && out.install();
  if (!ok && error) *error = out.error();
  return ok;
}
