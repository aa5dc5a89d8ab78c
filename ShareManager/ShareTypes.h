#pragma once

#include "graphics/Image.h"

#include "foundation/ApplicationName.h"

#include <functional>
#include <string>
#include <string_view>

// The web services an image can be uploaded to, as the caption form and the
// share manager number them. Other values stand for no service.
enum class ImageServiceType : int { Facebook = 0, Twitter = 1, Flickr = 2, Tumblr = 3 };

// The caption form's Upload: the image already fitted to the chosen size and
// the caption.
using UploadBlock = std::function<void(const gfx::ImageRef& image, const std::string& caption)>;
// A service manager's follow-up once the user has signed in.
using PostAuthorizationBlock = std::function<void()>;
// What an alert's button runs.
using AlertBlock = std::function<void()>;

// The default captions, naming the program: for Facebook, Flickr and Tumblr,
// and for Twitter.
inline const std::string kGeneralImageShareSign = "Photo processed with " + std::string(fnd::kApplicationName) + " App";
inline const std::string kTwitterImageShareSign = "(taken with #" + std::string(fnd::kApplicationName) + ")";
