/*
 * Converts text to a single-line form and back. escapeLine goes byte by byte but copies valid
 * multi-byte UTF-8 sequences whole, and unescapeLine undoes the escapes in one pass, giving up at
 * the first one it cannot read.
 */
#include "platform/util/line_text.hpp"

#include "platform/util/unicode.hpp"

namespace tessaro {

std::string escapeLine(std::string_view text, bool escapeSpaces) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b >= 0x80) {
            // A byte that starts no valid sequence falls through and is escaped alone, so the scan
            // resumes at the very next byte and can pick up valid text there.
            unicode::Sequence seq = unicode::sequenceAt(text, i);
            if (seq.c) {
                out.append(text.substr(i, seq.length));
                i += seq.length;
                continue;
            }
        }
        // Advanced before the switch because its cases continue the loop directly; moving this
        // below would make them loop forever.
        ++i;
        switch (b) {
        case '\\':
            out += "\\\\";
            continue;
        case '\n':
            out += "\\n";
            continue;
        case '\r':
            out += "\\r";
            continue;
        case '\t':
            out += "\\t";
            continue;
        case ' ':
            out += escapeSpaces ? "\\s" : " ";
            continue;
        default:
            break;
        }
        // A high byte that reaches this point belongs to no valid sequence. DEL, 0x7F, becomes
        // \x7F: the high half is 7 and the low half 15, which is F. The byte must be unsigned
        // here, or the shift could give a negative index.
        if (b < 0x20 || b >= 0x7F) {
            out += "\\x";
            out += hex[b >> 4];
            out += hex[b & 15];
        } else {
            out += static_cast<char>(b);
        }
    }
    return out;
}

std::optional<std::string> unescapeLine(std::string_view line) {
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        return -1;
    };
    std::string out;
    out.reserve(line.size());
    for (size_t i = 0; i < line.size(); ++i) {
        // Ordinary bytes are copied unchecked, so a raw newline or invalid UTF-8 in the input
        // passes through.
        if (line[i] != '\\') {
            out += line[i];
            continue;
        }
        if (++i == line.size())
            return std::nullopt;
        switch (line[i]) {
        case '\\':
            out += '\\';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case 't':
            out += '\t';
            break;
        case 's':
            out += ' ';
            break;
        case 'x': {
            // Here i stands on the x. Each digit's position is checked before it is read, so a
            // short escape such as \x4 at the end of the line is refused.
            int hi = i + 1 < line.size() ? digit(line[i + 1]) : -1;
            int lo = i + 2 < line.size() ? digit(line[i + 2]) : -1;
            if (hi < 0 || lo < 0)
                return std::nullopt;
            // For \x41 this is 4 * 16 + 1 = 65, the letter A. Skipping two leaves i on the last
            // digit, and the loop's own step moves past it.
            out += static_cast<char>(hi * 16 + lo);
            i += 2;
            break;
        }
        default:
            return std::nullopt;
        }
    }
    return out;
}

} // namespace tessaro
