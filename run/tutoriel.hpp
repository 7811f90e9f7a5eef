#pragma once
// The first game's tutorial. This first version only exists to be switched on or off at load.
#include "platform/component.hpp"

namespace tessaro {

class Tutoriel : public ComponentOf<Tutoriel> {};

} // namespace tessaro
