/*
 * Reads, compares, matches, prints and packs four-part addresses written as zone:net/node.point
 * with an optional domain. parse changes only the parts that the text names or implies, so a short
 * form is completed from what the object already holds, while reset_parse starts from zeros. The
 * parts are stored as signed 16-bit values but compared and printed as unsigned. FTN_ANY and
 * FTN_UNKNOWN are reserved values that stand for '*' and '?' in text.
 */
#include "foundation/util/ftn_addr.h"

#include <cstdio>
#include <cstring>

#include "foundation/util/byte_order.h"

void ftn_addr::set(int16_t z, int16_t n, int16_t nd, int16_t p) {
  zone = z;
  net = n;
  node = nd;
  point = p;
}

void ftn_addr::copy(const ftn_addr& other) { *this = other; }

void ftn_addr::set_all(int16_t value) { set(value, value, value, value); }

void ftn_addr::reset() { set_all(0); }

// Reads up to the first non-digit, so the part need not be terminated. When it returns false,
// field keeps its value, which is what lets parse inherit missing parts.
bool ftn_addr::parse_part(int16_t& field, const char* text) {
  if (text == nullptr) return false;
  if (*text == '*') {
    field = FTN_ANY;
    return true;
  }
  if (*text == '?') {
    field = FTN_UNKNOWN;
    return true;
  }
  if (*text < '0' || *text > '9') return false;
  // Accumulating modulo 2^16 gives the low 16 bits of the decimal value without
  // the overflow that a long digit run would cause in a wider accumulator.
  uint16_t value = 0;
  for (; *text >= '0' && *text <= '9'; ++text)
    value = static_cast<uint16_t>(value * 10u + static_cast<unsigned>(*text - '0'));
  // Values above 32767 turn negative here: 40000 is stored as -25536 and printed as 40000 again.
  field = static_cast<int16_t>(value);
  return true;
}

namespace {

void copy_domain(char* domain, size_t size, const char* from, size_t len) {
  if (domain == nullptr || size == 0) return;
  if (len > size - 1) len = size - 1;
  std::memcpy(domain, from, len);
  domain[len] = '\0';
}

// The cast makes bytes from 128 up count as text where char is signed; otherwise they would be
// negative and end the scan.
bool ends_scan(char c) { return static_cast<unsigned char>(c) <= 32; }

}  // namespace

// In "2:5020/1042.7@fidonet" the ':' sets zone 2 and reads ahead to net 5020, the '/' sets node
// 1042, the '.' sets point 7 and the '@' copies the domain. seg marks where the current part
// begins. A leading ".7" changes only the point and keeps zone, net and node.
const char* ftn_addr::parse(const char* text, char* domain, size_t domain_size) {
  static const char kEmpty[] = "";
  if (text == nullptr) return domain ? domain : kEmpty;

  bool got_zone = false, got_net = false, got_node = false;
  bool point_sep = false, got_domain = false;
  const char* p = text;
  const char* seg = text;

  // The wildcards are only a starting value; parts that follow in the text overwrite them.
  if (*p == '*') set_all(FTN_ANY);

  while (!ends_scan(*p)) {
    switch (*p) {
      case '#':
        copy_domain(domain, domain_size, seg, static_cast<size_t>(p - seg));
        got_domain = true;
        seg = ++p;
        break;
      case ':':
        got_zone = parse_part(zone, seg);
        // The net is read ahead because no '/' may follow, as in "2:5020".
        if (p[1] != '\0') got_net = parse_part(net, p + 1) || got_net;
        seg = ++p;
        break;
      case '/':
        if (!got_net) got_net = parse_part(net, seg);
        if (p[1] != '\0') got_node = parse_part(node, p + 1) || got_node;
        seg = ++p;
        break;
      case '.':
        if (!got_node && p != seg) got_node = parse_part(node, seg);
        if (p[1] != '\0') parse_part(point, p + 1);
        point_sep = true;
        seg = ++p;
        break;
      case '@': {
        // A lone number in front of the domain is a node, as in "12@fidonet".
        if (!got_zone && !got_net && !got_node && !point_sep) got_node = parse_part(node, seg);
        const char* d = ++p;
        while (!ends_scan(*p) && *p != ',') ++p;
        copy_domain(domain, domain_size, d, static_cast<size_t>(p - d));
        got_domain = true;
        // The scan resumes at the character that ended the domain; a ','
        // then starts a new segment like any other skipped character.
        break;
      }
      case '{':
        // A braced comment ends at its '}' or, when unterminated, at the end
        // of the text; never beyond it.
        while (*p != '\0' && *p != '}') ++p;
        if (*p == '}') ++p;
        break;
      case '<':
        // Parts read so far stay set, but the defaults after the loop are not applied.
        return kEmpty;
      default:
        ++p;
        break;
    }
  }

  // A text without any separator is a node number in the current net.
  if (!got_zone && !got_net && !got_node && !point_sep) got_node = parse_part(node, seg);
  if (got_zone && !got_net) net = 0;
  if (got_zone && !got_node) {
    // A wildcard net spreads downwards: "2:*" ends as zone 2 with net, node and point all FTN_ANY,
    // while "2:5020" gets node 0 and point 0.
    node = (net == FTN_ANY) ? FTN_ANY : 0;
    got_node = true;
  }
  // A newly named node drops the old point, so "1042" does not inherit one from the previous
  // address.
  if (got_node && !point_sep) point = (node == FTN_ANY) ? FTN_ANY : 0;
  // A text with its own zone must not keep the domain of an earlier address; without a zone, the
  // buffer's domain stays.
  if (domain != nullptr && domain_size > 0 && got_zone && !got_domain) domain[0] = '\0';
  return domain ? domain : kEmpty;
}

const char* ftn_addr::reset_parse(const char* text, char* domain, size_t domain_size) {
  reset();
  return parse(text, domain, domain_size);
}

// The sign gives the order and the size tells which part differs first, from 1 for zone to 4 for
// point: 2:5020/1 against 2:5030/1 returns -2.
int ftn_addr::compare(const ftn_addr& a, const ftn_addr& b) {
  const int16_t fa[4] = {a.zone, a.net, a.node, a.point};
  const int16_t fb[4] = {b.zone, b.net, b.node, b.point};
  for (int i = 0; i < 4; ++i) {
    const uint16_t x = static_cast<uint16_t>(fa[i]);
    const uint16_t y = static_cast<uint16_t>(fb[i]);
    if (x != y) return x < y ? -(i + 1) : (i + 1);
  }
  return 0;
}

// The arguments are not interchangeable: FTN_ANY acts as a wildcard only in the pattern.
bool ftn_addr::match(const ftn_addr& address, const ftn_addr& pattern) {
  auto field = [](int16_t have, int16_t want) { return want == FTN_ANY || want == have; };
  return field(address.zone, pattern.zone) && field(address.net, pattern.net) &&
         field(address.node, pattern.node) && field(address.point, pattern.point);
}

namespace {

// Appends to a bounded buffer; text that does not fit is cut, the buffer stays
// terminated.
struct Out {
  char* buf;
  size_t size;
  size_t len = 0;

  void put(const char* s) {
    for (; *s != '\0'; ++s) {
      // Keeps room for the terminator. It relies on size being at least 1 and on the caller having
      // terminated buf before the first put.
      if (len + 1 >= size) return;
      buf[len++] = *s;
      buf[len] = '\0';
    }
  }
  void number(int16_t v) {
    if (v == FTN_ANY) return put("*");
    if (v == FTN_UNKNOWN) return put("?");
    char tmp[8];
    std::snprintf(tmp, sizeof tmp, "%u", static_cast<unsigned>(static_cast<uint16_t>(v)));
    put(tmp);
  }
};

}  // namespace

char* ftn_addr::make_string(char* buf, size_t size, const char* domain, int kind) const {
  if (buf == nullptr || size == 0) return buf;
  buf[0] = '\0';
  // An address with net 0 prints as an empty text, whatever its other parts hold.
  if (net == 0) return buf;
  Out out{buf, size};
  const bool has_domain = domain != nullptr && domain[0] != '\0';
  if (kind == FTN_DOMAIN_FRONT && has_domain) {
    out.put(domain);
    out.put("#");
  }
  // Zone 0 and point 0 are left out, so net 5020, node 1 alone prints as "5020/1".
  if (zone != 0) {
    out.number(zone);
    out.put(":");
  }
  out.number(net);
  out.put("/");
  out.number(node);
  if (point != 0) {
    out.put(".");
    out.number(point);
  }
  if (kind == FTN_DOMAIN_BEHIND && has_domain) {
    out.put("@");
    out.put(domain);
  }
  return buf;
}

std::string ftn_addr::make_string(const char* domain, int kind) const {
  const size_t dlen = domain ? std::strlen(domain) : 0;
  std::string s(FTN_ADDR_TEXT_SIZE + dlen + 1, '\0');
  make_string(s.data(), s.size(), domain, kind);
  // The buffer was sized for the longest case, so the string is cut back to the text actually
  // written.
  s.resize(std::strlen(s.c_str()));
  return s;
}

// Writes zone, net, node and point in that order, two bytes each; decode depends on the same
// order.
void ftn_addr::encode(uint8_t out[8]) const {
  const int16_t f[4] = {zone, net, node, point};
  for (int i = 0; i < 4; ++i) put_le16(out + 2 * i, static_cast<uint16_t>(f[i]));
}

ftn_addr ftn_addr::decode(const uint8_t in[8]) {
  auto get = [in](int i) { return get_le16s(in + 2 * i); };
  ftn_addr a;
  a.set(get(0), get(1), get(2), get(3));
  return a;
}
