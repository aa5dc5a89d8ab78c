#pragma once

// The photo library's picker as a user opens it: the start screen's Photos,
// the album's row, the grid; a library of copies of one picture to fill it.

#include "MainScreenTest.h"

#include "services/PhotoAlbumsViewController.h"
#include "services/PhotoGridViewController.h"

#include "support/RealTimeWait.h"

#include "uikit/TableView.h"

#include "foundation/FileManager.h"
#include "foundation/Paths.h"
#include "graphics/ImageCodec.h"

#include <gtest/gtest.h>

#include <string>

namespace kestrova_test {

// The Pictures folder holds `count` copies of a 1200 x 900 photo.
inline void fillPictures(int count)
{
    const std::string library = fnd::Paths::picturesDirectory();
    fnd::FileManager::removeItem(library);
    ASSERT_TRUE(fnd::FileManager::createDirectory(library));
    auto png = gfx::encodePNG(*photo(1200, 900)->bitmap());
    ASSERT_TRUE(png);
    for (int n = 0; n < count; ++n)
        ASSERT_TRUE(fnd::FileManager::writeFileAtomically(library + "/photo" + std::to_string(n) + ".png", *png));
}

// With the picker's albums shown (scanned off the main thread): a tap on the
// library's one album, and its grid, whose tiles may still be coming; null
// when that does not happen.
inline svc::PhotoGridViewController* openTheOnlyAlbum(ui::HeadlessDriver& driver, KestrovaViewController& c)
{
    auto* albums = dynamic_cast<svc::PhotoAlbumsViewController*>(c.picker()->topViewController());
    if (!albums ||
        !testing_support::waitInRealTime(
            driver, [&] { return albums->tableView()->numberOfRowsInSection(0) == 1; }, 30))
        return nullptr;
    driver.window().layoutIfNeeded();
    auto row = albums->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0));
    if (!row || !driver.tap(row.get()))
        return nullptr;
    driver.finishAnimations();
    return dynamic_cast<svc::PhotoGridViewController*>(c.picker()->topViewController());
}

// Taps the start screen's Photos and the library's one album: the grid once
// all `tiles` are in it, else null.
inline svc::PhotoGridViewController* openPicturesGrid(ui::HeadlessDriver& driver, KestrovaViewController& c,
                                                      size_t tiles)
{
    if (!driver.tap(driver.findByAccessibilityLabel("library")))
        return nullptr;
    driver.finishAnimations();
    svc::PhotoGridViewController* grid = openTheOnlyAlbum(driver, c);
    return grid &&
            testing_support::waitInRealTime(
                driver, [&] { return grid->tiles().size() == tiles; }, 30)
        ? grid
        : nullptr;
}

}  // namespace kestrova_test
