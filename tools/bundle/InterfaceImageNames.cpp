#include "bundle/InterfaceImageNames.h"

namespace bundle {

namespace {

// One section per screen or control, so that each adds its lines in its own place.
constexpr const char* kInterfaceImageNames[] = {
    // The custom slider.
    "vtslider_track.png",
    "vtslider_track_active.png",
    "vtslider_filled_track_yellow.png",
    "vtslider_thumb_default.png",
    "vtslider_min_button_default.png",
    "vtslider_max_button_default.png",
    "ms_slider.png",
    // The effect preview toolbar.
    "disable_mask.png",
    "enable_mask.png",
    "top_bar_with_arrows.png",
    // The adjust panel's slider tracks.
    "slider_bar_1.png",
    "slider_bar_on_1.png",
    "slider_bar_hue.png",
    "slider_bar_hue_on.png",
    // The size keypad's keys.
    "0b.png",
    "1b.png",
    "2b.png",
    "3b.png",
    "4b.png",
    "5b.png",
    "6b.png",
    "7b.png",
    "8b.png",
    "9b.png",
    "backspace.png",
    // The hint overlay.
    "tooltip_back.png",
    "dontshow_btn.png",
    "dismiss_btn.png",
    // The square maker's bar buttons.
    "square_maker_button.png",
    "square_maker_button_lit.png",
    // The caption form's size buttons.
    "resize_btn.png",
    "resize_btn-on.png",
    // The share chooser's destination buttons.
    "share_destination_btn.png",
    // The Facebook posts: the message editor's Post badge and the preset post's logo.
    "share_facebook_btn.png",
    "preset_share_fx_logo.png",
    // The partner hand-off's screens.
    "PAL_brushed_metal.png",
    "PAL_scrollview_background.png",
    "PAL_button_background.png",
    "PAL_tablecell_background.png",
    "PAL_tableview_shadow.png",
    "PAL_unknown_app_icon.png",
    // The main screen's favourite switch.
    "star_on.png",
    "star_off.png",
    // The Documents list.
    "dir.png",
    "cross.png",
    "icon_help.png",
    "icon_options.png",
    // The effect browser: tabs, its buttons, category rows, the star, preset row buttons.
    "categories_on.png",
    "categories_off.png",
    "alleffects_on.png",
    "alleffects_off.png",
    "favorites_on.png",
    "favorites_off.png",
    "presets_on.png",
    "presets_off.png",
    "edit_on.png",
    "edit_off.png",
    "add_preset_on.png",
    "add_preset_off.png",
    "show_original.png",
    "tab_selected_background.png",
    "categories_cell.png",
    "categories_arrow.png",
    "fav_star_on.png",
    "fav_star_off.png",
    "preset_edit.png",
    "preset_share.png",
    // The mask painter: modes and show-mask, plain and lit.
    "paintfx.png",
    "paintfx_on.png",
    "erasefx.png",
    "erasefx_on.png",
    "pan&zoom.png",
    "pan&zoom_on.png",
    "showmask.png",
    "showmask_on.png",
    // The main screen: the picture's backdrop and the activity indicator's plate.
    "MainBackground.png",
    "progress_back.png",
    "progress_small_back.png",
    "progress_cancel_btn.png",
    // The crop mode's panels: the proportion presets, the frame's turns, the crop.
    "1_1.png",
    "2_3.png",
    "3_2.png",
    "3_4.png",
    "4_3.png",
    "9_16.png",
    "16_9.png",
    "img_size.png",
    "free.png",
    "crop_rotate_left.png",
    "crop_rotate_right.png",
    "crop_apply.png",
    // The preset editor's progress box.
    "progress_mini_back.png",
    // The effect centre's crosshair.
    "crosshair.png",
    // The postcard client's bar buttons and the back of its card.
    "Postcard.framework/Resources/btn_navigation_bar.png",
    "Postcard.framework/Resources/btn_navigation_bar_done.png",
    "Postcard.framework/Resources/btn_navigation_bar_back.png",
    "Postcard.framework/Resources/btn_order_baritem.png",
    "Postcard.framework/Resources/img_product_back.png",
    "Postcard.framework/Resources/img_product_back_ipad.png",
    // The postcard card form's buttons, credits notice and card number marks.
    "Postcard.framework/Resources/btn_saved_cc.png",
    "Postcard.framework/Resources/btn_change_cc.png",
    "Postcard.framework/Resources/bg_credits.png",
    "Postcard.framework/Resources/img_cc_valid.png",
    "Postcard.framework/Resources/img_cc_invalid.png",
    // The postcard client's shared controls and its framed card's logo side.
    "Postcard.framework/Resources/bg_loading_view.png",
    "Postcard.framework/Resources/logo_inset.png",
    "Postcard.framework/Resources/bg_summary_credit_card_inputs.png",
    "Postcard.framework/Resources/btn_black.png",
    "Postcard.framework/Resources/btn_red.png",
    "Postcard.framework/Resources/btn_green.png",
    "Postcard.framework/Resources/bg_tableview_cell_white_top.png",
    "Postcard.framework/Resources/bg_tableview_cell_blue_top.png",
    "Postcard.framework/Resources/bg_tableview_cell_white_center.png",
    "Postcard.framework/Resources/bg_tableview_cell_blue_center.png",
    "Postcard.framework/Resources/bg_tableview_cell_white_bottom.png",
    "Postcard.framework/Resources/bg_tableview_cell_blue_bottom.png",
    "Postcard.framework/Resources/bg_tableview_cell_white_whole.png",
    "Postcard.framework/Resources/bg_tableview_cell_blue_whole.png",
    "Postcard.framework/Resources/img_recipients_blue_arrow.png",
    "Postcard.framework/Resources/img_recipients_circle.png",
    // The postcard message screen's profile photo strip.
    "Postcard.framework/Resources/bg_avatar_section.png",
    "Postcard.framework/Resources/bg_avatar.png",
    "Postcard.framework/Resources/bg_avatar_selected.png",
    "Postcard.framework/Resources/bg_avatar_new.png",
    "Postcard.framework/Resources/btn_avatar_new.png",
    "Postcard.framework/Resources/btn_avatar_none.png",
    // The postcard crop screen's window frames.
    "Postcard.framework/Resources/bg_crop_bounds_horizontal.png",
    "Postcard.framework/Resources/bg_crop_bounds_vertical.png",
    "Postcard.framework/Resources/bg_crop_bounds_horizontal_ipad.png",
    "Postcard.framework/Resources/bg_crop_bounds_vertical_ipad.png",
    // The postcard landing screen's previews and the bar's logo.
    "Postcard.framework/Resources/bg_home_preview_landscape.png",
    "Postcard.framework/Resources/bg_home_preview_portrait.png",
    "Postcard.framework/Resources/bg_home_preview_landscape_ipad.png",
    "Postcard.framework/Resources/bg_home_preview_portrait_ipad.png",
    "Postcard.framework/Resources/img_navigation_logo.png",
    // The postcard message screen's personalise buttons.
    "Postcard.framework/Resources/btn_personalize_add_message.png",
    "Postcard.framework/Resources/btn_personalize_add_message_ipad.png",
    "Postcard.framework/Resources/btn_personalize_add_message_active.png",
    "Postcard.framework/Resources/btn_personalize_add_message_active_ipad.png",
    "Postcard.framework/Resources/btn_personalize_add_avatar.png",
    "Postcard.framework/Resources/btn_personalize_add_avatar_ipad.png",
    "Postcard.framework/Resources/btn_personalize_add_avatar_active.png",
    "Postcard.framework/Resources/btn_personalize_add_avatar_active_ipad.png",
    // The postcard recipient list's member marks.
    "Postcard.framework/Resources/magic_logo.png",
    "Postcard.framework/Resources/magic_logo_gray.png",
    // The postcard sign-in screen's entry row and its "Go" button.
    "Postcard.framework/Resources/auth_tableview_cell.png",
    "Postcard.framework/Resources/auth_btn_go.png",
    // The image editor's paint brush.
    "brush_mask.png",
    // The image editor's crop proportion presets.
    "FreeResize.png",
    "1x1.png",
    "2x3.png",
    "3x2.png",
    "3x4.png",
    "4x3.png",
    "9x16.png",
    "16x9.png",
    "ImageProportions.png",
    // The Facebook client's web dialog: its close button, in the client's own bundle.
    "FacebookClientResources.bundle/FCDialog/images/close.png",
};

}  // namespace

std::span<const char* const> interfaceImageNames() { return kInterfaceImageNames; }

}  // namespace bundle
