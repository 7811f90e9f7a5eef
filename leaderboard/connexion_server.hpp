#pragma once
// The leaderboard client: resolves the score server at load, reads the player's pseudo and id at start,
// fetches the table and uploads the best score on worker threads, and shows what they bring back from
// its per-frame step.
//
// Threads. The exchanges run as jobs of the runtime's Workers service, which main owns: one fetch and
// one upload at a time for the whole process (a request meanwhile waits, the latest one only), so a slow
// server never makes workers pile up, and each exchange ends within its deadline, connect included.
// Workers share one reference-counted state block with the client and nothing else: no scene object,
// widget, saved preference or Log of the runtime. They publish their data under the block's lock, then
// raise an atomic flag; the frame step takes each flag with an exchange before acting on it, so a result
// that arrives meanwhile is never lost. A scene reload drops the client, never waits for a worker; the
// block lives on until its last worker ends, and what a worker produces after that is dropped (except a
// new player id, kept for the next client in the leaderboard's Session in connexion_server.cpp).
//
// Refused pseudo. The server keeps pseudos unique and answers an upload without an id whose pseudo it
// already holds by closing the connection without a reply. So when such an upload was connected and
// sent whole and the server then closed before any byte or answered something that is no id, the
// pseudo counts as refused: the frame step forgets it ("Name" deleted) and shows the prompt with
// MustHave again, as if the player had none. A failed connect or send, a time-out or a reset refuses
// nothing and the pseudo stays. (A server that closes for another reason, such as its upload rate
// limit, also reads as a refusal: the player then chooses a pseudo again.)
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "leaderboard/input_field_name.hpp"
#include "leaderboard/protocol.hpp"
#include "platform/component.hpp"
#include "platform/net.hpp"
#include "platform/widgets.hpp"

namespace tessaro {

namespace leaderboard {
struct ClientState;
} // namespace leaderboard

class ConnexionServer : public ComponentOf<ConnexionServer> {
  public:
    ConnexionServer();
    // A copy is a new client: same settings and references, a state block of its own.
    ConnexionServer(const ConnexionServer& other);
    ~ConnexionServer() override;

    // The last table received, highest score first; main thread only (the spawner and the table view
    // read it there).
    std::vector<PlayerScore> week;
    std::vector<std::string> friendsList;              // the friends' pseudos, read at load
    int port = 4444;                                   // the score server's port
    static constexpr std::string_view separator = "-"; // between the fields of a row
    Text* MonClassement = nullptr;                     // the player's rank on the main menu
    // The main thread's view of the id and of the connection, brought up to date by every frame step
    // and every handler; the workers' side lives in the state block.
    int Id = 0;                              // the player's id on the server, -1: none yet
    bool isBuiled = true;                    // the decimal convention and platform field of the uploads
    bool isConnected = false;                // a table has arrived (a failed upload clears it)
    GameObject* Pseudo = nullptr;            // the pseudo prompt
    GameObject* Classement = nullptr;        // the leaderboard screen
    GameObject* Basique = nullptr;           // the main screen, hidden while the prompt shows
    InputField* newPseudo = nullptr;         // the prompt's field
    GameObject* MustHave = nullptr;          // the prompt's refusal line
    GameObject* ButtonScoreBoard = nullptr;  // the leaderboard entry
    GameObject* PanelLowerVersion = nullptr; // the update-required panel
    // Time-outs of every connect, send and receive, and the size cap of a table reply; the decimal
    // convention, the version and the platform are filled in at start.
    protocol::ClientSettings limits;

    void ConnectAndSendHighScore(); // uploads the best score (every game over, and TryConnect)
    // Widget handlers.
    void TryConnect();   // the leaderboard entry: opens the board once a table is there, else uploads
    void CreatePseudo(); // the prompt's confirm: checks and keeps the typed pseudo
    void openUrl();      // opens the store page
    // Stores "id" = -1 and forgets the pseudo (kept by the server for the old id), in memory as well.
    void resetId();

    // What tools report: the rank label's text, the id and whether a table arrived.
    std::string rankText() const { return rank_; }
    int playerId() const { return Id; }
    bool online() const { return isConnected; }
    // The application's store page.
    std::string storePage() const;
    const std::string& pseudo() const { return Name; }

    void awake() override;
    void start() override;
    void update() override;
    void references(References& r) override;

  private:
    void getInformation();   // starts a table fetch
    void FindMyClassement(); // the player's rank from the table
    void refreshView();
    void drainWorkerLog();
    void claimUnclaimedId();
    // Clears the pseudo in memory, in the state block and in the saved preferences ("Name" deleted).
    void forgetPseudo();

    std::shared_ptr<leaderboard::ClientState> state_;
    std::vector<NetAddress> addresses; // the server's host name resolved at load
    std::optional<NetAddress> ip;      // the first of them: every connection goes there
    // Main-thread copies; the workers read theirs from the state block.
    std::string Name;          // the player's pseudo
    int Games = 0;             // "nbrParties" read at start
    bool isMoreThan10 = false; // a table arrived and ten games were played: the entry shows
    bool lowerVersionShown_ = false;
    std::string rank_;
};

} // namespace tessaro
