#pragma once

#include "services/ImagePickerController.h"

#include <vector>

namespace services_test {

// Keeps every reply the picker gives, and answers nothing back.
class RecordingPickerDelegate : public svc::ImagePickerControllerDelegate {
public:
    void imagePickerController(svc::ImagePickerController& /*picker*/, const svc::ImagePickerInfo& info) override
    {
        picks.push_back(info);
    }
    void imagePickerControllerDidCancel(svc::ImagePickerController& /*picker*/) override { ++cancels; }

    std::vector<svc::ImagePickerInfo> picks;
    int cancels = 0;
};

}  // namespace services_test
