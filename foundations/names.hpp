#pragma once
// Every name the code finds things by, defined once: the scene, the tags that contacts and rays are
// matched against, the objects and widgets that code, the bot and the tests look up, the animators'
// boolean parameters, material properties and the steering keys. Saved keys live in foundations/keys.hpp.
// Character arrays, so a name serves as a text, a string_view or a std::string alike.
#include "platform/material_properties.hpp"

namespace tessaro::names {

inline constexpr char SampleScene[] = "SampleScene"; // the game's one scene, reloaded after every game

// Tags of scene objects.
namespace tag {
inline constexpr char Obstacle[] = "Obstacle";       // ends a running game on contact
inline constexpr char underGround[] = "underGround"; // the volume below the track: a fall ends the game
inline constexpr char gravity[] = "gravity";         // volumes past the edges: the cube starts to fall
inline constexpr char Emeraude[] = "Emeraude";       // a gem: fills the wallet
inline constexpr char saphir[] = "saphir";           // a sapphire: counted, then removed
inline constexpr char rotate[] = "rotate";           // spins the cube for 3 s
inline constexpr char feu[] = "feu";                 // shows the fireworks while the cube is inside
inline constexpr char player[] = "player";           // the player's cube
inline constexpr char Skin[] = "Skin";               // a skin of the catalogue, for the viewer's rays
} // namespace tag

// Boolean parameters of the animation state machines.
namespace param {
inline constexpr char Active[] = "Active";             // main menu: shown (true) or slid away
inline constexpr char actif[] = "actif";               // a menu button's attention animation
inline constexpr char Started[] = "Started";           // camera: the start animation towards the cube
inline constexpr char Skin[] = "Skin";                 // camera: at the skin shop view
inline constexpr char Amélioration[] = "Amélioration"; // camera: at the upgrades view
inline constexpr char SkinShow[] = "SkinShow";         // camera: at the owned-skin viewer
inline constexpr char Presenting[] = "Presenting";     // camera: held at the reward while it closes
inline constexpr char exit[] = "exit";                 // the exit fade that covers a restart
} // namespace param

// Float properties of shared materials.
namespace property {
inline constexpr const auto& Size = kBlurSize; // the menu blur's strength (the window draws it)
} // namespace property

// The game's sounds (made by content/sounds.cpp).
namespace clip {
inline constexpr char splash[] = "splash";     // the cube falls off the track
inline constexpr char click[] = "click";       // a button or a toggle is pressed
inline constexpr char gem[] = "coin";          // a gem is picked up
inline constexpr char gameOver[] = "gameover"; // the run ends
inline constexpr char roulette[] = "roulette"; // the roulette's strip turns
inline constexpr char reward[] = "reward";     // gems or a skin are won
// The music tracks; a scene starts one of them at random.
inline constexpr char musique1[] = "musique1";
inline constexpr char musique2[] = "musique2";
inline constexpr char musique3[] = "musique3";
} // namespace clip

// What a scene tells the next one it loads (Runtime::handOver), in memory only.
namespace handover {
inline constexpr char PlayAgain[] = "play again"; // the reloaded scene starts the next run at once
} // namespace handover

// Keys the cube is steered with, held down.
namespace input {
inline constexpr char SteerLeft[] = "q";   // pushes the cube towards +z
inline constexpr char SteerRight[] = "d";  // pushes the cube towards -z
inline constexpr char LogTopThree[] = "g"; // held: the leaderboard's debug lines name the week's first three
} // namespace input

// Objects and widgets found by name.
namespace object {
inline constexpr char Cube[] = "Cube";
inline constexpr char MainCamera[] = "Main Camera";
inline constexpr char Leaderboard[] = "Leaderboard"; // carries the leaderboard client
// Screens.
inline constexpr char Canvas_Principale[] = "Canvas_Principale"; // the main canvas
inline constexpr char HUD_Principale[] = "HUD_Principale";       // the main menu
inline constexpr char HUD_Basique[] = "HUD_Basique";             // the in-game screen
inline constexpr char HUD_GameOver[] = "HUD_GameOver";
inline constexpr char HUD_reward[] = "HUD_reward"; // the revive offer
inline constexpr char Hud_Pause[] = "Hud_Pause";
inline constexpr char ExitFade[] = "Exit fade";
inline constexpr char HUD_Skin[] = "HUD_Skin";
inline constexpr char HUD_roullette[] = "HUD_roullette";
inline constexpr char HUD_Upgrades[] = "HUD_Upgrades";
inline constexpr char HUD_Decor[] = "HUD_Decor";
inline constexpr char HUD_Mission[] = "HUD_Mission";
inline constexpr char HUD_Settings[] = "HUD_Settings";
inline constexpr char Classement[] = "Classement"; // the leaderboard screen
// Controls.
inline constexpr char Play[] = "Play";
inline constexpr char Restart1[] = "Restart1";           // the game-over screen's PLAY AGAIN
inline constexpr char GameOverMenu[] = "Game over menu"; // and its MENU
inline constexpr char Restart[] = "Restart";             // its line saying what comes next
inline constexpr char skip[] = "skip";                   // its SKIP, which ends the revive offer
inline constexpr char PauseHome[] = "Pause home";        // the pause screen's way to the menu
inline constexpr char PauseRestart[] = "Pause restart";  // and to the next run at once
inline constexpr char Reward[] = "Reward";               // the revive button
inline constexpr char ButtonPause[] = "ButtonPause";
inline constexpr char Resume[] = "Resume";
inline constexpr char SkinsButton[] = "SKINS button";
inline constexpr char RouletteButton[] = "ROULETTE button";
inline constexpr char UpgradesButton[] = "UPGRADES button";
inline constexpr char DecorButton[] = "DECOR button";
inline constexpr char MissionsButton[] = "MISSIONS button";
inline constexpr char SettingsButton[] = "SETTINGS button";
inline constexpr char RankingButton[] = "RANKING button";
// The pseudo prompt and the leaderboard's labels.
inline constexpr char Pseudo[] = "Pseudo";
inline constexpr char newPseudo[] = "newPseudo";
inline constexpr char MustHave[] = "MustHave";
inline constexpr char PseudoConfirm[] = "Pseudo confirm";
inline constexpr char PseudoLater[] = "Pseudo later";
inline constexpr char MonClassement[] = "MonClassement";
// The leaderboard table: the row template, the search field, the column headers (left to right), the
// platform panel's switch, the screen's back button and the new-high-score list.
inline constexpr char ScorePlayer[] = "ScorePlayer";
inline constexpr char motClé[] = "motClé";
inline constexpr char SortNameAscending[] = "Sort A-Z";
inline constexpr char SortNameDescending[] = "Sort Z-A";
inline constexpr char SortBest[] = "Sort best";
inline constexpr char SortAverage[] = "Sort average";
inline constexpr char SortPoints[] = "Sort points";
inline constexpr char PlatformSwitch[] = "Platform switch";
inline constexpr char WatchRun[] = "buttonWatch"; // a verified row's WATCH
inline constexpr char ClassementBack[] = "Classement back";
inline constexpr char PseudoLecture[] = "PseudoLecture";
// Pause, settings, tutorial, review and sharing.
inline constexpr char MenuBlur[] = "Menu blur backdrop"; // the blurred backdrop of the menus
inline constexpr char PauseSound[] = "Pause sound";      // the pause screen's sound toggle
inline constexpr char stopPause[] = "stopPause";         // the resume countdown's digits
inline constexpr char ScreenPause[] = "ScreenPause";     // hold-to-play: no finger on the screen
inline constexpr char Music[] = "Music";                 // carries the background music
inline constexpr char Sensitivity[] = "Sensitivity";     // the settings' sensitivity scrollbar
inline constexpr char SettingsSound[] = "Settings sound";
inline constexpr char HoldToPlay[] = "Hold to play";
inline constexpr char InvertedSteering[] = "Inverted steering";
inline constexpr char ShowFps[] = "Show FPS";             // the settings' toggle of the frame-rate readout
inline constexpr char MusicVolume[] = "Music volume";     // slider
inline constexpr char EffectsVolume[] = "Effects volume"; // slider
inline constexpr char EraseProgress[] = "Erase progress"; // opens the confirmation
inline constexpr char EraseConfirm[] = "Erase confirm";   // the confirmation panel
inline constexpr char EraseYes[] = "Erase yes";
inline constexpr char EraseNo[] = "Erase no";
inline constexpr char QuitConfirm[] = "Quit confirm"; // the main menu's question whether to quit
inline constexpr char QuitYes[] = "Quit yes";
inline constexpr char QuitNo[] = "Quit no";
inline constexpr char HUD_CHooseMode[] = "HUD_CHooseMode"; // the steering direction, asked once
inline constexpr char SteerNormal[] = "Steer normal";      // its buttons
inline constexpr char SteerInverted[] = "Steer inverted";
inline constexpr char FingerOnscreen[] = "FingerOnscreen"; // the tutorial's panels and hints
inline constexpr char Tuto1[] = "Tuto1";
inline constexpr char Tuto2[] = "Tuto2";
inline constexpr char TutoNext[] = "Tuto next";
inline constexpr char TutoDone[] = "Tuto done";
inline constexpr char TutoSkip[] = "Tuto skip"; // on each panel: ends the tutorial at once
inline constexpr char AvoidObject[] = "AvoidObject";
inline constexpr char TutorialHints[] = "Tutorial hints"; // the first game's hint volumes
inline constexpr char GoRightHint[] = "Go right hint";    // the template of the go-right hint
inline constexpr char Gotoright[] = "Gotoright";          // the go-right hint's volume
inline constexpr char HUD_FeedBack[] = "HUD_FeedBack";    // the review prompt
inline constexpr char RateGame[] = "Rate game";           // its rating button
inline constexpr char RateLater[] = "Rate later";         // closes it
inline constexpr char Screenshot[] = "Screenshot";        // carries the screenshot sharing
inline constexpr char Capture[] = "Capture";              // the capture control of the in-game screen
inline constexpr char share[] = "share";                  // the game-over screen's SHARE button
inline constexpr char HUD_Share[] = "HUD_Share";          // the preview and its share buttons
inline constexpr char SharePreview[] = "Share preview";   // the preview picture
inline constexpr char SharePicture[] = "Share picture";
inline constexpr char ShareText[] = "Share text";
inline constexpr char ShareClose[] = "Share close";
inline constexpr char ShareNotice[] = "Share notice"; // what the share sheet has to say
inline constexpr char Trailer[] = "Trailer";          // carries the filming show, in a filming build
inline constexpr char MenuGem[] = "Menu gem";         // the gem turning over the start line
inline constexpr char MenuGemPlinth[] = "Menu gem plinth";
inline constexpr char GoPopup[] = "Go popup"; // the template of the "GO!" shown at the start
// The developer's colour tool.
inline constexpr char DevButton[] = "DEV button"; // opens it, in the main menu
inline constexpr char HUD_Dev[] = "HUD_Dev";      // its screen
inline constexpr char DevBack[] = "Dev back";
inline constexpr char DevPicker[] = "Dev picker"; // the colour picker
inline constexpr char DevWallet[] = "Dev wallet"; // the wallet's field
inline constexpr char DevSetWallet[] = "Dev set wallet";
inline constexpr char DevBordure[] = "Dev border"; // the six parts
inline constexpr char DevGround[] = "Dev ground";
inline constexpr char DevBatiment[] = "Dev buildings";
inline constexpr char DevObsacle[] = "Dev obstacles";
inline constexpr char DevUnderGround[] = "Dev underground";
inline constexpr char DevSky[] = "Dev sky";

// Decor themes, upgrades, missions, statistics and the daily reward.
inline constexpr char Canvas_Overlay[] = "Canvas_Overlay"; // screens drawn above the main canvas
inline constexpr char HUDAnimations[] = "HUD animations";  // carries the menu's attention animations
inline constexpr char Decor[] = "Decor";                   // carries the decor themes
inline constexpr char Title[] = "Title";                   // the game's name on the main menu
inline constexpr char Missions[] = "Missions";             // carries the mission manager and kinds
inline constexpr char Upgrades[] = "Upgrades";             // carries the upgrades shop
inline constexpr char Statistics[] = "Statistics";         // the statistics panel
inline constexpr char Buy10k[] = "Buy10k";                 // buy / apply controls of the paid decors
inline constexpr char Buy100k[] = "Buy100k";
inline constexpr char Buy40k[] = "Buy40k";
inline constexpr char set10k[] = "set10k";
inline constexpr char set100k[] = "set100k";
inline constexpr char set40k[] = "set40k";
inline constexpr char setDecor0[] = "setDecor0"; // applies the free decor
inline constexpr char Button_GemmesCollected[] = "Button_GemmesCollected";
inline constexpr char Button_slowMotionDuration[] = "Button_slowMotionDuration";
inline constexpr char Button_StrenghtSlowMotion[] = "Button_StrenghtSlowMotion";
inline constexpr char Getbutton[] = "Getbutton"; // claims the finished mission
inline constexpr char PanelDailyRecompense[] = "PanelDailyRecompense";
inline constexpr char DailyClose[] = "Daily close"; // closes the daily panel, which pays

// The skin collection: the shop, the roulette, the reward screen and the owned-skin viewer.
inline constexpr char HUD_MySkin[] = "HUD_MySkin";              // the owned-skin viewer screen
inline constexpr char ShopBackdrop[] = "Skin shop backdrop";    // behind the shop's grid
inline constexpr char HUD_Récompense[] = "HUD_Récompense";      // the new cube reward screen
inline constexpr char BuySkinButton[] = "BuySkinButton";        // the shop's way to the roulette
inline constexpr char BuySkinPrice[] = "BuySkinPrice";          // the next draw's price, in the shop
inline constexpr char droite[] = "droite";                      // the shop's right arrow
inline constexpr char gauche[] = "gauche";                      // the shop's left arrow
inline constexpr char MySkinsButton[] = "My skins";             // shop to viewer
inline constexpr char SkinKeysHint[] = "Skin keys hint";        // the keys for the next skin
inline constexpr char ShopBack[] = "HUD_Skin back";             // the shop's back button
inline constexpr char Launch[] = "Launch";                      // the roulette's launch control
inline constexpr char RouletteBack[] = "HUD_roullette back";    // the roulette's back control (`Back`)
inline constexpr char UpgradesBack[] = "HUD_Upgrades back";     // the upgrades' back button
inline constexpr char RoulettePrice[] = "prix";                 // the draw's price, in the roulette
inline constexpr char Wear[] = "Wear";                          // reward screen: wear the won skin
inline constexpr char Keep[] = "Keep";                          // reward screen: keep the current skin
inline constexpr char Rareté[] = "Rareté";                      // the reward screen's rarity label
inline constexpr char NextSkin[] = "Next skin";                 // viewer: the next owned skin
inline constexpr char PreviousSkin[] = "Previous skin";         // viewer: the previous owned skin
inline constexpr char ViewerBack[] = "HUD_MySkin back";         // viewer back to the shop
inline constexpr char ViewerRarity[] = "Viewer rarity";         // the viewer's rarity label
inline constexpr char SkinShop[] = "SkinShop";                  // carries the catalogue and shop (`Skin`)
inline constexpr char RepèreSkin[] = "RepèreSkin";              // the shop grid's anchor
inline constexpr char ShopGrid[] = "Skin shop";                 // the grid's place; carries CloseUpView
inline constexpr char Roulette[] = "Roulette";                  // the roulette's scene part
inline constexpr char Tirage[] = "tirage";                      // the roulette strip (`tirage`)
inline constexpr char RouletteEnd[] = "Roulette end";           // the volume that recycles blocks
inline constexpr char NewCube[] = "NewCubeReompense";           // carries the reward screen's component
inline constexpr char Viewer[] = "myskin";                      // carries the viewer's component
inline constexpr char MenuPreview[] = "Menu preview";           // the worn skin spinning in the menu
inline constexpr char UpgradesStage[] = "Upgrades stage";       // what the upgrades view looks at
inline constexpr char UpgradesBackdrop[] = "Upgrades backdrop"; // behind the upgrades' stage
inline constexpr char RouletteBackdrop[] = "Roulette backdrop"; // behind the roulette's strip
inline constexpr char MainButtons[] = "Boutaons_Principaux";    // the main menu's buttons and their row
inline constexpr char HUDManager[] = "HUD manager"; // carries the screen transitions and menu routes
} // namespace object

} // namespace tessaro::names
