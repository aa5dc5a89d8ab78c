#pragma once

#include "graphics/Image.h"

class ImageAdjuster;

// What an adjuster tells its owner (the image editor), always on the main
// thread. Every message is optional: the defaults do nothing, which is what
// the adjuster does when nobody listens.
class ImageAdjusterDelegate {
public:
    virtual ~ImageAdjusterDelegate() = default;

    // A run starts: a preview (is_long as the caller says) or a full-size run
    // (always long).
    virtual void image_adjuster_did_begin_adjust(ImageAdjuster& /*adjuster*/, bool /*is_long*/) {}
    // A preview result (is_main false), or the full-size image handed back by
    // a reset (is_main true).
    virtual void image_adjuster_did_end_adjust(ImageAdjuster& /*adjuster*/, const gfx::ImageRef& /*result_image*/,
                                               bool /*is_main*/)
    {
    }
    // The result of a full-size run.
    virtual void image_adjuster_main_image_adjust_did_end(ImageAdjuster& /*adjuster*/, const gfx::ImageRef& /*image*/)
    {
    }
    // How far the current run has come: pixels done / pixels in all, 0..1.
    virtual void on_main_image_percent_complete(float /*fraction*/) {}
    // The adjuster's settings_have_changed was set to `changed`.
    virtual void image_adjuster_settings_did_changed(ImageAdjuster& /*adjuster*/, bool /*changed*/) {}
    // Sent by ImageAdjuster::on_get_data_from_main_image.
    virtual void image_adjuster_did_get_data_from_main_image(ImageAdjuster& /*adjuster*/) {}

    // Part of the protocol the editor answers; no adjuster sends them.
    virtual void image_adjuster_main_image_adjust_did_begin(ImageAdjuster& /*adjuster*/) {}
    virtual void image_adjuster_main_image_percent_complete(ImageAdjuster& /*adjuster*/, float /*fraction*/) {}
};
