#pragma once

// Registers the interface files of the picker's lists, once:
// "VTFacebookImagePickerController" (a search bar over the friends' table)
// and "VTFacebookAlbumsController" (the albums' table). Each table starts
// at opacity 0, until its list has loaded.
void registerVTFacebookPickerInterfaces();
