#pragma once
// Leaderboard client. This first version offers what the run and the track read; it stays offline.
#include <string>
#include <vector>

#include "leaderboard/protocol.hpp"
#include "platform/component.hpp"

namespace tessaro {

class ConnexionServer : public ComponentOf<ConnexionServer> {
public:
    std::vector<PlayerScore> week;
    std::vector<std::string> friendsList;
    bool isConnected = false;
    int Id = -1;
    void ConnectAndSendHighScore() {}
    // What tools report: the rank label's text, the id and whether a table arrived.
    std::string rankText() const { return {}; }
    int playerId() const { return Id; }
    bool online() const { return isConnected; }
};

} // namespace tessaro
