// make_interface_images: draws the buttons, slider parts and bars of the
// screens into the bundle folder. Usage:
//   make_interface_images <bundle-folder> [--stamp <file>] [--only <text>]
// (--only draws the images whose name contains the text)
//
// The drawings are plain vector shapes with fixed sizes: no clock, no
// randomness, so two runs give identical files. Each file is written
// atomically; the stamp is written last, only when every interface image of
// the resource inventory was drawn, so an interrupted run is redone.

#include "bundle/ResourceInventory.h"
#include "interface_images/Catalogue.h"

#include "foundation/FileManager.h"
#include "graphics/ImageCodec.h"

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

namespace {

constexpr const char* kUsage = "usage: make_interface_images <bundle-folder> [--stamp <file>] [--only <text>]\n";

interface_art::Catalogue fullCatalogue()
{
    interface_art::Catalogue catalogue;
    interface_art::addSliderImages(catalogue);
    interface_art::addPreviewToolbarImages(catalogue);
    interface_art::addNumericKeyboardImages(catalogue);
    interface_art::addToolTipImages(catalogue);
    interface_art::addSquareMakerImages(catalogue);
    interface_art::addFavouriteImages(catalogue);
    interface_art::addDocumentsListImages(catalogue);
    interface_art::addBrowserImages(catalogue);
    interface_art::addMainScreenImages(catalogue);
    interface_art::addPainterImages(catalogue);
    interface_art::addCropPanelImages(catalogue);
    interface_art::addEffectCentreImages(catalogue);
    interface_art::addPostcardImages(catalogue);
    interface_art::addPostcardCardFormImages(catalogue);
    interface_art::addPostcardControlImages(catalogue);
    interface_art::addPostcardAvatarImages(catalogue);
    interface_art::addPostcardCropImages(catalogue);
    interface_art::addPostcardLandingImages(catalogue);
    interface_art::addPostcardMessageImages(catalogue);
    interface_art::addPostcardContactsImages(catalogue);
    interface_art::addPostcardAuthImages(catalogue);
    interface_art::addImageEditorImages(catalogue);
    interface_art::addShareImages(catalogue);
    interface_art::addPhotoAppLinkImages(catalogue);
    interface_art::addFacebookDialogImages(catalogue);
    interface_art::addFacebookShareImages(catalogue);
    return catalogue;
}

// Draws one image and writes it; an empty answer on success, else the reason.
std::string drawImage(const interface_art::InterfaceImage& image, const std::string& outDir)
{
    auto context = gfx::BitmapContext::create(image.width, image.height, gfx::AlphaInfo::PremultipliedLast);
    if (!context)
        return context.error().localizedDescription();
    gfx::BitmapContext& c = **context;
    // A name may hold sub-folders (a library's own bundle inside the main one).
    const std::filesystem::path path = std::filesystem::path(outDir) / image.name;
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    if (ec)
        return "cannot create " + path.parent_path().string() + ": " + ec.message();
    // Interface art is laid out like the screens: from the top-left corner down.
    c.translateCTM(0, gfx::Float(image.height));
    c.scaleCTM(1, -1);
    image.draw(c);
    auto written = gfx::writeImageFile(path.string(), *c.makeImage(), gfx::ImageType::PNG);
    return written ? std::string() : written.error().localizedDescription();
}

}  // namespace

int main(int argc, char** argv)
{
    std::string outDir, stamp, only;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--stamp" && i + 1 < argc)
            stamp = argv[++i];
        else if (arg == "--only" && i + 1 < argc)
            only = argv[++i];
        else if (!arg.empty() && arg[0] != '-' && outDir.empty())
            outDir = arg;
        else {
            std::fputs(kUsage, stderr);
            return 2;
        }
    }
    if (outDir.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    std::error_code ec;
    std::filesystem::create_directories(outDir, ec);
    if (ec) {
        std::fprintf(stderr, "make_interface_images: cannot create %s: %s\n", outDir.c_str(), ec.message().c_str());
        return 1;
    }
    if (!stamp.empty())
        std::filesystem::remove(stamp, ec);

    const interface_art::Catalogue catalogue = fullCatalogue();
    bool failed = false;
    std::set<std::string> drawn;
    size_t written = 0;
    for (const interface_art::InterfaceImage& image : catalogue.images()) {
        const bundle::Resource* listed = bundle::findResource(image.name);
        if (!listed || listed->family != bundle::Family::InterfaceImage) {
            std::fprintf(stderr, "make_interface_images: %s is not an interface image of the resource inventory\n",
                         image.name.c_str());
            failed = true;
            continue;
        }
        if (!drawn.insert(image.name).second) {
            std::fprintf(stderr, "make_interface_images: %s is drawn twice\n", image.name.c_str());
            failed = true;
            continue;
        }
        if (!only.empty() && image.name.find(only) == std::string::npos)
            continue;
        const std::string reason = drawImage(image, outDir);
        if (!reason.empty()) {
            std::fprintf(stderr, "make_interface_images: %s failed: %s\n", image.name.c_str(), reason.c_str());
            failed = true;
        } else {
            ++written;
        }
    }
    for (const bundle::Resource& r : bundle::resourceInventory())
        if (r.family == bundle::Family::InterfaceImage && !drawn.count(r.name)) {
            std::fprintf(stderr, "make_interface_images: nothing draws %s\n", r.name.c_str());
            failed = true;
        }
    if (failed)
        return 1;

    if (!stamp.empty() && only.empty()) {
        auto stamped = fnd::FileManager::writeFileAtomically(stamp, std::to_string(written) + " images\n");
        if (!stamped) {
            std::fprintf(stderr, "make_interface_images: cannot write %s: %s\n", stamp.c_str(),
                         stamped.error().localizedDescription().c_str());
            return 1;
        }
    }
    std::printf("make_interface_images: drew %zu images into %s\n", written, outDir.c_str());
    return 0;
}
