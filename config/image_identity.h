// What makes a compiled configuration image fit this build: a description
// of every stored layout (the record's fields by name, kind and width, the
// entries of each list, the tables, the forms of the stored objects) and of
// the tables a stored value refers into (keywords, language ids, key and
// command names). Two builds that agree on all of it read each other's
// images; any difference gives another identity, and the image is compiled
// over.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Bump when the stored form of the image or of an object it holds (editor
// settings, groups, QWK settings, area list, key lists) changes in a way the
// layout description below cannot see.
inline constexpr uint32_t kImageFormatVersion = 2;

// The layout description, one line per field or entry ("record
// adept_user i32 4" and the like), for the identity and for tests.
const std::string& ImageLayoutDescription();

// The CRC-32 of the layout description and of the tables.
uint32_t ImageIdentityHash();

// The bytes the record's fields take after the header (without the zeros
// that fill the record block).
size_t ImageRecordFieldBytes();

// The stored size of one entry of the list `name` by its layout ("aka",
// "events" ...), 0 for an unknown name: tests compare it with the sizes the
// image declares.
size_t ImageEntryBytes(const char* name);
