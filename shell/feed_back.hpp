#pragma once
// The review prompt: once in the game's life, after a game close to the best, the main menu gives way to
// a panel that invites the player to rate the game (inAppReviewGoogle runs the rating).
#include <memory>

#include "platform/review_service.hpp"
#include "platform/runtime/component.hpp"
#include "platform/ui/widgets.hpp"

namespace tessaro {

class feedBack : public ComponentOf<feedBack> {
  public:
    GameObject* buttonFinished = nullptr; // the panel's button that closes it (scene wiring)
    GameObject* HUD_Principale = nullptr; // the main menu
    GameObject* HUD_FeedBack = nullptr;   // the panel

    // More than 10 games, the last within 25 of the best, never shown before: the panel shows.
    void awake() override;
    void feedBackON(); // shows the panel in the main menu's place and saves it as shown ("Review" = 1)
    void references(References& r) override;
};

class inAppReviewGoogle : public ComponentOf<inAppReviewGoogle> {
  public:
    // The service's client of the latest request (each request makes a new one).
    NotCopied<std::shared_ptr<ReviewManager>> _reviewManager;
    // The store the build is made for: 0 the main store (its in-app review), 2 the second store (its rating
    // page). A build constant.
    int32_t store = 0;

    void review(); // asks for a rating: the main store's in-app review, or the second store's page

  private:
    Sequence reviewRequest(std::shared_ptr<ReviewManager> manager);
};

} // namespace tessaro
