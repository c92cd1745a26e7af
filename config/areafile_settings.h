// The settings the area-file importers work with, taken from the
// configuration: the one fill that every caller of an importer makes first
// (the AREAFILE handler before each line, quick install before it reads the
// AREAS.BBS the user named), so no importer ever meets slots left unset.
#pragma once

class kareafile;

// Fills the settings slots of `af` from CFG and the reader's options: the
// quiet flag, share mode, *.MSG type, Hudson user kind, Squish user number,
// main address, default attributes by kind, and the ten path slots, which
// point at the configuration's own path settings (an importer that fills an
// empty one changes the setting). CFG must be set and outlive the slots' use.
void FillAreafileSettings(kareafile& af);
