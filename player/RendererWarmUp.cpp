#include "player/RendererWarmUp.h"

#include "app/Logging.h"

#include <QElapsedTimer>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QThread>

#include <array>
#include <vector>

namespace {

// The first picture's pass in small: three single-channel planes, each with its own texture
// coordinates, and a colour matrix. What the renderer generates code for depends on that shape
// (inputs, samplers and their formats), not on the text, so a draw of it spares the first frame.
const char *const kVertexSource = "attribute vec2 position;\n"
                                  "attribute vec2 coordIn0;\n"
                                  "attribute vec2 coordIn1;\n"
                                  "attribute vec2 coordIn2;\n"
                                  "varying vec2 coord0;\n"
                                  "varying vec2 coord1;\n"
                                  "varying vec2 coord2;\n"
                                  "void main() {\n"
                                  "    gl_Position = vec4(position, 1.0, 1.0);\n"
                                  "    coord0 = coordIn0;\n"
                                  "    coord1 = coordIn1;\n"
                                  "    coord2 = coordIn2;\n"
                                  "}\n";
const char *const kFragmentSource =
    "#ifdef GL_ES\n"
    "precision mediump float;\n"
    "#endif\n"
    "uniform sampler2D plane0;\n"
    "uniform sampler2D plane1;\n"
    "uniform sampler2D plane2;\n"
    "uniform mat3 colourMatrix;\n"
    "uniform vec3 colourOffset;\n"
    "varying vec2 coord0;\n"
    "varying vec2 coord1;\n"
    "varying vec2 coord2;\n"
    "void main() {\n"
    "    vec3 yuv = vec3(texture2D(plane0, coord0).r, texture2D(plane1, coord1).r,\n"
    "                    texture2D(plane2, coord2).r);\n"
    "    gl_FragColor = vec4(colourMatrix * yuv + colourOffset, 1.0);\n"
    "}\n";

constexpr GLuint kAttributes = 4; // position and three sets of coordinates
// Small, but like a picture's planes not powers of two: that is part of the generated code.
constexpr GLsizei kLumaWidth = 40;
constexpr GLsizei kLumaHeight = 30;

GLuint compileShader(QOpenGLFunctions &gl, GLenum type, const char *source) {
    const GLuint shader = gl.glCreateShader(type);
    gl.glShaderSource(shader, 1, &source, nullptr);
    gl.glCompileShader(shader);
    return shader;
}

GLuint planeTexture(QOpenGLFunctions &gl, GLsizei width, GLsizei height) {
    GLuint texture = 0;
    gl.glGenTextures(1, &texture);
    gl.glBindTexture(GL_TEXTURE_2D, texture);
    const std::vector<GLubyte> grey(static_cast<std::size_t>(width * height), 128);
    gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE,
                    grey.data());
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return texture;
}

// One small draw of the program into the offscreen surface, everything made for it thrown away.
void draw(QOpenGLFunctions &gl, GLuint program, const std::atomic<bool> &wantedBack) {
    for (GLuint i = 0; i < kAttributes; ++i) {
        gl.glBindAttribLocation(program, i,
                                std::array{"position", "coordIn0", "coordIn1", "coordIn2"}[i]);
    }
    gl.glLinkProgram(program);
    GLint linked = 0;
    gl.glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked == 0 || wantedBack) {
        return;
    }
    gl.glUseProgram(program);
    const std::array<GLuint, 3> planes{planeTexture(gl, kLumaWidth, kLumaHeight),
                                       planeTexture(gl, kLumaWidth / 2, kLumaHeight / 2),
                                       planeTexture(gl, kLumaWidth / 2, kLumaHeight / 2)};
    for (GLuint i = 0; i < planes.size(); ++i) {
        gl.glActiveTexture(GL_TEXTURE0 + i);
        gl.glBindTexture(GL_TEXTURE_2D, planes[i]);
        const QByteArray name = "plane" + QByteArray::number(i);
        gl.glUniform1i(gl.glGetUniformLocation(program, name.constData()), static_cast<GLint>(i));
    }
    // Two triangles, each vertex a position and three coordinates, interleaved in one buffer.
    const std::array<std::array<GLfloat, 2>, 6> corners{
        {{-1, -1}, {1, -1}, {-1, 1}, {-1, 1}, {1, -1}, {1, 1}}};
    std::array<std::array<GLfloat, kAttributes * 2>, corners.size()> vertices{};
    for (std::size_t v = 0; v < corners.size(); ++v) {
        const GLfloat x = corners[v][0];
        const GLfloat y = corners[v][1];
        const GLfloat s = x * 0.5F + 0.5F;
        const GLfloat t = y * 0.5F + 0.5F;
        vertices[v] = {x, y, s, t, s, t, s, t};
    }
    GLuint buffer = 0;
    gl.glGenBuffers(1, &buffer);
    gl.glBindBuffer(GL_ARRAY_BUFFER, buffer);
    gl.glBufferData(GL_ARRAY_BUFFER, sizeof(vertices), vertices.data(), GL_STATIC_DRAW);
    constexpr GLsizei stride = kAttributes * 2 * sizeof(GLfloat);
    for (GLuint i = 0; i < kAttributes; ++i) {
        gl.glEnableVertexAttribArray(i);
        gl.glVertexAttribPointer(i, 2, GL_FLOAT, GL_FALSE, stride,
                                 reinterpret_cast<const void *>(i * 2 * sizeof(GLfloat)));
    }
    gl.glViewport(0, 0, kLumaWidth, kLumaHeight);
    gl.glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(corners.size()));
    gl.glFinish(); // the code is generated as the draw is carried out
    for (GLuint i = 0; i < kAttributes; ++i) {
        gl.glDisableVertexAttribArray(i);
    }
    gl.glBindBuffer(GL_ARRAY_BUFFER, 0);
    gl.glDeleteBuffers(1, &buffer);
    gl.glActiveTexture(GL_TEXTURE0);
    gl.glBindTexture(GL_TEXTURE_2D, 0);
    gl.glDeleteTextures(static_cast<GLsizei>(planes.size()), planes.data());
    gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    gl.glUseProgram(0);
}

// Compiles, links and draws, and throws it all away. Once the context is wanted back (the
// engine has a frame waiting) the steps left are left out.
void warmUp(QOpenGLContext &context, const std::atomic<bool> &wantedBack) {
    QOpenGLFunctions &gl = *context.functions();
    const GLuint vertex = compileShader(gl, GL_VERTEX_SHADER, kVertexSource);
    const GLuint fragment = wantedBack ? 0 : compileShader(gl, GL_FRAGMENT_SHADER, kFragmentSource);
    const GLuint program = gl.glCreateProgram();
    // Single-channel textures need OpenGL ES 3 where it is ES.
    const bool canDraw = !context.isOpenGLES() || context.format().majorVersion() >= 3;
    if (fragment != 0 && !wantedBack) {
        gl.glAttachShader(program, vertex);
        gl.glAttachShader(program, fragment);
        if (canDraw) {
            draw(gl, program, wantedBack);
        } else {
            gl.glLinkProgram(program);
        }
    }
    gl.glDeleteProgram(program);
    gl.glDeleteShader(vertex);
    gl.glDeleteShader(fragment); // 0 is ignored
    // Whatever went wrong here is not for the engine to find later: it draws in this context.
    while (gl.glGetError() != GL_NO_ERROR) {
    }
}

} // namespace

RendererWarmUp::RendererWarmUp(QOpenGLContext &context, QOffscreenSurface &surface, QObject *parent)
    : QObject(parent)
    , m_context(context)
    , m_surface(surface) {}

RendererWarmUp::~RendererWarmUp() {
    if (m_thread) {
        m_wantedBack = true;
        m_thread->wait();
    }
}

void RendererWarmUp::wantBack() {
    m_wantedBack = true;
}

void RendererWarmUp::start() {
    if (m_thread) {
        return;
    }
    QThread *const home = QThread::currentThread();
    m_thread.reset(QThread::create([this, home] {
        QElapsedTimer timer;
        timer.start();
        if (m_context.makeCurrent(&m_surface)) {
            warmUp(m_context, m_wantedBack);
            m_context.doneCurrent();
        }
        // Only from the thread it is on can the context be sent back.
        m_context.moveToThread(home);
        qCDebug(lcEngine) << "renderer warmed up in" << timer.elapsed() << "ms";
    }));
    m_thread->setObjectName(QStringLiteral("RendererWarmUp"));
    connect(m_thread.get(), &QThread::finished, this, [this] {
        m_holding = false;
        Q_EMIT contextReturned();
    });
    m_holding = true;
    m_context.moveToThread(m_thread.get());
    m_thread->start();
}
