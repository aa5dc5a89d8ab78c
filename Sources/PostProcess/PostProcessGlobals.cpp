#include "PostProcess/PostProcessGlobals.h"

uint8_t* gp_data = nullptr;
int g_width = 0;
int g_height = 0;
int g_bpc = 8;
int g_bpp = 32;
int g_bpp_dv = 4;
int g_bypr = 0;

uint8_t* gp_preview_buf = nullptr;
int g_preview_w = 0;
int g_preview_h = 0;
int g_preview_step_x = 1;
int g_preview_step_y = 1;

bool g_global_pre_inited = false;

int gPreviewWidth = 640;
int gPreviewHeight = 480;
