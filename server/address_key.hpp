#pragma once
// The address a client is counted under (its connections, its upload rate, its log lines). An IPv4
// address is its own key; an IPv6 client is given a whole /64 by its provider and can pick any address
// in it, so IPv6 addresses are counted by their /64 ("2001:db8:1:2::/64"); an IPv4-mapped IPv6 address
// (a dual-stack listener) is the IPv4 address it carries. A text that is no address is its own key.
#include <string>

namespace tessaro::server {

std::string addressKey(const std::string& address);

} // namespace tessaro::server
