/*
 * Clears the preferences, flushes them, then starts loading SampleScene, in that order, through
 * the runtime.
 */
#include "shell/reinitialisation.hpp"

#include "foundations/names.hpp"
#include "platform/runtime/runtime.hpp"

namespace tessaro {

void reinitialisation::Réinitialiser() {
    Runtime& rt = runtime();
    rt.prefs().deleteAll();
    rt.prefs().flush();
    rt.loadSceneAsync(names::SampleScene);
}

} // namespace tessaro
