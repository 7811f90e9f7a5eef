#pragma once
// The review service of a desktop: no store dialog there, so the review flow opens the game's page in
// the browser.
#include <string>

#include "platform/review_service.hpp"
#include "platform/url_opener.hpp"

namespace tessaro {

class UrlReviewService : public DeferredReviewService {
  public:
    UrlReviewService(UrlOpener& urls, std::string page) : urls_(urls), page_(std::move(page)) {}
    std::unique_ptr<ReviewManager> create() override;

  private:
    friend class UrlReviewManager;
    UrlOpener& urls_;
    std::string page_;
};

} // namespace tessaro
