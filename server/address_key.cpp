/*
 * Turns an address text into a counting key through one parse, whose failure returns the text
 * unchanged.
 */
#include "server/address_key.hpp"

#include "server/asio.hpp"

namespace tessaro::server {

std::string addressKey(const std::string& address) {
    asio::error_code ec;
    const asio::ip::address parsed = asio::ip::make_address(address, ec);
    if (ec || parsed.is_v4())
        return address;
    const asio::ip::address_v6 v6 = parsed.to_v6();
    if (v6.is_v4_mapped())
        return asio::ip::make_address_v4(asio::ip::v4_mapped, v6).to_string();
    asio::ip::address_v6::bytes_type bytes = v6.to_bytes();
    // Bytes 8 to 15 are the low 64 bits, which differ within one /64.
    for (size_t i = 8; i < bytes.size(); ++i)
        bytes[i] = 0;
    return asio::ip::address_v6(bytes).to_string() + "/64";
}

} // namespace tessaro::server
