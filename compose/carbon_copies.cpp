#include "compose/carbon_copies.h"

#include "message/reader_msg.h"

int32_t ExpandCarbonCopies(ReaderMsg&, std::vector<std::unique_ptr<ReaderMsg>>& copies) {
  copies.clear();
  return 0;
}
