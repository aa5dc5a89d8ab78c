#pragma once

// Keeps what an effect builds from bundle images (a texture, an overlay, a
// vignette, or a struct of several) across the runs of one preview stay.
//
// An effect previewed with slider moves runs many times in a row; decoding
// and stretching its images for every run would make each slider step slow.
// So between on_preview_entered and on_preview_exit the first run builds the
// object and the later runs reuse it; on_preview_exit releases it. Outside a
// preview stay (a full apply, a preset step) every run builds its own and
// releases it when it ends, so nothing large outlives a run.
//
// Use in an effect class:
//
//     PostProcessPreviewHold<ImageEditable> m_overlay{lock()};
//
//     void on_preview_entered() override { PostProcess::on_preview_entered(); m_overlay.enterPreview(); }
//     void on_preview_exit() override { PostProcess::on_preview_exit(); m_overlay.exitPreview(); }
//     void prepare_for_process() override
//     {
//         m_filter = m_overlay.acquire(m_width, m_height, [&] { return ImageEditable::setup_overlay(...); });
//     }
//     void process_ended() override { m_overlay.runEnded(); m_filter = nullptr; }
//
// The object is built for a size (normally the current image's, which the
// images are fitted to). A held object built for another size is rebuilt:
// a preview stay that outlives a change of the working image never reads a
// texture fitted to the old one.
//
// The maker may return null (a missing resource). That result is held like
// any other, so a preview stay tries, and logs, a missing resource once.
//
// The object is held read-only and may be shared: the maker returns either
// its own std::unique_ptr<T> or a std::shared_ptr<const T> that others (the
// resource cache) hold too. Releasing drops the hold's reference only.
//
// Threads: acquire and runEnded run on the effect's worker inside its run,
// which holds the effect's lock; enterPreview and exitPreview come from the
// main thread and take the same lock, so exitPreview waits for a run still
// reading the object before it frees it. The lock is recursive, so the
// run's own calls take it again harmlessly.

#include "foundation/RecursiveLock.h"

#include <memory>
#include <mutex>
#include <utility>

template <class T>
class PostProcessPreviewHold {
public:
    // The effect's lock (PostProcess::lock()); it outlives the hold, which is
    // a member of the same effect.
    explicit PostProcessPreviewHold(fnd::RecursiveLock& effectLock) : m_lock(effectLock) {}
    PostProcessPreviewHold(const PostProcessPreviewHold&) = delete;
    PostProcessPreviewHold& operator=(const PostProcessPreviewHold&) = delete;

    // A preview stay begins: objects built from now on stay held between runs.
    void enterPreview()
    {
        std::lock_guard guard(m_lock);
        m_in_preview = true;
    }

    // The preview stay ends: the held object is released.
    void exitPreview()
    {
        std::lock_guard guard(m_lock);
        m_in_preview = false;
        releaseLocked();
    }

    bool inPreview() const
    {
        std::lock_guard guard(m_lock);
        return m_in_preview;
    }

    // At run start: the object built for width x height, made with make()
    // (null allowed) when none is held for that size. The pointer stays
    // valid until runEnded or exitPreview.
    template <class Make>
    const T* acquire(int width, int height, Make&& make)
    {
        std::lock_guard guard(m_lock);
        if (!m_made || m_width != width || m_height != height) {
            // Release first, so the old and the new object are never both alive.
            releaseLocked();
            m_held = std::forward<Make>(make)();
            m_made = true;
            m_width = width;
            m_height = height;
        }
        return m_held.get();
    }

    // At run end (also after a cancellation): releases the object unless a
    // preview stay keeps it for the next run.
    void runEnded()
    {
        std::lock_guard guard(m_lock);
        if (!m_in_preview)
            releaseLocked();
    }

    // The object held now, or null.
    const T* get() const
    {
        std::lock_guard guard(m_lock);
        return m_held.get();
    }

    // Whether an object (or a null result of the maker) is held.
    bool isHeld() const
    {
        std::lock_guard guard(m_lock);
        return m_made;
    }

    // Releases the object whatever the preview state (the effect's destruction).
    void release()
    {
        std::lock_guard guard(m_lock);
        releaseLocked();
    }

private:
    void releaseLocked()
    {
        m_held.reset();
        m_made = false;
        m_width = 0;
        m_height = 0;
    }

    fnd::RecursiveLock& m_lock;
    std::shared_ptr<const T> m_held;
    bool m_made = false;
    bool m_in_preview = false;
    int m_width = 0;
    int m_height = 0;
};
