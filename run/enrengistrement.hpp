#pragma once
// Game records: one score per finished game, the number of games, and the average recomputed at every
// scene start.
#include "platform/component.hpp"

namespace tessaro {

class Enrengistrement : public ComponentOf<Enrengistrement> {
  public:
    int x = 0;
    float Moyenne = 0;
    int nbrParties = 0;

    void enrengistrement(int Score);
    void start() override;
};

} // namespace tessaro
