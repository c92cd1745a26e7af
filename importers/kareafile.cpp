/*
 * Turns the keyword hash of an AREAFILE line into a call of the matching reader on the kareafile
 * object. install_importers stores run_importer as the entry; from then on dispatch passes it the
 * hash and the rest of the line, and it looks up the row through find_importer. Until that call
 * dispatch returns 0 for every hash, unless set_entry has supplied another entry. The table is
 * constant and checked while compiling.
 */
#include "config/kareafile.h"

#include <array>

#include "foundation/util/crc.h"

namespace {

// The programs an AREAFILE line may name, by the keyword hash of the name.
// A row whose importer were not built would keep a null importer, so that
// its line is reported like a misspelt name rather than silently ignored.
constexpr std::array<AreafileImporter, 33> kImporters = {{
    {"AreasBBS", 0xF77C, &kareafile::read_areasbbs},
    {"D'Bridge", 0x48DA, &kareafile::read_dbridge},
    {"DBRIDGE", 0xD365, &kareafile::read_dbridge},
    {"Dutchie", 0x0B08, &kareafile::read_dutchie},
    {"Ezycom", 0xC81B, &kareafile::read_ezycom},
    {"FrontDoor", 0x8A35, &kareafile::read_frontdoor},
    {"FastEcho", 0xF2F0, &kareafile::read_fastecho},
    {nullptr, 0x8007, &kareafile::read_fastecho},  // any word of this hash
    {"FidoPCB", 0x842E, &kareafile::read_fidopcb},
    {"FMail", 0xC534, &kareafile::read_fmail},
    {"GEcho", 0x5AEC, &kareafile::read_gecho},
    {"IMAIL", 0xE905, &kareafile::read_imail},
    {"InterMail", 0x08E9, &kareafile::read_intermail},
    {"LoraBBS", 0x04B7, &kareafile::read_lorabbs},
    {"Maximus", 0xA43B, &kareafile::read_maximus},
    {"ME2", 0xDC5B, &kareafile::read_me2},
    {"OPUS", 0x1254, &kareafile::read_opus},
    {"PCBoard", 0x84EC, &kareafile::read_pcboard},
    {"Portal", 0x7747, &kareafile::read_portal},
    {"ProBoard", 0xFFC9, &kareafile::read_proboard},
    {"QFront", 0x3320, &kareafile::read_qfront},
    {"QuickBBS", 0x21A4, &kareafile::read_quickbbs},
    {"RA-ECHO", 0x4FDF, &kareafile::read_raecho},
    {"RAECHO", 0x701F, &kareafile::read_raecho},
    {"RemoteAccess", 0xECD0, &kareafile::read_remoteaccess},
    {"Squish", 0xFCF6, &kareafile::read_squish},
    {"SuperBBS", 0x497F, &kareafile::read_superbbs},
    {"timEd", 0xE977, &kareafile::read_timed},
    {"TMAIL", 0xE837, &kareafile::read_tmail},
    {"TosScan", 0x43DD, &kareafile::read_tosscan},
    {"WMail", 0xB167, &kareafile::read_wmail},
    {"AdeptXBBS", 0x61F5, &kareafile::read_adeptxbbs},
    {"XMail", 0x9D56, &kareafile::read_xmail},
}};

// Rows without a keyword are skipped, since there is no name to hash; the 0x8007 row therefore
// rests on its number alone.
constexpr bool table_hashes_match() {
  for (const AreafileImporter& row : kImporters)
    if (row.keyword && keyword_hash(row.keyword) != row.hash) return false;
  return true;
}
static_assert(table_hashes_match(), "a row's hash is not the keyword hash of its name");

// The result 1 means only that a reader was called: readers return void, so one that gives up on a
// file it cannot open still yields 1.
int run_importer(kareafile& self, uint16_t hash, char* rest) {
  const AreafileImporter* row = kareafile::find_importer(hash);
  if (!row || !row->read) return 0;
  // Readers take a writable char*, so a null rest becomes a local empty string, which lives until
  // the call returns.
  char empty[1] = {0};
  (self.*(row->read))(rest ? rest : empty);
  return 1;
}

}  // namespace

// The first row with the hash wins; 0xD365, for example, gives the DBRIDGE row and so
// read_dbridge. The pointer refers to the static table and stays valid.
const AreafileImporter* kareafile::find_importer(uint16_t hash) {
  for (const AreafileImporter& row : kImporters)
    if (row.hash == hash) return &row;
  return nullptr;
}

const AreafileImporter* kareafile::importer_table(size_t& count) {
  count = kImporters.size();
  return kImporters.data();
}

void kareafile::install_importers() { entry_ = run_importer; }
