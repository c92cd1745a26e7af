#include "importers/kareafile.h"

namespace {

// No importer of another program's files is built in yet: every name is
// unknown, and the caller reports that.
int run_importer(kareafile&, uint16_t, char*) { return 0; }

}  // namespace

void kareafile::install_importers() { entry_ = run_importer; }
