#pragma once

#include "gles/GL.h"

#include "graphics/Geometry.h"
#include "graphics/Image.h"
#include "graphics/Text.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

// The texture's pixel formats, as numbered in the painter's mask files.
enum Texture2DPixelFormat : int {
    kTexture2DPixelFormat_RGBA8888 = 1,  // GL_RGBA, bytes R, G, B, A
    kTexture2DPixelFormat_RGB565 = 2,    // GL_RGB, 16 bits R5 G6 B5
    kTexture2DPixelFormat_A8 = 3,        // GL_ALPHA, one byte
};

// Raised inside Texture2D when asked for a pixel format it does not know;
// caught at the class's edge, where creation answers null.
struct InternalInconsistencyException : std::logic_error {
    InternalInconsistencyException() : std::logic_error("") {}
};

// The vertices and the texture coordinates of units 0 and 1 that
// SetupDrawInRect leaves for the caller's draw. Shared by all textures: a
// draw is issued before the next setup on the same unit.
extern GLfloat g_vertices[8];
extern GLfloat g_coordinates[8];
extern GLfloat g_coordinates2[8];

class Texture2D;
using Texture2DRef = std::shared_ptr<Texture2D>;

// One OpenGL ES 2D texture made from an image, raw pixels or text, drawn into
// a rectangle alone or as one unit of a multitexture draw.
//
// Memory order: rows from the top of the picture down, the content in the
// top-left corner; texture row 0 is the picture's top, and drawing maps it to
// the target rectangle's greater y (GL coordinates).
//
// Creation and drawing need a current GL context; every creation answers
// null (with the reason logged) when the texture cannot be made.
class Texture2D {
public:
    // The pixels (format, width x height) uploaded as they are; contentSize is
    // the part that holds the picture.
    static Texture2DRef create(const void* data, int pixelFormat, unsigned width, unsigned height,
                               gfx::Size contentSize);
    // The image's picture converted to RGBA8888 (with alpha) or RGB565 (without)
    // in a texture of power-of-two sides at most 2048 (larger pictures are
    // drawn at half scale until they fit).
    static Texture2DRef create(const gfx::ImageRef& image);
    // As above, with every byte of the converted pixels times alphaValue.
    static Texture2DRef create(const gfx::ImageRef& image, float alphaValue);
    // The string in white, word-wrapped with the alignment in the named font,
    // as an A8 texture whose content size is the dimensions.
    static Texture2DRef create(std::string_view string, gfx::Size dimensions, gfx::TextAlignment alignment,
                               const std::string& fontName, gfx::Float fontSize);
    ~Texture2D();
    Texture2D(const Texture2D&) = delete;
    Texture2D& operator=(const Texture2D&) = delete;

    GLuint name() const { return _name; }
    gfx::Size contentSize() const { return _size; }
    GLuint pixelsWide() const { return _width; }
    GLuint pixelsHigh() const { return _height; }
    int pixelFormat() const { return _format; }
    GLfloat maxS() const { return _maxS; }
    GLfloat maxT() const { return _maxT; }
    bool needsAlphaEnhancement() const { return needsAlphaEnhancement_; }
    void setNeedsAlphaEnhancement(bool on) { needsAlphaEnhancement_ = on; }
    float alphaValue() const { return alphaValue_; }
    void setAlphaValue(float value) { alphaValue_ = value; }

    // Prepares the current texture unit to draw this texture over the
    // rectangle (into g_vertices and, for index 0, g_coordinates, else
    // g_coordinates2); the caller selects the unit before and draws after.
    void SetupDrawInRect(const gfx::Rect& rect, int texIndex);
    // Draws the texture over the rectangle.
    void drawInRect(const gfx::Rect& rect);
    // Draws the content centred on the point.
    void drawAtPoint(gfx::Point point);

    // "<Texture2D = 0x… | Name = n | Dimensions = WxH | Coordinates = (s, t)>"
    std::string description() const;

private:
    Texture2D() = default;
    // Throws InternalInconsistencyException for an unknown format, having
    // uploaded nothing.
    void upload(const void* data, int pixelFormat, unsigned width, unsigned height, gfx::Size contentSize);
    // Binds, points and draws a four-vertex strip of `components`-coordinate vertices.
    void drawStrip(const GLfloat* vertices, int components);

    GLuint _name = 0;
    gfx::Size _size;
    GLuint _width = 0, _height = 0;
    int _format = 0;
    GLfloat _maxS = 0, _maxT = 0;
    bool needsAlphaEnhancement_ = false;
    float alphaValue_ = 0;
};
