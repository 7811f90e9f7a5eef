#include "server/pseudo_key.hpp"

#include <algorithm>
#include <iterator>
#include <unordered_set>

#include "platform/unicode.hpp"
#include "server/case_folding_table.hpp"

namespace tessaro::server {

namespace {

char32_t fold(char32_t c) {
    auto it = std::lower_bound(std::begin(caseFolds), std::end(caseFolds), c,
                               [](const CaseFold& f, char32_t v) { return f.from < v; });
    return it != std::end(caseFolds) && it->from == c ? it->to : c;
}

} // namespace

std::string pseudoKey(std::string_view pseudo) {
    std::string out;
    out.reserve(pseudo.size());
    for (size_t at = 0; at < pseudo.size();) {
        if (auto c = unicode::next(pseudo, at))
            unicode::append(out, fold(*c));
        else
            out += pseudo[at++]; // not UTF-8 (an old row): the byte as it is
    }
    return out;
}

bool fillPseudoKeys(SchemaTarget& target, std::string* error) {
    std::vector<std::vector<std::string>> rows;
    if (!target.query("SELECT id, pseudo FROM players ORDER BY best DESC, id", rows, error))
        return false;
    std::unordered_set<std::string> taken;
    // Many rows per statement: an upgrade of a big table is a few hundred statements, not one per row.
    constexpr size_t perStatement = 500;
    std::vector<std::string> parameters;
    auto flush = [&] {
        if (parameters.empty())
            return true;
        // Both back ends name a VALUES list's columns column1, column2, ...
        std::string sql = "UPDATE players SET pseudo_key = v.column2 FROM (VALUES ";
        for (size_t i = 0; i < parameters.size(); i += 2) {
            if (i)
                sql += ", ";
            sql += "($" + std::to_string(i + 1) + ", $" + std::to_string(i + 2) + ")";
        }
        sql += ") AS v WHERE players.id = CAST(v.column1 AS integer)";
        bool ok = target.run(sql.c_str(), parameters, error);
        parameters.clear();
        return ok;
    };
    for (const auto& row : rows) {
        std::string key = pseudoKey(row.at(1));
        if (!taken.insert(key).second)
            continue;
        parameters.push_back(row.at(0));
        parameters.push_back(std::move(key));
        if (parameters.size() >= 2 * perStatement && !flush())
            return false;
    }
    return flush();
}

} // namespace tessaro::server
