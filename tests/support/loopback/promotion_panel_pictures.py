"""The promotion panel's own pictures, which the service hosts beside the
notifications' (its close button, the footer's icons, a notification's kind,
the "powered by" logo), drawn from shapes (drawn_pictures.py) for
scripts/services' promotion fake.

  PICTURES   {the file name the panel asks for: its PNG bytes, made when asked}
"""
from drawn_pictures import circle, clipped, draw, polyline, ring, rounded_rect, triangle, word

WHITE = (1.0, 1.0, 1.0)
DARK = (0.22, 0.22, 0.24)
GREY = (0.55, 0.55, 0.58)
BLUE = (0.11, 0.47, 0.93)
ORANGE = (0.95, 0.49, 0.11)


def logo():
    # 100 x 28 pixels, shown at half size (14 points high) after "powered by".
    return draw(100, 28, [(rounded_rect(0, 0, 100, 28, 6), ORANGE), (word("PROMO", 10, 3.5, 3, 3), WHITE)])


def close():
    # 18 points square, drawn at twice that.
    return draw(36, 36, [(circle(18, 18, 17), DARK), (polyline([(11, 11), (25, 25)], 4), WHITE),
                         (polyline([(25, 11), (11, 25)], 4), WHITE)])


def feedback():
    bubble = rounded_rect(4, 6, 36, 28, 7)
    tail = triangle((11, 26), (19, 26), (10, 35))
    return draw(40, 40, [(bubble, WHITE), (tail, WHITE)] +
                [(circle(x, 17, 2.2), GREY) for x in (13, 20, 27)])


def read():
    return draw(40, 40, [(polyline([(9, 21), (17, 29), (31, 12)], 5), WHITE)])


def more_arrow():
    return draw(12, 18, [(polyline([(4, 3), (9, 9), (4, 15)], 2.5), GREY)])


def store():
    return draw(30, 30, [(rounded_rect(1, 1, 29, 29, 7), BLUE),
                         (polyline([(9, 22), (15, 8), (21, 22)], 2.6), WHITE),
                         (polyline([(11.5, 17), (18.5, 17)], 2.4), WHITE)])


def web():
    globe = circle(15, 15, 12.9)
    return draw(30, 30, [(circle(15, 15, 13.5), BLUE), (ring(15, 15, 12, 12, 1.8), WHITE),
                         (ring(15, 15, 5, 12, 1.6), WHITE),
                         (clipped(polyline([(2, 15), (28, 15)], 1.6), globe), WHITE),
                         (clipped(polyline([(2, 9), (28, 9)], 1.4), globe), WHITE),
                         (clipped(polyline([(2, 21), (28, 21)], 1.4), globe), WHITE)])


# The panel's paths end in these names ("sdk/ios/close.png"); the fake serves
# /static/<name>.
PICTURES = {
    "promoserve_logo@2x.png": logo,
    "close.png": close,
    "feedback@2x.png": feedback,
    "moreArrow.png": more_arrow,
    "appStoreIcon.png": store,
    "webIcon.png": web,
    "read@2x.png": read,
}
