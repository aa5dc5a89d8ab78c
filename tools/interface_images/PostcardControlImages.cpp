// The postcard client's shared controls: the loading box, the framed card's
// logo, the text field and button backgrounds, the grouped table's cell
// backgrounds and the recipient marks. Every stretchable image is drawn at
// its narrowest, its caps whole and one stretching point between them.

#include "interface_images/Catalogue.h"
#include "interface_images/Drawing.h"

#include <string>

namespace interface_art {

namespace {

gfx::Rect wholeImage(const gfx::BitmapContext& c)
{
    return gfx::Rect(0, 0, gfx::Float(c.width()), gfx::Float(c.height()));
}

// A dark translucent box with round corners (caps 9 and 9).
void loadingBox(gfx::BitmapContext& c)
{
    c.setFillColor(gfx::Color::black().withAlpha(0.8f));
    addRoundedRect(c, wholeImage(c), 9);
    c.fillPath();
}

// The card's back: a postmark circle and a bar of the brand's red under it.
void logoInset(gfx::BitmapContext& c)
{
    const gfx::Float w = gfx::Float(c.width());
    c.setStrokeColor(gfx::Color::rgba(0.75f, 0.13f, 0.13f));
    c.setLineWidth(4);
    c.beginPath();
    c.addEllipseInRect({w / 2 - 60, 10, 120, 120});
    c.strokePath();
    c.setFillColor(gfx::Color::rgba(0.75f, 0.13f, 0.13f));
    c.fillRect({w / 2 - 110, 150, 220, 10});
}

// A light input box with a grey edge (caps 10 and 18).
void inputBox(gfx::BitmapContext& c)
{
    const gfx::Rect box = wholeImage(c).insetBy(0.5f, 0.5f);
    fillRoundedRectVertically(c, box, 6, gfx::Color::gray(0.93f), gfx::Color::white());
    strokeRoundedRect(c, box, 6, gfx::Color::gray(0.6f));
}

// A glossy key of two shades (left cap 27, one row tall at the top cap 0).
void buttonKey(gfx::BitmapContext& c, const gfx::Color& top, const gfx::Color& bottom)
{
    const gfx::Rect key = wholeImage(c).insetBy(0.5f, 0.5f);
    fillRoundedRectVertically(c, key, 8, top, bottom);
    strokeRoundedRect(c, key, 8, gfx::Color::black().withAlpha(0.5f));
}

// One piece of a grouped table section: round corners at the top, the
// bottom, both or neither, with a separator under all but the last.
enum class Piece { Top, Center, Bottom, Whole };

void cellPiece(gfx::BitmapContext& c, Piece piece, const gfx::Color& top, const gfx::Color& bottom)
{
    const gfx::Float w = gfx::Float(c.width());
    const gfx::Float h = gfx::Float(c.height());
    const bool roundTop = piece == Piece::Top || piece == Piece::Whole;
    const bool roundBottom = piece == Piece::Bottom || piece == Piece::Whole;
    // A rounded rectangle reaching past the edges that stay square.
    const gfx::Rect shape(0.5f, roundTop ? 0.5f : -10, w - 1, h + (roundTop ? -0.5f : 10) + (roundBottom ? -0.5f : 10));
    c.saveGState();
    c.clipToRect(wholeImage(c));
    fillRoundedRectVertically(c, shape, 8, top, bottom);
    strokeRoundedRect(c, shape, 8, gfx::Color::gray(0.67f));
    c.restoreGState();
}

void blueArrow(gfx::BitmapContext& c)
{
    const gfx::Float w = gfx::Float(c.width());
    const gfx::Float h = gfx::Float(c.height());
    c.setFillColor(gfx::Color::rgba(0.16f, 0.42f, 0.86f));
    c.beginPath();
    c.moveTo(2, 1);
    c.addLineTo(w - 2, h / 2);
    c.addLineTo(2, h - 1);
    c.closePath();
    c.fillPath();
}

void greyCircle(gfx::BitmapContext& c)
{
    c.setStrokeColor(gfx::Color::gray(0.6f));
    c.setLineWidth(1.5f);
    c.beginPath();
    c.addEllipseInRect(wholeImage(c).insetBy(1.5f, 1.5f));
    c.strokePath();
}

}  // namespace

void addPostcardControlImages(Catalogue& catalogue)
{
    const std::string folder = "Postcard.framework/Resources/";
    catalogue.add(folder + "bg_loading_view.png", 19, 19, [](auto& c) { loadingBox(c); });
    catalogue.add(folder + "logo_inset.png", 540, 170, [](auto& c) { logoInset(c); });
    catalogue.add(folder + "bg_summary_credit_card_inputs.png", 21, 37, [](auto& c) { inputBox(c); });
    catalogue.add(folder + "btn_black.png", 55, 46,
                  [](auto& c) { buttonKey(c, gfx::Color::gray(0.35f), gfx::Color::gray(0.08f)); });
    catalogue.add(folder + "btn_red.png", 55, 46, [](auto& c) {
        buttonKey(c, gfx::Color::rgba(0.90f, 0.30f, 0.28f), gfx::Color::rgba(0.66f, 0.08f, 0.08f));
    });
    catalogue.add(folder + "btn_green.png", 55, 46, [](auto& c) {
        buttonKey(c, gfx::Color::rgba(0.42f, 0.80f, 0.35f), gfx::Color::rgba(0.16f, 0.55f, 0.12f));
    });
    struct CellPiece {
        const char* name;
        Piece piece;
        int height;  // both caps whole and one point between them
    };
    const CellPiece pieces[] = {{"top", Piece::Top, 23},
                                {"center", Piece::Center, 19},
                                {"bottom", Piece::Bottom, 23},
                                {"whole", Piece::Whole, 23}};
    for (const CellPiece& p : pieces) {
        const Piece piece = p.piece;
        catalogue.add(folder + "bg_tableview_cell_white_" + p.name + ".png", 39, p.height,
                      [piece](auto& c) { cellPiece(c, piece, gfx::Color::white(), gfx::Color::gray(0.97f)); });
        catalogue.add(folder + "bg_tableview_cell_blue_" + p.name + ".png", 39, p.height, [piece](auto& c) {
            cellPiece(c, piece, gfx::Color::rgba(0.31f, 0.55f, 0.95f), gfx::Color::rgba(0.10f, 0.35f, 0.85f));
        });
    }
    catalogue.add(folder + "img_recipients_blue_arrow.png", 10, 14, [](auto& c) { blueArrow(c); });
    catalogue.add(folder + "img_recipients_circle.png", 14, 14, [](auto& c) { greyCircle(c); });
}

}  // namespace interface_art
