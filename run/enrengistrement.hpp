#pragma once
// Game records: one score per finished game, the number of games, and the average recomputed at every
// scene start.
#include "platform/runtime/component.hpp"

namespace tessaro {

class Enrengistrement : public ComponentOf<Enrengistrement> {
  public:
    int x = 0;          // loop index over the recorded games
    float Moyenne = 0;  // running sum, then the average score
    int nbrParties = 0; // the number of games read at scene start

    void enrengistrement(int Score); // records one finished game
    void start() override;
};

} // namespace tessaro
