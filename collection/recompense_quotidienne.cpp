#include "collection/recompense_quotidienne.hpp"

#include "collection/skin.hpp"
#include "foundations/keys.hpp"
#include "foundations/saved_progress.hpp"
#include "platform/runtime.hpp"

namespace tessaro {

void recompenseQuotidienne::awake() {
    Preferences& prefs = runtime().prefs();
    std::vector<std::string> names = skin ? skin->catalogueNames() : std::vector<std::string>{};
    runFirstLaunch(prefs, names, formatDateTime(runtime().calendar().now()));
    if (tutorial)
        tutorial->setEnabled(tutorialWanted(prefs));
}

} // namespace tessaro
