#include "GLPaintingViewController/Texture2D.h"

#include "GLPaintingViewController/TexturePixels.h"

#include "gles/Context.h"

#include "foundation/Log.h"

#include <algorithm>
#include <cstdio>

GLfloat g_vertices[8];
GLfloat g_coordinates[8];
GLfloat g_coordinates2[8];

namespace {

// Puts back the 2D texture binding of the current unit when a scope ends,
// however it ends.
class TextureBindingRestorer {
public:
    TextureBindingRestorer() { glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous_); }
    ~TextureBindingRestorer() { glBindTexture(GL_TEXTURE_2D, GLuint(previous_)); }
    TextureBindingRestorer(const TextureBindingRestorer&) = delete;
    TextureBindingRestorer& operator=(const TextureBindingRestorer&) = delete;

private:
    GLint previous_ = 0;
};

// The four corners of a rectangle as a triangle strip, with the texture
// coordinates that put texture row 0 at the greater y.
void stripVertices(const gfx::Rect& r, GLfloat* vertices)
{
    const GLfloat x = r.origin.x, y = r.origin.y, w = r.size.width, h = r.size.height;
    const GLfloat v[8] = {x, y, x + w, y, x, y + h, x + w, y + h};
    std::copy(v, v + 8, vertices);
}

void stripCoordinates(GLfloat maxS, GLfloat maxT, GLfloat* coordinates)
{
    const GLfloat c[8] = {0, maxT, maxS, maxT, 0, 0, maxS, 0};
    std::copy(c, c + 8, coordinates);
}

Texture2DRef fromPixels(const fnd::Result<TexturePixels>& pixels)
{
    if (!pixels) {
        fnd::log("Texture2D: " + pixels.error().localizedDescription());
        return nullptr;
    }
    return Texture2D::create(pixels->bytes.data(), pixels->format, pixels->width, pixels->height, pixels->contentSize);
}

Texture2DRef fromImage(const gfx::ImageRef& image, std::optional<float> alphaValue)
{
    if (!image || !image->bitmap()) {
        fnd::log("Image is Null");
        return nullptr;
    }
    return fromPixels(texturePixelsFromImage(*image, alphaValue));
}

}  // namespace

Texture2DRef Texture2D::create(const void* data, int pixelFormat, unsigned width, unsigned height,
                               gfx::Size contentSize)
{
    if (!gles::Context::currentContext()) {
        fnd::log("Texture2D: no current GL context to make a texture in");
        return nullptr;
    }
    Texture2DRef texture(new Texture2D());
    try {
        texture->upload(data, pixelFormat, width, height, contentSize);
    } catch (const InternalInconsistencyException&) {
        // The object's end deletes the name; the upload put the binding back.
        fnd::log("Texture2D: unknown pixel format " + std::to_string(pixelFormat) + ", nothing uploaded");
        return nullptr;
    }
    return texture;
}

Texture2DRef Texture2D::create(const gfx::ImageRef& image) { return fromImage(image, std::nullopt); }

Texture2DRef Texture2D::create(const gfx::ImageRef& image, float alphaValue) { return fromImage(image, alphaValue); }

Texture2DRef Texture2D::create(std::string_view string, gfx::Size dimensions, gfx::TextAlignment alignment,
                               const std::string& fontName, gfx::Float fontSize)
{
    return fromPixels(texturePixelsFromString(string, dimensions, alignment, fontName, fontSize));
}

void Texture2D::upload(const void* data, int pixelFormat, unsigned width, unsigned height, gfx::Size contentSize)
{
    glGenTextures(1, &_name);
    TextureBindingRestorer restorer;
    glBindTexture(GL_TEXTURE_2D, _name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    GLenum format = 0, type = 0;
    switch (pixelFormat) {
    case kTexture2DPixelFormat_RGBA8888:
        format = GL_RGBA;
        type = GL_UNSIGNED_BYTE;
        break;
    case kTexture2DPixelFormat_RGB565:
        format = GL_RGB;
        type = GL_UNSIGNED_SHORT_5_6_5;
        break;
    case kTexture2DPixelFormat_A8:
        format = GL_ALPHA;
        type = GL_UNSIGNED_BYTE;
        break;
    default: throw InternalInconsistencyException();
    }
    // Rows of A8 and RGB565 textures need not be multiples of four bytes.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(format), GLsizei(width), GLsizei(height), 0, format, type, data);
    _size = contentSize;
    _width = width;
    _height = height;
    _format = pixelFormat;
    _maxS = GLfloat(contentSize.width / gfx::Float(width));
    _maxT = GLfloat(contentSize.height / gfx::Float(height));
}

Texture2D::~Texture2D()
{
    if (_name != 0)
        glDeleteTextures(1, &_name);
}

void Texture2D::SetupDrawInRect(const gfx::Rect& rect, int texIndex)
{
    GLfloat* coordinates = texIndex == 0 ? g_coordinates : g_coordinates2;
    stripVertices(rect, g_vertices);
    stripCoordinates(_maxS, _maxT, coordinates);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, _name);
    glTexCoordPointer(2, GL_FLOAT, 0, coordinates);
    glVertexPointer(2, GL_FLOAT, 0, g_vertices);
}

void Texture2D::drawStrip(const GLfloat* vertices, int components)
{
    GLfloat coordinates[8];
    stripCoordinates(_maxS, _maxT, coordinates);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, _name);
    glVertexPointer(components, GL_FLOAT, 0, vertices);
    glTexCoordPointer(2, GL_FLOAT, 0, coordinates);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
}

void Texture2D::drawInRect(const gfx::Rect& rect)
{
    GLfloat vertices[8];
    stripVertices(rect, vertices);
    drawStrip(vertices, 2);
}

void Texture2D::drawAtPoint(gfx::Point point)
{
    const GLfloat w = GLfloat(_size.width) / 2, h = GLfloat(_size.height) / 2;
    const GLfloat x = GLfloat(point.x), y = GLfloat(point.y);
    const GLfloat vertices[12] = {x - w, y - h, 0, x + w, y - h, 0, x - w, y + h, 0, x + w, y + h, 0};
    drawStrip(vertices, 3);
}

std::string Texture2D::description() const
{
    char object[32];
    std::snprintf(object, sizeof object, "%8p", static_cast<const void*>(this));
    char rest[160];
    std::snprintf(rest, sizeof rest, " | Name = %u | Dimensions = %ux%u | Coordinates = (%.2f, %.2f)>", _name, _width,
                  _height, double(_maxS), double(_maxT));
    return std::string("<Texture2D = ") + object + rest;
}
