#pragma once

// Integer HSV on bytes 0..255 with the hue in whole degrees (-1 for a grey)
// and whole-number divisions: the colour arithmetic of the looks that tint
// a photo with one hue (sepia and its relatives).
//
// getHsv: v is the largest channel, s = 255 (max - min) / v rounded, and the
// hue by the largest channel (blue only when it exceeds both others, red when
// it is at least green). Nothing is written when any output pointer is null.
void getHsv(int r, int g, int b, int* h, int* s, int* v);
// hsvToRGB: the inverse. Writes only when h >= -1, s <= 255 and v <= 255;
// otherwise the outputs are left as they were (callers start them at a
// sound value). Nothing is written when any output pointer is null.
void hsvToRGB(int h, int s, int v, int* r, int* g, int* b);
