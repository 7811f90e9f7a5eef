#pragma once
// Versioned schema steps. A database records the version of the last step applied; opening runs the
// steps past it, in order, inside one transaction that also records the new version, so an old
// database is upgraded in place and a failed step leaves it as it was. A database newer than the last
// step this server knows is refused rather than used.
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tessaro::server {

class SchemaTarget;

struct SchemaStep {
    int version;     // 1, 2, ... with no gaps
    const char* sql; // one or more statements
    // Work that SQL alone cannot do, run after the statements (null: none).
    bool (*code)(SchemaTarget& target, std::string* error) = nullptr;
};

// The database the steps run on; the caller has opened the transaction.
class SchemaTarget {
  public:
    virtual ~SchemaTarget() = default;
    virtual bool run(const char* sql, std::string* error) = 0;
    // One statement with text parameters $1, $2, ... bound in that order.
    virtual bool run(const char* sql, std::span<const std::string> parameters, std::string* error) = 0;
    // Every row of a query, each column as text (NULL as an empty text).
    virtual bool query(const char* sql, std::vector<std::vector<std::string>>& rows, std::string* error) = 0;
    // 0 for a database that records no version yet.
    virtual std::optional<int> version(std::string* error) = 0;
    virtual bool setVersion(int version, std::string* error) = 0;
};

// Applies the missing steps; note says what was done (empty when nothing was).
bool upgradeSchema(SchemaTarget& target, std::span<const SchemaStep> steps, std::string* note,
                   std::string* error);

} // namespace tessaro::server
