/*
 * Answers share requests through the clipboard and holds each outcome until deliverEvents, so a
 * request's callback does not run inside share itself. Screen reading passes on the window's
 * pixels, or nothing when the image is empty.
 */
#include "platform/sdl/sdl_sharing.hpp"

#include <SDL.h>

namespace tessaro::sdl {

// Only the first file counts, and it takes the place of any text. Without files, the subject
// "Score" and the text "42" give "Score 42". When the request has no callback, the outcome is
// dropped.
void ClipboardShare::share(ShareRequest request) {
    // The file's path when there is one; else the message, its subject first.
    std::string what = !request.files.empty()    ? request.files.front()
                       : request.text.empty()    ? request.subject
                       : request.subject.empty() ? request.text
                                                 : request.subject + " " + request.text;
    ShareOutcome outcome;
    if (SDL_SetClipboardText(what.c_str()) == 0) {
        outcome = {ShareResult::Shared, "clipboard",
                   (request.files.empty() ? "Copied to the clipboard: "
                                          : "Picture's path copied to the clipboard: ") +
                       what};
    } else {
        outcome = {ShareResult::NotShared, "clipboard",
                   std::string("Could not copy to the clipboard: ") + SDL_GetError()};
    }
    if (request.done)
        due_.emplace_back(std::move(request.done), std::move(outcome));
}

void ClipboardShare::deliverEvents() {
    // The callbacks run from a local list, so one that shares again adds to due_ for the next
    // delivery instead of growing the vector being walked.
    auto now = std::move(due_);
    due_.clear();
    for (auto& [done, outcome] : now)
        done(outcome);
}

std::optional<Image24> WindowScreen::readScreen() {
    Image24 img = window_.readPixels();
    if (img.w <= 0 || img.h <= 0)
        return std::nullopt;
    return img;
}

} // namespace tessaro::sdl
