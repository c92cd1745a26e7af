// Carbon copies: the "CC:" lines of a message turned into further messages
// to each recipient. They come with their own part of the program; until
// then a message has no copies.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

struct ReaderMsg;

// Makes one message per carbon-copy recipient of `msg` into `copies` and
// returns their number. For now: none, 0, and `msg` is not changed.
int32_t ExpandCarbonCopies(ReaderMsg& msg, std::vector<std::unique_ptr<ReaderMsg>>& copies);
