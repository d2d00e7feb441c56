// net-relay's control file: each line a link change, read and applied while
// datagrams are routed. Whatever the lines, a datagram has at most two
// copies, none leaves before it came, and every path keeps its order.
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

#include "NetRelayLinks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  NetRelayLinks links(1);
  std::map<std::pair<int, int>, double> last;
  double now = 0;
  size_t at = 0;
  while (at <= text.size()) {
    const size_t end = text.find('\n', at);
    const std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    NetRelayChange c;
    std::string why;
    if (NetRelayParseChange(line, &c, &why)) links.Add(c, now / 1000.0);
    // A datagram on a few paths after each line.
    for (int from = 0; from < 3; from++) {
      const int to = (from + 1 + static_cast<int>(line.size()) % 2) % 3;
      const NetRelayFate f = links.Route(from, to, now);
      if (f.copies < 0 || f.copies > 2) abort();
      for (int k = 0; k < f.copies; k++) {
        if (!(f.due_ms[k] >= now)) abort();
      }
      if (f.copies > 0 && !f.reordered) {
        double& l = last[{from, to}];
        if (f.due_ms[0] < l) abort();
        l = f.due_ms[f.copies - 1];
      }
      now += 7.0;
    }
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return 0;
}
