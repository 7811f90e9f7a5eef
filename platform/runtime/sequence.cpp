/*
 * Runs timed coroutines and recycles the memory of their frames. Starting a sequence adds an entry
 * and resumes it at once; each co_await then records in the promise what it waits for and
 * suspends. The two passes, one after the frame step and one at the end of the frame, compare that
 * record with the clock and resume what is due. Stopping or finishing only marks an entry, and
 * marked entries are erased once no sequence is running, because a running sequence may itself
 * start or stop others.
 */
#include "platform/runtime/sequence.hpp"

#include <cstdlib>
#include <new>

#include "platform/time.hpp"
#include "platform/util/log.hpp"

namespace tessaro {

namespace {
// Free lists of coroutine frames by size class (64-byte steps). Main thread only.
struct FramePool {
    // Classes 1 to 31 are pooled, so frames up to 1984 bytes are recycled and larger ones go
    // straight to malloc and free.
    static constexpr size_t kClasses = 32;
    struct Node {
        Node* next;
    };
    Node* heads[kClasses] = {};
    ~FramePool() {
        for (Node*& h : heads)
            while (h) {
                Node* n = h->next;
                std::free(h);
                h = n;
            }
    }
};
FramePool& pool() {
    static FramePool p;
    return p;
}
// Rounds up to whole 64-byte steps: 200 bytes gives (200 + 63) / 64 = 4, a 256-byte block.
size_t sizeClass(size_t size) {
    return (size + 63) / 64;
}
constexpr double kTimeEpsilon = 1e-6;
} // namespace

void* Sequence::promise_type::operator new(std::size_t size) {
    size_t c = sizeClass(size);
    if (c < FramePool::kClasses) {
        if (FramePool::Node* n = pool().heads[c]) {
            pool().heads[c] = n->next;
            return n;
        }
        if (void* p = std::malloc(c * 64))
            return p;
        throw std::bad_alloc();
    }
    if (void* p = std::malloc(size))
        return p;
    throw std::bad_alloc();
}

void Sequence::promise_type::operator delete(void* p, std::size_t size) {
    size_t c = sizeClass(size);
    if (c < FramePool::kClasses) {
        // The freed frame's own memory holds the list link. The size passed here gives the same
        // class as at allocation, so a block returns to the list it fits.
        auto* n = static_cast<FramePool::Node*>(p);
        n->next = pool().heads[c];
        pool().heads[c] = n;
        return;
    }
    std::free(p);
}

void Sequence::promise_type::unhandled_exception() {
    // Swallowing the exception lets the coroutine reach its final suspend, where resume() finds it
    // done and reports the flag.
    failed = true;
}

Sequence::promise_type::Awaiter Sequence::promise_type::await_transform(WaitGameSeconds w) {
    kind = WaitKind::GameSeconds;
    until = runner->time().timePrecise() + w.seconds;
    // Timed waits also need a later frame, so a wait of 0 seconds begun in frame 10 resumes in
    // frame 11 at the earliest.
    sinceFrame = runner->frame();
    return {this};
}

Sequence::promise_type::Awaiter Sequence::promise_type::await_transform(WaitRealSeconds w) {
    kind = WaitKind::RealSeconds;
    until = runner->time().realTimePrecise() + w.seconds;
    sinceFrame = runner->frame();
    return {this};
}

Sequence::promise_type::Awaiter Sequence::promise_type::await_transform(WaitEndOfFrame) {
    kind = WaitKind::EndOfFrame;
    sinceFrame = runner->frame();
    return {this};
}

Sequence::promise_type::Awaiter Sequence::promise_type::await_transform(WaitFrame) {
    kind = WaitKind::Frame;
    sinceFrame = runner->frame();
    return {this};
}

SequenceRunner::SequenceRunner(const Time& time, Log* log) : time_(time), log_(log) {
    entries_.reserve(256);
}

SequenceRunner::~SequenceRunner() {
    for (Entry& e : entries_)
        if (e.h)
            e.h.destroy();
}

int64_t SequenceRunner::frame() const {
    return time_.frameCount();
}

SequenceId SequenceRunner::start(Component* owner, Sequence seq) {
    Handle h = seq.release();
    if (!h)
        return 0;
    h.promise().runner = this;
    // Ids skip 0 on wrap-around, since 0 means no sequence.
    SequenceId id = nextId_++;
    if (nextId_ == 0)
        nextId_ = 1;
    entries_.push_back({owner, h, id, false, false});
    resume(entries_.back()); // runs up to its first wait, like a plain call would
    return id;
}

void SequenceRunner::resume(Entry& e) {
    // Copied first, because a start() inside the sequence can reallocate entries_ and leave e
    // dangling.
    Handle h = e.h;
    SequenceId id = e.id;
    e.active = true;
    ++depth_;
    h.resume();
    --depth_;
    // entries_ may have grown (and moved) while the sequence ran: find the entry again by id.
    for (Entry& x : entries_) {
        if (x.id != id)
            continue;
        x.active = false;
        if (h.done() && h.promise().failed && log_)
            log_->error("A timed sequence stopped on an exception; the game goes on without it");
        if (h.done() || x.stopped) {
            h.destroy();
            x.h = {};
            x.stopped = true;
            needsCompact_ = true;
        }
        break;
    }
}

template <class Match> void SequenceRunner::stopWhere(Match match) {
    for (Entry& e : entries_) {
        if (!match(e) || e.stopped)
            continue;
        e.stopped = true;
        needsCompact_ = true;
        // A running coroutine must not be destroyed under itself; it is only marked, and resume()
        // destroys it at its next suspension.
        if (!e.active && e.h) {
            e.h.destroy();
            e.h = {};
        }
    }
    if (depth_ == 0)
        compact();
}

void SequenceRunner::stop(SequenceId id) {
    if (id != 0)
        stopWhere([id](const Entry& e) { return e.id == id; });
}

void SequenceRunner::stopAll(const Component* owner) {
    stopWhere([owner](const Entry& e) { return e.owner == owner; });
}

void SequenceRunner::resumePass(bool endOfFrame) {
    int64_t now = frame();
    // New sequences started during the pass are appended; only those present at its start are examined.
    size_t n = entries_.size();
    for (size_t i = 0; i < n; ++i) {
        Entry& e = entries_[i];
        if (e.stopped || !e.h || e.active)
            continue;
        auto& p = e.h.promise();
        bool due = false;
        switch (p.kind) {
        case WaitKind::EndOfFrame:
            // No frame check here, so a wait begun during the frame step can end in the same
            // frame.
            due = endOfFrame;
            break;
        case WaitKind::Frame:
            due = !endOfFrame && now > p.sinceFrame;
            break;
        case WaitKind::GameSeconds:
            // The tolerance absorbs rounding: with until at 3.0, a clock at 2.9999995 already
            // counts as due.
            due = !endOfFrame && now > p.sinceFrame && time_.timePrecise() + kTimeEpsilon >= p.until;
            break;
        case WaitKind::RealSeconds:
            due = !endOfFrame && now > p.sinceFrame && time_.realTimePrecise() + kTimeEpsilon >= p.until;
            break;
        case WaitKind::None:
            break;
        }
        if (due)
            resume(entries_[i]);
    }
    compact();
}

void SequenceRunner::resumeAfterFrame() {
    resumePass(false);
}
void SequenceRunner::resumeEndOfFrame() {
    resumePass(true);
}

void SequenceRunner::compact() {
    // Erasing while a sequence runs would shift the entries that resumePass() is indexing and that
    // resume() looks up afterwards.
    if (!needsCompact_ || depth_ > 0)
        return;
    std::erase_if(entries_, [](const Entry& e) { return e.stopped && !e.h; });
    needsCompact_ = false;
}

size_t SequenceRunner::running() const {
    size_t n = 0;
    for (const Entry& e : entries_)
        n += !e.stopped;
    return n;
}

} // namespace tessaro
