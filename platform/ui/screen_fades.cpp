/*
 * Turns each tracked screen's visibility and alpha, sampled once a frame, into an extra drawing
 * factor. update() matches screens to entries by object id, finds those entering or leaving, links
 * newcomers to a leaving screen, then computes what factor() looks up. Entries must outlive the
 * frame, since transitions show only against the previous update; a change in the scene load count
 * discards them.
 */
#include "platform/ui/screen_fades.hpp"

#include <algorithm>

#include "platform/runtime/runtime.hpp"
#include "platform/runtime/scene.hpp"
#include "platform/ui/ui_layout.hpp"
#include "platform/ui/ui_navigation.hpp"
#include "platform/ui/widgets.hpp"

namespace tessaro {

namespace {
float eased(float u) {
    u = std::clamp(u, 0.f, 1.f);
    return u * u * (3 - 2 * u);
}
} // namespace

double ScreenFades::since(double at, int64_t frame) const {
    // The larger of clock time and frames x 0.01: with a still clock 6 frames give 0.06 s, while a
    // single 0.05 s frame counts in full.
    return std::max(now_ - at, static_cast<double>(frame_ - frame) * 0.01);
}

void ScreenFades::update(Scene& scene, double now) {
    now_ = now;
    ++frame_;
    bool fresh = scene.runtime().sceneLoads() != loads_;
    if (fresh) {
        loads_ = scene.runtime().sceneLoads();
        count_ = 0;
    }
    for (size_t i = 0; i < count_; ++i)
        entries_[i].factor = -1; // not seen this frame
    for (const ScreenControls* s : scene.screens) {
        if (!s->isActiveAndEnabled())
            continue;
        const GameObject& o = s->gameObject();
        const Canvas* canvas = canvasOf(&o);
        const Widget* root = o.getComponent<Widget>();
        bool visible = canvas && canvas->isActiveAndEnabled() && (!root || root->isActiveAndEnabled());
        float alpha = root ? widgetAlpha(*root) : 1;
        Entry* e = nullptr;
        for (size_t i = 0; i < count_ && !e; ++i)
            if (entries_[i].id == o.id())
                e = &entries_[i];
        if (!e) {
            if (count_ == entries_.size())
                continue; // more screens than kept: drawn as they are
            e = &entries_[count_++];
            *e = Entry{};
            e->id = o.id();
            e->alpha = alpha;
        }
        // A new entry starts as not visible, so a screen first seen already showing also counts as
        // entering.
        if (visible && !e->visible && !fresh) {
            e->entering = true;
            e->waits = false;
            e->enteredAt = now;
            e->enteredFrame = frame_;
        }
        if (!visible) {
            e->entering = e->leaving = false;
        } else if (alpha < e->alpha - 1e-6f) {
            // Only a drop beyond the tolerance starts leaving; a steady or rising alpha cancels it
            // and withdraws the handover.
            e->leaving = true;
        } else if (alpha >= e->alpha) {
            e->leaving = false;
            e->handedAt = -1;
        }
        e->visible = visible;
        e->alpha = alpha;
        e->factor = 1;
    }
    for (size_t i = 0; i < count_; ++i)
        if (entries_[i].factor < 0) { // gone from the list: hidden
            entries_[i].visible = entries_[i].entering = entries_[i].leaving = false;
            entries_[i].factor = 1;
        }
    // A screen that came this frame while another leaves takes over from it.
    for (size_t i = 0; i < count_; ++i) {
        Entry& in = entries_[i];
        if (!in.entering || in.enteredFrame != frame_)
            continue;
        for (size_t j = 0; j < count_; ++j) {
            Entry& out = entries_[j];
            if (j == i || !out.visible || !out.leaving)
                continue;
            in.waits = true;
            // Set once, so a second newcomer does not restart a fade-out already under way.
            if (out.handedAt < 0) {
                out.handedAt = now;
                out.handedFrame = frame_;
            }
        }
    }
    any_ = false;
    for (size_t i = 0; i < count_; ++i) {
        Entry& e = entries_[i];
        if (!e.visible)
            continue;
        float f = 1;
        if (e.leaving && e.handedAt >= 0)
            f = 1 - eased(static_cast<float>(since(e.handedAt, e.handedFrame)) / kOut);
        if (e.entering) {
            // Counted from a frame before: a screen is drawn, faintly, from its first frame, and takes over
            // in the frame the leaving one is gone (never a frame with neither).
            float t = static_cast<float>(since(e.enteredAt, e.enteredFrame)) + kFrame - (e.waits ? kOut : 0);
            // A waiting screen starts at t = 0.01 - 0.12 = -0.11, which eased() clamps to 0. At
            // 0.12 s t is 0.01, just as the leaving factor reaches 0.
            if (t >= kIn)
                e.entering = false;
            else
                f *= eased(t / kIn);
        }
        e.factor = f;
        any_ = any_ || f != 1;
    }
}

float ScreenFades::factor(const GameObject& o) const {
    if (!any_)
        return 1;
    for (size_t i = 0; i < count_; ++i)
        if (entries_[i].id == o.id())
            return entries_[i].visible ? entries_[i].factor : 1;
    return 1;
}

} // namespace tessaro
