/*
 * Compares the version a database records with the given steps, runs those above it in order, and
 * then records the last one reached. The version is written once, after every step has succeeded.
 * No transaction is opened or ended here: on false, the caller has to roll back the steps that
 * already ran.
 */
#include "server/schema.hpp"

namespace tessaro::server {

bool upgradeSchema(SchemaTarget& target, std::span<const SchemaStep> steps, std::string* note,
                   std::string* error) {
    auto fail = [&](std::string text) {
        if (error)
            *error = std::move(text);
        return false;
    };
    std::string why;
    std::optional<int> found = target.version(&why);
    if (!found)
        return fail("cannot read the schema version: " + why);
    // Takes the last step as the highest, so the steps must be in ascending order.
    const int latest = steps.empty() ? 0 : steps.back().version;
    if (*found > latest)
        return fail("the database has schema version " + std::to_string(*found) + ", newer than the " +
                    std::to_string(latest) + " this server knows: run a newer tessaro-server");
    int at = *found;
    for (const SchemaStep& step : steps) {
        if (step.version <= at)
            continue;
        // The short circuit matters: a step's code runs only once its SQL has succeeded, since it
        // may need the columns that SQL adds.
        if (!target.run(step.sql, &why) || (step.code && !step.code(target, &why)))
            return fail("schema step " + std::to_string(step.version) + " failed: " + why);
        at = step.version;
    }
    if (at == *found) {
        if (note)
            note->clear();
        return true;
    }
    if (!target.setVersion(at, &why))
        return fail("cannot record the schema version: " + why);
    if (note)
        *note = *found == 0 ? "schema at version " + std::to_string(at) + " (was unversioned or new)"
                            : "upgraded the schema from version " + std::to_string(*found) + " to " +
                                  std::to_string(at);
    return true;
}

} // namespace tessaro::server
