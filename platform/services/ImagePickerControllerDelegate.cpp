#include "services/ImagePickerControllerDelegate.h"

#include "services/ImagePickerController.h"

namespace svc {

void ImagePickerControllerDelegate::imagePickerController(ImagePickerController& picker,
                                                          const ImagePickerInfo& /*info*/)
{
    picker.dismissAnimated(true);
}

void ImagePickerControllerDelegate::imagePickerControllerDidCancel(ImagePickerController& picker)
{
    picker.dismissAnimated(true);
}

}  // namespace svc
