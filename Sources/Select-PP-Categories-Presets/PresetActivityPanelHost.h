#pragma once

#include "uikit/View.h"

#include <memory>

// The main screen's preset activity panel ("Uploading preset...",
// "Downloading preset..."), as the share and load screens reach it.
class PresetActivityPanelHost {
public:
    virtual ~PresetActivityPanelHost() = default;
    virtual std::shared_ptr<ui::View> presetUploadingActivityView() = 0;
    // Fades the panel out.
    virtual void presetUploadingActivityHideStartAnimation() = 0;
};
