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
// already holds by closing the connection without a reply; but a server that stored the upload and went
// down before replying closes alike, and gives the id to the same upload sent again from the same
// address. So when such an upload was connected and sent whole and the server then closed before any
// byte or answered something that is no id, the worker sends the very same upload again at once; only
// when that one is refused too does the pseudo count as refused: the frame step forgets it ("Name"
// deleted) and shows the prompt with MustHave again, as if the player had none. A failed connect or
// send, a time-out or a reset refuses nothing and the pseudo stays; an upload that went out whole and got
// no id is kept in the leaderboard's Session and sent again, values as they were, by the next upload of
// that pseudo, which then sends the newer best under the id. (A server that closes for another reason,
// such as its upload rate limit, also reads as a refusal: the player then chooses a pseudo again.)
//
// The table view (connexion_server_table.cpp) draws the table on the main thread: one copy of the row
// template per row, in a scroll view, in eight sort orders, filtered by a search, with the friends and
// the player's own row marked. Widgets are placed by their layout offset, the interface's local position:
// the first row 100 reference pixels below `first`, each next one 100 lower.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "leaderboard/input_field_name.hpp"
#include "leaderboard/protocol.hpp"
#include "leaderboard/pseudo_rules.hpp"
#include "platform/net.hpp"
#include "platform/render.hpp"
#include "platform/runtime/component.hpp"
#include "platform/runtime/settings.hpp"
#include "platform/ui/widgets.hpp"

namespace tessaro {

class Workers;

namespace leaderboard {
struct ClientState;
// The proof of the player's new best (its text and the score it claims): the client sends it once the
// server holds that best, after its upload. It waits in the workers' service, across scenes, until the
// server answered it; a newer best's proof replaces it.
void offerProof(Workers& workers, std::string proof, int32_t score);
} // namespace leaderboard

class colorTop100;
class RunJournal;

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

    // The table view's widgets.
    GameObject* ScorePlayer = nullptr;             // the row template, carrying a newPlayerScore
    GameObject* attachPoint = nullptr;             // parent of the drawn rows, inside the scroll content
    GameObject* first = nullptr;                   // anchor: the first row is drawn 100 below its position
    ScrollView* scroll = nullptr;                  // the table's scroll view
    GameObject* Content = nullptr;                 // the scroll view's content
    Image* imageHighScore = nullptr;               // sort icon of the best-score column
    Image* imageAverageScore = nullptr;            // sort icon of the average column
    Image* imagePoint = nullptr;                   // sort icon of the points column
    std::string up = picture::ArrowUp;             // icon picture: descending
    std::string down = picture::ArrowDown;         // icon picture: ascending
    std::string upAndDown = picture::ArrowsUpDown; // icon picture: not sorted
    InputField* motClé = nullptr;                  // the search text
    tessaro::colorTop100* colorTop100 = nullptr;   // the platform panel
    GameObject* PseudoLecture = nullptr;           // template of one line of the new-high-score list
    GameObject* referenceLecture = nullptr;        // parent of that list, moved up as the list scrolls by
    GameObject* lectureBox = nullptr; // the list's box and caption, shown only while the list has lines
    Text* watchStatus = nullptr;      // what became of the last WATCH (downloading, none to watch...)
    // The scroll bounds, in the content's local y: the list at its top, and the end of the list (the
    // content stops at contentEnd minus the last row's local y).
    float contentTop = 300;
    float contentEnd = -1197;
    // The new-high-score list rises by this many reference pixels a second through a view this tall,
    // and starts again from below once its last line has passed.
    float lectureSpeed = 60;
    float lectureHeight = 300;

    void ConnectAndSendHighScore(); // uploads the best score (every game over, and TryConnect)
    // Widget handlers.
    void TryConnect();   // the leaderboard entry: opens the board once a table is there, else uploads
    void CreatePseudo(); // the prompt's confirm: checks and keeps the typed pseudo
    // Shows on the prompt the line that says what is wrong with the pseudo (None: hides it).
    void showPseudoProblem(leaderboard::PseudoProblem problem);
    // What the prompt's line says now (None while it is hidden).
    leaderboard::PseudoProblem pseudoProblemShown() const { return shownProblem_; }
    void openUrl(); // opens the store page
    // Stores "id" = -1 and forgets the pseudo (kept by the server for the old id), in memory as well.
    void resetId();

    // The table view's sort buttons: draw the table in an order and set the column icons.
    void ClassByName();                 // Z to A
    void ClassByNameInverted();         // A to Z
    void ClassByHighScore();            // best first; pressed again, worst first; fills the platform panel
    void ClassByHighScoreInverted();    // worst first
    void ClassByAverageScore();         // highest average first; pressed again, lowest first
    void ClassByAverageScoreInverted(); // lowest average first
    void ClassByPoint();                // most points first; pressed again, fewest first
    void ClassByPointInverted();        // fewest points first
    // Draws the table in order Classement (0 to 7; any other value draws it as it is).
    void AffichageClassementByHighScore(int Classement);
    void Resetimage();             // every sort icon to upAndDown
    void recherche();              // the search: the rows whose name holds motClé's text
    void GetAndroid100();          // fills the platform panel from the drawn table
    void NewHighScoreDefilement(); // the list of the players whose best is below the player's
    // The leaderboard screen opens: the table shows, best first the first time, else as last drawn.
    void openTable();
    // A verified row's WATCH: downloads the row's proof on a worker; the runtime's viewer plays it.
    void Watch(const std::string& pseudo);

    // What tools and tests read of the view.
    const std::vector<PlayerScore>& drawnTable() const { return classement; }
    const std::vector<GameObject*>& shownRows() const { return lastGameObject; }
    int lastOrder() const { return _classement; }
    bool invertedRanks() const { return isInverted; }
    // Counts the drawings and searches: a tool prints the table each time it changes.
    int64_t tableDrawings() const { return drawings_; }
    GameObject* lastRow() const { return lastPlayer; }
    const std::vector<GameObject*>& lectureLines() const { return lectureLines_; }

    // What tools report: the rank label's text, the id and whether a table arrived.
    std::string rankText() const { return rank_; }
    int playerId() const { return Id; }
    bool online() const { return isConnected; }
    // The application's store page.
    std::string storePage() const;
    static std::string storePageOf(const AppSettings& settings);
    const std::string& pseudo() const { return Name; }

    void awake() override;
    void start() override;
    void update() override;
    void references(References& r) override;

  private:
    void getInformation(); // starts a table fetch
    // The table view's part of the frame step: the scroll bounds, and the new-high-score list.
    void keepScrollInBounds();
    void followNewHighScore();
    void removeShownRows();
    // One drawn row at slot i of the last drawing, placed at the next position below p.
    GameObject* drawRow(size_t i, const PlayerScore& row, float& p);
    void FindMyClassement(); // the player's rank from the table
    void refreshView();
    void drainWorkerLog();
    void sendProofIfDue();   // the proof of the best, once the server holds that best (a job of its own)
    void takeWatch();        // what became of a WATCH's download
    bool claimUnclaimedId(); // true when it took the id an earlier client's upload brought back
    // The run's journal: recording, what the frame step took from the workers is noted; replaying, it
    // is taken from the journal instead of the workers (which a replay has none of).
    bool replaying() const;
    void noteLoad();
    void replayObservation();
    void noteObservation(bool lowerVersion, const std::vector<PlayerScore>* table, bool idArrived,
                         bool pseudoRefused, const std::string& refusedName, bool claimed, bool unreachable);
    // Clears the pseudo in memory, in the state block and in the saved preferences ("Name" deleted).
    void forgetPseudo();

    std::shared_ptr<leaderboard::ClientState> state_;
    RunJournal* journal_ = nullptr;
    bool notedConnected_ = false, notedMoreThan10_ = false, notedUnreachable_ = false; // as last noted
    std::vector<NetAddress> addresses; // the server's host name resolved at load
    std::optional<NetAddress> ip;      // the first of them: every connection goes there
    // Main-thread copies; the workers read theirs from the state block.
    std::string Name;          // the player's pseudo
    int Games = 0;             // "nbrParties" read at start
    bool isMoreThan10 = false; // a table arrived and ten games were played: the entry shows
    bool lowerVersionShown_ = false;
    leaderboard::PseudoProblem shownProblem_ = leaderboard::PseudoProblem::None;
    std::string rank_;

    // The table view.
    std::vector<PlayerScore> classement; // the table as last drawn, in its order: the search goes through it
    bool isInverted = false;             // the last drawn order is ascending: ranks count from the bottom
    int _classement = 0;                 // the last requested order
    std::vector<GameObject*> lastGameObject; // slot i: the row drawn for position i of classement, or null
    GameObject* lastPlayer = nullptr;        // the last row the latest drawing or search made
    int64_t drawings_ = 0;
    bool drawnOnce_ = false;
    int64_t tableReceived_ = 0; // tables moved into week
    int64_t tableShown_ = 0;    // the one the last opening of the screen drew
    int32_t bestSeen_ = 0;      // the saved best score the new-high-score list last answered
    std::vector<GameObject*> lectureLines_;
};

} // namespace tessaro
