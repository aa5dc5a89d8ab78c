#include "services/ImagePickerControllerDelegate.h"

#include "services/ImagePickerController.h"

namespace svc {

void ImagePickerControllerDelegate::imagePickerController(ImagePickerController& picker,
                                                          const ImagePickerInfo& /*info*/)
{
    picker.dismissModalViewControllerAnimated(true);
}

void ImagePickerControllerDelegate::imagePickerControllerDidCancel(ImagePickerController& picker)
{
    picker.dismissModalViewControllerAnimated(true);
}

}  // namespace svc
