/*
 * Unpacks an area record with fixed offsets into an EchoAreaRecord. The header's read_all runs
 * decode on the records of a file; area_kind and fill then turn the decoded values into what an
 * area definition holds. lengths_fit looks at the length bytes alone and decodes nothing.
 */
#include "importers/echo_area_record.h"

#include "config/area_defs.h"
#include "importers/foreign_record.h"
#include "msgbase/kmb_area.h"

namespace {

struct Text {
  size_t off, width;
};
// The widths include the length byte: a tag has at most 40 characters, and the description takes
// bytes 41 to 101, right before the kind byte at 102.
constexpr Text kTag{0, 41}, kDesc{41, 61}, kPath{104, 61}, kOrigin{169, 61};

}  // namespace

EchoAreaRecord EchoAreaRecord::decode(const ForeignRecord& rec) {
  EchoAreaRecord a;
  const auto tag = rec.counted_whole(kTag.off, kTag.width);
  const auto desc = rec.counted_whole(kDesc.off, kDesc.width);
  const auto path = rec.counted_whole(kPath.off, kPath.width);
  const auto origin = rec.counted_whole(kOrigin.off, kOrigin.width);
  a.whole = tag && desc && path && origin;
  if (a.whole) {
    a.tag = *tag;
    a.desc = *desc;
    a.path = *path;
    a.origin = *origin;
  }
  a.kind = rec.u8(102);
  a.base = rec.u8(103);
  a.addr = rec.addr(230);
  return a;
}

bool EchoAreaRecord::lengths_fit(const ForeignRecord& rec) {
  for (const Text& t : {kTag, kDesc, kPath, kOrigin})
    if (rec.u8(t.off) > t.width - 1) return false;
  return true;
}

uint32_t EchoAreaRecord::area_kind() const { return kind == 1 ? AREA_NET : kind == 2 ? AREA_LOCAL : AREA_ECHO; }

void EchoAreaRecord::fill(AreaDef& def) const {
  def.set_desc(desc.c_str());
  def.set_echoid_always(tag.c_str());
  def.set_origin(origin.c_str());
  def.aka = addr;
}
